// The shell namespace tree view of Shellbrowse: expanding /usr/share two levels deep (the
// drive node and each of its folders) and a made folder of 20,000 sub-folders, each timed from
// a fresh Reload, against `find DIR -mindepth 1 -maxdepth 2 -type d` (goal: within 2x). Made
// folders of 200, 2,000 and 20,000 sub-folders expanded, with the cost per node beside its
// ratio to the smallest folder's (goal: near 1).
#include <shellbrowse/ShellTest.h>

#include "Scaling.h"

#include <benchmark/benchmark.h>

#include "CommandOutput.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string& MadeFolder() {
  static const std::string dir = [] {
    std::string d = std::filesystem::temp_directory_path().string() + "/bench_shelltree_" + std::to_string(::getpid());
    for (int i = 0; i < 20000; ++i) std::filesystem::create_directories(d + "/folder" + std::to_string(i));
    return d;
  }();
  return dir;
}

// A folder of `count` sub-folders beside the one above (removed with it).
std::string MadeFolderOf(int count) {
  std::string d = std::filesystem::temp_directory_path().string() + "/bench_shelltree_" + std::to_string(::getpid()) +
                  "/sized" + std::to_string(count);
  if (!std::filesystem::exists(d))
    for (int i = 0; i < count; ++i) std::filesystem::create_directories(d + "/folder" + std::to_string(i));
  return d;
}

struct Cleanup {
  ~Cleanup() {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path().string() + "/bench_shelltree_" +
                                    std::to_string(::getpid()),
                                ec);
  }
} cleanup;

TForm1* Form() {
  static TForm1* form = [] {
    ::setenv("COLLECTION_HEADLESS", "1", 1);
    ::setenv("COLLECTION_DRIVE_U", "/usr/share", 1);
    Application->Initialize();
    auto* f = new TForm1(Application);
    f->Show();
    return f;
  }();
  return form;
}

TTreeNode* Named(TTreeNode* first, const std::string& name) {
  for (TTreeNode* n = first; n; n = n->GetNextSibling())
    if (n->GetText() == name) return n;
  return nullptr;
}

// Reload, open Computer, then expand the drive and (deep) each of its folders.
void Expand(benchmark::State& state, std::string drive, bool deep) {
  TForm1* form = Form();
  if (drive == "V:") ::setenv("COLLECTION_DRIVE_V", MadeFolder().c_str(), 1);
  int nodes = 0;
  for (auto _ : state) {
    form->Tree->Reload();
    TTreeNode* computer = Named(form->Tree->GetItems()->GetFirstNode(), "Computer");
    if (!computer) {
      state.SkipWithError("no Computer node");
      break;
    }
    computer->Expand(false);
    TTreeNode* node = Named(computer->GetFirstChild(), drive);
    if (!node) {
      state.SkipWithError("no drive node");
      break;
    }
    node->Expand(false);
    if (deep)
      for (TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) c->Expand(false);
    Application->ProcessMessages();
    nodes = form->Tree->GetItems()->GetCount();
  }
  state.counters["nodes"] = nodes;
}

// The drive W:, X: or Y: over a folder of 200, 2,000 or 20,000 sub-folders, expanded.
void ExpandFolders(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string drive = count <= 200 ? "W:" : count <= 2000 ? "X:" : "Y:";
  ::setenv(("COLLECTION_DRIVE_" + drive.substr(0, 1)).c_str(), MadeFolderOf(count).c_str(), 1);
  TForm1* form = Form();
  bench::ScalingClock clock;
  int nodes = 0;
  for (auto _ : state) {
    clock.Start();
    form->Tree->Reload();
    TTreeNode* computer = Named(form->Tree->GetItems()->GetFirstNode(), "Computer");
    if (!computer) {
      state.SkipWithError("no Computer node");
      break;
    }
    computer->Expand(false);
    TTreeNode* node = Named(computer->GetFirstChild(), drive);
    if (!node) {
      state.SkipWithError("no drive node");
      break;
    }
    node->Expand(false);
    Application->ProcessMessages();
    clock.Stop();
    nodes = node->GetCount();
  }
  if (nodes != count) state.SkipWithError("folders missed");
  bench::ReportScaling(state, "expand", count, clock.Seconds());
}

void Find(benchmark::State& state, std::string dir) {
  if (dir.empty()) dir = MadeFolder();
  std::string command = "find '" + dir + "' -mindepth 1 -maxdepth 2 -type d 2>/dev/null";
  int lines = 0;
  for (auto _ : state) {
    lines = CountCommandLines(command);
    if (lines < 0) {
      state.SkipWithError("cannot run find");
      break;
    }
  }
  state.counters["folders"] = lines;
}

}  // namespace

BENCHMARK_CAPTURE(Expand, usr_share_two_levels, std::string("U:"), true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Find, usr_share, std::string("/usr/share"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Expand, folders_20000, std::string("V:"), false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Find, folders_20000, std::string())->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(ExpandFolders)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
