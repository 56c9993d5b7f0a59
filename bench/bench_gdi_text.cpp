// Text calls per second on a 1024 x 768 surface: TextOut, opaque clipped ExtTextOut, DrawText
// with word breaks and measuring, on a 32-bit and on an 8-bit surface. Glyphs come from the
// cache after the first call, so this measures layout and blending.
#include <benchmark/benchmark.h>
#include <gdi/Gdi.h>
#include <gdi/Text.h>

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
