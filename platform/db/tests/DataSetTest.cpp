// The dataset state machine, the record-buffer window as data links see it, bookmarks,
// editing and its failures, events, calculated fields, filters and Locate/Lookup.
#include "DbTestSupport.h"

#include <rtl/DateTime.h>
#include <rtl/StringList.h>

#include <functional>
#include <vector>

using namespace dbtest;

namespace {

// A data link that records what it hears.
class RecordingLink : public TDataLink {
public:
  // Notifications are kept as text in the order they arrive, so a test can compare a whole
  // sequence at once.
  std::vector<std::string> log;

protected:
  void ActiveChanged() override { log.push_back(GetActive() ? "active" : "inactive"); }
  void DataSetChanged() override { log.push_back("changed"); }
  // The distance is how far the record window shifted, not how far the cursor moved. It is 0 for a
  // move inside the window.
  void DataSetScrolled(Integer distance) override { log.push_back("scrolled " + std::to_string(distance)); }
  void EditingChanged() override { log.push_back(GetEditing() ? "editing" : "not editing"); }
  // A null field means the whole record changed, and it is logged without a name.
  void RecordChanged(TField* field) override { log.push_back(field ? "record " + field->GetFieldName() : "record"); }
  void UpdateData() override { log.push_back("update"); }
};

class DataSetTest : public DbFixture {};

TEST_F(DataSetTest, StateMachineTransitions) {
  TTable* t = MakeItems(3);
  struct Case {
    const char* name;
    std::function<void()> action;
    TDataSetState expected;
  };
  // The cases form one chain on a single table, each starting in the state the previous one left.
  // Adding or reordering a case changes what the later ones start from. The first does nothing,
  // because MakeItems returns the table already open.
  std::vector<Case> cases = {
      {"open browses", [&] {}, dsBrowse},
      {"edit", [&] { t->Edit(); }, dsEdit},
      {"cancel edit", [&] { t->Cancel(); }, dsBrowse},
      {"insert", [&] { t->Insert(); }, dsInsert},
      {"cancel insert", [&] { t->Cancel(); }, dsBrowse},
      {"append", [&] { t->Append(); }, dsInsert},
      {"moving posts or cancels (nothing typed: cancel)", [&] { t->First(); }, dsBrowse},
      {"set key", [&] { t->SetKey(); }, dsSetKey},
      {"post key", [&] { t->Post(); }, dsBrowse},
      {"edit range start", [&] { t->EditRangeStart(); }, dsSetKey},
      {"cancel key", [&] { t->Cancel(); }, dsBrowse},
      {"edit then check browse mode with a change posts", [&] {
         t->Edit();
         t->FieldByName("Qty")->SetAsInteger(42);
         // The record was modified, so leaving edit mode this way saves it. The query after the
         // loop finds the 42 in the file.
         t->CheckBrowseMode();
       }, dsBrowse},
      {"close", [&] { t->Close(); }, dsInactive},
  };
  for (auto& c : cases) {
    c.action();
    EXPECT_EQ(t->GetState(), c.expected) << c.name;
  }
  // First() had gone back to the first row, so that is the row edited. The count of 3 shows that
  // neither the cancelled insert nor the untouched append left a row behind.
  EXPECT_EQ(Sql(file, "SELECT Qty FROM Items WHERE ID=1"), "42");
  EXPECT_EQ(Sql(file, "SELECT count(*) FROM Items"), "3");
}

// Event handlers bound to lambdas (events need an object and a member).
struct Handlers : TObject {
  // This callback may be left empty, since DataSetEvent tests it before calling. Filter() calls
  // onFilter without a test, so onFilter has to be set before the event is bound.
  std::function<void(TDataSet*)> onDataSet;
  std::function<void(TDataSet*, bool&)> onFilter;
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void DataSetEvent(TDataSet* ds) {
    if (log) log->push_back(tag);
    if (onDataSet) onDataSet(ds);
  }
  void Filter(TDataSet* ds, bool& accept) { onFilter(ds, accept); }
};

TEST_F(DataSetTest, CalculatedFieldsAndRecordFilter) {
  TTable* t = MakeItems(6);
  t->Close();
  // Persistent fields are created while the table is closed. Once they exist the dataset has just
  // these, so the field count after opening is 3.
  auto* id = new TIntegerField(owner.get());
  id->SetFieldName("ID");
  id->SetDataSet(t);
  auto* qty = new TSmallintField(owner.get());
  qty->SetFieldName("Qty");
  qty->SetDataSet(t);
  auto* twice = new TIntegerField(owner.get());
  twice->SetFieldName("Twice");
  twice->SetFieldKind(fkCalculated);
  twice->SetDataSet(t);
  Handlers calc, filter;
  // Qty equals the ID in these rows, so Twice is 2, 4, 6 and so on.
  calc.onDataSet = [&](TDataSet*) { twice->SetAsInteger(qty->GetAsInteger() * 2); };
  filter.onFilter = [&](TDataSet* ds, bool& accept) {
    EXPECT_EQ(ds->GetState(), dsFilter);
    // The calculated field has to be computed for each candidate before the filter sees it. Record
    // 2 gives 4 and passes, record 3 gives 6 and is rejected, which leaves 2, 4 and 6.
    accept = twice->GetAsInteger() % 4 == 0;  // reads the calculated field of the record under test
  };
  t->OnCalcFields = {&calc, &Handlers::DataSetEvent};
  t->OnFilterRecord = {&filter, &Handlers::Filter};
  t->Open();
  EXPECT_EQ(t->GetFieldCount(), 3);
  EXPECT_EQ(twice->GetAsInteger(), 2);
  t->SetFiltered(true);
  std::vector<int> seen;
  for (t->First(); !t->GetEOF(); t->Next()) seen.push_back(id->GetAsInteger());
  EXPECT_EQ(seen, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(t->GetRecordCount(), 3);
  t->SetFiltered(false);
  EXPECT_EQ(t->GetRecordCount(), 6);
  // A calculated field cannot be written outside OnCalcFields.
  EXPECT_THROW(twice->SetAsInteger(1), EDatabaseError);
  // A persistent string field must have the size of the table's field.
  t->Close();
  auto* name = new TStringField(owner.get());
  name->SetFieldName("Name");
  name->SetSize(5);
  name->SetDataSet(t);
  // The table's field has size 20, so size 5 is a mismatch. The failed open leaves the dataset
  // closed, and it opens normally once the size is corrected.
  EXPECT_THROW(t->Open(), EDatabaseError);
  EXPECT_FALSE(t->GetActive());
  name->SetSize(20);
  t->Open();
  EXPECT_EQ(name->GetAsString(), "Item01");
}

TEST_F(DataSetTest, FilterExpressions) {
  TTable* t = MakeItems(12);
  struct Case {
    const char* filter;
    TFilterOptions options;
    int count;
  };
  // With 12 rows, Item10, Item11 and Item12 match the trailing star. The match is case-sensitive
  // unless foCaseInsensitive is given, and with foNoPartialCompare the star no longer works as a
  // wildcard, so nothing matches.
  std::vector<Case> cases = {
      {"Qty > 10", {}, 2},
      {"Qty >= 3 and Qty <= 5", {}, 3},
      {"not (Qty < 11)", {}, 2},
      {"Name = 'Item1*'", {}, 3},
      {"Name = 'item1*'", {}, 0},
      {"Name = 'item1*'", {foCaseInsensitive}, 3},
      {"Name = 'Item1*'", {foNoPartialCompare}, 0},
      {"[Name] = 'Item07' or Qty = 1", {}, 2},
      {"Notes is null", {}, 12},
      {"Notes is not null", {}, 0},
      {"Price = 3", {}, 1},
  };
  for (auto& c : cases) {
    // Filtering is off while the options and the text change, so the expression takes effect only
    // when it is switched on below.
    t->SetFilterOptions(c.options);
    t->SetFilter(c.filter);
    t->SetFiltered(true);
    EXPECT_EQ(t->GetRecordCount(), c.count) << c.filter;
    t->SetFiltered(false);
  }
  // Malformed filters raise; they never filter as if true, and the old filter stays.
  t->SetFilterOptions({});
  t->SetFilter("Qty > 10");
  t->SetFiltered(true);
  for (const char* bad : {"Qty >", "Qty = 'unterminated", "Nope = 1", "(Qty = 1", "Qty = 1 Qty", "'a' = 'a'", "Qty # 2"}) {
    // While filtering is active a bad expression is rejected at the assignment. The count stays at
    // 2, the rows with Qty 11 and 12, because the earlier filter is still in force.
    EXPECT_THROW(t->SetFilter(bad), EDatabaseError) << bad;
    EXPECT_EQ(t->GetRecordCount(), 2) << bad;
  }
  t->SetFiltered(false);
  t->SetFilter("Qty >");
  // With filtering off the bad text was accepted by SetFilter, and the error comes only when the
  // filter is switched on. The dataset then stays unfiltered and shows all 12 rows.
  EXPECT_THROW(t->SetFiltered(true), EDatabaseError);
  EXPECT_FALSE(t->GetFiltered());
  EXPECT_EQ(t->GetRecordCount(), 12);
}

TEST_F(DataSetTest, ActiveRecordSwitchingReadsOtherBuffersWithoutEventsOrMoves) {
  TTable* t = MakeItems(10);
  TDataSource ds(nullptr);
  ds.SetDataSet(t);
  RecordingLink link;
  // The link asks for four buffers, and the dataset's own buffer count follows it.
  link.SetBufferCount(4);
  link.SetDataSource(&ds);
  t->First();
  ASSERT_EQ(t->GetBufferCount(), 4);
  EXPECT_EQ(link.GetRecordCount(), 4);
  EXPECT_EQ(link.GetActiveRecord(), 0);
  Handlers scroll;
  std::vector<std::string> events;
  scroll.log = &events;
  scroll.tag = "scroll";
  t->AfterScroll = {&scroll, &Handlers::DataSetEvent};
  // Attaching the link and calling First() may already have logged something, so the log starts
  // empty for the check that reading other buffers is silent.
  link.log.clear();
  TField* name = t->FieldByName("Name");
  std::vector<std::string> shown;
  for (Integer r = 0; r < link.GetRecordCount(); ++r) {
    link.SetActiveRecord(r);
    shown.push_back(name->GetAsString());
  }
  // Slot 0 is the record the cursor really stands on, so the active record is put back there
  // before the dataset moves again.
  link.SetActiveRecord(0);
  EXPECT_EQ(shown, (std::vector<std::string>{"Item01", "Item02", "Item03", "Item04"}));
  EXPECT_TRUE(link.log.empty());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(t->GetRecNo(), 1);

  // Moving inside the window scrolls nothing; past its end the window shifts by one.
  t->MoveBy(3);
  // The move goes from record 1 to record 4, the last slot of a window that still covers 1 to 4.
  EXPECT_EQ(link.GetActiveRecord(), 3);
  EXPECT_EQ(link.log.back(), "scrolled 0");
  t->Next();
  // Record 5 lies just past the window, which now covers 2 to 5. The cursor stays in slot 3 while
  // the contents move up by one.
  EXPECT_EQ(link.GetActiveRecord(), 3);
  EXPECT_EQ(link.log.back(), "scrolled 1");
  link.SetActiveRecord(0);
  EXPECT_EQ(name->GetAsString(), "Item02");
  link.SetActiveRecord(3);
  EXPECT_EQ(name->GetAsString(), "Item05");
  // Backwards to before the window's start.
  t->MoveBy(-4);
  // Four back from record 5 is record 1, one before the window's start at 2, so the window shifts
  // by -1 and not by -4.
  EXPECT_EQ(name->GetAsString(), "Item01");
  EXPECT_EQ(link.GetActiveRecord(), 0);
  EXPECT_EQ(link.log.back(), "scrolled -1");
  t->Last();
  EXPECT_TRUE(t->GetEOF());
  EXPECT_EQ(link.GetActiveRecord(), 3);
  link.SetActiveRecord(0);
  // After Last() the window covers records 7 to 10.
  EXPECT_EQ(name->GetAsString(), "Item07");
  link.SetActiveRecord(3);
  EXPECT_EQ(name->GetAsString(), "Item10");
  // Growing the window fills it from the records before the active one.
  link.SetBufferCount(6);
  EXPECT_EQ(link.GetRecordCount(), 6);
  // No records follow the active one, so the two new slots are filled from in front. The window
  // becomes 5 to 10 and the active slot moves from 3 to 5.
  EXPECT_EQ(link.GetActiveRecord(), 5);
  EXPECT_EQ(name->GetAsString(), "Item10");
  link.SetActiveRecord(0);
  EXPECT_EQ(name->GetAsString(), "Item05");
  link.SetActiveRecord(5);
  link.SetBufferCount(2);
  // Shrinking keeps the active record inside the window. Records 9 and 10 remain, with the cursor
  // in slot 1.
  EXPECT_EQ(link.GetActiveRecord(), 1);
  EXPECT_EQ(name->GetAsString(), "Item10");
  link.SetDataSource(nullptr);
}

TEST_F(DataSetTest, NavigationAndBufferWindowEdges) {
  TTable* t = MakeItems(5);
  EXPECT_TRUE(t->GetBOF());
  // MoveBy returns the number of records actually passed. It is 0 at the start, and a request for
  // 10 from the first of five rows gives 4.
  EXPECT_EQ(t->MoveBy(-1), 0);
  EXPECT_EQ(t->MoveBy(10), 4);
  EXPECT_TRUE(t->GetEOF());
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 5);
  EXPECT_EQ(t->GetRecNo(), 5);
  t->SetRecNo(2);
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 2);
  EXPECT_EQ(t->GetRecordCount(), 5);
  // The loop below needs no Next(), because each Delete() puts the cursor on the record that
  // followed. Deleting the last remaining one sets EOF and ends it.
  t->First();
  while (!t->GetEOF()) t->Delete();
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_TRUE(t->GetBOF() && t->GetEOF());
  EXPECT_EQ(Sql(file, "SELECT count(*) FROM Items"), "0");
  EXPECT_THROW(t->Delete(), EDatabaseError);
  // Edit on an empty dataset inserts.
  t->Edit();
  EXPECT_EQ(t->GetState(), dsInsert);
  t->Cancel();
}

TEST_F(DataSetTest, BookmarksAndVanishedRecords) {
  TTable* t = MakeItems(5);
  t->MoveBy(2);
  TBookmark bm = t->GetBookmark();
  ASSERT_FALSE(bm.empty());
  t->Last();
  t->GotoBookmark(bm);
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 3);
  EXPECT_TRUE(t->BookmarkValid(bm));
  t->Next();
  TBookmark later = t->GetBookmark();
  // Bookmarks compare by position in the table, so the one for ID 3 sorts before the one for ID 4.
  EXPECT_LT(t->CompareBookmarks(bm, later), 0);
  // Another program deletes the record: the bookmark raises instead of landing elsewhere.
  EXPECT_EQ(Sql(file, "DELETE FROM Items WHERE ID=3; SELECT changes()"), "1");
  EXPECT_FALSE(t->BookmarkValid(bm));
  EXPECT_THROW(t->GotoBookmark(bm), EDBEngineError);
  // The failed jump leaves the cursor on ID 4, and Refresh() keeps it there after the deleted row
  // has dropped out.
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 4);
  t->Refresh();
  EXPECT_EQ(t->GetRecordCount(), 4);
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 4);
}

TEST_F(DataSetTest, EventsFireInOrder) {
  TTable* t = MakeItems(2);
  std::vector<std::string> log;
  std::vector<std::unique_ptr<Handlers>> hs;
  // Each event gets its own handler object with its own tag. The event stores a plain pointer to
  // it, so the objects live behind unique_ptr, where their addresses survive growth of the vector.
  auto bind = [&](TDataSetNotifyEvent& ev, const char* tag) {
    hs.push_back(std::make_unique<Handlers>());
    hs.back()->log = &log;
    hs.back()->tag = tag;
    ev = {hs.back().get(), &Handlers::DataSetEvent};
  };
  bind(t->BeforeInsert, "BeforeInsert");
  bind(t->AfterInsert, "AfterInsert");
  bind(t->OnNewRecord, "OnNewRecord");
  bind(t->BeforePost, "BeforePost");
  bind(t->AfterPost, "AfterPost");
  bind(t->BeforeEdit, "BeforeEdit");
  bind(t->AfterEdit, "AfterEdit");
  bind(t->BeforeCancel, "BeforeCancel");
  bind(t->AfterCancel, "AfterCancel");
  bind(t->BeforeDelete, "BeforeDelete");
  bind(t->AfterDelete, "AfterDelete");
  bind(t->BeforeScroll, "BeforeScroll");
  bind(t->AfterScroll, "AfterScroll");
  bind(t->BeforeClose, "BeforeClose");
  bind(t->AfterClose, "AfterClose");
  bind(t->BeforeOpen, "BeforeOpen");
  bind(t->AfterOpen, "AfterOpen");
  hs.back()->onDataSet = nullptr;
  t->Insert();
  t->FieldByName("ID")->SetAsInteger(10);
  t->Post();
  t->Edit();
  t->Cancel();
  t->Delete();
  t->Close();
  t->Open();
  // The scroll pair sits inside the insert, delete and open pairs, and OnNewRecord comes before
  // AfterInsert. Posting, editing and cancelling an edit fire no scroll events, since the cursor
  // stays on the same record.
  std::vector<std::string> want = {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                   "BeforePost",   "AfterPost",    "BeforeEdit",  "AfterEdit",   "BeforeCancel",
                                   "AfterCancel",  "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll",
                                   "BeforeClose",  "AfterClose",   "BeforeOpen",  "BeforeScroll", "AfterScroll",
                                   "AfterOpen"};
  EXPECT_EQ(log, want);
}

TEST_F(DataSetTest, FailedPostLeavesTheRowAsItWas) {
  TTable* t = MakeItems(3);
  t->Next();
  t->Edit();
  // The table stands on row 2, so this gives it a key that row 1 already holds. The assignment
  // itself is accepted, and the clash appears only at Post().
  t->FieldByName("ID")->SetAsInteger(1);  // the primary key of the first row
  t->FieldByName("Name")->SetAsString("Clash");
  try {
    t->Post();
    FAIL() << "a key violation must raise";
  } catch (const EDBEngineError& e) {
    EXPECT_EQ(e.GetErrors(0)->GetErrorCode(), DBIERR_KEYVIOL);
    // The message has to carry the database's own text about the violated constraint, not just the
    // error code.
    EXPECT_NE(e.GetMessage().find("UNIQUE"), std::string::npos) << e.GetMessage();
  }
  // The failed post stays in edit state with the typed values, so the caller can correct them or
  // cancel. Cancel() then brings back the stored row.
  EXPECT_EQ(t->GetState(), dsEdit);
  t->Cancel();
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "Item02");
  EXPECT_EQ(Sql(file, "SELECT ID, Name FROM Items ORDER BY ID"), "1|Item01\n2|Item02\n3|Item03");
  // A required field left blank is refused before anything is written.
  t->Append();
  t->FieldByName("Name")->SetAsString("NoID");
  // ID was never assigned and is required. The record stays pending after the error, so the
  // Cancel() that follows is needed to drop it.
  EXPECT_THROW(t->Post(), EDatabaseError);
  t->Cancel();
  EXPECT_EQ(Sql(file, "SELECT count(*) FROM Items"), "3");
}

TEST_F(DataSetTest, DisableControlsIsNestedAndReportsOnceAtTheEnd) {
  TTable* t = MakeItems(5);
  TDataSource ds(nullptr);
  ds.SetDataSet(t);
  RecordingLink link;
  link.SetDataSource(&ds);
  link.log.clear();
  t->DisableControls();
  t->DisableControls();
  t->Next();
  t->Edit();
  // This matches the inner of two DisableControls() calls. Notifications stay held back until the
  // outer call is matched as well.
  t->EnableControls();
  t->Next();
  EXPECT_TRUE(link.log.empty());
  t->EnableControls();
  // Two moves and an edit reduce to one "changed". The cursor went from ID 1 to 3, and the second
  // Next() also ended the edit.
  EXPECT_EQ(link.log, (std::vector<std::string>{"changed"}));
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 3);
  link.SetDataSource(nullptr);
}

TEST_F(DataSetTest, FieldDataLinkFollowsFieldAndEditing) {
  TTable* t = MakeItems(3);
  TDataSource ds(nullptr);
  ds.SetDataSet(t);
  TFieldDataLink link;
  struct Counter : TObject {
    int data = 0, editing = 0, update = 0;
    TFieldDataLink* link = nullptr;
    void Data(TObject*) { ++data; }
    void Editing(TObject*) { ++editing; }
    // This plays the part of a control that hands over its typed text when the link asks for it.
    void Update(TObject*) {
      ++update;
      link->GetField()->SetAsString("Typed");
    }
  } c;
  c.link = &link;
  link.OnDataChange = {&c, &Counter::Data};
  link.OnEditingChange = {&c, &Counter::Editing};
  link.OnUpdateData = {&c, &Counter::Update};
  link.SetDataSource(&ds);
  link.SetFieldName("Name");
  ASSERT_NE(link.GetField(), nullptr);
  EXPECT_TRUE(link.CanModify());
  // How many data notifications came during set-up is not fixed, so the test only requires the
  // count to rise after the move.
  int before = c.data;
  t->Next();
  EXPECT_GT(c.data, before);
  EXPECT_TRUE(link.Edit());
  EXPECT_EQ(t->GetState(), dsEdit);
  EXPECT_TRUE(link.GetEditing());
  // Modified() tells the link that the control holds text not yet in the field. Post() then asks
  // for it once through OnUpdateData, before the row is written.
  link.Modified();
  t->Post();
  EXPECT_EQ(c.update, 1);
  EXPECT_EQ(Sql(file, "SELECT Name FROM Items WHERE ID=2"), "Typed");
  // AutoEdit off: the link cannot start editing by itself.
  ds.SetAutoEdit(false);
  EXPECT_FALSE(link.Edit());
  EXPECT_EQ(t->GetState(), dsBrowse);
  t->FieldByName("Name")->SetReadOnly(true);
  EXPECT_FALSE(link.CanModify());
  link.SetDataSource(nullptr);
}

TEST_F(DataSetTest, LocateAndLookup) {
  TTable* t = MakeItems(12);
  EXPECT_TRUE(t->Locate("Name", Variant("item07"), TLocateOptions{loCaseInsensitive}));
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 7);
  // The same text without the case option does not match "Item07", and the cursor stays where the
  // previous search put it.
  EXPECT_FALSE(t->Locate("Name", Variant("item07"), TLocateOptions()));
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 7);
  // A partial key matches from the start of the value, so "Item1" skips Item01 to Item09 and stops
  // at Item10.
  EXPECT_TRUE(t->Locate("Name", Variant("Item1"), TLocateOptions{loPartialKey}));
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 10);
  // With several fields the values come as an array, one for each name in the same order.
  EXPECT_TRUE(t->Locate("Name;Qty", VarArrayOf({"ITEM11", 11}), TLocateOptions{loCaseInsensitive}));
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 11);
  EXPECT_THROW(t->Locate("Missing", Variant(1), TLocateOptions()), EDatabaseError);
  // Lookup does not move.
  Variant v = t->Lookup("ID", Variant(3), "Name;Qty");
  ASSERT_TRUE(v.IsArray());
  EXPECT_EQ(v[0].AsString(), "Item03");
  EXPECT_EQ(v[1].AsInteger(), 3);
  EXPECT_TRUE(t->Lookup("ID", Variant(99), "Name").IsNull());
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 11);
  t->Next();
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 12);
}

TEST_F(DataSetTest, FieldKindsRoundTripThroughTheFile) {
  TTable t(owner.get());
  t.SetDatabaseName(dir);
  // The extension is not part of the stored name, so the queries below refer to plain Kinds.
  t.SetTableName("Kinds.DB");
  auto* defs = t.GetFieldDefs();
  defs->Add("Auto", ftAutoInc);
  defs->Add("S", ftString, 8);
  defs->Add("Small", ftSmallint);
  defs->Add("W", ftWord);
  defs->Add("B", ftBoolean);
  defs->Add("F", ftFloat);
  defs->Add("C", ftCurrency);
  defs->Add("N", ftBCD, 4);
  defs->Add("D", ftDate);
  defs->Add("T", ftTime);
  defs->Add("DT", ftDateTime);
  defs->Add("By", ftBytes, 4);
  defs->Add("VB", ftVarBytes, 6);
  defs->Add("G", ftGraphic);
  t.GetIndexDefs()->Add("", "Auto", TIndexOptions{ixPrimary});
  t.CreateTable();
  t.Open();
  t.Append();
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // \xDF escape. The field holds 8 characters, so the text is cut to "Grüße lo".
  t.FieldByName("S")->SetAsString("Gr\xFC\xDF" "e long text");
  t.FieldByName("Small")->SetAsInteger(-12);
  t.FieldByName("W")->SetAsInteger(65535);
  t.FieldByName("B")->SetAsBoolean(true);
  t.FieldByName("F")->SetAsFloat(2.5);
  t.FieldByName("C")->SetAsCurrency(Currency(12.34));
  t.FieldByName("N")->SetAsString("1234.5678");
  t.FieldByName("D")->SetAsDateTime(EncodeDate(1999, 12, 31));
  t.FieldByName("T")->SetAsDateTime(EncodeTime(13, 45, 30, 250));
  t.FieldByName("DT")->SetAsDateTime(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 0));
  t.FieldByName("By")->SetAsString(std::string("\x01\x02\x03\x04", 4));
  t.FieldByName("VB")->SetAsString("abc");
  // 40000 is above the 32767 a smallint can hold, and "x" is not a number. Both assignments fail
  // before they change the field, so -12 and 65535 are what Post() writes.
  EXPECT_THROW(t.FieldByName("Small")->SetAsInteger(40000), EDatabaseError);
  EXPECT_THROW(t.FieldByName("W")->SetAsString("x"), EDatabaseError);
  t.Post();
  EXPECT_EQ(t.FieldByName("Auto")->GetAsInteger(), 1);
  // The outside view shows the stored forms: text in UTF-8, dates and times as ISO text, true as 1
  // and the byte fields as raw bytes.
  EXPECT_EQ(Sql(file, "SELECT Auto, S, Small, W, B, F, C, N, D, T, DT, hex(By), hex(VB), G IS NULL FROM Kinds"),
            "1|Gr\xC3\xBC\xC3\x9F" "e lo|-12|65535|1|2.5|12.34|1234.5678|1999-12-31|13:45:30.250|2024-02-29 23:59:59|01020304|616263|1");
  EXPECT_EQ(Sql(file, "SELECT tabletype FROM __dbe_tables WHERE name='Kinds'"), "PALVRIN");
  // Reopening makes the checks below read values from the file and not from the buffer that was
  // just posted.
  t.Close();
  t.Open();
  EXPECT_EQ(t.FieldByName("S")->GetAsString(), "Gr\xFC\xDF" "e lo");
  EXPECT_EQ(t.FieldByName("Small")->GetAsInteger(), -12);
  EXPECT_EQ(t.FieldByName("W")->GetAsInteger(), 65535);
  EXPECT_TRUE(t.FieldByName("B")->GetAsBoolean());
  EXPECT_EQ(t.FieldByName("B")->GetText(), "True");
  EXPECT_DOUBLE_EQ(t.FieldByName("F")->GetAsFloat(), 2.5);
  EXPECT_EQ(t.FieldByName("C")->GetAsCurrency(), Currency(12.34));
  EXPECT_EQ(t.FieldByName("N")->GetAsString(), "1234.5678");
  EXPECT_EQ(t.FieldByName("D")->GetAsDateTime(), EncodeDate(1999, 12, 31));
  // Times are fractions of a day in floating point, so they are compared with a tolerance. 1e-9 of
  // a day is about 0.09 milliseconds, well below the 250 milliseconds stored here.
  EXPECT_NEAR(t.FieldByName("T")->GetAsDateTime(), EncodeTime(13, 45, 30, 250), 1e-9);
  EXPECT_NEAR(t.FieldByName("DT")->GetAsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 0), 1e-8);
  EXPECT_EQ(t.FieldByName("By")->GetAsString(), std::string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(t.FieldByName("VB")->GetAsString(), "abc");
  EXPECT_TRUE(t.FieldByName("G")->IsNull());
  EXPECT_TRUE(dynamic_cast<TGraphicField*>(t.FieldByName("G")));
  EXPECT_TRUE(dynamic_cast<TAutoIncField*>(t.FieldByName("Auto")));
  EXPECT_EQ(t.FieldByName("S")->GetSize(), 8);
  EXPECT_EQ(t.FieldByName("Small")->GetAlignment(), taRightJustify);
  // Field numbers count from 1 in the order of the definitions, and N was the eighth to be added.
  EXPECT_EQ(t.FieldByName("N")->GetFieldNo(), 8);
  // Text, display formats and OnGetText.
  auto* f = static_cast<TFloatField*>(t.FieldByName("F"));
  f->SetDisplayFormat("0.00");
  EXPECT_EQ(f->GetDisplayText(), "2.50");
  EXPECT_EQ(f->GetText(), "2.50");  // without an EditFormat editing shows the DisplayFormat too
  f->SetEditFormat("0.000");
  EXPECT_EQ(f->GetText(), "2.500");
  EXPECT_TRUE(f->IsValidChar('5'));
  EXPECT_FALSE(f->IsValidChar('x'));
  t.Edit();
  // Empty text clears a numeric field to null. It does not become zero and does not raise.
  t.FieldByName("Small")->SetText("");
  EXPECT_TRUE(t.FieldByName("Small")->IsNull());
  t.FieldByName("Small")->SetAsVariant(Variant(7));
  EXPECT_EQ(t.FieldByName("Small")->GetValue().AsInteger(), 7);
  t.Post();
  EXPECT_EQ(Sql(file, "SELECT Small FROM Kinds"), "7");
}

TEST_F(DataSetTest, FieldEventsValidationAndDataSourceEvents) {
  TTable* t = MakeItems(2);
  TField* qty = t->FieldByName("Qty");
  TField* name = t->FieldByName("Name");
  struct Events : TObject {
    std::vector<std::string> log;
    // The handler already sees the new value when it asks the field. Raising here stops the
    // assignment before the record is touched and before OnChange fires.
    void Validate(TField* f) {
      log.push_back("validate " + IntToStr(f->GetAsInteger()));
      if (f->GetAsInteger() < 0) DatabaseError("Quantity must not be negative");
    }
    void Change(TField* f) { log.push_back("change " + f->GetAsString()); }
    void GetText(TField* f, std::string& text, bool display) { text = (display ? "#" : "") + f->GetAsString(); }
    // The upper-cased text is stored with SetAsString, because SetText on the same field would
    // come back into this handler.
    void SetText(TField* f, const std::string& text) { f->SetAsString(UpperCase(text)); }
    void State(TObject*) { log.push_back("state"); }
    void Data(TObject*, TField* f) { log.push_back(f ? "data " + f->GetFieldName() : "data"); }
  } ev;
  qty->OnValidate = {&ev, &Events::Validate};
  qty->OnChange = {&ev, &Events::Change};
  name->OnGetText = {&ev, &Events::GetText};
  name->OnSetText = {&ev, &Events::SetText};
  TDataSource src(nullptr);
  src.OnStateChange = {&ev, &Events::State};
  src.OnDataChange = {&ev, &Events::Data};
  src.SetDataSet(t);
  // Attaching the source has already logged events, and the sequence compared below starts with
  // Edit().
  ev.log.clear();
  t->Edit();
  qty->SetAsInteger(5);
  EXPECT_THROW(qty->SetAsInteger(-1), EDatabaseError);
  EXPECT_EQ(qty->GetAsInteger(), 5);  // the rejected value never reached the record
  name->SetText("abc");
  EXPECT_EQ(name->GetAsString(), "ABC");
  EXPECT_EQ(name->GetDisplayText(), "#ABC");
  EXPECT_EQ(name->GetText(), "ABC");
  t->Post();
  // Edit() gives the first "state" and "data". The accepted 5 is validated, reported as changed
  // and then passed to the data source, while -1 stops after validation. Name has no validate or
  // change handler, so it adds only "data Name", and Post() gives the final pair.
  EXPECT_EQ(ev.log, (std::vector<std::string>{"state", "data", "validate 5", "change 5", "data Qty", "validate -1",
                                               "data Name", "state", "data"}));
  EXPECT_EQ(Sql(file, "SELECT Qty, Name FROM Items WHERE ID=1"), "5|ABC");
  // Presentation properties.
  EXPECT_EQ(name->GetDisplayLabel(), "Name");
  name->SetDisplayLabel("Item name");
  EXPECT_EQ(name->GetDisplayName(), "Item name");
  EXPECT_EQ(name->GetDisplayWidth(), 20);
  EXPECT_EQ(qty->GetIndex(), 2);
  // Moving the field changes its place in the dataset's list only.
  qty->SetIndex(0);
  EXPECT_EQ(t->GetFields()->GetField(0), qty);
  EXPECT_EQ(qty->GetFieldNo(), 3);  // the field number stays that of the record
  src.SetDataSet(nullptr);
}

}  // namespace

// A closed dataset names the columns its cursor would have (a designer lists them before
// anything is opened), read without opening it: no events, no state change, nothing heard by
// its data links. Persistent fields are named instead when it has them.
TEST_F(DataSetTest, AClosedDatasetNamesItsColumnsWithoutOpening) {
  // The table is made by the sqlite3 tool, not by CreateTable(), so its columns can be learned
  // only from the file.
  ASSERT_EQ(Sql(file, "CREATE TABLE Made(Code VARCHAR(4) PRIMARY KEY, Title VARCHAR(30), Amount INTEGER);"), "");
  std::vector<std::string> log;
  Handlers before, after;
  before.log = after.log = &log;
  before.tag = "BeforeOpen";
  after.tag = "AfterOpen";
  TDataSource ds(nullptr);
  RecordingLink link;
  link.SetDataSource(&ds);
  // The helper returns the column names as one comma-separated string and works for both dataset
  // kinds.
  auto names = [](TDataSet* d) {
    TStringList list;
    d->GetFieldNames(&list);
    return list.GetCommaText();
  };

  struct Case {
    // An entry with a table name is tested as a TTable, and one with an empty name runs its SQL as
    // a TQuery.
    std::string table, sql, want;
  };
  for (const Case& c : {Case{"Made", "", "Code,Title,Amount"},
                        Case{"", "SELECT Amount, Title FROM Made WHERE Amount > 3", "Amount,Title"}}) {
    std::unique_ptr<TDBDataSet> d;
    if (!c.table.empty()) {
      auto* t = new TTable(nullptr);
      t->SetTableName(c.table);
      d.reset(t);
    } else {
      auto* q = new TQuery(nullptr);
      q->GetSQL()->SetText(c.sql);
      d.reset(q);
    }
    d->SetDatabaseName(dir);
    d->BeforeOpen = {&before, &Handlers::DataSetEvent};
    d->AfterOpen = {&after, &Handlers::DataSetEvent};
    ds.SetDataSet(d.get());
    // Attaching the data source may have notified the link, so its log is cleared before the
    // silence check.
    link.log.clear();
    EXPECT_EQ(names(d.get()), c.want) << c.sql;
    EXPECT_EQ(names(d.get()), c.want) << "asked again";
    EXPECT_FALSE(d->GetActive());
    EXPECT_EQ(d->GetState(), dsInactive);
    EXPECT_EQ(d->GetFieldCount(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(link.log.empty());
    // It opens as before, and open it names the same fields.
    d->Open();
    EXPECT_EQ(names(d.get()), c.want);
    d->Close();
    // The dataset is destroyed at the end of this pass while ds lives on, so it is detached first.
    ds.SetDataSet(nullptr);
    // Opening fired both events, and the next pass expects an empty log.
    log.clear();
  }

  // Persistent fields are the dataset's fields, open or closed.
  auto* t = new TTable(owner.get());
  t->SetDatabaseName(dir);
  t->SetTableName("Made");
  auto* title = new TStringField(owner.get());
  title->SetFieldName("Title");
  title->SetSize(30);
  title->SetDataSet(t);
  // Only the persistent field is named, although the table has three columns.
  EXPECT_EQ(names(t), "Title");

  // A table that is not there: the engine's error, and an earlier list is not mixed in.
  TTable missing(nullptr);
  missing.SetDatabaseName(dir);
  missing.SetTableName("Nowhere");
  TStringList list;
  // This entry has to be gone after the failed call, which shows that the list is emptied even
  // when the columns cannot be read.
  list.Add("stale");
  try {
    missing.GetFieldNames(&list);
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.GetMessage().find("Nowhere"), std::string::npos) << e.GetMessage();
  }
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_FALSE(missing.GetActive());
  // Asking for the names of a missing table must not create it in the file.
  EXPECT_EQ(Sql(file, "SELECT name FROM sqlite_master WHERE name = 'Nowhere'"), "");
}
