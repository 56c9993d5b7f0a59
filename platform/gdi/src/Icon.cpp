// Icon and cursor handles and their drawing.
#include <gdi/Icon.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include <gdi/Blit.h>
#include <gdi/Draw.h>
#include <gdi/IconCodec.h>

#include "Internal.h"

namespace {

// Implements icon and cursor handles as heap objects that own a mask bitmap and, unless
// monochrome, a colour bitmap. The creating functions copy the pixels they are given, note whether
// alpha is present and enter the new object in a live set; DestroyIcon takes it out before freeing
// it. Handles are looked up in that set before their fields are read. The mutex guards the set
// alone, not the icons in it. DrawIconEx either blends by alpha or combines mask and image with
// raster operations.
std::mutex iconMutex;
// Callers must hold iconMutex. The set is never deleted, so icons can still be destroyed by static
// objects that are torn down at exit.
std::unordered_set<IconObject*>& Icons() {
  static auto* set = new std::unordered_set<IconObject*>();
  return *set;
}

HBITMAP CopyBitmap(HBITMAP bitmap) {
  gdi::Surface* s = gdi::SurfaceOf(bitmap);
  if (!s) return nullptr;
  return gdi::CreateBitmapFromSurface(std::make_unique<gdi::Surface>(*s));
}

// One pixel with a nonzero alpha byte is enough. A 32-bit image whose alpha is 0 throughout counts
// as having none and is drawn through its mask instead of vanishing.
bool SurfaceHasAlpha(const gdi::Surface* s) {
  if (!s || s->Bpp() != 32) return false;
  for (int y = 0; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x)
      if (s->Row32(y)[x] >> 24) return true;
  return false;
}

HICON Register(IconObject* icon) {
  std::lock_guard lock(iconMutex);
  Icons().insert(icon);
  return icon;
}

}  // namespace

namespace gdi {
// Looks up the address without dereferencing it, so a handle already destroyed may be passed.
bool IsLiveIcon(HICON icon) {
  std::lock_guard lock(iconMutex);
  return icon && Icons().count(icon);
}

HICON CreateIconFromImage(const IconImage& image, bool isIcon) {
  if (!image.color) return nullptr;
  auto* icon = new IconObject();
  icon->isIcon = isIcon;
  icon->hotspot = POINT{image.hotspotX, image.hotspotY};
  icon->color = CreateBitmapFromSurface(std::make_unique<Surface>(*image.color));
  // Without a mask bitmap DrawIconEx would refuse the icon, so one of the image's size is made.
  if (image.mask) icon->mask = CreateBitmapFromSurface(std::make_unique<Surface>(*image.mask));
  else icon->mask = CreateBitmapFromSurface(std::make_unique<Surface>(image.color->Width(), image.color->Height(), 1));
  icon->hasAlpha = SurfaceHasAlpha(image.color.get());
  return Register(icon);
}
}  // namespace gdi

// The mask is required and the colour bitmap optional. Both are copied, so the caller still owns
// the bitmaps it passed in.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info || !gdi::BitmapOf(info->hbmMask)) return nullptr;
  if (info->hbmColor && !gdi::BitmapOf(info->hbmColor)) return nullptr;
  auto* icon = new IconObject();
  icon->isIcon = info->fIcon != 0;
  icon->hotspot = POINT{LONG(info->xHotspot), LONG(info->yHotspot)};
  icon->mask = CopyBitmap(info->hbmMask);
  icon->color = info->hbmColor ? CopyBitmap(info->hbmColor) : nullptr;
  icon->hasAlpha = SurfaceHasAlpha(gdi::SurfaceOf(icon->color));
  return Register(icon);
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  if (!gdi::IsLiveIcon(icon) || !info) return 0;
  info->fIcon = icon->isIcon;
  info->xHotspot = DWORD(icon->hotspot.x);
  info->yHotspot = DWORD(icon->hotspot.y);
  // The caller receives copies and has to delete them; the icon's own bitmaps are not handed out.
  info->hbmMask = CopyBitmap(icon->mask);
  info->hbmColor = icon->color ? CopyBitmap(icon->color) : nullptr;
  return 1;
}

HICON CopyIcon(HICON icon) {
  if (!gdi::IsLiveIcon(icon)) return nullptr;
  ICONINFO info;
  info.fIcon = icon->isIcon;
  info.xHotspot = DWORD(icon->hotspot.x);
  info.yHotspot = DWORD(icon->hotspot.y);
  // Lending the icon's own bitmaps is enough, as CreateIconIndirect copies them.
  info.hbmMask = icon->mask;
  info.hbmColor = icon->color;
  return CreateIconIndirect(&info);
}

BOOL DestroyIcon(HICON icon) {
  {
    std::lock_guard lock(iconMutex);
    // Erasing under the lock decides who frees the icon: a second call with the same handle finds
    // nothing and returns 0.
    if (!icon || !Icons().erase(icon)) return 0;
  }
  DeleteObject(icon->color);
  DeleteObject(icon->mask);
  delete icon;
  return 1;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

// Width and height 0 select the icon's natural size.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH flickerFreeBrush, UINT flags) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || !gdi::IsLiveIcon(icon)) return 0;
  gdi::Surface* mask = gdi::SurfaceOf(icon->mask);
  gdi::Surface* color = gdi::SurfaceOf(icon->color);
  if (!mask) return 0;
  // A monochrome icon keeps the AND mask over the XOR image in one bitmap of double height.
  int iw = mask->Width(), ih = color ? color->Height() : mask->Height() / 2;
  if (width == 0) width = iw;
  if (height == 0) height = ih;
  if (flags == 0) flags = DI_NORMAL;
  HDC target = hdc;
  HDC buffer = nullptr;
  HBITMAP bufferBitmap = nullptr;
  HGDIOBJ bufferOld = nullptr;
  int dx = x, dy = y;
  if (flickerFreeBrush) {
    // Compose on a background-filled bitmap, then copy it in one step.
    buffer = CreateCompatibleDC(hdc);
    bufferBitmap = CreateCompatibleBitmap(hdc, width, height);
    bufferOld = SelectObject(buffer, bufferBitmap);
    RECT r{0, 0, width, height};
    FillRect(buffer, &r, flickerFreeBrush);
    target = buffer;
    dx = dy = 0;
  }
  HDC mem = CreateCompatibleDC(hdc);
  // A 1-bit bitmap blitted to a colour target takes the text colour for 0 and the background
  // colour for 1. With black and white, SRCAND clears the pixels where the mask is 0 and keeps the
  // rest.
  COLORREF oldText = SetTextColor(target, RGB(0, 0, 0));
  COLORREF oldBk = SetBkColor(target, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(mem, icon->mask);
  // Alpha already says what is transparent, so blending skips the mask. It needs both mask and
  // image flags; DI_IMAGE alone copies the colour bitmap as it is.
  bool blend = icon->hasAlpha && (flags & DI_NORMAL) == DI_NORMAL;
  if ((flags & DI_MASK) && !blend) StretchBlt(target, dx, dy, width, height, mem, 0, 0, iw, ih, SRCAND);
  if (flags & DI_IMAGE) {
    if (color) {
      SelectObject(mem, icon->color);
      if (blend) {
        // Straight (not premultiplied) alpha: blend each pixel by its own alpha.
        DeviceContext* tdc = gdi::DcOf(target);
        gdi::Surface* d = tdc->GetSurface();
        const gdi::Region& clip = tdc->SurfaceClip();
        for (int j = 0; j < height && d; ++j) {
          // Nearest source row, widened to avoid overflow: 32 rows drawn at 48 map row 47 to 47 *
          // 32 / 48 = 31, the last one.
          int sy = int((long long)j * ih / height);
          for (int i = 0; i < width; ++i) {
            int sx = int((long long)i * iw / width);
            POINT p = tdc->ToSurface(dx + i, dy + j);
            // Pixels are written straight to the surface, past the clipping a blit would do, so
            // each one is tested here.
            if (!clip.Contains(p.x, p.y)) continue;
            std::uint32_t s = color->Row32(sy)[sx];
            std::uint32_t a = s >> 24;
            if (a == 0) continue;
            COLORREF dst = d->ColorOf(d->GetValue(p.x, p.y));
            // Adding 127 rounds to nearest: 200 over 100 at alpha 128 is (25600 + 12700 + 127) /
            // 255 = 150.
            auto mix = [&](std::uint32_t sc, std::uint32_t dc2) { return Byte((sc * a + dc2 * (255 - a) + 127) / 255); };
            COLORREF out = RGB(mix((s >> 16) & 0xFF, GetRValue(dst)), mix((s >> 8) & 0xFF, GetGValue(dst)), mix(s & 0xFF, GetBValue(dst)));
            d->SetValue(p.x, p.y, d->ValueOf(out));
          }
        }
      } else {
        // After SRCAND has blackened the opaque area, XOR puts the image in; without the mask step
        // a plain copy is used.
        StretchBlt(target, dx, dy, width, height, mem, 0, 0, iw, ih, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
      }
    } else {
      // The XOR half starts at row ih: in a 32 x 64 bitmap the AND mask fills rows 0 to 31 and the
      // image rows 32 to 63.
      StretchBlt(target, dx, dy, width, height, mem, 0, ih, iw, ih, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
    }
  }
  // The icon's bitmap must be out of the memory DC before the icon is used or destroyed elsewhere.
  SelectObject(mem, old);
  DeleteDC(mem);
  // Without a buffer the target is the caller's own DC, whose colours have to be put back.
  SetTextColor(target, oldText);
  SetBkColor(target, oldBk);
  if (buffer) {
    BitBlt(hdc, x, y, width, height, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, bufferOld);
    DeleteDC(buffer);
    DeleteObject(bufferBitmap);
  }
  return 1;
}
