// TOleControl: a control of the control layer that holds an in-process OLE control (library
// olectrls, on ole and vcl). It is the control's client site: the container window is its own
// window, the ambient user mode follows DesignMode (a change tells the control, which makes its
// window again), the control's events arrive through OnOleEvent, the control-colour messages
// of the control's window are reflected to it, keys for the control's window go through the
// control's TranslateAccelerator first (so a control that wants Tab gets it), the menu the control offers for merging is added
// to the form's main menu (its items send their commands to the control's window; their enabled
// states are read from the menu when a top item is opened), and ShowProperties runs the
// Properties verb (the modal property frame).
#pragma once
#include <ole/Control.h>
#include <vcl/Controls.h>

#include <functional>
#include <string>
#include <vector>

class TMenuItem;

class TOleControl : public TWinControl {
  DECLARE_CLASS(TOleControl, TWinControl)
public:
  explicit TOleControl(TComponent* owner);
  ~TOleControl() override;

  // Creates the control by ProgID or "{CLSID}", calls `before` with it (design-time
  // properties), then activates it in place filling this control. False when it cannot be
  // created or activated (nothing is kept).
  bool CreateControl(const std::string& progId, const std::function<void(IDispatch*)>& before = nullptr);
  // Deactivates and releases the control; merged menu items are taken out of the form's menu.
  void DestroyControl();
  IDispatch* GetOleObject() const { return object_; }
  // The control's own window (null without one).
  HWND GetControlWindow() const;

  bool GetDesignMode() const { return designMode_; }
  void SetDesignMode(bool value);
  // Runs the control's Properties verb.
  HRESULT ShowProperties();

  // Events of the control: the DISPID and the arguments in their natural order (by-reference
  // arguments may be changed to answer).
  std::function<void(DISPID, std::vector<VARIANT*>&)> OnOleEvent;

  // The items this control added to the form's main menu.
  const std::vector<TMenuItem*>& MergedItems() const { return merged_; }

protected:
  void WndProc(TMessage& message) override;
  void Resize() override;

private:
  class TSite;
  class TSink;
  friend class TSite;
  void MergeMenu(HMENU menu);
  void UnmergeMenu();
  void MenuItemClick(TObject* sender);
  void TopItemClick(TObject* sender);

  IDispatch* object_ = nullptr;
  TSite* site_ = nullptr;
  TSink* sink_ = nullptr;
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
  bool designMode_ = false;
  HMENU mergedMenu_ = nullptr;
  std::vector<TMenuItem*> merged_;
};
