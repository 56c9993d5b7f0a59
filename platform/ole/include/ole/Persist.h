// Streams, persistence and connection points.
#pragma once
#include <ole/Automation.h>

#include <vector>

struct IStream : IUnknown {
  // Reads up to `size` bytes; *read gets the count (S_FALSE when fewer than asked).
  virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;
protected:
  ~IStream() = default;
};
extern const IID IID_IStream;

struct IPersistStreamInit : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
  virtual HRESULT InitNew() = 0;
protected:
  ~IPersistStreamInit() = default;
};
extern const IID IID_IPersistStreamInit;

namespace ole {
// A stream over bytes in memory, read from the start.
class TMemoryStream : public TRefCounted, public IStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<Byte> data) : data_(std::move(data)) {}
  OLE_IUNKNOWN_IMPL
  HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
  HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;
  const std::vector<Byte>& Data() const { return data_; }
  void Rewind() { pos_ = 0; }
private:
  void* QueryInterfaceImpl(const IID& iid);
  std::vector<Byte> data_;
  std::size_t pos_ = 0;
};
}  // namespace ole

constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001E);
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201);

struct IConnectionPoint : IUnknown {
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  // The sink is asked for the event interface (or IDispatch); the cookie names the link.
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
protected:
  ~IConnectionPoint() = default;
};
struct IConnectionPointContainer : IUnknown {
  virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) = 0;
protected:
  ~IConnectionPointContainer() = default;
};
extern const IID IID_IConnectionPoint;
extern const IID IID_IConnectionPointContainer;
