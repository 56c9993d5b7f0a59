// The small dialogs of Mirelle: pen, brush, and the rename input.
#pragma once
#include <vcl/Forms.h>

class TShape;
class TEdit;
class TComboBox;
class TButton;
class TLabel;
class TUpDown;

// "Select Pen": colour sample with "Select...", width with an up-down (from 0), style list.
class TfrmPen : public TForm {
  DECLARE_CLASS(TfrmPen, TForm)
public:
  explicit TfrmPen(TComponent* owner);
  TShape* shColor = nullptr;
  TEdit* edWidth = nullptr;
  TUpDown* udWidth = nullptr;
  TComboBox* cbStyle = nullptr;
  void ColorSelectClick(TObject* sender);
};

// "Select Brush": colour sample with "Select..." and the brush style list.
class TfrmBrush : public TForm {
  DECLARE_CLASS(TfrmBrush, TForm)
public:
  explicit TfrmBrush(TComponent* owner);
  TShape* shColor = nullptr;
  TComboBox* cbStyle = nullptr;
  void ColorSelectClick(TObject* sender);
};

// "Rename Vertex Style Item": a label set by the caller and the new name.
class TInputDlg : public TForm {
  DECLARE_CLASS(TInputDlg, TForm)
public:
  explicit TInputDlg(TComponent* owner);
  TLabel* lblPrompt = nullptr;
  TEdit* edNewName = nullptr;
};

extern TfrmPen* frmPen;
extern TfrmBrush* frmBrush;
extern TInputDlg* InputDlg;
// The sample colour chosen through the main form's colour dialog (solid colours only).
bool PickColor(TShape* sample);
