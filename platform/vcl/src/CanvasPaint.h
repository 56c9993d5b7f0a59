// Painting shared by the controls that paint themselves (custom controls, forms, graphic
// controls, owner-drawn items).
#pragma once
#include <gdi/Canvas.h>
#include <vcl/Controls.h>

namespace vcl::paint {

// The canvas is locked and draws on dc while paint runs, and lets go of dc and unlocks however
// paint ends.
template <class Paint>
void OnDC(TCanvas* canvas, HDC dc, Paint paint) {
  canvas->Lock();
  try {
    canvas->SetHandle(dc);
    paint();
  } catch (...) {
    canvas->SetHandle(nullptr);
    canvas->Unlock();
    throw;
  }
  canvas->SetHandle(nullptr);
  canvas->Unlock();
}

// Runs paint with csCustomPaint in state (a control painting its own window), taken out again
// however paint ends.
template <class Paint>
void AsCustomPaint(TControlState& state, Paint paint) {
  state.Include(csCustomPaint);
  try {
    paint();
  } catch (...) {
    state.Exclude(csCustomPaint);
    throw;
  }
  state.Exclude(csCustomPaint);
}

}  // namespace vcl::paint
