// Contexts over a caller's frame buffer, as the window layer makes them: origin, visible
// region and clip region together.
#include "CoreFixture.h"

#include <gdi/PngExport.h>

// Draws through a context laid over a plain pixel array and reads the array to see where the paint
// landed. A frame position is the context's origin plus the device position, and paint appears
// only where the visible region and the clip region, if there is one, both allow it. The second
// test needs no context: it encodes a small surface as PNG and decodes it again.
TEST(CoreSurfaceDc, OriginAndVisibleRegionLimitDrawing) {
  std::vector<std::uint32_t> frame(100 * 40, 0x00FFFFFF);
  // A row takes 400 bytes: 100 pixels of 4 bytes each.
  gdi::Surface screen(100, 40, 32, frame.data(), 400);
  gdi::Region visible(RECT{0, 0, 30, 20});
  visible.UniteRect(RECT{40, 0, 50, 20});
  HDC dc = gdi::CreateSurfaceDC(&screen, POINT{20, 10}, visible);
  ASSERT_NE(dc, nullptr);
  POINT org;
  GetDCOrgEx(dc, &org);
  EXPECT_EQ(org, (POINT{20, 10}));
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{-100, -100, 200, 200};
  FillRect(dc, &all, red);
  auto at = [&](int x, int y) { return frame[std::size_t(y * 100 + x)]; };
  // The frame keeps red in the third byte, while a COLORREF keeps it in the lowest, so kRed
  // appears here as 0x00FF0000.
  EXPECT_EQ(at(20, 10), 0x00FF0000u) << "device (0,0) is the origin";
  // The first visible part covers frame x from 20 to 49 and y from 10 to 29; the second starts at
  // 20 + 40 = 60.
  EXPECT_EQ(at(49, 29), 0x00FF0000u);
  EXPECT_EQ(at(50, 15), 0x00FFFFFFu) << "gap between the visible parts";
  EXPECT_EQ(at(60, 15), 0x00FF0000u);
  EXPECT_EQ(at(19, 15), 0x00FFFFFFu);
  EXPECT_EQ(at(20, 30), 0x00FFFFFFu);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 0, 50, 20}));

  // The window moves: same drawing lands elsewhere; a clip region narrows it further.
  std::fill(frame.begin(), frame.end(), 0x00FFFFFFu);
  static_cast<DeviceContext*>(dc)->SetOrigin(POINT{0, 0});
  static_cast<DeviceContext*>(dc)->SetVisibleRegion(gdi::Region(RECT{0, 0, 10, 10}));
  IntersectClipRect(dc, 5, 5, 100, 100);
  // Visible 0 to 10 and clip 5 to 100 leave only 5 to 10 in each direction.
  FillRect(dc, &all, red);
  EXPECT_EQ(at(4, 4), 0x00FFFFFFu);
  EXPECT_EQ(at(5, 5), 0x00FF0000u);
  EXPECT_EQ(at(9, 9), 0x00FF0000u);
  EXPECT_EQ(at(10, 9), 0x00FFFFFFu);

  // Only memory contexts take bitmaps.
  HBITMAP b = CreateCompatibleBitmap(dc, 4, 4);
  EXPECT_EQ(SelectObject(dc, b), nullptr);
  DeleteObject(b);
  DeleteObject(red);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID) << "a deleted context is refused";
}

TEST(CoreSurfaceDc, ScreenshotAsPng) {
  gdi::Surface s(3, 2, 32);
  s.SetValue(0, 0, 0xFF0000);
  s.SetValue(2, 1, 0x0000FF);
  std::vector<Byte> png = gdi::EncodePng(s);
  auto back = gdi::DecodePng(png.data(), png.size());
  EXPECT_EQ(back->ColorOf(back->GetValue(0, 0)), kRed);
  EXPECT_EQ(back->ColorOf(back->GetValue(2, 1)), kBlue);
  EXPECT_EQ(back->ColorOf(back->GetValue(1, 0)), kBlack);
}
