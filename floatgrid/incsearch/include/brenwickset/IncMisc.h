// What the two data-aware incremental-search combos share: the options of their drop-down
// data grid, a sequential record search by field text over any dataset, and the routines
// that tell whether a table index serves a key search on a field. The routines are public
// for applications too.
#pragma once
#include <brenwickset/IncBase.h>
#include <db/DB.h>

class TTable;

using TSearchNotifyEvent = TEvent<void(TObject* Sender, TDataSet* DataSet, const std::string& SearchText)>;
using TNewRecordEvent = TEvent<void(TObject* Sender, TDataSet* DataSet, const std::string& NewValue)>;
using TValidateEvent =
    TEvent<void(TObject* Sender, TDataSet* DataSet, const std::string& SearchText, bool& Accept)>;

// The look of a drop-down list that is a data grid: column and row lines, a title row with
// its colour and font. Applied to an open list at once, else at the next drop-down.
class TDBDropDownOptions : public TDropDownOptions {
  DECLARE_CLASS(TDBDropDownOptions, TDropDownOptions)
public:
  explicit TDBDropDownOptions(TCustomBrenwick* owner);
  ~TDBDropDownOptions() override;

  bool GetColLines() const { return colLines_; }
  void SetColLines(bool value);
  bool GetRowLines() const { return rowLines_; }
  void SetRowLines(bool value);
  bool GetTitles() const { return titles_; }
  void SetTitles(bool value);
  TColor GetTitleColor() const { return titleColor_; }
  void SetTitleColor(TColor value);
  TFont* GetTitleFont() const { return titleFont_; }
  void SetTitleFont(TFont* value);
  bool IsTitleFontStored() const { return !GetParentFont(); }

  void InitDropDownList() override;
  void SetParentFont(bool value) override;

private:
  TFont* titleFont_;
  bool colLines_ = false;
  bool rowLines_ = false;
  bool titles_ = false;
  TColor titleColor_ = clBtnFace;
};

// Searches dataSet record by record for the first record whose field (by name) reads as
// searchText: with loPartialKey only the field's first searchText.size() characters count,
// with loCaseInsensitive case is ignored (AnsiCompareText, else AnsiCompareStr). Starts at
// the first record with fromFirst, else at the current one. True with the record current;
// false at the end. The dataset's controls are disabled meanwhile.
bool SeqLocate(TDataSet* dataSet, const std::string& fieldName, const std::string& searchText,
               TLocateOptions options, bool fromFirst);
// Whether an index with these fields (";"-separated) serves a key search on fieldName: its
// first field is fieldName, or, for a dataset with a master or parameter source, any field.
bool IsValidIndex(TDataSet* dataSet, const std::string& fieldName, const std::string& indexFields);
// IsValidIndex for the dataset's current index (a table's index fields; none otherwise).
bool IsCurrentIndexValid(TDataSet* dataSet, const std::string& fieldName);
// The fields of the table's first index that serves fieldName, or empty.
std::string GetValidIndex(TTable* table, const std::string& fieldName);
// The next name of a ";"-separated field list from pos (1-based, moved past it), trimmed.
std::string ExtractIndexFieldName(const std::string& fields, std::size_t& pos);
