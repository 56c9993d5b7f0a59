// TRegistry: keys and typed values of the registry store (see Registry.h).
#include <rtl/Registry.h>
#include <rtl/Currency.h>
#include <rtl/Exceptions.h>
#include <rtl/StringList.h>

#include "RegistryStore.h"

#include <atomic>
#include <cmath>
#include <cstring>

using rtl::detail::RegistryStore;
using rtl::detail::RegKey;
using rtl::detail::RegValue;

namespace {

// Both limits count the bytes of the std::string without a terminator; a name of exactly the limit
// still passes.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;

// The number only marks a key as open: store lookups go by root key and path, never by handle. The
// first handle is 1.
HKEY NextKeyHandle() {
  static std::atomic<std::uint32_t> next{0};
  // Handles stay below the root key values and are never 0.
  return next.fetch_add(1) % 0x7FFFFFF0u + 1;
}

TRegDataType DataTypeOf(DWORD type) {
  switch (type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

// Text sizes count a terminating zero that is not in the data: "abc" gives 4 and an empty string
// 1. Other types, REG_MULTI_SZ included, report the stored bytes as they are.
Integer DataSizeOf(const RegValue& v) {
  bool text = v.type == REG_SZ || v.type == REG_EXPAND_SZ;
  return static_cast<Integer>(v.data.size() + (text ? 1 : 0));
}

[[noreturn]] void InvalidType(const std::string& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}
[[noreturn]] void GetFailed(const std::string& name) {
  throw ERegistryException("Failed to get data for '" + name + "'");
}
// The store's reason for the last failed write, to follow a message.
std::string StoreCause() {
  std::string cause = RegistryStore::LastError();
  return cause.empty() ? cause : ": " + cause;
}

// storeFailed is set only where Modify itself returned false. In other cases the store's last
// error may belong to an earlier operation and would mislead in the message.
[[noreturn]] void SetFailed(const std::string& name, bool storeFailed = false) {
  throw ERegistryException("Failed to set data for '" + name + "'" + (storeFailed ? StoreCause() : std::string()));
}

std::string DoubleBytes(double d) { return std::string(reinterpret_cast<const char*>(&d), sizeof d); }

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() { CloseKey(); }

std::string TRegistry::ClassName() const { return "TRegistry"; }

// The open path belongs to the old root, so it is closed before the root changes.
void TRegistry::SetRootKey(HKEY value) {
  CloseKey();
  rootKey_ = value;
}

// With no key open the base is the empty path, which stands for the root key itself.
std::vector<std::string> TRegistry::BasePath() const { return currentKey_ ? currentParts_ : std::vector<std::string>(); }

// Splits a key name into parts, starting at the open key unless the name begins with a backslash.
// With "A\B" open, "C" gives A, B, C and "\C" gives just C. Empty parts are dropped, so doubled
// and trailing backslashes do no harm. On false, parts may already hold some of the path and must
// not be used.
bool TRegistry::Resolve(const std::string& key, std::vector<std::string>* parts) const {
  bool relative = key.empty() || key[0] != '\\';
  *parts = relative ? BasePath() : std::vector<std::string>();
  std::size_t start = 0;
  // start may equal the size, for an empty name or after a trailing backslash; that round sees one
  // empty part and ends.
  while (start <= key.size()) {
    std::size_t sep = key.find('\\', start);
    std::string part = key.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    if (!part.empty()) {
      if (part.size() > kMaxKeyNameLength || parts->size() >= rtl::detail::kMaxKeyDepth) return false;
      parts->push_back(part);
    }
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  return true;
}

// Makes parts the open path under a fresh handle. parts must not refer to currentParts_, because
// CloseKey empties that before the copy is made.
void TRegistry::ChangeKey(const std::vector<std::string>& parts, bool readOnly) {
  CloseKey();
  currentParts_ = parts;
  currentPath_.clear();
  for (std::size_t i = 0; i < parts.size(); ++i) currentPath_ += (i ? "\\" : "") + parts[i];
  readOnly_ = readOnly;
  currentKey_ = NextKeyHandle();
}

// The open key is replaced only as the last step, so a failed call leaves the previous key open
// and usable.
bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::vector<std::string> parts;
  if (!Resolve(key, &parts) || RegistryStore::FileOf(rootKey_).empty()) return false;
  bool exists = false;
  std::vector<std::string> actual;  // the path with the stored spelling of each part
  // Walks down part by part and sets exists only when every part was found. It can run twice, once
  // for Read and once for Modify, so it clears actual each time. An empty path counts as found at
  // once.
  auto lookup = [&](RegKey& root) {
    RegKey* k = &root;
    actual.clear();
    for (const std::string& p : parts) {
      if (!(k = k->Child(p))) return;
      actual.push_back(k->name);
    }
    exists = true;
  };
  // The cast is there only to walk the tree; a callback given to Read must not change it.
  RegistryStore::Instance().Read(rootKey_, [&](const RegKey& root) { lookup(const_cast<RegKey&>(root)); });
  if (!exists) {
    if (!canCreate) return false;
    // The callback returns whether it changed the tree, so missing has to be worked out before
    // FindOrCreate. A key that another writer made after the Read above is then simply opened. The
    // second lookup collects the stored spelling.
    bool ok = RegistryStore::Instance().Modify(rootKey_, [&](RegKey& root) {
      bool missing = !root.Find(parts);
      root.FindOrCreate(parts);
      lookup(root);
      return missing;
    });
    if (!ok || !exists) return false;
  }
  ChangeKey(actual, false);
  return true;
}

// The flag is set after OpenKey, which clears it on success. WriteValue, DeleteValue and
// RenameValue test it.
bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  if (!OpenKey(key, false)) return false;
  readOnly_ = true;
  return true;
}

// Only this object's state is reset; the store is not touched. Relative names then start at the
// root key.
void TRegistry::CloseKey() {
  currentKey_ = 0;
  currentPath_.clear();
  currentParts_.clear();
  readOnly_ = false;
}

// Creates the key and its missing parents without opening it. Failure is thrown, so the return
// value is never false. The store's reason is added only if the name resolved and Modify was
// therefore called.
bool TRegistry::CreateKey(const std::string& key) {
  std::vector<std::string> parts;
  bool resolved = Resolve(key, &parts) && !parts.empty();
  bool ok = resolved &&
            RegistryStore::Instance().Modify(rootKey_, [&](RegKey& root) {
              bool missing = !root.Find(parts);
              root.FindOrCreate(parts);
              return missing;
            });
  if (!ok) throw ERegistryException("Failed to create key " + key + (resolved ? StoreCause() : std::string()));
  return true;
}

// The key is removed through its parent, so the root key, which has none, is refused. An empty
// name with a key open means that open key. This object keeps the path of a deleted open key, and
// later lookups through it find nothing.
bool TRegistry::DeleteKey(const std::string& key) {
  std::vector<std::string> parts;
  if (!Resolve(key, &parts) || parts.empty()) return false;
  bool deleted = false;
  bool ok = RegistryStore::Instance().Modify(rootKey_, [&](RegKey& root) {
    std::vector<std::string> parent(parts.begin(), parts.end() - 1);
    RegKey* p = root.Find(parent);
    if (!p) return false;
    deleted = p->RemoveChild(parts.back());
    return deleted;
  });
  return ok && deleted;
}

bool TRegistry::KeyExists(const std::string& key) {
  std::vector<std::string> parts;
  if (!Resolve(key, &parts)) return false;
  bool exists = false;
  RegistryStore::Instance().Read(rootKey_, [&](const RegKey& root) { exists = const_cast<RegKey&>(root).Find(parts); });
  return exists;
}

// The lookup behind the value readers. It walks from the root by path on each call and holds no
// pointer into the tree between calls, so a key deleted meanwhile reads as not found. type and
// data may be null and stay untouched when nothing is found; the data is copied inside the
// callback.
bool TRegistry::FindValue(const std::string& name, DWORD* type, std::string* data) {
  bool found = false;
  std::vector<std::string> base = BasePath();
  RegistryStore::Instance().Read(rootKey_, [&](const RegKey& root) {
    RegKey* k = const_cast<RegKey&>(root).Find(base);
    RegValue* v = k ? k->Value(name) : nullptr;
    if (!v) return;
    found = true;
    if (type) *type = v->type;
    if (data) *data = v->data;
  });
  return found;
}

bool TRegistry::ValueExists(const std::string& name) { return FindValue(name, nullptr, nullptr); }

// False means read-only, not found or not stored; nothing is thrown, unlike in the write methods.
bool TRegistry::DeleteValue(const std::string& name) {
  if (readOnly_) return false;
  bool deleted = false;
  std::vector<std::string> base = BasePath();
  bool ok = RegistryStore::Instance().Modify(rootKey_, [&](RegKey& root) {
    RegKey* k = root.Find(base);
    deleted = k && k->RemoveValue(name);
    return deleted;
  });
  return ok && deleted;
}

// info is reset first, so a false return leaves no old figures in it. Lengths are in bytes, and
// MaxDataLen counts the terminating zero of text values as DataSizeOf does.
bool TRegistry::GetKeyInfo(TRegKeyInfo& info) {
  info = TRegKeyInfo();
  bool found = false;
  std::vector<std::string> base = BasePath();
  RegistryStore::Instance().Read(rootKey_, [&](const RegKey& root) {
    RegKey* k = const_cast<RegKey&>(root).Find(base);
    if (!k) return;
    found = true;
    info.NumSubKeys = static_cast<Integer>(k->subkeys.size());
    for (const auto& [u, child] : k->subkeys) info.MaxSubKeyLen = std::max<Integer>(info.MaxSubKeyLen, static_cast<Integer>(child->name.size()));
    info.NumValues = static_cast<Integer>(k->Values().size());
    for (const RegValue& v : k->Values()) {
      info.MaxValueLen = std::max<Integer>(info.MaxValueLen, static_cast<Integer>(v.name.size()));
      info.MaxDataLen = std::max<Integer>(info.MaxDataLen, DataSizeOf(v));
    }
  });
  return found;
}

bool TRegistry::HasSubKeys() {
  TRegKeyInfo info;
  return GetKeyInfo(info) && info.NumSubKeys > 0;
}

std::vector<std::string> TRegistry::KeyNames() {
  std::vector<std::string> names;
  std::vector<std::string> base = BasePath();
  RegistryStore::Instance().Read(rootKey_, [&](const RegKey& root) {
    if (RegKey* k = const_cast<RegKey&>(root).Find(base))
      for (const auto& [u, child] : k->subkeys) names.push_back(child->name);
  });
  return names;
}

std::vector<std::string> TRegistry::ValueNames() {
  std::vector<std::string> names;
  std::vector<std::string> base = BasePath();
  RegistryStore::Instance().Read(rootKey_, [&](const RegKey& root) {
    if (RegKey* k = const_cast<RegKey&>(root).Find(base))
      for (const RegValue& v : k->Values()) names.push_back(v.name);
  });
  return names;
}

// The names are gathered before the list is touched, so nothing the list does on a change runs
// inside the store's Read callback.
void TRegistry::GetKeyNames(TStrings* strings) {
  std::vector<std::string> names = KeyNames();
  strings->BeginUpdate();
  strings->Clear();
  for (const std::string& n : names) strings->Add(n);
  strings->EndUpdate();
}

void TRegistry::GetValueNames(TStrings* strings) {
  std::vector<std::string> names = ValueNames();
  strings->BeginUpdate();
  strings->Clear();
  for (const std::string& n : names) strings->Add(n);
  strings->EndUpdate();
}

bool TRegistry::GetDataInfo(const std::string& valueName, TRegDataInfo& info) {
  info = TRegDataInfo();
  DWORD type = REG_NONE;
  std::string data;
  if (!FindValue(valueName, &type, &data)) return false;
  RegValue v{valueName, type, std::move(data)};
  info.RegData = DataTypeOf(type);
  info.DataSize = DataSizeOf(v);
  return true;
}

// -1 tells a missing value from an empty one: empty binary data gives 0 and an empty string 1.
Integer TRegistry::GetDataSize(const std::string& valueName) {
  TRegDataInfo info;
  return GetDataInfo(valueName, info) ? info.DataSize : -1;
}

TRegDataType TRegistry::GetDataType(const std::string& valueName) {
  TRegDataInfo info;
  return GetDataInfo(valueName, info) ? info.RegData : rdUnknown;
}

// REG_NONE is the answer both for a missing value and for one stored with that type; ValueExists
// tells them apart.
DWORD TRegistry::GetDataTypeCode(const std::string& valueName) {
  DWORD type = REG_NONE;
  return FindValue(valueName, &type, nullptr) ? type : REG_NONE;
}

// Throws when the value is missing or has another type. An expandable string also passes as a
// string, and its text is returned as stored, without expansion.
std::string TRegistry::GetData(const std::string& name, TRegDataType expected) {
  DWORD type = REG_NONE;
  std::string data;
  if (!FindValue(name, &type, &data)) GetFailed(name);
  TRegDataType actual = DataTypeOf(type);
  bool ok = actual == expected || (expected == rdString && actual == rdExpandString);
  if (!ok) InvalidType(name);
  return data;
}

// All typed writers end here. Two flags separate the outcomes: ok is the store's result, while
// written says that the key was found. If the open key has been deleted meanwhile, written stays
// false and the write throws instead of making the key again.
void TRegistry::WriteValue(const std::string& name, DWORD type, const std::string& data) {
  if (readOnly_ || name.size() > kMaxValueNameLength) SetFailed(name);
  std::vector<std::string> base = BasePath();
  bool written = false;
  bool ok = RegistryStore::Instance().Modify(rootKey_, [&](RegKey& root) {
    RegKey* k = root.Find(base);
    if (!k) return false;
    written = true;
    if (RegValue* v = k->Value(name)) {
      // An identical value reports no change to Modify; written is already true, so this still
      // counts as a successful write.
      if (v->type == type && v->data == data) return false;
      v->type = type;
      v->data = data;
    } else {
      k->AddValue(RegValue{name, type, data});
    }
    return true;
  });
  if (!ok) SetFailed(name, true);
  if (!written) SetFailed(name);
}

// The first lookup makes a missing value an empty string, where GetData would throw. A value that
// is not text still throws.
std::string TRegistry::ReadString(const std::string& name) {
  DWORD type = REG_NONE;
  if (!FindValue(name, &type, nullptr)) return std::string();
  std::string data = GetData(name, rdString);
  // A string stored by another writer may carry its terminating zero.
  std::size_t zero = data.find('\0');
  if (zero != std::string::npos) data.resize(zero);
  return data;
}

void TRegistry::WriteString(const std::string& name, const std::string& value) { WriteValue(name, REG_SZ, value); }

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  WriteValue(name, REG_EXPAND_SZ, value);
}

// Splits at the zeros: the bytes a, 0, b, 0, 0 give "a" and "b". Data without its final zeros is
// accepted too. The raw type is tested because DataTypeOf reports REG_MULTI_SZ as rdUnknown.
std::vector<std::string> TRegistry::ReadMultiString(const std::string& name) {
  DWORD type = REG_NONE;
  std::string data;
  if (!FindValue(name, &type, &data)) GetFailed(name);
  if (type != REG_MULTI_SZ) InvalidType(name);
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t zero = data.find('\0', start);
    std::string s = data.substr(start, zero == std::string::npos ? std::string::npos : zero - start);
    if (s.empty()) break;  // the empty string ends the list
    result.push_back(s);
    if (zero == std::string::npos) break;
    start = zero + 1;
  }
  return result;
}

// Each string is followed by a zero and the list by one more, so "a" and "bc" take 6 bytes. An
// empty string or an embedded zero would end or split the list on reading, so both are refused
// before anything is written.
void TRegistry::WriteMultiString(const std::string& name, const std::vector<std::string>& values) {
  std::string data;
  for (const std::string& s : values) {
    if (s.empty() || s.find('\0') != std::string::npos) SetFailed(name);
    data += s;
    data += '\0';
  }
  data += '\0';
  WriteValue(name, REG_MULTI_SZ, data);
}

Integer TRegistry::ReadInteger(const std::string& name) {
  std::string data = GetData(name, rdInteger);
  // The stored type does not guarantee the length, so it is checked before the copy of four bytes.
  if (data.size() != 4) InvalidType(name);
  Integer v;
  std::memcpy(&v, data.data(), 4);
  return v;
}

void TRegistry::WriteInteger(const std::string& name, Integer value) {
  WriteValue(name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4));
}

bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

// A double is kept as its raw bytes in a binary value, so the size is the only check possible:
// eight bytes written by WriteCurrency would pass as well and read as a meaningless number.
double TRegistry::ReadFloat(const std::string& name) {
  std::string data = GetData(name, rdBinary);
  if (data.size() != sizeof(double)) InvalidType(name);
  double d;
  std::memcpy(&d, data.data(), sizeof d);
  return d;
}

void TRegistry::WriteFloat(const std::string& name, double value) { WriteValue(name, REG_BINARY, DoubleBytes(value)); }

// Keeps the scaled 64-bit integer rather than a double, so the amount comes back exactly. It must
// be paired with WriteCurrency, as the stored type does not tell the two forms apart.
Currency TRegistry::ReadCurrency(const std::string& name) {
  std::string data = GetData(name, rdBinary);
  if (data.size() != 8) InvalidType(name);
  Int64 scaled;
  std::memcpy(&scaled, data.data(), 8);
  return Currency::FromScaled(scaled);
}

void TRegistry::WriteCurrency(const std::string& name, Currency value) {
  Int64 v = value.Scaled();
  WriteValue(name, REG_BINARY, std::string(reinterpret_cast<const char*>(&v), 8));
}

// The date and time methods share the format of ReadFloat and WriteFloat. Nothing is cut off:
// ReadDate returns a stored time of day too.
TDateTime TRegistry::ReadDateTime(const std::string& name) { return ReadFloat(name); }
TDateTime TRegistry::ReadDate(const std::string& name) { return ReadFloat(name); }
TDateTime TRegistry::ReadTime(const std::string& name) { return ReadFloat(name); }
void TRegistry::WriteDateTime(const std::string& name, TDateTime value) { WriteFloat(name, value); }
void TRegistry::WriteDate(const std::string& name, TDateTime value) { WriteFloat(name, value); }
void TRegistry::WriteTime(const std::string& name, TDateTime value) { WriteFloat(name, value); }

// Returns the bytes copied, and 0 for a missing value as for an empty one. Data larger than the
// buffer throws and is not cut short. Types that DataTypeOf does not know, such as REG_MULTI_SZ,
// can be read raw here.
Integer TRegistry::ReadBinaryData(const std::string& name, void* buffer, Integer bufSize) {
  DWORD type = REG_NONE;
  std::string data;
  if (!FindValue(name, &type, &data)) return 0;
  TRegDataType kind = DataTypeOf(type);
  if ((kind != rdBinary && kind != rdUnknown) || bufSize < 0 || data.size() > static_cast<std::size_t>(bufSize))
    InvalidType(name);
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return static_cast<Integer>(data.size());
}

// A null buffer is accepted only with size 0, which stores an empty value.
void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, Integer bufSize) {
  if (bufSize < 0 || (bufSize > 0 && !buffer)) SetFailed(name);
  WriteValue(name, REG_BINARY, std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(bufSize)));
}

void TRegistry::RenameValue(const std::string& oldName, const std::string& newName) {
  if (readOnly_) SetFailed(oldName);
  std::vector<std::string> base = BasePath();
  bool ok = RegistryStore::Instance().Modify(rootKey_, [&](RegKey& root) {
    RegKey* k = root.Find(base);
    if (!k) return false;
    return k->RenameValue(oldName, newName);  // false when missing or the new name is taken
  });
  if (!ok) SetFailed(oldName, true);
}

// Copies the key with all below it to the new path, then removes the old one if asked. There is no
// result: a bad name, a missing source or a target that already exists leaves everything as it
// was.
void TRegistry::MoveKey(const std::string& oldName, const std::string& newName, bool deleteOld) {
  std::vector<std::string> from, to;
  if (!Resolve(oldName, &from) || !Resolve(newName, &to) || from.empty() || to.empty()) return;
  // Moving a key below itself would never end.
  if (to.size() >= from.size()) {
    // The target is inside when its leading parts all match the source: moving A\B to A\B\C stops
    // here, and so does moving A\B to itself.
    bool inside = true;
    for (std::size_t i = 0; i < from.size(); ++i) inside = inside && rtl::detail::SameRegName(from[i], to[i]);
    if (inside) return;
  }
  RegistryStore::Instance().Modify(rootKey_, [&](RegKey& root) {
    RegKey* source = root.Find(from);
    if (!source || root.Find(to)) return false;
    // A copy that would nest keys deeper than the bound is refused: the file would be damaged
    // for every reader.
    if (to.size() + source->Depth() > rtl::detail::kMaxKeyDepth) return false;
    // The source is cloned before the tree changes and not used afterwards. The copy gets its new
    // name before Adopt, so it enters the parent under that name.
    std::unique_ptr<RegKey> copy = source->Clone();
    RegKey* parent = root.FindOrCreate(std::vector<std::string>(to.begin(), to.end() - 1));
    copy->name = to.back();
    parent->Adopt(std::move(copy));
    if (deleteOld) {
      RegKey* oldParent = root.Find(std::vector<std::string>(from.begin(), from.end() - 1));
      if (oldParent) oldParent->RemoveChild(from.back());
    }
    return true;
  });
}

std::string RegistryStoreError() { return RegistryStore::LastError(); }

TRegistryBatch::TRegistryBatch() { RegistryStore::Instance().BeginBatch(); }

// A batch that was never committed is closed through EndBatch; after Commit the destructor does
// nothing.
TRegistryBatch::~TRegistryBatch() {
  if (!ended_) RegistryStore::Instance().EndBatch();
}

// Works once; later calls return false. ended_ is set before the store is called, so even a failed
// commit is not ended again by the destructor. The error text is kept here because a later
// operation may replace the store's.
bool TRegistryBatch::Commit() {
  if (ended_) return false;
  ended_ = true;
  bool ok = RegistryStore::Instance().CommitBatch();
  if (!ok) error_ = RegistryStore::LastError();
  return ok;
}
