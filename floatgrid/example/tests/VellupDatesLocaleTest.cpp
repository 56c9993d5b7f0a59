// The date list as German and other users see it. The language is read once per process, so
// each language runs in a child process of this test program (LANG=de_DE.UTF-8, then
// en_US.UTF-8): the list's texts against GNU date (in German with a locale compiled by
// localedef), the weekend and holiday colours probed on the screen. Also: a list over every
// day from 0001-01-01 to 9999-12-31 asks for the texts of the visible rows only.
#include <gtest/gtest.h>

#include <vellup/Vellup.h>

#include <rtl/CodePage.h>
#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <rtl/FormatSettings.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

#include <testing/Required.h>
#include <testing/TempRoot.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string SelfPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// Whether a colour is anywhere in a row of the list on the screen.
bool RowHasColour(win::TestDriver& driver, TVellupLB* list, int index, TColor colour) {
  TRect r = list->ItemRect(index);
  COLORREF want = ColorToRGB(colour);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (driver.ClientPixel(list->GetHandle(), x, y) == want) return true;
  return false;
}

// A date list of the given range on a new form (not shown yet), its list listHeight high.
TVellupDates* NewDateList(Word y1, Word m1, Word d1, Word y2, Word m2, Word d2, int listHeight) {
  auto* form = new TForm(Application);
  form->SetBounds(50, 50, 400, 400);
  auto* d = new TVellupDates(form);
  d->SetParent(form);
  d->SetBounds(20, 20, 200, 26);
  d->GetList()->SetHeight(listHeight);
  d->SetDateBegin(y1, m1, d1);
  d->SetDateEnd(y2, m2, d2);
  return d;
}

// Run only as a child of the test below (the language of the process decides the holidays).
TEST(VellupDatesLanguage, DISABLED_Child) {
  const char* expect = std::getenv("VELLUP_EXPECT_GERMAN");
  const char* locpath = std::getenv("VELLUP_LOCPATH");
  ASSERT_TRUE(expect && locpath);
  const bool german = expect[0] == '1';
  ASSERT_TRUE(LoadLocaleSettings());
  win::TestDriver driver;
  Application->Initialize();
  TVellupDates* d = NewDateList(1997, 1, 1, 1997, 12, 31, 300);
  auto* form = dynamic_cast<TForm*>(d->GetOwner());
  EXPECT_EQ(TVellupDates::GermanHolidays(), german);
  EXPECT_EQ(d->DateFormatList, german ? "dd.MM.yyyy, dddd" : "M/d/yyyy, dddd");

  // Every item text against GNU date in the same language.
  testing_support::TempRoot root("vellup-dates");
  const std::string days = root.Work() + "/days.txt";
  {
    std::ofstream out(days);
    for (int i = 0; i < d->DateCount(); ++i) out << FormatDateTime("yyyy-mm-dd", d->DateFirst() + i) << "\n";
  }
  const std::string command = german ? "LOCPATH='" + std::string(locpath) + "' LC_ALL=de_DE.UTF-8 date -u -f " + days +
                                           " '+%d.%m.%Y, %A'"
                                     : "LC_ALL=C date -u -f " + days + " '+%-m/%-d/%Y, %A'";
  int status = -1;
  std::istringstream lines(testing_support::RunCommand(command, &status));
  ASSERT_EQ(status, 0) << command;
  int i = 0, mismatches = 0;
  for (std::string line; std::getline(lines, line); ++i) {
    std::string s;
    d->DateItemText(i, s);
    if (s != Utf8ToAnsi(line) && ++mismatches <= 5) ADD_FAILURE() << i << ": " << s << " != " << line;
  }
  EXPECT_EQ(i, 365);

  // On the screen: 1 January 1997 is a Wednesday and a holiday, the 4th a Saturday, the 5th a
  // Sunday, the 2nd a plain Thursday.
  form->Show();
  d->Popup();
  driver.RunUntilIdle();
  TVellupLB* list = d->GetListBox();
  ASSERT_TRUE(list->GetVisible());
  EXPECT_EQ(list->GetTopIndex(), 0);
  EXPECT_EQ(RowHasColour(driver, list, 0, clRed), german);
  EXPECT_TRUE(RowHasColour(driver, list, 3, clNavy));
  EXPECT_TRUE(RowHasColour(driver, list, 4, clRed));
  EXPECT_FALSE(RowHasColour(driver, list, 1, clRed));
  EXPECT_FALSE(RowHasColour(driver, list, 1, clNavy));
  if (const char* dir = std::getenv("EXAMPLE_SCREENSHOTS"))
    driver.SaveScreenPng(std::string(dir) + (german ? "/dates-de.png" : "/dates-en.png"));
  delete form;
  ResetFormatSettings();
}

TEST(VellupDatesLanguage, GermanAndEnglishUsersAgainstGnuDate) {
  testing_support::TempRoot root("vellup-locale");
  const std::string dir = root.Work() + "/locales";
  testing_support::RunCommand("mkdir -p '" + dir + "' && localedef -c -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' 2>&1");
  const std::string sunday =
      testing_support::RunCommand("LOCPATH='" + dir + "' LC_ALL=de_DE.UTF-8 date -u -d 2026-03-01 +%A 2>&1");
  ASSERT_EQ(sunday, "Sonntag") << "localedef and the de_DE locale sources are needed (Debian package locales)";
  for (const char* lang : {"de_DE.UTF-8", "en_US.UTF-8"}) {
    const bool german = lang[0] == 'd';
    int status = -1;
    std::string out = testing_support::RunCommand(
        "env -u LC_ALL -u LC_MESSAGES -u LC_TIME LANG=" + std::string(lang) + " VELLUP_EXPECT_GERMAN=" +
            (german ? "1" : "0") + " VELLUP_LOCPATH='" + dir + "' '" + SelfPath() +
            "' --gtest_also_run_disabled_tests --gtest_filter=VellupDatesLanguage.DISABLED_Child 2>&1",
        &status);
    EXPECT_EQ(status, 0) << lang << "\n" << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << lang << "\n" << out;
  }
}

class CountingTexts : public TObject {
public:
  explicit CountingTexts(TVellupDates* d) : d_(d) {}
  void Text(int index, std::string& s) {
    ++calls;
    d_->DateItemText(index, s);
  }
  int calls = 0;

private:
  TVellupDates* d_;
};

// Every day the date functions know (3,652,059 items): opening the list and painting it asks
// for the texts of the visible rows (and at most two more), not of the whole range.
TEST(VellupDatesPaint, ItemTextsAskedPerPaintAreTheVisibleRows) {
  win::TestDriver driver;
  Application->Initialize();
  TVellupDates* d = NewDateList(1, 1, 1, 9999, 12, 31, 250);
  auto* form = dynamic_cast<TForm*>(d->GetOwner());
  d->SetText(FormatDateTime("c", EncodeDate(5000, 6, 15)));
  TVellupLB* list = d->GetListBox();
  CountingTexts counter(d);
  int& calls = counter.calls;
  list->OnGetItemText = TVyxGetItemTextEvent(&counter, &CountingTexts::Text);
  form->Show();
  d->Popup();
  driver.RunUntilIdle();
  ASSERT_EQ(list->ItemCount(), 3652059);
  EXPECT_EQ(d->GetItemIndex(), static_cast<int>(EncodeDate(5000, 6, 15) - EncodeDate(1, 1, 1)));
  const int visible = (list->GetClientHeight() + list->GetItemHeight() - 1) / list->GetItemHeight();
  EXPECT_LE(calls, 2 * (visible + 2)) << "opening";  // placing, then the first paint
  for (int round = 0; round < 3; ++round) {
    calls = 0;
    InvalidateRect(list->GetHandle(), nullptr, TRUE);
    UpdateWindow(list->GetHandle());
    EXPECT_GT(calls, 0);
    EXPECT_LE(calls, visible + 2) << "round " << round;
    driver.Key(VK_NEXT);  // a week on
  }
  delete form;
}

}  // namespace
