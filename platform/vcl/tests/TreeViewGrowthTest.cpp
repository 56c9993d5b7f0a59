// A tree view filled node by node, as a search fills its result tree while it runs: the work
// beyond the nodes themselves (finding a node's place among its siblings, counting the rows for
// the scroll range, finding a selected node's row) stays linear in the number of nodes, and
// the places and row counts it keeps stay right through every kind of change.
#include "StdTestSupport.h"

#include <vcl/ComCtrls.h>

namespace {

class TreeViewGrowthTest : public StdTest {
protected:
  TTreeView* tree = nullptr;
  TTreeNodes* items = nullptr;

  void SetUp() override {
    StdTest::SetUp();
    TForm* form = NewForm(300, 300);
    tree = Add<TTreeView>(form, 10, 10, 200, 200);
    items = tree->GetItems();
    form->Show();
  }

  int ScrollMax() {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(tree->GetHandle(), SB_VERT, &si);
    return si.nMax;
  }

  // Every node's index read back against its place, every sibling link, and the scroll
  // range against the rows counted from each node's own visibility.
  void ExpectConsistent(const std::string& step) {
    SCOPED_TRACE(step);
    int rows = 0, count = 0, rootsSeen = 0;
    TTreeNode* previous = nullptr;
    for (TTreeNode* n = items->GetFirstNode(); n; n = n->GetNext(), ++count) {
      const int i = n->GetIndex();
      TTreeNode* parent = n->GetParent();
      if (parent) {
        ASSERT_EQ(parent->GetItem(i), n);
      } else {
        ASSERT_EQ(i, rootsSeen++);
      }
      if (TTreeNode* next = n->GetNextSibling()) {
        ASSERT_EQ(next->GetIndex(), i + 1);
      }
      if (n->IsVisible()) ++rows;
      ASSERT_EQ(n->GetPrev(), previous);
      previous = n;
    }
    EXPECT_EQ(items->GetCount(), count);
    EXPECT_EQ(ScrollMax(), std::max(0, rows - 1));
    // The last visible node, made visible, scrolls the view to the end.
    TTreeNode* last = nullptr;
    for (TTreeNode* n = items->GetFirstNode(); n; n = n->GetNextVisible()) last = n;
    if (last && rows > tree->VisibleRowCount()) {
      last->MakeVisible();
      EXPECT_EQ(tree->GetScrollPos(), rows - tree->VisibleRowCount());
      EXPECT_EQ(tree->GetTopItem()->GetAbsoluteIndex(), [&] {
        TTreeNode* top = items->GetFirstNode();
        for (int r = 0; r < rows - tree->VisibleRowCount(); ++r) top = top->GetNextVisible();
        return top->GetAbsoluteIndex();
      }());
    }
  }
};

// 300 files of 100 lines each, added one node at a time with no BeginUpdate, each file
// selected and expanded once its lines are in (as the search form does with updates on), then
// every node walked and indexed: a linear walk or a row recount per added node would cost
// hundreds of millions of steps here.
TEST_F(TreeViewGrowthTest, FillingNodeByNodeStaysLinear) {
  const int files = 300, lines = 100, nodes = files * (lines + 1);
  const long long before = items->GetWalkSteps();
  for (int f = 0; f < files; ++f) {
    TTreeNode* file = items->Add(nullptr, "file" + std::to_string(f));
    file->SetImageIndex(1);
    for (int l = 0; l < lines; ++l) items->AddChildObject(file, "line " + std::to_string(l), nullptr)->SetImageIndex(2);
    tree->SetSelected(file);
    file->Expand(false);
  }
  int walked = 0;
  for (TTreeNode* n = items->GetFirstNode(); n; n = n->GetNext(), ++walked) n->GetIndex();
  EXPECT_EQ(walked, nodes);
  const long long steps = items->GetWalkSteps() - before;
  EXPECT_LT(steps, 20LL * nodes) << "tree view work grows faster than the nodes added";
  EXPECT_EQ(ScrollMax(), nodes - 1);
  ExpectConsistent("filled");
}

// The kept places and row counts through each kind of change, on a small tree.
TEST_F(TreeViewGrowthTest, PlacesAndRowsStayRightThroughChanges) {
  std::vector<TTreeNode*> roots;
  for (int r = 0; r < 6; ++r) {
    roots.push_back(items->Add(nullptr, "root" + std::to_string(r)));
    for (int c = 0; c < 8; ++c) items->AddChild(roots.back(), "child" + std::to_string(r) + std::to_string(c));
  }
  tree->FullExpand();
  ExpectConsistent("expanded");
  items->Delete(roots[2]->GetItem(3));
  ExpectConsistent("middle child deleted");
  items->Delete(roots[3]->GetItem(0));
  items->Delete(roots[3]->GetItem(0));
  ExpectConsistent("front children deleted");
  items->Delete(roots[1]);
  ExpectConsistent("root deleted");
  items->Insert(roots[4]->GetItem(2), "inserted");
  items->AddChildFirst(roots[4], "first");
  items->AddFirst(roots[0], "new first root");
  ExpectConsistent("inserted before");
  roots[5]->GetItem(6)->MoveTo(roots[0]->GetItem(1), naInsert);
  roots[4]->MoveTo(roots[0], naAddChild);
  ExpectConsistent("moved");
  roots[0]->Collapse(false);
  ExpectConsistent("collapsed with a moved branch inside");
  roots[0]->Expand(true);
  roots[5]->Collapse(false);
  items->AddChild(roots[5], "hidden child");
  ExpectConsistent("child added under a collapsed node");
  tree->SetSortType(stText);
  items->Add(nullptr, "a sorted root");
  ExpectConsistent("sorted");
  roots[5]->DeleteChildren();
  ExpectConsistent("children deleted");
  tree->FullCollapse();
  ExpectConsistent("all collapsed");
  items->BeginUpdate();
  for (int i = 0; i < 40; ++i) items->AddChild(roots[0], "batch" + std::to_string(i));
  roots[0]->Expand(false);
  items->EndUpdate();
  ExpectConsistent("batch under update");
  items->Clear();
  ExpectConsistent("cleared");
  EXPECT_EQ(items->GetFirstNode(), nullptr);
}

}  // namespace
