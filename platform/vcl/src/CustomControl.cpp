// TControlCanvas, TGraphicControl and TCustomControl: controls that paint themselves on a
// canvas bound to a window's device context.
#include "CanvasPaint.h"
#include "Internal.h"

#include <classes/Published.h>
#include <gdi/Gdi.h>
#include <gdi/Graphics.h>
#include <win/Windows.h>

#include <algorithm>
#include <vector>

// Lets controls draw through a canvas on a window's device context. Outside painting, a
// TControlCanvas borrows the context from its control when it needs a handle and keeps it, listed
// in CanvasList, until FreeHandle. During WM_PAINT the context is supplied instead, and
// vcl::paint::OnDC runs Paint on it. TGraphicControl takes it from the message, while
// TCustomControl lets TWinControl::WMPaint do the work and paints in PaintWindow.
IMPLEMENT_CLASS(TControlCanvas) {}
IMPLEMENT_CLASS(TGraphicControl) {}
IMPLEMENT_CLASS(TCustomControl) {}

namespace {
// The control canvases holding a context taken outside painting.
std::vector<TControlCanvas*>& CanvasList() {
  static std::vector<TControlCanvas*> list;
  return list;
}
}  // namespace

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* value) {
  if (control_ == value) return;
  // The context held belongs to the old control's window, so it goes back before the control
  // changes.
  FreeHandle();
  control_ = value;
}

void TControlCanvas::CreateHandle() {
  if (!control_) {
    TCanvas::CreateHandle();
    return;
  }
  if (!deviceContext_) {
    deviceContext_ = control_->GetDeviceContext(windowHandle_);
    CanvasList().push_back(this);
  }
  SetHandle(deviceContext_);
}

void TControlCanvas::FreeHandle() {
  if (!deviceContext_) return;
  // The canvas lets go of the context before it is released, so it never holds a dead handle.
  SetHandle(nullptr);
  ReleaseDC(windowHandle_, deviceContext_);
  deviceContext_ = nullptr;
  windowHandle_ = nullptr;
  auto& list = CanvasList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TControlCanvas::FreeDeviceContexts() {
  // Works on a copy because FreeHandle erases from CanvasList during the loop. Locked canvases are
  // in use and keep their context.
  std::vector<TControlCanvas*> list(CanvasList());
  for (TControlCanvas* c : list)
    if (c->GetLockCount() == 0) c->FreeHandle();
}

// ---- TGraphicControl ------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TGraphicControl)
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
END_MESSAGE_MAP

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(new TControlCanvas) {
  canvas_->SetControl(this);
}

TGraphicControl::~TGraphicControl() {
  // The base destructor would detach the control too, but only after the canvas is gone.
  if (GetParent()) SetParent(nullptr);
  delete canvas_;
}

void TGraphicControl::WMPaint(TWMPaint& message) {
  if (!message.DC()) return;
  vcl::paint::OnDC(canvas_, message.DC(), [this] { Paint(); });
}

// ---- TCustomControl -------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TCustomControl)
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
END_MESSAGE_MAP

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(new TControlCanvas) {
  canvas_->SetControl(this);
}

TCustomControl::~TCustomControl() {
  // The window goes before the canvas that paints it.
  DestroyHandle();
  delete canvas_;
}

void TCustomControl::WMPaint(TWMPaint& message) {
  vcl::paint::AsCustomPaint(controlState_, [&] { TWinControl::WMPaint(message); });
}

void TCustomControl::PaintWindow(HDC dc) {
  vcl::paint::OnDC(canvas_, dc, [this] { Paint(); });
}
