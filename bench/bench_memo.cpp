// A memo on a shown form filled as a busy log fills it: lines added at the end one at a time
// (word wrap on, the view following the caret, painted every 100 lines). An append must cost
// the appended line, not the text already there: the per-line cost of the last 1,000 of
// 100,000 lines is printed beside that of the first 1,000 (goal: ratio within 2).
// Also the other ways text grows or is read, at 1,000, 10,000 and 100,000 lines: Lines.Add
// without word wrap, the selection's text set at the end, the whole text set at once and every
// line read back. Linear work shows as the same time per line at every size.
#include <benchmark/benchmark.h>

#include "VclScene.h"

#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <win/TestDriver.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct MemoScene : VclScene {
  TMemo* memo;
  explicit MemoScene(bool wordWrap) : VclScene(500, 400) {
    memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(8, 8, 480, 360);
    memo->SetReadOnly(true);
    memo->SetWordWrap(wordWrap);
    driver.RunUntilIdle();
  }
};

std::string LogLine(int i) {
  // Some lines are long enough to wrap in the memo's width.
  std::string line = "message " + std::to_string(i) + " from the terminal";
  if (i % 10 == 0) line += " with a longer text that runs past the right edge of the memo and wraps";
  return line;
}

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Adds state.range(0) lines; reports the per-line cost of the first and last 1,000.
void BM_MemoAppendFollowsTheCaret(benchmark::State& state) {
  const int n = int(state.range(0));
  double first = 0, last = 0;
  for (auto _ : state) {
    MemoScene s(true);
    TStrings* lines = s.memo->GetLines();
    auto block = Clock::now();
    for (int i = 0; i < n; ++i) {
      lines->Add(LogLine(i));
      if (i % 100 == 99) s.driver.RunUntilIdle();
      if (i == 999) first = MicrosecondsSince(block) / 1000;
      if (i == n - 1001) block = Clock::now();
    }
    last = MicrosecondsSince(block) / 1000;
  }
  state.counters["first_1000_us_per_line"] = first;
  state.counters["last_1000_us_per_line"] = last;
  state.counters["ratio"] = last / first;
}
BENCHMARK(BM_MemoAppendFollowsTheCaret)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

enum Operation { opLinesAdd, opSelTextAtEnd, opSetText, opReadLines };

// One operation over n lines; reports the time per line.
void MemoLinear(benchmark::State& state, Operation op) {
  const int n = int(state.range(0));
  double total = 0;
  for (auto _ : state) {
    MemoScene s(false);
    TStrings* lines = s.memo->GetLines();
    std::string text;
    for (int i = 0; i < n; ++i) text += LogLine(i) + "\r\n";
    if (op == opReadLines) s.memo->SetText(text);
    auto start = Clock::now();
    switch (op) {
      case opLinesAdd:
        for (int i = 0; i < n; ++i) lines->Add(LogLine(i));
        break;
      case opSelTextAtEnd: {
        std::size_t length = 0;
        for (int i = 0; i < n; ++i) {
          std::string line = LogLine(i) + "\r\n";
          s.memo->SetSelStart(int(length));
          s.memo->SetSelText(line);
          length += line.size();
        }
        break;
      }
      case opSetText:
        s.memo->SetText(text);
        break;
      case opReadLines: {
        std::size_t sum = 0;
        for (int i = 0; i < lines->GetCount(); ++i) sum += lines->Get(i).size();
        benchmark::DoNotOptimize(sum);
        break;
      }
    }
    total = MicrosecondsSince(start);
    s.driver.RunUntilIdle();
  }
  state.counters["us_per_line"] = total / n;
}
BENCHMARK_CAPTURE(MemoLinear, LinesAdd, opLinesAdd)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MemoLinear, SelTextAtEnd, opSelTextAtEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MemoLinear, SetText, opSetText)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MemoLinear, ReadLines, opReadLines)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
