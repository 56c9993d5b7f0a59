// The database engine against raw SQLite on the same file, on tables made by the sqlite3
// tool: Items(ID primary key, Name, Qty, Price) of 100,000, 1,000,000 and (for the grid)
// 10,000,000 rows. Each benchmark prints its figure beside its yardstick:
//   - open plus a full scan against a plain sqlite3_step loop over the same query
//     (counter "ratio", goal: at most 1.5); open and close alone; the scan alone;
//   - open plus the first 30 records shown in a data grid (goal: under 50 ms for 1,000,000
//     rows, no slower for 10,000,000);
//   - the memory an open cursor adds, from the process's peak resident size, measured in a
//     child process (counter "added_MB", goal: under 32 whatever the size);
//   - key positioning (FindKey, FindNearest) growing logarithmically with the table size,
//     beside an indexed SELECT ... LIMIT 1 on the same file (counter "ratio"): tables up to
//     16 MB of records are searched in memory after the first search, larger ones by SQLite;
//   - the grid scrolled row by row, its scroll bar kept up to date (per-row cost).
// COLLECTION_DB_CURSORS=snapshot runs the same on cursors that read the whole table at open.
#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <db/DBTables.h>
#include <dbctrls/DBGrids.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Fixture {
  std::string dir;
  std::string file;
};

// One database folder per table size, made once by the sqlite3 tool.
const Fixture& TableOf(int rows) {
  static std::map<int, Fixture> made;
  auto it = made.find(rows);
  if (it != made.end()) return it->second;
  // Kept for the whole run and removed at exit (never destroyed before the exit handler).
  static const std::string& root = *[] {
    char tmpl[] = "/tmp/bench_db-XXXXXX";
    auto* r = new std::string(::mkdtemp(tmpl));
    ::setenv("COLLECTION_SETTINGS_ROOT", (*r + "/settings").c_str(), 1);
    static std::string* keep = r;
    std::atexit([] { std::filesystem::remove_all(*keep); });
    return r;
  }();
  Fixture f;
  f.dir = root + "/rows" + std::to_string(rows);
  std::filesystem::create_directories(f.dir);
  f.file = f.dir + "/database.sqlite";
  std::string sql =
      "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
      "CREATE TABLE Items (ID INTEGER, Name VARCHAR(30), Qty INTEGER, Price FLOAT, PRIMARY KEY (ID));"
      "CREATE TABLE Probe (ID INTEGER PRIMARY KEY); INSERT INTO Probe VALUES (1);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) + ") "
      "INSERT INTO Items SELECT i * 2, 'Item ' || abs(random() % 1000000), abs(random() % 1000), "
      "abs(random() % 100000) / 100.0 FROM n;";
  std::string cmd = "sqlite3 -batch '" + f.file + "' \"" + sql + "\" >/dev/null";
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "bench_db: the sqlite3 tool is needed (apt-get install sqlite3)\n");
    std::exit(1);
  }
  return made[rows] = f;
}

// The yardstick: every column of every row of the same query, stepped by SQLite alone.
double RawScanSeconds(const Fixture& f) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(f.file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  auto t0 = Clock::now();
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid, ID, Name, Qty, Price FROM Items ORDER BY ID", -1, &s, nullptr);
  long long sum = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    sum += sqlite3_column_int(s, 1) + sqlite3_column_int(s, 3) + sqlite3_column_bytes(s, 2);
    sum += static_cast<long long>(sqlite3_column_double(s, 4));
    benchmark::DoNotOptimize(sqlite3_column_text(s, 2));
  }
  sqlite3_finalize(s);
  auto t1 = Clock::now();
  sqlite3_close(db);
  benchmark::DoNotOptimize(sum);
  return Seconds(t0, t1);
}

long long ScanTable(TTable& t) {
  TField* id = t.FieldByName("ID");
  TField* name = t.FieldByName("Name");
  TField* qty = t.FieldByName("Qty");
  TField* price = t.FieldByName("Price");
  long long sum = 0;
  for (t.First(); !t.GetEOF(); t.Next()) {
    sum += id->GetAsInteger() + qty->GetAsInteger() + static_cast<long long>(name->GetAsString().size());
    sum += static_cast<long long>(price->GetAsFloat());
  }
  return sum;
}

void BM_RawSqliteScan(benchmark::State& state) {
  const Fixture& f = TableOf(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(RawScanSeconds(f));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawSqliteScan)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Open, read every field of every record from first to last, close: what a report or an
// export does. Each iteration also times the raw loop, so the ratio is taken side by side.
// The database stays connected (a one-row table held open), as the raw loop's connection is
// opened outside its timing.
void BM_TableOpenAndScan(benchmark::State& state) {
  const Fixture& f = TableOf(static_cast<int>(state.range(0)));
  TTable connected(nullptr);
  connected.SetDatabaseName(f.dir);
  connected.SetTableName("Probe");
  connected.Open();
  TTable t(nullptr);
  t.SetDatabaseName(f.dir);
  t.SetTableName("Items");
  double engine = 0, raw = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    t.Open();
    benchmark::DoNotOptimize(ScanTable(t));
    t.Close();
    double e = Seconds(t0, Clock::now());
    state.SetIterationTime(e);
    engine += e;
    raw += RawScanSeconds(f);
  }
  state.counters["raw_ms"] = raw * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = engine / raw;
  state.counters["goal_ratio"] = 1.5;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TableOpenAndScan)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Open and close alone: what opening costs before any record is read.
void BM_TableOpenClose(benchmark::State& state) {
  const Fixture& f = TableOf(static_cast<int>(state.range(0)));
  TTable t(nullptr);
  t.SetDatabaseName(f.dir);
  t.SetTableName("Items");
  for (auto _ : state) {
    t.Open();
    t.Close();
  }
}
BENCHMARK(BM_TableOpenClose)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The scan alone on an open table.
void BM_TableScan(benchmark::State& state) {
  const Fixture& f = TableOf(static_cast<int>(state.range(0)));
  TTable t(nullptr);
  t.SetDatabaseName(f.dir);
  t.SetTableName("Items");
  t.Open();
  for (auto _ : state) benchmark::DoNotOptimize(ScanTable(t));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TableScan)->Arg(100000)->Unit(benchmark::kMillisecond);

// Records typed into a table one by one (Append, four fields set, Post), 1,000 to 100,000
// of them into a table that starts with one; every second one with an ID below the others
// (it goes first in key order), and the table shown in a data grid meanwhile, as data entry
// with the grid open does. Goal: the cost per record independent of the records already there.
// The table sits in a memory-backed folder (/dev/shm where there is one), so that the disk's
// flush per record does not hide the engine's own cost.
void BM_TableAppend(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Fixture& seed = TableOf(1);
  win::TestDriver driver(1024, 768);
  Application->Initialize();
  bench::ScalingClock clock;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = std::filesystem::is_directory("/dev/shm")
                                ? "/dev/shm/bench_db-append-" + std::to_string(::getpid())
                                : seed.dir + "-append";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(seed.file, dir + "/database.sqlite");
    auto* form = new TForm(Application);
    form->SetBounds(0, 0, 800, 600);
    TTable t(nullptr);
    t.SetDatabaseName(dir);
    t.SetTableName("Items");
    t.Open();
    TDataSource source(nullptr);
    source.SetDataSet(&t);
    auto* grid = new TDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 780, 560);
    grid->SetDataSource(&source);
    form->Show();
    driver.RunUntilIdle();
    TField* id = t.FieldByName("ID");
    TField* name = t.FieldByName("Name");
    TField* qty = t.FieldByName("Qty");
    TField* price = t.FieldByName("Price");
    state.ResumeTiming();
    clock.Start();
    for (int i = 0; i < count; ++i) {
      t.Append();
      id->SetAsInteger(i % 2 ? -i : 10 + i);
      name->SetAsString("Item " + std::to_string(i));
      qty->SetAsInteger(i % 1000);
      price->SetAsFloat(i / 100.0);
      t.Post();
    }
    driver.RunUntilIdle();
    clock.Stop();
    state.PauseTiming();
    if (t.GetRecordCount() != count + 1) state.SkipWithError("records lost");
    delete form;
    t.Close();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  bench::ReportScaling(state, "append", count, clock.Seconds());
}
BENCHMARK(BM_TableAppend)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- A data grid over the table ------------------------------------------------------------

struct GridBench {
  std::unique_ptr<win::TestDriver> driver;
  TForm* form = nullptr;
  TDBGrid* grid = nullptr;
  std::unique_ptr<TTable> table;
  std::unique_ptr<TDataSource> source;
  GridBench() {
    driver = std::make_unique<win::TestDriver>(1024, 900);
    Application->Initialize();
    form = new TForm(Application);
    form->SetBounds(0, 0, 700, 800);
    table = std::make_unique<TTable>(nullptr);
    table->SetTableName("Items");
    source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(table.get());
    grid = new TDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 680, 31 * grid->GetDefaultRowHeight() + 8);  // the title and 30 rows
    grid->SetDataSource(source.get());
    form->Show();
  }
  ~GridBench() {
    delete form;
    source.reset();
    table.reset();
    driver.reset();
  }
  void Show(const Fixture& f) {
    table->Close();
    table->SetDatabaseName(f.dir);
    table->Open();
    grid->Update();
  }
};

GridBench& Grid() {
  static GridBench bench;
  return bench;
}

// Open, then the first 30 records read and painted in the grid.
void BM_GridOpenFirst30(benchmark::State& state) {
  const Fixture& f = TableOf(static_cast<int>(state.range(0)));
  GridBench& b = Grid();
  for (auto _ : state) {
    b.table->Close();
    b.table->SetDatabaseName(f.dir);
    b.table->Open();
    b.grid->Update();
  }
  state.counters["rows_shown"] = b.grid->GetDataLink()->GetRecordCount();
  state.counters["goal_ms"] = 50;
  b.table->Close();
}
BENCHMARK(BM_GridOpenFirst30)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The grid moved down one row at a time (its scroll bar kept up to date), from the top.
void BM_GridScrollByRow(benchmark::State& state) {
  const Fixture& f = TableOf(static_cast<int>(state.range(0)));
  GridBench& b = Grid();
  b.Show(f);
  for (auto _ : state) {
    b.table->Next();
    if (b.table->GetEOF()) b.table->First();
    b.grid->Update();
  }
  b.table->Close();
}
BENCHMARK(BM_GridScrollByRow)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// ---- Memory ------------------------------------------------------------------------------

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  std::size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n + 1);
  return 0;
}

// In a fresh process (started from this program, so that its peak resident size owes
// nothing to the benchmarks before): the session and the database made ready by opening a
// one-row table, then Items opened, scanned to the end, positioned by key in the middle and
// at the last record. The figure is the peak minus the resident size before the open.
long CursorMemoryKb(const std::string& dir, int rows) {
  {
    TTable probe(nullptr);
    probe.SetDatabaseName(dir);
    probe.SetTableName("Probe");
    probe.Open();
    probe.Close();
  }
  std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
  long before = StatusKb("VmRSS:");
  TTable t(nullptr);
  t.SetDatabaseName(dir);
  t.SetTableName("Items");
  t.Open();
  benchmark::DoNotOptimize(ScanTable(t));
  t.FindKey({rows});
  t.Last();
  return StatusKb("VmHWM:") - before;
}

void BM_CursorPeakMemory(benchmark::State& state) {
  const Fixture& f = TableOf(static_cast<int>(state.range(0)));
  double added = 0;
  for (auto _ : state) {
    std::string cmd = "/proc/" + std::to_string(::getpid()) + "/exe --cursor-memory '" + f.dir + "' " +
                      std::to_string(state.range(0));
    FILE* p = ::popen(cmd.c_str(), "r");
    long kb = -1;
    if (!p || std::fscanf(p, "%ld", &kb) != 1) state.SkipWithError("the measuring process failed");
    if (p) ::pclose(p);
    added = static_cast<double>(kb) / 1024.0;
  }
  state.counters["added_MB"] = added;
  state.counters["goal_MB"] = 32;
}
// 220,000 rows is just under what a cursor reads whole for key searches (16 MB of records
// and their row entries): the largest table a cursor holds in memory.
BENCHMARK(BM_CursorPeakMemory)->Arg(100000)->Arg(220000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Key positioning ---------------------------------------------------------------------

// FindKey (exact) and FindNearest (a key between two stored ones) on tables of growing
// size; the raw yardstick is an indexed SELECT ... LIMIT 1 on the same file.
double RawSeekSeconds(const Fixture& f, int rows, int count) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(f.file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid, ID, Name, Qty, Price FROM Items WHERE ID >= ? ORDER BY ID LIMIT 1", -1, &s, nullptr);
  std::mt19937 rng(3);
  auto t0 = Clock::now();
  for (int i = 0; i < count; ++i) {
    sqlite3_bind_int(s, 1, static_cast<int>(rng() % static_cast<unsigned>(rows)) * 2 + 1);
    benchmark::DoNotOptimize(sqlite3_step(s));
    sqlite3_reset(s);
  }
  auto t1 = Clock::now();
  sqlite3_finalize(s);
  sqlite3_close(db);
  return Seconds(t0, t1) / count;
}

template <bool Nearest>
void KeySearch(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  const Fixture& f = TableOf(rows);
  TTable t(nullptr);
  t.SetDatabaseName(f.dir);
  t.SetTableName("Items");
  t.Open();
  std::mt19937 rng(Nearest ? 3 : 2);
  auto t0 = Clock::now();
  for (auto _ : state) {
    if (Nearest) {
      t.FindNearest({static_cast<int>(rng() % static_cast<unsigned>(rows)) * 2 + 1});
    } else {
      int key = static_cast<int>(rng() % static_cast<unsigned>(rows) + 1) * 2;
      benchmark::DoNotOptimize(t.FindKey({key}));
    }
  }
  double each = Seconds(t0, Clock::now()) / static_cast<double>(state.iterations());
  double raw = RawSeekSeconds(f, rows, 20000);
  state.counters["raw_us"] = raw * 1e6;
  state.counters["ratio"] = each / raw;
  state.SetComplexityN(rows);
}

void BM_FindKey(benchmark::State& state) { KeySearch<false>(state); }
BENCHMARK(BM_FindKey)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oLogN);

void BM_FindNearest(benchmark::State& state) { KeySearch<true>(state); }
BENCHMARK(BM_FindNearest)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oLogN);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--cursor-memory") {
    std::printf("%ld\n", CursorMemoryKb(argv[2], std::atoi(argv[3])));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
