// Fills, shapes and blits per second on a 1024 x 768 32-bit surface (and an 8-bit one for
// the indexed paths).
#include <benchmark/benchmark.h>

#include <gdi/Gdi.h>

namespace {

// Times GDI fills, shapes and blits on off-screen bitmaps. Each benchmark draws into a Target, a
// 1024 x 768 bitmap selected into a memory DC, and the blits read from a second one. The
// destructor puts the old bitmap back before deleting its own, since GDI does not delete a bitmap
// that is still selected. Brushes, pens and the clip region are created before the loop and
// deleted after it, so the loop holds drawing calls and a little arithmetic.
struct Target {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  explicit Target(int bpp = 32) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(1024, 768, 1, UINT(bpp), nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

const RECT kFull{0, 0, 1024, 768};

void FillRectFull(benchmark::State& state) {
  Target t(int(state.range(0)));
  HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
  for (auto _ : state) FillRect(t.dc, &kFull, brush);
  state.SetItemsProcessed(state.iterations());
  // One pass covers 0.786432 million pixels; kIsRate divides the total by the elapsed time.
  state.counters["Mpixels/s"] = benchmark::Counter(double(state.iterations()) * 1024 * 768 / 1e6, benchmark::Counter::kIsRate);
  DeleteObject(brush);
}
BENCHMARK(FillRectFull)->Arg(32)->Arg(8);

void FillRectSmall(benchmark::State& state) {
  Target t;
  HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
  int i = 0;
  for (auto _ : state) {
    // The position changes on each pass but the rectangle stays on the surface: i = 30 gives left
    // 150, top 190, and the right edge never exceeds 1023.
    RECT r{(i * 37) % 960, (i * 53) % 700, 0, 0};
    r.right = r.left + 64;
    r.bottom = r.top + 20;
    FillRect(t.dc, &r, brush);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  DeleteObject(brush);
}
BENCHMARK(FillRectSmall);

void HatchFillComplexClip(benchmark::State& state) {
  Target t;
  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 128));
  // A clip of 64 rectangles.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  for (int k = 0; k < 64; ++k) {
    // Gaps of 28 columns and 16 rows keep the rectangles from merging: k = 9 covers 128,96 to
    // 228,176.
    HRGN r = CreateRectRgn((k % 8) * 128, (k / 8) * 96, (k % 8) * 128 + 100, (k / 8) * 96 + 80);
    CombineRgn(clip, clip, r, RGN_OR);
    DeleteObject(r);
  }
  // The DC works with a copy of the region, so the handle remains ours to delete.
  SelectClipRgn(t.dc, clip);
  for (auto _ : state) FillRect(t.dc, &kFull, brush);
  state.SetItemsProcessed(state.iterations());
  DeleteObject(clip);
  DeleteObject(brush);
}
BENCHMARK(HatchFillComplexClip);

void Shapes(benchmark::State& state) {
  Target t;
  HPEN pen = CreatePen(PS_SOLID, int(state.range(0)), RGB(0, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
  SelectObject(t.dc, pen);
  SelectObject(t.dc, brush);
  int i = 0;
  for (auto _ : state) {
    // The largest start, 899,649, puts the line's end at 1019,759, still on the surface.
    int x = (i * 41) % 900, y = (i * 29) % 650;
    Rectangle(t.dc, x, y, x + 100, y + 80);
    Ellipse(t.dc, x, y, x + 100, y + 80);
    MoveToEx(t.dc, x, y, nullptr);
    LineTo(t.dc, x + 120, y + 110);
    ++i;
  }
  state.SetItemsProcessed(state.iterations() * 3);
  // Stock objects take the places of the pen and brush, which must not be selected when they are
  // deleted.
  SelectObject(t.dc, GetStockObject(BLACK_PEN));
  SelectObject(t.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}
BENCHMARK(Shapes)->Arg(1)->Arg(5);

void BitBltFull(benchmark::State& state) {
  Target src, dst;
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  FillRect(src.dc, &kFull, brush);
  DWORD rop = DWORD(state.range(0));
  for (auto _ : state) BitBlt(dst.dc, 0, 0, 1024, 768, src.dc, 0, 0, rop);
  state.counters["Mpixels/s"] = benchmark::Counter(double(state.iterations()) * 1024 * 768 / 1e6, benchmark::Counter::kIsRate);
  DeleteObject(brush);
}
BENCHMARK(BitBltFull)->Arg(SRCCOPY)->Arg(SRCINVERT)->Arg(0x00E20746);

void BitBltSmall(benchmark::State& state) {
  Target src, dst;
  int i = 0;
  for (auto _ : state) {
    BitBlt(dst.dc, (i * 13) % 990, (i * 7) % 740, 32, 32, src.dc, (i * 5) % 990, 0, SRCCOPY);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BitBltSmall);

void StretchBltHalve(benchmark::State& state) {
  Target src, dst;
  SetStretchBltMode(dst.dc, int(state.range(0)));
  // Four source pixels fall on each target pixel: COLORONCOLOR drops the surplus ones, while
  // HALFTONE averages them.
  for (auto _ : state) StretchBlt(dst.dc, 0, 0, 512, 384, src.dc, 0, 0, 1024, 768, SRCCOPY);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StretchBltHalve)->Arg(COLORONCOLOR)->Arg(HALFTONE);

void BlitColourToIndexed(benchmark::State& state) {
  Target src, dst(8);
  // The depths differ, so each 32-bit colour has to be turned into a palette index instead of
  // being copied.
  for (auto _ : state) BitBlt(dst.dc, 0, 0, 1024, 768, src.dc, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BlitColourToIndexed);

}  // namespace

BENCHMARK_MAIN();
