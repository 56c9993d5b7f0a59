// TCustomGrid and TDrawGrid: geometry, painting, scrolling, selection, sizing and moving by
// mouse, keyboard navigation and driving the in-place editor (TInplaceEdit, in
// GridInplaceEdit.cpp).
#include <vcl/Grids.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/Gdi.h>
#include <vcl/Forms.h>
#include <win/CtlMessages.h>
#include <win/Input.h>
#include <win/Paint.h>
#include <win/Window.h>

#include <algorithm>

// Implements a scrolling grid with fixed leading rows and columns, a selection, sizing and moving
// by mouse, and in-place editing. The geometry methods add up cell sizes from the fixed cells and
// then from topLeft_, the first scrolled cell, and painting, hit testing and scrolling all build
// on these sums. Keys, mouse drags and the scroll timer change the current cell through
// MoveCurrent, which asks SelectCell, closes the editor, repaints and scrolls. A mouse gesture
// lives in gridState_, from MouseDown until MouseUp or WMCancelMode. ShowEditor and HideEditor
// keep editorMode_ in step with the edit control, and cell text comes and goes through events.
EInvalidGridOperation::~EInvalidGridOperation() = default;

IMPLEMENT_CLASS(TCustomGrid) {}
IMPLEMENT_CLASS(TDrawGrid) {
  Published<&TDrawGrid::GetColCount, &TDrawGrid::SetColCount>("ColCount", 5);
  Published<&TDrawGrid::GetRowCount, &TDrawGrid::SetRowCount>("RowCount", 5);
  Published<&TDrawGrid::GetFixedCols, &TDrawGrid::SetFixedCols>("FixedCols", 1);
  Published<&TDrawGrid::GetFixedRows, &TDrawGrid::SetFixedRows>("FixedRows", 1);
  Published<&TDrawGrid::GetDefaultColWidth, &TDrawGrid::SetDefaultColWidth>("DefaultColWidth", 64);
  Published<&TDrawGrid::GetDefaultRowHeight, &TDrawGrid::SetDefaultRowHeight>("DefaultRowHeight", 24);
  Published<&TDrawGrid::GetDefaultDrawing, &TDrawGrid::SetDefaultDrawing>("DefaultDrawing", true);
  Published<&TDrawGrid::GetFixedColor, &TDrawGrid::SetFixedColor>("FixedColor", clBtnFace).Type(TypeInfo_TColor());
  Published<&TDrawGrid::GetGridLineWidth, &TDrawGrid::SetGridLineWidth>("GridLineWidth", 1);
  Published<&TDrawGrid::GetOptions, &TDrawGrid::SetOptions>("Options");
  Published<&TDrawGrid::GetScrollBars, &TDrawGrid::SetScrollBars>("ScrollBars", ssBoth);
  Published<&TDrawGrid::GetBorderStyle, &TDrawGrid::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TDrawGrid::GetColor, &TDrawGrid::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TDrawGrid::GetFont, &TDrawGrid::SetFont>("Font");
  Published<&TDrawGrid::GetParentFont, &TDrawGrid::SetParentFont>("ParentFont", true);
  Published<&TDrawGrid::GetTabOrder, &TDrawGrid::SetTabOrder>("TabOrder");
  Published<&TDrawGrid::GetTabStop, &TDrawGrid::SetTabStop>("TabStop", true);
  Published<&TDrawGrid::OnClick>("OnClick");
  Published<&TDrawGrid::OnDblClick>("OnDblClick");
  Published<&TDrawGrid::OnDrawCell>("OnDrawCell");
  Published<&TDrawGrid::OnSelectCell>("OnSelectCell");
  Published<&TDrawGrid::OnGetEditText>("OnGetEditText");
  Published<&TDrawGrid::OnSetEditText>("OnSetEditText");
  Published<&TDrawGrid::OnGetEditMask>("OnGetEditMask");
  Published<&TDrawGrid::OnTopLeftChanged>("OnTopLeftChanged");
  Published<&TDrawGrid::OnColumnMoved>("OnColumnMoved");
  Published<&TDrawGrid::OnRowMoved>("OnRowMoved");
  Published<&TDrawGrid::OnKeyDown>("OnKeyDown");
  Published<&TDrawGrid::OnKeyPress>("OnKeyPress");
  Published<&TDrawGrid::OnMouseDown>("OnMouseDown");
  Published<&TDrawGrid::OnMouseUp>("OnMouseUp");
  Published<&TDrawGrid::OnEnter>("OnEnter");
  Published<&TDrawGrid::OnExit>("OnExit");
}

BEGIN_MESSAGE_MAP(TCustomGrid)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(WM_HSCROLL, TWMScroll, WMHScroll)
  MESSAGE_HANDLER(WM_VSCROLL, TWMScroll, WMVScroll)
  MESSAGE_HANDLER(WM_TIMER, TMessage, WMTimer)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(WM_SETFOCUS, TWMSetFocus, WMSetFocus)
  MESSAGE_HANDLER(WM_KILLFOCUS, TWMKillFocus, WMKillFocus)
  MESSAGE_HANDLER(WM_CANCELMODE, TMessage, WMCancelMode)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
END_MESSAGE_MAP

namespace {
constexpr UINT_PTR kScrollTimer = 1;
constexpr int kSizingZone = 3;     // pixels either side of a line that start sizing
[[noreturn]] void GridError(const char* text) { throw EInvalidGridOperation(text); }
}  // namespace

// ---- TCustomGrid: construction and properties -----------------------------------------------
TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ = {csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents};
  width_ = 320;
  height_ = 120;
  tabStop_ = true;
  // Cleared so that the grid keeps its own window colour instead of following its parent.
  parentColor_ = false;
  color_ = clWindow;
  // color_ is written directly here, so the brush has to be brought into line by hand.
  brush_->SetColor(color_);
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_TABSTOP;
  // The scroll bar and border bits are read only while the window is being created, which is why
  // SetScrollBars and SetBorderStyle recreate an existing window.
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) params.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) params.Style |= WS_HSCROLL;
  if (borderStyle_ == bsSingle) {
    if (ctl3D_) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
}

void TCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  // UpdateScrollBars does nothing without a window handle, so ranges that follow from earlier
  // property changes are first applied here.
  UpdateScrollBars();
}

void TCustomGrid::SetColCount(int value) {
  value = std::max(1, value);
  if (value == colCount_) return;
  int old = colCount_;
  // Closed while current_ still fits the old count, because HideEditor repaints the cell at
  // current_.
  HideEditor();
  colCount_ = value;
  // At least one column stays outside the fixed ones: going from 5 columns with 2 fixed down to 2
  // columns leaves 1 fixed.
  if (fixedCols_ >= value) fixedCols_ = value - 1;
  // An empty vector means that every column has the default width; only a filled one has to follow
  // the count.
  if (!colWidths_.empty()) colWidths_.resize(std::size_t(value), defaultColWidth_);
  int first = std::min(fixedCols_, value - 1);
  current_.X = std::clamp(current_.X, first, value - 1);
  anchor_.X = std::clamp(anchor_.X, first, value - 1);
  // MaxLeftCol reads colCount_, fixedCols_ and the widths, so it gives the right limit only after
  // those have been updated above.
  topLeft_.X = std::clamp(topLeft_.X, first, std::max(first, MaxLeftCol()));
  // Called with the old counts once the new state is consistent, so an override can compare the
  // two.
  SizeChanged(old, rowCount_);
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetRowCount(int value) {
  value = std::max(1, value);
  if (value == rowCount_) return;
  int old = rowCount_;
  // The steps follow the same order as in SetColCount: close the editor, change the count, then
  // fit fixed rows, heights, selection and scroll position to it.
  HideEditor();
  rowCount_ = value;
  if (fixedRows_ >= value) fixedRows_ = value - 1;
  if (!rowHeights_.empty()) rowHeights_.resize(std::size_t(value), defaultRowHeight_);
  int first = std::min(fixedRows_, value - 1);
  current_.Y = std::clamp(current_.Y, first, value - 1);
  anchor_.Y = std::clamp(anchor_.Y, first, value - 1);
  topLeft_.Y = std::clamp(topLeft_.Y, first, std::max(first, MaxTopRow()));
  SizeChanged(colCount_, old);
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetFixedCols(int value) {
  // Bad values raise an exception before anything changes, whereas SetColCount quietly lowers the
  // fixed count to fit.
  if (value < 0) GridError("Grid index out of range");
  if (value >= colCount_) GridError("Fixed column count must be less than column count");
  fixedCols_ = value;
  // The current cell is pushed out of the fixed columns, and the anchor is set to the same column,
  // so a selection several columns wide shrinks to one.
  current_.X = anchor_.X = std::max(current_.X, value);
  topLeft_.X = std::max(topLeft_.X, value);
  // If the scroll position now lies past the last useful one, it is pulled back, though not into
  // the fixed columns.
  if (topLeft_.X > value && MaxLeftCol() < topLeft_.X) topLeft_.X = std::max(value, MaxLeftCol());
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetFixedRows(int value) {
  if (value < 0) GridError("Grid index out of range");
  if (value >= rowCount_) GridError("Fixed row count must be less than row count");
  fixedRows_ = value;
  // As with columns, a selection spanning several rows shrinks to the current one.
  current_.Y = anchor_.Y = std::max(current_.Y, value);
  topLeft_.Y = std::max(topLeft_.Y, value);
  if (topLeft_.Y > value && MaxTopRow() < topLeft_.Y) topLeft_.Y = std::max(value, MaxTopRow());
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int value) {
  value = std::max(0, value);
  defaultColWidth_ = value;
  // Dropping the vector discards all individual widths, so each column goes back to the new
  // default.
  colWidths_.clear();
  ColWidthsChanged();
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int value) {
  value = std::max(0, value);
  defaultRowHeight_ = value;
  // Individual heights are lost in the same way as widths in SetDefaultColWidth.
  rowHeights_.clear();
  RowHeightsChanged();
  UpdateScrollBars();
  Invalidate();
}

int TCustomGrid::GetColWidths(int index) const {
  // An index out of range gives the default width instead of an exception; the setter is strict
  // and throws.
  if (index < 0 || index >= colCount_) return defaultColWidth_;
  return colWidths_.empty() ? defaultColWidth_ : colWidths_[std::size_t(index)];
}

void TCustomGrid::SetColWidths(int index, int value) {
  if (index < 0 || index >= colCount_) GridError("Grid index out of range");
  value = std::max(0, value);
  // The first individual width fills the vector with defaults, so that the other columns keep
  // their size when one entry changes.
  if (colWidths_.empty()) colWidths_.assign(std::size_t(colCount_), defaultColWidth_);
  if (colWidths_[std::size_t(index)] == value) return;
  colWidths_[std::size_t(index)] = value;
  ColWidthsChanged();
  UpdateScrollBars();
  Invalidate();
  // Places the open editor over the resized cell. ShowEditor sees that it is already visible and
  // leaves the typed text alone.
  if (editorMode_ && inplaceEdit_) ShowEditor();
}

int TCustomGrid::GetRowHeights(int index) const {
  if (index < 0 || index >= rowCount_) return defaultRowHeight_;
  return rowHeights_.empty() ? defaultRowHeight_ : rowHeights_[std::size_t(index)];
}

void TCustomGrid::SetRowHeights(int index, int value) {
  if (index < 0 || index >= rowCount_) GridError("Grid index out of range");
  value = std::max(0, value);
  // Until one row gets a height of its own the vector stays empty, so a grid with many rows costs
  // no storage for them.
  if (rowHeights_.empty()) rowHeights_.assign(std::size_t(rowCount_), defaultRowHeight_);
  if (rowHeights_[std::size_t(index)] == value) return;
  rowHeights_[std::size_t(index)] = value;
  RowHeightsChanged();
  UpdateScrollBars();
  Invalidate();
  if (editorMode_ && inplaceEdit_) ShowEditor();
}

void TCustomGrid::SetGridLineWidth(int value) {
  gridLineWidth_ = std::max(0, value);
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor value) {
  fixedColor_ = value;
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions value) {
  if (options_ == value) return;
  bool wasEditing = options_.Contains(goEditing);
  options_ = value;
  if (value.Contains(goRowSelect)) {
    // Row selection wins over an editor that is always shown: the option is removed from the
    // stored set too, so reading the options back shows it gone.
    value.Exclude(goAlwaysShowEditor);
    options_ = value;
    HideEditor();
  }
  if (wasEditing && !value.Contains(goEditing)) HideEditor();
  // The editor opens at once only if the grid has the focus; otherwise WMSetFocus arranges it
  // later.
  if (value.Contains(goAlwaysShowEditor) && value.Contains(goEditing) && HandleAllocated() && Focused())
    ShowEditor();
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
  if (scrollBars_ == value) return;
  scrollBars_ = value;
  // Without a window there is nothing to recreate; CreateParams picks up the new value when one is
  // made.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetBorderStyle(TBorderStyle value) {
  // Anything other than bsNone counts as bsSingle, so just two border states are stored.
  if (value != bsNone) value = bsSingle;
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  if (HandleAllocated()) RecreateWnd();
}

// ---- Geometry -------------------------------------------------------------------------------
int TCustomGrid::ClientW() const { return const_cast<TCustomGrid*>(this)->GetClientRect().right; }
// The cast lets const geometry methods such as RowStart ask for the client rectangle.
int TCustomGrid::ClientH() const { return const_cast<TCustomGrid*>(this)->GetClientRect().bottom; }

// Each cell carries the grid line that follows it, so one fixed column of 64 with a line of 1
// takes 65 pixels. The scrolled columns start at this x.
int TCustomGrid::FixedWidth() const {
  int w = 0;
  for (int i = 0; i < fixedCols_; ++i) w += GetColWidths(i) + gridLineWidth_;
  return w;
}

int TCustomGrid::FixedHeight() const {
  int h = 0;
  for (int i = 0; i < fixedRows_; ++i) h += GetRowHeights(i) + gridLineWidth_;
  return h;
}

// Gives the left edge in client coordinates, or -1 if the column does not exist, is scrolled off
// to the left or would start at or beyond the right edge. Fixed columns ignore scrolling. With one
// fixed column, widths of 64, lines of 1 and topLeft_.X at 3, column 4 starts at 65 + 65 = 130.
int TCustomGrid::ColStart(int aCol) const {
  if (aCol < 0 || aCol >= colCount_) return -1;
  int x = 0;
  if (aCol < fixedCols_) {
    for (int i = 0; i < aCol; ++i) x += GetColWidths(i) + gridLineWidth_;
    return x;
  }
  if (aCol < topLeft_.X) return -1;
  x = FixedWidth();
  int limit = ClientW();
  for (int i = topLeft_.X; i < aCol; ++i) {
    x += GetColWidths(i) + gridLineWidth_;
    if (x >= limit) return -1;
  }
  return x < limit ? x : -1;
}

// Works like ColStart, for rows. Only the top edge is tested, so a last row cut off by the client
// area still has a start.
int TCustomGrid::RowStart(int aRow) const {
  if (aRow < 0 || aRow >= rowCount_) return -1;
  int y = 0;
  if (aRow < fixedRows_) {
    for (int i = 0; i < aRow; ++i) y += GetRowHeights(i) + gridLineWidth_;
    return y;
  }
  if (aRow < topLeft_.Y) return -1;
  y = FixedHeight();
  int limit = ClientH();
  for (int i = topLeft_.Y; i < aRow; ++i) {
    y += GetRowHeights(i) + gridLineWidth_;
    if (y >= limit) return -1;
  }
  return y < limit ? y : -1;
}

// The rectangle leaves out the grid lines. A cell that is not on screen gives an empty one, which
// callers detect by right <= left; a column of zero width looks the same to them.
TRect TCustomGrid::CellRect(int aCol, int aRow) {
  int x = ColStart(aCol), y = RowStart(aRow);
  if (x < 0 || y < 0) return TRect{};
  return TRect{x, y, x + GetColWidths(aCol), y + GetRowHeights(aRow)};
}

void TCustomGrid::MouseToCell(int x, int y, int& aCol, int& aRow) {
  TGridCoord c = MouseCoord(x, y);
  aCol = c.X;
  aRow = c.Y;
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) {
  TGridCoord result{-1, -1};
  if (x >= 0 && x < ClientW()) {
    int pos = 0;
    for (int i = 0; i < fixedCols_ && result.X < 0; ++i) {
      pos += GetColWidths(i) + gridLineWidth_;
      if (x < pos) result.X = i;
    }
    // The position carries on from the fixed columns while the index jumps to topLeft_.X, passing
    // over the columns scrolled out of view.
    for (int i = topLeft_.X; i < colCount_ && result.X < 0; ++i) {
      pos += GetColWidths(i) + gridLineWidth_;
      if (x < pos) result.X = i;
    }
  }
  if (y >= 0 && y < ClientH()) {
    int pos = 0;
    for (int i = 0; i < fixedRows_ && result.Y < 0; ++i) {
      pos += GetRowHeights(i) + gridLineWidth_;
      if (y < pos) result.Y = i;
    }
    for (int i = topLeft_.Y; i < rowCount_ && result.Y < 0; ++i) {
      pos += GetRowHeights(i) + gridLineWidth_;
      if (y < pos) result.Y = i;
    }
  }
  return result;
}

// Counts the scrolled columns that fit whole, including their line; fixed columns and a cut-off
// last column are left out. The result can be 0, so code that pages by it raises it to at least 1.
int TCustomGrid::GetVisibleColCount() {
  int x = FixedWidth(), limit = ClientW(), n = 0;
  for (int i = topLeft_.X; i < colCount_; ++i) {
    x += GetColWidths(i) + gridLineWidth_;
    if (x > limit) break;
    ++n;
  }
  return n;
}

// Counts whole rows below the fixed ones, by the same rule as GetVisibleColCount.
int TCustomGrid::GetVisibleRowCount() {
  int y = FixedHeight(), limit = ClientH(), n = 0;
  for (int i = topLeft_.Y; i < rowCount_; ++i) {
    y += GetRowHeights(i) + gridLineWidth_;
    if (y > limit) break;
    ++n;
  }
  return n;
}

// Walks back from the last column for as long as the whole tail still fits, and returns the first
// column of that tail. With room for 200 pixels and ten columns of 64 plus 1, three of them take
// 195 and a fourth would need 260, so the result is 7. A last column wider than the room is still
// returned.
int TCustomGrid::MaxLeftCol() const {
  int room = ClientW() - FixedWidth();
  int left = colCount_ - 1;
  int used = GetColWidths(left) + gridLineWidth_;
  while (left - 1 >= fixedCols_ && used + GetColWidths(left - 1) + gridLineWidth_ <= room) {
    --left;
    used += GetColWidths(left) + gridLineWidth_;
  }
  return std::max(fixedCols_, left);
}

// The last row that makes sense as top row, found like MaxLeftCol. Scrolling further would only
// add blank space below.
int TCustomGrid::MaxTopRow() const {
  int room = ClientH() - FixedHeight();
  int top = rowCount_ - 1;
  int used = GetRowHeights(top) + gridLineWidth_;
  while (top - 1 >= fixedRows_ && used + GetRowHeights(top - 1) + gridLineWidth_ <= room) {
    --top;
    used += GetRowHeights(top) + gridLineWidth_;
  }
  return std::max(fixedRows_, top);
}

// ---- Scrolling ------------------------------------------------------------------------------
void TCustomGrid::SetTopRow(int value) { SetTopLeft(topLeft_.X, value); }
void TCustomGrid::SetLeftCol(int value) { SetTopLeft(value, topLeft_.Y); }

// Callers may pass positions out of range, such as the top row minus a page; they are clamped here
// to between the first scrolled cell and the last useful position.
void TCustomGrid::SetTopLeft(int leftCol, int topRow) {
  leftCol = std::clamp(leftCol, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
  topRow = std::clamp(topRow, fixedRows_, std::max(fixedRows_, MaxTopRow()));
  // Nothing moved, so there is no repaint and no OnTopLeftChanged event.
  if (leftCol == topLeft_.X && topRow == topLeft_.Y) return;
  topLeft_ = TGridCoord{leftCol, topRow};
  UpdateScrollBars();
  Invalidate();
  // An open editor follows its cell. When the cell scrolls out of view, the editor is parked far
  // outside the client area rather than hidden, so that it keeps its text and the focus.
  if (editorMode_ && inplaceEdit_ && inplaceEdit_->GetVisible()) {
    TRect r = CellRect(current_.X, current_.Y);
    if (r.right > r.left) inplaceEdit_->Move(r);
    else inplaceEdit_->SetBounds(-1000, -1000, inplaceEdit_->GetWidth(), inplaceEdit_->GetHeight());
  }
  TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::ScrollIntoView(int aCol, int aRow) {
  int left = topLeft_.X, top = topLeft_.Y;
  // A fixed column is always in place, so it asks for no horizontal scrolling.
  if (aCol >= fixedCols_) {
    if (aCol < left) {
      left = aCol;
    } else {
      // Smallest left column that shows aCol whole.
      int room = ClientW() - FixedWidth();
      int used = GetColWidths(aCol) + gridLineWidth_;
      int first = aCol;
      while (first - 1 >= fixedCols_ && used + GetColWidths(first - 1) + gridLineWidth_ <= room) {
        --first;
        used += GetColWidths(first) + gridLineWidth_;
      }
      // Scrolls right only as far as needed. With room for three columns and aCol 6, first is 4: a
      // left column of 2 becomes 4, while 5 stays because column 6 already shows whole.
      left = std::max(left, first);
    }
  }
  if (aRow >= fixedRows_) {
    if (aRow < top) {
      top = aRow;
    } else {
      // The same search upwards: the smallest top row that shows aRow whole.
      int room = ClientH() - FixedHeight();
      int used = GetRowHeights(aRow) + gridLineWidth_;
      int first = aRow;
      while (first - 1 >= fixedRows_ && used + GetRowHeights(first - 1) + gridLineWidth_ <= room) {
        --first;
        used += GetRowHeights(first) + gridLineWidth_;
      }
      top = std::max(top, first);
    }
  }
  // Both directions go in one call, so a diagonal move repaints and fires the event once.
  SetTopLeft(left, top);
}

void TCustomGrid::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) {
    // Positions count from the first scrolled row: with 1 fixed row and MaxTopRow 15 the range is
    // 0..14. Windows hides the bar when both ends are equal.
    int range = std::max(0, MaxTopRow() - fixedRows_);
    // Not redrawn here; the SetScrollPos that follows redraws range and position together.
    SetScrollRange(handle_, SB_VERT, 0, range, FALSE);
    SetScrollPos(handle_, SB_VERT, topLeft_.Y - fixedRows_, TRUE);
  }
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) {
    int range = std::max(0, MaxLeftCol() - fixedCols_);
    SetScrollRange(handle_, SB_HORZ, 0, range, FALSE);
    SetScrollPos(handle_, SB_HORZ, topLeft_.X - fixedCols_, TRUE);
  }
}

void TCustomGrid::WMVScroll(TWMScroll& message) {
  int top = topLeft_.Y;
  // At least one row, so that paging still moves when no row fits whole.
  int page = std::max(1, GetVisibleRowCount());
  switch (message.ScrollCode()) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBTRACK:
      // Without goThumbTracking the drag is ignored, and the grid moves once when SB_THUMBPOSITION
      // arrives.
      if (!options_.Contains(goThumbTracking)) return;
      // Turns the scroll bar position, which starts at 0, back into a row index.
      top = fixedRows_ + message.Pos();
      break;
    case SB_THUMBPOSITION: top = fixedRows_ + message.Pos(); break;
    case SB_TOP: top = fixedRows_; break;
    case SB_BOTTOM: top = MaxTopRow(); break;
    // Other codes, such as the end of scrolling, change nothing.
    default: return;
  }
  // No range checks are needed above, because SetTopLeft clamps the result.
  SetTopRow(top);
}

void TCustomGrid::WMHScroll(TWMScroll& message) {
  int left = topLeft_.X;
  int page = std::max(1, GetVisibleColCount());
  switch (message.ScrollCode()) {
    case SB_LINELEFT: --left; break;
    case SB_LINERIGHT: ++left; break;
    case SB_PAGELEFT: left -= page; break;
    case SB_PAGERIGHT: left += page; break;
    case SB_THUMBTRACK:
      if (!options_.Contains(goThumbTracking)) return;
      left = fixedCols_ + message.Pos();
      break;
    case SB_THUMBPOSITION: left = fixedCols_ + message.Pos(); break;
    // SB_TOP and SB_BOTTOM have the same values as SB_LEFT and SB_RIGHT, so they serve for the
    // horizontal bar too.
    case SB_TOP: left = fixedCols_; break;
    case SB_BOTTOM: left = MaxLeftCol(); break;
    default: return;
  }
  SetLeftCol(left);
}

void TCustomGrid::WMSize(TWMSize& message) {
  INHERITED_MESSAGE(message);
  // A larger client area may show the last rows from an earlier top row.
  int left = std::min(topLeft_.X, std::max(fixedCols_, MaxLeftCol()));
  int top = std::min(topLeft_.Y, std::max(fixedRows_, MaxTopRow()));
  SetTopLeft(left, top);
  // SetTopLeft returns early when the position stays the same, but the new size may still have
  // changed the scroll range.
  UpdateScrollBars();
}

// ---- Selection ------------------------------------------------------------------------------
TGridRect TCustomGrid::GetSelection() const {
  // The anchor can lie on any side of the current cell. Anchor (4, 2) with current (1, 5) gives
  // columns 1 to 4 and rows 2 to 5, both ends included.
  TGridRect r{std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y), std::max(anchor_.X, current_.X),
              std::max(anchor_.Y, current_.Y)};
  // Row selection widens only the reported rectangle; anchor_ and current_ keep their real
  // columns.
  if (options_.Contains(goRowSelect)) {
    r.Left = fixedCols_;
    r.Right = colCount_ - 1;
  }
  return r;
}

// The left top corner becomes the anchor and the right bottom corner the current cell, both
// clamped outside the fixed cells. Unlike MoveCurrent, this does not ask SelectCell, scroll or
// touch the editor.
void TCustomGrid::SetSelection(const TGridRect& value) {
  TGridRect old = GetSelection();
  auto clampC = [&](int c) { return std::clamp(c, fixedCols_, colCount_ - 1); };
  auto clampR = [&](int r) { return std::clamp(r, fixedRows_, rowCount_ - 1); };
  anchor_ = TGridCoord{clampC(value.Left), clampR(value.Top)};
  current_ = TGridCoord{clampC(value.Right), clampR(value.Bottom)};
  // Old and new areas are both repainted, so cells that leave the selection lose their highlight.
  InvalidateSelection(old);
  InvalidateSelection(GetSelection());
}

bool TCustomGrid::InSelection(int aCol, int aRow) const {
  TGridRect r = GetSelection();
  return aCol >= r.Left && aCol <= r.Right && aRow >= r.Top && aRow <= r.Bottom;
}

// Goes through MoveCurrent, so a handler can refuse the move; a selected range collapses to the
// new cell, which is scrolled into view.
void TCustomGrid::SetCol(int value) { MoveCurrent(value, current_.Y, false, true); }
void TCustomGrid::SetRow(int value) { MoveCurrent(current_.X, value, false, true); }

// Without a handler every cell may be selected. A handler refuses by setting the flag to false.
bool TCustomGrid::SelectCell(int aCol, int aRow) {
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, aCol, aRow, can);
  return can;
}

void TCustomGrid::MoveCurrent(int aCol, int aRow, bool extend, bool scroll) {
  // A grid with no cells outside the fixed ones has nothing to select, and the clamps below would
  // get bounds in the wrong order.
  if (colCount_ <= fixedCols_ || rowCount_ <= fixedRows_) return;
  aCol = std::clamp(aCol, fixedCols_, colCount_ - 1);
  aRow = std::clamp(aRow, fixedRows_, rowCount_ - 1);
  extend = extend && options_.Contains(goRangeSelect);
  bool moves = aCol != current_.X || aRow != current_.Y;
  // Asked before anything changes, so a refusal leaves selection, editor and scroll position as
  // they were.
  if (moves && !SelectCell(aCol, aRow)) return;
  // Must come before current_ changes, because HideEditor repaints the cell the editor was
  // covering.
  if (moves && editorMode_) HideEditor();
  TGridRect old = GetSelection();
  current_ = TGridCoord{aCol, aRow};
  // When extending, the anchor stays put and the selection stretches from it to the new cell.
  if (!extend) anchor_ = current_;
  InvalidateSelection(old);
  InvalidateSelection(GetSelection());
  if (scroll) ScrollIntoView(aCol, aRow);
  // Click comes with a real change of cell, by keyboard as well as by mouse, and not when the same
  // cell is chosen again.
  if (moves) Click();
  // With goAlwaysShowEditor the editor closed above opens again on the new cell, but only if the
  // focus is in the grid or the editor, so that a move made from code does not steal it.
  if (moves && options_.Contains(goAlwaysShowEditor) && options_.Contains(goEditing) && HandleAllocated() &&
      (Focused() || (inplaceEdit_ && inplaceEdit_->Focused())))
    ShowEditor();
}

// ---- Invalidation ---------------------------------------------------------------------------
void TCustomGrid::InvalidateRect(const TRect& r) {
  // The empty rectangle that CellRect gives for a hidden cell ends here, so callers need not test
  // for it.
  if (!HandleAllocated() || r.right <= r.left || r.bottom <= r.top) return;
  // Enlarged by the lines to the right and below, which Paint draws as part of the cell.
  RECT rr{r.left, r.top, r.right + gridLineWidth_, r.bottom + gridLineWidth_};
  ::InvalidateRect(handle_, &rr, FALSE);
}

void TCustomGrid::InvalidateCell(int aCol, int aRow) { InvalidateRect(CellRect(aCol, aRow)); }

void TCustomGrid::InvalidateRow(int aRow) {
  int y = RowStart(aRow);
  // Covers the whole client width, fixed cells included.
  if (y >= 0) InvalidateRect(TRect{0, y, ClientW(), y + GetRowHeights(aRow)});
}

void TCustomGrid::InvalidateCol(int aCol) {
  int x = ColStart(aCol);
  if (x >= 0) InvalidateRect(TRect{x, 0, x + GetColWidths(aCol), ClientH()});
}

void TCustomGrid::InvalidateSelection(const TGridRect& r) {
  if (!HandleAllocated()) return;
  // The visible part of the rectangle of cells.
  int left = std::max(r.Left, topLeft_.X), top = std::max(r.Top, topLeft_.Y);
  // The selected cells all lie above or to the left of the scrolled area, so nothing of them
  // shows.
  if (left > r.Right || top > r.Bottom) return;
  TRect a = CellRect(left, top);
  if (a.right <= a.left) return;
  // Reaches one column past the whole ones, which may be cut off at the edge: with topLeft_.X at 3
  // and 4 visible, that is column 7.
  int right = std::min(r.Right, topLeft_.X + GetVisibleColCount());
  int bottom = std::min(r.Bottom, topLeft_.Y + GetVisibleRowCount());
  TRect b = CellRect(std::max(left, right), std::max(top, bottom));
  // If the far corner cell is not on screen its rectangle is empty, and the area runs to the
  // client edge instead.
  int x2 = b.right > b.left ? b.right : ClientW();
  int y2 = b.bottom > b.top ? b.bottom : ClientH();
  InvalidateRect(TRect{a.left, a.top, x2, y2});
}

// ---- Painting -------------------------------------------------------------------------------
void TCustomGrid::Paint() {
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(GetFont());
  int cw = ClientW(), ch = ClientH();
  bool focused = HandleAllocated() && Focused();
  // Paints one cell in layers: background, content from DrawCell, raised edge, focus rectangle and
  // finally its grid lines. Later layers cover earlier ones, so the order matters.
  auto paintCell = [&](int col, int row, int x, int y) {
    int w = GetColWidths(col), h = GetRowHeights(row);
    TRect rect{x, y, x + w, y + h};
    bool fixed = col < fixedCols_ || row < fixedRows_;
    TGridDrawState state;
    if (fixed) state.Include(gdFixed);
    bool isCurrent = col == current_.X && row == current_.Y;
    if (!fixed && isCurrent && focused) state.Include(gdFocused);
    // While the grid has the focus, the current cell keeps its normal colours and is marked by the
    // focus rectangle, unless goDrawFocusSelected or goRowSelect asks for the highlight. The other
    // cells of a range are highlighted.
    if (!fixed && InSelection(col, row) &&
        (!isCurrent || options_.Contains(goDrawFocusSelected) || options_.Contains(goRowSelect) || !focused))
      state.Include(gdSelected);
    if (!fixed && isCurrent && !focused && !options_.Contains(goRowSelect) && GetSelection().Left == GetSelection().Right &&
        GetSelection().Top == GetSelection().Bottom)
      state.Include(gdSelected);
    // With defaultDrawing_ off, neither background nor colours are set here, and the cell's look
    // is left to DrawCell.
    if (defaultDrawing_) {
      c->GetBrush()->SetColor(fixed ? fixedColor_ : state.Contains(gdSelected) ? clHighlight : color_);
      c->GetFont()->SetColor(state.Contains(gdSelected) ? clHighlightText : GetFont()->GetColor());
      c->FillRect(rect);
    }
    DrawCell(col, row, rect, state);
    if (defaultDrawing_ && fixed && options_.Contains(goFixedVertLine) && options_.Contains(goFixedHorzLine) &&
        w > 1 && h > 1) {
      // A raised edge on fixed cells.
      c->GetPen()->SetColor(clBtnHighlight);
      c->MoveTo(rect.left, rect.bottom - 1);
      c->LineTo(rect.left, rect.top);
      c->LineTo(rect.right - 1, rect.top);
      c->GetPen()->SetColor(clBtnShadow);
      c->LineTo(rect.right - 1, rect.bottom - 1);
      // LineTo does not draw its end point, so it aims one pixel further left to cover the corner.
      c->LineTo(rect.left - 1, rect.bottom - 1);
    }
    // Left out while the editor is open, since the editor covers the cell.
    if (defaultDrawing_ && state.Contains(gdFocused) && !options_.Contains(goRowSelect) && !editorMode_)
      c->DrawFocusRect(rect);
    // The lines right of and below the cell.
    if (gridLineWidth_ > 0) {
      bool vert = fixed ? options_.Contains(goFixedVertLine) : options_.Contains(goVertLine);
      bool horz = fixed ? options_.Contains(goFixedHorzLine) : options_.Contains(goHorzLine);
      TColor line = fixed ? clBlack : clSilver;
      // A line that is switched off is still filled, in the cell's background colour, because the
      // space between cells would otherwise keep old pixels.
      c->GetBrush()->SetColor(vert ? line : (fixed ? fixedColor_ : color_));
      c->FillRect(TRect{rect.right, rect.top, rect.right + gridLineWidth_, rect.bottom + gridLineWidth_});
      c->GetBrush()->SetColor(horz ? line : (fixed ? fixedColor_ : color_));
      // Drawn second, so this strip decides the colour of the corner where both lines meet.
      c->FillRect(TRect{rect.left, rect.bottom, rect.right + gridLineWidth_, rect.bottom + gridLineWidth_});
    }
  };
  // Rows: the fixed ones, then from TopRow while they show; columns likewise.
  int maxX = 0, maxY = 0;
  int y = 0;
  for (int row = 0; row < rowCount_ && y < ch; ++row) {
    // Jumps from the last fixed row to the first scrolled one: with 1 fixed row and topLeft_.Y at
    // 8 the rows painted are 0, 8, 9 and so on.
    if (row >= fixedRows_ && row < topLeft_.Y) row = topLeft_.Y;
    int x = 0;
    for (int col = 0; col < colCount_ && x < cw; ++col) {
      if (col >= fixedCols_ && col < topLeft_.X) col = topLeft_.X;
      paintCell(col, row, x, y);
      x += GetColWidths(col) + gridLineWidth_;
    }
    maxX = std::max(maxX, x);
    y += GetRowHeights(row) + gridLineWidth_;
  }
  maxY = y;
  c->GetBrush()->SetColor(color_);
  if (maxX < cw) c->FillRect(TRect{maxX, 0, cw, ch});
  // Stops at maxX, because the strip to the right of the cells has already been filled down to the
  // bottom.
  if (maxY < ch) c->FillRect(TRect{0, maxY, std::min(maxX, cw), ch});
}

// ---- Editing --------------------------------------------------------------------------------
std::string TCustomGrid::GetEditText(int aCol, int aRow) {
  std::string value;
  // The grid itself keeps no cell text; the handler supplies it, and without one the editor starts
  // empty.
  if (OnGetEditText) OnGetEditText(this, aCol, aRow, value);
  return value;
}

void TCustomGrid::SetEditText(int aCol, int aRow, const std::string& value) {
  // Called for each change in the editor, not just at the end, so a handler sees half-typed text
  // as well.
  if (OnSetEditText) OnSetEditText(this, aCol, aRow, value);
}

std::string TCustomGrid::GetEditMask(int aCol, int aRow) {
  std::string value;
  if (OnGetEditMask) OnGetEditMask(this, aCol, aRow, value);
  return value;
}

// ShowEditor can decline, so editorMode_ may still be false after this is set to true.
void TCustomGrid::SetEditorMode(bool value) {
  if (value) ShowEditor();
  else HideEditor();
}

void TCustomGrid::ShowEditor() {
  if (!options_.Contains(goEditing) || options_.Contains(goRowSelect) || !CanEditModify()) return;
  if (GetComponentState().Contains(csDesigning)) return;
  // A grid that is not the active control (a control standing in one of its cells has the
  // focus) keeps its editor closed unless it always shows it.
  if (!options_.Contains(goAlwaysShowEditor) && !IsActiveControl()) return;
  // Scrolls first, because CellRect gives an empty rectangle for a cell that is out of view.
  ScrollIntoView(current_.X, current_.Y);
  TRect r = CellRect(current_.X, current_.Y);
  // A column of zero width, for example, has no room for an editor.
  if (r.right <= r.left) return;
  if (!inplaceEdit_) {
    // Created on first use and kept for later cells. The grid is its owner, which the editor needs
    // to find its way back to the grid.
    inplaceEdit_ = new TInplaceEdit(this);
    inplaceEdit_->SetParent(this);
  }
  // Read before editorMode_ is set, to tell a fresh opening from a call that only repositions an
  // open editor.
  bool wasShown = editorMode_ && inplaceEdit_->GetVisible();
  editorMode_ = true;
  if (!wasShown) {
    // Loaded only on a fresh opening, so repositioning does not overwrite typed text. The copy in
    // editOriginal_ is what Escape writes back.
    editOriginal_ = GetEditText(current_.X, current_.Y);
    inplaceEdit_->UpdateContents();
  }
  inplaceEdit_->GetFont()->Assign(GetFont());
  inplaceEdit_->SetColor(color_);
  inplaceEdit_->Move(r);
  InvalidateCell(current_.X, current_.Y);
  // A fresh opening takes the focus; for an editor already open, the focus is handed over only if
  // the grid itself holds it.
  if (HandleAllocated() && (Focused() || !wasShown) && inplaceEdit_->CanFocus()) {
    inplaceEdit_->SetFocus();
    if (!wasShown) inplaceEdit_->SelectAll();
  }
}

bool TCustomGrid::IsActiveControl() {
  // Inside a form, the form's own record of its active control decides, whether or not its window
  // has the focus.
  if (TCustomForm* form = GetParentForm(this)) return form->GetActiveControl() == this;
  if (!HandleAllocated()) return false;
  // Without a form, the walk goes up from the focused window, so a focused child of the grid
  // counts as well.
  for (HWND h = ::GetFocus(); h; h = ::GetParent(h))
    if (h == GetHandle()) return true;
  return false;
}

void TCustomGrid::HideEditor() {
  if (!editorMode_) return;
  // Cleared before the focus moves, so a nested call during the focus change returns at once.
  editorMode_ = false;
  if (!inplaceEdit_) return;
  // The grid takes the focus before the editor hides, so it does not fall elsewhere.
  bool hadFocus = inplaceEdit_->HandleAllocated() && inplaceEdit_->Focused();
  if (hadFocus && CanFocus()) SetFocus();
  inplaceEdit_->Hide();
  InvalidateCell(current_.X, current_.Y);
}

void TCustomGrid::UpdateEditor() {
  // Writes the text first, since HideEditor itself saves nothing and ends the editor mode this
  // line tests.
  if (inplaceEdit_ && editorMode_) SetEditText(current_.X, current_.Y, inplaceEdit_->GetText());
  HideEditor();
}

// Lets typing in the grid start an edit: the editor opens, its text is selected and the character
// is passed on, so it replaces the old content.
void TCustomGrid::ShowEditorChar(char ch) {
  ShowEditor();
  // ShowEditor may have declined, and then there is no editor to send the character to.
  if (!editorMode_ || !inplaceEdit_) return;
  inplaceEdit_->SelectAll();
  // The Byte cast stops a character above 127 from being extended as a negative number: 0xE4
  // arrives as 228.
  SendMessage(inplaceEdit_->GetHandle(), WM_CHAR, WPARAM(Byte(ch)), 0);
}

// ---- Moving rows and columns ----------------------------------------------------------------
void TCustomGrid::MoveColumn(int fromIndex, int toIndex) {
  if (fromIndex < 0 || fromIndex >= colCount_ || toIndex < 0 || toIndex >= colCount_)
    GridError("Grid index out of range");
  if (fromIndex == toIndex) return;
  HideEditor();
  // With no individual widths all columns are equal, so there is nothing to reorder.
  if (!colWidths_.empty()) {
    int w = colWidths_[std::size_t(fromIndex)];
    colWidths_.erase(colWidths_.begin() + fromIndex);
    // Inserting after the erase puts the width exactly at toIndex: 10, 20, 30, 40 moved from 0 to
    // 2 gives 20, 30, 10, 40.
    colWidths_.insert(colWidths_.begin() + toIndex, w);
  }
  // The notification comes after the widths have moved but before the current cell is adjusted.
  ColumnMoved(fromIndex, toIndex);
  // The current cell goes along if its own column was moved, and a range of columns collapses onto
  // it.
  if (current_.X == fromIndex) current_.X = anchor_.X = toIndex;
  Invalidate();
}

void TCustomGrid::MoveRow(int fromIndex, int toIndex) {
  if (fromIndex < 0 || fromIndex >= rowCount_ || toIndex < 0 || toIndex >= rowCount_)
    GridError("Grid index out of range");
  if (fromIndex == toIndex) return;
  HideEditor();
  if (!rowHeights_.empty()) {
    int h = rowHeights_[std::size_t(fromIndex)];
    rowHeights_.erase(rowHeights_.begin() + fromIndex);
    // Heights travel with their row, by the same erase and insert as in MoveColumn.
    rowHeights_.insert(rowHeights_.begin() + toIndex, h);
  }
  RowMoved(fromIndex, toIndex);
  if (current_.Y == fromIndex) current_.Y = anchor_.Y = toIndex;
  Invalidate();
}

void TCustomGrid::ColumnMoved(int fromIndex, int toIndex) {
  if (OnColumnMoved) OnColumnMoved(this, fromIndex, toIndex);
}

void TCustomGrid::RowMoved(int fromIndex, int toIndex) {
  if (OnRowMoved) OnRowMoved(this, fromIndex, toIndex);
}

// ---- Keyboard -------------------------------------------------------------------------------
void TCustomGrid::WMGetDlgCode(TMessage& message) {
  message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (options_.Contains(goTabs)) message.Result |= DLGC_WANTTAB;
  // Asks for all keys when editing is possible, so that Enter reaches KeyPress rather than a
  // default button.
  if (options_.Contains(goEditing)) message.Result |= DLGC_WANTALLKEYS;
}

void TCustomGrid::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // A key handler can set the key to 0 to use it up, and the grid then does nothing with it.
  if (key == 0) return;
  bool ctrl = shift.Contains(ssCtrl);
  bool extend = shift.Contains(ssShift);
  // The cases below change these copies without checking limits, because MoveCurrent clamps them.
  int col = current_.X, row = current_.Y;
  int pageRows = std::max(1, GetVisibleRowCount());
  bool rowSelect = options_.Contains(goRowSelect);
  switch (key) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_LEFT:
      if (rowSelect) {
        // With whole rows selected, a sideways move of the current cell would not show, so the
        // view scrolls instead.
        SetLeftCol(topLeft_.X - 1);
        key = 0;
        return;
      }
      --col;
      break;
    case VK_RIGHT:
      if (rowSelect) {
        SetLeftCol(topLeft_.X + 1);
        key = 0;
        return;
      }
      ++col;
      break;
    case VK_PRIOR:
      row -= pageRows;
      // The view moves by the same page as the row, so the current cell keeps its place on the
      // screen where the limits allow.
      SetTopRow(topLeft_.Y - pageRows);
      break;
    case VK_NEXT:
      row += pageRows;
      SetTopRow(topLeft_.Y + pageRows);
      break;
    case VK_HOME:
      // Home alone stays in the row; with Ctrl it goes to the first scrolled cell of the grid.
      if (ctrl) row = fixedRows_;
      col = fixedCols_;
      break;
    case VK_END:
      if (ctrl) row = rowCount_ - 1;
      col = colCount_ - 1;
      break;
    case VK_TAB:
      if (!options_.Contains(goTabs)) return;
      // Shift means backwards here, so it must not extend the selection.
      extend = false;
      if (shift.Contains(ssShift)) {
        // Tab runs through the cells and wraps at the ends. With 5 columns and 1 fixed, Tab in
        // column 4 goes to column 1 of the next row, and from the last row to the first scrolled
        // one.
        if (--col < fixedCols_) {
          col = colCount_ - 1;
          if (--row < fixedRows_) row = rowCount_ - 1;
        }
      } else if (++col >= colCount_) {
        col = fixedCols_;
        if (++row >= rowCount_) row = fixedRows_;
      }
      break;
    case VK_F2:
      SetEditorMode(true);
      key = 0;
      return;
    default:
      // The key is left as it is, so that other code can still act on it.
      return;
  }
  MoveCurrent(col, row, extend, true);
  key = 0;
}

void TCustomGrid::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  if (key == 0) return;
  if (key == '\r') {
    // Enter alternates: it saves and closes an open editor, or opens a closed one when editing is
    // allowed.
    if (editorMode_) UpdateEditor();
    else if (options_.Contains(goEditing)) ShowEditor();
    key = 0;
    return;
  }
  // The Byte cast keeps characters above 127 from comparing as negative; control characters below
  // 32 do not start an edit.
  if (Byte(key) >= 32 && options_.Contains(goEditing) && !options_.Contains(goRowSelect) && CanEditModify()) {
    ShowEditorChar(key);
    key = 0;
  }
}

namespace {
// Posted by a grid to itself to show its editor once a change of focus has settled.
UINT ShowEditorMessage() {
  // Registered once and then reused. Windows gives the same number for the same text, and 0 on
  // failure, which WndProc guards against because 0 is an ordinary message number.
  static const UINT message = RegisterWindowMessage("TCustomGrid.ShowEditor");
  return message;
}
}  // namespace

void TCustomGrid::WndProc(TMessage& message) {
  if (message.Msg == ShowEditorMessage() && message.Msg != 0) {
    // Checked again, because options or focus may have changed between posting the message and
    // receiving it.
    if (options_.Contains(goAlwaysShowEditor) && options_.Contains(goEditing) && Focused()) ShowEditor();
    return;
  }
  TCustomControl::WndProc(message);
}

void TCustomGrid::WMSetFocus(TWMSetFocus& message) {
  INHERITED_MESSAGE(message);
  // The current cell looks different with and without the focus, so the selection is repainted on
  // gaining and on losing it.
  InvalidateSelection(GetSelection());
  // The editor takes the focus once the grid's own focus change is done.
  if (options_.Contains(goAlwaysShowEditor) && options_.Contains(goEditing) &&
      (!inplaceEdit_ || !inplaceEdit_->HandleAllocated() || message.FocusedWnd() != inplaceEdit_->GetHandle()))
    PostMessage(handle_, ShowEditorMessage(), 0, 0);
}

void TCustomGrid::WMKillFocus(TWMKillFocus& message) {
  INHERITED_MESSAGE(message);
  InvalidateSelection(GetSelection());
}

void TCustomGrid::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  // The editor holds its own copy of the font, so a change has to be passed on.
  if (inplaceEdit_) inplaceEdit_->GetFont()->Assign(GetFont());
  Invalidate();
}

// ---- Mouse ----------------------------------------------------------------------------------
int TCustomGrid::SizingCol(int x, int y) const {
  // Columns can be sized only within the fixed rows, so a grid without fixed rows never starts it.
  if (y < 0 || y >= FixedHeight()) return -1;
  int pos = 0;
  auto check = [&](int i) {
    pos += GetColWidths(i) + gridLineWidth_;
    return std::abs(x - (pos - (gridLineWidth_ + 1) / 2)) <= kSizingZone;
  };
  for (int i = 0; i < fixedCols_; ++i)
    if (check(i)) return i;
  for (int i = topLeft_.X; i < colCount_ && pos < ClientW(); ++i)
    if (check(i)) return i;
  return -1;
}

int TCustomGrid::SizingRow(int x, int y) const {
  // Rows are sized from within the fixed columns, the mirror image of SizingCol.
  if (x < 0 || x >= FixedWidth()) return -1;
  int pos = 0;
  auto check = [&](int i) {
    pos += GetRowHeights(i) + gridLineWidth_;
    return std::abs(y - (pos - (gridLineWidth_ + 1) / 2)) <= kSizingZone;
  };
  for (int i = 0; i < fixedRows_; ++i)
    if (check(i)) return i;
  for (int i = topLeft_.Y; i < rowCount_ && pos < ClientH(); ++i)
    if (check(i)) return i;
  return -1;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The grid takes the focus on a click unless its editor already has it, as moving it away from
  // an open editor needs its own steps below.
  if (button == mbLeft && !GetComponentState().Contains(csDesigning) && CanFocus() && !Focused() &&
      !(inplaceEdit_ && inplaceEdit_->Focused()))
    SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  // A second button pressed during a drag must not start another gesture.
  if (button != mbLeft || gridState_ != gsNormal) return;
  if (shift.Contains(ssDouble)) {
    DblClick();
    return;
  }
  lastMouse_ = TPoint{x, y};
  // Sizing is tested before moving, because the zone around a line overlaps the header cells that
  // start a move.
  if (options_.Contains(goColSizing)) {
    int i = SizingCol(x, y);
    if (i >= 0) {
      gridState_ = gsColSizing;
      sizingIndex_ = i;
      sizingPos_ = x;
      // Remembers how far the mouse is from the edge, so the edge does not jump to it. With a
      // column at 65 of width 64, the edge is 129 and a press at 131 gives 2; release at 151 then
      // gives 151 - 2 - 65 = 84.
      sizingOffset_ = x - (ColStart(i) + GetColWidths(i));
      SetMouseCapture(true);
      return;
    }
  }
  if (options_.Contains(goRowSizing)) {
    int i = SizingRow(x, y);
    if (i >= 0) {
      gridState_ = gsRowSizing;
      sizingIndex_ = i;
      sizingPos_ = y;
      sizingOffset_ = y - (RowStart(i) + GetRowHeights(i));
      SetMouseCapture(true);
      return;
    }
  }
  TGridCoord cell = MouseCoord(x, y);
  if (cell.X < 0 || cell.Y < 0) return;
  // Pressing on a header above the scrolled columns starts a move; the corner of fixed rows and
  // columns does not.
  if (cell.Y < fixedRows_ && cell.X >= fixedCols_ && options_.Contains(goColMoving)) {
    gridState_ = gsColMoving;
    moveFrom_ = moveTo_ = cell.X;
    SetMouseCapture(true);
    return;
  }
  if (cell.X < fixedCols_ && cell.Y >= fixedRows_ && options_.Contains(goRowMoving)) {
    gridState_ = gsRowMoving;
    moveFrom_ = moveTo_ = cell.Y;
    SetMouseCapture(true);
    return;
  }
  if (cell.X < fixedCols_ || cell.Y < fixedRows_) return;
  bool extend = shift.Contains(ssShift);
  // Notes a click on the cell that was already current, which is what opens the editor on release.
  clickedCurrent_ = !extend && cell == current_;
  // Saves and closes the editor here, because MoveCurrent would only hide it.
  if (editorMode_ && !clickedCurrent_) UpdateEditor();
  MoveCurrent(cell.X, cell.Y, extend, true);
  gridState_ = gsSelecting;
  // With the mouse captured, moves outside the window still arrive and can drive the scroll timer.
  SetMouseCapture(true);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  lastMouse_ = TPoint{x, y};
  switch (gridState_) {
    case gsSelecting: {
      // The fixed cells count as outside too, so dragging over them scrolls the grid back.
      bool outside = x < FixedWidth() || y < FixedHeight() || x >= ClientW() || y >= ClientH();
      if (outside) {
        if (!timerOn_ && HandleAllocated()) {
          SetTimer(handle_, kScrollTimer, kScrollTimerInterval, nullptr);
          timerOn_ = true;
        }
        // While the mouse is outside, WMTimer extends the selection at its own pace instead of
        // with every mouse move.
        return;
      }
      StopTimer();
      TGridCoord cell = MouseCoord(x, y);
      // Acts only when the mouse reaches another cell, so small movements within one do not ask
      // SelectCell again.
      if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && !(cell == current_)) {
        clickedCurrent_ = false;
        MoveCurrent(cell.X, cell.Y, true, true);
      }
      break;
    }
    case gsColSizing:
    case gsRowSizing:
      // Only the position is noted; the new size is applied once, in MouseUp.
      sizingPos_ = gridState_ == gsColSizing ? x : y;
      break;
    case gsColMoving:
    case gsRowMoving: {
      TGridCoord cell = MouseCoord(x, y);
      // Positions outside the movable columns are ignored, so the last valid target stays in
      // force.
      if (gridState_ == gsColMoving && cell.X >= fixedCols_) moveTo_ = cell.X;
      if (gridState_ == gsRowMoving && cell.Y >= fixedRows_) moveTo_ = cell.Y;
      break;
    }
    default:
      break;
  }
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGridState state = gridState_;
  // Reset before the gesture is finished, so the handlers called below already find the grid idle
  // and able to start a new one.
  gridState_ = gsNormal;
  StopTimer();
  if (state != gsNormal) SetMouseCapture(false);
  switch (state) {
    case gsSelecting:
      // A click that began and ended on the current cell opens the editor, while the first click
      // on another cell merely selects it.
      if (clickedCurrent_ && options_.Contains(goEditing) && MouseCoord(x, y) == current_) ShowEditor();
      else if (options_.Contains(goAlwaysShowEditor) && options_.Contains(goEditing)) ShowEditor();
      break;
    case gsColSizing:
      // Dragging past the column's own left edge gives a width of 0, not a negative one.
      SetColWidths(sizingIndex_, std::max(0, sizingPos_ - sizingOffset_ - ColStart(sizingIndex_)));
      break;
    case gsRowSizing:
      SetRowHeights(sizingIndex_, std::max(0, sizingPos_ - sizingOffset_ - RowStart(sizingIndex_)));
      break;
    case gsColMoving:
      if (moveTo_ != moveFrom_) MoveColumn(moveFrom_, moveTo_);
      break;
    case gsRowMoving:
      if (moveTo_ != moveFrom_) MoveRow(moveFrom_, moveTo_);
      break;
    default:
      break;
  }
  clickedCurrent_ = false;
  TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomGrid::WMTimer(TMessage& message) {
  // A tick can still arrive after the drag has ended; it stops the timer instead of moving the
  // selection.
  if (message.WParam != kScrollTimer || gridState_ != gsSelecting) {
    StopTimer();
    return;
  }
  // One more row / column towards the mouse each tick, scrolling as it goes.
  int col = current_.X, row = current_.Y;
  // Starts from the edge of the view if the current cell lies inside it: with topLeft_.Y at 5,
  // current row 7 and the mouse above, the next row is 4, which scrolls the view up by one.
  if (lastMouse_.y < FixedHeight()) row = std::min(row, topLeft_.Y) - 1;
  else if (lastMouse_.y >= ClientH()) row = std::max(row, topLeft_.Y + GetVisibleRowCount() - 1) + 1;
  if (lastMouse_.x < FixedWidth()) col = std::min(col, topLeft_.X) - 1;
  else if (lastMouse_.x >= ClientW()) col = std::max(col, topLeft_.X + GetVisibleColCount() - 1) + 1;
  // Clamps at the ends of the grid, so the timer can go on ticking there without effect.
  MoveCurrent(col, row, true, true);
}

// Sets only the state; mouse capture and the timer are left to the caller.
void TCustomGrid::EnterSelecting() {
  gridState_ = gsSelecting;
  clickedCurrent_ = false;
}

void TCustomGrid::StartScrollTimer() {
  // The flag prevents a second start, which would begin the interval afresh.
  if (!timerOn_ && HandleAllocated()) {
    SetTimer(handle_, kScrollTimer, kScrollTimerInterval, nullptr);
    timerOn_ = true;
  }
}

void TCustomGrid::StopTimer() {
  if (timerOn_ && HandleAllocated()) KillTimer(handle_, kScrollTimer);
  // Cleared even without a window, since the timer goes when its window is destroyed.
  timerOn_ = false;
}

void TCustomGrid::WMCancelMode(TMessage& message) {
  INHERITED_MESSAGE(message);
  // Gives up a running gesture without applying it: a pending size or move is dropped, while cells
  // already selected stay selected.
  if (gridState_ != gsNormal) {
    gridState_ = gsNormal;
    StopTimer();
    SetMouseCapture(false);
  }
}

// ---- TDrawGrid ------------------------------------------------------------------------------
void TDrawGrid::DrawCell(int aCol, int aRow, TRect rect, TGridDrawState state) {
  // Content comes from the event alone; without a handler a cell shows only what Paint draws
  // around this call.
  if (OnDrawCell) OnDrawCell(this, aCol, aRow, rect, state);
}
