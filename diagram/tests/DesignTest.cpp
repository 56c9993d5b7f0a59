// The editor components in the IDE's design host: the package on its palette page, the
// project component counting builds on each save of the form and writing its resource, a
// second caption decoration refused, the flat button's designer caption and about entry.
#include <diagram/Project.h>
#include <diagram/explbtn.h>
#include <diagram/kvForm.h>

#include <testing/FormTest.h>

#include <ide/Designer.h>
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <win/System.h>

#include <filesystem>
#include <unistd.h>

using testing_support::ReadFile;

namespace {

// Each test gets its own package load and its own designer. A fatal failure in SetUp makes Google
// Test skip the test body but still run TearDown, so TearDown has to cope with a null designer_,
// and reset() on an empty unique_ptr does nothing.
class DesignTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    packages_.AddSearchPath(TEST_BINARY_DIR);
    ASSERT_EQ(packages_.LoadPackage("diagramcomponents"), "diagramcomponents");
    designer_ = std::make_unique<TFormDesigner>();
  }
  void TearDown() override {
    // The designer goes while the package is still loaded; its components must not outlive the
    // code that the package supplies.
    designer_.reset();
    packages_.UnloadAll();
    FormTest::TearDown();
  }
  TPackageManager packages_;
  std::unique_ptr<TFormDesigner> designer_;
};

TEST_F(DesignTest, PaletteAndAboutEntry) {
  std::vector<std::string> names;
  for (const TPaletteEntry& e : PaletteEntries("Quazel")) names.push_back(e.ComponentClass->ClassName());
  // The whole list is compared, so a missing, extra or reordered palette entry fails.
  EXPECT_EQ(names, (std::vector<std::string>{"TOfficeButton", "TkvForm", "TProject"}));
  auto* button = dynamic_cast<TOfficeButton*>(designer_->CreateComponent(TOfficeButton::StaticClass()));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetCaption(), "OfficeButton");
  for (auto& editor : ComponentProperties({button}, designer_.get())) {
    if (editor->GetName() != "About") continue;
    EXPECT_EQ(editor->GetValue(), "(about)");
    EXPECT_TRUE(editor->GetAttributes().Contains(paDialog));
    EXPECT_TRUE(editor->GetAttributes().Contains(paReadOnly));
    editor->Edit();
    ASSERT_FALSE(win::MessageBoxLog().empty());
    EXPECT_EQ(win::MessageBoxLog().back().caption, "TOfficeButton component version 2.6");
    // Leaving here is the success path; the loop running out means that no editor was called
    // About.
    return;
  }
  ADD_FAILURE() << "no About entry";
}

TEST_F(DesignTest, SecondCaptionDecorationIsRefused) {
  ASSERT_NE(designer_->CreateComponent(TkvForm::StaticClass()), nullptr);
  try {
    designer_->CreateComponent(TkvForm::StaticClass());
    // Reached only if the second call returns instead of throwing.
    ADD_FAILURE() << "a second TkvForm was made";
  } catch (const Exception& e) {
    EXPECT_NE(e.GetMessage().find("Only 1 TkvForm component(s) are allowed on the selected Form"), std::string::npos)
        << e.GetMessage();
  }
}

TEST_F(DesignTest, EachSaveCountsABuildAndWritesTheResource) {
  // The process id keeps test processes running side by side apart; remove_all clears what an
  // earlier run with the same id may have left.
  std::string dir = "/tmp/i32design-" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto* p = dynamic_cast<TProject*>(designer_->CreateComponent(TProject::StaticClass(), "Mirelle"));
  ASSERT_NE(p, nullptr);
  p->SetProjectPath(dir);
  p->SetVersion("0.95");
  designer_->SaveForm(dir + "/main.dfm");
  EXPECT_EQ(p->GetBuild(), 1);
  designer_->SaveForm(dir + "/main.dfm");
  EXPECT_EQ(p->GetBuild(), 2);
  std::string form = ReadFile(dir + "/main.dfm");
  // Read after the second save, so the file must already hold the raised count: the build goes
  // from 1 to 2 before the form text is written.
  EXPECT_NE(form.find("Build = 2"), std::string::npos) << form;
  EXPECT_NE(form.find("Version = '0.95'"), std::string::npos) << form;
  EXPECT_TRUE(std::filesystem::exists(dir + "/Version.res"));
  // The registry section written at the save.
  TProject fresh(nullptr);
  EXPECT_EQ(fresh.GetCompany(), p->GetCompany());
  std::filesystem::remove_all(dir);
}

}  // namespace
