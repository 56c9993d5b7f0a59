// TMetafile: a drawing recorded on a TMetafileCanvas and replayed at two scales, through a
// stream and back, and damaged streams refused.
#include <gdi/Dib.h>
#include <gdi/Metafile.h>
#include <gdi/Picture.h>
#include <gtest/gtest.h>
#include <rtl/Streams.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void Record(TMetafile& mf) {
  mf.SetWidth(100);
  mf.SetHeight(50);
  TMetafileCanvas c(&mf, nullptr, "gdi tests", "shapes");
  c.GetBrush()->SetColor(clRed);
  c.GetPen()->SetColor(clRed);
  c.Rectangle(10, 10, 40, 40);
  c.GetBrush()->SetColor(clBlue);
  c.FillRect(TRect{60, 10, 90, 20});
  c.GetPen()->SetColor(clGreen);
  c.GetPen()->SetWidth(2);
  c.MoveTo(0, 45);
  c.LineTo(100, 45);
  c.GetFont()->SetName("Arial");
  c.GetFont()->SetHeight(-10);
  c.GetBrush()->SetStyle(bsClear);
  c.TextOut(50, 25, "Hi");
}

struct Target {
  Target(int w, int h) {
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(w, h);
  }
  TColor At(int x, int y) { return bmp.GetCanvas()->GetPixels(x, y); }
  TBitmap bmp;
};

TEST(Metafile, RecordsAndReplaysAtTwoScales) {
  TMetafile mf;
  EXPECT_TRUE(mf.Empty());
  Record(mf);
  EXPECT_FALSE(mf.Empty());
  EXPECT_EQ(mf.GetWidth(), 100);
  EXPECT_EQ(mf.GetMMWidth(), 2646);
  EXPECT_EQ(mf.GetCreatedBy(), "gdi tests");

  Target one(100, 50), two(200, 100);
  one.bmp.GetCanvas()->Draw(0, 0, &mf);
  two.bmp.GetCanvas()->StretchDraw(TRect{0, 0, 200, 100}, &mf);
  // Filled areas land where the scale puts them.
  const struct { int x, y; TColor c; } probes[] = {
      {12, 12, clRed}, {38, 38, clRed}, {45, 12, clWhite}, {70, 15, clBlue}, {70, 22, clWhite},
      {30, 45, clGreen}, {5, 5, clWhite},
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(one.At(p.x, p.y), p.c);
    EXPECT_EQ(two.At(2 * p.x, 2 * p.y), p.c);
    EXPECT_EQ(two.At(2 * p.x + 1, 2 * p.y + 1), p.c);
  }
  // The text grew with the scale: its ink is about twice as tall.
  auto inkHeight = [](Target& t, int x0, int y0, int x1, int y1) {
    int top = 1 << 20, bottom = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (t.At(x, y) != clWhite) { top = std::min(top, y); bottom = std::max(bottom, y); }
    return bottom - top + 1;
  };
  const int h1 = inkHeight(one, 48, 22, 70, 42), h2 = inkHeight(two, 96, 44, 140, 84);
  EXPECT_GT(h1, 4);
  EXPECT_NEAR(h2, 2 * h1, 2);
  // The target canvas keeps its own tools.
  EXPECT_EQ(two.bmp.GetCanvas()->GetBrush()->GetColor(), clWhite);
  EXPECT_EQ(two.bmp.GetCanvas()->GetPen()->GetWidth(), 1);
}

// Text right-aligned against a line keeps clear of the line at every preview scale: a
// small font is relatively wider than the large one it was measured with, so the replay
// never draws a text wider than its recorded width scaled.
TEST(Metafile, RightAlignedTextStaysLeftOfItsLineWhenScaledDown) {
  const std::vector<std::string> numbers{"350.0000", "1850.0000", "20965", "88.5", "-"};
  TMetafile mf;
  mf.SetWidth(1500);
  mf.SetHeight(400);
  {
    TMetafileCanvas c(&mf, nullptr, "gdi tests", "numbers");
    c.GetFont()->SetName("MS Sans Serif");
    c.GetFont()->SetHeight(-21);
    c.GetBrush()->SetStyle(bsClear);
    int y = 10;
    for (const std::string& n : numbers) {
      c.TextOut(1000 - c.TextWidth(n) - 4, y, n);  // 4 units clear of the line at x = 1000
      y += 40;
    }
    c.MoveTo(1000, 0);
    c.LineTo(1000, 400);
  }
  for (double scale : {0.2, 0.235, 0.25, 0.27, 0.33, 0.41, 0.5, 0.66}) {
    SCOPED_TRACE(scale);
    const int w = int(1500 * scale), h = int(400 * scale);
    Target t(w, h);
    t.bmp.GetCanvas()->StretchDraw(TRect{0, 0, w, h}, &mf);
    // The line's column, from the bottom row where no text is.
    int line = -1;
    for (int x = 0; x < w && line < 0; ++x)
      if (t.At(x, h - 1) != clWhite) line = x;
    ASSERT_GT(line, 0);
    int right = -1;
    for (int y = 0; y < h - 2; ++y)
      for (int x = 0; x < line; ++x)
        if (t.At(x, y) != clWhite) right = std::max(right, x);
    EXPECT_GT(right, line / 2) << "no text drawn";
    // The recorded gap of 4 units keeps at least one clear pixel from a quarter scale on.
    EXPECT_LT(right, scale >= 0.25 ? line - 1 : line) << "a number touches its line";
  }
}

TEST(Metafile, StreamRoundTripAndSizeFromTheDrawing) {
  TMetafile mf;
  Record(mf);
  TMemoryStream ms;
  mf.SaveToStream(&ms);
  ms.SetPosition(0);
  TMetafile back;
  back.LoadFromStream(&ms);
  EXPECT_EQ(back.RecordCount(), mf.RecordCount());
  EXPECT_EQ(back.GetHeight(), 50);
  Target a(100, 50), b(100, 50);
  a.bmp.GetCanvas()->Draw(0, 0, &mf);
  b.bmp.GetCanvas()->Draw(0, 0, &back);
  gdi::Surface* sa = gdi::SurfaceOf(a.bmp.GetHandle());
  gdi::Surface* sb = gdi::SurfaceOf(b.bmp.GetHandle());
  EXPECT_EQ(std::memcmp(sa->Bits(), sb->Bits(), sa->SizeInBytes()), 0);

  // Without a size the metafile takes the extent of what was drawn, pictures included.
  TMetafile sized;
  {
    TMetafileCanvas c(&sized, nullptr);
    c.Rectangle(5, 5, 30, 20);
    TBitmap pic;
    pic.SetSize(10, 10);
    c.Draw(40, 30, &pic);
  }
  EXPECT_EQ(sized.GetWidth(), 50);
  EXPECT_EQ(sized.GetHeight(), 40);
  // A metafile loads through TPicture by extension.
  TPicture p;
  p.SetGraphic(&mf);
  EXPECT_EQ(p.GetWidth(), 100);
}

TEST(Metafile, DamagedStreamsAreRefused) {
  TMetafile mf;
  Record(mf);
  TMemoryStream ms;
  mf.SaveToStream(&ms);
  const std::string good(static_cast<const char*>(ms.GetMemory()), static_cast<std::size_t>(ms.GetSize()));
  std::vector<std::string> bad = {
      "", "CLMF", std::string("XLMF") + good.substr(4), good.substr(0, good.size() - 3),
      good.substr(0, 40),
  };
  std::string hugeCount = good;
  // The record count sits after magic, version, size and the two strings.
  const std::size_t countAt = 4 + 4 + 8 + 4 + std::strlen("gdi tests") + 4 + std::strlen("shapes");
  std::memset(&hugeCount[countAt], 0x7F, 4);
  bad.push_back(hugeCount);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    TMetafile target;
    Record(target);
    const int before = target.RecordCount();
    TStringStream ss(bad[i]);
    EXPECT_THROW(target.LoadFromStream(&ss), EInvalidGraphic);
    EXPECT_EQ(target.RecordCount(), before);
  }
}

// The records read back through Records() and written through SetRecording() are the ones the
// stream keeps, and replay the same; a size no stream could hold is refused, keeping the old.
TEST(Metafile, RecordsAreReadAndWrittenThroughTheRecording) {
  TMetafile mf;
  Record(mf);
  const std::vector<TMetafile::Record> recs = mf.Records();
  ASSERT_EQ(int(recs.size()), mf.RecordCount());
  TMetafile copy;
  copy.SetRecording(mf.GetWidth(), mf.GetHeight(), "copier", "again", recs);
  EXPECT_EQ(copy.GetCreatedBy(), "copier");
  EXPECT_EQ(copy.GetDescription(), "again");
  TMemoryStream ms;
  copy.SaveToStream(&ms);
  ms.SetPosition(0);
  TMetafile back;
  back.LoadFromStream(&ms);
  ASSERT_EQ(back.Records().size(), recs.size());
  for (std::size_t i = 0; i < recs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.Records()[i].op, recs[i].op);
    EXPECT_EQ(back.Records()[i].ints, recs[i].ints);
    EXPECT_EQ(back.Records()[i].text, recs[i].text);
  }
  Target a(100, 50), b(100, 50);
  a.bmp.GetCanvas()->Draw(0, 0, &mf);
  b.bmp.GetCanvas()->Draw(0, 0, &back);
  gdi::Surface* sa = gdi::SurfaceOf(a.bmp.GetHandle());
  gdi::Surface* sb = gdi::SurfaceOf(b.bmp.GetHandle());
  EXPECT_EQ(std::memcmp(sa->Bits(), sb->Bits(), sa->SizeInBytes()), 0);

  for (auto [w, h] : {std::pair{-1, 10}, std::pair{10, (1 << 20) + 1}}) {
    SCOPED_TRACE(w);
    EXPECT_THROW(back.SetRecording(w, h, "", "", {}), EInvalidGraphic);
    EXPECT_EQ(back.Records().size(), recs.size());
  }
}

}  // namespace
