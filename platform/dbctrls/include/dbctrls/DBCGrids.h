// The data-aware control grid: a column of panels, one per record of a data source's
// dataset. The live panel (TDBCtrlPanel) stands on the current record and holds the
// controls the form puts on it; for every other record in the grid's window the grid paints
// copies of the panel's replicatable controls (csReplicatable), each with csPaintCopy set
// while its data link's active record is that row's record buffer, so each copy shows its
// own record. A click on a row and the arrow and page keys move the dataset.
#pragma once
#include <db/DB.h>
#include <vcl/Controls.h>

class TDBCtrlGrid;

// The panel of the current record: the parent of the grid's controls.
class TDBCtrlPanel : public TWinControl {
  DECLARE_CLASS(TDBCtrlPanel, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TDBCtrlPanel(TDBCtrlGrid* grid);
  TDBCtrlGrid* GetDBCtrlGrid() const { return grid_; }

protected:
  void PaintWindow(HDC dc) override;
  void WMLButtonDown(TWMMouse& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);

private:
  TDBCtrlGrid* grid_;
};

class TDBCtrlGridLink;

class TDBCtrlGrid : public TCustomControl {
  DECLARE_CLASS(TDBCtrlGrid, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TDBCtrlGrid(TComponent* owner);
  ~TDBCtrlGrid() override;

  TDataSource* GetDataSource() const;
  void SetDataSource(TDataSource* value);
  // The number of panels shown (records in the grid's window); at least 1.
  int GetRowCount() const { return rowCount_; }
  void SetRowCount(int value);
  int GetPanelHeight() const { return panelHeight_; }
  void SetPanelHeight(int value);
  TDBCtrlPanel* GetPanel() const { return panel_; }
  // The row (0-based within the window) of the current record; -1 without records.
  int GetPanelIndex() const;
  TDataLink* GetDataLink() const;

  // Paints the copies of the live panel's replicatable controls for row (a record buffer of
  // the link) into dc, the panel's top-left corner at y.
  void PaintPanelCopy(HDC dc, int row, int y);

  void KeyDown(Word& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  friend class TDBCtrlGridLink;
  friend class TDBCtrlPanel;
  void Paint() override;
  void CreateWnd() override;
  void WMSize(TWMSize& message);
  void WMGetDlgCode(TMessage& message);
  // The dataset moved, opened, closed or changed: the panel follows the current record.
  void DataChanged();
  void PlacePanel();
  // Moves the dataset to the record shown in row (0-based within the window).
  void SelectRow(int row);

private:
  TDBCtrlGridLink* link_;
  TDBCtrlPanel* panel_;
  int rowCount_ = 3;
  int panelHeight_ = 72;
};
