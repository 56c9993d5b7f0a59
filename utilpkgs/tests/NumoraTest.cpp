// TNumora: amounts in words, as a table of cases.
#include <mirrowan/kestoNumora.h>

#include <rtl/Exceptions.h>

#include <gtest/gtest.h>

namespace {

// Runs a table of amounts through TNumora and compares the words it builds, then checks the
// version and a cents part that is no number. Each row sets the amount and the three switches
// before Sayit, which builds the text that GetAmountText returns. The rows pin the exact output,
// odd spacing included, so a change in wording or blanks shows up here.
struct Case {
  const char* amount;
  // sayCents picks words or digits for the cents: "1.5" without it gives "5 Cents", the digits
  // copied without padding, while a whole amount gives "00 Cents" without it and "no Cents" with
  // it.
  bool money, sayCents, upCase;
  const char* text;
};

TEST(Numora, TableOfCases) {
  const Case cases[] = {
      {"1234.56", true, true, false, "one thousand two hundred thirty four Dollars and fifty six Cents"},
      {"1", true, true, false, "one Dollar and no Cents"},
      {"1.5", true, false, false, "one Dollar and 5 Cents"},
      {"2", true, false, false, "two Dollars and 00 Cents"},
      {"1.00", true, true, false, "one Dollar and no Cents"},
      {"$1,000,000", false, false, false, "one million     "},
      {"2500", false, false, false, "two thousand five hundred  "},
      {"15", false, false, false, "fifteen"},
      {"40", false, false, false, "forty "},
      {"7", false, false, false, "seven"},
      {"0", false, false, false, ""},
      {"05", false, false, false, "five"},
      {"123", false, false, false, "one hundred twenty three"},
      {"", false, false, false, "No"},
      {".75", false, false, false, "No"},
      {"", true, false, false, "No Dollars and 00 Cents"},
      {"abc.12", true, true, false, "No Dollars and twelve Cents"},
      {"1", true, true, true, "ONE DOLLAR AND NO CENTS"},
      {"1.2.3", true, false, false, "one Dollar and 2.3 Cents"},
      // The largest: fifteen digits.
      {"999999999999999", false, false, false,
       "nine hundred ninety nine trillion nine hundred ninety nine billion nine hundred ninety nine "
       "million nine hundred ninety nine thousand nine hundred ninety nine"},
      {"100000000000000", false, false, false, "one hundred   trillion           "},
      {"1000000000001", true, true, false, "one trillion           one Dollars and no Cents"},
      {"1234567890123.45", true, true, false,
       "one trillion two hundred thirty four billion five hundred sixty seven million eight "
       "hundred ninety  thousand one hundred twenty three Dollars and forty five Cents"},
      // Sixteen digits or more give no words.
      {"1234567890123456", false, false, false, ""},
      {"1234567890123456.10", true, false, false, "Dollars and 10 Cents"},
  };
  for (const auto& c : cases) {
    // A new object for each row, so no switch or text carries over from the row before.
    TNumora n(nullptr);
    n.SetAmount(c.amount);
    n.SetMoney(c.money);
    n.SetSayCents(c.sayCents);
    n.SetUpCase(c.upCase);
    n.Sayit();
    EXPECT_EQ(n.GetAmountText(), c.text) << "'" << c.amount << "'";
  }
}

TEST(Numora, VersionAndBadCents) {
  TNumora n(nullptr);
  EXPECT_EQ(n.GetAmountText(), "");
  EXPECT_EQ(n.GetVersion(), "1.5");
  // The setter can be called but changes nothing.
  n.SetVersion("2.0");
  EXPECT_EQ(n.GetVersion(), "1.5");
  // The amount splits at its first point, leaving "5." as cents. Spelling that in words needs a
  // number, hence the exception; as digits it is copied unchanged.
  n.SetAmount("1.5.");
  n.SetMoney(true);
  n.SetSayCents(true);
  EXPECT_THROW(n.Sayit(), EConvertError);
  n.SetSayCents(false);
  EXPECT_NO_THROW(n.Sayit());
  EXPECT_EQ(n.GetAmountText(), "one Dollar and 5. Cents");
}

}  // namespace
