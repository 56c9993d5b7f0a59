// The data-aware date edit over a real SQLite file: showing records, typing, leaving and
// posting (sqlite3 reads the ISO dates back), blank fields written as NULL, read-only fields,
// Escape, write errors that keep the record in edit, formats taken from the field, loading
// over an open dataset, floating over a data grid's date column, and copies in a control grid
// compared with sqlite3's strftime.
#include "QuennetFixture.h"

#include <db/DBTables.h>
#include <dateedit/DatDBEdt.h>
#include <dateedit/DatGrid.h>
#include <dbctrls/DBCGrids.h>
#include <dbctrls/DBGrids.h>
#include <rtl/Exceptions.h>
#include <vcl/StdCtrls.h>

namespace {

// Notes the text of every copy it paints for another record.
class TCopyProbe : public TDBQuennet {
public:
  explicit TCopyProbe(TComponent* owner) : TDBQuennet(owner) {}
  std::vector<std::string> copies;

protected:
  void GetDisplayText(bool paintingCopy, std::string& s) override {
    TDBQuennet::GetDisplayText(paintingCopy, s);
    if (paintingCopy) copies.push_back(s);
  }
};

class TValidator : public TObject {
public:
  void Validate(TField* field) {
    if (field->GetAsDateTime() < EncodeDate(1990, 1, 1)) throw Exception("Dates before 1990 are refused");
  }
};

class DataAwareTest : public QuennetTest {
protected:
  void SetUp() override {
    QuennetTest::SetUp();
    file_ = Root() + "/events.sqlite";
    ASSERT_EQ(Sql("CREATE TABLE Event(ID INTEGER PRIMARY KEY, Name VARCHAR(20), Day DATE);"
                  "INSERT INTO Event VALUES(1,'Launch','1997-12-25');"
                  "INSERT INTO Event VALUES(2,'Review',NULL);"
                  "INSERT INTO Event VALUES(3,'Audit','2001-02-03');"
                  "INSERT INTO Event VALUES(4,'Party','2026-07-04');"),
              "");
    table_ = new TTable(nullptr);
    table_->SetDatabaseName(file_);
    table_->SetTableName("Event");
    table_->Open();
    source_ = new TDataSource(nullptr);
    source_->SetDataSet(table_);
    form_ = NewForm(500, 400);
  }
  void TearDown() override {
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    delete source_;
    delete table_;
    Session->DropConnections();
    QuennetTest::TearDown();
  }
  std::string Sql(const std::string& query) {
    return testing_support::RunCommand("sqlite3 -batch '" + file_ + "' \"" + query + "\" 2>&1");
  }
  template <class T = TDBQuennet>
  T* NewDBEdit(int x = 20, int y = 330) {
    T* edit = NewEdit<T>(form_, "MM/DD/YYYY", x, y);
    edit->SetDataSource(source_);
    edit->SetDataField("Day");
    return edit;
  }
  TField* Day() { return table_->FieldByName("Day"); }
  std::string file_;
  TTable* table_ = nullptr;
  TDataSource* source_ = nullptr;
  TForm* form_ = nullptr;
};

TEST_F(DataAwareTest, ShowsEachRecordAndBlankFields) {
  TDBQuennet* edit = NewDBEdit();
  EXPECT_EQ(edit->GetText(), "12/25/1997");
  EXPECT_EQ(edit->GetDate(), EncodeDate(1997, 12, 25));
  table_->Next();
  EXPECT_EQ(edit->GetText(), "");
  EXPECT_TRUE(edit->GetIsBlank());
  table_->Next();
  EXPECT_EQ(edit->GetText(), "02/03/2001");
  EXPECT_EQ(table_->GetState(), dsBrowse);
}

// At run time the control never shows its name: not when its dataset closes, not when it is
// loaded over a closed dataset (its name is the designer's placeholder text, shown only there).
TEST_F(DataAwareTest, AtRunTimeAClosedDatasetLeavesTheControlEmpty) {
  TDBQuennet* edit = NewDBEdit();
  edit->SetName("DBQuennet1");
  ASSERT_EQ(edit->GetText(), "12/25/1997");
  table_->Close();
  EXPECT_EQ(edit->GetText(), "");
  EXPECT_TRUE(edit->GetIsBlank());
  auto* loaded = new TDBQuennet(form_);
  loaded->SetName("DBQuennet2");
  loaded->SetParent(form_);
  loaded->SetDataSource(source_);
  loaded->SetDataField("Day");
  loaded->Loaded();
  EXPECT_EQ(loaded->GetText(), "");
  // Under design it does show its name.
  auto* designed = new TDBQuennet(form_);
  designed->SetDesigning(true, true);
  designed->SetName("DBQuennet3");
  designed->SetParent(form_);
  designed->SetDataSource(source_);
  designed->SetDataField("Day");
  EXPECT_EQ(designed->GetText(), "DBQuennet3");
  table_->Open();
  EXPECT_EQ(edit->GetText(), "12/25/1997");
  EXPECT_EQ(loaded->GetText(), "12/25/1997");
}

TEST_F(DataAwareTest, TypeLeaveAndPostWriteTheIsoDate) {
  TDBQuennet* edit = NewDBEdit();
  auto* other = Add<TEdit>(form_, 20, 20);
  Focus(form_, edit);
  D().Type("03");
  EXPECT_GT(log_.changes, 0);  // linked to its data source, it still reports its changes
  EXPECT_EQ(table_->GetState(), dsEdit);  // the first accepted key started the edit
  EXPECT_EQ(edit->GetText(), "03/25/1997");
  other->SetFocus();
  D().RunUntilIdle();
  EXPECT_EQ(Day()->GetAsDateTime(), EncodeDate(1997, 3, 25));
  table_->Post();
  EXPECT_EQ(Sql("SELECT Day FROM Event WHERE ID=1"), "1997-03-25");
  EXPECT_TRUE(log_.errors.empty());
}

TEST_F(DataAwareTest, AnEmptiedControlThatMayBeBlankWritesNull) {
  TDBQuennet* edit = NewDBEdit();
  edit->SetCanBeBlank(true);
  auto* other = Add<TEdit>(form_, 20, 20);
  Focus(form_, edit);
  edit->SelectAll();
  D().Key(VK_DELETE);
  EXPECT_EQ(edit->GetText(), "");
  other->SetFocus();
  D().RunUntilIdle();
  table_->Post();
  EXPECT_EQ(Sql("SELECT Day IS NULL FROM Event WHERE ID=1"), "1");
}

TEST_F(DataAwareTest, AReadOnlyFieldRefusesKeys) {
  Day()->SetReadOnly(true);
  TDBQuennet* edit = NewDBEdit();
  Focus(form_, edit);
  D().Type("03");
  D().Key(VK_DELETE);
  EXPECT_EQ(edit->GetText(), "12/25/1997");
  EXPECT_EQ(table_->GetState(), dsBrowse);
}

TEST_F(DataAwareTest, EscapeReloadsTheField) {
  TDBQuennet* edit = NewDBEdit();
  Focus(form_, edit);
  D().Type("03");
  EXPECT_EQ(edit->GetText(), "03/25/1997");
  D().Type("\x1b");
  EXPECT_EQ(edit->GetText(), "12/25/1997");
  EXPECT_EQ(edit->GetMonth(), 12);
  EXPECT_EQ(Day()->GetAsDateTime(), EncodeDate(1997, 12, 25));
}

TEST_F(DataAwareTest, AFieldValidationErrorKeepsTheRecordInEdit) {
  TValidator validator;
  Day()->OnValidate = {&validator, &TValidator::Validate};
  TDBQuennet* edit = NewDBEdit();
  auto* other = Add<TEdit>(form_, 20, 20);
  Focus(form_, edit);
  edit->SetCurrentCell(3);
  D().Type("1985");
  other->SetFocus();
  D().RunUntilIdle();
  // Shown, and the control keeps the focus.
  ASSERT_EQ(log_.errors.size(), 1u);
  EXPECT_EQ(log_.errors[0], "Dates before 1990 are refused");
  EXPECT_TRUE(edit->Focused());
  // A post reports the same error and leaves the record in edit, unchanged in the file.
  EXPECT_THROW(table_->Post(), Exception);
  EXPECT_EQ(table_->GetState(), dsEdit);
  EXPECT_EQ(Sql("SELECT Day FROM Event WHERE ID=1"), "1997-12-25");
  table_->Cancel();
}

// The same refusal met by a person: typed, then Tab. One message, the focus stays (on the cell
// its focus rules pick), the record stays in edit and the file keeps its date.
TEST_F(DataAwareTest, ARefusedDateOnTabShowsOneMessageAndKeepsTheFocus) {
  TValidator validator;
  Day()->OnValidate = {&validator, &TValidator::Validate};
  TDBQuennet* edit = NewDBEdit();
  auto* other = Add<TEdit>(form_, 20, 20);
  edit->SetTabOrder(0);
  other->SetTabOrder(1);
  Focus(form_, edit);
  edit->SetCurrentCell(3);
  D().Type("1985");
  D().Key(VK_TAB);
  D().RunUntilIdle();
  ASSERT_EQ(log_.errors.size(), 1u);
  EXPECT_EQ(log_.errors[0], "Dates before 1990 are refused");
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(table_->GetState(), dsEdit);
  EXPECT_EQ(Sql("SELECT Day FROM Event WHERE ID=1"), "1997-12-25");
  table_->Cancel();
}

TEST_F(DataAwareTest, FormatsFromTheField) {
  TDBQuennet* edit = NewDBEdit();
  auto* field = dynamic_cast<TDateTimeField*>(Day());
  ASSERT_NE(field, nullptr);
  field->SetDisplayFormat("DD-MMM-YYYY");
  edit->SetDBDisplayFormat(TDBDisplayFormat::dfFieldDisplayFormat);
  EXPECT_EQ(edit->GetDisplayFormat(), dfCustom);
  EXPECT_EQ(edit->GetText(), "25-Dec-1997");
  field->SetDisplayFormat("");
  edit->SetDBDisplayFormat(TDBDisplayFormat::dfFieldDisplayFormat);
  EXPECT_EQ(edit->GetText(), "12/25/1997");  // the short date format M/d/yyyy
  edit->SetCustomDisplayFormat("YY/MM/DD");
  EXPECT_EQ(edit->GetDBDisplayFormat(), TDBDisplayFormat::dfCustom);
  EXPECT_EQ(edit->GetText(), "97/12/25");
}

TEST_F(DataAwareTest, LoadingOverAnOpenDatasetShowsTheRecordWithoutAnEdit) {
  auto* edit = new TDBQuennet(form_);
  edit->SetParent(form_);
  edit->SetDataSource(source_);
  edit->SetDataField("Day");
  edit->Loaded();
  EXPECT_EQ(edit->GetText(), "12/25/1997");
  EXPECT_EQ(table_->GetState(), dsBrowse);
  EXPECT_FALSE(edit->GetEditing());
}

TEST_F(DataAwareTest, FloatsOverTheDateColumnOfADataGrid) {
  auto* grid = Add<TDBGrid>(form_, 10, 10, 460, 200);
  grid->SetDataSource(source_);
  TDBQuennet* edit = NewDBEdit();
  edit->GetGridParent()->SetField("Day");
  edit->GetGridParent()->SetGrid(grid);
  edit->GetGridParent()->Attach();
  form_->Show();
  grid->SetFocus();
  D().RunUntilIdle();
  grid->SetSelectedField(Day());
  D().RunUntilIdle();
  D().Type("0");  // the grid floats the edit over the cell and hands it the key
  D().RunUntilIdle();
  EXPECT_EQ(edit->GetParent(), grid);
  EXPECT_TRUE(edit->GetVisible());
  EXPECT_TRUE(edit->Focused());
  D().Type("4");
  EXPECT_EQ(edit->GetText(), "04/25/1997");
  EXPECT_EQ(table_->GetState(), dsEdit);
  // Tab goes to the grid, which takes the focus; from its last column it moves to the next
  // record and so posts this one.
  D().Key(VK_TAB);
  D().RunUntilIdle();
  EXPECT_FALSE(edit->GetVisible());
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(table_->GetState(), dsBrowse);
  EXPECT_EQ(table_->FieldByName("ID")->GetAsInteger(), 2);
  EXPECT_EQ(Sql("SELECT Day FROM Event WHERE ID=1"), "1997-04-25");
}

TEST_F(DataAwareTest, ControlGridCopiesShowEachRecordsDate) {
  auto* grid = Add<TDBCtrlGrid>(form_, 10, 10, 300, 0);
  grid->SetPanelHeight(30);
  grid->SetRowCount(4);
  grid->SetDataSource(source_);
  auto* edit = new TCopyProbe(form_);
  edit->SetParent(grid->GetPanel());
  edit->SetBounds(5, 5, 150, 21);
  edit->SetCustomEditFormat("MM/DD/YYYY");
  edit->SetCustomDisplayFormat("DD-MMM-YYYY");
  edit->SetDataSource(source_);
  edit->SetDataField("Day");
  edit->Loaded();
  form_->Show();
  D().RunUntilIdle();
  edit->copies.clear();
  grid->Repaint();
  const std::string expected =
      Sql("SELECT COALESCE(strftime('%d-', Day) || substr('JanFebMarAprMayJunJulAugSepOctNovDec', "
          "1 + 3 * (strftime('%m', Day) - 1), 3) || strftime('-%Y', Day), '') FROM Event WHERE ID > 1 ORDER BY ID");
  std::string mine;
  for (std::size_t i = 0; i < edit->copies.size(); ++i) mine += (i ? "\n" : "") + edit->copies[i];
  EXPECT_EQ(mine, expected);
  EXPECT_EQ(edit->copies.size(), 3u);
  EXPECT_EQ(edit->GetText(), "25-Dec-1997");  // the live control keeps its own record
  EXPECT_EQ(edit->GetDate(), EncodeDate(1997, 12, 25));

  // Typed into and posted, the record is written and the panel takes the focus back.
  edit->SetFocus();
  D().RunUntilIdle();
  D().Type("11");
  EXPECT_EQ(table_->GetState(), dsEdit);
  edit->GetDataLink()->UpdateRecord();
  table_->Post();
  D().RunUntilIdle();
  EXPECT_EQ(Sql("SELECT Day FROM Event WHERE ID=1"), "1997-11-25");
  EXPECT_TRUE(grid->GetPanel()->Focused());
}

}  // namespace
