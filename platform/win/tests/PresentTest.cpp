// What reaches the display, and the taskbar of programs whose application window owns their
// forms. A recording back end stands in for a display: every loop that waits for input (the
// standard loop, WaitMessage, timed waits, drag detection, message boxes) must have shown the
// screen as painted before it waits.
#include <chrono>
#include <functional>
#include <thread>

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
  bool Pump(DWORD timeoutMs) override {
    ++pumps;
    if (timeoutMs == 0) ++polls;
    if (pumping) reentered = true;
    pumping = true;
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
    pumping = false;
    return true;
  }
  int pumps = 0, polls = 0;
  bool pumping = false, reentered = false;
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

// A long run on the main thread only lets messages run when some are pending (as the control
// library's ProcessMessages does): on a display the back end is polled from there without a
// wait, so a key the user presses reaches the run and what it painted reaches the display, not
// only when the run ends. The polls are spaced out (a run peeks once per step), never nested
// (the loop the poll triggers peeks too) and made only on the thread owning the back end.
TEST_F(PresentTest, ALongRunThatOnlyPeeksTakesTheDisplaysInputAndShowsItsPainting) {
  Repaint();
  bool keySent = false, stopped = false;
  backend_->onPump = [&] {
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // what the pump sets off peeks as well
    win::AnyMessagePending();
    if (keySent) return;
    keySent = true;
    win::InjectKey(VK_ESCAPE, true);
    win::InjectKey(VK_ESCAPE, false);
  };
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  long steps = 0;
  const long kSteps = 20'000'000;  // the run's full length: far more than the time limit allows
  for (; steps < kSteps && !stopped && Clock::now() - start < std::chrono::minutes(1); ++steps) {
    if (!win::AnyMessagePending()) continue;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) stopped = true;
      DispatchMessage(&m);
    }
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  backend_->onPump = nullptr;
  EXPECT_TRUE(stopped) << "the key never reached the run (" << steps << " steps, " << backend_->pumps << " pumps)";
  EXPECT_LT(steps, kSteps);
  EXPECT_EQ(backend_->pumps, backend_->polls) << "the run never waits";
  EXPECT_LE(backend_->polls, 2 + int(ms / 4)) << "polled more often than every few milliseconds";
  EXPECT_FALSE(backend_->reentered) << "a pump inside a pump";
  RECT client;
  GetClientRect(window_, &client);
  MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  RECT both;
  UnionRect(&both, &backend_->presented, &client);
  EXPECT_TRUE(EqualRect(&both, &backend_->presented)) << "the window painted before the run was never shown";

  int before = backend_->pumps;
  std::thread worker([] {
    auto until = Clock::now() + std::chrono::milliseconds(30);
    MSG m;
    while (Clock::now() < until) {
      win::AnyMessagePending();
      PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    }
  });
  worker.join();
  EXPECT_EQ(backend_->pumps, before) << "another thread polled the main thread's back end";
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
