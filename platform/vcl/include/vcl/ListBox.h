// List boxes over the window layer's "LISTBOX" class: standard, owner-drawn (fixed or
// variable row heights) and virtual lists (a count without data: LBS_NODATA, rows drawn on
// demand), with single, multiple or extended selection.
//
// The items live in the window while it exists (Items is a TStrings that speaks LB_*
// messages) and are kept by the control while the window is recreated. Owner-drawn rows come
// back from the parent as CN_DRAWITEM / CN_MEASUREITEM and are drawn on Canvas by DrawItem
// (OnDrawItem, else the text).
#pragma once
#include <vcl/Controls.h>
#include <vcl/StdCtrls.h>

#include <rtl/StringList.h>

#include <string>

enum TOwnerDrawStateItem { odSelected, odGrayed, odDisabled, odChecked, odFocused };
ENUM_TYPE_INFO(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused)
using TOwnerDrawState = SetOf<TOwnerDrawStateItem>;

// lbVirtual: a no-data list of Count rows; the text of a row comes from OnData.
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual };
ENUM_TYPE_INFO(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual)

using TDrawItemEvent = TEvent<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TEvent<void(TWinControl* Control, int Index, int& Height)>;
using TLBGetDataEvent = TEvent<void(TWinControl* Control, int Index, std::string& Data)>;

// The owner-draw state of a DRAWITEMSTRUCT's itemState.
TOwnerDrawState OwnerDrawStateOf(UINT itemState);

class TCustomListBox;

// The items of a list box: reads and writes the rows of its window.
class TListBoxStrings : public TStrings {
public:
  explicit TListBoxStrings(TCustomListBox* listBox) : listBox_(listBox) {}
  std::string Get(Integer index) override;
  Integer GetCount() override;
  TObject* GetObject(Integer index) override;
  void PutObject(Integer index, TObject* object) override;
  void Put(Integer index, const std::string& s) override;
  Integer Add(const std::string& s) override;
  void Insert(Integer index, const std::string& s) override;
  void Delete(Integer index) override;
  void Clear() override;
  Integer IndexOf(const std::string& s) override;

protected:
  void SetUpdateState(bool updating) override;

private:
  TCustomListBox* listBox_;
};

class TCustomListBox : public TWinControl {
  DECLARE_CLASS(TCustomListBox, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;

  TStrings* GetItems() const { return items_; }
  void SetItems(TStrings* value) { items_->Assign(value); }
  TListBoxStyle GetStyle() const { return style_; }
  void SetStyle(TListBoxStyle value);
  bool GetSorted() const { return sorted_; }
  void SetSorted(bool value);
  bool GetMultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool value);
  bool GetExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool value);
  bool GetIntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool value);
  int GetItemHeight();
  void SetItemHeight(int value);
  int GetColumns() const { return columns_; }
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  // The number of rows (for lbVirtual the count set; otherwise Items->Count).
  int GetCount();
  // Sets the number of rows of a virtual list (EInvalidOperation for other styles).
  void SetCount(int value);

  // The focused row (the selected one of a single-selection list); -1 when none.
  int GetItemIndex();
  void SetItemIndex(int value);
  bool GetSelected(int index);
  // EListError "List index out of bounds (%d)" for a row that does not exist.
  void SetSelected(int index, bool value);
  int GetSelCount();
  int GetTopIndex();
  void SetTopIndex(int value);
  // The row under a client point; -1 when none, or with existing false the row a point
  // below the last one would be (the count).
  int ItemAtPos(const TPoint& pos, bool existing);
  // The rectangle of a row in client coordinates (empty for a row that does not exist).
  TRect ItemRect(int index);
  TCanvas* GetCanvas() const { return canvas_; }
  void Clear();

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  TLBGetDataEvent OnData;

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;

  // Draws a row (OnDrawItem, else the row's text on the selection colours).
  virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
  virtual void MeasureItem(int index, int& height);

protected:
  void CNCommand(TWMCommand& message);
  void CNDrawItem(TMessage& message);
  void CNMeasureItem(TMessage& message);
  void CNCtlColor(TMessage& message);
  void WMLButtonDown(TWMMouse& message);

  friend class TListBoxStrings;
  TListBoxStrings* items_;
  TStringList* saved_ = nullptr;       // the rows while the window is recreated
  TControlCanvas* canvas_;
  TListBoxStyle style_ = lbStandard;
  TBorderStyle borderStyle_ = bsSingle;
  int itemHeight_ = 16;
  int columns_ = 0;
  int count_ = 0;                      // virtual lists
  int savedIndex_ = -1;
  int savedTop_ = 0;
  bool sorted_ = false;
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  bool integralHeight_ = false;
};

class TListBox : public TCustomListBox {
  DECLARE_CLASS(TListBox, TCustomListBox)
public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};
