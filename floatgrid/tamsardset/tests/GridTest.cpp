// The string grid with value and display columns: filling row by row, sizing to the data,
// sorting (whole rows, objects included, in the selection sort's order), locating by value and
// display text with and without lookup mode, and the column count in form files.
#include "TamsardFixture.h"

#include <tamsardset/Dblup1b.h>

#include <classes/Streaming.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <random>

namespace {

class GridTest : public TamsardTest {
protected:
  TStringGridP* NewGrid(int rows) {
    form_ = NewForm();
    auto* g = new TStringGridP(form_);
    g->SetParent(form_);
    g->SetFixedCols(0);
    g->SetFixedRows(0);
    g->SetRowCount(rows);
    g->SetColCount(2);
    g->SetVisible(false);
    return g;
  }
  static std::vector<std::string> Column(TStringGridP* g, int c) {
    std::vector<std::string> out;
    for (int r = 0; r < g->GetRowCount(); ++r) out.push_back(g->GetCells(c, r));
    return out;
  }
  TForm* form_ = nullptr;
};

TEST_F(GridTest, AddRowFillsOneRowForAllColumns) {
  TStringGridP* g = NewGrid(3);
  // An empty value becomes a space, so that the next AddRow does not take it for free.
  EXPECT_EQ(g->AddRow({"DE", "", "x"}), 0);
  EXPECT_EQ(g->GetCells(0, 0), "DE");
  EXPECT_EQ(g->GetCells(1, 0), " ");
  EXPECT_EQ(g->GetCells(2, 0), "x");
  // A gap in one column does not split a row: both values land in row 2, the first row whose
  // cells are all empty.
  g->SetCells(1, 1, "taken");
  EXPECT_EQ(g->AddRow({"AT", "Austria"}), 2);
  EXPECT_EQ(g->GetCells(0, 2), "AT");
  EXPECT_EQ(g->GetCells(1, 2), "Austria");
  EXPECT_EQ(g->GetCells(0, 1), "");
  // No free row: -1 and nothing stored anywhere.
  EXPECT_EQ(g->AddRow({"CH", "Switzerland"}), -1);
  EXPECT_EQ(g->GetCells(0, 1), "");
  for (int r = 0; r < 3; ++r) EXPECT_NE(g->GetCells(1, r), "Switzerland");
  EXPECT_EQ(g->AddRow(std::vector<std::string>{}), 0);
  // The column view's Add takes the column's first empty cell; a full column answers -1.
  EXPECT_EQ(g->GetCols(0)->Add("LI"), 1);
  EXPECT_EQ(g->GetCols(0)->Add("LU"), -1);
  EXPECT_EQ(g->GetCols(0)->GetCount(), 3);
  // Cells past the visible columns are kept.
  g->SetCells(9, 0, "far");
  EXPECT_EQ(g->GetRows(0)->Get(9), "far");
}

TEST_F(GridTest, LayoutFromTheDataKeepsTheGridsMinimum) {
  TStringGridP* g = NewGrid(8);
  for (int r = 0; r < 3; ++r) g->AddRow({"v" + std::to_string(r), "row " + std::to_string(r)});
  g->SetCells(1, 5, "later");  // after a gap: not counted
  g->SizeGridToData();
  EXPECT_EQ(g->GetRowCount(), 3);
  EXPECT_EQ(g->GetColCount(), 1);  // value and display only: one visible column
  EXPECT_GT(g->GetColWidths(0), 0);
  EXPECT_EQ(g->GetDataWidth(), g->GetColWidths(0) + g->GetGridLineWidth() * 2 + 2);
  // Three columns of data give two visible ones.
  g->SetCells(2, 0, "extra");
  g->SizeGridToData();
  EXPECT_EQ(g->GetColCount(), 2);
  // An empty list, or a row 0 without a value, keeps one row and one column.
  g->ClearGridData();
  g->SizeGridToData();
  EXPECT_EQ(g->GetRowCount(), 1);
  EXPECT_EQ(g->GetColCount(), 1);
  g->SetCells(1, 0, "display only");
  g->SizeGridToData();
  EXPECT_EQ(g->GetRowCount(), 1);
  EXPECT_EQ(g->GetColCount(), 1);
}

TEST_F(GridTest, SortingMovesWholeRowsAndTheCurrentRowFollows) {
  TStringGridP* g = NewGrid(3);
  TObject a, b1, b2;
  g->AddRow({"1", "b"});
  g->AddRow({"2", "a"});
  g->AddRow({"3", "b"});
  g->SetObjects(1, 0, &b1);
  g->SetObjects(1, 1, &a);
  g->SetObjects(1, 2, &b2);
  g->SetRow(1);  // "a"
  g->SortList(1);
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"a", "b", "b"}));
  EXPECT_EQ(g->GetCells(0, 0), "2");
  EXPECT_EQ(g->GetObjects(1, 0), &a);
  for (int r = 1; r < 3; ++r)
    EXPECT_EQ(g->GetObjects(1, r), g->GetCells(0, r) == "1" ? &b1 : &b2) << r;
  EXPECT_EQ(g->GetRow(), 0);
  EXPECT_TRUE(g->GetIsSorted());
  // A fixed title row stays where it is.
  TStringGridP* t = NewGrid(4);
  t->SetFixedRows(1);
  t->SetCells(1, 0, "Title");
  t->SetCells(1, 1, "z");
  t->SetCells(1, 2, "m");
  t->SetCells(1, 3, "A");
  t->SortList(1);
  EXPECT_EQ(Column(t, 1), (std::vector<std::string>{"Title", "A", "m", "z"}));
}

// The sort gives exactly what a plain selection sort gives (the first of the greatest texts
// taken each time), ties between case twins included.
TEST_F(GridTest, SortOrderIsThePlainSelectionSortsTiesIncluded) {
  std::mt19937 rng(7);
  const char* words[] = {"apple", "Apple", "APPLE", "pear", "Pear", "fig", "kiwi", "Kiwi", "plum", "date"};
  for (int fixed : {0, 1}) {
    TStringGridP* g = NewGrid(200);
    g->SetFixedRows(fixed);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int r = 0; r < 200; ++r) {
      rows.push_back({std::to_string(r), words[rng() % 10]});
      g->SetCells(0, r, rows.back().first);
      g->SetCells(1, r, rows.back().second);
    }
    g->SetRow(fixed + 17);
    std::string curValue = rows[fixed + 17].first;
    // The reference: the selection sort of the description.
    int last = 199;
    while (fixed < last) {
      int m = fixed;
      for (int r = fixed; r <= last; ++r)
        if (AnsiCompareText(rows[m].second, rows[r].second) < 0) m = r;
      if (m != last) std::swap(rows[m], rows[last]);
      --last;
    }
    g->SortList(1);
    for (int r = 0; r < 200; ++r) {
      ASSERT_EQ(g->GetCells(0, r), rows[r].first) << "row " << r << " fixed " << fixed;
      ASSERT_EQ(g->GetCells(1, r), rows[r].second);
    }
    EXPECT_EQ(g->GetCells(0, g->GetRow()), curValue);
  }
}

TEST_F(GridTest, ValueAndDisplayTextLocateRows) {
  TStringGridP* g = NewGrid(4);
  g->HandleNeeded();
  g->AddRow({"DE", "Germany"});
  g->AddRow({"AT", "Austria"});
  g->AddRow({"CH", "Switzerland"});
  g->SizeGridToData();
  // Without lookup mode the value is the display text.
  g->SetDisplayValue("austria");
  EXPECT_TRUE(g->GetFound());
  EXPECT_EQ(g->GetRow(), 1);
  EXPECT_EQ(g->GetValue(), "austria");
  g->SetDisplayValue("Narnia");
  EXPECT_FALSE(g->GetFound());
  EXPECT_EQ(g->GetValue(), "Narnia");
  // In lookup mode the value is data column 0; an unknown text clears both.
  g->SetLookupActive(true);
  g->SetDisplayValue("Switzerland");
  EXPECT_EQ(g->GetValue(), "CH");
  g->SetDisplayValue("Narnia");
  EXPECT_EQ(g->GetValue(), "");
  EXPECT_EQ(g->GetDisplayValue(), "");
  g->SetValue("de");
  EXPECT_TRUE(g->GetFound());
  EXPECT_EQ(g->GetRow(), 0);
  EXPECT_EQ(g->GetDisplayValue(), "Germany");
  g->SetValue("XX");
  EXPECT_FALSE(g->GetFound());
  EXPECT_EQ(g->GetRow(), 0);
  EXPECT_EQ(g->GetValue(), "");
  EXPECT_EQ(g->GetDisplayValue(), "");
}

// A display text is found wherever its row stands, whatever the grid was last sorted by and
// whatever changed since: IsSorted is a flag callers set and clear, not a promise about the
// display column.
TEST_F(GridTest, DisplayTextIsFoundAfterOtherSortsAndChanges) {
  struct Case {
    const char* what;
    void (*prepare)(TStringGridP*);
    const char* text;
    int row;  // where the text stands after prepare
  };
  const Case cases[] = {
      {"sorted by another column", [](TStringGridP* g) { g->SortList(2); }, "a", 2},
      {"a display text changed after sorting",
       [](TStringGridP* g) {
         g->SortList(1);
         g->SetCells(1, 0, "z");
       },
       "b", 1},
      {"a row written through the column view after sorting",
       [](TStringGridP* g) {
         g->SortList(1);
         g->GetCols(1)->Put(0, "z");
       },
       "b", 1},
      {"flagged sorted without a sort", [](TStringGridP* g) { g->SetIsSorted(true); }, "a", 1},
      {"sorted, then the title row added",
       [](TStringGridP* g) {
         g->SortList(1);
         g->SetFixedRows(1);
       },
       "c", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool lookup : {false, true}) {
      TStringGridP* g = NewGrid(3);
      g->HandleNeeded();
      g->SetColCount(3);
      g->AddRow({"C", "c", "x"});
      g->AddRow({"A", "a", "z"});
      g->AddRow({"B", "b", "y"});
      g->SetLookupActive(lookup);
      c.prepare(g);
      ASSERT_EQ(g->GetCells(1, c.row), c.text);
      g->SetDisplayValue(c.text);
      EXPECT_TRUE(g->GetFound()) << "lookup " << lookup;
      EXPECT_EQ(g->GetRow(), c.row) << "lookup " << lookup;
      EXPECT_EQ(g->GetDisplayValue(), c.text) << "lookup " << lookup;
      EXPECT_EQ(g->GetValue(), lookup ? g->GetCells(0, c.row) : std::string(c.text));
    }
  }
}

// Named while designing (dropped on a form), the control keeps its empty text: its text is not
// stored, so a name shown there would be lost by a save and open.
TEST_F(GridTest, ADroppedControlDoesNotShowItsNameAsText) {
  auto* form = NewForm();
  for (TTamsard* c : {new TTamsard(form), static_cast<TTamsard*>(new TDBTamsard(form))}) {
    SCOPED_TRACE(c->ClassName());
    c->SetDesigning(true, true);
    c->SetParent(form);
    c->SetName(c->ClassName().substr(1) + "1");
    EXPECT_EQ(c->GetText(), "");
  }
}

TEST_F(GridTest, ColumnCountReadsBackAsWrittenInFormFiles) {
  RegisterClasses({TTamsard::StaticClass()});
  auto* form = NewForm();
  form->SetName("Form1");
  auto* c = new TTamsard(form);
  c->SetName("Tamsard1");
  c->SetParent(form);
  c->SetColCount(3);
  c->SetColWidths(2, 77);
  c->SetStyle(TTamsardStyle::csIncSrchEdit);
  c->SetDropDownAlign(TTamsardAlign::Left);
  EXPECT_EQ(c->GetColWidths(0), 0);
  EXPECT_EQ(c->GetColWidths(2), 77);
  EXPECT_EQ(c->GetList()->GetColWidths(1), 77);
  std::string text;
  for (int round = 0; round < 3; ++round) {
    TStringStream out;
    WriteComponent(&out, form);
    text = ObjectBinaryToText(out.GetDataString());
    auto* again = new TForm(Application);
    TStringStream in(ObjectTextToBinary(text));
    ReadComponent(&in, again);
    auto* c2 = dynamic_cast<TTamsard*>(again->FindComponent("Tamsard1"));
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c2->GetColCount(), 3) << "round " << round << "\n" << text;
    delete form;
    form = again;
  }
  EXPECT_NE(text.find("ColCount = 3"), std::string::npos) << text;
  // The scoped enumerations stream by their bare names.
  EXPECT_NE(text.find("Style = csIncSrchEdit"), std::string::npos) << text;
  EXPECT_NE(text.find("DropDownAlign = Left"), std::string::npos) << text;
}

}  // namespace
