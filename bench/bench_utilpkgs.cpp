// Utility packages: the line scanner over a generated 100 MB comma-delimited file against
// `awk -F,`, and the directory statistics over /usr against `du -s`. The visual line scanner
// (Quorrel) on the same file: without its window against the line scanner, writing its output
// file against an awk command that writes the same records, and with its window shown
// (headless) in lines per second.
//
// At 1x, 10x and 100x, with the cost per item beside its ratio to the smallest size's (goal:
// near 1): the visual line scanner with its window shown over 1,000 to 100,000 lines, and the
// file finder's sorted list of a tree of 1,000 to 100,000 files, and the property manager
// saving and loading the texts of 20 to 2,000 edit boxes through an ini file and the registry.
//
// Each run set beside a yardstick takes turns with it (five runs each, the fastest of each
// compared), so that both meet the same load on a shared machine; the load average is printed
// beside the ratios.
#include "Scaling.h"

#include <fendrow/kestoflfind.h>
#include <larkspen/Ferrant.h>
#include <orlamby/kestofinfo.h>
#include <quorrel/KestoVisScandro.h>
#include <tessaly/KestoScandro.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include <rtl/Object.h>
#include <rtl/StringList.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Seconds per iteration of each benchmark, so the end of the run can set them side by side.
std::map<std::string, double> secondsPerRun;

void Record(benchmark::State& state, const char* name, std::chrono::steady_clock::time_point start) {
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (state.iterations() > 0) secondsPerRun[name] = spent.count() / static_cast<double>(state.iterations());
}

// The fastest run of each side of a comparison taken in turns.
std::map<std::string, double> fastest;

double Seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void KeepFastest(const std::string& name, double s) {
  auto it = fastest.find(name);
  if (it == fastest.end() || s < it->second) fastest[name] = s;
}

std::filesystem::path TempFolder() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("bench_utilpkgs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "settings");
    setenv("COLLECTION_SETTINGS_ROOT", (d / "settings").c_str(), 1);
    return d;
  }();
  return dir;
}

// 100 MB of lines with eight comma-separated fields of mixed widths, some of them empty.
std::string DataFile() {
  static std::string name = [] {
    std::string file = (TempFolder() / "data.csv").string();
    std::ofstream out(file, std::ios::binary);
    std::string line;
    unsigned x = 12345;
    size_t written = 0;
    while (written < 100u << 20) {
      line.clear();
      for (int f = 0; f < 8; ++f) {
        x = x * 1103515245u + 12345u;
        if (f) line += ',';
        if ((x >> 16) % 11 == 0) continue;  // an empty field now and then
        line += std::to_string((x >> 8) % 1000000);
        if (f % 3 == 0) line += std::string("abcdefghij").substr((x >> 4) % 10);
      }
      line += '\n';
      out << line;
      written += line.size();
    }
    return file;
  }();
  return name;
}

long long RunCount(const std::string& command) {
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[128] = {};
  long long v = std::fgets(buf, sizeof buf, p) ? std::atoll(buf) : -1;
  ::pclose(p);
  return v;
}

// Counts the tokens and lines a scanner (TScandro or TVisScandro) reports through OnScan.
template <class Scanner>
class TokenCounter : public TObject {
public:
  Scanner* s = nullptr;
  long long tokens = 0, lines = 0;
  void Scan() {
    tokens += s->GetTokenCount();
    ++lines;
  }
};

// One file scan (action 1) of the data file at ",", empty tokens kept; endLine 0 scans all.
template <class Scanner>
TokenCounter<Scanner> ScanDataFile(const std::string& file, Integer endLine = 0, bool visuals = false) {
  Scanner s(nullptr);
  TokenCounter<Scanner> counter;
  counter.s = &s;
  s.OnScan = TScandroEventtype(&counter, &TokenCounter<Scanner>::Scan);
  s.SetFilename(file);
  s.SetFS(",");
  s.SetAllowNilTokens(true);
  s.SetAction(1);
  s.SetEndLine(endLine);
  if constexpr (std::is_same_v<Scanner, TVisScandro>) s.SetVisuals(visuals);
  s.Execute();
  counter.s = nullptr;
  return counter;
}

template <class Scanner>
void ScanFileBenchmark(benchmark::State& state, const char* name) {
  std::string file = DataFile();
  long long tokens = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) tokens = ScanDataFile<Scanner>(file).tokens;
  Record(state, name, start);
  state.counters["tokens"] = static_cast<double>(tokens);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
}

void BM_ScannerFile(benchmark::State& state) { ScanFileBenchmark<TScandro>(state, "scanner"); }
BENCHMARK(BM_ScannerFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

std::string AwkCountCommand(const std::string& file) {
  return "awk -F, '{ n += NF } END { print n }' '" + file + "'";
}

// The line scanner, awk and the visual scanner without its window taking turns: five runs
// each, the fastest compared. The order turns round from one round to the next, so that each
// runs as often right after awk's process as the others. All counts of tokens must agree.
void BM_ScannerAwkTurns(benchmark::State& state) {
  std::string file = DataFile();
  long long ours = 0, awk = 0, visual = 0;
  const std::function<void()> runs[] = {
      [&] {
        double s = Seconds([&] { ours = ScanDataFile<TScandro>(file).tokens; });
        state.SetIterationTime(s);
        KeepFastest("scanner", s);
      },
      [&] { KeepFastest("awk", Seconds([&] { awk = RunCount(AwkCountCommand(file)); })); },
      [&] { KeepFastest("quorrel", Seconds([&] { visual = ScanDataFile<TVisScandro>(file).tokens; })); },
  };
  size_t round = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < std::size(runs); ++k) runs[(round + k) % std::size(runs)]();
    ++round;
  }
  state.counters["tokens"] = static_cast<double>(ours);
  state.counters["awk_tokens"] = static_cast<double>(awk);
  state.counters["quorrel_tokens"] = static_cast<double>(visual);
  if (ours != awk || ours != visual) state.SkipWithError("the token counts differ");
}
BENCHMARK(BM_ScannerAwkTurns)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_AwkFile(benchmark::State& state) {
  std::string file = DataFile();
  long long tokens = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) tokens = RunCount(AwkCountCommand(file));
  Record(state, "awk", start);
  state.counters["tokens"] = static_cast<double>(tokens);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_AwkFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The visual line scanner without its window, as the line scanner is run above.
void BM_QuorrelFile(benchmark::State& state) { ScanFileBenchmark<TVisScandro>(state, "quorrel"); }
BENCHMARK(BM_QuorrelFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The output file: every line's tokens enclosed in quotes and joined by ";", lines ending
// CR LF (the records of the awk command below, byte for byte: the tests compare them).
void BM_QuorrelOutputFile(benchmark::State& state) {
  std::string file = DataFile();
  std::string out = (TempFolder() / "quorrel-out.txt").string();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    TVisScandro s(nullptr);
    s.SetFilename(file);
    s.SetFS(",");
    s.SetAction(1);
    s.SetOutputFile(out);
    s.SetOutputOverwrite(true);
    s.SetOutputSeparator(";");
    s.SetOutputEmbraceChars("\"\"");
    s.Execute();
  }
  Record(state, "quorrel-out", start);
  state.counters["MiB out"] = static_cast<double>(std::filesystem::file_size(out)) / (1 << 20);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_QuorrelOutputFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AwkOutputFile(benchmark::State& state) {
  std::string file = DataFile();
  std::string out = (TempFolder() / "awk-out.txt").string();
  const std::string program =
      "BEGIN { FS = \"[,]\"; ORS = \"\\r\\n\" } length($0) > 0 { out = \"\"; first = 1;"
      " for (i = 1; i <= NF; i++) if ($i != \"\" || i == NF) { if (!first) out = out \";\";"
      " out = out \"\\\"\" $i \"\\\"\"; first = 0 } print out }";
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    RunCount("awk '" + program + "' '" + file + "' > '" + out + "'; echo 0");
  Record(state, "awk-out", start);
  state.counters["MiB out"] = static_cast<double>(std::filesystem::file_size(out)) / (1 << 20);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_AwkOutputFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// With the window shown (on the headless desktop) the scanner shows every line, its tokens
// and the progress: the first 20,000 lines, in lines per second.
void BM_QuorrelWindowLines(benchmark::State& state) {
  std::string file = DataFile();
  constexpr int kLines = 20000;
  long long lines = 0;
  Application->Initialize();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) lines = ScanDataFile<TVisScandro>(file, kLines, true).lines;
  Record(state, "quorrel-window", start);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuorrelWindowLines)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The window shown for the first `lines` lines of the data file.
void BM_QuorrelWindowLinesScaling(benchmark::State& state) {
  std::string file = DataFile();
  const int lines = static_cast<int>(state.range(0));
  Application->Initialize();
  bench::ScalingClock clock;
  for (auto _ : state) {
    clock.Start();
    const long long scanned = ScanDataFile<TVisScandro>(file, lines, true).lines;
    clock.Stop();
    if (scanned != lines) state.SkipWithError("lines lost");
  }
  bench::ReportScaling(state, "quorrel window", lines, clock.Seconds());
}
BENCHMARK(BM_QuorrelWindowLinesScaling)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A tree of `files` files, a hundred a folder, listed sorted through its sub-folders.
void BM_FileFindSorted(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::filesystem::path tree = TempFolder() / ("tree-" + std::to_string(files));
  for (int i = 0; i < files; ++i) {
    const std::filesystem::path dir = tree / ("d" + std::to_string(i / 100));
    if (i % 100 == 0) std::filesystem::create_directories(dir);
    std::ofstream(dir / ("File" + std::to_string((i * 7919) % files) + ".txt")) << i;
  }
  bench::ScalingClock clock;
  for (auto _ : state) {
    TFileFind find(nullptr);
    find.SetSearchDrive(tree.string());
    find.SetFileName("*.txt");
    find.SetSearchSubDirs(true);
    find.SetSort(true);
    clock.Start();
    find.FindAll();
    clock.Stop();
    if (find.GetFoundCount() != files) state.SkipWithError("files missed");
  }
  std::filesystem::remove_all(tree);
  bench::ReportScaling(state, "filefind", files, clock.Seconds());
}
BENCHMARK(BM_FileFindSorted)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// A form of `edits` edit boxes whose texts the property manager keeps, saved and loaded back
// through an ini file (registry: false) or the registry.
void FerrantRoundTrip(benchmark::State& state, bool registry) {
  TempFolder();
  const int edits = static_cast<int>(state.range(0));
  Application->Initialize();
  auto* form = new TForm(Application);
  form->SetName("ManyForm");
  auto* ferrant = new TFerrant(form);
  ferrant->SetFileName((TempFolder() / ("ferrant" + std::to_string(edits))).string());
  std::vector<TEdit*> boxes;
  for (int i = 0; i < edits; ++i) {
    auto* edit = new TEdit(form);
    edit->SetName("Edit" + std::to_string(i));
    ferrant->GetItems()->Add(edit->GetName() + ";Text;;Software\\BenchFerrant\\Many;" + edit->GetName() + ";1;0");
    boxes.push_back(edit);
  }
  bench::ScalingClock clock;
  for (auto _ : state) {
    for (int i = 0; i < edits; ++i) boxes[static_cast<std::size_t>(i)]->SetText("text " + std::to_string(i));
    clock.Start();
    registry ? ferrant->SaveToRegistry() : ferrant->SaveToINI();
    clock.Stop();
    for (TEdit* box : boxes) box->SetText("");
    clock.Start();
    registry ? ferrant->LoadFromRegistry() : ferrant->LoadFromINI();
    clock.Stop();
    if (boxes.back()->GetText() != "text " + std::to_string(edits - 1)) state.SkipWithError("a text was not kept");
  }
  delete form;
  bench::ReportScaling(state, registry ? "ferrant registry" : "ferrant ini", edits, clock.Seconds());
}
void BM_FerrantIni(benchmark::State& state) { FerrantRoundTrip(state, false); }
BENCHMARK(BM_FerrantIni)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
void BM_FerrantRegistry(benchmark::State& state) { FerrantRoundTrip(state, true); }
BENCHMARK(BM_FerrantRegistry)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_DirectoryStatsUsr(benchmark::State& state) {
  TempFolder();
  Int64 bytes = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    TFileinfo info(nullptr);
    info.SetPath("/usr");
    bytes = info.GetSizeoffilesbeneath();
  }
  Record(state, "stats", start);
  state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_DirectoryStatsUsr)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_DuUsr(benchmark::State& state) {
  long long kib = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) kib = RunCount("du -s /usr 2>/dev/null");
  Record(state, "du", start);
  state.counters["MiB"] = static_cast<double>(kib) / 1024;
}
BENCHMARK(BM_DuUsr)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The directory statistics and du taking turns on the same warm cache, five runs each.
void BM_StatsDuTurns(benchmark::State& state) {
  Int64 bytes = 0;
  long long kib = 0;
  for (auto _ : state) {
    KeepFastest("du", Seconds([&] { kib = RunCount("du -s /usr 2>/dev/null"); }));
    double s = Seconds([&] {
      TFileinfo info(nullptr);
      info.SetPath("/usr");
      bytes = info.GetSizeoffilesbeneath();
    });
    state.SetIterationTime(s);
    KeepFastest("stats", s);
  }
  state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["du_MiB"] = static_cast<double>(kib) / 1024;
}
BENCHMARK(BM_StatsDuTurns)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("COLLECTION_HEADLESS", "1", 1);  // the scanner's window on the headless desktop
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto ratio = [](const char* ours, const char* yardstick, const char* label) {
    if (secondsPerRun.count(ours) && secondsPerRun.count(yardstick) && secondsPerRun[yardstick] > 0)
      std::printf("%s: %.2fx the time of the yardstick\n", label, secondsPerRun[ours] / secondsPerRun[yardstick]);
  };
  // Ratios of the fastest runs taken in turns (goals: the scanner at most awk's time, the
  // statistics at most 1.2x du's).
  auto turns = [](const char* ours, const char* yardstick, const char* label) {
    if (fastest.count(ours) && fastest.count(yardstick) && fastest[yardstick] > 0)
      std::printf("%s (fastest of turns, %.0f vs %.0f ms): %.2fx the time of the yardstick\n", label,
                  fastest[ours] * 1000, fastest[yardstick] * 1000, fastest[ours] / fastest[yardstick]);
  };
  turns("scanner", "awk", "line scanner over 100 MB vs awk -F,");
  turns("quorrel", "awk", "visual line scanner without window vs awk -F,");
  turns("quorrel", "scanner", "visual line scanner without window vs the line scanner");
  turns("stats", "du", "directory statistics over /usr vs du -s");
  ratio("quorrel-out", "awk-out", "visual line scanner writing its output file vs the awk command");
  if (secondsPerRun.count("quorrel-window") && secondsPerRun["quorrel-window"] > 0)
    std::printf("visual line scanner with its window: %.0f lines/s\n", 20000 / secondsPerRun["quorrel-window"]);
  const auto ours = TempFolder() / "quorrel-out.txt", theirs = TempFolder() / "awk-out.txt";
  if (std::filesystem::exists(ours) && std::filesystem::exists(theirs))
    std::printf("output file equals the awk command's: %s\n",
                RunCount("cmp -s '" + ours.string() + "' '" + theirs.string() + "' && echo 1 || echo 0") == 1 ? "yes"
                                                                                                          : "NO");
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, f)) std::printf("load average: %s", line);
    std::fclose(f);
  }
  std::error_code ec;
  std::filesystem::remove_all(TempFolder(), ec);
  return 0;
}
