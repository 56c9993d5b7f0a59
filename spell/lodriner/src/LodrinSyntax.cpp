// Syntax attributes of Pascal source lines and their colours.
#include <spell/LodrinSyntax.h>

#include <rtl/Registry.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

namespace {

// Gives the characters of a Pascal line a class code and maps the codes to fonts, backgrounds and
// styles. BuildSyntax scans a line from left to right and needs the lines in text order, because
// its comment flags carry the state from one line to the next. TSyntaxList keeps the resulting
// strings and lets a replacement stretch or shrink one of them. TSyntaxColours starts with
// built-in records, which ReadIdeSettings overlays with registry values that ParseValue accepts.
bool IsIdentChar(unsigned char c) { return std::isdigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSymbolChar(char c) { return std::string_view(";()[]:,.+=/><").find(c) != std::string_view::npos; }

const std::set<std::string>& ReservedWords() {
  static const std::set<std::string> words{
      "and", "as", "asm", "array", "begin", "case", "class", "const", "constructor", "destructor", "div", "do",
      "downto", "else", "end", "except", "exports", "file", "finally", "for", "function", "goto", "if",
      "implementation", "in", "inherited", "inline", "initialization", "interface", "is", "label", "library",
      "mod", "nil", "not", "object", "of", "or", "packed", "private", "procedure", "program", "property",
      "public", "raise", "record", "repeat", "set", "shl", "shr", "string", "then", "to", "try", "type", "unit",
      "until", "uses", "var", "while", "with", "xor"};
  return words;
}

}  // namespace

// The word is lowered in a copy first, since the set holds lower-case words: "BEGIN" and "Begin"
// both match.
bool IsPascalReservedWord(const std::string& word) {
  std::string lower = word;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ReservedWords().count(lower) > 0;
}

// Each paint colours from a position to the line's end, and later paints overwrite the tail, so a
// blank keeps the colour of what stands before it. For "if a=1" the token "if" paints everything
// 'r', "a" repaints from index 3 with 'i', "=" from 4 with 'y' and "1" from 5 with 'n', giving
// "rrriyn".
TSyntaxStr BuildSyntax(const std::string& line, bool& inBrace, bool& inParen, bool& inString) {
  const int length = static_cast<int>(line.size());
  // A line that begins inside a comment starts as 'c' throughout, so it is right even when no
  // token or mark repaints it.
  TSyntaxStr attr(length, inBrace || inParen ? 'c' : 'i');
  int tokenStart = 0;
  std::string token;
  auto paint = [&](int from, char code) {
    for (int k = std::max(from, 0); k < length; ++k) attr[k] = code;
  };
  // The comment and string states win over the word itself, so "begin" inside a string gives 's'
  // and not 'r'. Digits alone are a number; "1a" is an identifier.
  auto classOf = [&](const std::string& t) {
    if (inBrace || inParen) return 'c';
    if (inString) return 's';
    if (t.empty()) return 'i';
    if (IsPascalReservedWord(t)) return 'r';
    if (std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return 'n';
    return 'i';
  };
  for (int i = 0; i < length; ++i) {
    const char c = line[i];
    if (IsIdentChar(static_cast<unsigned char>(c))) {
      if (token.empty()) tokenStart = i;
      token.push_back(c);
      continue;
    }
    // Any other character ends the pending token.
    if (!token.empty()) {
      // The pending token is coloured before this character changes a state: in "{abc}" the word
      // must get 'c' while inBrace is still set.
      paint(tokenStart, classOf(token));
      token.clear();
    }
    tokenStart = i;
    const bool inComment = inBrace || inParen;
    const char next = i + 1 < length ? line[i + 1] : '\0';
    if (c == '\'' && !inComment) {
      if (!inString) {
        inString = true;
        paint(i, 's');
        tokenStart = i;
      } else {
        paint(tokenStart, 's');
        inString = false;
        tokenStart = i + 1;
      }
    } else if (c == '{' && !inComment && !inString) {
      inBrace = true;
      paint(i, 'c');
      tokenStart = i + 1;
    } else if (c == '}' && inBrace) {
      inBrace = false;
      tokenStart = i + 1;
      // The flag is cleared first, so classOf gives 'i' for the rest of the line while the closing
      // brace itself keeps 'c'.
      paint(tokenStart, classOf(std::string()));
    } else if (c == '(' && next == '*' && !inComment && !inString) {
      inParen = true;
      paint(i, 'c');
      // The star is skipped so that it cannot also serve as the start of "*)": the text "(*)"
      // opens a comment and leaves it open.
      ++i;
      tokenStart = i + 1;
    } else if (c == '*' && next == ')' && inParen) {
      ++i;
      inParen = false;
      tokenStart = i + 1;
      paint(tokenStart, classOf(std::string()));
    } else if (c == '/' && next == '/' && !inComment && !inString) {
      paint(i, 'c');
      inString = false;
      return attr;
    } else if (IsSymbolChar(c) && !inComment && !inString) {
      paint(i, 'y');
      tokenStart = i + 1;
    } else {
      tokenStart = i + 1;
    }
  }
  if (!token.empty()) paint(tokenStart, classOf(token));
  // A Pascal string cannot run over a line end, so an unclosed quote does not colour the next
  // line.
  inString = false;
  return attr;
}

TSyntaxStr TSyntaxList::LineAttributes(int line) const {
  if (line < 1 || line > GetCount()) return TSyntaxStr(255, 'd');
  return lines_[line - 1];
}

char TSyntaxList::AttributeAt(int line, int col) const {
  if (line < 1 || line > GetCount()) return 0;
  const TSyntaxStr& s = lines_[line - 1];
  if (col < 1 || col > static_cast<int>(s.size())) return 0;
  return s[col - 1];
}

// With "iiisss", column 4, old length 3 and new length 5, the result is "iiisssss". The old length
// is cut at the line's end, and a position outside the attributes changes nothing.
void TSyntaxList::Splice(int line, int col, int oldLength, int newLength) {
  if (line < 1 || line > GetCount()) return;
  TSyntaxStr& s = lines_[line - 1];
  if (col < 1 || col > static_cast<int>(s.size()) || oldLength < 0 || newLength < 0) return;
  const int from = col - 1;
  const int count = std::min(oldLength, static_cast<int>(s.size()) - from);
  const char code = s[from];
  s.replace(from, count, newLength, code);
}

// ---- Colours --------------------------------------------------------------------------------

TColor IdeColourIndex(int index) {
  // TColor holds blue in the high byte and red in the low one, so 0x0000FF at index 9 is bright
  // red.
  static const TColor table[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                   0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                   0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  return index >= 0 && index < 16 ? table[index] : 0x000000;
}

TSyntaxColours::TSyntaxColours() {
  // The plain-text record must stay first: Record and AttrFor fall back to records_[0] for a code
  // they do not find.
  records_ = {{'d', 0x000000, 0xFFFFFF, 0, "Plain_text"},  {'i', 0x000000, 0xFFFFFF, 0, "Identifier"},
              {'r', 0x000000, 0xFFFFFF, 1, "Reserved_word"}, {'c', 0x000000, 0xFFFFFF, 2, "Comment"},
              {'s', 0x0000FF, 0xFFFFFF, 0, "String"},       {'y', 0x808000, 0xFFFFFF, 0, "Symbol"},
              {'n', 0x000000, 0xFFFFFF, 0, "Number"},       {'h', 0xFFFFFF, clHighlight, 0, nullptr}};
}

TSyntaxAttr& TSyntaxColours::Record(char code) {
  for (TSyntaxAttr& r : records_)
    if (r.code == code) return r;
  return records_[0];
}

const TSyntaxAttr& TSyntaxColours::AttrFor(char code) const {
  for (const TSyntaxAttr& r : records_)
    if (r.code == code) return r;
  return records_[0];
}

namespace {
// The whole trimmed text must be a number: " 12 " gives 12, while "12x" returns false although
// value may already have been written.
bool ParseInt(std::string_view text, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}
}  // namespace

// "B,0,1,4,15" reads from the end as background 15, font 4, default background on, default font
// off and style "B". The background then comes from plain text, the font is colour 4 (0x800000)
// and the style is 1. Extra leading fields are ignored, and rec is written only after every check
// has passed.
bool TSyntaxColours::ParseValue(const std::string& value, TSyntaxAttr& rec) const {
  // Fields are read from the end: background index, font index, default-background flag,
  // default-font flag, style letters.
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = value.find(',', start);
    fields.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (fields.size() < 5) return false;
  const size_t n = fields.size();
  int background = 0, font = 0, defaultBackground = 0, defaultFont = 0;
  if (!ParseInt(fields[n - 1], background) || !ParseInt(fields[n - 2], font) ||
      !ParseInt(fields[n - 3], defaultBackground) || !ParseInt(fields[n - 4], defaultFont))
    return false;
  if (background < 0 || background > 15 || font < 0 || font > 15) return false;
  if ((defaultBackground != 0 && defaultBackground != 1) || (defaultFont != 0 && defaultFont != 1)) return false;
  const TSyntaxAttr& plain = AttrFor('d');
  rec.background = defaultBackground ? plain.background : IdeColourIndex(background);
  rec.font = defaultFont ? plain.font : IdeColourIndex(font);
  const std::string letters = fields[n - 5].substr(0, 3);
  rec.style = 0;
  for (char c : letters) {
    if (c == 'B') rec.style |= 1;
    else if (c == 'I') rec.style |= 2;
    else if (c == 'U') rec.style |= 4;
  }
  return true;
}

void TSyntaxColours::ReadIdeSettings() {
  TRegistry registry;
  if (registry.OpenKeyReadOnly("Software\\Tevanne\\Lumbrel\\2.0\\Highlight")) {
    // Plain text first: the others may take its colours.
    for (char code : std::string("diryscn")) {
      // The code list leaves out 'h', whose valueName is null and must not reach the registry
      // calls.
      TSyntaxAttr& rec = Record(code);
      if (!registry.ValueExists(rec.valueName)) continue;
      std::string value;
      try {
        value = registry.ReadString(rec.valueName);
      } catch (...) {
        continue;  // not a text value: the defaults stay
      }
      TSyntaxAttr parsed = rec;
      if (ParseValue(value, parsed)) rec = parsed;
    }
    registry.CloseKey();
  }
  if (registry.OpenKeyReadOnly("Software\\Tevanne\\Lumbrel\\2.0\\Editor")) {
    try {
      if (registry.ValueExists("FontName")) {
        std::string name = registry.ReadString("FontName").substr(0, 40);
        if (!name.empty()) fontName_ = name;
      }
      if (registry.ValueExists("FontSize")) {
        int size = 0;
        // Sizes 1 to 99 are taken; text that is no number, zero or anything larger gives 9.
        fontSize_ = ParseInt(registry.ReadString("FontSize"), size) && size > 0 && size < 100 ? size : 9;
      }
    } catch (...) {
      fontSize_ = 9;
    }
    registry.CloseKey();
  }
}
