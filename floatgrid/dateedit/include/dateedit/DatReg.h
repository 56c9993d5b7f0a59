// Design-time registration of the date edits: the palette page "Plennard", an "About..." verb,
// and a drop-down list of preset formats for CustomEditFormat and CustomDisplayFormat.
#pragma once
#include <gridfloat/GridSrcEditors.h>

class TDateEditAboutBoxEditor : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override;
  std::string GetVerb(int index) override;
  void ExecuteVerb(int index) override;
};

// The preset formats; the property stays a free string.
class TCustomFormatProperty : public TDBStringProperty {
public:
  using TDBStringProperty::TDBStringProperty;
  void GetValueList(TStrings* List) override;
};
