// The edit window as a person uses it: the right-button menu and the menu offered for merging
// picked with the mouse, the clipboard, the file, search, go-to-line and font dialogs answered
// by keys and clicks, the limits, and what it paints (bookmark colours, highlighting through
// the colour requests, paint events on the window's context), probed on screen.
#include <quillet/Quillet.h>

#include <gdi/DeviceContext.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Font.h>
#include <gdi/Text.h>
#include <gdi/Surface.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <vcl/Dialogs.h>
#include <vcl/StdCtrls.h>
#include <win/Menus.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace quillet;
namespace fs = std::filesystem;

namespace {

// Drives the edit window through simulated mouse and keyboard input as well as messages, and
// checks its text, its notifications and the pixels it paints. The host window's procedure,
// TargetProc, records what the edit window sends through the global pointer target, and passes
// colour and paint requests on to handlers a test may install. Dialogs go through a hook that
// notes each caption and runs the next queued answer; a test therefore queues its answer before
// sending the command that opens the dialog. A dialog without a queued answer is left for the test
// to operate. The text helpers write the buffer's size into its first four bytes before each
// request, as the reply overwrites it.
struct TRequest {
  std::int16_t code;
  std::int32_t value;
  std::string text;
};

// The window that gets the edit window's notifications and requests.
struct TTarget {
  std::vector<unsigned> codes;
  std::vector<TRequest> highlights;
  // Runs after the request has been recorded; the colours it sets on the context are those the
  // window draws with.
  std::function<void(HDC, const TRequest&)> onHighlight;
  // Returns 0 if it drew on the context itself, or the handle of a bitmap to show instead.
  std::function<LRESULT(HDC)> onPaint;
};
// Lets the plain window procedure reach the running test's target_. While it is null, messages go
// to DefWindowProc.
TTarget* target = nullptr;

LRESULT TargetProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (target && msg == WM_COMMAND && LOWORD(wp) == 1000) {
    target->codes.push_back(HIWORD(wp));
    return 0;
  }
  if (target && msg == QR_HIGHLIGHT && lp) {
    // The code lies at offset 4, the value at 6 and the text from 10 on. The value is not aligned
    // for a 32-bit read, hence memcpy. The text is copied into a string, so tests can read it
    // after the message has returned.
    const Byte* r = reinterpret_cast<const Byte*>(lp);
    TRequest q{};
    std::memcpy(&q.code, r + 4, 2);
    std::memcpy(&q.value, r + 6, 4);
    q.text = reinterpret_cast<const char*>(r + 10);
    target->highlights.push_back(q);
    if (target->onHighlight) target->onHighlight(HDC(wp), q);
    return 0;
  }
  if (target && msg == QR_PAINT) return target->onPaint ? target->onPaint(HDC(wp)) : 0;
  return DefWindowProc(w, msg, wp, lp);
}

std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class QuilletUiTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // Set before any window exists, so nothing the windows send is missed.
    target = &target_;
    WNDCLASS wc{};
    wc.lpfnWndProc = TargetProc;
    wc.lpszClassName = "QuilletUiTarget";
    RegisterClass(&wc);
    host_ = CreateWindow("QuilletUiTarget", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 360, nullptr,
                         nullptr, nullptr, nullptr);
    edit_ = MakeEdit(QS_USERMODE | QS_HASFILE | QS_CANCHANGEFILE);
    vcl::dialogs::SetDialogHook([this](TCustomForm* form) {
      dialogs_.push_back(form->GetCaption());
      // With no answer queued the hook only notes the caption and leaves the form open, which the
      // Find and Replace dialogs rely on.
      if (answers_.empty()) return;
      auto answer = answers_.front();
      // Removed before it runs, so a dialog opened from inside an answer would get the next one
      // and not the same again. The copy made above keeps the function alive.
      answers_.erase(answers_.begin());
      answer(form);
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it goes first. The target pointer follows before the host
    // window is destroyed, which takes the edit window with it, so late messages no longer reach
    // target_.
    vcl::dialogs::SetDialogHook(nullptr);
    target = nullptr;
    DestroyWindow(host_);
    FormTest::TearDown();
  }
  // Replaces the edit window, since the styles are given at creation. The old window's text, undo
  // steps and menus are lost, and handles to them must be fetched again. The id 1000 has to match
  // the one TargetProc tests for.
  HWND MakeEdit(DWORD style) {
    if (edit_) DestroyWindow(edit_);
    edit_ = CreateWindow(kEditClass, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 480, 300, host_, nullptr, nullptr, nullptr);
    SendMessage(edit_, QM_SETNOTIFY, 1000, LPARAM(host_));
    return edit_;
  }
  void SetText(const char* text) {
    SendMessage(edit_, QM_SETTEXT, 0, LPARAM(text));
    // Dropping the undo steps and codes makes the test start from this text: undo is unavailable,
    // and codes recorded later come from the test's own actions.
    SendMessage(edit_, QM_EMPTYUNDO, 0, 0);
    target_.codes.clear();
  }
  std::string Text() {
    std::vector<char> buf(1 << 16);
    std::uint32_t room = std::uint32_t(buf.size());
    std::memcpy(buf.data(), &room, 4);
    SendMessage(edit_, QM_GETTEXT, 0, LPARAM(buf.data()));
    return buf.data();
  }
  std::string Selected() {
    std::vector<char> buf(4096);
    std::uint32_t room = std::uint32_t(buf.size());
    std::memcpy(buf.data(), &room, 4);
    SendMessage(edit_, QM_GETSELTEXT, 0, LPARAM(buf.data()));
    return buf.data();
  }
  // Selects from (line, pos) to (line2, pos2), 1-based.
  void Select(std::uint32_t line, std::uint16_t pos, std::uint32_t line2, std::uint16_t pos2) {
    Byte r[12];
    // Both positions come first, two bytes each, then both lines, four bytes each. The end
    // position is exclusive: 7 to 11 on "alpha beta" selects "beta".
    std::memcpy(r, &pos, 2), std::memcpy(r + 2, &pos2, 2), std::memcpy(r + 4, &line, 4), std::memcpy(r + 8, &line2, 4);
    SendMessage(edit_, QM_SETSEL, 0, LPARAM(r));
  }
  std::uint32_t CaretLine() {
    Byte r[12] = {};
    SendMessage(edit_, QM_GETSEL, 0, LPARAM(r));
    std::uint32_t line;
    // Offset 8 is the second line of the selection record, so for a selection over several lines
    // this is the line where it ends.
    std::memcpy(&line, r + 8, 4);
    return line;
  }
  static int Position(HMENU m, const std::string& text) { return win::FindMenuItem(m, text); }
  // Clicks the item of the menu shown now.
  void Pick(const std::string& text) {
    HMENU m = win::TrackedMenu();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(m, nullptr) << "no menu is shown";
    int i = Position(m, text);
    ASSERT_GE(i, 0) << text;
    RECT r{};
    // GetMenuItemRect gives screen coordinates, so the click below names no window.
    ASSERT_TRUE(GetMenuItemRect(nullptr, m, UINT(i), &r));
    D().Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  bool Grayed(HMENU m, const std::string& text) {
    int i = Position(m, text);
    EXPECT_GE(i, 0) << text;
    return GetMenuState(m, UINT(i), MF_BYPOSITION) & MF_GRAYED;
  }
  void Answer(std::function<void(TCustomForm*)> answer) { answers_.push_back(std::move(answer)); }
  template <class T>
  T* Find(TCustomForm* form, const char* name) {
    // Null if the name is unknown or the control has another type. The failure is recorded but the
    // caller goes on, so a wrong name leads to a null pointer in TypeInto.
    auto* c = dynamic_cast<T*>(form->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Selecting everything first makes the typed text replace what the field held. A "\n" at the end
  // of the text acts as Enter, which is how the file dialogs are accepted without clicking a
  // button.
  void TypeInto(TCustomForm* form, const char* name, const std::string& text) {
    auto* e = Find<TEdit>(form, name);
    e->SetFocus();
    e->SelectAll();
    D().Type(text);
  }

  TTarget target_;
  HWND host_ = nullptr, edit_ = nullptr;
  std::vector<std::string> dialogs_;
  std::vector<std::function<void(TCustomForm*)>> answers_;
};

TEST_F(QuilletUiTest, RightClickShowsThePopUpMenuWhoseItemsWork) {
  SetText("alpha beta\r\ngamma");
  Select(1, 7, 1, 11);
  D().Click(edit_, 100, 40, VK_RBUTTON);
  HMENU popup = reinterpret_cast<HMENU>(SendMessage(edit_, QM_GETMENU, 1, 0));
  ASSERT_TRUE(IsMenu(popup));
  // The handle asked for and the menu on screen are the same, so later checks can go on using
  // popup while this edit window lives.
  ASSERT_EQ(win::TrackedMenu(), popup);
  // The menu is shown where the button was pressed.
  RECT first{};
  GetMenuItemRect(nullptr, popup, 0, &first);
  POINT at = D().ScreenPoint(edit_, 100, 40);
  EXPECT_EQ(first.left, at.x);
  D().SaveScreenPng(testing_support::TestOutputPath("quillet-popup.png"));
  // Enabled as the state allows: a selection, an empty clipboard, nothing to undo, no font
  // changes allowed.
  EXPECT_FALSE(Grayed(popup, "Copy"));
  EXPECT_FALSE(Grayed(popup, "Cut"));
  EXPECT_TRUE(Grayed(popup, "Paste"));
  EXPECT_TRUE(Grayed(popup, "Undo"));
  EXPECT_TRUE(Grayed(popup, "Font..."));
  Pick("Copy");
  EXPECT_EQ(win::GetClipboardText(), "beta");
  D().Click(edit_, 100, 40, VK_RBUTTON);
  Pick("Cut");
  EXPECT_EQ(Text(), "alpha \r\ngamma");
  // "gamma" has five characters, so position 6 is behind the last one and the paste appends.
  Select(2, 6, 2, 6);
  D().Click(edit_, 100, 40, VK_RBUTTON);
  EXPECT_FALSE(Grayed(popup, "Paste"));
  EXPECT_FALSE(Grayed(popup, "Undo"));
  Pick("Paste");
  EXPECT_EQ(Text(), "alpha \r\ngammabeta");
  D().Click(edit_, 100, 40, VK_RBUTTON);
  Pick("Undo");
  EXPECT_EQ(Text(), "alpha \r\ngamma");
  D().Click(edit_, 100, 40, VK_RBUTTON);
  Pick("Select All");
  EXPECT_EQ(Selected(), "alpha \r\ngamma");
  // The file items sit in a submenu.
  D().Click(edit_, 100, 40, VK_RBUTTON);
  Pick("File");
  // Picking "File" opens its submenu, which then is the tracked menu in place of its parent.
  HMENU file = GetSubMenu(popup, Position(popup, "File"));
  ASSERT_EQ(win::TrackedMenu(), file);
  EXPECT_FALSE(Grayed(file, "Open..."));
  EXPECT_TRUE(Grayed(file, "Save"));  // no file name yet
  D().Key(VK_ESCAPE);
  EXPECT_EQ(Text(), "alpha \r\ngamma");
  // A window in design mode shows no menu; nor does a read-only window allow cutting.
  MakeEdit(QS_DESIGN);
  D().Click(edit_, 100, 40, VK_RBUTTON);
  EXPECT_EQ(win::TrackedMenu(), nullptr);
  MakeEdit(QS_USERMODE | QS_CANCHANGEFONT);
  SetText("read only");
  SendMessage(edit_, QM_SETREADONLY, 1, 0);
  Select(1, 1, 1, 5);
  D().Click(edit_, 100, 40, VK_RBUTTON);
  // The earlier handle came from an edit window that has since been replaced, so the menu shown
  // now is fetched.
  popup = win::TrackedMenu();
  EXPECT_TRUE(Grayed(popup, "Cut"));
  EXPECT_FALSE(Grayed(popup, "Copy"));
  EXPECT_FALSE(Grayed(popup, "Font..."));
  D().Key(VK_ESCAPE);
}

TEST_F(QuilletUiTest, TheMenuForMergingIsABarOfFileEditAndSearch) {
  SetText("one\r\ntwo\r\nthree\r\ntwo");
  HMENU bar = reinterpret_cast<HMENU>(SendMessage(edit_, QM_GETMENU, 2, 0));
  ASSERT_TRUE(IsMenu(bar));
  EXPECT_NE(bar, reinterpret_cast<HMENU>(SendMessage(edit_, QM_GETMENU, 1, 0)));
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_EQ(GetMenuString(bar, 0, MF_BYPOSITION), "&File");
  EXPECT_EQ(GetMenuString(bar, 1, MF_BYPOSITION), "&Edit");
  EXPECT_EQ(GetMenuString(bar, 2, MF_BYPOSITION), "&Search");
  // A container shows a drop-down of it for the window; the commands reach the window.
  HMENU search = GetSubMenu(bar, 2);
  SendMessage(edit_, QM_SETSEARCH, 0, LPARAM("two"));
  // The edit window is the owner, so it receives the command. The call returns with the menu still
  // open, which is why the item can be picked afterwards.
  ASSERT_TRUE(TrackPopupMenu(search, 0, 200, 100, 0, edit_, nullptr));
  Pick("Find Next");
  EXPECT_EQ(Selected(), "two");
  EXPECT_EQ(CaretLine(), 2u);
  ASSERT_TRUE(TrackPopupMenu(search, 0, 200, 100, 0, edit_, nullptr));
  Pick("Toggle Bookmark");
  EXPECT_EQ(SendMessage(edit_, QM_GETBOOKMARK, 0, 0), 2);
  HMENU edit = GetSubMenu(bar, 1);
  ASSERT_TRUE(TrackPopupMenu(edit, 0, 200, 100, 0, edit_, nullptr));
  Pick("Duplicate Line");
  EXPECT_EQ(Text(), "one\r\ntwo\r\ntwo\r\nthree\r\ntwo");
  Select(4, 1, 4, 1);
  ASSERT_TRUE(TrackPopupMenu(search, 0, 200, 100, 0, edit_, nullptr));
  Pick("Next Bookmark");
  EXPECT_EQ(CaretLine(), 2u);
  // The menus go with the window.
  DestroyWindow(edit_);
  edit_ = nullptr;
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(search));
}

TEST_F(QuilletUiTest, ClipboardMessagesAndAClipboardThatCannotBeOpened) {
  SetText("copy me");
  Select(1, 1, 1, 5);
  SendMessage(edit_, WM_COPY, 0, 0);
  EXPECT_EQ(win::GetClipboardText(), "copy");
  // Position 8 is behind the seven characters, so the paste appends and replaces nothing.
  Select(1, 8, 1, 8);
  SendMessage(edit_, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(), "copy mecopy");
  Select(1, 1, 1, 6);
  SendMessage(edit_, WM_CUT, 0, 0);
  EXPECT_EQ(Text(), "mecopy");
  EXPECT_EQ(win::GetClipboardText(), "copy ");
  // One change for the paste and one for the cut; copying reports nothing.
  EXPECT_EQ(target_.codes, (std::vector<unsigned>{QN_CHANGE, QN_CHANGE}));
  // Another window holds the clipboard open: each message reports a clipboard error and
  // changes nothing.
  target_.codes.clear();
  ASSERT_TRUE(OpenClipboard(host_));
  Select(1, 1, 1, 3);
  SendMessage(edit_, WM_COPY, 0, 0);
  // The cut must not delete the selection when it could not store it first; otherwise the text
  // would be lost.
  SendMessage(edit_, WM_CUT, 0, 0);
  SendMessage(edit_, WM_PASTE, 0, 0);
  CloseClipboard();
  EXPECT_EQ(Text(), "mecopy");
  EXPECT_EQ(win::GetClipboardText(), "copy ");
  EXPECT_EQ(target_.codes, (std::vector<unsigned>{QN_CLIPBOARDERROR, QN_CLIPBOARDERROR, QN_CLIPBOARDERROR}));
}

TEST_F(QuilletUiTest, OpenAndSaveAsDialogs) {
  std::string dir = Root();
  {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the dialog opens it.
    std::ofstream(dir + "/a.txt", std::ios::binary) << "first\nsecond\n";
    std::ofstream(dir + "/b.log", std::ios::binary) << "log\n";
  }
  // The default extension comes first, then pairs of a name and a pattern, each part ended by a
  // slash. Two pairs give the two entries the filter list is checked for.
  SendMessage(edit_, QM_SETFILEMASK, 0, LPARAM("TXT/Text files/*.txt/All Files/*.*/"));
  Answer([&](TCustomForm* f) {
    auto* filters = Find<TWinControl>(f, "FilterCombo");
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(SendMessage(filters->GetHandle(), CB_GETCOUNT, 0, 0), 2);
    TypeInto(f, "FileNameEdit", dir + "/a\n");  // the default extension is added
  });
  SendMessage(edit_, WM_COMMAND, QC_OPEN, 0);
  EXPECT_EQ(dialogs_, std::vector<std::string>{"Open"});
  EXPECT_EQ(Text(), "first\r\nsecond");
  EXPECT_EQ(target_.codes, std::vector<unsigned>{QN_NEWFILE});
  // Save As writes the text under the new name and reports the new file.
  target_.codes.clear();
  // The text is held without the file's line ends: it is read back with CR LF and nothing after
  // "second". With this option saving writes LF and ends the last line too, so the copy equals
  // a.txt.
  SendMessage(edit_, QM_SETOPTIONS, QO_UNIXSAVE, 0);
  Answer([&](TCustomForm* f) { TypeInto(f, "FileNameEdit", dir + "/copy.txt\n"); });
  SendMessage(edit_, WM_COMMAND, QC_SAVEAS, 0);
  EXPECT_EQ(dialogs_.back(), "Save As");
  EXPECT_EQ(ReadWhole(dir + "/copy.txt"), "first\nsecond\n");
  EXPECT_EQ(target_.codes, std::vector<unsigned>{QN_NEWFILE});
  char name[512];
  std::uint32_t room = sizeof name;
  std::memcpy(name, &room, 4);
  SendMessage(edit_, QM_GETFILENAME, 0, LPARAM(name));
  EXPECT_EQ(std::string(name), dir + "/copy.txt");
  // Cancelling changes nothing.
  target_.codes.clear();
  Answer([&](TCustomForm* f) { ClickOn(Find<TButton>(f, "CancelButton")); });
  SendMessage(edit_, WM_COMMAND, QC_OPEN, 0);
  EXPECT_EQ(Text(), "first\r\nsecond");
  EXPECT_TRUE(target_.codes.empty());
}

TEST_F(QuilletUiTest, FindReplaceAndGoToLineDialogs) {
  SetText("Cat cat\r\ncatalog\r\nthe cat");
  Select(1, 1, 1, 1);
  // Find: whole words, down from the caret.
  SendMessage(edit_, WM_COMMAND, QC_FIND, 0);
  // No answer is queued for this dialog, so it stays open after the command. Running the pending
  // work first lets it become the active form that the next lines fetch.
  D().RunUntilIdle();
  ASSERT_EQ(dialogs_, std::vector<std::string>{"Find"});
  TCustomForm* find = Screen->GetActiveCustomForm();
  ASSERT_NE(find, nullptr);
  TypeInto(find, "FindEdit", "cat");
  ClickOn(Find<TCheckBox>(find, "WholeWord"), 6);
  ClickOn(Find<TButton>(find, "FindNext"));
  // Match case is not ticked, so the search for "cat" takes "Cat" first.
  EXPECT_EQ(Selected(), "Cat");
  ClickOn(Find<TButton>(find, "FindNext"));
  EXPECT_EQ(Selected(), "cat");
  ClickOn(Find<TButton>(find, "FindNext"));
  EXPECT_EQ(CaretLine(), 3u);  // "catalog" is not a whole word
  ClickOn(Find<TButton>(find, "Cancel"));
  // Replace All with match case.
  SendMessage(edit_, WM_COMMAND, QC_REPLACE, 0);
  D().RunUntilIdle();
  ASSERT_EQ(dialogs_.back(), "Replace");
  TCustomForm* replace = Screen->GetActiveCustomForm();
  TypeInto(replace, "FindEdit", "cat");
  TypeInto(replace, "ReplaceEdit", "dog");
  ClickOn(Find<TCheckBox>(replace, "MatchCase"), 6);
  ClickOn(Find<TButton>(replace, "ReplaceAll"));
  EXPECT_EQ(Text(), "Cat dog\r\ndogalog\r\nthe dog");
  ClickOn(Find<TButton>(replace, "Cancel"));
  // Go to line: a number in range moves the caret; one out of range does nothing.
  Answer([&](TCustomForm* f) {
    TypeInto(f, "Edit", "2");
    ClickOn(Find<TButton>(f, "OK"));
  });
  SendMessage(edit_, WM_COMMAND, QC_GOTOLINE, 0);
  EXPECT_EQ(dialogs_.back(), "Go to Line");
  EXPECT_EQ(CaretLine(), 2u);
  // The text has three lines, so 9 is out of range.
  Answer([&](TCustomForm* f) {
    TypeInto(f, "Edit", "9");
    ClickOn(Find<TButton>(f, "OK"));
  });
  SendMessage(edit_, WM_COMMAND, QC_GOTOLINE, 0);
  EXPECT_EQ(CaretLine(), 2u);
}

TEST_F(QuilletUiTest, FontDialogChangesTheFontAndNotifies) {
  SetText("Font");
  Answer([&](TCustomForm* f) {
    TypeInto(f, "SizeEdit", "20");
    ClickOn(Find<TButton>(f, "OK"));
  });
  SendMessage(edit_, WM_COMMAND, QC_FONT, 0);
  EXPECT_EQ(dialogs_, std::vector<std::string>{"Font"});
  EXPECT_EQ(target_.codes, std::vector<unsigned>{QN_NEWFONT});
  auto font = reinterpret_cast<HFONT>(SendMessage(edit_, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONT lf{};
  ASSERT_NE(GetObject(font, sizeof lf, &lf), 0);
  // 20 * 96 / 72 is 26.67, rounded to 27; the minus sign makes it the height of the characters and
  // not of the whole cell.
  EXPECT_EQ(lf.lfHeight, -27);  // 20 points at 96 pixels per inch
  // A font set with WM_SETFONT is the one shown.
  HFONT small = CreateFont(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Courier New");
  SendMessage(edit_, WM_SETFONT, WPARAM(small), 1);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(edit_, WM_GETFONT, 0, 0)), small);
  // The window goes first because it still uses the font; the test created the font and has to
  // delete it.
  DestroyWindow(edit_);
  edit_ = nullptr;
  DeleteObject(small);
}

TEST_F(QuilletUiTest, LimitsRaiseTheirNotificationsAndChangeNothing) {
  // A line at the limit takes no more characters.
  std::string full(kMaxLine, 'x');
  SetText(full.c_str());
  Select(1, 1, 1, 1);
  SendMessage(edit_, WM_CHAR, 'y', 0);
  EXPECT_EQ(SendMessage(edit_, QM_GETLINELENGTH, 0, 1), LRESULT(kMaxLine));
  EXPECT_EQ(target_.codes, std::vector<unsigned>{QN_LONGLINE});
  // An insertion that does not fit is refused as a whole and answered with 1: none of the two
  // characters goes in.
  EXPECT_EQ(SendMessage(edit_, QM_REPLACESEL, 0, LPARAM("zz")), 1);
  EXPECT_EQ(SendMessage(edit_, QM_GETLINELENGTH, 0, 1), LRESULT(kMaxLine));
  // A line break splits it: then both halves take characters again.
  target_.codes.clear();
  Select(1, 100, 1, 100);
  SendMessage(edit_, WM_CHAR, '\r', 0);
  SendMessage(edit_, WM_CHAR, 'y', 0);
  EXPECT_EQ(target_.codes, (std::vector<unsigned>{QN_CHANGE, QN_CHANGE}));
  // A file with a longer line is loaded whole and reported.
  std::string dir = Root();
  std::string longer(kMaxLine + 10, 'L');
  std::ofstream(dir + "/long.txt", std::ios::binary) << "short\n" << longer << "\n";
  target_.codes.clear();
  EXPECT_EQ(SendMessage(edit_, QM_LOADFILE, 0, LPARAM((dir + "/long.txt").c_str())), 0);
  EXPECT_EQ(SendMessage(edit_, QM_GETLINELENGTH, 0, 2), LRESULT(longer.size()));
  // The long line is reported while the load is still under way, before the new file is announced.
  EXPECT_EQ(target_.codes, (std::vector<unsigned>{QN_LONGLINE, QN_NEWFILE}));
  // A file larger than the text may be is refused before it is read: the text stays.
  std::string huge = dir + "/huge.txt";
  { std::ofstream(huge, std::ios::binary) << "x"; }
  // One byte above the limit, the smallest size that must be refused.
  fs::resize_file(huge, std::uintmax_t(kMaxText) + 1);  // sparse: takes no room on disk
  target_.codes.clear();
  EXPECT_EQ(SendMessage(edit_, QM_LOADFILE, 0, LPARAM(huge.c_str())), 1);
  EXPECT_EQ(target_.codes, std::vector<unsigned>{QN_NOMEMORY});
  EXPECT_EQ(SendMessage(edit_, QM_GETLINELENGTH, 0, 2), LRESULT(longer.size()));
}

TEST_F(QuilletUiTest, BookmarkColoursArePainted) {
  SetText("plain\r\nmarked\r\nplain");
  RECT r;
  GetClientRect(edit_, &r);
  ASSERT_EQ(SendMessage(edit_, QM_SETBOOKMARK, 3, 2), 0);
  // The bookmark number is added to a value that selects the action. As the pixels below show,
  // 0x500 gives bookmark 3 a background and 0x1200 a text colour; 0x800 and 0x2000 take them away
  // again.
  SendMessage(edit_, QM_BOOKMARKCOLOR, 3 + 0x500, RGB(200, 0, 0));
  SendMessage(edit_, QM_BOOKMARKCOLOR, 3 + 0x1200, RGB(255, 255, 0));
  D().RunUntilIdle();
  D().SaveWindowPng(edit_, testing_support::TestOutputPath("quillet-bookmark.png"), true);
  int lineHeight = 0;
  for (int y = 0; y < 60 && !lineHeight; ++y)
    if (D().ClientPixel(edit_, 300, y) == RGB(200, 0, 0)) lineHeight = y;  // line 2 starts here
  ASSERT_GT(lineHeight, 0);
  EXPECT_EQ(D().ClientPixel(edit_, 300, lineHeight * 3 / 2), RGB(200, 0, 0));
  // Where the glyph pixels fall depends on the font, so one pixel of the exact colour anywhere in
  // the start of the line is enough.
  bool yellowText = false;
  for (int x = 2; x < 60; ++x)
    for (int y = lineHeight; y < lineHeight * 2; ++y) yellowText |= D().ClientPixel(edit_, x, y) == RGB(255, 255, 0);
  EXPECT_TRUE(yellowText);
  EXPECT_EQ(D().ClientPixel(edit_, 300, lineHeight / 2), GetSysColor(COLOR_WINDOW));
  // Removing the colours paints the line as the others.
  SendMessage(edit_, QM_BOOKMARKCOLOR, 3 + 0x800, 0);
  SendMessage(edit_, QM_BOOKMARKCOLOR, 3 + 0x2000, 0);
  EXPECT_EQ(SendMessage(edit_, QM_BOOKMARKCOLOR, 3 + 0x300, 0), 1);  // no such kind
  EXPECT_EQ(D().ClientPixel(edit_, 300, lineHeight * 3 / 2), GetSysColor(COLOR_WINDOW));
}

TEST_F(QuilletUiTest, HighlightingAsksForTheColoursOfEveryWordAndItem) {
  // ';' starts a comment, '"' strings, "{ }" multi-line items, numbers are items.
  const Byte pairs[] = {';', 0, '"', '"', '{', '}', 1, 1};
  // The count is in pairs, so the eight bytes are passed as 4.
  SendMessage(edit_, QM_SETSYNTAX, 4, LPARAM(pairs));
  SendMessage(edit_, QM_SETOPTIONS, QO_MULTILINE, 0);
  SetText("say \"hi\" 42 ; note\r\n{ open\r\nstill } done");
  SendMessage(edit_, QM_SETHIGHLIGHT, 1, 0);
  target_.onHighlight = [](HDC dc, const TRequest& q) {
    if (q.code == kWordComment) SetTextColor(dc, RGB(0, 128, 0));
    if (q.code == kWordItem) SetBkColor(dc, RGB(255, 255, 160));
  };
  // Cleared just before the repaint, so the list holds only the requests this painting makes, in
  // drawing order.
  target_.highlights.clear();
  D().RunUntilIdle();
  D().SaveWindowPng(edit_, testing_support::TestOutputPath("quillet-highlight.png"), true);
  std::vector<std::string> seen;
  for (const auto& q : target_.highlights)
    seen.push_back(std::to_string(q.code) + ":" + std::to_string(q.value) + ":" + q.text);
  // Each entry is code, value and text. For the items of code 4 the value is the index of the pair
  // that opened them: 1 for the quotes, 2 for the braces. The brace item runs over a line end and
  // is asked for once per line, and "done" after it is a plain word again.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:0:say", "4:1:\"hi\"", "2:0:42", "3:0:; note", "4:2:{ open",
                                            "4:2:still }", "1:0:done"}));
  // The colours the handler set are the ones drawn: green comment text, item backgrounds.
  bool green = false, itemBack = false;
  for (int x = 0; x < 300; ++x)
    for (int y = 0; y < 16; ++y) {
      green |= D().ClientPixel(edit_, x, y) == RGB(0, 128, 0);
      itemBack |= D().ClientPixel(edit_, x, y + 16) == RGB(255, 255, 160);
    }
  EXPECT_TRUE(green);
  EXPECT_TRUE(itemBack);
  // Off: no requests.
  SendMessage(edit_, QM_SETHIGHLIGHT, 0, 0);
  target_.highlights.clear();
  D().RunUntilIdle();
  EXPECT_TRUE(target_.highlights.empty());
}

TEST_F(QuilletUiTest, PaintEventsDrawOverTheTextOrReplaceIt) {
  // Made anew with QS_PAINTEVENTS, as SetUp creates the edit window without that style.
  MakeEdit(QS_USERMODE | QS_PAINTEVENTS);
  SetText("WWWWWWWW");
  // Answer 0: the handler drew on the window's context, over the text.
  target_.onPaint = [](HDC dc) -> LRESULT {
    // The box lies below and to the right of the single line of text, so box and text can be
    // checked separately.
    RECT box{200, 100, 260, 140};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &box, red);
    DeleteObject(red);
    return 0;
  };
  InvalidateRect(edit_, nullptr, TRUE);
  D().RunUntilIdle();
  D().SaveWindowPng(edit_, testing_support::TestOutputPath("quillet-paint-direct.png"), true);
  EXPECT_EQ(D().ClientPixel(edit_, 230, 120), RGB(255, 0, 0));
  bool text = false;
  for (int x = 2; x < 60; ++x)
    for (int y = 0; y < 16; ++y) text |= D().ClientPixel(edit_, x, y) == GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_TRUE(text);
  // A bitmap answered covers the client area (and the window frees it).
  target_.onPaint = [this](HDC dc) -> LRESULT {
    RECT rc;
    GetClientRect(edit_, &rc);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(mem, &rc, blue);
    DeleteObject(blue);
    // The bitmap must be out of the memory context before it is handed over: while selected there
    // it cannot be selected into another context or deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    return LRESULT(bmp);
  };
  InvalidateRect(edit_, nullptr, TRUE);
  D().RunUntilIdle();
  EXPECT_EQ(D().ClientPixel(edit_, 10, 5), RGB(0, 0, 255));
  // This point was red before; now blue shows here and where the text begins, so neither the old
  // box nor the text is left.
  EXPECT_EQ(D().ClientPixel(edit_, 230, 120), RGB(0, 0, 255));
}

}  // namespace
