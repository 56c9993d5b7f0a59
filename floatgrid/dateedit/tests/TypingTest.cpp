// Typing into the date edit on a form, as a person would: keystroke tables ending in text,
// selection, parts and date (the dates checked with GNU date), refused keys with their beeps,
// name completion in English and German, the weekday cell, moving between cells, deleting,
// read-only controls, and the check on exit with OnBadDate and undo.
#include "QuennetFixture.h"

#include <dateedit/DatUtils.h>
#include <rtl/CodePage.h>
#include <testing/TempRoot.h>
#include <vcl/StdCtrls.h>

#include <cstdlib>
#include <functional>

namespace {

// The day number of an ISO date as GNU date computes it.
double GnuSerial(const std::string& iso) {
  int status = -1;
  const std::string out = testing_support::RunCommand("date -u -d '" + iso + "' +%s", &status);
  EXPECT_EQ(status, 0) << "GNU date (coreutils) is needed: " << out;
  return double(std::stoll(out) / 86400 + 25569);
}

class TypingTest : public QuennetTest {
protected:
  struct Step {
    const char* keys;
    const char* text;
    int selStart, selLength;
    Word month, day, year;
  };
  void Run(TQuennet* edit, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      D().Type(s.keys);
      EXPECT_EQ(edit->GetText(), s.text) << "after " << s.keys;
      EXPECT_EQ(edit->GetSelStart(), s.selStart) << "after " << s.keys;
      EXPECT_EQ(edit->GetSelLength(), s.selLength) << "after " << s.keys;
      EXPECT_EQ(edit->GetMonth(), s.month) << "after " << s.keys;
      EXPECT_EQ(edit->GetDay(), s.day) << "after " << s.keys;
      EXPECT_EQ(edit->GetYear(), s.year) << "after " << s.keys;
    }
  }
};

TEST_F(TypingTest, DigitsFlowIntoTheNextCellsAndTheCenturyIsTodays) {
  for (Word today : {Word(1997), Word(2026)}) {
    SetToday(today, 6, 1);
    TForm* form = NewForm();
    TQuennet* edit = NewEdit(form, "MM/DD/YY");
    Focus(form, edit);
    const Word year = today == 1997 ? 1997 : 2097;
    const Word decade = today == 1997 ? 1909 : 2009;
    Run(edit, {{"1", "1", 1, 0, 1, 0, 0},
               {"2", "12", 2, 0, 12, 0, 0},
               {"2", "12/2", 4, 0, 12, 2, 0},
               {"5", "12/25", 5, 0, 12, 25, 0},
               {"9", "12/25/9", 7, 0, 12, 25, decade},
               {"7", "12/25/97", 8, 0, 12, 25, year}});
    EXPECT_EQ(edit->GetDate(), GnuSerial(std::to_string(year) + "-12-25"));
    EXPECT_FALSE(edit->GetIsBlank());
    EXPECT_EQ(Beeps(), 0);
    form->Free();
  }
}

// A format that begins with a separator: the focus selects its empty first cell, and what is
// typed there (or over the whole text) goes on into the day cell after it.
TEST_F(TypingTest, TypingPassesTheEmptyFirstCellOfAFormat) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "/dd/mm/yyyy");
  Focus(form, edit);
  Run(edit, {{"2", "/2", 2, 0, 0, 2, 0},
             {"5", "/25", 3, 0, 0, 25, 0},
             {"1", "/25/1", 5, 0, 1, 25, 0},
             {"2", "/25/12", 6, 0, 12, 25, 0},
             {"1997", "/25/12/1997", 11, 0, 12, 25, 1997}});
  EXPECT_EQ(edit->GetDate(), GnuSerial("1997-12-25"));
  EXPECT_EQ(Beeps(), 0);
  edit->SelectAll();
  Run(edit, {{"0", "/0/12/1997", 2, 0, 12, 0, 1997}, {"4", "/04/12/1997", 3, 0, 12, 4, 1997}});
  EXPECT_EQ(Beeps(), 0);
  form->Free();
}

// Every change of the text at run time fires OnChange: each accepted keystroke, a date set by
// the program, blanking with Delete, the format switch on leaving; a refused key changes nothing.
TEST_F(TypingTest, OnChangeFiresForEveryChangeOfTheText) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "MM/DD/YY");
  edit->SetCanBeBlank(true);
  auto* other = new TEdit(form);
  other->SetParent(form);
  other->SetBounds(20, 80, 100, 24);
  Focus(form, edit);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  const Step steps[] = {
      {"typing 1", [&] { D().Type("1"); }, true},
      {"typing 2", [&] { D().Type("2"); }, true},
      {"typing the rest, then a refused slash", [&] { D().Type("2597/"); }, true},
      {"the program sets a date", [&] { edit->SetDate(EncodeDate(1999, 3, 4)); }, true},
      {"Delete with the whole text selected", [&] {
         edit->SelectAll();
         D().Key(VK_DELETE);
       }, true},
      {"typing into the blank control", [&] { D().Type("7"); }, true},
      {"leaving it", [&] {
         D().Type("0499");
         other->SetFocus();
         D().RunUntilIdle();
       }, true},
  };
  for (const Step& s : steps) {
    log_.changes = 0;
    const std::string before = edit->GetText();
    s.act();
    EXPECT_NE(edit->GetText(), before) << s.what;
    EXPECT_GT(log_.changes, 0) << s.what << ": " << before << " -> " << edit->GetText();
  }
  // A refused key alone: no change, no event.
  edit->SetFocus();
  D().RunUntilIdle();
  log_.changes = 0;
  const std::string before = edit->GetText();
  D().Type("-");
  EXPECT_EQ(edit->GetText(), before);
  EXPECT_EQ(log_.changes, 0);
}

TEST_F(TypingTest, RefusedKeysBeepAndChangeNothing) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "MM/DD/YY");
  Focus(form, edit);
  Run(edit, {{"1", "1", 1, 0, 1, 0, 0},
             {"4", "1/4", 3, 0, 1, 4, 0},  // 14 is no month: the 4 goes to the day
             {"/", "1/4/", 4, 0, 1, 4, 2000},  // the empty year cell reads 0: this century
             {"9", "1/4/9", 5, 0, 1, 4, 2009},
             {"/", "1/4/9", 5, 0, 1, 4, 2009}});  // no separator after the last cell
  EXPECT_EQ(Beeps(), 1);
  edit->SetCurrentCell(1);
  D().Type("-");  // not the separator after the month
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(edit->GetText(), "1/4/9");
  D().Type("/");  // the right one moves to the day
  EXPECT_EQ(edit->GetSelStart(), 2);
  EXPECT_EQ(edit->GetSelLength(), 1);
  EXPECT_EQ(Beeps(), 2);
  D().Type("x");
  EXPECT_EQ(Beeps(), 3);
  EXPECT_EQ(edit->GetText(), "1/4/9");
}

TEST_F(TypingTest, MonthNamesCompleteThemselves) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "DD-MMM-YYYY");
  Focus(form, edit);
  Run(edit, {{"15", "15", 2, 0, 0, 15, 0},
             {"m", "15-Mar", 4, 2, 3, 15, 0},
             {"a", "15-Mar", 5, 1, 3, 15, 0},
             {"y", "15-May", 6, 0, 5, 15, 0}});
  D().Type("x");
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(edit->GetText(), "15-May");
  D().Type("-1997");
  EXPECT_EQ(edit->GetText(), "15-May-1997");
  EXPECT_EQ(edit->GetDate(), GnuSerial("1997-05-15"));
}

TEST_F(TypingTest, TheWeekdayCellMovesTheDateWithinItsWeek) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "dddd MM/DD/YYYY");
  edit->SetDate(EncodeDate(1997, 1, 15));
  Focus(form, edit);
  EXPECT_EQ(edit->GetSelText(), "Wednesday");
  D().Type("f");
  EXPECT_EQ(edit->GetText(), "Friday 01/17/1997");
  EXPECT_EQ(edit->GetSelText(), "riday");
  EXPECT_EQ(edit->GetDate(), GnuSerial("1997-01-17"));
  EXPECT_EQ(testing_support::RunCommand("LC_ALL=C date -u -d 1997-01-17 +%A"), "Friday");
  D().Type("\bsu");  // Backspace selects the cell on the left: the last cell, wrapping
  EXPECT_EQ(edit->GetText(), "Friday 01/17/1997");
  EXPECT_EQ(Beeps(), 2);
  edit->SetCurrentCell(1);
  D().Type("su");
  EXPECT_EQ(edit->GetText(), "Sunday 01/12/1997");
  EXPECT_EQ(edit->GetDate(), GnuSerial("1997-01-12"));
}

TEST_F(TypingTest, ArrowsAndBackspaceMoveBetweenCells) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "MM/DD/YY");
  edit->SetDate(EncodeDate(1997, 12, 25));
  Focus(form, edit);
  struct Move {
    int key;
    const char* selected;
  } moves[] = {{VK_LEFT, "97"}, {VK_LEFT, "25"}, {VK_RIGHT, "97"}, {VK_RIGHT, "12"}, {VK_BACK, "97"}};
  for (const Move& m : moves) {
    D().Key(m.key);
    EXPECT_EQ(edit->GetSelText(), m.selected) << m.key;
  }
  EXPECT_EQ(edit->GetText(), "12/25/97");
}

TEST_F(TypingTest, DeletingInCellsAndBlanking) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "MM/DD/YY");
  edit->SetDate(EncodeDate(1997, 12, 25));
  Focus(form, edit);
  edit->SetCurrentCell(2);
  edit->SetSelLength(1);  // "2" of 25
  D().Key(VK_DELETE);
  EXPECT_EQ(edit->GetText(), "12/5/97");
  EXPECT_EQ(edit->GetDay(), 5);
  D().Key(VK_DELETE);  // the only digit left
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(edit->GetText(), "12/5/97");
  edit->SelectAll();
  D().Key(VK_DELETE);  // spans separators and may not be blank
  EXPECT_EQ(Beeps(), 2);
  edit->SetCanBeBlank(true);
  const int changes = log_.changes;
  edit->SelectAll();
  D().Key(VK_DELETE);
  EXPECT_EQ(edit->GetText(), "");
  EXPECT_TRUE(edit->GetIsBlank());
  EXPECT_GT(log_.changes, changes);
}

TEST_F(TypingTest, ReadOnlyRefusesChangesButMovesBetweenCells) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "MM/DD/YY");
  edit->SetDate(EncodeDate(1997, 12, 25));
  edit->SetReadOnly(true);
  Focus(form, edit);
  D().Type("0");
  D().Key(VK_DELETE);
  D().Key(VK_END);
  EXPECT_EQ(edit->GetText(), "12/25/97");
  EXPECT_EQ(edit->GetSelText(), "12");
  D().Key(VK_RIGHT);
  EXPECT_EQ(edit->GetSelText(), "25");
  EXPECT_EQ(Beeps(), 0);  // refusals of a read-only control are silent
}

TEST_F(TypingTest, LeavingWithABadDateAsksAndUndoes) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "MM/DD/YY");
  auto* other = Add<TEdit>(form, 20, 60);
  edit->SetDate(EncodeDate(1997, 2, 15));
  Focus(form, edit);
  D().Key(VK_RIGHT);
  D().Type("30");
  EXPECT_EQ(edit->GetText(), "02/30/97");
  EXPECT_EQ(edit->GetDate(), EncodeDate(1997, 2, 3));  // the date lags behind invalid parts
  log_.answer = TBadDateAction::daAbort;
  other->SetFocus();
  D().RunUntilIdle();
  EXPECT_EQ(log_.badDates, 1);
  EXPECT_TRUE(edit->Focused());
  log_.answer = TBadDateAction::daContinue;
  other->SetFocus();
  D().RunUntilIdle();
  EXPECT_EQ(log_.badDates, 2);
  EXPECT_TRUE(other->Focused());
  EXPECT_EQ(edit->GetText(), "02/15/97");
  EXPECT_EQ(edit->GetDay(), 15);
}

TEST_F(TypingTest, EscapeUndoesTheVisit) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "MM/DD/YY");
  edit->SetDate(EncodeDate(1997, 12, 25));
  Focus(form, edit);
  D().Type("03");
  EXPECT_EQ(edit->GetText(), "03/25/97");
  D().Type("\x1b");
  EXPECT_EQ(edit->GetText(), "12/25/97");
  EXPECT_EQ(edit->GetDate(), EncodeDate(1997, 12, 25));
  EXPECT_EQ(edit->GetSelText(), "12/25/97");
}

// On a form with a default and a cancel button, Enter and Escape reach the date edit first:
// with the calendar open they only close it; with it closed Enter goes on to the form (its
// default button acts) and Escape undoes the visit, the cancel button untouched.
TEST_F(TypingTest, EnterAndEscapeReachTheEditBeforeTheFormsButtons) {
  struct Case {
    const char* name;
    bool calendarOpen;
    Word key;
    TModalResult formResult;
  };
  const Case cases[] = {
      {"calendar open, Enter closes it", true, VK_RETURN, mrNone},
      {"calendar open, Escape closes it", true, VK_ESCAPE, mrNone},
      {"calendar closed, Enter is the form's", false, VK_RETURN, mrOk},
      {"calendar closed, Escape undoes", false, VK_ESCAPE, mrNone},
  };
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "MM/DD/YY");
  auto button = [form](const char* caption, int left, TModalResult result) {
    auto* b = new TButton(form);
    b->SetParent(form);
    b->SetBounds(left, 200, 80, 26);
    b->SetCaption(caption);
    b->SetModalResult(result);
    return b;
  };
  button("OK", 10, mrOk)->SetDefault(true);
  button("Cancel", 100, mrCancel)->SetCancel(true);
  edit->SetDate(EncodeDate(1997, 12, 25));
  Focus(form, edit);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->SetModalResult(mrNone);
    if (c.calendarOpen) {
      edit->DropDown(dsUserAction);
      ASSERT_TRUE(edit->Calendar());
    }
    D().Type("03");
    D().Key(c.key);
    D().RunUntilIdle();
    EXPECT_EQ(form->GetModalResult(), c.formResult);
    EXPECT_EQ(edit->Calendar(), nullptr);
    EXPECT_TRUE(edit->Focused());
    if (!c.calendarOpen && c.key == VK_ESCAPE) EXPECT_EQ(edit->GetText(), "12/25/97");
    edit->SetCurrentCell(1);
  }
}

// German: the built-in names, the long format, completion with umlauts, and the long names
// checked with GNU date in a de_DE locale compiled by localedef.
TEST_F(TypingTest, GermanNamesAndLongFormat) {
  ASSERT_TRUE(LoadLocaleSettings("de_DE"));
  EXPECT_EQ(LongDateFormat, "dddd, d. MMMM yyyy");
  TForm* form = NewForm();
  auto* edit = new TQuennet(form);
  edit->SetParent(form);
  edit->SetBounds(20, 20, 220, edit->GetHeight());
  edit->SetEditFormat(efWindowsLong);
  edit->Loaded();
  edit->SetDate(EncodeDate(2026, 1, 15));
  EXPECT_EQ(edit->GetText(), "Donnerstag, 15. Januar 2026");
  Focus(form, edit);
  D().Key(VK_RIGHT);
  D().Key(VK_RIGHT);
  EXPECT_EQ(edit->GetSelText(), "Januar");
  D().Type("m");
  EXPECT_EQ(edit->GetText(), "Sonntag, 15. M\xE4rz 2026");
  D().Char(0xE4);  // ä
  EXPECT_EQ(edit->GetText(), "Sonntag, 15. M\xE4rz 2026");
  EXPECT_EQ(edit->GetMonth(), 3);
  edit->SetCurrentCell(3);
  D().Type("ma");  // no umlaut: May
  EXPECT_EQ(edit->GetText(), "Freitag, 15. Mai 2026");
  EXPECT_EQ(edit->GetDate(), GnuSerial("2026-05-15"));

  testing_support::TempRoot root("german");
  const std::string dir = root.Work() + "/locales";
  testing_support::RunCommand("mkdir -p '" + dir + "' && localedef -c -i de_DE -f UTF-8 '" + dir +
                              "/de_DE.UTF-8' 2>&1");
  const std::string env = "LOCPATH='" + dir + "' LC_ALL=de_DE.UTF-8 ";
  for (int m = 1; m <= 12; ++m) {
    const std::string name = testing_support::RunCommand(env + "date -u -d 2026-" + std::to_string(m) + "-01 +%B");
    ASSERT_EQ(Utf8ToAnsi(name), LongMonthNames[m - 1])
        << "localedef and the de_DE locale sources are needed (Debian package locales)";
  }
  for (int d = 0; d < 7; ++d) {  // 2026-03-01 is a Sunday
    const std::string name = testing_support::RunCommand(env + "date -u -d 2026-03-0" + std::to_string(d + 1) + " +%A");
    EXPECT_EQ(Utf8ToAnsi(name), LongDayNames[d]);
  }
  EXPECT_EQ(ShortMonthNames[2], "Mrz");
}

}  // namespace
