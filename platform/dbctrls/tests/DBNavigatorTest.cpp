// The data navigator over a real SQLite file, driven by clicks on its buttons: moving through
// every record, the buttons that follow the dataset's ends and state, and inserting, editing,
// posting, cancelling and deleting (confirmed and refused) read back with sqlite3.
#include "../../vcl/tests/StdTestSupport.h"

#include <dbctrls/DBNavigator.h>
#include <db/DBTables.h>
#include <vcl/Dialogs.h>

namespace {

// The fixture builds a five-row Person table with the sqlite3 tool, opens it through a TTable and
// TDataSource, and puts a navigator on a shown form. Each test presses navigator buttons, then
// checks the dataset's current record or state, the buttons' enabled flags, and the rows that a
// separate sqlite3 run finds in the file. A dialog hook stands in for the user: it counts the
// dialogs and closes them with the result held in answer_, so a test sets answer_ before the press
// that asks.
class DBNavigatorTest : public StdTest {
protected:
  void SetUp() override {
    StdTest::SetUp();
    file_ = Root() + "/database.sqlite";
    std::string sql = "CREATE TABLE Person(ID INTEGER PRIMARY KEY, Name VARCHAR(20));";
    for (int i = 1; i <= 5; ++i) sql += "INSERT INTO Person VALUES(" + std::to_string(i) + ",'Name " + std::to_string(i) + "');";
    // Sql merges error output into its result, so an empty string means that the table and all
    // rows were created without a message.
    ASSERT_EQ(Sql(sql), "");
    table_ = new TTable(nullptr);
    table_->SetDatabaseName(Root());
    table_->SetTableName("Person");
    table_->Open();
    source_ = new TDataSource(nullptr);
    source_->SetDataSet(table_);
    form_ = NewForm(400, 200);
    nav_ = Add<TDBNavigator>(form_, 10, 10, 250, 25);
    nav_->SetDataSource(source_);
    form_->Show();
    D().RunUntilIdle();
    vcl::dialogs::SetDialogHook([this](TCustomForm* dialog) {
      ++confirmations_;
      dialog->SetModalResult(answer_);
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it is removed before the objects it serves go away.
    vcl::dialogs::SetDialogHook(nullptr);
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    // Forms, and the navigator with them, are freed first, then the source that points at the
    // table, then the table.
    delete source_;
    delete table_;
    Session->DropConnections();
    StdTest::TearDown();
  }
  // The query sits inside double quotes on a shell command line: single quotes in it are fine,
  // double quotes or a dollar sign would be taken by the shell.
  std::string Sql(const std::string& query) {
    return testing_support::RunCommand("sqlite3 -batch '" + file_ + "' \"" + query + "\" 2>&1");
  }
  void Press(TNavigateBtn b) {
    ClickOn(nav_->GetButton(b));
    D().RunUntilIdle();
  }
  std::string Current() { return table_->FieldByName("Name")->GetAsString(); }
  bool Enabled(TNavigateBtn b) { return nav_->GetButton(b)->GetEnabled(); }
  std::string file_;
  TTable* table_ = nullptr;
  TDataSource* source_ = nullptr;
  TForm* form_ = nullptr;
  TDBNavigator* nav_ = nullptr;
  int confirmations_ = 0;
  int answer_ = mrOk;
};

TEST_F(DBNavigatorTest, ClicksMoveThroughEveryRecordAndTheEndsDisableTheirButtons) {
  EXPECT_EQ(Current(), "Name 1");
  if (const char* keep = std::getenv("DBCTRLS_SHOTS")) D().SaveScreenPng(std::string(keep) + "/navigator.png");
  EXPECT_FALSE(Enabled(nbFirst));
  EXPECT_FALSE(Enabled(nbPrior));
  // Four presses lead from Name 1 to Name 5, the last row.
  for (int i = 2; i <= 5; ++i) {
    Press(nbNext);
    EXPECT_EQ(Current(), "Name " + std::to_string(i));
  }
  Press(nbNext);  // at the end the button is disabled: nothing moves
  EXPECT_EQ(Current(), "Name 5");
  EXPECT_FALSE(Enabled(nbNext));
  EXPECT_FALSE(Enabled(nbLast));
  EXPECT_TRUE(Enabled(nbFirst));
  Press(nbPrior);
  EXPECT_EQ(Current(), "Name 4");
  Press(nbFirst);
  EXPECT_EQ(Current(), "Name 1");
  Press(nbLast);
  EXPECT_EQ(Current(), "Name 5");
}

TEST_F(DBNavigatorTest, EditPostCancelInsertAndDelete) {
  EXPECT_FALSE(Enabled(nbPost));
  Press(nbEdit);
  EXPECT_EQ(table_->GetState(), dsEdit);
  EXPECT_TRUE(Enabled(nbPost));
  EXPECT_FALSE(Enabled(nbEdit));
  table_->FieldByName("Name")->SetAsString("Anna");
  Press(nbPost);
  EXPECT_EQ(table_->GetState(), dsBrowse);
  EXPECT_EQ(Sql("SELECT Name FROM Person WHERE ID=1"), "Anna");
  Press(nbEdit);
  table_->FieldByName("Name")->SetAsString("Bert");
  Press(nbCancel);
  // Still Anna from the earlier post: Bert never reached the file.
  EXPECT_EQ(Sql("SELECT Name FROM Person WHERE ID=1"), "Anna");
  EXPECT_EQ(Current(), "Anna");
  Press(nbInsert);
  EXPECT_EQ(table_->GetState(), dsInsert);
  table_->FieldByName("ID")->SetAsInteger(9);
  table_->FieldByName("Name")->SetAsString("Nine");
  Press(nbPost);
  EXPECT_EQ(Sql("SELECT Name FROM Person WHERE ID=9"), "Nine");
  // Delete asks first: refused, nothing goes; confirmed, the record goes.
  table_->First();
  answer_ = mrCancel;
  Press(nbDelete);
  EXPECT_EQ(confirmations_, 1);
  // Five initial rows plus the inserted ID 9 make 6.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Person"), "6");
  answer_ = mrOk;
  Press(nbDelete);
  EXPECT_EQ(confirmations_, 2);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Person WHERE ID=1"), "0");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Person"), "5");
}

}  // namespace
