// The single-line edit with a drop-down button inside its right end that the Plennard packages
// float over a data grid's cells (the incremental-search combos, the date edit): its text
// margins and formatting rectangle, the window subclass that colours the edit window, and how
// it paints itself, also as a copy in another grid row and as a selected cell when it sits
// unfocused in a grid. A descendant says when its button shows, paints the button's face and
// supplies the text a copy shows. It also places its drop-down (a list, a calendar) on screen.
#pragma once
#include <gridfloat/DropDown.h>
#include <vcl/StdCtrls.h>
#include <win/Subclass.h>

#include <string>

class TCustomGrid;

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
  // Closes the drop-down when it is open.
  virtual void CloseUp() {}
  // Moves the control onto a grid cell's rectangle, shows it on top and, when asked, focuses it.
  void FloatOverGrid(const TRect& r, bool takeFocus);

  int GetButtonWidth() const { return buttonWidth_; }
  bool GetButtonPressed() const { return buttonPressed_; }
  bool GetTracking() const { return tracking_; }

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

protected:
  // Whether the drop-down button shows now (also while a copy is painted).
  virtual bool ButtonShown() { return false; }
  // Paints the button's face into dc (the canvas is on dc meanwhile).
  virtual void DrawButtonFace(HDC dc) {}
  // The drop-down window while there is one (a press in it does not close it).
  virtual TWinControl* DropDownWindow() { return nullptr; }
  // Where the button's face was painted: kept out of the edit window's own painting, and
  // the button cursor shows over it.
  virtual TRect PaintedButtonRect() { return TRect{}; }
  // Presses the button while (x, y) is on it and lets it go otherwise; true while pressed.
  virtual bool TrackButton(int x, int y);
  // Ends a press of the button that the mouse is dragging.
  virtual void StopTracking();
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
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  void WMPaint(TWMPaint& message);
  void CMEnabledChanged(TMessage& message);

  TControlCanvas* canvas_;
  int buttonWidth_ = 0;
  bool buttonPressed_ = false;
  bool tracking_ = false;
  TCursor buttonCursor_ = crDefault;
  bool readOnly_ = false;
  int textHeight_ = 0;
  TRect editRect_{};

private:
  LRESULT SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void RemoveSubclass();
  TWindowSubclass subclass_;
};
