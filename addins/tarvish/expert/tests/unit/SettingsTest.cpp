// The search form's settings file, histories, aliases and the word at the caret.
#include "Settings.h"

#include <ide/ExpertHost.h>
#include <rtl/IniFiles.h>
#include <testing/TempRoot.h>
#include <vcl/Forms.h>

#include <gtest/gtest.h>

namespace {

using testing_support::ReadFile;
using testing_support::TempRoot;
using testing_support::WriteFile;

// A full round trip: the settings are written, the raw text is searched for each key, and a
// second, fresh object is filled from the same file.
TEST(TarvishSettings, EveryKeyIsReadAndWrittenBack) {
  TempRoot root{"tarvish-ini"};
  EXPECT_EQ(SettingsFileName(), "tarvish3.ini");
  std::string file = root.Path("tarvish3.ini");
  TSearchSettings s;
  s.SearchString = "needle";
  s.FileSpec = "/src;/lib/*.pas";
  // Width, Height, GetEditStr, ExpandList, AutoUpdate and DefaultExts are given values other than
  // their defaults, so a key that was skipped on reading would show up as its default.
  s.Width = 500;
  s.Height = 450;
  s.SubDirs = s.CaseSens = s.WholeWords = s.Expression = s.LineNumbers = s.FilesOnly = true;
  s.GetEditStr = false;
  s.ExpandList = true;
  s.AutoUpdate = false;
  s.DefaultExts = "cpp;h";
  s.SearchStrings = {"a", "b"};
  s.FileList = {"/x"};
  s.AliasNames = {"src", "Lib"};
  s.AliasSpecs = {"/work/src;/work/lib", "/lib"};
  {
    // The writer lives in its own block so that it is finished with the file before the text is
    // read back.
    TIniFile ini(file);
    WriteSettings(ini, s);
    // The shortcut is written by a separate call, not by WriteSettings, so it is not set in the
    // object above. 0x4000 | 'F' is 16384 + 70, the 16454 looked for below.
    WriteShortcut(ini, 0x4000 | 'F');
  }
  std::string text = ReadFile(file);
  // Each entry is looked for anywhere in the text, so this checks the spelling of keys and values
  // but not which section holds them. The read below covers that side.
  for (const char* key : {"SearchString=needle", "FileSpec=/src;/lib/*.pas", "Width=500", "Height=450", "SubDirs=1",
                          "CaseSens=1", "WholeWords=1", "Expression=1", "Line Numbers=1", "Files Only=1",
                          "GetEditStr=0", "ExpandList=1", "AutoUpdate=0", "DefaultExts=cpp;h", "Shortcut=16454",
                          "[SearchStrings]", "SearchStrings0=a", "SearchStrings1=b", "[FileList]", "FileList0=/x",
                          "[Aliases]", "src=/work/src;/work/lib", "Lib=/lib"})
    EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;

  TIniFile ini(file);
  TSearchSettings back;
  ReadSettings(ini, back);
  EXPECT_EQ(back.SearchString, s.SearchString);
  EXPECT_EQ(back.FileSpec, s.FileSpec);
  EXPECT_EQ(back.Width, 500);
  EXPECT_EQ(back.Height, 450);
  EXPECT_TRUE(back.SubDirs && back.CaseSens && back.WholeWords && back.Expression && back.LineNumbers && back.FilesOnly);
  EXPECT_FALSE(back.GetEditStr);
  EXPECT_TRUE(back.ExpandList);
  EXPECT_FALSE(back.AutoUpdate);
  EXPECT_EQ(back.DefaultExts, "cpp;h");
  EXPECT_EQ(back.Shortcut, 0x4000 | 'F');
  EXPECT_EQ(back.SearchStrings, s.SearchStrings);
  EXPECT_EQ(back.FileList, s.FileList);
  EXPECT_EQ(back.AliasNames, s.AliasNames);
  EXPECT_EQ(back.AliasSpecs, s.AliasSpecs);
}

TEST(TarvishSettings, DefaultsAndOutOfRangeValuesFallBack) {
  TempRoot root{"tarvish-ini"};
  std::string file = root.Path("t.ini");
  {
    TIniFile ini(file);
    TSearchSettings d;
    ReadSettings(ini, d);  // a missing file: the defaults
    EXPECT_EQ(d.Width, 380);
    EXPECT_EQ(d.Height, 400);
    EXPECT_TRUE(d.GetEditStr);
    EXPECT_TRUE(d.AutoUpdate);
    EXPECT_FALSE(d.ExpandList);
    EXPECT_EQ(d.DefaultExts, "pas;dpr;inc");
    // 32882 is 0x8000 + 114, which is Alt+F3.
    EXPECT_EQ(d.Shortcut, 32882);
  }
  // Each value falls back on its own: in the third row the size is kept while the shortcut is
  // replaced. 70000 does not fit in 16 bits, and 2147483648 is one more than a 32-bit int can
  // hold. 8257 is 0x2000 + 65, Shift with A, while 16449 is 0x4000 + 65, Ctrl with A.
  struct Case {
    const char* width;
    const char* height;
    const char* shortcut;
    int wantWidth, wantHeight, wantShortcut;
  } cases[] = {
      {"-5", "99999999", "70000", 380, 400, 32882},       // out of range
      {"2147483648", "abc", "65", 380, 400, 32882},        // overflow, no number, a key with no modifier
      {"100", "10000", "8257", 100, 10000, 32882},          // edges kept; Shift+A alone refused
      {"640", "480", "16449", 640, 480, 16449},             // Ctrl+A
  };
  for (const Case& c : cases) {
    WriteFile(file, std::string("[Session]\nWidth=") + c.width + "\nHeight=" + c.height + "\n[Options]\nShortcut=" +
                        c.shortcut + "\n");
    TIniFile ini(file);
    // A fresh object in each pass keeps a value from the previous row from passing for a fallback.
    TSearchSettings s;
    ReadSettings(ini, s);
    EXPECT_EQ(s.Width, c.wantWidth) << c.width;
    EXPECT_EQ(s.Height, c.wantHeight) << c.height;
    EXPECT_EQ(s.Shortcut, c.wantShortcut) << c.shortcut;
  }
}

TEST(TarvishSettings, HistoryKeepsEightAndMovesCaseInsensitiveMatches) {
  std::vector<std::string> h;
  AddToHistory(h, "");
  EXPECT_TRUE(h.empty());
  // New entries go to the front, so after nine additions the list runs from t9 down to t2.
  for (int i = 1; i <= 9; ++i) AddToHistory(h, "t" + std::to_string(i));
  ASSERT_EQ(h.size(), 8u);
  EXPECT_EQ(h.front(), "t9");
  EXPECT_EQ(h.back(), "t2");  // t1, the ninth, dropped
  // The match ignores case, so "T5" finds "t5" at index 4 and moves it to the front. Nothing is
  // added, and the size stays at eight.
  AddToHistory(h, "T5");
  ASSERT_EQ(h.size(), 8u);
  EXPECT_EQ(h.front(), "t5");  // moved, in its first form
  EXPECT_EQ(std::count(h.begin(), h.end(), "t5"), 1);
}

TEST(TarvishSettings, HistoryIsReadUntilTheFirstEmptyValue) {
  TempRoot root{"tarvish-ini"};
  std::string file = root.Path("t.ini");
  // Number 2 is left out on purpose: a missing key reads as empty and ends the list, so "four" at
  // number 3 is not reached.
  WriteFile(file, "[SearchStrings]\nSearchStrings0=one\nSearchStrings1=two\nSearchStrings3=four\n");
  TIniFile ini(file);
  TSearchSettings s;
  ReadSettings(ini, s);
  EXPECT_EQ(s.SearchStrings, (std::vector<std::string>{"one", "two"}));
}

TEST(TarvishSettings, ResolveAliasComparesTheWholeTextWithoutCase) {
  // "src" and "SRC" count as the same name, and the first one wins, so "SRC" gives the first spec
  // and not "second". Text that matches no whole name, such as "sr" or "src;x", is returned as it
  // came, and so is empty text.
  std::vector<std::string> names{"src", "SRC", "lib"};
  std::vector<std::string> specs{"c:\\work\\src;c:\\work\\lib", "second", "/lib"};
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {{"SRC", "c:\\work\\src;c:\\work\\lib"}, {"src;x", "src;x"}, {"Lib", "/lib"}, {"", ""}, {"sr", "sr"}};
  for (const Case& c : cases) EXPECT_EQ(ResolveAlias(names, specs, c.text), c.want) << c.text;
}

TEST(TarvishSettings, AliasNamesTheFileCannotGiveBackAreRefused) {
  std::vector<std::string> others{"Src"};
  // The result is a message when the name is bad and empty when it is good. Blanks at either end
  // are refused because reading the file back would trim them.
  for (const char* bad : {"", "a=b", ";x", "[x", " x", "x ", "SRC", "src"})
    EXPECT_FALSE(AliasNameProblem(bad, others).empty()) << '"' << bad << '"';
  // A semicolon or bracket matters only as the first character, and a blank only at the ends, so
  // all of these are allowed.
  for (const char* good : {"lib", "x;y", "a[b]", "my src"}) EXPECT_EQ(AliasNameProblem(good, others), "") << good;
}

TEST(TarvishSettings, DuplicateAliasesInAFileKeepTheFirst) {
  TempRoot root{"tarvish-ini"};
  std::string file = root.Path("t.ini");
  WriteFile(file, "[Aliases]\nsrc=/first\nSRC=/second\nlib=/lib\n");
  TIniFile ini(file);
  TSearchSettings s;
  ReadSettings(ini, s);
  // The repeated name is dropped together with its spec; keeping only one of them would shift
  // "lib" away from its own spec.
  EXPECT_EQ(s.AliasNames, (std::vector<std::string>{"src", "lib"}));
  EXPECT_EQ(ResolveAlias(s.AliasNames, s.AliasSpecs, "Src"), "/first");
}

// Application is initialized before each test, and each test gets its own temporary folder for the
// files it opens.
class WordAtCaretTest : public ::testing::Test {
protected:
  void SetUp() override { Application->Initialize(); }
  TempRoot root_{"tarvish-caret"};
};

TEST_F(WordAtCaretTest, TheRunOfLettersAndDigitsAtTheCaret) {
  std::string file = root_.Path("Unit1.pas");
  WriteFile(file, "x\n");
  TIdeHost host(3);
  ASSERT_TRUE(host.OpenFile(file));
  std::string longLine(600, 'a');
  // The buffer is given other text than the file on disk, so the words expected below can come
  // only from the editor.
  ASSERT_TRUE(host.SetBufferText(file, "unit Unit1;\r\n  Begin_x := Foo2bar + 1;\r\n\r\n" + longLine + " tail\r\n"));
  TIdeServices* services = host.NewServices();
  struct Case {
    int col, line;
    const char* want;
  } cases[] = {
      {1, 1, "unit"}, {4, 1, "unit"}, {5, 1, ""},  // on the blank
      {6, 1, "Unit1"}, {11, 1, ""},                // on ';'
      {3, 2, "Begin"}, {8, 2, ""},                 // '_' is no word character
      {14, 2, "Foo2bar"}, {20, 2, "Foo2bar"},
      {1, 3, ""},                                  // an empty line
      {200, 2, ""},                                // beyond the line
      {600, 4, ""},                                // beyond the 512 bytes fetched
      {1, 40, ""},                                 // a line past the text
  };
  for (const Case& c : cases) {
    host.SetPosition(file, vpCursor, TIdeEditPos{c.col, c.line});
    EXPECT_EQ(WordAtCaret(services), c.want) << c.col << "," << c.line;
  }
  // The test holds the reference it got from NewServices and gives it back once the last case is
  // done.
  services->DropRef();
}

TEST_F(WordAtCaretTest, NoActiveFileGivesAnEmptyWord) {
  TIdeHost host(3);
  TIdeServices* services = host.NewServices();
  // Services without an open file and a null services pointer both give an empty word, so a caller
  // needs no check of its own beforehand.
  EXPECT_EQ(WordAtCaret(services), "");
  EXPECT_EQ(WordAtCaret(nullptr), "");
  services->DropRef();
}

}  // namespace
