// Drag and drop of controls: a drag starts on BeginDrag (at once, or after the mouse moved by
// the threshold), follows the mouse asking the control under it with CM_DRAG (dmDragEnter,
// dmDragMove, dmDragLeave: OnDragOver) and ends on the button's release (dmDragDrop:
// OnDragDrop, then OnEndDrag of the source) or on Escape / CancelDrag. The mouse is captured
// by the application's window while the drag is on. Also the mouse object.
#include "Internal.h"

#include <vcl/Forms.h>
#include <win/Windows.h>

#include <cstdlib>

namespace {
// Runs one drag at a time from a single static record. BeginDrag fills the record, DragMessage
// turns the application's mouse and key messages into calls of DragTo and FinishDrag, and these
// reach the controls through CM_DRAG, which CMDrag unpacks into DragOver and DragDrop. FinishDrag
// empties the record before the drop and end events run, and ControlDestroyed removes pointers to
// a control that is going away. TrackMouseControl and TMouse work apart from the drag, on mouse
// enter and leave, the cursor and the capture.
struct DragStateData {
  TControl* control = nullptr;       // the control being dragged
  TDragObject* object = nullptr;     // its drag object
  // True when BeginDrag made the object itself; one supplied by OnStartDrag is not deleted here
  // and stays with whoever made it.
  bool ownsObject = false;
  bool active = false;               // past the threshold
  int threshold = 5;
  TPoint start{};
  TControl* target = nullptr;        // the control last entered
  HWND captureWindow = nullptr;
};
DragStateData& DS() {
  static DragStateData d;
  return d;
}

// Disabled controls are passed over as targets; TrackMouseControl asks with true and does find
// them.
TControl* TargetAt(TPoint pos) { return FindDragTarget(pos, false); }

LRESULT SendDrag(TControl* target, TDragMessage msg, TPoint pos) {
  if (!target) return 0;
  TDragRec rec;
  rec.Pos = pos;
  rec.Source = DS().object;
  rec.Target = target;
  return target->Perform(CM_DRAG, WPARAM(msg), LPARAM(&rec));
}

// One step of an active drag. The old target hears dmDragLeave before the new one hears
// dmDragEnter, and the current target is then asked with dmDragMove at every step, since its
// answer may depend on the position.
void DragTo(TPoint pos) {
  DragStateData& d = DS();
  TControl* target = TargetAt(pos);
  if (target != d.target) {
    if (d.target) SendDrag(d.target, dmDragLeave, pos);
    d.target = target;
    if (target) SendDrag(target, dmDragEnter, pos);
  }
  bool accepted = target && SendDrag(target, dmDragMove, pos) != 0;
  d.object->dragTarget_ = accepted ? target : nullptr;
  d.object->dragPos_ = pos;
  TCursor cursor = d.object->GetDragCursor(accepted, pos.x, pos.y);
  ::SetCursor(CursorHandle(cursor));
}

// Ends the drag for a drop or a cancel, and does nothing when none is on. Finished is called even
// when the threshold was never passed, with a null target, so the source still gets its end event.
void FinishDrag(bool drop) {
  DragStateData& d = DS();
  if (!d.control) return;
  TDragObject* object = d.object;
  POINT pos;
  ::GetCursorPos(&pos);
  TControl* target = d.active ? d.target : nullptr;
  bool accepted = false;
  if (target) {
    // The last entered target is asked once more at the release point; if it refuses, or the drag
    // is cancelled, it gets dmDragLeave instead of the drop. SendDrag reads the object from the
    // record, so this must come before the reset.
    accepted = drop && SendDrag(target, dmDragMove, pos) != 0;
    if (!accepted) SendDrag(target, dmDragLeave, pos);
  }
  bool owns = d.ownsObject;
  // Cleared before the events run: a handler that calls EndDrag or CancelDrag finds no drag, and
  // one that calls BeginDrag can start another. The code below therefore uses the local copies and
  // fills its own TDragRec.
  d = DragStateData();
  if (GetCapture()) ReleaseCapture();
  // A handler may throw; an owned object is then deleted before the exception goes on.
  try {
    if (accepted) {
      TDragRec rec;
      rec.Pos = pos;
      rec.Source = object;
      rec.Target = target;
      target->Perform(CM_DRAG, WPARAM(dmDragDrop), LPARAM(&rec));
    }
    TPoint local = accepted ? target->ScreenToClient(pos) : TPoint{0, 0};
    object->Finished(accepted ? target : nullptr, local.x, local.y, accepted);
  } catch (...) {
    if (owns) delete object;
    throw;
  }
  if (owns) delete object;
}
}  // namespace

TControl* DragControl() { return DS().control; }
TDragObject* DragObject() { return DS().object; }
void CancelDrag() { FinishDrag(false); }

TDragObject::~TDragObject() = default;

TCursor TDragObject::GetDragCursor(bool accepted, int, int) { return accepted ? crDrag : crNoDrop; }

void TDragObject::EndDrag(TObject*, int, int) { FinishDrag(true); }

TCursor TDragControlObject::GetDragCursor(bool accepted, int x, int y) {
  return accepted ? control_->GetDragCursor() : crNoDrop;
}

// The accepted flag is dropped here; OnEndDrag tells a refused drag by its null target.
void TDragControlObject::Finished(TObject* target, int x, int y, bool) { control_->DoEndDrag(target, x, y); }

void TControl::BeginDrag(bool immediate, int threshold) {
  DragStateData& d = DS();
  // A second BeginDrag during a drag is ignored.
  if (d.control) return;
  // A negative threshold stands for the mouse object's own setting.
  if (threshold < 0) threshold = Mouse->GetDragThreshold();
  TDragObject* object = nullptr;
  DoStartDrag(object);
  d.control = this;
  d.ownsObject = object == nullptr;
  d.object = object ? object : new TDragControlObject(this);
  d.threshold = threshold;
  POINT p;
  ::GetCursorPos(&p);
  d.start = p;
  d.active = immediate;
  // DragMessage handles the button's release itself, so the control must not stay marked as
  // pressed.
  controlState_.Exclude(csLButtonDown);
  // The application's window follows the mouse until the drag ends.
  HWND capture = Application ? Application->GetHandle() : nullptr;
  if (capture) ::SetCapture(capture);
  // An immediate drag enters the control under the cursor now, before the mouse moves.
  if (immediate) DragTo(p);
}

void TControl::EndDrag(bool drop) {
  // Only the dragged control can end the drag this way; the call has no effect on others.
  if (DS().control == this) FinishDrag(drop);
}

bool TControl::Dragging() const { return DS().control == this; }

void TControl::DoStartDrag(TDragObject*& dragObject) {
  if (OnStartDrag) OnStartDrag(this, dragObject);
}

void TControl::DoEndDrag(TObject* target, int x, int y) {
  if (OnEndDrag) OnEndDrag(this, target, x, y);
}

// With no handler the drag is refused. With one, accept starts as true, so the handler only needs
// to act in order to refuse.
void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  accept = false;
  if (OnDragOver) {
    accept = true;
    OnDragOver(this, source, x, y, state, accept);
  }
}

void TControl::DragDrop(TObject* source, int x, int y) {
  if (OnDragDrop) OnDragDrop(this, source, x, y);
}

// Turns the screen position into client coordinates and reports the answer in Result: 1 or 0 for
// enter, move and leave, and the control's own address for dmFindTarget.
void TControl::CMDrag(TMessage& message) {
  auto* rec = reinterpret_cast<TDragRec*>(message.LParam);
  if (!rec) return;
  TPoint local = ScreenToClient(rec->Pos);
  TObject* source = rec->Source;
  // The source of the events is the dragged control for control drags.
  if (auto* c = dynamic_cast<TDragControlObject*>(rec->Source)) source = c->GetControl();
  switch (TDragMessage(message.WParam)) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
      bool accept = true;
      TDragState state = message.WParam == dmDragEnter ? dsDragEnter
                         : message.WParam == dmDragLeave ? dsDragLeave
                                                         : dsDragMove;
      DragOver(source, local.x, local.y, state, accept);
      message.Result = accept ? 1 : 0;
      break;
    }
    case dmDragDrop:
      DragDrop(source, local.x, local.y);
      break;
    case dmFindTarget:
      message.Result = LRESULT(this);
      break;
    default:
      break;
  }
}

namespace vcl::detail {

// The drag follows the mouse through the application's messages.
bool DragMessage(MSG& msg) {
  DragStateData& d = DS();
  if (!d.control) return false;
  switch (msg.message) {
    case WM_MOUSEMOVE: {
      POINT p;
      ::GetCursorPos(&p);
      // Reaching the threshold on either axis is enough: with 5, a move of (4, 4) does not start
      // the drag and (5, 0) does. Once active, it stays so even if the mouse returns to the start.
      if (!d.active && (std::abs(p.x - d.start.x) >= d.threshold || std::abs(p.y - d.start.y) >= d.threshold))
        d.active = true;
      if (d.active) DragTo(p);
      return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // Released before the threshold: no drop (the drag did not start).
      FinishDrag(d.active);
      return true;
    case WM_CANCELMODE:
      FinishDrag(false);
      // The drag is dropped but the message is not claimed, so its usual handling can follow.
      return false;
    case WM_KEYDOWN:
      if (msg.wParam == VK_ESCAPE) {
        FinishDrag(false);
        return true;
      }
      // Other keys are claimed too, so typing does not reach the focused control during a drag.
      return true;
    case WM_KEYUP:
    case WM_CHAR:
      return true;
    default:
      return false;
  }
}

void ControlDestroyed(TControl* control) {
  if (CaptureControl() == control) CaptureControl() = nullptr;
  if (MouseControl() == control) MouseControl() = nullptr;
  DragStateData& d = DS();
  // When the source goes away the drag simply stops: no leave, drop or end event is sent.
  if (d.control == control) {
    if (d.ownsObject) delete d.object;
    d = DragStateData();
    if (GetCapture()) ReleaseCapture();
  } else if (d.target == control) {
    d.target = nullptr;
  }
}

void TrackMouseControl(const MSG& msg) {
  if (msg.message != WM_MOUSEMOVE) return;
  POINT p;
  ::GetCursorPos(&p);
  TControl* now = FindDragTarget(p, true);
  TControl*& last = MouseControl();
  if (now == last) return;
  TControl* old = last;
  // Stored before the messages go out, so a handler that leads back here compares against the new
  // control and does not repeat the leave.
  last = now;
  if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
  if (now) now->Perform(CM_MOUSEENTER, 0, 0);
}

}  // namespace vcl::detail

// ---- The mouse ------------------------------------------------------------------------------
static TMouse mouseObject;
TMouse* Mouse = &mouseObject;

TPoint TMouse::GetCursorPos() const {
  POINT p;
  ::GetCursorPos(&p);
  return p;
}

void TMouse::SetCursorPos(const TPoint& value) { ::SetCursorPos(value.x, value.y); }

TControl* TMouse::GetCapture() const {
  TControl* c = FindControl(::GetCapture());
  // A control without a window captures the mouse through its parent's window. When the capturing
  // control's parent is the one found, the control itself is returned.
  if (c && vcl::detail::CaptureControl() && vcl::detail::CaptureControl()->GetParent() == c) c = vcl::detail::CaptureControl();
  return c;
}

void TMouse::SetCapture(HWND value) {
  if (value) ::SetCapture(value);
  else ReleaseCapture();
}

int TMouse::GetWheelScrollLines() const {
  // The value 3 stands if the system call does not fill it in. The setting for scrolling a page at
  // a time has all bits set and comes back as -1.
  UINT lines = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  return int(lines);
}
