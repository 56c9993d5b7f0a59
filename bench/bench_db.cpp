// The database engine against raw SQLite on the same file: a full scan of a 100,000-row
// table (goal: within 2x of a plain sqlite3_step loop) and key positioning (goal: growing
// logarithmically with the table size), plus opening the table.
#include <benchmark/benchmark.h>

#include <db/DBTables.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

struct Fixture {
  std::string dir;
  std::string file;
};

// One database folder per table size, made once: Items(ID primary key, Name, Qty, Price).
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
  TTable t(nullptr);
  t.SetDatabaseName(f.dir);
  t.SetTableName("Items");
  t.GetFieldDefs()->Add("ID", ftInteger, 0, true);
  t.GetFieldDefs()->Add("Name", ftString, 30);
  t.GetFieldDefs()->Add("Qty", ftInteger);
  t.GetFieldDefs()->Add("Price", ftFloat);
  t.GetIndexDefs()->Add("", "ID", TIndexOptions{ixPrimary});
  t.CreateTable();
  // Filled with SQL in one transaction: the benchmark measures reading.
  sqlite3* db = nullptr;
  sqlite3_open(f.file.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Items (ID, Name, Qty, Price) VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
  std::mt19937 rng(1);
  for (int i = 1; i <= rows; ++i) {
    std::string name = "Item " + std::to_string(rng() % 1000000);
    sqlite3_bind_int(ins, 1, i * 2);
    sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 3, static_cast<int>(rng() % 1000));
    sqlite3_bind_double(ins, 4, (rng() % 100000) / 100.0);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return made[rows] = f;
}

constexpr int kRows = 100000;

void BM_RawSqliteScan(benchmark::State& state) {
  const Fixture& f = TableOf(kRows);
  sqlite3* db = nullptr;
  sqlite3_open_v2(f.file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, ID, Name, Qty, Price FROM Items ORDER BY ID", -1, &s, nullptr);
    long long sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      sum += sqlite3_column_int(s, 1) + sqlite3_column_int(s, 3) + sqlite3_column_bytes(s, 2);
      sum += static_cast<long long>(sqlite3_column_double(s, 4));
      benchmark::DoNotOptimize(sqlite3_column_text(s, 2));
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawSqliteScan)->Unit(benchmark::kMillisecond);

// Open, read every field of every record from first to last, close: what a report or an
// export does.
void BM_TableOpenAndScan(benchmark::State& state) {
  const Fixture& f = TableOf(kRows);
  TTable t(nullptr);
  t.SetDatabaseName(f.dir);
  t.SetTableName("Items");
  for (auto _ : state) {
    t.Open();
    TField* id = t.FieldByName("ID");
    TField* name = t.FieldByName("Name");
    TField* qty = t.FieldByName("Qty");
    TField* price = t.FieldByName("Price");
    long long sum = 0;
    for (t.First(); !t.GetEOF(); t.Next()) {
      sum += id->GetAsInteger() + qty->GetAsInteger() + static_cast<long long>(name->GetAsString().size());
      sum += static_cast<long long>(price->GetAsFloat());
    }
    benchmark::DoNotOptimize(sum);
    t.Close();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableOpenAndScan)->Unit(benchmark::kMillisecond);

// The scan alone on an open table.
void BM_TableScan(benchmark::State& state) {
  const Fixture& f = TableOf(kRows);
  TTable t(nullptr);
  t.SetDatabaseName(f.dir);
  t.SetTableName("Items");
  t.Open();
  TField* id = t.FieldByName("ID");
  TField* name = t.FieldByName("Name");
  TField* qty = t.FieldByName("Qty");
  TField* price = t.FieldByName("Price");
  for (auto _ : state) {
    long long sum = 0;
    for (t.First(); !t.GetEOF(); t.Next()) {
      sum += id->GetAsInteger() + qty->GetAsInteger() + static_cast<long long>(name->GetAsString().size());
      sum += static_cast<long long>(price->GetAsFloat());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableScan)->Unit(benchmark::kMillisecond);

// Key positioning: FindKey (exact) and FindNearest (a key between two stored ones) on
// tables of growing size, against an indexed SELECT ... LIMIT 1 on the same file.
void BM_FindKey(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  const Fixture& f = TableOf(rows);
  TTable t(nullptr);
  t.SetDatabaseName(f.dir);
  t.SetTableName("Items");
  t.Open();
  std::mt19937 rng(2);
  for (auto _ : state) {
    int key = static_cast<int>(rng() % static_cast<unsigned>(rows) + 1) * 2;
    benchmark::DoNotOptimize(t.FindKey({key}));
  }
  state.SetComplexityN(rows);
}
BENCHMARK(BM_FindKey)->RangeMultiplier(10)->Range(1000, kRows)->Complexity(benchmark::oLogN);

void BM_FindNearest(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  const Fixture& f = TableOf(rows);
  TTable t(nullptr);
  t.SetDatabaseName(f.dir);
  t.SetTableName("Items");
  t.Open();
  std::mt19937 rng(3);
  for (auto _ : state) {
    int key = static_cast<int>(rng() % static_cast<unsigned>(rows)) * 2 + 1;
    t.FindNearest({key});
  }
  state.SetComplexityN(rows);
}
BENCHMARK(BM_FindNearest)->RangeMultiplier(10)->Range(1000, kRows)->Complexity(benchmark::oLogN);

void BM_RawSqliteSeek(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  const Fixture& f = TableOf(rows);
  sqlite3* db = nullptr;
  sqlite3_open_v2(f.file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid, ID, Name, Qty, Price FROM Items WHERE ID >= ? ORDER BY ID LIMIT 1", -1, &s, nullptr);
  std::mt19937 rng(3);
  for (auto _ : state) {
    sqlite3_bind_int(s, 1, static_cast<int>(rng() % static_cast<unsigned>(rows)) * 2 + 1);
    benchmark::DoNotOptimize(sqlite3_step(s));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  state.SetComplexityN(rows);
}
BENCHMARK(BM_RawSqliteSeek)->RangeMultiplier(10)->Range(1000, kRows)->Complexity(benchmark::oLogN);

}  // namespace

BENCHMARK_MAIN();
