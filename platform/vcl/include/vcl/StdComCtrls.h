// The up-down control (two arrows that step a position, optionally shown in an associated
// control) and the hot-key control (a box that shows the key combination pressed in it).
#pragma once
#include <vcl/StdCtrls.h>

// ---- Up-down --------------------------------------------------------------------------------
enum TUDAlignButton { udLeft, udRight };
ENUM_TYPE_INFO(TUDAlignButton, udLeft, udRight)
enum TUDOrientation { udHorizontal, udVertical };
ENUM_TYPE_INFO(TUDOrientation, udHorizontal, udVertical)
enum TUDBtnType { btNext, btPrev };
ENUM_TYPE_INFO(TUDBtnType, btNext, btPrev)
using TUDClickEvent = TEvent<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

class TCustomUpDown : public TCustomControl {
  DECLARE_CLASS(TCustomUpDown, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomUpDown(TComponent* owner);
  ~TCustomUpDown() override;

  // The control beside which the up-down sits (on its right or left edge, which it takes
  // from the control's width) and whose text shows the position.
  TWinControl* GetAssociate() const { return associate_; }
  void SetAssociate(TWinControl* value);
  TUDAlignButton GetAlignButton() const { return alignButton_; }
  void SetAlignButton(TUDAlignButton value);
  int GetMin() const { return min_; }
  void SetMin(int value);
  int GetMax() const { return max_; }
  void SetMax(int value);
  int GetPosition();
  void SetPosition(int value);
  int GetIncrement() const { return increment_; }
  void SetIncrement(int value) { increment_ = value; }
  TUDOrientation GetOrientation() const { return orientation_; }
  void SetOrientation(TUDOrientation value);
  // The Up and Down keys in the associated control step the position.
  bool GetArrowKeys() const { return arrowKeys_; }
  void SetArrowKeys(bool value) { arrowKeys_ = value; }
  // Past the end the position wraps to the other end.
  bool GetWrap() const { return wrap_; }
  void SetWrap(bool value) { wrap_ = value; }
  // The associated text groups thousands.
  bool GetThousands() const { return thousands_; }
  void SetThousands(bool value);

  // Steps the position as a click of that button does.
  void Step(TUDBtnType button);
  void Notification(TComponent* component, TOperation operation) override;

  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  virtual bool CanChange();
  void UpdateAssociate();
  void PlaceBeside();
  void AssociateProc(TMessage& message);
  void Unhook();
  void WMGetDlgCode(TMessage& message);
  void KeyDown(Word& key, TShiftState shift) override;

private:
  TWinControl* associate_ = nullptr;
  TWndMethod oldAssociateProc_;
  TUDAlignButton alignButton_ = udRight;
  TUDOrientation orientation_ = udVertical;
  int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
  int pressed_ = 0;  // 1 next, -1 prev
  bool arrowKeys_ = true;
  bool wrap_ = false;
  bool thousands_ = true;
};

class TUpDown : public TCustomUpDown {
  DECLARE_CLASS(TUpDown, TCustomUpDown)
public:
  explicit TUpDown(TComponent* owner) : TCustomUpDown(owner) {}
};

// ---- Hot keys -------------------------------------------------------------------------------
enum THKModifier { hkShift, hkCtrl, hkAlt, hkExt };
ENUM_TYPE_INFO(THKModifier, hkShift, hkCtrl, hkAlt, hkExt)
using THKModifiers = SetOf<THKModifier>;
enum THKInvalidKey { hcNone, hcShift, hcCtrl, hcAlt, hcShiftCtrl, hcShiftAlt, hcCtrlAlt, hcShiftCtrlAlt };
ENUM_TYPE_INFO(THKInvalidKey, hcNone, hcShift, hcCtrl, hcAlt, hcShiftCtrl, hcShiftAlt, hcCtrlAlt, hcShiftCtrlAlt)
using THKInvalidKeys = SetOf<THKInvalidKey>;

class TCustomHotKey : public TCustomControl {
  DECLARE_CLASS(TCustomHotKey, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomHotKey(TComponent* owner);
  // A virtual key with scShift, scCtrl and scAlt; 0 for none.
  TShortCut GetHotKey() const { return hotKey_; }
  void SetHotKey(TShortCut value);
  // The combinations of shift keys not allowed: a key pressed with one of them gets Modifiers.
  THKInvalidKeys GetInvalidKeys() const { return invalidKeys_; }
  void SetInvalidKeys(THKInvalidKeys value) { invalidKeys_ = value; }
  THKModifiers GetModifiers() const { return modifiers_; }
  void SetModifiers(THKModifiers value) { modifiers_ = value; }
  // What the box shows: "Ctrl + Shift + A", "None".
  std::string GetHotKeyText() const;
  static std::string ShortCutText(TShortCut value);

  TNotifyEvent OnChange;

protected:
  void Paint() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyUp(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void WMGetDlgCode(TMessage& message);
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);

private:
  TShortCut hotKey_ = TShortCut('A' | scAlt);
  TShortCut partial_ = 0;  // shift keys held with no key yet
  THKInvalidKeys invalidKeys_{hcNone, hcShift};
  THKModifiers modifiers_{hkAlt};
};

class THotKey : public TCustomHotKey {
  DECLARE_CLASS(THotKey, TCustomHotKey)
public:
  explicit THotKey(TComponent* owner) : TCustomHotKey(owner) {}
};
