// What the incremental-search combos ask of the engine and the datasets: index orders kept
// across switches, a range that survives an index switch, engine record filters on a
// dataset's cursor, parameters filled from native values, and data-link records.
#include "DbTestSupport.h"

#include <rtl/DateTime.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

using namespace dbtest;

namespace {

// Names walks the dataset itself, so a range or filter in force decides what it returns, and it
// leaves the dataset at the end. A test that needs a current record afterwards has to call First
// or search again.
class SearchSupportTest : public DbFixture {
protected:
  std::vector<std::string> Names(TDataSet* d) {
    std::vector<std::string> r;
    d->First();
    while (!d->GetEOF()) {
      r.push_back(d->FieldByName("Name")->GetAsString());
      d->Next();
    }
    return r;
  }
};

// Qty reversed against Name, so the two indexes order the rows differently.
TTable* Reversed(TTable* t, int n) {
  // With n = 6, ID 1 gets Qty 6 and ID 6 gets Qty 1. The loop relies on Qty not being part of the
  // active index: a Post that changed the active key would move the record, and Next could then
  // skip or repeat records.
  t->First();
  while (!t->GetEOF()) {
    t->Edit();
    t->FieldByName("Qty")->SetAsInteger(n + 1 - t->FieldByName("ID")->GetAsInteger());
    t->Post();
    t->Next();
  }
  return t;
}

TEST_F(SearchSupportTest, SwitchingBackAndForthKeepsEachOrderAndSeesWrites) {
  TTable* t = Reversed(MakeItems(6), 6);
  t->AddIndex("ByQty", "Qty", TIndexOptions());
  t->Close();
  t->Open();
  const std::vector<std::string> byName{"Item01", "Item02", "Item03", "Item04", "Item05", "Item06"};
  const std::vector<std::string> byQty{"Item06", "Item05", "Item04", "Item03", "Item02", "Item01"};
  // Rounds after the first return to orders already used, so one index's order leaking into the
  // other would show in the names.
  for (int round = 0; round < 3; ++round) {
    t->SetIndexName("ByQty");
    EXPECT_EQ(Names(t), byQty);
    t->SetIndexName("ByName");
    EXPECT_EQ(Names(t), byName);
  }
  // A write while on ByName must reach the ByQty order built earlier.
  ASSERT_TRUE(t->Locate("Name", "Item03", TLocateOptions()));
  t->Edit();
  // 100 is above the reversed quantities 1 to 6, so Item03 goes from fourth place in ByQty to
  // last.
  t->FieldByName("Qty")->SetAsInteger(100);
  t->Post();
  t->SetIndexName("ByQty");
  EXPECT_EQ(Names(t), (std::vector<std::string>{"Item06", "Item05", "Item04", "Item02", "Item01", "Item03"}));
  // A record written by another program appears after Refresh in both orders.
  Sql(file, "INSERT INTO Items (ID, Name, Qty) VALUES (7, 'Item00', 0)");
  t->Refresh();
  // Qty 0 and the name Item00 both sort lowest, so one record can prove both orders.
  EXPECT_EQ(Names(t).front(), "Item00");
  t->SetIndexName("ByName");
  EXPECT_EQ(Names(t).front(), "Item00");
  t->SetIndexName("");
  // By ID the same record comes last, as 7 is the highest ID.
  EXPECT_EQ(Names(t).back(), "Item00");
}

TEST_F(SearchSupportTest, RangeSurvivesAnIndexSwitchAndComesBackWithApplyRange) {
  TTable* t = MakeItems(9);
  t->SetIndexName("ByName");
  EXPECT_EQ(t->GetRangeStartFieldCount(), 0);
  // Both ends are inclusive: Item03, Item04 and Item05. The start field count reflects the one key
  // value given.
  t->SetRange({"Item03"}, {"Item05"});
  EXPECT_EQ(t->GetRecordCount(), 3);
  EXPECT_EQ(t->GetRangeStartFieldCount(), 1);
  EXPECT_EQ(t->GetState(), dsBrowse);

  t->SetIndexFieldNames("ID");  // the range is lifted from the cursor, not forgotten
  EXPECT_EQ(t->GetRecordCount(), 9);
  EXPECT_EQ(t->GetRangeStartFieldCount(), 1);
  t->SetIndexName("ByName");
  // The result tells whether a range was in force on the cursor: false here, true once ApplyRange
  // has set it again.
  EXPECT_FALSE(t->ResetCursorRange());  // nothing applied since the switch
  t->ApplyRange();
  EXPECT_EQ(Names(t), (std::vector<std::string>{"Item03", "Item04", "Item05"}));
  EXPECT_TRUE(t->ResetCursorRange());
  // ResetCursorRange acts on the cursor, so the dataset is resynced before its records are
  // counted. The bounds are kept, which lets the next ApplyRange bring back the three records;
  // CancelRange drops them and the field count returns to 0.
  t->Resync(TResyncMode());
  EXPECT_EQ(t->GetRecordCount(), 9);
  t->ApplyRange();
  EXPECT_EQ(t->GetRecordCount(), 3);
  t->CancelRange();
  EXPECT_EQ(t->GetRangeStartFieldCount(), 0);
  EXPECT_EQ(t->GetRecordCount(), 9);
}

// An engine filter installed on a dataset's own cursor (as the lookup combo does) governs
// First/Next and the records a grid's link buffers hold, together with Filter.
int gRejectQtyBelow = 0;
// Decides on the candidate in rec, which need not be the dataset's current record; the table
// passed as client only supplies the handle and field number. DbiGetField writes the native value
// into v, so v's type has to match Qty's native size. Returning 1 keeps the record, 0 skips it.
SmallInt QtyFilter(std::uintptr_t client, pBYTE rec, LongInt) {
  auto* t = reinterpret_cast<TTable*>(client);
  TField* f = t->FieldByName("Qty");
  SmallInt v = 0;
  bool blank = false;
  DbiGetField(t->GetHandle(), static_cast<Word>(f->GetFieldNo()), rec, reinterpret_cast<pBYTE>(&v), &blank);
  return v >= gRejectQtyBelow ? 1 : 0;
}

TEST_F(SearchSupportTest, EngineFilterOnTheCursorGovernsMovesAndLinkBuffersBesideFilter) {
  TTable* t = MakeItems(8);
  TDataSource ds(owner.get());
  ds.SetDataSet(t);
  TDataLink link;
  link.SetBufferCount(5);
  link.SetDataSource(&ds);
  gRejectQtyBelow = 4;
  hDBIFilter filter = nullptr;
  // The table's address travels as the client value, so the table must outlive the filter. The
  // filter takes effect only when activated.
  Check(DbiAddFilter(t->GetHandle(), reinterpret_cast<std::uintptr_t>(t), 1, false, nullptr, QtyFilter, &filter));
  DbiActivateFilter(t->GetHandle(), filter);
  t->First();
  EXPECT_EQ(Names(t), (std::vector<std::string>{"Item04", "Item05", "Item06", "Item07", "Item08"}));
  t->First();
  EXPECT_EQ(link.GetRecordCount(), 5);
  t->SetFilter("Qty <> 6");
  t->SetFiltered(true);
  // A record must pass both filters: Qty >= 4 leaves Item04 to Item08, then the expression drops
  // Item06. The link, with room for five, therefore holds four.
  EXPECT_EQ(Names(t), (std::vector<std::string>{"Item04", "Item05", "Item07", "Item08"}));
  t->First();
  EXPECT_EQ(link.GetRecordCount(), 4);
  t->SetFiltered(false);
  DbiDeactivateFilter(t->GetHandle(), filter);
  EXPECT_EQ(DbiDropFilter(t->GetHandle(), filter), DBIERR_NONE);
  t->First();
  EXPECT_EQ(Names(t).size(), 8u);
  link.SetDataSource(nullptr);
}

TEST_F(SearchSupportTest, LinkActiveRecordSetOutsidePaintingIsWhatFieldsBookmarksAndMovesUse) {
  TTable* t = MakeItems(6);
  TDataSource ds(owner.get());
  ds.SetDataSet(t);
  TDataLink link;
  link.SetBufferCount(4);
  link.SetDataSource(&ds);
  t->First();
  ASSERT_EQ(link.GetRecordCount(), 4);
  int saved = link.GetActiveRecord();
  // Chooses which of the link's four buffered records the fields read; index 2 counts from Item01,
  // giving Item03.
  link.SetActiveRecord(2);
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "Item03");
  TBookmark b = t->GetBookmark();
  link.SetActiveRecord(saved);
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "Item01");
  // The bookmark was taken while index 2 was active, so it leads to Item03 although Item01 is
  // active again.
  t->GotoBookmark(b);
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "Item03");
  t->First();
  link.SetActiveRecord(1);
  // Index 1 is Item02, so one step reaches Item03; counting from Item01 would have given Item02.
  link.MoveBy(1);  // from the record made active
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "Item03");
  link.SetDataSource(nullptr);
}

TEST_F(SearchSupportTest, ParamTakesNativeValuesOfEveryKindFromDbiGetField) {
  TTable* t = new TTable(owner.get());
  t->SetDatabaseName(dir);
  t->SetTableName("Kinds");
  t->GetFieldDefs()->Add("S", ftString, 300);
  t->GetFieldDefs()->Add("I", ftInteger);
  t->GetFieldDefs()->Add("W", ftSmallint);
  t->GetFieldDefs()->Add("B", ftBoolean);
  t->GetFieldDefs()->Add("F", ftFloat);
  t->GetFieldDefs()->Add("D", ftDate);
  t->GetFieldDefs()->Add("Y", ftBytes, 4);
  t->CreateTable();
  t->Open();
  // 300 characters would not fit a length kept in one byte.
  std::string longText(300, 'x');
  // The explicit length 4 keeps the bytes after the embedded zero, where a plain literal would
  // end.
  t->AppendRecord({longText, 42, -7, true, 2.5, Variant::FromDate(EncodeDate(2024, 2, 29)), std::string("\x01\x02\x00\x04", 4)});
  t->First();
  // Brings the engine cursor to the dataset's current record, since DbiGetRecord reads at the
  // cursor's own position.
  t->UpdateCursorPosition();
  std::vector<Byte> rec(static_cast<std::size_t>(t->GetRecordSize()));
  Check(DbiGetRecord(t->GetHandle(), dbiNOLOCK, rec.data(), nullptr));
  struct Case { const char* field; std::string expected; };
  for (const Case& c : {Case{"S", longText}, Case{"I", "42"}, Case{"W", "-7"}, Case{"B", "True"}, Case{"F", "2.5"},
                        Case{"D", DateToStr(EncodeDate(2024, 2, 29))}}) {
    SCOPED_TRACE(c.field);
    TField* f = t->FieldByName(c.field);
    // The extra byte leaves room for a string's terminator.
    std::vector<Byte> buf(static_cast<std::size_t>(f->GetDataSize()) + 1);
    bool blank = true;
    Check(DbiGetField(t->GetHandle(), static_cast<Word>(f->GetFieldNo()), rec.data(), buf.data(), &blank));
    EXPECT_FALSE(blank);
    TParam p("P");
    // The type has to be set before SetData, which interprets the raw buffer by it.
    p.SetDataType(f->GetDataType());
    p.SetData(buf.data(), static_cast<Integer>(buf.size()));
    EXPECT_EQ(p.GetAsString(), c.expected);
  }
  TParam bytes("Y");
  bytes.SetDataType(ftBytes);
  bytes.SetData("\x01\x02\x00\x04", 4);
  EXPECT_EQ(bytes.GetValue().AsString(), std::string("\x01\x02\x00\x04", 4));
  TParam blob("M");
  blob.SetDataType(ftMemo);
  // A memo parameter refuses native data.
  EXPECT_THROW(blob.SetData("x"), EDatabaseError);
}

TEST_F(SearchSupportTest, ParamCheckOffKeepsParamsAndConstrainedIsSettable) {
  TQuery q(owner.get());
  q.SetDatabaseName(dir);
  EXPECT_TRUE(q.GetParamCheck());
  EXPECT_FALSE(q.GetConstrained());
  q.GetSQL()->SetText("SELECT * FROM Items WHERE Name = :N");
  EXPECT_EQ(q.GetParamCount(), 1);
  // With checking off, new SQL text no longer rebuilds the parameter list: the count stays 1
  // although the text now names both N and Q.
  q.SetParamCheck(false);
  q.GetSQL()->SetText("SELECT * FROM Items WHERE Name = :N AND Qty = :Q");
  EXPECT_EQ(q.GetParamCount(), 1);
  q.SetConstrained(true);
  EXPECT_TRUE(q.GetConstrained());
}

}  // namespace
