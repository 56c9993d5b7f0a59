/*
 * Builds the drop-down box and its date variant on the edit box and the virtual list. Popup puts
 * the list on the form, places it beside the edit and lets OnAutoPos match its selection to the
 * text; mouse and keys then move the selection, and TakeValue carries the selected item back into
 * the text, subject to ReadOnly and OnSetFieldValue. The edit keeps the focus while the list is
 * open, so keys reach the list through KeyDown and KeyPress. The date variant supplies computed
 * dates in place of stored items and works out its range on first use.
 */
#include <vellup/Vellup.h>

#include <rtl/DateFormat.h>
#include <rtl/FormatSettings.h>
#include <rtl/Language.h>
#include <rtl/Strings.h>
#include <classes/Published.h>
#include <gdi/Draw.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <win/Windows.h>

#include <algorithm>
#include <cctype>
#include <cmath>

IMPLEMENT_CLASS(TVellupLB) {}
IMPLEMENT_CLASS(TPopupListValues) {
  using C = TPopupListValues;
  Published<&C::GetAlignment, &C::SetAlignment>("Alignment", taLeftJustify);
  Published<&C::GetAutoPos, &C::SetAutoPos>("AutoPos", true);
  Published<&C::GetBorderStyle, &C::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&C::GetColor, &C::SetColor>("Color", clMoneyGreen).Type(TypeInfo_TColor());
  Published<&C::GetColorSel, &C::SetColorSel>("ColorSel", clNavy).Type(TypeInfo_TColor());
  Published<&C::GetColorSelBG, &C::SetColorSelBG>("ColorSelBG", TColor(15780518)).Type(TypeInfo_TColor());
  Published<&C::GetDoOnClick, &C::SetDoOnClick>("DoOnClick", TVellupDoOn::doGoAway);
  Published<&C::GetDoOnReturnKey, &C::SetDoOnReturnKey>("DoOnReturnKey", TVellupDoOn::doGoAway);
  Published<&C::GetFont, &C::SetFont>("Font").Stored<&C::IsFontStored>();
  Published<&C::GetHeight, &C::SetHeight>("Height");
  Published<&C::GetHint, &C::SetHint>("Hint");
  Published<&C::GetItems, &C::SetItems>("Items");
  Published<&C::GetItemHeight, &C::SetItemHeight>("ItemHeight");
  Published<&C::GetLeft, &C::SetLeft>("Left", 0);
  Published<&C::GetParentFont, &C::SetParentFont>("ParentFont", true);
  Published<&C::GetPopupAt, &C::SetPopupAt>("PopupAt", vlkBelow);
  Published<&C::GetSel3D, &C::SetSel3D>("Sel3D", true);
  Published<&C::GetShowHint, &C::SetShowHint>("ShowHint", false);
  Published<&C::GetSorted, &C::SetSorted>("Sorted", false);
  Published<&C::GetTop, &C::SetTop>("Top", 0);
  Published<&C::GetWidth, &C::SetWidth>("Width");
}

IMPLEMENT_CLASS(TCustomVellup) {}

BEGIN_MESSAGE_MAP(TCustomVellup)
  MESSAGE_HANDLER(WM_PAINT, TMessage, WMPaint)
  MESSAGE_HANDLER(WM_SETFOCUS, TWMSetFocus, WMSetFocus)
  MESSAGE_HANDLER(WM_KILLFOCUS, TWMKillFocus, WMKillFocus)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, TWMMouse, WMLButtonDown)
  MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TWMMouse, WMLButtonDown)
END_MESSAGE_MAP

namespace {

// The published properties of the drop-down edit box in streaming order: the edit's part (up
// to OnStartDrag) and the list's part. The date list publishes the same but ReadOnly and
// IgnoreArrowKeys, with its own properties between the two parts.
template <class C>
void PublishEditPart(bool withReadOnly) {
  Published<&C::GetAlignment, &C::SetAlignment>("Alignment", taLeftJustify);
  Published<&C::GetAutoSelect, &C::SetAutoSelect>("AutoSelect", true);
  Published<&C::GetAutoSize, &C::SetAutoSize>("AutoSize", true);
  Published<&C::GetBorderStyle, &C::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&C::GetCaretAtEnd, &C::SetCaretAtEnd>("CaretAtEnd", false);
  Published<&C::GetCharCase, &C::SetCharCase>("CharCase", ecNormal);
  Published<&C::GetColor, &C::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&C::GetColorFocus, &C::SetColorFocus>("ColorFocus", clGray).Type(TypeInfo_TColor());
  Published<&C::GetCtl3D, &C::SetCtl3D>("Ctl3D");
  Published<&C::GetDoOnReturnKey, &C::SetDoOnReturnKey>("DoOnReturnKey", TVyxEditAlignDoOnReturnKey::doDefault);
  Published<&C::GetDragCursor, &C::SetDragCursor>("DragCursor", crDrag).Type(TypeInfo_TCursor());
  Published<&C::GetDragMode, &C::SetDragMode>("DragMode", dmManual);
  Published<&C::GetEnabled, &C::SetEnabled>("Enabled", true);
  Published<&C::GetFont, &C::SetFont>("Font");
  Published<&C::GetImeMode, &C::SetImeMode>("ImeMode", imDontCare);
  Published<&C::GetImeName, &C::SetImeName>("ImeName");
  Published<&C::GetMaxLength, &C::SetMaxLength>("MaxLength", 0);
  Published<&C::GetOEMConvert, &C::SetOEMConvert>("OEMConvert", false);
  Published<&C::GetParentColor, &C::SetParentColor>("ParentColor", false);
  Published<&C::GetParentCtl3D, &C::SetParentCtl3D>("ParentCtl3D", true);
  Published<&C::GetParentFont, &C::SetParentFont>("ParentFont", true);
  Published<&C::GetParentShowHint, &C::SetParentShowHint>("ParentShowHint", true);
  Published<&C::GetPopupMenu, &C::SetPopupMenu>("PopupMenu");
  if (withReadOnly) Published<&C::GetReadOnly, &C::SetReadOnly>("ReadOnly", false);
  Published<&C::GetShowButton, &C::SetShowButton>("ShowButton", ShowBtnYes);
  Published<&C::GetShowButtonWidth, &C::SetShowButtonWidth>("ShowButtonWidth", 0);
  Published<&C::GetShowHint, &C::SetShowHint>("ShowHint");
  Published<&C::GetStyle, &C::SetStyle>("Style");
  Published<&C::GetTabOrder, &C::SetTabOrder>("TabOrder", -1);
  Published<&C::GetTabStop, &C::SetTabStop>("TabStop", true);
  Published<&C::GetText, &C::SetText>("Text");
  Published<&C::GetVisible, &C::SetVisible>("Visible", true);
  Published<&C::OnChange>("OnChange");
  Published<&C::OnClick>("OnClick");
  Published<&C::OnDblClick>("OnDblClick");
  Published<&C::OnDragDrop>("OnDragDrop");
  Published<&C::OnDragOver>("OnDragOver");
  Published<&C::OnEndDrag>("OnEndDrag");
  Published<&C::OnEnter>("OnEnter");
  Published<&C::OnExit>("OnExit");
  Published<&C::OnKeyDown>("OnKeyDown");
  Published<&C::OnKeyPress>("OnKeyPress");
  Published<&C::OnKeyUp>("OnKeyUp");
  Published<&C::OnMouseDown>("OnMouseDown");
  Published<&C::OnMouseMove>("OnMouseMove");
  Published<&C::OnMouseUp>("OnMouseUp");
  Published<&C::OnStartDrag>("OnStartDrag");
}

template <class C>
void PublishListPart(bool withIgnoreArrowKeys) {
  Published<&C::GetDropDownOn, &C::SetDropDownOn>("DropDownOn", TVyxEditAlignDropDownOn{DropOnGetFocus, DropOnAltArrowKey});
  if (withIgnoreArrowKeys) Published<&C::GetIgnoreArrowKeys, &C::SetIgnoreArrowKeys>("IgnoreArrowKeys", false);
  Published<&C::GetList, &C::SetList>("List");
  Published<&C::OnListClick>("OnListClick");
  Published<&C::OnListMouseMove>("OnListMouseMove");
  Published<&C::OnDrawListItem>("OnDrawListItem");
  Published<&C::OnPopup>("OnPopup");
  Published<&C::OnSetFieldValue>("OnSetFieldValue");
  Published<&C::OnShutup>("OnShutup");
}

}  // namespace

IMPLEMENT_CLASS(TVellup) {
  PublishEditPart<TVellup>(true);
  PublishListPart<TVellup>(true);
}

IMPLEMENT_CLASS(TVellupDates) {
  using C = TVellupDates;
  PublishEditPart<C>(false);
  Published<&C::GetColorSaturday, &C::SetColorSaturday>("ColorSaturday", clNavy).Type(TypeInfo_TColor());
  Published<&C::GetColorSunday, &C::SetColorSunday>("ColorSunday", clRed).Type(TypeInfo_TColor());
  Published<&C::GetDateBeginDay, &C::SetDateBeginDay>("DateBeginDay");
  Published<&C::GetDateBeginMonth, &C::SetDateBeginMonth>("DateBeginMonth");
  Published<&C::GetDateBeginYear, &C::SetDateBeginYear>("DateBeginYear");
  Published<&C::GetDateEndDay, &C::SetDateEndDay>("DateEndDay");
  Published<&C::GetDateEndMonth, &C::SetDateEndMonth>("DateEndMonth");
  Published<&C::GetDateEndYear, &C::SetDateEndYear>("DateEndYear");
  Published<&C::GetDateFormatList, &C::SetDateFormatList>("DateFormatList");
  PublishListPart<C>(false);
}

void TPopupListValues::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TPopupListValues*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  list_->ListRect = s->list_->ListRect;
  SetItems(s->GetItems());
}

// While the settings are being read the rectangle moves as a whole; later just its upper edge
// moves. With edges 0 and 100, a height of 100 and a new top of 20, reading gives 20 to 120 and a
// later call 20 to 100. The height has to be read before the top changes.
void TPopupListValues::SetTop(int v) {
  if (vellup_ && vellup_->GetComponentState().Contains(csReading)) {
    int h = GetHeight();
    list_->ListRect.top = v;
    list_->ListRect.bottom = v + h;
  } else {
    list_->ListRect.top = v;
  }
}

// ---- TVellupLB -------------------------------------------------------------------------------

TVellupLB::TVellupLB(TCustomVellup* owner) : TVyxCustomVListBox(owner), vellup_(owner) {
  { TControlStyle s = GetControlStyle(); s.Include(csNoDesignVisible); SetControlStyle(s); }
  SetVisible(false);
  SetIntegralHeight(true);
  SetTabStop(false);
  SetSelLook(1);
  SetColor(clMoneyGreen);
  SetSelColor(TColor(0xF0CAA6));
  SetSelTextColor(clNavy);
  ListRect = TRect{0, 0, owner->GetWidth(), 100};
}

// Works out the list's bounds from its wanted size r, the edit's bounds e in the parent's
// coordinates and the space there. With r 0,0,120,100, e 10,20,130,41, a parent height of 300, 3
// rows of 16, a border of 2, whole rows and vlkBelow, the height shrinks to 50, 257 pixels are
// free below, and without overlap the result is 10,41,130,91.
TVellupLB::Placement TVellupLB::Place(TRect r, TRect e, int parentClientHeight, int itemCount, int itemHeight,
                                      int border, bool integral, TVellupAt at, bool overlap) {
  // A zero item height (set so, or a failed measurement) counts as one pixel.
  itemHeight = std::max(1, itemHeight);
  int h = r.bottom - r.top;
  // A list shorter than the wanted height shrinks to its rows, and an empty one gets the height of
  // one row. The 64-bit product keeps a huge item count from overflowing the comparison.
  if (itemCount == 0)
    r.bottom = r.top + itemHeight + border;
  else if (static_cast<long long>(itemCount) * itemHeight + border < h)
    r.bottom = r.top + itemCount * itemHeight + border;
  h = r.bottom - r.top;
  int above = e.top;
  int below = parentClientHeight - e.bottom - 2;
  int room = std::max(above, below);
  // The height is cut to the larger of the two gaps, so if the wanted side is too small in the
  // next step, the other one fits.
  if (room < h) r.bottom = r.top + room;
  h = r.bottom - r.top;
  if (at == vlkAbove && above < h) at = vlkBelow;
  else if (at == vlkBelow && below < h) at = vlkAbove;
  // Cuts the height to whole rows plus border: 100 with rows of 16 leaves a rest of 4, so 100 - (4
  // - 2) = 98, which is 6 rows and the border.
  if (integral) r.bottom -= (h % itemHeight) - border;
  h = r.bottom - r.top;
  // A flat bordered edit shares one border line with the list, so the list overlaps it by a pixel.
  int dy = at == vlkAbove ? e.top - h + (overlap ? 1 : 0) : e.bottom - (overlap ? 1 : 0);
  OffsetRect(&r, e.left, dy);
  return {r, at};
}

void TVellupLB::PlaceNow() {
  TWinControl* editParent = vellup_->GetParent();
  TWinControl* listParent = GetParent();
  if (!editParent || !listParent) return;
  TRect e = vellup_->GetBoundsRect();
  POINT tl{e.left, e.top}, br{e.right, e.bottom};
  if (editParent != listParent) {
    tl = listParent->ScreenToClient(editParent->ClientToScreen(tl));
    br = listParent->ScreenToClient(editParent->ClientToScreen(br));
  }
  e = TRect{tl.x, tl.y, br.x, br.y};
  // B: the list's frame, top and bottom. A 3D frame is thicker than two border pixels: the
  // window's real frame is used, so that a short list shows all its items.
  int border = GetBorderStyle() == bsSingle ? 2 * GetSystemMetrics(SM_CYBORDER) : 0;
  if (border) {
    HandleNeeded();
    RECT w{}, c{};
    ::GetWindowRect(GetHandle(), &w);
    ::GetClientRect(GetHandle(), &c);
    border = std::max(border, int((w.bottom - w.top) - (c.bottom - c.top)));
  }
  bool overlap = vellup_->GetBorderStyle() == bsSingle && !vellup_->GetCtl3D();
  Placement p = Place(ListRect, e, listParent->GetClientHeight(), ItemCount(), GetItemHeight(), border,
                      GetIntegralHeight(), PopupAt, overlap);
  SetBounds(p.bounds.left, p.bounds.top, p.bounds.right - p.bounds.left, p.bounds.bottom - p.bounds.top);
  // Popup relies on this call to match the selection to the text, so with AutoPos off the list
  // opens with the selection it had.
  if (AutoPos && OnAutoPos) OnAutoPos(this);
}

void TVellupLB::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  OnDrawItem = vellup_->OnDrawListItem;
  TVyxCustomVListBox::DrawItem(index, rect, state);
}

void TVellupLB::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The list's own click handling does not run: the button is captured and a 20 ms timer
      // follows the pointer until it is released.
      SetCapture(GetHandle());
      // The timer keeps the selection moving while the pointer rests outside the list and no mouse
      // messages arrive.
      SetTimer(GetHandle(), 1, 20, nullptr);
      dragging_ = true;
      DragTick();
      return;
    case WM_TIMER:
      if (message.WParam == 1) {
        DragTick();
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        KillTimer(GetHandle(), 1);
        ReleaseCapture();
        // The list may have been closed while the button was held, for instance by losing the
        // focus; then the release takes no value.
        if (vellup_->IsOpen()) {
          if (vellup_->OnListClick) vellup_->OnListClick(this);
          vellup_->DoOnAction(DoOnClick);
        }
        return;
      }
      break;
    case WM_SETFOCUS:
      if (vellup_->CanFocus()) vellup_->SetFocus();
      return;
    default: break;
  }
  TVyxCustomVListBox::WndProc(message);
}

// Above the list the selection goes up one item per call, below it down one, stopping at the ends;
// at 20 ms that is up to 50 items a second. Level with the list the item at the pointer's height
// is taken, with x fixed at 1 so that sideways drift does not matter.
void TVellupLB::DragTick() {
  POINT p{};
  GetCursorPos(&p);
  p = ScreenToClient(p);
  int index = GetItemIndex();
  if (p.y < 0) {
    if (index > 0) SetItemIndex(index - 1);
  } else if (p.y > GetHeight()) {
    if (index < ItemCount() - 1) SetItemIndex(index + 1);
  } else {
    int at = ItemAtPos(TPoint{1, p.y}, true);
    if (at >= 0) SetItemIndex(at);
  }
}

void TVellupLB::MouseMove(TShiftState shift, int x, int y) {
  TVyxCustomVListBox::MouseMove(shift, x, y);
  int at = ItemAtPos(TPoint{x, y}, true);
  if (at >= 0 && at != GetItemIndex()) SetItemIndex(at);
  if (vellup_->OnListMouseMove) vellup_->OnListMouseMove(this, shift, x, y);
}

void TVellupLB::DrawItemText(int index, TRect rect) {
  vellup_->PrepareListItem(index, GetCanvas());
  TVyxCustomVListBox::DrawItemText(index, rect);
}

// ---- TCustomVellup ---------------------------------------------------------------------------

TCustomVellup::TCustomVellup(TComponent* owner) : TVyxCustomEditAlign(owner) {
  list_ = new TVellupLB(this);
  listValues_ = new TPopupListValues(this, list_);
  list_->OnAutoPos = TNotifyEvent(this, &TCustomVellup::SyncListToText);
  SetStyle(vlqDropDownList);
}

TCustomVellup::~TCustomVellup() { delete listValues_; }

void TCustomVellup::SetStyle(TVellupStyle value) {
  if (style_ == value) return;
  style_ = value;
  TControlStyle cs = GetControlStyle();
  if (value == vlqDropDownList) {
    SetCaretAtEnd(false);
    SetCursor(crArrow);
    cs.Exclude(csDoubleClicks);
    suppressFocusMessage_ = true;
  } else {
    SetCursor(crIBeam);
    cs.Include(csDoubleClicks);
    suppressFocusMessage_ = false;
  }
  SetControlStyle(cs);
  if (HandleAllocated())
    SendMessage(GetHandle(), EM_SETREADONLY, (value == vlqDropDownList || GetReadOnly()) ? 1 : 0, 0);
}

void TCustomVellup::CreateWnd() {
  TVyxCustomEditAlign::CreateWnd();
  // The read-only state belongs to the window and is lost when it is created anew. The list style
  // sets it whatever ReadOnly says, so typing cannot change the text.
  SendMessage(GetHandle(), EM_SETREADONLY, (style_ == vlqDropDownList || GetReadOnly()) ? 1 : 0, 0);
}

// The flag lets Change tell text set by the program from typing; it is cleared on an exception
// too, or later typing would be taken for the program's.
void TCustomVellup::SetText(const std::string& value) {
  settingText_ = true;
  try {
    TVyxCustomEditAlign::SetText(value);
  } catch (...) {
    settingText_ = false;
    throw;
  }
  settingText_ = false;
}

void TCustomVellup::Change() {
  TVyxCustomEditAlign::Change();
  // Typing in the edit style while the list is open drops the selection, so that Enter then keeps
  // the typed text, as DoOnAction does without a selected item.
  if (style_ == vlqDropDown && open_ && !settingText_ && list_->HasSelection()) list_->SetItemIndex(-1);
  // Only the text is painted anew, so that the focus frame does not flicker.
  if (style_ == vlqDropDownList && HandleAllocated() && Focused()) {
    ValidateRect(GetHandle(), nullptr);
    InvalidateEditRect(false);
  }
}

void TCustomVellup::WMPaint(TMessage& message) {
  INHERITED_MESSAGE(message);
  if (style_ == vlqDropDownList && Focused()) DrawFocusFrame(true);
}

void TCustomVellup::WMSetFocus(TWMSetFocus& message) {
  INHERITED_MESSAGE(message);
  if (style_ == vlqDropDownList) DrawFocusFrame(true);
}

void TCustomVellup::WMKillFocus(TWMKillFocus& message) {
  INHERITED_MESSAGE(message);
  if (style_ == vlqDropDownList) {
    DrawFocusFrame(false);
    InvalidateEditRect(false);
  }
}

// In the list style a click on the text opens or closes the list (or focuses the control);
// the caret is not placed. A click on the button goes to the button.
void TCustomVellup::WMLButtonDown(TWMMouse& message) {
  bool onButton = button_ && button_->GetVisible() && message.XPos() >= button_->GetLeft();
  if (style_ != vlqDropDownList || onButton || GetComponentState().Contains(csDesigning)) {
    INHERITED_MESSAGE(message);
    return;
  }
  // An unfocused box just gets the focus: with DropOnGetFocus set, DoEnter then opens the list,
  // and toggling here as well would close it again.
  if (Focused())
    TogglePopup();
  else if (CanFocus())
    SetFocus();
  // The inherited handler was left out, so MouseDown, which fires OnMouseDown, is called by hand.
  MouseDown(mbLeft, KeyboardStateToShiftState(), message.XPos(), message.YPos());
}

// The design-time preview: a press on the button opens the list for a second.
void TCustomVellup::WndProc(TMessage& message) {
  if (GetComponentState().Contains(csDesigning) && HandleAllocated()) {
    if ((message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) &&
        GET_X_LPARAM(message.LParam) >= GetClientWidth() - buttonWidth_) {
      if (!previewRunning_ && SetTimer(GetHandle(), 1, 1000, nullptr)) previewRunning_ = true;
      if (!open_) Popup();
      return;
    }
    if (message.Msg == WM_TIMER && message.WParam == 1) {
      try {
        Shutup();
      } catch (...) {
        StopPreview();
        throw;
      }
      StopPreview();
      return;
    }
  }
  TVyxCustomEditAlign::WndProc(message);
}

void TCustomVellup::StopPreview() {
  if (KillTimer(GetHandle(), 1)) previewRunning_ = false;
  // Without a parent the list loses its window, so the next Popup puts it on the form anew.
  list_->SetParent(nullptr);
}

// A list without a parent is not reached by the form's scaling, so its stored rectangle and its
// own font are scaled here. Width and height are scaled apart from the edges, which keeps rounding
// of the edges out of them: from 96 to 120 a width of 100 becomes 125.
void TCustomVellup::ChangeScale(int m, int d) {
  TVyxCustomEditAlign::ChangeScale(m, d);
  if (m == d || d == 0) return;
  if (!list_->GetParent()) {
    TRect& r = list_->ListRect;
    int w = MulDiv(r.right - r.left, m, d), h = MulDiv(r.bottom - r.top, m, d);
    r.left = MulDiv(r.left, m, d);
    r.top = MulDiv(r.top, m, d);
    r.right = r.left + w;
    r.bottom = r.top + h;
    if (!list_->GetParentFont()) list_->GetFont()->SetHeight(MulDiv(list_->GetFont()->GetHeight(), m, d));
  }
  list_->SetItemHeight(MulDiv(list_->GetItemHeight(), m, d));
}

int TCustomVellup::MatchPrefix(const std::string& text, const std::string& item, bool& equal) {
  size_t n = 0;
  while (n < text.size() && n < item.size() &&
         std::toupper(static_cast<unsigned char>(text[n])) == std::toupper(static_cast<unsigned char>(item[n])))
    ++n;
  equal = n == text.size() && n == item.size();
  return static_cast<int>(n);
}

// Selects the item that fits the text, ignoring case. A complete match wins at once; otherwise the
// list style takes the longest common beginning, the first item on a tie, and the edit style
// selects nothing. For Berlin and the items Bern, Berg and Berlin West the lengths are 3, 3 and 6,
// so the list style takes the third.
void TCustomVellup::SyncListToText(TObject*) {
  if (GetComponentState().Contains(csDesigning)) {
    list_->SetItemIndex(0);
    return;
  }
  std::string text = GetText();
  if (text.empty()) {
    if (!list_->HasSelection()) list_->SetItemIndex(0);
    return;
  }
  int best = -1, bestLen = 0;
  int n = list_->ItemCount();
  for (int i = 0; i < n; ++i) {
    bool equal = false;
    int len = MatchPrefix(text, list_->GetItemText(i), equal);
    if (equal) {
      list_->SetItemIndex(i);
      return;
    }
    if (len > bestLen) {
      bestLen = len;
      best = i;
    }
  }
  list_->SetItemIndex(style_ == vlqDropDownList ? best : -1);
}

void TCustomVellup::TakeText(const std::string& s) {
  SetText(s);
  if (style_ == vlqDropDown && HandleAllocated() && Focused()) {
    if (GetAutoSelect())
      SelectAll();
    else if (caretAtEnd_) {
      SendMessage(GetHandle(), EM_SETSEL, 2147483647, 2147483647);
      SendMessage(GetHandle(), EM_SCROLLCARET, 0, 0);
    }
  }
}

// Returns whether a value was stored. OnSetFieldValue runs even for a read-only box, then with
// allowed set to false, and before the text changes, so the old text can still be read.
bool TCustomVellup::TakeValue() {
  bool allowed = !GetReadOnly();
  if (!list_->HasSelection()) return false;
  int index = list_->GetItemIndex();
  std::string s = list_->GetItemText(index);
  if (OnSetFieldValue) OnSetFieldValue(this, index, s, allowed);
  if (allowed) TakeText(s);
  return allowed;
}

void TCustomVellup::DoOnAction(TVellupDoOn action) {
  // In the edit style without a selected item the typed text stands, and the action follows
  // directly. Otherwise a value that was not taken stops here, so the list stays open.
  if (!(style_ == vlqDropDown && !list_->HasSelection()))
    if (!TakeValue()) return;
  if (action == TVellupDoOn::doShutup)
    Shutup();
  else if (action == TVellupDoOn::doGoAway)
    GoToNextControl();
}

void TCustomVellup::PrepareListItem(int, TCanvas*) {}

// Draws a frame, or wipes it by drawing it in the box's own color. The device context covers the
// whole window, so client coordinates are shifted by the border: with a 3D border, a client area
// of 196 by 27 and a button of 17, the frame is 2,2,181,29.
void TCustomVellup::DrawFocusFrame(bool focused) {
  if (!HandleAllocated()) return;
  RECT r = GetClientRect();
  if (showButton_ != ShowBtnNo) r.right -= buttonWidth_;
  if (GetBorderStyle() == bsSingle) {
    if (GetCtl3D())
      OffsetRect(&r, 2, 2);
    else {
      ++r.left;
      ++r.top;
      --r.bottom;
      if (showButton_ == ShowBtnNo) --r.right;
    }
  }
  HDC dc = GetWindowDC(GetHandle());
  HBRUSH brush = CreateSolidBrush(ColorToRGB(focused ? colorFocus_ : GetColor()));
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
  ReleaseDC(GetHandle(), dc);
}

// A step past either end is ignored, not shortened: from item 3 a step of -7 leads to -4 and
// nothing moves, while from no selection a step of 1 reaches item 0. Clearing the window's
// selection first goes through LBSetCurSel, so OnChange can run for -1 and again for the target.
void TCustomVellup::MoveSelection(int step) {
  int target = list_->GetItemIndex() + step;
  if (target < 0 || target > list_->ItemCount() - 1) return;
  if (list_->HandleAllocated()) SendMessage(list_->GetHandle(), LB_SETCURSEL, WPARAM(-1), 0);
  list_->SetItemIndex(target);
}

// Looks for the next item starting with the letter, which must be in upper case: first behind
// from, then from the top up to it. With Anna, Bert and Alex, A from 0 gives 2 and A from 2 wraps
// round to 0. The item at from is not tried, so a sole match there gives -1; from may be -1.
int TCustomVellup::FindItemByLetter(char letter, int from) {
  int n = list_->ItemCount();
  auto first = [&](int i) {
    std::string s = list_->GetItemText(i);
    // Empty items match no letter.
    return !s.empty() && std::toupper(static_cast<unsigned char>(s[0])) == static_cast<unsigned char>(letter);
  };
  for (int i = from + 1; i < n; ++i)
    if (first(i)) return i;
  for (int i = 0; i < std::min(from, n); ++i)
    if (first(i)) return i;
  return -1;
}

// The list is placed, synchronised and shown before OnPopup fires, so that the handler sees
// the list's selection and can scroll it.
void TCustomVellup::Popup() {
  if (!list_->HandleAllocated()) {
    auto* ownerControl = dynamic_cast<TControl*>(GetOwner());
    TCustomForm* form = ownerControl ? GetParentForm(ownerControl) : nullptr;
    if (!form) form = GetParentForm(this);
    // Without a form to show the list on, the list does not open.
    if (!form) return;
    // The list becomes a child of the form, not of the edit's parent, so it can reach beyond a
    // panel that holds the edit.
    list_->SetParent(form);
    HandleNeeded();
  }
  list_->SetPopupMenu(GetPopupMenu());
  open_ = true;
  list_->PlaceNow();
  list_->SetVisible(true);
  list_->BringToFront();
  // When the program opens the list the edit takes the focus here. DropOnGetFocus is left out
  // meanwhile, because DoEnter would toggle the open list shut; the set is restored on an
  // exception too.
  if (!GetComponentState().Contains(csDesigning) && !Focused() && CanFocus()) {
    auto saved = dropDownOn_;
    dropDownOn_.Exclude(DropOnGetFocus);
    try {
      SetFocus();
    } catch (...) {
      dropDownOn_ = saved;
      throw;
    }
    dropDownOn_ = saved;
  }
  TVyxCustomEditAlign::Popup();
}

void TCustomVellup::Shutup() {
  list_->SetVisible(false);
  TVyxCustomEditAlign::Shutup();
}

void TCustomVellup::KeyDown(Word& key, TShiftState shift) {
  TVyxCustomEditAlign::KeyDown(key, shift);
  if (key < VK_PRIOR || key > VK_DOWN) return;
  if (open_) {
    if (style_ == vlqDropDown && (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT)) return;
    // The list's window works out the new selection from the key itself. In the edit style the
    // text follows at once; in the list style it waits for Enter or a click.
    if (list_->HandleAllocated()) SendMessage(list_->GetHandle(), WM_KEYDOWN, key, 0);
    key = 0;
    if (style_ == vlqDropDown) TakeValue();
    return;
  }
  if (ignoreArrowKeys_) return;
  if (style_ == vlqDropDownList) {
    switch (key) {
      case VK_PRIOR: case VK_LEFT: case VK_UP: MoveSelection(-1); break;
      case VK_NEXT: case VK_RIGHT: case VK_DOWN: MoveSelection(1); break;
      case VK_HOME: list_->SetItemIndex(0); break;
      case VK_END: list_->SetItemIndex(list_->ItemCount() - 1); break;
    }
    TakeValue();
    key = 0;
  } else if (key == VK_PRIOR || key == VK_UP || key == VK_NEXT || key == VK_DOWN) {
    MoveSelection(key == VK_PRIOR || key == VK_UP ? -1 : 1);
    TakeValue();
    key = 0;
  }
}

void TCustomVellup::KeyPress(char& key) {
  if (key == '\r' && open_ && GetKeyState(VK_CONTROL) >= 0) {
    DoOnAction(list_->DoOnReturnKey);
    key = 0;
    return;
  }
  // Unsigned, so characters above 127 are not taken for negative values below 32.
  auto c = static_cast<unsigned char>(key);
  if (c >= 32 && style_ == vlqDropDownList) {
    char letter = static_cast<char>(std::toupper(c));
    int found = FindItemByLetter(letter, list_->GetItemIndex());
    if (found >= 0) {
      list_->SetItemIndex(found);
      if (!open_) TakeValue();
    }
  }
  TVyxCustomEditAlign::KeyPress(key);
}

// ---- TVellupDates ----------------------------------------------------------------------------

bool& TVellupDates::GermanHolidays() {
  // Set from the user's language on the first call and then shared by the date lists; the returned
  // reference lets a caller change it for them together.
  static bool german = [] {
    LANGID id = GetUserDefaultLangID();
    return PRIMARYLANGID(id) == 7 && SUBLANGID(id) == 1;
  }();
  return german;
}

TVellupDates::TVellupDates(TComponent* owner) : TCustomVellup(owner) {
  list_->ListRect.right = list_->ListRect.left + 170;
  list_->SetSelTextColor(clBlack);
  DateFormatList = ShortDateFormat + ", dddd";
  SetText(FormatDateTime(ShortDateFormat, 2));
  list_->OnGetCount = TVyxGetCountEvent(this, &TVellupDates::CountForList);
  list_->OnGetItemText = TVyxGetItemTextEvent(this, &TVellupDates::DateItemText);
  list_->OnAutoPos = TNotifyEvent(this, &TVellupDates::SyncListToText);
  GermanHolidays();
}

void TVellupDates::SetDateBegin(Word year, Word month, Word day) {
  begin_[0] = year, begin_[1] = month, begin_[2] = day;
  computed_ = false;
}
void TVellupDates::SetDateEnd(Word year, Word month, Word day) {
  end_[0] = year, end_[1] = month, end_[2] = day;
  computed_ = false;
}

// rangeBad_ is set first and cleared last, so when EncodeDate raises on an impossible date it
// stays set, and the paint methods show no text or color instead of raising again. The list may
// run backwards: from 10 March to 8 March the direction is -1. Equal dates give -1 too, without
// effect on a single item.
void TVellupDates::ComputeRange() {
  rangeBad_ = true;
  first_ = EncodeDate(begin_[0], begin_[1], begin_[2]);
  last_ = EncodeDate(end_[0], end_[1], end_[2]);
  direction_ = last_ > first_ ? 1 : -1;
  computed_ = true;
  rangeBad_ = false;
}

TDateTime TVellupDates::DateFirst() {
  if (!computed_) ComputeRange();
  return first_;
}
TDateTime TVellupDates::DateLast() {
  if (!computed_) ComputeRange();
  return last_;
}
int TVellupDates::Direction() {
  if (!computed_) ComputeRange();
  return direction_;
}

int TVellupDates::DateCount() {
  // Both ends count: 10 March to 8 March are 3 items.
  return static_cast<int>(std::abs(std::trunc(DateLast()) - std::trunc(DateFirst()))) + 1;
}

// The list asks for its count while painting: an invalid range raised once on opening or a key
// paints an empty list instead of an error per paint.
int TVellupDates::CountForList() {
  if (!computed_) {
    try {
      ComputeRange();
    } catch (const Exception&) {
      return 0;
    }
  }
  return DateCount();
}

void TVellupDates::DateItemText(int index, std::string& s) {
  if (!computed_ && rangeBad_) {
    s.clear();
    return;
  }
  s = FormatDateTime(DateFormatList, DateFirst() + index * Direction());
}

// Finds Easter Sunday in the Gregorian calendar with integer arithmetic. n is a day counted from
// the start of March, so values above 31 fall in April: for 2024 h is 4, l is 5 and m is 0, which
// gives n = 31, the 31st of March; for 2025 n is 51, the 20th of April.
TDateTime TVellupDates::EasterSunday(int year) {
  int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4, f = (b + 8) / 25;
  int g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4;
  int l = (2 * e + 32 + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
  int n = h + l - 7 * m + 22;
  return n <= 31 ? EncodeDate(Word(year), 3, Word(n)) : EncodeDate(Word(year), 4, Word(n - 31));
}

// Five dates are fixed; the other four are counted from Easter: Good Friday, Easter Monday,
// Ascension Day and Whit Monday. In 2024, with Easter on 31 March, they are 29 March, 1 April, 9
// May and 20 May.
std::array<TDateTime, 9> TVellupDates::FillHolidays(int year) {
  TDateTime e = EasterSunday(year);
  auto y = Word(year);
  return {EncodeDate(y, 1, 1), e - 2, e + 1, EncodeDate(y, 5, 1), e + 39, e + 50,
          EncodeDate(y, 10, 3), EncodeDate(y, 12, 25), EncodeDate(y, 12, 26)};
}

// The holidays of one year are kept, so rows of the same year need no new calculation; a list that
// crosses New Year refills them. d must have no time of day, as the comparison is exact.
bool TVellupDates::IsHoliday(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  if (y != holidayYear_) {
    holidays_ = FillHolidays(y);
    holidayYear_ = y;
  }
  return std::find(holidays_.begin(), holidays_.end(), d) != holidays_.end();
}

// DayOfWeek counts from Sunday as 1 to Saturday as 7. Holidays are tested before Saturday, so 3
// October 2026, a Saturday, gets the Sunday color while GermanHolidays is on. The result false
// leaves color unset.
bool TVellupDates::ItemColor(int index, TColor& color) {
  TDateTime d = DateFirst() + index * Direction();
  int dow = DayOfWeek(d);
  if (dow == 1 || (GermanHolidays() && IsHoliday(d)))
    color = ColorSunday;
  else if (dow == 7)
    color = ColorSaturday;
  else
    return false;
  return true;
}

void TVellupDates::PrepareListItem(int index, TCanvas* canvas) {
  if (!computed_ && rangeBad_) return;
  TColor c;
  // Runs after DrawItem has set the selection's text color, so a weekend keeps its own color when
  // selected too.
  if (ItemColor(index, c)) canvas->GetFont()->SetColor(c);
}

// Turns the text into a row number by date, not by comparing strings. Empty or unreadable text
// leaves the selection alone. A date outside the range clears it and scrolls to the nearer end;
// inside, the distance is the index: with a list from 10 March back to 8 March, 8 March is item 2.
void TVellupDates::SyncListToText(TObject*) {
  if (GetComponentState().Contains(csDesigning)) {
    list_->SetItemIndex(0);
    return;
  }
  std::string s = Trim(GetText());
  if (s.empty()) return;
  TDateTime d;
  try {
    d = StrToDate(s);
  } catch (const Exception&) {
    return;
  }
  double first = std::trunc(DateFirst()), last = std::trunc(DateLast()), day = std::trunc(d);
  bool beforeStart = direction_ == 1 ? day < first : day > first;
  bool afterEnd = direction_ == 1 ? day > last : day < last;
  if (beforeStart) {
    list_->SetItemIndex(-1);
    list_->SetTopIndex(0);
  } else if (afterEnd) {
    list_->SetItemIndex(-1);
    list_->SetTopIndex(DateCount() - 1);
  } else {
    list_->SetItemIndex(static_cast<int>(std::abs(day - first)));
  }
}

void TVellupDates::Popup() {
  // A bad range raises here, before the list is placed or open_ is set, so the box stays closed.
  if (!computed_) ComputeRange();
  // Placing the list synchronises it with the text (OnAutoPos) before OnPopup fires.
  TCustomVellup::Popup();
}

void TVellupDates::KeyDown(Word& key, TShiftState shift) {
  if (key == VK_PRIOR || key == VK_NEXT) {
    if (!computed_) ComputeRange();
    // Page keys move by a week; near an end, where seven days no longer fit, MoveSelection leaves
    // the selection as it is.
    int step = key == VK_PRIOR ? -7 : 7;
    if (open_) {
      MoveSelection(step);
      if (style_ == vlqDropDown) TakeValue();
    } else {
      MoveSelection(step);
      TakeValue();
    }
    key = 0;
    return;
  }
  TCustomVellup::KeyDown(key, shift);
}

bool TVellupDates::TakeValue() {
  bool allowed = !GetReadOnly();
  if (!list_->HasSelection()) return false;
  int index = list_->GetItemIndex();
  // The stored text uses the general date format, not DateFormatList with its weekday, so that
  // StrToDate in SyncListToText can read it back. Whole dates give no time part.
  std::string s = FormatDateTime("c", DateFirst() + index * Direction());
  if (OnSetFieldValue) OnSetFieldValue(this, index, s, allowed);
  if (allowed) TakeText(s);
  return allowed;
}
