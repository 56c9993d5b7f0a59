// TSplitControl: lets the user drag a thin splitter panel between two panels. Begin starts
// the drag on a left-button press (the mouse captured, an XOR line drawn across the form),
// Move follows the mouse, End erases the line and sets the width (vertical splitter) or
// height (horizontal splitter) of the panel to resize. A drag whose capture is taken away
// before the button is released ends there too, so the drawing context and the update lock
// are never left held.
#pragma once
#include <classes/Persistent.h>
#include <gdi/Handles.h>

class TCustomForm;
class TControl;
class TWinControl;

class TSplitControl {
public:
  explicit TSplitControl(TCustomForm* form) : form_(form) {}
  ~TSplitControl();
  TSplitControl(const TSplitControl&) = delete;
  TSplitControl& operator=(const TSplitControl&) = delete;

  void BeginSizing(TWinControl* splitter, TControl* toResize);
  bool Sizing() const { return splitter_ != nullptr; }
  // x, y in the splitter's client coordinates (as its mouse messages give them).
  void ChangeSizing(int x, int y);
  void EndSizing();
  // The capture went elsewhere (WM_CAPTURECHANGED, WM_CANCELMODE): end the drag at the last
  // position.
  void CaptureLost();

  bool Horizontal() const { return horizontal_; }
  int LinePosition() const { return position_; }

private:
  void DrawLine();
  void Release();

  TCustomForm* form_;
  TWinControl* splitter_ = nullptr;
  TControl* toResize_ = nullptr;
  bool horizontal_ = false;
  int position_ = 0;  // in the splitter's coordinates
  HDC dc_ = nullptr;
  HGDIOBJ oldPen_ = nullptr;
  HGDIOBJ pen_ = nullptr;
  bool locked_ = false;
};
