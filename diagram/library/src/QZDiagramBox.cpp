// The diagram box: objects, selection, painting and mouse dispatch.
#include <diagram/QZDiagramBox.h>
#include <diagram/QZStyles.h>

#include <classes/Published.h>
#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <vcl/Forms.h>
#include <vcl/Printers.h>

#include <algorithm>
#include <climits>
#include <unordered_set>

// Holds a diagram's vertices and edges, selects and moves them, and paints them with grid, page
// lines and background picture. Mouse positions are converted from pixels to diagram units and
// passed to the attached actor, which calls back into hit testing, selection and moving. Paint
// builds the picture off screen and copies it to the window, applying the scale, a percentage, as
// it draws. The box owns what is in Vertices and Edges; Selection merely points at objects,
// handles included, and a listener for freed objects removes dead pointers from it. The actor is
// not owned.
IMPLEMENT_CLASS(TQZDiagramBox) {
  Published<&TQZDiagramBox::GetAlign, &TQZDiagramBox::SetAlign>("Align", alNone);
  Published<&TQZDiagramBox::GetBevelInner, &TQZDiagramBox::SetBevelInner>("BevelInner", bvNone);
  Published<&TQZDiagramBox::GetBevelOuter, &TQZDiagramBox::SetBevelOuter>("BevelOuter", bvRaised);
  Published<&TQZDiagramBox::GetBevelWidth, &TQZDiagramBox::SetBevelWidth>("BevelWidth", 1);
  Published<&TQZDiagramBox::GetBorderStyle, &TQZDiagramBox::SetBorderStyle>("BorderStyle", bsNone);
  Published<&TQZDiagramBox::GetBorderWidth, &TQZDiagramBox::SetBorderWidth>("BorderWidth", 0);
  Published<&TQZDiagramBox::GetCaption, &TQZDiagramBox::SetCaption>("Caption");
  Published<&TQZDiagramBox::GetColor, &TQZDiagramBox::SetColor>("Color", clBtnFace).Type(TypeInfo_TColor());
  Published<&TQZDiagramBox::AutoSize>("AutoSize");
  Published<&TQZDiagramBox::SaveOptions>("SaveOptions");
  Published<&TQZDiagramBox::GetParentColor, &TQZDiagramBox::SetParentColor>("ParentColor", false);
  Published<&TQZDiagramBox::OnAddObject>("OnAddObject");
  Published<&TQZDiagramBox::OnDeleteObject>("OnDeleteObject");
  Published<&TQZDiagramBox::GetScale, &TQZDiagramBox::SetScale>("Scale");
  Published<&TQZDiagramBox::GetPrintScale, &TQZDiagramBox::SetPrintScale>("PrintScale");
  Published<&TQZDiagramBox::GetShowGrid, &TQZDiagramBox::SetShowGrid>("ShowGrid");
  Published<&TQZDiagramBox::GetBitmap, &TQZDiagramBox::SetBitmap>("Bitmap");
  Published<&TQZDiagramBox::GetCenterBitmap, &TQZDiagramBox::SetCenterBitmap>("CenterBitmap");
  Published<&TQZDiagramBox::GetGridStep, &TQZDiagramBox::SetGridStep>("GridStep");
  Published<&TQZDiagramBox::GetGridColor, &TQZDiagramBox::SetGridColor>("GridColor").Type(TypeInfo_TColor());
  Published<&TQZDiagramBox::GetGridStyle, &TQZDiagramBox::SetGridStyle>("GridStyle");
  Published<&TQZDiagramBox::GetShowPrinterPage, &TQZDiagramBox::SetShowPrinterPage>("ShowPrinterPage");
  Published<&TQZDiagramBox::GetActor, &TQZDiagramBox::SetActor>("Actor");
  Published<&TQZDiagramBox::ImmediateRedraw>("ImmediateRedraw");
}

IMPLEMENT_CLASS(TQZActor) {}
IMPLEMENT_CLASS(TQZEditActor) {
  Published<&TQZEditActor::OnClick>("OnClick");
  Published<&TQZEditActor::OnRightClick>("OnRightClick");
}

TQZDiagramBox::TQZDiagramBox(TComponent* owner)
    : TCustomPanel(owner), bitmap_(new TBitmap), offscreen_(new TBitmap) {
  if (auto* parent = dynamic_cast<TWinControl*>(owner)) SetParent(parent);
  // The box takes its own mouse events to reach the actor; assigning another handler to one of
  // them cuts the actor off from it.
  OnMouseDown = {this, &TQZDiagramBox::ActorMouseDown};
  OnMouseMove = {this, &TQZDiagramBox::ActorMouseMove};
  OnMouseUp = {this, &TQZDiagramBox::ActorMouseUp};
  RegisterObjectClass(TQZObject::Class());
  qzkit::detail::AddFreeListener(&TQZDiagramBox::ObjectFreed, this);
}

TQZDiagramBox::~TQZDiagramBox() {
  Selection.clear();
  // The listener goes before the objects do, so their deletion no longer calls ObjectFreed on a
  // box being destroyed.
  qzkit::detail::RemoveFreeListener(this);
  // An actor since attached to another box keeps its pointers; otherwise they are cleared, as the
  // actor may outlive this box.
  if (actor_ && actor_->Box == this) {
    actor_->Box = nullptr;
    actor_->Current = nullptr;
  }
  delete offscreen_;
  delete bitmap_;
  for (TQZObject* e : Edges) delete e;
  for (TQZObject* v : Vertices) delete v;
  Edges.clear();
  Vertices.clear();
}

void TQZDiagramBox::ObjectFreed(void* data, TQZObject* object) {
  auto* box = static_cast<TQZDiagramBox*>(data);
  // The flag spares a search for each unselected object. That holds only while everything in
  // Selection has Selected set; clearing the flag alone would leave a dangling pointer here once
  // the object is freed.
  if (object->Selected) std::erase(box->Selection, object);
  if (box->actor_ && box->actor_->Box == box && box->actor_->Current == object) box->actor_->Current = nullptr;
}

void TQZDiagramBox::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  // SetActor asked for this notice, so an actor freed elsewhere leaves no dangling pointer.
  if (operation == opRemove && component == actor_) actor_ = nullptr;
}

// ---- Properties -------------------------------------------------------------------------------

namespace {
// Scales and the grid step divide: a value below 1 would break every conversion.
int CheckPositive(int value, const char* what) {
  if (value <= 0) throw EQZError(std::string(what) + " must be positive");
  return value;
}
}  // namespace

void TQZDiagramBox::SetScale(int value) {
  // A rejected value throws before the assignment, so the old scale stays in force.
  scale_ = CheckPositive(value, "Scale");
  Invalidate();
}
void TQZDiagramBox::SetPrintScale(int value) {
  printScale_ = CheckPositive(value, "PrintScale");
  if (showPrinterPage_) Invalidate();
}
void TQZDiagramBox::SetShowGrid(bool value) {
  showGrid_ = value;
  Invalidate();
}
void TQZDiagramBox::SetBitmap(TBitmap* value) {
  bitmap_->Assign(value);
  Invalidate();
}
void TQZDiagramBox::SetCenterBitmap(bool value) {
  centerBitmap_ = value;
  Invalidate();
}
void TQZDiagramBox::SetGridStep(int value) {
  gridStep_ = CheckPositive(value, "GridStep");
  Invalidate();
}
void TQZDiagramBox::SetGridColor(TColor value) {
  gridColor_ = value;
  Invalidate();
}
void TQZDiagramBox::SetGridStyle(TPenStyle value) {
  gridStyle_ = value;
  Invalidate();
}
void TQZDiagramBox::SetShowPrinterPage(bool value) {
  showPrinterPage_ = value;
  Invalidate();
}
void TQZDiagramBox::SetActor(TQZActor* value) {
  if (actor_ && actor_ != value) actor_->RemoveFreeNotification(this);
  actor_ = value;
  if (actor_) {
    actor_->Box = this;
    actor_->FreeNotification(this);
  }
  Invalidate();
}

// ---- Objects ----------------------------------------------------------------------------------

bool TQZDiagramBox::AddObject(TQZObject* object, TQZMode mode, TQZObject** added) {
  bool ok = true;
  // The handler can refuse the object, and is asked even when it is null. After a false result the
  // object is still the caller's; after true, vertices and edges are in the lists and the box
  // frees them.
  if (OnAddObject) ok = OnAddObject(object, mode);
  if (!ok || !object) return false;
  if (added) *added = object;
  if (object->Kind == okVertex) Vertices.push_back(object);
  else if (object->Kind == okEdge) Edges.push_back(object);
  if (mode == mdInteractive) {
    // An interactively added object gets the next number, 8 after a MaxId of 7, and becomes the
    // sole selection; other modes leave Id and MaxId alone.
    object->Id = ++MaxId;
    Select(object, false);
  }
  if (HandleAllocated()) object->Draw(GetCanvas(), scale_, Origin, false);
  return true;
}

void TQZDiagramBox::Clear() {
  // Emptied first, so ObjectFreed has no list to search for each object deleted below.
  Selection.clear();
  for (TQZObject* e : Edges) e->Selected = false;
  for (TQZObject* e : Edges) delete e;
  for (TQZObject* v : Vertices) delete v;
  Edges.clear();
  Vertices.clear();
  if (actor_) actor_->Current = nullptr;
  MaxId = 0;
  Invalidate();
}

TQZObject* TQZDiagramBox::ObjectAt(TPoint p) {
  // Edges are asked before vertices, and later objects before earlier ones of their list, since
  // the later are painted over the earlier. The result may be a handle or label instead of the
  // object asked.
  for (auto it = Edges.rbegin(); it != Edges.rend(); ++it)
    if (TQZObject* o = (*it)->HitTest(p)) return o;
  for (auto it = Vertices.rbegin(); it != Vertices.rend(); ++it)
    if (TQZObject* o = (*it)->HitTest(p)) return o;
  return nullptr;
}

void TQZDiagramBox::Select(TQZObject* object, bool add) {
  if (!add) ClearSelection();
  if (!object) return;
  // Without the search a second Select would list the object twice, and MoveSelection would move
  // it twice per step.
  if (std::find(Selection.begin(), Selection.end(), object) == Selection.end()) Selection.push_back(object);
  object->Selected = true;
}

void TQZDiagramBox::ClearSelection() {
  bool draw = HandleAllocated();
  for (TQZObject* o : Selection) {
    if (draw) o->Draw(GetCanvas(), scale_, Origin, false);
    o->Selected = false;
    if (draw) o->Draw(GetCanvas(), scale_, Origin, false);
  }
  Selection.clear();
}

void TQZDiagramBox::SelectInRect(const TRect& r, bool add) {
  if (!add) ClearSelection();
  // What is selected already, looked up in a set: a walk of the selection for each object
  // taken would make a band round a big diagram cost the square of its size.
  std::unordered_set<TQZObject*> selected(Selection.begin(), Selection.end());
  auto select = [&](TQZObject* o) {
    if (selected.insert(o).second) Selection.push_back(o);
    o->Selected = true;
  };
  for (TQZObject* v : Vertices)
    if (v->InRect(r)) select(v);
  for (TQZObject* o : Edges) {
    auto* e = static_cast<TQZCustomEdge*>(o);
    // An edge is taken by its inner handles, not as a whole: of four handles, 1 and 2 are tested.
    // Comparing i + 1 avoids size() - 1, which would wrap round for an empty list.
    for (size_t i = 1; i + 1 < e->Handles.size(); ++i)
      if (PointInRect(e->Handles[i]->Pos(), r)) select(e->Handles[i]);
  }
}

void TQZDiagramBox::MoveSelection(TPoint delta) {
  bool draw = !ImmediateRedraw && HandleAllocated();
  // A copy: moving never changes the selection, but the list must not be walked while a
  // handler could.
  TQZObjectList selection = Selection;
  for (TQZObject* o : selection) {
    if (draw) o->DrawDrag(GetCanvas(), scale_);
    o->MoveBy(delta);
    if (draw) o->DrawDrag(GetCanvas(), scale_);
  }
}

TRect TQZDiagramBox::DiagramExtent() {
  // Reversed limits, so the first rectangle added replaces all four; the flag tells an empty
  // diagram apart, which yields a zero rectangle.
  TRect r{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
  bool any = false;
  auto add = [&](int l, int t, int rr, int b) {
    any = true;
    r.left = std::min<int>(r.left, l);
    r.top = std::min<int>(r.top, t);
    r.right = std::max<int>(r.right, rr);
    r.bottom = std::max<int>(r.bottom, b);
  };
  for (TQZObject* o : Vertices) {
    auto* v = static_cast<TQZCustomVertex*>(o);
    add(v->Left, v->Top, v->Right, v->Bottom);
  }
  for (TQZObject* o : Edges) {
    auto* e = static_cast<TQZCustomEdge*>(o);
    for (size_t i = 1; i + 1 < e->Handles.size(); ++i) {
      const TRect& h = e->Handles[i]->HitRect;
      add(h.left, h.top, h.right, h.bottom);
    }
    add(e->Label->X, e->Label->Y, e->Label->X, e->Label->Y);
  }
  if (!any) return TRect{0, 0, 0, 0};
  // Ten units of margin on each side: a single vertex at (20,30,100,80) gives (10,20,110,90).
  return TRect{r.left - 10, r.top - 10, r.right + 10, r.bottom + 10};
}

void TQZDiagramBox::DrawXorRect(int x1, int y1, int x2, int y2) {
  if (!HandleAllocated()) return;
  TCanvas* c = GetCanvas();
  // Black in pmNotXor inverts the pixels beneath, so a second identical call restores them. The
  // clear brush leaves the interior alone, and pmCopy is set back for later drawing on the shared
  // canvas.
  c->GetPen()->SetColor(clBlack);
  c->GetPen()->SetMode(pmNotXor);
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetWidth(1);
  c->GetBrush()->SetStyle(bsClear);
  c->Rectangle(x1, y1, x2, y2);
  c->GetPen()->SetMode(pmCopy);
}

void TQZDiagramBox::SaveAsBitmap(const std::string& fileName) {
  TBitmap bmp;
  bmp.SetWidth(GetWidth());
  bmp.SetHeight(GetHeight());
  TRect r{0, 0, GetWidth(), GetHeight()};
  bmp.GetCanvas()->CopyRect(r, GetCanvas(), r);
  bmp.SaveToFile(fileName);
}

// ---- Painting ---------------------------------------------------------------------------------

double TQZDiagramBox::PrinterRatio() {
  int screenWidth = Screen ? Screen->GetWidth() : 0;
  if (screenWidth <= 0) return 1.0;
  int pageWidth = Printer()->GetPageWidth();
  return pageWidth > 0 ? static_cast<double>(pageWidth) / screenWidth : 1.0;
}

void TQZDiagramBox::DrawGrid(TCanvas* canvas) {
  canvas->GetPen()->SetColor(gridColor_);
  canvas->GetPen()->SetStyle(gridStyle_);
  canvas->GetPen()->SetWidth(1);
  canvas->GetPen()->SetMode(pmCopy);
  long double step = gridStep_ * (scale_ * 0.01L);
  if (step <= 0) return;
  int w = GetWidth(), h = GetHeight();
  int n = QZRound(h / step);
  for (int i = 1; i <= n; ++i) {
    int y = QZRound(step * i);
    canvas->MoveTo(0, y);
    canvas->LineTo(w, y);
  }
  int m = QZRound(w / step);
  for (int j = 1; j <= m; ++j) {
    int x = QZRound(step * j);
    canvas->MoveTo(x, 0);
    canvas->LineTo(x, h);
  }
}

void TQZDiagramBox::DrawPrinterPages(TCanvas* canvas, TPoint origin) {
  double ratio = PrinterRatio();
  canvas->GetPen()->SetStyle(psSolid);
  canvas->GetPen()->SetColor(clBlack);
  canvas->GetPen()->SetWidth(1);
  canvas->GetPen()->SetMode(pmCopy);
  // The same scale DrawObjects prints with, which gives the page size in diagram units. A page
  // 4800 pixels wide on a 1920 pixel screen has ratio 2.5; with print scale 100 that makes 250,
  // and the page covers 1920 units.
  int k = QZRound(ratio * printScale_);
  if (k <= 0) return;
  int pageW = QZRound(Printer()->GetPageWidth() * (100.0L / k));
  int pageH = QZRound(Printer()->GetPageHeight() * (100.0L / k));
  if (pageW <= 0 || pageH <= 0) return;
  int w = GetWidth(), h = GetHeight();
  // Adding a half rounds up: 3000 pixels over 1920 is 1.56, which becomes 2. Unscaled then raises
  // the count for a reduced view, where more pages fit.
  int n = Unscaled(QZRound(static_cast<long double>(w) / pageW + 0.5L), scale_);
  for (int i = 1; i <= n; ++i) {
    int x = Scaled(i * pageW - origin.x, scale_);
    canvas->MoveTo(x, Scaled(-origin.y, scale_));
    canvas->LineTo(x, h - Scaled(origin.y, scale_));
  }
  int m = Unscaled(QZRound(static_cast<long double>(h) / pageH + 0.5L), scale_);
  for (int j = 1; j <= m; ++j) {
    int y = Scaled(j * pageH - origin.y, scale_);
    canvas->MoveTo(Scaled(-origin.x, scale_), y);
    canvas->LineTo(w - Scaled(origin.x, scale_), y);
  }
}

void TQZDiagramBox::DrawObjects(TCanvas* canvas, bool printing, TPoint origin) {
  // Printing ignores the view's scale and the selection; a tiny print scale is lifted to 1 rather
  // than rounded to 0.
  int scale = printing ? QZMax(1, QZRound(PrinterRatio() * printScale_)) : scale_;
  for (TQZObject* e : Edges)
    if (printing || !e->Selected) e->Draw(canvas, scale, origin, printing);
  for (TQZObject* v : Vertices) v->Draw(canvas, scale, origin, printing);
  // Selected edges come last, where the vertices cannot cover them.
  if (!printing)
    for (TQZObject* e : Edges)
      if (e->Selected) e->Draw(canvas, scale, origin, false);
}

void TQZDiagramBox::Paint() {
  // Resizing comes first because the size read next sets that of the off-screen picture.
  if (AutoSize && !GetComponentState().Contains(csDesigning)) Resize();
  int w = GetWidth(), h = GetHeight();
  // The off-screen picture follows the control's size (kept when the size is unchanged).
  if (offscreen_->GetWidth() != w || offscreen_->GetHeight() != h) offscreen_->SetSize(w, h);
  TCanvas* c = offscreen_->GetCanvas();
  c->GetPen()->SetMode(pmCopy);
  c->GetPen()->SetColor(GetColor());
  c->GetBrush()->SetColor(GetColor());
  c->GetBrush()->SetStyle(bsSolid);
  c->FillRect(TRect{0, 0, w, h});
  if (!bitmap_->Empty()) {
    int bw = bitmap_->GetWidth(), bh = bitmap_->GetHeight();
    int x0 = centerBitmap_ ? QZRound(w * 0.5L - bw * 0.5L) : 0;
    int y0 = centerBitmap_ ? QZRound(h * 0.5L - bh * 0.5L) : 0;
    c->StretchDraw(TRect{x0, y0, x0 + QZRound(bw * (scale_ * 0.01L)), y0 + QZRound(bh * (scale_ * 0.01L))}, bitmap_);
  }
  if (showGrid_) DrawGrid(c);
  if (showPrinterPage_) DrawPrinterPages(c, Origin);
  DrawObjects(c, false, TPoint{0, 0});
  GetCanvas()->Draw(0, 0, offscreen_);
}

void TQZDiagramBox::Resize() {
  if (!AutoSize) return;
  // Setting the size can call Resize again; the flag ends that recursion. It is shared by the
  // boxes of a thread, so one box resizing holds off the others too.
  static thread_local bool inResize = false;
  if (inResize) return;
  inResize = true;
  if (TWinControl* parent = GetParent()) {
    AutoMinWidth = parent->GetWidth();
    AutoMinHeight = parent->GetHeight();
  }
  TRect e = DiagramExtent();
  int r = Scaled(e.right, scale_), b = Scaled(e.bottom, scale_);
  // An extent of 500 at scale 150 needs 750 pixels; inside a parent 900 wide the box becomes 900,
  // so the parent stays filled.
  if (GetWidth() != r) SetWidth(QZMax(r, AutoMinWidth));
  if (GetHeight() != b) SetHeight(QZMax(b, AutoMinHeight));
  inResize = false;
}

// ---- Mouse ------------------------------------------------------------------------------------

void TQZDiagramBox::ActorMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  // At scale 200, pixel 300 becomes diagram position 150, so the actor and the objects work in the
  // same units at any zoom.
  if (actor_) actor_->MouseDown(sender, button, shift, TPoint{Unscaled(x, scale_), Unscaled(y, scale_)});
}
void TQZDiagramBox::ActorMouseMove(TObject* sender, TShiftState shift, int x, int y) {
  if (actor_) actor_->MouseMove(sender, shift, TPoint{Unscaled(x, scale_), Unscaled(y, scale_)});
}
void TQZDiagramBox::ActorMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  if (actor_) actor_->MouseUp(sender, button, shift, TPoint{Unscaled(x, scale_), Unscaled(y, scale_)});
}
