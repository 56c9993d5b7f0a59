// 3-D borders (DrawEdge, Frame3D) and the standard frame controls: buttons, check boxes,
// radio buttons, scroll arrows, combo arrow, size grip, caption buttons and menu marks.
#include <gdi/Draw.h>

#include <algorithm>

#include "Raster.h"

namespace {

// Fills [l, r) x [t, b) in logical coordinates with a colour, plainly.
void Solid(HDC hdc, int l, int t, int r, int b, COLORREF color) {
  DeviceContext* dc = gdi::DcOf(hdc);
  // Empty and inverted rectangles are dropped here, so Ring and Arrow can pass strips from tiny
  // rectangles without checking them first.
  if (!dc || r <= l || b <= t) return;
  gdi::Painter pt(*dc);
  if (!pt.Ok()) return;
  // Both corners are converted, not one corner plus a size, so the extent handed to FillRect is in
  // surface units.
  POINT a = dc->ToSurface(l, t), c = dc->ToSurface(r, b);
  pt.FillRect(RECT{a.x, a.y, c.x, c.y}, pt.SolidPaint(color), 0xF0);
}

void Dot(HDC hdc, int x, int y, COLORREF color) { Solid(hdc, x, y, x + 1, y + 1, color); }

// One ring of a 3-D border: top and left lines in tl, right and bottom in br (which owns the
// top-right and bottom-left corners).
void Ring(HDC hdc, const RECT& r, UINT flags, COLORREF tl, COLORREF br) {
  // The top line stops one pixel short of the right edge and the left line one short of the
  // bottom. For a 10 by 10 rectangle at 0,0 the top covers x 0 to 8, and the right line covers x 9
  // from y 0 to 9.
  if (flags & BF_TOP) Solid(hdc, r.left, r.top, r.right - 1, r.top + 1, tl);
  if (flags & BF_LEFT) Solid(hdc, r.left, r.top, r.left + 1, r.bottom - 1, tl);
  if (flags & BF_RIGHT) Solid(hdc, r.right - 1, r.top, r.right, r.bottom, br);
  if (flags & BF_BOTTOM) Solid(hdc, r.left, r.bottom - 1, r.right, r.bottom, br);
}

// Moves in just the sides named by the flags, matching what Ring painted with the same flags. A
// side without a line stays put, so the next ring or the middle fill reaches right up to it.
void Shrink(RECT& r, UINT flags) {
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

COLORREF Sys(int index) { return GetSysColor(index); }

// Rows of a glyph given as strings ('#' painted), drawn centred in rect.
void Glyph(HDC hdc, const RECT& r, const std::vector<const char*>& rows, COLORREF color, int dx = 0, int dy = 0) {
  int h = int(rows.size()), w = 0;
  // The longest row sets the width, and the paint loop stops at each row's terminator, so rows may
  // differ in length.
  for (const char* s : rows) w = std::max<int>(w, int(std::char_traits<char>::length(s)));
  // Nothing clips the glyph to the rectangle: 7 columns in a 5-pixel width give (5 - 7) / 2 = -1
  // and start one pixel outside it.
  int x0 = r.left + (r.right - r.left - w) / 2 + dx, y0 = r.top + (r.bottom - r.top - h) / 2 + dy;
  for (int j = 0; j < h; ++j)
    for (int i = 0; rows[std::size_t(j)][i]; ++i)
      if (rows[std::size_t(j)][i] == '#') Dot(hdc, x0 + i, y0 + j, color);
}

// A triangle arrow pointing in a direction (0 up, 1 down, 2 left, 3 right) sized to rect.
void Arrow(HDC hdc, const RECT& r, int dir, COLORREF color, int dx, int dy) {
  int s = std::min(r.right - r.left, r.bottom - r.top);
  // The | 1 makes the base odd so that the triangle narrows by two to a one-pixel tip. For s = 16
  // the base is 7, the depth 4 and the lines are 7, 5, 3 and 1 long; for s = 13 the base is 5 and
  // the depth 3.
  int base = std::max(1, ((s * 7) / 16) | 1);  // 7 for a 16-pixel button
  int depth = (base + 1) / 2;
  bool vertical = dir <= 1;
  int w = vertical ? base : depth, h = vertical ? depth : base;
  int x0 = r.left + (r.right - r.left - w) / 2 + dx, y0 = r.top + (r.bottom - r.top - h) / 2 + dy;
  // Line k = 0 is the base and the last one is the tip. Up and left therefore count back from the
  // far side of the box, while down and right start at x0, y0.
  for (int k = 0; k < depth; ++k) {
    int len = base - 2 * k;
    if (len <= 0) break;
    switch (dir) {
      case 0: Solid(hdc, x0 + k, y0 + depth - 1 - k, x0 + k + len, y0 + depth - k, color); break;
      case 1: Solid(hdc, x0 + k, y0 + k, x0 + k + len, y0 + k + 1, color); break;
      case 2: Solid(hdc, x0 + depth - 1 - k, y0 + k, x0 + depth - k, y0 + k + len, color); break;
      default: Solid(hdc, x0 + k, y0 + k, x0 + k + 1, y0 + k + len, color); break;
    }
  }
}

const std::vector<const char*> kCheck{"      #", "     ##", "#   ###", "## ### ", "#####  ", " ###   ", "  #    "};

// Paints border and face, and leaves r as the area inside the border, because BF_ADJUST writes it
// back. DrawFrameControl centres caption glyphs in that reduced rectangle.
void DrawButtonFace(HDC hdc, RECT& r, UINT state) {
  if (state & DFCS_FLAT) {
    // With BF_FLAT the choice of ring picks the colour: the outer ring is drawn in COLOR_BTNSHADOW
    // and the inner one in COLOR_BTNFACE. A pressed or checked flat button thus gets a visible
    // outline, while an idle one blends into its face. One ring takes one pixel per side, against
    // two for the other styles.
    DrawEdge(hdc, &r, (state & (DFCS_PUSHED | DFCS_CHECKED)) ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
             BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST);
  } else if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
    DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
  } else {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST);
  }
  if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED)) {
    // The checked look: a dither of highlight and face.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (((x + y) & 1) == 0) Dot(hdc, x, y, Sys(COLOR_BTNHIGHLIGHT));
  }
}

void DrawCheckBox(HDC hdc, const RECT& area, UINT state) {
  // The box is at most 13 pixels and shrinks with a smaller area. In a 20 by 16 area it is 13
  // wide, offset by 3 and 1.
  int s = std::min({13, area.right - area.left, area.bottom - area.top});
  RECT box{area.left + (area.right - area.left - s) / 2, area.top + (area.bottom - area.top - s) / 2, 0, 0};
  box.right = box.left + s;
  box.bottom = box.top + s;
  bool grey = state & (DFCS_INACTIVE | DFCS_PUSHED);
  // The flat border is one pixel and the sunken one two, so a 13-pixel box keeps an interior of 11
  // or 9 pixels. The 7 by 7 check mark fits both.
  if (state & (DFCS_FLAT | DFCS_MONO)) {
    Ring(hdc, box, BF_RECT, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    InflateRect(&box, -1, -1);
  } else {
    DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  // The interior is filled here and not through BF_MIDDLE, since DrawEdge would use the face
  // colour whatever the state.
  Solid(hdc, box.left, box.top, box.right, box.bottom, Sys(grey ? COLOR_BTNFACE : COLOR_WINDOW));
  // The dither has to come after the fill and before the mark, or it would be covered or would
  // punch holes in the mark.
  if ((state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED)) {
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (((x + y) & 1) == 0) Dot(hdc, x, y, Sys(COLOR_BTNHIGHLIGHT));
  }
  if (state & DFCS_CHECKED)
    Glyph(hdc, box, kCheck, Sys((state & DFCS_INACTIVE) || (state & DFCS_BUTTON3STATE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT));
}

void DrawRadio(HDC hdc, const RECT& area, UINT state) {
  int s = std::min({12, area.right - area.left, area.bottom - area.top});
  int x0 = area.left + (area.right - area.left - s) / 2, y0 = area.top + (area.bottom - area.top - s) / 2;
  // The centre lies between pixels when s is even: s = 12 gives c = 5.5 and a radius of 6. Pixel
  // (0, 0) has d2 = 60.5, above 36, and is skipped, leaving the background; pixel (0, 5) has 30.5,
  // above 25, and falls in the outer ring.
  double c = (s - 1) / 2.0, rOuter = s / 2.0;
  bool grey = state & (DFCS_INACTIVE | DFCS_PUSHED);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      double dx = x - c, dy = y - c, d2 = dx * dx + dy * dy;
      if (d2 > rOuter * rOuter) continue;
      bool upperLeft = dx + dy < 0;
      COLORREF color;
      if (d2 > (rOuter - 1) * (rOuter - 1)) color = Sys(upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
      else if (d2 > (rOuter - 2) * (rOuter - 2) && !(state & DFCS_FLAT)) color = Sys(upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
      else color = Sys(grey ? COLOR_BTNFACE : COLOR_WINDOW);
      // The mark grows with the control. For s = 12 its radius is 2.5, so d2 may reach 6.25, which
      // selects the 4 by 4 block of pixels 4 to 7 in both directions.
      if ((state & DFCS_CHECKED) && d2 <= (s / 6.0 + 0.5) * (s / 6.0 + 0.5))
        color = Sys(state & DFCS_INACTIVE ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
      Dot(hdc, x0 + x, y0 + y, color);
    }
}

}  // namespace

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  if (!gdi::DcOf(hdc) || !rect) return 0;
  // Work is done on a copy; the caller's rectangle changes only at the end, when BF_ADJUST is set.
  RECT r = *rect;
  UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  COLORREF otl = 0, obr = 0, itl = 0, ibr = 0;
  // BF_MONO wins over BF_FLAT, and both ignore whether the edge is raised or sunken. BF_SOFT
  // matters only when neither is set.
  if (flags & BF_MONO) {
    otl = obr = Sys(COLOR_WINDOWFRAME);
    itl = ibr = Sys(COLOR_WINDOW);
  } else if (flags & BF_FLAT) {
    otl = obr = Sys(COLOR_BTNSHADOW);
    itl = ibr = Sys(COLOR_BTNFACE);
  } else {
    // BF_SOFT swaps the top-left colours between the outer and inner ring; the bottom-right
    // colours stay as they are.
    bool soft = flags & BF_SOFT;
    if (outer & BDR_RAISEDOUTER) {
      otl = Sys(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT);
      obr = Sys(COLOR_3DDKSHADOW);
    } else if (outer & BDR_SUNKENOUTER) {
      otl = Sys(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
      obr = Sys(COLOR_BTNHIGHLIGHT);
    }
    if (inner & BDR_RAISEDINNER) {
      itl = Sys(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
      ibr = Sys(COLOR_BTNSHADOW);
    } else if (inner & BDR_SUNKENINNER) {
      itl = Sys(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW);
      ibr = Sys(COLOR_3DLIGHT);
    }
  }
  // A diagonal replaces the rings: this branch returns before the middle fill and the adjustment,
  // so BF_MIDDLE and BF_ADJUST have no effect with it.
  if (flags & BF_DIAGONAL) {
    // A diagonal edge from one corner of the rectangle to the opposite one.
    HPEN pen = CreatePen(PS_SOLID, 1, outer ? obr : ibr);
    HGDIOBJ old = SelectObject(hdc, pen);
    // These constants combine several bits, so the whole value must match; a plain bit test would
    // succeed on BF_DIAGONAL alone.
    bool up = (flags & BF_DIAGONAL_ENDTOPRIGHT) == BF_DIAGONAL_ENDTOPRIGHT ||
              (flags & BF_DIAGONAL_ENDBOTTOMLEFT) == BF_DIAGONAL_ENDBOTTOMLEFT;
    if (up) {
      // LineTo leaves out its end point, so the target lies one step past the corner. For a 10 by
      // 10 rectangle at 0,0 the line aims at (10, -1) and its last pixel is (9, 0).
      MoveToEx(hdc, r.left, r.bottom - 1, nullptr);
      LineTo(hdc, r.right, r.top - 1);
    } else {
      MoveToEx(hdc, r.left, r.top, nullptr);
      LineTo(hdc, r.right, r.bottom);
    }
    // The pen must be deselected before it is deleted.
    SelectObject(hdc, old);
    DeleteObject(pen);
    return 1;
  }
  if (outer) {
    Ring(hdc, r, flags, otl, obr);
    Shrink(r, flags);
  }
  // The inner ring uses the rectangle already reduced by the outer one; with no outer bits it sits
  // on the outermost pixels.
  if (inner) {
    Ring(hdc, r, flags, itl, ibr);
    Shrink(r, flags);
  }
  if (flags & BF_MIDDLE)
    Solid(hdc, r.left, r.top, r.right, r.bottom, Sys((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
  return 1;
}

void Frame3D(HDC hdc, RECT& rect, COLORREF topColor, COLORREF bottomColor, int width) {
  COLORREF top = ColorToRGB(TColor(topColor)), bottom = ColorToRGB(TColor(bottomColor));
  // On return rect is the area inside the frame. The loop also stops once nothing is left: a width
  // of 5 on a 4 by 4 rectangle draws two rings.
  for (int i = 0; i < width && rect.right > rect.left && rect.bottom > rect.top; ++i) {
    Ring(hdc, rect, BF_RECT, top, bottom);
    InflateRect(&rect, -1, -1);
  }
}

BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state) {
  if (!gdi::DcOf(hdc) || !rect) return 0;
  RECT r = *rect;
  switch (type) {
    case DFC_BUTTON: {
      // The low five bits hold the button kind. A plain check box has none of them set, so it is
      // reached through the last branch, together with DFCS_BUTTON3STATE.
      UINT kind = state & 0x1F;
      if (kind & DFCS_BUTTONPUSH) {
        DrawButtonFace(hdc, r, state);
      } else if (kind & DFCS_BUTTONRADIO) {
        DrawRadio(hdc, r, state);
      } else if (kind == DFCS_BUTTONRADIOMASK || kind == DFCS_BUTTONRADIOIMAGE) {
        DrawRadio(hdc, r, state);
      } else {
        DrawCheckBox(hdc, r, state);
      }
      break;
    }
    case DFC_SCROLL:
    case DFC_CAPTION: {
      UINT part = state & 0xFF;
      // Scroll and caption part numbers overlap, so the type has to be tested along with the part.
      if (type == DFC_SCROLL && (part == DFCS_SCROLLSIZEGRIP || part == DFCS_SCROLLSIZEGRIPRIGHT)) {
        Solid(hdc, r.left, r.top, r.right, r.bottom, Sys(COLOR_BTNFACE));
        // Three pairs of diagonal lines in the lower-right corner.
        int s = std::min(r.right - r.left, r.bottom - r.top);
        // k is the distance of a diagonal from the lower-right corner, in a cycle of one
        // highlight, two shadow and one gap. For s = 16, k runs from 0 to 14 and gives four such
        // groups.
        for (int k = 0; k < s - 1; ++k) {
          int phase = k % 4;
          if (phase == 3) continue;
          COLORREF c = phase == 0 ? Sys(COLOR_BTNHIGHLIGHT) : Sys(COLOR_BTNSHADOW);
          for (int j = 0; j <= k; ++j) Dot(hdc, r.right - 1 - k + j, r.bottom - 1 - j, c);
        }
        break;
      }
      // Arrows are sized from the full button, so a 16-pixel one gets the 7-pixel base; the next
      // call shrinks r.
      const RECT whole = r;
      DrawButtonFace(hdc, r, state & ~DFCS_CHECKED);
      int off = (state & DFCS_PUSHED) ? 1 : 0;
      COLORREF ink = Sys(COLOR_BTNTEXT);
      auto drawGlyph = [&](COLORREF color, int dx, int dy) {
        if (type == DFC_SCROLL) {
          // Parts other than up, left and right, the combo box button among them, get the down
          // arrow.
          int dir = part == DFCS_SCROLLUP ? 0 : part == DFCS_SCROLLLEFT ? 2 : part == DFCS_SCROLLRIGHT ? 3 : 1;
          Arrow(hdc, whole, dir, color, dx, dy);
          return;
        }
        switch (part) {
          case DFCS_CAPTIONCLOSE:
            Glyph(hdc, r, {"##    ##", " ##  ## ", "  ####  ", "   ##   ", "  ####  ", " ##  ## ", "##    ##"}, color, dx, dy);
            break;
          // The blank rows count towards the centred height and so push the bar to the bottom.
          case DFCS_CAPTIONMIN: Glyph(hdc, r, {"      ", "      ", "      ", "      ", "      ", "######", "######"}, color, dx, dy); break;
          case DFCS_CAPTIONMAX:
            Glyph(hdc, r, {"#########", "#########", "#       #", "#       #", "#       #", "#       #", "#########"}, color, dx, dy);
            break;
          case DFCS_CAPTIONRESTORE:
            Glyph(hdc, r, {"  ######", "  ######", "  #    #", "###### #", "###### #", "#    ###", "#    #  ", "######  "}, color, dx, dy);
            break;
          default:
            Glyph(hdc, r, {" #### ", "##  ##", "    ##", "   ## ", "  ##  ", "      ", "  ##  "}, color, dx, dy);
            break;
        }
      };
      if (state & DFCS_INACTIVE) {
        // The highlight copy goes first, one pixel down and right, so that the shadow copy covers
        // it and leaves an engraved rim.
        drawGlyph(Sys(COLOR_BTNHIGHLIGHT), off + 1, off + 1);
        drawGlyph(Sys(COLOR_BTNSHADOW), off, off);
      } else {
        drawGlyph(ink, off, off);
      }
      break;
    }
    case DFC_MENU: {
      Solid(hdc, r.left, r.top, r.right, r.bottom, RGB(255, 255, 255));
      UINT part = state & 0xFF;
      // DFCS_MENUARROWRIGHT is the submenu arrow for right-to-left menus, hence direction 2, left.
      // DFCS_MENUARROW is zero and takes the final branch, pointing right.
      if (part == DFCS_MENUCHECK) Glyph(hdc, r, kCheck, RGB(0, 0, 0));
      else if (part == DFCS_MENUBULLET) Glyph(hdc, r, {" ## ", "####", "####", " ## "}, RGB(0, 0, 0));
      else Arrow(hdc, r, part == DFCS_MENUARROWRIGHT ? 2 : 3, RGB(0, 0, 0), 0, 0);
      break;
    }
    default:
      return 0;
  }
  // The caller's rectangle shrinks by a fixed 2 pixels per side, whatever border was drawn; an
  // unknown type has already returned 0 and leaves it untouched.
  if (state & DFCS_ADJUSTRECT) InflateRect(rect, -2, -2);
  return 1;
}
