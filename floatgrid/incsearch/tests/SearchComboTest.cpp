// The search combo over a dataset: it searches its buffer and moves the dataset once per
// search; in the edit style with AutoInsert a new text becomes a record that sqlite3 reads;
// a dataset that cannot be buffered gives one clear error.
#include "LookupFixture.h"

#include <brenwickset/IncDBSrc.h>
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

}  // namespace
