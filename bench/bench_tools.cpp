// The resource compiler over a resource folder of 1,000 to 100,000 named files (one type
// folder), timed from start to exit, with its cost per file beside its ratio to the smallest
// folder's (goal: near 1: every file is looked at once).
#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The folder every benchmark works in, removed at the end.
const fs::path& Root() {
  static const fs::path root = [] {
    char tmpl[] = "/tmp/bench_tools-XXXXXX";
    fs::path r = ::mkdtemp(tmpl);
    static fs::path keep = r;
    std::atexit([] { fs::remove_all(keep); });
    return r;
  }();
  return root;
}

// A resource folder of `files` small data files named as a program names its resources.
fs::path ResourceFolder(int files) {
  fs::path dir = Root() / ("res-" + std::to_string(files));
  fs::create_directories(dir / "RCDATA");
  for (int i = 0; i < files; ++i) std::ofstream(dir / "RCDATA" / ("ITEM" + std::to_string(i) + ".bin")) << "data " << i;
  return dir;
}

void Rescomp(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const fs::path dir = ResourceFolder(files);
  const std::string command = std::string("'") + RESCOMP + "' '" + dir.string() + "' '" + (Root() / "out.bin").string() +
                              "' '" + (Root() / "out.cpp").string() + "' bench";
  bench::ScalingClock clock;
  for (auto _ : state) {
    clock.Start();
    const int status = std::system(command.c_str());
    clock.Stop();
    if (status != 0) state.SkipWithError("rescomp failed");
  }
  fs::remove_all(dir);
  bench::ReportScaling(state, "rescomp", files, clock.Seconds());
}
BENCHMARK(Rescomp)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
