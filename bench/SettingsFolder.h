// A benchmark's own settings root: a new folder under /tmp, named in COLLECTION_SETTINGS_ROOT
// for everything the benchmark runs, and removed when the benchmark ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

inline std::string& SettingsFolderMade() {
  static std::string folder;
  return folder;
}

inline void RemoveSettingsFolder() {
  std::error_code ec;
  std::filesystem::remove_all(SettingsFolderMade(), ec);
}

// Makes the folder once (prefix names it) and returns it.
inline std::string SettingsFolder(const std::string& prefix) {
  if (SettingsFolderMade().empty()) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    std::string dir = ::mkdtemp(pattern.data());
    ::setenv("COLLECTION_SETTINGS_ROOT", dir.c_str(), 1);
    SettingsFolderMade() = dir;
    std::atexit(RemoveSettingsFolder);
  }
  return SettingsFolderMade();
}

}  // namespace bench
