// Code page tables and conversions: Windows-1252 <-> UTF-8, OEM 437 <-> 1252, 1252 case.
#include <rtl/CodePage.h>

#include <array>

namespace {

// Unicode of the 1252 bytes 0x80-0x9F; the undefined five map to the C1 control of the same
// number so that conversions are lossless.
constexpr unsigned short kAnsiHighUnicode[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// OEM 437 upper half to 1252, and back (exact where both hold the character, best fit else).
constexpr unsigned char kOemToAnsiHigh[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x50, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAC, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x23, 0x23, 0x23, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
    0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0x2B,
    0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x23, 0x23, 0x23, 0x23, 0x23,
    0x61, 0xDF, 0x47, 0x70, 0x53, 0x73, 0xB5, 0x74, 0x46, 0x54, 0x4F, 0x64, 0x38, 0x66, 0x65, 0x6E,
    0x3D, 0xB1, 0x3E, 0x3C, 0x28, 0x29, 0xF7, 0x7E, 0xB0, 0xB7, 0xB7, 0x76, 0x6E, 0xB2, 0x23, 0xA0,
};
constexpr unsigned char kAnsiToOemHigh[128] = {
    0x45, 0x3F, 0x2C, 0x9F, 0x22, 0x2E, 0x2B, 0x2B, 0x5E, 0x25, 0x53, 0x3C, 0x4F, 0x3F, 0x5A, 0x3F,
    0x3F, 0x27, 0x27, 0x22, 0x22, 0xFA, 0x2D, 0x2D, 0x7E, 0x54, 0x73, 0x3E, 0x6F, 0x3F, 0x7A, 0x59,
    0xFF, 0xAD, 0x9B, 0x9C, 0x3F, 0x9D, 0x7C, 0x3F, 0x22, 0x63, 0xA6, 0xAE, 0xAA, 0x2D, 0x72, 0x2D,
    0xF8, 0xF1, 0xFD, 0x33, 0x27, 0xE6, 0x3F, 0xFA, 0x2C, 0x31, 0xA7, 0xAF, 0xAC, 0xAB, 0x3F, 0xA8,
    0x41, 0x41, 0x41, 0x41, 0x8E, 0x8F, 0x92, 0x80, 0x45, 0x90, 0x45, 0x45, 0x49, 0x49, 0x49, 0x49,
    0x44, 0xA5, 0x4F, 0x4F, 0x4F, 0x4F, 0x99, 0x78, 0x4F, 0x55, 0x55, 0x55, 0x9A, 0x59, 0x54, 0xE1,
    0x85, 0xA0, 0x83, 0x61, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0x64, 0xA4, 0x95, 0xA2, 0x93, 0x6F, 0x94, 0xF6, 0x6F, 0x97, 0xA3, 0x96, 0x81, 0x79, 0x74, 0x98,
};

// Lookup tables indexed by the 1252 byte itself, so each case function below needs one array
// access per character.
struct CaseTables {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
  std::array<unsigned char, 256> flags{};  // 1 alpha, 2 upper, 4 lower
};

// Starts from the identity, so a byte without a partner in the other case converts to itself; the
// pairs then overwrite their own entries.
constexpr CaseTables MakeCaseTables() {
  CaseTables t;
  for (int i = 0; i < 256; ++i) {
    t.upper[i] = static_cast<unsigned char>(i);
    t.lower[i] = static_cast<unsigned char>(i);
  }
  auto pair = [&t](int up, int low) {
    t.upper[low] = static_cast<unsigned char>(up);
    t.lower[up] = static_cast<unsigned char>(low);
    t.flags[up] = 1 | 2;
    t.flags[low] = 1 | 4;
  };
  for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
  // Capital and small letter lie 32 apart here too. 0xD7 is the multiplication sign, and 32 above
  // it 0xF7 is the division sign, so pairing them would turn one into the other.
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) pair(c, c + 32);
  pair(0x8A, 0x9A);  // S caron
  pair(0x8C, 0x9C);  // OE
  pair(0x8E, 0x9E);  // Z caron
  pair(0x9F, 0xFF);  // Y diaeresis
  // Lower-case letters without a 1252 capital: sharp s, micro sign, f hook, ordinals.
  t.flags[0xDF] = 1 | 4;
  // These get flags without a pair: IsCharLower is true for them, yet upper still holds the byte
  // itself, so CharUpper leaves them as they are.
  t.flags[0xB5] = 1 | 4;
  t.flags[0x83] = 1 | 4;
  t.flags[0xAA] = 1 | 4;
  t.flags[0xBA] = 1 | 4;
  return t;
}

// Built at compile time, so the tables are ready even for code that runs during static
// initialization.
constexpr CaseTables kCase = MakeCaseTables();

}  // namespace

// The lead byte tells the length and each following byte carries six bits. 0x20AC takes three
// bytes: 0xE0 | 2 is 0xE2, then 0x80 | 0x02 is 0x82 and 0x80 | 0x2C is 0xAC. The code point is not
// checked, so the caller must pass one up to 0x10FFFF.
void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes the sequence that starts at index at and moves at past what it consumed, at least one
// byte even on failure, so a loop over the string ends. On entry at must be below s.size().
unsigned NextUtf8(const std::string& s, std::size_t& at) {
  const std::size_t n = s.size();
  const unsigned char c = static_cast<unsigned char>(s[at]);
  if (c < 0x80) {
    ++at;
    return c;
  }
  int extra;
  unsigned cp, min;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of characters below
  // 0x80; lead bytes above 0xF4 would pass 0x10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1; cp = c & 0x1F; min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2; cp = c & 0x0F; min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3; cp = c & 0x07; min = 0x10000;
  } else {
    ++at;  // stray continuation byte or invalid lead byte
    return kUtf8Invalid;
  }
  std::size_t j = at + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    // Running out of input counts as a break too. With 0xE2 0x82 0x41 the third byte fails, at
    // becomes 2 and the next call returns the letter A.
    if (j >= n || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) {
      at = j;  // broken at j: the byte there starts the next sequence
      return kUtf8Invalid;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
  }
  at = j;
  // A complete sequence can still hold a bad value: overlong (0xE0 0x80 0x80 gives 0, below the
  // min of 0x800), above the Unicode range or a surrogate. Since at is already behind it, the
  // whole sequence counts as one error.
  return cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? kUtf8Invalid : cp;
}

unsigned AnsiCharToUnicode(unsigned char c) {
  return c >= 0x80 && c < 0xA0 ? kAnsiHighUnicode[c - 0x80] : c;
}

// Outside 0x80-0x9F a 1252 byte equals its code point; the rest is searched for in the table,
// where 0x20AC at index 0 gives 0x80. The result is -1 when the table lacks the character.
int UnicodeToAnsiChar(unsigned cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kAnsiHighUnicode[i] == cp) return 0x80 + i;
  return -1;
}

std::string AnsiToUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (unsigned char c : s) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      AppendUtf8(out, AnsiCharToUnicode(c));
  }
  return out;
}

std::string Utf8ToAnsi(const std::string& s) {
  std::string out;
  // Enough for any input, since each step takes at least one byte and appends exactly one.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // A malformed sequence stands for one '?' up to the byte where it broke.
    const unsigned cp = NextUtf8(s, i);
    const int a = cp == kUtf8Invalid ? -1 : UnicodeToAnsiChar(cp);
    out += a < 0 ? '?' : static_cast<char>(a);
  }
  return out;
}

unsigned char OemToAnsiChar(unsigned char c) { return c < 0x80 ? c : kOemToAnsiHigh[c - 0x80]; }
unsigned char AnsiToOemChar(unsigned char c) { return c < 0x80 ? c : kAnsiToOemHigh[c - 0x80]; }

std::string OemToAnsi(const std::string& s) {
  std::string out(s);
  // Converts in place, which works because each byte is replaced from its own position alone.
  OemToCharBuff(out.data(), out.data(), out.size());
  return out;
}

std::string AnsiToOem(const std::string& s) {
  std::string out(s);
  CharToOemBuff(out.data(), out.data(), out.size());
  return out;
}

void OemToCharBuff(const char* src, char* dst, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    dst[i] = static_cast<char>(OemToAnsiChar(static_cast<unsigned char>(src[i])));
}

void CharToOemBuff(const char* src, char* dst, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    dst[i] = static_cast<char>(AnsiToOemChar(static_cast<unsigned char>(src[i])));
}

unsigned char AnsiUpperChar(unsigned char c) { return kCase.upper[c]; }
unsigned char AnsiLowerChar(unsigned char c) { return kCase.lower[c]; }

void CharUpperBuff(char* s, std::size_t count) {
  // The cast to unsigned char keeps bytes from 0x80 up from becoming negative indexes where char
  // is signed.
  for (std::size_t i = 0; i < count; ++i) s[i] = static_cast<char>(kCase.upper[static_cast<unsigned char>(s[i])]);
}

void CharLowerBuff(char* s, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) s[i] = static_cast<char>(kCase.lower[static_cast<unsigned char>(s[i])]);
}

std::string& CharUpper(std::string& s) {
  CharUpperBuff(s.data(), s.size());
  return s;
}

std::string& CharLower(std::string& s) {
  CharLowerBuff(s.data(), s.size());
  return s;
}

bool IsCharAlpha(unsigned char c) { return kCase.flags[c] & 1; }
bool IsCharUpper(unsigned char c) { return kCase.flags[c] & 2; }
bool IsCharLower(unsigned char c) { return kCase.flags[c] & 4; }
