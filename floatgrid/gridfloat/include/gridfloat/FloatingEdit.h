// The single-line edit with a drop-down button inside its right end that the Plennard packages
// float over a data grid's cells (the incremental-search combos, the date edit): its text
// margins and formatting rectangle, the window subclass that colours the edit window, and how
// it paints itself, also as a copy in another grid row and as a selected cell when it sits
// unfocused in a grid. The button opens and closes the drop-down (a list, a calendar), which it
// places on screen and keeps in the look its options object holds; a press on the button can
// be dragged onto the open drop-down. A descendant says when its button shows, paints the
// button's face, supplies the text a copy shows and makes, sizes and closes its drop-down.
#pragma once
#include <gridfloat/DropDown.h>
#include <vcl/StdCtrls.h>
#include <win/Subclass.h>

#include <string>

class TCustomGrid;
class TDropDownLook;

class TFloatingEdit : public TCustomEdit {
  DECLARE_CLASS(TFloatingEdit, TCustomEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TFloatingEdit(TComponent* owner);
  ~TFloatingEdit() override;

  // The control's own read-only flag (the edit window stays writable); setting it repaints.
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  // Whether the text may change now: not read-only, and in a grid only when the grid is
  // editable and not read-only itself.
  virtual bool CanModify();
  // Moves the control onto a grid cell's rectangle, shows it on top and, when asked, focuses it.
  void FloatOverGrid(const TRect& r, bool takeFocus);

  // When the drop-down opens by itself.
  TAutoDropDown GetAutoDropDown() const { return autoDropDown_; }
  void SetAutoDropDown(TAutoDropDown v) { autoDropDown_ = v; }
  // The mouse cursor over the button.
  TCursor GetButtonCursor() const { return buttonCursor_; }
  void SetButtonCursor(TCursor v) { buttonCursor_ = v; }
  // Whether the text may be emptied.
  bool GetCanBeBlank() const { return canBeBlank_; }
  void SetCanBeBlank(bool v) { canBeBlank_ = v; }

  // Opens the drop-down: makes it when there is none, fires OnDropDown when it is not shown
  // yet, then DoDropDown.
  virtual void DropDown(TDropDownState state);
  // Closes the drop-down when it is shown: OnCloseUp, then DoCloseUp.
  virtual void CloseUp();
  // Whether the drop-down can open (the button is drawn inactive otherwise).
  virtual bool CanDropDown() { return true; }
  // The drop-down window while there is one (a press in it does not close it).
  virtual TWinControl* DropDownWindow() { return nullptr; }

  int GetButtonWidth() const { return buttonWidth_; }
  bool GetButtonPressed() const { return buttonPressed_; }
  bool GetTracking() const { return tracking_; }

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

  TDropDownEvent OnDropDown;
  TNotifyEvent OnCloseUp;

protected:
  // Whether the drop-down button shows now (also while a copy is painted).
  virtual bool ButtonShown() { return false; }
  // Paints the button's face into dc (the canvas is on dc meanwhile).
  virtual void DrawButtonFace(HDC dc) {}
  // Where the button's face was painted: kept out of the edit window's own painting, and
  // the button cursor shows over it. By default the button's rectangle.
  virtual TRect PaintedButtonRect() { return ButtonRect(); }
  // Presses the button while (x, y) is on it and lets it go otherwise; true while pressed.
  virtual bool TrackButton(int x, int y);
  // Ends a press of the button that the mouse is dragging.
  virtual void StopTracking();
  // Takes the focus for a press on the button; false when the focus was refused (the press
  // then does nothing).
  virtual bool FocusForButton();
  // The key flags of the press handed on to the drop-down when a drag from the button reaches it.
  virtual WPARAM HandedPressKeys() { return 0; }
  // Makes the drop-down window (for a descendant that makes it only when it first opens).
  virtual void CreateDropDown() {}
  // Sizes, places and shows the drop-down.
  virtual void DoDropDown(TDropDownState state) {}
  // Hides (or frees) the drop-down.
  virtual void DoCloseUp() {}
  // The options object that keeps the drop-down's look, when there is one.
  virtual TDropDownLook* DropDownLook() { return nullptr; }
  // The text shown: the edit's own, or for a copy the field's value of that row.
  virtual void GetDisplayText(bool paintCopy, std::string& s);
  virtual void DefaultTextRect(TRect& r, TPoint margins, const std::string& s);
  virtual void SetCanvasTextColors(bool paintCopy);
  virtual void SetCanvasBackGroundColors();
  // The margins of the text in the client area; keeps the height of one line of text with
  // its borders for SetEditRect.
  virtual void GetTextMargins(TPoint& margins);
  // Gives the edit window a formatting rectangle of one line that leaves the button free.
  virtual void SetEditRect();
  // The grid this control sits in, when its parent is one (the grid-floating seam).
  TCustomGrid* ParentGrid() const;
  bool FocusedNow() const;
  // Whether a button shown always, or only while focused, shows now: a copy painted in another
  // grid row shows a focused-only button only at design time.
  bool ButtonVisibleWhen(bool always, bool whenFocused);
  // The button's rectangle in client coordinates, where a press or a double click hits it.
  TRect ButtonRect();
  // Where the button's face is drawn: the button's rectangle, inset from a flat single border.
  TRect ButtonFaceRect();
  // In a grid, Tab goes to the grid: it gets the focus and the key. True when it did.
  bool HandTabToGrid();
  // In a grid the control hides when the user leaves it. True when it did.
  bool HideInGrid();
  // Shows the drop-down (its window made and sized) under the edit, or above it when asked
  // and there is room or when below would leave the screen; its left edge at the edit's, or
  // its right edge at the edit's, as asked and as the screen allows. It stays on top of a
  // stay-on-top form. showFlags are added to the SetWindowPos flags that show it.
  void ShowDropDown(TWinControl* dropDown, TDropDownAlignHorizontally alignH, TDropDownAlignVertically alignV,
                    UINT showFlags = 0);

  void WMKillFocus(TMessage& message);
  void CMCancelMode(TCMCancelMode& message);
  void WMCut(TMessage& message);
  void WMPaste(TMessage& message);
  void WMGetDlgCode(TMessage& message);
  void WMSetCursor(TMessage& message);
  void WMLButtonDown(TWMMouse& message);
  void WMLButtonDblClk(TWMMouse& message);
  void WMLButtonUp(TWMMouse& message);
  void WMMouseMove(TWMMouse& message);
  void WMSize(TWMSize& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  void WMPaint(TWMPaint& message);
  void CMEnabledChanged(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMColorChanged(TMessage& message);
  void CMCtl3DChanged(TMessage& message);

  TControlCanvas* canvas_;
  int buttonWidth_ = 0;
  bool buttonPressed_ = false;
  bool tracking_ = false;
  bool readOnly_ = false;
  int textHeight_ = 0;
  TRect editRect_{};

private:
  LRESULT SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void RemoveSubclass();
  TWindowSubclass subclass_;
  TAutoDropDown autoDropDown_ = adNever;
  TCursor buttonCursor_ = crDefault;
  bool canBeBlank_ = false;
};
