// The demonstration libraries: formulas evaluated per second once analysed (the mathexprtest
// use: analyse once, evaluate for many x), names coded per second by Soundex and Proper, and
// SETUP.DAT extraction throughput for a 64 MB data file. At 1x, 10x and 100x of their inputs,
// each with its cost per item beside its ratio to the smallest size's (goal: near 1): padding
// to a length, looking through a list of items, a formula of many terms analysed and evaluated,
// and a SETUP.DAT of 50 to 5,000 files (its directory holds about 5,000 at most) extracted.
#include "Scaling.h"

#include <datsetup/SetupExtract.h>
#include <mathexpr/Ovrenta.h>
#include <xbase/BriskoFn32.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Builds the input for a few library calls ahead of the timing loop, so the loop repeats little
// besides the calls. The benchmarks with sizes read theirs from state.range(0), wrap the call in a
// ScalingClock and pass size and seconds to ReportScaling after the loop. The extraction ones
// write a SETUP.DAT into a temporary folder named after the process id, unpack it into a target
// folder beside it on each pass and delete both at the end.
static void BM_OvrentaEvaluate(benchmark::State& state) {
  TOvrenta o(nullptr);
  std::string a;
  o.Analyse("sin x^2 + 3(x-1)/(x+2) - |x-5| + ln(x+1)", a);
  long double x = 0, sum = 0;
  for (auto _ : state) {
    sum += o.Evaluate(a, x);
    // x starts at 0 and only grows, so ln(x+1) stays defined and x+2 is never zero; after about
    // 5,000 passes x-5 changes sign inside the bars.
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
    // The inner scope closes the stream, and so flushes it, before the first extraction opens the
    // file.
    std::ofstream out(dat, std::ios::binary);
    // The file opens with the offset of its directory: 4 bytes for this field plus 16 blocks of
    // 4,194,304 bytes gives 67,108,868.
    std::uint32_t d = 4 + fileSize * files;
    out.write(reinterpret_cast<const char*>(&d), 4);
    std::string block(fileSize, 'a');
    for (std::uint32_t i = 0; i < files; ++i) out.write(block.data(), block.size());
    for (std::uint32_t i = 0; i < files; ++i) {
      std::string name = "FILE" + std::to_string(i) + ".BIN";
      // A directory record is the size in 4 bytes, the name length in 1 and the name without a
      // terminator, so FILE0.BIN takes 14 bytes. Records carry no offset and follow the order of
      // the data blocks.
      out.write(reinterpret_cast<const char*>(&fileSize), 4);
      out.put(char(name.size()));
      out.write(name.data(), name.size());
    }
  }
  for (auto _ : state) {
    if (ExtractSetupData(dir + "/target", dat) != SETUP_OK) state.SkipWithError("extraction failed");
  }
  // The 64-bit factor comes first so the product is not formed in 32 bits, where 64 passes of 64
  // MiB would already wrap to 0.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * fileSize * files);
  fs::remove_all(dir);
}
BENCHMARK(BM_SetupExtract)->Unit(benchmark::kMillisecond);

static void BM_PadLength(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  bench::ScalingClock clock;
  for (auto _ : state) {
    clock.Start();
    benchmark::DoNotOptimize(PadL("42", "0", length));
    benchmark::DoNotOptimize(PadR("42", "-", length));
    clock.Stop();
  }
  bench::ReportScaling(state, "pad", length, clock.Seconds());
}
BENCHMARK(BM_PadLength)->Arg(1000)->Arg(10000)->Arg(100000);

static void BM_ContainsAnyItems(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  std::string list;
  // No itemN occurs in the searched text, so only the closing needle can match, and a search from
  // the front must pass every other item first.
  for (int i = 0; i < items; ++i) list += "item" + std::to_string(i) + ",";
  list += "needle";
  bench::ScalingClock clock;
  for (auto _ : state) {
    clock.Start();
    const bool found = ContainsAny(list, "a needle in the text", ",");
    clock.Stop();
    if (!found) state.SkipWithError("the last item was not found");
  }
  bench::ReportScaling(state, "contains", items, clock.Seconds());
}
BENCHMARK(BM_ContainsAnyItems)->Arg(1000)->Arg(10000)->Arg(100000);

static void BM_OvrentaTerms(benchmark::State& state) {
  const int terms = static_cast<int>(state.range(0));
  std::string formula = "1";
  // Every third term, from the first on, is the subtraction: 4 terms give 1 - (x+1)/3 + sin(x*2) +
  // sin(x*2) - (x+1)/3.
  for (int i = 0; i < terms; ++i) formula += i % 3 ? " + sin(x*2)" : " - (x+1)/3";
  TOvrenta o(nullptr);
  std::string a;
  bench::ScalingClock clock;
  for (auto _ : state) {
    clock.Start();
    o.Analyse(formula, a);
    benchmark::DoNotOptimize(o.Evaluate(a, 0.5L));
    clock.Stop();
  }
  bench::ReportScaling(state, "formula", terms, clock.Seconds());
}
BENCHMARK(BM_OvrentaTerms)->Arg(100)->Arg(1000)->Arg(10000);

static void BM_SetupExtractFiles(benchmark::State& state) {
  namespace fs = std::filesystem;
  const std::uint32_t files = static_cast<std::uint32_t>(state.range(0)), fileSize = 64;
  std::string dir = fs::temp_directory_path().string() + "/bench_demos_files_" + std::to_string(::getpid());
  fs::create_directories(dir + "/target");
  std::string dat = dir + "/SETUP.DAT";
  {
    std::ofstream out(dat, std::ios::binary);
    std::uint32_t d = 4 + fileSize * files;
    out.write(reinterpret_cast<const char*>(&d), 4);
    std::string block(fileSize, 'a');
    for (std::uint32_t i = 0; i < files; ++i) out.write(block.data(), block.size());
    for (std::uint32_t i = 0; i < files; ++i) {
      std::string name = "F" + std::to_string(i) + ".TXT";
      out.write(reinterpret_cast<const char*>(&fileSize), 4);
      out.put(char(name.size()));
      out.write(name.data(), name.size());
    }
  }
  bench::ScalingClock clock;
  for (auto _ : state) {
    clock.Start();
    const int rc = ExtractSetupData(dir + "/target", dat);
    clock.Stop();
    if (rc != SETUP_OK) state.SkipWithError("extraction failed");
  }
  bench::ReportScaling(state, "setup files", files, clock.Seconds());
  fs::remove_all(dir);
}
// The pass count is fixed at 2, so the largest size extracts 10,000 files in its loop, however
// short a pass turns out to be.
BENCHMARK(BM_SetupExtractFiles)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
