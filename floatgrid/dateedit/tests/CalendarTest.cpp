// The drop-down calendar: its grid of days for every month of 1900-2100 and every start of
// the week against python3's calendar module, opening and placing it at the screen's edges,
// the repeating navigation buttons on virtual time, the ends of the years, picking a day by
// click and by a drag from the edit's button, and screenshots in both locales.
#include "QuennetFixture.h"

#include <vcl/StdCtrls.h>

#include <vcl/Grids.h>

#include <dateedit/DatUtils.h>
#include <gdi/Color.h>
#include <testing/TempRoot.h>

#include <cstdlib>
#include <sstream>

namespace {

class CalendarTest : public QuennetTest {
protected:
  // A shown form with a date edit at x, y holding the date, and its calendar dropped down.
  TQuennet* OpenAt(int formX, int formY, Word y, Word m, Word d, TForm** formOut = nullptr) {
    TForm* form = NewForm(240, 120);
    form->SetBounds(formX, formY, 240, 120);
    TQuennet* edit = NewEdit(form, "MM/DD/YYYY");
    if (y) edit->SetDate(EncodeDate(y, m, d));
    Focus(form, edit);
    ClickButton(edit);
    if (formOut) *formOut = form;
    return edit;
  }
  void ClickButton(TQuennet* edit) {
    TRect c = edit->GetClientRect();
    ClickOn(edit, c.right - edit->GetButtonWidth() / 2, c.bottom / 2);
    D().RunUntilIdle();
  }
  POINT Screen(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen(TPoint{x, y});
    return POINT{p.x, p.y};
  }
  POINT Middle(TControl* c, const TRect& r) { return Screen(c, (r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  POINT DayPoint(TDropDownCalendar* cal, int day) {
    TRect r;
    cal->ReturnDayRect(day, r);
    return Middle(cal, r);
  }
};

TEST_F(CalendarTest, GridsOfEveryMonthAgreeWithPython) {
  testing_support::TempRoot root("calendar");
  const std::string script = root.Work() + "/grid.py";
  testing_support::WriteFile(script, R"PY(
import calendar
for y in range(1900, 2101):
    for m in range(1, 13):
        for sow in range(7):
            weeks = calendar.Calendar((sow + 6) % 7).monthdayscalendar(y, m)
            weeks += [[0] * 7] * (6 - len(weeks))
            print(" ".join(str(d) for w in weeks for d in w))
)PY");
  int status = -1;
  const std::string out = testing_support::RunCommand("python3 '" + script + "'", &status);
  ASSERT_EQ(status, 0) << "python3 is needed: " << out;
  std::istringstream lines(out);
  TDropDownCalendar cal(nullptr);
  int checked = 0;
  for (Word y = 1900; y <= 2100; ++y)
    for (Word m = 1; m <= 12; ++m)
      for (int sow = 0; sow < 7; ++sow) {
        cal.SetYear(y);
        cal.SetMonth(m);
        cal.SetStartOfWeek(TStartOfWeek(sow));
        const int len = DaysInMonthAndYear(m, y);
        std::string mine;
        for (int cell = 0; cell < 42; ++cell) {
          const int n = cell + cal.GetFirstDay();
          mine += (cell ? " " : "") + std::to_string(n >= 1 && n <= len ? n : 0);
        }
        std::string theirs;
        std::getline(lines, theirs);
        ASSERT_EQ(mine, theirs) << y << "-" << m << " start " << sow;
        ++checked;
      }
  EXPECT_EQ(checked, 201 * 12 * 7);
  cal.SetYear(1997);
  cal.SetMonth(9);
  cal.SetStartOfWeek(swSunday);
  EXPECT_EQ(cal.GetFirstDay(), 0);
  cal.SetStartOfWeek(swMonday);
  EXPECT_EQ(cal.GetFirstDay(), 1);
}

TEST_F(CalendarTest, OpensBelowAndMovesAwayFromTheScreensEdges) {
  struct Case {
    int x, y;
    TDropDownAlignVertically v;
    TDropDownAlignHorizontally h;
    bool above, rightAligned;
  } cases[] = {
      {100, 100, daBottom, daLeft, false, false},
      {100, 300, daTop, daLeft, true, false},
      {100, 660, daBottom, daLeft, true, false},   // no room below
      {800, 100, daBottom, daLeft, false, true},   // no room on the right
      {100, 100, daBottom, daRight, false, true},
      {0, 100, daBottom, daRight, false, false},   // right alignment would leave the screen
      {100, 20, daTop, daLeft, false, false},      // no room above
  };
  for (const Case& c : cases) {
    TForm* form = NewForm(240, 120);
    form->SetBounds(c.x, c.y, 240, 120);
    TQuennet* edit = NewEdit(form, "MM/DD/YYYY");
    edit->GetCalendarOptions()->SetAlignVertically(c.v);
    edit->GetCalendarOptions()->SetAlignHorizontally(c.h);
    edit->SetDate(EncodeDate(1997, 9, 10));
    Focus(form, edit);
    ClickButton(edit);
    TDropDownCalendar* cal = edit->Calendar();
    ASSERT_TRUE(cal && cal->GetVisible()) << c.x << "," << c.y;
    RECT r{}, e{};
    GetWindowRect(cal->GetHandle(), &r);
    GetWindowRect(edit->GetHandle(), &e);
    EXPECT_EQ(r.bottom <= e.top, c.above) << c.x << "," << c.y;
    EXPECT_EQ(r.top >= e.bottom - 1, !c.above) << c.x << "," << c.y;
    EXPECT_EQ(r.right == e.right && r.left != e.left, c.rightAligned) << c.x << "," << c.y;
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, 1024);
    EXPECT_EQ(GetFocus(), edit->GetHandle());  // the calendar leaves the keyboard to the edit
    form->Free();
  }
  EXPECT_EQ(log_.dropDowns, 7);
}

// The calendar opened by its button with the edit in each corner of the screen and in a grid
// cell at each edge, on a 1024 x 768 and a 640 x 480 screen: it lies inside the screen.
TEST_F(CalendarTest, OpensInsideTheScreenAtItsCornersAndEdges) {
  enum Place { TopLeft, TopRight, BottomLeft, BottomRight, GridLeft, GridRight, GridTop, GridBottom };
  static const char* names[] = {"top left", "top right", "bottom left", "bottom right",
                                "grid cell at the left edge", "grid cell at the right edge",
                                "grid cell at the top edge", "grid cell at the bottom edge"};
  for (POINT screen : {POINT{1024, 768}, POINT{640, 480}}) {
    while (::Screen->GetCustomFormCount() > 0) ::Screen->GetCustomForms(0)->Free();
    driver_.reset();
    driver_ = std::make_unique<win::TestDriver>(screen.x, screen.y);
    Application->Initialize();
    SetToday(2026, 12, 17);
    for (int p = TopLeft; p <= GridBottom; ++p) {
      SCOPED_TRACE(std::string(names[p]) + ", " + std::to_string(screen.x) + "x" + std::to_string(screen.y));
      const bool right = p == TopRight || p == BottomRight || p == GridRight;
      const bool bottom = p == BottomLeft || p == BottomRight || p == GridBottom;
      const int w = 360, h = 200;
      TForm* form = NewForm(w, h);
      form->SetBounds(right ? screen.x - w : 0, bottom ? screen.y - h : 0, w, h);
      TQuennet* edit = NewEdit(form, "MM/DD/YYYY");
      const TRect client = form->GetClientRect();
      if (p >= GridLeft) {
        auto* grid = new TStringGrid(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetColCount(4);
        grid->SetRowCount(6);
        grid->SetDefaultColWidth(80);  // every cell inside the form
        const TRect cell = grid->CellRect(right ? 3 : 1, bottom ? 5 : 1);
        edit->SetParent(grid);
        edit->SetBounds(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
      } else {
        edit->SetBounds(right ? client.right - edit->GetWidth() - 2 : 2,
                        bottom ? client.bottom - edit->GetHeight() - 2 : 2, edit->GetWidth(), edit->GetHeight());
      }
      edit->SetDate(EncodeDate(1997, 9, 10));
      Focus(form, edit);
      // Opened as the button opens it (at the screen's bottom the taskbar covers the button).
      edit->DropDown(dsUserAction);
      D().RunUntilIdle();
      TDropDownCalendar* cal = edit->Calendar();
      ASSERT_TRUE(cal && cal->GetVisible());
      RECT r{};
      GetWindowRect(cal->GetHandle(), &r);
      EXPECT_GE(r.left, 0) << r.left << ".." << r.right;
      EXPECT_LE(r.right, screen.x) << r.left << ".." << r.right;
      EXPECT_GE(r.top, 0) << r.top << ".." << r.bottom;
      EXPECT_LE(r.bottom, screen.y) << r.top << ".." << r.bottom;
      form->Free();
      D().RunUntilIdle();
    }
  }
}

TEST_F(CalendarTest, AHeldButtonStepsAtOnceAndEvery200Ms) {
  TQuennet* edit = OpenAt(100, 100, 1997, 1, 31);
  TDropDownCalendar* cal = edit->Calendar();
  ASSERT_TRUE(cal);
  D().MoveTo(Middle(cal, cal->GetNextMonthRect()).x, Middle(cal, cal->GetNextMonthRect()).y);
  D().ButtonDown();
  EXPECT_EQ(cal->GetMonth(), 2);
  EXPECT_EQ(edit->GetMonth(), 2);
  D().Advance(1000);
  EXPECT_EQ(cal->GetMonth(), 7);  // 1 at the press + 5 ticks
  D().ButtonUp();
  D().Advance(1000);
  EXPECT_EQ(cal->GetMonth(), 7);
  EXPECT_EQ(cal->GetRepeatTimer(), 0u);
  EXPECT_EQ(edit->GetText(), "07/31/1997");
  // Previous year and previous month, each once.
  D().Click(Middle(cal, cal->GetPrevYearRect()).x, Middle(cal, cal->GetPrevYearRect()).y);
  EXPECT_EQ(cal->GetYear(), 1996);
  for (int i = 0; i < 7; ++i) D().Click(Middle(cal, cal->GetPrevMonthRect()).x, Middle(cal, cal->GetPrevMonthRect()).y);
  EXPECT_EQ(cal->GetMonth(), 12);
  EXPECT_EQ(cal->GetYear(), 1995);
  EXPECT_EQ(edit->GetText(), "12/31/1995");
  EXPECT_TRUE(cal->GetVisible());
}

TEST_F(CalendarTest, TheButtonsStopAtTheEndsOfTheYears) {
  TQuennet* edit = OpenAt(100, 100, 1, 1, 15);
  TDropDownCalendar* cal = edit->Calendar();
  ASSERT_TRUE(cal);
  D().Click(Middle(cal, cal->GetPrevYearRect()).x, Middle(cal, cal->GetPrevYearRect()).y);
  D().Click(Middle(cal, cal->GetPrevMonthRect()).x, Middle(cal, cal->GetPrevMonthRect()).y);
  EXPECT_EQ(cal->GetYear(), 1);
  EXPECT_EQ(cal->GetMonth(), 1);
  EXPECT_EQ(edit->GetDate(), EncodeDate(1, 1, 15));
  edit->SetDate(EncodeDate(9999, 12, 15));
  D().RunUntilIdle();
  EXPECT_EQ(cal->GetYear(), 9999);
  POINT p = Middle(cal, cal->GetNextMonthRect());
  D().MoveTo(p.x, p.y);
  D().ButtonDown();
  D().Advance(600);
  D().ButtonUp();
  D().Click(Middle(cal, cal->GetNextYearRect()).x, Middle(cal, cal->GetNextYearRect()).y);
  EXPECT_EQ(cal->GetYear(), 9999);
  EXPECT_EQ(cal->GetMonth(), 12);
  EXPECT_EQ(edit->GetDate(), EncodeDate(9999, 12, 15));
  edit->SetYear(10000);  // stored, but no date of it is made
  EXPECT_EQ(edit->GetDate(), EncodeDate(9999, 12, 15));
  EXPECT_TRUE(log_.errors.empty());
}

// A date edit made in code (never read from a form) starts blank like one read from a form:
// no text made of zero parts, and its calendar picks the day clicked.
TEST_F(CalendarTest, AnEditMadeInCodeStartsBlankAndItsCalendarPicksDays) {
  TForm* form = NewForm(240, 120);
  form->SetBounds(100, 100, 240, 120);
  auto* edit = new TQuennet(form);
  edit->SetParent(form);
  edit->SetBounds(20, 20, 160, edit->GetHeight());
  edit->SetCustomEditFormat("MM/DD/YYYY");
  EXPECT_TRUE(edit->GetIsBlank());
  EXPECT_EQ(edit->GetText(), "");
  Focus(form, edit);
  EXPECT_EQ(edit->GetText(), "");
  ClickButton(edit);
  TDropDownCalendar* cal = edit->Calendar();
  ASSERT_TRUE(cal);
  POINT p = DayPoint(cal, 16);
  D().Click(p.x, p.y);
  D().RunUntilIdle();
  EXPECT_EQ(edit->Calendar(), nullptr);
  EXPECT_EQ(edit->GetDay(), 16);
  EXPECT_EQ(edit->GetText().substr(3, 2), "16");
}

// Made in code, with no format property set, a date given by the program shows at once in the
// display format, whichever way the display format is chosen, and blank stays empty.
TEST_F(CalendarTest, AnEditMadeInCodeShowsTheDateItIsGiven) {
  struct Case {
    const char* what;
    void (*setup)(TQuennet*);
    const char* text;
  };
  const Case cases[] = {
      {"the short date format", [](TQuennet*) {}, "9/30/2026"},
      {"the long date format", [](TQuennet* e) { e->SetDisplayFormat(dfWindowsLong); }, "Wednesday, September 30, 2026"},
      {"disabled", [](TQuennet* e) { e->SetEnabled(false); }, "9/30/2026"},
      {"button shown when focused", [](TQuennet* e) { e->SetButtonDisplay(bdFocused); }, "9/30/2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm* form = NewForm(240, 120);
    auto* first = new TEdit(form);  // takes the focus when the form shows
    first->SetParent(form);
    first->SetBounds(20, 60, 100, 24);
    auto* edit = new TQuennet(form);
    edit->SetParent(form);
    edit->SetBounds(20, 20, 200, edit->GetHeight());
    c.setup(edit);
    EXPECT_EQ(edit->GetText(), "");
    edit->SetDate(EncodeDate(2026, 9, 30));
    EXPECT_EQ(edit->GetText(), c.text);
    form->Show();
    D().RunUntilIdle();
    EXPECT_EQ(edit->GetText(), c.text);
    form->Free();
  }
}

TEST_F(CalendarTest, ClickingADayPicksItAndClosesTheCalendar) {
  TQuennet* edit = OpenAt(100, 100, 1997, 9, 10);
  TDropDownCalendar* cal = edit->Calendar();
  ASSERT_TRUE(cal);
  POINT p = DayPoint(cal, 23);
  TPoint cp = cal->ScreenToClient(TPoint{p.x, p.y});
  EXPECT_EQ(cal->ReturnDayNum(cp.x, cp.y), 23);
  EXPECT_EQ(WindowFromPoint(p), cal->GetHandle());
  D().Click(p.x, p.y);
  D().RunUntilIdle();
  EXPECT_EQ(edit->Calendar(), nullptr);
  EXPECT_EQ(log_.closeUps, 1);
  EXPECT_EQ(edit->GetDate(), EncodeDate(1997, 9, 23));
  EXPECT_EQ(edit->GetText(), "09/23/1997");
  EXPECT_TRUE(edit->Focused());
  // Pressing the button while the calendar is open closes it.
  ClickButton(edit);
  ASSERT_TRUE(edit->Calendar());
  D().Advance(1000);  // not a double click, which the button ignores
  ClickButton(edit);
  EXPECT_EQ(edit->Calendar(), nullptr);
  // Escape with the calendar open only closes it.
  D().Advance(1000);
  ClickButton(edit);
  ASSERT_TRUE(edit->Calendar());
  D().Type("\x1b");
  EXPECT_EQ(edit->Calendar(), nullptr);
  EXPECT_EQ(edit->GetText(), "09/23/1997");
}

TEST_F(CalendarTest, ADragFromTheButtonPicksTheReleaseDay) {
  TForm* form = NewForm(240, 120);
  TQuennet* edit = NewEdit(form, "MM/DD/YYYY");
  edit->SetDate(EncodeDate(1997, 9, 10));
  Focus(form, edit);
  TRect c = edit->GetClientRect();
  POINT from = Screen(edit, c.right - edit->GetButtonWidth() / 2, c.bottom / 2);
  D().MoveTo(from.x, from.y);
  D().ButtonDown();
  D().RunUntilIdle();
  TDropDownCalendar* cal = edit->Calendar();
  ASSERT_TRUE(cal && cal->GetVisible());
  POINT over = DayPoint(cal, 3), release = DayPoint(cal, 26);
  D().MoveTo(over.x, over.y);
  EXPECT_EQ(edit->GetDay(), 3);
  D().MoveTo(release.x, release.y);
  EXPECT_EQ(edit->GetDay(), 26);
  D().ButtonUp();
  D().RunUntilIdle();
  EXPECT_EQ(edit->Calendar(), nullptr);
  EXPECT_EQ(edit->GetDate(), EncodeDate(1997, 9, 26));
}

TEST_F(CalendarTest, AFormatWithoutDaysLeavesOnlyTheButtons) {
  TForm* form = NewForm(240, 120);
  TQuennet* edit = NewEdit(form, "MM/YY");
  edit->SetMonth(9);
  edit->SetYear(1997);
  Focus(form, edit);
  ClickButton(edit);
  TDropDownCalendar* cal = edit->Calendar();
  ASSERT_TRUE(cal);
  POINT p = DayPoint(cal, 23);
  D().Click(p.x, p.y);
  EXPECT_TRUE(edit->Calendar());  // a click on a day does nothing
  D().Click(Middle(cal, cal->GetNextMonthRect()).x, Middle(cal, cal->GetNextMonthRect()).y);
  EXPECT_EQ(edit->GetText(), "10/97");
}

TEST_F(CalendarTest, OptionsReachTheCalendarAndFontsFollowTheEdit) {
  TForm* form = NewForm(240, 120);
  TQuennet* edit = NewEdit(form, "MM/DD/YYYY");
  TCalendarOptions* o = edit->GetCalendarOptions();
  EXPECT_TRUE(o->GetParentFont());
  TFont big;
  big.SetSize(14);
  o->SetDayFont(&big);
  EXPECT_FALSE(o->GetParentFont());
  o->SetParentFont(true);
  EXPECT_EQ(o->GetDayFont()->GetSize(), edit->GetFont()->GetSize());
  EXPECT_TRUE(o->GetDayHeaderFont()->GetStyle().Contains(fsBold));
  EXPECT_EQ(o->GetSelectedDayFont()->GetColor(), clWhite);
  o->SetShowMonthButtons(false);
  edit->SetDate(EncodeDate(1997, 9, 10));
  Focus(form, edit);
  ClickButton(edit);
  TDropDownCalendar* cal = edit->Calendar();
  ASSERT_TRUE(cal);
  EXPECT_EQ(cal->GetPrevYearRect().left, 5);
  EXPECT_EQ(cal->GetNextYearRect().right, cal->GetWidth() - 7);
}

// Screenshots of the calendar in English and German, looked at and probed: the selected day
// in its colour, the Sunday column in its text colour, and the days of the neighbouring months.
TEST_F(CalendarTest, ScreenshotsInBothLocales) {
  for (const char* locale : {"en_US", "de_DE"}) {
    ASSERT_TRUE(LoadLocaleSettings(locale));
    TForm* form = NewForm(240, 120);
    TQuennet* edit = NewEdit(form, "MM/DD/YYYY");
    TCalendarOptions* o = edit->GetCalendarOptions();
    o->SetNonMonthDays(true);
    o->SetNonMonthDaysColorBK(clYellow);
    o->SetSundayTextColor(clRed);
    o->SetStartOfWeek(std::string(locale) == "de_DE" ? swMonday : swSunday);
    edit->SetDate(EncodeDate(1997, 9, 10));
    Focus(form, edit);
    ClickButton(edit);
    TDropDownCalendar* cal = edit->Calendar();
    ASSERT_TRUE(cal);
    D().RunUntilIdle();
    const char* keep = std::getenv("QUENNET_SCREENSHOTS");
    const std::string file = (keep ? std::string(keep) : Root()) + "/calendar-" + locale + ".png";
    ASSERT_TRUE(D().SaveWindowPng(cal->GetHandle(), file));
    TRect r;
    cal->ReturnDayRect(10, r);  // selected: its inner rectangle is filled with pure blue
    EXPECT_EQ(D().ClientPixel(cal->GetHandle(), r.left + 3, r.top + 3), RGB(0, 0, 255)) << locale;
    cal->ReturnDayRect(cal->GetFirstDay() + 41, r);  // the last cell: a day of October
    EXPECT_EQ(D().ClientPixel(cal->GetHandle(), r.left + 3, r.top + 3), ColorToRGB(clYellow)) << locale;
    // The Sunday column holds red text: the 7th (en: first column, de: last column).
    cal->ReturnDayRect(7, r);
    bool red = false;
    for (int x = r.left; x < r.right && !red; ++x)
      for (int y = r.top; y < r.bottom && !red; ++y) red = D().ClientPixel(cal->GetHandle(), x, y) == RGB(255, 0, 0);
    EXPECT_TRUE(red) << locale;
    form->Free();
    ResetFormatSettings();
  }
}

}  // namespace
