// The shell tree over a temporary home: each node's folders against find's listing, expand
// buttons, no files, link loops level by level, a drive without a medium, OnChange and the
// records freed with their nodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gdi/ImageList.h>
#include <ole/Com.h>
#include <shell/ShellObj.h>
#include <shellbrowse/ShellTest.h>
#include <testing/FormTest.h>
#include <testing/TempRoot.h>

namespace {

// Compares the tree's nodes with the file system, its icons with the shell's image list, and the
// task memory in use before and after many reloads. SetUp makes the folders and sets the
// environment before a test creates its form, because the tree lists the desktop as soon as its
// window exists. The helpers look nodes up by caption and read only what has already been
// expanded. TearDown puts HOME back and removes the other variables.
class ShellTreeTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    home = temp.Path("home");
    std::string h = "'" + home + "'";
    // The link target .. is resolved from alpha/two, so up leads back to alpha and the folders can
    // be followed without end. The files file.txt and f and the folder .hidden must not appear in
    // the tree.
    Sh("mkdir -p " + h + "/alpha/one/deep " + h + "/alpha/two " + h + "/Beta " + h + "/gamma " + h + "/.hidden/x && touch " +
       h + "/file.txt " + h + "/alpha/f && ln -s .. " + h + "/alpha/two/up");
    // Copied into a string because a later setenv may invalidate the pointer getenv returned.
    oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (home + "/Desktop-none").c_str(), 1);
    setenv("COLLECTION_DRIVE_Q", temp.Path("no-medium").c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", oldHome.c_str(), 1);
    unsetenv("XDG_DESKTOP_DIR");
    unsetenv("COLLECTION_DRIVE_Q");
    FormTest::TearDown();
  }
  std::string Sh(const std::string& cmd) { return testing_support::RunCommand(cmd); }
  // find's folders of dir, as the tree must list them.
  std::vector<std::string> Find(const std::string& dir) {
    // -xtype d follows links, so a link to a folder counts as a folder. sort -f ignores case: the
    // home gives alpha, Beta, gamma, where a plain C sort would put Beta first.
    std::string out = Sh("cd '" + dir + "' && find . -mindepth 1 -maxdepth 1 -xtype d ! -name '.*' -printf '%f\\n' | LC_ALL=C sort -f");
    std::vector<std::string> names;
    size_t start = 0;
    // For "one\ntwo\n" the names end at 3 and 7, and start then reaches 8, the size, which ends
    // the loop. Empty output gives no names.
    while (start < out.size()) {
      size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      names.push_back(out.substr(start, end - start));
      start = end + 1;
    }
    return names;
  }
  std::vector<std::string> Children(TTreeNode* node) {
    std::vector<std::string> names;
    for (TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) names.push_back(c->GetText());
    return names;
  }
  // Null means that the name is absent or that the parent has not been expanded yet.
  TTreeNode* Child(TTreeNode* node, const std::string& name) {
    for (TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling())
      if (c->GetText() == name) return c;
    return nullptr;
  }
  TTreeNode* Top(TShellTreeView* tree, const std::string& name) {
    for (TTreeNode* n = tree->GetItems()->GetFirstNode(); n; n = n->GetNextSibling())
      if (n->GetText() == name) return n;
    return nullptr;
  }
  testing_support::TempRoot temp;
  std::string home, oldHome;
};

TEST_F(ShellTreeTest, NodesListTheFoldersFindListsAndNothingElse) {
  auto* form = new TForm1(Application);
  form->Show();
  TShellTreeView* tree = form->Tree;
  TTreeNode* homeNode = Top(tree, "Home");
  ASSERT_NE(homeNode, nullptr);
  ASSERT_NE(Top(tree, "Computer"), nullptr);
  homeNode->Expand(false);
  // The vectors are compared element by element, so the order is checked as well as the names.
  EXPECT_EQ(Children(homeNode), Find(home)) << "sorted, case ignored, no files, no hidden folders";
  TTreeNode* alpha = Child(homeNode, "alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_TRUE(alpha->GetHasChildren());
  EXPECT_FALSE(Child(homeNode, "gamma")->GetHasChildren()) << "no sub-folders, no button";
  alpha->Expand(false);
  EXPECT_EQ(Children(alpha), Find(home + "/alpha"));
  // The link loop expands one level at a time.
  TTreeNode* up = Child(Child(alpha, "two"), "up");
  Child(alpha, "two")->Expand(false);
  // The node two has children only after its expansion, so the link is looked up again here.
  up = Child(Child(alpha, "two"), "up");
  ASSERT_NE(up, nullptr);
  up->Expand(false);
  // Since up leads to alpha, its children are one and two again.
  EXPECT_EQ(Children(up), Find(home + "/alpha"));
  // Collapsing and expanding again reads nothing.
  int listed = tree->FoldersListed();
  alpha->Collapse(false);
  alpha->Expand(false);
  // CanExpand finds the children still in place and does not call AddChildren.
  EXPECT_EQ(tree->FoldersListed(), listed);

  // The drive without a medium shows nothing and raises nothing.
  TTreeNode* computer = Top(tree, "Computer");
  computer->Expand(false);
  TTreeNode* q = Child(computer, "Q:");
  ASSERT_NE(q, nullptr);
  EXPECT_NO_THROW(q->Expand(false));
  EXPECT_EQ(q->GetCount(), 0);
}

TEST_F(ShellTreeTest, TheTreeShowsTheShellsIconsAndNeverFreesThem) {
  auto* form = new TForm1(Application);
  form->Show();
  TShellTreeView* tree = form->Tree;
  SHFILEINFO info;
  LPITEMIDLIST desktop = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop), S_OK);
  auto system = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfo(desktop, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  // The caller owns the identifier list and frees it once the image list handle is known.
  CoTaskMemFree(desktop);
  ASSERT_TRUE(gdi::IsLiveImageList(system));
  ASSERT_NE(tree->GetImages(), nullptr);
  EXPECT_EQ(tree->GetImages()->GetHandle(), system) << "one set of images, the shell's";
  EXPECT_TRUE(tree->GetImages()->GetShareImages());
  EXPECT_EQ(tree->GetImages()->GetCount(), ImageList_GetImageCount(system));

  // The Home node's icon is drawn left of its caption (red, as the shell draws Home).
  TTreeNode* homeNode = Top(tree, "Home");
  ASSERT_NE(homeNode, nullptr);
  // Lets the window paint before its pixels are read.
  D().RunUntilIdle();
  // True asks for the rectangle of the caption alone, so the icon lies in the 20 pixels left of
  // it.
  TRect r = homeNode->DisplayRect(true);
  int red = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = std::max(0, int(r.left) - 20); x < r.left; ++x) {
      COLORREF c = D().ClientPixel(tree->GetHandle(), x, y);
      // The comparison adds 1 for a strongly red pixel and 0 for any other.
      red += GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
    }
  EXPECT_GT(red, 20) << "the node's image is drawn";
  if (const char* dir = std::getenv("SHELLBROWSE_SCREENSHOTS")) D().SaveWindowPng(form->GetHandle(), std::string(dir) + "/shelltree.png");

  // Deleting the form also destroys the tree's TImageList, which must leave the shared handle
  // alive.
  delete form;
  EXPECT_TRUE(gdi::IsLiveImageList(system)) << "the tree frees none of the shell's images";
  EXPECT_EQ(ImageList_GetImageCount(system), 4);
}

TEST_F(ShellTreeTest, ReloadFiresOnChangeOnceAndFreesTheRecords) {
  auto* form = new TForm1(Application);
  form->Show();
  struct Counter : TObject {
    int n = 0;
    void On(TObject*) { ++n; }
  } counter;
  form->Tree->OnChange = TNotifyEvent(&counter, &Counter::On);
  Top(form->Tree, "Home")->Expand(false);
  // Measured with Home expanded, the state in which each round below also ends, so equal totals
  // mean that nothing was left over. A single block lost per round would show up as 100.
  long before = ole::TaskMemOutstanding();
  for (int i = 0; i < 100; ++i) {
    form->Tree->Reload();
    Top(form->Tree, "Home")->Expand(false);
  }
  // Only Reload fires the event; the expansions between the reloads add nothing to the count.
  EXPECT_EQ(counter.n, 100);
  EXPECT_EQ(ole::TaskMemOutstanding(), before) << "each Reload frees the tree it replaces";
}

}  // namespace
