// The printer: a canvas whose pages are recorded as metafiles and written, when the job ends,
// as one PDF: sent to the selected printer of the machine's printing system, or written as a
// file into the selected emulated printer's folder.
//
// The printers are the spooler's (win/Spooler.h): the printing system's printers (their paper
// and bin go with the job; no file is kept: GetFileName stays as it was), then the emulated
// printers, the sections of "printers.ini" in the Windows folder below the settings root, or
// the one "PDF Printer" when the file names none. An emulated printer's settings give:
//   Folder=      where jobs are written (default: <settings root>/printouts)
//   Paper=       the paper (a DMPAPER number, or "A4" / "Letter"; default the printer's first)
//   Orientation= the orientation a newly selected printer starts with (1 portrait, 2 landscape)
//   Resolution=  dots per inch of the canvas (default 300, 72..1200)
// Each job becomes "<Title>.pdf" in that folder ("Document" for an empty title; characters that
// cannot stand in a file name become "_"; an existing file is never overwritten: " (2)", " (3)"
// ... are added). Text drawn on the canvas is real PDF text; lines, shapes and fills are vector
// paths; pictures are embedded images. A landscape page is written wider than high.
#pragma once
#include <rtl/Exceptions.h>
#include <rtl/Object.h>
#include <vcl/Forward.h>

#include <string>
#include <vector>

class TCanvas;
class TMetafile;
class TStrings;
class TPrinterCanvas;
class TPdfWriter;

enum TPrinterOrientation { poPortrait, poLandscape };

class EPrinter : public Exception {
public:
  using Exception::Exception;
};

class TPrinter : public TObject {
public:
  TPrinter();
  ~TPrinter() override;

  // ---- The job
  // Starts a job on page 1. EPrinter "Printing in progress" while a job runs.
  void BeginDoc();
  // Ends the page and starts the next. EPrinter "Printer is not currently printing" outside a job.
  void NewPage();
  // Ends the job and writes the PDF file (Copies times the pages). EPrinter "Printer is not
  // currently printing" outside a job; EPrinter with the reason when the file cannot be written.
  void EndDoc();
  // Ends the job without writing anything.
  void Abort();
  bool GetAborted() const { return aborted_; }
  bool GetPrinting() const { return printing_; }
  int GetPageNumber() const { return printing_ ? int(pages_.size()) : 0; }
  // The canvas of the page being printed (the same object for every page of every job).
  TCanvas* GetCanvas();
  const std::string& GetTitle() const { return title_; }
  void SetTitle(const std::string& value) { title_ = value; }
  int GetCopies() const { return copies_; }
  void SetCopies(int value) { copies_ = value < 1 ? 1 : value; }

  // ---- The paper
  // The selected printer's orientation until one is set.
  TPrinterOrientation GetOrientation();
  // EPrinter "Cannot change orientation while printing" during a job.
  void SetOrientation(TPrinterOrientation value);
  // The page in canvas pixels at the resolution.
  int GetPageWidth();
  int GetPageHeight();
  int GetResolution();
  // The platform's name of the paper ("A4", "Letter", "Legal", ...).
  std::string GetPaperName();

  // ---- The printers
  TStrings* GetPrinters();
  // The font faces the printer draws (the PDF printer's scalable faces), sorted.
  TStrings* GetFonts();
  // -1 selects the spooler's default printer. Selecting a printer takes its orientation.
  // EPrinter "Printer selected is not valid" out of range.
  int GetPrinterIndex();
  void SetPrinterIndex(int value);
  // The name of the selected printer.
  std::string GetPrinterName();
  // The folder jobs are written to (made when missing).
  std::string GetOutputFolder();
  // The file the last job was written to ("" before the first).
  const std::string& GetFileName() const { return fileName_; }
  // The pages of the job in progress, or of the last job finished, as metafiles owned by the
  // printer (what a print preview shows).
  int GetPageCount() const { return int(pages_.size()); }
  TMetafile* GetPage(int index) const;

private:
  void FinishPage();
  void StartPage();
  void ClearPages();
  void ReadSettings();
  void SendToPrintingSystem(TPdfWriter& pdf);

  TPrinterCanvas* canvas_ = nullptr;
  TStrings* fonts_ = nullptr;
  std::vector<TMetafile*> pages_;
  TStrings* printers_ = nullptr;
  std::string title_;
  std::string fileName_;
  int copies_ = 1;
  int printerIndex_ = -1;
  int resolution_ = 300;
  short paper_ = 9;  // DMPAPER_A4
  std::string paperName_ = "A4";
  short bin_ = 0;
  bool system_ = false;  // the printing system's printer: the job goes there
  int paperWidth_ = 2100, paperHeight_ = 2970;  // tenths of a millimetre, portrait
  std::string folder_;
  bool orientationRead_ = false;
  TPrinterOrientation orientation_ = poPortrait;
  bool printing_ = false;
  bool aborted_ = false;
};

// The one printer of the application (made on first use).
TPrinter* Printer();
// Puts another printer in its place and returns the one it had (the caller owns it).
TPrinter* SetPrinter(TPrinter* printer);

enum TPrintScale { poNone, poProportional, poPrintToFit };
// Prints a form as a one-page job titled with its caption: the form's client area painted as
// on the screen, scaled by poProportional to the same size on paper as on a 96 dpi screen,
// by poPrintToFit to the page width, or pixel for pixel by poNone.
void PrintForm(TCustomForm* form, TPrintScale scale = poProportional);
