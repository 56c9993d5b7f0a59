// The date edit's cell engine and date state: splitting formats and texts into cells, reading
// and writing cells, the weekday coupling, the blank state and the formats in use.
#include <dateedit/DatEdit.h>

#include <dateedit/DatUtils.h>
#include <rtl/Exceptions.h>
#include <rtl/Format.h>
#include <rtl/FormatSettings.h>
#include <rtl/Strings.h>

#include <vector>

namespace {

// Month lengths of a common year, for the checks of partial dates without a year.
constexpr Word kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsSep(char c) { return TCustomQuennet::IsValidSeparator(c); }

// The 1-based start of every cell of s as the scan meets it: cell 1 at 1, and after each
// separator run the first position behind it (the length + 1 after a trailing run).
std::vector<int> RawStarts(const std::string& s) {
  std::vector<int> starts;
  const int len = int(s.size());
  if (len == 0) return starts;
  starts.push_back(1);
  int p = 1;
  while (p <= len) {
    if (IsSep(s[p - 1]) && (p == 1 || !IsSep(s[p - 2]))) {
      int q = p;
      while (q <= len && IsSep(s[q - 1])) ++q;
      starts.push_back(q);
      p = q;
    } else {
      ++p;
    }
  }
  return starts;
}

// Every cell of s in one pass: its 1-based start and end (end < start for an empty cell), as
// GetCellStart and GetCellEnd give them one at a time. Long formats are walked with this so
// that the work stays linear in their length.
struct CellSpan {
  int start, end;
};
std::vector<CellSpan> CellSpans(const std::string& s) {
  std::vector<CellSpan> spans;
  const int len = int(s.size());
  for (int start : RawStarts(s)) {
    int end = start - 1;
    if (start <= len) {
      int pos = start;
      while (pos < len && !IsSep(s[pos - 1])) ++pos;
      if (IsSep(s[pos - 1])) --pos;
      end = pos;
    }
    spans.push_back({start, end});
  }
  return spans;
}

// The kind of a format cell from its text: a run of up to four M, D or Y letters.
TCellType KindOfCellText(const std::string& v) {
  if (v.empty()) return ctUnknown;
  const char family = char(v[0] & ~0x20);
  if (family != 'M' && family != 'D' && family != 'Y') return ctUnknown;
  int run = 0;
  while (run < int(v.size()) && run < 4 && char(v[std::size_t(run)] & ~0x20) == family) ++run;
  switch (family) {
    case 'M': return run == 1 ? ctM : run == 2 ? ctMM : run == 3 ? ctMMM : ctMMMM;
    case 'D': return run == 1 ? ctD : run == 2 ? ctDD : run == 3 ? ctDDD : ctDDDD;
    default: return run <= 2 ? ctYY : ctYYYY;
  }
}

// The kinds of all counted cells of a format (GetCellType for 1 .. GetTotalCells), in one pass.
std::vector<TCellType> CellKinds(const std::string& format) {
  const int total = TCustomQuennet::GetTotalCells(format);
  const std::vector<CellSpan> spans = CellSpans(format);
  std::vector<TCellType> kinds;
  kinds.reserve(std::size_t(total));
  for (int i = 0; i < total; ++i) {
    const CellSpan& c = spans[std::size_t(i)];
    kinds.push_back(c.end >= c.start ? KindOfCellText(format.substr(std::size_t(c.start - 1), std::size_t(c.end - c.start + 1)))
                                     : ctUnknown);
  }
  return kinds;
}

bool HasSeparator(const std::string& text) {
  for (char c : text)
    if (IsSep(c)) return true;
  return false;
}

int CurrentCentury() { return ReturnCentury(Date()); }

bool IsMonthKind(TCellType k) { return k == ctM || k == ctMM || k == ctMMM || k == ctMMMM; }
bool IsDayKind(TCellType k) { return k == ctD || k == ctDD; }
bool IsDayNameKind(TCellType k) { return k == ctDDD || k == ctDDDD; }
bool IsYearKind(TCellType k) { return k == ctYY || k == ctYYYY; }
bool IsNumericKind(TCellType k) {
  return k == ctM || k == ctMM || k == ctD || k == ctDD || k == ctYY || k == ctYYYY;
}

int WeekdayOf(Word year, Word month, Word day) {
  if (!IsValidDate(year, month, day)) return 0;
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) return 0;
  return DayOfWeek(d);
}

// The text a cell of kind holds for value.
std::string CellText(TCellType kind, int value) {
  switch (kind) {
    case ctM:
    case ctD: return IntToStr(value);
    case ctMM:
    case ctDD: return Format("%.2d", {value});
    case ctMMM: return value >= 1 && value <= 12 ? ShortMonthNames[value - 1] : "UKN";
    case ctMMMM: return value >= 1 && value <= 12 ? LongMonthNames[value - 1] : "Unknown";
    case ctDDD: return value >= 1 && value <= 7 ? ShortDayNames[value - 1] : "UKN";
    case ctDDDD: return value >= 1 && value <= 7 ? LongDayNames[value - 1] : "Unknown";
    case ctYY: return Format("%.2d", {value - 100 * (value / 100)});
    case ctYYYY: return Format("%.4d", {value});
    default: return {};
  }
}

}  // namespace

// ---- Cell geometry ----------------------------------------------------------------------------
int TCustomQuennet::GetTotalCells(const std::string& s) {
  const int len = int(s.size());
  if (len == 0) return 0;
  int cells = 1;
  for (int p = 1; p <= len - 1; ++p)
    if (IsSep(s[p - 1]) && (p == 1 || !IsSep(s[p - 2]))) ++cells;
  return cells;
}

int TCustomQuennet::GetCellNumber(const std::string& s, int pos) {
  const int len = int(s.size());
  int cell = 1;
  for (int p = 1; p < pos && p <= len; ++p)
    if (IsSep(s[p - 1]) && (p == 1 || !IsSep(s[p - 2]))) ++cell;
  return cell;
}

int TCustomQuennet::GetCellStart(int i, const std::string& s) {
  std::vector<int> starts = RawStarts(s);
  if (starts.empty()) return 1;
  if (i <= 0) return starts.back();
  if (i > int(starts.size())) return starts.front();
  return starts[std::size_t(i - 1)];
}

int TCustomQuennet::GetCellEnd(int i, const std::string& s) {
  const int len = int(s.size());
  const int start = GetCellStart(i, s);
  if (start > len) return start - 1;
  int pos = start;
  while (pos < len && !IsSep(s[pos - 1])) ++pos;
  if (IsSep(s[pos - 1])) --pos;
  return pos;
}

void TCustomQuennet::GetCellValue(int i, const std::string& s, std::string& value) {
  value.clear();
  if (i < 1 || i > int(RawStarts(s).size())) return;
  const int start = GetCellStart(i, s), end = GetCellEnd(i, s);
  if (end >= start) value = s.substr(std::size_t(start - 1), std::size_t(end - start + 1));
}

void TCustomQuennet::GetSeparator(int i, const std::string& s, std::string& sep) {
  sep.clear();
  const int cells = int(RawStarts(s).size());
  if (i < 1 || i >= cells) return;
  const int end = GetCellEnd(i, s), next = GetCellStart(i + 1, s);
  if (next - 1 > end) sep = s.substr(std::size_t(end), std::size_t(next - 1 - end));
}

TCellType TCustomQuennet::GetCellType(int i, const std::string& format) {
  if (i < 1 || i > GetTotalCells(format)) return ctUnknown;
  std::string v;
  GetCellValue(i, format, v);
  return KindOfCellText(v);
}

bool TCustomQuennet::IsValidInteger(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool TCustomQuennet::IsValidCellData(const std::string& v, TCellType kind) {
  if (kind == ctUnknown) return false;
  if (IsNumericKind(kind)) {
    if (!IsValidInteger(v)) return false;
    if (kind == ctYY || kind == ctYYYY) return v.size() <= 4;
    if (v.size() > 2) return false;
    const int n = StrToInt(v);
    return IsMonthKind(kind) ? n >= 1 && n <= 12 : n >= 1 && n <= 31;
  }
  for (int m = 0; m < 12; ++m)
    if (AnsiSameText(v, ShortMonthNames[m]) || AnsiSameText(v, LongMonthNames[m])) return true;
  for (int d = 0; d < 7; ++d)
    if (AnsiSameText(v, ShortDayNames[d]) || AnsiSameText(v, LongDayNames[d])) return true;
  return false;
}

bool TCustomQuennet::IsZeroOK(const std::string& v, TCellType kind) { return IsNumericKind(kind) && v == "0"; }

bool TCustomQuennet::IsValidMonth(Word month, Word day, Word year) {
  if (month < 1 || month > 12) return false;
  if (day == 0) return true;
  if (year == 0) return day <= kMonthDays[month - 1];
  return day <= DaysInMonthAndYear(month, year);
}

bool TCustomQuennet::IsValidDay(Word month, Word day, Word year) {
  if (day < 1 || day > 31) return false;
  if (month == 0) return true;
  if (month > 12) return false;
  if (year == 0) return day <= kMonthDays[month - 1];
  return day <= DaysInMonthAndYear(month, year);
}

bool TCustomQuennet::IsValidYear(Word month, Word day, Word year) {
  (void)year;
  if (month == 0 || day == 0) return true;
  return day <= DaysInMonthAndYear(month, year);
}

int TCustomQuennet::GetNumCells() { return GetTotalCells(GetText()); }

TCellType TCustomQuennet::GetCellTypes(int index) {
  if (index < 1 || index > GetNumCells()) return ctUnknown;
  return GetCellType(index, currentFormat_);
}

std::string TCustomQuennet::GetCellValues(int index) {
  std::string v;
  if (index >= 1 && index <= GetNumCells()) GetCellValue(index, GetText(), v);
  return v;
}

// ---- Reading and writing ----------------------------------------------------------------------
Word TCustomQuennet::GetCell(int i, TCellType kind, const std::string& s) const {
  std::string v;
  GetCellValue(i, s, v);
  switch (kind) {
    case ctM:
    case ctMM:
    case ctD:
    case ctDD:
      return v.empty() ? 0 : Word(StrToInt(v));
    case ctYY:
    case ctYYYY: {
      int y = v.empty() ? 0 : StrToInt(v);
      if (y < 100) y += 100 * CurrentCentury();
      return Word(y);
    }
    case ctMMM:
    case ctMMMM: {
      Word found = 0;
      for (int m = 0; m < 12; ++m)
        if (AnsiSameText(v, kind == ctMMM ? ShortMonthNames[m] : LongMonthNames[m])) found = Word(m + 1);
      return found;
    }
    case ctDDD:
    case ctDDDD: {
      Word found = 0;
      for (int d = 0; d < 7; ++d)
        if (AnsiSameText(v, kind == ctDDD ? ShortDayNames[d] : LongDayNames[d])) found = Word(d + 1);
      return found;
    }
    default:
      return 0;
  }
}

void TCustomQuennet::SetCell(int i, TCellType kind, std::string& s, const std::string& format, int value) {
  if (i < 1) return;
  if (i > GetTotalCells(s) + 1) {
    CopyFormat(s, format);
    if (i > GetTotalCells(s) + 1) return;
  }
  if (i != 1 && i == GetTotalCells(s) + 1) {
    int p = 0, l = 0;
    AdvanceToNextCell(i - 1, s, p, l);
  }
  std::string old;
  GetCellValue(i, s, old);
  const int start = GetCellStart(i, s);
  s.erase(std::size_t(start - 1), old.size());
  s.insert(std::size_t(start - 1), CellText(kind, value));
}

// The missing cells of s in one pass, for a format of known cells whose texts hold no
// separator: the same text the cell-by-cell steps below build, in time linear in its length.
// False when the format needs those steps.
bool TCustomQuennet::AppendMissingCells(std::string& s, const std::string& format) {
  if (format != currentFormat_) return false;  // the separators come from the current format
  // Separator runs at either end of s are rewritten by the steps in ways of their own.
  if (!s.empty() && (IsSep(s.front()) || IsSep(s.back()))) return false;
  const std::vector<TCellType> kinds = CellKinds(format);
  const int total = int(kinds.size());
  const int have = GetTotalCells(s);
  if (have >= total) return true;
  const std::vector<CellSpan> spans = CellSpans(format);
  std::string out = have > 0 ? s.substr(0, std::size_t(CellSpans(s)[std::size_t(have - 1)].end)) : std::string();
  for (int i = have + 1; i <= total; ++i) {
    const TCellType kind = kinds[std::size_t(i - 1)];
    int value = 0;
    if (IsMonthKind(kind)) value = month_;
    else if (IsDayKind(kind)) value = day_;
    else if (IsYearKind(kind)) value = year_;
    else if (IsDayNameKind(kind)) value = WeekdayOf(year_, month_, day_);
    else return false;
    const std::string text = CellText(kind, value);
    if (text.empty() || HasSeparator(text)) return false;
    if (i > 1) {
      const CellSpan& before = spans[std::size_t(i - 2)];
      out.append(format, std::size_t(before.end), std::size_t(spans[std::size_t(i - 1)].start - 1 - before.end));
    }
    out += text;
  }
  s.swap(out);
  return true;
}

void TCustomQuennet::CopyFormat(std::string& s, const std::string& format) {
  if (AppendMissingCells(s, format)) return;
  const int total = GetTotalCells(format);
  // Bounded by the format's cell count: a cell that writes nothing (an unknown one) never
  // becomes a counted cell of s, so "until s has as many cells" alone would not end.
  for (int step = 0; step < total && GetTotalCells(s) < total; ++step) {
    const int have = GetTotalCells(s);
    int p = 0, l = 0;
    // A first cell that holds nothing (a format that begins with a separator, "/dd/mm/yyyy")
    // is passed by its separator, as every later cell is, or the text would never get past it.
    if (have > 0) AdvanceToNextCell(have, s, p, l);
    else if (GetCellType(1, format) == ctUnknown) AdvanceToNextCell(1, s, p, l);
    const int n = GetCellNumber(s, p + 1);
    const TCellType kind = GetCellType(n, format);
    int value = 0;
    if (IsMonthKind(kind)) value = month_;
    else if (IsDayKind(kind)) value = day_;
    else if (IsYearKind(kind)) value = year_;
    else if (IsDayNameKind(kind)) value = WeekdayOf(year_, month_, day_);
    else continue;
    SetCell(n, kind, s, format, value);
  }
}

void TCustomQuennet::AdvanceToNextCell(int i, std::string& s, int& selStart, int& selLength) {
  std::string sep;
  GetSeparator(i, currentFormat_, sep);
  const int cells = int(RawStarts(s).size());
  const int endI = (i >= 1 && i <= cells) ? GetCellEnd(i, s) : int(s.size());
  if (i >= 1 && i + 1 <= cells) {
    const int next = GetCellStart(i + 1, s);
    s.erase(std::size_t(endI), std::size_t(next - 1 - endI));
  }
  s.insert(std::size_t(endI), sep);
  const int len = int(s.size());
  const int st = GetCellStart(i + 1, s);
  selStart = st > 1 ? st - 1 : len;
  selLength = st > len ? 0 : std::max(0, GetCellEnd(i + 1, s) - selStart);
}

// Writes value into every cell of one family of the format except the one being typed.
void TCustomQuennet::WriteFamily(std::string& s, const std::string& format, int value, bool (*family)(TCellType)) {
  const std::vector<TCellType> kinds = CellKinds(format);
  const int total = int(kinds.size());
  bool onePass = true;
  for (int i = 1; i <= total; ++i) {
    const TCellType k = kinds[std::size_t(i - 1)];
    if (!family(k) || i == editingCell_) continue;
    // Once s holds every cell of the format, the rest of the family is written in one pass.
    if (onePass && GetTotalCells(s) >= total) {
      if (ReplaceCells(s, kinds, i, value, family)) return;
      onePass = false;
    }
    SetCell(i, k, s, format, value);
  }
}

// Writes value into the cells of the family from cell `from` on (except the one being typed)
// in one pass, as SetCell would one at a time. s holds every cell; false (s unchanged) when a
// cell's text would hold a separator and so renumber the cells after it.
bool TCustomQuennet::ReplaceCells(std::string& s, const std::vector<TCellType>& kinds, int from, int value,
                                  bool (*family)(TCellType)) {
  std::string texts[ctUnknown + 1];
  for (int k = 0; k < ctUnknown; ++k)
    if (family(TCellType(k))) {
      texts[k] = CellText(TCellType(k), value);
      if (texts[k].empty() || HasSeparator(texts[k])) return false;
    }
  const std::vector<CellSpan> spans = CellSpans(s);
  std::string out;
  out.reserve(s.size() + 16);
  std::size_t copied = 0;
  for (int i = from; i <= int(kinds.size()); ++i) {
    const TCellType k = kinds[std::size_t(i - 1)];
    if (!family(k) || i == editingCell_) continue;
    const CellSpan& c = spans[std::size_t(i - 1)];
    const std::size_t start = std::size_t(c.start - 1);
    out.append(s, copied, start - copied);
    out += texts[k];
    copied = start + std::size_t(std::max(0, c.end - c.start + 1));
  }
  out.append(s, copied, std::string::npos);
  s.swap(out);
  return true;
}

void TCustomQuennet::SetMonthCell(std::string& s, const std::string& format, int value) {
  if (value < 1 || value > 12) return;
  WriteFamily(s, format, value, IsMonthKind);
  ResetDayNameCell(s, format);
}

void TCustomQuennet::SetDayCell(std::string& s, const std::string& format, int value) {
  if (value < 1 || value > 31) return;
  WriteFamily(s, format, value, IsDayKind);
  ResetDayNameCell(s, format);
}

void TCustomQuennet::SetDayNameCell(std::string& s, const std::string& format, int value) {
  if (value < 0 || value > 7) return;
  WriteFamily(s, format, value, IsDayNameKind);
  ResetDayCell(s, format, value);
}

void TCustomQuennet::SetYearCell(std::string& s, const std::string& format, int value) {
  WriteFamily(s, format, value, IsYearKind);
  ResetDayNameCell(s, format);
}

void TCustomQuennet::ResetDayNameCell(std::string& s, const std::string& format) {
  SetDayNameCell(s, format, WeekdayOf(year_, month_, day_));
}

void TCustomQuennet::ResetDayCell(std::string& s, const std::string& format, int weekday) {
  if (dayNameSync_) return;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(dayNameSync_);
  // Only a named weekday moves the date (0 stands for an unknown name).
  if (weekday < 1 || weekday > 7) return;
  const int current = WeekdayOf(year_, month_, day_);
  if (current == 0 || weekday == current) return;
  const TDateTime moved = EncodeDate(year_, month_, day_) + (weekday - current);
  Word y, m, d;
  DecodeDate(moved, y, m, d);
  if (y == 0) return;  // the week runs out of the years 1..9999
  SetYearLow(s, format, y);
  SetMonthLow(s, format, m);
  SetDayLow(s, format, d);
}

void TCustomQuennet::SetDayLow(std::string& s, const std::string& format, Word value) {
  if (value > 31) return;
  if (IsValidDate(year_, month_, value)) date_ = EncodeDate(year_, month_, value);
  day_ = value;
  SetDayCell(s, format, value);
  if (calendar_) calendar_->SetDay(value);
}

void TCustomQuennet::SetMonthLow(std::string& s, const std::string& format, Word value) {
  if (value > 12) return;
  if (IsValidDate(year_, value, day_)) date_ = EncodeDate(year_, value, day_);
  month_ = value;
  SetMonthCell(s, format, value);
  if (calendar_) calendar_->SetMonth(value);
}

void TCustomQuennet::SetYearLow(std::string& s, const std::string& format, Word value) {
  if (IsValidDate(value, month_, day_)) date_ = EncodeDate(value, month_, day_);
  year_ = value;
  SetYearCell(s, format, value);
  if (calendar_) calendar_->SetYear(value);
}

// ---- Date parts and state ---------------------------------------------------------------------
void TCustomQuennet::SetDate(TDateTime value) {
  // A value outside years 1 to 9999 (or no number at all) has no parts to show: refused with
  // the date conversion's error, the control unchanged.
  Word y = 0, m = 0, d = 0;
  if (value > -693594.0 && value < 2958466.0) DecodeDate(value, y, m, d);
  if (y == 0) throw EConvertError("Invalid argument to date encode");
  date_ = value;
  SetYear(y);
  SetMonth(m);
  SetDay(d);
}

void TCustomQuennet::SetDay(Word value) {
  if (value > 31) return;
  std::string s = GetText();
  SetDayLow(s, currentFormat_, value);
  PutText(s);
  SelectAll();
  SetEditing(true);
  SetIsBlank(false);
}

void TCustomQuennet::SetMonth(Word value) {
  if (value > 12) return;
  std::string s = GetText();
  SetMonthLow(s, currentFormat_, value);
  PutText(s);
  SelectAll();
  SetEditing(true);
  SetIsBlank(false);
}

void TCustomQuennet::SetYear(Word value) {
  std::string s = GetText();
  SetYearLow(s, currentFormat_, value);
  PutText(s);
  SelectAll();
  SetEditing(true);
  SetIsBlank(false);
}

void TCustomQuennet::SetIsBlank(bool value) {
  isBlank_ = value;
  if (value) ClearDate();
  SetEditing(true);
}

void TCustomQuennet::ClearDate() {
  date_ = 0;
  hasMonthCell_ = hasDayCell_ = hasYearCell_ = false;
  for (TCellType k : CellKinds(GetCustomEditFormat())) {
    if (IsMonthKind(k)) hasMonthCell_ = true;
    if (IsDayKind(k) || IsDayNameKind(k)) hasDayCell_ = true;
    if (IsYearKind(k)) hasYearCell_ = true;
  }
  if (hasMonthCell_) month_ = 0;
  else if (month_ == 0) month_ = ReturnMonth(Date());
  if (hasDayCell_) day_ = 0;
  else if (day_ == 0) day_ = 1;
  if (hasYearCell_) year_ = 0;
  else if (year_ == 0) year_ = ReturnYear(Date());
  isBlank_ = true;
  PutText("");
}

void TCustomQuennet::SetCurrentFormat(const std::string& format) {
  const Word m = month_, d = day_, y = year_;
  currentFormat_ = format;
  if (isBlank_) return;
  PutText("");
  const bool tracking = editTracking_;
  editTracking_ = false;
  try {
    SetMonth(m);
    SetDay(d);
    SetYear(y);
  } catch (...) {
    editTracking_ = tracking;
    throw;
  }
  editTracking_ = tracking;
}

void TCustomQuennet::BuildText(std::string& s, const std::string& format, Word year, Word month, Word day) {
  // The writers work on the control's parts: borrow them for this text and put them back.
  const Word m = month_, d = day_, y = year_;
  const TDateTime date = date_;
  const std::string current = currentFormat_;
  TDropDownCalendar* calendar = calendar_;
  const bool tracking = editTracking_;
  calendar_ = nullptr;
  editTracking_ = false;
  currentFormat_ = format;
  month_ = month;
  day_ = day;
  year_ = year;
  s.clear();
  try {
    CopyFormat(s, format);
  } catch (...) {
  }
  month_ = m;
  day_ = d;
  year_ = y;
  date_ = date;
  currentFormat_ = current;
  calendar_ = calendar;
  editTracking_ = tracking;
}

// ---- Formats ----------------------------------------------------------------------------------
std::string TCustomQuennet::GetCustomDisplayFormat() {
  switch (displayFormat_) {
    case dfEditFormat: return GetCustomEditFormat();
    case dfWindowsLong: return LongDateFormat;
    case dfWindowsShort: return ShortDateFormat;
    default: return customDisplayFormat_;
  }
}

std::string TCustomQuennet::GetCustomEditFormat() {
  switch (editFormat_) {
    case efWindowsLong: return LongDateFormat;
    case efWindowsShort: return ShortDateFormat;
    default: return customEditFormat_;
  }
}

void TCustomQuennet::SetCustomDisplayFormat(const std::string& s) {
  customDisplayFormat_ = s;
  if (!GetComponentState().Contains(csLoading)) SetDisplayFormat(dfCustom);
}

void TCustomQuennet::SetCustomEditFormat(const std::string& s) {
  customEditFormat_ = s;
  if (!GetComponentState().Contains(csLoading)) SetEditFormat(efCustom);
}

void TCustomQuennet::SetDisplayFormat(TDisplayFormat value) {
  displayFormat_ = value;
  const auto state = GetComponentState();
  if (state.Contains(csLoading) || state.Contains(csDesigning) || !FocusedNow())
    SetCurrentFormat(GetCustomDisplayFormat());
}

void TCustomQuennet::SetEditFormat(TEditFormat value) {
  editFormat_ = value;
  const auto state = GetComponentState();
  const bool runTime = !state.Contains(csLoading) && !state.Contains(csDesigning);
  if (runTime && FocusedNow()) SetCurrentFormat(GetCustomEditFormat());
  else if (displayFormat_ == dfEditFormat) SetCurrentFormat(GetCustomDisplayFormat());
}
