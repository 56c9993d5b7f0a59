// The drawing calls a recording canvas passes to its recorder, and the metafile stream keeps.
// The numbers are stored in metafile streams: append only.
#pragma once

namespace gdi {
enum CanvasOp : int {
  opMoveTo = 1, opLineTo, opPolyline, opPolygon, opRectangle, opRoundRect, opEllipse, opArc,
  opPie, opChord, opFillRect, opFrameRect, opFloodFill, opDrawFocusRect, opTextOut, opTextRect,
  opSetPixel, opGraphic,
  // State records: pen (colour, width, style, mode), brush (colour, style), font (height,
  // style bits, colour, pitch, charset; text: name), copy mode.
  opPen = 100, opBrush, opFont, opCopyMode,
};
}  // namespace gdi
