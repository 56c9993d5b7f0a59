// The flat toolbar button: accelerator marks and hints, groups, the drop-down menu, placement,
// grey pictures and their thresholds, the grey picture through a form stream, painting probed.
#include <diagram/explbtn.h>

#include <testing/FormTest.h>

#include <classes/Streaming.h>
#include <gdi/Canvas.h>
#include <gdi/Color.h>
#include <gdi/Graphic.h>
#include <rtl/Streams.h>
#include <vcl/StdExtCtrls.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>

namespace {

class Clicks : public TObject {
public:
  int count = 0;
  void Click(TObject*) { ++count; }
};

class OfficeButtonTest : public testing_support::FormTest {
protected:
  TOfficeButton* Button(TWinControl* parent, int x, int y) {
    auto* b = Add<TOfficeButton>(parent, x, y);
    return b;
  }
  // A 16 x 16 picture: white background (the transparent colour), a square of `inner`.
  static TBitmap* Picture(TColor inner) {
    auto* b = new TBitmap;
    b->SetSize(16, 16);
    b->GetCanvas()->GetBrush()->SetColor(clWhite);
    b->GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    b->GetCanvas()->GetBrush()->SetColor(inner);
    b->GetCanvas()->FillRect(TRect{4, 4, 12, 12});
    return b;
  }
};

TEST_F(OfficeButtonTest, AcceleratorMarksAndHints) {
  struct Case {
    const char* caption;
    const char* plain;
  } cases[] = {{"&Open", "Open"}, {"Save && Exit", "Save & Exit"}, {"End&", "End&"}, {"&&&x", "&x"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(RemoveAccelerators(c.caption), c.plain) << c.caption;
  TForm* f = NewForm();
  TOfficeButton* b = Button(f, 0, 0);
  b->SetOptions(TExplorerButtonOptions{boIconOnly});
  b->SetCaption("&Open");
  EXPECT_EQ(b->GetHint(), "Open");
  b->SetCaption("Save && Exit");
  EXPECT_EQ(b->GetHint(), "Save & Exit");
  b->SetOptions(TExplorerButtonOptions{boMonoDisplay});
  EXPECT_EQ(b->GetHint(), "");
  EXPECT_FALSE(b->GetShowHint());
  // Icon only with an empty hint takes the caption and shows hints.
  b->SetCaption("&Print");
  b->SetOptions(TExplorerButtonOptions{boIconOnly});
  EXPECT_EQ(b->GetHint(), "Print");
  EXPECT_TRUE(b->GetShowHint());
}

TEST_F(OfficeButtonTest, GroupsDownAndAllowAllUp) {
  TForm* f = NewForm();
  auto* panel = Add<TPanel>(f, 0, 0, 300, 60);
  TOfficeButton* a = Button(panel, 0, 0);
  TOfficeButton* b = Button(panel, 50, 0);
  a->SetDown(true);  // no group: no effect
  EXPECT_FALSE(a->GetDown());
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  f->Show();
  ClickOn(a);
  EXPECT_TRUE(a->GetDown());
  ClickOn(b);
  EXPECT_TRUE(b->GetDown());
  EXPECT_FALSE(a->GetDown());
  ClickOn(b);  // a down member stays down
  EXPECT_TRUE(b->GetDown());
  a->SetAllowAllUp(true);  // given to the whole group
  EXPECT_TRUE(b->GetAllowAllUp());
  ClickOn(b);
  EXPECT_FALSE(b->GetDown());
  b->SetDown(true);
  b->SetGroupIndex(0);
  EXPECT_FALSE(b->GetDown());
}

TEST_F(OfficeButtonTest, DropDownMenuOpensBelowAndNeverClicks) {
  TForm* f = NewForm();
  TOfficeButton* b = Button(f, 10, 10);
  Clicks clicks;
  b->OnClick = {&clicks, &Clicks::Click};
  auto* menu = new TPopupMenu(f);
  auto* item = new TMenuItem(f);
  item->SetCaption("First");
  menu->GetItems()->Add(item);
  b->SetDropDownMenu(menu);
  f->Show();
  ClickOn(b);
  HWND menuWindow = ActiveMenuWindow();
  ASSERT_NE(menuWindow, nullptr);
  RECT r;
  GetWindowRect(menuWindow, &r);
  TPoint below = b->ClientToScreen(TPoint{0, b->GetHeight()});
  EXPECT_EQ(r.left, below.x);
  EXPECT_EQ(r.top, below.y);
  CloseMenus();
  D().RunUntilIdle();
  EXPECT_FALSE(b->IsPressed());  // the close notification brought it up
  EXPECT_EQ(clicks.count, 0);
  // Without a menu it clicks.
  b->SetDropDownMenu(nullptr);
  ClickOn(b);
  EXPECT_EQ(clicks.count, 1);
  // A freed menu is forgotten.
  b->SetDropDownMenu(menu);
  delete menu;
  EXPECT_EQ(b->GetDropDownMenu(), nullptr);
}

// A 50 x 40 button with a 16 x 16 picture and one line of caption 13 pixels high, layout top,
// centred: picture at (17, 4), text top 22.
TEST_F(OfficeButtonTest, PlacementExample) {
  TForm* f = NewForm();
  TOfficeButton* b = Button(f, 0, 0);
  b->GetFont()->SetHeight(-11);
  std::unique_ptr<TBitmap> pic(Picture(clRed));
  b->SetBitmap(pic.get());
  b->SetCaption("New");
  f->Show();
  b->Repaint();
  EXPECT_EQ(b->GetTextRect().bottom - b->GetTextRect().top, 13) << "the font's line height";
  EXPECT_EQ(b->GetPicturePos().x, 17);
  EXPECT_EQ(b->GetPicturePos().y, 4);
  EXPECT_EQ(b->GetTextRect().top, 22);
}

TEST_F(OfficeButtonTest, GreyThresholdsByShading) {
  // One pixel per brightness around each threshold (s = r + g + b with equal channels).
  struct Case {
    TExplorerButtonShadingType shading;
    int s;
    TColor expect;
  } cases[] = {
      {stMedium, 555, TColor(0xFFFFFF)}, {stMedium, 552, clBtnHighlight}, {stMedium, 231, clBtnShadow},
      {stMedium, 234, clBtnHighlight},   {stMedium, 57, clBlack},         {stMedium, 60, clBtnShadow},
      {stLight, 207, TColor(0xFFFFFF)},  {stLight, 126, clBtnShadow},     {stLight, 69, clBtnShadow},
      {stDark, 336, TColor(0xFFFFFF)},   {stDark, 276, clBtnHighlight},   {stDark, 174, clBlack},
  };
  for (const auto& c : cases) {
    TBitmap src, grey;
    src.SetSize(2, 1);
    src.GetCanvas()->SetPixels(0, 0, TColor(RGB(1, 2, 3)));  // the transparent colour
    int v = c.s / 3;
    src.GetCanvas()->SetPixels(1, 0, TColor(RGB(v, v, c.s - 2 * v)));
    MakeGreyPicture(&src, &grey, c.shading);
    EXPECT_EQ(ColorToRGB(grey.GetCanvas()->GetPixels(1, 0)), ColorToRGB(c.expect)) << int(c.shading) << " " << c.s;
    EXPECT_EQ(grey.GetCanvas()->GetPixels(0, 0), TColor(RGB(1, 2, 3)));
  }
}

TEST_F(OfficeButtonTest, GreyPictureUntilTheMouseEnters) {
  TForm* f = NewForm();
  TOfficeButton* b = Button(f, 20, 20);
  std::unique_ptr<TBitmap> pic(Picture(clMaroon));
  b->SetBitmap(pic.get());
  b->SetCaption("Dark");
  f->Show();
  D().RunUntilIdle();
  TPoint centre = b->ClientToScreen(TPoint{b->GetPicturePos().x + 8, b->GetPicturePos().y + 8});
  COLORREF away = D().ScreenPixel(centre.x, centre.y);
  // Maroon (brightness 128) is shadow grey under stMedium.
  EXPECT_EQ(away, ColorToRGB(clBtnShadow));
  D().MoveTo(centre.x, centre.y);
  D().RunUntilIdle();
  EXPECT_TRUE(b->IsHot());
  EXPECT_EQ(D().ScreenPixel(centre.x, centre.y), RGB(128, 0, 0));
  // The bevel shows only while hot, and only with boShowBevel.
  TPoint corner = b->ClientToScreen(TPoint{0, 0});
  EXPECT_EQ(D().ScreenPixel(corner.x, corner.y), ColorToRGB(clBtnHighlight));
  b->SetOptions(TExplorerButtonOptions{boMonoDisplay});
  D().RunUntilIdle();
  EXPECT_EQ(D().ScreenPixel(corner.x, corner.y), ColorToRGB(clBtnFace));
  TPoint elsewhere = f->ClientToScreen(TPoint{300, 200});
  D().MoveTo(elsewhere.x, elsewhere.y);
  D().RunUntilIdle();
  EXPECT_FALSE(b->IsHot());
  EXPECT_EQ(D().ScreenPixel(centre.x, centre.y), ColorToRGB(clBtnShadow));
}

// A disabled button embosses its picture's shape (shadow, with a highlight edge one pixel
// right and below) and leaves the ground as the button face, for a white ground and for a
// fuchsia one; the enabled button beside it shows the picture itself.
TEST_F(OfficeButtonTest, DisabledPictureEmbossesTheShapeAndLeavesTheGround) {
  TForm* f = NewForm();
  struct Case {
    TColor ground;
  } cases[] = {{clWhite}, {clFuchsia}};
  int x = 10;
  std::vector<std::pair<TOfficeButton*, TOfficeButton*>> pairs;
  std::vector<std::unique_ptr<TBitmap>> pictures;
  for (const Case& c : cases) {
    auto* pic = new TBitmap;
    pic->SetSize(16, 16);
    pic->GetCanvas()->GetBrush()->SetColor(c.ground);
    pic->GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    pic->GetCanvas()->GetBrush()->SetColor(clBlack);
    pic->GetCanvas()->FillRect(TRect{4, 4, 12, 12});
    pictures.emplace_back(pic);
    TOfficeButton* enabled = Button(f, x, 10);
    TOfficeButton* disabled = Button(f, x + 60, 10);
    for (TOfficeButton* b : {enabled, disabled}) {
      b->SetOptions(TExplorerButtonOptions{});
      b->SetBitmap(pic);
    }
    disabled->SetEnabled(false);
    pairs.push_back({enabled, disabled});
    x += 130;
  }
  f->Show();
  D().RunUntilIdle();
  if (const char* keep = std::getenv("OFFICEBUTTON_SHOT")) D().SaveScreenPng(keep);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    auto [enabled, disabled] = pairs[i];
    SCOPED_TRACE(i == 0 ? "white ground" : "fuchsia ground");
    auto at = [&](TOfficeButton* b, int px, int py) {
      const TPoint p = b->ClientToScreen(TPoint{b->GetPicturePos().x + px, b->GetPicturePos().y + py});
      return D().ScreenPixel(p.x, p.y);
    };
    // Enabled: the black square on the face (the ground is transparent).
    EXPECT_EQ(at(enabled, 8, 8), RGB(0, 0, 0));
    EXPECT_EQ(at(enabled, 1, 1), ColorToRGB(clBtnFace));
    // Disabled: the square in shadow grey, its lower and right edge in the highlight colour,
    // the ground left as the face.
    for (auto [px, py] : {std::pair{4, 4}, {8, 8}, {11, 11}}) EXPECT_EQ(at(disabled, px, py), ColorToRGB(clBtnShadow));
    EXPECT_EQ(at(disabled, 12, 8), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(at(disabled, 8, 12), ColorToRGB(clBtnHighlight));
    for (auto [px, py] : {std::pair{1, 1}, {3, 8}, {14, 14}, {8, 2}}) EXPECT_EQ(at(disabled, px, py), ColorToRGB(clBtnFace));
  }
}

// "IBitmap" carries the grey picture through a form stream.
TEST_F(OfficeButtonTest, GreyPictureThroughAFormStream) {
  TForm* f = NewForm();
  TOfficeButton* b = Button(f, 0, 0);
  b->SetDesigning(true);
  std::unique_ptr<TBitmap> pic(Picture(clBlue));
  b->SetBitmap(pic.get());  // designing: the grey picture is computed now
  ASSERT_FALSE(b->GetGreyBitmap()->Empty());
  TMemoryStream stream;
  WriteComponent(&stream, b);
  std::string bytes(static_cast<const char*>(stream.GetMemory()), std::size_t(stream.GetSize()));
  EXPECT_NE(bytes.find("IBitmap"), std::string::npos);
  stream.SetPosition(0);
  auto* copy = new TOfficeButton(f);
  ReadComponent(&stream, copy);
  ASSERT_FALSE(copy->GetGreyBitmap()->Empty());
  EXPECT_EQ(copy->GetGreyBitmap()->GetCanvas()->GetPixels(6, 6), b->GetGreyBitmap()->GetCanvas()->GetPixels(6, 6));
  EXPECT_EQ(copy->GetGreyBitmap()->GetCanvas()->GetPixels(0, 0), TColor(clWhite));
}

}  // namespace
