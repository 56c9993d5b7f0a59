// The exception classes of the search engine.
#include <tarvish/SearchErrors.h>
#include <tarvish/SearchToolServices.h>
#include <tarvish/SearchView.h>

// Gives the search's exception classes and its two service and view classes their out-of-line
// destructors, and builds the invalid-expression message.
ESearchEngineError::~ESearchEngineError() = default;
ESearchStringError::~ESearchStringError() = default;
ENullSearchString::~ENullSearchString() = default;
EFileError::~EFileError() = default;
ENoFilesFound::~ENoFilesFound() = default;
EInvalidFileSpec::~EInvalidFileSpec() = default;

// The argument is appended unchanged: "[a" gives "Invalid expression: [a".
EInvalidExpression::EInvalidExpression(const std::string& argument)
    : ESearchStringError("Invalid expression: " + argument) {}
EInvalidExpression::~EInvalidExpression() = default;

// TSearchThread deletes neither of these, so their owner must keep them alive while a search uses
// them.
TSearchToolServices::~TSearchToolServices() = default;
TSearchResultsView::~TSearchResultsView() = default;
