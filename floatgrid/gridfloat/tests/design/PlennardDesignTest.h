// The fixture of the Plennard packages' design-host tests: a package manager that finds the
// packages beside the test program, a form designer, the loaded package of a name, the palette
// entries one package put on a page, and the inspector's rows of a selection. Everything is
// unloaded after each test. Not a test folder of its own: the packages' design tests include it.
#pragma once
#include <testing/FormTest.h>

#include <db/DBTables.h>
#include <ide/Designer.h>
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <testing/DialogRules.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PlennardDesignTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    packages_.AddSearchPath(TEST_BINARY_DIR);
  }
  void TearDown() override {
    designer_.reset();
    packages_.UnloadAll();
    Session->DropConnections();
    FormTest::TearDown();
  }
  // The package of that name as loaded (empty when it is not).
  TLoadedPackage Loaded(const std::string& name) {
    for (const TLoadedPackage& p : packages_.Packages())
      if (p.Name == name) return p;
    return {};
  }
  // The entries the package put on the palette page.
  static std::vector<TPaletteEntry> PaletteOf(const std::string& package, const std::string& page = "Plennard") {
    std::vector<TPaletteEntry> entries;
    for (const TPaletteEntry& e : PaletteEntries(page))
      if (e.Package == package) entries.push_back(e);
    return entries;
  }
  std::vector<TInspectorRow> Rows(const std::vector<TComponent*>& components) {
    TObjectInspector inspector(designer_.get());
    std::vector<TPersistent*> selection(components.begin(), components.end());
    inspector.Select(selection);
    return inspector.Rows();
  }
  TInspectorRow Row(const std::vector<TComponent*>& components, const std::string& name) {
    for (TInspectorRow& r : Rows(components))
      if (r.Name == name) return r;
    ADD_FAILURE() << "no row " << name;
    return {};
  }
  TInspectorRow Row(TComponent* component, const std::string& name) {
    return Row(std::vector<TComponent*>{component}, name);
  }

  // Runs the component editor's about verb and presses Escape in the box it shows.
  struct TAboutEscape {
    std::string caption;                  // of the box shown
    std::string duplicates = "not shown";  // accelerators shared by its visible controls
    bool stillOpen = false;               // Escape left the box open
    bool formsBack = false;               // the box was freed afterwards
  };
  TAboutEscape EscapeFromAbout(TComponentEditor& editor) {
    TAboutEscape result;
    WhenIdle([&] {
      if (TCustomForm* box = Screen->GetActiveCustomForm()) {
        result.caption = box->GetCaption();
        result.duplicates = testing_support::DuplicateAccelerators(box);
      }
      D().Key(VK_ESCAPE);
    });
    // Runs only while the box still shows after Escape: closes it by its default button.
    WhenIdle([&] {
      result.stillOpen = true;
      D().Key(VK_RETURN);
    });
    const int forms = Screen->GetCustomFormCount();
    editor.ExecuteVerb(0);
    idle_.scripts.clear();
    result.formsBack = Screen->GetCustomFormCount() == forms;
    return result;
  }

  // Loads the package, designs one component of the class and checks its about box: captioned
  // "About", one accelerator per control, closed by Escape and freed.
  void ExpectEscapeClosesAbout(const std::string& package, const std::string& className) {
    packages_.LoadPackage(package);
    designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
    auto editor = GetComponentEditor(designer_->CreateComponent(FindClass(className)), designer_.get());
    ASSERT_NE(editor, nullptr);
    const TAboutEscape about = EscapeFromAbout(*editor);
    EXPECT_EQ(about.caption, "About");
    EXPECT_EQ(about.duplicates, "");
    EXPECT_FALSE(about.stillOpen) << "Escape left the about box open";
    EXPECT_TRUE(about.formsBack);
  }

  TPackageManager packages_;
  std::unique_ptr<TFormDesigner> designer_;
};

}  // namespace
