// The search combo over a dataset: it searches its buffer and moves the dataset once per
// search; in the edit style with AutoInsert a new text becomes a record that sqlite3 reads;
// a dataset that cannot be buffered gives one clear error.
#include "LookupFixture.h"

#include <brenwickset/IncDBSrc.h>
#include <dbctrls/DBCtrls.h>
#include <rtl/CodePage.h>

namespace {

// Counts what a control bound to the dataset would see.
class TProbeLink : public TDataLink {
public:
  int scrolls = 0, changes = 0;

protected:
  void DataSetScrolled(Integer) override { ++scrolls; }
  void DataSetChanged() override { ++changes; }
};

class SearchComboTest : public LookupTest {
protected:
  TDBIncSearchCombo* NewSearchCombo(TForm* form, TDataSet* d, const std::string& display) {
    auto* source = new TDataSource(form);
    source->SetDataSet(d);
    auto* combo = new TDBIncSearchCombo(form);
    combo->SetParent(form);
    combo->SetBounds(20, 20, 200, combo->GetHeight());
    combo->SetLookupDisplay(display);
    combo->SetLookupSource(source);
    return combo;
  }
  void Focus(TForm* form, TWinControl* c) {
    form->Show();
    D().RunUntilIdle();
    c->SetFocus();
    D().RunUntilIdle();
  }
};

TEST_F(SearchComboTest, TypingMovesTheDatasetOnceToTheRecordFound) {
  TTable* table = OpenTable("COUNTRY", "ByName");
  TForm* form = NewForm();
  TDBIncSearchCombo* combo = NewSearchCombo(form, table, "NAME;CODE");
  ASSERT_NE(combo->GetBufferDataSet(), nullptr);
  TProbeLink probe;
  probe.SetDataSource(combo->GetLookupSource());
  Focus(form, combo);
  EXPECT_EQ(combo->GetText(), "Afghanistan");

  struct Step { const char* keys; const char* text; const char* code; };
  for (const Step& s : {Step{"g", "Gabon", "GA"}, Step{"e", "Georgia", "GE"}, Step{"r", "Germany", "DE"}}) {
    SCOPED_TRACE(s.keys);
    probe.scrolls = probe.changes = 0;
    D().Type(s.keys);
    D().RunUntilIdle();
    EXPECT_EQ(combo->GetText(), s.text);
    EXPECT_EQ(table->FieldByName("CODE")->GetAsString(), s.code);
    EXPECT_EQ(probe.scrolls + probe.changes, 1) << "the dataset moved through the records searched";
  }
  EXPECT_EQ(table->GetIndexName(), "ByName");
  // Escape puts back the text of the last synchronisation.
  D().Type("x");
  D().RunUntilIdle();
  D().Key(VK_ESCAPE);
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), "Germany");
  probe.SetDataSource(nullptr);
}

TEST_F(SearchComboTest, AutoInsertAppendsANewNameThatSqliteReads) {
  ASSERT_EQ(Sql("CREATE TABLE TAG(ID INTEGER PRIMARY KEY, NAME VARCHAR(30)); "
                "CREATE INDEX \"TAG$ByName\" ON TAG(NAME); INSERT INTO TAG(NAME) VALUES('alpha'),('beta'),('gamma');"),
            "");
  TTable* tags = OpenTable("TAG");
  TForm* form = NewForm();
  TDBIncSearchCombo* combo = NewSearchCombo(form, tags, "NAME");
  combo->SetStyle(csIncSearchEdit);
  combo->SetAutoInsert(true);
  auto* other = new TEdit(form);
  other->SetParent(form);
  other->SetBounds(20, 80, 100, 24);
  Focus(form, combo);
  combo->SelectAll();
  D().Type("delta");
  D().RunUntilIdle();
  EXPECT_EQ(log_.errors, std::vector<std::string>{});
  EXPECT_EQ(combo->GetText(), "delta");
  EXPECT_EQ(tags->GetState(), dsInsert);
  other->SetFocus();  // leaving writes the text into the new record
  D().RunUntilIdle();
  tags->Post();
  EXPECT_EQ(Sql("SELECT NAME FROM TAG ORDER BY ID"), "alpha\nbeta\ngamma\ndelta");
}

// Makes the record a text that matched none: appends it to the dataset and posts it.
class TNewTagMaker : public TObject {
public:
  std::vector<std::string> asked;
  void NewRecord(TObject*, TDataSet* dataSet, const std::string& text) {
    asked.push_back(text);
    dataSet->Append();
    dataSet->FieldByName("NAME")->SetAsString(text);
    dataSet->Post();
  }
};

// In the edit style without AutoInsert, leaving with a text that matches no record: without
// OnNewRecord the current record's text comes back and nothing is added; with it, the handler
// gets the text, and the buffer follows the record the handler made.
TEST_F(SearchComboTest, LeavingWithANewTextAsksOnNewRecordOrPutsTheRecordsTextBack) {
  ASSERT_EQ(Sql("CREATE TABLE TAG(ID INTEGER PRIMARY KEY, NAME VARCHAR(30)); "
                "CREATE INDEX \"TAG$ByName\" ON TAG(NAME); INSERT INTO TAG(NAME) VALUES('alpha'),('beta'),('gamma');"),
            "");
  for (bool withHandler : {false, true}) {
    SCOPED_TRACE(withHandler ? "with OnNewRecord" : "without OnNewRecord");
    TTable* tags = OpenTable("TAG");
    TForm* form = NewForm();
    TDBIncSearchCombo* combo = NewSearchCombo(form, tags, "NAME");
    combo->SetStyle(csIncSearchEdit);
    TNewTagMaker maker;
    if (withHandler) combo->OnNewRecord = TNewRecordEvent(&maker, &TNewTagMaker::NewRecord);
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(20, 80, 100, 24);
    Focus(form, combo);
    combo->SelectAll();
    D().Type("zeta");
    D().RunUntilIdle();
    EXPECT_EQ(combo->GetText(), "zeta");
    other->SetFocus();
    D().RunUntilIdle();
    EXPECT_EQ(log_.errors, std::vector<std::string>{});
    if (tags->GetState() != dsBrowse) tags->Cancel();
    if (withHandler) {
      EXPECT_EQ(maker.asked, std::vector<std::string>{"zeta"});
      EXPECT_EQ(Sql("SELECT NAME FROM TAG ORDER BY ID"), "alpha\nbeta\ngamma\nzeta");
      EXPECT_EQ(combo->GetBufferDataSet()->FieldByName("NAME")->GetAsString(), "zeta");
      Sql("DELETE FROM TAG WHERE NAME = 'zeta'");
    } else {
      EXPECT_EQ(combo->GetText(), tags->FieldByName("NAME")->GetAsString());
      EXPECT_EQ(Sql("SELECT NAME FROM TAG ORDER BY ID"), "alpha\nbeta\ngamma");
    }
    delete form;
    delete tags;
  }
}

// The buffer shows the table's range; after the application changes the range, NewRange
// makes the buffer show the new one, and typing searches within it.
TEST_F(SearchComboTest, TheBufferKeepsTheTablesRangeAndNewRangeFollowsAChange) {
  TTable* table = OpenTable("COUNTRY", "ByName");
  table->SetRange({Variant("G")}, {Variant("Gz")});
  TForm* form = NewForm();
  TDBIncSearchCombo* combo = NewSearchCombo(form, table, "NAME");
  auto names = [](TDataSet* d) {
    std::string out;
    d->First();
    for (; !d->GetEOF(); d->Next()) out += d->FieldByName("NAME")->GetAsString().substr(0, 1);
    d->First();
    return out;
  };
  const std::string inG = names(table);
  ASSERT_FALSE(inG.empty());
  EXPECT_EQ(inG.find_first_not_of('G'), std::string::npos);
  ASSERT_NE(combo->GetBufferDataSet(), nullptr);
  EXPECT_EQ(names(combo->GetBufferDataSet()), inG);
  table->SetRange({Variant("S")}, {Variant("Sz")});
  combo->NewRange();
  const std::string inS = names(table);
  ASSERT_NE(combo->GetBufferDataSet(), nullptr);
  EXPECT_EQ(names(combo->GetBufferDataSet()), inS);
  Focus(form, combo);
  D().Type("sw");
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText().substr(0, 2), "Sw");
  EXPECT_EQ(table->FieldByName("NAME")->GetAsString(), combo->GetText());
}

// Changing LookupDisplay changes the field the combo shows and edits; a query as the source
// clears LookupIndex.
TEST_F(SearchComboTest, LookupDisplayPicksTheFieldAndAQuerySourceClearsLookupIndex) {
  TTable* table = OpenTable("COUNTRY", "ByName");
  TForm* form = NewForm();
  TDBIncSearchCombo* combo = NewSearchCombo(form, table, "NAME");
  combo->SetLookupIndex("ByName");
  Focus(form, combo);
  EXPECT_EQ(combo->GetText(), table->FieldByName("NAME")->GetAsString());
  combo->SetLookupDisplay("CODE;NAME");
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), table->FieldByName("CODE")->GetAsString());
  EXPECT_EQ(combo->GetLookupIndex(), "ByName");
  auto* querySource = new TDataSource(form);
  querySource->SetDataSet(OpenQuery("SELECT * FROM COUNTRY ORDER BY NAME"));
  combo->SetLookupSource(querySource);
  EXPECT_EQ(combo->GetLookupIndex(), "");
}

TEST_F(SearchComboTest, AnExclusiveTableGivesOneClearErrorNotOnePerKey) {
  auto* table = new TTable(owner_.get());
  table->SetDatabaseName(dir_);
  table->SetTableName("COUNTRY");
  table->SetExclusive(true);
  table->Open();
  TForm* form = NewForm();
  TDBIncSearchCombo* combo = NewSearchCombo(form, table, "NAME");
  EXPECT_EQ(combo->GetBufferDataSet(), nullptr);
  ASSERT_EQ(log_.errors.size(), 1u);
  Focus(form, combo);
  D().Type("ger");
  D().RunUntilIdle();
  EXPECT_EQ(log_.errors.size(), 1u);
  EXPECT_EQ(combo->GetText(), "");
}

// The search combo's LookupIndex naming no index of the table: shown once (entering the combo
// searches already), the keys refused, the table as it was.
TEST_F(SearchComboTest, AMissingLookupIndexIsShownOnce) {
  TTable* table = OpenTable("COUNTRY", "ByNum");
  TForm* form = NewForm();
  TDBIncSearchCombo* combo = NewSearchCombo(form, table, "NAME");
  combo->SetLookupIndex("Nope");
  log_.errors.clear();
  Focus(form, combo);  // entering searches for the text shown
  const std::string shown = combo->GetText();
  const std::string code = table->FieldByName("CODE")->GetAsString();
  combo->SelectAll();
  D().Type("germ");
  D().RunUntilIdle();
  ASSERT_EQ(log_.errors.size(), 1u);
  EXPECT_NE(log_.errors[0].find("Nope"), std::string::npos) << log_.errors[0];
  EXPECT_EQ(combo->GetText(), shown);
  EXPECT_EQ(table->FieldByName("CODE")->GetAsString(), code);
  EXPECT_EQ(table->GetIndexName(), "ByNum");
  EXPECT_EQ(table->GetState(), dsBrowse);
}

}  // namespace

// Another control's unsaved change to the current record: typing in the search combo posts
// it (sqlite3 reads it afterwards) before searching; when the post fails, its error is shown
// once and the combo stays where it was, the change still pending.
class PendingEditTest : public SearchComboTest {
protected:
  void SetUp() override {
    SearchComboTest::SetUp();
    // The table refuses names with an exclamation mark, as a constraint of the database would.
    ASSERT_EQ(Sql("CREATE TRIGGER NoShouting BEFORE UPDATE OF NAME ON COUNTRY WHEN NEW.NAME LIKE '%!%' "
                  "BEGIN SELECT RAISE(ABORT, 'no exclamation marks in names'); END;"),
              "");
    table_ = OpenTable("COUNTRY", "ByName");
    form_ = NewForm();
    auto* source = new TDataSource(form_);
    source->SetDataSet(table_);
    edit_ = new TDBEdit(form_);
    edit_->SetParent(form_);
    edit_->SetBounds(20, 60, 200, 24);
    edit_->SetDataSource(source);
    edit_->SetDataField("NAME");
    combo_ = new TDBIncSearchCombo(form_);
    combo_->SetParent(form_);
    combo_->SetBounds(20, 20, 200, combo_->GetHeight());
    combo_->SetLookupDisplay("NAME");
    combo_->SetLookupSource(source);
    edit_->SetTabOrder(0);
    combo_->SetTabOrder(1);
  }
  // Types into the edit at its end, then tabs into the combo and types there.
  void EditThenSearch(const std::string& appended, const std::string& search) {
    Focus(form_, edit_);
    D().Key(VK_END);
    D().Type(appended);
    D().Key(VK_TAB);
    D().RunUntilIdle();
    ASSERT_TRUE(combo_->Focused());
    D().Type(search);
    D().RunUntilIdle();
  }
  TTable* table_ = nullptr;
  TForm* form_ = nullptr;
  TDBEdit* edit_ = nullptr;
  TDBIncSearchCombo* combo_ = nullptr;
};

TEST_F(PendingEditTest, TheTypedChangeIsPostedBeforeTheSearch) {
  ASSERT_EQ(table_->FieldByName("CODE")->GetAsString(), "AF");
  EditThenSearch(" (Kabul)", "fra");
  EXPECT_TRUE(log_.errors.empty()) << log_.errors.front();
  EXPECT_EQ(Sql("SELECT NAME FROM COUNTRY WHERE CODE = 'AF'"), "Afghanistan (Kabul)");
  EXPECT_EQ(combo_->GetText(), "France");
  EXPECT_EQ(table_->FieldByName("CODE")->GetAsString(), "FR");
  EXPECT_EQ(table_->GetState(), dsBrowse);
}

TEST_F(PendingEditTest, AFailedPostShowsItsErrorAndTheComboStays) {
  const std::string before = Sql(".dump");
  EditThenSearch("!", "g");
  ASSERT_EQ(log_.errors.size(), 1u);
  EXPECT_NE(log_.errors[0].find("no exclamation marks in names"), std::string::npos) << log_.errors[0];
  EXPECT_EQ(table_->FieldByName("CODE")->GetAsString(), "AF");
  EXPECT_EQ(table_->GetState(), dsEdit);
  EXPECT_EQ(table_->FieldByName("NAME")->GetAsString(), "Afghanistan!");
  EXPECT_EQ(combo_->GetText(), "Afghanistan!");  // the record it stands on, as edited
  EXPECT_EQ(Sql(".dump"), before);
}
