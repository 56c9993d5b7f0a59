// The SDL back end's input as programs see it: SDL events (pushed into SDL's own queue, with
// its dummy video driver standing in for a display) become the key, character and mouse
// messages the platform sends, and the display window's close box asks the program to close.
#ifdef WIN_HAVE_SDL2
#include <SDL.h>

#include <cstdio>

#include "WinTestSupport.h"

using namespace wintest;

namespace {

struct Step {
  enum Kind { Down, Up, Text } kind;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = 0;
  Uint16 mod = 0;
  const char* text = nullptr;  // the layout's text for a Down, or the Text itself
};

Step Press(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0, const char* text = nullptr) { return {Step::Down, sc, sym, mod, text}; }
Step Release(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0) { return {Step::Up, sc, sym, mod, nullptr}; }
Step Typed(const char* text) { return {Step::Text, SDL_SCANCODE_UNKNOWN, 0, 0, text}; }

class SdlInputTest : public WinTest {
protected:
  void SetUp() override {
    WinTest::SetUp();
    for (const char* name : {"COLLECTION_HEADLESS", "SDL_VIDEODRIVER"})
      if (const char* v = std::getenv(name)) saved_[name] = v;
    unsetenv("COLLECTION_HEADLESS");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(win::SelectBackend("sdl")) << SDL_GetError();
    window_ = Top("Input", 100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, "TestDbl");
    SetFocus(window_);
    On(window_, [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
      char buf[64];
      const char* name = nullptr;
      switch (m) {
        case WM_KEYDOWN: name = "down"; break;
        case WM_KEYUP: name = "up"; break;
        case WM_SYSKEYDOWN: name = "sysdown"; break;
        case WM_SYSKEYUP: name = "sysup"; break;
        case WM_CHAR: case WM_SYSCHAR:
          if (w >= 0x21 && w < 0x7F) std::snprintf(buf, sizeof buf, "%s:%c", m == WM_CHAR ? "char" : "syschar", char(w));
          else std::snprintf(buf, sizeof buf, "%s:x%02X", m == WM_CHAR ? "char" : "syschar", unsigned(w));
          Note(buf);
          return false;
        case WM_MOUSEMOVE: std::snprintf(buf, sizeof buf, "move:%d,%d", GET_X_LPARAM(l), GET_Y_LPARAM(l)); Note(buf); return false;
        case WM_LBUTTONDOWN: Note("ldown"); return false;
        case WM_LBUTTONUP: Note("lup"); return false;
        case WM_LBUTTONDBLCLK: Note("ldouble"); return false;
        case WM_RBUTTONDOWN: Note("rdown"); return false;
        case WM_RBUTTONUP: Note("rup"); return false;
        case WM_MOUSEWHEEL: std::snprintf(buf, sizeof buf, "wheel:%d", int(short(HIWORD(w)))); Note(buf); return false;
        case WM_CLOSE: Note("close"); return true;
        default: return false;
      }
      std::snprintf(buf, sizeof buf, "%s:%02X%s", name, unsigned(w), (l & (1 << 24)) ? "e" : "");
      Note(buf);
      return false;
    });
  }
  void TearDown() override {
    win::SelectBackend("headless");
    for (const char* name : {"COLLECTION_HEADLESS", "SDL_VIDEODRIVER"}) {
      auto it = saved_.find(name);
      if (it != saved_.end()) setenv(name, it->second.c_str(), 1);
      else unsetenv(name);
    }
    WinTest::TearDown();
  }
  void Note(const std::string& s) { seen_ += (seen_.empty() ? "" : " ") + s; }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Push(const Step& s) {
    SDL_Event e{};
    if (s.kind == Step::Text) {
      e.type = SDL_TEXTINPUT;
      std::snprintf(e.text.text, sizeof e.text.text, "%s", s.text);
      Push(e);
      return;
    }
    e.type = s.kind == Step::Down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = s.kind == Step::Down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = s.scancode;
    e.key.keysym.sym = s.sym;
    e.key.keysym.mod = s.mod;
    Push(e);
    if (s.kind == Step::Down && s.text) Push(Step{Step::Text, SDL_SCANCODE_UNKNOWN, 0, 0, s.text});
  }
  // Lets the back end take what SDL has queued, then runs the loop; again, as the back end
  // hands out a key or click only once the program took the input before it.
  std::string Deliver() {
    seen_.clear();
    for (int round = 0; round < 64; ++round) {
      win::CurrentBackend().Pump(0);
      D().RunUntilIdle();
    }
    return seen_;
  }
  static void Button(Uint8 which, bool down, POINT at) {
    SDL_Event b{};
    b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    b.button.button = which;
    b.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    b.button.x = at.x;
    b.button.y = at.y;
    Push(b);
  }
  static void Move(POINT to) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = to.x;
    e.motion.y = to.y;
    Push(e);
  }
  HWND window_ = nullptr;
  std::string seen_;
  std::map<std::string, std::string> saved_;
};

struct KeyCase {
  const char* name;
  std::vector<Step> steps;
  const char* expected;
};

TEST_F(SdlInputTest, KeysBecomeKeyAndCharacterMessages) {
  const Uint16 shift = KMOD_LSHIFT, mode = KMOD_MODE;
  const KeyCase cases[] = {
      {"a letter", {Press(SDL_SCANCODE_A, 'a', 0, "a"), Release(SDL_SCANCODE_A, 'a')}, "down:41 char:a up:41"},
      {"Shift and a letter",
       {Press(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, shift), Press(SDL_SCANCODE_A, 'a', shift, "A"),
        Release(SDL_SCANCODE_A, 'a', shift), Release(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
       "down:10 down:41 char:A up:41 up:10"},
      {"a digit", {Press(SDL_SCANCODE_5, '5', 0, "5"), Release(SDL_SCANCODE_5, '5')}, "down:35 char:5 up:35"},
      {"the layout's letter (the key that types z on a German keyboard)",
       {Press(SDL_SCANCODE_Y, 'z', 0, "z"), Release(SDL_SCANCODE_Y, 'z')}, "down:5A char:z up:5A"},
      {"the layout's shifted digit (\" on a German keyboard), once",
       {Press(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, shift), Press(SDL_SCANCODE_2, '2', shift, "\""),
        Release(SDL_SCANCODE_2, '2', shift), Release(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
       "down:10 down:32 char:\" up:32 up:10"},
      {"AltGr as left Ctrl with right Alt, its character once",
       {Press(SDL_SCANCODE_RALT, SDLK_MODE, mode), Press(SDL_SCANCODE_Q, 'q', mode, "@"), Release(SDL_SCANCODE_Q, 'q', mode),
        Release(SDL_SCANCODE_RALT, SDLK_MODE)},
       "down:11 down:12e down:51 char:@ up:51 up:12e up:11"},
      {"F5", {Press(SDL_SCANCODE_F5, SDLK_F5), Release(SDL_SCANCODE_F5, SDLK_F5)}, "down:74 up:74"},
      {"arrows are extended keys",
       {Press(SDL_SCANCODE_LEFT, SDLK_LEFT), Release(SDL_SCANCODE_LEFT, SDLK_LEFT), Press(SDL_SCANCODE_DOWN, SDLK_DOWN),
        Release(SDL_SCANCODE_DOWN, SDLK_DOWN)},
       "down:25e up:25e down:28e up:28e"},
      {"Enter, Escape and Tab with their characters",
       {Press(SDL_SCANCODE_RETURN, SDLK_RETURN), Release(SDL_SCANCODE_RETURN, SDLK_RETURN),
        Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Release(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
        Press(SDL_SCANCODE_TAB, SDLK_TAB), Release(SDL_SCANCODE_TAB, SDLK_TAB)},
       "down:0D char:x0D up:0D down:1B char:x1B up:1B down:09 char:x09 up:09"},
      {"Delete, no character", {Press(SDL_SCANCODE_DELETE, SDLK_DELETE), Release(SDL_SCANCODE_DELETE, SDLK_DELETE)},
       "down:2Ee up:2Ee"},
      {"Alt and a letter for a mnemonic (the text SDL sends with it is not typed)",
       {Press(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), Press(SDL_SCANCODE_F, 'f', KMOD_LALT, "f"),
        Release(SDL_SCANCODE_F, 'f', KMOD_LALT), Release(SDL_SCANCODE_LALT, SDLK_LALT)},
       "sysdown:12 sysdown:46 syschar:f sysup:46 up:12"},
      {"Ctrl and a letter, a control character",
       {Press(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), Press(SDL_SCANCODE_C, 'c', KMOD_LCTRL),
        Release(SDL_SCANCODE_C, 'c', KMOD_LCTRL), Release(SDL_SCANCODE_LCTRL, SDLK_LCTRL)},
       "down:11 down:43 char:x03 up:43 up:11"},
      {"text with no key (an input method): Windows-1252 characters", {Typed("\xC3\xA9\xE2\x82\xAC")}, "char:xE9 char:x80"},
  };
  for (const KeyCase& c : cases) {
    for (const Step& s : c.steps) Push(s);
    EXPECT_EQ(Deliver(), c.expected) << c.name;
  }
}

TEST_F(SdlInputTest, MouseMovesButtonsDoubleClicksAndTheWheel) {
  RECT client;
  GetClientRect(window_, &client);
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = origin.x + 30;
  e.motion.y = origin.y + 40;
  Push(e);
  EXPECT_EQ(Deliver(), "move:30,40");

  auto button = [&](Uint8 which, bool down) {
    SDL_Event b{};
    b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    b.button.button = which;
    b.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    b.button.x = origin.x + 30;
    b.button.y = origin.y + 40;
    Push(b);
  };
  button(SDL_BUTTON_LEFT, true);
  button(SDL_BUTTON_LEFT, false);
  button(SDL_BUTTON_LEFT, true);
  button(SDL_BUTTON_LEFT, false);
  EXPECT_EQ(Deliver(), "ldown lup ldouble lup");
  D().Advance(2000);  // past the double-click time
  button(SDL_BUTTON_RIGHT, true);
  button(SDL_BUTTON_RIGHT, false);
  button(SDL_BUTTON_X1, true);  // side buttons mean nothing here
  button(SDL_BUTTON_X1, false);
  EXPECT_EQ(Deliver(), "rdown rup");

  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = 1;
  Push(w);
  w.wheel.y = -2;
  Push(w);
  w.wheel.y = 1;
  w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Push(w);
  EXPECT_EQ(Deliver(), "wheel:120 wheel:-240 wheel:-120");
}

// Input that comes while the program is busy (here: all of it read in one pump) is handed out
// in order, each key or click once the program took what came before: a click or key meets the
// window the click before it opened, also when the opening ran from a message posted on the
// way (a menu's command); a press that starts a drag detection ends it with what came after.
TEST_F(SdlInputTest, InputReadTogetherMeetsTheWindowsTheInputBeforeItOpened) {
  POINT at{0, 0};
  ClientToScreen(window_, &at);
  at.x += 30;
  at.y += 40;
  constexpr UINT kOpenLater = WM_APP + 1;
  HWND popup = nullptr;
  auto open = [&] {
    popup = Top("Popup", at.x - 20, at.y - 20, 80, 60, WS_POPUP | WS_VISIBLE);
    On(popup, [this](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
      char buf[32];
      if (m == WM_LBUTTONDOWN) Note("popup:ldown");
      if (m == WM_LBUTTONUP) Note("popup:lup");
      if (m == WM_KEYDOWN) {
        std::snprintf(buf, sizeof buf, "popup:down:%02X", unsigned(w));
        Note(buf);
      }
      return false;
    });
    SetActiveWindow(popup);
    SetFocus(popup);
  };
  struct Case {
    const char* name;
    bool posted;  // the click posts a message that opens the popup
    bool keyAfter;
    const char* expected;
  };
  const Case cases[] = {
      {"a click after the click that opens a popup", false, false, "ldown lup popup:ldown popup:lup"},
      {"a key after the click that opens a popup", false, true, "ldown lup popup:down:41"},
      {"a click after a click whose posted command opens a popup", true, false, "ldown lup popup:ldown popup:lup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    On(window_, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m == WM_LBUTTONDOWN) Note("ldown");
      if (m == WM_LBUTTONUP) {
        Note("lup");
        if (c.posted) PostMessage(window_, kOpenLater, 0, 0);
        else open();
      }
      if (m == kOpenLater) open();
      if (m == WM_KEYDOWN) Note("down");
      return false;
    });
    Move(at);
    Button(SDL_BUTTON_LEFT, true, at);
    Button(SDL_BUTTON_LEFT, false, at);
    if (c.keyAfter) {
      Push(Press(SDL_SCANCODE_A, 'a'));
      Push(Release(SDL_SCANCODE_A, 'a'));
    } else {
      at.x += 10;  // apart from the first click: no double click
      Move(at);
      Button(SDL_BUTTON_LEFT, true, at);
      Button(SDL_BUTTON_LEFT, false, at);
      at.x -= 10;
    }
    EXPECT_EQ(Deliver(), c.expected);
    DestroyWindow(popup);
    SetActiveWindow(window_);
    SetFocus(window_);
    D().Advance(2000);  // past the double-click time
    Deliver();
  }

  // A press that runs a drag detection, with its release and a key read with it: the detection
  // sees the release (it returns), and the key still comes.
  BOOL dragged = -1;
  On(window_, [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_LBUTTONDOWN) dragged = DragDetect(h, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    if (m == WM_KEYDOWN) Note("down");
    return false;
  });
  Button(SDL_BUTTON_LEFT, true, at);
  Push(Press(SDL_SCANCODE_A, 'a'));
  Button(SDL_BUTTON_LEFT, false, at);
  Push(Release(SDL_SCANCODE_A, 'a'));
  EXPECT_EQ(Deliver(), "down");
  EXPECT_EQ(dragged, FALSE);
}

// A loop that takes only its own window's messages leaves a message posted for another loop
// in the queue; once it waits for input, the key held behind that message reaches it all the
// same (it waited for good before).
TEST_F(SdlInputTest, AWaitingLoopGetsTheNextKeyWhateverStaysQueuedBeforeIt) {
  HWND popup = Top("Popup", 10, 10, 80, 60, WS_POPUP | WS_VISIBLE);
  On(popup, [this](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_KEYDOWN && w == 'A') Note("popup:down");
    return false;
  });
  SetActiveWindow(popup);
  SetFocus(popup);
  PostMessage(window_, WM_APP + 2, 0, 0);  // for the main loop, which is not running
  Push(Press(SDL_SCANCODE_A, 'a'));
  Push(Release(SDL_SCANCODE_A, 'a'));
  seen_.clear();
  for (int wait = 0; wait < 1000 && seen_.find("popup:down") == std::string::npos; ++wait) {
    MSG m;
    while (PeekMessage(&m, popup, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    win::CurrentBackend().Pump(10);  // how the loop's wait for input pumps the display
  }
  EXPECT_NE(seen_.find("popup:down"), std::string::npos) << seen_;
  DestroyWindow(popup);
  D().RunUntilIdle();
}

TEST_F(SdlInputTest, TheDisplayWindowsCloseBoxClosesTheProgramsMainWindow) {
  HWND owned = Top("Owned", 150, 150, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, window_);
  On(owned, [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) { return m == WM_CLOSE; });
  SDL_Event q{};
  q.type = SDL_QUIT;
  Push(q);
  EXPECT_EQ(Deliver(), "close") << "the window with the taskbar button is asked, as its close box would";
  EXPECT_FALSE(win::QuitRequested());

  // With no window on the taskbar, the program ends.
  DestroyWindow(owned);
  DestroyWindow(window_);
  Push(q);
  win::CurrentBackend().Pump(0);
  int code = -1;
  EXPECT_TRUE(win::QuitRequested(&code));
  EXPECT_EQ(code, 0);
  win::ClearQuit();
}

}  // namespace
#endif
