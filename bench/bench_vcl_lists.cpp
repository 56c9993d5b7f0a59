// A virtual list box of one million rows: scrolling a page and repainting costs the rows that
// show, not the rows that exist. Also a string grid of 100 000 rows scrolled by pages.
#include <benchmark/benchmark.h>

#include "VclScene.h"

#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <vcl/ListBox.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

#include <string>

namespace {

class TPainter : public TObject {
public:
  long drawn = 0;
  void Draw(TWinControl* control, int index, TRect rect, TOwnerDrawState) {
    ++drawn;
    auto* lb = static_cast<TCustomListBox*>(control);
    lb->GetCanvas()->TextRect(rect, rect.left + 2, rect.top, "Row " + std::to_string(index));
  }
};

using Scene = VclScene;

// One page down per iteration through a virtual list of state.range(0) rows.
void BM_VirtualListPageDown(benchmark::State& state) {
  Scene s;
  TPainter painter;
  auto* lb = new TListBox(s.form);
  lb->SetParent(s.form);
  lb->SetBounds(10, 10, 300, 400);
  lb->SetStyle(lbVirtual);
  lb->OnDrawItem = {&painter, &TPainter::Draw};
  lb->SetCount(int(state.range(0)));
  s.driver.RunUntilIdle();
  lb->SetFocus();
  long iterations = 0;
  for (auto _ : state) {
    s.driver.Key(VK_NEXT);
    if (lb->GetItemIndex() >= lb->GetCount() - 1) s.driver.Key(VK_HOME);
    ++iterations;
  }
  state.counters["rows_drawn_per_page"] = double(painter.drawn) / double(std::max(1L, iterations));
}
BENCHMARK(BM_VirtualListPageDown)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Setting the count of a virtual list (no per-row storage).
void BM_VirtualListSetCount(benchmark::State& state) {
  Scene s;
  auto* lb = new TListBox(s.form);
  lb->SetParent(s.form);
  lb->SetStyle(lbVirtual);
  int n = 0;
  for (auto _ : state) lb->SetCount(1000000 + (n++ & 1));
}
BENCHMARK(BM_VirtualListSetCount)->Unit(benchmark::kMicrosecond);

// A page down in a string grid of 100 000 rows, with its repaint.
void BM_StringGridPageDown(benchmark::State& state) {
  Scene s;
  auto* grid = new TStringGrid(s.form);
  grid->SetParent(s.form);
  grid->SetBounds(10, 10, 360, 400);
  grid->SetRowCount(100000);
  for (int r = 0; r < 100000; r += 7) grid->SetCells(1, r, std::to_string(r));
  s.driver.RunUntilIdle();
  grid->SetFocus();
  for (auto _ : state) {
    s.driver.Key(VK_NEXT);
    if (grid->GetRow() >= grid->GetRowCount() - 1) s.driver.Key(VK_HOME, win::ksCtrl);
  }
}
BENCHMARK(BM_StringGridPageDown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
