// Profile files of 2,000 to 200,000 sections (printers.ini-like), from a file this process has
// not read yet: the section list read (goal: 200,000 sections in under 0.5 s), and every
// section read as a program lists them (the section list, then a value of each section, the
// key list of every tenth; goal: 200,000 sections in under 0.3 s); both linear in the file's
// size. Also one section of 1,000 to 100,000 keys read as keys and as values, a section
// erased from a file of 2,000 to 200,000 sections, 100 to 10,000 writes to one file, and
// 1,000 to 100,000 writes to one file gathered in a batch.
// Each prints its cost per item and "ratio": that cost over the smallest size's (1 is linear).
#include <benchmark/benchmark.h>

#include "Scaling.h"
#include "SettingsFolder.h"

#include <rtl/IniFiles.h>

#include <rtl/StringList.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

std::string TempFolder() { return bench::SettingsFolder("bench_inifiles"); }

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

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Report(benchmark::State& state, const std::string& file, int sections, const char* name, double seconds) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
  bench::ReportScaling(state, name, sections, seconds);
}

void BM_IniReadSections(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const std::string file = MakeFile(sections);
  std::size_t found = 0;
  double total = 0;
  for (auto _ : state) {
    auto name = std::make_unique<FreshName>(file);
    auto t0 = std::chrono::steady_clock::now();
    TIniFile ini(name->Name());
    found += ini.SectionNames().size();
    double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
  }
  benchmark::DoNotOptimize(found);
  Report(state, file, sections, "sections", total);
}
BENCHMARK(BM_IniReadSections)->Arg(2000)->Arg(20000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IniReadEverySection(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const std::string file = MakeFile(sections);
  std::size_t found = 0;
  double total = 0;
  for (auto _ : state) {
    auto name = std::make_unique<FreshName>(file);
    auto t0 = std::chrono::steady_clock::now();
    TIniFile ini(name->Name());
    int i = 0;
    for (const std::string& section : ini.SectionNames()) {
      found += ini.ReadString(section, "Port", "").size();
      if (++i % 10 == 0) found += ini.SectionKeys(section).size();
    }
    double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
  }
  benchmark::DoNotOptimize(found);
  Report(state, file, sections, "every section", total);
}
BENCHMARK(BM_IniReadEverySection)->Arg(2000)->Arg(20000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

// One section of n keys: its key list and its key=value list, as a program shows them.
void BM_IniBigSection(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const std::string file = TempFolder() + "/wide-" + std::to_string(keys) + ".ini";
  {
    std::ofstream out(file, std::ios::binary);
    out << "[Recent]\n";
    for (int i = 0; i < keys; ++i) out << "File" << i << "=/home/user/documents/letter" << i << ".txt\n";
  }
  double total = 0;
  for (auto _ : state) {
    auto name = std::make_unique<FreshName>(file);
    auto t0 = std::chrono::steady_clock::now();
    TIniFile ini(name->Name());
    TStringList list;
    ini.ReadSection("Recent", &list);
    ini.ReadSectionValues("Recent", &list);
    benchmark::DoNotOptimize(list.GetCount());
    double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
  }
  bench::ReportScaling(state, "big section", keys, total);
}
BENCHMARK(BM_IniBigSection)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A section erased from the middle of a file of n sections (the file written anew).
void BM_IniEraseSection(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const std::string source = MakeFile(sections);
  const std::string file = source + ".erase";
  double total = 0;
  for (auto _ : state) {
    std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
    auto t0 = std::chrono::steady_clock::now();
    TIniFile ini(file);
    ini.EraseSection("Printer " + std::to_string(sections / 2));
    double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
  }
  bench::ReportScaling(state, "erase", sections, total);
}
BENCHMARK(BM_IniEraseSection)->Arg(2000)->Arg(20000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

// n values written one by one to a new file, each written to the disk at once (so each write
// costs the file's size so far: the whole is quadratic by design, shown here beside its size).
void BM_IniManyWrites(benchmark::State& state) {
  const int writes = static_cast<int>(state.range(0));
  const std::string file = TempFolder() + "/writes.ini";
  double total = 0;
  for (auto _ : state) {
    std::filesystem::remove(file);
    auto t0 = std::chrono::steady_clock::now();
    TIniFile ini(file);
    for (int i = 0; i < writes; ++i) ini.WriteInteger("Section" + std::to_string(i % 10), "Key" + std::to_string(i), i);
    double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
  }
  bench::ReportScaling(state, "writes", writes, total);
}
BENCHMARK(BM_IniManyWrites)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The same writes gathered in one batch (as a settings save of n keys is): one rewrite of the
// file at the end (goal: linear).
void BM_IniBatchWrites(benchmark::State& state) {
  const int writes = static_cast<int>(state.range(0));
  const std::string file = TempFolder() + "/batch.ini";
  double total = 0;
  for (auto _ : state) {
    std::filesystem::remove(file);
    auto t0 = std::chrono::steady_clock::now();
    {
      TIniFileBatch batch;
      TIniFile ini(file);
      for (int i = 0; i < writes; ++i) ini.WriteInteger("Section" + std::to_string(i % 10), "Key" + std::to_string(i), i);
      batch.Commit();
    }
    double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
  }
  bench::ReportScaling(state, "batch writes", writes, total);
}
BENCHMARK(BM_IniBatchWrites)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
