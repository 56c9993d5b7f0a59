// Block transfers: PatBlt, BitBlt, StretchBlt, MaskBlt, TransparentBlt and AlphaBlend, on
// rows of values with the general ternary raster operation.
#include <gdi/Blit.h>

#include <algorithm>
#include <cmath>

#include "Raster.h"

using gdi::Paint;
using gdi::Painter;
using gdi::Surface;

namespace {

// Bit i of rop3 is the result for the inputs pattern (4), source (2) and destination (1). The code
// needs the source when the half with source 1 differs from the half with source 0. For 0xF0 both
// halves are 0x30, so it does not; for 0xCC they are 0x33 and 0.
bool UsesSource(unsigned rop3) { return ((rop3 & 0xCC) >> 2) != (rop3 & 0x33); }
// The same test on the pattern bit: 0x5A gives 5 against 0x0A and needs the brush, while 0xCC
// gives 0x0C twice and does not.
bool UsesPattern(unsigned rop3) { return ((rop3 & 0xF0) >> 4) != (rop3 & 0x0F); }

// Converts source values to destination values by the rules between depths.
class Converter {
public:
  // Picks the conversion once, so that Convert only switches on the kind per row. Both contexts
  // must have a surface, and the references kept here tie the converter to the life of those
  // surfaces.
  Converter(DeviceContext& src, DeviceContext& dst) : s_(*src.GetSurface()), d_(*dst.GetSurface()) {
    if (s_.IsMonochrome() && !d_.IsMonochrome()) {
      kind_ = Kind::MonoToColor;
      // Entry 0 is the destination's text colour and entry 1 its background colour, so 0 bits of a
      // monochrome source come out as text.
      table_ = {dst.ValueOf(dst.State().textColor), dst.ValueOf(dst.State().bkColor)};
    } else if (!s_.IsMonochrome() && d_.IsMonochrome()) {
      kind_ = Kind::ColorToMono;
      // Only pixels equal to the source context's background colour become 1; the others become 0.
      srcBk_ = src.ValueOf(src.State().bkColor);
    } else if (s_.IsMonochrome() && d_.IsMonochrome()) {
      kind_ = Kind::Raw;
    } else if (!s_.IsIndexed() && !d_.IsIndexed()) {
      kind_ = Kind::Raw;
    } else if (s_.IsIndexed()) {
      kind_ = Kind::Table;
      // One entry for each possible source value, so a colour match is made at most 256 times for
      // an 8-bit source instead of once per pixel.
      for (std::size_t i = 0; i < (std::size_t(1) << s_.Bpp()); ++i)
        table_.push_back(d_.ValueOf(s_.ColorOf(std::uint32_t(i))));
    } else {
      kind_ = Kind::Nearest;
    }
  }
  void Convert(std::uint32_t* v, int n) const {
    switch (kind_) {
      case Kind::Raw: return;
      case Kind::MonoToColor:
      case Kind::Table:
        // The table size is a power of two (2, or 2 to the source depth), so the mask keeps the
        // index inside the table.
        for (int i = 0; i < n; ++i) v[i] = table_[v[i] & (table_.size() - 1)];
        return;
      case Kind::ColorToMono:
        for (int i = 0; i < n; ++i) v[i] = v[i] == srcBk_ ? 1u : 0u;
        return;
      case Kind::Nearest:
        for (int i = 0; i < n; ++i) v[i] = d_.ValueOf(s_.ColorOf(v[i]));
        return;
    }
  }
  // Whether a value is the source's transparent colour is decided before conversion.
private:
  enum class Kind { Raw, MonoToColor, ColorToMono, Table, Nearest };
  const Surface& s_;
  const Surface& d_;
  Kind kind_ = Kind::Raw;
  std::vector<std::uint32_t> table_;
  std::uint32_t srcBk_ = 0;
};

RECT Normalize(int x, int y, int w, int h) {
  // A negative size covers the pixels before x: x = 10 with w = -4 gives 6 .. 9. MirrorRect
  // differs by one and gives 7 .. 10 for the same input.
  RECT r{x, y, x + w, y + h};
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  return r;
}

// A stretch rectangle: a negative size mirrors and covers the pixels from x back to
// x + size + 1, so that (w - 1, -w) mirrors the columns 0 .. w - 1.
RECT MirrorRect(int x, int y, int w, int h) {
  RECT r{x, y, x + w, y + h};
  // With x = 9 and w = -10 this gives left 0 and right 10, that is the columns 0 .. 9 including x
  // itself.
  if (w < 0) r = RECT{x + w + 1, r.top, x + 1, r.bottom};
  if (h < 0) r = RECT{r.left, y + h + 1, r.right, y + 1};
  return r;
}

// Pattern values of row y for [x0, x0 + n) (or a solid value).
const std::uint32_t* PatternRow(const Paint& paint, int y, int x0, int n, std::vector<std::uint32_t>& buffer) {
  // A null result tells ApplyRop's callers to pass on paint.value as the pattern. Otherwise the
  // result points into buffer and holds only until the buffer is used again.
  if (paint.none || paint.solid) return nullptr;
  buffer.resize(std::size_t(n));
  int w = paint.patternWidth, h = paint.patternHeight;
  // The remainder is taken twice because % keeps the sign in C++: at 3 rows above the origin with
  // h = 8, -3 becomes 5 and not a negative row.
  int py = ((y - paint.originY) % h + h) % h;
  const std::uint32_t* src = paint.pattern.data() + std::size_t(py) * std::size_t(w);
  int px = ((x0 - paint.originX) % w + w) % w;
  for (int i = 0; i < n; ++i) {
    buffer[std::size_t(i)] = src[px];
    if (++px == w) px = 0;
  }
  return buffer.data();
}

// Applies rop3 on dest row y over [x0, x0 + n) with source values s (may be null), clipped.
struct RowWriter {
  Surface& d;
  const gdi::Region& clip;
  const Paint& pattern;
  unsigned rop3;
  // Scratch rows kept between calls to save allocations. The pattern pointer used by Write lives
  // in pbuf, and Apply may use dbuf at the same time, so the two must stay separate.
  std::vector<std::uint32_t> dbuf, pbuf;

  // s and keep are both indexed from x0, not from the clipped start, so each band adds a - x0 to
  // reach its part. A null keep writes the whole clipped span.
  void Write(int y, int x0, int n, const std::uint32_t* s, const std::uint8_t* keep = nullptr) {
    int count;
    const RECT* band = clip.BandOf(y, &count);
    for (int b = 0; b < count; ++b) {
      int a = std::max(x0, int(band[b].left)), e = std::min(x0 + n, int(band[b].right));
      if (a >= e) continue;
      int len = e - a;
      const std::uint32_t* p = PatternRow(pattern, y, a, len, pbuf);
      const std::uint32_t* sp = s ? s + (a - x0) : nullptr;
      if (keep) {
        // Only the kept pixels: runs of them.
        int i = 0;
        // For keep = 0 1 1 0 1 this calls Apply for the pixels 1 .. 2 and then for 4. The pattern
        // and source pointers move along with the run so that they stay in step with x.
        while (i < len) {
          while (i < len && !keep[a - x0 + i]) ++i;
          int j = i;
          while (j < len && keep[a - x0 + j]) ++j;
          if (j > i) Apply(y, a + i, j - i, p ? p + i : nullptr, sp ? sp + i : nullptr);
          i = j;
        }
      } else {
        Apply(y, a, len, p, sp);
      }
    }
  }

  void Apply(int y, int x, int n, const std::uint32_t* p, const std::uint32_t* s) {
    // 32-bit rows already hold one value per element, so the operation runs in place; other depths
    // are unpacked into dbuf and packed again.
    if (d.Bpp() == 32) {
      gdi::ApplyRop(d.Row32(y) + x, p, pattern.value, s, n, rop3, d.ValueMask());
      return;
    }
    dbuf.resize(std::size_t(n));
    // 0xCC and 0xF0 do not depend on the old destination, so the read is skipped; every other code
    // needs the current pixels in dbuf first.
    if (rop3 != 0xCC && rop3 != 0xF0) d.ReadSpan(y, x, n, dbuf.data());
    gdi::ApplyRop(dbuf.data(), p, pattern.value, s, n, rop3, d.ValueMask());
    d.WriteSpan(y, x, n, dbuf.data());
  }
};

struct Mapping {
  std::vector<int> first;  // per destination index: first source index
  std::vector<int> last;   // one past the last source index it covers (at least first + 1)
};

// Which source pixels each destination pixel takes when stretching size s to size d (d > 0,
// s > 0); mirrored when exactly one of the signs was negative.
Mapping MapAxis(int s, int d, bool mirror) {
  // Each axis is mapped on its own, and the callers combine the two results. Going from 2 to 4
  // pixels gives the sources 0 0 1 1; going from 5 to 2 gives the ranges 0 .. 1 and 2 .. 4, which
  // leave no source pixel out.
  Mapping m;
  m.first.resize(std::size_t(d));
  m.last.resize(std::size_t(d));
  for (int i = 0; i < d; ++i) {
    // The products are formed in 64 bits because index times size can exceed an int.
    long long a = (long long)i * s / d, b = (long long)(i + 1) * s / d;
    long long centre = ((long long)(2 * i + 1) * s) / (2LL * d);
    if (b <= a) b = a + 1;
    // Mirroring only changes which destination entry receives the result; the source ranges are
    // the same.
    int k = mirror ? d - 1 - i : i;
    m.first[std::size_t(k)] = int(centre);
    m.last[std::size_t(k)] = int(centre) + 1;
    if (s > d) {  // shrinking: the whole range, for the combining modes
      // This replaces the centre by the start of the range, so a caller that reads only first
      // takes the first pixel of each range when shrinking.
      m.first[std::size_t(k)] = int(a);
      m.last[std::size_t(k)] = int(b);
    }
  }
  return m;
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  DeviceContext* dc = gdi::DcOf(hdc);
  unsigned rop3 = (rop >> 16) & 0xFF;
  // There is no source context here, so a code that depends on the source is refused instead of
  // run with made-up values.
  if (!dc || UsesSource(rop3)) return 0;
  Painter pt(*dc);
  if (!pt.Ok()) return 1;
  POINT a = dc->ToSurface(x, y);
  RECT r = Normalize(a.x, a.y, width, height);
  Paint paint;
  if (UsesPattern(rop3)) {
    paint = pt.BrushPaint();
    if (paint.none) return 1;  // a null brush paints nothing
  } else {
    // Codes without a pattern, such as 0x55 (invert) or 0x00, have to draw whatever brush is
    // selected, so none is cleared for them.
    paint.none = false;
  }
  pt.FillRect(r, paint, rop3);
  return 1;
}

BOOL StretchBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
  DeviceContext* dc = gdi::DcOf(hdest);
  unsigned rop3 = (rop >> 16) & 0xFF;
  if (!dc) return 0;
  // Such codes never look at hsrc, which may therefore be null. This has to come before the source
  // checks below.
  if (!UsesSource(rop3)) return PatBlt(hdest, x, y, width, height, rop);
  DeviceContext* sdc = gdi::DcOf(hsrc);
  if (!sdc || !sdc->GetSurface() || !dc->GetSurface()) return 0;
  if (width == 0 || height == 0 || sw == 0 || sh == 0) return 1;
  Surface& d = *dc->GetSurface();
  Surface& s = *sdc->GetSurface();
  const gdi::Region& clip = dc->SurfaceClip();
  if (clip.IsEmpty()) return 1;
  POINT da = dc->ToSurface(x, y);
  POINT sa = sdc->ToSurface(sx, sy);
  // Two negative sizes cancel out: both rectangles are reversed in the same way, and the pixels
  // keep their order.
  bool mirrorX = (width < 0) != (sw < 0), mirrorY = (height < 0) != (sh < 0);
  RECT dr = MirrorRect(da.x, da.y, width, height);
  RECT sr = MirrorRect(sa.x, sa.y, sw, sh);
  int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  int w = sr.right - sr.left, h = sr.bottom - sr.top;
  // The limits are checked in 64 bits and before the row buffers and the mappings are allocated
  // from these sizes.
  if ((long long)dw * dh > (1LL << 28) || (long long)w * h > (1LL << 30)) return 0;

  Painter pt(*dc);
  Paint pattern;
  if (UsesPattern(rop3)) pattern = pt.BrushPaint();
  pattern.none = false;
  // The writer keeps references to the clip and the pattern, so both must stay alive and in place
  // until the last row is written.
  RowWriter writer{d, clip, pattern, rop3, {}, {}};
  Converter conv(*sdc, *dc);
  RECT cb = clip.Bounds();

  bool same = &s == &d;
  // Equal sizes without mirroring need no mapping, which lets the copy below run without
  // duplicating the source surface.
  bool plain = dw == w && dh == h && !mirrorX && !mirrorY;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(dw)), srow(static_cast<std::size_t>(w));
  std::vector<std::uint8_t> valid(static_cast<std::size_t>(dw));

  if (plain) {
    // Straight copy: visit rows so that an overlapping copy on one surface reads before writing.
    int top = std::max(dr.top, int(cb.top)), bottom = std::min(dr.bottom, int(cb.bottom));
    int left = std::max(dr.left, int(cb.left)), right = std::min(dr.right, int(cb.right));
    // Only where the source exists.
    left = std::max(left, dr.left + (0 - sr.left));
    // With a source 100 wide, sr.left = 90 and a destination starting at 20, right becomes at most
    // 30. Destination pixels with no source stay as they are.
    right = std::min(right, dr.left + (s.Width() - sr.left));
    top = std::max(top, dr.top + (0 - sr.top));
    bottom = std::min(bottom, dr.top + (s.Height() - sr.top));
    if (left >= right || top >= bottom) return 1;
    int n = right - left;
    // When rows move down on one surface, the lowest goes first. Copying rows 0 .. 9 to 2 .. 11
    // from the top would overwrite row 2 before it is read. Sideways overlap is harmless, since a
    // whole row is read into the buffer before it is written.
    bool upward = same && sr.top < dr.top;
    for (int k = 0; k < bottom - top; ++k) {
      int yy = upward ? bottom - 1 - k : top + k;
      int syy = sr.top + (yy - dr.top);
      s.ReadSpan(syy, sr.left + (left - dr.left), n, row.data());
      conv.Convert(row.data(), n);
      writer.Write(yy, left, n, row.data());
    }
    return 1;
  }

  Mapping mx = MapAxis(w, dw, mirrorX), my = MapAxis(h, dh, mirrorY);
  int mode = dc->State().stretchMode;
  // Combining matters only where several source pixels fall on one destination pixel. An axis that
  // does not shrink still contributes a single pixel, as its ranges are one long.
  bool combine = (mode == BLACKONWHITE || mode == WHITEONBLACK) && (w > dw || h > dh);
  // An indexed destination does not average; in this mode it takes one source pixel for each
  // destination pixel.
  bool average = mode == HALFTONE && !d.IsIndexed() && (w > dw || h > dh);
  // A copy of the source when it is also the destination.
  std::unique_ptr<Surface> copy;
  const Surface* src = &s;
  if (same) {
    // A stretched row may need source rows that were already overwritten, and here no visiting
    // order is chosen to prevent that, so the pixels come from a snapshot.
    copy = std::make_unique<Surface>(s);
    src = copy.get();
  }
  // Only the rows are limited to the clip bounds; columns are computed in full and cut by the
  // writer.
  int top = std::max(dr.top, int(cb.top)), bottom = std::min(dr.bottom, int(cb.bottom));
  std::vector<std::uint64_t> sum;
  for (int yy = top; yy < bottom; ++yy) {
    int j = yy - dr.top;
    int r0 = my.first[std::size_t(j)], r1 = combine || average ? my.last[std::size_t(j)] : r0 + 1;
    std::fill(valid.begin(), valid.end(), std::uint8_t(1));
    bool firstRow = true;
    // Four sums per destination pixel: red, green, blue and the number of source pixels added.
    if (average) sum.assign(std::size_t(dw) * 4, 0);
    for (int rr = r0; rr < r1; ++rr) {
      int syy = sr.top + rr;
      bool rowOk = syy >= 0 && syy < src->Height();
      if (rowOk) {
        int a = std::max(0, int(sr.left)), b = std::min(src->Width(), int(sr.right));
        // The offset keeps srow[c] equal to source column sr.left + c. With sr.left = -2 the read
        // starts at column 0 and lands in srow[2].
        if (a < b) src->ReadSpan(syy, a, b - a, srow.data() + (a - sr.left));
      }
      for (int i = 0; i < dw; ++i) {
        int c0 = mx.first[std::size_t(i)], c1 = combine || average ? mx.last[std::size_t(i)] : c0 + 1;
        // The neutral start for the chosen operation: 0 for OR and all ones for AND. Without
        // combining it is simply replaced by the pixel.
        std::uint32_t acc = mode == WHITEONBLACK ? 0u : 0xFFFFFFFFu;
        bool any = false;
        for (int c = c0; c < c1; ++c) {
          int sxx = sr.left + c;
          if (!rowOk || sxx < 0 || sxx >= src->Width()) continue;
          std::uint32_t v = srow[std::size_t(c)];
          any = true;
          if (average) {
            // Colours are summed and not raw values, because the packed channels of a value or a
            // palette index cannot be averaged as numbers.
            COLORREF col = src->ColorOf(v);
            std::uint64_t* t = &sum[std::size_t(i) * 4];
            t[0] += GetRValue(col);
            t[1] += GetGValue(col);
            t[2] += GetBValue(col);
            t[3] += 1;
          } else if (!combine) {
            acc = v;
          } else {
            acc = mode == WHITEONBLACK ? acc | v : acc & v;
          }
        }
        if (!any) {
          // A pixel is dropped only as long as no row has supplied a source for it. A later row
          // that misses the source must not undo what earlier rows gave.
          if (firstRow) valid[std::size_t(i)] = 0;
          continue;
        }
        if (average) continue;
        // The first row that supplies a pixel stores its value; combining there would mix in what
        // row still holds from the previous destination row.
        if (firstRow || !valid[std::size_t(i)]) row[std::size_t(i)] = acc;
        else row[std::size_t(i)] = mode == WHITEONBLACK ? row[std::size_t(i)] | acc : row[std::size_t(i)] & acc;
        valid[std::size_t(i)] = 1;
      }
      firstRow = false;
    }
    if (average) {
      for (int i = 0; i < dw; ++i) {
        std::uint64_t* t = &sum[std::size_t(i) * 4];
        if (!t[3]) {
          valid[std::size_t(i)] = 0;
          continue;
        }
        // Adding half the count rounds to nearest: 10 and 13 sum to 23, and (23 + 1) / 2 gives 12.
        std::uint64_t half = t[3] / 2;
        COLORREF col = RGB(Byte((t[0] + half) / t[3]), Byte((t[1] + half) / t[3]), Byte((t[2] + half) / t[3]));
        // The average is already a destination value, so this branch must not go through Convert
        // as the other one does.
        row[std::size_t(i)] = d.ValueOf(col);
      }
    } else {
      if (src != &s) {
        // Converting from the copy uses the original's depth, which is the same.
      }
      // Conversion comes after combining, so AND and OR work on source values. Entries with valid
      // 0 hold leftovers that are converted too, but the writer skips them.
      conv.Convert(row.data(), dw);
    }
    writer.Write(yy, dr.left, dw, row.data(), valid.data());
  }
  return 1;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  // Passing the same size for both sides makes negative sizes cancel, so a copy with a source
  // takes the unstretched path.
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL MaskBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int sx, int sy, HBITMAP mask, int mx, int my,
             DWORD rop4) {
  DWORD fore = rop4 & 0x00FFFFFF;
  // Without a mask each pixel counts as foreground. The high byte of rop4 was stripped above, so
  // the background code has no effect.
  if (!mask) return BitBlt(hdest, x, y, width, height, hsrc, sx, sy, fore);
  DeviceContext* dc = gdi::DcOf(hdest);
  BitmapObject* mb = gdi::BitmapOf(mask);
  if (!dc || !mb || !mb->surface->IsMonochrome() || width <= 0 || height <= 0) return 0;
  // For rop4 = 0xAACC0020 the foreground code is 0xCC (copy) and the background code 0xAA, which
  // leaves the destination unchanged where the mask is 0.
  unsigned foreRop = (rop4 >> 16) & 0xFF, backRop = (rop4 >> 24) & 0xFF;
  DeviceContext* sdc = gdi::DcOf(hsrc);
  // A source is demanded only if one of the two codes reads it.
  if ((UsesSource(foreRop) || UsesSource(backRop)) && (!sdc || !sdc->GetSurface())) return 0;
  Surface* d = dc->GetSurface();
  if (!d) return 0;
  const Surface& m = *mb->surface;
  const gdi::Region& clip = dc->SurfaceClip();
  Painter pt(*dc);
  Paint pattern = pt.BrushPaint();
  pattern.none = false;
  POINT da = dc->ToSurface(x, y);
  POINT sa = sdc ? sdc->ToSurface(sx, sy) : POINT{};
  std::vector<std::uint32_t> srow(static_cast<std::size_t>(width)), mrow(static_cast<std::size_t>(width)), pbuf, orig(static_cast<std::size_t>(width)),
      a(static_cast<std::size_t>(width)), b(static_cast<std::size_t>(width));
  std::unique_ptr<Converter> conv;
  if (sdc) conv = std::make_unique<Converter>(*sdc, *dc);
  for (int j = 0; j < height; ++j) {
    int yy = da.y + j;
    if (yy < 0 || yy >= d->Height()) continue;
    int my2 = my + j;
    // Positions outside the mask bitmap stay 0 and so take the background code.
    std::fill(mrow.begin(), mrow.end(), 0u);
    if (my2 >= 0 && my2 < m.Height())
      for (int i = 0; i < width; ++i)
        if (mx + i >= 0 && mx + i < m.Width()) mrow[std::size_t(i)] = m.GetValue(mx + i, my2);
    // Positions outside the source stay 0 and are converted and used like that value, unlike in
    // StretchBlt, which leaves such pixels undrawn.
    std::fill(srow.begin(), srow.end(), 0u);
    if (sdc) {
      const Surface& s = *sdc->GetSurface();
      int syy = sa.y + j;
      if (syy >= 0 && syy < s.Height())
        for (int i = 0; i < width; ++i)
          if (sa.x + i >= 0 && sa.x + i < s.Width()) srow[std::size_t(i)] = s.GetValue(sa.x + i, syy);
      conv->Convert(srow.data(), width);
    }
    int count;
    const RECT* band = clip.BandOf(yy, &count);
    for (int k = 0; k < count; ++k) {
      int x0 = std::max(da.x, int(band[k].left)), x1 = std::min(da.x + width, int(band[k].right));
      if (x0 >= x1) continue;
      // off turns the clipped start back into an index into srow and mrow, which begin at da.x.
      int n = x1 - x0, off = x0 - da.x;
      d->ReadSpan(yy, x0, n, orig.data());
      // Both codes must start from the same old pixels, so each gets its own copy; running the
      // second on the first one's result would give wrong values for codes that read the
      // destination.
      std::copy_n(orig.begin(), n, a.begin());
      std::copy_n(orig.begin(), n, b.begin());
      const std::uint32_t* p = PatternRow(pattern, yy, x0, n, pbuf);
      gdi::ApplyRop(a.data(), p, pattern.value, srow.data() + off, n, foreRop, d->ValueMask());
      gdi::ApplyRop(b.data(), p, pattern.value, srow.data() + off, n, backRop, d->ValueMask());
      for (int i = 0; i < n; ++i) orig[std::size_t(i)] = mrow[std::size_t(off + i)] ? a[std::size_t(i)] : b[std::size_t(i)];
      d->WriteSpan(yy, x0, n, orig.data());
    }
  }
  return 1;
}

BOOL TransparentBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int sx, int sy, int sw, int sh,
                    UINT transparentColor) {
  DeviceContext* dc = gdi::DcOf(hdest);
  DeviceContext* sdc = gdi::DcOf(hsrc);
  // Sizes must be positive: there is no mirroring here, and a zero size fails, whereas StretchBlt
  // reports success for it.
  if (!dc || !sdc || !dc->GetSurface() || !sdc->GetSurface() || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
    return 0;
  Surface& d = *dc->GetSurface();
  const Surface& s = *sdc->GetSurface();
  // The key is a value of the source surface, so it can be compared with pixels as they are read.
  std::uint32_t key = sdc->ValueOf(transparentColor);
  POINT da = dc->ToSurface(x, y), sa = sdc->ToSurface(sx, sy);
  Mapping mx = MapAxis(sw, width, false), my = MapAxis(sh, height, false);
  Converter conv(*sdc, *dc);
  Paint none;
  none.none = false;
  RowWriter writer{d, dc->SurfaceClip(), none, 0xCC, {}, {}};
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  std::vector<std::uint8_t> keep(static_cast<std::size_t>(width));
  for (int j = 0; j < height; ++j) {
    int syy = sa.y + my.first[std::size_t(j)];
    if (syy < 0 || syy >= s.Height()) continue;
    for (int i = 0; i < width; ++i) {
      int sxx = sa.x + mx.first[std::size_t(i)];
      bool inside = sxx >= 0 && sxx < s.Width();
      // Pixels beyond the source get the key as a filler, and their keep flag is 0, so they are
      // not drawn.
      std::uint32_t v = inside ? s.GetValue(sxx, syy) : key;
      keep[std::size_t(i)] = inside && v != key;
      row[std::size_t(i)] = v;
    }
    // The whole row is converted, including the transparent pixels; the flags in keep were set
    // from the unconverted values and still hold.
    conv.Convert(row.data(), width);
    writer.Write(da.y + j, da.x, width, row.data(), keep.data());
  }
  return 1;
}

BOOL AlphaBlend(HDC hdest, int x, int y, int width, int height, HDC hsrc, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend) {
  DeviceContext* dc = gdi::DcOf(hdest);
  DeviceContext* sdc = gdi::DcOf(hsrc);
  if (!dc || !sdc || !dc->GetSurface() || !sdc->GetSurface() || width <= 0 || height <= 0 || sw <= 0 || sh <= 0 ||
      blend.BlendOp != AC_SRC_OVER)
    return 0;
  Surface& d = *dc->GetSurface();
  const Surface& s = *sdc->GetSurface();
  // The pixels' own alpha counts only if the caller asks for it and the source has 32 bits;
  // otherwise the constant alpha is used alone.
  bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) && s.Bpp() == 32;
  std::uint32_t ca = blend.SourceConstantAlpha;
  POINT da = dc->ToSurface(x, y), sa = sdc->ToSurface(sx, sy);
  Mapping mx = MapAxis(sw, width, false), my = MapAxis(sh, height, false);
  const gdi::Region& clip = dc->SurfaceClip();
  std::vector<std::uint32_t> drow(static_cast<std::size_t>(width));
  for (int j = 0; j < height; ++j) {
    int yy = da.y + j, syy = sa.y + my.first[std::size_t(j)];
    if (syy < 0 || syy >= s.Height() || yy < 0 || yy >= d.Height()) continue;
    int count;
    const RECT* band = clip.BandOf(yy, &count);
    for (int k = 0; k < count; ++k) {
      int x0 = std::max(da.x, int(band[k].left)), x1 = std::min(da.x + width, int(band[k].right));
      if (x0 >= x1) continue;
      int n = x1 - x0;
      d.ReadSpan(yy, x0, n, drow.data());
      for (int i = 0; i < n; ++i) {
        int sxx = sa.x + mx.first[std::size_t(x0 - da.x + i)];
        // The entry in drow keeps the destination pixel read above, so writing the band back
        // leaves it as it was.
        if (sxx < 0 || sxx >= s.Width()) continue;
        std::uint32_t sv, a;
        COLORREF sc;
        if (perPixel) {
          sv = s.Row32(syy)[sxx];
          // Both alphas multiply: 128 with a constant of 128 gives 64.
          a = (sv >> 24) * ca / 255;
          // Premultiplied colour scaled by the constant alpha.
          std::uint32_t r = ((sv >> 16) & 0xFF) * ca / 255, g = ((sv >> 8) & 0xFF) * ca / 255, b = (sv & 0xFF) * ca / 255;
          sc = RGB(Byte(r), Byte(g), Byte(b));
        } else {
          COLORREF c = s.ColorOf(s.GetValue(sxx, syy));
          a = ca;
          // Scaling by the constant alpha puts this colour into the same premultiplied form as the
          // other branch, so one formula serves both.
          sc = RGB(Byte(GetRValue(c) * ca / 255), Byte(GetGValue(c) * ca / 255), Byte(GetBValue(c) * ca / 255));
        }
        COLORREF dcol = d.ColorOf(drow[std::size_t(i)]);
        // Example with a = 128: a source channel of 200 was scaled to 100, a destination channel
        // of 100 adds 100 * 127 / 255 = 49, and the result is 149. The limit of 255 matters when a
        // premultiplied colour is larger than its alpha allows, as Byte would otherwise wrap
        // around.
        auto mix = [&](std::uint32_t sCh, std::uint32_t dCh) { return Byte(std::min<std::uint32_t>(255, sCh + dCh * (255 - a) / 255)); };
        COLORREF out = RGB(mix(GetRValue(sc), GetRValue(dcol)), mix(GetGValue(sc), GetGValue(dcol)), mix(GetBValue(sc), GetBValue(dcol)));
        drow[std::size_t(i)] = d.ValueOf(out);
      }
      d.WriteSpan(yy, x0, n, drow.data());
    }
  }
  return 1;
}
