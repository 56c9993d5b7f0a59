// The form designer's window and what the mouse and keys do on the designed form.
#include "DesignSurface.h"

#include "DesignDialogs.h"

#include <ide/DsgnIntf.h>
#include <rtl/Strings.h>
#include <vcl/Clipbrd.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <vcl/StdExtCtrls.h>
#include <win/Input.h>
#include <win/Window.h>

#include <algorithm>
#include <set>

namespace idehost {

namespace {

// Hosts the designed form inside a frame window and turns mouse and key messages into edits of it.
// AppMessage takes the messages from the application before the designed controls get them and
// passes them to the mouse and key methods. An edit runs between the designer's BeginChange or
// BeginDelete and its EndChange, which makes it one step of Undo; after that the selection, the
// icons and the handles are brought back in line with the form. selection_ holds plain pointers to
// components, so Refresh has to follow anything that may have freed some.
constexpr int kFrameLeft = 250, kFrameTop = 114;
constexpr int kHandleSize = 6;
constexpr int kIconSize = 28;
// A press with a slight shake stays a click: an offset of 1 on both axes moves nothing, an offset
// of 2 on either starts the drag.
constexpr int kDragThreshold = 2;

// The right and bottom edges lie outside, so of two rectangles that share an edge only one
// contains a point on it.
bool Contains(const TRect& r, TPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The design place of a component that is no control.
TPoint DesignPlace(const TComponent* c) {
  return TPoint{DesignInfoLeft(c->GetDesignInfo()), DesignInfoTop(c->GetDesignInfo())};
}
LongInt DesignInfoAt(TPoint p) { return MakeDesignInfo(p.x, p.y); }

// The right-click menu's own commands (beside the component editor's verbs).
enum Command { kAlign = 1000, kSize, kTabOrder, kBringToFront, kSendToBack };

}  // namespace

// The application's OnMessage handler belongs to this surface from here until the destructor
// clears it.
DesignSurface::DesignSurface(Workspace& workspace) : workspace_(workspace) {
  frame_ = new TForm(Application);
  frame_->SetName("DesignerWindow");
  frame_->SetBounds(kFrameLeft, kFrameTop, 340, 280);
  frame_->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
  verbs_ = new TPopupMenu(frame_);
  Application->OnMessage = TMessageEvent(this, &DesignSurface::AppMessage);
}

// The message handler goes first, so no message can reach a surface that is half taken down.
// Detach then deletes the panels while the frame still exists; the popup menu is owned by the
// frame and goes with it.
DesignSurface::~DesignSurface() {
  Application->OnMessage = nullptr;
  Detach();
  delete frame_;
}

// Null when there is no current designer, or when what it designs is not a TForm.
TForm* DesignSurface::DesignedForm() const {
  TFormDesigner* designer = workspace_.CurrentDesigner();
  return designer ? dynamic_cast<TForm*>(designer->GetForm()) : nullptr;
}

void DesignSurface::Show() {
  // Set before Refresh, which attaches no form while this is false.
  shown_ = true;
  Refresh();
  if (attached_) frame_->Show();
}

// Drops whatever is tied to the attached form. The handle and icon panels were made without an
// owner, so they are deleted here.
void DesignSurface::Detach() {
  // The drag ends here without a MouseUp, so the mouse capture has to be given back.
  if (drag_ != Drag::None) ReleaseCapture();
  if (dragRecording_)
    if (TFormDesigner* designer = workspace_.CurrentDesigner()) designer->EndChange();
  dragRecording_ = false;
  drag_ = Drag::None;
  ClearHandles();
  for (TControl* handle : handlePool_) delete handle;
  handlePool_.clear();
  for (auto& [component, icon] : icons_) delete icon;
  icons_.clear();
  selection_.clear();
  verbEditor_.reset();
  attached_ = nullptr;
  changes_ = {};
}

void DesignSurface::Refresh() {
  // Until the desktop shows, the designed form keeps no window (headless scripts inspect it
  // as a form of its own).
  TForm* form = shown_ ? DesignedForm() : nullptr;
  // A change of form drops the state of the old one before the new one becomes a child window of
  // the frame. OnSelectionChanged is not called from here; callers that need it do so afterwards.
  if (form != attached_) {
    Detach();
    attached_ = form;
    if (form) {
      form->SetParentWindow(frame_->GetHandle());
      selection_ = {form};
    }
  }
  if (!attached_) {
    frame_->Hide();
    return;
  }
  frame_->SetCaption(attached_->GetName());
  // The client area reaches to the form's right and bottom edges: a form at left 4 with width 300
  // needs 304.
  frame_->SetClientWidth(attached_->GetLeft() + attached_->GetWidth());
  frame_->SetClientHeight(attached_->GetTop() + attached_->GetHeight());
  // Components freed since (a verb, Delete, a package unloaded) leave the selection.
  // (Pointers only: a freed one must not be read.) With only components added since the last
  // look, none went.
  const std::optional<int> addedFrom = changes_.AddedFrom(workspace_.CurrentDesigner());
  // A selection of just the form needs no look through the components.
  if (!addedFrom && !(selection_.size() == 1 && selection_.front() == attached_)) {
    std::set<TComponent*> live{attached_};
    const std::set<TComponent*> chosen(selection_.begin(), selection_.end());
    for (int i = 0; i < attached_->GetComponentCount(); ++i)
      if (chosen.count(attached_->GetComponents(i))) live.insert(attached_->GetComponents(i));
    std::erase_if(selection_, [&](TComponent* c) { return !live.count(c); });
  }
  // While a form is attached the selection is not left empty; the form itself stands in.
  if (selection_.empty()) selection_ = {attached_};
  // Icons come before handles, because PlaceHandles looks up the icon of a component that is no
  // control.
  SyncIcons(addedFrom);
  PlaceHandles();
}

// An empty list selects the form. The components are not checked here, so callers pass live ones,
// and run Refresh first if something may have been freed. OnSelectionChanged is called even when
// the selection is the same as before.
void DesignSurface::Select(const std::vector<TComponent*>& components) {
  selection_ = components;
  if (selection_.empty() && attached_) selection_ = {attached_};
  PlaceHandles();
  if (OnSelectionChanged) OnSelectionChanged();
}

// Marks the design as modified, then refreshes before the listener is told, so the listener finds
// a selection without freed components.
void DesignSurface::Changed() {
  if (TFormDesigner* designer = workspace_.CurrentDesigner()) designer->Modified();
  Refresh();
  if (OnSelectionChanged) OnSelectionChanged();
}

// ---- Icons and handles ----------------------------------------------------------------------

void DesignSurface::SyncIcons(std::optional<int> addedFrom) {
  // The icons of components still on the form stay; they follow their design place. (The
  // form's components are gathered only when there are icons to look up, and the icons are
  // left as they are when only components were added.)
  std::set<TComponent*> live;
  if (!icons_.empty() && !addedFrom)
    for (int i = 0; i < attached_->GetComponentCount(); ++i) live.insert(attached_->GetComponents(i));
  for (auto it = icons_.begin(); !addedFrom && it != icons_.end();) {
    // The pointer is looked up among the live components before it is read, since its component
    // may have been freed.
    if (live.count(it->first)) {
      const TPoint at = DesignPlace(it->first);
      if (it->first->GetDesignInfo() != 0 && (it->second->GetLeft() != at.x || it->second->GetTop() != at.y))
        it->second->SetBounds(at.x, at.y, kIconSize, kIconSize);
      ++it;
    } else {
      delete it->second;
      it = icons_.erase(it);
    }
  }
  // Icons without a design place stand in a row: 28 pixels wide with gaps of 4, at left 8, 40, 72
  // and so on.
  int nextLeft = 8;
  // Whether a component is a control, by its class, remembered for the class seen last: a
  // form's components come in runs of one class, so most cost one comparison.
  TClass lastClass = nullptr;
  bool lastIsControl = false;
  // When only additions happened the loop starts at the first new one; otherwise it goes over the
  // whole form, and the icons_ check below skips those that have an icon already.
  for (int i = addedFrom.value_or(0); i < attached_->GetComponentCount(); ++i) {
    TComponent* c = attached_->GetComponents(i);
    if (const TClass cls = c->ClassType(); cls != lastClass) {
      lastClass = cls;
      lastIsControl = cls->InheritsFrom(TControl::StaticClass());
    }
    if (lastIsControl || icons_.count(c)) continue;
    // An icon: a raised square with the palette bitmap of the component's class, at its
    // design place (in a row at the top left for those that have none).
    auto* icon = new TPanel(nullptr);
    // The icon has the form as parent but no owner, so it does not appear among the form's
    // components.
    icon->SetParent(attached_);
    // Design info packs left and top into one number, and 0 is read as having no place yet.
    if (c->GetDesignInfo() != 0) {
      const TPoint at = DesignPlace(c);
      icon->SetBounds(at.x, at.y, kIconSize, kIconSize);
    } else {
      icon->SetBounds(nextLeft, 8, kIconSize, kIconSize);
      nextLeft += kIconSize + 4;
    }
    icon->SetCaption("");
    for (const TPaletteEntry& e : PaletteEntries())
      if (e.ComponentClass == c->ClassType() && e.HasBitmap) {
        auto* image = new TImage(icon);
        image->SetParent(icon);
        image->SetBounds(2, 2, kIconSize - 4, kIconSize - 4);
        image->SetCenter(true);
        try {
          // The bitmap is looked up under the class name in capitals, TTIMER for TTimer. A failed
          // load must not stop the refresh, so the exception ends here.
          image->GetPicture()->GetBitmap()->LoadFromResourceName(e.Module, UpperCase(c->ClassName()));
        } catch (Exception&) {
        }
      }
    // The three letters after the first: "TTimer" gives "Tim".
    if (icon->GetControlCount() == 0) icon->SetCaption(c->ClassName().substr(1, 3));  // no bitmap: the class
    icons_[c] = icon;
  }
}

// What stands for a component on the form: the control itself, or the icon of a component that is
// none. Null when there is no icon for it; callers have to check.
TControl* DesignSurface::ShownBy(TComponent* component) const {
  if (auto* control = dynamic_cast<TControl*>(component)) return control;
  auto it = icons_.find(component);
  return it == icons_.end() ? nullptr : it->second;
}

// Bounds are relative to the parent, so for a nested control the top left goes through screen
// coordinates to the form's. In a borderless panel at (100, 50), a button at (10, 5) comes out at
// (110, 55). The size is carried over unchanged.
TRect DesignSurface::FormRect(TControl* control) const {
  TRect r = control->GetBoundsRect();
  TWinControl* parent = control->GetParent();
  if (!parent || parent == attached_) return r;
  TPoint topLeft = attached_->ScreenToClient(parent->ClientToScreen(TPoint{r.left, r.top}));
  return TRect{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
}

// The reverse of FormRect: takes form coordinates and converts them to the parent's. Width and
// height are kept at 1 or more, even for an inverted rectangle.
void DesignSurface::SetFormRect(TControl* control, const TRect& rect) {
  TPoint topLeft{rect.left, rect.top};
  TWinControl* parent = control->GetParent();
  if (parent && parent != attached_) topLeft = parent->ScreenToClient(attached_->ClientToScreen(topLeft));
  control->SetBounds(topLeft.x, topLeft.y, std::max(1, int(rect.right - rect.left)),
                     std::max(1, int(rect.bottom - rect.top)));
}

// Handles are hidden and shown again rather than made anew at each refresh.
void DesignSurface::ClearHandles() {
  for (auto& [handle, grab] : handles_) handle->SetVisible(false);
  // Only the map is emptied; the panels stay in handlePool_ for the next PlaceHandles.
  handles_.clear();
}

bool DesignSurface::IsHandle(TControl* control) const {
  // Searches the pool and not handles_, so that hidden handles are recognised too.
  return std::find(handlePool_.begin(), handlePool_.end(), control) != handlePool_.end();
}

void DesignSurface::PlaceHandles() {
  ClearHandles();
  if (!attached_) return;
  const bool single = selection_.size() == 1;
  std::size_t used = 0;
  for (TComponent* c : selection_) {
    // The form itself gets no handles.
    if (c == attached_) continue;
    TControl* shown = ShownBy(c);
    if (!shown) continue;
    TRect r = FormRect(shown);
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    // The places run clockwise from the top left: 0, 2, 4 and 6 are corners, 1, 3, 5 and 7 the
    // sides between them. MouseMove reads the edge numbers in this order, so the two must change
    // together.
    const TPoint at[8] = {{r.left, r.top},  {midX, r.top},     {r.right, r.top}, {r.right, midY},
                          {r.right, r.bottom}, {midX, r.bottom}, {r.left, r.bottom}, {r.left, midY}};
    for (int edge = 0; edge < 8; ++edge) {
      // Handles of one selected control resize it; those of a multiple selection only show it.
      if (!single && edge % 2 == 1) continue;
      // The pool grows only when the selection needs more handles than it ever did before on this
      // form.
      if (used == handlePool_.size()) {
        auto* made = new TPanel(nullptr);
        made->SetParent(attached_);
        made->SetBevelOuter(bvNone);
        handlePool_.push_back(made);
      }
      auto* handle = static_cast<TPanel*>(handlePool_[used++]);
      handle->SetColor(single ? clBlack : clGray);
      // Centred on the point: for a corner at (100, 50) the handle covers 97 to 103 across and 47
      // to 53 down.
      handle->SetBounds(at[edge].x - kHandleSize / 2, at[edge].y - kHandleSize / 2, kHandleSize, kHandleSize);
      handle->SetVisible(true);
      handle->BringToFront();
      // Icons of components that are no controls keep their size.
      handles_[handle] = Grab{single && dynamic_cast<TControl*>(c) ? edge : -1};
    }
  }
}

// ---- Hit testing ----------------------------------------------------------------------------

TControl* DesignSurface::ControlAt(TWinControl* parent, TPoint at) {
  // Goes from the last child to the first, because later children lie on top. The point is in the
  // parent's client coordinates; the result is the deepest control there, or null.
  for (int i = parent->GetControlCount() - 1; i >= 0; --i) {
    TControl* c = parent->GetControls(i);
    if (IsHandle(c)) continue;
    TRect r = c->GetBoundsRect();
    if (!Contains(r, at)) continue;
    bool isIcon = false;
    for (auto& [component, icon] : icons_)
      if (icon == c) isIcon = true;
    // An icon is returned as a whole, since the image inside it means nothing to the designer.
    if (isIcon) return c;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      TPoint inner = w->ScreenToClient(parent->ClientToScreen(at));
      if (TControl* deeper = ControlAt(w, inner)) return deeper;
    }
    return c;
  }
  return nullptr;
}

// Takes a point in form coordinates and falls back to the form, so the result is not null while a
// form is attached.
TComponent* DesignSurface::ComponentAt(TPoint at) {
  TControl* c = ControlAt(attached_, at);
  // Icons are matched first: they have no owner, so the climb below would pass them by and end at
  // the form.
  for (auto& [component, icon] : icons_)
    if (icon == c) return component;
  // A control inside a designed control (a part it made itself) stands for its owner's.
  while (c && c->GetOwnerComponent() != attached_) c = c->GetParent();
  return c ? static_cast<TComponent*>(c) : attached_;
}

// ---- Mouse and keys -------------------------------------------------------------------------

void DesignSurface::AppMessage(TMsg& msg, bool& handled) {
  if (!attached_ || !attached_->HandleAllocated() || !msg.hwnd) return;
  HWND form = attached_->GetHandle();
  HWND frame = frame_->HandleAllocated() ? frame_->GetHandle() : nullptr;
  const bool onForm = msg.hwnd == form || IsChild(form, msg.hwnd);
  // Keys count for the frame too, because MouseDown puts the focus there.
  const bool inFrame = onForm || msg.hwnd == frame;
  if (msg.message == WM_KEYDOWN && inFrame) {
    // Arrows move the selection by a pixel (with or without Ctrl), Shift+arrows size it.
    const bool size = GetKeyState(VK_SHIFT) < 0;
    // Taken as handled unless the default case below gives the key back.
    handled = true;
    switch (msg.wParam) {
      case VK_DELETE: DeleteSelection(); break;
      case VK_LEFT: Nudge(-1, 0, size); break;
      case VK_RIGHT: Nudge(1, 0, size); break;
      case VK_UP: Nudge(0, -1, size); break;
      case VK_DOWN: Nudge(0, 1, size); break;
      default: handled = false; break;
    }
    return;
  }
  // Mouse messages for the frame outside the form go their normal way.
  if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST || !onForm) return;
  POINT p = MAKEPOINT(msg.lParam);
  // The message may be for a child window, with the point relative to that child, so it is
  // converted to the form's client coordinates.
  MapWindowPoints(msg.hwnd, form, &p, 1);
  TPoint at{p.x, p.y};
  TShiftState shift;
  if (msg.wParam & MK_SHIFT) shift.Include(ssShift);
  if (msg.wParam & MK_CONTROL) shift.Include(ssCtrl);
  // Mouse messages on the form stop here, so a designed button is selected and not pressed.
  handled = true;
  switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Windows sends WM_LBUTTONDBLCLK only to window classes that ask for it, so two presses
      // close in time and at most 4 pixels apart on each axis count as well.
      const bool quick = msg.time - lastDownTime_ <= GetDoubleClickTime() && std::abs(at.x - lastDown_.x) <= 4 &&
                         std::abs(at.y - lastDown_.y) <= 4;
      const bool doubleClick = msg.message == WM_LBUTTONDBLCLK || quick;
      // Forgotten after a double click, so that a third quick press is a new first one and does
      // not make a second double click.
      lastDownTime_ = doubleClick ? 0 : msg.time;
      lastDown_ = at;
      MouseDown(at, shift, doubleClick);
      break;
    }
    case WM_MOUSEMOVE: MouseMove(at); break;
    case WM_LBUTTONUP: MouseUp(); break;
    case WM_RBUTTONDOWN: break;
    case WM_RBUTTONUP: RightClick(at, TPoint{msg.pt.x, msg.pt.y}); break;
    default: break;
  }
}

// The cases are tried in a fixed order: a resize handle, a class chosen in the palette, a double
// click, a Shift click, and last the start of a move. Handles come first because they lie over the
// controls.
void DesignSurface::MouseDown(TPoint at, TShiftState shift, bool doubleClick) {
  ::SetFocus(frame_->GetHandle());
  // A handle of the one selected control: resize it.
  for (auto& [handle, grab] : handles_)
    if (grab.edge >= 0 && Contains(handle->GetBoundsRect(), at)) {
      drag_ = Drag::Resize;
      dragEdge_ = grab.edge;
      dragStart_ = at;
      dragMoved_ = false;
      // The starting rectangle is kept, so that MouseMove works from it and the total offset, not
      // from the previous step.
      dragOriginal_ = {{ShownBy(selection_.front()), FormRect(ShownBy(selection_.front()))}};
      // With the capture, moves and the release still arrive when the mouse leaves the form.
      SetCapture(attached_->GetHandle());
      return;
    }
  const std::string cls = PaletteClass ? PaletteClass() : std::string();
  if (!cls.empty()) {
    DropComponent(cls, at);
    return;
  }
  TComponent* target = ComponentAt(at);
  if (doubleClick) {
    if (target == attached_ && selection_.size() > 1) return;
    // What the component editor does becomes one step of Undo. The exception is caught inside, so
    // that EndChange below runs in either case.
    workspace_.Designer()->BeginChange({target});
    try {
      auto editor = GetComponentEditor(target, workspace_.Designer());
      editor->Edit();
    } catch (Exception& e) {
      MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
    }
    workspace_.Designer()->EndChange();
    // The editor may have added or freed components, so the selection is put right before the
    // listener is told.
    Refresh();
    if (OnSelectionChanged) OnSelectionChanged();
    return;
  }
  const bool selected = std::find(selection_.begin(), selection_.end(), target) != selection_.end();
  if (shift.Contains(ssShift) && target != attached_) {
    // The form cannot be part of a selection with other components, so it leaves when the first
    // one is added.
    std::erase(selection_, attached_);
    // A Shift click toggles. When it removes the last component, Select falls back to the form.
    if (selected) std::erase(selection_, target);
    else selection_.push_back(target);
    Select(selection_);
    return;
  }
  // A press on a component already selected keeps the whole selection, so that the drag moves them
  // together.
  if (!selected) Select({target});
  if (target == attached_) return;
  drag_ = Drag::Move;
  dragStart_ = at;
  dragMoved_ = false;
  dragOriginal_.clear();
  for (TComponent* c : selection_)
    if (TControl* shown = ShownBy(c)) dragOriginal_.emplace_back(shown, FormRect(shown));
  SetCapture(attached_->GetHandle());
}

void DesignSurface::MouseMove(TPoint at) {
  if (drag_ == Drag::None) return;
  const int dx = at.x - dragStart_.x, dy = at.y - dragStart_.y;
  if (!dragMoved_ && std::abs(dx) < kDragThreshold && std::abs(dy) < kDragThreshold) return;
  if (!dragMoved_) {
    // The drag is one step of Undo from its first move to the button's release.
    workspace_.Designer()->BeginChange(drag_ == Drag::Move ? SelectedComponents() : std::vector{selection_.front()});
    // Tells MouseUp that there is an open change to end.
    dragRecording_ = true;
  }
  dragMoved_ = true;
  // The handles are out of sight while dragging; they are placed again after the button is
  // released.
  ClearHandles();
  if (drag_ == Drag::Move) {
    for (auto& [control, original] : dragOriginal_)
      SetFormRect(control, TRect{original.left + dx, original.top + dy, original.right + dx, original.bottom + dy});
    return;
  }
  auto& [control, r] = dragOriginal_.front();
  TRect n = r;
  const int e = dragEdge_;
  // A dragged edge stops one pixel short of the opposite one. With left 10 and right 50, a dx of
  // 60 gives min(70, 49) = 49, a width of 1.
  if (e == 0 || e == 6 || e == 7) n.left = std::min(r.left + dx, r.right - 1);
  if (e == 2 || e == 3 || e == 4) n.right = std::max(r.right + dx, r.left + 1);
  if (e == 0 || e == 1 || e == 2) n.top = std::min(r.top + dy, r.bottom - 1);
  if (e == 4 || e == 5 || e == 6) n.bottom = std::max(r.bottom + dy, r.top + 1);
  SetFormRect(control, n);
}

void DesignSurface::MouseUp() {
  if (drag_ == Drag::None) return;
  ReleaseCapture();
  drag_ = Drag::None;
  dragOriginal_.clear();
  // The mouse went down and up without a real move: nothing is recorded or marked as modified.
  if (!dragRecording_) {
    PlaceHandles();
    return;
  }
  // Icons moved give their components' design places.
  for (TComponent* c : selection_)
    if (auto icon = icons_.find(c); icon != icons_.end())
      c->SetDesignInfo(DesignInfoAt(TPoint{icon->second->GetLeft(), icon->second->GetTop()}));
  // Cleared before Changed, whose Refresh may detach the form; Detach would otherwise end the
  // change a second time.
  dragRecording_ = false;
  // The design places are set before this, so they belong to the same step of Undo as the move.
  workspace_.Designer()->EndChange();
  Changed();
}

void DesignSurface::RightClick(TPoint at, TPoint screen) {
  TComponent* target = ComponentAt(at);
  // A right click inside the selection keeps it, so that the menu's commands work on all of it.
  if (std::find(selection_.begin(), selection_.end(), target) == selection_.end()) Select({target});
  verbs_->GetItems()->Clear();
  // Kept in a member because VerbClick needs the editor later, when a verb is chosen.
  verbEditor_ = GetComponentEditor(target, workspace_.Designer());
  for (int i = 0; i < verbEditor_->GetVerbCount(); ++i) {
    auto* item = new TMenuItem(verbs_);
    item->SetCaption(verbEditor_->GetVerb(i));
    // The tag is the verb's index, which VerbClick passes to ExecuteVerb. The surface's own
    // commands have a handler of their own.
    item->SetTag(i);
    item->OnClick = TNotifyEvent(this, &DesignSurface::VerbClick);
    verbs_->GetItems()->Add(item);
  }
  if (verbs_->GetItems()->GetCount() > 0) {
    auto* line = new TMenuItem(verbs_);
    line->SetCaption("-");
    verbs_->GetItems()->Add(line);
  }
  const std::vector<TComponent*> chosen = SelectedComponents();
  // Aligning needs a second component to align to the first. chosen leaves out the form, so with
  // just the form selected Size and the two stacking commands are disabled too.
  AddMenuCommand("&Align...", kAlign, chosen.size() > 1);
  AddMenuCommand("&Size...", kSize, !chosen.empty());
  AddMenuCommand("&Tab Order...", kTabOrder, TabOrderParent() != nullptr);
  AddMenuCommand("&Bring to Front", kBringToFront, !chosen.empty());
  AddMenuCommand("Send to Bac&k", kSendToBack, !chosen.empty());
  verbs_->Popup(screen.x, screen.y);
}

void DesignSurface::AddMenuCommand(const std::string& caption, int command, bool enabled) {
  auto* item = new TMenuItem(verbs_);
  item->SetCaption(caption);
  item->SetTag(command);
  item->SetEnabled(enabled);
  item->OnClick = TNotifyEvent(this, &DesignSurface::MenuCommand);
  verbs_->GetItems()->Add(item);
}

void DesignSurface::MenuCommand(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || !attached_) return;
  switch (item->GetTag()) {
    case kAlign: {
      HorzAlign horz;
      VertAlign vert;
      // horz and vert have no value until the dialog returns true, so they may be read only then.
      if (AskAlignment(horz, vert)) AlignSelection(horz, vert);
      break;
    }
    case kSize: {
      SizeChoice choice;
      if (AskSize(choice)) SizeSelection(choice);
      break;
    }
    case kTabOrder: {
      std::vector<std::string> names = TabOrder();
      if (AskTabOrder(names)) SetTabOrder(names);
      break;
    }
    case kBringToFront: BringSelectionToFront(); break;
    case kSendToBack: SendSelectionToBack(); break;
    default: break;
  }
}

void DesignSurface::VerbClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || !verbEditor_) return;
  // What a verb does to its component is one step of Undo.
  TFormDesigner* designer = workspace_.Designer();
  designer->BeginChange({verbEditor_->GetComponent()});
  try {
    verbEditor_->ExecuteVerb(item->GetTag());
  } catch (Exception& e) {
    MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
  }
  // Reached after an error as well, so the change does not stay open.
  designer->EndChange();
  Refresh();
  if (OnSelectionChanged) OnSelectionChanged();
}

// ---- Commands -------------------------------------------------------------------------------

bool DesignSurface::HasFocus() const {
  if (!attached_ || !attached_->HandleAllocated()) return false;
  HWND focus = GetFocus();
  HWND frame = frame_->HandleAllocated() ? frame_->GetHandle() : nullptr;
  // The frame counts as focus of the designer, since MouseDown puts it there and not on the form.
  return focus && (focus == frame || focus == attached_->GetHandle() || IsChild(attached_->GetHandle(), focus));
}

// The selection without the form, in the order of selecting. The first one is the reference when
// aligning.
std::vector<TComponent*> DesignSurface::SelectedComponents() const {
  std::vector<TComponent*> chosen;
  for (TComponent* c : selection_)
    if (c != attached_) chosen.push_back(c);
  return chosen;
}

// Runs a change as one step of Undo and refreshes afterwards. If it throws, the step is ended all
// the same, what was done up to then is not rolled back here, and the message comes after the
// refresh.
void DesignSurface::Record(const std::vector<TComponent*>& touched, const std::function<void()>& change) {
  TFormDesigner* designer = workspace_.Designer();
  designer->BeginChange(touched);
  try {
    change();
  } catch (Exception& e) {
    designer->EndChange();
    Changed();
    MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
    return;
  }
  designer->EndChange();
  Changed();
}

// The place in form coordinates, of the icon for a component that is no control; an empty
// rectangle when nothing shows it.
TRect DesignSurface::PlaceOf(TComponent* component) const {
  TControl* shown = ShownBy(component);
  return shown ? FormRect(shown) : TRect{};
}

// For a component that is no control only the top left counts: it becomes the design place, and
// the icon moves there at its fixed size.
void DesignSurface::SetPlace(TComponent* component, const TRect& rect) {
  if (auto* control = dynamic_cast<TControl*>(component)) {
    SetFormRect(control, rect);
    return;
  }
  component->SetDesignInfo(DesignInfoAt(TPoint{rect.left, rect.top}));
  if (auto icon = icons_.find(component); icon != icons_.end())
    icon->second->SetBounds(rect.left, rect.top, kIconSize, kIconSize);
}

void DesignSurface::Undo() {
  if (!attached_ || !workspace_.Designer()->CanUndo()) return;
  std::vector<TComponent*> shown = workspace_.Designer()->Undo();
  // Refresh comes before Select, so that icons are there for the components that are about to get
  // handles.
  Refresh();
  Select(shown);
}

void DesignSurface::Redo() {
  if (!attached_ || !workspace_.Designer()->CanRedo()) return;
  std::vector<TComponent*> shown = workspace_.Designer()->Redo();
  Refresh();
  Select(shown);
}

void DesignSurface::CopySelection() {
  const std::vector<TComponent*> chosen = SelectedComponents();
  // With nothing chosen the clipboard keeps what it has.
  if (!attached_ || chosen.empty()) return;
  Clipboard()->SetAsText(workspace_.Designer()->ComponentsText(chosen));
}

void DesignSurface::CutSelection() {
  if (SelectedComponents().empty()) return;
  // Copied first, because deleting frees the components the text is made from.
  CopySelection();
  DeleteSelection();
}

void DesignSurface::Paste() {
  if (!attached_) return;
  // Pasted components go into the one selected container that accepts controls; in other cases
  // into the form.
  TWinControl* parent = attached_;
  if (selection_.size() == 1)
    if (auto* w = dynamic_cast<TWinControl*>(selection_.front());
        w && w != attached_ && w->GetControlStyle().Contains(csAcceptsControls))
      parent = w;
  const std::string text = Clipboard()->GetAsText();
  std::vector<TComponent*> pasted;
  TFormDesigner* designer = workspace_.Designer();
  // Nothing existing is touched, so the list is empty; the new components are named to EndChange
  // once they exist.
  designer->BeginChange({});
  try {
    pasted = designer->ReadComponentsText(text, parent);
  } catch (Exception& e) {
    // The step is ended before the message shows; the selection stays as it was.
    designer->EndChange();
    MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
    return;
  }
  designer->EndChange(pasted);
  Refresh();
  Select(pasted);
}

void DesignSurface::SelectAll() {
  if (!attached_) return;
  std::vector<TComponent*> all;
  // Handles and icons have no owner, so they are not in this list; components inside containers
  // are, when the form owns them.
  for (int i = 0; i < attached_->GetComponentCount(); ++i) all.push_back(attached_->GetComponents(i));
  Select(all);
}

void DesignSurface::Nudge(int dx, int dy, bool size) {
  const std::vector<TComponent*> chosen = SelectedComponents();
  if (chosen.empty()) return;
  // One key press is one step of Undo.
  Record(chosen, [&] {
    for (TComponent* c : chosen) {
      TRect r = PlaceOf(c);
      if (size) {
        // Sizing keeps at least a pixel; icons keep their size.
        if (!dynamic_cast<TControl*>(c)) continue;
        // With left 10 and right 11, Shift+Left gives max(11, 10) = 11, so the width stays 1.
        r.right = std::max(r.left + 1, r.right + dx);
        r.bottom = std::max(r.top + 1, r.bottom + dy);
      } else {
        r = TRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
      }
      SetPlace(c, r);
    }
  });
}

void DesignSurface::AlignSelection(HorzAlign horz, VertAlign vert) {
  const std::vector<TComponent*> chosen = SelectedComponents();
  if (chosen.size() < 2) return;
  std::vector<TRect> rects;
  // Places are in form coordinates, so controls in different containers line up with each other on
  // the form.
  for (TComponent* c : chosen) rects.push_back(PlaceOf(c));
  // Worked out from the places before any is changed; the results come back in the order of
  // chosen, so the index pairs them.
  const std::vector<TRect> placed = AlignRects(rects, horz, vert);
  Record(chosen, [&] {
    for (std::size_t i = 0; i < chosen.size(); ++i) SetPlace(chosen[i], placed[i]);
  });
}

void DesignSurface::SizeSelection(const SizeChoice& choice) {
  std::vector<TComponent*> chosen;
  for (TComponent* c : SelectedComponents())
    if (dynamic_cast<TControl*>(c)) chosen.push_back(c);  // icons keep their size
  if (chosen.empty()) return;
  std::vector<TRect> rects;
  for (TComponent* c : chosen) rects.push_back(PlaceOf(c));
  // Smallest and largest are taken over the controls alone, as the icons were left out above.
  const std::vector<TRect> sized = SizeRects(rects, choice);
  Record(chosen, [&] {
    for (std::size_t i = 0; i < chosen.size(); ++i) SetPlace(chosen[i], sized[i]);
  });
}

void DesignSurface::BringSelectionToFront() {
  const std::vector<TComponent*> chosen = SelectedComponents();
  Record(chosen, [&] {
    // Brought forward in the order of selecting, so the last one selected ends on top.
    for (TComponent* c : chosen)
      if (auto* control = dynamic_cast<TControl*>(c)) control->BringToFront();
  });
}

void DesignSurface::SendSelectionToBack() {
  const std::vector<TComponent*> chosen = SelectedComponents();
  Record(chosen, [&] {
    // Goes backwards, so the first one selected ends at the very back and the later ones stay
    // above it, the same relative order as BringSelectionToFront gives.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
      if (auto* control = dynamic_cast<TControl*>(*it)) control->SendToBack();
  });
}

// The container whose children are ordered: the form or a single selected container itself,
// otherwise the parent of the first selected control. Null when that first one is no control.
TWinControl* DesignSurface::TabOrderParent() const {
  if (!attached_ || selection_.empty()) return nullptr;
  if (selection_.size() == 1)
    if (auto* w = dynamic_cast<TWinControl*>(selection_.front());
        w && (w == attached_ || w->GetControlStyle().Contains(csAcceptsControls)))
      return w;
  auto* control = dynamic_cast<TControl*>(selection_.front());
  return control ? control->GetParent() : nullptr;
}

std::vector<std::string> DesignSurface::TabOrder() const {
  std::vector<std::string> names;
  TWinControl* parent = TabOrderParent();
  if (!parent) return names;
  std::vector<TWinControl*> ordered;
  for (int i = 0; i < parent->GetControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(parent->GetControls(i)); w && w->GetOwnerComponent() == attached_)
      ordered.push_back(w);
  // Stable, so controls with the same tab order stay in the order of the parent's list. Icons and
  // handles were left out above, as the form does not own them.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](TWinControl* a, TWinControl* b) { return a->GetTabOrder() < b->GetTabOrder(); });
  for (TWinControl* w : ordered) names.push_back(w->GetName());
  return names;
}

// Names that are not found, or whose control has another parent, are skipped and the numbers close
// up: of "Edit1", "Gone" and "Button1" the first gets 0 and the last 1.
void DesignSurface::SetTabOrder(const std::vector<std::string>& names) {
  TWinControl* parent = TabOrderParent();
  if (!parent) return;
  std::vector<TComponent*> controls;
  for (const std::string& name : names)
    if (auto* w = dynamic_cast<TWinControl*>(attached_->FindComponent(name)); w && w->GetParent() == parent)
      controls.push_back(w);
  Record(controls, [&] {
    for (std::size_t i = 0; i < controls.size(); ++i) static_cast<TWinControl*>(controls[i])->SetTabOrder(int(i));
  });
}

void DesignSurface::DeleteSelection() {
  std::vector<TComponent*> doomed = SelectedComponents();
  if (doomed.empty()) return;
  // Handles and selection let go of the components before they are freed, so neither is left
  // pointing at one.
  ClearHandles();
  selection_ = {attached_};
  TFormDesigner* designer = workspace_.Designer();
  // Has to come before the first delete, while the components can still be read.
  designer->BeginDelete(doomed);
  // The controls a doomed container holds go with it (the container's stream keeps them).
  for (TComponent* c : doomed) {
    if (auto icon = icons_.find(c); icon != icons_.end()) {
      delete icon->second;
      icons_.erase(icon);
    }
    // A control freed with its parent (deleted before it) is gone already.
    bool live = false;
    // Only compares pointers, since c may already have been freed with its container.
    for (int i = 0; i < attached_->GetComponentCount() && !live; ++i) live = attached_->GetComponents(i) == c;
    if (live) delete c;
  }
  designer->EndChange();
  Changed();
}

// Creates the component on the form first and then moves it into the container under the click,
// all within one step of Undo.
void DesignSurface::DropComponent(const std::string& className, TPoint at) {
  TClass cls = GetClass(className);
  // The container under the click becomes the parent.
  TWinControl* container = attached_;
  // Climbs from the deepest control to the first one that the form owns and that accepts controls.
  // Parts a control made for itself are passed over; if none fits, the form stays the parent.
  for (TControl* c = ControlAt(attached_, at); c; c = c->GetParent()) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (w && w != attached_ && w->GetOwnerComponent() == attached_ &&
        w->GetControlStyle().Contains(csAcceptsControls)) {
      container = w;
      break;
    }
  }
  TComponent* dropped = nullptr;
  TFormDesigner* designer = workspace_.Designer();
  designer->BeginChange({});
  try {
    dropped = designer->CreateComponent(cls, "", at.x, at.y);
  } catch (Exception& e) {
    // Nothing was dropped: the step is ended, OnDropped is not called and the selection stays.
    designer->EndChange();
    MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
    return;
  }
  if (auto* control = dynamic_cast<TControl*>(dropped); control && container != attached_) {
    // The click is in form coordinates, so it is converted before it can serve as a place in the
    // container.
    TPoint inner = container->ScreenToClient(attached_->ClientToScreen(at));
    control->SetParent(container);
    control->SetBounds(inner.x, inner.y, control->GetWidth(), control->GetHeight());
  }
  // A component that is no control keeps where it was dropped.
  if (!dynamic_cast<TControl*>(dropped)) dropped->SetDesignInfo(DesignInfoAt(at));
  // Ended only after parent and place are set, so that they are part of the step.
  designer->EndChange({dropped});
  if (OnDropped) OnDropped();
  // The icon has to exist before it can be placed below and before Select puts handles around it.
  SyncIcons(changes_.AddedFrom(designer));
  if (!dynamic_cast<TControl*>(dropped))
    if (TControl* icon = ShownBy(dropped)) icon->SetBounds(at.x, at.y, kIconSize, kIconSize);
  Select({dropped});
}

}  // namespace idehost
