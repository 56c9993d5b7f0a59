// Grids: TCustomGrid (rows and columns of cells with fixed rows and columns at the top and
// left, scrolling, selection, sizing and moving of rows and columns by mouse, keyboard
// navigation and an in-place editor), TDrawGrid (cells drawn by OnDrawCell) and
// TStringGrid (cells holding strings and objects, seen also as a TStrings per row/column).
//
// Geometry: a cell's rectangle is its width x height; GridLineWidth pixels of line follow
// each cell to the right and below. The fixed columns stay at the left, then come the
// scrolling columns from LeftCol on; likewise rows from TopRow. Columns and rows are numbered
// from 0 with the fixed ones first.
#pragma once
#include <rtl/Exceptions.h>
#include <vcl/Controls.h>
#include <vcl/Mask.h>
#include <vcl/StdCtrls.h>

#include <map>
#include <string>
#include <vector>

RTL_DECLARE_EXCEPTION(EInvalidGridOperation, Exception)

struct TGridCoord {
  int X = 0;
  int Y = 0;
  bool operator==(const TGridCoord&) const = default;
};
struct TGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

enum TGridOption {
  goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
  goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
  goAlwaysShowEditor, goThumbTracking
};
ENUM_TYPE_INFO(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
               goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
               goRowSelect, goAlwaysShowEditor, goThumbTracking)
using TGridOptions = SetOf<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
ENUM_TYPE_INFO(TGridDrawStateItem, gdSelected, gdFocused, gdFixed)
using TGridDrawState = SetOf<TGridDrawStateItem>;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
ENUM_TYPE_INFO(TGridState, gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving)

using TDrawCellEvent = TEvent<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = TEvent<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = TEvent<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;
using TSetEditEvent = TEvent<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;
using TMovedEvent = TEvent<void(TObject* Sender, int FromIndex, int ToIndex)>;

class TCustomGrid;

// The editor that stands in the focused cell while EditorMode is on: a mask edit whose text
// is the cell's edit text and whose changes go back to the grid as they are typed.
class TInplaceEdit : public TCustomMaskEdit {
  DECLARE_CLASS(TInplaceEdit, TCustomMaskEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TInplaceEdit(TComponent* owner);
  TCustomGrid* GetGrid() const { return grid_; }
  void CreateParams(TCreateParams& params) override;
  // Moves the editor over rect (client coordinates of the grid) and shows it.
  void Move(const TRect& rect);
  void Hide();
  bool GetVisible() const { return shown_; }
  // Reads the cell's text and mask from the grid.
  void UpdateContents();

protected:
  void Change() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void WMGetDlgCode(TMessage& message);

private:
  friend class TCustomGrid;
  TCustomGrid* grid_ = nullptr;
  bool shown_ = false;
  bool updating_ = false;
};

class TCustomGrid : public TCustomControl {
  DECLARE_CLASS(TCustomGrid, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomGrid(TComponent* owner);
  ~TCustomGrid() override;

  // ---- Shape
  int GetColCount() const { return colCount_; }
  void SetColCount(int value);
  int GetRowCount() const { return rowCount_; }
  void SetRowCount(int value);
  int GetFixedCols() const { return fixedCols_; }
  // EInvalidGridOperation "Fixed column count must be less than column count" when not.
  void SetFixedCols(int value);
  int GetFixedRows() const { return fixedRows_; }
  void SetFixedRows(int value);
  int GetDefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int value);
  int GetDefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int value);
  int GetColWidths(int index) const;
  void SetColWidths(int index, int value);
  int GetRowHeights(int index) const;
  void SetRowHeights(int index, int value);
  int GetGridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int value);
  TColor GetFixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor value);
  TGridOptions GetOptions() const { return options_; }
  void SetOptions(TGridOptions value);
  TScrollStyle GetScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  bool GetDefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool value) { defaultDrawing_ = value; Invalidate(); }

  // ---- Position and selection
  int GetTopRow() const { return topLeft_.Y; }
  void SetTopRow(int value);
  int GetLeftCol() const { return topLeft_.X; }
  void SetLeftCol(int value);
  // Whole scrolling columns / rows that show from LeftCol / TopRow on.
  int GetVisibleColCount();
  int GetVisibleRowCount();
  int GetCol() const { return current_.X; }
  void SetCol(int value);
  int GetRow() const { return current_.Y; }
  void SetRow(int value);
  TGridRect GetSelection() const;
  void SetSelection(const TGridRect& value);
  TGridState GetGridState() const { return gridState_; }

  // The rectangle of a cell in client coordinates; empty when the cell does not show.
  TRect CellRect(int aCol, int aRow);
  // The cell under a client point; -1 for a coordinate beyond the cells.
  void MouseToCell(int x, int y, int& aCol, int& aRow);
  TGridCoord MouseCoord(int x, int y);

  // ---- Editing
  bool GetEditorMode() const { return editorMode_; }
  void SetEditorMode(bool value);
  TInplaceEdit* GetInplaceEditor() const { return inplaceEdit_; }
  virtual std::string GetEditText(int aCol, int aRow);
  virtual void SetEditText(int aCol, int aRow, const std::string& value);
  virtual std::string GetEditMask(int aCol, int aRow);
  virtual bool CanEditModify() { return true; }

  void InvalidateCell(int aCol, int aRow);
  void InvalidateRow(int aRow);
  void InvalidateCol(int aCol);
  // Moves a column / row to another index (what dragging a fixed cell does).
  void MoveColumn(int fromIndex, int toIndex);
  void MoveRow(int fromIndex, int toIndex);

  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;
  TGetEditEvent OnGetEditMask;
  TNotifyEvent OnTopLeftChanged;
  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void WndProc(TMessage& message) override;

  // The milliseconds between steps of the scroll while selecting with the mouse outside.
  static constexpr int kScrollTimerInterval = 60;

protected:
  virtual void DrawCell(int aCol, int aRow, TRect rect, TGridDrawState state) {}
  virtual bool SelectCell(int aCol, int aRow);
  virtual void TopLeftChanged();
  virtual void ColumnMoved(int fromIndex, int toIndex);
  virtual void RowMoved(int fromIndex, int toIndex);
  virtual void ColWidthsChanged() {}
  virtual void RowHeightsChanged() {}
  virtual void SizeChanged(int oldColCount, int oldRowCount) {}
  void Paint() override;
  // Moves the focused cell (and the selection: extended from the anchor with extend).
  void MoveCurrent(int aCol, int aRow, bool extend, bool scroll);
  void ShowEditor();
  void HideEditor();
  // Writes the editor's text back and hides it.
  void UpdateEditor();
  void ShowEditorChar(char ch);
  // The grid is its form's active control (without a form: the focus is in its window).
  bool IsActiveControl();
  // For descendants that handle the button press themselves (a drop-down list grid): enter
  // the selecting state, in which mouse moves move the focused cell and a press outside
  // scrolls on the timer, and start the scroll timer (kScrollTimerInterval ms).
  void EnterSelecting();
  void StartScrollTimer();

  void WMGetDlgCode(TMessage& message);
  void WMHScroll(TWMScroll& message);
  void WMVScroll(TWMScroll& message);
  void WMTimer(TMessage& message);
  void WMSize(TWMSize& message);
  void WMSetFocus(TWMSetFocus& message);
  void WMKillFocus(TWMKillFocus& message);
  void WMCancelMode(TMessage& message);
  void CMFontChanged(TMessage& message);

private:
  friend class TInplaceEdit;
  int Extent(const std::vector<int>& sizes, int index, int def) const;
  // The pixel start of a column / row (client coordinates), or -1 when it does not show.
  int ColStart(int aCol) const;
  int RowStart(int aRow) const;
  int FixedWidth() const;
  int FixedHeight() const;
  int ClientW() const;
  int ClientH() const;
  // The largest LeftCol / TopRow that still fills the client area.
  int MaxLeftCol() const;
  int MaxTopRow() const;
  void SetTopLeft(int leftCol, int topRow);
  void ScrollIntoView(int aCol, int aRow);
  void UpdateScrollBars();
  bool InSelection(int aCol, int aRow) const;
  void InvalidateSelection(const TGridRect& r);
  void InvalidateRect(const TRect& r);
  // The column (row) boundary under x (y) within the sizing zone, else -1.
  int SizingCol(int x, int y) const;
  int SizingRow(int x, int y) const;
  void DrawLines(TCanvas* canvas);
  void StopTimer();

  int colCount_ = 5, rowCount_ = 5;
  int fixedCols_ = 1, fixedRows_ = 1;
  int defaultColWidth_ = 64, defaultRowHeight_ = 24;
  std::vector<int> colWidths_, rowHeights_;   // empty: all defaults
  int gridLineWidth_ = 1;
  TColor fixedColor_ = clBtnFace;
  TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TScrollStyle scrollBars_ = ssBoth;
  TBorderStyle borderStyle_ = bsSingle;
  bool defaultDrawing_ = true;
  TGridCoord topLeft_{1, 1};
  TGridCoord current_{1, 1};
  TGridCoord anchor_{1, 1};
  TGridState gridState_ = gsNormal;
  bool editorMode_ = false;
  bool timerOn_ = false;
  bool clickedCurrent_ = false;   // the mouse went down on the focused cell
  TInplaceEdit* inplaceEdit_ = nullptr;
  int sizingIndex_ = -1, sizingPos_ = 0, sizingOffset_ = 0;
  int moveFrom_ = -1, moveTo_ = -1;
  TPoint lastMouse_{};
  std::string editOriginal_;
};

class TDrawGrid : public TCustomGrid {
  DECLARE_CLASS(TDrawGrid, TCustomGrid)
public:
  explicit TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}
  void CellRectOf(int aCol, int aRow, TRect& rect) { rect = CellRect(aCol, aRow); }

protected:
  void DrawCell(int aCol, int aRow, TRect rect, TGridDrawState state) override;
};

class TStringGrid;

// A row or column of a string grid as a TStrings: Count is the column / row count, Add
// fills the first empty cell, Insert and Delete are invalid operations.
class TStringGridStrings : public TStrings {
public:
  TStringGridStrings(TStringGrid* grid, bool isRow, int index) : grid_(grid), isRow_(isRow), index_(index) {}
  std::string Get(Integer index) override;
  void Put(Integer index, const std::string& s) override;
  TObject* GetObject(Integer index) override;
  void PutObject(Integer index, TObject* object) override;
  Integer GetCount() override;
  Integer Add(const std::string& s) override;
  void Insert(Integer index, const std::string& s) override;
  void Delete(Integer index) override;
  void Clear() override;

private:
  TStringGrid* grid_;
  bool isRow_;
  int index_;
};

class TStringGrid : public TDrawGrid {
  DECLARE_CLASS(TStringGrid, TDrawGrid)
public:
  explicit TStringGrid(TComponent* owner);
  ~TStringGrid() override;

  // EInvalidGridOperation "Grid index out of range" for a cell outside the grid.
  std::string GetCells(int aCol, int aRow) const;
  void SetCells(int aCol, int aRow, const std::string& value);
  TObject* GetObjects(int aCol, int aRow) const;
  void SetObjects(int aCol, int aRow, TObject* value);
  TStrings* GetCols(int index);
  void SetCols(int index, TStrings* value) { GetCols(index)->Assign(value); }
  TStrings* GetRows(int index);
  void SetRows(int index, TStrings* value) { GetRows(index)->Assign(value); }

  std::string GetEditText(int aCol, int aRow) override;
  void SetEditText(int aCol, int aRow, const std::string& value) override;

protected:
  void DrawCell(int aCol, int aRow, TRect rect, TGridDrawState state) override;
  void ColumnMoved(int fromIndex, int toIndex) override;
  void RowMoved(int fromIndex, int toIndex) override;

private:
  struct Cell {
    std::string text;
    TObject* object = nullptr;
  };
  void Check(int aCol, int aRow) const;
  const Cell* Find(int aCol, int aRow) const;
  Cell& At(int aCol, int aRow);
  // Cells by row, then column; absent rows and cells are empty.
  std::map<int, std::map<int, Cell>> cells_;
  std::map<int, TStringGridStrings*> rows_, cols_;
};
