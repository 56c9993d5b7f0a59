// Menus of the window layer, for libraries that stand on windows alone (the control layer has
// its own menu components): a menu is a list of items (text, command number, enabled and
// check state) or of submenus, made with CreateMenu/CreatePopupMenu and AppendMenu.
//
// TrackPopupMenu shows a pop-up menu at a screen point and returns at once (there is no modal
// loop): WM_INITMENUPOPUP goes to the owner first, and the item chosen later is posted to the
// owner as WM_COMMAND with its command number (an item with a submenu opens the submenu in
// its place). The list window never takes activation; while it is open it keeps the mouse,
// and the keys (arrows, Enter, Escape, the underlined letter) reach it through a hook.
//
// Menu handles are small numbers (below 2^32, so they pass through 32-bit fields); a handle
// stays valid until DestroyMenu, which also destroys its submenus.
#pragma once
#include <string>

#include <win/Types.h>

enum : UINT {
  MF_STRING = 0x0000, MF_ENABLED = 0x0000, MF_UNCHECKED = 0x0000, MF_BYCOMMAND = 0x0000,
  MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_CHECKED = 0x0008, MF_POPUP = 0x0010,
  MF_BYPOSITION = 0x0400, MF_SEPARATOR = 0x0800
};
enum : UINT { TPM_LEFTALIGN = 0x0000, TPM_RIGHTBUTTON = 0x0002 };

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// idOrSubmenu is the command number, or the submenu's handle with MF_POPUP (the menu then
// owns the submenu). False for a bad handle or a submenu that is already in a menu.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
// The command number of the item at a position; -1 (as UINT) for a submenu or no item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The item's text; empty for a separator or no item. item is a position with MF_BYPOSITION,
// otherwise a command number (searched in the submenus too).
std::string GetMenuString(HMENU menu, UINT item, UINT flags);
// MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR bits of the item; -1 (as UINT) when none.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Both answer the previous state (MF_GRAYED / MF_CHECKED bits), or -1 (as DWORD) when no item.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// Shows the menu with its top-left corner at (x, y) (moved into the work area) for the owner.
// False for a bad menu or owner.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
// The screen rectangle of an item of the menu being tracked now (window may be null); false
// when the menu is not shown or has no such item.
BOOL GetMenuItemRect(HWND window, HMENU menu, UINT position, RECT* rect);

namespace win {
// The position of the item whose text, without its '&' marks and any "\t..." shortcut part,
// is text; -1 when none.
int FindMenuItem(HMENU menu, const std::string& text);
// The list window of the menu being tracked now, and its menu; null when none is open.
HWND TrackedMenuWindow();
HMENU TrackedMenu();
}  // namespace win
