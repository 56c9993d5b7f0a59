// The data-aware incremental lookup combo. It edits one field of a record (DataSource,
// DataField) whose value is a key of a second dataset (LookupSource). The user types and
// sees the display field of the lookup dataset (the first name of LookupDisplay); each
// keystroke searches the lookup dataset (OnCustomSearch, OnCustomSearchRec, a locate or
// sequential scan for a query or with SequentialSearch, else an index search with
// nearest-key positioning on a table, switching to an index on the display field and back),
// completes the text and moves the lookup dataset there; the link field's value reaches the
// data field when the record is updated (on leaving the control or when the dataset posts).
// When the data field's record changes, the combo finds the lookup record whose link field
// equals the data value and shows its display text. FilteredSearch installs an engine record
// filter on the lookup dataset's cursor that asks OnFilteredSearch per record.
//
// Typing into the combo puts the data field's dataset into edit; an edit that another control
// started on that dataset is carried on (or, when the dataset refuses, cancelled by the
// link's reset): the combo does not ask whose edit it is.
//
// A text that matches no lookup record when the record is updated is refused silently
// (OnNewRecord may accept it); other write errors go on to the caller. Painted copies (grid
// rows, control-grid panels) leave the lookup dataset where it was and never post it.
#pragma once
#include <brenwickset/IncDBCombo.h>
#include <brenwickset/IncGrids.h>

class TCustomDBIncLookupCombo;

using TFilteredSearchEvent = TEvent<void(TCustomDBIncLookupCombo* Sender, bool& Accept)>;

class TCustomDBIncLookupCombo : public TCustomDBIncCombo {
  DECLARE_CLASS(TCustomDBIncLookupCombo, TCustomDBIncCombo)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomDBIncLookupCombo(TComponent* owner);
  ~TCustomDBIncLookupCombo() override;

  // ---- Properties
  bool GetAutoSync() const { return autoSync_; }
  void SetAutoSync(bool v) { autoSync_ = v; }
  TDataSource* GetDataSource() const { return fieldLink_->GetDataSource(); }
  void SetDataSource(TDataSource* value);
  std::string GetDataField() const { return fieldLink_->GetFieldName(); }
  void SetDataField(const std::string& value) { fieldLink_->SetFieldName(value); }
  bool GetFilteredSearch() const { return filteredSearch_; }
  void SetFilteredSearch(bool value);
  TIncGridParent* GetGridParent() const { return gridParent_; }
  void SetGridParent(TIncGridParent* value) { gridParent_->Assign(value); }
  const std::string& GetLinkField() const { return linkField_; }
  void SetLinkField(const std::string& value);
  const std::string& GetLinkIndex() const { return linkIndex_; }
  void SetLinkIndex(const std::string& value);
  void SetLookupDisplay(const std::string& value);
  void SetLookupSource(TDataSource* value);
  TFilteredSearchEvent GetOnFilteredSearch() const { return onFilteredSearch_; }
  void SetOnFilteredSearch(TFilteredSearchEvent value);

  TSearchNotifyEvent OnCustomLocate;
  TValidateEvent OnValidateLocate;

  TField* GetField() const { return fieldLink_->GetField(); }
  TIncSearchFieldDataLink* GetFieldLink() const { return fieldLink_; }
  bool GetTextModified() const { return textModified_; }
  bool GetAcceptedMatch() const { return acceptedMatch_; }

  TField* GetLinkDBFld() const;
  void SyncToDataField();
  bool LocateDataField();
  void SavLookupSourceIndex();
  void ResetLookupSourceIndex();
  // For OnFilteredSearch handlers: the value of a field of the record under test (owned by
  // the combo, overwritten by the next call); null outside the filter.
  TParam* FilteredFieldByName(const std::string& fieldName);
  // The engine's record-filter callback (client data: the combo).
  static SmallInt SearchFilter(std::uintptr_t clientData, pBYTE recBuf, LongInt phyRecNo);

  void DataFieldActive(TObject* sender) override;
  void DataFieldChange(TObject* sender) override;
  void DataFieldUpdate(TObject* sender) override;
  void LookupFieldChange(TObject* sender) override;
  void LookupFieldActive() override;
  void CheckFields() override;
  virtual void DoOnCustomLocate(TDataSet* dataSet, const std::string& text);
  virtual void ResetFilteredSearch();
  virtual hDBICur GetDataSetHandle(TDataSet* dataSet);

  bool CanModify() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  friend class TDropDownGrid;
  void DoSearch(bool sync) override;
  void PutSearchIndexBack() override { ResetLookupSourceIndex(); }
  void GetDisplayText(bool paintCopy, std::string& s) override;
  void TextChanged() override;
  void SearchedTextChanged() override;
  void ReSyncGrid(bool full) override;
  void DoNewItem() override;
  void DoCloseUp() override;
  bool FollowsLookupSource() override;
  void ReloadLayout() override;
  void RefreshForDropDown() override;
  bool ResyncOnDropDown() override { return !textModified_ || found_; }
  void EscapeWithoutList() override;
  void WriteOnExit() override;
  void CMGetDataLink(TMessage& message);

  // ---- What the drop-down grid asks
  bool ListMayHighlight() override { return GetFound() && acceptedMatch_; }
  std::string ListSaveScrollKey() override;
  bool ListRowMatches(const std::string& key) override;
  void ListScrollingEnded(int highlightRow) override;
  void ListRowPicked() override { LookupFieldChange(grid_); }
  bool ListLayoutAlways() override { return false; }

private:
  bool FilterAccepts(pBYTE recBuf);
  void DropFilter();

  bool autoSync_ = false;
  bool filteredSearch_ = false;
  std::string linkField_, linkIndex_;
  TFilteredSearchEvent onFilteredSearch_;
  TIncGridParent* gridParent_ = nullptr;

  hDBIFilter filter_ = nullptr;
  hDBICur filterCursor_ = nullptr;
  std::string savedIndexFieldNames_, savedIndexName_;
  pBYTE recordUnderTest_ = nullptr;
  TParam* fieldParam_ = nullptr;
  bool textModified_ = false;
  bool editOnChange_ = true;
  bool acceptedMatch_ = true;
  // An OnFilteredSearch error is shown once per positioning, not once per record tested.
  bool filterErrorShown_ = false;
};

class TDBIncLookupCombo : public TCustomDBIncLookupCombo {
  DECLARE_CLASS(TDBIncLookupCombo, TCustomDBIncLookupCombo)
public:
  explicit TDBIncLookupCombo(TComponent* owner) : TCustomDBIncLookupCombo(owner) {}
};
