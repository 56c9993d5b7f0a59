// Small file utilities shared by the directory statistics and file search packages; each of
// the two carries its own build of them. The routines keep the unit's names inside the
// namespace KESTOLib, so that they do not collide with the run-time library's CopyFile and
// Sleep.
#pragma once
#include <string>

namespace KESTOLib {

// dir with a "\" appended unless it already ends in one; an empty text stays empty.
std::string SetPath(const std::string& dir);
// Copies the file in blocks of 8192 bytes; an existing target is overwritten. A failing file
// operation raises EInOutError with the platform's code and stops the copy; no target is
// created when the source cannot be opened. File dates and attributes are not copied.
void CopyFile(const std::string& source, const std::string& target);
// Busy-waits until the tick count has moved on by ms milliseconds; 0 or less returns at once.
void Sleep(int ms);
// The Windows folder and the system folder; empty when they cannot be had.
std::string ombeGetWindowsDirectory();
std::string ombeGetSystemDirectory();

}  // namespace KESTOLib
