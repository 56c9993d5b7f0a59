// Spin controls: TSpinButton (two arrow buttons that repeat while held) and TSpinEdit (an
// edit of whole numbers with a spin button inside it).
#pragma once
#include <vcl/StdCtrls.h>

class TTimer;

class TSpinButton : public TCustomControl {
  DECLARE_CLASS(TSpinButton, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TSpinButton(TComponent* owner);
  // The control that takes the focus when the button is clicked (else the button itself).
  TWinControl* GetFocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* value);
  void Notification(TComponent* component, TOperation operation) override;
  // The half the mouse holds down: 1 up, -1 down, 0 none.
  int GetPressed() const { return pressed_; }

  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(Word& key, TShiftState shift) override;
  void Step();
  void TimerExpired(TObject* sender);
  void WMGetDlgCode(TMessage& message);

private:
  TWinControl* focusControl_ = nullptr;
  TTimer* timer_;
  int pressed_ = 0;
  int held_ = 0;  // the half pressed, while the mouse is down (even when off it)
};

class TSpinEdit : public TCustomEdit {
  DECLARE_CLASS(TSpinEdit, TCustomEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TSpinEdit(TComponent* owner);

  // The text as a number, kept within MinValue..MaxValue (unless both are equal); a text
  // that is no number reads as MinValue.
  int GetValue();
  void SetValue(int value);
  int GetMinValue() const { return minValue_; }
  void SetMinValue(int value) { minValue_ = value; }
  int GetMaxValue() const { return maxValue_; }
  void SetMaxValue(int value) { maxValue_ = value; }
  int GetIncrement() const { return increment_; }
  void SetIncrement(int value) { increment_ = value; }
  // Without the editor, only the buttons and the arrow keys change the value.
  bool GetEditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool value) { editorEnabled_ = value; }
  TSpinButton* GetButton() const { return button_; }

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void SetBounds(int left, int top, int width, int height) override;

protected:
  void UpClick(TObject* sender);
  void DownClick(TObject* sender);
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  bool IsValidChar(char key);
  int CheckValue(int value);
  void SetEditRect();
  void CMExit(TMessage& message);
  void WMPaste(TMessage& message);
  void WMCut(TMessage& message);

private:
  TSpinButton* button_;
  int minValue_ = 0, maxValue_ = 0, increment_ = 1;
  bool editorEnabled_ = true;
};
