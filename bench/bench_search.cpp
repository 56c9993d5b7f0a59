// The source search against GNU grep on /usr/include: a plain, a case-ignoring and an
// expression search of every *.h file below it, timed from start to final report, next to
// `LC_ALL=C grep -rn` with the same options (its output read through a pipe, as the search
// keeps its matching lines). Goal: no slower than grep.
#include <tarvish/SearchThread.h>

#include <benchmark/benchmark.h>

#include "CommandOutput.h"

#include <cstdio>
#include <cstdlib>

#ifdef TARVISH_FORM_BENCH
#include "SrcXpt.h"

#include <rtl/Threads.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/StdCtrls.h>
#endif

namespace {

const char* const Tree = "/usr/include";

void Search(benchmark::State& state, std::string pattern, Byte options) {
  TSearchInfo info;
  info.SearchText = pattern;
  info.FileSpec = std::string(Tree) + "/*.h";
  info.Options = options | soSubDirs;
  int matches = 0;
  for (auto _ : state) {
    TSearchRunner runner;
    runner.Start(info, nullptr, nullptr, nullptr);
    runner.WaitFor();
    matches = runner.GetThread()->Engine().MatchCount;
    if (!runner.GetThread()->GetErrorText().empty()) state.SkipWithError(runner.GetThread()->GetErrorText().c_str());
  }
  state.counters["lines"] = matches;
}

void Grep(benchmark::State& state, std::string options, std::string pattern) {
  std::string command =
      "LC_ALL=C grep -rn --include='*.h' " + options + " -e '" + pattern + "' " + Tree + " 2>/dev/null";
  int lines = 0;
  for (auto _ : state) {
    lines = CountCommandLines(command);
    if (lines < 0) {
      state.SkipWithError("cannot run grep");
      break;
    }
  }
  state.counters["lines"] = lines;
}

#ifdef TARVISH_FORM_BENCH
// The search form of the add-in: the text and files typed in, Search clicked, timed until the
// form's end handler has run with the whole result tree filled. "sizeof" gives about 5,000
// hits, "void" about 110,000 and "define" about 445,000 (each filling the tree node by node
// with updates during the search, or at the end inside one BeginUpdate/EndUpdate).
void FormSearch(benchmark::State& state, std::string pattern, bool autoUpdate) {
  ::setenv("COLLECTION_HEADLESS", "1", 1);
  Application->Initialize();
  auto* form = new TSourceExptForm(Application, nullptr);
  form->AutoUpdate = autoUpdate;
  form->SubDirectories->SetChecked(true);
  form->CaseSensitive->SetChecked(true);
  int nodes = 0;
  for (auto _ : state) {
    form->SearchText->SetText(pattern);
    form->FileSpec->SetText(std::string(Tree) + "/*.h");
    form->SearchButton->Click();
    while (form->Searching()) {
      Application->ProcessMessages();
      CheckSynchronize(1);
    }
    nodes = form->Results->GetItems()->GetCount();
  }
  state.counters["nodes"] = nodes;
  delete form;
}
#endif

}  // namespace

#ifdef TARVISH_FORM_BENCH
BENCHMARK_CAPTURE(FormSearch, form_sizeof_updates, std::string("sizeof"), true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(FormSearch, form_sizeof_at_end, std::string("sizeof"), false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(Grep, form_sizeof, std::string("-F"), std::string("sizeof"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FormSearch, form_void_updates, std::string("void"), true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(FormSearch, form_void_at_end, std::string("void"), false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(Grep, form_void, std::string("-F"), std::string("void"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FormSearch, form_define_updates, std::string("define"), true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(FormSearch, form_define_at_end, std::string("define"), false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Grep, form_define, std::string("-F"), std::string("define"))->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK_CAPTURE(Search, plain, std::string("include"), soCaseSensitive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Grep, plain, std::string("-F"), std::string("include"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Search, case_ignored, std::string("include"), 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Grep, case_ignored, std::string("-F -i"), std::string("include"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Search, common_word, std::string("int"), soCaseSensitive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Grep, common_word, std::string("-F"), std::string("int"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Search, expression, std::string("^#def?ne"), soExpressions | soCaseSensitive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Grep, expression, std::string(""), std::string("^#def.ne"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Search, expression_set, std::string("x[0-9a-f][0-9a-f]"), soExpressions)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Grep, expression_set, std::string("-i"), std::string("x[0-9a-f][0-9a-f]"))->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
