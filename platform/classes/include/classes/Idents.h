// Identifier tables: integer values that form streams and property editors show by name
// (colours "clBtnFace", cursors "crHourGlass"), and the text of keyboard shortcuts.
#pragma once
#include <classes/GraphicsTypes.h>
#include <classes/TypInfo.h>

#include <string>

struct TIdentMapEntry {
  Integer Value;
  const char* Name;
};

// Looks ident up in a table (case-insensitive) / value up in a table.
bool IdentToInt(const std::string& ident, Integer& value, const TIdentMapEntry* map, int count);
bool IntToIdent(Integer value, std::string& ident, const TIdentMapEntry* map, int count);

using TIdentToInt = bool (*)(const std::string& ident, Integer& value);
using TIntToIdent = bool (*)(Integer value, std::string& ident);
// Makes form streams write and read the integer properties of type intType by name.
void RegisterIntegerConsts(PTypeInfo intType, TIdentToInt identToInt, TIntToIdent intToIdent);
// The converters registered for a type; null when there are none.
TIdentToInt FindIdentToInt(PTypeInfo intType);
TIntToIdent FindIntToIdent(PTypeInfo intType);

// Colours: the standard colours, the system colours, clNone and clDefault.
bool ColorToIdent(Integer color, std::string& ident);
bool IdentToColor(const std::string& ident, Integer& color);
// The identifier, else "$" and 8 hex digits.
std::string ColorToString(TColor color);
// An identifier or a number ("$00FF00" or decimal); EConvertError otherwise.
TColor StringToColor(const std::string& text);
// Calls proc with every colour identifier.
void GetColorValues(void (*proc)(const std::string& name, void* data), void* data);

// Cursors: crDefault ... crSizeAll.
bool CursorToIdent(Integer cursor, std::string& ident);
bool IdentToCursor(const std::string& ident, Integer& cursor);
std::string CursorToString(TCursor cursor);
TCursor StringToCursor(const std::string& text);

// Shortcuts as menus show them: "Ctrl+S", "Shift+Ctrl+F1", "Alt+BkSp"; "" for none or a key
// without a name. TextToShortCut is the reverse (case-insensitive); 0 when text names none.
std::string ShortCutToText(TShortCut shortCut);
TShortCut TextToShortCut(const std::string& text);
