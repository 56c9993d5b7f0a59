// Shared fixture of the control tests: a test driver on a clean headless desktop, a settings
// root in a temporary folder, and a parent window that records what its controls tell it.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <win/CtlMessages.h>
#include <win/Desktop.h>
#include <win/Input.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/TestDriver.h>
#include <win/Window.h>

namespace ctltest {

// Lets a test drive real controls and then check what they told their parent. The fixture creates
// a parent window whose procedure, ParentProc, writes notifications into the Recorder that
// CurrentRecorder() points to, and answers owner-draw, measure, compare and colour requests from
// it. A test adds controls with Child(), acts on them and reads rec. The pointer is set before the
// parent is created and cleared only after it is destroyed, so messages sent during both are
// recorded too.
struct Notification {
  int id;
  int code;
  bool operator==(const Notification&) const = default;
};

// What the parent window saw.
struct Recorder {
  std::vector<Notification> commands;       // WM_COMMAND
  std::vector<UINT> drawnItems;             // WM_DRAWITEM item ids
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<DWORD_PTR> deletedData;       // WM_DELETEITEM
  std::vector<std::pair<UINT, int>> scrolls;  // WM_HSCROLL / WM_VSCROLL codes
  // Height answered to WM_MEASUREITEM; set it before creating the owner-drawn control that asks.
  int measureHeight = 16;
  int measures = 0;
  int compares = 0;
  HBRUSH editBrush = nullptr;               // answered to WM_CTLCOLOREDIT when set
  std::function<void(HWND control, int code)> onCommand;  // runs inside WM_COMMAND

  std::vector<int> Codes(int id) const {
    std::vector<int> out;
    for (const auto& n : commands)
      if (n.id == id)
        out.push_back(n.code);
    return out;
  }
  // Empties the lists only: measures, compares, the configured answers and onCommand keep their
  // values.
  void Clear() {
    commands.clear();
    drawnItems.clear();
    draws.clear();
    deletedData.clear();
    scrolls.clear();
  }
};

// Returns a reference to the pointer itself, so the fixture can assign through the call. While it
// is null, ParentProc passes everything to DefWindowProc.
inline Recorder*& CurrentRecorder() {
  static Recorder* r = nullptr;
  return r;
}

inline LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Recorder* r = CurrentRecorder();
  if (r) {
    switch (msg) {
      case WM_COMMAND:
        // The SHORT cast keeps negative codes negative: a high word of 0xFFFE is stored as -2, not
        // 65534. The entry is added before onCommand runs, so the callback already finds it in
        // commands.
        r->commands.push_back({LOWORD(wParam), int(SHORT(HIWORD(wParam)))});
        if (r->onCommand)
          r->onCommand(reinterpret_cast<HWND>(lParam), int(SHORT(HIWORD(wParam))));
        return 0;
      case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        r->drawnItems.push_back(dis->itemID);
        // Copied because the structure behind lParam belongs to the sender and lasts only for this
        // message; the copy's hDC is likewise not for later drawing.
        r->draws.push_back(*dis);
        return TRUE;
      }
      case WM_MEASUREITEM:
        ++r->measures;
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(r->measureHeight);
        return TRUE;
      case WM_COMPAREITEM: {
        ++r->compares;
        auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
        return cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
      }
      case WM_DELETEITEM:
        r->deletedData.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->itemData);
        return TRUE;
      case WM_HSCROLL:
      case WM_VSCROLL:
        r->scrolls.push_back({msg, int(LOWORD(wParam))});
        return 0;
      case WM_CTLCOLOREDIT:
        if (r->editBrush)
          return LRESULT(r->editBrush);
        break;
      default:
        break;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("ctltest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    setenv("COLLECTION_SETTINGS_ROOT", root_.c_str(), 1);
    win::RegisterControlClasses();
    WNDCLASS wc;
    // A window class outlives the test that registers it, so later tests in the same process find
    // it and skip this.
    if (!GetClassInfo(nullptr, "CtlTestParent", &wc)) {
      WNDCLASS pc;
      pc.style = CS_DBLCLKS;
      pc.lpfnWndProc = ParentProc;
      pc.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(COLOR_BTNFACE + 1));
      pc.lpszClassName = "CtlTestParent";
      RegisterClass(&pc);
    }
    CurrentRecorder() = &rec;
    parent = CreateWindowEx(0, "CtlTestParent", "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                            40, 40, 460, 360, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    driver.RunUntilIdle();
  }
  void TearDown() override {
    // A test may have destroyed the parent itself.
    if (IsWindow(parent))
      DestroyWindow(parent);
    driver.RunUntilIdle();
    CurrentRecorder() = nullptr;
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(root_, ec);
  }

  HWND Child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id,
             DWORD exStyle = 0) {
    // For a child window the menu argument carries the control id, which comes back in the low
    // word of WM_COMMAND's wParam.
    HWND c = CreateWindowEx(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                            reinterpret_cast<HMENU>(std::intptr_t(id)), nullptr, nullptr);
    driver.RunUntilIdle();
    return c;
  }

  static std::string Text(HWND w) { return GetWindowText(w); }
  static std::pair<int, int> Sel(HWND edit) {
    DWORD s = 0, e = 0;
    SendMessage(edit, EM_GETSEL, WPARAM(&s), LPARAM(&e));
    return {int(s), int(e)};
  }

  win::TestDriver driver;
  Recorder rec;
  HWND parent = nullptr;
  std::filesystem::path root_;
};

}  // namespace ctltest
