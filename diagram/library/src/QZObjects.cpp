// Vertices, edges, handles and labels: geometry, hit tests, drawing and their file records.
#include <diagram/QZObjects.h>
#include <diagram/QZStyles.h>

#include "QZText.h"

#include <classes/Filer.h>
#include <gdi/Canvas.h>
#include <gdi/Graphics.h>
#include <rtl/TextFile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using qzkit::detail::ReadInts;
using qzkit::detail::ReadLine;

// ---- Free listeners -----------------------------------------------------------------------------

namespace {
// A callback and the pointer handed back to it. That pointer is also the key by which
// RemoveFreeListener finds the entry.
struct FreeListener {
  void (*fn)(void*, TQZObject*);
  void* data;
};
std::vector<FreeListener>& Listeners() {
  // A static inside the function is built at first use, so the list exists even when another
  // file's static initialiser adds a listener.
  static std::vector<FreeListener> listeners;
  return listeners;
}
}  // namespace

namespace qzkit::detail {
void AddFreeListener(void (*listener)(void* data, TQZObject* object), void* data) {
  Listeners().push_back({listener, data});
}
// Removes every entry with this data pointer, whatever its function. Call it before the data
// itself goes away, because the entries keep the raw pointer.
void RemoveFreeListener(void* data) {
  std::erase_if(Listeners(), [&](const FreeListener& l) { return l.data == data; });
}
}  // namespace qzkit::detail

// Runs after the derived destructors, so a listener may rely on the object's address and its
// TQZObject part, but not on vertex or edge fields. Listeners must not add or remove entries
// during the call, since that would invalidate this loop over the vector.
TQZObject::~TQZObject() {
  for (const FreeListener& l : Listeners()) l.fn(l.data, this);
}

// ---- Class records ------------------------------------------------------------------------------

TQZObjectClass TQZObject::Class() {
  // There is one record for each class, and its address serves as the class identity. The fields
  // are the name, the parent, the binary reader and the text reader; the root has no parent and no
  // readers.
  static const TQZObjectClassInfo info{"TQZObject", nullptr, nullptr, nullptr};
  return &info;
}
TQZObjectClass TQZHandle::Class() {
  // Handles have no readers of their own. Vertices rebuild their corner handles from their sides,
  // and edges store their ends and bends in their own records.
  static const TQZObjectClassInfo info{"TQZHandle", TQZObject::Class(), nullptr, nullptr};
  return &info;
}
TQZObjectClass TQZAdjacent::Class() {
  static const TQZObjectClassInfo info{"TQZAdjacent", TQZObject::Class(), nullptr, nullptr};
  return &info;
}
TQZObjectClass TQZCustomVertex::Class() {
  static const TQZObjectClassInfo info{"TQZCustomVertex", TQZObject::Class(), &TQZCustomVertex::LoadObject,
                                       &TQZCustomVertex::ImportObject};
  return &info;
}
TQZObjectClass TQZVertex::Class() {
  // Asking for the parent's record here builds it first if needed, so the chain is complete
  // whichever class is used first.
  static const TQZObjectClassInfo info{"TQZVertex", TQZCustomVertex::Class(), &TQZVertex::LoadObject,
                                       &TQZVertex::ImportObject};
  return &info;
}
TQZObjectClass TQZCustomEdge::Class() {
  static const TQZObjectClassInfo info{"TQZCustomEdge", TQZObject::Class(), &TQZCustomEdge::LoadObject,
                                       &TQZCustomEdge::ImportObject};
  return &info;
}
TQZObjectClass TQZEdge::Class() {
  static const TQZObjectClassInfo info{"TQZEdge", TQZCustomEdge::Class(), &TQZEdge::LoadObject,
                                       &TQZEdge::ImportObject};
  return &info;
}

// ---- Registries ---------------------------------------------------------------------------------

namespace {
std::vector<TQZObjectClass>& ObjectClasses() {
  static std::vector<TQZObjectClass> classes;
  return classes;
}
std::vector<TQZDataClass>& DataClasses() {
  static std::vector<TQZDataClass> classes;
  return classes;
}
}  // namespace

// Registers the class and then its ancestors, stopping at the first one already listed.
// Registering TQZEdge adds TQZEdge, TQZCustomEdge and TQZObject; registering TQZVertex afterwards
// adds two more and stops at TQZObject. A null class does nothing.
void RegisterObjectClass(TQZObjectClass cls) {
  auto& list = ObjectClasses();
  while (cls && std::find(list.begin(), list.end(), cls) == list.end()) {
    // Files identify a class by name alone, so two different records must not share one.
    if (cls != TQZObject::Class() && FindObjectClass(cls->Name))
      throw EQZError(std::string("Class already registered: ") + cls->Name);
    list.push_back(cls);
    if (cls == TQZObject::Class()) break;
    cls = cls->Parent;
  }
}

// The name must match exactly, including case. An unknown name gives null, which ReadableClass
// turns into an error.
TQZObjectClass FindObjectClass(const std::string& name) {
  for (TQZObjectClass c : ObjectClasses())
    if (name == c->Name) return c;
  return nullptr;
}

// Repeated names are not refused here. FindDataClass returns the first match, so the earlier
// registration wins.
void RegisterDataClass(TQZDataClass cls) {
  if (cls) DataClasses().push_back(cls);
}

TQZDataClass FindDataClass(const std::string& name) {
  for (TQZDataClass c : DataClasses())
    if (name == c->Name) return c;
  return nullptr;
}

// ---- Handles ------------------------------------------------------------------------------------

TQZHandle::TQZHandle(TQZObject* owner, TQZHandleKind kind, TPoint p)
    : TQZObject(okHandle), HandleKind(kind), X(p.x), Y(p.y), HitRect{p.x - 4, p.y - 4, p.x + 4, p.y + 4} {
  // A handle keeps its owner as the first Adjacent entry. In a vertex the same list has another
  // use: it holds the edge ends attached to that vertex.
  Adjacent.push_back(owner);
}

void TQZHandle::Draw(TCanvas* canvas, int scale, TPoint, bool) {
  TPen* pen = canvas->GetPen();
  pen->SetColor(clBlack);
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  pen->SetMode(pmCopy);
  canvas->GetBrush()->SetColor(clBlack);
  canvas->GetBrush()->SetStyle(bsSolid);
  int x = Scaled(X, scale), y = Scaled(Y, scale);
  // The 4 is added after scaling, so the mark keeps its size on the canvas at every zoom. At scale
  // 200 a handle at X 50 spans 96 to 104.
  canvas->Rectangle(x - 4, y - 4, x + 4, y + 4);
}

// Dragging an edge handle redraws only the segments that meet at it. For other owners the whole
// outline is drawn.
void TQZHandle::DrawDrag(TCanvas* canvas, int scale) {
  TQZObject* owner = GetOwner();
  if (!owner) return;
  if (owner->Kind == okEdge) static_cast<TQZCustomEdge*>(owner)->DrawSegmentsAt(canvas, this, scale);
  else owner->DrawDrag(canvas, scale);
}

TQZObject* TQZHandle::HitTest(TPoint p) { return PointInRect(p, HitRect) ? this : nullptr; }

// The position and the hit rectangle must move together, or the handle would be picked where it no
// longer stands.
void TQZHandle::Offset(TPoint d) {
  X += d.x;
  Y += d.y;
  HitRect = TRect{HitRect.left + d.x, HitRect.top + d.y, HitRect.right + d.x, HitRect.bottom + d.y};
}

// Gives the part of a drag that keeps a label anchor on the edge's first segment. With handles at
// (0,0) and (100,0) and the anchor at (50,0), a drag of (10,7) aims at (60,7), whose foot is
// (60,0), so the result is (10,0). A handle that is not the anchor of an edge's label gets no
// movement.
TPoint TQZHandle::AnchorDelta(TPoint d) {
  auto* label = dynamic_cast<TQZAdjacent*>(GetOwner());
  auto* edge = label && !label->Adjacent.empty() ? dynamic_cast<TQZCustomEdge*>(label->Adjacent[0]) : nullptr;
  if (!edge || edge->Handles.size() < 2) return TPoint{0, 0};
  TPoint h0 = edge->Handles[0]->Pos(), h1 = edge->Handles[1]->Pos();
  TPoint f = PerpendicularFoot(TPoint{X + d.x, Y + d.y}, h0, h1);
  // The foot may fall beyond the segment's ends, where SegmentDistance gives 999. The anchor then
  // stays where it is.
  if (SegmentDistance(f, h0, h1) == 0) return TPoint{f.x - X, f.y - Y};
  return TPoint{0, 0};
}

void TQZHandle::MoveBy(TPoint d) {
  TQZObject* owner = GetOwner();
  switch (HandleKind) {
    case hkBend:
      Offset(d);
      // Moving a bend can change the first segment, so the label anchor is put back at its middle.
      if (auto* e = dynamic_cast<TQZCustomEdge*>(owner)) e->CenterAnchor();
      break;
    case hkSourceEnd:
    case hkTargetEnd:
      if (auto* e = dynamic_cast<TQZCustomEdge*>(owner)) {
        TPoint d2 = d;
        TQZCustomVertex* v = HandleKind == hkSourceEnd ? e->Source : e->Target;
        // The attached vertex may shorten or replace the movement, so that the end stays with the
        // vertex. It works on a copy of the requested delta.
        if (v) v->ConstrainDelta(d2, Pos());
        Offset(d2);
        e->CenterAnchor();
      }
      break;
    case hkTopLeft:
    case hkTopRight:
    case hkBottomLeft:
    case hkBottomRight:
      // A corner handle does not move itself. ResizeBy changes the sides and UpdateHandles puts
      // all four handles back on the corners, so a refused resize leaves the handle in place.
      if (auto* v = dynamic_cast<TQZCustomVertex*>(owner)) v->ResizeBy(d, HandleKind);
      break;
    case hkLabelAnchor: Offset(AnchorDelta(d)); break;
  }
}

// ---- Vertices -----------------------------------------------------------------------------------

TQZCustomVertex::TQZCustomVertex(TPoint p)
    : TQZObject(okVertex), Left(p.x - 50), Top(p.y - 25), Right(p.x + 50), Bottom(p.y + 25) {
  // The order is top left, top right, bottom right, bottom left. UpdateHandles addresses the
  // handles by these positions.
  Handles.push_back(new TQZHandle(this, hkTopLeft, TPoint{Left, Top}));
  Handles.push_back(new TQZHandle(this, hkTopRight, TPoint{Right, Top}));
  Handles.push_back(new TQZHandle(this, hkBottomRight, TPoint{Right, Bottom}));
  Handles.push_back(new TQZHandle(this, hkBottomLeft, TPoint{Left, Bottom}));
}

// Frees only the corner handles. The handles in Adjacent belong to edges, whose destructor reaches
// back into this vertex's list, so an edge that still points here must be destroyed first.
TQZCustomVertex::~TQZCustomVertex() {
  for (TQZHandle* h : Handles) delete h;
}

// Half sizes round to even: with Left 0 and Right 5 the half is 2.5 and the centre is at 2.
TPoint TQZCustomVertex::Centre() const {
  return TPoint{Left + QZRound((Right - Left) * 0.5L), Top + QZRound((Bottom - Top) * 0.5L)};
}

void TQZCustomVertex::DrawHandles(TCanvas* canvas, int scale, TPoint origin) {
  for (TQZHandle* h : Handles) h->Draw(canvas, scale, origin, false);
}

void TQZCustomVertex::Draw(TCanvas* canvas, int scale, TPoint origin, bool noHandles) {
  TPen* pen = canvas->GetPen();
  pen->SetColor(clBlack);
  pen->SetMode(pmCopy);
  pen->SetStyle(psSolid);
  canvas->GetBrush()->SetColor(clWhite);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->Rectangle(Scaled(Left - origin.x, scale), Scaled(Top - origin.y, scale), Scaled(Right - origin.x, scale),
                    Scaled(Bottom - origin.y, scale));
  // Handles come last so that the box does not cover them.
  if (Selected && !noHandles) DrawHandles(canvas, scale, origin);
}

void TQZCustomVertex::DrawDrag(TCanvas* canvas, int scale) {
  TPen* pen = canvas->GetPen();
  pen->SetColor(clBlack);
  // In this mode black inverts the pixels under it, so drawing the same outline a second time
  // erases it.
  pen->SetMode(pmNotXor);
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  // The clear brush leaves the inside of the box as it is, so only the outline is drawn.
  canvas->GetBrush()->SetStyle(bsClear);
  canvas->Rectangle(Scaled(Left, scale), Scaled(Top, scale), Scaled(Right, scale), Scaled(Bottom, scale));
  // Later drawing on this canvas expects ordinary painting, so the mode is put back.
  pen->SetMode(pmCopy);
}

TQZObject* TQZCustomVertex::HitTest(TPoint p) {
  TQZObject* result = PointInRect(p, BoundsRect()) ? this : nullptr;
  // Handles win over the body, and they reach 4 units outside it, so a point beyond the box can
  // still pick a corner. The loop runs on after a hit, so the last matching handle is returned.
  for (TQZHandle* h : Handles)
    if (TQZObject* o = h->HitTest(p)) result = o;
  return result;
}

void TQZCustomVertex::MoveBy(TPoint d) {
  Left += d.x;
  Right += d.x;
  Top += d.y;
  Bottom += d.y;
  // Attached ends are shifted with Offset, not MoveBy. MoveBy would ask this same vertex to
  // constrain the movement, and the ends could lose their place on it.
  for (TQZObject* o : Adjacent) o->Offset(d);
  UpdateHandles();
}

// The vertex must lie wholly within the rectangle; overlapping it is not enough.
bool TQZCustomVertex::InRect(const TRect& r) { return RectInRect(BoundsRect(), r); }

// Must run after every change to the sides: it puts the corner handles back and pulls attached
// edge ends inside. With Right reduced to 100, an end at X 130 moves to 100, while ends already
// inside stay put. TQZVertex overrides it to fix the size first.
void TQZCustomVertex::UpdateHandles() {
  if (Handles.size() == 4) {
    Handles[0]->MoveTo(TPoint{Left, Top});
    Handles[1]->MoveTo(TPoint{Right, Top});
    Handles[2]->MoveTo(TPoint{Right, Bottom});
    Handles[3]->MoveTo(TPoint{Left, Bottom});
  }
  for (TQZObject* o : Adjacent) {
    // The cast relies on a rule of this list: the edge constructor puts only its end handles into
    // a vertex's Adjacent.
    auto* h = static_cast<TQZHandle*>(o);
    if (h->X < Left) h->MoveTo(TPoint{Left, h->Y});
    if (h->X > Right) h->MoveTo(TPoint{Right, h->Y});
    if (h->Y < Top) h->MoveTo(TPoint{h->X, Top});
    if (h->Y > Bottom) h->MoveTo(TPoint{h->X, Bottom});
  }
}

void TQZCustomVertex::ResizeBy(TPoint d, TQZHandleKind kind) {
  // The new sides are worked out in copies, so a refused resize changes nothing.
  int l = Left, t = Top, r = Right, b = Bottom;
  switch (kind) {
    case hkTopLeft: l += d.x; t += d.y; break;
    case hkTopRight: r += d.x; t += d.y; break;
    case hkBottomRight: r += d.x; b += d.y; break;
    case hkBottomLeft: l += d.x; b += d.y; break;
    default: return;
  }
  // Both dimensions must stay above 10, or the whole movement is dropped, including an axis that
  // would have been fine. A width of 12 may shrink by 1 but not by 2. This also keeps the sides
  // from crossing over.
  if (r - l <= 10 || b - t <= 10) return;
  Left = l;
  Top = t;
  Right = r;
  Bottom = b;
  UpdateHandles();
}

// Each axis is judged separately: a step that would leave the box is cancelled on that axis only.
// With Right at 100, an end at X 95 dragged by (10,3) moves by (0,3), provided Y stays inside.
void TQZCustomVertex::ConstrainDelta(TPoint& d, TPoint pos) {
  if (pos.x + d.x > Right || pos.x + d.x < Left) d.x = 0;
  if (pos.y + d.y < Top || pos.y + d.y > Bottom) d.y = 0;
}

// Finds where the line from f to t crosses the border, so that an arrow tip lies on the outline.
// For the box (0,0)-(100,50), a line from (200,25) to (50,25) gives (100,25). If several sides are
// crossed, the last one tested wins, in the order top, right, bottom, left.
TPoint TQZCustomVertex::ClipToBorder(TPoint f, TPoint t) {
  // Both ends inside the vertex cross no side: the arrow tip stays at the end point.
  TPoint result = t;
  // The first corner is repeated at the end so that the fourth side needs no special case.
  const TPoint corners[5] = {{Left, Top}, {Right, Top}, {Right, Bottom}, {Left, Bottom}, {Left, Top}};
  for (int i = 0; i < 4; ++i) {
    TPoint p = corners[i], q = corners[i + 1];
    long double den = static_cast<long double>(q.x - p.x) * (t.y - f.y) - static_cast<long double>(q.y - p.y) * (t.x - f.x);
    // A zero denominator means the line runs parallel to this side or has no length, and the
    // divisions below would fail.
    if (den == 0) continue;
    long double ua = (static_cast<long double>(p.y - f.y) * (t.x - f.x) - static_cast<long double>(p.x - f.x) * (t.y - f.y)) / den;
    long double ub = (static_cast<long double>(p.y - f.y) * (q.x - p.x) - static_cast<long double>(p.x - f.x) * (q.y - p.y)) / den;
    // ua is the position along the side and ub the position along the line, each running from 0 to
    // 1. Both must be in range for the crossing to lie on both segments. In the example above the
    // right side gives ua 0.5 and ub about 0.67.
    if (ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1)
      result = TPoint{QZRound(p.x + ua * (q.x - p.x)), QZRound(p.y + ua * (q.y - p.y))};
  }
  return result;
}

void TQZCustomVertex::Save(TWriter* writer) {
  // LoadObject reads these five integers in the same order. Corner handles are not written, since
  // they follow from the sides.
  for (int v : {Id, Left, Top, Right, Bottom}) writer->WriteInteger(v);
}

void TQZCustomVertex::Export(TTextWriter* file) {
  file->WriteLn(std::to_string(Id));
  file->WriteLn(std::to_string(Left) + " " + std::to_string(Top) + " " + std::to_string(Right) + " " +
                std::to_string(Bottom));
}

namespace {
// Rounds halves in the same way as Centre, but works on sides read from a file before the vertex
// exists.
TPoint RectCentre(int l, int t, int r, int b) {
  return TPoint{l + QZRound((r - l) * 0.5L), t + QZRound((b - t) * 0.5L)};
}
}  // namespace

TQZObject* TQZCustomVertex::LoadObject(TReader* reader, const TQZReadContext&) {
  int id = reader->ReadInteger();
  int l = reader->ReadInteger(), t = reader->ReadInteger(), r = reader->ReadInteger(), b = reader->ReadInteger();
  // The constructor makes a box of its own size around the centre, so the stored sides are set
  // afterwards. The unique_ptr frees the vertex if anything throws before release.
  auto v = std::make_unique<TQZCustomVertex>(RectCentre(l, t, r, b));
  v->Left = l;
  v->Top = t;
  v->Right = r;
  v->Bottom = b;
  v->Id = id;
  // Needed after the sides are set; until then the handles stand at the corners of the
  // constructor's box.
  v->UpdateHandles();
  return v.release();
}

TQZObject* TQZCustomVertex::ImportObject(TTextReader* file, const TQZReadContext&) {
  int id = ReadInts(file, 1)[0];
  std::vector<int> s = ReadInts(file, 4);
  // The four numbers are left, top, right and bottom, as Export writes them.
  auto v = std::make_unique<TQZCustomVertex>(RectCentre(s[0], s[1], s[2], s[3]));
  v->Left = s[0];
  v->Top = s[1];
  v->Right = s[2];
  v->Bottom = s[3];
  v->Id = id;
  v->UpdateHandles();
  return v.release();
}

TQZVertex::TQZVertex(TPoint p, const std::string& styleName, TQZStyleLibrary* library)
    : TQZCustomVertex(p), Style(new TQZVertexStyle) {
  // With no library or an unknown name, the vertex keeps its default style and the base class's
  // 100 by 50 box. A found style is copied into the vertex's own object, so the vertex never
  // shares one with the library.
  TQZVertexStyle* found = library ? library->FindVertexStyle(styleName) : nullptr;
  if (found) {
    ApplyStyle(found);
    Left = p.x - QZRound(Style->InitialWidth * 0.5L);
    Top = p.y - QZRound(Style->InitialHeight * 0.5L);
    // The far side is counted from Left, so the width is exact even when the half was rounded. A
    // width of 25 around X 100 gives Left 88 and Right 113.
    Right = Left + Style->InitialWidth;
    Bottom = Top + Style->InitialHeight;
    // ApplyStyle has already placed the handles, but for the old sides, so they are placed again.
    UpdateHandles();
  }
}

TQZVertex::~TQZVertex() {
  delete Style;
  delete data_;
}

// The vertex takes ownership and deletes the value it held before. Setting the same pointer again
// does nothing; otherwise the object would be deleted and then kept.
void TQZVertex::SetData(TObject* value) {
  if (value == data_) return;
  delete data_;
  data_ = value;
}

void TQZVertex::ApplyStyle(const TQZVertexStyle* style) {
  Style->Assign(style);
  // The new style may dictate another size, which UpdateHandles works out.
  UpdateHandles();
}

void TQZVertex::UpdateHandles() {
  // In this mode the size comes from the style every time, measured from Left and Top. Any other
  // Right or Bottom, even one read from a file, lasts only until this call.
  if (Style->ResizeMode == rmNoResize) {
    Right = Left + Style->InitialWidth;
    Bottom = Top + Style->InitialHeight;
  } else if (Style->ResizeMode == rmToFirstDrawItem && !Style->DrawItems.empty()) {
    // The vertex takes the first draw item's size; the item's offsets do not move it.
    Right = Left + Style->DrawItems[0]->Width;
    Bottom = Top + Style->DrawItems[0]->Height;
  }
  // Runs after the size is settled, so the corners and the attached ends are fitted to the final
  // sides.
  TQZCustomVertex::UpdateHandles();
}

void TQZVertex::ResizeBy(TPoint d, TQZHandleKind kind) {
  switch (Style->ResizeMode) {
    case rmNoResize:
    case rmToFirstDrawItem: d = TPoint{0, 0}; break;
    case rmKeepAspectRatio:
      // Both dimensions change by the same amount, taken from the larger movement. Dragging the
      // bottom right corner of a 100 by 50 box by (20,5) uses (20,20) and gives 120 by 70.
      if (kind == hkTopLeft || kind == hkBottomRight) {
        if (std::abs(d.x) >= std::abs(d.y)) d.y = d.x;
        else d.x = d.y;
      } else if (kind == hkTopRight || kind == hkBottomLeft) {
        // On this diagonal, growing one way means moving the other axis backwards, hence the
        // changed sign. Dragging the top right corner by (20,5) becomes (20,-20), so both
        // dimensions grow by 20.
        if (std::abs(d.x) >= std::abs(d.y)) d.y = -d.x;
        else d.x = -d.y;
      }
      break;
    default: break;
  }
  TQZCustomVertex::ResizeBy(d, kind);
}

// Called while an edge is being built; it moves the end point e to the middle of the side that
// faces the other vertex. For the box (0,0)-(100,50), e at (50,25) and another vertex at Left 300
// and Top 40, the gaps are 250 and 15, so e becomes (100,25).
void TQZVertex::AttachEdge(TPoint& e, TQZObject* other) {
  if (!Style) return;
  Style->AttachMode = amBorder;
  auto* o = dynamic_cast<TQZCustomVertex*>(other);
  // With no other vertex there is no direction to face, and e stays as given.
  if (!o) return;
  // Both gaps are taken from the other vertex's top left corner, and widened first so that the
  // subtraction cannot overflow.
  long long gapX = std::llabs(static_cast<long long>(o->Left) - e.x);
  long long gapY = std::llabs(static_cast<long long>(o->Top) - e.y);
  if (gapX >= gapY) {
    e.x = o->Left > e.x ? Right : Left;
    e.y = Top + QZRound((Bottom - Top) * 0.5L);
  } else {
    e.y = e.y < o->Top ? Bottom : Top;
    e.x = Left + QZRound((Right - Left) * 0.5L);
  }
}

void TQZVertex::ConstrainDelta(TPoint& d, TPoint pos) {
  // The base class limits the movement to the box first; the attach mode then works on that result
  // and may replace it.
  TQZCustomVertex::ConstrainDelta(d, pos);
  if (!Style) return;
  int cx = Left + QZRound((Right - Left) * 0.5L), cy = Top + QZRound((Bottom - Top) * 0.5L);
  switch (Style->AttachMode) {
    // Wherever the drag goes, the end lands on the centre.
    case amCentre: d = TPoint{cx - pos.x, cy - pos.y}; break;
    case amSideMidpoint:
      // The direction with the larger movement picks the side, and the end jumps to its middle. In
      // the box (0,0)-(100,50), an end at (50,25) dragged by (10,3) gets the delta (50,0) and
      // lands on (100,25).
      if (d.x <= 0 && std::abs(d.x) > std::abs(d.y)) d = TPoint{Left - pos.x, cy - pos.y};
      else if (d.x >= 2 && std::abs(d.x) > std::abs(d.y)) d = TPoint{Right - pos.x, cy - pos.y};
      if (d.y <= 0 && std::abs(d.x) < std::abs(d.y)) d = TPoint{cx - pos.x, Top - pos.y};
      else if (d.y >= 2 && std::abs(d.y) > std::abs(d.x)) d = TPoint{cx - pos.x, Bottom - pos.y};
      break;
    case amBorder:
      // An end on the top or bottom side may slide along it, so X is forced to a side only when
      // the end is on neither. At an equal distance the right side is taken.
      if (pos.y != Top && pos.y != Bottom) {
        int nearer = std::abs(pos.x - Left) < std::abs(pos.x - Right) ? Left : Right;
        d.x = nearer - pos.x;
      }
      // The same rule for the other axis. In the box (0,0)-(100,50), an end at (40,0) dragged by
      // (10,5) moves by (10,0): it slides along the top side and Y is held there.
      if (pos.x != Left && pos.x != Right) {
        int nearer = std::abs(pos.y - Top) < std::abs(pos.y - Bottom) ? Top : Bottom;
        d.y = nearer - pos.y;
      }
      break;
  }
}

void TQZVertex::Draw(TCanvas* canvas, int scale, TPoint origin, bool noHandles) {
  TPen* pen = canvas->GetPen();
  TBrush* brush = canvas->GetBrush();
  // Style items draw with the same canvas, so its pen and brush settings are kept here and put
  // back before the handles are drawn.
  TColor penColor = pen->GetColor(), brushColor = brush->GetColor();
  TPenStyle penStyle = pen->GetStyle();
  int penWidth = pen->GetWidth();
  TBrushStyle brushStyle = brush->GetStyle();
  TRect r = BoundsRect();
  if (Style->HasItems()) {
    // Draw items come first, then bitmaps, then data texts, so each group can cover the ones
    // before it.
    for (TQZDrawItem* i : Style->DrawItems) i->Draw(r, canvas, origin, noHandles, scale);
    for (TQZBitmapItem* i : Style->BitmapItems) i->Draw(r, canvas, origin, noHandles, scale);
    for (TQZDataItem* i : Style->DataItems) {
      // The text is asked for again at every draw, so it follows the current data. Without a
      // handler it is empty.
      i->Data = Style->OnGetData ? Style->OnGetData(Id, i->Name, data_) : std::string();
      i->Draw(r, canvas, origin, noHandles, scale);
    }
  } else {
    pen->SetColor(clBlack);
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    pen->SetMode(pmCopy);
    brush->SetStyle(bsSolid);
    brush->SetColor(clWhite);
    canvas->Rectangle(Scaled(Left - origin.x, scale), Scaled(Top - origin.y, scale), Scaled(Right - origin.x, scale),
                      Scaled(Bottom - origin.y, scale));
  }
  pen->SetColor(penColor);
  pen->SetStyle(penStyle);
  pen->SetWidth(penWidth);
  brush->SetColor(brushColor);
  brush->SetStyle(brushStyle);
  if (Selected && !noHandles) DrawHandles(canvas, scale, origin);
}

void TQZVertex::Save(TWriter* writer) {
  TQZCustomVertex::Save(writer);
  writer->WriteString(Style->Name);
  // Tells the loader that a full style follows. LoadObject also accepts false, and then keeps the
  // style its constructor took from the library.
  writer->WriteBoolean(true);
  Style->Save(writer);
  // Only data derived from TQZDataObject can write itself. For other data, or none, the flag is
  // false and nothing follows it.
  auto* data = dynamic_cast<TQZDataObject*>(data_);
  writer->WriteBoolean(data != nullptr);
  if (data) {
    writer->WriteString(data->DataClassName());
    data->Save(writer);
  }
}

void TQZVertex::Export(TTextWriter* file) {
  TQZCustomVertex::Export(file);
  // The text form holds only the style's name, so on import the look comes from the library.
  file->WriteLn(Style->Name);
}

TQZObject* TQZVertex::LoadObject(TReader* reader, const TQZReadContext& context) {
  int id = reader->ReadInteger();
  int l = reader->ReadInteger(), t = reader->ReadInteger(), r = reader->ReadInteger(), b = reader->ReadInteger();
  std::string styleName = reader->ReadString();
  auto v = std::make_unique<TQZVertex>(RectCentre(l, t, r, b), styleName, context.Library);
  // A style found by the constructor has sized the vertex by its initial width and height, so the
  // stored sides are set again here.
  v->Left = l;
  v->Top = t;
  v->Right = r;
  v->Bottom = b;
  v->Id = id;
  // The file's own copy of the style is read over the one from the library, so it has the last
  // word.
  if (reader->ReadBoolean()) v->Style->Load(reader, "QZF095");
  if (reader->ReadBoolean()) {
    std::string className = reader->ReadString();
    TQZDataClass cls = FindDataClass(className);
    // The data object's fields cannot be skipped without its class: the read stops here.
    if (!cls || !cls->Load) throw EQZError("Data class not registered: " + className);
    // The vertex owns the data from here on, so a later exception frees it together with the
    // vertex.
    v->SetData(cls->Load(reader));
  }
  // Comes after both the sides and the style, because the style's resize mode can override the
  // stored size.
  v->UpdateHandles();
  return v.release();
}

TQZObject* TQZVertex::ImportObject(TTextReader* file, const TQZReadContext& context) {
  int id = ReadInts(file, 1)[0];
  std::vector<int> s = ReadInts(file, 4);
  std::string styleName = ReadLine(file);
  auto v = std::make_unique<TQZVertex>(RectCentre(s[0], s[1], s[2], s[3]), styleName, context.Library);
  v->Left = s[0];
  v->Top = s[1];
  v->Right = s[2];
  v->Bottom = s[3];
  v->Id = id;
  if (context.Library)
    if (TQZVertexStyle* found = context.Library->FindVertexStyle(styleName)) v->Style->Assign(found);
  // The style's resize mode is applied to the imported sides here, then the corner handles are
  // placed.
  v->UpdateHandles();
  return v.release();
}

// ---- Labels -------------------------------------------------------------------------------------

TQZAdjacent::TQZAdjacent(TQZObject* edge, TPoint p)
    : TQZObject(okLabel), X(p.x), Y(p.y), Anchor(nullptr), LabelRect{p.x, p.y, p.x, p.y} {
  // The edge must stay the first entry, because AnchorDelta reads it from there.
  Adjacent.push_back(edge);
  Anchor = new TQZHandle(this, hkLabelAnchor, p);
}

TQZAdjacent::~TQZAdjacent() { delete Anchor; }

void TQZAdjacent::Draw(TCanvas* canvas, int scale, TPoint origin, bool) {
  // An empty label draws nothing, and its rectangle keeps the last value it had.
  if (Text.empty()) return;
  TSize ext = canvas->TextExtent(Text);
  int hw = QZRound(ext.cx * 0.5L), hh = QZRound(ext.cy * 0.5L);
  // The rectangle is worked out at each draw, in diagram units around the label's centre. Hit
  // tests and the drag outline use the one from the latest draw.
  LabelRect = TRect{X - hw, Y - hh, X + hw, Y + hh};
  TPen* pen = canvas->GetPen();
  pen->SetColor(clBlack);
  pen->SetMode(pmCopy);
  pen->SetStyle(psDot);
  canvas->GetBrush()->SetStyle(bsClear);
  canvas->GetFont()->SetName("Arial");
  // The font grows with the zoom: size 10 at scale 100 becomes 15 at scale 150.
  canvas->GetFont()->SetSize(QZRound(scale * 0.01L * 10));
  // The text is measured again in the scaled font, so that half of its size on the canvas can be
  // taken off to centre it.
  TSize ext2 = canvas->TextExtent(Text);
  canvas->TextOut(Scaled(X - origin.x, scale) - QZRound(ext2.cx * 0.5L), Scaled(Y - origin.y, scale) - QZRound(ext2.cy * 0.5L),
                  Text);
  canvas->GetBrush()->SetStyle(bsClear);
  // A line joins the anchor on the edge to the centre of the text.
  canvas->MoveTo(Scaled(Anchor->X - origin.x, scale), Scaled(Anchor->Y - origin.y, scale));
  canvas->LineTo(Scaled(X - origin.x, scale), Scaled(Y - origin.y, scale));
  if (Selected) {
    canvas->Rectangle(Scaled(LabelRect.left - origin.x, scale), Scaled(LabelRect.top - origin.y, scale),
                      Scaled(LabelRect.right - origin.x, scale), Scaled(LabelRect.bottom - origin.y, scale));
    Anchor->Draw(canvas, scale, origin, false);
  }
  // The dotted style is only for this label; objects drawn next would otherwise inherit it.
  pen->SetStyle(psSolid);
}

void TQZAdjacent::DrawDrag(TCanvas* canvas, int scale) {
  if (Text.empty()) return;
  TPen* pen = canvas->GetPen();
  pen->SetColor(clBlack);
  pen->SetMode(pmNotXor);
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  canvas->GetBrush()->SetStyle(bsSolid);
  // In this pen mode white leaves the pixels unchanged and black inverts them, so the fill hides
  // nothing and only the frame and the line appear.
  canvas->GetBrush()->SetColor(clWhite);
  canvas->Rectangle(Scaled(LabelRect.left, scale), Scaled(LabelRect.top, scale), Scaled(LabelRect.right, scale),
                    Scaled(LabelRect.bottom, scale));
  canvas->MoveTo(Scaled(Anchor->X, scale), Scaled(Anchor->Y, scale));
  canvas->LineTo(Scaled(X, scale), Scaled(Y, scale));
  pen->SetMode(pmCopy);
}

TQZObject* TQZAdjacent::HitTest(TPoint p) {
  // The text is tested before the anchor, so it wins where the two overlap.
  if (PointInRect(p, LabelRect)) return this;
  return Anchor->HitTest(p);
}

// Only the text moves. The anchor stays on the edge and is dragged through its own handle, so the
// line between them stretches.
void TQZAdjacent::MoveBy(TPoint d) {
  X += d.x;
  Y += d.y;
  LabelRect = TRect{LabelRect.left + d.x, LabelRect.top + d.y, LabelRect.right + d.x, LabelRect.bottom + d.y};
}

// ---- Edges --------------------------------------------------------------------------------------

TQZCustomEdge::TQZCustomEdge(TQZCustomVertex* source, TQZCustomVertex* target, TPoint sp, TPoint tp)
    : TQZObject(okEdge), Source(source), Target(target), Label(nullptr) {
  // AttachEdge may move the end points, so both calls come before the label and the handles are
  // placed from them.
  if (source && source->Kind == okVertex) source->AttachEdge(sp, target);
  if (target && target->Kind == okVertex) target->AttachEdge(tp, source);
  // The label starts halfway between the ends: (0,0) and (100,40) give (50,20).
  Label = new TQZAdjacent(this, TPoint{QZRound(sp.x + (tp.x - sp.x) * 0.5L), QZRound(sp.y + (tp.y - sp.y) * 0.5L)});
  auto* hs = new TQZHandle(this, hkSourceEnd, sp);
  // The source end is the first handle and the target end the last, with bends in between.
  // Drawing, saving and bend editing all depend on this order.
  Handles.push_back(hs);
  // The vertex lists the end handle so that moving or resizing the vertex carries it along. The
  // edge remains its owner.
  if (source) source->Adjacent.push_back(hs);
  auto* ht = new TQZHandle(this, hkTargetEnd, tp);
  Handles.push_back(ht);
  if (target) target->Adjacent.push_back(ht);
}

TQZCustomEdge::~TQZCustomEdge() {
  for (TQZHandle* h : Handles) {
    // The vertices must not keep pointers to deleted handles. Source and Target are used here, so
    // each must still exist or be null.
    if (Source) std::erase(Source->Adjacent, static_cast<TQZObject*>(h));
    if (Target) std::erase(Target->Adjacent, static_cast<TQZObject*>(h));
    delete h;
  }
  delete Label;
}

// Uses the first two handles, which is the first segment and not the whole edge. Handles at (0,0),
// (40,20) and (100,20) put the anchor at (20,10).
void TQZCustomEdge::CenterAnchor() {
  if (Handles.size() < 2) return;
  TQZHandle *h0 = Handles[0], *h1 = Handles[1];
  Label->Anchor->MoveTo(TPoint{QZRound(h0->X + (h1->X - h0->X) * 0.5L), QZRound(h0->Y + (h1->Y - h0->Y) * 0.5L)});
}

void TQZCustomEdge::DrawHandles(TCanvas* canvas, int scale, TPoint origin) {
  for (TQZHandle* h : Handles) h->Draw(canvas, scale, origin, false);
}

void TQZCustomEdge::DrawLines(TCanvas* canvas, int scale, TPoint origin) {
  // The test adds 1 to the index instead of subtracting from the unsigned size, so an empty list
  // draws nothing.
  for (size_t i = 0; i + 1 < Handles.size(); ++i) {
    canvas->MoveTo(Scaled(Handles[i]->X - origin.x, scale), Scaled(Handles[i]->Y - origin.y, scale));
    canvas->LineTo(Scaled(Handles[i + 1]->X - origin.x, scale), Scaled(Handles[i + 1]->Y - origin.y, scale));
  }
}

void TQZCustomEdge::Draw(TCanvas* canvas, int scale, TPoint origin, bool noHandles) {
  TPen* pen = canvas->GetPen();
  pen->SetColor(clBlack);
  pen->SetMode(pmCopy);
  pen->SetStyle(psSolid);
  canvas->GetBrush()->SetColor(clWhite);
  canvas->GetBrush()->SetStyle(bsSolid);
  DrawLines(canvas, scale, origin);
  if (Selected && !noHandles) DrawHandles(canvas, scale, origin);
  // The label is drawn after the lines so that they do not run over its text.
  Label->Draw(canvas, scale, origin, noHandles);
}

void TQZCustomEdge::DrawDrag(TCanvas* canvas, int scale) {
  TPen* pen = canvas->GetPen();
  pen->SetColor(clBlack);
  pen->SetMode(pmNotXor);
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  canvas->GetBrush()->SetColor(clWhite);
  canvas->GetBrush()->SetStyle(bsSolid);
  DrawLines(canvas, scale, TPoint{0, 0});
  pen->SetMode(pmCopy);
}

void TQZCustomEdge::DrawSegmentsAt(TCanvas* canvas, TQZHandle* h, int scale) {
  auto it = std::find(Handles.begin(), Handles.end(), h);
  // A handle that is not in this edge's list has no segments here.
  if (it == Handles.end()) return;
  int i = static_cast<int>(it - Handles.begin()), count = static_cast<int>(Handles.size());
  TPen* pen = canvas->GetPen();
  pen->SetColor(clBlack);
  pen->SetMode(pmNotXor);
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  canvas->GetBrush()->SetColor(clWhite);
  canvas->GetBrush()->SetStyle(bsSolid);
  // A bend touches the segment before it and the one after it, an end only one. With four handles,
  // index 0 draws segment 0, index 2 draws segments 1 and 2, and index 3 draws segment 2.
  for (int k = QZMax(i - 1, 0); k <= QZMin(i, count - 2); ++k) {
    canvas->MoveTo(Scaled(Handles[k]->X, scale), Scaled(Handles[k]->Y, scale));
    canvas->LineTo(Scaled(Handles[k + 1]->X, scale), Scaled(Handles[k + 1]->Y, scale));
  }
  pen->SetMode(pmCopy);
}

// Later tests override earlier ones: the label and its anchor win over the handles, and the
// handles over the lines. The segment distance is signed, so its absolute value is compared.
TQZObject* TQZCustomEdge::HitTest(TPoint p) {
  TQZObject* result = nullptr;
  for (size_t i = 0; i + 1 < Handles.size(); ++i)
    if (std::abs(SegmentDistance(p, Handles[i]->Pos(), Handles[i + 1]->Pos())) <= QZHitTolerance) {
      result = this;
      break;
    }
  for (TQZHandle* h : Handles)
    if (TQZObject* o = h->HitTest(p)) result = o;
  if (TQZObject* o = Label->HitTest(p)) result = o;
  return result;
}

void TQZCustomEdge::InsertBend(TPoint p) {
  // The count is taken before any insertion, so added bends do not lengthen the loop.
  int segments = static_cast<int>(Handles.size()) - 1;
  for (int i = 0; i < segments && i + 1 < static_cast<int>(Handles.size()); ++i) {
    if (std::abs(SegmentDistance(p, Handles[i]->Pos(), Handles[i + 1]->Pos())) <= QZHitTolerance) {
      // The bend is placed exactly on the line: for a segment (0,0)-(100,0), an accepted point
      // (30,2) becomes (30,0). Since p is now the bend itself, the next segment, which starts
      // there, gives 999 and gets no second bend.
      p = PerpendicularFoot(p, Handles[i]->Pos(), Handles[i + 1]->Pos());
      Handles.insert(Handles.begin() + i + 1, new TQZHandle(this, hkBend, p));
    }
  }
}

void TQZCustomEdge::DeleteBend(TQZHandle* h) {
  // With fewer than three handles there is no bend, and the search range below would not be valid.
  if (Handles.size() < 3) return;
  // The search leaves out the first and last handles, so the ends cannot be deleted. An end or a
  // handle of another edge is ignored; an accepted one is freed, and the caller must not use it
  // again.
  auto it = std::find(Handles.begin() + 1, Handles.end() - 1, h);
  if (it == Handles.end() - 1) return;
  Handles.erase(it);
  delete h;
}

// Removes the handle at index 1 until only the two ends are left. The first segment is then the
// whole edge, so the anchor is centred on it.
void TQZCustomEdge::RemoveBends() {
  while (Handles.size() > 2) {
    TQZHandle* h = Handles[1];
    Handles.erase(Handles.begin() + 1);
    delete h;
  }
  CenterAnchor();
}

// Replaces all bends with a single one that makes a right angle, at the source's X and the
// target's Y. Ends at (0,0) and (100,40) get a bend at (0,40).
void TQZCustomEdge::Straighten() {
  RemoveBends();
  if (Handles.size() == 2)
    Handles.insert(Handles.begin() + 1, new TQZHandle(this, hkBend, TPoint{Handles[0]->X, Handles[1]->Y}));
  CenterAnchor();
}

void TQZCustomEdge::SaveTail(TWriter* writer) {
  writer->WriteString(Label->Text);
  // The rectangle is written as left, right, top, bottom, which is not the order of TRect's own
  // fields. LoadTail must read it the same way.
  for (int v : {Label->X, Label->Y, static_cast<int>(Label->LabelRect.left), static_cast<int>(Label->LabelRect.right),
                static_cast<int>(Label->LabelRect.top), static_cast<int>(Label->LabelRect.bottom), Label->Anchor->X,
                Label->Anchor->Y})
    writer->WriteInteger(v);
  // Only bends are counted and listed, since the two ends are already in the first part of the
  // record.
  writer->WriteInteger(BendCount());
  for (size_t i = 1; i + 1 < Handles.size(); ++i) {
    writer->WriteInteger(Handles[i]->X);
    writer->WriteInteger(Handles[i]->Y);
  }
}

void TQZCustomEdge::LoadTail(TReader* reader) {
  Label->Text = reader->ReadString();
  Label->X = reader->ReadInteger();
  Label->Y = reader->ReadInteger();
  Label->LabelRect.left = reader->ReadInteger();
  Label->LabelRect.right = reader->ReadInteger();
  Label->LabelRect.top = reader->ReadInteger();
  Label->LabelRect.bottom = reader->ReadInteger();
  int ax = reader->ReadInteger(), ay = reader->ReadInteger();
  Label->Anchor->MoveTo(TPoint{ax, ay});
  int n = reader->ReadInteger();
  for (int i = 0; i < n; ++i) {
    int x = reader->ReadInteger(), y = reader->ReadInteger();
    // Inserting before the last handle keeps the target end last and the bends in file order. They
    // go in without CenterAnchor, so the anchor position read above is kept.
    Handles.insert(Handles.end() - 1, new TQZHandle(this, hkBend, TPoint{x, y}));
  }
}

void TQZCustomEdge::Save(TWriter* writer) {
  // An end without a vertex is written as Id 0. The handle positions follow as source and then
  // target.
  for (int v : {Id, Source ? Source->Id : 0, Target ? Target->Id : 0, Handles.front()->X, Handles.front()->Y,
                Handles.back()->X, Handles.back()->Y})
    writer->WriteInteger(v);
  SaveTail(writer);
}

void TQZCustomEdge::Export(TTextWriter* file) {
  auto line = [&](std::initializer_list<int> values) {
    std::string s;
    // A space goes before every value except the first, so {3, 7} becomes "3 7".
    for (int v : values) s += (s.empty() ? "" : " ") + std::to_string(v);
    file->WriteLn(s);
  };
  line({Id});
  line({Source ? Source->Id : 0, Target ? Target->Id : 0});
  line({Handles.front()->X, Handles.front()->Y});
  line({Handles.back()->X, Handles.back()->Y});
  file->WriteLn(Label->Text);
  line({Label->X, Label->Y});
  // Uses the same left, right, top, bottom order as the binary record; ImportObject rearranges it.
  line({Label->LabelRect.left, Label->LabelRect.right, Label->LabelRect.top, Label->LabelRect.bottom});
  line({Label->Anchor->X, Label->Anchor->Y});
  line({BendCount()});
  for (size_t i = 1; i + 1 < Handles.size(); ++i) line({Handles[i]->X, Handles[i]->Y});
}

namespace {
// The last vertex of the list with that Id. The context's index takes in the vertices added
// since the last call; a miss, or a list that shrank (a handler changed it), has the index
// built again before the answer is taken.
TQZCustomVertex* FindVertex(const TQZReadContext& context, int id) {
  if (!context.Vertices) return nullptr;
  const TQZObjectList& list = *context.Vertices;
  auto lookUp = [&]() -> TQZObject* {
    // VerticesSeen is the number of list entries already indexed, so each call looks only at new
    // ones. A repeated Id overwrites the older position: for the Ids 5, 8, 5, Id 5 ends at
    // position 2.
    for (; context.VerticesSeen < list.size(); ++context.VerticesSeen)
      context.VertexAt[list[context.VerticesSeen]->Id] = context.VerticesSeen;
    auto it = context.VertexAt.find(id);
    // A handler may have changed the list since it was indexed, so the position found is checked
    // against the list before it is used.
    if (it == context.VertexAt.end() || it->second >= list.size() || list[it->second]->Id != id) return nullptr;
    return list[it->second];
  };
  TQZObject* found = context.VerticesSeen <= list.size() ? lookUp() : nullptr;  // shrunk: rebuilt
  if (!found) {
    // The second search starts from an empty index and covers the whole list, so a miss after it
    // is final.
    context.VertexAt.clear();
    context.VerticesSeen = 0;
    found = lookUp();
  }
  // An object in the list that is not a TQZCustomVertex counts as not found.
  return found ? dynamic_cast<TQZCustomVertex*>(found) : nullptr;
}

void FindEnds(const TQZReadContext& context, int sourceId, int targetId, TQZCustomVertex*& s, TQZCustomVertex*& t) {
  s = FindVertex(context, sourceId);
  t = FindVertex(context, targetId);
  // Both ends are required, so the callers can build the edge without testing for null.
  if (!s || !t) throw EQZError("Vertex Id not found");
}
}  // namespace

TQZObject* TQZCustomEdge::LoadObject(TReader* reader, const TQZReadContext& context) {
  int id = reader->ReadInteger(), sid = reader->ReadInteger(), tid = reader->ReadInteger();
  TQZCustomVertex *s, *t;
  // The ends are resolved before the edge exists, so an unknown Id throws with nothing to undo.
  FindEnds(context, sid, tid, s, t);
  int sx = reader->ReadInteger(), sy = reader->ReadInteger(), tx = reader->ReadInteger(), ty = reader->ReadInteger();
  auto e = std::make_unique<TQZCustomEdge>(s, t, TPoint{sx, sy}, TPoint{tx, ty});
  e->Id = id;
  // If this throws, the unique_ptr destroys the edge, and its destructor takes the end handles out
  // of both vertices' lists again.
  e->LoadTail(reader);
  return e.release();
}

TQZObject* TQZCustomEdge::ImportObject(TTextReader* file, const TQZReadContext& context) {
  int id = ReadInts(file, 1)[0];
  std::vector<int> ends = ReadInts(file, 2);
  TQZCustomVertex *s, *t;
  FindEnds(context, ends[0], ends[1], s, t);
  std::vector<int> sp = ReadInts(file, 2), tp = ReadInts(file, 2);
  auto e = std::make_unique<TQZCustomEdge>(s, t, TPoint{sp[0], sp[1]}, TPoint{tp[0], tp[1]});
  e->Id = id;
  e->Label->Text = ReadLine(file);
  std::vector<int> xy = ReadInts(file, 2);
  e->Label->X = xy[0];
  e->Label->Y = xy[1];
  std::vector<int> lr = ReadInts(file, 4);
  // The line holds left, right, top, bottom, while TRect takes left, top, right, bottom. "10 60 20
  // 40" becomes {10, 20, 60, 40}.
  e->Label->LabelRect = TRect{lr[0], lr[2], lr[1], lr[3]};
  std::vector<int> a = ReadInts(file, 2);
  e->Label->Anchor->MoveTo(TPoint{a[0], a[1]});
  int n = ReadInts(file, 1)[0];
  for (int i = 0; i < n; ++i) {
    std::vector<int> b = ReadInts(file, 2);
    // Bends go in before the target end, as in LoadTail.
    e->Handles.insert(e->Handles.end() - 1, new TQZHandle(e.get(), hkBend, TPoint{b[0], b[1]}));
  }
  return e.release();
}

TQZEdge::TQZEdge(TQZCustomVertex* source, TQZCustomVertex* target, TPoint sp, TPoint tp, const std::string& styleName,
                 TQZStyleLibrary* library)
    : TQZCustomEdge(source, target, sp, tp), Style(new TQZEdgeStyle) {
  // As with vertices, the library's style is copied into the edge's own object. An unknown name
  // leaves the default style.
  if (library)
    if (TQZEdgeStyle* found = library->FindEdgeStyle(styleName)) Style->Assign(found);
}

TQZEdge::~TQZEdge() { delete Style; }

void TQZEdge::Draw(TCanvas* canvas, int scale, TPoint origin, bool noHandles) {
  TPen* pen = canvas->GetPen();
  pen->SetColor(Style->PenColor);
  // A stored value above psInsideFrame is drawn as a solid line instead of being cast to an
  // undefined pen style.
  pen->SetStyle(Style->PenStyle <= psInsideFrame ? static_cast<TPenStyle>(Style->PenStyle) : psSolid);
  pen->SetWidth(Style->PenWidth);
  pen->SetMode(pmCopy);
  canvas->GetBrush()->SetColor(clWhite);
  canvas->GetBrush()->SetStyle(bsSolid);
  DrawLines(canvas, scale, origin);
  if (Selected && !noHandles) DrawHandles(canvas, scale, origin);
  Label->Draw(canvas, scale, origin, noHandles);
  // Draws an arrowhead pointing from s to t. Its base corners lie 10 units behind the tip and 5 to
  // each side: with s at (0,0) and the tip at (100,0) they are (90,5) and (90,-5). The size is in
  // diagram units and so follows the zoom. Without a vertex at that end no arrow is drawn.
  auto arrow = [&](TPoint s, TPoint t, TQZCustomVertex* v) {
    long double u = static_cast<long double>(t.x) - s.x, w = static_cast<long double>(t.y) - s.y;
    long double len = std::sqrt(u * u + w * w);
    if (len == 0 || !v) return;  // a segment without length has no direction
    // The tip is moved to the vertex's outline, so an end lying inside the vertex does not hide
    // the arrow there.
    TPoint e = v->ClipToBorder(s, t);
    TPoint p1{e.x + QZRound(5 * (-w - 2 * u) / len), e.y + QZRound(5 * (u - 2 * w) / len)};
    TPoint p2{e.x + QZRound(5 * (w - 2 * u) / len), e.y + QZRound(5 * (-u - 2 * w) / len)};
    TPoint pts[3];
    TPoint corners[3] = {e, p1, p2};
    for (int i = 0; i < 3; ++i)
      pts[i] = TPoint{Scaled(corners[i].x - origin.x, scale), Scaled(corners[i].y - origin.y, scale)};
    // Drawing the label and the handles has changed the pen, so it is set up again. The arrow
    // outline is solid even on a dashed edge.
    pen->SetColor(Style->PenColor);
    pen->SetWidth(Style->PenWidth);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    canvas->GetBrush()->SetColor(clWhite);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->Polygon(pts, 3);
  };
  size_t n = Handles.size();
  if (n >= 2) {
    // The target arrow follows the last segment, so it turns with the nearest bend.
    if (Style->TargetArrow) arrow(Handles[n - 2]->Pos(), Handles[n - 1]->Pos(), Target);
    // The first segment is passed in reverse, so the tip points at the source end.
    if (Style->SourceArrow) arrow(Handles[1]->Pos(), Handles[0]->Pos(), Source);
  }
}

void TQZEdge::Save(TWriter* writer) {
  // The first part repeats the base class's fields instead of calling its Save, which would write
  // the label and bends before the style values.
  for (int v : {Id, Source ? Source->Id : 0, Target ? Target->Id : 0, Handles.front()->X, Handles.front()->Y,
                Handles.back()->X, Handles.back()->Y})
    writer->WriteInteger(v);
  writer->WriteString(Style->Name);
  writer->WriteInteger(Style->PenColor);
  writer->WriteInteger(Style->PenWidth);
  writer->WriteInteger(Style->PenStyle);
  SaveTail(writer);
}

void TQZEdge::Export(TTextWriter*) { QZShowMessage("Edge Export not yet implemented"); }

TQZObject* TQZEdge::LoadObject(TReader* reader, const TQZReadContext& context) {
  int id = reader->ReadInteger(), sid = reader->ReadInteger(), tid = reader->ReadInteger();
  TQZCustomVertex *s, *t;
  FindEnds(context, sid, tid, s, t);
  int sx = reader->ReadInteger(), sy = reader->ReadInteger(), tx = reader->ReadInteger(), ty = reader->ReadInteger();
  std::string styleName = reader->ReadString();
  auto e = std::make_unique<TQZEdge>(s, t, TPoint{sx, sy}, TPoint{tx, ty}, styleName, context.Library);
  // Colour, width and pen style come from the file and override the library's values. The arrow
  // settings are not in the record, so they come from the library's style or the default.
  e->Style->PenColor = reader->ReadInteger();
  e->Style->PenWidth = reader->ReadInteger();
  e->Style->PenStyle = static_cast<Byte>(reader->ReadInteger());
  e->Id = id;
  e->LoadTail(reader);
  return e.release();
}

TQZObject* TQZEdge::ImportObject(TTextReader*, const TQZReadContext&) {
  // The text form carries no edge of this class (its export writes nothing): an entry cannot
  // become a usable edge, so the import stops here instead of adding an edge without ends.
  QZShowMessage("Edge Import not yet implemented");
  throw EQZError("Edge Import not yet implemented");
}
