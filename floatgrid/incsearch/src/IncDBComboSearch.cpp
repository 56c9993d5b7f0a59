// The frame of the keystroke search that the lookup and search combos share: the search run
// on their dataset, and the index, range and position put back afterwards.
#include <brenwickset/IncDBCombo.h>

#include "SearchPass.h"

#include <vcl/Forms.h>
#include <win/Windows.h>

#include <utility>

void TCustomDBIncCombo::DoOnCustomSearch(TDataSet* dataSet, const std::string& text) {
  OnCustomSearch(this, dataSet, text);
}

void TCustomDBIncCombo::DoOnCustomSearchRec(TDataSet* dataSet, const std::string& text) {
  OnCustomSearchRec(this, dataSet, text);
}

bool TCustomDBIncCombo::RunKeystrokeSearch(TDataSet* dataSet, TField* display, TBookmark& bookmark,
                                           brenwick::SearchOutcome& outcome) {
  brenwick::SearchRequest request{this,
                                  dataSet,
                                  display,
                                  searchText_,
                                  wendrith_,
                                  sequentialSearch_,
                                  lookupIndex_,
                                  OnCustomSearch,
                                  OnCustomSearchRec,
                                  OnValidateSearch,
                                  [this](const EDBEngineError& e) { return MissingIndexReported(e, lookupIndex_); }};
  brenwick::RunSearch(request, bookmark, outcome);
  foundText_ = outcome.foundText;
  int count = 0;
  return CompareSearchText(searchText_, foundText_, false, true, count);
}

bool TCustomDBIncCombo::MissingIndexReported(const EDBEngineError& error, const std::string& name) {
  if (!brenwick::IsMissingIndexError(error)) return false;
  if (quietIndexErrors_ || !HandleAllocated() || missingIndexesReported_.count(name)) return true;
  missingIndexesReported_.insert(name);
  pendingIndexError_ = std::current_exception();
  PostMessage(GetHandle(), kShowIndexError, 0, 0);
  return true;
}

void TCustomDBIncCombo::WMShowIndexError(TMessage&) {
  std::exception_ptr error = std::exchange(pendingIndexError_, nullptr);
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

bool TCustomDBIncCombo::RestoreSearchRange(TDataSet* dataSet, bool indexChanged, bool hadRange,
                                           const std::vector<Byte>* copy) {
  return brenwick::RestoreRange(dataSet, indexChanged, hadRange, copy, grid_ ? grid_->GetDataLink() : nullptr,
                                GetCalculatedRows());
}

// The record reached is kept through the range's return when it is a match, or the first
// record an emptied search text went to; a switch to a missing index moved nothing, and the
// record stays.
bool TCustomDBIncCombo::FinishSearch(TDataSet* dataSet, const brenwick::SearchOutcome& outcome, bool whole) {
  std::vector<Byte> copy;
  if (outcome.indexChanged && outcome.hadRange &&
      (outcome.found || whole || outcome.indexMissing || (searchText_.empty() && GetStyle() == csIncSearch)))
    copy = brenwick::CopyActiveRecord(dataSet);
  return PutIndexAndRangeBack(dataSet, outcome, copy.empty() ? nullptr : &copy);
}

void TCustomDBIncCombo::AbandonSearch(TDataSet* dataSet, const brenwick::SearchOutcome& outcome,
                                      const TBookmark& bookmark, bool sync) {
  std::vector<Byte> copy;
  if (outcome.indexMissing && outcome.hadRange) copy = brenwick::CopyActiveRecord(dataSet);
  PutIndexAndRangeBack(dataSet, outcome, copy.empty() ? nullptr : &copy);
  LeaveSearch(dataSet, bookmark, sync);
}

// Each step runs whatever the one before did; a range that cannot be put back counts as
// holding the record.
bool TCustomDBIncCombo::PutIndexAndRangeBack(TDataSet* dataSet, const brenwick::SearchOutcome& outcome,
                                             const std::vector<Byte>* copy) {
  try {
    PutSearchIndexBack();
  } catch (...) {
  }
  try {
    return RestoreSearchRange(dataSet, outcome.indexChanged, outcome.hadRange, copy);
  } catch (...) {
    return true;
  }
}

void TCustomDBIncCombo::LeaveSearch(TDataSet* dataSet, const TBookmark& bookmark, bool sync) {
  if (!bookmark.empty() && !sync) {
    try {
      dataSet->GotoBookmark(bookmark);
    } catch (...) {
    }
  }
  dataSet->EnableControls();
}
