// The registry store with 3,000 to 300,000 keys (the largest about 37 MB): a control's
// registration with regsvr and its unregistration (goal: under 2 s each at 300,000 keys), and
// in this process a batch of a registration's writes, enumerating the keys and values of large
// keys, and many values written into one key. Each prints its time per key and "ratio": that
// time over the smallest size's (1 is linear).
#include <benchmark/benchmark.h>

#include "Scaling.h"
#include "SettingsFolder.h"

#include <rtl/Registry.h>
#include <rtl/StringList.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Settings() { return bench::SettingsFolder("bench_registry"); }

std::string StoreFile() { return Settings() + "/registry/HKEY_CLASSES_ROOT.reg"; }

// A classes store of about `keys` keys as a machine with many controls has: classes with
// their server, ProgID, type library and version keys, each with a default value.
void MakeStore(int keys) {
  fs::create_directories(Settings() + "/registry");
  std::ofstream out(StoreFile(), std::ios::binary);
  out << "COLLECTION REGISTRY 1\nK\nK\tCLSID\n";
  std::size_t count = 2;
  char guid[64];
  for (int c = 0; c < keys / 6; ++c) {
    std::snprintf(guid, sizeof guid, "{%08X-1E2B-4C3D-8A9F-%012X}", c * 2654435761u, c);
    std::string k = std::string("K\tCLSID\t") + guid;
    out << k << "\nV\t\t1\tSample control class number " << c << " of the collection's sample library\n";
    out << k << "\tInprocServer32\nV\t\t1\t/opt/collection/lib/controls/sample-library/SAMPLE" << c << ".DLL\n";
    out << "V\tThreadingModel\t1\tApartment\n";
    out << k << "\tProgID\nV\t\t1\tSample.Control." << c << "\n";
    out << k << "\tTypeLib\nV\t\t1\t" << guid << "\n";
    out << k << "\tVersion\nV\t\t1\t1.0\n";
    out << k << "\tMiscStatus\nV\t\t1\t131473\n";
    count += 13;
  }
  out << "END\t" << count << "\n";
}

std::string BinDir() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

double RunSeconds(const std::string& command) {
  auto t0 = std::chrono::steady_clock::now();
  int rc = std::system(command.c_str());
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (rc != 0) std::fprintf(stderr, "failed (%d): %s\n", rc, command.c_str());
  return s;
}

std::string Regsvr(bool unregister) {
  return BinDir() + "/regsvr " + (unregister ? "-u " : "") + BinDir() + "/DRENNIC.DLL > /dev/null";
}

void BM_RegsvrRegister(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  MakeStore(keys);
  double total = 0;
  for (auto _ : state) {
    double s = RunSeconds(Regsvr(false));
    state.SetIterationTime(s);
    total += s;
    RunSeconds(Regsvr(true));
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(StoreFile())) / 1e6;
  bench::ReportScaling(state, "register", keys, total);
}
BENCHMARK(BM_RegsvrRegister)->Arg(3000)->Arg(30000)->Arg(300000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RegsvrUnregister(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  MakeStore(keys);
  double total = 0;
  for (auto _ : state) {
    RunSeconds(Regsvr(false));
    double s = RunSeconds(Regsvr(true));
    state.SetIterationTime(s);
    total += s;
  }
  bench::ReportScaling(state, "unregister", keys, total);
}
BENCHMARK(BM_RegsvrUnregister)->Arg(3000)->Arg(30000)->Arg(300000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A registration's writes in this process: 40 keys with a value each, one batch, from a store
// this process has not read yet (so the store is read once and written once).
void BM_BatchOfARegistration(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  double total = 0;
  for (auto _ : state) {
    MakeStore(keys);
    auto t0 = std::chrono::steady_clock::now();
    TRegistryBatch batch;
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    for (int i = 0; i < 40; ++i) {
      reg.OpenKey("\\CLSID\\{BENCH}\\Key" + std::to_string(i), true);
      reg.WriteString("", "value " + std::to_string(i));
    }
    if (!batch.Commit()) state.SkipWithError(batch.Error().c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
  }
  bench::ReportScaling(state, "batch", keys, total);
}
BENCHMARK(BM_BatchOfARegistration)->Arg(3000)->Arg(30000)->Arg(300000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One key with n values written in a batch, then its value names and every value read; and
// one key with n subkeys made in a batch, then its subkey names.
void BM_ManyValuesInOneKey(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double total = 0;
  for (auto _ : state) {
    fs::remove(Settings() + "/registry/HKEY_CURRENT_USER.reg");
    auto t0 = std::chrono::steady_clock::now();
    TRegistry reg;
    {
      TRegistryBatch batch;
      reg.OpenKey("\\Wide", true);
      for (int i = 0; i < n; ++i) reg.WriteInteger("Value" + std::to_string(i), i);
      batch.Commit();
    }
    TStringList names;
    reg.GetValueNames(&names);
    long long sum = 0;
    for (int i = 0; i < names.GetCount(); ++i) sum += reg.ReadInteger(names.GetStrings(i));
    benchmark::DoNotOptimize(sum);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
  }
  bench::ReportScaling(state, "values", n, total);
}
BENCHMARK(BM_ManyValuesInOneKey)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// One key of n values, every value deleted one by one in a batch (as a settings section is
// cleared a value at a time), then the key's value names read.
void BM_DeleteEveryValue(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double total = 0;
  for (auto _ : state) {
    fs::remove(Settings() + "/registry/HKEY_CURRENT_USER.reg");
    TRegistry reg;
    {
      TRegistryBatch batch;
      reg.OpenKey("\\Emptied", true);
      for (int i = 0; i < n; ++i) reg.WriteInteger("Value" + std::to_string(i), i);
      batch.Commit();
    }
    auto t0 = std::chrono::steady_clock::now();
    {
      TRegistryBatch batch;
      for (int i = 0; i < n; ++i) reg.DeleteValue("Value" + std::to_string(i));
      batch.Commit();
    }
    TStringList names;
    reg.GetValueNames(&names);
    benchmark::DoNotOptimize(names.GetCount());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
  }
  bench::ReportScaling(state, "deleted values", n, total);
}
BENCHMARK(BM_DeleteEveryValue)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ManySubkeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double total = 0;
  for (auto _ : state) {
    fs::remove(Settings() + "/registry/HKEY_CURRENT_USER.reg");
    auto t0 = std::chrono::steady_clock::now();
    TRegistry reg;
    {
      TRegistryBatch batch;
      for (int i = 0; i < n; ++i) reg.CreateKey("\\Tall\\Key" + std::to_string(i));
      batch.Commit();
    }
    reg.OpenKey("\\Tall", false);
    TStringList names;
    reg.GetKeyNames(&names);
    std::size_t found = 0;
    for (int i = 0; i < names.GetCount(); ++i) found += reg.KeyExists(names.GetStrings(i));
    benchmark::DoNotOptimize(found);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
  }
  bench::ReportScaling(state, "subkeys", n, total);
}
BENCHMARK(BM_ManySubkeys)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
