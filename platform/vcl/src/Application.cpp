// TApplication: the hidden application window, the message loop with its key, hint and drag
// handling, exceptions that reach the loop, forms created from resources, help requests and
// hints.
//
// The key handling (CN_KEYDOWN / CN_CHAR to the control, then CM_DIALOGKEY to its form for
// Tab, arrows, Enter and Escape) runs from a WH_GETMESSAGE hook, so it applies to every
// loop of the thread: the application's, a modal form's, a message box's and the test
// driver's. A key it handles is turned into WM_NULL and never dispatched.
#include "Internal.h"

#include <classes/Published.h>
#include <classes/Streaming.h>
#include <gdi/Gdi.h>
#include <gdi/Graphics.h>
#include <rtl/Clock.h>
#include <rtl/Format.h>
#include <rtl/MessagePump.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>
#include <rtl/UncaughtException.h>
#include <vcl/Forms.h>
#include <vcl/HelpFile.h>
#include <win/Windows.h>

#include <cstdlib>

IMPLEMENT_CLASS(TApplication) {}

using namespace vcl::detail;

namespace {
constexpr UINT_PTR kHintTimer = 1;
constexpr const char* kAppClass = "TApplication";

LRESULT CALLBACK_GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE && Application) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (msg && msg->message != WM_NULL && Application->PreProcessMessage(*msg)) {
      msg->message = WM_NULL;
      msg->wParam = 0;
      msg->lParam = 0;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool IsVirtualClock() { return dynamic_cast<TVirtualClock*>(&GetClock()) != nullptr; }

// What long runs call between their steps (rtl/MessagePump.h): the application's
// ProcessMessages. A run that lets the application terminate ends with it. Runs call this
// between every two steps (a file scan before each line), mostly with nothing waiting: the
// cheap question comes first and the full loop only when something is there.
TProcessMessagesProc previousPump = nullptr;
void PumpApplicationMessages() {
  if (!Application) return;
  if (win::AnyMessagePending()) Application->ProcessMessages();
  if (Application->GetTerminated()) EndRuns([](TObject*) { return true; });
}
}  // namespace

std::string vcl::detail::ExceptionText(const std::exception& e) {
  std::string msg = e.what();
  if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
  return msg;
}

// ---- Help -----------------------------------------------------------------------------------
std::vector<THelpRequest>& HelpRequests() {
  static std::vector<THelpRequest> list;
  return list;
}

BOOL WinHelp(HWND window, const char* helpFile, UINT command, std::uintptr_t data) {
  THelpRequest r;
  r.File = helpFile ? helpFile : "";
  r.Command = command;
  r.Data = data;
  if ((command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND) && data)
    r.Text = reinterpret_cast<const char*>(data);
  HelpRequests().push_back(r);
  switch (command) {
    case HELP_CONTEXT: case HELP_CONTEXTPOPUP: case HELP_CONTENTS: case HELP_HELPONHELP:
    case HELP_FINDER: case HELP_KEY: case HELP_PARTIALKEY: break;
    default: return TRUE;  // quitting, window placement and the like show nothing
  }
  // The topic asked for is shown in the viewer on a display; where there is no help, the user
  // is told so rather than left with a command that does nothing.
  const THelpAnswer answer = AnswerHelp(r.File, command, data);
  if (!answer.Found) {
    MessageBox(window, answer.Message.c_str(), "Help", MB_OK | MB_ICONINFORMATION);
    return TRUE;  // the request was answered
  }
  if (!win::IsHeadless()) vcl::detail::ShowHelpTopic(answer.Topic);
  return TRUE;
}

// ---- Construction ---------------------------------------------------------------------------
TApplication::TApplication(TComponent* owner) : TComponent(owner), icon_(new TIcon) {
  proc_ = MakeWndProc(this, &TApplication::WndProc);
  previousPump = SetProcessMessagesProc(&PumpApplicationMessages);
}

TApplication::~TApplication() {
  if (GetProcessMessagesProc() == &PumpApplicationMessages) SetProcessMessagesProc(previousPump);
  // Forms first, whole, so that their OnDestroy runs (newest first).
  for (int i = GetComponentCount() - 1; i >= 0; --i)
    if (i < GetComponentCount())
      if (auto* form = dynamic_cast<TCustomForm*>(GetComponents(i))) form->Free();
  if (hook_) UnhookWindowsHookEx(static_cast<HHOOK>(hook_));
  delete hintWindow_;
  hintWindow_ = nullptr;
  if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
  FreeWndProc(proc_);
  delete icon_;
}

void TApplication::Initialize() {
  // A new start: an application that ended its loop before runs again.
  terminated_ = false;
  InstallHook();
  GetHandle();
}

// (Re)installs the message hook: a reset of the desktop (the test driver's) drops the hooks
// of the thread with its windows.
void TApplication::InstallHook() {
  if (hook_) UnhookWindowsHookEx(static_cast<HHOOK>(hook_));
  hook_ = SetWindowsHookEx(WH_GETMESSAGE, &CALLBACK_GetMessageHook, nullptr, 0);
}

HWND TApplication::GetHandle() {
  if (handle_ && !IsWindow(handle_)) {
    handle_ = nullptr;
    InstallHook();
  }
  if (!handle_) {
    if (!hook_) InstallHook();
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, kAppClass, &wc)) {
      wc = WNDCLASS();
      wc.lpfnWndProc = WNDPROC(&DefWindowProc);
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.lpszClassName = kAppClass;
      RegisterClass(&wc);
    }
    SIZE screen = win::GetScreenSize();
    // The application window gives the program its taskbar button (the forms it owns have
    // none): it shows with no size while the program runs and never takes the activation
    // itself, so a click on its button brings the program's last active form forward.
    handle_ = CreateWindowEx(WS_EX_NOACTIVATE, kAppClass, GetTitle().c_str(),
                             WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, screen.cx / 2,
                             screen.cy / 2, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (handle_) {
      SetWindowProc(handle_, proc_);
      if (!icon_->Empty()) SendMessage(handle_, WM_SETICON, ICON_BIG, LPARAM(icon_->GetHandle()));
    }
  }
  return handle_;
}

LRESULT TApplication::WndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    switch (msg) {
      case WM_TIMER:
        if (wParam == kHintTimer) {
          HintTimerExpired();
          return 0;
        }
        break;
      case WM_ACTIVATEAPP:
        DoActivate(wParam != 0);
        break;
      case WM_CLOSE:
        // Closing the program (its taskbar button, the display window): the main form closes
        // as its close box would; a program without one ends.
        if (mainForm_) mainForm_->Close();
        else Terminate();
        return 0;
      case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
          Minimize();
          return 0;
        }
        if ((wParam & 0xFFF0) == SC_RESTORE) {
          Restore();
          return 0;
        }
        break;
      case WM_ENDSESSION:
        if (wParam) Terminate();
        break;
      case WM_QUERYENDSESSION:
        return mainForm_ ? mainForm_->CloseQuery() : TRUE;
      default:
        break;
    }
  } catch (...) {
    HandleException(this);
    return 0;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

void TApplication::SetTitle(const std::string& value) {
  title_ = value;
  if (handle_) SetWindowText(handle_, value.c_str());
}

std::string TApplication::GetExeName() const { return ParamStr(0); }

std::string TApplication::GetTitle() const {
  if (title_.empty()) return ChangeFileExt(ExtractFileName(ParamStr(0)), "");
  return title_;
}

void TApplication::SetIcon(TIcon* value) {
  icon_->Assign(value);
  if (handle_ && IsWindow(handle_))
    SendMessage(handle_, WM_SETICON, ICON_BIG, LPARAM(icon_->Empty() ? nullptr : icon_->GetHandle()));
}

// ---- Forms ----------------------------------------------------------------------------------
void TApplication::CreateForm(TClass formClass, void* reference) {
  TComponent* instance = CreateComponent(formClass, this);
  if (reference) *static_cast<TComponent**>(reference) = instance;
  try {
    if (auto* form = dynamic_cast<TCustomForm*>(instance)) form->InitForm();
    else if (auto* module = dynamic_cast<TDataModule*>(instance)) module->InitModule();
  } catch (...) {
    if (reference) *static_cast<TComponent**>(reference) = nullptr;
    delete instance;
    throw;
  }
  if (!mainForm_)
    if (auto* form = dynamic_cast<TForm*>(instance)) {
      form->HandleNeeded();
      mainForm_ = form;
    }
}

// ---- The loop -------------------------------------------------------------------------------
bool TApplication::IsKeyMsg(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  HWND wnd = GetCapture();
  if (!wnd) {
    // The nearest control of the window's own: up through its parents, never from a window
    // of its own (a message box, a drop-down) to the form that owns it, whose default button
    // would otherwise take the keys meant for the box.
    wnd = msg.hwnd;
    while (wnd && !IsVCLControl(wnd))
      wnd = (GetWindowLong(wnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(wnd) : nullptr;
    if (!wnd) return false;
  } else if (!IsVCLControl(wnd)) {
    return false;
  }
  return SendMessage(wnd, CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

bool TApplication::HidesHints(const MSG& msg) {
  return (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) || msg.message == WM_LBUTTONDOWN ||
         msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
         msg.message == WM_ACTIVATE || msg.message == WM_ACTIVATEAPP;
}

bool TApplication::IsHintMsg(MSG& msg) {
  if (hintWindow_ && hintActive_ && HidesHints(msg)) CancelHint();
  return false;
}

bool TApplication::PreProcessMessage(MSG& msg) {
  try {
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) TrackMouseControl(msg);
    if (DragMessage(msg)) return true;
    IsHintMsg(msg);
    bool handled = false;
    if (OnMessage) OnMessage(msg, handled);
    if (handled) return true;
    return IsKeyMsg(msg);
  } catch (...) {
    HandleException(this);
    return true;
  }
}

bool TApplication::ProcessMessage(MSG& msg) {
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  if (msg.message == WM_NULL) return true;  // handled by the hook
  TranslateMessage(&msg);
  DispatchMessage(&msg);
  return true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

// Nothing to do: OnIdle, then wait. On the headless desktop without a real clock (tests) the
// wait is bounded, so that a loop nobody can answer any more does not hang.
void TApplication::Idle() {
  bool done = true;
  try {
    if (OnIdle) OnIdle(this, done);
  } catch (...) {
    HandleException(this);
  }
  if (!done) return;
  MSG m;
  if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) return;
  if (win::IsHeadless()) {
    const char* shot = std::getenv("COLLECTION_SCREENSHOT");
    if (shot && *shot && running_) {
      win::SaveScreenPng(shot);
      Terminate();
      return;
    }
    if (IsVirtualClock()) {
      if (!MsgWaitForInput(60000)) stalled_ = true;
      return;
    }
  }
  WaitMessage();
}

void TApplication::HandleMessage() {
  MSG msg;
  if (!ProcessMessage(msg)) Idle();
}

void TApplication::HandleModalMessage(TCustomForm* form) {
  stalled_ = false;
  HandleMessage();
  if (stalled_ && form && form->GetModalResult() == mrNone) form->SetModalResult(mrCancel);
  stalled_ = false;
}

void TApplication::Run() {
  running_ = true;
  terminated_ = false;
  if (!hook_) Initialize();
  if (mainForm_) {
    if (showMainForm_) {
      ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);  // the program's taskbar button
      if (mainForm_->GetWindowState() == wsMinimized) Minimize();
      else mainForm_->SetVisible(true);
    }
    do {
      stalled_ = false;
      try {
        HandleMessage();
      } catch (...) {
        HandleException(this);
      }
      if (stalled_) Terminate();
    } while (!terminated_);
  }
  running_ = false;
  stalled_ = false;
  if (handle_ && IsWindow(handle_)) ShowWindow(handle_, SW_HIDE);
  // The quit message has ended this loop; later loops start afresh.
  win::ClearQuit();
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  PostQuitMessage(0);
}

// ---- Exceptions -----------------------------------------------------------------------------
void TApplication::HandleException(TObject* sender) {
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  std::exception_ptr current = std::current_exception();
  if (!current) return;
  try {
    std::rethrow_exception(current);
  } catch (EAbort&) {
    return;
  } catch (Exception& e) {
    if (OnException) OnException(sender, &e);
    else ShowException(&e);
  } catch (std::exception& e) {
    Exception wrapped(e.what());
    if (OnException) OnException(sender, &wrapped);
    else ShowException(&wrapped);
  } catch (...) {
    Exception wrapped("Unknown exception");
    if (OnException) OnException(sender, &wrapped);
    else ShowException(&wrapped);
  }
}

void TApplication::ShowException(Exception* e) {
  if (!e) return;
  MessageBox(ExceptionText(*e), GetTitle(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
  HWND owner = nullptr;
  if (Screen && Screen->GetActiveCustomForm()) owner = Screen->GetActiveCustomForm()->GetHandle();
  else owner = GetHandle();
  NormalizeTopMosts();
  int result = 0;
  try {
    result = ::MessageBox(owner, text.c_str(), caption.c_str(), flags);
  } catch (...) {
    RestoreTopMosts();
    throw;
  }
  RestoreTopMosts();
  return result;
}

// ---- Activation and windows -----------------------------------------------------------------
void TApplication::DoActivate(bool active) {
  active_ = active;
  if (!active) CancelHint();
  if (active && OnActivate) OnActivate(this);
  if (!active && OnDeactivate) OnDeactivate(this);
}

void TApplication::Minimize() {
  if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->GetHandle(), SW_MINIMIZE);
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->GetHandle(), SW_RESTORE);
  if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
  HWND h = nullptr;
  if (Screen && Screen->GetActiveCustomForm()) h = Screen->GetActiveCustomForm()->GetHandle();
  else if (mainForm_) h = mainForm_->GetHandle();
  if (h) {
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(h);
  }
}

void TApplication::NormalizeTopMosts() {
  if (topMostLevel_++ > 0) return;
  topMostList_.clear();
  if (!Screen) return;
  for (int i = 0; i < Screen->GetCustomFormCount(); ++i) {
    TCustomForm* f = Screen->GetCustomForms(i);
    if (!f->HandleAllocated() || !IsWindowVisible(f->GetHandle())) continue;
    if (GetWindowLong(f->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST) {
      topMostList_.push_back(f->GetHandle());
      SetWindowPos(f->GetHandle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
}

void TApplication::RestoreTopMosts() {
  if (topMostLevel_ == 0 || --topMostLevel_ > 0) return;
  for (auto it = topMostList_.rbegin(); it != topMostList_.rend(); ++it)
    if (IsWindow(*it)) SetWindowPos(*it, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  topMostList_.clear();
}

// ---- Help -----------------------------------------------------------------------------------
bool TApplication::InvokeHelp(Word command, std::intptr_t data) {
  bool callHelp = true;
  bool result = false;
  if (OnHelp) result = OnHelp(command, data, callHelp);
  if (callHelp) {
    if (helpFile_.empty()) return false;
    HWND owner = mainForm_ && mainForm_->HandleAllocated() ? mainForm_->GetHandle() : GetHandle();
    result = WinHelp(owner, helpFile_.c_str(), command, std::uintptr_t(data)) != 0;
  }
  return result;
}

bool TApplication::HelpContext(int context) { return InvokeHelp(HELP_CONTEXT, context); }

bool TApplication::HelpCommand(Word command, std::intptr_t data) { return InvokeHelp(command, data); }

bool TApplication::HelpJump(const std::string& jumpId) {
  std::string command = "JumpID(\"\",\"" + jumpId + "\")";
  bool callHelp = true;
  bool result = false;
  if (OnHelp) result = OnHelp(HELP_COMMAND, std::intptr_t(command.c_str()), callHelp);
  if (!callHelp) return result;
  if (helpFile_.empty()) return false;
  return WinHelp(GetHandle(), helpFile_.c_str(), HELP_COMMAND, std::uintptr_t(command.c_str())) != 0;
}

TControl* HelpInfoControl(LPARAM helpInfo) {
  auto* info = reinterpret_cast<const HELPINFO*>(helpInfo);
  if (!info || info->iContextType != HELPINFO_WINDOW) return nullptr;
  for (HWND w = static_cast<HWND>(info->hItemHandle); w; w = GetParent(w))
    if (TWinControl* control = FindControl(w)) return control;
  return nullptr;
}

bool ControlPopupHelp(HWND owner, const std::string& helpFile, TControl* control) {
  if (!control || control->GetHelpContext() <= 0) return false;
  return WinHelp(owner, helpFile.c_str(), HELP_CONTEXTPOPUP, std::uintptr_t(control->GetHelpContext())) != 0;
}

// ---- Hints ----------------------------------------------------------------------------------
void TApplication::SetShowHint(bool value) {
  showHint_ = value;
  if (!value) CancelHint();
}

void TApplication::SetHint(const std::string& value) {
  if (hint_ == value) return;
  hint_ = value;
  try {
    if (OnHint) OnHint(this);
  } catch (...) {
    HandleException(this);
  }
}

// No hints for a control in a window that takes no input (a modal window disabled it).
static bool InDisabledWindow(TControl* control) {
  TWinControl* w = dynamic_cast<TWinControl*>(control);
  if (!w) w = control->GetParent();
  while (w && !w->HandleAllocated()) w = w->GetParent();
  if (!w) return false;
  HWND root = GetAncestor(w->GetHandle(), GA_ROOT);
  return root && !IsWindowEnabled(root);
}

static TControl* HintControlOf(TControl* control) {
  while (control && !control->GetShowHint()) control = control->GetParent();
  if (control && InDisabledWindow(control)) return nullptr;
  return control;
}

// The part of a hint before "|" shows in the hint window; the part after is the long hint.
static std::string ShortHint(const std::string& hint) {
  auto bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(0, bar);
}
static std::string LongHint(const std::string& hint) {
  auto bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

void TApplication::HintMouseMessage(TControl* control, TMessage& message) {
  POINT local{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  TPoint screen = control->ClientToScreen(local);
  TControl* under = FindDragTarget(screen, true);
  SetHint(under ? LongHint(under->GetHint()) : std::string());
  TControl* hintControl = showHint_ ? HintControlOf(under) : nullptr;
  if (!hintControl || hintControl->GetHint().empty()) {
    CancelHint();
    return;
  }
  if (hintControl != hintControl_ || !PtInRect(&hintCursorRect_, hintControl->ScreenToClient(screen))) {
    int pause = hintActive_ ? hintShortPause_ : hintPause_;
    hintControl_ = hintControl;
    if (hintActive_ && hintWindow_) hintWindow_->ReleaseHandle();
    StartHintTimer(pause, 1);
  }
}

void TApplication::StartHintTimer(int interval, int kind) {
  StopHintTimer();
  hintTimerKind_ = kind;
  SetTimer(GetHandle(), kHintTimer, UINT(std::max(1, interval)), nullptr);
}

void TApplication::StopHintTimer() {
  if (hintTimerKind_ && handle_) KillTimer(handle_, kHintTimer);
  hintTimerKind_ = 0;
}

void TApplication::HintTimerExpired() {
  int kind = hintTimerKind_;
  StopHintTimer();
  if (kind == 1) {
    POINT p;
    ::GetCursorPos(&p);
    ActivateHint(p);
  } else if (kind == 2) {
    if (hintWindow_) hintWindow_->ReleaseHandle();
    hintActive_ = false;
  }
}

void TApplication::ActivateHint(const TPoint& cursorPos) {
  TControl* control = HintControlOf(FindDragTarget(cursorPos, true));
  if (!control || !showHint_ || control->GetHint().empty()) {
    CancelHint();
    return;
  }
  hintControl_ = control;
  std::string hint = ShortHint(control->GetHint());
  THintInfo info;
  info.HintControl = control;
  info.CursorPos = control->ScreenToClient(cursorPos);
  info.HintMaxWidth = Screen ? Screen->GetWidth() : 1024;
  info.HintColor = hintColor_;
  info.CursorRect = control->GetClientRect();
  info.HintPos = TPoint{cursorPos.x, cursorPos.y + 20};
  info.HintStr = &hint;
  info.HideTimeout = hintHidePause_;
  bool canShow = control->Perform(CM_HINTSHOW, 0, LPARAM(&info)) == 0;
  if (canShow && OnShowHint) OnShowHint(hint, canShow, info);
  hintCursorRect_ = info.CursorRect;
  if (!canShow || hint.empty()) {
    if (hintWindow_) hintWindow_->ReleaseHandle();
    hintActive_ = false;
    return;
  }
  if (!hintWindow_) hintWindow_ = new THintWindow(nullptr);
  hintWindow_->SetColor(info.HintColor);
  TRect r = hintWindow_->CalcHintRect(info.HintMaxWidth, hint);
  OffsetRect(&r, info.HintPos.x, info.HintPos.y);
  hintWindow_->ActivateHint(r, hint);
  hintActive_ = true;
  if (info.HideTimeout > 0) StartHintTimer(info.HideTimeout, 2);
}

void TApplication::CancelHint() {
  StopHintTimer();
  if (hintWindow_) hintWindow_->ReleaseHandle();
  hintActive_ = false;
  hintControl_ = nullptr;
}

void TApplication::CancelHintFor(TControl* control) {
  if (hintControl_ == control) CancelHint();
}

// ---- The objects ----------------------------------------------------------------------------
namespace {
TComponent* FindGlobalForm(const std::string& name) {
  if (!Screen) return nullptr;
  for (int i = 0; i < Screen->GetFormCount(); ++i)
    if (SameText(Screen->GetForms(i)->GetName(), name)) return Screen->GetForms(i);
  for (int i = 0; i < Screen->GetDataModuleCount(); ++i)
    if (SameText(Screen->GetDataModules(i)->GetName(), name)) return Screen->GetDataModules(i);
  return nullptr;
}

// An exception that ends the program (one escaping a form's creation or main) is shown as
// the application shows any exception; the run-time library then ends it with status 1.
void PresentUncaughtException(std::exception_ptr error) {
  if (!Application) return;
  try {
    std::rethrow_exception(error);
  } catch (...) {
    Application->HandleException(Application);
  }
}

struct LayerObjects {
  LayerObjects() {
    Screen = new TScreen(nullptr);
    Application = new TApplication(nullptr);
    RegisterFindGlobalComponentProc(&FindGlobalForm);
    rtl::SetUncaughtExceptionPresenter(&PresentUncaughtException);
  }
  // The application and the screen stay to the end of the process: the graphics layer's
  // font engine may already be gone when the library's statics are destroyed, and the forms'
  // fonts would be freed into it. A program that wants its forms freed (OnDestroy) before it
  // ends calls Application->DestroyComponents() after Run.
  ~LayerObjects() { UnregisterFindGlobalComponentProc(&FindGlobalForm); }
};
}  // namespace

TApplication* Application = nullptr;
TScreen* Screen = nullptr;
static LayerObjects layerObjects;
