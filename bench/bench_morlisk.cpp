// The backup wizard Morlisk over /usr/include against the backup component alone on the same
// tree and options (packed, not encrypted): the wizard's progress window, its updates and the
// pending messages it lets run cost at most a quarter more (goal: within 1.25x).
#include <morlisk/MorliskForms.h>

#include <backup/Zorbeck.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <vcl/Buttons.h>
#include <vcl/FileCtrl.h>
#include <vcl/ListBox.h>
#include <vcl/Notebook.h>
#include <vcl/StdCtrls.h>
#include <win/TestDriver.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const Tree = "/usr/include";

// The scratch folder behind both benchmarks. Its constructor points the settings root and drive D:
// into a new temporary folder, so it must run before anything reads a setting or writes to D:.
struct Folder {
  std::string path;
  Folder() {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/bench_morlisk-XXXXXX";
    path = ::mkdtemp(pattern);
    setenv("COLLECTION_SETTINGS_ROOT", (path + "/settings").c_str(), 1);
    fs::create_directories(path + "/settings");
    fs::create_directories(path + "/d");
    SetDriveRoot('D', path + "/d");
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  // Gives each run an empty drive D:. The folder is made again at the same path because the drive
  // root set in the constructor still points there.
  void Empty() {
    std::error_code ec;
    fs::remove_all(path + "/d", ec);
    fs::create_directories(path + "/d");
  }
};

Folder& Temp() {
  static Folder folder;
  return folder;
}

// Wall time of the last run under each name. BM_EngineAlone is registered first, so its figure is
// normally there when BM_Morlisk works out its ratio.
std::map<std::string, double> seconds;

template <class F>
double Time(F f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EngineAlone(benchmark::State& state) {
  for (auto _ : state) {
    Temp().Empty();
    TZorbeck z(nullptr);
    z.SetLanguage(English);
    z.SetCompression(true);
    z.GetFilesToBackup()->Add(std::string(Tree) + "/*.* /S");
    z.SetBackupOn("D:\\");
    // Manual timing counts the backup alone; emptying the folder and setting the options stay
    // outside.
    double s = Time([&] { z.RunBackup(); });
    state.SetIterationTime(s);
    seconds["engine"] = s;
  }
}
BENCHMARK(BM_EngineAlone)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Morlisk(benchmark::State& state) {
  win::TestDriver driver;
  // Called for its effect: the settings root and D: are in place before the forms are created.
  Temp();
  morlisk::RegisterFormClasses();
  Application->Initialize();
  morlisk::CreateForms();
  Form1->Show();
  driver.RunUntilIdle();
  bool allow = true;
  Form1->TabbedNotebook1->SetPageIndex(0);
  Form1->TabbedNotebook1Change(Form1->TabbedNotebook1, 0, allow);
  // The same file specification and options as in BM_EngineAlone, so that the ratio compares equal
  // work.
  ChooseFilesToBackup->BList->GetItems()->Add(std::string(Tree) + "/*.* /S");
  SetOptions4Backup->Compression->SetChecked(true);
  SetOptions4Backup->Encryption->SetChecked(false);
  for (auto _ : state) {
    Temp().Empty();
    ChooseBackupDest->DirectoryListBox1->SetDirectory("D:\\");
    double s = Time([&] { Form1->TheGoButtonClick(nullptr); });
    state.SetIterationTime(s);
    seconds["morlisk"] = s;
  }
  state.counters["result"] = Form1->LastResult;
  // With a filter that leaves out the engine there is no ratio, rather than a division by zero. An
  // engine run of 2.0 s and a wizard run of 2.4 s give 1.2.
  if (seconds.count("engine")) state.counters["x_engine"] = seconds["morlisk"] / seconds["engine"];
  while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
}
BENCHMARK(BM_Morlisk)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
