// File names: mapping to the file system (drive letters, '\', case-insensitive lookup,
// UTF-8), the parts of a name, expansion, and the current and temporary folders.
#include <rtl/Paths.h>

#include "FileStamp.h"
#include "FilesInternal.h"
#include "FolderListings.h"

#include <rtl/CodePage.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsDelimiter(char c) {
  return c == '/' || c == '\\';
}

bool HasDrive(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

// The 1-based position of the last character of name that is one of delimiters; 0 if none.
size_t LastDelimiter(const std::string& delimiters, const std::string& name) {
  auto i = name.find_last_of(delimiters);
  return i == std::string::npos ? 0 : i + 1;
}

std::string Join(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  if (folder.back() == '/') return folder + part;
  return folder + "/" + part;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

using rtl::detail::FindIgnoringCase;

// Matches every part of a mapped path that does not exist as spelt against its folder
// without regard to case; parts behind the first one that is not found stay as they are.
std::string Resolve(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  // Usually only the last part is new (a file about to be made in a folder that exists as
  // spelt): then that folder alone is searched.
  if (path.back() != '/') {
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    rtl::detail::FileStamp folderStamp;
    if (last != "." && last != ".." && rtl::detail::StampOf(folder.empty() ? "." : folder, &folderStamp)) {
      // A name just looked for in vain is usually looked for again at once (whether a file
      // exists, then its creation): while the folder is unchanged, the answer is the same.
      // Unchanged is only known of a folder whose times had settled when it was read: a
      // change within the same time step could keep them all.
      thread_local struct {
        std::string folder, part;
        rtl::detail::FileStamp stamp;
      } lastMiss;
      if (lastMiss.stamp == folderStamp && lastMiss.part == last && lastMiss.folder == folder) return path;
      const long long readAt = rtl::detail::CoarseNow();
      std::string match = FindIgnoringCase(folder, last);
      if (!match.empty()) return folder.empty() ? match : Join(folder, match);
      if (rtl::detail::StampSettledAt(folderStamp, readAt)) {
        lastMiss.folder = folder;
        lastMiss.part = last;
        lastMiss.stamp = folderStamp;
      }
      return path;
    }
  }
  std::string result = path[0] == '/' ? "/" : "";
  bool missing = false;
  size_t p = 0, n = path.size();
  while (p < n) {
    while (p < n && path[p] == '/') ++p;
    if (p >= n) break;
    size_t start = p;
    while (p < n && path[p] != '/') ++p;
    std::string part = path.substr(start, p - start);
    std::string candidate = Join(result, part);
    if (missing || part == "." || part == ".." || Exists(candidate)) {
      result = candidate;
      continue;
    }
    std::string match = FindIgnoringCase(result, part);
    if (match.empty()) {
      missing = true;
      result = candidate;
    } else {
      result = Join(result, match);
    }
  }
  if (path.back() == '/' && !result.empty() && result.back() != '/') result += '/';
  return result;
}

// "." and ".." resolved in the parts of a '/'-separated path behind prefix (which ends in
// '/'); the result keeps a final separator when the path had one.
std::string NormalizeParts(const std::string& prefix, const std::string& path) {
  std::vector<std::string> parts;
  size_t p = 0, n = path.size();
  while (p < n) {
    while (p < n && IsDelimiter(path[p])) ++p;
    if (p >= n) break;
    size_t start = p;
    while (p < n && !IsDelimiter(path[p])) ++p;
    std::string part = path.substr(start, p - start);
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result = prefix;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '/';
    result += parts[i];
  }
  if (!parts.empty() && !path.empty() && IsDelimiter(path.back())) result += '/';
  return result;
}

}  // namespace

namespace rtl::detail {

std::string MapName(const std::string& fileName) {
  if (HasDrive(fileName)) {
    std::string root = DriveRootSystem(fileName[0]);
    // ".." stops at the drive's root, as it does on the platform: a name never leaves its
    // drive's folder.
    std::string rest = NormalizeParts("/", AnsiToUtf8(fileName.substr(2)));
    if (root == "/") return rest;
    return root + rest;
  }
  std::string result = AnsiToUtf8(fileName);
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}

std::string AbsoluteSystemPath(const std::string& systemPath) {
  if (!systemPath.empty() && systemPath[0] == '/') return NormalizeParts("/", systemPath);
  char buffer[PATH_MAX];
  std::string cwd = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
  return NormalizeParts("/", cwd + "/" + systemPath);
}

}  // namespace rtl::detail

std::string ToSystemPath(const std::string& fileName) {
  return Resolve(rtl::detail::MapName(fileName));
}

std::string FromSystemPath(const std::string& systemPath) {
  return Utf8ToAnsi(systemPath);
}

std::string ExtractFilePath(const std::string& fileName) {
  return fileName.substr(0, LastDelimiter("\\/:", fileName));
}

std::string ExtractFileDir(const std::string& fileName) {
  size_t i = LastDelimiter("\\/:", fileName);
  if (i > 1 && IsDelimiter(fileName[i - 1]) && !IsDelimiter(fileName[i - 2]) && fileName[i - 2] != ':') --i;
  return fileName.substr(0, i);
}

std::string ExtractFileName(const std::string& fileName) {
  return fileName.substr(LastDelimiter("\\/:", fileName));
}

std::string ExtractFileExt(const std::string& fileName) {
  size_t i = LastDelimiter(".\\/:", fileName);
  if (i > 0 && fileName[i - 1] == '.') return fileName.substr(i - 1);
  return {};
}

std::string ExtractFileDrive(const std::string& fileName) {
  if (HasDrive(fileName)) return fileName.substr(0, 2);
  if (fileName.size() >= 2 && fileName[0] == '\\' && fileName[1] == '\\') {
    // "\\server\share": up to the separator after the share name.
    size_t server = fileName.find_first_of("\\/", 2);
    if (server == std::string::npos) return fileName;
    size_t share = fileName.find_first_of("\\/", server + 1);
    return share == std::string::npos ? fileName : fileName.substr(0, share);
  }
  return {};
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  size_t i = LastDelimiter(".\\/:", fileName);
  if (i == 0 || fileName[i - 1] != '.') return fileName + extension;
  return fileName.substr(0, i - 1) + extension;
}

std::string ExpandFileName(const std::string& fileName) {
  if (fileName.empty()) return {};
  if (HasDrive(fileName)) {
    std::string prefix;
    prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(fileName[0])));
    prefix += ":/";
    return NormalizeParts(prefix, fileName.substr(2));
  }
  if (IsDelimiter(fileName[0])) return NormalizeParts("/", fileName);
  return NormalizeParts("/", GetCurrentDir() + "/" + fileName);
}

std::string IncludeTrailingBackslash(const std::string& path) {
  if (!path.empty() && IsDelimiter(path.back())) return path;
  return path + '/';
}

std::string ExcludeTrailingBackslash(const std::string& path) {
  if (path.empty() || !IsDelimiter(path.back())) return path;
  if (path.size() == 1) return path;                        // "/"
  if (path.size() == 3 && HasDrive(path)) return path;     // "C:\"
  return path.substr(0, path.size() - 1);
}

bool IsPathDelimiter(const std::string& s, int index) {
  return index >= 1 && static_cast<size_t>(index) <= s.size() && IsDelimiter(s[static_cast<size_t>(index) - 1]);
}

std::string GetCurrentDir() {
  std::vector<char> buffer(PATH_MAX);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return FromSystemPath(buffer.data());
}

bool SetCurrentDir(const std::string& dir) {
  std::string path = ToSystemPath(dir);
  if (::chdir(path.c_str()) != 0) {
    rtl::detail::SetLastErrorFromErrno(errno, path.c_str());
    return false;
  }
  return true;
}

std::string GetTempPath() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
  return IncludeTrailingBackslash(FromSystemPath(folder));
}
