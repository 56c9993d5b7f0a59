// Icons and cursors as handles: a colour bitmap over an AND mask, with a hotspot.
#pragma once
#include <gdi/DeviceContext.h>

namespace gdi { struct IconImage; }

struct ICONINFO {
  BOOL fIcon = 1;
  DWORD xHotspot = 0;
  DWORD yHotspot = 0;
  HBITMAP hbmMask = nullptr;
  HBITMAP hbmColor = nullptr;
};

struct IconObject {
  bool isIcon = true;
  POINT hotspot{};
  HBITMAP color = nullptr;  // owned copies
  HBITMAP mask = nullptr;
  bool hasAlpha = false;    // 32-bit colour image with an alpha channel
};

enum : UINT { DI_MASK = 1, DI_IMAGE = 2, DI_NORMAL = 3, DI_COMPAT = 4, DI_DEFAULTSIZE = 8 };

// The bitmaps are copied.
HICON CreateIconIndirect(const ICONINFO* info);
// Returns copies of the bitmaps; the caller deletes them.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// Draws the mask with SRCAND and the image with SRCINVERT (alpha images are blended),
// stretched to width x height (0: the icon's size).
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step,
                HBRUSH flickerFreeBrush, UINT flags);

namespace gdi {
HICON CreateIconFromImage(const IconImage& image, bool isIcon = true);
bool IsLiveIcon(HICON icon);
}  // namespace gdi
