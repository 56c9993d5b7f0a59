// The memory stream and the interface identifiers of persistence and connection points.
#include <ole/Persist.h>

#include <cstring>

// Keeps a stream's bytes in a growing buffer with one position shared by Read and Write, so a read
// after a write continues where the write ended. The identifiers of the persistence and connection
// point interfaces are defined alongside.
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
const IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

namespace ole {
// Needs pos_ to be at most the data size. With 10 bytes stored and pos_ at 8, asking for 4 copies
// 2 and returns S_FALSE.
HRESULT TMemoryStream::Read(void* buffer, ULONG size, ULONG* read) {
  if (!buffer && size) return E_POINTER;
  std::size_t n = std::min<std::size_t>(size, data_.size() - pos_);
  if (n) std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  if (read) *read = ULONG(n);
  return n == size ? S_OK : S_FALSE;
}

// Overwrites from pos_ and grows only by the overhang: 4 bytes written at 8 of 10 make 12.
HRESULT TMemoryStream::Write(const void* buffer, ULONG size, ULONG* written) {
  if (!buffer && size) return E_POINTER;
  const Byte* b = static_cast<const Byte*>(buffer);
  if (pos_ + size > data_.size()) data_.resize(pos_ + size);
  std::memcpy(data_.data() + pos_, b, size);
  pos_ += size;
  if (written) *written = size;
  return S_OK;
}

void* TMemoryStream::QueryInterfaceImpl(const IID& iid) {
  if (iid == IID_IUnknown || iid == IID_IStream) return static_cast<IStream*>(this);
  return nullptr;
}
}  // namespace ole
