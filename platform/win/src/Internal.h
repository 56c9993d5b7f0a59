// Internal state of the window layer: windows, classes, thread queues and the desktop.
//
// Invariants:
//  - Every live window is in the handle table and in its parent's child list (top of the
//    z-order first; on the desktop, topmost windows come before the others).
//  - A window leaves the table when DestroyWindow takes it apart; its memory stays until no
//    call of its procedure is running (busy == 0), so handlers may destroy their own window.
//  - Window rectangles are kept relative to the parent's client area; the client rectangle
//    relative to the window's top-left corner.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gdi/Dib.h>
#include <gdi/Region.h>
#include <rtl/Threads.h>
#include <win/Desktop.h>
#include <win/Input.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/TestDriver.h>
#include <win/Window.h>

namespace win {

struct ProcObject {
  std::atomic<int> refs{1};
  WNDPROCFN function = nullptr;
  WndProcCallable callable;
  bool permanent = false;
  std::atomic<bool> freed{false};
};
void RetainProc(ProcObject* proc);
void ReleaseProc(ProcObject* proc);
LRESULT InvokeProc(ProcObject* proc, HWND h, UINT m, WPARAM w, LPARAM l);

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
  ATOM atom = 0;
  std::vector<Byte> extra;
};

struct ScrollBarState {
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  UINT disabled = 0;  // ESB_ flags
};

struct Window;
void ReleaseBusy(Window* w);

// What a window still has to paint: the invalid part of its client area (client coordinates),
// its frame, and a paint asked for with nothing invalid. Changed only through these members
// (Paint.cpp), which keep on every window the number of windows needing paint in its subtree
// (itself included), so the look-up of the next window to paint passes over clean subtrees.
class PendingPaint {
 public:
  explicit PendingPaint(Window* owner) : owner_(owner) {}
  PendingPaint(const PendingPaint&) = delete;
  PendingPaint& operator=(const PendingPaint&) = delete;

  const gdi::Region& Update() const { return update_; }
  bool Frame() const { return frame_; }
  bool Internal() const { return internal_; }
  bool Any() const { return !update_.IsEmpty() || frame_ || internal_; }
  std::size_t InSubtree() const { return inSubtree_; }

  void SetUpdate(const gdi::Region& region);
  void UniteUpdate(const gdi::Region& region);
  void SubtractUpdate(const gdi::Region& region);
  void SetFrame(bool pending);
  void SetInternal(bool pending);
  void Clear();  // nothing left to paint: update region, frame and internal paint

  // A window put into its parent's child list, or taken out of it: its subtree's count
  // moves with it.
  static void Linked(Window* w);
  static void Unlinked(Window* w);

 private:
  void Recount();
  static void AddFrom(Window* w, std::ptrdiff_t delta);

  Window* owner_;
  gdi::Region update_;
  bool frame_ = false;
  bool internal_ = false;
  bool counted_ = false;       // Any() as counted in inSubtree_ here and above
  bool linked_ = false;        // in its parent's child list: counted in the parent's inSubtree_
  std::size_t inSubtree_ = 0;
};

struct Window {
  HWND handle = nullptr;
  WindowClass* cls = nullptr;
  WNDPROC proc;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  Window* parent = nullptr;   // the desktop for top-level windows; null for the desktop
  Window* owner = nullptr;
  std::vector<Window*> children;
  RECT rect{};                // window rectangle in the parent's client coordinates
  RECT client{};              // client rectangle relative to the window's top-left corner
  std::string text;
  std::vector<std::pair<std::string, HANDLE>> props;
  std::vector<Byte> extra;
  HICON iconBig = nullptr;
  HICON iconSmall = nullptr;
  HFONT font = nullptr;
  DWORD thread = 0;
  std::uint64_t serial = 0;   // creation order (taskbar buttons)

  PendingPaint pending{this};
  bool erasePending = false;  // the update region's background still to erase
  bool inPaint = false;

  bool ncActive = false;      // caption drawn active
  bool destroying = false;    // DestroyWindow under way
  bool destroyed = false;     // out of the table
  bool created = false;       // WM_CREATE answered
  int busy = 0;               // calls of its procedure running

  RECT restoreRect{};         // the normal rectangle while minimized or maximized
  bool hasRestoreRect = false;
  bool logged = false;
  bool logChildren = false;

  ScrollBarState hscroll, vscroll;
  int pressedNcButton = 0;    // HTCLOSE, HTMINBUTTON, ... while pressed
  std::vector<HDC> ownedDCs;  // contexts handed out by GetDC and not yet released
};

// Marks a window busy for a scope (exceptions included), so it is not freed under a handler.
struct BusyScope {
  explicit BusyScope(Window* window) : w(window) { ++w->busy; }
  ~BusyScope() { ReleaseBusy(w); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  Window* w;
};

// ---- Handle table and tree (Windows.cpp) ----
Window* FromHandle(HWND handle);        // null for a bad or destroyed handle
void ReleaseBusy(Window* w);            // after a call of its procedure; frees a destroyed window

void ResizeDesktopWindow(int width, int height);
void GetMinMaxInfoDefaults(Window* w, MINMAXINFO* info);
Window* DesktopWindowObject();          // creates the desktop on first use
bool IsDesktop(const Window* w);
bool IsTopLevel(const Window* w);       // a child of the desktop
bool IsVisibleChain(const Window* w);   // the window and its ancestors have WS_VISIBLE
Window* RootOf(Window* w);              // the top-level ancestor (or w)
RECT WindowScreenRect(const Window* w);
RECT ClientScreenRect(const Window* w);
POINT ClientOrigin(const Window* w);    // screen point of client (0, 0)
void ForEachWindow(Window* root, const std::function<void(Window*)>& fn);  // pre-order
std::vector<Window*> TopLevelWindows(); // z-order
void DestroyAllWindowsOfThread();
void SetWindowStyle(Window* w, DWORD style);

// ---- Procedures and messages (Procs.cpp, Queue.cpp) ----
LRESULT CallWindowProcOf(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool posted);
LRESULT SendTo(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
void PostInput(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
void PostInput(HWND w, UINT message, WPARAM wParam, LPARAM lParam);
void KillTimersOf(HWND window);
void RemoveMessagesOf(HWND window);
void ResetThreadState();
void LogMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool posted);
void WakeThread(DWORD thread);
// Internal timers (caret blink, scroll repeat, tracking) on the clock.
using InternalTimerFn = void (*)(void* data);
void SetInternalTimer(int key, DWORD ms, InternalTimerFn fn, void* data);
void KillInternalTimer(int key);
// Milliseconds until the next timer of this thread is due (INFINITE: none).
DWORD NextTimerDelay();
void RunDueInternalTimers();

// ---- Painting (Paint.cpp) ----
// The visible region in screen coordinates.
gdi::Region VisibleRegion(const Window* w, bool clientOnly, bool clipChildren, bool clipSiblings);
// Invalidates what of `area` (screen coordinates) each visible window shows, except the
// windows below `except` (and except itself) when given.
void InvalidateScreenArea(const gdi::Region& area, const Window* except);
void InvalidateWindowTree(Window* w, bool includeFrame);
// The first window at or below w, in paint order, that needs painting (of `thread`, or of any
// thread for 0); sends nothing.
Window* FirstNeedingPaint(Window* w, DWORD thread);
Window* FindWindowToPaint(DWORD thread, Window* within);
void PaintWindowNow(Window* w);  // WM_PAINT (or WM_NCPAINT) for one window
void PaintFrameIfPending(Window* w);  // WM_NCPAINT when its frame waits for one
void ClearPendingPaint(Window* w);    // validated whole: nothing left to paint or erase
void DrawCaretIfOwner(Window* w, bool hide);
void ReleaseAllDCsOf(Window* w);
void UpdateCaretOnDestroy(Window* w);
void FlushPaints();              // paints every pending window of this thread
void ScreenChanged(const RECT& screenRect);
RECT TakeDirtyScreenRect();

// ---- Non-client area (NonClient.cpp) ----
RECT CalcClientRect(const Window* w, const RECT& windowRect);  // both parent coordinates
int NcHitTest(Window* w, POINT screen);
void DrawNonClient(Window* w, HDC dc);  // dc: a window context
void RedrawFrame(Window* w);
bool HasCaption(const Window* w);
RECT ScrollBarRect(const Window* w, bool vertical);  // window coordinates (empty when none)
// The part of a window inside its frame and caption (window coordinates; empty when
// minimised): the menu bar, the scroll bars and the client area. A window of the user's
// desktop shows this part; the desktop's window manager draws the frame and the caption.
RECT InsideFrameAndCaption(const Window* w);
// Starts a system move/size/button/scroll tracking from a non-client button down.
void StartNcTracking(Window* w, int hit, POINT screen);
bool TrackingActive();
void TrackingMouse(UINT message, POINT screen);  // mouse moves and button ups while tracking
void CancelTracking();
HICON StockIcon(int id);
HCURSOR StockCursor(int id);

// ---- Input (Input.cpp) ----
void SetActiveInternal(Window* w, int state);
void FixFocusAndActivationOnHide(Window* w);
void ReleaseCaptureOnDestroy(Window* w);
void ResetInputState();
void UpdateSyncKeyState(const MSG& msg);
Window* ActiveWindowObject();
Window* FocusWindowObject();
// The pointer is at `screen` without any window hearing of it (input the desktop handles
// itself, such as a click on an icon in the desktop's tray).
void PlaceCursor(POINT screen);
bool CanActivate(const Window* w);
void ActivateNextAfter(Window* w);

// ---- Desktop (Desktop.cpp) ----
void TaskbarChanged();
// After a top-level window moved, was sized, shown or hidden: application bars get
// ABN_FULLSCREENAPP when a window starts or stops covering the whole screen.
void CheckFullScreen();
void EnsureDesktop();
RECT WorkArea();
void ResetDesktop();
// COLLECTION_DESKTOP: "windows" shows each top-level window as a window of the user's
// desktop, "single" the whole virtual desktop in one window (the display back end only).
bool DesktopWindowsWanted();
// Whether the back end in use shows each top-level window as a window of the user's desktop.
bool ShowsDesktopWindows();
// ---- The tray and the application bars on the user's desktop (the display's view) ----
// Whether the desktop's own system tray holds the icons (our tray window then stays hidden).
void SetTrayHosted(bool hosted);
// Where an icon shows in the desktop's tray, in screen coordinates (empty: nowhere).
void SetTrayIconPlace(HWND window, UINT id, const RECT& place);
// Grows at every change of the tray icons (added, removed, changed).
unsigned TrayGeneration();
// A mouse message over an icon: its tip follows the pointer, its window gets the callback.
void TrayIconMouse(HWND window, UINT id, UINT message);
// The pointer left an icon of the desktop's tray.
void TrayPointerLeft();
// The desktop's work area (screen coordinates) as its window manager has it now.
void SetDisplayWorkArea(const RECT& usable);
// Whether `window` is a registered application bar, and the band it reserves (false: none).
bool IsAppBar(HWND window);
bool AppBarReservation(HWND window, UINT* edge, RECT* band);

// ---- Logging (TestDriver.cpp) ----
extern bool gLogAny;
extern std::vector<LoggedMessage>* gLog;

// Locking: the handle table and the thread queues are shared with other threads.
std::recursive_mutex& TableMutex();

// The font of window text in non-client areas and the taskbar.
HFONT CaptionFont();

// Metrics helpers.
int Metric(int index);

}  // namespace win

// internal SetWindowPos flags (reported to WM_WINDOWPOSCHANGED)
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;

namespace win {
UINT RegisterAtomName(const char* name);
std::string AtomNameOf(UINT value);
bool AnyQueuedWork();
// Whether the calling thread's queue holds posted messages or input (pointer moves aside) the
// program has not taken yet: the display's next key or click is turned into a message only
// after them, as the platform takes input only when no posted message waits, so that it meets
// the windows the earlier input made (a menu dropped, a dialog shown, a command run),
// however long the program took to get there.
bool InputMustWait();
// Whether a window may need painting (set on invalidation, cleared when none does).
bool PaintMayBePending();
// The SetSysColors count the loop has seen (it tells the windows when it changes).
extern unsigned gSysColorsSeen;
bool QuitPending(int* code);
void ClearQuitFlag();
void WaitForWork(DWORD maxWait);
Window* TaskbarObject();
HWND CaretOwner();
}  // namespace win
UINT CharFromKey(int vk, bool shift, bool ctrl, bool caps);
namespace win {
HDC MakeWindowDC(Window* w, bool windowDC, bool clipChildren, bool clipSiblings, const gdi::Region* extraScreen,
                 bool intersect);
}  // namespace win
namespace win {
void PresentDirty();
// Presents the screen's changed part, then turns pending outside input into desktop input,
// waiting up to timeoutMs for it (the one way any loop waits on the back end). routeHeld:
// also the input the back end holds until the program took the input before it.
bool PumpBackend(DWORD timeoutMs, bool routeHeld = false);
// A peek that found nothing (and AnyMessagePending) on a display: polls the back end without
// waiting, so a long run that only lets messages run (ProcessMessages) still takes the
// display's input and shows what it painted. At most once every few milliseconds, on the main
// thread only (it owns the back end), never inside a pump; false when it did not poll.
bool PollBackendIfDue();
// The same for a caller that knows it runs on the main thread.
bool PollBackendIfDueOnMainThread();
// A key press whose character the back end delivers itself (the display's keyboard layout
// typed it as text): the key message carries kCharFromTextInput in its lParam (a bit the
// platform leaves reserved), TranslateMessage makes no character of it, and the back end
// injects the typed characters (InjectChar) right after it.
constexpr DWORD kCharFromTextInput = 1u << 25;
void InjectKeyMessage(int vk, bool down, bool extended, UINT scanCode, bool charFollows);
std::unique_ptr<Backend> CreateSdlBackend();
HFONT MessageFont();
}  // namespace win
namespace win {
void ResetClipboard();
}
namespace win::detail {
// The pop-up list of the system menu, the task list and tracked menus (SystemMenu.cpp): one
// open at a time; choosing an item closes the list, then runs its action.
struct ListItem {
  std::string text;  // "" = separator
  bool enabled = true;
  std::function<void()> action;
  bool checked = false;
  bool submenu = false;  // drawn with an arrow
};
HWND OpenList(HWND owner, POINT at, std::vector<ListItem> items);
HWND ListWindow();
// An item's screen rectangle in the open list.
bool ListItemRect(int index, RECT* rect);
}  // namespace win::detail
