// The date edit as a component: construction and loading, its published properties, the
// drop-down button (styles, glyphs, visibility, its face), and making, placing and freeing the
// calendar (pressing the button, painting the edit and its margins are Floatmere's
// TFloatingEdit).
#include <dateedit/DatEdit.h>

#include <classes/Published.h>
#include <dateedit/DatGrid.h>

#include "QuennetPublished.h"
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Graphic.h>
#include <rtl/Resources.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <vcl/Menus.h>
#include <win/Windows.h>

namespace {
// The platform's new-style look (3D borders drawn by the window layer) is always on here.
constexpr bool kNewStyleControls = true;
// Posted to the edit when a calendar was closed from inside its own mouse handling.
constexpr UINT CM_FREECALENDAR = WM_USER + 0x2901;
}  // namespace

IMPLEMENT_CLASS(TCustomQuennet) {}

IMPLEMENT_CLASS(TQuennet) {
  QUENNET_PUBLISHED_HEAD
  Published<&TCustomQuennet::GetDisplayFormat, &TCustomQuennet::SetDisplayFormat>("DisplayFormat", dfEditFormat);
  QUENNET_PUBLISHED_MID
  Published<&TCustomQuennet::GetEditFormat, &TCustomQuennet::SetEditFormat>("EditFormat", efWindowsShort);
  QUENNET_PUBLISHED_TAIL
}

BEGIN_MESSAGE_MAP(TCustomQuennet)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(WM_LBUTTONUP, TWMMouse, WMLButtonUp)
  MESSAGE_HANDLER(CM_FREECALENDAR, TMessage, CMFreeCalendar)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
END_MESSAGE_MAP

TCustomQuennet::TCustomQuennet(TComponent* owner) : TFloatingEdit(owner) {
  buttonBitmap_ = new TBitmap;
  LoadButtonGlyph("DateEditCalendar");
  gridParent_ = new TDateEditGridParent(this);
  calendarOptions_ = new TCalendarOptions(this);
  // Blank and laid out by the display format from the start, as loading makes it: a control
  // made in code is never loaded, and would otherwise show a date of zero parts, have a
  // calendar that knows no day cell, and show nothing of a date the program gives it.
  BlankWithoutEditing();
  SetCurrentFormat(GetCustomDisplayFormat());
}

TCustomQuennet::~TCustomQuennet() {
  delete calendarOptions_;
  calendarOptions_ = nullptr;
  delete gridParent_;
  gridParent_ = nullptr;
  delete closedCalendar_;
  closedCalendar_ = nullptr;
  delete buttonBitmap_;
  buttonBitmap_ = nullptr;
}

void TCustomQuennet::LoadButtonGlyph(const char* name) {
  try {
    buttonBitmap_->LoadFromResourceName(HInstance, name);
  } catch (const Exception&) {
    // A missing glyph leaves the button face empty.
    buttonBitmap_->SetWidth(0);
  }
}

void TCustomQuennet::SetCalendarOptions(TCalendarOptions* v) {
  if (v && v != calendarOptions_) calendarOptions_->Assign(v);
}

void TCustomQuennet::SetGridParent(TDateEditGridParent* v) {
  if (v && v != gridParent_) gridParent_->Assign(v);
}

void TCustomQuennet::Loaded() {
  TCustomEdit::Loaded();
  const auto state = GetComponentState();
  if (!state.Contains(csDesigning) && gridParent_->GetGrid() && !gridParent_->GetField().empty())
    gridParent_->SetAttached(true);
  BlankWithoutEditing();
  SetCurrentFormat(GetCustomDisplayFormat());
  if (!AtRunTime()) SetText(GetName());
}

// Blank, with the edit format's cells noted; it counts as no edit (a data-aware control puts
// no dataset into edit for it).
void TCustomQuennet::BlankWithoutEditing() {
  const bool tracking = editTracking_;
  editTracking_ = false;
  try {
    SetIsBlank(true);
  } catch (...) {
    editTracking_ = tracking;
    throw;
  }
  editTracking_ = tracking;
}

void TCustomQuennet::Notification(TComponent* component, TOperation operation) {
  TCustomEdit::Notification(component, operation);
  if (operation == opRemove && gridParent_ && component == gridParent_->GetGrid()) gridParent_->SetGrid(nullptr);
  if (operation == opRemove && component == calendar_) calendar_ = nullptr;
  if (operation == opRemove && component == closedCalendar_) closedCalendar_ = nullptr;
}

// ---- The button -------------------------------------------------------------------------------
bool TCustomQuennet::GetDropDownButtonVisible() {
  return ButtonVisibleWhen(buttonDisplay_ == bdAlways, buttonDisplay_ == bdFocused);
}

void TCustomQuennet::SetButtonStyle(TDropDownButtonStyle value) {
  buttonStyle_ = value;
  TDropDownButtonStyle glyph = value;
  if (value == bsComboAuto) glyph = kNewStyleControls ? bsComboNew : bsComboOld;
  switch (glyph) {
    case bsCalendar: LoadButtonGlyph("DateEditCalendar"); break;
    case bsComboNew: LoadButtonGlyph("DateEditComboNew"); break;
    case bsComboOld: LoadButtonGlyph("DateEditComboOld"); break;
    default:
      if (!GetComponentState().Contains(csLoading)) {
        delete buttonBitmap_;
        buttonBitmap_ = new TBitmap;
      }
      break;
  }
  if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, FALSE);
}

void TCustomQuennet::SetButtonBitmap(TBitmap* value) {
  if (!GetComponentState().Contains(csLoading)) buttonStyle_ = bsCustom;
  if (value) buttonBitmap_->Assign(value);
  else buttonBitmap_->SetWidth(0);
  if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, FALSE);
}

void TCustomQuennet::SetButtonDisplay(TButtonDisplay value) {
  buttonDisplay_ = value;
  if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, FALSE);
}

void TCustomQuennet::SetFocused(bool value) {
  if (value != FocusedNow()) {
    if (CanFocus()) SetFocus();
  } else {
    StopTracking();
    buttonPressed_ = false;
    if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, FALSE);
  }
}

// ---- Mouse ------------------------------------------------------------------------------------
bool TCustomQuennet::FocusForButton() {
  SetFocused(true);
  if (FocusedNow()) return true;
  SetFocused(false);
  return false;
}

void TCustomQuennet::WMLButtonUp(TWMMouse& message) {
  const bool releasesButton = tracking_;
  INHERITED_MESSAGE(message);
  // A click in the text makes the cell under the caret the current one.
  if (!releasesButton && GetSelLength() == 0) SetCurrentCell(GetCellNumber(GetText(), GetSelStart() + 1));
}

// ---- The calendar -----------------------------------------------------------------------------
void TCustomQuennet::CreateCalendar() {
  calendar_ = new TDropDownCalendar(this);
  calendar_->SetDateEdit(this);
  calendar_->SetWidth(0);
  calendar_->SetParent(this);
  calendar_->SetVisible(false);
  calendarOptions_->IniTDropDownCalendar();
}

void TCustomQuennet::DoDropDown(TDropDownState) {
  TDropDownCalendar* calendar = Calendar();
  if (!calendar || !calendarOptions_ || calendar->GetVisible()) return;
  calendar->ResetSize();
  ShowDropDown(calendar, calendarOptions_->GetAlignHorizontally(), calendarOptions_->GetAlignVertically(),
               SWP_NOACTIVATE);
  if (CanFocus()) SetFocus();
}

void TCustomQuennet::DoCloseUp() {
  TDropDownCalendar* calendar = calendar_;
  if (!calendar) return;
  calendar->SetVisible(false);
  calendar_ = nullptr;
  if (calendar->inMouse_ > 0 && HandleAllocated()) {
    // Closed by a release on one of its days: it is freed once its handler has returned.
    delete closedCalendar_;
    closedCalendar_ = calendar;
    PostMessage(GetHandle(), CM_FREECALENDAR, 0, 0);
  } else {
    delete calendar;
  }
}

void TCustomQuennet::CMFreeCalendar(TMessage&) {
  delete closedCalendar_;
  closedCalendar_ = nullptr;
}

// ---- Painting ---------------------------------------------------------------------------------
void TCustomQuennet::DrawButton(const TRect& r, TCanvas* canvas, TBitmap* bitmap, TColor replaceColour,
                                bool enabled, bool pressed) {
  canvas->GetBrush()->SetColor(clBtnFace);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->FillRect(r);
  const int bw = bitmap ? bitmap->GetWidth() / 2 : 0, bh = bitmap ? bitmap->GetHeight() : 0;
  const int gx = r.left + (r.right - r.left) / 2 - bw / 2, gy = r.top + (r.bottom - r.top) / 2 - bh / 2;
  TRect g{gx, gy, gx + bw, gy + bh};
  if (pressed) {
    canvas->GetBrush()->SetColor(clBtnShadow);
    canvas->FrameRect(r);
    g = TRect{g.left + 1, g.top + 1, g.right + 1, g.bottom + 1};
  } else {
    auto line = [canvas](TColor c, int x1, int y1, int x2, int y2) {
      canvas->GetPen()->SetColor(c);
      canvas->MoveTo(x1, y1);
      canvas->LineTo(x2, y2);
    };
    const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    line(cl3DLight, l, b, l, t);
    line(cl3DLight, l, t, rr, t);
    line(clWindowFrame, rr, t, rr, b);
    line(clWindowFrame, rr, b, l - 1, b);
    line(clBtnHighlight, l + 1, b - 1, l + 1, t + 1);
    line(clBtnHighlight, l + 1, t + 1, rr - 1, t + 1);
    line(clBtnShadow, rr - 1, t + 1, rr - 1, b - 1);
    line(clBtnShadow, rr - 1, b - 1, l, b - 1);
  }
  if (bw > 0 && bh > 0) {
    const TColor saved = canvas->GetBrush()->GetColor();
    canvas->GetBrush()->SetColor(replaceColour);
    const TRect source = enabled ? TRect{0, 0, bw, bh} : TRect{bw, 0, 2 * bw, bh};
    canvas->BrushCopy(g, bitmap, source, replaceColour);
    canvas->GetBrush()->SetColor(saved);
  }
}

void TCustomQuennet::DrawDropDownButton() {
  if (!GetDropDownButtonVisible()) return;
  buttonRect_ = ButtonFaceRect();
  DrawButton(buttonRect_, canvas_, buttonBitmap_, clBlack, CanDropDown() && GetEnabled(), buttonPressed_);
}
