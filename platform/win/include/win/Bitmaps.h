// Bitmaps by resource: a module's RT_BITMAP resources and the system's own (OEM) bitmaps.
#pragma once
#include <win/Types.h>

// The system's bitmaps (instance null with one of these numbers).
enum : int { OBM_COMBO = 32738 };

// instance null with an OBM_ number: the system's bitmap; otherwise the module's RT_BITMAP
// resource. A new bitmap the caller deletes (DeleteObject), or null when there is none or the
// resource is not a readable DIB.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
HBITMAP LoadBitmap(HINSTANCE instance, int id);
