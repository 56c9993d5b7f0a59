// The reader the diagram files are read with: the class library's reader over a stream
// whose size is known, so counts in a file can be checked against the bytes left.
#pragma once
#include <classes/Filer.h>
#include <rtl/Streams.h>

class TQZReader : public TReader {
public:
  explicit TQZReader(TStream* stream) : TReader(stream, 128), stream_(stream) {}
  Int64 Remaining() { return stream_->GetSize() - GetPosition(); }

private:
  TStream* stream_;
};

class TBitmap;
// A pixel block: width W, height H, then W x H colours column by column (checked sizes).
void QZReadPixels(TReader* reader, TBitmap* bitmap);
void QZWritePixels(TWriter* writer, TBitmap* bitmap);
