// What the data-aware lookup combo and the search combo share: the link to the dataset they
// search (LookupSource) and the link to their own field, made and released here with the
// drop-down options; the display and index names; showing the searched record as the text;
// the start at the first record for an emptied text; the keys that scroll the list and close
// it; writing on exit; the search events and the frame of the keystroke search (the index,
// range and position put back after it); and the drop-down data grid over a source of
// records (the lookup dataset itself or the search combo's buffer): making it, sizing it to
// its rows, opening it and freeing it once it closed. Each combo says what the link's
// changes mean to it and what the grid shows.
#pragma once
#include <brenwickset/DropDownGrid.h>
#include <brenwickset/IncMisc.h>
#include <db/DBTables.h>
#include <dbctrls/DBGrids.h>

#include <exception>
#include <set>
#include <string>
#include <vector>

class TCustomDBIncCombo;
namespace brenwick {
struct SearchOutcome;
}

// The link to LookupSource's dataset. The key buffer another control fills in dsSetKey is no
// record to show or follow: the link waits for browsing.
class TIncLookupSourceLink : public TDataLink {
  DECLARE_CLASS(TIncLookupSourceLink, TDataLink)
public:
  explicit TIncLookupSourceLink(TCustomDBIncCombo* combo) : combo_(combo) {}

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void LayoutChanged() override;

private:
  TCustomDBIncCombo* combo_;
};

// The link to the combo's own field; a panel of a control grid takes the focus back when the
// dataset returns to browsing.
class TIncSearchFieldDataLink : public TFieldDataLink {
  DECLARE_CLASS(TIncSearchFieldDataLink, TFieldDataLink)
public:
  TIncSearchFieldDataLink() = default;

protected:
  void DataSetChanged() override;
};

class TCustomDBIncCombo : public TCustomBrenwick, public TDataDropDownCombo {
  DECLARE_CLASS(TCustomDBIncCombo, TCustomBrenwick)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomDBIncCombo(TComponent* owner);
  ~TCustomDBIncCombo() override;

  TDBDropDownOptions* GetDropDownOptions() const { return options_; }
  void SetDropDownOptions(TDBDropDownOptions* value) { options_->Assign(value); }
  bool GetWendrith() const { return wendrith_; }
  void SetWendrith(bool v) { wendrith_ = v; }
  const std::string& GetLookupDisplay() const { return lookupDisplay_; }
  const std::string& GetLookupIndex() const { return lookupIndex_; }
  void SetLookupIndex(const std::string& value) { SetIndexUnlessQuery(lookupIndex_, value, "LookupIndex"); }
  TDataSource* GetLookupSource() const { return lookupLink_->GetDataSource(); }
  bool GetSequentialSearch() const { return sequentialSearch_; }
  void SetSequentialSearch(bool v) { sequentialSearch_ = v; }
  TDataSet* GetLookupDataSet() const { return lookupLink_->GetDataSet(); }
  TDropDownGrid* GetDropDownGrid() const { return grid_; }

  TSearchNotifyEvent OnCustomSearch;
  TSearchNotifyEvent OnCustomSearchRec;
  TNewRecordEvent OnNewRecord;
  TValidateEvent OnValidateSearch;

  std::string GetValue() const;
  int GetCalculatedRows();

  // The display field (the first name of LookupDisplay) of the records searched.
  TField* GetDisplayDBFld() const;

  virtual void DataFieldActive(TObject* sender) {}
  virtual void DataFieldChange(TObject* sender) {}
  virtual void DataFieldUpdate(TObject* sender) {}
  virtual void LookupFieldChange(TObject* sender) {}
  // The lookup dataset opened or closed: the combo takes its layout anew.
  virtual void LookupFieldActive();
  virtual void NewLayout();
  virtual void CheckFields() {}
  virtual void DoOnCustomSearch(TDataSet* dataSet, const std::string& text);
  virtual void DoOnCustomSearchRec(TDataSet* dataSet, const std::string& text);

  // Both need the lookup dataset open; the lookup combo also a modifiable field.
  bool CanDropDown() override;
  bool CanModify() override;
  // Page and arrow keys open the list, or scroll it and take the record reached.
  void KeyDown(Word& key, TShiftState shift) override;
  // Typing needs a modifiable combo; Escape closes the list, or else EscapeWithoutList.
  void KeyPress(char& key) override;

  TWinControl* DropDownList() override { return grid_; }
  TDropDownOptions* DropDownListOptions() override { return options_; }
  void CreateWnd() override;

  // ---- What the drop-down grid asks
  TCustomBrenwick* ListCombo() override { return this; }
  const std::string& ListDisplay() const override { return lookupDisplay_; }
  TField* ListDisplayField() override { return GetDisplayDBFld(); }
  TDBDropDownOptions* ListOptions() override { return options_; }

protected:
  friend class TIncLookupSourceLink;
  // Whether a change of the lookup dataset's records reaches LookupFieldChange now.
  virtual bool FollowsLookupSource() { return CanModify(); }
  // The lookup dataset opened, closed, or (a query) changed its layout.
  virtual void ReloadLayout() { NewLayout(); }
  // The dataset searched and shown (the lookup dataset itself, or a copy of it).
  virtual TDataSet* SearchedDataSet() const { return GetLookupDataSet(); }
  // The records the drop-down grid shows.
  virtual TDataSource* GridSource() { return GetLookupSource(); }
  // Brings the records up to date before the grid opens.
  virtual void RefreshForDropDown() {}
  // Whether the grid shows the combo's current record as it opens.
  virtual bool ResyncOnDropDown() { return true; }

  // The first name of a ";"-separated list of field names.
  static std::string FirstFieldName(const std::string& list);
  // Stores an index name, refused (and cleared) while the lookup dataset is a query.
  void SetIndexUnlessQuery(std::string& index, const std::string& value, const char* property);
  // The field of the lookup dataset named, while LookupDisplay names fields and the dataset
  // is open.
  TField* ShownField(TDataSet* dataSet, const std::string& name) const;
  // Whether a change of the searched record may show now: not while the combo changes its
  // own text, the list scrolls, the combo goes or the lookup dataset edits a key.
  bool MayShowLookupRecord() const;
  // Shows the display field's text as found (no field: nothing, the name while designing);
  // the search text starts anew.
  void ShowLookupRecord(TField* display);
  // A text emptied in the search style goes to the dataset's first record. False when the
  // text or style asks nothing of it.
  bool GoFirstOnEmptyText(TDataSet* dataSet);
  // Runs TextChanged's work once: a change made inside it is not taken again.
  void TextChanged() override;
  virtual void SearchedTextChanged() {}
  // Before a key is taken: the list stops scrolling.
  virtual void PrepareForKey(char& key);
  virtual void EscapeWithoutList() {}
  // On leaving, WriteOnExit runs; when it fails the combo keeps the focus with its text
  // selected and the error goes on.
  void CMExit(TMessage& message);
  virtual void WriteOnExit() {}
  virtual void AfterExit() {}

  // ---- The keystroke search on dataSet (the lookup dataset or the buffer)
  // Positions dataSet for the search text (bookmark: as brenwick::RunSearch takes it) and
  // takes the text reached as FoundText; true when it matches the search text whole.
  bool RunKeystrokeSearch(TDataSet* dataSet, TField* display, TBookmark& bookmark, brenwick::SearchOutcome& outcome);
  // Puts back the index a search switched to.
  virtual void PutSearchIndexBack() {}
  // Called inside the handler of an index switch's error. An index name that the table does
  // not have makes the search or locate find nothing (true); its error is shown once per name,
  // when the program next handles its messages, so that it never breaks into the operation
  // that met it (a grid's paint, a dataset's move) nor repeats at every keystroke or move.
  // Copies being painted show nothing. False for any other error, which goes on.
  bool MissingIndexReported(const EDBEngineError& error, const std::string& name);
  void WMShowIndexError(TMessage& message);
  // Puts back a range an index switch lifted (brenwick::RestoreRange, with the grid's rows).
  bool RestoreSearchRange(TDataSet* dataSet, bool indexChanged, bool hadRange, const std::vector<Byte>* copy);
  // After a search: the index and the range back, the record reached kept when it counts;
  // false when that record lies outside the range.
  bool FinishSearch(TDataSet* dataSet, const brenwick::SearchOutcome& outcome, bool whole);
  // A search that failed: index and range back, then as LeaveSearch.
  void AbandonSearch(TDataSet* dataSet, const brenwick::SearchOutcome& outcome, const TBookmark& bookmark, bool sync);
  // The dataset back on bookmark (unless the search is to move it) and its controls enabled.
  void LeaveSearch(TDataSet* dataSet, const TBookmark& bookmark, bool sync);

  void CreateDropDown() override;
  // Makes the grid when needed, sizes it to its rows and opens it.
  void DoDropDown(TDropDownState state) override;
  // The grid is made anew for every drop-down. Closing may come from inside one of the
  // grid's own messages (a click in it), so it is freed once that message is done.
  void DoCloseUp() override;
  void WMFreeClosedGrid(TMessage& message);

  std::string lookupDisplay_, lookupIndex_;
  // The index names found missing and already reported, and the error waiting to be shown.
  std::set<std::string> missingIndexesReported_;
  std::exception_ptr pendingIndexError_;
  // Set while copies are painted: a missing index is left for a search or locate to report.
  bool quietIndexErrors_ = false;
  TDBDropDownOptions* options_ = nullptr;
  bool wendrith_ = false;
  bool sequentialSearch_ = false;
  bool inTextChanged_ = false;
  bool inLayout_ = false;
  TDropDownGrid* grid_ = nullptr;
  TDropDownGrid* closedGrid_ = nullptr;
  TIncLookupSourceLink* lookupLink_ = nullptr;
  TIncSearchFieldDataLink* fieldLink_ = nullptr;

private:
  bool PutIndexAndRangeBack(TDataSet* dataSet, const brenwick::SearchOutcome& outcome, const std::vector<Byte>* copy);

  static constexpr UINT kFreeClosedGrid = WM_USER + 0x1E1;
  static constexpr UINT kShowIndexError = WM_USER + 0x1E2;
};
