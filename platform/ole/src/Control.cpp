// Identifiers of the control protocol and colour translation.
#include <ole/Control.h>

#include <gdi/Color.h>

#include <map>
#include <mutex>

// Converts colours and handles into the 32-bit values that controls exchange, and defines the
// identifiers of the control interfaces and standard pages. The handle functions share one locked
// table with a map for each direction: OleHandleToLong fills both, OleHandleFromLong reads one,
// and OleReleaseHandleLong removes from both, so the two maps must change together.
const IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IOleControl = {0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IViewObject2 = {0x00000127, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IOleInPlaceActiveObject = {0x00000117, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// With the top bit set the low byte is a system colour index, so 0x80000005 asks GetSysColor for
// 5. Otherwise the top byte is dropped: 0x02FF0000 becomes 0x00FF0000.
DWORD OleTranslateColor(DWORD color) {
  if (color & 0x80000000u) return GetSysColor(int(color & 0xFF));
  return color & 0x00FFFFFFu;
}

namespace {
struct THandleTable {
  std::mutex lock;
  std::map<std::int32_t, void*> byNumber;
  std::map<void*, std::int32_t> byHandle;
  std::int32_t next = 1;
};
THandleTable& Handles() {
  static THandleTable* t = new THandleTable();
  return *t;
}
}  // namespace

// A handle keeps its number until it is released. Null maps to 0, which is not handed out for a
// real handle.
std::int32_t OleHandleToLong(void* handle) {
  if (!handle) return 0;
  THandleTable& t = Handles();
  std::lock_guard<std::mutex> l(t.lock);
  auto it = t.byHandle.find(handle);
  if (it != t.byHandle.end()) return it->second;
  std::int32_t n = t.next++;
  if (t.next <= 0) t.next = 1;
  t.byHandle[handle] = n;
  t.byNumber[n] = handle;
  return n;
}

void* OleHandleFromLong(std::int32_t value) {
  THandleTable& t = Handles();
  std::lock_guard<std::mutex> l(t.lock);
  auto it = t.byNumber.find(value);
  return it == t.byNumber.end() ? nullptr : it->second;
}

void OleReleaseHandleLong(void* handle) {
  THandleTable& t = Handles();
  std::lock_guard<std::mutex> l(t.lock);
  auto it = t.byHandle.find(handle);
  if (it == t.byHandle.end()) return;
  t.byNumber.erase(it->second);
  t.byHandle.erase(it);
}

const IID IID_ISpecifyPropertyPages = {0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IPerPropertyBrowsing = {0x376BD3AA, 0x3845, 0x101B, {0x84, 0xED, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
// Identities of our own for the standard pages.
const CLSID CLSID_StandardColorPage = {0x5C0A7E10, 0x3F2B, 0x4D8A, {0x9E, 0x41, 0x6B, 0x27, 0xD0, 0x11, 0xC3, 0x01}};
const CLSID CLSID_StandardFontPage = {0x5C0A7E11, 0x3F2B, 0x4D8A, {0x9E, 0x41, 0x6B, 0x27, 0xD0, 0x11, 0xC3, 0x01}};
