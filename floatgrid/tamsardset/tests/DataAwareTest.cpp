// The data-aware grid combo over SQLite tables the sqlite3 tool writes: COUNTRY (CODE, NAME,
// NUM: the ISO 3166-1 countries of the iso-codes package) fills the list, CUSTOMER (ID, NAME,
// COUNTRY) is edited through the combo, and sqlite3 reads back what was posted.
#include "TamsardFixture.h"

#include <db/DBTables.h>
#include <tamsardset/Dblup1b.h>
#include <testing/Required.h>

namespace {

const char* kWriteTables =
    "import json,sys\n"
    "d=json.load(open('/usr/share/iso-codes/json/iso_3166-1.json',encoding='utf-8'))['3166-1']\n"
    "q=lambda s: \"'\"+s.replace(\"'\",\"''\")+\"'\"\n"
    "out=['BEGIN;','CREATE TABLE COUNTRY(CODE VARCHAR(2) PRIMARY KEY, NAME VARCHAR(60), NUM INTEGER);',\n"
    "'CREATE TABLE CUSTOMER(ID INTEGER PRIMARY KEY, NAME VARCHAR(30), COUNTRY VARCHAR(2));']\n"
    "out+=['INSERT INTO COUNTRY VALUES(%s,%s,%d);'%(q(c['alpha_2']),q(c['name']),int(c['numeric'])) for c in d]\n"
    "out+=[\"INSERT INTO CUSTOMER VALUES(1,'Anna Berg','SE');\",\"INSERT INTO CUSTOMER VALUES(2,'Xaver Null','XX');\"]\n"
    "out+=['COMMIT;']\n"
    "open(sys.argv[1],'w',encoding='utf-8').write('\\n'.join(out))\n";

class DataAwareTest : public TamsardTest {
protected:
  void SetUp() override {
    TamsardTest::SetUp();
    ASSERT_TRUE(testing_support::ToolInstalled("sqlite3", "sqlite3"));
    ASSERT_TRUE(testing_support::DataInstalled("/usr/share/iso-codes/json/iso_3166-1.json", "iso-codes"));
    dir_ = root_->Work();
    file_ = dir_ + "/database.sqlite";
    testing_support::WriteFile(dir_ + "/make.py", kWriteTables);
    int status = 0;
    std::string out = testing_support::RunCommand("/usr/bin/python3 '" + dir_ + "/make.py' '" + dir_ + "/make.sql' 2>&1", &status);
    ASSERT_EQ(status, 0) << "python3 must be installed: " << out;
    out = testing_support::RunCommand("sqlite3 -batch '" + file_ + "' < '" + dir_ + "/make.sql' 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
  }
  void TearDown() override {
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    owner_.reset();
    Session->DropConnections();
    TamsardTest::TearDown();
  }
  std::string Sql(const std::string& query) {
    return testing_support::RunCommand("sqlite3 -batch '" + file_ + "' \"" + query + "\" 2>&1");
  }
  // A form with the combo over CUSTOMER.COUNTRY (lookup mode: the list shows names, the field
  // holds codes) and an edit to leave it for.
  TDBTamsard* NewDBCombo(TTamsardStyle style, bool readOnly = false) {
    customers_ = new TTable(owner_.get());
    customers_->SetDatabaseName(dir_);
    customers_->SetTableName("CUSTOMER");
    customers_->SetReadOnly(readOnly);
    customers_->Open();
    source_ = new TDataSource(owner_.get());
    source_->SetDataSet(customers_);
    form_ = NewForm();
    auto* c = new TDBTamsard(form_);
    c->SetParent(form_);
    c->SetBounds(20, 20, 200, c->GetHeight());
    c->SetStyle(style);
    c->SetLookupActive(true);
    auto* countries = new TQuery(owner_.get());
    countries->SetDatabaseName(dir_);
    countries->GetSQL()->SetText("SELECT CODE, NAME, NUM FROM COUNTRY ORDER BY NUM");
    countries->Open();
    c->SetRowCount(countries->GetRecordCount());
    for (; !countries->GetEOF(); countries->Next())
      c->AddRow({countries->FieldByName("CODE")->GetAsString(), countries->FieldByName("NAME")->GetAsString(),
                 countries->FieldByName("NUM")->GetAsString()});
    c->SizeGridToData();
    c->SetDataSource(source_);
    c->SetDataField("COUNTRY");
    other_ = new TEdit(form_);
    other_->SetParent(form_);
    other_->SetBounds(20, 80, 100, 24);
    return c;
  }

  // Counts the values written to the COUNTRY field (each write is validated).
  struct TWrites : TObject {
    std::vector<std::string> values;
    void Validate(TField* field) { values.push_back(field->GetAsString()); }
  };
  void CountWrites() { customers_->FieldByName("COUNTRY")->OnValidate = {&writes_, &TWrites::Validate}; }

  TWrites writes_;
  std::string dir_, file_;
  std::unique_ptr<TComponent> owner_ = std::make_unique<TComponent>(nullptr);
  TTable* customers_ = nullptr;
  TDataSource* source_ = nullptr;
  TForm* form_ = nullptr;
  TEdit* other_ = nullptr;
};

TEST_F(DataAwareTest, APickInLookupModeWritesTheHiddenCode) {
  TDBTamsard* c = NewDBCombo(TTamsardStyle::csDropDownList);
  Focus(form_, c);
  EXPECT_EQ(c->GetText(), "Sweden");
  EXPECT_EQ(c->GetColCount(), 2);  // name and numeric code
  c->DropDown();
  D().RunUntilIdle();
  ASSERT_TRUE(c->GetListVisible());
  // Move to Germany's row by keys: each key picks the row it reaches.
  int target = -1;
  for (int r = 0; r < c->GetRowCount(); ++r)
    if (c->GetCells(0, r) == "DE") target = r;
  ASSERT_GE(target, 0);
  while (c->GetRow() < target) D().Key(VK_DOWN);
  while (c->GetRow() > target) D().Key(VK_UP);
  EXPECT_EQ(c->GetText(), "Germany");
  EXPECT_EQ(customers_->GetState(), dsEdit);
  D().Key(VK_RETURN);
  EXPECT_FALSE(c->GetListVisible());
  other_->SetFocus();
  D().RunUntilIdle();
  customers_->Post();
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID=1"), "DE");
}

TEST_F(DataAwareTest, ACodeNoRowHoldsShowsRawAndIsWrittenBackUnchanged) {
  TDBTamsard* c = NewDBCombo(TTamsardStyle::csDropDownList);
  Focus(form_, c);
  customers_->Next();
  D().RunUntilIdle();
  EXPECT_EQ(c->GetText(), "XX");
  CountWrites();
  customers_->Edit();
  c->GetDataLink()->Modified();
  other_->SetFocus();
  D().RunUntilIdle();
  // The modified control writes its value: the raw code, as it was.
  EXPECT_EQ(writes_.values, std::vector<std::string>{"XX"});
  customers_->Post();
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID=2"), "XX");
  customers_->First();
  D().RunUntilIdle();
  EXPECT_EQ(c->GetText(), "Sweden");
}

TEST_F(DataAwareTest, AReadOnlyDatasetSwallowsKeys) {
  TDBTamsard* c = NewDBCombo(TTamsardStyle::csIncSearch, true);
  Focus(form_, c);
  EXPECT_EQ(c->GetText(), "Sweden");
  D().Type("Ger");
  EXPECT_EQ(c->GetText(), "Sweden");
  EXPECT_TRUE(c->TCustomEdit::GetReadOnly());
  EXPECT_EQ(customers_->GetState(), dsBrowse);
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID=1"), "SE");
}

// A new text whose OnNewLookupRec stays cancelled reloads the field, and the field receives
// the code of the current row: the reloaded value's own row, so the value is kept.
TEST_F(DataAwareTest, ACancelledNewLookupRecReloadsAndWritesTheReloadedRow) {
  TDBTamsard* c = NewDBCombo(TTamsardStyle::csIncSrchEdit);
  c->OnNewLookupRec = {&log_, &TTamsardLog::NewLookup};
  CountWrites();
  Focus(form_, c);
  EXPECT_EQ(c->GetText(), "Sweden");
  c->SelectAll();
  D().Type("Atlantis");
  EXPECT_EQ(customers_->GetState(), dsEdit);
  other_->SetFocus();
  D().RunUntilIdle();
  EXPECT_EQ(log_.newLookups, 1);
  EXPECT_EQ(c->GetText(), "Sweden");
  EXPECT_EQ(writes_.values, std::vector<std::string>{"SE"});
  customers_->Post();
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID=1"), "SE");
  // Accepted, in lookup mode: the current row's code is written.
  log_.cancel = false;
  c->SetFocus();
  D().RunUntilIdle();
  c->SelectAll();
  D().Type("Norw");
  EXPECT_EQ(c->GetText(), "Norway");
  other_->SetFocus();
  D().RunUntilIdle();
  customers_->Post();
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID=1"), "NO");
}

// Cancelled over a code that no row holds: the search left the list on another row, whose
// code must not replace the value; the raw code is written back as it was.
TEST_F(DataAwareTest, ACancelledNewLookupRecOverARawCodeKeepsIt) {
  TDBTamsard* c = NewDBCombo(TTamsardStyle::csIncSrchEdit);
  c->OnNewLookupRec = {&log_, &TTamsardLog::NewLookup};
  Focus(form_, c);
  customers_->Next();
  D().RunUntilIdle();
  ASSERT_EQ(c->GetText(), "XX");
  CountWrites();
  c->SelectAll();
  D().Type("Swedx");
  other_->SetFocus();
  D().RunUntilIdle();
  EXPECT_EQ(log_.newLookups, 1);
  EXPECT_EQ(c->GetText(), "XX");
  EXPECT_EQ(writes_.values, std::vector<std::string>{"XX"});
  customers_->Post();
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID=2"), "XX");
}

TEST_F(DataAwareTest, RemovingTheDataSourceClearsIt) {
  TDBTamsard* c = NewDBCombo(TTamsardStyle::csDropDownList);
  Focus(form_, c);
  EXPECT_EQ(c->GetText(), "Sweden");
  delete source_;
  source_ = nullptr;
  EXPECT_EQ(c->GetDataSource(), nullptr);
  EXPECT_EQ(c->GetText(), "");
}

}  // namespace

namespace {
class TRefuseGermany : public TObject {
public:
  void Validate(TField* field) {
    if (field->GetAsString() == "DE") throw Exception("No deliveries to Germany");
  }
};

// A value the field refuses, picked by keys and left by Tab: one message, the focus stays,
// the record stays in edit and the file keeps its value.
TEST_F(DataAwareTest, ARefusedValueOnTabShowsOneMessageAndKeepsTheFocus) {
  TDBTamsard* c = NewDBCombo(TTamsardStyle::csDropDownList);
  TRefuseGermany refuse;
  customers_->FieldByName("COUNTRY")->OnValidate = {&refuse, &TRefuseGermany::Validate};
  c->SetTabOrder(0);
  other_->SetTabOrder(1);
  Focus(form_, c);
  c->DropDown();
  D().RunUntilIdle();
  int target = -1;
  for (int r = 0; r < c->GetRowCount(); ++r)
    if (c->GetCells(0, r) == "DE") target = r;
  ASSERT_GE(target, 0);
  while (c->GetRow() < target) D().Key(VK_DOWN);
  while (c->GetRow() > target) D().Key(VK_UP);
  D().Key(VK_RETURN);
  ASSERT_EQ(c->GetText(), "Germany");
  log_.errors.clear();
  dialogs_.clear();
  D().Key(VK_TAB);
  D().RunUntilIdle();
  EXPECT_EQ(log_.errors.size() + dialogs_.size(), 1u);
  EXPECT_TRUE(c->Focused());
  EXPECT_EQ(customers_->GetState(), dsEdit);
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID=1"), "SE");
  customers_->Cancel();
}
}  // namespace
