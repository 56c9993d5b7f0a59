// Files a program keeps for itself (its settings file, its exports, its log) that were written
// into the program's own folder. An installed program's folder is often read-only: there such
// a file goes to the program's folder under the settings root instead.
#pragma once
#include <string>

// The folder (with a trailing '/') a program writes its own files to: programFolder when a file
// can be made there, else "<settings root>/programs/<programName>/", created when missing.
std::string ProgramDataFolder(const std::string& programFolder, const std::string& programName);

// A file of the program's own by name, in ProgramDataFolder. When that is the settings-root
// folder and the file is missing there but lies beside the program (shipped with it, or
// written while the folder could still be written), it is copied there first, so the program
// goes on from what it had.
std::string ProgramDataFile(const std::string& programFolder, const std::string& programName,
                            const std::string& fileName);
