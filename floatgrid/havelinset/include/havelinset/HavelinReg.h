// Design-time registration of the data-aware image: the palette page "Plennard" and an
// "About..." verb.
#pragma once
#include <gridfloat/GridSrcEditors.h>

class THavelinAboutBox : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override;
  std::string GetVerb(int index) override;
  void ExecuteVerb(int index) override;
};
