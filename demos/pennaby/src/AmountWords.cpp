// Amounts in words.
#include <pennaby/AmountWords.h>

#include <limits>
#include <string>
#include <vector>

namespace {
// Spells currency amounts in English by splitting the scaled integer into dollars and cents. The
// dollars are cut into groups of three digits, HundredsInWords spells a group from the entries of
// this table, and AmountInWords adds the group names, commas, "and" and the units. Empty text
// means "nothing to say" throughout, and the joining code relies on it to leave out zero parts.
// The table holds 1 to 20 at indexes 0 to 19, then the tens from 30 at index 20.
const char* const kWords[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine",
                              "Ten", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen",
                              "Seventeen", "Eighteen", "Nineteen", "Twenty", "Thirty", "Forty", "Fifty",
                              "Sixty", "Seventy", "Eighty", "Ninety"};
// Must accept the same numbers as NumberWord, since HundredsInWords uses it to decide whether to
// split a number.
bool HasWord(int n) { return (n >= 1 && n <= 20) || (n >= 30 && n <= 90 && n % 10 == 0); }
}  // namespace

std::string NumberWord(int n) {
  if (n >= 1 && n <= 20) return kWords[n - 1];
  // 30 gives index 20, "Thirty", and 90 gives index 26, "Ninety".
  if (n >= 30 && n <= 90 && n % 10 == 0) return kWords[20 + (n - 30) / 10];
  return {};
}

std::string HundredsInWords(int n) {
  if (n <= 0 || n > 999) return {};
  if (HasWord(n)) return NumberWord(n);
  // 342 gives "Three", "Forty" and "Two", joined as "Three Hundred and Forty-Two".
  std::string hundreds, tens, units;
  if (n >= 100) hundreds = NumberWord(n / 100);
  int t = n % 100;
  if (t != 0) {
    if (HasWord(t)) {
      tens = NumberWord(t);
    } else {
      tens = NumberWord((t / 10) * 10);
      units = NumberWord(t % 10);
    }
  }
  std::string r;
  if (!hundreds.empty()) r = hundreds + " Hundred";
  if (!hundreds.empty() && (!tens.empty() || !units.empty())) r += " and ";
  r += tens;
  if (!tens.empty() && !units.empty()) r += "-";
  r += units;
  return r;
}

std::string AmountInWords(Currency amount) {
  std::int64_t scaled = amount.Scaled();
  if (scaled < 0) {
    // The most negative amount has no positive counterpart; it lies beyond the words' range.
    if (scaled == std::numeric_limits<std::int64_t>::min()) return {};
    // Recurses once, with a positive amount. Empty words stay empty, so an amount that rounds to
    // no cents gets no lone "Minus".
    std::string w = AmountInWords(Currency::FromScaled(-scaled));
    return w.empty() ? w : "Minus " + w;
  }
  std::int64_t dollars64 = scaled / 10000;
  // Checked before narrowing to long. It also limits the groups to four, the number of entries in
  // names.
  if (dollars64 > 0x7FFFFFFF) return {};  // beyond the 32-bit range the words serve
  long dollars = long(dollars64);
  // Cents: the remainder in hundredths, halves to the even cent.
  std::int64_t rem = scaled - dollars64 * 10000;
  long cents = long(rem / 100);
  std::int64_t frac = rem % 100;
  // 0.125 leaves 12 cents and frac 50 and stays at 12; 0.135 leaves 13, which is odd, and becomes
  // 14.
  if (frac > 50 || (frac == 50 && cents % 2 != 0)) ++cents;

  // Groups of three digits from the right: units, thousands, millions, billions.
  static const char* const names[] = {"", " Thousand", " Million", " Billion"};
  std::vector<std::string> words;  // highest group first
  std::vector<int> groups;
  // 1000005 gives the groups 1, 0, 5; zero dollars give no groups.
  for (long d = dollars; d > 0; d /= 1000) groups.insert(groups.begin(), int(d % 1000));
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::size_t rank = groups.size() - 1 - i;
    std::string w = HundredsInWords(groups[i]);
    if (!w.empty()) w += names[rank];
    words.push_back(w);
  }
  std::string dollarText;
  bool higher = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].empty()) continue;
    bool isUnits = i + 1 == words.size();
    // With groups 1, 0, 5 the empty middle one is skipped and the result is "One Million, and
    // Five".
    if (isUnits && higher && groups[i] >= 1 && groups[i] <= 99) dollarText += "and ";
    dollarText += words[i];
    higher = true;
    bool later = false;
    for (std::size_t j = i + 1; j < words.size(); ++j) later = later || !words[j].empty();
    if (later) dollarText += ", ";
  }
  // Just one dollar gives exactly "One"; 1000 gives "One Thousand" and takes the plural.
  if (dollarText == "One") dollarText += " Dollar";
  else if (!dollarText.empty()) dollarText += " Dollars";

  std::string centText = HundredsInWords(int(cents));
  if (centText == "One") centText += " Cent";
  else if (!centText.empty()) centText += " Cents";

  if (!dollarText.empty() && !centText.empty()) return dollarText + " and " + centText;
  return dollarText.empty() ? centText : dollarText;
}

std::string SoundAliasOf(int kind) {
  static const char* const aliases[] = {"SystemExclamation", "SystemHand", ".Default", "SystemQuestion"};
  return kind >= 0 && kind <= 3 ? aliases[kind] : "";
}
