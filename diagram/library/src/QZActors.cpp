// The editing actor: selecting, moving, handle dragging, rubber band, bends.
#include <diagram/QZDiagramBox.h>

namespace {
// Turns mouse events, whose points arrive in diagram units, into selecting, dragging, rubber
// banding and bend editing on the box. A press finds the object under the pointer and sets State,
// moves act on Current or the band, and the release finishes the action and returns State to
// asIdle. Current, State, BandStart and LastPoint carry the gesture from one handler to the next,
// so the handlers depend on being called in that order. Drawing straight on the window needs
// pixels, hence the conversion through the box's scale.
TPoint ScaledBy(TPoint p, int scale) { return TPoint{Scaled(p.x, scale), Scaled(p.y, scale)}; }
}  // namespace

TPoint TQZEditActor::ScreenPoint(TPoint p) {
  return Box->ClientToScreen(ScaledBy(p, Box->GetScale()));
}

bool TQZEditActor::MouseDown(TObject*, TMouseButton button, TShiftState shift, TPoint p) {
  if (!Box) return false;
  if (button == mbLeft) {
    Current = Box->ObjectAt(p);
    if (Current) {
      bool add = shift.Contains(ssShift);
      // A press on an edge already selected prepares a new bend, added on release; a first press
      // just selects the edge.
      if (Current->Kind == okEdge && Current->Selected) {
        State = asInsertBend;
      } else {
        State = asPressed;
        // With several objects selected the press adds instead of replacing, or the group would
        // fall apart before it could be dragged. A release without movement can then narrow it to
        // one object, unless Shift is held.
        if (Box->Selection.size() > 1) add = true;
      }
      TQZObject* target = Current;
      if (Current->Kind == okHandle) target = static_cast<TQZHandle*>(Current)->GetOwner();
      else if (Current->Kind == okLabel) target = Current->Adjacent.empty() ? nullptr : Current->Adjacent[0];
      Box->Select(target, add);
    } else {
      BandStart = p;
      if (!Box->ImmediateRedraw) {
        TPoint s = ScaledBy(BandStart, Box->GetScale());
        Box->DrawXorRect(s.x, s.y, s.x, s.y);
      }
      State = asRubberBand;
    }
    LastPoint = p;
  } else if (button == mbRight) {
    Current = Box->ObjectAt(p);
    if (Current && Current->Kind == okHandle) {
      TQZObject* owner = static_cast<TQZHandle*>(Current)->GetOwner();
      if (owner && owner->Selected && owner->Kind == okEdge) State = asDeleteBend;
    }
  }
  return true;
}

bool TQZEditActor::MouseMove(TObject*, TShiftState shift, TPoint p) {
  if (!Box || !shift.Contains(ssLeft)) return false;
  int scale = Box->GetScale();
  if (Current) {
    if (State == asPressed) {
      if (!Box->ImmediateRedraw) Current->DrawDrag(Box->GetCanvas(), scale);
      State = asMoving;
    }
    TPoint d{p.x - LastPoint.x, p.y - LastPoint.y};
    if (Current->Kind == okVertex) {
      Box->MoveSelection(d);
    } else {
      if (!Box->ImmediateRedraw) Current->DrawDrag(Box->GetCanvas(), scale);
      Current->MoveBy(d);
      if (!Box->ImmediateRedraw) Current->DrawDrag(Box->GetCanvas(), scale);
    }
  } else if (State == asRubberBand) {
    TPoint s = ScaledBy(BandStart, scale), l = ScaledBy(LastPoint, scale), n = ScaledBy(p, scale);
    // The same rectangle drawn again erases the band at LastPoint before the new one is drawn, so
    // LastPoint may change only afterwards.
    Box->DrawXorRect(s.x, s.y, l.x, l.y);
    Box->DrawXorRect(s.x, s.y, n.x, n.y);
  }
  LastPoint = p;
  // No repaint during a rubber band: it would wipe the band, and the next erasing call would draw
  // one instead.
  if (Box->ImmediateRedraw && State != asRubberBand) Box->Invalidate();
  return true;
}

bool TQZEditActor::MouseUp(TObject*, TMouseButton button, TShiftState shift, TPoint p) {
  if (!Box) return false;
  Current = Box->ObjectAt(p);
  bool doDefaults = true;
  TQZSelMode selMode = shift.Contains(ssShift) ? smAdd : smReplace;
  if (button == mbRight) {
    if (OnRightClick) OnRightClick(Current, ScreenPoint(p), selMode, doDefaults);
    if (doDefaults) {
      if (Current) {
        if (Current->Kind == okHandle) {
          auto* h = static_cast<TQZHandle*>(Current);
          TQZObject* owner = h->GetOwner();
          if (State == asDeleteBend) {
            // The handle leaves the selection before it is freed (the box's free listener
            // also sees to that), and the actor forgets it.
            if (owner && owner->Kind == okEdge) owner->DeleteBend(h);
            Current = nullptr;
          } else if (owner && owner->Kind == okVertex) {
            Current = owner;
          }
        } else if (Current->Kind == okLabel) {
          Current = Current->Adjacent.empty() ? nullptr : Current->Adjacent[0];
        }
        if (State != asDeleteBend && Current) Box->Select(Current, selMode == smAdd);
      } else if (!shift.Contains(ssShift)) {
        Box->ClearSelection();
      }
      Box->Invalidate();
    }
  } else if (button == mbLeft) {
    switch (State) {
      case asPressed:
        // The first move turns asPressed into asMoving, so a drag raises no OnClick.
        if (Current && Current->Kind != okHandle) {
          if (OnClick) OnClick(Current, ScreenPoint(p), selMode, doDefaults);
          if (doDefaults) Box->Select(Current, selMode == smAdd);
        }
        break;
      case asRubberBand: {
        int scale = Box->GetScale();
        TPoint s = ScaledBy(BandStart, scale), n = ScaledBy(p, scale);
        Box->DrawXorRect(s.x, s.y, n.x, n.y);
        // Normalized since the band may be pulled up or left: from (90,60) to (20,10) it covers
        // (20,10,90,60).
        Box->SelectInRect(NormalizeRect(TRect{BandStart.x, BandStart.y, p.x, p.y}), selMode == smAdd);
        break;
      }
      case asInsertBend:
        if (Current && Current->Kind == okEdge) Current->InsertBend(p);
        break;
      default: break;
    }
  }
  State = asIdle;
  Box->Invalidate();
  return true;
}
