// The exceptions of the source-search engine. They never leave the search thread: it turns
// them into the error text of its final report.
#pragma once
#include <rtl/Exceptions.h>

RTL_DECLARE_EXCEPTION(ESearchEngineError, Exception)
RTL_DECLARE_EXCEPTION(ESearchStringError, ESearchEngineError)
RTL_DECLARE_EXCEPTION(ENullSearchString, ESearchStringError)
RTL_DECLARE_EXCEPTION(EFileError, ESearchEngineError)
RTL_DECLARE_EXCEPTION(ENoFilesFound, EFileError)
RTL_DECLARE_EXCEPTION(EInvalidFileSpec, EFileError)

// A search text that does not compile; the message is "Invalid expression: " + argument.
class EInvalidExpression : public ESearchStringError {
public:
  explicit EInvalidExpression(const std::string& argument);
  ~EInvalidExpression() override;
};
