// The read-only blob stream against sqlite3's own reading of the same blobs (length(),
// hex(substr(...))): sizes, seeks, ranged, over-long and past-end reads, negative positions,
// a memo byte for byte, a dataset the engine does not hold, and Write changing nothing.
#include "HavelinFixture.h"

#include "HavelinBlob.h"

#include <db/Dbi.h>
#include <rtl/Strings.h>

namespace {

// Gives the first n bytes as two uppercase digits each, high half first, which is the form of
// sqlite's hex(), so the two strings compare directly: 0xE9 becomes "E9". n must not exceed the
// size of the vector; 0 gives an empty string.
std::string Hex(const std::vector<Byte>& bytes, LongInt n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (LongInt i = 0; i < n; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

class BlobStreamTest : public HavelinTest {
protected:
  TBlobField* Flag() { return static_cast<TBlobField*>(table_->FieldByName("Flag")); }
  // White space at the end of sqlite3's output would make the comparisons with bare numbers and
  // hex strings fail.
  std::string Trimmed(const std::string& s) { return TrimRight(s); }
};

// One stream is used throughout, so each step starts from the position the one before it left. The
// expected values come from sqlite3 and not from the stream's own engine calls.
TEST_F(BlobStreamTest, ReadsTheActiveRecordsBlobAsSqliteDoes) {
  table_->Locate("Code", Variant(std::string("DE")), {});
  TReadOnlyBlobStream stream(Flag());
  ASSERT_TRUE(stream.GetOpened());
  const std::string length = Trimmed(Sql("SELECT length(Flag) FROM Country WHERE Code='DE';"));
  EXPECT_EQ(std::to_string(stream.GetBlobSize()), length);
  // Seek returns the new position, so offset 0 from the end must equal the blob's length.
  EXPECT_EQ(std::to_string(stream.Seek(0, soFromEnd)), length);
  struct Case {
    const char* name;
    Int64 offset;
    Word origin;
    LongInt count;
    // 0 marks a case that starts relative to the end; its start is worked out from the size in the
    // loop.
    int sqlStart;  // 1-based for substr
    LongInt expected;
  } cases[] = {
      {"first bytes", 0, soFromBeginning, 16, 1, 16},
      {"middle", 100000, soFromBeginning, 24, 100001, 24},
      {"last 8 from the end", -8, soFromEnd, 8, 0, 8},
      {"over-long read", -5, soFromEnd, 64, 0, 5},
  };
  const LongInt size = stream.GetBlobSize();
  for (const Case& c : cases) {
    stream.Seek(c.offset, c.origin);
    std::vector<Byte> buffer(std::size_t(c.count) + 1, 0);
    const LongInt read = stream.Read(buffer.data(), c.count);
    EXPECT_EQ(read, c.expected) << c.name;
    // For a blob of 1000 bytes, offset -8 gives 1000 - 8 + 1 = 993, and the eight bytes 993 to
    // 1000 are the last ones.
    const int start = c.sqlStart > 0 ? c.sqlStart : int(size + c.offset + 1);
    // Both sides use the count actually read, so the over-long case compares its 5 bytes and not
    // the 64 asked for.
    EXPECT_EQ(Hex(buffer, read),
              Trimmed(Sql("SELECT hex(substr(Flag," + std::to_string(start) + "," + std::to_string(read) +
                          ")) FROM Country WHERE Code='DE';")))
        << c.name;
    // Offset 0 from the current position reports the position without moving it. It must be the
    // start plus the bytes read: the over-long case starts at size - 5, reads 5 and ends exactly
    // at size.
    EXPECT_EQ(stream.Seek(0, soFromCurrent), (c.origin == soFromEnd ? size + c.offset : c.offset) + read) << c.name;
  }
  // Past the end: nothing, position unchanged.
  stream.Seek(size + 10, soFromBeginning);
  Byte b[4];
  EXPECT_EQ(stream.Read(b, 4), 0);
  // Seek accepts a position past the end, and the empty read must not pull it back to the size.
  EXPECT_EQ(stream.Seek(0, soFromCurrent), size + 10);
  // A negative position reads nothing rather than handing the engine a negative offset.
  EXPECT_EQ(stream.Seek(-20, soFromBeginning), -20);
  EXPECT_EQ(stream.Read(b, 4), 0);
  // The negative position is kept as well; only Read treats it as empty.
  EXPECT_EQ(stream.Seek(0, soFromCurrent), -20);
  // Any other origin leaves the position.
  EXPECT_EQ(stream.Seek(5, 7), -20);
  // Write writes nothing.
  EXPECT_EQ(stream.Write("xxxx", 4), 0);
  // Asked of the database again, to show that the stored blob kept its length after Write.
  EXPECT_EQ(Trimmed(Sql("SELECT length(Flag) FROM Country WHERE Code='DE';")), length);
}

// The nine bytes hold a zero, a line break and values above 7F, so a read that stopped at the zero
// or altered text would show up in the count or the hex string.
TEST_F(BlobStreamTest, AMemoComesByteForByte) {
  table_->Close();
  ASSERT_EQ(Sql("CREATE TABLE Note(Id INTEGER PRIMARY KEY, Body MEMO);"
                "INSERT INTO Note VALUES(1, X'E9E8FF00410D0A7F80');"),
            "");
  table_->SetTableName("Note");
  table_->Open();
  auto* memo = dynamic_cast<TMemoField*>(table_->FieldByName("Body"));
  ASSERT_NE(memo, nullptr);
  // With transliteration on, Read would pass the bytes through NativeToAnsiBuf, which may change
  // those above 7F, and the comparison with the stored bytes would no longer be fair.
  memo->SetTransliterate(false);
  TReadOnlyBlobStream stream(memo);
  std::vector<Byte> buffer(32, 0);
  const LongInt read = stream.Read(buffer.data(), 32);
  // 32 bytes are asked for and the memo has 9, so this read also crosses the end.
  EXPECT_EQ(read, 9);
  EXPECT_EQ(Hex(buffer, read), Trimmed(Sql("SELECT hex(Body) FROM Note WHERE Id=1;")));
}

// A dataset the engine does not hold: its fields are no engine fields.
class TPlainDataSet : public TDataSet {
public:
  TPlainDataSet() : TDataSet(nullptr) {}
  // An ordinary size, so the stream does allocate its record buffer and it is the absent engine
  // handle that keeps it closed.
  Integer GetRecordSize() const override { return 16; }

protected:
  // The overrides from here on are stubs: no buffer is allocated, GetRecord reports the end at
  // once and the cursor never counts as open.
  TRecordBuffer AllocRecordBuffer() override { return nullptr; }
  void FreeRecordBuffer(TRecordBuffer& buffer) override { buffer = nullptr; }
  void GetBookmarkData(TRecordBuffer, void*) const override {}
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer) const override { return bfCurrent; }
  TGetResult GetRecord(TRecordBuffer, TGetMode, bool) override { return grEOF; }
  Integer GetBookmarkSize() const override { return 0; }
  void InternalAddRecord(TRecordBuffer, bool) override {}
  void InternalClose() override {}
  void InternalDelete() override {}
  void InternalFirst() override {}
  void InternalGotoBookmark(const void*) override {}
  void InternalInitFieldDefs() override {}
  void InternalInitRecord(TRecordBuffer) override {}
  void InternalLast() override {}
  void InternalOpen() override {}
  void InternalPost() override {}
  void InternalSetToRecord(TRecordBuffer) override {}
  bool IsCursorOpen() const override { return false; }
  void SetBookmarkFlag(TRecordBuffer, TBookmarkFlag) override {}
  void SetBookmarkData(TRecordBuffer, const void*) override {}
};

// The field does have a dataset, so the constructor gets past its early return. GetDataSetHandle
// then finds no TBDEDataSet and gives a null cursor, the cursor update is skipped, the fetch fails
// and the stream stays closed without raising.
TEST_F(BlobStreamTest, ADataSetThatIsNotTheEnginesGivesAnEmptyStream) {
  TPlainDataSet data;
  // Owned by the dataset, which frees it; the stream is declared later and so is destroyed before
  // both.
  auto* field = new TBlobField(&data);
  field->SetFieldName("Picture");
  field->SetDataSet(&data);
  TReadOnlyBlobStream stream(field);
  EXPECT_FALSE(stream.GetOpened());
  EXPECT_EQ(stream.GetBlobSize(), 0);
  Byte b[8];
  EXPECT_EQ(stream.Read(b, 8), 0);
  // The size of a closed stream is 0, so its end is position 0.
  EXPECT_EQ(stream.Seek(0, soFromEnd), 0);
}

}  // namespace
