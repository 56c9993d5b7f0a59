// TOvrenta: evaluates a formula in one variable x as a person types it: implicit
// multiplication ("2x", "3(x+1)"), function names without parentheses ("sin x"), absolute-value
// bars, square brackets and the superscripts ² and ³ (Windows-1252 codes 178 and 179).
//
// Analyse rewrites the typed text once into a normal form of one-letter tokens with explicit
// parentheses; Evaluate computes that form for any x. Evaluate never raises for a floating-point
// fault: an invalid operation gives 0 and a division by zero, overflow or underflow gives 1
// for that one operation, Status becomes 0 and the evaluation goes on. An underflow is a
// fault only when the result is lost entirely (rounded to zero); a result that is merely
// subnormal is kept, Status stays 1. A number that does not convert raises EConvertError.
#pragma once
#include <classes/Component.h>

#include <functional>
#include <string>
#include <vector>

class TOvrenta : public TComponent {
  DECLARE_CLASS(TOvrenta, TComponent)
public:
  explicit TOvrenta(TComponent* owner);
  ~TOvrenta() override;

  void Analyse(const std::string& source, std::string& analysed);
  Extended Evaluate(const std::string& analysed, Extended x);

  // 1 after a clean evaluation, 0 when a floating-point fault was caught.
  int Status = 1;
  int PreviousStatus = 0;

  // Shows Analyse's warning about unbalanced brackets (an error box with an OK button in a
  // program). Without one the text is only kept in LastMessage.
  std::function<void(const std::string&)> OnShowMessage;
  std::string LastMessage;

private:
  struct Entry {
    Extended Priority;
    char Op;
    Extended Value;
  };
  void Push(char op, Extended factor);
  void Reduce();
  Extended Apply(char op, Extended left, Extended right);

  Extended level_ = 1, operand_ = 0, acc_ = 0, curPri_ = 0, pendPri_ = 0;
  char curOp_ = '*', pendOp_ = '*';
  std::vector<Entry> stack_;
  std::string number_;
};

namespace mathexpr::detail {
// The Stern-Brocot fraction nearest to f (0 <= f < 1) with a denominator up to 1000.
void NearestFraction(Extended f, long& numerator, long& denominator);
}  // namespace mathexpr::detail
