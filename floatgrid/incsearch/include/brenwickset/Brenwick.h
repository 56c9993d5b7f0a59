// The incremental-search combo over a list of strings (Items), optionally paired by position
// with a list of values (Values). Its drop-down list is a list box of its own class, made with
// the combo and kept for its lifetime. TBrenwick is the published form.
#pragma once
#include <brenwickset/IncBase.h>
#include <vcl/ListBox.h>

class TCustomIncListBoxCombo;

using TNewItemEvent = TEvent<void(TCustomIncListBoxCombo* Sender)>;

class TListBoxOptions : public TDropDownOptions {
  DECLARE_CLASS(TListBoxOptions, TDropDownOptions)
public:
  explicit TListBoxOptions(TCustomIncListBoxCombo* owner);
  bool GetSorted() const { return sorted_; }
  void SetSorted(bool value);

private:
  TCustomIncListBoxCombo* listCombo_;
  bool sorted_ = false;
};

// The list window: a top-level list box hanging under the edit that never takes the focus.
class TDropDownList : public TCustomListBox {
  DECLARE_CLASS(TDropDownList, TCustomListBox)
  DECLARE_MESSAGE_MAP
public:
  explicit TDropDownList(TComponent* owner);
  TCustomIncListBoxCombo* GetCombo() const { return combo_; }
  void SetCombo(TCustomIncListBoxCombo* value) { combo_ = value; }
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

protected:
  void WMLButtonDown(TWMMouse& message);
  void WMLButtonUp(TWMMouse& message);
  void WMMouseMove(TWMMouse& message);
  void WMMouseActivate(TMessage& message);
  void WMSetRedraw(TMessage& message);

private:
  bool MayTake();
  void SelectAt(int x, int y);
  // Takes the selected item into the combo.
  void TakeSelection();
  TCustomIncListBoxCombo* combo_ = nullptr;
  bool tracking_ = false;
};

class TCustomIncListBoxCombo : public TCustomBrenwick {
  DECLARE_CLASS(TCustomIncListBoxCombo, TCustomBrenwick)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomIncListBoxCombo(TComponent* owner);
  ~TCustomIncListBoxCombo() override;

  TStrings* GetItems() const;
  void SetItems(TStrings* value);
  TStrings* GetValues() const { return values_; }
  void SetValues(TStrings* value);
  bool GetUseValues() const { return useValues_; }
  void SetUseValues(bool value);
  TListBoxOptions* GetDropDownOptions() const { return options_; }
  void SetDropDownOptions(TListBoxOptions* value) { options_->Assign(value); }
  int GetItemIndex() const;
  void SetItemIndex(int index);
  const std::string& GetValue() const { return value_; }
  void SetValue(const std::string& v);
  int GetFoundIndex() const { return foundIndex_; }

  TNewItemEvent OnNewItem;

  void Sort();
  // Switches the list box's own sorting of added items on or off (see the source).
  void UpdateListSorting();
  virtual void QuickSort(int l, int r);
  virtual void Refresh() {}

  TWinControl* DropDownList() override;
  TDropDownOptions* DropDownListOptions() override { return options_; }
  void UndoChanges() override;
  void KeyDown(Word& key, TShiftState shift) override;

protected:
  friend class TDropDownList;
  void InitCombo() override;
  void DoSearch(bool sync) override;
  void TextChanged() override;
  void ReSyncGrid(bool full) override;
  void DoNewItem() override;
  void DoDropDown(TDropDownState state) override;
  void WMSize(TWMSize& message);
  // The value paired with item index (empty when missing), or the item itself.
  std::string ValueAt(int index) const;

  TDropDownList* list_;
  TListBoxOptions* options_;
  TStringList* values_;
  bool useValues_ = false;
  std::string value_;
  std::string entryValue_;
  int foundIndex_ = 0;
};

class TBrenwick : public TCustomIncListBoxCombo {
  DECLARE_CLASS(TBrenwick, TCustomIncListBoxCombo)
  DECLARE_MESSAGE_MAP
public:
  explicit TBrenwick(TComponent* owner);

protected:
  void CMExit(TMessage& message);
};
