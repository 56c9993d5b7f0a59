// The date edit with long custom edit formats (the inspector takes any text): setting the
// format, setting a date and switching to the edit format by focus, for formats of 1,100 to
// 220,000 characters made of "MM/DD/YYYY " runs. Goal: linear in the format's length (the
// time per character of the longest within 2x of the shortest's).
#include <benchmark/benchmark.h>

#include <dateedit/DatEdit.h>

#include <rtl/DateTime.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <cstdlib>
#include <string>

namespace {

void BM_LongEditFormat(benchmark::State& state) {
  static bool once = [] {
    char tmpl[] = "/tmp/bench_quennet-XXXXXX";
    ::setenv("COLLECTION_SETTINGS_ROOT", ::mkdtemp(tmpl), 1);
    return true;
  }();
  (void)once;
  win::TestDriver driver;
  Application->Initialize();
  auto* form = new TForm(Application);
  form->SetBounds(50, 50, 400, 200);
  form->Show();
  std::string format;
  while (format.size() < std::size_t(state.range(0))) format += "MM/DD/YYYY ";
  format.resize(std::size_t(state.range(0)));
  for (auto _ : state) {
    auto* edit = new TQuennet(form);
    edit->SetParent(form);
    edit->SetBounds(20, 20, 160, edit->GetHeight());
    edit->SetCustomEditFormat(format);
    edit->Loaded();
    edit->SetDate(EncodeDate(1997, 1, 15));
    edit->SetFocus();
    driver.RunUntilIdle();
    benchmark::DoNotOptimize(edit->GetText().size());
    delete edit;
  }
  state.SetComplexityN(state.range(0));
  state.counters["time_per_char"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  form->Free();
}
BENCHMARK(BM_LongEditFormat)->Arg(1100)->Arg(11000)->Arg(22000)->Arg(220000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
