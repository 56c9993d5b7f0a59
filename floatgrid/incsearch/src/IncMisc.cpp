// The data drop-down options and the dataset search routines.
#include <brenwickset/IncMisc.h>

#include <classes/Published.h>
#include <db/DBTables.h>
#include <dbctrls/DBGrids.h>
#include <gdi/Color.h>
#include <rtl/Strings.h>

// ---- TDBDropDownOptions ----------------------------------------------------------------------
IMPLEMENT_CLASS(TDBDropDownOptions) {
  Published<&TDBDropDownOptions::GetColLines, &TDBDropDownOptions::SetColLines>("ColLines", false);
  Published<&TDBDropDownOptions::GetRowLines, &TDBDropDownOptions::SetRowLines>("RowLines", false);
  Published<&TDBDropDownOptions::GetTitles, &TDBDropDownOptions::SetTitles>("Titles", false);
  Published<&TDBDropDownOptions::GetTitleColor, &TDBDropDownOptions::SetTitleColor>("TitleColor", clBtnFace)
      .Type(TypeInfo_TColor());
  Published<&TDBDropDownOptions::GetTitleFont, &TDBDropDownOptions::SetTitleFont>("TitleFont")
      .Stored<&TDBDropDownOptions::IsTitleFontStored>();
}

namespace {
// Null when there is no combo or its list is not a DB grid. The setters then only store their
// value, and InitDropDownList applies it later.
TCustomDBGrid* ListGrid(TDropDownOptions* options) {
  TCustomBrenwick* combo = options->GetCombo();
  return combo ? dynamic_cast<TCustomDBGrid*>(combo->DropDownList()) : nullptr;
}

// Changes one flag in a copy of the grid's option set and writes the whole set back, which keeps
// the other options as they were.
void SetGridOption(TCustomDBGrid* grid, TDBGridOption option, bool on) {
  TDBGridOptions o = grid->GetOptions();
  if (on) o.Include(option);
  else o.Exclude(option);
  grid->SetOptions(o);
}
}  // namespace

TDBDropDownOptions::TDBDropDownOptions(TCustomBrenwick* owner) : TDropDownOptions(owner) {
  titleFont_ = new TFont;
  titleFont_->OnChange = {static_cast<TDropDownOptions*>(this), &TDBDropDownOptions::FontChanged};
}

TDBDropDownOptions::~TDBDropDownOptions() {
  // The handler is detached first so that nothing the font does while being deleted can call back
  // into an object already being destroyed.
  titleFont_->OnChange = nullptr;
  delete titleFont_;
}

void TDBDropDownOptions::SetColLines(bool value) {
  colLines_ = value;
  if (TCustomDBGrid* grid = ListGrid(this)) SetGridOption(grid, dgColLines, value);
}

void TDBDropDownOptions::SetRowLines(bool value) {
  rowLines_ = value;
  if (TCustomDBGrid* grid = ListGrid(this)) SetGridOption(grid, dgRowLines, value);
}

void TDBDropDownOptions::SetTitles(bool value) {
  titles_ = value;
  if (TCustomDBGrid* grid = ListGrid(this)) SetGridOption(grid, dgTitles, value);
}

void TDBDropDownOptions::SetTitleColor(TColor value) {
  titleColor_ = value;
  if (TCustomDBGrid* grid = ListGrid(this)) grid->SetFixedColor(value);
}

void TDBDropDownOptions::SetTitleFont(TFont* value) {
  // InitDropDownList passes titleFont_ itself; the copy is then skipped, but the font still goes
  // to the grid.
  if (value != titleFont_) titleFont_->Assign(value);
  if (TCustomDBGrid* grid = ListGrid(this)) grid->SetTitleFont(titleFont_);
}

void TDBDropDownOptions::SetParentFont(bool value) {
  if (value && GetCombo()) {
    // The handler is taken off during the copy so that assigning the combo's font does not run
    // FontChanged, then put back.
    auto saved = titleFont_->OnChange;
    titleFont_->OnChange = nullptr;
    titleFont_->Assign(GetCombo()->GetFont());
    titleFont_->OnChange = saved;
  }
  TDropDownOptions::SetParentFont(value);
}

// Sends each stored value through its own setter again, since values set before the grid existed
// reached only the fields.
void TDBDropDownOptions::InitDropDownList() {
  SetColLines(colLines_);
  SetRowLines(rowLines_);
  SetTitles(titles_);
  SetTitleColor(titleColor_);
  SetTitleFont(titleFont_);
  TDropDownOptions::InitDropDownList();
}

// ---- Search routines -------------------------------------------------------------------------
bool SeqLocate(TDataSet* dataSet, const std::string& fieldName, const std::string& searchText,
               TLocateOptions options, bool fromFirst) {
  dataSet->DisableControls();
  try {
    // Without fromFirst the scan starts at the current record, which can itself match, so a caller
    // looking for the next match must move on first.
    if (fromFirst) dataSet->First();
    const bool partial = options.Contains(loPartialKey);
    const bool caseless = options.Contains(loCaseInsensitive);
    bool found = false;
    while (!dataSet->GetEOF()) {
      std::string value = dataSet->FieldByName(fieldName)->GetAsString();
      // Cuts the value to the length of the search text: for "Smi", "Smith" becomes "Smi" and
      // matches, while the shorter "Sm" stays whole and does not. An empty search text matches the
      // first record looked at.
      if (partial && value.size() > searchText.size()) value.resize(searchText.size());
      if ((caseless ? AnsiCompareText(searchText, value) : AnsiCompareStr(searchText, value)) == 0) {
        found = true;
        // Leaves the cursor on the matching record. When nothing matches, the loop ends with the
        // dataset at its end.
        break;
      }
      dataSet->Next();
    }
    dataSet->EnableControls();
    return found;
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
}

// Takes the field name at the 1-based pos and moves pos past the next semicolon. For "A;B", pos 1
// gives "A" and becomes 3, then gives "B" and becomes 5, which is beyond the length of 3 and ends
// a caller's loop.
std::string ExtractIndexFieldName(const std::string& fields, std::size_t& pos) {
  std::size_t start = pos > 0 ? pos - 1 : 0;
  if (start >= fields.size()) {
    pos = fields.size() + 1;
    return {};
  }
  std::size_t end = fields.find(';', start);
  if (end == std::string::npos) end = fields.size();
  pos = end + 2;
  return Trim(std::string_view(fields).substr(start, end - start));
}

namespace {
TDataSource* MasterOrParamSource(TDataSet* dataSet) {
  if (auto* table = dynamic_cast<TTable*>(dataSet)) return table->GetMasterSource();
  if (auto* query = dynamic_cast<TQuery*>(dataSet)) return query->GetDataSource();
  return nullptr;
}
}  // namespace

// Without a master or parameter source only the first index field counts; with one, any field in
// the list does. For "CustNo;OrderNo", OrderNo is accepted only when such a source is set. An
// empty list gives false.
bool IsValidIndex(TDataSet* dataSet, const std::string& fieldName, const std::string& indexFields) {
  const std::string field = UpperCase(fieldName);
  const std::string list = UpperCase(indexFields);
  const bool every = MasterOrParamSource(dataSet) != nullptr;
  std::size_t pos = 1;
  while (pos <= list.size()) {
    if (ExtractIndexFieldName(list, pos) == field) return true;
    if (!every) break;
  }
  return false;
}

bool IsCurrentIndexValid(TDataSet* dataSet, const std::string& fieldName) {
  std::string fields;
  if (auto* table = dynamic_cast<TTable*>(dataSet)) {
    for (Integer i = 0; i < table->GetIndexFieldCount(); ++i) {
      // Builds the semicolon-separated form that ExtractIndexFieldName splits. A dataset that is
      // not a table leaves it empty, so the answer is false.
      if (i) fields += ';';
      fields += table->GetIndexFields(i)->GetFieldName();
    }
  }
  return IsValidIndex(dataSet, fieldName, fields);
}

std::string GetValidIndex(TTable* table, const std::string& fieldName) {
  // Refreshes the definitions before they are counted, so that the search runs over the table's
  // present indexes.
  table->GetIndexDefs()->Update();
  TIndexDefs* defs = table->GetIndexDefs();
  for (Integer i = 0; i < defs->GetCount(); ++i) {
    const std::string& fields = defs->GetItems(i)->GetFields();
    // Returns the field list of the first index that fits, not the index's name; an empty result
    // means none fits.
    if (IsValidIndex(table, fieldName, fields)) return fields;
  }
  return {};
}
