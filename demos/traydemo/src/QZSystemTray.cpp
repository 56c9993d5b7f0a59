/*
 * Puts an icon in the taskbar tray and turns the mouse messages the shell sends back into click
 * events. Setters change a field, FillData rebuilds the whole shell record from the fields, and
 * UpdateShell hands that record to the shell if the icon is active, so FillData has to run first.
 * A timer advances the frames in the animated state, while a hidden window's WndProc receives the
 * mouse messages and the click timer. At design time there is no window, and nothing reaches the
 * shell.
 */
#include <traydemo/QZTray95.h>

#include <algorithm>
#include <cstring>

#include <classes/Published.h>
#include <gdi/Graphic.h>
#include <rtl/StringList.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Menus.h>
#include <vcl/UtilityWindow.h>
#include <win/Windows.h>

IMPLEMENT_CLASS(TQZSystemTray) {
  Published<&TQZSystemTray::GetActive, &TQZSystemTray::SetActive>("Active", false);
  Published<&TQZSystemTray::GetState, &TQZSystemTray::SetState>("State", tsEnabled);
  Published<&TQZSystemTray::GetShowHint, &TQZSystemTray::SetShowHint>("ShowHint", false);
  Published<&TQZSystemTray::GetHint, &TQZSystemTray::SetHint>("Hint");
  Published<&TQZSystemTray::GetEnabledIcon, &TQZSystemTray::SetEnabledIcon>("EnabledIcon");
  Published<&TQZSystemTray::GetDisabledIcon, &TQZSystemTray::SetDisabledIcon>("DisabledIcon");
  Published<&TQZSystemTray::GetAnimationDelay, &TQZSystemTray::SetAnimationDelay>("AnimationDelay", Word(500));
  Published<&TQZSystemTray::GetIconList, &TQZSystemTray::SetIconList>("IconList");
  // IconList is published before IconIndex because SetIconIndex ignores a value that is not below
  // the list's count: an index of 1 read from a form ahead of its two frames would be lost.
  Published<&TQZSystemTray::GetIconIndex, &TQZSystemTray::SetIconIndex>("IconIndex", Word(0));
  Published<&TQZSystemTray::GetPopupMenu, &TQZSystemTray::SetPopupMenu>("PopupMenu")
      .Stored<&TQZSystemTray::IsPopupMenuStored>();
  Published<&TQZSystemTray::OnClick>("OnClick");
  Published<&TQZSystemTray::OnDblClick>("OnDblClick");
  Published<&TQZSystemTray::OnRightClick>("OnRightClick");
  Published<&TQZSystemTray::OnRightDblClick>("OnRightDblClick");
  Published<&TQZSystemTray::OnStateChange>("OnStateChange");
  Published<&TQZSystemTray::OnAnimation>("OnAnimation");
}

// The menu made in the constructor has this component as owner and is not written to a form; a
// menu owned by another component is.
bool TQZSystemTray::IsPopupMenuStored() const { return popupMenu_ && popupMenu_->GetOwner() != this; }

namespace {
constexpr UINT_PTR kClickTimer = 1;
// The version 1 record has room for 64 tip characters, so 63 leave one for the terminating zero.
constexpr size_t kTipChars = 63;
}  // namespace

TQZSystemTray::TQZSystemTray(TComponent* owner) : TComponent(owner) {
  enabledIcon_ = new TIcon();
  enabledIcon_->OnChange = TNotifyEvent(this, &TQZSystemTray::IconChanged);
  disabledIcon_ = new TIcon();
  disabledIcon_->OnChange = TNotifyEvent(this, &TQZSystemTray::IconChanged);
  workIcon_ = new TIcon();
  iconList_ = new TStringList();
  timer_ = new TTimer(this);
  timer_->SetEnabled(false);
  timer_->OnTimer = TNotifyEvent(this, &TQZSystemTray::Animate);
  popupMenu_ = new TPopupMenu(this);
  if (!Designing()) {
    window_ = AllocateHWnd([this](TMessage& message) { WndProc(message); });
    FillData();
  }
}

// The icon leaves the tray before its window is destroyed, because the shell identifies it by
// window and id. timer_ and popupMenu_ are not deleted here: this component owns them, and
// TComponent frees them.
TQZSystemTray::~TQZSystemTray() {
  timer_->SetEnabled(false);
  if (window_ && clickTimer_) KillTimer(window_, kClickTimer);
  clickTimer_ = false;
  if (!Designing()) {
    if (active_) Shell_NotifyIcon(NIM_DELETE, &data_);
    DeallocateHWnd(window_);
    window_ = nullptr;
  }
  delete iconList_;
  delete workIcon_;
  delete disabledIcon_;
  delete enabledIcon_;
}

TStrings* TQZSystemTray::GetIconList() const { return iconList_; }

void TQZSystemTray::FillData() {
  if (Designing()) return;
  // Starting from a zeroed record puts a zero after the tip copied below, and leaves hIcon null
  // when the animated state has no valid frame.
  data_ = NOTIFYICONDATA();
  data_.cbSize = NOTIFYICONDATA_V1_SIZE;
  data_.hWnd = window_;
  data_.uID = 1;
  data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data_.uCallbackMessage = WM_TRAYICON_CALLBACK;
  switch (state_) {
    case tsEnabled:
      data_.hIcon = enabledIcon_->GetHandle();
      break;
    case tsDisabled:
      data_.hIcon = disabledIcon_->GetHandle();
      break;
    case tsAnimated:
      // No valid frame gives the shell no icon (never an invalid handle).
      if (iconIndex_ < iconList_->GetCount()) {
        try {
          workIcon_->LoadFromFile(iconList_->Get(iconIndex_));
        } catch (...) {
          // A missing frame stops the animation first, so the error is reported once and
          // not on every tick.
          StopAnimation();
          throw;
        }
        data_.hIcon = workIcon_->GetHandle();
      }
      break;
  }
  if (showHint_ && !hint_.empty() && state_ != tsDisabled) {
    size_t n = std::min(hint_.size(), kTipChars);
    std::memcpy(data_.szTip, hint_.data(), n);
  }
}

void TQZSystemTray::UpdateShell() {
  if (Designing()) return;
  // With no frames the shell is not called and keeps the icon it already shows.
  if (state_ == tsAnimated && iconList_->GetCount() == 0) return;
  if (active_ && !Shell_NotifyIcon(NIM_MODIFY, &data_)) throw ESystemTrayError("Error modifying icon on taskbar");
}

void TQZSystemTray::SetActive(bool value) {
  if (active_ == value) return;
  if (Designing()) {
    active_ = value;
    return;
  }
  if (value) {
    FillData();
    // active_ changes only after this succeeds, so a failed add leaves the component inactive and
    // a later SetActive(true) tries again.
    if (!Shell_NotifyIcon(NIM_ADD, &data_)) throw ESystemTrayError("Error adding icon to taskbar");
  } else {
    Shell_NotifyIcon(NIM_DELETE, &data_);
  }
  active_ = value;
}

void TQZSystemTray::StopAnimation() { timer_->SetEnabled(false); }

void TQZSystemTray::SetState(TTrayState value) {
  if (state_ == value) return;
  if (state_ == tsAnimated) StopAnimation();
  state_ = value;
  if (state_ == tsAnimated) {
    timer_->SetInterval(animationDelay_);
    timer_->OnTimer = TNotifyEvent(this, &TQZSystemTray::Animate);
    timer_->SetEnabled(true);
    // FillData below loads the frame at this index, so it goes back to 0 first.
    iconIndex_ = 0;
  }
  FillData();
  UpdateShell();
  if (OnStateChange) OnStateChange(this);
}

void TQZSystemTray::SetShowHint(bool value) {
  if (showHint_ == value) return;
  showHint_ = value;
  FillData();
  UpdateShell();
}

void TQZSystemTray::SetHint(const std::string& value) {
  if (hint_ == value) return;
  hint_ = value;
  FillData();
  if (showHint_) UpdateShell();
}

// Assign changes the component's own icon, whose OnChange then runs IconChanged to refresh the
// tray.
void TQZSystemTray::SetEnabledIcon(TIcon* value) { enabledIcon_->Assign(value); }
void TQZSystemTray::SetDisabledIcon(TIcon* value) { disabledIcon_->Assign(value); }

void TQZSystemTray::IconChanged(TObject* sender) {
  if (Designing()) return;
  if ((sender == enabledIcon_ && state_ == tsEnabled) || (sender == disabledIcon_ && state_ == tsDisabled)) {
    FillData();
    UpdateShell();
  }
}

void TQZSystemTray::SetAnimationDelay(Word value) {
  if (animationDelay_ == value) return;
  animationDelay_ = value;
  if (state_ == tsAnimated) {
    timer_->SetInterval(animationDelay_);
    // This also restarts an animation that a missing frame had stopped, since state_ is still
    // tsAnimated then.
    timer_->SetEnabled(true);
  }
}

void TQZSystemTray::SetIconList(TStrings* value) { iconList_->Assign(value); }

void TQZSystemTray::SetIconIndex(Word value) {
  if (iconIndex_ == value || value >= iconList_->GetCount()) return;
  iconIndex_ = value;
  if (state_ == tsAnimated) {
    FillData();
    UpdateShell();
  }
}

void TQZSystemTray::Animate(TObject*) {
  if (Designing()) return;
  // With three frames the index goes 0, 1, 2; the next step, 3, is out of range and becomes 1.
  ++iconIndex_;
  // After the last frame the animation goes on from the second (the first is shown only as
  // it starts); a single frame stays on frame 0.
  if (iconIndex_ >= iconList_->GetCount()) iconIndex_ = iconList_->GetCount() > 1 ? 1 : 0;
  FillData();
  UpdateShell();
  if (OnAnimation) OnAnimation(this);
}

void TQZSystemTray::WndProc(TMessage& message) {
  if (state_ == tsDisabled) {
    message.Result = DefWindowProc(window_, message.Msg, message.WParam, message.LParam);
    return;
  }
  auto stopClickTimer = [this] {
    if (clickTimer_) {
      KillTimer(window_, kClickTimer);
      clickTimer_ = false;
    }
  };
  if (message.Msg == WM_TRAYICON_CALLBACK) {
    switch (UINT(message.LParam)) {
      case WM_LBUTTONDOWN:
        leftPressed_ = true;
        break;
      case WM_RBUTTONDOWN:
        rightPressed_ = true;
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        bool right = UINT(message.LParam) == WM_RBUTTONUP;
        bool& pressed = right ? rightPressed_ : leftPressed_;
        stopClickTimer();
        // A release counts only after a recorded press. The second press of a double click arrives
        // as a DBLCLK message and records none, so the release that ends it starts no timer and no
        // single click follows.
        if (pressed) {
          SetTimer(window_, kClickTimer, GetDoubleClickTime(), nullptr);
          clickTimer_ = true;
          pendingRight_ = right;
          // The pointer may move before the timer fires, so the menu's place is kept now.
          clickPos_ = GetMessagePos();
          pressed = false;
        }
        break;
      }
      case WM_LBUTTONDBLCLK:
        stopClickTimer();
        if (OnDblClick) OnDblClick(this);
        break;
      case WM_RBUTTONDBLCLK:
        stopClickTimer();
        if (OnRightDblClick) OnRightDblClick(this);
        break;
      default:
        break;
    }
    return;
  }
  if (message.Msg == WM_TIMER && message.WParam == kClickTimer) {
    // KillTimer leaves a WM_TIMER that is already queued, so a cancelled click can still arrive
    // here.
    if (!clickTimer_) return;
    stopClickTimer();
    if (!pendingRight_) {
      if (OnClick) OnClick(this);
    } else {
      if (OnRightClick) OnRightClick(this);
      // The casts to short keep the sign: on a monitor left of the primary one, a low word of
      // 0xFFF6 means -10.
      if (popupMenu_) popupMenu_->Popup(short(LOWORD(clickPos_)), short(HIWORD(clickPos_)));
    }
    return;
  }
  message.Result = DefWindowProc(window_, message.Msg, message.WParam, message.LParam);
}
