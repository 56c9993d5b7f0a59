// The form designer's window and what the mouse and keys do on the designed form.
#include "DesignSurface.h"

#include <ide/DsgnIntf.h>
#include <rtl/Strings.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <vcl/StdExtCtrls.h>
#include <win/Input.h>
#include <win/Window.h>

#include <algorithm>

namespace idehost {

namespace {

constexpr int kFrameLeft = 250, kFrameTop = 114;
constexpr int kHandleSize = 6;
constexpr int kIconSize = 28;
constexpr int kDragThreshold = 2;

bool Contains(const TRect& r, TPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

DesignSurface::DesignSurface(Workspace& workspace) : workspace_(workspace) {
  frame_ = new TForm(Application);
  frame_->SetName("DesignerWindow");
  frame_->SetBounds(kFrameLeft, kFrameTop, 340, 280);
  frame_->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
  verbs_ = new TPopupMenu(frame_);
  Application->OnMessage = TMessageEvent(this, &DesignSurface::AppMessage);
}

DesignSurface::~DesignSurface() {
  Application->OnMessage = nullptr;
  Detach();
  delete frame_;
}

TForm* DesignSurface::DesignedForm() const {
  TFormDesigner* designer = workspace_.CurrentDesigner();
  return designer ? dynamic_cast<TForm*>(designer->GetForm()) : nullptr;
}

void DesignSurface::Show() {
  shown_ = true;
  Refresh();
  if (attached_) frame_->Show();
}

void DesignSurface::Detach() {
  if (drag_ != Drag::None) ReleaseCapture();
  drag_ = Drag::None;
  ClearHandles();
  for (auto& [component, icon] : icons_) delete icon;
  icons_.clear();
  selection_.clear();
  verbEditor_.reset();
  attached_ = nullptr;
}

void DesignSurface::Refresh() {
  // Until the desktop shows, the designed form keeps no window (headless scripts inspect it
  // as a form of its own).
  TForm* form = shown_ ? DesignedForm() : nullptr;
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
  frame_->SetClientWidth(attached_->GetLeft() + attached_->GetWidth());
  frame_->SetClientHeight(attached_->GetTop() + attached_->GetHeight());
  // Components freed since (a verb, Delete, a package unloaded) leave the selection.
  std::erase_if(selection_, [&](TComponent* c) {
    if (c == attached_) return false;
    for (int i = 0; i < attached_->GetComponentCount(); ++i)
      if (attached_->GetComponents(i) == c) return false;
    return true;
  });
  if (selection_.empty()) selection_ = {attached_};
  SyncIcons();
  PlaceHandles();
}

void DesignSurface::Select(const std::vector<TComponent*>& components) {
  selection_ = components;
  if (selection_.empty() && attached_) selection_ = {attached_};
  PlaceHandles();
  if (OnSelectionChanged) OnSelectionChanged();
}

void DesignSurface::Changed() {
  if (TFormDesigner* designer = workspace_.CurrentDesigner()) designer->Modified();
  Refresh();
  if (OnSelectionChanged) OnSelectionChanged();
}

// ---- Icons and handles ----------------------------------------------------------------------

void DesignSurface::SyncIcons() {
  for (auto it = icons_.begin(); it != icons_.end();) {
    bool live = false;
    for (int i = 0; i < attached_->GetComponentCount(); ++i)
      if (attached_->GetComponents(i) == it->first) live = true;
    if (live) {
      ++it;
    } else {
      delete it->second;
      it = icons_.erase(it);
    }
  }
  int nextLeft = 8;
  for (int i = 0; i < attached_->GetComponentCount(); ++i) {
    TComponent* c = attached_->GetComponents(i);
    if (dynamic_cast<TControl*>(c) || icons_.count(c)) continue;
    // An icon: a raised square with the palette bitmap of the component's class.
    auto* icon = new TPanel(nullptr);
    icon->SetParent(attached_);
    icon->SetBounds(nextLeft, 8, kIconSize, kIconSize);
    icon->SetCaption("");
    for (const TPaletteEntry& e : PaletteEntries())
      if (e.ComponentClass == c->ClassType() && e.HasBitmap) {
        auto* image = new TImage(icon);
        image->SetParent(icon);
        image->SetBounds(2, 2, kIconSize - 4, kIconSize - 4);
        image->SetCenter(true);
        try {
          image->GetPicture()->GetBitmap()->LoadFromResourceName(e.Module, UpperCase(c->ClassName()));
        } catch (Exception&) {
        }
      }
    if (icon->GetControlCount() == 0) icon->SetCaption(c->ClassName().substr(1, 3));  // no bitmap: the class
    icons_[c] = icon;
    nextLeft += kIconSize + 4;
  }
}

TControl* DesignSurface::ShownBy(TComponent* component) const {
  if (auto* control = dynamic_cast<TControl*>(component)) return control;
  auto it = icons_.find(component);
  return it == icons_.end() ? nullptr : it->second;
}

TRect DesignSurface::FormRect(TControl* control) const {
  TRect r = control->GetBoundsRect();
  TWinControl* parent = control->GetParent();
  if (!parent || parent == attached_) return r;
  TPoint topLeft = attached_->ScreenToClient(parent->ClientToScreen(TPoint{r.left, r.top}));
  return TRect{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
}

void DesignSurface::SetFormRect(TControl* control, const TRect& rect) {
  TPoint topLeft{rect.left, rect.top};
  TWinControl* parent = control->GetParent();
  if (parent && parent != attached_) topLeft = parent->ScreenToClient(attached_->ClientToScreen(topLeft));
  control->SetBounds(topLeft.x, topLeft.y, std::max(1, int(rect.right - rect.left)),
                     std::max(1, int(rect.bottom - rect.top)));
}

void DesignSurface::ClearHandles() {
  for (auto& [handle, grab] : handles_) delete handle;
  handles_.clear();
}

void DesignSurface::PlaceHandles() {
  ClearHandles();
  if (!attached_) return;
  const bool single = selection_.size() == 1;
  for (TComponent* c : selection_) {
    if (c == attached_) continue;
    TControl* shown = ShownBy(c);
    if (!shown) continue;
    TRect r = FormRect(shown);
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    const TPoint at[8] = {{r.left, r.top},  {midX, r.top},     {r.right, r.top}, {r.right, midY},
                          {r.right, r.bottom}, {midX, r.bottom}, {r.left, r.bottom}, {r.left, midY}};
    for (int edge = 0; edge < 8; ++edge) {
      // Handles of one selected control resize it; those of a multiple selection only show it.
      if (!single && edge % 2 == 1) continue;
      auto* handle = new TPanel(nullptr);
      handle->SetParent(attached_);
      handle->SetBevelOuter(bvNone);
      handle->SetColor(single ? clBlack : clGray);
      handle->SetBounds(at[edge].x - kHandleSize / 2, at[edge].y - kHandleSize / 2, kHandleSize, kHandleSize);
      handle->BringToFront();
      // Icons of components that are no controls keep their size.
      handles_[handle] = Grab{single && dynamic_cast<TControl*>(c) ? edge : -1};
    }
  }
}

// ---- Hit testing ----------------------------------------------------------------------------

TControl* DesignSurface::ControlAt(TWinControl* parent, TPoint at) {
  for (int i = parent->GetControlCount() - 1; i >= 0; --i) {
    TControl* c = parent->GetControls(i);
    if (handles_.count(c)) continue;
    TRect r = c->GetBoundsRect();
    if (!Contains(r, at)) continue;
    bool isIcon = false;
    for (auto& [component, icon] : icons_)
      if (icon == c) isIcon = true;
    if (isIcon) return c;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      TPoint inner = w->ScreenToClient(parent->ClientToScreen(at));
      if (TControl* deeper = ControlAt(w, inner)) return deeper;
    }
    return c;
  }
  return nullptr;
}

TComponent* DesignSurface::ComponentAt(TPoint at) {
  TControl* c = ControlAt(attached_, at);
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
  const bool inFrame = onForm || msg.hwnd == frame;
  if (msg.message == WM_KEYDOWN && inFrame) {
    if (msg.wParam == VK_DELETE) {
      DeleteSelection();
      handled = true;
    }
    return;
  }
  if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST || !onForm) return;
  POINT p = MAKEPOINT(msg.lParam);
  MapWindowPoints(msg.hwnd, form, &p, 1);
  TPoint at{p.x, p.y};
  TShiftState shift;
  if (msg.wParam & MK_SHIFT) shift.Include(ssShift);
  if (msg.wParam & MK_CONTROL) shift.Include(ssCtrl);
  handled = true;
  switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const bool quick = msg.time - lastDownTime_ <= GetDoubleClickTime() && std::abs(at.x - lastDown_.x) <= 4 &&
                         std::abs(at.y - lastDown_.y) <= 4;
      const bool doubleClick = msg.message == WM_LBUTTONDBLCLK || quick;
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

void DesignSurface::MouseDown(TPoint at, TShiftState shift, bool doubleClick) {
  ::SetFocus(frame_->GetHandle());
  // A handle of the one selected control: resize it.
  for (auto& [handle, grab] : handles_)
    if (grab.edge >= 0 && Contains(handle->GetBoundsRect(), at)) {
      drag_ = Drag::Resize;
      dragEdge_ = grab.edge;
      dragStart_ = at;
      dragMoved_ = false;
      dragOriginal_ = {{ShownBy(selection_.front()), FormRect(ShownBy(selection_.front()))}};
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
    try {
      auto editor = GetComponentEditor(target, workspace_.Designer());
      editor->Edit();
    } catch (Exception& e) {
      MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
    }
    Refresh();
    if (OnSelectionChanged) OnSelectionChanged();
    return;
  }
  const bool selected = std::find(selection_.begin(), selection_.end(), target) != selection_.end();
  if (shift.Contains(ssShift) && target != attached_) {
    std::erase(selection_, attached_);
    if (selected) std::erase(selection_, target);
    else selection_.push_back(target);
    Select(selection_);
    return;
  }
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
  dragMoved_ = true;
  ClearHandles();
  if (drag_ == Drag::Move) {
    for (auto& [control, original] : dragOriginal_)
      SetFormRect(control, TRect{original.left + dx, original.top + dy, original.right + dx, original.bottom + dy});
    return;
  }
  auto& [control, r] = dragOriginal_.front();
  TRect n = r;
  const int e = dragEdge_;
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
  // Icons of components that are no controls move on the form only: nothing to save.
  bool controlMoved = false;
  for (auto& [control, original] : dragOriginal_)
    for (TComponent* c : selection_)
      if (c == control) controlMoved = true;
  dragOriginal_.clear();
  if (dragMoved_ && controlMoved) Changed();
  else PlaceHandles();
}

void DesignSurface::RightClick(TPoint at, TPoint screen) {
  TComponent* target = ComponentAt(at);
  if (std::find(selection_.begin(), selection_.end(), target) == selection_.end()) Select({target});
  verbs_->GetItems()->Clear();
  verbEditor_ = GetComponentEditor(target, workspace_.Designer());
  for (int i = 0; i < verbEditor_->GetVerbCount(); ++i) {
    auto* item = new TMenuItem(verbs_);
    item->SetCaption(verbEditor_->GetVerb(i));
    item->SetTag(i);
    item->OnClick = TNotifyEvent(this, &DesignSurface::VerbClick);
    verbs_->GetItems()->Add(item);
  }
  if (verbs_->GetItems()->GetCount() > 0) verbs_->Popup(screen.x, screen.y);
}

void DesignSurface::VerbClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || !verbEditor_) return;
  try {
    verbEditor_->ExecuteVerb(item->GetTag());
  } catch (Exception& e) {
    MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
  }
  Refresh();
  if (OnSelectionChanged) OnSelectionChanged();
}

void DesignSurface::DeleteSelection() {
  std::vector<TComponent*> doomed;
  for (TComponent* c : selection_)
    if (c != attached_) doomed.push_back(c);
  if (doomed.empty()) return;
  ClearHandles();
  selection_ = {attached_};
  for (TComponent* c : doomed) {
    auto icon = icons_.find(c);
    if (icon != icons_.end()) {
      delete icon->second;
      icons_.erase(icon);
    }
    // A control freed with its parent (deleted before it) is gone already.
    bool live = false;
    for (int i = 0; i < attached_->GetComponentCount(); ++i)
      if (attached_->GetComponents(i) == c) live = true;
    if (live) delete c;
  }
  Changed();
}

void DesignSurface::DropComponent(const std::string& className, TPoint at) {
  TClass cls = GetClass(className);
  // The container under the click becomes the parent.
  TWinControl* container = attached_;
  for (TControl* c = ControlAt(attached_, at); c; c = c->GetParent()) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (w && w != attached_ && w->GetOwnerComponent() == attached_ &&
        w->GetControlStyle().Contains(csAcceptsControls)) {
      container = w;
      break;
    }
  }
  TComponent* dropped = nullptr;
  try {
    dropped = workspace_.Designer()->CreateComponent(cls, "", at.x, at.y);
  } catch (Exception& e) {
    MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
    return;
  }
  if (auto* control = dynamic_cast<TControl*>(dropped); control && container != attached_) {
    TPoint inner = container->ScreenToClient(attached_->ClientToScreen(at));
    control->SetParent(container);
    control->SetBounds(inner.x, inner.y, control->GetWidth(), control->GetHeight());
  }
  if (OnDropped) OnDropped();
  SyncIcons();
  if (!dynamic_cast<TControl*>(dropped))
    if (TControl* icon = ShownBy(dropped)) icon->SetBounds(at.x, at.y, kIconSize, kIconSize);
  Select({dropped});
}

}  // namespace idehost
