// The OSTREL package loaded into the IDE's design host: its description and unit, the edit with
// its 32 by 32 bitmap alone on the page "Specials", its published properties in the inspector,
// and a clean unload.
#include <testing/FormTest.h>

#include <classes/Component.h>
#include <classes/TypInfo.h>
#include <ide/Designer.h>
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

#include <algorithm>

namespace {

class PackageTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    packages_.AddSearchPath(TEST_BINARY_DIR);
  }
  void TearDown() override {
    designer_.reset();
    packages_.UnloadAll();
    FormTest::TearDown();
  }
  TPackageManager packages_;
  std::unique_ptr<TFormDesigner> designer_;
};

TEST_F(PackageTest, PutsTheEditAloneOnSpecials) {
  ASSERT_EQ(packages_.LoadPackage("OSTREL"), "OSTREL");
  TLoadedPackage package;
  for (const TLoadedPackage& p : packages_.Packages())
    if (p.Name == "OSTREL") package = p;
  EXPECT_EQ(package.Units, std::vector<std::string>{"Ostrel"});
  std::vector<std::string> specials;
  for (const TPaletteEntry& e : PaletteEntries("Specials")) {
    if (e.Package != "OSTREL") continue;
    specials.push_back(e.ComponentClass->ClassName());
    EXPECT_TRUE(e.HasBitmap);
    EXPECT_EQ(e.BitmapWidth, 32);
    EXPECT_EQ(e.BitmapHeight, 32);
  }
  EXPECT_EQ(specials, std::vector<std::string>{"TOstrel"});

  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  TComponent* edit = designer_->CreateComponent(FindClass("TOstrel"));
  ASSERT_NE(edit, nullptr);
  TObjectInspector inspector(designer_.get());
  inspector.Select({edit});
  std::vector<std::string> names;
  for (const TInspectorRow& r : inspector.Rows()) names.push_back(r.Name);
  for (const char* name : {"CtlNames", "DataField", "DataSource", "DefaultValue", "DoBeep", "EditMask", "OnValidate",
                           "ReadOnly", "Required", "Text", "Valid"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // Valid and Required are always stored, even at their defaults.
  EXPECT_TRUE(IsStoredProp(edit, "Valid"));
  EXPECT_TRUE(IsStoredProp(edit, "Required"));
  designer_.reset();
  packages_.UnloadPackage("OSTREL");
  EXPECT_EQ(GetClass("TOstrel"), nullptr);
}

}  // namespace
