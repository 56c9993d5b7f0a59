// Developer tools: the GIF writer against giflib encoding the same 4096 x 4096 8-bit image
// (random noise, the worst case with a table clear every few thousand pixels, and a smooth
// pattern with long strings), and building the whole resource tree of the largest
// executable image at hand. The component-unit generator on forms of 20 to 2,000 buttons,
// each button's caption re-published: the form file read and the unit generated, with the
// cost per button beside its ratio to the smallest form's (goal: near 1).
#include "Scaling.h"

#include <formreader/FormReader.h>
#include <gifwriter/GifMaker.h>
#include <resimage/ExeImage.h>
#include <unitgen/UnitGenerator.h>

#include <classes/Streaming.h>

#include <gdi/Dib.h>
#include <gdi/Graphic.h>

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Times GIF encoding, a walk over a resource tree and the generation of a unit from a form. Both
// encoders draw on the same cached Image, one through a TBitmap and the other row by row, and
// report their output size as "bytes", so compression can be compared beside speed. The tree
// benchmark picks its file once by parsing candidates, then reopens it on each pass. The generator
// benchmark writes a .dfm and .pas pair first and works from those in its loop.
constexpr int kSize = 4096;

struct Image {
  std::vector<RGBQUAD> palette;
  std::vector<Byte> pixels;  // top row first
};

// Each image is built on first request and kept for the whole run, with empty pixels marking one
// not yet built. The fixed seed gives the same noise in every run.
const Image& TestImage(bool noise) {
  static Image images[2];
  Image& im = images[noise ? 1 : 0];
  if (im.pixels.empty()) {
    std::mt19937 rng(noise ? 1 : 2);
    im.palette.resize(256);
    for (int i = 0; i < 256; ++i) im.palette[i] = RGBQUAD{Byte(i), Byte(255 - i), Byte(i * 3), 0};
    im.pixels.resize(std::size_t(kSize) * kSize);
    // The smooth pattern is flat over 64 x 48 blocks, with a slow drift of 0 to 23 added. At x =
    // 640, y = 96 it is (10 ^ 2) * 7 + 0 = 56.
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        im.pixels[std::size_t(y) * kSize + x] = noise ? Byte(rng()) : Byte(((x / 64) ^ (y / 48)) * 7 + (x * y) / 700000);
  }
  return im;
}

// The caller owns the returned bitmap. Format and size are set before the handle is taken, because
// the palette and pixels go straight into the surface behind it.
TBitmap* MakeBitmap(const Image& im) {
  auto* bitmap = new TBitmap;
  bitmap->SetPixelFormat(pf8bit);
  bitmap->SetSize(kSize, kSize);
  gdi::Surface* s = gdi::SurfaceOf(bitmap->GetHandle());
  s->SetColorTable(im.palette);
  for (int y = 0; y < kSize; ++y) std::copy_n(&im.pixels[std::size_t(y) * kSize], kSize, s->Row(y));
  return bitmap;
}

void BM_GifWriter(benchmark::State& state) {
  const Image& im = TestImage(state.range(0) != 0);
  TBmpToGif gif(nullptr);
  std::unique_ptr<TBitmap> bitmap(MakeBitmap(im));
  gif.SetBitmap(bitmap.get());
  std::size_t bytes = 0;
  for (auto _ : state) bytes = gif.EncodeGif().size();
  state.counters["bytes"] = double(bytes);
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_GifWriter)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

// Output callback for giflib; UserData is the vector given to EGifOpen. The full length must be
// returned, as giflib takes a smaller count for a failed write.
int WriteToVector(GifFileType* file, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<Byte>*>(file->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

void BM_Giflib(benchmark::State& state) {
  const Image& im = TestImage(state.range(0) != 0);
  std::vector<GifColorType> colors(256);
  for (int i = 0; i < 256; ++i) colors[i] = {im.palette[i].rgbRed, im.palette[i].rgbGreen, im.palette[i].rgbBlue};
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<Byte> out;
    out.reserve(std::size_t(kSize) * kSize);
    int error = 0;
    GifFileType* file = EGifOpen(&out, WriteToVector, &error);
    ColorMapObject* map = GifMakeMapObject(256, colors.data());
    EGifPutScreenDesc(file, kSize, kSize, 8, 0, map);
    EGifPutImageDesc(file, 0, 0, kSize, kSize, false, nullptr);
    for (int y = 0; y < kSize; ++y)
      EGifPutLine(file, const_cast<GifPixelType*>(&im.pixels[std::size_t(y) * kSize]), kSize);
    EGifCloseFile(file, &error);
    // giflib keeps its own copy of the map for the file, so this one is still ours to free.
    GifFreeMapObject(map);
    // The size is read only after the close, which writes the end of the GIF.
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_Giflib)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

// The largest image among the real ones fetched by scripts/setup.d/devtools-data.sh and the
// test fixtures.
std::string LargestImage() {
  std::string best;
  std::uintmax_t bestSize = 0;
  for (const char* dir : {DEVTOOLS_DATA_DIR "/nsis", DEVTOOLS_DATA_DIR "/perf", DEVTOOLS_FIXTURES_DIR}) {
    // With an error code a folder that does not exist yields an empty iteration instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      // Comparing sizes first spares parsing a file that could not win; on a tie the earlier file
      // stays. A bigger file replaces the best only once its resources have been read without an
      // exception.
      if (!e.is_regular_file() || e.file_size() <= bestSize) continue;
      try {
        TExeImage image(nullptr, e.path().string());
        image.GetResources();
      } catch (const Exception&) {
        continue;
      }
      best = e.path().string();
      bestSize = e.file_size();
    }
  }
  return best;
}

// Counts lists as well as leaves, but not the root: a root with 2 lists of 3 leaves each gives 8.
// Names and leaf sizes are fetched too, so the walk includes that work.
int CountTree(TResourceList* list) {
  int n = 0;
  for (Integer i = 0; i < list->GetCount(); ++i) {
    TResourceItem* item = list->GetItem(i);
    benchmark::DoNotOptimize(item->NameText());
    ++n;
    if (item->IsList()) n += CountTree(item->ItemList());
    else benchmark::DoNotOptimize(item->GetSize());
  }
  return n;
}

void BM_ResourceTree(benchmark::State& state) {
  // Static, because the library may call this function several times to settle the pass count, and
  // the folder scan should run once.
  static const std::string file = LargestImage();
  if (file.empty()) {
    state.SkipWithError("no executable image found (run scripts/setup.d/devtools-data.sh)");
    return;
  }
  int nodes = 0;
  for (auto _ : state) {
    TExeImage image(nullptr, file);
    nodes = CountTree(image.GetResources());
  }
  state.SetLabel(std::filesystem::path(file).filename().string());
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_ResourceTree)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A form of `buttons` buttons as a binary form file beside its unit, in a folder of its own.
std::string ButtonForm(int buttons) {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/bench_devtools-XXXXXX";
    std::string d = ::mkdtemp(tmpl);
    // The atexit handler must be a lambda without captures, hence a static copy of the path. It is
    // constructed before the handler is registered, so it is destroyed only after the handler has
    // run.
    static std::string keep = d;
    std::atexit([] { std::filesystem::remove_all(keep); });
    return d;
  }();
  std::string text = "object Form1: TForm1\n  Left = 200\n  Caption = 'Form1'\n";
  std::string unit = "unit Many;\n\ninterface\n\nuses\n  Windows, Classes, Controls, Forms, StdCtrls;\n\ntype\n"
                     "  TForm1 = class(TForm)\n";
  for (int i = 1; i <= buttons; ++i) {
    const std::string n = std::to_string(i);
    // Buttons wrap to a new row every 500: number 1234 gets Left 234 and Top 60.
    text += "  object Button" + n + ": TButton\n    Left = " + std::to_string(i % 500) + "\n    Top = " +
            std::to_string(i / 500 * 30) + "\n    Caption = 'Button " + n + "'\n  end\n";
    unit += "    Button" + n + ": TButton;\n";
  }
  text += "end\n";
  unit += "  private\n  public\n  end;\n\nvar\n  Form1: TForm1;\n\nimplementation\n\n{$R *.DFM}\n\nend.\n";
  const std::string base = dir + "/many" + std::to_string(buttons);
  std::ofstream(base + ".dfm", std::ios::binary) << ObjectTextToBinary(text);
  std::ofstream(base + ".pas", std::ios::binary) << unit;
  return base;
}

void BM_UnitFromForm(benchmark::State& state) {
  const int buttons = static_cast<int>(state.range(0));
  const std::string base = ButtonForm(buttons);
  std::vector<std::string> source;
  {
    std::ifstream in(base + ".pas");
    for (std::string line; std::getline(in, line);) source.push_back(line);
  }
  bench::ScalingClock clock;
  std::size_t lines = 0;
  for (auto _ : state) {
    clock.Start();
    // Table, reader and generator are made anew on each pass, so the timing includes loading the
    // class table, a cost that does not grow with the form.
    TClassPropertyTable table(DEVTOOLS_FORMS_DIR "/class.cls");
    TFormFileReader reader(&table);
    reader.ReadFormFile(base + ".pas");
    TUnitGenerator gen(&reader);
    gen.SourceLines = source;
    gen.ComponentName = "TManyPanel";
    gen.UnitName = "ManyPanel";
    for (const auto& child : reader.GetRoot()->Children)
      for (const TPropertyRow& row : PropertyRowsFor(&table, child.get()))
        if (row.Name == "Caption") gen.Published.push_back(MakePublishedRow(row, child->Data->GetName()));
    gen.Generate();
    clock.Stop();
    lines = gen.Result.size();
    // One Caption row per button is expected; without this check, a run that lost buttons would
    // merely look faster.
    if (gen.Published.size() != static_cast<std::size_t>(buttons)) state.SkipWithError("buttons missed");
  }
  state.counters["lines"] = static_cast<double>(lines);
  bench::ReportScaling(state, "unitgen", buttons, clock.Seconds());
}
BENCHMARK(BM_UnitFromForm)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
