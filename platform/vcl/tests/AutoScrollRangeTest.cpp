// A scroll box's scroll bars reach as far as its children do, however a child changed: put on
// it, moved by its bounds or by its own window, hidden and shown, aligned, read from a stream
// or taken away. After each step the range the scroll bar shows equals the children's extent
// measured here.
#include "StdTestSupport.h"

#include <vcl/StdExtCtrls.h>

#include <algorithm>
#include <functional>

namespace {

class AutoScrollRangeTest : public StdTest {
protected:
  // What the vertical scroll bar reaches (0 while it is hidden: all fits).
  static int VertRangeShown(TScrollBox* box) {
    if (!box->GetVertScrollBar()->IsScrollBarVisible()) return 0;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    GetScrollInfo(box->GetHandle(), SB_VERT, &info);
    return info.nMax + 1;
  }
  // A panel put on the box at its place (placed first, as the designer drops one).
  static TPanel* Put(TScrollBox* box, int top) {
    auto* panel = new TPanel(box->GetOwner());
    panel->SetBounds(10, top, 50, 30);
    panel->SetParent(box);
    return panel;
  }
  // The children's extent: the bottom of the lowest visible one that is not aligned.
  static int Extent(TScrollBox* box) {
    int bottom = 0;
    for (int i = 0; i < box->GetControlCount(); ++i) {
      TControl* c = box->GetControls(i);
      if (c->GetVisible() && c->GetAlign() == alNone) bottom = std::max(bottom, c->GetTop() + c->GetHeight());
    }
    return bottom + box->GetVertScrollBar()->GetPosition();
  }
};

TEST_F(AutoScrollRangeTest, TheScrollBarReachesAsFarAsTheChildrenHoweverOneChanged) {
  TForm* form = NewForm();
  auto* box = Add<TScrollBox>(form, 10, 10, 150, 100);
  box->SetBorderStyle(bsNone);
  auto* a = Add<TPanel>(box, 10, 300, 50, 30);
  form->Show();
  TPanel* b = nullptr;
  TPanel* c = nullptr;
  struct Step {
    const char* what;
    std::function<void()> change;
    int extent;
  };
  const Step steps[] = {
      {"a second child farther", [&] { b = Put(box, 500); }, 530},
      {"the farthest moved nearer", [&] { b->SetTop(200); }, 330},
      {"the farthest hidden", [&] { a->SetVisible(false); }, 230},
      {"shown again", [&] { a->SetVisible(true); }, 330},
      // Its window moved as no bounds of the control asked: the next child put on, nearer
      // than it but farther than the extent known before, leaves it the farthest.
      {"moved by its own window",
       [&] {
         SetWindowPos(a->GetHandle(), nullptr, 10, 400, 50, 30, SWP_NOZORDER | SWP_NOACTIVATE);
         c = Put(box, 350);
       },
       430},
      {"the farthest aligned to the top", [&] { a->SetAlign(alTop); }, 380},
      {"and put back", [&] { a->SetAlign(alNone); a->SetBounds(10, 600, 50, 30); }, 630},
      {"the farthest taken away", [&] { delete a; }, 380},
      {"scrolled to the end and a child put on below the others",
       [&] {
         box->GetVertScrollBar()->SetPosition(1000);
         Put(box, 100);
       },
       0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    D().RunUntilIdle();
    if (step.extent) EXPECT_EQ(Extent(box), step.extent);
    EXPECT_EQ(VertRangeShown(box), Extent(box));
  }
  (void)c;
}

// A panel put on as a form file's reader puts one: loading and reading while its parent and
// place are set, then Loaded.
class TReadPanel : public TPanel {
public:
  using TPanel::TPanel;
  void BeginRead() {
    IncludeState(csLoading);
    IncludeState(csReading);
  }
  void EndRead() {
    ExcludeState(csReading);
    Loaded();
  }
};

// A child being read comes with no alignment of its own; a child put on meanwhile, nearer
// than it but farther than the others, leaves it the farthest.
TEST_F(AutoScrollRangeTest, AChildBeingReadCountsBeforeItsLoaded) {
  TForm* form = NewForm();
  auto* box = Add<TScrollBox>(form, 10, 10, 150, 100);
  box->SetBorderStyle(bsNone);
  Add<TPanel>(box, 10, 120, 50, 30);
  form->Show();
  D().RunUntilIdle();
  ASSERT_EQ(VertRangeShown(box), 150);
  auto* read = new TReadPanel(form);
  read->BeginRead();
  read->SetParent(box);
  read->SetBounds(10, 700, 50, 30);
  Put(box, 200);
  D().RunUntilIdle();
  EXPECT_EQ(VertRangeShown(box), 730);
  read->EndRead();
  D().RunUntilIdle();
  EXPECT_EQ(VertRangeShown(box), 730);
}

}  // namespace
