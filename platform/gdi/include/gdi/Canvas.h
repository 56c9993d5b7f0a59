// TCanvas: a drawing surface with a pen, a brush and a font, over a device context. The canvas
// selects its tools into the context when a drawing call needs them and again after they
// change; every drawing call fires OnChanging before and OnChange after.
//
// Text output follows the brush: a clear brush draws transparent text, any other brush fills
// the text cells with its colour. TextOut moves the pen position to the end of the text.
#pragma once
#include <classes/Events.h>
#include <classes/Persistent.h>
#include <gdi/Graphics.h>

#include <mutex>
#include <string>
#include <vector>

class TGraphic;
class TBitmap;
class TCanvasRecorder;

using TCopyMode = std::int32_t;
// Copy modes: the raster operations of BitBlt.
constexpr TCopyMode cmBlackness = 0x00000042;
constexpr TCopyMode cmDstInvert = 0x00550009;
constexpr TCopyMode cmMergeCopy = 0x00C000CA;
constexpr TCopyMode cmMergePaint = 0x00BB0226;
constexpr TCopyMode cmNotSrcCopy = 0x00330008;
constexpr TCopyMode cmNotSrcErase = 0x001100A6;
constexpr TCopyMode cmPatCopy = 0x00F00021;
constexpr TCopyMode cmPatInvert = 0x005A0049;
constexpr TCopyMode cmPatPaint = 0x00FB0A09;
constexpr TCopyMode cmSrcAnd = 0x008800C6;
constexpr TCopyMode cmSrcCopy = 0x00CC0020;
constexpr TCopyMode cmSrcErase = 0x00440328;
constexpr TCopyMode cmSrcInvert = 0x00660046;
constexpr TCopyMode cmSrcPaint = 0x00EE0086;
constexpr TCopyMode cmWhiteness = 0x00FF0062;

enum TFillStyle { fsSurface, fsBorder };

class TCanvas : public TPersistent {
  DECLARE_CLASS(TCanvas, TPersistent)
public:
  TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas() override;

  // The context; a canvas without one asks CreateHandle (the base raises EInvalidOperation
  // "Canvas does not allow drawing").
  HDC GetHandle();
  // Uses dc (owned by the caller); null deselects the tools and forgets the context.
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return handle_ != nullptr; }

  TFont* GetFont() { return font_; }
  void SetFont(TFont* value) { font_->Assign(value); }
  TPen* GetPen() { return pen_; }
  void SetPen(TPen* value) { pen_->Assign(value); }
  TBrush* GetBrush() { return brush_; }
  void SetBrush(TBrush* value) { brush_->Assign(value); }
  TPoint GetPenPos();
  void SetPenPos(TPoint value) { MoveTo(value.x, value.y); }
  TCopyMode GetCopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode value) { copyMode_ = value; }
  // The clip box in logical coordinates.
  TRect GetClipRect();
  TColor GetPixels(int x, int y);
  void SetPixels(int x, int y, TColor color);

  virtual void MoveTo(int x, int y);
  virtual void LineTo(int x, int y);
  virtual void Polyline(const TPoint* points, int count);
  void Polyline(const std::vector<TPoint>& points) { Polyline(points.data(), static_cast<int>(points.size())); }
  virtual void Polygon(const TPoint* points, int count);
  void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), static_cast<int>(points.size())); }
  virtual void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  virtual void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  virtual void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& r) { Ellipse(r.left, r.top, r.right, r.bottom); }
  virtual void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  virtual void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  virtual void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  virtual void FillRect(const TRect& rect);
  virtual void FrameRect(const TRect& rect);
  virtual void FloodFill(int x, int y, TColor color, TFillStyle fillStyle);
  virtual void DrawFocusRect(const TRect& rect);

  // Graphics draw themselves: at their own size, or stretched to rect.
  virtual void Draw(int x, int y, TGraphic* graphic);
  virtual void StretchDraw(const TRect& rect, TGraphic* graphic);
  // Copies (stretching) source's rectangle with CopyMode.
  virtual void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);
  // Copies a bitmap's rectangle, drawing its pixels of color with the brush instead.
  virtual void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color);

  virtual void TextOut(int x, int y, const std::string& text);
  // Text clipped to rect; a brush that is not clear fills rect first.
  virtual void TextRect(const TRect& rect, int x, int y, const std::string& text);
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) { return TextExtent(text).cy; }
  TSize TextExtent(const std::string& text);

  // A per-canvas lock for drawing from several threads; recursive on one thread.
  void Lock();
  void Unlock();
  bool TryLock();
  int GetLockCount() const { return lockCount_; }

  // Deselects the tools from the context; the next drawing call selects them again.
  void Refresh();

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void CreateHandle();
  virtual void Changing();
  virtual void Changed();
  // Selects whatever of pen, brush and font is not yet in the context.
  enum : unsigned { kHandle = 1, kPen = 2, kBrush = 4, kFont = 8, kAll = 15 };
  void RequiredState(unsigned state);
  // The context as it is, without making one.
  HDC CurrentHandle() const { return handle_; }
  // The metafile canvas records every drawing call through this.
  TCanvasRecorder* recorder_ = nullptr;

private:
  void DeselectHandles();
  void ToolChanged(TObject* sender);

  HDC handle_ = nullptr;
  unsigned state_ = 0;
  HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr, oldFont_ = nullptr;
  TFont* font_;
  TPen* pen_;
  TBrush* brush_;
  TPoint penPos_{};
  TCopyMode copyMode_ = cmSrcCopy;
  std::recursive_mutex lock_;
  int lockCount_ = 0;
};

// What a recording canvas is told about each call (see gdi/Metafile.h).
class TCanvasRecorder {
public:
  virtual ~TCanvasRecorder() = default;
  // op names the call; ints are its coordinates and numbers; text its string.
  virtual void Record(TCanvas* canvas, int op, const std::vector<int>& ints, const std::string& text) = 0;
  // A graphic drawn into rect.
  virtual void RecordGraphic(TCanvas* canvas, const TRect& rect, TGraphic* graphic) = 0;
};
