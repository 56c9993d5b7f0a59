// Helpers shared by the grid source, its floaters and the grid panel.
#pragma once
#include <gdi/Gdi.h>
#include <vcl/Controls.h>
#include <win/Windows.h>

namespace gridfloat {

// The mouse messages both the grid source and the grid panel take care of: moves, buttons,
// double clicks and the wheel.
inline bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEMOVE && msg <= 0x020A; }

// The rectangle a grid gives for a cell that is not on screen.
inline bool IsNoCell(const TRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

inline bool IsDestroying(const TComponent* c) { return c->GetComponentState().Contains(csDestroying); }

// A paint message's device context: the one in wParam, or one from a paint begun here (then
// written into wParam for the window procedure that paints next). The context's clip region
// is saved; the destructor puts it back and ends a paint begun here, however painting ends.
class PaintScope {
public:
  PaintScope(HWND window, TMessage& message) : window_(window), message_(message) {
    dc_ = HDC(message.WParam);
    if (!dc_) {
      dc_ = BeginPaint(window, &ps_);
      began_ = true;
      message.WParam = WPARAM(dc_);
    }
    saved_ = CreateRectRgn(0, 0, 0, 0);
    hadClip_ = GetClipRgn(dc_, saved_) == 1;
  }
  ~PaintScope() {
    SelectClipRgn(dc_, hadClip_ ? saved_ : nullptr);
    DeleteObject(saved_);
    if (began_) {
      EndPaint(window_, &ps_);
      message_.WParam = 0;
    }
  }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC DC() const { return dc_; }
  void Exclude(const TRect& r) { ExcludeClipRect(dc_, r.left, r.top, r.right, r.bottom); }

private:
  HWND window_;
  TMessage& message_;
  HDC dc_ = nullptr;
  PAINTSTRUCT ps_{};
  bool began_ = false;
  HRGN saved_ = nullptr;
  bool hadClip_ = false;
};

}  // namespace gridfloat
