// The stock icons (IDI_*) and cursors (IDC_*), drawn here: 32 x 32 colour images over masks.
#include <map>

#include <gdi/Blit.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Icon.h>
#include <gdi/Text.h>

#include "Internal.h"

namespace win {
namespace {

// Pairs a 32-bit colour bitmap with a 1-bit mask, each selected into a memory DC of its own. The
// order of use is constructor, then Shape and Text, then Finish once. Finish is what frees the DCs
// and bitmaps, so every path that builds a canvas has to end in it.
struct Canvas2 {
  HDC color = nullptr;
  HDC mask = nullptr;
  HBITMAP colorBm = nullptr;
  HBITMAP maskBm = nullptr;
  HGDIOBJ oldColor = nullptr;
  HGDIOBJ oldMask = nullptr;

  explicit Canvas2(int size) {
    colorBm = CreateBitmap(size, size, 1, 32, nullptr);
    maskBm = CreateBitmap(size, size, 1, 1, nullptr);
    color = CreateCompatibleDC(nullptr);
    mask = CreateCompatibleDC(nullptr);
    oldColor = SelectObject(color, colorBm);
    oldMask = SelectObject(mask, maskBm);
    RECT r{0, 0, size, size};
    FillRect(color, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A white (1) mask pixel over a black (0) colour pixel leaves the screen as it was, so
    // whatever no shape touches stays transparent.
    FillRect(mask, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(mask, GetStockObject(BLACK_PEN));
    // The black pen and brush write 0 into the mask, which makes a pixel opaque. The brush stays
    // selected for the canvas's whole life, so Shape swaps only the mask's pen.
    SelectObject(mask, GetStockObject(BLACK_BRUSH));
  }

  // Draws a shape: in colour with the given pen and brush colours, opaque in the mask.
  template <class F>
  void Shape(COLORREF pen, COLORREF brush, int penWidth, F draw) {
    HPEN p = CreatePen(PS_SOLID, penWidth, pen);
    HBRUSH b = CreateSolidBrush(brush);
    HPEN mp = CreatePen(PS_SOLID, penWidth, 0);
    HGDIOBJ op = SelectObject(color, p), ob = SelectObject(color, b);
    HGDIOBJ omp = SelectObject(mask, mp);
    draw(color);
    draw(mask);
    // The old objects go back first, because a pen or brush must not be deleted while a DC still
    // has it selected.
    SelectObject(color, op);
    SelectObject(color, ob);
    SelectObject(mask, omp);
    DeleteObject(p);
    DeleteObject(b);
    DeleteObject(mp);
  }

  // Draws into the colour bitmap only and leaves the mask alone, so the text must lie inside a
  // shape already drawn. A negative height asks for the character height instead of the cell
  // height.
  void Text(const char* text, COLORREF colour, int height, const RECT& r) {
    HFONT f = CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
    HGDIOBJ of = SelectObject(color, f);
    SetBkMode(color, TRANSPARENT);
    SetTextColor(color, colour);
    RECT t = r;
    DrawText(color, text, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(color, of);
    DeleteObject(f);
  }

  // Ends the canvas. The bitmaps must leave their DCs before CreateIconIndirect reads them, and
  // since it makes its own copies, both originals are deleted afterwards. Nothing may be drawn on
  // the canvas after this.
  HICON Finish(bool icon, POINT hotspot) {
    SelectObject(color, oldColor);
    SelectObject(mask, oldMask);
    DeleteDC(color);
    DeleteDC(mask);
    ICONINFO info;
    info.fIcon = icon;
    info.xHotspot = DWORD(hotspot.x);
    info.yHotspot = DWORD(hotspot.y);
    info.hbmColor = colorBm;
    info.hbmMask = maskBm;
    HICON result = CreateIconIndirect(&info);
    DeleteObject(colorBm);
    DeleteObject(maskBm);
    return result;
  }
};

HICON MakeIcon(int id) {
  Canvas2 c(32);
  switch (id) {
    case IDI_HAND:
      c.Shape(RGB(128, 0, 0), RGB(255, 0, 0), 1, [](HDC dc) { Ellipse(dc, 2, 2, 30, 30); });
      c.Shape(RGB(255, 255, 255), RGB(255, 255, 255), 3, [](HDC dc) {
        if (dc) {
          MoveToEx(dc, 10, 10, nullptr);
          LineTo(dc, 22, 22);
          MoveToEx(dc, 22, 10, nullptr);
          LineTo(dc, 10, 22);
        }
      });
      break;
    case IDI_QUESTION:
    case IDI_ASTERISK:
      c.Shape(RGB(0, 0, 0), RGB(255, 255, 255), 1, [](HDC dc) {
        Ellipse(dc, 1, 1, 29, 25);
        POINT tail[3] = {{8, 21}, {6, 30}, {15, 23}};
        Polygon(dc, tail, 3);
      });
      // The text box equals the ellipse's box, so the letter is centred in the balloon and the
      // tail below does not pull it down.
      c.Text(id == IDI_QUESTION ? "?" : "i", RGB(0, 0, 255), -20, RECT{1, 1, 29, 25});
      break;
    case IDI_EXCLAMATION:
      c.Shape(RGB(0, 0, 0), RGB(255, 255, 0), 1, [](HDC dc) {
        POINT tri[3] = {{15, 1}, {30, 29}, {1, 29}};
        Polygon(dc, tri, 3);
      });
      // The box starts at y 7 to push the mark down: its middle is (7 + 29) / 2 = 18, where the
      // triangle is wider than near its tip.
      c.Text("!", RGB(0, 0, 0), -20, RECT{1, 7, 30, 29});
      break;
    default:  // application and the logo: a small window
      c.Shape(RGB(0, 0, 0), RGB(255, 255, 255), 1, [](HDC dc) { Rectangle(dc, 2, 4, 30, 28); });
      // Rectangle leaves out its right and bottom edges, so the frame covers columns 2 to 29 and
      // this bar columns 3 to 28, just inside the outline. It must be drawn second or the white
      // fill would cover it.
      c.Shape(RGB(0, 0, 128), RGB(0, 0, 128), 1, [](HDC dc) { Rectangle(dc, 3, 5, 29, 10); });
      break;
  }
  return c.Finish(true, POINT{16, 16});
}

HCURSOR MakeCursor(int id) {
  Canvas2 c(32);
  POINT hot{0, 0};
  // Draws separate line segments in one colour. LineTo leaves out the end point, so the one-pixel
  // shapes name an end one further on: the I-beam's bar from 13 to 20 paints 13 to 19, centred on
  // the hotspot column 16.
  auto lines = [&](std::initializer_list<std::pair<POINT, POINT>> segs, COLORREF colour, int width) {
    c.Shape(colour, colour, width, [&](HDC dc) {
      for (auto& s : segs) {
        MoveToEx(dc, s.first.x, s.first.y, nullptr);
        LineTo(dc, s.second.x, s.second.y);
      }
    });
  };
  switch (id) {
    case IDC_IBEAM:
      hot = POINT{16, 16};
      lines({{{13, 6}, {20, 6}}, {{16, 6}, {16, 26}}, {{13, 26}, {20, 26}}}, RGB(0, 0, 0), 1);
      break;
    case IDC_CROSS:
      hot = POINT{16, 16};
      lines({{{16, 4}, {16, 29}}, {{4, 16}, {29, 16}}}, RGB(0, 0, 0), 1);
      break;
    case IDC_SIZEWE:
      hot = POINT{16, 16};
      lines({{{5, 16}, {28, 16}}, {{5, 16}, {9, 12}}, {{5, 16}, {9, 20}}, {{27, 16}, {23, 12}}, {{27, 16}, {23, 20}}}, RGB(0, 0, 0), 2);
      break;
    case IDC_SIZENS:
      hot = POINT{16, 16};
      lines({{{16, 5}, {16, 28}}, {{16, 5}, {12, 9}}, {{16, 5}, {20, 9}}, {{16, 27}, {12, 23}}, {{16, 27}, {20, 23}}}, RGB(0, 0, 0), 2);
      break;
    case IDC_SIZENWSE:
      hot = POINT{16, 16};
      lines({{{7, 7}, {25, 25}}, {{7, 7}, {7, 13}}, {{7, 7}, {13, 7}}, {{25, 25}, {25, 19}}, {{25, 25}, {19, 25}}}, RGB(0, 0, 0), 2);
      break;
    case IDC_SIZENESW:
      hot = POINT{16, 16};
      lines({{{25, 7}, {7, 25}}, {{25, 7}, {19, 7}}, {{25, 7}, {25, 13}}, {{7, 25}, {7, 19}}, {{7, 25}, {13, 25}}}, RGB(0, 0, 0), 2);
      break;
    case IDC_SIZE:
    case IDC_SIZEALL:
      hot = POINT{16, 16};
      lines({{{16, 4}, {16, 28}}, {{4, 16}, {28, 16}}}, RGB(0, 0, 0), 2);
      break;
    case IDC_NO:
      hot = POINT{16, 16};
      c.Shape(RGB(255, 0, 0), RGB(255, 255, 255), 3, [](HDC dc) {
        Ellipse(dc, 6, 6, 27, 27);
        MoveToEx(dc, 10, 10, nullptr);
        LineTo(dc, 23, 23);
      });
      break;
    case IDC_WAIT:
      hot = POINT{16, 16};
      c.Shape(RGB(0, 0, 0), RGB(255, 255, 255), 1, [](HDC dc) {
        // The two triangles of the hourglass meet at (16, 16), which is also the hotspot.
        POINT top[3] = {{9, 5}, {23, 5}, {16, 16}};
        POINT bottom[3] = {{16, 16}, {23, 27}, {9, 27}};
        Polygon(dc, top, 3);
        Polygon(dc, bottom, 3);
      });
      break;
    case IDC_UPARROW:
      // The hotspot is the tip, the point where all three lines start.
      hot = POINT{16, 2};
      lines({{{16, 2}, {16, 28}}, {{16, 2}, {10, 10}}, {{16, 2}, {22, 10}}}, RGB(0, 0, 0), 2);
      break;
    default:  // the arrow (also for the hand, help and app-starting cursors)
      c.Shape(RGB(0, 0, 0), RGB(255, 255, 255), 1, [](HDC dc) {
        // The first corner is the tip at (0, 0), matching the initial value of hot. Moving the
        // arrow means moving the hotspot too.
        POINT arrow[7] = {{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}};
        Polygon(dc, arrow, 7);
      });
      break;
  }
  return c.Finish(false, hot);
}

}  // namespace

// Draws each icon on first request and then hands out the same handle, so callers share it and
// must not destroy it. Ids outside the list return null before the map is touched. The map is
// never deleted, so it stays usable during program exit.
HICON StockIcon(int id) {
  static std::map<int, HICON>* cache = new std::map<int, HICON>();
  switch (id) {
    case IDI_APPLICATION: case IDI_HAND: case IDI_QUESTION: case IDI_EXCLAMATION: case IDI_ASTERISK:
    case IDI_WINLOGO:
      break;
    default: return nullptr;
  }
  HICON& slot = (*cache)[id];
  // A new map entry starts as null, and a failed MakeIcon leaves it null, so the next call tries
  // again.
  if (!slot) slot = MakeIcon(id);
  return slot;
}

HCURSOR StockCursor(int id) {
  static std::map<int, HCURSOR>* cache = new std::map<int, HCURSOR>();
  // Only the range is checked. An id inside it without a case in MakeCursor gets the arrow, cached
  // under its own id.
  if (id < IDC_ARROW || id > IDC_HELP) return nullptr;
  HCURSOR& slot = (*cache)[id];
  if (!slot) slot = MakeCursor(id);
  return slot;
}

}  // namespace win
