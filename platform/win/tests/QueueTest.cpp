// Messages and the loop: posting and peeking with filters, sending across threads, the
// synchronise queue, timers on virtual time, hooks, keyboard state and translation.
#include <atomic>
#include <thread>

#include <rtl/Threads.h>

#include "WinTestSupport.h"
#include <testing/WaitUntil.h>

using namespace wintest;

namespace {
class QueueTest : public WinTest {};

// A timer callback is a plain function and cannot capture, so the test lends it a local vector
// through this pointer. It must be set before a timer with this callback can fire, and the timer
// must be killed before it goes back to null.
std::vector<std::pair<UINT_PTR, DWORD>>* gTimerProcCalls = nullptr;
void CALLBACK_TimerProc(HWND, UINT, UINT_PTR id, DWORD time) { gTimerProcCalls->emplace_back(id, time); }

int gHookCalls = 0;
HHOOK gHook = nullptr;
// For a keyboard hook w is the virtual key, not the character, so a typed lower-case a matches 'A'
// too. Returning nonzero without calling the next hook keeps the key from the program.
LRESULT CALLBACK_EatKeyA(int code, WPARAM w, LPARAM l) {
  ++gHookCalls;
  if (code == HC_ACTION && w == 'A') return 1;
  return CallNextHookEx(gHook, code, w, l);
}
std::vector<std::string>* gCallWnd = nullptr;
HHOOK gCallHook = nullptr;
LRESULT CALLBACK_CallWnd(int code, WPARAM w, LPARAM l) {
  auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
  // The range check keeps system messages out of the list, so it holds just what the test sends.
  if (cwp->message >= WM_USER) gCallWnd->push_back("before " + win::MessageName(cwp->message));
  return CallNextHookEx(gCallHook, code, w, l);
}
HHOOK gRetHook = nullptr;
LRESULT CALLBACK_CallWndRet(int code, WPARAM w, LPARAM l) {
  auto* r = reinterpret_cast<CWPRETSTRUCT*>(l);
  // This hook runs after the window procedure has returned, which is why it can read the result.
  // It writes to the same list as the "before" hook, so the list shows the order of the two.
  if (r->message >= WM_USER) gCallWnd->push_back("after " + std::to_string(r->lResult));
  return CallNextHookEx(gRetHook, code, w, l);
}
}  // namespace

TEST_F(QueueTest, PeekFiltersByWindowAndRangeAndKeepsOrder) {
  HWND a = Top("a", 0, 0, 100, 100);
  HWND b = Top("b", 200, 0, 100, 100);
  // Takes whatever creating the windows queued, so that the peeks below meet just the four
  // messages posted next.
  D().RunUntilIdle();
  PostMessage(a, WM_USER + 1, 1, 0);
  PostMessage(b, WM_USER + 2, 2, 0);
  PostMessage(a, WM_USER + 3, 3, 0);
  PostThreadMessage(GetCurrentThreadId(), WM_APP, 4, 0);
  MSG m;
  // Peeked without removal, so WM_USER + 2 stays queued and turns up again in rest.
  EXPECT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 2));
  // Equal bounds pick out a single message, here from behind two others that must keep their
  // places.
  EXPECT_TRUE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(std::intptr_t(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_APP)) << "hwnd -1 takes thread messages only";
  EXPECT_EQ(m.hwnd, nullptr);
  std::vector<UINT> rest;
  while (PeekMessage(&m, nullptr, WM_USER, WM_APP, PM_REMOVE)) rest.push_back(m.message);
  EXPECT_EQ(rest, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(std::uintptr_t(0x5550)), WM_USER, 0, 0));
  // WM_QUIT comes after posted messages.
  PostQuitMessage(3);
  PostMessage(a, WM_USER + 9, 0, 0);
  EXPECT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_USER + 9));
  // GetMessage returns zero for WM_QUIT, so false is the wanted answer here, and wParam carries
  // the exit code 3 given to PostQuitMessage.
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 3u);
  // Registered messages share numbers by name.
  UINT r1 = RegisterWindowMessage("MyMessage");
  EXPECT_GE(r1, 0xC000u);
  // Names are compared without regard to case, and the number maps back to the lower-case name
  // below, not to the spelling first registered.
  EXPECT_EQ(RegisterWindowMessage("mymessage"), r1);
  EXPECT_NE(RegisterWindowMessage("Other"), r1);
  EXPECT_EQ(win::MessageName(r1), "mymessage");
}

TEST_F(QueueTest, SendFromAnotherThreadRunsOnTheWindowThread) {
  HWND h = Top("threads", 0, 0, 100, 100);
  DWORD handlerThread = 0;
  std::atomic<bool> inSend{false};
  On(h, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_USER + 7) return false;
    handlerThread = GetCurrentThreadId();
    inSend = InSendMessage();
    *r = LRESULT(w * 2);
    return true;
  });
  std::atomic<LRESULT> result{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // Blocks the worker until the test thread's peek runs the handler, which doubles 21 to 42.
    result = SendMessage(h, WM_USER + 7, 21, 0);
    // Posted before done is set, so it is already queued when the loop ends. The loop peeks with
    // PM_NOREMOVE, which leaves it there for the last check.
    PostMessage(h, WM_USER + 8, 0, 0);
    done = true;
  });
  // The worker waits until this thread takes the message.
  MSG m;
  while (!done) PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  worker.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(handlerThread, GetCurrentThreadId());
  EXPECT_TRUE(inSend.load());
  EXPECT_FALSE(InSendMessage());
  EXPECT_TRUE(PeekMessage(&m, h, WM_USER + 8, WM_USER + 8, PM_REMOVE));
}

TEST_F(QueueTest, TheLoopRunsSynchronizedMethods) {
  // Synchronize hands its call to the main thread, so a loop on another thread would not be the
  // one to run it.
  if (GetCurrentThreadId() != MainThreadID) GTEST_SKIP() << "needs the main thread";
  int ran = 0;
  std::thread worker([&] { TThread::Synchronize(nullptr, [&] { ++ran; }); });
  MSG m;
  bool done = testing_support::WaitUntil([&] { return ran != 0; }, [&] {
    // The message taken is not dispatched, so the worker's call has to run inside the peek itself.
    // That puts it on this thread, and ran can be a plain int.
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  // Without the call the worker waits for ever: the test ends there (and the program with it).
  if (!done) GTEST_FAIL() << "the worker's synchronized call never ran from the loop";
  worker.join();
  EXPECT_EQ(ran, 1);
}

TEST_F(QueueTest, TimersFireOnVirtualTimeInOrderAndDoNotPileUp) {
  HWND h = Top("timers", 0, 0, 100, 100);
  std::vector<std::pair<UINT_PTR, DWORD>> fired;
  On(h, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_TIMER) fired.emplace_back(w, GetTickCount());
    return false;
  });
  DWORD start = GetTickCount();
  SetTimer(h, 1, 100, nullptr);
  SetTimer(h, 2, 250, nullptr);
  // Timer 1 is due at 100, 200, 300, 400 and 500, timer 2 at 250 and 500; at 500 both are due and
  // timer 1 comes first. The recorded times equal the due times, so the clock has to stop at each
  // one instead of jumping straight to 520.
  D().Advance(520);
  std::vector<std::pair<UINT_PTR, DWORD>> expected{{1, start + 100}, {1, start + 200}, {2, start + 250},
                                                   {1, start + 300}, {1, start + 400}, {1, start + 500},
                                                   {2, start + 500}};
  EXPECT_EQ(fired, expected);
  // A long gap gives one WM_TIMER, not a backlog.
  fired.clear();
  // Moves the clock without running the loop. Ten periods of timer 1 and four of timer 2 go by,
  // yet each timer gives one message, hence two in all.
  D().Clock().Advance(1000);
  D().RunUntilIdle();
  EXPECT_EQ(fired.size(), 2u);
  KillTimer(h, 1);
  EXPECT_FALSE(KillTimer(h, 1));
  fired.clear();
  D().Advance(260);
  // Timer 2 last fired late, at start + 1520, and its period counts from there: the next is due at
  // 1770, which is 10 before the present 1780. Counting from its old schedule would have given
  // 1750.
  EXPECT_EQ(fired, (std::vector<std::pair<UINT_PTR, DWORD>>{{2, GetTickCount() - 10}}));
  // Timers die with their window.
  DestroyWindow(h);
  D().Advance(1000);
  // The one entry is left from the step before. Four more periods of timer 2 pass here and must
  // add nothing.
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(QueueTest, TimerProcsAndTimersThroughTheSubclassChain) {
  std::vector<std::pair<UINT_PTR, DWORD>> calls;
  gTimerProcCalls = &calls;
  // With no window the id passed in is ignored and a new one is returned, which is the one
  // KillTimer needs. At 50 ms a period, the 120 ms below hold two calls, at 50 and 100.
  UINT_PTR id = SetTimer(nullptr, 0, 50, &CALLBACK_TimerProc);
  EXPECT_NE(id, 0u);
  D().Advance(120);
  EXPECT_EQ(calls.size(), 2u);
  // Must come before the clock moves again and before gTimerProcCalls is cleared, as the callback
  // writes through that pointer unchecked.
  KillTimer(nullptr, id);
  // A WM_TIMER dispatched to a subclassed window passes the subclass first.
  HWND h = Top("sub", 0, 0, 100, 100);
  std::vector<std::string> order;
  On(h, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_TIMER) order.push_back("base");
    return false;
  });
  WNDPROC old;
  // Captures old by reference, because it gets its value only when the subclass is installed
  // below.
  WNDPROC sub = MakeWndProc([&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_TIMER) order.push_back("subclass");
    return CallWindowProc(old, w, m, wp, lp);
  });
  old = SetWindowProc(h, sub);
  SetTimer(h, 5, 60, nullptr);
  D().Advance(60);
  EXPECT_EQ(order, (std::vector<std::string>{"subclass", "base"}));
  // The old procedure goes back first, since the window would otherwise still point at the one
  // being freed.
  SetWindowProc(h, old);
  FreeWndProc(sub);
  gTimerProcCalls = nullptr;
}

TEST_F(QueueTest, KeysTranslateToCharactersAndKeepTheirState) {
  HWND h = Top("keys", 0, 0, 100, 100);
  SetFocus(h);
  std::string chars;
  std::vector<SHORT> shiftDuringA;
  On(h, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_CHAR) chars.push_back(char(w));
    // Read inside the handler, so it gives the Shift state that belongs to this key press. A
    // negative value means the key is down.
    if (m == WM_KEYDOWN && w == 'A') shiftDuringA.push_back(GetKeyState(VK_SHIFT));
    return false;
  });
  D().Log(h);
  D().Type("aB1!\t");
  EXPECT_EQ(chars, "aB1!\t");
  D().Key('A', win::ksShift);
  // One press of 'A' comes from the "a" in the typed text, without Shift, and the other from the
  // Shift+A just above.
  ASSERT_EQ(shiftDuringA.size(), 2u);
  EXPECT_GE(shiftDuringA[0], 0);
  EXPECT_LT(shiftDuringA[1], 0) << "the key state as of the message taken";
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  chars.clear();
  D().Key('C', win::ksCtrl);
  // Ctrl with a letter gives the letter's low five bits: 'C' is 0x43, which leaves 0x03.
  EXPECT_EQ(chars, "\x03");
  D().ClearLog();
  D().Key('X', win::ksAlt);
  // The first WM_SYSKEYDOWN is Alt itself and the second is X. Alt's own release arrives as a
  // plain WM_KEYUP, since Alt is no longer held by then.
  EXPECT_EQ(D().MessageTrace(h, {"WM_SYSKEYDOWN", "WM_SYSCHAR", "WM_SYSKEYUP", "WM_KEYUP"}),
            "WM_SYSKEYDOWN WM_SYSKEYDOWN WM_SYSCHAR WM_SYSKEYUP WM_KEYUP");
  // Caps Lock toggles.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
  D().Key(VK_CAPITAL);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  chars.clear();
  D().Key('Q');
  EXPECT_EQ(chars, "Q");
  // A second press turns the toggle off again, so it does not reach the keys that follow.
  D().Key(VK_CAPITAL);
  // Auto-repeat sets the previous-state bit.
  D().ClearLog();
  D().KeyDown('Z');
  // A second press with no release between them is what counts as auto-repeat; bit 30 of lParam
  // says the key was already down.
  D().KeyDown('Z');
  D().KeyUp('Z');
  std::vector<LPARAM> downs;
  for (auto& m : D().Messages())
    if (m.name == "WM_KEYDOWN") downs.push_back(m.lParam);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_FALSE(downs[0] & (1 << 30));
  EXPECT_TRUE(downs[1] & (1 << 30));
  EXPECT_EQ(GetAsyncKeyState('Z') & 0x8000, 0);
  BYTE state[256];
  EXPECT_TRUE(GetKeyboardState(state));
  EXPECT_EQ(state['Z'] & 0x80, 0);
}

TEST_F(QueueTest, AcceleratorsTurnKeysIntoCommands) {
  HWND h = Top("accel", 0, 0, 100, 100);
  SetFocus(h);
  ACCEL table[] = {{FVIRTKEY | FCONTROL, 'S', 101}, {FVIRTKEY, VK_F5, 102}};
  HACCEL accel = CreateAcceleratorTable(table, 2);
  std::vector<int> commands;
  On(h, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_COMMAND) commands.push_back(LOWORD(w));
    return false;
  });
  // Keys would otherwise be run through the driver's own loop at once, and pump, which holds the
  // accelerator step, would find nothing to take.
  D().SetAutoRun(false);
  auto pump = [&] {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A match has already sent WM_COMMAND, so the key must not be translated and dispatched as
      // well.
      if (TranslateAccelerator(h, accel, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  };
  D().Key('S', win::ksCtrl);
  pump();
  // Without Ctrl the first table entry does not match, so this press adds no command.
  D().Key('S');
  pump();
  D().Key(VK_F5);
  pump();
  EXPECT_EQ(commands, (std::vector<int>{101, 102}));
  DestroyAcceleratorTable(accel);
}

TEST_F(QueueTest, HooksSeeAndMayEatMessages) {
  HWND h = Top("hooks", 0, 0, 100, 100);
  SetFocus(h);
  std::string chars;
  On(h, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m == WM_CHAR) chars.push_back(char(w));
    if (m == WM_USER + 3) {
      *r = 33;
      return true;
    }
    return false;
  });
  gHookCalls = 0;
  gHook = SetWindowsHookEx(WH_KEYBOARD, &CALLBACK_EatKeyA, nullptr, GetCurrentThreadId());
  ASSERT_NE(gHook, nullptr);
  D().Type("abc");
  // The key is eaten before it is translated, so no WM_CHAR follows for the a.
  EXPECT_EQ(chars, "bc");
  EXPECT_GT(gHookCalls, 0);
  EXPECT_TRUE(UnhookWindowsHookEx(gHook));
  EXPECT_FALSE(UnhookWindowsHookEx(gHook));
  D().Type("a");
  EXPECT_EQ(chars, "bca");
  std::vector<std::string> seen;
  gCallWnd = &seen;
  // Both hooks write through gCallWnd, so it is set before they go in and cleared after they come
  // out.
  gCallHook = SetWindowsHookEx(WH_CALLWNDPROC, &CALLBACK_CallWnd, nullptr, 0);
  gRetHook = SetWindowsHookEx(WH_CALLWNDPROCRET, &CALLBACK_CallWndRet, nullptr, 0);
  EXPECT_EQ(SendMessage(h, WM_USER + 3, 0, 0), 33);
  EXPECT_EQ(seen, (std::vector<std::string>{"before WM_USER+3", "after 33"}));
  UnhookWindowsHookEx(gCallHook);
  UnhookWindowsHookEx(gRetHook);
  gCallWnd = nullptr;
}

TEST_F(QueueTest, BroadcastReachesEveryTopLevelWindow) {
  HWND a = Top("a", 0, 0, 100, 100);
  HWND b = Top("b", 200, 0, 100, 100, WS_POPUP);
  HWND c = Child(a, 1, 0, 0, 10, 10);
  int seen = 0;
  for (HWND h : {a, b, c})
    On(h, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m == WM_USER + 50) ++seen;
      return false;
    });
  SendMessage(HWND_BROADCAST, WM_USER + 50, 0, 0);
  EXPECT_EQ(seen, 2) << "top-level windows, visible or not; not children";
  // Adds one delivery for each of the two top-level windows once the loop runs, which takes the
  // count from 2 to 4.
  PostMessage(HWND_BROADCAST, WM_USER + 50, 0, 0);
  D().RunUntilIdle();
  EXPECT_EQ(seen, 4);
}

namespace {
std::vector<UINT>* gGetMessageSeen = nullptr;
HHOOK gGetMessageHook = nullptr;
LRESULT CALLBACK_GetMessage(int code, WPARAM w, LPARAM l) {
  auto* msg = reinterpret_cast<MSG*>(l);
  // A peek that leaves the message queued calls the hook as well, so counting removals alone
  // records a message once.
  if (w == PM_REMOVE && msg->message >= WM_APP) {
    gGetMessageSeen->push_back(msg->message);
    msg->wParam = 99;  // a WH_GETMESSAGE hook may change the message
  }
  return CallNextHookEx(gGetMessageHook, code, w, l);
}
HHOOK gMouseHook = nullptr;
std::vector<UINT>* gMouseSeen = nullptr;
LRESULT CALLBACK_Mouse(int code, WPARAM w, LPARAM l) {
  // Recorded before the decision to eat, so the test can tell that the hook saw a press the window
  // did not get.
  gMouseSeen->push_back(UINT(w));
  auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(l);
  if (w == WM_RBUTTONDOWN && mh->wHitTestCode == HTCLIENT) return 1;  // eat right presses
  return CallNextHookEx(gMouseHook, code, w, l);
}
}  // namespace

TEST_F(QueueTest, GetMessageAndMouseHooks) {
  HWND h = Top("hooks", 0, 0, 200, 200);
  std::vector<UINT> seen, mouse;
  gGetMessageSeen = &seen;
  gMouseSeen = &mouse;
  gGetMessageHook = SetWindowsHookEx(WH_GETMESSAGE, &CALLBACK_GetMessage, nullptr, 0);
  WPARAM got = 0;
  On(h, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_APP + 1) got = w;
    return false;
  });
  PostMessage(h, WM_APP + 1, 1, 0);
  D().RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_APP + 1}));
  // The message was posted with 1; the hook's change is made before dispatch, so the window sees
  // 99.
  EXPECT_EQ(got, 99u);
  UnhookWindowsHookEx(gGetMessageHook);
  gMouseHook = SetWindowsHookEx(WH_MOUSE, &CALLBACK_Mouse, nullptr, 0);
  D().Log(h);
  // Just the press is eaten. Its release still arrives, so the trace below starts with
  // WM_RBUTTONUP.
  D().Click(h, 20, 20, VK_RBUTTON);
  D().Click(h, 20, 20);
  UnhookWindowsHookEx(gMouseHook);
  EXPECT_EQ(D().MessageTrace(h, {"WM_RBUTTONDOWN", "WM_RBUTTONUP", "WM_LBUTTONDOWN", "WM_LBUTTONUP"}),
            "WM_RBUTTONUP WM_LBUTTONDOWN WM_LBUTTONUP");
  EXPECT_NE(std::find(mouse.begin(), mouse.end(), UINT(WM_RBUTTONDOWN)), mouse.end());
  gGetMessageSeen = nullptr;
  gMouseSeen = nullptr;
}

TEST_F(QueueTest, TrackMouseEventReportsLeaveAndHover) {
  HWND a = Top("a", 0, 0, 200, 200);
  HWND b = Top("b", 300, 0, 200, 200);
  D().Log(a);
  D().MoveTo(a, 50, 50);
  TRACKMOUSEEVENT t;
  t.dwFlags = TME_LEAVE | TME_HOVER;
  t.hwndTrack = a;
  t.dwHoverTime = HOVER_DEFAULT;
  ASSERT_TRUE(TrackMouseEvent(&t));
  // The pointer rests over the window for longer than the default hover time, which gives the
  // hover but no leave.
  D().Advance(450);
  EXPECT_EQ(D().MessageTrace(a, {"WM_MOUSEHOVER", "WM_MOUSELEAVE"}), "WM_MOUSEHOVER");
  D().MoveTo(b, 50, 50);
  EXPECT_EQ(D().MessageTrace(a, {"WM_MOUSEHOVER", "WM_MOUSELEAVE"}), "WM_MOUSEHOVER WM_MOUSELEAVE");
  // Once: moving again does not repeat it.
  D().MoveTo(b, 60, 60);
  // A leave uses up the request, so another would need a new TrackMouseEvent call. The trace
  // covers everything since Log, so one entry means no repeat.
  EXPECT_EQ(D().MessageTrace(a, {"WM_MOUSELEAVE"}), "WM_MOUSELEAVE");
}

TEST_F(QueueTest, AltF4ClosesAndAnUnusedMnemonicBeeps) {
  HWND h = Top("altf4", 0, 0, 200, 100);
  HWND child = Child(h, 1, 0, 0, 50, 20);
  // The focus is on the child, so Alt+F4 has to find its way from there to the top-level window.
  SetFocus(child);
  win::SoundLog().clear();
  D().Key('Q', win::ksAlt);
  EXPECT_EQ(win::SoundLog().size(), 1u) << "no menu takes Alt+Q";
  D().Log(h);
  D().Key(VK_F4, win::ksAlt);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(D().MessageTrace(h, {"WM_SYSCOMMAND", "WM_CLOSE", "WM_DESTROY"}), "WM_SYSCOMMAND WM_CLOSE WM_DESTROY");
}

// Long runs ask AnyMessagePending before every step and run the loop only on yes: each kind
// of work the loop would find must make it say yes, and an idle queue no.
TEST_F(QueueTest, AnyMessagePendingSeesEveryKindOfWorkTheLoopFinds) {
  HWND h = Top("pending", 0, 0, 100, 100);
  // PeekMessage, unlike GetMessage, returns true for WM_QUIT too, so this loop can also clear what
  // the quit case leaves behind.
  auto drain = [&] {
    D().RunUntilIdle();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  };
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  // Kept to be put back after the cases, as system colours are shared beyond this window.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const Case cases[] = {
      {"posted message", [&] { PostMessage(h, WM_USER + 7, 0, 0); }},
      {"thread message", [&] { PostThreadMessage(GetCurrentThreadId(), WM_APP, 0, 0); }},
      {"quit", [&] { PostQuitMessage(0); }},
      // Work queued by another thread, seen without the queue's lock once it is there.
      {"message posted by another thread", [&] { std::thread([&] { PostMessage(h, WM_USER + 8, 0, 0); }).join(); }},
      {"message sent by another thread without waiting",
       [&] { std::thread([&] { SendNotifyMessage(h, WM_USER + 9, 0, 0); }).join(); }},
      {"invalid window", [&] { InvalidateRect(h, nullptr, TRUE); }},
      {"due timer", [&] { SetTimer(h, 5, 50, nullptr); D().Clock().Advance(60); }},
      {"changed system colour", [&] {
         const int index = COLOR_BTNFACE;
         const COLORREF other = RGB(10, 20, 30);
         SetSysColors(1, &index, &other);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drain();
    // Checked before the work is made, so that the yes after it can come from this case alone.
    // Timer 5 stays set after its own case, but the clock then stands still, so it is not due
    // again when the next case starts.
    EXPECT_FALSE(win::AnyMessagePending());
    c.make();
    EXPECT_TRUE(win::AnyMessagePending());
  }
  KillTimer(h, 5);
  const int index = COLOR_BTNFACE;
  SetSysColors(1, &index, &face);
  // Putting the colour back is itself a change the loop has to handle, so it is drained before the
  // queue is expected to be idle.
  drain();
  // A timer not yet due is no work.
  SetTimer(h, 6, 100, nullptr);
  EXPECT_FALSE(win::AnyMessagePending());
  // Lands exactly on the due time, which already counts as due.
  D().Clock().Advance(100);
  EXPECT_TRUE(win::AnyMessagePending());
  KillTimer(h, 6);
  drain();
}
