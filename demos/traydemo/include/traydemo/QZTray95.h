// TQZSystemTray: an icon in the taskbar's notification area with three states (enabled,
// disabled, animated from a list of icon files), a tooltip, single and double clicks of
// either button told apart, and a popup menu on a single right click.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/TypInfo.h>
#include <rtl/Exceptions.h>
#include <shell/ShellApi.h>

#include <memory>
#include <string>

class TIcon;
class TStringList;
class TStrings;
class TTimer;
class TPopupMenu;
struct TMessage;

enum TTrayState : Byte { tsEnabled, tsDisabled, tsAnimated };
ENUM_TYPE_INFO(TTrayState, tsEnabled, tsDisabled, tsAnimated)

class ESystemTrayError : public Exception {
public:
  using Exception::Exception;
};

// The callback message the tray icon's utility window receives.
constexpr UINT WM_TRAYICON_CALLBACK = 6025;

class TQZSystemTray : public TComponent {
  DECLARE_CLASS(TQZSystemTray, TComponent)
public:
  explicit TQZSystemTray(TComponent* owner);
  ~TQZSystemTray() override;

  bool GetActive() const { return active_; }
  void SetActive(bool value);
  TTrayState GetState() const { return state_; }
  void SetState(TTrayState value);
  bool GetShowHint() const { return showHint_; }
  void SetShowHint(bool value);
  const std::string& GetHint() const { return hint_; }
  void SetHint(const std::string& value);
  TIcon* GetEnabledIcon() const { return enabledIcon_; }
  void SetEnabledIcon(TIcon* value);
  TIcon* GetDisabledIcon() const { return disabledIcon_; }
  void SetDisabledIcon(TIcon* value);
  Word GetAnimationDelay() const { return animationDelay_; }
  void SetAnimationDelay(Word value);
  TStrings* GetIconList() const;
  void SetIconList(TStrings* value);
  Word GetIconIndex() const { return iconIndex_; }
  void SetIconIndex(Word value);
  TPopupMenu* GetPopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* value) { popupMenu_ = value; }
  // The component's own menu is not written to form files, only another one.
  bool IsPopupMenuStored() const;

  TNotifyEvent OnClick, OnDblClick, OnRightClick, OnRightDblClick, OnStateChange, OnAnimation;

  // The utility window that receives the tray's callback (null at design time).
  HWND GetWindowHandle() const { return window_; }
  // The icon record as last filled (for tests and the shell).
  const NOTIFYICONDATA& GetIconData() const { return data_; }

private:
  void FillData();
  void UpdateShell();
  void IconChanged(TObject* sender);
  void Animate(TObject* sender);
  void StopAnimation();
  void WndProc(TMessage& message);
  bool Designing() const { return GetComponentState().Contains(csDesigning); }

  bool active_ = false;
  TTrayState state_ = tsEnabled;
  bool showHint_ = false;
  std::string hint_;
  TIcon* enabledIcon_ = nullptr;
  TIcon* disabledIcon_ = nullptr;
  TIcon* workIcon_ = nullptr;
  TStringList* iconList_ = nullptr;
  Word animationDelay_ = 500;
  Word iconIndex_ = 0;
  TTimer* timer_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  NOTIFYICONDATA data_{};
  HWND window_ = nullptr;
  bool clickTimer_ = false;
  bool leftPressed_ = false;
  bool rightPressed_ = false;
  bool pendingRight_ = false;
  DWORD clickPos_ = 0;
};
