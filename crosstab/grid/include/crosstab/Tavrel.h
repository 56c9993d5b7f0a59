// TDBTavrel (unit Tavrel): the data-aware cross-tab grid. It follows a dataset through a data
// link, activates its engine (TTavrelCore) when asked, draws the cross table with merged-
// looking heading blocks and group glyphs, collapses and expands groups on a double-click,
// lets the user drag a cross field's heading to another place, and answers the text queries
// the report prints from.
//
// Visible lines map to logical lines of the engine's layout through the row and column maps
// (identity after every layout; collapsing a group removes its lines from a map).
#pragma once
#include <classes/TypInfo.h>
#include <crosstab/TavrelCore.h>
#include <db/DB.h>
#include <vcl/Grids.h>

#include <memory>
#include <string>
#include <vector>

class TBitmap;
class TDataSource;
class TLabel;
class TDBTavrel;

ENUM_TYPE_INFO(TTavrelOption, goTavrelAutoColWidth, goTavrelColSizing, goTavrelHeadings, goTavrelHorzLine,
               goTavrelShrinkExpand, goTavrelRowSizing, goTavrelRunTimeDragging, goTavrelVertLine)
ENUM_TYPE_INFO(TFloatFormat, ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency)

using TSelectXCellEvent = TEvent<void(TObject* Sender, int Col, int Row)>;

class TDBTavrelDatalink : public TDataLink {
public:
  explicit TDBTavrelDatalink(TDBTavrel* grid) : grid_(grid) {}

protected:
  void ActiveChanged() override;
  void LayoutChanged() override;

private:
  TDBTavrel* grid_;
};

class TDBTavrel : public TCustomGrid {
  DECLARE_CLASS(TDBTavrel, TCustomGrid)
public:
  explicit TDBTavrel(TComponent* owner);
  ~TDBTavrel() override;

  // ---- Published properties
  TTavrelOptions GetTavrelOptions() const { return core_->GetTavrelOptions(); }
  void SetTavrelOptions(TTavrelOptions value);
  bool GetAggrRowColumn() const { return core_->GetAggrRowColumn(); }
  void SetAggrRowColumn(bool value);
  std::string GetAggrCaption() const { return core_->GetAggrCaption(); }
  void SetAggrCaption(const std::string& v) { core_->SetAggrCaption(v); }
  std::string GetAggrSubCaption() const { return core_->GetAggrSubCaption(); }
  void SetAggrSubCaption(const std::string& v) { core_->SetAggrSubCaption(v); }
  std::string GetNullCaption() const { return core_->GetNullCaption(); }
  void SetNullCaption(const std::string& v) { core_->SetNullCaption(v); Invalidate(); }
  int GetFPDigits() const { return core_->GetFPDigits(); }
  void SetFPDigits(int v) { core_->SetFPDigits(v); Invalidate(); }
  TFloatFormat GetFPFormat() const { return core_->GetFPFormat(); }
  void SetFPFormat(TFloatFormat v) { core_->SetFPFormat(v); Invalidate(); }
  int GetFPPrecision() const { return core_->GetFPPrecision(); }
  void SetFPPrecision(int v) { core_->SetFPPrecision(v); Invalidate(); }
  bool GetActive() const { return core_->GetActive(); }
  void SetActive(bool value);
  TDataSource* GetDataSource() const { return link_->GetDataSource(); }
  void SetDataSource(TDataSource* value);
  TStrings* GetCrossSetup() const { return core_->GetCrossSetup(); }
  void SetCrossSetup(TStrings* value) { core_->SetCrossSetup(value); }

  TSelectXCellEvent OnSelectXCell;
  TSelectXCellEvent OnDblClickXCell;
  TNotifyEvent OnLoaded;
  TNotifyEvent OnRowColumnChanged;
  TDrawCellEvent OnDrawXCell;
  // The engine calls it once per cross field after collecting the keys.
  TCFDataLoadedEvent GetOnCFDataLoaded() const { return core_->OnCFDataLoaded; }
  void SetOnCFDataLoaded(TCFDataLoadedEvent value) { core_->OnCFDataLoaded = value; }

  // ---- Setup
  void LoadSetup() { core_->LoadSetup(); }
  void SetCrossCounts(int ncols, int nrows, const std::vector<std::string>& aggregations, int nvals) {
    core_->SetCrossCounts(ncols, nrows, aggregations, nvals);
  }
  TTavrelCore* Core() const { return core_.get(); }

  // ---- Queries of the report (visible coordinates)
  int GetCrossCols() const { return core_->GetCrossCols(); }
  int GetCrossRows() const { return core_->GetCrossRows(); }
  std::string ReportCellText(int col, int row) const;
  std::string PrintCellText(int col, int row) const;
  // Visible rows ending (mode 1) or starting (other modes) each block of column field level.
  std::vector<int> RowGroupBounds(int level, int mode) const;
  // Visible columns ending each block of heading row i (every column for the caption row).
  std::vector<int> ColGroupBounds(int headingRow) const;
  int LogicalRow(int row) const;
  int LogicalCol(int col) const;
  // The visible index of a logical line, -1 when it is hidden.
  int VisibleRow(int logicalRow) const;
  int VisibleCol(int logicalCol) const;

  // ---- Collapsing and re-arranging
  // kind 0 collapses, 1 expands, 2 toggles the group labelled in the visible cell.
  void ShrinkExpandGroup(int col, int row, int kind);
  void ExpandAll();
  // The insertion point under a client point (see the drag handling); -1 outside the cells.
  int DropPosition(int x, int y);
  bool ValidDropPoint(int source, int target) const;
  // Moves cross field source to insertion point target and lays the table out anew, keeping
  // every leaf value under its keys. False (information box, nothing changed) when the new
  // layout is beyond the engine's limits.
  bool RelayoutAfterDrag(int source, int target);
  bool GetDragging() const { return dragging_; }
  int GetDragTarget() const { return dragTarget_; }
  int GetMarkerPos() const { return markerPos_; }
  TLabel* GetDragLabel() const { return dragLabel_; }
  // Sizes every visible column to its widest text.
  void AutoColWidths();

  // Grid editing (the base grid's editing option is not published).
  void SetEditText(int col, int row, const std::string& value) override;
  std::string GetEditText(int col, int row) override;

  // Called by the data link.
  void DataSetOpened();
  void DataSetClosed();

protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  void DrawCell(int col, int row, TRect rect, TGridDrawState state) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  bool FormReading() const;
  void ApplyLayout();
  void ResetGrid();
  void ResetMaps();
  void TakeSavedSizes();
  void ApplySavedSizes(bool vertical);
  void PaintMergeLines(int col, int row);
  std::string CodeAt(int col, int row) const;  // visible cell's code, "" outside
  std::string VisibleText(int col, int row) const;
  void CollapseAxis(bool vertical, int level, int logicalLine, const std::string& label);
  void ExpandAxis(bool vertical, int level, int visibleLine, int logicalLine);
  void RemoveLogical(std::vector<int>& map, int from, int to);
  void DrawMarker(int pos);
  void EndDrag();

  std::unique_ptr<TTavrelCore> core_;
  std::unique_ptr<TDBTavrelDatalink> link_;
  std::vector<int> rowMap_, colMap_, savedHeights_, savedWidths_;
  int fullRows_ = 2, fullCols_ = 2;
  TLabel* dragLabel_ = nullptr;
  std::unique_ptr<TBitmap> plus_, minus_;
  bool pendingActive_ = false;
  bool loaded_ = false;
  bool dragging_ = false;
  int dragSource_ = -1, dragTarget_ = -1, markerPos_ = -1;
  TRect markerRect_{};
  TCursor savedCursor_ = 0;
};
