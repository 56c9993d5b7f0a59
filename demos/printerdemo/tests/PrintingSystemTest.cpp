// printerdemo over the machine's printing system: a private cupsd with one queue is listed as
// the default printer with its port, driver, papers and bins as the queue describes them,
// beside the emulated PDF printer; without a printing system only the emulated one is there.
#include <printerdemo/dpfrm.h>

#include <testing/FormTest.h>
#include <testing/PrivateCupsd.h>
#include <vcl/ListBox.h>
#include <vcl/Printers.h>
#include <vcl/StdCtrls.h>
#include <win/System.h>

#include <cstdlib>

namespace {

class PrinterdemoOnPrintingSystem : public testing_support::FormTest {
protected:
  void Open() {
    TDantryForm::RegisterFormClasses();
    Application->CreateForm(&form);
    ASSERT_NE(form, nullptr);
    form->Show();
    D().RunUntilIdle();
  }
  static std::vector<std::string> ItemsOf(TListBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->GetItems()->GetCount(); ++i) out.push_back(box->GetItems()->Get(i));
    return out;
  }
  TDantryForm* form = nullptr;
};

TEST_F(PrinterdemoOnPrintingSystem, ListsTheQueueAsTheDefaultPrinterWithItsPapersAndBins) {
  testing_support::PrivateCupsd cups;
  ASSERT_EQ(cups.Error(), "");
  ASSERT_EQ(cups.AddQueue("Office_Laser", testing_support::kOfficeLaserPpd, true), "");
  ASSERT_EQ(cups.Lp("lpstat -d"), "system default destination: Office_Laser");
  win::MessageBoxLog().clear();
  Open();
  EXPECT_TRUE(win::MessageBoxLog().empty()) << win::MessageBoxLog().front().text;
  EXPECT_EQ(form->NameEdit->GetText(), "Office_Laser");
  EXPECT_EQ(form->PortEdit->GetText(), "file://" + cups.OutputOf("Office_Laser"));
  EXPECT_EQ(form->DriverEdit->GetText(), "Quillmark Office Laser");
  EXPECT_EQ(form->OrientationLabel->GetCaption(), "Portrait");

  form->GetPrintersButton->Click();
  EXPECT_EQ(ItemsOf(form->PrinterListBox), (std::vector<std::string>{"Office_Laser", "PDF Printer"}));
  form->GetSizesButton->Click();
  EXPECT_EQ(ItemsOf(form->SizeListBox), (std::vector<std::string>{"9 A4", "1 US Letter", "5 US Legal"}));
  form->NamedBinsRadio->SetChecked(true);
  form->BinKindClick(form->NamedBinsRadio);
  EXPECT_EQ(ItemsOf(form->BinListBox), (std::vector<std::string>{"1 Upper Tray", "4 Manual Feed", "256 Envelope Drawer"}));
}

// The orientation and paper chosen for the queue are kept beside printers.ini (the queue does
// not become an emulated printer), and a job printed to it is laid out on that paper.
TEST_F(PrinterdemoOnPrintingSystem, ChosenOrientationAndPaperAreKeptAndUsedForTheJob) {
  testing_support::PrivateCupsd cups;
  ASSERT_EQ(cups.Error(), "");
  ASSERT_EQ(cups.AddQueue("Office_Laser", testing_support::kOfficeLaserPpd, true), "");
  Open();
  form->LandscapeButton->Click();
  EXPECT_EQ(form->OrientationLabel->GetCaption(), "Landscape");
  form->GetSizesButton->Click();
  form->SizeListBox->SetItemIndex(1);  // 1 US Letter
  win::PushMessageBoxAnswer(IDOK);
  form->SetSizeButton->Click();
  ASSERT_FALSE(win::MessageBoxLog().empty());
  EXPECT_EQ(win::MessageBoxLog().back().text, "Set Paper Size succeeded");
  form->Free();
  form = nullptr;

  Open();
  EXPECT_EQ(form->OrientationLabel->GetCaption(), "Landscape");
  win::PushMessageBoxAnswer(IDOK);
  form->GetSizeButton->Click();
  EXPECT_EQ(win::MessageBoxLog().back().text, "Default Paper Size :1");
  const std::string windows = std::string(std::getenv("COLLECTION_SETTINGS_ROOT")) + "/windows/";
  EXPECT_EQ(testing_support::ReadFile(windows + "printers.ini").find("Office_Laser"), std::string::npos);
  EXPECT_NE(testing_support::ReadFile(windows + "printing.ini").find("[Office_Laser]"), std::string::npos);

  TPrinter* printer = Printer();
  EXPECT_EQ(printer->GetPrinterName(), "Office_Laser");
  EXPECT_EQ(printer->GetPaperName(), "US Letter");
  printer->SetTitle("Letter job");
  printer->BeginDoc();
  printer->GetCanvas()->TextOut(300, 300, "Across a landscape letter");
  printer->EndDoc();
  ASSERT_EQ(cups.WaitForJobFile("Office_Laser").substr(0, 5), "%PDF-");
  const std::string info = testing_support::RunCommand("pdfinfo '" + cups.OutputOf("Office_Laser") + "'");
  EXPECT_NE(info.find("792 x 612 pts (letter)"), std::string::npos) << info;
  EXPECT_NE(testing_support::RunCommand("pdftotext '" + cups.OutputOf("Office_Laser") + "' -").find("Across a landscape letter"),
            std::string::npos);
}

// A machine without a printing system (none listening where the client looks): the emulated
// printer alone, and no error box.
TEST_F(PrinterdemoOnPrintingSystem, WithoutAPrintingSystemOnlyTheEmulatedPrinterIsThere) {
  const char* old = std::getenv("CUPS_SERVER");
  const std::string saved = old ? old : "";
  ::setenv("CUPS_SERVER", (Root() + "/no-such-socket").c_str(), 1);
  win::MessageBoxLog().clear();
  Open();
  form->GetPrintersButton->Click();
  EXPECT_EQ(ItemsOf(form->PrinterListBox), (std::vector<std::string>{"PDF Printer"}));
  EXPECT_EQ(form->NameEdit->GetText(), "PDF Printer");
  EXPECT_TRUE(win::MessageBoxLog().empty()) << win::MessageBoxLog().front().text;
  if (old) ::setenv("CUPS_SERVER", saved.c_str(), 1);
  else ::unsetenv("CUPS_SERVER");
}

}  // namespace
