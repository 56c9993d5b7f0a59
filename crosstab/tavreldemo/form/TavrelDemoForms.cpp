// The cross-tab demonstration program's forms.
#include <tavreldemo/TavrelDemoForms.h>

#include <classes/Published.h>
#include <crosstab/Tavrel.h>
#include <crosstab/Tavrelreport.h>
#include <db/DBTables.h>
#include <pressfold/Pressfold.h>
#include <gdi/Picture.h>
#include <rtl/Resources.h>
#include <rtl/StringList.h>
#include <vcl/Dialogs.h>
#include <vcl/PrintDialogs.h>
#include <vcl/Printers.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/System.h>

// Drives a cross-tab grid and its report from three windows: a main one that opens the two others,
// one fed by a typed query and one fed by a sample table. Each constructor calls InitForm first
// and then looks components up by name, so a pointer stays null when the name or the type does not
// match. The two demo windows inherit preview, printing, HTML saving and heading fitting from a
// common base. CreateTavrelDemoForms registers the component classes, then fills these three
// globals, through which the main window's buttons reach the other two.
TMainForm* MainForm = nullptr;
TTCrossSQLForm* TCrossSQLForm = nullptr;
TTCrossTabForm* TCrossTabForm = nullptr;

// The strings are the names by which a stored form refers to its event handlers, so a renamed
// method must keep its string or have the form changed with it.
IMPLEMENT_CLASS(TMainForm) {
  PublishedMethod("tcrosstabdemoClick", &TMainForm::tcrosstabdemoClick);
  PublishedMethod("tcrosssqldemoClick", &TMainForm::tcrosssqldemoClick);
  PublishedMethod("closeBClick", &TMainForm::closeBClick);
}

IMPLEMENT_CLASS(TTavrelDemoForm) {
  PublishedMethod("previewBClick", &TTavrelDemoForm::previewBClick);
  PublishedMethod("printBClick", &TTavrelDemoForm::printBClick);
  PublishedMethod("PrinterSetupClick", &TTavrelDemoForm::PrinterSetupClick);
  PublishedMethod("SaveHTMLClick", &TTavrelDemoForm::SaveHTMLClick);
  PublishedMethod("closeBClick", &TTavrelDemoForm::closeBClick);
}

IMPLEMENT_CLASS(TTCrossSQLForm) {
  PublishedMethod("ex1Click", &TTCrossSQLForm::ex1Click);
  PublishedMethod("ex2Click", &TTCrossSQLForm::ex2Click);
  PublishedMethod("ex3Click", &TTCrossSQLForm::ex3Click);
  PublishedMethod("goClick", &TTCrossSQLForm::goClick);
  PublishedMethod("clearBClick", &TTCrossSQLForm::clearBClick);
}

IMPLEMENT_CLASS(TTCrossTabForm) {
  PublishedMethod("headingClick", &TTCrossTabForm::headingClick);
  PublishedMethod("draggingClick", &TTCrossTabForm::draggingClick);
  PublishedMethod("exapandallBClick", &TTCrossTabForm::exapandallBClick);
}

// Must run before the first CreateForm, since reading a form creates its components by class name.
// TTavrelDemoForm is not in the list because only its two descendants are created.
void TMainForm::RegisterFormClasses() {
  RegisterClasses({TMainForm::StaticClass(), TTCrossSQLForm::StaticClass(), TTCrossTabForm::StaticClass(),
                   TLabel::StaticClass(), TButton::StaticClass(), TMemo::StaticClass(), TEdit::StaticClass(),
                   TImage::StaticClass(), TDBTavrel::StaticClass(), TTavrelReport::StaticClass(),
                   TPrintDialog::StaticClass(), TPrinterSetupDialog::StaticClass(), TSaveDialog::StaticClass(),
                   TQuery::StaticClass(),
                   TTable::StaticClass(), TDataSource::StaticClass()});
}

void CreateTavrelDemoForms() {
  TMainForm::RegisterFormClasses();
  Application->CreateForm(&MainForm);
  Application->CreateForm(&TCrossSQLForm);
  Application->CreateForm(&TCrossTabForm);
}

// ---- Main form ----------------------------------------------------------------------------

TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
  InitForm();
  tcrosstabdemo = dynamic_cast<TButton*>(FindComponent("tcrosstabdemo"));
  tcrosssqldemo = dynamic_cast<TButton*>(FindComponent("tcrosssqldemo"));
}

void TMainForm::tcrosstabdemoClick(TObject*) {
  // The pointer is null until CreateTavrelDemoForms has reached that form. Show is not modal, so
  // both demo windows can be open at once.
  if (TCrossTabForm) TCrossTabForm->Show();
}
void TMainForm::tcrosssqldemoClick(TObject*) {
  if (TCrossSQLForm) TCrossSQLForm->Show();
}
void TMainForm::closeBClick(TObject*) { Close(); }

// ---- Shared buttons -----------------------------------------------------------------------

void TTavrelDemoForm::BindShared() {
  // Called by the derived constructors after their InitForm, because the components looked up here
  // do not exist earlier.
  Image1 = dynamic_cast<TImage*>(FindComponent("Image1"));
  DBTavrel1 = dynamic_cast<TDBTavrel*>(FindComponent("DBTavrel1"));
  PrintDialog1 = dynamic_cast<TPrintDialog*>(FindComponent("PrintDialog1"));
  PrinterSetupDialog1 = dynamic_cast<TPrinterSetupDialog*>(FindComponent("PrinterSetupDialog1"));
  SaveDialog1 = dynamic_cast<TSaveDialog*>(FindComponent("SaveDialog1"));
  TavrelReport1 = dynamic_cast<TTavrelReport*>(FindComponent("TavrelReport1"));
  DataSource1 = dynamic_cast<TDataSource*>(FindComponent("DataSource1"));
  if (DBTavrel1) DBTavrel1->OnRowColumnChanged = {this, &TTavrelDemoForm::FitHeadings};
  if (Image1) {
    TBitmap logo;
    logo.LoadFromResourceName(HInstance, "TAVRELLOGO");
    Image1->GetPicture()->SetGraphic(&logo);
  }
}

// Measures the group labels column by column and only ever widens: a column without such a label
// gets a need of 0 and keeps its width, as does one already wide enough.
void TTavrelDemoForm::FitHeadings(TObject*) {
  TDBTavrel* grid = DBTavrel1;
  if (!grid || !grid->GetActive()) return;
  TCanvas* canvas = grid->GetCanvas();
  // TextWidth measures with the canvas font, which must therefore be the grid's own.
  canvas->GetFont()->Assign(grid->GetFont());
  // The expand glyph takes 14 pixels beside a label, but only while the shrink/expand option is
  // on.
  const int glyph = grid->GetTavrelOptions().Contains(goTavrelShrinkExpand) ? 14 : 0;
  for (int col = 0; col < grid->GetColCount(); ++col) {
    // Heading columns, and the heading rows above a data column.
    const int rows = col < grid->GetFixedCols() ? grid->GetRowCount() : grid->GetFixedRows();
    int need = 0;
    for (int row = 0; row < rows; ++row) {
      // Collapsed groups leave fewer rows on display than the core holds, so displayed positions
      // are mapped to the core's before asking for the cell.
      const std::string code = grid->Core()->CellKind(grid->LogicalCol(col), grid->LogicalRow(row));
      // Group labels come as "_X" or "_S" followed by the text, so "_X1994" is measured as "1994".
      // If that is 30 pixels wide with the glyph on, the column needs 30 + 14 + 8 = 52. Codes with
      // no text after the prefix are skipped.
      if (code.size() < 3 || code[0] != '_' || (code[1] != 'X' && code[1] != 'S')) continue;
      need = std::max(need, canvas->TextWidth(code.substr(2)) + glyph + 8);
    }
    if (need > grid->GetColWidths(col)) grid->SetColWidths(col, need);
  }
}

void TTavrelDemoForm::previewBClick(TObject*) {
  TavrelReport1->BuildPages();
  TavrelReport1->Preview();
}

void TTavrelDemoForm::printBClick(TObject*) {
  TavrelReport1->BuildPages();
  if (PressfoldPrinter()->GetPageCount() == 0) return;  // refused; the report said why
  // Remembered so that a job that produced no new file, such as one sent to the printing system,
  // can be told apart: the name is then unchanged and no box appears.
  const std::string before = Printer()->GetFileName();
  TavrelReport1->Print();
  // The printer writes a PDF file: tell the user where it went.
  const std::string file = Printer()->GetFileName();
  if (!file.empty() && file != before) {
    const std::string text = "The report was printed to " + file;
    MessageBox(GetHandle(), text.c_str(), "Information", MB_OK | MB_ICONINFORMATION);
  }
}

void TTavrelDemoForm::PrinterSetupClick(TObject*) { PrinterSetupDialog1->Execute(); }

void TTavrelDemoForm::SaveHTMLClick(TObject*) {
  // Execute returns false when the dialog is cancelled, and then nothing is written.
  if (SaveDialog1->Execute() && !SaveDialog1->GetFileName().empty())
    TavrelReport1->SaveToHTML(SaveDialog1->GetFileName());
}

void TTavrelDemoForm::closeBClick(TObject*) { Close(); }

// ---- Query form ---------------------------------------------------------------------------

TTCrossSQLForm::TTCrossSQLForm(TComponent* owner) : TTavrelDemoForm(owner) {
  InitForm();
  BindShared();
  Memo1 = dynamic_cast<TMemo*>(FindComponent("Memo1"));
  ncolE = dynamic_cast<TEdit*>(FindComponent("ncolE"));
  nrowE = dynamic_cast<TEdit*>(FindComponent("nrowE"));
  nvalE = dynamic_cast<TEdit*>(FindComponent("nvalE"));
  Query1 = dynamic_cast<TQuery*>(FindComponent("Query1"));
}

// Only fills in the query and the counts; nothing runs until Go. The grid is switched off so that
// an earlier result does not stand beside the new query.
void TTCrossSQLForm::Example(std::initializer_list<const char*> lines, int ncols, int nrows, int nvals) {
  Memo1->GetLines()->Clear();
  for (const char* line : lines) Memo1->GetLines()->Add(line);
  DBTavrel1->SetActive(false);
  ncolE->SetText(std::to_string(ncols));
  nrowE->SetText(std::to_string(nrows));
  nvalE->SetText(std::to_string(nvals));
}

void TTCrossSQLForm::ex1Click(TObject*) {
  // The three counts must add up to the query's fields: four group keys split 2 and 2, plus one
  // sum, make 5.
  Example({"select syear,squarter,salesp,product,sum(amount)", "from ectsales",
           "group by syear,squarter,salesp,product"},
          2, 2, 1);
}

void TTCrossSQLForm::ex2Click(TObject*) {
  Example({"select syear,squarter,sum(amount),avg(amount)", "from ectsales", "group by syear,squarter"}, 1, 1, 2);
}

// Three keys split 2 and 1 plus three aggregates make 6 fields. The automatic column width
// switched on here stays on for later queries, as no other handler turns it off.
void TTCrossSQLForm::ex3Click(TObject*) {
  Memo1->GetLines()->Clear();
  for (const char* line : {"select syear,squarter,salesp,", "min(amount),max(amount),count(amount)", "from ectsales",
                           "where syear = '1995'", "group by syear,squarter,salesp"})
    Memo1->GetLines()->Add(line);
  DBTavrel1->SetActive(false);
  TTavrelOptions o = DBTavrel1->GetTavrelOptions();
  o.Include(goTavrelAutoColWidth);
  DBTavrel1->SetTavrelOptions(o);
  ncolE->SetText("2");
  nrowE->SetText("1");
  nvalE->SetText("3");
}

void TTCrossSQLForm::goClick(TObject*) {
  // Converted before the query is touched: text that is not a number raises an exception here and
  // leaves the query and the grid as they were.
  const int ncols = StrToInt(ncolE->GetText());
  const int nrows = StrToInt(nrowE->GetText());
  const int nvals = StrToInt(nvalE->GetText());
  Query1->Close();
  Query1->GetSQL()->Assign(Memo1->GetLines());
  Query1->Open();
  DBTavrel1->SetActive(false);
  // Opening rebuilds the setup only when the fields changed; a query with the same fields
  // would keep the split of the last Go, and refused counts would leave that split on the
  // screen beside them. Every Go starts from the split rebuilt from the query's fields.
  if (DBTavrel1->Core()->SetupMatchesFields(Query1)) DBTavrel1->Core()->BuildDefaultSetup(Query1);
  // With counts that do not add up, such as 2, 2, 2 for five fields, an error box appears and the
  // grid then activates with the rebuilt default split, 3 columns and 1 row for the first example.
  DBTavrel1->SetCrossCounts(ncols, nrows, {}, nvals);
  DBTavrel1->SetActive(true);
}

void TTCrossSQLForm::clearBClick(TObject*) {
  Memo1->GetLines()->Clear();
  // Zeros rather than empty text, which goClick could not convert to a number.
  ncolE->SetText("0");
  nrowE->SetText("0");
  nvalE->SetText("0");
  // The grid lets go of the query before the query closes.
  DBTavrel1->SetActive(false);
  Query1->Close();
  Query1->GetSQL()->Clear();
}

// ---- Table form ---------------------------------------------------------------------------

TTCrossTabForm::TTCrossTabForm(TComponent* owner) : TTavrelDemoForm(owner) {
  InitForm();
  BindShared();
  heading = dynamic_cast<TButton*>(FindComponent("heading"));
  dragging = dynamic_cast<TButton*>(FindComponent("dragging"));
  Table1 = dynamic_cast<TTable*>(FindComponent("Table1"));
  // The table opens once the form is read, so that a missing sample table leaves the grid
  // inactive with one message instead of stopping the program.
  try {
    Table1->Open();
  } catch (const Exception& e) {
    const std::string text = "The sample table ECTSALES.DB of the alias DBDEMOS cannot be opened (" + e.GetMessage() +
                             "); scripts/setup makes it.";
    MessageBox(0, text.c_str(), "Information", MB_OK | MB_ICONINFORMATION);
  }
}

// The grid is off while the option changes, so that activating it lays it out anew with one fixed
// row more or fewer. The caption names what the next click will do.
void TTCrossTabForm::headingClick(TObject*) {
  TTavrelOptions o = DBTavrel1->GetTavrelOptions();
  DBTavrel1->SetActive(false);
  if (o.Contains(goTavrelHeadings)) {
    o.Exclude(goTavrelHeadings);
    heading->SetCaption("Enable headings");
  } else {
    o.Include(goTavrelHeadings);
    heading->SetCaption("Disable headings");
  }
  DBTavrel1->SetTavrelOptions(o);
  DBTavrel1->SetActive(true);
}

// Unlike the headings, this option changes no layout, so the grid stays active and keeps its
// collapsed groups.
void TTCrossTabForm::draggingClick(TObject*) {
  TTavrelOptions o = DBTavrel1->GetTavrelOptions();
  if (o.Contains(goTavrelRunTimeDragging)) {
    o.Exclude(goTavrelRunTimeDragging);
    dragging->SetCaption("Enable dragging");
  } else {
    o.Include(goTavrelRunTimeDragging);
    dragging->SetCaption("Disable dragging");
  }
  DBTavrel1->SetTavrelOptions(o);
}

void TTCrossTabForm::exapandallBClick(TObject*) { DBTavrel1->ExpandAll(); }
