// The mouth image's Talk on a 256 x 256 control: it runs on every mouth event while text is
// spoken, so one call must stay well within 0.5 ms.
#include <benchmark/benchmark.h>

#include <speechforms/TLips.h>
#include <vcl/StdExtCtrls.h>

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

}  // namespace

BENCHMARK_MAIN();
