// The spell engine against Hunspell (en_US): word lookups per second over a large word
// stream (licence texts and the British word list) against `hunspell -l`, suggestion and
// completion latency against `hunspell -a`, and suggestion recall on codespell's
// misspelling->correction pairs whose correction is in the English word list.
#include <spell/DCTFile.h>
#include <spell/Dictionary.h>
#include <spell/TextBuffer.h>

#include <rtl/CodePage.h>

#include <benchmark/benchmark.h>

#include "Scaling.h"
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Names of files below /usr/share/common-licenses. Stream reads them in this order, so changing
// the list changes the word count behind each lookup figure.
const char* kLicences[] = {"Apache-2.0", "Artistic", "BSD",    "CC0-1.0", "GFDL-1.2", "GFDL-1.3", "GPL-1",
                           "GPL-2",      "GPL-3",    "LGPL-2", "LGPL-2.1", "LGPL-3",  "MPL-1.1",  "MPL-2.0"};

// Reads the whole file as unchanged bytes. A file that cannot be opened gives an empty string and
// no error, so a missing word list only shows in the counts.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path TempFolder() {
  // Runs once, on the first call: makes the folder, with the process id in its name so that two
  // runs do not share files, and points the settings root into it. Later calls only return the
  // path.
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("bench_spell_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "settings");
    setenv("COLLECTION_SETTINGS_ROOT", (d / "settings").c_str(), 1);
    return d;
  }();
  return dir;
}

TDictionary& Dictionary() {
  // Opened on first use and never deleted, so every benchmark and Compare share one dictionary
  // with whatever state the earlier ones left in it. Without the main file there is nothing to
  // measure, and the program exits with 1.
  static TDictionary* d = [] {
    auto* dictionary = new TDictionary;
    if (!dictionary->OpenMainFile(SPELL_ENGLISH_DCT)) {
      std::fprintf(stderr, "bench_spell: %s is missing\n", SPELL_ENGLISH_DCT);
      std::exit(1);
    }
    return dictionary;
  }();
  return *d;
}

// The word stream, OEM: the words of the licence texts, then the British word list, three times.
const std::vector<std::string>& Stream() {
  static std::vector<std::string> words = [] {
    std::vector<std::string> once;
    for (const char* name : kLicences) {
      TPCharBuffer buffer(AnsiToOem(Utf8ToAnsi(ReadAll(std::string("/usr/share/common-licenses/") + name))));
      for (std::string w = buffer.GetNextWord(); !w.empty(); w = buffer.GetNextWord()) once.push_back(w);
    }
    std::istringstream british(ReadAll("/usr/share/dict/british-english"));
    // The cut comes after the conversion, so it counts OEM bytes and leaves at most kMaxWordLength
    // - 1 of them.
    for (std::string line; std::getline(british, line);)
      if (!line.empty()) once.push_back(AnsiToOem(Utf8ToAnsi(line)).substr(0, kMaxWordLength - 1));
    std::vector<std::string> all;
    for (int k = 0; k < 3; ++k) all.insert(all.end(), once.begin(), once.end());
    return all;
  }();
  return words;
}

struct Pair {
  std::string wrong, right;  // UTF-8 = ASCII here
};

// codespell pairs with one correction that the English list holds and a misspelling the
// dictionary does not know; every k-th of them, so the run stays short.
const std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs = [] {
    std::set<std::string> list;
    std::istringstream american(ReadAll(SPELL_WORD_LIST));
    for (std::string line; std::getline(american, line);) list.insert(line);
    std::vector<Pair> all;
    std::istringstream in(ReadAll("/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt"));
    for (std::string line; std::getline(in, line);) {
      auto arrow = line.find("->");
      if (arrow == std::string::npos) continue;
      std::string wrong = line.substr(0, arrow), right = line.substr(arrow + 2);
      // One trailing comma is dropped first. A comma or space still left means several corrections
      // or a remark, and the pair is skipped: "a, b," becomes "a, b" and is left out.
      if (!right.empty() && right.back() == ',') right.pop_back();
      if (right.find_first_of(", ") != std::string::npos || list.count(right) == 0) continue;
      // A misspelling the dictionary accepts as a word would distort the recall, so it is left
      // out, as is one of kMaxWordLength bytes or more.
      if (wrong.size() >= static_cast<std::size_t>(kMaxWordLength) || Dictionary().IsKnown(wrong)) continue;
      all.push_back({wrong, right});
    }
    std::vector<Pair> sample;
    // Whole-number division, raised to at least 1 so that the loop below advances. 5,000 pairs
    // give a step of 2 and 2,500 samples; 3,999 give a step of 1 and keep them all, so a sample
    // stays below 4,000.
    std::size_t step = std::max<std::size_t>(1, all.size() / 2000);
    for (std::size_t i = 0; i < all.size(); i += step) sample.push_back(all[i]);
    std::printf("codespell pairs: %zu usable, %zu sampled\n", all.size(), sample.size());
    return sample;
  }();
  return pairs;
}

void Lookups(benchmark::State& state) {
  auto& d = Dictionary();
  const auto& words = Stream();
  auto* file = static_cast<TDCTFile*>(d.GetMainFiles()->GetHead());
  // The dictionary is shared and the count may already have risen, so only the difference from
  // here is reported.
  long long reads = file->GetBlockReads();
  std::size_t known = 0;
  for (auto _ : state) {
    for (const auto& w : words) known += d.IsKnown(w);
  }
  benchmark::DoNotOptimize(known);
  // Each iteration looks up the whole stream: 2 iterations over 300,000 words are 600,000 lookups,
  // and 1,200 block reads over them would be 0.002 blocks a word.
  double looked = double(state.iterations()) * words.size();
  state.counters["words/s"] = benchmark::Counter(looked, benchmark::Counter::kIsRate);
  state.counters["blocks/word"] = double(file->GetBlockReads() - reads) / looked;
}
BENCHMARK(Lookups)->Unit(benchmark::kMillisecond);

void Suggestions(benchmark::State& state) {
  auto& d = Dictionary();
  const auto& pairs = Pairs();
  std::size_t i = 0, n = 0;
  for (auto _ : state) {
    auto list = d.Suggest(pairs[i].wrong, 10);
    benchmark::DoNotOptimize(list.get());
    // Wraps round, so a run with more iterations than pairs repeats them from the first.
    i = (i + 1) % pairs.size();
    ++n;
  }
  state.counters["words/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(Suggestions)->Unit(benchmark::kMicrosecond);

void Completions(benchmark::State& state) {
  auto& d = Dictionary();
  const auto& pairs = Pairs();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& w = pairs[i].right;
    // Completes from the first half of the correct word, rounded down but at least one letter:
    // "because" is asked as "bec".
    auto list = d.CompleteWord(w.substr(0, std::max<std::size_t>(1, w.size() / 2)), 10);
    benchmark::DoNotOptimize(list.get());
    i = (i + 1) % pairs.size();
  }
}
BENCHMARK(Completions)->Unit(benchmark::kMicrosecond);

// A user dictionary of 10,000 to 1,000,000 words in no order (as words added over the years
// and merged from other files leave it) opened, then every word of it looked up (goal: the
// cost per word independent of the dictionary's size).
void UserDictionary(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto& d = Dictionary();
  const std::string file = (TempFolder() / ("user-" + std::to_string(count) + ".dic")).string();
  std::vector<std::string> words;
  {
    // The fixed seed gives the same words in each run, so timings can be compared.
    std::mt19937 rng(11);
    std::string text;
    for (int i = 0; i < count; ++i) {
      std::string w = "zq";
      // Writes the random number in base 26, lowest digit first: 27 gives "bb", so the word is
      // "zqbb". 32 bits need at most 7 letters, 9 with the prefix.
      for (unsigned v = rng(); v; v /= 26) w.push_back(static_cast<char>('a' + v % 26));
      words.push_back(w);
      text += w + "\r\n";
    }
    std::ofstream(file, std::ios::binary) << text;
  }
  bench::ScalingClock clock;
  int known = 0;
  for (auto _ : state) {
    clock.Start();
    // Opening the file is inside the timed part, so the cost per word covers loading as well as
    // lookup.
    d.OpenUserDictionary(file);
    for (const std::string& w : words) known += d.IsKnown(w);
    clock.Stop();
  }
  // The count runs over all iterations, hence the product. A word drawn twice is also looked up
  // twice, so duplicates do not upset it.
  if (known != count * static_cast<int>(state.iterations())) state.SkipWithError("words not found");
  // Compare uses the same dictionary later, so it is pointed away from the large file, at a name
  // nothing here writes.
  d.OpenUserDictionary((TempFolder() / "none.dic").string());
  bench::ReportScaling(state, "user", count, clock.Seconds());
}
BENCHMARK(UserDictionary)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Wall-clock time of the command, including the shell that starts it. A failure is only reported;
// the time is still returned.
double RunTimed(const std::string& command) {
  auto t0 = Clock::now();
  int rc = std::system(command.c_str());
  auto t1 = Clock::now();
  if (rc != 0) std::fprintf(stderr, "bench_spell: %s failed\n", command.c_str());
  return Seconds(t0, t1);
}

void Compare() {
  if (std::system("command -v hunspell > /dev/null") != 0) {
    std::printf("hunspell is not installed: no comparison\n");
    return;
  }
  auto& d = Dictionary();
  auto dir = TempFolder();
  std::string stream = (dir / "stream.txt").string(), empty = (dir / "empty.txt").string();
  {
    std::ofstream out(stream);
    for (const auto& w : Stream()) out << AnsiToUtf8(OemToAnsi(w)) << '\n';
    // Creates an empty input file: a run over it costs only Hunspell's start-up.
    std::ofstream(empty).flush();
  }
  const auto& words = Stream();
  auto t0 = Clock::now();
  std::size_t known = 0;
  for (const auto& w : words) known += d.IsKnown(w);
  double ours = Seconds(t0, Clock::now());
  double start = RunTimed("hunspell -d en_US -l < " + empty + " > /dev/null");
  // Start-up is taken off: 1.25 s for the stream and 0.05 s for the empty file leave 1.2 s of
  // lookups.
  double theirs = RunTimed("hunspell -d en_US -l < " + stream + " > /dev/null") - start;
  std::printf("\nLookups, %zu words: ours %.0f words/s, hunspell -l %.0f words/s (less its %.0f ms start-up)\n",
              words.size(), words.size() / ours, words.size() / theirs, start * 1000);

  // Suggestions: latency and recall, ours and Hunspell's.
  const auto& pairs = Pairs();
  std::vector<double> ms;
  int first = 0, top10 = 0;
  for (const auto& p : pairs) {
    auto s0 = Clock::now();
    auto list = d.Suggest(p.wrong, 10);
    // Taken before the answers are examined, so only Suggest is timed.
    ms.push_back(Seconds(s0, Clock::now()) * 1000);
    for (int k = 0; k < list->GetCount(); ++k)
      if (list->Get(k) == p.right) {
        // A hit in first place counts in both totals, and the break keeps a pair from counting
        // twice.
        if (k == 0) ++first;
        ++top10;
        break;
      }
  }
  // The median, 99th percentile and worst time printed below are read by position and need this
  // order: of 2,000 times they are entries 1000, 1980 and 1999.
  std::sort(ms.begin(), ms.end());
  double total = 0;
  for (double m : ms) total += m;
  std::string misspelt = (dir / "misspelt.txt").string(), answers = (dir / "answers.txt").string();
  {
    std::ofstream out(misspelt);
    // In Hunspell's pipe mode a leading ^ makes the rest of the line plain text, never a command.
    for (const auto& p : pairs) out << '^' << p.wrong << '\n';
  }
  double hs = RunTimed("hunspell -d en_US -a < " + misspelt + " > " + answers) - start;
  std::istringstream in(ReadAll(answers));
  std::string line;
  std::getline(in, line);  // the version banner
  int hFirst = 0, hTop10 = 0;
  for (const auto& p : pairs) {
    std::vector<std::string> got;
    // Hunspell ends the answer to each input line with an empty line, which keeps answers and
    // pairs in step.
    while (std::getline(in, line) && !line.empty()) {
      // Only an & line carries suggestions; with any other answer the list stays empty and the
      // pair counts as missed.
      if (line[0] != '&') continue;
      auto colon = line.find(": ");
      // The suggestions follow the first ": ", so "& teh 2 1: the, tech" gives "the" and "tech"
      // once the leading spaces are removed.
      std::istringstream items(line.substr(colon + 2));
      for (std::string item; std::getline(items, item, ',');) {
        while (!item.empty() && item[0] == ' ') item.erase(0, 1);
        got.push_back(item);
      }
    }
    // Hunspell may offer more than ten, so the rest are ignored to match the ten asked of our
    // engine.
    for (std::size_t k = 0; k < got.size() && k < 10; ++k)
      if (got[k] == p.right) {
        if (k == 0) ++hFirst;
        ++hTop10;
        break;
      }
  }
  double n = static_cast<double>(pairs.size());
  std::printf("Suggestions, %zu codespell misspellings (10 asked):\n", pairs.size());
  std::printf("  ours:      mean %.2f ms, median %.2f ms, 99th percentile %.2f ms, worst %.2f ms; recall first %.1f%%, first ten %.1f%%\n",
              total / n, ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back(), 100 * first / n, 100 * top10 / n);
  std::printf("  hunspell -a: mean %.2f ms a word; recall first %.1f%%, first ten %.1f%%\n", hs * 1000 / n, 100 * hFirst / n,
              100 * hTop10 / n);
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the first use of Dictionary, so that the settings root is already set when it
  // is opened.
  TempFolder();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Runs after the benchmarks because it removes the temporary folder at its end, where
  // UserDictionary writes its files.
  Compare();
  benchmark::Shutdown();
  return 0;
}
