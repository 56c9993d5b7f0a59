// The utility packages loaded into the IDE's design host as libraries: each one's
// description and units, its components on its palette page, components dropped on a form
// under design with their published defaults in the inspector, their component editors (the
// default one, Larkspen's and Glarrow's own), Glarrow's about box, and everything withdrawn
// again when the package unloads.
#include <classes/Component.h>
#include <ide/Designer.h>
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <testing/FormTest.h>
#include <testing/TempRoot.h>
#include <testing/TestOutput.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

struct PackageCase {
  const char* name;
  const char* description;
  std::vector<std::string> units;
  const char* page;
  std::vector<std::string> classes;
  // A published property of the first class and the inspector's text for it on a new component.
  const char* property;
  const char* value;
  // The palette bitmap and the component editor of the first class.
  bool hasBitmap = false;
  const char* editor = "TDefaultEditor";
  int verbs = 0;
};

const PackageCase kPackages[] = {
    {"Tessaly", "Tessaly line scanner", {"KestoScandro"}, "Pelkin", {"TScandro"}, "Version", "3.0"},
    {"Orlamby", "Orlamby directory statistics", {"KESTOLib", "kestofinfo"}, "Pelkin", {"TFileinfo"}, "Path", ""},
    {"Fendrow", "Fendrow file search", {"KESTOLib", "kestoflfind"}, "Pelkin", {"TFileFind"}, "SearchSubDirs",
     "False"},
    {"Mirrowan", "Mirrowan number words", {"kestoNumora"}, "Pelkin", {"TNumora"}, "Version", "1.5"},
    {"Yarvick", "Yarvick mailslot components", {"Mailslot"}, "System",
     {"TMailslotServer", "TMailslotClient", "TMailslotTerminal"}, "MailslotName", "mailbox"},
    {"Quorrel", "Quorrel visual line scanner", {"KestoVisScandro"}, "Pelkin", {"TVisScandro"}, "OutputSeparator", ","},
    {"Larkspen", "Larkspen property manager", {"Ferrant", "IniReg"}, "System", {"TFerrant"}, "RegistryRoot",
     "CURRENT_USER", true, "TIniMgrCEditor", 1},
    {"Glarrow", "Glarrow eyes", {"Eyes"}, "Samples", {"TEyes"}, "EyeColor", "clWhite", false, "TEyesEditor", 1},
    {"Halvorn", "Halvorn auto-scrolling tree view", {"SCTree"}, "Zandel Org.", {"TScrollableTreeView"},
     "AutoScroll", "True"},
};

class UtilityPackagesTest : public ::testing::TestWithParam<PackageCase> {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("utilpkgs-design");
    driver_ = std::make_unique<win::TestDriver>();
    packages_.AddSearchPath(TEST_BINARY_DIR);
  }
  void TearDown() override {
    designer_.reset();
    packages_.UnloadAll();
    driver_.reset();
    root_.reset();
  }
  std::vector<TPaletteEntry> EntriesOf(const std::string& package) {
    std::vector<TPaletteEntry> mine;
    for (const TPaletteEntry& e : PaletteEntries())
      if (e.Package == package) mine.push_back(e);
    return mine;
  }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
  TPackageManager packages_;
  std::unique_ptr<TFormDesigner> designer_;
};

TEST_P(UtilityPackagesTest, LoadsWithItsUnitsAndPutsItsComponentsOnItsPage) {
  const PackageCase& c = GetParam();
  ASSERT_EQ(packages_.LoadPackage(c.name), c.name);
  auto loaded = packages_.Packages();
  ASSERT_EQ(loaded.size(), 1u);  // requires no other package
  EXPECT_EQ(loaded[0].Description, c.description);
  EXPECT_EQ(loaded[0].Units, c.units);
  EXPECT_TRUE(loaded[0].Explicit);

  auto pages = PalettePages();
  EXPECT_NE(std::find(pages.begin(), pages.end(), c.page), pages.end());
  auto entries = EntriesOf(c.name);
  ASSERT_EQ(entries.size(), c.classes.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(c.classes[i]);
    EXPECT_EQ(entries[i].ComponentClass->ClassName(), c.classes[i]);  // in registration order
    EXPECT_EQ(entries[i].Page, c.page);
    EXPECT_EQ(entries[i].HasBitmap, c.hasBitmap);
    EXPECT_NE(GetClass(c.classes[i]), nullptr);
  }

  packages_.UnloadPackage(c.name);
  EXPECT_TRUE(EntriesOf(c.name).empty());
  for (const std::string& cls : c.classes) EXPECT_EQ(GetClass(cls), nullptr) << cls;
}

TEST_P(UtilityPackagesTest, ComponentsDropOnAFormWithTheirEditor) {
  const PackageCase& c = GetParam();
  packages_.LoadPackage(c.name);
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  std::vector<TComponent*> made;
  for (const std::string& cls : c.classes) {
    SCOPED_TRACE(cls);
    TComponent* component = designer_->CreateComponent(FindClass(cls));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetName(), cls.substr(1) + "1");
    EXPECT_TRUE(component->GetComponentState().Contains(csDesigning));
    // Larkspen and Glarrow register a component editor; the others have the default one,
    // without verbs.
    auto editor = GetComponentEditor(component, designer_.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(EditorClassName(editor.get()), c.editor);
    EXPECT_EQ(editor->GetVerbCount(), c.verbs);
    made.push_back(component);
  }
  TObjectInspector inspector(designer_.get());
  inspector.Select({made[0]});
  std::map<std::string, TInspectorRow> rows;
  for (TInspectorRow& r : inspector.Rows()) rows[r.Name] = r;
  ASSERT_TRUE(rows.count(c.property)) << c.property;
  EXPECT_EQ(rows[c.property].Value, c.value);

  // Unloading frees the components of the package's classes on the form first.
  designer_.reset();
  packages_.UnloadPackage(c.name);
  EXPECT_FALSE(packages_.IsLoaded(c.name));
}

INSTANTIATE_TEST_SUITE_P(Packages, UtilityPackagesTest, ::testing::ValuesIn(kPackages),
                         [](const ::testing::TestParamInfo<PackageCase>& info) { return info.param.name; });

// The eyes' one verb shows the package's about box, modal, closed by its OK button.
TEST(UtilityPackages, TheEyesVerbShowsTheAboutBox) {
  testing_support::TempRoot root("utilpkgs-design");
  win::TestDriver driver;
  Application->Initialize();
  TPackageManager packages;
  packages.AddSearchPath(TEST_BINARY_DIR);
  ASSERT_EQ(packages.LoadPackage("Glarrow"), "Glarrow");
  {
    TFormDesigner designer(nullptr, "Form1");
    TComponent* eyes = designer.CreateComponent(FindClass("TEyes"));
    ASSERT_NE(eyes, nullptr);
    auto editor = GetComponentEditor(eyes, &designer);
    ASSERT_EQ(editor->GetVerbCount(), 1);
    EXPECT_EQ(editor->GetVerb(0), "About...");
    testing_support::TIdleScripts idle;
    std::string caption;
    bool closed = false;
    idle.scripts.push_back([&] {
      TCustomForm* box = Screen->GetActiveCustomForm();
      ASSERT_NE(box, nullptr);
      caption = box->GetCaption();
      driver.SaveWindowPng(box->GetHandle(), testing_support::TestOutputPath("glarrow-about.png"));
      auto* ok = dynamic_cast<TControl*>(box->FindComponent("OkButton"));
      ASSERT_NE(ok, nullptr);
      TPoint p = ok->ClientToScreen(TPoint{ok->GetWidth() / 2, ok->GetHeight() / 2});
      driver.Click(p.x, p.y);
      closed = true;
    });
    Application->OnIdle = TIdleEvent(&idle, &testing_support::TIdleScripts::Idle);
    editor->ExecuteVerb(0);
    Application->OnIdle = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_EQ(caption, "About Glarrow");
  }
  packages.UnloadAll();
}

TEST(UtilityPackages, AllLoadTogetherAndSharePagesInLoadOrder) {
  testing_support::TempRoot root("utilpkgs-design");
  win::TestDriver driver;
  TPackageManager packages;
  packages.AddSearchPath(TEST_BINARY_DIR);
  for (const PackageCase& c : kPackages) packages.LoadPackage(c.name);
  std::vector<std::string> pelkin;
  for (const TPaletteEntry& e : PaletteEntries("Pelkin")) pelkin.push_back(e.ComponentClass->ClassName());
  EXPECT_EQ(pelkin, (std::vector<std::string>{"TScandro", "TFileinfo", "TFileFind", "TNumora", "TVisScandro"}));
  std::vector<std::string> system;
  for (const TPaletteEntry& e : PaletteEntries("System"))
    if (e.Package == "Yarvick") system.push_back(e.ComponentClass->ClassName());
  EXPECT_EQ(system, (std::vector<std::string>{"TMailslotServer", "TMailslotClient", "TMailslotTerminal"}));
  // The small file utilities are one unit by name, carried by both Orlamby and Fendrow.
  EXPECT_EQ(TPackageManager::UnitStartCount("KESTOLib"), 2);
  packages.UnloadPackage("Orlamby");
  EXPECT_EQ(TPackageManager::UnitStartCount("KESTOLib"), 1);
  packages.UnloadAll();
  EXPECT_EQ(TPackageManager::UnitStartCount("KESTOLib"), 0);
  EXPECT_TRUE(PaletteEntries("Pelkin").empty());
}

}  // namespace
