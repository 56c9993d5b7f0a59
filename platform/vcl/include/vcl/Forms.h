// Forms, data modules, the application and the screen.
//
// A form class reads its form resource (RT_RCDATA named after the class, "TFORM1") in its
// constructor by calling InitForm(), which reads the resources of its class and of its form
// ancestors below TForm and then fires OnCreate:
//
//   class TForm1 : public TForm {
//     DECLARE_CLASS(TForm1, TForm)
//   public:
//     explicit TForm1(TComponent* owner) : TForm(owner) { InitForm(); }
//     void Button1Click(TObject* Sender);   // published in IMPLEMENT_CLASS
//   };
//
// Application->CreateForm calls InitForm as well (once is enough: it reads each level once).
// A TForm made directly (`new TForm(owner)`) is an empty form built in code.
#pragma once
#include <gdi/Graphic.h>
#include <vcl/Controls.h>

#include <string>
#include <vector>

// ---- Value types ----------------------------------------------------------------------------
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
ENUM_TYPE_INFO(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
ENUM_TYPE_INFO(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = SetOf<TBorderIcon>;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
ENUM_TYPE_INFO(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
ENUM_TYPE_INFO(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter)
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
ENUM_TYPE_INFO(TWindowState, wsNormal, wsMinimized, wsMaximized)
enum TCloseAction { caNone, caHide, caFree, caMinimize };
ENUM_TYPE_INFO(TCloseAction, caNone, caHide, caFree, caMinimize)
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild };
using TFormState = SetOf<TFormStateItem>;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;
constexpr TModalResult mrAll = mrNo + 1;

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;

// ---- TScrollingWinControl -------------------------------------------------------------------

// A window's scroll bar that scrolls the children of a scrolling control.
class TControlScrollBar : public TPersistent {
  DECLARE_CLASS(TControlScrollBar, TPersistent)
public:
  TControlScrollBar(TScrollingWinControl* control, int kind);
  void Assign(TPersistent* source) override;
  int GetPosition() const { return position_; }
  void SetPosition(int value);
  int GetRange() const { return range_; }
  void SetRange(int value);
  int GetIncrement() const { return increment_; }
  void SetIncrement(int value) { increment_ = value > 0 ? value : 1; }
  bool GetVisible() const { return visible_; }
  void SetVisible(bool value);
  bool IsScrollBarVisible();
  int GetKind() const { return kind_; }  // SB_HORZ or SB_VERT
  // The page: the control's client extent along the bar.
  int ControlSize();
  void ScrollMessage(TWMScroll& message);
  void Update();

private:
  friend class TScrollingWinControl;
  TScrollingWinControl* control_;
  int kind_;
  int position_ = 0;
  int range_ = 0;
  int calcRange_ = 0;
  int increment_ = 8;
  bool visible_ = true;
};

// A windowed control whose children scroll when they do not fit (AutoScroll).
class TScrollingWinControl : public TWinControl {
  DECLARE_CLASS(TScrollingWinControl, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TScrollingWinControl(TComponent* owner);
  ~TScrollingWinControl() override;
  bool GetAutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool value);
  TControlScrollBar* GetHorzScrollBar() const { return horzScrollBar_; }
  void SetHorzScrollBar(TControlScrollBar* value) { horzScrollBar_->Assign(value); }
  TControlScrollBar* GetVertScrollBar() const { return vertScrollBar_; }
  void SetVertScrollBar(TControlScrollBar* value) { vertScrollBar_->Assign(value); }
  // Scrolls so that control shows whole (as far as it fits).
  void ScrollInView(TControl* control);
  // Moves the children by dx, dy.
  void ScrollBy(int dx, int dy);
  void AlignControls(TControl* control, TRect& rect) override;
  void CreateWnd() override;

protected:
  // The children's extent for AutoScroll. `changed`: the only child changed since it was last
  // measured (the others are measured again unless it reaches at least as far as they do).
  void CalcAutoRange(TControl* changed = nullptr);
  void UpdateScrollBars(TControl* changed = nullptr);
  void ChildChangedUnaligned(TControl* control) override;
  void WMHScroll(TWMScroll& message);
  void WMVScroll(TWMScroll& message);
  void WMSize(TWMSize& message);

private:
  friend class TControlScrollBar;
  TControlScrollBar* horzScrollBar_;
  TControlScrollBar* vertScrollBar_;
  bool autoScroll_ = true;
  int updatingScrollBars_ = 0;
  // The scroll bars' calcRange_ is the children's extent as they are: every child changed
  // since was aligned (told by AlignControl) after it.
  bool autoRangeKnown_ = false;
};

// ---- Forms ----------------------------------------------------------------------------------
class TCustomForm : public TScrollingWinControl {
  DECLARE_CLASS(TCustomForm, TScrollingWinControl)
  DECLARE_MESSAGE_MAP
public:
  // An empty form (CreateNew): nothing is read from resources.
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  // Reads the form resources of the object's class and its ancestors below TForm (each level
  // once), then fires OnCreate. EResNotFound "Resource %s not found" when the object's class
  // is a form class of its own with no resource at any level.
  void InitForm();
  // Frees the form: fires OnDestroy while the form is still whole, then deletes it. A form
  // deleted directly (or by its owner) fires OnDestroy only when the handler belongs to
  // another object: the form's own handlers cannot run once its class's part is gone.
  void Free();

  // ---- Showing
  void Show();
  void Hide();
  // Shows the form modally: the other windows are disabled until ModalResult is set (by a
  // button or in code), and the form is hidden again. Returns ModalResult.
  virtual int ShowModal();
  // Asks CloseQuery, fires OnClose and does what its action says: hides the form (the main
  // form ends the application), frees it (Release), minimises it, or nothing.
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages now waiting are handled.
  void Release();
  TModalResult GetModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }
  TFormState GetFormState() const { return formState_; }
  bool GetActive() const { return active_; }

  // ---- Focus
  TWinControl* GetActiveControl() const { return activeControl_; }
  // EInvalidOperation "Cannot focus a disabled or invisible window" for a control that
  // cannot take the focus.
  void SetActiveControl(TWinControl* control);
  void FocusControl(TWinControl* control);
  // Takes the focus and the active control away from control (which is going away when
  // removing).
  void DefocusControl(TWinControl* control, bool removing);
  // Records the focus moving to control and sends CM_EXIT / CM_ENTER along the way; false
  // when a handler moved the focus elsewhere meanwhile.
  virtual bool SetFocusedControl(TWinControl* control);
  TWinControl* GetFocusedControl() const { return focusedControl_; }
  // Activates the form, giving the focus to its active control.
  void SetFocus() override;
  bool GetKeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool value) { keyPreview_ = value; }

  // ---- Looks and behaviour
  TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons GetBorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons value);
  TFormStyle GetFormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle value);
  TPosition GetPosition() const { return position_; }
  void SetPosition(TPosition value) { position_ = value; }
  TWindowState GetWindowState() const { return windowState_; }
  void SetWindowState(TWindowState value);
  TIcon* GetIcon() const { return icon_; }
  void SetIcon(TIcon* value);
  TMainMenu* GetMenu() const { return menu_; }
  void SetMenu(TMainMenu* value);
  int GetPixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int value);
  bool GetScaled() const { return scaled_; }
  void SetScaled(bool value) { scaled_ = value; }
  int GetTextHeight() const { return textHeight_; }
  void SetTextHeight(int value) { textHeight_ = value; }
  // Minimum and maximum size the user may size the form to (0: no limit).
  int GetMinWidth() const { return minWidth_; }
  void SetMinWidth(int value) { minWidth_ = value; }
  int GetMinHeight() const { return minHeight_; }
  void SetMinHeight(int value) { minHeight_ = value; }
  int GetMaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int value) { maxWidth_ = value; }
  int GetMaxHeight() const { return maxHeight_; }
  void SetMaxHeight(int value) { maxHeight_ = value; }
  TCanvas* GetCanvas() const { return canvas_; }
  // The client area of a form without a window yet is its size less the frame its border
  // style gives; sizes read from a stream are applied once the whole form is read.
  TRect GetClientRect() override;
  int GetClientWidth() { return GetClientRect().right; }
  void SetClientWidth(int value);
  int GetClientHeight() { return GetClientRect().bottom; }
  void SetClientHeight(int value);
  TColor GetFormColor() const { return GetColor(); }

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnPaint;

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void GetChildren(TGetChildProc proc, TComponent* root) override;

protected:
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  void PaintWindow(HDC dc) override;
  void SetWindowFocus();
  void SetActive(bool value);
  void CloseModal();
  void ReadState(TReader* reader) override;

  // ---- Message handlers
  void WMActivate(TMessage& message);
  void WMClose(TMessage& message);
  void WMDestroy(TMessage& message);
  void WMGetMinMaxInfo(TMessage& message);
  // Help asked for a control (F1, context-help mode): the first non-zero HelpContext from
  // the control up its parents goes to the application's help.
  void WMHelp(TMessage& message);
  void WMNextDlgCtl(TMessage& message);
  void WMSysCommand(TMessage& message);
  void WMSize(TWMSize& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  void WMPaint(TWMPaint& message);
  void WMQueryEndSession(TMessage& message);
  void CMActivate(TMessage& message);
  void CMDeactivate(TMessage& message);
  void CMDialogKey(TWMKey& message);
  void CMShowingChanged(TMessage& message);
  void CMRelease(TMessage& message);
  void CMTextChanged(TMessage& message);
  void CMIconChanged(TMessage& message);
  void CMAppSysCommand(TMessage& message);

private:
  void EndOwnRuns();
  friend class TApplication;
  friend class TScreen;
  friend bool SendFocusMessage(HWND window, UINT msg);
  void IconChanged(TObject* sender);
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TFormStyle formStyle_ = fsNormal;
  TPosition position_ = poDesigned;
  TWindowState windowState_ = wsNormal;
  TFormState formState_;
  TModalResult modalResult_ = mrNone;
  TIcon* icon_;
  TMainMenu* menu_ = nullptr;
  TControlCanvas* canvas_;
  bool keyPreview_ = false;
  bool active_ = false;
  bool scaled_ = true;
  bool created_ = false;
  bool destroyFired_ = false;
  int pixelsPerInch_ = 0;
  int textHeight_ = 0;
  int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
  int pendingClientWidth_ = -1, pendingClientHeight_ = -1;
  int focusCount_ = 0;
  TClass loadedClass_ = nullptr;
};

class TForm : public TCustomForm {
  DECLARE_CLASS(TForm, TCustomForm)
public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
  // Arranges MDI children (kept for the simple MDI support: cascades the forms).
  void Cascade();
  void Tile();
  void ArrangeIcons() {}
  void Next();
  void Previous();
  TForm* GetActiveMDIChild() const;
  int GetMDIChildCount() const;
  TForm* GetMDIChildren(int index) const;
};

using TFormClass = TClass;

// A container of non-visual components read from a form resource; no window.
class TDataModule : public TComponent {
  DECLARE_CLASS(TDataModule, TComponent)
public:
  // An empty data module (CreateNew).
  explicit TDataModule(TComponent* owner);
  ~TDataModule() override;
  // Reads the resources of the object's class and ancestors below TDataModule; OnCreate.
  void InitModule();
  TPoint GetDesignOffset() const { return designOffset_; }
  void SetDesignOffset(TPoint value) { designOffset_ = value; }
  TPoint GetDesignSize() const { return designSize_; }
  void SetDesignSize(TPoint value) { designSize_ = value; }
  void GetChildren(TGetChildProc proc, TComponent* root) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

protected:
  void DefineProperties(TFiler* filer) override;

private:
  TPoint designOffset_{};
  TPoint designSize_{};
  TClass loadedClass_ = nullptr;
  bool created_ = false;
};

// ---- The hint window ------------------------------------------------------------------------
class THintWindow : public TCustomControl {
  DECLARE_CLASS(THintWindow, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit THintWindow(TComponent* owner);
  // Shows the hint at rect (screen coordinates).
  virtual void ActivateHint(TRect rect, const std::string& hint);
  // The size that text needs, no wider than maxWidth.
  virtual TRect CalcHintRect(int maxWidth, const std::string& hint);
  void ReleaseHandle();
  void CreateParams(TCreateParams& params) override;

protected:
  void Paint() override;
  void WMNCHitTest(TMessage& message);
};

// ---- Help -----------------------------------------------------------------------------------
// The help viewer stands in as a log of what was asked: file, command and data.
enum : UINT {
  HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_INDEX = 0x0003, HELP_CONTENTS = 0x0003,
  HELP_HELPONHELP = 0x0004, HELP_SETINDEX = 0x0005, HELP_SETCONTENTS = 0x0005,
  HELP_CONTEXTPOPUP = 0x0008, HELP_FORCEFILE = 0x0009, HELP_KEY = 0x0101, HELP_COMMAND = 0x0102,
  HELP_PARTIALKEY = 0x0105, HELP_MULTIKEY = 0x0201, HELP_SETWINPOS = 0x0203, HELP_FINDER = 0x000B,
};
struct THelpRequest {
  std::string File;
  UINT Command = 0;
  std::uintptr_t Data = 0;
  std::string Text;  // HELP_KEY, HELP_PARTIALKEY, HELP_COMMAND: the string data
};
// Every request made of the help viewer (WinHelp), oldest first.
std::vector<THelpRequest>& HelpRequests();
BOOL WinHelp(HWND window, const char* helpFile, UINT command, std::uintptr_t data);
// The control a WM_HELP message (its lParam, a HELPINFO) asks about: the control of the
// window, else of its nearest parent window that has one (the edit inside a combo box gives
// the combo box); null for a menu item or a window of no control.
TControl* HelpInfoControl(LPARAM helpInfo);
// A control's pop-up help: HELP_CONTEXTPOPUP with the control's own HelpContext to helpFile,
// when that context is positive (a dialog's "What's this?" help). False when nothing was
// asked.
bool ControlPopupHelp(HWND owner, const std::string& helpFile, TControl* control);

// ---- TApplication ---------------------------------------------------------------------------
using TExceptionEvent = TEvent<void(TObject* Sender, Exception* E)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;
using TMessageEvent = TEvent<void(TMsg& Msg, bool& Handled)>;
using THelpEvent = TEvent<bool(Word Command, std::intptr_t Data, bool& CallHelp)>;
using TShowHintEvent = TEvent<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)>;

class TApplication : public TComponent {
  DECLARE_CLASS(TApplication, TComponent)
public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  // Makes the hidden application window and installs the key handling; clears Terminated.
  void Initialize();
  // Creates a form (or data module) of a registered class owned by the application, reads
  // it from its resource and stores it in *reference; the first form becomes MainForm.
  void CreateForm(TClass formClass, void* reference);
  template <class T>
  void CreateForm(T** reference) { CreateForm(T::StaticClass(), static_cast<void*>(reference)); }
  // Shows the main form and handles messages until the application ends (the main form
  // closes or Terminate is called).
  void Run();
  void Terminate();
  bool GetTerminated() const { return terminated_; }
  // Handles every message waiting, then returns (cheap when there is none).
  void ProcessMessages();
  // Handles one message, or idles (OnIdle, then waits) when there is none.
  void HandleMessage();
  // One turn of a modal form's loop: HandleMessage; on the headless desktop a modal form that
  // nothing can answer any more (no input, no timer) is cancelled.
  void HandleModalMessage(TCustomForm* form);
  // Runs the key and hint handling of a message taken from the queue; true when handled
  // (the message must then not be dispatched).
  bool PreProcessMessage(MSG& msg);

  // ---- Exceptions
  // The handler of exceptions that reach the message loop: OnException, else ShowException;
  // EAbort is silent. Call from a catch block.
  void HandleException(TObject* sender);
  void ShowException(Exception* e);

  // ---- Identity
  // The title (by default the program's file name without extension).
  std::string GetTitle() const;
  void SetTitle(const std::string& value);
  std::string GetExeName() const;
  // The hidden application window (made when first needed; the owner of the forms).
  HWND GetHandle();
  TForm* GetMainForm() const { return mainForm_; }
  bool GetShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool value) { showMainForm_ = value; }
  TIcon* GetIcon() const { return icon_; }
  void SetIcon(TIcon* value);
  bool GetActive() const { return active_; }
  // The windows are made by the application's thread; it runs the loop.
  HWND GetDialogHandle() const { return dialogHandle_; }
  void SetDialogHandle(HWND value) { dialogHandle_ = value; }

  // ---- Help
  const std::string& GetHelpFile() const { return helpFile_; }
  void SetHelpFile(const std::string& value) { helpFile_ = value; }
  bool HelpContext(int context);
  bool HelpCommand(Word command, std::intptr_t data);
  bool HelpJump(const std::string& jumpId);

  // ---- Hints
  bool GetShowHint() const { return showHint_; }
  void SetShowHint(bool value);
  const std::string& GetHint() const { return hint_; }
  void SetHint(const std::string& value);
  TColor GetHintColor() const { return hintColor_; }
  void SetHintColor(TColor value) { hintColor_ = value; }
  int GetHintPause() const { return hintPause_; }
  void SetHintPause(int value) { hintPause_ = value; }
  int GetHintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int value) { hintHidePause_ = value; }
  int GetHintShortPause() const { return hintShortPause_; }
  void SetHintShortPause(int value) { hintShortPause_ = value; }
  THintWindow* GetHintWindow() const { return hintWindow_; }
  // Shows the hint of the control under cursorPos (screen) now, as when the pause passed.
  void ActivateHint(const TPoint& cursorPos);
  void CancelHint();
  // Forgets a control that is going away (hint, mouse tracking).
  void CancelHintFor(TControl* control);
  // Follows the mouse for hints (called for every mouse message).
  void HintMouseMessage(TControl* control, TMessage& message);

  // ---- Windows
  void Minimize();
  void Restore();
  void BringToFront();
  // Takes the topmost flag off the application's topmost forms while a system window (a
  // message box) shows, and puts it back; calls nest.
  void NormalizeTopMosts();
  void RestoreTopMosts();
  int MessageBox(const std::string& text, const std::string& caption, UINT flags);

  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnHint;
  TShowHintEvent OnShowHint;
  THelpEvent OnHelp;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;

  // Whether a message hides the application's hint (keys, button presses, activation): the
  // rule the application applies to its own hint, for hint windows of others to follow.
  static bool HidesHints(const MSG& msg);

private:
  friend class TCustomForm;
  LRESULT WndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
  bool ProcessMessage(MSG& msg);
  void Idle();
  bool IsKeyMsg(MSG& msg);
  bool IsHintMsg(MSG& msg);
  void DoActivate(bool active);
  void HintTimerExpired();
  void StartHintTimer(int interval, int kind);
  void StopHintTimer();
  bool InvokeHelp(Word command, std::intptr_t data);
  void InstallHook();

  HWND handle_ = nullptr;
  WNDPROC proc_;
  HWND dialogHandle_ = nullptr;
  TForm* mainForm_ = nullptr;
  TIcon* icon_;
  THintWindow* hintWindow_ = nullptr;
  TControl* hintControl_ = nullptr;
  TRect hintCursorRect_{};
  std::string title_;
  std::string helpFile_;
  std::string hint_;
  TColor hintColor_ = clInfoBk;
  int hintPause_ = 500;
  int hintShortPause_ = 50;
  int hintHidePause_ = 2500;
  int hintTimerKind_ = 0;  // 0 none, 1 show, 2 hide
  bool hintActive_ = false;
  bool showHint_ = true;
  bool showMainForm_ = true;
  bool terminated_ = false;
  bool active_ = false;
  bool running_ = false;
  bool stalled_ = false;
  int topMostLevel_ = 0;
  std::vector<HWND> topMostList_;
  void* hook_ = nullptr;
};

// ---- TScreen --------------------------------------------------------------------------------
class TScreen : public TComponent {
  DECLARE_CLASS(TScreen, TComponent)
public:
  explicit TScreen(TComponent* owner);
  ~TScreen() override;

  int GetWidth() const;
  int GetHeight() const;
  int GetPixelsPerInch() const;
  TRect GetWorkAreaRect() const;
  int GetWorkAreaLeft() const { return GetWorkAreaRect().left; }
  int GetWorkAreaTop() const { return GetWorkAreaRect().top; }
  int GetWorkAreaWidth() const { return GetWorkAreaRect().right - GetWorkAreaRect().left; }
  int GetWorkAreaHeight() const { return GetWorkAreaRect().bottom - GetWorkAreaRect().top; }
  // The application-wide cursor (crDefault: each control's own).
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(TCursor value);
  HCURSOR GetCursors(TCursor index) const;
  // Adds or replaces a cursor (the screen owns it; null removes a custom one).
  void SetCursors(TCursor index, HCURSOR handle);
  int GetFormCount() const;
  TForm* GetForms(int index) const;
  int GetCustomFormCount() const { return int(customForms_.size()); }
  TCustomForm* GetCustomForms(int index) const;
  int GetDataModuleCount() const { return int(dataModules_.size()); }
  TDataModule* GetDataModules(int index) const;
  TForm* GetActiveForm() const;
  TCustomForm* GetActiveCustomForm() const { return activeCustomForm_; }
  TWinControl* GetActiveControl() const { return activeControl_; }
  TCustomForm* GetFocusedForm() const { return focusedForm_; }
  // The font families installed (sorted).
  const std::vector<std::string>& GetFonts();
  TFont* GetHintFont() const { return hintFont_; }
  TFont* GetIconFont() const { return iconFont_; }

  TNotifyEvent OnActiveControlChange;
  TNotifyEvent OnActiveFormChange;

private:
  friend class TCustomForm;
  friend class TDataModule;
  friend class TApplication;
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void AddDataModule(TDataModule* module);
  void RemoveDataModule(TDataModule* module);
  void UpdateLastActive();
  TCursor cursor_ = crDefault;
  std::vector<std::pair<TCursor, HCURSOR>> cursors_;
  std::vector<TCustomForm*> forms_;        // creation order
  std::vector<TCustomForm*> customForms_;  // most recently active first
  std::vector<TDataModule*> dataModules_;
  TCustomForm* activeCustomForm_ = nullptr;
  TCustomForm* lastActiveCustomForm_ = nullptr;
  TWinControl* activeControl_ = nullptr;
  TWinControl* lastActiveControl_ = nullptr;
  TCustomForm* focusedForm_ = nullptr;
  TFont* hintFont_;
  TFont* iconFont_;
  std::vector<std::string> fonts_;
};

// The one application and screen objects (made when the library loads).
extern TApplication* Application;
extern TScreen* Screen;

// Sends a message that changes the focus; false when the focus moved elsewhere meanwhile.
bool SendFocusMessage(HWND window, UINT msg);
