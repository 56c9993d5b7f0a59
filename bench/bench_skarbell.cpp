// The property expert's class locator and property writer on a 50,000-line unit in a host
// editor buffer (goal: under 50 ms for both), and the code-template file of 5,000 snippets
// loaded and saved (goal: under 100 ms). Both at 1x, 10x and 100x (units of 500 to 50,000
// lines, files of 50 to 5,000 snippets) with the cost per line or snippet beside its ratio to
// the smallest size's (goal: near 1).
#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <ide/ExpertHost.h>
#include <skarbell/CodeLibrary.h>
#include <skarbell/PropGen.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string TempFolder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/bench_skarbell-XXXXXX";
    std::string dir = ::mkdtemp(pattern);
    ::setenv("COLLECTION_SETTINGS_ROOT", dir.c_str(), 1);
    return dir;
  }();
  return folder;
}

// A unit of `lines` lines, a class for each 25 of them (declarations take half the unit).
std::string BigUnit(int lines = 50000) {
  std::string text = "unit Big;\r\n\r\ninterface\r\n\r\nuses Classes;\r\n\r\ntype\r\n";
  for (int c = 0; c < lines / 25; ++c) {
    std::string name = "TClass" + std::to_string(c);
    text += "  " + name + " = class(TPersistent)\r\n  private\r\n    FValue: Integer;\r\n"
            "    function GetValue: Integer;\r\n  protected\r\n    procedure Changed;\r\n  public\r\n"
            "    constructor Create;\r\n  published\r\n    property Value: Integer read GetValue;\r\n  end;\r\n\r\n";
  }
  text += "implementation\r\n\r\n";
  // Each filler routine adds four lines: counted as they are added, not by reading the text again.
  for (auto have = std::count(text.begin(), text.end(), '\n'); have < lines; have += 4)
    text += "procedure Filler;\r\nbegin\r\nend;\r\n\r\n";
  return text + "end.\r\n";
}

void LocateAndInsert(benchmark::State& state, int lines) {
  const std::string dir = TempFolder();
  const std::string file = dir + "/Big.pas";
  const std::string text = BigUnit(lines);
  std::ofstream(file, std::ios::binary) << text;
  TIdeHost host(2);
  host.OpenFile(file);
  TIdeServices* services = host.NewServices();
  TPropertySpec spec;
  spec.ClassName = "TClass" + std::to_string(lines / 25 - 1);  // the last class: the scan reads the whole interface
  spec.Name = "Size";
  spec.TypeName = "Integer";
  spec.ReadKind = spec.WriteKind = 2;
  spec.ReadMethod = "GetSize";
  spec.WriteMethod = "SetSize";
  spec.ReadField = spec.WriteField = "FSize";
  bench::ScalingClock clock;
  for (auto _ : state) {
    state.PauseTiming();
    host.SetBufferText(file, text);
    state.ResumeTiming();
    clock.Start();
    TCodeParser parser(services, TParserKind::Property);
    TClassLocation loc = LocateClass(parser, spec.ClassName);
    InsertProperty(parser, spec, loc);
    clock.Stop();
  }
  services->DropRef();
  bench::ReportScaling(state, "locate", lines, clock.Seconds());
}
void BM_LocateAndInsertProperty(benchmark::State& state) { LocateAndInsert(state, 50000); }
BENCHMARK(BM_LocateAndInsertProperty)->Unit(benchmark::kMillisecond);
void BM_LocateAndInsertPropertyLines(benchmark::State& state) { LocateAndInsert(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_LocateAndInsertPropertyLines)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void TemplateFile(benchmark::State& state, int snippets) {
  const std::string file = TempFolder() + "/LUMBREL32.DCI";
  std::string text = "; templates\r\n";
  for (int i = 0; i < snippets; ++i)
    text += "[snip" + std::to_string((i * 7919) % snippets) + " | snippet " + std::to_string(i) +
            "]\r\nbegin\r\n  DoSomething(" + std::to_string(i) + ");\r\nend;\r\n";
  std::ofstream(file, std::ios::binary) << text;
  bench::ScalingClock clock;
  for (auto _ : state) {
    clock.Start();
    TCodeLibrary lib;
    lib.Load(file);
    lib.Save(file);
    clock.Stop();
  }
  bench::ReportScaling(state, "templates", snippets, clock.Seconds());
}
void BM_TemplateFileLoadAndSave(benchmark::State& state) { TemplateFile(state, 5000); }
BENCHMARK(BM_TemplateFileLoadAndSave)->Unit(benchmark::kMillisecond);
void BM_TemplateFileSnippets(benchmark::State& state) { TemplateFile(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_TemplateFileSnippets)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
