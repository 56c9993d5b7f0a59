// A memory context over a 32-bit DIB section, with helpers to read pixels back.
#pragma once
#include <gdi/Gdi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Gives a test a drawing target whose pixels it can read back directly. The constructor makes a
// DIB section, selects it into a memory context and fills it white; the destructor puts the old
// object back before it deletes the bitmap and the context. Tests draw through dc, while At,
// Snapshot and Noise go to the surface behind the bitmap. Row and Column turn a line of pixels
// into text, so that a failed comparison shows the shape.
struct Canvas32 {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width, height;
  std::uint32_t* bits = nullptr;

  Canvas32(int w, int h, int bpp = 32, bool topDown = true) : width(w), height(h) {
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[256];
    } info{};
    info.header.biWidth = w;
    // A negative height makes the DIB top-down, with row 0 first in memory; a positive one stores
    // the bottom row first.
    info.header.biHeight = topDown ? -h : h;
    info.header.biBitCount = Word(bpp);
    if (bpp <= 8) {
      auto table = gdi::DefaultColorTable(bpp);
      std::copy(table.begin(), table.end(), info.colors);
    }
    void* p = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<std::uint32_t*>(p);
    old = SelectObject(dc, bitmap);
    Clear(RGB(255, 255, 255));
  }
  ~Canvas32() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Clear(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, width, height};
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only if the context has a clip region, so with 0 there is nothing to
    // put back at the end.
    int had = GetClipRgn(dc, saved);
    SelectClipRgn(dc, nullptr);
    POINT vo, wo;
    SetViewportOrgEx(dc, 0, 0, &vo);
    SetWindowOrgEx(dc, 0, 0, &wo);
    FillRect(dc, &r, b);
    SetViewportOrgEx(dc, vo.x, vo.y, nullptr);
    SetWindowOrgEx(dc, wo.x, wo.y, nullptr);
    if (had == 1) SelectClipRgn(dc, saved);
    DeleteObject(saved);
    DeleteObject(b);
  }
  // The colour at a surface position (ignores origins and clipping).
  COLORREF At(int x, int y) const {
    gdi::Surface* s = gdi::SurfaceOf(bitmap);
    return s->ColorOf(s->GetValue(x, y));
  }
  std::vector<Byte> Snapshot() const {
    gdi::Surface* s = gdi::SurfaceOf(bitmap);
    return std::vector<Byte>(s->Bits(), s->Bits() + s->SizeInBytes());
  }
  // One character per pixel of a row: '#' where the colour is c, '.' elsewhere.
  std::string Row(int y, int x0, int x1, COLORREF c) const {
    std::string out;
    for (int x = x0; x < x1; ++x) out += At(x, y) == c ? '#' : '.';
    return out;
  }
  std::string Column(int x, int y0, int y1, COLORREF c) const {
    std::string out;
    for (int y = y0; y < y1; ++y) out += At(x, y) == c ? '#' : '.';
    return out;
  }
  void Noise(unsigned seed) {
    gdi::Surface* s = gdi::SurfaceOf(bitmap);
    std::uint32_t v = seed;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        v = v * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after a short period, so they are shifted out.
        // The same seed gives the same pixels.
        s->SetValue(x, y, v >> 8);
      }
  }
};

// Selects an object for the life of the scope and deletes it afterwards.
struct Selected {
  HDC dc;
  HGDIOBJ object, old;
  Selected(HDC d, HGDIOBJ o) : dc(d), object(o), old(SelectObject(d, o)) {}
  // The old object goes back first, so that the object is no longer selected when it is deleted.
  ~Selected() {
    SelectObject(dc, old);
    DeleteObject(object);
  }
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
