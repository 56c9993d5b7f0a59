// The data-aware image over a data grid of 320x240 flag bitmaps: a repaint of 30 visible rows,
// each painting its own record's picture (goal: 16 ms or less), and a fly-over tick with the
// mouse at rest over a 1,000 x 1,000 picture whose view is open (goal: 1 ms or less: nothing is
// decoded while row and blob stay the same).
#include <benchmark/benchmark.h>

#include <db/DBTables.h>
#include <dbctrls/DBGrids.h>
#include <gdi/Graphic.h>
#include <havelinset/Havelin.h>
#include <rtl/Streams.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <sqlite3.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// Encodes a picture of three horizontal bands whose colours follow from the seed, so records
// differ in content. The masks keep each channel in 0 to 255: seed 1 gives RGB(37, 91, 13) for
// band 0 and RGB(117, 131, 13) for band 1.
std::string BitmapBytes(int width, int height, int seed) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(width, height);
  TCanvas* c = bitmap.GetCanvas();
  for (int band = 0; band < 3; ++band) {
    c->GetBrush()->SetColor(TColor(RGB((seed * 37 + band * 80) & 0xFF, (seed * 91 + band * 40) & 0xFF, (seed * 13) & 0xFF)));
    // Multiplying before dividing leaves no gap at the bottom: a height of 1000 splits at 333 and
    // 666 and ends at 1000.
    c->FillRect(TRect{0, band * height / 3, width, (band + 1) * height / 3});
  }
  TMemoryStream data;
  bitmap.SaveToStream(&data);
  return std::string(static_cast<const char*>(data.GetMemory()), std::size_t(data.GetSize()));
}

// FLAGS(Code, Flag): 60 rows of 320x240 bitmaps and one 1,000 x 1,000 picture (Code "BIG").
const std::string& DataFolder() {
  // The initializer runs on the first call only, so both benchmarks share one database.
  static const std::string dir = [] {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/bench_havelin-XXXXXX";
    std::string root = ::mkdtemp(tmpl);
    ::setenv("COLLECTION_SETTINGS_ROOT", (root + "/settings").c_str(), 1);
    // atexit takes a plain function, which can't capture; a static is reachable without capture.
    static std::string keep = root;
    std::atexit([] { std::filesystem::remove_all(keep); });
    sqlite3* db = nullptr;
    sqlite3_open((root + "/database.sqlite").c_str(), &db);
    // One transaction spans all 61 inserts, which avoids a commit per row.
    sqlite3_exec(db, "BEGIN; CREATE TABLE FLAGS(Code VARCHAR(4) PRIMARY KEY, Flag GRAPHIC);", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO FLAGS VALUES(?, ?)", -1, &ins, nullptr);
    for (int i = 0; i <= 60; ++i) {
      // "ZBIG" sorts after F100 to F159 and is also inserted last, so Last() reaches it.
      const std::string code = i == 60 ? "ZBIG" : "F" + std::to_string(100 + i);
      const std::string bmp = i == 60 ? BitmapBytes(1000, 1000, i) : BitmapBytes(320, 240, i);
      sqlite3_bind_text(ins, 1, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_blob(ins, 2, bmp.data(), int(bmp.size()), SQLITE_TRANSIENT);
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

// The form owns the table, source, grid and image. The driver is a member, so it outlives the
// destructor's body, where the form is deleted.
struct Scene {
  win::TestDriver driver;
  TForm* form;
  TTable* flags;
  TDataSource* source;
  TDBGrid* grid = nullptr;
  THavelin* image = nullptr;
  Scene() {
    Application->Initialize();
    form = new TForm(Application);
    form->SetBounds(0, 0, 700, 740);
    flags = new TTable(form);
    flags->SetDatabaseName(DataFolder() + "/database.sqlite");
    flags->SetTableName("FLAGS");
    flags->Open();
    source = new TDataSource(form);
    source->SetDataSet(flags);
  }
  ~Scene() {
    delete form;
    // Comes after the form's deletion, when the table no longer uses its connection.
    Session->DropConnections();
  }
};

void BM_RepaintThirtyFlagRows(benchmark::State& state) {
  Scene s;
  s.grid = new TDBGrid(s.form);
  s.grid->SetParent(s.form);
  s.grid->SetBounds(0, 0, 680, 700);
  s.grid->SetDataSource(s.source);
  s.image = new THavelin(s.form);
  s.image->SetParent(s.form);
  s.image->SetDataSource(s.source);
  s.image->SetDataField("Flag");
  s.image->GetGridParent()->SetField("Flag");
  s.image->GetGridParent()->SetGrid(s.grid);
  // Called by hand because no form file is streamed in, and only after the properties are set.
  s.image->Loaded();
  s.form->Show();
  s.grid->SetFocus();
  s.driver.RunUntilIdle();
  // Thirty rows of records below the titles.
  const int rowHeight = s.grid->CellRect(1, 1).bottom - s.grid->CellRect(1, 1).top + 1;
  s.grid->SetHeight(s.grid->CellRect(1, 1).top + 30 * rowHeight + 4);
  s.driver.RunUntilIdle();
  const int rows = s.grid->GetVisibleRowCount();
  for (auto _ : state) {
    // Invalidate only marks the grid; the painting happens while messages are handled, so both
    // calls belong in the timed loop.
    s.grid->Invalidate();
    s.driver.RunUntilIdle();
  }
  state.counters["visible_rows"] = rows;
}
BENCHMARK(BM_RepaintThirtyFlagRows)->Unit(benchmark::kMillisecond);

void BM_FlyOverTickAtRest(benchmark::State& state) {
  Scene s;
  s.flags->Last();  // the 1,000 x 1,000 picture
  s.image = new THavelin(s.form);
  s.image->SetParent(s.form);
  s.image->SetBounds(20, 20, 100, 100);
  s.image->SetDataSource(s.source);
  s.image->SetDataField("Flag");
  s.image->GetEnlargeOptions()->SetEnlargeWhen(TEnlargeWhens{ewFlyOver});
  s.image->Loaded();
  s.form->Show();
  s.driver.RunUntilIdle();
  // The centre of the 100 x 100 image, in the screen coordinates the driver is given.
  const TPoint over = s.image->ClientToScreen(TPoint{50, 50});
  s.driver.MoveTo(over.x, over.y);
  s.image->FlyOverTick();  // opens the view
  // After SkipWithError the loop below runs no iterations, so ticks without an open view are never
  // timed.
  if (!s.image->GetEnlargeImage()) state.SkipWithError("the view did not open");
  for (auto _ : state) s.image->FlyOverTick();
}
BENCHMARK(BM_FlyOverTickAtRest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
