// The string functions of the xBase-style library.
#include <xbase/BriskoFn32.h>

#include <rtl/IniFiles.h>
#include <rtl/Strings.h>

#include <cstdint>
#include <string_view>

namespace {

// Control characters, tabs and line breaks count as blank too. Without the cast, characters above
// 127 would be negative where char is signed, and would be trimmed as well.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
char UpChar(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
// An empty pad, or one made of a single zero character, stands for a space. The result is
// therefore never empty, which Padded needs because it divides by its length.
std::string PadText(const std::string& pad) {
  return pad.empty() || pad == std::string(1, '\0') ? std::string(" ") : pad;
}

// The class library's Copy: a start below 1 counts as 1, the count is cut at the end.
std::string Copy(const std::string& s, int start, int count) {
  if (start < 1) start = 1;
  if (count <= 0 || start > int(s.size())) return {};
  return s.substr(std::size_t(start - 1), std::size_t(count));
}

// The cipher's two fixed constants, shared by both directions.
constexpr unsigned kCipherMul = 52845;
constexpr unsigned kCipherAdd = 22719;

}  // namespace

std::string Replicate(char ch, int count) { return count > 0 ? std::string(std::size_t(count), ch) : std::string(); }
std::string Space(int count) { return Replicate(' ', count); }

std::string LTrim(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string RTrim(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

std::string AllTrim(const std::string& s) { return LTrim(RTrim(s)); }

std::string Upper(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = UpChar(c);
  return r;
}

namespace {
// The text with whole copies of the pad before (or after) it, enough to bring it to at least
// `len` characters (a pad of more than one character may pass it), made in one string: no copy
// of the text per pad added.
std::string Padded(const std::string& s, const std::string& pad, int len, bool before) {
  const std::string p = PadText(pad);
  // Rounds the number of copies up: "abc" padded with "xy" to 8 gives (8 - 3 + 2 - 1) / 2 = 3
  // copies, so 9 characters. len must be greater than the text's length, or the unsigned
  // subtraction wraps; PadL and PadR return earlier in that case.
  const std::size_t copies = (std::size_t(len) - s.size() + p.size() - 1) / p.size();
  std::string r;
  r.reserve(copies * p.size() + s.size());
  if (!before) r += s;
  if (p.size() == 1) r.append(copies, p[0]);
  else
    for (std::size_t i = 0; i < copies; ++i) r += p;
  if (before) r += s;
  return r;
}
}  // namespace

std::string PadL(const std::string& s, const std::string& pad, int len) {
  // A length of zero or less means 80, here and in PadR and PadC. A text already long enough is
  // cut to its first len characters, in PadL too.
  if (len <= 0) len = 80;
  if (len <= int(s.size())) return s.substr(0, std::size_t(len));
  return Padded(s, pad, len, true);
}

std::string PadR(const std::string& s, const std::string& pad, int len) {
  if (len <= 0) len = 80;
  if (len <= int(s.size())) return s.substr(0, std::size_t(len));
  return Padded(s, pad, len, false);
}

std::string PadC(const std::string& s, const std::string& pad, int len) {
  if (len <= 0) len = 80;
  int l = int(s.size());
  if (len <= l) return s.substr(0, std::size_t(len));
  // Half of the missing length goes to the left, rounded down, and PadR fills the rest. "Hello
  // World" in 45 is first brought to 34 / 2 + 11 = 28, then to 45; an odd remainder puts the extra
  // character on the right.
  return PadR(PadL(s, pad, (len - l) / 2 + l), pad, len);
}

std::string StrZero(const std::string& s, int len) { return PadL(s, "0", len); }

std::string SubStr(const std::string& s, int start, int count) {
  if (start > int(s.size())) return {};
  // A count below 1 asks for the rest of the text: the full length is passed on and Copy cuts it
  // at the end. IsFloat relies on this for the part after the point.
  if (count < 1) count = int(s.size());
  return Copy(s, start, count);
}

std::string Left(const std::string& s, int count) { return SubStr(s, 1, count); }

std::string Right(const std::string& s, int count) {
  if (count <= 0 || count > int(s.size())) return {};
  return s.substr(s.size() - std::size_t(count));
}

// Positions are counted from 1, so 0 is free to mean "not found"; an empty search text also gives
// 0. RAt keeps the same rule for the last occurrence.
int At(const std::string& sub, const std::string& s) {
  if (sub.empty()) return 0;
  std::size_t p = s.find(sub);
  return p == std::string::npos ? 0 : int(p) + 1;
}

int AtI(const std::string& sub, const std::string& s) { return At(Upper(sub), Upper(s)); }

int RAt(const std::string& sub, const std::string& s) {
  if (sub.empty()) return 0;
  std::size_t p = s.rfind(sub);
  return p == std::string::npos ? 0 : int(p) + 1;
}

std::string Stuff(const std::string& s, int start, int delCount, const std::string& ins) {
  std::string r = s;
  if (delCount > 0 && start >= 1 && start <= int(r.size()))
    r.erase(std::size_t(start - 1), std::size_t(delCount));
  if (!ins.empty()) {
    // The place is reckoned in the text after the deletion. A start below 1 inserts at the front
    // and one past the end appends. Stuff("Hello World", 7, 5, "There") first leaves "Hello ",
    // then inserts at index 6.
    std::size_t at = start < 1 ? 0 : std::min<std::size_t>(std::size_t(start - 1), r.size());
    r.insert(at, ins);
  }
  return r;
}

// Counts the occurrences from left to right and replaces count of them from number start on; a
// count of 0 replaces all from there. With start 2 and count 1, "one two one two" becomes "one two
// 1 two" when "one" is replaced by "1".
std::string StrTran(const std::string& s, const std::string& find, const std::string& repl,
                    int start, int count) {
  if (find.empty()) return s;
  if (start < 1) start = 1;
  std::string r;
  std::size_t pos = 0;
  int number = 0;
  for (;;) {
    std::size_t hit = s.find(find, pos);
    if (hit == std::string::npos) break;
    ++number;
    r.append(s, pos, hit - pos);
    // The last number is reckoned in 64 bits: a large Count means "to the end", not an overflow.
    bool replace = number >= start && (count == 0 || number <= std::int64_t(start) + count - 1);
    r += replace ? repl : find;
    // The search goes on behind the hit in the source text, so a replacement that contains the
    // search text is not replaced again, and hits do not overlap.
    pos = hit + find.size();
  }
  r.append(s, pos, std::string::npos);
  return r;
}

bool ContainsAny(const std::string& items, const std::string& s, const std::string& delimiter) {
  if (delimiter.empty() || delimiter == std::string(1, '\0')) return At(items, s) > 0;
  // Each item is looked at where it stands in the list: the rest of the list is never copied.
  const std::string_view list = items;
  for (std::size_t from = 0;;) {
    const std::size_t p = list.find(delimiter, from);
    const std::string_view item = list.substr(from, p == std::string_view::npos ? std::string_view::npos : p - from);
    // Empty items, as between two adjoining delimiters, are passed over: an empty item would be
    // found in every text.
    if (!item.empty() && s.find(item) != std::string::npos) return true;
    if (p == std::string_view::npos) return false;
    from = p + delimiter.size();
  }
}

bool IsAlpha(const std::string& s) {
  return !s.empty() && ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'));
}
bool IsDigit(const std::string& s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }
bool IsUpper(const std::string& s) { return !s.empty() && s[0] >= 'A' && s[0] <= 'Z'; }
bool IsLower(const std::string& s) { return !s.empty() && s[0] >= 'a' && s[0] <= 'z'; }

// Signs are accepted in any position, and a blank text is numeric because the loop finds nothing
// to refuse. IsFloat therefore accepts "5.", whose part after the point is empty.
bool IsNumeric(const std::string& s) {
  for (char c : AllTrim(s))
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-')) return false;
  return true;
}

bool IsFloat(const std::string& s) {
  int p = At(".", s);
  if (p == 0) return false;
  return IsNumeric(SubStr(s, 1, p - 1)) && IsNumeric(SubStr(s, p + 1, 0));
}

std::string IIFS(bool cond, const std::string& a, const std::string& b) { return cond ? a : b; }
int IIFI(bool cond, int a, int b) { return cond ? a : b; }

std::string Proper(const std::string& s) {
  if (s.empty()) return {};
  std::string r = s;
  r[0] = UpChar(r[0]);
  if (r.size() == 1) return r;
  static const std::string separators = ".' -/,&*(+\\";
  int n = int(r.size());
  // i is the position, counted from 1, of the character just examined, so r[i] is the one after
  // it. The tests read the text as already changed: "macdonald" has become "Macdonald" when i is
  // 3, so "Mac" matches and the "d" is raised. Other letters keep their case.
  for (int i = 2; i <= n - 1; ++i) {
    char c = r[std::size_t(i - 1)];
    bool trigger = separators.find(c) != std::string::npos ||
                   (i >= 3 && r.compare(std::size_t(i - 3), 3, "Mac") == 0) ||
                   r.compare(std::size_t(i - 2), 2, "Mc") == 0;
    if (trigger) r[std::size_t(i)] = UpChar(r[std::size_t(i)]);
  }
  return r;
}

std::string Soundex(const std::string& name) {
  if (name.empty()) return {};
  std::string n = Upper(name);
  std::string code(1, n[0]);
  for (std::size_t i = 1; i < n.size(); ++i) {
    char d = 0;
    switch (n[i]) {
      case 'B': case 'F': case 'P': case 'V': d = '1'; break;
      case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': d = '2'; break;
      case 'D': case 'T': d = '3'; break;
      case 'L': d = '4'; break;
      case 'M': case 'N': d = '5'; break;
      case 'R': d = '6'; break;
      default: break;
    }
    if (d) code += d;
  }
  std::string r(1, code[0]);
  // Letters without a digit have dropped out by now, so equal digits merge even when a vowel stood
  // between them: "Banana" gives "B55", then "B5", then "B500". The first letter stays a letter
  // and is not coded.
  for (std::size_t i = 1; i < code.size(); ++i)
    if (code[i] != code[i - 1]) r += code[i];
  if (r.size() > 4) r.resize(4);
  while (r.size() < 4) r += '0';
  return r;
}

std::string Encrypt(const std::string& s, Word key) {
  std::string r(s.size(), '\0');
  unsigned reg = key;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char in = static_cast<unsigned char>(s[i]);
    unsigned char out = static_cast<unsigned char>(in ^ (reg >> 8));
    r[i] = char(out);
    // The register is fed with the plain byte, which is in here and out in Decrypt, so both
    // directions pass through the same values. The mask keeps it to 16 bits, so that reg >> 8 fits
    // one byte and the next product fits 32 bits.
    reg = ((in + reg) * kCipherMul + kCipherAdd) & 0xFFFF;
  }
  return r;
}

std::string Decrypt(const std::string& s, Word key) {
  std::string r(s.size(), '\0');
  unsigned reg = key;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char in = static_cast<unsigned char>(s[i]);
    unsigned char out = static_cast<unsigned char>(in ^ (reg >> 8));
    r[i] = char(out);
    reg = ((out + reg) * kCipherMul + kCipherAdd) & 0xFFFF;
  }
  return r;
}

Word DemoCipherKey() {
  constexpr Integer kDefault = 0x3E7A;
  TIniFile ini("xbasedemo.ini");
  Integer v = ini.ReadInteger("Cipher", "Key", kDefault);
  // A setting outside the 16-bit range falls back to the default instead of being cut to its low
  // bits.
  return v < 0 || v > 0xFFFF ? Word(kDefault) : Word(v);
}
