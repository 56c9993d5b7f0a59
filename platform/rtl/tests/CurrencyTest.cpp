// Currency: exact four-decimal arithmetic, rounding and text.
#include <gtest/gtest.h>
#include <cmath>
#include <rtl/Currency.h>
#include <rtl/Exceptions.h>
#include <rtl/FormatSettings.h>
#include <rtl/Strings.h>

// Checks Currency as a 64-bit count of ten-thousandths, mostly through Scaled and FromScaled,
// which expose that count without a detour through floating point. The tests go from arithmetic
// and its rounding to range errors and then to text in both directions. Exact ties are the
// recurring theme: arithmetic and parsing settle them to the even neighbour, while formatting to
// fewer decimals rounds them away from zero.
TEST(Currency, ArithmeticIsExact) {
  EXPECT_EQ(Currency(1.1) + Currency(2.2), Currency(3.3));
  EXPECT_EQ(Currency(1.5).Scaled(), 15000);
  EXPECT_EQ(Currency(3).Scaled(), 30000);
  EXPECT_EQ(Currency(Int64(123456789012)).Scaled(), 1234567890120000);
  EXPECT_EQ(Currency(-0.0001).Scaled(), -1);
  EXPECT_EQ((Currency(10) - Currency(0.01)).ToDouble(), 9.99);
  EXPECT_EQ(Currency(2.5) * Currency(4), Currency(10));
  EXPECT_EQ(Currency(10) / Currency(4), Currency(2.5));
  EXPECT_LT(Currency(1.2345), Currency(1.2346));
  EXPECT_EQ(-Currency(5), Currency(-5));
  // c runs through 100, 100.5, 201, 200 and back to 100.
  Currency c = 100;
  c += Currency(0.5);
  c *= Currency(2);
  c -= 1;
  c /= Currency(2);
  EXPECT_EQ(c, Currency(100));
}

TEST(Currency, RoundsHalfToEven) {
  // 0.0003 * 0.5 = 0.00015 -> 0.0002; 0.0001 * 0.5 = 0.00005 -> 0.0000.
  EXPECT_EQ((Currency::FromScaled(3) * Currency(0.5)).Scaled(), 2);
  EXPECT_EQ((Currency::FromScaled(1) * Currency(0.5)).Scaled(), 0);
  EXPECT_EQ((Currency::FromScaled(-3) * Currency(0.5)).Scaled(), -2);
  EXPECT_EQ((Currency::FromScaled(1) / Currency(2)).Scaled(), 0);
  EXPECT_EQ((Currency::FromScaled(3) / Currency(2)).Scaled(), 2);
  EXPECT_EQ((Currency::FromScaled(5) / Currency(3)).Scaled(), 2);  // 1.67 -> 2
  // 10000 / 3 is 3333.33 in scaled units, so the remainder is dropped.
  EXPECT_EQ((Currency(1) / Currency(3)).Scaled(), 3333);
  EXPECT_EQ(Currency(0.00004).Scaled(), 0);
  EXPECT_EQ(Currency(0.00006).Scaled(), 1);
}

TEST(Currency, OverflowAndDivisionByZero) {
  // 1e16 would scale to 1e20, beyond the 64-bit limit of about 9.22e18.
  EXPECT_THROW(Currency(1e16), EOverflow);
  EXPECT_THROW(Currency(-1e16), EOverflow);
  EXPECT_THROW(Currency::FromScaled(INT64_MAX) * Currency(2), EOverflow);
  EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
  EXPECT_THROW(Currency(std::nan("")), EInvalidOp);
}

TEST(Currency, TextConversions) {
  // The expected texts depend on the default separators and currency sign, so settings left by
  // another test must not leak in.
  ResetFormatSettings();
  // 1.00005 is a tie at 10000.5 and goes to the even 10000, while 1.000051 lies just above it and
  // gives 10001, so digits past the fifth decimal still count.
  struct Case {
    const char* text;
    std::int64_t scaled;
  } good[] = {{"0", 0},
              {"1.5", 15000},
              {" -12.25 ", -122500},
              {"1.00005", 10000},
              {"1.00015", 10002},
              {"1.000051", 10001},
              {"-1.00005", -10000},
              {"0.00004", 0},
              {"0.00005", 0},
              {"0.00015", 2},
              {"1e3", 10000000},
              {"12.3e-2", 1230},
              {"922337203685477.5807", INT64_MAX},
              {"-922337203685477.5808", INT64_MIN},
              {"0.000000000000000000000001", 0},
              {"00000000000000000000001", 10000}};
  for (const Case& c : good) EXPECT_EQ(StrToCurr(c.text).Scaled(), c.scaled) << c.text;
  // 922337203685477.5808 is one unit above the maximum; only its negative fits.
  const char* bad[] = {"", "abc", "1,5", "922337203685477.5808", "1e20", "$5"};
  for (const char* b : bad) {
    EXPECT_EQ(StrToCurrDef(b, Currency(7)), Currency(7)) << b;
    try {
      StrToCurr(b);
      // Reached only if StrToCurr accepted the bad text.
      ADD_FAILURE() << b;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + b + "' is not a valid floating point value");
    }
  }
  EXPECT_EQ(CurrToStr(Currency(1234.5)), "1234.5");
  EXPECT_EQ(CurrToStr(Currency::FromScaled(1)), "0.0001");
  EXPECT_EQ(CurrToStr(Currency(-12)), "-12");
  EXPECT_EQ(CurrToStr(Currency()), "0");
  EXPECT_EQ(CurrToStr(Currency::FromScaled(INT64_MAX)), "922337203685477.5807");
  EXPECT_EQ(CurrToStrF(Currency::FromScaled(12345678), ffNumber, 2), "1,234.57");
  // -0.0005 rounds to zero at two decimals, and the minus sign must go with it.
  EXPECT_EQ(CurrToStrF(Currency::FromScaled(-5), ffFixed, 2), "0.00");
  // 0.005 is a tie: half to even would give 0.00, but formatting gives 0.01.
  EXPECT_EQ(CurrToStrF(Currency::FromScaled(50), ffFixed, 2), "0.01");
  EXPECT_EQ(CurrToStrF(Currency::FromScaled(-50), ffFixed, 2), "-0.01");
  EXPECT_EQ(CurrToStrF(Currency(1234.5), ffCurrency, 2), "$1,234.50");
  // The minimum has no positive counterpart in 64 bits, so negating it before formatting would
  // overflow.
  EXPECT_EQ(CurrToStrF(Currency::FromScaled(INT64_MIN), ffFixed, 4), "-922337203685477.5808");
  EXPECT_EQ(FormatCurr("#,##0.00", Currency::FromScaled(12345678)), "1,234.57");
  EXPECT_EQ(FormatCurr("0.0000", Currency::FromScaled(INT64_MAX)), "922337203685477.5807");
  // Text -> Currency -> text is exact for every four-decimal amount.
  for (const char* t : {"0.1", "0.3", "19.99", "-1234567.8901", "100000000000.0001"})
    EXPECT_EQ(CurrToStr(StrToCurr(t)), t);
}
