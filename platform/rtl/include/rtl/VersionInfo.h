// Version information of a module: the fixed part (file and product versions, flags, OS and
// file type) and the string values (CompanyName, FileDescription, FileVersion, ProductName,
// ...) of its version resource, for the running program or library and for a file on disk.
#pragma once
#include <rtl/Resources.h>
#include <rtl/Types.h>

#include <string>
#include <utility>
#include <vector>

struct VS_FIXEDFILEINFO {
  DWORD dwSignature = 0xFEEF04BD;
  DWORD dwStrucVersion = 0x00010000;
  DWORD dwFileVersionMS = 0;  // major << 16 | minor
  DWORD dwFileVersionLS = 0;  // release << 16 | build
  DWORD dwProductVersionMS = 0;
  DWORD dwProductVersionLS = 0;
  DWORD dwFileFlagsMask = 0;
  DWORD dwFileFlags = 0;
  DWORD dwFileOS = 0;
  DWORD dwFileType = 0;
  DWORD dwFileSubtype = 0;
  DWORD dwFileDateMS = 0;
  DWORD dwFileDateLS = 0;
};

struct TVersionString {
  std::string Table;  // language and code page, "040904E4"
  std::string Name;
  std::string Value;  // Windows-1252
};

struct TVersionInfo {
  VS_FIXEDFILEINFO Fixed;
  std::vector<std::pair<Word, Word>> Translations;  // language, code page
  std::vector<TVersionString> Strings;

  // Major, minor, release, build.
  void GetFileVersion(Word version[4]) const;
  void GetProductVersion(Word version[4]) const;
  // The value of a string (name compared without regard to case) of the first table that has
  // it; empty when none has.
  std::string GetString(const std::string& name) const;
};

// Parses a version resource; raises EReadError when it is damaged.
TVersionInfo ParseVersionInfo(const void* data, std::size_t size);
// The version information of a loaded module; false when it has none.
bool GetModuleVersionInfo(HMODULE module, TVersionInfo& info);
// The version information of a module file on disk; false when it has none or cannot be read.
bool GetFileVersionInfo(const std::string& path, TVersionInfo& info);
