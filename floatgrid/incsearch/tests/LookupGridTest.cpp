// The lookup combo as a person uses it: floating in the COUNTRY column of a data grid over
// CUSTOMER, loaded from a text form resource; what it writes is read back with sqlite3.
#include "LookupFixture.h"

#include <classes/Streaming.h>
#include <dbctrls/DBGrids.h>
#include <gdi/Color.h>
#include <rtl/CodePage.h>
#include <rtl/Streams.h>

namespace {

class LookupGridTest : public LookupTest {
protected:
  void SetUp() override {
    LookupTest::SetUp();
    RegisterClasses({TDBGrid::StaticClass(), TDBIncLookupCombo::StaticClass(), TTable::StaticClass(),
                     TDataSource::StaticClass()});
  }
  TForm* LoadForm(const std::string& comboExtra = "") {
    const std::string text =
        "object Form1: TForm\n"
        "  Left = 100\n  Top = 100\n  Width = 620\n  Height = 400\n  Caption = 'Customers'\n"
        "  object Customers: TTable\n    DatabaseName = '" + dir_ + "'\n    TableName = 'CUSTOMER'\n"
        "    Active = True\n  end\n"
        "  object CustomerSource: TDataSource\n    DataSet = Customers\n  end\n"
        "  object Countries: TTable\n    DatabaseName = '" + dir_ + "'\n    TableName = 'COUNTRY'\n"
        "    IndexName = 'ByNum'\n    Active = True\n  end\n"
        "  object CountrySource: TDataSource\n    DataSet = Countries\n  end\n"
        "  object DBGrid1: TDBGrid\n    Left = 10\n    Top = 10\n    Width = 590\n    Height = 250\n"
        "    DataSource = CustomerSource\n  end\n"
        "  object CountryCombo: TDBIncLookupCombo\n    Left = 10\n    Top = 300\n    Width = 200\n    Height = 24\n"
        "    DataSource = CustomerSource\n    DataField = 'COUNTRY'\n    LookupSource = CountrySource\n"
        "    LookupDisplay = 'NAME;CODE'\n    LinkField = 'CODE'\n"
        "    GridParent.Field = 'COUNTRY'\n    GridParent.Grid = DBGrid1\n" + comboExtra + "  end\n"
        "end\n";
    auto* form = new TForm(Application);
    TStringStream binary(ObjectTextToBinary(text));
    ReadComponent(&binary, form);
    return form;
  }
  // The middle of a data cell (grid column with the indicator, data row from 1).
  void ClickCell(TDBGrid* grid, int col, int row) {
    TRect r = grid->CellRect(col, row);
    ClickOnPoint(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void ClickOnPoint(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen(TPoint{x, y});
    D().Click(p.x, p.y);
    D().RunUntilIdle();
  }
  std::string Shot(const std::string& name) {
    std::string path = dir_ + "/" + name + ".png";
    D().SaveScreenPng(path);
    if (const char* keep = std::getenv("BRENWICK_SHOTS")) D().SaveScreenPng(std::string(keep) + "/" + name + ".png");
    return path;
  }
};

TEST_F(LookupGridTest, TypingInTheCountryColumnPicksAndPostsTheCode) {
  const std::string before = Sql(".dump");
  TForm* form = LoadForm();
  auto* grid = dynamic_cast<TDBGrid*>(form->FindComponent("DBGrid1"));
  auto* combo = dynamic_cast<TDBIncLookupCombo*>(form->FindComponent("CountryCombo"));
  ASSERT_TRUE(grid && combo);
  ASSERT_TRUE(combo->GetGridParent()->GetAttached());
  form->Show();
  D().RunUntilIdle();

  // Anna Berg (SE): a click on her COUNTRY cell, then "ger".
  ClickCell(grid, 3, 1);
  D().Type("ger");
  D().RunUntilIdle();
  ASSERT_EQ(combo->GetParent(), grid);
  EXPECT_TRUE(combo->Focused());
  EXPECT_EQ(combo->GetText(), "Germany");
  EXPECT_EQ(combo->GetSelStart(), 3);
  EXPECT_EQ(combo->GetSelLength(), 4);
  EXPECT_EQ(combo->GetLookupDataSet()->FieldByName("CODE")->GetAsString(), "DE");
  EXPECT_EQ(combo->GetDataSource()->GetDataSet()->GetState(), dsEdit);
  Shot("typed");

  // Down opens the list on Germany; Down again moves on.
  D().Key(VK_DOWN);
  D().RunUntilIdle();
  TDropDownGrid* list = combo->GetDropDownGrid();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->GetVisible());
  EXPECT_EQ(list->GetFieldCount(), 2);
  Shot("dropped");
  // The list highlights Germany: its row is painted in the highlight colour, the others not.
  {
    TRect row = list->CellRect(0, list->GetRow());
    TPoint on = list->ClientToScreen(TPoint{row.right - 3, (row.top + row.bottom) / 2});
    EXPECT_EQ(D().ScreenPixel(on.x, on.y), ColorToRGB(clHighlight));
    TRect other = list->CellRect(0, list->GetRow() == 0 ? 1 : 0);
    TPoint off = list->ClientToScreen(TPoint{other.right - 3, (other.top + other.bottom) / 2});
    EXPECT_EQ(D().ScreenPixel(off.x, off.y), ColorToRGB(clWindow));
  }
  D().Key(VK_DOWN);
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), "Ghana");
  // A click on the list's third row picks that country and closes the list.
  TRect third = list->CellRect(0, 2);
  const std::string expectedName = [&] {
    TGridDataLink* link = list->GetDataLink();
    int saved = link->GetActiveRecord();
    link->SetActiveRecord(2);
    std::string n = list->GetFields(0)->GetAsString();
    link->SetActiveRecord(saved);
    return n;
  }();
  ClickOnPoint(list, (third.left + third.right) / 2, (third.top + third.bottom) / 2);
  EXPECT_EQ(combo->GetDropDownGrid(), nullptr);
  EXPECT_EQ(combo->GetText(), expectedName);
  const std::string code = combo->GetLookupDataSet()->FieldByName("CODE")->GetAsString();

  // A click on another row leaves the combo, which writes the code; the grid posts.
  ClickCell(grid, 2, 3);
  EXPECT_EQ(combo->GetDataSource()->GetDataSet()->GetState(), dsBrowse);
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID = 1"), code);
  EXPECT_EQ(Utf8ToAnsi(Sql("SELECT NAME FROM COUNTRY WHERE CODE = '" + code + "'")), expectedName);
  // Nothing else changed.
  std::string after = Sql(".dump");
  std::string expectedDump = before;
  const std::string row = "INSERT INTO CUSTOMER VALUES(1,'Anna Berg','SE');";
  ASSERT_NE(expectedDump.find(row), std::string::npos);
  expectedDump.replace(expectedDump.find(row), row.size(), "INSERT INTO CUSTOMER VALUES(1,'Anna Berg','" + code + "');");
  EXPECT_EQ(after, expectedDump);
}

TEST_F(LookupGridTest, EscapeUndoesTheTypingThenTheGridCancelsItsEdit) {
  TForm* form = LoadForm();
  auto* grid = dynamic_cast<TDBGrid*>(form->FindComponent("DBGrid1"));
  auto* combo = dynamic_cast<TDBIncLookupCombo*>(form->FindComponent("CountryCombo"));
  ASSERT_TRUE(grid && combo);
  form->Show();
  D().RunUntilIdle();
  ClickCell(grid, 3, 2);  // Bruno Kehl, DE
  D().Type("fra");
  D().RunUntilIdle();
  ASSERT_EQ(combo->GetText(), "France");
  TDataSet* customers = combo->GetDataSource()->GetDataSet();
  EXPECT_EQ(customers->GetState(), dsEdit);
  D().Key(VK_ESCAPE);  // the first undoes the typing
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), "Germany");
  EXPECT_TRUE(combo->Focused());
  D().Key(VK_ESCAPE);  // the second reaches the grid, which cancels its edit
  D().RunUntilIdle();
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(customers->GetState(), dsBrowse);
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID = 2"), "DE");
}

// A LinkIndex naming no index of the lookup table on the floating combo: the form shows and
// the grid paints whole (the error breaks into neither), and the error is shown once.
TEST_F(LookupGridTest, AMissingLinkIndexLetsTheGridPaintAndIsShownOnce) {
  TForm* form = LoadForm("    LinkIndex = 'Nope'\n");
  auto* grid = dynamic_cast<TDBGrid*>(form->FindComponent("DBGrid1"));
  ASSERT_NE(grid, nullptr);
  log_.errors.clear();
  form->Show();
  D().RunUntilIdle();
  // Moving through the customers, into the COUNTRY column too.
  ClickCell(grid, 2, 4);
  ClickCell(grid, 3, 2);
  ClickCell(grid, 2, 5);
  ClickCell(grid, 3, 6);
  ASSERT_EQ(log_.errors.size(), 1u);
  EXPECT_NE(log_.errors[0].find("Nope"), std::string::npos) << log_.errors[0];
  EXPECT_EQ(grid->GetRow(), 6);
  // Every data row's NAME cell is painted: its free right end shows the window colour.
  grid->Repaint();
  D().RunUntilIdle();
  for (int row = 1; row <= 5; ++row) {
    const TRect cell = grid->CellRect(2, row);
    const TPoint p = grid->ClientToScreen(TPoint{cell.right - 4, (cell.top + cell.bottom) / 2});
    EXPECT_EQ(D().ScreenPixel(p.x, p.y), ColorToRGB(clWindow)) << "row " << row;
  }
  Shot("missing-link-index");
  EXPECT_EQ(log_.errors.size(), 1u);
}

}  // namespace
