// The component unit generator: a golden unit for the fixture form, its landmark search, the
// error cases, and a round trip of the generator's project file.
#include <unitgen/UnitGenerator.h>

#include <formreader/FormReader.h>
#include <rtl/Exceptions.h>
#include <rtl/IniFiles.h>
#include <testing/TempRoot.h>
#include "DevtoolsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using testing_support::ReadFile;
using testing_support::TempRoot;
using testing_support::WriteFile;

namespace {

using devtoolstest::kForms;

// Runs TUnitGenerator on fixture forms and compares the generated lines with golden files, then
// tests its searches and the project file separately. Lines and Join convert between file text and
// the line vectors the generator works on, while FindNode and PickedRows stand in for a user
// choosing properties. A form has to be read before Generate if its components are to appear in
// the unit. The search tests fill Result directly, because FindLine looks there and not in
// SourceLines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline splits at the line feed only, so a unit with CR LF endings would otherwise keep a
    // carriage return on each line and never match a golden text joined with plain line feeds.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Depth first, the node itself before its children, so the first match in form order wins.
// Component nodes are looked up as "Class:Name".
const TStructureNode* FindNode(const TStructureNode* node, const std::string& text) {
  if (node->Text == text) return node;
  for (const auto& c : node->Children)
    if (const TStructureNode* f = FindNode(c.get(), text)) return f;
  return nullptr;
}

// The published rows a user picks in the window: Button1's caption, Memo1's left and the
// panel's own colour.
std::vector<TPublishedRow> PickedRows(TFormFileReader& reader, TClassPropertyTable& table) {
  std::vector<TPublishedRow> rows;
  auto pick = [&](const std::string& nodeText, const std::string& property, const std::string& component) {
    const TStructureNode* node = FindNode(reader.GetRoot(), nodeText);
    // A wrong node text gives a null node, for which PropertyRowsFor returns no rows. The mistake
    // then shows as a wrong size of Published and not as a crash.
    for (const TPropertyRow& row : PropertyRowsFor(&table, const_cast<TStructureNode*>(node)))
      if (row.Name == property) rows.push_back(MakePublishedRow(row, component));
  };
  pick("TButton:Button1", "Caption", "Button1");
  pick("TMemo:Memo1", "Left", "Memo1");
  pick("Dialog", "Color", "");
  return rows;
}

}  // namespace

TEST(UnitGenerator, GoldenUnitForTheFixtureForm) {
  TClassPropertyTable table(kForms + "class.cls");
  TFormFileReader reader(&table);
  reader.ReadFormFile(kForms + "panel.pas");
  TUnitGenerator gen(&reader);
  gen.SourceLines = Lines(ReadFile(kForms + "panel.pas"));
  gen.ComponentName = "TMyPanel";
  gen.UnitName = "MyPanel";
  gen.Published = PickedRows(reader, table);
  // Has to be an ASSERT, since the next checks index into the vector.
  ASSERT_EQ(gen.Published.size(), 3u);
  EXPECT_EQ(gen.Published[0], (TPublishedRow{"Button1_Caption", "TCaption", "OK", "Button1", "Caption", vkText}));
  EXPECT_EQ(gen.Published[2], (TPublishedRow{"Color", "TColor", "clBtnFace", "", "Color", vkText}));
  gen.Generate();
  const std::string golden = kForms + "panel.golden.pas";
  // With the variable set, the golden file is rewritten just before it is compared, so such a run
  // passes whatever was generated. Read the changed golden file before keeping it.
  if (std::getenv("DEVTOOLS_WRITE_GOLDEN")) WriteFile(golden, Join(gen.Result));
  EXPECT_EQ(Join(gen.Result), ReadFile(golden));
}

TEST(UnitGenerator, FormCreateBecomesTheConstructor) {
  TClassPropertyTable table(kForms + "class.cls");
  TFormFileReader reader(&table);
  reader.ReadFormFile(kForms + "unknown.dfm");
  TUnitGenerator gen(&reader);
  gen.SourceLines = Lines(ReadFile(kForms + "create.pas"));
  gen.ComponentName = "TTwo";
  // Published stays empty here, so the unit gets the headings for default values and access
  // methods but no entries below them.
  gen.UnitName = "Two";
  gen.Generate();
  const std::string golden = kForms + "create.golden.pas";
  if (std::getenv("DEVTOOLS_WRITE_GOLDEN")) WriteFile(golden, Join(gen.Result));
  EXPECT_EQ(Join(gen.Result), ReadFile(golden));
}

TEST(UnitGenerator, LandmarkSearch) {
  TClassPropertyTable table(kForms + "class.cls");
  TFormFileReader reader(&table);
  TUnitGenerator gen(&reader);
  gen.Result = {"unit x; { uses", "  still a comment } uses a;", "(* var *) var // implementation", "TFormX",
                "  end;", "publishedness published"};
  EXPECT_EQ(gen.FindLine("uses", 0), 1);
  EXPECT_EQ(gen.FindLine("var", 0), 2);
  EXPECT_EQ(gen.FindLine("implementation", 0), -1);
  EXPECT_EQ(gen.FindLine("TForm", 0), -1);  // whole words only
  // "publishedness" is refused because a letter follows the match, and the search goes on to the
  // separate word behind it.
  EXPECT_EQ(gen.FindLine("published", 0), 5);
  int which = 0;
  EXPECT_EQ(gen.FindFirstOf("published|end;|var", 0, which), 2);
  EXPECT_EQ(which, 3);
  which = 7;
  EXPECT_EQ(gen.FindFirstOf("nothing|nowhere", 0, which), -1);
  EXPECT_EQ(which, 7);
  EXPECT_EQ(TUnitGenerator::LeadingBlanks("   x "), "   ");
  table.EnsureClassLoaded("TPanel");  // the first load brings the string types
  EXPECT_EQ(gen.ValueText("It's", "TCaption", 0), "'It''s'");
  EXPECT_EQ(gen.ValueText("12", "Integer", 0), "12");
  // Kind 3 has no form as source text, so the value is dropped whatever it holds.
  EXPECT_EQ(gen.ValueText("a", "", 3), "");
}

TEST(UnitGenerator, MissingLandmarksRaise) {
  TClassPropertyTable table(kForms + "class.cls");
  TFormFileReader reader(&table);
  TUnitGenerator gen(&reader);
  gen.ComponentName = "TP";
  gen.UnitName = "P";
  struct {
    std::vector<std::string> source;
    const char* message;
  } cases[] = {
      {{"program x;", "begin", "end."}, "No 'UNIT' in source"},
      {{"unit a;", "interface", "uses ExtCtrls;", "type", "  TForm1 = class(TForm)", "implementation", "end."},
       "Class declaration not properly ended."},
  };
  // One generator serves all the cases, because Generate starts again from SourceLines and leaves
  // nothing of a failed run behind.
  for (const auto& c : cases) {
    gen.SourceLines = c.source;
    try {
      gen.Generate();
      FAIL() << c.message;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // No uses clause: one is added at line 3; "end;" first after the class line gets
  // "published" before it.
  gen.SourceLines = {"unit a;", "interface", "type", "  TForm1 = class(TForm)", "  end;", "implementation", "end."};
  gen.Generate();
  // The two note lines go above "unit", which moves it from 0 to 2, so index 3 is the line right
  // after it.
  EXPECT_EQ(gen.Result[3], "uses");
  EXPECT_EQ(gen.Result[4], "  ExtCtrls;");
  EXPECT_EQ(gen.Result[5], "");
  EXPECT_EQ(gen.Result[8], "TP = class( TPanel )      { declare class }");
  // Step 4 first puts "published" above "end;". Step 7 then finds that line, copies its two blanks
  // and adds "public" and the constructor above it.
  EXPECT_EQ(gen.Result[9], "  public");
  EXPECT_EQ(gen.Result[10], "      constructor Create(AOwner:TComponent);override;");
  EXPECT_EQ(gen.Result[11], "  published");
}

TEST(UnitGenerator, ProjectFileRoundTrip) {
  TempRoot root("unitproject");
  TGeneratorProject project;
  project.FileName = "/src/v1.2/panel.dfm";
  project.UnitName = "MyPanel";
  project.ComponentName = "TMyPanel";
  project.Rows = {{"Button1_Caption", "TCaption", "OK", "Button1", "Caption", 2},
                  {"", "Integer", "5", "Memo1", "Left", 1},  // a cleared row is not saved
                  {"Color", "TColor", "clBtnFace", "", "Color", 0}};
  const std::string path = root.Path("panel.bwp");
  project.Save(path);
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Published Properties", "#00", ""), "Button1_Caption|TCaption|OK|Button1|Caption|2|");
  // The cleared row uses up no number. A gap would make Load stop early, since it ends at the
  // first missing key.
  EXPECT_EQ(ini.ReadString("Published Properties", "#01", ""), "Color|TColor|clBtnFace||Color|0|");
  TGeneratorProject loaded;
  loaded.Load(path);
  EXPECT_EQ(loaded.FileName, project.FileName);
  EXPECT_EQ(loaded.UnitName, "MyPanel");
  EXPECT_EQ(loaded.ComponentName, "TMyPanel");
  ASSERT_EQ(loaded.Rows.size(), 2u);
  EXPECT_EQ(loaded.Rows[0], project.Rows[0]);
  EXPECT_EQ(loaded.Rows[1], project.Rows[2]);
  // Saving again replaces the rows.
  loaded.Rows.pop_back();
  loaded.Save(path);
  // Save erases the whole section first. Otherwise the old "#01" would remain and Load would bring
  // the removed row back.
  EXPECT_FALSE(TIniFile(path).ValueExists("Published Properties", "#01"));
}

// Values holding "|" (a filter, a caption) keep their place: name and type are read from the
// left, component, property and kind from the right; short rows are read from the left.
TEST(UnitGenerator, ProjectValuesWithBarsAndShortRows) {
  TempRoot root("unitproject");
  TGeneratorProject project;
  project.FileName = "/src/panel.dfm";
  // This row splits into nine parts: name, type, four pieces of the value, then component,
  // property and kind. Load joins parts 2 to 5 with "|" again. The caption "a|" below gives seven
  // parts, one of them empty, and is restored the same way.
  project.Rows = {{"OpenDialog1_Filter", "String", "Text files|*.txt|All files|*.*", "OpenDialog1", "Filter", 2},
                  {"Label1_Caption", "TCaption", "a|", "Label1", "Caption", 2},
                  {"Color", "TColor", "clRed", "", "Color", 1}};
  const std::string path = root.Path("bars.bwp");
  project.Save(path);
  TGeneratorProject loaded;
  loaded.Load(path);
  ASSERT_EQ(loaded.Rows.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(loaded.Rows[i], project.Rows[i]) << i;

  TIniFile ini(path);
  // Two bars fill name and type. The third field has no bar after it, so reading stops there and
  // the kind stays 0.
  ini.WriteString("Published Properties", "#00", "Name_Only|TCaption|");
  // Exactly six fields, so this row also takes the path that reads from the left.
  ini.WriteString("Published Properties", "#01", "A_B|Integer|5|A|B|1|");
  // Without this the third row of the first save would still be loaded.
  ini.DeleteKey("Published Properties", "#02");
  loaded.Load(path);
  ASSERT_EQ(loaded.Rows.size(), 2u);
  EXPECT_EQ(loaded.Rows[0], (TPublishedRow{"Name_Only", "TCaption", "", "", "", 0}));
  EXPECT_EQ(loaded.Rows[1], (TPublishedRow{"A_B", "Integer", "5", "A", "B", 1}));
}
