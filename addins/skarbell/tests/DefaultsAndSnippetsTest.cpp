// Property defaults in the registry, the code-template file's round trip and the insertion of
// a snippet at the caret.
#include "SkarbellFixture.h"

#include <ide/ToolIntf.h>
#include <rtl/Registry.h>
#include <skarbell/CodeLibrary.h>
#include <skarbell/CodeParser.h>
#include <skarbell/PropDefaults.h>

#include <filesystem>

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Nothing has been saved when the first Load runs, so the values checked first are the fallbacks.
// The second half gives the settings values that differ from those fallbacks, such as Visibility 1
// instead of 3, so a setting that Save or Load skipped would come back with its fallback and be
// noticed.
TEST_F(SkarbellTest, DefaultsWithoutRegistryDataAndAfterSaving) {
  TPropDefault d;
  d.Load();
  EXPECT_EQ(d.Visibility, 3);
  EXPECT_EQ(d.ReadAccessType, 1);
  EXPECT_EQ(d.WriteAccessType, 1);
  EXPECT_EQ(d.DataFieldPrefix, "F");
  EXPECT_EQ(d.ReadMethodPrefix, "Get");
  EXPECT_EQ(d.WriteMethodPrefix, "Set");
  EXPECT_EQ(d.ArrayIndex, "i: Integer");
  EXPECT_FALSE(d.ArrayProp);

  d.DataType = "TColor";
  d.Visibility = 1;
  d.ArrayProp = true;
  d.ArrayIndex = "Row, Col: Integer";
  d.ReadAccessType = 2;
  d.WriteAccessType = 0;
  d.ReadMethodPrefix = "Read";
  d.WriteMethodPrefix = "Write";
  d.DataFieldPrefix = "m_";
  d.MethodVisibility = 1;
  d.MethodOverride = 3;
  d.Save();
  // A new object holds none of the values set above, so what it shows after Load has come through
  // the registry.
  TPropDefault back;
  back.Load();
  EXPECT_EQ(back.DataType, "TColor");
  EXPECT_EQ(back.Visibility, 1);
  EXPECT_TRUE(back.ArrayProp);
  EXPECT_EQ(back.ArrayIndex, "Row, Col: Integer");
  EXPECT_EQ(back.ReadAccessType, 2);
  EXPECT_EQ(back.WriteAccessType, 0);
  EXPECT_EQ(back.ReadMethodPrefix, "Read");
  EXPECT_EQ(back.WriteMethodPrefix, "Write");
  EXPECT_EQ(back.DataFieldPrefix, "m_");
  EXPECT_EQ(back.MethodVisibility, 1);
  EXPECT_EQ(back.MethodOverride, 3);
  TPropDefault copy;
  copy.Assign(back);
  EXPECT_EQ(copy.ArrayIndex, back.ArrayIndex);
}

// Each case stores one bad value and then checks all five ranged settings, so a bad value must
// neither survive nor disturb its neighbours. Visibility 5, ReadAccessType 3, MethodVisibility 2
// and MethodOverride 4 lie one step past the largest values these tests save, which are 4, 2, 1
// and 3.
TEST_F(SkarbellTest, DefaultsOutOfRangeFallBackAndWrongKindsRaise) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(std::string(SkarbellKey) + "\\PropExpert", true));
  struct Case {
    const char* name;
    int value;
  } cases[] = {{"Visibility", 5}, {"Visibility", -1}, {"ReadAccessType", 3}, {"WriteAccessType", 255},
               {"MethodVisibility", 2}, {"MethodOverride", 4}};
  for (const auto& c : cases) {
    reg.WriteInteger(c.name, c.value);
    TPropDefault d;
    d.Load();
    EXPECT_EQ(d.Visibility, 3) << c.name << c.value;
    EXPECT_EQ(d.ReadAccessType, 1) << c.name << c.value;
    EXPECT_EQ(d.WriteAccessType, 1) << c.name << c.value;
    EXPECT_EQ(d.MethodVisibility, 0) << c.name << c.value;
    EXPECT_EQ(d.MethodOverride, 0) << c.name << c.value;
    // Removing the value leaves the next case with a single bad entry, so a failure points to one
    // name and number.
    reg.DeleteValue(c.name);
  }
  // The text "3" would be a number in range, but the stored kind decides: a wrong kind raises,
  // while a number out of range quietly falls back.
  reg.WriteString("Visibility", "3");
  TPropDefault d;
  EXPECT_THROW(d.Load(), Exception);
  // With Visibility gone, the integer stored under DataType is what must make the second Load
  // raise.
  reg.DeleteValue("Visibility");
  reg.WriteInteger("DataType", 7);
  EXPECT_THROW(d.Load(), Exception);
}

// The accessor reads a value of a subkey named relative to its key, or from the root with a
// leading "\", falls back to the default when the subkey or the value is missing, and leaves
// its own key current afterwards.
TEST_F(SkarbellTest, RegIniFileFixReadsSubkeysAndFallsBack) {
  {
    // The inner scope ends this registry object before the accessor under test is created. The
    // leading backslash makes \Other a key at the root instead of one below \Base\Sub.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Base\\Sub", true));
    reg.WriteString("Text", "below");
    reg.WriteInteger("Number", 42);
    reg.WriteBool("Flag", true);
    ASSERT_TRUE(reg.OpenKey("\\Other", true));
    reg.WriteString("Text", "from the root");
  }
  TRegIniFileFix fix("\\Base");
  // Each read as text: strings with the default "default", integers with -1, flags with false.
  enum Kind { kString, kInteger, kBool };
  // Results of three kinds are compared as text so that they can share one table. to_string turns
  // a bool into 1 or 0, so a missing flag with the default false gives "0".
  struct Case {
    const char* section;
    const char* name;
    Kind kind;
    std::string expected;
  } cases[] = {
      {"Sub", "Text", kString, "below"},
      {"Sub", "Number", kInteger, "42"},
      {"Sub", "Flag", kBool, "1"},
      {"Sub", "Missing", kString, "default"},
      {"Sub", "Missing", kInteger, "-1"},
      {"Sub", "Missing", kBool, "0"},
      {"NoSuchSub", "Text", kString, "default"},
      {"\\Other", "Text", kString, "from the root"},
      {"\\NoSuchRoot", "Number", kInteger, "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.name);
    std::string got = c.kind == kString    ? fix.ReadString(c.section, c.name, "default")
                      : c.kind == kInteger ? std::to_string(fix.ReadInteger(c.section, c.name, -1))
                                           : std::to_string(fix.ReadBool(c.section, c.name, false));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(fix.GetCurrentPath(), "Base");  // its own key is current again
  }
  // A value of another kind is the registry's error, and the key is still restored.
  EXPECT_THROW(fix.ReadInteger("Sub", "Text", -1), Exception);
  EXPECT_EQ(fix.GetCurrentPath(), "Base");
}

// The saved defaults as they lie in the store's file, read without the registry layer: each
// name once, numbers and flags as integers, texts as strings.
TEST_F(SkarbellTest, SavedDefaultsAreIntegersAndStringsInTheStoreFile) {
  // The three prefixes are left alone here, yet Get, Set and F are expected in the file: Save must
  // write settings that were not changed, too.
  TPropDefault d;
  d.DataType = "TColor";
  d.Visibility = 4;
  d.ArrayProp = true;
  d.ArrayIndex = "Row, Col: Integer";
  d.ReadAccessType = 2;
  d.WriteAccessType = 0;
  d.MethodVisibility = 1;
  d.MethodOverride = 3;
  d.Save();
  const std::string file = testing_support::ReadFile(root_->Settings() + "/registry/HKEY_CURRENT_USER.reg");
  // Text values carry a 1 after the name, numbers and flags a 4. The leading "V" and tab keep
  // Visibility from matching inside MethodVisibility, and the closing line feed keeps a value from
  // matching the start of a longer one.
  const char* const expected[] = {
      "K\tSOFTWARE\tTEVANNE\tLUMBREL\t2.0\tSkarbell\tPropExpert\n",
      "V\tDataType\t1\tTColor\n",     "V\tVisibility\t4\t4\n",          "V\tArrayProp\t4\t1\n",
      "V\tArrayIndex\t1\tRow, Col: Integer\n", "V\tReadAccessType\t4\t2\n", "V\tWriteAccessType\t4\t0\n",
      "V\tReadMethodPrefix\t1\tGet\n", "V\tWriteMethodPrefix\t1\tSet\n", "V\tDataFieldPrefix\t1\tF\n",
      "V\tMethodVisibility\t4\t1\n",   "V\tMethodOverride\t4\t3\n",
  };
  for (const char* line : expected) {
    const std::size_t at = file.find(line);
    EXPECT_NE(at, std::string::npos) << line << "--- file:\n" << file;
    // The second search starts one character past the first hit, so it finds only a repeated line.
    // It runs only after a hit, because npos + 1 would wrap to 0 and search from the start.
    if (at != std::string::npos) EXPECT_EQ(file.find(line, at + 1), std::string::npos) << "twice: " << line;
  }
}

// The headers are out of alphabetical order and [bare] has no description, so loading and saving
// must visibly rearrange and complete this text.
const std::string kTemplates =
    "; the IDE's own comment lines\r\n"
    "; stay before the first header\r\n"
    "[while | while loop]\r\n"
    "while  do\r\n"
    "begin\r\n"
    "end;\r\n"
    "[arrayd | array declaration]\r\n"
    "array[0..] of ;\r\n"
    "[case | case statement]\r\n"
    "case  of\r\n"
    "  : ;\r\n"
    "end;\r\n"
    "[bare]\r\n"
    "x := 1;\r\n";

TEST_F(SkarbellTest, TemplateFileRoundTripKeepsPreambleSortsAndUsesCrLf) {
  const std::string file = work_ + "/LUMBREL32.DCI";
  WriteFile(file, kTemplates);
  TCodeLibrary lib;
  lib.Load(file);
  ASSERT_EQ(lib.Items().size(), 4u);
  EXPECT_EQ(lib.Items()[0].Name, "arrayd");
  EXPECT_EQ(lib.Items()[1].Name, "bare");
  EXPECT_EQ(lib.Items()[1].Description, "");
  EXPECT_EQ(lib.Items()[2].Name, "case");
  EXPECT_EQ(lib.Items()[2].Code, "case  of\r\n  : ;\r\nend;\r\n");
  EXPECT_EQ(lib.Items()[3].Description, "while loop");
  EXPECT_EQ(lib.Preamble().size(), 2u);
  lib.Save(file);
  std::string saved = ReadFile(file);
  // Compared with the input, the while snippet has moved from first to last, and [bare] is written
  // with an empty description as [bare | ]. The two preamble lines stay on top.
  EXPECT_EQ(saved,
            "; the IDE's own comment lines\r\n; stay before the first header\r\n"
            "[arrayd | array declaration]\r\narray[0..] of ;\r\n"
            "[bare | ]\r\nx := 1;\r\n"
            "[case | case statement]\r\ncase  of\r\n  : ;\r\nend;\r\n"
            "[while | while loop]\r\nwhile  do\r\nbegin\r\nend;\r\n");
  // Loading and saving again changes no byte.
  TCodeLibrary again;
  again.Load(file);
  again.Save(file);
  EXPECT_EQ(ReadFile(file), saved);
  // LF-only files read the same.
  TCodeLibrary lf;
  lf.Parse("[a | b]\nx\ny\n");
  EXPECT_EQ(lf.Items()[0].Code, "x\r\ny\r\n");
}

TEST_F(SkarbellTest, SnippetsThatCannotReadBackAreRefused) {
  // An empty result means the snippet is accepted; otherwise the result is a non-empty message.
  EXPECT_EQ(TCodeLibrary::CheckSnippet("loop", "a loop", "for i := 0 to 9 do\r\n  ;"), "");
  // The refused snippets clash with the header form [name | description]: a separator or bracket
  // inside the name, a description running over two lines, or a code line that itself looks like a
  // header.
  EXPECT_NE(TCodeLibrary::CheckSnippet("a | b", "", "x"), "");
  EXPECT_NE(TCodeLibrary::CheckSnippet("a]", "", "x"), "");
  EXPECT_NE(TCodeLibrary::CheckSnippet("a", "two\r\nlines", "x"), "");
  EXPECT_NE(TCodeLibrary::CheckSnippet("a", "", "x\r\n[y]"), "");
}

TEST_F(SkarbellTest, AFailedSaveLeavesTheFileWholeAndReports) {
  const std::string file = work_ + "/LUMBREL32.DCI";
  WriteFile(file, kTemplates);
  TCodeLibrary lib;
  lib.Load(file);
  // Loading sorted the list, so the first item is arrayd. Its absence from the file later proves
  // that the second save really wrote.
  lib.Items().erase(lib.Items().begin());
  // A read-only file is not overwritten: the save fails, is reported and the file keeps
  // every byte.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  EXPECT_THROW(lib.Save(file), ECodeLibraryError);
  // The comparison is with the original, unsorted text, so even a harmless rewrite in sorted order
  // would fail here.
  EXPECT_EQ(ReadFile(file), kTemplates);
  // The same library object saves successfully once writing is allowed, so the failed attempt must
  // not have spoiled its list.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  lib.Save(file);
  EXPECT_EQ(ReadFile(file).find("[arrayd"), std::string::npos);
  EXPECT_THROW(lib.Load(work_ + "/missing.dci"), ECodeLibraryError);
}

TEST_F(SkarbellTest, TemplateFileComesFromCodeFileOrTheIdeFolder) {
  TRegistry machine;
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey("\\SOFTWARE\\Tevanne\\Lumbrel\\2.0", true));
  machine.WriteString("RootDir", work_ + "/ide");
  EXPECT_EQ(CodeTemplateFile(), work_ + "/ide/LUMBREL32.DCI");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(SkarbellKey, true));
  // RootDir is still set at this point, so the check shows that CodeFile takes precedence.
  // CodeFile is used as a complete path, while RootDir gets the file name appended.
  reg.WriteString("CodeFile", work_ + "/mine.dci");
  EXPECT_EQ(CodeTemplateFile(), work_ + "/mine.dci");
}

TEST_F(SkarbellTest, InsertingSnippetsAtTheCaret) {
  // Caret positions are {column, line}. In the case {3, 2} the line "  x;" is split after its two
  // blanks; the snippet adds two blanks of its own, which gives "    y;" with four, and the rest
  // "x;" moves to the next line.
  struct Case {
    const char* name;
    std::string text;
    TIdeEditPos caret;
    std::string code;
    std::string expect;
    int caretLine;
  } cases[] = {
      // Column 5 of an empty line: at the start of the line, four blanks before each line.
      {"column 5 of an empty line", "begin\r\n\r\nend.\r\n", {5, 2}, "a;\r\nb;", "begin\r\n    a;\r\n    b;\r\n\r\nend.\r\n", 2},
      // Inside a line's text: at the caret's column.
      {"inside a line", "begin\r\n  x;\r\nend.\r\n", {3, 2}, "y;", "begin\r\n    y;\r\nx;\r\nend.\r\n", 2},
      // Line 1 column 1.
      {"first line", "end.", {1, 1}, "// top", "// top\r\nend.", 1},
      // A caret line past the text: at the end of the text.
      {"line past the text", "begin\r\nend.\r\n", {1, 9}, "z;", "begin\r\nend.\r\nz;\r\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = Open("Unit1.pas", c.text);
    host_->SetPosition(file, vpCursor, c.caret);
    InsertCodeAtCursor(services_, c.code);
    EXPECT_EQ(Buffer(), c.expect);
    EXPECT_EQ(host_->GetPosition(file, vpCursor).Line, c.caretLine);
    EXPECT_EQ(host_->GetPosition(file, vpCursor).Col, 1);
  }
  Open("Form1.dfm", "object Form1: TForm1\r\nend\r\n");
  try {
    InsertCodeAtCursor(services_, "x");
    ADD_FAILURE();
  } catch (const ECodeParseError& e) {
    EXPECT_EQ(e.GetMessage(), "You can only insert code into a Unit or Project file");
  }
  EXPECT_EQ(Buffer(), "object Form1: TForm1\r\nend\r\n");
}

}  // namespace
