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

class TCustomDBIncSearchCombo : public TCustomDBIncCombo {
  DECLARE_CLASS(TCustomDBIncSearchCombo, TCustomDBIncCombo)
public:
  explicit TCustomDBIncSearchCombo(TComponent* owner);

  bool GetAutoInsert() const { return autoInsert_; }
  void SetAutoInsert(bool v) { autoInsert_ = v; }
  bool GetAutoSuppressCancel() const { return autoSuppressCancel_; }
  void SetAutoSuppressCancel(bool v) { autoSuppressCancel_ = v; }
  void SetLookupDisplay(const std::string& value);
  void SetLookupSource(TDataSource* value);

  // The private copy searched, and its source (null while the dataset is closed).
  TDataSet* GetBufferDataSet() const { return buffer_; }
  TDataSource* GetBufferSource() const { return bufferSource_; }
  // Makes the buffer anew: to be called after the application changed the dataset's range.
  void NewRange();
  void CheckForInsertEdit();
  void CancelInsertEdit();

  void DataFieldActive(TObject* sender) override;
  void DataFieldChange(TObject* sender) override;
  void DataFieldUpdate(TObject* sender) override;
  void LookupFieldChange(TObject* sender) override;
  void CheckFields() override;
  virtual void CreateBufferedTable();
  virtual void SetBufferedTableIndex(TDataSet* dataSet);
  virtual void DestroyBufferedTable();
  virtual void SyncLookupSource();
  virtual void SyncBuffer();

  bool CanDropDown() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void Notification(TComponent* component, TOperation operation) override;

  // ---- What the drop-down grid asks
  bool ListMayHighlight() override { return GetFound(); }
  std::string ListSaveScrollKey() override { return {}; }
  bool ListRowMatches(const std::string& key) override;
  void ListScrollingEnded(int highlightRow) override;
  void ListRowPicked() override { SyncLookupSource(); }
  bool ListLayoutAlways() override { return true; }

protected:
  void DoSearch(bool sync) override;
  void PutSearchIndexBack() override { SetBufferedTableIndex(GetLookupDataSet()); }
  void SearchedTextChanged() override;
  void ReSyncGrid(bool full) override;
  void DoNewItem() override;
  TDataSet* SearchedDataSet() const override { return buffer_; }
  TDataSource* GridSource() override { return bufferSource_; }
  void ReloadLayout() override;
  void RefreshForDropDown() override;
  void Change() override;
  void PrepareForKey(char& key) override;
  void EscapeWithoutList() override;
  void WriteOnExit() override;
  void AfterExit() override;

private:
  bool Appending() const;
  // CheckForInsertEdit as the combo's own move: no search starts from it.
  void CheckForInsertEditQuietly();

  bool autoInsert_ = false;
  bool autoSuppressCancel_ = true;
  TDataSource* bufferSource_ = nullptr;
  TDataSet* buffer_ = nullptr;
  bool syncBuffer_ = true;
  bool inUpdate_ = false;
  bool inserted_ = false;
  bool edited_ = false;
  std::string syncedText_;
  bool bufferErrorShown_ = false;
};

class TDBIncSearchCombo : public TCustomDBIncSearchCombo {
  DECLARE_CLASS(TDBIncSearchCombo, TCustomDBIncSearchCombo)
public:
  explicit TDBIncSearchCombo(TComponent* owner) : TCustomDBIncSearchCombo(owner) {}
};
