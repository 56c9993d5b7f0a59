// Source colouring of the Lodriner add-in: per-character syntax attributes of Pascal source
// lines, the colour records they map to (with the IDE's colours from the registry), and the
// per-line attribute list the add-in's editor paints from and its source buffer asks.
//
// Attribute codes: 'd' plain text, 'i' identifier, 'r' reserved word, 'c' comment,
// 's' string, 'y' symbol, 'n' number, 'h' the word being checked.
#pragma once
#include <gdi/Graphics.h>

#include <string>
#include <vector>

using TSyntaxStr = std::string;  // one attribute code per character of a line

// Builds the attributes of one line. The two comment states carry from line to line; the
// string state is cleared at the line's end.
TSyntaxStr BuildSyntax(const std::string& line, bool& inBraceComment, bool& inParenComment, bool& inString);
bool IsPascalReservedWord(const std::string& word);

// The attributes of every line of a text, in order.
class TSyntaxList {
public:
  void Clear() { lines_.clear(); }
  void Add(TSyntaxStr line) { lines_.push_back(std::move(line)); }
  int GetCount() const { return static_cast<int>(lines_.size()); }
  // The attributes of a line (1-based); a line without an entry gives 255 'd'.
  TSyntaxStr LineAttributes(int line) const;
  // The attribute of column col (1-based) of a line; 0 past the line's attributes (a line
  // edited after the list was built) or for a line without an entry.
  char AttributeAt(int line, int col) const;
  // A replacement of oldLength characters at col by newLength ones: the new characters take
  // the attribute of the first replaced one, so the rest of the line stays aligned.
  void Splice(int line, int col, int oldLength, int newLength);

private:
  std::vector<TSyntaxStr> lines_;
};

// How one class of text is drawn.
struct TSyntaxAttr {
  char code;
  TColor font;
  TColor background;
  int style;  // 1 bold, 2 italic, 4 underline
  const char* valueName;  // the IDE's registry value; null for the found word
};

// The records of the classes, index by code through AttrFor; built-in defaults at first.
class TSyntaxColours {
public:
  TSyntaxColours();
  // Reads the IDE's "Highlight" values and its "Editor" font from the current user's key
  // Software\Tevanne\Lumbrel\2.0. Values that cannot be read keep the defaults.
  void ReadIdeSettings();
  // Parses one "Highlight" value into rec; false (rec unchanged) when it is malformed.
  bool ParseValue(const std::string& value, TSyntaxAttr& rec) const;
  const TSyntaxAttr& AttrFor(char code) const;  // any unknown code draws as plain text
  TSyntaxAttr& Record(char code);
  const std::string& GetFontName() const { return fontName_; }
  int GetFontSize() const { return fontSize_; }

private:
  std::vector<TSyntaxAttr> records_;
  std::string fontName_ = "Courier New";
  int fontSize_ = 9;
};

// The colour of a 16-colour index; black for any other.
TColor IdeColourIndex(int index);
