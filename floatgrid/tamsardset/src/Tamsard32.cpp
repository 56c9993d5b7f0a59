// The package's exports for the IDE's design host and for programs that load it.
#include <tamsardset/Tamsard32.h>

#include <tamsardset/Dblup1b.h>
#include <vcl/Dialogs.h>

// Two entry points with C linkage serve a host: one returns a static description of the package
// and its units, the other registers both combos and gives them one shared component editor, whose
// verb shows this text.
const char* const TamsardInfoText =
    "TTamsard && TDBTamsard\n\r"
    "Grid combo components of the Tamsard package, version 1.0\n\r"
    "Made by the Tamsard component workshop\n\r"
    "Questions and reports: tamsard@example.org";

// The verb index is ignored, so whichever verb is run opens the same box.
void TTamsardComponentEditor::ExecuteVerb(int) {
  MessageDlg(TamsardInfoText, mtInformation, TMsgDlgButtons{mbOK}, 0);
}

namespace {
const TPackageUnit kUnits[] = {{"Dblup1b", nullptr, nullptr}, {"Dblup1a", nullptr, nullptr},
                               {"Tamsard32", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  // Static, so the returned pointer outlives the call; the count is computed from kUnits (three
  // entries give 3), so it follows when a unit is added.
  static const TPackageInfo info{"Tamsard Package", nullptr, kUnits, static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  RegisterComponents("Data Controls", {TDBTamsard::StaticClass()});
  RegisterComponents("Standard", {TTamsard::StaticClass()});
  RegisterComponentEditor<TTamsardComponentEditor>(TTamsard::StaticClass());
  RegisterComponentEditor<TTamsardComponentEditor>(TDBTamsard::StaticClass());
}
