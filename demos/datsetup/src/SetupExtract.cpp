// Reading and unpacking SETUP.DAT.
#include <datsetup/SetupExtract.h>

#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/FolderHandle.h>
#include <rtl/Paths.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <set>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::size_t kBufferSize = 65520;

struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

DWORD ReadLE32(const unsigned char* p) {
  return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

bool SafeName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 32 || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The names of the target folder, matched without regard to case as the platform matches a
// new name against its folder: the spelling as it stands when there is one, else the smallest
// name that differs only in case (letters in the 1252 sense; a name 1252 cannot hold matches
// only itself). The folder is read once and the files the extraction makes are added as they
// are made, instead of the folder being read again for every file.
class TFolderSpelling {
public:
  explicit TFolderSpelling(const TFolderHandle& folder) {
    const int fd = ::dup(folder.Fd());
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
      if (fd >= 0) ::close(fd);
      return;
    }
    while (dirent* entry = ::readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) Add(entry->d_name);
    ::closedir(dir);
  }

  // The name (in the system's spelling) a file called `name` takes in the folder.
  std::string NameFor(const std::string& name) const {
    if (names_.count(name)) return name;
    auto it = byKey_.find(Key(name));
    return it == byKey_.end() ? name : *it->second.begin();
  }

  void Add(const std::string& name) {
    if (!names_.insert(name).second) return;
    const std::string key = Key(name);
    if (!key.empty()) byKey_[key].insert(name);
  }

private:
  // The name in upper case, in 1252; empty for a name that 1252 cannot hold.
  static std::string Key(const std::string& name) {
    std::string ansi = Utf8ToAnsi(name);
    if (AnsiToUtf8(ansi) != name) return {};
    for (char& c : ansi) c = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(c)));
    return ansi;
  }

  std::unordered_set<std::string> names_;
  std::unordered_map<std::string, std::set<std::string>> byKey_;
};

}  // namespace

bool ReadSetupDirectory(const std::string& dataFile, std::vector<TSetupEntry>& entries, std::string* error) {
  entries.clear();
  File f(std::fopen(ToSystemPath(dataFile).c_str(), "rb"));
  if (!f) return Fail(error, "Cannot open " + dataFile + ": " + std::strerror(errno));
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return Fail(error, "Cannot read " + dataFile);
  long endPos = std::ftell(f.get());
  if (endPos < 0) return Fail(error, "Cannot read " + dataFile);
  std::uint64_t fileSize = std::uint64_t(endPos);
  unsigned char head[4];
  if (std::fseek(f.get(), 0, SEEK_SET) != 0 || std::fread(head, 1, 4, f.get()) != 4)
    return Fail(error, dataFile + " is too short to be a setup data file");
  std::uint64_t dirOffset = ReadLE32(head);
  if (dirOffset < 4 || dirOffset > fileSize)
    return Fail(error, dataFile + ": the directory offset lies outside the file");
  std::uint64_t dirLength = fileSize - dirOffset;
  std::size_t toRead = std::size_t(std::min<std::uint64_t>(dirLength, kBufferSize));
  std::vector<unsigned char> buffer(toRead);
  if (std::fseek(f.get(), long(dirOffset), SEEK_SET) != 0 ||
      std::fread(buffer.data(), 1, toRead, f.get()) != toRead)
    return Fail(error, "Cannot read the directory of " + dataFile);
  bool limited = dirLength > kBufferSize;

  std::uint64_t dataEnd = 4;  // where the contents read so far end
  std::size_t pos = 0;
  while (pos < toRead) {
    if (toRead - pos < 5 || toRead - pos - 5 < buffer[pos + 4]) {
      if (limited) break;  // the entry runs past the part of the directory that is read
      return Fail(error, dataFile + ": the directory ends inside an entry");
    }
    TSetupEntry e;
    e.Size = ReadLE32(&buffer[pos]);
    std::size_t len = buffer[pos + 4];
    e.Name.assign(reinterpret_cast<const char*>(&buffer[pos + 5]), len);
    pos += 5 + len;
    if (!SafeName(e.Name))
      return Fail(error, dataFile + ": the entry name \"" + e.Name + "\" is not a plain file name");
    if (e.Size > dirOffset - dataEnd)
      return Fail(error, dataFile + ": the contents of \"" + e.Name + "\" run past the data (the file is truncated or damaged)");
    dataEnd += e.Size;
    entries.push_back(std::move(e));
  }
  return true;
}

int ExtractSetupData(const std::string& targetDir, const std::string& dataFile,
                     const std::function<void(int)>& progress, std::string* error) {
  std::vector<TSetupEntry> entries;
  if (!ReadSetupDirectory(dataFile, entries, error)) return SETUP_IO_ERROR;
  File in(std::fopen(ToSystemPath(dataFile).c_str(), "rb"));
  if (!in || std::fseek(in.get(), 4, SEEK_SET) != 0) {
    Fail(error, "Cannot read " + dataFile);
    return SETUP_IO_ERROR;
  }
  std::vector<char> buffer(kBufferSize);
  std::string dir = targetDir;
  while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  // The files are made inside the target folder without following any link already in it:
  // each is written under an unpredictable temporary name and renamed over its name, so a
  // link planted as target/README.TXT is replaced, and the file it points at is untouched.
  TFolderHandle folder = TFolderHandle::Open(ToSystemPath(dir));
  if (!folder.IsOpen()) {
    Fail(error, "Cannot open the folder " + dir + ": " + std::strerror(errno));
    return SETUP_IO_ERROR;
  }
  TFolderSpelling spelling(folder);
  for (std::size_t n = 0; n < entries.size(); ++n) {
    const TSetupEntry& e = entries[n];
    if (progress) progress(int((n + 1) * 100 / entries.size()));
    std::string target = dir + "\\" + e.Name;
    // The name as the folder spells it (an existing README.txt is replaced as README.TXT).
    const std::string name = spelling.NameFor(AnsiToUtf8(e.Name));
    std::string temp;
    const int fd = folder.CreateTemporary(name, temp);
    File out(fd >= 0 ? fdopen(fd, "wb") : nullptr);
    if (!out) {
      Fail(error, "Cannot create " + target + ": " + std::strerror(errno));
      if (fd >= 0) {
        ::close(fd);
        folder.Remove(temp);
      }
      return SETUP_IO_ERROR;
    }
    auto abandon = [&](const std::string& text) {
      Fail(error, text);
      out.reset();
      folder.Remove(temp);
      return SETUP_IO_ERROR;
    };
    DWORD left = e.Size;
    while (left > 0) {
      std::size_t piece = std::min<std::size_t>(left, kBufferSize);
      if (std::fread(buffer.data(), 1, piece, in.get()) != piece)
        return abandon("Cannot read the contents of " + e.Name + " from " + dataFile);
      if (std::fwrite(buffer.data(), 1, piece, out.get()) != piece)
        return abandon("Cannot write " + target + ": " + std::strerror(errno));
      left -= DWORD(piece);
    }
    std::FILE* raw = out.release();
    if (std::fclose(raw) != 0) {
      const std::string text = "Cannot write " + target + ": " + std::strerror(errno);
      folder.Remove(temp);
      Fail(error, text);
      return SETUP_IO_ERROR;
    }
    if (!folder.Replace(temp, name)) {
      const std::string text = "Cannot create " + target + ": " + std::strerror(errno);
      folder.Remove(temp);
      Fail(error, text);
      return SETUP_IO_ERROR;
    }
    spelling.Add(name);
  }
  return SETUP_OK;
}

std::string InstallSetupData(const std::string& targetDir, const std::string& dataFile,
                             const std::function<void(int)>& progress, bool* failed, std::string* detail) {
  std::string dir = targetDir;
  while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  std::string why;
  int rc = SETUP_IO_ERROR;
  if (!ForceDirectories(dir))
    why = "Cannot create the folder " + dir;
  else
    rc = ExtractSetupData(dir, dataFile, progress, &why);
  if (detail) *detail = why;
  *failed = rc != SETUP_OK;
  if (*failed) return "The Brastin failed to install correctly.";
  return "The Brastin has been installed successfully. Please look at the file README.TXT for additional instructions.";
}
