// The resource browser's window: opening an image of 10,000 resources (goal: under 200 ms),
// Dump All from the window against DumpAllResources alone (goal: within 1.5x), and painting
// one page of the hex view (goal: under 2 ms). The 10,000-resource image is built once with
// the LLVM tools (llvm-rc, llvm-cvtres, lld-link) in a temporary folder.
#include <pelmarker/PelmarkerForm.h>

#include <hexdump/HexDump.h>

#include <resimage/ExeImage.h>
#include <resimage/ResourceExport.h>
#include <rtl/SettingsRoot.h>
#include <vcl/ComCtrls.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Tool(const char* name) {
  for (std::string t : {std::string(name) + "-14", std::string(name)})
    if (std::system(("command -v " + t + " >/dev/null 2>&1").c_str()) == 0) return t;
  return "";
}

struct Folder {
  std::string path;
  Folder() {
    char pattern[] = "/tmp/bench_pelmarker-XXXXXX";
    path = ::mkdtemp(pattern);
    setenv("COLLECTION_SETTINGS_ROOT", (path + "/settings").c_str(), 1);
    fs::create_directories(path + "/settings");
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

Folder& Temp() {
  static Folder folder;
  return folder;
}

// A library of `count` RCDATA resources of 16 to 271 bytes; empty when the tools are missing.
const std::string& ManyResources(int count = 10000) {
  static std::map<int, std::string> made;
  if (auto it = made.find(count); it != made.end()) return it->second;
  std::string& dll = made[count];
  std::string rc = Tool("llvm-rc"), cvtres = Tool("llvm-cvtres"), link = Tool("lld-link");
  if (rc.empty() || cvtres.empty() || link.empty()) return dll;
  const std::string dir = Temp().path + "/many" + std::to_string(count);
  fs::create_directories(dir);
  std::ofstream script(dir + "/many.rc");
  for (int i = 1; i <= count; ++i) {
    script << i << " RCDATA {";
    for (int k = 0; k < 8 + i % 128; ++k) script << (k ? ", " : " ") << ((i * 31 + k) & 0x7FFF);
    script << " }\n";
  }
  script.close();
  std::string cmd = "cd '" + dir + "' && " + rc + " /FO many.res many.rc >/dev/null && " + cvtres +
                    " /machine:x64 /out:many.obj many.res >/dev/null && " + link +
                    " /dll /noentry /machine:x64 /out:many.dll many.obj >/dev/null";
  if (std::system(cmd.c_str()) == 0) dll = dir + "/many.dll";
  return dll;
}

struct Scene {
  win::TestDriver driver;
  Scene() {
    Temp();
    TPelmarkerForm::ProgramFolder() = Temp().path + "/prog/";
    fs::create_directories(Temp().path + "/prog");
    TPelmarkerForm::RegisterFormClasses();
    Application->Initialize();
    Application->CreateForm(&PelmarkerForm);
    Application->CreateForm(&ExportOptionsDlg);
    PelmarkerForm->Show();
    driver.RunUntilIdle();
  }
  ~Scene() {
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
  }
};

void BM_OpenManyResources(benchmark::State& state) {
  const std::string& dll = ManyResources();
  if (dll.empty()) {
    state.SkipWithError("llvm-rc, llvm-cvtres and lld-link are needed (llvm-14, lld-14)");
    return;
  }
  // Each open goes into a fresh window: the time is the open and the tree shown, not the
  // freeing of the image before (done with the window, outside the timing).
  double nodes = 0;
  for (auto _ : state) {
    auto s = std::make_unique<Scene>();
    auto start = std::chrono::steady_clock::now();
    PelmarkerForm->OpenFile(dll);
    s->driver.RunUntilIdle();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    nodes = PelmarkerForm->TreeView->GetItems()->GetCount();
  }
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_OpenManyResources)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Dump All of the fixture library: the window's command, and the export alone.
void BM_DumpAllWindow(benchmark::State& state) {
  Scene s;
  PelmarkerForm->OpenFile(DEVTOOLS_FIXTURES_DIR "/res32.dll");
  for (auto _ : state) PelmarkerForm->DumpAllClick(nullptr);
}
BENCHMARK(BM_DumpAllWindow)->Unit(benchmark::kMillisecond);

void BM_DumpAllEngine(benchmark::State& state) {
  Temp();
  TExeImage image(nullptr, DEVTOOLS_FIXTURES_DIR "/res32.dll");
  const std::string folder = Temp().path + "/engine_res32_dll/";
  for (auto _ : state) DumpAllResources(&image, folder, TExportOptions{});
}
BENCHMARK(BM_DumpAllEngine)->Unit(benchmark::kMillisecond);

// Opening images of 100 to 10,000 resources in the window, and exporting all their resources,
// with the cost per resource beside its ratio to the smallest image's (goal: near 1).
void BM_OpenResources(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& dll = ManyResources(count);
  if (dll.empty()) {
    state.SkipWithError("llvm-rc, llvm-cvtres and lld-link are needed (llvm-14, lld-14)");
    return;
  }
  bench::ScalingClock clock;
  for (auto _ : state) {
    auto s = std::make_unique<Scene>();
    clock.Start();
    PelmarkerForm->OpenFile(dll);
    s->driver.RunUntilIdle();
    clock.Stop();
  }
  bench::ReportScaling(state, "open", count, clock.Seconds());
}
BENCHMARK(BM_OpenResources)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DumpAllResources(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& dll = ManyResources(count);
  if (dll.empty()) {
    state.SkipWithError("llvm-rc, llvm-cvtres and lld-link are needed (llvm-14, lld-14)");
    return;
  }
  TExeImage image(nullptr, dll);
  bench::ScalingClock clock;
  int round = 0;
  for (auto _ : state) {
    const std::string folder = Temp().path + "/dump" + std::to_string(count) + "_" + std::to_string(round++) + "/";
    clock.Start();
    DumpAllResources(&image, folder, TExportOptions{});
    clock.Stop();
  }
  bench::ReportScaling(state, "dump", count, clock.Seconds());
}
BENCHMARK(BM_DumpAllResources)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

// One full page of the hex view painted (16 bytes a line, a 640 x 480 view).
void BM_HexPagePaint(benchmark::State& state) {
  Scene s;
  std::vector<Byte> data(1 << 20);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = Byte(i * 7);
  THexDump* hex = PelmarkerForm->HexView;
  hex->SetParent(PelmarkerForm);
  hex->SetAlign(alNone);
  hex->SetBounds(0, 0, 640, 480);
  hex->SetDataAddress(data.data());
  hex->SetDataSize(std::uint32_t(data.size()));
  hex->Show();
  s.driver.RunUntilIdle();
  for (auto _ : state) {
    hex->Repaint();
  }
  state.counters["lines"] = hex->GetVisibleLines();
  state.counters["bytes_per_line"] = hex->GetBytesPerLine();
}
BENCHMARK(BM_HexPagePaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
