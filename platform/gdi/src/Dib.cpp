// Bitmap objects and the calls that move pixels between bitmaps and DIB memory.
#include <gdi/Dib.h>

#include <algorithm>
#include <cstring>

#include <gdi/Blit.h>

#include "DibFormat.h"
#include "Internal.h"

namespace {

// Creates bitmap objects and moves pixel rows between them, DIB memory laid out by a BITMAPINFO,
// and device contexts. A creating call builds a gdi::Surface, and Wrap moves it into a registered
// BitmapObject whose dib flag later decides whether GetDIBits may report a top-down height.
// SetDIBits and StretchDIBits parse the caller's header with HeaderOf and lay a Surface over the
// caller's bits. CopyRow then carries single rows across, converting colours where the formats
// differ. StretchDIBits finally puts its image in a temporary bitmap and leaves scaling and
// clipping to StretchBlt.
HBITMAP Wrap(std::unique_ptr<gdi::Surface> surface, bool dib) {
  auto* b = new BitmapObject();
  b->surface = std::move(surface);
  b->dib = dib;
  return gdi::RegisterObject(b);
}

// Turns the two exceptions a Surface constructor may raise here, a refused format and lack of
// memory, into a null pointer, so that the callers can report failure by a null handle.
std::unique_ptr<gdi::Surface> TryMake(int width, int height, int bpp, bool topDown) {
  try {
    return std::make_unique<gdi::Surface>(width, height, bpp, topDown);
  } catch (const EInvalidGraphic&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// DDB rows are padded to 2 bytes.
std::size_t DdbRowBytes(int width, int bpp) { return ((std::size_t(width) * std::size_t(bpp) + 15) / 16) * 2; }

// The colour table of a BITMAPINFO in DIB_RGB_COLORS or DIB_PAL_COLORS form.
std::vector<RGBQUAD> InfoColors(const BITMAPINFO* info, const gdi::DibHeader& h, UINT usage, DeviceContext* dc) {
  std::vector<RGBQUAD> table;
  // Depths above 8 bits carry colours in the pixels, so the table stays empty.
  if (h.bpp > 8) return table;
  std::size_t count = std::max<std::size_t>(1, h.colorCount);
  const Byte* base = reinterpret_cast<const Byte*>(info) + h.colorTableOffset;
  for (std::size_t i = 0; i < count; ++i) {
    if (usage == DIB_PAL_COLORS) {
      // The table holds 16-bit palette indices here, not colours. Each is resolved through the
      // context's palette, and without a context each entry becomes black. memcpy reads the index
      // because the address need not be aligned.
      Word index;
      std::memcpy(&index, base + i * 2, 2);
      COLORREF c = dc ? dc->ResolveColor(PALETTEINDEX(index)) : 0;
      table.push_back(RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0});
    } else {
      // Entries are stored blue, green, red, the order of RGBQUAD's fields. The step comes from
      // the header, since core headers use 3-byte entries.
      const Byte* e = base + i * h.colorEntrySize;
      table.push_back(RGBQUAD{e[0], e[1], e[2], 0});
    }
  }
  // Brings the table to the full size of the depth, so that each possible pixel value has an
  // entry. A 4-bit DIB with 5 colours gets 16 entries, the last 11 black; surplus entries are cut
  // off.
  table.resize(std::size_t(1) << h.bpp);
  return table;
}

// A surface over caller memory described by a BITMAPINFO header (uncompressed formats).
std::unique_ptr<gdi::Surface> OverMemory(const BITMAPINFO* info, const gdi::DibHeader& h, int rows, void* bits,
                                         UINT usage, DeviceContext* dc) {
  // Run-length data has no fixed row size and cannot be viewed in place; StretchDIBits decodes it
  // before it would get here.
  if (h.compression != BI_RGB && h.compression != BI_BITFIELDS) return nullptr;
  int bpp = h.bpp;
  bool is565 = false;
  if (h.compression == BI_BITFIELDS) {
    // 16-bit pixels come in two layouts: 5-6-5, which needs the flag on the surface, and 5-5-5,
    // which is what the surface assumes without it. Other 16-bit masks are refused.
    if (h.bpp == 16 && h.masks[0] == 0xF800 && h.masks[1] == 0x7E0 && h.masks[2] == 0x1F) is565 = true;
    else if (!(h.bpp == 16 && h.masks[0] == 0x7C00) && !(h.bpp == 32 && h.masks[0] == 0xFF0000)) return nullptr;
  }
  // The surface works directly on the caller's memory, so bits must outlive it. The height is rows
  // and not h.height, because SetDIBits passes a band that holds only part of the image.
  auto s = std::make_unique<gdi::Surface>(h.width, rows, bpp, bits, int(gdi::Surface::RowBytes(h.width, bpp)), h.topDown);
  s->Set565(is565);
  if (bpp <= 8) s->SetColorTable(InfoColors(info, h, usage, dc));
  return s;
}

gdi::DibHeader HeaderOf(const BITMAPINFO* info) {
  // The header's own size tells how much to read; callers pass structures they built.
  std::size_t size = info->bmiHeader.biSize;
  // The upper bound given to the parser is the header, three 4-byte masks and 256 colours of 4
  // bytes. For a 40-byte header that is 40 + 12 + 1024 = 1076 bytes.
  std::size_t avail = std::max<std::size_t>(size, 40) + 12 + 256 * 4;
  return gdi::ParseDibHeader(reinterpret_cast<const Byte*>(info), avail);
}

// Copies rows between surfaces through colours (or raw values when the formats match).
void CopyRow(const gdi::Surface& from, int fy, gdi::Surface& to, int ty, std::vector<std::uint32_t>& buffer) {
  // Only the width both surfaces share is copied; further pixels of a wider destination row keep
  // their values.
  int n = std::min(from.Width(), to.Width());
  buffer.resize(std::size_t(n));
  from.ReadSpan(fy, 0, n, buffer.data());
  // Indices may be passed on unchanged only if they mean the same colours on both sides, hence the
  // comparison of depth and whole table. Two surfaces without a table exchange span values as they
  // are, whatever their depths.
  bool raw = (from.IsIndexed() && to.IsIndexed() && from.Bpp() == to.Bpp() && from.ColorTable() == to.ColorTable()) ||
             (!from.IsIndexed() && !to.IsIndexed());
  if (!raw)
    for (auto& v : buffer) v = to.ValueOf(from.ColorOf(v));
  to.WriteSpan(ty, 0, n, buffer.data());
}

}  // namespace

// Bytes taken by the header, its masks and its colour table, which is where the pixels start in a
// packed DIB. The masks add 12 bytes only after a 40-byte header, as larger headers contain them.
// A biClrUsed of 0 means the full table: 8 bits give 40 + 256 * 4 = 1064 bytes.
std::size_t BitmapInfoSize(const BITMAPINFOHEADER& h) {
  std::size_t size = std::max<std::size_t>(h.biSize, 40);
  if (h.biCompression == BI_BITFIELDS && h.biSize == 40) size += 12;
  if (h.biBitCount <= 8) size += std::size_t(h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) * 4;
  return size;
}

namespace gdi {
// The pointer is borrowed: the bitmap object keeps ownership, so it must not be used after the
// bitmap is deleted.
Surface* SurfaceOf(HBITMAP bitmap) {
  BitmapObject* b = BitmapOf(bitmap);
  return b ? b->surface.get() : nullptr;
}
// Takes over the surface and marks the bitmap as a DIB. A null surface gives a null handle, so no
// bitmap object is registered without pixels.
HBITMAP CreateBitmapFromSurface(std::unique_ptr<Surface> surface) {
  if (!surface) return nullptr;
  return Wrap(std::move(surface), true);
}
}  // namespace gdi

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (planes != 1) return nullptr;
  // An empty size yields the shared default bitmap, not a failure.
  if (width == 0 || height == 0) return gdi::DefaultBitmap();
  // The signs of the sizes are dropped, and the rows are always top-down, as in the data the
  // caller supplies.
  auto s = TryMake(std::abs(width), std::abs(height), int(bpp), true);
  if (!s) return nullptr;
  if (bits) {
    // The caller's rows are padded to 2 bytes while the surface has its own stride, so rows are
    // copied one at a time and the shorter length is used. Three pixels of 24 bits take 72 bits,
    // which makes (72 + 15) / 16 * 2 = 10 bytes in the caller's data.
    std::size_t row = DdbRowBytes(s->Width(), s->Bpp());
    for (int y = 0; y < s->Height(); ++y)
      std::memcpy(s->Row(y), static_cast<const Byte*>(bits) + std::size_t(y) * row,
                  std::min<std::size_t>(row, std::size_t(s->Stride())));
  }
  return Wrap(std::move(s), false);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

// A null context stands for a 32-bit screen, whereas a handle that is not a context is an error.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  DeviceContext* dc = hdc ? gdi::DcOf(hdc) : nullptr;
  if (hdc && !dc) return nullptr;
  // If either size is zero the default bitmap is returned, even when the other one is negative;
  // otherwise a negative size fails.
  if (width <= 0 || height <= 0) return width == 0 || height == 0 ? gdi::DefaultBitmap() : nullptr;
  gdi::Surface* ref = dc ? dc->GetSurface() : nullptr;
  int bpp = ref ? ref->Bpp() : 32;
  auto s = TryMake(width, height, bpp, true);
  if (!s) return nullptr;
  if (ref) {
    // Depth alone does not make the bitmap compatible. Sharing the colour table and the 16-bit
    // layout gives equal pixel values equal colours on both surfaces.
    if (ref->IsIndexed()) s->SetColorTable(ref->ColorTable());
    s->Set565(ref->Is565());
  }
  return Wrap(std::move(s), false);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset) {
  // Only memory allocated by the surface itself is supported, so a file mapping or an offset into
  // one is refused.
  if (!info || section || offset) return nullptr;
  try {
    gdi::DibHeader h = HeaderOf(info);
    if (h.compression != BI_RGB && h.compression != BI_BITFIELDS) return nullptr;
    bool is565 = false;
    int bpp = h.bpp;
    if (h.compression == BI_BITFIELDS) {
      // All three masks must fit a known layout: 5-6-5 or 5-5-5 at 16 bits, or 8-8-8 at 32 bits.
      // Anything else would show wrong colours and is refused.
      if (h.bpp == 16 && h.masks[0] == 0xF800 && h.masks[1] == 0x7E0 && h.masks[2] == 0x1F) is565 = true;
      else if (!(h.bpp == 16 && h.masks[0] == 0x7C00 && h.masks[1] == 0x3E0 && h.masks[2] == 0x1F) &&
               !(h.bpp == 32 && h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF))
        return nullptr;
    }
    auto s = std::make_unique<gdi::Surface>(h.width, h.height, bpp, h.topDown);
    s->Set565(is565);
    if (bpp <= 8) s->SetColorTable(InfoColors(info, h, usage, hdc ? gdi::DcOf(hdc) : nullptr));
    // The caller draws through this pointer into the surface's own memory. Moving the unique_ptr
    // into the bitmap object afterwards does not move the pixels, so the pointer remains good
    // until the bitmap is destroyed. On failure *bits is left untouched.
    if (bits) *bits = s->Bits();
    return Wrap(std::move(s), true);
  } catch (const EInvalidGraphic&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header) return nullptr;
  // Only the size is taken from this header. The depth comes from the context, and the layout of
  // the initial pixels is described separately by info.
  int width = header->biWidth, height = std::abs(header->biHeight);
  DeviceContext* dc = hdc ? gdi::DcOf(hdc) : nullptr;
  gdi::Surface* ref = dc ? dc->GetSurface() : nullptr;
  // A bitmap of the context's depth (the screen's when none).
  int bpp = ref ? ref->Bpp() : 32;
  auto s = TryMake(width, height, bpp, true);
  if (!s) return nullptr;
  if (ref && ref->IsIndexed()) s->SetColorTable(ref->ColorTable());
  HBITMAP bitmap = Wrap(std::move(s), false);
  // The pixels are converted to the new bitmap's depth on the way in. The bitmap is returned
  // however many rows this call copies.
  if ((init & CBM_INIT) && bits && info) SetDIBits(hdc, bitmap, 0, UINT(height), bits, info, usage);
  return bitmap;
}

// Works in three ways. With biBitCount 0 it only describes the bitmap in the header. With a depth
// but null bits it fills in the image size and the colour table or masks. With bits it also copies
// scan lines, converted to the depth and width asked for.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  BitmapObject* b = gdi::BitmapOf(bitmap);
  if (!b || !info || usage != DIB_RGB_COLORS) return 0;
  const gdi::Surface& src = *b->surface;
  BITMAPINFOHEADER& ih = info->bmiHeader;
  if (ih.biSize < 40) return 0;
  if (ih.biBitCount == 0) {
    // Describe the bitmap.
    ih.biWidth = src.Width();
    // A negative height marks top-down rows and is reported only for DIBs. Bitmaps made by
    // CreateBitmap are stored top-down too, but are described with a positive height.
    ih.biHeight = src.TopDown() && b->dib ? -src.Height() : src.Height();
    ih.biPlanes = 1;
    ih.biBitCount = Word(src.Bpp());
    ih.biCompression = src.Bpp() == 16 && src.Is565() ? BI_BITFIELDS : BI_RGB;
    ih.biSizeImage = DWORD(src.SizeInBytes());
    ih.biClrUsed = 0;
    ih.biClrImportant = 0;
    return src.Height();
  }
  int bpp = ih.biBitCount;
  if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) ||
      (ih.biCompression != BI_RGB && ih.biCompression != BI_BITFIELDS) || ih.biWidth <= 0 || ih.biHeight == 0)
    return 0;
  int width = ih.biWidth;
  bool topDown = ih.biHeight < 0;
  int height = std::abs(ih.biHeight);
  // The colour table of the result: the bitmap's own at its depth, the default one otherwise.
  std::vector<RGBQUAD> table;
  if (bpp <= 8) table = src.IsIndexed() && src.Bpp() == bpp ? src.ColorTable() : gdi::DefaultColorTable(bpp);
  // Exactly 2 to the power of bpp entries are written to bmiColors below, so the caller must
  // provide that much room: 256 entries at 8 bits.
  table.resize(bpp <= 8 ? std::size_t(1) << bpp : 0);
  std::size_t stride = gdi::Surface::RowBytes(width, bpp);
  ih.biSizeImage = DWORD(stride * std::size_t(height));
  if (bpp <= 8) {
    std::copy(table.begin(), table.end(), info->bmiColors);
    ih.biClrUsed = 0;
  } else if (ih.biCompression == BI_BITFIELDS) {
    // The masks take the place of the colour table: 5-6-5 at 16 bits and 8-8-8 otherwise. The
    // output surface gets the matching 565 flag further down.
    DWORD masks[3] = {bpp == 16 ? 0xF800u : 0xFF0000u, bpp == 16 ? 0x07E0u : 0xFF00u, bpp == 16 ? 0x1Fu : 0xFFu};
    std::memcpy(info->bmiColors, masks, sizeof masks);
  }
  if (!bits) return src.Height();
  if (start >= UINT(height)) return 0;
  int count = int(std::min<UINT>(lines, UINT(height) - start));
  count = std::min(count, src.Height() - int(start));
  if (count <= 0) return 0;
  // A view of the caller's buffer, just count rows high. It is declared top-down so that row k
  // lands at k * stride, whatever the direction of the DIB.
  gdi::Surface out(width, count, bpp, bits, int(stride), true);
  out.Set565(bpp == 16 && ih.biCompression == BI_BITFIELDS);
  if (bpp <= 8) out.SetColorTable(table);
  std::vector<std::uint32_t> buffer;
  for (int k = 0; k < count; ++k) {
    int scan = int(start) + k;  // scan line of the DIB: from the bottom unless top-down
    int srcY = topDown ? scan : src.Height() - 1 - scan;
    int outRow = k;  // scan lines are stored in scan order
    if (srcY < 0 || srcY >= src.Height()) continue;
    CopyRow(src, srcY, out, outRow, buffer);
  }
  return count;
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  BitmapObject* b = gdi::BitmapOf(bitmap);
  if (!b || !bits || !info) return 0;
  gdi::Surface& dst = *b->surface;
  try {
    gdi::DibHeader h = HeaderOf(info);
    if (start >= UINT(h.height)) return 0;
    // bits holds only the band beginning at start, so the view made next is count rows high. The
    // const_cast is needed for the Surface constructor; the rows are only read.
    int count = int(std::min<UINT>(lines, UINT(h.height) - start));
    auto src = OverMemory(info, h, count, const_cast<void*>(bits), usage, hdc ? gdi::DcOf(hdc) : nullptr);
    if (!src) return 0;
    std::vector<std::uint32_t> buffer;
    for (int k = 0; k < count; ++k) {
      int scan = int(start) + k;
      int dstY = h.topDown ? scan : dst.Height() - 1 - scan;
      // The view of a bottom-up band counts its rows from the top, while scan lines count from the
      // bottom. In a band of 2 rows the first scan line is row 1 of the view, and with start 0 it
      // goes to the last row of the bitmap.
      int srcRow = h.topDown ? k : count - 1 - k;
      // Lines that miss the bitmap are skipped but still counted in the result.
      if (dstY < 0 || dstY >= dst.Height()) continue;
      CopyRow(*src, srcRow, dst, dstY, buffer);
    }
    return count;
  } catch (const EInvalidGraphic&) {
    return 0;
  }
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || !bits || !info) return 0;
  try {
    gdi::DibHeader h = HeaderOf(info);
    std::unique_ptr<gdi::Surface> src;
    if (h.compression == BI_RLE4 || h.compression == BI_RLE8) {
      // The decoder needs to know how many bytes of info belong to the header and colours. The
      // length of the compressed data cannot be computed from the image size, so it is taken from
      // biSizeImage.
      std::size_t infoSize = BitmapInfoSize(info->bmiHeader);
      src = gdi::DecodeDib(h, reinterpret_cast<const Byte*>(info), infoSize, static_cast<const Byte*>(bits),
                           info->bmiHeader.biSizeImage);
    } else {
      auto view = OverMemory(info, h, h.height, const_cast<void*>(bits), usage, dc);
      if (!view) return 0;
      // The temporary bitmap gets a surface of its own, constructed from the view.
      src = std::make_unique<gdi::Surface>(*view);
    }
    // A DIB's colour table gives its colours: draw monochrome ones through 32 bits so the
    // text and background colours of the context do not apply.
    if (src->IsMonochrome()) {
      auto full = std::make_unique<gdi::Surface>(src->Width(), src->Height(), 32);
      std::vector<std::uint32_t> buffer;
      for (int yy = 0; yy < src->Height(); ++yy) CopyRow(*src, yy, *full, yy, buffer);
      src = std::move(full);
    }
    // Read before the surface is moved into the temporary bitmap, because src is null afterwards.
    int srcHeight = src->Height();
    HBITMAP temp = gdi::CreateBitmapFromSurface(std::move(src));
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, temp);
    // Source coordinates of bottom-up DIBs count from the bottom.
    int top = h.topDown ? sy : srcHeight - sy - sh;
    BOOL ok = StretchBlt(hdc, x, y, width, height, mem, sx, top, sw, sh, rop);
    // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected
    // into a context.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(temp);
    return ok ? std::abs(height) : 0;
  } catch (const EInvalidGraphic&) {
    return 0;
  }
}

// A stretch with equal source and destination sizes, so nothing is scaled. Success is reported as
// the number of lines the caller passed.
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int sx, int sy, UINT, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  if (!info) return 0;
  int ok = StretchDIBits(hdc, x, y, int(width), int(height), sx, sy, int(width), int(height), bits, info, usage, SRCCOPY);
  return ok ? int(lines) : 0;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
  DeviceContext* dc = gdi::DcOf(hdc);
  gdi::Surface* s = dc ? dc->GetSurface() : nullptr;
  if (!s || !s->IsIndexed() || !colors || start >= s->ColorTable().size()) return 0;
  // The range is cut at the end of the table: with 256 entries, start 250 and count 10 return 6
  // colours.
  UINT n = std::min<UINT>(count, UINT(s->ColorTable().size()) - start);
  std::copy_n(s->ColorTable().begin() + start, n, colors);
  return n;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
  DeviceContext* dc = gdi::DcOf(hdc);
  gdi::Surface* s = dc ? dc->GetSurface() : nullptr;
  if (!s || !s->IsIndexed() || !colors || start >= s->ColorTable().size()) return 0;
  // The change is made in a copy of the table and handed back through SetColorTable, so entries
  // outside the range keep their colours and the pixels keep their indices.
  std::vector<RGBQUAD> table = s->ColorTable();
  UINT n = std::min<UINT>(count, UINT(table.size()) - start);
  std::copy_n(colors, n, table.begin() + start);
  s->SetColorTable(std::move(table));
  return n;
}

// Null bits ask for the buffer size. Otherwise rows are written top first with 2-byte padding, and
// the copy may end inside a row: with 2-byte rows and size 5, the third row gets 5 - 4 = 1 byte.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits) {
  BitmapObject* b = gdi::BitmapOf(bitmap);
  if (!b || size < 0) return 0;
  const gdi::Surface& s = *b->surface;
  std::size_t row = DdbRowBytes(s.Width(), s.Bpp());
  std::size_t total = row * std::size_t(s.Height());
  if (!bits) return LONG(total);
  std::size_t n = std::min<std::size_t>(std::size_t(size), total);
  for (int y = 0; y < s.Height() && std::size_t(y) * row < n; ++y)
    std::memcpy(static_cast<Byte*>(bits) + std::size_t(y) * row, s.Row(y), std::min(row, n - std::size_t(y) * row));
  return LONG(n);
}

// The reverse of GetBitmapBits, with the same row padding. Pixels beyond size bytes keep their
// values.
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  BitmapObject* b = gdi::BitmapOf(bitmap);
  if (!b || !bits) return 0;
  gdi::Surface& s = *b->surface;
  std::size_t row = DdbRowBytes(s.Width(), s.Bpp());
  std::size_t n = std::min<std::size_t>(size, row * std::size_t(s.Height()));
  for (int y = 0; y < s.Height() && std::size_t(y) * row < n; ++y)
    std::memcpy(s.Row(y), static_cast<const Byte*>(bits) + std::size_t(y) * row, std::min(row, n - std::size_t(y) * row));
  return LONG(n);
}

// Bitmaps store no physical dimensions here, so 0 by 0 is reported for each valid bitmap.
BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size) {
  if (!gdi::BitmapOf(bitmap) || !size) return 0;
  *size = SIZE{0, 0};
  return 1;
}
