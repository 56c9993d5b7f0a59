// What reaches the display, and the taskbar of programs whose application window owns their
// forms. A recording back end stands in for a display: every loop that waits for input (the
// standard loop, WaitMessage, timed waits, drag detection, message boxes) must have shown the
// screen as painted before it waits.
#include <functional>

#include "WinTestSupport.h"

using namespace wintest;

namespace {

class RecordingBackend : public win::Backend {
public:
  const char* Name() const override { return "recording"; }
  void Present(const RECT& r) override {
    if (IsRectEmpty(&presented)) presented = r;
    else UnionRect(&presented, &presented, &r);
  }
  bool Pump(DWORD) override {
    // What the user sees of the active window's client area (a message box is one) at the
    // moment of waiting.
    RECT active{};
    if (HWND a = GetActiveWindow()) {
      GetClientRect(a, &active);
      MapWindowPoints(a, nullptr, reinterpret_cast<POINT*>(&active), 2);
    }
    RECT both;
    UnionRect(&both, &presented, &active);
    waits.push_back(!IsRectEmpty(&active) && EqualRect(&both, &presented));
    if (onPump) onPump();
    return true;
  }
  RECT presented{};
  std::vector<bool> waits;  // per wait: was the active window shown?
  std::function<void()> onPump;
};

class PresentTest : public WinTest {
protected:
  void SetUp() override {
    WinTest::SetUp();
    auto b = std::make_unique<RecordingBackend>();
    backend_ = b.get();
    win::SetBackend(std::move(b));
    window_ = Top("Shown", 100, 100, 300, 200);
  }
  void TearDown() override {
    win::SelectBackend("headless");
    WinTest::TearDown();
  }
  // The window painted afresh, nothing presented yet.
  void Repaint() {
    D().RunUntilIdle();
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    ASSERT_EQ(GetActiveWindow(), window_);
    backend_->presented = RECT{};
    backend_->waits.clear();
  }
  RecordingBackend* backend_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(PresentTest, EveryLoopShowsThePaintedScreenBeforeItWaits) {
  struct Loop {
    const char* name;
    std::function<void()> onPump;
    std::function<void()> run;
  };
  HWND w = window_;
  const Loop loops[] = {
      {"GetMessage", [w] { PostMessage(w, WM_USER, 0, 0); },
       [] {
         MSG m;
         GetMessage(&m, nullptr, 0, 0);
       }},
      {"WaitMessage", [w] { PostMessage(w, WM_USER, 0, 0); }, [] { WaitMessage(); }},
      {"MsgWaitForInput", [w] { PostMessage(w, WM_USER, 0, 0); }, [] { MsgWaitForInput(INFINITE); }},
      {"DragDetect", [] { win::InjectMouseButton(VK_LBUTTON, false); },
       [w] {
         win::InjectMouseMove(200, 200);
         win::InjectMouseButton(VK_LBUTTON, true);
         POINT at{200, 200};
         ScreenToClient(w, &at);
         DragDetect(w, at);
       }},
      {"a message box", [] { win::InjectKey(VK_RETURN, true); win::InjectKey(VK_RETURN, false); },
       [w] { MessageBox(w, "Shown before the wait?", "Present", MB_OK); }},
  };
  for (const Loop& loop : loops) {
    Repaint();
    backend_->onPump = loop.onPump;
    loop.run();
    backend_->onPump = nullptr;
    ASSERT_FALSE(backend_->waits.empty()) << loop.name << " never waited";
    EXPECT_TRUE(backend_->waits.front()) << loop.name << " waited before the screen was shown";
    D().RunUntilIdle();
  }
}

// ---- The taskbar --------------------------------------------------------------------------

class TaskbarTest : public WinTest {
protected:
  void SetUp() override {
    WinTest::SetUp();
    // A program as the control library makes one: a window of no size that never activates
    // gives the taskbar button; its forms are owned by it.
    app_ = Top("Program title", 400, 300, 0, 0, WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_NOACTIVATE);
    form_ = Top("Main form", 50, 50, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, app_);
    On(app_, [this](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
      if (m != WM_SYSCOMMAND) return false;
      commands_.push_back(UINT(wp) & 0xFFF0);
      return true;
    });
    SetForegroundWindow(form_);
    D().RunUntilIdle();
  }
  // The taskbar button of `index` clicked (a point right of its text).
  void ClickButton(int index) {
    RECT t;
    GetWindowRect(win::TaskbarWindow(), &t);
    D().Click(t.left + 2 + index * 162 + 140, (t.top + t.bottom) / 2);
  }
  COLORREF ButtonFace(int index) {
    RECT t;
    GetWindowRect(win::TaskbarWindow(), &t);
    auto s = D().CaptureScreen();
    return s->ColorOf(s->GetValue(t.left + 2 + index * 162 + 140, (t.top + t.bottom) / 2)) & 0xFFFFFF;
  }
  HWND app_ = nullptr, form_ = nullptr;
  std::vector<UINT> commands_;
};

TEST_F(TaskbarTest, TheApplicationWindowHasTheButtonItsFormsNoneUnlessTheyAsk) {
  HWND tool = Top("Tool", 60, 60, 100, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_TOOLWINDOW, app_);
  HWND asks = Top("Own button", 70, 70, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_APPWINDOW, app_);
  EXPECT_EQ(win::TaskbarButtons(), (std::vector<HWND>{app_, asks}));
  DestroyWindow(tool);
  DestroyWindow(asks);
  ShowWindow(app_, SW_HIDE);
  EXPECT_TRUE(win::TaskbarButtons().empty()) << "a hidden application window: no button";
}

TEST_F(TaskbarTest, PressedWhileOneOfItsFormsIsActive) {
  ASSERT_EQ(GetActiveWindow(), form_);
  EXPECT_EQ(ButtonFace(0), GetSysColor(COLOR_3DHIGHLIGHT));
  HWND other = Top("Other program", 500, 50, 200, 100);
  SetForegroundWindow(other);
  D().RunUntilIdle();
  EXPECT_EQ(ButtonFace(0), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(ButtonFace(1), GetSysColor(COLOR_3DHIGHLIGHT));
}

TEST_F(TaskbarTest, AClickActivatesItsLastActiveFormMinimisesOrRestores) {
  HWND other = Top("Other program", 500, 50, 200, 100);
  SetForegroundWindow(other);
  D().RunUntilIdle();
  ClickButton(0);
  EXPECT_EQ(GetActiveWindow(), form_) << "the application window itself never activates";
  EXPECT_TRUE(commands_.empty());

  ClickButton(0);  // the active program: minimised through its application window
  EXPECT_EQ(commands_, (std::vector<UINT>{SC_MINIMIZE}));

  ShowWindow(form_, SW_MINIMIZE);
  D().RunUntilIdle();
  commands_.clear();
  ClickButton(0);
  EXPECT_EQ(commands_, (std::vector<UINT>{SC_RESTORE}));
}

}  // namespace
