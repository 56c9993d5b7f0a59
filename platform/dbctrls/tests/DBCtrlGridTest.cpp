// The data-aware control grid over a real SQLite file: the live panel follows the current
// record, copies of replicatable controls paint each other record of the window, and
// clicks and keys move the dataset.
#include "../../vcl/tests/StdTestSupport.h"

#include <dbctrls/DBCGrids.h>
#include <db/DBTables.h>

namespace {

// A replicatable control that notes the field text it paints: its own record when live,
// the link's active record when painted as a copy.
class TProbe : public TCustomControl {
public:
  explicit TProbe(TComponent* owner) : TCustomControl(owner) {
    link.SetControl(this);
    TControlStyle style = GetControlStyle();
    style.Include(csReplicatable);
    SetControlStyle(style);
  }
  ~TProbe() override { link.SetDataSource(nullptr); }
  TFieldDataLink link;
  std::vector<std::string> copies;

protected:
  void Paint() override {
    if (GetControlState().Contains(csPaintCopy) && link.GetField())
      copies.push_back(link.GetField()->GetDisplayText());
  }
};

class DBCtrlGridTest : public StdTest {
protected:
  void SetUp() override {
    StdTest::SetUp();
    file_ = Root() + "/database.sqlite";
    std::string sql = "CREATE TABLE Person(ID INTEGER PRIMARY KEY, Name VARCHAR(20));";
    for (int i = 1; i <= 8; ++i) sql += "INSERT INTO Person VALUES(" + std::to_string(i) + ",'Name " + std::to_string(i) + "');";
    ASSERT_EQ(testing_support::RunCommand("sqlite3 -batch '" + file_ + "' \"" + sql + "\" 2>&1"), "");
    table_ = new TTable(nullptr);
    table_->SetDatabaseName(Root());
    table_->SetTableName("Person");
    table_->Open();
    source_ = new TDataSource(nullptr);
    source_->SetDataSet(table_);
  }
  void TearDown() override {
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    delete source_;
    delete table_;
    Session->DropConnections();
    StdTest::TearDown();
  }
  std::string Current() { return table_->FieldByName("Name")->GetAsString(); }
  std::string file_;
  TTable* table_ = nullptr;
  TDataSource* source_ = nullptr;
};

TEST_F(DBCtrlGridTest, CopiesShowEachRecordAndThePanelStandsOnTheCurrentOne) {
  TForm* form = NewForm(400, 400);
  auto* grid = Add<TDBCtrlGrid>(form, 10, 10, 300, 0);
  grid->SetPanelHeight(30);
  grid->SetRowCount(4);
  grid->SetDataSource(source_);
  auto* probe = new TProbe(form);
  probe->SetParent(grid->GetPanel());
  probe->SetBounds(5, 5, 100, 20);
  probe->link.SetDataSource(source_);
  probe->link.SetFieldName("Name");
  form->Show();
  D().RunUntilIdle();
  EXPECT_EQ(grid->GetHeight(), 120);
  EXPECT_EQ(grid->GetPanelIndex(), 0);
  EXPECT_EQ(grid->GetPanel()->GetTop(), 0);

  probe->copies.clear();
  grid->Repaint();
  EXPECT_EQ(probe->copies, (std::vector<std::string>{"Name 2", "Name 3", "Name 4"}));
  EXPECT_EQ(Current(), "Name 1");  // the active record is back

  ClickOn(grid, 150, 75);  // the third panel
  D().RunUntilIdle();
  EXPECT_EQ(Current(), "Name 3");
  EXPECT_EQ(grid->GetPanelIndex(), 2);
  EXPECT_EQ(grid->GetPanel()->GetTop(), 60);
  probe->copies.clear();
  grid->Repaint();
  EXPECT_EQ(probe->copies, (std::vector<std::string>{"Name 1", "Name 2", "Name 4"}));
}

TEST_F(DBCtrlGridTest, ArrowAndPageKeysMoveTheDataset) {
  TForm* form = NewForm(400, 400);
  auto* grid = Add<TDBCtrlGrid>(form, 10, 10, 300, 0);
  grid->SetPanelHeight(30);
  grid->SetRowCount(3);
  grid->SetDataSource(source_);
  form->Show();
  grid->SetFocus();
  D().RunUntilIdle();
  struct Step { int key; const char* expected; };
  for (const Step& s : {Step{VK_DOWN, "Name 2"}, Step{VK_NEXT, "Name 5"}, Step{VK_UP, "Name 4"},
                        Step{VK_PRIOR, "Name 1"}, Step{VK_UP, "Name 1"}}) {
    D().Key(s.key);
    D().RunUntilIdle();
    EXPECT_EQ(Current(), s.expected);
  }
  EXPECT_EQ(grid->GetPanelIndex(), 0);
}

}  // namespace
