// Gauges looked at on the screen, splitters dragged, notebooks turned.
#include "StdTestSupport.h"
#include <testing/TestOutput.h>

#include <gdi/Color.h>
#include <rtl/StringList.h>
#include <vcl/Gauges.h>
#include <vcl/Notebook.h>
#include <vcl/Splitter.h>
#include <vcl/StdExtCtrls.h>

namespace {

// Drives gauges, a splitter and two kinds of notebook on real forms and checks what a user would
// see. Gauges are judged by sampled pixels and then by their range arithmetic, the splitter by
// simulated mouse drags, the notebooks by name, index and a click on a tab. A test builds its form
// and controls first, shows the form, and then reads pixels or sends input through D(). The steps
// within a test build on one another, so their order matters.
class GaugeSplitterTest : public StdTest {};

// ColorToRGB turns the TColor into a plain RGB value, the form in which pixels are read back.
bool IsColour(COLORREF a, TColor b) { return a == ColorToRGB(b); }

TEST_F(GaugeSplitterTest, GaugeKindsShowTheirProgress) {
  TForm* form = NewForm(400, 300);
  struct Case {
    TGaugeKind kind;
    int x, y;         // a point inside the done part
    int emptyX, emptyY;  // a point inside the part still to do
  } cases[] = {
      {gkHorizontalBar, 20, 50, 80, 50},
      {gkVerticalBar, 50, 80, 50, 20},
      {gkPie, 60, 40, 30, 70},  // a quarter: top right filled, bottom left not
  };
  std::vector<TGauge*> gauges;
  int left = 10;
  for (const Case& c : cases) {
    auto* g = new TGauge(form);
    g->SetParent(form);
    g->SetBounds(left, 10, 100, 100);
    g->SetKind(c.kind);
    g->SetForeColor(clNavy);
    g->SetBackColor(clWhite);
    g->SetShowText(false);
    // At 40 of 100 the bars fill 40 pixels of their 100, so 20 from the starting edge is done and
    // 80 is not. The pie takes 25 to fill exactly one quarter.
    g->SetProgress(c.kind == gkPie ? 25 : 40);
    gauges.push_back(g);
    left += 120;
  }
  form->Show();
  D().RunUntilIdle();
  for (std::size_t i = 0; i < gauges.size(); ++i) {
    TGauge* g = gauges[i];
    // The sample points are relative to the gauge but the pixel is read from the form's window, so
    // they go through screen coordinates.
    TPoint done = form->ScreenToClient(g->ClientToScreen(TPoint{cases[i].x, cases[i].y}));
    TPoint todo = form->ScreenToClient(g->ClientToScreen(TPoint{cases[i].emptyX, cases[i].emptyY}));
    EXPECT_TRUE(IsColour(D().ClientPixel(form->GetHandle(), done.x, done.y), clNavy)) << i;
    EXPECT_TRUE(IsColour(D().ClientPixel(form->GetHandle(), todo.x, todo.y), clWhite)) << i;
  }
  D().SaveWindowPng(form->GetHandle(), testing_support::TestOutputPath("gauges.png"));

  TGauge* g = gauges[0];
  // Raising the minimum above the progress of 40 pulls the progress up to 50, which is now 0
  // percent.
  g->SetMinValue(50);
  EXPECT_EQ(g->GetProgress(), 50);
  EXPECT_EQ(g->GetPercentDone(), 0);
  // Percent counts from the minimum: (75 - 50) / (100 - 50) is 50.
  g->SetProgress(75);
  EXPECT_EQ(g->GetPercentDone(), 50);
  // 75 + 100 would be 175; progress stops at the maximum.
  g->AddProgress(100);
  EXPECT_EQ(g->GetProgress(), 100);
  g->SetMaxValue(10);  // below MinValue: held at MinValue
  EXPECT_EQ(g->GetMaxValue(), 50);
  // The range is now 50 to 50, and an empty range reads as 0 percent.
  EXPECT_EQ(g->GetPercentDone(), 0);
}

TEST_F(GaugeSplitterTest, SplitterDragResizesTheControlBeforeIt) {
  TForm* form = NewForm(400, 300);
  auto* left = Add<TPanel>(form, 0, 0, 100, 100);
  left->SetAlign(alLeft);
  auto* splitter = new TSplitter(form);
  splitter->SetParent(form);
  // Starting at the panel's right edge makes the splitter line up after the panel when both are
  // aligned left.
  splitter->SetLeft(100);
  splitter->SetAlign(alLeft);
  auto* right = Add<TPanel>(form, 200, 0, 100, 100);
  right->SetAlign(alClient);
  splitter->SetMinSize(40);
  TStdCounter moved;
  splitter->OnMoved = {&moved, &TStdCounter::Notify};
  form->Show();
  D().RunUntilIdle();
  ASSERT_EQ(splitter->GetLeft(), 100);
  EXPECT_EQ(splitter->FindControl(), left);

  // During the drag an inverted line shows the new edge; the panel changes on release.
  const TPoint start = splitter->ClientToScreen(TPoint{1, 50});
  // Sampled before the button goes down, since the line will cover this pixel.
  const COLORREF before = D().ScreenPixel(start.x + 60, start.y);
  D().MoveTo(start.x, start.y);
  D().ButtonDown();
  D().MoveTo(start.x + 60, start.y);
  EXPECT_TRUE(splitter->LineVisible());
  const COLORREF during = D().ScreenPixel(start.x + 60, start.y);
  EXPECT_EQ(during, before ^ 0xFFFFFF);
  EXPECT_EQ(left->GetWidth(), 100);
  D().ButtonUp();
  EXPECT_FALSE(splitter->LineVisible());
  EXPECT_EQ(left->GetWidth(), 160);
  EXPECT_EQ(splitter->GetLeft(), 160);
  EXPECT_EQ(moved.count, 1);

  // MinSize holds the panel and what is left beside it.
  const TPoint s2 = splitter->ClientToScreen(TPoint{1, 50});
  // 160 - 300 would be negative, so the panel stops at the minimum of 40.
  D().Drag(POINT{s2.x, s2.y}, POINT{s2.x - 300, s2.y});
  EXPECT_EQ(left->GetWidth(), 40);
  // The splitter moved with the last drag, so its grab point is taken afresh.
  const TPoint s3 = splitter->ClientToScreen(TPoint{1, 50});
  splitter->SetResizeStyle(rsUpdate);
  D().Drag(POINT{s3.x, s3.y}, POINT{s3.x + 1000, s3.y});
  EXPECT_EQ(left->GetWidth(), form->GetClientWidth() - splitter->GetWidth() - 40);
}

TEST_F(GaugeSplitterTest, NotebookPagesByIndexAndName) {
  TForm* form = NewForm(300, 400);
  auto* nb = Add<TNotebook>(form, 0, 0, 200, 150);
  nb->GetPages()->Clear();
  nb->GetPages()->Add("Start");
  nb->GetPages()->Add("Options");
  nb->GetPages()->Add("Finish");
  TStdCounter changed;
  nb->OnPageChanged = {&changed, &TStdCounter::Notify};
  form->Show();
  ASSERT_EQ(nb->GetPageCount(), 3);
  EXPECT_EQ(nb->GetPageIndex(), 0);
  EXPECT_TRUE(nb->GetPage(0)->GetVisible());
  // Names match whatever their case: "finish" finds page 2.
  nb->SetActivePage("finish");
  EXPECT_EQ(nb->GetPageIndex(), 2);
  EXPECT_TRUE(nb->GetPage(2)->GetVisible());
  EXPECT_FALSE(nb->GetPage(0)->GetVisible());
  // An unknown name and an index past the end change nothing and raise no event, so the count
  // below stays at 1.
  nb->SetActivePage("Nowhere");
  nb->SetPageIndex(9);
  EXPECT_EQ(nb->GetActivePage(), "Finish");
  EXPECT_EQ(changed.count, 1);
  // Deleting the active last page leaves the new last page, index 1, active.
  nb->GetPages()->Delete(2);
  EXPECT_EQ(nb->GetPageCount(), 2);
  EXPECT_EQ(nb->GetPageIndex(), 1);

  auto* tn = Add<TTabbedNotebook>(form, 0, 160, 250, 150);
  tn->GetPages()->Clear();
  tn->GetPages()->Add("First");
  tn->GetPages()->Add("Second");
  EXPECT_EQ(tn->GetIndexForPage("second"), 1);
  const TRect tab = tn->TabRect(1);
  ClickOn(tn, tab.left + 4, tab.top + 4);
  EXPECT_EQ(tn->GetActivePage(), "Second");
  EXPECT_TRUE(tn->GetPage(1)->GetVisible());
  EXPECT_FALSE(tn->GetPage(0)->GetVisible());
}

}  // namespace
