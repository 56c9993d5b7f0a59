// The shell's tray-icon and application-bar calls.
#pragma once
#include <win/Desktop.h>
#include <win/Types.h>

enum : DWORD { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
enum : UINT { NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4 };

// The tray-icon record; programs set cbSize to NOTIFYICONDATA_V1_SIZE (the record's size on
// the 32-bit desktop: five 4-byte fields, the handle and 64 bytes of tip).
struct NOTIFYICONDATA {
  DWORD cbSize = 0;
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  char szTip[64] = {};
};
constexpr DWORD NOTIFYICONDATA_V1_SIZE = 88;

// Adds, changes or removes a tray icon; FALSE for a null or short record, an unknown
// message, an add of an icon already there, or a change or removal of one not there.
BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data);

// Passes the message to the desktop's application-bar registry.
UINT_PTR SHAppBarMessage(DWORD message, APPBARDATA* data);
