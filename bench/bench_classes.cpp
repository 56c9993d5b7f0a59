// Free-notification links at 200 to 20,000 links on one component (a data source under many
// data controls): linking them, freeing the component (each linked one told), and dropping
// every link one by one, first linked first. Each prints its cost per link and "ratio": that
// cost over the smallest size's (goal: near 1).
#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <classes/Component.h>

#include <memory>
#include <vector>

namespace {

struct Linked {
  std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
  TComponent* source = new TComponent(owner.get());
  std::vector<TComponent*> holders;
  explicit Linked(int links) {
    for (int i = 0; i < links; ++i) holders.push_back(new TComponent(owner.get()));
  }
  void Link() {
    for (TComponent* h : holders) h->FreeNotification(source);
  }
};

void BM_LinkAndFree(benchmark::State& state) {
  const int links = static_cast<int>(state.range(0));
  bench::ScalingClock clock;
  for (auto _ : state) {
    Linked l(links);
    clock.Start();
    l.Link();
    delete l.source;
    clock.Stop();
  }
  bench::ReportScaling(state, "link and free", links, clock.Seconds());
}
BENCHMARK(BM_LinkAndFree)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_UnlinkEach(benchmark::State& state) {
  const int links = static_cast<int>(state.range(0));
  bench::ScalingClock clock;
  for (auto _ : state) {
    Linked l(links);
    l.Link();
    clock.Start();
    for (TComponent* h : l.holders) h->RemoveFreeNotification(l.source);
    clock.Stop();
  }
  bench::ReportScaling(state, "unlink", links, clock.Seconds());
}
BENCHMARK(BM_UnlinkEach)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
