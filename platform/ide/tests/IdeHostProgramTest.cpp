// The idehost program driven by a command script, as a developer would use the IDE: load a
// package, design a form, inspect and edit, run verbs, open a project, load an add-in from the
// registry and click its menu item.
#include <rtl/Registry.h>
#include <testing/TempRoot.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

// idehost run on the script written as script.txt in the folder: what it printed, its exit
// status in *status.
std::string RunIdeHost(const std::string& folder, int* status) {
  return RunCommand(std::string(TEST_BINARY_DIR) + "/idehost " + folder + "/script.txt 2>&1", status);
}

// The table EVENT (ID, NAME, DAY) in the database of the folder, made by sqlite3; what sqlite3
// printed (nothing when it worked).
std::string MakeEventTable(const std::string& folder) {
  return RunCommand("sqlite3 -batch '" + folder + "/database.sqlite' \"CREATE TABLE EVENT(ID INTEGER PRIMARY KEY, "
                    "NAME VARCHAR(20), DAY DATE);\" 2>&1");
}

TEST(IdeHostProgram, ScriptDrivesTheDesignHostAndTheExpertHost) {
  testing_support::TempRoot root("idehost");
  const std::string w = root.Work();
  const std::string bin = TEST_BINARY_DIR;
  WriteFile(w + "/Demo.dpr", "program Demo;\r\nuses\r\n  Forms,\r\n  Unit1 in 'Unit1.pas' {Form1};\r\nbegin\r\nend.\r\n");
  WriteFile(w + "/Unit1.pas", "unit Unit1;\r\ninterface\r\nend.\r\n");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Tevanne\\Lumbrel\\3.0\\Experts", true));
    reg.WriteString("TestAddIn", bin + "/libIdeTestAddIn.so");
    reg.WriteString("Gone", w + "/gone.so");
  }
  WriteFile(w + "/script.txt",
            "# design host\n"
            "package IdeTestPkg\n"
            "palette\n"
            "drop TTestGauge\n"
            "drop TTestLabel Caption1\n"
            "set TestGauge1 Buddy Caption1\n"
            "set TestGauge1 Kind gkNoSuch\n"
            "inspect TestGauge1\n"
            "verbs TestGauge1\n"
            "verb TestGauge1 0\n"
            "saveform " + w + "/Form1.dfm\n"
            "# expert host\n"
            "project " + w + "/Demo.dpr\n"
            "units\n"
            "open " + w + "/Unit1.pas\n"
            "experts\n"
            "menu SearchMenu\n"
            "click TestExpertItem\n"
            "buffers\n"
            "show\n"
            "editwindow\n"
            "screenshot " + w + "/screen.png\n"
            "unloadexperts\n"
            "menu SearchMenu\n");
  // Under the leak checker: the project's list of system-library caches, and the class layer's
  // tables of unloaded classes (see LeakSuppressions.cpp).
  WriteFile(w + "/lsan.supp", ReadFile(std::string(PROJECT_SOURCE_DIR) + "/scripts/lsan.supp") +
                                  "leak:classes::detail::TablesOf\nleak:classes::detail::PublishedTablesOf\n");
  int status = 0;
  std::string out =
      RunCommand("LSAN_OPTIONS=suppressions=" + w + "/lsan.supp " + bin + "/idehost " + w + "/script.txt 2>&1", &status);
  auto has = [&](const std::string& line) {
    EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "\n--- output:\n" << out;
  };
  has("loaded IdeTestPkg");
  has("page Ide Tests\n  TTestGauge bitmap 24x24 (IdeTestPkg)\n  TTestLabel no bitmap (IdeTestPkg)\n");
  has("dropped TestGauge1: TTestGauge");
  has("TestGauge1.Buddy = Caption1");
  has("error: Invalid property value");
  has("Kind = gkHorizontal [TEnumProperty] [valuelist,multiselect,sortlist,revertable] "
      "{gkHorizontal|gkPie|gkVertical}");
  has("Style = Flat [TGaugeStyleProperty] [valuelist,dialog,multiselect,sortlist] {Flat|Raised|Sunken}");
  has("Buddy = Caption1 [TComponentProperty]");
  has("editor TTestGaugeEditor\n  0 &Reset Gauge\n  1 About...\n");
  has("ran &Reset Gauge");
  has("Unit1 " + w + "/Unit1.pas {Form1}");
  has("reported: Expert Gone: library " + w + "/gone.so not found");
  has("loaded 1 add-in(s) from \\SOFTWARE\\Tevanne\\Lumbrel\\3.0\\Experts");
  has("&Incremental Search (SearchIncrementalItem)\n&Test Expert (TestExpertItem) key 28786 hint \"Checks the buffer\"\n");
  has("clicked TestExpertItem");
  has("* " + w + "/Unit1.pas (modified)");
  has("caret 2:1\n// 3 lines, 30 bytes\nunit Unit1;\ninterface\nend.\n");
  has("reported: Test add-in terminated");
  has("editor window shows " + w + "/Unit1.pas");
  has("screenshot " + w + "/screen.png");
  EXPECT_EQ(ReadFile(w + "/screen.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(out.rfind("&Test Expert"), out.find("&Test Expert")) << out;  // gone after the unload
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;  // one command failed on purpose, nothing else went wrong
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  EXPECT_NE(ReadFile(w + "/Form1.dfm").find("Buddy = Caption1"), std::string::npos);
  EXPECT_EQ(ReadFile(w + "/Unit1.pas"), "unit Unit1;\r\ninterface\r\nend.\r\n");  // unsaved edits stay in the buffer
}

TEST(IdeHostProgram, SingleEntryLibrariesAreCalledAndPutOnTheToolsMenu) {
  testing_support::TempRoot root("idehostcall");
  const std::string w = root.Work();
  const std::string bin = TEST_BINARY_DIR;
  WriteFile(w + "/script.txt",
            "tool Lodrin LODRINER.DLL LODRINCHECK\n"
            "menu ToolsMenu\n"
            "call NOSUCH.DLL LODRINCHECK\n"
            "call RTL.DLL NOSUCHENTRY\n");
  int status = 0;
  std::string out = RunCommand(bin + "/idehost " + w + "/script.txt 2>&1", &status);
  EXPECT_NE(out.find("added Lodrin to the Tools menu\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Lodrin (Tool0Item)\n&Environment Options..."), std::string::npos) << out;
  EXPECT_NE(out.find("\nerror: Library NOSUCH.DLL not loaded"), std::string::npos) << out;
  EXPECT_NE(out.find("\nerror: Library RTL.DLL has no entry NOSUCHENTRY"), std::string::npos) << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
}

}  // namespace

TEST(IdeHostProgram, APackageThatCannotLoadIsNeverAnnouncedAsLoaded) {
  testing_support::TempRoot root("idehostbadpkg");
  const std::string w = root.Work();
  WriteFile(w + "/bad.so", std::string(4096, '\x5a'));
  WriteFile(w + "/empty.so", "");
  WriteFile(w + "/script.txt", "package " + w + "/bad.so\npackage " + w + "/empty.so\n");
  int status = 0;
  std::string out = RunIdeHost(w, &status);
  EXPECT_EQ(("\n" + out).find("\nloaded"), std::string::npos) << out;
  EXPECT_NE(out.find("error: Package bad cannot be loaded"), std::string::npos) << out;
  EXPECT_NE(out.find("error: Package empty cannot be loaded"), std::string::npos) << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
}

// Component text in the Windows-1252 code page reaches the terminal as UTF-8: the copyright
// sign of a project's default Copyright, as `inspect` and `inspector` show it.
TEST(IdeHostProgram, ValuesPrintAsUtf8) {
  testing_support::TempRoot root("idehostutf8");
  const std::string w = root.Work();
  WriteFile(w + "/script.txt", "package diagramcomponents\ndrop TProject\ninspect Project1\ninspector Project1\n");
  int status = 0;
  const std::string out = RunIdeHost(w, &status);
  const std::string row = "\nCopyright = Copyrights \xC2\xA9 Tevanne Software, ";
  const std::size_t first = out.find(row);
  ASSERT_NE(first, std::string::npos) << out;                         // inspect
  EXPECT_NE(out.find(row, first + 1), std::string::npos) << out;      // the inspector window
  EXPECT_EQ(out.find("\xA9 Tevanne"), first + 25) << "a raw code-page byte in the output\n" << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}

// `inspect` lists each row's values as they are at that command: a button dropped since is in
// the form's ActiveControl list.
TEST(IdeHostProgram, InspectListsTheValuesOfEachRow) {
  testing_support::TempRoot root("idehostinspect");
  const std::string w = root.Work();
  WriteFile(w + "/script.txt",
            "package StdComponents\ndrop TButton\ninspect Form1\ninspector Form1\ndrop TButton\ninspect Form1\n");
  int status = 0;
  const std::string out = RunIdeHost(w, &status);
  const std::string row = "\nActiveControl =  [TComponentProperty] [valuelist,multiselect,sortlist,revertable] ";
  const std::size_t first = out.find(row + "{Button1|Form1}\n");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(row + "{Button1|Button2|Form1}\n", first), std::string::npos) << out;
  EXPECT_NE(out.find("\n    fsBold = False [TSetElementProperty] [valuelist,multiselect,sortlist] {False|True}\n"),
            std::string::npos)
      << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}

// `set` prints the value the inspector shows afterwards, for a property of the component and
// for a sub-property however deep; a path or value the inspector refuses is an error and the
// value stays.
TEST(IdeHostProgram, SetEchoesTheValueOfNestedProperties) {
  testing_support::TempRoot root("idehostset");
  const std::string w = root.Work();
  WriteFile(w + "/script.txt",
            "package Quennetset\n"
            "drop TQuennet\n"
            "set Quennet1 Width 150\n"
            "set Quennet1 CalendarOptions.StartOfWeek swMonday\n"
            "set Quennet1 Font.Size 12\n"
            "set Quennet1 CalendarOptions.DateFont.Style.fsBold True\n"
            "set Quennet1 CalendarOptions.StartOfWeek swNoDay\n"
            "set Quennet1 CalendarOptions.NoSuch 1\n"
            "set Quennet1 CalendarOptions.StartOfWeek swFriday\n");
  int status = 0;
  const std::string out = RunIdeHost(w, &status);
  const std::string expected =
      "Quennet1.Width = 150\n"
      "Quennet1.CalendarOptions.StartOfWeek = swMonday\n"
      "Quennet1.Font.Size = 12\n"
      "Quennet1.CalendarOptions.DateFont.Style.fsBold = True\n"
      "error: Invalid property value\n"
      "error: No property CalendarOptions.NoSuch to edit\n"
      "Quennet1.CalendarOptions.StartOfWeek = swFriday";
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
}

// Help > Contents answers: the host has no help file and says so in a box.
TEST(IdeHostProgram, HelpContentsSaysThereIsNoHelp) {
  testing_support::TempRoot root("idehosthelp");
  const std::string w = root.Work();
  WriteFile(w + "/script.txt",
            "onformshow Information Message\n"
            "onform Information OK\n"
            "click HelpContentsItem\n");
  int status = 0;
  const std::string out = RunIdeHost(w, &status);
  EXPECT_NE(out.find("Message on Information: \"No help is available for idehost.\"\n"
                     "pressed OK on Information\n"
                     "clicked HelpContentsItem"),
            std::string::npos)
      << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}

// Under the IDE host, the inspector offers the fields of a control's data source for its
// DataField (a closed table's columns), for the IDE's own data controls and for a package's;
// a control without a data source offers none.
TEST(IdeHostProgram, DataFieldListsTheFieldsOfTheDataSource) {
  testing_support::TempRoot root("idehostfields");
  const std::string w = root.Work();
  ASSERT_EQ(MakeEventTable(w), "");
  WriteFile(w + "/script.txt",
            "package StdComponents\npackage Quennetset\nform Form1\n"
            "drop TTable Table1\nset Table1 DatabaseName " + w + "\nset Table1 TableName EVENT\n"
            "drop TDataSource DataSource1\nset DataSource1 DataSet Table1\n"
            "drop TDBEdit DBEdit1\nset DBEdit1 DataSource DataSource1\n"
            "drop TDBQuennet DBQuennet1\nset DBQuennet1 DataSource DataSource1\n"
            "drop TDBEdit Unbound1\n"
            "inspect DBEdit1\ninspect DBQuennet1\ninspect Unbound1\n"
            "set DBQuennet1 DataField DAY\n");
  int status = 0;
  const std::string out = RunIdeHost(w, &status);
  const std::string table = "DataField =  [TDataFieldProperty] [valuelist,multiselect,sortlist] {DAY|ID|NAME}\n";
  const std::size_t first = out.find(table);
  EXPECT_NE(first, std::string::npos) << out;                       // the IDE's data edit
  EXPECT_NE(out.find(table, first + 1), std::string::npos) << out;  // the package's date edit
  EXPECT_NE(out.find("DataField =  [TDataFieldProperty] [valuelist,multiselect,sortlist]\n"), std::string::npos)
      << out;  // no data source: no fields
  EXPECT_NE(out.find("DBQuennet1.DataField = DAY"), std::string::npos) << out;
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}

// `set` gives a string list its lines ("\n" between them), as the string-list dialog would:
// a query's SQL, whose fields the inspector then offers for a data control's DataField; an
// empty value empties the list.
TEST(IdeHostProgram, SetGivesAStringListItsLines) {
  testing_support::TempRoot root("idehostlines");
  const std::string w = root.Work();
  ASSERT_EQ(MakeEventTable(w), "");
  WriteFile(w + "/script.txt",
            "package StdComponents\nform Form1\n"
            "drop TQuery Query1\nset Query1 DatabaseName " + w + "\n"
            "set Query1 SQL \"SELECT DAY,\\nNAME FROM EVENT\"\n"
            "drop TDataSource DataSource1\nset DataSource1 DataSet Query1\n"
            "drop TDBEdit DBEdit1\nset DBEdit1 DataSource DataSource1\ninspect DBEdit1\n"
            "saveform " + w + "/Form1.dfm\nform Form2\nopenform " + w + "/Form1.dfm\n"
            "set Query1 SQL \"\"\n");
  int status = 0;
  const std::string out = RunIdeHost(w, &status);
  EXPECT_NE(out.find("Query1.SQL = 2 line(s) {SELECT DAY,|NAME FROM EVENT}\n"), std::string::npos) << out;
  EXPECT_NE(out.find("DataField =  [TDataFieldProperty] [valuelist,multiselect,sortlist] {DAY|NAME}\n"),
            std::string::npos)
      << out;
  EXPECT_NE(ReadFile(w + "/Form1.dfm").find("SELECT DAY,"), std::string::npos);  // stored with the form
  EXPECT_NE(out.find("Query1.SQL = 0 line(s) {}"), std::string::npos) << out;
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}

// A form's ActiveControl is chosen at design time like any other reference: the form under
// design is not shown, yet the choice is kept, written to the form file and read back.
TEST(IdeHostProgram, ActiveControlOfADesignedFormIsStoredAndReadBack) {
  testing_support::TempRoot root("idehostactive");
  const std::string w = root.Work();
  WriteFile(w + "/script.txt",
            "package StdComponents\nform Form1\ndrop TButton Button1\ndrop TEdit Edit1\n"
            "set Form1 ActiveControl Button1\n"
            "saveform " + w + "/Form1.dfm\nform Form2\nopenform " + w + "/Form1.dfm\n"
            "inspect Form1\nset Form1 ActiveControl Edit1\nsaveform " + w + "/Form1.dfm\n");
  int status = 0;
  const std::string out = RunIdeHost(w, &status);
  EXPECT_NE(out.find("Form1.ActiveControl = Button1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nActiveControl = Button1 [TComponentProperty]"), std::string::npos) << out;  // reopened
  EXPECT_NE(out.find("Form1.ActiveControl = Edit1\n"), std::string::npos) << out;
  const std::string saved = ReadFile(w + "/Form1.dfm");
  EXPECT_NE(saved.find("\n  ActiveControl = Edit1\r\n"), std::string::npos) << saved;
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}

// `project` opens a project's source only: a file that is missing, a folder, or a file of
// another kind (a unit, a text) is refused with its cause, and the project open before stays
// open with its units.
TEST(IdeHostProgram, ProjectRefusesWhatIsNoProject) {
  testing_support::TempRoot root("idehostproject");
  const std::string w = root.Work();
  WriteFile(w + "/Demo.dpr",
            "{ the demo }\r\n(* made by hand *)\r\nprogram Demo;\r\nuses\r\n  Unit1 in 'Unit1.pas';\r\nbegin\r\nend.\r\n");
  WriteFile(w + "/Unit1.pas", "unit Unit1;\r\ninterface\r\nend.\r\n");
  WriteFile(w + "/notes.txt", "Things to do: uses Unit1 in 'Unit1.pas';\n");
  WriteFile(w + "/empty.dpr", "");
  WriteFile(w + "/Lib.dpr", "library Lib;\r\nuses\r\n  Unit1 in 'Unit1.pas';\r\nbegin\r\nend.\r\n");
  const struct {
    std::string file, cause;
  } refused[] = {
      {w + "/Missing.dpr", "Cannot open project " + w + "/Missing.dpr"},
      {w, "Cannot open project " + w},
      {w + "/notes.txt", w + "/notes.txt is not a project file"},
      {w + "/Unit1.pas", w + "/Unit1.pas is not a project file"},
      {w + "/empty.dpr", w + "/empty.dpr is not a project file"},
  };
  std::string script = "project " + w + "/Demo.dpr\n";
  for (const auto& r : refused) script += "project " + r.file + "\nunits\n";
  script += "project " + w + "/Lib.dpr\nunits\n";
  WriteFile(w + "/script.txt", script);
  int status = 0;
  const std::string out = RunIdeHost(w, &status);
  EXPECT_NE(out.find("project " + w + "/Demo.dpr\n"), std::string::npos) << out;
  for (const auto& r : refused)
    EXPECT_NE(out.find("reported: " + r.cause + "\nerror: Project not opened\nUnit1 " + w + "/Unit1.pas\n"),
              std::string::npos)
        << r.file << "\n--- output:\n" << out;
  EXPECT_NE(out.find("project " + w + "/Lib.dpr\nUnit1 " + w + "/Unit1.pas"), std::string::npos) << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
}

// Commands given wrongly each print an error naming the cause, the script goes on, and the
// exit code says that something failed.
TEST(IdeHostProgram, BadCommandsPrintTheirCause) {
  testing_support::TempRoot root("idehostbad");
  const std::string w = root.Work();
  const struct {
    std::string command, printed;
  } cases[] = {
      {"set", "error: usage: set needs 3 argument(s)"},
      {"drop TNoSuchClass", "error: Class TNoSuchClass not found"},
      {"set NoSuch Width 3", "error: No component NoSuch on the form"},
      {"menu NoSuchMenu", "error: No menu item NoSuchMenu"},
      {"click NoSuchItem", "error: No menu item NoSuchItem to click"},
      {"saveform " + w, "error: Cannot save " + w + ": is a folder"},
      {"show " + w + "/none.pas", "error: " + w + "/none.pas is not open"},
      {"unload NoSuchPkg", "error: Package NoSuchPkg is not loaded"},
      {"nosuchcommand", "error: Unknown command nosuchcommand"},
      // A word too many is an error, never dropped: here an unquoted text would have cut the
      // buffer (and the file at the next save) down to "unit".
      {"text " + w + "/A.pas unit A;\\ninterface\\nend.",
       "error: usage: text takes at most 2 argument(s); put a value with blanks in double quotes"},
      {"set NoSuch Caption Hello World",
       "error: usage: set takes at most 3 argument(s); put a value with blanks in double quotes"},
      {"drop TNoSuchClass Name1 10", "error: usage: drop <class> [name [left top]]: give both left and top"},
      {"saveall now", "error: usage: saveall takes at most 0 argument(s); put a value with blanks in double quotes"},
  };
  const std::string unit = "unit A;\r\ninterface\r\nend.\r\n";
  WriteFile(w + "/A.pas", unit);
  std::string script = "open " + w + "/A.pas\n";
  // A good command after each bad one shows that the script goes on.
  for (const auto& c : cases) script += c.command + "\nmenu HelpMenu\n";
  script += "saveall\n";
  WriteFile(w + "/script.txt", script);
  int status = 0;
  const std::string out = RunIdeHost(w, &status);
  for (const auto& c : cases)
    EXPECT_NE(out.find(c.printed + "\n&Contents (HelpContentsItem)\n"), std::string::npos)
        << c.command << "\n--- output:\n" << out;
  EXPECT_EQ(ReadFile(w + "/A.pas"), unit);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
}
