// Language identifiers from the environment's locale, and MulDiv.
#include <rtl/Language.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Turns a locale name into a language identifier through a table searched twice, first with the
// territory and then with the language alone; whatever isn't found counts as US English. Both
// default-language functions read the environment anew at each call and so give the same answer.
// MulDiv stands apart and shares nothing with them.
struct LocaleEntry {
  const char* name;  // language, or language_TERRITORY
  LANGID id;
};

// Exact language_TERRITORY pairs first; then a language alone gives its main sublanguage.
constexpr LocaleEntry kLocales[] = {
    {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de_LI", 0x1407},
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"nl_NL", 0x0413},
    {"nl_BE", 0x0813}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"sv_SE", 0x041D}, {"da_DK", 0x0406},
    {"nb_NO", 0x0414}, {"fi_FI", 0x040B}, {"pl_PL", 0x0415}, {"cs_CZ", 0x0405}, {"hu_HU", 0x040E},
    {"de", 0x0407}, {"en", 0x0409}, {"fr", 0x040C}, {"it", 0x0410}, {"es", 0x0C0A}, {"nl", 0x0413},
    {"pt", 0x0816}, {"sv", 0x041D}, {"da", 0x0406}, {"nb", 0x0414}, {"no", 0x0414}, {"fi", 0x040B},
    {"pl", 0x0415}, {"cs", 0x0405}, {"hu", 0x040E},
};

constexpr LANGID kUsEnglish = 0x0409;

std::string EnvironmentLocale() {
  // The first variable that is set and not empty wins: with LC_ALL empty and LANG "de_CH" the
  // result is "de_CH".
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

}  // namespace

LANGID LangIdFromLocaleName(const std::string& name) {
  // Cut the code set and modifier: "de_AT.UTF-8@euro" -> "de_AT".
  std::string base = name.substr(0, name.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return kUsEnglish;
  for (const auto& e : kLocales)
    if (base == e.name) return e.id;
  // A territory the table lacks falls back to its language: "de_BE" is tried as "de" and gives
  // 0x0407.
  std::string language = base.substr(0, base.find('_'));
  for (const auto& e : kLocales)
    if (language == e.name) return e.id;
  return kUsEnglish;
}

LANGID GetUserDefaultLangID() { return LangIdFromLocaleName(EnvironmentLocale()); }
LANGID GetSystemDefaultLangID() { return LangIdFromLocaleName(EnvironmentLocale()); }

// Multiplies in 64 bits, so the product can't overflow. A result of -1 can be a true quotient as
// well as a zero divisor or a quotient outside int.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  std::int64_t n = std::int64_t(a) * b;
  std::int64_t d = c;
  if (d < 0) { n = -n; d = -d; }
  // Rounds halves away from zero: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -7 * 1 / 2 gives -((7 + 1)
  // / 2) = -4. This needs d positive, so the sign was moved to n.
  std::int64_t q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
  if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
  return int(q);
}
