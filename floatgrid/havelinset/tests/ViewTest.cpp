// The enlarged view of an image beside the grid: opened by a double click at the picture's
// size with the flag's pixels, sized by percentage or fixed size, placed at the screen's edges,
// kept on top with a stay-on-top form, and closed by Escape, a click on it and focus loss.
#include "HavelinFixture.h"

#include <classes/Streaming.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>
#include <vcl/StdCtrls.h>

namespace {

// Works on the plain image beside the grid, with Sweden's record as the usual subject.
class ViewTest : public HavelinTest {
protected:
  // Returns with the form shown, the image focused and pending messages handled. The record is
  // located here, so changes that reopen the table belong before this call.
  THavelin* ShownImage(int x = 20, int y = 330) {
    THavelin* image = NewPlainImage(x, y);
    table_->Locate("Code", Variant(std::string("SE")), {});
    form_->Show();
    image->SetFocus();
    D().RunUntilIdle();
    return image;
  }
  // Clicks at the control's centre in screen coordinates and drains the messages, so a view opened
  // by the click exists on return.
  void DoubleClickOn(TControl* c) {
    const TPoint p = c->ClientToScreen(TPoint{c->GetWidth() / 2, c->GetHeight() / 2});
    D().DoubleClick(p.x, p.y);
    D().RunUntilIdle();
  }
  // The outer rectangle in screen coordinates, borders included, so expected sizes are window
  // sizes and not client sizes.
  static RECT WindowRect(TWinControl* c) {
    RECT r{};
    GetWindowRect(c->GetHandle(), &r);
    return r;
  }
  // Puts a plain-coloured width x height bitmap into the record of a country.
  void StoreBox(const std::string& code, int width, int height) {
    const std::string bmp = Root() + "/box.bmp";
    ASSERT_EQ(testing_support::RunCommand("ppmmake rgb:20/80/c0 " + std::to_string(width) + " " +
                                          std::to_string(height) + " | ppmtobmp -bpp 24 > '" + bmp + "' 2>/dev/null"),
              "");
    // The table is closed around the update and reopened so that it reads the new bitmap. A failed
    // assertion leaves only this helper, not the calling test.
    table_->Close();
    ASSERT_EQ(Sql("UPDATE Country SET Flag=readfile('" + bmp + "') WHERE Code='" + code + "';"), "");
    table_->Open();
  }
};

TEST_F(ViewTest, ADoubleClickOpensTheViewAtThePicturesSizeWithItsPixels) {
  THavelin* image = ShownImage();
  ClickOn(image);
  D().RunUntilIdle();
  EXPECT_EQ(image->GetEnlargeImage(), nullptr) << "a single click does nothing by default";
  D().Advance(1000);  // past the double-click time
  DoubleClickOn(image);
  TEnlargeImage* view = image->GetEnlargeImage();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->GetVisible());
  // Exactly one event is expected, which also proves that the earlier single click reported
  // nothing.
  ASSERT_EQ(log_.enlarges, std::vector<TEnlargeState>{esDblClick});
  const RECT r = WindowRect(view);
  EXPECT_EQ(r.right - r.left, 320);
  EXPECT_EQ(r.bottom - r.top, 240);
  const HWND parent = GetParent(view->GetHandle());
  EXPECT_TRUE(parent == nullptr || parent == GetDesktopWindow()) << "a window of the desktop";
  EXPECT_TRUE(GetWindowLong(view->GetHandle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  // The picture fills the view's client area (inside its single border): every probed pixel
  // is one of the flag's pixels at the place it maps to.
  const TPpm& flag = Flag("SE");
  auto shot = D().CaptureWindow(view->GetHandle(), true);
  ASSERT_TRUE(shot);
  const int cw = shot->Width(), ch = shot->Height();
  int wrong = 0;
  for (int y = 0; y < ch; y += 7)
    for (int x = 0; x < cw; x += 7) {
      const COLORREF seen = shot->ColorOf(shot->GetValue(x, y));
      // The border makes the client slightly smaller than the flag, so the picture is scaled. With
      // a client 318 wide, x = 315 maps to 315 * 320 / 318 = 316. Rounding may pick a neighbouring
      // pixel, hence the search one pixel around.
      const int fx = x * flag.width / cw, fy = y * flag.height / ch;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int sx = std::clamp(fx + dx, 0, flag.width - 1), sy = std::clamp(fy + dy, 0, flag.height - 1);
          found = flag.At(sx, sy) == seen;
        }
      if (!found) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(ViewTest, PercentageAndFixedSizes) {
  // Odd sizes make the rounding visible: 150% of 101x33 is 151.5 by 49.5, and the view must be
  // 151x49, rounded down.
  StoreBox("SE", 101, 33);
  THavelin* image = ShownImage();
  TEnlargeOptions* options = image->GetEnlargeOptions();
  options->SetEnlargePercentage(150);
  EXPECT_EQ(options->GetEnlargeMethod(), emPercentage);
  image->Enlarge(esClick, TPoint{50, 50});
  RECT r = WindowRect(image->GetEnlargeImage());
  EXPECT_EQ(r.right - r.left, 151);
  EXPECT_EQ(r.bottom - r.top, 49);
  // Ignored values.
  options->SetEnlargePercentage(0);
  options->SetFixedWidth(-1);
  EXPECT_EQ(options->GetEnlargePercentage(), 150);
  EXPECT_EQ(options->GetEnlargeMethod(), emPercentage);
  // Setting a fixed size switches the method away from percentage, just as setting the percentage
  // selected that method above.
  options->SetFixedWidth(200);
  options->SetFixedHeight(90);
  EXPECT_EQ(options->GetEnlargeMethod(), emFixed);
  // No CloseUp comes before this call, so the new size must take effect even though a view was
  // already opened.
  image->Enlarge(esClick, TPoint{50, 50});
  r = WindowRect(image->GetEnlargeImage());
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 90);
  // Sizes past any surface are computed in 64 bits and clamped to the limit.
  options->SetEnlargePercentage(2000000000);
  int w = 0, h = 0;
  // 101 * 2000000000 is 202000000000, too big for 32 bits, although the quotient by 100,
  // 2020000000, would fit. The overflow would therefore strike in the intermediate product.
  options->GetDimensions(w, h);
  EXPECT_EQ(w, gdi::Surface::kMaxDimension);
  EXPECT_EQ(h, gdi::Surface::kMaxDimension);
}

TEST_F(ViewTest, PlacementAtTheScreensEdges) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  THavelin* image = ShownImage();
  const int cyBorder = GetSystemMetrics(SM_CYBORDER), cxBorder = GetSystemMetrics(SM_CXBORDER);
  // A single border with Ctl3D moves the expected left edge by two border widths; other styles
  // give no shift.
  const int ctl3dShift = image->GetCtl3D() && image->GetBorderStyle() == bsSingle ? 2 * cxBorder : 0;
  struct Case {
    const char* name;
    TPoint at;
    TEnlargeAlignHorizontally h;
    TEnlargeAlignVertically v;
    int left, top;  // expected; kAuto = computed below
  };
  // The flag's own size applies because no size option is set. Note that cw is the control's full
  // width, while chc is its client height.
  const int W = 320, H = 240, cw = image->GetWidth(), chc = image->GetClientHeight();
  // A top of -1 marks a value worked out in the loop, once the view's height is known. With daLeft
  // at sw - 50, a 320-wide view would end about 270 pixels past the screen, so right alignment
  // with the control is expected instead. Likewise a 240-high view at sh - 40 does not fit below
  // and must go up.
  Case cases[] = {
      {"below, left-aligned", {100, 100}, TEnlargeAlignHorizontally::daLeft, TEnlargeAlignVertically::daBottom,
       100 - ctl3dShift, 100 - cyBorder},
      {"right-aligned", {400, 100}, TEnlargeAlignHorizontally::daRight, TEnlargeAlignVertically::daBottom,
       cw + 400 - ctl3dShift - W, 100 - cyBorder},
      {"right edge with daLeft", {sw - 50, 100}, TEnlargeAlignHorizontally::daLeft, TEnlargeAlignVertically::daBottom,
       cw + sw - 50 - ctl3dShift - W, 100 - cyBorder},
      {"bottom edge", {100, sh - 40}, TEnlargeAlignHorizontally::daLeft, TEnlargeAlignVertically::daBottom, 100 - ctl3dShift,
       -1},
      {"daTop", {100, 400}, TEnlargeAlignHorizontally::daLeft, TEnlargeAlignVertically::daTop, 100 - ctl3dShift, -1},
      {"daTop near the top stays below", {100, 100}, TEnlargeAlignHorizontally::daLeft, TEnlargeAlignVertically::daTop,
       100 - ctl3dShift, 100 - cyBorder},
  };
  for (Case& c : cases) {
    image->GetEnlargeOptions()->SetAlignHorizontally(c.h);
    image->GetEnlargeOptions()->SetAlignVertically(c.v);
    // Without this, the view of the previous case would carry over into the next one.
    image->CloseUp();
    image->Enlarge(esClick, c.at);  // a new view: its client height before the move is its own
    TEnlargeImage* view = image->GetEnlargeImage();
    ASSERT_NE(view, nullptr);
    if (c.top < 0) {
      // Bottom-aligned with the control; measured with the view's size before the move.
      image->Enlarge(esClick, c.at);
      // With a one-pixel border, a view client height of 238 and a control client height of 31,
      // at.y = 400 gives 400 - 1 - 238 + 31 = 192. The same sum for at.y = 100 gives -108, off the
      // screen, which is why that daTop case expects the view below.
      c.top = c.at.y - cyBorder - view->GetClientHeight() + chc;
    }
    const RECT r = WindowRect(view);
    EXPECT_EQ(r.left, c.left) << c.name;
    EXPECT_EQ(r.top, c.top) << c.name;
    // Checks the direction independently of the computed position: these views must start above
    // the given point.
    if (std::string(c.name) == "bottom edge" || std::string(c.name) == "daTop") {
      EXPECT_LT(r.top, c.at.y) << c.name;
    }
  }
  (void)H;
}

TEST_F(ViewTest, AStayOnTopFormKeepsTheViewTopmost) {
  // Set before the form is shown and before the view is created, so the view has to pick up the
  // style when it opens.
  form_->SetFormStyle(fsStayOnTop);
  THavelin* image = ShownImage();
  image->Enlarge(esClick, TPoint{50, 50});
  ASSERT_NE(image->GetEnlargeImage(), nullptr);
  EXPECT_TRUE(GetWindowLong(image->GetEnlargeImage()->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(ViewTest, ClosedByEscapeAClickOnItAndFocusLoss) {
  THavelin* image = ShownImage();
  // Gives the focus somewhere to go in the focus loss case.
  auto* other = Add<TButton>(form_, 300, 330, 75, 25);
  struct Case {
    const char* name;
    // The actions run later, inside the loop, so the click case looks up the view open at that
    // moment; each case opens its own.
    std::function<void()> close;
  } cases[] = {
      {"Escape", [&] { D().Key(VK_ESCAPE); }},
      {"a click on the view", [&] { ClickOn(image->GetEnlargeImage()); }},
      {"focus loss", [&] { other->SetFocus(); }},
  };
  for (const Case& c : cases) {
    image->SetFocus();
    D().RunUntilIdle();
    DoubleClickOn(image);
    ASSERT_NE(image->GetEnlargeImage(), nullptr) << c.name;
    // Counted after opening, so the check below demands exactly one OnCloseUp per way of closing,
    // even if closing also moves the focus.
    const int closeUps = log_.closeUps;
    c.close();
    D().RunUntilIdle();
    EXPECT_EQ(image->GetEnlargeImage(), nullptr) << c.name;
    EXPECT_EQ(log_.closeUps, closeUps + 1) << c.name;
    EXPECT_FALSE(image->GetFlyOverArmed()) << c.name;
  }
}

TEST_F(ViewTest, AFormFileKeepsItsStoredMethodAndStreamsTheScopedAlignments) {
  // The reader creates components by class name, so THavelin must be registered before the form is
  // read.
  RegisterClasses({THavelin::StaticClass()});
  // EnlargeMethod stands before the percentage and the fixed width, whose setters change the
  // method at run time. If they did so during loading, the stored emOriginalSize would be lost.
  const std::string text =
      "object Form1: TForm\n"
      "  Left = 100\n  Top = 100\n  Width = 400\n  Height = 300\n"
      "  object Havelin9: THavelin\n    Left = 10\n    Top = 10\n    Width = 50\n    Height = 40\n"
      "    EnlargeOptions.AlignHorizontally = daRight\n    EnlargeOptions.AlignVertically = daTop\n"
      "    EnlargeOptions.EnlargeMethod = emOriginalSize\n    EnlargeOptions.EnlargePercentage = 130\n"
      "    EnlargeOptions.FixedWidth = 80\n    EnlargeOptions.EnlargeWhen = [ewClick, ewFlyOver]\n  end\n"
      "end\n";
  auto* form = new TForm(Application);
  TStringStream binary(ObjectTextToBinary(text));
  ReadComponent(&binary, form);
  // Null both when the component was not created and when it has another class, so the assertion
  // below covers both.
  auto* image = dynamic_cast<THavelin*>(form->FindComponent("Havelin9"));
  ASSERT_NE(image, nullptr);
  TEnlargeOptions* o = image->GetEnlargeOptions();
  EXPECT_EQ(o->GetEnlargeMethod(), emOriginalSize);
  EXPECT_EQ(o->GetEnlargePercentage(), 130);
  EXPECT_EQ(o->GetFixedWidth(), 80);
  EXPECT_EQ(o->GetAlignHorizontally(), TEnlargeAlignHorizontally::daRight);
  EXPECT_EQ(o->GetAlignVertically(), TEnlargeAlignVertically::daTop);
  EXPECT_EQ(o->GetEnlargeWhen(), (TEnlargeWhens{ewClick, ewFlyOver}));
  // At run time a fixed width selects the fixed method.
  o->SetFixedWidth(90);
  EXPECT_EQ(o->GetEnlargeMethod(), emFixed);
}

}  // namespace
