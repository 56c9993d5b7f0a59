// The components of the style editor as a design-time package: the flat toolbar button, the
// caption decoration and the project-version component on the palette page "Quazel", with the
// button's about entry.
#include <diagram/Project.h>
#include <diagram/explbtn.h>
#include <diagram/kvForm.h>

#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

// The About entry of TOfficeButton: shows the component's version box.
class TAboutOffButtonProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override { return TPropertyAttributes{paDialog, paMultiSelect, paReadOnly}; }
  std::string GetValue() override { return "(about)"; }
  void Edit() override {
    Application->MessageBox("TOfficeButton: a flat toolbar button, by the Quazel component authors.",
                            "TOfficeButton component version 2.6", MB_OK | MB_ICONINFORMATION);
  }
};

namespace {
const TPackageUnit kUnits[] = {{"explbtn", nullptr, nullptr}, {"kvForm", nullptr, nullptr}, {"Project", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Quazel editor components", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  RegisterComponents("Quazel", {TOfficeButton::StaticClass(), TkvForm::StaticClass(), TProject::StaticClass()});
  RegisterPropertyEditor<TAboutOffButtonProperty>(TypeInfo<std::string>(), TOfficeButton::StaticClass(), "About");
}
