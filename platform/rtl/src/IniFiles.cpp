// TIniFile: profile files read and rewritten line by line (see IniFiles.h for the rules).
#include <rtl/IniFiles.h>
#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include <sys/stat.h>

namespace {

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AnsiUpperChar(static_cast<unsigned char>(a[i])) != AnsiUpperChar(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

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

// ---- The parsed file, kept while the file is unchanged ---------------------------------------

// Upper-case folding table of the code page, so that names compare and hash byte by byte.
const unsigned char* UpperTable() {
  static const auto table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = AnsiUpperChar(static_cast<unsigned char>(c));
    return t;
  }();
  return table.data();
}

std::string UpperName(std::string_view s) {
  const unsigned char* upper = UpperTable();
  std::string u(s);
  for (char& c : u) c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
  return u;
}

bool SameNameView(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const unsigned char* upper = UpperTable();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper[static_cast<unsigned char>(a[i])] != upper[static_cast<unsigned char>(b[i])]) return false;
  return true;
}

std::string_view TrimView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

namespace rtl::detail {

// Every section once (its occurrences merged, in file order) with each key once (its first
// occurrence wins), found by upper-case name: one pass over the file builds it. The lines
// are read by the rules of SectionLine and KeyLine above.
struct IniIndex {
  // Sections with more keys than this find them through a map; smaller ones by a scan.
  static constexpr std::size_t kScanKeys = 16;
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;  // key, value in file order
    std::unordered_map<std::string, std::size_t> byKey;    // upper-case key -> index (large sections)

    const std::pair<std::string, std::string>* Key(std::string_view ident) const {
      if (keys.size() <= kScanKeys) {
        for (const auto& kv : keys)
          if (SameNameView(kv.first, ident)) return &kv;
        return nullptr;
      }
      auto it = byKey.find(UpperName(ident));
      return it == byKey.end() ? nullptr : &keys[it->second];
    }
    void Add(std::string_view key, std::string_view value) {
      if (keys.size() < kScanKeys) {
        if (!Key(key)) keys.emplace_back(std::string(key), std::string(value));
        return;
      }
      if (byKey.empty())
        for (std::size_t i = 0; i < keys.size(); ++i) byKey.emplace(UpperName(keys[i].first), i);
      if (byKey.emplace(UpperName(key), keys.size()).second) keys.emplace_back(std::string(key), std::string(value));
    }
  };
  std::vector<Section> sections;
  std::unordered_map<std::string, std::size_t> byName;  // upper-case name -> index in sections

  const Section* Find(const std::string& section) const {
    auto it = byName.find(UpperName(TrimView(section)));
    return it == byName.end() ? nullptr : &sections[it->second];
  }
  const std::string* Value(const std::string& section, const std::string& ident) const {
    const Section* s = Find(section);
    if (!s) return nullptr;
    const auto* kv = s->Key(TrimView(ident));
    return kv ? &kv->second : nullptr;
  }
};

}  // namespace rtl::detail

namespace {

using rtl::detail::IniIndex;

std::shared_ptr<const IniIndex> BuildIndex(const std::string& bytes) {
  auto index = std::make_shared<IniIndex>();
  std::string_view data = bytes;
  if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
  // Room for every section at once: no rehashing while the map grows.
  std::size_t brackets = static_cast<std::size_t>(std::count(data.begin(), data.end(), '['));
  index->byName.reserve(brackets);
  index->sections.reserve(brackets);
  IniIndex::Section* current = nullptr;
  while (!data.empty()) {
    std::size_t nl = data.find('\n');
    std::string_view line = data.substr(0, nl);
    data.remove_prefix(nl == std::string_view::npos ? data.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view t = TrimView(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      std::size_t close = t.find(']');
      std::string_view name = TrimView(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      auto [it, added] = index->byName.emplace(UpperName(name), index->sections.size());
      if (added) index->sections.push_back({std::string(name), {}, {}});
      current = &index->sections[it->second];
      continue;
    }
    std::size_t eq = t.find('=');
    if (!current || eq == std::string_view::npos) continue;
    std::string_view key = TrimView(t.substr(0, eq));
    if (key.empty()) continue;
    std::string_view value = TrimView(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    current->Add(key, value);
  }
  return index;
}

// What tells a changed file: identity, size and times. A file changed again within the clock
// tick it was read in could keep all of them, so such a reading is checked by its bytes.
struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtime = 0, ctime = 0;
  bool operator==(const FileStamp&) const = default;
};

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

bool StampOf(const std::string& path, FileStamp* stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  *stamp = {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
  return true;
}

// The indexes of the files read lately, shared by every TIniFile of the process.
class IniIndexCache {
public:
  std::shared_ptr<const IniIndex> Get(const std::string& path) {
    FileStamp before;
    bool exists = StampOf(path, &before);
    std::shared_ptr<const IniIndex> known;
    std::shared_ptr<const std::string> knownBytes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = entries_.find(path);
      if (it != entries_.end() && exists && it->second.stamp == before) {
        if (!it->second.bytes) return it->second.index;
        known = it->second.index;
        knownBytes = it->second.bytes;
      }
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    auto bytes = std::make_shared<const std::string>(ReadProfileFile(path));
    // A reading made in the clock tick of the file's last change is checked against the
    // bytes: the same bytes need no new parse.
    auto index = known && *knownBytes == *bytes ? known : BuildIndex(*bytes);
    FileStamp after;
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(path);
    if (exists && StampOf(path, &after) && after == before) {
      // A change within the clock tick of this reading could leave the stamp as it is: such
      // a reading keeps its bytes, and later reads compare them until the tick has passed.
      bool settled = after.mtime < Nanoseconds(now) && after.ctime < Nanoseconds(now);
      if (entries_.size() >= kMaxFiles) entries_.clear();
      entries_[path] = {after, index, settled ? nullptr : bytes};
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
    std::shared_ptr<const std::string> bytes;  // while the reading is not yet settled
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
  look_->index = IniIndexCache::Instance().Get(systemPath_);
  look_->at = now;
  look_->writes = writes;
  return look_->index;
}

TIniFile::~TIniFile() = default;

std::string TIniFile::ClassName() const { return "TIniFile"; }

std::string TIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue) const {
  auto index = Index();
  const std::string* value = index->Value(section, ident);
  return value ? *value : defaultValue;
}

Integer TIniFile::ReadInteger(const std::string& section, const std::string& ident, Integer defaultValue) const {
  auto index = Index();
  const std::string* value = index->Value(section, ident);
  Integer result;
  if (value && rtl::detail::ParseProfileInteger(*value, &result)) return result;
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
  std::string data = text.bom ? "\xEF\xBB\xBF" : "";
  for (const std::string& line : text.lines) data += line + text.eol;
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
    keys.reserve(s->keys.size());
    for (const auto& kv : s->keys) keys.push_back(kv.first);
  }
  return keys;
}

std::vector<std::string> TIniFile::SectionNames() const {
  std::vector<std::string> names;
  auto index = Index();
  names.reserve(index->sections.size());
  for (const IniIndex::Section& s : index->sections) names.push_back(s.name);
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
    for (const auto& kv : s->keys) strings->Add(kv.first + "=" + kv.second);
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
  return s && !s->keys.empty();
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
  return Index()->Value(section, ident) != nullptr;
}

void TIniFile::UpdateFile() {}
