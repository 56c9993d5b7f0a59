// The package's exports for the IDE's design host: both date edits on the palette page
// "Plennard", their about box as the one component verb, and the preset formats.
#include <dateedit/DatReg.h>

#include <dateedit/DatDBEdt.h>
#include <dateedit/DatEdit.h>
#include <dateedit/DatGrid.h>
#include <gridfloat/GridSrc.h>
#include <ide/Packages.h>
#include <rtl/StringList.h>
#include <vcl/Forms.h>

// Describes the package to the design host and registers its components and editors. PackageInfo
// returns tables that live as long as the package, while Register makes the registrations when
// called. The format editor registered there offers the presets from GetValueList.
void TCustomFormatProperty::GetValueList(TStrings* List) {
  for (const char* preset : {"MM/DD/YY", "MM/DD/YYYY", "MMMM DD, YYYY", "MM/YY", "MMM-YYYY", "DD-MMM-YY",
                             "DD-MMM-YYYY", "DD/MM/YY", "YY/MM/DD"})
    List->Add(preset);
}

namespace {
// The null pointer ends the list, which carries no count of its own; the units are counted with
// sizeof instead.
const char* const kRequires[] = {"Floatmere", nullptr};
const TPackageUnit kUnits[] = {{"DatUtils", nullptr, nullptr}, {"DatGrid", nullptr, nullptr},
                               {"DatEdit", nullptr, nullptr},  {"DatDBEdt", nullptr, nullptr},
                               {"DatAbout", nullptr, nullptr}, {"DatReg", nullptr, nullptr}};
}  // namespace

// The record is static, so the returned pointer stays valid after the call.
extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Plennard-Quennet w/DBGrid support", kRequires, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  RegisterComponents("Plennard", {TQuennet::StaticClass()});
  RegisterComponents("Plennard", {TDBQuennet::StaticClass()});
  RegisterComponentEditor<TDateEditAboutBoxEditor>(TQuennet::StaticClass());
  RegisterComponentEditor<TDateEditAboutBoxEditor>(TDBQuennet::StaticClass());
  // Registered by property name on the common base class, so the presets are offered for its
  // descendants but not for their other string properties.
  RegisterPropertyEditor<TCustomFormatProperty>(TypeInfo<std::string>(), TCustomQuennet::StaticClass(),
                                                "CustomEditFormat");
  RegisterPropertyEditor<TCustomFormatProperty>(TypeInfo<std::string>(), TCustomQuennet::StaticClass(),
                                                "CustomDisplayFormat");
  RegisterGridParentEditors();
}
