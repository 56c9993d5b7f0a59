#include "SearchPass.h"

#include <brenwickset/IncBase.h>
#include <rtl/Exceptions.h>

#include <cstring>

namespace {
constexpr DBIResult kValueTranslationError = 0x2723;

bool IsValueTranslationError(const EDBEngineError& e) {
  return e.GetErrorCount() > 0 && e.GetErrors(0)->GetErrorCode() == kValueTranslationError;
}

// The text S as the display field would store it. A set-text handler converts it through
// a record appended for the purpose — only on a browsing dataset that can insert, so a
// read-only dataset is never asked and no edit of another control is posted.
std::string ConvertSearchText(TField* display, const std::string& s) {
  TDataSet* d = display->GetDataSet();
  if (!display->OnSetText || d->GetState() != dsBrowse || !d->CanModify()) return s;
  d->Insert();
  try {
    display->OnSetText(display, s);
    std::string v = display->GetAsString();
    d->Cancel();
    return v;
  } catch (...) {
    d->Cancel();
    throw;
  }
}

enum class KeyText { Set, Ignored, EndsPasses };

// Puts the pass text s into the display field as the key. A text that the key field cannot
// hold goes on as an error, except under Wendrith: the engine's value-translation error and
// a text that is no number are ignored (the search goes on with the key as it is), and a text
// the passes padded with zeros that the field cannot hold (beyond an integer's range) ends
// the passes: the user never typed that value.
KeyText SetKeyText(TField* display, const std::string& s, const brenwick::SearchRequest& r) {
  const bool padded = s.size() > r.searchText.size();
  try {
    if (display->OnSetText) display->OnSetText(display, s);
    else display->SetAsString(s);
  } catch (const EDBEngineError& e) {
    if (r.wendrith && IsValueTranslationError(e)) return KeyText::Ignored;
    if (padded) return KeyText::EndsPasses;
    throw;
  } catch (const EDatabaseError&) {
    if (padded) return KeyText::EndsPasses;
    throw;
  } catch (const EConvertError&) {
    if (padded) return KeyText::EndsPasses;
    if (r.wendrith) return KeyText::Ignored;
    throw;
  }
  return KeyText::Set;
}
}  // namespace

namespace brenwick {

bool IsMissingIndexError(const EDBEngineError& e) {
  return e.GetErrorCount() > 0 && e.GetErrors(0)->GetErrorCode() == DBIERR_NOSUCHINDEX;
}

void CopyMasterKey(TTable* table) {
  TDataSource* master = table->GetMasterSource();
  if (!master || !master->GetDataSet()) return;
  const std::string& names = table->GetMasterFields();
  std::size_t pos = 1;
  for (Integer i = 0; pos <= names.size(); ++i) {
    std::string name = ExtractIndexFieldName(names, pos);
    if (i < table->GetIndexFieldCount())
      table->GetIndexFields(i)->SetAsString(master->GetDataSet()->FieldByName(name)->GetAsString());
  }
}

bool RestoreRange(TDataSet* dataSet, bool indexChanged, bool hadRange, const std::vector<Byte>* copy,
                  TDataLink* list, int rows) {
  auto* table = dynamic_cast<TTable*>(dataSet);
  if (!table || !indexChanged || !hadRange) return true;
  table->ResetCursorRange();
  table->ApplyRange();
  if (!copy) return true;
  std::vector<Byte> key(*copy);
  const DBIResult result = DbiGetRecordForKey(table->GetHandle(), false, 0, 0, key.data(), nullptr);
  if (result == DBIERR_RECNOTFOUND) return false;
  Check(result);
  if (list) list->SetBufferCount(rows);
  table->Resync(TResyncMode{rmExact, rmCenter});
  return true;
}

std::vector<Byte> CopyActiveRecord(TDataSet* dataSet) {
  std::vector<Byte> copy;
  if (auto* bde = dynamic_cast<TBDEDataSet*>(dataSet)) {
    copy.assign(static_cast<std::size_t>(bde->GetRecordSize()), 0);
    std::memcpy(copy.data(), bde->GetActiveRecBuf(), copy.size());
  }
  return copy;
}

void RunSearch(const SearchRequest& r, TBookmark& bookmark, SearchOutcome& out) {
  TDataSet* d = r.d;
  TField* display = r.display;
  auto* table = dynamic_cast<TTable*>(d);
  auto* query = dynamic_cast<TQuery*>(d);
  int dummy = 0;
    if (r.custom) {
      r.custom(r.sender, d, r.searchText);
      out.foundText = display->GetDisplayText();
      out.found = TCustomBrenwick::CompareSearchText(r.searchText, out.foundText, false, false, dummy);
    } else {
      if ((query && !query->GetUniDirectional()) || r.wendrith) {
        if (bookmark.empty()) bookmark = d->GetBookmark();
        d->First();
      }
      std::string s = r.searchText;
      std::string v = s;
      for (;;) {
        // One pass of positioning.
        if (r.customRec) {
          r.customRec(r.sender, d, s);
        } else if (query || r.sequential) {
          v = ConvertSearchText(display, s);
          if (v.empty()) d->First();
          else if (!r.wendrith && !r.sequential)
            d->Locate(display->GetFieldName(), v, TLocateOptions{loCaseInsensitive, loPartialKey});
          else
            SeqLocate(d, display->GetFieldName(), v, TLocateOptions{loCaseInsensitive, loPartialKey}, true);
        } else if (table) {
          out.hadRange = table->GetRangeStartFieldCount() > 0;
          if (s.empty()) {
            table->First();
          } else {
            if (!r.lookupIndex.empty() && r.lookupIndex != table->GetIndexName()) {
              // Marked first: a switch that fails has lifted the range, which the clean-up
              // puts back.
              out.indexChanged = true;
              try {
                table->SetIndexName(r.lookupIndex);
              } catch (const EDBEngineError& e) {
                if (!IsMissingIndexError(e)) throw;
                out.indexMissing = true;
                if (!r.indexMissing || !r.indexMissing(e)) throw;
                out.found = false;
                out.foundText.clear();
                return;
              }
            } else if (r.lookupIndex.empty() && !IsCurrentIndexValid(table, display->GetFieldName()) &&
                       !table->GetMasterSource()) {
              table->SetIndexFieldNames(display->GetFieldName());
              out.indexChanged = true;
            }
            if (out.indexChanged && table->GetMasterSource()) {
              table->ResetCursorRange();
              table->ApplyRange();
            }
            table->EditKey();
            KeyText key = KeyText::Set;
            try {
              CopyMasterKey(table);
              key = SetKeyText(display, s, r);
            } catch (...) {
              table->Cancel();
              throw;
            }
            if (key == KeyText::EndsPasses) {
              table->Cancel();
              break;
            }
            table->GotoNearest();
          }
        }
        // The record reached.
        bool rejected = false;
        for (;;) {
          out.foundText = display->GetDisplayText();
          out.found = TCustomBrenwick::CompareSearchText(r.searchText, out.foundText, false, false, dummy);
          if (!out.found) break;
          bool accept = true;
          if (r.validate) r.validate(r.sender, d, r.searchText, accept);
          if (accept) {
            rejected = false;
            break;
          }
          rejected = true;
          d->Next();
          if (query) SeqLocate(d, display->GetFieldName(), v, TLocateOptions{loCaseInsensitive, loPartialKey}, false);
          if (d->GetEOF()) break;
        }
        if (rejected) {
          out.found = false;
          out.foundText.clear();
        }
        s += "0";
        if (r.wendrith && !out.found && int(s.size()) <= display->GetDisplayWidth() && !r.searchText.empty()) continue;
        break;
      }
    }
}

}  // namespace brenwick
