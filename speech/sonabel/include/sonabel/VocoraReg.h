// The speech components at design time: the component editor of TTTS and TSR, the
// drop-down and dialog editors of AudioDeviceID and ModeName, and the rules editor of TGrammar.
#pragma once
#include <ide/DsgnIntf.h>

class TStrings;

class SpeechComponentEditor : public TDefaultEditor {
public:
  using TDefaultEditor::TDefaultEditor;
  void ExecuteVerb(int index) override;
  std::string GetVerb(int index) override;
  int GetVerbCount() override;
};

class TAudioDeviceIDProperty : public TIntegerProperty {
public:
  using TIntegerProperty::TIntegerProperty;
  void Edit() override;
  TPropertyAttributes GetAttributes() override;
  void GetValues(const TGetStrProc& proc) override;
  std::string GetValue() override;
  void SetValue(const std::string& value) override;
  virtual void GetValueList(TStrings* list);
};

class TModeInfoProperty : public TStringProperty {
public:
  using TStringProperty::TStringProperty;
  void Edit() override;
  TPropertyAttributes GetAttributes() override;
  void GetValues(const TGetStrProc& proc) override;
  virtual void GetValueList(TStrings* list);
};

class TRulesListProperty : public TClassProperty {
public:
  using TClassProperty::TClassProperty;
  void Edit() override;
  TPropertyAttributes GetAttributes() override;
};
