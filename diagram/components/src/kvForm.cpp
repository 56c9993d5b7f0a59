// The caption decoration: window-procedure takeover, caption buttons, non-client painting,
// roll-up, size limits, context help and re-attaching after the window is made again.
#include <diagram/Kvgradnt.h>
#include <diagram/kvForm.h>

#include <classes/Published.h>
#include <gdi/Blit.h>
#include <gdi/Canvas.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Draw.h>
#include <gdi/Graphic.h>
#include <gdi/Region.h>
#include <gdi/Text.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <vcl/Menus.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

#include <algorithm>
#include <cmath>
#include <memory>

// Replaces a form's window procedure so that the caption, its edges, the border and extra caption
// buttons are drawn and operated here. The base subclass swaps the procedure and passes messages
// to WndProc; the form decoration picks out the non-client, size, help and mouse messages and
// sends the rest on through Default. Painting runs from NcPaint to PaintCaption, which composes
// the caption in a bitmap before copying it to the window. Layout, hit testing and painting share
// the sizes that UpdateMetrics measures, so it must run before them. When the window is destroyed
// while the component lives on, a timer waits for the next window and hooks that one.
ENotOwnerError::~ENotOwnerError() = default;
EDuplicationError::~EDuplicationError() = default;
EMinSizeError::~EMinSizeError() = default;

namespace {
constexpr UINT kContextHelp = 0xF180;  // SC_CONTEXTHELP
constexpr UINT kTaskList = 0xF130;     // SC_TASKLIST
constexpr UINT kDragMove = 0xF012;     // SC_MOVE + HTCAPTION

COLORREF Sys(TColor c) { return ColorToRGB(c); }

// F(rectangle, top-left colour, bottom-right colour, width): nested frames, r shrinks.
void F(TCanvas* c, TRect& r, TColor tl, TColor br, int width) {
  // DrawBorder3D passes widths such as cx_ - 3, which reach zero or less on a thin frame; those
  // calls must draw nothing and leave r alone.
  if (width <= 0) return;
  RECT rr{r.left, r.top, r.right, r.bottom};
  Frame3D(c->GetHandle(), rr, Sys(tl), Sys(br), width);
  r = TRect{rr.left, rr.top, rr.right, rr.bottom};
}

// Needs at least one point, since the first is read unchecked. LineTo leaves out the end pixel of
// a segment, so the last point given is not painted.
void Line(TCanvas* c, TColor color, std::initializer_list<TPoint> points) {
  c->GetPen()->SetColor(color);
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetWidth(1);
  auto it = points.begin();
  c->MoveTo(it->x, it->y);
  for (++it; it != points.end(); ++it) c->LineTo(it->x, it->y);
}

// The right and bottom edges are exclusive, as FillRect takes them: 1, 1, 5, 5 fills the pixels 1
// to 4 both ways.
void Square(TCanvas* c, int l, int t, int r, int b, TColor color) {
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(color);
  c->FillRect(TRect{l, t, r, b});
}

// The 10 x 10 glyphs: chevrons (monochrome) and the start emblem.
TBitmap* Chevron(bool up) {
  // The caller owns the returned bitmap; the callers here copy it into a glyph with Assign and let
  // a unique_ptr free it.
  auto* b = new TBitmap;
  b->SetSize(10, 10);
  TCanvas* c = b->GetCanvas();
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, 10, 10});
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 4; ++i) {
      // Two strokes of four rows, three rows apart, so they share one row. Pointing up, the first
      // covers rows 2 to 5 and the second rows 5 to 8; pointing down, they mirror to 7 to 4 and 4
      // to 1. Row 9 stays white either way, which matters because TNCButton::Draw takes the
      // transparent colour from the bottom-left pixel.
      int y = up ? 2 + k * 3 + i : 7 - k * 3 - i;
      for (int x = 4 - i; x <= 5 + i; ++x)
        if (x == 4 - i || x == 5 + i || x == 4 - i + 1 || x == 5 + i - 1) c->SetPixels(x, y, clBlack);
    }
  return b;
}

// The caller owns the result. The squares stop short of the outer pixel row and column, so the
// fuchsia margin survives and the bottom-left pixel can serve as the transparent colour.
TBitmap* StartEmblem() {
  auto* b = new TBitmap;
  b->SetSize(10, 10);
  TCanvas* c = b->GetCanvas();
  c->GetBrush()->SetColor(clFuchsia);  // bottom-left: the transparent colour
  c->FillRect(TRect{0, 0, 10, 10});
  Square(c, 1, 1, 5, 5, clRed);
  Square(c, 5, 1, 9, 5, clLime);
  Square(c, 1, 5, 5, 9, clBlue);
  Square(c, 5, 5, 9, 9, clYellow);
  c->SetPixels(0, 9, clFuchsia);
  return b;
}

// Shared by all TkvForm instances: counts the timer ticks spent waiting for a form to get a window
// again. ReattachTick sets it back to 0 once it has hooked.
int gReattachTicks = 0;
}  // namespace

// ---- TkvBaseSubClass ------------------------------------------------------------------------
IMPLEMENT_CLASS(TkvBaseSubClass) {}

TkvBaseSubClass::TkvBaseSubClass(TComponent* owner) : TComponent(owner) {}

// Unhooking here covers derived objects whose constructor fails after the hook went in; after an
// earlier Unhook the call does nothing.
TkvBaseSubClass::~TkvBaseSubClass() { Unhook(); }

void TkvBaseSubClass::SetEnabled(bool value) {
  if (value == enabled_) return;
  if (value) {
    // SetHandle does not hook at this point because enabled_ is still false, so the Hook call
    // below is what installs the procedure.
    if (!handle_ && control_) SetHandle(control_->GetHandle());
    if (handle_) Hook();
    // Set here as well as in Hook, so that the component counts as enabled even when it has no
    // window yet; SetHandle then hooks as soon as it is given one.
    enabled_ = true;
  } else {
    Unhook();
  }
  if (!GetComponentState().Contains(csDestroying)) EnabledChanged();
}

void TkvBaseSubClass::SetControl(TWinControl* value) {
  control_ = value;
  SetHandle(value ? value->GetHandle() : nullptr);
}

void TkvBaseSubClass::SetHandle(HWND value) {
  // Unhook compares against the window in handle_, so it has to run before the handle is replaced.
  if (handle_) Unhook();
  handle_ = value;
  if (handle_ && enabled_) Hook();
}

// The procedure installed on the window holds the state it needs by itself: after the
// component unhooked while a later subclass sat above it, it only passes messages on.
struct TkvHookState {
  TkvBaseSubClass* owner = nullptr;
  WNDPROC old = nullptr;
};

// Does nothing when already hooked, so the procedure is never installed twice by one object. Both
// failures throw before a member or the window is changed, which leaves the object cleanly
// unhooked.
void TkvBaseSubClass::Hook() {
  if (hooked_) return;
  if (!handle_ || !IsWindow(handle_)) throw ENotOwnerError("Not a valid Window");
  auto state = std::make_shared<TkvHookState>();
  state->owner = this;
  state->old = GetWindowProc(handle_);
  // The lambda holds its own reference to the state, so the state outlives this object's
  // hookState_ for as long as the procedure exists. Clearing owner is enough to turn it into a
  // pass-through.
  WNDPROC proc = MakeWndProc([state](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (!state->owner) return CallWindowProc(state->old, h, msg, w, l);
    TMessage m;
    m.Msg = msg;
    m.WParam = w;
    m.LParam = l;
    state->owner->MainWndProc(m);
    return m.Result;
  });
  if (!proc) throw EOutOfResources("Windows Resources Exhausted");
  // Default calls through oldProc_, so it must be filled in before SetWindowProc lets the first
  // message arrive.
  oldProc_ = state->old;
  newProc_ = proc;
  SetWindowProc(handle_, proc);
  hookState_ = state;
  hooked_ = true;
  enabled_ = true;
}

// The saved procedure goes back only while ours is the window's current one; under a later
// subclass ours stays in the chain as a pass-through, so that subclass keeps working.
void TkvBaseSubClass::Unhook() {
  if (!hooked_) return;
  if (handle_ && IsWindow(handle_) && GetWindowProc(handle_) == newProc_) SetWindowProc(handle_, oldProc_);
  // Cuts the link from the procedure to this object, so a message still routed through it no
  // longer reaches WndProc.
  if (hookState_) hookState_->owner = nullptr;
  hookState_.reset();
  FreeWndProc(newProc_);
  newProc_ = nullptr;
  hooked_ = false;
  enabled_ = false;
}

// An exception must not travel out through the window system's callback, so it ends here.
// Application reports it; without an Application it is dropped. The message keeps whatever Result
// it had when the exception was thrown.
void TkvBaseSubClass::MainWndProc(TMessage& message) {
  try {
    WndProc(message);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

// Calls the procedure that was current before the hook and stores its answer in the message. Code
// that needs the system's result, such as the hit-test case, must call this first.
void TkvBaseSubClass::Default(TMessage& message) {
  message.Result = CallWindowProc(oldProc_, handle_, message.Msg, message.WParam, message.LParam);
}

void TkvBaseSubClass::WndProc(TMessage& message) { Default(message); }

// ---- TNCButton ------------------------------------------------------------------------------
IMPLEMENT_CLASS(TNCButton) {}
IMPLEMENT_CLASS(TNCCustomButton) {}

TNCButton::TNCButton(TkvForm* owner) : TComponent(owner), Glyph(new TBitmap), form_(owner) {}
TNCButton::~TNCButton() { delete Glyph; }

// Bounds are relative to the window's outer top-left corner, not the client area, so the screen
// point is shifted by the window rectangle. With the window at 100, 50, the screen point 330, 60
// is tested as 230, 10. Without a window the answer is false.
bool TNCButton::Over(POINT screen) const {
  RECT wr;
  if (!form_->GetHandle() || !GetWindowRect(form_->GetHandle(), &wr)) return false;
  int x = screen.x - wr.left, y = screen.y - wr.top;
  return x >= Bounds.left && x < Bounds.right && y >= Bounds.top && y <= Bounds.bottom;
}

// The offset lets one routine serve two targets: the window itself with no offset, and the caption
// bitmap, whose origin is the caption area's corner rather than the window's. Hidden buttons and a
// disabled decoration draw nothing.
void TNCButton::Draw(TCanvas* c, int dx, int dy) {
  if (!form_->GetEnabled() || !Shown) return;
  TRect r{Bounds.left + dx, Bounds.top + dy, Bounds.right + dx, Bounds.bottom + dy};
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(r);
  int w = Bounds.right - Bounds.left, h = Bounds.bottom - Bounds.top;
  if (Pressed) {
    F(c, r, clWindowFrame, clBtnHighlight, 1);
    F(c, r, clBtnShadow, clBtnFace, 1);
    // The two frames shrank r by 2 on each side; adding 2 back restores the full button, moved one
    // pixel down. The raised case below moves it one pixel left instead, so the content shifts
    // when the button is pressed.
    r = TRect{r.left - 2, r.top - 2 + 1, r.right + 2, r.bottom + 2 + 1};
  } else {
    F(c, r, clBtnHighlight, clWindowFrame, 1);
    F(c, r, clBtnFace, clBtnShadow, 1);
    r = TRect{r.left - 2 - 1, r.top - 2, r.right + 2 - 1, r.bottom + 2};
  }
  // A button without a glyph shows the first character of its caption: this serves the help
  // button's question mark and the custom buttons, whose glyph is left empty here.
  if (Glyph->Empty()) {
    c->GetFont()->Assign(form_->captionFont_);
    if (this == form_->helpButton_) {
      c->GetFont()->SetName("MS Sans Serif");
      c->GetFont()->SetStyle(TFontStyles{fsBold});
    }
    c->GetFont()->SetColor(clBtnText);
    c->GetBrush()->SetStyle(bsClear);
    RECT rr{r.left, r.top, r.right, r.bottom};
    DrawText(c->GetHandle(), Caption.substr(0, 1), &rr, DT_CENTER | DT_VCENTER);
    return;
  }
  int gw = Glyph->GetWidth(), gh = Glyph->GetHeight();
  int rw = r.right - r.left, rh = r.bottom - r.top;
  int x = r.left + (rw - std::min(gw, w - 4)) / 2;
  int y = r.top + (rh - std::min(gh, h - 4)) / 2;
  int dw = std::min(gw, w - 3), dh = std::min(gh, h - 4);
  // A button too small for its frame has no room left for the glyph, and a negative size must not
  // reach BrushCopy.
  if (dw <= 0 || dh <= 0) return;
  // The glyph's bottom-left pixel names the transparent colour, so the button face shows through
  // wherever that colour occurs. A glyph must therefore keep its background in that corner.
  c->BrushCopy(TRect{x, y, x + dw, y + dh}, Glyph, TRect{0, 0, dw, dh}, Glyph->GetCanvas()->GetPixels(0, gh - 1));
}

void TNCButton::Redraw() {
  HWND h = form_->GetHandle();
  if (!h || !IsWindow(h)) return;
  // The window DC covers the frame as well as the client area and has the same origin as Bounds,
  // so Draw needs no offset.
  HDC dc = GetWindowDC(h);
  TCanvas c;
  c.SetHandle(dc);
  Draw(&c);
  // The canvas lets go of the DC before it is released; otherwise its destructor would still hold
  // a handle that is no longer valid.
  c.SetHandle(nullptr);
  ReleaseDC(h, dc);
}

void TNCButton::MouseDown(POINT) {
  if (!Enabled) return;
  Pressed = true;
  Tracking = true;
  Redraw();
  // With the capture set, later moves and the release arrive as client messages even outside the
  // window. WndProc looks for the tracking button in WM_MOUSEMOVE and WM_LBUTTONUP for that
  // reason.
  SetCapture(form_->GetHandle());
}

// While the mouse is held, the button pops up when the pointer leaves it and goes down again when
// it returns. It redraws only when that state changes, not on each move.
void TNCButton::MouseMove(POINT screen) {
  if (!Tracking) return;
  bool over = Over(screen);
  if (over != Pressed) {
    Pressed = over;
    Redraw();
  }
}

void TNCButton::MouseUp(POINT screen) {
  if (!Tracking) return;
  Tracking = false;
  Pressed = false;
  Redraw();
  if (GetCapture() == form_->GetHandle()) ReleaseCapture();
  // The click comes last, after the state is cleared, the button redrawn and the capture released,
  // so a handler that starts another mouse mode finds the mouse free. Releasing outside the button
  // cancels the click.
  if (Over(screen) && OnClick) OnClick(this);
}

// Registers itself with the form, so creating one is enough to add it; SyncCustomButtons relies on
// this when it counts customList_.
TNCCustomButton::TNCCustomButton(TkvForm* owner) : TNCButton(owner) {
  owner->customList_.push_back(this);
  OnClick = {this, &TNCCustomButton::Clicked};
}

// Takes itself out of the form's list. The loops that delete customList_.back() end only because
// of this, and the form's list must still exist when it runs.
TNCCustomButton::~TNCCustomButton() {
  auto& list = Form()->customList_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TNCCustomButton::Clicked(TObject*) { Form()->DoButtonClick(Caption); }

// ---- TkvForm --------------------------------------------------------------------------------
IMPLEMENT_CLASS(TkvForm) {
  Published<&TkvForm::GetEnabled, &TkvForm::SetEnabled>("Enabled", true);
  Published<&TkvForm::GetActiveGradient, &TkvForm::SetActiveGradient>("ActiveGradient", TColor(0)).Type(TypeInfo_TColor());
  Published<&TkvForm::GetInactiveGradient, &TkvForm::SetInactiveGradient>("InactiveGradient", TColor(0))
      .Type(TypeInfo_TColor());
  Published<&TkvForm::GetItalicWords, &TkvForm::SetItalicWords>("ItalicWords", 1);
  Published<&TkvForm::GetOptions, &TkvForm::SetOptions>("Options", TkvfOptions{kvfActiveGradient, kvfInactiveGradient});
  Published<&TkvForm::GetCaptionButtons, &TkvForm::SetCaptionButtons>(
      "CaptionButtons", TCaptionButtons{kvbRollUp, kvbHelp, kvbStart, kvbCustom});
  Published<&TkvForm::GetCustomButtons, &TkvForm::SetCustomButtons>("CustomButtons");
  Published<&TkvForm::GetCustomButtonIndex, &TkvForm::SetCustomButtonIndex>("CustomButtonIndex");
  Published<&TkvForm::GetRollUp, &TkvForm::SetRollUp>("RollUp", false);
  Published<&TkvForm::OnRollUp>("OnRollUp");
  Published<&TkvForm::OnButtonClick>("OnButtonClick");
  Published<&TkvForm::GetActiveCaption, &TkvForm::SetActiveCaption>("ActiveCaption", kv3Normal);
  Published<&TkvForm::GetActiveText, &TkvForm::SetActiveText>("ActiveText", kv3Normal);
  Published<&TkvForm::GetActiveBorder, &TkvForm::SetActiveBorder>("ActiveBorder", kv3Normal);
  Published<&TkvForm::GetInactiveCaption, &TkvForm::SetInactiveCaption>("InactiveCaption", kv3Normal);
  Published<&TkvForm::GetInactiveText, &TkvForm::SetInactiveText>("InactiveText", kv3Normal);
  Published<&TkvForm::GetInactiveBorder, &TkvForm::SetInactiveBorder>("InactiveBorder", kv3Normal);
  Published<&TkvForm::GetMinHeight, &TkvForm::SetMinHeight>("MinHeight", Word(0));
  Published<&TkvForm::GetMinWidth, &TkvForm::SetMinWidth>("MinWidth", Word(0));
  Published<&TkvForm::GetMaxWidth, &TkvForm::SetMaxWidth>("MaxWidth", Word(400));
  Published<&TkvForm::GetMaxHeight, &TkvForm::SetMaxHeight>("MaxHeight", Word(300));
  Published<&TkvForm::OnHelpSelect>("OnHelpSelect");
}

int& TkvForm::ReattachTicks() { return gReattachTicks; }

TkvForm::TkvForm(TComponent* owner) : TkvBaseSubClass(owner) {
  auto* form = dynamic_cast<TCustomForm*>(owner);
  if (!form) throw ENotOwnerError("A Form MUST be the owner");
  // The instance check comes before anything is made, so a refused one leaves nothing behind.
  CheckInstances(1);
  control_ = form;
  activeGradient_ = new TGradient;
  activeGradient_->SetBackColor(clActiveCaption);
  activeGradient_->SetForeColor(clBlack);
  inactiveGradient_ = new TGradient;
  inactiveGradient_->SetBackColor(clInactiveCaption);
  inactiveGradient_->SetForeColor(clBlack);
  canvas_ = new TCanvas;
  activeBitmap_ = new TBitmap;
  inactiveBitmap_ = new TBitmap;
  captionFont_ = new TFont;
  customButtons_ = new TStringList;
  // Runs before the buttons exist; it tests rollUpButton_ and skips the layout this time. The
  // gradients and caption font must be made first, because it writes to them.
  UpdateMetrics();
  rollUpButton_ = new TNCButton(this);
  rollUpButton_->GapAfter = true;
  rollUpButton_->OnClick = {this, &TkvForm::RollUpClick};
  std::unique_ptr<TBitmap> up(Chevron(true));
  rollUpButton_->Glyph->Assign(up.get());
  helpButton_ = new TNCButton(this);
  helpButton_->Caption = "?";
  helpButton_->GapAfter = true;
  helpButton_->OnClick = {this, &TkvForm::HelpClick};
  startButton_ = new TNCButton(this);
  startButton_->GapAfter = true;
  std::unique_ptr<TBitmap> emblem(StartEmblem());
  startButton_->Glyph->Assign(emblem.get());
  startButton_->OnClick = {this, &TkvForm::StartClick};
  customButtons_->OnChange = [this](TObject* sender) { CustomButtonsChanged(sender); };
  customButtonIndex_ = -1;
  try {
    SetEnabled(true);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the parts are freed here. The
    // buttons made with this as owner are left to the base class, which frees its owned
    // components.
    FreeParts();
    throw;
  }
  LayoutButtons();
  InvalidateCaption();
}

// Unhooked first, so no message reaches the parts freed after it.
TkvForm::~TkvForm() {
  destroying_ = true;
  Unhook();
  // A tick that came after FreeParts would call UpdateMetrics on freed gradients and fonts.
  if (reattach_) reattach_->SetEnabled(false);
  FreeParts();
}

// Custom buttons go first because their destructors edit customList_. OnChange is cleared before
// the string list is deleted, so that nothing done to the list on its way out can start
// SyncCustomButtons and make new buttons.
void TkvForm::FreeParts() {
  while (!customList_.empty()) delete customList_.back();
  customButtons_->OnChange = nullptr;
  delete customButtons_;
  delete activeBitmap_;
  delete inactiveBitmap_;
  delete captionFont_;
  delete canvas_;
  delete activeGradient_;
  delete inactiveGradient_;
}

// The event is raised only for a click on the button; setting RollUp from code changes the form
// without calling OnRollUp.
void TkvForm::RollUpClick(TObject*) {
  SetRollUp(!rollUp_);
  DoRollUp();
}
// The help button starts the platform's context-help mode; the start button asks for the
// task list.
void TkvForm::HelpClick(TObject*) {
  if (handle_) SendMessage(handle_, WM_SYSCOMMAND, kContextHelp, 0);
}
void TkvForm::StartClick(TObject*) {
  if (handle_) SendMessage(handle_, WM_SYSCOMMAND, kTaskList, 0);
}

TCustomForm* TkvForm::FormOf() const { return dynamic_cast<TCustomForm*>(control_); }

bool TkvForm::Designing() const {
  auto* self = const_cast<TkvForm*>(this);
  return self->GetComponentState().Contains(csDesigning) ||
         (self->GetOwner() && self->GetOwner()->GetComponentState().Contains(csDesigning));
}

// Limits are compared only for edits made in the designer. While a form is being read the values
// arrive one at a time, and a minimum of 500 read before its maximum of 600 would be refused
// against the old maximum of 400.
bool TkvForm::SizeChecked() const {
  auto state = const_cast<TkvForm*>(this)->GetComponentState();
  return Designing() && !state.Contains(csLoading) && !state.Contains(csReading);
}

// Applies at design time only; at run time, or without an owner, it lets any number through.
void TkvForm::CheckInstances(int limit) {
  if (!Designing() || !GetOwner()) return;
  int count = 0;
  for (int i = 0; i < GetOwner()->GetComponentCount(); ++i)
    if (dynamic_cast<TkvForm*>(GetOwner()->GetComponents(i))) ++count;
  if (count > limit)
    throw EDuplicationError("Only " + IntToStr(limit) + " TkvForm component(s) are allowed on the selected Form");
}

TColor TkvForm::GetActiveGradient() const { return activeGradient_->GetForeColor(); }
TColor TkvForm::GetInactiveGradient() const { return inactiveGradient_->GetForeColor(); }
void TkvForm::SetActiveGradient(TColor value) {
  if (value == activeGradient_->GetForeColor()) return;
  // UpdateMetrics must follow, since it rebuilds the gradient and derives the caption text colour
  // from this value.
  activeGradient_->SetForeColor(value);
  UpdateMetrics();
}
void TkvForm::SetInactiveGradient(TColor value) {
  if (value == inactiveGradient_->GetForeColor()) return;
  inactiveGradient_->SetForeColor(value);
  UpdateMetrics();
}
void TkvForm::SetItalicWords(int value) {
  if (value == italicWords_) return;
  italicWords_ = value;
  UpdateMetrics();
}
void TkvForm::SetOptions(TkvfOptions value) {
  if (value == options_) return;
  options_ = value;
  FrameChanged();
}
// Slots 0, 1 and 2 hold the caption, text and border effects of the active window; 3, 4 and 5 hold
// the same three for the inactive one. The painting code reads them by these numbers.
void TkvForm::SetEffect(int index, T3DEffect value) {
  if (effects_[index] == value) return;
  effects_[index] = value;
  InvalidateCaption();
}

void TkvForm::SetCaptionButtons(TCaptionButtons value) {
  if (value == captionButtons_) return;
  captionButtons_ = value;
  helpButton_->Shown = value.Contains(kvbHelp);
  rollUpButton_->Shown = value.Contains(kvbRollUp);
  startButton_->Shown = value.Contains(kvbStart);
  LayoutButtons();
  InvalidateCaption();
}

TStrings* TkvForm::GetCustomButtons() const { return customButtons_; }
void TkvForm::SetCustomButtons(TStrings* value) {
  customButtons_->Assign(value);
  LayoutButtons();
}
void TkvForm::CustomButtonsChanged(TObject*) {
  // While the component is being read, changes to the lines are ignored here; ReadState makes the
  // buttons once at the end.
  if (!reading_) SyncCustomButtons();
}
// Takes a value only while the component is being read; an assignment at any other time is
// ignored.
void TkvForm::SetCustomButtonIndex(int value) {
  if (reading_) customButtonIndex_ = value;
}

// Brings the number of buttons in line with the number of text lines and then gives each its
// caption. Existing buttons are reused: going from three lines to two deletes the last button and
// retitles the first two.
void TkvForm::SyncCustomButtons() {
  int lines = customButtons_->GetCount();
  while (int(customList_.size()) < lines) new TNCCustomButton(this);
  while (int(customList_.size()) > lines) delete customList_.back();
  for (int i = 0; i < lines; ++i) customList_[size_t(i)]->Caption = customButtons_->GetStrings(i);
  LayoutButtons();
  InvalidateCaption();
}

void TkvForm::ReadState(TReader* reader) {
  reading_ = true;
  try {
    TkvBaseSubClass::ReadState(reader);
  } catch (...) {
    // The flag must drop on failure too, or later changes to the lines would never reach the
    // buttons.
    reading_ = false;
    throw;
  }
  reading_ = false;
  SyncCustomButtons();
}

void TkvForm::Loaded() {
  TkvBaseSubClass::Loaded();
  // Posted rather than sent, so it is handled when the message loop next runs, after loading has
  // gone on. A WParam of 1 stands for the whole window instead of a region.
  if (handle_ && IsWindow(handle_)) PostMessage(handle_, WM_NCPAINT, 1, 0);
}

static void SizeError(const char* first, const char* second) {
  throw EMinSizeError(std::string(first) + "\r" + second);
}
void TkvForm::SetMinHeight(Word value) {
  if (SizeChecked() && !(value < maxHeight_))
    SizeError("The Minimum Height must not be", "greater than the Maximum Height");
  minHeight_ = value;
}
void TkvForm::SetMinWidth(Word value) {
  if (SizeChecked() && !(value < maxWidth_)) SizeError("The Minimum Width must not be", "greater than the Maximum Width");
  minWidth_ = value;
}
void TkvForm::SetMaxWidth(Word value) {
  if (SizeChecked() && value < minWidth_) SizeError("The Maximum Width must not be", "less than the Minimum Width");
  maxWidth_ = value;
}
void TkvForm::SetMaxHeight(Word value) {
  if (SizeChecked() && value < minHeight_) SizeError("The Maximum Height must not be", "less than the Minimum Height");
  maxHeight_ = value;
}

void TkvForm::SetRollUp(bool value) {
  // Besides saving work, this keeps savedHeight_ intact: rolling up twice would otherwise store
  // the rolled height as the one to restore.
  if (value == rollUp_) return;
  TCustomForm* form = FormOf();
  // Marks the size change as our own. Without it the WM_SIZE case would take the new height for a
  // resize from outside and cancel the roll-up, and WM_GETMINMAXINFO could hold the form at its
  // minimum height.
  rolling_ = true;
  try {
    // The glyph shows what the next click does: a rolled-up form gets the downward chevron.
    std::unique_ptr<TBitmap> glyph(Chevron(!value));
    rollUpButton_->Glyph->Assign(glyph.get());
    if (value) {
      savedHeight_ = form->GetHeight();
      // Leaves just the frame and the caption: with cy_ at 4 and a caption of 18, the height
      // becomes 26.
      form->SetHeight(2 * cy_ + captionHeight_);
    } else {
      form->SetHeight(savedHeight_);
      savedHeight_ = 0;
    }
  } catch (...) {
    rolling_ = false;
    throw;
  }
  // Set only after the height change succeeded, so after an exception the property still gives the
  // previous state.
  rollUp_ = value;
  rolling_ = false;
}

void TkvForm::DoRollUp() {
  if (OnRollUp) OnRollUp(this);
}
void TkvForm::DoButtonClick(const std::string& caption) {
  if (OnButtonClick) OnButtonClick(this, caption);
}
void TkvForm::DoHelpSelect(TControl* control, int contextId, bool& cancel) {
  if (OnHelpSelect) OnHelpSelect(this, control, contextId, cancel);
}

// ---- Metrics and layout ---------------------------------------------------------------------
void TkvForm::UpdateMetrics() {
  activeGradient_->Rebuild();
  inactiveGradient_->Rebuild();
  for (int i = 0; i < 2; ++i) {
    COLORREF s = ColorToRGB(Gradient(i == 0)->GetForeColor());
    // The text colour is the complement of the gradient's fore colour, channel by channel: black
    // gives white, and 0, 0, 128 gives 255, 255, 127. Index 0 is for the active window, 1 for the
    // inactive.
    flatText_[i] = TColor(RGB(255 - GetRValue(s), 255 - GetGValue(s), 255 - GetBValue(s)));
  }
  TCustomForm* form = FormOf();
  NONCLIENTMETRICS m;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
  // In the designer the form is measured as sizeable whatever its BorderStyle says;
  // SystemButtonsWidth likewise counts three system buttons there.
  TFormBorderStyle style = Designing() || !form ? bsSizeable : form->GetBorderStyle();
  const LOGFONT* font = &m.lfCaptionFont;
  switch (style) {
    case bsSingle:
    case bsDialog:
      cx_ = GetSystemMetrics(SM_CXDLGFRAME);
      cy_ = GetSystemMetrics(SM_CYDLGFRAME);
      captionHeight_ = GetSystemMetrics(SM_CYCAPTION);
      buttonWidth_ = GetSystemMetrics(SM_CXSIZE);
      break;
    case bsSizeable:
      cx_ = GetSystemMetrics(SM_CXFRAME);
      cy_ = GetSystemMetrics(SM_CYFRAME);
      captionHeight_ = GetSystemMetrics(SM_CYCAPTION);
      buttonWidth_ = GetSystemMetrics(SM_CXSIZE);
      break;
    case bsToolWindow:
    case bsSizeToolWin:
      cx_ = GetSystemMetrics(style == bsToolWindow ? SM_CXDLGFRAME : SM_CXFRAME);
      cy_ = GetSystemMetrics(style == bsToolWindow ? SM_CYDLGFRAME : SM_CYFRAME);
      captionHeight_ = GetSystemMetrics(SM_CYSMCAPTION);
      buttonWidth_ = GetSystemMetrics(SM_CXSMSIZE);
      font = &m.lfSmCaptionFont;
      break;
    // A form without a border keeps the sizes measured earlier; PaintCaption does not paint it at
    // run time.
    case bsNone:
      break;
  }
  iconWidth_ = buttonWidth_ - 2;
  iconHeight_ = captionHeight_ - 2;
  captionFont_->SetHeight(font->lfHeight);
  captionFont_->SetName(font->lfFaceName);
  TFontStyles styles;
  if (font->lfWeight >= 700) styles.Include(fsBold);
  if (font->lfItalic) styles.Include(fsItalic);
  if (font->lfUnderline) styles.Include(fsUnderline);
  if (font->lfStrikeOut) styles.Include(fsStrikeOut);
  captionFont_->SetStyle(styles);
  if (rollUpButton_) LayoutButtons();
  InvalidateCaption();
}

// Width kept free at the right for the frame and the system's own buttons. Windows shows minimize
// and maximize together when either is enabled, hence one or three slots. With cx_ at 4 and
// buttonWidth_ at 18, three slots give 4 + 4 + 48 = 56.
int TkvForm::SystemButtonsWidth() {
  TCustomForm* form = FormOf();
  bool designing = Designing();
  int n = 1;
  if (designing || (form && (form->GetBorderIcons().Contains(biMinimize) || form->GetBorderIcons().Contains(biMaximize))))
    n = 3;
  int width = cx_ + 4 + n * (buttonWidth_ - 2);
  if (!designing && form && (form->GetBorderStyle() == bsToolWindow || form->GetBorderStyle() == bsSizeToolWin))
    width += buttonWidth_ - 2;
  return width;
}

// Places the shown buttons from right to left in component order, so the roll-up button sits
// nearest the system buttons. For a form 300 wide with 56 reserved and 16-pixel buttons, the first
// spans 226 to 242; its gap of 2 puts the next at 208 to 224. Hidden buttons take no space and
// keep their old Bounds.
void TkvForm::LayoutButtons() {
  TCustomForm* form = FormOf();
  if (!form) return;
  int w = buttonWidth_ - 2, h = captionHeight_ - 4, top = cy_ + 2;
  int x = form->GetWidth() - SystemButtonsWidth() - 2;
  for (int i = 0; i < GetComponentCount(); ++i) {
    auto* b = dynamic_cast<TNCButton*>(GetComponents(i));
    if (!b || !b->Shown) continue;
    x -= w;
    b->Bounds = TRect{x, top, x + w, top + h};
    if (b->GapAfter) x -= 2;
  }
}

TNCButton* TkvForm::ButtonAt(POINT screen, bool allowDisabled) {
  for (int i = GetComponentCount() - 1; i >= 0; --i) {
    auto* b = dynamic_cast<TNCButton*>(GetComponents(i));
    if (b && b->Shown && (b->Enabled || allowDisabled) && b->Over(screen)) return b;
  }
  return nullptr;
}

// Asks Windows to recalculate and repaint the frame without moving, resizing or activating the
// window. Without a window it does nothing, which lets the setters call it during construction.
void TkvForm::FrameChanged() {
  if (handle_ && IsWindow(handle_))
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

void TkvForm::InvalidateCaption() { FrameChanged(); }

// ---- Painting -------------------------------------------------------------------------------
void TkvForm::SplitCaption(const std::string& caption, int italicWords, std::string& italic, std::string& rest) {
  if (italicWords <= 0) {
    italic.clear();
    rest = caption;
    return;
  }
  int blanks = 0;
  for (std::size_t i = 0; i < caption.size(); ++i)
    if (caption[i] == ' ' && ++blanks == italicWords) {
      italic = caption.substr(0, i + 1);
      rest = caption.substr(i + 1);
      return;
    }
  italic = caption;
  rest.clear();
}

// Draws the text several times, the shifted edge copies first and the face last, so the face stays
// on top. Ridged and grooved use the window text colour for the face and flat uses the contrast
// colour, so these three ignore t.
void TkvForm::DrawText3D(TCanvas* c, int x, int y, const std::string& text, TColor t, T3DEffect e) {
  auto at = [&](int px, int py, TColor color) {
    c->GetFont()->SetColor(color);
    c->TextOut(px, py, text);
  };
  switch (e) {
    case kv3Normal: at(x, y, t); break;
    case kv3Flat: at(x, y, flatText_[active_ ? 0 : 1]); break;
    case kv3Raised:
      // An edge in the same colour as the face would only thicken the letters, so it is left out.
      if (Sys(clBtnHighlight) != Sys(t)) at(x - 1, y - 1, clBtnHighlight);
      if (Sys(clBtnShadow) != Sys(t)) at(x + 1, y + 1, clBtnShadow);
      at(x, y, t);
      break;
    case kv3Inset:
      if (Sys(clBtnShadow) != Sys(t)) at(x - 1, y - 1, clBtnShadow);
      if (Sys(clBtnHighlight) != Sys(t)) at(x + 1, y + 1, clBtnHighlight);
      at(x, y, t);
      break;
    case kv3Ridged:
      at(x + 1, y + 1, clBtnShadow);
      at(x - 1, y - 1, clBtnHighlight);
      at(x, y, clWindowText);
      break;
    case kv3Grooved:
      at(x + 1, y + 1, clBtnHighlight);
      at(x - 1, y - 1, clBtnShadow);
      at(x, y, clWindowText);
      break;
    case kv3Shadow:
      at(x + 2, y + 2, clBtnShadow);
      at(x, y, t);
      break;
  }
  c->GetFont()->SetColor(t);
}

void TkvForm::DrawCaptionText(TCanvas* c, TRect r, TColor t, T3DEffect e) {
  c->GetFont()->Assign(captionFont_);
  c->GetFont()->SetColor(t);
  c->GetBrush()->SetStyle(bsClear);
  TCustomForm* form = FormOf();
  std::string caption = form ? form->GetCaption() : std::string();
  // Centres the line within r, with halves rounded up: a height of 18 and text of 13 leave 5, and
  // 2.5 becomes an offset of 3.
  int y = int(std::lround((r.bottom - r.top - c->TextHeight("y")) / 2.0)) + r.top;
  int x = r.left + 4;
  std::string italic, rest;
  SplitCaption(caption, italicWords_, italic, rest);
  TFontStyles normal = c->GetFont()->GetStyle();
  if (!italic.empty()) {
    TFontStyles it = normal;
    it.Include(fsItalic);
    c->GetFont()->SetStyle(it);
    DrawText3D(c, x, y, italic, t, e);
    // Measured while the italic style is still set, since its width can differ from that of the
    // upright font.
    x += c->TextWidth(italic);
    // Keeps the remaining words distinct even when the system's caption font is itself italic.
    normal.Exclude(fsItalic);
    c->GetFont()->SetStyle(normal);
  }
  if (!rest.empty()) DrawText3D(c, x, y, rest, t, e);
}

// Area is in window coordinates while the bitmap starts at 0, 0, so the buttons are drawn shifted
// by minus the area's corner: one at 226 lands at 222 when the area starts at 4. An empty area
// returns early and leaves the bitmap as it was, and PaintCaption checks the width before copying
// it.
void TkvForm::ComposeCaption(TBitmap* bitmap, const TRect& area) {
  int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return;
  bitmap->SetSize(w, h);
  TCanvas* c = bitmap->GetCanvas();
  TRect r{0, 0, w, h};
  bool gradient = active_ ? options_.Contains(kvfActiveGradient) : options_.Contains(kvfInactiveGradient);
  if (!gradient) {
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(active_ ? clActiveCaption : clInactiveCaption);
    c->FillRect(r);
  } else {
    Gradient(active_)->Paint(c, r);
  }
  TCustomForm* form = FormOf();
  TFormBorderStyle style = form ? form->GetBorderStyle() : bsSizeable;
  if (!Designing() && (style == bsDialog || style == bsToolWindow || style == bsSizeToolWin)) {
    // These styles show no icon, so the text starts further left, offsetting part of the margin of
    // 4 that DrawCaptionText adds.
    r.left -= 2;
  } else {
    // Falls back from the form's icon to the application's. The icon's width is reserved below
    // even when neither exists.
    TIcon* icon = form && form->GetIcon() && !form->GetIcon()->Empty() ? form->GetIcon()
                  : Application                                       ? Application->GetIcon()
                                                                      : nullptr;
    if (icon && !icon->Empty())
      c->StretchDraw(TRect{r.left + 1, r.top + 1, r.left + 1 + iconWidth_, r.top + 1 + iconHeight_}, icon);
    r.left += iconWidth_;
  }
  DrawCaptionText(c, r, flatText_[active_ ? 0 : 1], active_ ? effects_[1] : effects_[4]);
  for (int i = 0; i < GetComponentCount(); ++i)
    if (auto* b = dynamic_cast<TNCButton*>(GetComponents(i))) b->Draw(c, -area.left, -area.top);
}

void TkvForm::DrawBorder3D(TCanvas* c, TRect r, T3DEffect e) {
  // Captures r by reference, so it continues inside the lines already drawn. Two one-pixel lines
  // plus cx_ - 2 make up the full frame width; with cx_ at 4 that is 1 + 1 + 2.
  auto fill = [&] { F(c, r, clBtnFace, clBtnFace, cx_ - 2); };
  switch (e) {
    case kv3Normal: break;
    case kv3Flat: F(c, r, clBtnHighlight, clBtnShadow, 1); F(c, r, clBtnFace, clWindowFrame, 1); fill(); break;
    case kv3Raised: F(c, r, clBtnFace, clWindowFrame, 1); F(c, r, clBtnHighlight, clBtnShadow, 2); F(c, r, clBtnFace, clBtnFace, cx_ - 3); break;
    case kv3Inset: F(c, r, clWindowFrame, clBtnFace, 1); F(c, r, clBtnShadow, clBtnHighlight, 1); fill(); break;
    case kv3Ridged:
      F(c, r, clBtnFace, clBtnShadow, 1); F(c, r, clBtnHighlight, clBtnFace, 1); F(c, r, clBtnFace, clBtnHighlight, 1);
      F(c, r, clBtnShadow, clBtnFace, cx_ - 3);
      break;
    case kv3Grooved:
      F(c, r, clBtnShadow, clBtnFace, 1); F(c, r, clBtnFace, clBtnHighlight, 1); F(c, r, clBtnHighlight, clBtnFace, 1);
      F(c, r, clBtnFace, clBtnShadow, cx_ - 3);
      break;
    case kv3Shadow: {
      int L = r.left, T = r.top, R = r.right, B = r.bottom;
      Line(c, clBlack, {{L + 2, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}});
      Line(c, clBlack, {{L + 2, B - 1}, {R - 1, B - 1}, {R - 1, T + 1}});
      // The silver squares go over the ends of the black lines, so the shadow starts a little in
      // from the corners. The frame is then drawn in a rectangle 2 smaller at the right and
      // bottom, which leaves the shadow visible.
      Square(c, L, B - 2, L + 2, B, clSilver);
      Square(c, R - 2, T, R, T + 2, clSilver);
      r = TRect{L, T, R - 2, B - 2};
      F(c, r, clBtnFace, clWindowFrame, 1);
      F(c, r, clBtnHighlight, clBtnShadow, 1);
      fill();
      break;
    }
  }
}

void TkvForm::DrawCaption3D(TCanvas* c, TRect r, T3DEffect e) {
  // One pixel larger on each side than the caption, so ridged and grooved draw their first line
  // just outside it and the second on its edge.
  TRect g{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
  switch (e) {
    case kv3Normal: break;
    case kv3Flat: F(c, r, clWindowFrame, clWindowFrame, 1); break;
    case kv3Raised: F(c, r, clBtnHighlight, clBtnShadow, 1); break;
    case kv3Inset: F(c, r, clBtnShadow, clBtnHighlight, 1); break;
    case kv3Ridged: F(c, g, clBtnHighlight, clBtnShadow, 1); F(c, g, clBtnShadow, clBtnHighlight, 1); break;
    case kv3Grooved: F(c, g, clBtnShadow, clBtnHighlight, 1); F(c, g, clBtnHighlight, clBtnShadow, 1); break;
    case kv3Shadow: {
      int L = g.left, T = g.top, R = g.right, B = g.bottom;
      Line(c, clBlack, {{L + 2, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}});
      Line(c, clBlack, {{L + 2, B - 1}, {R - 1, B - 1}, {R - 1, T + 1}});
      Square(c, L, B - 2, L + 3, B, clSilver);
      Square(c, R - 2, T, R, T + 3, clSilver);
      TRect in{L + 1, T + 1, R - 2, B - 2};
      F(c, in, clBtnHighlight, clBtnShadow, 1);
      break;
    }
  }
}

// Composes the caption for the current active_ state and copies it in one step, then draws the
// border and the caption edges over it. Callers set active_ first. The copied area stops before
// the system buttons, which Windows paints itself.
void TkvForm::PaintCaption() {
  TCustomForm* form = FormOf();
  if (!form || !handle_ || !IsWindow(handle_) || !enabled_) return;
  if (form->GetBorderStyle() == bsNone && !Designing()) return;
  HDC dc = GetWindowDC(handle_);
  if (!dc) return;
  canvas_->SetHandle(dc);
  for (int i = 0; i < GetComponentCount(); ++i)
    if (auto* b = dynamic_cast<TNCButton*>(GetComponents(i))) b->Draw(canvas_);
  RECT wr;
  GetWindowRect(handle_, &wr);
  int W = wr.right - wr.left, H = wr.bottom - wr.top;
  TRect area{cx_, cy_, W - SystemButtonsWidth(), cy_ + captionHeight_};
  TBitmap* bitmap = active_ ? activeBitmap_ : inactiveBitmap_;
  ComposeCaption(bitmap, area);
  if (area.right > area.left) canvas_->Draw(area.left, area.top, bitmap);
  DrawBorder3D(canvas_, TRect{0, 0, W, H}, active_ ? effects_[2] : effects_[5]);
  DrawCaption3D(canvas_, TRect{cx_, cy_, W - cx_, cy_ + captionHeight_}, active_ ? effects_[0] : effects_[3]);
  // The shared canvas must not keep the DC once it is released, as the next paint attaches a new
  // one.
  canvas_->SetHandle(nullptr);
  ReleaseDC(handle_, dc);
}

// Redraws only the edge lines, for moments when the system may have painted over them. With the
// normal effect there is nothing to restore and it returns at once.
void TkvForm::PaintCaption3D() {
  T3DEffect e = active_ ? effects_[0] : effects_[3];
  if (e == kv3Normal || !handle_ || !IsWindow(handle_) || !enabled_) return;
  HDC dc = GetWindowDC(handle_);
  RECT wr;
  GetWindowRect(handle_, &wr);
  canvas_->SetHandle(dc);
  DrawCaption3D(canvas_, TRect{cx_, cy_, int(wr.right - wr.left) - cx_, cy_ + captionHeight_}, e);
  canvas_->SetHandle(nullptr);
  ReleaseDC(handle_, dc);
}

void TkvForm::NcPaint(TMessage& message) {
  if (IsIconic(handle_)) {
    Default(message);
    return;
  }
  active_ = GetActiveWindow() == handle_;
  RECT w;
  GetWindowRect(handle_, &w);
  // The region in WM_NCPAINT is in screen coordinates. This first piece covers only the system
  // buttons: for a window from 100 to 400 with 56 reserved and cx_ at 4, it spans 344 to 396.
  HRGN update = CreateRectRgn(int(w.right) - SystemButtonsWidth(), w.top + cy_, w.right - cx_, w.top + cy_ + captionHeight_);
  HRGN client = CreateRectRgn(w.left + cx_, w.top + cy_ + captionHeight_, w.right - cx_, w.bottom - cy_);
  CombineRgn(update, update, client, RGN_OR);
  // With the normal border effect DrawBorder3D paints nothing, so the frame ring is added and the
  // system draws it. With another effect the ring is left out, so the system does not cover ours.
  if ((active_ ? effects_[2] : effects_[5]) == kv3Normal) {
    HRGN ring = CreateRectRgn(w.left, w.top, w.right, w.bottom);
    HRGN inner = CreateRectRgn(w.left + cx_, w.top + cy_, w.right - cx_, w.bottom - cy_);
    CombineRgn(ring, ring, inner, RGN_DIFF);
    CombineRgn(update, update, ring, RGN_OR);
    DeleteObject(ring);
    DeleteObject(inner);
  }
  PaintCaption();
  // The previous procedure gets the narrowed region instead of the message's own, which keeps it
  // from painting over the composed caption.
  CallWindowProc(oldProc_, handle_, WM_NCPAINT, WPARAM(update), 0);
  message.Result = 0;
  // Comes after the system's painting, because the system buttons lie inside the edge lines'
  // rectangle and may cover them.
  PaintCaption3D();
  DeleteObject(client);
  DeleteObject(update);
}

// ---- Context help ---------------------------------------------------------------------------
void TkvForm::ResolveHelp(HWND item, POINT) {
  TControl* control = FindControl(item);
  if (!control) return;
  bool cancel = false;
  // The event sees the control's own context, which may be 0, and can cancel before the parents
  // are searched.
  DoHelpSelect(control, control->GetHelpContext(), cancel);
  if (cancel) return;
  int context = 0;
  // Takes the first non-zero context on the way up: an edit with 0 on a panel with 0 in a form
  // with 120 opens 120.
  for (TControl* c = control; c && !context; c = c->GetParent()) context = c->GetHelpContext();
  if (!context || !Application) return;
  Application->HelpCommand(HELP_CONTEXTPOPUP, context);
}

void TkvForm::HandleHelp(TMessage& message) {
  auto* info = reinterpret_cast<const HELPINFO*>(message.LParam);
  // Reported as handled in each case, even when no help is found, and the message is not passed to
  // Default.
  message.Result = 1;
  if (!info) return;
  if (info->iContextType == HELPINFO_WINDOW) ResolveHelp(static_cast<HWND>(info->hItemHandle), info->MousePos);
  else if (info->iContextType == HELPINFO_MENUITEM) ResolveMenuHelp(info->iCtrlId, info->hItemHandle);
}

// A menu item's help: the item of the form's main menu with that command id, else with that
// menu handle; when its context is 0, the same in the form's pop-up menu.
void TkvForm::ResolveMenuHelp(int command, HANDLE menu) {
  TCustomForm* form = FormOf();
  if (!form || !Application) return;
  auto contextIn = [&](TMenu* m) {
    if (!m) return 0;
    // Going through unsigned keeps a negative command from being sign-extended in a 64-bit value:
    // -1 is looked up as 0xFFFFFFFF.
    TMenuItem* item = m->FindItem(std::uintptr_t(unsigned(command)), fkCommand);
    if (!item && menu) item = m->FindItem(reinterpret_cast<std::uintptr_t>(menu), fkHandle);
    return item ? item->GetHelpContext() : 0;
  };
  int context = contextIn(form->GetMenu());
  if (!context) context = contextIn(form->GetPopupMenu());
  if (context) Application->HelpCommand(HELP_CONTEXTPOPUP, context);
}

// ---- Messages -------------------------------------------------------------------------------
void TkvForm::ReattachTick(TObject*) {
  TCustomForm* form = FormOf();
  if (!form) return;
  // Waits for up to 11 ticks for the form to make its window. The twelfth, about 3 seconds in at
  // 250 ms each, goes on regardless, and GetHandle then makes the VCL create the window.
  if (!form->HandleAllocated() && gReattachTicks < 11) {
    ++gReattachTicks;
    return;
  }
  HWND h = form->GetHandle();
  // Unhook needs the old handle, so it comes before the assignment. It also clears enabled_, and
  // Hook sets it again.
  Unhook();
  handle_ = h;
  Hook();
  UpdateMetrics();
  gReattachTicks = 0;
  reattach_->SetEnabled(false);
}

void TkvForm::WndProc(TMessage& m) {
  TCustomForm* form = FormOf();
  switch (m.Msg) {
    case WM_DESTROY:
      // The window can be destroyed while the component lives, as when the VCL makes it again
      // after a style change. The timer is created once, owned by this component, and restarted on
      // later occasions.
      if (!destroying_) {
        if (!reattach_) {
          reattach_ = new TTimer(this);
          reattach_->SetInterval(250);
          reattach_->OnTimer = {this, &TkvForm::ReattachTick};
        }
        reattach_->SetEnabled(true);
      }
      Default(m);
      return;
    case WM_SIZE: {
      Default(m);
      // A size change that SetRollUp did not make ends the rolled-up state, so the flag and the
      // glyph are reset here. The height is left as the new size has it.
      if (!rolling_ && rollUp_) {
        rollUp_ = false;
        std::unique_ptr<TBitmap> up(Chevron(true));
        rollUpButton_->Glyph->Assign(up.get());
      }
      // Button positions are counted from the right edge, so they must be recalculated after
      // Default and before the frame is repainted.
      LayoutButtons();
      int width = form ? form->GetWidth() : 0;
      if (m.WParam == SIZE_MAXIMIZED || (m.WParam == SIZE_RESTORED && width != lastWidth_)) InvalidateCaption();
      else if (handle_) SetWindowPos(handle_, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
      lastWidth_ = width;
      return;
    }
    case WM_SETTEXT:
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case CM_TEXTCHANGED:
      UpdateMetrics();
      Default(m);
      // The default text handling repaints the system's caption: ours goes back on top.
      PaintCaption();
      return;
    case WM_GETMINMAXINFO:
      Default(m);
      // The limits replace the defaults that Default just filled in. They are skipped while
      // rolling or rolled up, since a minimum height of 200 would stop the form from shrinking to
      // its caption.
      if (options_.Contains(kvfMinMax) && !Designing() && !rolling_ && !rollUp_) {
        auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
        info->ptMinTrackSize = POINT{minWidth_, minHeight_};
        info->ptMaxTrackSize = POINT{maxWidth_, maxHeight_};
      }
      return;
    case WM_HELP: HandleHelp(m); return;
    case WM_NCCREATE:
      Default(m);
      if (form && form->HandleAllocated()) handle_ = form->GetHandle();  // the form's window now
      return;
    case WM_NCHITTEST:
      Default(m);
      // HTLEFT to HTBOTTOMRIGHT are consecutive codes for the sizing borders, so one range test
      // covers them. Default must run first to supply the code.
      if (m.Result == HTCAPTION || (m.Result >= HTLEFT && m.Result <= HTBOTTOMRIGHT)) PaintCaption3D();
      return;
    case WM_NCPAINT: NcPaint(m); return;
    case WM_NCACTIVATE:
      if (IsIconic(handle_)) {
        Default(m);
        return;
      }
      // Taken from the message, which announces the coming state. Default may paint the system
      // caption, so PaintCaption follows it.
      active_ = m.WParam != 0;
      Default(m);
      PaintCaption();
      return;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
    case WM_NCMBUTTONDBLCLK: {
      // Non-client mouse messages carry screen coordinates. The macros keep the sign, which is
      // needed on monitors left of or above the primary one, where values are negative.
      POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      TNCButton* b = Designing() ? nullptr : ButtonAt(p);
      if (!b) {
        Default(m);
        return;
      }
      if (m.Msg == WM_NCLBUTTONDOWN || m.Msg == WM_NCRBUTTONDOWN || m.Msg == WM_NCMBUTTONDOWN) {
        if (form) form->BringToFront();
      }
      // A double click replaces the second press in a fast pair, so it counts as a press and quick
      // clicks are not lost. The right and middle buttons only bring the form forward; over a
      // caption button they are not passed on, so no system menu opens there.
      if (m.Msg == WM_NCLBUTTONDOWN || m.Msg == WM_NCLBUTTONDBLCLK) b->MouseDown(p);
      else if (m.Msg == WM_NCMOUSEMOVE) b->MouseMove(p);
      else if (m.Msg == WM_NCLBUTTONUP) b->MouseUp(p);
      m.Result = 0;
      return;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      // A caption button tracking the mouse (the window holds the capture for it).
      for (int i = 0; i < GetComponentCount(); ++i)
        if (auto* b = dynamic_cast<TNCButton*>(GetComponents(i)); b && b->Tracking) {
          POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
          // Captured messages use client coordinates, while the button's methods expect screen
          // coordinates.
          ClientToScreen(handle_, &p);
          if (m.Msg == WM_MOUSEMOVE) b->MouseMove(p);
          else b->MouseUp(p);
          m.Result = 0;
          // Leaves the loop at once, as a click handler may have added or removed components.
          return;
        }
      Default(m);
      return;
    case WM_SYSCOMMAND:
      // The low bits are compared too, because kDragMove includes the hit code: 0xF012 from
      // dragging the caption matches, while 0xF010 from the menu's Move command does not.
      if ((m.WParam & 0xFFFF) == kDragMove) PaintCaption3D();
      Default(m);
      return;
    case WM_INITMENU:
      PaintCaption3D();
      Default(m);
      return;
    default: Default(m); return;
  }
}
