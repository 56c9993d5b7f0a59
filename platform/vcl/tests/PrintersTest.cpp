// The PDF printer driven as a program prints: jobs of several pages become PDF files that the
// poppler tools read back (text with pdftotext, pixels with pdftoppm), settings come from the
// printer's ini file, and the job's title cannot steer the file out of the print folder.
#include "StdTestSupport.h"
#include <testing/TestOutput.h>

#include <gdi/Metafile.h>
#include <rtl/IniFiles.h>
#include <vcl/PdfWriter.h>
#include <vcl/Printers.h>
#include <vcl/StdExtCtrls.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunCommand;

struct Rgb {
  int r = -1, g = -1, b = -1;
};

// Renders one page of a PDF with pdftoppm at dpi and returns the colour at (x, y) of that
// rendering (read from the binary PPM it writes).
Rgb PdfPixel(const std::string& pdf, int page, int dpi, int x, int y, const std::string& work) {
  const std::string out = work + "/page";
  int status = 0;
  RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " + std::to_string(page) +
                 " -singlefile '" + pdf + "' '" + out + "' 2>&1",
             &status);
  if (status != 0) return {};
  const std::string ppm = ReadFile(out + ".ppm");
  // "P6\n<w> <h>\n255\n" then the pixels.
  int w = 0, h = 0, maxv = 0, consumed = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxv, &consumed) != 3) return {};
  const std::size_t start = std::size_t(consumed) + 1;
  const std::size_t at = start + (std::size_t(y) * w + x) * 3;
  if (x < 0 || y < 0 || x >= w || y >= h || at + 2 >= ppm.size()) return {};
  return {static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
          static_cast<unsigned char>(ppm[at + 2])};
}

// A field of pdfinfo's report ("Pages", "Title", "Page size").
std::string InfoField(const std::string& info, const std::string& name) {
  const std::size_t at = info.find(name + ":");
  if (at == std::string::npos) return {};
  std::size_t from = info.find_first_not_of(' ', at + name.size() + 1);
  std::size_t to = info.find('\n', from);
  return info.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

class PrintersTest : public StdTest {
protected:
  void SetUp() override {
    StdTest::SetUp();
    delete SetPrinter(new TPrinter);
  }
  std::string Folder() { return root_->Settings() + "/printouts"; }
};

TEST_F(PrintersTest, TwoPageJobBecomesAPdfThatPopplerReadsBack) {
  TPrinter* p = Printer();
  EXPECT_EQ(p->GetPrinters()->GetCount(), 1);
  EXPECT_EQ(p->GetPrinters()->GetStrings(0), "PDF Printer");
  EXPECT_EQ(p->GetResolution(), 300);
  EXPECT_EQ(p->GetPageWidth(), 2480);  // A4 at 300 dpi
  EXPECT_EQ(p->GetPageHeight(), 3508);
  p->SetTitle("Quarterly report");
  p->BeginDoc();
  EXPECT_TRUE(p->GetPrinting());
  EXPECT_EQ(p->GetPageNumber(), 1);
  TCanvas* c = p->GetCanvas();
  c->GetFont()->SetName("Arial");
  c->GetFont()->SetSize(12);
  EXPECT_EQ(c->GetFont()->GetHeight(), -50);  // 12 points at 300 dpi
  c->GetBrush()->SetStyle(bsClear);
  c->TextOut(300, 300, "Hello from page one");
  c->GetFont()->SetStyle(TFontStyles{fsBold});
  c->TextOut(300, 400, "Sales (net) \x80 100");
  // A red box with a black frame: 1 inch square at 1 inch, 2 inches.
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clRed);
  c->GetPen()->SetColor(clBlack);
  c->GetPen()->SetWidth(6);
  c->Rectangle(300, 600, 600, 900);
  // A blue line across the page below it.
  c->GetPen()->SetColor(clBlue);
  c->GetPen()->SetWidth(30);
  c->MoveTo(0, 1200);
  c->LineTo(2480, 1200);
  p->NewPage();
  EXPECT_EQ(p->GetPageNumber(), 2);
  // The canvas is the same object on every page, with fresh tools.
  EXPECT_EQ(p->GetCanvas(), c);
  EXPECT_EQ(c->GetBrush()->GetColor(), clWhite);
  c->TextOut(300, 300, "Second page text");
  c->GetBrush()->SetColor(clLime);
  c->Ellipse(1000, 1000, 1600, 1600);
  p->EndDoc();
  EXPECT_FALSE(p->GetPrinting());
  EXPECT_FALSE(p->GetAborted());
  ASSERT_EQ(p->GetPageCount(), 2);
  EXPECT_GT(p->GetPage(0)->RecordCount(), 5);

  const std::string file = Folder() + "/Quarterly report.pdf";
  EXPECT_EQ(p->GetFileName(), file);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(ReadFile(file).substr(0, 5), "%PDF-");
  // A copy beside the test binary, to be looked at.
  fs::copy_file(file, testing_support::TestOutputPath("printers-job.pdf"), fs::copy_options::overwrite_existing);

  int status = 0;
  const std::string info = RunCommand("pdfinfo '" + file + "'", &status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_EQ(InfoField(info, "Pages"), "2");
  EXPECT_EQ(InfoField(info, "Title"), "Quarterly report");
  EXPECT_EQ(InfoField(info, "Page size").substr(0, sizeof("595.2 x 841.92 pts") - 1), "595.2 x 841.92 pts");

  const std::string page1 = RunCommand("pdftotext -f 1 -l 1 '" + file + "' -", &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(page1.find("Hello from page one"), std::string::npos) << page1;
  // Windows-1252 text comes back as the same characters (the euro sign included).
  EXPECT_NE(page1.find("Sales (net) \xE2\x82\xAC 100"), std::string::npos) << page1;
  EXPECT_EQ(page1.find("Second page"), std::string::npos);
  const std::string page2 = RunCommand("pdftotext -f 2 -l 2 '" + file + "' -", &status);
  EXPECT_NE(page2.find("Second page text"), std::string::npos) << page2;

  // Rendered at 30 dpi a printer pixel is a tenth of a rendered one.
  const std::string work = root_->Work();
  Rgb inside = PdfPixel(file, 1, 30, 45, 75, work);
  EXPECT_GT(inside.r, 200);
  EXPECT_LT(inside.g, 50);
  EXPECT_LT(inside.b, 50);
  Rgb line = PdfPixel(file, 1, 30, 120, 120, work);
  EXPECT_LT(line.r, 50);
  EXPECT_GT(line.b, 200);
  Rgb paper = PdfPixel(file, 1, 30, 200, 200, work);
  EXPECT_GT(paper.r, 240);
  EXPECT_GT(paper.g, 240);
  Rgb ellipse = PdfPixel(file, 2, 30, 130, 130, work);
  EXPECT_LT(ellipse.r, 50);
  EXPECT_GT(ellipse.g, 200);
  Rgb outside = PdfPixel(file, 2, 30, 102, 102, work);  // the ellipse's bounding corner
  EXPECT_GT(outside.r, 240);
}

TEST_F(PrintersTest, JobStatesAndErrors) {
  TPrinter* p = Printer();
  EXPECT_THROW(p->NewPage(), EPrinter);
  EXPECT_THROW(p->EndDoc(), EPrinter);
  EXPECT_THROW(p->SetPrinterIndex(1), EPrinter);
  p->SetPrinterIndex(-1);
  EXPECT_EQ(p->GetPrinterIndex(), 0);
  p->BeginDoc();
  EXPECT_THROW(p->BeginDoc(), EPrinter);
  EXPECT_THROW(p->SetOrientation(poLandscape), EPrinter);
  p->GetCanvas()->TextOut(10, 10, "never printed");
  p->Abort();
  EXPECT_TRUE(p->GetAborted());
  EXPECT_FALSE(p->GetPrinting());
  EXPECT_FALSE(fs::exists(Folder()) && !fs::is_empty(Folder()));
  // Landscape swaps the page's sides; copies repeat the pages.
  p->SetOrientation(poLandscape);
  EXPECT_EQ(p->GetPageWidth(), 3508);
  p->SetCopies(3);
  p->BeginDoc();
  EXPECT_FALSE(p->GetAborted());
  p->GetCanvas()->TextOut(10, 10, "copy");
  p->EndDoc();
  int status = 0;
  const std::string info = RunCommand("pdfinfo '" + p->GetFileName() + "'", &status);
  EXPECT_EQ(InfoField(info, "Pages"), "3");
  EXPECT_EQ(InfoField(info, "Page size").substr(0, sizeof("841.92 x 595.2 pts") - 1), "841.92 x 595.2 pts");
}

TEST_F(PrintersTest, SettingsNameTheFolderPaperAndResolution) {
  const std::string folder = root_->Path("jobs");
  {
    TIniFile ini("printers.ini");
    ini.WriteString("PDF Printer", "Folder", folder);
    ini.WriteString("PDF Printer", "Paper", "Letter");
    ini.WriteInteger("PDF Printer", "Resolution", 150);
  }
  TPrinter* p = Printer();
  EXPECT_EQ(p->GetPaperName(), "Letter");
  EXPECT_EQ(p->GetPageWidth(), 1275);
  EXPECT_EQ(p->GetPageHeight(), 1650);
  p->BeginDoc();
  p->GetCanvas()->TextOut(100, 100, "letter");
  p->EndDoc();
  EXPECT_EQ(p->GetFileName(), folder + "/Document.pdf");
  int status = 0;
  EXPECT_NE(RunCommand("pdfinfo '" + p->GetFileName() + "'", &status).find("612 x 792 pts"), std::string::npos);
}

TEST_F(PrintersTest, TitleCannotSteerTheFileOutOfTheFolderNorOverwrite) {
  TPrinter* p = Printer();
  const struct {
    std::string title, file;
  } cases[] = {
      {"../../escape", "_.._escape.pdf"},
      {"/etc/passwd", "_etc_passwd.pdf"},
      {"a:b*c?\"<>|", "a_b_c_____.pdf"},
      {"..", "Document.pdf"},
  };
  for (const auto& c : cases) {
    p->SetTitle(c.title);
    p->BeginDoc();
    p->EndDoc();
    EXPECT_EQ(p->GetFileName(), Folder() + "/" + c.file) << c.title;
  }
  // The same title again keeps the first file.
  p->SetTitle("..");
  p->BeginDoc();
  p->EndDoc();
  EXPECT_EQ(p->GetFileName(), Folder() + "/Document (2).pdf");
  EXPECT_FALSE(fs::exists(root_->Root() + "/escape.pdf"));
}

TEST_F(PrintersTest, PrintFormPaintsTheFormOntoThePage) {
  TForm* form = NewForm(200, 150);
  form->SetCaption("Printed form");
  form->SetColor(clYellow);
  auto* box = Add<TPanel>(form, 20, 20, 60, 40);
  box->SetColor(clBlue);
  box->SetBevelOuter(bvNone);
  form->Show();
  PrintForm(form, poProportional);
  const std::string file = Folder() + "/Printed form.pdf";
  ASSERT_TRUE(fs::exists(file));
  // At 96 dpi the page shows the form at its screen size: a pixel there is a pixel of the form.
  Rgb yellow = PdfPixel(file, 1, 96, 150, 100, root_->Work());
  EXPECT_GT(yellow.r, 200);
  EXPECT_GT(yellow.g, 200);
  EXPECT_LT(yellow.b, 60);
  Rgb blue = PdfPixel(file, 1, 96, 40, 35, root_->Work());
  EXPECT_LT(blue.r, 60);
  EXPECT_GT(blue.b, 200);
}

TEST_F(PrintersTest, PdfWriterRendersAnyRecordedMetafile) {
  // A page recorded by the graphics layer's own metafile canvas (as reports record theirs).
  TMetafile page;
  page.SetWidth(850);
  page.SetHeight(1100);
  {
    TMetafileCanvas c(&page, nullptr);
    c.GetFont()->SetName("Courier New");
    c.GetFont()->SetHeight(-40);
    c.GetFont()->SetStyle(TFontStyles{fsUnderline});
    c.GetBrush()->SetStyle(bsClear);
    c.TextOut(100, 100, "Recorded (text) \\ here");
    c.GetBrush()->SetStyle(bsSolid);
    c.GetBrush()->SetColor(clGreen);
    c.Pie(100, 300, 500, 700, 500, 500, 300, 300);
    c.GetPen()->SetStyle(psDash);
    c.Polyline(std::vector<TPoint>{{100, 800}, {400, 900}, {700, 800}});
    c.TextRect(TRect{100, 950, 300, 1000}, 100, 950, "Clipped to its box, this text is long");
  }
  TPdfWriter pdf;
  pdf.AddPage(&page, 850, 1100, 100);
  pdf.AddPage(nullptr, 850, 1100, 100);  // a blank page
  EXPECT_EQ(pdf.PageCount(), 2);
  EXPECT_THROW(pdf.AddPage(&page, 0, 1100, 100), EPdfError);
  const std::string file = root_->Path("recorded.pdf");
  pdf.SaveToFile(file);
  int status = 0;
  // pdftotext reports every syntax problem it meets on stderr.
  const std::string text = RunCommand("pdftotext -layout '" + file + "' - 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text.find("Error"), std::string::npos) << text;
  EXPECT_NE(text.find("Recorded (text) \\ here"), std::string::npos) << text;
  // The pie's quarter from 3 to 12 o'clock (the top right) is green; the bottom left is not.
  Rgb green = PdfPixel(file, 1, 72, 400 * 72 / 100, 400 * 72 / 100, root_->Work());
  EXPECT_LT(green.r, 40);
  EXPECT_GT(green.g, 100);
  Rgb white = PdfPixel(file, 1, 72, 200 * 72 / 100, 600 * 72 / 100, root_->Work());
  EXPECT_GT(white.r, 240);
  EXPECT_THROW(pdf.SaveToFile(root_->Path("no-such-folder/x.pdf")), EPdfError);
}

}  // namespace
