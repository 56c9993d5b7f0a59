// The data-aware controls and the data grid on a form over a real SQLite file, driven by
// keys and mouse; what they write is read back with the sqlite3 tool.
#include "../../vcl/tests/StdTestSupport.h"

#include <dbctrls/DBCtrls.h>
#include <dbctrls/DBGrids.h>
#include <db/DBTables.h>
#include <vcl/ControlMessages.h>
#include <vcl/Dialogs.h>
#include <vcl/StdExtCtrls.h>

#include <gdi/Graphic.h>
#include <gdi/Picture.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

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

// ---- Copies for other records ----------------------------------------------------------------
// A grid that floats a control over its rows paints a copy of the control into every row: it
// makes the row's buffer its link's ActiveRecord and calls PaintTo (csPaintCopy). The copy must
// show that record's value; the control itself keeps showing the current record.

// What PaintTo draws of a control, on a bitmap of the control's size.
std::unique_ptr<TBitmap> Shot(TWinControl* control) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetSize(control->GetWidth(), control->GetHeight());
  bitmap->GetCanvas()->GetBrush()->SetColor(clFuchsia);
  bitmap->GetCanvas()->FillRect(TRect{0, 0, control->GetWidth(), control->GetHeight()});
  control->PaintTo(bitmap->GetCanvas()->GetHandle(), 0, 0);
  return bitmap;
}

// The copy of control that a grid paints for buffer `record` of link.
std::unique_ptr<TBitmap> CopyFor(TDataLink& link, int record, TWinControl* control) {
  int saved = link.GetActiveRecord();
  link.SetActiveRecord(record);
  auto shot = Shot(control);
  link.SetActiveRecord(saved);
  return shot;
}

// The pixels where two pictures differ ("" when none), for the failure message.
std::string Differences(TBitmap& a, TBitmap& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return "sizes differ";
  int count = 0;
  std::string first;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (a.GetCanvas()->GetPixels(x, y) != b.GetCanvas()->GetPixels(x, y)) {
        if (!count++) first = " first at " + std::to_string(x) + "," + std::to_string(y);
      }
  return count ? std::to_string(count) + " pixels" + first : "";
}

// The columns inside a border of `border` pixels that hold dark (text) pixels: first and
// last, -1 when none.
std::pair<int, int> InkColumns(TBitmap& b, int border) {
  int first = -1, last = -1;
  for (int x = border; x < b.GetWidth() - border; ++x)
    for (int y = border; y < b.GetHeight() - border; ++y)
      if (TColor c = b.GetCanvas()->GetPixels(x, y); (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(DbCtrlsTest, DbEditCopiesShowTheActiveRecordOfTheLink) {
  TForm* form = NewForm();
  auto* sink = Add<TEdit>(form, 10, 200, 100, 24);   // holds the focus
  auto* edit = Add<TDBEdit>(form, 10, 10, 200, 24);
  auto* plain = Add<TEdit>(form, 10, 50, 200, 24);
  auto* pop = Add<TDBEdit>(form, 10, 90, 200, 24);
  edit->SetDataSource(source_);
  edit->SetDataField("Name");
  pop->SetDataSource(source_);
  pop->SetDataField("Pop");
  form->Show();
  sink->SetFocus();
  TDataLink link;
  link.SetDataSource(source_);
  link.SetBufferCount(6);
  ASSERT_EQ(link.GetRecordCount(), 6);
  ASSERT_EQ(link.GetActiveRecord(), 0);

  // Each copy is what a plain edit showing that record's text paints, masked as the edit is.
  struct Case {
    int record;
    char passwordChar;
    const char* text;
  } cases[] = {{2, 0, "Land 3"}, {0, 0, "Land 1"}, {5, 0, "Land 6"}, {4, '*', "Land 5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    edit->SetPasswordChar(c.passwordChar);
    plain->SetPasswordChar(c.passwordChar);
    plain->SetText(c.text);
    auto copy = CopyFor(link, c.record, edit);
    auto expected = Shot(plain);
    EXPECT_EQ(Differences(*copy, *expected), "");
  }
  edit->SetPasswordChar(0);
  EXPECT_NE(Differences(*CopyFor(link, 2, edit), *CopyFor(link, 3, edit)), "");

  // Painting copies moves nothing and changes nothing: the edit still shows the current record.
  EXPECT_EQ(table_->GetRecNo(), 1);
  EXPECT_EQ(table_->GetState(), dsBrowse);
  EXPECT_EQ(edit->GetText(), "Land 1");
  EXPECT_FALSE(edit->GetModified());
  plain->SetPasswordChar(0);
  plain->SetText("Land 1");
  EXPECT_EQ(Differences(*Shot(edit), *Shot(plain)), "");

  // A numeric field is right-aligned in the copy: same glyphs as the plain edit, moved to the
  // right end of the edit's text rectangle.
  plain->SetText("3000");
  int border = (pop->GetWidth() - pop->GetClientWidth()) / 2;
  auto left = InkColumns(*Shot(plain), border);
  auto right = InkColumns(*CopyFor(link, 2, pop), border);
  ASSERT_GE(left.first, 0);
  ASSERT_GE(right.first, 0);
  EXPECT_EQ(right.second - right.first, left.second - left.first);
  RECT format{};
  SendMessage(pop->GetHandle(), EM_GETRECT, 0, LPARAM(&format));
  EXPECT_GT(right.first, pop->GetWidth() / 2);
  EXPECT_LE(right.second, border + format.right);
  EXPECT_GE(right.second, border + format.right - 4);
  EXPECT_EQ(pop->GetText(), "1000");

  // A data-aware label reads its field when painted: a panel holding one paints, as a copy,
  // what a panel holding a plain label with that record's text paints.
  auto* panel = Add<TPanel>(form, 220, 10, 150, 30);
  auto* plainPanel = Add<TPanel>(form, 220, 50, 150, 30);
  auto* text = Add<TDBText>(panel, 5, 5, 100, 20);
  auto* label = Add<TLabel>(plainPanel, 5, 5, 100, 20);
  panel->SetCaption("");
  plainPanel->SetCaption("");
  text->SetDataSource(source_);
  text->SetDataField("Name");
  label->SetAutoSize(false);
  label->SetBounds(5, 5, 100, 20);
  label->SetCaption("Land 4");
  EXPECT_EQ(Differences(*CopyFor(link, 3, panel), *Shot(plainPanel)), "");
  EXPECT_NE(Differences(*CopyFor(link, 0, panel), *Shot(plainPanel)), "");
  EXPECT_EQ(text->GetCaption(), "Land 1");
}

TEST_F(DbCtrlsTest, DbCheckBoxAndMemoCopiesShowTheActiveRecordOfTheLink) {
  // Country 3 has no Member value (grayed); a memo table holds a text long enough to wrap.
  ASSERT_EQ(Sql(file_, "UPDATE Country SET Member=NULL WHERE Code='AC';"
                       "CREATE TABLE Notes(ID INTEGER PRIMARY KEY, Body MEMO);"
                       "INSERT INTO Notes VALUES(1, 'Short');"
                       "INSERT INTO Notes VALUES(2, 'A longer note that wraps over several lines of the memo'"
                       " || char(13) || char(10) || 'and a second paragraph');"
                       "INSERT INTO Notes VALUES(3, NULL);"
                       "INSERT INTO Notes VALUES(4, 'Tabs' || char(9) || 'and' || char(9) || char(9) || 'stops, "
                       "Averyveryveryveryverylongwordthatfitsonnoline  and  blanks');"),
            "");
  table_->Close();
  table_->Open();
  TTable notes(nullptr);
  notes.SetDatabaseName(dir_);
  notes.SetTableName("Notes");
  notes.Open();
  TDataSource noteSource(nullptr);
  noteSource.SetDataSet(&notes);

  TForm* form = NewForm(500, 300);
  auto* sink = Add<TEdit>(form, 10, 250, 100, 24);
  auto* check = Add<TDBCheckBox>(form, 10, 10, 150, 20);
  auto* plainCheck = Add<TCheckBox>(form, 200, 10, 150, 20);
  auto* memo = Add<TDBMemo>(form, 10, 40, 180, 90);
  auto* plainMemo = Add<TMemo>(form, 200, 40, 180, 90);
  check->SetCaption("Member");
  check->SetDataSource(source_);
  check->SetDataField("Member");
  plainCheck->SetCaption("Member");
  plainCheck->SetAllowGrayed(true);
  memo->SetDataSource(&noteSource);
  memo->SetDataField("Body");
  form->Show();
  sink->SetFocus();
  TDataLink countries, noteLink;
  countries.SetDataSource(source_);
  countries.SetBufferCount(4);
  noteLink.SetDataSource(&noteSource);
  noteLink.SetBufferCount(4);
  ASSERT_EQ(noteLink.GetRecordCount(), 4);

  struct CheckCase {
    int record;
    TCheckBoxState state;
  } checks[] = {{1, cbChecked}, {2, cbGrayed}, {0, cbUnchecked}, {3, cbChecked}};
  for (const CheckCase& c : checks) {
    SCOPED_TRACE(c.record);
    plainCheck->SetState(c.state);
    EXPECT_EQ(Differences(*CopyFor(countries, c.record, check), *Shot(plainCheck)), "");
  }
  // On the right of its caption too.
  check->SetAlignment(taLeftJustify);
  plainCheck->SetAlignment(taLeftJustify);
  plainCheck->SetState(cbChecked);
  EXPECT_EQ(Differences(*CopyFor(countries, 1, check), *Shot(plainCheck)), "");
  EXPECT_EQ(check->GetState(), cbUnchecked);   // the box itself still shows record 1

  struct MemoCase {
    int record;
    std::string text;
  } memos[] = {{1, "A longer note that wraps over several lines of the memo\r\nand a second paragraph"},
               {0, "Short"},
               {2, ""},
               {3, "Tabs\tand\t\tstops, Averyveryveryveryverylongwordthatfitsonnoline  and  blanks"}};
  for (const MemoCase& c : memos) {
    SCOPED_TRACE(c.text);
    plainMemo->SetText(c.text);
    auto copy = CopyFor(noteLink, c.record, memo);
    EXPECT_EQ(Differences(*copy, *Shot(plainMemo)), "");
  }
  // Lines aligned as the memo aligns them.
  memo->SetAlignment(taRightJustify);
  plainMemo->SetAlignment(taRightJustify);
  plainMemo->SetText(memos[0].text);
  EXPECT_EQ(Differences(*CopyFor(noteLink, 1, memo), *Shot(plainMemo)), "");
  memo->SetAlignment(taCenter);
  plainMemo->SetAlignment(taCenter);
  plainMemo->SetText(memos[3].text);
  EXPECT_EQ(Differences(*CopyFor(noteLink, 3, memo), *Shot(plainMemo)), "");
  EXPECT_EQ(memo->GetText(), "Short");
  // Without AutoDisplay a copy shows what the memo shows before loading: the field's name.
  memo->SetAutoDisplay(false);
  plainMemo->SetText("(Body)");
  EXPECT_EQ(Differences(*CopyFor(noteLink, 1, memo), *Shot(plainMemo)), "");
  EXPECT_EQ(notes.GetRecNo(), 1);
  EXPECT_EQ(notes.GetState(), dsBrowse);
}

TEST_F(DbCtrlsTest, DbImageCopiesReadThePictureOfTheActiveRecordForThePaintOnly) {
  ASSERT_EQ(Sql(file_, "CREATE TABLE Pics(ID INTEGER PRIMARY KEY, Pic GRAPHIC)"), "");
  TTable pics(nullptr);
  pics.SetDatabaseName(dir_);
  pics.SetTableName("Pics");
  pics.Open();
  TColor colors[] = {clRed, clBlue};
  for (int i = 0; i < 2; ++i) {
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    bitmap.GetCanvas()->GetBrush()->SetColor(colors[i]);
    bitmap.GetCanvas()->FillRect(TRect{0, 0, 4, 4});
    TMemoryStream data;
    bitmap.SaveToStream(&data);
    data.SetPosition(0);
    pics.Append();
    pics.FieldByName("ID")->SetAsInteger(i + 1);
    static_cast<TBlobField*>(pics.FieldByName("Pic"))->LoadFromStream(&data);
    pics.Post();
  }
  // A third record holds no picture, a fourth bytes that are no bitmap.
  ASSERT_EQ(Sql(file_, "INSERT INTO Pics VALUES(3, NULL); INSERT INTO Pics VALUES(4, X'424D0102');"), "");
  pics.Close();
  pics.Open();
  TDataSource picSource(nullptr);
  picSource.SetDataSet(&pics);
  TForm* form = NewForm();
  auto* image = Add<TDBImage>(form, 10, 10, 60, 60);
  image->SetStretch(true);
  image->SetDataSource(&picSource);
  image->SetDataField("Pic");
  form->Show();
  TGraphic* own = image->GetPicture()->GetGraphic();
  ASSERT_NE(own, nullptr);
  TDataLink link;
  link.SetDataSource(&picSource);
  link.SetBufferCount(4);
  ASSERT_EQ(link.GetRecordCount(), 4);
  int cx = image->GetWidth() / 2, cy = image->GetHeight() / 2;
  EXPECT_EQ(CopyFor(link, 1, image)->GetCanvas()->GetPixels(cx, cy), clBlue);
  EXPECT_EQ(CopyFor(link, 0, image)->GetCanvas()->GetPixels(cx, cy), clRed);
  TColor back = TColor(ColorToRGB(image->GetColor()));
  EXPECT_EQ(CopyFor(link, 2, image)->GetCanvas()->GetPixels(cx, cy), back);
  EXPECT_EQ(CopyFor(link, 3, image)->GetCanvas()->GetPixels(cx, cy), back);
  // The control's own picture is untouched.
  EXPECT_EQ(image->GetPicture()->GetGraphic(), own);
  EXPECT_EQ(D().ClientPixel(image->GetHandle(), image->GetClientWidth() / 2, image->GetClientHeight() / 2),
            RGB(255, 0, 0));
}

TEST_F(DbCtrlsTest, PicturesFromBlobFieldsSkipTheGraphicHeader) {
  ASSERT_EQ(Sql(file_, "CREATE TABLE Pics(ID INTEGER PRIMARY KEY, Pic GRAPHIC)"), "");
  TBitmap bitmap;
  bitmap.SetSize(5, 3);
  bitmap.GetCanvas()->GetBrush()->SetColor(clLime);
  bitmap.GetCanvas()->FillRect(TRect{0, 0, 5, 3});
  TMemoryStream data;
  bitmap.SaveToStream(&data);
  const std::string bmp(static_cast<const char*>(data.GetMemory()), std::size_t(data.GetSize()));
  auto header = [&](unsigned count, unsigned type, std::uint32_t size) {
    std::string h(8, '\0');
    h[0] = char(count & 0xFF); h[1] = char(count >> 8);
    h[2] = char(type & 0xFF); h[3] = char(type >> 8);
    for (int i = 0; i < 4; ++i) h[4 + i] = char((size >> (8 * i)) & 0xFF);
    return h;
  };
  const std::uint32_t n = std::uint32_t(bmp.size());
  struct Case {
    const char* name;
    std::string blob;
    bool readable;
  } cases[] = {
      {"plain bitmap", bmp, true},
      {"with the graphic header", header(1, 0x0100, n) + bmp, true},
      {"header claiming another size", header(1, 0x0100, n + 1) + bmp, false},
      {"header of another type", header(1, 0x0200, n) + bmp, false},
      {"header alone", header(1, 0x0100, 0), false},
  };
  TTable pics(nullptr);
  pics.SetDatabaseName(dir_);
  pics.SetTableName("Pics");
  pics.Open();
  for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    pics.Append();
    pics.FieldByName("ID")->SetAsInteger(int(i) + 1);
    pics.FieldByName("Pic")->SetAsString(cases[i].blob);
    pics.Post();
  }
  ASSERT_EQ(Sql(file_, "INSERT INTO Pics VALUES(99, NULL);"), "");
  pics.Close();
  pics.Open();
  TDataSource source(nullptr);
  source.SetDataSet(&pics);
  TForm* form = NewForm();
  auto* image = Add<TDBImage>(form, 10, 10, 60, 60);
  image->SetDataSource(&source);
  image->SetDataField("Pic");
  EXPECT_TRUE(image->GetQuickDraw());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGraphic* shown = image->GetPicture()->GetGraphic();
    EXPECT_EQ(shown && !shown->Empty(), c.readable);
    if (c.readable) {
      EXPECT_EQ(shown->GetWidth(), 5);
      EXPECT_TRUE(static_cast<TBitmap*>(shown)->GetIgnorePalette());
    }
    TPicture picture;
    if (c.readable) {
      picture.Assign(pics.FieldByName("Pic"));
      ASSERT_NE(picture.GetGraphic(), nullptr);
      EXPECT_EQ(picture.GetBitmap()->GetCanvas()->GetPixels(2, 1), clLime);
    } else {
      EXPECT_THROW(picture.Assign(pics.FieldByName("Pic")), Exception);
    }
    pics.Next();
  }
  // A null field assigns an empty picture; a picture still refuses other fields.
  TPicture picture;
  picture.Assign(pics.FieldByName("Pic"));
  EXPECT_TRUE(picture.GetGraphic() == nullptr || picture.GetGraphic()->Empty());
  EXPECT_THROW(picture.Assign(pics.FieldByName("ID")), Exception);
}

}  // namespace
