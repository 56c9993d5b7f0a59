// TkvForm: restyles a form's title bar and frame without changing the form. It takes over the
// form's window procedure (TkvBaseSubClass) and paints the non-client area itself: a gradient
// caption with the icon and a caption whose first words are italic, 3-D effects for the
// frame, caption bar and caption text, its own caption buttons (roll-up, context help, start,
// user-defined letter buttons), rolling the form up to its caption, size limits and context
// help for the form's controls.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/TypInfo.h>
#include <gdi/Geometry.h>
#include <rtl/Exceptions.h>
#include <vcl/ControlMessages.h>

#include <memory>
#include <string>
#include <vector>

class TBitmap;
class TCanvas;
class TFont;
class TStrings;
class TStringList;
class TControl;
class TWinControl;
class TCustomForm;
class TGradient;
class TTimer;
class TkvForm;

RTL_DECLARE_EXCEPTION(ENotOwnerError, Exception)
RTL_DECLARE_EXCEPTION(EDuplicationError, Exception)
RTL_DECLARE_EXCEPTION(EMinSizeError, Exception)

enum T3DEffect { kv3Normal, kv3Flat, kv3Raised, kv3Inset, kv3Ridged, kv3Grooved, kv3Shadow };
ENUM_TYPE_INFO(T3DEffect, kv3Normal, kv3Flat, kv3Raised, kv3Inset, kv3Ridged, kv3Grooved, kv3Shadow)
enum TkvfOption { kvfActiveGradient, kvfInactiveGradient, kvfMinMax };
ENUM_TYPE_INFO(TkvfOption, kvfActiveGradient, kvfInactiveGradient, kvfMinMax)
using TkvfOptions = SetOf<TkvfOption>;
enum TCaptionButton { kvbRollUp, kvbHelp, kvbStart, kvbCustom };
ENUM_TYPE_INFO(TCaptionButton, kvbRollUp, kvbHelp, kvbStart, kvbCustom)
using TCaptionButtons = SetOf<TCaptionButton>;

using TButtonClickEvent = TEvent<void(TObject* Sender, const std::string& Caption)>;
using THelpSelectEvent = TEvent<void(TObject* Sender, TControl* Control, int ContextID, bool& Cancel)>;

// Takes over a window's procedure for the component; Unhook gives it back.
// The internal event of the subclassing base: the component and the message it handles.
using TkvSubClassEvent = TEvent<void(TObject* Sender, TMessage& Message)>;

class TkvBaseSubClass : public TComponent {
  DECLARE_CLASS(TkvBaseSubClass, TComponent)
public:
  explicit TkvBaseSubClass(TComponent* owner);
  ~TkvBaseSubClass() override;

  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool value);
  HWND GetHandle() const { return handle_; }
  void SetHandle(HWND value);
  TWinControl* GetControl() const { return control_; }
  void SetControl(TWinControl* value);
  bool IsHooked() const { return hooked_; }

  void Hook();
  void Unhook();
  // The message handling: the base passes the message to the previous procedure.
  virtual void WndProc(TMessage& message);
  // Raises the internal two-argument event for a message; descendants call it where they want
  // it (the caption decoration does not).
  virtual void DoSubClassEvent(TMessage& message) {
    if (OnSubClassEvent) OnSubClassEvent(this, message);
  }
  virtual void EnabledChanged() {}
  TkvSubClassEvent OnSubClassEvent;

protected:
  void Default(TMessage& message);
  bool enabled_ = false;
  HWND handle_ = nullptr;
  WNDPROC newProc_ = nullptr;
  WNDPROC oldProc_ = nullptr;
  TWinControl* control_ = nullptr;
  bool hooked_ = false;

private:
  void MainWndProc(TMessage& message);
  std::shared_ptr<struct TkvHookState> hookState_;
};

// A caption button: painted only into the form's non-client area.
class TNCButton : public TComponent {
  DECLARE_CLASS(TNCButton, TComponent)
public:
  TNCButton(TkvForm* owner);
  TRect Bounds{0, 0, 16, 15};
  std::string Caption;
  TBitmap* Glyph;  // empty: the caption's first letter
  bool Shown = true;
  bool GapAfter = false;
  bool Enabled = true;
  bool Pressed = false;
  bool Tracking = false;
  TNotifyEvent OnClick;
  ~TNCButton() override;
  // Draws onto a canvas whose origin is the window's top-left corner, shifted by (dx, dy).
  void Draw(TCanvas* canvas, int dx = 0, int dy = 0);
  void Redraw();
  void MouseDown(POINT screen);
  void MouseMove(POINT screen);
  void MouseUp(POINT screen);
  bool Over(POINT screen) const;
  TkvForm* Form() const { return form_; }

private:
  TkvForm* form_;
};

class TNCCustomButton : public TNCButton {
  DECLARE_CLASS(TNCCustomButton, TNCButton)
public:
  explicit TNCCustomButton(TkvForm* owner);
  ~TNCCustomButton() override;

private:
  void Clicked(TObject* sender);
};

class TkvForm : public TkvBaseSubClass {
  DECLARE_CLASS(TkvForm, TkvBaseSubClass)
public:
  explicit TkvForm(TComponent* owner);
  ~TkvForm() override;

  TColor GetActiveGradient() const;
  void SetActiveGradient(TColor value);
  TColor GetInactiveGradient() const;
  void SetInactiveGradient(TColor value);
  int GetItalicWords() const { return italicWords_; }
  void SetItalicWords(int value);
  TkvfOptions GetOptions() const { return options_; }
  void SetOptions(TkvfOptions value);
  TCaptionButtons GetCaptionButtons() const { return captionButtons_; }
  void SetCaptionButtons(TCaptionButtons value);
  TStrings* GetCustomButtons() const;
  void SetCustomButtons(TStrings* value);
  int GetCustomButtonIndex() const { return customButtonIndex_; }
  void SetCustomButtonIndex(int value);
  bool GetRollUp() const { return rollUp_; }
  void SetRollUp(bool value);
  T3DEffect GetActiveCaption() const { return effects_[0]; }
  void SetActiveCaption(T3DEffect v) { SetEffect(0, v); }
  T3DEffect GetActiveText() const { return effects_[1]; }
  void SetActiveText(T3DEffect v) { SetEffect(1, v); }
  T3DEffect GetActiveBorder() const { return effects_[2]; }
  void SetActiveBorder(T3DEffect v) { SetEffect(2, v); }
  T3DEffect GetInactiveCaption() const { return effects_[3]; }
  void SetInactiveCaption(T3DEffect v) { SetEffect(3, v); }
  T3DEffect GetInactiveText() const { return effects_[4]; }
  void SetInactiveText(T3DEffect v) { SetEffect(4, v); }
  T3DEffect GetInactiveBorder() const { return effects_[5]; }
  void SetInactiveBorder(T3DEffect v) { SetEffect(5, v); }
  Word GetMinHeight() const { return minHeight_; }
  void SetMinHeight(Word value);
  Word GetMinWidth() const { return minWidth_; }
  void SetMinWidth(Word value);
  Word GetMaxWidth() const { return maxWidth_; }
  void SetMaxWidth(Word value);
  Word GetMaxHeight() const { return maxHeight_; }
  void SetMaxHeight(Word value);

  TNotifyEvent OnRollUp;
  TButtonClickEvent OnButtonClick;
  THelpSelectEvent OnHelpSelect;

  void WndProc(TMessage& message) override;
  void EnabledChanged() override { InvalidateCaption(); }
  void Loaded() override;
  void ReadState(TReader* reader) override;

  virtual void DoRollUp();
  virtual void DoButtonClick(const std::string& caption);
  virtual void DoHelpSelect(TControl* control, int contextId, bool& cancel);
  virtual void LayoutButtons();

  void UpdateMetrics();
  void InvalidateCaption();
  void PaintCaption();
  void PaintCaption3D();
  int SystemButtonsWidth();
  void SyncCustomButtons();
  // Finds the caption button under a screen point (null when none).
  TNCButton* ButtonAt(POINT screen, bool allowDisabled = false);

  // Metrics and state, for tests and the buttons.
  int FrameX() const { return cx_; }
  int FrameY() const { return cy_; }
  int CaptionHeight() const { return captionHeight_; }
  int ButtonWidth() const { return buttonWidth_; }
  TNCButton* RollUpButton() const { return rollUpButton_; }
  TNCButton* HelpButton() const { return helpButton_; }
  TNCButton* StartButton() const { return startButton_; }
  const std::vector<TNCCustomButton*>& CustomButtonList() const { return customList_; }
  bool IsActive() const { return active_; }
  TGradient* Gradient(bool active) const { return active ? activeGradient_ : inactiveGradient_; }
  // The italic part and the rest of a caption for ItalicWords.
  static void SplitCaption(const std::string& caption, int italicWords, std::string& italic, std::string& rest);
  // The re-attach timer's shared tick count.
  static int& ReattachTicks();

private:
  friend class TNCButton;
  friend class TNCCustomButton;
  TCustomForm* FormOf() const;
  void SetEffect(int index, T3DEffect value);
  void FrameChanged();
  void DrawBorder3D(TCanvas* c, TRect r, T3DEffect e);
  void DrawCaption3D(TCanvas* c, TRect r, T3DEffect e);
  void DrawText3D(TCanvas* c, int x, int y, const std::string& text, TColor t, T3DEffect e);
  void DrawCaptionText(TCanvas* c, TRect r, TColor t, T3DEffect e);
  void ComposeCaption(TBitmap* bitmap, const TRect& area);
  void NcPaint(TMessage& message);
  void HandleHelp(TMessage& message);
  void ResolveMenuHelp(int command, HANDLE menu);
  void ResolveHelp(HWND item, POINT at);
  void CustomButtonsChanged(TObject* sender);
  void ReattachTick(TObject* sender);
  void CheckInstances(int limit);
  void FreeParts();
  void RollUpClick(TObject* sender);
  void HelpClick(TObject* sender);
  void StartClick(TObject* sender);
  bool Designing() const;
  bool SizeChecked() const;

  TGradient* activeGradient_;
  TGradient* inactiveGradient_;
  TBitmap* activeBitmap_;
  TBitmap* inactiveBitmap_;
  TCanvas* canvas_;
  TFont* captionFont_;
  bool active_ = false;
  int cx_ = 4, cy_ = 4, captionHeight_ = 18, buttonWidth_ = 18, iconWidth_ = 16, iconHeight_ = 16;
  TColor flatText_[2] = {clWhite, clWhite};
  TNCButton* rollUpButton_ = nullptr;
  TNCButton* helpButton_ = nullptr;
  TNCButton* startButton_ = nullptr;
  std::vector<TNCCustomButton*> customList_;
  TStringList* customButtons_;
  int customButtonIndex_ = -1;
  bool rollUp_ = false;
  bool rolling_ = false;
  int savedHeight_ = 0;
  bool reading_ = false;
  int lastWidth_ = 0;
  TTimer* reattach_ = nullptr;
  int italicWords_ = 1;
  TkvfOptions options_{kvfActiveGradient, kvfInactiveGradient};
  TCaptionButtons captionButtons_{kvbRollUp, kvbHelp, kvbStart, kvbCustom};
  T3DEffect effects_[6] = {kv3Normal, kv3Normal, kv3Normal, kv3Normal, kv3Normal, kv3Normal};
  Word minHeight_ = 0, minWidth_ = 0, maxWidth_ = 400, maxHeight_ = 300;
  bool destroying_ = false;
};
