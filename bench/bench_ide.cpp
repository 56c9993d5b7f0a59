// The IDE's designer with the windows of idehost.
//
// BM_DropButtons: 2,000 buttons dropped one by one on a new form, each drop followed by what
// idehost does after a command (its windows brought in step, the messages handled). Arg 0:
// the headless script (the windows not shown); arg 1: the desktop (the designer, the
// inspector and the main window shown and painted). Reported beside the size: the time per
// drop (processor time) of the first 100 and of the last 100 and their ratio. Goal: the last 100 within 1.5x
// of the first 100. A drop of the script takes some microseconds, so one preempted or
// page-faulting drop would sway a sum of 100: each window counts its median drop, and the
// script's ratio is the median of five runs.
//
// BM_OpenLongCaptionForm: opening a form file whose caption holds 30 million characters as
// the File Open command does (read, designed, shown in the designer window with the
// inspector on it, painted). Goal: under 2 s, with the memory it adds reported.
#include "DesignSurface.h"
#include "IdeWindows.h"
#include "Workspace.h"

#include <benchmark/benchmark.h>

#include <ide/Designer.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <win/TestDriver.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>

namespace {

const std::string& SettingsRoot() {
  static const std::string root = [] {
    char tmpl[] = "/tmp/bench_ide-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    ::setenv("COLLECTION_SETTINGS_ROOT", dir.c_str(), 1);
    return dir;
  }();
  return root;
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  return 0;
}

// The processor time of this thread: the per-drop times compare the work, not the machine's
// other load.
double ThreadSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
  return values[values.size() / 2];
}

void BM_DropButtons(benchmark::State& state) {
  SettingsRoot();
  const bool desktop = state.range(0) != 0;
  const int kDrops = int(state.range(1));
  constexpr int kWindow = 100;
  std::vector<double> firsts, lasts, ratios;
  for (auto _ : state) {
    std::vector<double> first, last;
    win::TestDriver driver;
    Application->Initialize();
    idehost::Workspace workspace(3);
    idehost::IdeWindows windows(workspace);
    if (desktop) windows.ShowAll();
    driver.RunUntilIdle();
    for (int i = 0; i < kDrops; ++i) {
      const double start = ThreadSeconds();
      workspace.Designer()->CreateComponent(TButton::StaticClass());
      windows.Refresh();
      driver.RunUntilIdle();
      const double seconds = ThreadSeconds() - start;
      if (i < kWindow) first.push_back(seconds);
      if (i >= kDrops - kWindow) last.push_back(seconds);
    }
    workspace.CloseForm();
    firsts.push_back(Median(first));
    lasts.push_back(Median(last));
    ratios.push_back(lasts.back() / firsts.back());
  }
  state.counters["first100_ms_per_drop"] = Median(firsts) * 1e3;
  state.counters["last100_ms_per_drop"] = Median(lasts) * 1e3;
  state.counters["last_to_first"] = Median(ratios);
  state.SetLabel(std::to_string(kDrops) + " drops, " + (desktop ? "desktop" : "script"));
}
BENCHMARK(BM_DropButtons)->Args({0, 2000})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DropButtons)->Args({1, 2000})->Args({1, 500})->Unit(benchmark::kMillisecond)->Iterations(1);

// A form file whose caption holds `length` characters, written once.
std::string LongCaptionForm(std::size_t length) {
  const std::string file = SettingsRoot() + "/LongCaption" + std::to_string(length) + ".dfm";
  if (std::filesystem::exists(file)) return file;
  win::TestDriver driver;
  Application->Initialize();
  TFormDesigner designer(nullptr, "Form1");
  std::string caption;
  caption.reserve(length);
  while (caption.size() < length) caption += "The quick brown fox jumps over the lazy dog. ";
  caption.resize(length);
  dynamic_cast<TForm*>(designer.GetForm())->SetCaption(caption);
  designer.SaveForm(file);
  return file;
}

void BM_OpenLongCaptionForm(benchmark::State& state) {
  const std::string file = LongCaptionForm(std::size_t(state.range(0)));
  long added = 0;
  for (auto _ : state) {
    win::TestDriver driver;
    Application->Initialize();
    idehost::Workspace workspace(3);
    idehost::IdeWindows windows(workspace);
    windows.ShowAll();
    driver.RunUntilIdle();
    const long before = ResidentKb();
    workspace.SetDesigner(TFormDesigner::OpenForm(file), file);
    windows.Refresh();
    windows.Select(workspace.Designer()->GetRoot());
    windows.Poll();
    driver.RunUntilIdle();
    added = std::max(added, ResidentKb() - before);
    state.PauseTiming();
    workspace.CloseForm();
    state.ResumeTiming();
  }
  state.counters["caption_chars"] = double(state.range(0));
  state.counters["added_MB"] = double(added) / 1024.0;
}
BENCHMARK(BM_OpenLongCaptionForm)->Arg(30'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
