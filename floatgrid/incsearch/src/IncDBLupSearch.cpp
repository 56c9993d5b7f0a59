// The lookup combo's searches: the keystroke search, the locate of the data value, the
// temporary index switch with the range put back, and the engine record filter.
#include <brenwickset/IncDBLup.h>

#include "SearchPass.h"

#include <rtl/Exceptions.h>
#include <vcl/Forms.h>

#include <vector>


void TCustomDBIncLookupCombo::DoOnCustomLocate(TDataSet* dataSet, const std::string& text) {
  OnCustomLocate(this, dataSet, text);
}

hDBICur TCustomDBIncLookupCombo::GetDataSetHandle(TDataSet* dataSet) {
  auto* bde = dynamic_cast<TBDEDataSet*>(dataSet);
  return bde ? bde->GetHandle() : nullptr;
}

// ---- Index bookkeeping -----------------------------------------------------------------------
void TCustomDBIncLookupCombo::SavLookupSourceIndex() {
  savedIndexFieldNames_.clear();
  savedIndexName_.clear();
  if (auto* table = dynamic_cast<TTable*>(GetLookupDataSet())) {
    savedIndexFieldNames_ = table->GetIndexFieldNames();
    savedIndexName_ = table->GetIndexName();
  }
}

void TCustomDBIncLookupCombo::ResetLookupSourceIndex() {
  auto* table = dynamic_cast<TTable*>(GetLookupDataSet());
  if (!table) return;
  if (!savedIndexFieldNames_.empty() && savedIndexFieldNames_ != table->GetIndexFieldNames())
    table->SetIndexFieldNames(savedIndexFieldNames_);
  else if (!savedIndexName_.empty() && savedIndexName_ != table->GetIndexName())
    table->SetIndexName(savedIndexName_);
}


// ---- The keystroke search --------------------------------------------------------------------
void TCustomDBIncLookupCombo::DoSearch(bool sync) {
  TDataSet* d = GetLookupDataSet();
  TField* display = GetDisplayDBFld();
  if (!d || !d->GetActive() || !display) return;
  TBookmark bookmark;
  if (!sync) bookmark = d->GetBookmark();
  filterErrorShown_ = false;
  d->DisableControls();
  SavLookupSourceIndex();
  brenwick::SearchOutcome outcome;
  bool whole = false;
  try {
    whole = RunKeystrokeSearch(d, display, bookmark, outcome);
    acceptedMatch_ = outcome.found;
    if (sync && !outcome.found && !whole && (!searchText_.empty() || GetStyle() == csIncSearchEdit)) sync = false;
  } catch (...) {
    AbandonSearch(d, outcome, bookmark, sync);
    throw;
  }
  // A record found while the index switch had lifted the range, but outside the range, is no
  // match: the combo searches only what the table shows.
  if (!FinishSearch(d, outcome, whole)) {
    foundText_.clear();
    acceptedMatch_ = false;
  }
  LeaveSearch(d, bookmark, sync);
  if (searchText_.empty() && GetCanBeBlank()) foundText_.clear();
}

// ---- Locating the data value -----------------------------------------------------------------
bool TCustomDBIncLookupCombo::LocateDataField() {
  TField* link = GetLinkDBFld();
  TDataSet* d = GetLookupDataSet();
  if (!fieldLink_->GetField() || !link || !d || !d->GetActive()) return false;
  std::string v;
  if (grid_ && grid_->GetScrolling()) v = grid_->GetSavedLinkValue();
  else if (textModified_) v = link->GetAsString();
  else v = fieldLink_->GetField()->GetAsString();
  if (v.empty()) return false;
  SavLookupSourceIndex();
  filterErrorShown_ = false;
  bool indexChanged = false, hadRange = false, found = false;
  auto* table = dynamic_cast<TTable*>(d);
  auto* query = dynamic_cast<TQuery*>(d);
  std::vector<Byte> copy;
  auto cleanup = [&] {
    if (indexChanged && hadRange) copy = brenwick::CopyActiveRecord(d);
    ResetLookupSourceIndex();
    RestoreSearchRange(d, indexChanged, hadRange, copy.empty() ? nullptr : &copy);
  };
  try {
    if (OnCustomLocate) {
      DoOnCustomLocate(d, v);
      found = link->GetAsString() == v;
    } else {
      if (query) {
        found = d->Locate(linkField_, v, TLocateOptions());
      } else if (table) {
        hadRange = table->GetRangeStartFieldCount() > 0;
        bool indexMissing = false;
        if (!linkIndex_.empty() && linkIndex_ != table->GetIndexName()) {
          // Marked first: a switch that fails has lifted the range, which the clean-up puts back.
          indexChanged = true;
          try {
            table->SetIndexName(linkIndex_);
          } catch (const EDBEngineError& e) {
            if (!MissingIndexReported(e, linkIndex_)) throw;
            indexMissing = true;
          }
        } else if (linkIndex_.empty() && !IsCurrentIndexValid(table, linkField_) && !table->GetMasterSource()) {
          table->SetIndexFieldNames(linkField_);
          indexChanged = true;
        }
        if (!indexMissing) {
          table->EditKey();
          try {
            brenwick::CopyMasterKey(table);
            table->FieldByName(linkField_)->SetAsString(v);
          } catch (...) {
            table->Cancel();
            throw;
          }
          found = table->GotoKey();
        }
      }
      bool accept = false;
      while (found && !accept) {
        accept = true;
        if (OnValidateLocate) OnValidateLocate(this, d, v, accept);
        if (!accept) {
          d->Next();
          if (query) SeqLocate(d, linkField_, v, TLocateOptions(), false);
          found = !d->GetEOF() && link->GetAsString() == v;
        }
      }
      if (!accept) found = false;
    }
  } catch (...) {
    try { cleanup(); } catch (...) {}
    throw;
  }
  cleanup();
  return found;
}

// ---- Painted copies --------------------------------------------------------------------------
// A copy shows the display text of the lookup record that matches the copied record's data
// value. The lookup dataset is left where it was (its record and filter), and is never moved
// while it edits: a repaint between picking and leaving must not change what is written.
void TCustomDBIncLookupCombo::GetDisplayText(bool paintCopy, std::string& s) {
  if (!paintCopy) {
    s = GetText();
    return;
  }
  s.clear();
  TDataSet* d = GetLookupDataSet();
  TField* display = GetDisplayDBFld();
  if (!d || !display || d->GetState() != dsBrowse) return;
  const bool savedModified = textModified_;
  textModified_ = false;  // a copy locates its own record's value, never the typed one
  hDBICur cursor = filter_ ? GetDataSetHandle(d) : nullptr;
  if (cursor) DbiDeactivateFilter(cursor, filter_);
  TBookmark bookmark = d->GetBookmark();
  d->DisableControls();
  quietIndexErrors_ = true;
  try {
    if (LocateDataField()) s = display->GetDisplayText();
  } catch (...) {
  }
  quietIndexErrors_ = false;
  try {
    if (!bookmark.empty()) d->GotoBookmark(bookmark);
  } catch (...) {
  }
  if (cursor) DbiActivateFilter(cursor, filter_);
  d->EnableControls();
  textModified_ = savedModified;
}

// ---- The record filter -----------------------------------------------------------------------
void TCustomDBIncLookupCombo::DropFilter() {
  if (!filter_) return;
  // The filter is dropped from the cursor it was added to, while that cursor still exists.
  TDataSet* d = lookupLink_ ? lookupLink_->GetDataSet() : nullptr;
  hDBICur cursor = d ? GetDataSetHandle(d) : nullptr;
  if (cursor && cursor == filterCursor_) {
    DbiDeactivateFilter(cursor, filter_);
    DbiDropFilter(cursor, filter_);
  }
  filter_ = nullptr;
  filterCursor_ = nullptr;
}

void TCustomDBIncLookupCombo::ResetFilteredSearch() {
  TDataSet* d = GetLookupDataSet();
  const bool destroying = GetComponentState().Contains(csDestroying);
  if (!d) {
    filter_ = nullptr;
    filterCursor_ = nullptr;
    return;
  }
  if (d->GetState() == dsSetKey) return;
  if (!destroying && d->GetActive()) d->CheckBrowseMode();
  TBookmark bookmark = d->GetActive() ? d->GetBookmark() : TBookmark();
  DropFilter();
  if (!destroying && d->GetActive()) {
    hDBICur cursor = GetDataSetHandle(d);
    if (cursor) {
      DbiSetToBegin(cursor);
      if (filteredSearch_ && onFilteredSearch_) {
        filterErrorShown_ = false;
        Check(DbiAddFilter(cursor, reinterpret_cast<std::uintptr_t>(this), 1, false, nullptr,
                           &TCustomDBIncLookupCombo::SearchFilter, &filter_));
        if (filter_) {
          filterCursor_ = cursor;
          DbiActivateFilter(cursor, filter_);
        }
      }
    }
    d->First();
  }
  try {
    if (!bookmark.empty()) d->GotoBookmark(bookmark);
  } catch (...) {
  }
}

bool TCustomDBIncLookupCombo::FilterAccepts(pBYTE recBuf) {
  recordUnderTest_ = recBuf;
  bool accept = true;
  try {
    if (onFilteredSearch_) onFilteredSearch_(this, accept);
  } catch (...) {
    // Shown once per positioning, not once per record tested.
    if (!filterErrorShown_) {
      filterErrorShown_ = true;
      recordUnderTest_ = nullptr;
      if (Application) Application->HandleException(this);
    }
  }
  recordUnderTest_ = nullptr;
  return accept;
}

SmallInt TCustomDBIncLookupCombo::SearchFilter(std::uintptr_t clientData, pBYTE recBuf, LongInt) {
  auto* combo = reinterpret_cast<TCustomDBIncLookupCombo*>(clientData);
  if (!combo || combo->GetComponentState().Contains(csDestroying)) return 1;
  return combo->FilterAccepts(recBuf) ? 1 : 0;
}

TParam* TCustomDBIncLookupCombo::FilteredFieldByName(const std::string& fieldName) {
  TDataSet* d = GetLookupDataSet();
  if (!d || !recordUnderTest_) return nullptr;
  TField* field = d->FindField(fieldName);
  if (!field) DatabaseError("Field '" + fieldName + "' not found", d);
  // Sized from the field: long strings and byte fields fit whole.
  std::vector<Byte> buffer(static_cast<std::size_t>(std::max<Integer>(field->GetDataSize(), 0)) + 1, 0);
  bool blank = true;
  DbiGetField(GetDataSetHandle(d), static_cast<Word>(field->GetFieldNo()), recordUnderTest_, buffer.data(), &blank);
  fieldParam_->SetDataType(field->GetDataType());
  if (blank) {
    fieldParam_->Clear();
  } else {
    if (field->GetDataType() == ftString)
      NativeToAnsiBuf(nullptr, reinterpret_cast<const char*>(buffer.data()), reinterpret_cast<char*>(buffer.data()), 0);
    fieldParam_->SetData(buffer.data(), static_cast<Integer>(buffer.size()));
  }
  return fieldParam_;
}
