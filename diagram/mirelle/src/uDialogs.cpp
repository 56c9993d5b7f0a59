// Mirelle's pen, brush and rename dialogs.
#include <mirelle/uDialogs.h>
#include <mirelle/uStylEdt.h>

#include <classes/Published.h>
#include <gdi/Graphics.h>
#include <vcl/ComboBox.h>
#include <vcl/Dialogs.h>
#include <vcl/StdComCtrls.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

// Three modal dialogs that keep no results of their own: the main form fills their controls, shows
// them and reads the controls back after OK. Each constructor loads its form and then looks its
// controls up by name. The colour buttons of the pen and brush dialogs share PickColor.
TfrmPen* frmPen = nullptr;
TfrmBrush* frmBrush = nullptr;
TInputDlg* InputDlg = nullptr;

IMPLEMENT_CLASS(TfrmPen) { PublishedMethod("ColorSelectClick", &TfrmPen::ColorSelectClick); }
IMPLEMENT_CLASS(TfrmBrush) { PublishedMethod("ColorSelectClick", &TfrmBrush::ColorSelectClick); }
IMPLEMENT_CLASS(TInputDlg) {}

// Gives false, with the sample unchanged, when there is no main form or colour dialog yet or the
// user cancels.
bool PickColor(TShape* sample) {
  TColorDialog* dialog = frmMain ? frmMain->ColorDialog : nullptr;
  if (!dialog) return false;
  dialog->SetColor(sample->GetBrush()->GetColor());
  if (!dialog->Execute()) return false;
  sample->GetBrush()->SetColor(dialog->GetColor());
  return true;
}

TfrmPen::TfrmPen(TComponent* owner) : TForm(owner) {
  InitForm();
  // A component that is missing or of another class leaves a null pointer here.
  shColor = dynamic_cast<TShape*>(FindComponent("shColor"));
  edWidth = dynamic_cast<TEdit*>(FindComponent("edWidth"));
  udWidth = dynamic_cast<TUpDown*>(FindComponent("udWidth"));
  cbStyle = dynamic_cast<TComboBox*>(FindComponent("cbStyle"));
}
void TfrmPen::ColorSelectClick(TObject*) { PickColor(shColor); }

TfrmBrush::TfrmBrush(TComponent* owner) : TForm(owner) {
  InitForm();
  shColor = dynamic_cast<TShape*>(FindComponent("shColor"));
  cbStyle = dynamic_cast<TComboBox*>(FindComponent("cbStyle"));
}
void TfrmBrush::ColorSelectClick(TObject*) { PickColor(shColor); }

TInputDlg::TInputDlg(TComponent* owner) : TForm(owner) {
  InitForm();
  lblPrompt = dynamic_cast<TLabel*>(FindComponent("lblPrompt"));
  edNewName = dynamic_cast<TEdit*>(FindComponent("edNewName"));
}
