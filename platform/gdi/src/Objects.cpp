// The table of live objects, pens, brushes, palettes, stock objects and the generic object calls.
#include <gdi/Objects.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "Internal.h"

namespace {

// Keeps the set of live GDI objects and builds, describes and destroys pens, brushes, palettes and
// stock objects. Creators allocate an object, fill in its fields and hand it to RegisterObject,
// after which its pointer serves as the handle. The generic calls look that pointer up in the set
// before they read through it. DeleteObject leaves stock objects alone, only flags objects that
// are still selected, and otherwise ends in DestroyObject. One mutex guards the set and a second
// the stock slots; the stock mutex is taken first, because building a stock object registers it.
std::mutex tableMutex;
std::unordered_set<GdiObject*>& Table() {
  // Never freed, so no static destructor can take the set away from code that still registers or
  // destroys objects during shutdown.
  static auto* table = new std::unordered_set<GdiObject*>();  // lives to the end of the process
  return *table;
}
// Null until SetStockFontFactory is called; GetStockObject asks it for the indexes it does not
// build itself.
gdi::StockFontFactory fontFactory = nullptr;

// A null buffer asks for the needed size, a buffer smaller than T gets nothing and returns 0, and
// a larger one gets just sizeof(T) bytes. T is copied bytewise, so it must be trivially copyable.
template <class T>
int CopyOut(const T& value, int size, void* buffer) {
  if (!buffer) return int(sizeof(T));
  if (size < int(sizeof(T))) return 0;
  std::memcpy(buffer, &value, sizeof(T));
  return int(sizeof(T));
}

}  // namespace

GdiObject::GdiObject(int type) : objectType(type) {}
GdiObject::~GdiObject() = default;

int PenObject::Describe(int size, void* buffer) const {
  LOGPEN lp;
  // Cap, join and the geometric type bit are merged in for extended pens only; a plain pen reports
  // its bare style.
  lp.lopnStyle = UINT(style) | (extended ? UINT(endCap | join | PS_GEOMETRIC) : 0u);
  lp.lopnWidth = POINT{width, 0};
  lp.lopnColor = color;
  return CopyOut(lp, size, buffer);
}

int BrushObject::Describe(int size, void* buffer) const {
  LOGBRUSH lb;
  lb.lbStyle = UINT(style);
  lb.lbColor = color;
  // lbHatch does double duty: the hatch index for a hatched brush, the bitmap handle for a pattern
  // brush.
  lb.lbHatch = style == BS_HATCHED ? std::uintptr_t(hatch) : reinterpret_cast<std::uintptr_t>(patternHandle);
  return CopyOut(lb, size, buffer);
}

int PaletteObject::Describe(int size, void* buffer) const {
  // Only the number of entries is reported, as one Word; the colours are read with
  // GetPaletteEntries.
  Word count = Word(entries.size());
  return CopyOut(count, size, buffer);
}

// The larger DIBSECTION is returned only when the bitmap is a DIB and the buffer has room for it.
// A null buffer therefore reports sizeof(BITMAP) even for a DIB.
int BitmapObject::Describe(int size, void* buffer) const {
  BITMAP bm;
  bm.bmType = 0;
  bm.bmWidth = surface->Width();
  bm.bmHeight = surface->Height();
  bm.bmWidthBytes = surface->Stride();
  bm.bmPlanes = 1;
  bm.bmBitsPixel = Word(surface->Bpp());
  bm.bmBits = dib ? surface->Bits() : nullptr;
  if (dib && buffer && size >= int(sizeof(DIBSECTION))) {
    DIBSECTION ds;
    ds.dsBm = bm;
    ds.dsBmih.biWidth = bm.bmWidth;
    // A negative height marks top-down rows: 48 such rows give biHeight -48 while bmHeight stays
    // 48.
    ds.dsBmih.biHeight = surface->TopDown() ? -bm.bmHeight : bm.bmHeight;
    ds.dsBmih.biBitCount = bm.bmBitsPixel;
    ds.dsBmih.biCompression = surface->Bpp() == 16 && surface->Is565() ? BI_BITFIELDS : BI_RGB;
    ds.dsBmih.biSizeImage = DWORD(surface->SizeInBytes());
    ds.dsBmih.biClrUsed = DWORD(surface->ColorTable().size());
    // 16-bit pixels are either 5-6-5 or 5-5-5, so the red and green masks differ while blue is the
    // low five bits in both.
    if (surface->Bpp() == 16) {
      ds.dsBitfields[0] = surface->Is565() ? 0xF800 : 0x7C00;
      ds.dsBitfields[1] = surface->Is565() ? 0x07E0 : 0x03E0;
      ds.dsBitfields[2] = 0x1F;
    } else if (surface->Bpp() == 32) {
      ds.dsBitfields[0] = 0xFF0000;
      ds.dsBitfields[1] = 0xFF00;
      ds.dsBitfields[2] = 0xFF;
    }
    return CopyOut(ds, size, buffer);
  }
  return CopyOut(bm, size, buffer);
}

namespace gdi {

HGDIOBJ RegisterObject(GdiObject* object) {
  if (!object) return nullptr;
  std::lock_guard lock(tableMutex);
  Table().insert(object);
  return object;
}

// The pointer is looked up before objectType is read, so one that is not in the set is never
// dereferenced. Type 0 accepts an object of any kind.
bool IsLiveObject(HGDIOBJ handle, int type) {
  if (!handle) return false;
  std::lock_guard lock(tableMutex);
  if (!Table().count(handle)) return false;
  return type == 0 || handle->objectType == type;
}

void DestroyObject(GdiObject* object) {
  {
    std::lock_guard lock(tableMutex);
    // Only the call whose erase removed the entry goes on to delete, so a repeated call with the
    // same pointer does nothing.
    if (!Table().erase(object)) return;
  }
  // Runs after the lock is released, because the mutex is not recursive and a destructor may need
  // the table itself.
  delete object;
}

void MakeStock(HGDIOBJ object) {
  if (object) object->stock = true;
}

void SetStockFontFactory(StockFontFactory factory) { fontFactory = factory; }

void SetSolidBrushColor(HBRUSH brush, COLORREF color) {
  // The mask drops the top byte of the COLORREF and keeps blue, green and red.
  if (BrushObject* b = BrushOf(brush)) b->color = color & 0xFFFFFF;
}

HBITMAP DefaultBitmap() {
  // The static initialiser runs once even with several threads, so every caller shares one 1x1
  // bitmap; the stock flag keeps DeleteObject from destroying it.
  static HBITMAP bitmap = [] {
    auto* b = new BitmapObject();
    b->surface = std::make_unique<Surface>(1, 1, 1);
    b->stock = true;
    return RegisterObject(b);
  }();
  return bitmap;
}

}  // namespace gdi

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
  auto* p = new PenObject();
  p->style = style;
  // Negative widths become 0. Width 0 is kept here, and Painter::PenWidth later draws it one pixel
  // wide.
  p->width = std::max(0, width);
  p->color = color;
  return gdi::RegisterObject(p);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  // The mask strips cap, join and type bits, which PenObject::Describe may have merged into the
  // style. Only the x part of the width counts.
  return CreatePen(int(pen->lopnStyle & PS_STYLE_MASK), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  // Custom dash arrays are refused, which is why styleCount and styles are never read.
  if (!brush || (style & PS_STYLE_MASK) == PS_USERSTYLE) return nullptr;
  int base = int(style & PS_STYLE_MASK);
  if (base == PS_ALTERNATE) base = PS_DOT;
  auto* p = new PenObject();
  p->style = base > PS_INSIDEFRAME ? PS_SOLID : base;
  // Cosmetic pens are one pixel wide whatever was asked. Geometric widths are capped before the
  // cast to int, so 100000 becomes 32767.
  p->width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? int(std::min<DWORD>(width, 0x7FFF)) : 1;
  p->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
  // Must follow the style assignment above, since a null brush overrides the requested line style.
  if (brush->lbStyle == BS_NULL) p->style = PS_NULL;
  p->endCap = int(style & PS_ENDCAP_MASK);
  p->join = int(style & PS_JOIN_MASK);
  p->extended = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  return gdi::RegisterObject(p);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new BrushObject();
  b->style = BS_SOLID;
  b->color = color;
  return gdi::RegisterObject(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto* b = new BrushObject();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color;
  return gdi::RegisterObject(b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  BitmapObject* bm = gdi::BitmapOf(bitmap);
  if (!bm) return nullptr;
  auto* b = new BrushObject();
  b->style = BS_PATTERN;
  // The brush gets a Surface of its own, copied from the bitmap's; patternHandle is kept so that
  // Describe can report it.
  b->pattern = std::make_unique<gdi::Surface>(*bm->surface);
  b->patternHandle = bitmap;
  return gdi::RegisterObject(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    // Returns the shared stock brush rather than a new one; deleting it succeeds without effect.
    case BS_NULL: return GetStockObject(NULL_BRUSH);
    case BS_HATCHED: return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: return nullptr;
  }
}

HGDIOBJ GetStockObject(int index) {
  static std::mutex stockMutex;
  static HGDIOBJ stock[20] = {};
  if (index < 0 || index >= 20 || index == 9) return nullptr;
  // Held while the object is built, so two threads asking first for the same index receive the
  // same object.
  std::lock_guard lock(stockMutex);
  if (stock[index]) return stock[index];
  HGDIOBJ h = nullptr;
  switch (index) {
    case WHITE_BRUSH: h = CreateSolidBrush(RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: h = CreateSolidBrush(RGB(192, 192, 192)); break;
    case GRAY_BRUSH: h = CreateSolidBrush(RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: h = CreateSolidBrush(RGB(64, 64, 64)); break;
    case BLACK_BRUSH: h = CreateSolidBrush(RGB(0, 0, 0)); break;
    case NULL_BRUSH: {
      auto* b = new BrushObject();
      b->style = BS_NULL;
      h = gdi::RegisterObject(b);
      break;
    }
    case WHITE_PEN: h = CreatePen(PS_SOLID, 0, RGB(255, 255, 255)); break;
    case BLACK_PEN: h = CreatePen(PS_SOLID, 0, RGB(0, 0, 0)); break;
    case NULL_PEN: h = CreatePen(PS_NULL, 0, 0); break;
    case DEFAULT_PALETTE: {
      auto* p = new PaletteObject();
      // The 20 static colours.
      std::vector<RGBQUAD> table = gdi::DefaultColorTable(8);
      // The first ten and last ten colours of the 256-entry table are joined, so table index 246
      // becomes palette entry 10.
      for (int i = 0; i < 10; ++i) p->entries.push_back({table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0});
      for (int i = 246; i < 256; ++i) p->entries.push_back({table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0});
      h = gdi::RegisterObject(p);
      break;
    }
    case DC_BRUSH: {
      auto* b = new BrushObject();
      // With this flag the painter takes the colour from the device context; the white below is
      // what GetObject reports.
      b->dcBrush = true;
      b->color = RGB(255, 255, 255);
      h = gdi::RegisterObject(b);
      break;
    }
    case DC_PEN: {
      auto* p = new PenObject();
      p->dcPen = true;
      h = gdi::RegisterObject(p);
      break;
    }
    default:
      // Stock fonts come from the font module.
      if (fontFactory) h = fontFactory(index);
      break;
  }
  if (h) h->stock = true;
  stock[index] = h;  // a stock font stays null until the font module is there
  return h;
}

int GetObjectType(HGDIOBJ object) {
  if (!gdi::IsLiveObject(object)) return 0;
  return object->objectType;
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
  if (!gdi::IsLiveObject(object) || size < 0) return 0;
  return object->Describe(size, buffer);
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!gdi::IsLiveObject(object)) return 0;
  // Success is reported although nothing is destroyed, since stock objects are shared by all
  // callers.
  if (object->stock) return 1;
  if (object->selectedCount > 0) {
    // A selected object may still be drawn with, so it is flagged and stays in the table.
    object->deletePending = true;
    return 1;
  }
  gdi::DestroyObject(object);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Palettes.

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
  auto* p = new PaletteObject();
  // Reads palNumEntries entries from the tail of the structure, so the caller's allocation must
  // really hold that many.
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return gdi::RegisterObject(p);
}

HPALETTE CreateHalftonePalette(HDC) {
  auto* p = new PaletteObject();
  for (const RGBQUAD& q : gdi::DefaultColorTable(8)) p->entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
  return gdi::RegisterObject(p);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  PaletteObject* p = gdi::PaletteOf(palette);
  if (!p) return 0;
  if (!entries) return UINT(p->entries.size());
  if (start >= p->entries.size()) return 0;
  // Cannot wrap, because start is already known to be below the size. With 256 entries, start 250
  // and count 20 give 6.
  UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
  std::copy_n(p->entries.begin() + start, n, entries);
  return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  PaletteObject* p = gdi::PaletteOf(palette);
  if (!p || !entries || start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
  std::copy_n(entries, n, p->entries.begin() + start);
  return n;
}

BOOL ResizePalette(HPALETTE palette, UINT count) {
  PaletteObject* p = gdi::PaletteOf(palette);
  // Stock palettes are shared, so their size is fixed.
  if (!p || count == 0 || count > 1024 || p->stock) return 0;
  p->entries.resize(count);
  return 1;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  PaletteObject* p = gdi::PaletteOf(palette);
  if (!p || p->entries.empty()) return CLR_INVALID;
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  UINT best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (UINT i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    int dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
    // Squared distance needs no root for comparing; its largest value, 3 * 255 * 255 = 195075,
    // fits an int easily.
    int d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index when several entries are equally near.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* entries) {
  std::vector<RGBQUAD> table = gdi::DefaultColorTable(8);
  // A null buffer asks for the total, whatever start and count say.
  if (!entries) return 256;
  if (start >= 256) return 0;
  UINT n = std::min<UINT>(count, 256 - start);
  for (UINT i = 0; i < n; ++i) {
    const RGBQUAD& q = table[start + i];
    entries[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
  }
  return n;
}
