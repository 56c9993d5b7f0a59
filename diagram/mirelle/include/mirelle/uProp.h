// The Class Properties dialog: a two-column grid of property names and types; clicking a row
// places the type list over its type cell, and choosing a type writes it into that row.
#pragma once
#include <vcl/Forms.h>

class TStringGrid;
class TComboBox;
class TButton;

class TfrmProperties : public TForm {
  DECLARE_CLASS(TfrmProperties, TForm)
public:
  explicit TfrmProperties(TComponent* owner);

  TStringGrid* grdProperty = nullptr;
  TComboBox* cbType = nullptr;
  TButton* btnOK = nullptr;

  void GridClick(TObject* sender);
  void TypeChange(TObject* sender);
  void OKClick(TObject* sender);

  // The type list's top for a grid row, and back (the row it was placed on).
  static int TypeTopOf(int row) { return 10 + 24 * row; }
  static int RowOfTypeTop(int top);
};

extern TfrmProperties* frmProperties;
