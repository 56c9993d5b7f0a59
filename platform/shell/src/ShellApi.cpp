/*
 * Turns tray-icon and application-bar calls into calls on the window layer and keeps no state of
 * its own. Shell_NotifyIcon copies just the fields whose flags are set, then the message picks
 * add, modify or delete.
 */
#include <shell/ShellApi.h>

#include <cstring>

#include <gdi/Icon.h>

namespace {
std::string TipOf(const NOTIFYICONDATA& data) {
  // Stops one short of the array's size, so a tip without a NUL cannot run past it.
  size_t n = strnlen(data.szTip, sizeof data.szTip - 1);
  return std::string(data.szTip, n);
}
}  // namespace

// The tray registry copies the icon itself, so the caller's handle may go at once.
BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data) {
  if (!data || data->cbSize < NOTIFYICONDATA_V1_SIZE) return FALSE;
  win::TrayIcon icon;
  icon.window = data->hWnd;
  icon.id = data->uID;
  if (data->uFlags & NIF_MESSAGE) icon.callbackMessage = data->uCallbackMessage;
  if (data->uFlags & NIF_ICON) icon.icon = data->hIcon;
  if (data->uFlags & NIF_TIP) icon.tip = TipOf(*data);
  switch (message) {
    case NIM_ADD: return win::TrayAdd(icon) ? TRUE : FALSE;
    // The flags tell a field left out from one set to null.
    case NIM_MODIFY: return win::TrayModify(icon, data->uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP)) ? TRUE : FALSE;
    case NIM_DELETE: return win::TrayDelete(data->hWnd, data->uID) ? TRUE : FALSE;
    default: return FALSE;
  }
}

UINT_PTR SHAppBarMessage(DWORD message, APPBARDATA* data) { return win::AppBarMessage(message, data); }
