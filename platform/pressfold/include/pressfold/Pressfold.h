// The report pack's printer object: one shared object that collects a report's pages as
// metafiles, shows them in a preview and prints them.
//
// Units: the paper is measured in tenths of a millimetre; GetXFactor/GetYFactor turn it into
// report units, one report unit being one 96-dpi pixel on paper (A4 = 794 x 1123 units,
// Letter = 816 x 1056). A page's canvas is a metafile canvas drawn at
// CanvasUnitsPerReportUnit canvas units per report unit; each page metafile is sized to the
// paper in canvas units (as the paper was at ResetPages), so a page stretched over the
// printer's page keeps one report unit at 0.75 pt.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <rtl/Exceptions.h>
#include <rtl/Object.h>

#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TMetafile;
class TMetafileCanvas;
class TPrintPreview;

RTL_DECLARE_EXCEPTION(EPressfoldError, Exception)

class TPressfoldPrinter : public TComponent {
public:
  static constexpr double CanvasUnitsPerReportUnit = 1.875;

  TPressfoldPrinter();
  ~TPressfoldPrinter() override;

  // Frees the pages (and a preview showing them) and puts the paper back to the control
  // layer printer's (A4 or Letter). EPressfoldError while the pages are being printed.
  void ResetPages();
  // Starts a document: the first page is started by NewPage.
  void BeginDoc();
  // Ends the page being drawn and starts the next; its canvas is GetCanvas().
  void NewPage();
  // Ends the page being drawn and the document.
  void EndDoc();
  bool GetDrawing() const { return drawing_; }

  // The paper in tenths of a millimetre, and the factors that turn it into report units.
  int GetPaperWidth() const { return paperWidth_; }
  void SetPaperWidth(int value) { paperWidth_ = value; }
  int GetPaperLength() const { return paperLength_; }
  void SetPaperLength(int value) { paperLength_ = value; }
  double GetXFactor() const { return xFactor_; }
  double GetYFactor() const { return yFactor_; }

  // The canvas of the page being drawn (null outside a page).
  TCanvas* GetCanvas() const;
  int GetPageCount() const { return int(pages_.size()); }
  // Page index, counted from 1; null outside 1..GetPageCount().
  TMetafile* GetPages(int index) const;

  // Shows the pages: OnPreview when assigned, else the standard preview window.
  void Preview();
  // Prints every page on the control layer's printer, each stretched over the printer's page.
  void PrintPages();
  // The standard preview window last shown (null when none).
  TPrintPreview* GetPreviewForm() const { return preview_; }
  // While set, ResetPages and NewPage refuse (pages are being printed by someone).
  void SetPrintingPages(bool value) { printingPages_ = value; }
  bool GetPrintingPages() const { return printingPages_; }

  TNotifyEvent OnPreview;
  // The print event: the preview window's Print button calls it instead of PrintPages.
  TNotifyEvent OnPrint;

  // The preview window's Print button.
  void PreviewPrintClick(TObject* sender);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  void FinishPage();
  void FreePreview();

  std::vector<std::unique_ptr<TMetafile>> pages_;
  TMetafileCanvas* canvas_ = nullptr;
  TPrintPreview* preview_ = nullptr;
  int paperWidth_ = 2100, paperLength_ = 2970;
  int pageWidth_ = 0, pageHeight_ = 0;  // page metafile size in canvas units
  double xFactor_ = 0, yFactor_ = 0;
  bool drawing_ = false;
  bool printingPages_ = false;
};

// The one printer object of the application (made on first use, freed at exit).
TPressfoldPrinter* PressfoldPrinter();
