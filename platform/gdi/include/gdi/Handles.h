// Handles of the graphics layer and its exception classes.
//
// Every drawing object (pen, brush, font, bitmap, region, palette) is a GdiObject; its handle
// is a pointer to it, so HPEN, HBRUSH, HFONT, ... are one type and convert freely, as the
// handles of the platform do in code that casts the result of SelectObject. Handles are
// checked against the table of live objects before use, so a deleted or made-up handle makes
// a call fail instead of touching freed memory.
#pragma once
#include <gdi/Geometry.h>
#include <rtl/Exceptions.h>
#include <rtl/Types.h>

struct GdiObject;    // base of every drawing object (gdi/Objects.h)
struct FontObject;   // a logical font (the font module)
struct IconObject;   // an icon or cursor (gdi/Icon.h)
class DeviceContext; // a device context (gdi/DeviceContext.h)

using HGDIOBJ = GdiObject*;
using HPEN = GdiObject*;
using HBRUSH = GdiObject*;
using HFONT = GdiObject*;
using HBITMAP = GdiObject*;
using HRGN = GdiObject*;
using HPALETTE = GdiObject*;
using HDC = DeviceContext*;
using HICON = IconObject*;
using HCURSOR = IconObject*;

// 0x00BBGGRR; the top byte selects a palette index (1) or a palette-relative colour (2).
using COLORREF = DWORD;

namespace gdi {
class Surface;
class Region;
}

// A graphic file or graphic parameter that cannot be used: bad header, impossible size,
// colour count, offset or compressed run.
RTL_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
// An operation a graphic does not support in its state (e.g. drawing on an icon).
RTL_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)
// A failure to create a drawing object (out of handles, impossible size).
RTL_DECLARE_EXCEPTION(EOutOfResources, EOutOfMemory)
