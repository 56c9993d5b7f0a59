// The mathexprtest program's Evaluate button.
#include <mathexpr/MathExprTest.h>
#include <mathexpr/Ovrenta.h>

#include <rtl/Strings.h>

// Passes Analyse's output to Evaluate, then reads Status and PreviousStatus; Evaluate sets both
// afresh on entry, so they mean nothing for this expression before it.
TMathExprTestResult EvaluateButtonClick(TOvrenta& ovrenta, const std::string& expression) {
  TMathExprTestResult r;
  ovrenta.Analyse(expression.substr(0, 255), r.Analysed);
  Extended value = ovrenta.Evaluate(r.Analysed, 0);
  r.Result = ovrenta.Status == 0 ? std::string("Error") : FloatToStr(value);
  r.Present = IntToStr(ovrenta.Status);
  r.Past = IntToStr(ovrenta.PreviousStatus);
  return r;
}
