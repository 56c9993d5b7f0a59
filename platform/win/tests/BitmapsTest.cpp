#include <win/Windows.h>

#include <gdi/Dib.h>
#include <gdi/Gdi.h>
#include <gtest/gtest.h>

namespace {

TEST(Bitmaps, SystemComboArrowLoadsAndUnknownNumbersDoNot) {
  HBITMAP b = LoadBitmap(nullptr, OBM_COMBO);
  ASSERT_NE(b, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObject(b, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 11);
  EXPECT_EQ(info.bmHeight, 6);
  // A black down arrow on button-face grey: the top row's middle of the arrow is black, the
  // corners grey.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 5, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 4), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(192, 192, 192));
  EXPECT_EQ(GetPixel(dc, 0, 5), RGB(192, 192, 192));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(b);
  EXPECT_EQ(LoadBitmap(nullptr, 1), nullptr);
  EXPECT_EQ(LoadBitmap(nullptr, "COMBO"), nullptr);
}

}  // namespace
