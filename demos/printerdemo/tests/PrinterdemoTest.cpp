// printerdemo over a printers.ini of four emulated printers: the lists against python's
// configparser, the pages' actions and report boxes, and korvane's bounded buffers.
#include <printerdemo/Korvane.h>
#include <printerdemo/PrintSettingsIntf.h>
#include <printerdemo/dpfrm.h>

#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <vcl/ComCtrls.h>
#include <vcl/ListBox.h>
#include <vcl/Printers.h>
#include <vcl/StdCtrls.h>
#include <win/System.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using testing_support::RunCommand;

namespace {

const char* kFourPrinters =
    "[Default]\n"
    "Printer=Office Laser\n"
    "[PDF Printer]\n"
    "Port=FILE:\n"
    "Driver=PDF\n"
    "Papers=9,1\n"
    "Bins=7:Automatic\n"
    "[Office Laser]\n"
    "Port=LPT1:\n"
    "Driver=Laser Driver\n"
    "Papers=9,1,5,11\n"
    "Bins=1:Top Tray,2:Bottom Tray,4:Manual Feed\n"
    "Orientation=2\n"
    "Paper=9\n"
    "Bin=1\n"
    "[Label Writer]\n"
    "Port=COM2:\n"
    "Driver=Label Driver\n"
    "Papers=11\n"
    "Bins=4:Roll\n"
    "[Plotter Room 3]\n"
    "Port=\\\\plotserver\\big\n"
    "Driver=Plot Driver\n"
    "Papers=8,9\n"
    "Bins=10:Wide Roll,11:Sheet Stack\n"
    "Orientation=1\n";

class Printerdemo : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    windows_ = fs::path(std::getenv("COLLECTION_SETTINGS_ROOT")) / "windows";
    fs::create_directories(windows_);
    WriteIni(kFourPrinters);
    TDantryForm::RegisterFormClasses();
    Application->CreateForm(&form);
    ASSERT_NE(form, nullptr);
    form->Show();
    D().RunUntilIdle();
    win::MessageBoxLog().clear();
  }
  void WriteIni(const std::string& text) { std::ofstream(windows_ / "printers.ini") << text; }
  // What python's configparser reads from the file: a line per section with its keys.
  std::string ConfigParser(const std::string& expression) {
    int status = 0;
    std::string out = RunCommand("/usr/bin/python3 -c \"import configparser,sys; c=configparser.ConfigParser("
                                 "interpolation=None); c.optionxform=str; c.read(sys.argv[1]); " +
                                     expression + "\" '" + (windows_ / "printers.ini").string() + "'",
                                 &status);
    EXPECT_EQ(status, 0) << "python3 is needed";
    return out;
  }
  std::vector<std::string> Items(TListBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->GetItems()->GetCount(); ++i) out.push_back(box->GetItems()->Get(i));
    return out;
  }
  // Clicks a button with the report box answered; returns the box's text.
  std::string Report(TButton* button) {
    win::PushMessageBoxAnswer(IDOK);
    const size_t before = win::MessageBoxLog().size();
    button->Click();
    if (win::MessageBoxLog().size() != before + 1) return "(no box)";
    EXPECT_EQ(win::MessageBoxLog().back().caption, "Dantry");
    return win::MessageBoxLog().back().text;
  }
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  fs::path windows_;
  TDantryForm* form = nullptr;
};

TEST_F(Printerdemo, StartShowsTheDefaultPrinterAndTheListsEqualConfigparser) {
  EXPECT_EQ(form->NameEdit->GetText(), "Office Laser");
  EXPECT_EQ(form->PortEdit->GetText(), "LPT1:");
  EXPECT_EQ(form->DriverEdit->GetText(), "Laser Driver");
  EXPECT_FALSE(form->NameEdit->GetEnabled());
  EXPECT_EQ(form->OrientationLabel->GetCaption(), "Landscape");
  EXPECT_EQ(Application->GetHelpFile(), "korvane.hlp");

  const auto printers = Lines(ConfigParser("print('\\n'.join(s for s in c.sections() if s!='Default'))"));
  ASSERT_EQ(printers.size(), 4u);
  form->GetPrintersButton->Click();
  EXPECT_EQ(Items(form->PrinterListBox), printers);
  // Get List appends without clearing.
  form->GetPrintersButton->Click();
  auto twice = printers;
  twice.insert(twice.end(), printers.begin(), printers.end());
  EXPECT_EQ(Items(form->PrinterListBox), twice);

  // The named bins as configparser splits them, the plain ones with the platform's names.
  const auto named = Lines(ConfigParser(
      "print('\\n'.join(b.split(':')[0]+' '+b.split(':')[1] for b in c['Office Laser']['Bins'].split(',')))"));
  form->NamedBinsRadio->SetChecked(true);
  form->BinKindClick(form->NamedBinsRadio);
  EXPECT_EQ(Items(form->BinListBox), named);
  EXPECT_FALSE(form->SetBinButton->GetEnabled());
  form->DefaultBinsRadio->SetChecked(true);
  form->BinKindClick(form->DefaultBinsRadio);
  EXPECT_EQ(Items(form->BinListBox), (std::vector<std::string>{"1 Upper", "2 Lower", "4 Manual"}));
  EXPECT_TRUE(form->SetBinButton->GetEnabled());

  const auto papers = Lines(ConfigParser("print('\\n'.join(c['Office Laser']['Papers'].split(',')))"));
  form->GetSizesButton->Click();
  form->GetSizesButton->Click();  // cleared and refilled
  std::vector<std::string> numbers;
  for (const auto& entry : Items(form->SizeListBox)) numbers.push_back(std::to_string(PrintSettingsIntf::EntryNumber(entry)));
  EXPECT_EQ(numbers, papers);
  EXPECT_EQ(Items(form->SizeListBox), (std::vector<std::string>{"9 A4", "1 Letter", "5 Legal", "11 A5"}));
}

// On each of the five pages every caption fits its control and each accelerator leads to one
// control.
TEST_F(Printerdemo, EveryPageShowsItsCaptionsWhole) {
  ASSERT_EQ(form->Pages->GetPageCount(), 5);
  for (int i = 0; i < form->Pages->GetPageCount(); ++i) {
    form->Pages->SetActivePage(form->Pages->GetPages(i));
    D().RunUntilIdle();
    SCOPED_TRACE(form->Pages->GetPages(i)->GetCaption());
    EXPECT_EQ(testing_support::CutCaptions(form), "");
    EXPECT_EQ(testing_support::DuplicateAccelerators(form), "");
  }
}

TEST_F(Printerdemo, DoubleClickSetsTheDefaultAndTheSetsReport) {
  form->GetPrintersButton->Click();
  form->PrinterListBox->SetItemIndex(3);  // Plotter Room 3
  form->PrinterDblClick(form->PrinterListBox);
  EXPECT_EQ(form->NameEdit->GetText(), "Plotter Room 3");
  EXPECT_EQ(form->PortEdit->GetText(), "\\\\plotserver\\big");
  EXPECT_EQ(form->OrientationLabel->GetCaption(), "Portrait");
  EXPECT_EQ(ConfigParser("print(c['Default']['Printer'])"), "Plotter Room 3");

  form->LandscapeButton->Click();
  EXPECT_EQ(form->OrientationLabel->GetCaption(), "Landscape");
  EXPECT_EQ(ConfigParser("print(c['Plotter Room 3']['Orientation'])"), "2");
  form->PortraitButton->Click();
  EXPECT_EQ(form->OrientationLabel->GetCaption(), "Portrait");

  // A printer without a default bin or paper starts with its first.
  EXPECT_EQ(Report(form->GetBinButton), "Default Paper Source :10");
  EXPECT_EQ(Report(form->SetBinButton), "No Paper Bin to choose from !");
  form->GetBinsButton->Click();
  form->BinListBox->SetItemIndex(1);
  EXPECT_EQ(Report(form->SetBinButton), "Set default Source succeeded");
  EXPECT_EQ(Report(form->GetBinButton), "Default Paper Source :11");

  EXPECT_EQ(Report(form->GetSizeButton), "Default Paper Size :8");
  EXPECT_EQ(Report(form->SetSizeButton), "No Paper Size to choose from !");
  form->GetSizesButton->Click();
  form->SizeListBox->SetItemIndex(0);
  EXPECT_EQ(Report(form->SetSizeButton), "Set Paper Size succeeded");
  EXPECT_EQ(Report(form->GetSizeButton), "Default Paper Size :8");
  EXPECT_EQ(ConfigParser("print(c['Plotter Room 3']['Paper'], c['Plotter Room 3']['Bin'])"), "8 11");

  // A bin or paper the printer lacks is refused.
  EXPECT_FALSE(PrintSettingsIntf::SetDefaultSource(1));
  EXPECT_FALSE(PrintSettingsIntf::SetPaperSize(1));
  EXPECT_EQ(ConfigParser("print(c['Plotter Room 3']['Paper'], c['Plotter Room 3']['Bin'])"), "8 11");

  // Every call of a library object that is gone fails, and the form says so.
  PrintSettingsIntf::FreePrinterObject();
  EXPECT_EQ(Report(form->GetBinButton), "Could not fetch default paper source");
  EXPECT_EQ(Report(form->SetBinButton), "Set default Source failed");
  EXPECT_EQ(Report(form->GetSizeButton), "Could not fetch default paper size. Is your printer online ?");
  EXPECT_EQ(Report(form->SetSizeButton), "Set Paper Size failed");
  EXPECT_EQ(PrintSettingsIntf::OrientationText(), "Unable to Fetch Orientation");
  PrintSettingsIntf::CreatePrinterObject();
}

// What the dialog sets is what the control library's printer prints with: the default printer,
// its orientation, bin and paper, read back from the PDF by pdfinfo.
TEST_F(Printerdemo, SettingsChosenHereShapeThePagesTheControlLibraryPrints) {
  auto printPage = [&](const std::string& title) {
    delete SetPrinter(new TPrinter);  // a program started afterwards
    TPrinter* p = Printer();
    p->SetTitle(title);
    p->BeginDoc();
    p->GetCanvas()->TextOut(100, 100, title);
    p->EndDoc();
    EXPECT_EQ(p->GetPrinterName(), "Plotter Room 3");
    int status = 0;
    const std::string info = RunCommand("pdfinfo '" + p->GetFileName() + "'", &status);
    EXPECT_EQ(status, 0) << "pdfinfo (poppler-utils) is needed";
    std::string size, rotation;
    for (const auto& line : Lines(info)) {
      if (line.rfind("Page size:", 0) == 0) size = line.substr(line.find_first_not_of(' ', 10));
      if (line.rfind("Page rot:", 0) == 0) rotation = line.substr(line.find_first_not_of(' ', 9));
    }
    return size + " / " + rotation;
  };
  form->GetPrintersButton->Click();
  form->PrinterListBox->SetItemIndex(3);  // Plotter Room 3: A3 and A4
  form->PrinterDblClick(form->PrinterListBox);
  form->LandscapeButton->Click();
  form->GetBinsButton->Click();
  form->BinListBox->SetItemIndex(1);
  EXPECT_EQ(Report(form->SetBinButton), "Set default Source succeeded");
  form->GetSizesButton->Click();
  form->SizeListBox->SetItemIndex(0);  // 8 A3
  EXPECT_EQ(Report(form->SetSizeButton), "Set Paper Size succeeded");
  EXPECT_EQ(printPage("a3 landscape"), "1190.64 x 841.92 pts (A3) / 0");  // A3 in whole pixels at 300 dpi

  form->PortraitButton->Click();
  form->SizeListBox->SetItemIndex(1);  // 9 A4
  EXPECT_EQ(Report(form->SetSizeButton), "Set Paper Size succeeded");
  EXPECT_EQ(printPage("a4 portrait"), "595.2 x 841.92 pts (A4) / 0");
  delete SetPrinter(new TPrinter);
}

TEST_F(Printerdemo, OverlongListsAreFailuresThatWriteNothingPastTheBuffers) {
  std::string papers, bins;
  for (int i = 0; i < 600; ++i) {
    papers += (i ? "," : "") + std::to_string(i + 1);
    bins += (i ? "," : "") + std::to_string(i + 1) + ":Tray number " + std::to_string(i);
  }
  WriteIni("[Big]\nPort=LPT2:\nDriver=Big\nPapers=" + papers + "\nBins=" + bins + "\n");
  EXPECT_EQ(PrintSettingsIntf::PaperSizeList(), "Could not fetch Paper Size List");
  EXPECT_EQ(PrintSettingsIntf::PaperBinList(), "Could not fetch Paper Bin List");
  EXPECT_EQ(PrintSettingsIntf::NamedPaperBinList(), "Could not fetch Named Paper Bin List");
  EXPECT_EQ(Report(form->GetSizesButton), "Could not fetch Paper Size List");
  EXPECT_TRUE(Items(form->SizeListBox).empty());

  // The library writes the empty text and not one byte past the size it was told.
  std::int32_t object = CWin32Prn_CPP_CONSTRUCTOR();
  std::vector<char> buffer(kKorvaneNamedListSize + 64, 'Z');
  EXPECT_EQ(dwGetSupportedPaperSizeList(object, buffer.data()), 0);
  EXPECT_EQ(buffer[0], '\0');
  for (size_t i = 1; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 'Z') << i;
  EXPECT_EQ(dwGetNamedPaperBinList(object, buffer.data()), 0);
  for (size_t i = 1; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 'Z') << i;

  // A printer name of 260 bytes or more is refused; 259 is read.
  const std::string longName(300, 'N');
  EXPECT_EQ(dwSetDefaultPrinter(object, longName.c_str()), 0);
  WriteIni("[" + std::string(259, 'P') + "]\nPort=X\n[" + std::string(270, 'Q') + "]\nPort=Y\n");
  EXPECT_EQ(dwSetDefaultPrinter(object, std::string(259, 'P').c_str()), 1);
  EXPECT_EQ(dwGetDefaultPrinterName(object, buffer.data()), 1);
  EXPECT_EQ(std::strlen(buffer.data()), 259u);
  EXPECT_EQ(dwSetDefaultPrinter(object, std::string(270, 'Q').c_str()), 0);
  // A default name that does not fit in 260 bytes is a failure, not an overrun.
  WriteIni("[" + std::string(270, 'Q') + "]\nPort=Y\n");
  std::fill(buffer.begin(), buffer.end(), 'Z');
  EXPECT_EQ(dwGetDefaultPrinterName(object, buffer.data()), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[kKorvaneNameSize], 'Z');
  EXPECT_EQ(CWin32Prn_CPP_DESTRUCTOR(object), 1);
}

// A printer whose lists do not fit the buffers: each Get List (and choosing a bin kind) tells
// the user the wrapper's failure text instead of leaving an empty list without a word.
TEST_F(Printerdemo, AFailedListFetchShowsItsFailureText) {
  std::string papers, bins;
  for (int i = 0; i < 600; ++i) {
    papers += (i ? "," : "") + std::to_string(i + 1);
    bins += (i ? "," : "") + std::to_string(i + 1) + ":Tray number " + std::to_string(i);
  }
  WriteIni("[Big]\nPort=LPT2:\nDriver=Big\nPapers=" + papers + "\nBins=" + bins + "\n");
  // Once drawn on the desktop and looked at; then answered by script as the others.
  win::SetMessageBoxDialogHook([this](HWND box) {
    D().SaveScreenPng(testing_support::TestOutputPath("printerdemo_bin_list_failure.png"));
    PostMessage(box, WM_COMMAND, IDOK, 0);
  });
  form->GetBinsButton->Click();
  win::SetMessageBoxDialogHook({});
  EXPECT_EQ(win::MessageBoxLog().back().text, "Could not fetch Paper Bin List");
  EXPECT_EQ(Report(form->GetBinsButton), "Could not fetch Paper Bin List");
  EXPECT_TRUE(Items(form->BinListBox).empty());
  EXPECT_EQ(Report(form->SetBinButton), "No Paper Bin to choose from !");
  EXPECT_EQ(Report(form->GetSizesButton), "Could not fetch Paper Size List");
  EXPECT_TRUE(Items(form->SizeListBox).empty());
  win::PushMessageBoxAnswer(IDOK);
  form->NamedBinsRadio->SetChecked(true);
  form->BinKindClick(form->NamedBinsRadio);
  ASSERT_FALSE(win::MessageBoxLog().empty());
  EXPECT_EQ(win::MessageBoxLog().back().text, "Could not fetch Named Paper Bin List");
  // A list that is fetched shows no box.
  WriteIni(kFourPrinters);
  form->DefaultBinsRadio->SetChecked(true);
  EXPECT_EQ(Report(form->GetBinsButton), "(no box)");
  EXPECT_FALSE(Items(form->BinListBox).empty());
}

TEST(PrintSettingsLists, PiecesBeforeEachSemicolonAndNumbersBeforeTheBlank) {
  using PrintSettingsIntf::EntryNumber;
  using PrintSettingsIntf::ListEntries;
  EXPECT_EQ(ListEntries("a;b c;;tail"), (std::vector<std::string>{"a", "b c", ""}));
  EXPECT_TRUE(ListEntries("Could not fetch Paper Size List").empty());
  EXPECT_EQ(EntryNumber("15 Form Source"), 15);
  EXPECT_EQ(EntryNumber("Auto"), 0);
}

}  // namespace
