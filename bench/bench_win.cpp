// The window layer's hot paths: messages sent and posted through a subclass chain, and the
// invalidate-paint cycle of an overlapped window, on the headless desktop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <gdi/Draw.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

// The replacement operator new/delete pair below uses malloc/free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Every allocation of the process is counted, so the benchmarks can report allocations per
// message (the window layer's own ones included: operator new is looked up in the program).
static std::atomic<long> gAllocations{0};
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

LRESULT Counter(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) return LRESULT(w + 1);
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_WINDOW));
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

struct Desk {
  win::TestDriver driver;
  HWND window = nullptr;
  Desk() {
    WNDCLASS wc;
    wc.lpfnWndProc = WNDPROC(&Counter);
    wc.lpszClassName = "BenchWnd";
    RegisterClass(&wc);
    window = CreateWindowEx(0, "BenchWnd", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
    driver.RunUntilIdle();
  }
};

void BM_SendMessage(benchmark::State& state) {
  Desk d;
  // A subclass chain of state.range(0) object-bound procedures.
  std::vector<WNDPROC> olds(std::size_t(state.range(0)));
  std::vector<WNDPROC> subs;
  for (std::size_t i = 0; i < olds.size(); ++i) {
    WNDPROC* old = &olds[i];
    subs.push_back(MakeWndProc([old](HWND h, UINT m, WPARAM w, LPARAM l) { return CallWindowProc(*old, h, m, w, l); }));
    olds[i] = SetWindowProc(d.window, subs.back());
  }
  WPARAM x = 0;
  long before = gAllocations;
  for (auto _ : state) x = WPARAM(SendMessage(d.window, WM_USER, x, 0));
  benchmark::DoNotOptimize(x);
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_msg"] = double(gAllocations - before) / double(state.iterations());
  for (auto& s : subs) FreeWndProc(s);
}
BENCHMARK(BM_SendMessage)->Arg(0)->Arg(4);

void BM_PostPeekDispatch(benchmark::State& state) {
  Desk d;
  MSG msg;
  long before = gAllocations;
  for (auto _ : state) {
    PostMessage(d.window, WM_USER, 1, 0);
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
    DispatchMessage(&msg);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_msg"] = double(gAllocations - before) / double(state.iterations());
}
BENCHMARK(BM_PostPeekDispatch);

void BM_InvalidateAndPaint(benchmark::State& state) {
  Desk d;
  RECT r{10, 10, 60, 40};
  for (auto _ : state) {
    InvalidateRect(d.window, &r, TRUE);
    OffsetRect(&r, 0, 1);
    InvalidateRect(d.window, &r, TRUE);
    UpdateWindow(d.window);
    OffsetRect(&r, 0, -1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InvalidateAndPaint);

}  // namespace

BENCHMARK_MAIN();
