// The auto-scrolling tree view on a form: scroll requests from the mouse position near each
// edge, and a node dragged to a part of a long tree that was out of view.
#include <halvorn/SCTree.h>

#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <win/Paint.h>
#include <win/Windows.h>

#include <cstdlib>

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
  int ClientWidth() {
    RECT r{};
    GetClientRect(h_, &r);
    return r.right;
  }
  TForm* form_ = nullptr;
  TScrollableTreeView* tree_ = nullptr;
  HWND h_ = nullptr;
};

TEST_F(ScrollableTreeTest, EdgeZonesSendScrollRequests) {
  EXPECT_TRUE(tree_->GetAutoScroll());
  // The zones are measured inside the tree's 2-pixel border, so each is reachable: a margin
  // of half the font height from the top, the left, the bottom (above a horizontal bar) and
  // the right (left of the vertical bar, which 500 nodes show). The default font (height
  // -11, a margin of 5) as well as a 16-pixel one (a margin of 8).
  for (int fontHeight : {16, -11}) {
    SCOPED_TRACE("font height " + std::to_string(fontHeight));
    tree_->GetFont()->SetHeight(fontHeight);
    D().RunUntilIdle();
    ASSERT_TRUE(GetWindowLong(h_, GWL_STYLE) & WS_VSCROLL);
    const int m = std::abs(fontHeight / 2);
    const int inH = ClientHeight(), inW = ClientWidth() + 16;  // the inside, bars included
    struct Case {
      POINT at;
      const char* expected;
    };
    const Case cases[] = {
        {{50, m - 1}, "up "},
        {{50, m}, ""},
        {{50, 100}, ""},
        {{m - 1, 100}, "left "},
        {{m, 100}, ""},
        {{50, inH - 1}, "down "},  // the lowest client row
        {{50, inH - m + 1}, "down "},
        {{50, inH - m}, ""},
        {{inW - 16 - m, 100}, ""},  // in the client area, left of the zone
        {{inW - 16 - m + 1, 100}, "right "},
        {{ClientWidth() - 1, 100}, "right "},  // the last client column
        {{3, 3}, "up left "},                  // a corner scrolls both ways
        {{ClientWidth() - 1, inH - 1}, "down right "},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
      EXPECT_EQ(ScrollsFor({c.at}), c.expected);
    }
    // One request per move.
    EXPECT_EQ(ScrollsFor({{50, m - 1}, {51, m - 1}, {52, 0}}), "up up up ");
  }
  // With a horizontal scroll bar the zone rises 16 pixels: it ends at the bar.
  tree_->GetFont()->SetHeight(16);
  D().RunUntilIdle();
  const int inH = ClientHeight();
  tree_->GetItems()->GetItem(0)->SetText(std::string(60, 'W'));  // wider than the tree
  D().RunUntilIdle();
  ASSERT_TRUE(GetWindowLong(h_, GWL_STYLE) & WS_HSCROLL);
  ASSERT_EQ(ClientHeight(), inH - 16);
  EXPECT_EQ(ScrollsFor({{50, 100}, {50, inH - 8 - 16 + 1}}), "down ");  // a move to another point
  EXPECT_EQ(ScrollsFor({{50, inH - 8 - 16}}), "");

  tree_->SetAutoScroll(false);
  EXPECT_EQ(ScrollsFor({{50, 7}, {3, 3}, {50, ClientHeight() - 1}}), "");
}

// A node whose text is wider than the tree gets a horizontal scroll bar: its end can be
// scrolled to instead of being cut off, and a drag to the right edge scrolls toward it.
TEST_F(ScrollableTreeTest, WideNodeTextsGetAHorizontalScrollBar) {
  auto horizontal = [this] {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(h_, SB_HORZ, &si);
    return si;
  };
  EXPECT_FALSE(GetWindowLong(h_, GWL_STYLE) & WS_HSCROLL) << "short texts fit";
  const int fullHeight = ClientHeight();
  TTreeNode* wide = tree_->GetItems()->GetItem(1);
  wide->SetText("A node with a text far wider than the tree it is shown in, to its very END");
  D().RunUntilIdle();
  ASSERT_TRUE(GetWindowLong(h_, GWL_STYLE) & WS_HSCROLL);
  const TRect before = wide->DisplayRect(true);
  EXPECT_GT(before.right, ClientWidth());
  EXPECT_GE(horizontal().nMax + 1, before.right);
  EXPECT_EQ(int(horizontal().nPage), ClientWidth());
  // The bar's end shows the end of the text inside the client area.
  SendMessage(h_, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10000), 0);
  D().RunUntilIdle();
  const TRect end = wide->DisplayRect(true);
  EXPECT_LE(end.right, ClientWidth());
  EXPECT_GT(end.right, ClientWidth() - 12);
  EXPECT_EQ(horizontal().nPos, before.left - end.left);
  // Back at the start, the mouse at the right edge pages right.
  SendMessage(h_, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
  ASSERT_EQ(wide->DisplayRect(true).left, before.left);
  D().MoveTo(h_, ClientWidth() - 1, 100);
  D().RunUntilIdle();
  EXPECT_LT(wide->DisplayRect(true).left, before.left);
  // The text made short again: no bar, and the view back at its left edge.
  wide->SetText("Node 1");
  D().RunUntilIdle();
  EXPECT_FALSE(GetWindowLong(h_, GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(ClientHeight(), fullHeight);
  EXPECT_EQ(wide->DisplayRect(true).left, before.left);
  // On screen the bar is gone too: the row above the lower border is the tree's white.
  RECT wr{};
  GetWindowRect(h_, &wr);
  POINT origin{0, 0};
  ClientToScreen(h_, &origin);
  int white = 0;
  for (int x = 4; x < ClientWidth() - 4; ++x) white += D().ScreenPixel(origin.x + x, origin.y + ClientHeight() - 2) == RGB(255, 255, 255);
  EXPECT_GT(white, (ClientWidth() - 8) * 3 / 4);
  D().SaveWindowPng(form_->GetHandle(), testing_support::TestOutputPath("sctree-wide.png"));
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

  // The node is held at the lowest client row: with the default font (height -11) as well as
  // a 16-pixel one, that row lies in the bottom zone and each move there scrolls a line.
  for (int fontHeight : {16, -11}) {
    SCOPED_TRACE("font height " + std::to_string(fontHeight));
    tree_->GetItems()->Clear();
    for (int i = 0; i < 500; ++i) tree_->GetItems()->Add(nullptr, "Node " + std::to_string(i));
    tree_->GetFont()->SetHeight(fontHeight);
    SendMessage(h_, WM_VSCROLL, SB_TOP, 0);
    D().Advance(1000);  // the next press is no double click with the last one
    D().RunUntilIdle();
    ASSERT_EQ(tree_->GetScrollPos(), 0);
    dropped = on = nullptr;
    const int rows = tree_->VisibleRowCount();
    TTreeNode* first = tree_->GetItems()->GetItem(0);
    const TRect r = first->DisplayRect(true);
    const int lowest = ClientHeight() - 1;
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
  }
  D().SaveWindowPng(form_->GetHandle(), testing_support::TestOutputPath("sctree-drop.png"));
}

}  // namespace
