// Combo boxes over the window layer's "COMBOBOX" class: an edit field (or, for
// csDropDownList, a field the combo draws) with a list that is always shown (csSimple) or
// drops down in a top-level popup that never takes activation; owner-drawn variants draw
// their rows through CN_DRAWITEM / CN_MEASUREITEM on Canvas.
#pragma once
#include <vcl/ListBox.h>

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
ENUM_TYPE_INFO(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)

class TCustomComboBox;

// The items of a combo box: reads and writes the rows of its list.
class TComboBoxStrings : public TStrings {
public:
  explicit TComboBoxStrings(TCustomComboBox* combo) : combo_(combo) {}
  std::string Get(Integer index) override;
  Integer GetCount() override;
  TObject* GetObject(Integer index) override;
  void PutObject(Integer index, TObject* object) override;
  Integer Add(const std::string& s) override;
  void Insert(Integer index, const std::string& s) override;
  void Delete(Integer index) override;
  void Clear() override;
  Integer IndexOf(const std::string& s) override;

protected:
  void SetUpdateState(bool updating) override;

private:
  TCustomComboBox* combo_;
};

class TWindowSubclass;

class TCustomComboBox : public TWinControl {
  DECLARE_CLASS(TCustomComboBox, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;

  TStrings* GetItems() const { return items_; }
  void SetItems(TStrings* value) { items_->Assign(value); }
  TComboBoxStyle GetStyle() const { return style_; }
  void SetStyle(TComboBoxStyle value);
  bool GetSorted() const { return sorted_; }
  void SetSorted(bool value);
  // The number of rows the dropped list shows at most.
  int GetDropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int value);
  bool GetDroppedDown();
  void SetDroppedDown(bool value);
  int GetItemIndex();
  void SetItemIndex(int value);
  int GetItemHeight();
  void SetItemHeight(int value);
  int GetMaxLength() const { return maxLength_; }
  void SetMaxLength(int value);
  int GetSelStart();
  void SetSelStart(int value);
  int GetSelLength();
  void SetSelLength(int value);
  std::string GetSelText();
  void SetSelText(const std::string& value);
  void SelectAll();
  TCanvas* GetCanvas() const { return canvas_; }
  void Clear();

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;

  virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
  virtual void MeasureItem(int index, int& height);

protected:
  virtual void Change();
  virtual void DropDown();
  void CNCommand(TWMCommand& message);
  void CNDrawItem(TMessage& message);
  void CNMeasureItem(TMessage& message);
  // In front of the edit field's procedure (the styles with one): the field's keys and
  // characters go through the combo's key handling (form preview, OnKeyDown/OnKeyPress/
  // OnKeyUp) before the field sees them, as they do for an edit.
  LRESULT EditWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

  friend class TComboBoxStrings;
  TComboBoxStrings* items_;
  TStringList* saved_ = nullptr;
  TControlCanvas* canvas_;
  TWindowSubclass* editHook_;
  HWND editWindow_ = nullptr;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  int itemHeight_ = 16;
  int maxLength_ = 0;
  int savedIndex_ = -1;
  bool sorted_ = false;
};

class TComboBox : public TCustomComboBox {
  DECLARE_CLASS(TComboBox, TCustomComboBox)
public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};
