// TDBTavrel: properties, data link, activation, drawing and the text queries of the report.
#include <crosstab/Tavrel.h>

#include <classes/Published.h>
#include <db/DB.h>
#include <gdi/Blit.h>
#include <gdi/Graphics.h>
#include <gdi/Font.h>
#include <rtl/Resources.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <win/System.h>

#include <algorithm>

// Publishes the grid's properties, runs its life cycle and draws and reads out the cross table
// that the engine computes. Activation comes from SetActive, directly or deferred until loading
// ends or the dataset opens; the engine then builds the table, ApplyLayout copies its counts into
// the base grid and the line maps are reset. Drawing, editing, sizing and the report queries start
// from visible coordinates, pass them through those maps and ask the engine for a cell's code or
// value. Closing the dataset or a failed activation takes the grid back to the engine's inactive
// layout with default sizes.
IMPLEMENT_CLASS(TDBTavrel) {
  Published<&TDBTavrel::GetTavrelOptions, &TDBTavrel::SetTavrelOptions>(
      "TavrelOptions", TTavrelOptions{goTavrelHeadings, goTavrelHorzLine, goTavrelShrinkExpand,
                                      goTavrelRunTimeDragging, goTavrelVertLine});
  Published<&TDBTavrel::GetAggrRowColumn, &TDBTavrel::SetAggrRowColumn>("AggrRowColumn", true);
  Published<&TDBTavrel::GetAggrCaption, &TDBTavrel::SetAggrCaption>("AggrCaption");
  Published<&TDBTavrel::GetAggrSubCaption, &TDBTavrel::SetAggrSubCaption>("AggrSubCaption");
  Published<&TDBTavrel::GetDataSource, &TDBTavrel::SetDataSource>("DataSource");
  Published<&TDBTavrel::GetCrossSetup, &TDBTavrel::SetCrossSetup>("CrossSetup");
  Published<&TDBTavrel::GetNullCaption, &TDBTavrel::SetNullCaption>("NullCaption");
  Published<&TDBTavrel::GetFPDigits, &TDBTavrel::SetFPDigits>("FPDigits", 0);
  Published<&TDBTavrel::GetFPFormat, &TDBTavrel::SetFPFormat>("FPFormat", ffFixed);
  Published<&TDBTavrel::GetFPPrecision, &TDBTavrel::SetFPPrecision>("FPPrecision", 10);
  Published<&TDBTavrel::GetActive, &TDBTavrel::SetActive>("Active", false);
  Published<&TDBTavrel::GetAlign, &TDBTavrel::SetAlign>("Align");
  Published<&TDBTavrel::GetCtl3D, &TDBTavrel::SetCtl3D>("Ctl3D");
  Published<&TDBTavrel::GetFont, &TDBTavrel::SetFont>("Font");
  Published<&TDBTavrel::GetColor, &TDBTavrel::SetColor>("Color").Type(TypeInfo_TColor());
  Published<&TDBTavrel::GetFixedColor, &TDBTavrel::SetFixedColor>("FixedColor").Type(TypeInfo_TColor());
  Published<&TDBTavrel::GetDefaultRowHeight, &TDBTavrel::SetDefaultRowHeight>("DefaultRowHeight", 24);
  Published<&TDBTavrel::GetDefaultColWidth, &TDBTavrel::SetDefaultColWidth>("DefaultColWidth", 64);
  Published<&TDBTavrel::OnSelectXCell>("OnSelectXCell");
  Published<&TDBTavrel::OnDblClickXCell>("OnDblClickXCell");
  Published<&TDBTavrel::OnLoaded>("OnLoaded");
  Published<&TDBTavrel::OnRowColumnChanged>("OnRowColumnChanged");
  Published<&TDBTavrel::OnDrawXCell>("OnDrawXCell");
  Published<&TDBTavrel::GetOnCFDataLoaded, &TDBTavrel::SetOnCFDataLoaded>("OnCFDataLoaded");
}

// ---- Data link ---------------------------------------------------------------------------

void TDBTavrelDatalink::ActiveChanged() {
  if (GetActive())
    grid_->DataSetOpened();
  else
    grid_->DataSetClosed();
}

void TDBTavrelDatalink::LayoutChanged() {}

// ---- Construction ------------------------------------------------------------------------

namespace {

// Walks up the owner chain because a component under construction does not yet show that it is
// being read from a form; an owner in the reading or loading state does. The result decides
// whether loaded_ starts false and so holds activation back until Loaded.
bool OwnerReading(TComponent* owner) {
  for (TComponent* c = owner; c; c = c->GetOwner()) {
    const TComponentState s = c->GetComponentState();
    if (s.Contains(csReading) || s.Contains(csLoading)) return true;
  }
  return false;
}

std::unique_ptr<TBitmap> LoadGlyph(const char* name) {
  auto b = std::make_unique<TBitmap>();
  b->LoadFromResourceName(HInstance, name);
  // The bottom-left pixel gives the transparent colour, so a glyph image must keep its background
  // colour in that corner.
  b->SetTransparentColor(b->GetCanvas()->GetPixels(0, b->GetHeight() - 1));
  b->SetTransparent(true);
  return b;
}

}  // namespace

TDBTavrel::TDBTavrel(TComponent* owner) : TCustomGrid(owner) {
  // The engine comes first: the property setters and ResetGrid below read their options and counts
  // from it.
  core_ = std::make_unique<TTavrelCore>(this);
  link_ = std::make_unique<TDBTavrelDatalink>(this);
  loaded_ = !OwnerReading(owner);
  TControlStyle style = GetControlStyle();
  style.Include(csCaptureMouse);
  style.Include(csClickEvents);
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  SetDefaultRowHeight(24);
  SetDefaultColWidth(64);
  // The label is owned by the grid as a component, so dragLabel_ is a plain pointer that is not
  // deleted here.
  dragLabel_ = new TLabel(this);
  dragLabel_->SetColor(clYellow);
  dragLabel_->SetVisible(false);
  plus_ = LoadGlyph("TAVRELPLUS");
  minus_ = LoadGlyph("TAVRELMINUS");
  // Passes the engine's own options back through the setter, so that the base grid's line and
  // sizing flags agree with them from the start.
  SetTavrelOptions(core_->GetTavrelOptions());
  ResetGrid();
}

TDBTavrel::~TDBTavrel() {
  // Detached while the engine and the maps still exist, because a change in the link's active
  // state calls back into this grid.
  link_->SetDataSource(nullptr);
}

bool TDBTavrel::FormReading() const {
  const TComponentState s = GetComponentState();
  return s.Contains(csReading) || s.Contains(csLoading);
}

void TDBTavrel::Loaded() {
  TCustomGrid::Loaded();
  GetCanvas()->GetFont()->Assign(GetFont());
  // Must be set before SetActive below, which ignores a request to activate as long as loaded_ is
  // false. The setup is likewise loaded first, so that the engine activates with the streamed one.
  loaded_ = true;
  core_->LoadSetup();
  // If the dataset is not open yet, pendingActive_ stays set and DataSetOpened carries out the
  // activation later.
  if (pendingActive_ && link_->GetActive()) {
    pendingActive_ = false;
    SetActive(true);
  }
  if (OnLoaded && GetActive()) OnLoaded(this);
}

void TDBTavrel::Notification(TComponent* component, TOperation operation) {
  TCustomGrid::Notification(component, operation);
  // Drops the link to a data source that is being destroyed. The notice arrives because
  // SetDataSource registered for it with FreeNotification.
  if (operation == opRemove && link_ && component == GetDataSource()) link_->SetDataSource(nullptr);
}

// ---- Properties --------------------------------------------------------------------------

void TDBTavrel::SetTavrelOptions(TTavrelOptions value) {
  const TTavrelOptions old = core_->GetTavrelOptions();
  // Collapsing depends on the aggregate lines, so the option is refused without them. Only this
  // option is taken out of the set; the others are still applied below.
  if (value.Contains(goTavrelShrinkExpand) && !core_->GetAggrRowColumn()) {
    core_->SetTavrelOptions(old);
    MessageBox(0, "goTavrelShrinkExpand can be turned on only when the AggrRowColumn property was set to true",
               "Information", MB_OK | MB_ICONINFORMATION);
    value.Exclude(goTavrelShrinkExpand);
  }
  core_->SetTavrelOptions(value);
  // Sizes the columns only when the option goes from off to on. On an inactive grid AutoColWidths
  // returns at once, and SetActive does the sizing after activation.
  if (value.Contains(goTavrelAutoColWidth) && !old.Contains(goTavrelAutoColWidth)) AutoColWidths();
  TGridOptions o = GetOptions();
  // Copies one option onto its base grid counterpart, clearing the flag as well as setting it. The
  // fixed lines below are outside this scheme and stay on whatever the options say.
  auto follow = [&](TGridOption g, TTavrelOption t) {
    if (value.Contains(t)) o.Include(g);
    else o.Exclude(g);
  };
  follow(goRowSizing, goTavrelRowSizing);
  follow(goColSizing, goTavrelColSizing);
  follow(goVertLine, goTavrelVertLine);
  follow(goHorzLine, goTavrelHorzLine);
  o.Include(goFixedVertLine);
  o.Include(goFixedHorzLine);
  SetOptions(o);
  Invalidate();
}

void TDBTavrel::SetAggrRowColumn(bool value) {
  core_->SetAggrRowColumn(value);
  // Keeps the rule that SetTavrelOptions checks: no collapsing without aggregate lines. The engine
  // is written directly, so turning the property off shows no message box.
  if (!value) {
    TTavrelOptions o = core_->GetTavrelOptions();
    o.Exclude(goTavrelShrinkExpand);
    core_->SetTavrelOptions(o);
  }
}

void TDBTavrel::SetDataSource(TDataSource* value) {
  // During form reading the setup comes from the stream and must not be replaced. Otherwise the
  // default is built before the link switches, since switching can report an open dataset, and
  // DataSetOpened then compares the setup with its fields.
  if (!FormReading() && value != GetDataSource()) core_->BuildDefaultSetup(value);
  link_->SetDataSource(value);
  if (value) value->FreeNotification(this);
}

void TDBTavrel::SetActive(bool value) {
  // While the form is being read, a true value is only remembered, because the data source and
  // setup may still be unread. A false value leaves pendingActive_ as it is.
  if (FormReading()) {
    if (value) pendingActive_ = true;
    return;
  }
  if (value == GetActive()) return;
  if (value && !loaded_) return;
  // A drag refers to positions in the current layout, so it has to end before that layout is
  // replaced.
  if (dragging_) EndDrag();
  // If the engine cannot activate, control falls through to the same steps as switching off, so
  // the grid does not keep a half-built table.
  if (value && core_->Activate(GetDataSource())) {
    ApplyLayout();
    if (core_->GetTavrelOptions().Contains(goTavrelAutoColWidth)) AutoColWidths();
    // Taken after the automatic sizing, so that the saved widths are the fitted ones and
    // ApplySavedSizes brings those back.
    TakeSavedSizes();
    Invalidate();
    return;
  }
  core_->Deactivate();
  ResetGrid();
}

void TDBTavrel::DataSetOpened() {
  // Opening a dataset activates the grid only if an activation was pending. Without one, the
  // dataset is just checked against the current setup.
  if (pendingActive_) {
    if (FormReading()) return;  // activated by Loaded
    pendingActive_ = false;
    SetActive(true);
    return;
  }
  TDataSet* ds = link_->GetDataSet();
  // A setup naming fields that the new dataset does not match cannot be used: the grid is switched
  // off first and then given a default setup for these fields.
  if (ds && !core_->SetupMatchesFields(ds)) {
    SetActive(false);
    core_->BuildDefaultSetup(ds);
  }
}

void TDBTavrel::DataSetClosed() {
  if (GetActive()) SetActive(false);
}

// ---- Layout ------------------------------------------------------------------------------

void TDBTavrel::ApplyLayout() {
  // The fixed counts go to zero first, so that a small new table is never set against the old
  // heading size. With 3 fixed columns before and 2 columns in total now, setting the count first
  // would leave more fixed columns than columns.
  SetFixedCols(0);
  SetFixedRows(0);
  SetColCount(core_->GetColCount());
  SetRowCount(core_->GetRowCount());
  SetFixedCols(core_->GetFixedCols());
  SetFixedRows(core_->GetFixedRows());
  // The full counts must be stored before ResetMaps, which sizes the maps from them. They keep the
  // table's logical size while collapsing shortens the maps and the visible counts.
  fullCols_ = core_->GetColCount();
  fullRows_ = core_->GetRowCount();
  ResetMaps();
  // A new layout may have fewer heading lines than the old one: show it from its first data
  // line and column, not from where the old one was scrolled.
  if (GetRowCount() > GetFixedRows()) SetTopRow(GetFixedRows());
  if (GetColCount() > GetFixedCols()) SetLeftCol(GetFixedCols());
}

void TDBTavrel::ResetGrid() {
  // On deactivation this runs after the engine has been deactivated, so the counts applied here
  // are those of its inactive state.
  ApplyLayout();
  savedHeights_.assign(std::size_t(fullRows_), GetDefaultRowHeight());
  savedWidths_.assign(std::size_t(fullCols_), GetDefaultColWidth());
  for (int i = 0; i < fullRows_; ++i) SetRowHeights(i, GetDefaultRowHeight());
  for (int i = 0; i < fullCols_; ++i) SetColWidths(i, GetDefaultColWidth());
  Invalidate();
}

void TDBTavrel::ResetMaps() {
  rowMap_.resize(std::size_t(fullRows_));
  colMap_.resize(std::size_t(fullCols_));
  for (int i = 0; i < fullRows_; ++i) rowMap_[std::size_t(i)] = i;
  for (int i = 0; i < fullCols_; ++i) colMap_[std::size_t(i)] = i;
}

void TDBTavrel::TakeSavedSizes() {
  // Sizes are stored by logical line. Both lists are filled with the defaults first, so a line
  // that is hidden at this moment still has an entry.
  savedHeights_.assign(std::size_t(fullRows_), GetDefaultRowHeight());
  savedWidths_.assign(std::size_t(fullCols_), GetDefaultColWidth());
  for (int i = 0; i < GetRowCount() && i < fullRows_; ++i) savedHeights_[std::size_t(LogicalRow(i))] = GetRowHeights(i);
  for (int i = 0; i < GetColCount() && i < fullCols_; ++i) savedWidths_[std::size_t(LogicalCol(i))] = GetColWidths(i);
}

void TDBTavrel::ApplySavedSizes(bool vertical) {
  // Gives each visible line the size saved for its logical line, so sizes stay with their lines
  // when the map changes. With rowMap_ {0, 1, 4}, visible row 2 takes savedHeights_[4]. The map
  // and the grid's line count must already agree, because the -1 of a missing line would be used
  // as an index.
  if (vertical) {
    for (int i = 0; i < GetRowCount(); ++i) SetRowHeights(i, savedHeights_[std::size_t(LogicalRow(i))]);
  } else {
    for (int i = 0; i < GetColCount(); ++i) SetColWidths(i, savedWidths_[std::size_t(LogicalCol(i))]);
  }
}

int TDBTavrel::LogicalRow(int row) const {
  return (row >= 0 && row < int(rowMap_.size())) ? rowMap_[std::size_t(row)] : -1;
}
int TDBTavrel::LogicalCol(int col) const {
  return (col >= 0 && col < int(colMap_.size())) ? colMap_[std::size_t(col)] : -1;
}
int TDBTavrel::VisibleRow(int logicalRow) const {
  // The binary search relies on the map being in ascending order, so code that changes a map must
  // keep that order. With {0, 1, 4, 5}, logical row 4 is found at index 2, while row 3 lands on
  // the 4 and gives -1.
  auto it = std::lower_bound(rowMap_.begin(), rowMap_.end(), logicalRow);
  return (it != rowMap_.end() && *it == logicalRow) ? int(it - rowMap_.begin()) : -1;
}
int TDBTavrel::VisibleCol(int logicalCol) const {
  auto it = std::lower_bound(colMap_.begin(), colMap_.end(), logicalCol);
  return (it != colMap_.end() && *it == logicalCol) ? int(it - colMap_.begin()) : -1;
}

void TDBTavrel::AutoColWidths() {
  if (!GetActive()) return;
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(GetFont());
  // Text widths from the font's advance table: the same sums the canvas makes, without a
  // call per text (a large table has millions of cells).
  int advance[256];
  // If the font's table cannot be read, each of the 256 characters is measured once on the canvas
  // instead.
  if (!GetCharWidth32(c->GetHandle(), 0, 255, advance))
    for (int ch = 0; ch < 256; ++ch) advance[ch] = c->TextWidth(std::string(1, char(ch)));
  auto textWidth = [&](const std::string& t) {
    int w = 0;
    // The unsigned type matters: a byte above 127 held in a signed char would give a negative
    // index.
    for (unsigned char ch : t) w += advance[ch];
    return w;
  };
  const bool glyphs = core_->GetTavrelOptions().Contains(goTavrelShrinkExpand);
  const int ncols = core_->GetCrossCols();
  const int firstDataRow = core_->GetFixedRows();
  for (int col = 0; col < GetColCount(); ++col) {
    const int lc = LogicalCol(col);
    int width = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
      const int lr = LogicalRow(row);
      std::string text;
      // Eight pixels of margin for plain text; a label with a glyph area gets 14 more. A text 50
      // pixels wide therefore needs a column of 58 or 72.
      int extra = 8;
      if (lc < ncols || lr < firstDataRow) {
        text = core_->CellKind(lc, lr);
        if (text.size() < 2) continue;
        // A group label draws after its 14-pixel glyph area, in the heading rows and columns.
        const bool glyph = glyphs && text[0] == '_' && (text[1] == 'X' || text[1] == 'S');
        // The first two characters of a marked cell are its code and are not drawn, so they must
        // not count in the width.
        if (text[0] == '_') text = text.substr(2);
        if ((lr < firstDataRow || glyph) && glyphs) extra = 22;
      } else {
        text = core_->ValueText(lc, lr);
      }
      width = std::max(width, textWidth(text) + extra);
    }
    SetColWidths(col, width);
  }
}

// ---- Editing -----------------------------------------------------------------------------

std::string TDBTavrel::GetEditText(int col, int row) {
  if (!GetActive()) return std::string();
  return core_->ValueText(LogicalCol(col), LogicalRow(row));
}

void TDBTavrel::SetEditText(int col, int row, const std::string& value) {
  if (GetActive() && col >= GetFixedCols() && row >= GetFixedRows()) {
    const int lc = LogicalCol(col), lr = LogicalRow(row);
    // Compares with the text as displayed, so leaving a cell unchanged neither parses the text nor
    // replaces the stored value with its rounded form.
    if (value != core_->ValueText(lc, lr)) {
      // Subtotal and total cells are computed: they take no edits.
      bool total = false;
      for (int i = 0; i < GetCrossCols() + GetCrossRows() && !total; ++i) {
        const bool vertical = i < GetCrossCols();
        // Subtotal positions count from the first data line, so the heading lines are taken off
        // first. With 3 fixed rows, logical row 7 is compared as offset 4. The first
        // GetCrossCols() fields have their subtotals in rows, the remaining fields in columns.
        const int offset = vertical ? lr - core_->GetFixedRows() : lc - core_->GetFixedCols();
        const auto& p = core_->GetSubtotalPositions(i);
        total = std::find(p.begin(), p.end(), offset) != p.end();
      }
      if (total) {
        MessageBox(0, "Subtotal and total cells cannot be edited", "Information", MB_OK | MB_ICONINFORMATION);
        return;
      }
      // The text is converted before the engine is touched: a text that is not a number raises an
      // exception here and leaves the table as it was.
      const double v = StrToFloat(value);
      core_->SetValue(0, lc, lr, v);
      // The totals depend on the value just stored, so they are computed again before the repaint.
      core_->ComputeTotals();
      Invalidate();
    }
  }
  TCustomGrid::SetEditText(col, row, value);
}

// ---- Drawing -----------------------------------------------------------------------------

void TDBTavrel::DrawCell(int col, int row, TRect rect, TGridDrawState state) {
  if (!GetActive()) return;
  TCanvas* c = GetCanvas();
  const int lc = LogicalCol(col), lr = LogicalRow(row);
  const bool fixed = col < GetFixedCols() || row < GetFixedRows();
  std::string text;
  TBitmap* glyph = nullptr;
  bool glyphArea = false;
  if (fixed) {
    // A heading cell holds either plain text, a bare two-character code starting with an
    // underscore, or such a code followed by a label. "_XEast" is drawn as "East", while the five
    // bare codes listed below are left blank because they belong to a neighbouring cell's block.
    const std::string t = core_->CellKind(lc, lr);
    if (t.size() > 1 && t[0] == '_') {
      if (t.size() == 2) {
        if (!(t == "_A" || t == "_B" || t == "_C" || t == "_D" || t == "_E")) text = t;
      } else {
        text = t.substr(2);
        if (core_->GetTavrelOptions().Contains(goTavrelShrinkExpand)) {
          // The glyph area is reserved for each labelled cell, even one whose code has no glyph,
          // so that the labels line up.
          glyphArea = true;
          if (t[1] == 'X') glyph = minus_.get();
          else if (t[1] == 'S') glyph = plus_.get();
        }
      }
    } else {
      text = t;
    }
  } else {
    text = core_->ValueText(lc, lr);
  }
  // Data is right-aligned, and so is the last fixed column above the last heading row. With 2
  // fixed columns and 3 fixed rows those are the cells (1, 0) and (1, 1).
  const bool right = !fixed || (col == GetFixedCols() - 1 && row < GetFixedRows() - 1);
  c->GetBrush()->SetColor(fixed ? GetFixedColor() : (state.Contains(gdSelected) ? clHighlight : GetColor()));
  c->GetBrush()->SetStyle(bsSolid);
  TRect textRect = rect;
  if (glyphArea) {
    // An empty label is measured with a sample text so that the glyph still gets a proper line
    // height to be centred in. A height of 20 moves the 14-pixel glyph down by 3; below 15 it
    // stays at the top.
    const int th = c->TextHeight(text.empty() ? std::string("Wg") : text);
    const int gy = rect.top + (th < 15 ? 0 : (th - 14) / 2);
    if (glyph) c->Draw(rect.left, gy, glyph);
    textRect.left += 14;
  }
  const int tw = c->TextWidth(text);
  // The lower bound keeps the start of a text that is too wide in view. In a rectangle from 14 to
  // 60, a text of 30 pixels starts at 28, but one of 60 starts at 16 and is cut at the right.
  const int x = right ? std::max(textRect.right - tw - 2, textRect.left + 2) : textRect.left + 2;
  c->TextRect(textRect, x, rect.top + 2, text);
  // Called after the standard drawing, so that a handler paints on top of it.
  if (OnDrawXCell) OnDrawXCell(this, col, row, rect, state);
}

std::string TDBTavrel::CodeAt(int col, int row) const {
  if (col < 0 || row < 0 || col >= GetColCount() || row >= GetRowCount()) return std::string();
  std::string t = core_->CellKind(LogicalCol(col), LogicalRow(row));
  // Cuts the label off, so that a cell can be compared by its code alone: "_XEast" gives "_X".
  return t.size() < 3 ? t : t.substr(0, 2);
}

void TDBTavrel::Paint() {
  // The base grid draws the cells and their lines first. PaintMergeLines then covers the lines
  // inside a block with the heading colour, which makes its cells look like one.
  TCustomGrid::Paint();
  if (!GetActive()) return;
  TCanvas* c = GetCanvas();
  const TColor oldColor = c->GetPen()->GetColor();
  c->GetPen()->SetColor(GetFixedColor());
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetWidth(1);
  c->GetPen()->SetMode(pmCopy);
  const int fc = GetFixedCols(), fr = GetFixedRows();
  for (int row = 0; row < fr; ++row)
    for (int col = 0; col < fc; ++col) PaintMergeLines(col, row);
  // Goes one line past the visible count to take in a partly shown last row, but not beyond the
  // table. The heading columns below are handled the same way.
  const int lastRow = std::min(GetRowCount() - 1, GetTopRow() + GetVisibleRowCount() + 1);
  for (int row = GetTopRow(); row <= lastRow; ++row)
    for (int col = 0; col < fc; ++col) PaintMergeLines(col, row);
  const int lastCol = std::min(GetColCount() - 1, GetLeftCol() + GetVisibleColCount() + 1);
  for (int col = GetLeftCol(); col <= lastCol; ++col)
    for (int row = 0; row < fr; ++row) PaintMergeLines(col, row);
  c->GetPen()->SetColor(oldColor);
  // Inverting a rectangle twice restores it, so the drag marker is inverted once per paint and
  // after everything else has been drawn.
  if (markerPos_ >= 0)
    PatBlt(c->GetHandle(), markerRect_.left, markerRect_.top, markerRect_.right - markerRect_.left,
           markerRect_.bottom - markerRect_.top, DSTINVERT);
}

void TDBTavrel::PaintMergeLines(int col, int row) {
  TRect r = CellRect(col, row);
  // A cell that is scrolled out of view has an empty rectangle and nothing to cover.
  if (r.right <= r.left || r.bottom <= r.top) return;
  TCanvas* c = GetCanvas();
  auto hline = [&](int y, int x1, int x2) { c->MoveTo(x1, y); c->LineTo(x2, y); };
  auto vline = [&](int x, int y1, int y2) { c->MoveTo(x, y1); c->LineTo(x, y2); };
  const std::string t = CodeAt(col, row);
  // These four tests look at the neighbours: a line is covered from this side too when the cell
  // beyond it continues into this one. "_A" joins the cell above, "_B" the one below, "_C" the one
  // to the left and "_D" the one to the right.
  if (row > 0 && CodeAt(col, row - 1) == "_B") hline(r.top, r.left, r.right);
  if (col > 0 && CodeAt(col - 1, row) == "_D") vline(r.left, r.top, r.bottom);
  if (col < GetColCount() - 1 && CodeAt(col + 1, row) == "_C") vline(r.right - 1, r.top, r.bottom);
  if (row < GetRowCount() - 1 && CodeAt(col, row + 1) == "_A") hline(r.bottom - 1, r.left, r.right);
  if (t == "_C") {
    vline(r.left, r.top + 1, r.bottom);
    // In the first scrolled column, the pixels to the left belong to the fixed columns and not to
    // the cell's neighbour in the table, so they are left alone. The "_A" case below does the same
    // for the first scrolled row.
    if (col != GetLeftCol() || col < GetFixedCols()) {
      vline(r.left - 1, r.top, r.bottom);
      vline(r.left - 2, r.top, r.bottom);
    }
  }
  if (t == "_D" || t == "_E") {
    vline(r.right - 1, r.top, r.bottom);
    vline(r.right, r.top, r.bottom);
    vline(r.right + 1, r.top + 1, r.bottom);
  }
  if (t == "_A") {
    hline(r.top, r.left + 1, r.right);
    if (row != GetTopRow() || row < GetFixedRows()) {
      hline(r.top - 1, r.left, r.right);
      hline(r.top - 2, r.left, r.right);
    }
  }
  if (t == "_B" || t == "_E") {
    if (r.bottom > r.top) hline(r.bottom - 1, r.left, r.right);
    hline(r.bottom, r.left, r.right);
    hline(r.bottom + 1, r.left, r.right);
  }
}

// ---- Texts of the report -----------------------------------------------------------------

std::string TDBTavrel::VisibleText(int col, int row) const {
  return core_->CellKind(LogicalCol(col), LogicalRow(row));
}

std::string TDBTavrel::ReportCellText(int col, int row) const {
  if (!GetActive() || col < 0 || row < 0 || col >= GetColCount() || row >= GetRowCount()) return std::string();
  const int fc = GetFixedCols(), fr = GetFixedRows();
  const int lc = LogicalCol(col), lr = LogicalRow(row);
  const std::string t = core_->CellKind(lc, lr);
  const bool bare = t == "_A" || t == "_B" || t == "_C" || t == "_D" || t == "_E";
  // A corner cell gives only its own text. Its bare codes become blank and are not followed to
  // another cell.
  if (col < fc && row < fr) {
    if (t.size() < 2 || t[0] != '_') return t;
    if (bare) return std::string();
    return t.substr(2);
  }
  if (col >= fc && row >= fr) return core_->ValueText(lc, lr);
  if (t.size() > 2 && t[0] == '_' && (t[1] == 'X' || t[1] == 'S')) return t.substr(2);
  // A bare code says in which direction its label lies. The walk steps that way while the code
  // stays the same, so in a row "_XEast", "_C", "_C" the third cell also answers "East".
  int dc = 0, dr = 0;
  if (t == "_C") dc = -1;
  else if (t == "_D") dc = 1;
  else if (t == "_A") dr = -1;
  else if (t == "_B") dr = 1;
  else return t;
  int c = lc + dc, r = lr + dr;
  // The walk uses logical lines and the full counts, so it also finds a label whose line is
  // collapsed and has no visible index.
  while (c >= 0 && r >= 0 && c < fullCols_ && r < fullRows_ && core_->CellKind(c, r) == t) {
    c += dc;
    r += dr;
  }
  std::string found = core_->CellKind(c, r);
  if (found.size() >= 2 && found[0] == '_') return found.substr(2);
  return found;
}

std::string TDBTavrel::PrintCellText(int col, int row) const {
  if (!GetActive() || col < 0 || row < 0 || col >= GetColCount() || row >= GetRowCount()) return std::string();
  // Only heading cells outside the corner are treated differently from ReportCellText: a
  // continuation cell prints blank, so that a label is not repeated across its block.
  if (!(col < GetFixedCols() && row < GetFixedRows()) && (col < GetFixedCols() || row < GetFixedRows())) {
    const std::string t = VisibleText(col, row);
    if (t == "_A" || t == "_B" || t == "_C" || t == "_D") return std::string();
  }
  return ReportCellText(col, row);
}

std::vector<int> TDBTavrel::RowGroupBounds(int level, int mode) const {
  std::vector<int> out;
  if (!GetActive() || level < 0 || level >= GetCrossCols()) return out;
  const int s = core_->GetStride(level);
  const int fr = core_->GetFixedRows();
  // A stride of zero would keep the loop below from advancing.
  if (s <= 0) return out;
  if (!core_->GetAggrRowColumn()) {
    // Without aggregate lines the blocks follow each other directly. With 2 fixed rows, a stride
    // of 2 and 8 rows, r takes 1, 3 and 5, giving the ends 3, 5, 7 or the starts 2, 4, 6.
    for (int r = fr - 1; r < GetRowCount() - 1; r += s) out.push_back(mode == 1 ? r + s : r + 1);
    return out;
  }
  const int k = core_->GetKeyCount(level);
  for (int p : core_->GetSubtotalPositions(level)) {
    for (int b = 0; b < k; ++b) {
      // The k blocks of s lines lie directly before their subtotal at offset p, so they are
      // counted back from it. With fr 2, k 3, s 2 and p 6, the blocks are rows 2-3, 4-5 and 6-7,
      // and the subtotal is row 8.
      const int first = fr + p - (k - b) * s, last = first + s - 1;
      if (mode == 1) {
        const int v = VisibleRow(last);
        if (v >= 0) out.push_back(v);
      } else {
        // A block starts at its first line that is still visible, so a partly collapsed block
        // keeps a start and a fully hidden one is skipped. Mode 1 instead needs the block's last
        // line itself to be visible.
        auto it = std::lower_bound(rowMap_.begin(), rowMap_.end(), first);
        if (it != rowMap_.end() && *it <= last) out.push_back(int(it - rowMap_.begin()));
      }
    }
    // The subtotal line forms a block of its own, with the same row as its start and its end.
    const int v = VisibleRow(fr + p);
    if (v >= 0) out.push_back(v);
  }
  return out;
}

std::vector<int> TDBTavrel::ColGroupBounds(int headingRow) const {
  std::vector<int> out;
  if (!GetActive() || headingRow < 0) return out;
  const int fc = core_->GetFixedCols();
  if (headingRow >= GetCrossRows()) {
    for (int c = fc; c < GetColCount(); ++c) out.push_back(c);
    return out;
  }
  // The engine numbers the column fields first, so the field of a heading row comes after all of
  // them.
  const int f = GetCrossCols() + headingRow;
  const int s = core_->GetStride(f);
  if (s <= 0) return out;
  if (!core_->GetAggrRowColumn()) {
    for (int c = fc - 1; c < GetColCount() - 1; c += s) out.push_back(c + s);
    return out;
  }
  const int k = core_->GetKeyCount(f);
  for (int p : core_->GetSubtotalPositions(f)) {
    for (int b = 0; b < k; ++b) {
      // The last column of block b, counted back from the subtotal. With fc 1, k 2, s 3 and p 6,
      // the blocks end at columns 3 and 6, and the subtotal in column 7 is added after them.
      const int v = VisibleCol(fc + p - (k - b - 1) * s - 1);
      if (v >= 0) out.push_back(v);
    }
    const int v = VisibleCol(fc + p);
    if (v >= 0) out.push_back(v);
  }
  return out;
}

namespace {
// Form files name the grid by its class.
const bool registered = (RegisterClasses({TDBTavrel::StaticClass()}), true);
}  // namespace
