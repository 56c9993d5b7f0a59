// The auto-scrolling tree view on a form: scroll requests from the mouse position near each
// edge, and a node dragged to a part of a long tree that was out of view.
#include <halvorn/SCTree.h>

#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <win/Paint.h>
#include <win/Windows.h>

#include "TestSupport.h"

namespace {

class ScrollableTreeTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form_ = NewForm(400, 400);
    form_->Show();
    tree_ = Add<TScrollableTreeView>(form_, 10, 10, 200, 300);
    tree_->GetFont()->SetHeight(16);
    for (int i = 0; i < 500; ++i) tree_->GetItems()->Add(nullptr, "Node " + std::to_string(i));
    D().RunUntilIdle();
    h_ = tree_->GetHandle();
  }
  // The scroll requests the tree received while the mouse moved over it to each point.
  std::string ScrollsFor(std::vector<POINT> points) {
    D().Log(h_);
    D().ClearLog();
    for (POINT p : points) D().MoveTo(h_, p.x, p.y);
    std::string trace;
    for (const win::LoggedMessage& m : D().Messages()) {
      if (m.hwnd != h_ || m.posted) continue;
      if (m.message == WM_VSCROLL) trace += m.wParam == SB_LINEUP ? "up " : m.wParam == SB_LINEDOWN ? "down " : "v? ";
      if (m.message == WM_HSCROLL)
        trace += m.wParam == SB_PAGELEFT ? "left " : m.wParam == SB_PAGERIGHT ? "right " : "h? ";
    }
    D().StopLog(h_);
    return trace;
  }
  int ClientHeight() {
    RECT r{};
    GetClientRect(h_, &r);
    return r.bottom;
  }
  TForm* form_ = nullptr;
  TScrollableTreeView* tree_ = nullptr;
  HWND h_ = nullptr;
};

TEST_F(ScrollableTreeTest, EdgeZonesSendScrollRequests) {
  EXPECT_TRUE(tree_->GetAutoScroll());
  const int w = tree_->GetWidth(), hgt = tree_->GetHeight();
  // A 16-pixel font gives a margin of 8; the vertical bar (500 nodes) narrows the right zone.
  struct Case {
    POINT at;
    const char* expected;
  };
  const Case cases[] = {
      {{50, 7}, "up "},
      {{50, 8}, ""},
      {{50, 100}, ""},
      {{7, 100}, "left "},
      {{8, 100}, ""},
      {{w - 16 - 8 + 1 - 4, 100}, ""},  // in the client area, left of the zone
      {{3, 3}, "up left "},              // a corner scrolls both ways
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    EXPECT_EQ(ScrollsFor({c.at}), c.expected);
  }
  // One request per move.
  EXPECT_EQ(ScrollsFor({{50, 7}, {51, 7}, {52, 6}}), "up up up ");
  // The bottom zone: Y > Height - 8 (client coordinates are inside a 2-pixel border).
  const int lowest = ClientHeight() - 1;
  EXPECT_EQ(ScrollsFor({{50, lowest}}), hgt - 8 < lowest ? "down " : "");
  EXPECT_EQ(ScrollsFor({{50, hgt - 8 - 16 + 1}}), "");
  // With a horizontal scroll bar the zone rises 16 pixels.
  ShowScrollBar(h_, SB_HORZ, TRUE);
  SetScrollRange(h_, SB_HORZ, 0, 100, TRUE);
  EXPECT_EQ(ScrollsFor({{50, 100}, {50, hgt - 8 - 16 + 1}}), "down ");  // a move to another point
  EXPECT_EQ(ScrollsFor({{50, hgt - 8 - 16}}), "");

  tree_->SetAutoScroll(false);
  EXPECT_EQ(ScrollsFor({{50, 7}, {3, 3}, {50, lowest}}), "");
}

TEST_F(ScrollableTreeTest, ANodeDraggedToOneOutOfViewDropsThere) {
  tree_->SetDragMode(dmAutomatic);
  TTreeNode* dropped = nullptr;
  TTreeNode* on = nullptr;
  struct Handler : TObject {
    TScrollableTreeView* tree;
    TTreeNode** dropped;
    TTreeNode** on;
    void Over(TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; }
    void Drop(TObject*, TObject*, int x, int y) {
      *on = tree->GetNodeAt(x, y);
      *dropped = tree->GetSelected();
      if (*on && *dropped && *on != *dropped) (*dropped)->MoveTo(*on, naAddChild);
    }
  } handler;
  handler.tree = tree_;
  handler.dropped = &dropped;
  handler.on = &on;
  tree_->OnDragOver = TDragOverEvent(&handler, &Handler::Over);
  tree_->OnDragDrop = TDragDropEvent(&handler, &Handler::Drop);

  const int rows = tree_->VisibleRowCount();
  TTreeNode* first = tree_->GetItems()->GetItem(0);
  const TRect r = first->DisplayRect(true);
  const int lowest = ClientHeight() - 2;
  D().MoveTo(h_, r.left + 5, (r.top + r.bottom) / 2);
  D().ButtonDown();
  D().MoveTo(h_, r.left + 20, (r.top + r.bottom) / 2 + 10);
  for (int i = 0; i < 40; ++i) D().MoveTo(h_, 60 + (i % 2), lowest);  // each move scrolls a line
  EXPECT_GE(tree_->GetScrollPos(), 30);
  const int targetY = lowest - 60;
  D().MoveTo(h_, 60, targetY);
  TTreeNode* target = tree_->GetNodeAt(60, targetY);
  ASSERT_NE(target, nullptr);
  EXPECT_GT(target->GetAbsoluteIndex(), rows);  // was out of view when the drag began
  D().ButtonUp();
  D().RunUntilIdle();
  EXPECT_EQ(on, target);
  EXPECT_EQ(dropped, first);
  EXPECT_EQ(first->GetParent(), target);
  D().SaveWindowPng(form_->GetHandle(), testing_support::TestOutputPath("sctree-drop.png"));
}

}  // namespace
