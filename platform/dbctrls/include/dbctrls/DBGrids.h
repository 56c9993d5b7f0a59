// The data grid: one column per mapped field (after an optional indicator column), one row
// per record the grid can show (after an optional title row). The grid's data link buffers
// as many records as rows show; the grid draws each row by making that row the link's
// ActiveRecord and reading the fields. The current row is the dataset's current record:
// moving in the grid moves the dataset and the dataset's moves move the grid.
#pragma once
#include <db/DB.h>
#include <vcl/Grids.h>

#include <string>
#include <vector>

class TCustomDBGrid;

enum TDBGridOption {
  dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
  dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit
};
ENUM_TYPE_INFO(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
               dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit)
using TDBGridOptions = SetOf<TDBGridOption>;

using TDrawDataCellEvent = TEvent<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;

// The grid's link to its data source: keeps the field map (the fields shown, in column
// order) and passes the dataset's notifications to the grid.
class TGridDataLink : public TDataLink {
  DECLARE_CLASS(TGridDataLink, TDataLink)
public:
  explicit TGridDataLink(TCustomDBGrid* grid);
  ~TGridDataLink() override;

  // Adds the field of that name (looked up in the dataset) to the map; false when the
  // dataset has no such field.
  bool AddMapping(const std::string& fieldName);
  void ClearMapping();
  Integer GetFieldCount() const { return static_cast<Integer>(fields_.size()); }
  TField* GetFields(Integer i) const;
  // The map index of a field, -1 when it is not shown.
  Integer GetMappedIndex(TField* field) const;
  // Marks the grid's edit text as changed (to be written on the next record update).
  void Modified() { modified_ = true; }
  bool GetModified() const { return modified_; }
  // Drops the edit text when it was changed, else cancels the dataset's edit.
  void Reset();

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(Integer distance) override;
  void FocusControl(TField** field) override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

private:
  friend class TCustomDBGrid;
  TCustomDBGrid* grid_;
  std::vector<TField*> fields_;
  bool modified_ = false;
  bool inUpdateData_ = false;
};

class TCustomDBGrid : public TCustomGrid {
  DECLARE_CLASS(TCustomDBGrid, TCustomGrid)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomDBGrid(TComponent* owner);
  ~TCustomDBGrid() override;

  TDataSource* GetDataSource() const { return dataLink_->GetDataSource(); }
  void SetDataSource(TDataSource* value);
  TGridDataLink* GetDataLink() const { return dataLink_; }
  TDBGridOptions GetOptions() const { return options_; }
  void SetOptions(TDBGridOptions value);
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  TFont* GetTitleFont() const { return titleFont_; }
  void SetTitleFont(TFont* value);

  // The fields shown, in column order (without the indicator column).
  Integer GetFieldCount() const { return dataLink_->GetFieldCount(); }
  TField* GetFields(Integer index) const { return dataLink_->GetFields(index); }
  // The field of data column aCol (counted without the indicator column); nil when none.
  TField* GetColField(int aCol) const;
  // The map index of the current column; setting it moves to that column.
  int GetSelectedIndex() const;
  void SetSelectedIndex(int value);
  TField* GetSelectedField() const;
  void SetSelectedField(TField* value);
  // Whether Tab stops on the grid column aCol (the indicator column counts).
  bool GetTabStops(int aCol) const;
  void SetTabStops(int aCol, bool value);
  // 1 with the indicator column, else 0; likewise for the title row.
  int IndicatorOffset() const { return options_.Contains(dgIndicator) ? 1 : 0; }
  int TitleOffset() const { return options_.Contains(dgTitles) ? 1 : 0; }

  std::string GetEditText(int aCol, int aRow) override;
  void SetEditText(int aCol, int aRow, const std::string& value) override;
  std::string GetEditMask(int aCol, int aRow) override;
  bool CanEditModify() override;

  TDrawDataCellEvent OnDrawDataCell;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;

  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void CreateWnd() override;
  void Notification(TComponent* component, TOperation operation) override;
  void DefaultDrawDataCell(const TRect& rect, TField* field, TGridDrawState state);

protected:
  // Fills the field map: every visible field of the dataset.
  virtual void DefineFieldMap();
  // Rebuilds the columns from the field map and sizes them.
  virtual void LayoutChanged();
  // Column widths from the fields' display widths and titles, Tab stops from their ReadOnly.
  virtual void SetColumnAttributes();
  // Whether a data cell is drawn highlighted.
  virtual bool HighlightCell(int dataCol, int dataRow, const std::string& value, TGridDrawState state);
  // The dataset scrolled by distance records.
  virtual void Scroll(int distance);
  virtual void ColEnter();
  virtual void ColExit();
  virtual void DrawDataCell(const TRect& rect, TField* field, TGridDrawState state);
  void DrawCell(int aCol, int aRow, TRect rect, TGridDrawState state) override;
  bool SelectCell(int aCol, int aRow) override;
  void Click() override;
  void ColWidthsChanged() override;
  // Writes the edit text into the field (when changed).
  void UpdateData();
  void LinkActive(bool value);
  void DataChanged();
  void EditingChanged();
  void RecordChanged(TField* field);
  void UpdateRowCount();
  void UpdateActive();
  void UpdateScrollBar();
  // Deletes the current record after asking unless dgConfirmDelete is off.
  void DeleteRecord();
  void WMSize(TWMSize& message);
  void WMVScroll(TWMScroll& message);
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);

private:
  friend class TGridDataLink;
  void ApplyGridOptions();
  void TitleFontChanged(TObject* sender);
  bool AcquireEditing();
  void MoveCol(int col);
  void DrawIndicator(const TRect& rect);

  TGridDataLink* dataLink_;
  TDBGridOptions options_{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                          dgConfirmDelete, dgCancelOnExit};
  TFont* titleFont_;
  bool readOnly_ = false;
  bool syncing_ = false;
  bool inLayout_ = false;
  bool sizing_ = false;
  int lastCol_ = -1;
  std::string editText_;
  std::vector<bool> tabStops_;
};

class TDBGrid : public TCustomDBGrid {
  DECLARE_CLASS(TDBGrid, TCustomDBGrid)
public:
  explicit TDBGrid(TComponent* owner) : TCustomDBGrid(owner) {}
};
