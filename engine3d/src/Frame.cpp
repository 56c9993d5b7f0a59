// Engine frame: start-up, resizing, the render dispatch, clean-up, the clock, the callbacks,
// the exports that only return, the debug log ("debug.out") and the notice box.
#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace vntr {

Engine* g = nullptr;

namespace {

// The notice text last shown; kept for hosts and tests that check what the user was told.
char lastNotice[1024] = "";

void DefaultNoticeHook(const char* caption, const char* text) {
  std::fprintf(stderr, "%s %s\n", caption, text);
}

VantorNoticeHook noticeHook = DefaultNoticeHook;

}  // namespace

void Log(const char* format, ...) {
  // One message is formatted into 256 characters at most; a longer one is cut, never written
  // past the buffer.
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::FILE* f = std::fopen("debug.out", "a+");
  if (!f) {
    Notice("Could not open debug file!");
    return;
  }
  std::fputs(buffer, f);
  std::fclose(f);
}

void Notice(const char* l1, const char* l2, const char* l3, const char* l4, const char* l5) {
  const char* lines[5] = {l1, l2, l3, l4, l5};
  int last = 0;
  for (int i = 0; i < 5; ++i)
    if (lines[i]) last = i;
  std::string text = "Notice: ";
  for (int i = 0; i <= last; ++i) {
    if (i > 0) text += '\n';
    text += lines[i] ? lines[i] : "(null)";
  }
  std::snprintf(lastNotice, sizeof lastNotice, "%s", text.c_str());
  noticeHook("Notice!", lastNotice);
}

uint32_t NextRandom() {
  uint32_t x = g->randomState;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  g->randomState = x;
  return x >> 1;
}

}  // namespace vntr

using namespace vntr;

extern "C" {

VantorNoticeHook vantor_setnoticehook(VantorNoticeHook hook) {
  VantorNoticeHook old = noticeHook;
  noticeHook = hook ? hook : DefaultNoticeHook;
  return old;
}

const char* vantor_lastnotice(void) { return lastNotice; }

int vntr_init(int width, int height, int pitch, int bottomUp, unsigned char* frame,
              const unsigned char* palette) {
  Log("\n\n****************************************************************\n\nInitializing Vantor\n");
  if (g) return 0;
  g = new Engine();
  // Every table of the engine starts cleared by construction: callbacks, palette, bitmap
  // pixels, flat sizes and present flags, texture sizes and patch counts.
  std::memset(g->defaultImage, 40, sizeof g->defaultImage);
  for (auto& f : g->flats) f.mask = 0x3F3F;
  BuildShadeTable(g->normal, g->palette, 0, 0, 0, 4096);
  BuildShadeTable(g->alternate, g->palette, 0, 0, 0, 4096);

  // Work tables.
  g->atanT = new int[65536];
  for (int i = 0; i < 1024; ++i) {
    double a = i * 3.1415927 / 512;
    g->sinT[i] = static_cast<float>(std::sin(a));
    g->cosT[i] = static_cast<float>(std::cos(a));
    g->tanT[i] = static_cast<float>(std::tan(a));
  }
  for (int i = 0; i < 65536; ++i)
    g->atanT[i] = static_cast<int>(std::atan(i / 65536.0) * 162.97465931850428);
  g->flatAtlas = new uint8_t[256 * 1024]();
  for (int i = 0; i < kMaxFlats; ++i)
    g->flats[i].pixels = g->flatAtlas + (i / 4) * 64 * 256 + (i % 4) * 64;
  g->masked = new MaskedColumn[kMaxMasked];
  g->wallRuns = new WallRun[kMaxWallRuns];
  g->strip = new WallStrip();
  for (int i = 0; i < kCacheSlots; ++i) {
    g->cache[i].lastFrame = -1;
    g->cache[i].key = -1;
    g->cache[i].size = i < 24 ? 32768 : 65536;
    g->cache[i].buffer = new uint8_t[g->cache[i].size]();
  }
  for (int i = 0; i < kMaxActors + 1; ++i) g->outlines[i].kind = 1;

  g->bottomUp = bottomUp;
  g->frame = frame;
  vntr_resize(width, height, frame, pitch);
  vntr_assignpalette(palette);
  vntr_initlevel();

  vntr_addbitmap(0, 64, 64, 64, 1, g->defaultImage, "Default");
  vntr_createflat(0, 64, 64, g->defaultImage, "Default");
  vntr_createtexture(0, 64, 64, "Default");
  vntr_addpatch(0, 0, 0, 0);

  vntr_povactor(0);
  g->mapZoom = 0;
  return 0;
}

int vntr_resize(int width, int height, unsigned char* frame, int pitch) {
  if (!g) return 0;
  Log("Sizing to %dx%d at address %lx pitch %d\n", width, height,
      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(frame)), pitch);
  if (width < 1 || height < 4 || width > kMaxColumns || height > kMaxRows) {
    // The row table and the per-column records have fixed capacities; a size beyond them
    // would draw outside them.
    Log("Refusing a view of %dx%d: the engine draws views of 1x4 to %dx%d pixels\n", width,
        height, kMaxColumns, kMaxRows);
    return -1;
  }
  g->frame = frame;
  g->width = width;
  g->height = height;
  g->pitch = pitch;
  RebuildScreenTables();
  // The drawers step from one row to the next by the same distance as the row table, so a
  // host pitch that differs from the width cannot send a column outside the host's buffer.
  g->columnStep = g->bottomUp > 0 ? -width : width;
  if (pitch != 0 && pitch != g->columnStep) g->columnStep = pitch;
  g->drawPitch = g->columnStep;
  for (int i = 0; i < height; ++i) g->rows[i] = frame + static_cast<ptrdiff_t>(i) * pitch;
  return 0;
}

int vntr_render(int mode, int horizonOffset) {
  if (!g) return 0;
  g->frameTick = 2;
  // An offset far beyond any view shows the same picture (all floor or all ceiling); bounding
  // it keeps the horizon exact as a float and every row computed from it inside an int.
  constexpr int kHorizonReach = 1 << 24;
  horizonOffset = std::clamp(horizonOffset, -kHorizonReach, kHorizonReach);
  g->horizon = g->height / 2 + horizonOffset;
  g->horizonF = static_cast<float>(g->horizon);
  if (!g->frame || g->width < 1) return 0;
  if (mode == 0) {
    RenderView(g->viewer);
    return 0;
  }
  if (mode == 1) {
    for (int r = 0; r < g->height; ++r) std::memset(g->rows[r], 0, g->width);
    DrawAutomap();
  } else {
    RenderView(g->viewer);
    DrawAutomap();
  }
  return 0;
}

int vntr_cleanup(void) {
  if (!g) return 0;
  FreeLevelRecords();
  FreePictures();
  delete[] g->atanT;
  delete[] g->flatAtlas;
  delete[] g->masked;
  delete[] g->wallRuns;
  delete g->strip;
  for (auto& c : g->cache) delete[] c.buffer;
  delete g;
  g = nullptr;
  return 0;
}

uint32_t vntr_gettime(void) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
}

int vntr_gettimediff(int later, int earlier) {
  int64_t d = static_cast<int64_t>(later) - earlier;
  return d > 0 ? static_cast<int>(d) : 1;
}

void* vntr_cvtpointer(void* pointer) { return pointer; }

VntrLineCallback vntr_setlinecallback(VntrLineCallback callback) {
  Log("Setting line callback\n");
  if (g) g->lineCallback = callback;
  return callback;
}

VntrSectorCallback vntr_setsectcallback(VntrSectorCallback callback) {
  Log("Setting Sector callback\n");
  if (g) g->sectorCallback = callback;
  return callback;
}

VntrActorCallback vntr_setactorcallback(VntrActorCallback callback) {
  Log("Setting Actor callback\n");
  if (g) g->actorCallback = callback;
  return callback;
}

int vntr_savelevel(const char*) { return 0; }
void vntr_deletelinefromsector(int, LineRecord*) {}
int vntr_raisesectorfloor(int, int, int) { return 0; }
int vntr_raisesectorceiling(int, int, int) { return 0; }
int vntr_teleportactor(void) { return 0; }
int vntr_spawnmissile(void) { return 0; }

}  // extern "C"
