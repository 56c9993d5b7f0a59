// The validating data-aware masked edit on a form over a real SQLite table: the check on
// leaving by field type, CtlNames, OnValidate, DefaultValue on append, the right-aligned
// paint and an edit with no field. Beeps are read from the sound log.
#include <testing/FormTest.h>
#include <testing/Required.h>

#include <db/DBTables.h>
#include <gdi/Color.h>
#include <gdi/Surface.h>
#include <ide/DsgnIntf.h>
#include <ostrel/Ostrel.h>
#include <vcl/StdCtrls.h>
#include <win/System.h>

namespace {

// These tests drive one TOstrel with simulated keys and clicks against a two-row Stock table and
// judge it by focus, its Valid flag, the record and the sound log. SetUp chains table, data source
// and edit and hooks their events to one TOstrelLog, which counts calls and can be told to refuse.
// A typical test chooses a field, then calls Enter, Retype and Leave in that order, because the
// check runs when focus leaves the edit. Each helper drains the message queue, so the assertions
// after it see settled state.
class TOstrelLog : public TObject {
public:
  int validates = 0;
  int exits = 0;
  bool refuse = false;
  std::string newRecordQty;
  // A refusal is given by clearing Valid on the sender; with refuse off the handler leaves the
  // flag as it finds it.
  void Validate(TOstrel* sender) {
    ++validates;
    if (refuse) sender->SetValid(false);
  }
  void Exit(TObject*) { ++exits; }
  void NewRecord(TDataSet* data) {
    // An empty string keeps this handler inert, so a test that does not set newRecordQty sees only
    // what the edit itself puts into the new record.
    if (!newRecordQty.empty()) data->FieldByName("Qty")->SetAsString(newRecordQty);
  }
};

class OstrelTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    file_ = Root() + "/stock.sqlite";
    // Bolt carries the zero and null values that the required check is tried on, and Nut carries
    // ordinary ones. Sql folds error output into its result, so an empty string means that every
    // statement succeeded.
    ASSERT_EQ(Sql("CREATE TABLE Stock(Id INTEGER PRIMARY KEY, Name VARCHAR(20), Qty INTEGER, Price FLOAT, Born DATE);"
                  "INSERT INTO Stock VALUES(1, 'Bolt', 0, 0, NULL);"
                  "INSERT INTO Stock VALUES(2, 'Nut', 12, 1.5, '2026-01-02');"),
              "");
    table_ = new TTable(nullptr);
    table_->SetDatabaseName(file_);
    table_->SetTableName("Stock");
    table_->OnNewRecord = {&log_, &TOstrelLog::NewRecord};
    table_->Open();
    source_ = new TDataSource(nullptr);
    source_->SetDataSet(table_);
    ASSERT_TRUE(testing_support::ToolInstalled("sqlite3", "sqlite3"));
    form_ = NewForm(300, 200);
    edit_ = Add<TOstrel>(form_, 10, 10, 120, 21);
    edit_->SetName("Edit1");
    edit_->SetDataSource(source_);
    edit_->OnValidate = {&log_, &TOstrelLog::Validate};
    edit_->OnExit = {&log_, &TOstrelLog::Exit};
    ok_ = Add<TButton>(form_, 10, 60, 75, 25);
    ok_->SetName("OkButton");
    cancel_ = Add<TButton>(form_, 100, 60, 75, 25);
    cancel_->SetName("CancelButton");
    // Beeps made while the form was being built must not count towards a test.
    win::SoundLog().clear();
  }
  // Teardown runs against the order of use: forms with their edits first, then the source, then
  // the table, and the session's connections last.
  void TearDown() override {
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    delete source_;
    delete table_;
    Session->DropConnections();
    FormTest::TearDown();
  }
  // The query stands inside double quotes on a shell command line, so SQL passed here has to quote
  // its strings with single quotes.
  std::string Sql(const std::string& query) {
    return testing_support::RunCommand("sqlite3 -batch '" + file_ + "' \"" + query + "\" 2>&1");
  }
  void Enter() {
    form_->Show();
    D().RunUntilIdle();
    edit_->SetFocus();
    D().RunUntilIdle();
  }
  // Replaces the edit's text as a person would: select all, type.
  void Retype(const std::string& text) {
    edit_->SelectAll();
    // Typing an empty string would send no key and leave the old text selected, so clearing needs
    // the Delete key.
    if (text.empty()) D().Key(VK_DELETE);
    else D().Type(text);
    D().RunUntilIdle();
  }
  // Moves the focus to the button by clicking it.
  void Leave(TButton* to) {
    ClickOn(to);
    D().RunUntilIdle();
  }
  // Counts since the log was last cleared, so a test that needs an exact number clears it first or
  // relies on SetUp.
  static int Beeps(UINT type) {
    int n = 0;
    for (const auto& e : win::SoundLog())
      if (e.messageBeep && e.type == type) ++n;
    return n;
  }
  std::string file_;
  TTable* table_ = nullptr;
  TDataSource* source_ = nullptr;
  TForm* form_ = nullptr;
  TOstrel* edit_ = nullptr;
  TButton* ok_ = nullptr;
  TButton* cancel_ = nullptr;
  TOstrelLog log_;
};

// Zero counts as missing for the number fields, and an empty string does for Name, while a single
// space is accepted. A null date passes even though it is required.
TEST_F(OstrelTest, LeavingChecksRequiredValuesByTheFieldsType) {
  struct Case {
    const char* name;
    const char* field;
    bool required;
    const char* text;  // null: leave the record's value
    bool refused;
  } cases[] = {
      {"integer 0", "Qty", true, "0", true},
      {"integer empty", "Qty", true, "", true},
      {"integer 5", "Qty", true, "5", false},
      {"float 0", "Price", true, "0", true},
      {"string empty", "Name", true, "", true},
      {"string space", "Name", true, " ", false},
      {"date empty", "Born", true, nullptr, false},
      {"not required integer 0", "Qty", false, "0", false},
  };
  for (const Case& c : cases) {
    table_->First();
    edit_->SetDataField(c.field);
    // This has to follow SetDataField, which takes Required over from the field and would
    // overwrite a value set earlier.
    edit_->SetRequired(c.required);
    win::SoundLog().clear();
    log_.exits = 0;
    Enter();
    if (c.text) Retype(c.text);
    Leave(ok_);
    EXPECT_EQ(!edit_->GetValid(), c.refused) << c.name;
    EXPECT_EQ(form_->GetActiveControl() == edit_, c.refused) << c.name;
    EXPECT_EQ(Beeps(1), c.refused ? 1 : 0) << c.name;
    // OnExit is expected once in both outcomes, so a refused exit still fires the event.
    EXPECT_EQ(log_.exits, 1) << c.name;
    // Drops the typed value, so the next case starts again from the stored record.
    if (table_->GetState() != dsBrowse) table_->Cancel();
    ok_->SetFocus();
    D().RunUntilIdle();
  }
}

TEST_F(OstrelTest, TypingFiveIntoARequiredZeroWritesFive) {
  edit_->SetDataField("Qty");
  edit_->SetRequired(true);
  table_->First();
  Enter();
  Retype("5");
  Leave(ok_);
  EXPECT_TRUE(edit_->GetValid());
  table_->Post();
  // Leaving only moves the text into the record buffer; Post writes it to the file, where a
  // separate sqlite3 process reads it back.
  EXPECT_EQ(Sql("SELECT Qty FROM Stock WHERE Id=1;"), "5");
}

TEST_F(OstrelTest, RequiredFollowsTheFieldWhenDataFieldIsSet) {
  table_->FieldByName("Name")->SetRequired(true);
  edit_->SetDataField("Name");
  EXPECT_TRUE(edit_->GetRequired());
  // Moving to a field that is not required must turn the flag off again, not keep the true taken
  // from Name.
  edit_->SetDataField("Qty");
  EXPECT_FALSE(edit_->GetRequired());
}

TEST_F(OstrelTest, ACtlNamesTargetSkipsTheCheckAndOnExitButStillUpdates) {
  edit_->SetDataField("Qty");
  edit_->SetRequired(true);
  edit_->GetCtlNames()->Add("CancelButton");
  table_->Last();
  Enter();
  // A required 0 would normally be refused, so passing here can only come from the name in
  // CtlNames.
  Retype("0");
  Leave(cancel_);
  EXPECT_TRUE(edit_->GetValid());
  EXPECT_EQ(log_.validates, 0);
  EXPECT_EQ(log_.exits, 0);
  EXPECT_EQ(Beeps(1), 0);
  EXPECT_EQ(form_->GetActiveControl(), cancel_);
  // The record is still updated on the way out.
  EXPECT_EQ(table_->FieldByName("Qty")->GetAsInteger(), 0);
  // Names compare case-sensitively.
  edit_->GetCtlNames()->Clear();
  // The lower-case entry does not match CancelButton, so the ordinary check runs and refuses the 0
  // that the first half left in the record.
  edit_->GetCtlNames()->Add("cancelbutton");
  Enter();
  Leave(cancel_);
  EXPECT_FALSE(edit_->GetValid());
  EXPECT_EQ(Beeps(1), 1);
}

TEST_F(OstrelTest, OnValidateRefusingKeepsTheFocusAndTheRecord) {
  edit_->SetDataField("Name");
  table_->First();
  log_.refuse = true;
  edit_->SetDoBeep(false);
  Enter();
  Retype("Washer");
  Leave(ok_);
  EXPECT_EQ(log_.validates, 1);
  EXPECT_FALSE(edit_->GetValid());
  EXPECT_EQ(form_->GetActiveControl(), edit_);
  EXPECT_EQ(Beeps(1), 0) << "DoBeep off";
  EXPECT_EQ(table_->FieldByName("Name")->GetAsString(), "Bolt") << "the record is not updated";
  log_.refuse = false;
  // Nothing is retyped: the refused text stayed in the edit, and this second exit saves it.
  Leave(ok_);
  EXPECT_TRUE(edit_->GetValid());
  EXPECT_EQ(table_->FieldByName("Name")->GetAsString(), "Washer");
}

TEST_F(OstrelTest, DefaultValueFillsANewRecordOnlyWhenItHoldsAValue) {
  edit_->SetDataField("Qty");
  Enter();
  edit_->SetDefaultValue("10");
  // newRecordQty is still empty here, so the 10 can only come from DefaultValue.
  table_->Append();
  D().RunUntilIdle();
  EXPECT_EQ(table_->FieldByName("Qty")->GetAsString(), "10");
  table_->Cancel();
  // An empty DefaultValue leaves what OnNewRecord put there.
  edit_->SetDefaultValue("");
  log_.newRecordQty = "7";
  table_->Append();
  D().RunUntilIdle();
  EXPECT_EQ(table_->FieldByName("Qty")->GetAsString(), "7");
  table_->Cancel();
}

TEST_F(OstrelTest, ARightAlignedNumberPaintsFlushRightUnlessFocused) {
  edit_->SetDataField("Qty");
  table_->Last();  // 12
  form_->Show();
  ok_->SetFocus();
  D().RunUntilIdle();
  edit_->Invalidate();
  D().RunUntilIdle();
  auto shot = D().CaptureWindow(edit_->GetHandle(), true);
  ASSERT_TRUE(shot);
  // Scans columns from left to right, skipping the outer edge, and counts a column at its first
  // pixel with red, green and blue all below 96. If nothing is dark, first and last stay -1, which
  // the ASSERT_GE after each call catches.
  auto darkColumns = [&](const gdi::Surface& s, int& first, int& last) {
    first = -1;
    last = -1;
    for (int x = 1; x < s.Width() - 1; ++x)
      for (int y = 2; y < s.Height() - 2; ++y) {
        COLORREF c = s.ColorOf(s.GetValue(x, y));
        if (GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
  };
  int first = 0, last = 0;
  darkColumns(*shot, first, last);
  ASSERT_GE(first, 0);
  EXPECT_GT(first, shot->Width() / 2) << "the number stands at the right";
  // With a capture 120 wide and a text margin of 1, the last dark column must be at least 120 - 2
  // - 1 - 2 = 115.
  EXPECT_GE(last, shot->Width() - 2 - edit_->GetTextMargin() - 2);
  // Focused it shows the edit text left-aligned as a plain edit.
  edit_->SetFocus();
  D().RunUntilIdle();
  shot = D().CaptureWindow(edit_->GetHandle(), true);
  darkColumns(*shot, first, last);
  ASSERT_GE(first, 0);
  EXPECT_LT(first, shot->Width() / 2);
}

TEST_F(OstrelTest, WithNoFieldTheCheckPassesAndTypingIsRefused) {
  edit_->SetDataField("Qty");
  edit_->SetEditMask("999;0;_");
  edit_->SetRequired(true);
  // Closing the table takes the field away, after which the mask set above reads as empty and the
  // length limit as 0.
  table_->Close();
  EXPECT_EQ(edit_->GetEditMask(), "");
  EXPECT_EQ(edit_->GetMaxLength(), 0);
  Enter();
  D().Type("12");
  D().RunUntilIdle();
  EXPECT_EQ(edit_->GetText(), "");
  Leave(ok_);
  EXPECT_TRUE(edit_->GetValid());
  EXPECT_EQ(form_->GetActiveControl(), ok_);
}

TEST_F(OstrelTest, ARefusedExitFromAClosingFormRaisesNothing) {
  edit_->SetDataField("Qty");
  edit_->SetRequired(true);
  table_->First();  // 0
  Enter();
  form_->Hide();
  D().RunUntilIdle();
  // The exit arrives while the edit can no longer take the focus back.
  EXPECT_NO_THROW(edit_->Perform(CM_EXIT, 0, 0));
  // The check still ran and failed on the required 0, but refusing must not bring the hidden form
  // back.
  EXPECT_FALSE(edit_->GetValid());
  EXPECT_FALSE(form_->GetVisible());
}

}  // namespace

namespace {
// A save that fails on leaving (a number too large for the integer field): one message, the
// focus stays in the control with its text selected, the record stays in edit and the table
// keeps its value.
TEST_F(OstrelTest, AFailedSaveOnLeavingShowsOneMessageAndKeepsTheFocus) {
  edit_->SetDataField("Qty");
  table_->First();
  // A dump of the whole database is compared at the end, so a stray write to either row would
  // show.
  const std::string before = Sql(".dump");
  Enter();
  // Thirty digits exceed even a 64-bit integer, whose largest value has 19, so the conversion must
  // fail.
  const std::string nines(30, '9');
  Retype(nines);
  // Only boxes shown after this point count, hence the difference taken below.
  const std::size_t shown = D().MessageBoxes().size();
  Leave(ok_);
  D().RunUntilIdle();
  EXPECT_EQ(D().MessageBoxes().size() - shown, 1u);
  EXPECT_EQ(form_->GetActiveControl(), edit_);
  EXPECT_TRUE(edit_->Focused());
  EXPECT_EQ(edit_->GetText(), nines);
  EXPECT_EQ(edit_->GetSelStart(), 0);
  EXPECT_EQ(edit_->GetSelLength(), 30);
  EXPECT_EQ(table_->GetState(), dsEdit);
  EXPECT_EQ(Sql(".dump"), before);
  // The failed save left the record in edit, so the pending change is dropped before teardown.
  table_->Cancel();
}
}  // namespace
