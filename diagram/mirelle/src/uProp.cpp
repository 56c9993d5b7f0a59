// The Class Properties dialog.
#include <mirelle/uProp.h>

#include <classes/Published.h>
#include <vcl/ComboBox.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>

#include <cmath>

// Lets the user give each property row a type through one combo box that is moved over the clicked
// row. The box's top is the only record of the row it belongs to, so TypeChange works the row out
// from it.
TfrmProperties* frmProperties = nullptr;

IMPLEMENT_CLASS(TfrmProperties) {
  PublishedMethod("GridClick", &TfrmProperties::GridClick);
  PublishedMethod("TypeChange", &TfrmProperties::TypeChange);
  PublishedMethod("OKClick", &TfrmProperties::OKClick);
}

TfrmProperties::TfrmProperties(TComponent* owner) : TForm(owner) {
  InitForm();
  grdProperty = dynamic_cast<TStringGrid*>(FindComponent("grdProperty"));
  cbType = dynamic_cast<TComboBox*>(FindComponent("cbType"));
  btnOK = dynamic_cast<TButton*>(FindComponent("btnOK"));
}

// Rounding absorbs small offsets: a top of 82 gives row 3, and 85 gives 3.125, still row 3.
int TfrmProperties::RowOfTypeTop(int top) { return int(std::lround((top - 10) / 24.0)); }

void TfrmProperties::GridClick(TObject*) {
  int row = grdProperty->GetRow();
  if (row == 0) {
    cbType->SetVisible(false);
    return;
  }
  cbType->SetTop(TypeTopOf(row));
  // A cell whose text is not in the list gives -1, so the box shows no choice.
  cbType->SetItemIndex(cbType->GetItems()->IndexOf(grdProperty->GetCells(1, row)));
  cbType->SetVisible(true);
}

void TfrmProperties::TypeChange(TObject*) {
  int row = RowOfTypeTop(cbType->GetTop());
  if (row > 0 && row < grdProperty->GetRowCount()) grdProperty->SetCells(1, row, cbType->GetText());
}

void TfrmProperties::OKClick(TObject*) { SetModalResult(mrOk); }
