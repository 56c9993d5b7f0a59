// TScreen: the screen's size and resolution, the cursors, the forms and data modules of the
// application in creation and activation order, the active form and control.
#include "Internal.h"

#include <classes/Published.h>
#include <gdi/Gdi.h>
#include <gdi/Graphics.h>
#include <gdi/Font.h>
#include <rtl/Format.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

#include <algorithm>

// Gives the application one place to ask about the display, cursors, fonts, forms and data
// modules. Forms and data modules are held as plain pointers that the Add and Remove methods enter
// and take out, so a removed one must leave no pointer behind. Registered cursors take precedence
// over the stock ones when a number is looked up. The active form and control are compared with
// the last ones reported, and the change events are raised from that difference.
IMPLEMENT_CLASS(TScreen) {}

TScreen::TScreen(TComponent* owner) : TComponent(owner), hintFont_(new TFont), iconFont_(new TFont) {
  hintFont_->SetColor(clInfoText);
}

// Registered cursors belong to the screen from SetCursors on and are destroyed here. Stock cursors
// are loaded on demand and never enter cursors_.
TScreen::~TScreen() {
  for (auto& c : cursors_)
    if (c.second) DestroyCursor(c.second);
  delete hintFont_;
  delete iconFont_;
}

int TScreen::GetWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::GetHeight() const { return GetSystemMetrics(SM_CYSCREEN); }
int TScreen::GetPixelsPerInch() const { return GetScreenDpi(); }

TRect TScreen::GetWorkAreaRect() const {
  // Starts zeroed, so a failed query gives an empty rectangle rather than random numbers.
  RECT r{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// The stock cursor of each built-in cursor number (crDefault .. crSizeAll).
static int StockCursorId(TCursor cursor) {
  switch (cursor) {
    case crArrow: return IDC_ARROW;
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSize: case crSizeAll: return IDC_SIZEALL;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS: case crVSplit: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE: case crHSplit: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass: case crSQLWait: return IDC_WAIT;
    case crDrag: case crMultiDrag: return IDC_ARROW;
    case crNoDrop: case crNo: return IDC_NO;
    case crAppStart: return IDC_APPSTARTING;
    case crHelp: return IDC_HELP;
    case crHandPoint: return IDC_HAND;
    default: return IDC_ARROW;
  }
}

// The registered list is searched first, so an entry can also replace a built-in number, even
// crNone. Otherwise crNone gives null, which shows no pointer, and an unknown number gets the
// arrow.
HCURSOR TScreen::GetCursors(TCursor index) const {
  for (auto& c : cursors_)
    if (c.first == index) return c.second;
  if (index == crNone) return nullptr;
  return LoadCursor(nullptr, StockCursorId(index));
}

// Takes over the handle. A different handle already held under the number is destroyed; setting
// the same one again must not destroy it, as it stays in use. Null drops the entry, so GetCursors
// falls back to the stock cursor.
void TScreen::SetCursors(TCursor index, HCURSOR handle) {
  for (auto it = cursors_.begin(); it != cursors_.end(); ++it)
    if (it->first == index) {
      if (it->second && it->second != handle) DestroyCursor(it->second);
      if (handle) it->second = handle;
      else cursors_.erase(it);
      return;
    }
  if (handle) cursors_.emplace_back(index, handle);
}

// Works before the screen object exists or after it is gone, giving the arrow then.
HCURSOR CursorHandle(TCursor cursor) { return Screen ? Screen->GetCursors(cursor) : LoadCursor(nullptr, IDC_ARROW); }

void TScreen::SetCursor(TCursor value) {
  if (cursor_ == value) return;
  cursor_ = value;
  POINT p;
  ::GetCursorPos(&p);
  // For crDefault no single cursor is right: the window under the pointer is sent WM_SETCURSOR, as
  // if the mouse had moved in its client area, and chooses its own.
  if (value == crDefault) {
    if (HWND h = WindowFromPoint(p)) SendMessage(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  } else {
    ::SetCursor(GetCursors(value));
  }
}

int TScreen::GetFormCount() const {
  int n = 0;
  for (TCustomForm* f : forms_)
    if (dynamic_cast<TForm*>(f)) ++n;
  return n;
}

// The index counts TForm entries, not places in forms_: i drops just when the cast succeeds. With
// a plain TCustomForm first and two TForms after it, index 0 gives the second entry. A negative
// index skips the search and throws like one that is too large.
TForm* TScreen::GetForms(int index) const {
  int i = index;
  if (index >= 0)
    for (TCustomForm* f : forms_)
      if (auto* form = dynamic_cast<TForm*>(f))
        if (i-- == 0) return form;
  throw EListError(Format("List index out of bounds (%d)", {index}));
}

TCustomForm* TScreen::GetCustomForms(int index) const {
  if (index < 0 || index >= int(customForms_.size())) throw EListError(Format("List index out of bounds (%d)", {index}));
  return customForms_[std::size_t(index)];
}

TDataModule* TScreen::GetDataModules(int index) const {
  if (index < 0 || index >= int(dataModules_.size())) throw EListError(Format("List index out of bounds (%d)", {index}));
  return dataModules_[std::size_t(index)];
}

TForm* TScreen::GetActiveForm() const { return dynamic_cast<TForm*>(activeCustomForm_); }

void TScreen::AddForm(TCustomForm* form) {
  customForms_.push_back(form);
  // The form is not whole yet while its base constructs: whether it is a TForm is asked
  // when the list is read (GetForms).
  forms_.push_back(form);
}

// Clears each pointer that could still lead to the form before raising the event, so a handler
// finds none of them. GetParentForm needs lastActiveControl_ to be alive still, so a form must be
// removed before its controls are destroyed.
void TScreen::RemoveForm(TCustomForm* form) {
  customForms_.erase(std::remove(customForms_.begin(), customForms_.end(), form), customForms_.end());
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  bool changed = false;
  if (activeCustomForm_ == form) {
    activeCustomForm_ = nullptr;
    activeControl_ = nullptr;
    changed = true;
  }
  if (lastActiveCustomForm_ == form) lastActiveCustomForm_ = nullptr;
  if (focusedForm_ == form) focusedForm_ = nullptr;
  if (lastActiveControl_ && GetParentForm(lastActiveControl_) == form) lastActiveControl_ = nullptr;
  if (changed && OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::AddDataModule(TDataModule* module) { dataModules_.push_back(module); }

void TScreen::RemoveDataModule(TDataModule* module) {
  dataModules_.erase(std::remove(dataModules_.begin(), dataModules_.end(), module), dataModules_.end());
}

// The last values are stored before the handler runs, so a handler that leads back here does not
// get the same change reported again. The form's event comes before the control's.
void TScreen::UpdateLastActive() {
  if (activeCustomForm_ != lastActiveCustomForm_) {
    lastActiveCustomForm_ = activeCustomForm_;
    if (OnActiveFormChange) OnActiveFormChange(this);
  }
  if (activeControl_ != lastActiveControl_) {
    lastActiveControl_ = activeControl_;
    if (OnActiveControlChange) OnActiveControlChange(this);
  }
}

const std::vector<std::string>& TScreen::GetFonts() {
  // The graphics layer draws every face with one of three DejaVu families (sans, serif,
  // mono) and has no family enumeration; the list names the classic faces it stands in for.
  if (fonts_.empty())
    fonts_ = {"Arial", "Courier", "Courier New", "MS Sans Serif", "MS Serif", "Small Fonts", "System",
              "Times New Roman"};
  return fonts_;
}
