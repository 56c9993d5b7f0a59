// The one drive table: which Linux folder a drive letter of a platform-style name stands for.
// Lookup order: SetDriveRoot overrides, COLLECTION_DRIVE_<X>, a line "X=folder" in the file
// "drives" under the settings root, for C: the home folder when no settings root is given,
// and finally the folder "<x>" under the settings root.
#include "FilesInternal.h"

#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace {

struct DriveTable {
  std::mutex lock;
  std::map<char, std::string> overrides;  // UTF-8 folders
  // The parsed "drives" file, valid for one settings root and modification time.
  std::string fileRoot;
  struct timespec fileTime {};
  bool fileLoaded = false;
  std::map<char, std::string> fileEntries;
};

DriveTable& Table() {
  static DriveTable table;
  return table;
}

std::string TrimBlanks(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// A folder from the table as an absolute path without trailing '/' ("/" stays).
std::string Normalize(std::string folder, const std::string& settingsRoot) {
  if (folder.empty()) return folder;
  if (folder[0] != '/') folder = settingsRoot + "/" + folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

void LoadDrivesFile(DriveTable& table, const std::string& root) {
  std::string path = root + "/drives";
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (table.fileLoaded && table.fileRoot == root && exists &&
      st.st_mtim.tv_sec == table.fileTime.tv_sec && st.st_mtim.tv_nsec == table.fileTime.tv_nsec)
    return;
  // Read whole and bounded: a table linked to /dev/zero (one endless line) is damage.
  std::string text, error;
  if (exists && rtl::detail::ReadSettingsFile(path, &text, &error) == rtl::detail::TSettingsFileRead::Refused)
    throw EInOutError("Drive table '" + path + "' is damaged: " + error, 13);
  table.fileEntries.clear();
  table.fileRoot = root;
  table.fileLoaded = true;
  table.fileTime = exists ? st.st_mtim : timespec{};
  if (!exists) return;
  std::istringstream in(text);
  std::string line;
  // Lines "X=folder"; blank lines and lines starting with ';' or '#' are comments. A line
  // longer than a path can be is ignored.
  while (std::getline(in, line)) {
    if (line.size() > 8192) continue;
    line = TrimBlanks(line);
    if (line.size() < 3 || line[0] == ';' || line[0] == '#') continue;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    size_t eq = 1;
    if (line[eq] == ':') ++eq;
    while (eq < line.size() && (line[eq] == ' ' || line[eq] == '\t')) ++eq;
    if (letter < 'A' || letter > 'Z' || eq >= line.size() || line[eq] != '=') continue;
    std::string folder = TrimBlanks(line.substr(eq + 1));
    if (!folder.empty()) table.fileEntries[letter] = Normalize(folder, root);
  }
}

}  // namespace

namespace rtl::detail {

std::string DriveRootSystem(char drive) {
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (letter < 'A' || letter > 'Z') return {};
  DriveTable& table = Table();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.overrides.find(letter);
    if (it != table.overrides.end()) return it->second;
  }
  std::string variable = std::string("COLLECTION_DRIVE_") + letter;
  const char* env = std::getenv(variable.c_str());
  if (env != nullptr && *env != '\0') {
    std::string value = env;
    return value[0] == '/' ? Normalize(value, {}) : Normalize(value, GetSettingsRoot());
  }
  std::string root = GetSettingsRoot();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    LoadDrivesFile(table, root);
    auto it = table.fileEntries.find(letter);
    if (it != table.fileEntries.end()) return it->second;
  }
  // A user who set up nothing (no settings root, no drive table entry) finds their own files
  // on C:, their home folder. With a settings root given (tests, portable setups) drives
  // stay inside it.
  if (letter == 'C') {
    const char* settingsRoot = std::getenv("COLLECTION_SETTINGS_ROOT");
    const char* home = std::getenv("HOME");
    if ((settingsRoot == nullptr || *settingsRoot == '\0') && home != nullptr && home[0] == '/')
      return Normalize(home, {});
  }
  std::string folder = root + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) ::mkdir(folder.c_str(), 0777);
  return folder;
}

}  // namespace rtl::detail

std::string GetDriveRoot(char drive) {
  return FromSystemPath(rtl::detail::DriveRootSystem(drive));
}

void SetDriveRoot(char drive, const std::string& folder) {
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (letter < 'A' || letter > 'Z') return;
  DriveTable& table = Table();
  std::string systemFolder = AnsiToUtf8(folder);
  for (char& c : systemFolder)
    if (c == '\\') c = '/';
  if (!systemFolder.empty() && systemFolder[0] != '/') systemFolder = Normalize(systemFolder, GetSettingsRoot());
  else systemFolder = Normalize(systemFolder, {});
  std::lock_guard<std::mutex> guard(table.lock);
  if (systemFolder.empty())
    table.overrides.erase(letter);
  else
    table.overrides[letter] = systemFolder;
}

void ResetDriveMap() {
  DriveTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.fileLoaded = false;
  table.fileEntries.clear();
}
