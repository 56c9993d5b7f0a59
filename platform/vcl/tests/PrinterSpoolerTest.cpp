// The control library's printer over the spooler's emulated printers: the list and the default
// come from printers.ini, each printer prints on its own paper, orientation and folder, and a
// change made through the spooler shows in the next job (pdfinfo reads the pages back).
#include "StdTestSupport.h"

#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>
#include <vcl/Printers.h>
#include <win/Spooler.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using testing_support::RunCommand;

class PrinterSpooler : public StdTest {
protected:
  void SetUp() override {
    StdTest::SetUp();
    fs::create_directories(GetWindowsDirectory());
    std::ofstream(fs::path(GetWindowsDirectory()) / "printers.ini")
        << "[Default]\nPrinter=Legal Laser\n"
           "[PDF Printer]\n"
           "[Legal Laser]\nPapers=9,5,1\nPaper=5\nOrientation=2\nResolution=100\nFolder=" << root_->Path("legal") << "\n"
           "[A5 Labels]\nPapers=11\nFolder=" << root_->Path("labels") << "\n";
    delete SetPrinter(new TPrinter);
  }
  // pdfinfo's page size and rotation of a job's file.
  static std::string PageOf(const std::string& file) {
    int status = 0;
    const std::string info = RunCommand("pdfinfo '" + file + "'", &status);
    EXPECT_EQ(status, 0) << "pdfinfo (poppler-utils) is needed";
    std::string size, rot;
    std::size_t at = info.find("Page size:");
    if (at != std::string::npos) size = info.substr(info.find_first_not_of(' ', at + 10), info.find('\n', at) - info.find_first_not_of(' ', at + 10));
    at = info.find("Page rot:");
    if (at != std::string::npos) rot = info.substr(info.find_first_not_of(' ', at + 9), info.find('\n', at) - info.find_first_not_of(' ', at + 9));
    return size + " / " + rot;
  }
  static std::string PrintPage(const std::string& title) {
    TPrinter* p = Printer();
    p->SetTitle(title);
    p->BeginDoc();
    p->GetCanvas()->TextOut(20, 20, title);
    p->EndDoc();
    return p->GetFileName();
  }
};

TEST_F(PrinterSpooler, EachPrinterPrintsOnItsPaperOrientationAndFolder) {
  TPrinter* p = Printer();
  std::vector<std::string> names;
  for (int i = 0; i < p->GetPrinters()->GetCount(); ++i) names.push_back(p->GetPrinters()->Get(i));
  EXPECT_EQ(names, (std::vector<std::string>{"PDF Printer", "Legal Laser", "A5 Labels"}));
  EXPECT_EQ(p->GetPrinterIndex(), 1) << "the spooler's default";
  EXPECT_EQ(p->GetPrinterName(), "Legal Laser");
  EXPECT_EQ(p->GetOrientation(), poLandscape);
  EXPECT_EQ(p->GetPaperName(), "Legal");
  EXPECT_EQ(p->GetPageWidth(), 1400);  // 14 x 8.5 inches at 100 dpi
  EXPECT_EQ(p->GetPageHeight(), 850);
  const std::string legal = PrintPage("legal");
  EXPECT_EQ(legal, root_->Path("legal") + "/legal.pdf");
  EXPECT_EQ(PageOf(legal), "1008 x 612 pts / 0");

  p->SetPrinterIndex(2);
  EXPECT_EQ(p->GetOrientation(), poPortrait);
  EXPECT_EQ(p->GetPaperName(), "A5");
  EXPECT_EQ(PageOf(PrintPage("label")), "419.52 x 595.2 pts / 0");  // A5 in whole pixels at 300 dpi
  EXPECT_EQ(p->GetFileName(), root_->Path("labels") + "/label.pdf");
  p->SetOrientation(poLandscape);
  EXPECT_EQ(PageOf(PrintPage("label")), "595.2 x 419.52 pts / 0");

  p->SetPrinterIndex(0);
  EXPECT_EQ(p->GetPaperName(), "A4");
  EXPECT_EQ(p->GetOutputFolder(), root_->Settings() + "/printouts");
  EXPECT_THROW(p->SetPrinterIndex(3), EPrinter);
}

TEST_F(PrinterSpooler, SpoolerChangesReachTheNextJob) {
  ASSERT_TRUE(SetDefaultPrinter("A5 Labels"));
  TPrinter* p = Printer();
  p->SetPrinterIndex(-1);
  EXPECT_EQ(p->GetPrinterName(), "A5 Labels");
  EXPECT_EQ(p->GetPrinterIndex(), 2);
  // Another program makes Letter landscape the default of the legal printer.
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinter("Legal Laser", &h, nullptr));
  DEVMODE mode{};
  mode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  mode.dmPaperSize = DMPAPER_LETTER;
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  PRINTER_INFO_2 info{};
  info.pDevMode = &mode;
  ASSERT_TRUE(SetPrinter(h, 2, reinterpret_cast<BYTE*>(&info), 0));
  ClosePrinter(h);
  p->SetPrinterIndex(1);
  EXPECT_EQ(PageOf(PrintPage("letter")), "792 x 612 pts (letter) / 0");
}

}  // namespace
