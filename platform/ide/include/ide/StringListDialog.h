// The string-list editor: a modal dialog that edits the lines of a TStrings in a memo, the
// count of lines above it. OK puts the lines back; Cancel (or Escape) leaves them as they were.
#pragma once
#include <string>

class TStrings;

// The dialog's form shows with this caption; its controls are named LineCount, Memo,
// OKButton and CancelButton (for scripts that drive it).
inline constexpr const char* kStringListEditorCaption = "String List Editor";

// Shows the dialog over strings; true when the user confirmed it (the lines are then set).
bool EditStringList(TStrings* strings);
// "0 lines", "1 line", "2 lines".
std::string LineCountText(int count);
