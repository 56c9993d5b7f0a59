// Menus of the window layer: a table of item lists by handle number, shown by TrackPopupMenu
// in the layer's pop-up list window.
#include <win/Menus.h>

#include <win/Messages.h>
#include <win/Window.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Internal.h"

namespace {

struct MenuItem {
  std::string text;
  UINT id = 0;
  UINT state = 0;  // MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP
  HMENU sub = nullptr;
};
struct Menu {
  std::vector<MenuItem> items;
  bool bar = false;
  bool owned = false;  // a submenu of another menu
};

// Handle numbers start high in the 32-bit range and stay below 2^32.
constexpr std::uintptr_t kFirstHandle = 0x4D000000u;

struct Table {
  std::recursive_mutex mutex;
  std::map<std::uintptr_t, Menu> menus;
  std::uintptr_t next = kFirstHandle;
  HWND trackedWindow = nullptr;
  HMENU tracked = nullptr;
};
Table& T() {
  static Table table;
  return table;
}

Menu* Find(HMENU h) {
  auto it = T().menus.find(reinterpret_cast<std::uintptr_t>(h));
  return it == T().menus.end() ? nullptr : &it->second;
}

HMENU Make(bool bar) {
  std::lock_guard lock(T().mutex);
  std::uintptr_t n = T().next++;
  if (T().next >= 0xFFFFFFF0u) T().next = kFirstHandle;  // after four billion menus: start again
  while (T().menus.count(n)) n = T().next++;
  T().menus[n].bar = bar;
  return reinterpret_cast<HMENU>(n);
}

// The item named by position or by command number (searched in submenus too).
MenuItem* Item(HMENU h, UINT item, UINT flags) {
  Menu* m = Find(h);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
  for (auto& i : m->items) {
    if (i.state & MF_POPUP) {
      if (MenuItem* inner = Item(i.sub, item, flags)) return inner;
    } else if (!(i.state & MF_SEPARATOR) && i.id == item) {
      return &i;
    }
  }
  return nullptr;
}

void Destroy(HMENU h) {
  Menu* m = Find(h);
  if (!m) return;
  std::vector<HMENU> subs;
  for (auto& i : m->items)
    if (i.sub) subs.push_back(i.sub);
  T().menus.erase(reinterpret_cast<std::uintptr_t>(h));
  for (HMENU s : subs) Destroy(s);
}

void Track(HMENU menu, POINT at, HWND owner) {
  std::vector<win::detail::ListItem> list;
  // The items' screen rectangles, known once the list is open: a submenu opens beside its item.
  auto rects = std::make_shared<std::vector<RECT>>();
  {
    std::lock_guard lock(T().mutex);
    Menu* m = Find(menu);
    if (!m) return;
    for (std::size_t k = 0; k < m->items.size(); ++k) {
      const MenuItem& i = m->items[k];
      win::detail::ListItem li;
      if (!(i.state & MF_SEPARATOR)) li.text = i.text.empty() ? std::string(" ") : i.text;
      li.enabled = !(i.state & (MF_GRAYED | MF_DISABLED));
      li.checked = i.state & MF_CHECKED;
      if (i.state & MF_POPUP) {
        li.submenu = true;
        HMENU sub = i.sub;
        std::size_t index = k;
        li.action = [sub, owner, index, rects] {
          POINT p{0, 0};
          if (index < rects->size()) p = POINT{(*rects)[index].right, (*rects)[index].top};
          SendMessage(owner, WM_INITMENUPOPUP, WPARAM(sub), 0);
          if (IsMenu(sub)) Track(sub, p, owner);
        };
      } else {
        UINT id = i.id;
        li.action = [owner, id] { PostMessage(owner, WM_COMMAND, WPARAM(id & 0xFFFF), 0); };
      }
      list.push_back(std::move(li));
    }
  }
  std::size_t count = list.size();
  HWND wnd = win::detail::OpenList(owner, at, std::move(list));
  for (std::size_t k = 0; wnd && k < count; ++k) {
    RECT r{};
    win::detail::ListItemRect(int(k), &r);
    rects->push_back(r);
  }
  std::lock_guard lock(T().mutex);
  T().trackedWindow = wnd;
  T().tracked = wnd ? menu : nullptr;
}

}  // namespace

HMENU CreateMenu() { return Make(true); }
HMENU CreatePopupMenu() { return Make(false); }

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard lock(T().mutex);
  if (!Find(menu)) return FALSE;
  Destroy(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard lock(T().mutex);
  return Find(menu) != nullptr;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
  std::lock_guard lock(T().mutex);
  Menu* m = Find(menu);
  if (!m) return FALSE;
  MenuItem item;
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
  if (!(flags & MF_SEPARATOR) && text) item.text = text;
  if (flags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(idOrSubmenu);
    Menu* s = Find(sub);
    if (!s || s->owned || sub == menu) return FALSE;
    s->owned = true;
    item.sub = sub;
    item.id = UINT(-1);
  } else {
    item.id = UINT(idOrSubmenu);
  }
  Find(menu)->items.push_back(std::move(item));
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard lock(T().mutex);
  Menu* m = Find(menu);
  return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard lock(T().mutex);
  MenuItem* i = position < 0 ? nullptr : Item(menu, UINT(position), MF_BYPOSITION);
  return i && !(i->state & MF_POPUP) ? i->id : UINT(-1);
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard lock(T().mutex);
  MenuItem* i = position < 0 ? nullptr : Item(menu, UINT(position), MF_BYPOSITION);
  return i ? i->sub : nullptr;
}

std::string GetMenuString(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lock(T().mutex);
  MenuItem* i = Item(menu, item, flags);
  return i ? i->text : std::string();
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lock(T().mutex);
  MenuItem* i = Item(menu, item, flags);
  return i ? i->state : UINT(-1);
}

DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::lock_guard lock(T().mutex);
  MenuItem* i = Item(menu, item, enable & MF_BYPOSITION);
  if (!i) return DWORD(-1);
  DWORD old = i->state & (MF_GRAYED | MF_DISABLED);
  i->state = (i->state & ~UINT(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  std::lock_guard lock(T().mutex);
  MenuItem* i = Item(menu, item, check & MF_BYPOSITION);
  if (!i) return DWORD(-1);
  DWORD old = i->state & MF_CHECKED;
  i->state = (i->state & ~UINT(MF_CHECKED)) | (check & MF_CHECKED);
  return old;
}

BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND owner, const RECT*) {
  if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
  SendMessage(owner, WM_INITMENUPOPUP, WPARAM(menu), 0);
  if (!IsMenu(menu)) return FALSE;  // the owner destroyed it while preparing it
  Track(menu, POINT{x, y}, owner);
  return win::TrackedMenuWindow() != nullptr;
}

BOOL GetMenuItemRect(HWND, HMENU menu, UINT position, RECT* rect) {
  if (!menu || win::TrackedMenu() != menu) return FALSE;
  return win::detail::ListItemRect(int(position), rect) ? TRUE : FALSE;
}

namespace win {
int FindMenuItem(HMENU menu, const std::string& text) {
  std::lock_guard lock(T().mutex);
  Menu* m = Find(menu);
  for (std::size_t i = 0; m && i < m->items.size(); ++i) {
    std::string t = m->items[i].text.substr(0, m->items[i].text.find('\t'));
    std::string plain;
    for (std::size_t k = 0; k < t.size(); ++k) {
      if (t[k] == '&' && k + 1 < t.size()) ++k;  // "&&" is a literal '&'
      plain += t[k];
    }
    if (!(m->items[i].state & MF_SEPARATOR) && plain == text) return int(i);
  }
  return -1;
}

HWND TrackedMenuWindow() {
  std::lock_guard lock(T().mutex);
  HWND open = win::detail::ListWindow();
  return open && open == T().trackedWindow ? open : nullptr;
}
HMENU TrackedMenu() {
  std::lock_guard lock(T().mutex);
  HWND open = win::detail::ListWindow();
  return open && open == T().trackedWindow && Find(T().tracked) ? T().tracked : nullptr;
}
}  // namespace win
