// The print preview and the print dialogs, answered as a person would.
#include "StdTestSupport.h"
#include <testing/TestOutput.h>

#include <gdi/Color.h>
#include <gdi/Metafile.h>
#include <rtl/IniFiles.h>
#include <vcl/ComboBox.h>
#include <vcl/Preview.h>
#include <vcl/PrintDialogs.h>
#include <vcl/Printers.h>

#include <filesystem>

namespace {

using testing_support::RunCommand;

// Gives each test a printer of its own and a known two-page job whose colours and texts can be
// found again in the preview and in the printed file.
class PreviewTest : public StdTest {
protected:
  void SetUp() override {
    StdTest::SetUp();
    // SetPrinter hands back the printer it replaces, which is deleted here. Copies, orientation
    // and paper set by one test therefore don't carry over to the next.
    delete SetPrinter(new TPrinter);
  }
  // A two-page job: a red block at the top left of page 1, a blue one at the bottom of page 2.
  void PrintJob() {
    TPrinter* p = Printer();
    p->SetTitle("Preview job");
    p->BeginDoc();
    p->GetCanvas()->GetBrush()->SetColor(clRed);
    // Half of a 2480 by 3508 page each way (A4 at 300 dots per inch), so exactly the top left
    // quarter is red.
    p->GetCanvas()->FillRect(TRect{0, 0, 1240, 1754});
    // With a clear brush the text is drawn without a filled box of the brush's colour behind it.
    p->GetCanvas()->GetBrush()->SetStyle(bsClear);
    p->GetCanvas()->TextOut(1300, 200, "First page");
    p->NewPage();
    p->GetCanvas()->GetBrush()->SetColor(clBlue);
    // The full width from half height down: the lower left is blue here but stays white on page 1,
    // which tells the two pages apart.
    p->GetCanvas()->FillRect(TRect{0, 1754, 2480, 3508});
    p->GetCanvas()->GetBrush()->SetStyle(bsClear);
    p->GetCanvas()->TextOut(200, 200, "Second page");
    p->EndDoc();
  }
};

TEST_F(PreviewTest, PreviewShowsThePagesAndTurnsThem) {
  PrintJob();
  auto* preview = new TPrintPreview(Application);
  preview->LoadFromPrinter(Printer());
  preview->Show();
  D().RunUntilIdle();
  ASSERT_EQ(preview->GetPageCount(), 2);
  auto* label = static_cast<TLabel*>(preview->FindComponent("PageLabel"));
  EXPECT_EQ(label->GetCaption(), "Page 1 of 2");
  TPreviewBox* box = preview->GetPreviewBox();
  const TRect paper = box->PaperRect();
  // A4 proportions, and page 1's red quarter at the top left.
  EXPECT_NEAR(double(paper.bottom - paper.top) / (paper.right - paper.left), 297.0 / 210.0, 0.02);
  // Sample points at a quarter of the width and at one and three quarters of the height, well away
  // from the edges of the blocks. With a paper top of 10 and a height of 400, qy is 110 and by is
  // 310.
  const int qx = paper.left + (paper.right - paper.left) / 4, qy = paper.top + (paper.bottom - paper.top) / 4;
  const int by = paper.top + (paper.bottom - paper.top) * 3 / 4;
  EXPECT_EQ(D().ClientPixel(box->GetHandle(), qx, qy), ColorToRGB(clRed));
  EXPECT_EQ(D().ClientPixel(box->GetHandle(), qx, by), ColorToRGB(clWhite));
  D().SaveWindowPng(preview->GetHandle(), testing_support::TestOutputPath("preview.png"));

  ClickOn(static_cast<TControl*>(preview->FindComponent("NextButton")));
  EXPECT_EQ(preview->GetPageIndex(), 1);
  EXPECT_EQ(label->GetCaption(), "Page 2 of 2");
  EXPECT_FALSE(static_cast<TControl*>(preview->FindComponent("NextButton"))->GetEnabled());
  // Lets the repaint for the new page finish before its pixel is read.
  D().RunUntilIdle();
  EXPECT_EQ(D().ClientPixel(box->GetHandle(), qx, by), ColorToRGB(clBlue));
  D().Key(VK_HOME);
  EXPECT_EQ(preview->GetPageIndex(), 0);

  // Printing from the preview keeps the text as text.
  preview->SetCaption("From preview");
  preview->PrintPages();
  int status = 0;
  // The dash sends the extracted text to standard output, where RunCommand collects it. Pages
  // printed as a picture would yield no such words.
  const std::string text = RunCommand("pdftotext '" + Printer()->GetFileName() + "' -", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(text.find("First page"), std::string::npos) << text;
  EXPECT_NE(text.find("Second page"), std::string::npos) << text;
}

TEST_F(PreviewTest, PrintButtonCallsThePrintEventInsteadOfPrinting) {
  PrintJob();
  // The file name serves as the sign of a new job: it stays the same while the handler takes the
  // click and changes once the preview prints by itself.
  const std::string printed = Printer()->GetFileName();
  auto* preview = new TPrintPreview(Application);
  preview->LoadFromPrinter(Printer());
  preview->Show();
  D().RunUntilIdle();
  struct Handler : TObject {
    int calls = 0;
    void Print(TObject*) { ++calls; }
  } handler;
  preview->OnPrint = {&handler, &Handler::Print};
  ClickOn(static_cast<TControl*>(preview->FindComponent("PrintButton")));
  EXPECT_EQ(handler.calls, 1);
  EXPECT_EQ(Printer()->GetFileName(), printed);  // nothing printed by the preview itself
  // Without a handler the same button falls back to the preview's own printing.
  preview->OnPrint = nullptr;
  ClickOn(static_cast<TControl*>(preview->FindComponent("PrintButton")));
  EXPECT_NE(Printer()->GetFileName(), printed);
}

TEST_F(PreviewTest, PrintDialogAnsweredWithCopiesAndPages) {
  TPrintDialog dialog(nullptr);
  dialog.SetOptions(TPrintDialogOptions{poPageNums});
  dialog.SetMinPage(1);
  dialog.SetMaxPage(9);
  dialog.SetFromPage(1);
  dialog.SetToPage(9);
  // Queued before Execute because that call returns only once the dialog is answered; the lambda
  // runs while the dialog is up and is the active form.
  WhenIdle([&] {
    TCustomForm* form = Screen->GetActiveCustomForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetCaption(), "Print");
    static_cast<TEdit*>(form->FindComponent("CopiesEdit"))->SetText("3");
    static_cast<TRadioButton*>(form->FindComponent("PageNums"))->SetChecked(true);
    static_cast<TEdit*>(form->FindComponent("FromEdit"))->SetText("4");
    // Above the maximum of 9 on purpose, so the range typed as 4 to 20 comes back as 4 to 9.
    static_cast<TEdit*>(form->FindComponent("ToEdit"))->SetText("20");
    ClickOn(static_cast<TControl*>(form->FindComponent("OK")));
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetCopies(), 3);
  EXPECT_EQ(Printer()->GetCopies(), 3);
  EXPECT_EQ(dialog.GetPrintRange(), prPageNums);
  EXPECT_EQ(dialog.GetFromPage(), 4);
  EXPECT_EQ(dialog.GetToPage(), 9);  // held within MaxPage

  // Cancel changes nothing.
  WhenIdle([&] { D().Key(VK_ESCAPE); });
  // The copies checked next are still the 3 accepted in the first run.
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.GetCopies(), 3);
}

// The page label shows the whole "Page n of m" of a long job, on every page.
TEST_F(PreviewTest, ThePageLabelFitsTheCountsOfALongJob) {
  auto* preview = new TPrintPreview(Application);
  TMetafile blank;
  blank.SetWidth(100);
  blank.SetHeight(141);
  // The one blank metafile serves for all 111 pages, since only the count matters to the label.
  for (int i = 0; i < 111; ++i) preview->AddPage(&blank);
  preview->Show();
  auto* label = static_cast<TLabel*>(preview->FindComponent("PageLabel"));
  TCanvas* c = preview->GetCanvas();
  // The form's canvas takes the label's font so that TextWidth measures the text as the label
  // draws it.
  c->GetFont()->Assign(label->GetFont());
  // Numbers of one, two and three digits; the page index counts from zero, so page 111 is index
  // 110.
  for (int page : {1, 2, 11, 111}) {
    preview->SetPageIndex(page - 1);
    const std::string text = "Page " + std::to_string(page) + " of 111";
    EXPECT_EQ(label->GetCaption(), text);
    // The text's right edge must not pass the button's left edge; the check after it makes sure
    // the label itself is wide enough not to cut the text.
    EXPECT_LE(label->GetLeft() + c->TextWidth(text), static_cast<TControl*>(preview->FindComponent("PrintButton"))->GetLeft())
        << text << " runs under the Print button";
    EXPECT_LE(c->TextWidth(text), label->GetWidth()) << text;
  }
  delete preview;
}

TEST_F(PreviewTest, PrinterSetupDialogSetsOrientationAndPaper) {
  TPrinterSetupDialog dialog(nullptr);
  WhenIdle([&] {
    TCustomForm* form = Screen->GetActiveCustomForm();
    ASSERT_NE(form, nullptr);
    static_cast<TRadioButton*>(form->FindComponent("Landscape"))->SetChecked(true);
    static_cast<TComboBox*>(form->FindComponent("PaperCombo"))->SetItemIndex(1);
    D().Key(VK_RETURN);
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(Printer()->GetOrientation(), poLandscape);
  EXPECT_EQ(Printer()->GetPaperName(), "Letter");
  // Letter is 11 inches on its long side, which landscape makes the width: 11 * 300 = 3300 dots.
  // In portrait it would be 8.5 * 300 = 2550.
  EXPECT_EQ(Printer()->GetPageWidth(), 3300);
}

}  // namespace
