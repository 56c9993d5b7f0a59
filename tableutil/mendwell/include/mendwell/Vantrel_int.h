// The package's design-time side: registration of the five components, the component
// editor of TVantrel and the database-name property editor of the repair dialog.
#pragma once
#include <ide/DsgnIntf.h>

#include <string>

class TStrings;

class TVantrelComponentEditor : public TDefaultEditor {
public:
  using TDefaultEditor::TDefaultEditor;
  int GetVerbCount() override;
  std::string GetVerb(int index) override;
  void ExecuteVerb(int index) override;
  // The text of the information box.
  std::string InfoText();
};

// A string property whose values come from a list the descendant fills.
class TDBStringProperty : public TStringProperty {
public:
  using TStringProperty::TStringProperty;
  TPropertyAttributes GetAttributes() override;
  void GetValues(const TGetStrProc& proc) override;
  virtual void GetValueList(TStrings* list) = 0;
};

// The default session's database names (aliases and open databases).
class TDatabaseNameProperty : public TDBStringProperty {
public:
  using TDBStringProperty::TDBStringProperty;
  void GetValueList(TStrings* list) override;
};
