// TBitmap, TIcon and TPicture: files written and read back, formats, dormant images, masks
// and the choice of graphic kind by extension.
#include <gdi/Canvas.h>
#include <gdi/Dib.h>
#include <gdi/Icon.h>
#include <gdi/IconCodec.h>
#include <gdi/Metafile.h>
#include <gdi/Picture.h>
#include <gtest/gtest.h>
#include <testing/TempRoot.h>
#include <rtl/Resources.h>
#include <rtl/Streams.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Every test gets a temporary folder that is also the settings root.
class TempDir : public ::testing::Test {
protected:
  std::string Path(const char* name) { return root_.Path(name); }
  testing_support::TempRoot root_{"gdi_graphic"};
};

// Makes the picture that the tests below probe: the left half red, the top right quarter blue and
// the bottom right quarter left unpainted, which reads as white. Hence (5, 5) is red, (20, 5) blue
// and (20, 15) white.
void Paint(TBitmap& b) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(30, 20);
  TCanvas* c = b.GetCanvas();
  c->GetBrush()->SetColor(clRed);
  c->FillRect(TRect{0, 0, 15, 20});
  c->GetBrush()->SetColor(clBlue);
  c->FillRect(TRect{15, 0, 30, 10});
}

using Bitmaps = TempDir;

TEST_F(Bitmaps, SavedAndReloaded) {
  TBitmap b;
  Paint(b);
  b.SaveToFile(Path("out.bmp"));
  // The file is a BMP whose header agrees with its size; python reads it as an outside check.
  const std::string cmd = "python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
                          "assert d[:2]==b'BM' and struct.unpack('<I',d[2:6])[0]==len(d); "
                          "w,h=struct.unpack('<ii',d[18:26]); bpp=struct.unpack('<H',d[28:30])[0]; "
                          "assert (w,abs(h),bpp)==(30,20,24), (w,h,bpp)\" " + Path("out.bmp");
  // A failed assert makes python exit with a nonzero code. A machine without python3 fails here
  // too.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  TBitmap r;
  r.LoadFromFile(Path("out.bmp"));
  EXPECT_EQ(r.GetWidth(), 30);
  EXPECT_EQ(r.GetHeight(), 20);
  EXPECT_EQ(r.GetPixelFormat(), pf24bit);
  EXPECT_EQ(r.GetCanvas()->GetPixels(5, 5), clRed);
  EXPECT_EQ(r.GetCanvas()->GetPixels(20, 5), clBlue);
  EXPECT_EQ(r.GetCanvas()->GetPixels(20, 15), clWhite);
  // A bitmap inside a longer stream reads only its own bytes.
  TMemoryStream ms;
  b.SaveToStream(&ms);
  // Taken before the tail is written, so it is the length of the bitmap alone and the place where
  // loading has to stop.
  const Int64 end = ms.GetSize();
  ms.WriteBuffer("tail", 4);
  ms.SetPosition(0);
  TBitmap s;
  s.LoadFromStream(&ms);
  EXPECT_EQ(ms.GetPosition(), end);
}

TEST_F(Bitmaps, BadStreamsRaiseAndLoseNothing) {
  TBitmap b;
  Paint(b);
  // The inputs are a signature with nothing after it, a wrong signature, and a plausible start
  // followed by filler. The third needs its explicit length of 14, since the string would
  // otherwise end at its first zero byte.
  for (const std::string& bad : {std::string("BM"), std::string("XX0123456789abcdef"),
                                 std::string("BM\x40\0\0\0\0\0\0\0\x36\0\0\0", 14) + std::string(50, '\xFF')}) {
    TStringStream ss(bad);
    EXPECT_ANY_THROW(b.LoadFromStream(&ss));
    // The old size and pixels must survive, so a load may replace the image only once reading has
    // succeeded.
    EXPECT_EQ(b.GetWidth(), 30);
    EXPECT_EQ(b.GetCanvas()->GetPixels(5, 5), clRed);
  }
  EXPECT_THROW(b.LoadFromFile(Path("missing.bmp")), EFOpenError);
}

TEST_F(Bitmaps, FormatsSizesAndCopies) {
  TBitmap b;
  Paint(b);
  // Growing keeps the picture at the top left and adds white.
  b.SetWidth(40);
  EXPECT_EQ(b.GetCanvas()->GetPixels(5, 5), clRed);
  EXPECT_EQ(b.GetCanvas()->GetPixels(35, 5), clWhite);
  // A monochrome copy: colours become black or white.
  TBitmap m;
  // The conversion runs on a copy because b is needed in colour further down.
  m.Assign(&b);
  m.SetMonochrome(true);
  EXPECT_EQ(m.GetPixelFormat(), pf1bit);
  EXPECT_TRUE(m.GetMonochrome());
  EXPECT_EQ(gdi::SurfaceOf(m.GetHandle())->Bpp(), 1);
  const TColor p = m.GetCanvas()->GetPixels(5, 5);
  // Red may turn into either of the two colours, so the test leaves the choice open; white has to
  // stay white.
  EXPECT_TRUE(p == clBlack || p == clWhite);
  EXPECT_EQ(m.GetCanvas()->GetPixels(35, 5), clWhite);
  // Assign makes an independent copy.
  TBitmap c;
  c.Assign(&b);
  // Drawing on the copy must not show through in b, which still has red at this position.
  c.GetCanvas()->SetPixels(0, 0, clLime);
  EXPECT_EQ(b.GetCanvas()->GetPixels(0, 0), clRed);
  EXPECT_EQ(c.GetCanvas()->GetPixels(0, 0), clLime);
  // An 8-bit bitmap has a palette.
  TBitmap e;
  e.SetPixelFormat(pf8bit);
  e.SetSize(4, 4);
  EXPECT_NE(e.GetPalette(), nullptr);
  // c was copied from a 24-bit image, which stores its colours in the pixels and has no palette.
  EXPECT_EQ(c.GetPalette(), nullptr);
  // Dormant keeps the image without a handle.
  c.Dormant();
  EXPECT_FALSE(c.HandleAllocated());
  EXPECT_EQ(c.GetWidth(), 40);
  // Asking for the canvas after Dormant must bring back the same pixels, including the one set on
  // the copy.
  EXPECT_EQ(c.GetCanvas()->GetPixels(0, 0), clLime);
  // ReleaseHandle hands the bitmap over.
  HBITMAP h = c.ReleaseHandle();
  EXPECT_TRUE(c.Empty());
  ASSERT_NE(gdi::SurfaceOf(h), nullptr);
  // After ReleaseHandle the bitmap belongs to the caller, who has to delete it.
  DeleteObject(h);
  // Scan lines of a 24-bit image: blue, green, red.
  auto* row = static_cast<Byte*>(b.GetScanLine(2));
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[2], 255);
  // Valid rows are 0 to 19, so 20 is the first one past the end.
  EXPECT_THROW(b.GetScanLine(20), EInvalidGraphicOperation);
}

TEST_F(Bitmaps, TransparencyAndMask) {
  TBitmap b;
  Paint(b);
  // tmAuto: the bottom-left pixel (red).
  EXPECT_EQ(b.GetTransparentColor() & 0xFFFFFF, clRed);
  b.SetTransparentColor(clBlue);
  // Setting a colour is enough to switch the mode from automatic to fixed.
  EXPECT_EQ(b.GetTransparentMode(), tmFixed);
  EXPECT_EQ(b.GetTransparentColor(), clBlue);
  gdi::Surface* mask = gdi::SurfaceOf(b.GetMaskHandle());
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->Bpp(), 1);
  EXPECT_EQ(mask->GetValue(20, 5), 1u);  // blue: transparent
  EXPECT_EQ(mask->GetValue(5, 5), 0u);
  // Mask turns the bitmap itself into its mask: blue becomes white and red becomes black, and the
  // colours are gone afterwards.
  b.Mask(clBlue);
  EXPECT_TRUE(b.GetMonochrome());
  EXPECT_EQ(b.GetCanvas()->GetPixels(20, 5), clWhite);
  EXPECT_EQ(b.GetCanvas()->GetPixels(5, 5), clBlack);
  b.SetTransparentMode(tmAuto);
  EXPECT_EQ(b.GetTransparentMode(), tmAuto);
}

TEST(BitmapResources, LoadByNameAndNumber) {
  TBitmap b;
  Paint(b);
  EXPECT_THROW(b.LoadFromResourceName(HInstance, "NOSUCHBITMAP"), EResNotFound);
  EXPECT_EQ(b.GetWidth(), 30);  // unchanged
  // An ASSERT, because the loads that follow cannot work without the embedded resources.
  ASSERT_TRUE(FindResource(HInstance, TResName("TESTGLYPH"), TResName(RT_BITMAP)))
      << "the test program carries no resources: the build did not embed tests/res";
  // The name differs in case from the lookup above, so finding it must not depend on case.
  b.LoadFromResourceName(HInstance, "TestGlyph");
  EXPECT_EQ(b.GetWidth(), 8);
  EXPECT_EQ(b.GetHeight(), 6);
  EXPECT_EQ(b.GetCanvas()->GetPixels(1, 1), clRed);
  EXPECT_EQ(b.GetCanvas()->GetPixels(6, 5), clBlue);
  b.LoadFromResourceID(HInstance, 120);
  EXPECT_EQ(b.GetWidth(), 5);
  EXPECT_EQ(b.GetCanvas()->GetPixels(0, 0), clGreen);
  EXPECT_THROW(b.LoadFromResourceID(HInstance, 121), EResNotFound);
}

// Builds a 16 by 16 image with a disc around (8, 8). The test is squared distance < 36, so (8, 3)
// with 25 is inside and (8, 2) with exactly 36 is not. Mask bit 0 makes a pixel opaque and 1 lets
// the background through; the colour there is 0, so that nothing is added to it.
gdi::IconImage SmileImage() {
  gdi::IconImage im;
  im.color = std::make_unique<gdi::Surface>(16, 16, 32);
  im.mask = std::make_unique<gdi::Surface>(16, 16, 1);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool inside = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 36;
      im.color->SetValue(x, y, inside ? 0xFFFF00u : 0);  // yellow disc
      im.mask->SetValue(x, y, inside ? 0 : 1);
    }
  return im;
}

using Icons = TempDir;

TEST_F(Icons, SavedLoadedAndDrawnTransparently) {
  gdi::IconFile file;
  file.images.push_back(SmileImage());
  gdi::WriteIconFile(file, Path("smile.ico"));
  TIcon icon;
  icon.LoadFromFile(Path("smile.ico"));
  EXPECT_FALSE(icon.Empty());
  EXPECT_EQ(icon.GetWidth(), 16);
  EXPECT_EQ(icon.GetHeight(), 16);
  // An icon's size comes from its image, so setting another width is refused.
  EXPECT_THROW(icon.SetWidth(32), EInvalidGraphicOperation);
  // Saving writes the file as it came.
  icon.SaveToFile(Path("copy.ico"));
  EXPECT_EQ(testing_support::ReadFile(Path("smile.ico")), testing_support::ReadFile(Path("copy.ico")));
  TBitmap board;
  board.SetPixelFormat(pf32bit);
  board.SetSize(20, 20);
  board.GetCanvas()->GetBrush()->SetColor(clGreen);
  board.GetCanvas()->FillRect(TRect{0, 0, 20, 20});
  board.GetCanvas()->Draw(2, 2, &icon);
  // The icon is drawn at (2, 2), so board pixel (10, 10) is icon pixel (8, 8), the middle of the
  // disc, and (3, 3) is icon pixel (1, 1), where the mask keeps the green.
  EXPECT_EQ(board.GetCanvas()->GetPixels(10, 10), clYellow);
  EXPECT_EQ(board.GetCanvas()->GetPixels(3, 3), clGreen);
  // An icon made from a handle saves an .ico that reads back.
  TIcon fromHandle;
  fromHandle.SetHandle(gdi::CreateIconFromImage(SmileImage()));
  EXPECT_EQ(fromHandle.GetWidth(), 16);
  TMemoryStream ms;
  fromHandle.SaveToStream(&ms);
  // Writing leaves the position at the end, so the stream is rewound before it is read.
  ms.SetPosition(0);
  TIcon back;
  back.LoadFromStream(&ms);
  EXPECT_EQ(back.GetHeight(), 16);
  TStringStream junk("not an icon at all");
  EXPECT_THROW(back.LoadFromStream(&junk), EInvalidGraphic);
  // The failed load leaves the earlier icon in place.
  EXPECT_EQ(back.GetWidth(), 16);
}

TEST_F(Icons, TheStandardSizeIsChosen) {
  gdi::IconFile file;
  file.images.push_back(SmileImage());
  gdi::IconImage big;
  big.color = std::make_unique<gdi::Surface>(32, 32, 32);
  big.mask = std::make_unique<gdi::Surface>(32, 32, 1);
  // Moved, because the image owns its surfaces through unique pointers. The 32-pixel image is
  // second in the file, so simply taking the first one would give 16 and fail.
  file.images.push_back(std::move(big));
  gdi::WriteIconFile(file, Path("two.ico"));
  TIcon icon;
  icon.LoadFromFile(Path("two.ico"));
  EXPECT_EQ(icon.GetWidth(), 32);
  EXPECT_EQ(icon.GetHeight(), 32);
}

using Pictures = TempDir;

TEST_F(Pictures, KindFollowsTheExtension) {
  TBitmap b;
  Paint(b);
  b.SaveToFile(Path("p.bmp"));
  // The same kind of content as p.bmp under another extension, so only the extension can make the
  // difference below.
  b.SaveToFile(Path("p.dib"));
  gdi::IconFile file;
  file.images.push_back(SmileImage());
  gdi::WriteIconFile(file, Path("p.ico"));

  TPicture pic;
  pic.LoadFromFile(Path("p.bmp"));
  ASSERT_NE(dynamic_cast<TBitmap*>(pic.GetGraphic()), nullptr);
  EXPECT_EQ(pic.GetWidth(), 30);
  pic.LoadFromFile(Path("p.ico"));
  ASSERT_NE(dynamic_cast<TIcon*>(pic.GetGraphic()), nullptr);
  EXPECT_EQ(pic.GetHeight(), 16);
  // The content would load as a bitmap, but no graphic class is registered for this extension yet.
  EXPECT_THROW(pic.LoadFromFile(Path("p.dib")), EInvalidGraphic);
  EXPECT_NE(dynamic_cast<TIcon*>(pic.GetGraphic()), nullptr);  // unchanged after the failure
  TPicture::RegisterFileFormat("DIB", "Device-independent bitmaps", TBitmap::StaticClass());
  pic.LoadFromFile(Path("p.dib"));
  EXPECT_NE(dynamic_cast<TBitmap*>(pic.GetGraphic()), nullptr);
  EXPECT_EQ(TPicture::GraphicFilter(TIcon::StaticClass()), "Icons (*.ico)|*.ico");
  // rfind with position 0 tests whether the text starts with this prefix. A null class asks for
  // all kinds, and the newly registered dib comes last.
  EXPECT_EQ(TPicture::GraphicFilter(nullptr).rfind("All (*.bmp;*.ico;*.emf;*.wmf;*.dib)|", 0), 0u);
  // Unregistering goes by class, so the dib entry goes too. The list is shared by the whole
  // program, which is why bmp is registered again two steps later.
  TPicture::UnregisterGraphicClass(TBitmap::StaticClass());
  EXPECT_EQ(TPicture::FileFormatClass("dib"), nullptr);
  TPicture::RegisterFileFormat("bmp", "Bitmaps", TBitmap::StaticClass());

  // Asking for another kind replaces the graphic with an empty one of that kind.
  TBitmap* bm = pic.GetBitmap();
  EXPECT_EQ(bm, pic.GetGraphic());
  EXPECT_NE(pic.GetIcon(), nullptr);
  EXPECT_TRUE(pic.GetIcon()->Empty());
  // SetGraphic keeps a copy.
  pic.SetGraphic(&b);
  // A different address with the same size shows that the picture holds its own copy, independent
  // of b.
  EXPECT_NE(pic.GetGraphic(), &b);
  EXPECT_EQ(pic.GetWidth(), 30);
  TPicture other;
  other.Assign(&pic);
  EXPECT_EQ(other.GetHeight(), 20);
  pic.SetGraphic(nullptr);
  EXPECT_EQ(pic.GetGraphic(), nullptr);
}

}  // namespace
