// The "LISTBOX" class: strings, sorting, searching, selection by keys and mouse, owner-drawn
// and no-data lists.
#include <algorithm>
#include <cstring>

#include "CtlTestSupport.h"

#include <rtl/Strings.h>

namespace ctltest {
namespace {

// Drives the list box class with LB_ messages and with simulated keys, clicks and drags, then
// reads its state back by message. MakeList creates the window and each test fills it for itself.
// The recorder rec stands on the parent's side: it collects notifications and owner-draw requests
// and supplies row heights, so a test sets it up or clears it just before the step it measures.
// Painting is checked after RunUntilIdle, since invalidating a window only queues the paint.
constexpr int kList = 200;

class CtlListBoxTest : public ControlTest {
protected:
  // The height is the outer one: the client edge takes 4 pixels of it, and without
  // LBS_NOINTEGRALHEIGHT the list may shrink further to whole rows. Focus is not set and rec is
  // not cleared here, so tests that depend on either do it themselves.
  HWND MakeList(DWORD style, int h = 120) {
    HWND l = Child("LISTBOX", nullptr, style | WS_VSCROLL | WS_TABSTOP, 10, 10, 150, h, kList, WS_EX_CLIENTEDGE);
    EXPECT_NE(l, nullptr);
    return l;
  }
  static void Add(HWND l, std::initializer_list<const char*> items) {
    for (const char* s : items)
      SendMessage(l, LB_ADDSTRING, 0, LPARAM(s));
  }
  // Gives "<err>" for an index the list refuses, so a wrong index shows up as a text mismatch.
  static std::string ItemText(HWND l, int i) {
    LRESULT n = SendMessage(l, LB_GETTEXTLEN, WPARAM(i), 0);
    if (n < 0)
      return "<err>";
    // LB_GETTEXTLEN leaves out the terminating zero that LB_GETTEXT writes, hence one extra byte
    // that the resize below drops again.
    std::string s(std::size_t(n) + 1, '\0');
    SendMessage(l, LB_GETTEXT, WPARAM(i), LPARAM(s.data()));
    s.resize(std::size_t(n));
    return s;
  }
  // Reads at most 64 indexes. LB_ERR is negative and becomes an empty vector, so a failed call
  // looks like a list with nothing selected.
  std::vector<int> SelItems(HWND l) {
    int buf[64];
    LRESULT n = SendMessage(l, LB_GETSELITEMS, 64, LPARAM(buf));
    return std::vector<int>(buf, buf + std::max<LRESULT>(0, n));
  }
};

TEST_F(CtlListBoxTest, SortedStringsSearchAndData) {
  HWND l = MakeList(LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS);
  Add(l, {"delta", "Alpha", "charlie", "bravo", "Echo"});
  ASSERT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 5);
  std::vector<std::string> order;
  for (int i = 0; i < 5; ++i) order.push_back(ItemText(l, i));
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta", "Echo"}));
  // Prefix search is case-insensitive and wraps around after the start item.
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, WPARAM(-1), LPARAM("CH")), 2);
  // The search begins after item 3, at "Echo", and must pass the end of the list to find "Alpha"
  // at 0.
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 3, LPARAM("al")), 0);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, WPARAM(-1), LPARAM("zz")), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("echo")), 4);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("ech")), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, WPARAM(-1), LPARAM("del")), 3);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
  // Insert does not sort; delete returns the count left; data stays with its item.
  EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 9, LPARAM("beyond")), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 0, LPARAM("zulu")), 0);
  // The selection follows its item: "delta" moved from 3 to 4 when "zulu" went in before it.
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 4);
  SendMessage(l, LB_SETITEMDATA, 1, 1234);
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 0, 0), 5);
  // With "zulu" gone "Alpha" is back at 0 and still carries the value it was given at index 1.
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 0, 0), 1234);
  // Five items are left, so index 9 must be refused before the null buffer is written to.
  EXPECT_EQ(SendMessage(l, LB_GETTEXT, 9, LPARAM(nullptr)), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 99, 0), LB_ERR);
  // The refused index also clears the selection, which was on "delta" until then.
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessage(l, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 0);
  // Programmatic selection never notifies.
  EXPECT_TRUE(rec.Codes(kList).empty());
}

// Thousands of strings added to a sorted list and some deleted again: each lands after the
// strings equal to it, as a list kept by inserting at the sorted place, and every index reads
// its string, selection and data back.
TEST_F(CtlListBoxTest, ManySortedStringsKeepTheirOrder) {
  // LB_SETSEL further down works only on a multiple-selection list, hence LBS_MULTIPLESEL.
  HWND l = MakeList(LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS | LBS_MULTIPLESEL);
  std::vector<std::string> oracle;
  // A fixed seed makes each run add and delete the same items.
  unsigned seed = 5;
  // Steps the seed, then yields a number from 0 to 1499. The unsigned multiplication wraps by
  // design, and the shift drops the low bits, which repeat after few steps. With 4000 strings over
  // 1500 numbers, many are bound to be equal.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1500; };
  for (int i = 0; i < 4000; ++i) {
    std::string s = (i % 3 ? "Item " : "item ") + std::to_string(next());
    LRESULT at = SendMessage(l, LB_ADDSTRING, 0, LPARAM(s.c_str()));
    // The comparison ignores case, so "Item 7" and "item 7" are equal, and upper_bound gives the
    // place after the last equal string. That is the index LB_ADDSTRING must return.
    auto place = std::upper_bound(oracle.begin(), oracle.end(), s,
                                  [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
    ASSERT_EQ(at, place - oracle.begin()) << s;
    oracle.insert(place, s);
    SendMessage(l, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
  }
  for (int i = 0; i < 1000; ++i) {
    // Scales the number to the current size, so the index stays in range as the list shrinks: 1499
    // * 4000 / 1500 is 3997.
    std::size_t at = next() * oracle.size() / 1500;
    SendMessage(l, LB_DELETESTRING, WPARAM(at), 0);
    oracle.erase(oracle.begin() + std::ptrdiff_t(at));
  }
  // 3000 items are left, so both 1234 and the 2500 used below exist.
  SendMessage(l, LB_SETSEL, TRUE, 1234);
  ASSERT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), LRESULT(oracle.size()));
  char buf[64];
  for (std::size_t i = 0; i < oracle.size(); ++i) {
    SendMessage(l, LB_GETTEXT, WPARAM(i), LPARAM(buf));
    ASSERT_EQ(std::string(buf), oracle[i]) << "at " << i;
    ASSERT_EQ(SendMessage(l, LB_GETSEL, WPARAM(i), 0) > 0, i == 1234) << "at " << i;
  }
  // Equal strings stand next to each other, and a search from the top must stop at the first of
  // them, which may come before 2500.
  EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(oracle[2500].c_str())),
            LRESULT(std::find_if(oracle.begin(), oracle.end(),
                                 [&](const std::string& s) { return AnsiCompareText(s, oracle[2500]) == 0; }) -
                    oracle.begin()));
}

TEST_F(CtlListBoxTest, KeyboardNavigationAndTypeAhead) {
  HWND l = MakeList(LBS_NOTIFY | LBS_HASSTRINGS);
  Add(l, {"Apple", "Banana", "Blueberry", "Cherry", "Date", "Elder", "Fig", "Grape", "Honeydew", "Kiwi",
          "Lemon", "Mango"});
  SetFocus(l);
  driver.RunUntilIdle();
  rec.Clear();
  driver.Key(VK_DOWN);
  // Nothing is selected at first, so the first Down goes to item 0 and not to item 1.
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 0);
  driver.Key(VK_DOWN);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
  driver.Key(VK_END);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 11);
  EXPECT_GT(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
  driver.Key(VK_HOME);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
  // One notification for each of the four keys, as each one moved the selection.
  EXPECT_EQ(rec.Codes(kList), (std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
  // Type-ahead: "b" goes to the next B item; "bl" narrows; after a pause a new search starts.
  driver.Type("b");
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
  driver.Type("l");
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
  driver.Advance(2000);
  driver.Type("b");
  // The search starts after "Blueberry" at 2 and wraps round to "Banana" at 1; one that tried the
  // current item first would have stayed at 2.
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
  driver.Advance(2000);
  driver.Type("m");
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 11);
}

TEST_F(CtlListBoxTest, MouseSelectionAndDoubleClick) {
  HWND l = MakeList(LBS_NOTIFY | LBS_HASSTRINGS);
  Add(l, {"one", "two", "three", "four"});
  int h = int(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(h, 0);
  // Half a row below the top of row 2, so the click lands in the middle of that row.
  driver.Click(l, 20, h * 2 + h / 2);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), l);
  // The list had no focus before the click, and the focus change is reported ahead of the
  // selection change.
  EXPECT_EQ(rec.Codes(kList), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
  rec.Clear();
  driver.DoubleClick(l, 20, h / 2);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 0);
  std::vector<int> codes = rec.Codes(kList);
  // The double-click also moves the selection from 2 to 0, so other codes may come with it; only
  // the presence of LBN_DBLCLK is checked.
  EXPECT_NE(std::find(codes.begin(), codes.end(), LBN_DBLCLK), codes.end());
  RECT r;
  ASSERT_EQ(SendMessage(l, LB_GETITEMRECT, 3, LPARAM(&r)), LB_OKAY);
  EXPECT_EQ(r.top, 3 * h);
  LRESULT hit = SendMessage(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, WORD(3 * h + 1)));
  EXPECT_EQ(LOWORD(hit), 3);
  // A high word of zero means the point lies inside the client area.
  EXPECT_EQ(HIWORD(hit), 0);
}

TEST_F(CtlListBoxTest, ExtendedAndMultipleSelection) {
  HWND l = MakeList(LBS_NOTIFY | LBS_HASSTRINGS | LBS_EXTENDEDSEL);
  Add(l, {"a", "b", "c", "d", "e", "f"});
  int h = int(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
  // A plain click on row 1 sets the anchor from which the shift-click on row 3 extends.
  driver.Click(l, 10, h / 2 + h);
  driver.Click(l, 10, h / 2 + 3 * h, VK_LBUTTON, win::ksShift);
  EXPECT_EQ(SelItems(l), (std::vector<int>{1, 2, 3}));
  driver.Click(l, 10, h / 2 + 5 * h, VK_LBUTTON, win::ksCtrl);
  EXPECT_EQ(SelItems(l), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 4);
  driver.Key(VK_UP, win::ksShift);
  // The Ctrl+click moved the anchor to 5, so Shift+Up selects from 5 to 4 and drops the earlier
  // range.
  EXPECT_EQ(SelItems(l), (std::vector<int>{4, 5}));
  // LB_SETCURSEL is for single-selection lists.
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 0, 0), LB_ERR);
  // The next list takes the same place and id, so this one goes before anything is clicked there.
  DestroyWindow(l);

  HWND m = MakeList(LBS_HASSTRINGS | LBS_MULTIPLESEL);
  Add(m, {"a", "b", "c"});
  driver.Click(m, 10, h / 2);
  driver.Click(m, 10, h / 2 + 2 * h);
  EXPECT_EQ(SelItems(m), (std::vector<int>{0, 2}));
  // With LBS_MULTIPLESEL a plain click toggles its row and leaves the others alone.
  driver.Click(m, 10, h / 2);
  EXPECT_EQ(SelItems(m), (std::vector<int>{2}));
  // An index of -1 stands for all items.
  SendMessage(m, LB_SETSEL, TRUE, -1);
  EXPECT_EQ(SendMessage(m, LB_GETSELCOUNT, 0, 0), 3);
}

TEST_F(CtlListBoxTest, NoDataListOfTwoMillionPaintsOnlyVisibleRows) {
  // A fixed-height owner-drawn list asks for its row height while it is being created, so the
  // height has to be set before MakeList.
  rec.measureHeight = 16;
  HWND l = MakeList(LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 160 + 4);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 16);
  RECT client;
  GetClientRect(l, &client);
  // Rounds up, so that a row only partly in view counts too.
  int rows = (client.bottom + 15) / 16;
  EXPECT_EQ(SendMessage(l, LB_SETCOUNT, 2000000, 0), LB_OKAY);
  EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 2000000);
  rec.Clear();
  InvalidateRect(l, nullptr, TRUE);
  driver.RunUntilIdle();
  ASSERT_FALSE(rec.drawnItems.empty());
  EXPECT_LE(int(rec.drawnItems.size()), rows);
  EXPECT_EQ(rec.drawnItems.front(), 0u);
  // Jump far down: only the rows now visible are drawn.
  rec.Clear();
  EXPECT_EQ(SendMessage(l, LB_SETTOPINDEX, 1500000, 0), LB_OKAY);
  driver.RunUntilIdle();
  ASSERT_FALSE(rec.drawnItems.empty());
  EXPECT_LE(int(rec.drawnItems.size()), rows);
  for (UINT id : rec.drawnItems) {
    EXPECT_GE(id, 1500000u);
    EXPECT_LT(id, 1500000u + UINT(rows));
  }
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(l, SB_VERT, &si);
  // The range ends at the last index, one less than the count.
  EXPECT_EQ(si.nMax, 1999999);
  EXPECT_EQ(si.nPos, 1500000);
  // Keys: End goes to the last item and shows it at the bottom.
  SetFocus(l);
  driver.RunUntilIdle();
  rec.Clear();
  driver.Key(VK_END);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1999999);
  // Rounds down to whole rows, unlike rows above: with a client height of 160 the top index is
  // 2000000 - 10 = 1999990.
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 2000000 - client.bottom / 16);
  // Leaves room for each visible row to be drawn twice, as End both scrolls the list and moves the
  // selection.
  EXPECT_LE(int(rec.drawnItems.size()), 2 * rows);
  for (UINT id : rec.drawnItems)
    EXPECT_GE(id, UINT(2000000 - rows - 1));
  // The selected row is drawn selected.
  bool sawSelected = false;
  // A row may be drawn more than once, so one draw of the last item in the selected state is
  // enough.
  for (const auto& d : rec.draws)
    if (d.itemID == 1999999u && (d.itemState & ODS_SELECTED))
      sawSelected = true;
  EXPECT_TRUE(sawSelected);
  // A page up scrolls by a page through the scroll bar's message.
  SendMessage(l, WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_LT(SendMessage(l, LB_GETTOPINDEX, 0, 0), 2000000 - client.bottom / 16);
  // No data and no text.
  EXPECT_EQ(SendMessage(l, LB_SETITEMDATA, 5, 1), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 5, 0), LB_ERR);
  // LB_SETCOUNT is for no-data lists only.
  HWND plain = MakeList(LBS_HASSTRINGS);
  EXPECT_EQ(SendMessage(plain, LB_SETCOUNT, 10, 0), LB_ERR);
}

TEST_F(CtlListBoxTest, OwnerDrawSortedAsksTheOwner) {
  HWND l = MakeList(LBS_OWNERDRAWFIXED | LBS_SORT);
  ASSERT_NE(l, nullptr);
  // Without LBS_HASSTRINGS the value passed in place of a string pointer is kept as the item's
  // data.
  for (DWORD_PTR v : {30u, 10u, 20u})
    SendMessage(l, LB_ADDSTRING, 0, LPARAM(v));
  // The list cannot order bare values itself, so it sends its parent comparison requests, which
  // rec counts.
  EXPECT_GT(rec.compares, 0);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 0, 0), 10);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 20);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 30);
  // Without strings a search compares the item data.
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, WPARAM(-1), LPARAM(20)), 1);
  rec.Clear();
  InvalidateRect(l, nullptr, TRUE);
  driver.RunUntilIdle();
  ASSERT_EQ(rec.draws.size(), 3u);
  EXPECT_EQ(rec.draws[1].CtlType, UINT(ODT_LISTBOX));
  EXPECT_EQ(rec.draws[1].itemData, 20u);
  EXPECT_EQ(rec.draws[1].hwndItem, l);
  SendMessage(l, LB_DELETESTRING, 0, 0);
  DestroyWindow(l);
  // Deleting the first item reports 10; destroying the list then reports what is left from the
  // last item back, 30 before 20.
  EXPECT_EQ(rec.deletedData, (std::vector<DWORD_PTR>{10, 30, 20}));
}

TEST_F(CtlListBoxTest, HeightShrinksToWholeRowsUnlessAskedNotTo) {
  HWND l = MakeList(LBS_HASSTRINGS, 125);
  int h = int(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
  RECT c;
  GetClientRect(l, &c);
  EXPECT_EQ(c.bottom % h, 0);
  // Rounding down to whole rows may cost less than one row of the 121 client pixels.
  EXPECT_GT(c.bottom, 125 - 4 - h);
  SendMessage(l, LB_SETITEMHEIGHT, 0, 20);
  GetClientRect(l, &c);
  // A new item height makes the list fit itself to whole rows again.
  EXPECT_EQ(c.bottom % 20, 0);
  HWND free = MakeList(LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 125);
  GetClientRect(free, &c);
  EXPECT_EQ(c.bottom, 125 - 4);
}

TEST_F(CtlListBoxTest, VariableHeightsFromTheOwner) {
  HWND l = MakeList(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS);
  // Each string is measured as it is added, so changing the height between two adds gives the
  // items different heights.
  rec.measureHeight = 10;
  SendMessage(l, LB_ADDSTRING, 0, LPARAM("small"));
  rec.measureHeight = 30;
  SendMessage(l, LB_ADDSTRING, 0, LPARAM("tall"));
  EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 10);
  EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 1, 0), 30);
  RECT r;
  SendMessage(l, LB_GETITEMRECT, 1, LPARAM(&r));
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.bottom, 40);
  LRESULT hit = SendMessage(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 25));
  // Item 1 covers 10 to 40 and so holds y = 25; dividing by the first item's height would give 2.
  EXPECT_EQ(LOWORD(hit), 1);
}

// The scroll bar of a no-data list of millions of items tracks in 32 bits: dragging the thumb
// to the middle or the bottom of its track reaches the items there (no 16-bit wrap).
TEST_F(CtlListBoxTest, NoDataListThumbReachesAnyItemOfMillions) {
  rec.measureHeight = 16;
  HWND l = MakeList(LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 160 + 4);
  ASSERT_NE(l, nullptr);
  constexpr int kCount = 3652059;
  ASSERT_EQ(SendMessage(l, LB_SETCOUNT, kCount, 0), LB_OKAY);
  driver.RunUntilIdle();
  RECT wr;
  GetWindowRect(l, &wr);
  RECT client;
  GetClientRect(l, &client);
  POINT origin{0, 0};
  ClientToScreen(l, &origin);
  // The bar lies outside the client area, just right of it, so the drags use screen coordinates.
  int barX = origin.x + client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
  int arrow = GetSystemMetrics(SM_CYVSCROLL);
  int trackTop = origin.y + arrow, trackBottom = origin.y + client.bottom - arrow;
  // The thumb sits at the top of the track; drag it to the middle.
  POINT thumb{barX, trackTop + 3};
  // The same 3 pixels as at the start keep the grip on the thumb, so it travels exactly half the
  // track.
  POINT middle{barX, (trackTop + trackBottom) / 2 + 3};
  driver.Drag(thumb, middle);
  driver.RunUntilIdle();
  int top = int(SendMessage(l, LB_GETTOPINDEX, 0, 0));
  // A pixel of track stands for many thousands of items, so a tenth of the count is allowed either
  // way: 1460824 to 2191234.
  EXPECT_GT(top, kCount / 2 - kCount / 10);
  EXPECT_LT(top, kCount / 2 + kCount / 10);
  // Then on to the bottom: the last page shows.
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(l, SB_VERT, &si);
  EXPECT_GT(si.nPos, 1000000);
  // Starts where the first drag left the thumb and ends 40 pixels past the track, so the position
  // must stop at its limit.
  driver.Drag(POINT{barX, middle.y}, POINT{barX, trackBottom + 40});
  driver.RunUntilIdle();
  // The last full page is at the bottom: with ten whole rows the top index is 3652049.
  EXPECT_EQ(int(SendMessage(l, LB_GETTOPINDEX, 0, 0)), kCount - client.bottom / 16);
}

}  // namespace
}  // namespace ctltest
