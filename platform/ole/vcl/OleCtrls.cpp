// The OLE control holder of the control layer.
#include <ole/OleCtrls.h>

#include <classes/Published.h>
#include <vcl/ControlMessages.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <win/Input.h>
#include <win/Menus.h>
#include <win/Messages.h>
#include <win/Window.h>

IMPLEMENT_CLASS(TOleControl) {}

// The client site: the holder's window, its user mode, and the menu offered for merging.
class TOleControl::TSite : public ole::TRefCounted, public IOleClientSite {
public:
  // The pointer to the holder is not counted. The control may keep the site longer than the holder
  // lives, so each method has to expect null after Detach.
  explicit TSite(TOleControl* owner) : owner_(owner) {}
  OLE_IUNKNOWN_IMPL
  void Detach() { owner_ = nullptr; }
  HRESULT GetContainerWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = owner_ ? owner_->GetHandle() : nullptr;
    return owner_ ? S_OK : E_FAIL;
  }
  // User mode is the opposite of design mode. It is the one ambient property answered; others are
  // reported as not found.
  HRESULT GetAmbientProperty(DISPID id, VARIANT* value) override {
    if (!value) return E_POINTER;
    if (id != DISPID_AMBIENT_USERMODE || !owner_) return DISP_E_MEMBERNOTFOUND;
    *value = ole::MakeBool(!owner_->designMode_);
    return S_OK;
  }
  HRESULT OnMenuForMerging(void* menu) override {
    if (owner_) owner_->MergeMenu(static_cast<HMENU>(menu));
    return S_OK;
  }

private:
  // The cast picks the interface part of the object. A void pointer loses its type, so an
  // unadjusted this could point at the counting base instead.
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) return static_cast<IOleClientSite*>(this);
    return nullptr;
  }
  TOleControl* owner_;
};

// The event sink: every event to OnOleEvent, arguments in their natural order.
class TOleControl::TSink : public ole::TRefCounted, public IDispatch {
public:
  explicit TSink(TOleControl* owner) : owner_(owner) {}
  OLE_IUNKNOWN_IMPL
  void Detach() { owner_ = nullptr; }
  HRESULT GetTypeInfoCount(unsigned* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const std::string*, unsigned, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, const IID&, LCID, Word, DISPPARAMS* params, VARIANT*, EXCEPINFO*, unsigned*) override {
    // An event with no handler, or one arriving after Detach, still counts as delivered.
    if (!owner_ || !owner_->OnOleEvent) return S_OK;
    std::vector<VARIANT*> args;
    // DISPPARAMS stores arguments last first, so three arguments are pushed from rgvarg[2], [1],
    // [0]. The pointers lead into the caller's array and must not be kept after the handler
    // returns.
    for (unsigned i = params ? params->cArgs : 0; i > 0; --i) args.push_back(&params->rgvarg[i - 1]);
    owner_->OnOleEvent(id, args);
    return S_OK;
  }

private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_IDispatch) return static_cast<IDispatch*>(this);
    return nullptr;
  }
  TOleControl* owner_;
};

TOleControl::TOleControl(TComponent* owner) : TWinControl(owner) {
  SetBounds(GetLeft(), GetTop(), 200, 100);
}

TOleControl::~TOleControl() { DestroyControl(); }

// Replaces the present control with a new one, connected to site and sink before it is activated.
// The old control goes first, so after a failure the holder is empty. The before callback runs
// once events are connected but ahead of activation, which lets it set properties the control
// should start with.
bool TOleControl::CreateControl(const std::string& progId, const std::function<void(IDispatch*)>& before) {
  DestroyControl();
  CLSID clsid;
  // A leading brace marks class id text; anything else is looked up as a program id.
  if (FAILED(progId.starts_with("{") ? CLSIDFromString(progId, clsid) : CLSIDFromProgID(progId, clsid))) return false;
  IDispatch* object = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object))))
    return false;
  object_ = object;
  site_ = new TSite(this);
  sink_ = new TSink(this);
  // The site has to be in place before DoVerb, because activation is when a control asks for its
  // container window and user mode.
  if (auto ole = QueryAs<IOleObject>(object_, IID_IOleObject)) ole->SetClientSite(site_);
  // The event interface is the one the control's connection point names.
  if (auto point = QueryAs<IConnectionPoint>(object_, IID_IConnectionPoint)) {
    IID events{};
    auto container = QueryAs<IConnectionPointContainer>(object_, IID_IConnectionPointContainer);
    if (SUCCEEDED(point->GetConnectionInterface(&events)) && container &&
        SUCCEEDED(container->FindConnectionPoint(events, &point_)) &&
        FAILED(point_->Advise(static_cast<IDispatch*>(sink_), &cookie_))) {
      // Dropping the point here keeps DestroyControl from calling Unadvise with a cookie that was
      // never handed out. The control then runs on without events.
      point_->Release();
      point_ = nullptr;
    }
  }
  if (before) before(object_);
  std::int32_t rect[4] = {0, 0, GetClientWidth(), GetClientHeight()};
  auto ole = QueryAs<IOleObject>(object_, IID_IOleObject);
  if (!ole || FAILED(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, GetHandle(), rect))) {
    DestroyControl();
    return false;
  }
  return true;
}

// Takes things down in reverse: menu, events, control, then site and sink. Each pointer is nulled
// once released, so a repeated call, or one after a half-finished CreateControl, finds nothing
// left to do.
void TOleControl::DestroyControl() {
  UnmergeMenu();
  if (point_) {
    point_->Unadvise(cookie_);
    point_->Release();
    point_ = nullptr;
  }
  if (object_) {
    if (auto ole = QueryAs<IOleObject>(object_, IID_IOleObject)) {
      ole->Close();
      ole->SetClientSite(nullptr);
    }
    object_->Release();
    object_ = nullptr;
  }
  // Detach comes before Release because the control may still hold references; a late call then
  // meets a null owner and not a destroyed holder.
  if (site_) site_->Detach(), site_->Release(), site_ = nullptr;
  if (sink_) sink_->Detach(), sink_->Release(), sink_ = nullptr;
}

// Takes the holder's first child window as the control's. It may be null, so callers test the
// result.
HWND TOleControl::GetControlWindow() const {
  if (!HandleAllocated()) return nullptr;
  return GetWindow(const_cast<TOleControl*>(this)->GetHandle(), GW_CHILD);
}

void TOleControl::SetDesignMode(bool value) {
  if (value == designMode_) return;
  // The flag changes before the notice goes out, since the control may answer by asking the site
  // for the user mode, which reads this flag.
  designMode_ = value;
  // The control makes its window again in the new mode; a new offer replaces the merged menu.
  UnmergeMenu();
  if (auto control = QueryAs<IOleControl>(object_, IID_IOleControl))
    control->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
}

HRESULT TOleControl::ShowProperties() {
  auto ole = QueryAs<IOleObject>(object_, IID_IOleObject);
  return ole ? ole->DoVerb(OLEIVERB_PROPERTIES, GetHandle(), nullptr) : E_FAIL;
}

void TOleControl::WndProc(TMessage& message) {
  // A key for the control's window (the control layer hands it to its nearest control, this
  // one): the control translates it first (a Tab it wants, the keys its window uses).
  if ((message.Msg == CN_KEYDOWN || message.Msg == CN_SYSKEYDOWN) && object_) {
    HWND w = GetControlWindow();
    auto active = QueryAs<IOleInPlaceActiveObject>(object_, IID_IOleInPlaceActiveObject);
    // Requires the focus on the control's own window; with the focus on a window inside it, the
    // key takes the inherited path.
    if (w && active && GetFocus() == w) {
      MSG m{};
      m.hwnd = w;
      // CN_ messages are the window messages shifted by CN_BASE, so subtracting it turns
      // CN_KEYDOWN back into WM_KEYDOWN.
      m.message = message.Msg - CN_BASE;
      m.wParam = message.WParam;
      m.lParam = message.LParam;
      if (active->TranslateAccelerator(&m) == S_OK) {
        message.Result = 1;
        return;
      }
    }
  }
  // The control's window asks its parent for colours: reflected to it, as containers do.
  if (message.Msg >= WM_CTLCOLORMSGBOX && message.Msg <= WM_CTLCOLORSTATIC && message.LParam &&
      HWND(message.LParam) == GetControlWindow()) {
    // The control's answer, a brush, goes back as the result of the original colour request.
    message.Result = SendMessage(HWND(message.LParam), OCM__BASE + message.Msg, message.WParam, message.LParam);
    return;
  }
  inherited::WndProc(message);
}

void TOleControl::Resize() {
  inherited::Resize();
  if (HWND w = GetControlWindow()) MoveWindow(w, 0, 0, GetClientWidth(), GetClientHeight(), TRUE);
}

// Each drop-down of the offered menu becomes an item of the form's main menu.
void TOleControl::MergeMenu(HMENU menu) {
  // Runs ahead of the checks, so an offer of null or of an invalid menu simply withdraws the
  // merged items.
  UnmergeMenu();
  auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this));
  if (!form || !IsMenu(menu)) return;
  TMainMenu* main = form->GetMenu();
  if (!main) {
    // The form owns this menu, and it stays in place when the merged items are removed later.
    main = new TMainMenu(form);
    form->SetMenu(main);
  }
  mergedMenu_ = menu;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    HMENU sub = GetSubMenu(menu, i);
    // Entries without a drop-down are skipped, so the tag below records the position in the
    // offered menu. With drop-downs at 0 and 2, the second merged item has tag 2.
    if (!sub) continue;
    TMenuItem* top = NewItem(GetMenuString(menu, UINT(i), MF_BYPOSITION), 0, false, true,
                             TNotifyEvent(this, &TOleControl::TopItemClick));
    top->SetTag(i);
    // Separators are added too, which keeps index k the same in both menus; TopItemClick depends
    // on that.
    for (int k = 0; k < GetMenuItemCount(sub); ++k) {
      UINT state = GetMenuState(sub, UINT(k), MF_BYPOSITION);
      std::string text = (state & MF_SEPARATOR) ? std::string("-") : GetMenuString(sub, UINT(k), MF_BYPOSITION);
      TMenuItem* item = NewItem(text, 0, state & MF_CHECKED, !(state & MF_GRAYED),
                                TNotifyEvent(this, &TOleControl::MenuItemClick));
      item->SetTag(Integer(GetMenuItemID(sub, k)));
      top->Add(item);
    }
    main->GetItems()->Add(top);
    merged_.push_back(top);
  }
}

void TOleControl::UnmergeMenu() {
  for (TMenuItem* item : merged_) delete item;
  merged_.clear();
  mergedMenu_ = nullptr;
}

// Opening a merged drop-down: its items take the states the control's menu has now.
void TOleControl::TopItemClick(TObject* sender) {
  auto* top = static_cast<TMenuItem*>(sender);
  HWND w = GetControlWindow();
  // The offered menu is only remembered, not owned. The control may have destroyed it since, hence
  // the IsMenu test.
  HMENU sub = IsMenu(mergedMenu_) ? GetSubMenu(mergedMenu_, top->GetTag()) : nullptr;
  if (!w || !sub) return;
  // Sent, not posted: the control must have updated its menu before the loop reads the states.
  SendMessage(w, WM_INITMENUPOPUP, WPARAM(sub), 0);
  // Bounded by both counts, as the control may have added or removed items since the merge.
  for (int k = 0; k < top->GetCount() && k < GetMenuItemCount(sub); ++k) {
    UINT state = GetMenuState(sub, UINT(k), MF_BYPOSITION);
    top->GetItems(k)->SetEnabled(!(state & MF_GRAYED));
    top->GetItems(k)->SetChecked(state & MF_CHECKED);
  }
}

void TOleControl::MenuItemClick(TObject* sender) {
  // Posting lets this click finish before the command runs, which matters if the command offers a
  // new menu and so deletes the sender. The mask leaves the id in the low word and 0 in the high
  // word, the form of a menu command.
  if (HWND w = GetControlWindow()) PostMessage(w, WM_COMMAND, WPARAM(static_cast<TMenuItem*>(sender)->GetTag() & 0xFFFF), 0);
}
