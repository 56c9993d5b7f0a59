// Mendwell loaded into the IDE's design host as a library the test does not link: its
// palette page, components and bitmaps, the component editor's information box with both
// versions, and the database-name drop-downs of the repair dialog.
#include <classes/Component.h>
#include <db/DBTables.h>
#include <ide/Designer.h>
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <rtl/Registry.h>
#include <testing/FormTest.h>
#include <vcl/StdCtrls.h>

#include <filesystem>
#include <map>

namespace {

class MendwellDesign : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    packages_.AddSearchPath(TEST_BINARY_DIR);
  }
  void TearDown() override {
    // The designer goes first: its components are instances of classes from the package, whose
    // code must still be loaded when they are destroyed.
    designer_.reset();
    packages_.UnloadAll();
    FormTest::TearDown();
  }
  // The text of the message box that verb 0 of the component's editor shows.
  std::string InfoBoxText(TComponent* component) {
    auto editor = GetComponentEditor(component, designer_.get());
    EXPECT_EQ(editor->GetVerbCount(), 1);
    EXPECT_EQ(editor->GetVerb(0), "Component Info");
    std::string text;
    // Queued before ExecuteVerb, because the box is modal and the call does not return until it is
    // closed. The callback runs while the box waits, reads its label and presses Enter. Without a
    // matching label the text stays empty, but the key is still sent so that the test does not
    // hang.
    WhenIdle([&] {
      TForm* box = Screen->GetActiveForm();
      if (auto* label = dynamic_cast<TLabel*>(box ? box->FindComponent("Message") : nullptr)) text = label->GetCaption();
      D().Key(VK_RETURN);
    });
    editor->ExecuteVerb(0);
    return text;
  }
  TPackageManager packages_;
  std::unique_ptr<TFormDesigner> designer_;
};

TEST_F(MendwellDesign, PalettePageComponentsAndBitmaps) {
  ASSERT_EQ(packages_.LoadPackage("Mendwell"), "Mendwell");
  auto loaded = packages_.Packages();
  // Stops the test here if the count is wrong, since loaded[0] is read next.
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].Description, "Vantrel Component Set Package");
  EXPECT_EQ(loaded[0].Units, (std::vector<std::string>{"Verdlg", "Rebdlg", "Vantrel", "Trepform", "TRepDlg", "VantrelIdx",
                                                       "Vantrel_int"}));
  std::vector<std::string> classes;
  for (const TPaletteEntry& e : PaletteEntries("Palvrin")) {
    classes.push_back(e.ComponentClass->ClassName());
    EXPECT_TRUE(e.HasBitmap) << e.ComponentClass->ClassName();
    EXPECT_EQ(e.BitmapWidth, 24);
    EXPECT_EQ(e.BitmapHeight, 24);
  }
  // Compared as a list, so the order on the palette page counts as well as the names.
  EXPECT_EQ(classes, (std::vector<std::string>{"TVantrel", "TRepairDialog", "TVerifyDlg", "TRebuildDlg", "TIdxUtl"}));
}

TEST_F(MendwellDesign, ComponentInfoShowsBothVersions) {
  packages_.LoadPackage("Mendwell");
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  // The engine writes its key when it opens a database.
  std::filesystem::create_directories(Root() + "/db");
  // Opening and closing one database is enough to get the engine's version key written.
  TDatabase* db = Session->OpenDatabase(Root() + "/db");
  Session->CloseDatabase(db);
  TComponent* v = designer_->CreateComponent(FindClass("TVantrel"));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(InfoBoxText(v), "TUTIL32.DLL Version 5.0.0.2\n\r        BDE Version 4.0.0.1");
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.DeleteKey("Software\\Tevanne\\Database Engine");
  // The second box is built from a fresh look at the registry: only the engine's line changes,
  // while the library's version stays.
  EXPECT_EQ(InfoBoxText(v), "TUTIL32.DLL Version 5.0.0.2\n\r        BDE Version Not Available");
}

TEST_F(MendwellDesign, DatabaseNamesAreASortedDropDown) {
  packages_.LoadPackage("Mendwell");
  // ZEBRA_DATA is added first, so a list that merely kept the order of entry would fail the
  // sorting checks.
  Session->AddStandardAlias("ZEBRA_DATA", Root(), "PALVRIN");
  Session->AddStandardAlias("ALPHA_DATA", Root(), "PALVRIN");
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  TComponent* a = designer_->CreateComponent(FindClass("TRepairDialog"));
  TComponent* b = designer_->CreateComponent(FindClass("TRepairDialog"));
  TObjectInspector inspector(designer_.get());
  // Runs once with a single dialog and once with two selected, since the rows must also appear for
  // a shared selection.
  for (auto selection : {std::vector<TPersistent*>{a}, std::vector<TPersistent*>{a, b}}) {
    inspector.Select(selection);
    std::map<std::string, TInspectorRow> rows;
    for (TInspectorRow& r : inspector.Rows()) rows[r.Name] = r;
    for (const char* name : {"SourceDBName", "BorrowDBName"}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(rows.count(name));
      const TInspectorRow& row = rows[name];
      EXPECT_EQ(row.EditorClass, "TDatabaseNameProperty");
      EXPECT_TRUE(row.Attributes.Contains(paSortList));
      auto alpha = std::find(row.Values.begin(), row.Values.end(), "ALPHA_DATA");
      auto zebra = std::find(row.Values.begin(), row.Values.end(), "ZEBRA_DATA");
      ASSERT_NE(alpha, row.Values.end());
      ASSERT_NE(zebra, row.Values.end());
      // Both iterators point into the same list, so comparing them compares positions.
      EXPECT_LT(alpha, zebra);
      // The order is that of AnsiCompareText, which ignores case; a plain string comparison could
      // reject a correctly sorted list.
      EXPECT_TRUE(std::is_sorted(row.Values.begin(), row.Values.end(),
                                 [](const std::string& x, const std::string& y) { return AnsiCompareText(x, y) < 0; }));
    }
  }
  // The master password is never written to a form file.
  TComponent* v = designer_->CreateComponent(FindClass("TVantrel"));
  EXPECT_FALSE(IsStoredProp(v, "Password"));
}

}  // namespace
