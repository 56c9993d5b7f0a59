// TReadOnlyBlobStream: reads a blob field of the record the field's dataset treats as active,
// straight through the database engine, into nothing but the caller's buffer. The image uses
// it to load another grid row's picture while its dataset inserts. Private to the package.
#pragma once
#include <db/DB.h>
#include <db/Dbi.h>
#include <rtl/Streams.h>

#include <vector>

class TReadOnlyBlobStream : public TStream {
public:
  // Opens the blob of the active record; a record the engine cannot fetch (or a dataset that
  // is not an engine dataset) leaves the stream closed and empty.
  explicit TReadOnlyBlobStream(TBlobField* AField);
  ~TReadOnlyBlobStream() override;
  TReadOnlyBlobStream(const TReadOnlyBlobStream&) = delete;
  TReadOnlyBlobStream& operator=(const TReadOnlyBlobStream&) = delete;

  // Up to Count bytes from the position. A negative position reads nothing, as past the end.
  LongInt Read(void* Buffer, LongInt Count) override;
  // Writes nothing.
  LongInt Write(const void* Buffer, LongInt Count) override;
  // From the beginning (0), the current position (1) or the end (2); no range check.
  Int64 Seek(Int64 Offset, Word Origin) override;
  // 0 when not opened; else the engine's blob size.
  LongInt GetBlobSize();
  bool GetOpened() const { return opened_; }

  virtual hDBICur GetDataSetHandle(TDataSet* ADataSet);
  virtual void* GetDataSetLocale(TDataSet* ADataSet);

private:
  TBlobField* field_;
  TDataSet* dataSet_;
  std::vector<Byte> record_;
  Word fieldNo_;
  bool opened_ = false;
  LongInt position_ = 0;
};
