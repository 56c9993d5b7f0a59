// The control base classes: TControl (anything on a form with a place, a parent and mouse
// input), TWinControl (a control with a window of the window layer, created on demand, that
// takes the focus and the keyboard), TGraphicControl (a control without a window, painted by
// its parent) and TCustomControl (a windowed control that paints itself on a Canvas); the
// canvas of a control (TControlCanvas), drag and drop, and the mouse object.
//
// Messages reach a control through Perform (from code) or its window procedure (from the
// window layer): WindowProc (replaceable; WndProc by default) hands them to Dispatch, which
// finds the handler in the class's message map (see vcl/ControlMessages.h) or calls
// DefaultHandler. A windowed control's DefaultHandler calls the window class's procedure
// (DefWindowProc, or the original procedure of a wrapped class such as "EDIT").
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/GraphicsTypes.h>
#include <classes/SetOf.h>
#include <classes/TypInfo.h>
#include <gdi/Canvas.h>
#include <vcl/ControlMessages.h>
#include <vcl/Forward.h>

#include <string>
#include <vector>

// ---- Value types ----------------------------------------------------------------------------
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
ENUM_TYPE_INFO(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
ENUM_TYPE_INFO(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
using TShiftState = SetOf<TShiftStateItem>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
ENUM_TYPE_INFO(TMouseButton, mbLeft, mbRight, mbMiddle)

enum TDragMode { dmManual, dmAutomatic };
ENUM_TYPE_INFO(TDragMode, dmManual, dmAutomatic)
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
ENUM_TYPE_INFO(TDragState, dsDragEnter, dsDragLeave, dsDragMove)

enum TControlStyleItem {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption,
  csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
  csNoStdEvents, csDisplayDragImage, csReflector
};
ENUM_TYPE_INFO(TControlStyleItem, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents,
               csFramed, csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight,
               csNoDesignVisible, csReplicatable, csNoStdEvents, csDisplayDragImage, csReflector)
using TControlStyle = SetOf<TControlStyleItem>;

enum TControlStateItem {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating,
  csPaintCopy, csCustomPaint, csDestroyingHandle
};
ENUM_TYPE_INFO(TControlStateItem, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded,
               csFocusing, csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle)
using TControlState = SetOf<TControlStateItem>;

using TCaption = std::string;
using TTabOrder = int;

// ---- Events ---------------------------------------------------------------------------------
using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, char& Key)>;
using TDragOverEvent =
    TEvent<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = TEvent<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = TEvent<void(TObject* Sender, TObject* Target, int X, int Y)>;
// The replaceable message handler of a control (its WindowProc).
using TWndMethod = TEvent<void(TMessage& Message)>;

// The shift state of key data (Alt from bit 29) and of the keyboard now.
TShiftState KeyDataToShiftState(LPARAM keyData);
TShiftState KeyboardStateToShiftState();

// ---- Creation parameters --------------------------------------------------------------------
struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  WNDCLASS WindowClass;
  std::string WinClassName;
};

// ---- TControl -------------------------------------------------------------------------------
class TControl : public TComponent {
  DECLARE_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // ---- Messages
  static const TMessageMap* StaticMessageMap();
  virtual const TMessageMap* GetMessageMap() const;
  // Sends a message to the control now (through WindowProc); returns the result.
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
  // Finds the handler of message.Msg in the class's map (or an ancestor's) and calls it, else
  // DefaultHandler.
  void Dispatch(TMessage& message);
  // The same starting at an ancestor's map (what INHERITED_MESSAGE does).
  void DispatchFrom(const TMessageMap* map, TMessage& message);
  virtual void DefaultHandler(TMessage& message);
  // The control's message handling: mouse state, then Dispatch.
  virtual void WndProc(TMessage& message);
  TWndMethod WindowProc;

  // ---- Place
  TWinControl* GetParent() const { return parent_; }
  virtual void SetParent(TWinControl* value);
  int GetLeft() const { return left_; }
  void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
  int GetTop() const { return top_; }
  void SetTop(int value) { SetBounds(left_, value, width_, height_); }
  int GetWidth() const { return width_; }
  void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
  int GetHeight() const { return height_; }
  void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect GetBoundsRect() const { return TRect{left_, top_, left_ + width_, top_ + height_}; }
  void SetBoundsRect(const TRect& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
  TAlign GetAlign() const { return align_; }
  void SetAlign(TAlign value);
  // The client area in the control's own coordinates.
  virtual TRect GetClientRect();
  int GetClientWidth() { return GetClientRect().right; }
  void SetClientWidth(int value);
  int GetClientHeight() { return GetClientRect().bottom; }
  void SetClientHeight(int value);
  // The screen point of the client area's top left corner.
  virtual TPoint GetClientOrigin();
  TPoint ClientToScreen(const TPoint& point);
  TPoint ScreenToClient(const TPoint& point);
  void BringToFront();
  void SendToBack();
  virtual void SetZOrder(bool topMost);

  // ---- State
  bool GetVisible() const { return visible_; }
  void SetVisible(bool value);
  void Show();
  void Hide();
  virtual bool GetEnabled() const { return enabled_; }
  virtual void SetEnabled(bool value);
  // Visible and, for windowed controls, showing on screen.
  bool IsShowing();
  TControlStyle GetControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle value) { controlStyle_ = value; }
  TControlState GetControlState() const { return controlState_; }
  void SetControlState(TControlState value) { controlState_ = value; }

  // ---- Text
  std::string GetText();
  void SetText(const std::string& value);
  // A control being designed whose style has csSetCaption and whose text still equals its
  // old name takes the new name as its text (a dropped button reads "Button1").
  void SetName(const std::string& newName) override;
  std::string GetCaption() { return GetText(); }
  void SetCaption(const std::string& value) { SetText(value); }
  int GetTextLen();
  // Copies up to bufSize - 1 characters and a zero; returns the number copied.
  int GetTextBuf(char* buffer, int bufSize);
  void SetTextBuf(const char* buffer);

  // ---- Looks
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  bool GetParentColor() const { return parentColor_; }
  void SetParentColor(bool value);
  TFont* GetFont() const { return font_; }
  void SetFont(TFont* value);
  bool GetParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  bool GetCtl3D() const { return ctl3D_; }
  void SetCtl3D(bool value);
  bool GetParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool value);
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(TCursor value);
  TCursor GetDragCursor() const { return dragCursor_; }
  void SetDragCursor(TCursor value) { dragCursor_ = value; }
  const std::string& GetHint() const { return hint_; }
  void SetHint(const std::string& value) { hint_ = value; }
  bool GetShowHint() const { return showHint_; }
  void SetShowHint(bool value);
  bool GetParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool value);
  bool IsShowHintStored();
  TPopupMenu* GetPopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* value);
  bool GetIsControl() const { return isControl_; }
  void SetIsControl(bool value) { isControl_ = value; }
  // The help topic of the control; 0 = ask the parent (forms answer WM_HELP with the first
  // non-zero one up the parent chain).
  int GetHelpContext() const { return helpContext_; }
  void SetHelpContext(int value) { helpContext_ = value; }

  // ---- Painting
  virtual void Invalidate();
  // Invalidates and paints now.
  virtual void Repaint();
  void Refresh() { Repaint(); }
  virtual void Update();

  // ---- Mouse, drag and drop
  bool GetMouseCapture();
  void SetMouseCapture(bool value);
  TDragMode GetDragMode() const { return dragMode_; }
  virtual void SetDragMode(TDragMode value) { dragMode_ = value; }
  // Starts dragging this control: at once, or when the mouse has moved by the threshold.
  void BeginDrag(bool immediate, int threshold = -1);
  // Ends the drag in progress: dropping on the current target, or cancelling.
  void EndDrag(bool drop);
  bool Dragging() const;
  virtual void DragDrop(TObject* source, int x, int y);
  // Controls are streamed as children of their parent.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* value) override;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TDragDropEvent OnDragDrop;
  TDragOverEvent OnDragOver;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;
  TNotifyEvent OnResize;

  // Scales place and font by m/d (forms designed at another resolution).
  void ScaleBy(int m, int d);
  virtual void ChangeScale(int m, int d);

  // ---- Overridables and dispatchers
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
  virtual void DoStartDrag(TDragObject*& dragObject);
  virtual void DoEndDrag(TObject* target, int x, int y);
  virtual void Resize();
  void Loaded() override;
  // Acts only on the popup menu, which SetPopupMenu links.
  void Notification(TComponent* component, TOperation operation) override;
  using NotificationOnLinksOnly = TControl;

  // A device context to draw on the control outside painting (ReleaseDC with windowHandle).
  virtual HDC GetDeviceContext(HWND& windowHandle);
  // The form the control sits on.
  TCustomForm* GetParentFormOf();

protected:
  virtual void FontChanged(TObject* sender);
  virtual void Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }
  virtual void SetParentWinControl(TWinControl* value);
  // Requests realignment of the parent after a change of place.
  void RequestAlign();
  void UpdateBoundsRect(const TRect& r);
  virtual void VisibleChanging() {}
  void InvalidateControl(bool isVisible, bool isOpaque);
  void SendCancelMode(TControl* sender);
  void ClickHandling(TWMMouse& message, TMouseButton button, bool dblClick);
  void DoMouseDown(TWMMouse& message, TMouseButton button, TShiftState shift);
  void DoMouseUp(TWMMouse& message, TMouseButton button);

  // ---- Message handlers
  void WMLButtonDown(TWMMouse& message);
  void WMRButtonDown(TWMMouse& message);
  void WMMButtonDown(TWMMouse& message);
  void WMLButtonDblClk(TWMMouse& message);
  void WMRButtonDblClk(TWMMouse& message);
  void WMMButtonDblClk(TWMMouse& message);
  void WMMouseMove(TWMMouse& message);
  void WMLButtonUp(TWMMouse& message);
  void WMRButtonUp(TWMMouse& message);
  void WMMButtonUp(TWMMouse& message);
  void WMCancelMode(TMessage& message);
  void WMWindowPosChanged(TWMWindowPosChanged& message);
  void CMVisibleChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMColorChanged(TMessage& message);
  void CMParentFontChanged(TMessage& message);
  void CMParentColorChanged(TMessage& message);
  void CMParentCtl3DChanged(TMessage& message);
  void CMParentShowHintChanged(TMessage& message);
  void CMHitTest(TCMHitTest& message);
  void CMDrag(TMessage& message);

  friend class TWinControl;
  friend class TCustomForm;
  friend class TScrollingWinControl;
  friend class TApplication;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  bool parentColor_ = true;
  bool parentFont_ = true;
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  bool isControl_ = false;
  TColor color_ = clWindow;
  TFont* font_;
  TCursor cursor_ = crDefault;
  TCursor dragCursor_ = crDrag;
  std::string text_;
  std::string hint_;
  TPopupMenu* popupMenu_ = nullptr;
  TControlStyle controlStyle_;
  TControlState controlState_;
  TDragMode dragMode_ = dmManual;
  bool inRequestAlign_ = false;
  int helpContext_ = 0;
};

// ---- TWinControl ----------------------------------------------------------------------------
class TWinControl : public TControl {
  DECLARE_CLASS(TWinControl, TControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TWinControl(TComponent* owner);
  // A control parented to a window that is not a control (an IDE's window, a dialog).
  static TWinControl* CreateParented(TClass cls, HWND parentWindow);
  ~TWinControl() override;

  // ---- The window
  // The window, created (with the parents' windows) when first asked for.
  HWND GetHandle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded();
  // A window that is not a control as the parent (Parent must be null).
  HWND GetParentWindow() const { return parentWindow_; }
  void SetParentWindow(HWND value);
  // Destroys the window (keeping the text and place) and makes it again when next needed.
  void RecreateWnd();
  virtual void DestroyHandle();
  bool GetShowing() const { return showing_; }
  // The procedure of the window class the control wraps, called for unhandled messages.
  const WNDPROC& GetDefWndProc() const { return defWndProc_; }

  // ---- Children
  int GetControlCount() const { return int(controls_.size() + winControls_.size()); }
  // Graphic children first, then windowed children, each in insertion (z) order.
  TControl* GetControls(int index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  bool ContainsControl(TControl* control);
  // The graphic child under a point (client coordinates), the topmost first; windowed
  // children too with allowWinControls; disabled ones with allowDisabled.
  TControl* ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls = false);
  // Sends message to every child until one answers nonzero.
  void Broadcast(TMessage& message);
  void NotifyControls(UINT msg);
  // Paints every graphic child (from first on) into dc.
  void PaintControls(HDC dc, TControl* first);
  // Paints the control and its windowed children into dc at x, y, with csPaintCopy set.
  void PaintTo(HDC dc, int x, int y);

  // ---- Focus
  int GetTabOrder() const;
  void SetTabOrder(int value);
  bool GetTabStop() const { return tabStop_; }
  void SetTabStop(bool value);
  virtual bool CanFocus();
  virtual bool Focused();
  virtual void SetFocus();
  // The windowed children in tab order (recursing into containers that are not tab stops).
  void GetTabOrderList(std::vector<TWinControl*>& list);
  // The next (or previous) control after current in tab order among this control's
  // children; checkTabStop skips controls that are no tab stops, checkParent keeps to
  // direct children.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

  // ---- Alignment
  void DisableAlign();
  void EnableAlign();
  void Realign();
  bool AlignDisabled() const { return alignLevel_ > 0; }
  void ChangeScale(int m, int d) override;
  void SetBounds(int left, int top, int width, int height) override;
  TRect GetClientRect() override;
  TPoint GetClientOrigin() override;
  void Invalidate() override;
  void Repaint() override;
  void Update() override;
  void SetParent(TWinControl* value) override;
  HDC GetDeviceContext(HWND& windowHandle) override;
  void SetZOrder(bool topMost) override;
  TBrush* GetBrush() const { return brush_; }

  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  // The entry of window messages: WindowProc with exceptions handed to the application.
  void MainWndProc(TMessage& message);
  void GetChildren(TGetChildProc proc, TComponent* root) override;
  void SetChildOrder(TComponent* child, Integer order) override;

  // ---- Overridables
  virtual void KeyDown(Word& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void KeyUp(Word& key, TShiftState shift);
  virtual void DoEnter();
  virtual void DoExit();
  // Key preview and the key events; true when the key was eaten.
  bool DoKeyDown(TWMKey& message);
  bool DoKeyPress(TWMKey& message);
  bool DoKeyUp(TWMKey& message);
  virtual void AlignControls(TControl* control, TRect& rect);
  // A child's place, size, visibility or alignment changed, or a child came, with no
  // AlignControl for it to follow (read from a stream, moved by its window).
  virtual void ChildChangedUnaligned(TControl*) {}
  // How many children have an Align other than alNone.
  int AlignedChildCount() const { return alignedChildren_; }
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  virtual void CreateHandle();
  // Makes the control wrap a window class of the window layer (e.g. "EDIT"): the window is
  // of that class's kind and the class's procedure handles what the control does not.
  void CreateSubClass(TCreateParams& params, const char* className);
  virtual void PaintWindow(HDC dc);
  void PaintHandler(TWMPaint& message);
  virtual void UpdateShowing();
  void UpdateControlState();
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  using NotificationOnLinksOnly = TWinControl;
  void SetEnabled(bool value) override;

protected:
  void SetParentWinControl(TWinControl* value) override;
  void FontChanged(TObject* sender) override;
  void UpdateBounds();
  void AlignControl(TControl* control);
  void Insert(TControl* control);
  void Remove(TControl* control);
  bool IsControlMouseMsg(TWMMouse& message);
  void RemoveFocus(bool removing);

  // ---- Message handlers
  void WMPaint(TWMPaint& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  void WMSize(TWMSize& message);
  void WMMove(TMessage& message);
  void WMWindowPosChanged(TWMWindowPosChanged& message);
  void WMCommand(TWMCommand& message);
  void WMNotify(TMessage& message);
  void WMReflect(TMessage& message);
  void WMCtlColor(TMessage& message);
  void WMSetCursor(TMessage& message);
  void WMKeyDown(TWMKey& message);
  void WMSysKeyDown(TWMKey& message);
  void WMKeyUp(TWMKey& message);
  void WMSysKeyUp(TWMKey& message);
  void WMChar(TWMKey& message);
  void WMSetFocus(TWMSetFocus& message);
  void WMKillFocus(TWMKillFocus& message);
  void WMNCDestroy(TMessage& message);
  void WMSetText(TMessage& message);
  void CNKeyDown(TWMKey& message);
  void CNKeyUp(TWMKey& message);
  void CNChar(TWMKey& message);
  void CNSysKeyDown(TWMKey& message);
  void CNSysChar(TWMKey& message);
  void CMDialogKey(TWMKey& message);
  void CMDialogChar(TWMKey& message);
  void CMFocusChanged(TMessage& message);
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void CMShowingChanged(TMessage& message);
  void CMVisibleChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void CMColorChanged(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMCtl3DChanged(TMessage& message);
  void CMChildKey(TMessage& message);
  void CMShowHintChanged(TMessage& message);
  void CMRecreateWnd(TMessage& message);
  void CMCursorChanged(TMessage& message);

  friend class TControl;
  friend class TCustomForm;
  friend LRESULT InitWndProc(HWND, UINT, WPARAM, LPARAM);
  HWND handle_ = nullptr;
  HWND parentWindow_ = nullptr;
  WNDPROC objectInstance_;
  WNDPROC defWndProc_;
  std::vector<TControl*> controls_;        // graphic children, z order (bottom first)
  std::vector<TWinControl*> winControls_;  // windowed children, z order (bottom first)
  std::vector<TWinControl*> tabList_;      // windowed children in tab order
  TBrush* brush_;
  bool showing_ = false;
  bool tabStop_ = false;
  int alignLevel_ = 0;
  // Children whose Align is not alNone: with none, aligning has nothing to place, however many
  // children there are.
  int alignedChildren_ = 0;
  int tabOrderPending_ = -1;               // read from a stream before the parent is known
};

// ---- Graphic and custom controls ------------------------------------------------------------

// A canvas on a control: draws on the control's window (a graphic control's parent window,
// moved to the control's place and clipped to it). Outside painting the context is taken
// when needed and given back when the message that used it is done.
class TControlCanvas : public TCanvas {
  DECLARE_CLASS(TControlCanvas, TCanvas)
public:
  TControlCanvas() = default;
  ~TControlCanvas() override;
  TControl* GetControl() const { return control_; }
  void SetControl(TControl* value);
  // Gives back the context taken by CreateHandle.
  void FreeHandle();
  // Gives back the contexts of every control canvas not locked (the end of a message).
  static void FreeDeviceContexts();

protected:
  void CreateHandle() override;

private:
  TControl* control_ = nullptr;
  HDC deviceContext_ = nullptr;
  HWND windowHandle_ = nullptr;
};

class TGraphicControl : public TControl {
  DECLARE_CLASS(TGraphicControl, TControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  TCanvas* GetCanvas() const { return canvas_; }

protected:
  virtual void Paint() {}
  void WMPaint(TWMPaint& message);

private:
  TControlCanvas* canvas_;
};

class TCustomControl : public TWinControl {
  DECLARE_CLASS(TCustomControl, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas* GetCanvas() const { return canvas_; }

protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;
  void WMPaint(TWMPaint& message);

private:
  TControlCanvas* canvas_;
};

// ---- Drag and drop --------------------------------------------------------------------------

// What is being dragged. The control drag object (TDragControlObject) is made for a control
// that starts dragging without supplying its own in OnStartDrag.
class TDragObject : public TObject {
public:
  TDragObject() = default;
  ~TDragObject() override;
  virtual TCursor GetDragCursor(bool accepted, int x, int y);
  virtual void Finished(TObject* /*target*/, int /*x*/, int /*y*/, bool /*accepted*/) {}
  // The control that answered the last drag over (null when none accepted).
  TControl* GetDragTarget() const { return dragTarget_; }
  TPoint GetDragPos() const { return dragPos_; }
  HWND GetDragTargetHandle() const { return dragHandle_; }
  // Ends the drag as EndDrag does.
  void EndDrag(TObject* target, int x, int y);

  // Kept up to date by the drag in progress.
  TControl* dragTarget_ = nullptr;
  TPoint dragPos_{};
  HWND dragHandle_ = nullptr;
};

class TDragControlObject : public TDragObject {
public:
  explicit TDragControlObject(TControl* control) : control_(control) {}
  TControl* GetControl() const { return control_; }
  TCursor GetDragCursor(bool accepted, int x, int y) override;
  void Finished(TObject* target, int x, int y, bool accepted) override;

private:
  TControl* control_;
};

// The control being dragged (null when none) and the drag object.
TControl* DragControl();
TDragObject* DragObject();
// Cancels the drag in progress.
void CancelDrag();

// ---- The mouse ------------------------------------------------------------------------------
class TMouse {
public:
  TPoint GetCursorPos() const;
  void SetCursorPos(const TPoint& value);
  // The control that has the mouse capture (null when none or not a control).
  TControl* GetCapture() const;
  void SetCapture(HWND value);
  bool GetDragImmediate() const { return dragImmediate_; }
  void SetDragImmediate(bool value) { dragImmediate_ = value; }
  int GetDragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(int value) { dragThreshold_ = value; }
  bool GetMousePresent() const { return true; }
  int GetWheelScrollLines() const;

private:
  bool dragImmediate_ = true;
  int dragThreshold_ = 5;
};
extern TMouse* Mouse;

// ---- Helpers --------------------------------------------------------------------------------
// The control behind a window made by the control layer; null for other windows.
TWinControl* FindControl(HWND handle);
bool IsVCLControl(HWND handle);
// The system draws the new (3D, Windows 95) look of controls: always true on this platform.
inline constexpr bool NewStyleControls = true;
// The control (windowed or graphic) under a screen point.
TControl* FindDragTarget(const TPoint& pos, bool allowDisabled);
// The form a control sits on, or null.
TCustomForm* GetParentForm(TControl* control);
// As GetParentForm; EInvalidOperation "Control '%s' has no parent window" when none.
TCustomForm* ValidParentForm(TControl* control);
// The window-layer cursor for a cursor number (the screen's cursor list).
HCURSOR CursorHandle(TCursor cursor);
