// Expansion of the file patterns typed into the search form: a ";"-separated list of
// patterns, each a folder (searched for the default extensions) or a folder with a file mask
// using "*" and "?".
//
// The folder walk follows links to folders only once per walk (so a link loop ends) and lists
// only regular files: FIFOs, devices and sockets are never returned.
#pragma once
#include <functional>
#include <string>
#include <vector>

// Compares position by position: "*" matches the rest, "?" one character, others must be
// equal; when either string ends before a "*" the result is whether both have one length.
// Callers pass both in lower case.
bool MatchWildcard(const std::string& mask, const std::string& name);

// Polled between folders; true stops the walk (a search that was told to end).
using TWalkStopCheck = std::function<bool()>;
// Receives each file as the walk finds it.
using TFileFound = std::function<void(const std::string& fileName)>;

// Appends the full names of the files under folder whose names match mask (no folder part),
// descending depth first into subfolders when asked. An empty folder yields nothing.
void FindFiles(const std::string& folder, const std::string& mask, bool subfolders,
               std::vector<std::string>& list, const TWalkStopCheck& stop = {});

// The search thread's entry: every non-empty piece of specs, in order. A piece with an
// extension is a folder and mask; one without is a folder searched for "*.e" for each of the
// ";"-separated default extensions e. Duplicates are kept.
void ExpandFileSpecs(const std::string& specs, const std::string& defaultExts, bool subfolders,
                     std::vector<std::string>& list, const TWalkStopCheck& stop = {});
// The same, handing each file over as it is found (so searching can start during the walk).
void ExpandFileSpecs(const std::string& specs, const std::string& defaultExts, bool subfolders,
                     const TFileFound& found, const TWalkStopCheck& stop = {});
