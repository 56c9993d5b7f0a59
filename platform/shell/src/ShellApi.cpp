#include <shell/ShellApi.h>

#include <cstring>
#include <map>
#include <utility>

#include <gdi/Icon.h>

namespace {
// The copies of the icons handed to the tray, keyed by window and id: freed when replaced or
// removed, so the caller's own handle may go at once.
std::map<std::pair<HWND, UINT>, HICON>& Copies() {
  static std::map<std::pair<HWND, UINT>, HICON> copies;
  return copies;
}

std::string TipOf(const NOTIFYICONDATA& data) {
  size_t n = strnlen(data.szTip, sizeof data.szTip - 1);
  return std::string(data.szTip, n);
}

void Forget(HWND window, UINT id) {
  auto it = Copies().find({window, id});
  if (it == Copies().end()) return;
  if (it->second) DestroyIcon(it->second);
  Copies().erase(it);
}
}  // namespace

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data) {
  if (!data || data->cbSize < NOTIFYICONDATA_V1_SIZE) return FALSE;
  win::TrayIcon icon;
  icon.window = data->hWnd;
  icon.id = data->uID;
  if (data->uFlags & NIF_MESSAGE) icon.callbackMessage = data->uCallbackMessage;
  HICON copy = nullptr;
  if ((data->uFlags & NIF_ICON) && data->hIcon) copy = CopyIcon(data->hIcon);
  icon.icon = copy;
  if (data->uFlags & NIF_TIP) icon.tip = TipOf(*data);
  switch (message) {
    case NIM_ADD:
      if (!win::TrayAdd(icon)) {
        if (copy) DestroyIcon(copy);
        return FALSE;
      }
      Forget(data->hWnd, data->uID);
      Copies()[{data->hWnd, data->uID}] = copy;
      return TRUE;
    case NIM_MODIFY: {
      UINT fields = data->uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
      if (!win::TrayModify(icon, fields)) {
        if (copy) DestroyIcon(copy);
        return FALSE;
      }
      if (fields & NIF_ICON) {
        Forget(data->hWnd, data->uID);
        Copies()[{data->hWnd, data->uID}] = copy;
      }
      return TRUE;
    }
    case NIM_DELETE:
      if (!win::TrayDelete(data->hWnd, data->uID)) return FALSE;
      Forget(data->hWnd, data->uID);
      return TRUE;
    default:
      if (copy) DestroyIcon(copy);
      return FALSE;
  }
}

UINT_PTR SHAppBarMessage(DWORD message, APPBARDATA* data) { return win::AppBarMessage(message, data); }
