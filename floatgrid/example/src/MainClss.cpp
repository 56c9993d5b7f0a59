/*
 * Implements an edit box with a button at its right edge and the list boxes that a drop-down box
 * is built from. The edit box keeps the open flag: a press on the button, the focus or Alt with an
 * arrow key leads to TogglePopup, and the button's pressed look then follows the flag. Layout goes
 * through UpdateButton, which runs again after window creation and on resizing. The plain list
 * draws its rows and reports a change of item. The virtual list takes count and texts from events
 * or its string list, and keeps selection and scroll position while it has no window.
 */
#include <vellup/MainClss.h>

#include <classes/Published.h>
#include <gdi/DeviceContext.h>
#include <gdi/Draw.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>

#include <vcl/Forms.h>
#include <win/Windows.h>

#include <algorithm>

IMPLEMENT_CLASS(TVyxSpeedButton) {
  using C = TVyxSpeedButton;
  Published<&C::GetAlign, &C::SetAlign>("Align", alNone);
  Published<&C::GetDown, &C::SetDown>("Down", false);
  Published<&C::GetEnabled, &C::SetEnabled>("Enabled", true);
  Published<&C::GetShowHint, &C::SetShowHint>("ShowHint");
  Published<&C::GetStayDown, &C::SetStayDown>("StayDown", false);
  Published<&C::GetStyle, &C::SetStyle>("Style", VyxSpBComboBox);
  Published<&C::GetVisible, &C::SetVisible>("Visible", true);
  Published<&C::OnClick>("OnClick");
  Published<&C::OnDblClick>("OnDblClick");
  Published<&C::OnMouseDown>("OnMouseDown");
  Published<&C::OnMouseMove>("OnMouseMove");
  Published<&C::OnMouseUp>("OnMouseUp");
}
// The button's events; OnPopup and OnShutup are published where the edit box publishes its
// list part, so that they keep their place in its streaming order.
IMPLEMENT_CLASS(TVyxCustomEditAlign) {
  using C = TVyxCustomEditAlign;
  Published<&C::OnBtnClick>("OnBtnClick");
  Published<&C::OnBtnDblClick>("OnBtnDblClick");
  Published<&C::OnBtnMouseDown>("OnBtnMouseDown");
  Published<&C::OnBtnMouseUp>("OnBtnMouseUp");
}
IMPLEMENT_CLASS(TVyxCustomListBox) { Published<&TVyxCustomListBox::OnChange>("OnChange"); }
IMPLEMENT_CLASS(TVyxCustomVListBox) {}

BEGIN_MESSAGE_MAP(TVyxCustomEditAlign)
  MESSAGE_HANDLER(WM_SETFOCUS, TWMSetFocus, WMSetFocus)
  MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
  MESSAGE_HANDLER(WM_SIZE, TMessage, WMSize)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
END_MESSAGE_MAP

BEGIN_MESSAGE_MAP(TVyxCustomListBox)
  MESSAGE_HANDLER(LB_SETCURSEL, TMessage, LBSetCurSel)
  MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
  MESSAGE_HANDLER(CN_DRAWITEM, TMessage, CNDrawItem)
  MESSAGE_HANDLER(CN_CTLCOLORLISTBOX, TMessage, CNCtlColor)
  MESSAGE_HANDLER(WM_RBUTTONDOWN, TWMMouse, WMRButtonDown)
END_MESSAGE_MAP

BEGIN_MESSAGE_MAP(TVyxCustomVListBox)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
END_MESSAGE_MAP

// ---- TVyxSpeedButton -------------------------------------------------------------------------

TVyxSpeedButton::TVyxSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  { TControlStyle s = GetControlStyle(); s.Include(csOpaque); SetControlStyle(s); }
  SetBounds(GetLeft(), GetTop(), 25, 25);
}

void TVyxSpeedButton::SetDown(bool value) {
  if (down_ == value) return;
  down_ = value;
  Invalidate();
}

void TVyxSpeedButton::SetStyle(TVyxSpeedButtonStyle value) {
  if (style_ == value) return;
  style_ = value;
  Invalidate();
}

UINT TVyxSpeedButton::FrameState(TVyxSpeedButtonStyle style) {
  switch (style) {
    case VyxSpBDown: return DFCS_SCROLLDOWN;
    case VyxSpBLeft: return DFCS_SCROLLLEFT;
    case VyxSpBRight: return DFCS_SCROLLRIGHT;
    case VyxSpBUp: return DFCS_SCROLLUP;
    case VyxSpBComboBox: break;
  }
  return DFCS_SCROLLCOMBOBOX;
}

void TVyxSpeedButton::Paint() {
  RECT r = GetClientRect();
  UINT state = FrameState(style_);
  if (!GetEnabled()) state |= DFCS_INACTIVE;
  if (down_) state |= DFCS_PUSHED | DFCS_FLAT;
  DrawFrameControl(GetCanvas()->GetHandle(), &r, DFC_SCROLL, state);
}

void TVyxSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // With StayDown a press toggles the button, otherwise it is down until MouseUp. The state is set
  // before the inherited call, because that call fires OnMouseDown, where the edit box toggles its
  // list and overwrites the state with its open flag.
  if (button == mbLeft) SetDown(stayDown_ ? !down_ : true);
  TGraphicControl::MouseDown(button, shift, x, y);
}

void TVyxSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && !stayDown_) SetDown(false);
  TGraphicControl::MouseUp(button, shift, x, y);
}

// ---- TVyxCustomEditAlign ---------------------------------------------------------------------

TVyxCustomEditAlign::TVyxCustomEditAlign(TComponent* owner)
    : TCustomEdit(owner), buttonWidth_(GetSystemMetrics(SM_CXVSCROLL)) {
  SetBorderStyle(bsSingle);
  SetHeight(31);
  SetParentColor(false);
  SetTabStop(true);
}

// The alignment is a window style set in CreateParams, so an existing window has to be created
// anew to show it.
void TVyxCustomEditAlign::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  RecreateWnd();
}

// DoEnter looks at AutoSelect first, so it is switched off here; otherwise the caret setting would
// have no effect. Switching CaretAtEnd off does not bring AutoSelect back.
void TVyxCustomEditAlign::SetCaretAtEnd(bool value) {
  caretAtEnd_ = value;
  if (value) SetAutoSelect(false);
}

void TVyxCustomEditAlign::SetShowButton(TVyxEditAlignShowBtn value) {
  showButton_ = value;
  UpdateButton();
}

// showButtonWidth_ keeps the setting and buttonWidth_ the pixels in use. Zero stands for the
// system's scroll bar width and negative input counts as zero: 20 gives 20, while -5 is stored as
// 0 and gives SM_CXVSCROLL.
void TVyxCustomEditAlign::SetShowButtonWidth(int value) {
  showButtonWidth_ = std::max(0, value);
  buttonWidth_ = showButtonWidth_ == 0 ? GetSystemMetrics(SM_CXVSCROLL) : showButtonWidth_;
  UpdateButton();
}

bool TVyxCustomEditAlign::ButtonShown() {
  if (GetComponentState().Contains(csDesigning)) return showButton_ != ShowBtnNo;
  return showButton_ == ShowBtnYes || (showButton_ == ShowBtnFocus && HandleAllocated() && Focused());
}

// Brings the button and the text area in line with ShowButton, the width and the client size. The
// button object is made or deleted even without a window, but the layout waits for one, and
// CreateWnd calls this again then. In focus mode the button exists while hidden.
void TVyxCustomEditAlign::UpdateButton() {
  bool shown = ButtonShown();
  if (showButton_ == ShowBtnNo) {
    delete button_;
    button_ = nullptr;
  } else {
    if (!button_) {
      button_ = new TVyxSpeedButton(this);
      button_->SetParent(this);
      button_->SetCursor(crArrow);
      button_->SetEnabled(GetEnabled());
      button_->OnClick = OnBtnClick;
      button_->OnDblClick = OnBtnDblClick;
      button_->OnMouseDown = TMouseEvent(this, &TVyxCustomEditAlign::ButtonMouseDown);
      button_->OnMouseUp = TMouseEvent(this, &TVyxCustomEditAlign::ButtonMouseUp);
    }
    button_->SetVisible(shown);
    // Without StayDown the release of the mouse would raise the button while the list is still
    // open.
    button_->SetStayDown(true);
  }
  if (!HandleAllocated()) return;
  int w = GetClientWidth(), h = GetClientHeight();
  RECT r{0, 0, w, h};
  if (shown) {
    // One pixel stays free between text and button: with a client width of 200 and a button of 17
    // the text ends at 182 and the button starts at 183.
    r.right = w - buttonWidth_ - 1;
    if (button_) {
      if (!GetCtl3D() && GetBorderStyle() == bsSingle)
        button_->SetBounds(w - buttonWidth_, 1, buttonWidth_, h - 1);
      else
        button_->SetBounds(w - buttonWidth_, 0, buttonWidth_, h);
    }
  }
  // EM_SETRECT works only on a multiline edit window, which is why CreateParams adds ES_MULTILINE.
  // With the button hidden the rectangle is the whole client area.
  SendMessage(GetHandle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

void TVyxCustomEditAlign::ButtonMouseDown(TObject*, TMouseButton button, TShiftState shift, int x, int y) {
  if (OnBtnMouseDown) OnBtnMouseDown(this, button, shift, x, y);
  if (button != mbLeft) return;
  // If getting the focus opens the list by itself, toggling here as well would close it again, so
  // that is left to DoEnter; otherwise the list is toggled first. A box that has the focus, or
  // cannot take it, just toggles.
  if (!Focused() && CanFocus()) {
    if (!dropDownOn_.Contains(DropOnGetFocus)) TogglePopup();
    SetFocus();
  } else {
    TogglePopup();
  }
}

void TVyxCustomEditAlign::ButtonMouseUp(TObject*, TMouseButton button, TShiftState shift, int x, int y) {
  if (OnBtnMouseUp) OnBtnMouseUp(this, button, shift, x, y);
}

void TVyxCustomEditAlign::UpdateButtonDown() {
  if (!button_) return;
  button_->SetDown(open_);
  button_->Invalidate();
}

// The form is looked up through the owner if that is a control, else through the box's own
// parents; without a form window the message is dropped. Posting lets the running key handler
// finish before the form acts.
void TVyxCustomEditAlign::PostToOwnerForm(UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ownerControl = dynamic_cast<TControl*>(GetOwner());
  TCustomForm* form = ownerControl ? GetParentForm(ownerControl) : GetParentForm(this);
  if (form && form->HandleAllocated()) PostMessage(form->GetHandle(), msg, wParam, lParam);
}

void TVyxCustomEditAlign::GoToNextControl() {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  PostToOwnerForm(WM_NEXTDLGCTL, shift ? 1 : 0, 0);
}

void TVyxCustomEditAlign::TogglePopup() {
  if (open_)
    Shutup();
  else
    Popup();
}

void TVyxCustomEditAlign::Popup() {
  open_ = true;
  UpdateButtonDown();
  if (OnPopup) OnPopup(this);
}

void TVyxCustomEditAlign::Shutup() {
  open_ = false;
  UpdateButtonDown();
  if (OnShutup) OnShutup(this);
}

void TVyxCustomEditAlign::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  params.Style |= ES_MULTILINE;
  if (alignment_ == taRightJustify) params.Style |= ES_RIGHT;
  if (alignment_ == taCenter) params.Style |= ES_CENTER;
}

void TVyxCustomEditAlign::CreateWnd() {
  TCustomEdit::CreateWnd();
  UpdateButton();
}

void TVyxCustomEditAlign::KeyDown(Word& key, TShiftState shift) {
  TCustomEdit::KeyDown(key, shift);
  if ((key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt) && dropDownOn_.Contains(DropOnAltArrowKey)) {
    TogglePopup();
    key = 0;
  }
}

void TVyxCustomEditAlign::KeyPress(char& key) {
  TCustomEdit::KeyPress(key);
  if (key == '\r') {
    // doDefault and doGoAway clear the character, so the multiline window adds no line break;
    // doNewLine lets it through for just that purpose.
    switch (doOnReturnKey_) {
      case TVyxEditAlignDoOnReturnKey::doDefault:
        key = 0;
        PostToOwnerForm(WM_KEYDOWN, VK_RETURN, 0);
        break;
      case TVyxEditAlignDoOnReturnKey::doGoAway:
        GoToNextControl();
        key = 0;
        break;
      case TVyxEditAlignDoOnReturnKey::doNewLine: break;
    }
  } else if (key == 27) {
    if (open_) {
      Shutup();
      key = 0;
    } else {
      PostToOwnerForm(WM_KEYDOWN, VK_ESCAPE, 0);
    }
  }
}

void TVyxCustomEditAlign::DoEnter() {
  if (showButton_ == ShowBtnFocus) UpdateButton();
  // A non-negative state means the left mouse button is up. While it is down the focus came with a
  // press, and the caret position chosen with the mouse is kept.
  if (GetKeyState(VK_LBUTTON) >= 0) {
    if (GetAutoSelect())
      SelectAll();
    else if (caretAtEnd_ && HandleAllocated()) {
      // Start and end lie past the end of the text, so the caret goes behind the last character
      // with nothing selected.
      SendMessage(GetHandle(), EM_SETSEL, 2147483647, 2147483647);
      SendMessage(GetHandle(), EM_SCROLLCARET, 0, 0);
    }
  }
  // Toggling would close a list that is already open, which is why TCustomVellup::Popup takes
  // DropOnGetFocus out of the set while it sets the focus itself.
  if (dropDownOn_.Contains(DropOnGetFocus)) TogglePopup();
  TCustomEdit::DoEnter();
}

void TVyxCustomEditAlign::DoExit() {
  if (open_) TogglePopup();
  TCustomEdit::DoExit();
  if (showButton_ == ShowBtnFocus) UpdateButton();
  if (caretAtEnd_ && HandleAllocated()) {
    SendMessage(GetHandle(), EM_SETSEL, 0, 0);
    SendMessage(GetHandle(), EM_SCROLLCARET, 0, 0);
  }
}

// In the list style of the drop-down edit box the edit window never hears of the focus: it
// creates no caret (the control draws a focus frame instead). The control library's own focus
// handling (the form's active control, OnEnter) has already run in the window procedure.
void TVyxCustomEditAlign::WMSetFocus(TWMSetFocus& message) {
  if (!suppressFocusMessage_) INHERITED_MESSAGE(message);
}

// While the button shows, only the part left of it is filled.
// Enter and Escape always come to the box, whatever key the dialog asks about: with the list
// open they act on the list, and with it closed the key handlers pass them on to the form
// (its default or cancel button) themselves.
void TVyxCustomEditAlign::WMGetDlgCode(TMessage& message) {
  INHERITED_MESSAGE(message);
  message.Result |= DLGC_WANTALLKEYS;
}

// The button is opaque and paints its own area, so erasing it too would flicker. With a width of
// 200 and a button of 17 the fill covers 0 to 183, including the free column beside the text.
void TVyxCustomEditAlign::WMEraseBkgnd(TMessage& message) {
  if (!button_ || !button_->GetVisible() || !HandleAllocated()) {
    INHERITED_MESSAGE(message);
    return;
  }
  RECT r{0, 0, GetClientWidth() - buttonWidth_, GetClientHeight()};
  FillRect(reinterpret_cast<HDC>(message.WParam), &r, GetBrush()->GetHandle());
  message.Result = 1;
}

void TVyxCustomEditAlign::WMSize(TMessage& message) {
  INHERITED_MESSAGE(message);
  UpdateButton();
}

void TVyxCustomEditAlign::CMEnabledChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  if (button_) button_->SetEnabled(GetEnabled());
  Invalidate();
}

void TVyxCustomEditAlign::InvalidateEditRect(bool erase) {
  if (!HandleAllocated()) return;
  RECT r{};
  SendMessage(GetHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  InvalidateRect(GetHandle(), &r, erase);
}

// ---- TVyxCustomListBox -----------------------------------------------------------------------

TVyxCustomListBox::TVyxCustomListBox(TComponent* owner) : TCustomListBox(owner) {}

void TVyxCustomListBox::Repaint() {
  if (HandleAllocated()) Invalidate();
}
void TVyxCustomListBox::SetAlignment(TAlignment value) { alignment_ = value; Repaint(); }
void TVyxCustomListBox::SetSelColor(TColor value) { selColor_ = value; Repaint(); }
void TVyxCustomListBox::SetSelTextColor(TColor value) { selTextColor_ = value; Repaint(); }
// Even the value 0 moves a standard list to fixed owner drawing, because DrawItem runs only for
// owner-drawn lists.
void TVyxCustomListBox::SetSelLook(int value) {
  selLook_ = value;
  if (GetStyle() == lbStandard) SetStyle(lbOwnerDrawFixed);
  if (HandleAllocated()) RecreateWnd();
  Repaint();
}

void TVyxCustomListBox::ItemChanged(int index) {
  lastItemIndex_ = index;
  if (OnChange) OnChange(this);
}

std::string TVyxCustomListBox::GetItemText(int index) { return GetItems()->Get(index); }

// A select message or a selection change notification that lands on another item than the
// last one reports the change.
void TVyxCustomListBox::LBSetCurSel(TMessage& message) {
  // The list window sends no LBN_SELCHANGE for LB_SETCURSEL, so this handler covers changes by the
  // program and CNCommand those by the user. The index is taken from the request; clearing the
  // selection arrives as -1.
  INHERITED_MESSAGE(message);
  int index = int(message.WParam);
  if (index != lastItemIndex_) ItemChanged(index);
}

void TVyxCustomListBox::CNCommand(TWMCommand& message) {
  INHERITED_MESSAGE(message);
  if (message.NotifyCode() != LBN_SELCHANGE) return;
  int index = TCustomListBox::GetItemIndex();
  if (index != lastItemIndex_) ItemChanged(index);
}

// With a selection look of its own the list draws no focus rectangle.
void TVyxCustomListBox::CNDrawItem(TMessage& message) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
  if (selLook_ == 0 || !dis) {
    INHERITED_MESSAGE(message);
    return;
  }
  // The structure belongs to the sender of the message, so the state is changed for the inherited
  // drawing and put back on both ways out.
  UINT saved = dis->itemState;
  dis->itemState &= ~UINT(ODS_FOCUS);
  try {
    INHERITED_MESSAGE(message);
  } catch (...) {
    dis->itemState = saved;
    throw;
  }
  dis->itemState = saved;
}

void TVyxCustomListBox::CNCtlColor(TMessage& message) {
  INHERITED_MESSAGE(message);
  SetBkMode(reinterpret_cast<HDC>(message.WParam), TRANSPARENT);
}

// A right-button press selects the item under the pointer first.
void TVyxCustomListBox::WMRButtonDown(TWMMouse& message) {
  int index = ItemAtPos(TPoint{message.XPos(), message.YPos()}, true);
  if (index >= 0) TCustomListBox::SetItemIndex(index);
  INHERITED_MESSAGE(message);
}

// The alignment mode makes x the left edge, right edge or middle of the text: a row from 10 to 110
// is centred on 60. ETO_CLIPPED keeps long text inside the row. With look 1 the left offset is
// smaller, as DrawItem has already shrunk the rectangle.
void TVyxCustomListBox::DrawItemText(int index, TRect rect) {
  std::string s = GetItemText(index);
  TCanvas* c = GetCanvas();
  HDC dc = c->GetHandle();
  RECT r = rect;
  switch (alignment_) {
    case taLeftJustify:
      SetTextAlign(dc, TA_LEFT | TA_TOP);
      if (selLook_ == 1)
        ExtTextOut(dc, rect.left + 1, rect.top, ETO_CLIPPED, &r, s.data(), static_cast<UINT>(s.size()), nullptr);
      else
        ExtTextOut(dc, rect.left + 2, rect.top + 1, ETO_CLIPPED, &r, s.data(), static_cast<UINT>(s.size()), nullptr);
      break;
    case taRightJustify:
      SetTextAlign(dc, TA_RIGHT | TA_TOP);
      ExtTextOut(dc, rect.right - 2, rect.top, ETO_CLIPPED, &r, s.data(), static_cast<UINT>(s.size()), nullptr);
      break;
    case taCenter:
      SetTextAlign(dc, TA_CENTER | TA_TOP);
      ExtTextOut(dc, rect.left + (rect.right - rect.left) / 2, rect.top, ETO_CLIPPED, &r, s.data(),
                 static_cast<UINT>(s.size()), nullptr);
      break;
  }
  SetTextAlign(dc, TA_LEFT | TA_TOP);
}

// Fills the row, then leaves the text to OnDrawItem or else to DrawItemText. With look 1 a
// selected row gets a sunken frame, gray at the left and top, white at the right and bottom: a row
// 0,0,100,16 shrinks to 1,1,99,15 for fill and frame and to 2,2,98,14 for the text.
void TVyxCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  TCanvas* c = GetCanvas();
  if (selLook_ == 1) InflateRect(&rect, -1, -1);
  if (state.Contains(odSelected)) {
    c->GetBrush()->SetColor(selColor_);
    c->GetFont()->SetColor(selTextColor_);
    c->FillRect(rect);
    if (selLook_ == 1) {
      c->GetPen()->SetColor(clGray);
      c->MoveTo(rect.left, rect.bottom - 1);
      c->LineTo(rect.left, rect.top);
      c->LineTo(rect.right - 1, rect.top);
      c->GetPen()->SetColor(clWhite);
      c->LineTo(rect.right - 1, rect.bottom - 1);
      c->LineTo(rect.left, rect.bottom - 1);
      InflateRect(&rect, -1, -1);
    }
  } else {
    c->FillRect(rect);
  }
  c->GetBrush()->SetStyle(bsClear);
  if (OnDrawItem)
    OnDrawItem(this, index, rect, state);
  else
    DrawItemText(index, rect);
}

// ---- TVyxLBStringList ------------------------------------------------------------------------

void TVyxLBStringList::ListChanged(TObject*) {
  if (listBox_) listBox_->CountChanged();
}

// The count is the same after a move, so OnChange is switched off meanwhile and restored on both
// ways out. One repaint without erasing takes the place of the notifications.
void TVyxLBStringList::Move(Integer curIndex, Integer newIndex) {
  auto saved = OnChange;
  OnChange = nullptr;
  try {
    TStringList::Move(curIndex, newIndex);
  } catch (...) {
    OnChange = saved;
    throw;
  }
  OnChange = saved;
  if (listBox_ && listBox_->HandleAllocated()) InvalidateRect(listBox_->GetHandle(), nullptr, FALSE);
}

void TVyxLBStringList::SetUpdateState(bool updating) {
  TStringList::SetUpdateState(updating);
  if (listBox_ && listBox_->HandleAllocated()) {
    SendMessage(listBox_->GetHandle(), WM_SETREDRAW, updating ? 0 : 1, 0);
    if (!updating) listBox_->Invalidate();
  }
}

void TVyxLBStringList::Delete(Integer index) {
  TStringList::Delete(index);
  if (listBox_ && listBox_->HandleAllocated()) InvalidateRect(listBox_->GetHandle(), nullptr, TRUE);
}

// A sorted string list refuses insertion at an index, so sorting is turned off and on again, which
// sorts anew; the index has no lasting effect. Inserting b at 0 into a, c gives b, a, c and ends
// as a, b, c. OnChange is muted meanwhile and then called once.
void TVyxLBStringList::Insert(Integer index, const std::string& s) {
  if (!GetSorted()) {
    TStringList::Insert(index, s);
    return;
  }
  auto saved = OnChange;
  OnChange = nullptr;
  try {
    SetSorted(false);
    TStringList::Insert(index, s);
    SetSorted(true);
  } catch (...) {
    OnChange = saved;
    throw;
  }
  OnChange = saved;
  // The list box's count follows the insertion.
  if (OnChange) OnChange(this);
}

// ---- TVyxCustomVListBox ----------------------------------------------------------------------

TVyxCustomVListBox::TVyxCustomVListBox(TComponent* owner) : TVyxCustomListBox(owner) {
  itemList_ = new TVyxLBStringList(this);
  itemList_->SetDuplicates(dupAccept);
  itemList_->OnChange = [this](TObject* sender) { itemList_->ListChanged(sender); };
  // A virtual list box stores no rows, just a count, so the count has to be set when the items
  // change, and row texts are fetched when needed.
  SetStyle(lbVirtual);
  OnData = TLBGetDataEvent(this, &TVyxCustomVListBox::WindowData);
  DesignItemHeight();
}

void TVyxCustomVListBox::DesignItemHeight() {
  if (!GetComponentState().Contains(csDesigning)) return;
  SetItemHeight(FontTextHeight(GetFont()) + 5);
}

void TVyxCustomVListBox::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  DesignItemHeight();
}

TVyxCustomVListBox::~TVyxCustomVListBox() { delete itemList_; }

int TVyxCustomVListBox::ItemCount() { return OnGetCount ? OnGetCount() : itemList_->GetCount(); }

// The window's count follows; the whole window is then painted anew without erasing.
void TVyxCustomVListBox::CountChanged() {
  if (!HandleAllocated()) return;
  SetCount(ItemCount());
  // Validating first drops an erase request that setting the count may have left, so the following
  // InvalidateRect really paints without erasing.
  ValidateRect(GetHandle(), nullptr);
  InvalidateRect(GetHandle(), nullptr, FALSE);
}

int TVyxCustomVListBox::GetItemIndex() {
  return HandleAllocated() ? TCustomListBox::GetItemIndex() : keptIndex_;
}

// Accepts -1 for no selection up to the last item and ignores other values; with an empty list
// even 0 is ignored.
void TVyxCustomVListBox::SetItemIndex(int index) {
  if (index < -1 || index > ItemCount() - 1) return;
  keptIndex_ = index;
  if (HandleAllocated()) TCustomListBox::SetItemIndex(index);
}

void TVyxCustomVListBox::SetTopIndex(int index) {
  keptTop_ = index;
  if (HandleAllocated()) TCustomListBox::SetTopIndex(index);
}

void TVyxCustomVListBox::SetSorted(bool value) {
  if (sorted_ == value) return;
  sorted_ = value;
  itemList_->SetSorted(value);
  CountChanged();
}

// The index can outlive the items: a kept index of 5 with 3 items left counts as no selection.
bool TVyxCustomVListBox::HasSelection() {
  int i = GetItemIndex();
  return i >= 0 && i <= ItemCount() - 1;
}

std::string TVyxCustomVListBox::GetItemText(int index) {
  std::string s;
  if (OnGetItemText)
    OnGetItemText(index, s);
  else if (index >= 0 && index < itemList_->GetCount())
    s = itemList_->Get(index);
  return s;
}

void TVyxCustomVListBox::CreateWnd() {
  TVyxCustomListBox::CreateWnd();
  // The count comes first: until it is set the window has no rows to select or scroll to.
  SetCount(ItemCount());
  if (keptIndex_ >= 0 && keptIndex_ < ItemCount()) TCustomListBox::SetItemIndex(keptIndex_);
  TCustomListBox::SetTopIndex(keptTop_);
}

// The window's rows are cleared before it goes, so that nothing keeps them for a new window
// (the count is set anew from the items when it is created again).
void TVyxCustomVListBox::DestroyWnd() {
  // Both positions are read before SetCount(0), which removes the rows and with them the
  // selection; CreateWnd restores them.
  keptIndex_ = TCustomListBox::GetItemIndex();
  keptTop_ = TCustomListBox::GetTopIndex();
  SetCount(0);
  TVyxCustomListBox::DestroyWnd();
}

// Measures the letter W on a screen device context and returns its height in pixels, or 0 on
// failure. The old font is selected back before the context is released.
int FontTextHeight(TFont* font) {
  HDC dc = GetDC(nullptr);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, font->GetHandle());
  SIZE size{};
  int h = GetTextExtentPoint32(dc, "W", 1, &size) ? size.cy : 0;
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return h;
}
