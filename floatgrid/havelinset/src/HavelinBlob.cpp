// The read-only blob stream of the data-aware image.
#include "HavelinBlob.h"

#include <db/DBTables.h>

#include <algorithm>

// Fetches the active record into a buffer of the stream's own and opens the blob against it. Read,
// GetBlobSize and the destructor hand the same buffer and field number back to the engine, so
// record_ must not change while the blob is open.
TReadOnlyBlobStream::TReadOnlyBlobStream(TBlobField* AField)
    : field_(AField), dataSet_(AField->GetDataSet()), fieldNo_(static_cast<Word>(AField->GetFieldNo())) {
  // A field of no dataset gives an empty stream, as a record the engine cannot fetch does.
  if (!dataSet_) return;
  // At least one byte, so that data() points at real storage even for a record size of 0.
  record_.assign(static_cast<std::size_t>(std::max<Integer>(dataSet_->GetRecordSize(), 1)), 0);
  hDBICur cursor = GetDataSetHandle(dataSet_);
  const TDataSetState state = dataSet_->GetState();
  // In these states the engine's cursor is first moved to the dataset's active record, or the
  // fetch below could return another row. The cast holds because a cursor comes only from a
  // dataset that passed the dynamic_cast in GetDataSetHandle.
  if (cursor && (state == dsBrowse || state == dsEdit || state == dsInsert))
    static_cast<TBDEDataSet*>(dataSet_)->UpdateCursorPosition();
  if (DbiGetRecord(cursor, dbiNOLOCK, record_.data(), nullptr) == DBIERR_NONE) {
    Check(DbiOpenBlob(cursor, record_.data(), fieldNo_, dbiREADONLY));
    // Set only after the open succeeded; the destructor frees the blob on this flag alone.
    opened_ = true;
  }
}

TReadOnlyBlobStream::~TReadOnlyBlobStream() {
  if (opened_) DbiFreeBlob(GetDataSetHandle(dataSet_), record_.data(), fieldNo_);
}

hDBICur TReadOnlyBlobStream::GetDataSetHandle(TDataSet* ADataSet) {
  auto* engine = dynamic_cast<TBDEDataSet*>(ADataSet);
  return engine ? engine->GetHandle() : nullptr;
}

void* TReadOnlyBlobStream::GetDataSetLocale(TDataSet* ADataSet) {
  auto* engine = dynamic_cast<TBDEDataSet*>(ADataSet);
  return engine ? engine->GetLocale() : nullptr;
}

LongInt TReadOnlyBlobStream::Read(void* Buffer, LongInt Count) {
  // A negative position would hand the engine a negative offset: it reads nothing instead.
  if (!opened_ || position_ < 0 || Count <= 0) return 0;
  LongInt read = 0;
  const DBIResult result = DbiGetBlob(GetDataSetHandle(dataSet_), record_.data(), fieldNo_, position_, Count,
                                      static_cast<Byte*>(Buffer), &read);
  // A read that crosses the end still counts as a success: 64 bytes asked for 5 before the end
  // give 5.
  if (result == DBIERR_NONE || result == DBIERR_ENDOFBLOB) {
    auto* memo = dynamic_cast<TMemoField*>(field_);
    // Memo text is converted in place, and only over the bytes just read.
    if (memo && memo->GetTransliterate())
      NativeToAnsiBuf(GetDataSetLocale(dataSet_), static_cast<const char*>(Buffer), static_cast<char*>(Buffer), read);
    // Moves by the bytes delivered, not by Count, so the next read goes on where this one ended.
    position_ += read;
    return read;
  }
  if (result == DBIERR_INVALIDBLOBOFFSET) return 0;
  DbiError(result);
}

LongInt TReadOnlyBlobStream::Write(const void*, LongInt) { return 0; }

Int64 TReadOnlyBlobStream::Seek(Int64 Offset, Word Origin) {
  switch (Origin) {
    case soFromBeginning: position_ = static_cast<LongInt>(Offset); break;
    case soFromCurrent: position_ = static_cast<LongInt>(position_ + Offset); break;
    // The end comes from the engine's size: with 1000 bytes, an offset of -8 gives 992. A stream
    // that is not opened has its end at 0.
    case soFromEnd: position_ = static_cast<LongInt>(GetBlobSize() + Offset); break;
    default: break;
  }
  return position_;
}

LongInt TReadOnlyBlobStream::GetBlobSize() {
  if (!opened_) return 0;
  LongInt size = 0;
  Check(DbiGetBlobSize(GetDataSetHandle(dataSet_), record_.data(), fieldNo_, &size));
  return size;
}
