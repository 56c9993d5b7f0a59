// The data-aware controls and the data grid on a form over a real SQLite file, driven by
// keys and mouse; what they write is read back with the sqlite3 tool.
#include "../../vcl/tests/StdTestSupport.h"

#include <dbctrls/DBCtrls.h>
#include <dbctrls/DBGrids.h>
#include <db/DBTables.h>
#include <vcl/ControlMessages.h>
#include <vcl/Dialogs.h>

#include <gdi/Graphic.h>
#include <gdi/Picture.h>

#include <algorithm>
#include <cstdlib>

namespace {

std::string Sql(const std::string& file, const std::string& query) {
  return testing_support::RunCommand("sqlite3 -batch '" + file + "' \"" + query + "\" 2>&1");
}

class DbCtrlsTest : public StdTest {
protected:
  void SetUp() override {
    StdTest::SetUp();
    dir_ = Root();
    file_ = dir_ + "/database.sqlite";
    // 30 countries written by the outside tool: the grid must read what others write.
    std::string sql =
        "CREATE TABLE Country(Code VARCHAR(2) PRIMARY KEY, Name VARCHAR(30), Pop INTEGER, Member BOOLEAN);";
    for (int i = 0; i < 30; ++i) {
      char code[3] = {char('A' + i / 26), char('A' + i % 26), 0};
      sql += "INSERT INTO Country VALUES('" + std::string(code) + "','Land " + std::to_string(i + 1) + "'," +
             std::to_string((i + 1) * 1000) + "," + (i % 2 ? "1" : "0") + ");";
    }
    ASSERT_EQ(Sql(file_, sql), "");
    table_ = new TTable(nullptr);
    table_->SetDatabaseName(dir_);
    table_->SetTableName("Country");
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
  TDBGrid* NewGrid(TForm* form) {
    auto* grid = Add<TDBGrid>(form, 10, 10, 360, 200);
    grid->SetDataSource(source_);
    return grid;
  }
  // Presses key in the next modal dialog once it shows (the confirmation of a delete).
  void AnswerDialog(TForm* main, const std::string& button, int tries = 50) {
    WhenIdle([this, main, button, tries] {
      TForm* dialog = Screen->GetActiveForm();
      if (dialog && dialog != main) {
        for (int i = 0; i < dialog->GetControlCount(); ++i)
          if (auto* b = dynamic_cast<TButton*>(dialog->GetControls(i)); b && b->GetCaption() == button) ClickOn(b);
      } else if (tries > 0) {
        AnswerDialog(main, button, tries - 1);
      }
    });
  }
  std::string dir_, file_;
  TTable* table_ = nullptr;
  TDataSource* source_ = nullptr;
};

class TDrawLog : public TObject {
public:
  std::vector<std::string> texts;
  void Draw(TObject*, const TRect&, TField* field, TGridDrawState) { texts.push_back(field->GetDisplayText()); }
};

class TColLog : public TObject {
public:
  std::vector<std::string> log;
  TCustomDBGrid* grid = nullptr;
  void Enter(TObject*) { log.push_back("enter " + grid->GetSelectedField()->GetFieldName()); }
  void Exit(TObject*) { log.push_back("exit " + grid->GetSelectedField()->GetFieldName()); }
};

TEST_F(DbCtrlsTest, GridShowsFieldsAndBuffersTheVisibleRows) {
  TForm* form = NewForm();
  TDBGrid* grid = NewGrid(form);
  form->Show();
  ASSERT_EQ(grid->GetFieldCount(), 4);
  EXPECT_EQ(grid->GetColCount(), 5);   // indicator + fields
  EXPECT_EQ(grid->GetFixedCols(), 1);
  EXPECT_EQ(grid->GetFixedRows(), 1);
  int rows = grid->GetDataLink()->GetBufferCount();
  EXPECT_GT(rows, 3);
  EXPECT_LT(rows, 30);
  EXPECT_EQ(grid->GetRowCount(), rows + 1);
  EXPECT_EQ(grid->GetDataLink()->GetRecordCount(), rows);
  EXPECT_EQ(grid->GetColField(1)->GetFieldName(), "Name");
  EXPECT_EQ(grid->GetColField(4), nullptr);
  EXPECT_EQ(grid->GetSelectedIndex(), 0);
  EXPECT_EQ(grid->Perform(CM_GETDATALINK, 0, 0), LRESULT(grid->GetDataLink()));
  // Hidden fields leave the map.
  table_->FieldByName("Pop")->SetVisible(false);
  EXPECT_EQ(grid->GetFieldCount(), 3);
  table_->FieldByName("Pop")->SetVisible(true);
  EXPECT_EQ(grid->GetFieldCount(), 4);
  // Without titles and indicator the data starts at 0, 0.
  grid->SetOptions(grid->GetOptions() - TDBGridOptions{dgTitles, dgIndicator});
  EXPECT_EQ(grid->GetFixedCols(), 0);
  EXPECT_EQ(grid->GetFixedRows(), 0);
  EXPECT_EQ(grid->GetColField(0)->GetFieldName(), "Code");
  EXPECT_EQ(grid->GetRowCount(), grid->GetDataLink()->GetBufferCount());
}

TEST_F(DbCtrlsTest, GridKeysMoveAndPageTheDataset) {
  TForm* form = NewForm();
  TDBGrid* grid = NewGrid(form);
  form->Show();
  grid->SetFocus();
  int page = grid->GetDataLink()->GetBufferCount();
  D().Key(VK_DOWN);
  D().Key(VK_DOWN);
  EXPECT_EQ(table_->FieldByName("Code")->GetAsString(), "AC");
  EXPECT_EQ(grid->GetRow(), 3);
  page = grid->GetDataLink()->GetBufferCount();
  D().Key(VK_NEXT);
  EXPECT_EQ(table_->GetRecNo(), 3 + page);   // a page further, on the bottom row
  EXPECT_EQ(grid->GetRow(), 1 + grid->GetDataLink()->GetActiveRecord());
  D().Key(VK_END, win::ksCtrl);
  EXPECT_EQ(table_->FieldByName("Code")->GetAsString(), "BD");
  EXPECT_TRUE(table_->GetEOF() || table_->GetRecNo() == 30);
  EXPECT_EQ(grid->GetRow(), grid->GetRowCount() - 1);
  page = grid->GetDataLink()->GetBufferCount();
  D().Key(VK_PRIOR);
  EXPECT_EQ(table_->GetRecNo(), 30 - page);
  D().Key(VK_HOME, win::ksCtrl);
  EXPECT_EQ(table_->GetRecNo(), 1);
  EXPECT_EQ(grid->GetRow(), 1);
  // The scroll bar pages the dataset too.
  grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(table_->GetRecNo(), page);
  grid->Perform(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(table_->GetRecNo(), 1);
  // Dataset moves move the grid.
  table_->MoveBy(3);
  EXPECT_EQ(grid->GetRow(), 4);
  // Tab goes through the columns and on to the next record.
  TColLog log;
  log.grid = grid;
  grid->OnColEnter = {&log, &TColLog::Enter};
  grid->OnColExit = {&log, &TColLog::Exit};
  D().Key(VK_TAB);
  EXPECT_EQ(grid->GetSelectedField()->GetFieldName(), "Name");
  EXPECT_EQ(log.log, (std::vector<std::string>{"exit Code", "enter Name"}));
  D().Key(VK_TAB);
  D().Key(VK_TAB);
  D().Key(VK_TAB);
  EXPECT_EQ(grid->GetSelectedIndex(), 0);
  EXPECT_EQ(table_->GetRecNo(), 5);
  // Clicking a row moves the dataset there.
  TRect r = grid->CellRect(2, 2);
  D().Click(grid->ClientToScreen(TPoint{r.left + 3, r.top + 3}).x, grid->ClientToScreen(TPoint{r.left + 3, r.top + 3}).y);
  EXPECT_EQ(grid->GetRow(), 2);
  EXPECT_EQ(grid->GetSelectedField()->GetFieldName(), "Name");
  EXPECT_EQ(table_->FieldByName("Code")->GetAsString(), Sql(file_, "SELECT Code FROM Country ORDER BY Code LIMIT 1 OFFSET " +
                                                                   std::to_string(table_->GetRecNo() - 1)).substr(0, 2));
}

TEST_F(DbCtrlsTest, GridEditsInsertsAndDeletesInTheFile) {
  TForm* form = NewForm();
  TDBGrid* grid = NewGrid(form);
  form->Show();
  grid->SetFocus();
  // Type into the Name of the second record; moving down posts it.
  D().Key(VK_DOWN);
  D().Key(VK_TAB);
  D().Type("Atlantis");
  EXPECT_EQ(table_->GetState(), dsEdit);
  EXPECT_TRUE(grid->GetEditorMode());
  D().Key(VK_DOWN);
  EXPECT_EQ(table_->GetState(), dsBrowse);
  EXPECT_EQ(Sql(file_, "SELECT Name FROM Country WHERE Code='AB'"), "Atlantis");
  // Escape in the editor and then in the grid leaves the record as it was.
  D().Type("Lemuria");
  D().Key(VK_ESCAPE);
  D().Key(VK_ESCAPE);
  EXPECT_EQ(table_->GetState(), dsBrowse);
  EXPECT_EQ(Sql(file_, "SELECT Name FROM Country WHERE Code='AC'"), "Land 3");
  // A letter does not start editing a number; Enter ends the edit, moving up writes it.
  D().Key(VK_TAB);
  D().Type("x");
  EXPECT_FALSE(grid->GetEditorMode());
  EXPECT_EQ(table_->GetState(), dsBrowse);
  D().Type("125");
  D().Key(VK_RETURN);
  D().Key(VK_UP);
  EXPECT_EQ(Sql(file_, "SELECT Pop FROM Country WHERE Code='AC'"), "125");
  // Insert a record: Insert, type the fields, post by moving.
  D().Key(VK_INSERT);
  EXPECT_EQ(table_->GetState(), dsInsert);
  D().Key(VK_HOME);
  D().Type("ZZ");
  D().Key(VK_TAB);
  D().Type("Utopia");
  D().Key(VK_RETURN);
  D().Key(VK_DOWN);
  EXPECT_EQ(Sql(file_, "SELECT Code, Name FROM Country WHERE Code='ZZ'"), "ZZ|Utopia");
  EXPECT_EQ(Sql(file_, "SELECT count(*) FROM Country"), "31");
  // Ctrl+Delete asks; Cancel keeps the record, OK deletes it.
  table_->Locate("Code", Variant(std::string("ZZ")), {});
  EXPECT_FALSE(grid->GetEditorMode());
  EXPECT_TRUE(grid->Focused());
  AnswerDialog(form, "Cancel");
  D().Key(VK_DELETE, win::ksCtrl);
  EXPECT_EQ(Sql(file_, "SELECT count(*) FROM Country"), "31");
  AnswerDialog(form, "OK");
  D().Key(VK_DELETE, win::ksCtrl);
  EXPECT_EQ(Sql(file_, "SELECT count(*) FROM Country WHERE Code='ZZ'"), "0");
  // Without confirmation nothing is asked.
  grid->SetOptions(grid->GetOptions() - TDBGridOptions{dgConfirmDelete});
  table_->First();
  D().Key(VK_DELETE, win::ksCtrl);
  EXPECT_EQ(Sql(file_, "SELECT count(*) FROM Country WHERE Code='AA'"), "0");
  // A read-only grid does not edit.
  grid->SetReadOnly(true);
  D().Type("Q");
  EXPECT_EQ(table_->GetState(), dsBrowse);
  EXPECT_FALSE(grid->GetEditorMode());
}

TEST_F(DbCtrlsTest, GridScreenshotShowsTitlesIndicatorAndRows) {
  TForm* form = NewForm();
  TDBGrid* grid = NewGrid(form);
  grid->GetTitleFont()->SetStyle(TFontStyles{fsBold});
  // Each data cell is handed to OnDrawDataCell with its own record current.
  TDrawLog drawn;
  grid->OnDrawDataCell = {&drawn, &TDrawLog::Draw};
  form->Show();
  D().RunUntilIdle();
  EXPECT_NE(std::find(drawn.texts.begin(), drawn.texts.end(), "Land 3"), drawn.texts.end());
  EXPECT_NE(std::find(drawn.texts.begin(), drawn.texts.end(), "AE"), drawn.texts.end());
  EXPECT_EQ(table_->GetRecNo(), 1);   // drawing leaves the current record alone
  grid->SetFocus();
  D().Key(VK_DOWN);
  D().RunUntilIdle();
  std::string png = Root() + "/dbgrid.png";
  ASSERT_TRUE(D().SaveWindowPng(form->GetHandle(), png));
  if (const char* keep = std::getenv("DBGRID_SCREENSHOT")) D().SaveWindowPng(form->GetHandle(), keep);
  HWND h = grid->GetHandle();
  // The indicator arrow of the current (second) row is black; other rows' indicators are not.
  TRect ind = grid->CellRect(0, 2);
  bool black = false;
  for (int x = ind.left; x < ind.right; ++x)
    for (int y = ind.top; y < ind.bottom; ++y) black |= D().ClientPixel(h, x, y) == RGB(0, 0, 0);
  EXPECT_TRUE(black);
  TRect other = grid->CellRect(0, 3);
  bool otherBlack = false;
  for (int x = other.left + 1; x < other.right - 1; ++x)
    for (int y = other.top + 1; y < other.bottom - 1; ++y) otherBlack |= D().ClientPixel(h, x, y) == RGB(0, 0, 0);
  EXPECT_FALSE(otherBlack);
  // The focused cell of the current row is highlighted.
  TRect cur = grid->CellRect(1, 2);
  EXPECT_EQ(D().ClientPixel(h, cur.right - 2, cur.top + 2), ColorToRGB(clHighlight));
  // Title and data text are drawn (dark pixels in the cells).
  auto hasInk = [&](TRect r) {
    for (int x = r.left + 1; x < r.right - 1; ++x)
      for (int y = r.top + 1; y < r.bottom - 1; ++y)
        if (D().ClientPixel(h, x, y) == RGB(0, 0, 0)) return true;
    return false;
  };
  EXPECT_TRUE(hasInk(grid->CellRect(2, 0)));
  EXPECT_TRUE(hasInk(grid->CellRect(2, 4)));
  // Editing shows the edit mark, inserting the new-record mark, instead of the arrow.
  auto inkPattern = [&](TRect r) {
    std::string bits;
    for (int x = r.left; x < r.right; ++x)
      for (int y = r.top; y < r.bottom; ++y) bits += D().ClientPixel(h, x, y) == RGB(0, 0, 0) ? '#' : '.';
    return bits;
  };
  std::string arrow = inkPattern(ind);
  table_->Edit();
  D().RunUntilIdle();
  EXPECT_EQ(grid->GetRow(), 2);
  std::string editMark = inkPattern(ind);
  EXPECT_NE(editMark, arrow);
  EXPECT_NE(editMark.find('#'), std::string::npos);
  table_->Cancel();
  table_->Insert();
  D().RunUntilIdle();
  std::string insertMark = inkPattern(grid->CellRect(0, grid->GetRow()));
  EXPECT_NE(insertMark, arrow);
  EXPECT_NE(insertMark, editMark);
  table_->Cancel();
}

TEST_F(DbCtrlsTest, DbEditEditsTheFieldAndPostsOnExit) {
  TForm* form = NewForm();
  auto* edit = Add<TDBEdit>(form, 10, 10, 200, 24);
  auto* other = Add<TEdit>(form, 10, 50, 200, 24);
  auto* text = Add<TDBText>(form, 10, 90, 200, 20);
  auto* check = Add<TDBCheckBox>(form, 10, 120, 200, 20);
  edit->SetDataSource(source_);
  edit->SetDataField("Name");
  text->SetDataSource(source_);
  text->SetDataField("Pop");
  check->SetDataSource(source_);
  check->SetDataField("Member");
  form->Show();
  EXPECT_EQ(edit->GetText(), "Land 1");
  EXPECT_EQ(text->GetCaption(), "1000");
  EXPECT_EQ(check->GetState(), cbUnchecked);
  EXPECT_EQ(edit->Perform(CM_GETDATALINK, 0, 0), LRESULT(edit->GetDataLink()));
  EXPECT_EQ(text->Perform(CM_GETDATALINK, 0, 0), LRESULT(text->GetDataLink()));
  EXPECT_EQ(check->Perform(CM_GETDATALINK, 0, 0), LRESULT(check->GetDataLink()));
  table_->Next();
  EXPECT_EQ(edit->GetText(), "Land 2");
  EXPECT_EQ(check->GetState(), cbChecked);
  // Typing edits the dataset; Escape puts the field's value back.
  edit->SetFocus();
  edit->SelectAll();
  D().Type("Oops");
  EXPECT_EQ(table_->GetState(), dsEdit);
  D().Key(VK_ESCAPE);
  EXPECT_EQ(edit->GetText(), "Land 2");
  // Typing and leaving writes the field; posting writes the file.
  edit->SelectAll();
  D().Type("Avalon");
  other->SetFocus();
  EXPECT_EQ(table_->FieldByName("Name")->GetAsString(), "Avalon");
  table_->Post();
  EXPECT_EQ(Sql(file_, "SELECT Name FROM Country WHERE Code='AB'"), "Avalon");
  // The check box writes its value.
  check->SetFocus();
  D().Key(VK_SPACE);
  EXPECT_EQ(check->GetState(), cbUnchecked);
  other->SetFocus();
  table_->Post();
  EXPECT_EQ(Sql(file_, "SELECT Member FROM Country WHERE Code='AB'"), "0");
  // A read-only link makes the edit read-only: typing changes nothing.
  edit->SetReadOnly(true);
  edit->SetFocus();
  D().Type("X");
  EXPECT_EQ(table_->GetState(), dsBrowse);
  EXPECT_EQ(edit->GetText(), "Avalon");
}

TEST_F(DbCtrlsTest, DbMemoAndImage) {
  TForm* form = NewForm();
  auto* memo = Add<TDBMemo>(form, 10, 10, 200, 60);
  auto* image = Add<TDBImage>(form, 220, 10, 100, 100);
  memo->SetDataSource(source_);
  memo->SetDataField("Name");
  image->SetDataSource(source_);
  form->Show();
  EXPECT_EQ(memo->GetText(), "Land 1");
  EXPECT_EQ(memo->Perform(CM_GETDATALINK, 0, 0), LRESULT(memo->GetDataLink()));
  EXPECT_EQ(image->Perform(CM_GETDATALINK, 0, 0), LRESULT(image->GetDataLink()));
  image->SetStretch(true);
  EXPECT_EQ(image->DestRect().right, 0);   // no picture yet
  // A picture written into a graphic field shows, stretched over the control.
  ASSERT_EQ(Sql(file_, "CREATE TABLE Pics(ID INTEGER PRIMARY KEY, Pic GRAPHIC)"), "");
  TTable pics(nullptr);
  pics.SetDatabaseName(dir_);
  pics.SetTableName("Pics");
  pics.Open();
  TDataSource picSource(nullptr);
  picSource.SetDataSet(&pics);
  image->SetDataSource(&picSource);
  image->SetDataField("Pic");
  pics.Append();
  pics.FieldByName("ID")->SetAsInteger(1);
  TBitmap red;
  red.SetSize(4, 4);
  red.GetCanvas()->GetBrush()->SetColor(clRed);
  red.GetCanvas()->FillRect(TRect{0, 0, 4, 4});
  TPicture picture;
  picture.SetGraphic(&red);
  image->SetPicture(&picture);
  pics.Post();
  EXPECT_GT(std::atoi(Sql(file_, "SELECT length(Pic) FROM Pics").c_str()), 40);
  pics.Close();
  pics.Open();
  D().RunUntilIdle();
  ASSERT_NE(image->GetPicture()->GetGraphic(), nullptr);
  EXPECT_EQ(image->GetPicture()->GetWidth(), 4);
  EXPECT_EQ(image->DestRect().right, image->GetClientWidth());
  EXPECT_EQ(D().ClientPixel(image->GetHandle(), image->GetClientWidth() / 2, image->GetClientHeight() / 2),
            RGB(255, 0, 0));
  image->SetStretch(false);
  EXPECT_EQ(image->DestRect().right - image->DestRect().left, 4);   // centred at its size
  pics.Close();
  memo->SetAutoDisplay(false);
  table_->Next();
  EXPECT_EQ(memo->GetText(), "(Name)");
  memo->LoadMemo();
  EXPECT_EQ(memo->GetText(), "Land 2");
  EXPECT_TRUE(image->GetCenter());
}

}  // namespace

namespace {

TEST_F(DbCtrlsTest, GridOptionsCancelOnExitAndRowSelect) {
  TForm* form = NewForm();
  TDBGrid* grid = NewGrid(form);
  grid->SetBounds(10, 10, 360, 150);
  auto* other = Add<TEdit>(form, 10, 200, 100, 24);
  form->Show();
  grid->SetFocus();
  // An untouched new record goes away when the grid is left.
  D().Key(VK_INSERT);
  EXPECT_EQ(table_->GetState(), dsInsert);
  other->SetFocus();
  EXPECT_EQ(table_->GetState(), dsBrowse);
  EXPECT_EQ(Sql(file_, "SELECT count(*) FROM Country"), "30");
  // Without dgCancelOnExit it stays.
  grid->SetOptions(grid->GetOptions() - TDBGridOptions{dgCancelOnExit});
  grid->SetFocus();
  D().Key(VK_INSERT);
  other->SetFocus();
  EXPECT_EQ(table_->GetState(), dsInsert);
  table_->Cancel();
  // Up on an untouched new record drops it.
  grid->SetFocus();
  D().Key(VK_INSERT);
  D().Key(VK_UP);
  EXPECT_EQ(table_->GetState(), dsBrowse);
  // Row select: no editing, the whole row is highlighted.
  grid->SetOptions(grid->GetOptions() + TDBGridOptions{dgRowSelect});
  EXPECT_FALSE(grid->GetOptions().Contains(dgEditing));
  D().Type("x");
  EXPECT_EQ(table_->GetState(), dsBrowse);
  D().RunUntilIdle();
  TRect last = grid->CellRect(3, grid->GetRow());
  EXPECT_EQ(D().ClientPixel(grid->GetHandle(), last.left + 1, last.top + 1), ColorToRGB(clHighlight));
}

}  // namespace
