// The control's drawing, captured on the headless desktop and probed: the design-time face,
// selection colours from the control, a memory-context paint, and the about box.
#include "DrennicTestSupport.h"
#include <testing/TestOutput.h>

#include <gdi/Draw.h>
#include <gdi/Objects.h>
#include <win/Paint.h>
#include <win/TestDriver.h>

using namespace drennic_test;
using namespace drennic;

namespace {
// Draws the control on a headless desktop and checks it by probing pixels, driving it with mouse
// and key input, and reading properties back by dispatch. A drawing test typically creates a
// control in user or design mode, sets its properties, invalidates its window and calls Save,
// which runs pending work before capturing; pixels are probed after that, so they show the
// finished paint. The page tests build a property frame over the pages the control reports and
// work its items by id. Where the frame is modal, a message posted beforehand to a helper window
// is handled inside the frame's own loop, and that window's procedure shares file-level variables
// with the test.
class DrennicScreenTest : public DrennicTest {
protected:
  // Constructed before SetUp: the driver clears the desktop first, then the container is made.
  win::TestDriver driver_;

  // Only exact matches count, so smoothed text pixels that blend into their background are left
  // out; callers therefore compare with a low lower bound. Pending paints are not run here, so
  // Save has to come first.
  int CountPixels(HWND w, COLORREF colour) {
    RECT rc;
    GetClientRect(w, &rc);
    int n = 0;
    for (int y = 0; y < rc.bottom; y += 1)
      for (int x = 0; x < rc.right; x += 1)
        if (driver_.ClientPixel(w, x, y) == colour) ++n;
    return n;
  }
  void Save(HWND w, const std::string& name) {
    // An invalidated window is repainted only when its messages are handled. Without this step the
    // picture, and the pixels probed after it, could show the state before the paint.
    driver_.RunUntilIdle();
    driver_.SaveWindowPng(w, testing_support::TestOutputPath(name), true);
  }
};

TEST_F(DrennicScreenTest, DesignFaceShowsTheNameInForeColorOnBackColor) {
  ComPtr<IDispatch> d = Create([](IDispatch* c) {
    // A COLORREF holds red in its lowest byte, then green, then blue: 0x000080 is red 128, and
    // 0xFF0000 in the tests below is full blue.
    Put(c, "BackColor", ole::MakeI4(0x000080));  // dark red
    Put(c, "ForeColor", ole::MakeI4(0xFFFFFF));
  }, false);
  HWND w = WindowOf(d.Get());
  InvalidateRect(w, nullptr, TRUE);
  Save(w, "drennic-design.png");
  EXPECT_EQ(driver_.ClientPixel(w, 3, 3), COLORREF(0x000080));
  // The caption's pixels (smoothed text: light, not only pure white), in the middle only.
  RECT box;
  GetClientRect(w, &box);
  int light = 0, lightOutside = 0;
  for (int y = 0; y < box.bottom; ++y)
    for (int x = 0; x < box.right; ++x) {
      COLORREF c = driver_.ClientPixel(w, x, y);
      // The background has no green, so a green value above 0x80 marks a caption pixel, smoothed
      // or not. The conditional picks which counter is incremented: in a client area of 400 by 300
      // the middle is x 141 to 259 and y 139 to 161, and a light pixel elsewhere goes to
      // lightOutside.
      if (GetGValue(c) > 0x80) ++(std::abs(y - box.bottom / 2) < 12 && std::abs(x - box.right / 2) < 60 ? light : lightOutside);
    }
  EXPECT_GT(light, 30) << "the caption's pixels";
  EXPECT_EQ(lightOutside, 0);
  // The caption sits in the middle: no white in the top quarter.
  RECT rc;
  GetClientRect(w, &rc);
  for (int x = 0; x < rc.right; x += 2) EXPECT_NE(driver_.ClientPixel(w, x, rc.bottom / 8), COLORREF(0xFFFFFF));
}

TEST_F(DrennicScreenTest, SelectionDrawnInTheControlsColours) {
  ComPtr<IDispatch> d = Create();
  Put(d.Get(), "BackColorSelected", ole::MakeI4(0x00C000));
  Put(d.Get(), "ForeColorSelected", ole::MakeI4(0xFF0000));
  Put(d.Get(), "Text", ole::MakeBstr("selected words\r\nsecond line"));
  Call(d.Get(), "SelectAll");
  HWND w = WindowOf(d.Get());
  InvalidateRect(w, nullptr, TRUE);
  Save(w, "drennic-selection.png");
  EXPECT_GT(CountPixels(w, 0x00C000), 100);
  EXPECT_GT(CountPixels(w, 0xFF0000), 10);
  // The line break counts as two characters: 14 for "selected words", 2 for CR LF and 11 for
  // "second line" make 27.
  EXPECT_EQ(GetI4(d.Get(), "SelLength"), 27);
}

TEST_F(DrennicScreenTest, MemoryContextPaintShowsWhatTheHandlerDrew) {
  ComPtr<IDispatch> d = Create([](IDispatch* c) { Put(c, "PaintMode", ole::MakeI4(2)); });
  Sink().handlers[EVENT_Paint] = [](std::vector<VARIANT*>& a) {
    // The event carries the device context as a 32-bit number, which has to be turned back into a
    // handle before GDI can use it.
    HDC dc = static_cast<HDC>(OleHandleFromLong(a[0]->lVal));
    // Right and bottom edges are exclusive for FillRect. The point (100, 80) probed below lies in
    // the second rectangle and must be blue, while (10, 10) lies only in the first and must be
    // yellow.
    RECT all{0, 0, 400, 300}, box{50, 50, 150, 120};
    HBRUSH yellow = CreateSolidBrush(0x00FFFF), blue = CreateSolidBrush(0xFF0000);
    FillRect(dc, &all, yellow);
    FillRect(dc, &box, blue);
    DeleteObject(yellow);
    DeleteObject(blue);
  };
  HWND w = WindowOf(d.Get());
  InvalidateRect(w, nullptr, TRUE);
  Save(w, "drennic-paintmode2.png");
  EXPECT_GT(Sink().Count(EVENT_Paint), 0u);
  EXPECT_EQ(driver_.ClientPixel(w, 100, 80), COLORREF(0xFF0000));
  EXPECT_EQ(driver_.ClientPixel(w, 10, 10), COLORREF(0x00FFFF));
}

TEST_F(DrennicScreenTest, AboutBoxByDispatchNumber) {
  ComPtr<IDispatch> d = Create();
  // The answer is set up before the call because a message box is modal: CallMethod does not
  // return until the box is closed.
  driver_.AnswerMessageBox(IDOK);
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(ole::CallMethod(d.Get(), DISPID_AboutBox, {}, &r), S_OK);
  ASSERT_EQ(driver_.MessageBoxes().size(), 1u);
  EXPECT_EQ(driver_.MessageBoxes()[0].caption, "About Quillet OLE Control");
}
}  // namespace

#include <ole/PropertyFrame.h>
#include <vcl/Forms.h>
#include <vcl/HelpFile.h>
#include <win/CtlMessages.h>

namespace {
// Gives the page ids in the order the control lists them, which is the order the frames below
// number their pages in. The array belongs to the caller under COM's rules, so it is copied and
// then freed here.
std::vector<CLSID> PagesOf(IDispatch* d) {
  CAUUID list{};
  QueryAs<ISpecifyPropertyPages>(d, IID_ISpecifyPropertyPages)->GetPages(&list);
  std::vector<CLSID> pages(list.pElems, list.pElems + list.cElems);
  CoTaskMemFree(list.pElems);
  return pages;
}

TEST_F(DrennicScreenTest, PropertyFrameShowsThreePagesInUserModeAndFiveAtDesign) {
  for (bool user : {true, false}) {
    SCOPED_TRACE(user);
    ComPtr<IDispatch> d = Create(nullptr, user);
    ole::TPropertyFrame frame(site_->container, "Quillet OLE Control", d.Get(), PagesOf(d.Get()));
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < frame.PageCount(); ++i) titles.push_back(frame.PageTitle(i));
    const std::vector<std::string> userPages = {"General", "Colors", "Fonts"};
    const std::vector<std::string> designPages = {"Styles", "Initialize", "General", "Colors", "Fonts"};
    // The two design-only pages come first, so General is page 0 in user mode and page 2 at design
    // time. Tests that fetch a page by number depend on the mode the control was created in.
    EXPECT_EQ(titles, user ? userPages : designPages);
    if (!user) {
      frame.SelectPage(2);
      Save(frame.Window(), "drennic-frame-general.png");
    }
  }
}

// Each of the control's pages has its help: the frame's Help button asks the help viewer for
// DRENNIC.HLP beside the library at the page's context, and the file holds that topic under
// the page's help string. The standard pages have none: Help is disabled there.
TEST_F(DrennicScreenTest, TheHelpButtonShowsEachPagesTopic) {
  // Design mode is needed here: Styles and Initialize are offered only there, and the cases below
  // index pages 0 to 2.
  ComPtr<IDispatch> d = Create(nullptr, false);
  ole::TPropertyFrame frame(site_->container, "Quillet OLE Control", d.Get(), PagesOf(d.Get()));
  ASSERT_EQ(frame.PageCount(), 5u);
  HWND help = GetDlgItem(frame.Window(), ole::TPropertyFrame::kHelpId);
  ASSERT_NE(help, nullptr);
  struct Case {
    const char* title;
    DWORD context;
  };
  const Case cases[] = {{"Quillet Styles", 131173}, {"Quillet Initialization", 131274}, {"Quillet Properties", 131275}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].title);
    frame.SelectPage(i);
    ASSERT_TRUE(IsWindowEnabled(help));
    if (i == 0) Save(frame.Window(), "drennic-frame-help.png");
    // The request list is compared with its length before the click, so requests left by earlier
    // pages do not matter.
    std::size_t before = HelpRequests().size();
    // SendMessage returns only after the click has been handled, so the request can be checked at
    // once without running a message loop.
    SendMessage(help, BM_CLICK, 0, 0);
    ASSERT_EQ(HelpRequests().size(), before + 1);
    const THelpRequest& r = HelpRequests().back();
    EXPECT_EQ(r.Command, UINT(HELP_CONTEXT));
    EXPECT_EQ(r.Data, cases[i].context);
    // Only the file name is compared, since the directory depends on where the library was built.
    // Without a slash, find_last_of gives npos, adding 1 wraps to 0, and the whole string is
    // compared.
    EXPECT_EQ(r.File.substr(r.File.find_last_of('/') + 1), "DRENNIC.HLP");
    THelpTopic topic;
    ASSERT_TRUE(ReadHelpTopic(r.File, int(cases[i].context), topic)) << r.File;
    EXPECT_EQ(topic.Title, cases[i].title);
    EXPECT_FALSE(topic.Text.empty());
  }
  for (std::size_t i = 3; i < 5; ++i) {
    frame.SelectPage(i);
    EXPECT_FALSE(IsWindowEnabled(help)) << frame.PageTitle(i);
  }
}

TEST_F(DrennicScreenTest, PageRulesClickedThrough) {
  ComPtr<IDispatch> d = Create([](IDispatch* c) {
    // The starting values set up the rules tested below: Start In Comments is on so that clearing
    // Multiline Items can be seen to clear it, and both save styles are on although the page
    // allows just one.
    Put(c, "MultilineItems", ole::MakeBool(true));
    Put(c, "StartInComments", ole::MakeBool(true));
    Put(c, "UnixStyleSave", ole::MakeBool(true));
    Put(c, "MacStyleSave", ole::MakeBool(true));
    Put(c, "InitializeType", ole::MakeI4(1));
  }, false);
  ole::TPropertyFrame frame(site_->container, "Quillet OLE Control", d.Get(), PagesOf(d.Get()));
  // A sent BM_CLICK makes the button notify its page before the call returns, so the page's rules
  // have already run when the next line checks them.
  auto click = [&](HWND page, int id) { SendMessage(GetDlgItem(page, id), BM_CLICK, 0, 0); };
  auto checked = [](HWND page, int id) { return SendMessage(GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
  auto enabled = [](HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; };
  // Styles: "Can Change File" only while "Has File" is checked.
  HWND styles = frame.PageWindow(0);
  EXPECT_FALSE(enabled(styles, 208));
  click(styles, 211);
  EXPECT_TRUE(enabled(styles, 208));
  click(styles, 208);
  EXPECT_TRUE(checked(styles, 208));
  // Clearing 211 must do more than disable 208: the check set just above has to go too, or a
  // disabled box would still carry a value.
  click(styles, 211);
  EXPECT_FALSE(checked(styles, 208));
  EXPECT_FALSE(enabled(styles, 208));
  // Initialize: FileName "+" with InitializeType 1 opens with the box checked, the field disabled.
  HWND init = frame.PageWindow(1);
  EXPECT_TRUE(checked(init, 219));
  EXPECT_FALSE(enabled(init, 218));
  // Unchecking the box empties the field and opens it for typing; checking it again puts "+" back.
  // The box is left checked, so the next step starts from a field that is disabled and a box that
  // is enabled.
  click(init, 219);
  EXPECT_EQ(GetWindowText(GetDlgItem(init, 218)), "");
  EXPECT_TRUE(enabled(init, 218));
  click(init, 219);
  EXPECT_EQ(GetWindowText(GetDlgItem(init, 218)), "+");
  SendMessage(GetDlgItem(init, 216), CB_SETCURSEL, 0, 0);
  // CB_SETCURSEL changes the selection without telling the parent, unlike a choice made by the
  // user. The notification is therefore sent by hand; without it the page would not apply its rule
  // for type 0.
  SendMessage(init, WM_COMMAND, MAKEWPARAM(216, CBN_SELCHANGE), LPARAM(GetDlgItem(init, 216)));
  EXPECT_FALSE(enabled(init, 218));
  EXPECT_FALSE(enabled(init, 219));
  // General: both save styles set on opening clears Mac; they exclude each other; Start In
  // Comments follows Multiline Items.
  HWND general = frame.PageWindow(2);
  EXPECT_TRUE(checked(general, 222));
  EXPECT_FALSE(checked(general, 233));
  click(general, 233);
  EXPECT_FALSE(checked(general, 222));
  EXPECT_TRUE(checked(general, 234));
  click(general, 224);
  EXPECT_FALSE(checked(general, 234));
  EXPECT_FALSE(enabled(general, 234));
  // Apply writes the pages' values.
  ASSERT_EQ(frame.Apply(), S_OK);
  // A true boolean is VARIANT_TRUE, which reads back as the number -1, not 1.
  EXPECT_EQ(GetI4(d.Get(), "MacStyleSave"), -1);
  EXPECT_EQ(GetI4(d.Get(), "UnixStyleSave"), 0);
  EXPECT_EQ(GetI4(d.Get(), "StartInComments"), 0);
  EXPECT_EQ(GetI4(d.Get(), "InitializeType"), 0);
}

TEST_F(DrennicScreenTest, OutOfRangeNumbersRefusedOnApply) {
  ComPtr<IDispatch> d = Create();
  ole::TPropertyFrame frame(site_->container, "Quillet OLE Control", d.Get(), PagesOf(d.Get()));
  HWND general = frame.PageWindow(0);
  struct Case { int id; const char* text; bool ok; };
  // The accepted value has to stay last: the refused rounds expect TabStopSize to be still 8, and
  // the final check expects 12. Both fields are tried just outside their limits, such as 0 and 41
  // for 230, and 230 also with text that is no number.
  for (Case k : {Case{230, "41", false}, Case{230, "0", false}, Case{230, "x", false}, Case{232, "910", false},
                 Case{232, "-2", false}, Case{230, "12", true}}) {
    SCOPED_TRACE(k.text);
    SetWindowText(GetDlgItem(general, k.id), k.text);
    std::size_t boxes = driver_.MessageBoxes().size();
    driver_.AnswerMessageBox(IDOK);
    EXPECT_EQ(SUCCEEDED(frame.Apply()), k.ok);
    // A refused value is reported in exactly one message box and an accepted one in none, counted
    // from the boxes shown before this round.
    EXPECT_EQ(driver_.MessageBoxes().size(), boxes + (k.ok ? 0 : 1));
    if (!k.ok) {
      EXPECT_EQ(GetI4(d.Get(), "TabStopSize"), 8);
      // Apply covers the whole page, so the refused field gets a valid value back. Otherwise "910"
      // left in 232 would make the later "12" in 230 fail as well.
      SetWindowText(GetDlgItem(general, k.id), k.id == 230 ? "8" : "-1");
    }
  }
  EXPECT_EQ(GetI4(d.Get(), "TabStopSize"), 12);
}
}  // namespace

#include <win/Input.h>
#include <win/Menus.h>
#include <win/System.h>

namespace {
// Clicks the item of the menu shown now.
void Pick(win::TestDriver& driver, const std::string& text) {
  // A failed ASSERT in a helper leaves only the helper, so the calling test goes on and its own
  // checks then fail too.
  HMENU m = win::TrackedMenu();
  ASSERT_NE(m, nullptr) << "no menu is shown";
  int i = win::FindMenuItem(m, text);
  // With a null window the rectangle is in screen coordinates, which is what the click without a
  // window argument takes. The click goes to the item's centre.
  RECT r{};
  ASSERT_TRUE(GetMenuItemRect(nullptr, m, UINT(i), &r)) << text;
  driver.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST_F(DrennicScreenTest, RightClickShowsTheEditMenuWithHasMenuBitZero) {
  for (int hasMenu : {0, 1}) {
    SCOPED_TRACE(hasMenu);
    ComPtr<IDispatch> d = Create([&](IDispatch* c) { Put(c, "HasMenu", ole::MakeI4(hasMenu)); });
    Put(d.Get(), "Text", ole::MakeBstr("first line\r\nsecond"));
    HWND w = WindowOf(d.Get());
    driver_.Click(w, 60, 60, VK_RBUTTON);
    if (!hasMenu) {
      EXPECT_EQ(win::TrackedMenu(), nullptr);
      DestroyWindow(w);  // the next control takes its place
      continue;
    }
    ASSERT_NE(win::TrackedMenu(), nullptr);
    Save(GetDesktopWindow(), "drennic-popup.png");
    Pick(driver_, "Select All");
    // 10 characters, 2 for the line break and 6 more make 18.
    EXPECT_EQ(GetI4(d.Get(), "SelLength"), 18);
    driver_.Click(w, 60, 60, VK_RBUTTON);
    Pick(driver_, "Cut");
    EXPECT_EQ(GetStr(d.Get(), "Text"), "");
    EXPECT_EQ(win::GetClipboardText(), "first line\r\nsecond");
    // A sink is added for the control of this pass, so the last index is used; the sink of the
    // first pass belongs to a control whose window is already destroyed.
    EXPECT_GT(Sink(sinks_.size() - 1).Count(EVENT_Change), 0u);
    driver_.Click(w, 60, 60, VK_RBUTTON);
    Pick(driver_, "Undo");
    EXPECT_EQ(GetStr(d.Get(), "Text"), "first line\r\nsecond");
  }
}

TEST_F(DrennicScreenTest, MergedMenuOfferedWithHasMenuBitOneWorksForTheWindow) {
  ComPtr<IDispatch> d = Create([&](IDispatch* c) { Put(c, "HasMenu", ole::MakeI4(2)); });
  Put(d.Get(), "Text", ole::MakeBstr("alpha\r\nbeta"));
  ASSERT_EQ(site_->mergeOffers, 1);
  auto menu = static_cast<HMENU>(site_->mergedMenu);
  ASSERT_TRUE(IsMenu(menu));
  // The same menu as MenuHandle, whose 32-bit number is the handle.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(menu), std::uintptr_t(std::uint32_t(GetI4(d.Get(), "MenuHandle"))));
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  // The container shows the Edit drop-down for the control's window; its commands work.
  HWND w = WindowOf(d.Get());
  HMENU edit = GetSubMenu(menu, 1);
  // The control's window is passed as the menu's owner, so the chosen command is sent to it. The
  // menu is still up when the call returns here, which lets Pick click in it.
  ASSERT_TRUE(TrackPopupMenu(edit, 0, 20, 20, 0, w, nullptr));
  Pick(driver_, "Duplicate Line");
  // The caret is still at the start after Text was put, so the first line is the one duplicated.
  EXPECT_EQ(GetStr(d.Get(), "Text"), "alpha\r\nalpha\r\nbeta");
  EXPECT_GT(Sink().Count(EVENT_Change), 0u);
  // A right click shows no pop-up menu (bit 0 clear).
  driver_.Click(w, 60, 60, VK_RBUTTON);
  EXPECT_EQ(win::TrackedMenu(), nullptr);
}

TEST_F(DrennicScreenTest, ArrowCursorInDesignModeOnly) {
  for (bool user : {false, true}) {
    SCOPED_TRACE(user);
    ComPtr<IDispatch> d = Create(nullptr, user);
    HWND w = WindowOf(d.Get());
    // The two passes use different points, so the second is a real move of the pointer over the
    // new window.
    driver_.MoveTo(w, user ? 60 : 40, 40);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, user ? IDC_IBEAM : IDC_ARROW));
    DestroyWindow(w);  // the next control takes its place
  }
}
}  // namespace

#include <gdi/Dib.h>
#include <gdi/Font.h>
#include <ole/StockFont.h>

namespace {
TEST_F(DrennicScreenTest, StockFontObjectDrivesTheFontPropertiesAndTheWindow) {
  ComPtr<IDispatch> d = Create();
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(ole::GetProperty(d.Get(), DISPID_Font, &v), S_OK);
  ASSERT_EQ(v.vt, VT_DISPATCH);
  // Attach takes over the reference held in the variant, so v is not cleared afterwards; clearing
  // it would release the object a second time. The later VariantInit calls on v are right for the
  // same reason.
  ComPtr<IDispatch> font = ComPtr<IDispatch>::Attach(v.pdispVal);
  // The font object and the Font... properties are one font.
  VARIANT name = ole::MakeBstr("Courier New");
  EXPECT_EQ(ole::PutProperty(font.Get(), DISPID_FONT_NAME, name), S_OK);
  VariantClear(&name);
  // The size is in ten-thousandths of a point: 180000 is 18 points, and 18 * 96 / 72 gives the 24
  // pixels checked below.
  EXPECT_EQ(ole::PutProperty(font.Get(), DISPID_FONT_SIZE, ole::MakeI4(180000)), S_OK);
  EXPECT_EQ(GetStr(d.Get(), "FontName"), "Courier New");
  EXPECT_EQ(GetI4(d.Get(), "FontSize"), 180000);
  Put(d.Get(), "FontBold", ole::MakeBool(true));
  VariantInit(&v);
  ASSERT_EQ(ole::GetProperty(font.Get(), DISPID_FONT_BOLD, &v), S_OK);
  EXPECT_EQ(v.boolVal, VARIANT_TRUE);
  // The window shows it: 18 points are 24 pixels.
  HWND w = WindowOf(d.Get());
  auto shown = reinterpret_cast<HFONT>(SendMessage(w, WM_GETFONT, 0, 0));
  ASSERT_NE(shown, nullptr);
  LOGFONT lf{};
  ASSERT_NE(GetObject(shown, sizeof lf, &lf), 0);
  // A negative height asks for the character height without internal leading, the usual way to
  // give a point size.
  EXPECT_EQ(lf.lfHeight, -24);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  // Saved with the control: a fresh control loads the same font.
  auto persist = QueryAs<IPersistStreamInit>(d.Get(), IID_IPersistStreamInit);
  EXPECT_EQ(persist->IsDirty(), S_OK);
  auto* stream = new ole::TMemoryStream();
  ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
  ComPtr<IDispatch> again = Create();
  // Saving leaves the position at the end of the stream; without going back, Load would find
  // nothing to read.
  stream->Rewind();
  ASSERT_EQ(QueryAs<IPersistStreamInit>(again.Get(), IID_IPersistStreamInit)->Load(stream), S_OK);
  stream->Release();
  VariantInit(&v);
  ASSERT_EQ(ole::GetProperty(again.Get(), DISPID_Font, &v), S_OK);
  ComPtr<IDispatch> loaded = ComPtr<IDispatch>::Attach(v.pdispVal);
  VariantInit(&v);
  ole::GetProperty(loaded.Get(), DISPID_FONT_SIZE, &v);
  EXPECT_EQ(v.lVal, 180000);
  // Font set from another font object; a number is refused.
  auto* other = new ole::TStockFont(ole::TFontDesc{"Arial", 100000, false, true, false, false, 0});
  VARIANT fontArg;
  fontArg.vt = VT_DISPATCH;
  fontArg.pdispVal = other;
  EXPECT_EQ(ole::PutProperty(again.Get(), DISPID_Font, fontArg), S_OK);
  other->Release();
  EXPECT_EQ(GetStr(again.Get(), "FontName"), "Arial");
  EXPECT_EQ(GetI4(again.Get(), "FontItalic"), -1);
  EXPECT_EQ(ole::PutProperty(again.Get(), DISPID_Font, ole::MakeI4(3)), DISP_E_TYPEMISMATCH);
  // The font object outlives its control.
  QueryAs<IOleObject>(again.Get(), IID_IOleObject)->Close();
  // The control was the last one created, so the last entry is its own. This entry and the
  // variable again are dropped, leaving loaded as the test's hold on the font object, which must
  // still accept a change.
  controls_.pop_back();
  again = nullptr;
  EXPECT_EQ(ole::PutProperty(loaded.Get(), DISPID_FONT_BOLD, ole::MakeBool(false)), S_OK);
}

TEST_F(DrennicScreenTest, ViewObjectDrawsTheContentIntoAnyContext) {
  for (bool user : {false, true}) {
    SCOPED_TRACE(user);
    ComPtr<IDispatch> d = Create([](IDispatch* c) {
      Put(c, "BackColor", ole::MakeI4(0x00FF00));
      Put(c, "ForeColor", ole::MakeI4(0x0000FF));
    }, user);
    if (user) Put(d.Get(), "Text", ole::MakeBstr("WWWW WWWW"));
    auto view = QueryAs<IViewObject2>(d.Get(), IID_IViewObject2);
    ASSERT_TRUE(view);
    SIZE extent{};
    ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    // 400 * 2540 / 96 is 10583.3, and 300 * 2540 / 96 is 7937.5, which is rounded up to 7938.
    EXPECT_EQ(extent.cx, 10583);  // 400 pixels at 96 per inch in 0.01 mm
    EXPECT_EQ(extent.cy, 7938);
    // Drawn at half size into a bitmap of our own.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen, not with mem: a new memory context holds a
    // monochrome bitmap, and one made to match it would have no colours to count.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 150);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 200, 150};
    // A white start means that green pixels can come only from Draw.
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT bounds{0, 0, 200, 150};
    EXPECT_EQ(view->Draw(2, mem, &bounds), DV_E_DVASPECT);
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, mem, &bounds), S_OK);
    int green = 0, ink = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        COLORREF c = GetPixel(mem, x, y);
        green += c == 0x00FF00;
        ink += c != 0x00FF00 && GetRValue(c) > 0x80;  // the red text, smoothed over green
      }
    // Design: the face in BackColor with the caption in ForeColor; user mode: the window's
    // text in the colours reflected from the container.
    EXPECT_GT(green, 20000);
    EXPECT_GT(ink, 10);
    // The bitmap has to be selected out of the context before it is deleted, because GDI does not
    // delete an object that is in use.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    if (user) Save(WindowOf(d.Get()), "drennic-reflected-colours.png");
    DestroyWindow(WindowOf(d.Get()));
  }
}
}  // namespace

namespace {
// Inside the modal frame's loop: the frame's tab captions are read and Cancel is clicked.
std::vector<std::string> frameTabs;
// Handles the WM_APP posted before the frame opens. By the time it arrives the frame's loop is
// running, so the frame can be found among the top-level windows by having both a Cancel button
// and a first tab.
LRESULT FrameReader(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_APP) return DefWindowProc(w, msg, wp, lp);
  // The callback is a plain function without captures, which is why the captions go into a
  // file-level variable. Returning TRUE goes on to the next window, FALSE stops at the frame.
  EnumWindows([](HWND h) -> BOOL {
    HWND cancel = GetDlgItem(h, ole::TPropertyFrame::kCancelId);
    if (!cancel || !GetDlgItem(h, ole::TPropertyFrame::kFirstTabId)) return TRUE;
    // Tab ids are consecutive, so the loop ends at the first id without a window.
    for (int i = 0; HWND tab = GetDlgItem(h, ole::TPropertyFrame::kFirstTabId + i); ++i)
      frameTabs.push_back(GetWindowText(tab));
    // Cancel must be clicked here: the test is blocked in DoVerb until the frame closes.
    SendMessage(cancel, BM_CLICK, 0, 0);
    return FALSE;
  });
  return 0;
}

TEST_F(DrennicScreenTest, PropertiesVerbOpensTheFrameWithThePagesOfTheMode) {
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameReader;
  wc.lpszClassName = "DrennicFrameReader";
  RegisterClass(&wc);
  HWND reader = CreateWindow("DrennicFrameReader", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  for (bool user : {true, false}) {
    SCOPED_TRACE(user);
    ComPtr<IDispatch> d = Create(nullptr, user);
    frameTabs.clear();
    // Posted, not sent: a sent message would be handled at once, before the frame exists, and
    // nothing would close the frame later.
    PostMessage(reader, WM_APP, 0, 0);
    EXPECT_EQ(QueryAs<IOleObject>(d.Get(), IID_IOleObject)->DoVerb(OLEIVERB_PROPERTIES, site_->container, nullptr),
              S_OK);
    EXPECT_EQ(frameTabs.size(), user ? 3u : 5u);
    if (!frameTabs.empty()) {
      EXPECT_EQ(frameTabs.back(), "Fonts");
    }
    EXPECT_TRUE(IsWindowEnabled(site_->container));  // the owner is enabled again
  }
  DestroyWindow(reader);
}
}  // namespace

namespace {
// Keys pressed in the modal frame as a user presses them: queued as input while the frame's
// own loop runs, ending with a click on Cancel that closes the frame should the keys not.
struct FrameKeys {
  std::function<void(HWND frame)> press;
  // Stays false when no frame was met, so that a pass in which no key was pressed is not taken for
  // a success.
  bool found = false;
};
// Points to a local of the running pass. It is set before the message is posted and cleared once
// the frame has closed, and the window procedure uses it without a check.
FrameKeys* frameKeys = nullptr;
// Finds the frame as FrameReader does but only queues input for it; the frame handles that input
// after this procedure has returned to its loop.
LRESULT FrameKeyPresser(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_APP) return DefWindowProc(w, msg, wp, lp);
  EnumWindows([](HWND h) -> BOOL {
    if (!GetDlgItem(h, ole::TPropertyFrame::kCancelId) || !GetDlgItem(h, ole::TPropertyFrame::kFirstTabId)) return TRUE;
    frameKeys->found = true;
    frameKeys->press(h);
    return FALSE;
  });
  return 0;
}

TEST_F(DrennicScreenTest, EscapeClosesThePropertyFrameAndAltLettersPressItsButtons) {
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameKeyPresser;
  wc.lpszClassName = "DrennicFrameKeys";
  RegisterClass(&wc);
  HWND presser = CreateWindow("DrennicFrameKeys", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  HWND cancel = nullptr;
  auto clickCancel = [&](HWND frame) {
    cancel = GetDlgItem(frame, ole::TPropertyFrame::kCancelId);
    // Recording starts before the click is queued, so a button press that did reach Cancel would
    // be in the list read after the frame closes.
    driver_.Log(cancel);
    RECT r;
    GetWindowRect(cancel, &r);
    driver_.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  struct Case {
    const char* name;
    bool clickIntoThePage;  // the focus in one of the page's check boxes first
    bool altH;              // Alt+H: the General page's help
  } cases[] = {{"Escape at once", false, false}, {"Alt+H, then Escape from a check box", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IDispatch> d = Create(nullptr, true);
    FrameKeys keys;
    keys.press = [&](HWND frame) {
      if (c.clickIntoThePage) {
        RECT r;
        GetWindowRect(GetDlgItem(FindWindowEx(frame, nullptr, "OlePropertyPage", nullptr), 231), &r);
        // Eight pixels in from the left edge and halfway down lies on the box itself, so the click
        // gives it the focus.
        driver_.Click(r.left + 8, (r.top + r.bottom) / 2);
      }
      if (c.altH) driver_.Key('H', win::ksAlt);
      driver_.Key(VK_ESCAPE);
      clickCancel(frame);
    };
    frameKeys = &keys;
    const std::size_t helpBefore = HelpRequests().size();
    // With automatic running off, the input stays queued until the frame's own loop takes it. The
    // keys thus pass through the modal loop's handling, which is what turns Escape and Alt+H into
    // button presses.
    driver_.SetAutoRun(false);
    PostMessage(presser, WM_APP, 0, 0);
    EXPECT_EQ(QueryAs<IOleObject>(d.Get(), IID_IOleObject)->DoVerb(OLEIVERB_PROPERTIES, site_->container, nullptr),
              S_OK);
    // Escape closed the frame: the click on Cancel queued after it never reached the button.
    const std::vector<std::string> cancelMessages = driver_.MessageNames(cancel);
    driver_.SetAutoRun(true);
    driver_.RunUntilIdle();
    frameKeys = nullptr;
    EXPECT_TRUE(keys.found);
    EXPECT_EQ(std::count(cancelMessages.begin(), cancelMessages.end(), "WM_LBUTTONDOWN"), 0);
    // Alt+H must have pressed Help exactly once, in the second case only.
    EXPECT_EQ(HelpRequests().size(), helpBefore + (c.altH ? 1 : 0));
    EXPECT_TRUE(IsWindowEnabled(site_->container));
  }
  DestroyWindow(presser);
}

// The General page's two save styles stand on one row after their caption "Save as".
TEST_F(DrennicScreenTest, TheSaveStylesStandUnderTheirCaption) {
  ComPtr<IDispatch> d = Create();
  ole::TPropertyFrame frame(site_->container, "Quillet OLE Control", d.Get(), PagesOf(d.Get()));
  HWND general = frame.PageWindow(0);
  HWND caption = nullptr;
  // Walks the page's direct children by their text, so the caption is found without relying on an
  // id.
  for (HWND c = GetWindow(general, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetWindowText(c) == "Save as") caption = c;
  ASSERT_NE(caption, nullptr);
  RECT label, unix, mac;
  GetWindowRect(caption, &label);
  GetWindowRect(GetDlgItem(general, 222), &unix);
  GetWindowRect(GetDlgItem(general, 233), &mac);
  EXPECT_EQ(GetWindowText(GetDlgItem(general, 222)), "Unix");
  EXPECT_EQ(GetWindowText(GetDlgItem(general, 233)), "Mac");
  // Two spans overlap when each begins before the other ends. With the caption at 100 to 113, a
  // box at 98 to 115 is on its row, and one starting at 113 is not.
  for (const RECT& box : {unix, mac}) {
    EXPECT_LT(box.top, label.bottom);  // on the caption's row
    EXPECT_GT(box.bottom, label.top);
    EXPECT_GE(box.left, label.left + 40);  // after the caption's text
  }
  EXPECT_GE(mac.left, unix.right);
  Save(frame.Window(), "drennic-frame-general-save-as.png");
}

TEST_F(DrennicScreenTest, GroupMembersShowOneTextOnScreen) {
  ComPtr<IDispatch> first = Create([](IDispatch* c) { Put(c, "GroupNumber", ole::MakeI4(5)); });
  ComPtr<IDispatch> second = Create([](IDispatch* c) { Put(c, "GroupNumber", ole::MakeI4(5)); });
  HWND a = WindowOf(first.Get()), b = WindowOf(second.Get());
  MoveWindow(a, 10, 10, 300, 120, TRUE);
  MoveWindow(b, 10, 200, 300, 120, TRUE);
  Put(first.Get(), "Text", ole::MakeBstr("shared by the group"));
  // The click near the top left corner puts the caret of the second window before the first
  // character, so the typed X leads the text, which is then read through the first control.
  driver_.Click(b, 5, 5);
  driver_.Type("X");
  driver_.RunUntilIdle();
  Save(site_->container, "drennic-group.png");
  EXPECT_EQ(GetStr(first.Get(), "Text"), "Xshared by the group");
  // Both windows show the same picture of the text.
  int same = 0, ink = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x) {
      COLORREF ca = driver_.ClientPixel(a, x, y), cb = driver_.ClientPixel(b, x, y);
      same += ca == cb;
      // Two blank windows would match as well, so enough pixels must differ from the window colour
      // to prove that text was drawn.
      ink += ca != GetSysColor(COLOR_WINDOW);
    }
  EXPECT_EQ(same, 20 * 200);
  EXPECT_GT(ink, 50);
}
}  // namespace

namespace {
TEST_F(DrennicScreenTest, HighlightingTakesTheColoursTheControlHighlightHandlerGives) {
  ComPtr<IDispatch> d = Create([](IDispatch* c) {
    Put(c, "Highlight", ole::MakeBool(true));
    Put(c, "Syntax", ole::MakeBstr("1;2\"\""));  // ';' comments, '"' strings
  });
  std::vector<std::string> words;
  // The handler is in place before Text is put, so no word is highlighted without it. The fourth
  // to sixth arguments are pointers through which it answers: with 1 in the last one the back
  // colour is given, with 2 the text colour.
  Sink().handlers[EVENT_ControlHighlight] = [&](std::vector<VARIANT*>& a) {
    std::int32_t code = 0;
    ole::ReadI4(*a[0], code);
    std::string text;
    ole::ReadString(*a[2], text);
    words.push_back(std::to_string(code) + ":" + text);
    if (code == quillet::kWordComment) {
      *a[3]->plVal = 0x00A0FF;  // back colour: orange
      *a[5]->piVal = 1;
    } else if (code == quillet::kWordItem) {
      *a[4]->plVal = 0xFF0000;  // text colour: blue
      *a[5]->piVal = 2;
    }
  };
  Put(d.Get(), "Text", ole::MakeBstr("say \"hello\" ; a comment"));
  HWND w = WindowOf(d.Get());
  InvalidateRect(w, nullptr, TRUE);
  Save(w, "drennic-highlight.png");
  // Entries are the word's code, a colon and its text. The comment is one word with its spaces,
  // and the string keeps its quotes.
  EXPECT_NE(std::find(words.begin(), words.end(), "3:; a comment"), words.end());
  EXPECT_NE(std::find(words.begin(), words.end(), "4:\"hello\""), words.end());
  EXPECT_NE(std::find(words.begin(), words.end(), "1:say"), words.end());
  EXPECT_GT(CountPixels(w, 0x00A0FF), 50);
  int blue = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x) {
      COLORREF c = driver_.ClientPixel(w, x, y);
      // Smoothed letters hardly hold pure blue, so a pixel counts when blue is above 192 and both
      // red and green are below 96. The orange behind the comment has no blue and is not counted.
      blue += GetBValue(c) > 0xC0 && GetRValue(c) < 0x60 && GetGValue(c) < 0x60;
    }
  EXPECT_GT(blue, 5);
}
}  // namespace
