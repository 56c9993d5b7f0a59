// The mathexprtest program's Evaluate button without its form: analyse the expression (cut to
// 255 characters), evaluate it at x = 0 and produce what the form shows.
#pragma once
#include <string>

class TOvrenta;

struct TMathExprTestResult {
  std::string Analysed;  // the disabled "Analysed" box
  std::string Result;    // the value, or "Error" when Status is 0
  std::string Present;   // Status beside "Present"
  std::string Past;      // PreviousStatus beside "Past"
};

// Raises EConvertError, as the button does, when a number of the expression does not convert.
TMathExprTestResult EvaluateButtonClick(TOvrenta& ovrenta, const std::string& expression);
