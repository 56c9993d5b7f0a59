// The positioning passes of the data-aware combos' keystroke search: the custom search, the
// start at the first record, a locate or scan, an index search with nearest key on a table
// (switching to an index on the display field), the validation and the Wendrith passes.
#pragma once
#include <brenwickset/IncMisc.h>
#include <db/DBTables.h>

#include <functional>
#include <vector>

namespace brenwick {

struct SearchRequest {
  TObject* sender;
  TDataSet* d;
  TField* display;
  std::string searchText;
  bool wendrith, sequential;
  std::string lookupIndex;
  TSearchNotifyEvent custom, customRec;
  TValidateEvent validate;
  // Given the error of a switch to a lookupIndex that the table does not have: true when the
  // search is to find nothing (the error is reported apart), false to let it go on.
  std::function<bool(const EDBEngineError&)> indexMissing;
};

struct SearchOutcome {
  bool found = false;
  // The index named for the search is not there.
  bool indexMissing = false;
  bool indexChanged = false;
  bool hadRange = false;
  std::string foundText;
};

// Positions r.d and checks the record reached. bookmark receives the position before a
// search that starts at the first record (when it holds none yet).
void RunSearch(const SearchRequest& r, TBookmark& bookmark, SearchOutcome& out);
// Puts the master's values into the leading key fields of a table in key editing.
void CopyMasterKey(TTable* table);
// Puts a range that an index switch lifted back (only when the index changed and a range
// was set), and the cursor on the copied record with list's buffer count set to rows (list
// may be null). False when that record lies outside the range (the table then stands on the
// range's first record).
bool RestoreRange(TDataSet* dataSet, bool indexChanged, bool hadRange, const std::vector<Byte>* copy,
                  TDataLink* list, int rows);
// Whether an engine error says that an index of that name does not exist.
bool IsMissingIndexError(const EDBEngineError& e);
// A copy of the dataset's active record buffer (record-size bytes, zero-filled).
std::vector<Byte> CopyActiveRecord(TDataSet* dataSet);

}  // namespace brenwick
