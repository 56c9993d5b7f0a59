// The mathexprtest form. The component is made when the form is created and, owned by it, freed with it;
// its missing-parenthesis warning is shown in an error box.
#include <mathexpr/MathExprForm.h>
#include <mathexpr/MathExprTest.h>
#include <mathexpr/Ovrenta.h>

#include <classes/Published.h>
#include <vcl/Dialogs.h>
#include <vcl/StdCtrls.h>

TOvrentaTestForm::TOvrentaTestForm(TComponent* owner) : TForm(owner) {
  InitForm();
  ExpressionEdit = dynamic_cast<TEdit*>(FindComponent("ExpressionEdit"));
  AnalysedEdit = dynamic_cast<TEdit*>(FindComponent("AnalysedEdit"));
  ResultEdit = dynamic_cast<TEdit*>(FindComponent("ResultEdit"));
  EvaluateButton = dynamic_cast<TButton*>(FindComponent("EvaluateButton"));
  PresentValue = dynamic_cast<TLabel*>(FindComponent("PresentValue"));
  PastValue = dynamic_cast<TLabel*>(FindComponent("PastValue"));
  FormCreate(this);
}

void TOvrentaTestForm::RegisterFormClasses() {
  RegisterClasses({TOvrentaTestForm::StaticClass(), TEdit::StaticClass(), TLabel::StaticClass(),
                   TButton::StaticClass(), TGroupBox::StaticClass()});
}

void TOvrentaTestForm::FormCreate(TObject*) {
  if (Ovrenta) return;
  Ovrenta = new TOvrenta(this);  // owned by the form, so freed with it
  Ovrenta->OnShowMessage = [](const std::string& message) { MessageDlg(message, mtError, TMsgDlgButtons{mbOK}, 0); };
}

void TOvrentaTestForm::EvaluateClick(TObject*) {
  if (!Ovrenta || !ExpressionEdit) return;
  TMathExprTestResult r = EvaluateButtonClick(*Ovrenta, ExpressionEdit->GetText());
  AnalysedEdit->SetText(r.Analysed);
  ResultEdit->SetText(r.Result);
  PresentValue->SetCaption(r.Present);
  PastValue->SetCaption(r.Past);
}

IMPLEMENT_CLASS(TOvrentaTestForm) {
  PublishedMethod("FormCreate", &TOvrentaTestForm::FormCreate);
  PublishedMethod("EvaluateClick", &TOvrentaTestForm::EvaluateClick);
}
