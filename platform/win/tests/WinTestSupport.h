// Shared fixture of the window-layer tests: a test driver on a clean headless desktop with a
// temporary settings root, and a window class whose procedure per window can be replaced by a
// handler (falling back to DefWindowProc).
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gdi/Surface.h>
#include <rtl/Clock.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

namespace wintest {

// A handler returns true when it answered the message (result in *result).
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)>;

inline std::map<HWND, Handler>& Handlers() {
  static std::map<HWND, Handler> handlers;
  return handlers;
}

inline LRESULT TestProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto it = Handlers().find(h);
  if (it != Handlers().end() && it->second) {
    Handler handler = it->second;  // a copy: the handler may replace itself
    LRESULT r = 0;
    if (handler(h, m, w, l, &r)) return r;
  }
  if (m == WM_NCDESTROY) Handlers().erase(h);
  return DefWindowProc(h, m, w, l);
}

class WinTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("wintest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    setenv("COLLECTION_SETTINGS_ROOT", root_.c_str(), 1);
    driver_ = std::make_unique<win::TestDriver>();
    for (const char* name : {"TestWnd", "TestDbl"}) {
      WNDCLASS wc;
      wc.style = std::string(name) == "TestDbl" ? UINT(CS_DBLCLKS) : 0u;
      wc.lpfnWndProc = WNDPROC(&TestProc);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.lpszClassName = name;
      RegisterClass(&wc);
    }
  }
  void TearDown() override {
    driver_.reset();
    Handlers().clear();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  win::TestDriver& D() { return *driver_; }

  HWND Top(const char* title, int x, int y, int w, int h, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
           DWORD ex = 0, HWND owner = nullptr, const char* cls = "TestWnd") {
    return CreateWindowEx(ex, cls, title, style, x, y, w, h, owner, nullptr, nullptr, nullptr);
  }
  HWND Child(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
             const char* cls = "TestWnd") {
    return CreateWindowEx(0, cls, "", style, x, y, w, h, parent, reinterpret_cast<HMENU>(std::uintptr_t(id)),
                          nullptr, nullptr);
  }
  void On(HWND h, Handler handler) { Handlers()[h] = std::move(handler); }

  std::filesystem::path root_;
  std::unique_ptr<win::TestDriver> driver_;
};

// "WM_A WM_B" without the noise of cursor and hit-test queries.
inline std::vector<std::string> Quiet() { return {}; }

}  // namespace wintest
