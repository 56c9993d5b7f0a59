// Internals shared by the sources of the graphics layer: the object types behind the handles,
// the table of live objects and the scan conversion of shapes into rows of spans.
#pragma once
#include <memory>
#include <vector>

#include <gdi/DeviceContext.h>
#include <gdi/Dib.h>
#include <gdi/Objects.h>
#include <gdi/Region.h>
#include <gdi/Surface.h>

struct PenObject : GdiObject {
  PenObject() : GdiObject(OBJ_PEN) {}
  int Describe(int size, void* buffer) const override;
  int style = PS_SOLID;      // PS_SOLID .. PS_INSIDEFRAME
  int width = 0;             // 0 and 1: one pixel
  COLORREF color = 0;
  int endCap = PS_ENDCAP_ROUND;
  int join = PS_JOIN_ROUND;
  bool extended = false;
  bool dcPen = false;        // the DC_PEN stock object: the context's pen colour
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(OBJ_BRUSH) {}
  int Describe(int size, void* buffer) const override;
  int style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  std::unique_ptr<gdi::Surface> pattern;  // BS_PATTERN
  HBITMAP patternHandle = nullptr;        // as given, for GetObject
  bool dcBrush = false;                   // the DC_BRUSH stock object
};

struct PaletteObject : GdiObject {
  PaletteObject() : GdiObject(OBJ_PAL) {}
  int Describe(int size, void* buffer) const override;
  std::vector<PALETTEENTRY> entries;
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(OBJ_BITMAP) {}
  int Describe(int size, void* buffer) const override;
  std::unique_ptr<gdi::Surface> surface;
  bool dib = false;           // made as a DIB section
  HDC selectedInto = nullptr; // a bitmap is selected into one context at a time
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(OBJ_REGION) {}
  int Describe(int, void*) const override { return 0; }
  gdi::Region region;
};

namespace gdi {

// The live object of a handle, or null when it is not live or not of that type.
template <class T>
T* ObjectAs(HGDIOBJ handle, int type) {
  return IsLiveObject(handle, type) ? static_cast<T*>(handle) : nullptr;
}
inline PenObject* PenOf(HGDIOBJ h) { return ObjectAs<PenObject>(h, OBJ_PEN); }
inline BrushObject* BrushOf(HGDIOBJ h) { return ObjectAs<BrushObject>(h, OBJ_BRUSH); }
inline PaletteObject* PaletteOf(HGDIOBJ h) { return ObjectAs<PaletteObject>(h, OBJ_PAL); }
inline BitmapObject* BitmapOf(HGDIOBJ h) { return ObjectAs<BitmapObject>(h, OBJ_BITMAP); }

// Removes an object from the table and frees it (after its last context let go of it).
void DestroyObject(GdiObject* object);
void MakeStock(HGDIOBJ object);
void SetSolidBrushColor(HBRUSH brush, COLORREF color);
// The 1x1 monochrome bitmap a fresh memory context holds.
HBITMAP DefaultBitmap();
DeviceContext* DcOf(HDC dc);

// Rows of spans from scan conversion: spans[i] holds row top + i, sorted and disjoint.
struct Rows {
  int top = 0;
  std::vector<std::vector<Region::Span>> spans;
};
Rows ScanPolygon(const POINT* points, const int* counts, int polygons, int fillMode);
Rows ScanRoundRect(const RECT& box, int ellipseWidth, int ellipseHeight);
Rows ScanEllipse(const RECT& box);
Region RegionFromRows(const Rows& rows);

}  // namespace gdi
