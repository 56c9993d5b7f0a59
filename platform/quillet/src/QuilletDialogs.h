// The edit window's dialogs, shown with the control layer's common dialogs: open and save-as
// names, go to line and font (modal), find and replace (modeless, one pair per window, talking
// to the window through its own messages).
#pragma once
#include <gdi/Font.h>
#include <win/Types.h>

#include <string>

namespace quillet::dialogs {
// The file mask "EXT/Description/pattern/Description/pattern/" as a default extension and a
// filter "Description|pattern|...".
void SplitFileMask(const std::string& mask, std::string& defaultExt, std::string& filter);
// True with the name chosen.
bool AskFileName(HWND owner, bool save, const std::string& mask, const std::string& current, std::string& name);
// True with a line number typed (1 to count).
bool AskLine(HWND owner, long current, long count, long& line);
// True with the font chosen (font starts as the one shown).
bool AskFont(HWND owner, LOGFONT& font);
// Shows the window's find or replace dialog.
void ShowSearch(HWND edit, bool replace);
// The window is going: its dialogs go too.
void Forget(HWND edit);
}  // namespace quillet::dialogs
