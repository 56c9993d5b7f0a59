// The engine-level calls components make beside the datasets, blobs streamed in and out,
// sessions and aliases, queries, and how faults are reported.
#include "DbTestSupport.h"

#include <rtl/CodePage.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

using namespace dbtest;

namespace {

// Checks the database layer from both sides: tests drive dataset components and the engine calls
// on the same cursors, then compare the outcome with what the sqlite3 tool reads from the file, or
// let the tool write and the components read. Tables from MakeItems belong to the fixture's owner
// and live until TearDown, while tables and queries declared inside a test end with its body. The
// global Session outlasts a test, and TearDown does no more to it than drop its connections. An
// alias, password or callback that a test registers is therefore taken away again by that test.
class EngineTest : public DbFixture {};

// Collects filter calls in the order they happen. A filter callback has no other way to reach test
// state, so the log's address travels as the integer client value and is cast back inside.
struct FilterLog {
  std::vector<std::string> calls;
};

// Accepts whatever record it is given, without looking at Qty, so it never changes a count; its
// log entry shows when it ran. The client value must be the address of a live FilterLog.
SmallInt EvenQty(std::uintptr_t client, pBYTE, LongInt) {
  reinterpret_cast<FilterLog*>(client)->calls.push_back("even");
  return 1;
}

TEST_F(EngineTest, RecordFiltersWithClientDataAndPriority) {
  TTable* t = MakeItems(6);
  hDBICur cur = t->GetHandle();
  FilterLog log;
  // Has no captures, since it must convert to a plain function pointer; the log comes in through
  // client. The remainder is the verdict: numbers 1, 3 and 5 give 1 and pass, 2, 4 and 6 give 0
  // and are left out.
  auto odd = [](std::uintptr_t client, pBYTE rec, LongInt phy) -> SmallInt {
    auto* l = reinterpret_cast<FilterLog*>(client);
    l->calls.push_back("odd " + std::to_string(phy));
    return phy % 2;
  };
  hDBIFilter f1 = nullptr, f2 = nullptr;
  // Added first but with priority 2, so that the call order seen later can come from the
  // priorities and not from the order of adding.
  ASSERT_EQ(DbiAddFilter(cur, reinterpret_cast<std::uintptr_t>(&log), 2, false, nullptr, odd, &f1), DBIERR_NONE);
  ASSERT_EQ(DbiAddFilter(cur, reinterpret_cast<std::uintptr_t>(&log), 1, false, nullptr, &EvenQty, &f2), DBIERR_NONE);
  // An expression text and a callback in one filter are refused. The zero client value does no
  // harm here because the callback is never run.
  EXPECT_EQ(DbiAddFilter(cur, 0, 1, false, "Qty > 1", &EvenQty, &f2), DBIERR_NOTSUPPORTED);
  // The same callback can be added twice, and f2 now holds the newer handle. The earlier one is
  // never activated, which is why the log below has a single "even".
  ASSERT_EQ(DbiAddFilter(cur, reinterpret_cast<std::uintptr_t>(&log), 1, false, nullptr, &EvenQty, &f2), DBIERR_NONE);
  // Added but not active: no effect.
  LongInt n = 0;
  DbiGetRecordCount(cur, &n);
  EXPECT_EQ(n, 6);
  EXPECT_TRUE(log.calls.empty());
  ASSERT_EQ(DbiActivateFilter(cur, f1), DBIERR_NONE);
  ASSERT_EQ(DbiActivateFilter(cur, f2), DBIERR_NONE);
  // Puts the cursor before the first record, so the next fetch has to judge record 1. Neither
  // activating nor this move calls a filter, as the exact log after the fetch shows.
  ASSERT_EQ(DbiSetToBegin(cur), DBIERR_NONE);
  std::vector<char> buf(static_cast<std::size_t>(t->GetRecordSize()));
  ASSERT_EQ(DbiGetNextRecord(cur, dbiNOLOCK, reinterpret_cast<pBYTE>(buf.data()), nullptr), DBIERR_NONE);
  // The lower priority runs first; the record with physical number 1 passes both.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"even", "odd 1"}));
  DbiGetRecordCount(cur, &n);
  EXPECT_EQ(n, 3);
  // f2 stays active, yet the count returns to 6 because EvenQty passes each record.
  EXPECT_EQ(DbiDeactivateFilter(cur, f1), DBIERR_NONE);
  DbiGetRecordCount(cur, &n);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(DbiDropFilter(cur, f1), DBIERR_NONE);
  // A dropped handle is recognised as unknown by both calls and reported with a code.
  EXPECT_EQ(DbiDropFilter(cur, f1), DBIERR_NOSUCHFILTER);
  EXPECT_EQ(DbiActivateFilter(cur, f1), DBIERR_NOSUCHFILTER);
  // Must come before the test ends: the table lives on until TearDown, while the log that this
  // active filter points to is a local. The Refresh then reads the table without the callbacks.
  EXPECT_EQ(DbiDropFilter(cur, f2), DBIERR_NONE);
  t->Refresh();
}

TEST_F(EngineTest, RecordForKeyAndFieldReadsWithBlankFlag) {
  TTable* t = MakeItems(5);
  t->SetIndexName("ByName");
  // The names are zero-padded, so name order equals ID order and three steps from Item01 lead to
  // Item04.
  t->MoveBy(3);
  // A copy of the active record buffer serves as the key.
  std::vector<Byte> key(static_cast<std::size_t>(t->GetRecordSize()));
  // The copy has to be taken before First, which makes another record the active one.
  std::memcpy(key.data(), t->GetActiveBuffer(), key.size());
  t->First();
  hDBICur cur = t->GetHandle();
  // Moves the engine's cursor and not the dataset. The Resync that follows brings the dataset to
  // the cursor's record; without it the field would still show the first one.
  ASSERT_EQ(DbiGetRecordForKey(cur, false, 0, 0, key.data(), nullptr), DBIERR_NONE);
  t->Resync(TResyncMode{rmExact, rmCenter});
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "Item04");
  std::vector<Byte> rec(key.size());
  ASSERT_EQ(DbiGetRecord(cur, dbiNOLOCK, rec.data(), nullptr), DBIERR_NONE);
  char name[256] = {};
  bool blank = true;
  // Field numbers start at 1 in the order of definition: 2 is Name and 5 is Notes, and 9 is out of
  // range in a table of five fields.
  ASSERT_EQ(DbiGetField(cur, 2, rec.data(), reinterpret_cast<pBYTE>(name), &blank), DBIERR_NONE);
  EXPECT_FALSE(blank);
  EXPECT_STREQ(name, "Item04");
  // With no destination buffer the call still answers whether the field is blank.
  ASSERT_EQ(DbiGetField(cur, 5, rec.data(), nullptr, &blank), DBIERR_NONE);
  EXPECT_TRUE(blank);  // Notes is empty
  EXPECT_EQ(DbiGetField(cur, 9, rec.data(), nullptr, &blank), DBIERR_OUTOFRANGE);
  // Overwrites the name inside the raw key, so it depends on the record layout: the text of Name
  // must start at byte 1 + 4 + 1 = 6. "Nothing" and its terminator need 8 bytes, which fit the
  // 20-character field.
  std::strcpy(reinterpret_cast<char*>(key.data()) + 1 + 4 + 1, "Nothing");
  EXPECT_EQ(DbiGetRecordForKey(cur, false, 0, 0, key.data(), nullptr), DBIERR_RECNOTFOUND);
}

TEST_F(EngineTest, TableAndIndexListsRegenerationAndProgress) {
  MakeItems(7);
  TTable other(owner.get());
  other.SetDatabaseName(dir);
  other.SetTableName("Other.DB");
  other.GetFieldDefs()->Add("A", ftInteger);
  other.CreateTable();
  TDatabase* db = Session->OpenDatabase(dir);
  hDBICur list = nullptr;
  // The second argument chooses the descriptor the list yields: true gives TBLFullDesc, false
  // TBLBaseDesc. The buffer is passed as raw bytes, so its type must be kept in step with this
  // flag by hand.
  ASSERT_EQ(DbiOpenTableList(db->GetHandle(), true, false, "*", &list), DBIERR_NONE);
  std::vector<std::string> seen;
  TBLFullDesc d;
  // The list is a cursor like that of a table and is read until the code is no longer DBIERR_NONE.
  while (DbiGetNextRecord(list, dbiNOLOCK, reinterpret_cast<pBYTE>(&d), nullptr) == DBIERR_NONE)
    seen.push_back(std::string(d.tblBase.szName) + d.tblBase.szExt + ":" + std::to_string(d.tblExt.iRecords) + ":" +
                   (d.tblExt.bValidInfo ? "valid" : "invalid"));
  DbiCloseCursor(&list);
  EXPECT_EQ(seen, (std::vector<std::string>{"Items:7:valid", "Other.DB:0:valid"}));
  // Items was created without an extension, so the pattern leaves Other.DB alone, and the second
  // read meets the end of the list.
  ASSERT_EQ(DbiOpenTableList(db->GetHandle(), false, false, "*.DB", &list), DBIERR_NONE);
  TBLBaseDesc b;
  ASSERT_EQ(DbiGetNextRecord(list, dbiNOLOCK, reinterpret_cast<pBYTE>(&b), nullptr), DBIERR_NONE);
  EXPECT_STREQ(b.szName, "Other");
  EXPECT_STREQ(b.szType, "PALVRIN");
  EXPECT_EQ(DbiGetNextRecord(list, dbiNOLOCK, reinterpret_cast<pBYTE>(&b), nullptr), DBIERR_EOF);
  DbiCloseCursor(&list);

  // An outside tool marks the name index out of date; regeneration clears it and reports
  // progress.
  EXPECT_EQ(Sql(file, "UPDATE __dbe_indexes SET outofdate=1 WHERE name='Items$ByName'; SELECT changes()"), "1");
  ASSERT_EQ(DbiOpenIndexList(db->GetHandle(), "Items", nullptr, &list), DBIERR_NONE);
  IDXDesc ix;
  std::vector<std::string> idx;
  // The primary index has an empty name, so a word is put in its place to make the comparison
  // below readable.
  while (DbiGetNextRecord(list, dbiNOLOCK, reinterpret_cast<pBYTE>(&ix), nullptr) == DBIERR_NONE)
    idx.push_back((ix.szName[0] ? std::string(ix.szName) : std::string("Primary")) + (ix.bOutofDate ? " out of date" : ""));
  DbiCloseCursor(&list);
  EXPECT_EQ(idx, (std::vector<std::string>{"Primary", "ByName out of date"}));
  // Gathers the reported percentages. The callback is static, as the engine takes a plain function
  // pointer, and finds its object through client; it answers cbrCONTINUE so that the work goes on.
  struct Progress {
    std::vector<int> percents;
    static CBRType Cb(CBType type, std::uintptr_t client, void* info) {
      auto* self = reinterpret_cast<Progress*>(client);
      if (type == cbGENPROGRESS) self->percents.push_back(static_cast<CBPROGRESSDesc*>(info)->iPercentDone);
      return cbrCONTINUE;
    }
  } progress;
  CBPROGRESSDesc buffer;
  // The engine keeps the addresses of progress and buffer, so both must stay alive until the
  // callback is unregistered.
  ASSERT_EQ(DbiRegisterCallBack(nullptr, cbGENPROGRESS, reinterpret_cast<std::uintptr_t>(&progress), sizeof buffer, &buffer,
                                &Progress::Cb),
            DBIERR_NONE);
  EXPECT_EQ(DbiRegenIndex(db->GetHandle(), nullptr, "Items", nullptr, "ByName", nullptr, 0), DBIERR_NONE);
  // A null function removes the registration. This has to happen before the two locals go out of
  // scope, or later work would report into dead memory.
  DbiRegisterCallBack(nullptr, cbGENPROGRESS, 0, 0, nullptr, nullptr);
  EXPECT_EQ(progress.percents, (std::vector<int>{0, 100}));
  EXPECT_EQ(Sql(file, "SELECT outofdate FROM __dbe_indexes WHERE name='Items$ByName'"), "0");
  EXPECT_EQ(DbiRegenIndex(db->GetHandle(), nullptr, "Items", nullptr, "Nope", nullptr, 0), DBIERR_NOSUCHINDEX);
  Session->CloseDatabase(db);
}

TEST_F(EngineTest, BlobsStreamInAndOutAndTheEngineCodes) {
  TTable* t = MakeItems(2);
  // 100 KB of random bytes into a memo-less blob table.
  TTable pics(owner.get());
  pics.SetDatabaseName(dir);
  pics.SetTableName("Pics");
  pics.GetFieldDefs()->Add("ID", ftInteger, 0, true);
  pics.GetFieldDefs()->Add("Data", ftBlob);
  pics.GetIndexDefs()->Add("", "ID", TIndexOptions{ixPrimary});
  pics.CreateTable();
  pics.Open();
  std::string in = root->Path("in.bin"), out = root->Path("out.bin"), fromTool = root->Path("tool.bin");
  std::string data(100000, '\0');
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (auto& ch : data) ch = static_cast<char>(rng());
  testing_support::WriteFile(in, data);
  pics.Append();
  pics.FieldByName("ID")->SetAsInteger(1);
  static_cast<TBlobField*>(pics.FieldByName("Data"))->LoadFromFile(in);
  pics.Post();
  // For a blob, length() counts bytes; for text it would stop at the first zero byte. The full
  // 100000 thus also shows that the value was stored as a blob.
  EXPECT_EQ(Sql(file, "SELECT length(Data) FROM Pics WHERE ID=1"), "100000");
  Sql(file, "SELECT writefile('" + fromTool + "', Data) FROM Pics WHERE ID=1");
  EXPECT_EQ(testing_support::ReadFile(fromTool), data);
  // A blob written by the tool, streamed out by the field.
  Sql(file, "INSERT INTO Pics (ID, Data) VALUES (2, readfile('" + in + "'))");
  // The row came from another process, so the dataset must read again before Last can reach ID 2.
  pics.Refresh();
  pics.Last();
  static_cast<TBlobField*>(pics.FieldByName("Data"))->SaveToFile(out);
  EXPECT_EQ(testing_support::ReadFile(out), data);
  EXPECT_EQ(static_cast<TBlobField*>(pics.FieldByName("Data"))->GetBlobSize(), 100000);

  // The engine's blob codes: a short read at the end, a read past the end.
  hDBICur cur = pics.GetHandle();
  // The cursor may stand on a different record than the dataset shows. This aligns them, so that
  // DbiGetRecord fetches the row with ID 2.
  pics.UpdateCursorPosition();
  std::vector<Byte> rec(static_cast<std::size_t>(pics.GetRecordSize()));
  ASSERT_EQ(DbiGetRecord(cur, dbiNOLOCK, rec.data(), nullptr), DBIERR_NONE);
  // The open blob is tied to this record buffer, and the following calls must pass the same one.
  // The read-only mode is what makes the DbiPutBlob below fail.
  ASSERT_EQ(DbiOpenBlob(cur, rec.data(), 2, dbiREADONLY), DBIERR_NONE);
  LongInt size = 0, got = 0;
  ASSERT_EQ(DbiGetBlobSize(cur, rec.data(), 2, &size), DBIERR_NONE);
  EXPECT_EQ(size, 100000);
  std::vector<Byte> chunk(64);
  // Of the 64 bytes asked for, 100000 - 99990 = 10 are left. They are delivered along with the end
  // code, so a caller has to use the returned length and not treat the code as a loss of data.
  EXPECT_EQ(DbiGetBlob(cur, rec.data(), 2, 99990, 64, chunk.data(), &got), DBIERR_ENDOFBLOB);
  EXPECT_EQ(got, 10);
  EXPECT_EQ(std::memcmp(chunk.data(), data.data() + 99990, 10), 0);
  EXPECT_EQ(DbiGetBlob(cur, rec.data(), 2, 100001, 64, chunk.data(), &got), DBIERR_INVALIDBLOBOFFSET);
  EXPECT_EQ(DbiPutBlob(cur, rec.data(), 2, 0, 1, chunk.data()), DBIERR_TABLEREADONLY);
  EXPECT_EQ(DbiFreeBlob(cur, rec.data(), 2), DBIERR_NONE);
  // Freeing ends the blob's open state in the record, so even asking for the size is refused
  // afterwards.
  EXPECT_EQ(DbiGetBlobSize(cur, rec.data(), 2, &size), DBIERR_INVALIDBLOBHANDLE);

  // A memo keeps 1252 text and the file holds UTF-8; a cancelled edit writes nothing.
  t->Edit();
  // A hex escape swallows any hex digits that follow it. These strings work because a space and an
  // "m" come next; before a letter from a to f the literal would have to be split.
  t->FieldByName("Notes")->SetAsString("Caf\xE9 cr\xE8me");
  t->Post();
  EXPECT_EQ(Sql(file, "SELECT Notes FROM Items WHERE ID=1"), "Caf\xC3\xA9 cr\xC3\xA8me");
  EXPECT_EQ(t->FieldByName("Notes")->GetAsString(), "Caf\xE9 cr\xE8me");
  t->Edit();
  t->FieldByName("Notes")->SetAsString("changed");
  t->Cancel();
  EXPECT_EQ(t->FieldByName("Notes")->GetAsString(), "Caf\xE9 cr\xE8me");
  t->Edit();
  // Clear stores NULL and not an empty text, which the tool confirms from outside.
  t->FieldByName("Notes")->Clear();
  t->Post();
  EXPECT_EQ(Sql(file, "SELECT Notes IS NULL FROM Items WHERE ID=1"), "1");
  EXPECT_TRUE(t->FieldByName("Notes")->IsNull());
}

TEST_F(EngineTest, SessionsAliasesAndDatabaseDescriptors) {
  MakeItems(1);
  Session->AddStandardAlias("DEMO", dir, "PALVRIN");
  TStringList names;
  Session->GetAliasNames(&names);
  EXPECT_GE(names.IndexOf("DEMO"), 0);
  TStringList params;
  // The alias was added as DEMO; asking in lower case shows that the lookup ignores case.
  Session->GetAliasParams("demo", &params);
  EXPECT_EQ(params.GetValue("PATH"), dir);
  DBDesc desc;
  ASSERT_EQ(DbiGetDatabaseDesc("DEMO", &desc), DBIERR_NONE);
  EXPECT_STREQ(desc.szPhyName, dir.c_str());
  EXPECT_EQ(DbiGetDatabaseDesc("NoSuchAlias", &desc), 0x2208);
  // The alias reaches the same file.
  TTable t(owner.get());
  t.SetDatabaseName("DEMO");
  // The table was created as Items, and the name with the extension finds it too.
  t.SetTableName("Items.DB");
  t.Open();
  EXPECT_EQ(t.GetRecordCount(), 1);
  t.Close();
  // The list still holds the alias names from above; the exact comparison shows that the call
  // replaces the contents instead of adding to them.
  Session->GetTableNames("DEMO", "*", false, false, &names);
  EXPECT_EQ(names.GetCommaText(), "Items");
  // The fourth argument adds the engine's own bookkeeping tables, which the call before left out.
  Session->GetTableNames("DEMO", "*", false, true, &names);
  EXPECT_EQ(names.GetCommaText(), "__dbe_indexes,__dbe_tables,Items");
  // Saved aliases live in the engine's configuration under the settings root.
  Session->SaveConfigFile();
  std::string cfg = testing_support::ReadFile(GetEngineConfigDirectory() + "/aliases.ini");
  EXPECT_NE(cfg.find("[DEMO]"), std::string::npos);
  EXPECT_NE(cfg.find("PATH=" + dir), std::string::npos);
  // Saved again after the deletion, so that the configuration file is rewritten without the alias.
  Session->DeleteAlias("DEMO");
  Session->SaveConfigFile();
  EXPECT_FALSE(Session->IsAlias("DEMO"));
  // Passwords stay in memory.
  Session->AddPassword("secret");
  EXPECT_TRUE(Session->HasPassword("secret"));
  Session->RemovePassword("secret");
  EXPECT_FALSE(Session->HasPassword("secret"));
  EXPECT_EQ(Sessions->FindSession("Default"), Session);
  TSession* other = Sessions->OpenSession("Second");
  EXPECT_EQ(Sessions->FindSession("second"), other);
  Sessions->GetSessionNames(&names);
  EXPECT_EQ(names.GetCommaText(), "Default,Second");
  // Makes the default session current before the second one is deleted, so the current session is
  // not a destroyed object.
  Sessions->SetCurrentSession(Session);
  delete other;
}

TEST_F(EngineTest, QueriesBindEveryValueAndRunOneStatement) {
  MakeItems(5);
  TQuery q(owner.get());
  q.SetDatabaseName(dir);
  q.GetSQL()->SetText("SELECT ID, Name FROM Items WHERE Qty >= :MinQty ORDER BY ID");
  // Setting the text is enough to create the parameters; nothing has been prepared or opened yet.
  ASSERT_EQ(q.GetParamCount(), 1);
  q.ParamByName("MinQty")->SetAsInteger(3);
  q.Open();
  EXPECT_EQ(q.GetRecordCount(), 3);
  EXPECT_EQ(q.FieldByName("ID")->GetAsInteger(), 3);
  EXPECT_FALSE(q.CanModify());
  EXPECT_THROW(q.Edit(), EDatabaseError);
  q.Close();
  EXPECT_THROW(q.ParamByName("Nope"), EDatabaseError);
  q.Prepare();
  EXPECT_TRUE(q.GetPrepared());
  // New text drops the prepared state at once, but the syntax error does not show until Prepare.
  q.GetSQL()->SetText("SELEC nonsense");
  EXPECT_FALSE(q.GetPrepared());
  EXPECT_THROW(q.Prepare(), EDBEngineError);

  // A value that looks like SQL stays a value.
  TQuery upd(owner.get());
  upd.SetDatabaseName(dir);
  upd.GetSQL()->SetText("UPDATE Items SET Name = :N WHERE ID = :ID");
  upd.ParamByName("N")->SetAsString("x'; DROP TABLE Items; --");
  upd.ParamByName("ID")->SetAsInteger(2);
  upd.ExecSQL();
  EXPECT_EQ(upd.GetRowsAffected(), 1);
  EXPECT_EQ(Sql(file, "SELECT Name FROM Items WHERE ID=2"), "x'; DROP TABLE Items; --");
  // Two statements are refused, and nothing runs.
  upd.GetSQL()->SetText("DELETE FROM Items; DELETE FROM Items");
  // Refused as a whole: had the first DELETE run before the second was noticed, the count below
  // would be 0 and not 5.
  EXPECT_THROW(upd.ExecSQL(), EDBEngineError);
  EXPECT_EQ(Sql(file, "SELECT count(*) FROM Items"), "5");
  // SQL errors carry SQLite's message.
  upd.GetSQL()->SetText("SELECT * FROM Missing");
  try {
    upd.Open();
    FAIL();
  } catch (const EDBEngineError& e) {
    EXPECT_NE(e.GetMessage().find("no such table: Missing"), std::string::npos) << e.GetMessage();
  }

  // A live result over one table writes through.
  TQuery live(owner.get());
  live.SetDatabaseName(dir);
  // Merely a request. Whether the result can be changed depends on the statement, so CanModify has
  // to be asked after Open.
  live.SetRequestLive(true);
  live.GetSQL()->SetText("SELECT * FROM Items WHERE Qty > 3");
  live.Open();
  EXPECT_TRUE(live.CanModify());
  // The first row with Qty above 3 is the one with ID 4, which is where the tool looks for the new
  // name.
  live.Edit();
  live.FieldByName("Name")->SetAsString("Live");
  live.Post();
  EXPECT_EQ(Sql(file, "SELECT Name FROM Items WHERE ID=4"), "Live");
  live.Close();
  // A join is read-only even when asked to be live.
  live.GetSQL()->SetText("SELECT a.ID FROM Items a JOIN Items b ON a.ID = b.ID");
  live.Open();
  EXPECT_FALSE(live.CanModify());
  live.Close();
  // A unidirectional query moves forward only.
  live.SetUniDirectional(true);
  live.GetSQL()->SetText("SELECT ID FROM Items ORDER BY ID");
  live.Open();
  live.Next();
  EXPECT_THROW(live.Last(), EDatabaseError);
}

TEST_F(EngineTest, QueryParametersFromADataSource) {
  TTable* t = MakeItems(4);
  TDataSource src(nullptr);
  src.SetDataSet(t);
  TQuery q(owner.get());
  q.SetDatabaseName(dir);
  q.GetSQL()->SetText("SELECT Qty * 10 AS Big FROM Items WHERE ID = :ID");
  // The ID parameter is never set by hand; it takes its value from the field of the same name in
  // the source's current record.
  q.SetDataSource(&src);
  q.Open();
  EXPECT_EQ(q.FieldByName("Big")->GetAsInteger(), 10);
  t->Next();
  // Moving the table from ID 1 to ID 2 runs the query again without reopening it by hand: 2 * 10 =
  // 20.
  EXPECT_EQ(q.FieldByName("Big")->GetAsInteger(), 20);
  q.SetDataSource(nullptr);
}

TEST_F(EngineTest, FaultsGiveClearErrorsAndWriteNothing) {
  TTable* t = MakeItems(2);
  // A missing table.
  TTable missing(owner.get());
  missing.SetDatabaseName(dir);
  missing.SetTableName("Nothing");
  try {
    missing.Open();
    FAIL();
  } catch (const EDBEngineError& e) {
    // The exception holds a list of errors, and its first entry carries the engine code.
    EXPECT_EQ(e.GetErrors(0)->GetErrorCode(), DBIERR_NOSUCHTABLE);
    EXPECT_NE(e.GetMessage().find("Table does not exist"), std::string::npos);
  }
  EXPECT_FALSE(missing.GetActive());
  // A missing field.
  EXPECT_THROW(t->FieldByName("Nope"), EDatabaseError);
  // A missing database folder.
  TTable nowhere(owner.get());
  nowhere.SetDatabaseName(dir + "/no/such/folder");
  nowhere.SetTableName("Items");
  EXPECT_THROW(nowhere.Open(), EDBEngineError);
  // A file that is no database.
  std::string junk = root->Path("junk.db");
  testing_support::WriteFile(junk, std::string(4096, 'x'));
  TTable bad(owner.get());
  // The database name here is the path of a file, where the other tests give a folder.
  bad.SetDatabaseName(junk);
  bad.SetTableName("Items");
  try {
    bad.Open();
    FAIL();
  } catch (const EDBEngineError& e) {
    EXPECT_EQ(e.GetErrors(0)->GetErrorCode(), DBIERR_CORRUPTFILE);
  }
  // The failed open must not have turned the foreign file into a new, empty database.
  EXPECT_EQ(testing_support::ReadFile(junk), std::string(4096, 'x'));

  // A locked database: another connection holds the write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // Takes the lock at once and not at the first write. The assertion also proves that the table's
  // own connection holds no write lock at this point.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  t->Edit();
  t->FieldByName("Name")->SetAsString("Locked");
  try {
    t->Post();
    FAIL();
  } catch (const EDBEngineError& e) {
    EXPECT_EQ(e.GetErrors(0)->GetErrorCode(), DBIERR_FILELOCKED);
    EXPECT_NE(e.GetMessage().find("locked"), std::string::npos) << e.GetMessage();
  }
  // The failed Post leaves the edit pending. It is discarded before the lock is released, so
  // "Locked" cannot reach the file later.
  t->Cancel();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Sql(file, "SELECT Name FROM Items WHERE ID=1"), "Item01");

  // A read-only file opens read-only: writes are refused before anything changes.
  t->Close();
  ::chmod(file.c_str(), 0444);
  TTable ro(owner.get());
  ro.SetDatabaseName(dir);
  ro.SetTableName("Items");
  // The existing connection was opened while the file was writable. It has to go after the mode
  // change and before Open, so that the file is opened anew under the new mode.
  Session->DropConnections();
  ro.Open();
  EXPECT_FALSE(ro.CanModify());
  EXPECT_THROW(ro.Edit(), EDatabaseError);
  ro.Close();
  ::chmod(file.c_str(), 0644);
}

}  // namespace

namespace {

// Dates stored by another program as numbers beyond the years the engine can hold (or as a
// text that is no date) read as no value; the dates around them read as they were written.
TEST_F(EngineTest, DatesOutOfRangeReadAsNoValue) {
  {
    TTable t(owner.get());
    t.SetDatabaseName(dir);
    t.SetTableName("Days");
    t.GetFieldDefs()->Add("ID", ftInteger, 0, true);
    t.GetFieldDefs()->Add("Day", ftDate);
    t.GetFieldDefs()->Add("Stamp", ftDateTime);
    t.GetIndexDefs()->Add("", "ID", TIndexOptions{ixPrimary, ixUnique});
    t.CreateTable();
  }
  // Closes the file before the tool writes to it, so the reading below starts on a new connection.
  Session->DropConnections();
  // The limits are tested in pairs one step apart: -693593 is held and -693594 is not, 2958465.5
  // is held and 2958466 is not. The value is ignored when isDate is false.
  struct Case {
    const char* stored;  // SQL literal for both columns
    bool isDate;
    double value;  // the TDateTime read back when isDate
  } cases[] = {
      {"45000.25", true, 45000.25},   // 15 March 2023, 6:00
      {"-693593", true, -693593},      // 1 January of year 1
      {"2958465.5", true, 2958465.5},  // 31 December 9999, noon
      {"1e300", false, 0},
      {"-1e300", false, 0},
      {"2958466", false, 0},           // 1 January 10000
      {"-693594", false, 0},
      {"9.2233720368547758e18", false, 0},
      {"'2024-02-30'", false, 0},
  };
  std::string sql;
  int id = 0;
  for (const Case& c : cases)
    sql += "INSERT INTO Days VALUES (" + std::to_string(++id) + ", " + c.stored + ", " + c.stored + ");";
  // Sql returns error output as well, so an empty result means that the inserts went through.
  ASSERT_EQ(Sql(file, sql), "");
  TTable t(owner.get());
  t.SetDatabaseName(dir);
  t.SetTableName("Days");
  t.Open();
  // Starts the numbering again so that each case finds its own row: the first case is ID 1 in both
  // loops.
  id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(t.FindKey({Variant(++id)}));
    for (const char* field : {"Day", "Stamp"}) {
      TField* f = t.FieldByName(field);
      EXPECT_EQ(f->GetIsNull(), !c.isDate) << field;
      if (!c.isDate) continue;
      // A date field drops the time of day: 45000.25 reads as 45000 from Day and as 45000.25 from
      // Stamp.
      double expected = std::string(field) == "Day" ? std::floor(c.value) : c.value;
      // The unit is a day, so the tolerance is a little under a tenth of a second.
      EXPECT_NEAR(f->GetAsDateTime(), expected, 1e-6) << field;
    }
  }
}

}  // namespace

namespace {

// The record count a table shows while records are entered, changed and deleted through it
// (kept as the cursor's own writes go, not counted again each time) equals what sqlite3 counts,
// also with a filter that the new records pass or fail.
TEST_F(EngineTest, RecordCountFollowsTheTablesOwnWrites) {
  TTable* t = MakeItems(40);
  // The condition must begin with a space, as it is joined straight to the table name. If the tool
  // prints an error instead of a number, stoi throws and the test fails.
  auto sqlCount = [&](const char* where) { return std::stoi(Sql(file, std::string("SELECT count(*) FROM Items") + where)); };
  EXPECT_EQ(t->GetRecordCount(), 40);
  // The second round works on what the first left behind: 40 + 6 - 1 = 45 rows, of which 23 pass
  // the filter.
  for (int round = 0; round < 2; ++round) {
    const bool filtered = round == 1;
    SCOPED_TRACE(filtered ? "filtered" : "whole table");
    const char* where = filtered ? " WHERE Qty >= 20" : "";
    if (filtered) {
      t->SetFilter("Qty >= 20");
      t->SetFiltered(true);
    }
    for (int i = 0; i < 6; ++i) {
      t->Append();
      // Odd steps get negative IDs and even ones large IDs, so records enter at both ends of the
      // key order. The round shifts them to avoid duplicates: 1000, -1, 1002, -3 at first, then
      // 1100, -101, 1102, -103.
      t->FieldByName("ID")->SetAsInteger(i % 2 ? -(100 * round + i) : 1000 + 100 * round + i);
      t->FieldByName("Name")->SetAsString("New" + std::to_string(i));
      // Gives 0, 10, 20, 30, 40 and 50. Under the filter the first two new records must leave the
      // count alone and the other four must raise it, from 23 to 27.
      t->FieldByName("Qty")->SetAsInteger(i * 10);
      t->Post();
      EXPECT_EQ(t->GetRecordCount(), sqlCount(where)) << "after append " << i;
    }
    t->First();
    t->Edit();
    // In the filtered round this pushes the first record, ID -105 with Qty 50, out of the filter,
    // so an edit alone must lower the count from 27 to 26.
    t->FieldByName("Qty")->SetAsInteger(5);
    t->Post();
    EXPECT_EQ(t->GetRecordCount(), sqlCount(where)) << "after an edit";
    t->Last();
    // Removes a record that passes the filter, ID 1104 with Qty 40 in the second round, which
    // takes the count to 25.
    t->Delete();
    EXPECT_EQ(t->GetRecordCount(), sqlCount(where)) << "after a delete";
  }
}

}  // namespace
