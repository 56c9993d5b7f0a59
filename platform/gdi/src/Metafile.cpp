// TMetafile and TMetafileCanvas: recording canvas calls and replaying them scaled.
#include <classes/Published.h>
#include <gdi/DeviceContext.h>
#include <gdi/Dib.h>
#include <gdi/Metafile.h>
#include <rtl/Streams.h>

#include "CanvasOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace gdi;

namespace {

constexpr char kMagic[4] = {'C', 'L', 'M', 'F'};
constexpr std::uint32_t kVersion = 1;
// Limits a damaged stream cannot talk the reader past.
constexpr std::uint32_t kMaxRecords = 1u << 22;
constexpr std::uint32_t kMaxInts = 1u << 20;
// At 1 GiB, the size still fits the Longint that ReadBuffer takes.
constexpr Int64 kMaxStream = Int64(1) << 30;

[[noreturn]] void Invalid() { throw EInvalidGraphic("Metafile is not valid"); }

// Walks over bytes it does not own, which must outlive it. pos_ stays at or below n_, so n_ - pos_
// cannot wrap. Each read compares its length with what is left instead of adding it to pos_, where
// a huge length could overflow.
class Reader {
public:
  Reader(const Byte* p, std::size_t n) : p_(p), n_(n) {}
  std::uint32_t U32() {
    if (n_ - pos_ < 4) Invalid();
    std::uint32_t v;
    // Texts are not padded, so a number can start at an odd address; memcpy reads it there without
    // an aligned access. The bytes are in the machine's own order, as PutU32 writes them.
    std::memcpy(&v, p_ + pos_, 4);
    pos_ += 4;
    return v;
  }
  int I32() { return static_cast<int>(U32()); }
  std::string Bytes(std::uint32_t len) {
    if (n_ - pos_ < len) Invalid();
    std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
    pos_ += len;
    return s;
  }
  std::size_t Left() const { return n_ - pos_; }

private:
  const Byte* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
};

void PutU32(std::string& out, std::uint32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.append(b, 4);
}

// Halves round away from zero, so 5 at 0.5 gives 3 and -5 gives -3.
int Scale(int v, double s) { return static_cast<int>(std::lround(v * s)); }

}  // namespace

// ---- TMetafile -----------------------------------------------------------------------------

IMPLEMENT_CLASS(TMetafile) {
  Published<&TMetafile::GetEnhanced, &TMetafile::SetEnhanced>("Enhanced", true);
}

TMetafile::~TMetafile() = default;

void TMetafile::SetWidth(int value) {
  // Negative sizes are ignored, and an unchanged value sends no notification.
  if (value < 0 || value == width_) return;
  width_ = value;
  Changed(this);
}

void TMetafile::SetHeight(int value) {
  if (value < 0 || value == height_) return;
  height_ = value;
  Changed(this);
}

// Converts at 96 pixels per 2540 units, an inch in hundredths of a millimetre. One pixel gives 26,
// and 26 converts back to 0.98, rounded to 1.
int TMetafile::GetMMWidth() const { return static_cast<int>(std::lround(width_ * 2540.0 / 96)); }
void TMetafile::SetMMWidth(int value) { SetWidth(static_cast<int>(std::lround(value * 96 / 2540.0))); }
int TMetafile::GetMMHeight() const { return static_cast<int>(std::lround(height_ * 2540.0 / 96)); }
void TMetafile::SetMMHeight(int value) { SetHeight(static_cast<int>(std::lround(value * 96 / 2540.0))); }

void TMetafile::Clear() {
  records_.clear();
  width_ = height_ = 0;
  createdBy_.clear();
  description_.clear();
  Changed(this);
}

// A null source empties the metafile. Another metafile is copied with its records, so later
// changes to either do not show in the other.
void TMetafile::Assign(TPersistent* source) {
  if (source == this) return;
  if (!source) {
    Clear();
    return;
  }
  if (auto* m = dynamic_cast<TMetafile*>(source)) {
    records_ = m->records_;
    width_ = m->width_;
    height_ = m->height_;
    enhanced_ = m->enhanced_;
    createdBy_ = m->createdBy_;
    description_ = m->description_;
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

// Builds the whole image in memory and writes it in one call. The order is magic, version, width,
// height, the two texts, the record count, then the records. Each text follows its length, and
// each record is op, number count, numbers and text. LoadFromStream reads the same order, so the
// two must change together.
void TMetafile::SaveToStream(TStream* stream) {
  std::string out(kMagic, 4);
  PutU32(out, kVersion);
  PutU32(out, static_cast<std::uint32_t>(width_));
  PutU32(out, static_cast<std::uint32_t>(height_));
  PutU32(out, static_cast<std::uint32_t>(createdBy_.size()));
  out += createdBy_;
  PutU32(out, static_cast<std::uint32_t>(description_.size()));
  out += description_;
  PutU32(out, static_cast<std::uint32_t>(records_.size()));
  for (const Record& r : records_) {
    PutU32(out, static_cast<std::uint32_t>(r.op));
    PutU32(out, static_cast<std::uint32_t>(r.ints.size()));
    for (int v : r.ints) PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, static_cast<std::uint32_t>(r.text.size()));
    out += r.text;
  }
  stream->WriteBuffer(out.data(), static_cast<Longint>(out.size()));
}

namespace {

// The largest width or height a recording may give.
constexpr int kMaxSide = 1 << 20;

// Zero is allowed, and DrawOn then uses a scale of 1 in that direction.
bool ValidSize(int w, int h) { return w >= 0 && h >= 0 && w <= kMaxSide && h <= kMaxSide; }

}  // namespace

// The size is checked before any field changes, so a bad size leaves the old recording in place.
// The enhanced flag is not part of a recording and stays as it is.
void TMetafile::SetRecording(int width, int height, const std::string& createdBy, const std::string& description,
                             std::vector<Record> records) {
  if (!ValidSize(width, height)) Invalid();
  records_ = std::move(records);
  width_ = width;
  height_ = height;
  createdBy_ = createdBy;
  description_ = description;
  Changed(this);
}

// Takes everything from the current position to the end of the stream, so other data placed after
// the metafile is consumed too. Parsing fills local variables, and SetRecording stores them at the
// end; a failure on the way leaves the metafile as it was.
void TMetafile::LoadFromStream(TStream* stream) {
  const Int64 size = stream->GetSize() - stream->GetPosition();
  // An empty recording takes 28 bytes: the magic and six 4-byte numbers.
  if (size < 28 || size > kMaxStream) Invalid();
  std::vector<Byte> bytes(static_cast<std::size_t>(size));
  stream->ReadBuffer(bytes.data(), static_cast<Longint>(size));
  if (std::memcmp(bytes.data(), kMagic, 4) != 0) Invalid();
  Reader in(bytes.data() + 4, bytes.size() - 4);
  if (in.U32() != kVersion) Invalid();
  const int w = in.I32(), h = in.I32();
  if (!ValidSize(w, h)) Invalid();
  std::string createdBy = in.Bytes(in.U32());
  std::string description = in.Bytes(in.U32());
  const std::uint32_t count = in.U32();
  // Each record takes at least 12 bytes, so the count cannot promise more than the bytes hold.
  if (count > kMaxRecords || count > in.Left() / 12) Invalid();
  std::vector<Record> records(count);
  for (Record& r : records) {
    r.op = in.I32();
    const std::uint32_t n = in.U32();
    // Each number takes 4 bytes, so this test refuses a count the remaining bytes cannot hold
    // before resize allocates for it.
    if (n > kMaxInts || n > in.Left() / 4) Invalid();
    r.ints.resize(n);
    for (int& v : r.ints) v = in.I32();
    r.text = in.Bytes(in.U32());
  }
  SetRecording(w, h, createdBy, description, std::move(records));
}

bool TMetafile::LoadRecordedBitmap(const Record& record, TBitmap& bitmap) {
  TMemoryStream ms;
  ms.WriteBuffer(record.text.data(), static_cast<Longint>(record.text.size()));
  // Writing left the position at the end, so it must go back to the start before loading.
  ms.SetPosition(0);
  try {
    bitmap.LoadFromStream(&ms);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

// Replays the records in order, mapping recorded coordinates into rect. With a recorded width of
// 200 and a rect from 10 to 110, sx is 0.5 and x = 40 lands on 30. A rect with its sides swapped
// gives a negative factor and mirrors the positions.
void TMetafile::DrawOn(TCanvas* canvas, const TRect& rect) {
  const double sx = width_ > 0 ? double(rect.right - rect.left) / width_ : 1.0;
  const double sy = height_ > 0 ? double(rect.bottom - rect.top) / height_ : 1.0;
  // A pen has one width for both directions, so it scales by the mean of the two factors: 0.5 and
  // 1.5 leave it unchanged.
  const double sw = (std::fabs(sx) + std::fabs(sy)) / 2;
  auto X = [&](int x) { return rect.left + Scale(x, sx); };
  auto Y = [&](int y) { return rect.top + Scale(y, sy); };

  // The target's tools come back as they were.
  TPen savedPen;
  TBrush savedBrush;
  TFont savedFont;
  savedPen.Assign(canvas->GetPen());
  savedBrush.Assign(canvas->GetBrush());
  savedFont.Assign(canvas->GetFont());
  const TCopyMode savedCopyMode = canvas->GetCopyMode();

  // Glyphs do not scale linearly (a small font is relatively wider), so text drawn at another
  // scale gets a font no wider than its recorded width scaled: right-aligned texts keep their
  // margins. The returned height is the one to put back after the text.
  int recordedHeight = 0;
  // Measures the text at its recorded height and scales that width to get the limit, then steps
  // the font towards zero until the text fits or the height is 1 or -1. If 100 pixels at scale 0.5
  // give a limit of 50 and the scaled font measures 54, the height shrinks by one and is measured
  // again. Without a recorded font, without text or at horizontal scale 1 nothing is fitted.
  auto fitText = [&](const std::string& text) {
    TFont* f = canvas->GetFont();
    const int scaled = f->GetHeight();
    if (recordedHeight == 0 || text.empty() || std::fabs(sx - 1.0) < 1e-9) return scaled;
    f->SetHeight(recordedHeight);
    const int target = std::abs(Scale(canvas->TextWidth(text), sx));
    f->SetHeight(scaled);
    for (int h = scaled; canvas->TextWidth(text) > target && std::abs(h) > 1;) {
      h += h < 0 ? 1 : -1;
      f->SetHeight(h);
    }
    return scaled;
  };

  for (const Record& r : records_) {
    const auto& a = r.ints;
    // A record with too few numbers for its op is skipped, so the indexing below stays inside the
    // vector.
    auto need = [&](std::size_t n) { return a.size() >= n; };
    switch (r.op) {
      case opPen:
        if (!need(4)) break;
        canvas->GetPen()->SetColor(a[0]);
        // Width 0 is kept as 0, while other widths do not shrink below one pixel.
        canvas->GetPen()->SetWidth(a[1] == 0 ? 0 : std::max(1, Scale(a[1], sw)));
        // Numbers from a stream may lie outside the enum, so they are clamped to its range before
        // the cast.
        canvas->GetPen()->SetStyle(static_cast<TPenStyle>(std::clamp(a[2], 0, static_cast<int>(psInsideFrame))));
        canvas->GetPen()->SetMode(static_cast<TPenMode>(std::clamp(a[3], 0, static_cast<int>(pmNotXor))));
        break;
      case opBrush:
        if (!need(2)) break;
        canvas->GetBrush()->SetColor(a[0]);
        canvas->GetBrush()->SetStyle(static_cast<TBrushStyle>(std::clamp(a[1], 0, static_cast<int>(bsDiagCross))));
        break;
      case opFont: {
        if (!need(5)) break;
        TFont* f = canvas->GetFont();
        f->SetName(r.text);
        // fitText needs the height before scaling to measure the recorded width.
        recordedHeight = a[0];
        int hgt = Scale(a[0], std::fabs(sy));
        // A small font can round to 0, as -3 does at 0.1. It then becomes 1 or -1, keeping the
        // sign it was recorded with.
        if (hgt == 0) hgt = a[0] < 0 ? -1 : 1;
        f->SetHeight(hgt);
        f->SetStyle(TFontStyles::FromBits(static_cast<std::uint32_t>(a[1]) & 15));
        f->SetColor(a[2]);
        f->SetPitch(static_cast<TFontPitch>(std::clamp(a[3], 0, static_cast<int>(fpFixed))));
        f->SetCharset(static_cast<TFontCharset>(a[4]));
        break;
      }
      case opCopyMode:
        if (need(1)) canvas->SetCopyMode(a[0]);
        break;
      case opMoveTo:
        if (need(2)) canvas->MoveTo(X(a[0]), Y(a[1]));
        break;
      case opLineTo:
        if (need(2)) canvas->LineTo(X(a[0]), Y(a[1]));
        break;
      case opPolyline:
      case opPolygon: {
        // Numbers are taken in pairs, and an odd one at the end is dropped.
        std::vector<TPoint> pts(a.size() / 2);
        for (std::size_t i = 0; i < pts.size(); ++i) pts[i] = TPoint{X(a[2 * i]), Y(a[2 * i + 1])};
        if (r.op == opPolyline) canvas->Polyline(pts);
        else canvas->Polygon(pts);
        break;
      }
      case opRectangle:
        if (need(4)) canvas->Rectangle(X(a[0]), Y(a[1]), X(a[2]), Y(a[3]));
        break;
      case opRoundRect:
        // The last two values are the corner's size, not a position, so they are scaled without
        // adding the rect's origin.
        if (need(6)) canvas->RoundRect(X(a[0]), Y(a[1]), X(a[2]), Y(a[3]), Scale(a[4], sx), Scale(a[5], sy));
        break;
      case opEllipse:
        if (need(4)) canvas->Ellipse(X(a[0]), Y(a[1]), X(a[2]), Y(a[3]));
        break;
      case opArc:
      case opPie:
      case opChord:
        if (!need(8)) break;
        if (r.op == opArc) canvas->Arc(X(a[0]), Y(a[1]), X(a[2]), Y(a[3]), X(a[4]), Y(a[5]), X(a[6]), Y(a[7]));
        else if (r.op == opPie) canvas->Pie(X(a[0]), Y(a[1]), X(a[2]), Y(a[3]), X(a[4]), Y(a[5]), X(a[6]), Y(a[7]));
        else canvas->Chord(X(a[0]), Y(a[1]), X(a[2]), Y(a[3]), X(a[4]), Y(a[5]), X(a[6]), Y(a[7]));
        break;
      case opFillRect:
        if (need(4)) canvas->FillRect(TRect{X(a[0]), Y(a[1]), X(a[2]), Y(a[3])});
        break;
      case opFrameRect:
        if (need(4)) canvas->FrameRect(TRect{X(a[0]), Y(a[1]), X(a[2]), Y(a[3])});
        break;
      case opDrawFocusRect:
        if (need(4)) canvas->DrawFocusRect(TRect{X(a[0]), Y(a[1]), X(a[2]), Y(a[3])});
        break;
      case opFloodFill:
        if (need(4)) canvas->FloodFill(X(a[0]), Y(a[1]), a[2], a[3] == fsBorder ? fsBorder : fsSurface);
        break;
      case opSetPixel:
        if (need(3)) canvas->SetPixels(X(a[0]), Y(a[1]), a[2]);
        break;
      case opTextOut:
        if (need(2)) {
          const int height = fitText(r.text);
          canvas->TextOut(X(a[0]), Y(a[1]), r.text);
          // Puts back the scaled height, so the fitting of one text does not affect the next,
          // which may have no font record of its own.
          canvas->GetFont()->SetHeight(height);
        }
        break;
      case opTextRect:
        if (need(6)) {
          const int height = fitText(r.text);
          canvas->TextRect(TRect{X(a[0]), Y(a[1]), X(a[2]), Y(a[3])}, X(a[4]), Y(a[5]), r.text);
          canvas->GetFont()->SetHeight(height);
        }
        break;
      case opGraphic: {
        if (!need(7) || r.text.empty()) break;
        TBitmap bitmap;
        if (!LoadRecordedBitmap(r, bitmap)) break;  // a damaged picture inside the recording is skipped
        bitmap.SetTransparent(a[4] != 0);
        // The key colour is applied only if it was fixed when recorded.
        if (a[5]) bitmap.SetTransparentColor(a[6]);
        canvas->StretchDraw(TRect{X(a[0]), Y(a[1]), X(a[2]), Y(a[3])}, &bitmap);
        break;
      }
      default:
        break;  // records of later versions are skipped
    }
  }
  canvas->GetPen()->Assign(&savedPen);
  canvas->GetBrush()->Assign(&savedBrush);
  canvas->GetFont()->Assign(&savedFont);
  canvas->SetCopyMode(savedCopyMode);
}

// ---- TMetafileCanvas -----------------------------------------------------------------------

IMPLEMENT_CLASS(TMetafileCanvas) {}

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC referenceDevice)
    : TMetafileCanvas(metafile, referenceDevice, {}, {}) {}

// The reference device is not used. The metafile must outlive this canvas, because it receives the
// recording only in the destructor.
TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC, const std::string& createdBy,
                                 const std::string& description)
    : metafile_(metafile), createdBy_(createdBy), description_(description) {
  recorder_ = this;
}

// The recorder is switched off first so that the teardown records nothing. The handle is detached
// before its context goes away, and the old bitmap is selected back because a bitmap should not be
// deleted while selected. Only then does the metafile get the records, replacing those it had;
// draw or save it after this canvas is gone.
TMetafileCanvas::~TMetafileCanvas() {
  recorder_ = nullptr;
  SetHandle(nullptr);
  if (dc_) {
    SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  if (metafile_) {
    metafile_->records_ = std::move(records_);
    // If either side is missing, both are replaced by the extent drawn: a metafile of 100 by 0
    // does not keep its 100.
    if (metafile_->width_ <= 0 || metafile_->height_ <= 0) {
      metafile_->width_ = right_;
      metafile_->height_ = bottom_;
    }
    metafile_->createdBy_ = createdBy_;
    metafile_->description_ = description_;
    metafile_->Changed(metafile_);
  }
}

void TMetafileCanvas::CreateHandle() {
  // Drawing also goes to a 1 x 1 bitmap, so measuring and the context calls behave; only the
  // recording is kept.
  if (!dc_) {
    // The context is made once, and later calls attach the same one again.
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = gdi::CreateBitmapFromSurface(std::make_unique<gdi::Surface>(1, 1, 32));
    oldBitmap_ = SelectObject(dc_, bitmap_);
  }
  SetHandle(dc_);
}

void TMetafileCanvas::RestartRecording() {
  records_.clear();
  // The next record then writes pen, brush and font again. Otherwise the new recording would rely
  // on tool records that were just thrown away.
  haveState_ = false;
}

std::vector<TMetafile::Record> TMetafileCanvas::TakeRecording() {
  std::vector<TMetafile::Record> out = std::move(records_);
  // A moved-from vector has no guaranteed content, so it is cleared explicitly. The remembered
  // tool state stays, so records that follow hold only changes from it.
  records_.clear();
  return out;
}

void TMetafileCanvas::Extend(int x, int y) {
  right_ = std::max(right_, x);
  bottom_ = std::max(bottom_, y);
}

// Called before each drawing record, it writes the tools that differ from those last recorded. Two
// lines drawn with one pen therefore share a single opPen. The order of the numbers must match the
// indexes DrawOn reads.
void TMetafileCanvas::SyncState() {
  TPen* p = GetPen();
  TBrush* b = GetBrush();
  TFont* f = GetFont();
  std::vector<int> pen = {p->GetColor(), p->GetWidth(), static_cast<int>(p->GetStyle()), static_cast<int>(p->GetMode())};
  std::vector<int> brush = {b->GetColor(), static_cast<int>(b->GetStyle())};
  std::vector<int> font = {f->GetHeight(), static_cast<int>(f->GetStyle().Bits()), f->GetColor(),
                           static_cast<int>(f->GetPitch()), f->GetCharset()};
  if (!haveState_ || pen != pen_) records_.push_back({opPen, pen, {}});
  if (!haveState_ || brush != brush_) records_.push_back({opBrush, brush, {}});
  if (!haveState_ || font != font_ || f->GetName() != fontName_) records_.push_back({opFont, font, f->GetName()});
  // The first time, cmSrcCopy counts as the default and is not written.
  if ((!haveState_ && GetCopyMode() != cmSrcCopy) || (haveState_ && GetCopyMode() != copyMode_))
    records_.push_back({opCopyMode, {GetCopyMode()}, {}});
  pen_ = std::move(pen);
  brush_ = std::move(brush);
  font_ = std::move(font);
  fontName_ = f->GetName();
  copyMode_ = GetCopyMode();
  haveState_ = true;
}

void TMetafileCanvas::Record(TCanvas*, int op, const std::vector<int>& ints, const std::string& text) {
  SyncState();
  records_.push_back({op, ints, text});
  // The extent of what is drawn gives a size to a metafile that has none.
  switch (op) {
    case opPolyline:
    case opPolygon:
    case opMoveTo:
    case opLineTo:
    case opSetPixel:
      // Coordinates name a pixel, while the extent is one past it, so a point at 9 needs a width
      // of 10. The loop condition leaves out an unpaired last number, such as the colour of
      // opSetPixel.
      for (std::size_t i = 0; i + 1 < ints.size(); i += 2) Extend(ints[i] + 1, ints[i + 1] + 1);
      if (op == opSetPixel && ints.size() >= 2) Extend(ints[0] + 1, ints[1] + 1);
      break;
    case opTextOut:
      if (ints.size() >= 2) {
        // Measured with the font SyncState has just recorded.
        TSize s = TextExtent(text);
        Extend(ints[0] + s.cx, ints[1] + s.cy);
      }
      break;
    case opFloodFill:
      break;
    default:
      // Here the first four numbers are two corners, possibly swapped, so the larger of each pair
      // counts. Right and bottom edges are already one past the last pixel.
      if (ints.size() >= 4) Extend(std::max(ints[0], ints[2]), std::max(ints[1], ints[3]));
      break;
  }
}

void TMetafileCanvas::RecordGraphic(TCanvas*, const TRect& rect, TGraphic* graphic) {
  SyncState();
  // The graphic is kept as a bitmap of its own size.
  TBitmap bitmap;
  bool transparent = graphic->GetTransparent();
  // Graphics other than bitmaps keep these values, so DrawOn sets no key colour for them.
  TColor key = clDefault;
  bool fixedKey = false;
  if (auto* b = dynamic_cast<TBitmap*>(graphic)) {
    bitmap.Assign(b);
    fixedKey = b->GetTransparentMode() == tmFixed;
    key = b->GetTransparentColor();
  } else {
    bitmap.Assign(graphic);
  }
  TMemoryStream ms;
  bitmap.SaveToStream(&ms);
  std::string bytes(static_cast<const char*>(ms.GetMemory()), static_cast<std::size_t>(ms.GetSize()));
  // The saved bitmap travels as the record's text, which LoadRecordedBitmap reads back. The seven
  // numbers are the rect, the transparent flag, the fixed key flag and the key colour, in the
  // order DrawOn expects.
  records_.push_back({opGraphic, {rect.left, rect.top, rect.right, rect.bottom, transparent ? 1 : 0, fixedKey ? 1 : 0, key}, bytes});
  Extend(std::max(rect.left, rect.right), std::max(rect.top, rect.bottom));
}
