// printerdemo's dialog: the default printer's name, port, driver and orientation, the printer
// list, paper bins and paper sizes, all through korvane. Reports are "Dantry" message boxes.
#pragma once
#include <vcl/Forms.h>

#include <string>

class TEdit;
class TLabel;
class TButton;
class TListBox;
class TRadioButton;
class TPageControl;
class TTabSheet;

class TDantryForm : public TForm {
  DECLARE_CLASS(TDantryForm, TForm)
public:
  explicit TDantryForm(TComponent* owner);
  ~TDantryForm() override;
  // Has to run before Application->CreateForm builds the form, the order main follows.
  static void RegisterFormClasses();

  TPageControl* Pages = nullptr;
  TEdit* NameEdit = nullptr;
  TEdit* PortEdit = nullptr;
  TEdit* DriverEdit = nullptr;
  TLabel* OrientationLabel = nullptr;
  TButton* LandscapeButton = nullptr;
  TButton* PortraitButton = nullptr;
  TListBox* PrinterListBox = nullptr;
  TButton* GetPrintersButton = nullptr;
  TRadioButton* DefaultBinsRadio = nullptr;
  TRadioButton* NamedBinsRadio = nullptr;
  TListBox* BinListBox = nullptr;
  TButton* GetBinsButton = nullptr;
  TButton* SetBinButton = nullptr;
  TButton* GetBinButton = nullptr;
  TListBox* SizeListBox = nullptr;
  TButton* GetSizesButton = nullptr;
  TButton* SetSizeButton = nullptr;
  TButton* GetSizeButton = nullptr;
  TButton* AboutButton = nullptr;
  TButton* HelpButton = nullptr;
  TButton* ByeButton = nullptr;

  void LandscapeClick(TObject*);
  void PortraitClick(TObject*);
  // Adds the fetched names below those already in PrinterListBox, so a second click with four
  // printers leaves eight entries.
  void GetPrintersClick(TObject*);
  // Makes the selected printer the default, after which the name, port and orientation shown are
  // the new printer's.
  void PrinterDblClick(TObject*);
  // Refills BinListBox for the chosen kind without a further press of GetBinsButton. SetBinButton
  // is enabled for the plain list and disabled for the named one.
  void BinKindClick(TObject*);
  void GetBinsClick(TObject*);
  void SetBinClick(TObject*);
  void GetBinClick(TObject*);
  // Replaces the contents of SizeListBox, unlike the printer list, so repeated clicks leave one
  // copy of each size.
  void GetSizesClick(TObject*);
  void SetSizeClick(TObject*);
  void GetSizeClick(TObject*);
  void AboutClick(TObject*);
  void HelpClick(TObject*);
  void ByeClick(TObject*);
  void FormClose(TObject*, TCloseAction&);

private:
  void RefreshPrinter();
  void Report(const std::string& text);
  void FillBins();
  TTabSheet* Page(const std::string& caption);
  bool freed_ = false;
};
