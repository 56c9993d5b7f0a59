// The registry store: file format, parsing, caching and cross-process locking.
//
// Each root key lives in <registry folder>/<ROOT NAME>.reg, a text file:
//
//   COLLECTION REGISTRY 1
//   K                              the root key itself
//   K<TAB>Software<TAB>Tevanne     a key, given by its path parts
//   V<TAB>name<TAB>type<TAB>data   a value of the key named by the K line above it
//   END<TAB>count                  the number of K and V lines, closing the file
//
// Names and data are written with '\' escapes: "\\" for a backslash and "\xHH" for every
// byte below 0x20 or above 0x7E, so every line is printable ASCII and tabs only separate
// fields. The data of a REG_DWORD value is its decimal number; other data are the raw bytes
// (strings without their terminating zero). Keys are written parent before child.
#include "RegistryStore.h"

#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>
#include <rtl/SaveFile.h>
#include <rtl/SettingsRoot.h>
#include <rtl/SysErrors.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <pthread.h>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <dirent.h>
#include <sys/stat.h>

namespace rtl::detail {

namespace {

const char kHeader[] = "COLLECTION REGISTRY 1";

// The store text is written in pieces of this size, so that a large store is never whole in
// memory as text.
constexpr std::size_t kPieceSize = 1 << 20;

// Appends s escaped: runs of plain characters are copied whole.
void Escape(std::string_view s, std::string& out) {
  static const char hex[] = "0123456789ABCDEF";
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c != '\\' && c >= 0x20 && c <= 0x7E) continue;
    out.append(s.data() + start, i - start);
    if (c == '\\') {
      out += "\\\\";
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
    start = i + 1;
  }
  out.append(s.data() + start, s.size() - start);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(std::string_view s, std::string* out) {
  std::size_t slash = s.find('\\');
  if (slash == std::string_view::npos) {  // the common case: nothing escaped
    out->assign(s.data(), s.size());
    return true;
  }
  out->assign(s.data(), slash);
  for (std::size_t i = slash; i < s.size(); ++i) {
    char c = s[i];
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '\\') {
      out->push_back('\\');
      ++i;
    } else if (i + 3 < s.size() && s[i + 1] == 'x' && HexDigit(s[i + 2]) >= 0 && HexDigit(s[i + 3]) >= 0) {
      out->push_back(static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3])));
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// The next tab-separated field of a line from *pos on; *pos moves past its tab, or to npos
// after the last field.
std::string_view NextField(std::string_view line, std::size_t* pos) {
  std::size_t tab = line.find('\t', *pos);
  std::string_view field = line.substr(*pos, tab == std::string_view::npos ? std::string_view::npos : tab - *pos);
  *pos = tab == std::string_view::npos ? std::string_view::npos : tab + 1;
  return field;
}

// Writes every key parent before child (children in name order), each K line with its full
// path. The walk keeps its own stack of children still to visit, and the escaped path of the
// key it is in, so that each K line copies its parent's path instead of escaping it again.
// The text goes out through emit in pieces of about kPieceSize; false when emit refused one.
bool SerializeKeys(const RegKey& root, std::string& out, std::size_t& count, const StoreTextSink& emit) {
  struct Frame {
    const RegKey* key;
    RegSubkeys::const_iterator next;
    std::size_t pathLength;  // of the escaped path of its key
  };
  std::string path;  // "\tpart\tpart..." escaped
  std::vector<Frame> stack;
  auto visit = [&](const RegKey& key) {
    out += 'K';
    out += path;
    out += '\n';
    ++count;
    for (const RegValue& v : key.Values()) {
      out += "V\t";
      Escape(v.name, out);
      out += '\t';
      out += std::to_string(v.type);
      out += '\t';
      if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d;
        std::memcpy(&d, v.data.data(), 4);
        out += std::to_string(d);
      } else {
        // A REG_DWORD of another size than 4 bytes is kept byte by byte, marked by a '\'.
        if (v.type == REG_DWORD) out += "\\";
        Escape(v.data, out);
      }
      out += '\n';
      ++count;
    }
    stack.push_back({&key, key.subkeys.begin(), path.size()});
  };
  visit(root);
  while (!stack.empty()) {
    if (out.size() >= kPieceSize) {
      if (!emit(out)) return false;
      out.clear();
    }
    Frame& top = stack.back();
    if (top.next == top.key->subkeys.end()) {
      stack.pop_back();
      continue;
    }
    const RegKey& child = *top.next->second;
    ++top.next;
    path.resize(top.pathLength);
    path += '\t';
    Escape(child.name, path);
    visit(child);
  }
  return true;
}

struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  long long mtime = 0, ctime = 0;
  bool exists = false;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& file) {
  Stamp s;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  s.ctime = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  return s;
}

// Serialises the threads of this process; a batch holds it from its start to its end.
std::recursive_mutex& StoreMutex() {
  static std::recursive_mutex m;
  return m;
}

// A process forked while the store is in use (a batch open, another thread inside) starts
// with the store free and without the batch: the fork waits until no other thread is inside,
// and the child drops what a batch of its parent changed but did not write.
void PrepareFork() { StoreMutex().lock(); }
void ParentAfterFork() { StoreMutex().unlock(); }
void ChildAfterFork() {
  new (&StoreMutex()) std::recursive_mutex();  // its only thread owns nothing
  RegistryStore::Instance().ForgetBatchAfterFork();
}

}  // namespace

std::string UpperName(const std::string& name) {
  std::string u = name;
  const unsigned char* upper = FoldTable();
  for (char& c : u) c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
  return u;
}

bool SameRegName(const std::string& a, const std::string& b) { return SameFolded(a, b); }

RegKey* RegKey::Child(std::string_view n) {
  auto it = subkeys.find(n);
  return it == subkeys.end() ? nullptr : it->second.get();
}

RegKey* RegKey::Find(const std::vector<std::string>& path) {
  RegKey* k = this;
  for (const std::string& part : path)
    if (!(k = k->Child(part))) return nullptr;
  return k;
}

RegKey* RegKey::ChildOrNew(std::string_view n) {
  auto at = subkeys.lower_bound(n);
  if (at != subkeys.end() && SameFolded(at->first.text, n)) return at->second.get();
  auto child = std::make_unique<RegKey>();
  child->name = n;
  RegKey* made = child.get();
  subkeys.emplace_hint(at, RegKeyName{made->name}, std::move(child));
  return made;
}

RegKey* RegKey::Adopt(std::unique_ptr<RegKey> child) {
  RemoveChild(child->name);
  RegKey* adopted = child.get();
  subkeys.emplace(RegKeyName{adopted->name}, std::move(child));
  return adopted;
}

bool RegKey::RemoveChild(std::string_view n) {
  auto it = subkeys.find(n);
  if (it == subkeys.end()) return false;
  std::unique_ptr<RegKey> doomed = std::move(it->second);  // freed after its place, which views its name
  subkeys.erase(it);
  return true;
}

RegKey* RegKey::FindOrCreate(const std::vector<std::string>& path) {
  RegKey* k = this;
  for (const std::string& part : path) k = k->ChildOrNew(part);
  return k;
}

RegValue* RegKey::Value(const std::string& n) {
  if (!byName_) {
    for (RegValue& v : values_)
      if (SameRegName(v.name, n)) return &v;
    return nullptr;
  }
  auto it = byName_->find(UpperName(n));
  return it == byName_->end() ? nullptr : &values_[it->second];
}

void RegKey::IndexValues() {
  byName_ = std::make_unique<std::unordered_map<std::string, std::size_t>>();
  for (std::size_t i = 0; i < values_.size(); ++i) byName_->emplace(UpperName(values_[i].name), i);
}

void RegKey::AddValue(RegValue value) {
  if (byName_) byName_->emplace(UpperName(value.name), values_.size());
  values_.push_back(std::move(value));
  if (!removed_.empty()) removed_.push_back(false);
  if (!byName_ && values_.size() > kScanValues) IndexValues();  // the key outgrows the scan
}

void RegKey::Compact() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < values_.size(); ++i)
    if (!removed_[i]) {
      if (kept != i) values_[kept] = std::move(values_[i]);
      ++kept;
    }
  values_.resize(kept);
  removed_.clear();
  removedCount_ = 0;
  if (values_.size() > kScanValues) IndexValues();
  else byName_.reset();
}

bool RegKey::RemoveValue(const std::string& n) {
  RegValue* v = Value(n);
  if (!v) return false;
  std::size_t index = static_cast<std::size_t>(v - values_.data());
  if (!byName_) {  // a few values: no index to keep in step
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  }
  byName_->erase(UpperName(v->name));
  if (removed_.empty()) removed_.assign(values_.size(), false);
  removed_[index] = true;
  ++removedCount_;
  v->data.clear();
  v->data.shrink_to_fit();
  if (removedCount_ * 2 > values_.size()) Compact();
  return true;
}

bool RegKey::RenameValue(const std::string& oldName, const std::string& newName) {
  RegValue* v = Value(oldName);
  if (!v) return false;
  RegValue* other = Value(newName);
  if (other && other != v) return false;
  if (byName_) {
    std::size_t index = (*byName_)[UpperName(oldName)];
    byName_->erase(UpperName(oldName));
    (*byName_)[UpperName(newName)] = index;
  }
  v->name = newName;
  return true;
}

RegKey::~RegKey() {
  // Children are moved out to a list and freed one by one, so that no destructor runs inside
  // another: a deep tree would otherwise use one stack frame per level.
  std::vector<std::unique_ptr<RegKey>> doomed;
  for (auto& [upper, child] : subkeys) doomed.push_back(std::move(child));
  subkeys.clear();
  while (!doomed.empty()) {
    std::unique_ptr<RegKey> key = std::move(doomed.back());
    doomed.pop_back();
    for (auto& [upper, child] : key->subkeys) doomed.push_back(std::move(child));
    key->subkeys.clear();
  }
}

std::unique_ptr<RegKey> RegKey::Clone() const {
  auto copy = std::make_unique<RegKey>();
  copy->name = name;
  std::vector<std::pair<const RegKey*, RegKey*>> todo{{this, copy.get()}};
  while (!todo.empty()) {
    auto [from, to] = todo.back();
    todo.pop_back();
    for (const RegValue& v : from->Values()) to->AddValue(v);
    for (const auto& [place, child] : from->subkeys) {
      auto made = std::make_unique<RegKey>();
      made->name = child->name;  // before it takes its place, which views the name
      todo.emplace_back(child.get(), made.get());
      to->subkeys.emplace_hint(to->subkeys.end(), RegKeyName{made->name}, std::move(made));
    }
  }
  return copy;
}

std::size_t RegKey::Depth() const {
  std::size_t deepest = 0;
  std::vector<std::pair<const RegKey*, std::size_t>> todo{{this, 0}};
  while (!todo.empty()) {
    auto [key, depth] = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, depth);
    for (const auto& [upper, child] : key->subkeys) todo.emplace_back(child.get(), depth + 1);
  }
  return deepest;
}

bool SerializeStore(const RegKey& root, const StoreTextSink& emit) {
  std::string out;
  out.reserve(kPieceSize + 64 * 1024);  // a piece and the key that crosses its end
  out.append(kHeader).append("\n");
  std::size_t count = 0;
  if (!SerializeKeys(root, out, count, emit)) return false;
  out += "END\t" + std::to_string(count) + "\n";
  return emit(out);
}

std::string SerializeStore(const RegKey& root) {
  std::string all;
  SerializeStore(root, [&all](std::string_view piece) {
    all.append(piece);
    return true;
  });
  return all;
}

std::unique_ptr<RegKey> ParseStore(const std::string& text, const std::string& fileName) {
  auto damaged = [&](std::size_t line, const std::string& why) -> ERegistryException {
    return ERegistryException("Registry store '" + fileName + "' is damaged (line " + std::to_string(line) + "): " + why);
  };
  auto root = std::make_unique<RegKey>();
  RegKey* current = nullptr;
  // The previous K line's fields as written and the keys they named (keys[0] is the root):
  // keys come parent before child, so a K line mostly repeats its predecessor's path but for
  // the last part, and only the parts after the shared ones are looked up.
  std::vector<std::string_view> lastFields;
  std::vector<RegKey*> lastKeys{root.get()};
  std::string part;
  std::size_t pos = 0, lineNo = 0, count = 0;
  bool ended = false;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) throw damaged(lineNo + 1, "the last line is incomplete");
    std::string_view line(text.data() + pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (ended) throw damaged(lineNo, "text after the END line");
    if (lineNo == 1) {
      if (line != kHeader) throw damaged(1, "not a registry store file");
      continue;
    }
    std::size_t at = 0;
    std::string_view kind = NextField(line, &at);
    if (kind == "K") {
      std::size_t depth = 0;
      bool shared = true;  // still on the previous line's path
      while (at != std::string_view::npos) {
        std::string_view field = NextField(line, &at);
        if (++depth > kMaxKeyDepth)
          throw damaged(lineNo, "a key nested deeper than " + std::to_string(kMaxKeyDepth) + " levels");
        if (shared && depth <= lastFields.size() && lastFields[depth - 1] == field) continue;
        shared = false;
        if (!Unescape(field, &part) || part.empty() || part.find('\\') != std::string::npos)
          throw damaged(lineNo, "bad key name");
        lastFields.resize(depth - 1);
        lastKeys.resize(depth);
        lastFields.push_back(field);
        lastKeys.push_back(lastKeys.back()->ChildOrNew(part));
      }
      lastFields.resize(depth);
      lastKeys.resize(depth + 1);
      current = lastKeys.back();
      ++count;
    } else if (kind == "V") {
      if (!current) throw damaged(lineNo, "a value before any key");
      std::string_view name = at == std::string_view::npos ? std::string_view() : NextField(line, &at);
      std::string_view type = at == std::string_view::npos ? std::string_view() : NextField(line, &at);
      if (at == std::string_view::npos) throw damaged(lineNo, "a value needs a name, a type and data");
      std::string_view data = NextField(line, &at);
      if (at != std::string_view::npos) throw damaged(lineNo, "a value needs a name, a type and data");
      RegValue v;
      if (!Unescape(name, &v.name)) throw damaged(lineNo, "bad value name");
      auto number = [](std::string_view digits, unsigned long* out) {
        if (digits.empty()) return false;
        std::string copy(digits);  // short: no allocation
        char* end = nullptr;
        errno = 0;
        *out = std::strtoul(copy.c_str(), &end, 10);
        return !*end && !errno && *out <= 0xFFFFFFFFul;
      };
      unsigned long typeNumber = 0;
      if (!number(type, &typeNumber)) throw damaged(lineNo, "bad value type");
      v.type = static_cast<DWORD>(typeNumber);
      if (v.type == REG_DWORD && (data.empty() || data[0] != '\\')) {
        unsigned long d = 0;
        if (!number(data, &d) || data[0] == '-') throw damaged(lineNo, "bad number");
        DWORD dw = static_cast<DWORD>(d);
        v.data.assign(reinterpret_cast<const char*>(&dw), 4);
      } else {
        std::string_view raw = v.type == REG_DWORD ? data.substr(1) : data;
        if (!Unescape(raw, &v.data)) throw damaged(lineNo, "bad value data");
      }
      if (current->Value(v.name)) throw damaged(lineNo, "duplicate value name");
      current->AddValue(std::move(v));
      ++count;
    } else if (kind == "END") {
      std::string_view n = at == std::string_view::npos ? std::string_view() : NextField(line, &at);
      if (at != std::string_view::npos || kind.size() == line.size() || n != std::to_string(count))
        throw damaged(lineNo, "the entry count does not match");
      ended = true;
    } else {
      throw damaged(lineNo, "unknown line");
    }
  }
  if (lineNo == 0) throw damaged(1, "the file is empty");
  if (!ended) throw damaged(lineNo, "the END line is missing (truncated file)");
  return root;
}

struct RegistryStore::Cached {
  Stamp stamp;
  std::unique_ptr<RegKey> root = std::make_unique<RegKey>();
};

// The open batch: its depth (nested batches join the outermost), the exclusive lock it holds
// and the files it read (current while the lock is held) and changed.
struct RegistryStore::Batch {
  int depth = 1;
  std::unique_ptr<FileLock> lock;
  std::string lockError;  // why the lock could not be taken; every change then fails
  bool broken = false;    // a change raised midway: the batch cannot be written
  std::set<std::string> current, changed;
};

namespace {

thread_local std::string lastStoreError;

// The store's lock file; raises when the store folder cannot be made.
std::string LockFileName() { return GetRegistryStoreDirectory() + "/registry.lock"; }

// Removes the temporary files of writers that died mid-write. Only writers holding the
// store's exclusive lock write store files, and the caller holds it: every one found is stale.
void RemoveStaleTemporaries(const std::string& file) {
  std::string folder = file.substr(0, file.rfind('/')), prefix = file.substr(file.rfind('/') + 1) + ".tmp-";
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir))
      if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) ::unlinkat(::dirfd(dir), e->d_name, 0);
    ::closedir(dir);
  }
}

}  // namespace

RegistryStore& RegistryStore::Instance() {
  // Never destroyed: a process that read a large store ends without freeing it key by key.
  static RegistryStore& store = []() -> RegistryStore& {
    auto* instance = new RegistryStore();
    ::pthread_atfork(PrepareFork, ParentAfterFork, ChildAfterFork);
    return *instance;
  }();
  return store;
}

void RegistryStore::ForgetBatchAfterFork() {
  if (!batch_) return;
  DropChanges();
  batch_.reset();  // closes this process's copy of the lock; the parent still holds it
}

std::string RegistryStore::FileOf(HKEY root) {
  const char* name = nullptr;
  switch (root) {
    case HKEY_CLASSES_ROOT: name = "HKEY_CLASSES_ROOT"; break;
    case HKEY_CURRENT_USER: name = "HKEY_CURRENT_USER"; break;
    case HKEY_LOCAL_MACHINE: name = "HKEY_LOCAL_MACHINE"; break;
    case HKEY_USERS: name = "HKEY_USERS"; break;
    case HKEY_CURRENT_CONFIG: name = "HKEY_CURRENT_CONFIG"; break;
    default: return std::string();
  }
  return GetRegistryStoreDirectory() + "/" + name + ".reg";
}

std::string RegistryStore::LastError() { return lastStoreError; }

// Brings the cached tree of a file up to date; the caller holds the store mutex and a lock.
// A file read within the open batch is current without a look at the disk: the batch holds
// the exclusive lock.
RegistryStore::Cached& RegistryStore::Load(const std::string& file) {
  auto& slot = cache_[file];
  if (!slot) slot = std::make_unique<Cached>();
  else if (batch_ && batch_->current.count(file)) return *slot;
  Stamp now = StampOf(file);
  if (now == slot->stamp) {
    if (batch_) batch_->current.insert(file);
    return *slot;
  }
  if (!now.exists) {
    slot->root = std::make_unique<RegKey>();
    slot->stamp = now;
    if (batch_) batch_->current.insert(file);
    return *slot;
  }
  std::string text, error;
  switch (ReadSettingsFile(file, &text, &error)) {
    case TSettingsFileRead::Read: break;
    case TSettingsFileRead::Missing:  // removed since the stamp was taken
      slot->root = std::make_unique<RegKey>();
      slot->stamp = StampOf(file);
      if (batch_) batch_->current.insert(file);
      return *slot;
    case TSettingsFileRead::Refused:
      throw ERegistryException("Registry store '" + file + "' is damaged: " + error);
  }
  auto root = ParseStore(text, file);  // throws for a damaged file; the cache stays as it was
  slot->root = std::move(root);
  slot->stamp = now;
  if (batch_) batch_->current.insert(file);
  return *slot;
}

void RegistryStore::Read(HKEY root, const std::function<void(const RegKey&)>& f) {
  std::string file = FileOf(root);
  if (file.empty()) {
    RegKey empty;
    f(empty);
    return;
  }
  std::lock_guard<std::recursive_mutex> guard(StoreMutex());
  std::unique_ptr<FileLock> lock;
  if (!batch_) lock = std::make_unique<FileLock>(LockFileName(), false);
  f(*Load(file).root);
}

bool RegistryStore::Write(const std::string& file, Cached& cached) {
  RemoveStaleTemporaries(file);
  // The text goes to the new file piece by piece as it is made; the file takes the store's
  // place only when it is whole (a failure leaves the store as it was).
  std::size_t size = 0;
  try {
    TSaveStream stream(file, TSaveName::System);
    bool whole = SerializeStore(*cached.root, [&](std::string_view piece) {
      size += piece.size();
      if (size > kMaxSettingsFileSize) return false;  // never a file readers would refuse
      stream.Write(piece.data(), static_cast<LongInt>(piece.size()));
      return true;
    });
    if (!whole) {
      lastStoreError = "cannot write the registry store '" + file + "': it would be larger than " +
                       std::to_string(kMaxSettingsFileSize >> 20) + " MB";
      return false;
    }
    stream.Commit();
  } catch (const ESaveError& e) {
    lastStoreError = "cannot write the registry store '" + file + "': " + e.Cause;
    return false;
  }
  cached.stamp = StampOf(file);
  return true;
}

bool RegistryStore::Modify(HKEY root, const std::function<bool(RegKey&)>& f) {
  std::string file = FileOf(root);
  if (file.empty()) return false;
  std::lock_guard<std::recursive_mutex> guard(StoreMutex());
  if (batch_) {
    if (!batch_->lockError.empty()) {
      lastStoreError = batch_->lockError;
      return false;
    }
    Cached& cached = Load(file);
    try {
      if (f(*cached.root)) batch_->changed.insert(file);
    } catch (...) {
      batch_->changed.insert(file);
      batch_->broken = true;
      throw;
    }
    return true;
  }
  FileLock lock(LockFileName(), true);
  if (!lock.Locked()) {
    lastStoreError = "cannot lock the registry store '" + file + "': " + FileErrorCause(errno);
    return false;
  }
  Cached& cached = Load(file);
  bool changed;
  try {
    changed = f(*cached.root);
  } catch (...) {
    cache_.erase(file);  // read again from the file, which is as it was
    throw;
  }
  lastStoreError.clear();
  if (!changed) return true;
  if (!Write(file, cached)) {
    cache_.erase(file);
    return false;
  }
  return true;
}

void RegistryStore::BeginBatch() {
  StoreMutex().lock();  // held until the batch ends
  if (batch_) {
    ++batch_->depth;
    return;
  }
  batch_ = std::make_unique<Batch>();
  lastStoreError.clear();
  try {
    std::string lockFile = LockFileName();
    batch_->lock = std::make_unique<FileLock>(lockFile, true);
    if (!batch_->lock->Locked())
      batch_->lockError = "cannot lock the registry store '" + lockFile + "': " + FileErrorCause(errno);
  } catch (const Exception& e) {
    batch_->lockError = e.GetMessage();
  }
}

void RegistryStore::DropChanges() {
  for (const std::string& file : batch_->changed) cache_.erase(file);
}

bool RegistryStore::CommitBatch() {
  if (!batch_) return false;
  if (batch_->depth > 1) {
    --batch_->depth;
    StoreMutex().unlock();
    return true;
  }
  bool ok = batch_->lockError.empty() && !batch_->broken;
  if (!ok) lastStoreError = batch_->lockError.empty() ? "a change of the batch failed" : batch_->lockError;
  // Several files are written one after the other: the ones written before a failure are put
  // back as they were.
  std::vector<std::string> files(batch_->changed.begin(), batch_->changed.end());
  std::vector<std::optional<std::string>> before(files.size());
  std::size_t written = 0;
  if (ok && files.size() > 1)
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::string text, error;
      if (ReadSettingsFile(files[i], &text, &error) == TSettingsFileRead::Read) before[i] = std::move(text);
    }
  for (; ok && written < files.size(); ++written) ok = Write(files[written], *cache_[files[written]]);
  if (ok) {
    lastStoreError.clear();
  } else {
    for (std::size_t i = 0; i + 1 < written; ++i) {
      std::string error;
      if (before[i]) WriteFileAtomically(files[i], *before[i], &error);
      else ::unlink(files[i].c_str());
    }
    DropChanges();
  }
  batch_.reset();
  StoreMutex().unlock();
  return ok;
}

void RegistryStore::EndBatch() {
  if (!batch_) return;
  if (--batch_->depth == 0) {
    DropChanges();
    batch_.reset();
  }
  StoreMutex().unlock();
}

}  // namespace rtl::detail
