// The print and printer-setup dialogs, built as forms in code.
#include <vcl/PrintDialogs.h>

#include "DlgInternal.h"

#include <win/Spooler.h>

#include <classes/Published.h>
#include <rtl/StringList.h>
#include <vcl/ComboBox.h>
#include <vcl/Printers.h>
#include <vcl/StdCtrls.h>

#include <algorithm>
#include <cstdlib>

// Lets the user choose how to print and set up the printer, in two modal dialogs whose forms are
// built afresh on each Execute. Both fill their controls from the current state, run the form, and
// take the choices over only when it closes with OK. The print dialog keeps its choices in its own
// fields and hands the number of copies to the shared printer object. The setup dialog keeps
// nothing: orientation goes to the printer object and paper to the spooler. Controls belong to
// their form, so they must be read before it is freed.
IMPLEMENT_CLASS(TPrintDialog) {
  Published<&TPrintDialog::GetCollate, &TPrintDialog::SetCollate>("Collate", false);
  Published<&TPrintDialog::GetCopies, &TPrintDialog::SetCopies>("Copies", 1);
  Published<&TPrintDialog::GetFromPage, &TPrintDialog::SetFromPage>("FromPage", 0);
  Published<&TPrintDialog::GetMaxPage, &TPrintDialog::SetMaxPage>("MaxPage", 0);
  Published<&TPrintDialog::GetMinPage, &TPrintDialog::SetMinPage>("MinPage", 0);
  Published<&TPrintDialog::GetPrintRange, &TPrintDialog::SetPrintRange>("PrintRange", prAllPages);
  Published<&TPrintDialog::GetToPage, &TPrintDialog::SetToPage>("ToPage", 0);
}
IMPLEMENT_CLASS(TPrinterSetupDialog) {}

namespace {

template <class T>
T* Make(TForm* form, const char* name, int x, int y, int w, int h) {
  auto* c = new T(form);
  c->SetName(name);
  c->SetParent(form);
  c->SetBounds(x, y, w, h);
  return c;
}

// The form is owned by Application, but each Execute frees it itself once the answers are read.
TForm* NewDialog(const char* caption, int w, int h) {
  auto* form = new TForm(Application);
  form->SetBorderStyle(bsDialog);
  form->SetCaption(caption);
  form->SetPosition(poScreenCenter);
  form->SetClientWidth(w);
  form->SetClientHeight(h);
  return form;
}

// Places the buttons from the right edge, so the client width must be set before this call. A
// width of 360 puts OK at 190 and Cancel at 275, which leaves 10 free on the right.
void AddButtons(TForm* form, int y) {
  auto* ok = Make<TButton>(form, "OK", form->GetClientWidth() - 170, y, 75, 25);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = Make<TButton>(form, "Cancel", form->GetClientWidth() - 85, y, 75, 25);
  cancel->SetCaption("Cancel");
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
}

int NumberOf(TEdit* edit, int fallback) {
  const std::string text = edit->GetText();
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number: "12" gives 12, while "12a" and an empty box give the
  // fallback. A number too long for strtol comes back as the largest or smallest long, which the
  // limits also turn down.
  if (text.empty() || (end && *end) || v < -1000000 || v > 1000000) return fallback;
  return int(v);
}

}  // namespace

bool TPrintDialog::Execute() {
  TForm* form = NewDialog("Print", 360, 200);
  auto* printer = Make<TLabel>(form, "PrinterLabel", 10, 10, 300, 16);
  printer->SetCaption("Printer: " + Printer()->GetPrinters()->GetStrings(Printer()->GetPrinterIndex()));
  auto* copiesLabel = Make<TLabel>(form, "CopiesLabel", 10, 40, 120, 16);
  copiesLabel->SetCaption("Number of &copies:");
  auto* copies = Make<TEdit>(form, "CopiesEdit", 140, 36, 60, 22);
  copiesLabel->SetFocusControl(copies);
  copies->SetText(std::to_string(copies_));
  auto* collate = Make<TCheckBox>(form, "Collate", 220, 38, 100, 20);
  collate->SetCaption("C&ollate");
  collate->SetChecked(collate_);
  auto* all = Make<TRadioButton>(form, "AllPages", 10, 72, 100, 20);
  all->SetCaption("&All");
  auto* selection = Make<TRadioButton>(form, "Selection", 10, 96, 100, 20);
  selection->SetCaption("&Selection");
  selection->SetEnabled(options_.Contains(poSelection));
  auto* pages = Make<TRadioButton>(form, "PageNums", 10, 120, 70, 20);
  pages->SetCaption("&Pages");
  pages->SetEnabled(options_.Contains(poPageNums));
  auto* fromLabel = Make<TLabel>(form, "FromLabel", 85, 122, 35, 16);
  fromLabel->SetCaption("&from:");
  auto* from = Make<TEdit>(form, "FromEdit", 120, 118, 50, 22);
  fromLabel->SetFocusControl(from);
  from->SetText(std::to_string(fromPage_));
  auto* toLabel = Make<TLabel>(form, "ToLabel", 180, 122, 20, 16);
  toLabel->SetCaption("&to:");
  auto* to = Make<TEdit>(form, "ToEdit", 205, 118, 50, 22);
  toLabel->SetFocusControl(to);
  to->SetText(std::to_string(toPage_));
  (printRange_ == prSelection ? selection : printRange_ == prPageNums ? pages : all)->SetChecked(true);
  AddButtons(form, 165);
  DoShow();
  const bool ok = vcl::dialogs::RunModal(form) == mrOk;
  if (ok) {
    // Text that is no number keeps the old count, and 0 or less becomes 1.
    copies_ = std::max(1, NumberOf(copies, copies_));
    collate_ = collate->GetChecked();
    printRange_ = pages->GetChecked() ? prPageNums : selection->GetChecked() ? prSelection : prAllPages;
    // With another range chosen, the page numbers from before stay as they were.
    if (printRange_ == prPageNums) {
      // Page numbers stay within MinPage..MaxPage (when a range is given) and in order.
      int f = NumberOf(from, fromPage_), t = NumberOf(to, toPage_);
      if (maxPage_ > 0 || minPage_ > 0) {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. With only MinPage set to 5, both bounds are 5.
        f = std::clamp(f, minPage_, std::max(minPage_, maxPage_));
        t = std::clamp(t, minPage_, std::max(minPage_, maxPage_));
      }
      // With limits 1 to 10, an entry from 12 to 3 is clamped to 10 and 3 and then swapped to 3
      // and 10.
      if (t < f) std::swap(f, t);
      fromPage_ = f;
      toPage_ = t;
    }
    // EndDoc adds the whole set of pages once per copy, so 2 copies of 3 pages come out as 6
    // pages.
    Printer()->SetCopies(copies_);
  }
  form->Free();
  DoClose();
  return ok;
}

bool TPrinterSetupDialog::Execute() {
  TForm* form = NewDialog("Print Setup", 320, 150);
  auto* printer = Make<TLabel>(form, "PrinterLabel", 10, 10, 300, 16);
  printer->SetCaption("Printer: " + Printer()->GetPrinters()->GetStrings(Printer()->GetPrinterIndex()));
  auto* portrait = Make<TRadioButton>(form, "Portrait", 10, 40, 100, 20);
  portrait->SetCaption("P&ortrait");
  auto* landscape = Make<TRadioButton>(form, "Landscape", 10, 64, 100, 20);
  landscape->SetCaption("L&andscape");
  (Printer()->GetOrientation() == poPortrait ? portrait : landscape)->SetChecked(true);
  auto* paperLabel = Make<TLabel>(form, "PaperLabel", 140, 42, 50, 16);
  paperLabel->SetCaption("Pa&per:");
  auto* paper = Make<TComboBox>(form, "PaperCombo", 190, 38, 110, 22);
  paperLabel->SetFocusControl(paper);
  paper->SetStyle(csDropDownList);
  // The papers the selected printer takes.
  win::TPrinterSetup setup;
  // Kept for the whole call, so that the paper is written back to the same printer the list was
  // read from.
  const std::string printerName = Printer()->GetPrinterName();
  win::ReadPrinterSetup(printerName, setup);
  // Items go in the order of setup.papers, because the chosen index is used below to look up the
  // paper in that array.
  for (short p : setup.papers) paper->GetItems()->Add(win::PaperName(p));
  // A paper that is not in the list gives -1, which leaves nothing selected.
  paper->SetItemIndex(paper->GetItems()->IndexOf(Printer()->GetPaperName()));
  AddButtons(form, 115);
  DoShow();
  const bool ok = vcl::dialogs::RunModal(form) == mrOk;
  if (ok) {
    // SetOrientation throws while a job is running, so the choice is passed on only between jobs.
    if (!Printer()->GetPrinting()) Printer()->SetOrientation(landscape->GetChecked() ? poLandscape : poPortrait);
    // The chosen paper becomes the printer's default through the spooler.
    const int chosen = paper->GetItemIndex();
    HANDLE handle = nullptr;
    // The index is tested first, so a printer handle is opened only when there is a paper to
    // write.
    if (chosen >= 0 && chosen < int(setup.papers.size()) && OpenPrinter(printerName.c_str(), &handle, nullptr)) {
      DEVMODE mode{};
      // dmFields tells the spooler which members of the DEVMODE count; here it is the paper size
      // alone.
      mode.dmFields = DM_PAPERSIZE;
      mode.dmPaperSize = setup.papers[std::size_t(chosen)];
      PRINTER_INFO_2 info{};
      info.pDevMode = &mode;
      // This is the spooler's call, not the SetPrinter that swaps the shared printer object. The 2
      // must match the PRINTER_INFO_2 structure. Outside a job, TPrinter reads its paper afresh on
      // each query, so it needs no notice of the change.
      SetPrinter(handle, 2, reinterpret_cast<BYTE*>(&info), 0);
      ClosePrinter(handle);
    }
  }
  form->Free();
  DoClose();
  return ok;
}
