// The drop-down edit box's date list (the Example program's library) over every day from
// 0001-01-01 to 9999-12-31 (3,652,059 items) against a 31-day range: opening the list, 1,000
// Page Down and Page Up keys (a week each, four on and four back, so that every key moves the
// selection in both ranges) and dragging the scroll bar's thumb to the middle, all through the
// headless test driver with the list painted after each step. Goal: the whole range within
// 1.5x of the 31-day one (BM_DateList/0 is the 31-day range, BM_DateList/1 the whole range).
#include <benchmark/benchmark.h>

#include <vellup/Vellup.h>

#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

#include <cstdlib>

namespace {

void BM_DateList(benchmark::State& state) {
  static bool once = [] {
    char tmpl[] = "/tmp/bench_tamsard_dates-XXXXXX";
    ::setenv("COLLECTION_SETTINGS_ROOT", ::mkdtemp(tmpl), 1);
    return true;
  }();
  (void)once;
  win::TestDriver driver;
  Application->Initialize();
  auto* form = new TForm(Application);
  form->SetBounds(50, 50, 400, 400);
  form->Show();
  const bool whole = state.range(0) != 0;
  long long pages = 0;
  for (auto _ : state) {
    auto* d = new TVellupDates(form);
    d->SetParent(form);
    d->SetBounds(20, 20, 200, 26);
    d->GetList()->SetHeight(250);
    if (whole) {
      d->SetDateBegin(1, 1, 1);
      d->SetDateEnd(9999, 12, 31);
    } else {
      d->SetDateBegin(2000, 1, 1);
      d->SetDateEnd(2000, 1, 31);
    }
    d->SetText(FormatDateTime("c", whole ? EncodeDate(1, 1, 1) : EncodeDate(2000, 1, 1)));
    d->Popup();
    driver.RunUntilIdle();
    // Four weeks on, four back: every key moves the selection in both ranges.
    for (int i = 0; i < 1000; ++i) driver.Key((i / 4) % 2 ? VK_PRIOR : VK_NEXT);
    pages += 1000;
    // The thumb from the top of its track to the middle.
    TVellupLB* list = d->GetListBox();
    HWND l = list->GetHandle();
    SendMessage(l, LB_SETTOPINDEX, 0, 0);
    driver.RunUntilIdle();
    RECT client;
    GetClientRect(l, &client);
    POINT origin{0, 0};
    ClientToScreen(l, &origin);
    const int barX = origin.x + client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    const int trackTop = origin.y + arrow, trackBottom = origin.y + client.bottom - arrow;
    driver.Drag(POINT{barX, trackTop + 3}, POINT{barX, (trackTop + trackBottom) / 2 + 3});
    driver.RunUntilIdle();
    const int count = list->ItemCount();
    const int top = int(SendMessage(l, LB_GETTOPINDEX, 0, 0));
    if (whole && (top < count / 2 - count / 10 || top > count / 2 + count / 10)) {
      state.SkipWithError("the thumb drag did not reach the middle of the list");
      break;
    }
    d->Shutup();
    delete d;
  }
  state.counters["items"] = whole ? 3652059 : 31;
  state.SetItemsProcessed(pages);
  delete form;
}
BENCHMARK(BM_DateList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
