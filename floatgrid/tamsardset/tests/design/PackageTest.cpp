// The grid-combo package loaded into the IDE's design host: its description, units and
// version, the two combos with their bitmaps on "Standard" and "Data Controls", the one
// "Component Info" verb with its box, a designed form saved and read back with its columns,
// and everything withdrawn on unload.
#include <testing/FormTest.h>
#include <testing/TempRoot.h>

#include <classes/Component.h>
#include <classes/Streaming.h>
#include <classes/TypInfo.h>
#include <ide/Designer.h>
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <rtl/Files.h>
#include <rtl/Streams.h>
#include <rtl/VersionInfo.h>
#include <vcl/Dialogs.h>
#include <vcl/StdCtrls.h>

#include <algorithm>

namespace {

// Fixture that gives a test its own package manager. The designer is created just by the tests
// that need it, so it stays null in the others and TearDown copes with both cases.
class PackageTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // LoadPackage is given a bare package name in these tests, so the directory to search has to
    // be known before a test body runs.
    packages_.AddSearchPath(TEST_BINARY_DIR);
  }
  void TearDown() override {
    // The order matters. The hook set by the verb test captures a local vector by reference, which
    // is gone by now, so it is dropped before anything else. The designer's components are of
    // classes from the package, so the designer goes before the package is unloaded.
    vcl::dialogs::SetDialogHook(nullptr);
    designer_.reset();
    packages_.UnloadAll();
    FormTest::TearDown();
  }
  // Returns the class names this package put on one palette page, in palette order. Entries of
  // other packages are skipped, so an empty result means the package has nothing there, even if
  // the page holds other components.
  static std::vector<std::string> Page(const std::string& page) {
    std::vector<std::string> out;
    for (const TPaletteEntry& e : PaletteEntries(page)) {
      if (e.Package != "Tamsardset") continue;
      // Pushed before the checks because the bitmap check names the class through out.back().
      out.push_back(e.ComponentClass->ClassName());
      EXPECT_TRUE(e.HasBitmap) << out.back();
      EXPECT_EQ(e.BitmapWidth, 24);
      EXPECT_EQ(e.BitmapHeight, 24);
    }
    return out;
  }
  TPackageManager packages_;
  std::unique_ptr<TFormDesigner> designer_;
};

TEST_F(PackageTest, LoadsAndPutsTheCombosOnTheirPages) {
  ASSERT_EQ(packages_.LoadPackage("Tamsardset"), "Tamsardset");
  TLoadedPackage p;
  for (const TLoadedPackage& l : packages_.Packages())
    if (l.Name == "Tamsardset") p = l;
  EXPECT_EQ(p.Description, "Tamsard Package");
  EXPECT_EQ(p.Units, (std::vector<std::string>{"Dblup1b", "Dblup1a", "Tamsard32"}));
  TVersionInfo info;
  ASSERT_TRUE(GetFileVersionInfo(p.FileName, info));
  EXPECT_EQ(Page("Standard"), (std::vector<std::string>{"TTamsard"}));
  EXPECT_EQ(Page("Data Controls"), (std::vector<std::string>{"TDBTamsard"}));
  packages_.UnloadPackage("Tamsardset");
  // (TTamsard, registered first as TDBTamsard's ancestor, is not withdrawn by the host: see
  // the package's README.)
  EXPECT_EQ(GetClass("TDBTamsard"), nullptr);
  EXPECT_TRUE(Page("Standard").empty());
  EXPECT_TRUE(Page("Data Controls").empty());
}

TEST_F(PackageTest, ComponentInfoVerbShowsTheInformationBox) {
  packages_.LoadPackage("Tamsardset");
  // Held in the fixture and not in a local, so that TearDown destroys it before the unload even
  // when an ASSERT leaves the test early.
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  std::vector<std::string> texts;
  vcl::dialogs::SetDialogHook([&](TCustomForm* dialog) {
    auto* label = dynamic_cast<TLabel*>(dialog->FindComponent("Message"));
    // A box without a "Message" label still adds an empty string, so the size of texts counts the
    // boxes shown.
    texts.push_back(label ? label->GetCaption() : std::string());
    dialog->SetModalResult(mrOk);
  });
  for (const char* cls : {"TTamsard", "TDBTamsard"}) {
    TComponent* c = designer_->CreateComponent(FindClass(cls));
    ASSERT_NE(c, nullptr);
    auto editor = GetComponentEditor(c, designer_.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetVerbCount(), 1);
    EXPECT_EQ(editor->GetVerb(0), "Component Info");
    // The index is past the one verb, and the editor is expected to answer with the same caption.
    EXPECT_EQ(editor->GetVerb(5), "Component Info");
    editor->ExecuteVerb(0);
  }
  ASSERT_EQ(texts.size(), 2u);
  // Just the first line is compared. In a caption "&&" is displayed as one ampersand.
  EXPECT_EQ(texts[0].substr(0, texts[0].find('\n')), "TTamsard && TDBTamsard");
}

TEST_F(PackageTest, ADesignedFormKeepsItsColumnsThroughSaveAndRead) {
  packages_.LoadPackage("Tamsardset");
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  TComponent* c = designer_->CreateComponent(FindClass("TTamsard"));
  ASSERT_NE(c, nullptr);
  SetOrdProp(c, "ColCount", 3);
  SetEnumProp(c, "Style", "csIncSrchEdit");
  SetEnumProp(c, "DropDownTop", "Above");
  const std::string file = Root() + "/Form1.dfm";
  designer_->SaveForm(file);
  // The first round reads what the designer saved, the second what the first round wrote back from
  // a plain TForm, so a property lost by either writer is noticed.
  for (int round = 0; round < 2; ++round) {
    std::string text = testing_support::ReadFile(file);
    EXPECT_NE(text.find("ColCount = 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Style = csIncSrchEdit"), std::string::npos) << text;
    EXPECT_NE(text.find("DropDownTop = Above"), std::string::npos) << text;
    auto* form = new TForm(Application);
    TStringStream in(ObjectTextToBinary(text));
    ReadComponent(&in, form);
    TComponent* again = form->FindComponent(c->GetName());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetOrdProp(again, "ColCount"), 3);
    TStringStream out;
    WriteComponent(&out, form);
    testing_support::WriteFile(file, ObjectBinaryToText(out.GetDataString()));
    delete form;
  }
}

}  // namespace
