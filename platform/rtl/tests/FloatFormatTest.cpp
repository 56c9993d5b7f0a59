// Floating-point text: FloatToStr, FloatToStrF, FormatFloat, StrToFloat and the locale
// settings they read.
#include <gtest/gtest.h>
#include <rtl/Exceptions.h>
#include <rtl/FormatSettings.h>
#include <rtl/Strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The format settings are shared by the whole process, so they are reset on both sides of a test;
// otherwise a changed separator or currency string would leak into the next one.
class FloatText : public ::testing::Test {
protected:
  void SetUp() override { ResetFormatSettings(); }
  void TearDown() override { ResetFormatSettings(); }
};

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST_F(FloatText, FloatToStrUsesFifteenDigitsGeneralFormat) {
  struct Case {
    long double value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-1.5, "-1.5"},
      {100, "100"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {3.14159265358979323846, "3.14159265358979"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1e15, "1E15"},
      {1e14, "100000000000000"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {1e100, "1E100"},
      {-2.5e-300, "-2.5E-300"},
      {-0.0, "0"},
      {kInf, "INF"},
      {-kInf, "-INF"},
      {std::nan(""), "NAN"},
      {999999999999999.9, "1E15"},
  };
  // Rounding to 15 digits comes before the choice of notation, so 999999999999999.9 becomes 1E15.
  // Plain notation holds up to 15 integer digits: 1e14 is written out, 1e15 is not. On the small
  // side 0.0001 is still plain and 0.00001 turns into 1E-5. Negative zero loses its sign.
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected) << c.expected;
}

TEST_F(FloatText, FloatToStrFFormats) {
  struct Case {
    long double value;
    TFloatFormat format;
    // Precision counts significant digits. The meaning of digits depends on the format: decimals
    // for fixed, number and currency, but the minimum number of exponent digits for exponent and
    // general.
    int precision, digits;
    const char* expected;
  } cases[] = {
      {1234.5678, ffFixed, 15, 2, "1234.57"},
      {1234.5678, ffNumber, 15, 2, "1,234.57"},
      {1234567.891, ffNumber, 15, 0, "1,234,568"},
      {-1234.5, ffNumber, 15, 1, "-1,234.5"},
      {123.0, ffNumber, 15, 2, "123.00"},
      {0.5, ffFixed, 15, 0, "1"},
      {1.5, ffFixed, 15, 0, "2"},
      {2.5, ffFixed, 15, 0, "3"},
      {-2.5, ffFixed, 15, 0, "-3"},
      {0.125, ffFixed, 15, 2, "0.13"},
      {1.005, ffFixed, 15, 2, "1.01"},
      {2.675, ffFixed, 15, 2, "2.68"},
      {0.05, ffFixed, 15, 1, "0.1"},
      {-0.001, ffFixed, 15, 2, "0.00"},
      {0, ffFixed, 15, 3, "0.000"},
      {0.999, ffFixed, 15, 2, "1.00"},
      {99.999, ffNumber, 15, 2, "100.00"},
      {999999.999, ffNumber, 15, 2, "1,000,000.00"},
      {1234.5678, ffFixed, 4, 2, "1235.00"},
      {1e20, ffFixed, 15, 2, "1E20"},
      {1234.5, ffExponent, 4, 2, "1.235E+03"},
      {0.000123, ffExponent, 3, 0, "1.23E-4"},
      {0, ffExponent, 3, 2, "0.00E+00"},
      {1, ffExponent, 1, 3, "1E+000"},
      {-1e-10, ffExponent, 2, 4, "-1.0E-0010"},
      {1234.5, ffGeneral, 15, 0, "1234.5"},
      {1234.5, ffGeneral, 3, 0, "1.23E3"},
      {1234.5, ffGeneral, 4, 0, "1235"},
      {123456, ffGeneral, 4, 2, "1.235E05"},
      {0.00001, ffGeneral, 15, 3, "1E-005"},
      {1234.5, ffCurrency, 15, 2, "$1,234.50"},
      {-1234.5, ffCurrency, 15, 2, "($1,234.50)"},
      {0.004, ffCurrency, 15, 2, "$0.00"},
      {1.0L / 3, ffGeneral, 18, 0, "0.333333333333333333"},
      {2.0L / 3, ffFixed, 18, 17, "0.66666666666666667"},
      {kInf, ffFixed, 15, 2, "INF"},
      {std::nan(""), ffNumber, 15, 2, "NAN"},
  };
  // A value is rounded to its precision first and to its decimals second, with halves going away
  // from zero. With precision 4, 1234.5678 becomes 1235 and then "1235.00". The same order turns
  // 1.005, held in binary as slightly less, into 1.00500000000000 and then 1.01. A result that
  // rounds to zero drops its minus sign, and a fixed number with too many integer digits for its
  // precision, such as 1e20 at 15, falls back to exponent notation.
  for (const Case& c : cases)
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected)
        << c.expected << " format " << c.format;
}

TEST_F(FloatText, CurrencyPlacementFollowsTheSettings) {
  // A string of several letters shows clearly on which side of the number, sign and space it
  // lands.
  CurrencyString = "EUR";
  const char* positive[] = {"EUR1.50", "1.50EUR", "EUR 1.50", "1.50 EUR"};
  // The array index is the setting itself: 0 and 1 put the string before or after the number, 2
  // and 3 do the same with a space.
  for (int f = 0; f < 4; ++f) {
    CurrencyFormat = static_cast<unsigned char>(f);
    EXPECT_EQ(FloatToStrF(1.5, ffCurrency, 15, 2), positive[f]);
  }
  const char* negative[] = {"(EUR1.50)", "-EUR1.50",  "EUR-1.50",  "EUR1.50-",  "(1.50EUR)",  "-1.50EUR",
                            "1.50-EUR",  "1.50EUR-",  "-1.50 EUR", "-EUR 1.50", "1.50 EUR-",  "EUR 1.50-",
                            "EUR -1.50", "1.50- EUR", "(EUR 1.50)", "(1.50 EUR)"};
  // The sixteen negative layouts are indexed the same way; 0 gives "(EUR1.50)", 5 gives "-1.50EUR"
  // and 8 gives "-1.50 EUR". The order of the table must therefore not change.
  for (int f = 0; f < 16; ++f) {
    NegCurrFormat = static_cast<unsigned char>(f);
    EXPECT_EQ(FloatToStrF(-1.5, ffCurrency, 15, 2), negative[f]) << f;
  }
}

TEST_F(FloatText, FormatFloatMasks) {
  struct Case {
    const char* mask;
    long double value;
    const char* expected;
  } cases[] = {
      {"0.00", 1234.5, "1234.50"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0", -1234, "-1,234"},
      {"#,##0", 0, "0"},
      {"#,##0.###", 1234.5, "1,234.5"},
      {"#.##", 0.5, ".5"},
      {"0.##", 1, "1"},
      {"0.##", 1.234, "1.23"},
      {"0.0#", 1.5, "1.5"},
      {"0.0#", 1, "1.0"},
      {"000", 7, "007"},
      {"#", 1234, "1234"},
      {"00", 12345, "12345"},
      {"00-00", 1234, "12-34"},
      {"0", 0.5, "1"},
      {"0", 2.5, "3"},
      {"0.00", 1.005, "1.01"},
      {"0.000", 2.0 / 3, "0.667"},
      {"0.0", 0.05, "0.1"},
      {"0.0", -0.05, "-0.1"},
      {"0.0", -0.04, "0.0"},
      {"0%", 12, "12%"},
      {"'$'#,##0.00", 12.3, "$12.30"},
      {"\"Total: \"0", 5, "Total: 5"},
      {"0 'a;b'", 5, "5 a;b"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E-00", 1234.5, "1.23E03"},
      {"0.00e-00", 0.00012345, "1.23e-04"},
      {"0.###E+0", 0, "0E+0"},
      {"00.0E+000", 123456, "12.3E+004"},
      {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
      {"#,##0.00;(#,##0.00)", 1234.5, "1,234.50"},
      {"#,##0.00;(#,##0.00);Zero", 0, "Zero"},
      {"0.00;-0.00;zero", 0.001, "zero"},
      {"0.00;(0.00);zero", -0.001, "zero"},
      {"0.00;;zero", -3, "-3.00"},
      {"0.00;", -3, "-3.00"},
      {"", 1.5, "1.5"},
      {"0.00", 1e25, "1E25"},
      {"0.00", -kInf, "-INF"},
  };
  // A 0 forces a digit and a # shows one only if it is there, yet integer digits are never cut:
  // "00" prints 12345 whole. Literals may sit between digits, so "00-00" turns 1234 into "12-34",
  // and a percent sign does not scale the value. Sections stand for positive, negative and zero;
  // an empty negative one falls back to the first with a minus sign. The zero section is chosen
  // after rounding, which is why 0.001 under "0.00" prints "zero".
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected) << c.mask;
}

TEST_F(FloatText, FormatFloatClassLibraryTable) {
  // The class library's documented table: each mask applied to 1234, -1234, 0.5 and 0.
  struct Row {
    const char* mask;
    const char* results[4];
  } rows[] = {
      {"", {"1234", "-1234", "0.5", "0"}},
      {"0", {"1234", "-1234", "1", "0"}},
      {"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
      {"#.##", {"1234", "-1234", ".5", ""}},
      {"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
      {"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
      {"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
      {"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
      {"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
  };
  // The order must match the four results in each row. Zero under "#.##" has no digit to show and
  // gives empty text.
  const double values[4] = {1234, -1234, 0.5, 0};
  for (const Row& r : rows)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(FormatFloat(r.mask, values[k]), r.results[k]) << r.mask << " " << values[k];
}

TEST_F(FloatText, TextToFloatSyntax) {
  struct Good {
    const char* text;
    double value;
  } good[] = {{"1", 1},         {"-1.5", -1.5},   {"+2", 2},         {" 3.25 ", 3.25}, {"1e3", 1000},
              {"1.5E-2", 0.015}, {".5", 0.5},      {"5.", 5},         {"00012", 12},    {"1e+2", 100},
              {"1e-400000", 0}};  // underflow gives zero; overflow is an error
  // The parsed value is narrowed to double and compared with a small tolerance. Outer spaces, a
  // leading plus and a missing digit on one side of the point are all accepted.
  for (const Good& g : good) {
    EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloat(g.text)), g.value) << g.text;
  }
  // Several of these would pass strtod, at least in part: hexadecimal, "inf", "nan", or a number
  // followed by other text. Here the whole text must be one decimal number within the range of
  // Extended.
  const char* bad[] = {"", " ", ".", "e5", "1e", "1,5", "1.5.5", "0x10", "inf", "nan", "1 2", "--1", "1e400000", "$5"};
  for (const char* b : bad) {
    Extended v = 7;
    EXPECT_FALSE(TextToFloat(b, v)) << b;
    EXPECT_EQ(StrToFloatDef(b, 9), 9) << b;
    // The three ways of reading must agree on each bad text: one returns false, one returns the
    // default, and this one throws with the offending text quoted in the message.
    try {
      StrToFloat(b);
      ADD_FAILURE() << b;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + b + "' is not a valid floating point value");
    }
  }
  double d = 0;
  EXPECT_FALSE(TryStrToFloat("1e400", d));  // fits an Extended, not a double
  EXPECT_TRUE(TryStrToFloat("2.5", d));
  EXPECT_EQ(d, 2.5);
  // Extended keeps 18 digits.
  EXPECT_EQ(StrToFloat("0.333333333333333333"), 0.333333333333333333L);
}

TEST_F(FloatText, OtherSeparatorsFromTheSettings) {
  // These are changed after SetUp has reset the settings, and TearDown puts the defaults back.
  DecimalSeparator = ',';
  ThousandSeparator = '.';
  EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 2), "1.234,50");
  EXPECT_EQ(FloatToStr(0.25), "0,25");
  EXPECT_EQ(FormatFloat("#,##0.00", 1234567.5), "1.234.567,50");
  EXPECT_EQ(StrToFloat("1,5"), 1.5);
  // The point is now the thousand separator, and reading does not skip thousand separators, so
  // this text is refused rather than read as 15.
  EXPECT_THROW(StrToFloat("1.5"), EConvertError);
}

TEST_F(FloatText, ShortDecimalsPrintAsWritten) {
  // Numbers written with up to 15 significant digits come back unchanged.
  std::mt19937_64 rng(2024);
  for (int i = 0; i < 5000; ++i) {
    // At most 10 to the 12th, so the number has no more than 13 digits and stays inside the 15
    // that FloatToStr prints. Trailing zeros are then stripped, because they would not be printed
    // after a decimal point.
    long long k = static_cast<long long>(rng() % 1000000000000LL) + 1;
    int m = static_cast<int>(rng() % 12);
    while (k % 10 == 0) k /= 10;
    std::string digits = std::to_string(k);
    std::string text;
    if (m == 0) {
      text = digits;
    } else if (static_cast<int>(digits.size()) > m) {
      // The point goes m digits from the right: 12345 with m = 2 gives "123.45".
      text = digits.substr(0, digits.size() - m) + "." + digits.substr(digits.size() - m);
    } else {
      // Too few digits for m are padded with zeros after the point: 45 with m = 5 gives "0.00045".
      text = "0." + std::string(static_cast<std::size_t>(m) - digits.size(), '0') + digits;
    }
    // Leave out the ones general format writes with an exponent.
    double x = std::strtod(text.c_str(), nullptr);
    if (x < 0.0001) continue;
    ASSERT_EQ(FloatToStr(x), text) << text;
    ASSERT_EQ(FloatToStr(-x), "-" + text);
  }
}

TEST_F(FloatText, SeventeenDigitsRoundTripEveryDouble) {
  std::mt19937_64 rng(77);
  for (int i = 0; i < 20000; ++i) {
    // Random bits rather than random values reach the whole exponent range, very small numbers
    // included. The fixed seed makes a failure repeatable.
    std::uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    // Infinities have no digits to round-trip, and a NaN would not compare equal even to itself.
    if (!std::isfinite(x)) continue;
    // Seventeen significant digits are enough to tell any two doubles apart, so reading the text
    // back must give the very same value.
    std::string text = FloatToStrF(x, ffGeneral, 17, 0);
    ASSERT_EQ(static_cast<double>(StrToFloat(text)), x) << text;
  }
}

TEST_F(FloatText, ExponentDigitsMatchPythonDecimalRounding) {
  // python3 rounds the 18-digit value of each double half up to 15 digits; the results must
  // agree digit for digit, including the exponent.
  std::mt19937_64 rng(5);
  std::vector<double> values;
  std::uniform_real_distribution<double> mant(1, 10);
  // The powers of ten run from -40 to 39, with the sign drawn at random.
  for (int i = 0; i < 400; ++i)
    values.push_back((rng() % 2 ? -1 : 1) * mant(rng) * std::pow(10.0, static_cast<int>(rng() % 80) - 40));
  values.push_back(0.125);
  values.push_back(1.005);
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("rtl_float_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The surrounding block closes this stream, so the numbers are fully written before python3
    // reads them.
    std::ofstream in(dir / "in.txt");
    for (double v : values) {
      char buf[64];
      // With 17 digits, Python reads back exactly the same double.
      std::snprintf(buf, sizeof buf, "%.17g\n", v);
      in << buf;
    }
    // The script takes the 18-digit text of each number, keeps 15 digits by rounding at the 14th
    // place after the leading one, and pads the exponent to three digits, the layout that
    // ffExponent gives with precision 15 and digits 3. The unnamed stream is closed at the end of
    // the statement.
    std::ofstream(dir / "p.py") << R"(
import sys
from decimal import Decimal, ROUND_HALF_UP
for line in open(sys.argv[1]):
    x = float(line)
    d = Decimal('%.17e' % x)
    t = d.quantize(Decimal(1).scaleb(d.adjusted() - 14), rounding=ROUND_HALF_UP)
    s = '%.14E' % t
    m, e = s.split('E')
    print('%sE%s%03d' % (m, '-' if int(e) < 0 else '+', abs(int(e))))
)";
  }
  std::string cmd = "python3 " + (dir / "p.py").string() + " " + (dir / "in.txt").string() + " > " +
                    (dir / "out.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream out(dir / "out.txt");
  // The script prints one line for each input line, so reading in step pairs each value with its
  // own expected text.
  for (double v : values) {
    std::string expected;
    ASSERT_TRUE(std::getline(out, expected));
    EXPECT_EQ(FloatToStrF(v, ffExponent, 15, 3), expected);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(FloatText, FloatToDecimalRecord) {
  TFloatRec r;
  FloatToDecimal(r, 1234.5678, 15, 2);
  // Digits holds no point; it is read as a fraction times ten to the Exponent. Here 0.123457 times
  // 10 to the 4th is 1234.57, the value rounded to two decimals.
  EXPECT_EQ(r.Exponent, 4);
  EXPECT_FALSE(r.Negative);
  EXPECT_STREQ(r.Digits, "123457");
  // At three decimals the half rounds away from zero to 0.001, which is 0.1 times 10 to the -2.
  // The sign is kept apart in Negative.
  FloatToDecimal(r, -0.0005, 15, 3);
  EXPECT_STREQ(r.Digits, "1");
  EXPECT_EQ(r.Exponent, -2);
  EXPECT_TRUE(r.Negative);
  FloatToDecimal(r, 0, 15, 2);
  // Zero has no significant digits, so the text is empty rather than "0".
  EXPECT_STREQ(r.Digits, "");
  FloatToDecimal(r, kInf, 15, 2);
  // Infinity has no digits to give, so this exponent value marks it.
  EXPECT_EQ(r.Exponent, 0x7FFF);
}
