// Amounts in words and the Pennaby program's conversion.
#include <pennaby/AmountWords.h>
#include <pennaby/PennabyCore.h>

#include <rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the wording of currency amounts, of numbers below a thousand and of typed text, along
// with the sound alias chosen by an index. The first two tests run through tables of input and
// expected words and print the input when a row fails. An empty result means there are no words,
// which holds for zero as well as for amounts out of range.
TEST(AmountWords, Amounts) {
  const struct {
    const char* Amount;  // parsed exactly
    const char* Words;
  } cases[] = {
      {"1234567.89", "One Million, Two Hundred and Thirty-Four Thousand, Five Hundred and Sixty-Seven Dollars and Eighty-Nine Cents"},
      {"1001", "One Thousand, and One Dollars"},
      {"1", "One Dollar"},
      {"0.01", "One Cent"},
      {"0", ""},
      {"12.125", "Twelve Dollars and Twelve Cents"},
      {"12.135", "Twelve Dollars and Fourteen Cents"},
      {"1.995", "One Dollar and One Hundred Cents"},
      {"2000000", "Two Million Dollars"},
      {"1000000005", "One Billion, and Five Dollars"},
      {"20.30", "Twenty Dollars and Thirty Cents"},
      {"21", "Twenty-One Dollars"},
      {"105.20", "One Hundred and Five Dollars and Twenty Cents"},
      {"1000100", "One Million, One Hundred Dollars"},
      {"2147483647", "Two Billion, One Hundred and Forty-Seven Million, Four Hundred and Eighty-Three Thousand, Six Hundred and Forty-Seven Dollars"},
      {"-3", "Minus Three Dollars"},
      {"5000000000", ""},
  };
  // Half cents go to the even neighbour: 12.125 gives twelve cents and 12.135 fourteen. In 1.995
  // the 99.5 cents become 100 and are not carried into the dollars. A last group below one hundred
  // is joined with "and", as in 1001, while 1000100 has none.
  for (const auto& c : cases) EXPECT_EQ(AmountInWords(StrToCurr(c.Amount)), c.Words) << c.Amount;
  // The extremes of the currency type are beyond the words' range: no words, and no crash.
  EXPECT_EQ(AmountInWords(Currency::FromScaled(std::numeric_limits<std::int64_t>::min())), "");
  // Currency counts ten-thousandths in 64 bits, so this is about 922 trillion.
  EXPECT_EQ(AmountInWords(Currency::FromScaled(std::numeric_limits<std::int64_t>::max())), "");
}

TEST(AmountWords, Hundreds) {
  const struct {
    int N;
    const char* Words;
  } cases[] = {{0, ""},     {7, "Seven"},   {20, "Twenty"}, {30, "Thirty"}, {45, "Forty-Five"},
               {100, "One Hundred"}, {105, "One Hundred and Five"}, {342, "Three Hundred and Forty-Two"},
               {990, "Nine Hundred and Ninety"}, {919, "Nine Hundred and Nineteen"}};
  for (const auto& c : cases) EXPECT_EQ(HundredsInWords(c.N), c.Words) << c.N;
  // Only numbers with a word of their own have an entry; 25 is put together from two.
  EXPECT_EQ(NumberWord(25), "");
  EXPECT_EQ(NumberWord(90), "Ninety");
  EXPECT_EQ(SoundAliasOf(0), "SystemExclamation");
  EXPECT_EQ(SoundAliasOf(1), "SystemHand");
  EXPECT_EQ(SoundAliasOf(2), ".Default");
  EXPECT_EQ(SoundAliasOf(3), "SystemQuestion");
  EXPECT_EQ(SoundAliasOf(4), "");
}

TEST(Pennaby, Conversion) {
  // The expected "$1,234.50" depends on the format settings, which another test may have changed.
  ResetFormatSettings();
  TPennabyConversion r = ConvertAmountText("1234.5");
  EXPECT_EQ(r.Result, TPennabyConversion::Converted);
  EXPECT_EQ(r.Numbers, "$1,234.50");
  EXPECT_EQ(r.Words, "One Thousand, Two Hundred and Thirty-Four Dollars and Fifty Cents");

  r = ConvertAmountText("12,x");
  EXPECT_EQ(r.Result, TPennabyConversion::Invalid);
  EXPECT_EQ(r.Message, "Invalid amount");

  // One above the largest accepted amount, which is converted further down.
  r = ConvertAmountText("1700000001");
  EXPECT_EQ(r.Result, TPennabyConversion::TooLarge);
  EXPECT_FALSE(r.Message.empty());
  EXPECT_TRUE(r.Words.empty());

  r = ConvertAmountText("1700000000");
  EXPECT_EQ(r.Result, TPennabyConversion::Converted);
  EXPECT_EQ(r.Words, "One Billion, Seven Hundred Million Dollars");

  // The six-byte real keeps 40 significant bits.
  EXPECT_EQ(RoundToReal48(1.0), 1.0);
  // With 40 significant bits the last bit of 1.0 is worth 2^-39, so 2^-45 is lost and 2^-39 is
  // kept.
  EXPECT_EQ(RoundToReal48(1.0 + std::ldexp(1.0, -45)), 1.0);
  EXPECT_EQ(RoundToReal48(1.0 + std::ldexp(1.0, -39)), 1.0 + std::ldexp(1.0, -39));
  // 0.07 has no exact binary form and must still come out as seven whole cents.
  EXPECT_EQ(ConvertAmountText("0.07").Words, "Seven Cents");
}

}  // namespace
