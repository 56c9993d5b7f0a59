// The demonstration libraries: formulas evaluated per second once analysed (the mathexprtest
// use: analyse once, evaluate for many x), names coded per second by Soundex and Proper, and
// SETUP.DAT extraction throughput for a 64 MB data file.
#include <datsetup/SetupExtract.h>
#include <mathexpr/Ovrenta.h>
#include <xbase/BriskoFn32.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

static void BM_OvrentaEvaluate(benchmark::State& state) {
  TOvrenta o(nullptr);
  std::string a;
  o.Analyse("sin x^2 + 3(x-1)/(x+2) - |x-5| + ln(x+1)", a);
  long double x = 0, sum = 0;
  for (auto _ : state) {
    sum += o.Evaluate(a, x);
    x += 0.001L;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OvrentaEvaluate);

static void BM_SoundexProper(benchmark::State& state) {
  const char* names[] = {"Robinson", "o'neil-smith", "the mcdonald", "macarthur", "Pfister", "Ashcraft"};
  std::size_t n = 0;
  for (auto _ : state) {
    const char* name = names[n++ % 6];
    benchmark::DoNotOptimize(Soundex(name));
    benchmark::DoNotOptimize(Proper(name));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SoundexProper);

static void BM_SetupExtract(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::string dir = fs::temp_directory_path().string() + "/bench_demos_" + std::to_string(::getpid());
  fs::create_directories(dir + "/target");
  std::string dat = dir + "/SETUP.DAT";
  const std::uint32_t fileSize = 4u << 20, files = 16;
  {
    std::ofstream out(dat, std::ios::binary);
    std::uint32_t d = 4 + fileSize * files;
    out.write(reinterpret_cast<const char*>(&d), 4);
    std::string block(fileSize, 'a');
    for (std::uint32_t i = 0; i < files; ++i) out.write(block.data(), block.size());
    for (std::uint32_t i = 0; i < files; ++i) {
      std::string name = "FILE" + std::to_string(i) + ".BIN";
      out.write(reinterpret_cast<const char*>(&fileSize), 4);
      out.put(char(name.size()));
      out.write(name.data(), name.size());
    }
  }
  for (auto _ : state) {
    if (ExtractSetupData(dir + "/target", dat) != SETUP_OK) state.SkipWithError("extraction failed");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * fileSize * files);
  fs::remove_all(dir);
}
BENCHMARK(BM_SetupExtract)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
