// Format: specifiers, widths, precisions, indexes and the errors.
#include <gtest/gtest.h>
#include <rtl/Exceptions.h>
#include <rtl/Format.h>
#include <rtl/FormatSettings.h>

#include <cstdint>
#include <string>

namespace {

// Checks the text that Format builds from a format string and an argument list, and the messages
// it raises when the two do not fit. The fixture resets the format settings before and after each
// test, so the separators, decimals and currency signs expected here do not depend on what ran
// earlier. Successful cases compare the returned string directly, while failing ones go through
// FormatError, which turns the exception into a string that can be compared the same way.
class FormatFixture : public ::testing::Test {
protected:
  void SetUp() override { ResetFormatSettings(); }
  void TearDown() override { ResetFormatSettings(); }
};

// The "no error" result makes a call that wrongly succeeds show up as a mismatch. An exception of
// another type is not caught here and fails the test.
std::string FormatError(std::string_view format, std::initializer_list<TVarRec> args) {
  try {
    Format(format, args);
  } catch (const EConvertError& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST_F(FormatFixture, Integers) {
  const std::string s = "x";
  EXPECT_EQ(Format("%d", {42}), "42");
  EXPECT_EQ(Format("%5d|", {42}), "   42|");
  EXPECT_EQ(Format("%-5d|", {42}), "42   |");
  EXPECT_EQ(Format("%.4d", {42}), "0042");
  // Precision is a minimum number of digits and leaves out the sign: -42 becomes -0042, five
  // characters, which a width of 7 then pads with two blanks.
  EXPECT_EQ(Format("%.4d", {-42}), "-0042");
  EXPECT_EQ(Format("%7.4d|", {-42}), "  -0042|");
  // The minimum is written as a subtraction because 2147483648 does not fit an int; the argument
  // would otherwise become a wider type and test another case.
  EXPECT_EQ(Format("%d", {-2147483647 - 1}), "-2147483648");
  EXPECT_EQ(Format("%d", {std::int64_t(-9223372036854775807LL - 1)}), "-9223372036854775808");
  EXPECT_EQ(Format("%d", {18446744073709551615ull}), "18446744073709551615");
  EXPECT_EQ(Format("%d", {4000000000u}), "4000000000");
  // A negative value is reread as unsigned at the argument's own width, so -1 gives 2^32-1 as an
  // int and 2^64-1 as a 64-bit integer. The same holds for %x below.
  EXPECT_EQ(Format("%u", {-1}), "4294967295");
  EXPECT_EQ(Format("%u", {std::int64_t(-1)}), "18446744073709551615");
  EXPECT_EQ(Format("%x", {255}), "FF");
  EXPECT_EQ(Format("%.4x", {255}), "00FF");
  EXPECT_EQ(Format("%x", {-1}), "FFFFFFFF");
  EXPECT_EQ(Format("%x", {std::int64_t(-1)}), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(Format("%D %X", {5, 10}), "5 A");
  EXPECT_EQ(Format("%d%%", {50}), "50%");
  EXPECT_EQ(Format("%d", {short(-3)}), "-3");
  EXPECT_EQ(Format("%s%d", {s, 1}), "x1");
}

TEST_F(FormatFixture, StringsCharactersPointers) {
  const std::string name = "world";
  EXPECT_EQ(Format("hello %s!", {name}), "hello world!");
  EXPECT_EQ(Format("%s", {"abc"}), "abc");
  EXPECT_EQ(Format("%s", {std::string("temp")}), "temp");
  EXPECT_EQ(Format("%5s|", {"ab"}), "   ab|");
  EXPECT_EQ(Format("%-5s|", {"ab"}), "ab   |");
  EXPECT_EQ(Format("%.2s", {"abcdef"}), "ab");
  // The precision cuts first and the width pads afterwards: "abcdef" becomes "ab", then two blanks
  // fill it to 4.
  EXPECT_EQ(Format("%4.2s|", {"abcdef"}), "  ab|");
  // A lone byte that is not valid UTF-8 must pass through unchanged.
  EXPECT_EQ(Format("%s%s", {'c', "\xE4"}), "c\xE4");
  EXPECT_EQ(Format("%s", {static_cast<const char*>(nullptr)}), "");
  EXPECT_EQ(Format("%s", {std::string_view("view")}), "view");
  EXPECT_EQ(Format("%p", {reinterpret_cast<void*>(0x1234)}), "0000000000001234");
  EXPECT_EQ(Format("%p", {nullptr}), "0000000000000000");
  EXPECT_EQ(Format("no specifiers", {}), "no specifiers");
  EXPECT_EQ(Format("%%", {}), "%");
}

TEST_F(FormatFixture, Floats) {
  // With %e and %g the precision counts significant digits, so "%.3e" of 1234.5 keeps 1.23; with
  // %f, %n and %m it counts decimals. Halves round away from zero: 2.5 gives 3. A double carries
  // 15 significant digits and zeros fill the rest, while a long double keeps more, which is why
  // the two rows for 2/3 differ.
  struct Case {
    const char* format;
    TVarRec arg;
    const char* expected;
  } cases[] = {
      {"%e", 1234.5, "1.23450000000000E+003"},
      {"%.3e", 1234.5, "1.23E+003"},
      {"%e", -0.00012345, "-1.23450000000000E-004"},
      {"%e", 0.0, "0.00000000000000E+000"},
      {"%f", 1234.5, "1234.50"},
      {"%.0f", 2.5, "3"},
      {"%.3f", -1.0005, "-1.001"},
      {"%.1f", 0.05, "0.1"},
      {"%8.2f|", 3.14159, "    3.14|"},
      {"%-8.2f|", 3.14159, "3.14    |"},
      {"%g", 1234.5, "1234.5"},
      {"%g", 0.1 + 0.2, "0.3"},
      {"%.3g", 1234.5, "1.23E003"},
      {"%g", 1e-10, "1E-010"},
      {"%n", 1234567.891, "1,234,567.89"},
      {"%.0n", 1234567.891, "1,234,568"},
      {"%m", 1234.5, "$1,234.50"},
      {"%m", -5.0, "($5.00)"},
      {"%.0m", 1.5, "$2"},
      {"%f", 1.0f, "1.00"},
      {"%.18g", 1.0L / 3, "0.333333333333333333"},
      {"%.17f", 2.0L / 3, "0.66666666666666667"},
      {"%.17f", 2.0 / 3, "0.66666666666666700"},
      {"%f", Currency::FromScaled(1), "0.00"},
      {"%.4f", Currency::FromScaled(1), "0.0001"},
      {"%m", Currency(1234.5), "$1,234.50"},
      {"%e", Currency(2), "2.00000000000000E+000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, {c.arg}), c.expected) << c.format;
}

TEST_F(FormatFixture, IndexesAndStars) {
  EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
  EXPECT_EQ(Format("%0:s %s", {"a", "b"}), "a b");
  // An index also moves the position for what follows: after argument 1, the plain %s takes
  // argument 2, "c".
  EXPECT_EQ(Format("%1:s %s", {"a", "b", "c"}), "b c");
  EXPECT_EQ(Format("%0:s-%0:s-%0:s", {"x"}), "x-x-x");
  EXPECT_EQ(Format("%*d", {5, 42}), "   42");
  EXPECT_EQ(Format("%-*d|", {4, 7}), "7   |");
  // A negative width taken from the arguments means left alignment, as if '-' had been written.
  EXPECT_EQ(Format("%*d|", {-4, 7}), "7   |");
  EXPECT_EQ(Format("%.*f", {1, 2.25}), "2.3");
  EXPECT_EQ(Format("%*.*f", {8, 3, 3.14159}), "   3.142");
  // The index applies to the star first: argument 1 gives the width 3, argument 2 the value 9, and
  // argument 0 is skipped.
  EXPECT_EQ(Format("%1:*d", {0, 3, 9}), "  9");
  std::string r;
  FmtStr(r, "%s=%d", {"n", 3});
  EXPECT_EQ(r, "n=3");
}

TEST_F(FormatFixture, ErrorsNameTheFormat) {
  // Integers and floats are not converted into each other, and the message quotes the whole format
  // string, not just the failing specifier.
  EXPECT_EQ(FormatError("%d", {1.5}), "Format '%d' invalid or incompatible with argument");
  EXPECT_EQ(FormatError("%f", {1}), "Format '%f' invalid or incompatible with argument");
  EXPECT_EQ(FormatError("%s", {1}), "Format '%s' invalid or incompatible with argument");
  EXPECT_EQ(FormatError("%d", {"x"}), "Format '%d' invalid or incompatible with argument");
  // A bool is an argument kind of its own, accepted neither as a number nor as a string.
  EXPECT_EQ(FormatError("%d", {true}), "Format '%d' invalid or incompatible with argument");
  EXPECT_EQ(FormatError("%s", {false}), "Format '%s' invalid or incompatible with argument");
  EXPECT_EQ(FormatError("%p", {1}), "Format '%p' invalid or incompatible with argument");
  EXPECT_EQ(FormatError("abc %", {}), "Format 'abc %' invalid or incompatible with argument");
  EXPECT_EQ(FormatError("%5", {1}), "Format '%5' invalid or incompatible with argument");
  EXPECT_EQ(FormatError("%y", {1}), "Format '%y' invalid or incompatible with argument");
  EXPECT_EQ(FormatError("%*d", {"x", 1}), "Format '%*d' invalid or incompatible with argument");
  // Running out of arguments has its own message, also when an explicit index points past the end.
  EXPECT_EQ(FormatError("%d %d", {1}), "No argument for format '%d %d'");
  EXPECT_EQ(FormatError("%2:d", {1}), "No argument for format '%2:d'");
  EXPECT_EQ(FormatError("%d", {}), "No argument for format '%d'");
}

TEST_F(FormatFixture, ExceptionHelpers) {
  try {
    RaiseFmt<EConvertError>("bad value %d in %s", {7, "field"});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "bad value 7 in field");
  }
  // CreateFmt returns the exception without throwing it, so its text can be read directly.
  EXPECT_STREQ(CreateFmt<EListError>("List index out of bounds (%d)", {5}).what(), "List index out of bounds (5)");
}
