// Text calls per second on a 1024 x 768 surface: TextOut, opaque clipped ExtTextOut, DrawText
// with word breaks and measuring, on a 32-bit and on an 8-bit surface. Glyphs come from the
// cache after the first call, so this measures layout and blending. DrawText with word breaks
// over a text of 1,000 to 100,000 words drawn into the surface and measured (DT_CALCRECT), and
// a region made of 100 to 10,000 rectangles united one by one (and combined into itself with
// RGN_XOR and RGN_DIFF), each with its cost per word or rectangle beside its ratio
// to the smallest size's (goal: near 1).
#include <benchmark/benchmark.h>
#include <gdi/Gdi.h>
#include <gdi/Region.h>
#include <gdi/Text.h>

#include "Scaling.h"

#include <memory>
#include <string>

namespace {

struct Surface {
  explicit Surface(int bpp) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = gdi::CreateBitmapFromSurface(std::make_unique<gdi::Surface>(1024, 768, bpp));
    oldBitmap = SelectObject(dc, bitmap);
    font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  ~Surface() {
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HFONT font;
  HGDIOBJ oldBitmap, oldFont;
};

const std::string kShort = "OK";
const std::string kLine = "The quick brown fox jumps over the lazy dog 0123456789";
const std::string kParagraph =
    "Lines are broken between words when a word would extend past the edge of the rectangle, "
    "and the text is drawn line by line with the font, colour and background of the context.";

void BM_TextOutShort(benchmark::State& state) {
  Surface s(32);
  int i = 0;
  for (auto _ : state) {
    TextOut(s.dc, (i * 37) % 1000, (i * 13) % 750, kShort);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextOutShort);

void BM_TextOutLine(benchmark::State& state) {
  Surface s(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    TextOut(s.dc, (i * 7) % 700, (i * 13) % 750, kLine);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextOutLine)->Arg(32)->Arg(8);

void BM_ExtTextOutOpaqueClipped(benchmark::State& state) {
  Surface s(32);
  SetBkMode(s.dc, OPAQUE);
  int i = 0;
  for (auto _ : state) {
    const int y = (i * 13) % 750;
    RECT r{10, y, 300, y + 14};
    ExtTextOut(s.dc, 10, y, ETO_OPAQUE | ETO_CLIPPED, &r, kLine.data(), static_cast<UINT>(kLine.size()), nullptr);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExtTextOutOpaqueClipped);

void BM_DrawTextWordBreak(benchmark::State& state) {
  Surface s(32);
  int i = 0;
  for (auto _ : state) {
    const int y = (i * 13) % 700;
    RECT r{20, y, 260, y + 80};
    DrawText(s.dc, kParagraph, &r, DT_WORDBREAK);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawTextWordBreak);

void BM_DrawTextEllipsisCalc(benchmark::State& state) {
  Surface s(32);
  for (auto _ : state) {
    RECT r{0, 0, 120, 20};
    benchmark::DoNotOptimize(DrawText(s.dc, kLine, &r, DT_CALCRECT | DT_END_ELLIPSIS | DT_SINGLELINE));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawTextEllipsisCalc);

std::string Words(int words) {
  std::string text;
  for (int i = 0; i < words; ++i) text += (i % 12 == 11 ? "end.\r\n" : "word ") ;
  return text;
}

void DrawWords(benchmark::State& state, UINT format, const char* key) {
  Surface s(32);
  const int words = static_cast<int>(state.range(0));
  const std::string text = Words(words);
  bench::ScalingClock clock;
  for (auto _ : state) {
    RECT r{20, 0, 600, 768};
    clock.Start();
    benchmark::DoNotOptimize(DrawText(s.dc, text.c_str(), static_cast<int>(text.size()), &r, format));
    clock.Stop();
  }
  bench::ReportScaling(state, key, words, clock.Seconds());
}
void BM_DrawTextWords(benchmark::State& state) { DrawWords(state, DT_WORDBREAK, "draw words"); }
BENCHMARK(BM_DrawTextWords)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
void BM_DrawTextWordsCalc(benchmark::State& state) { DrawWords(state, DT_WORDBREAK | DT_CALCRECT, "calc words"); }
BENCHMARK(BM_DrawTextWordsCalc)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Rectangles along a diagonal, each in a band of its own: the region grows by one band a rectangle.
void BM_RegionUniteRects(benchmark::State& state) {
  const int rects = static_cast<int>(state.range(0));
  bench::ScalingClock clock;
  for (auto _ : state) {
    gdi::Region region;
    clock.Start();
    for (int i = 0; i < rects; ++i) region.UniteRect(RECT{i % 700, i * 2, i % 700 + 20, i * 2 + 1});
    clock.Stop();
    benchmark::DoNotOptimize(region.Complexity());
  }
  bench::ReportScaling(state, "region", rects, clock.Seconds());
}
BENCHMARK(BM_RegionUniteRects)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A region built through CombineRgn, the region being its own first source, rectangle by
// rectangle: a checkerboard laid with RGN_XOR row by row, and holes punched with RGN_DIFF into
// a tall rectangle.
void CombineRectByRect(benchmark::State& state, int mode, const char* key) {
  const int rects = static_cast<int>(state.range(0));
  const int columns = 50;
  bench::ScalingClock clock;
  for (auto _ : state) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (mode == RGN_DIFF) SetRectRgn(region, 0, 0, columns * 20, rects / columns * 20 + 20);
    clock.Start();
    for (int i = 0; i < rects; ++i) {
      const int row = i / columns, col = i % columns;
      HRGN piece = CreateRectRgn(col * 20 + 2, row * 20 + 2 + (col % 2) * 5, col * 20 + 12, row * 20 + 12);
      CombineRgn(region, region, piece, mode);
      DeleteObject(piece);
    }
    clock.Stop();
    RECT box;
    benchmark::DoNotOptimize(GetRgnBox(region, &box));
    DeleteObject(region);
  }
  bench::ReportScaling(state, key, rects, clock.Seconds());
}
void BM_RegionXorRects(benchmark::State& state) { CombineRectByRect(state, RGN_XOR, "region xor"); }
BENCHMARK(BM_RegionXorRects)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
void BM_RegionDiffRects(benchmark::State& state) { CombineRectByRect(state, RGN_DIFF, "region diff"); }
BENCHMARK(BM_RegionDiffRects)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GetTextExtent(benchmark::State& state) {
  Surface s(32);
  SIZE sz;
  for (auto _ : state) {
    GetTextExtentPoint32(s.dc, kLine.data(), static_cast<int>(kLine.size()), &sz);
    benchmark::DoNotOptimize(sz);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetTextExtent);

}  // namespace

BENCHMARK_MAIN();
