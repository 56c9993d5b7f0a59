// The date edit package loaded into the IDE's design host together with Floatmere: its
// description, units and version, both edits with their bitmaps on the page "Plennard", the
// one "About..." verb and its about box, the sorted presets of the format properties, a
// preset switching the edit format to custom, and everything withdrawn on unload.
#include "../../../gridfloat/tests/design/PlennardDesignTest.h"

#include <classes/Component.h>
#include <classes/TypInfo.h>
#include <rtl/VersionInfo.h>
#include <vcl/StdCtrls.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

// Adds nothing of its own; the tests work with what the shared design fixture gives them, such as
// the package host in packages_ and the form designer in designer_, which each test creates after
// loading the package.
class PackageTest : public PlennardDesignTest {};

TEST_F(PackageTest, LoadsWithFloatmereAndPutsBothEditsOnPlennard) {
  // LoadPackage answers with the package's name. Floatmere has to be loaded afterwards as well,
  // although this test does not ask for it by name.
  ASSERT_EQ(packages_.LoadPackage("Quennetset"), "Quennetset");
  EXPECT_TRUE(packages_.IsLoaded("Floatmere"));
  TLoadedPackage quennetset = Loaded("Quennetset");
  EXPECT_EQ(quennetset.Description, "Plennard-Quennet w/DBGrid support");
  // Compared as a whole vector, so the order of the units counts too: a unit added, dropped or
  // moved in the package has to be changed here.
  EXPECT_EQ(quennetset.Units,
            (std::vector<std::string>{"DatUtils", "DatGrid", "DatEdit", "DatDBEdt", "DatAbout", "DatReg"}));
  TVersionInfo info;
  ASSERT_TRUE(GetFileVersionInfo(quennetset.FileName, info));
  Word version[4] = {};
  info.GetFileVersion(version);
  EXPECT_EQ(std::vector<Word>(version, version + 4), (std::vector<Word>{1, 3, 0, 0}));

  std::vector<std::string> plennard;
  // The class names are collected in palette order and compared as a list, so TQuennet has to come
  // before TDBQuennet, and a third entry from this package would fail the test.
  for (const TPaletteEntry& e : PaletteOf("Quennetset")) {
    plennard.push_back(e.ComponentClass->ClassName());
    EXPECT_TRUE(e.HasBitmap) << e.ComponentClass->ClassName();
    EXPECT_EQ(e.BitmapWidth, 24);
    EXPECT_EQ(e.BitmapHeight, 24);
  }
  EXPECT_EQ(plennard, (std::vector<std::string>{"TQuennet", "TDBQuennet"}));

  packages_.UnloadPackage("Quennetset");
  EXPECT_EQ(GetClass("TQuennet"), nullptr);
  EXPECT_EQ(GetClass("TDBQuennet"), nullptr);
  EXPECT_TRUE(PaletteEntries("Plennard").empty() ||
              std::none_of(PaletteEntries("Plennard").begin(), PaletteEntries("Plennard").end(),
                           [](const TPaletteEntry& e) { return e.Package == "Quennetset"; }));
}

TEST_F(PackageTest, OneAboutVerbShowsTheAboutBox) {
  packages_.LoadPackage("Quennetset");
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  for (const char* cls : {"TQuennet", "TDBQuennet"}) {
    TComponent* edit = designer_->CreateComponent(FindClass(cls));
    ASSERT_NE(edit, nullptr);
    auto editor = GetComponentEditor(edit, designer_.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetVerbCount(), 1) << cls;
    EXPECT_EQ(editor->GetVerb(0), "About...") << cls;
  }
  // The loop's own pointers are gone by now, so the first edit is found by the name the designer
  // gave it: the class name without its T, plus a number.
  TComponent* edit = designer_->GetComponent("Quennet1");
  ASSERT_NE(edit, nullptr);
  std::string okCaption;
  std::string product, version, caption;
  bool shot = false;
  // The box is modal, so ExecuteVerb below returns only after it has closed. This callback
  // therefore has to be queued first: it runs while the box waits for input, copies the captions
  // out and presses Return. The results live outside the lambda because the box and its labels no
  // longer exist when they are compared.
  WhenIdle([&] {
    TCustomForm* box = Screen->GetActiveCustomForm();
    ASSERT_NE(box, nullptr);
    caption = box->GetCaption();
    auto* productLabel = dynamic_cast<TLabel*>(box->FindComponent("ProductName"));
    auto* versionLabel = dynamic_cast<TLabel*>(box->FindComponent("Version"));
    ASSERT_TRUE(productLabel && versionLabel);
    EXPECT_TRUE(productLabel->GetFont()->GetStyle().Contains(fsBold));
    product = productLabel->GetCaption();
    version = versionLabel->GetCaption();
    const char* keep = std::getenv("QUENNET_SCREENSHOTS");
    // The picture goes to the directory named by QUENNET_SCREENSHOTS if that is set, otherwise to
    // the test's own Root().
    shot = D().SaveWindowPng(box->GetHandle(), (keep ? std::string(keep) : Root()) + "/about.png");
    // The OK button has a name a script can press it by (`onform About OK`).
    if (auto* ok = dynamic_cast<TButton*>(box->FindComponent("OkButton"))) okCaption = ok->GetCaption();
    D().Key(VK_RETURN);  // the default button
  });
  auto editor = GetComponentEditor(edit, designer_.get());
  const int forms = Screen->GetCustomFormCount();
  editor->ExecuteVerb(0);
  EXPECT_EQ(caption, "About");
  EXPECT_EQ(product, "Quennet\x99 with grid support.");
  EXPECT_EQ(version, "Version 1.3");
  EXPECT_EQ(okCaption, "OK");
  EXPECT_TRUE(shot);
  EXPECT_EQ(Screen->GetCustomFormCount(), forms);  // freed after it closed
}

TEST_F(PackageTest, EscapeClosesTheAboutBoxAndItsAcceleratorsAreUnique) {
  ExpectEscapeClosesAbout("Quennetset", "TQuennet");
}

TEST_F(PackageTest, FormatPropertiesOfferTheSortedPresets) {
  packages_.LoadPackage("Quennetset");
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  TComponent* edit = designer_->CreateComponent(FindClass("TDBQuennet"));
  ASSERT_NE(edit, nullptr);
  std::vector<std::string> presets{"MM/DD/YY",    "MM/DD/YYYY",  "MMMM DD, YYYY", "MM/YY",   "MMM-YYYY",
                                   "DD-MMM-YY",   "DD-MMM-YYYY", "DD/MM/YY",      "YY/MM/DD"};
  // Plain byte order, which the inspector's list has to match: '-' sorts before '/', so DD-MMM-YY
  // comes before DD/MM/YY, and '/' sorts before letters, so MM/YY comes before MMM-YYYY.
  std::sort(presets.begin(), presets.end());
  for (const char* property : {"CustomDisplayFormat", "CustomEditFormat"}) {
    TInspectorRow row = Row(edit, property);
    EXPECT_EQ(row.EditorClass, "TCustomFormatProperty") << property;
    EXPECT_EQ(row.Values, presets) << property;
    EXPECT_TRUE(row.Attributes.Contains(paValueList) && row.Attributes.Contains(paSortList) &&
                row.Attributes.Contains(paMultiSelect));
  }
  // The values of a new edit, checked before anything is written, so that efCustom and dfCustom
  // below are known to be the result of setting the format strings.
  EXPECT_EQ(Row(edit, "EditFormat").Value, "efWindowsShort");
  EXPECT_EQ(Row(edit, "DisplayFormat").Value, "dfEditFormat");
  TObjectInspector inspector(designer_.get());
  inspector.Select({edit});
  // Only the format string is set; the edit itself has to switch EditFormat to efCustom. Row is
  // asked again afterwards because the earlier row holds the old value.
  inspector.SetValue("CustomEditFormat", "MMM-YYYY");
  EXPECT_EQ(Row(edit, "EditFormat").Value, "efCustom");
  inspector.SetValue("CustomDisplayFormat", "any free text");  // a free string all the same
  EXPECT_EQ(Row(edit, "CustomDisplayFormat").Value, "any free text");
  EXPECT_EQ(Row(edit, "DisplayFormat").Value, "dfCustom");
  // The grid parent's editors come with the package.
  EXPECT_EQ(Row(edit, "GridParent").EditorClass.empty(), false);
}

}  // namespace
