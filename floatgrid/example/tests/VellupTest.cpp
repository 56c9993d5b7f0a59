// The drop-down edit box and the date list: placement, matching, first-letter search, value
// veto, and the dates, Easter and the holidays.
#include <gtest/gtest.h>

#include <vellup/Vellup.h>

#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <rtl/Strings.h>
#include <classes/Published.h>
#include <classes/Streaming.h>
#include <rtl/Streams.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <testing/Required.h>
#include <testing/TempRoot.h>
#include <vector>

namespace {

// Shared set-up for the control tests: the driver is created before the application and the form
// and released after the last form is freed, so no form outlives it. Controls built on form_
// belong to it and need no delete of their own.
class VellupTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver_ = std::make_unique<win::TestDriver>();
    Application->Initialize();
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 400, 300);
  }
  // Frees whatever forms the test left behind, not just form_. It takes index 0 each time because
  // a freed form leaves the Screen's list and the next one moves up; counting an index upwards
  // would skip every second form.
  void TearDown() override {
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    driver_.reset();
  }
  // Builds a control owned by and parented to form_, with its bottom edge at 20 + 24 = 44 in form
  // coordinates. Items go in through GetItems() in the order given, so the indices used by the
  // tests are the positions in the initializer list.
  TVellup* NewVellup(std::initializer_list<const char*> items) {
    auto* v = new TVellup(form_);
    v->SetParent(form_);
    v->SetBounds(20, 20, 150, 24);
    for (const char* s : items) v->GetItems()->Add(s);
    return v;
  }
  std::unique_ptr<win::TestDriver> driver_;
  // Raw pointer, owned by Application. A test that deletes this form and goes on with another one
  // must store the new form here.
  TForm* form_ = nullptr;
};

// Each row gives the list's own size, the edit's rectangle and the parent's height, then the
// rectangle and side expected back. With 20-pixel items the expected height is a whole number of
// rows plus 2: three items give 3 * 20 + 2 = 62, so the list runs from 44 to 106.
TEST(VellupPlaceTest, TableOfPlacements) {
  struct Case {
    const char* name;
    TRect list;
    TRect edit;
    int parentHeight, count, itemHeight;
    // The side asked for; the field named side holds the one expected back. They differ when the
    // wanted side has too little room: with the edit at 250 to 274 in a parent of 300, only 26
    // pixels remain below, so the list goes above.
    TVellupAt at;
    TRect want;
    TVellupAt side;
  };
  // A list that fits neither side at full height is cut to whole rows. In the row with 50 items,
  // 300 - 124 = 176 pixels remain below against 100 above; eight rows plus 2 make 162, so the
  // bottom is 286 and no row is cut in half.
  const Case cases[] = {
      {"short list shrinks to its items", {0, 0, 100, 100}, {10, 20, 110, 44}, 300, 3, 20, vlkBelow, {10, 44, 110, 106}, vlkBelow},
      {"empty list is one item high", {0, 0, 100, 100}, {10, 20, 110, 44}, 300, 0, 20, vlkBelow, {10, 44, 110, 66}, vlkBelow},
      {"no room below opens above", {0, 0, 100, 100}, {10, 250, 110, 274}, 300, 10, 20, vlkBelow, {10, 148, 110, 250}, vlkAbove},
      {"no room above opens below", {0, 0, 100, 100}, {10, 20, 110, 44}, 300, 10, 20, vlkAbove, {10, 44, 110, 146}, vlkBelow},
      {"height cut to the larger room", {0, 0, 100, 250}, {10, 100, 110, 124}, 300, 50, 20, vlkBelow, {10, 124, 110, 286}, vlkBelow},
      {"item height 0 counts as 1", {0, 0, 100, 50}, {10, 20, 110, 44}, 300, 10, 0, vlkBelow, {10, 44, 110, 58}, vlkBelow},
  };
  for (const Case& c : cases) {
    // Place takes everything as arguments and returns both bounds and side, so the table runs
    // without a form, window or driver.
    auto p = TVellupLB::Place(c.list, c.edit, c.parentHeight, c.count, c.itemHeight, 2, true, c.at, false);
    EXPECT_EQ(p.side, c.side) << c.name;
    EXPECT_EQ(p.bounds.left, c.want.left) << c.name;
    EXPECT_EQ(p.bounds.top, c.want.top) << c.name;
    EXPECT_EQ(p.bounds.right, c.want.right) << c.name;
    EXPECT_EQ(p.bounds.bottom, c.want.bottom) << c.name;
  }
}

// The result is the number of leading characters that agree, and eq tells a full match from a mere
// prefix: "ber" gives 3 with eq false, "BERLIN" gives 6 with eq true. Callers need both, since the
// count alone does not say whether the item is longer than the text.
TEST(VellupMatchTest, PrefixIgnoringCase) {
  bool eq = false;
  EXPECT_EQ(TCustomVellup::MatchPrefix("ber", "Berlin", eq), 3);
  EXPECT_FALSE(eq);
  EXPECT_EQ(TCustomVellup::MatchPrefix("BERLIN", "Berlin", eq), 6);
  EXPECT_TRUE(eq);
  EXPECT_EQ(TCustomVellup::MatchPrefix("x", "Berlin", eq), 0);
}

// A negative width is stored as 0, and 0 means the system's scroll bar width. GetShowButtonWidth
// returns the stored setting while GetButtonWidth returns the width in effect, so layout code must
// use the latter.
TEST_F(VellupTest, ShowButtonWidthNegativeIsSystemWidth) {
  auto* v = NewVellup({});
  v->SetShowButtonWidth(-5);
  EXPECT_EQ(v->GetShowButtonWidth(), 0);
  EXPECT_EQ(v->GetButtonWidth(), GetSystemMetrics(SM_CXVSCROLL));
  v->SetShowButtonWidth(17);
  EXPECT_EQ(v->GetButtonWidth(), 17);
}

// A caret placed at the end and a fully selected text exclude each other, so switching CaretAtEnd
// on switches AutoSelect off as a side effect. Code that sets both has to mind the order.
TEST_F(VellupTest, CaretAtEndClearsAutoSelect) {
  auto* v = NewVellup({});
  EXPECT_TRUE(v->GetAutoSelect());
  v->SetCaretAtEnd(true);
  EXPECT_FALSE(v->GetAutoSelect());
}

// Valid indices run from -1, meaning no selection, to count - 1. With three items both 3 and -2
// are ignored without an exception and the selection stays at 1, whereas -1 is accepted and clears
// it.
TEST_F(VellupTest, SetItemIndexOutOfRangeChangesNothing) {
  auto* v = NewVellup({"a", "b", "c"});
  v->SetItemIndex(1);
  v->SetItemIndex(3);
  EXPECT_EQ(v->GetItemIndex(), 1);
  v->SetItemIndex(-2);
  EXPECT_EQ(v->GetItemIndex(), 1);
  v->SetItemIndex(-1);
  EXPECT_EQ(v->GetItemIndex(), -1);
}

// Once the list is sorted, the index given to Insert no longer decides the place: "Madrid" is
// inserted at 0 but lands at 2, after Athens and Berlin. Callers must not assume that an item sits
// where they inserted it.
TEST_F(VellupTest, SortedInsertKeepsOrder) {
  auto* v = NewVellup({"Berlin", "Athens", "Oslo"});
  v->GetListBox()->SetSorted(true);
  v->GetItems()->Insert(0, "Madrid");
  ASSERT_EQ(v->GetItems()->GetCount(), 4);
  EXPECT_EQ(v->GetItems()->Get(0), "Athens");
  EXPECT_EQ(v->GetItems()->Get(2), "Madrid");
  EXPECT_EQ(v->GetListBox()->ItemCount(), 4);
}

// The search starts after the current item and goes round the list once the end is reached. From
// -1 the letter finds Berlin at 0, then passes the empty item and Athens to reach Bern at 3, then
// passes Oslo and returns to 0.
TEST_F(VellupTest, FirstLetterSearchWrapsAndSkipsEmptyItems) {
  auto* v = NewVellup({"Berlin", "", "Athens", "Bern", "Oslo"});
  v->SetItemIndex(-1);
  char k = 'b';
  v->KeyPress(k);
  EXPECT_EQ(v->GetText(), "Berlin");
  // The character is set afresh before each press, so the result does not depend on what the
  // previous call left in the variable.
  k = 'b';
  v->KeyPress(k);
  EXPECT_EQ(v->GetText(), "Bern");
  k = 'b';
  v->KeyPress(k);
  EXPECT_EQ(v->GetText(), "Berlin");  // wrapped to the top
  // An empty item has no first letter and must not count as a match for a blank; with no item
  // starting with a space the answer is -1.
  EXPECT_EQ(v->FindItemByLetter(' ', 0), -1);
}

// In list style "berl" agrees with Berlin in four characters and with Bern in three, so index 1
// wins. In the drop-down style a partial match is not enough, and the earlier selection is cleared
// rather than kept. Equality still ignores case, so "BERN" selects index 2.
TEST_F(VellupTest, SyncSelectsEqualOrLongestPrefix) {
  auto* v = NewVellup({"Athens", "Berlin", "Bern"});
  v->SetText("berl");
  v->SyncListToText(nullptr);
  EXPECT_EQ(v->GetItemIndex(), 1);  // list style: longest prefix
  v->SetStyle(vlqDropDown);
  v->SyncListToText(nullptr);
  EXPECT_EQ(v->GetItemIndex(), -1);  // free edit: only an equal item
  v->SetText("BERN");
  v->SyncListToText(nullptr);
  EXPECT_EQ(v->GetItemIndex(), 2);
}

// Event receiver with both outcomes of the value event: it refuses one item and shortens the
// others.
class Veto : public TObject {
public:
  // Both value and allowed are references, which is how the handler passes its decision back to
  // TakeValue. Clearing allowed refuses the item; changing value replaces the text the edit would
  // receive.
  void Set(TObject*, int, std::string& value, bool& allowed) {
    if (value == "C   Cuba") allowed = false;
    else value.resize(3);
  }
};

// TakeValue moves the selected item into the edit through the event. "A   Austria" is cut to its
// first three characters, an A and two spaces. The refused second item makes TakeValue return
// false, and the edit keeps the text from the first call although the selection has moved on.
TEST_F(VellupTest, SetFieldValueVetoKeepsTextAndList) {
  auto* v = NewVellup({"A   Austria", "C   Cuba"});
  Veto veto;
  v->OnSetFieldValue = TSetFieldValueEvent(&veto, &Veto::Set);
  v->SetItemIndex(0);
  EXPECT_TRUE(v->TakeValue());
  EXPECT_EQ(v->GetText(), "A  ");
  v->SetItemIndex(1);
  EXPECT_FALSE(v->TakeValue());
  EXPECT_EQ(v->GetText(), "A  ");
}

// KeyDown sets the key to 0 once it has used it, so nothing after it handles the same key again.
// That is why the variable has to be loaded again before every call.
TEST_F(VellupTest, KeysMoveSelectionInListStyle) {
  auto* v = NewVellup({"Athens", "Berlin", "Oslo"});
  v->SetItemIndex(0);
  Word key = VK_DOWN;
  v->KeyDown(key, {});
  EXPECT_EQ(key, 0);
  EXPECT_EQ(v->GetText(), "Berlin");
  key = VK_END;
  v->KeyDown(key, {});
  EXPECT_EQ(v->GetText(), "Oslo");
  key = VK_DOWN;
  v->KeyDown(key, {});
  EXPECT_EQ(v->GetText(), "Oslo");  // stays at the last item
}

// Popup brings the selection in line with the text before showing the list: no index was set here,
// yet "Berlin" ends up selected at 1. The list becomes a child of the form, so its Top is in the
// same coordinates as the edit's.
TEST_F(VellupTest, PopupPlacesListOnFormAndClosesAgain) {
  auto* v = NewVellup({"Athens", "Berlin", "Oslo"});
  form_->Show();
  v->SetText("Berlin");
  v->Popup();
  ASSERT_TRUE(v->IsOpen());
  EXPECT_EQ(v->GetListBox()->GetParent(), form_);
  EXPECT_TRUE(v->GetListBox()->GetVisible());
  EXPECT_EQ(v->GetItemIndex(), 1);
  // The expected position is computed from the control's present bounds instead of a fixed 44, so
  // it still holds if the control adjusts its own height.
  EXPECT_EQ(v->GetListBox()->GetTop(), v->GetTop() + v->GetHeight());
  v->Shutup();
  EXPECT_FALSE(v->GetListBox()->GetVisible());
}

// The list needs a form to stand on; without one Popup must return with the control still closed.
// This control has no owner, so the test deletes it itself.
TEST_F(VellupTest, PopupWithoutFormDoesNotOpen) {
  auto* v = new TVellup(nullptr);
  v->GetItems()->Add("x");
  v->Popup();
  EXPECT_FALSE(v->IsOpen());
  delete v;
}

// ---- dates ----

TEST(VellupDatesEaster, KnownYears) {
  struct Case { int year; Word month, day; };
  // Besides ordinary years the table holds the limits: 1583 is the first full year of the
  // Gregorian calendar, 22 March (2285) the earliest date Easter can take and 25 April (2038) the
  // latest.
  const Case cases[] = {{1997, 3, 30}, {1998, 4, 12}, {2000, 4, 23}, {1583, 4, 10}, {2024, 3, 31}, {2285, 3, 22}, {2038, 4, 25}};
  for (const Case& c : cases) EXPECT_EQ(TVellupDates::EasterSunday(c.year), EncodeDate(Word(c.year), c.month, c.day)) << c.year;
  // The positions in the result are fixed, and the movable days follow from Easter. With Easter on
  // 30 March 1997, Good Friday is 2 days before, Ascension Day 39 days after (8 May) and Whit
  // Monday 50 days after (19 May).
  auto h = TVellupDates::FillHolidays(1997);
  EXPECT_EQ(h[4], EncodeDate(1997, 5, 8));   // Ascension Day
  EXPECT_EQ(h[5], EncodeDate(1997, 5, 19));  // Whit Monday
  EXPECT_EQ(h[1], EncodeDate(1997, 3, 28));  // Good Friday
}

// Both ends count, so ten years give 10 * 365 days plus the leap days of 1992 and 1996, which is
// 3652. The begin is later than the end, so the direction is -1 and item i lies i days before the
// begin: item 6 is 25 December 1999.
TEST_F(VellupTest, DateRangeCountsDirectionAndPaging) {
  auto* d = new TVellupDates(form_);
  d->SetParent(form_);
  d->SetDateBegin(1999, 12, 31);
  d->SetDateEnd(1990, 1, 1);
  EXPECT_EQ(d->DateCount(), 3652);
  EXPECT_EQ(d->Direction(), -1);
  d->GetListBox()->SetItemIndex(-1);
  Word key = VK_NEXT;
  d->KeyDown(key, {});
  EXPECT_EQ(d->GetItemIndex(), 6);
  EXPECT_EQ(d->GetText(), FormatDateTime("c", EncodeDate(1999, 12, 25)));
  // A range of a single day holds one item, and its direction reads -1 as well. So -1 alone does
  // not prove that the begin is later than the end.
  d->SetDateBegin(2000, 5, 5);
  d->SetDateEnd(2000, 5, 5);
  EXPECT_EQ(d->DateCount(), 1);
  EXPECT_EQ(d->Direction(), -1);
}

// The setters accept impossible dates without complaint; the check happens in ComputeRange, which
// raises EConvertError for 31 February and for years outside 1 to 9999. Asking for the item count
// after that must give 0 instead of raising again, since painting relies on it.
TEST_F(VellupTest, InvalidRangeRaisesOnceAndListIsEmpty) {
  auto* d = new TVellupDates(form_);
  d->SetParent(form_);
  d->SetDateEnd(1997, 2, 31);
  EXPECT_THROW(d->ComputeRange(), EConvertError);
  EXPECT_EQ(d->GetListBox()->ItemCount(), 0);  // painting shows an empty list
  d->SetDateEnd(10000, 1, 1);
  EXPECT_THROW(d->ComputeRange(), EConvertError);
  d->SetDateEnd(0, 1, 1);
  EXPECT_THROW(d->ComputeRange(), EConvertError);
}

// ItemColor returns true when the day has a colour of its own and false when the normal one
// applies, so the colour variable may be read only after a true result. Item 0 is 1 January 1997,
// a Wednesday, which gets a colour from the holiday rule alone.
TEST_F(VellupTest, DateColoursSundaySaturdayHoliday) {
  auto* d = new TVellupDates(form_);
  d->SetDateBegin(1997, 1, 1);
  d->SetDateEnd(1997, 12, 31);
  TColor c;
  ASSERT_TRUE(d->ItemColor(4, c));  // 5 Jan 1997, a Sunday
  EXPECT_EQ(c, clRed);
  ASSERT_TRUE(d->ItemColor(3, c));  // 4 Jan 1997, a Saturday
  EXPECT_EQ(c, clNavy);
  EXPECT_FALSE(d->ItemColor(1, c));  // 2 Jan, a Thursday
  // GermanHolidays returns a reference to one setting shared by all date lists, so the value found
  // here is put back at the end; otherwise later tests would run with it switched off.
  bool saved = TVellupDates::GermanHolidays();
  TVellupDates::GermanHolidays() = true;
  ASSERT_TRUE(d->ItemColor(0, c));  // New Year's Day
  EXPECT_EQ(c, clRed);
  TVellupDates::GermanHolidays() = false;
  EXPECT_FALSE(d->ItemColor(0, c));
  TVellupDates::GermanHolidays() = saved;
}

}  // namespace

namespace {

// Setting Top moves the upper edge while the lower one stays, so going from 0 to -15 turns a
// height of 371 into 386. Height is stored before Top. If reading applied the same growth, the
// list would come back at 401 after the first round and gain 15 more in each later one.
TEST_F(VellupTest, ListHeightAndTopSurviveSavingAndReading) {
  // The reader creates components from the class name in the stream, so the class has to be
  // registered before the form is read.
  RegisterClasses({TVellup::StaticClass()});
  form_->SetName("Form1");
  auto* v = NewVellup({"Athens", "Berlin"});
  v->SetName("Vellup1");
  v->SetStyle(vlqDropDown);
  v->GetList()->SetHeight(371);
  v->GetList()->SetTop(-15);
  v->GetList()->SetLeft(10);
  v->GetList()->SetDoOnClick(TVellupDoOn::doTakeValue);
  ASSERT_EQ(v->GetList()->GetHeight(), 371 + 15);  // moving the top edge grows the list
  int height = v->GetList()->GetHeight();
  // The form read in one round is the one written in the next, so a small drift per round would
  // add up and show. The previous form is deleted each time, and the first one takes v with it; v
  // must not be used after the loop.
  TForm* form = form_;
  std::string text;
  for (int round = 0; round < 3; ++round) {
    TStringStream out;
    WriteComponent(&out, form);
    // Going through the text form and back exercises both converters as well as the writer and the
    // reader.
    text = ObjectBinaryToText(out.GetDataString());
    auto* again = new TForm(Application);
    TStringStream in(ObjectTextToBinary(text));
    ReadComponent(&in, again);
    auto* v2 = dynamic_cast<TVellup*>(again->FindComponent("Vellup1"));
    ASSERT_NE(v2, nullptr) << text;
    EXPECT_EQ(v2->GetList()->GetHeight(), height) << "round " << round << "\n" << text;
    EXPECT_EQ(v2->GetList()->GetTop(), -15);
    EXPECT_EQ(v2->GetItems()->GetCount(), 2);
    EXPECT_EQ(v2->GetStyle(), vlqDropDown);
    delete form;
    form = again;
  }
  // The original form is gone by now, so the fixture's pointer is moved to the last form read.
  form_ = form;
  EXPECT_NE(text.find("DoOnClick = doTakeValue"), std::string::npos) << text;
}

}  // namespace

namespace {

// Gives the same text as Python prints for a date, so the results compare as plain strings. Year,
// month and day with fixed widths also make the order of the strings the order of the dates.
std::string FormatYmd(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

// Easter Sunday against python3-dateutil's Gregorian Easter for every year it defines.
TEST(VellupDatesOracle, EasterAgainstDateutil) {
  ASSERT_TRUE(testing_support::DataInstalled("/usr/lib/python3/dist-packages/dateutil/easter.py", "python3-dateutil"));
  int status = 0;
  // One line is printed per year from 1583 to 4099, since Python's range leaves out its upper
  // bound. The loop below relies on this to pair each line with a year by counting.
  std::string out = testing_support::RunCommand(
      "/usr/bin/python3 -c \"from dateutil.easter import easter\nfor y in range(1583, 4100): print(easter(y))\"", &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream lines(out);
  std::string line;
  int year = 1583, mismatches = 0;
  while (std::getline(lines, line)) {
    // The counter is raised only on a mismatch, because the second operand is skipped otherwise.
    // Every mismatch is counted but just the first four are reported, which keeps a systematic
    // error from flooding the log.
    if (FormatYmd(TVellupDates::EasterSunday(year)) != line && ++mismatches < 5) ADD_FAILURE() << year << ": " << line;
    ++year;
  }
  // Proves that all 2517 lines were read. Without this check, empty or shortened output would pass
  // with no mismatches.
  EXPECT_EQ(year, 4100);
  EXPECT_EQ(mismatches, 0);
}

// The nine holidays against Debian's python3-holidays (Germany) for 1991–2030: every one of
// ours is a holiday there; the days it has beyond ours are listed and known.
TEST(VellupDatesOracle, NineHolidaysAgainstPythonHolidays) {
  ASSERT_TRUE(testing_support::DataInstalled("/usr/lib/python3/dist-packages/holidays/__init__.py", "python3-holidays"));
  int status = 0;
  std::string out = testing_support::RunCommand(
      "/usr/bin/python3 -c \"import holidays\nfor d in sorted(holidays.Germany(years=range(1991, 2031))): print(d)\"",
      &status);
  ASSERT_EQ(status, 0) << out;
  std::set<std::string> theirs;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) theirs.insert(line);
  // A set, since two holidays can share a date: Easter on 23 March 2008 puts Ascension Day on 1
  // May. The list from Python has that date once, so duplicates must not count on this side
  // either.
  std::set<std::string> ours;
  for (int y = 1991; y <= 2030; ++y)
    for (TDateTime d : TVellupDates::FillHolidays(y)) ours.insert(FormatYmd(d));
  // First direction of the comparison: each computed day must be known to Python. The second
  // direction, below, collects the days Python has in addition.
  for (const std::string& d : ours) EXPECT_TRUE(theirs.count(d)) << d << " is not a holiday there";
  std::vector<std::string> extra;
  for (const std::string& d : theirs)
    if (!ours.count(d)) extra.push_back(d);
  // Buß- und Bettag (a national holiday until 1994) and the Reformation Day of 2017.
  const std::vector<std::string> known = {"1991-11-20", "1992-11-18", "1993-11-17", "1994-11-16", "2017-10-31"};
  // Comparing with the exact list fails on an additional day as well as on a missing one. The sets
  // are walked in sorted order, so the known days must stay in date order.
  EXPECT_EQ(extra, known);
}

}  // namespace

namespace {

// A click in the open list takes the item (doTakeValue keeps the list open); holding the
// button below the list scrolls the selection one item per 20 ms of virtual time.
TEST_F(VellupTest, ListClickAndDragScrolling) {
  auto* v = NewVellup({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "a11", "a12"});
  v->GetList()->SetItemHeight(20);
  // Four rows of 20 plus 2, the height that shows whole rows, so eight of the twelve items lie
  // outside the view and there is something to scroll to.
  v->GetList()->SetHeight(82);
  v->GetList()->SetDoOnClick(TVellupDoOn::doTakeValue);
  form_->Show();
  v->Popup();
  TVellupLB* list = v->GetListBox();
  ASSERT_TRUE(list->GetVisible());
  // The point 25 pixels down falls in the second 20-pixel row, hence "a2".
  driver_->Click(list->GetHandle(), 5, 25);
  EXPECT_EQ(v->GetText(), "a2");
  EXPECT_TRUE(v->IsOpen());
  driver_->MoveTo(list->GetHandle(), 5, 10);
  driver_->ButtonDown();
  driver_->MoveTo(list->GetHandle(), 5, list->GetHeight() + 20);
  // Read after the pointer has left the list, so that any change made by the press or the move
  // itself is not counted as scrolling.
  int before = v->GetItemIndex();
  // 100 ms at 20 ms a step give five steps. The driver's clock is advanced by hand, so the count
  // does not depend on the speed of the machine. The start must be at index 6 or lower, or the
  // twelve items would run out first.
  driver_->Advance(100);  // five ticks
  EXPECT_EQ(v->GetItemIndex(), before + 5);
  driver_->ButtonUp();
  // Releasing the button takes the item reached by scrolling, even though the pointer is outside
  // the list.
  EXPECT_EQ(v->GetText(), list->GetItemText(before + 5));
}

}  // namespace

namespace {

// Every item of a descending ten-year range against python3's datetime (ISO date and the
// English weekday name).
TEST_F(VellupTest, ItemTextsAgainstPythonDatetime) {
  // The control gets no parent here: DateItemText works out its text from the range and
  // DateFormatList alone.
  auto* d = new TVellupDates(form_);
  d->SetDateBegin(1999, 12, 31);
  d->SetDateEnd(1990, 1, 1);
  d->DateFormatList = "yyyy-mm-dd dddd";
  int status = 0;
  std::string out = testing_support::RunCommand(
      "/usr/bin/python3 -c \"import datetime\nd = datetime.date(1999, 12, 31)\nwhile d >= datetime.date(1990, 1, 1):\n"
      "    print(d.isoformat(), ['Monday','Tuesday','Wednesday','Thursday','Friday','Saturday','Sunday'][d.weekday()])\n"
      "    d -= datetime.timedelta(days=1)\"",
      &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream lines(out);
  int i = 0, mismatches = 0;
  for (std::string line; std::getline(lines, line); ++i) {
    std::string s;
    d->DateItemText(i, s);
    if (s != line && ++mismatches < 5) ADD_FAILURE() << i << ": " << s << " != " << line;
  }
  // The loop ends with the number of lines Python printed, so this compares the length of both
  // ranges; a list one day short or long would fail here.
  EXPECT_EQ(i, d->DateCount());
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

#include <testing/PublishedList.h>

namespace {

// The published lists as the design gives them, names and types in streaming order: the
// button's events the edit box's base publishes, the edit box's own part, then its list part;
// the date list has no ReadOnly nor IgnoreArrowKeys and puts its own properties between the
// two parts.
std::vector<TPublishedProp> ButtonEvents() {
  return {{"OnBtnClick", "TNotifyEvent"}, {"OnBtnDblClick", "TNotifyEvent"}, {"OnBtnMouseDown", "TMethod"},
          {"OnBtnMouseUp", "TMethod"}};
}

// The table is in streaming order and the comparison checks that order, so a new property has to
// be entered at its proper place, not simply appended.
std::vector<TPublishedProp> EditPart(bool withReadOnly) {
  std::vector<TPublishedProp> part = {
      {"Alignment", "TAlignment"},   {"AutoSelect", "Boolean"},       {"AutoSize", "Boolean"},
      {"BorderStyle", "TFormBorderStyle"}, {"CaretAtEnd", "Boolean"}, {"CharCase", "TEditCharCase"},
      {"Color", "TColor"},           {"ColorFocus", "TColor"},        {"Ctl3D", "Boolean"},
      {"DoOnReturnKey", "TVyxEditAlignDoOnReturnKey"}, {"DragCursor", "TCursor"}, {"DragMode", "TDragMode"},
      {"Enabled", "Boolean"},        {"Font", "TFont"},               {"ImeMode", "TImeMode"},
      {"ImeName", "string"},         {"MaxLength", "Integer"},        {"OEMConvert", "Boolean"},
      {"ParentColor", "Boolean"},    {"ParentCtl3D", "Boolean"},      {"ParentFont", "Boolean"},
      {"ParentShowHint", "Boolean"}, {"PopupMenu", "TPopupMenu"},     {"ReadOnly", "Boolean"},
      {"ShowButton", "TVyxEditAlignShowBtn"}, {"ShowButtonWidth", "Integer"}, {"ShowHint", "Boolean"},
      {"Style", "TVellupStyle"},     {"TabOrder", "Integer"},         {"TabStop", "Boolean"},
      {"Text", "string"},            {"Visible", "Boolean"},          {"OnChange", "TNotifyEvent"},
      {"OnClick", "TNotifyEvent"},   {"OnDblClick", "TNotifyEvent"},  {"OnDragDrop", "TMethod"},
      {"OnDragOver", "TMethod"},     {"OnEndDrag", "TMethod"},        {"OnEnter", "TNotifyEvent"},
      {"OnExit", "TNotifyEvent"},    {"OnKeyDown", "TMethod"},        {"OnKeyPress", "TMethod"},
      {"OnKeyUp", "TMethod"},        {"OnMouseDown", "TMethod"},      {"OnMouseMove", "TMethod"},
      {"OnMouseUp", "TMethod"},      {"OnStartDrag", "TMethod"}};
  // The erase needs an entry named "ReadOnly" to be present in the table above; erasing the end
  // iterator is undefined.
  if (!withReadOnly)
    part.erase(std::find_if(part.begin(), part.end(), [](const TPublishedProp& p) { return p.Name == "ReadOnly"; }));
  return part;
}

std::vector<TPublishedProp> ListPart(bool withIgnoreArrowKeys) {
  std::vector<TPublishedProp> part = {{"DropDownOn", "set of TVyxEditAlignDropDownOnItem"}};
  // IgnoreArrowKeys stands between DropDownOn and List, which is why the list is put together in
  // three steps instead of being filtered afterwards.
  if (withIgnoreArrowKeys) part.push_back({"IgnoreArrowKeys", "Boolean"});
  return part + std::vector<TPublishedProp>{{"List", "TPopupListValues"},
                                            {"OnListClick", "TNotifyEvent"},
                                            {"OnListMouseMove", "TMethod"},
                                            {"OnDrawListItem", "TMethod"},
                                            {"OnPopup", "TNotifyEvent"},
                                            {"OnSetFieldValue", TypeInfo<TSetFieldValueEvent>()},
                                            {"OnShutup", "TNotifyEvent"}};
}

std::vector<TPublishedProp> DatesPart() {
  return {{"ColorSaturday", "TColor"}, {"ColorSunday", "TColor"}, {"DateBeginDay", "Word"},
          {"DateBeginMonth", "Word"},  {"DateBeginYear", "Word"}, {"DateEndDay", "Word"},
          {"DateEndMonth", "Word"},    {"DateEndYear", "Word"},   {"DateFormatList", "string"}};
}

// Height comes before Top here, and the reader applies the values in stored order; the test of
// saving and reading the list's height depends on that.
std::vector<TPublishedProp> PopupListValues() {
  return {{"Alignment", "TAlignment"}, {"AutoPos", "Boolean"},     {"BorderStyle", "TFormBorderStyle"},
          {"Color", "TColor"},         {"ColorSel", "TColor"},     {"ColorSelBG", "TColor"},
          {"DoOnClick", "TVellupDoOn"}, {"DoOnReturnKey", "TVellupDoOn"}, {"Font", "TFont"},
          {"Height", "Integer"},       {"Hint", "string"},         {"Items", "TStringList"},
          {"ItemHeight", "Integer"},   {"Left", "Integer"},        {"ParentFont", "Boolean"},
          {"PopupAt", "TVellupAt"},    {"Sel3D", "Boolean"},       {"ShowHint", "Boolean"},
          {"Sorted", "Boolean"},       {"Top", "Integer"},         {"Width", "Integer"}};
}

std::vector<TPublishedProp> SpeedButton() {
  return {{"Align", "TAlign"},           {"Down", "Boolean"},         {"Enabled", "Boolean"},
          {"ShowHint", "Boolean"},       {"StayDown", "Boolean"},     {"Style", "TVyxSpeedButtonStyle"},
          {"Visible", "Boolean"},        {"OnClick", "TNotifyEvent"}, {"OnDblClick", "TNotifyEvent"},
          {"OnMouseDown", "TMethod"},    {"OnMouseMove", "TMethod"},  {"OnMouseUp", "TMethod"}};
}

// The expected lists are joined base class first, as streaming visits them.
// PublishedListDifferences returns a description of what differs, so comparing it with an empty
// string puts the details into the failure message.
TEST(VellupPublished, TheListsAreTheDesignedOnes) {
  struct {
    TClass cls;
    TClass since;
    std::vector<TPublishedProp> list;
  } cases[] = {
      {TVellup::StaticClass(), nullptr, ButtonEvents() + EditPart(true) + ListPart(true)},
      {TVellupDates::StaticClass(), nullptr, ButtonEvents() + EditPart(false) + DatesPart() + ListPart(false)},
      {TPopupListValues::StaticClass(), TPersistent::StaticClass(), PopupListValues()},
      {TVyxSpeedButton::StaticClass(), nullptr, SpeedButton()},
      {TVyxCustomListBox::StaticClass(), nullptr, {{"OnChange", "TNotifyEvent"}}},
      {TVyxCustomEditAlign::StaticClass(), nullptr, ButtonEvents()},
  };
  for (auto& c : cases)
    EXPECT_EQ(PublishedListDifferences(c.cls, c.list, TPublishedOrder::AsListed, c.since), "") << c.cls->ClassName();
}

}  // namespace


namespace {

// A form with a handler for each event kind of the drop-down edit box, published by name so
// that stored forms bind to them.
class TPublishedForm : public TForm {
  DECLARE_CLASS(TPublishedForm, TForm)
public:
  using TForm::TForm;
  // The handlers are empty because none of them is meant to run; what counts is a signature that
  // fits the event and an address that can be turned into a name. Notify alone serves ten events.
  void Notify(TObject*) {}
  void Mouse(TObject*, TMouseButton, TShiftState, int, int) {}
  void MouseMove(TObject*, TShiftState, int, int) {}
  void Key(TObject*, Word&, TShiftState) {}
  void KeyPress(TObject*, char&) {}
  void DragDrop(TObject*, TObject*, int, int) {}
  void DragOver(TObject*, TObject*, int, int, TDragState, bool&) {}
  void EndDrag(TObject*, TObject*, int, int) {}
  void StartDrag(TObject*, TDragObject*&) {}
  void DrawItem(TWinControl*, int, TRect, TOwnerDrawState) {}
  void SetFieldValue(TObject*, int, std::string&, bool&) {}
};

// A stored event is a method name, looked up on the form when it is read. A handler bound below
// but not listed here would have no name to be stored under.
IMPLEMENT_CLASS(TPublishedForm) {
  PublishedMethod("Notify", &TPublishedForm::Notify);
  PublishedMethod("Mouse", &TPublishedForm::Mouse);
  PublishedMethod("MouseMove", &TPublishedForm::MouseMove);
  PublishedMethod("Key", &TPublishedForm::Key);
  PublishedMethod("KeyPress", &TPublishedForm::KeyPress);
  PublishedMethod("DragDrop", &TPublishedForm::DragDrop);
  PublishedMethod("DragOver", &TPublishedForm::DragOver);
  PublishedMethod("EndDrag", &TPublishedForm::EndDrag);
  PublishedMethod("StartDrag", &TPublishedForm::StartDrag);
  PublishedMethod("DrawItem", &TPublishedForm::DrawItem);
  PublishedMethod("SetFieldValue", &TPublishedForm::SetFieldValue);
}

// Every published property set away from its default (events bound to the form's handlers):
// the stored text names each one, and reading it and writing it again gives the same bytes.
TEST_F(VellupTest, AFormSettingEveryPublishedPropertyReadsAndWritesBackByteEqual) {
  RegisterClasses({TVellup::StaticClass(), TVellupDates::StaticClass(), TPublishedForm::StaticClass()});
  auto* form = new TPublishedForm(Application);
  form->SetName("Form1");
  // Takes the common base so that it serves both the edit box and the date list. ReadOnly and
  // IgnoreArrowKeys are not published by the date list, so they are set on the edit box alone.
  auto setAll = [&](TCustomVellup* v) {
    v->SetParent(form);
    v->SetAlignment(taRightJustify);
    v->SetAutoSelect(false);
    v->SetAutoSize(false);
    v->SetBorderStyle(bsNone);
    v->SetCaretAtEnd(true);
    v->SetCharCase(ecUpperCase);
    v->SetColor(clYellow);
    v->SetColorFocus(clAqua);
    v->SetCtl3D(false);
    v->SetDoOnReturnKey(TVyxEditAlignDoOnReturnKey::doNewLine);
    v->SetDragCursor(crHandPoint);
    v->SetDragMode(dmAutomatic);
    v->SetEnabled(false);
    v->SetParentFont(false);
    v->GetFont()->SetName("DejaVu Serif");
    v->SetImeMode(imAlpha);
    v->SetImeName("Latin input");
    v->SetMaxLength(40);
    v->SetOEMConvert(true);
    // Stays behind SetColor: in the VCL, assigning a colour turns ParentColor off, so the reverse
    // order would leave the flag at false.
    v->SetParentColor(true);
    v->SetParentCtl3D(false);
    v->SetParentShowHint(false);
    v->SetShowButton(ShowBtnFocus);
    v->SetShowButtonWidth(21);
    v->SetShowHint(true);
    v->SetTabStop(false);
    v->SetText("Berlin");
    v->SetVisible(false);
    v->SetDropDownOn(TVyxEditAlignDropDownOn{DropOnAltArrowKey});
    const TNotifyEvent notify(form, &TPublishedForm::Notify);
    const TMouseEvent mouse(form, &TPublishedForm::Mouse);
    v->OnBtnClick = v->OnBtnDblClick = v->OnChange = v->OnClick = v->OnDblClick = v->OnEnter = v->OnExit = notify;
    v->OnListClick = v->OnPopup = v->OnShutup = notify;
    v->OnBtnMouseDown = v->OnBtnMouseUp = v->OnMouseDown = v->OnMouseUp = mouse;
    v->OnMouseMove = v->OnListMouseMove = TMouseMoveEvent(form, &TPublishedForm::MouseMove);
    v->OnKeyDown = v->OnKeyUp = TKeyEvent(form, &TPublishedForm::Key);
    v->OnKeyPress = TKeyPressEvent(form, &TPublishedForm::KeyPress);
    v->OnDragDrop = TDragDropEvent(form, &TPublishedForm::DragDrop);
    v->OnDragOver = TDragOverEvent(form, &TPublishedForm::DragOver);
    v->OnEndDrag = TEndDragEvent(form, &TPublishedForm::EndDrag);
    v->OnStartDrag = TStartDragEvent(form, &TPublishedForm::StartDrag);
    v->OnDrawListItem = TDrawItemEvent(form, &TPublishedForm::DrawItem);
    v->OnSetFieldValue = TSetFieldValueEvent(form, &TPublishedForm::SetFieldValue);
  };
  auto* box = new TVellup(form);
  box->SetName("Vellup1");
  setAll(box);
  box->SetReadOnly(true);
  box->SetStyle(vlqDropDown);
  box->SetIgnoreArrowKeys(true);
  auto* dates = new TVellupDates(form);
  dates->SetName("VellupDates1");
  setAll(dates);
  dates->SetColorSaturday(clGreen);
  dates->SetColorSunday(clPurple);
  // All six parts of the two dates are different numbers, so a day, month or year stored under the
  // wrong name would show in the text.
  dates->SetDateBegin(1999, 2, 3);
  dates->SetDateEnd(2001, 4, 5);
  auto write = [](TComponent* root) {
    TStringStream out;
    WriteComponent(&out, root);
    return ObjectBinaryToText(out.GetDataString());
  };
  const std::string text = write(form);
  for (const TPublishedProp& p : EditPart(true) + ListPart(true) + ButtonEvents()) {
    const std::string& n = p.Name;
    if (n == "Font" || n == "List" || n == "PopupMenu" || n == "TabOrder") continue;  // sub-objects, links, order
    // The four spaces are the indentation of a child component's properties. Together with " = "
    // they pin the whole name, so "Color" is not found in "ColorFocus" or "ParentColor".
    EXPECT_NE(text.find("    " + n + " = "), std::string::npos) << n << " is not stored";
  }
  for (const char* n : {"ColorSaturday", "ColorSunday", "DateBeginDay", "DateEndYear"})
    EXPECT_NE(text.find(std::string("    ") + n + " = "), std::string::npos) << n << " is not stored";
  delete form;  // its name is the stored one
  // Has to be a TPublishedForm, not a plain TForm, because the stored handler names are resolved
  // against the form being read.
  auto* again = new TPublishedForm(Application);
  TStringStream in(ObjectTextToBinary(text));
  ReadComponent(&in, again);
  const std::string back = write(again);
  if (back != text) {
    // The first line that differs, with its neighbours.
    std::istringstream a(text), b(back);
    std::string la, lb;
    // The single bar is needed: both streams must advance in each round. With a double bar the
    // second getline would be skipped while the first succeeds, and every line would be compared
    // with a stale one.
    for (int line = 1; bool(std::getline(a, la)) | bool(std::getline(b, lb)); ++line)
      if (la != lb) {
        ADD_FAILURE() << "line " << line << ": written \"" << la << "\", written again \"" << lb << "\"";
        break;
      }
  }
  auto* box2 = dynamic_cast<TVellup*>(again->FindComponent("Vellup1"));
  ASSERT_NE(box2, nullptr);
  // Looks at the properties through their getters, so the values are known to have arrived in the
  // control and not merely in the text written again.
  EXPECT_EQ(box2->GetImeMode(), imAlpha);
  EXPECT_EQ(box2->GetImeName(), "Latin input");
  EXPECT_TRUE(box2->GetOEMConvert());
  delete again;
}

}  // namespace
