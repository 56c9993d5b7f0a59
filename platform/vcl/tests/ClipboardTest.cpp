// The clipboard object: text, bitmaps and pictures in and out, format queries, and a run of
// formats placed in one open.
#include <vcl/Clipbrd.h>

#include <gdi/Graphic.h>
#include <gdi/Picture.h>
#include <gdi/Font.h>
#include <testing/FormTest.h>

#include <algorithm>
#include <cstring>

namespace {

// Puts text, bitmaps, pictures and a registered format on the clipboard through the Clipboard
// object and reads them back, partly through the plain window calls. Bitmaps are compared pixel by
// pixel. Placing something normally replaces what was there, while placing between Open and Close
// gathers several formats. The clipboard is shared state, so each test first places what it relies
// on.
class ClipboardTest : public testing_support::FormTest {
protected:
  // A 5 x 3 bitmap whose every pixel differs.
  static void Paint(TBitmap& b) {
    b.SetSize(5, 3);
    // The colour depends on both coordinates, so swapped or flipped rows show up: pixel 4,2 is
    // RGB(160, 160, 158), and no component leaves 0 to 255.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) b.GetCanvas()->SetPixels(x, y, RGB(40 * x, 80 * y, 200 - 10 * x - y));
  }
  static void ExpectSame(TBitmap& a, TBitmap& b) {
    // The sizes are asserted first, since the loops read both bitmaps by the size of the first.
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    for (int y = 0; y < a.GetHeight(); ++y)
      for (int x = 0; x < a.GetWidth(); ++x)
        EXPECT_EQ(a.GetCanvas()->GetPixels(x, y), b.GetCanvas()->GetPixels(x, y)) << x << "," << y;
  }
};

TEST_F(ClipboardTest, TextInAndOut) {
  Clipboard()->SetAsText("Copy to Windows Clipboard complete!");
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_EQ(Clipboard()->GetAsText(), "Copy to Windows Clipboard complete!");
  EXPECT_EQ(win::GetClipboardText(), "Copy to Windows Clipboard complete!");
  char small[5];
  std::memset(small, 'x', sizeof small);
  // Five bytes hold four characters and the terminating null, and the result counts only the
  // characters. The filling with x beforehand shows that the null is really written.
  EXPECT_EQ(Clipboard()->GetTextBuf(small, sizeof small), 4);
  EXPECT_STREQ(small, "Copy");
  Clipboard()->Clear();
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard()->GetAsText(), "");
  EXPECT_EQ(Clipboard()->GetFormatCount(), 0);
}

TEST_F(ClipboardTest, BitmapsAndPicturesAsBitmapAndDib) {
  TBitmap source;
  Paint(source);
  Clipboard()->SetAsText("replaced");
  Clipboard()->Assign(&source);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_TRUE(Clipboard()->HasFormat(CF_DIB));
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT)) << "placing a bitmap replaces the text";
  // The DIB the clipboard offers: a BITMAPINFOHEADER of the bitmap's size.
  HANDLE dib = Clipboard()->GetAsHandle(CF_DIB);
  ASSERT_NE(dib, nullptr);
  // 40 bytes is the size of a BITMAPINFOHEADER, so the reads below stay inside the block.
  ASSERT_GE(GlobalSize(dib), 40u);
  const auto* header = static_cast<const Byte*>(GlobalLock(dib));
  std::int32_t width, height;
  // The width lies at offset 4 and the height at offset 8 of the header.
  std::memcpy(&width, header + 4, 4);
  std::memcpy(&height, header + 8, 4);
  GlobalUnlock(dib);
  EXPECT_EQ(width, 5);
  // A DIB whose rows run from the top down has a negative height, so only its size is compared.
  EXPECT_EQ(std::abs(height), 3);
  // The source is still the caller's, unchanged.
  EXPECT_FALSE(source.Empty());

  TBitmap pasted;
  pasted.Assign(Clipboard());
  ExpectSame(source, pasted);

  TPicture picture;
  picture.Assign(Clipboard());
  ASSERT_NE(picture.GetBitmap(), nullptr);
  ExpectSame(source, *picture.GetBitmap());

  // A picture holding a bitmap goes on as that bitmap.
  TBitmap other;
  other.SetSize(2, 2);
  other.GetCanvas()->SetPixels(1, 1, clRed);
  TPicture holder;
  holder.SetBitmap(&other);
  Clipboard()->Assign(&holder);
  TBitmap back;
  back.Assign(Clipboard());
  EXPECT_EQ(back.GetWidth(), 2);
  EXPECT_EQ(back.GetCanvas()->GetPixels(1, 1), clRed);
}

TEST_F(ClipboardTest, WhatCannotBePlacedOrPastedRaises) {
  TFont font;
  // A font has no clipboard form, so assigning it raises a conversion error.
  EXPECT_THROW(Clipboard()->Assign(&font), EConvertError);
  Clipboard()->SetAsText("no picture here");
  TBitmap b;
  EXPECT_THROW(b.Assign(Clipboard()), EInvalidGraphic);
  EXPECT_EQ(Clipboard()->GetAsText(), "no picture here") << "a failed paste changes nothing";
  // The failed calls must also have closed the clipboard, or other windows could not open it.
  EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
  EXPECT_TRUE(OpenClipboard(nullptr)) << "nothing left the clipboard open";
  CloseClipboard();
}

TEST_F(ClipboardTest, OneOpenRunKeepsEveryFormatPlaced) {
  const UINT custom = RegisterClipboardFormat("Sample Format");
  Clipboard()->SetAsText("old");
  // While the clipboard is held open, the second format joins the first instead of replacing it;
  // the old text goes.
  Clipboard()->Open();
  Clipboard()->SetAsText("new");
  // Three bytes take the two letters and their null. Clipboard data must be in movable global
  // memory, and the test does not free the block after handing it over.
  HANDLE block = GlobalAlloc(GMEM_MOVEABLE, 3);
  std::memcpy(GlobalLock(block), "ab", 3);
  GlobalUnlock(block);
  Clipboard()->SetAsHandle(static_cast<Word>(custom), block);
  Clipboard()->Close();
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_TRUE(Clipboard()->HasFormat(static_cast<Word>(custom)));
  EXPECT_EQ(Clipboard()->GetAsText(), "new");
  std::vector<Word> formats;
  for (int i = 0; i < Clipboard()->GetFormatCount(); ++i) formats.push_back(Clipboard()->GetFormats(i));
  EXPECT_NE(std::find(formats.begin(), formats.end(), CF_TEXT), formats.end());
  EXPECT_NE(std::find(formats.begin(), formats.end(), custom), formats.end());
}

}  // namespace
