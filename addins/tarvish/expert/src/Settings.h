// The search form's settings (its ini file), the history lists, the file aliases and the word
// at the editor's caret: the parts of the add-in that need no window.
#pragma once
#include <rtl/Types.h>

#include <string>
#include <vector>

class TIniFile;
class TIdeServices;

constexpr Word kDefaultShortcut = 32882;  // Alt+F3
constexpr int kDefaultWidth = 380, kDefaultHeight = 400;
constexpr std::size_t kHistoryLimit = 8;

struct TSearchSettings {
  std::string SearchString, FileSpec;
  int Width = kDefaultWidth, Height = kDefaultHeight;
  bool SubDirs = false, CaseSens = false, WholeWords = false, Expression = false, LineNumbers = false,
       FilesOnly = false;
  bool GetEditStr = true, ExpandList = false, AutoUpdate = true;
  std::string DefaultExts = "pas;dpr;inc";
  Word Shortcut = kDefaultShortcut;
  std::vector<std::string> SearchStrings, FileList;
  std::vector<std::string> AliasNames, AliasSpecs;
};

// The settings file's name for the build ("tarvish3.ini" or "tarvish2.ini").
std::string SettingsFileName();

// Reads every key; values out of range (sizes outside 100..10000, a shortcut that is no
// modified key) fall back to their defaults. Aliases are read in file order; of two names
// equal without regard to case only the first is kept.
void ReadSettings(TIniFile& ini, TSearchSettings& s);
// Writes every key, the histories and aliases into freshly erased sections. Shortcut is not
// written here (the expert writes it).
void WriteSettings(TIniFile& ini, const TSearchSettings& s);
void WriteShortcut(TIniFile& ini, Word shortcut);
Word ReadShortcut(TIniFile& ini);

// A shortcut the hot-key box accepts: a key with Ctrl or Alt (Shift alone or none is refused).
bool IsValidShortcut(Word shortcut);

// Adds text to a history: empty texts are ignored; an entry equal without regard to case
// moves to the front in its first form; otherwise the text is inserted at the front and the
// list is cut to 8 entries.
void AddToHistory(std::vector<std::string>& history, const std::string& text);

// The file pattern of the first alias whose name equals text without regard to case, or text.
std::string ResolveAlias(const std::vector<std::string>& names, const std::vector<std::string>& specs,
                         const std::string& text);
// Why an alias name cannot be stored so that the ini gives it back unchanged (empty, "=",
// leading ";" or "[", blanks around it, a line break, or equal to another name without regard
// to case); empty when it can. others are the other names in the list.
std::string AliasNameProblem(const std::string& name, const std::vector<std::string>& others);

// The word at the caret of the IDE's active editor: the longest run of letters and digits that
// holds the caret's character, searched within 512 bytes from the start of the caret's line.
// Empty when anything is missing, the caret stands on another character, or the caret's
// column or line lies beyond the text fetched.
std::string WordAtCaret(TIdeServices* services);
