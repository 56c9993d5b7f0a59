// TIniFile: profile files read and rewritten line by line (see IniFiles.h for the rules).
#include <rtl/IniFiles.h>
#include <rtl/Exceptions.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>

#include "FoldedNames.h"
#include "FileStamp.h"
#include "IniIndex.h"

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>


namespace {

bool SameName(const std::string& a, const std::string& b) { return rtl::detail::SameFolded(a, b); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The file as lines without their line ends, and the line end to write back.
struct IniText {
  std::vector<std::string> lines;
  std::string eol = "\n";
  bool bom = false;  // a UTF-8 byte-order mark at the start, kept when rewriting
};

// The file's bytes; empty when it does not exist. A file that cannot be a profile file (a
// folder, a device, larger than the settings bound) is refused with a clear error.
std::string ReadProfileFile(const std::string& path) {
  std::string data, error;
  if (path.empty()) return data;
  if (rtl::detail::ReadSettingsFile(path, &data, &error) == rtl::detail::TSettingsFileRead::Refused)
    throw EIniFileException("Profile file '" + path + "' is damaged: " + error);
  return data;
}

IniText Load(const std::string& path) {
  IniText text;
  std::string data = ReadProfileFile(path);
  if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text.bom = true;
    data.erase(0, 3);
  }
  if (data.find("\r\n") != std::string::npos) text.eol = "\r\n";
  text.lines.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')) + 1);
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t nl = data.find('\n', pos);
    std::string line = data.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text.lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return text;
}

bool SectionLine(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  std::size_t close = t.find(']');
  *name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

bool KeyLine(const std::string& line, std::string* key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  std::size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  if (key->empty()) return false;
  if (value) {
    *value = Trim(t.substr(eq + 1));
    if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') && value->back() == value->front())
      *value = value->substr(1, value->size() - 2);
  }
  return true;
}

// Calls f(lineIndex, key, value) for each key line of every occurrence of the section; stops
// when f returns false.
template <class F>
void ForEachKey(const IniText& text, const std::string& section, F f) {
  bool inSection = false;
  std::string name, key, value;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    if (SectionLine(text.lines[i], &name)) {
      inSection = SameName(name, section);
      continue;
    }
    if (inSection && KeyLine(text.lines[i], &key, &value))
      if (!f(i, key, value)) return;
  }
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
        if (it->second.settled || (!newReader && !StampSettledAt(before, readAt))) return it->second.index;
        known = it->second.index;
      }
    }
    std::string bytes = ReadProfileFile(path);
    auto index = known && known->bytes == bytes ? known : IniIndex::Build(std::move(bytes));
    FileStamp after;
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(path);
    if (exists && StampOf(path, &after) && after == before) {
      if (entries_.size() >= kMaxFiles) entries_.clear();
      entries_[path] = {after, index, StampSettledAt(after, readAt)};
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
  static constexpr std::size_t kMaxFiles = 64;
  struct Entry {
    FileStamp stamp;
    std::shared_ptr<const IniIndex> index;
    bool settled = false;  // no later change can keep the stamp
  };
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

namespace {

// Read-modify-write of a profile file under the profile lock; edit returns false when the
// file needs no change.
template <class Edit>
void Modify(const std::string& fileName, const std::string& shownName, Edit edit) {
  std::string lockFile = IniLockFile();
  std::unique_ptr<rtl::detail::FileLock> lock;
  if (!lockFile.empty()) lock = std::make_unique<rtl::detail::FileLock>(lockFile, true);
  IniText text = Load(fileName);
  if (!edit(text)) return;
  IniIndexCache::Instance().Forget(fileName);
  std::size_t size = 3;
  for (const std::string& line : text.lines) size += line.size() + text.eol.size();
  std::string data;
  data.reserve(size);
  if (text.bom) data.append("\xEF\xBB\xBF");
  for (const std::string& line : text.lines) data.append(line).append(text.eol);
  std::string error;
  if (fileName.empty()) throw EIniFileException("Unable to write to " + shownName);
  // The cause ("disk full", "read-only file", ...) tells the user what to mend.
  if (!rtl::detail::WriteFileAtomically(fileName, data, &error))
    throw EIniFileException("Unable to write to " + shownName + (error.empty() ? "" : ": " + error));
  IniIndexCache::Instance().Forget(fileName);
}

}  // namespace

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  std::string sec = Trim(section), key = Trim(ident);
  // A line break would split the entry and turn the rest into other keys or sections.
  if (key.empty() || (sec + key + value).find_first_of("\r\n") != std::string::npos)
    throw EIniFileException("Unable to write to " + fileName_);
  Modify(systemPath_, fileName_, [&](IniText& text) {
    // Replace the first occurrence of the key within the section.
    bool done = false;
    ForEachKey(text, sec, [&](std::size_t i, const std::string& k, const std::string&) {
      if (!SameName(k, key)) return true;
      text.lines[i] = k + "=" + value;
      done = true;
      return false;
    });
    if (done) return true;
    // Append to the first occurrence of the section, after its last non-blank line.
    std::string name;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
      if (!SectionLine(text.lines[i], &name) || !SameName(name, sec)) continue;
      std::size_t insertAt = i + 1;
      for (std::size_t j = i + 1; j < text.lines.size() && !SectionLine(text.lines[j], &name); ++j)
        if (!Trim(text.lines[j]).empty()) insertAt = j + 1;
      text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), key + "=" + value);
      return true;
    }
    // A new section at the end of the file, separated by a blank line.
    if (!text.lines.empty() && !Trim(text.lines.back()).empty()) text.lines.push_back("");
    text.lines.push_back("[" + sec + "]");
    text.lines.push_back(key + "=" + value);
    return true;
  });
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
  Modify(systemPath_, fileName_, [&](IniText& text) {
    std::vector<std::string> kept;
    bool erasing = false, changed = false;
    std::string name;
    for (std::string& line : text.lines) {
      if (SectionLine(line, &name)) erasing = SameName(name, sec);
      if (erasing) {
        changed = true;
        continue;
      }
      kept.push_back(std::move(line));
    }
    text.lines = std::move(kept);
    return changed;
  });
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  std::string sec = Trim(section), key = Trim(ident);
  Modify(systemPath_, fileName_, [&](IniText& text) {
    std::vector<std::size_t> doomed;
    ForEachKey(text, sec, [&](std::size_t i, const std::string& k, const std::string&) {
      if (SameName(k, key)) doomed.push_back(i);
      return true;
    });
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
      text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(*it));
    return !doomed.empty();
  });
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
