// The installer and uninstaller of the source-search add-in: copy the add-in library and its
// read-me into the host IDE's program folder and list the library among the IDE's add-ins, or
// undo that. One build per IDE generation (the 2.0 and 3.0 keys, libraries and read-mes).
//
// Both ask first and report at the end through message boxes; a failure raises an Exception
// with the message the user sees (the program shows it in the class library's error box).
#pragma once
#include <string>

struct TSetupTarget {
  std::string Version;      // "3.0" or "2.0"
  std::string LibraryName;  // the add-in library's file name, e.g. "tarvish3.so"
  std::string ReadMeName;   // "zw3read.txt" or "zw2read.txt"
};

// The target of an IDE generation (3 or 2).
TSetupTarget SetupTargetFor(int ideVersion);
// "\SOFTWARE\Tevanne\Lumbrel\<v>" (local machine) and its "\Experts" key (current user).
std::string SetupMachineKey(const TSetupTarget& target);
std::string SetupExpertsKey(const TSetupTarget& target);
// RootDir + "/BIN/" from the machine key; raises "Wendrith requires …" when the key is missing
// or RootDir is empty or not an absolute folder.
std::string SetupTargetFolder(const TSetupTarget& target);

// Installs from sourceFolder (where the library and read-me lie beside the installer).
// Returns false when the user cancelled.
bool RunInstaller(const TSetupTarget& target, const std::string& sourceFolder);
bool RunUninstaller(const TSetupTarget& target);
