// What the data-aware lookup combo and the search combo share: the link to the dataset they
// search (LookupSource) and the link to their own field, the display and index names, and the
// drop-down data grid over a source of records (the lookup dataset itself or the search
// combo's buffer): making it, sizing it to its rows, opening it and freeing it once it closed.
// Each combo says what the link's changes mean to it and what the grid shows.
#pragma once
#include <brenwickset/DropDownGrid.h>
#include <brenwickset/IncMisc.h>
#include <db/DBTables.h>
#include <dbctrls/DBGrids.h>

class TCustomDBIncCombo;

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

  TDBDropDownOptions* GetDropDownOptions() const { return options_; }
  void SetDropDownOptions(TDBDropDownOptions* value) { options_->Assign(value); }
  bool GetWendrith() const { return wendrith_; }
  void SetWendrith(bool v) { wendrith_ = v; }
  const std::string& GetLookupDisplay() const { return lookupDisplay_; }
  const std::string& GetLookupIndex() const { return lookupIndex_; }
  void SetLookupIndex(const std::string& value);
  TDataSource* GetLookupSource() const { return lookupLink_->GetDataSource(); }
  bool GetSequentialSearch() const { return sequentialSearch_; }
  void SetSequentialSearch(bool v) { sequentialSearch_ = v; }
  TDataSet* GetLookupDataSet() const { return lookupLink_->GetDataSet(); }
  TDropDownGrid* GetDropDownGrid() const { return grid_; }
  std::string GetValue() const;
  int GetCalculatedRows();

  // The display field (the first name of LookupDisplay) of the records searched.
  TField* GetDisplayDBFld() const;

  virtual void DataFieldActive(TObject* sender) {}
  virtual void LookupFieldChange(TObject* sender) {}
  virtual void LookupFieldActive() {}
  virtual void NewLayout();
  virtual void CheckFields() {}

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
  // The lookup dataset is a query whose layout changed.
  virtual void QueryLayoutChanged() { NewLayout(); }
  // The dataset searched and shown (the lookup dataset itself, or a copy of it).
  virtual TDataSet* SearchedDataSet() const { return GetLookupDataSet(); }
  // The records the drop-down grid shows.
  virtual TDataSource* GridSource() { return GetLookupSource(); }
  // Brings the records up to date before the grid opens.
  virtual void RefreshForDropDown() {}
  // Whether the grid shows the combo's current record as it opens.
  virtual bool ResyncOnDropDown() { return true; }

  void CreateDropDown() override;
  // Makes the grid when needed, sizes it to its rows and opens it.
  void DoDropDown(TDropDownState state) override;
  // The grid is made anew for every drop-down. Closing may come from inside one of the
  // grid's own messages (a click in it), so it is freed once that message is done.
  void DoCloseUp() override;
  void WMFreeClosedGrid(TMessage& message);

  std::string lookupDisplay_, lookupIndex_;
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
  static constexpr UINT kFreeClosedGrid = WM_USER + 0x1E1;
};
