// The backup archive on /usr/include against `tar czf` (gzip -6): throughput (bytes/s of
// original data) and ratio (archive bytes / original bytes) for backup and restore; the block
// packer against `gzip -6` on the same bytes; Blowfish against `openssl speed bf-cbc`.
// Goals: packing at least as fast as gzip -6; Blowfish at least 80 % of OpenSSL's bf-cbc.
#include <backup/BackupPack.h>
#include <backup/Blowunit.h>
#include <backup/Zorbeck.h>
#include <rtl/StringList.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const Tree = "/usr/include";

// Folders under the temporary folder, removed again when the program ends.
std::string TempFolder(const std::string& name) {
  static struct Cleanup {
    std::vector<std::string> paths;
    ~Cleanup() {
      std::error_code ec;
      for (const auto& p : paths) fs::remove_all(p, ec);
    }
  } cleanup;
  std::string path = fs::temp_directory_path().string() + "/bench_backup_" + name;
  std::error_code ec;
  fs::remove_all(path, ec);
  fs::create_directories(path);
  cleanup.paths.push_back(path);
  return path;
}

std::uint64_t TreeBytes(const std::string& root) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) total += it->file_size(ec);
  return total;
}

std::uint64_t FolderBytes(const std::string& root) { return TreeBytes(root); }

// Seconds of the last timed run of each case, so the end of the run can set each beside its
// yardstick.
std::map<std::string, double> lastSeconds;

// Runs set beside tar's are repeated, taking turns with tar, and the fastest run of each is
// compared: on a shared machine a single run mostly measures what else runs.
void KeepFastest(const std::string& name, double s) {
  auto it = lastSeconds.find(name);
  if (it == lastSeconds.end() || s < it->second) lastSeconds[name] = s;
}

double Seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The tree's bytes (as the archive sees them) read once for the in-memory benchmarks.
const std::string& TreeData() {
  static std::string data = [] {
    std::string all;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(Tree, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      all += s.str();
      if (all.size() > (64u << 20)) break;
    }
    return all;
  }();
  return data;
}

// Backups, packed or not, enciphered or not. The packed plain one takes turns with `tar czf`
// of the same tree (three runs each, the fastest of each compared), so that both meet the
// same load on a shared machine.
void BackupArchive(benchmark::State& state) {
  const std::uint64_t total = TreeBytes(Tree);
  const bool yardstick = state.range(0) != 0 && state.range(1) == 0;
  double stored = 0, tarStored = 0;
  for (auto _ : state) {
    std::string out = TempFolder("arch");
    TZorbeck z(nullptr);
    z.SetLanguage(English);
    z.SetCompression(state.range(0) != 0);
    z.SetEncryption(state.range(1) != 0);
    z.SetEncryptionKey("benchmark key");
    z.GetFilesToBackup()->Add(std::string(Tree) + "/*.* /S");
    z.SetBackupOn(out);
    double s = Seconds([&] { z.RunBackup(); });
    state.SetIterationTime(s);
    KeepFastest("backup" + std::to_string(state.range(0)) + std::to_string(state.range(1)), s);
    stored = static_cast<double>(FolderBytes(out));
    if (yardstick) {
      std::string tar = TempFolder("tar");
      const std::string command = "tar czf " + tar + "/a.tgz -C / usr/include 2>/dev/null";
      KeepFastest("tarczf", Seconds([&] { std::system(command.c_str()); }));
      tarStored = static_cast<double>(fs::file_size(tar + "/a.tgz"));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(total) * state.iterations());
  state.counters["ratio"] = stored / static_cast<double>(total);
  if (yardstick) {
    state.counters["tar_bytes_per_second"] = static_cast<double>(total) / lastSeconds["tarczf"];
    state.counters["tar_ratio"] = tarStored / static_cast<double>(total);
  }
}
BENCHMARK(BackupArchive)->ArgNames({"packed", "encrypted"})->Args({1, 0})->Args({1, 1})->Args({0, 0})
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A restore of the archive against tar's of the same tree: tar xzf of a gzip-packed tar for
// the packed archive, tar xf of a plain tar for the unpacked one. The two take turns, five
// runs each, so that both meet the same load on a shared machine, and the fastest run of each
// is compared. With "over" both restore over the tree a restore made before (each file
// replaced, its data on the disk before it replaces the one there).
void RestoreArchive(benchmark::State& state) {
  const bool packed = state.range(0) != 0, over = state.range(1) != 0;
  const std::uint64_t total = TreeBytes(Tree);
  std::string arch = TempFolder("rarch");
  TZorbeck z(nullptr);
  z.SetLanguage(English);
  z.SetCompression(packed);
  z.GetFilesToBackup()->Add(std::string(Tree) + "/*.* /S");
  z.SetBackupOn(arch);
  z.RunBackup();
  std::string tarFolder = TempFolder("tar2");
  std::string tarFile = tarFolder + (packed ? "/a.tgz" : "/a.tar");
  std::system(((packed ? "tar czf " : "tar cf ") + tarFile + " -C / usr/include 2>/dev/null").c_str());
  const std::string key = std::to_string(state.range(0)) + (over ? "over" : "");
  for (auto _ : state) {
    std::string out = TempFolder("restore");
    z.SetRedirectRestore(true);
    z.SetRestoreTo(out + "/");
    z.SetOverwrite(true);
    if (over) z.RunRestore();
    double s = Seconds([&] { z.RunRestore(); });
    state.SetIterationTime(s);
    KeepFastest("restore" + key, s);
    out = TempFolder("untar");
    if (over) std::system(((packed ? "tar xzf " : "tar xf ") + tarFile + " -C " + out).c_str());
    KeepFastest("untar" + key, Seconds([&] {
                  std::system(((packed ? "tar xzf " : "tar xf ") + tarFile + " -C " + out).c_str());
                }));
  }
  state.SetBytesProcessed(static_cast<int64_t>(total) * state.iterations());
  state.counters["ratio"] = static_cast<double>(FolderBytes(arch)) / static_cast<double>(total);
  state.counters["tar_bytes_per_second"] = static_cast<double>(total) / lastSeconds["untar" + key];
}
BENCHMARK(RestoreArchive)->ArgNames({"packed", "over"})->Args({1, 0})->Args({0, 0})->Args({1, 1})
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);


// The packer alone, 4096-byte blocks in memory.
void PackBlocks(benchmark::State& state) {
  const std::string& data = TreeData();
  TBlockPacker packer;
  std::vector<std::uint8_t> out(PackOutputMax);
  std::uint64_t packedBytes = 0;
  for (auto _ : state) {
    packedBytes = 0;
    for (std::size_t at = 0; at + PackBlockMax <= data.size(); at += PackBlockMax) {
      std::uint16_t n = 0;
      packer.PackBlock(reinterpret_cast<const std::uint8_t*>(data.data()) + at, PackBlockMax, out.data(), n);
      packedBytes += n < PackBlockMax ? n : PackBlockMax;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(data.size()) * state.iterations());
  state.counters["ratio"] = static_cast<double>(packedBytes) / static_cast<double>(data.size());
}
BENCHMARK(PackBlocks)->Unit(benchmark::kMillisecond);

void UnpackBlocks(benchmark::State& state) {
  const std::string& data = TreeData();
  TBlockPacker packer;
  std::vector<std::vector<std::uint8_t>> packed;
  std::vector<std::uint8_t> out(PackOutputMax), back(PackBlockMax);
  for (std::size_t at = 0; at + PackBlockMax <= data.size(); at += PackBlockMax) {
    std::uint16_t n = 0;
    packer.PackBlock(reinterpret_cast<const std::uint8_t*>(data.data()) + at, PackBlockMax, out.data(), n);
    packed.emplace_back(out.begin(), out.begin() + n);
  }
  for (auto _ : state)
    for (const auto& p : packed) {
      std::uint16_t m = 0;
      packer.UnpackBlock(p.data(), static_cast<std::uint16_t>(p.size()), back.data(), PackBlockMax, m);
    }
  state.SetBytesProcessed(static_cast<int64_t>(packed.size() * PackBlockMax) * state.iterations());
}
BENCHMARK(UnpackBlocks)->Unit(benchmark::kMillisecond);

// gzip -6 over the same bytes, as an outside program reading a file.
void Gzip6(benchmark::State& state) {
  const std::string& data = TreeData();
  std::string folder = TempFolder("gzip");
  {
    std::ofstream f(folder + "/data", std::ios::binary);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  for (auto _ : state) {
    double s = Seconds([&] { std::system(("gzip -6 -c " + folder + "/data > " + folder + "/data.gz").c_str()); });
    state.SetIterationTime(s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(data.size()) * state.iterations());
  state.counters["ratio"] = static_cast<double>(fs::file_size(folder + "/data.gz")) / static_cast<double>(data.size());
}
BENCHMARK(Gzip6)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Blowfish through the component, 4096-byte byte arrays with the schedule prepared once.
void BlowfishComponent(benchmark::State& state) {
  TBlowFish bf(nullptr);
  bf.SetKey("benchmark key 16");
  bf.SetIVector("12345678");
  bf.SetCipherMode(static_cast<TCipherMode>(state.range(0)));
  bf.SetInputType(SourceByteArray);
  std::vector<std::uint8_t> in(4096, 0x5A), out(4096 + 8);
  bf.InputBuffer = in.data();
  bf.OutputBuffer = out.data();
  bf.SetInputLength(4096);
  bf.EncryptInput(false);
  for (auto _ : state) {
    bf.SetInputLength(4096);
    bf.EncryptInput(true);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(4096 * state.iterations());
}
BENCHMARK(BlowfishComponent)->ArgName("mode")->Arg(ECBMode)->Arg(CBCMode);

// OpenSSL's own figure for bf-cbc on 8192-byte blocks, in bytes per second.
void OpensslBfCbc(benchmark::State& state) {
  double rate = 0;
  for (auto _ : state) {
    FILE* p = popen("openssl speed -provider legacy -provider default -seconds 2 -bytes 8192 bf-cbc 2>/dev/null | tail -1", "r");
    char line[512] = {};
    if (p) {
      if (!fgets(line, sizeof line, p)) line[0] = 0;
      pclose(p);
    }
    // "blowfish   135099.73k"
    std::istringstream s(line);
    std::string name, value;
    s >> name >> value;
    if (!value.empty() && value.back() == 'k') rate = std::atof(value.c_str()) * 1000;
    state.SetIterationTime(1);
  }
  state.counters["openssl_bytes_per_second"] = rate;
}
BENCHMARK(OpensslBfCbc)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Throughput against the yardstick: above 1 is faster than it.
  auto side = [](const char* ours, const char* yardstick, const char* label) {
    if (lastSeconds.count(ours) && lastSeconds.count(yardstick) && lastSeconds[ours] > 0)
      std::printf("%s: %.2fx the yardstick's throughput\n", label, lastSeconds[yardstick] / lastSeconds[ours]);
  };
  side("backup10", "tarczf", "backup, packed, vs tar czf");
  side("restore1", "untar1", "restore, packed, vs tar xzf");
  side("restore0", "untar0", "restore, unpacked, vs tar xf");
  side("restore1over", "untar1over", "restore over the tree, packed, vs tar xzf over it");
  // The figures mean little without the machine's load beside them.
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, f)) std::printf("load average: %s", line);
    std::fclose(f);
  }
  return 0;
}
