// The control on real text and its events, groups, keys, mouse and bad input.
#include "DrennicTestSupport.h"

#include <gdi/Objects.h>
#include <win/Input.h>
#include <win/System.h>
#include <win/Paint.h>

#include <cstring>
#include <filesystem>

using namespace drennic_test;
using namespace drennic;
namespace fs = std::filesystem;

namespace {
// Plain text that Debian's base-files package installs, used as real input; tests copy it to the
// temporary root first, so the system file itself is only read.
const char* kLicence = "/usr/share/common-licenses/GPL-3";

// Returns the file's lines as Python sees them. Python prints the line count, a newline, then the
// lines joined by byte 1, so the first newline ends the count and each later byte 1 ends a line.
// Decoding as latin-1 accepts every byte value. The file must hold neither byte 1 nor other
// characters that splitlines breaks at, such as a form feed.
std::vector<std::string> PythonLines(const std::string& file) {
  int status = 0;
  std::string out = RunCommand("python3 -c \"import sys; d=open(sys.argv[1],'rb').read().decode('latin-1').splitlines(); "
                               "sys.stdout.write(str(len(d)) + '\\n' + '\\x01'.join(d))\" " + file, &status);
  EXPECT_EQ(status, 0);
  std::size_t nl = out.find('\n');
  std::vector<std::string> lines;
  // If Python printed no newline, nl is npos and a wraps to 0; the count check below then fails
  // instead of the split reading out of range.
  std::size_t a = nl + 1;
  for (std::size_t b; (b = out.find('\x01', a)) != std::string::npos; a = b + 1) lines.push_back(out.substr(a, b - a));
  // The last line has no separator after it, so it is added outside the loop. An empty file would
  // give one empty line here against Python's count of 0 and fail the check.
  lines.push_back(out.substr(a));
  EXPECT_EQ(std::to_string(lines.size()), out.substr(0, nl));
  return lines;
}

// The expected lines come from the LF copy alone and serve all three files, since the converters
// change just the line ends. The same control loads the files one after another, so each load must
// also replace the previous text completely.
TEST_F(DrennicTest, RealTextLinesEqualPythonsInEveryLineEndStyle) {
  ASSERT_TRUE(fs::exists(kLicence)) << "install base-files";
  ASSERT_FALSE(RunCommand("command -v unix2mac").empty()) << "install the dos2unix package";
  std::string lf = root_.Path("gpl.txt"), crlf = root_.Path("gpl-dos.txt"), cr = root_.Path("gpl-mac.txt");
  fs::copy_file(kLicence, lf);
  RunCommand("unix2dos -q -n " + lf + " " + crlf + " && unix2mac -q -n " + lf + " " + cr);
  std::vector<std::string> expected = PythonLines(lf);
  ComPtr<IDispatch> d = Create();
  for (const std::string& file : {lf, crlf, cr}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(CallI4(d.Get(), "LoadFromFile", {ole::MakeBstr(file)}), 0);
    // splitlines adds no empty line after a final line end, so the control's count must leave it
    // out as well. This is an assert because the line by line comparison means little once the
    // counts differ.
    ASSERT_EQ(GetI4(d.Get(), "LineCount"), std::int32_t(expected.size()));
    for (std::size_t i = 0; i < expected.size(); i += 7)
      ASSERT_EQ(CallStr(d.Get(), "GetLine", {ole::MakeI4(std::int32_t(i + 1))}), expected[i]) << i + 1;
  }
  // A line number past the end gives an empty string, not a failed call.
  EXPECT_EQ(CallStr(d.Get(), "GetLine", {ole::MakeI4(std::int32_t(expected.size() + 5))}), "");
  EXPECT_EQ(Sink().Count(EVENT_NewFile), 3u);
  // The CR copy was loaded last, so the searches below run on text with CR line ends.
  EXPECT_EQ(GetStr(d.Get(), "FileName"), cr);
  // Find and ReplaceAll against python's count of whole, case-sensitive words.
  int status = 0;
  // The count is taken line by line on the LF copy, which has the same words as the loaded CR
  // copy. std::stoi throws if Python prints no number.
  int expectedCount = std::stoi(RunCommand(
      "python3 -c \"import re,sys; print(sum(len(re.findall(r'\\bsoftware\\b', l)) for l in "
      "open(sys.argv[1], encoding='latin-1').read().splitlines()))\" " + lf, &status));
  // Guards against a text with few or no matches, where the ReplaceAll check would prove little.
  ASSERT_GT(expectedCount, 10);
  Put(d.Get(), "SearchFindString", ole::MakeBstr("software"));
  Put(d.Get(), "SearchReplaceString", ole::MakeBstr("SOFTWARE"));
  Put(d.Get(), "SearchMatchCase", ole::MakeBool(true));
  Put(d.Get(), "SearchWholeWords", ole::MakeBool(true));
  Put(d.Get(), "SearchDirection", ole::MakeI4(1));
  EXPECT_EQ(GetI4(d.Get(), "SearchDirection"), 1);
  EXPECT_EQ(GetStr(d.Get(), "SearchFindString"), "software");
  EXPECT_EQ(CallI4(d.Get(), "Find"), 1);
  EXPECT_EQ(GetStr(d.Get(), "SelText"), "software");
  // Find has already selected one match, yet ReplaceAll must still count every match in the text,
  // that one included.
  EXPECT_EQ(CallI4(d.Get(), "ReplaceAll"), expectedCount);
  // The replacement differs from the search word only in case, so this second run finds nothing
  // only because SearchMatchCase is on.
  EXPECT_EQ(CallI4(d.Get(), "ReplaceAll"), 0);
  EXPECT_GT(Sink().Count(EVENT_Change), 0u);
}

// With both flags off the control saves CRLF; UnixStyleSave gives LF and MacStyleSave gives CR.
// Each result is compared byte for byte with what the matching command line tool makes of the same
// LF file.
TEST_F(DrennicTest, SaveStylesThroughTheControlMatchTheConverters) {
  std::string lf = root_.Path("gpl.txt");
  fs::copy_file(kLicence, lf);
  struct Case { bool unix, mac; const char* tool; };
  for (Case k : {Case{false, false, "unix2dos"}, Case{true, false, "dos2unix"}, Case{false, true, "unix2mac"}}) {
    SCOPED_TRACE(k.tool);
    ComPtr<IDispatch> d = Create([&](IDispatch* c) {
      Put(c, "UnixStyleSave", ole::MakeBool(k.unix));
      Put(c, "MacStyleSave", ole::MakeBool(k.mac));
    });
    CallI4(d.Get(), "LoadFromFile", {ole::MakeBstr(lf)});
    std::string saved = root_.Path(std::string("saved-") + k.tool), oracle = root_.Path(std::string("oracle-") + k.tool);
    EXPECT_EQ(CallI4(d.Get(), "SaveToFile", {ole::MakeBstr(saved)}), 0);
    RunCommand(std::string(k.tool) + " -q -n " + lf + " " + oracle);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both whole files.
    EXPECT_TRUE(testing_support::ReadFile(saved) == testing_support::ReadFile(oracle));
  }
}

TEST_F(DrennicTest, TypingInsertKeyScrollingAndErrorsFireEvents) {
  ComPtr<IDispatch> d = Create();
  HWND w = WindowOf(d.Get());
  SendMessage(w, WM_CHAR, 'a', 0);
  EXPECT_EQ(Sink().Count(EVENT_Change), 1u);
  SendMessage(w, WM_KEYDOWN, VK_INSERT, 0);
  EXPECT_EQ(Sink().Count(EVENT_ChangeMode), 1u);
  // One press of Insert switches InsertMode from 1 to 0 and the next switches it back, so a new
  // control starts in insert mode.
  EXPECT_EQ(GetI4(d.Get(), "InsertMode"), 0);
  SendMessage(w, WM_KEYDOWN, VK_INSERT, 0);
  EXPECT_EQ(GetI4(d.Get(), "InsertMode"), 1);
  SendMessage(w, WM_VSCROLL, SB_LINEDOWN, 0);
  // SB_LINEDOWN has the same value as SB_LINERIGHT, so this scrolls one step to the right.
  SendMessage(w, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Sink().Count(EVENT_VertScroll), 1u);
  EXPECT_EQ(Sink().Count(EVENT_HorzScroll), 1u);
  std::string unreadable = root_.Path("locked.txt");
  // Unlike a file with its read permission removed, a folder also fails to read when the tests run
  // as root.
  fs::create_directories(unreadable);  // a folder cannot be read as a file
  EXPECT_NE(CallI4(d.Get(), "LoadFromFile", {ole::MakeBstr(unreadable)}), 0);
  // Comparing the whole list also shows that the failed load fired exactly one Error event.
  EXPECT_EQ(Sink().errors, (std::vector<std::int32_t>{std::int32_t(0x800A0039)}));
  // A failed load leaves the typed text in place.
  EXPECT_EQ(GetStr(d.Get(), "Text"), "a");
}

TEST_F(DrennicTest, AskIfStoreFileAnswersAndDefaultsToZero) {
  ComPtr<IDispatch> d = Create();
  HWND w = WindowOf(d.Get());
  SendMessage(w, WM_CHAR, 'x', 0);  // modified: closing asks
  // GetI4 reads the Boolean property as a number, so true arrives as -1.
  EXPECT_EQ(GetI4(d.Get(), "CanClose"), -1);  // no handler answers 0: may close
  // The handler replies through the by-reference Answer; a 1 makes CanClose false.
  Sink().handlers[EVENT_AskIfStoreFile] = [](std::vector<VARIANT*>& a) { *a[0]->piVal = 1; };
  EXPECT_EQ(GetI4(d.Get(), "CanClose"), 0);
  // Each read of CanClose asks again, so two reads make two events.
  EXPECT_EQ(Sink().Count(EVENT_AskIfStoreFile), 2u);
}

TEST_F(DrennicTest, WordQueriesAndFindBraceRequest) {
  ComPtr<IDispatch> d = Create();
  Put(d.Get(), "Text", ole::MakeBstr("alpha beta"));
  // GetWord returns 0 when it found a word and then fills WordText and WordCode.
  EXPECT_EQ(CallI4(d.Get(), "GetWord", {ole::MakeBool(true)}), 0);
  EXPECT_EQ(GetStr(d.Get(), "WordText"), "alpha");
  EXPECT_EQ(GetI4(d.Get(), "WordCode"), 1);
  // The caret on the blank: a non-zero answer leaves the word properties unchanged.
  Put(d.Get(), "Text", ole::MakeBstr("alpha   "));
  Put(d.Get(), "StartLine", ole::MakeI4(1));
  Put(d.Get(), "EndLine", ole::MakeI4(1));
  // Positions count from 1: "alpha" takes 1 to 5 and the blanks 6 to 8, so 8 puts the caret before
  // the last blank.
  Put(d.Get(), "StartPos", ole::MakeI4(8));
  Put(d.Get(), "EndPos", ole::MakeI4(8));
  // The four properties take effect only with SetSelection. GetSelection then reads the window's
  // selection back into them, so the check of StartPos shows where the caret really is.
  Call(d.Get(), "SetSelection");
  Call(d.Get(), "GetSelection");
  EXPECT_EQ(GetI4(d.Get(), "StartPos"), 8);
  EXPECT_NE(CallI4(d.Get(), "GetWord", {ole::MakeBool(true)}), 0);
  EXPECT_EQ(GetStr(d.Get(), "WordText"), "alpha");
  // A FindBrace handler's text goes back to the window, cut to 1022 characters.
  Sink().handlers[EVENT_FindBrace] = [](std::vector<VARIANT*>& a) {
    // Arguments reach the handler in declared order: Code, Value, Text, Result. Text is a
    // by-reference BSTR, so the handler must free the old string before storing a new one, which
    // the caller then owns.
    SysFreeString(*a[2]->pbstrVal);
    *a[2]->pbstrVal = BstrFromAnsi(std::string(3000, 'b'));
    *a[0]->piVal = 42;
    *a[3]->piVal = 9;
  };
  // The test uses the code at byte 4 and the text from byte 10. A text of 1022 characters fills
  // bytes 10 to 1031 and its ending zero is byte 1032, inside the 1036 bytes.
  Byte rec[1036] = {};
  std::memcpy(rec + 10, "(", 2);
  // The handler's Result comes back as the return value of the message.
  EXPECT_EQ(SendMessage(WindowOf(d.Get()), quillet::QR_FINDBRACE, 0, LPARAM(rec)), 9);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(rec + 10)), 1022u);
  std::int16_t code;
  // Copied out because a byte array gives no promise of alignment for a 16-bit read.
  std::memcpy(&code, rec + 4, 2);
  EXPECT_EQ(code, 42);
  EXPECT_EQ(SendMessage(WindowOf(d.Get()), quillet::QR_WORDCLICK, 0, 0), 0);  // no record
}

TEST_F(DrennicTest, GroupsShareTextAndDropStaleNodes) {
  auto group = [](int n) { return [n](IDispatch* c) { Put(c, "GroupNumber", ole::MakeI4(n)); }; };
  // Counts the group windows found below all top-level windows; EnumChildWindows also visits
  // children of children. Both callbacks return TRUE because FALSE would end the search early.
  auto countGroups = [] {
    int n = 0;
    EnumWindows([&](HWND top) {
      EnumChildWindows(top, [&](HWND w) {
        if (GetClassName(w) == quillet::kGroupClass) ++n;
        return TRUE;
      });
      return TRUE;
    });
    return n;
  };
  // Group windows may already exist, so the checks compare against this starting count.
  int before = countGroups();
  ComPtr<IDispatch> a = Create(group(5));
  ComPtr<IDispatch> b = Create(group(5));
  ComPtr<IDispatch> c = Create(group(6));
  ComPtr<IDispatch> none = Create(group(0));
  // Groups 5 and 6 have one window each; the two controls of group 5 share theirs, and number 0
  // joins no group.
  EXPECT_EQ(countGroups() - before, 2);
  Put(a.Get(), "Text", ole::MakeBstr("shared text"));
  EXPECT_EQ(GetStr(b.Get(), "Text"), "shared text");
  EXPECT_EQ(GetStr(c.Get(), "Text"), "");
  EXPECT_EQ(GetStr(none.Get(), "Text"), "");
  // All controls of group 5 gone: the next join drops the stale node and makes a new one.
  for (auto* p : {&a, &b}) QueryAs<IOleObject>(p->Get(), IID_IOleObject)->Close();
  ComPtr<IDispatch> again = Create(group(5));
  // Group 6 still has its window and group 5 has a new one. The pointers a and b are still held
  // here, so Close alone takes a control out of its group.
  EXPECT_EQ(countGroups() - before, 2);
  EXPECT_EQ(GetStr(again.Get(), "Text"), "");
}

TEST_F(DrennicTest, TabKeyWithWantTabAndRightButtonWithHasMenu) {
  for (bool wantTab : {true, false}) {
    SCOPED_TRACE(wantTab);
    ComPtr<IDispatch> d = Create([&](IDispatch* c) { Put(c, "WantTab", ole::MakeBool(wantTab)); });
    auto active = QueryAs<IOleInPlaceActiveObject>(d.Get(), IID_IOleInPlaceActiveObject);
    MSG m{};
    m.hwnd = WindowOf(d.Get());
    m.message = WM_KEYDOWN;
    m.wParam = VK_TAB;
    // S_FALSE leaves the key to the container, which can then use Tab to move the focus.
    EXPECT_EQ(active->TranslateAccelerator(&m), wantTab ? S_OK : S_FALSE);
    MSG pending;
    while (PeekMessage(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&pending);
    EXPECT_EQ(GetStr(d.Get(), "Text"), wantTab ? "\t" : "");
    m.wParam = VK_LEFT;  // a key the window uses is translated either way
    EXPECT_EQ(active->TranslateAccelerator(&m), S_OK);
  }
  for (int hasMenu : {0, 1, 2}) {
    SCOPED_TRACE(hasMenu);
    // The site is shared by all rounds, so its counter starts again each time.
    site_->mergeOffers = 0;
    ComPtr<IDispatch> d = Create([&](IDispatch* c) { Put(c, "HasMenu", ole::MakeI4(hasMenu)); });
    // Cleared after Create, so only messages caused by the click are counted.
    Log().clear();
    SendMessage(WindowOf(d.Get()), WM_RBUTTONDOWN, 0, 0);
    // HasMenu is read as bits: with bit 1 the click shows up in the log once, and with bit 2 the
    // site gets one menu offer instead. The value 2 therefore gives no logged message and one
    // offer.
    EXPECT_EQ(Messages(WM_RBUTTONDOWN, WM_RBUTTONDOWN).size(), hasMenu & 1 ? 1u : 0u);
    EXPECT_EQ(site_->mergeOffers, hasMenu & 2 ? 1 : 0);
  }
}

TEST_F(DrennicTest, HandlesAreFreedOnlyOnceAndOnlyWhenHandedOut) {
  ComPtr<IDispatch> d = Create();
  Put(d.Get(), "Text", ole::MakeBstr("some text"));
  // Reading TextHandle hands out a handle to a copy of the text, and BurnHandle gives it back.
  std::int32_t h = GetI4(d.Get(), "TextHandle");
  ASSERT_NE(h, 0);
  Call(d.Get(), "BurnHandle", {ole::MakeI4(123456)});  // made up: nothing happens
  Call(d.Get(), "BurnHandle", {ole::MakeI4(h)});
  Call(d.Get(), "BurnHandle", {ole::MakeI4(h)});  // twice: nothing happens
  std::int32_t again = GetI4(d.Get(), "TextHandle");
  // The new handle must not repeat the burnt number, or a late BurnHandle with the old number
  // would free the new one.
  EXPECT_NE(again, h);
  Put(d.Get(), "Text", ole::MakeBstr("other"));
  // Text was changed to "other" in between, so getting "some text" back shows that the handle kept
  // its own copy.
  Put(d.Get(), "TextHandle", ole::MakeI4(again));
  EXPECT_EQ(GetStr(d.Get(), "Text"), "some text");
}

TEST_F(DrennicTest, OversizedLinesAndNamesStayInTheirBuffers) {
  ComPtr<IDispatch> d = Create();
  std::string longLine(20000, 'w');
  Put(d.Get(), "Text", ole::MakeBstr(longLine + "\r\nshort"));
  // GetLine cuts the 20000 characters to 8191, while the text itself stays whole.
  EXPECT_EQ(CallStr(d.Get(), "GetLine", {ole::MakeI4(1)}).size(), 8191u);
  EXPECT_EQ(CallStr(d.Get(), "GetLine", {ole::MakeI4(2)}), "short");
  // 20000 for the long line, 2 for its line end and 5 for "short".
  EXPECT_EQ(GetI4(d.Get(), "TextLength"), 20007);
  EXPECT_EQ(GetStr(d.Get(), "Text").size(), 20007u);
  // A name of 600 characters is longer than common file systems allow for one path component; the
  // load must answer non-zero.
  std::string longName = root_.Path(std::string(600, 'n'));
  EXPECT_NE(CallI4(d.Get(), "LoadFromFile", {ole::MakeBstr(longName)}), 0);
  std::string search(300, 's');
  Put(d.Get(), "SearchFindString", ole::MakeBstr(search));
  EXPECT_EQ(GetStr(d.Get(), "SearchFindString").size(), 127u);
}

// In mode 1 the Paint handler draws on the caller's own device context and the message returns 0.
// In mode 2 it gets a different one, and the message returns a bitmap.
TEST_F(DrennicTest, PaintModeTwoHandsTheWindowABitmap) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    ComPtr<IDispatch> d = Create([&](IDispatch* c) { Put(c, "PaintMode", ole::MakeI4(mode)); });
    HDC given = nullptr;
    // Each round creates another control, so the handler goes to the newest sink.
    Sink(sinks_.size() - 1).handlers[EVENT_Paint] = [&](std::vector<VARIANT*>& a) {
      // The event carries the handle as a 32-bit long, which must be turned back into a full
      // handle before it is compared.
      given = static_cast<HDC>(OleHandleFromLong(a[0]->lVal));
    };
    HWND w = WindowOf(d.Get());
    HDC dc = GetDC(w);
    LRESULT bitmap = SendMessage(w, quillet::QR_PAINT, WPARAM(dc), 0);
    ASSERT_NE(given, nullptr);
    if (mode == 1) {
      EXPECT_EQ(given, dc);
      EXPECT_EQ(bitmap, 0);
    } else {
      EXPECT_NE(given, dc);
      EXPECT_NE(bitmap, 0);
      // The bitmap belongs to whoever sent the message, so the test deletes it.
      DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
    }
    ReleaseDC(w, dc);
  }
}
}  // namespace

namespace {
// The window's error notifications become the stock Error event with their codes.
TEST_F(DrennicTest, WindowErrorsBecomeErrorEvents) {
  ComPtr<IDispatch> d = Create();
  HWND w = WindowOf(d.Get());
  // A line at the limit takes no more characters: "Too long line".
  Put(d.Get(), "Text", ole::MakeBstr(std::string(quillet::kMaxLine, 'x')));
  // The refused character raises the first of the three expected errors.
  SendMessage(w, WM_CHAR, 'y', 0);
  // A file larger than a text may be: "Out of memory for text"; the text stays.
  std::string huge = root_.Path("huge.txt");
  testing_support::WriteFile(huge, "x");
  // One byte over the limit is enough. Growing the file this way writes no data, so it stays small
  // on disk where sparse files are supported.
  std::filesystem::resize_file(huge, std::uintmax_t(quillet::kMaxText) + 1);
  EXPECT_NE(CallI4(d.Get(), "LoadFromFile", {ole::MakeBstr(huge)}), 0);
  // This length shows both that the typed character was refused and that the failed load kept the
  // text.
  EXPECT_EQ(GetI4(d.Get(), "TextLength"), std::int32_t(quillet::kMaxLine));
  // The clipboard held open by another window: "Clipboard Error".
  Call(d.Get(), "SelectAll");
  // The container's window holds the clipboard, so the control's copy must fail; without the lock
  // the next step would test nothing.
  ASSERT_TRUE(OpenClipboard(site_->container));
  Call(d.Get(), "CopyToClipboard");
  CloseClipboard();
  // The list is compared in order: the typed character, the oversized file, then the clipboard.
  EXPECT_EQ(Sink().errors, (std::vector<std::int32_t>{std::int32_t(0x800A000E), std::int32_t(0x800A0007),
                                                      std::int32_t(0x800A01CC)}));
  // With the clipboard free, copy and paste go through it.
  Call(d.Get(), "CopyToClipboard");
  // Emptied after the copy, so the length checked below can only come from the paste.
  Put(d.Get(), "Text", ole::MakeBstr(""));
  Call(d.Get(), "PasteFromClipboard");
  EXPECT_EQ(GetI4(d.Get(), "TextLength"), std::int32_t(quillet::kMaxLine));
  EXPECT_EQ(Sink().errors.size(), 3u);
}
}  // namespace
