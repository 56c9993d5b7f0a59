// The splitter drag: an XOR line on a window context of the form that clips siblings and
// locks window updates, moved with the mouse and erased at the end.
#include <hexdump/SplitControl.h>

#include <gdi/DeviceContext.h>
#include <gdi/Draw.h>
#include <gdi/Objects.h>
#include <vcl/Forms.h>
#include <win/Input.h>
#include <win/Paint.h>
#include <win/Window.h>

#include <algorithm>

TSplitControl::~TSplitControl() { Release(); }

void TSplitControl::BeginSizing(TWinControl* splitter, TControl* toResize) {
  if (splitter_) EndSizing();
  splitter_ = splitter;
  toResize_ = toResize;
  SetCapture(splitter->GetHandle());
  horizontal_ = splitter->GetHeight() < splitter->GetWidth();
  position_ = 0;  // the splitter's own top (horizontal) or left (vertical) edge
  dc_ = GetDCEx(form_->GetHandle(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  locked_ = LockWindowUpdate(form_->GetHandle()) != FALSE;
  int thickness = horizontal_ ? splitter->GetHeight() : splitter->GetWidth();
  pen_ = CreatePen(PS_SOLID, std::max(1, thickness), RGB(255, 255, 255));
  oldPen_ = SelectObject(dc_, pen_);
  SetROP2(dc_, R2_XORPEN);
  DrawLine();
}

void TSplitControl::DrawLine() {
  if (!dc_ || !splitter_) return;
  // From the splitter's coordinates to the form's client coordinates.
  POINT a{horizontal_ ? 0 : position_, horizontal_ ? position_ : 0};
  POINT b{horizontal_ ? splitter_->GetWidth() : position_, horizontal_ ? position_ : splitter_->GetHeight()};
  POINT points[2] = {a, b};
  MapWindowPoints(splitter_->GetHandle(), form_->GetHandle(), points, 2);
  MoveToEx(dc_, points[0].x, points[0].y, nullptr);
  LineTo(dc_, points[1].x, points[1].y);
}

void TSplitControl::ChangeSizing(int x, int y) {
  if (!splitter_) return;
  DrawLine();
  position_ = horizontal_ ? y : x;
  DrawLine();
}

void TSplitControl::Release() {
  if (dc_) {
    SelectObject(dc_, oldPen_);
    ReleaseDC(form_->GetHandle(), dc_);
    dc_ = nullptr;
  }
  if (pen_) {
    DeleteObject(pen_);
    pen_ = nullptr;
  }
  if (locked_) {
    LockWindowUpdate(nullptr);
    locked_ = false;
  }
}

void TSplitControl::EndSizing() {
  if (!splitter_) return;
  DrawLine();
  TWinControl* splitter = splitter_;
  TControl* target = toResize_;
  splitter_ = nullptr;
  toResize_ = nullptr;
  // The position in the coordinates of the panel to resize.
  POINT p{horizontal_ ? 0 : position_, horizontal_ ? position_ : 0};
  TWinControl* targetWindow = dynamic_cast<TWinControl*>(target);
  HWND to = targetWindow ? targetWindow->GetHandle() : target->GetParent()->GetHandle();
  MapWindowPoints(splitter->GetHandle(), to, &p, 1);
  if (!targetWindow) {
    p.x -= target->GetLeft();
    p.y -= target->GetTop();
  }
  Release();
  if (GetCapture() == splitter->GetHandle()) ReleaseCapture();
  // The size stays within the parent.
  TWinControl* parent = target->GetParent();
  if (horizontal_) {
    int most = parent ? parent->GetClientHeight() - target->GetTop() - splitter->GetHeight() : p.y;
    target->SetHeight(std::clamp(int(p.y), 0, std::max(0, most)));
  } else {
    int most = parent ? parent->GetClientWidth() - target->GetLeft() - splitter->GetWidth() : p.x;
    target->SetWidth(std::clamp(int(p.x), 0, std::max(0, most)));
  }
}

void TSplitControl::CaptureLost() {
  if (splitter_) EndSizing();
}
