// The data-class generation dialog.
#include <mirelle/DataClassGen.h>
#include <mirelle/uGenerat.h>
#include <mirelle/uProp.h>

#include <classes/Published.h>
#include <diagram/QZStyles.h>
#include <vcl/Dialogs.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>
#include <win/Windows.h>

// Turns a vertex style into data class source shown in a memo. The caller sets the style before
// showing the dialog, since FormShow proposes a class name from it. Generating writes the header,
// lets the user choose types in the Class Properties grid, and then adds the body from that grid;
// saving writes the memo as it stands.
TfrmGenerate* frmGenerate = nullptr;

IMPLEMENT_CLASS(TfrmGenerate) {
  PublishedMethod("FormShow", &TfrmGenerate::FormShow);
  PublishedMethod("GenerateClick", &TfrmGenerate::GenerateClick);
  PublishedMethod("SaveClick", &TfrmGenerate::SaveClick);
  PublishedMethod("CloseClick", &TfrmGenerate::CloseClick);
}

TfrmGenerate::TfrmGenerate(TComponent* owner) : TForm(owner) {
  InitForm();
  edClassname = dynamic_cast<TEdit*>(FindComponent("edClassname"));
  mSource = dynamic_cast<TMemo*>(FindComponent("mSource"));
  btnGenerate = dynamic_cast<TButton*>(FindComponent("btnGenerate"));
  btnSave = dynamic_cast<TButton*>(FindComponent("btnSave"));
  btnClose = dynamic_cast<TButton*>(FindComponent("btnClose"));
  SD = dynamic_cast<TSaveDialog*>(FindComponent("SD"));
}

// A style named Person proposes TPersonData; without a style the field is left alone.
void TfrmGenerate::FormShow(TObject*) {
  if (style_) edClassname->SetText("T" + style_->Name + "Data");
}

void TfrmGenerate::GenerateClick(TObject*) {
  std::string c = edClassname->GetText();
  if (c.empty()) {
    Application->MessageBox("Please enter a classname for the data class", "Warning", MB_OK | MB_ICONWARNING);
    if (edClassname->CanFocus()) edClassname->SetFocus();
    return;
  }
  TStrings* lines = mSource->GetLines();
  lines->BeginUpdate();
  lines->Clear();
  AddDataClassHeader(lines, c);
  lines->EndUpdate();

  // The grid keeps the types of rows that already existed; a style without data items leaves
  // only the header row, so the class gets no properties.
  TStringGrid* grid = frmProperties->grdProperty;
  grid->SetCells(0, 0, "Property");
  grid->SetCells(1, 0, "Data Type");
  int n = style_ ? int(style_->DataItems.size()) : 0;
  for (int i = 0; i < n; ++i) {
    // Row 0 holds the titles, so item i sits in row i + 1 and needs i + 2 rows: three items end
    // with four rows.
    grid->SetRowCount(i + 2);
    grid->SetCells(0, i + 1, style_->DataItems[size_t(i)]->Name);
  }
  if (n == 0) grid->SetRowCount(1);
  if (grid->GetRowCount() > 1) grid->SetFixedRows(1);
  frmProperties->ShowModal();

  std::vector<TDataClassRow> rows;
  // The rows are read however the dialog was closed, because its modal result is not looked at.
  for (int r = 1; r < grid->GetRowCount(); ++r) rows.emplace_back(grid->GetCells(0, r), grid->GetCells(1, r));
  lines->BeginUpdate();
  AddDataClassBody(lines, c, rows);
  lines->EndUpdate();
}

void TfrmGenerate::SaveClick(TObject*) {
  if (SD->Execute()) mSource->GetLines()->SaveToFile(SD->GetFileName());
}

void TfrmGenerate::CloseClick(TObject*) { SetModalResult(mrCancel); }
