// The property expert's class locator and property writer on a 50,000-line unit in a host
// editor buffer (goal: under 50 ms for both), and the code-template file of 5,000 snippets
// loaded and saved (goal: under 100 ms).
#include <benchmark/benchmark.h>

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

std::string BigUnit() {
  std::string text = "unit Big;\r\n\r\ninterface\r\n\r\nuses Classes;\r\n\r\ntype\r\n";
  for (int c = 0; c < 2000; ++c) {
    std::string name = "TClass" + std::to_string(c);
    text += "  " + name + " = class(TPersistent)\r\n  private\r\n    FValue: Integer;\r\n"
            "    function GetValue: Integer;\r\n  protected\r\n    procedure Changed;\r\n  public\r\n"
            "    constructor Create;\r\n  published\r\n    property Value: Integer read GetValue;\r\n  end;\r\n\r\n";
  }
  text += "implementation\r\n\r\n";
  while (std::count(text.begin(), text.end(), '\n') < 50000) text += "procedure Filler;\r\nbegin\r\nend;\r\n\r\n";
  return text + "end.\r\n";
}

void BM_LocateAndInsertProperty(benchmark::State& state) {
  const std::string dir = TempFolder();
  const std::string file = dir + "/Big.pas";
  const std::string text = BigUnit();
  std::ofstream(file, std::ios::binary) << text;
  TIdeHost host(2);
  host.OpenFile(file);
  TIdeServices* services = host.NewServices();
  TPropertySpec spec;
  spec.ClassName = "TClass1999";  // the last class: the scan reads the whole interface
  spec.Name = "Size";
  spec.TypeName = "Integer";
  spec.ReadKind = spec.WriteKind = 2;
  spec.ReadMethod = "GetSize";
  spec.WriteMethod = "SetSize";
  spec.ReadField = spec.WriteField = "FSize";
  for (auto _ : state) {
    state.PauseTiming();
    host.SetBufferText(file, text);
    state.ResumeTiming();
    TCodeParser parser(services, TParserKind::Property);
    TClassLocation loc = LocateClass(parser, spec.ClassName);
    InsertProperty(parser, spec, loc);
  }
  services->DropRef();
}
BENCHMARK(BM_LocateAndInsertProperty)->Unit(benchmark::kMillisecond);

void BM_TemplateFileLoadAndSave(benchmark::State& state) {
  const std::string file = TempFolder() + "/LUMBREL32.DCI";
  std::string text = "; templates\r\n";
  for (int i = 0; i < 5000; ++i)
    text += "[snip" + std::to_string((i * 7919) % 5000) + " | snippet " + std::to_string(i) +
            "]\r\nbegin\r\n  DoSomething(" + std::to_string(i) + ");\r\nend;\r\n";
  std::ofstream(file, std::ios::binary) << text;
  for (auto _ : state) {
    TCodeLibrary lib;
    lib.Load(file);
    lib.Save(file);
  }
}
BENCHMARK(BM_TemplateFileLoadAndSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
