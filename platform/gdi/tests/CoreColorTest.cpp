// Colours: TColor conversion, the system colour table and its brushes, stock objects.
#include "CoreFixture.h"

TEST(CoreColor, SystemColoursAndConversion) {
  struct Case {
    TColor color;
    COLORREF rgb;
  } cases[] = {
      {clRed, RGB(255, 0, 0)},          {clNavy, RGB(0, 0, 128)},
      {clBtnFace, RGB(192, 192, 192)},  {clWindow, RGB(255, 255, 255)},
      {clHighlight, RGB(0, 0, 128)},    {clBtnShadow, RGB(128, 128, 128)},
      {clInfoBk, RGB(255, 255, 225)},   {clActiveCaption, RGB(0, 0, 128)},
      {clBackground, RGB(0, 128, 128)}, {cl3DDkShadow, RGB(0, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
  EXPECT_EQ(ColorToRGB(clNone), COLORREF(clNone)) << "special values pass through";
  // An index with no system colour gives 0, which is also the value of black, so the result alone
  // can't tell the two apart.
  EXPECT_EQ(GetSysColor(99), 0u);
  EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);

  // Changing a system colour changes its shared brush too.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  int index = COLOR_BTNFACE;
  // The table is shared and the cases above expect its default values, so the old colour is kept
  // here and put back once the checks are done.
  COLORREF old = GetSysColor(index), changed = RGB(10, 20, 30);
  SetSysColors(1, &index, &changed);
  Canvas32 c(4, 4);
  RECT r{0, 0, 4, 4};
  // The brush handle was fetched before the change, so painting with it shows that it follows the
  // table instead of keeping the colour it had then.
  FillRect(c.dc, &r, face);
  EXPECT_EQ(c.At(1, 1), changed);
  EXPECT_EQ(ColorToRGB(clBtnFace), changed);
  SetSysColors(1, &index, &old);
  EXPECT_TRUE(DeleteObject(face));
  EXPECT_EQ(GetObjectType(face), OBJ_BRUSH) << "system colour brushes are never deleted";
}

TEST(CoreColor, StockObjectsAndDcColours) {
  LOGBRUSH lb;
  ASSERT_EQ(GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
  EXPECT_EQ(GetObject(GetStockObject(NULL_BRUSH), sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbStyle, UINT(BS_NULL));
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(42), nullptr);
  // A palette answers GetObject with a 16-bit entry count, hence the result of 2 bytes.
  Word entries = 0;
  EXPECT_EQ(GetObject(GetStockObject(DEFAULT_PALETTE), sizeof entries, &entries), 2);
  EXPECT_EQ(entries, 20);

  Canvas32 c(4, 4);
  HGDIOBJ old = SelectObject(c.dc, GetStockObject(DC_BRUSH));
  // DC_BRUSH takes its colour from the context, so setting the colour after the brush was selected
  // still changes what PatBlt paints.
  SetDCBrushColor(c.dc, kGreen);
  PatBlt(c.dc, 0, 0, 4, 4, PATCOPY);
  EXPECT_EQ(c.At(2, 2), kGreen);
  SelectObject(c.dc, old);
}
