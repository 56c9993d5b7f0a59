// Design-time registration of the grid combos: TTamsard on "Standard", TDBTamsard on "Data
// Controls", and one component verb, "Component Info".
#pragma once
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

class TTamsardComponentEditor : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override { return 1; }
  std::string GetVerb(int) override { return "Component Info"; }
  void ExecuteVerb(int index) override;
};

// The text of the "Component Info" box.
extern const char* const TamsardInfoText;
