// TNumora: number to words in groups of three digits.
#include <mirrowan/kestoNumora.h>

#include <classes/Published.h>
#include <rtl/Strings.h>

namespace {

// Index 0 is blank, so a zero digit adds no word of its own, only the spaces put around it.
const char* const kUnits[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
const char* const kTeens[] = {"ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                              "seventeen", "eighteen", "nineteen"};
// Entries 0 and 1 are blank: a tens digit of 1 is handled through kTeens before this table is
// read.
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// A digit's value; anything else is refused as the run-time library refuses it.
int Digit(char c) { return StrToInt(std::string(1, c)); }

// Every non-empty result ends in a space, and a three-digit one also starts with one. "342" gives
// " three hundred ", then the call on "42" adds "forty two ". Characters past the third are not
// read.
std::string GroupWords(const std::string& g) {
  if (g.empty()) return {};
  if (g.size() == 1) return std::string(kUnits[Digit(g[0])]) + " ";
  if (g.size() == 2) {
    int d = Digit(g[0]);
    if (d == 1) return std::string(kTeens[Digit(g[1])]) + " ";
    return std::string(kTens[d]) + " " + kUnits[Digit(g[1])] + " ";
  }
  int h = Digit(g[0]);
  std::string s = std::string(" ") + kUnits[h];
  if (h != 0) s += " hundred ";
  return s + GroupWords(g.substr(1, 2));
}

bool AllZero(const std::string& g) { return g.find_first_not_of('0') == std::string::npos; }

}  // namespace

IMPLEMENT_CLASS(TNumora) {
  Published<&TNumora::GetAmount, &TNumora::SetAmount>("Amount");
  Published<&TNumora::GetMoney, &TNumora::SetMoney>("Money").NoDefault();
  Published<&TNumora::GetSayCents, &TNumora::SetSayCents>("SayCents").NoDefault();
  Published<&TNumora::GetUpCase, &TNumora::SetUpCase>("UpCase").NoDefault();
  Published<&TNumora::GetVersion, &TNumora::SetVersion>("Version");
}

TNumora::TNumora(TComponent* owner) : TComponent(owner), version_("1.5") {}

TNumora::~TNumora() = default;

void TNumora::Sayit() {
  std::string digits;
  // Drops currency signs, commas and blanks, so "$1,234.50" becomes "1234.50". Only the first
  // point splits it; later ones stay in the fraction.
  for (char c : amount_)
    if ((c >= '0' && c <= '9') || c == '.') digits += c;
  std::string whole = digits, fraction;
  size_t dot = digits.find('.');
  if (dot != std::string::npos) {
    whole = digits.substr(0, dot);
    fraction = digits.substr(dot + 1);
  }

  // Groups of three from the right: units, thousands, millions, billions, trillions.
  std::string groups[5];
  bool present[5] = {};
  if (!whole.empty() && whole.size() <= 15) {
    size_t end = whole.size();
    for (int k = 0; k < 5 && end > 0; ++k) {
      // The test keeps the unsigned index from wrapping below zero. "12345" yields "345", then
      // "12", so only the highest group can be shorter than three digits.
      size_t start = end >= 3 ? end - 3 : 0;
      groups[k] = whole.substr(start, end - start);
      present[k] = true;
      end = start;
    }
  }
  static const char* const kScale[] = {"", "thousand", "million", "billion", "trillion"};
  std::string text;
  if (whole.empty()) {
    text = "No ";
  } else {
    for (int k = 4; k >= 1; --k) {
      if (!present[k]) continue;
      text += GroupWords(groups[k]);
      // Scale names carry no trailing space because the next group has three digits and brings its
      // own leading one: "twelve thousand" + " three hundred ". An all-zero group gets no scale
      // name.
      if (!AllZero(groups[k])) text += kScale[k];
    }
    if (present[0]) text += GroupWords(groups[0]);
  }

  if (money_) {
    // Compares against the untrimmed, lower-case text, so this must run before the upper-casing
    // and trimming below.
    text += text == "one " ? "Dollar and " : "Dollars and ";
    if (sayCents_) {
      std::string cents = GroupWords(fraction);
      // Fractions "0" and "00" come back as one and two spaces, and an empty fraction as nothing;
      // all three read as "no ".
      if (cents.empty() || cents == " " || cents == "  ") cents = "no ";
      text += cents + "Cents";
    } else {
      text += (fraction.empty() ? std::string("00") : fraction) + " Cents";
    }
  }
  if (upCase_) text = UpperCase(text);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  if (!text.empty() && text.back() == ' ') text.pop_back();
  amountText_ = text;
}
