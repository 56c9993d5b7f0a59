// Window data: the window longs and extra bytes, the window procedure, dialog control ids,
// window properties and the window text.
#include <algorithm>
#include <cstring>
#include <string>

#include "Internal.h"

using namespace win;

// ---- Data -----------------------------------------------------------------------------------

LONG_PTR GetWindowLong(HWND window, int index) {
  // An unknown handle gives 0, which cannot be told apart from a stored 0.
  Window* w = FromHandle(window);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return LONG_PTR(w->proc);
    case GWL_HINSTANCE: return LONG_PTR(w->instance);
    case GWL_HWNDPARENT: {
      // Same rule as GetParent: a child names its parent, other windows their owner.
      HWND p = (w->style & WS_CHILD) ? (w->parent ? w->parent->handle : nullptr) : (w->owner ? w->owner->handle : nullptr);
      return LONG_PTR(p);
    }
    case GWL_ID: return LONG_PTR(w->id);
    // Going through LONG sign-extends the value, so a style with WS_POPUP (0x80000000) comes back
    // negative; a cast to DWORD restores the bits.
    case GWL_STYLE: return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w->exStyle));
    case GWL_USERDATA: return w->userData;
    default:
      // The sign is tested before the cast, which would turn a negative index into a huge one. A
      // full LONG_PTR is read where it fits, otherwise a LONG: with 12 extra bytes and sizes of 8
      // and 4, index 4 reads bytes 4 to 11 and index 8 the last four.
      if (index >= 0 && std::size_t(index) + sizeof(LONG) <= w->extra.size()) {
        if (std::size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
          LONG_PTR v;
          std::memcpy(&v, w->extra.data() + index, sizeof v);
          return v;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      return 0;
  }
}

// Returns the value held before the change, or 0 when the window is unknown, is the desktop, or
// has no such index.
LONG_PTR SetWindowLong(HWND window, int index, LONG_PTR value) {
  Window* w = FromHandle(window);
  if (!w || IsDesktop(w)) return 0;
  LONG_PTR old = GetWindowLong(window, index);
  switch (index) {
    case GWL_WNDPROC: {
      // The window holds whatever value was set last; the caller keeps the old one alive by
      // the value it gets back (taking it over from the window).
      WNDPROC previous = w->proc;
      w->proc = WNDPROC(value);
      // `old` names previous; keep one reference for the caller, who may call it later.
      (void)previous;
      return old;
    }
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWL_HWNDPARENT:
      // For a child the request changes nothing, though the current parent is still returned.
      if (!(w->style & WS_CHILD)) {
        Window* o = FromHandle(reinterpret_cast<HWND>(value));
        // An owner is held as a top-level window, so a control passed here stands for its form. A
        // window that would own itself is left without an owner, or the owner walk in GetAncestor
        // would not end.
        w->owner = o ? RootOf(o) : nullptr;
        if (w->owner == w) w->owner = nullptr;
        TaskbarChanged();
      }
      break;
    case GWL_ID: w->id = UINT_PTR(value); break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // The handler of WM_STYLECHANGING may edit styleNew, so the value stored is read back from
      // ss and not taken from the argument.
      STYLESTRUCT ss{DWORD(old), DWORD(value)};
      SendTo(w, WM_STYLECHANGING, WPARAM(index), LPARAM(&ss));
      // The handler may have destroyed the window, and w must not be touched then.
      if (!FromHandle(window)) return 0;
      if (index == GWL_STYLE) w->style = ss.styleNew;
      else w->exStyle = ss.styleNew;
      SendTo(w, WM_STYLECHANGED, WPARAM(index), LPARAM(&ss));
      // A change of WS_VISIBLE alone is left out: the XOR leaves just that bit and the mask
      // removes it.
      if (index == GWL_EXSTYLE || ((DWORD(old) ^ ss.styleNew) & ~DWORD(WS_VISIBLE))) TaskbarChanged();
      break;
    }
    case GWL_USERDATA: w->userData = value; break;
    default:
      // Uses the same size rule as GetWindowLong, so a value is read back with the width it was
      // written. In the last bytes it is cut to a LONG.
      if (index >= 0 && std::size_t(index) + sizeof(LONG) <= w->extra.size()) {
        if (std::size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) std::memcpy(w->extra.data() + index, &value, sizeof value);
        else {
          LONG v = LONG(value);
          std::memcpy(w->extra.data() + index, &v, sizeof v);
        }
      } else {
        return 0;
      }
  }
  return old;
}

WNDPROC SetWindowProc(HWND window, WNDPROC proc) {
  Window* w = FromHandle(window);
  if (!w || IsDesktop(w)) return nullptr;
  WNDPROC previous = w->proc;
  w->proc = proc;
  return previous;
}

WNDPROC GetWindowProc(HWND window) {
  Window* w = FromHandle(window);
  return w ? w->proc : WNDPROC();
}

WORD GetWindowWord(HWND window, int index) { return WORD(GetWindowLong(window, index)); }

// Windows without WS_CHILD report 0, since for them CreateWindowEx does not store the menu
// argument as an id.
int GetDlgCtrlID(HWND window) {
  Window* w = FromHandle(window);
  return w && (w->style & WS_CHILD) ? int(w->id) : 0;
}

// Looks at direct children in z-order, so with duplicate ids the uppermost one wins.
HWND GetDlgItem(HWND dialog, int id) {
  Window* d = FromHandle(dialog);
  if (!d) return nullptr;
  for (Window* c : d->children)
    if (int(c->id) == id) return c->handle;
  return nullptr;
}

namespace {
// Integer names become "#" plus the number, so 5 and the string "#5" share a key. Other names are
// lowercased, which makes "Foo" and "FOO" the same property.
std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(std::uintptr_t(name));
  std::string s = name;
  for (char& ch : s) ch = char(std::tolower(Byte(ch)));
  return s;
}
}  // namespace

// An existing entry is overwritten in place, so a key occurs at most once; RemoveProp relies on
// this when it stops at the first match.
BOOL SetProp(HWND window, LPCSTR name, HANDLE data) {
  Window* w = FromHandle(window);
  if (!w || !name) return FALSE;
  std::string key = PropKey(name);
  for (auto& p : w->props)
    if (p.first == key) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

// Null means either no such property or one stored with null data.
HANDLE GetProp(HWND window, LPCSTR name) {
  Window* w = FromHandle(window);
  if (!w || !name) return nullptr;
  std::string key = PropKey(name);
  for (auto& p : w->props)
    if (p.first == key) return p.second;
  return nullptr;
}

// Hands the data back to the caller; the window drops its entry without freeing what the handle
// refers to.
HANDLE RemoveProp(HWND window, LPCSTR name) {
  Window* w = FromHandle(window);
  if (!w || !name) return nullptr;
  std::string key = PropKey(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == key) {
      HANDLE data = it->second;
      w->props.erase(it);
      return data;
    }
  return nullptr;
}

BOOL SetWindowText(HWND window, LPCSTR text) {
  Window* w = FromHandle(window);
  if (!w) return FALSE;
  // Sent as a message so the window procedure can act on the text. Null becomes "", so a handler
  // gets a readable string.
  return BOOL(SendMessage(window, WM_SETTEXT, 0, LPARAM(text ? text : "")));
}

int GetWindowText(HWND window, char* text, int maxCount) {
  if (!text || maxCount <= 0) return 0;
  // Terminated up front, so the buffer holds an empty string if the window is unknown or its
  // handler writes nothing.
  text[0] = 0;
  if (!FromHandle(window)) return 0;
  return int(SendMessage(window, WM_GETTEXT, WPARAM(maxCount), LPARAM(text)));
}

std::string GetWindowText(HWND window) {
  int n = GetWindowTextLength(window);
  if (n <= 0) return std::string();
  // One byte more than the length, for the terminator. The two messages may disagree, so the
  // result is clamped to 0 through n: length 5 but 3 copied gives a string of 3.
  std::string s(std::size_t(n) + 1, '\0');
  int got = GetWindowText(window, s.data(), n + 1);
  s.resize(std::size_t(std::max(0, std::min(got, n))));
  return s;
}

int GetWindowTextLength(HWND window) {
  if (!FromHandle(window)) return 0;
  return int(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}
