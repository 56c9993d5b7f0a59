// FindFirst/FindNext/FindClose and mask matching.
//
// Masks follow the platform's file-system rules. Before matching, a '*' that is followed by
// '.' becomes a "star up to the last dot" (it cannot swallow the name's last dot), and a '.'
// that is followed only by wildcards, or ends the mask, becomes a "dot or end" (it also
// matches the end of a name without a dot). '?' matches one character, or nothing at a dot
// or at the end of the name. So "*.*" matches every name, "*." names without a dot, and
// "file??.txt" also "file1.txt". Comparison ignores case (1252 case mapping).
#include <rtl/FindFile.h>

#include "FilesInternal.h"

#include <rtl/CodePage.h>
#include <rtl/DateTime.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/SysErrors.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

enum class TokenKind { Char, AnyRun, RunToLastDot, OneChar, DotOrEnd, Set };

struct Token {
  TokenKind kind = TokenKind::Char;
  unsigned char ch = 0;       // Char: upper-cased
  bool negated = false;       // Set
  std::vector<std::pair<unsigned char, unsigned char>> ranges;  // Set: upper-cased
};

unsigned char Upper(char c) {
  return AnsiUpperChar(static_cast<unsigned char>(c));
}

// Turns a mask into tokens; false for a malformed set (no closing ']').
bool Tokenize(const std::string& mask, bool allowSets, std::vector<Token>& tokens) {
  size_t n = mask.size();
  for (size_t i = 0; i < n; ++i) {
    char c = mask[i];
    Token t;
    t.kind = TokenKind::Char;
    if (c == '*') {
      t.kind = (i + 1 < n && mask[i + 1] == '.') ? TokenKind::RunToLastDot : TokenKind::AnyRun;
    } else if (c == '?') {
      t.kind = TokenKind::OneChar;
    } else if (c == '.') {
      bool onlyWildcards = true;
      for (size_t j = i + 1; j < n && onlyWildcards; ++j) onlyWildcards = mask[j] == '*' || mask[j] == '?';
      t.kind = onlyWildcards ? TokenKind::DotOrEnd : TokenKind::Char;
      t.ch = '.';
    } else if (c == '[' && allowSets) {
      t.kind = TokenKind::Set;
      size_t j = i + 1;
      if (j < n && mask[j] == '!') {
        t.negated = true;
        ++j;
      }
      bool closed = false;
      while (j < n) {
        if (mask[j] == ']') {
          closed = true;
          break;
        }
        unsigned char low = Upper(mask[j]), high = low;
        if (j + 2 < n && mask[j + 1] == '-' && mask[j + 2] != ']') {
          high = Upper(mask[j + 2]);
          j += 2;
        }
        t.ranges.emplace_back(low, high);
        ++j;
      }
      if (!closed) return false;
      i = j;
    } else {
      t.ch = Upper(c);
    }
    tokens.push_back(std::move(t));
  }
  return true;
}

bool InSet(const Token& t, unsigned char c) {
  bool in = false;
  for (auto [low, high] : t.ranges)
    if (c >= low && c <= high) in = true;
  return in != t.negated;
}

// Matches by dynamic programming over (token, position): memo[i][j] says whether tokens
// from i match the name from j.
bool Match(const std::vector<Token>& tokens, const std::string& name) {
  size_t m = tokens.size(), n = name.size();
  std::vector<unsigned char> upper(n);
  for (size_t j = 0; j < n; ++j) upper[j] = Upper(name[j]);
  size_t lastDot = name.rfind('.');
  std::vector<char> memo((m + 1) * (n + 1), 0);
  auto at = [&](size_t i, size_t j) -> char& { return memo[i * (n + 1) + j]; };
  at(m, n) = 1;
  for (size_t i = m; i-- > 0;) {
    const Token& t = tokens[i];
    for (size_t j = n + 1; j-- > 0;) {
      bool ok = false;
      bool atEnd = j == n;
      switch (t.kind) {
        case TokenKind::Char:
          ok = !atEnd && upper[j] == t.ch && at(i + 1, j + 1);
          break;
        case TokenKind::AnyRun:
          ok = at(i + 1, j) || (!atEnd && at(i, j + 1));
          break;
        case TokenKind::RunToLastDot:
          // May take characters, but never the name's last dot.
          ok = at(i + 1, j) || (!atEnd && j != lastDot && at(i, j + 1));
          break;
        case TokenKind::OneChar:
          if (atEnd || name[j] == '.')
            ok = at(i + 1, j);
          else
            ok = at(i + 1, j + 1);
          break;
        case TokenKind::DotOrEnd:
          ok = atEnd ? at(i + 1, j) : (name[j] == '.' && at(i + 1, j + 1));
          break;
        case TokenKind::Set:
          ok = !atEnd && InSet(t, upper[j]) && at(i + 1, j + 1);
          break;
      }
      at(i, j) = ok;
    }
  }
  return at(0, 0);
}

bool MatchesFileMask(const std::string& name, const std::string& mask, bool allowSets) {
  std::vector<Token> tokens;
  if (!Tokenize(mask, allowSets, tokens)) return false;
  return Match(tokens, name);
}

struct FoundEntry {
  std::string name;  // 1252
  Int64 size;
  Integer time;
  Integer attr;
  TWin32FindData findData;
  std::string key;   // the name upper-cased, for sorting
};

struct FindState {
  std::vector<FoundEntry> entries;
  size_t next = 0;
};

void Fill(TSearchRec& f, const FoundEntry& e) {
  f.Name = e.name;
  f.Size = e.size;
  f.Time = e.time;
  f.Attr = e.attr;
  f.FindData = e.findData;
}

// Name order as the platform's file system gives it: upper-cased bytes.
bool NameLess(const FoundEntry& a, const FoundEntry& b) {
  if (int c = a.key.compare(b.key)) return c < 0;  // compares as unsigned bytes
  return a.name < b.name;
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
  return MatchesFileMask(name, mask, true);
}

Integer FindFirst(const std::string& path, Integer attr, TSearchRec& f, TFindInfoLevel level) {
  f.FindHandle = nullptr;
  std::string folder = ExtractFilePath(path);
  std::string mask = ExtractFileName(path);
  std::string systemFolder = ToSystemPath(folder.empty() ? std::string(".") : folder);
  if (!systemFolder.empty() && systemFolder.back() != '/') systemFolder += '/';
  f.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);

  // Entries are looked at relative to the open folder, which spares the kernel a walk of the
  // whole path for each of them.
  int folderFd = ::open(systemFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = folderFd < 0 ? nullptr : ::fdopendir(folderFd);
  if (dir == nullptr) {
    int error = errno;
    if (folderFd >= 0) ::close(folderFd);
    Integer code = error == ENOENT || error == ENOTDIR ? static_cast<Integer>(ERROR_PATH_NOT_FOUND)
                                                       : static_cast<Integer>(rtl::detail::ErrnoToError(error));
    SetLastError(static_cast<DWORD>(code));
    return code;
  }
  bool isRoot = rtl::detail::AbsoluteSystemPath(systemFolder) == "/";
  auto* state = new FindState;
  const bool sizesOnly = level == TFindInfoLevel::Sizes;
  const bool basic = level != TFindInfoLevel::Standard;
  const bool storePresent = !basic && rtl::detail::AttributeStorePresent();
  // The mask is turned into tokens once; "*" and "*.*" match every name without them.
  const bool matchesAll = mask == "*" || mask == "*.*";
  std::vector<Token> tokens;
  const bool maskUsable = !mask.empty() && (matchesAll || Tokenize(mask, false, tokens));
  std::string full = systemFolder;
  while (maskUsable) {
    dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const char* systemName = entry->d_name;
    bool dotEntry = std::strcmp(systemName, ".") == 0 || std::strcmp(systemName, "..") == 0;
    if (dotEntry && (isRoot || sizesOnly)) continue;
    std::string name = FromSystemPath(systemName);
    if (!matchesAll && !Match(tokens, name)) continue;
    struct stat st;
    struct stat own;
    bool link = entry->d_type == DT_LNK;
    if (entry->d_type == DT_UNKNOWN) {
      if (::fstatat(folderFd, systemName, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
      link = S_ISLNK(own.st_mode);
    }
    if (link && entry->d_type != DT_UNKNOWN && ::fstatat(folderFd, systemName, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // What a link points to; a dangling link is listed as itself.
    if (sizesOnly && entry->d_type == DT_DIR) {
      std::memset(&st, 0, sizeof st);
      st.st_mode = S_IFDIR | S_IRWXU;
    } else if (::fstatat(folderFd, systemName, &st, 0) != 0) {
      if (!link) continue;
      st = own;
    }
    Integer entryAttr = 0;
    if (dotEntry || basic) {
      entryAttr = (S_ISDIR(st.st_mode) ? faDirectory : 0) | (rtl::detail::IsReadOnlyMode(st.st_mode) ? faReadOnly : 0);
      if (!dotEntry && systemName[0] == '.') entryAttr |= faHidden;
    } else {
      full.resize(systemFolder.size());
      full += systemName;
      entryAttr = rtl::detail::AttributesOf(full, st, &storePresent);
    }
    if ((entryAttr & f.ExcludeAttr) != 0) continue;
    bool directory = S_ISDIR(st.st_mode);
    TWin32FindData findData;
    findData.dwFileAttributes = static_cast<DWORD>(entryAttr) | (link ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
    findData.Size = link ? static_cast<Int64>(own.st_size) : directory ? 0 : static_cast<Int64>(st.st_size);
    std::string key;
    if (!sizesOnly) {
      key = name;
      for (char& c : key) c = static_cast<char>(Upper(c));
    }
    state->entries.push_back(FoundEntry{std::move(name), directory ? 0 : static_cast<Int64>(st.st_size),
                                        UnixTimeToFileDate(static_cast<Int64>(st.st_mtim.tv_sec)), entryAttr,
                                        findData, std::move(key)});
  }
  ::closedir(dir);
  if (state->entries.empty()) {
    delete state;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return static_cast<Integer>(ERROR_FILE_NOT_FOUND);
  }
  if (!sizesOnly) std::sort(state->entries.begin(), state->entries.end(), NameLess);
  f.FindHandle = state;
  Fill(f, state->entries[state->next++]);
  return 0;
}

Integer FindNext(TSearchRec& f) {
  auto* state = static_cast<FindState*>(f.FindHandle);
  if (state == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<Integer>(ERROR_INVALID_HANDLE);
  }
  if (state->next >= state->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return static_cast<Integer>(ERROR_NO_MORE_FILES);
  }
  Fill(f, state->entries[state->next++]);
  return 0;
}

void FindClose(TSearchRec& f) {
  delete static_cast<FindState*>(f.FindHandle);
  f.FindHandle = nullptr;
}
