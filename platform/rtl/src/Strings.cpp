// String routines: 1252 case mapping, the shared collation, 1-based editing helpers and
// integer conversions. Floating-point conversions live in FloatText.cpp.
#include <rtl/Strings.h>

#include <array>
#include <charconv>
#include <cstring>
#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>

namespace {

// ---- The collation ------------------------------------------------------------------------

enum Accent : unsigned char {
  // The order of these values is a sort order: they go straight into the secondary weights, so
  // plain 'a' (0) stands before a-acute (1) and a-grave (2).
  acNone, acAcute, acGrave, acCircumflex, acDiaeresis, acTilde, acRing, acCedilla, acStroke,
  acCaron, acLigature, acOrdinal, acSuperscript
};

// Three weights for each 1252 byte: primary for the letter itself, secondary for its accent,
// tertiary for its case. CompareCollated looks at a lower level only when the higher ones tie.
struct Collation {
  std::array<unsigned char, 256> primary{};
  std::array<unsigned char, 256> secondary{};
  std::array<unsigned char, 256> tertiary{};  // 1 for upper case
};

struct LetterInfo {
  unsigned char code;
  char base;  // lower-case ASCII base letter, or 0 for thorn, 1 for micro
  Accent accent;
};

// Every 1252 letter beyond ASCII with its base letter and accent; both cases are listed.
constexpr LetterInfo kLetters[] = {
    {0x83, 'f', acStroke},     {0x8A, 's', acCaron},      {0x8C, 'o', acLigature},
    {0x8E, 'z', acCaron},      {0x9A, 's', acCaron},      {0x9C, 'o', acLigature},
    {0x9E, 'z', acCaron},      {0x9F, 'y', acDiaeresis},  {0xAA, 'a', acOrdinal},
    {0xB5, 1, acNone},         {0xBA, 'o', acOrdinal},    {0xC0, 'a', acGrave},
    {0xC1, 'a', acAcute},      {0xC2, 'a', acCircumflex}, {0xC3, 'a', acTilde},
    {0xC4, 'a', acDiaeresis},  {0xC5, 'a', acRing},       {0xC6, 'a', acLigature},
    {0xC7, 'c', acCedilla},    {0xC8, 'e', acGrave},      {0xC9, 'e', acAcute},
    {0xCA, 'e', acCircumflex}, {0xCB, 'e', acDiaeresis},  {0xCC, 'i', acGrave},
    {0xCD, 'i', acAcute},      {0xCE, 'i', acCircumflex}, {0xCF, 'i', acDiaeresis},
    {0xD0, 'd', acStroke},     {0xD1, 'n', acTilde},      {0xD2, 'o', acGrave},
    {0xD3, 'o', acAcute},      {0xD4, 'o', acCircumflex}, {0xD5, 'o', acTilde},
    {0xD6, 'o', acDiaeresis},  {0xD8, 'o', acStroke},     {0xD9, 'u', acGrave},
    {0xDA, 'u', acAcute},      {0xDB, 'u', acCircumflex}, {0xDC, 'u', acDiaeresis},
    {0xDD, 'y', acAcute},      {0xDE, 0, acNone},         {0xDF, 's', acLigature},
    {0xE0, 'a', acGrave},      {0xE1, 'a', acAcute},      {0xE2, 'a', acCircumflex},
    {0xE3, 'a', acTilde},      {0xE4, 'a', acDiaeresis},  {0xE5, 'a', acRing},
    {0xE6, 'a', acLigature},   {0xE7, 'c', acCedilla},    {0xE8, 'e', acGrave},
    {0xE9, 'e', acAcute},      {0xEA, 'e', acCircumflex}, {0xEB, 'e', acDiaeresis},
    {0xEC, 'i', acGrave},      {0xED, 'i', acAcute},      {0xEE, 'i', acCircumflex},
    {0xEF, 'i', acDiaeresis},  {0xF0, 'd', acStroke},     {0xF1, 'n', acTilde},
    {0xF2, 'o', acGrave},      {0xF3, 'o', acAcute},      {0xF4, 'o', acCircumflex},
    {0xF5, 'o', acTilde},      {0xF6, 'o', acDiaeresis},  {0xF8, 'o', acStroke},
    {0xF9, 'u', acGrave},      {0xFA, 'u', acAcute},      {0xFB, 'u', acCircumflex},
    {0xFC, 'u', acDiaeresis},  {0xFD, 'y', acAcute},      {0xFE, 0, acNone},
    {0xFF, 'y', acDiaeresis},
};

// 0xD7 lies among the capitals but is the multiplication sign, so it is left out.
constexpr bool IsUpperLetter(int c) {
  return (c >= 'A' && c <= 'Z') || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F ||
         (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

// Hands out primary weights from one running counter, so the order of the loops is the sort order:
// control characters, punctuation and symbols, digits, letters. The last weight given is 156,
// which fits the byte tables; new groups must keep it under 256.
constexpr Collation MakeCollation() {
  Collation t;
  std::array<bool, 256> done{};
  int w = 1;
  auto assign = [&](int c, int weight, Accent accent) {
    t.primary[c] = static_cast<unsigned char>(weight);
    t.secondary[c] = accent;
    t.tertiary[c] = IsUpperLetter(c) ? 1 : 0;
    done[c] = true;
  };
  for (int c = 0; c < 0x20; ++c) assign(c, w++, acNone);
  assign(0x7F, w++, acNone);
  // Punctuation and symbols: ASCII ones in code order, then the rest of 1252.
  for (int c = 0x20; c < 0x7F; ++c) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) assign(c, w++, acNone);
  }
  // Marks the letters so that the symbol loop passes over them; they get their weights at the end,
  // from their base letters. The three superscript digits are skipped for the same reason.
  std::array<bool, 256> letter{};
  for (const LetterInfo& l : kLetters) letter[l.code] = true;
  for (int c = 0x80; c < 0x100; ++c)
    if (!letter[c] && c != 0xB9 && c != 0xB2 && c != 0xB3) assign(c, w++, acNone);
  // Digits, with the superscripts as their digit.
  int digit0 = w;
  for (int c = '0'; c <= '9'; ++c) assign(c, w++, acNone);
  // Shares the primary weight of '1', so only the secondary weight sets it apart and it sorts
  // directly after the plain digit.
  assign(0xB9, digit0 + 1, acSuperscript);
  assign(0xB2, digit0 + 2, acSuperscript);
  assign(0xB3, digit0 + 3, acSuperscript);
  // Letters.
  int letterA = w;
  // Both cases get the same primary weight, and the counter moves on only after the pair; c - 32
  // is the capital.
  for (int c = 'a'; c <= 'z'; ++c) {
    assign(c, w, acNone);
    assign(c - 32, w, acNone);
    ++w;
  }
  // Thorn and micro have no ASCII base letter, so they get weights of their own behind 'z'.
  int thorn = w++;
  int micro = w++;
  for (const LetterInfo& l : kLetters) {
    // A base of 'e' gives letterA + 4, the weight the loop above gave to plain 'e'.
    int weight = l.base == 0 ? thorn : l.base == 1 ? micro : letterA + (l.base - 'a');
    assign(l.code, weight, l.accent);
  }
  return t;
}

constexpr Collation kColl = MakeCollation();

inline int Sign(int v) { return (v > 0) - (v < 0); }

// One pass decides on the first primary difference and meanwhile remembers the first accent and
// the first case difference for a later tie. Without caseSensitive, strings that differ only in
// case compare as equal, but accents still count: e-acute comes after 'e'.
int CompareCollated(std::string_view a, std::string_view b, bool caseSensitive) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.data());
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  int secondary = 0;
  int tertiary = 0;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned ca = pa[i], cb = pb[i];
    if (ca == cb) continue;
    int d = kColl.primary[ca] - kColl.primary[cb];
    if (d) return Sign(d);
    // Only the leftmost nonzero difference is kept; later ones must not override it.
    if (!secondary) secondary = kColl.secondary[ca] - kColl.secondary[cb];
    if (!tertiary) tertiary = kColl.tertiary[ca] - kColl.tertiary[cb];
  }
  // Length ranks above accents: a single a-acute sorts before "ab", although its accent weight is
  // higher than that of 'a'.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (secondary) return Sign(secondary);
  // Capitals have tertiary weight 1, so "a" sorts before "A" when case counts.
  return caseSensitive ? Sign(tertiary) : 0;
}

// The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
// count as blanks.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

[[noreturn]] void InvalidInteger(std::string_view s) {
  throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

// Parses an integer of the given width; hexadecimal numbers may use the whole unsigned range
// and wrap into the signed one.
bool ParseInteger(std::string_view s, int bits, std::int64_t& out) {
  // Leading blanks are skipped, but a trailing one is not a digit and makes the parse fail. The
  // output is written only on success.
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before any hexadecimal prefix, so "-$10" is -16.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Rejects an empty string as well as a sign or prefix with no digits after it.
  if (i >= s.size()) return false;
  // Decimal numbers allow one more on the negative side: 2147483648 against 2147483647 for 32
  // bits. Full-width hexadecimal is a separate case because shifting a 64-bit value by 64 is
  // undefined.
  const std::uint64_t limitMagnitude = hex ? (bits == 64 ? ~0ull : (1ull << bits) - 1)
                                           : (negative ? (1ull << (bits - 1)) : (1ull << (bits - 1)) - 1);
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    unsigned base = hex ? 16 : 10;
    // Tests before multiplying, so v cannot overflow. With the limit 2147483647 and v at
    // 214748364, the digit 7 passes, while 8 gives 2147483639 / 10 = 214748363 and is refused.
    if (v > (limitMagnitude - d) / base) return false;
    v = v * base + d;
  }
  if (hex) {
    // The digits are a bit pattern that fills the width ("$FFFFFFFF" is -1 as an Integer).
    std::uint64_t pattern = negative ? 0ull - v : v;
    out = bits == 64 ? static_cast<std::int64_t>(pattern)
                     : static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
    return true;
  }
  // Negating as unsigned lets the magnitude 2^63 become the lowest Int64 without a signed
  // overflow.
  out = negative ? static_cast<std::int64_t>(0ull - v) : static_cast<std::int64_t>(v);
  return true;
}

template <class T>
std::string ToDecimal(T value) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars has room. It writes no
  // terminator, which is why the string ends at r.ptr.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// The digit count is a minimum width: longer values are not cut, and padding stops at the 32
// characters of the buffer.
std::string ToHex(std::uint64_t v, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  char buf[32];
  int n = 0;
  // Collects digits from the lowest up, running at least once so that zero gives "0". For 0x1A
  // with 4 digits the buffer holds "A100", which the last loop reverses to "001A".
  do {
    buf[n++] = kHex[v & 15];
    v >>= 4;
  } while (v);
  if (digits > 32) digits = 32;
  while (n < digits) buf[n++] = '0';
  std::string s(static_cast<std::size_t>(n), '0');
  for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = buf[n - 1 - i];
  return s;
}

}  // namespace

// ---- Case and comparison ------------------------------------------------------------------

std::string AnsiUpperCase(std::string_view s) {
  std::string r(s);
  return CharUpper(r);
}

std::string AnsiLowerCase(std::string_view s) {
  std::string r(s);
  return CharLower(r);
}

// Changes ASCII letters only; accented 1252 letters stay as they are.
std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

int AnsiCompareText(std::string_view a, std::string_view b) { return CompareCollated(a, b, false); }
int AnsiCompareStr(std::string_view a, std::string_view b) { return CompareCollated(a, b, true); }

// Strings of different length can't compare as equal in CompareCollated, so the size test only
// saves the scan.
bool AnsiSameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareCollated(a, b, false) == 0;
}

// Plain equality agrees with AnsiCompareStr, since two different bytes differ in at least one of
// the three weights.
bool AnsiSameStr(std::string_view a, std::string_view b) { return a == b; }

int CompareStr(std::string_view a, std::string_view b) {
  int r = a.compare(b);
  return (r > 0) - (r < 0);
}

// Orders by byte value after raising ASCII letters, not by the collation, so '_' (0x5F) comes
// after the letters here but before them in AnsiCompareText.
int CompareText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(AsciiUpper(a[i]));
    unsigned char cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// ---- Searching and editing ----------------------------------------------------------------

std::size_t Pos(std::string_view sub, std::string_view s) {
  // find would report an empty pattern at the start, giving 1; here it counts as not found.
  if (sub.empty()) return 0;
  std::size_t p = s.find(sub);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::size_t Pos(char c, std::string_view s) {
  std::size_t p = s.find(c);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::size_t AnsiPos(std::string_view sub, std::string_view s) { return Pos(sub, s); }

std::string Copy(std::string_view s, long long index, long long count) {
  // A start before the string moves to 1 without shortening the count: Copy("abc", 0, 2) gives
  // "ab".
  if (index < 1) index = 1;
  long long len = static_cast<long long>(s.size());
  if (index > len || count < 1) return {};
  // Compares with what is left instead of adding index and count, so a huge count can't overflow.
  // For "hello" from 4, at most 5 - 4 + 1 = 2 characters remain.
  if (count > len - index + 1) count = len - index + 1;
  return std::string(s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

void Delete(std::string& s, long long index, long long count) {
  long long len = static_cast<long long>(s.size());
  // Unlike Copy, an index below 1 is not moved to the start: nothing is deleted.
  if (index < 1 || index > len || count < 1) return;
  if (count > len - index + 1) count = len - index + 1;
  s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

void Insert(std::string_view source, std::string& s, long long index) {
  long long len = static_cast<long long>(s.size());
  if (index < 1) index = 1;
  // len + 1 is the place behind the last character, so any larger index appends.
  if (index > len + 1) index = len + 1;
  s.insert(static_cast<std::size_t>(index - 1), source);
}

std::string StringOfChar(char c, long long count) {
  return count > 0 ? std::string(static_cast<std::size_t>(count), c) : std::string();
}

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string QuotedStr(std::string_view s) { return AnsiQuotedStr(s, '\''); }

// Doubles each quote inside the text, so that AnsiExtractQuotedStr can tell it from the closing
// one: it's becomes 'it''s'.
std::string AnsiQuotedStr(std::string_view s, char quote) {
  std::string r;
  r.reserve(s.size() + 2);
  r += quote;
  for (char c : s) {
    r += c;
    if (c == quote) r += quote;
  }
  r += quote;
  return r;
}

// Reads one quoted string and moves src behind its closing quote, so a caller can go on parsing
// from there. The text must end in NUL. Without an opening quote the result is empty and src does
// not move, so callers should test for the quote first.
std::string AnsiExtractQuotedStr(const char*& src, char quote) {
  if (!src || *src != quote) return {};
  std::string r;
  const char* p = src + 1;
  // If the closing quote is missing, everything up to the NUL is taken and no error is raised.
  while (*p) {
    if (*p == quote) {
      if (p[1] == quote) {
        r += quote;
        p += 2;
        continue;
      }
      ++p;  // closing quote
      break;
    }
    r += *p++;
  }
  src = p;
  return r;
}

std::string AnsiDequotedStr(std::string_view s, char quote) {
  // Text without a quote at both ends comes back unchanged, including a single quote character on
  // its own.
  if (s.size() < 2 || s.front() != quote || s.back() != quote) return std::string(s);
  std::string r;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    r += s[i];
    // The bound keeps the closing quote from being taken as the second half of a pair. A lone
    // quote inside the text is kept.
    if (s[i] == quote && i + 2 < s.size() && s[i + 1] == quote) ++i;
  }
  return r;
}

std::string AdjustLineBreaks(std::string_view s, TTextLineBreakStyle style) {
  std::string r;
  r.reserve(s.size() + s.size() / 16);
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      char other = c == '\r' ? '\n' : '\r';
      // A CR and LF next to each other, in either order, are one break; two equal characters are
      // two, so blank lines survive.
      if (i + 1 < s.size() && s[i + 1] == other) ++i;
      if (style == tlbsCRLF) r += '\r';
      r += '\n';
    } else {
      r += c;
    }
  }
  return r;
}

std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags) {
  // An empty pattern would match at every search without moving forward, and replacing all would
  // not end.
  if (oldPattern.empty()) return std::string(s);
  std::string searchIn, pattern;
  std::string_view hay = s, needle = oldPattern;
  // The search runs on upper-cased copies, but the pieces are taken from s, so the kept text
  // retains its case. Positions are used in both, which requires the case mapping to keep the
  // length.
  if (flags & rfIgnoreCase) {
    searchIn = AnsiUpperCase(s);
    pattern = AnsiUpperCase(oldPattern);
    hay = searchIn;
    needle = pattern;
  }
  std::string r;
  std::size_t from = 0;
  while (from <= s.size()) {
    std::size_t p = hay.find(needle, from);
    if (p == std::string_view::npos) break;
    r.append(s.substr(from, p - from));
    r.append(newPattern);
    // Goes on behind the match, so matches don't overlap and inserted text is not searched again:
    // replacing every "aa" in "aaa" by "b" gives "ba".
    from = p + needle.size();
    if (!(flags & rfReplaceAll)) break;
  }
  r.append(s.substr(from));
  return r;
}

// Scans once and copies whole output lines when their end is known. "aaa bbb ccc" with a blank as
// break character and 5 columns is cut after each blank. A line with no break character runs past
// maxCol until one turns up.
std::string WrapText(std::string_view line, std::string_view breakStr, std::string_view breakChars, int maxCol) {
  if (maxCol < 1) maxCol = 1;
  const std::size_t npos = std::string_view::npos;
  std::string r;
  std::size_t lineStart = 0;     // start of the current output line in line
  std::size_t breakAfter = npos;  // the last break character of the current line
  char inQuote = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // Inside quotes a line break is ordinary text: it is copied with its line and does not restart
    // the column count.
    if (!inQuote && (c == '\r' || c == '\n')) {
      // An existing line break: copy it and start counting anew.
      std::size_t end = i + 1;
      if (c == '\r' && end < line.size() && line[end] == '\n') ++end;
      r.append(line.substr(lineStart, end - lineStart));
      lineStart = i = end;
      breakAfter = npos;
      continue;
    }
    // Cuts after the last break character, not at the current one. The characters from there to i
    // already belong to the new line, and none of them is a break character, so breakAfter can be
    // cleared.
    if (i - lineStart + 1 > static_cast<std::size_t>(maxCol) && breakAfter != npos) {
      r.append(line.substr(lineStart, breakAfter + 1 - lineStart));
      r.append(breakStr);
      lineStart = breakAfter + 1;
      breakAfter = npos;
    }
    if (inQuote) {
      if (c == inQuote) inQuote = 0;
    } else if (c == '\'' || c == '"') {
      // Remembers which quote opened, so the other kind inside it doesn't close it; until it
      // closes, no break character is noted.
      inQuote = c;
    } else if (breakChars.find(c) != npos) {
      breakAfter = i;
    }
    ++i;
  }
  r.append(line.substr(lineStart));
  return r;
}

// ---- Integers ----------------------------------------------------------------------------

std::string IntToStr(int value) { return ToDecimal(value); }
std::string IntToStr(long value) { return ToDecimal(value); }
std::string IntToStr(long long value) { return ToDecimal(value); }
std::string IntToStr(unsigned value) { return ToDecimal(value); }
std::string IntToStr(unsigned long value) { return ToDecimal(value); }
std::string IntToStr(unsigned long long value) { return ToDecimal(value); }

// Goes through the 32-bit unsigned type first: -1 then gives "FFFFFFFF" rather than sixteen
// digits.
std::string IntToHex(int value, int digits) { return ToHex(static_cast<std::uint32_t>(value), digits); }
std::string IntToHex(Int64 value, int digits) { return ToHex(static_cast<std::uint64_t>(value), digits); }
std::string IntToHex(long long value, int digits) { return ToHex(static_cast<std::uint64_t>(value), digits); }
std::string IntToHex(unsigned value, int digits) { return ToHex(value, digits); }
std::string IntToHex(unsigned long long value, int digits) { return ToHex(value, digits); }
std::string IntToHex(unsigned long value, int digits) { return ToHex(value, digits); }

// The value is left untouched on failure, so the return value must be checked before using it.
bool TryStrToInt(std::string_view s, int& value) {
  std::int64_t v;
  if (!ParseInteger(s, 32, v)) return false;
  value = static_cast<int>(v);
  return true;
}

int StrToInt(std::string_view s) {
  int v;
  if (!TryStrToInt(s, v)) InvalidInteger(s);
  return v;
}

// The default also stands in for numbers out of range, not just for text that is no number.
int StrToIntDef(std::string_view s, int defaultValue) {
  int v;
  return TryStrToInt(s, v) ? v : defaultValue;
}

// The width matters for hexadecimal input: "$FFFFFFFF" is 4294967295 here but -1 in TryStrToInt.
bool TryStrToInt64(std::string_view s, Int64& value) {
  std::int64_t v;
  if (!ParseInteger(s, 64, v)) return false;
  value = v;
  return true;
}

Int64 StrToInt64(std::string_view s) {
  Int64 v;
  if (!TryStrToInt64(s, v)) InvalidInteger(s);
  return v;
}

Int64 StrToInt64Def(std::string_view s, Int64 defaultValue) {
  Int64 v;
  return TryStrToInt64(s, v) ? v : defaultValue;
}
