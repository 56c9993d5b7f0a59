// FormatDateTime: walks the format once, expanding each specifier from the decoded date and
// time and the locale settings. Nested formats (c, ddddd, dddddd, t, tt) expand at most two
// levels deep, so a locale format that names itself cannot recurse forever.
#include <rtl/DateFormat.h>

#include <rtl/DateTime.h>
#include <rtl/FormatSettings.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Expands a date format into text. The constructor decodes the moment once into plain fields, so
// specifiers at both nesting levels read the same values, and the text gathers in result. Append
// guards the depth and AppendLevel does the walk, calling Append again for specifiers that stand
// for a locale format. DateTimeToString runs one Formatter per call and moves its result out, and
// FormatDateTime wraps that. The names, separators and nested formats come from the global locale
// settings as they are during the walk.
class Formatter {
public:
  explicit Formatter(TDateTime dt) : dt_(dt) {
    DecodeDate(dt, year_, month_, day_);
    DecodeTime(dt, hour_, min_, sec_, msec_);
  }

  void Append(const std::string& format) {
    // The caller's format runs as level 1 and a locale format named in it as level 2. A specifier
    // at level 2 that asks for yet another locale format adds nothing.
    if (level_ >= 2) return;
    ++level_;
    AppendLevel(format);
    --level_;
  }

  std::string result;

private:
  void Number(unsigned value, int digits) {
    char buf[16];
    // The precision pads with zeros but never cuts, so 7 with two digits gives "07" and 12 with
    // one digit still gives "12".
    std::snprintf(buf, sizeof buf, "%.*u", digits, value);
    result += buf;
  }

  static bool Prefix(const char* p, const char* word) { return strncasecmp(p, word, std::strlen(word)) == 0; }

  void AppendLevel(const std::string& formatText) {
    const char* f = formatText.c_str();
    char lastToken = ' ';
    bool use12Hour = false;
    while (*f) {
      const char starter = *f++;
      char token = starter;
      if (token >= 'a' && token <= 'z') token = static_cast<char>(token - 32);
      if (token >= 'A' && token <= 'Z') {
        // An m whose last preceding specifier letter was h means minutes. Separators and quoted
        // text leave lastToken alone, so "hh:mm" gives minutes; the N stored next makes a further
        // m a month again.
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      // Counts the run of the same character (same case) that starts at `starter`.
      auto count = [&]() {
        int n = 1;
        while (*f == starter) {
          ++f;
          ++n;
        }
        return n;
      };
      switch (token) {
        case 'Y': {
          const int n = count();
          if (n <= 2)
            Number(year_ % 100u, 2);
          else
            Number(year_, 4);
          break;
        }
        case 'M': {
          const int n = count();
          if (n <= 2)
            Number(month_, n);
          else if (month_ >= 1 && month_ <= 12)
            result += n == 3 ? ShortMonthNames[month_ - 1] : LongMonthNames[month_ - 1];
          break;
        }
        case 'D': {
          const int n = count();
          const int dow = DayOfWeek(dt_);
          switch (n) {
            case 1:
            case 2: Number(day_, n); break;
            case 3: result += ShortDayNames[dow - 1]; break;
            case 4: result += LongDayNames[dow - 1]; break;
            case 5: Append(ShortDateFormat); break;
            default: Append(LongDateFormat); break;
          }
          break;
        }
        case 'H': {
          int n = count();
          // A 12-hour clock when an AM/PM specifier follows outside quotes before the next h;
          // once chosen it holds for the rest of this format.
          bool quoted = false;
          for (const char* p = f; *p; ++p) {
            if (*p == '\'' || *p == '"') {
              quoted = !quoted;
            } else if (!quoted && (*p == 'h' || *p == 'H')) {
              break;
            } else if (!quoted && (*p == 'a' || *p == 'A')) {
              if (Prefix(p, "am/pm") || Prefix(p, "a/p") || Prefix(p, "ampm")) use12Hour = true;
              break;
            }
          }
          unsigned h = hour_;
          // Hour 0 is written as 12 and 13 as 1, while 12 itself stays 12.
          if (use12Hour) {
            if (h == 0)
              h = 12;
            else if (h > 12)
              h -= 12;
          }
          Number(h, n > 2 ? 2 : n);
          break;
        }
        case 'N': {
          const int n = count();
          Number(min_, n > 2 ? 2 : n);
          break;
        }
        case 'S': {
          const int n = count();
          Number(sec_, n > 2 ? 2 : n);
          break;
        }
        case 'T': {
          const int n = count();
          Append(n == 1 ? ShortTimeFormat : LongTimeFormat);
          break;
        }
        case 'Z': {
          const int n = count();
          Number(msec_, n > 3 ? 3 : n);
          break;
        }
        case 'A': {
          const char* p = f - 1;
          if (Prefix(p, "am/pm")) {
            // The marker is copied from the format itself, which keeps its case: "AM/PM" at 15:00
            // gives "PM". f already stands past the first letter, so it skips the four that
            // remain.
            result.append(hour_ >= 12 ? p + 3 : p, 2);
            f += 4;
            use12Hour = true;
          } else if (Prefix(p, "a/p")) {
            result.append(hour_ >= 12 ? p + 2 : p, 1);
            f += 2;
            use12Hour = true;
          } else if (Prefix(p, "ampm")) {
            result += hour_ < 12 ? TimeAMString : TimePMString;
            f += 3;
            use12Hour = true;
          } else {
            result += starter;
          }
          break;
        }
        case 'C':
          count();
          Append(ShortDateFormat);
          // At exactly midnight only the date is written; milliseconds alone don't bring the time
          // in.
          if (hour_ != 0 || min_ != 0 || sec_ != 0) {
            result += ' ';
            Append(LongTimeFormat);
          }
          break;
        case '/':
          if (DateSeparator) result += DateSeparator;
          break;
        case ':':
          if (TimeSeparator) result += TimeSeparator;
          break;
        case '\'':
        case '"': {
          const char* p = f;
          while (*f && *f != starter) ++f;
          // Quoted text is copied untouched, and without a closing quote it runs to the end of the
          // format.
          result.append(p, static_cast<std::size_t>(f - p));
          if (*f) ++f;
          break;
        }
        default:
          result += starter;
          break;
      }
    }
  }

  TDateTime dt_;
  Word year_, month_, day_, hour_, min_, sec_, msec_;
  int level_ = 0;
};

}  // namespace

std::string FormatDateTime(const std::string& format, TDateTime dateTime) {
  std::string s;
  DateTimeToString(s, format, dateTime);
  return s;
}

void DateTimeToString(std::string& result, const std::string& format, TDateTime dateTime) {
  Formatter f(dateTime);
  f.Append(format.empty() ? std::string("c") : format);
  // Assigned only after the walk, so result may be the same string as format.
  result = std::move(f.result);
}
