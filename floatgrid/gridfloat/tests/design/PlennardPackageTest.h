// The design-host tests every Plennard grid package shares: refused without Floatmere, its
// description, units, requirement and version, its one control with a 24 by 24 bitmap on the
// page "Plennard", the one "About..." verb showing a modal about box whose labels fit, the grid
// parent's Grid and Field lists, and a clean unload. The including test file defines, in an
// unnamed namespace before including it: kPackage, kClass, kDescription, kProduct, kVersion,
// kFileVersion and kUnits.
#pragma once
#include "PlennardDesignTest.h"

#include <classes/Component.h>
#include <classes/TypInfo.h>
#include <dbctrls/DBGrids.h>
#include <rtl/VersionInfo.h>
#include <vcl/StdCtrls.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// Adds no members; the separate class gives these tests their own suite name on top of the shared
// fixture's package manager and designer.
class PackageTest : public PlennardDesignTest {};

TEST_F(PackageTest, RefusedWithoutFloatmere) {
  // The package library is copied alone into an empty folder and loaded by a second manager that
  // searches only there. The fixture's packages_ searches the build folder, where
  // LoadsWithFloatmereAndPutsItsControlOnPlennard finds Floatmere, so it could not show the
  // refusal.
  const std::string alone = Root() + "/alone";
  std::filesystem::create_directories(alone);
  const std::string lib = std::string("lib") + kPackage + ".so";
  std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/" + lib, alone + "/" + lib);
  TPackageManager packages;
  packages.AddSearchPath(alone);
  try {
    packages.LoadPackage(kPackage);
    // Reached only when LoadPackage does not throw. The failure is not fatal, so the IsLoaded
    // check below still runs.
    ADD_FAILURE() << "loaded without Floatmere";
  } catch (const EPackageError& e) {
    EXPECT_EQ(e.GetMessage(), std::string("Package ") + kPackage + " requires package Floatmere, which cannot be found");
  }
  EXPECT_FALSE(packages.IsLoaded(kPackage));
}

TEST_F(PackageTest, LoadsWithFloatmereAndPutsItsControlOnPlennard) {
  ASSERT_EQ(packages_.LoadPackage(kPackage), kPackage);
  EXPECT_TRUE(packages_.IsLoaded("Floatmere"));
  TLoadedPackage package = Loaded(kPackage);
  EXPECT_EQ(package.Description, kDescription);
  EXPECT_EQ(package.Units, kUnits);
  EXPECT_EQ(package.Requires, std::vector<std::string>{"Floatmere"});
  TVersionInfo info;
  ASSERT_TRUE(GetFileVersionInfo(package.FileName, info));
  Word version[4] = {};
  info.GetFileVersion(version);
  // Both sides become vectors of four words so that a mismatch prints all the parts; kFileVersion
  // must therefore have at least four elements.
  EXPECT_EQ(std::vector<Word>(version, version + 4), std::vector<Word>(kFileVersion, kFileVersion + 4));
  std::vector<std::string> plennard;
  for (const TPaletteEntry& e : PaletteOf(kPackage)) {
    plennard.push_back(e.ComponentClass->ClassName());
    EXPECT_TRUE(e.HasBitmap);
    EXPECT_EQ(e.BitmapWidth, 24);
    EXPECT_EQ(e.BitmapHeight, 24);
  }
  // Comparing the whole list proves that the package adds exactly one entry to the page and that
  // it is kClass.
  EXPECT_EQ(plennard, std::vector<std::string>{kClass});
  packages_.UnloadPackage(kPackage);
  // GetClass returns null for an unknown name, so this shows that unloading also took the class
  // registration away.
  EXPECT_EQ(GetClass(kClass), nullptr);
}

TEST_F(PackageTest, TheAboutVerbShowsAModalBoxWithFittingLabels) {
  packages_.LoadPackage(kPackage);
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  TComponent* control = designer_->CreateComponent(FindClass(kClass));
  ASSERT_NE(control, nullptr);
  auto editor = GetComponentEditor(control, designer_.get());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetVerbCount(), 1);
  EXPECT_EQ(editor->GetVerb(0), "About...");
  // An index past the single verb must still give the same text, so GetVerb may not depend on its
  // argument.
  EXPECT_EQ(editor->GetVerb(5), "About...");
  std::string product, version, caption;
  bool modal = false, shot = false;
  std::vector<std::string> misfits;
  // Queued before ExecuteVerb, because that call returns only when the modal box closes. The
  // script reads the box while it is open, then presses Return to end it. An ASSERT in here leaves
  // only the lambda, not the test.
  WhenIdle([&] {
    TCustomForm* box = Screen->GetActiveCustomForm();
    ASSERT_NE(box, nullptr);
    caption = box->GetCaption();
    modal = box->GetFormState().Contains(fsModal);
    auto* productLabel = dynamic_cast<TLabel*>(box->FindComponent("ProductName"));
    auto* versionLabel = dynamic_cast<TLabel*>(box->FindComponent("Version"));
    ASSERT_TRUE(productLabel && versionLabel);
    EXPECT_TRUE(productLabel->GetFont()->GetStyle().Contains(fsBold));
    EXPECT_TRUE(versionLabel->GetFont()->GetStyle().Contains(fsBold));
    product = productLabel->GetCaption();
    version = versionLabel->GetCaption();
    // Every label is as wide as its text and stays inside its parent.
    for (int i = 0; i < box->GetComponentCount(); ++i)
      if (auto* label = dynamic_cast<TLabel*>(box->GetComponents(i))) {
        // The label's font is assigned to the canvas before measuring, since the text width
        // depends on it. A label 80 wide with a text of 85 is a misfit, and so is one at left 200
        // and 120 wide in a parent 300 wide, because 320 exceeds 300.
        TCanvas* canvas = label->GetCanvas();
        canvas->GetFont()->Assign(label->GetFont());
        if (label->GetWidth() < canvas->TextWidth(label->GetCaption()) ||
            label->GetLeft() + label->GetWidth() > label->GetParent()->GetClientWidth())
          misfits.push_back(label->GetCaption());
      }
    // With PLENNARD_SCREENSHOTS set, the picture is written to that folder; otherwise it goes to
    // the test's own root.
    const char* keep = std::getenv("PLENNARD_SCREENSHOTS");
    shot = D().SaveWindowPng(box->GetHandle(), (keep ? std::string(keep) : Root()) + "/" + kPackage + "-about.png");
    D().Key(VK_RETURN);  // the default button
  });
  // Taken before the box exists, so an equal count at the end means the box was freed and not just
  // hidden.
  const int forms = Screen->GetCustomFormCount();
  editor->ExecuteVerb(0);
  EXPECT_EQ(caption, "About");
  EXPECT_TRUE(modal);
  EXPECT_EQ(product, kProduct);
  EXPECT_EQ(version, kVersion);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(misfits.empty()) << misfits.front();
  EXPECT_TRUE(shot);
  EXPECT_EQ(Screen->GetCustomFormCount(), forms);
}

TEST_F(PackageTest, EscapeClosesTheAboutBoxAndItsAcceleratorsAreUnique) {
  ExpectEscapeClosesAbout(kPackage, kClass);
}

TEST_F(PackageTest, GridAndFieldOfferTheFormsGridsAndFields) {
  const std::string file = Root() + "/parts.sqlite";
  // Error output is merged into the result, so an empty string means that sqlite3 created the
  // table without complaint.
  ASSERT_EQ(testing_support::RunCommand("sqlite3 '" + file + "' 'CREATE TABLE Part(Code VARCHAR(4), Photo GRAPHIC, Stocked BOOLEAN);' 2>&1"), "");
  packages_.LoadPackage(kPackage);
  designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  auto* grid = dynamic_cast<TDBGrid*>(designer_->CreateComponent(TDBGrid::StaticClass(), "DBGrid1"));
  auto* source = dynamic_cast<TDataSource*>(designer_->CreateComponent(TDataSource::StaticClass(), "DataSource1"));
  ASSERT_TRUE(grid && source);
  TTable table(nullptr);
  table.SetDatabaseName(file);
  table.SetTableName("Part");
  table.Open();
  source->SetDataSet(&table);
  grid->SetDataSource(source);
  TComponent* control = designer_->CreateComponent(FindClass(kClass));
  TObjectInspector inspector(designer_.get());
  inspector.Select({control});
  auto sub = [&](const std::string& name) {
    // Asks for the expanded rows; Grid and Field are found at level 1, below the GridParent
    // property.
    for (const TInspectorRow& r : inspector.Rows(true))
      if (r.Level == 1 && r.Name == name) return r;
    ADD_FAILURE() << "no row " << name;
    return TInspectorRow{};
  };
  EXPECT_EQ(sub("Grid").Values, std::vector<std::string>{"DBGrid1"});
  // Set through type information, as this header knows the control only by its class name.
  SetObjectProp(GetObjectProp(control, "GridParent"), "Grid", grid);
  // Selected again after the grid is set, so that the Field row offers the columns of that grid's
  // dataset.
  inspector.Select({control});
  EXPECT_EQ(sub("Field").Values, (std::vector<std::string>{"Code", "Photo", "Stocked"}));
  table.Close();
}

}  // namespace
