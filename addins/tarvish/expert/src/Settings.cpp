/*
 * Carries the search form's settings between a TIniFile and a TSearchSettings, and holds the rules
 * that go with them: which shortcuts and alias names can be stored, how a history is reordered,
 * and how an alias turns into a file pattern. Saving rebuilds the history and alias sections,
 * while loading replaces unusable sizes and shortcuts by defaults. WordAtCaret stands apart and
 * reads the IDE's editor buffer. Nothing here keeps state between calls; callers pass in the file,
 * the lists or the services.
 */
#include "Settings.h"

#include <ide/ToolIntf.h>
#include <rtl/IniFiles.h>
#include <rtl/Strings.h>

#include <algorithm>

#ifndef TARVISH_IDE_VERSION
#define TARVISH_IDE_VERSION 3
#endif

namespace {

const char* const kSession = "Session";
const char* const kOptions = "Options";
const char* const kSearchStrings = "SearchStrings";
const char* const kFileList = "FileList";
const char* const kAliases = "Aliases";

// The modifiers occupy the three bits above a 13-bit key code: 32882 is 0x8072, which is kAlt plus
// key 0x72.
constexpr Word kShift = 0x2000, kCtrl = 0x4000, kAlt = 0x8000;

// A size out of range is not clamped to the nearest bound: a stored 50 or 20000 gives
// defaultValue.
int ReadSize(TIniFile& ini, const char* key, int defaultValue) {
  int v = ini.ReadInteger(kSession, key, defaultValue);
  return v >= 100 && v <= 10000 ? v : defaultValue;
}

// Entries are keyed by the section name and an index from 0, such as SearchStrings0. Reading ends
// at the first missing or empty value, so a gap hides whatever follows it.
std::vector<std::string> ReadHistory(TIniFile& ini, const char* section) {
  std::vector<std::string> list;
  for (int i = 0;; ++i) {
    std::string v = ini.ReadString(section, section + IntToStr(i), "");
    if (v.empty()) break;
    list.push_back(v);
  }
  return list;
}

void WriteHistory(TIniFile& ini, const char* section, const std::vector<std::string>& list) {
  // Without the erase, saving two entries over five would leave indexes 2 to 4 behind, and
  // ReadHistory would read them back.
  ini.EraseSection(section);
  for (std::size_t i = 0; i < list.size(); ++i) ini.WriteString(section, section + IntToStr(int(i)), list[i]);
}

// ASCII only and independent of the locale: a byte of 0x80 or above ends a word.
bool IsAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string SettingsFileName() { return "tarvish" + IntToStr(TARVISH_IDE_VERSION) + ".ini"; }

bool IsValidShortcut(Word shortcut) {
  // Drops the three modifier bits, so what remains must be a key code from 1 to 0xFF.
  Word key = shortcut & 0x1FFF;
  if (key == 0 || key > 0xFF) return false;
  return (shortcut & (kCtrl | kAlt)) != 0;
}

Word ReadShortcut(TIniFile& ini) {
  int v = ini.ReadInteger(kOptions, "Shortcut", kDefaultShortcut);
  // The range test must come before the cast: 81985 (0x14041) would otherwise shrink to 0x4041 and
  // pass as a valid Ctrl shortcut.
  if (v < 0 || v > 0xFFFF || !IsValidShortcut(static_cast<Word>(v))) return kDefaultShortcut;
  return static_cast<Word>(v);
}

void WriteShortcut(TIniFile& ini, Word shortcut) { ini.WriteInteger(kOptions, "Shortcut", shortcut); }

void ReadSettings(TIniFile& ini, TSearchSettings& s) {
  s.SearchString = ini.ReadString(kSession, "SearchString", "");
  s.FileSpec = ini.ReadString(kSession, "FileSpec", "");
  s.Width = ReadSize(ini, "Width", kDefaultWidth);
  s.Height = ReadSize(ini, "Height", kDefaultHeight);
  s.SubDirs = ini.ReadBool(kOptions, "SubDirs", false);
  s.CaseSens = ini.ReadBool(kOptions, "CaseSens", false);
  s.WholeWords = ini.ReadBool(kOptions, "WholeWords", false);
  s.Expression = ini.ReadBool(kOptions, "Expression", false);
  s.LineNumbers = ini.ReadBool(kOptions, "Line Numbers", false);
  s.FilesOnly = ini.ReadBool(kOptions, "Files Only", false);
  s.GetEditStr = ini.ReadBool(kOptions, "GetEditStr", true);
  s.ExpandList = ini.ReadBool(kOptions, "ExpandList", false);
  s.AutoUpdate = ini.ReadBool(kOptions, "AutoUpdate", true);
  s.DefaultExts = ini.ReadString(kOptions, "DefaultExts", "pas;dpr;inc");
  s.Shortcut = ReadShortcut(ini);
  s.SearchStrings = ReadHistory(ini, kSearchStrings);
  s.FileList = ReadHistory(ini, kFileList);
  // The loop below only appends, so lists already filled in s are emptied first.
  s.AliasNames.clear();
  s.AliasSpecs.clear();
  for (const std::string& name : ini.SectionKeys(kAliases)) {
    // The file reads the first of equal names; a later one it would shadow is dropped.
    bool seen = std::any_of(s.AliasNames.begin(), s.AliasNames.end(),
                            [&](const std::string& n) { return SameText(n, name); });
    if (seen) continue;
    s.AliasNames.push_back(name);
    s.AliasSpecs.push_back(ini.ReadString(kAliases, name, ""));
  }
}

void WriteSettings(TIniFile& ini, const TSearchSettings& s) {
  ini.WriteString(kSession, "SearchString", s.SearchString);
  ini.WriteString(kSession, "FileSpec", s.FileSpec);
  ini.WriteInteger(kSession, "Width", s.Width);
  ini.WriteInteger(kSession, "Height", s.Height);
  ini.WriteBool(kOptions, "SubDirs", s.SubDirs);
  ini.WriteBool(kOptions, "CaseSens", s.CaseSens);
  ini.WriteBool(kOptions, "WholeWords", s.WholeWords);
  ini.WriteBool(kOptions, "Expression", s.Expression);
  ini.WriteBool(kOptions, "Line Numbers", s.LineNumbers);
  ini.WriteBool(kOptions, "Files Only", s.FilesOnly);
  ini.WriteBool(kOptions, "GetEditStr", s.GetEditStr);
  ini.WriteBool(kOptions, "ExpandList", s.ExpandList);
  ini.WriteBool(kOptions, "AutoUpdate", s.AutoUpdate);
  ini.WriteString(kOptions, "DefaultExts", s.DefaultExts);
  WriteHistory(ini, kSearchStrings, s.SearchStrings);
  WriteHistory(ini, kFileList, s.FileList);
  // Rebuilding the section drops deleted aliases and writes the rest in list order.
  ini.EraseSection(kAliases);
  for (std::size_t i = 0; i < s.AliasNames.size(); ++i) {
    // A name the file could not give back is never written (the editor refuses those).
    if (!AliasNameProblem(s.AliasNames[i], {}).empty()) continue;
    // A pattern list shorter than the name list gives an empty pattern instead of a read past its
    // end.
    ini.WriteString(kAliases, s.AliasNames[i], i < s.AliasSpecs.size() ? s.AliasSpecs[i] : "");
  }
}

void AddToHistory(std::vector<std::string>& history, const std::string& text) {
  if (text.empty()) return;
  auto it = std::find_if(history.begin(), history.end(), [&](const std::string& e) { return SameText(e, text); });
  if (it != history.end()) {
    // Copied out because erase invalidates the iterator. With {A, B, C} and text "c" the result is
    // {C, A, B}.
    std::string first = *it;
    history.erase(it);
    history.insert(history.begin(), first);
    return;
  }
  history.insert(history.begin(), text);
  // With eight entries present, the insertion makes nine and the last one, the least recently
  // used, is cut off.
  if (history.size() > kHistoryLimit) history.resize(kHistoryLimit);
}

std::string ResolveAlias(const std::vector<std::string>& names, const std::vector<std::string>& specs,
                         const std::string& text) {
  // Stops at the shorter list. The pattern found is not looked up again, so an alias cannot refer
  // to another alias.
  for (std::size_t i = 0; i < names.size() && i < specs.size(); ++i)
    if (SameText(names[i], text)) return specs[i];
  return text;
}

std::string AliasNameProblem(const std::string& name, const std::vector<std::string>& others) {
  // Tested first because the checks on the first and last characters below need a name that is not
  // empty.
  if (name.empty()) return "An alias needs a name.";
  if (name.find('=') != std::string::npos) return "An alias name cannot hold \"=\".";
  if (name.find_first_of("\r\n") != std::string::npos) return "An alias name cannot hold a line break.";
  if (name[0] == ';' || name[0] == '[') return "An alias name cannot start with \";\" or \"[\".";
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (blank(name.front()) || blank(name.back())) return "An alias name cannot start or end with a blank.";
  for (const std::string& other : others)
    if (SameText(other, name)) return "The alias \"" + other + "\" already exists.";
  return {};
}

// Follows the chain from module to editor, view and reader, finds the start of the caret's line,
// then widens from the caret's character in both directions.
std::string WordAtCaret(TIdeServices* services) {
  if (!services) return {};
  std::string word;
  TIdeModule* module = services->IdeModuleOf(services->IdeActiveFile());
  TIdeEditor* editor = module ? module->ModuleEditor() : nullptr;
  TIdeView* view = editor && editor->EditorViewCount() > 0 ? editor->EditorView(0) : nullptr;
  TIdeReader* reader = view ? editor->EditorReader() : nullptr;
  if (reader) {
    TIdeEditPos pos = view->ViewGetPosition(vpCursor);
    // The byte offset of the caret's line: count CR bytes, 100 bytes at a time.
    int offset = 0, line = 1;
    bool found = pos.Line == 1;
    char chunk[100];
    while (!found && pos.Line > 1) {
      int n = reader->ReaderFetch(offset, chunk, sizeof chunk);
      if (n <= 0) break;
      for (int i = 0; i < n && !found; ++i) {
        if (chunk[i] == '\0') {
          // The break leaves only the inner loop; n = 0 makes the short-chunk test below end the
          // outer one.
          n = 0;
          break;
        }
        if (chunk[i] == '\r' && ++line == pos.Line) {
          offset += i + 1;
          found = true;
        }
      }
      if (!found) {
        // A chunk that was not filled is the last one, so the caret's line does not exist in the
        // buffer.
        if (n < static_cast<int>(sizeof chunk)) break;
        offset += n;
      }
    }
    if (found) {
      char text[512];
      int n = reader->ReaderFetch(offset, text, sizeof text);
      int start = 0;
      if (pos.Line > 1 && n > 0 && text[0] == '\n') start = 1;  // the LF after the CR
      int end = start;
      while (end < n && text[end] != '\r' && text[end] != '\n' && text[end] != '\0') ++end;
      // Col counts from 1: with a skipped LF (start 1), column 4 is text[4].
      long col = start + static_cast<long>(pos.Col) - 1;
      // Only bytes actually fetched, on the caret's own line, are looked at.
      if (pos.Col >= 1 && col < end && IsAlnum(static_cast<unsigned char>(text[col]))) {
        // In "foo bar9;" with the caret at column 6, col is 5, a moves to 4 and b to 7, giving
        // "bar9".
        long a = col, b = col;
        while (a > start && IsAlnum(static_cast<unsigned char>(text[a - 1]))) --a;
        while (b + 1 < end && IsAlnum(static_cast<unsigned char>(text[b + 1]))) ++b;
        word.assign(text + a, static_cast<std::size_t>(b - a + 1));
      }
    }
  }
  // The branches above never return early, so each reference taken is released here whether or not
  // a word was found.
  ReleaseRef(reader);
  ReleaseRef(view);
  ReleaseRef(editor);
  ReleaseRef(module);
  return word;
}
