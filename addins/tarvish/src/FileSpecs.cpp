// Expanding the file patterns of a search: masks, the folder walk and the pattern list.
//
// The walk lists folders with the run-time library's FindFirst ("*.*", folders and ordinary
// files, no hidden or system entries). Before descending into a folder it looks up the
// folder's identity (device and inode), so a folder reached again through a link is skipped
// and a link loop ends; before listing a file it checks that it is a regular file, so FIFOs,
// devices and sockets are never opened by the search.
#include <tarvish/FileSpecs.h>

#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/FindFile.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>

#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

using TFolderId = std::pair<dev_t, ino_t>;

bool StatOf(const std::string& systemPath, struct stat& st) {
  return !systemPath.empty() && ::stat(systemPath.c_str(), &st) == 0;
}

struct TWalk {
  std::string nameMask;  // lower case
  std::string extMask;   // lower case, with its dot
  bool subfolders;
  const TFileFound& found;
  const TWalkStopCheck& stop;
  std::set<TFolderId> visited;

  void Folder(const std::string& folder) {
    if (stop && stop()) return;
    // The entries' names come from the file system, so their system paths are the folder's
    // plus the name in UTF-8: no lookup per entry.
    std::string systemFolder = ToSystemPath(folder);
    if (!systemFolder.empty() && systemFolder.back() != '/') systemFolder += '/';
    TSearchRec rec;
    if (FindFirst(folder + "*.*", faDirectory | faArchive, rec) != 0) return;
    do {
      const std::string& name = rec.Name;
      if (rec.Attr & faDirectory) {
        if (!subfolders || name == "." || name == "..") continue;
        std::string sub = folder + name;
        struct stat st;
        if (!StatOf(systemFolder + AnsiToUtf8(name), st) || !S_ISDIR(st.st_mode)) continue;
        if (!visited.insert({st.st_dev, st.st_ino}).second) continue;  // seen: a link or a loop
        Folder(IncludeTrailingBackslash(sub));
        if (stop && stop()) break;
        continue;
      }
      std::string lower = LowerCase(name);
      if (!MatchWildcard(nameMask, lower) || !MatchWildcard(extMask, LowerCase(ExtractFileExt(name)))) continue;
      std::string full = folder + name;
      struct stat st;
      if (!StatOf(systemFolder + AnsiToUtf8(name), st) || !S_ISREG(st.st_mode)) continue;
      found(full);
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
};

}  // namespace

bool MatchWildcard(const std::string& mask, const std::string& name) {
  size_t i = 0;
  for (;; ++i) {
    if (i < mask.size() && mask[i] == '*') return true;
    if (i >= mask.size() || i >= name.size()) return mask.size() == name.size();
    if (mask[i] != '?' && mask[i] != name[i]) return false;
  }
}

namespace {

void FindFilesTo(const std::string& folder, const std::string& mask, bool subfolders, const TFileFound& found,
                 const TWalkStopCheck& stop) {
  if (folder.empty()) return;
  std::string start = IncludeTrailingBackslash(folder);
  TWalk walk{LowerCase(mask), LowerCase(ExtractFileExt(mask)), subfolders, found, stop, {}};
  struct stat st;
  if (StatOf(ToSystemPath(start), st)) walk.visited.insert({st.st_dev, st.st_ino});
  walk.Folder(start);
}

}  // namespace

void FindFiles(const std::string& folder, const std::string& mask, bool subfolders,
               std::vector<std::string>& list, const TWalkStopCheck& stop) {
  FindFilesTo(folder, mask, subfolders, [&list](const std::string& name) { list.push_back(name); }, stop);
}

void ExpandFileSpecs(const std::string& specs, const std::string& defaultExts, bool subfolders,
                     std::vector<std::string>& list, const TWalkStopCheck& stop) {
  ExpandFileSpecs(specs, defaultExts, subfolders, [&list](const std::string& name) { list.push_back(name); }, stop);
}

void ExpandFileSpecs(const std::string& specs, const std::string& defaultExts, bool subfolders,
                     const TFileFound& found, const TWalkStopCheck& stop) {
  auto split = [](const std::string& text) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (;;) {
      size_t semi = text.find(';', from);
      std::string piece = text.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
      if (!piece.empty()) pieces.push_back(piece);
      if (semi == std::string::npos) break;
      from = semi + 1;
    }
    return pieces;
  };
  for (const std::string& piece : split(specs)) {
    if (stop && stop()) return;
    if (!ExtractFileExt(piece).empty()) {
      FindFilesTo(ExtractFilePath(piece), ExtractFileName(piece), subfolders, found, stop);
      continue;
    }
    std::string folder = IncludeTrailingBackslash(piece);
    for (const std::string& ext : split(defaultExts)) FindFilesTo(folder, "*." + ext, subfolders, found, stop);
  }
}
