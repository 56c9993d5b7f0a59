// The drop-down edit box: an edit with a pop-up no-data list box shown on the parent form next
// to it (above or below), in a free edit style or a pick-only list style, with configurable
// click and Enter actions and a veto on the value taken. TVellupDates lists every day of a
// date range, colouring weekends and (for German users in Germany) nine public holidays.
#pragma once
#include <vellup/MainClss.h>

#include <rtl/DateTime.h>
#include <vcl/ImeMode.h>

#include <array>
#include <string>

enum TVellupStyle { vlqDropDown, vlqDropDownList };
ENUM_TYPE_INFO(TVellupStyle, vlqDropDown, vlqDropDownList)
enum TVellupAt { vlkAbove, vlkBelow };
ENUM_TYPE_INFO(TVellupAt, vlkAbove, vlkBelow)
// Shares doGoAway with TVyxEditAlignDoOnReturnKey (other ordinal): scoped, streamed by name.
enum class TVellupDoOn { doTakeValue, doShutup, doGoAway };
ENUM_TYPE_INFO(TVellupDoOn, doTakeValue, doShutup, doGoAway)

using TSetFieldValueEvent = TEvent<void(TObject* Sender, int Index, std::string& Value, bool& Allowed)>;

class TCustomVellup;

// The pop-up list of a drop-down edit box.
class TVellupLB : public TVyxCustomVListBox {
  DECLARE_CLASS(TVellupLB, TVyxCustomVListBox)
public:
  explicit TVellupLB(TCustomVellup* owner);
  bool AutoPos = true;
  TVellupDoOn DoOnClick = TVellupDoOn::doGoAway;
  TVellupDoOn DoOnReturnKey = TVellupDoOn::doGoAway;
  TVellupAt PopupAt = vlkBelow;
  TRect ListRect{0, 0, 0, 100};  // offsets relative to the edit box
  TNotifyEvent OnAutoPos;

  // Where the list goes (in its parent's client area) for an edit box at editBounds, a parent
  // client height, the item count and height, the border B and integral height.
  struct Placement {
    TRect bounds;
    TVellupAt side;
  };
  static Placement Place(TRect listRect, TRect editBounds, int parentClientHeight, int itemCount,
                         int itemHeight, int border, bool integral, TVellupAt at, bool overlap);
  // Places the list next to its edit box and synchronises it (the list is about to show).
  void PlaceNow();
  void DrawItemText(int index, TRect rect) override;
  void DrawItem(int index, TRect rect, TOwnerDrawState state) override;
  void WndProc(TMessage& message) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  // One step of drag scrolling (every 20 ms while the left button is held).
  void DragTick();

private:
  TCustomVellup* vellup_;
  bool dragging_ = false;
};

// The published settings of the pop-up list (the nested `List` object of a drop-down edit box).
class TPopupListValues : public TPersistent {
  DECLARE_CLASS(TPopupListValues, TPersistent)
public:
  TPopupListValues() = default;
  TPopupListValues(TCustomVellup* vellup, TVellupLB* list) : vellup_(vellup), list_(list) {}
  void Assign(TPersistent* source) override;

  TAlignment GetAlignment() const { return list_->GetAlignment(); }
  void SetAlignment(TAlignment v) { list_->SetAlignment(v); }
  bool GetAutoPos() const { return list_->AutoPos; }
  void SetAutoPos(bool v) { list_->AutoPos = v; }
  TBorderStyle GetBorderStyle() const { return list_->GetBorderStyle(); }
  void SetBorderStyle(TBorderStyle v) { list_->SetBorderStyle(v); }
  TColor GetColor() const { return list_->GetColor(); }
  void SetColor(TColor v) { list_->SetColor(v); }
  TColor GetColorSel() const { return list_->GetSelTextColor(); }
  void SetColorSel(TColor v) { list_->SetSelTextColor(v); }
  TColor GetColorSelBG() const { return list_->GetSelColor(); }
  void SetColorSelBG(TColor v) { list_->SetSelColor(v); }
  TVellupDoOn GetDoOnClick() const { return list_->DoOnClick; }
  void SetDoOnClick(TVellupDoOn v) { list_->DoOnClick = v; }
  TVellupDoOn GetDoOnReturnKey() const { return list_->DoOnReturnKey; }
  void SetDoOnReturnKey(TVellupDoOn v) { list_->DoOnReturnKey = v; }
  TFont* GetFont() const { return list_->GetFont(); }
  void SetFont(TFont* v) { list_->GetFont()->Assign(v); }
  bool IsFontStored() const { return !list_->GetParentFont(); }
  int GetHeight() const { return list_->ListRect.bottom - list_->ListRect.top; }
  void SetHeight(int v) { list_->ListRect.bottom = v + list_->ListRect.top; }
  std::string GetHint() const { return list_->GetHint(); }
  void SetHint(const std::string& v) { list_->SetHint(v); }
  TStringList* GetItems() const { return list_->GetItemList(); }
  void SetItems(TStrings* v) { list_->GetItemList()->Assign(v); }
  int GetItemHeight() const { return list_->GetItemHeight(); }
  void SetItemHeight(int v) { list_->SetItemHeight(v); }
  int GetLeft() const { return list_->ListRect.left; }
  void SetLeft(int v) { list_->ListRect.left = v; }
  bool GetParentFont() const { return list_->GetParentFont(); }
  void SetParentFont(bool v) { list_->SetParentFont(v); }
  TVellupAt GetPopupAt() const { return list_->PopupAt; }
  void SetPopupAt(TVellupAt v) { list_->PopupAt = v; }
  bool GetSel3D() const { return list_->GetSelLook() == 1; }
  void SetSel3D(bool v) { list_->SetSelLook(v ? 1 : 2); }
  bool GetShowHint() const { return list_->GetShowHint(); }
  void SetShowHint(bool v) { list_->SetShowHint(v); }
  bool GetSorted() const { return list_->GetSorted(); }
  void SetSorted(bool v) { list_->SetSorted(v); }
  int GetTop() const { return list_->ListRect.top; }
  // Moves the top edge; while a form is read (Height is read first) the height is kept.
  void SetTop(int v);
  int GetWidth() const { return list_->ListRect.right - list_->ListRect.left; }
  void SetWidth(int v) { list_->ListRect.right = v + list_->ListRect.left; }

private:
  TCustomVellup* vellup_ = nullptr;
  TVellupLB* list_ = nullptr;
};

class TCustomVellup : public TVyxCustomEditAlign {
  DECLARE_CLASS(TCustomVellup, TVyxCustomEditAlign)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomVellup(TComponent* owner);

  ~TCustomVellup() override;
  TVellupLB* GetListBox() const { return list_; }
  TPopupListValues* GetList() const { return listValues_; }
  void SetList(TPopupListValues* value) { listValues_->Assign(value); }
  TVellupStyle GetStyle() const { return style_; }
  void SetStyle(TVellupStyle value);
  bool GetIgnoreArrowKeys() const { return ignoreArrowKeys_; }
  void SetIgnoreArrowKeys(bool value) { ignoreArrowKeys_ = value; }
  TColor GetColorFocus() const { return colorFocus_; }
  void SetColorFocus(TColor value) { colorFocus_ = value; }
  // Kept for stored forms only: the desktop's input method is not driven by them.
  TImeMode GetImeMode() const { return imeMode_; }
  void SetImeMode(TImeMode value) { imeMode_ = value; }
  TImeName GetImeName() const { return imeName_; }
  void SetImeName(const TImeName& value) { imeName_ = value; }
  int GetItemIndex() { return list_->GetItemIndex(); }
  void SetItemIndex(int value) { list_->SetItemIndex(value); }
  TStrings* GetItems() const { return list_->GetItemList(); }
  void SetText(const std::string& value);

  TNotifyEvent OnListClick;
  TMouseMoveEvent OnListMouseMove;
  TSetFieldValueEvent OnSetFieldValue;
  // Replaces the list's item text drawing when assigned (Sender = the list box).
  TDrawItemEvent OnDrawListItem;

  // The count of leading characters two texts share ignoring case, and whether they are equal.
  static int MatchPrefix(const std::string& text, const std::string& item, bool& equal);
  // The first item after `from` whose first character is `letter` (upper case), wrapping to the
  // top; `from` itself is not examined. −1 when none.
  int FindItemByLetter(char letter, int from);
  void MoveSelection(int step);

  virtual void DrawFocusFrame(bool focused);
  virtual bool TakeValue();
  virtual void DoOnAction(TVellupDoOn action);
  virtual void PrepareListItem(int index, TCanvas* canvas);
  virtual void SyncListToText(TObject* sender);

  void Popup() override;
  void Shutup() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void CreateWnd() override;
  void WndProc(TMessage& message) override;
  // Scales the list's rectangle (and its font when it has its own) while the list is not on
  // the form; its item height always.
  void ChangeScale(int m, int d) override;
  bool IsPreviewRunning() const { return previewRunning_; }

protected:
  void WMPaint(TMessage& message);
  void WMSetFocus(TWMSetFocus& message);
  void WMKillFocus(TWMKillFocus& message);
  void WMLButtonDown(TWMMouse& message);
  void StopPreview();
  void Change() override;
  void TakeText(const std::string& s);
  TVellupLB* list_;
  TPopupListValues* listValues_;
  TVellupStyle style_ = vlqDropDown;
  TColor colorFocus_ = clGray;
  TImeMode imeMode_ = imDontCare;
  TImeName imeName_;
  bool ignoreArrowKeys_ = false;
  bool settingText_ = false;
  bool previewRunning_ = false;
};

class TVellup : public TCustomVellup {
  DECLARE_CLASS(TVellup, TCustomVellup)
public:
  explicit TVellup(TComponent* owner) : TCustomVellup(owner) {}
};

class TVellupDates : public TCustomVellup {
  DECLARE_CLASS(TVellupDates, TCustomVellup)
public:
  explicit TVellupDates(TComponent* owner);

  void SetDateBegin(Word year, Word month, Word day);
  void SetDateEnd(Word year, Word month, Word day);
  Word GetDateBeginDay() const { return begin_[2]; }
  void SetDateBeginDay(Word v) { SetDateBegin(begin_[0], begin_[1], v); }
  Word GetDateBeginMonth() const { return begin_[1]; }
  void SetDateBeginMonth(Word v) { SetDateBegin(begin_[0], v, begin_[2]); }
  Word GetDateBeginYear() const { return begin_[0]; }
  void SetDateBeginYear(Word v) { SetDateBegin(v, begin_[1], begin_[2]); }
  Word GetDateEndDay() const { return end_[2]; }
  void SetDateEndDay(Word v) { SetDateEnd(end_[0], end_[1], v); }
  Word GetDateEndMonth() const { return end_[1]; }
  void SetDateEndMonth(Word v) { SetDateEnd(end_[0], v, end_[2]); }
  Word GetDateEndYear() const { return end_[0]; }
  void SetDateEndYear(Word v) { SetDateEnd(v, end_[1], end_[2]); }
  std::string GetDateFormatList() const { return DateFormatList; }
  void SetDateFormatList(const std::string& v) { DateFormatList = v; }
  TColor GetColorSaturday() const { return ColorSaturday; }
  void SetColorSaturday(TColor v) { ColorSaturday = v; }
  TColor GetColorSunday() const { return ColorSunday; }
  void SetColorSunday(TColor v) { ColorSunday = v; }
  std::string DateFormatList;
  TColor ColorSaturday = clNavy;
  TColor ColorSunday = clRed;

  // EConvertError for an invalid date or a year outside 1–9999.
  void ComputeRange();
  TDateTime DateFirst();
  TDateTime DateLast();
  int Direction();
  int DateCount();
  void DateItemText(int index, std::string& s);
  bool IsHoliday(TDateTime d);
  static TDateTime EasterSunday(int year);
  static std::array<TDateTime, 9> FillHolidays(int year);
  // Whether the user's language is German as used in Germany (read once).
  static bool& GermanHolidays();
  // The colour an item's text gets; false keeps the list's choice.
  bool ItemColor(int index, TColor& color);

  bool TakeValue() override;
  void PrepareListItem(int index, TCanvas* canvas) override;
  void SyncListToText(TObject* sender) override;
  void Popup() override;
  void KeyDown(Word& key, TShiftState shift) override;

private:
  int CountForList();
  Word begin_[3]{1997, 1, 1};
  Word end_[3]{1997, 12, 31};
  TDateTime first_ = 0, last_ = 0;
  int direction_ = 1;
  bool computed_ = false;
  bool rangeBad_ = false;
  int holidayYear_ = 0;
  std::array<TDateTime, 9> holidays_{};
};
