// Mailvane's window headless, driven by mouse and keys: its starting state; a merge with no
// word processor registered; and merges against the recording stand-in (libwordstub.so)
// registered for the test's settings root, with the alias "Countries" naming an SQLite file
// that the sqlite3 tool builds from the 249 countries of iso-codes.
#include <mailvane/UnitMain.h>

#include <db/DBTables.h>
#include <halvern/FileNameEdit.h>
#include <vcl/Dialogs.h>
#include <win/CtlMessages.h>
#include <ole/AutomationClient.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <vcl/ComboBox.h>
#include <vcl/StdCtrls.h>

namespace {

using testing_support::RunCommand;

class Mailvane : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    CoInitialize(nullptr);
    Prepare();
    TfrmMailvane::RegisterFormClasses();
    Application->CreateForm(&form);
    ASSERT_NE(form, nullptr);
    form->Show();
    D().RunUntilIdle();
  }
  void TearDown() override {
    ReleaseMailMergeServer();
    FormTest::TearDown();
  }
  // What must be in place before the form is made (it reads the aliases when created).
  virtual void Prepare() {}
  // Presses "Create &Mail Merge" with the mouse; the message boxes it leads to.
  std::vector<std::string> ClickMerge() {
    const std::size_t before = D().MessageBoxes().size();
    ClickOn(form->MergeButton);
    D().RunUntilIdle();
    std::vector<std::string> texts;
    for (std::size_t i = before; i < D().MessageBoxes().size(); ++i) texts.push_back(D().MessageBoxes()[i].text);
    return texts;
  }
  void TypeInQuery(const std::string& keys) {
    ClickOn(form->QueryMemo);
    D().Type(keys);
    D().RunUntilIdle();
  }
  TfrmMailvane* form = nullptr;
};

TEST_F(Mailvane, StartsWithFormLetterAndTheQueryTemplate) {
  EXPECT_EQ(form->GetCaption(), "Word97 Mail Merge Demo");
  std::vector<std::string> types;
  for (int i = 0; i < form->DocTypeCombo->GetItems()->GetCount(); ++i) types.push_back(form->DocTypeCombo->GetItems()->Get(i));
  EXPECT_EQ(types, (std::vector<std::string>{"Catalog", "Envelope", "Form Letter", "Mailing Labels", "Not a Merge Document"}));
  EXPECT_EQ(form->DocTypeCombo->GetItemIndex(), 2);
  EXPECT_EQ(form->QueryText(), "SELECT *\r\nFROM <TABLENAME>\r\nWHERE <FIELDNAME>=[VALUE]");
  EXPECT_FALSE(form->TemplateEdit->GetEnabled());
}

// Every accelerator leads to one control, every caption fits, and Escape closes the window as
// its Close button does.
TEST_F(Mailvane, EscapeClosesItAndEveryCaptionFits) {
  EXPECT_EQ(testing_support::DuplicateAccelerators(form), "");
  EXPECT_EQ(testing_support::CutCaptions(form), "");
  D().Key(VK_ESCAPE);
  D().RunUntilIdle();
  // The main window closed: the program ends.
  EXPECT_TRUE(Application->GetTerminated());
}

// The data file is browsed for with the file-name edit: the dialog's own title and filters; the
// template edit is disabled with its button.
TEST_F(Mailvane, TheDataFileIsChosenThroughTheFileNameEdit) {
  const std::string dir = Root() + "/merge";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/orders.db") << "x";
  std::ofstream(dir + "/letter.doc") << "x";
  std::vector<std::string> captions, filters;
  vcl::dialogs::SetDialogHook([&](TCustomForm* f) {
    captions.push_back(f->GetCaption());
    auto* combo = dynamic_cast<TWinControl*>(f->FindComponent("FilterCombo"));
    const int n = int(SendMessage(combo->GetHandle(), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[256] = {};
      SendMessage(combo->GetHandle(), CB_GETLBTEXT, WPARAM(i), LPARAM(text));
      filters.push_back(text);
    }
    D().Type(dir + "/orders.db\n");
  });
  const auto cwd = std::filesystem::current_path();  // the dialog changes folder as it confirms
  ClickOn(form->DatabaseEdit->GetButton());
  D().RunUntilIdle();
  vcl::dialogs::SetDialogHook(nullptr);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(captions, std::vector<std::string>{"Get DataSource"});
  EXPECT_EQ(filters, (std::vector<std::string>{"Data Files (*.db, *.dbf)", "Office Document (*.doc, *.xls)", "All Files "}));
  EXPECT_EQ(form->DatabaseEdit->GetText(), dir + "/orders.db");
  EXPECT_TRUE(form->DatabaseEdit->GetDialogOptions().Contains(ofHideReadOnly));
  EXPECT_FALSE(form->TemplateEdit->GetEnabled());
  EXPECT_FALSE(form->TemplateEdit->GetButton()->GetEnabled());
}

// As on a machine without the word processor: its ProgID is unknown.
TEST_F(Mailvane, NoWordProcessorIsReportedAndTheButtonWaitsForANewQuery) {
  EXPECT_EQ(ClickMerge(), std::vector<std::string>{"Invalid class string."});
  EXPECT_FALSE(form->MergeButton->GetEnabled());
  TypeInQuery("x");
  EXPECT_TRUE(form->MergeButton->GetEnabled());
}

// The recording server registered for this settings root, and the Countries alias.
class MailvaneWithServer : public Mailvane {
protected:
  void Prepare() override {
    // Registered as a user does it, with the registration tool.
    int status = 0;
    const std::string out = RunCommand(Regsvr() + " WORDSTUB.DLL 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    dataFile_ = Root() + "/letters.doc";
    std::ofstream(dataFile_) << "data";
    countries_ = Root() + "/countries.sqlite";
    RunCommand("sqlite3 '" + countries_ +
                   "' \"CREATE TABLE country AS SELECT json_extract(value,'$.alpha_2') AS alpha_2, "
                   "json_extract(value,'$.name') AS name FROM "
                   "json_each(readfile('/usr/share/iso-codes/json/iso_3166-1.json'), '$.\\\"3166-1\\\"');\" 2>&1",
               &status);
    ASSERT_EQ(status, 0) << "needs the sqlite3 tool and iso-codes (scripts/packages.txt)";
    Session->AddStandardAlias("Countries", countries_, "");
  }
  void TearDown() override {
    Mailvane::TearDown();
    if (Session->IsAlias("Countries")) Session->DeleteAlias("Countries");
  }
  std::vector<std::string> Journal() {
    std::ifstream in(std::string(std::getenv("COLLECTION_SETTINGS_ROOT")) + "/wordstub-journal.txt");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // Chooses the alias by name (-1: none) and the data file, and sets the query.
  void Choose(const std::string& alias, const std::string& file, const std::string& query) {
    form->AliasCombo->SetItemIndex(alias.empty() ? -1 : form->AliasCombo->GetItems()->IndexOf(alias));
    form->DatabaseEdit->SetText(file);
    form->QueryMemo->SetText(query);
    D().RunUntilIdle();
  }
  // The stand-in's window, when it shows one.
  TCustomForm* ServerWindow() {
    for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
      if (Screen->GetCustomForms(i)->GetCaption() == "Word processor stand-in - Document1") return Screen->GetCustomForms(i);
    return nullptr;
  }
  std::string ServerText() {
    TCustomForm* w = ServerWindow();
    if (!w) return "(no window)";
    for (int i = 0; i < w->GetComponentCount(); ++i)
      if (auto* memo = dynamic_cast<TMemo*>(w->GetComponents(i))) return memo->GetText();
    return "(no text)";
  }
  std::string CountryRows() { return RunCommand("sqlite3 '" + countries_ + "' 'SELECT count(*) FROM country'"); }
  static std::string Regsvr() { return std::string(TEST_BINARY_DIR) + "/regsvr"; }
  std::string dataFile_, countries_;
};

TEST_F(MailvaneWithServer, TheJournalHoldsTheEightStepsAndASecondMergeReusesTheServer) {
  ASSERT_GE(form->AliasCombo->GetItems()->IndexOf("Countries"), 0);
  Choose("Countries", dataFile_, "SELECT alpha_2, name\r\nFROM country");
  form->DocTypeCombo->SetItemIndex(3);
  EXPECT_EQ(ClickMerge(), std::vector<std::string>{});
  EXPECT_TRUE(form->MergeButton->GetEnabled());
  const std::vector<std::string> steps = {
      R"({"member":"Documents","kind":"get","args":{}})",
      R"({"member":"Add","kind":"call","args":{}})",
      R"({"member":"ActiveDocument","kind":"get","args":{}})",
      R"({"member":"MailMerge","kind":"get","args":{}})",
      R"({"member":"MainDocumentType","kind":"put","args":{"value":3}})",
      R"({"member":"OpenDataSource","kind":"call","args":{"Name":")" + dataFile_ +
          R"(","Connection":"DSN=Countries","SQLStatement":"SELECT alpha_2, name\r\nFROM country"}})",
      R"({"member":"Visible","kind":"put","args":{"value":true}})"};
  std::vector<std::string> expected = {R"({"member":"Application","kind":"create","args":{}})"};
  expected.insert(expected.end(), steps.begin(), steps.end());
  EXPECT_EQ(Journal(), expected);

  // The server's window: what it attached, with the row count the sqlite3 tool counts.
  const std::string rows = CountryRows();
  EXPECT_EQ(rows, "249");
  ASSERT_NE(ServerWindow(), nullptr);
  EXPECT_TRUE(ServerWindow()->GetVisible());
  EXPECT_EQ(ServerText(), "Main document type: 3\r\nData file: " + dataFile_ +
                              "\r\nData source: DSN=Countries\r\nColumns: alpha_2, name\r\nRows: " + rows);
  ASSERT_TRUE(D().SaveScreenPng(testing_support::TestOutputPath("mailvane-merge.png")));

  // The second merge finds the running server: no second creation.
  Choose("Countries", dataFile_, "SELECT name FROM country WHERE name LIKE 'B%'");
  form->DocTypeCombo->SetItemIndex(0);
  EXPECT_EQ(ClickMerge(), std::vector<std::string>{});
  const auto journal = Journal();
  ASSERT_EQ(journal.size(), expected.size() + steps.size());
  EXPECT_EQ(journal[expected.size() + 4], R"({"member":"MainDocumentType","kind":"put","args":{"value":0}})");
  EXPECT_EQ(ServerText(), "Main document type: 0\r\nData file: " + dataFile_ +
                              "\r\nData source: DSN=Countries\r\nColumns: name\r\nRows: " +
                              RunCommand("sqlite3 '" + countries_ + "' \"SELECT count(*) FROM country WHERE name LIKE 'B%'\""));
}

// Unregistered again, the word processor is gone as on a machine without it.
TEST_F(MailvaneWithServer, UnregisteredTheServerIsGone) {
  int status = 0;
  RunCommand(Regsvr() + " -u WORDSTUB.DLL 2>&1", &status);
  ASSERT_EQ(status, 0);
  Choose("Countries", dataFile_, "SELECT * FROM country");
  EXPECT_EQ(ClickMerge(), std::vector<std::string>{"Invalid class string."});
  EXPECT_TRUE(Journal().empty());
}

// A word processor already running (made by someone else) is the one the merge drives.
TEST_F(MailvaneWithServer, ARunningServerIsTakenBeforeANewOneIsMade) {
  OleVariant running = CreateOleObject("Word.Application");
  Choose("Countries", dataFile_, "SELECT * FROM country");
  EXPECT_EQ(ClickMerge(), std::vector<std::string>{});
  const auto journal = Journal();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), R"({"member":"Application","kind":"create","args":{}})"), 1);
  EXPECT_EQ(journal.size(), 8u);
  EXPECT_TRUE(ServerText().find("Rows: 249") != std::string::npos) << ServerText();
  ReleaseMailMergeServer();
  running.Clear();
  EXPECT_EQ(ServerWindow(), nullptr) << "the window goes with the server";
}

// Each failure of the server reaches the default handler with the server's text; the button
// stays disabled until the query is edited, and the data file is never written.
TEST_F(MailvaneWithServer, ServerFailuresShowItsTextAndDisableTheButtonUntilTheQueryChanges) {
  struct Case {
    const char* alias;
    std::string file;
    std::string query;
    std::string text;
  };
  const std::string missing = Root() + "/missing.doc";
  const Case cases[] = {
      {"Countries", missing, "SELECT * FROM country", "The data source file \"" + missing + "\" could not be found."},
      {"", dataFile_, "SELECT * FROM country", "The connection \"DSN=\" names no data source."},
      {"Countries", dataFile_, "SELECT *\r\nFROM <TABLENAME>\r\nWHERE <FIELDNAME>=[VALUE]",
       "The query could not be run: near \"<\": syntax error."},
      {"Countries", dataFile_, "SELECT * FROM nation", "The query could not be run: no such table: nation."},
      {"Countries", dataFile_, "SELECT 1; DELETE FROM country", "The query holds more than one statement."},
      {"Countries", dataFile_, "DELETE FROM country", "The query could not be run: attempt to write a readonly database."},
      {"Countries", dataFile_, "  ;  ", "The query is empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    Choose(c.alias, c.file, c.query);
    EXPECT_EQ(ClickMerge(), std::vector<std::string>{c.text});
    EXPECT_FALSE(form->MergeButton->GetEnabled());
    ClickOn(form->MergeButton);
    D().RunUntilIdle();
    EXPECT_FALSE(form->MergeButton->GetEnabled());
    TypeInQuery(" ");
    EXPECT_TRUE(form->MergeButton->GetEnabled());
  }
  EXPECT_EQ(CountryRows(), "249");
  EXPECT_EQ(ServerWindow(), nullptr) << "Visible is never reached";
}

}  // namespace
