// Style items, vertex and edge styles and the style library with its file.
#include <diagram/QZGeometry.h>
#include <diagram/QZStyles.h>

#include "QZReader.h"

#include <classes/Filer.h>
#include <classes/Published.h>
#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <gdi/Graphics.h>
#include <rtl/FileModes.h>
#include <rtl/Files.h>
#include <rtl/SaveFile.h>
#include <rtl/Streams.h>
#include <vcl/Forms.h>
#include <win/System.h>

#include <memory>

EQZError::~EQZError() = default;

// Works without an application object too: the title is then empty. The box has no owner window,
// and the call returns only once the user closes it.
void QZShowMessage(const std::string& message) {
  std::string title = Application ? Application->GetTitle() : std::string();
  MessageBox(nullptr, message.c_str(), title.c_str(), MB_OK);
}

// QZReadPixels runs this before it sizes the bitmap, so a damaged width or height is refused
// before memory is asked for. Zero sides pass, since an empty bitmap is stored as 0 x 0.
void QZCheckPixelBlock(TReader* reader, int width, int height) {
  constexpr long long kMaxPixels = 16LL * 1024 * 1024;
  // Both the sides and the area are limited: 4096 x 4096 is exactly the 16,777,216 allowed, while
  // 32767 x 600 fails on area although each side is in range.
  bool ok = width >= 0 && height >= 0 && width <= 32767 && height <= 32767 &&
            static_cast<long long>(width) * height <= kMaxPixels;
  // Only a TQZReader can tell how much is left, so with another reader the size limits alone
  // apply. A 100 x 50 block needs at least 10,000 bytes remaining.
  if (ok) {
    // Every pixel takes at least two bytes (a tag and one byte of value).
    if (auto* r = dynamic_cast<TQZReader*>(reader))
      ok = static_cast<long long>(width) * height * 2 <= r->Remaining();
  }
  if (!ok) throw EReadError("Invalid property value");
}

namespace {

// An enumerated value of a style item: one beyond the type's last value is refused as a bad
// value (a pen or brush style outside its type is no value the type can hold).
template <class E>
E ReadEnum(TReader* reader, E last) {
  // The mask keeps the low byte, so the value lies in 0 to 255 and only the upper bound needs a
  // test: -1 becomes 255 and is refused for a type that ends below that.
  const Integer value = reader->ReadInteger() & 0xFF;
  if (value > static_cast<Integer>(last)) throw EReadError("Invalid property value");
  return static_cast<E>(value);
}

// Column order here must match QZReadPixels, because the block holds no coordinates. An empty
// bitmap becomes two zeros with no colours after them.
void WritePixels(TWriter* writer, TBitmap* bitmap) {
  int w = bitmap->Empty() ? 0 : bitmap->GetWidth();
  int h = bitmap->Empty() ? 0 : bitmap->GetHeight();
  writer->WriteInteger(w);
  writer->WriteInteger(h);
  // The canvas is fetched only when there is a pixel to read. With a zero side the inner loop body
  // does not run, so the null pointer is not used.
  TCanvas* c = w > 0 && h > 0 ? bitmap->GetCanvas() : nullptr;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) writer->WriteInteger(c->GetPixels(x, y));
}

}  // namespace

// Reads W, H and W x H pixel colours column by column into the bitmap.
void QZReadPixels(TReader* reader, TBitmap* bitmap) {
  // Width and height are read in separate statements because the order of the two reads is part of
  // the format.
  int w = reader->ReadInteger();
  int h = reader->ReadInteger();
  // Must stay ahead of SetWidth and SetHeight: when it throws, the bitmap still has its previous
  // size and content.
  QZCheckPixelBlock(reader, w, h);
  bitmap->SetWidth(w);
  bitmap->SetHeight(h);
  TCanvas* c = w > 0 && h > 0 ? bitmap->GetCanvas() : nullptr;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) c->SetPixels(x, y, reader->ReadInteger());
}

void QZWritePixels(TWriter* writer, TBitmap* bitmap) { WritePixels(writer, bitmap); }

// ---- Items ------------------------------------------------------------------------------------

TQZStyleItem::~TQZStyleItem() = default;

// The order of these writes is the file format. Load reads the same sequence, and the derived
// items put their own fields after this common part, so a field added or moved here shifts
// everything behind it.
void TQZStyleItem::Save(TWriter* writer) {
  writer->WriteString(Name);
  for (int v : {Left, Top, Width, Height}) writer->WriteInteger(v);
  writer->WriteInteger(CoordMode);
  writer->WriteInteger(HorzAlign);
  writer->WriteInteger(VertAlign);
}

// The version is left unnamed because the common part has one layout. A bad enumerated value
// throws midway and leaves the item partly filled; LoadItems then discards that item.
void TQZStyleItem::Load(TReader* reader, const std::string&) {
  Name = reader->ReadString();
  Left = reader->ReadInteger();
  Top = reader->ReadInteger();
  Width = reader->ReadInteger();
  Height = reader->ReadInteger();
  CoordMode = ReadEnum(reader, cmPercentage);
  HorzAlign = ReadEnum(reader, iaCenter);
  VertAlign = ReadEnum(reader, iaCenter);
}

// A null source leaves the item unchanged. The derived versions rely on this: they call it first,
// and their dynamic_cast of a null pointer also gives null.
void TQZStyleItem::Assign(const TQZStyleItem* source) {
  if (!source) return;
  Name = source->Name;
  Left = source->Left;
  Top = source->Top;
  Width = source->Width;
  Height = source->Height;
  CoordMode = source->CoordMode;
  HorzAlign = source->HorzAlign;
  VertAlign = source->VertAlign;
}

namespace {

// Takes a percent of v: Pct(25, 80) is 20. Multiplying as long double keeps large operands from
// overflowing int.
int Pct(int a, int v) { return QZRound(static_cast<long double>(a) * v * 0.01L); }

// One axis of the placement. Alignments outside the known ones place like iaNone.
void PlaceAxis(TQZCoordMode mode, TQZItemAlign align, int pos, int size, int vsize, int hint, int& o, int& s) {
  // Here pos and size are plain lengths and hint is ignored. In a vertex 100 long, a size of 30
  // gets offset 70 for iaEnd and 35 for iaCenter; iaStretch takes the full 100 whatever the size.
  if (mode == cmValue) {
    switch (align) {
      case iaStart: o = 0; s = size; break;
      case iaEnd: o = vsize - size; s = size; break;
      case iaStretch: o = 0; s = vsize; break;
      case iaCenter: o = QZRound((vsize - size) * 0.5L); s = size; break;
      default: o = pos; s = size; break;
    }
    return;
  }
  // Outside cmValue a size of 0 means "fit the content": the hint plus 4. With vsize 120, size 50
  // gives 60, while size 0 with hint 36 gives 40.
  bool automatic = size == 0;
  int s0 = automatic ? hint + 4 : Pct(size, vsize);
  switch (align) {
    case iaStart: o = 0; s = s0; break;
    case iaEnd: o = vsize - s0; s = s0; break;
    // An automatic item keeps its content size even when stretched; only an item with a size of
    // its own fills the vertex.
    case iaStretch: o = 0; s = automatic ? s0 : vsize; break;
    case iaCenter: o = QZRound((vsize - s0) * 0.5L); s = s0; break;
    default: o = Pct(pos, vsize); s = s0; break;
  }
}

// Copies a tool into the canvas's only when it differs: every change makes the canvas give
// up and later re-create its drawing object, which dominates when many vertices share a style.
void SetPen(TCanvas* canvas, TPen* pen) {
  TPen* p = canvas->GetPen();
  // A pen property missing from this test would not reach the canvas when it is the only
  // difference, so a property that drawing depends on has to be compared here as well.
  if (p->GetColor() != pen->GetColor() || p->GetStyle() != pen->GetStyle() || p->GetWidth() != pen->GetWidth() ||
      p->GetMode() != pen->GetMode())
    p->Assign(pen);
}
void SetBrush(TCanvas* canvas, TBrush* brush) {
  TBrush* b = canvas->GetBrush();
  // Bitmaps are not compared: one on either side forces the copy.
  if (b->GetColor() != brush->GetColor() || b->GetStyle() != brush->GetStyle() || b->GetBitmap() || brush->GetBitmap())
    b->Assign(brush);
}
void SetFont(TCanvas* canvas, TFont* font) {
  // TQZDataItem::Draw alters the height and colour of the canvas font after this call. Both are
  // compared, so the next item gets its own values back.
  TFont* f = canvas->GetFont();
  if (f->GetName() != font->GetName() || f->GetHeight() != font->GetHeight() || f->GetStyle() != font->GetStyle() ||
      f->GetColor() != font->GetColor() || f->GetPitch() != font->GetPitch() || f->GetCharset() != font->GetCharset())
    f->Assign(font);
}

// Holds two opposite corners in canvas units, not a corner and a size.
struct ScaledBox {
  int x1, y1, x2, y2;
};

// Scales the far corner itself instead of adding a scaled width to the near one, so two boxes that
// share an edge in the diagram also share it on the canvas at every scale.
ScaledBox ScaleBox(const TRect& r, int x, int y, int w, int h, TPoint origin, int scale) {
  return {Scaled(r.left + x - origin.x, scale), Scaled(r.top + y - origin.y, scale),
          Scaled(r.left + x + w - origin.x, scale), Scaled(r.top + y + h - origin.y, scale)};
}

}  // namespace

void TQZStyleItem::ItemRect(const TRect& vertex, int hw, int hh, int& x, int& y, int& w, int& h) const {
  int vw = vertex.right - vertex.left, vh = vertex.bottom - vertex.top;
  PlaceAxis(CoordMode, HorzAlign, Left, Width, vw, hw, x, w);
  PlaceAxis(CoordMode, VertAlign, Top, Height, vh, hh, y, h);
}

// The item owns both tools. Assign copies their contents and not the pointers, so each item can
// delete its own.
TQZDrawItem::TQZDrawItem() : Pen(new TPen), Brush(new TBrush) {}
TQZDrawItem::~TQZDrawItem() {
  delete Pen;
  delete Brush;
}

// Of the pen only colour, style and width are stored, and of the brush only colour and style; Load
// leaves the other properties as they were.
void TQZDrawItem::Save(TWriter* writer) {
  TQZStyleItem::Save(writer);
  writer->WriteInteger(Shape);
  writer->WriteInteger(Pen->GetColor());
  writer->WriteInteger(Pen->GetStyle());
  writer->WriteInteger(Pen->GetWidth());
  writer->WriteInteger(Brush->GetColor());
  writer->WriteInteger(Brush->GetStyle());
}

void TQZDrawItem::Load(TReader* reader, const std::string& version) {
  TQZStyleItem::Load(reader, version);
  Shape = ReadEnum(reader, shCloud);
  Pen->SetColor(reader->ReadInteger());
  Pen->SetStyle(ReadEnum(reader, psInsideFrame));
  Pen->SetWidth(reader->ReadInteger());
  Brush->SetColor(reader->ReadInteger());
  Brush->SetStyle(ReadEnum(reader, bsDiagCross));
}

void TQZDrawItem::Assign(const TQZStyleItem* source) {
  TQZStyleItem::Assign(source);
  // A source of another item kind passes on only the common placement fields.
  if (auto* s = dynamic_cast<const TQZDrawItem*>(source)) {
    Shape = s->Shape;
    Pen->Assign(s->Pen);
    Brush->Assign(s->Brush);
  }
}

// The vertex's own size serves as the hint, so an automatic width in a vertex 100 wide comes out
// as 104.
void TQZDrawItem::Draw(const TRect& r, TCanvas* canvas, TPoint origin, bool, int scale) {
  int x, y, w, h;
  ItemRect(r, r.right - r.left, r.bottom - r.top, x, y, w, h);
  SetPen(canvas, Pen);
  SetBrush(canvas, Brush);
  ScaledBox b = ScaleBox(r, x, y, w, h, origin, scale);
  switch (Shape) {
    case shRectangle: canvas->Rectangle(b.x1, b.y1, b.x2, b.y2); break;
    case shRoundRect: canvas->RoundRect(b.x1, b.y1, b.x2, b.y2, Scaled(20, scale), Scaled(20, scale)); break;
    case shEllipse:
    // A cloud is drawn as a plain ellipse.
    case shCloud: canvas->Ellipse(b.x1, b.y1, b.x2, b.y2); break;
    case shLine:
      canvas->MoveTo(b.x1, b.y1);
      canvas->LineTo(b.x2, b.y2);
      break;
    case shDiamond: {
      // The diamond's corners are the midpoints of the box sides, which ScaledBox does not hold,
      // so each is scaled separately. For w 60 and h 40 they lie at (0,20), (30,0), (60,20) and
      // (30,40) from the item's corner.
      auto pt = [&](int mx, int my) { return TPoint{Scaled(mx - origin.x, scale), Scaled(my - origin.y, scale)}; };
      int hw = QZRound(w * 0.5L), hh = QZRound(h * 0.5L);
      TPoint pts[4] = {pt(r.left + x, r.top + y + hh), pt(r.left + x + hw, r.top + y),
                       pt(r.left + x + w, r.top + y + hh), pt(r.left + x + hw, r.top + y + h)};
      canvas->Polygon(pts, 4);
      break;
    }
  }
}

TQZDataItem::TQZDataItem() : Font(new TFont), Brush(new TBrush) {}
TQZDataItem::~TQZDataItem() {
  delete Font;
  delete Brush;
}

void TQZDataItem::Save(TWriter* writer) {
  TQZStyleItem::Save(writer);
  writer->WriteString(Data);
  writer->WriteString(Font->GetName());
  writer->WriteInteger(Font->GetSize());
  writer->WriteInteger(Font->GetColor());
  TFontStyles st = Font->GetStyle();
  // The style set is stored as four booleans. The loop in Load must visit the styles in this same
  // order.
  writer->WriteBoolean(st.Contains(fsBold));
  writer->WriteBoolean(st.Contains(fsItalic));
  writer->WriteBoolean(st.Contains(fsUnderline));
  writer->WriteBoolean(st.Contains(fsStrikeOut));
  writer->WriteInteger(Brush->GetColor());
  writer->WriteInteger(Brush->GetStyle());
  writer->WriteInteger(FontAlign);
}

void TQZDataItem::Load(TReader* reader, const std::string& version) {
  TQZStyleItem::Load(reader, version);
  Data = reader->ReadString();
  Font->SetName(reader->ReadString());
  Font->SetSize(reader->ReadInteger());
  Font->SetColor(reader->ReadInteger());
  // Starts from an empty set, so styles the font had before loading do not survive.
  TFontStyles st;
  for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if (reader->ReadBoolean()) st.Include(s);
  Font->SetStyle(st);
  Brush->SetColor(reader->ReadInteger());
  Brush->SetStyle(ReadEnum(reader, bsDiagCross));
  FontAlign = ReadEnum(reader, txCentered);
}

void TQZDataItem::Assign(const TQZStyleItem* source) {
  TQZStyleItem::Assign(source);
  if (auto* s = dynamic_cast<const TQZDataItem*>(source)) {
    Data = s->Data;
    Font->Assign(s->Font);
    FontAlign = s->FontAlign;
    Brush->Assign(s->Brush);
  }
}

// The order of steps matters: the text width is measured with the unscaled font, because tx is
// worked out in diagram units and scaled only in the TextRect call.
void TQZDataItem::Draw(const TRect& r, TCanvas* canvas, TPoint origin, bool noHandles, int scale) {
  SetFont(canvas, Font);
  int tw = canvas->TextWidth(Data);
  // Computed from the item's Font, not from the canvas font, so scaling does not build up over
  // repeated draws. A height of -16 at scale 150 becomes -24.
  canvas->GetFont()->SetHeight(QZRound(Font->GetHeight() * (scale * 0.01L)));
  SetBrush(canvas, Brush);
  TSize ext = canvas->TextExtent(Data);
  int x, y, w, h;
  ItemRect(r, ext.cx, ext.cy, x, y, w, h);
  // With x 10, w 100 and a text 40 wide, the text starts at 70 for txRight, at 40 for txCentered
  // and at 11 otherwise.
  int tx = FontAlign == txRight ? x + w - tw : FontAlign == txCentered ? x + QZRound((w - tw) * 0.5L) : x + 1;
  int ty = y + 1;
  // Changes the canvas font only, and has to follow SetFont, which would put the item's colour
  // back.
  if (noHandles) canvas->GetFont()->SetColor(clBlack);
  // The clip box is the item's box widened by 1 at the left and top and by 2 at the right and
  // bottom, before scaling.
  TRect clip{Scaled(r.left + x - 1 - origin.x, scale), Scaled(r.top + y - 1 - origin.y, scale),
             Scaled(r.left + x + w + 2 - origin.x, scale), Scaled(r.top + y + h + 2 - origin.y, scale)};
  canvas->TextRect(clip, Scaled(r.left + tx - origin.x, scale), Scaled(r.top + ty - origin.y, scale), Data);
}

TQZBitmapItem::TQZBitmapItem() : Bitmap(new TBitmap) {}
TQZBitmapItem::~TQZBitmapItem() { delete Bitmap; }

void TQZBitmapItem::Save(TWriter* writer) {
  TQZStyleItem::Save(writer);
  WritePixels(writer, Bitmap);
  writer->WriteBoolean(LockAspectRatio);
  writer->WriteBoolean(VisibleDefault);
}

void TQZBitmapItem::Load(TReader* reader, const std::string& version) {
  TQZStyleItem::Load(reader, version);
  QZReadPixels(reader, Bitmap);
  LockAspectRatio = reader->ReadBoolean();
  VisibleDefault = reader->ReadBoolean();
}

void TQZBitmapItem::Assign(const TQZStyleItem* source) {
  TQZStyleItem::Assign(source);
  if (auto* s = dynamic_cast<const TQZBitmapItem*>(source)) {
    Bitmap->Assign(s->Bitmap);
    LockAspectRatio = s->LockAspectRatio;
    VisibleDefault = s->VisibleDefault;
  }
}

void TQZBitmapItem::Draw(const TRect& r, TCanvas* canvas, TPoint origin, bool, int scale) {
  if (!VisibleDefault) return;
  int bw = Bitmap->Empty() ? 0 : Bitmap->GetWidth(), bh = Bitmap->Empty() ? 0 : Bitmap->GetHeight();
  int x, y, w, h;
  // The hint is the larger of vertex and bitmap on each axis, so an automatic size covers at least
  // the vertex.
  ItemRect(r, QZMax(r.right - r.left, bw), QZMax(r.bottom - r.top, bh), x, y, w, h);
  if (LockAspectRatio) {
    // Both ratios stay 0 when a height is 0. They then compare equal, and the size is left alone
    // without a division by zero.
    long double rb = 0, rr = 0;
    if (bh != 0 && h != 0) {
      rb = static_cast<long double>(bw) / bh;
      rr = static_cast<long double>(w) / h;
    }
    // Shrinks the side that is too long for the bitmap's ratio. A 200 x 100 bitmap has ratio 2: a
    // 300 x 100 box becomes 200 x 100, and a 90 x 90 box becomes 90 x 45. As x and y are not
    // moved, the picture stays at the top left of its box.
    if (rb != rr) {
      if (rr > rb) w = QZRound(h * rb);
      else if (rb != 0) h = QZRound(w / rb);
    }
  }
  if (bw == 0 || bh == 0) return;
  ScaledBox b = ScaleBox(r, x, y, w, h, origin, scale);
  canvas->StretchDraw(TRect{b.x1, b.y1, b.x2, b.y2}, Bitmap);
}

// ---- Styles -----------------------------------------------------------------------------------

TQZVertexStyle::~TQZVertexStyle() { ClearItems(); }

// The style owns its items, so pointers obtained from the Find methods become invalid here. Assign
// and Load call this first because both append to the lists.
void TQZVertexStyle::ClearItems() {
  for (auto* i : DrawItems) delete i;
  for (auto* i : DataItems) delete i;
  for (auto* i : BitmapItems) delete i;
  DrawItems.clear();
  DataItems.clear();
  BitmapItems.clear();
}

namespace {
template <class T>
void CopyItems(std::vector<T*>& to, const std::vector<T*>& from) {
  // Makes new items, so the two styles share none. The unique_ptr frees the new item if Assign
  // throws.
  for (const T* s : from) {
    auto item = std::make_unique<T>();
    item->Assign(s);
    to.push_back(item.release());
  }
}
template <class T>
T* FindLast(const std::vector<T*>& items, const std::string& name) {
  // Searches from the back: among items with the same name the one added last is found. The
  // library's style searches return the first instead.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if ((*it)->Name == name) return *it;
  return nullptr;
}
template <class T>
void SaveItems(TWriter* writer, const std::vector<T*>& items) {
  // No count is stored; LoadItems reads until it meets the end marker.
  writer->WriteListBegin();
  for (T* i : items) i->Save(writer);
  writer->WriteListEnd();
}
template <class T>
void LoadItems(TReader* reader, std::vector<T*>& items, const std::string& version) {
  reader->ReadListBegin();
  while (!reader->EndOfList()) {
    // An item whose Load throws is freed here. Those already read stay in the list and belong to
    // the style.
    auto item = std::make_unique<T>();
    item->Load(reader, version);
    items.push_back(item.release());
  }
  reader->ReadListEnd();
}
}  // namespace

void TQZVertexStyle::Assign(const TQZVertexStyle* source) {
  // The self test is needed because ClearItems would delete the very items about to be copied.
  if (!source || source == this) return;
  Name = source->Name;
  ResizeMode = source->ResizeMode;
  InitialWidth = source->InitialWidth;
  InitialHeight = source->InitialHeight;
  ClearItems();
  CopyItems(DrawItems, source->DrawItems);
  CopyItems(DataItems, source->DataItems);
  CopyItems(BitmapItems, source->BitmapItems);
  OnGetData = source->OnGetData;
}

// The three lists carry no tag for their kind, so their order alone tells Load which item type to
// create. OnGetData is not stored; the library sets it when it adds the style.
void TQZVertexStyle::Save(TWriter* writer) {
  writer->WriteString(Name);
  writer->WriteInteger(ResizeMode);
  writer->WriteInteger(InitialWidth);
  writer->WriteInteger(InitialHeight);
  SaveItems(writer, DrawItems);
  SaveItems(writer, DataItems);
  SaveItems(writer, BitmapItems);
}

void TQZVertexStyle::Load(TReader* reader, const std::string& version) {
  ClearItems();
  Name = reader->ReadString();
  ResizeMode = ReadEnum(reader, rmFreeResize);
  InitialWidth = reader->ReadInteger();
  InitialHeight = reader->ReadInteger();
  LoadItems(reader, DrawItems, version);
  LoadItems(reader, DataItems, version);
  LoadItems(reader, BitmapItems, version);
}

TQZDrawItem* TQZVertexStyle::FindDrawItem(const std::string& name) const { return FindLast(DrawItems, name); }
TQZDataItem* TQZVertexStyle::FindDataItem(const std::string& name) const { return FindLast(DataItems, name); }
TQZBitmapItem* TQZVertexStyle::FindBitmapItem(const std::string& name) const {
  return FindLast(BitmapItems, name);
}

void TQZEdgeStyle::Assign(const TQZEdgeStyle* source) {
  if (!source) return;
  Name = source->Name;
  PenColor = source->PenColor;
  PenWidth = source->PenWidth;
  PenStyle = source->PenStyle;
  SourceArrow = source->SourceArrow;
  TargetArrow = source->TargetArrow;
}

void TQZEdgeStyle::Save(TWriter* writer) {
  writer->WriteString(Name);
  writer->WriteInteger(PenColor);
  writer->WriteInteger(PenWidth);
  writer->WriteInteger(PenStyle);
  writer->WriteBoolean(SourceArrow);
  writer->WriteBoolean(TargetArrow);
}

// Takes no version, unlike the vertex style: edge styles have a single layout.
void TQZEdgeStyle::Load(TReader* reader) {
  Name = reader->ReadString();
  PenColor = reader->ReadInteger();
  PenWidth = reader->ReadInteger();
  PenStyle = static_cast<Byte>(reader->ReadInteger());
  SourceArrow = reader->ReadBoolean();
  TargetArrow = reader->ReadBoolean();
}

// ---- Library ----------------------------------------------------------------------------------

IMPLEMENT_CLASS(TQZStyleLibrary) {
  // Setting this property goes through SetLibFile, so it also reads the named file and replaces
  // the styles.
  Published<&TQZStyleLibrary::GetLibFile, &TQZStyleLibrary::SetLibFile>("LibFile");
  Published<&TQZStyleLibrary::OnGetData>("OnGetData");
}

TQZStyleLibrary::TQZStyleLibrary(TComponent* owner) : TComponent(owner) {}

TQZStyleLibrary::~TQZStyleLibrary() { ClearStyles(); }

// The library owns its styles, so every pointer to one of them is invalid after this call.
void TQZStyleLibrary::ClearStyles() {
  for (auto* s : VertexStyles) delete s;
  for (auto* s : EdgeStyles) delete s;
  VertexStyles.clear();
  EdgeStyles.clear();
}

// The name is kept even if the file does not exist. In that case the user sees a message, nothing
// is thrown and the present styles remain; errors while reading an existing file do reach the
// caller as exceptions.
void TQZStyleLibrary::SetLibFile(const std::string& value) {
  libFile_ = value;
  if (FileExists(value)) LoadFromFile(value);
  else QZShowMessage("Libfile not found");
}

void TQZStyleLibrary::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  // Reading through TQZReader is what lets QZCheckPixelBlock compare a bitmap's size with the
  // bytes left.
  TQZReader reader(&file);
  ReadLibrary(&reader);
}

void TQZStyleLibrary::SaveToFile(const std::string& fileName) {
  TSaveStream file(fileName);
  {
    // The inner scope ends the writer's life before Commit, and the flush puts its buffered bytes
    // into the stream first. If WriteLibrary throws, Commit is not reached.
    TWriter writer(&file, 128);
    WriteLibrary(&writer);
    writer.FlushBuffer();
  }
  file.Commit();
}

void TQZStyleLibrary::ReadLibrary(TReader* reader) {
  // The old styles go before the header is read, so a file refused for its header leaves the
  // library without styles.
  ClearStyles();
  std::string header = reader->ReadString();
  // The header also serves as the version handed to each vertex style and its items, and past this
  // test it can only equal QZStyleLibraryHeader.
  if (header != QZStyleLibraryHeader) throw EQZError("Invalid File Format");
  LibName = reader->ReadString();
  reader->ReadListBegin();
  while (!reader->EndOfList()) {
    // The style stays in the unique_ptr until it is completely read, so a failed Load frees it and
    // the library holds only whole styles.
    auto style = std::make_unique<TQZVertexStyle>();
    style->Load(reader, header);
    style->OnGetData = OnGetData;
    AddVertexStyle(style.release());
  }
  reader->ReadListEnd();
  reader->ReadListBegin();
  while (!reader->EndOfList()) {
    auto style = std::make_unique<TQZEdgeStyle>();
    style->Load(reader);
    style->OnGetData = OnGetData;
    AddEdgeStyle(style.release());
  }
  reader->ReadListEnd();
}

// Must mirror ReadLibrary: header, name, then vertex styles and edge styles as two lists, told
// apart by their order alone.
void TQZStyleLibrary::WriteLibrary(TWriter* writer) {
  writer->WriteString(QZStyleLibraryHeader);
  writer->WriteString(LibName);
  writer->WriteListBegin();
  for (auto* s : VertexStyles) s->Save(writer);
  writer->WriteListEnd();
  writer->WriteListBegin();
  for (auto* s : EdgeStyles) s->Save(writer);
  writer->WriteListEnd();
}

// Takes ownership: ClearStyles deletes the style later. It must not be null, and it receives the
// handler the library has at this moment. Names are not checked for duplicates.
void TQZStyleLibrary::AddVertexStyle(TQZVertexStyle* style) {
  VertexStyles.push_back(style);
  style->OnGetData = OnGetData;
}

void TQZStyleLibrary::AddEdgeStyle(TQZEdgeStyle* style) {
  EdgeStyles.push_back(style);
  style->OnGetData = OnGetData;
}

// Accepts either kind of style, hence the comparison as TObject. The style is only taken out of
// its list; the object is not freed here, and ClearStyles no longer reaches it.
void TQZStyleLibrary::DeleteStyle(TObject* style) {
  std::erase_if(VertexStyles, [&](TQZVertexStyle* s) { return static_cast<TObject*>(s) == style; });
  std::erase_if(EdgeStyles, [&](TQZEdgeStyle* s) { return static_cast<TObject*>(s) == style; });
}

// An empty name finds nothing, even if a style has an empty name. Of two styles with the same name
// the one added first is returned, and it still belongs to the library.
TQZVertexStyle* TQZStyleLibrary::FindVertexStyle(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (auto* s : VertexStyles)
    if (s->Name == name) return s;
  return nullptr;
}

// Edge styles are searched apart from vertex styles, so one of each kind may bear the same name.
TQZEdgeStyle* TQZStyleLibrary::FindEdgeStyle(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (auto* s : EdgeStyles)
    if (s->Name == name) return s;
  return nullptr;
}
