// TQZAppBar: a small borderless tool window (TQZAppBarForm) registered as a desktop
// application bar, docked to one screen edge, dragged by the user to another, with the
// controls placed on it lined up.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/TypInfo.h>
#include <vcl/Forms.h>
#include <shell/ShellApi.h>

class TPopupMenu;
class TCanvas;
class TControl;
class TQZAppBar;

enum TAppBarOrientation : Byte { aboBottom, aboLeft, aboRight, aboTop };
ENUM_TYPE_INFO(TAppBarOrientation, aboBottom, aboLeft, aboRight, aboTop)

using TAppBarPaintEvent = TEvent<void(TQZAppBar* Sender, TCanvas* Canvas)>;
using TSpaceControlEvent = TEvent<void(TQZAppBar* Sender, TControl* Control, int& X, int& Y)>;

// The callback message of the bar window.
constexpr UINT WM_APPBAR_CALLBACK = 6125;

class TQZAppBarForm : public TForm {
  DECLARE_CLASS(TQZAppBarForm, TForm)
public:
  TQZAppBarForm(TComponent* owner, TQZAppBar* bar);
  ~TQZAppBarForm() override;

  bool Registered() const { return registered_; }
  bool Dragging() const { return dragging_; }
  const APPBARDATA& Data() const { return data_; }

  void Register();
  void Unregister();
  void Reposition(bool fixWithShell = true);
  void LineUp();

protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;

private:
  friend class TQZAppBar;
  void ZOrder(bool topmost);
  TQZAppBar* bar_;
  // One record per bar form, reused by every registration.
  APPBARDATA data_{};
  bool registered_ = false;
  bool dragging_ = false;
  bool rightPressed_ = false;
  bool clickTimer_ = false;
  DWORD clickPos_ = 0;
};

class TQZAppBar : public TComponent {
  DECLARE_CLASS(TQZAppBar, TComponent)
public:
  explicit TQZAppBar(TComponent* owner);
  ~TQZAppBar() override;

  TAppBarOrientation GetOrientation() const { return orientation_; }
  void SetOrientation(TAppBarOrientation value);
  bool GetActive() const { return active_; }
  void SetActive(bool value);
  SmallInt GetSpacing() const { return spacing_; }
  void SetSpacing(SmallInt value);
  SmallInt GetBarHeight() const { return barHeight_; }
  void SetBarHeight(SmallInt value);
  SmallInt GetBarWidth() const { return barWidth_; }
  void SetBarWidth(SmallInt value);
  TPopupMenu* GetPopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* value) { popupMenu_ = value; }
  // The component's own menu is not written to form files, only another one.
  bool IsPopupMenuStored() const;
  TQZAppBarForm* GetForm() const { return form_; }

  // Moves the control onto the bar window (which then frees it) and lines the controls up.
  void AddControl(TControl* control);

  // The shell's edge of an orientation: bottom 3, left 0, right 2, top 1.
  static UINT Edge(TAppBarOrientation orientation);

  TAppBarPaintEvent OnAppBarPaint;
  TNotifyEvent OnOrientationChange;
  TNotifyEvent OnRightClick, OnRightDblClick;
  TSpaceControlEvent OnSpaceControl;

private:
  friend class TQZAppBarForm;
  void ChangeOrientation(TAppBarOrientation value, bool fixWithShell);
  TAppBarOrientation orientation_ = aboBottom;
  bool active_ = false;
  SmallInt spacing_ = 2;
  SmallInt barHeight_ = 32;
  SmallInt barWidth_ = 32;
  TPopupMenu* popupMenu_ = nullptr;
  TQZAppBarForm* form_ = nullptr;
};
