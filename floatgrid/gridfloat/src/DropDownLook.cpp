// The drop-down look the Plennard packages' options objects share.
#include <gridfloat/DropDownLook.h>

#include <classes/Published.h>
#include <gridfloat/FloatingEdit.h>

// Holds a drop-down's color, 3-D look, cursor and font options for an edit and passes changes on
// to the drop-down window while there is one. Without a window the values are just stored. Setting
// a color or 3-D look ends following the edit, except while the edit is loading; turning a parent
// flag on copies the edit's value again.
IMPLEMENT_CLASS(TDropDownLook) {}

TDropDownLook::TDropDownLook(TFloatingEdit* edit, TColor color) : edit_(edit), color_(color) {}

bool TDropDownLook::Loading() const { return edit_ && edit_->GetComponentState().Contains(csLoading); }

TWinControl* TDropDownLook::Window() const { return edit_ ? edit_->DropDownWindow() : nullptr; }

void TDropDownLook::FontChanged(TObject*) { parentFont_ = false; }

void TDropDownLook::SetColor(TColor value) {
  // During loading the flag must survive, since color and flag may both be read from the form, in
  // either order.
  if (!Loading()) parentColor_ = false;
  color_ = value;
  if (TWinControl* window = Window()) window->SetColor(value);
}

void TDropDownLook::SetCtl3D(bool value) {
  if (!Loading()) parentCtl3D_ = false;
  ctl3D_ = value;
  if (TWinControl* window = Window()) ShowCtl3D(window, value);
}

void TDropDownLook::SetCursor(TCursor value) {
  cursor_ = value;
  if (TWinControl* window = Window()) window->SetCursor(value);
}

void TDropDownLook::SetParentColor(bool value) {
  // Written directly, because SetColor would clear the very flag being set.
  if (value && edit_) color_ = edit_->GetColor();
  parentColor_ = value;
  if (TWinControl* window = Window()) {
    window->SetParentColor(value);
    if (value) window->SetColor(edit_->GetColor());
  }
}

void TDropDownLook::SetParentCtl3D(bool value) {
  if (value && edit_) ctl3D_ = edit_->GetCtl3D();
  parentCtl3D_ = value;
  if (TWinControl* window = Window()) ShowParentCtl3D(window, value);
}

void TDropDownLook::SetParentFont(bool value) {
  if (value && edit_) TakeEditFont();
  // Set after TakeEditFont, so a FontChanged call during the copying cannot leave the flag off.
  parentFont_ = value;
  if (TWinControl* window = Window()) {
    window->SetParentFont(value);
    if (value) ShowEditFont(window);
  }
}

// A flag that is off passes on only that state, not the stored color or 3-D look.
void TDropDownLook::ApplyParentFlags() {
  SetParentColor(parentColor_);
  SetParentCtl3D(parentCtl3D_);
  SetParentFont(parentFont_);
}

void TDropDownLook::ShowCtl3D(TWinControl* window, bool value) { window->SetCtl3D(value); }

void TDropDownLook::ShowParentCtl3D(TWinControl* window, bool value) {
  window->SetParentCtl3D(value);
  if (value) window->SetCtl3D(edit_->GetCtl3D());
}

void TDropDownLook::ShowEditFont(TWinControl* window) { window->SetFont(edit_->GetFont()); }
