// The data-aware control grid and its live panel.
#include <dbctrls/DBCGrids.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/Draw.h>
#include <win/Windows.h>

#include <algorithm>
#include <vector>

// Shows a dataset's records as rows of equal height, with one live panel over the active record
// and painted copies of its controls for the others. Changes reported by the data link end in
// DataChanged, which moves the panel and repaints the grid. Clicks and keys only ask the link to
// move, and the display follows from its reports. The link's active record is shared state:
// painting a copy switches it for a moment and must put it back.
class TDBCtrlGridLink : public TDataLink {
public:
  explicit TDBCtrlGridLink(TDBCtrlGrid* grid) : grid_(grid) {}

protected:
  void ActiveChanged() override { grid_->DataChanged(); }
  void DataSetChanged() override { grid_->DataChanged(); }
  void DataSetScrolled(Integer) override { grid_->DataChanged(); }
  void LayoutChanged() override { grid_->DataChanged(); }

private:
  TDBCtrlGrid* grid_;
};

// ---- TDBCtrlPanel ----------------------------------------------------------------------------

IMPLEMENT_CLASS(TDBCtrlPanel) {}

BEGIN_MESSAGE_MAP(TDBCtrlPanel)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, TWMMouse, WMLButtonDown)
  MESSAGE_HANDLER(WM_ERASEBKGND, TWMEraseBkgnd, WMEraseBkgnd)
END_MESSAGE_MAP

TDBCtrlPanel::TDBCtrlPanel(TDBCtrlGrid* grid) : TWinControl(grid), grid_(grid) {
  TControlStyle style = GetControlStyle();
  style.Include(csAcceptsControls);
  SetControlStyle(style);
  // The grid is both owner and parent, so the panel is freed with the grid's components and the
  // grid's destructor deletes only the link.
  SetParent(grid);
}

// The fill must precede the frame, because DrawFocusRect inverts pixels and a second call over an
// old frame would wipe it out.
void TDBCtrlPanel::PaintWindow(HDC dc) {
  RECT r{0, 0, GetWidth(), GetHeight()};
  HBRUSH brush = CreateSolidBrush(ColorToRGB(grid_->GetColor()));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  // The live panel is framed like the focused row.
  DrawFocusRect(dc, &r);
}

// A nonzero result tells Windows the background is done; PaintWindow covers the whole panel
// anyway, so erasing would only add flicker.
void TDBCtrlPanel::WMEraseBkgnd(TWMEraseBkgnd& message) { message.Result = 1; }

void TDBCtrlPanel::WMLButtonDown(TWMMouse& message) {
  // A click on the bare panel gives the grid the focus, so that arrow and page keys reach its
  // KeyDown.
  if (grid_->CanFocus()) grid_->SetFocus();
  INHERITED_MESSAGE(message);
}

// ---- TDBCtrlGrid -----------------------------------------------------------------------------

IMPLEMENT_CLASS(TDBCtrlGrid) {
  Published<&TDBCtrlGrid::GetDataSource, &TDBCtrlGrid::SetDataSource>("DataSource");
  Published<&TDBCtrlGrid::GetRowCount, &TDBCtrlGrid::SetRowCount>("RowCount", 3);
  Published<&TDBCtrlGrid::GetPanelHeight, &TDBCtrlGrid::SetPanelHeight>("PanelHeight", 72);
}

BEGIN_MESSAGE_MAP(TDBCtrlGrid)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
END_MESSAGE_MAP

TDBCtrlGrid::TDBCtrlGrid(TComponent* owner) : TCustomControl(owner) {
  // The link must exist before PlacePanel, which asks it for the active record.
  link_ = new TDBCtrlGridLink(this);
  link_->SetBufferCount(rowCount_);
  panel_ = new TDBCtrlPanel(this);
  SetTabStop(true);
  SetWidth(200);
  SetHeight(rowCount_ * panelHeight_);
  SetColor(clBtnFace);
  PlacePanel();
}

TDBCtrlGrid::~TDBCtrlGrid() {
  link_->SetDataSource(nullptr);
  delete link_;
}

TDataSource* TDBCtrlGrid::GetDataSource() const { return link_->GetDataSource(); }

void TDBCtrlGrid::SetDataSource(TDataSource* value) {
  link_->SetDataSource(value);
  if (value) value->FreeNotification(this);
  DataChanged();
}

void TDBCtrlGrid::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // Going through SetDataSource also hides or moves the panel and repaints, which detaching the
  // link alone might not do.
  if (operation == opRemove && link_ && component == link_->GetDataSource()) SetDataSource(nullptr);
}

TDataLink* TDBCtrlGrid::GetDataLink() const { return link_; }

void TDBCtrlGrid::SetRowCount(int value) {
  // At least one row is kept. The link's buffer count must follow, as it bounds how many records
  // can be shown; 4 rows of 72 then make a height of 288.
  rowCount_ = std::max(1, value);
  link_->SetBufferCount(rowCount_);
  SetHeight(rowCount_ * panelHeight_);
  DataChanged();
}

void TDBCtrlGrid::SetPanelHeight(int value) {
  // The minimum of 1 also protects MouseDown, which divides by this height.
  panelHeight_ = std::max(1, value);
  SetHeight(rowCount_ * panelHeight_);
  DataChanged();
}

// Returns -1 when the dataset is closed or empty, which callers take as no live row.
int TDBCtrlGrid::GetPanelIndex() const {
  if (!link_->GetActive() || link_->GetRecordCount() == 0) return -1;
  return link_->GetActiveRecord();
}

void TDBCtrlGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  PlacePanel();
}

void TDBCtrlGrid::WMSize(TWMSize& message) {
  INHERITED_MESSAGE(message);
  PlacePanel();
}

// Without this answer a dialog would use the arrow keys to move the focus between controls.
void TDBCtrlGrid::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS; }

void TDBCtrlGrid::PlacePanel() {
  int index = GetPanelIndex();
  // With no record the panel is hidden at run time, but in the designer it stays at row 0 so
  // controls can be placed on it. Active record 2 with a height of 72 puts it at 144.
  if (index < 0 && !GetComponentState().Contains(csDesigning)) {
    panel_->SetVisible(false);
    return;
  }
  index = std::max(index, 0);
  panel_->SetBounds(0, index * panelHeight_, GetClientWidth(), panelHeight_);
  panel_->SetVisible(true);
}

void TDBCtrlGrid::DataChanged() {
  PlacePanel();
  Invalidate();
}

void TDBCtrlGrid::PaintPanelCopy(HDC dc, int row, int y) {
  if (row < 0 || row >= link_->GetRecordCount()) return;
  // The old record is restored on both the normal and the error path; otherwise the live panel's
  // controls would go on working with the row painted last.
  const int saved = link_->GetActiveRecord();
  // Each control's own data link shares the dataset's record buffers: making the row the
  // grid link's active record makes it the dataset's active record for them too.
  link_->SetActiveRecord(row);
  try {
    for (int i = 0; i < panel_->GetControlCount(); ++i) {
      auto* control = dynamic_cast<TWinControl*>(panel_->GetControls(i));
      // Only visible windowed controls that declare themselves replicatable are copied.
      if (!control || !control->GetVisible() || !control->GetControlStyle().Contains(csReplicatable)) continue;
      // Control positions are relative to the panel, so y shifts them to the row: in row 2 at 144,
      // a control with top 8 is painted at 152.
      control->PaintTo(dc, control->GetLeft(), y + control->GetTop());
    }
  } catch (...) {
    link_->SetActiveRecord(saved);
    throw;
  }
  link_->SetActiveRecord(saved);
}

void TDBCtrlGrid::Paint() {
  TCanvas* canvas = GetCanvas();
  HDC dc = canvas->GetHandle();
  RECT all{0, 0, GetClientWidth(), GetClientHeight()};
  HBRUSH brush = CreateSolidBrush(ColorToRGB(GetColor()));
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  const int active = GetPanelIndex();
  const int count = link_->GetActive() ? link_->GetRecordCount() : 0;
  for (int row = 0; row < count; ++row) {
    // The live panel already occupies this row.
    if (row == active) continue;
    PaintPanelCopy(dc, row, row * panelHeight_);
  }
}

void TDBCtrlGrid::SelectRow(int row) {
  if (!link_->GetActive() || row < 0 || row >= link_->GetRecordCount()) return;
  // The link moves by relative steps: from active row 0, a click in row 2 moves by 2, and a click
  // in the active row moves nothing.
  int distance = row - link_->GetActiveRecord();
  if (distance) link_->MoveBy(distance);
}

void TDBCtrlGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Focus is taken before the row changes, so a data control being left gets its exit message and
  // can write its text to the record it belongs to.
  if (button == mbLeft && CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  if (button == mbLeft) SelectRow(y / panelHeight_);
}

void TDBCtrlGrid::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (!link_->GetActive()) return;
  switch (key) {
    case VK_UP: link_->MoveBy(-1); break;
    case VK_DOWN: link_->MoveBy(1); break;
    case VK_PRIOR: link_->MoveBy(-rowCount_); break;
    case VK_NEXT: link_->MoveBy(rowCount_); break;
    default: return;
  }
  // Only keys that moved the record are consumed; others return above untouched, as do all keys
  // while the dataset is closed.
  key = 0;
}
