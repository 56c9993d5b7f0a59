// Identifier tables of colours and cursors, integer-constant registration and shortcut text.
#include <classes/Idents.h>
#include <classes/Persistent.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>

#include <iterator>
#include <mutex>
#include <vector>

// Linear search that ignores case. On a miss it returns false and leaves value untouched, so
// callers must check the result before using it.
bool IdentToInt(const std::string& ident, Integer& value, const TIdentMapEntry* map, int count) {
  for (int i = 0; i < count; ++i)
    if (SameText(map[i].Name, ident)) {
      value = map[i].Value;
      return true;
    }
  return false;
}

// The first entry with the value wins, so the order of a table decides which name is written if
// two names share a value. ident is left as it was on a miss.
bool IntToIdent(Integer value, std::string& ident, const TIdentMapEntry* map, int count) {
  for (int i = 0; i < count; ++i)
    if (map[i].Value == value) {
      ident = map[i].Name;
      return true;
    }
  return false;
}

namespace {
struct IntConsts {
  PTypeInfo Type;
  TIdentToInt IdentToInt;
  TIntToIdent IntToIdent;
};

// A function-local static is built on first use, so registration also works from the static
// initialisers of other sources, whatever order they run in.
std::mutex& ConstsMutex() {
  static std::mutex m;
  return m;
}
std::vector<IntConsts>& ConstsList();

const TIdentMapEntry Colors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

const TIdentMapEntry Cursors[] = {
    {crDefault, "crDefault"},     {crArrow, "crArrow"},         {crCross, "crCross"},
    {crIBeam, "crIBeam"},         {crSize, "crSize"},           {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},     {crNone, "crNone"},
};

// Seeded on first use with the colour and cursor converters, so those two types need no
// registration. The reference is to shared data: callers hold ConstsMutex for as long as they use
// it.
std::vector<IntConsts>& ConstsList() {
  static std::vector<IntConsts> list{{TypeInfo_TColor(), IdentToColor, ColorToIdent},
                                     {TypeInfo_TCursor(), IdentToCursor, CursorToIdent}};
  return list;
}
}  // namespace

void RegisterIntegerConsts(PTypeInfo intType, TIdentToInt identToInt, TIntToIdent intToIdent) {
  std::lock_guard lock(ConstsMutex());
  // Inserted at the front because the searches stop at the first match: a later registration for
  // the same type overrides an earlier one, including the built-in colour and cursor entries.
  ConstsList().insert(ConstsList().begin(), {intType, identToInt, intToIdent});
}

// Null means that no converter is registered for the type, which TReader::ReadPropValue reports as
// an invalid property value. The lock is released on return, so the converter itself runs outside
// it.
TIdentToInt FindIdentToInt(PTypeInfo intType) {
  std::lock_guard lock(ConstsMutex());
  for (const IntConsts& c : ConstsList())
    if (c.Type == intType) return c.IdentToInt;
  return nullptr;
}

TIntToIdent FindIntToIdent(PTypeInfo intType) {
  std::lock_guard lock(ConstsMutex());
  for (const IntConsts& c : ConstsList())
    if (c.Type == intType) return c.IntToIdent;
  return nullptr;
}

bool ColorToIdent(Integer color, std::string& ident) {
  // The count is taken from the array itself, so adding a row to the table needs no change here.
  return IntToIdent(color, ident, Colors, static_cast<int>(std::size(Colors)));
}
bool IdentToColor(const std::string& ident, Integer& color) {
  return IdentToInt(ident, color, Colors, static_cast<int>(std::size(Colors)));
}

std::string ColorToString(TColor color) {
  std::string ident;
  if (ColorToIdent(color, ident)) return ident;
  // A colour without a name becomes '$' and eight hex digits: 0x123456 gives "$00123456".
  return "$" + IntToHex(static_cast<int>(color), 8);
}

TColor StringToColor(const std::string& text) {
  Integer color;
  if (IdentToColor(text, color)) return color;
  // The name table goes first; whatever it does not know must parse as a number.
  return StrToInt(text);
}

void GetColorValues(void (*proc)(const std::string& name, void* data), void* data) {
  for (const TIdentMapEntry& e : Colors) proc(e.Name, data);
}

bool CursorToIdent(Integer cursor, std::string& ident) {
  return IntToIdent(cursor, ident, Cursors, static_cast<int>(std::size(Cursors)));
}
bool IdentToCursor(const std::string& ident, Integer& cursor) {
  return IdentToInt(ident, cursor, Cursors, static_cast<int>(std::size(Cursors)));
}

std::string CursorToString(TCursor cursor) {
  std::string ident;
  // Cursors without a name are written as plain decimal numbers, unlike colours.
  return CursorToIdent(cursor, ident) ? ident : IntToStr(static_cast<int>(cursor));
}

TCursor StringToCursor(const std::string& text) {
  Integer cursor;
  if (IdentToCursor(text, cursor)) return static_cast<TCursor>(cursor);
  return static_cast<TCursor>(StrToInt(text));
}

// ---- Shortcuts ----------------------------------------------------------------------------

namespace {
// Gives the key part of a shortcut text. An empty result means the key has no name, and both
// conversion functions below depend on that.
std::string KeyName(unsigned key) {
  static const char* const named[] = {"BkSp", "Tab"};                               // 0x08, 0x09
  static const char* const moves[] = {"Space", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down"};  // 0x20..0x28
  if (key == 0x08 || key == 0x09) return named[key - 0x08];
  if (key == 0x0D) return "Enter";
  if (key == 0x1B) return "Esc";
  if (key >= 0x20 && key <= 0x28) return moves[key - 0x20];
  if (key == 0x2D) return "Ins";
  if (key == 0x2E) return "Del";
  if (key >= 0x30 && key <= 0x39) return std::string(1, static_cast<char>('0' + key - 0x30));
  if (key >= 0x41 && key <= 0x5A) return std::string(1, static_cast<char>('A' + key - 0x41));
  if (key >= 0x60 && key <= 0x69) return std::string(1, static_cast<char>('0' + key - 0x60));
  // 0x70 - 0x6F is 1, so the range runs from "F1" to "F24" at 0x87.
  if (key >= 0x70 && key <= 0x87) return "F" + IntToStr(static_cast<int>(key - 0x6F));
  return {};
}
}  // namespace

// The low byte holds the key and the higher bits the modifiers, which are written in the fixed
// order Shift, Ctrl, Alt. A key without a name gives an empty text even when modifiers are set.
std::string ShortCutToText(TShortCut shortCut) {
  std::string name = KeyName(shortCut & 0xFF);
  if (name.empty()) return {};
  std::string result;
  if (shortCut & scShift) result += "Shift+";
  if (shortCut & scCtrl) result += "Ctrl+";
  if (shortCut & scAlt) result += "Alt+";
  return result + name;
}

// Strips modifier prefixes in whatever order and letter case they come, then looks up what is left
// as a key name. "ctrl+shift+F5" sets scCtrl, then scShift, leaves "F5" and matches key 0x74.
// Unknown text gives 0.
TShortCut TextToShortCut(const std::string& text) {
  std::string rest = text;
  TShortCut shift = 0;
  for (;;) {
    // The strict size test demands something after the prefix, so a bare "Shift+" stays in rest,
    // matches no key name and ends as 0.
    if (rest.size() > 6 && SameText(rest.substr(0, 6), "Shift+")) {
      shift |= scShift;
      rest.erase(0, 6);
    } else if (rest.size() > 5 && SameText(rest.substr(0, 5), "Ctrl+")) {
      shift |= scCtrl;
      rest.erase(0, 5);
    } else if (rest.size() > 4 && SameText(rest.substr(0, 4), "Alt+")) {
      shift |= scAlt;
      rest.erase(0, 4);
    } else {
      break;
    }
  }
  if (rest.empty()) return 0;
  // Scans upward by comparing with KeyName, so the two directions share one set of names. Where
  // two keys have the same name the lower code wins: "1" gives 0x31, not 0x61. Unnamed keys cannot
  // match because rest is not empty here.
  for (unsigned key = 0x08; key <= 0xFF; ++key)
    if (SameText(KeyName(key), rest)) return static_cast<TShortCut>(key | shift);
  return 0;
}
