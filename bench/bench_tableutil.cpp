// The table-utility library on a generated 1,000,000-row table of the engine's type: verify
// against SQLite's own PRAGMA integrity_check, rebuild (with packing) against VACUUM INTO
// (goals: within 2x of each), and the cost of progress reports (goal: under 10 %). The same
// table with one leaf page in its middle overwritten: verify and rebuild within 3x of the
// intact table's. Verify and rebuild of 10,000 to 1,000,000 rows, intact and damaged, with
// their cost per row beside its ratio to the smallest table's (goal: near 1).
#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <db/Dbi.h>
#include <tutil/TUtil.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Compares the table utility's verify and rebuild with SQLite's own commands on generated tables.
// Intact and damaged master files are made on first demand, cached by row count, and copied into
// working folders so that the benchmarks never touch the masters. The registered functions mostly
// just choose progress, damage and size, then hand over to Verify or Rebuild, which time the call
// and check its result. Progress runs share one global counter and one registered callback, so
// each run resets the counter and takes the callback off again before it returns.
constexpr int kRows = 1000000;

// The folder every benchmark works in, removed at the end.
const std::string& Root() {
  // Runs once, on the first call. The string is on the heap and never freed, so it can still be
  // read while the program is shutting down.
  static const std::string& root = *[] {
    char tmpl[] = "/tmp/bench_tableutil-XXXXXX";
    auto* r = new std::string(::mkdtemp(tmpl));
    ::setenv("COLLECTION_SETTINGS_ROOT", (*r + "/settings").c_str(), 1);
    // atexit takes a plain function pointer, so its lambda can capture nothing and reaches the
    // path through this static.
    static std::string* keep = r;
    std::atexit([] { std::filesystem::remove_all(*keep); });
    return r;
  }();
  return root;
}

// BIG(Id primary key, Name, Amount, Code) of `rows` rows with an index on Code, made once
// with SQLite.
const std::string& Master(int rows = kRows) {
  // A map's elements stay where they are when others are added, so references returned for one row
  // count remain valid after another size is built.
  static std::map<int, std::string> made;
  auto it = made.find(rows);
  if (it != made.end()) return it->second;
  std::string dir = Root() + "/master-" + std::to_string(rows);
  std::filesystem::create_directories(dir);
  std::string f = dir + "/database.sqlite";
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  // Codes repeat every 50,000 rows: row 3 is (3, 'Name 3', 0.75, 'C00003') and row 50,001 has
  // 'C00001' again, so 1,000,000 rows give 20 per code while 10,000 rows are all distinct. One
  // transaction without a journal keeps the setup short, and the index is built after the rows are
  // in.
  sqlite3_exec(db,
               ("PRAGMA journal_mode=OFF; BEGIN;"
                "CREATE TABLE __dbe_tables (name TEXT PRIMARY KEY, tabletype TEXT);"
                "CREATE TABLE __dbe_indexes (name TEXT PRIMARY KEY, tablename TEXT, outofdate INTEGER DEFAULT 0);"
                "CREATE TABLE BIG (Id INTEGER, Name VARCHAR(40), Amount FLOAT, Code VARCHAR(8), PRIMARY KEY (Id));"
                "INSERT INTO __dbe_tables VALUES ('BIG', 'PALVRIN');"
                "INSERT INTO __dbe_indexes VALUES ('BIG$ByCode', 'BIG', 0);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) + ")"
                " INSERT INTO BIG SELECT i, 'Name ' || i, i * 0.25, printf('C%05d', i % 50000) FROM n;"
                "CREATE INDEX \"BIG$ByCode\" ON BIG (Code);"
                "COMMIT;").c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return made[rows] = f;
}

// The master with one leaf page of BIG in the middle of the table overwritten (found through
// dbstat, as an outside tool would find it).
const std::string& DamagedMaster(int rows = kRows) {
  static std::map<int, std::string> made;
  if (made.count(rows)) return made[rows];
  {
    auto* f = new std::string(Root() + "/damaged-" + std::to_string(rows) + ".sqlite");
    // Works on a copy, because the intact benchmarks use the same master.
    std::filesystem::copy_file(Master(rows), *f, std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    sqlite3_open(f->c_str(), &db);
    sqlite3_stmt* s = nullptr;
    // Ordering by path follows the b-tree, so the middle entry is the middle of the key range
    // wherever that page lies in the file. The name filter leaves out the index, which dbstat
    // lists under its own name.
    sqlite3_prepare_v2(db, "SELECT pageno, (SELECT page_size FROM pragma_page_size) FROM dbstat WHERE name='BIG' AND pagetype='leaf' ORDER BY path", -1, &s, nullptr);
    std::vector<std::pair<long, long>> leaves;
    while (sqlite3_step(s) == SQLITE_ROW) leaves.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)});
    sqlite3_finalize(s);
    // Closed before the file is written directly, so that no connection has the page open or
    // cached.
    sqlite3_close(db);
    auto [page, size] = leaves[leaves.size() / 2];
    std::vector<unsigned char> junk(static_cast<std::size_t>(size));
    // A fixed seed gives the same junk in every run. Bits 16 to 23 are taken because the low bits
    // of such a generator repeat quickly; the first byte comes out as 129, which is none of
    // SQLite's b-tree page types (2, 5, 10, 13).
    unsigned x = 51;
    for (auto& b : junk) b = static_cast<unsigned char>((x = x * 1103515245 + 12345) >> 16);
    // "r+b" overwrites in place; a "w" mode would empty the file first.
    std::FILE* out = std::fopen(f->c_str(), "r+b");
    // SQLite counts pages from 1, so with 4,096-byte pages page 3 starts at byte 8,192.
    std::fseek(out, (page - 1) * size, SEEK_SET);
    std::fwrite(junk.data(), 1, junk.size(), out);
    std::fclose(out);
    made[rows] = *f;
    delete f;
  }
  return made[rows];
}

// A fresh copy of the master table's folder (or of the damaged one).
std::string Copy(const std::string& name, bool damaged = false, int rows = kRows) {
  std::string dir = Root() + "/" + name;
  std::filesystem::create_directories(dir);
  // Overwriting lets a caller reuse a folder name and start again from the master's content,
  // whatever an earlier run did to the file.
  std::filesystem::copy_file(damaged ? DamagedMaster(rows) : Master(rows), dir + "/database.sqlite",
                             std::filesystem::copy_options::overwrite_existing);
  return dir;
}

// A new connection in each iteration keeps one pass from profiting from the previous one's page
// cache; opening and closing are part of the measured time.
void BM_SqliteIntegrityCheck(benchmark::State& state) {
  std::string dir = Copy("sqlite");
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/database.sqlite").c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
}

int g_reports = 0;
// Only counts the calls and leaves the progress data unread, so the difference from a run without
// it is the cost of reporting.
CBRType Count(CBType, std::uintptr_t, void*) {
  ++g_reports;
  return cbrUSEDEF;
}

void Verify(benchmark::State& state, bool progress, bool damaged = false, int rows = kRows) {
  std::string dir = Copy("verify", damaged, rows);
  // The registered buffer lives on this stack frame, which is why the callback has to be removed
  // before the function returns.
  Byte buffer[TU_PROGRESS_SIZE];
  if (progress) DbiRegisterCallBack(nullptr, cbGENPROGRESS, 1, sizeof buffer, buffer, &Count);
  g_reports = 0;
  Word h = 0;
  TUInit(&h);
  bench::ScalingClock clock;
  for (auto _ : state) {
    // Starts at a value that neither check below accepts, so a call that leaves it unset cannot
    // pass as an intact table.
    Integer level = -1;
    clock.Start();
    const DBIResult verified = TUVerifyTable(h, (dir + "/BIG").c_str(), "Palvrin", nullptr, nullptr, 0, &level);
    clock.Stop();
    // Damage is expected in the level and not in the return code: both cases must return
    // DBIERR_NONE, with level 4 for the overwritten page and 0 for the intact table.
    if (verified != DBIERR_NONE || level != (damaged ? 4 : 0)) state.SkipWithError("verify failed");
  }
  bench::ReportScaling(state, damaged ? "verify damaged" : "verify", rows, clock.Seconds());
  TUExit(h);
  if (progress) DbiRegisterCallBack(nullptr, cbGENPROGRESS, 0, 0, nullptr, nullptr);
  // The counter runs over all iterations, so it is divided to give reports per call: 300 reports
  // in 3 iterations show as 100.
  state.counters["reports"] = g_reports / static_cast<double>(state.iterations());
}
void BM_TUVerifyTable(benchmark::State& state) { Verify(state, false); }
void BM_TUVerifyTableWithProgress(benchmark::State& state) { Verify(state, true); }
void BM_TUVerifyDamagedTable(benchmark::State& state) { Verify(state, false, true); }

void BM_SqliteVacuumInto(benchmark::State& state) {
  std::string dir = Copy("vacuum");
  for (auto _ : state) {
    // VACUUM INTO fails if its target already exists with content, so the previous iteration's
    // file has to go first.
    std::filesystem::remove(dir + "/copy.sqlite");
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/database.sqlite").c_str(), &db);
    std::string sql = "VACUUM INTO '" + dir + "/copy.sqlite'";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
}

// Each iteration rebuilds a fresh copy, because the previous one has already worked on the table.
// Copying and describing the table are kept out of both the benchmark's time and the scaling
// clock.
void Rebuild(benchmark::State& state, bool progress, bool damaged = false, int rows = kRows) {
  Byte buffer[TU_PROGRESS_SIZE];
  if (progress) DbiRegisterCallBack(nullptr, cbGENPROGRESS, 1, sizeof buffer, buffer, &Count);
  g_reports = 0;
  Word h = 0;
  TUInit(&h);
  bench::ScalingClock clock;
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = Copy("rebuild", damaged, rows);
    std::string table = dir + "/BIG";
    // The call fills seven counts, of which the first two, fields and indexes, are used here.
    Word counts[7] = {};
    TUGetCRTblDescCount(h, table.c_str(), &counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5], &counts[6]);
    CRTblDesc d{};
    // Fixed sizes that suit BIG's four columns and single secondary index; a wider test table
    // needs larger arrays. The descriptor points into them, so they must live until the rebuild
    // returns.
    FLDDesc fields[8]{};
    IDXDesc indexes[4]{};
    d.iFldCount = counts[0];
    d.pfldDesc = fields;
    d.iIdxCount = counts[1];
    d.pidxDesc = indexes;
    d.bPack = true;
    TUFillCRTblDesc(h, &d, table.c_str(), nullptr);
    state.ResumeTiming();
    clock.Start();
    DBIResult r = TURebuildTable(h, table.c_str(), "Palvrin", (dir + "/BIG_").c_str(), (dir + "/KEYVIOL").c_str(),
                                 (dir + "/PROBLEMS").c_str(), &d);
    clock.Stop();
    // The damaged table's rebuild keeps what its pages hold and reports the rows lost.
    TURebuildOutcome o{};
    TUGetRebuildOutcome(h, &o);
    // For the damaged table the return code is not looked at: at least rows - 1000 rows must be
    // kept (9,000 of 10,000) and some must be reported as unrecoverable. The intact table only has
    // to return DBIERR_NONE.
    if (damaged ? (o.iRowsKept < rows - 1000 || o.iRowsUnrecoverable == 0) : r != DBIERR_NONE)
      state.SkipWithError(DbiLastErrorMessage());
    // Set anew in each iteration, so the printed figure is the last one's.
    state.counters["kept"] = static_cast<double>(o.iRowsKept);
  }
  bench::ReportScaling(state, damaged ? "rebuild damaged" : "rebuild", rows, clock.Seconds());
  TUExit(h);
  if (progress) DbiRegisterCallBack(nullptr, cbGENPROGRESS, 0, 0, nullptr, nullptr);
  state.counters["reports"] = g_reports / static_cast<double>(state.iterations());
}
void BM_TURebuildTable(benchmark::State& state) { Rebuild(state, false); }
void BM_TURebuildTableWithProgress(benchmark::State& state) { Rebuild(state, true); }
void BM_TURebuildDamagedTable(benchmark::State& state) { Rebuild(state, false, true); }
// Twice the rows, damaged: the time grows with the table (about twice the 1,000,000 rows').
void BM_TURebuildDamaged2MTable(benchmark::State& state) { Rebuild(state, false, true, 2 * kRows); }
// The row count comes from the registered argument, and each size gets its own master on first
// use.
void BM_TUVerifyRows(benchmark::State& state) { Verify(state, false, false, static_cast<int>(state.range(0))); }
void BM_TUVerifyDamagedRows(benchmark::State& state) { Verify(state, false, true, static_cast<int>(state.range(0))); }
void BM_TURebuildRows(benchmark::State& state) { Rebuild(state, false, false, static_cast<int>(state.range(0))); }
void BM_TURebuildDamagedRows(benchmark::State& state) { Rebuild(state, false, true, static_cast<int>(state.range(0))); }

}  // namespace

// Iteration counts are fixed, since a single pass over a table this large is long enough to
// measure.
BENCHMARK(BM_SqliteIntegrityCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TUVerifyTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TUVerifyTableWithProgress)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TUVerifyDamagedTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteVacuumInto)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TURebuildTable)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TURebuildTableWithProgress)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TURebuildDamagedTable)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TURebuildDamaged2MTable)->Unit(benchmark::kMillisecond)->Iterations(1);

// Sizes rise, so the smallest table, the base of the ratios, is measured first.
BENCHMARK(BM_TUVerifyRows)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TUVerifyDamagedRows)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TURebuildRows)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TURebuildDamagedRows)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
