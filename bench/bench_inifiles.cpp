// Profile files of 2,000 to 200,000 sections (printers.ini-like), from a file this process has
// not read yet: the section list read (goal: 200,000 sections in under 0.5 s), and every
// section read as a program lists them (the section list, then a value of each section, the
// key list of every tenth); both linear in the file's size.
#include <benchmark/benchmark.h>

#include <rtl/IniFiles.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

std::string TempFolder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/bench_inifiles-XXXXXX";
    std::string dir = ::mkdtemp(pattern);
    ::setenv("COLLECTION_SETTINGS_ROOT", dir.c_str(), 1);
    return dir;
  }();
  return folder;
}

std::string MakeFile(int sections) {
  std::string file = TempFolder() + "/printers-" + std::to_string(sections) + ".ini";
  std::ofstream out(file, std::ios::binary);
  out << "[Default]\nPrinter=Printer 1\n\n";
  for (int i = 1; i <= sections; ++i)
    out << "[Printer " << i << "]\nPort=LPT" << (i % 3 + 1) << ":\nDriver=Generic\nPaper=9\nBins=1,4,7\n\n";
  return file;
}

// Another name of the same file (a hard link): a file this process has not read yet.
class FreshName {
public:
  explicit FreshName(const std::string& file) : name_(file + "." + std::to_string(++round_)) {
    ::link(file.c_str(), name_.c_str());
  }
  ~FreshName() { ::unlink(name_.c_str()); }
  const std::string& Name() const { return name_; }

private:
  static inline int round_ = 0;
  std::string name_;
};

void Report(benchmark::State& state, const std::string& file, int sections) {
  state.counters["sections"] = sections;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
}

void BM_IniReadSections(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const std::string file = MakeFile(sections);
  std::size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto name = std::make_unique<FreshName>(file);
    state.ResumeTiming();
    TIniFile ini(name->Name());
    found += ini.SectionNames().size();
    state.PauseTiming();
    name.reset();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(found);
  Report(state, file, sections);
}
BENCHMARK(BM_IniReadSections)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_IniReadEverySection(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const std::string file = MakeFile(sections);
  std::size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto name = std::make_unique<FreshName>(file);
    state.ResumeTiming();
    TIniFile ini(name->Name());
    int i = 0;
    for (const std::string& section : ini.SectionNames()) {
      found += ini.ReadString(section, "Port", "").size();
      if (++i % 10 == 0) found += ini.SectionKeys(section).size();
    }
    state.PauseTiming();
    name.reset();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(found);
  Report(state, file, sections);
}
BENCHMARK(BM_IniReadEverySection)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
