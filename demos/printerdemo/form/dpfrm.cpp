// The printerdemo dialog, built in code: five pages over korvane's functions.
#include <printerdemo/dpfrm.h>

#include <printerdemo/PrintSettingsIntf.h>

#include <classes/Published.h>
#include <vcl/ComCtrls.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <win/System.h>

namespace psi = PrintSettingsIntf;

namespace {

// Builds a five-page printer dialog in code and turns its clicks into PrintSettingsIntf calls. The
// constructor creates the controls first, then the printer object, and then reads the current
// settings into the first page. The list pages work in two steps: one button fills a list box, and
// a later action takes the selected line and passes its name or leading number back to the
// library. Handlers that change the printer or its orientation read the values back, so the dialog
// shows what the library reports. The printer object lives until the form closes or is destroyed,
// with freed_ making sure it is released once.
template <typename T>
T* Place(TWinControl* parent, int left, int top, int width, int height) {
  // A control on a page gets the page's owner, which is the form, because Page creates the sheets
  // with the form as owner.
  auto* c = new T(parent->GetOwner() ? parent->GetOwner() : parent);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

void Fill(TListBox* box, const std::string& text) {
  // Entries are added to what the box already holds, so FillBins and GetSizesClick clear their box
  // first.
  for (const auto& entry : psi::ListEntries(text)) box->GetItems()->Add(entry);
}

}  // namespace

TTabSheet* TDantryForm::Page(const std::string& caption) {
  auto* page = new TTabSheet(this);
  // Needs Pages to be set. A sheet joins at the end, so the order of the Page calls is the order
  // of the tabs.
  page->SetPageControl(Pages);
  page->SetCaption(caption);
  return page;
}

TDantryForm::TDantryForm(TComponent* owner) : TForm(owner) {
  InitForm();
  Pages = new TPageControl(this);
  Pages->SetParent(this);
  Pages->SetBounds(8, 8, 424, 244);

  TTabSheet* orientation = Page("Orientation");
  // Returns the label so that OrientationLabel can be kept and changed later; the other captions
  // stay fixed.
  auto label = [&](TWinControl* parent, int left, int top, const std::string& text) {
    auto* l = Place<TLabel>(parent, left, top, 380, 16);
    l->SetCaption(text);
    return l;
  };
  label(orientation, 8, 10, "Default Printer");
  NameEdit = Place<TEdit>(orientation, 110, 8, 290, 21);
  label(orientation, 8, 38, "Port");
  PortEdit = Place<TEdit>(orientation, 110, 36, 290, 21);
  label(orientation, 8, 66, "Driver");
  DriverEdit = Place<TEdit>(orientation, 110, 64, 290, 21);
  // These fields just display what RefreshPrinter reads, so the user cannot type in them.
  for (TEdit* e : {NameEdit, PortEdit, DriverEdit}) e->SetEnabled(false);
  OrientationLabel = label(orientation, 8, 100, "");
  LandscapeButton = Place<TButton>(orientation, 8, 130, 120, 25);
  LandscapeButton->SetCaption("Set As Landscape");
  LandscapeButton->OnClick = TNotifyEvent(this, &TDantryForm::LandscapeClick);
  PortraitButton = Place<TButton>(orientation, 140, 130, 120, 25);
  PortraitButton->SetCaption("Set As Portrait");
  PortraitButton->OnClick = TNotifyEvent(this, &TDantryForm::PortraitClick);

  TTabSheet* printers = Page("Printer List");
  PrinterListBox = Place<TListBox>(printers, 8, 8, 300, 160);
  PrinterListBox->OnDblClick = TNotifyEvent(this, &TDantryForm::PrinterDblClick);
  label(printers, 8, 176, "Double-click on a printer to se it as default");
  GetPrintersButton = Place<TButton>(printers, 316, 8, 90, 25);
  GetPrintersButton->SetCaption("Get List");
  GetPrintersButton->OnClick = TNotifyEvent(this, &TDantryForm::GetPrintersClick);

  TTabSheet* bins = Page("Paper Bin");
  DefaultBinsRadio = Place<TRadioButton>(bins, 8, 8, 100, 20);
  DefaultBinsRadio->SetCaption("Default");
  // Checked before OnClick is assigned, because checking a radio button fires its click.
  // BinKindClick would then use NamedBinsRadio, BinListBox and SetBinButton, which are not created
  // yet.
  DefaultBinsRadio->SetChecked(true);
  DefaultBinsRadio->OnClick = TNotifyEvent(this, &TDantryForm::BinKindClick);
  NamedBinsRadio = Place<TRadioButton>(bins, 120, 8, 100, 20);
  NamedBinsRadio->SetCaption("Named");
  NamedBinsRadio->OnClick = TNotifyEvent(this, &TDantryForm::BinKindClick);
  BinListBox = Place<TListBox>(bins, 8, 34, 300, 170);
  GetBinsButton = Place<TButton>(bins, 316, 34, 90, 25);
  GetBinsButton->SetCaption("Get List");
  GetBinsButton->OnClick = TNotifyEvent(this, &TDantryForm::GetBinsClick);
  SetBinButton = Place<TButton>(bins, 316, 66, 90, 25);
  SetBinButton->SetCaption("Set Bin");
  SetBinButton->OnClick = TNotifyEvent(this, &TDantryForm::SetBinClick);
  GetBinButton = Place<TButton>(bins, 316, 98, 90, 25);
  GetBinButton->SetCaption("Get Bin");
  GetBinButton->OnClick = TNotifyEvent(this, &TDantryForm::GetBinClick);

  TTabSheet* sizes = Page("Paper Size");
  SizeListBox = Place<TListBox>(sizes, 8, 8, 300, 196);
  GetSizesButton = Place<TButton>(sizes, 316, 8, 90, 25);
  GetSizesButton->SetCaption("Get List");
  GetSizesButton->OnClick = TNotifyEvent(this, &TDantryForm::GetSizesClick);
  SetSizeButton = Place<TButton>(sizes, 316, 40, 90, 25);
  SetSizeButton->SetCaption("Set Size");
  SetSizeButton->OnClick = TNotifyEvent(this, &TDantryForm::SetSizeClick);
  GetSizeButton = Place<TButton>(sizes, 316, 72, 90, 25);
  GetSizeButton->SetCaption("Get Size");
  GetSizeButton->OnClick = TNotifyEvent(this, &TDantryForm::GetSizeClick);

  TTabSheet* other = Page("Other");
  // The captions stand 24 pixels apart, at 10, 34, 58, 82 and 106.
  int top = 10;
  for (const char* text : {"Paper Quality: Get/Set to HIGH, MEDIUM, LOW, DRAFT, CUSTOM",
                           "Print to FILE using dwSetDefaultPrinterEx", "Get / Set number of copies",
                           "Get / Set printer color settings ", "Get / Set printer collate options"}) {
    label(other, 8, top, text);
    top += 24;
  }
  Pages->SetActivePage(orientation);

  AboutButton = Place<TButton>(this, 8, 264, 80, 25);
  AboutButton->SetCaption("About");
  AboutButton->OnClick = TNotifyEvent(this, &TDantryForm::AboutClick);
  HelpButton = Place<TButton>(this, 96, 264, 80, 25);
  HelpButton->SetCaption("Help");
  HelpButton->OnClick = TNotifyEvent(this, &TDantryForm::HelpClick);
  ByeButton = Place<TButton>(this, 352, 264, 80, 25);
  ByeButton->SetCaption("Bye");
  ByeButton->OnClick = TNotifyEvent(this, &TDantryForm::ByeClick);

  // The object must exist before RefreshPrinter, whose calls all pass its handle.
  psi::CreatePrinterObject();
  RefreshPrinter();
  Application->SetHelpFile("korvane.hlp");
  OnClose = TCloseEvent(this, &TDantryForm::FormClose);
}

void TDantryForm::FormClose(TObject*, TCloseAction&) {
  // Closing a form need not destroy it, so the object is released here and the flag keeps the
  // destructor from releasing it again.
  if (!freed_) psi::FreePrinterObject();
  freed_ = true;
}

// The form class is enough, since the controls are created with new and not by class name.
void TDantryForm::RegisterFormClasses() { RegisterClasses({TDantryForm::StaticClass()}); }

TDantryForm::~TDantryForm() {
  // Covers a form that is destroyed without having been closed.
  if (!freed_) psi::FreePrinterObject();
}

void TDantryForm::Report(const std::string& text) { MessageBox(GetHandle(), text.c_str(), "Dantry", MB_OK); }

// Reads the four values afresh. A name, port or driver that cannot be fetched shows as blank, the
// orientation as a message.
void TDantryForm::RefreshPrinter() {
  NameEdit->SetText(psi::DefaultPrinterName());
  PortEdit->SetText(psi::DefaultPrinterPort());
  DriverEdit->SetText(psi::DefaultPrinterDriver());
  OrientationLabel->SetCaption(psi::OrientationText());
}

void TDantryForm::LandscapeClick(TObject*) {
  // 2 is landscape and 1 portrait, the same codes OrientationText reads. The result is not
  // checked; the label is read again, so after a refused change it still shows the orientation in
  // force.
  psi::SetOrientation(2);
  OrientationLabel->SetCaption(psi::OrientationText());
}

void TDantryForm::PortraitClick(TObject*) {
  psi::SetOrientation(1);
  OrientationLabel->SetCaption(psi::OrientationText());
}

void TDantryForm::GetPrintersClick(TObject*) { Fill(PrinterListBox, psi::PrinterList()); }

void TDantryForm::PrinterDblClick(TObject*) {
  const int index = PrinterListBox->GetItemIndex();
  // The index is negative when no line is selected.
  if (index < 0) return;
  // The whole line is the printer's name, unlike the bin and size lines, which start with a
  // number.
  psi::SetDefaultPrinter(PrinterListBox->GetItems()->Get(index));
  RefreshPrinter();
}

void TDantryForm::FillBins() {
  // Cleared before the fetch, so after a failure the box is empty and does not show the other kind
  // of list.
  BinListBox->GetItems()->Clear();
  bool fetched = true;
  std::string text = NamedBinsRadio->GetChecked() ? psi::NamedPaperBinList(&fetched) : psi::PaperBinList(&fetched);
  // A failed fetch is no list: its text is told, not cut at ";" into nothing.
  if (!fetched) return Report(text);
  Fill(BinListBox, text);
}

// Shared by both radio buttons. The box is refilled to match the checked kind, and Set Bin is
// enabled just for the default list.
void TDantryForm::BinKindClick(TObject*) {
  FillBins();
  SetBinButton->SetEnabled(!NamedBinsRadio->GetChecked());
}

void TDantryForm::GetBinsClick(TObject*) { FillBins(); }

void TDantryForm::SetBinClick(TObject*) {
  const int index = BinListBox->GetItemIndex();
  if (index < 0) {
    Report("No Paper Bin to choose from !");
    return;
  }
  // The library wants the bin's number, not its text, so a line such as "4 Manual" is sent as 4.
  const int bin = psi::EntryNumber(BinListBox->GetItems()->Get(index));
  Report(psi::SetDefaultSource(bin) ? "Set default Source succeeded" : "Set default Source failed");
}

void TDantryForm::GetBinClick(TObject*) {
  int bin = 0;
  // The number is used only when the fetch succeeded; otherwise the 0 it starts with is never
  // shown.
  Report(psi::GetDefaultSource(bin) ? "Default Paper Source :" + std::to_string(bin)
                                    : "Could not fetch default paper source");
}

void TDantryForm::GetSizesClick(TObject*) {
  SizeListBox->GetItems()->Clear();
  bool fetched = true;
  std::string text = psi::PaperSizeList(&fetched);
  // The text is a message here, not a list, so it is reported and the box stays empty.
  if (!fetched) return Report(text);
  Fill(SizeListBox, text);
}

void TDantryForm::SetSizeClick(TObject*) {
  const int index = SizeListBox->GetItemIndex();
  if (index < 0) {
    Report("No Paper Size to choose from !");
    return;
  }
  // As with bins, the number at the start of the line is what gets set.
  const int paper = psi::EntryNumber(SizeListBox->GetItems()->Get(index));
  Report(psi::SetPaperSize(paper) ? "Set Paper Size succeeded" : "Set Paper Size failed");
}

void TDantryForm::GetSizeClick(TObject*) {
  int paper = 0;
  Report(psi::GetPaperSize(paper) ? "Default Paper Size :" + std::to_string(paper)
                                  : "Could not fetch default paper size. Is your printer online ?");
}

void TDantryForm::AboutClick(TObject*) { psi::About(); }
// Opens topic 1 of the help file named in the constructor.
void TDantryForm::HelpClick(TObject*) { Application->HelpContext(1); }
// Close raises OnClose, so FormClose releases the printer object on this path too.
void TDantryForm::ByeClick(TObject*) { Close(); }

// Nothing is published because the constructor connects the events by pointer.
IMPLEMENT_CLASS(TDantryForm) {}
