// The drop-down calendar of the date edit and the options that shape it: layout measured
// from the fonts, painting of the button bar, the weekday headers and the 6 x 7 days, and the
// mouse: navigation buttons that step at once and then every 200 ms while held, and days
// picked by press, drag and release.
#include <dateedit/DatEdit.h>

#include <classes/Published.h>
#include <dateedit/DatUtils.h>
#include <gdi/Color.h>
#include <gdi/Draw.h>
#include <gdi/Graphic.h>
#include <rtl/Exceptions.h>
#include <rtl/FormatSettings.h>
#include <rtl/Resources.h>
#include <rtl/Strings.h>
#include <win/Windows.h>

namespace {

// A non-zero id, because repeatTimer_ stores it and doubles as the flag that the timer is running.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatMs = 200;

// The right and bottom edges lie outside, so touching rectangles never both claim a pixel and an
// empty TRect contains no point.
bool Inside(const TRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The order is the index into glyphs_ that PaintButtonBar uses: 0 and 1 for the month buttons, 2
// and 3 for the year buttons.
const char* const kGlyphNames[4] = {"DateEditPrevMonth", "DateEditNextMonth", "DateEditPrevYear",
                                    "DateEditNextYear"};

// Works on a copy of the rectangle, so a caller that fills the interior afterwards must shrink its
// own rectangle by the bevel width.
void FrameBevel(HDC dc, TRect r, TPanelBevel bevel, int width) {
  if (bevel == bvNone || width <= 0) return;
  TColor top = clBtnHighlight, bottom = clBtnShadow;
  if (bevel == bvLowered) std::swap(top, bottom);
  RECT rr{r.left, r.top, r.right, r.bottom};
  Frame3D(dc, rr, ColorToRGB(top), ColorToRGB(bottom), width);
}

// Counts a run of the calendar's own mouse or timer handling, also when an exception passes:
// closing the calendar meanwhile leaves freeing it until the handler has returned.
class TInMouse {
public:
  // A depth rather than a flag: when one handler runs inside another, the count returns to its old
  // value only as the outermost one leaves.
  explicit TInMouse(int& depth) : depth_(depth) { ++depth_; }
  ~TInMouse() { --depth_; }
  TInMouse(const TInMouse&) = delete;
  TInMouse& operator=(const TInMouse&) = delete;

private:
  int& depth_;
};

}  // namespace

// ---- Calendar -------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TDropDownCalendar) {}

BEGIN_MESSAGE_MAP(TDropDownCalendar)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, TWMMouse, WMLButtonDown)
  MESSAGE_HANDLER(WM_MOUSEMOVE, TWMMouse, WMMouseMove)
  MESSAGE_HANDLER(WM_LBUTTONUP, TWMMouse, WMLButtonUp)
  MESSAGE_HANDLER(WM_ERASEBKGND, TWMEraseBkgnd, WMEraseBkgnd)
  MESSAGE_HANDLER(WM_TIMER, TMessage, WMTimer)
END_MESSAGE_MAP

TDropDownCalendar::TDropDownCalendar(TComponent* owner) : TCustomPanel(owner) {
  // Set directly, not through SetMonth and SetYear, so that the first cell is worked out once, by
  // UpdateCalendar at the end of the constructor.
  month_ = ReturnMonth(Date());
  year_ = ReturnYear(Date());
  dateFont_ = new TFont;
  dayFont_ = new TFont;
  dayHeaderFont_ = new TFont;
  dayHeaderFont_->SetStyle(TFontStyles{fsBold});
  selectedDayFont_ = new TFont;
  selectedDayFont_->SetColor(clWhite);
  for (int i = 0; i < 4; ++i) {
    // Allocated before the try, so a failed load still leaves a valid empty bitmap for painting
    // and for the destructor to delete.
    glyphs_[i] = new TBitmap;
    try {
      glyphs_[i]->LoadFromResourceName(HInstance, kGlyphNames[i]);
    } catch (const Exception&) {
      // A missing glyph leaves its button face empty.
    }
  }
  UpdateCalendar();
}

TDropDownCalendar::~TDropDownCalendar() {
  // HandleAllocated is asked first because GetHandle would create a window just to stop a timer.
  if (repeatTimer_ && HandleAllocated()) KillTimer(GetHandle(), kRepeatTimer);
  delete dateFont_;
  delete dayFont_;
  delete dayHeaderFont_;
  delete selectedDayFont_;
  for (TBitmap* b : glyphs_) delete b;
}

void TDropDownCalendar::CreateParams(TCreateParams& params) {
  TCustomPanel::CreateParams(params);
  // An assignment, not an added flag: the class style set by the base is replaced.
  params.WindowClass.style = CS_SAVEBITS;
  // A tool window that never takes the activation (nor the keyboard) from its edit.
  params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  // The window is created hidden, so that CreateWnd can move it to the desktop before it is shown.
  params.Style &= ~DWORD(WS_VISIBLE);
}

void TDropDownCalendar::CreateWnd() {
  TCustomPanel::CreateWnd();
  // With no parent window the calendar can reach beyond the client area of the form. In the
  // designer it stays a normal child.
  if (!GetComponentState().Contains(csDesigning)) ::SetParent(GetHandle(), nullptr);
  // Calls the default window procedure directly with the message; the real keyboard focus does not
  // move.
  CallWindowProc(GetDefWndProc(), GetHandle(), WM_SETFOCUS, 0, 0);
}

// Also false without an edit. It decides whether a day is highlighted, named in the date text, and
// pickable with the mouse.
bool TDropDownCalendar::EditHasDayCell() const { return dateEdit_ && dateEdit_->GetHasDayCell(); }

// day_ may exceed this, for example 31 while February is shown, so code that displays or marks
// day_ compares it with this length first.
int TDropDownCalendar::MonthLength() const { return DaysInMonthAndYear(month_, year_); }

// The space the month bevel takes on each side of the cells. It is 0 for bvNone even when a width
// is set, so the width alone moves nothing.
int TDropDownCalendar::MonthBevelOffset() const { return look_.monthBevel != bvNone ? look_.monthBevelWidth : 0; }

void TDropDownCalendar::InvalidateRectOf(const TRect& r) {
  if (!HandleAllocated()) return;
  RECT rr{r.left, r.top, r.right, r.bottom};
  InvalidateRect(GetHandle(), &rr, FALSE);
}

// ---- Parts ------------------------------------------------------------------------------------
void TDropDownCalendar::SetDate(TDateTime value) {
  // A value outside years 1 to 9999 (or no number at all) has no parts to show: refused with
  // the date conversion's error, the control unchanged.
  Word y = 0, m = 0, d = 0;
  // Day -693593 is 1 January of year 1, and the fraction of a negative date counts away from zero,
  // so -693593.75 is still that day. 2958465 is 31 December 9999. A NaN fails both comparisons and
  // leaves y at 0, which raises the error below.
  if (value > -693594.0 && value < 2958466.0) DecodeDate(value, y, m, d);
  if (y == 0) throw EConvertError("Invalid argument to date encode");
  date_ = value;
  // The setters pass through mixed dates. From 31 January 2024 to 15 February 2023, SetYear gives
  // 31 January 2023, SetMonth meets 31 February and leaves date_ alone, and SetDay completes 15
  // February 2023.
  SetYear(y);
  SetMonth(m);
  SetDay(d);
}

// Finds firstDay_, the day number of the top left cell, counted in the shown month: 1 down to -5,
// where 0 is the last day of the month before. It must run after each change of month, year or
// week start, since painting and hit testing both count from it.
void TDropDownCalendar::UpdateCalendar() {
  if (IsValidDate(year_, month_, 1)) {
    const int w = DayOfWeek(EncodeDate(year_, month_, 1));
    // DayOfWeek gives 1 for Sunday. A month starting on Wednesday (4) has offset 3 in weeks from
    // Sunday, so firstDay_ is -2. One starting on Sunday in weeks from Monday gives -1, which C++
    // leaves negative under %; adding 7 makes it 6.
    const int offset = ((w - 1 - int(startOfWeek_)) % 7 + 7) % 7;
    firstDay_ = 1 - offset;
  } else {
    // Reached for a year above 9999, which SetYear stores; EncodeDate would raise for it.
    firstDay_ = 0;
  }
}

void TDropDownCalendar::SetDay(Word d) {
  // Any day up to 31 is kept, even one the shown month lacks. Day 31 carried from January to
  // February leaves date_ at 31 January, and going on to March makes it 31 March.
  if (d == day_ || d > 31) return;
  if (IsValidDate(year_, month_, d)) {
    TDateTime v;
    if (TryEncodeDate(year_, month_, d, v)) date_ = v;
  }
  day_ = d;
  UpdateCalendar();
  if (HandleAllocated()) Invalidate();
}

void TDropDownCalendar::SetMonth(Word m) {
  // Zero stands for the current month and is replaced before the comparison, so month_ stays
  // within 1..12.
  if (m == 0) m = ReturnMonth(Date());
  if (m == month_ || m > 12) return;
  if (IsValidDate(year_, m, day_)) date_ = EncodeDate(year_, m, day_);
  month_ = m;
  UpdateCalendar();
  if (HandleAllocated()) Invalidate();
}

void TDropDownCalendar::SetYear(Word y) {
  if (y == year_) return;
  // Zero stands for the current year. Callers that count down must therefore stop at 1, or the
  // calendar would jump to today's year.
  if (y == 0) y = ReturnYear(Date());
  if (IsValidDate(y, month_, day_)) date_ = EncodeDate(y, month_, day_);
  year_ = y;
  UpdateCalendar();
  if (HandleAllocated()) Invalidate();
}

void TDropDownCalendar::SetStartOfWeek(TStartOfWeek w) {
  startOfWeek_ = w;
  UpdateCalendar();
  if (HandleAllocated()) Invalidate();
}

void TDropDownCalendar::UpdateEdit() {
  if (!dateEdit_) return;
  // Parts without a cell in the edit are skipped: stepping the year in an edit without a year cell
  // changes only the calendar.
  if (dateEdit_->GetHasDayCell()) dateEdit_->SetDay(day_);
  if (dateEdit_->GetHasMonthCell()) dateEdit_->SetMonth(month_);
  if (dateEdit_->GetHasYearCell()) dateEdit_->SetYear(year_);
}

// ---- Option writers ---------------------------------------------------------------------------
void TDropDownCalendar::SetLook(const TCalendarLook& look) {
  // No layout is done here: the next Paint measures again with the new bevel widths.
  look_ = look;
  if (HandleAllocated()) Invalidate();
}

// The font is copied, so the caller keeps its own object. Null leaves the font as it is and just
// repaints.
#define CALENDAR_FONT_WRITER(Name, field)          \
  void TDropDownCalendar::Set##Name(TFont* v) {    \
    if (v) field->Assign(v);                       \
    if (HandleAllocated()) Invalidate();           \
  }
CALENDAR_FONT_WRITER(DateFont, dateFont_)
CALENDAR_FONT_WRITER(DayFont, dayFont_)
CALENDAR_FONT_WRITER(DayHeaderFont, dayHeaderFont_)
CALENDAR_FONT_WRITER(SelectedDayFont, selectedDayFont_)
#undef CALENDAR_FONT_WRITER

// ---- Layout and painting ----------------------------------------------------------------------
void TDropDownCalendar::ResetSize() {
  // The three routines below only enlarge the control, so it starts from zero to be able to shrink
  // after a change to smaller fonts. With draw false they just measure, in the order of painting,
  // each passing on in y where the next begins.
  SetWidth(0);
  SetHeight(0);
  int y = 4;
  PaintButtonBar(false, y);
  PaintDayHeaders(false, y);
  PaintDayCells(false, y);
}

void TDropDownCalendar::Paint() {
  TCustomPanel::Paint();
  int y = 4;
  // Lays out again as well as draws, because ResetSize may have widened the control after the
  // button rectangles were set.
  PaintButtonBar(true, y);
  PaintDayHeaders(true, y);
  PaintDayCells(true, y);
}

// With a text height of 13 and a sample width of 100, h is 18 and the least width 100 + 108 + 22 =
// 230. The month buttons then span 5..23 and 205..223, the year buttons 23..59 and 169..205, and
// the date 65..165 between them.
void TDropDownCalendar::PaintButtonBar(bool draw, int& y) {
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(dateFont_);
  // Measured from a fixed long sample, not the current date, so that the bar keeps its size while
  // the user steps through the months.
  const int h = canvas->TextHeight("September 99, 9999") + 5;
  const int w = canvas->TextWidth("September 99, 9999");
  if (GetWidth() < w + 6 * h + 22) SetWidth(w + 6 * h + 22);
  if (GetHeight() < y + h) SetHeight(y + h);
  const int width = GetWidth();
  int c = 0;
  // Cleared first, so that hidden buttons have empty rectangles.
  prevMonthRect_ = nextMonthRect_ = prevYearRect_ = nextYearRect_ = TRect{};
  if (look_.showMonthButtons) {
    prevMonthRect_ = TRect{5, y, h + 5, y + h - 2};
    nextMonthRect_ = TRect{width - 7 - h, y, width - 7, y + h - 2};
    // Moves the year buttons inward by one month button; without month buttons they take the outer
    // places.
    c = h;
  }
  if (look_.showYearButtons) {
    prevYearRect_ = TRect{c + 5, y, c + 2 * h + 5, y + h - 2};
    nextYearRect_ = TRect{width - 7 - 2 * h - c, y, width - 7 - c, y + h - 2};
  }
  // The edit draws the buttons, so without one they are laid out but not painted.
  if (draw && dateEdit_) {
    if (look_.showMonthButtons) {
      dateEdit_->DrawButton(prevMonthRect_, canvas, glyphs_[0], clBlack, true, prevMonthPressed_);
      dateEdit_->DrawButton(nextMonthRect_, canvas, glyphs_[1], clBlack, true, nextMonthPressed_);
    }
    if (look_.showYearButtons) {
      dateEdit_->DrawButton(prevYearRect_, canvas, glyphs_[2], clBlack, true, prevYearPressed_);
      dateEdit_->DrawButton(nextYearRect_, canvas, glyphs_[3], clBlack, true, nextYearPressed_);
    }
  }
  dateRect_ = TRect{width / 2 - w / 2, y, width / 2 - w / 2 + w, y + h};
  if (draw) PaintDate();
  y += h;
}

void TDropDownCalendar::PaintDate() {
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(dateFont_);
  std::string text;
  if (month_ >= 1 && month_ <= 12) text = LongMonthNames[month_ - 1] + " ";
  // The day is left out when the edit has no day cell or the month is too short: day 31 in
  // February 2024 shows "February 2024".
  if (EditHasDayCell() && day_ >= 1 && day_ <= MonthLength()) text += IntToStr(day_) + ", ";
  text += IntToStr(year_);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(GetColor());
  // Wipes the previous text, as the new one may be shorter and is drawn transparently.
  canvas->FillRect(dateRect_);
  const int tw = canvas->TextWidth(text);
  SetBkMode(canvas->GetHandle(), TRANSPARENT);
  canvas->TextOut(dateRect_.left + (dateRect_.right - dateRect_.left) / 2 - tw / 2, dateRect_.top + 1, text);
}

void TDropDownCalendar::AdjustColors(TPanelBevel bevel, TColor& top, TColor& bottom) {
  top = clBtnHighlight;
  bottom = clBtnShadow;
  if (bevel == bvLowered) std::swap(top, bottom);
}

void TDropDownCalendar::PaintDayHeaders(bool draw, int& y) {
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(dayHeaderFont_);
  const int mb = MonthBevelOffset();
  // The +6 rounds the division up, so seven cells fill the width. At width 232 without a month
  // bevel, (219 + 6) / 7 is 32, and the line after next widens the control to 237. At 237 the
  // result is again 32, so the layout settles.
  const int cellW = std::max(canvas->TextWidth("We") + 10, (GetWidth() - 2 * mb - 13 + 6) / 7);
  const int hh = canvas->TextHeight("We") + 6;
  if (GetWidth() < 7 * cellW + 13 + 2 * mb) SetWidth(7 * cellW + 13 + 2 * mb);
  if (GetHeight() < y + hh + 7) SetHeight(y + hh + 7);
  if (draw) {
    TRect band{5, y, 7 * cellW + 6 + 2 * mb, y + hh};
    HDC dc = canvas->GetHandle();
    TRect inner = band;
    if (look_.dayHeaderBevel != bvNone) {
      FrameBevel(dc, band, look_.dayHeaderBevel, look_.dayHeaderBevelWidth);
      // The fill must stay inside the bevel just drawn, or it would paint over it.
      inner = TRect{band.left + look_.dayHeaderBevelWidth, band.top + look_.dayHeaderBevelWidth,
                    band.right - look_.dayHeaderBevelWidth, band.bottom - look_.dayHeaderBevelWidth};
    }
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(look_.dayHeaderColor);
    canvas->FillRect(inner);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 1; i <= 7; ++i) {
      const int x = cellW * (i - 1) + mb + 5;
      // Turns column i into a weekday number with Sunday as 1. With weeks from Monday (1), column
      // 1 gives 2 and column 7 gives 7 % 7 + 1 = 1, Sunday.
      const int weekday = (i + int(startOfWeek_) - 1) % 7 + 1;
      const std::string name = ShortDayNames[weekday - 1].substr(0, 2);
      TColor colour = dayHeaderFont_->GetColor();
      if (weekday == 1) colour = look_.sundayTextColor;
      else if (weekday == 7) colour = look_.saturdayTextColor;
      canvas->GetFont()->SetColor(colour);
      canvas->TextOut(x + cellW / 2 - canvas->TextWidth(name) / 2, y + 3, name);
    }
  }
  y += hh + 1;
}

void TDropDownCalendar::PaintDayCells(bool draw, int& y) {
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(dayFont_);
  const int mb = MonthBevelOffset();
  // The header's formula, measured with the day font. Once the width has settled both yield the
  // same cell width, which keeps the headers above their columns.
  const int cellW = std::max(canvas->TextWidth("We") + 10, (GetWidth() - 2 * mb - 13 + 6) / 7);
  const int cellH = canvas->TextHeight("9") + 6;
  if (GetWidth() < 7 * cellW + 13 + 2 * mb) SetWidth(7 * cellW + 13 + 2 * mb);
  // Room for six rows whatever the month: at most 6 leading cells and 31 days make 37, which five
  // rows cannot hold. The calendar thus keeps its height while stepping.
  if (GetHeight() < y + 6 * cellH + 8 + 2 * mb) SetHeight(y + 6 * cellH + 8 + 2 * mb);
  daysRect_ = TRect{5, y, 7 * cellW + 6 + 2 * mb, y + 6 * cellH + 1 + 2 * mb};
  // The cell position and size are kept for PaintDay, ReturnDayNum and ReturnDayRect, so a layout
  // must have run before any of them.
  cellsTop_ = y;
  cellWidth_ = cellW;
  cellHeight_ = cellH;
  if (draw) {
    if (look_.monthBevel != bvNone) FrameBevel(canvas->GetHandle(), daysRect_, look_.monthBevel, look_.monthBevelWidth);
    const int len = MonthLength();
    if (look_.nonMonthDays)
      for (int d = firstDay_; d < firstDay_ + 42; ++d)
        if (d < 1 || d > len) PaintDay(d);
    for (int d = 1; d <= len; ++d) PaintDay(d);
    // Painted a second time because cells overlap by one pixel: later neighbours have drawn over
    // the right and bottom edges of the selected frame.
    if (day_ >= 1 && day_ <= len) PaintDay(day_);
  }
  y += 6 * cellH + 2 * mb + 8;
}

// Paints one cell. d counts from the first of the shown month, so 0 and below belong to the month
// before and values above the length to the next. It must not lie below firstDay_, or the column
// and row come out negative.
void TDropDownCalendar::PaintDay(int d) {
  TCanvas* canvas = GetCanvas();
  HDC dc = canvas->GetHandle();
  canvas->SetFont(dayFont_);
  // Colours change below by kind of day; they are restored at the end so that they do not leak
  // into later drawing on this canvas.
  const TColor savedBrush = canvas->GetBrush()->GetColor(), savedFont = canvas->GetFont()->GetColor();
  const int mb = MonthBevelOffset();
  // With firstDay_ at -2, day 5 is 7 cells on: column 0 of row 1.
  const int k = (d - firstDay_) % 7, q = (d - firstDay_) / 7;
  const int x = k * cellWidth_, top = q * cellHeight_ + cellsTop_;
  const int len = MonthLength();
  int shown = d;
  bool nonMonth = false;
  if (d < 1) {
    nonMonth = true;
    // Counts back from the end of the month before: in March 2024, d = -2 shows 29 - 2 = 27.
    // January looks to December of the previous year.
    shown = d + DaysInMonthAndYear(month_ == 1 ? 12 : Word(month_ - 1), month_ == 1 ? Word(year_ - 1) : year_);
  } else if (d > len) {
    nonMonth = true;
    shown = d - len;
  }
  const bool selected = !nonMonth && EditHasDayCell() && d == day_;
  // One pixel wider and higher than the cell step, so that neighbours share their border line.
  const TRect outer{x + 5 + mb, top + mb, x + 5 + cellWidth_ + 1 + mb, top + cellHeight_ + 1 + mb};
  const TBorderStyle border = selected ? look_.selectedDayBorderStyle : look_.dayBorderStyle;
  canvas->GetBrush()->SetStyle(bsSolid);
  // A single border wins over the other cases. Otherwise the frame takes the colour of the cell
  // and vanishes into it, except that a bevelled selected or neighbouring-month day leaves it
  // undrawn.
  if (border == bsSingle) {
    canvas->GetBrush()->SetColor(clWindowFrame);
    canvas->FrameRect(outer);
  } else if (nonMonth && look_.nonMonthDays) {
    if (look_.nonMonthDaysBevel == bvNone) {
      canvas->GetBrush()->SetColor(look_.nonMonthDaysColorBK);
      canvas->FrameRect(outer);
    }
  } else if (selected) {
    if (look_.selectedDayBevel == bvNone) {
      canvas->GetBrush()->SetColor(look_.selectedDayColor);
      canvas->FrameRect(outer);
    }
  } else if (!nonMonth) {
    canvas->GetBrush()->SetColor(look_.dayColor);
    canvas->FrameRect(outer);
  }
  TRect inner{x + 6 + mb, top + 1 + mb, x + 5 + cellWidth_ + mb, top + cellHeight_ + mb};
  // The ordinary day's bevel is the starting point; a selected day or one from a neighbouring
  // month replaces both style and width.
  TPanelBevel bevel = look_.dayBevel;
  int bw = look_.dayBevelWidth;
  if (selected) {
    bevel = look_.selectedDayBevel;
    bw = look_.selectedDayBevelWidth;
  } else if (nonMonth && look_.nonMonthDays) {
    bevel = look_.nonMonthDaysBevel;
    bw = look_.nonMonthDaysBevelWidth;
  }
  if (bevel != bvNone) {
    FrameBevel(dc, inner, bevel, bw);
    inner = TRect{inner.left + bw, inner.top + bw, inner.right - bw, inner.bottom - bw};
  }
  if (selected) {
    canvas->GetBrush()->SetColor(look_.selectedDayColor);
    canvas->SetFont(selectedDayFont_);
  } else if (nonMonth) {
    canvas->GetBrush()->SetColor(look_.nonMonthDaysColorBK);
    canvas->GetFont()->SetColor(look_.nonMonthDaysColorText);
  } else {
    canvas->GetBrush()->SetColor(look_.dayColor);
    // The weekday follows from the column: with weeks from Monday (1), column 5 gives 6 % 7 + 1 =
    // 7, Saturday.
    const int weekday = (k + int(startOfWeek_)) % 7 + 1;
    if (weekday == 1) canvas->GetFont()->SetColor(look_.sundayTextColor);
    else if (weekday == 7) canvas->GetFont()->SetColor(look_.saturdayTextColor);
    else canvas->GetFont()->SetColor(dayFont_->GetColor());
  }
  if (look_.nonMonthDays || !nonMonth) {
    canvas->FillRect(inner);
    const std::string text = IntToStr(shown);
    SetBkMode(dc, TRANSPARENT);
    canvas->TextOut(x + 5 + mb + cellWidth_ / 2 - canvas->TextWidth(text) / 2,
                    top + mb + cellHeight_ / 2 - canvas->TextHeight(text) / 2, text);
  }
  canvas->GetBrush()->SetColor(savedBrush);
  canvas->GetFont()->SetColor(savedFont);
}

// With firstDay_ at -2, column 1 of row 2 gives 7 + 1 - 2 - 1 = 5. Days of neighbouring months
// come back as numbers below 1 or above the month's length, and a miss as 0, so the caller must
// check the range.
int TDropDownCalendar::ReturnDayNum(int x, int y) const {
  for (int c = 1; c <= 7; ++c)
    for (int r = 1; r <= 6; ++r) {
      const TRect cell{(c - 1) * cellWidth_ + 5, cellsTop_ + (r - 1) * cellHeight_, (c - 1) * cellWidth_ + 4 + cellWidth_,
                       cellsTop_ + r * cellHeight_};
      if (Inside(cell, x, y)) return 7 * (r - 1) + c + firstDay_ - 1;
    }
  return 0;
}

// Repeats the outer rectangle of PaintDay; the two must change together.
void TDropDownCalendar::ReturnDayRect(int d, TRect& r) const {
  const int mb = MonthBevelOffset();
  const int k = (d - firstDay_) % 7, q = (d - firstDay_) / 7;
  const int x = k * cellWidth_, top = q * cellHeight_ + cellsTop_;
  r = TRect{x + 5 + mb, top + mb, x + 5 + cellWidth_ + 1 + mb, top + cellHeight_ + 1 + mb};
}

// ---- Mouse ------------------------------------------------------------------------------------
void TDropDownCalendar::StepPressed() {
  // The years end at 1 and 9999: a step beyond them does nothing.
  if (prevMonthPressed_ && !(month_ == 1 && year_ <= 1)) {
    // The year goes first, then the month: January 2000 becomes January 1999, then December 1999.
    // day_ is not lowered for shorter months.
    if (month_ <= 1) {
      SetYear(Word(year_ - 1));
      SetMonth(12);
    } else {
      SetMonth(Word(month_ - 1));
    }
  }
  if (nextMonthPressed_ && !(month_ == 12 && year_ >= 9999)) {
    if (month_ >= 12) {
      SetYear(Word(year_ + 1));
      SetMonth(1);
    } else {
      SetMonth(Word(month_ + 1));
    }
  }
  // Stopping at 1 also keeps 0 from SetYear, which would take it for the current year.
  if (prevYearPressed_ && year_ > 1) SetYear(Word(year_ - 1));
  if (nextYearPressed_ && year_ < 9999) SetYear(Word(year_ + 1));
}

// Sets each button's pressed state from the mouse position, steps on entering a button, and runs
// the repeat timer while one is pressed. The result tells whether a state changed, not whether the
// mouse is on a button; on a fresh press, with none pressed yet, the two are the same.
bool TDropDownCalendar::TrackButton(int x, int y) {
  bool changed = false;
  auto track = [&](const TRect& r, bool& flag) {
    const bool inside = Inside(r, x, y);
    // Moving about within a pressed button ends here, so it causes no further step; repeats come
    // from the timer.
    if (inside == flag) return false;
    flag = inside;
    InvalidateRectOf(r);
    changed = true;
    return inside;
  };
  // Each button steps once when it becomes pressed.
  auto stepOnly = [&](bool& flag) {
    // Buttons are tracked in turn, so on a jump from next month straight to previous month the old
    // flag is still set when the new one steps. Stepping with both set would go back and forth
    // again. The others are cleared for the step and then restored for their own tracking.
    const bool pm = prevMonthPressed_, nm = nextMonthPressed_, py = prevYearPressed_, ny = nextYearPressed_;
    prevMonthPressed_ = nextMonthPressed_ = prevYearPressed_ = nextYearPressed_ = false;
    flag = true;
    StepPressed();
    prevMonthPressed_ = pm;
    nextMonthPressed_ = nm;
    prevYearPressed_ = py;
    nextYearPressed_ = ny;
  };
  if (look_.showMonthButtons) {
    if (track(prevMonthRect_, prevMonthPressed_)) stepOnly(prevMonthPressed_);
    if (track(nextMonthRect_, nextMonthPressed_)) stepOnly(nextMonthPressed_);
  }
  if (look_.showYearButtons) {
    if (track(prevYearRect_, prevYearPressed_)) stepOnly(prevYearPressed_);
    if (track(nextYearRect_, nextYearPressed_)) stepOnly(nextYearPressed_);
  }
  const bool any = prevMonthPressed_ || nextMonthPressed_ || prevYearPressed_ || nextYearPressed_;
  if (any) {
    UpdateEdit();
    if (HandleAllocated()) {
      // Setting the timer again under the same id restarts its interval, so there is no need to
      // ask whether it already runs.
      SetTimer(GetHandle(), kRepeatTimer, kRepeatMs, nullptr);
      repeatTimer_ = kRepeatTimer;
    }
  } else if (repeatTimer_) {
    if (HandleAllocated()) KillTimer(GetHandle(), kRepeatTimer);
    repeatTimer_ = 0;
  }
  return changed;
}

bool TDropDownCalendar::TrackDay(int x, int y) {
  const int d = ReturnDayNum(x, y);
  // Refuses the 0 of a miss and the days of neighbouring months; during a drag the last valid day
  // then stays selected.
  if (d < 1 || d > MonthLength()) return false;
  SetDay(Word(d));
  UpdateEdit();
  return true;
}

void TDropDownCalendar::StopButtonTracking() {
  // This point lies in no button, so every shown button is released and repainted, and nothing
  // steps.
  TrackButton(-1, -1);
  if (repeatTimer_ && HandleAllocated()) KillTimer(GetHandle(), kRepeatTimer);
  repeatTimer_ = 0;
  buttonTracking_ = false;
  // Released only if this window holds the capture, so that another window's capture is not taken
  // away.
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
}

void TDropDownCalendar::StopDayTracking() {
  dayTracking_ = false;
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
}

void TDropDownCalendar::WMLButtonDown(TWMMouse& message) {
  TInMouse inMouse(inMouse_);
  // Buttons are tried before days. The capture then brings moves and the release here even from
  // outside the window, without which a drag could not end properly.
  if (TrackButton(message.XPos(), message.YPos())) {
    SetCapture(GetHandle());
    buttonTracking_ = true;
  } else if (EditHasDayCell() && TrackDay(message.XPos(), message.YPos())) {
    SetCapture(GetHandle());
    dayTracking_ = true;
  } else {
    INHERITED_MESSAGE(message);
  }
}

void TDropDownCalendar::WMMouseMove(TWMMouse& message) {
  TInMouse inMouse(inMouse_);
  // The press decides the mode: a drag begun on a button never picks a day, and one begun on a day
  // never presses a button.
  if (buttonTracking_) TrackButton(message.XPos(), message.YPos());
  else if (dayTracking_) TrackDay(message.XPos(), message.YPos());
  else INHERITED_MESSAGE(message);
}

void TDropDownCalendar::WMLButtonUp(TWMMouse& message) {
  TInMouse inMouse(inMouse_);
  if (buttonTracking_) {
    StopButtonTracking();
  } else if (dayTracking_) {
    // The capture is given up before closing. Releasing a button leaves the calendar open, while
    // ending a day drag closes it, even when the mouse is no longer over a day.
    StopDayTracking();
    // Closing frees the calendar only after this handler has returned.
    if (dateEdit_) dateEdit_->CloseUp();
  } else {
    INHERITED_MESSAGE(message);
  }
}

// Reports the background as erased, since Paint covers it; erasing first would flicker.
void TDropDownCalendar::WMEraseBkgnd(TWMEraseBkgnd& message) { message.Result = 1; }

void TDropDownCalendar::WMTimer(TMessage& message) {
  if (message.WParam != kRepeatTimer) return;
  TInMouse inMouse(inMouse_);
  // Steps whichever button is still pressed; dragging off the button has already stopped the timer
  // in TrackButton.
  StepPressed();
  UpdateEdit();
}

// ---- Options ----------------------------------------------------------------------------------
IMPLEMENT_CLASS(TCalendarOptions) {
  using O = TCalendarOptions;
  // The last argument is the default, and a property equal to it is not saved with the form. It
  // must therefore match the initial value of the option, or a form would load with another value
  // than it was saved with.
  Published<&O::GetAlignHorizontally, &O::SetAlignHorizontally>("AlignHorizontally", daLeft);
  Published<&O::GetAlignVertically, &O::SetAlignVertically>("AlignVertically", daBottom);
  Published<&O::GetColor, &O::SetColor>("Color", clBtnFace).Type(TypeInfo_TColor());
  Published<&O::GetCtl3D, &O::SetCtl3D>("Ctl3D", true);
  Published<&O::GetCursor, &O::SetCursor>("Cursor", crDefault).Type(TypeInfo_TCursor());
  // A font has no simple default value, so IsFontStored decides whether it is saved.
  Published<&O::GetDateFont, &O::SetDateFont>("DateFont").Stored<&O::IsFontStored>();
  Published<&O::GetDayBevel, &O::SetDayBevel>("DayBevel", bvNone);
  Published<&O::GetDayBevelWidth, &O::SetDayBevelWidth>("DayBevelWidth", 1);
  Published<&O::GetDayBorderStyle, &O::SetDayBorderStyle>("DayBorderStyle", bsNone);
  Published<&O::GetDayColor, &O::SetDayColor>("DayColor", clBtnFace).Type(TypeInfo_TColor());
  Published<&O::GetDayFont, &O::SetDayFont>("DayFont").Stored<&O::IsFontStored>();
  Published<&O::GetDayHeaderBevel, &O::SetDayHeaderBevel>("DayHeaderBevel", bvRaised);
  Published<&O::GetDayHeaderBevelWidth, &O::SetDayHeaderBevelWidth>("DayHeaderBevelWidth", 1);
  Published<&O::GetDayHeaderColor, &O::SetDayHeaderColor>("DayHeaderColor", clBtnFace).Type(TypeInfo_TColor());
  Published<&O::GetDayHeaderFont, &O::SetDayHeaderFont>("DayHeaderFont").Stored<&O::IsFontStored>();
  Published<&O::GetParentColor, &O::SetParentColor>("ParentColor", false);
  Published<&O::GetParentCtl3D, &O::SetParentCtl3D>("ParentCtl3D", true);
  Published<&O::GetParentFont, &O::SetParentFont>("ParentFont", true);
  Published<&O::GetMonthBevel, &O::SetMonthBevel>("MonthBevel", bvNone);
  Published<&O::GetMonthBevelWidth, &O::SetMonthBevelWidth>("MonthBevelWidth", 1);
  Published<&O::GetNonMonthDays, &O::SetNonMonthDays>("NonMonthDays", false);
  Published<&O::GetNonMonthDaysBevel, &O::SetNonMonthDaysBevel>("NonMonthDaysBevel", bvNone);
  Published<&O::GetNonMonthDaysBevelWidth, &O::SetNonMonthDaysBevelWidth>("NonMonthDaysBevelWidth", 1);
  Published<&O::GetNonMonthDaysColorBK, &O::SetNonMonthDaysColorBK>("NonMonthDaysColorBK", clBtnFace).Type(TypeInfo_TColor());
  Published<&O::GetNonMonthDaysColorText, &O::SetNonMonthDaysColorText>("NonMonthDaysColorText", clBlack).Type(TypeInfo_TColor());
  Published<&O::GetSaturdayTextColor, &O::SetSaturdayTextColor>("SaturdayTextColor", clBlack).Type(TypeInfo_TColor());
  Published<&O::GetSelectedDayBevel, &O::SetSelectedDayBevel>("SelectedDayBevel", bvRaised);
  Published<&O::GetSelectedDayBevelWidth, &O::SetSelectedDayBevelWidth>("SelectedDayBevelWidth", 1);
  Published<&O::GetSelectedDayBorderStyle, &O::SetSelectedDayBorderStyle>("SelectedDayBorderStyle", bsSingle);
  Published<&O::GetSelectedDayColor, &O::SetSelectedDayColor>("SelectedDayColor", TColor(16711680)).Type(TypeInfo_TColor());
  Published<&O::GetSelectedDayFont, &O::SetSelectedDayFont>("SelectedDayFont").Stored<&O::IsFontStored>();
  Published<&O::GetShowMonthButtons, &O::SetShowMonthButtons>("ShowMonthButtons", true);
  Published<&O::GetShowYearButtons, &O::SetShowYearButtons>("ShowYearButtons", true);
  Published<&O::GetStartOfWeek, &O::SetStartOfWeek>("StartOfWeek", swSunday);
  Published<&O::GetSundayTextColor, &O::SetSundayTextColor>("SundayTextColor", clBlack).Type(TypeInfo_TColor());
}

TCalendarOptions::TCalendarOptions(TCustomQuennet* dateEdit)
    : TDropDownLook(dateEdit, clBtnFace), dateEdit_(dateEdit) {
  dateFont_ = new TFont;
  dayFont_ = new TFont;
  dayHeaderFont_ = new TFont;
  dayHeaderFont_->SetStyle(TFontStyles{fsBold});
  selectedDayFont_ = new TFont;
  selectedDayFont_->SetColor(clWhite);
  // Connected last, so that the bold style and white colour set above do not count as changes by
  // the user.
  for (TFont* f : {dateFont_, dayFont_, dayHeaderFont_, selectedDayFont_}) f->OnChange = {this, &TCalendarOptions::FontChanged};
}

TCalendarOptions::~TCalendarOptions() {
  delete dateFont_;
  delete dayFont_;
  delete dayHeaderFont_;
  delete selectedDayFont_;
}

// Null while the edit has no calendar. The writers then just store the value, and
// IniTDropDownCalendar hands it over later.
TDropDownCalendar* TCalendarOptions::Cal() const { return dateEdit_ ? dateEdit_->Calendar() : nullptr; }

// Writes one setter for each entry of the look list. The initial value goes unused here but must
// be accepted, as the list passes it. An existing calendar receives the whole look, not the single
// member.
#define OPTION_WRITER(Name, Type, member, initial) \
  void TCalendarOptions::Set##Name(Type v) {       \
    look_.member = v;                              \
    if (TDropDownCalendar* c = Cal()) c->SetLook(look_); \
  }
QUENNET_CALENDAR_LOOK(OPTION_WRITER)
#undef OPTION_WRITER

void TCalendarOptions::SetStartOfWeek(TStartOfWeek v) {
  startOfWeek_ = v;
  // Kept apart from the look because it moves the first cell, which the calendar's own setter
  // recalculates.
  if (TDropDownCalendar* c = Cal()) c->SetStartOfWeek(v);
}

// A font writer copies the font (which turns ParentFont off through FontChanged).
#define OPTION_FONT_WRITER(Name, field)            \
  void TCalendarOptions::Set##Name(TFont* v) {     \
    if (v) field->Assign(v);                       \
    if (TDropDownCalendar* c = Cal()) c->Set##Name(field); \
  }
// Null keeps the stored font, which is then handed to the calendar again.
OPTION_FONT_WRITER(DateFont, dateFont_)
OPTION_FONT_WRITER(DayFont, dayFont_)
OPTION_FONT_WRITER(DayHeaderFont, dayHeaderFont_)
OPTION_FONT_WRITER(SelectedDayFont, selectedDayFont_)
#undef OPTION_FONT_WRITER

// The calendar shows a 3D look by its bevels, and keeps its own flat border.
void TCalendarOptions::ShowCtl3D(TWinControl* window, bool value) {
  // The cast is unchecked, so the window must be the drop-down calendar.
  auto* calendar = static_cast<TDropDownCalendar*>(window);
  calendar->SetBevelInner(value ? bvRaised : bvNone);
  calendar->SetBevelOuter(value ? bvRaised : bvNone);
}

// The parent's value is ignored; the bevels follow the option's own ctl3D_.
void TCalendarOptions::ShowParentCtl3D(TWinControl* window, bool) { ShowCtl3D(window, ctl3D_); }

void TCalendarOptions::CopyEditFont(TCustomQuennet* edit, TFont* date, TFont* day, TFont* header, TFont* selected) {
  // Assign copies style and colour too, so the bold header and the white selected day must be set
  // after it. Bold is added to the style, which keeps, say, an italic edit font italic.
  for (TFont* f : {date, day, header, selected}) f->Assign(edit->GetFont());
  header->SetStyle(header->GetStyle() + TFontStyles{fsBold});
  selected->SetColor(clWhite);
}

void TCalendarOptions::TakeEditFont() {
  // Overwrites the stored option fonts, whose change events fire; ShowEditFont writes to the
  // calendar's fonts alone.
  CopyEditFont(dateEdit_, dateFont_, dayFont_, dayHeaderFont_, selectedDayFont_);
}

void TCalendarOptions::ShowEditFont(TWinControl* window) {
  auto* c = static_cast<TDropDownCalendar*>(window);
  CopyEditFont(dateEdit_, c->dateFont_, c->dayFont_, c->dayHeaderFont_, c->selectedDayFont_);
}

void TCalendarOptions::IniTDropDownCalendar() {
  if (TDropDownCalendar* c = Cal()) {
    c->SetBorderStyle(bsSingle);
    c->SetCtl3D(false);
    // The day may come before its month, since SetDay keeps any day up to 31. For 31 March 2023
    // opened in February, day 31 is stored, SetMonth makes it 31 March of this year, and SetYear
    // completes the date. A month or year of 0 turns into the current one.
    c->SetDay(dateEdit_->GetDay());
    c->SetMonth(dateEdit_->GetMonth());
    c->SetYear(dateEdit_->GetYear());
    // The setters copy, so the calendar and the options each own and delete their own fonts.
    c->SetDateFont(dateFont_);
    c->SetDayFont(dayFont_);
    c->SetDayHeaderFont(dayHeaderFont_);
    c->SetSelectedDayFont(selectedDayFont_);
    c->SetLook(look_);
    c->SetColor(GetColor());
    c->SetCursor(GetCursor());
    c->SetStartOfWeek(startOfWeek_);
    ShowCtl3D(c, ctl3D_);
  }
  // Runs after the options' own values have been handed over, so that these do not overwrite what
  // it applies.
  ApplyParentFlags();
}
