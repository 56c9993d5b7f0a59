// The mouth image's Talk on a 256 x 256 control: it runs on every mouth event while text is
// spoken, so one call must stay well within 0.5 ms. Compiling grammars of 200 to 20,000 rules
// and filling a recognition list a word at a time with 1,000 to 100,000 words, each with its
// cost per rule or word beside its ratio to the smallest size's (goal: near 1). Text of 10 to
// 1,000 words spoken into the WAV output device, with its cost per word (goal: near 1).
#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <sapi/Engines.h>
#include <sapi/GrammarFile.h>
#include <sapi/Speech.h>
#include <speech/TTS.h>
#include <speechforms/TLips.h>
#include <vcl/StdExtCtrls.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void LipTalk(benchmark::State& state) {
  TPanel owner(nullptr);  // a control owner: the mouth is drawn in its colour
  TLip* lip = new TLip(&owner);
  lip->SetBounds(0, 0, 256, 256);
  lip->Loaded();
  Byte opening = 0;
  for (auto _ : state) {
    opening = static_cast<Byte>(opening + 37);
    lip->Talk(opening, static_cast<Byte>(255 - opening / 2));
  }
}
// Reported in microseconds per call (the goal: at most 500).
BENCHMARK(LipTalk)->Unit(benchmark::kMicrosecond);

// A grammar of `rules` rules, each with words of its own, a word all share, a reference to
// the rule before it and one of a list per ten rules.
std::string ManyRules(int rules) {
  std::string jsgf = "#JSGF V1.0;\ngrammar many;\n";
  for (int i = 0; i < rules; ++i) {
    std::string n = std::to_string(i);
    jsgf += "public <r" + n + "> = please word" + n + " other" + n + " <$list" + std::to_string(i / 10) + ">";
    jsgf += i > 0 ? " [<r" + std::to_string(i - 1) + ">];\n" : ";\n";
  }
  return jsgf;
}

void CompileGrammar(benchmark::State& state) {
  const int rules = static_cast<int>(state.range(0));
  const std::string jsgf = ManyRules(rules);
  std::string file, error;
  bench::ScalingClock clock;
  for (auto _ : state) {
    clock.Start();
    const bool compiled = sapi::CompileJsgfGrammar(jsgf, false, file, &error);
    clock.Stop();
    if (!compiled) state.SkipWithError(error.c_str());
  }
  bench::ReportScaling(state, "compile", rules, clock.Seconds());
}
BENCHMARK(CompileGrammar)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One word's record as a list change carries it.
std::string WordRecord(const std::string& word) {
  std::string r(8 + ((word.size() + 4) & ~std::size_t{3}), '\0');
  const DWORD size = static_cast<DWORD>(r.size());
  std::memcpy(&r[0], &size, 4);
  std::memcpy(&r[8], word.data(), word.size());
  return r;
}

// A list of the recognition engine filled a word at a time, as a program adds names it
// learns. While its grammar is active, each name is pronounced through the engine's lexicon,
// and the grammar is built once more at the end by activating its rule again: the decoder's
// grammar is built when recognition next needs it, not at every word.
void FillList(benchmark::State& state, bool active) {
  auto provider = sapi::PocketsphinxProvider();
  if (!provider) {
    state.SkipWithError("pocketsphinx or its model is missing");
    return;
  }
  const int words = static_cast<int>(state.range(0));
  std::string file, error;
  if (!sapi::CompileJsgfGrammar("#JSGF V1.0; grammar n; public <call> = call <$names>;", false, file, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::string> records;
  for (int i = 0; i < words; ++i) records.push_back(WordRecord("name" + std::to_string(i)));
  ComPtr<ISRCentral> central;
  if (provider->Select(provider->Modes().front().gModeID, nullptr, central.Put()) != S_OK) {
    state.SkipWithError("the engine did not start");
    return;
  }
  if (active) {
    ComPtr<ILexPronounce> lexicon;
    central->QueryInterface(IID_ILexPronounce, lexicon.PutVoid());
    for (int i = 0; i < words; ++i)
      lexicon->Add(CHARSET_ENGINEPHONETIC, ("name" + std::to_string(i)).c_str(), "N EY M", VPS_NOUN, nullptr, 0);
  }
  bench::ScalingClock clock;
  for (auto _ : state) {
    ComPtr<IUnknown> grammar;
    if (central->GrammarLoad(SRGRMFMT_CFG, SDATA{file.data(), static_cast<DWORD>(file.size())}, nullptr,
                             IID_ISRGramNotifySink, grammar.Put()) != S_OK) {
      state.SkipWithError("the grammar did not load");
      return;
    }
    ComPtr<ISRGramCFG> cfg;
    grammar->QueryInterface(IID_ISRGramCFG, cfg.PutVoid());
    ComPtr<ISRGramCommon> common;
    grammar->QueryInterface(IID_ISRGramCommon, common.PutVoid());
    if (active) common->Activate(nullptr, FALSE, nullptr);
    clock.Start();
    for (std::string& r : records) cfg->ListAppend("names", SDATA{r.data(), static_cast<DWORD>(r.size())});
    HRESULT built = S_OK;
    if (active) {
      common->Deactivate(nullptr);
      built = common->Activate(nullptr, FALSE, nullptr);
    }
    clock.Stop();
    if (built != S_OK) state.SkipWithError("the grammar with the list did not build");
  }
  bench::ReportScaling(state, active ? "active list" : "list", words, clock.Seconds());
}
void ListAppendWordByWord(benchmark::State& state) { FillList(state, false); }
BENCHMARK(ListAppendWordByWord)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
void ListAppendToActiveGrammar(benchmark::State& state) { FillList(state, true); }
BENCHMARK(ListAppendToActiveGrammar)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A text of `words` words spoken by the speech component into the WAV device (the output
// file in a settings folder of the benchmark's own).
void SpeakWords(benchmark::State& state) {
  static const std::string settings = [] {
    char tmpl[] = "/tmp/bench_speech-XXXXXX";
    std::string d = ::mkdtemp(tmpl);
    ::setenv("COLLECTION_SETTINGS_ROOT", d.c_str(), 1);
    static std::string keep = d;
    std::atexit([] { std::filesystem::remove_all(keep); });
    return d;
  }();
  if (!sapi::EspeakProvider()) {
    state.SkipWithError("espeak-ng is missing");
    return;
  }
  const int words = static_cast<int>(state.range(0));
  const char* kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dogs"};
  std::string text;
  for (int i = 0; i < words; ++i) text += std::string(kWords[i % 8]) + (i % 8 == 7 ? ". " : " ");
  TTTS tts(nullptr);
  tts.SetModeName("English (America)");
  tts.SetActive(true);
  bench::ScalingClock clock;
  for (auto _ : state) {
    clock.Start();
    tts.Speak(text);
    clock.Stop();
  }
  state.counters["wav_MB"] = static_cast<double>(std::filesystem::file_size(settings + "/sapi/output0.wav")) / 1e6;
  bench::ReportScaling(state, "speak", words, clock.Seconds());
}
BENCHMARK(SpeakWords)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
