// The data-aware list and lookup combos on real tables: values and items, blanks, read-only
// datasets, errors that must reach the caller, painted copies that leave the lookup dataset
// alone, the record filter's life and the control grid's copies.
#include "LookupFixture.h"

#include <brenwickset/BrenwickDB.h>
#include <dbctrls/DBCGrids.h>
#include <rtl/CodePage.h>
#include <rtl/StringList.h>
#include <vcl/StdCtrls.h>

#include <sstream>

namespace {

// Notes the texts the combo paints as copies.
class TCopyProbe : public TDBIncLookupCombo {
public:
  using TDBIncLookupCombo::TDBIncLookupCombo;
  std::vector<std::string> copies;
  std::string CopyText() {
    std::string s;
    GetDisplayText(true, s);
    return s;
  }

protected:
  void GetDisplayText(bool paintCopy, std::string& s) override {
    TDBIncLookupCombo::GetDisplayText(paintCopy, s);
    if (paintCopy) copies.push_back(s);
  }
};

class DataAwareTest : public LookupTest {
protected:
  TForm* Form() {
    if (!form_) {
      form_ = NewForm(500, 400);
      other_ = new TEdit(form_);
      other_->SetParent(form_);
      other_->SetBounds(20, 300, 100, 24);
    }
    return form_;
  }
  TDataSource* SourceOf(TDataSet* d) {
    auto* s = new TDataSource(Form());
    s->SetDataSet(d);
    return s;
  }
  template <class T>
  T* NewLookup(TDataSet* customers, TDataSet* countries, const std::string& field = "COUNTRY") {
    auto* combo = new T(Form());
    combo->SetParent(Form());
    combo->SetBounds(20, 20, 200, combo->GetHeight());
    combo->SetDataSource(SourceOf(customers));
    combo->SetDataField(field);
    combo->SetLookupSource(SourceOf(countries));
    combo->SetLookupDisplay("NAME;CODE");
    combo->SetLinkField("CODE");
    return combo;
  }
  void Focus(TWinControl* c) {
    Form()->Show();
    D().RunUntilIdle();
    c->SetFocus();
    D().RunUntilIdle();
  }
  void Leave() {
    other_->SetFocus();
    D().RunUntilIdle();
  }
  TForm* form_ = nullptr;
  TEdit* other_ = nullptr;
};

// The user picks another item by typing, opens the list and leaves: the list opens on that
// item, the text stays, and leaving writes it (with or without values).
TEST_F(DataAwareTest, OpeningTheListKeepsTheTypedItemAndLeavingWritesIt) {
  TTable* customers = OpenTable("CUSTOMER");
  for (bool useValues : {false, true}) {
    SCOPED_TRACE(useValues ? "with values" : "items only");
    auto* combo = new TDBBrenwick(Form());
    combo->SetParent(Form());
    combo->SetBounds(20, 20, 200, combo->GetHeight());
    TStringList items, values;
    for (const char* s : {useValues ? "Sweden" : "SE", useValues ? "Germany" : "DE", useValues ? "France" : "FR"})
      items.Add(s);
    for (const char* s : {"SE", "DE", "FR"}) values.Add(s);
    combo->SetItems(&items);
    combo->SetValues(&values);
    combo->SetUseValues(useValues);
    combo->SetDataSource(SourceOf(customers));
    combo->SetDataField("COUNTRY");
    customers->First();  // Anna Berg, SE
    Focus(combo);
    combo->SelectAll();
    D().Type("f");
    D().RunUntilIdle();
    const std::string picked = useValues ? "France" : "FR";
    ASSERT_EQ(combo->GetText(), picked);
    D().Key(VK_DOWN);  // opens the list
    D().RunUntilIdle();
    ASSERT_TRUE(combo->DropDownList()->GetVisible());
    EXPECT_EQ(combo->GetText(), picked);
    EXPECT_EQ(combo->GetItemIndex(), 2);
    EXPECT_EQ(combo->GetValue(), "FR");
    D().Key(VK_RETURN);  // closes it
    Leave();
    ASSERT_EQ(customers->GetState(), dsEdit);
    customers->Post();
    EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID = 1"), "FR");
    ASSERT_EQ(Sql("UPDATE CUSTOMER SET COUNTRY = 'SE' WHERE ID = 1;"), "");
    customers->Refresh();
    delete combo;
  }
}

// Notes what OnNewRecord is asked.
class TNewRecordLog : public TObject {
public:
  std::vector<std::string> asked;
  void Ask(TObject*, TDataSet*, const std::string& text) { asked.push_back(text); }
};

// Anna Berg (SE): what leaving the lookup combo writes, read back with sqlite3.
TEST_F(DataAwareTest, LeavingTheLookupWritesTheLinkValueNullOrNothing) {
  struct Case {
    const char* name;
    TComboStyle style;
    bool canBeBlank;
    const char* keys;  // typed over the whole text; "\b" empties it
    const char* stored;
    const char* shownAfter;
  } cases[] = {
      {"a match", csIncSearch, false, "fra", "FR", "France"},
      {"emptied with CanBeBlank", csIncSearch, true, "\b", "", ""},
      {"no match and no OnNewRecord", csIncSearchEdit, false, "xq", "SE", "Sweden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Sql("UPDATE CUSTOMER SET COUNTRY = 'SE' WHERE ID = 1;"), "");
    TTable* customers = OpenTable("CUSTOMER");
    auto* combo = NewLookup<TDBIncLookupCombo>(customers, OpenTable("COUNTRY", "ByName"));
    combo->SetStyle(c.style);
    combo->SetCanBeBlank(c.canBeBlank);
    Focus(combo);
    ASSERT_EQ(combo->GetText(), "Sweden");
    combo->SelectAll();
    D().Type(c.keys);
    D().RunUntilIdle();
    Leave();
    if (customers->GetState() != dsBrowse) customers->Post();
    EXPECT_EQ(Sql("SELECT IFNULL(COUNTRY, '') FROM CUSTOMER WHERE ID = 1"), c.stored);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM CUSTOMER WHERE COUNTRY IS NULL"), c.stored[0] ? "0" : "1");
    EXPECT_EQ(combo->GetText(), c.shownAfter);
    form_->Free();
    form_ = nullptr;
    D().RunUntilIdle();
  }
}

// With no data source the combo is an unbound lookup: Escape goes back to the text it had on
// entry, and leaving with a text that names no record asks OnNewRecord for it.
TEST_F(DataAwareTest, AnUnboundLookupUndoesWithEscapeAndAsksForNewRecords) {
  auto* combo = new TDBIncLookupCombo(Form());
  combo->SetParent(Form());
  combo->SetBounds(20, 20, 200, combo->GetHeight());
  combo->SetStyle(csIncSearchEdit);
  combo->SetLookupSource(SourceOf(OpenTable("COUNTRY", "ByName")));
  combo->SetLookupDisplay("NAME");
  TNewRecordLog log;
  combo->OnNewRecord = {&log, &TNewRecordLog::Ask};
  Focus(combo);
  const std::string entry = combo->GetText();
  D().Type("ger");
  D().RunUntilIdle();
  ASSERT_EQ(combo->GetText(), "Germany");
  D().Key(VK_ESCAPE);
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), entry);
  EXPECT_TRUE(log.asked.empty());
  combo->SelectAll();
  D().Type("xq");
  D().RunUntilIdle();
  Leave();
  EXPECT_EQ(log.asked, std::vector<std::string>{"xq"});
}

// Moving the lookup dataset from elsewhere changes the focused combo's text only with AutoSync.
TEST_F(DataAwareTest, AutoSyncFollowsTheLookupDatasetOnlyWhenOn) {
  TTable* customers = OpenTable("CUSTOMER");
  TTable* countries = OpenTable("COUNTRY", "ByName");
  auto* combo = NewLookup<TDBIncLookupCombo>(customers, countries);
  for (bool autoSync : {false, true}) {
    SCOPED_TRACE(autoSync ? "AutoSync" : "no AutoSync");
    combo->SetAutoSync(autoSync);
    Focus(combo);
    ASSERT_EQ(combo->GetText(), "Sweden");
    ASSERT_TRUE(countries->Locate("CODE", Variant(std::string("NO")), {}));
    D().RunUntilIdle();
    EXPECT_EQ(combo->GetText(), autoSync ? "Norway" : "Sweden");
    D().Key(VK_ESCAPE);  // undoes a followed change
    Leave();
    if (customers->GetState() != dsBrowse) customers->Cancel();
    EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID = 1"), "SE");
  }
}

// Opening the lookup dataset fills in the name the combo was not given.
TEST_F(DataAwareTest, AnEmptyLinkFieldOrLookupDisplayTakesTheOtherName) {
  struct Case {
    const char* display;
    const char* link;
    const char* displayAfter;
    const char* linkAfter;
  } cases[] = {
      {"", "CODE", "CODE", "CODE"},
      {"NAME;CODE", "", "NAME;CODE", "NAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display) + " / " + c.link);
    TTable* countries = OpenTable("COUNTRY");
    countries->Close();
    auto* combo = new TDBIncLookupCombo(Form());
    combo->SetParent(Form());
    combo->SetLookupSource(SourceOf(countries));
    combo->SetLookupDisplay(c.display);
    combo->SetLinkField(c.link);
    countries->Open();
    EXPECT_EQ(combo->GetLookupDisplay(), c.displayAfter);
    EXPECT_EQ(combo->GetLinkField(), c.linkAfter);
  }
}

TEST_F(DataAwareTest, ListComboShowsItemsForValuesWritesValuesAndBlanks) {
  TTable* customers = OpenTable("CUSTOMER");
  auto* combo = new TDBBrenwick(Form());
  combo->SetParent(Form());
  combo->SetBounds(20, 20, 200, combo->GetHeight());
  TStringList items, values;
  for (const char* s : {"Sweden", "Germany", "France"}) items.Add(s);
  for (const char* s : {"SE", "DE", "FR"}) values.Add(s);
  combo->SetItems(&items);
  combo->SetValues(&values);
  combo->SetUseValues(true);
  combo->SetCanBeBlank(true);
  combo->SetDataSource(SourceOf(customers));
  combo->SetDataField("COUNTRY");
  EXPECT_EQ(combo->GetText(), "Sweden");  // Anna Berg, SE
  EXPECT_EQ(combo->GetMaxLength(), 2);
  customers->Next();
  EXPECT_EQ(combo->GetText(), "Germany");
  customers->Next();
  Focus(combo);
  EXPECT_EQ(combo->GetText(), "France");
  combo->SelectAll();
  D().Type("sw");
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), "Sweden");
  EXPECT_EQ(customers->GetState(), dsEdit);
  Leave();
  ASSERT_EQ(customers->GetState(), dsEdit);
  customers->Post();
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID = 3"), "SE");

  // A value that names no item: empty text, the value kept; leaving writes nothing.
  customers->Next();  // Dara Quinn, IE
  EXPECT_EQ(combo->GetText(), "");
  EXPECT_EQ(combo->GetValue(), "IE");
  combo->SetFocus();
  D().RunUntilIdle();
  Leave();
  EXPECT_EQ(customers->GetState(), dsBrowse);
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID = 4"), "IE");

  // CanBeBlank: an emptied text makes the field null.
  customers->First();
  EXPECT_EQ(combo->GetText(), "Sweden");
  combo->SetFocus();
  D().RunUntilIdle();
  combo->SetSelStart(0);
  combo->SetSelLength(0);
  combo->SelectAll();
  D().Key(VK_DELETE);
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), "");
  Leave();
  ASSERT_EQ(customers->GetState(), dsEdit);
  customers->Post();
  EXPECT_EQ(Sql("SELECT COUNTRY IS NULL FROM CUSTOMER WHERE ID = 1"), "1");
}

TEST_F(DataAwareTest, TypingIntoAReadOnlyDatasetSpringsBack) {
  TTable* customers = OpenTable("CUSTOMER");
  customers->Close();
  customers->SetReadOnly(true);
  customers->Open();
  TTable* countries = OpenTable("COUNTRY");
  auto* combo = NewLookup<TDBIncLookupCombo>(customers, countries);
  Focus(combo);
  EXPECT_EQ(combo->GetText(), "Sweden");
  D().Type("ger");
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), "Sweden");
  EXPECT_EQ(customers->GetState(), dsBrowse);
  EXPECT_TRUE(log_.errors.empty());
}

TEST_F(DataAwareTest, AWriteErrorReachesThePostAndTheRecordStaysInEdit) {
  // The data field holds numbers; the link field's codes cannot be written into it.
  ASSERT_EQ(Sql("CREATE TABLE ORDERS(ID INTEGER PRIMARY KEY, COUNTRYNUM INTEGER); INSERT INTO ORDERS VALUES(1, 276);"), "");
  TTable* orders = OpenTable("ORDERS");
  TTable* countries = OpenTable("COUNTRY");
  auto* combo = NewLookup<TDBIncLookupCombo>(orders, countries, "COUNTRYNUM");
  combo->SetLinkField("CODE");
  Focus(combo);
  D().Type("fra");
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), "France");
  EXPECT_EQ(orders->GetState(), dsEdit);
  EXPECT_ANY_THROW(orders->Post());
  EXPECT_EQ(orders->GetState(), dsEdit);
  EXPECT_EQ(Sql("SELECT COUNTRYNUM FROM ORDERS"), "276");
  // Leaving the control shows the error once and keeps the focus there.
  log_.errors.clear();
  Leave();
  EXPECT_EQ(log_.errors.size(), 1u);
  EXPECT_TRUE(combo->Focused());
  orders->Cancel();
}

TEST_F(DataAwareTest, PaintedCopiesLeaveTheLookupDatasetWhereItWas) {
  TTable* customers = OpenTable("CUSTOMER");
  TTable* countries = OpenTable("COUNTRY", "ByName");
  auto* combo = NewLookup<TCopyProbe>(customers, countries);
  Focus(combo);
  D().Type("ger");
  D().RunUntilIdle();
  ASSERT_EQ(countries->FieldByName("CODE")->GetAsString(), "DE");
  // A repaint between picking and leaving: the copy shows the stored value (SE) and leaves
  // the lookup dataset on the pick, so leaving writes the pick.
  EXPECT_EQ(combo->CopyText(), "Sweden");
  EXPECT_EQ(countries->FieldByName("CODE")->GetAsString(), "DE");
  EXPECT_EQ(countries->GetState(), dsBrowse);
  EXPECT_EQ(customers->GetState(), dsEdit);
  Leave();
  customers->Post();
  EXPECT_EQ(Sql("SELECT COUNTRY FROM CUSTOMER WHERE ID = 1"), "DE");
}

TEST_F(DataAwareTest, ControlGridPanelCopiesShowEachRecordsCountryName) {
  TTable* customers = OpenTable("CUSTOMER");
  TTable* countries = OpenTable("COUNTRY");
  auto* grid = new TDBCtrlGrid(Form());
  grid->SetParent(Form());
  grid->SetBounds(10, 10, 300, 0);
  grid->SetPanelHeight(30);
  grid->SetRowCount(6);
  grid->SetDataSource(SourceOf(customers));
  auto* combo = new TCopyProbe(Form());
  combo->SetParent(grid->GetPanel());
  combo->SetBounds(4, 4, 200, 22);
  combo->SetDataSource(grid->GetDataSource());
  combo->SetDataField("COUNTRY");
  combo->SetLookupSource(SourceOf(countries));
  combo->SetLookupDisplay("NAME");
  combo->SetLinkField("CODE");
  Form()->Show();
  D().RunUntilIdle();
  countries->First();
  const std::string before = countries->FieldByName("CODE")->GetAsString();
  combo->copies.clear();
  grid->Repaint();
  std::vector<std::string> expected;
  std::istringstream in(Sql("SELECT COUNTRY.NAME FROM CUSTOMER JOIN COUNTRY ON COUNTRY.CODE = CUSTOMER.COUNTRY "
                            "WHERE CUSTOMER.ID > 1 ORDER BY CUSTOMER.ID"));
  for (std::string line; std::getline(in, line);) expected.push_back(Utf8ToAnsi(line));
  EXPECT_EQ(combo->copies, expected);
  EXPECT_EQ(combo->GetText(), "Sweden");  // the live panel's combo
  EXPECT_EQ(countries->FieldByName("CODE")->GetAsString(), before);
}

class TFilterLog : public TObject {
public:
  int calls = 0;
  std::string longest;
  void Reject(TCustomDBIncLookupCombo*, bool& accept) {
    ++calls;
    accept = false;
  }
  void Fails(TCustomDBIncLookupCombo*, bool& accept) {
    ++calls;
    accept = false;
    throw Exception("filter broke");
  }
  void ReadNote(TCustomDBIncLookupCombo* combo, bool&) {
    ++calls;
    TParam* p = combo->FilteredFieldByName("NOTE");
    if (p && p->GetAsString().size() > longest.size()) longest = p->GetAsString();
  }
};

TEST_F(DataAwareTest, TheRecordFilterGoesWithItsCursorAndReadsLongFieldsWhole) {
  TTable* countries = OpenTable("COUNTRY");
  TTable* other = OpenTable("COUNTRY", "ByName");
  TFilterLog filter;
  auto* combo = new TDBIncLookupCombo(Form());
  combo->SetParent(Form());
  combo->SetLookupSource(SourceOf(countries));
  combo->SetLookupDisplay("NAME");
  combo->SetOnFilteredSearch({&filter, &TFilterLog::Reject});
  combo->SetFilteredSearch(true);
  countries->First();
  EXPECT_TRUE(countries->GetEOF());  // every record rejected
  // A new lookup source: the old cursor loses the filter.
  combo->SetLookupSource(SourceOf(other));
  filter.calls = 0;
  countries->First();
  EXPECT_FALSE(countries->GetEOF());
  EXPECT_EQ(countries->GetRecordCount(), 249);
  EXPECT_EQ(filter.calls, 0);
  // Freed while the lookup dataset edits a key: the engine never calls the freed combo.
  other->SetKey();
  delete combo;
  other->Cancel();
  other->First();
  EXPECT_FALSE(other->GetEOF());
  EXPECT_EQ(filter.calls, 0);

  // An error in the filter is shown once per positioning, not once per record.
  auto* failing = new TDBIncLookupCombo(Form());
  failing->SetParent(Form());
  failing->SetLookupSource(SourceOf(countries));
  failing->SetLookupDisplay("NAME");
  log_.errors.clear();
  failing->SetOnFilteredSearch({&filter, &TFilterLog::Fails});
  failing->SetFilteredSearch(true);
  EXPECT_EQ(log_.errors.size(), 1u);
  EXPECT_GT(filter.calls, 1);
  failing->SetFilteredSearch(false);

  // A VARCHAR(300) field reaches the filter whole.
  ASSERT_EQ(Sql("CREATE TABLE NOTES(ID INTEGER PRIMARY KEY, NAME VARCHAR(10), NOTE VARCHAR(300)); "
                "INSERT INTO NOTES VALUES(1, 'a', printf('%.300c', 'x')), (2, 'b', 'short');"),
            "");
  TTable* notes = OpenTable("NOTES");
  auto* reader = new TDBIncLookupCombo(Form());
  reader->SetParent(Form());
  reader->SetLookupSource(SourceOf(notes));
  reader->SetLookupDisplay("NAME");
  reader->SetOnFilteredSearch({&filter, &TFilterLog::ReadNote});
  reader->SetFilteredSearch(true);
  notes->First();
  EXPECT_EQ(filter.longest, std::string(300, 'x'));
}

}  // namespace

namespace {
// Leaving the lookup and list combos by Tab when the value cannot be written (a code into a
// number field): one message, the focus stays with the text selected, the record stays in edit
// and the table keeps its value.
TEST_F(DataAwareTest, AFailedSaveOnTabShowsOneMessageAndKeepsTheFocus) {
  ASSERT_EQ(Sql("CREATE TABLE ORDERS(ID INTEGER PRIMARY KEY, COUNTRYNUM INTEGER); INSERT INTO ORDERS VALUES(1, 276);"), "");
  for (const char* kind : {"lookup", "list"}) {
    SCOPED_TRACE(kind);
    TTable* orders = OpenTable("ORDERS");
    TTable* countries = OpenTable("COUNTRY");
    TCustomBrenwick* combo = nullptr;
    if (std::string(kind) == "lookup") {
      combo = NewLookup<TDBIncLookupCombo>(orders, countries, "COUNTRYNUM");
    } else {
      auto* list = new TDBBrenwick(Form());
      list->SetParent(Form());
      list->SetBounds(20, 20, 200, list->GetHeight());
      TStringList items, values;
      for (const char* s : {"France", "Germany"}) items.Add(s);
      for (const char* s : {"FR", "DE"}) values.Add(s);
      list->SetItems(&items);
      list->SetValues(&values);
      list->SetUseValues(true);
      list->SetDataSource(SourceOf(orders));
      list->SetDataField("COUNTRYNUM");
      combo = list;
    }
    other_->SetTabOrder(1);
    combo->SetTabOrder(0);
    Focus(combo);
    combo->SelectAll();
    D().Type("fra");
    D().RunUntilIdle();
    ASSERT_EQ(combo->GetText(), "France");
    log_.errors.clear();
    D().Key(VK_TAB);
    D().RunUntilIdle();
    EXPECT_EQ(log_.errors.size(), 1u);
    EXPECT_TRUE(combo->Focused());
    EXPECT_EQ(combo->GetSelStart(), 0);
    EXPECT_EQ(combo->GetSelLength(), int(combo->GetText().size()));
    EXPECT_EQ(orders->GetState(), dsEdit);
    EXPECT_EQ(Sql("SELECT COUNTRYNUM FROM ORDERS"), "276");
    orders->Cancel();
    delete combo;
    delete orders;
    delete countries;
  }
}
// An index name that the lookup table does not have is the designer's mistake: it is shown
// once, after the first keystroke or record move that needs it, not at every one; the table
// keeps its index, its range, its record and its browsing state.
TEST_F(DataAwareTest, AMissingIndexIsReportedOnceAndTheTableKeepsItsRange) {
  TTable* customers = OpenTable("CUSTOMER");
  TTable* countries = OpenTable("COUNTRY", "ByNum");
  countries->SetRange({Variant(200)}, {Variant(399)});
  const int inRange = countries->GetRecordCount();
  ASSERT_EQ(std::to_string(inRange), Sql("SELECT COUNT(*) FROM COUNTRY WHERE NUM BETWEEN 200 AND 399"));
  auto* combo = NewLookup<TDBIncLookupCombo>(customers, countries);
  combo->SetLookupIndex("Nope");
  Focus(combo);
  const std::string shown = combo->GetText();
  const std::string country = countries->FieldByName("CODE")->GetAsString();
  combo->SelectAll();
  log_.errors.clear();
  D().Type("ger");
  D().RunUntilIdle();
  ASSERT_EQ(log_.errors.size(), 1u);
  EXPECT_NE(log_.errors[0].find("Nope"), std::string::npos) << log_.errors[0];
  D().Type("many");
  D().RunUntilIdle();
  EXPECT_EQ(log_.errors.size(), 1u);
  EXPECT_EQ(combo->GetText(), shown);  // nothing found: the keys were refused
  EXPECT_EQ(countries->GetState(), dsBrowse);
  EXPECT_EQ(countries->GetIndexName(), "ByNum");
  EXPECT_EQ(countries->GetRecordCount(), inRange);
  EXPECT_EQ(countries->FieldByName("CODE")->GetAsString(), country);

  // Mended, the same keys find the country.
  combo->SetLookupIndex("ByName");
  combo->SelectAll();
  D().Type("ger");
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), "Germany");
  EXPECT_EQ(log_.errors.size(), 1u);
  EXPECT_EQ(countries->GetRecordCount(), inRange);
  customers->Cancel();
  Leave();

  // LinkIndex: the record moves go on (no error breaks into them) and show no country; the
  // error is shown once, when the program next handles its messages.
  combo->SetLookupIndex("");
  combo->SetLinkIndex("Nope2");
  log_.errors.clear();
  customers->First();
  for (int i = 0; i < 4; ++i) EXPECT_NO_THROW(customers->Next());
  EXPECT_EQ(customers->FieldByName("ID")->GetAsInteger(), 5);
  D().RunUntilIdle();
  ASSERT_EQ(log_.errors.size(), 1u);
  EXPECT_NE(log_.errors[0].find("Nope2"), std::string::npos) << log_.errors[0];
  EXPECT_EQ(combo->GetText(), "");
  EXPECT_EQ(countries->GetState(), dsBrowse);
  EXPECT_EQ(countries->GetIndexName(), "ByNum");
  EXPECT_EQ(countries->GetRecordCount(), inRange);
}

// The passes of Wendrith pad the typed text with zeros up to the field's width; a padded text
// that an integer cannot hold ends them quietly, while an error in what the user typed still
// shows. Either way the lookup table leaves key editing.
TEST_F(DataAwareTest, WendrithPassesNeverShowAPaddedValue) {
  TTable* customers = OpenTable("CUSTOMER");
  TTable* countries = OpenTable("COUNTRY", "ByNum");
  auto* combo = NewLookup<TDBIncLookupCombo>(customers, countries);
  combo->SetLookupDisplay("NUM;NAME");
  struct Case {
    bool wendrith;
    std::string keys;
    std::size_t errors;
    std::string text;
  };
  // 90 is the Solomon Islands' number, and none starts with 95: the 5 is refused.
  for (const Case& c : {Case{true, "95", 0, "90"}, Case{true, "9", 0, "90"}, Case{true, "2", 0, "20"},
                        Case{false, "x", 1, ""}}) {
    SCOPED_TRACE(c.keys);
    combo->SetWendrith(c.wendrith);
    Focus(combo);
    combo->SelectAll();
    log_.errors.clear();
    D().Type(c.keys);
    D().RunUntilIdle();
    EXPECT_EQ(log_.errors.size(), c.errors) << (log_.errors.empty() ? "" : log_.errors[0]);
    for (const std::string& e : log_.errors) EXPECT_EQ(e.find("000"), std::string::npos) << e;
    if (!c.text.empty()) EXPECT_EQ(combo->GetText(), c.text);
    EXPECT_EQ(countries->GetState(), dsBrowse);
    customers->Cancel();
  }
}

// A data value that the link field cannot hold (a country code looked up by number) shows its
// error, and the lookup table leaves the key editing the locate began.
TEST_F(DataAwareTest, ALocateThatCannotSetItsKeyLeavesKeyEditing) {
  TTable* customers = OpenTable("CUSTOMER");
  TTable* countries = OpenTable("COUNTRY", "ByNum");
  auto* combo = NewLookup<TDBIncLookupCombo>(customers, countries);
  combo->SetLinkIndex("ByNum");
  try {
    combo->SetLinkField("NUM");
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.GetMessage().find("'SE'"), std::string::npos) << e.GetMessage();
  }
  EXPECT_EQ(countries->GetState(), dsBrowse);
  EXPECT_EQ(countries->GetIndexName(), "ByNum");
  countries->Next();
  EXPECT_FALSE(countries->GetEOF());
}
// Showing the data value: OnCustomLocate replaces the positioning (and the validation), the
// value counts as found only when the record reached holds it exactly; after a keyed locate
// OnValidateLocate can refuse the record.
class TLocateHandlers : public TObject {
public:
  std::string goTo;  // the code the custom locate moves to ("" = the value itself)
  std::vector<std::string> asked;
  int validations = 0;
  bool refuse = false;
  void Custom(TObject*, TDataSet* d, const std::string& value) {
    asked.push_back(value);
    d->Locate("CODE", goTo.empty() ? value : goTo, TLocateOptions());
  }
  void Validate(TObject*, TDataSet*, const std::string&, bool& accept) {
    ++validations;
    if (refuse) accept = false;
  }
};

TEST_F(DataAwareTest, CustomLocateAndValidationDecideTheShownValue) {
  TTable* customers = OpenTable("CUSTOMER");
  TTable* countries = OpenTable("COUNTRY", "ByName");
  auto* combo = NewLookup<TDBIncLookupCombo>(customers, countries);
  TLocateHandlers h;
  combo->OnValidateLocate = {&h, &TLocateHandlers::Validate};
  struct Case {
    bool custom;
    std::string goTo;
    bool refuse;
    std::string shown;
    int validations;
  };
  // The second customer is Bruno Kehl, of DE.
  for (const Case& c : {Case{true, "", false, "Germany", 0}, Case{true, "FR", false, "", 0},
                        Case{true, "", true, "Germany", 0}, Case{false, "", false, "Germany", 1},
                        Case{false, "", true, "", 1}}) {
    SCOPED_TRACE((c.custom ? "custom " : "keyed ") + c.goTo + (c.refuse ? " refused" : ""));
    combo->OnCustomLocate = c.custom ? TSearchNotifyEvent(&h, &TLocateHandlers::Custom) : TSearchNotifyEvent();
    h.goTo = c.goTo;
    h.refuse = c.refuse;
    customers->First();
    h.asked.clear();
    h.validations = 0;
    customers->Next();
    D().RunUntilIdle();
    EXPECT_EQ(h.asked, c.custom ? std::vector<std::string>{"DE"} : std::vector<std::string>{});
    EXPECT_EQ(combo->GetText(), c.shown);
    EXPECT_GE(h.validations, c.validations);
    if (c.validations == 0) EXPECT_EQ(h.validations, 0);
    EXPECT_EQ(countries->GetIndexName(), "ByName");
  }
}

}  // namespace
