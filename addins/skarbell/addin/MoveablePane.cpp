/*
 * Lets the user resize a control by dragging a thin panel beside it, showing only an outline until
 * the mouse button is released. TMoveablePane passes its mouse events to a TRBandComponent as
 * BeginDrag, MoveTo and EndDrag; the band asks BandBeforeMove whether an outline may move and
 * hands the last rectangle to BandAfterDrag, which sets the control's size. The outline is drawn
 * by inversion on a TScreenCanvas, so drawing it again in the same place removes it. The controls
 * involved are not owned, and Notification drops the pointers when they go.
 */
#include "MoveablePane.h"

#include <classes/GraphicsTypes.h>
#include <classes/Published.h>
#include <gdi/DeviceContext.h>
#include <gdi/Draw.h>
#include <rtl/Exceptions.h>
#include <vcl/Forms.h>
#include <win/Paint.h>

#include <algorithm>

// The defaults named here repeat the field initialisers in the class; change the two together.
IMPLEMENT_CLASS(TRBandComponent) {
  Published<&TRBandComponent::GetControl, &TRBandComponent::SetControl>("Control");
  Published<&TRBandComponent::Constraint>("Constraint", rbNone);
  Published<&TRBandComponent::Thickness>("Thickness", 1);
  Published<&TRBandComponent::CoordSpace>("CoordSpace", rbParent);
  Published<&TRBandComponent::FormOnly>("FormOnly", true);
  Published<&TRBandComponent::BeforeDrag>("BeforeDrag");
  Published<&TRBandComponent::AfterDrag>("AfterDrag");
  Published<&TRBandComponent::BeforeMove>("BeforeMove");
}
IMPLEMENT_CLASS(TMoveablePane) {
  Published<&TMoveablePane::GetAlignSide, &TMoveablePane::SetAlignSide>("AlignSide", saLeft);
  Published<&TMoveablePane::GetControl, &TMoveablePane::SetControl>("Control");
}

// ---- TScreenCanvas

TScreenCanvas::~TScreenCanvas() {
  // dc_ is set only once something has been drawn. The canvas lets go of the handle before the
  // screen DC is released, so it is not left holding a dead one.
  if (dc_) {
    SetHandle(nullptr);
    ReleaseDC(nullptr, dc_);
  }
}

void TScreenCanvas::CreateHandle() {
  dc_ = GetDC(nullptr);
  // The clip control is read only here, so it has to be set before the first drawing. A client
  // area of 400 by 300 at screen point (100, 200) limits drawing to 100..500 across and 200..500
  // down.
  if (clip_) {
    TPoint topLeft = clip_->ClientToScreen(TPoint{0, 0});
    IntersectClipRect(dc_, topLeft.x, topLeft.y, topLeft.x + clip_->GetClientWidth(), topLeft.y + clip_->GetClientHeight());
  }
  SetHandle(dc_);
}

void TScreenCanvas::DrawFocusAt(const TRect& rect) {
  RECT r{rect.left + origin_.x, rect.top + origin_.y, rect.right + origin_.x, rect.bottom + origin_.y};
  ::DrawFocusRect(GetHandle(), &r);
}

// ---- TRBandComponent

TRBandComponent::TRBandComponent(TComponent* owner) : TComponent(owner) {}

// Deleting the canvas also gives back the screen DC if the band goes in the middle of a drag.
TRBandComponent::~TRBandComponent() { delete canvas_; }

void TRBandComponent::SetControl(TControl* value) {
  if (control_ == value) return;
  if (control_) control_->RemoveFreeNotification(this);
  control_ = value;
  if (control_) control_->FreeNotification(this);
}

void TRBandComponent::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == control_) control_ = nullptr;
  if (component == target_) {
    // The control went while dragging: the band stops without drawing on it.
    delete canvas_;
    canvas_ = nullptr;
    dragging_ = false;
    target_ = nullptr;
  }
}

// A control set explicitly wins over the owning form. With neither, the exception leaves BeginDrag
// before it has changed anything.
TControl* TRBandComponent::Target() {
  if (control_) return control_;
  if (auto* form = dynamic_cast<TCustomForm*>(GetOwner())) return form;
  throw Exception("Unable to match rubberband to a control.");
}

// Right and bottom name the last pixel: a pane 5 wide moved by 30 gives 30..34. The size is the
// one noted in BeginDrag.
TRect TRBandComponent::Outline(int dx, int dy) const { return TRect{dx, dy, width_ - 1 + dx, height_ - 1 + dy}; }

// Moves a rectangle from the target's coordinates to its parent's by adding the target's position.
// A pane at left 150 with an outline at 30..34 reports 180..184.
TRect TRBandComponent::Reported(const TRect& r) {
  if (CoordSpace != rbParent) return r;
  return TRect{r.left + target_->GetLeft(), r.top + target_->GetTop(), r.right + target_->GetLeft(),
               r.bottom + target_->GetTop()};
}

// Drawing the same rectangle twice restores the screen, so calls must come in pairs. Thickness 3
// draws three rectangles, each one pixel inside the last; values below 1 count as 1.
void TRBandComponent::Draw(const TRect& r) {
  if (!canvas_) return;
  TRect n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
  int count = Thickness > 1 ? Thickness : 1;
  for (int i = 0; i < count; ++i) canvas_->DrawFocusAt(TRect{n.left + i, n.top + i, n.right - i, n.bottom - i});
}

void TRBandComponent::BeginDrag(int x, int y) {
  target_ = Target();
  if (target_ != control_ && target_) target_->FreeNotification(this);
  start_ = TPoint{x, y};
  width_ = target_->GetWidth();
  height_ = target_->GetHeight();
  offset_ = TPoint{0, 0};
  delete canvas_;
  canvas_ = new TScreenCanvas;
  canvas_->SetOrigin(target_->ClientToScreen(TPoint{0, 0}));
  if (FormOnly) canvas_->SetClipControl(GetParentForm(target_));
  if (BeforeDrag) BeforeDrag(this, Reported(Outline(0, 0)));
  dragging_ = true;
  Draw(Outline(0, 0));
}

// The target stays put during the drag, so the distance from start_ is the whole offset. Starting
// at (2, 10), a horizontal band moved to (32, 17) gets the offset (30, 0).
void TRBandComponent::MoveTo(int x, int y) {
  if (!dragging_) return;
  if (Constraint == rbHorizontal) y = start_.y;
  if (Constraint == rbVertical) x = start_.x;
  TPoint offset{x - start_.x, y - start_.y};
  bool allow = true;
  if (BeforeMove) BeforeMove(this, Reported(Outline(offset.x, offset.y)), allow);
  // A refused move leaves both the outline and offset_ as they were, so the next erase still hits
  // the outline on screen.
  if (!allow) return;
  // The old outline must be erased with the old offset before offset_ changes.
  Draw(Outline(offset_.x, offset_.y));
  offset_ = offset;
  Draw(Outline(offset_.x, offset_.y));
}

void TRBandComponent::EndDrag(int x, int y) {
  if (!dragging_) return;
  // The outline goes before AfterDrag runs, because resizing repaints the area under it and a
  // later inversion would then leave a mark.
  Draw(Outline(offset_.x, offset_.y));
  dragging_ = false;
  delete canvas_;
  canvas_ = nullptr;
  // The release point is used without applying Constraint; BandAfterDrag reads only the coordinate
  // along its own axis.
  TRect r = Reported(Outline(x - start_.x, y - start_.y));
  if (AfterDrag) AfterDrag(this, r);
}

// ---- TMoveablePane

TMoveablePane::TMoveablePane(TComponent* owner) : TCustomPanel(owner) {
  SetWidth(5);
  SetHeight(5);
  SetCaption("");
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  // At design time there is no band, which is why the mouse handlers test band_.
  if (!GetComponentState().Contains(csDesigning)) {
    band_ = new TRBandComponent(this);
    band_->SetControl(this);
    band_->BeforeMove = TBeforeMove(this, &TMoveablePane::BandBeforeMove);
    band_->AfterDrag = TRBandEvent(this, &TMoveablePane::BandAfterDrag);
  }
  SetAlignSide(saLeft);
}

void TMoveablePane::SetAlignSide(TAlignSide value) {
  side_ = value;
  // Indexed by TAlignSide, so the order must match that enum.
  static const TAlign aligns[] = {alLeft, alTop, alRight, alBottom};
  SetAlign(aligns[value]);
  bool horizontal = value == saLeft || value == saRight;
  SetCursor(horizontal ? crHSplit : crVSplit);
  if (band_) band_->Constraint = horizontal ? rbHorizontal : rbVertical;
}

void TMoveablePane::SetControl(TControl* value) {
  if (control_ == value) return;
  if (control_) control_->RemoveFreeNotification(this);
  control_ = value;
  if (control_) control_->FreeNotification(this);
}

void TMoveablePane::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  if (operation == opRemove && component == control_) control_ = nullptr;
}

void TMoveablePane::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomPanel::MouseDown(button, shift, x, y);
  if (band_ && control_) band_->BeginDrag(x, y);
}

void TMoveablePane::MouseMove(TShiftState shift, int x, int y) {
  TCustomPanel::MouseMove(shift, x, y);
  if (band_ && control_) band_->MoveTo(x, y);
}

void TMoveablePane::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomPanel::MouseUp(button, shift, x, y);
  if (band_ && control_) band_->EndDrag(x, y);
}

// Refuses an outline only when it lies wholly outside the form's client area along the drag axis.
// The rectangle is in the coordinates of the pane's parent, so the comparison fits a pane placed
// directly on the form.
void TMoveablePane::BandBeforeMove(TObject*, TRect r, bool& allow) {
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  int w = form->GetClientWidth(), h = form->GetClientHeight();
  if (side_ == saLeft || side_ == saRight) {
    if (r.right < 0 || r.left > w) allow = false;
  } else if (r.bottom < 0 || r.top > h) {
    allow = false;
  }
}

void TMoveablePane::BandAfterDrag(TObject*, TRect r) {
  TCustomForm* form = GetParentForm(this);
  if (!form || !control_) return;
  int W = form->GetClientWidth(), H = form->GetClientHeight();
  switch (side_) {
    case saLeft:
      // Keeps the splitter in view. With W = 600 an outline at 610..614 moves left by 16 to 594,
      // and a control at left 0 becomes 594 wide.
      if (r.right + 2 > W) r.left += W - r.right - 2;
      // Dragging past the control's near edge leaves it 4 pixels wide rather than giving it a
      // negative width.
      control_->SetWidth(r.left < control_->GetLeft() ? 4 : r.left - control_->GetLeft());
      break;
    case saTop:
      if (r.bottom + 2 > H) r.top += H - r.bottom - 2;
      control_->SetHeight(r.top < control_->GetTop() ? 4 : r.top - control_->GetTop());
      break;
    case saRight:
      // For a control on the right the width is what remains beyond the outline: W = 600 and a
      // right edge of 420 give 180. The lower limit of 6 keeps the splitter from leaving on the
      // left.
      r.right = std::max(r.right, 6);
      control_->SetWidth(r.right > control_->GetLeft() + control_->GetWidth() ? 4 : W - r.right);
      break;
    case saBottom:
      r.bottom = std::max(r.bottom, 6);
      control_->SetHeight(r.bottom > control_->GetTop() + control_->GetHeight() ? 4 : H - r.bottom);
      break;
  }
}
