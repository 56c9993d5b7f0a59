// The SDL2 back end: the display's keyboard and mouse turned into desktop input (scan codes to
// virtual keys, text input to WM_CHAR), and the screen shown through a view: one real window
// holding the whole virtual desktop (here), or each top-level window as a window of the user's
// desktop (SdlDesktopWindows.cpp).
#include "Internal.h"

#ifdef WIN_HAVE_SDL2
#include <SDL.h>

#include "SdlView.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include <gdi/Surface.h>
#include <rtl/CodePage.h>

namespace win {
namespace {

int VkFromScancode(SDL_Scancode sc, bool* extended) {
  *extended = false;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: *extended = true; return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: *extended = true; return VK_INSERT;
    case SDL_SCANCODE_HOME: *extended = true; return VK_HOME;
    case SDL_SCANCODE_PAGEUP: *extended = true; return VK_PRIOR;
    case SDL_SCANCODE_DELETE: *extended = true; return VK_DELETE;
    case SDL_SCANCODE_END: *extended = true; return VK_END;
    case SDL_SCANCODE_PAGEDOWN: *extended = true; return VK_NEXT;
    case SDL_SCANCODE_RIGHT: *extended = true; return VK_RIGHT;
    case SDL_SCANCODE_LEFT: *extended = true; return VK_LEFT;
    case SDL_SCANCODE_DOWN: *extended = true; return VK_DOWN;
    case SDL_SCANCODE_UP: *extended = true; return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: *extended = true; return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: *extended = true; return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_ENTER: *extended = true; return VK_RETURN;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: *extended = true; return VK_APPS;
    case SDL_SCANCODE_LCTRL: return VK_CONTROL;
    case SDL_SCANCODE_RCTRL: *extended = true; return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT: return VK_MENU;
    case SDL_SCANCODE_RALT: *extended = true; return VK_MENU;
    case SDL_SCANCODE_LGUI: *extended = true; return VK_LWIN;
    case SDL_SCANCODE_RGUI: *extended = true; return VK_RWIN;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
  }
}

// Letters and digits follow the display's keyboard layout (the key that types "y" on a German
// keyboard is VK_Y), as the platform's virtual keys do; every other key goes by its position.
int VkFromKeysym(const SDL_Keysym& k, bool* extended) {
  int vk = VkFromScancode(k.scancode, extended);
  bool letterOrDigitKey = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
  if (letterOrDigitKey || vk == 0) {
    if (k.sym >= 'a' && k.sym <= 'z') return int(k.sym - 'a' + 'A');
    if (k.sym >= '0' && k.sym <= '9' && letterOrDigitKey) return int(k.sym);
  }
  return vk;
}

bool IsAltGr(const SDL_Keysym& k) {
  return k.scancode == SDL_SCANCODE_RALT && (k.sym == SDLK_MODE || (k.mod & KMOD_MODE));
}

bool KeyDown(int vk) { return GetAsyncKeyState(vk) < 0; }

// The whole virtual desktop in one window captioned "Collection desktop".
class SingleWindowView : public SdlView {
public:
  bool Start() override {
    gdi::Surface& s = ScreenSurface();
    window_ = SDL_CreateWindow("Collection desktop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.Width(),
                               s.Height(), 0);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return false;
    if (!MakeTexture()) return false;
    PresentAll();
    return true;
  }

  ~SingleWindowView() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }

  void Present(const RECT& dirty) override {
    gdi::Surface& s = ScreenSurface();
    RECT c{std::max<LONG>(0, dirty.left), std::max<LONG>(0, dirty.top), std::min<LONG>(s.Width(), dirty.right),
           std::min<LONG>(s.Height(), dirty.bottom)};
    if (c.right <= c.left || c.bottom <= c.top) return;
    SDL_Rect r{int(c.left), int(c.top), int(c.right - c.left), int(c.bottom - c.top)};
    SDL_UpdateTexture(texture_, &r, s.Row(r.y) + r.x * 4, s.Stride());
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  POINT ToScreen(Uint32, int x, int y) const override { return POINT{x, y}; }

  void WindowEvent(const SDL_WindowEvent& e) override {
    if (e.event == SDL_WINDOWEVENT_SHOWN || e.event == SDL_WINDOWEVENT_EXPOSED || e.event == SDL_WINDOWEVENT_RESTORED)
      PresentAll();
  }

  void ScreenResized() override {
    gdi::Surface& s = ScreenSurface();
    SDL_SetWindowSize(window_, s.Width(), s.Height());
    MakeTexture();
    PresentAll();
  }

private:
  bool MakeTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    gdi::Surface& s = ScreenSurface();
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s.Width(), s.Height());
    return texture_ != nullptr;
  }

  // The whole screen as it is now: when the window first shows and whenever the display lost
  // what it showed.
  void PresentAll() {
    gdi::Surface& s = ScreenSurface();
    Present(RECT{0, 0, s.Width(), s.Height()});
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

// Desktop windows need a display that shows windows (not SDL's dummy or off-screen drivers,
// which tests of the input use).
bool DisplayShowsWindows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

class SdlBackend : public Backend {
public:
  bool Start() {
    // TERM, HUP and INT keep their default action (the program ends at once, unsaved work
    // is lost, as in any Unix program): SDL would turn them into a close request that a
    // program may answer with a question nobody is there to see.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    if (DesktopWindowsWanted() && DisplayShowsWindows()) view_ = MakeDesktopWindowsView();
    else view_ = std::make_unique<SingleWindowView>();
    if (!view_->Start()) return false;
    SDL_StartTextInput();
    return true;
  }

  ~SdlBackend() override {
    for (SDL_Cursor* c : cursors_)
      if (c) SDL_FreeCursor(c);
    view_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  const char* Name() const override { return "sdl"; }
  bool ShowsDesktopWindows() const override { return view_->ShowsDesktopWindows(); }
  bool DisplayArea(SIZE* screen, RECT* usable) const override { return view_->DisplayArea(screen, usable); }

  void Present(const RECT& dirty) override {
    view_->Sync();
    view_->Present(dirty);
  }

  // The display's events are read at once; its input is held in order and turned into
  // messages one key or click at a time, each once the program took the input before it (as
  // the platform's system queue hands input out): a click that opens a menu or a dialog is
  // handled before the next click or key is routed, which then meets the window it was meant
  // for, however busy the program was when both came. A pointer move waits only behind a held
  // key or click, never for the program itself (a loop that follows the pointer while a button
  // is down sees it move).
  bool Pump(DWORD timeoutMs) override {
    SDL_Event e;
    view_->Sync();
    while (SDL_PollEvent(&e)) Take(e);
    view_->Settle();
    if (RouteHeld() || !timeoutMs) return open_;
    // A pump that may wait is the program waiting for input: its loop took every message it
    // takes. What still stands before held input (a message posted for a loop that is not
    // running now, a post from another thread after the loop looked) will not be taken before
    // more input comes, so the next key or click goes now instead of waiting for it for good.
    if (RouteHeld(TRouting::NextOne)) return open_;
    if (SDL_WaitEventTimeout(&e, int(timeoutMs))) {
      Take(e);
      while (SDL_PollEvent(&e)) Take(e);
      view_->Settle();
      RouteHeld();
    }
    return open_;
  }

  void RouteHeldInput() override { RouteHeld(TRouting::All); }

  void SetCursorShape(int idc) override {
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (idc) {
      case IDC_IBEAM: id = SDL_SYSTEM_CURSOR_IBEAM; break;
      case IDC_WAIT: id = SDL_SYSTEM_CURSOR_WAIT; break;
      case IDC_CROSS: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
      case IDC_SIZENWSE: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
      case IDC_SIZENESW: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
      case IDC_SIZEWE: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
      case IDC_SIZENS: id = SDL_SYSTEM_CURSOR_SIZENS; break;
      case IDC_SIZEALL: case IDC_SIZE: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
      case IDC_NO: id = SDL_SYSTEM_CURSOR_NO; break;
      case IDC_HAND: id = SDL_SYSTEM_CURSOR_HAND; break;
      case IDC_APPSTARTING: id = SDL_SYSTEM_CURSOR_WAITARROW; break;
      default: break;
    }
    if (!cursors_[id]) cursors_[id] = SDL_CreateSystemCursor(id);
    if (cursors_[id]) SDL_SetCursor(cursors_[id]);
  }

  void ScreenResized() override { view_->ScreenResized(); }

private:
  // The user closed the display window: the program's main window (its first taskbar button)
  // is asked to close, as its close box would; with none, the program ends.
  void CloseRequested() {
    std::vector<HWND> buttons = TaskbarButtons();
    if (!buttons.empty()) {
      PostMessage(buttons.front(), WM_CLOSE, 0, 0);
      return;
    }
    open_ = false;
    PostQuitMessage(0);
  }

  void KeyEvent(const SDL_KeyboardEvent& k, bool down) {
    if (IsAltGr(k.keysym) || (!down && altGr_ && k.keysym.scancode == SDL_SCANCODE_RALT)) {
      // AltGr reaches programs as left Ctrl with right Alt, as on the platform.
      if (down == altGr_ && down) return;  // auto-repeat
      altGr_ = down;
      if (down) {
        InjectKey(VK_CONTROL, true, false);
        InjectKey(VK_MENU, true, true);
      } else {
        InjectKey(VK_MENU, false, true);
        InjectKey(VK_CONTROL, false, false);
      }
      return;
    }
    bool extended = false;
    int vk = VkFromKeysym(k.keysym, &extended);
    std::string text;
    // The layout's text for this key comes as the next event.
    if (down && !held_.empty() && held_.front().type == SDL_TEXTINPUT) {
      text = TypedText(held_.front().text.text);
      held_.pop_front();
    }
    if (!vk) {
      for (char c : text) InjectChar(Byte(c));
      return;
    }
    if (!down || text.empty()) {
      InjectKey(vk, down, extended);
      return;
    }
    // What TranslateMessage would make of the key (with the key's own state applied).
    bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
    bool caps = GetKeyState(VK_CAPITAL) & 1;
    UINT translated = ctrl && alt ? 0 : CharFromKey(vk, shift, ctrl, caps);
    if (text.size() == 1 && Byte(text[0]) == translated) {
      InjectKey(vk, true, extended);
      return;
    }
    InjectKeyMessage(vk, true, extended, 0, translated != 0);
    for (char c : text) InjectChar(Byte(c));
  }

  // Text typed without a key of its own (an input method, a composed character): characters to
  // the focus window, except what Ctrl or Alt shortcuts produce.
  static std::string TypedText(const char* utf8) {
    bool altGr = KeyDown(VK_CONTROL) && KeyDown(VK_MENU);
    if (!altGr && (KeyDown(VK_CONTROL) || KeyDown(VK_MENU))) return {};
    std::string text = Utf8ToAnsi(utf8);
    std::string out;
    for (char c : text)
      if (Byte(c) >= 0x20 && Byte(c) != 0x7F) out += c;
    return out;
  }

  static bool IsInput(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT: case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL:
        return true;
      default:
        return false;
    }
  }

  // Input waits its turn (RouteHeld); what the window itself reports is handled at once. The
  // pointer's position is taken in screen coordinates at once, from the window it was
  // reported in as that window is placed now.
  void Take(SDL_Event e) {
    if (view_->TakeInput(e)) return;
    if (e.type == SDL_MOUSEMOTION) {
      POINT p = view_->ToScreen(e.motion.windowID, e.motion.x, e.motion.y);
      e.motion.x = p.x;
      e.motion.y = p.y;
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
      POINT p = view_->ToScreen(e.button.windowID, e.button.x, e.button.y);
      e.button.x = p.x;
      e.button.y = p.y;
    }
    if (IsInput(e)) held_.push_back(e);
    else Handle(e);
  }

  // How far RouteHeld goes: while nothing the program has not taken stands before the next key,
  // click or close request; through all of it; or through the next one of them, whatever stands
  // before it (the pointer moves in front go along).
  enum class TRouting { WhileTaken, All, NextOne };

  // Routes the held input in order as far as `routing` says. True when anything was routed.
  bool RouteHeld(TRouting routing = TRouting::WhileTaken) {
    bool routed = false;
    while (!held_.empty()) {
      const SDL_Event e = held_.front();
      if (routing == TRouting::WhileTaken && e.type != SDL_MOUSEMOTION && InputMustWait()) break;
      held_.pop_front();
      Handle(e);
      routed = true;
      if (routing == TRouting::NextOne && e.type != SDL_MOUSEMOTION) break;
    }
    return routed;
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: CloseRequested(); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: KeyEvent(e.key, e.type == SDL_KEYDOWN); break;
      case SDL_TEXTINPUT:
        for (char c : TypedText(e.text.text)) InjectChar(Byte(c));
        break;
      case SDL_MOUSEMOTION: InjectMouseMove(e.motion.x, e.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int b = e.button.button == SDL_BUTTON_LEFT ? VK_LBUTTON
                : e.button.button == SDL_BUTTON_RIGHT ? VK_RBUTTON
                : e.button.button == SDL_BUTTON_MIDDLE ? VK_MBUTTON : 0;
        if (!b) break;  // the side buttons mean nothing here
        InjectMouseMove(e.button.x, e.button.y);
        InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int y = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (y) InjectMouseWheel(y * WHEEL_DELTA);
        break;
      }
      case SDL_WINDOWEVENT: view_->WindowEvent(e.window); break;
      case SDL_SYSWMEVENT: view_->SystemEvent(e.syswm.msg); break;
      default: break;
    }
  }

  std::unique_ptr<SdlView> view_;
  SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
  bool open_ = true;
  bool altGr_ = false;
  std::deque<SDL_Event> held_;  // input read from the display, not yet routed
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() {
  auto b = std::make_unique<SdlBackend>();
  if (!b->Start()) return nullptr;
  return b;
}

}  // namespace win

#else

namespace win {
std::unique_ptr<Backend> CreateSdlBackend() { return nullptr; }
}  // namespace win

#endif
