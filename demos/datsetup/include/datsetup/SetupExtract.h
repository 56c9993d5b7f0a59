// SETUP.DAT, the installer's data file, and its extraction.
//
// Layout (little-endian): a 4-byte directory offset D; the files' contents back to back from
// offset 4, in directory order, uncompressed; from D to the end the directory, entries back to
// back: 4-byte size, 1-byte name length L, L bytes of name (a plain file name in Windows-1252).
// At most the first 65520 bytes of the directory are read; entries that do not lie wholly
// within them are not extracted.
//
// The data file is checked whole before anything is written: every name must be a plain file
// name (not empty, not "." or "..", no '/', '\\', ':' or control characters), so every file
// lands inside the target folder; the directory must lie inside the file; and the entries'
// contents must lie between offset 4 and the directory. A file that breaks any of these is
// refused with nothing written, and reported as a failure.
#pragma once
#include <rtl/Types.h>

#include <functional>
#include <string>
#include <vector>

struct TSetupEntry {
  DWORD Size;
  std::string Name;
};

// The result codes of ExtractSetupData.
constexpr int SETUP_OK = 0;
constexpr int SETUP_IO_ERROR = 100;

// Reads and checks the directory of a setup data file. Returns false with *error set when the
// file cannot be read or breaks a rule above.
bool ReadSetupDirectory(const std::string& dataFile, std::vector<TSetupEntry>& entries, std::string* error);

// Unpacks every file of dataFile into targetDir (which must exist). `progress` hears
// n * 100 / count before file n (1-based) is written. Returns SETUP_OK when every file was
// written whole, SETUP_IO_ERROR otherwise, with the reason in *error; files written before a
// failure stay in place.
int ExtractSetupData(const std::string& targetDir, const std::string& dataFile,
                     const std::function<void(int)>& progress = {}, std::string* error = nullptr);

// The datsetup program's Install action: creates the target folder with its parents (a
// trailing separator dropped), extracts, and returns the text of the closing message box.
// *failed tells which box it is (error or information).
std::string InstallSetupData(const std::string& targetDir, const std::string& dataFile,
                             const std::function<void(int)>& progress, bool* failed, std::string* detail = nullptr);
