// The PDF printer: a recording canvas, the pages as metafiles, and the job written as a PDF.
#include <vcl/Printers.h>

#include <gdi/Graphic.h>
#include <gdi/Metafile.h>
#include <rtl/CodePage.h>
#include <rtl/IniFiles.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <vcl/PdfWriter.h>
#include <win/Spooler.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrinterName = "PDF Printer";

}  // namespace

// A metafile that can replay itself onto any canvas, so that a page drawn on the printer's
// canvas is recorded call by call (text stays text) instead of as a picture.
class TPageReplay : public TMetafile {
public:
  using TMetafile::DrawOn;
};

// The printer's canvas: a recording canvas whose recording is handed over page by page. Every
// drawing call is recorded with the pen, brush and font in force; drawing also goes to a
// one-pixel bitmap so that measuring text and the context calls behave as on any canvas.
class TPrinterCanvas : public TMetafileCanvas {
public:
  TPrinterCanvas() : TMetafileCanvas(nullptr, nullptr) {}
  // Starts a new page with fresh tools at the resolution.
  void StartPage(int dpi) {
    GetPen()->SetColor(clBlack);
    GetPen()->SetWidth(1);
    GetPen()->SetStyle(psSolid);
    GetPen()->SetMode(pmCopy);
    GetBrush()->SetColor(clWhite);
    GetBrush()->SetStyle(bsSolid);
    GetFont()->SetPixelsPerInch(dpi);
    GetFont()->SetName("Arial");
    GetFont()->SetSize(10);
    GetFont()->SetColor(clBlack);
    GetFont()->SetStyle({});
    SetCopyMode(cmSrcCopy);
    MoveTo(0, 0);
    RestartRecording();
  }
  // The page's recording as a metafile of the page's size.
  void EndPage(TMetafile* page, int width, int height, const std::string& title) {
    page->SetRecording(width, height, kPrinterName, title, TakeRecording());
  }

  // Metafiles (pages of a preview, recorded reports) are replayed call by call.
  void StretchDraw(const TRect& rect, TGraphic* graphic) override {
    if (auto* m = dynamic_cast<TMetafile*>(graphic)) {
      if (m->Empty()) return;
      TPageReplay replay;
      replay.Assign(m);
      replay.DrawOn(this, rect);
      return;
    }
    TCanvas::StretchDraw(rect, graphic);
  }
};

// ---- TPrinter -------------------------------------------------------------------------------

TPrinter::TPrinter() { printers_ = new TStringList; }

TPrinter::~TPrinter() {
  ClearPages();
  delete canvas_;
  delete printers_;
  delete fonts_;
}

std::string TPrinter::GetPrinterName() {
  if (printerIndex_ >= 0) {
    GetPrinters();
    if (printerIndex_ < printers_->GetCount()) return printers_->Get(printerIndex_);
  }
  DWORD size = 0;
  GetDefaultPrinter(nullptr, &size);
  std::string name(size, '\0');
  if (size == 0 || !GetDefaultPrinter(name.data(), &size)) return kPrinterName;
  name.resize(size - 1);
  return name;
}

// The selected printer's paper, resolution and folder; its orientation once per selection.
void TPrinter::ReadSettings() {
  win::TPrinterSetup setup;
  if (!win::ReadPrinterSetup(GetPrinterName(), setup)) win::ReadPrinterSetup(win::PrinterNames().front(), setup);
  resolution_ = setup.resolution;
  paper_ = setup.paper;
  paperName_ = win::PaperName(setup, paper_);
  bin_ = setup.bin;
  system_ = setup.system;
  if (!win::PaperSize(setup, paper_, paperWidth_, paperHeight_)) {
    paperWidth_ = 2100;  // a paper without a known size prints on A4
    paperHeight_ = 2970;
  }
  folder_ = setup.folder;
  if (!orientationRead_) {
    orientation_ = setup.orientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
    orientationRead_ = true;
  }
}

std::string TPrinter::GetOutputFolder() {
  if (!printing_) ReadSettings();
  const std::string folder = folder_;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec && !fs::is_directory(folder)) throw EPrinter("Cannot make the print folder " + folder + ": " + ec.message());
  return folder;
}

int TPrinter::GetResolution() {
  if (!printing_) ReadSettings();
  return resolution_;
}

std::string TPrinter::GetPaperName() {
  if (!printing_) ReadSettings();
  return paperName_;
}

int TPrinter::GetPageWidth() {
  const int dpi = GetResolution();
  const int w = int(paperWidth_ / 254.0 * dpi + 0.5), h = int(paperHeight_ / 254.0 * dpi + 0.5);
  return orientation_ == poPortrait ? w : h;
}

int TPrinter::GetPageHeight() {
  const int dpi = GetResolution();
  const int w = int(paperWidth_ / 254.0 * dpi + 0.5), h = int(paperHeight_ / 254.0 * dpi + 0.5);
  return orientation_ == poPortrait ? h : w;
}

TPrinterOrientation TPrinter::GetOrientation() {
  if (!orientationRead_ && !printing_) ReadSettings();
  return orientation_;
}

void TPrinter::SetOrientation(TPrinterOrientation value) {
  if (printing_) throw EPrinter("Cannot change orientation while printing");
  if (!orientationRead_) ReadSettings();
  orientation_ = value;
}

TStrings* TPrinter::GetPrinters() {
  // The spooler's list, read again while no job runs (another program may change it).
  if (!printing_) {
    const auto names = win::PrinterNames();
    bool same = int(names.size()) == printers_->GetCount();
    for (std::size_t i = 0; same && i < names.size(); ++i) same = printers_->Get(int(i)) == names[i];
    if (!same) {
      printers_->Clear();
      for (const auto& n : names) printers_->Add(n);
    }
  }
  return printers_;
}

TStrings* TPrinter::GetFonts() {
  // The PDF writer draws with the scalable DejaVu families standing in for these faces; the
  // screen's raster faces (MS Sans Serif, Small Fonts, System) have no printer face.
  if (!fonts_) {
    fonts_ = new TStringList;
    for (const char* face : {"Arial", "Courier New", "Times New Roman"}) fonts_->Add(face);
  }
  return fonts_;
}

void TPrinter::SetPrinterIndex(int value) {
  if (value < -1 || value >= GetPrinters()->GetCount()) throw EPrinter("Printer selected is not valid");
  if (printing_) throw EPrinter("Printing in progress");
  printerIndex_ = value;
  orientationRead_ = false;
}

int TPrinter::GetPrinterIndex() {
  if (printerIndex_ >= 0) return printerIndex_;
  const int index = GetPrinters()->IndexOf(GetPrinterName());
  return index < 0 ? 0 : index;
}

TCanvas* TPrinter::GetCanvas() {
  if (!canvas_) {
    canvas_ = new TPrinterCanvas;
    canvas_->StartPage(GetResolution());
  }
  return canvas_;
}

TMetafile* TPrinter::GetPage(int index) const {
  if (index < 0 || index >= int(pages_.size())) throw EPrinter("Page index out of range");
  return pages_[index];
}

void TPrinter::ClearPages() {
  for (TMetafile* m : pages_) delete m;
  pages_.clear();
}

void TPrinter::StartPage() {
  pages_.push_back(new TMetafile);
  GetCanvas();
  canvas_->StartPage(resolution_);
}

void TPrinter::FinishPage() {
  if (!pages_.empty()) canvas_->EndPage(pages_.back(), GetPageWidth(), GetPageHeight(), title_);
}

void TPrinter::BeginDoc() {
  if (printing_) throw EPrinter("Printing in progress");
  ReadSettings();
  ClearPages();
  aborted_ = false;
  printing_ = true;
  StartPage();
}

void TPrinter::NewPage() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  FinishPage();
  StartPage();
}

void TPrinter::Abort() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  ClearPages();
  printing_ = false;
  aborted_ = true;
}

namespace {

// The job's file name from its title: characters that would leave the folder or cannot stand
// in a file name become "_", and an existing file is never overwritten.
std::string JobFileName(const std::string& folder, const std::string& title) {
  std::string base;
  for (unsigned char c : title) {
    if (c < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|' || c == 127)
      base += '_';
    else
      base += char(c);
  }
  while (!base.empty() && (base.front() == '.' || base.front() == ' ')) base.erase(base.begin());
  while (!base.empty() && (base.back() == '.' || base.back() == ' ')) base.pop_back();
  if (base.size() > 120) base.resize(120);
  if (base.empty()) base = "Document";
  fs::path path = fs::path(folder) / (AnsiToUtf8(base) + ".pdf");
  for (int n = 2; fs::exists(path); ++n) path = fs::path(folder) / (AnsiToUtf8(base) + " (" + std::to_string(n) + ").pdf");
  return path.string();
}

}  // namespace

void TPrinter::EndDoc() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  FinishPage();
  printing_ = false;
  TPdfWriter pdf;
  pdf.SetTitle(title_);
  pdf.SetCreator(kPrinterName);
  const int w = GetPageWidth(), h = GetPageHeight();
  for (int copy = 0; copy < copies_; ++copy)
    for (TMetafile* page : pages_) pdf.AddPage(page, w, h, resolution_);
  if (system_) return SendToPrintingSystem(pdf);
  const std::string file = JobFileName(GetOutputFolder(), title_);
  try {
    pdf.SaveToFile(file);
  } catch (const EPdfError& e) {
    throw EPrinter(e.GetMessage());
  }
  fileName_ = file;
}

// The job's PDF goes to the printing system from a private file that is removed once handed
// over (the printing system keeps its own copy until printed).
void TPrinter::SendToPrintingSystem(TPdfWriter& pdf) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  std::string folder = (temp.empty() ? fs::path("/tmp") : temp).string() + "/collection-print-XXXXXX";
  if (!mkdtemp(folder.data())) throw EPrinter("Cannot make a folder for the print job");
  const std::string file = folder + "/job.pdf";
  std::string error;
  bool sent = false;
  try {
    pdf.SaveToFile(file);
    sent = win::PrintPdf(GetPrinterName(), file, title_, paper_, bin_, &error);
  } catch (const EPdfError& e) {
    error = e.GetMessage();
  }
  fs::remove_all(folder, ec);
  if (!sent) throw EPrinter("The job did not reach the printer: " + error);
}

// ---- The printer object ---------------------------------------------------------------------

namespace {
TPrinter* thePrinter = nullptr;
}

TPrinter* Printer() {
  if (!thePrinter) thePrinter = new TPrinter;
  return thePrinter;
}

TPrinter* SetPrinter(TPrinter* printer) {
  TPrinter* old = thePrinter;
  thePrinter = printer;
  return old;
}

void PrintForm(TCustomForm* form, TPrintScale scale) {
  if (!form) return;
  const TRect client = form->GetClientRect();
  TBitmap image;
  image.SetPixelFormat(pf24bit);
  image.SetWidth(std::max(1, int(client.right)));
  image.SetHeight(std::max(1, int(client.bottom)));
  form->PaintTo(image.GetCanvas()->GetHandle(), 0, 0);
  TPrinter* p = Printer();
  p->SetTitle(form->GetCaption());
  p->BeginDoc();
  try {
    int w = image.GetWidth(), h = image.GetHeight();
    if (scale == poProportional) {
      w = w * p->GetResolution() / 96;
      h = h * p->GetResolution() / 96;
    } else if (scale == poPrintToFit) {
      const int pw = p->GetPageWidth();
      h = int(double(h) * pw / w);
      w = pw;
      if (h > p->GetPageHeight()) {
        w = int(double(w) * p->GetPageHeight() / h);
        h = p->GetPageHeight();
      }
    }
    p->GetCanvas()->StretchDraw(TRect{0, 0, w, h}, &image);
  } catch (...) {
    p->Abort();
    throw;
  }
  p->EndDoc();
}
