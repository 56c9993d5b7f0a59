// LoadLocaleSettings: fills every locale setting of rtl/FormatSettings.h for a locale name.
// English (United States) and German (Germany) are built in, so they work on a machine without
// any system locales; other locales come from the C library's locale data when it is installed.
#include <rtl/FormatSettings.h>

#include <rtl/CodePage.h>

#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace {

// One built-in locale in the form Apply copies out. Tables are filled by position, so a new field
// must go in at the same place here and in each table. The text is in Windows-1252, like the
// strings SystemLocale::Get produces, and the day arrays start with Sunday.
struct LocaleTable {
  const char* currency;
  unsigned char currencyFormat, negCurrFormat, currencyDecimals;
  char thousand, decimal, dateSep, timeSep, list;
  const char* shortDate;
  const char* longDate;
  const char* shortTime;
  const char* longTime;
  const char* am;
  const char* pm;
  const char* shortMonths[12];
  const char* longMonths[12];
  const char* shortDays[7];
  const char* longDays[7];
};

// "\x80" is the euro sign in Windows-1252 and "\xE4" the umlaut in the month of March. That escape
// ends before the 'r' only because 'r' is no hex digit; a letter from a to f there would be read
// as part of it.
const LocaleTable germanTable = {
    "\x80", 3, 8, 2, '.', ',', '.', ':', ';',
    "dd.MM.yyyy", "dddd, d. MMMM yyyy", "hh:mm", "hh:mm:ss", "", "",
    {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
     "November", "Dezember"},
    {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
};

void Apply(const LocaleTable& t) {
  CurrencyString = t.currency;
  CurrencyFormat = t.currencyFormat;
  NegCurrFormat = t.negCurrFormat;
  CurrencyDecimals = t.currencyDecimals;
  ThousandSeparator = t.thousand;
  DecimalSeparator = t.decimal;
  DateSeparator = t.dateSep;
  TimeSeparator = t.timeSep;
  ListSeparator = t.list;
  ShortDateFormat = t.shortDate;
  LongDateFormat = t.longDate;
  ShortTimeFormat = t.shortTime;
  LongTimeFormat = t.longTime;
  TimeAMString = t.am;
  TimePMString = t.pm;
  for (int i = 0; i < 12; ++i) {
    ShortMonthNames[i] = t.shortMonths[i];
    LongMonthNames[i] = t.longMonths[i];
  }
  for (int i = 0; i < 7; ++i) {
    ShortDayNames[i] = t.shortDays[i];
    LongDayNames[i] = t.longDays[i];
  }
}

// "de_DE.UTF-8@euro" -> "de_DE"; "de-de" -> "de_DE".
std::string BaseName(const std::string& name) {
  // Without a '.' or '@' the search gives npos and substr keeps the whole name.
  std::string base = name.substr(0, name.find_first_of(".@"));
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (base[i] == '-') base[i] = '_';
  }
  // Everything up to the first '_' becomes lower case and everything after it upper case, so
  // "DE-de" gives "de_DE". A name without '_' is lowered as a whole, which is why
  // LoadLocaleSettings compares with "c" and "posix".
  const std::size_t us = base.find('_');
  for (std::size_t i = 0; i < base.size(); ++i) {
    char& c = base[i];
    if (us != std::string::npos && i > us) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
  }
  return base;
}

// --- Locales of the C library ---------------------------------------------------------------

class SystemLocale {
public:
  // Owns a C library locale and, when its codeset is not UTF-8, a converter to Windows-1252. For
  // "fr_FR@euro" it tries "fr_FR.UTF-8" first, then the full name; a name that already has a
  // codeset is tried only as given.
  explicit SystemLocale(const std::string& name) {
    // Prefer the UTF-8 variant so names convert exactly; fall back to the name as given.
    const std::string base = name.substr(0, name.find_first_of(".@"));
    if (name.find('.') == std::string::npos) loc_ = newlocale(LC_ALL_MASK, (base + ".UTF-8").c_str(), nullptr);
    if (!loc_) loc_ = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
    if (loc_) {
      const char* codeset = nl_langinfo_l(CODESET, loc_);
      utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
      if (!utf8_ && codeset) cd_ = iconv_open("WINDOWS-1252//TRANSLIT", codeset);
    }
  }
  ~SystemLocale() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    if (loc_) freelocale(loc_);
  }
  // The destructor releases both handles, so a copy would release them a second time.
  SystemLocale(const SystemLocale&) = delete;
  SystemLocale& operator=(const SystemLocale&) = delete;

  bool Valid() const { return loc_ != nullptr; }

  // An item converted to Windows-1252.
  std::string Get(nl_item item) const {
    // Needs a valid locale, so callers check Valid() first. The text is copied at once because a
    // later nl_langinfo_l call may overwrite the returned buffer.
    const char* raw = nl_langinfo_l(item, loc_);
    std::string s = raw ? raw : "";
    if (utf8_) return Utf8ToAnsi(s);
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return s;
    // Transliteration can turn one character into several, so the buffer is larger than the input;
    // a 5-byte item gets 28 bytes.
    std::string out(s.size() * 4 + 8, '\0');
    char* in = s.data();
    std::size_t inLeft = s.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    // The converter is shared by successive calls; this puts it back into its initial state,
    // whatever the previous item left behind.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // When the conversion fails, the item is returned in its original bytes rather than cut short.
    if (iconv(cd_, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) return s;
    out.resize(out.size() - outLeft);
    return out;
  }

private:
  locale_t loc_ = nullptr;
  bool utf8_ = false;
  // The value iconv_open returns on failure, so "never opened" and "could not be opened" are
  // handled by the same test.
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

// Converts a strftime pattern into a FormatDateTime pattern. The first character between two
// fields is taken as the separator (stored in `separator`) and written as `placeholder` ('/'
// or ':'), which FormatDateTime turns back into the separator; other letters and placeholder
// characters are quoted.
std::string FromStrftime(const std::string& f, char placeholder, char& separator, bool& twelveHour) {
  std::string out;
  bool sawField = false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c != '%') {
      // Blanks are passed over, so "%d. %m. %Y" still finds '.' and becomes "dd/ MM/ yyyy".
      if (sawField && separator == 0 && c != ' ') separator = c;
      if (c == separator) {
        out += placeholder;
      } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/' || c == ':') {
        out += '"';
        out += c;
        out += '"';
      } else {
        out += c;
      }
      continue;
    }
    // A lone '%' at the end of the pattern is dropped.
    if (++i >= f.size()) break;
    c = f[i];
    // Skips strftime modifiers and flags, so "%Ey" is handled as "%y" and "%-d" as "%d".
    while ((c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0' || c == '^' || c == '#') && i + 1 < f.size())
      c = f[++i];
    sawField = true;
    switch (c) {
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "MM"; break;
      case 'y': out += "yy"; break;
      case 'Y': out += "yyyy"; break;
      case 'b': case 'h': out += "MMM"; break;
      case 'B': out += "MMMM"; break;
      case 'a': out += "ddd"; break;
      case 'A': out += "dddd"; break;
      case 'H': out += "hh"; break;
      case 'k': out += "h"; break;
      case 'I': out += "hh"; twelveHour = true; break;
      case 'l': out += "h"; twelveHour = true; break;
      // Minutes are written "nn" because "MM" already stands for the month.
      case 'M': out += "nn"; break;
      case 'S': out += "ss"; break;
      case 'p': case 'P': out += "AMPM"; twelveHour = true; break;
      // Composite fields are expanded with the placeholder already in them, and they name their
      // usual separator only if no earlier literal did.
      case 'D': out += "MM/dd/yy"; if (!separator) separator = '/'; break;
      case 'F': out += "yyyy/MM/dd"; if (!separator) separator = '-'; break;
      case 'T': out += "hh:nn:ss"; if (!separator) separator = ':'; break;
      case 'R': out += "hh:nn"; if (!separator) separator = ':'; break;
      case 'r': out += "hh:nn:ss AMPM"; if (!separator) separator = ':'; twelveHour = true; break;
      case '%': out += '%'; break;
      // An unknown field writes nothing, and a literal right after it does not count as the
      // separator.
      default: sawField = false; break;
    }
  }
  return out;
}

bool LoadSystemLocale(const std::string& name) {
  SystemLocale loc(name);
  // The only failing return comes before the first setting is written, so the previous settings
  // stay whole when the locale does not exist.
  if (!loc.Valid()) return false;
  char dateSep = 0, timeSep = 0;
  bool twelve = false;
  const std::string shortDate = FromStrftime(loc.Get(D_FMT), '/', dateSep, twelve);
  twelve = false;
  const std::string longTime = FromStrftime(loc.Get(T_FMT), ':', timeSep, twelve);
  // Reached with 0 when the pattern has no literal between its fields, as in "%Y%m%d".
  if (dateSep == 0) dateSep = '/';
  if (timeSep == 0) timeSep = ':';
  // The long time format without its seconds is the short one.
  std::string shortTime = longTime;
  // The search relies on the placeholder ':', which FromStrftime writes whatever the locale's real
  // separator is: "hh:nn:ss AMPM" becomes "hh:nn AMPM".
  const std::size_t secs = shortTime.find(":ss");
  if (secs != std::string::npos) shortTime.erase(secs, 3);
  // Order of the short date decides the long date's shape.
  std::string order;
  for (char c : shortDate) {
    // Clearing bit 0x20 makes an ASCII letter upper case. Each letter is noted once, so
    // "dd/MM/yyyy" gives "DMY" and the day-first long date, while "MM/dd/yy" gives "MDY" and the
    // last choice.
    const char u = static_cast<char>(c & 0xDF);
    if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos) order += u;
  }
  std::string longDate = order.rfind("DM", 0) == 0   ? "dddd, d MMMM yyyy"
                         : order.rfind("Y", 0) == 0 ? "yyyy MMMM d, dddd"
                                                    : "dddd, MMMM d, yyyy";

  const std::string radix = loc.Get(RADIXCHAR), thousands = loc.Get(THOUSEP);
  std::string currency = loc.Get(CRNCYSTR);
  unsigned char currencyFormat = 0;
  if (!currency.empty()) {
    // CRNCYSTR starts with a position character and the symbol follows, so "-$" yields "$" with
    // format 0.
    const char position = currency[0];
    currency.erase(0, 1);
    currencyFormat = position == '+' ? 3 : 0;  // '+' after the amount (with a blank), '-' before
    if (position == '.') currencyFormat = 0;
  }

  ShortDateFormat = shortDate;
  LongDateFormat = longDate;
  LongTimeFormat = longTime;
  ShortTimeFormat = shortTime;
  DateSeparator = dateSep;
  TimeSeparator = timeSep;
  TimeAMString = loc.Get(AM_STR);
  TimePMString = loc.Get(PM_STR);
  // Must be set before the thousand and list separators, which are chosen from it. A radix that is
  // not exactly one byte after conversion falls back to '.'.
  DecimalSeparator = radix.size() == 1 ? radix[0] : '.';
  // Locales that group digits with a (narrow) no-break space get 1252's no-break space.
  if (thousands == "?" || thousands == "\xA0")
    ThousandSeparator = '\xA0';
  else
    ThousandSeparator = thousands.size() == 1 ? thousands[0] : (DecimalSeparator == ',' ? '.' : ',');
  // A decimal comma would make a comma-separated list ambiguous, so such locales use ';'.
  ListSeparator = DecimalSeparator == ',' ? ';' : ',';
  // A locale without a symbol leaves CurrencyString as it was.
  if (!currency.empty()) CurrencyString = currency;
  CurrencyFormat = currencyFormat;
  NegCurrFormat = currencyFormat == 3 ? 8 : 0;
  CurrencyDecimals = 2;
  static const nl_item abmon[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4, ABMON_5, ABMON_6,
                                    ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  static const nl_item mon[12] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6,
                                  MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  // Item 1 is Sunday, which matches the order in germanTable.
  static const nl_item abday[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
  static const nl_item day[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
  for (int i = 0; i < 12; ++i) {
    ShortMonthNames[i] = loc.Get(abmon[i]);
    LongMonthNames[i] = loc.Get(mon[i]);
  }
  for (int i = 0; i < 7; ++i) {
    ShortDayNames[i] = loc.Get(abday[i]);
    LongDayNames[i] = loc.Get(day[i]);
  }
  return true;
}

std::string EnvironmentLocale() {
  // LC_ALL comes first because it overrides the other variables; a variable set to an empty string
  // counts as unset.
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

}  // namespace

// An empty name means the environment's locale. The built-in tables are matched on the normalized
// base name, but the C library gets the name as given, with its codeset and modifier. False means
// that no setting was changed.
bool LoadLocaleSettings(const std::string& localeName) {
  const std::string name = localeName.empty() ? EnvironmentLocale() : localeName;
  const std::string base = BaseName(name);
  if (base == "c" || base == "posix" || base == "en_US" || base == "en") {
    ResetFormatSettings();
    return true;
  }
  if (base == "de_DE" || base == "de") {
    Apply(germanTable);
    return true;
  }
  // Only plain locale names reach the C library.
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
          c == '-' || c == '@'))
      return false;
  }
  return LoadSystemLocale(name);
}
