// Frames per second of the Vantorlib view render along a fixed camera path through a
// Freedoom level, at 320x200, 640x400, 1280x800 and 1920x1080, single-threaded; the heap
// allocations made while rendering (the goal is none); and a hash of every frame of the path
// at each size, so a change that should leave the pixels alone can be checked against the
// hashes printed before it.
//
//   bench_engine3d [LEVEL_FILE LEVEL]   (default: Freedoom's freedoom2.wad MAP01)
#include "WadAssets.h"

#include <engine3d/Vantorlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<long> allocations{0};
std::atomic<bool> counting{false};
void* Allocate(size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

struct Pose {
  float x, y, eye;
  int angle, sector;
};

// The camera path: the viewer walks from the player start, turning slowly, with the engine's
// own collision keeping it inside the level.
std::vector<Pose> WalkPath(int frames) {
  std::vector<Pose> path;
  ActorRecord* v = vntr_getactor(0);
  for (int i = 0; i < frames; ++i) {
    vntr_spinactor(0, (i / 90) % 2 ? 3 : -2);
    vntr_moveactor(0, 6);
    vntr_checkactor(0);
    path.push_back({v->x, v->y, v->eye, v->angle, v->sector});
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dataDir = std::string(ENGINE3D_DATA_DIR) + "/freedoom";
  const std::string wad = argc > 2 ? argv[1] : dataDir + "/freedoom2.wad";
  const std::string level = argc > 2 ? argv[2] : "MAP01";
  if (!std::filesystem::exists(wad)) {
    std::printf("bench_engine3d: skipped, %s is missing (run scripts/setup)\n", wad.c_str());
    return 0;
  }
  // The engine appends to debug.out in the current folder: keep it out of the tree.
  const auto work = std::filesystem::temp_directory_path() / "bench_engine3d";
  std::filesystem::create_directories(work);
  std::filesystem::current_path(work);

  const int sizes[][2] = {{320, 200}, {640, 400}, {1280, 800}, {1920, 1080}};
  std::vector<Pose> path;
  std::string table;
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    std::vector<uint8_t> frame(static_cast<size_t>(w) * h);
    const uint8_t blank[768] = {};
    vntr_init(w, h, w, 0, frame.data(), blank);
    vantorview::LevelSetup setup;
    std::string error;
    if (!vantorview::LoadLevel(wad.c_str(), level.c_str(), setup, error)) {
      std::fprintf(stderr, "bench_engine3d: %s\n", error.c_str());
      return 1;
    }
    if (path.empty()) {
      path = WalkPath(600);
      float travelled = 0;
      for (size_t i = 1; i < path.size(); ++i)
        travelled += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
      std::printf("camera path: %zu poses through %s %s, %.0f units walked\n", path.size(),
                  wad.c_str(), level.c_str(), travelled);
    }
    ActorRecord* v = vntr_getactor(0);
    auto place = [&](const Pose& p) {
      v->x = p.x;
      v->y = p.y;
      v->eye = p.eye;
      v->angle = p.angle;
      v->sector = p.sector;
    };
    // The pixels of the whole path (FNV-1a over every frame), which also warms the texture
    // cache and the pages.
    uint64_t hash = 14695981039346656037ull;
    for (const Pose& p : path) {
      place(p);
      vntr_render(0, 0);
      for (uint8_t b : frame) hash = (hash ^ b) * 1099511628211ull;
    }
    allocations = 0;
    counting = true;
    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    double seconds = 0;
    // Whole passes over the path, at least three: on a shared machine the fastest pass tells
    // what the engine does when it has the processor, the average what it did here.
    double fastestPass = 1e9;
    int passes = 0;
    while (seconds < 1.5 || passes < 3) {
      const auto passStart = std::chrono::steady_clock::now();
      for (const Pose& p : path) {
        place(p);
        vntr_render(0, 0);
      }
      const auto now = std::chrono::steady_clock::now();
      fastestPass = std::min(fastestPass, std::chrono::duration<double>(now - passStart).count());
      ++passes;
      frames += static_cast<long>(path.size());
      seconds = std::chrono::duration<double>(now - start).count();
    }
    const double bestRate = static_cast<double>(path.size()) / fastestPass;
    counting = false;
    char name[32];
    std::snprintf(name, sizeof name, "%dx%d", w, h);
    char line[200];
    std::snprintf(line, sizeof line, "%-10s %8ld %10.3f %12.0f %12.0f %12ld   %016llx\n", name, frames,
                  seconds, frames / seconds, bestRate, allocations.load(),
                  static_cast<unsigned long long>(hash));
    table += line;
    const double goal = w == 640 || w == 1280 ? 1000 : w == 1920 ? 500 : 0;
    if (goal > 0) {
      std::snprintf(line, sizeof line,
                    "goal at %s (%.0f frames/s, no allocation per frame): %s\n", name, goal,
                    bestRate >= goal && allocations == 0 ? "met (fastest pass)" : "NOT met");
      table += line;
    }
    vntr_cleanup();
  }
  double load[3] = {};
  if (getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("\n%-10s %8s %10s %12s %12s %12s   %-16s\n%s", "view", "frames", "seconds", "frames/s",
              "fastest pass", "allocations", "path hash", table.c_str());
  std::printf("load average %.2f\n", load[0]);
  return 0;
}
