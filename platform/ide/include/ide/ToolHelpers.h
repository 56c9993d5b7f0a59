// Helpers over the tool-services object for add-ins, each safe to call from a worker thread of
// the add-in (the host guards its state and readers fetch from a copy). They are what a search
// thread needs of the IDE: the source-search engine's TSearchToolServices maps one to one onto
// them (ProjectUnitFiles, ActiveFileHasView, FileIsOpen, ReadEditorText).
#pragma once
#include <string>
#include <vector>

class TIdeServices;

// The unit file names of the IDE's project, in the project's order (IdeWalkUnits).
std::vector<std::string> IdeProjectUnitFiles(TIdeServices* services);
// Whether the IDE's active file has an editor with at least one view.
bool IdeActiveFileHasView(TIdeServices* services);
// Whether the file is open in the IDE.
bool IdeFileOpen(TIdeServices* services, const std::string& fileName);
// The whole text of the file's editor buffer, read through one reader (one moment's copy);
// false when the file has no editor.
bool IdeReadEditorText(TIdeServices* services, const std::string& fileName, std::string& text);
