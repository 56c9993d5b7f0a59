// The Quillet32 edit window: loading a 20 MB text and replacing a common word in it, each
// against sed on the same file, and one keystroke with its repaint in a 200,000-line buffer on
// the headless desktop (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <quillet/Quillet.h>
#include <rtl/Library.h>
#include <win/Paint.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {
// Mean seconds per iteration under each name, kept for the ratios main prints at the end. A name
// is missing when its benchmark did not run.
std::map<std::string, double> secondsPerRun;

// Call it after the loop, with a start taken just before it: the whole span is divided by the
// iterations, so three runs in 0.6 s are stored as 0.2 s.
void Record(benchmark::State& state, const std::string& name, std::chrono::steady_clock::time_point start) {
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  secondsPerRun[name] = s / double(state.iterations());
}

// A 20 MB text made of the GPL-3 licence repeated.
const std::string& BigFile() {
  // Written at the first call and shared by all later ones. The process id in the name keeps two
  // benchmark programs running at once from overwriting each other's file.
  static const std::string path = [] {
    std::string p = "/tmp/bench_quillet_" + std::to_string(::getpid()) + ".txt";
    std::ifstream in("/usr/share/common-licenses/GPL-3", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string licence = s.str();
    std::ofstream out(p, std::ios::binary);
    // Whole copies are written until at least 20,971,520 bytes are out, so the file ends up to one
    // licence longer: a text of 35,000 bytes would be written 600 times, 21,000,000 bytes. The
    // test for an empty licence ends the loop when the source could not be read, as n would never
    // grow.
    for (std::size_t n = 0; n < (20u << 20) && !licence.empty(); n += licence.size()) out << licence;
    return p;
  }();
  return path;
}

// One edit window on a headless desktop. The driver is the first member, so it exists before the
// window is made, and the library is loaded before its window class is used.
struct Desk {
  win::TestDriver driver;
  HWND edit = nullptr;
  Desk() {
    LoadLibrary("QUILLET32.DLL");
    edit = CreateWindow(quillet::kEditClass, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE | quillet::QS_USERMODE, 0, 0, 800,
                        600, nullptr, nullptr, nullptr, nullptr);
    driver.RunUntilIdle();
  }
};

// Waits for the command to end, so the yardstick times include starting the shell and sed. A
// failure is reported on stderr and the benchmark goes on.
void RunShell(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

void BM_Load20MB(benchmark::State& state) {
  Desk d;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) SendMessage(d.edit, quillet::QM_LOADFILE, 0, LPARAM(BigFile().c_str()));
  Record(state, "load", start);
  state.counters["lines"] = double(SendMessage(d.edit, quillet::QM_GETLINECOUNT, 0, 0));
}
BENCHMARK(BM_Load20MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The load and sed taking turns, five runs each, the fastest of each compared: on a shared
// machine both then meet the same load.
std::map<std::string, double> fastest;
// The first time under a name is always kept, later ones only when shorter: 0.30, 0.25 and 0.28 s
// leave 0.25.
void KeepFastest(const std::string& name, std::chrono::steady_clock::time_point start) {
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto it = fastest.find(name);
  if (it == fastest.end() || s < it->second) fastest[name] = s;
}

void BM_LoadSedTurns(benchmark::State& state) {
  Desk d;
  const std::string& file = BigFile();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    SendMessage(d.edit, quillet::QM_LOADFILE, 0, LPARAM(file.c_str()));
    KeepFastest("load", start);
    // The clock starts afresh so that sed's time does not include the load. The time the benchmark
    // library reports for this loop covers both.
    start = std::chrono::steady_clock::now();
    // Printing the number of the last line makes sed read the whole file and count its lines.
    RunShell("sed -n '$=' '" + file + "' > /dev/null");
    KeepFastest("sed-read", start);
  }
}
BENCHMARK(BM_LoadSedTurns)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SedRead20MB(benchmark::State& state) {
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) RunShell("sed -n '$=' '" + BigFile() + "' > /dev/null");
  Record(state, "sed-read", start);
}
BENCHMARK(BM_SedRead20MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReplaceAll20MB(benchmark::State& state) {
  Desk d;
  SendMessage(d.edit, quillet::QM_SETSEARCHFLAGS, 0x100, 0);
  // The wParam tells the two strings apart: 0 sets the text to look for, 1 its replacement. They
  // match the sed command in BM_SedReplace20MB.
  SendMessage(d.edit, quillet::QM_SETSEARCH, 0, LPARAM("the"));
  SendMessage(d.edit, quillet::QM_SETSEARCH, 1, LPARAM("THE"));
  double seconds = 0;
  LRESULT count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass needs the original text again, as the pass before has already replaced the words.
    // PauseTiming holds only the library's clock, so the replacement is also summed separately in
    // seconds for the ratio in main.
    SendMessage(d.edit, quillet::QM_LOADFILE, 0, LPARAM(BigFile().c_str()));
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    count = SendMessage(d.edit, quillet::QM_FIND, 2, 0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  secondsPerRun["replace"] = seconds / double(state.iterations());
  state.counters["replaced"] = double(count);
}
BENCHMARK(BM_ReplaceAll20MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SedReplace20MB(benchmark::State& state) {
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) RunShell("sed 's/the/THE/g' '" + BigFile() + "' > /dev/null");
  Record(state, "sed-replace", start);
}
BENCHMARK(BM_SedReplace20MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_KeystrokeIn200000Lines(benchmark::State& state) {
  Desk d;
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "line " + std::to_string(i) + " of the buffer\r\n";
  SendMessage(d.edit, quillet::QM_SETTEXT, 0, LPARAM(text.c_str()));
  // The undo data and the pending messages of the big SetText are dealt with here, before the
  // first timed keystroke.
  SendMessage(d.edit, quillet::QM_EMPTYUNDO, 0, 0);
  d.driver.RunUntilIdle();
  for (auto _ : state) {
    SendMessage(d.edit, WM_CHAR, 'x', 0);
    // Paints the invalid part at once instead of leaving it to the message loop, which this
    // benchmark does not run, so the repaint is in the measured time.
    UpdateWindow(d.edit);
  }
  state.counters["lines"] = double(SendMessage(d.edit, quillet::QM_GETLINECOUNT, 0, 0));
}
BENCHMARK(BM_KeystrokeIn200000Lines)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Looks names up with count first, since indexing a map would add a missing name with 0. It
  // prints nothing unless both times exist; 0.3 s against 0.2 s gives 1.50x.
  auto ratio = [](const char* ours, const char* yardstick, const char* label) {
    if (secondsPerRun.count(ours) && secondsPerRun.count(yardstick) && secondsPerRun[yardstick] > 0)
      std::printf("%s: %.2fx the time of the yardstick (goal: at most 2x)\n", label,
                  secondsPerRun[ours] / secondsPerRun[yardstick]);
  };
  // The alternating runs are preferred. When a filter has left them out, the means of the separate
  // load and sed benchmarks are used.
  if (fastest.count("load") && fastest.count("sed-read") && fastest["sed-read"] > 0)
    std::printf("loading 20 MB vs sed -n '$=' (fastest of turns, %.1f vs %.1f ms): %.2fx the time of the "
                "yardstick (goal: at most 2x)\n",
                fastest["load"] * 1000, fastest["sed-read"] * 1000, fastest["load"] / fastest["sed-read"]);
  else
    ratio("load", "sed-read", "loading 20 MB vs sed -n '$='");
  ratio("replace", "sed-replace", "replacing 'the' in 20 MB vs sed s/the/THE/g");
  // Printed as context for judging the times; where the file cannot be opened the line is left
  // out.
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, f)) std::printf("load average: %s", line);
    std::fclose(f);
  }
  // With an error code, a failed removal does not throw and the program still ends normally.
  std::error_code ec;
  std::filesystem::remove(BigFile(), ec);
  return 0;
}
