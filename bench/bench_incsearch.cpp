// The incremental-search combos over the ~100,000 words of the wamerican list: a keystroke
// search that switches the lookup table to an index on the display field and back (goal:
// 5 ms or less), a 20-panel control-grid repaint whose copies each locate their lookup record
// (goal: 16 ms or less), and a whole-table sequential search against SQLite's own LIKE scan of
// the same file (goal: within 3x).
#include <benchmark/benchmark.h>

#include <brenwickset/IncDBLup.h>
#include <dbctrls/DBCGrids.h>
#include <db/DBTables.h>
#include <rtl/CodePage.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// WORDS(ID, WORD, LEN) with indexes on WORD and LEN, written once through SQLite.
const std::string& WordsFolder() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/bench_incsearch-XXXXXX";
    std::string root = ::mkdtemp(tmpl);
    ::setenv("COLLECTION_SETTINGS_ROOT", (root + "/settings").c_str(), 1);
    static std::string keep = root;
    std::atexit([] { std::filesystem::remove_all(keep); });
    sqlite3* db = nullptr;
    sqlite3_open((root + "/database.sqlite").c_str(), &db);
    sqlite3_exec(db,
                 "BEGIN; CREATE TABLE WORDS(ID INTEGER PRIMARY KEY, WORD VARCHAR(60), LEN INTEGER);"
                 "CREATE INDEX \"WORDS$ByWord\" ON WORDS(WORD); CREATE INDEX \"WORDS$ByLen\" ON WORDS(LEN);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO WORDS(WORD, LEN) VALUES(?, ?)", -1, &ins, nullptr);
    std::ifstream in("/usr/share/dict/american-english");
    for (std::string w; std::getline(in, w);) {
      sqlite3_bind_text(ins, 1, w.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(ins, 2, int(w.size()));
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return root;
  }();
  return dir;
}

class TBenchCombo : public TDBIncLookupCombo {
public:
  using TDBIncLookupCombo::TDBIncLookupCombo;
  void Search(const std::string& text) {
    searchText_ = text;
    DoSearch(true);
  }
  const std::string& Found() const { return foundText_; }
};

struct Scene {
  win::TestDriver driver;
  TForm* form;
  TTable* words;
  TDataSource* source;
  Scene(const std::string& index) {
    Application->Initialize();
    form = new TForm(Application);
    form->SetBounds(20, 20, 600, 700);
    words = new TTable(form);
    words->SetDatabaseName(WordsFolder());
    words->SetTableName("WORDS");
    words->SetIndexName(index);
    words->Open();
    source = new TDataSource(form);
    source->SetDataSet(words);
  }
  ~Scene() {
    delete form;
    Session->DropConnections();
  }
};

// One keystroke's search on a table kept on its LEN index: switch to WORD, nearest key,
// switch back.
void BM_KeystrokeWithIndexSwitch(benchmark::State& state) {
  Scene s("ByLen");
  auto* combo = new TBenchCombo(s.form);
  combo->SetParent(s.form);
  combo->SetLookupSource(s.source);
  combo->SetLookupDisplay("WORD");
  const char* prefixes[] = {"a", "be", "cha", "dri", "ele", "fu", "gra", "hel", "in", "ju", "kno", "lo"};
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const char* p = prefixes[i++ % (sizeof prefixes / sizeof *prefixes)];
    combo->Search(p);
    int count = 0;
    if (TCustomBrenwick::CompareSearchText(p, combo->Found(), false, false, count)) ++found;
  }
  // Every search lands on a word with its prefix, and the table is back on its index.
  state.counters["found_share"] = double(found) / double(std::max<std::size_t>(i, 1));
  state.counters["index_restored"] = s.words->GetIndexName() == "ByLen" ? 1 : 0;
}
BENCHMARK(BM_KeystrokeWithIndexSwitch)->Unit(benchmark::kMillisecond);

// A control grid of 20 panels, each copy a lookup combo that finds its record's word.
void BM_ControlGridRepaint20(benchmark::State& state) {
  Scene s("ByWord");
  auto* lookup = new TTable(s.form);
  lookup->SetDatabaseName(WordsFolder());
  lookup->SetTableName("WORDS");
  lookup->Open();
  auto* lookupSource = new TDataSource(s.form);
  lookupSource->SetDataSet(lookup);
  auto* grid = new TDBCtrlGrid(s.form);
  grid->SetParent(s.form);
  grid->SetBounds(10, 10, 400, 0);
  grid->SetPanelHeight(30);
  grid->SetRowCount(20);
  grid->SetDataSource(s.source);
  auto* combo = new TDBIncLookupCombo(s.form);
  combo->SetParent(grid->GetPanel());
  combo->SetBounds(4, 4, 300, 22);
  combo->SetDataSource(s.source);
  combo->SetDataField("WORD");
  combo->SetLookupSource(lookupSource);
  combo->SetLookupDisplay("WORD");
  combo->SetLinkField("WORD");
  s.form->Show();
  s.driver.RunUntilIdle();
  s.words->MoveBy(5000);
  for (auto _ : state) grid->Repaint();
}
BENCHMARK(BM_ControlGridRepaint20)->Unit(benchmark::kMillisecond);

// SeqLocate over every record for a word that is not there.
void BM_SequentialSearchWholeTable(benchmark::State& state) {
  Scene s("");
  for (auto _ : state)
    benchmark::DoNotOptimize(SeqLocate(s.words, "WORD", "zzzzq", TLocateOptions{loCaseInsensitive, loPartialKey}, true));
}
BENCHMARK(BM_SequentialSearchWholeTable)->Unit(benchmark::kMillisecond);

// SQLite's LIKE scan of the same table, as the sqlite3 tool runs it.
void BM_SqliteLikeScan(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2((WordsFolder() + "/database.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT WORD FROM WORDS WHERE WORD LIKE 'zzzzq%'", -1, &s, nullptr);
  for (auto _ : state) {
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_SqliteLikeScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
