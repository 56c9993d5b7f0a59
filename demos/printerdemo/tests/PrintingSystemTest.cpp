// printerdemo over the machine's printing system: a private cupsd with one queue is listed as
// the default printer with its port, driver, papers and bins as the queue describes them,
// beside the emulated PDF printer; without a printing system only the emulated one is there.
#include <printerdemo/dpfrm.h>

#include <testing/FormTest.h>
#include <testing/PrivateCupsd.h>
#include <vcl/ListBox.h>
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
  EXPECT_EQ(ItemsOf(form->BinListBox), (std::vector<std::string>{"1 Upper Tray", "4 Manual Feed"}));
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
