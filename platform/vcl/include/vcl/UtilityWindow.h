// AllocateHWnd / DeallocateHWnd: a hidden window whose messages all go to a method of an
// object (what non-visual components use to receive timer, tray or socket notifications).
#pragma once
#include <vcl/ControlMessages.h>

#include <functional>

// Creates a hidden popup window of the class "TPUtilWindow"; every message it receives is
// handed to method as a TMessage and the Result set there is returned. Messages that arrive
// after the window is being destroyed go to DefWindowProc.
HWND AllocateHWnd(std::function<void(TMessage&)> method);
// Destroys a window made by AllocateHWnd and lets go of its procedure (null is ignored).
void DeallocateHWnd(HWND window);
