// The cross-tab demonstration program's forms: the main form with its two demo buttons, the
// query form (sample queries or one typed in, split into cross columns, rows and values)
// and the table form (the sample sales table, with headings, dragging and Expand All).
#pragma once
#include <vcl/Forms.h>

class TButton;
class TDataSource;
class TDBTavrel;
class TEdit;
class TImage;
class TMemo;
class TPrintDialog;
class TPrinterSetupDialog;
class TQuery;
class TSaveDialog;
class TTable;
class TTavrelReport;

class TMainForm : public TForm {
  DECLARE_CLASS(TMainForm, TForm)
public:
  explicit TMainForm(TComponent* owner);
  static void RegisterFormClasses();
  TButton* tcrosstabdemo = nullptr;
  TButton* tcrosssqldemo = nullptr;
  void tcrosstabdemoClick(TObject* sender);
  void tcrosssqldemoClick(TObject* sender);
  void closeBClick(TObject* sender);
};

// What the two demo forms share: the report's buttons.
class TTavrelDemoForm : public TForm {
  DECLARE_CLASS(TTavrelDemoForm, TForm)
public:
  explicit TTavrelDemoForm(TComponent* owner) : TForm(owner) {}
  TImage* Image1 = nullptr;
  TDBTavrel* DBTavrel1 = nullptr;
  TPrintDialog* PrintDialog1 = nullptr;
  TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TTavrelReport* TavrelReport1 = nullptr;
  TDataSource* DataSource1 = nullptr;
  void previewBClick(TObject* sender);
  void printBClick(TObject* sender);
  void PrinterSetupClick(TObject* sender);
  void SaveHTMLClick(TObject* sender);
  void closeBClick(TObject* sender);

protected:
  // Finds the shared components and shows the header logo.
  void BindShared();
  // After a cross field moved, widens each column whose group labels (drawn after their
  // glyph) no longer fit, so that no heading is cut.
  void FitHeadings(TObject* sender);
};

class TTCrossSQLForm : public TTavrelDemoForm {
  DECLARE_CLASS(TTCrossSQLForm, TTavrelDemoForm)
public:
  explicit TTCrossSQLForm(TComponent* owner);
  TMemo* Memo1 = nullptr;
  TEdit* ncolE = nullptr;
  TEdit* nrowE = nullptr;
  TEdit* nvalE = nullptr;
  TQuery* Query1 = nullptr;
  void ex1Click(TObject* sender);
  void ex2Click(TObject* sender);
  void ex3Click(TObject* sender);
  void goClick(TObject* sender);
  void clearBClick(TObject* sender);

private:
  void Example(std::initializer_list<const char*> lines, int ncols, int nrows, int nvals);
};

class TTCrossTabForm : public TTavrelDemoForm {
  DECLARE_CLASS(TTCrossTabForm, TTavrelDemoForm)
public:
  explicit TTCrossTabForm(TComponent* owner);
  TButton* heading = nullptr;
  TButton* dragging = nullptr;
  TTable* Table1 = nullptr;
  void headingClick(TObject* sender);
  void draggingClick(TObject* sender);
  void exapandallBClick(TObject* sender);
};

extern TMainForm* MainForm;
extern TTCrossSQLForm* TCrossSQLForm;
extern TTCrossTabForm* TCrossTabForm;

// Creates the three forms in order (the application's main form first).
void CreateTavrelDemoForms();
