// The source text of a user data class for a vertex style: a descendant of TQZDataObject with
// one property per (name, type) row, a loading constructor, a saving procedure and setters
// that report each change. The text is added line by line to `lines`; names and types are
// written exactly as given (a type also forms the reader and writer call names).
#pragma once
#include <string>
#include <utility>
#include <vector>

class TStrings;

using TDataClassRow = std::pair<std::string, std::string>;  // property name, type

// Lines 1 to 6: the comment header, the class line and "   private".
void AddDataClassHeader(TStrings* lines, const std::string& className);
// The rest of the text: each per-row line for every row before the next line (the fields,
// then the setter declarations, ...), and one setter body per row at the end.
void AddDataClassBody(TStrings* lines, const std::string& className, const std::vector<TDataClassRow>& rows);
