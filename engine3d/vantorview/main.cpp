// vantorview: a small host for the Vantorlib engine. It imports a level from a game level
// file, supplies what the engine leaves to its host (palette, flats, wall textures, sky),
// places the viewer on the player start and either renders frames to PNG files headless or
// shows them in a window moved by the arrow keys.
//
//   vantorview WAD LEVEL [--size WxH] [--mode 0|1|2] [--png FILE] [--turn ANGLE]
//              [--forward UNITS] [--window]
//
// Without --png and with a display, a window opens: arrows move and turn, Tab cycles the
// render mode, PageUp/PageDown zoom the map, Escape quits.
#include "WadAssets.h"

#include <engine3d/Vantorlib.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef VANTORVIEW_SDL
#include <SDL2/SDL.h>
#endif

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: vantorview WAD LEVEL [--size WxH] [--mode 0|1|2] [--png FILE]\n"
               "                  [--turn ANGLE] [--forward UNITS] [--window]\n");
  return 2;
}

// An argument that must be a whole number ("12", "-3"); anything else is refused.
bool WholeNumber(const char* text, int& value) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || n < INT_MIN || n > INT_MAX) return false;
  value = static_cast<int>(n);
  return true;
}

#ifdef VANTORVIEW_SDL
// The engine's notices need the user: with a window they show as a message box titled
// "Notice!" with an OK button, owned by no window; without one they go to standard error.
void ShowNoticeBox(const char* caption, const char* text) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) != 0)
    std::fprintf(stderr, "%s %s\n", caption, text);
}

int RunWindow(int width, int height, std::vector<uint8_t>& frame, const uint8_t* palette, int mode) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "vantorview: no display (%s)\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("vantorview", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width * 2, height * 2, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, width, height)
                                  : nullptr;
  if (!texture) {
    std::fprintf(stderr, "vantorview: cannot open a window (%s)\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  uint32_t argb[256];
  for (int i = 0; i < 256; ++i) {
    auto c = [&](int k) { uint32_t v = palette[i * 3 + k] & 63; return (v << 2) | (v >> 4); };
    argb[i] = 0xFF000000u | (c(0) << 16) | (c(1) << 8) | c(2);
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  int zoom = 2;
  bool running = true;
  // The window takes the keyboard when it first shows: on a desktop whose window manager gives
  // it no focus (or that has none, where keys go to whatever lies under the pointer) Escape
  // and the arrows would otherwise never reach it.
  bool focusAsked = false;
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED && !focusAsked) {
        focusAsked = true;
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
      }
      if (e.type == SDL_KEYDOWN) {
        switch (e.key.keysym.sym) {
          case SDLK_ESCAPE: running = false; break;
          case SDLK_TAB: mode = (mode + 1) % 3; break;
          case SDLK_PAGEUP: zoom = zoom > 0 ? zoom - 1 : 0; vntr_mapzoomlevel(zoom); break;
          case SDLK_PAGEDOWN: zoom = zoom < 14 ? zoom + 1 : 14; vntr_mapzoomlevel(zoom); break;
          default: break;
        }
      }
    }
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    if (keys[SDL_SCANCODE_UP]) vntr_moveactor(0, 8);
    if (keys[SDL_SCANCODE_DOWN]) vntr_moveactor(0, -8);
    if (keys[SDL_SCANCODE_LEFT]) vntr_spinactor(0, -12);
    if (keys[SDL_SCANCODE_RIGHT]) vntr_spinactor(0, 12);
    vntr_checkactor(0);
    vntr_render(mode, 0);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = argb[frame[i]];
    SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    SDL_Delay(16);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const char* wad = argv[1];
  const char* level = argv[2];
  int width = 320, height = 200, mode = 0, turn = 0;
  float forward = 0;
  const char* png = nullptr;
  bool window = false;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--size" && (v = next())) {
      if (std::sscanf(v, "%dx%d", &width, &height) != 2) return Usage();
    } else if (a == "--mode" && (v = next())) {
      if (!WholeNumber(v, mode)) return Usage();
    } else if (a == "--png" && (v = next())) {
      png = v;
    } else if (a == "--turn" && (v = next())) {
      if (!WholeNumber(v, turn)) return Usage();
    } else if (a == "--forward" && (v = next())) {
      char* end = nullptr;
      forward = std::strtof(v, &end);
      if (end == v || *end != '\0' || !std::isfinite(forward)) return Usage();
    } else if (a == "--window") {
      window = true;
    } else {
      return Usage();
    }
  }
  if (width < 16 || height < 16 || width > 4096 || height > 2048) return Usage();
  std::vector<uint8_t> frame(static_cast<size_t>(width) * height);
  const uint8_t blank[768] = {};
#ifdef VANTORVIEW_SDL
  if (window && !png) vantor_setnoticehook(&ShowNoticeBox);
#endif
  vntr_init(width, height, width, 0, frame.data(), blank);
  vantorview::LevelSetup setup;
  std::string error;
  if (!vantorview::LoadLevel(wad, level, setup, error)) {
    std::fprintf(stderr, "vantorview: %s\n", error.c_str());
    vntr_cleanup();
    return 1;
  }
  std::printf("vantorview: level %s: floor %s, ceiling %s, walls %s, openings %s, %d sky sectors\n",
              level, setup.floorFlat.c_str(), setup.ceilingFlat.c_str(), setup.wallTexture.c_str(),
              setup.openingTexture.c_str(), setup.skySectors);
  vntr_mapzoomlevel(2);
  if (turn) vntr_spinactor(0, turn);
  if (forward != 0) vntr_moveactor(0, forward);
  vntr_checkactor(0);
  int rc = 0;
  if (png || !window) {
    vntr_render(mode, 0);
    const char* out = png ? png : "vantorview.png";
    std::string error;
    if (!vantorview::WritePng(out, width, height, frame.data(), setup.palette, &error)) {
      std::fprintf(stderr, "vantorview: %s\n", error.c_str());
      rc = 1;
    } else {
      std::printf("vantorview: wrote %s (%dx%d, mode %d)\n", out, width, height, mode);
    }
  } else {
#ifdef VANTORVIEW_SDL
    rc = RunWindow(width, height, frame, setup.palette, mode);
#else
    std::fprintf(stderr, "vantorview: built without a window; use --png\n");
    rc = 1;
#endif
  }
  vntr_cleanup();
  return rc;
}
