// TScrollBar: a scroll bar control over the window layer's "SCROLLBAR" class.
#include <vcl/StdCtrls.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <rtl/Exceptions.h>
#include <win/CtlMessages.h>
#include <win/System.h>
#include <win/Window.h>

#include <algorithm>

// Wraps the system scroll bar and keeps range and position in its own fields, which are sent to
// the window whenever one exists. Changes made by the program are checked in SetParams, while
// scroll messages from the user pass through DoScroll, which lets OnScroll adjust the position
// before it is stored. CreateWnd replays the fields, so a recreated window shows the same state.
IMPLEMENT_CLASS(TScrollBar) {
  Published<&TScrollBar::GetKind, &TScrollBar::SetKind>("Kind", sbHorizontal);
  Published<&TScrollBar::GetLargeChange, &TScrollBar::SetLargeChange>("LargeChange", 1);
  Published<&TScrollBar::GetMax, &TScrollBar::SetMax>("Max", 100);
  Published<&TScrollBar::GetMin, &TScrollBar::SetMin>("Min", 0);
  Published<&TScrollBar::GetPosition, &TScrollBar::SetPosition>("Position", 0);
  Published<&TScrollBar::GetSmallChange, &TScrollBar::SetSmallChange>("SmallChange", 1);
  Published<&TScrollBar::GetTabOrder, &TScrollBar::SetTabOrder>("TabOrder");
  Published<&TScrollBar::GetTabStop, &TScrollBar::SetTabStop>("TabStop", true);
  Published<&TScrollBar::OnChange>("OnChange");
  Published<&TScrollBar::OnScroll>("OnScroll");
  Published<&TScrollBar::OnEnter>("OnEnter");
  Published<&TScrollBar::OnExit>("OnExit");
}

BEGIN_MESSAGE_MAP(TScrollBar)
  MESSAGE_HANDLER(CN_HSCROLL, TWMScroll, CNHScroll)
  MESSAGE_HANDLER(CN_VSCROLL, TWMScroll, CNVScroll)
  MESSAGE_HANDLER(CN_CTLCOLORSCROLLBAR, TMessage, CNCtlColor)
END_MESSAGE_MAP

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = {csFramed, csDoubleClicks, csOpaque};
  width_ = 121;
  height_ = GetSystemMetrics(SM_CYHSCROLL);
  tabStop_ = true;
}

void TScrollBar::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "SCROLLBAR");
  params.Style |= kind_ == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::CreateWnd() {
  TWinControl::CreateWnd();
  // The range goes first, because the window fits a position into the range it has at that moment.
  SendMessage(handle_, SBM_SETRANGE, WPARAM(min_), LPARAM(max_));
  SendMessage(handle_, SBM_SETPOS, WPARAM(position_), 1);
}

void TScrollBar::SetKind(TScrollBarKind value) {
  if (kind_ == value) return;
  kind_ = value;
  // Turning the bar swaps width and height, so 121 by 17 becomes 17 by 121. While loading the swap
  // is skipped, and the bounds being read stay as they are.
  if (!GetComponentState().Contains(csLoading) && !GetComponentState().Contains(csReading))
    SetBounds(left_, top_, height_, width_);
  if (HandleAllocated()) RecreateWnd();
}

void TScrollBar::SetParams(int position, int min, int max) {
  // Everything is checked before a field changes, so a failed call leaves the bar as it was. The
  // position must fit the new range: position 50 with a maximum of 40 throws.
  if (max < min || position < min || position > max) throw EInvalidOperation("Scroll bar property out of range");
  bool changed = position != position_;
  if (min != min_ || max != max_) {
    min_ = min;
    max_ = max;
    if (HandleAllocated()) SendMessage(handle_, SBM_SETRANGE, WPARAM(min_), LPARAM(max_));
  }
  // OnChange follows a new position only, not a new range, and it runs after the fields and the
  // window are up to date.
  if (changed) {
    position_ = position;
    if (HandleAllocated()) SendMessage(handle_, SBM_SETPOS, WPARAM(position_), 1);
    Change();
  }
}

void TScrollBar::Change() {
  Changed();
  if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode scrollCode, int& scrollPos) {
  if (OnScroll) OnScroll(this, scrollCode, scrollPos);
}

void TScrollBar::DoScroll(TWMScroll& message) {
  int pos = position_;
  TScrollCode code = scEndScroll;
  switch (message.ScrollCode()) {
    case SB_LINEUP: code = scLineUp; pos -= smallChange_; break;
    case SB_LINEDOWN: code = scLineDown; pos += smallChange_; break;
    case SB_PAGEUP: code = scPageUp; pos -= largeChange_; break;
    case SB_PAGEDOWN: code = scPageDown; pos += largeChange_; break;
    case SB_THUMBPOSITION: code = scPosition; pos = message.Pos(); break;
    case SB_THUMBTRACK: code = scTrack; pos = message.Pos(); break;
    case SB_TOP: code = scTop; pos = min_; break;
    case SB_BOTTOM: code = scBottom; pos = max_; break;
    case SB_ENDSCROLL: code = scEndScroll; break;
    default: return;
  }
  // Clamped twice: first so that the handler is given a position in range, then again because it
  // may write any value back. At 95 in a range up to 100, a page of 10 gives 105 and is offered as
  // 100.
  pos = std::clamp(pos, min_, max_);
  Scroll(code, pos);
  SetPosition(std::clamp(pos, min_, max_));
}

void TScrollBar::CNHScroll(TWMScroll& message) { DoScroll(message); }
void TScrollBar::CNVScroll(TWMScroll& message) { DoScroll(message); }

void TScrollBar::CNCtlColor(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  SetBkColor(dc, ColorToRGB(clBtnFace));
  message.Result = 0;
}
