// The cell engine: how formats and texts split into cells, what each cell kind holds, the
// century rule, the weekday coupling, the blank state, switching formats, and 10,000 random
// formats and texts (separators, letters, unknown cells) against a python3 reference of the
// separator rule, with no hang and no read outside the texts.
#include "QuennetFixture.h"

#include <rtl/Exceptions.h>
#include <testing/TempRoot.h>

#include <limits>
#include <random>
#include <sstream>

namespace {

class CellsTest : public QuennetTest {
protected:
  // An edit that is not shown: the engine works on strings and the parts.
  TQuennet* Engine(const std::string& format) {
    TForm* form = NewForm();
    return NewEdit(form, format);
  }
};

using Q = TCustomQuennet;

TEST_F(CellsTest, FormatsSplitIntoCellsOfTheirKinds) {
  struct Case {
    const char* format;
    std::vector<TCellType> kinds;
  } cases[] = {
      {"MM/DD/YY", {ctMM, ctDD, ctYY}},
      {"MMMM DD, YYYY", {ctMMMM, ctDD, ctYYYY}},
      {"dddd", {ctDDDD}},
      {"ddddd", {ctDDDD}},
      {"d.M.yyyy", {ctD, ctM, ctYYYY}},
      {"dddd, d. MMMM yyyy", {ctDDDD, ctD, ctMMMM, ctYYYY}},
      {"DD-MMM-YY", {ctDD, ctMMM, ctYY}},
      {"mM/Dd/yY", {ctMM, ctDD, ctYY}},
      {"y/yyy", {ctYY, ctYYYY}},
      {"MM/XX/YYYY", {ctMM, ctUnknown, ctYYYY}},
      {"/MM", {ctUnknown, ctMM}},
      {"MM:DD", {ctMM}},  // the colon belongs to the cell
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Q::GetTotalCells(c.format), int(c.kinds.size())) << c.format;
    for (int i = 1; i <= int(c.kinds.size()); ++i) EXPECT_EQ(Q::GetCellType(i, c.format), c.kinds[i - 1]) << c.format << " " << i;
    EXPECT_EQ(Q::GetCellType(int(c.kinds.size()) + 1, c.format), ctUnknown) << c.format;
    EXPECT_EQ(Q::GetCellType(0, c.format), ctUnknown) << c.format;
  }
  std::string sep;
  Q::GetSeparator(2, "MMMM DD, YYYY", sep);
  EXPECT_EQ(sep, ", ");
  Q::GetSeparator(3, "MMMM DD, YYYY", sep);
  EXPECT_EQ(sep, "");
}

TEST_F(CellsTest, TextsSplitAtSeparatorRuns) {
  struct Case {
    const char* text;
    int cells;
    std::vector<std::string> values;
  } cases[] = {
      // A double separator is one boundary: two cells.
      {"12//97", 2, {"12", "97"}},
      {"/12", 2, {"", "12"}},
      {"12/", 1, {"12"}},
      {"", 0, {}},
      {"-", 1, {""}},
      {"--", 2, {"", ""}},
      {"1 2", 2, {"1", "2"}},
      {"Mar 15, 1997", 3, {"Mar", "15", "1997"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Q::GetTotalCells(c.text), c.cells) << c.text;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      std::string v;
      Q::GetCellValue(int(i + 1), c.text, v);
      EXPECT_EQ(v, c.values[i]) << c.text << " cell " << i + 1;
    }
  }
  // The caret on the separator right after a cell belongs to that cell.
  EXPECT_EQ(Q::GetCellNumber("12/25/97", 3), 1);
  EXPECT_EQ(Q::GetCellNumber("12/25/97", 4), 2);
  EXPECT_EQ(Q::GetCellNumber("12/", 4), 2);
  EXPECT_EQ(Q::GetCellStart(0, "12/25/97"), 7);
  EXPECT_EQ(Q::GetCellStart(9, "12/25/97"), 1);
  EXPECT_EQ(Q::GetCellEnd(2, "12/25/97"), 5);
}

TEST_F(CellsTest, CenturyRuleReadsTodaysCentury) {
  TQuennet* q = Engine("MM/DD/YY");
  SetToday(2026, 12, 17);
  EXPECT_EQ(q->GetCell(3, ctYY, "12/25/97"), 2097);
  EXPECT_EQ(q->GetCell(3, ctYY, "12/25/1997"), 1997);
  EXPECT_EQ(q->GetCell(3, ctYYYY, "12/25/05"), 2005);
  SetToday(1997, 6, 1);
  EXPECT_EQ(q->GetCell(3, ctYY, "12/25/97"), 1997);
  EXPECT_EQ(q->GetCell(3, ctYY, "12/25/05"), 1905);
  std::string s = "12/25/97";
  q->SetCell(3, ctYY, s, "MM/DD/YY", 2005);
  EXPECT_EQ(s, "12/25/05");
  q->SetCell(3, ctYYYY, s, "MM/DD/YYYY", 33);
  EXPECT_EQ(s, "12/25/0033");
}

TEST_F(CellsTest, NamesAndUnknownValues) {
  TQuennet* q = Engine("DD-MMM-YYYY");
  std::string s = "15-Jan-1997";
  q->SetCell(2, ctMMM, s, "DD-MMM-YYYY", 13);
  EXPECT_EQ(s, "15-UKN-1997");
  q->SetMonthCell(s, "DD-MMM-YYYY", 13);  // the family writer ignores 13
  EXPECT_EQ(s, "15-UKN-1997");
  s = "x";
  q->SetDayNameCell(s, "dddd", 0);
  EXPECT_EQ(s, "Unknown");
  EXPECT_EQ(q->GetCell(1, ctMMM, "mar"), 3);
  EXPECT_EQ(q->GetCell(1, ctMMMM, "MARCH"), 3);
  EXPECT_EQ(q->GetCell(1, ctMMM, "Mrz"), 0);
  EXPECT_EQ(q->GetCell(1, ctDDDD, "friday"), 6);
  EXPECT_THROW(q->GetCell(1, ctDD, "1a"), EConvertError);
  EXPECT_TRUE(Q::IsValidCellData("Mar", ctMMM));
  EXPECT_FALSE(Q::IsValidCellData("Mrz", ctMMM));
  EXPECT_FALSE(Q::IsValidCellData("13", ctMM));
  EXPECT_FALSE(Q::IsValidCellData("012", ctDD));
  EXPECT_TRUE(Q::IsValidCellData("9999", ctYY));
  EXPECT_FALSE(Q::IsValidCellData("10000", ctYYYY));
  EXPECT_FALSE(Q::IsValidCellData("0", ctMM));
  EXPECT_TRUE(Q::IsZeroOK("0", ctMM));
  EXPECT_FALSE(Q::IsZeroOK("00", ctMM));
  EXPECT_FALSE(Q::IsZeroOK("0", ctMMM));
}

TEST_F(CellsTest, WeekdayNamesMoveTheDateWithinItsWeek) {
  TQuennet* q = Engine("dddd MM/DD/YYYY");
  q->SetDate(EncodeDate(1997, 1, 15));
  EXPECT_EQ(q->GetText(), "Wednesday 01/15/1997");
  std::string s = q->GetText();
  q->SetDayNameCell(s, q->GetCurrentFormat(), 6);
  EXPECT_EQ(q->GetDate(), EncodeDate(1997, 1, 17));
  EXPECT_EQ(s, "Friday 01/17/1997");
  q->SetDayNameCell(s, q->GetCurrentFormat(), 1);
  EXPECT_EQ(q->GetDate(), EncodeDate(1997, 1, 12));
  EXPECT_EQ(s, "Sunday 01/12/1997");
  // The first week of year 1 has no Sunday before its Monday: the date stays.
  q->SetDate(EncodeDate(1, 1, 1));
  s = q->GetText();
  q->SetDayNameCell(s, q->GetCurrentFormat(), 1);
  EXPECT_EQ(q->GetDate(), EncodeDate(1, 1, 1));
}

TEST_F(CellsTest, BlankStateAndFormatSwitch) {
  SetToday(1997, 6, 1);
  TQuennet* q = Engine("MM/YY");
  EXPECT_TRUE(q->GetIsBlank());
  EXPECT_EQ(q->GetMonth(), 0);
  EXPECT_EQ(q->GetYear(), 0);
  EXPECT_EQ(q->GetDay(), 1);
  EXPECT_TRUE(q->GetHasMonthCell());
  EXPECT_FALSE(q->GetHasDayCell());
  EXPECT_EQ(q->GetText(), "");

  TQuennet* e = Engine("MM/DD/YY");
  e->SetCurrentFormat("DD-MMM-YYYY");
  EXPECT_EQ(e->GetText(), "");  // blank stays empty
  e->SetCurrentFormat("MM/DD/YY");
  e->SetDate(EncodeDate(1997, 1, 15));
  EXPECT_EQ(e->GetText(), "01/15/97");
  EXPECT_FALSE(e->GetIsBlank());
  e->SetCurrentFormat("DD-MMM-YYYY");
  EXPECT_EQ(e->GetText(), "15-Jan-1997");
  // Writing cell 3 of an empty text completes it from the parts first.
  std::string s;
  e->SetCurrentFormat("MM/DD/YY");
  e->SetCell(3, ctYY, s, "MM/DD/YY", 1998);
  EXPECT_EQ(s, "01/15/98");
}

// Values outside years 1 to 9999 have no parts: SetDate refuses them with the conversion
// error and the control keeps its date and text; the ends of the range are accepted.
TEST_F(CellsTest, SetDateRefusesValuesOutsideTheCalendar) {
  TQuennet* e = Engine("MM/DD/YYYY");
  e->SetDate(EncodeDate(1997, 1, 15));
  const TDateTime kept = e->GetDate();
  struct Case {
    double value;
    bool refused;
    const char* text;  // shown when accepted
  } cases[] = {
      {1e9, true, nullptr},
      {-1e9, true, nullptr},
      {1e300, true, nullptr},
      {std::numeric_limits<double>::quiet_NaN(), true, nullptr},
      {std::numeric_limits<double>::infinity(), true, nullptr},
      {2958466.0, true, nullptr},   // 10000-01-01
      {-693594.0, true, nullptr},   // 0000-12-31
      {2958465.5, false, "12/31/9999"},
      {-693593.0, false, "01/01/0001"},
      {-693593.5, false, "01/01/0001"},  // noon of the first day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    e->SetDate(EncodeDate(1997, 1, 15));
    if (c.refused) {
      EXPECT_THROW(e->SetDate(c.value), EConvertError);
      EXPECT_EQ(e->GetDate(), kept);
      EXPECT_EQ(e->GetText(), "01/15/1997");
      EXPECT_EQ(e->GetYear(), 1997);
    } else {
      EXPECT_NO_THROW(e->SetDate(c.value));
      EXPECT_EQ(e->GetText(), c.text);
    }
  }
}

// Any format typed in the inspector stays accepted, however long: a format of 1,000 copies of
// a short one shows 1,000 copies of the short one's text after a date, a part and a typed key
// (the time it takes, linear in the length, is measured by bench_quennet).
TEST_F(CellsTest, AThousandfoldFormatShowsTheThousandfoldText) {
  for (const char* unit : {"MM/DD/YYYY", "DDDD, MMMM D, YYYY", "d-mmm-yy", "YYYY.MM.DD"}) {
    SCOPED_TRACE(unit);
    auto texts = [&](const std::string& format) {
      TQuennet* e = Engine(format);
      std::vector<std::string> shown;
      e->SetDate(EncodeDate(1997, 1, 15));
      shown.push_back(e->GetText());
      e->SetMonth(3);
      shown.push_back(e->GetText());
      e->SetYear(2004);
      shown.push_back(e->GetText());
      delete e;
      return shown;
    };
    std::string longFormat = unit;
    for (int i = 1; i < 1000; ++i) longFormat += std::string(" - ") + unit;
    const std::vector<std::string> one = texts(unit), many = texts(longFormat);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t k = 0; k < one.size(); ++k) {
      std::string expected = one[k];
      for (int i = 1; i < 1000; ++i) expected += " - " + one[k];
      // Compared whole; only the lengths and the short text are printed on a difference.
      EXPECT_TRUE(many[k] == expected) << "step " << k << ": " << one[k] << ", lengths " << many[k].size()
                                       << " / " << expected.size();
    }
  }
}

TEST_F(CellsTest, UnknownCellsEndTheCompletion) {
  TQuennet* q = Engine("MM/XX/YYYY");
  q->SetDate(EncodeDate(1997, 3, 4));  // an unknown cell must not keep the completion going
  EXPECT_EQ(q->GetDate(), EncodeDate(1997, 3, 4));
  EXPECT_LE(q->GetText().size(), 12u);
  std::string s;
  q->CopyFormat(s, "XX/XX/XX");
  EXPECT_LE(s.size(), 8u);
}

// A format that begins with a separator has an empty first cell: the text begins with the
// same separator, and the date shows in the cells after it, in the display format and in the
// edit format the focus brings.
TEST_F(CellsTest, AFormatBeginningWithASeparatorShowsTheDate) {
  struct Case {
    const char* format;
    const char* text;  // for 4 March 1997
  } cases[] = {
      {"/dd/mm/yyyy", "/04/03/1997"},
      {"-yyyy", "-1997"},
      {"- MMM YY", "- Mar 97"},
      {" dddd, d mmmm yyyy", " Tuesday, 4 March 1997"},
      {"//m.d", "//3.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TForm* form = NewForm();
    TQuennet* q = NewEdit(form, "MM/DD/YY");
    q->SetCustomDisplayFormat(c.format);
    q->SetDate(EncodeDate(1997, 3, 4));
    EXPECT_EQ(q->GetText(), c.text);
    q->SetCustomEditFormat(c.format);
    Focus(form, q);
    EXPECT_EQ(q->GetText(), c.text);
    q->SetYear(2004);
    EXPECT_EQ(q->GetDate(), EncodeDate(2004, 3, 4));
    delete form;
  }
}

TEST_F(CellsTest, PartialDateChecks) {
  EXPECT_TRUE(Q::IsValidMonth(2, 0, 0));
  EXPECT_TRUE(Q::IsValidMonth(2, 28, 0));
  EXPECT_FALSE(Q::IsValidMonth(2, 29, 0));
  EXPECT_TRUE(Q::IsValidMonth(2, 29, 1996));
  EXPECT_FALSE(Q::IsValidMonth(13, 1, 1996));
  EXPECT_TRUE(Q::IsValidDay(0, 31, 0));
  EXPECT_FALSE(Q::IsValidDay(4, 31, 0));
  EXPECT_FALSE(Q::IsValidDay(14, 1, 0));
  EXPECT_TRUE(Q::IsValidYear(0, 31, 1997));
  EXPECT_FALSE(Q::IsValidYear(2, 29, 1997));
}

TEST_F(CellsTest, RandomFormatsAndTextsCountCellsAsThePythonReference) {
  std::mt19937 random(1997);
  const std::string alphabet = " !\"#$%&'()*+,-./MDYmdyX09:a\xE9\xE4z";
  auto make = [&](int maxLength) {
    std::string s;
    const int n = int(random() % (maxLength + 1));
    for (int i = 0; i < n; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  std::vector<std::string> formats, texts;
  for (int i = 0; i < 10000; ++i) {
    formats.push_back(make(i % 50 == 0 ? 255 : 24));
    texts.push_back(make(24));
  }
  TQuennet* q = Engine("MM/DD/YY");
  std::ostringstream hex;
  std::vector<int> counts;
  for (int i = 0; i < 10000; ++i) {
    for (const std::string* s : {&formats[i], &texts[i]}) {
      for (unsigned char c : *s) hex << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
      hex << "\n";
      counts.push_back(Q::GetTotalCells(*s));
    }
    const std::string& f = formats[i];
    const int cells = Q::GetTotalCells(f);
    for (int c = -1; c <= cells + 2; ++c) {
      std::string v, sep;
      Q::GetCellValue(c, f, v);
      Q::GetSeparator(c, f, sep);
      (void)Q::GetCellType(c, f);
      (void)Q::GetCellStart(c, f);
      (void)Q::GetCellEnd(c, f);
    }
    q->SetCurrentFormat(f);
    q->SetDate(EncodeDate(Word(1 + random() % 9999), Word(1 + random() % 12), Word(1 + random() % 28)));
    std::string s = texts[i];
    q->CopyFormat(s, f);
    std::string t = texts[i];
    const int cell = int(random() % 6);
    try {
      q->SetCell(cell, TCellType(random() % 11), t, f, int(random() % 3000));
      (void)q->GetCell(cell, TCellType(random() % 11), t);
    } catch (const EConvertError&) {
      // A numeric read of letters: the conversion error, as the typing rules never allow.
    }
    int p = 0, l = 0;
    t = texts[i];
    q->AdvanceToNextCell(cell, t, p, l);
    EXPECT_GE(p, 0);
    EXPECT_LE(p, int(t.size()));
    EXPECT_GE(l, 0);
  }
  testing_support::TempRoot root("cells");
  const std::string input = root.Work() + "/texts.hex", script = root.Work() + "/count.py";
  testing_support::WriteFile(input, hex.str());
  testing_support::WriteFile(script, R"PY(
import re, sys
for line in open(sys.argv[1]):
    s = bytes.fromhex(line.strip())
    # runs of codes 32..47 divide cells: a leading run counts, a trailing one does not
    runs = [m.start() for m in re.finditer(rb"[\x20-\x2f]+", s) if m.start() < len(s) - 1]
    print(0 if not s else 1 + len(runs))
)PY");
  int status = -1;
  const std::string out = testing_support::RunCommand("python3 '" + script + "' '" + input + "'", &status);
  ASSERT_EQ(status, 0) << "python3 is needed: " << out;
  std::istringstream in(out);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    int expected = -1;
    in >> expected;
    ASSERT_EQ(counts[i], expected) << "line " << i + 1;
  }
}

}  // namespace
