// Windows: the handle table, window classes, creation and destruction, the window tree and
// z-order, positions and sizes (window data, properties and text in WindowData.cpp).
#include <algorithm>
#include <cstring>
#include <memory>

#include <unistd.h>

#include <rtl/Threads.h>

#include "Internal.h"

namespace win {
namespace {

// Keeps the table behind HWND values and builds window classes, creation, destruction, z-order,
// placement and hit testing on it. FromHandle turns a handle into its Window and rejects stale
// ones by a generation count. A sent message can run a handler that destroys the window, which is
// why the code looks the handle up again after many sends before it touches the object. A parent's
// children list is its z-order, front on top. ShowWindow and MoveWindow end in SetWindowPos, which
// does the real change; DestroyWindow sends the destroy messages and then frees the tree from the
// bottom up.
struct Slot {
  Window* window = nullptr;
  std::uint32_t generation = 1;
};

// One instance serves the whole process. Classes are held by unique_ptr so their addresses stay
// fixed while the vector grows; windows keep raw pointers to them.
struct State {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::unique_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
  Window* desktop = nullptr;
  // Counts default placements; DefaultPosition uses it to stagger new windows.
  int cascade = 0;
};

// Not freed, so windows and classes can still be looked up while other statics are destroyed at
// exit.
State& S() {
  static State* state = new State();
  return *state;
}

// Handles stay below 2^32 (the 32-bit values controls and automation pass them as): the slot
// in bits 4 to 23, an 8-bit generation in bits 24 to 31.
HWND MakeHandle(std::uint32_t slot, std::uint32_t generation) {
  // Slot 1 with generation 1 gives 0x1000010. The low four bits stay zero, which FromHandle uses
  // as a first check.
  std::uintptr_t value = ((std::uintptr_t(generation & 0xFF) << 20) | slot) << 4;
  return reinterpret_cast<HWND>(value);
}

// Takes the slot freed last, if there is one. FreeHandle has already raised its generation, so the
// new handle differs from the one just released.
HWND AllocateHandle(Window* w) {
  std::lock_guard<std::recursive_mutex> lock(TableMutex());
  State& s = S();
  std::uint32_t slot;
  if (!s.freeSlots.empty()) {
    slot = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    slot = std::uint32_t(s.slots.size());
    s.slots.push_back(Slot{});
  }
  s.slots[slot].window = w;
  return MakeHandle(slot, s.slots[slot].generation);
}

void FreeHandle(HWND handle) {
  std::lock_guard<std::recursive_mutex> lock(TableMutex());
  State& s = S();
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle) >> 4;
  std::uint32_t slot = std::uint32_t(value & 0xFFFFF);
  if (slot == 0 || slot >= s.slots.size()) return;
  s.slots[slot].window = nullptr;
  // Raising the generation makes old handles to this slot fail in FromHandle. It runs from 1 to
  // 255 and skips 0, so a handle value comes round again after 255 uses of the slot.
  s.slots[slot].generation = (s.slots[slot].generation + 1) & 0xFF;
  if (s.slots[slot].generation == 0) s.slots[slot].generation = 1;
  s.freeSlots.push_back(slot);
}

// Compares without regard to case. Byte keeps characters above 0x7F from reaching tolower as
// negative values.
bool SameName(const std::string& a, const char* b) {
  if (!b) return false;
  std::size_t n = std::strlen(b);
  if (n != a.size()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(Byte(a[i])) != std::tolower(Byte(b[i]))) return false;
  return true;
}

// Accepts an atom or a name. The pointer stays valid until the class is unregistered.
WindowClass* FindClass(LPCSTR name) {
  if (!name) return nullptr;
  for (auto& c : S().classes) {
    if (IS_INTRESOURCE(name) ? c->atom == ATOM(std::uintptr_t(name)) : SameName(c->name, name)) return c.get();
  }
  return nullptr;
}

// An index past the end appends. The caller sets w->parent; this links the list side and tells the
// pending-paint tracking.
void InsertChild(Window* parent, Window* w, std::size_t index) {
  auto& list = parent->children;
  if (index > list.size()) index = list.size();
  list.insert(list.begin() + std::ptrdiff_t(index), w);
  PendingPaint::Linked(w);
}

// Leaves w->parent as it was, so Reorder can put the window back into the same list. Removing a
// window that is not in the list does nothing.
void Unlink(Window* w) {
  if (!w->parent) return;
  auto& list = w->parent->children;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  PendingPaint::Unlinked(w);
}

// Topmost windows form an unbroken run at the front of the desktop's list, and this is the index
// just past it: two topmost windows give 2. Under other parents there is no such group and the
// result is 0.
std::size_t FirstNonTopmost(const Window* parent) {
  std::size_t i = 0;
  if (IsDesktop(parent))
    while (i < parent->children.size() && (parent->children[i]->exStyle & WS_EX_TOPMOST)) ++i;
  return i;
}

// Owned windows stay above their owner: moves them (in their order) just above it.
void RaiseOwned(Window* owner) {
  Window* desktop = owner->parent;
  if (!desktop || !IsDesktop(desktop)) return;
  // Collected before anything moves, because unlinking changes the list being read.
  std::vector<Window*> owned;
  for (Window* c : desktop->children)
    if (c->owner == owner) owned.push_back(c);
  if (owned.empty()) return;
  for (Window* o : owned) Unlink(o);
  auto& list = desktop->children;
  auto it = std::find(list.begin(), list.end(), owner);
  std::size_t index = std::size_t(it - list.begin());
  // Each window goes in right above the owner, below those placed before it, so their order holds.
  // With the list X, O and owned A and B, the steps give X, A, O and then X, A, B, O.
  for (Window* o : owned) {
    std::size_t at = index;
    // a non-topmost owned window cannot go above topmost ones
    if (!(o->exStyle & WS_EX_TOPMOST)) at = std::max(at, FirstNonTopmost(desktop));
    InsertChild(desktop, o, at);
    index = at + 1;
    if (index > list.size()) index = list.size();
    it = std::find(list.begin(), list.end(), owner);
    index = std::size_t(it - list.begin());
  }
  // Owned windows may own others, which must follow them in turn.
  for (Window* o : owned) RaiseOwned(o);
}

// Moves w in its parent's list per insertAfter. Returns whether the order changed.
bool Reorder(Window* w, HWND insertAfter, bool ownedFollow = true) {
  Window* parent = w->parent;
  if (!parent) return false;
  auto& list = parent->children;
  // Compared with the list at the end, since taking the window out and putting it back may change
  // nothing.
  std::vector<Window*> before = list;
  bool top = IsDesktop(parent);
  Unlink(w);
  // For a top-level window this also turns the topmost style on; the next branch turns it off and
  // places the window first below the topmost group.
  if (insertAfter == HWND_TOPMOST && top) {
    w->exStyle |= WS_EX_TOPMOST;
    InsertChild(parent, w, 0);
  } else if (insertAfter == HWND_NOTOPMOST && top) {
    w->exStyle &= ~DWORD(WS_EX_TOPMOST);
    // The style bit must already be cleared and the window unlinked, so that the count covers the
    // other topmost windows.
    InsertChild(parent, w, FirstNonTopmost(parent));
  } else if (insertAfter == HWND_TOP || insertAfter == HWND_NOTOPMOST || insertAfter == HWND_TOPMOST) {
    // Also takes the two topmost requests for windows that are not top-level; there they just mean
    // the front.
    InsertChild(parent, w, (w->exStyle & WS_EX_TOPMOST) ? 0 : FirstNonTopmost(parent));
  } else if (insertAfter == HWND_BOTTOM) {
    // Going to the bottom drops the topmost style, or a topmost window would sit below normal ones
    // and break the group.
    if (top) w->exStyle &= ~DWORD(WS_EX_TOPMOST);
    InsertChild(parent, w, list.size());
  } else {
    Window* after = FromHandle(insertAfter);
    auto it = after ? std::find(list.begin(), list.end(), after) : list.end();
    // A handle that is unknown or not a sibling puts the window at the front; otherwise it lands
    // directly below that sibling.
    std::size_t index = it == list.end() ? 0 : std::size_t(it - list.begin()) + 1;
    if (top) {
      // Keeps the topmost group together. With topmost windows at 0 and 1, a normal window asked
      // to go after the first would get index 1 and is pushed to 2.
      std::size_t firstNormal = FirstNonTopmost(parent);
      if (w->exStyle & WS_EX_TOPMOST) index = std::min(index, firstNormal);
      else index = std::max(index, firstNormal);
    }
    InsertChild(parent, w, index);
  }
  if (top && ownedFollow) RaiseOwned(w);
  return before != list;
}

LRESULT CALLBACK_Desktop(HWND h, UINT m, WPARAM wp, LPARAM lp);

// The frame extents a window of this style has (for minimized windows and defaults).
void DefaultPosition(Window* w, int& x, int& y, int& cx, int& cy) {
  RECT work = WorkArea();
  if (x == CW_USEDEFAULT) {
    // Eight places 26 pixels apart: the offsets run 0, 26 and so on up to 182, then start again.
    int step = (S().cascade++ % 8) * 26;
    x = work.left + 26 + step;
    // With a default x, an explicit y other than 0 is still honoured.
    y = (y == CW_USEDEFAULT || y == 0) ? work.top + 26 + step : y;
  }
  if (cx == CW_USEDEFAULT) {
    // A default width replaces the height too, even a given one. A work area 1024 wide gives 768.
    cx = (work.right - work.left) * 3 / 4;
    cy = (work.bottom - work.top) * 3 / 4;
  }
  if (y == CW_USEDEFAULT) y = work.top + 26;
  if (cy == CW_USEDEFAULT) cy = (work.bottom - work.top) * 3 / 4;
}

// Climbs from the window through its parents as long as each is a child without
// WS_EX_NOPARENTNOTIFY, and stops before the desktop.
void NotifyParent(Window* w, UINT event) {
  Window* child = w;
  while ((child->style & WS_CHILD) && !(child->exStyle & WS_EX_NOPARENTNOTIFY) && child->parent &&
         !IsDesktop(child->parent)) {
    Window* parent = child->parent;
    // Each ancestor hears about the original window: its id in the high word and its handle in
    // lParam, not those of the level in between.
    SendTo(parent, WM_PARENTNOTIFY, MAKEWPARAM(WORD(event), WORD(w->id)), LPARAM(w->handle));
    if (!IsWindow(w->handle) && event == WM_CREATE) return;
    child = parent;
  }
}

// WM_DESTROY goes to the parent before its children. Handlers may destroy siblings, so the
// children are remembered by handle and looked up again one by one.
void SendDestroy(Window* w) {
  HWND h = w->handle;
  SendTo(w, WM_DESTROY, 0, 0);
  if (!FromHandle(h)) return;
  std::vector<HWND> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (HWND k : kids)
    if (Window* c = FromHandle(k)) SendDestroy(c);
}

// A window destroyed while its busy count is above zero stays allocated; ReleaseBusy deletes it
// when the count reaches zero.
void DeleteIfIdle(Window* w) {
  if (w->destroyed && w->busy == 0) delete w;
}

// Children are freed first, so WM_NCDESTROY arrives from the bottom up, the reverse of
// SendDestroy.
void FreeTree(Window* w) {
  std::vector<HWND> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (HWND k : kids)
    if (Window* c = FromHandle(k)) FreeTree(c);
  HWND h = w->handle;
  UpdateCaretOnDestroy(w);
  // The handle and the procedure must still work here, as this is the last message sent on this
  // path.
  SendTo(w, WM_NCDESTROY, 0, 0);
  if (!FromHandle(h)) return;
  // Timers, queued messages and device contexts are dropped before the handle is given back, so
  // none of them outlives the window.
  KillTimersOf(h);
  RemoveMessagesOf(h);
  ReleaseAllDCsOf(w);
  // Children that are still linked, for example ones made during the messages above, must not keep
  // a pointer to memory about to be freed.
  for (Window* c : std::vector<Window*>(w->children)) c->parent = nullptr;
  Unlink(w);
  // owned windows that survived lose their owner
  if (Window* desktop = S().desktop)
    for (Window* c : desktop->children)
      if (c->owner == w) c->owner = nullptr;
  FreeHandle(h);
  // Set before DeleteIfIdle, which frees nothing without it. After that call w may be gone.
  w->destroyed = true;
  w->props.clear();
  w->proc = nullptr;
  DeleteIfIdle(w);
}

}  // namespace

// Recursive, so a thread that already holds the table can call FromHandle, which locks it again.
std::recursive_mutex& TableMutex() {
  static std::recursive_mutex* mutex = new std::recursive_mutex();
  return *mutex;
}

// Returns null for anything that is not a live window, which makes it the test for whether a
// window still exists. 0x1000010 splits into slot 1 and generation 1.
Window* FromHandle(HWND handle) {
  if (!handle) return nullptr;
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
  // Real handles are multiples of 16, so markers such as HWND_BOTTOM (1) and HWND_TOPMOST (-1)
  // fail here.
  if (value & 0xF) return nullptr;
  value >>= 4;
  std::uint32_t slot = std::uint32_t(value & 0xFFFFF);
  // Not cut to 8 bits, so a value with stray bits above the generation does not match.
  std::uint32_t generation = std::uint32_t(value >> 20);
  std::lock_guard<std::recursive_mutex> lock(TableMutex());
  State& s = S();
  if (slot == 0 || slot >= s.slots.size()) return nullptr;
  const Slot& entry = s.slots[slot];
  if (!entry.window || entry.generation != generation) return nullptr;
  return entry.window;
}

// May delete w, so the caller must not use it afterwards.
void ReleaseBusy(Window* w) {
  --w->busy;
  DeleteIfIdle(w);
}

// Created on first use. Its class is a static outside the class list, so FindClass does not return
// it and UnregisterClass cannot remove it.
Window* DesktopWindowObject() {
  State& s = S();
  if (!s.desktop) {
    auto* w = new Window();
    static WindowClass desktopClass;
    desktopClass.name = "#32769";
    desktopClass.proc = WNDPROC(&CALLBACK_Desktop);
    desktopClass.background = GetSysColorBrush(COLOR_BACKGROUND);
    desktopClass.atom = 32769;
    w->cls = &desktopClass;
    w->proc = desktopClass.proc;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    SIZE size = GetScreenSize();
    w->rect = RECT{0, 0, size.cx, size.cy};
    w->client = w->rect;
    w->thread = GetCurrentThreadId();
    w->handle = AllocateHandle(w);
    w->created = true;
    // Stored before EnsureDesktop, so a call from there back into this function finds this window
    // and does not make a second one.
    s.desktop = w;
    // The whole area starts out waiting to be erased and painted.
    w->pending.SetUpdate(gdi::Region(w->client));
    w->erasePending = true;
    EnsureDesktop();
  }
  return s.desktop;
}

// Writes the rectangles directly because SetWindowPos refuses the desktop.
void ResizeDesktopWindow(int width, int height) {
  Window* d = DesktopWindowObject();
  d->rect = RECT{0, 0, width, height};
  d->client = d->rect;
  InvalidateWindowTree(d, true);
}

bool IsDesktop(const Window* w) { return w && w == S().desktop; }
bool IsTopLevel(const Window* w) { return w && w->parent && IsDesktop(w->parent); }

// A window counts as visible when it and its ancestors up to the desktop all have WS_VISIBLE. A
// chain that does not reach the desktop is hidden.
bool IsVisibleChain(const Window* w) {
  for (; w; w = w->parent) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (IsDesktop(w)) return true;
  }
  return false;
}

// Returns the ancestor that sits directly on the desktop; a top-level window and the desktop
// itself return themselves.
Window* RootOf(Window* w) {
  while (w && w->parent && !IsDesktop(w->parent)) w = w->parent;
  return w;
}

// rect is relative to the parent's client area and client to the window's own corner, so both are
// added at each level. A form at (100,50) with its client area at (4,30) and a frameless button at
// (10,10) give 104,80 and then 114,90.
POINT ClientOrigin(const Window* w) {
  if (!w || IsDesktop(w) || !w->parent) return POINT{w ? w->client.left : 0, w ? w->client.top : 0};
  POINT p = ClientOrigin(w->parent);
  return POINT{p.x + w->rect.left + w->client.left, p.y + w->rect.top + w->client.top};
}

// A window without a parent already holds screen coordinates.
RECT WindowScreenRect(const Window* w) {
  if (!w->parent) return w->rect;
  POINT p = ClientOrigin(w->parent);
  RECT r = w->rect;
  OffsetRect(&r, p.x, p.y);
  return r;
}

RECT ClientScreenRect(const Window* w) {
  POINT p = ClientOrigin(w);
  return RECT{p.x, p.y, p.x + (w->client.right - w->client.left), p.y + (w->client.bottom - w->client.top)};
}

// Visits a window before its children. fn may destroy windows further down, which are looked up
// again by handle, but must leave the one it is given alive, as its children are read afterwards.
void ForEachWindow(Window* root, const std::function<void(Window*)>& fn) {
  if (!root) return;
  fn(root);
  std::vector<HWND> kids;
  for (Window* c : root->children) kids.push_back(c->handle);
  for (HWND k : kids)
    if (Window* c = FromHandle(k)) ForEachWindow(c, fn);
}

std::vector<Window*> TopLevelWindows() { return DesktopWindowObject()->children; }

void SetWindowStyle(Window* w, DWORD style) { w->style = style; }

void DestroyAllWindowsOfThread() {
  DWORD me = GetCurrentThreadId();
  // Handlers may create new windows while old ones go, so up to four passes are made. Windows of
  // other threads are left out, since DestroyWindow would refuse them, and so is the taskbar
  // window.
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<HWND> handles;
    for (Window* w : DesktopWindowObject()->children)
      if (w->thread == me && !(w->cls && w->cls->name == "Shell_TrayWnd")) handles.push_back(w->handle);
    if (handles.empty()) break;
    for (HWND h : handles) DestroyWindow(h);
  }
}

void UnregisterAllClasses();

namespace {
LRESULT CALLBACK_Desktop(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

}  // namespace win

using namespace win;

// ---- Classes --------------------------------------------------------------------------------

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
  // A class needs a real, non-empty name; an atom is not accepted in its place.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) return 0;
  // Names are unique without regard to case and across instances, because FindClass looks at
  // neither.
  if (FindClass(wc->lpszClassName)) return 0;
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40000 || wc->cbWndExtra > 40000) return 0;
  auto c = std::make_unique<WindowClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->clsExtra = wc->cbClsExtra;
  c->wndExtra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->iconSmall = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // A menu given as a resource number is stored as empty; just string names are kept.
  c->menuName = wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName) ? wc->lpszMenuName : "";
  c->extra.assign(std::size_t(c->clsExtra), 0);
  c->atom = S().nextAtom++;
  // Copied out first, because c is empty after the move below.
  ATOM atom = c->atom;
  S().classes.push_back(std::move(c));
  return atom;
}

// Copies the shared fields and lets RegisterClassEx do the checks.
ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc) return 0;
  WNDCLASSEX ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassEx(&ex);
}

// The instance is ignored. Windows hold a raw pointer to their class, so removing one in use would
// leave them dangling.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  WindowClass* c = FindClass(className);
  if (!c) return FALSE;
  // A class still in use by a window stays.
  bool used = false;
  ForEachWindow(DesktopWindowObject(), [&](Window* w) { used = used || w->cls == c; });
  if (used) return FALSE;
  auto& list = S().classes;
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
  return TRUE;
}

// The name pointers refer to the class record itself and last as long as the class stays
// registered. Success returns the atom, which is nonzero.
BOOL GetClassInfoEx(HINSTANCE, LPCSTR className, WNDCLASSEX* wc) {
  WindowClass* c = FindClass(className);
  if (!c || !wc) return FALSE;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->clsExtra;
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hIconSm = c->iconSmall;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
  wc->lpszClassName = c->name.c_str();
  return c->atom;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc) {
  WNDCLASSEX ex;
  if (!wc || !GetClassInfoEx(instance, className, &ex)) return FALSE;
  wc->style = ex.style;
  wc->lpfnWndProc = ex.lpfnWndProc;
  wc->cbClsExtra = ex.cbClsExtra;
  wc->cbWndExtra = ex.cbWndExtra;
  wc->hInstance = ex.hInstance;
  wc->hIcon = ex.hIcon;
  wc->hCursor = ex.hCursor;
  wc->hbrBackground = ex.hbrBackground;
  wc->lpszMenuName = ex.lpszMenuName;
  wc->lpszClassName = ex.lpszClassName;
  return TRUE;
}

int GetClassName(HWND window, char* className, int maxCount) {
  Window* w = FromHandle(window);
  if (!w || !className || maxCount <= 0) return 0;
  // Room is kept for the terminator: "Button" with maxCount 4 gives "But" and returns 3.
  int n = std::min(int(w->cls->name.size()), maxCount - 1);
  std::memcpy(className, w->cls->name.data(), std::size_t(n));
  className[n] = 0;
  return n;
}

std::string GetClassName(HWND window) {
  Window* w = FromHandle(window);
  return w ? w->cls->name : std::string();
}

LONG_PTR GetClassLong(HWND window, int index) {
  Window* w = FromHandle(window);
  if (!w) return 0;
  WindowClass* c = w->cls;
  switch (index) {
    case GCL_HBRBACKGROUND: return LONG_PTR(c->background);
    case GCL_HCURSOR: return LONG_PTR(c->cursor);
    case GCL_HICON: return LONG_PTR(c->icon);
    case GCL_HICONSM: return LONG_PTR(c->iconSmall);
    case GCL_HMODULE: return LONG_PTR(c->instance);
    case GCL_CBWNDEXTRA: return c->wndExtra;
    case GCL_CBCLSEXTRA: return c->clsExtra;
    case GCL_WNDPROC: return LONG_PTR(c->proc);
    case GCL_STYLE: return LONG_PTR(c->style);
    case GCW_ATOM: return c->atom;
    default:
      // Unlike GetWindowLong, the class bytes are read just where a whole LONG_PTR fits.
      if (index >= 0 && std::size_t(index) + sizeof(LONG_PTR) <= c->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, c->extra.data() + index, sizeof v);
        return v;
      }
      return 0;
  }
}

// The record is shared, so a change shows in each window of the class. A new procedure reaches
// windows created later, because CreateWindowEx copies it into the window. Sizes and the atom
// cannot be set and give 0.
LONG_PTR SetClassLong(HWND window, int index, LONG_PTR value) {
  Window* w = FromHandle(window);
  if (!w || IsDesktop(w)) return 0;
  WindowClass* c = w->cls;
  LONG_PTR old = GetClassLong(window, index);
  switch (index) {
    case GCL_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); break;
    case GCL_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCL_HICON: c->icon = reinterpret_cast<HICON>(value); break;
    case GCL_HICONSM: c->iconSmall = reinterpret_cast<HICON>(value); break;
    case GCL_STYLE: c->style = UINT(value); break;
    case GCL_WNDPROC: c->proc = WNDPROC(value); break;
    default:
      if (index >= 0 && std::size_t(index) + sizeof(LONG_PTR) <= c->extra.size())
        std::memcpy(c->extra.data() + index, &value, sizeof value);
      else
        return 0;
  }
  return old;
}

// ---- Creation and destruction ---------------------------------------------------------------



HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  WindowClass* c = FindClass(className);
  if (!c) return nullptr;
  Window* desktop = DesktopWindowObject();
  Window* parentW = nullptr;
  Window* owner = nullptr;
  // A message-only parent counts as none: the window becomes a plain top-level one, and a WS_CHILD
  // request then fails below.
  if (parent == HWND_MESSAGE) parent = nullptr;
  if (style & WS_CHILD) {
    parentW = FromHandle(parent);
    if (!parentW) return nullptr;
  } else {
    if (parent) {
      owner = FromHandle(parent);
      if (!owner) return nullptr;
      // Ownership runs between top-level windows, so a control given as parent stands for its
      // form.
      owner = RootOf(owner);
      if (IsDesktop(owner)) owner = nullptr;
    }
    parentW = desktop;
    style |= WS_CLIPSIBLINGS;
    // Overlapped windows always have a caption.
    if (!(style & WS_POPUP)) style |= WS_CAPTION;
  }
  // WS_CAPTION is made of two bits, WS_BORDER among them, so both must be tested; a plain border
  // is not a caption.
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME)) exStyle |= WS_EX_WINDOWEDGE;
  if (exStyle & WS_EX_DLGMODALFRAME) exStyle |= WS_EX_WINDOWEDGE;

  auto* w = new Window();
  w->cls = c;
  w->proc = c->proc;
  // Starts hidden even if WS_VISIBLE was asked for. ShowWindow at the end sets it, so showing runs
  // through the usual messages and activation.
  w->style = style & ~DWORD(WS_VISIBLE);
  w->exStyle = exStyle;
  w->instance = instance;
  w->parent = parentW;
  w->owner = owner;
  w->thread = GetCurrentThreadId();
  static std::uint64_t serials = 0;
  // Grows by one per window and is not reused, unlike handles.
  w->serial = ++serials;
  w->extra.assign(std::size_t(c->wndExtra), 0);
  if (style & WS_CHILD) w->id = UINT_PTR(menu);
  // Inherited before the first message is sent, so a logged parent's new child is covered from
  // WM_NCCREATE on.
  if ((style & WS_CHILD) && parentW->logChildren) w->logged = w->logChildren = true;
  if (!(style & WS_CHILD)) DefaultPosition(w, x, y, width, height);
  else {
    // Children have no default placement; CW_USEDEFAULT in x or width clears the pair to 0.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  w->rect = RECT{x, y, x + width, y + height};
  // The window gets its handle and its place in the tree before the first message, so handlers can
  // look it up.
  w->handle = AllocateHandle(w);
  HWND h = w->handle;
  // New children go to the bottom of the z-order, while top-level windows go to the front of their
  // group.
  if (style & WS_CHILD) InsertChild(parentW, w, parentW->children.size());
  else InsertChild(parentW, w, (exStyle & WS_EX_TOPMOST) ? 0 : FirstNonTopmost(parentW));

  if (!(style & WS_CHILD) && ((style & WS_THICKFRAME) || !(style & WS_POPUP))) {
    MINMAXINFO info;
    GetMinMaxInfoDefaults(w, &info);
    SendTo(w, WM_GETMINMAXINFO, 0, LPARAM(&info));
    if (!FromHandle(h)) return nullptr;
    // The upper bound is raised to the lower one if needed, since std::clamp requires them in
    // order. With a minimum of 112, a width of 50 becomes 112.
    int cx = std::clamp(width, int(info.ptMinTrackSize.x), std::max(int(info.ptMinTrackSize.x), int(info.ptMaxTrackSize.x)));
    int cy = std::clamp(height, int(info.ptMinTrackSize.y), std::max(int(info.ptMinTrackSize.y), int(info.ptMaxTrackSize.y)));
    w->rect.right = w->rect.left + cx;
    w->rect.bottom = w->rect.top + cy;
  }

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = (style & WS_CHILD) ? parent : (owner ? owner->handle : nullptr);
  cs.x = w->rect.left;
  cs.y = w->rect.top;
  cs.cx = w->rect.right - w->rect.left;
  cs.cy = w->rect.bottom - w->rect.top;
  // The style as requested, still with WS_VISIBLE, although the window itself is hidden at this
  // point.
  cs.style = LONG(style);
  // The title is passed on just here; this function does not store it in the window.
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  // Zero means the window refuses to exist. It is freed straight away, so it gets WM_NCDESTROY but
  // no WM_DESTROY, and the flag stops DestroyWindow from starting on it again.
  if (!SendTo(w, WM_NCCREATE, 0, LPARAM(&cs))) {
    if (FromHandle(h)) {
      w->destroying = true;
      FreeTree(w);
    }
    return nullptr;
  }
  if (!FromHandle(h)) return nullptr;
  {
    RECT r = w->rect;
    SendTo(w, WM_NCCALCSIZE, FALSE, LPARAM(&r));
    if (!FromHandle(h)) return nullptr;
    // The handler answers in the parent's coordinates, while client is kept relative to the
    // window. A window at (100,50) whose client area starts at (104,80) stores (4,30).
    w->client = RECT{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
    if (w->client.right < w->client.left) w->client.right = w->client.left;
    if (w->client.bottom < w->client.top) w->client.bottom = w->client.top;
  }
  // By now the window is complete, so a refusal goes through the full DestroyWindow sequence.
  if (SendTo(w, WM_CREATE, 0, LPARAM(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!FromHandle(h)) return nullptr;
  w->created = true;
  // The first WM_SIZE and WM_MOVE are sent by hand, because the initial rectangle was set without
  // SetWindowPos.
  SendTo(w, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(WORD(w->client.right - w->client.left), WORD(w->client.bottom - w->client.top)));
  if (!FromHandle(h)) return nullptr;
  SendTo(w, WM_MOVE, 0, MAKELPARAM(WORD(w->rect.left + w->client.left), WORD(w->rect.top + w->client.top)));
  if (!FromHandle(h)) return nullptr;
  NotifyParent(w, WM_CREATE);
  if (!FromHandle(h)) return nullptr;
  if (style & WS_VISIBLE) {
    int cmd = SW_SHOW;
    if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
    else if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
    // ShowWindow skips the placement when the state bit is already set. Clearing both makes it
    // save the normal rectangle and work out the new one.
    w->style &= ~DWORD(WS_MAXIMIZE | WS_MINIMIZE);
    ShowWindow(h, cmd);
  }
  if (!FromHandle(h)) return nullptr;
  if (IsTopLevel(w)) TaskbarChanged();
  return h;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND window) {
  Window* w = FromHandle(window);
  // The flag turns away a second call from a handler that runs while the window is being
  // destroyed.
  if (!w || IsDesktop(w) || w->destroying) return FALSE;
  if (w->thread != GetCurrentThreadId()) return FALSE;
  w->destroying = true;
  bool topLevel = IsTopLevel(w);
  NotifyParent(w, WM_DESTROY);
  // Gone already, by way of the handler, so the caller's wish is met.
  if (!FromHandle(window)) return TRUE;
  if (w->style & WS_VISIBLE) {
    // Hidden while it is still fully alive, so the area below is repainted. Activation is left out
    // unless this is the active window.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                     (w == ActiveWindowObject() ? 0u : UINT(SWP_NOACTIVATE)));
    if (!FromHandle(window)) return TRUE;
  }
  FixFocusAndActivationOnHide(w);
  // Owned windows go before their owner, each through its own full DestroyWindow.
  if (topLevel) {
    std::vector<HWND> owned;
    for (Window* c : DesktopWindowObject()->children)
      if (c->owner == w) owned.push_back(c->handle);
    for (HWND o : owned) DestroyWindow(o);
  }
  if (!FromHandle(window)) return TRUE;
  ReleaseCaptureOnDestroy(w);
  SendDestroy(w);
  // Looked up again, since a WM_DESTROY handler may have ended the window already.
  if (Window* again = FromHandle(window)) FreeTree(again);
  if (topLevel) TaskbarChanged();
  return TRUE;
}

BOOL IsWindow(HWND window) { return FromHandle(window) != nullptr; }

// ---- Tree -----------------------------------------------------------------------------------

HWND GetDesktopWindow() { return DesktopWindowObject()->handle; }

// For a window without WS_CHILD this is the owner, or null, and not the desktop it sits on.
HWND GetParent(HWND window) {
  Window* w = FromHandle(window);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent ? w->parent->handle : nullptr;
  return w->owner ? w->owner->handle : nullptr;
}

// Returns the previous parent. The rectangle is not converted: the same numbers now count from the
// new parent's client area.
HWND SetParent(HWND child, HWND parent) {
  Window* w = FromHandle(child);
  if (!w || IsDesktop(w)) return nullptr;
  Window* desktop = DesktopWindowObject();
  Window* p = parent ? FromHandle(parent) : desktop;
  if (!p) return nullptr;
  for (Window* a = p; a; a = a->parent)
    if (a == w) return nullptr;  // no cycles
  Window* old = w->parent;
  HWND oldHandle = old ? old->handle : nullptr;
  if (old == p) return oldHandle;
  bool visible = w->style & WS_VISIBLE;
  // Hidden for the move and shown again after it without activation, so both the old and the new
  // place are repainted.
  if (visible) ShowWindow(child, SW_HIDE);
  if (!FromHandle(child)) return nullptr;
  // The styles stay as they are, as on the platform: a WS_CHILD window given no parent hangs
  // on the desktop as a child of it (never activated, no taskbar button), which is how
  // drop-down lists float outside their form.
  Unlink(w);
  // Set after Unlink, which needs the old parent to find the list to remove the window from.
  w->parent = p;
  if (IsDesktop(p)) InsertChild(p, w, (w->exStyle & WS_EX_TOPMOST) ? 0 : FirstNonTopmost(p));
  else InsertChild(p, w, 0);
  if (visible) ShowWindow(child, SW_SHOWNA);
  TaskbarChanged();
  return IsDesktop(old) ? GetDesktopWindow() : oldHandle;
}

HWND GetWindow(HWND window, UINT relation) {
  Window* w = FromHandle(window);
  if (!w) return nullptr;
  auto siblings = [&]() -> const std::vector<Window*>* { return w->parent ? &w->parent->children : nullptr; };
  switch (relation) {
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->handle;
    case GW_OWNER: return (w->style & WS_CHILD) || !w->owner ? nullptr : w->owner->handle;
    // The front of the list is the top of the z-order, so "first" is the uppermost sibling and
    // "next" goes down.
    case GW_HWNDFIRST: { auto* s = siblings(); return s && !s->empty() ? s->front()->handle : window; }
    case GW_HWNDLAST: { auto* s = siblings(); return s && !s->empty() ? s->back()->handle : window; }
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      auto* s = siblings();
      if (!s) return nullptr;
      auto it = std::find(s->begin(), s->end(), w);
      if (it == s->end()) return nullptr;
      if (relation == GW_HWNDNEXT) return (it + 1) == s->end() ? nullptr : (*(it + 1))->handle;
      return it == s->begin() ? nullptr : (*(it - 1))->handle;
    }
    case GW_ENABLEDPOPUP:
      // The uppermost window owned by w that is both visible and enabled.
      for (Window* c : DesktopWindowObject()->children)
        if (c->owner == w && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) return c->handle;
      return nullptr;
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND window) {
  Window* w = window ? FromHandle(window) : DesktopWindowObject();
  if (!w || w->children.empty()) return nullptr;
  return w->children.front()->handle;
}

HWND GetNextWindow(HWND window, UINT relation) { return GetWindow(window, relation); }

// GA_PARENT gives the real parent, which for a top-level window is the desktop, unlike GetParent.
// GA_ROOTOWNER goes on from the root along the owners.
HWND GetAncestor(HWND window, UINT flags) {
  Window* w = FromHandle(window);
  if (!w || IsDesktop(w)) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT: return RootOf(w)->handle;
    case GA_ROOTOWNER: {
      Window* r = RootOf(w);
      while (r->owner) r = r->owner;
      return r->handle;
    }
    default: return nullptr;
  }
}

BOOL IsChild(HWND parent, HWND window) {
  Window* p = FromHandle(parent);
  Window* w = FromHandle(window);
  if (!p || !w) return FALSE;
  // Climbs as long as the links are WS_CHILD ones, so an owned popup is not a child of its owner,
  // nor a window of itself.
  for (Window* a = w; a && (a->style & WS_CHILD); a = a->parent)
    if (a->parent == p) return TRUE;
  return FALSE;
}

BOOL EnumChildWindows(HWND parent, const WindowEnumCallback& callback) {
  Window* p = parent ? FromHandle(parent) : DesktopWindowObject();
  if (!p) return FALSE;
  // The handles of all descendants are gathered before the first callback. Windows destroyed
  // meanwhile are skipped, new ones are not visited, and a false answer ends the walk with FALSE.
  std::vector<HWND> all;
  std::function<void(Window*)> collect = [&](Window* w) {
    for (Window* c : w->children) {
      all.push_back(c->handle);
      collect(c);
    }
  };
  collect(p);
  for (HWND h : all)
    if (IsWindow(h) && !callback(h)) return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param) {
  if (!callback) return FALSE;
  // Capturing by reference is fine because the walk ends before this function returns.
  return EnumChildWindows(parent, WindowEnumCallback([&](HWND h) { return callback(h, param); }));
}

BOOL EnumWindows(const WindowEnumCallback& callback) {
  std::vector<HWND> all;
  for (Window* c : DesktopWindowObject()->children) all.push_back(c->handle);
  for (HWND h : all)
    if (IsWindow(h) && !callback(h)) return FALSE;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param) {
  if (!callback) return FALSE;
  return EnumWindows(WindowEnumCallback([&](HWND h) { return callback(h, param); }));
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM param) {
  if (!callback) return FALSE;
  return EnumWindows(WindowEnumCallback([&](HWND h) {
    Window* w = FromHandle(h);
    // Windows of other threads answer TRUE, which just continues the walk.
    return w && w->thread == threadId ? callback(h, param) : TRUE;
  }));
}

HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  Window* p = parent ? FromHandle(parent) : DesktopWindowObject();
  if (!p) return nullptr;
  // The search starts below childAfter. If that is not a direct child of the parent, it does not
  // start and the result is null.
  bool started = childAfter == nullptr;
  for (Window* c : p->children) {
    if (!started) {
      started = c->handle == childAfter;
      continue;
    }
    if (className) {
      bool match = IS_INTRESOURCE(className) ? c->cls->atom == ATOM(std::uintptr_t(className))
                                             : SameName(c->cls->name, className);
      if (!match) continue;
    }
    // Titles must match exactly, case included, while class names ignore case. A null argument
    // matches anything.
    if (windowName && c->text != windowName) continue;
    return c->handle;
  }
  return nullptr;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) { return FindWindowEx(nullptr, nullptr, className, windowName); }

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  Window* w = FromHandle(window);
  if (!w) return 0;
  // All windows in the table live in this process, so its own id is the answer.
  if (processId) *processId = DWORD(::getpid());
  return w->thread;
}

// ---- State ----------------------------------------------------------------------------------

BOOL IsWindowVisible(HWND window) {
  // A window with WS_VISIBLE still counts as hidden when one of its ancestors is.
  Window* w = FromHandle(window);
  return w && IsVisibleChain(w);
}

BOOL IsWindowEnabled(HWND window) {
  Window* w = FromHandle(window);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND window) {
  Window* w = FromHandle(window);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND window) {
  Window* w = FromHandle(window);
  return w && (w->style & WS_MAXIMIZE);
}

// Turns the command into a target rectangle and a set of flags, then leaves the change to
// SetWindowPos. Returns whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND window, int command) {
  Window* w = FromHandle(window);
  if (!w || IsDesktop(w)) return FALSE;
  bool wasVisible = w->style & WS_VISIBLE;
  bool topLevel = IsTopLevel(w);
  UINT flags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  bool show = true;
  bool activate = true;
  RECT target = w->rect;
  bool newPlace = false;
  // Saves the rectangle from the normal state alone, so minimizing a maximized window keeps the
  // normal place and not the maximized one.
  auto saveRestore = [&]() {
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
      w->restoreRect = w->rect;
      w->hasRestoreRect = true;
    }
  };
  switch (command) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      show = false;
      activate = false;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      if (!(w->style & WS_MINIMIZE)) {
        saveRestore();
        w->style = (w->style | WS_MINIMIZE) & ~DWORD(WS_MAXIMIZE);
        int cy = Metric(SM_CYCAPTION) + 2 * Metric(SM_CYFRAME);
        // A minimized top-level window is parked far off the screen; a minimized child becomes a
        // small bar at its parent's corner.
        target = topLevel ? RECT{-32000, -32000, -32000 + 160, -32000 + cy} : RECT{0, 0, 160, cy};
        newPlace = true;
      }
      // Of the minimizing commands, this one alone keeps the window active.
      activate = command == SW_SHOWMINIMIZED;
      break;
    case SW_SHOWMAXIMIZED:
      if (!(w->style & WS_MAXIMIZE)) {
        saveRestore();
        w->style = (w->style | WS_MAXIMIZE) & ~DWORD(WS_MINIMIZE);
        MINMAXINFO info;
        GetMinMaxInfoDefaults(w, &info);
        // The window may change the maximized place and size, so the target is read after the
        // message.
        SendTo(w, WM_GETMINMAXINFO, 0, LPARAM(&info));
        if (!FromHandle(window)) return FALSE;
        target = RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
                      info.ptMaxPosition.y + info.ptMaxSize.y};
        newPlace = true;
      }
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        w->style &= ~DWORD(WS_MINIMIZE | WS_MAXIMIZE);
        // Without a saved rectangle the window keeps the one it has.
        if (w->hasRestoreRect) target = w->restoreRect;
        newPlace = true;
      }
      activate = command != SW_SHOWNOACTIVATE;
      break;
    case SW_SHOWNA:
      activate = false;
      break;
    case SW_SHOW:
    default:
      break;
  }
  // Sent when visibility really changes, not for a mere change of size state.
  if (show != wasVisible) {
    SendTo(w, WM_SHOWWINDOW, show, 0);
    if (!FromHandle(window)) return FALSE;
  }
  if (show) flags |= SWP_SHOWWINDOW;
  else flags |= SWP_HIDEWINDOW;
  if (!activate || !topLevel) flags |= SWP_NOACTIVATE;
  // A new place needs the move and size flags off, and the frame calculated again since the state
  // bits changed.
  if (newPlace) {
    flags &= ~UINT(SWP_NOMOVE | SWP_NOSIZE);
    flags |= SWP_FRAMECHANGED;
  }
  // The window comes to the front when it is also activated; otherwise its place in the z-order
  // stays.
  if (topLevel && activate && show) flags &= ~UINT(SWP_NOZORDER);
  SetWindowPos(window, HWND_TOP, target.left, target.top, target.right - target.left,
               target.bottom - target.top, flags);
  if (!FromHandle(window)) return wasVisible;
  // A window minimized this way passes activation on to another one.
  if (command == SW_MINIMIZE && w == ActiveWindowObject()) ActivateNextAfter(w);
  if (topLevel) TaskbarChanged();
  return wasVisible;
}

BOOL ShowOwnedPopups(HWND owner, BOOL show) {
  Window* o = FromHandle(owner);
  if (!o) return FALSE;
  // Gathered first, because showing a window can change the list being read.
  std::vector<HWND> owned;
  for (Window* c : DesktopWindowObject()->children)
    if (c->owner == o) owned.push_back(c->handle);
  for (HWND h : owned) ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
  return TRUE;
}

// ---- Position -------------------------------------------------------------------------------

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // Runs in fixed stages: normalise the request, let the window edit it, work out the new
  // rectangles, store them, mark what needs painting, settle activation, and report the result.
  // Handlers run in between, so the handle is checked after them.
  Window* w = FromHandle(window);
  if (!w || IsDesktop(w)) return FALSE;
  // A window cannot go behind itself, so this means leaving the order alone.
  if (insertAfter == window) flags |= SWP_NOZORDER;
  WINDOWPOS wp;
  wp.hwnd = window;
  wp.hwndInsertAfter = insertAfter;
  // Filled with the current values where a flag says to ignore the argument, so the handler sees
  // the real place. A move or resize to the same values is then marked as none.
  wp.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
  wp.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
  wp.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(0, cx);
  wp.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(0, cy);
  if (wp.x == w->rect.left && wp.y == w->rect.top) flags |= SWP_NOMOVE;
  if (wp.cx == w->rect.right - w->rect.left && wp.cy == w->rect.bottom - w->rect.top) flags |= SWP_NOSIZE;
  bool wasVisible = w->style & WS_VISIBLE;
  // Showing a visible window or hiding a hidden one is dropped, so the later stages see real
  // changes.
  if ((flags & SWP_SHOWWINDOW) && wasVisible) flags &= ~UINT(SWP_SHOWWINDOW);
  if ((flags & SWP_HIDEWINDOW) && !wasVisible) flags &= ~UINT(SWP_HIDEWINDOW);
  wp.flags = flags;
  if (!(flags & SWP_NOSENDCHANGING)) {
    SendTo(w, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
    if (!FromHandle(window)) return FALSE;
    // The handler may have changed the place or the flags, so both are taken from wp again.
    flags = wp.flags;
    if (!(flags & SWP_NOMOVE) && wp.x == w->rect.left && wp.y == w->rect.top) flags |= SWP_NOMOVE;
    if (!(flags & SWP_NOSIZE) && wp.cx == w->rect.right - w->rect.left && wp.cy == w->rect.bottom - w->rect.top)
      flags |= SWP_NOSIZE;
  }
  RECT oldRect = w->rect;
  RECT oldClient = w->client;
  RECT oldScreen = WindowScreenRect(w);
  bool oldVisible = IsVisibleChain(w);
  RECT newRect{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
  // Puts the old corner back but keeps the size: a new span of 30 to 130 with an old left of 10
  // becomes 10 to 110.
  if (flags & SWP_NOMOVE) OffsetRect(&newRect, oldRect.left - newRect.left, oldRect.top - newRect.top);
  if (flags & SWP_NOSIZE) {
    newRect.right = newRect.left + (oldRect.right - oldRect.left);
    newRect.bottom = newRect.top + (oldRect.bottom - oldRect.top);
  }
  RECT newClient = oldClient;
  if (!(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = newRect;
    params.rgrc[1] = oldRect;
    // The handler gets the new window, the old window and the old client area, all in the parent's
    // coordinates.
    params.rgrc[2] = RECT{oldRect.left + oldClient.left, oldRect.top + oldClient.top,
                          oldRect.left + oldClient.right, oldRect.top + oldClient.bottom};
    params.lppos = &wp;
    SendTo(w, WM_NCCALCSIZE, TRUE, LPARAM(&params));
    if (!FromHandle(window)) return FALSE;
    RECT c = params.rgrc[0];
    // Back to the window's own corner, the form client is kept in, and then kept from going
    // negative.
    newClient = RECT{c.left - newRect.left, c.top - newRect.top, c.right - newRect.left, c.bottom - newRect.top};
    if (newClient.right < newClient.left) newClient.right = newClient.left;
    if (newClient.bottom < newClient.top) newClient.bottom = newClient.top;
  }
  w->rect = newRect;
  w->client = newClient;
  bool zChanged = false;
  // Done after the rectangles are stored; SWP_NOOWNERZORDER leaves owned windows where they are.
  if (!(flags & SWP_NOZORDER)) zChanged = Reorder(w, wp.hwndInsertAfter, !(flags & SWP_NOOWNERZORDER));
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~DWORD(WS_VISIBLE);
  bool newVisible = IsVisibleChain(w);
  RECT newScreen = WindowScreenRect(w);
  bool moved = oldScreen.left != newScreen.left || oldScreen.top != newScreen.top;
  bool sized = (oldRect.right - oldRect.left) != (newRect.right - newRect.left) ||
               (oldRect.bottom - oldRect.top) != (newRect.bottom - newRect.top);
  // The client area also moves when the window stays put but its frame changes thickness.
  bool clientMoved = moved || oldClient.left != newClient.left || oldClient.top != newClient.top;
  bool clientSized = (oldClient.right - oldClient.left) != (newClient.right - newClient.left) ||
                     (oldClient.bottom - oldClient.top) != (newClient.bottom - newClient.top);

  bool changed = moved || sized || zChanged || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED));
  if (changed && (oldVisible || newVisible)) {
    // The old area minus the new one is what was uncovered: sliding 10 pixels right leaves a strip
    // 10 wide. After a change of order the whole old area is added, since other windows may show
    // through there.
    gdi::Region area;
    if (oldVisible) area.UniteRect(oldScreen);
    if (newVisible) area.UniteRect(newScreen);
    if (newVisible) area.SubtractRect(newScreen);
    if (oldVisible && zChanged) area.UniteRect(oldScreen);
    // What the window uncovered is repainted by whatever is below.
    if (!area.IsEmpty()) InvalidateScreenArea(area, w);
    if (newVisible && !(flags & SWP_NOREDRAW)) {
      UINT clsStyle = w->cls->style;
      // The pixels already on screen can stay when the client area has not moved, the order is the
      // same, and the class does not ask for a full repaint on resizing.
      bool keepBits = !moved && !clientMoved && !(flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOCOPYBITS)) &&
                      !zChanged && !(clsStyle & (CS_HREDRAW | CS_VREDRAW)) && oldVisible;
      if (keepBits) {
        // Only the uncovered part of the client area and the frame need painting.
        gdi::Region fresh(RECT{0, 0, newClient.right - newClient.left, newClient.bottom - newClient.top});
        // Growing a client area from 100 by 50 to 120 by 50 leaves just the strip from x 100 to
        // 120. Shrinking leaves nothing here, and the frame alone is redrawn.
        fresh.SubtractRect(RECT{0, 0, oldClient.right - oldClient.left, oldClient.bottom - oldClient.top});
        if (!fresh.IsEmpty()) {
          w->pending.UniteUpdate(fresh);
          w->erasePending = true;
        }
        if (sized || (flags & SWP_FRAMECHANGED)) w->pending.SetFrame(true);
      } else {
        InvalidateWindowTree(w, true);
      }
    }
  }
  if (flags & SWP_FRAMECHANGED) w->pending.SetFrame(true);
  // Showing or reordering a visible top-level window activates it unless SWP_NOACTIVATE is given;
  // a plain move does not.
  if (IsTopLevel(w) && !(flags & SWP_NOACTIVATE) && newVisible && (flags & SWP_SHOWWINDOW || !(flags & SWP_NOZORDER)) &&
      CanActivate(w))
    SetActiveInternal(w, WA_ACTIVE);
  if (!FromHandle(window)) return TRUE;
  // A hidden window must not keep focus or activation.
  if (flags & SWP_HIDEWINDOW) FixFocusAndActivationOnHide(w);
  if (!FromHandle(window)) return TRUE;
  // Tells the receiver of WM_WINDOWPOSCHANGED that the client area kept its place or size.
  if (!clientMoved) flags |= SWP_NOCLIENTMOVE;
  if (!clientSized) flags |= SWP_NOCLIENTSIZE;
  wp.flags = flags;
  wp.x = newRect.left;
  wp.y = newRect.top;
  wp.cx = newRect.right - newRect.left;
  wp.cy = newRect.bottom - newRect.top;
  SendTo(w, WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
  if (IsTopLevel(w) && (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) TaskbarChanged();
  if (IsTopLevel(w) && (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))) CheckFullScreen();
  return TRUE;
}

// Leaves order and activation alone; without repaint the window itself is not marked for painting.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT(SWP_NOREDRAW)));
}

// Neither SWP_NOZORDER nor SWP_NOACTIVATE is set, so a visible top-level window is activated as
// well.
BOOL BringWindowToTop(HWND window) { return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetWindowRect(HWND window, RECT* rect) {
  Window* w = FromHandle(window);
  if (!w || !rect) return FALSE;
  *rect = WindowScreenRect(w);
  return TRUE;
}

// Relative to the client area itself, so left and top are 0 and the other two are its width and
// height.
BOOL GetClientRect(HWND window, RECT* rect) {
  Window* w = FromHandle(window);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  Window* w = FromHandle(window);
  if (!w || !placement) return FALSE;
  placement->flags = 0;
  placement->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  // While the window is minimized or maximized, its normal place is in restoreRect and rect holds
  // the temporary one.
  placement->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->hasRestoreRect ? w->restoreRect : w->rect;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
  Window* w = FromHandle(window);
  if (!w || !placement) return FALSE;
  const RECT& r = placement->rcNormalPosition;
  // The window stays where it is for now; ShowWindow below uses the saved rectangle when the
  // command restores it.
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    w->restoreRect = r;
    w->hasRestoreRect = true;
  } else {
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(window, int(placement->showCmd));
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  Window* w = FromHandle(window);
  if (!w || !point) return FALSE;
  POINT o = ClientOrigin(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  Window* w = FromHandle(window);
  if (!w || !point) return FALSE;
  POINT o = ClientOrigin(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// A null window stands for the screen, with its origin at 0,0. From an origin of (104,80) to one
// of (14,20) the shift is 90,60, so (5,5) becomes (95,65). The shift is returned with x in the low
// word; an unknown window gives 0.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{}, b{};
  if (from) {
    Window* w = FromHandle(from);
    if (!w) return 0;
    a = ClientOrigin(w);
  }
  if (to) {
    Window* w = FromHandle(to);
    if (!w) return 0;
    b = ClientOrigin(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(WORD(dx), WORD(dy));
}

namespace {
// Finds the deepest window under a screen point, front to back. Hidden windows and disabled
// children are passed over, while a disabled top-level window still counts.
Window* HitWindow(Window* parent, POINT screen, bool& transparentSkip) {
  for (Window* c : parent->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    if ((c->style & WS_CHILD) && (c->style & WS_DISABLED)) continue;
    RECT r = WindowScreenRect(c);
    if (!PtInRect(&r, screen)) continue;
    RECT cr = ClientScreenRect(c);
    // Children are tried just inside the client area, so a point on the frame belongs to the
    // window itself.
    if (PtInRect(&cr, screen))
      if (Window* deeper = HitWindow(c, screen, transparentSkip)) return deeper;
    // Windows of other threads are not asked and count as hit.
    if (c->thread == GetCurrentThreadId()) {
      HWND h = c->handle;
      LRESULT hit = SendTo(c, WM_NCHITTEST, 0, MAKELPARAM(WORD(screen.x), WORD(screen.y)));
      if (!FromHandle(h)) continue;
      // The window lets the point through, so the search goes on with the siblings below it.
      if (hit == HTTRANSPARENT) continue;
    }
    return c;
  }
  return nullptr;
}
}  // namespace

HWND WindowFromPoint(POINT point) {
  bool skip = false;
  Window* w = HitWindow(DesktopWindowObject(), point, skip);
  // With nothing hit, the point belongs to the desktop.
  return w ? w->handle : DesktopWindowObject()->handle;
}

// Looks at direct children without going deeper. The point is in the parent's client coordinates;
// outside them the result is null, and inside with no child hit it is the parent.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  Window* p = FromHandle(parent);
  if (!p) return nullptr;
  RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (!IsDesktop(p) && !PtInRect(&client, point)) return nullptr;
  POINT screen = point;
  ClientToScreen(parent, &screen);
  for (Window* c : p->children) {
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    RECT r = WindowScreenRect(c);
    if (PtInRect(&r, screen)) return c->handle;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

// Disabled children still count here, as just hidden and transparent ones are skipped.
HWND RealChildWindowFromPoint(HWND parent, POINT point) {
  return ChildWindowFromPointEx(parent, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}
