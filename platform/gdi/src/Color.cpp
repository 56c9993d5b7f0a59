// The system colours (the classic Windows scheme) and TColor conversion.
#include <gdi/Color.h>
#include <gdi/Objects.h>

#include <atomic>
#include <mutex>

#include "Internal.h"

EInvalidGraphic::~EInvalidGraphic() = default;
EInvalidGraphicOperation::~EInvalidGraphicOperation() = default;
EOutOfResources::~EOutOfResources() = default;

namespace {

COLORREF sysColors[SYS_COLOR_COUNT] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(192, 192, 192),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
    RGB(192, 192, 192),  // (unused)
    RGB(0, 0, 128),      // hot-tracked item
    RGB(16, 132, 208),   // active caption gradient
    RGB(181, 181, 181),  // inactive caption gradient
};

HBRUSH sysBrushes[SYS_COLOR_COUNT] = {};
std::mutex sysMutex;
std::atomic<unsigned> sysColorsChanges{0};

}  // namespace

COLORREF GetSysColor(int index) {
  if (index < 0 || index >= SYS_COLOR_COUNT) return 0;
  return sysColors[index];
}

BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors) {
  if (count < 0 || (count > 0 && (!indexes || !colors))) return 0;
  std::lock_guard lock(sysMutex);
  for (int i = 0; i < count; ++i) {
    int index = indexes[i];
    if (index < 0 || index >= SYS_COLOR_COUNT) continue;
    sysColors[index] = colors[i] & 0xFFFFFF;
    if (sysBrushes[index]) gdi::SetSolidBrushColor(sysBrushes[index], sysColors[index]);
  }
  if (count > 0) sysColorsChanges.fetch_add(1);
  return 1;
}

unsigned GetSysColorsChangeCount() { return sysColorsChanges.load(); }

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= SYS_COLOR_COUNT) return nullptr;
  std::lock_guard lock(sysMutex);
  if (!sysBrushes[index]) {
    sysBrushes[index] = CreateSolidBrush(sysColors[index]);
    gdi::MakeStock(sysBrushes[index]);
  }
  return sysBrushes[index];
}

COLORREF ColorToRGB(TColor color) {
  if (color < 0) return GetSysColor(color & 0xFF);
  return COLORREF(color);
}
