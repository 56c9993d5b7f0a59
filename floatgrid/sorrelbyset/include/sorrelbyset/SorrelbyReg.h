// Design-time registration of the grid check box: the palette page "Plennard" and an
// "About..." verb.
#pragma once
#include <gridfloat/GridSrcEditors.h>

class TSorrelbyAboutBoxEditor : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override;
  std::string GetVerb(int index) override;
  void ExecuteVerb(int index) override;
};
