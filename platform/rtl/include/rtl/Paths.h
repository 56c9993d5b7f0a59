// File names and paths.
//
// Names are Windows-1252 text. They may be Linux paths ("/home/ann/x.txt", "data/x.txt") or
// platform-style ones with '\' separators and a drive letter ("C:\DATA\X.TXT"); every routine
// that touches the file system maps them with ToSystemPath:
//   - '\' becomes '/';
//   - a drive letter "X:" is replaced by that drive's folder from the one drive table:
//       1. the environment variable COLLECTION_DRIVE_X (X upper case), else
//       2. a line "X=/folder" in the file "drives" under the settings root, else
//       3. for C: only, when COLLECTION_SETTINGS_ROOT is not set, the home folder ($HOME), else
//       4. the folder "x" (lower case) under the settings root, created on first use.
//     "." and ".." in the rest of the name are resolved at once and ".." stops at the
//     drive's folder, so a drive-letter name never leaves it.
//     The settings root is GetSettingsRoot() (rtl/SettingsRoot.h). A relative folder in the
//     variable or the file counts from the settings root. SetDriveRoot overrides an entry
//     for the running program;
//   - where a name does not exist as spelt, each missing part is looked up without regard to
//     case in its folder (an exact spelling always wins), as the platform's file system does;
//   - the result is converted to UTF-8.
// Names coming back from the file system (GetCurrentDir, ExpandFileName, FindFirst) are
// converted back to Windows-1252 and use '/' separators.
#pragma once
#include <string>

// The folder of a drive letter ('A'..'Z', either case), without a trailing '/'; empty for a
// character that is no letter.
std::string GetDriveRoot(char drive);
// Overrides a drive's folder for this process (empty folder: back to the table's entry).
void SetDriveRoot(char drive, const std::string& folder);
// Forgets cached drive-table contents (after the "drives" file or the root changed).
void ResetDriveMap();

// A name as the file system wants it: Linux path, UTF-8 (see above).
std::string ToSystemPath(const std::string& fileName);
// A UTF-8 path from the file system as Windows-1252 text.
std::string FromSystemPath(const std::string& systemPath);

// Parts of a name. Separators are '\' and '/'; a drive is "X:". The parts keep the spelling
// of the input.
std::string ExtractFilePath(const std::string& fileName);   // up to and with the last separator or ':'
std::string ExtractFileDir(const std::string& fileName);    // the same without a trailing separator (but keeps "C:\" and "/")
std::string ExtractFileName(const std::string& fileName);   // after the last separator or ':'
std::string ExtractFileExt(const std::string& fileName);    // from the last '.' of the name on, with the dot
std::string ExtractFileDrive(const std::string& fileName);  // "C:" or "\\server\share"; else empty
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);

// A full name with "." and ".." resolved and '/' separators: relative names are taken from
// the current folder; names with a drive keep it ("c:\a\..\b" gives "C:/b").
std::string ExpandFileName(const std::string& fileName);

// Adds a '/' unless the name already ends in '/' or '\'.
std::string IncludeTrailingBackslash(const std::string& path);
// Removes one final '/' or '\' (but leaves "/" and "C:\" alone).
std::string ExcludeTrailingBackslash(const std::string& path);
bool IsPathDelimiter(const std::string& s, int index);  // index is 1-based

std::string GetCurrentDir();
bool SetCurrentDir(const std::string& dir);

// The folder for temporary files with a trailing '/': $TMPDIR, else /tmp.
std::string GetTempPath();

// The command line. ParamStr(0) is the program's full path; ParamStr(i) for 1 <= i <=
// ParamCount the arguments; else empty. They come from SetCommandLine when main calls it,
// else from /proc/self/cmdline.
void SetCommandLine(int argc, char** argv);
int ParamCount();
std::string ParamStr(int index);
// The program's full path (as ParamStr(0)) and the path of the shared library or program that
// holds address (nullptr: the program).
std::string GetProgramFileName();
std::string GetModuleFileNameOf(const void* address);
