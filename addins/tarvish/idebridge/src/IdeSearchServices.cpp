/*
 * Answers the search thread's questions by handing the stored services pointer to the IDE helpers,
 * caching nothing between calls.
 */
#include <tarvish/IdeSearchServices.h>

#include <ide/ToolHelpers.h>

std::vector<std::string> TIdeSearchServices::ProjectUnitFiles() { return IdeProjectUnitFiles(services_); }

bool TIdeSearchServices::ActiveFileHasView() { return IdeActiveFileHasView(services_); }

bool TIdeSearchServices::FileIsOpen(const std::string& fileName) { return IdeFileOpen(services_, fileName); }

// The caller's string goes straight to the helper, whose result is returned unchanged.
bool TIdeSearchServices::ReadEditorText(const std::string& fileName, std::string& text) {
  return IdeReadEditorText(services_, fileName, text);
}
