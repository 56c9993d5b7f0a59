// The drop-down button of the incremental-search edit: when it shows, its face and the width
// the list takes from the edit (pressing it, painting the edit and its margins are Floatmere's
// TFloatingEdit).
#include <brenwickset/IncBase.h>

#include <gdi/Draw.h>
#include <win/Windows.h>

namespace {
// The platform's new-style look (3D borders drawn by the window layer) is always on here.
constexpr bool kNewStyleControls = true;
}  // namespace

bool TCustomBrenwick::GetComboButtonVisible() {
  return ButtonVisibleWhen(showComboButton_ == scAlways, showComboButton_ == scFocused);
}

// ---- Drawing ---------------------------------------------------------------------------------
void TCustomBrenwick::DrawComboButton(HDC dest) {
  if (!GetComboButtonVisible()) return;
  UINT flags = DFCS_SCROLLCOMBOBOX;
  if (!CanDropDown() || !GetEnabled()) flags |= DFCS_INACTIVE;
  else if (buttonPressed_) flags |= DFCS_PUSHED | DFCS_FLAT;
  const TRect b = ButtonFaceRect();
  RECT r{b.left, b.top, b.right, b.bottom};
  DrawFrameControl(dest, &r, DFC_SCROLL, flags);
}

int TCustomBrenwick::CalculateListWidth() {
  return kNewStyleControls ? GetWidth() + 2 * GetSystemMetrics(SM_CXBORDER) : GetWidth() - 4;
}
