// The package's exports for the IDE's design host and its design-time editors.
#include <mendwell/Rebdlg.h>
#include <mendwell/TRepDlg.h>
#include <mendwell/Vantrel.h>
#include <mendwell/VantrelIdx.h>
#include <mendwell/Vantrel_int.h>
#include <mendwell/Verdlg.h>

#include <db/DBTables.h>
#include <ide/Packages.h>
#include <rtl/StringList.h>
#include <vcl/Dialogs.h>

#include <memory>

int TVantrelComponentEditor::GetVerbCount() { return 1; }

// Index 0 is the sole verb, so this, GetVerbCount and ExecuteVerb must change together when one is
// added.
std::string TVantrelComponentEditor::GetVerb(int index) { return index == 0 ? "Component Info" : std::string(); }

// The cast yields null for a component of another class, and the text is then empty.
std::string TVantrelComponentEditor::InfoText() {
  auto* v = dynamic_cast<TVantrel*>(GetComponent());
  if (!v) return {};
  return "TUTIL32.DLL Version " + v->GetVersionTU() + "\n\r" + "        BDE Version " + v->GetVersionBDE();
}

void TVantrelComponentEditor::ExecuteVerb(int index) {
  if (index != 0) return;
  MessageDlg(InfoText(), mtInformation, TMsgDlgButtons{mbOK}, 0);
}

// paValueList makes the inspector offer the names that GetValues supplies, paSortList leaves their
// sorting to it, and paMultiSelect keeps the property editable with several components selected.
TPropertyAttributes TDBStringProperty::GetAttributes() { return TPropertyAttributes{paValueList, paSortList, paMultiSelect}; }

// Descendants override only GetValueList; the temporary list is filled there, handed on name by
// name, and freed even if proc throws.
void TDBStringProperty::GetValues(const TGetStrProc& proc) {
  auto list = std::make_unique<TStringList>();
  GetValueList(list.get());
  for (Integer i = 0; i < list->GetCount(); ++i) proc(list->GetStrings(i));
}

// Without a session the list stays empty and the drop-down offers nothing.
void TDatabaseNameProperty::GetValueList(TStrings* list) {
  if (Session) Session->GetDatabaseNames(list);
}

namespace {
const TPackageUnit kUnits[] = {{"Verdlg", nullptr, nullptr},  {"Rebdlg", nullptr, nullptr},
                               {"Vantrel", nullptr, nullptr}, {"Trepform", nullptr, nullptr},
                               {"TRepDlg", nullptr, nullptr}, {"VantrelIdx", nullptr, nullptr},
                               {"Vantrel_int", nullptr, nullptr}};
}  // namespace

// The class library's run-time packages are the platform layers this library links, so the
// package names no packages to load before it.
extern "C" const TPackageInfo* PackageInfo() {
  // Static, so the returned pointer stays valid after the call. The count comes from the array's
  // size, seven rows now, and follows when a unit is added.
  static const TPackageInfo info{"Vantrel Component Set Package", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  RegisterComponents("Palvrin", {TVantrel::StaticClass(), TRepairDialog::StaticClass(), TVerifyDlg::StaticClass(),
                                 TRebuildDlg::StaticClass(), TIdxUtl::StaticClass()});
  // Bound to TVantrel alone, the class InfoText casts to.
  RegisterComponentEditor<TVantrelComponentEditor>(TVantrel::StaticClass());
  // The editor is chosen by type, class and property name together, so the quoted names must match
  // the published ones; after a rename the property would lose its list of databases.
  RegisterPropertyEditor<TDatabaseNameProperty>(TypeInfo<std::string>(), TRepairDialog::StaticClass(), "SourceDBName");
  RegisterPropertyEditor<TDatabaseNameProperty>(TypeInfo<std::string>(), TRepairDialog::StaticClass(), "BorrowDBName");
}
