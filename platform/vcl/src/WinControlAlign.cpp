// TWinControl's alignment of its children: top, bottom, left, right and client aligned
// controls laid out in that order, held back while alignment is disabled.
#include <vcl/Controls.h>

#include <vector>

// Lays aligned children out against the edges of the client rectangle, each edge-aligned one
// taking a strip and leaving the rest to those after it. The level counts nested holds: a request
// made while it is above zero is only noted in csAlignmentNeeded, and the EnableAlign that brings
// the level back to zero runs it.
void TWinControl::DisableAlign() { ++alignLevel_; }

void TWinControl::EnableAlign() {
  if (--alignLevel_ == 0 && controlState_.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* control) {
  if (!handle_ || GetComponentState().Contains(csDestroying)) return;
  if (alignLevel_ != 0) {
    controlState_.Include(csAlignmentNeeded);
    return;
  }
  // The pass holds the level itself, so a request raised by moving a child is noted instead of
  // recursing, and the note is dropped at the end.
  DisableAlign();
  try {
    TRect r = GetClientRect();
    AlignControls(control, r);
  } catch (...) {
    controlState_.Exclude(csAlignmentNeeded);
    --alignLevel_;
    throw;
  }
  controlState_.Exclude(csAlignmentNeeded);
  --alignLevel_;
}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
  // Only aligned children move: a control dropped among many that are not costs no walk.
  if (alignedChildren_ == 0 && (!control || control->GetAlign() == alNone)) return;
  std::vector<TControl*> list;
  // On a tie the strict tests keep the control passed in first at the top and left; at the bottom
  // and right the other child goes first.
  auto insertBefore = [](TControl* c1, TControl* c2, TAlign a) {
    switch (a) {
      case alTop: return c1->GetTop() < c2->GetTop();
      case alBottom: return c1->GetTop() + c1->GetHeight() >= c2->GetTop() + c2->GetHeight();
      case alLeft: return c1->GetLeft() < c2->GetLeft();
      case alRight: return c1->GetLeft() + c1->GetWidth() >= c2->GetLeft() + c2->GetWidth();
      default: return false;
    }
  };
  auto doPosition = [&](TControl* c, TAlign a) {
    int w = rect.right - rect.left;
    // Once the strips have used up more than the width, the control keeps its own width rather
    // than getting a negative one.
    if (w < 0 || a == alLeft || a == alRight) w = c->GetWidth();
    int h = rect.bottom - rect.top;
    if (h < 0 || a == alTop || a == alBottom) h = c->GetHeight();
    int l = rect.left, t = rect.top;
    switch (a) {
      case alTop: rect.top += h; break;
      case alBottom: rect.bottom -= h; t = rect.bottom; break;
      case alLeft: rect.left += w; break;
      case alRight: rect.right -= w; l = rect.right; break;
      default: break;
    }
    c->SetBounds(l, t, w, h);
  };
  auto doAlign = [&](TAlign a) {
    list.clear();
    if (control && control->GetAlign() == a && control->GetVisible()) list.push_back(control);
    for (int i = 0; i < GetControlCount(); ++i) {
      TControl* c = GetControls(i);
      if (c == control || c->GetAlign() != a || !c->GetVisible()) continue;
      std::size_t j = 0;
      while (j < list.size() && !insertBefore(c, list[j], a)) ++j;
      list.insert(list.begin() + long(j), c);
    }
    for (TControl* c : list) doPosition(c, a);
  };
  // Top and bottom go first and span the full width; left and right share the height between them,
  // and client gets what remains.
  doAlign(alTop);
  doAlign(alBottom);
  doAlign(alLeft);
  doAlign(alRight);
  doAlign(alClient);
}
