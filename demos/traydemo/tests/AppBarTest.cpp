// The application bar on the virtual desktop: the work area left for each edge, dragging to
// an edge, the line-up of the controls on the bar, and changes on an inactive bar.
#include <gtest/gtest.h>

#include <string>

#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <traydemo/QZAppBar.h>
#include <vcl/StdCtrls.h>

namespace {

class AppBarTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    bar = new TQZAppBar(nullptr);
  }
  void TearDown() override {
    delete bar;
    FormTest::TearDown();
  }
  RECT WorkArea() {
    RECT r;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
    return r;
  }
  TQZAppBar* bar = nullptr;
};

TEST_F(AppBarTest, WorkAreaIsTheScreenLessBarAndTaskbarForEachEdge) {
  const int W = 1024, H = 768, taskbar = 28;
  struct Case {
    TAppBarOrientation o;
    RECT work;
    RECT barRect;
  } cases[] = {
      {aboBottom, {0, 0, W, H - taskbar - 32}, {0, H - taskbar - 32, W, H - taskbar}},
      {aboLeft, {32, 0, W, H - taskbar}, {0, 0, 32, H - taskbar}},
      {aboRight, {0, 0, W - 32, H - taskbar}, {W - 32, 0, W, H - taskbar}},
      {aboTop, {0, 32, W, H - taskbar}, {0, 0, W, 32}},
  };
  for (const Case& c : cases) {
    bar->SetOrientation(c.o);
    bar->SetActive(true);
    SCOPED_TRACE(int(c.o));
    EXPECT_EQ(WorkArea(), c.work);
    RECT r;
    GetWindowRect(bar->GetForm()->GetHandle(), &r);
    EXPECT_EQ(r, c.barRect);
    EXPECT_TRUE(IsWindowVisible(bar->GetForm()->GetHandle()));
    bar->SetActive(false);
    EXPECT_EQ(WorkArea(), (RECT{0, 0, W, H - taskbar}));
  }
}

// A bar 30,000 pixels thick on the right edge is clamped by the shell: the other windows keep
// a work area, and the bar window stays on the screen.
TEST_F(AppBarTest, AnOversizedBarKeepsAWorkAreaAndStaysOnTheScreen) {
  bar->SetOrientation(aboRight);
  bar->SetBarWidth(30000);
  bar->SetActive(true);
  RECT work = WorkArea();
  EXPECT_EQ(work, (RECT{0, 0, 512, 740}));
  RECT r;
  GetWindowRect(bar->GetForm()->GetHandle(), &r);
  EXPECT_EQ(r, (RECT{512, 0, 1024, 740}));
  D().RunUntilIdle();
  ASSERT_TRUE(D().SaveScreenPng(testing_support::TestOutputPath("appbar_oversized_right.png")));
  bar->SetActive(false);
  EXPECT_EQ(WorkArea(), (RECT{0, 0, 1024, 740}));
}

TEST_F(AppBarTest, DraggingNearAnEdgeDocksThere) {
  bar->SetActive(true);
  HWND h = bar->GetForm()->GetHandle();
  RECT r;
  GetWindowRect(h, &r);
  // From the bottom bar to mid-screen: the edge stays; then within 2 x BarWidth of the left.
  D().MoveTo(r.left + 300, r.top + 10);
  D().ButtonDown();
  D().MoveTo(500, 380);
  EXPECT_EQ(bar->GetOrientation(), aboBottom);
  D().MoveTo(2 * 32, 380);
  EXPECT_EQ(bar->GetOrientation(), aboLeft);
  D().ButtonUp();
  EXPECT_FALSE(bar->GetForm()->Dragging());
  EXPECT_EQ(WorkArea().left, 32);
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 32);
}

TEST_F(AppBarTest, ControlsAreLinedUpAndInactiveChangesMoveNothing) {
  auto* a = new TButton(nullptr);
  a->SetBounds(0, 0, 25, 20);
  auto* b = new TButton(nullptr);
  b->SetBounds(0, 0, 40, 20);
  bar->AddControl(a);
  bar->AddControl(b);
  bar->SetSpacing(5);
  bar->SetActive(true);
  // Bottom bar 32 high: Y = (32 - 20) / 2 - 3 = 3; X goes 0, then 25 + 5.
  EXPECT_EQ(a->GetLeft(), 0);
  EXPECT_EQ(a->GetTop(), (bar->GetForm()->GetHeight() - 20) / 2 - 3);
  EXPECT_EQ(b->GetLeft(), 30);
  bar->SetOrientation(aboLeft);
  EXPECT_EQ(a->GetLeft(), (bar->GetForm()->GetWidth() - 25) / 2 - 3);
  EXPECT_EQ(a->GetTop(), 0);
  EXPECT_EQ(b->GetTop(), 25);  // 20 + 5
  bar->SetActive(false);
  RECT before;
  GetWindowRect(bar->GetForm()->GetHandle(), &before);
  bar->SetBarHeight(64);
  bar->SetBarWidth(64);
  RECT after;
  GetWindowRect(bar->GetForm()->GetHandle(), &after);
  EXPECT_EQ(before, after);
}

}  // namespace
