// TIniFile: profile files read and rewritten line by line (see IniFiles.h for the rules).
#include <rtl/IniFiles.h>
#include <rtl/Exceptions.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>

#include "FoldedNames.h"
#include "FileStamp.h"
#include "IniDocument.h"
#include "IniIndex.h"
#include "LargeSettingsFile.h"

#include <cerrno>
#include <pthread.h>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>


namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The file's bytes; empty when it does not exist. A file that cannot be a profile file (a
// folder, a device, larger than the settings bound) is refused with a clear error.
rtl::detail::LargeString ReadProfileFile(const std::string& path) {
  rtl::detail::LargeString data;
  std::string error;
  if (path.empty()) return data;
  if (rtl::detail::ReadSettingsFile(path, &data, &error) == rtl::detail::TSettingsFileRead::Refused)
    throw EIniFileException("Profile file '" + path + "' is damaged: " + error);
  return data;
}

}  // namespace

namespace {

using rtl::detail::IniIndex;

using rtl::detail::CoarseNow;
using rtl::detail::FileStamp;
using rtl::detail::StampOf;
using rtl::detail::StampSettledAt;

// The indexes of the files read lately, shared by every TIniFile of the process.
class IniIndexCache {
public:
  // The file's index as of now. A file unchanged since its last reading is not read again,
  // unless that reading was not settled (the file had changed within its times' granularity):
  // then a new reader (a TIniFile's first look) checks the bytes at once, and the others
  // trust the reading until the granularity has passed, when one reading checks the bytes
  // (parsing them again only when they differ) and settles it.
  std::shared_ptr<const IniIndex> Get(const std::string& path, bool newReader) {
    FileStamp before;
    bool exists = StampOf(path, &before);
    long long readAt = CoarseNow();
    std::shared_ptr<const IniIndex> known;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = entries_.find(path);
      if (it != entries_.end() && exists && it->second.stamp == before) {
        it->second.used = ++uses_;
        if (it->second.settled || (!newReader && !StampSettledAt(before, readAt))) return it->second.index;
        known = it->second.index;
      }
    }
    auto bytes = ReadProfileFile(path);
    auto index = known && known->bytes == bytes ? known : IniIndex::Build(std::move(bytes));
    FileStamp after;
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(path);
    if (exists && StampOf(path, &after) && after == before) {
      entries_[path] = {after, index, StampSettledAt(after, readAt), ++uses_};
      MakeRoom();
    }
    return index;
  }
  void Forget(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(path);
    writes_.fetch_add(1, std::memory_order_release);
  }
  // How many times a file was written through this cache: a TIniFile's look is stale when
  // the count moved since.
  std::uint64_t Writes() const { return writes_.load(std::memory_order_acquire); }
  static IniIndexCache& Instance() {
    static auto* cache = new IniIndexCache();  // used by statics of other libraries at exit
    return *cache;
  }

private:
  // What the cache keeps at most besides the file read last (an index a TIniFile still looks
  // at lives on with it).
  static constexpr std::size_t kMaxFiles = 64;
  static constexpr std::size_t kMaxBytes = std::size_t(64) << 20;
  struct Entry {
    FileStamp stamp;
    std::shared_ptr<const IniIndex> index;
    bool settled = false;  // no later change can keep the stamp
    std::uint64_t used = 0;  // when last read (uses_)
  };
  // Drops the files used longest ago while there are more, or more bytes, than the bounds.
  void MakeRoom() {
    for (;;) {
      std::size_t bytes = 0;
      auto oldest = entries_.end();
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        bytes += it->second.index->Footprint();
        if (oldest == entries_.end() || it->second.used < oldest->second.used) oldest = it;
      }
      if (entries_.size() <= 1 || (entries_.size() <= kMaxFiles && bytes <= kMaxBytes)) return;
      entries_.erase(oldest);
    }
  }
  std::uint64_t uses_ = 0;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::atomic<std::uint64_t> writes_{0};
};

}  // namespace

bool rtl::detail::ParseProfileInteger(const std::string& text, Integer* out) {
  std::string s = Trim(text);
  bool negative = false;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  unsigned long long v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (v > 0xFFFFFFFFull) return false;
  }
  if (base == 10) {
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return false;
    *out = negative ? static_cast<Integer>(-static_cast<long long>(v)) : static_cast<Integer>(v);
  } else {
    // Hexadecimal covers the full 32 bits: $FFFFFFFF is -1.
    Integer bits = static_cast<Integer>(static_cast<std::uint32_t>(v));
    *out = negative ? -bits : bits;
  }
  return true;
}

namespace {

std::string ResolveName(const std::string& fileName) {
  if (fileName.empty()) return fileName;
  if (fileName.find_first_of("/\\:") != std::string::npos) return ToSystemPath(fileName);
  // Through the path mapping, so that an existing file is found whatever the case of its name
  // (the Windows folder is case-insensitive on the platform).
  return ToSystemPath(FromSystemPath(GetWindowsDirectory()) + "/" + fileName);
}

// Serialises writers of profile files across processes (read-modify-write of a file).
std::string IniLockFile() {
  try {
    return GetSettingsRoot() + "/ini.lock";
  } catch (const Exception&) {
    return std::string();
  }
}

}  // namespace

namespace {

using rtl::detail::IniDocument;

// The profile-file batch of a thread (see TIniFileBatch): the lock it holds and the files it
// changed, each kept as a document until the batch ends.
struct IniBatch {
  struct File {
    std::string shownName;
    std::unique_ptr<IniDocument> document;
    bool changed = false;
    std::shared_ptr<const IniIndex> index;  // of the changed text, made when read
  };
  int depth = 0;
  std::unique_ptr<rtl::detail::FileLock> lock;
  std::map<std::string, File> files;
};

IniBatch& ThreadBatch() {
  thread_local IniBatch batch;
  return batch;
}

// A forked child is not in its parent's batch; the lock stays the parent's.
void ForgetBatchInChild() { ThreadBatch() = IniBatch(); }
[[maybe_unused]] const bool forkHandlerInstalled = [] {
  ::pthread_atfork(nullptr, nullptr, ForgetBatchInChild);
  return true;
}();

// The file as the calling thread's batch changed it; null when the batch did not change it.
std::shared_ptr<const IniIndex> BatchIndex(const std::string& fileName) {
  IniBatch& batch = ThreadBatch();
  if (batch.depth == 0) return nullptr;
  auto it = batch.files.find(fileName);
  if (it == batch.files.end() || !it->second.changed) return nullptr;
  if (!it->second.index) {
    std::string text = it->second.document->Text();
    it->second.index = IniIndex::Build(rtl::detail::LargeString(text.data(), text.size()));
  }
  return it->second.index;
}

void WriteWhole(const std::string& fileName, const std::string& shownName, const std::string& data) {
  std::string error;
  // The cause ("disk full", "read-only file", ...) tells the user what to mend.
  if (!rtl::detail::WriteFileAtomically(fileName, data, &error))
    throw EIniFileException("Unable to write to " + shownName + (error.empty() ? "" : ": " + error));
}

// Read-modify-write of a profile file under the profile lock; edit returns false when the
// file needs no change. Inside a batch the change stays in the batch's document.
template <class Edit>
void Modify(const std::string& fileName, const std::string& shownName, Edit edit) {
  IniBatch& batch = ThreadBatch();
  if (batch.depth > 0) {
    IniBatch::File& file = batch.files[fileName];
    if (!file.document) {
      file.shownName = shownName;
      file.document = std::make_unique<IniDocument>(ReadProfileFile(fileName));
    }
    if (!edit(*file.document)) return;
    if (fileName.empty()) throw EIniFileException("Unable to write to " + shownName);
    file.changed = true;
    file.index.reset();
    return;
  }
  std::string lockFile = IniLockFile();
  std::unique_ptr<rtl::detail::FileLock> lock;
  if (!lockFile.empty()) lock = std::make_unique<rtl::detail::FileLock>(lockFile, true);
  IniDocument document(ReadProfileFile(fileName));
  if (!edit(document)) return;
  if (fileName.empty()) throw EIniFileException("Unable to write to " + shownName);
  IniIndexCache::Instance().Forget(fileName);
  WriteWhole(fileName, shownName, document.Text());
  IniIndexCache::Instance().Forget(fileName);
}

}  // namespace

struct TIniFile::TLook {
  std::mutex mutex;
  std::shared_ptr<const IniIndex> index;
  std::chrono::steady_clock::time_point at;
  std::uint64_t writes = 0;  // the cache's write count at the look
};

TIniFile::TIniFile(const std::string& fileName)
    : fileName_(fileName), systemPath_(ResolveName(fileName)), look_(std::make_unique<TLook>()) {}

std::shared_ptr<const IniIndex> TIniFile::Index() const {
  if (systemPath_.empty()) return std::make_shared<IniIndex>();
  if (auto changed = BatchIndex(systemPath_)) return changed;
  // The clock and the count are read before the look, so a change after them is never taken
  // as seen.
  auto now = std::chrono::steady_clock::now();
  std::uint64_t writes = IniIndexCache::Instance().Writes();
  std::lock_guard<std::mutex> lock(look_->mutex);
  if (look_->index && look_->writes == writes && now - look_->at < kLookInterval) return look_->index;
  look_->index = IniIndexCache::Instance().Get(systemPath_, !look_->index);
  look_->at = now;
  look_->writes = writes;
  return look_->index;
}

TIniFile::~TIniFile() = default;

std::string TIniFile::ClassName() const { return "TIniFile"; }

std::string TIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue) const {
  auto index = Index();
  std::string_view value;
  return index->Value(section, ident, &value) ? std::string(value) : defaultValue;
}

Integer TIniFile::ReadInteger(const std::string& section, const std::string& ident, Integer defaultValue) const {
  auto index = Index();
  std::string_view value;
  Integer result;
  if (index->Value(section, ident, &value) && rtl::detail::ParseProfileInteger(std::string(value), &result)) return result;
  return defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

TIniFileBatch::TIniFileBatch() {
  IniBatch& batch = ThreadBatch();
  if (batch.depth++ > 0) return;
  std::string lockFile = IniLockFile();
  if (!lockFile.empty()) batch.lock = std::make_unique<rtl::detail::FileLock>(lockFile, true);
}

TIniFileBatch::~TIniFileBatch() {
  if (!ended_) End(false);
}

void TIniFileBatch::Commit() {
  if (ended_) return;
  End(true);
}

void TIniFileBatch::End(bool write) {
  ended_ = true;
  IniBatch& batch = ThreadBatch();
  if (batch.depth == 0 || --batch.depth > 0) return;
  IniBatch ending = std::move(batch);
  batch = IniBatch();
  // The lock is held until every file is written (ending keeps it).
  for (auto& [fileName, file] : ending.files) {
    if (!file.changed) continue;
    IniIndexCache::Instance().Forget(fileName);
    if (write) WriteWhole(fileName, file.shownName, file.document->Text());
    IniIndexCache::Instance().Forget(fileName);
  }
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  std::string sec = Trim(section), key = Trim(ident);
  // A line break would split the entry and turn the rest into other keys or sections.
  if (key.empty() || (sec + key + value).find_first_of("\r\n") != std::string::npos)
    throw EIniFileException("Unable to write to " + fileName_);
  Modify(systemPath_, fileName_, [&](IniDocument& document) { return document.WriteString(sec, key, value); });
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, Integer value) {
  WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

std::vector<std::string> TIniFile::SectionKeys(const std::string& section) const {
  std::vector<std::string> keys;
  auto index = Index();
  if (const IniIndex::Section* s = index->Find(section)) {
    std::vector<IniIndex::Key> found = index->KeysOf(*s);
    keys.reserve(found.size());
    for (const IniIndex::Key& k : found) keys.emplace_back(index->Text(k.name));
  }
  return keys;
}

std::vector<std::string> TIniFile::SectionNames() const {
  std::vector<std::string> names;
  auto index = Index();
  names.reserve(index->sections.size());
  rtl::detail::AskForLargePages(names.data(), names.capacity() * sizeof(std::string));  // a list of many megabytes
  for (const IniIndex::Section& s : index->sections) names.emplace_back(index->Text(s.name));
  return names;
}

void TIniFile::ReadSection(const std::string& section, TStrings* strings) const {
  std::vector<std::string> keys = SectionKeys(section);
  strings->BeginUpdate();
  strings->Clear();
  for (const std::string& k : keys) strings->Add(k);
  strings->EndUpdate();
}

void TIniFile::ReadSections(TStrings* strings) const {
  std::vector<std::string> names = SectionNames();
  strings->BeginUpdate();
  strings->Clear();
  for (const std::string& n : names) strings->Add(n);
  strings->EndUpdate();
}

void TIniFile::ReadSectionValues(const std::string& section, TStrings* strings) const {
  auto index = Index();
  strings->BeginUpdate();
  strings->Clear();
  if (const IniIndex::Section* s = index->Find(section))
    for (const IniIndex::Key& k : index->KeysOf(*s)) {
      std::string line;
      line.reserve(k.name.size + 1 + k.value.size);
      strings->Add(line.append(index->Text(k.name)).append(1, '=').append(index->Text(k.value)));
    }
  strings->EndUpdate();
}

void TIniFile::EraseSection(const std::string& section) {
  std::string sec = Trim(section);
  Modify(systemPath_, fileName_, [&](IniDocument& document) { return document.EraseSection(sec); });
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  std::string sec = Trim(section), key = Trim(ident);
  Modify(systemPath_, fileName_, [&](IniDocument& document) { return document.DeleteKey(sec, key); });
}

// As on the platform, a section exists when it holds at least one key.
bool TIniFile::SectionExists(const std::string& section) const {
  auto index = Index();
  const IniIndex::Section* s = index->Find(section);
  return s && index->HasKeys(*s);
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
  std::string_view value;
  return Index()->Value(section, ident, &value);
}

void TIniFile::UpdateFile() {}
