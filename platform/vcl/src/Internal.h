// Shared state of the control layer's sources.
#pragma once
#include <vcl/Controls.h>

#include <string>

namespace vcl::detail {

// The control whose window is being created: InitWndProc attaches it to the new window on
// the window's first message.
TWinControl*& CreationControl();
// The graphic control that holds the mouse capture through its parent's window.
TControl*& CaptureControl();
// The control the mouse is over (for CM_MOUSEENTER / CM_MOUSELEAVE).
TControl*& MouseControl();
// Tells the layer's trackers that a control is going away.
void ControlDestroyed(TControl* control);
// Drag and drop: follows the mouse and the keyboard while a drag is on; true when the
// message was used by the drag.
bool DragMessage(MSG& msg);
// A message for the exception box of the application: the exception's text with a period.
std::string ExceptionText(const std::exception& e);
// Updates CM_MOUSEENTER / CM_MOUSELEAVE for a mouse message.
void TrackMouseControl(const MSG& msg);
// The Windows-1252 caption of a window class name derived from the class's name.
inline constexpr const char* kControlProp = "VCLControl";

}  // namespace vcl::detail

LRESULT InitWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
