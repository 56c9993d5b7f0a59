// The grid combo with the ~100,000 words of the wamerican list: filling the list (goal: linear
// in the rows), the first key of an incremental search, which sorts the list in the selection
// sort's order (goal: within 3x of `LC_ALL=C sort -f` on the same words, which
// BM_SortFReference times), and later keys (goal: 5 ms or less).
#include <benchmark/benchmark.h>

#include <tamsardset/Dblup1a.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Measures a grid combo on a word list that is read once and shared. Desk sets up the test driver,
// the application and a form, and its Combo method makes a combo filled with the first words of
// the list. The key benchmarks show the form, focus the combo and drain pending messages before
// typing, so that the keys reach it and earlier work is not timed. The last benchmark runs the
// system's sort on the same words for comparison.
const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out;
    std::ifstream in("/usr/share/dict/american-english");
    for (std::string w; std::getline(in, w);) out.push_back(w);
    return out;
  }();
  return words;
}

struct Desk {
  win::TestDriver driver;
  TForm* form;
  Desk() {
    // The settings folder and Application->Initialize belong to the process, so they are done for
    // the first Desk only; later ones just make a form.
    static bool once = [] {
      char tmpl[] = "/tmp/bench_tamsard-XXXXXX";
      ::setenv("COLLECTION_SETTINGS_ROOT", ::mkdtemp(tmpl), 1);
      Application->Initialize();
      return true;
    }();
    (void)once;
    form = new TForm(Application);
    form->SetBounds(100, 100, 300, 200);
  }
  // Runs before the members are destroyed, so the form goes while the driver still exists.
  ~Desk() { delete form; }
  TTamsard* Combo(int rows) {
    auto* c = new TTamsard(form);
    c->SetParent(form);
    c->SetBounds(10, 10, 200, 24);
    c->SetStyle(TTamsardStyle::csIncSearch);
    c->SetRowCount(rows);
    const auto& w = Words();
    for (int i = 0; i < rows; ++i) c->AddRow({w[std::size_t(i)], w[std::size_t(i)]});
    return c;
  }
};

void BM_Fill(benchmark::State& state) {
  Desk desk;
  const int rows = int(state.range(0));
  for (auto _ : state) {
    TTamsard* c = desk.Combo(rows);
    benchmark::DoNotOptimize(c->GetRowCount());
    delete c;
  }
  // Gives Complexity() the size to fit a growth curve to the four times; 12,500 to 100,000 is
  // eight times the rows.
  state.SetComplexityN(rows);
}
BENCHMARK(BM_Fill)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_FirstKeySorts(benchmark::State& state) {
  Desk desk;
  desk.form->Show();
  // Capped by the list's length, because Combo takes one word per row by index.
  const int rows = int(std::min<std::size_t>(100000, Words().size()));
  for (auto _ : state) {
    state.PauseTiming();
    // A new combo each time: the list is sorted at the first key, so a used one would have nothing
    // left to sort.
    TTamsard* c = desk.Combo(rows);
    c->SetFocus();
    desk.driver.RunUntilIdle();
    state.ResumeTiming();
    desk.driver.Type("m");
    state.PauseTiming();
    delete c;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstKeySorts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LaterKey(benchmark::State& state) {
  Desk desk;
  desk.form->Show();
  TTamsard* c = desk.Combo(int(std::min<std::size_t>(100000, Words().size())));
  c->SetFocus();
  desk.driver.RunUntilIdle();
  // Takes the sort out of the loop, which then times only searches in a sorted list.
  desk.driver.Type("m");
  const char keys[] = "aeiou";
  int i = 0;
  for (auto _ : state) {
    // Each round types a vowel and deletes it, so the search goes from "m" to "ma", "me" and so on
    // and is back at "m" for the next.
    desk.driver.Type(std::string(1, keys[i++ % 5]));
    desk.driver.Type("\b");
  }
  // Two keys per round, so 200 items a second correspond to 5 ms a key.
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_LaterKey)->Unit(benchmark::kMillisecond);

void BM_SortFReference(benchmark::State& state) {
  char tmpl[] = "/tmp/bench_tamsard_words-XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  {
    std::ofstream out(dir + "/words");
    const auto& w = Words();
    for (std::size_t i = 0; i < std::min<std::size_t>(100000, w.size()); ++i) out << w[i] << '\n';
  }
  const std::string cmd = "LC_ALL=C sort -f '" + dir + "/words' > /dev/null";
  // The sorting happens in a child process, so the wall-clock column shows it and the CPU column
  // does not.
  for (auto _ : state) benchmark::DoNotOptimize(std::system(cmd.c_str()));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SortFReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
