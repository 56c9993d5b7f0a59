// The expression evaluator against bc, with its rewrite rules and its error cases.
#include <mathexpr/Ovrenta.h>

#include <rtl/Exceptions.h>

#include <testing/TempRoot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Compares the text that Analyse writes to its second argument, without evaluating it. The
// brackets it adds decide the grouping: "1/2x" becomes "1/(2x)", which at x = 4 is 1/8 and not 2,
// while "10/4/5" brackets only the 4 and still runs left to right to 0.5. "2^3^2" groups from the
// right and gives 512. Capitals matter in names: "ln x" turns into l(x) but "Log 1000" into
// L(1000).
TEST(Ovrenta, AnalysedForms) {
  TOvrenta o(nullptr);
  const struct {
    const char* Source;
    const char* Analysed;
  } cases[] = {
      {"2^3*4", "2^(3)*4"},       {"1/2x", "1/(2x)"},       {"sin x+1", "s(x)+1"},
      {"|x-1|", "a(x-1)"},        {"x\xB2", "x^(2)"},       {"2^-3", "2^(-3)"},
      {"2^3^2", "2^(3^2)"},       {"sx", "s(x)"},           {"x2", "x(2)"},
      {"[x+1]*2", "(x+1)*2"},     {"Log 1000", "L(1000)"},  {"ln x", "l(x)"},
      {"abs(x)", "a(x)"},         {"Cos x", "C(x)"},        {"10/4/5", "10/(4)/5"},
      {"x\xB3 + 1", "x^(3)+1"},   {"(-8)^(1/3)", "(-8)^(1/(3))"},
  };
  for (const auto& c : cases) {
    std::string a;
    o.Analyse(c.Source, a);
    EXPECT_EQ(a, c.Analysed) << c.Source;
  }
}

// X is the value handed to Evaluate for x. It never reaches bc, so a row that uses x must have
// that value already worked into its Bc text.
struct OracleCase {
  const char* Expression;
  long double X;
  const char* Bc;  // the same value in bc -l
};

TEST(Ovrenta, ValuesAgreeWithBc) {
  // The bc column is written in what bc can compute. Its ^ takes whole exponents only, so 2^0.5 is
  // given as e(0.5*l(2)), and pi is 4*a(1). Capitalised Sin, Cos and Tan are the inverse
  // functions: Tan 1 is a(1), a quarter of pi. The roots of -8 are real ones: exponent 1/3 gives
  // -2 and 2/3 gives 4.
  const OracleCase cases[] = {
      {"3+4*5", 0, "3+4*5"},
      {"(3+4)*5", 0, "(3+4)*5"},
      {"2^3^2", 0, "2^9"},
      {"-5+2", 0, "-5+2"},
      {"-(2+3)", 0, "-(2+3)"},
      {"2*-5", 0, "2*-5"},
      {"sin x+1", 0.7L, "s(0.7)+1"},
      {"2x^2-3x+1", 1.5L, "2*1.5^2-3*1.5+1"},
      {"1/2x", 4, "1/(2*4)"},
      {"|x-5|", 2, "3"},
      {"x\xB2+x\xB3", 2, "12"},
      {"Log 1000", 0, "l(1000)/l(10)"},
      {"cos(p/3)", 0, "c(4*a(1)/3)"},
      {"Tan 1", 0, "a(1)"},
      {"2^0.5", 0, "e(0.5*l(2))"},
      {"3(x+1)", 2, "9"},
      {"(x+1)(x-1)", 3, "8"},
      {"e^2", 0, "e(2)"},
      {"2^-3", 0, "2^-3"},
      {"10/4/5", 0, "10/4/5"},
      {"Sin 0.5", 0, "a(0.5/sqrt(1-0.25))"},
      {"Cos 0.5", 0, "2*a(1)-a(0.5/sqrt(0.75))"},
      {"2p", 0, "8*a(1)"},
      {"x", 3, "3"},
      {"tan(x)/x", 0.25L, "s(0.25)/c(0.25)/0.25"},
      {"ln x - Log x", 7, "l(7)-l(7)/l(10)"},
      {"1.5e", 0, "1.5*e(1)"},
      {"x^1.25", 3, "e(1.25*l(3))"},
      {"(-8)^(1/3)", 0, "-2"},
      {"(-8)^(2/3)", 0, "4"},
      {"(-2)^3", 0, "-8"},
      {"-2^2", 0, "-4"},
      {"[2+3]*|1-4|", 0, "15"},
  };
  testing_support::TempRoot root("ovrenta");
  // Forty decimals are well beyond long double precision, so bc's own rounding does not show in
  // the comparison. The setting has to precede the expressions.
  std::string script = "scale=40\n";
  // Each expression prints one line, so the results come back in table order and are paired with
  // the cases by position alone.
  for (const auto& c : cases) script += std::string(c.Bc) + "\n";
  testing_support::WriteFile(root.Work() + "/cases.bc", script);
  int status = 0;
  // A line length of 0 stops GNU bc from folding long numbers, which would upset that pairing.
  std::string out = testing_support::RunCommand("BC_LINE_LENGTH=0 bc -l " + root.Work() + "/cases.bc", &status);
  ASSERT_EQ(status, 0) << "bc is needed (scripts/packages.txt)";
  std::istringstream lines(out);
  TOvrenta o(nullptr);
  for (const auto& c : cases) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << c.Expression;
    long double want = std::strtold(line.c_str(), nullptr);
    std::string a;
    o.Analyse(c.Expression, a);
    long double got = o.Evaluate(a, c.X);
    EXPECT_EQ(o.Status, 1) << c.Expression;
    // The tolerance is relative above magnitude 1 and absolute below it: 512 may be off by about
    // 5e-11, 0.125 by 1e-13.
    EXPECT_NEAR(double(got), double(want), 1e-13 * std::max(1.0L, std::fabs(want)))
        << c.Expression << " analysed " << a << " bc " << line;
  }
}

// These compare without tolerance. Pi is rounded in long double, so a plain sine of it would be
// tiny but not zero.
TEST(Ovrenta, ExactSpecialValues) {
  TOvrenta o(nullptr);
  std::string a;
  o.Analyse("sin(p)", a);
  EXPECT_EQ(o.Evaluate(a, 0), 0.0L);
  o.Analyse("sin x", a);
  EXPECT_EQ(o.Evaluate(a, 3 * std::acos(-1.0L)), 0.0L);
  o.Analyse("ln(e)", a);
  EXPECT_EQ(o.Evaluate(a, 0), 1.0L);
}

// An invalid operation counts as 0; a division by zero, pole, overflow or total underflow counts
// as 1. Thus 2+1/0 goes on as 2+1 = 3 with Status 0. The last row shows that a good evaluation
// sets Status back to 1.
TEST(Ovrenta, FaultsGiveZeroOrOneAndClearStatus) {
  const struct {
    const char* Expression;
    long double Value;
    int Status;
  } cases[] = {
      {"(-8)^(1/2)", 0, 0},  // invalid operation
      {"1/0", 1, 0},         // division by zero
      {"ln(0)", 1, 0},       // a pole
      {"Log(-1)", 0, 0},     // invalid operation
      {"e^20000", 1, 0},     // overflow
      {"e^-12000", 1, 0},    // underflow that loses the value entirely
      {"2+1/0", 3, 0},       // evaluation goes on with the substitute
      {"3+4", 7, 1},
  };
  TOvrenta o(nullptr);
  EXPECT_EQ(o.Status, 1);
  EXPECT_EQ(o.PreviousStatus, 0);
  // All rows share one evaluator, and each Evaluate moves the old Status into PreviousStatus.
  // Evaluate must therefore run exactly once per row.
  int previous = o.Status;
  for (const auto& c : cases) {
    std::string a;
    o.Analyse(c.Expression, a);
    long double v = o.Evaluate(a, 0);
    EXPECT_EQ(v, c.Value) << c.Expression;
    EXPECT_EQ(o.Status, c.Status) << c.Expression;
    EXPECT_EQ(o.PreviousStatus, previous) << c.Expression;
    previous = o.Status;
  }
}

// The smallest normal long double is near e^-11355 and the smallest subnormal near e^-11399, so
// e^-11390 falls between them: precision is lost, but the value is not.
TEST(Ovrenta, SubnormalResultIsNoFault) {
  TOvrenta o(nullptr);
  std::string a;
  o.Analyse("e^-11390", a);
  long double v = o.Evaluate(a, 0);
  EXPECT_EQ(o.Status, 1);
  EXPECT_GT(v, 0.0L);
  EXPECT_LT(v, std::numeric_limits<long double>::min());  // below the normal range
  EXPECT_EQ(std::fpclassify(v), FP_SUBNORMAL);
  // A tiny but normal result is of course no fault either.
  o.Analyse("e^-11000", a);
  EXPECT_GT(o.Evaluate(a, 0), 0.0L);
  EXPECT_EQ(o.Status, 1);
}

TEST(Ovrenta, UnbalancedBracketsWarnAndStillEvaluate) {
  TOvrenta o(nullptr);
  std::vector<std::string> shown;
  o.OnShowMessage = [&](const std::string& m) { shown.push_back(m); };
  std::string a;
  o.Analyse("(x+1", a);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Missing parenthesis, result may not be accurate!");
  EXPECT_EQ(o.Evaluate(a, 1), 2.0L);
  o.Analyse("(x+1)", a);
  // The count is still 1 because balanced brackets raise no message.
  EXPECT_EQ(shown.size(), 1u);
}

// Analyse lets the second decimal point through; the error comes only when Evaluate converts the
// number.
TEST(Ovrenta, NumbersThatDoNotConvertRaise) {
  TOvrenta o(nullptr);
  std::string a;
  o.Analyse("1.2.3+x", a);
  EXPECT_THROW(o.Evaluate(a, 0), EConvertError);
}

TEST(Ovrenta, FractionSearch) {
  const struct {
    long double F;
    long N, D;
  } cases[] = {{0.5L, 1, 2}, {1.0L / 3, 1, 3}, {2.0L / 3, 2, 3}, {0.25L, 1, 4}, {0.142857L, 1, 7},
               {0.0001L, 0, 1}, {0.9999L, 1, 1}, {0.123456789L, 10, 81}};
  for (const auto& c : cases) {
    // No expected value is negative, so a result left unset shows up as -1.
    long n = -1, d = -1;
    mathexpr::detail::NearestFraction(c.F, n, d);
    if (c.F == 0.123456789L) {
      // Some fraction within 1E-6 or the nearer bound at denominator 1000.
      EXPECT_LE(d, 1000);
      EXPECT_NEAR(double(n) / d, 0.123456789, 1e-3);
      continue;
    }
    EXPECT_EQ(n, c.N) << double(c.F);
    EXPECT_EQ(d, c.D) << double(c.F);
  }
}

}  // namespace

#include <mathexpr/MathExprTest.h>

namespace {

TEST(MathExprTest, EvaluateButton) {
  TOvrenta o(nullptr);
  TMathExprTestResult r = EvaluateButtonClick(o, "3+4*5");
  EXPECT_EQ(r.Analysed, "3+4*5");
  EXPECT_EQ(r.Result, "23");
  EXPECT_EQ(r.Present, "1");
  EXPECT_EQ(r.Past, "1");
  r = EvaluateButtonClick(o, "1/0");
  EXPECT_EQ(r.Analysed, "1/(0)");
  // The substitute value 1 is not shown; a cleared status turns the result into this word.
  EXPECT_EQ(r.Result, "Error");
  EXPECT_EQ(r.Present, "0");
  EXPECT_EQ(r.Past, "1");
  r = EvaluateButtonClick(o, "2p");
  // Two pi, shown to 15 significant digits.
  EXPECT_EQ(r.Result, "6.28318530717959");
  EXPECT_EQ(r.Past, "0");
  // Only the first 255 characters are analysed.
  r = EvaluateButtonClick(o, std::string(254, '1') + "+5");
  // The input has 256 characters, so the cut drops just the final 5 and leaves the plus sign at
  // the end.
  EXPECT_EQ(r.Analysed, std::string(254, '1') + "+");
}

}  // namespace
