// The edit window driven by its messages, on real text: the GPL-3 licence and its CR LF and
// CR copies made by unix2dos and unix2mac; python3 and the dos2unix tools are the oracles.
#include <quillet/Quillet.h>
#include <win/Input.h>
#include <win/Messages.h>
#include <win/Window.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quillet;
namespace fs = std::filesystem;

namespace {
// Drives an edit window by sending it messages and compares its answers with what outside tools
// make of the same file. Shell returns the output of python3, and PythonLines cuts it into the
// lines the window should hold. The fixture creates a target window with the edit window as its
// child, and QM_SETNOTIFY makes the edit window report to the target, whose procedure stores the
// codes through the global pointer notes. Requests that return text carry the buffer's size in its
// opening bytes and write the text over it, so the size has to be set again before each call.
const char* kLicence = "/usr/share/common-licenses/GPL-3";

// Returns what the command wrote to standard output, NUL bytes included, since each block is
// appended by its length. The exit status is dropped and a failed popen gives an empty string, so
// callers can judge a failure only by the text.
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shell prints something for a tool it finds and nothing otherwise, so non-empty output is the
// answer.
bool HaveTool(const char* tool) { return Shell(std::string("command -v ") + tool).size() > 0; }

struct Notes {
  std::vector<unsigned> codes;
};
// Target is a plain function and cannot reach the fixture, so SetUp points this at the running
// test's notes_. While it is null, notifications fall through to DefWindowProc.
Notes* notes = nullptr;
LRESULT Target(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == 1000 && notes) {
    notes->codes.push_back(HIWORD(wp));
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

class QuilletTest : public ::testing::Test {
protected:
  // A failed ASSERT here makes GoogleTest skip the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(HaveTool("unix2dos") && HaveTool("unix2mac") && HaveTool("dos2unix"))
        << "install the dos2unix package (scripts/packages.txt)";
    ASSERT_TRUE(fs::exists(kLicence)) << "install base-files (" << kLicence << ")";
    // The process id keeps simultaneous runs apart. Tests within one run share the name, so
    // TearDown must remove the directory: copy_file throws if lf.txt is left from an earlier test.
    dir_ = fs::temp_directory_path() / ("quillet-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    WNDCLASS wc{};
    wc.lpfnWndProc = Target;
    wc.lpszClassName = "QuilletTestTarget";
    RegisterClass(&wc);
    target_ = CreateWindow("QuilletTestTarget", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    edit_ = CreateWindow(kEditClass, "", DWORD(WS_CHILD | WS_VISIBLE) | DWORD(QS_USERMODE), 0, 0, 400, 300, target_, nullptr, nullptr, nullptr);
    ASSERT_NE(edit_, nullptr);
    SendMessage(edit_, QM_SETNOTIFY, 1000, LPARAM(target_));
    // Set last, so codes sent while the windows are being set up are not recorded.
    notes = &notes_;
  }
  void TearDown() override {
    notes = nullptr;
    DestroyWindow(target_);
    fs::remove_all(dir_);
  }
  std::string Line(std::uint32_t n, std::uint32_t room = kLineRoom) {
    // The request needs eight bytes for n and room even when room is smaller, and the extra bytes
    // of 0x7F serve as a guard. With room 8 the buffer has 24 bytes, and the byte at index 9 must
    // still be 0x7F after the call.
    std::vector<char> buf(std::max<std::uint32_t>(room, 8) + 16, '\x7F');
    std::memcpy(buf.data(), &n, 4);
    std::memcpy(buf.data() + 4, &room, 4);
    if (!SendMessage(edit_, QM_GETLINE, 0, LPARAM(buf.data()))) return "<none>";
    EXPECT_EQ(buf[room + 1], '\x7F') << "wrote past the room it was given";
    return buf.data();
  }
  fs::path dir_;
  HWND target_ = nullptr, edit_ = nullptr;
  Notes notes_;
};

// Python joins the lines with NUL and the loop cuts them apart: for "a", NUL, "b" it takes "a",
// moves to index 2, and the push after the loop adds "b". Empty output therefore gives one empty
// line, not none. The escape \x00 is left for Python to read, because a real NUL would end the
// command string early.
std::vector<std::string> PythonLines(const fs::path& p) {
  std::string out = Shell("python3 -c \"import sys; d=open(sys.argv[1],'rb').read().decode('latin-1').splitlines(); "
                        "sys.stdout.write('\\x00'.join(d))\" " + p.string());
  std::vector<std::string> lines;
  std::size_t a = 0;
  for (std::size_t b; (b = out.find('\0', a)) != std::string::npos; a = b + 1) lines.push_back(out.substr(a, b - a));
  lines.push_back(out.substr(a));
  return lines;
}

TEST_F(QuilletTest, LinesOfEveryLineEndStyleEqualPythonsSplitlines) {
  fs::path lf = dir_ / "lf.txt", crlf = dir_ / "crlf.txt", cr = dir_ / "cr.txt";
  fs::copy_file(kLicence, lf);
  ASSERT_EQ(std::system(("unix2dos -q -n " + lf.string() + " " + crlf.string()).c_str()), 0);
  ASSERT_EQ(std::system(("unix2mac -q -n " + lf.string() + " " + cr.string()).c_str()), 0);
  std::vector<std::string> expected = PythonLines(lf);
  // If python3 failed, the list would hold a single empty line; this stops the test before it
  // compares against that.
  ASSERT_GT(expected.size(), 600u);
  for (const fs::path& p : {lf, crlf, cr}) {
    SCOPED_TRACE(p.filename().string());
    ASSERT_EQ(SendMessage(edit_, QM_LOADFILE, 0, LPARAM(p.c_str())), 0);
    ASSERT_EQ(std::size_t(SendMessage(edit_, QM_GETLINECOUNT, 0, 0)), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(Line(std::uint32_t(i + 1)), expected[i]) << i + 1;
    // The file's final line end opens no further empty line, so the number after the last has no
    // line.
    EXPECT_EQ(Line(std::uint32_t(expected.size() + 1)), "<none>");
  }
}

TEST_F(QuilletTest, SaveStylesAreByteIdenticalToTheConverters) {
  fs::path lf = dir_ / "lf.txt";
  fs::copy_file(kLicence, lf);
  ASSERT_EQ(SendMessage(edit_, QM_LOADFILE, 0, LPARAM(lf.c_str())), 0);
  struct Case { std::uint32_t set, clear; const char* tool; };
  // Options stay in the window from case to case, so each case also clears the bits of the styles
  // it does not want. With both bits clear the result must have CR LF; dos2unix leaves the LF
  // source as it is, which makes it the oracle for LF.
  for (Case c : {Case{0, QO_UNIXSAVE | QO_MACSAVE, "unix2dos"}, Case{QO_UNIXSAVE, QO_MACSAVE, "dos2unix"},
                 Case{QO_MACSAVE, QO_UNIXSAVE, "unix2mac"}}) {
    SCOPED_TRACE(c.tool);
    SendMessage(edit_, QM_SETOPTIONS, c.set, c.clear);
    fs::path saved = dir_ / "saved.txt", oracle = dir_ / "oracle.txt";
    ASSERT_EQ(SendMessage(edit_, QM_SAVEFILE, 0, LPARAM(saved.c_str())), 0);
    ASSERT_EQ(std::system((std::string(c.tool) + " -q -n " + lf.string() + " " + oracle.string()).c_str()), 0);
    EXPECT_TRUE(ReadAll(saved) == ReadAll(oracle));
  }
}

TEST_F(QuilletTest, FindAndReplaceAllCountsEqualPythons) {
  fs::path lf = dir_ / "lf.txt";
  fs::copy_file(kLicence, lf);
  ASSERT_EQ(SendMessage(edit_, QM_LOADFILE, 0, LPARAM(lf.c_str())), 0);
  struct Case { const char* word; std::uint32_t flags; const char* pattern; };
  // Each flag value is paired with a Python pattern that must count alike: 0x100 with a
  // case-sensitive one, 0x10 added for whole words, and 0 with one that ignores case.
  for (Case c : {Case{"License", 0x100, "License"}, Case{"the", 0x100 | 0x10, "\\bthe\\b"},
                 Case{"program", 0, "(?i)program"}}) {
    SCOPED_TRACE(c.word);
    int expected = std::stoi(Shell(std::string("python3 -c \"import re,sys; print(sum(len(re.findall(r'") + c.pattern +
                                 "', l)) for l in open(sys.argv[1], encoding='latin-1').read().splitlines()))\" " +
                                 lf.string()));
    ASSERT_GT(expected, 0);
    // Loaded again for each case, because the case before replaced its matches with "X".
    SendMessage(edit_, QM_LOADFILE, 0, LPARAM(lf.c_str()));
    SendMessage(edit_, QM_SETSEARCHFLAGS, c.flags, 0);
    SendMessage(edit_, QM_SETSEARCH, 0, LPARAM(c.word));
    SendMessage(edit_, QM_SETSEARCH, 1, LPARAM("X"));
    EXPECT_EQ(SendMessage(edit_, QM_FIND, 0, 0), 1);
    // The count covers the whole text, including the match the find before it has just reached. A
    // second run gives 0 because "X" contains none of the words.
    EXPECT_EQ(SendMessage(edit_, QM_FIND, 2, 0), expected);
    EXPECT_EQ(SendMessage(edit_, QM_FIND, 2, 0), 0);
  }
}

TEST_F(QuilletTest, TypingAndModesNotify) {
  SendMessage(edit_, WM_CHAR, 'a', 0);
  SendMessage(edit_, WM_KEYDOWN, VK_INSERT, 0);
  SendMessage(edit_, WM_CHAR, 'b', 0);
  SendMessage(edit_, WM_VSCROLL, SB_LINEDOWN, 0);
  SendMessage(edit_, WM_HSCROLL, SB_LINEDOWN, 0);
  // Insert switches the typing mode and reports that instead of a change; the 'b' typed in
  // overwrite mode is again a change.
  EXPECT_EQ(notes_.codes, (std::vector<unsigned>{QN_CHANGE, QN_OVERWRITE, QN_CHANGE, QN_VSCROLL, QN_HSCROLL}));
  fs::path missing = dir_ / "missing" / "x.txt";
  notes_.codes.clear();
  EXPECT_NE(SendMessage(edit_, QM_LOADFILE, 0, LPARAM(missing.c_str())), 0);
  EXPECT_EQ(notes_.codes, (std::vector<unsigned>{QN_FILEERROR}));
}

TEST_F(QuilletTest, BuffersGetNoMoreThanTheirRoom) {
  std::string longLine(20000, 'q');
  SendMessage(edit_, QM_SETTEXT, 0, LPARAM(longLine.c_str()));
  std::string got = Line(1);
  // The terminating NUL takes one byte of the room, here and in the smaller buffers below: room 8
  // leaves 7 characters and room 16 leaves 15.
  EXPECT_EQ(got.size(), kLineRoom - 1);
  EXPECT_EQ(Line(1, 8).size(), 7u);
  char small[16];
  std::uint32_t room = 16;
  std::memcpy(small, &room, 4);
  EXPECT_EQ(SendMessage(edit_, QM_GETTEXT, 0, LPARAM(small)), 15);
  EXPECT_EQ(std::strlen(small), 15u);
  std::string name(600, 'n');
  // The name is longer than the 512 bytes offered below, so the file name read back must still end
  // inside its buffer after the failed load.
  EXPECT_NE(SendMessage(edit_, QM_LOADFILE, 0, LPARAM(name.c_str())), 0);
  char fileName[512];
  room = 512;
  std::memcpy(fileName, &room, 4);
  SendMessage(edit_, QM_GETFILENAME, 0, LPARAM(fileName));
  EXPECT_LT(std::strlen(fileName), 512u);
}

TEST_F(QuilletTest, GroupMembersShowOneText) {
  HWND group = CreateWindow(kGroupClass, "", WS_CHILD, 0, 0, 0, 0, target_, nullptr, nullptr, nullptr);
  HWND second = CreateWindow(kEditClass, "", DWORD(WS_CHILD) | DWORD(QS_USERMODE), 0, 0, 100, 100, target_, nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessage(group, QM_PROBE, 0, LPARAM(kGroupProbe)), 0);  // no members yet
  SendMessage(edit_, QM_SETTEXT, 0, LPARAM("shared"));
  EXPECT_EQ(SendMessage(group, QM_JOINGROUP, WPARAM(edit_), 0), 1);
  // Joining returns the number of members so far. The text of the first member survives when the
  // second, empty one joins.
  EXPECT_EQ(SendMessage(group, QM_JOINGROUP, WPARAM(second), 0), 2);
  EXPECT_EQ(Line(1), "shared");
  // The second window's caret is at the start, so the 'X' lands before "shared" and must show up
  // in the first window.
  SendMessage(second, WM_CHAR, 'X', 0);
  EXPECT_EQ(Line(1), "Xshared");
  EXPECT_EQ(std::uint32_t(SendMessage(group, QM_PROBE, 0, LPARAM(kGroupProbe))), kGroupAnswer);
  EXPECT_EQ(std::uint32_t(SendMessage(edit_, QM_PROBE, 0, LPARAM(kQuilletProbe))), kQuilletAnswer);
  EXPECT_EQ(SendMessage(edit_, QM_PROBE, 0, LPARAM(kGroupProbe)), 0);
  DestroyWindow(second);
  DestroyWindow(edit_);
  EXPECT_EQ(SendMessage(group, QM_PROBE, 0, LPARAM(kGroupProbe)), 0);
  edit_ = nullptr;
}

TEST_F(QuilletTest, UndoAndRedoRestoreEveryStep) {
  SendMessage(edit_, QM_SETTEXT, 0, LPARAM("one\r\ntwo\r\nthree"));
  // Without this, setting the text could itself be undone, and the refused undo after the loop
  // would not mark the starting text.
  SendMessage(edit_, QM_EMPTYUNDO, 0, 0);
  auto text = [&] {
    char buf[256];
    std::uint32_t room = sizeof buf;
    std::memcpy(buf, &room, 4);
    SendMessage(edit_, QM_GETTEXT, 0, LPARAM(buf));
    return std::string(buf);
  };
  std::vector<std::string> states{text()};
  auto step = [&](UINT msg, WPARAM wp) {
    SendMessage(edit_, msg, wp, 0);
    states.push_back(text());
  };
  step(WM_CHAR, 'a');
  step(WM_KEYDOWN, VK_DOWN);
  step(WM_CHAR, '\r');
  step(WM_CHAR, 'b');
  step(WM_KEYDOWN, VK_BACK);
  step(WM_KEYDOWN, VK_BACK);
  step(WM_KEYDOWN, VK_BACK);
  step(WM_COMMAND, QC_DUPLICATE);
  // Keep the states that changed the text.
  std::vector<std::string> changes{states[0]};
  // Moving the caret down adds no change. Each state is compared only with the last one kept, so a
  // text that returns to an earlier value through Backspace still counts: seven edits and the
  // start make 8.
  for (const auto& s : states)
    if (s != changes.back()) changes.push_back(s);
  ASSERT_EQ(changes.size(), 8u);
  for (std::size_t i = changes.size() - 1; i > 0; --i) {
    EXPECT_EQ(SendMessage(edit_, QM_UNDO, 0, 0), 1);
    EXPECT_EQ(text(), changes[i - 1]) << i;
  }
  EXPECT_EQ(SendMessage(edit_, QM_UNDO, 0, 0), 0);
  for (std::size_t i = 1; i < changes.size(); ++i) {
    EXPECT_EQ(SendMessage(edit_, QM_UNDO, 1, 0), 1);
    EXPECT_EQ(text(), changes[i]) << i;
  }
  SendMessage(edit_, QM_SETUNDODEPTH, 2, 0);
  step(WM_CHAR, 'x');
  step(WM_CHAR, 'y');
  step(WM_CHAR, 'z');
  EXPECT_EQ(SendMessage(edit_, QM_UNDO, 0, 0), 1);
  EXPECT_EQ(SendMessage(edit_, QM_UNDO, 0, 0), 1);
  EXPECT_EQ(SendMessage(edit_, QM_UNDO, 0, 0), 0);  // the depth keeps two steps
}

TEST(QuilletVersionTest, Exported) { EXPECT_EQ(QuilletVersion() & 0xFFFF, kVersion); }
}  // namespace

namespace {
// A loaded file's lines are edited in place, replaced all at once, undone and redone: the text
// is always what the same edits give on the file's own bytes.
TEST_F(QuilletTest, EditsOfALoadedFileUndoAndRedoExactly) {
  fs::path lf = dir_ / "edit.txt";
  fs::copy_file(kLicence, lf);
  std::string original = ReadAll(lf);
  // The window joins lines with CR LF and puts none after the last, so the file's final LF has no
  // counterpart.
  if (!original.empty() && original.back() == '\n') original.pop_back();
  std::string crlf;
  for (char c : original) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_EQ(SendMessage(edit_, QM_LOADFILE, 0, LPARAM(lf.c_str())), 0);
  auto text = [&] {
    // Turning LF into CR LF at most doubles the length, so the text is not cut short.
    std::vector<char> buf(original.size() * 2 + 64);
    std::uint32_t room = std::uint32_t(buf.size());
    std::memcpy(buf.data(), &room, 4);
    SendMessage(edit_, QM_GETTEXT, 0, LPARAM(buf.data()));
    return std::string(buf.data());
  };
  ASSERT_EQ(text(), crlf);
  // Typing on line 3, joining line 5 to line 4, duplicating line 1.
  auto select = [&](std::uint32_t line, std::uint16_t pos) {
    Byte r[12];
    // The record holds start and end position, two bytes each, then start and end line, four bytes
    // each. Equal ends only place the caret.
    std::memcpy(r, &pos, 2), std::memcpy(r + 2, &pos, 2), std::memcpy(r + 4, &line, 4), std::memcpy(r + 8, &line, 4);
    SendMessage(edit_, QM_SETSEL, 0, LPARAM(r));
  };
  std::vector<std::string> lines = PythonLines(lf);
  select(3, 1);
  SendMessage(edit_, WM_CHAR, 'Z', 0);
  select(5, 1);
  SendMessage(edit_, WM_KEYDOWN, VK_BACK, 0);
  select(1, 1);
  SendMessage(edit_, WM_COMMAND, QC_DUPLICATE, 0);
  lines[2] = "Z" + lines[2];
  lines[3] += lines[4];
  lines.erase(lines.begin() + 4);
  // Inserted last, since it shifts the indexes the other edits use.
  lines.insert(lines.begin(), lines[0]);
  std::string edited;
  for (std::size_t i = 0; i < lines.size(); ++i) edited += (i ? "\r\n" : "") + lines[i];
  EXPECT_EQ(text(), edited);
  // Replace all, then undo and redo every step.
  SendMessage(edit_, QM_SETSEARCHFLAGS, 0x100, 0);
  SendMessage(edit_, QM_SETSEARCH, 0, LPARAM("the"));
  SendMessage(edit_, QM_SETSEARCH, 1, LPARAM("THE"));
  std::string replaced = edited;
  for (std::size_t at = 0; (at = replaced.find("the", at)) != std::string::npos; at += 3) replaced.replace(at, 3, "THE");
  EXPECT_GT(SendMessage(edit_, QM_FIND, 2, 0), 100);
  EXPECT_EQ(text(), replaced);
  // Four steps: typing, joining, duplicating, and all the replacements together as one.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SendMessage(edit_, QM_UNDO, 0, 0), 1);
  EXPECT_EQ(text(), crlf);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SendMessage(edit_, QM_UNDO, 1, 0), 1);
  EXPECT_EQ(text(), replaced);
  for (int round = 0; round < 3; ++round) {  // whole-text steps again and again
    SendMessage(edit_, QM_UNDO, 0, 0);
    SendMessage(edit_, QM_UNDO, 1, 0);
  }
  EXPECT_EQ(text(), replaced);
  EXPECT_EQ(SendMessage(edit_, QM_GETLINECOUNT, 0, 0), LRESULT(lines.size()));
}
}  // namespace
