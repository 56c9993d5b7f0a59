// The Brenwickset package loaded into the IDE's design host together with Floatmere: its
// description and units, the four combos with their bitmaps on the page "Plennard", the one
// "About..." verb and its modal about box, the lookup combos' link-field and index lists
// (empty for a query), one shared list for several combos, and a clean unload.
#include "../../../gridfloat/tests/design/PlennardDesignTest.h"

#include <classes/Component.h>
#include <classes/TypInfo.h>
#include <rtl/Files.h>
#include <rtl/StringList.h>
#include <rtl/VersionInfo.h>
#include <vcl/StdCtrls.h>

#include <algorithm>
#include <cstdlib>

namespace {

class PackageTest : public PlennardDesignTest {};

TEST_F(PackageTest, LoadsWithFloatmereAndPutsTheFourCombosOnPlennard) {
  ASSERT_EQ(packages_.LoadPackage("Brenwickset"), "Brenwickset");
  EXPECT_TRUE(packages_.IsLoaded("Floatmere"));
  TLoadedPackage brenwickset = Loaded("Brenwickset");
  EXPECT_EQ(brenwickset.Description, "Plennard-Brenwick Collection");
  EXPECT_EQ(brenwickset.Requires, std::vector<std::string>{"Floatmere"});
  EXPECT_EQ(brenwickset.Units, (std::vector<std::string>{"IncAbout", "IncMisc", "IncBase", "IncGrids", "IncDBLup",
                                                         "IncDBSrc", "BrenwickDB", "Brenwick", "IncReg"}));
  TVersionInfo info;
  ASSERT_TRUE(GetFileVersionInfo(brenwickset.FileName, info));

  std::vector<std::string> plennard;
  for (const TPaletteEntry& e : PaletteOf("Brenwickset")) {
    plennard.push_back(e.ComponentClass->ClassName());
    EXPECT_TRUE(e.HasBitmap) << e.ComponentClass->ClassName();
    EXPECT_EQ(e.BitmapWidth, 24);
    EXPECT_EQ(e.BitmapHeight, 24);
  }
  EXPECT_EQ(plennard, (std::vector<std::string>{"TBrenwick", "TDBBrenwick", "TDBIncLookupCombo", "TDBIncSearchCombo"}));

  packages_.UnloadPackage("Brenwickset");
  for (const char* cls : {"TBrenwick", "TDBBrenwick", "TDBIncLookupCombo", "TDBIncSearchCombo"})
    EXPECT_EQ(GetClass(cls), nullptr) << cls;
  const auto entries = PaletteEntries("Plennard");
  EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                           [](const TPaletteEntry& e) { return e.Package == "Brenwickset"; }));
}

TEST_F(PackageTest, OneAboutVerbShowsTheModalAboutBox) {
  packages_.LoadPackage("Brenwickset");
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  for (const char* cls : {"TBrenwick", "TDBBrenwick", "TDBIncLookupCombo", "TDBIncSearchCombo"}) {
    TComponent* combo = designer_->CreateComponent(FindClass(cls));
    ASSERT_NE(combo, nullptr);
    auto editor = GetComponentEditor(combo, designer_.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetVerbCount(), 1) << cls;
    EXPECT_EQ(editor->GetVerb(0), "About...") << cls;
  }
  TComponent* combo = designer_->GetComponent("DBIncLookupCombo1");
  ASSERT_NE(combo, nullptr);
  std::string okCaption;
  std::string product, version, caption, shot;
  bool modal = false;
  WhenIdle([&] {
    TCustomForm* box = Screen->GetActiveCustomForm();
    ASSERT_NE(box, nullptr);
    caption = box->GetCaption();
    modal = box->GetFormState().Contains(fsModal);
    for (int i = 0; i < box->GetComponentCount(); ++i)
      if (auto* label = dynamic_cast<TLabel*>(box->GetComponents(i))) {
        if (label->GetFont()->GetStyle().Contains(fsBold)) product = label->GetCaption();
        else if (label->GetCaption().rfind("Version", 0) == 0) version = label->GetCaption();
      }
    const char* keep = std::getenv("BRENWICK_SHOTS");
    shot = (keep ? std::string(keep) : Root()) + "/about.png";
    D().SaveWindowPng(box->GetHandle(), shot);
    // The OK button has a name a script can press it by (`onform About OK`).
    if (auto* ok = dynamic_cast<TButton*>(box->FindComponent("OkButton"))) okCaption = ok->GetCaption();
    D().Key(VK_RETURN);  // the default button
  });
  auto editor = GetComponentEditor(combo, designer_.get());
  const int forms = Screen->GetCustomFormCount();
  editor->ExecuteVerb(0);
  EXPECT_EQ(caption, "About");
  EXPECT_EQ(okCaption, "OK");
  EXPECT_TRUE(modal);
  EXPECT_EQ(product, "Brenwick Collection\x99");
  EXPECT_EQ(version, "Version 3.5");
  EXPECT_TRUE(FileExists(shot));
  EXPECT_EQ(Screen->GetCustomFormCount(), forms);  // freed after it closed
}

TEST_F(PackageTest, EscapeClosesTheAboutBoxAndItsAcceleratorsAreUnique) {
  ExpectEscapeClosesAbout("Brenwickset", "TBrenwick");
}

TEST_F(PackageTest, LinkFieldAndIndexListsComeFromTheLookupTable) {
  const std::string dir = Root();
  ASSERT_EQ(testing_support::RunCommand(
                "sqlite3 -batch '" + dir + "/database.sqlite' \"CREATE TABLE COUNTRY(CODE VARCHAR(2) PRIMARY KEY, "
                "NAME VARCHAR(60), NUM INTEGER); CREATE INDEX \\\"COUNTRY\\$ByName\\\" ON COUNTRY(NAME); "
                "CREATE INDEX \\\"COUNTRY\\$ByNum\\\" ON COUNTRY(NUM);\" 2>&1"),
            "");
  packages_.LoadPackage("Brenwickset");
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  auto* table = new TTable(designer_->GetForm());
  table->SetName("Countries");
  table->SetDatabaseName(dir);
  table->SetTableName("COUNTRY");
  table->Open();
  auto* tableSource = new TDataSource(designer_->GetForm());
  tableSource->SetName("CountrySource");
  tableSource->SetDataSet(table);
  auto* query = new TQuery(designer_->GetForm());
  query->SetName("CountryQuery");
  query->SetDatabaseName(dir);
  query->GetSQL()->SetText("SELECT * FROM COUNTRY");
  auto* querySource = new TDataSource(designer_->GetForm());
  querySource->SetName("QuerySource");
  querySource->SetDataSet(query);

  TComponent* lookup1 = designer_->CreateComponent(FindClass("TDBIncLookupCombo"));
  TComponent* lookup2 = designer_->CreateComponent(FindClass("TDBIncLookupCombo"));
  TComponent* search = designer_->CreateComponent(FindClass("TDBIncSearchCombo"));
  for (TComponent* c : {lookup1, lookup2, search}) SetObjectProp(c, "LookupSource", tableSource);

  const std::vector<std::string> fields{"CODE", "NAME", "NUM"};
  TInspectorRow link = Row({lookup1}, "LinkField");
  EXPECT_EQ(link.EditorClass, "TLinkFieldProperty");
  EXPECT_EQ(link.Values, fields);
  EXPECT_TRUE(link.Attributes.Contains(paValueList) && link.Attributes.Contains(paSortList) &&
              link.Attributes.Contains(paMultiSelect));
  std::vector<std::string> indexes{"ByName", "ByNum"};
  for (const char* property : {"LinkIndex", "LookupIndex"}) {
    TInspectorRow row = Row({lookup1}, property);
    EXPECT_EQ(row.EditorClass, "TIndexProperty") << property;
    std::vector<std::string> named;
    for (const std::string& v : row.Values)
      if (!v.empty()) named.push_back(v);
    EXPECT_EQ(named, indexes) << property;
  }
  TInspectorRow searchIndex = Row({search}, "LookupIndex");
  EXPECT_EQ(searchIndex.EditorClass, "TIndexProperty");
  // Two lookup combos selected share one list.
  EXPECT_EQ(Row({lookup1, lookup2}, "LookupIndex").Values, Row({lookup1}, "LookupIndex").Values);

  // A closed table, as a designer leaves it, offers the same lists.
  table->Close();
  EXPECT_EQ(Row({lookup1}, "LinkField").Values, fields);
  EXPECT_EQ(Row({lookup1}, "LinkIndex").Values, indexes);
  EXPECT_FALSE(table->GetActive());

  // A query as lookup dataset: nothing to choose.
  SetObjectProp(lookup2, "LookupSource", querySource);
  EXPECT_TRUE(Row({lookup2}, "LinkIndex").Values.empty());
  EXPECT_TRUE(Row({lookup2}, "LookupIndex").Values.empty());
  EXPECT_EQ(Row({lookup2}, "LinkField").Values, std::vector<std::string>{});
}

// The IDE host driven by a script as a designer works: a table dropped on a SQLite file and
// left closed, a data grid over it and a lookup combo floating in the grid; the inspector
// offers the table's columns for the combo's LinkField and its grid parent's Field, and the
// table is still closed.
TEST_F(PackageTest, TheIdeHostListsTheColumnsOfAClosedTable) {
  const std::string dir = Root();
  ASSERT_EQ(testing_support::RunCommand("sqlite3 -batch '" + dir + "/database.sqlite' \"CREATE TABLE CUSTOMER("
                                        "CUSTNO INTEGER PRIMARY KEY, COMPANY VARCHAR(30), CITY VARCHAR(20));\" 2>&1"),
            "");
  testing_support::WriteFile(dir + "/script.txt", "package StdComponents\npackage Brenwickset\nform Form1\n"
                                                  "drop TTable Table1\nset Table1 DatabaseName " + dir + "\n"
                                                  "set Table1 TableName CUSTOMER\n"
                                                  "drop TDataSource DataSource1\nset DataSource1 DataSet Table1\n"
                                                  "drop TDBGrid DBGrid1\nset DBGrid1 DataSource DataSource1\n"
                                                  "drop TDBIncLookupCombo Combo1\nset Combo1 LookupSource DataSource1\n"
                                                  "set Combo1 GridParent.Grid DBGrid1\n"
                                                  "inspect Combo1\ninspect Table1\n");
  int status = 0;
  const std::string out = testing_support::RunCommand(
      "COLLECTION_HEADLESS=1 '" + std::string(TEST_BINARY_DIR) + "/idehost' '" + dir + "/script.txt' 2>&1", &status);
  for (const char* line : {"\n  Field =  [TGridParentFieldProperty] [valuelist,multiselect,sortlist] {CITY|COMPANY|CUSTNO}\n",
                           "\nLinkField =  [TLinkFieldProperty] [valuelist,multiselect,sortlist] {CITY|COMPANY|CUSTNO}\n",
                           "\nActive = False [TEnumProperty]"})
    EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "\n--- output:\n" << out;
  EXPECT_EQ(status, 0) << out;
}

}  // namespace

// The cursor properties of every Plennard edit show as cursors in the inspector, by name and
// with the list of cursors, as the standard controls' do (not as bare numbers).
TEST_F(PackageTest, CursorPropertiesShowAsCursorsInTheInspector) {
  ASSERT_EQ(packages_.LoadPackage("Brenwickset"), "Brenwickset");
  ASSERT_EQ(packages_.LoadPackage("Quennetset"), "Quennetset");
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  for (const char* cls : {"TBrenwick", "TDBBrenwick", "TDBIncLookupCombo", "TDBIncSearchCombo", "TQuennet", "TDBQuennet"}) {
    SCOPED_TRACE(cls);
    TComponent* edit = designer_->CreateComponent(FindClass(cls));
    ASSERT_NE(edit, nullptr);
    for (const auto& [name, value] : {std::pair{"DragCursor", "crDrag"}, std::pair{"ButtonCursor", "crDefault"}}) {
      const TInspectorRow row = Row(edit, name);
      EXPECT_EQ(row.Value, value) << name;
      EXPECT_NE(std::find(row.Values.begin(), row.Values.end(), "crHandPoint"), row.Values.end()) << name;
    }
  }
}
