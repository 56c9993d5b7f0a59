// The demonstration program's forms driven headless: the sample table made by the setup
// step, the table form's grid and buttons, the query form's examples and Go checked against
// sqlite3 running the same SQL, the error box of mismatched counts and the save dialog.
#include "../../grid/tests/TavrelTestSupport.h"

#include <crosstab/Tavrelreport.h>
#include <pressfold/Pressfold.h>
#include <tavreldemo/TavrelDemoForms.h>
#include <rtl/Strings.h>
#include <vcl/ComboBox.h>
#include <vcl/Preview.h>
#include <vcl/Printers.h>
#include <vcl/StdCtrls.h>
#include <testing/PrivateCupsd.h>

#include <testing/DialogRules.h>

#include <filesystem>
#include <fstream>

using namespace tavrel_test;

namespace {

class TavrelDemo : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    win::MessageBoxLog().clear();
  }
  // Makes the sample table as the setup does, under the test's settings root.
  void MakeSample() {
    int status = 0;
    const std::string out = testing_support::RunCommand(
        "bash '" PROJECT_SOURCE_DIR "/scripts/setup.d/tavrel-sample.sh' '" PROJECT_SOURCE_DIR "' 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    db = Root() + "/settings/data/dbdemos/database.sqlite";
    if (!std::filesystem::exists(db)) db = std::string(getenv("COLLECTION_SETTINGS_ROOT")) + "/data/dbdemos/database.sqlite";
    ASSERT_TRUE(std::filesystem::exists(db)) << db;
  }
  void Create() {
    CreateTavrelDemoForms();
    MainForm->Show();  // what Application->Run does first
    for (TDBTavrel* g : {TCrossTabForm->DBTavrel1, TCrossSQLForm->DBTavrel1}) {
      g->SetNullCaption("-");
      g->SetFPDigits(4);
    }
  }
  TButton* Button(TForm* form, const char* name) {
    auto* b = dynamic_cast<TButton*>(form->FindComponent(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  // The dialog form on the screen that has a control of this name.
  static TCustomForm* DialogWith(const char* control) {
    for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
      if (Screen->GetCustomForms(i)->FindComponent(control)) return Screen->GetCustomForms(i);
    return nullptr;
  }
  std::string db;
  // The heading texts the grid cuts: each label wider than its column, group labels counted
  // with their 14-pixel glyph.
  static std::string CutHeadings(TDBTavrel* grid) {
    TCanvas* canvas = grid->GetCanvas();
    canvas->GetFont()->Assign(grid->GetFont());
    const bool glyphs = grid->GetTavrelOptions().Contains(goTavrelShrinkExpand);
    std::string cut;
    for (int c = 0; c < grid->GetColCount(); ++c) {
      const int rows = c < grid->GetFixedCols() ? grid->GetRowCount() : grid->GetFixedRows();
      for (int r = 0; r < rows; ++r) {
        const std::string code = grid->Core()->CellKind(grid->LogicalCol(c), grid->LogicalRow(r));
        const bool group = code.size() > 2 && code[0] == '_' && (code[1] == 'X' || code[1] == 'S');
        const std::string text = grid->ReportCellText(c, r);
        if (canvas->TextWidth(text) + 4 + (group && glyphs ? 14 : 0) > grid->GetColWidths(c))
          cut += text + " in column " + std::to_string(c) + ", row " + std::to_string(r) + " (" +
                 std::to_string(grid->GetColWidths(c)) + ")\n";
      }
    }
    return cut;
  }
};

}  // namespace

TEST_F(TavrelDemo, WithoutTheSampleTableTheProgramStartsAndSaysWhatIsMissing) {
  Create();
  ASSERT_NE(MainForm, nullptr);
  EXPECT_EQ(Application->GetMainForm(), MainForm);
  EXPECT_FALSE(TCrossTabForm->DBTavrel1->GetActive());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("ECTSALES.DB"), std::string::npos) << Messages()[0];
  EXPECT_NE(Messages()[0].find("DBDEMOS"), std::string::npos) << Messages()[0];
  EXPECT_EQ(MainForm->GetCaption(), "MainForm");
  EXPECT_EQ(MainForm->tcrosstabdemo->GetCaption(), "TDBTavrel Demo Link with TTable");
}

TEST_F(TavrelDemo, TheTableFormShowsTheSampleTableAndItsButtonsWork) {
  MakeSample();
  Create();
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  ClickOn(MainForm->tcrosstabdemo);
  D().RunUntilIdle();
  EXPECT_TRUE(TCrossTabForm->GetVisible());
  TDBTavrel* grid = TCrossTabForm->DBTavrel1;
  ASSERT_TRUE(grid->GetActive());
  EXPECT_EQ(grid->GetCrossCols(), 3);
  SqlOracle o{db, "ECTSALES", {"SUM(Amount)"}, {}};
  EXPECT_GT(CheckAgainstSql(TableOf(grid), o, CrossFieldOrder(grid)), 300);
  TCrossTabForm->Update();
  EXPECT_TRUE(D().SaveWindowPng(TCrossTabForm->GetHandle(), Root() + "/tableform.png"));
  // Headings off and on.
  const int fixedRows = grid->GetFixedRows();
  ClickOn(TCrossTabForm->heading);
  EXPECT_EQ(TCrossTabForm->heading->GetCaption(), "Enable headings");
  EXPECT_TRUE(grid->GetActive());
  EXPECT_EQ(grid->GetFixedRows(), fixedRows - 1);
  EXPECT_GT(CheckAgainstSql(TableOf(grid), o, CrossFieldOrder(grid)), 300);
  ClickOn(TCrossTabForm->heading);
  EXPECT_EQ(TCrossTabForm->heading->GetCaption(), "Disable headings");
  EXPECT_EQ(grid->GetFixedRows(), fixedRows);
  // Dragging off and on.
  ClickOn(TCrossTabForm->dragging);
  EXPECT_EQ(TCrossTabForm->dragging->GetCaption(), "Enable dragging");
  EXPECT_FALSE(grid->GetTavrelOptions().Contains(goTavrelRunTimeDragging));
  ClickOn(TCrossTabForm->dragging);
  EXPECT_EQ(TCrossTabForm->dragging->GetCaption(), "Disable dragging");
  EXPECT_TRUE(grid->GetTavrelOptions().Contains(goTavrelRunTimeDragging));
  // Expand All after collapsing the first year.
  int label = -1;
  for (int r = grid->GetFixedRows(); r < grid->GetRowCount() && label < 0; ++r)
    if (grid->Core()->CellKind(0, r) == "_X1994") label = r;
  ASSERT_GT(label, 0);
  grid->ShrinkExpandGroup(0, label, 0);
  EXPECT_LT(grid->GetRowCount(), grid->Core()->GetRowCount());
  ClickOn(Button(TCrossTabForm, "exapandallB"));
  EXPECT_EQ(grid->GetRowCount(), grid->Core()->GetRowCount());
  // Print and preview go through the report; Print says where the PDF went.
  const std::string before = Printer()->GetFileName();
  win::MessageBoxLog().clear();
  ClickOn(Button(TCrossTabForm, "printB"));
  EXPECT_NE(Printer()->GetFileName(), before);
  EXPECT_NE(Printer()->GetFileName().find("ECTSALES"), std::string::npos);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"The report was printed to " + Printer()->GetFileName()}));
  ClickOn(Button(TCrossTabForm, "previewB"));
  D().RunUntilIdle();
  TPrintPreview* preview = PressfoldPrinter()->GetPreviewForm();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetPageCount(), PressfoldPrinter()->GetPageCount());
  EXPECT_GE(preview->GetPageCount(), 2);
  // The label counts every page from the first one shown.
  auto* pageLabel = dynamic_cast<TLabel*>(preview->FindComponent("PageLabel"));
  ASSERT_NE(pageLabel, nullptr);
  const std::string of = " of " + std::to_string(preview->GetPageCount());
  EXPECT_EQ(pageLabel->GetCaption(), "Page 1" + of);
  ClickOn(dynamic_cast<TControl*>(preview->FindComponent("NextButton")));
  EXPECT_EQ(pageLabel->GetCaption(), "Page 2" + of);
  ClickOn(dynamic_cast<TControl*>(preview->FindComponent("LastButton")));
  EXPECT_EQ(pageLabel->GetCaption(), "Page " + std::to_string(preview->GetPageCount()) + of);
  preview->Update();
  if (const char* keep = std::getenv("TAVREL_SHOTS")) {
    D().SaveWindowPng(preview->GetHandle(), std::string(keep) + "/preview.png");
    D().SaveWindowPng(TCrossTabForm->GetHandle(), std::string(keep) + "/tableform.png");
    std::filesystem::copy_file(Printer()->GetFileName(), std::string(keep) + "/table.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// Each form's accelerators lead to one control, and Escape closes it as its Close button does:
// the two demonstration windows, then the main window.
TEST_F(TavrelDemo, EscapeClosesEachFormAndItsAcceleratorsAreUnique) {
  MakeSample();
  Create();
  const struct {
    TButton* opener;
    TForm* form;
  } windows[] = {{MainForm->tcrosstabdemo, TCrossTabForm}, {MainForm->tcrosssqldemo, TCrossSQLForm}, {nullptr, MainForm}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.form->GetName());
    if (w.opener) ClickOn(w.opener);
    D().RunUntilIdle();
    ASSERT_TRUE(w.form->GetVisible());
    EXPECT_EQ(testing_support::DuplicateAccelerators(w.form), "");
    EXPECT_FALSE(testing_support::CloseOrCancelButtons(w.form).empty());
    D().Key(VK_ESCAPE);
    D().RunUntilIdle();
    // Closing the main window ends the program; the others hide.
    if (w.form == MainForm) EXPECT_TRUE(Application->GetTerminated());
    else EXPECT_FALSE(w.form->GetVisible());
  }
}

// Every caption of the three forms and every heading of the table form's grid shows whole (the
// salespeople's names, "Squarter" and "Disable dragging" were cut).
TEST_F(TavrelDemo, CaptionsAndHeadingsShowWhole) {
  MakeSample();
  Create();
  ClickOn(MainForm->tcrosstabdemo);
  D().RunUntilIdle();
  for (TForm* form : {static_cast<TForm*>(MainForm), static_cast<TForm*>(TCrossTabForm),
                      static_cast<TForm*>(TCrossSQLForm)})
    EXPECT_EQ(testing_support::CutCaptions(form), "") << form->GetName();
  TDBTavrel* grid = TCrossTabForm->DBTavrel1;
  ASSERT_TRUE(grid->GetActive());
  EXPECT_EQ(CutHeadings(grid), "");
}

// After Product is dragged onto the left headings, the salespeople's names are group labels
// drawn after their glyph, and still show whole.
TEST_F(TavrelDemo, HeadingsShowWholeAfterAFieldIsDragged) {
  MakeSample();
  Create();
  ClickOn(MainForm->tcrosstabdemo);
  D().RunUntilIdle();
  TDBTavrel* grid = TCrossTabForm->DBTavrel1;
  ASSERT_TRUE(grid->GetActive());
  const TRect from = grid->CellRect(grid->GetFixedCols() + 1, 0);
  const TRect to = grid->CellRect(grid->GetFixedCols() - 1, grid->GetFixedRows() + 1);
  D().Drag(grid->GetHandle(), POINT{from.left + 10, from.top + 5}, POINT{to.right - 5, to.top + 5});
  D().RunUntilIdle();
  ASSERT_EQ(grid->GetCrossCols(), 4);
  EXPECT_EQ(CutHeadings(grid), "");
}

// The printed table keeps a left margin of at least 5 mm (its left edge lay on the paper's).
TEST_F(TavrelDemo, ThePrintedTableHasALeftMargin) {
  MakeSample();
  Create();
  ClickOn(MainForm->tcrosstabdemo);
  D().RunUntilIdle();
  ClickOn(Button(TCrossTabForm, "printB"));
  const std::string pdf = Printer()->GetFileName();
  int status = 0;
  const std::string out = testing_support::RunCommand(
      "pdftoppm -r 72 -gray -f 1 -l 1 '" + pdf + "' '" + Root() + "/page' 2>&1", &status);
  ASSERT_EQ(status, 0) << "pdftoppm (Debian package poppler-utils): " << out;
  std::string pgm;
  for (const auto& e : std::filesystem::directory_iterator(Root()))
    if (e.path().extension() == ".pgm") pgm = e.path().string();
  ASSERT_FALSE(pgm.empty());
  // A binary grey map: "P5", width, height, maximum, then one byte per pixel.
  std::ifstream in(pgm, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  ASSERT_EQ(magic, "P5");
  std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height));
  in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
  int left = width, right = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0) << "an empty page";
  EXPECT_GE(left, 14) << "points from the paper's left edge";
  EXPECT_LE(right, width - 7) << "points from the paper's right edge";
}

// PrinterSetup runs the printer-setup dialog (orientation and paper), not the print dialog;
// the paper chosen there is the paper of the next printed report.
TEST_F(TavrelDemo, PrinterSetupRunsThePrinterSetupDialogAndItsPaperIsPrinted) {
  MakeSample();
  Create();
  ClickOn(MainForm->tcrosstabdemo);
  D().RunUntilIdle();
  std::string caption;
  WhenIdle([&] {
    TCustomForm* dialog = DialogWith("PaperCombo");
    ASSERT_NE(dialog, nullptr) << "no printer-setup dialog";
    caption = dialog->GetCaption();
    auto* paper = static_cast<TComboBox*>(dialog->FindComponent("PaperCombo"));
    paper->SetItemIndex(paper->GetItems()->IndexOf("Letter"));
    D().Key(VK_RETURN);
  });
  ClickOn(Button(TCrossTabForm, "PrinterSetup"));
  EXPECT_EQ(caption, "Print Setup");
  EXPECT_EQ(Printer()->GetPaperName(), "Letter");
  ClickOn(Button(TCrossTabForm, "printB"));
  int status = 0;
  const std::string info = testing_support::RunCommand("pdfinfo '" + Printer()->GetFileName() + "'", &status);
  EXPECT_EQ(status, 0) << "pdfinfo (Debian package poppler-utils): " << info;
  EXPECT_NE(info.find("612 x 792"), std::string::npos) << info;  // Letter, in points
}

TEST_F(TavrelDemo, ExamplesAndGoEqualSqlite) {
  MakeSample();
  // The examples' queries as views, so that sqlite3 aggregates their results by key prefix.
  RunSql(Root(), db,
         "CREATE VIEW ex1(k1, k2, k3, k4, v1) AS select syear,squarter,salesp,product,sum(amount) from ectsales "
         "group by syear,squarter,salesp,product;\n"
         "CREATE VIEW ex2(k1, k2, v1, v2) AS select syear,squarter,sum(amount),avg(amount) from ectsales group by "
         "syear,squarter;\n"
         "CREATE VIEW ex3(k1, k2, k3, v1, v2, v3) AS select syear,squarter,salesp, "
         "min(amount),max(amount),count(amount) from ectsales where syear = '1995' group by "
         "syear,squarter,salesp;\n");
  Create();
  ClickOn(MainForm->tcrosssqldemo);
  TTCrossSQLForm* f = TCrossSQLForm;
  TDBTavrel* grid = f->DBTavrel1;
  struct Example {
    const char* button;
    const char* view;
    int ncols, nrows, nvals;
  } examples[] = {{"ex1", "ex1", 2, 2, 1}, {"ex2", "ex2", 1, 1, 2}, {"ex3", "ex3", 2, 1, 3}};
  for (const auto& e : examples) {
    ClickOn(Button(f, e.button));
    EXPECT_FALSE(grid->GetActive());
    EXPECT_EQ(f->ncolE->GetText(), std::to_string(e.ncols));
    ClickOn(Button(f, "go"));
    ASSERT_TRUE(grid->GetActive()) << e.button << ::testing::PrintToString(Messages());
    EXPECT_EQ(grid->GetCrossCols(), e.ncols);
    EXPECT_EQ(grid->GetCrossRows(), e.nrows);
    SqlOracle o{db, e.view, {}, {}};
    std::vector<std::string> fields;
    for (int i = 1; i <= e.ncols + e.nrows; ++i) fields.push_back("k" + std::to_string(i));
    for (int v = 1; v <= e.nvals; ++v) o.aggregates.push_back("SUM(v" + std::to_string(v) + ")");
    EXPECT_GT(CheckAgainstSql(TableOf(grid), o, fields), 10) << e.button;
  }
  EXPECT_TRUE(grid->GetTavrelOptions().Contains(goTavrelAutoColWidth));
  // The query form's totals are captioned like the table form's.
  bool subtotal = false, total = false;
  for (int r = grid->GetFixedRows(); r < grid->GetRowCount(); ++r) {
    subtotal |= grid->ReportCellText(1, r) == "Subtotal";
    total |= grid->ReportCellText(0, r) == "Total";
  }
  EXPECT_TRUE(subtotal && total);
  // The salespeople dragged between year and quarter: their group labels fit beside the
  // glyph in the automatic widths.
  ASSERT_TRUE(grid->RelayoutAfterDrag(2, 1));
  ASSERT_EQ(UpperCase(CrossFieldOrder(grid)[1]), "SALESP");
  TCanvas* canvas = grid->GetCanvas();
  canvas->GetFont()->Assign(grid->GetFont());
  int labels = 0;
  for (int r = grid->GetFixedRows(); r < grid->GetRowCount(); ++r) {
    const std::string t = grid->Core()->CellKind(1, grid->LogicalRow(r));
    if (t.size() < 3 || t[0] != '_' || (t[1] != 'X' && t[1] != 'S')) continue;
    ++labels;
    EXPECT_LE(14 + 2 + canvas->TextWidth(t.substr(2)), grid->GetColWidths(1)) << t;
  }
  EXPECT_GE(labels, 5);
  if (const char* keep = std::getenv("TAVREL_SHOTS")) {
    f->Update();
    D().SaveWindowPng(f->GetHandle(), std::string(keep) + "/queryform-dragged.png");
  }
  ClickOn(Button(f, "ex3"));
  ClickOn(Button(f, "go"));
  f->Update();
  EXPECT_TRUE(D().SaveWindowPng(f->GetHandle(), Root() + "/queryform.png"));
  if (const char* keep = std::getenv("TAVREL_SHOTS")) D().SaveWindowPng(f->GetHandle(), std::string(keep) + "/queryform.png");
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  // Example 2 shows two values per cell, the sum and the average.
  ClickOn(Button(f, "ex2"));
  ClickOn(Button(f, "go"));
  EXPECT_EQ(Split(grid->ReportCellText(grid->GetFixedCols(), grid->GetFixedRows()), ',').size(), 2u);
  ClickOn(Button(f, "clearB"));
  EXPECT_FALSE(grid->GetActive());
  EXPECT_EQ(f->Memo1->GetLines()->GetCount(), 0);
  EXPECT_EQ(f->nvalE->GetText(), "0");
}

TEST_F(TavrelDemo, MismatchedCountsShowTheErrorAndTheRebuiltSetupActivates) {
  MakeSample();
  Create();
  TTCrossSQLForm* f = TCrossSQLForm;
  f->Show();
  ClickOn(Button(f, "ex1"));
  f->nvalE->SetText("2");
  win::MessageBoxLog().clear();
  ClickOn(Button(f, "go"));
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages()[0], "Total number of new fields is not equal to the total number of old fields");
  EXPECT_EQ(win::MessageBoxLog()[0].caption, "Error");
  EXPECT_TRUE(f->DBTavrel1->GetActive());
  EXPECT_EQ(f->DBTavrel1->GetCrossCols(), 3);
  EXPECT_EQ(f->DBTavrel1->GetCrossRows(), 1);
}

// A wrong sum gives the same answer whatever an earlier Go made of the same query: the error,
// then the layout rebuilt from the query's fields (the split of the earlier Go stayed, while
// the edits showed the refused counts).
TEST_F(TavrelDemo, MismatchedCountsAfterAnEarlierGoOnTheSameQueryShowTheRebuiltSetup) {
  MakeSample();
  Create();
  TTCrossSQLForm* f = TCrossSQLForm;
  f->Show();
  const struct {
    const char* earlier;  // counts of the earlier Go, "" for none
    const char* refused;  // counts whose sum is not the query's 5 fields
  } cases[] = {{"", "2 2 2"}, {"2 2 1", "2 2 2"}, {"1 3 1", "1 1 1"}, {"3 1 1", "9 0 0"}, {"4 0 1", "2 2 2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("earlier '") + c.earlier + "', refused '" + c.refused + "'");
    ClickOn(Button(f, "ex1"));
    const auto set = [&](const char* counts) {
      const auto parts = Split(counts, ' ');
      f->ncolE->SetText(parts[0]);
      f->nrowE->SetText(parts[1]);
      f->nvalE->SetText(parts[2]);
    };
    if (*c.earlier) {
      set(c.earlier);
      win::MessageBoxLog().clear();
      ClickOn(Button(f, "go"));
      ASSERT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
      ASSERT_EQ(f->DBTavrel1->GetCrossCols(), StrToInt(Split(c.earlier, ' ')[0]));
    }
    set(c.refused);
    win::MessageBoxLog().clear();
    ClickOn(Button(f, "go"));
    ASSERT_EQ(Messages().size(), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Messages()[0], "Total number of new fields is not equal to the total number of old fields");
    EXPECT_TRUE(f->DBTavrel1->GetActive());
    EXPECT_EQ(f->DBTavrel1->GetCrossCols(), 3);
    EXPECT_EQ(f->DBTavrel1->GetCrossRows(), 1);
  }
}

TEST_F(TavrelDemo, SavedHtmlAndACancelledSaveWritesNothing) {
  MakeSample();
  Create();
  TCrossTabForm->Show();
  const std::string target = Root() + "/cross.htm";
  WhenIdle([&] {
    TCustomForm* dlg = DialogWith("FileNameEdit");
    ASSERT_NE(dlg, nullptr);
    dynamic_cast<TEdit*>(dlg->FindComponent("FileNameEdit"))->SetText(target);
    ClickOn(dynamic_cast<TControl*>(dlg->FindComponent("OKButton")));
  });
  ClickOn(Button(TCrossTabForm, "SaveHTML"));
  ASSERT_TRUE(std::filesystem::exists(target));
  EXPECT_NE(testing_support::ReadFile(target).find("<table border=1>"), std::string::npos);
  std::filesystem::remove(target);
  WhenIdle([&] {
    TCustomForm* dlg = DialogWith("CancelButton");
    ASSERT_NE(dlg, nullptr);
    ClickOn(dynamic_cast<TControl*>(dlg->FindComponent("CancelButton")));
  });
  ClickOn(Button(TCrossTabForm, "SaveHTML"));
  EXPECT_FALSE(std::filesystem::exists(target));
}

// The cross-tab report printed to a printer of the machine's printing system (a private
// cupsd whose queue writes to a file) arrives there as a PDF whose text pdftotext reads; no
// file of the program's own is written, so no box names one.
TEST_F(TavrelDemo, TheReportPrintedToThePrintingSystemArrivesAsAPdf) {
  testing_support::PrivateCupsd cups;
  ASSERT_EQ(cups.Error(), "");
  ASSERT_EQ(cups.AddQueue("Report_Laser", testing_support::kOfficeLaserPpd, true), "");
  MakeSample();
  Create();
  EXPECT_EQ(Printer()->GetPrinterName(), "Report_Laser");
  ClickOn(MainForm->tcrosstabdemo);
  D().RunUntilIdle();
  const std::string before = Printer()->GetFileName();
  win::MessageBoxLog().clear();
  ClickOn(Button(TCrossTabForm, "printB"));
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Printer()->GetFileName(), before);
  const std::string pdf = cups.WaitForJobFile("Report_Laser");
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-") << "no PDF arrived";
  int status = 0;
  const std::string text = testing_support::RunCommand("pdftotext '" + cups.OutputOf("Report_Laser") + "' -", &status);
  ASSERT_EQ(status, 0);
  // The sample's years head the columns and its companies the rows.
  EXPECT_NE(text.find("1994"), std::string::npos) << text;
  EXPECT_NE(text.find("1995"), std::string::npos) << text;
}
