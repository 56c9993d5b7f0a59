// The report pack's printer object.
#include <pressfold/Pressfold.h>

#include <gdi/Metafile.h>
#include <vcl/Forms.h>
#include <vcl/Preview.h>
#include <vcl/Printers.h>

#include <cmath>

namespace {

// Paper sizes in tenths of a millimetre.
constexpr int kA4Width = 2100, kA4Length = 2970;
constexpr int kLetterWidth = 2159, kLetterLength = 2794;

// Report units per tenth of a millimetre for a paper side: a 96-dpi pixel is 254/96 tenths
// of a millimetre; the side's whole units (rounded) are what a truncation of factor * side
// gives.
double FactorFor(int tenths) {
  // For A4, 2100 * 96 / 254 is 793.7, which rounds to 794; the length 2970 gives 1123.
  const long units = std::lround(tenths * 96.0 / 254.0);
  // The extra quarter unit keeps factor * side just above the whole number, so floating-point
  // error cannot make a truncation yield 793 instead of 794.
  return (double(units) + 0.25) / double(tenths);
}

}  // namespace

EPressfoldError::~EPressfoldError() = default;

TPressfoldPrinter::TPressfoldPrinter() : TComponent(nullptr) { ResetPages(); }

TPressfoldPrinter::~TPressfoldPrinter() {
  FreePreview();
  // The canvas must go before pages_, which is destroyed after this body, because deleting it
  // still writes to its metafile.
  delete canvas_;
  canvas_ = nullptr;
}

void TPressfoldPrinter::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Forgets a preview window that is destroyed from outside, so that FreePreview does not delete
  // it again.
  if (operation == opRemove && component == preview_) preview_ = nullptr;
}

void TPressfoldPrinter::FreePreview() {
  if (!preview_) return;
  TPrintPreview* p = preview_;
  // The field is cleared and the notification withdrawn before the delete, so the window's
  // destruction has nothing left to change here.
  preview_ = nullptr;
  p->RemoveFreeNotification(this);
  delete p;
}

void TPressfoldPrinter::ResetPages() {
  if (printingPages_) throw EPressfoldError("The pages are being printed");
  // An unfinished page is closed first, since its canvas refers to a metafile that the clear below
  // frees.
  delete canvas_;
  canvas_ = nullptr;
  drawing_ = false;
  pages_.clear();
  const bool letter = Printer()->GetPaperName() == "Letter";
  paperWidth_ = letter ? kLetterWidth : kA4Width;
  paperLength_ = letter ? kLetterLength : kA4Length;
  xFactor_ = FactorFor(paperWidth_);
  yFactor_ = FactorFor(paperLength_);
  // Truncates twice, first to whole report units and then to canvas units: A4 width gives 794,
  // then 1488.75, so 1488.
  pageWidth_ = int(std::trunc(std::trunc(xFactor_ * paperWidth_) * CanvasUnitsPerReportUnit));
  pageHeight_ = int(std::trunc(std::trunc(yFactor_ * paperLength_) * CanvasUnitsPerReportUnit));
}

void TPressfoldPrinter::BeginDoc() {
  if (printingPages_) throw EPressfoldError("The pages are being printed");
  FinishPage();
  drawing_ = true;
}

void TPressfoldPrinter::FinishPage() {
  delete canvas_;  // stores the recording in the page's metafile
  canvas_ = nullptr;
}

void TPressfoldPrinter::NewPage() {
  if (printingPages_) throw EPressfoldError("The pages are being printed");
  FinishPage();
  auto page = std::make_unique<TMetafile>();
  page->SetWidth(pageWidth_);
  page->SetHeight(pageHeight_);
  // The canvas records into the metafile by raw pointer; moving the unique_ptr into pages_ leaves
  // the metafile at the same address.
  canvas_ = new TMetafileCanvas(page.get(), nullptr);
  pages_.push_back(std::move(page));
  drawing_ = true;
}

void TPressfoldPrinter::EndDoc() {
  FinishPage();
  drawing_ = false;
}

TCanvas* TPressfoldPrinter::GetCanvas() const { return canvas_; }

TMetafile* TPressfoldPrinter::GetPages(int index) const {
  if (index < 1 || index > GetPageCount()) return nullptr;
  return pages_[std::size_t(index - 1)].get();
}

void TPressfoldPrinter::Preview() {
  // An assigned handler replaces the standard window entirely.
  if (OnPreview) {
    OnPreview(this);
    return;
  }
  FreePreview();
  preview_ = new TPrintPreview(Application);
  // Application owns the window, so it can be destroyed without this object; the notification
  // reports that.
  preview_->FreeNotification(this);
  preview_->SetCaption("Print Preview");
  preview_->SetPaperSize(pageWidth_, pageHeight_);
  for (const auto& page : pages_) preview_->AddPage(page.get());
  preview_->OnPrint = {this, &TPressfoldPrinter::PreviewPrintClick};
  preview_->Show();
}

void TPressfoldPrinter::PreviewPrintClick(TObject*) {
  if (OnPrint) OnPrint(this);
  else PrintPages();
}

void TPressfoldPrinter::PrintPages() {
  TPrinter* p = Printer();
  p->BeginDoc();
  try {
    const TRect page{0, 0, p->GetPageWidth(), p->GetPageHeight()};
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      // BeginDoc has already opened the first sheet, so only later pages ask for a new one.
      if (i > 0) p->NewPage();
      p->GetCanvas()->StretchDraw(page, pages_[i].get());
    }
  } catch (...) {
    // A failure while drawing cancels the print job before the exception goes on to the caller.
    p->Abort();
    throw;
  }
  p->EndDoc();
}

TPressfoldPrinter* PressfoldPrinter() {
  static std::unique_ptr<TPressfoldPrinter> printer = std::make_unique<TPressfoldPrinter>();
  return printer.get();
}
