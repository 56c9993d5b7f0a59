// Device contexts: creation, state, selection of objects, origins, saving and clipping.
#include <gdi/DeviceContext.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "Internal.h"

namespace {

// Implements device contexts: an HDC is a pointer to a DeviceContext, valid only while it stands
// in a table guarded by this mutex. API functions look the handle up through DcOf and then read or
// change its DcState, which holds the selected objects, colours, modes, origins and clip region.
// Selected and saved objects are counted, so one marked for deletion goes only when the last
// context lets go. Points pass from logical to device to surface coordinates, and drawing is
// limited by SurfaceClip, a cached region that must be invalidated whenever the surface, origin,
// visible region or clip region changes.
std::mutex dcMutex;
std::unordered_set<DeviceContext*>& DcTable() {
  // Allocated once and not freed, so contexts used by destructors of static objects at exit still
  // find the table.
  static auto* table = new std::unordered_set<DeviceContext*>();
  return *table;
}
int screenDpi = 96;

HDC RegisterDc(DeviceContext* dc) {
  std::lock_guard lock(dcMutex);
  DcTable().insert(dc);
  return dc;
}

// Counts one reference for each object in a state. Every stored DcState, current or saved, owns
// such a set, and ReleaseState gives it back.
void RetainState(DeviceContext& dc, const DcState& s) {
  for (HGDIOBJ h : {s.pen, s.brush, s.font, s.bitmap, s.palette}) dc.Retain(h);
}
void ReleaseState(DeviceContext& dc, const DcState& s) {
  for (HGDIOBJ h : {s.pen, s.brush, s.font, s.bitmap, s.palette}) dc.Release(h);
}

}  // namespace

namespace gdi {
// Compares the pointer with the table and does not read through it, so a stale handle yields null.
// The lock covers the lookup only: a context must not be deleted on one thread while another still
// works with it.
DeviceContext* DcOf(HDC dc) {
  if (!dc) return nullptr;
  std::lock_guard lock(dcMutex);
  return DcTable().count(dc) ? dc : nullptr;
}
bool IsLiveDC(HDC dc) { return DcOf(dc) != nullptr; }

// The context draws into the caller's surface and does not free it, so the surface must outlive
// the context.
HDC CreateSurfaceDC(Surface* surface, POINT origin, const Region& visible) {
  if (!surface) return nullptr;
  return RegisterDc(new DeviceContext(surface, origin, visible));
}
}  // namespace gdi

static void InitState(DeviceContext& dc, bool memory) {
  DcState& s = dc.State();
  s.pen = GetStockObject(BLACK_PEN);
  s.brush = GetStockObject(WHITE_BRUSH);
  s.font = GetStockObject(SYSTEM_FONT);
  s.palette = GetStockObject(DEFAULT_PALETTE);
  // A memory context starts on the default bitmap; one made for a surface has no bitmap at all,
  // and GetSurface does not look for one.
  s.bitmap = memory ? gdi::DefaultBitmap() : nullptr;
  // The stock objects are counted like any others, so that later releases balance.
  RetainState(dc, s);
}

DeviceContext::DeviceContext() : memory_(true) { InitState(*this, true); }

DeviceContext::DeviceContext(gdi::Surface* surface, POINT origin, const gdi::Region& visible)
    : memory_(false), surface_(surface), origin_(origin), visible_(visible), visibleAll_(false) {
  InitState(*this, false);
}

DeviceContext::~DeviceContext() {
  // Each saved state holds references of its own, apart from those of the current state.
  for (const DcState& s : saved_) ReleaseState(*this, s);
  saved_.clear();
  // Must precede the release below, which may destroy the bitmap. The check leaves the mark alone
  // if it names another context.
  if (BitmapObject* b = gdi::BitmapOf(state_.bitmap))
    if (b->selectedInto == this) b->selectedInto = nullptr;
  ReleaseState(*this, state_);
}

// Where drawing lands: the selected bitmap for a memory context, else the surface given at
// creation. It can be null, so callers check.
gdi::Surface* DeviceContext::GetSurface() const {
  if (!memory_) return surface_;
  BitmapObject* b = gdi::BitmapOf(state_.bitmap);
  return b ? b->surface.get() : nullptr;
}

void DeviceContext::SetOrigin(POINT origin) {
  origin_ = origin;
  // The cached clip is in surface coordinates and so depends on the origin.
  clipValid_ = false;
}

void DeviceContext::SetVisibleRegion(const gdi::Region& visible) {
  visible_ = visible;
  visibleAll_ = false;
  clipValid_ = false;
}

void DeviceContext::Retain(HGDIOBJ object) {
  if (object && gdi::IsLiveObject(object)) ++object->selectedCount;
}

// Counterpart of Retain. An object whose deletion was asked for while selected is destroyed here,
// once its last holder lets go; stock objects stay.
void DeviceContext::Release(HGDIOBJ object) {
  if (!object || !gdi::IsLiveObject(object)) return;
  if (--object->selectedCount <= 0) {
    object->selectedCount = 0;
    if (object->deletePending && !object->stock) gdi::DestroyObject(object);
  }
}

// Logical to device is a plain shift without scaling: x = 10 with window origin 4 and viewport
// origin 100 gives 106.
POINT DeviceContext::ToDevice(POINT p) const {
  return POINT{p.x - state_.windowOrg.x + state_.viewportOrg.x, p.y - state_.windowOrg.y + state_.viewportOrg.y};
}

// Adds the place of the device area on the surface: device x 106 with origin 20 gives surface x
// 126.
POINT DeviceContext::ToSurface(POINT p) const {
  POINT d = ToDevice(p);
  return POINT{d.x + origin_.x, d.y + origin_.y};
}

// Exact inverse of ToSurface: 126 - 20 - 100 + 4 gives 10 again.
POINT DeviceContext::FromSurface(POINT p) const {
  return POINT{p.x - origin_.x - state_.viewportOrg.x + state_.windowOrg.x,
               p.y - origin_.y - state_.viewportOrg.y + state_.windowOrg.y};
}

// The area that may be painted: surface bounds, cut by the visible region and then by the clip
// region. The result is cached, and the returned reference shows new contents after an
// invalidation and the next call.
const gdi::Region& DeviceContext::SurfaceClip() const {
  if (clipValid_) return clipCache_;
  gdi::Surface* s = GetSurface();
  if (!s) {
    clipCache_.Clear();
  } else {
    // Starting from the surface bounds lets the fill and blend loops write spans without range
    // checks of their own.
    clipCache_.SetRect(RECT{0, 0, s->Width(), s->Height()});
    if (!visibleAll_) {
      gdi::Region v = visible_;
      // Visible and clip regions are kept in device coordinates, so copies of them are shifted by
      // the origin; the stored ones stay unchanged.
      v.Offset(origin_.x, origin_.y);
      clipCache_.Intersect(v);
    }
    if (state_.hasClip) {
      gdi::Region c = state_.clip;
      c.Offset(origin_.x, origin_.y);
      clipCache_.Intersect(c);
    }
  }
  clipValid_ = true;
  return clipCache_;
}

// A high byte of 1 means a palette index in the low 16 bits: 0x01000003 is entry 3 of the selected
// palette, and an index beyond its end gives black. Other colours just lose the high byte, so
// 0x02C08040 becomes 0xC08040.
COLORREF DeviceContext::ResolveColor(COLORREF color) const {
  switch (color >> 24) {
    case 1: {
      PaletteObject* p = gdi::PaletteOf(state_.palette);
      Word index = Word(color & 0xFFFF);
      if (p && index < p->entries.size()) {
        const PALETTEENTRY& e = p->entries[index];
        return RGB(e.peRed, e.peGreen, e.peBlue);
      }
      return 0;
    }
    default:
      return color & 0xFFFFFF;
  }
}

std::uint32_t DeviceContext::ValueOf(COLORREF color) const {
  gdi::Surface* s = GetSurface();
  return s ? s->ValueOf(ResolveColor(color)) : 0;
}

// Takes surface coordinates, not logical ones. The rectangle is filled piece by piece, once for
// each clip rectangle it meets.
void DeviceContext::FillSurfaceRect(const RECT& r, COLORREF color) {
  gdi::Surface* s = GetSurface();
  if (!s) return;
  std::uint32_t v = ValueOf(color);
  const gdi::Region& clip = SurfaceClip();
  std::vector<std::uint32_t> buffer;
  for (const RECT& c : clip.Rects()) {
    RECT i;
    if (!IntersectRect(&i, &c, &r)) continue;
    int n = i.right - i.left;
    if (s->Bpp() == 32) {
      for (int y = i.top; y < i.bottom; ++y) std::fill_n(s->Row32(y) + i.left, n, v);
    } else {
      // Other depths are written through WriteSpan, which takes one value per pixel, so one
      // prepared row serves all lines.
      buffer.assign(std::size_t(n), v);
      for (int y = i.top; y < i.bottom; ++y) s->WriteSpan(y, i.left, n, buffer.data());
    }
  }
}

// Paints color through a mask of 0 to 255 coverage values, one byte per pixel, with the mask's top
// left corner at (sx, sy) on the surface. Rows of the mask are pitch bytes apart.
void DeviceContext::BlendMask(int sx, int sy, const Byte* coverage, int width, int height, int pitch, COLORREF color) {
  gdi::Surface* s = GetSurface();
  if (!s || !coverage || width <= 0 || height <= 0) return;
  COLORREF rgb = ResolveColor(color);
  std::uint32_t value = s->ValueOf(rgb);
  std::uint32_t cr = GetRValue(rgb), cg = GetGValue(rgb), cb = GetBValue(rgb);
  RECT target{sx, sy, sx + width, sy + height};
  std::vector<std::uint32_t> buffer;
  for (const RECT& c : SurfaceClip().Rects()) {
    RECT i;
    if (!IntersectRect(&i, &c, &target)) continue;
    int n = i.right - i.left;
    buffer.resize(std::size_t(n));
    for (int y = i.top; y < i.bottom; ++y) {
      // Skips the clipped part of the mask: with sx = 10 and i.left = 14, reading starts 4 bytes
      // into the row.
      const Byte* m = coverage + std::ptrdiff_t(y - sy) * pitch + (i.left - sx);
      s->ReadSpan(y, i.left, n, buffer.data());
      for (int k = 0; k < n; ++k) {
        std::uint32_t a = m[k];
        if (a == 0) continue;
        // Pixel values of an indexed surface are palette positions that cannot be mixed, so
        // coverage of 128 or more sets the colour and less leaves the pixel alone.
        if (s->IsIndexed() || a == 255) {
          if (a >= 128) buffer[std::size_t(k)] = value;
          continue;
        }
        std::uint32_t d = buffer[std::size_t(k)];
        std::uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
        // Weighted mean per channel, where 127 rounds to nearest: 200 over 100 at coverage 64 is
        // (12800 + 19100 + 127) / 255 = 125.
        dr = (cr * a + dr * (255 - a) + 127) / 255;
        dg = (cg * a + dg * (255 - a) + 127) / 255;
        db = (cb * a + db * (255 - a) + 127) / 255;
        buffer[std::size_t(k)] = (dr << 16) | (dg << 8) | db;
      }
      s->WriteSpan(y, i.left, n, buffer.data());
    }
  }
}

// ---------------------------------------------------------------------------------------

int GetScreenDpi() { return screenDpi; }
void SetScreenDpi(int dpi) {
  // Values outside 48 to 480 are ignored and the former setting stays, which also keeps the
  // divisions in GetDeviceCaps away from zero.
  if (dpi >= 48 && dpi <= 480) screenDpi = dpi;
}

// The argument is only checked for being null or live; nothing is copied from it. The new context
// starts with default objects on the default bitmap.
HDC CreateCompatibleDC(HDC dc) {
  if (dc && !gdi::DcOf(dc)) return nullptr;
  return RegisterDc(new DeviceContext());
}

BOOL DeleteDC(HDC dc) {
  {
    std::lock_guard lock(dcMutex);
    // Leaving the table comes first: from here on the handle is dead to DcOf, and a second
    // DeleteDC returns 0.
    if (!DcTable().erase(dc)) return 0;
  }
  // Runs outside the lock, since dcMutex is not recursive and a lookup during destruction would
  // block on it.
  delete dc;
  return 1;
}

int SaveDC(HDC hdc) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return 0;
  dc->SavedStates().push_back(dc->State());
  // The saved copy gets references of its own, so its objects survive being deselected from the
  // current state.
  RetainState(*dc, dc->State());
  // The new depth is the level to hand to RestoreDC; the first save returns 1.
  return int(dc->SavedStates().size());
}

BOOL RestoreDC(HDC hdc, int level) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return 0;
  auto& saved = dc->SavedStates();
  int count = int(saved.size());
  // Negative levels count back from the latest save: with 3 saved, -1 means 3 and -2 means 2.
  // Level 0 fails the check below.
  int target = level < 0 ? count + level + 1 : level;
  if (target < 1 || target > count) return 0;
  // Copied out because the resize below removes this entry along with those above it.
  DcState restored = saved[std::size_t(target - 1)];
  // States above the restored one are dropped.
  for (int i = count - 1; i >= target; --i) ReleaseState(*dc, saved[std::size_t(i)]);
  saved.resize(std::size_t(target - 1));
  DcState old = dc->State();
  // The selectedInto marks have to follow the bitmap swap, as SelectObject relies on them to keep
  // a bitmap in one context at a time.
  if (old.bitmap != restored.bitmap) {
    if (BitmapObject* b = gdi::BitmapOf(old.bitmap)) b->selectedInto = nullptr;
    if (BitmapObject* b = gdi::BitmapOf(restored.bitmap)) b->selectedInto = hdc;
  }
  dc->State() = restored;  // keeps the references taken by SaveDC
  // Only after the old state is replaced, since this may destroy objects it held.
  ReleaseState(*dc, old);
  // Both the clip region and the bitmap, and with it the surface size, may differ now.
  dc->InvalidateClip();
  return 1;
}

int GetDeviceCaps(HDC hdc, int index) {
  DeviceContext* dc = hdc ? gdi::DcOf(hdc) : nullptr;
  if (hdc && !dc) return 0;
  gdi::Surface* s = dc ? dc->GetSurface() : nullptr;
  // A null handle asks about the screen, given as 1024 by 768 at 32 bits. A context without a
  // surface reports the same.
  int width = s ? s->Width() : 1024, height = s ? s->Height() : 768, bpp = s ? s->Bpp() : 32;
  switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres from pixels at 25.4 per inch, in whole numbers: 1024 * 254 / 960 gives 270 at 96
    // dpi.
    case HORZSIZE: return width * 254 / (screenDpi * 10);
    case VERTSIZE: return height * 254 / (screenDpi * 10);
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: return bpp;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    // The number of colours up to 8 bits, so 256 for 8; deeper surfaces report -1.
    case NUMCOLORS: return bpp <= 8 ? 1 << bpp : -1;
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return screenDpi;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    case RASTERCAPS: return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------------------
// Selection.

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || !gdi::IsLiveObject(object)) return nullptr;
  DcState& s = dc->State(); \
  (void)s;
  HGDIOBJ* slot = nullptr;
  switch (object->objectType) {
    case OBJ_PEN: slot = &s.pen; break;
    case OBJ_BRUSH: slot = &s.brush; break;
    case OBJ_FONT: slot = &s.font; break;
    case OBJ_REGION: {
      // A region is copied into the clip and not held, and the result is a region kind such as
      // ERROR or NULLREGION, not a handle to select back.
      int result = SelectClipRgn(hdc, object);
      return reinterpret_cast<HGDIOBJ>(std::intptr_t(result));
    }
    case OBJ_BITMAP: {
      if (!dc->IsMemoryDC()) return nullptr;
      auto* b = static_cast<BitmapObject*>(object);
      // Two contexts must not share a bitmap, so one that is selected elsewhere is refused. Stock
      // bitmaps are exempt and carry no mark.
      if (b->selectedInto && b->selectedInto != hdc && !b->stock) return nullptr;
      // The old mark is cleared before the new one is set; in the other order, selecting the same
      // bitmap again would leave it unmarked.
      if (BitmapObject* old = gdi::BitmapOf(s.bitmap)) old->selectedInto = nullptr;
      if (!b->stock) b->selectedInto = hdc;
      slot = &s.bitmap;
      // The new bitmap may have another size, and the cached clip is cut to the surface bounds.
      dc->InvalidateClip();
      break;
    }
    default:
      return nullptr;
  }
  HGDIOBJ old = *slot;
  // The same object again needs no new reference, as the slot already owns one.
  if (old == object) return old;
  dc->Retain(object);
  *slot = object;
  // The old object is handed back to the caller; it may be deleted as soon as no context
  // (or saved state) holds it.
  dc->Release(old);
  return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return nullptr;
  const DcState& s = dc->State();
  switch (type) {
    case OBJ_PEN: return s.pen;
    case OBJ_BRUSH: return s.brush;
    case OBJ_FONT: return s.font;
    case OBJ_BITMAP: return s.bitmap;
    case OBJ_PAL: return s.palette;
    default: return nullptr;
  }
}

COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->State().dcBrushColor;
  dc->State().dcBrushColor = color;
  return old;
}

COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->State().dcPenColor;
  dc->State().dcPenColor = color;
  return old;
}

// The third argument is ignored. Counting works as in SelectObject: retain the new palette, store
// it, then release the old.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || !gdi::PaletteOf(palette)) return nullptr;
  HPALETTE old = dc->State().palette;
  if (old == palette) return old;
  dc->Retain(palette);
  dc->State().palette = palette;
  dc->Release(old);
  return old;
}

// No entries are ever remapped, so a live context reports 0 and a dead one the error value.
UINT RealizePalette(HDC hdc) { return gdi::DcOf(hdc) ? 0 : UINT(-1); }

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return CLR_INVALID;
  gdi::Surface* s = dc->GetSurface();
  COLORREF rgb = dc->ResolveColor(color);
  if (!s) return rgb;
  // Going to a pixel value and back shows the colour that the surface can really store.
  return s->ColorOf(s->ValueOf(rgb));
}

// ---------------------------------------------------------------------------------------
// Simple state.

#define DC_OR(fail)                      \
  DeviceContext* dc = gdi::DcOf(hdc);    \
  if (!dc) return fail;                  \
  DcState& s = dc->State(); \
  (void)s;

// DC_OR declares dc and s for the rest of the function, or returns its argument if the handle is
// dead. The setters below return the former value, so callers can restore it.
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DC_OR(CLR_INVALID)
  COLORREF old = s.bkColor;
  s.bkColor = color;
  return old;
}
COLORREF GetBkColor(HDC hdc) { DC_OR(CLR_INVALID) return s.bkColor; }
int SetBkMode(HDC hdc, int mode) {
  DC_OR(0)
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  int old = s.bkMode;
  s.bkMode = mode;
  return old;
}
int GetBkMode(HDC hdc) { DC_OR(0) return s.bkMode; }
COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DC_OR(CLR_INVALID)
  COLORREF old = s.textColor;
  s.textColor = color;
  return old;
}
COLORREF GetTextColor(HDC hdc) { DC_OR(CLR_INVALID) return s.textColor; }
UINT SetTextAlign(HDC hdc, UINT align) {
  DC_OR(UINT(-1))
  UINT old = s.textAlign;
  s.textAlign = align;
  return old;
}
UINT GetTextAlign(HDC hdc) { DC_OR(UINT(-1)) return s.textAlign; }
// Modes outside R2_BLACK to R2_WHITE return 0 and leave the current one in place.
int SetROP2(HDC hdc, int mode) {
  DC_OR(0)
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  int old = s.rop2;
  s.rop2 = mode;
  return old;
}
int GetROP2(HDC hdc) { DC_OR(0) return s.rop2; }
int SetPolyFillMode(HDC hdc, int mode) {
  DC_OR(0)
  if (mode != ALTERNATE && mode != WINDING) return 0;
  int old = s.polyFillMode;
  s.polyFillMode = mode;
  return old;
}
int GetPolyFillMode(HDC hdc) { DC_OR(0) return s.polyFillMode; }
int SetStretchBltMode(HDC hdc, int mode) {
  DC_OR(0)
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = s.stretchMode;
  s.stretchMode = mode;
  return old;
}
int GetStretchBltMode(HDC hdc) { DC_OR(0) return s.stretchMode; }
// Only MM_TEXT is accepted, in line with ToDevice, which shifts points but does not scale them.
int SetMapMode(HDC hdc, int mode) {
  DC_OR(0)
  if (mode != MM_TEXT) return 0;
  return s.mapMode;
}
int GetMapMode(HDC hdc) { DC_OR(0) return s.mapMode; }
int SetArcDirection(HDC hdc, int direction) {
  DC_OR(0)
  if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
  int old = s.arcDirection;
  s.arcDirection = direction;
  return old;
}
int GetArcDirection(HDC hdc) { DC_OR(0) return s.arcDirection; }
int SetTextCharacterExtra(HDC hdc, int extra) {
  // The error value is the lowest int, because 0 and small negative numbers are valid spacings.
  DC_OR(int(0x80000000))
  int old = s.textCharacterExtra;
  s.textCharacterExtra = extra;
  return old;
}
int GetTextCharacterExtra(HDC hdc) { DC_OR(int(0x80000000)) return s.textCharacterExtra; }

// Shared by the viewport, window and brush origins, with member choosing the field. The clip cache
// stays valid, because clip regions are in device coordinates and do not move with these origins.
static BOOL SetOrigin(HDC hdc, POINT DcState::*member, int x, int y, POINT* old, bool relative) {
  DC_OR(0)
  POINT& p = s.*member;
  // Stored before the change, so the caller gets the former origin.
  if (old) *old = p;
  if (relative) {
    p.x += x;
    p.y += y;
  } else {
    p = POINT{x, y};
  }
  return 1;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) { return SetOrigin(hdc, &DcState::viewportOrg, x, y, old, false); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) { return SetOrigin(hdc, &DcState::viewportOrg, dx, dy, old, true); }
BOOL GetViewportOrgEx(HDC hdc, POINT* origin) {
  DC_OR(0)
  if (origin) *origin = s.viewportOrg;
  return 1;
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) { return SetOrigin(hdc, &DcState::windowOrg, x, y, old, false); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old) { return SetOrigin(hdc, &DcState::windowOrg, dx, dy, old, true); }
BOOL GetWindowOrgEx(HDC hdc, POINT* origin) {
  DC_OR(0)
  if (origin) *origin = s.windowOrg;
  return 1;
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) { return SetOrigin(hdc, &DcState::brushOrg, x, y, old, false); }
BOOL GetBrushOrgEx(HDC hdc, POINT* origin) {
  DC_OR(0)
  if (origin) *origin = s.brushOrg;
  return 1;
}
BOOL GetCurrentPositionEx(HDC hdc, POINT* position) {
  DC_OR(0)
  if (position) *position = s.currentPos;
  return 1;
}
// This is the place of the device area on its surface, not one of the logical origins.
BOOL GetDCOrgEx(HDC hdc, POINT* origin) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return 0;
  if (origin) *origin = dc->GetOrigin();
  return 1;
}
// Converts in place, to device coordinates only; the context's origin on the surface is not added.
BOOL LPtoDP(HDC hdc, POINT* points, int count) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || (count > 0 && !points)) return 0;
  for (int i = 0; i < count; ++i) points[i] = dc->ToDevice(points[i]);
  return 1;
}
// Undoes LPtoDP: with viewport origin 100 and window origin 4, x = 106 becomes 10.
BOOL DPtoLP(HDC hdc, POINT* points, int count) {
  DC_OR(0)
  if (count > 0 && !points) return 0;
  for (int i = 0; i < count; ++i)
    points[i] = POINT{points[i].x - s.viewportOrg.x + s.windowOrg.x, points[i].y - s.viewportOrg.y + s.windowOrg.y};
  return 1;
}

// ---------------------------------------------------------------------------------------
// Clipping.

namespace {

// The region clipping may start from when there is no clip region: the whole device.
gdi::Region DeviceExtent(DeviceContext& dc) {
  gdi::Surface* s = dc.GetSurface();
  if (!s) return {};
  POINT o = dc.GetOrigin();
  // Surface bounds seen from the device: a 200 by 100 surface with origin (20, 30) spans -20, -30
  // to 180, 70.
  return gdi::Region(RECT{-o.x, -o.y, s->Width() - o.x, s->Height() - o.y});
}

int ClipComplexity(DeviceContext& dc) { return dc.SurfaceClip().Complexity(); }

RECT LogicalToDeviceRect(DeviceContext& dc, int l, int t, int r, int b) {
  POINT a = dc.ToDevice(POINT{l, t}), c = dc.ToDevice(POINT{r, b});
  // Puts the corners in order, so a rectangle given right to left still covers its area.
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

}  // namespace

int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

// Sets or combines the clip region, taken in device coordinates. Its contents are copied, so the
// caller keeps ownership of region. The result is the kind of the final clip, or ERROR.
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
  DC_OR(ERROR)
  gdi::Region* r = gdi::RegionOf(region);
  if (mode == RGN_COPY) {
    // A null region with RGN_COPY removes the clip region, whereas a handle that is not a region
    // is an error and changes nothing.
    if (!region) {
      s.hasClip = false;
      s.clip.Clear();
    } else if (!r) {
      return ERROR;
    } else {
      s.hasClip = true;
      s.clip = *r;
    }
  } else {
    if (!r || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    if (s.hasClip) {
      s.clip.CombineWith(*r, mode);
    } else {
      // With no clip region yet, the whole device stands in for it, so RGN_DIFF leaves the device
      // area minus the given region.
      s.clip.Combine(DeviceExtent(*dc), *r, mode);
      s.hasClip = true;
    }
  }
  // Must come before ClipComplexity, which would otherwise judge the old cached region.
  dc->InvalidateClip();
  return ClipComplexity(*dc);
}

// Takes logical coordinates, unlike ExtSelectClipRgn. Without a clip region it cuts from the whole
// device, as an empty start would leave nothing to cut from.
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DC_OR(ERROR)
  if (!s.hasClip) s.clip = DeviceExtent(*dc);
  s.hasClip = true;
  s.clip.SubtractRect(LogicalToDeviceRect(*dc, left, top, right, bottom));
  dc->InvalidateClip();
  return ClipComplexity(*dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DC_OR(ERROR)
  if (!s.hasClip) s.clip = DeviceExtent(*dc);
  s.hasClip = true;
  s.clip.IntersectRect(LogicalToDeviceRect(*dc, left, top, right, bottom));
  dc->InvalidateClip();
  return ClipComplexity(*dc);
}

// The shift is applied in device units. Without a clip region nothing moves, and the current kind
// is returned.
int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DC_OR(ERROR)
  if (s.hasClip) s.clip.Offset(dx, dy);
  dc->InvalidateClip();
  return ClipComplexity(*dc);
}

// Returns 1 with the region copied, 0 if none is set, leaving the target untouched, and -1 on a
// bad handle. Only the region set by the caller counts here, not the visible region or surface
// bounds.
int GetClipRgn(HDC hdc, HRGN region) {
  DC_OR(-1)
  gdi::Region* r = gdi::RegionOf(region);
  if (!r) return -1;
  if (!s.hasClip) return 0;
  *r = s.clip;
  return 1;
}

// Bounds of what can really be painted, with surface and visible region taken into account, in
// logical coordinates. An empty clip gives a zero rectangle and NULLREGION.
int GetClipBox(HDC hdc, RECT* rect) {
  DC_OR(ERROR)
  if (!rect) return ERROR;
  const gdi::Region& clip = dc->SurfaceClip();
  if (clip.IsEmpty()) {
    *rect = RECT{};
    return NULLREGION;
  }
  RECT b = clip.Bounds();
  POINT a = dc->FromSurface(POINT{b.left, b.top}), c = dc->FromSurface(POINT{b.right, b.bottom});
  *rect = RECT{a.x, a.y, c.x, c.y};
  return clip.Complexity();
}

// True if some part of the rectangle lies in the paintable area; the corners may come in either
// order.
BOOL RectVisible(HDC hdc, const RECT* rect) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || !rect) return 0;
  POINT a = dc->ToSurface(POINT{rect->left, rect->top}), c = dc->ToSurface(POINT{rect->right, rect->bottom});
  RECT r{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
  return dc->SurfaceClip().Intersects(r) ? 1 : 0;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return 0;
  // The clip is held in surface coordinates, so the logical point is converted before the test.
  POINT p = dc->ToSurface(POINT{x, y});
  return dc->SurfaceClip().Contains(p.x, p.y) ? 1 : 0;
}
