// TTavrelReport: pages, printing, preview and the HTML export of a cross-tab grid.
#include <crosstab/Tavrel.h>
#include <crosstab/Tavrelreport.h>

#include <classes/Published.h>
#include <gdi/Canvas.h>
#include <gdi/Font.h>
#include <gdi/Metafile.h>
#include <gdi/Picture.h>
#include <pressfold/Pressfold.h>
#include <rtl/SettingsRoot.h>
#include <vcl/Forms.h>
#include <vcl/Printers.h>
#include <vcl/StdExtCtrls.h>
#include <win/System.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

// Lays a cross-tab grid out as pages on the shared Pressfold printer object, prints those pages,
// and writes the same grid as an HTML table. BuildPages cuts columns and rows into bands with
// BandEnds and calls DrawPage for each pair of bands; DrawPage draws the grid lines, the header,
// the footer and then the cell texts. Layout is reckoned in report units and turned into canvas
// units as things are drawn. Print and Preview work on the pages the printer object holds at that
// moment, so BuildPages has to run first. Print handles window messages between pages, so
// printing_ and alive_ guard against re-entry and against the report being freed.
IMPLEMENT_CLASS(TTavrelReport) {
  Published<&TTavrelReport::GetDBTavrel, &TTavrelReport::SetDBTavrel>("DBTavrel");
  Published<&TTavrelReport::GetLeftMargin, &TTavrelReport::SetLeftMargin>("LeftMargin", 0);
  Published<&TTavrelReport::GetRightMargin, &TTavrelReport::SetRightMargin>("RightMargin", 0);
  Published<&TTavrelReport::GetTopMargin, &TTavrelReport::SetTopMargin>("TopMargin", 0);
  Published<&TTavrelReport::GetBottomMargin, &TTavrelReport::SetBottomMargin>("BottomMargin", 0);
  // The default given here has to equal the initial value of the member (MinimumHeight, 24). A
  // value equal to the default is left out of form files, so a mismatch would load as the wrong
  // height.
  Published<&TTavrelReport::GetHeaderHeight, &TTavrelReport::SetHeaderHeight>("HeaderHeight", 24);
  Published<&TTavrelReport::GetFooterHeight, &TTavrelReport::SetFooterHeight>("FooterHeight", 24);
  Published<&TTavrelReport::GetHeaderFont, &TTavrelReport::SetHeaderFont>("HeaderFont");
  Published<&TTavrelReport::GetFooterFont, &TTavrelReport::SetFooterFont>("FooterFont");
  Published<&TTavrelReport::GetHeaderText, &TTavrelReport::SetHeaderText>("HeaderText");
  Published<&TTavrelReport::GetFooterText, &TTavrelReport::SetFooterText>("FooterText");
  Published<&TTavrelReport::GetHeaderAlign, &TTavrelReport::SetHeaderAlign>("HeaderAlign", taLeftJustify);
  Published<&TTavrelReport::GetFooterAlign, &TTavrelReport::SetFooterAlign>("FooterAlign", taLeftJustify);
  Published<&TTavrelReport::GetHeaderLogo, &TTavrelReport::SetHeaderLogo>("HeaderLogo");
  Published<&TTavrelReport::GetFooterLogo, &TTavrelReport::SetFooterLogo>("FooterLogo");
  Published<&TTavrelReport::GetHeaderLogoPos, &TTavrelReport::SetHeaderLogoPos>("HeaderLogoPos", lpBeforeText);
  Published<&TTavrelReport::GetFooterLogoPos, &TTavrelReport::SetFooterLogoPos>("FooterLogoPos", lpBeforeText);
  Published<&TTavrelReport::GetHeaderLogoWidth, &TTavrelReport::SetHeaderLogoWidth>("HeaderLogoWidth", 0);
  Published<&TTavrelReport::GetFooterLogoWidth, &TTavrelReport::SetFooterLogoWidth>("FooterLogoWidth", 0);
  Published<&TTavrelReport::GetLineStyle, &TTavrelReport::SetLineStyle>("LineStyle", psSolid);
  Published<&TTavrelReport::OnPrintXCell>("OnPrintXCell");
}

namespace {

constexpr double kScale = TPressfoldPrinter::CanvasUnitsPerReportUnit;
// Space the footer keeps for the page label.
constexpr int kPageLabelWidth = 70;

void Inform(const std::string& text) { MessageBox(0, text.c_str(), "Information", MB_OK | MB_ICONINFORMATION); }

// Cuts toward zero, so C(3) gives 5 from 5.625 and C(6) gives 11 from 11.25. Twice C(3) is only
// 10, which is why positions are added up in report units and converted last.
int Trunc(double x) { return int(std::trunc(x)); }
// Report units to canvas units.
int C(int units) { return Trunc(units * kScale); }

// The canvas font: the given font at the canvas's scale, so that text measures the same in
// report units as on the screen.
void UseFont(TCanvas* canvas, TFont* font) {
  // Assign has to come first, since it overwrites the height along with the rest. The sign of the
  // height survives the scaling: -13 becomes -24 (from -24.375).
  canvas->GetFont()->Assign(font);
  canvas->GetFont()->SetHeight(int(std::lround(font->GetHeight() * kScale)));
}

// Text size in report units.
int TextW(TCanvas* canvas, const std::string& text) { return Trunc(canvas->TextWidth(text) / kScale); }
// An empty text is measured as "Wg", so it still has a line height. The footer needs this: the
// page label is placed by the footer text's height even when there is no footer text.
int TextH(TCanvas* canvas, const std::string& text) {
  return Trunc(canvas->TextHeight(text.empty() ? std::string("Wg") : text) / kScale);
}

// Reports alive, in creation order: each keeps the print event that was installed before it.
std::vector<TTavrelReport*>& LiveReports() {
  // Created on first use, so it exists before the first report registers. The pointers are not
  // owned; each report adds itself in its constructor and leaves in its destructor.
  static std::vector<TTavrelReport*> reports;
  return reports;
}

// Works one character at a time and does not look again at what it has put out, so the ampersands
// of its own entities stay as they are. Text that already holds an entity is escaped once more:
// "&lt;" becomes "&amp;lt;".
std::string HtmlEscape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

// Ends of the bands that cut sizes into pieces of at most usable; a line larger than usable
// gets a band of its own.
std::vector<int> BandEnds(const std::vector<int>& sizes, int usable) {
  // With sizes 40, 50, 30, 200, 20 and usable 100 the ends are 1, 2, 3, 4: 40 and 50 share a band,
  // 30 is closed off by the 200, the 200 stands alone, and 20 is left for the last band. Each end
  // is an inclusive index, and empty input gives no bands.
  std::vector<int> ends;
  int sum = 0, start = 0;
  const int n = int(sizes.size());
  for (int i = 0; i < n; ++i) {
    const int w = sizes[std::size_t(i)];
    // The check against start keeps a band from being closed before it holds a line, which would
    // record an end lying before its own start.
    if (i > start && sum + w > usable) {
      ends.push_back(i - 1);
      start = i;
      sum = 0;
    }
    sum += w;
    if (i == start && sum > usable) {  // too large for any page: alone on its band
      ends.push_back(i);
      start = i + 1;
      sum = 0;
    }
  }
  // After an oversized last line start is already n, so no empty band is added.
  if (start < n) ends.push_back(n - 1);
  return ends;
}

}  // namespace

TTavrelReport::TTavrelReport(TComponent* owner) : TComponent(owner) {
  headerFont_ = std::make_unique<TFont>();
  footerFont_ = std::make_unique<TFont>();
  alive_ = std::make_shared<bool>(true);
  TPressfoldPrinter* p = PressfoldPrinter();
  // The earlier handler is kept only to be put back later; PrintEvent does not call it. The report
  // created last therefore answers the print event.
  keptPrintEvent_ = p->OnPrint;
  p->OnPrint = {this, &TTavrelReport::PrintEvent};
  LiveReports().push_back(this);
}

TTavrelReport::~TTavrelReport() {
  *alive_ = false;
  // Take exactly this report's handler out of the chain, whatever the order of destruction.
  TPressfoldPrinter* p = PressfoldPrinter();
  const TNotifyEvent mine{this, &TTavrelReport::PrintEvent};
  auto& live = LiveReports();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // With reports A, B and C created in that order, C's handler is installed, C keeps B's and B
  // keeps A's. Freeing C puts B's back on the printer object. Freeing B instead leaves the printer
  // object alone and makes C keep A's, so no link to the freed report remains.
  if (p->OnPrint == mine) {
    p->OnPrint = keptPrintEvent_;
  } else {
    for (TTavrelReport* r : live)
      if (r->keptPrintEvent_ == mine) r->keptPrintEvent_ = keptPrintEvent_;
  }
}

void TTavrelReport::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // The tests are separate rather than exclusive because one image may serve as both header and
  // footer logo, and then both pointers have to be cleared.
  if (component == grid_) grid_ = nullptr;
  if (component == headerLogo_) headerLogo_ = nullptr;
  if (component == footerLogo_) footerLogo_ = nullptr;
}

void TTavrelReport::SetDBTavrel(TDBTavrel* value) {
  grid_ = value;
  // Asks the grid to announce its destruction, which arrives in Notification and clears grid_.
  // Without it a grid with another owner could be freed and leave a dangling pointer. The two logo
  // setters do the same.
  if (value) value->FreeNotification(this);
}

void TTavrelReport::SetHeaderLogo(TImage* value) {
  headerLogo_ = value;
  if (value) value->FreeNotification(this);
}

void TTavrelReport::SetFooterLogo(TImage* value) {
  footerLogo_ = value;
  if (value) value->FreeNotification(this);
}

void TTavrelReport::SetHeaderHeight(int v) {
  if (v < MinimumHeight) {
    Inform("Minimum HeaderHeight should be larger then " + std::to_string(MinimumHeight));
    return;
  }
  headerHeight_ = v;
}

void TTavrelReport::SetFooterHeight(int v) {
  if (v < MinimumHeight) {
    Inform("Minimum FooterHeight should be larger then " + std::to_string(MinimumHeight));
    return;
  }
  footerHeight_ = v;
}

// Copies the settings into the report's own font, so the caller keeps ownership of the one passed
// in.
void TTavrelReport::SetHeaderFont(TFont* v) { headerFont_->Assign(v); }
void TTavrelReport::SetFooterFont(TFont* v) { footerFont_->Assign(v); }

std::string TTavrelReport::CellText(int col, int row, bool forHtml) {
  // A handler replaces the grid's text altogether, for paper and HTML alike. It starts from an
  // empty string, so a handler that sets nothing leaves the cell blank.
  if (OnPrintXCell) {
    std::string text;
    OnPrintXCell(this, col, row, text);
    return text;
  }
  return forHtml ? grid_->ReportCellText(col, row) : grid_->PrintCellText(col, row);
}

// ---- Pages --------------------------------------------------------------------------------

void TTavrelReport::BuildPages() {
  if (!grid_) {
    Inform("DBTavrel property is empty");
    return;
  }
  TPressfoldPrinter* p = PressfoldPrinter();
  // printing_ covers this report, while the flag on the printer object also covers another report
  // that is printing. Print handles messages between pages, so a click can lead here in the middle
  // of a job, when the pages must not change.
  if (printing_ || p->GetPrintingPages()) {
    Inform("The pages cannot be built while they are being printed");
    return;
  }
  p->ResetPages();
  // Both sizes are taken before the paper is doubled below. Read afterwards, they would describe
  // the enlarged canvas and the layout would run past the real page.
  const int pw = Trunc(p->GetXFactor() * p->GetPaperWidth());
  const int ph = Trunc(p->GetYFactor() * p->GetPaperLength());
  // A negative margin would put the table or the header off the paper; sums are taken wide
  // so that huge values cannot wrap around.
  const long long usableW = 0LL + pw - leftMargin_ - rightMargin_;
  const long long usableH = 0LL + ph - topMargin_ - headerHeight_ - footerHeight_ - bottomMargin_;
  if (usableW <= 0 || usableH <= 0 || leftMargin_ < 0 || rightMargin_ < 0 || topMargin_ < 0 || bottomMargin_ < 0) {
    Inform("The margins, header and footer leave no room for the table on the page");
    return;
  }
  p->BeginDoc();
  // The page canvases are made twice as large as the paper.
  p->SetPaperWidth(p->GetPaperWidth() * 2);
  p->SetPaperLength(p->GetPaperLength() * 2);
  p->NewPage();
  // Each page starts its table at this same point. DrawLines and the cell loop in DrawPage both
  // read it, which keeps texts and lines aligned.
  x0_ = leftMargin_;
  y0_ = topMargin_ + headerHeight_;
  std::vector<int> widths, heights;
  for (int i = 0; i < grid_->GetColCount(); ++i) widths.push_back(grid_->GetColWidths(i));
  for (int i = 0; i < grid_->GetRowCount(); ++i) heights.push_back(grid_->GetRowHeights(i));
  // The casts cannot lose anything: with margins not negative and heights of at least 24, the
  // usable sizes are positive and no larger than pw and ph.
  const std::vector<int> colEnds = BandEnds(widths, int(usableW));
  const std::vector<int> rowEnds = BandEnds(heights, int(usableH));
  // The first page is already open from the NewPage above, so the loop opens one only from the
  // second page on.
  bool first = true;
  int firstRow = 0;
  // All column bands of a row band come before the next row band. Two by two bands give the labels
  // 1-1, 1-2, 2-1, 2-2.
  for (std::size_t rb = 0; rb < rowEnds.size(); ++rb) {
    int firstCol = 0;
    for (std::size_t cb = 0; cb < colEnds.size(); ++cb) {
      if (!first) p->NewPage();
      first = false;
      DrawPage(p->GetCanvas(), pw, ph, firstCol, colEnds[cb], firstRow, rowEnds[rb], int(rb) + 1, int(cb) + 1);
      firstCol = colEnds[cb] + 1;
    }
    firstRow = rowEnds[rb] + 1;
  }
  p->EndDoc();
}

void TTavrelReport::DrawLogo(TCanvas* canvas, TImage* logo, int left, int top, int width, int height) {
  if (!logo) return;
  TGraphic* g = logo->GetPicture()->GetGraphic();
  if (!g || g->Empty()) return;
  const int w = g->GetWidth(), h = g->GetHeight();
  // The picture keeps its own size and is centred in its box: 60 wide in a box of 100 starting at
  // 20 is drawn at 40. A larger one starts at the edge of the box and runs beyond it.
  const int x = w <= width ? left + (width - w) / 2 : left;
  const int y = h <= height ? top + (height - h) / 2 : top;
  canvas->StretchDraw(TRect{C(x), C(y), C(x + w), C(y + h)}, g);
}

void TTavrelReport::DrawPage(TCanvas* canvas, int pw, int ph, int firstCol, int lastCol, int firstRow,
                             int lastRow, int rowBand, int colBand) {
  const int usableW = pw - leftMargin_ - rightMargin_;
  // A clear brush lets the frame in DrawLines draw as an outline only and the texts go down
  // without a filled background.
  canvas->GetBrush()->SetStyle(bsClear);
  DrawLines(canvas, firstCol, lastCol, firstRow, lastRow);
  canvas->GetBrush()->SetStyle(bsClear);
  // Header.
  UseFont(canvas, headerFont_.get());
  {
    const int tw = TextW(canvas, headerText_), th = TextH(canvas, headerText_);
    // Text 15 high in a header of 24 starts 4 below the top margin (4.5 cut down). Text taller
    // than the header starts at the margin itself.
    const int y = th > headerHeight_ ? topMargin_ : topMargin_ + Trunc((headerHeight_ - th) / 2.0);
    const bool before = headerLogoPos_ == lpBeforeText;
    // The logo's width is kept free on the side where the logo stands, even when no image is set.
    const int left = before ? leftMargin_ + headerLogoWidth_ : leftMargin_;
    const int reserve = before ? rightMargin_ : rightMargin_ + headerLogoWidth_;
    int x = left;
    if (headerAlign_ == taRightJustify) x = usableW - reserve - tw;
    else if (headerAlign_ == taCenter) x = Trunc((usableW - left - reserve) / 2.0) + left - Trunc(tw / 2.0);
    // Text too long for its place starts at the left limit and runs on to the right, instead of
    // reaching back over the logo or the left margin.
    x = std::max(x, left);
    if (!headerText_.empty()) canvas->TextOut(C(x), C(y), headerText_);
  }
  if (headerLogoPos_ == lpBeforeText)
    DrawLogo(canvas, headerLogo_, leftMargin_, topMargin_, headerLogoWidth_, headerHeight_);
  else
    DrawLogo(canvas, headerLogo_, pw - rightMargin_ - headerLogoWidth_, topMargin_, headerLogoWidth_, headerHeight_);
  // Footer.
  UseFont(canvas, footerFont_.get());
  const int footerTop = ph - bottomMargin_ - footerHeight_;
  int footerY;
  {
    const int tw = TextW(canvas, footerText_), th = TextH(canvas, footerText_);
    footerY = th > footerHeight_ ? footerTop : footerTop + Trunc((footerHeight_ - th) / 2.0);
    const bool before = footerLogoPos_ == lpBeforeText;
    const int left = before ? leftMargin_ + footerLogoWidth_ : leftMargin_;
    // A logo after the text stands to the left of the page label, so the text has to leave room
    // for both.
    const int reserve = before ? rightMargin_ : rightMargin_ + footerLogoWidth_ + kPageLabelWidth;
    int x = left;
    if (footerAlign_ == taRightJustify) x = usableW - reserve - tw - 4;
    else if (footerAlign_ == taCenter)
      x = Trunc((usableW - footerLogoWidth_ - left - kPageLabelWidth) / 2.0) + left - Trunc(tw / 2.0);
    x = std::max(x, left);
    if (!footerText_.empty()) canvas->TextOut(C(x), C(footerY), footerText_);
  }
  canvas->TextOut(C(pw - rightMargin_ - kPageLabelWidth), C(footerY),
                  "Page:" + std::to_string(rowBand) + "-" + std::to_string(colBand));
  if (footerLogoPos_ == lpBeforeText)
    DrawLogo(canvas, footerLogo_, leftMargin_, footerTop, footerLogoWidth_, footerHeight_);
  else
    DrawLogo(canvas, footerLogo_, pw - (rightMargin_ + footerLogoWidth_ + kPageLabelWidth), footerTop,
             footerLogoWidth_, footerHeight_);
  // Cells.
  UseFont(canvas, grid_->GetFont());
  const int crossRows = grid_->GetCrossRows(), crossCols = grid_->GetCrossCols();
  int y = y0_;
  for (int row = firstRow; row <= lastRow; ++row) {
    int x = x0_;
    const int h = grid_->GetRowHeights(row);
    for (int col = firstCol; col <= lastCol; ++col) {
      const int cw = grid_->GetColWidths(col);
      const std::string text = CellText(col, row, false);
      if (!text.empty()) {
        // Measured in canvas units with 4 added as padding, then brought back to report units: a
        // text 71 wide gives 75 / 1.875 = 40. In a column of 64 it starts at x + 24 when
        // right-aligned, or at x + 32 - 20 + 2 = x + 14 when centred.
        const int w = Trunc((canvas->TextWidth(text) + 4) / kScale);
        // Values and the top left corner are right-aligned, row and column headings centred. With
        // one cross row and two cross columns, column 3 is centred in row 0 and right-aligned in
        // row 4, while column 0 is the other way round.
        const bool right = (row >= crossRows && col >= crossCols) || (row < crossRows && col < crossCols);
        int tx = right ? x + cw - w : x + Trunc(cw / 2.0) - Trunc(w / 2.0) + 2;
        tx = std::max(tx, x);
        canvas->TextOut(C(tx), C(y + 2), text);
      }
      x += cw;
    }
    y += h;
  }
}

void TTavrelReport::DrawLines(TCanvas* canvas, int firstCol, int lastCol, int firstRow, int lastRow) {
  const int fc = grid_->GetFixedCols(), fr = grid_->GetFixedRows();
  // Each list holds one entry more than the page has lines, the far edge. That makes
  // colLeft(lastCol + 1) and rowTop(lastRow + 1) valid; an index outside this page is not.
  std::vector<int> left, top;  // report-unit edges of the page's columns and rows
  int x = x0_;
  for (int c = firstCol; c <= lastCol + 1; ++c) {
    left.push_back(x);
    if (c <= lastCol) x += grid_->GetColWidths(c);
  }
  int y = y0_;
  for (int r = firstRow; r <= lastRow + 1; ++r) {
    top.push_back(y);
    if (r <= lastRow) y += grid_->GetRowHeights(r);
  }
  auto colLeft = [&](int c) { return left[std::size_t(c - firstCol)]; };
  auto rowTop = [&](int r) { return top[std::size_t(r - firstRow)]; };
  const int right = left.back(), bottom = top.back();
  // Counts the fixed columns that fall on this page. With 2 fixed columns, a page of columns 0 to
  // 5 has 2 and a page starting at column 6 has none; xw is then simply the table's left edge.
  // Rows work the same way.
  const int headCols = std::max(0, std::min(fc, lastCol + 1) - firstCol);
  const int headRows = std::max(0, std::min(fr, lastRow + 1) - firstRow);
  const int xw = colLeft(firstCol + headCols);  // right end of the heading columns
  const int yh = rowTop(firstRow + headRows);   // bottom of the heading rows
  auto line = [&](int x1, int y1, int x2, int y2) {
    canvas->MoveTo(C(x1), C(y1));
    canvas->LineTo(C(x2), C(y2));
  };
  TPen* pen = canvas->GetPen();
  pen->SetColor(clBlack);
  pen->SetWidth(1);
  pen->SetStyle(psSolid);
  canvas->Rectangle(C(x0_), C(y0_), C(right), C(bottom));
  if (headRows > 0 && headCols > 0) {
    line(x0_, yh, xw, yh);
    line(xw, y0_, xw, yh);
  }
  for (int r = firstRow; r < firstRow + headRows; ++r) {
    // The bounds are the last columns of the heading blocks. Each line runs from this heading row
    // down to the end of the headings, so the end of an upper block also divides the levels below
    // it, while cells within a block stay merged.
    for (int c : grid_->ColGroupBounds(r))
      if (c >= firstCol && c <= lastCol && c >= fc) line(colLeft(c + 1), rowTop(r), colLeft(c + 1), yh);
    line(xw, rowTop(r + 1), right, rowTop(r + 1));
  }
  for (int c = firstCol; c < firstCol + headCols; ++c) {
    // Mode 1 gives the last row of each block. The line runs from this heading column across the
    // deeper ones to xw, closing their blocks as well.
    for (int r : grid_->RowGroupBounds(c, 1))
      if (r >= firstRow && r <= lastRow && r >= fr) line(colLeft(c), rowTop(r + 1), xw, rowTop(r + 1));
    line(colLeft(c + 1), yh, colLeft(c + 1), bottom);
  }
  // Only the inner lines of the value area take the chosen style; the frame and headings above are
  // solid. The loops stop short of the last column and row, whose outer edge the frame has already
  // drawn.
  pen->SetStyle(lineStyle_);
  const TTavrelOptions o = grid_->GetTavrelOptions();
  if (o.Contains(goTavrelVertLine))
    for (int c = std::max(firstCol, fc); c < lastCol; ++c) line(colLeft(c + 1), yh, colLeft(c + 1), bottom);
  if (o.Contains(goTavrelHorzLine))
    for (int r = std::max(firstRow, fr); r < lastRow; ++r) line(xw, rowTop(r + 1), right, rowTop(r + 1));
  pen->SetStyle(psSolid);
}

// ---- Printing and preview -----------------------------------------------------------------

void TTavrelReport::PrintEvent(TObject*) { Print(); }

void TTavrelReport::Print() {
  TPressfoldPrinter* p = PressfoldPrinter();
  if (printing_ || p->GetPrintingPages()) {
    Inform("The report is already being printed");
    return;
  }
  // Leaves before the flags are set, so a call with no pages built has nothing to undo.
  const int count = p->GetPageCount();
  if (count == 0) return;
  // This copy outlives the report. The destructor sets the shared value to false, which is how the
  // loop can tell without touching a member of a freed object.
  std::shared_ptr<bool> alive = alive_;
  printing_ = true;
  p->SetPrintingPages(true);
  TPrinter* printer = Printer();
  printer->SetTitle(headerText_.empty() ? std::string("Cross table") : headerText_);
  try {
    printer->BeginDoc();
    const TRect page{0, 0, printer->GetPageWidth(), printer->GetPageHeight()};
    for (int i = 1; i <= count; ++i) {
      Application->ProcessMessages();
      // From here on only locals may be used. printing_ is not reset because it went away with the
      // report, but the flag on the printer object has to be, or later builds and prints would be
      // refused.
      if (!*alive) {  // the report was freed meanwhile
        printer->Abort();
        p->SetPrintingPages(false);
        return;
      }
      if (i > 1) printer->NewPage();
      printer->GetCanvas()->StretchDraw(page, p->GetPages(i));
    }
    printer->EndDoc();
  } catch (...) {
    // BeginDoc itself may have failed, so the job is aborted only if one is open. printing_ is
    // written only while the report still exists.
    if (printer->GetPrinting()) printer->Abort();
    p->SetPrintingPages(false);
    if (*alive) printing_ = false;
    throw;
  }
  p->SetPrintingPages(false);
  printing_ = false;
}

// Does not build anything: the pages shown are those the printer object holds, whichever report
// built them last.
void TTavrelReport::Preview() { PressfoldPrinter()->Preview(); }

// ---- HTML ---------------------------------------------------------------------------------

void TTavrelReport::SaveToHTML(const std::string& fileName) {
  if (!grid_) {
    Inform("DBTavrel property is empty");
    return;
  }
  std::string out;
  auto put = [&](const std::string& line) {
    out += line;
    out += "\r\n";
  };
  put("<html>");
  put("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">");
  put("<body>");
  put("<table border=1>");
  put("<caption><h1 align=center>" + HtmlEscape(headerText_) + "</h1></caption>");
  const int ncols = grid_->GetCrossCols();
  const int cols = grid_->GetColCount(), rows = grid_->GetRowCount();
  const int fr = grid_->GetFixedRows();
  for (int row = 0; row < fr && row < rows; ++row) {
    put("<tr>");
    // These are the last columns of the blocks in ascending order, which the single forward pass
    // with next relies on.
    const std::vector<int> bounds = grid_->ColGroupBounds(row);
    std::size_t next = 0;
    int col = 0;
    while (col < cols) {
      while (next < bounds.size() && bounds[next] < col) ++next;
      if (col < ncols || next >= bounds.size()) {
        put("<th>");
        put(HtmlEscape(CellText(col, row, true)));
        put("</th>");
        ++col;
      } else {
        // With two cross columns and bounds 4 and 7, columns 0 and 1 get a cell each, then 2 to 4
        // and 5 to 7 get one cell with colspan 3 each. The text is that of the block's first
        // column.
        put("<th colspan=" + std::to_string(bounds[next] - col + 1) + ">");
        put(HtmlEscape(CellText(col, row, true)));
        put("</th>");
        col = bounds[next] + 1;
        ++next;
      }
    }
    put("</tr>");
  }
  // Heading column c: the first (mode 2) and last (mode 1) visible line of each block. A
  // block's cell spans its visible lines; a line in no block of that level (a subtotal line
  // of a level above, or a block whose first lines are collapsed away before it) gets a cell
  // of its own, so every row has the grid's column count and each value its grid column.
  std::vector<std::vector<int>> starts, ends;
  for (int c = 0; c < ncols && c < cols; ++c) {
    starts.push_back(grid_->RowGroupBounds(c, 2));
    ends.push_back(grid_->RowGroupBounds(c, 1));
  }
  // Starting at the row before the first data row means that no column counts as covered yet.
  std::vector<int> coveredTo(std::size_t(std::max(0, std::min(ncols, cols))), fr - 1);
  for (int row = fr; row < rows; ++row) {
    put("<tr>");
    for (int col = 0; col < cols; ++col) {
      if (col < ncols) {
        const std::size_t c = std::size_t(col);
        const auto& first = starts[c];
        const bool starting = std::binary_search(first.begin(), first.end(), row);
        // A block over rows 3 to 5 writes one cell with rowspan 3 at row 3. Rows 4 and 5 then
        // write nothing in this column, since a further cell would push their values to the right.
        if (!starting && row <= coveredTo[c]) continue;  // covered by an earlier span
        int last = row;
        if (starting) {
          // The block ends at its last listed line, and never runs into the next block.
          auto next = std::upper_bound(first.begin(), first.end(), row);
          // With starts 3 and 6, ends 5 and 9, and 9 rows in the grid, row 3 has limit 5 and spans
          // 3 rows. Row 6 has no next block, so its limit is row 8; that cuts the listed end 9 and
          // the span is again 3.
          const int limit = (next == first.end() ? rows : *next) - 1;
          auto end = std::lower_bound(ends[c].begin(), ends[c].end(), row);
          last = (end == ends[c].end()) ? limit : std::min(*end, limit);
        }
        coveredTo[c] = last;
        put("<th rowspan=" + std::to_string(last - row + 1) + ">");
        put(HtmlEscape(CellText(col, row, true)));
        put("</th>");
      } else {
        put("<td>");
        put(HtmlEscape(CellText(col, row, true)));
        put("</td>");
      }
    }
    put("</tr>");
  }
  put("</table>");
  put("</body>");
  put("</html>");
  // Nothing is written until the whole text is ready, so an exception from a cell handler leaves
  // an existing file as it was.
  std::string error;
  if (!rtl::detail::WriteFileAtomically(fileName, out, &error))
    throw EInOutError("Cannot write " + fileName + ": " + error, errno ? errno : 5);
}

namespace {
// Form files name the report by its class.
const bool registered = (RegisterClasses({TTavrelReport::StaticClass()}), true);
}  // namespace
