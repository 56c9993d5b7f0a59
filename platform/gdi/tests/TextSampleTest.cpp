// A sample sheet of the classic faces, styles and DrawText layouts, written as a PNG
// (gdi_text_sample.png in the test's working folder) for a person to judge text quality.
#include <gdi/Canvas.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Graphic.h>
#include <gdi/PngExport.h>
#include <gdi/Text.h>
#include <gtest/gtest.h>
#include <testing/TestOutput.h>

#include <filesystem>

TEST(TextSample, SheetIsWrittenAsPng) {
  TBitmap sheet;
  sheet.SetPixelFormat(pf32bit);
  sheet.SetSize(640, 420);
  TCanvas* c = sheet.GetCanvas();
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(TRect{0, 0, 640, 420});
  // The brush is cleared only after the background is filled, so that the text that follows leaves
  // the grey showing around its letters.
  c->GetBrush()->SetStyle(bsClear);

  struct Line { const char* face; int size; TFontStyles style; };
  const Line lines[] = {
      {"MS Sans Serif", 8, {}}, {"MS Sans Serif", 8, {fsBold}}, {"Arial", 10, {}},
      {"Tahoma", 9, {fsItalic}}, {"Verdana", 12, {fsUnderline}}, {"Times New Roman", 12, {}},
      {"Times New Roman", 14, {fsBold, fsItalic}}, {"Courier New", 10, {}}, {"FixedSys", 9, {fsStrikeOut}},
      {"System", 10, {fsBold}},
  };
  int y = 6;
  for (const Line& l : lines) {
    c->GetFont()->SetName(l.face);
    c->GetFont()->SetSize(l.size);
    c->GetFont()->SetStyle(l.style);
    c->GetFont()->SetColor(clBlack);
    c->TextOut(8, y, std::string(l.face) + " " + std::to_string(l.size) +
                         ": The quick brown fox jumps over the lazy dog 0123456789 \x80 caf\xE9 \x93\xAB\xBB\x94");
    // The row height is measured with the font just used, so larger faces push the next line
    // further down.
    y += c->TextHeight("Ag") + 2;
  }

  // DrawText layouts in boxes.
  HDC dc = c->GetHandle();
  c->GetFont()->SetName("MS Sans Serif");
  c->GetFont()->SetSize(8);
  c->GetFont()->SetStyle({});
  // The handle is fetched again now that the font is set. The lambda below holds dc by reference
  // and therefore uses this value.
  dc = c->GetHandle();
  HBRUSH frame = CreateSolidBrush(RGB(128, 128, 128));
  auto box = [&](RECT r, const char* text, UINT format) {
    // The frame is one pixel larger on each side, so its line runs just outside the area the text
    // may use.
    RECT outline{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    FrameRect(dc, &outline, frame);
    // DrawText gets a local string and a by-value rectangle, so nothing it changes reaches the
    // caller.
    std::string s = text;
    DrawText(dc, s, &r, format);
  };
  box(RECT{10, 250, 160, 330}, "Word break: the text wraps between words to fit inside this box.", DT_WORDBREAK);
  box(RECT{175, 250, 325, 270}, "End ellipsis cuts a long caption here", DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
  box(RECT{175, 280, 325, 300}, "C:\\Program Files\\Tevanne\\Lumbrel 3\\Bin\\lumbrel32.exe",
      DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
  // A single ampersand underlines the next letter, here F and x, and the doubled one shows as one
  // ampersand.
  box(RECT{175, 310, 325, 330}, "&File  E&xit  Save && Close", DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  box(RECT{340, 250, 630, 330}, "Name\tSize\tDate\r\nautoexec.bat\t1 KB\t1/1/97\r\nconfig.sys\t2 KB\t2/2/97",
      DT_EXPANDTABS);
  // These settings go straight to the handle and not through the canvas, which is why Refresh is
  // called before the canvas draws again.
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 128));
  SetBkMode(dc, OPAQUE);
  box(RECT{10, 345, 630, 365}, "Selected text: white on navy, opaque background", DT_SINGLELINE | DT_VCENTER);
  // The lambda refers to this brush, so box must not be called after this point.
  DeleteObject(frame);
  c->Refresh();

  // Monochrome and 8-bit targets: 1-bit glyphs.
  TBitmap mono;
  mono.SetPixelFormat(pf1bit);
  mono.SetSize(300, 40);
  mono.GetCanvas()->GetFont()->SetName("Times New Roman");
  mono.GetCanvas()->GetFont()->SetSize(14);
  mono.GetCanvas()->GetFont()->SetColor(clBlack);
  mono.GetCanvas()->TextOut(4, 8, "Monochrome bitmap text");
  // The bitmap is 40 pixels high and ends at 412, inside the sheet's 420.
  c->Draw(10, 372, &mono);

  const std::string file = testing_support::TestOutputPath("gdi_text_sample.png");
  gdi::SavePng(*gdi::SurfaceOf(sheet.GetHandle()), file);
  ASSERT_TRUE(std::filesystem::exists(file));
  // The size check only rules out an empty or cut-off file. The look of the text is not tested.
  EXPECT_GT(std::filesystem::file_size(file), 2000u);
}
