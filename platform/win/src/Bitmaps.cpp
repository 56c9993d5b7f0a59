// Bitmaps by resource. The system's bitmaps are drawn as .bmp files in the window layer's own
// resources (res/BITMAP/<number>.bmp) and loaded from there like any module's bitmap.
#include <win/Bitmaps.h>

#include <gdi/Dib.h>
#include <rtl/Exceptions.h>
#include <rtl/Resources.h>

#include <cstdint>
#include <cstring>

namespace {

HBITMAP BitmapFromResource(HMODULE module, const TResName& name) {
  HRSRC res = FindResource(module, name, RT_BITMAP);
  if (!res) return nullptr;
  const auto* data = static_cast<const Byte*>(LockResource(LoadResource(module, res)));
  std::size_t size = SizeofResource(module, res);
  if (!data || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size) return nullptr;
  std::size_t infoSize = BitmapInfoSize(header);
  if (infoSize > size) return nullptr;
  try {
    return gdi::CreateBitmapFromSurface(gdi::SurfaceFromDib(data, infoSize, data + infoSize, size - infoSize));
  } catch (const Exception&) {
    return nullptr;  // not a readable DIB
  }
}

}  // namespace

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (!instance) {
    // The system's bitmaps live in this layer's own module.
    if (!IS_INTRESOURCE(name)) return nullptr;
    return BitmapFromResource(CurrentModuleHandle(), TResName(int(std::uintptr_t(name))));
  }
  return BitmapFromResource(instance, IS_INTRESOURCE(name) ? TResName(int(std::uintptr_t(name))) : TResName(name));
}

HBITMAP LoadBitmap(HINSTANCE instance, int id) { return LoadBitmap(instance, MAKEINTRESOURCE(id)); }
