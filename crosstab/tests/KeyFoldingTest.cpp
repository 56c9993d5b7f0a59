// Keys are merged without regard to case through a folded form; the folding must tell two
// texts apart exactly when the shared case-insensitive comparison does.
#include <gtest/gtest.h>

#include <rtl/Strings.h>

TEST(KeyFolding, LowerCaseAgreesWithAnsiSameTextOnEveryCharacterPair) {
  for (int a = 1; a < 256; ++a)
    for (int b = 1; b < 256; ++b) {
      std::string x(1, static_cast<char>(a)), y(1, static_cast<char>(b));
      ASSERT_EQ(AnsiSameText(x, y), AnsiLowerCase(x) == AnsiLowerCase(y)) << a << " " << b;
    }
}
