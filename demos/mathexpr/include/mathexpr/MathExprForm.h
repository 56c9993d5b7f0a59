// The mathexprtest program's form: an expression box, the analysed text, the result and the
// two status values of the last evaluation.
#pragma once
#include <vcl/Forms.h>

class TOvrenta;
class TEdit;
class TLabel;
class TButton;
class TGroupBox;

class TOvrentaTestForm : public TForm {
  DECLARE_CLASS(TOvrentaTestForm, TForm)
public:
  explicit TOvrentaTestForm(TComponent* owner);
  // Registers the classes of the form's controls for reading the form resource.
  static void RegisterFormClasses();

  TEdit* ExpressionEdit = nullptr;
  TEdit* AnalysedEdit = nullptr;
  TEdit* ResultEdit = nullptr;
  TButton* EvaluateButton = nullptr;
  TLabel* PresentValue = nullptr;
  TLabel* PastValue = nullptr;
  TOvrenta* Ovrenta = nullptr;

  void FormCreate(TObject* sender);
  void EvaluateClick(TObject* sender);
};
