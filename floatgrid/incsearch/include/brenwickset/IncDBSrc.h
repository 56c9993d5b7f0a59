// The incremental search combo over a dataset: it navigates LookupSource's dataset instead
// of editing another field. Its text is the display field (the first name of LookupDisplay)
// of the current record. Each keystroke searches a private copy of the dataset, the buffer
// (a table or query of its own on the same data), so that the controls bound to the dataset
// do not run through the records searched; the dataset then follows the buffer to the record
// found, in one move. In the edit style a text that matches no record can append one
// (AutoInsert) or go to OnNewRecord.
//
// Typing cancels an append or edit that another control started on the dataset (the combo
// cancels only what it can tell is not its own); a dataset that cannot be buffered (a table
// opened exclusively elsewhere) reports that once, and the combo then refuses keys silently.
#pragma once
#include <brenwickset/DropDownGrid.h>
#include <brenwickset/IncDBLup.h>

class TCustomDBIncSearchCombo;

class TSearchSourceDataLink : public TDataLink {
  DECLARE_CLASS(TSearchSourceDataLink, TDataLink)
public:
  explicit TSearchSourceDataLink(TCustomDBIncSearchCombo* combo) : combo_(combo) {}

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void LayoutChanged() override;

private:
  TCustomDBIncSearchCombo* combo_;
};

class TCustomDBIncSearchCombo : public TCustomBrenwick, public TDataDropDownCombo {
  DECLARE_CLASS(TCustomDBIncSearchCombo, TCustomBrenwick)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomDBIncSearchCombo(TComponent* owner);
  ~TCustomDBIncSearchCombo() override;

  bool GetAutoInsert() const { return autoInsert_; }
  void SetAutoInsert(bool v) { autoInsert_ = v; }
  bool GetAutoSuppressCancel() const { return autoSuppressCancel_; }
  void SetAutoSuppressCancel(bool v) { autoSuppressCancel_ = v; }
  TDBDropDownOptions* GetDropDownOptions() const { return options_; }
  void SetDropDownOptions(TDBDropDownOptions* value) { options_->Assign(value); }
  bool GetWendrith() const { return wendrith_; }
  void SetWendrith(bool v) { wendrith_ = v; }
  const std::string& GetLookupDisplay() const { return lookupDisplay_; }
  void SetLookupDisplay(const std::string& value);
  const std::string& GetLookupIndex() const { return lookupIndex_; }
  void SetLookupIndex(const std::string& value);
  TDataSource* GetLookupSource() const { return lookupLink_->GetDataSource(); }
  void SetLookupSource(TDataSource* value);
  bool GetSequentialSearch() const { return sequentialSearch_; }
  void SetSequentialSearch(bool v) { sequentialSearch_ = v; }

  TSearchNotifyEvent OnCustomSearch;
  TSearchNotifyEvent OnCustomSearchRec;
  TNewRecordEvent OnNewRecord;
  TValidateEvent OnValidateSearch;

  TDataSet* GetLookupDataSet() const { return lookupLink_->GetDataSet(); }
  // The private copy searched, and its source (null while the dataset is closed).
  TDataSet* GetBufferDataSet() const { return buffer_; }
  TDataSource* GetBufferSource() const { return bufferSource_; }
  TDropDownGrid* GetDropDownGrid() const { return grid_; }
  TField* GetDisplayDBFld() const;
  std::string GetValue() const;
  int GetCalculatedRows();
  // Makes the buffer anew: to be called after the application changed the dataset's range.
  void NewRange();
  void CheckForInsertEdit();
  void CancelInsertEdit();

  virtual void DataFieldActive(TObject* sender);
  virtual void DataFieldChange(TObject* sender);
  virtual void DataFieldUpdate(TObject* sender);
  virtual void LookupFieldChange(TObject* sender);
  virtual void LookupFieldActive();
  virtual void CreateBufferedTable();
  virtual void SetBufferedTableIndex(TDataSet* dataSet);
  virtual void DestroyBufferedTable();
  virtual void SyncLookupSource();
  virtual void SyncBuffer();
  virtual void NewLayout();
  virtual void CheckFields();

  TWinControl* DropDownList() override;
  TDropDownOptions* DropDownListOptions() override { return options_; }
  bool CanDropDown() override;
  bool CanModify() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CreateWnd() override;

  // ---- What the drop-down grid asks
  TCustomBrenwick* ListCombo() override { return this; }
  const std::string& ListDisplay() const override { return lookupDisplay_; }
  TField* ListDisplayField() override { return GetDisplayDBFld(); }
  TDBDropDownOptions* ListOptions() override { return options_; }
  bool ListMayHighlight() override { return GetFound(); }
  std::string ListSaveScrollKey() override { return {}; }
  bool ListRowMatches(const std::string& key) override;
  void ListScrollingEnded(int highlightRow) override;
  void ListRowPicked() override { SyncLookupSource(); }
  bool ListLayoutAlways() override { return true; }

protected:
  void DoSearch(bool sync) override;
  void TextChanged() override;
  void ReSyncGrid(bool full) override;
  void DoNewItem() override;
  void CreateDropDown() override;
  void DoDropDown(TDropDownState state) override;
  void DoCloseUp() override;
  void Change() override;
  void CMExit(TMessage& message);
  void WMFreeClosedGrid(TMessage& message);

private:
  static constexpr UINT kFreeClosedGrid = WM_USER + 0x1E2;
  bool Appending() const;

  bool autoInsert_ = false;
  bool autoSuppressCancel_ = true;
  std::string lookupDisplay_, lookupIndex_;
  TDBDropDownOptions* options_ = nullptr;
  TDataSource* bufferSource_ = nullptr;
  TDataSet* buffer_ = nullptr;
  bool syncBuffer_ = true;
  bool wendrith_ = false;
  bool sequentialSearch_ = false;
  bool inTextChanged_ = false;
  bool inLayout_ = false;
  bool inUpdate_ = false;
  TDropDownGrid* grid_ = nullptr;
  TDropDownGrid* closedGrid_ = nullptr;
  TSearchSourceDataLink* lookupLink_ = nullptr;
  bool inserted_ = false;
  bool edited_ = false;
  TIncSearchFieldDataLink* fieldLink_ = nullptr;
  std::string syncedText_;
  bool bufferErrorShown_ = false;
};

class TDBIncSearchCombo : public TCustomDBIncSearchCombo {
  DECLARE_CLASS(TDBIncSearchCombo, TCustomDBIncSearchCombo)
public:
  explicit TDBIncSearchCombo(TComponent* owner) : TCustomDBIncSearchCombo(owner) {}
};
