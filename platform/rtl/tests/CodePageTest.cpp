// Code page conversions against python3's codecs as the reference.
#include <gtest/gtest.h>
#include <rtl/CodePage.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs a python3 program that reads bytes from the file named by argv[1] and writes the
// result to argv[2]; returns the result bytes.
std::string PythonConvert(const std::string& program, const std::string& input) {
  auto dir = std::filesystem::temp_directory_path() / ("rtl_codepage_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "prog.py") << program;
    std::ofstream(dir / "in.bin", std::ios::binary) << input;
  }
  std::string cmd = "python3 " + (dir / "prog.py").string() + " " + (dir / "in.bin").string() + " " +
                    (dir / "out.bin").string();
  int rc = std::system(cmd.c_str());
  std::string out = rc == 0 ? ReadFile(dir / "out.bin") : std::string("python3 failed");
  std::filesystem::remove_all(dir);
  return out;
}

const char* kCp1252Decode = R"(
import sys
data = open(sys.argv[1], 'rb').read()
def ch(b):
    try: return bytes([b]).decode('cp1252')
    except UnicodeDecodeError: return chr(b)
open(sys.argv[2], 'wb').write(''.join(ch(b) for b in data).encode('utf-8'))
)";

}  // namespace

TEST(CodePage, AnsiToUtf8MatchesPythonForEveryByteAndRoundTrips) {
  const std::string all = AllBytes();
  const std::string utf8 = AnsiToUtf8(all);
  EXPECT_EQ(utf8, PythonConvert(kCp1252Decode, all));
  EXPECT_EQ(Utf8ToAnsi(utf8), all);
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(one)), one) << b;
    EXPECT_EQ(UnicodeToAnsiChar(AnsiCharToUnicode(static_cast<unsigned char>(b))), b);
  }
}

TEST(CodePage, Utf8ToAnsiReplacesWhatCp1252CannotHold) {
  struct Case {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"M\xC3\xA4rz \xE2\x82\xAC" "5", "M\xE4rz \x80" "5"},
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D", "\x93quoted\x94"},
      {"\xCE\xA9mega", "?mega"},                 // Greek capital omega
      {"a\xF0\x9F\x98\x80" "b", "a?b"},          // emoji, 4 bytes
      {"\xC2\x80", "?"},                         // U+0080 is not the euro sign
      {"\xC2\x81", "\x81"},                      // undefined byte's own code point
      {"\xC0\x80x", "??x"},                      // overlong lead byte, stray continuation
      {"\x80\xBF", "??"},                        // stray continuation bytes
      {"ab\xE2\x82", "ab?"},                     // truncated at the end
      {"\xE2\x82x", "?x"},                       // broken in the middle
      {"\xED\xA0\x80", "?"},                     // surrogate
      {"\xFF", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
}

TEST(CodePage, OemAndAnsiAgreeWithPythonWhereBothHoldTheCharacter) {
  // For every OEM byte: the 1252 byte python finds for the same character, or '*' when 1252
  // has none.
  const char* program = R"(
import sys
data = open(sys.argv[1], 'rb').read()
out = bytearray()
for b in data:
    try: out += bytes([b]).decode('cp437').encode('cp1252')
    except UnicodeEncodeError: out += b'*'
open(sys.argv[2], 'wb').write(out)
)";
  const std::string all = AllBytes();
  const std::string expected = PythonConvert(program, all);
  ASSERT_EQ(expected.size(), 256u);
  int exact = 0;
  for (int b = 0; b < 256; ++b) {
    unsigned char oem = static_cast<unsigned char>(b);
    if (expected[b] == '*' && b != '*') {
      // Best fit: a look-alike, never NUL.
      EXPECT_NE(OemToAnsiChar(oem), 0) << b;
      continue;
    }
    ++exact;
    EXPECT_EQ(OemToAnsiChar(oem), static_cast<unsigned char>(expected[b])) << b;
    EXPECT_EQ(AnsiToOemChar(OemToAnsiChar(oem)), oem) << b;  // round trip
  }
  EXPECT_GT(exact, 128 + 50);
  EXPECT_EQ(OemToAnsi(AnsiToOem("Gr\xFC\xDF" "e \xE9t\xE9")), "Gr\xFC\xDF" "e \xE9t\xE9");
}

TEST(CodePage, BestFitForCharactersTheOtherPageLacks) {
  EXPECT_EQ(OemToAnsi("\xDA\xC4\xBF\xB3\xC0\xD9"), "+-+|++");  // box drawing
  EXPECT_EQ(OemToAnsi("\xB0\xDB"), "##");                      // shade, block
  EXPECT_EQ(AnsiToOem("\xC3\xF5\xC0"), "AoA");                  // A-tilde, o-tilde, A-grave
  EXPECT_EQ(AnsiToOem("\x93x\x94"), "\"x\"");
  EXPECT_EQ(AnsiToOem("\x81"), "?");
  EXPECT_EQ(OemToChar("\x82"), "\xE9");
  EXPECT_EQ(CharToOem("\xE9"), "\x82");
  char buf[] = "\x82t\x82";
  OemToCharBuff(buf, buf, 3);
  EXPECT_STREQ(buf, "\xE9t\xE9");
}

TEST(CodePage, CaseMappingMatchesPythonOnEveryByte) {
  // Upper and lower case of each 1252 byte where the result is one 1252 character.
  const char* program = R"(
import sys
data = open(sys.argv[1], 'rb').read()
out = bytearray()
def ch(b):
    try: return bytes([b]).decode('cp1252')
    except UnicodeDecodeError: return None
for f in (str.upper, str.lower):
    for b in data:
        c = ch(b)
        r = f(c) if c is not None else None
        try:
            out += r.encode('cp1252') if r is not None and len(r) == 1 else bytes([b])
        except UnicodeEncodeError:
            out += bytes([b])
open(sys.argv[2], 'wb').write(out)
)";
  const std::string all = AllBytes();
  const std::string expected = PythonConvert(program, all);
  ASSERT_EQ(expected.size(), 512u);
  std::string up = all, low = all;
  CharUpper(up);
  CharLower(low);
  EXPECT_EQ(up, expected.substr(0, 256));
  EXPECT_EQ(low, expected.substr(256));
  EXPECT_TRUE(IsCharAlpha(0xDF));
  EXPECT_TRUE(IsCharUpper(0xC9));
  EXPECT_TRUE(IsCharLower(0xFF));
  EXPECT_FALSE(IsCharAlpha(0xD7));  // multiplication sign
  EXPECT_FALSE(IsCharAlpha('1'));
}
