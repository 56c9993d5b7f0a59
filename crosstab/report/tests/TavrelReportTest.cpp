// The cross-tab report over real SQLite files: pages printed to PDF and read back with
// pdfinfo, pdftotext -bbox and pdftoppm (one report unit = 0.75 pt, so a page rendered at
// 96 dpi has one pixel per report unit); the HTML export parsed by python3's html.parser and
// xmllint; the preview; and the faults around printing, building and destruction.
#include "../../grid/tests/TavrelTestSupport.h"

#include <crosstab/Tavrelreport.h>
#include <gdi/Graphics.h>
#include <gdi/Metafile.h>
#include <gdi/Picture.h>
#include <pressfold/Pressfold.h>
#include <vcl/Forms.h>
#include <vcl/Preview.h>
#include <vcl/Printers.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <filesystem>
#include <climits>
#include <cstring>

using namespace tavrel_test;

namespace {

// One word of a printed page. The page number counts from 1, the box is in points with y growing
// downward, and the text is in the ANSI code page, so it can be compared directly with the grid's
// own strings.
struct Word {
  int page;
  std::string text;
  double xMin, yMin, xMax, yMax;
};

// Words of a PDF with their boxes (points), from pdftotext -bbox.
std::vector<Word> PdfWords(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/words.html";
  int status = 0;
  std::string msg = testing_support::RunCommand("pdftotext -bbox '" + pdf + "' '" + out + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << "pdftotext (Debian package poppler-utils): " << msg;
  std::vector<Word> words;
  std::istringstream in(testing_support::ReadFile(out));
  std::string line;
  int page = 0;
  // <word xMin="..." yMin="..." xMax="..." yMax="...">text</word>
  auto attr = [](const std::string& l, const char* name) {
    // Skips the name plus the two characters =" and lets stod stop at the closing quote: for
    // xMin="59.5" that is 4 + 2 characters, giving 59.5. A missing attribute gives -1.
    const std::size_t at = l.find(std::string(name) + "=\"");
    return at == std::string::npos ? -1.0 : std::stod(l.substr(at + std::strlen(name) + 2));
  };
  while (std::getline(in, line)) {
    // The counter goes up at the page element, before that page's words are read, so the first
    // page is 1.
    if (line.find("<page ") != std::string::npos) ++page;
    const std::size_t open = line.find("<word "), close = line.find("</word>");
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::size_t textStart = line.find('>', open) + 1;
    std::string t = line.substr(textStart, close - textStart);
    // The ampersand entity is decoded last. Done first, it would turn "&amp;lt;" into "&lt;" and
    // the next pass would then wrongly make "<" of it.
    for (auto [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                            {"&amp;", "&"}}) {
      for (std::size_t p; (p = t.find(from)) != std::string::npos;) t.replace(p, from.size(), to);
    }
    words.push_back({page, Utf8ToAnsi(t), attr(line, "xMin"), attr(line, "yMin"), attr(line, "xMax"),
                     attr(line, "yMax")});
  }
  return words;
}

// Reads the page count from pdfinfo's "Pages:" line. The result is -1 when there is no such line,
// so a comparison with an expected count fails instead of stoi throwing on unrelated text.
int PdfPages(const std::string& pdf) {
  int status = 0;
  std::string info = testing_support::RunCommand("pdfinfo '" + pdf + "'", &status);
  EXPECT_EQ(status, 0) << "pdfinfo (Debian package poppler-utils): " << info;
  const std::size_t at = info.find("Pages:");
  if (at == std::string::npos) return -1;
  return std::stoi(info.substr(at + 6));
}

// Matches a whole word exactly. pdftotext splits text at spaces, so a phrase such as "Sales by
// quarter" can't be found as one string; the tests look for one of its words.
std::vector<Word> Find(const std::vector<Word>& words, const std::string& text) {
  std::vector<Word> found;
  for (const auto& w : words)
    if (w.text == text) found.push_back(w);
  return found;
}

// A page rendered at 96 dpi (one pixel per report unit) as a PPM image.
struct Raster {
  int width = 0, height = 0;
  // Three bytes per pixel, rows from the top down with no padding between them.
  std::vector<unsigned char> rgb;
  // Returns 0xRRGGBB. There is no range check, so the caller must keep x and y inside the page. On
  // a page 794 pixels wide, (20, 1) reads from byte (794 + 20) * 3 = 2442.
  unsigned Pixel(int x, int y) const {
    const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    return (unsigned(rgb[i]) << 16) | (unsigned(rgb[i + 1]) << 8) | rgb[i + 2];
  }
  // Dark means that the three channels average below 160. A line softened by anti-aliasing to grey
  // 128 still counts (384 < 480), while grey 160 does not.
  bool Dark(int x, int y) const {
    const unsigned p = Pixel(x, y);
    return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 3 * 160;
  }
};

Raster Render(const std::string& pdf, int page, const std::string& dir) {
  // With -singlefile the output is exactly page.ppm, with no page number in the name, so a later
  // call in the same test overwrites the earlier image.
  const std::string base = dir + "/page";
  int status = 0;
  std::string msg = testing_support::RunCommand("pdftoppm -r 96 -f " + std::to_string(page) + " -l " +
                                                    std::to_string(page) + " -singlefile '" + pdf + "' '" + base + "'",
                                                &status);
  EXPECT_EQ(status, 0) << "pdftoppm (Debian package poppler-utils): " << msg;
  const std::string data = testing_support::ReadFile(base + ".ppm");
  Raster r;
  std::istringstream in(data);
  std::string magic;
  int maxval = 0;
  in >> magic >> r.width >> r.height >> maxval;
  // Exactly one whitespace byte separates the PPM header from the pixels. It is taken with get()
  // because >> would also swallow leading pixel bytes that happen to look like whitespace.
  in.get();
  r.rgb.assign(data.begin() + std::streamoff(in.tellg()), data.end());
  // Catches a truncated image or one with another sample size before Pixel indexes into it.
  EXPECT_EQ(r.rgb.size(), std::size_t(r.width) * std::size_t(r.height) * 3);
  return r;
}

// The HTML table with its spans expanded, as rows of cell texts (UTF-8), by python3's parser.
std::vector<std::vector<std::string>> ParseHtml(const std::string& file, const std::string& dir) {
  const std::string script = dir + "/table.py";
  // The script keeps rowspan, colspan and text for each cell, then lays the cells out as a browser
  // does: a cell takes the next free column of its row, and its text is copied to every position
  // it spans. With rowspan 3 at row 3, column 1, it fills rows 3 to 5 of column 1, and row 4's own
  // cells step past it. Positions that no cell covers come out as null, so a ragged table stays
  // visible to the tests.
  testing_support::WriteFile(script, R"py(
import sys, json
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None; self.caption = False
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'tr': self.rows.append([])
        elif tag in ('td', 'th'):
            self.cell = [int(a.get('rowspan', 1)), int(a.get('colspan', 1)), '']
            self.rows[-1].append(self.cell)
    def handle_endtag(self, tag):
        if tag in ('td', 'th'): self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell[2] += data.strip('\r\n')
p = P()
p.feed(open(sys.argv[1], encoding='cp1252').read())
grid = {}
for r, row in enumerate(p.rows):
    c = 0
    for rs, cs, text in row:
        while (r, c) in grid: c += 1
        for i in range(rs):
            for j in range(cs): grid[(r + i, c + j)] = text
        c += cs
rows = max(r for r, c in grid) + 1; cols = max(c for r, c in grid) + 1
out = [[grid.get((r, c)) for c in range(cols)] for r in range(rows)]
print(json.dumps(out))
)py");
  int status = 0;
  const std::string json = testing_support::RunCommand("python3 '" + script + "' '" + file + "'", &status);
  EXPECT_EQ(status, 0) << "python3: " << json;
  // A small reader of the list of lists of strings (or null) that the script prints.
  std::vector<std::vector<std::string>> rows;
  // The read position, shared by both lambdas and the loops below.
  std::size_t i = 0;
  auto skip = [&] { while (i < json.size() && (json[i] == ' ' || json[i] == ',')) ++i; };
  // Expects the position on the opening quote and leaves it just after the closing one.
  auto str = [&]() {
    std::string s;
    ++i;  // opening quote
    while (i < json.size() && json[i] != '"') {
      if (json[i] == '\\') {
        ++i;
        if (json[i] == 'u') {
          // Re-encodes the four hex digits as UTF-8. The euro sign 20AC takes the three-byte
          // branch and becomes E2 82 AC.
          const unsigned cp = unsigned(std::stoul(json.substr(i + 1, 4), nullptr, 16));
          // Stops on the last hex digit; the increment at the end of the loop steps past it.
          i += 4;
          if (cp < 0x80) s += char(cp);
          else if (cp < 0x800) { s += char(0xC0 | (cp >> 6)); s += char(0x80 | (cp & 63)); }
          else { s += char(0xE0 | (cp >> 12)); s += char(0x80 | ((cp >> 6) & 63)); s += char(0x80 | (cp & 63)); }
        } else {
          // For an escaped quote or backslash, the character after the backslash is the value
          // itself.
          s += json[i];
        }
      } else {
        s += json[i];
      }
      ++i;
    }
    ++i;
    return s;
  };
  ++i;  // [
  skip();
  while (i < json.size() && json[i] == '[') {
    ++i;
    rows.emplace_back();
    skip();
    while (i < json.size() && json[i] != ']') {
      // A null becomes "<missing>" rather than being dropped, so the columns after it keep their
      // positions and the hole shows up as a mismatch with the grid.
      if (json[i] == '"') rows.back().push_back(str());
      else if (json.compare(i, 4, "null") == 0) { rows.back().push_back("<missing>"); i += 4; }
      skip();
    }
    ++i;
    skip();
  }
  return rows;
}

// Fixture for the report tests. It adds a sales table and a Titanic table to the database and
// creates a report that is not yet tied to a grid; a test opens a grid through Titanic() or
// OpenGrid and attaches it. The margins, the header text and the 24-unit header set here enter the
// positions that the tests calculate.
class TavrelReportTest : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    MakeSales(Root(), file);
    // The line break before .import matters, because the sqlite3 shell recognises a dot command at
    // the start of a line. --skip 1 drops the CSV's title row, which would otherwise be imported
    // as data.
    RunSql(Root(), file,
           "CREATE TABLE titanic (Class VARCHAR(5), Sex VARCHAR(6), Age VARCHAR(5), Survived VARCHAR(3), "
           "Freq INTEGER);\n"
           ".import --csv --skip 1 '" PROJECT_SOURCE_DIR "/crosstab/tests/data/titanic.csv' titanic\n");
    report = new TTavrelReport(form);
    report->SetHeaderText("Sales by quarter");
    report->SetRightMargin(10);
    report->SetBottomMargin(10);
  }
  void TearDown() override {
    // The report goes before the base class tears down the form and grid it refers to. A test that
    // deletes the report itself sets the pointer to null, which makes this delete harmless.
    delete report;
    report = nullptr;
    GridTest::TearDown();
  }
  TDBTavrel* Titanic() {
    // The list starts with the number of row-heading fields, column-heading fields and values (3,
    // 1, 1). Then come that many field names, as many captions, and one aggregate per value.
    OpenGrid("SELECT Class, Sex, Age, Survived, Freq FROM titanic",
             {"3", "1", "1", "Class", "Sex", "Age", "Survived", "Freq", "Class", "Sex", "Age", "Survived", "People",
              "sum"});
    report->SetDBTavrel(grid);
    return grid;
  }
  // Builds the pages and prints them; the PDF file written.
  std::string PrintPdf() {
    // Building again first makes the PDF reflect changes the test has made to the grid or the
    // report since the last print.
    report->BuildPages();
    const std::string before = Printer()->GetFileName();
    report->Print();
    // A changed file name shows that this call started a job of its own; otherwise the test could
    // go on to read the PDF of an earlier print.
    EXPECT_NE(Printer()->GetFileName(), before);
    return Printer()->GetFileName();
  }
  // One path per test, so a later export replaces the earlier one.
  std::string Html() { return Root() + "/table.html"; }
  TTavrelReport* report = nullptr;
};

}  // namespace

TEST_F(TavrelReportTest, ASmallGridIsOnePageWithLabelsOnceAndCellsWhereTheyBelong) {
  Titanic();
  const std::string pdf = PrintPdf();
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_EQ(PressfoldPrinter()->GetPageCount(), 1);
  const auto words = PdfWords(pdf, Root());
  // Page label at x = page width - RightMargin - 70 (A4: 794 units).
  auto label = Find(words, "Page:1-1");
  ASSERT_EQ(label.size(), 1u);
  // In points: (794 - 10 - 70) * 0.75 = 535.5.
  EXPECT_NEAR(label[0].xMin, (794 - 10 - 70) * 0.75, 1.0);
  // Each heading label once.
  for (const char* text : {"1st", "2nd", "3rd", "Crew"}) EXPECT_EQ(Find(words, text).size(), 1u) << text;
  EXPECT_EQ(Find(words, "Sales").size(), 1u);  // header text "Sales by quarter"
  // The grand total (2201 people) right-aligned in the last cell of the last row.
  const int lastCol = grid->GetColCount() - 1, lastRow = grid->GetRowCount() - 1;
  // After the loops x is the right edge of the last column and y the top of the last row. y starts
  // at 24 because the table begins under the header and the top margin is 0.
  int x = 0, y = 24;
  for (int c = 0; c <= lastCol; ++c) x += grid->GetColWidths(c);
  for (int r = 0; r < lastRow; ++r) y += grid->GetRowHeights(r);
  auto total = Find(words, "2201.0000");
  ASSERT_EQ(total.size(), 1u);
  // The half point here, and the whole point on the lower edge below, allow for rounding in the
  // reported boxes.
  EXPECT_LE(total[0].xMax, x * 0.75 + 0.5);  // right-aligned in its cell
  EXPECT_GE(total[0].xMin, (x - grid->GetColWidths(lastCol)) * 0.75);
  EXPECT_GE(total[0].yMin, y * 0.75);
  EXPECT_LE(total[0].yMax, (y + grid->GetRowHeights(lastRow)) * 0.75 + 1);
}

TEST_F(TavrelReportTest, AGridTwiceAsWideAndHighGivesFourPagesInRowBandOrder) {
  OpenGrid("SELECT Syear, Squarter, Product, Salesp, Amount FROM ECTSALES",
           {"3", "1", "1", "Syear", "Squarter", "Product", "Salesp", "Amount", "Year", "Quarter", "Product",
            "Salesperson", "Amount", "sum"});
  // Widening the columns pushes the table past the 784 usable units (794 - 10), which forces a
  // second column band.
  for (int c = 0; c < grid->GetColCount(); ++c) grid->SetColWidths(c, 120);
  report->SetDBTavrel(grid);
  const std::string pdf = PrintPdf();
  ASSERT_EQ(PdfPages(pdf), 4);
  const auto words = PdfWords(pdf, Root());
  // The label gives the row band, then the column band. The column band runs fastest, so pages 1
  // and 3 hold the first column band and pages 1 and 2 the first row band; the checks below rest
  // on this.
  const char* labels[] = {"Page:1-1", "Page:1-2", "Page:2-1", "Page:2-2"};
  for (int p = 0; p < 4; ++p) {
    auto w = Find(words, labels[p]);
    ASSERT_EQ(w.size(), 1u) << labels[p];
    EXPECT_EQ(w[0].page, p + 1) << labels[p];
  }
  // The heading columns (years, quarters) print only on the pages of the first column band.
  for (const auto& w : Find(words, "Q1")) EXPECT_TRUE(w.page == 1 || w.page == 3) << w.page;
  // Without this the loop above would also pass if no "Q1" had been printed at all.
  EXPECT_FALSE(Find(words, "Q1").empty());
  // The salespeople's headings print only on the pages of the first row band.
  for (const auto& w : Find(words, "Zhou")) EXPECT_LE(w.page, 2);
}

TEST_F(TavrelReportTest, RepeatedBuildsGiveIdenticalPages) {
  Titanic();
  report->BuildPages();
  // Copies of the drawing records, taken because the second BuildPages replaces the pages they
  // come from.
  std::vector<std::vector<TMetafile::Record>> first;
  for (int i = 1; i <= PressfoldPrinter()->GetPageCount(); ++i)
    first.push_back(PressfoldPrinter()->GetPages(i)->Records());
  const int width = PressfoldPrinter()->GetPages(1)->GetWidth();
  report->BuildPages();
  ASSERT_EQ(std::size_t(PressfoldPrinter()->GetPageCount()), first.size());
  EXPECT_EQ(PressfoldPrinter()->GetPages(1)->GetWidth(), width);
  // 794 * 1.875 is 1488.75, which the cast cuts to 1488.
  EXPECT_EQ(width, int(794 * 1.875));
  // Pages count from 1 and the saved vector from 0, hence the i - 1 below.
  for (int i = 1; i <= PressfoldPrinter()->GetPageCount(); ++i) {
    const auto& again = PressfoldPrinter()->GetPages(i)->Records();
    // Must stop the test here: the loop below indexes the first build's records with the second
    // build's count.
    ASSERT_EQ(again.size(), first[std::size_t(i - 1)].size());
    for (std::size_t k = 0; k < again.size(); ++k) {
      EXPECT_EQ(again[k].op, first[std::size_t(i - 1)][k].op);
      EXPECT_EQ(again[k].ints, first[std::size_t(i - 1)][k].ints);
      EXPECT_EQ(again[k].text, first[std::size_t(i - 1)][k].text);
    }
  }
  // Both prints rebuild the pages. The PDFs are compared by their text layout, not byte by byte.
  const std::string a = PrintPdf();
  const std::string b = PrintPdf();
  int s1 = 0, s2 = 0;
  EXPECT_EQ(testing_support::RunCommand("pdftotext -layout '" + a + "' -", &s1),
            testing_support::RunCommand("pdftotext -layout '" + b + "' -", &s2));
}

TEST_F(TavrelReportTest, GroupLinesOnThePageAndCollapsedGroupsAsSubtotalLines) {
  Titanic();
  std::string pdf = PrintPdf();
  Raster page = Render(pdf, 1, Root());
  ASSERT_GT(page.width, 700);
  const int fr = grid->GetFixedRows();
  // Top edge of a row in report units, which are also pixels at 96 dpi. The 24 is the header above
  // the table.
  auto rowTop = [&](int row) {
    int y = 24;
    for (int r = 0; r < row; ++r) y += grid->GetRowHeights(r);
    return y;
  };
  // The middle of the column keeps the probe away from the vertical lines at its sides.
  const int colMid = grid->GetColWidths(0) / 2;
  // Column 0 (Class): the first class block spans 7 lines; no line between its rows, a line
  // under the block.
  EXPECT_FALSE(page.Dark(colMid, rowTop(fr + 1))) << "a line inside the 1st class block";
  // Seven lines are two sexes with two ages and a subtotal each, plus the class subtotal. The line
  // may be drawn on the boundary pixel or on the one just above it, so either is accepted.
  EXPECT_TRUE(page.Dark(colMid, rowTop(fr + 7)) || page.Dark(colMid, rowTop(fr + 7) - 1)) << "no line under the block";
  // Collapsing 1st class prints only its subtotal line.
  const auto before = PdfWords(pdf, Root());
  // Counted before collapsing, because the class being hidden takes exactly one "Female" label
  // with it.
  const std::size_t females = Find(before, "Female").size();
  int label = -1;
  for (int r = fr; r < grid->GetRowCount() && label < 0; ++r)
    if (grid->Core()->CellKind(0, r) == "_X1st") label = r;
  // Stops the test if no line carries the label, since -1 must not reach ShrinkExpandGroup.
  ASSERT_GT(label, 0);
  grid->ShrinkExpandGroup(0, label, 0);
  pdf = PrintPdf();
  const auto after = PdfWords(pdf, Root());
  EXPECT_EQ(Find(after, "1st").size(), 1u);
  EXPECT_EQ(Find(after, "Female").size(), females - 1);
  report->SaveToHTML(Html());
  const auto table = ParseHtml(Html(), Root());
  int firstClassRows = 0;
  for (const auto& row : table)
    if (!row.empty() && row[0] == "1st") ++firstClassRows;
  // ParseHtml copies a spanning label to every row it covers, so a class still expanded would be
  // counted several times here.
  EXPECT_EQ(firstClassRows, 1);
}

TEST_F(TavrelReportTest, HtmlIsRectangularWithSpansAndEqualsTheGridAndSql) {
  Titanic();
  report->SaveToHTML(Html());
  const std::string html = testing_support::ReadFile(Html());
  EXPECT_NE(html.find("<th rowspan=3>"), std::string::npos);  // a sex block: two ages and a subtotal
  EXPECT_NE(html.find("charset=windows-1252"), std::string::npos);
  int status = 0;
  const std::string lint =
      testing_support::RunCommand("xmllint --html --noout '" + Html() + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << "xmllint (Debian package libxml2-utils): " << lint;
  // xmllint can print messages and still exit with 0, so the output, including stderr, must be
  // empty as well.
  EXPECT_EQ(lint, "");
  const auto table = ParseHtml(Html(), Root());
  // The size is asserted before the loops index the table by the grid's rows; the column count is
  // asserted for each row in the same way.
  ASSERT_EQ(int(table.size()), grid->GetRowCount());
  for (int r = 0; r < grid->GetRowCount(); ++r) {
    ASSERT_EQ(int(table[std::size_t(r)].size()), grid->GetColCount()) << "row " << r;
    for (int c = 0; c < grid->GetColCount(); ++c) {
      // A heading span runs to the next block's first line, over lines without a heading.
      if (c < grid->GetFixedCols() && grid->ReportCellText(c, r).empty()) continue;
      EXPECT_EQ(table[std::size_t(r)][std::size_t(c)], AnsiToUtf8(grid->ReportCellText(c, r))) << c << "," << r;
    }
  }
  // The second half starts from a new report, so no setting of the first one carries over.
  delete report;
  report = new TTavrelReport(form);
  // The sales table: two quarters-by-year headings across (colspan 4), markup and non-ASCII keys.
  OpenGrid("SELECT Salesp, Product, Squarter, Syear, Amount AS A1, Amount AS A2, Amount AS A3, Amount AS A4, One "
           "FROM sales",
           {"2", "2", "5", "Salesp", "Product", "Squarter", "Syear", "A1", "A2", "A3", "A4", "One",
                       "Salesperson", "Product", "Quarter", "Year", "Sum", "Avg", "Min", "Max", "Sales", "sum", "avg",
                       "min", "max", "count"});
  report->SetDBTavrel(grid);
  // Puts the characters that need escaping and a non-ASCII byte, the euro sign in windows-1252,
  // into the header text as well as into the keys.
  report->SetHeaderText("<b>&\"x\" \x80");
  report->SaveToHTML(Html());
  const std::string sales = testing_support::ReadFile(Html());
  EXPECT_NE(sales.find("<th colspan=4>"), std::string::npos);
  EXPECT_NE(sales.find("&lt;b&gt;&amp;&quot;x&quot;"), std::string::npos);
  // The raw form must be absent too, which shows that the text is not also written unescaped
  // somewhere else.
  EXPECT_EQ(sales.find("<b>&"), std::string::npos);
  EXPECT_EQ(testing_support::RunCommand("xmllint --html --noout '" + Html() + "' 2>&1", &status), "");
  const auto parsed = ParseHtml(Html(), Root());
  ASSERT_EQ(int(parsed.size()), grid->GetRowCount());
  VisibleTable t = TableOf(grid);
  // Takes the grid's table description but reads the cell texts from the parsed HTML, so the SQL
  // comparison tests the exported file and not the grid.
  t.text = [&](int c, int r) { return Utf8ToAnsi(parsed[std::size_t(r)][std::size_t(c)]); };
  SqlOracle o = SalesOracle(file);
  // The lower bound keeps the comparison from passing on a nearly empty table.
  EXPECT_GT(CheckAgainstSql(t, o, CrossFieldOrder(grid)), 1000);
  bool markup = false, euro = false, emile = false;
  for (const auto& row : parsed)
    for (const auto& cell : row) {
      markup |= cell == "<b>&\"x\"";
      // The bytes E2 82 AC are the euro sign in UTF-8 and C3 89 is a capital E with acute. The
      // escape ends before "uro" because u is not a hex digit.
      euro |= cell == "\xE2\x82\xACuro";
      emile |= cell == "\xC3\x89mile";
    }
  EXPECT_TRUE(markup && euro && emile);
}

// Every collapse state that double-clicks reach on three heading columns (year, quarter,
// salesperson) and two heading rows (product category, product): each group of each level
// collapsed alone, all of them collapsed, then ExpandAll. The HTML table, spans expanded,
// has the grid's column count in every row and the grid's text in every cell; on the PDF
// pages every word stands in the cell that prints it.
TEST_F(TavrelReportTest, HtmlAndPdfCellsStayUnderTheGridsColumnsInEveryCollapseState) {
  OpenGrid("SELECT Syear, Squarter, Salesp, substr(Product, 1, 1) AS Category, Product, Amount FROM ECTSALES",
           {"3", "2", "1", "Syear", "Squarter", "Salesp", "Category", "Product", "Amount", "Year", "Quarter",
            "Salesp", "Category", "Product", "Amount", "sum"});
  grid->SetFPDigits(0);
  report->SetDBTavrel(grid);
  const int fr = grid->GetFixedRows(), fc = grid->GetFixedCols();
  // The columns and rows that the label search and the final counts below refer to depend on these
  // two sizes.
  ASSERT_EQ(fr, 3);
  ASSERT_EQ(fc, 3);

  // A failed ASSERT inside a lambda leaves the lambda and not the test, so the remaining states
  // are still checked.
  auto checkHtml = [&](const std::string& state) {
    report->SaveToHTML(Html());
    const auto table = ParseHtml(Html(), Root());
    ASSERT_EQ(int(table.size()), grid->GetRowCount()) << state;
    for (int r = 0; r < grid->GetRowCount(); ++r) {
      const auto& row = table[std::size_t(r)];
      ASSERT_EQ(int(row.size()), grid->GetColCount()) << state << ", row " << r;
      for (int c = 0; c < grid->GetColCount(); ++c)
        EXPECT_EQ(row[std::size_t(c)], AnsiToUtf8(grid->ReportCellText(c, r))) << state << ", cell " << c << "," << r;
    }
  };
  // The report's bands: A4 (794 x 1123 units), margins 0/10, header and footer 24.
  auto bands = [](const std::vector<int>& sizes, int usable) {
    // Fills a band until the next item would overflow it. With 784 usable units and three columns
    // of 300, the third would make 900, so the bands are 0-1 and 2-2. The i > start condition lets
    // an item wider than the page stand alone instead of producing an empty band.
    std::vector<std::pair<int, int>> out;
    int start = 0, sum = 0;
    for (int i = 0; i < int(sizes.size()); ++i) {
      if (i > start && sum + sizes[std::size_t(i)] > usable) {
        out.push_back({start, i - 1});
        start = i;
        sum = 0;
      }
      sum += sizes[std::size_t(i)];
    }
    out.push_back({start, int(sizes.size()) - 1});
    return out;
  };
  auto checkPdf = [&](const std::string& state) {
    const auto words = PdfWords(PrintPdf(), Root());
    std::vector<int> widths, heights;
    for (int c = 0; c < grid->GetColCount(); ++c) widths.push_back(grid->GetColWidths(c));
    for (int r = 0; r < grid->GetRowCount(); ++r) heights.push_back(grid->GetRowHeights(r));
    // Usable space: 784 units across and 1065 down.
    const auto colBands = bands(widths, 794 - 10), rowBands = bands(heights, 1123 - 24 - 24 - 10);
    // Marks the words found in some cell, so that whatever is left over can be reported at the
    // end.
    std::vector<bool> used(words.size());
    int page = 0;
    // Column bands run inside row bands, the order in which the report numbers its pages.
    for (const auto& rb : rowBands)
      for (const auto& cb : colBands) {
        ++page;
        // y moves on by the height of the current row before r is incremented. The other way round
        // it would add the next row's height and shift every cell below. The column loop follows
        // the same rule.
        for (int r = rb.first, y = 24; r <= rb.second; y += heights[std::size_t(r)], ++r)
          for (int c = cb.first, x = 0; c <= cb.second; x += widths[std::size_t(c)], ++c) {
            // The words whose centre lies in the cell, left to right.
            std::vector<std::pair<double, std::string>> in;
            for (std::size_t i = 0; i < words.size(); ++i) {
              const auto& w = words[i];
              // Dividing by 0.75 turns points back into report units.
              const double cx = (w.xMin + w.xMax) / 2 / 0.75, cy = (w.yMin + w.yMax) / 2 / 0.75;
              // The right and lower edges are excluded, so a word centred exactly on a boundary
              // belongs to one cell and not to two.
              if (w.page != page || cx < x || cx >= x + widths[std::size_t(c)] || cy < y ||
                  cy >= y + heights[std::size_t(r)])
                continue;
              in.push_back({w.xMin, w.text});
              used[i] = true;
            }
            // Sorts by left edge, because pdftotext need not list the words in reading order.
            std::sort(in.begin(), in.end());
            std::string text;
            for (const auto& [at, word] : in) text += (text.empty() ? "" : " ") + word;
            EXPECT_EQ(text, grid->PrintCellText(c, r)) << state << ", page " << page << ", cell " << c << "," << r;
          }
      }
    // The number of pages the bands predict must match a fresh print, which catches extra pages
    // that hold no cell.
    EXPECT_EQ(page, PdfPages(PrintPdf())) << state;
    // Outside the cells, the words that may appear are the page labels and the three words of the
    // header text. rfind with position 0 is a prefix test.
    for (std::size_t i = 0; i < words.size(); ++i)
      if (!used[i] && words[i].text.rfind("Page:", 0) != 0 && words[i].text != "Sales" && words[i].text != "by" &&
          words[i].text != "quarter")
        ADD_FAILURE() << state << ": a word outside every cell: " << words[i].text << " on page " << words[i].page;
  };
  auto check = [&](const std::string& state) {
    SCOPED_TRACE(state);
    checkHtml(state);
    checkPdf(state);
  };
  // Double-clicks the visible cell of a group label (made visible first).
  auto doubleClick = [&](int col, int row) {
    // A body cell is scrolled into view two lines below the first scrolling one where possible.
    // The lower limit keeps the fixed headings out of the scroll position.
    if (row >= fr) grid->SetTopRow(std::max(fr, row - 2));
    if (col >= fc) grid->SetLeftCol(std::max(fc, col - 2));
    const TRect r = grid->CellRect(col, row);
    // An empty rectangle means the cell is not visible; the assertion leaves the lambda before a
    // click can land on some other cell.
    ASSERT_LT(r.left, r.right) << "cell " << col << "," << row << " is off the screen";
    D().DoubleClick(grid->GetHandle(), r.left + 20, r.top + 5);
  };
  // The collapsible labels of the full layout: (column, row) of every "_X" heading cell.
  struct Label {
    // True for a label in the heading columns, whose collapse removes rows; false for one in the
    // heading rows, whose collapse removes columns.
    bool vertical;
    int col, row;
    std::string text;
  };
  std::vector<Label> labels;
  for (int c = 0; c < grid->GetCrossCols(); ++c)
    for (int r = fr; r < grid->GetRowCount(); ++r)
      if (grid->Core()->CellKind(c, r).rfind("_X", 0) == 0) labels.push_back({true, c, r, grid->Core()->CellKind(c, r)});
  for (int r = 0; r < grid->GetCrossRows(); ++r)
    for (int c = fc; c < grid->GetColCount(); ++c)
      if (grid->Core()->CellKind(c, r).rfind("_X", 0) == 0) labels.push_back({false, c, r, grid->Core()->CellKind(c, r)});
  // 3 years, 4 quarters in each of the 3 years, and 4 categories. The innermost fields,
  // salesperson and product, have no collapsible labels.
  ASSERT_EQ(labels.size(), 3u + 12u + 4u);  // years, quarters, categories

  check("full table");
  for (const Label& l : labels) {
    // The stored positions belong to the full layout, so it has to be restored before the next
    // label is clicked.
    grid->ExpandAll();
    const int before = l.vertical ? grid->GetRowCount() : grid->GetColCount();
    doubleClick(l.col, l.row);
    // Without this check a click that did nothing would pass, since the unchanged table is
    // consistent too.
    ASSERT_LT(l.vertical ? grid->GetRowCount() : grid->GetColCount(), before) << l.text << " did not collapse";
    check(l.text + (l.vertical ? " at row " + std::to_string(l.row) : " at column " + std::to_string(l.col)) +
          " collapsed");
  }
  // All collapsed: the deeper level first, each label found anew among the visible lines.
  grid->ExpandAll();
  // Quarters (column 1) come before years (column 0), because collapsing a year hides its quarter
  // labels and they could no longer be clicked.
  for (int level : {1, 0}) {
    // Each collapse moves the rows below it, so the scan starts again from the top after every
    // click and ends when a full pass finds no collapsible label.
    for (bool more = true; more;) {
      more = false;
      // CellKind wants the logical row, while the click needs the visible one; once groups are
      // collapsed the two differ.
      for (int r = fr; r < grid->GetRowCount() && !more; ++r)
        if (grid->Core()->CellKind(level, grid->LogicalRow(r)).rfind("_X", 0) == 0) {
          doubleClick(level, r);
          more = true;
        }
    }
  }
  // The same for the columns. One heading row is enough, as the category in row 0 is the only
  // collapsible level across.
  for (bool more = true; more;) {
    more = false;
    for (int c = fc; c < grid->GetColCount() && !more; ++c)
      if (grid->Core()->CellKind(grid->LogicalCol(c), 0).rfind("_X", 0) == 0) {
        doubleClick(c, 0);
        more = true;
      }
  }
  // 3 + 3 + 1 = 7 rows, and below 3 + 4 + 1 = 8 columns.
  EXPECT_EQ(grid->GetRowCount(), fr + 3 + 1);  // three year subtotals and the total
  EXPECT_EQ(grid->GetColCount(), fc + 4 + 1);  // four category subtotals and the total
  check("all collapsed");
  grid->ExpandAll();
  check("ExpandAll");
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

TEST_F(TavrelReportTest, PrintXCellTextsAreTheSameInHtmlAndPdf) {
  Titanic();
  struct Texts : TObject {
    // Gives each cell a unique text without spaces, such as "c3r4", so pdftotext returns it as a
    // single word that names its own position.
    void Cell(TObject*, int col, int row, std::string& text) { text = "c" + std::to_string(col) + "r" + std::to_string(row); }
  } texts;
  report->OnPrintXCell = {&texts, &Texts::Cell};
  report->SaveToHTML(Html());
  const auto table = ParseHtml(Html(), Root());
  const auto words = PdfWords(PrintPdf(), Root());
  for (int r = 0; r < grid->GetRowCount(); ++r)
    for (int c = 0; c < grid->GetColCount(); ++c) {
      const std::string text = "c" + std::to_string(c) + "r" + std::to_string(r);
      // Exactly one hit means the handler's text was printed and that no cell was drawn twice or
      // left out.
      EXPECT_EQ(Find(words, text).size(), 1u) << text;
      // In HTML a spanned heading cell shows the text of the span's first cell.
      if (c >= grid->GetFixedCols()) {
        EXPECT_EQ(table[std::size_t(r)][std::size_t(c)], text);
      }
    }
}

TEST_F(TavrelReportTest, HeaderFooterAndLogosWhereTheyBelong) {
  Titanic();
  // Makes a 40 by 20 image of one plain colour, so a single pixel tells whether the logo covers a
  // point. The form owns the image.
  auto logo = [&](TColor color) {
    auto* image = new TImage(form);
    auto* b = new TBitmap();
    b->SetWidth(40);
    b->SetHeight(20);
    b->GetCanvas()->GetBrush()->SetColor(color);
    b->GetCanvas()->FillRect(TRect{0, 0, 40, 20});
    image->GetPicture()->SetGraphic(b);
    // The bitmap can go at once because the picture keeps its own copy.
    delete b;
    return image;
  };
  TImage* head = logo(clRed);
  TImage* foot = logo(clBlue);
  report->SetHeaderHeight(60);
  report->SetTopMargin(10);
  report->SetLeftMargin(20);
  report->SetHeaderAlign(taCenter);
  report->SetHeaderLogo(head);
  report->SetHeaderLogoPos(lpAfterText);
  report->SetHeaderLogoWidth(160);
  report->SetFooterLogo(foot);
  report->SetFooterLogoPos(lpBeforeText);
  report->SetFooterLogoWidth(50);
  report->SetFooterText("Footnote");
  const std::string pdf = PrintPdf();
  const auto words = PdfWords(pdf, Root());
  const Raster page = Render(pdf, 1, Root());
  // Header logo after the text: 794 - 10 - 160 .. 794 - 10 across, 10 .. 70 down, centred.
  const int hx = 794 - 10 - 160 + (160 - 40) / 2, hy = 10 + (60 - 20) / 2;
  // Probes the logo's centre, then 3 pixels to the left of it and 3 past its right edge. The last
  // two would be red if the image were stretched over its 160 units.
  EXPECT_EQ(page.Pixel(hx + 20, hy + 10), 0xFF0000u);
  EXPECT_NE(page.Pixel(hx - 3, hy + 10), 0xFF0000u);
  EXPECT_NE(page.Pixel(hx + 43, hy + 10), 0xFF0000u);
  // Footer logo before the text: from LeftMargin, 50 across, FooterHeight down.
  const int fy = 1123 - 10 - 24;
  // The 40-wide logo is centred in 50 by 24: 5 units in from the left margin and 2 down from the
  // footer's top at 1089. The probe is its centre, (45, 1101).
  EXPECT_EQ(page.Pixel(20 + 5 + 20, fy + 2 + 10), 0x0000FFu);
  // The header text centred between the margins and the logo's reserve; the footer text after
  // the footer logo.
  auto header = Find(words, "Sales");
  ASSERT_EQ(header.size(), 1u);
  EXPECT_GT(header[0].xMin, 200 * 0.75);
  EXPECT_GT(header[0].yMin, 10 * 0.75);
  EXPECT_LT(header[0].yMax, 70 * 0.75);
  auto footer = Find(words, "Footnote");
  ASSERT_EQ(footer.size(), 1u);
  // The text starts right after the logo's reserved width: 70 units, or 52.5 points.
  EXPECT_NEAR(footer[0].xMin, (20 + 50) * 0.75, 1.5);
  EXPECT_GT(footer[0].yMin, fy * 0.75);
  // A logo freed before the report: the reference goes, the pages still build.
  delete head;
  EXPECT_EQ(report->GetHeaderLogo(), nullptr);
  report->BuildPages();
  EXPECT_EQ(PressfoldPrinter()->GetPageCount(), 1);
}

TEST_F(TavrelReportTest, HeightsBelow24AreKeptOutAndNoRoomIsRefused) {
  Titanic();
  report->SetHeaderHeight(30);
  // Empties the message log, so the later comparison sees the messages of the calls that follow
  // and nothing older.
  win::MessageBoxLog().clear();
  report->SetHeaderHeight(23);
  // A refused height leaves the previous value in place: the 30 set above here, and the initial 24
  // for the footer.
  EXPECT_EQ(report->GetHeaderHeight(), 30);
  report->SetFooterHeight(10);
  EXPECT_EQ(report->GetFooterHeight(), 24);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Minimum HeaderHeight should be larger then 24",
                                                  "Minimum FooterHeight should be larger then 24"}));
  // 400 + 400 is more than the page's 794 units, which leaves no width for the table.
  report->SetLeftMargin(400);
  report->SetRightMargin(400);
  win::MessageBoxLog().clear();
  report->BuildPages();
  EXPECT_EQ(PressfoldPrinter()->GetPageCount(), 0);
  EXPECT_EQ(Messages().size(), 1u);
  // Refusing to build must not leave the grid deactivated.
  EXPECT_TRUE(grid->GetActive());
  // A report without a grid: both calls give one message each, and the export must not create a
  // file.
  auto* empty = new TTavrelReport(form);
  win::MessageBoxLog().clear();
  empty->BuildPages();
  empty->SaveToHTML(Html());
  EXPECT_EQ(Messages(), (std::vector<std::string>{"DBTavrel property is empty", "DBTavrel property is empty"}));
  EXPECT_FALSE(std::filesystem::exists(Html()));
  delete empty;
}

// A negative margin is refused like margins that leave no room: no pages, the same box.
TEST_F(TavrelReportTest, NegativeMarginsAreRefusedWithTheNoRoomMessage) {
  Titanic();
  struct Case {
    const char* name;
    // A pointer to the setter, so one loop can drive all four margins. INT_MIN is among the values
    // because subtracting it from the page size would overflow an int.
    void (TTavrelReport::*set)(int);
    int value;
  } cases[] = {{"LeftMargin", &TTavrelReport::SetLeftMargin, -5000},
               {"RightMargin", &TTavrelReport::SetRightMargin, -1},
               {"TopMargin", &TTavrelReport::SetTopMargin, -20},
               {"BottomMargin", &TTavrelReport::SetBottomMargin, -5000},
               {"LeftMargin", &TTavrelReport::SetLeftMargin, INT_MIN}};
  for (const Case& c : cases) {
    // A new report per case keeps the bad margin of one case out of the next.
    auto* r = new TTavrelReport(form);
    r->SetDBTavrel(grid);
    (r->*c.set)(c.value);
    // Cleared after the setter has run, so the message expected below must come from BuildPages.
    win::MessageBoxLog().clear();
    r->BuildPages();
    EXPECT_EQ(PressfoldPrinter()->GetPageCount(), 0) << c.name << " " << c.value;
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The margins, header and footer leave no room for the table on the page"}))
        << c.name << " " << c.value;
    delete r;
  }
  report->BuildPages();  // the good margins still give pages
  EXPECT_EQ(PressfoldPrinter()->GetPageCount(), 1);
}

TEST_F(TavrelReportTest, AnOversizedColumnGetsABandOfItsOwn) {
  Titanic();
  grid->SetColWidths(0, 900);  // wider than the usable 784 units
  // The rows above it fit in the first row band and this one fills a band alone, which is why page
  // 2-1 exists. In the same way the 900-unit column stands alone and the rest begins on page 1-2.
  grid->SetRowHeights(grid->GetFixedRows(), 1200);  // taller than a page
  const std::string pdf = PrintPdf();
  const int pages = PdfPages(pdf);
  EXPECT_EQ(pages, PressfoldPrinter()->GetPageCount());
  const auto words = PdfWords(pdf, Root());
  // Every page is a real page with its label; no empty band.
  for (int p = 1; p <= pages; ++p) {
    // Looks for a label on each page by its number, so a blank page is reported with its position.
    bool labelled = false;
    for (const auto& w : words) labelled |= w.page == p && w.text.rfind("Page:", 0) == 0;
    EXPECT_TRUE(labelled) << "page " << p;
  }
  EXPECT_EQ(Find(words, "Page:1-1").size(), 1u);
  EXPECT_EQ(Find(words, "Page:1-2").size(), 1u);
  EXPECT_EQ(Find(words, "Page:2-1").size(), 1u);
}

TEST_F(TavrelReportTest, AFailedHtmlWriteKeepsTheOldFile) {
  Titanic();
  testing_support::WriteFile(Html(), "old contents");
  struct Failing : TObject {
    int calls = 0;
    void Cell(TObject*, int, int, std::string& text) {
      // Fails midway, after 19 cells have already been produced, so a writer that had opened the
      // target file directly would have destroyed its contents by then.
      if (++calls == 20) throw EInOutError("disk full", 101);
      text = "x";
    }
  } failing;
  report->OnPrintXCell = {&failing, &Failing::Cell};
  EXPECT_THROW(report->SaveToHTML(Html()), EInOutError);
  // The exception reaches the caller and the old file is intact, so the target may be replaced
  // only once the whole table has been written.
  EXPECT_EQ(testing_support::ReadFile(Html()), "old contents");
  report->OnPrintXCell = nullptr;
  // A folder that does not exist is an error; the export must not create it.
  EXPECT_THROW(report->SaveToHTML(Root() + "/no such folder/table.html"), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(Root() + "/no such folder"));
  // After both failures a normal export still works and does replace the file.
  report->SaveToHTML(Html());
  EXPECT_NE(testing_support::ReadFile(Html()), "old contents");
}

TEST_F(TavrelReportTest, ReportsDestroyedOutOfOrderLeaveTheRightPrintEvent) {
  Titanic();
  delete report;  // the fixture's report: the test makes its own
  report = nullptr;
  // Read after the fixture's report is gone, so this is the handler that must be back once every
  // report is destroyed.
  const TNotifyEvent original = PressfoldPrinter()->OnPrint;
  report = new TTavrelReport(form);
  auto* a = new TTavrelReport(form);
  auto* b = new TTavrelReport(form);
  b->SetDBTavrel(grid);
  b->SetHeaderText("Report B");
  delete a;  // out of creation order
  // The newest report keeps the event when an older one below it is destroyed.
  EXPECT_EQ(PressfoldPrinter()->OnPrint, (TNotifyEvent{b, &TTavrelReport::PrintEvent}));
  b->BuildPages();
  b->Preview();
  TPrintPreview* preview = PressfoldPrinter()->GetPreviewForm();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetPageCount(), 1);
  const std::string shot = Root() + "/preview.png";
  // Paints the window now, so the screenshot does not depend on a pending paint message.
  preview->Update();
  EXPECT_TRUE(D().SaveWindowPng(preview->GetHandle(), shot));
  const std::string before = Printer()->GetFileName();
  // Prints through the preview's own button, so the job reaches the report by way of the print
  // event and not by a direct call.
  ClickOn(dynamic_cast<TControl*>(preview->FindComponent("PrintButton")));
  D().RunUntilIdle();
  EXPECT_NE(Printer()->GetFileName(), before);
  // The file name carries the header text, which shows that report b did the printing.
  EXPECT_NE(Printer()->GetFileName().find("Report B"), std::string::npos) << Printer()->GetFileName();
  delete b;
  // The event falls back past the destroyed report a to the one still alive; restoring what b
  // found when it was created would leave a dangling handler.
  EXPECT_EQ(PressfoldPrinter()->OnPrint, (TNotifyEvent{report, &TTavrelReport::PrintEvent}));
  delete report;
  report = nullptr;
  EXPECT_TRUE(PressfoldPrinter()->OnPrint == original) << "the handler before the fixture's report";
}

namespace {
// Runs an action on the first message that Print's message loop handles.
struct DuringPrint : TObject {
  // Runs once; an empty action makes Message do nothing.
  std::function<void()> action;
  void Message(TMsg&, bool&) {
    if (!action) return;
    // The action is moved out and the member cleared before the call, because the action may
    // itself enter a message loop and arrive here again. The local copy also keeps the callable
    // alive while it runs. The explicit null is needed since a moved-from std::function need not
    // be empty.
    auto a = std::move(action);
    action = nullptr;
    a();
  }
};
}  // namespace

TEST_F(TavrelReportTest, PrintRefusesReentryAndStopsWhenTheReportIsFreed) {
  Titanic();
  report->BuildPages();
  DuringPrint during;
  Application->OnMessage = {&during, &DuringPrint::Message};
  // Runs while the outer Print is working. Both calls must be refused, with one message box each.
  during.action = [&] {
    report->Print();
    report->BuildPages();
  };
  win::MessageBoxLog().clear();
  // Posted, not sent: the message waits in the queue until the loop inside Print takes it, which
  // is what puts the action in the middle of the job.
  PostMessage(form->GetHandle(), WM_USER + 77, 0, 0);
  const std::string before = Printer()->GetFileName();
  report->Print();
  EXPECT_EQ(Messages().size(), 2u) << ::testing::PrintToString(Messages());
  // The outer job still finishes with a new file, and the refused BuildPages has left the built
  // page in place.
  EXPECT_NE(Printer()->GetFileName(), before);
  EXPECT_EQ(PressfoldPrinter()->GetPageCount(), 1);
  // Freed while printing: the job is dropped.
  during.action = [&] {
    delete report;
    report = nullptr;
    delete grid;
  };
  PostMessage(form->GetHandle(), WM_USER + 77, 0, 0);
  const std::string last = Printer()->GetFileName();
  // A separate copy of the pointer, because the action sets the member to null. After Print
  // returns it points to a destroyed object and must not be used.
  TTavrelReport* r = report;
  r->Print();
  // Confirms that the action really ran during the print.
  EXPECT_EQ(report, nullptr);
  EXPECT_EQ(Printer()->GetFileName(), last);
  // Dropping the job must also leave both printers idle, or a later print would be refused.
  EXPECT_FALSE(Printer()->GetPrinting());
  EXPECT_FALSE(PressfoldPrinter()->GetPrintingPages());
  // The handler is a local object, so it is unhooked before it goes out of scope.
  Application->OnMessage = nullptr;
}
