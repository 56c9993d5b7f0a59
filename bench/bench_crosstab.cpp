// The cross-tab engine against SQLite: loading 100,000 records over three cross fields
// (50 regions x 200 products down the left, 100 months across the top) and computing every
// cell, subtotal and total, against the same cells, subtotals and totals computed by SQLite
// with one GROUP BY query per pair of key prefixes (3 x 2 = 6 queries) on the same file.
// Goal: within 2x of SQLite. Variants with one value field (sum) and with five (sum, avg,
// min, max, count), and the engine's activation alone on an already open dataset.
#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <classes/Component.h>
#include <crosstab/Tavrel.h>
#include <crosstab/TavrelCore.h>
#include <crosstab/Tavrelreport.h>
#include <db/DBTables.h>
#include <rtl/StringList.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kRecords = 100000;

// A sales table of `records` rows over 50 regions, `products` products and 100 months, made
// once per size in the run's temporary folder.
std::string MakeSalesFile(int records, int products) {
  static const std::string root = [] {
    char tmpl[] = "/tmp/bench_crosstab-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    ::setenv("COLLECTION_SETTINGS_ROOT", (dir + "/settings").c_str(), 1);
    static std::string keep = dir;
    std::atexit([] { std::filesystem::remove_all(keep); });
    return dir;
  }();
  std::string f = root + "/sales-" + std::to_string(records) + ".sqlite";
  if (std::filesystem::exists(f)) return f;
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE sales (Region VARCHAR(8), Product VARCHAR(8), Month VARCHAR(8), Amount FLOAT);"
               "BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO sales VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
  std::mt19937 rng(7);
  for (int i = 0; i < records; ++i) {
    // Built with snprintf: g++ 12 warns falsely on short literal + std::string at -O3.
    char region[16], product[16], month[16];
    std::snprintf(region, sizeof region, "R%u", 100 + static_cast<unsigned>(rng() % 50));
    std::snprintf(product, sizeof product, "P%u", 100000 + static_cast<unsigned>(rng() % products));
    std::snprintf(month, sizeof month, "M%u", 100 + static_cast<unsigned>(rng() % 100));
    sqlite3_bind_text(ins, 1, region, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, product, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, month, -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 4, static_cast<double>(rng() % 1000000) / 100.0 - 1000.0);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return f;
}

const std::string& SalesFile() {
  static const std::string file = MakeSalesFile(kRecords, 200);
  return file;
}

std::string ValueName(int v) {
  std::string name = "A";
  name += std::to_string(v);
  return name;
}

std::string SelectSql(int values) {
  std::string sql = "SELECT Region, Product, Month";
  for (int v = 0; v < values; ++v) {
    sql += ", Amount AS ";
    sql += ValueName(v);
  }
  sql += " FROM sales";
  return sql;
}

void Setup(TTavrelCore& core, TComponent& host, int values) {
  static const char* kinds[] = {"sum", "avg", "min", "max", "count"};
  TStringList s;
  s.Add("2");
  s.Add("1");
  s.Add(std::to_string(values));
  for (int pass = 0; pass < 2; ++pass) {
    s.Add("Region");
    s.Add("Product");
    s.Add("Month");
    for (int v = 0; v < values; ++v) s.Add(ValueName(v));
  }
  for (int v = 0; v < values; ++v) s.Add(kinds[v]);
  host.SetDesigning(true);
  core.SetCrossSetup(&s);
  host.SetDesigning(false);
}

// Opening the dataset, loading and totalling, as activating the grid does.
void BM_TavrelLoadAndTotal(benchmark::State& state) {
  const int values = static_cast<int>(state.range(0));
  const std::string& file = SalesFile();
  TComponent host(nullptr);
  TTavrelCore core(&host);
  Setup(core, host, values);
  TQuery query(nullptr);
  query.SetDatabaseName(file);
  query.GetSQL()->Add(SelectSql(values));
  TDataSource source(nullptr);
  source.SetDataSet(&query);
  for (auto _ : state) {
    query.Open();
    if (!core.Activate(&source)) state.SkipWithError("activation refused");
    benchmark::DoNotOptimize(core.GetValue(0, core.GetColCount() - 1, core.GetRowCount() - 1));
    core.Deactivate();
    query.Close();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TavrelLoadAndTotal)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// Activation alone, the dataset already open.
void BM_TavrelActivateOpenDataset(benchmark::State& state) {
  const int values = static_cast<int>(state.range(0));
  const std::string& file = SalesFile();
  TComponent host(nullptr);
  TTavrelCore core(&host);
  Setup(core, host, values);
  TQuery query(nullptr);
  query.SetDatabaseName(file);
  query.GetSQL()->Add(SelectSql(values));
  TDataSource source(nullptr);
  source.SetDataSet(&query);
  query.Open();
  for (auto _ : state) {
    if (!core.Activate(&source)) state.SkipWithError("activation refused");
    core.Deactivate();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TavrelActivateOpenDataset)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// SQLite: the same cells, subtotals and totals, one GROUP BY per pair of key prefixes.
void BM_SqliteGroupBy(benchmark::State& state) {
  const int values = static_cast<int>(state.range(0));
  const std::string& file = SalesFile();
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const char* aggregates[] = {"SUM(Amount)", "AVG(Amount)", "MIN(Amount)", "MAX(Amount)", "COUNT(Amount)"};
  const char* colPrefixes[] = {"", "Region", "Region, Product"};
  const char* rowPrefixes[] = {"", "Month"};
  std::vector<std::string> queries;
  for (const char* c : colPrefixes)
    for (const char* r : rowPrefixes) {
      std::string keys = std::string(c) + (*c && *r ? ", " : "") + r;
      std::string sql = "SELECT " + keys + (keys.empty() ? "" : ", ");
      for (int v = 0; v < values; ++v) sql += std::string(v ? ", " : "") + aggregates[v];
      sql += " FROM sales";
      if (!keys.empty()) sql += " GROUP BY " + keys;
      queries.push_back(sql);
    }
  std::size_t cells = 0;
  for (auto _ : state) {
    double sink = 0;
    for (const auto& sql : queries) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
      const int n = sqlite3_column_count(s);
      while (sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < n - values; ++i) benchmark::DoNotOptimize(sqlite3_column_text(s, i));
        for (int i = n - values; i < n; ++i) sink += sqlite3_column_double(s, i);
        ++cells;
      }
      sqlite3_finalize(s);
    }
    benchmark::DoNotOptimize(sink);
  }
  sqlite3_close(db);
  state.counters["cells"] = static_cast<double>(cells) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SqliteGroupBy)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// ---- The grid and its report over the same table: Region and Product down the left (50 x
// 200 keys), Month across the top (100 keys), one value (sum). Goals: a full repaint of a
// 1280 x 1024 grid under 16 ms; automatic column widths under 0.5 s; a re-arrangement faster
// than activating from SQLite; the HTML export within 2x of sqlite3 -html writing the same
// GROUP BY result.

struct GridBench {
  std::unique_ptr<win::TestDriver> driver;
  TForm* form = nullptr;
  TDBTavrel* grid = nullptr;
  std::unique_ptr<TQuery> query;
  std::unique_ptr<TDataSource> source;
  explicit GridBench(const std::string& file = SalesFile()) {
    driver = std::make_unique<win::TestDriver>(1400, 1100);
    Application->Initialize();
    form = new TForm(Application);
    form->SetBounds(0, 0, 1300, 1060);
    query = std::make_unique<TQuery>(nullptr);
    query->SetDatabaseName(file);
    query->GetSQL()->Add(SelectSql(1));
    query->Open();
    source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(query.get());
    grid = new TDBTavrel(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 1280, 1024);
    grid->SetDataSource(source.get());
    TComponent host(nullptr);
    TTavrelCore setup(&host);
    Setup(setup, host, 1);
    grid->SetDesigning(true, false);
    grid->SetCrossSetup(setup.GetCrossSetup());
    grid->SetDesigning(false, false);
    form->Show();
    grid->SetActive(true);
  }
  ~GridBench() {
    delete form;
    source.reset();
    query.reset();
    driver.reset();
  }
};

GridBench& Grid() {
  static GridBench bench;
  return bench;
}

void BM_TavrelGridFullRepaint(benchmark::State& state) {
  GridBench& b = Grid();
  if (!b.grid->GetActive()) state.SkipWithError("grid not active");
  for (auto _ : state) {
    b.grid->Invalidate();
    b.grid->Update();
  }
}
BENCHMARK(BM_TavrelGridFullRepaint)->Unit(benchmark::kMillisecond);

void BM_TavrelGridAutoColWidths(benchmark::State& state) {
  GridBench& b = Grid();
  for (auto _ : state) b.grid->AutoColWidths();
  state.counters["cells"] = double(b.grid->GetColCount()) * double(b.grid->GetRowCount());
}
BENCHMARK(BM_TavrelGridAutoColWidths)->Unit(benchmark::kMillisecond);

// Region moved to the top and back: two re-arrangements per iteration.
void BM_TavrelGridRearrange(benchmark::State& state) {
  GridBench& b = Grid();
  for (auto _ : state) {
    if (!b.grid->RelayoutAfterDrag(0, 3)) state.SkipWithError("refused");
    if (!b.grid->RelayoutAfterDrag(1, 0)) state.SkipWithError("refused");
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TavrelGridRearrange)->Unit(benchmark::kMillisecond);

void BM_TavrelGridActivate(benchmark::State& state) {
  GridBench& b = Grid();
  for (auto _ : state) {
    b.grid->SetActive(false);
    b.query->Close();
    b.query->Open();  // the grid activates again only when asked
    b.grid->SetActive(true);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TavrelGridActivate)->Unit(benchmark::kMillisecond);

void BM_TavrelReportHtml(benchmark::State& state) {
  GridBench& b = Grid();
  TTavrelReport report(nullptr);
  report.SetDBTavrel(b.grid);
  const std::string out = std::filesystem::path(SalesFile()).parent_path().string() + "/table.html";
  for (auto _ : state) report.SaveToHTML(out);
  state.counters["bytes"] = double(std::filesystem::file_size(out));
}
BENCHMARK(BM_TavrelReportHtml)->Unit(benchmark::kMillisecond);

void BM_Sqlite3HtmlGroupBy(benchmark::State& state) {
  const std::string& file = SalesFile();
  const std::string out = std::filesystem::path(file).parent_path().string() + "/sqlite.html";
  const std::string cmd = "sqlite3 -html '" + file +
                          "' 'SELECT Region, Product, Month, SUM(Amount) FROM sales GROUP BY Region, Product, Month' > '" +
                          out + "'";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("sqlite3 (Debian package sqlite3) failed");
  state.counters["bytes"] = double(std::filesystem::file_size(out));
}
BENCHMARK(BM_Sqlite3HtmlGroupBy)->Unit(benchmark::kMillisecond);

// The grid over 3,000 to 300,000 records whose product keys grow with them (6 to 600
// products, so 300 to 30,000 rows of Region and Product, by 100 months): activation from the open query,
// automatic column widths, a re-arrangement and back, and the HTML export, per record
// (goal: a ratio near 1 at every size).
void BM_TavrelGridScaled(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const std::string file = MakeSalesFile(records, records / 500);
  GridBench b(file);
  if (!b.grid->GetActive()) state.SkipWithError("grid not active");
  TTavrelReport report(nullptr);
  report.SetDBTavrel(b.grid);
  const std::string out = std::filesystem::path(file).parent_path().string() + "/scaled.html";
  bench::ScalingClock clock;
  for (auto _ : state) {
    clock.Start();
    b.grid->SetActive(false);
    b.query->Close();
    b.query->Open();
    b.grid->SetActive(true);
    b.grid->AutoColWidths();
    if (!b.grid->RelayoutAfterDrag(0, 3) || !b.grid->RelayoutAfterDrag(1, 0)) state.SkipWithError("refused");
    report.SaveToHTML(out);
    clock.Stop();
  }
  state.counters["rows"] = double(b.grid->GetRowCount());
  bench::ReportScaling(state, "grid", records, clock.Seconds());
}
BENCHMARK(BM_TavrelGridScaled)->Arg(3000)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
