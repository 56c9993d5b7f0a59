// TCanvas: tools selected on demand, every drawing call between Changing and Changed, and
// each call passed to a recorder when one listens (the metafile canvas).
#include <classes/Published.h>
#include <gdi/Blit.h>
#include <gdi/Canvas.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Graphic.h>
#include <gdi/Text.h>

#include "CanvasOps.h"

#include <algorithm>

// Draws on an HDC with a font, pen and brush that the canvas owns, selecting a tool into the
// context only when a call needs it. Bits in state_ tell which tools the context holds at the
// moment: a changed tool loses its bit, and RequiredState selects it again before the next call
// that needs it. A shape call such as Rectangle raises Changing, passes its arguments to the
// recorder, calls RequiredState, draws, and raises Changed. The objects found in the context are
// kept in oldPen_, oldBrush_ and oldFont_, and go back when the handle changes or on Refresh.
IMPLEMENT_CLASS(TCanvas) {}

// The tools report their changes to ToolChanged, so editing a pen between two calls takes effect
// without selecting it by hand.
TCanvas::TCanvas() : font_(new TFont()), pen_(new TPen()), brush_(new TBrush()) {
  font_->OnChange = TNotifyEvent(this, &TCanvas::ToolChanged);
  pen_->OnChange = TNotifyEvent(this, &TCanvas::ToolChanged);
  brush_->OnChange = TNotifyEvent(this, &TCanvas::ToolChanged);
}

TCanvas::~TCanvas() {
  // Must come before the deletes: it puts the context's former objects back, so the context no
  // longer holds handles of tools about to go.
  SetHandle(nullptr);
  delete font_;
  delete pen_;
  delete brush_;
}

// Only clears the bit and selects nothing, so several changes in a row cost one selection, at the
// next RequiredState that asks for that tool.
void TCanvas::ToolChanged(TObject* sender) {
  if (sender == font_) state_ &= ~kFont;
  else if (sender == pen_) state_ &= ~kPen;
  else if (sender == brush_) state_ &= ~kBrush;
}

// The caller gets a context with all three tools selected, since it may draw with the raw handle.
HDC TCanvas::GetHandle() {
  RequiredState(kAll);
  return handle_;
}

// Attaches the canvas to another context, or to none with null. The same handle again is a no-op
// and keeps the selected tools.
void TCanvas::SetHandle(HDC dc) {
  if (dc == handle_) return;
  if (handle_) {
    // Has to run while handle_ is still the old context, because that is where the saved objects
    // belong.
    DeselectHandles();
    state_ = 0;
  }
  handle_ = dc;
  if (handle_) {
    state_ = kHandle;
    // The new context brings its own current position, which replaces the one remembered from the
    // old context.
    POINT p{};
    GetCurrentPositionEx(handle_, &p);
    penPos_ = p;
  }
}

// Leaves handle_ null, so with this body RequiredState throws on a canvas that was given no
// context.
void TCanvas::CreateHandle() {}

void TCanvas::DeselectHandles() {
  if (!handle_) return;
  // A saved object exists only if that tool was selected at least once; otherwise the context
  // still has its own.
  if (oldPen_) SelectObject(handle_, oldPen_);
  if (oldBrush_) SelectObject(handle_, oldBrush_);
  if (oldFont_) SelectObject(handle_, oldFont_);
  oldPen_ = oldBrush_ = oldFont_ = nullptr;
  // Drops the tool bits but keeps kHandle, so the next drawing call selects its tools anew in the
  // same context.
  state_ &= kHandle;
}

// Brings the context up to the requested bits and does only what is missing. With kHandle and kPen
// set, a request for handle, pen and brush leaves just kBrush to do.
void TCanvas::RequiredState(unsigned state) {
  unsigned need = state & ~state_;
  if (!need) return;
  // Comes first because the selections below need a valid handle_.
  if (need & kHandle) {
    CreateHandle();
    if (!handle_) throw EInvalidOperation("Canvas does not allow drawing");
    state_ |= kHandle;
  }
  if (need & kPen) {
    HGDIOBJ old = SelectObject(handle_, pen_->GetHandle());
    // Kept from the first selection only. When a changed pen is selected again, old is an earlier
    // pen of this canvas, which must not replace the context's own object.
    if (!oldPen_) oldPen_ = old;
    // The pen mode is a setting of the context and not part of the pen handle, so it is set again
    // along with the pen.
    SetROP2(handle_, PenModeToRop2(pen_->GetMode()));
    state_ |= kPen;
  }
  if (need & kBrush) {
    HGDIOBJ old = SelectObject(handle_, brush_->GetHandle());
    if (!oldBrush_) oldBrush_ = old;
    // Hatched brushes draw their gaps in the background colour; a clear brush leaves them.
    SetBkColor(handle_, ColorToRGB(brush_->GetColor()));
    SetBkMode(handle_, brush_->GetStyle() == bsClear ? TRANSPARENT : OPAQUE);
    state_ |= kBrush;
  }
  if (need & kFont) {
    HGDIOBJ old = SelectObject(handle_, font_->GetHandle());
    if (!oldFont_) oldFont_ = old;
    // The text colour too lives in the context and not in the font handle.
    SetTextColor(handle_, ColorToRGB(font_->GetColor()));
    state_ |= kFont;
  }
}

// Gives the context its own objects back; the next drawing call selects the tools again.
void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

void TCanvas::Lock() {
  lock_.lock();
  // The count changes only while the lock is held, which is why Unlock lowers it before letting
  // go.
  ++lockCount_;
}

void TCanvas::Unlock() {
  --lockCount_;
  lock_.unlock();
}

bool TCanvas::TryLock() {
  if (!lock_.try_lock()) return false;
  ++lockCount_;
  return true;
}

// The context's position wins over penPos_, as code drawing on the raw handle may have moved it.
// Without a context the last remembered position is returned, and none is created.
TPoint TCanvas::GetPenPos() {
  if (handle_) {
    POINT p{};
    GetCurrentPositionEx(handle_, &p);
    penPos_ = p;
  }
  return penPos_;
}

TRect TCanvas::GetClipRect() {
  RequiredState(kHandle);
  // Stays an empty rectangle if GetClipBox fails, since its result is not looked at.
  RECT r{};
  GetClipBox(handle_, &r);
  return r;
}

TColor TCanvas::GetPixels(int x, int y) {
  RequiredState(kHandle);
  return static_cast<TColor>(::GetPixel(handle_, x, y));
}

void TCanvas::SetPixels(int x, int y, TColor color) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opSetPixel, {x, y, color}, {});
  RequiredState(kHandle | kPen);
  ::SetPixel(handle_, x, y, ColorToRGB(color));
  Changed();
}

// Moving paints nothing, so neither Changing nor Changed is raised, though the recorder needs the
// move to place a later LineTo.
void TCanvas::MoveTo(int x, int y) {
  if (recorder_) recorder_->Record(this, gdi::opMoveTo, {x, y}, {});
  penPos_ = TPoint{x, y};
  RequiredState(kHandle);
  MoveToEx(handle_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opLineTo, {x, y}, {});
  RequiredState(kHandle | kPen | kBrush);
  ::LineTo(handle_, x, y);
  // A line ends at the new pen position, so consecutive calls draw a connected path.
  penPos_ = TPoint{x, y};
  Changed();
}

namespace {
// Lays points out as x, y pairs for the recorder: (1,2), (3,4) become 1, 2, 3, 4.
std::vector<int> Flatten(const TPoint* points, int count) {
  std::vector<int> v;
  // A negative count cast to size_t would be a huge number, so it is raised to 0 first.
  v.reserve(static_cast<std::size_t>(std::max(count, 0)) * 2);
  for (int i = 0; i < count; ++i) {
    v.push_back(points[i].x);
    v.push_back(points[i].y);
  }
  return v;
}
}  // namespace

void TCanvas::Polyline(const TPoint* points, int count) {
  // Returns before Changing, so an empty call raises no events and records nothing.
  if (count <= 0 || !points) return;
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opPolyline, Flatten(points, count), {});
  RequiredState(kHandle | kPen | kBrush);
  ::Polyline(handle_, points, count);
  Changed();
}

void TCanvas::Polygon(const TPoint* points, int count) {
  if (count <= 0 || !points) return;
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opPolygon, Flatten(points, count), {});
  RequiredState(kHandle | kPen | kBrush);
  ::Polygon(handle_, points, count);
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opRectangle, {x1, y1, x2, y2}, {});
  RequiredState(kHandle | kPen | kBrush);
  ::Rectangle(handle_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opRoundRect, {x1, y1, x2, y2, x3, y3}, {});
  RequiredState(kHandle | kPen | kBrush);
  ::RoundRect(handle_, x1, y1, x2, y2, x3, y3);
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opEllipse, {x1, y1, x2, y2}, {});
  RequiredState(kHandle | kPen | kBrush);
  ::Ellipse(handle_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opArc, {x1, y1, x2, y2, x3, y3, x4, y4}, {});
  RequiredState(kHandle | kPen | kBrush);
  ::Arc(handle_, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opPie, {x1, y1, x2, y2, x3, y3, x4, y4}, {});
  RequiredState(kHandle | kPen | kBrush);
  ::Pie(handle_, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opChord, {x1, y1, x2, y2, x3, y3, x4, y4}, {});
  RequiredState(kHandle | kPen | kBrush);
  ::Chord(handle_, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::FillRect(const TRect& rect) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opFillRect, {rect.left, rect.top, rect.right, rect.bottom}, {});
  RequiredState(kHandle | kBrush);
  ::FillRect(handle_, &rect, brush_->GetHandle());
  Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opFrameRect, {rect.left, rect.top, rect.right, rect.bottom}, {});
  RequiredState(kHandle | kBrush);
  ::FrameRect(handle_, &rect, brush_->GetHandle());
  Changed();
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle fillStyle) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opFloodFill, {x, y, color, static_cast<int>(fillStyle)}, {});
  RequiredState(kHandle | kBrush);
  ExtFloodFill(handle_, x, y, ColorToRGB(color), fillStyle == fsSurface ? FLOODFILLSURFACE : FLOODFILLBORDER);
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opDrawFocusRect, {rect.left, rect.top, rect.right, rect.bottom}, {});
  RequiredState(kHandle | kBrush);
  ::DrawFocusRect(handle_, &rect);
  Changed();
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  // Natural size: a 32 pixel wide graphic at x = 10 gets the rectangle from 10 to 42. StretchDraw
  // does the events and the recording.
  StretchDraw(TRect{x, y, x + graphic->GetWidth(), y + graphic->GetHeight()}, graphic);
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  if (recorder_) recorder_->RecordGraphic(this, rect, graphic);
  RequiredState(kAll);
  // What the graphic draws is part of the one recorded call.
  TCanvasRecorder* recorder = recorder_;
  // The graphic may draw through this same canvas; with the recorder still set, those inner calls
  // would be recorded a second time.
  recorder_ = nullptr;
  try {
    graphic->DrawOn(this, rect);
  } catch (...) {
    // The recorder must come back on failure too, or later calls would go unrecorded. Changed is
    // not raised in that case.
    recorder_ = recorder;
    throw;
  }
  recorder_ = recorder;
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
  if (!canvas) return;
  Changing();
  RequiredState(kHandle | kBrush);
  // The source canvas needs a context as well, and may throw here if it has none.
  canvas->RequiredState(kHandle | kBrush);
  StretchBlt(handle_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, canvas->handle_,
             source.left, source.top, source.right - source.left, source.bottom - source.top,
             static_cast<DWORD>(copyMode_));
  Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
  if (!bitmap || bitmap->Empty()) return;
  Changing();
  RequiredState(kHandle | kBrush);
  // A copy of the source rectangle where the pixels of color take the brush colour.
  const int w = source.right - source.left, h = source.bottom - source.top;
  if (w > 0 && h > 0) {
    // Works on a 32 bit copy, so the recolouring below leaves the caller's bitmap untouched.
    TBitmap copy;
    copy.SetPixelFormat(pf32bit);
    copy.SetWidth(w);
    copy.SetHeight(h);
    HDC cdc = copy.GetCanvas()->GetHandle();
    BitBlt(cdc, 0, 0, w, h, bitmap->GetCanvas()->GetHandle(), source.left, source.top, SRCCOPY);
    gdi::Surface* s = gdi::SurfaceOf(copy.GetHandle());
    // Both colours are turned into the surface's own pixel values once, so the loop compares and
    // stores plain numbers.
    const std::uint32_t key = s->ValueOf(ColorToRGB(color));
    const std::uint32_t fill = s->ValueOf(ColorToRGB(brush_->GetColor()));
    const bool clear = brush_->GetStyle() == bsClear;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (s->GetValue(x, y) == key && !clear) s->SetValue(x, y, fill);
    // With a clear brush there is no fill colour: the copy stays as it is, and pixels of color are
    // skipped during the transfer.
    if (clear) {
      TransparentBlt(handle_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, cdc, 0, 0, w,
                     h, ColorToRGB(color));
    } else {
      StretchBlt(handle_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, cdc, 0, 0, w, h,
                 SRCCOPY);
    }
  }
  Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  Changing();
  if (recorder_) recorder_->Record(this, gdi::opTextOut, {x, y}, text);
  RequiredState(kHandle | kFont | kBrush);
  ::ExtTextOut(handle_, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  const int w = TextWidth(text);
  // Text moves the pen to its right end: at x = 10 with a width of 35 it stands at 45. The context
  // is moved along, because GetPenPos reads from there.
  penPos_ = TPoint{x + w, y};
  MoveToEx(handle_, x + w, y, nullptr);
  Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  Changing();
  if (recorder_)
    recorder_->Record(this, gdi::opTextRect, {rect.left, rect.top, rect.right, rect.bottom, x, y}, text);
  RequiredState(kHandle | kFont | kBrush);
  UINT options = ETO_CLIPPED;
  // The rectangle clips the text in either case, but its background is filled only if the brush is
  // not clear.
  if (brush_->GetStyle() != bsClear) options |= ETO_OPAQUE;
  ::ExtTextOut(handle_, x, y, options, &rect, text.data(), static_cast<UINT>(text.size()), nullptr);
  Changed();
}

// Needs only the font selected, and raises no events as nothing is drawn. A failed measurement
// gives 0 by 0.
TSize TCanvas::TextExtent(const std::string& text) {
  RequiredState(kHandle | kFont);
  SIZE s{};
  GetTextExtentPoint32(handle_, text.data(), static_cast<int>(text.size()), &s);
  return s;
}
