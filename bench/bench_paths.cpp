// New files written one by one into one folder, 1,000 to 100,000 of them, through the
// run-time library's file names (each new name looked for without regard to case before it
// is made), as a resource browser dumping every resource of an image does. Prints the cost
// per file and "ratio": that cost over the smallest size's (goal: near 1).
#include <benchmark/benchmark.h>

#include "Scaling.h"
#include "SettingsFolder.h"

#include <rtl/Files.h>

#include <filesystem>
#include <string>

namespace {

void BM_NewFilesInOneFolder(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::string folder = bench::SettingsFolder("bench_paths") + "/dump";
  bench::ScalingClock clock;
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    clock.Start();
    for (int i = 0; i < files; ++i) {
      const std::string name = folder + "/RESOURCE_" + std::to_string(i) + ".BIN";
      if (FileExists(name)) continue;
      int fd = FileCreate(name);
      FileWrite(fd, "x", 1);
      FileClose(fd);
    }
    clock.Stop();
  }
  std::filesystem::remove_all(folder);
  bench::ReportScaling(state, "new files", files, clock.Seconds());
}
BENCHMARK(BM_NewFilesInOneFolder)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
