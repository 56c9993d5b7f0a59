// The Mailvane form and its automation calls.
#include <mailvane/UnitMain.h>

#include <classes/Published.h>
#include <db/DBTables.h>
#include <halvern/FileNameEdit.h>
#include <ole/AutomationClient.h>
#include <vcl/ComboBox.h>
#include <vcl/StdCtrls.h>

namespace {

// The server, kept for the life of the program so that a second merge reuses it.
OleVariant wordApp;

}  // namespace

// Main calls this after Run and before CoUninitialize. Left to the destruction of globals, the
// reference would be released only after COM had been shut down.
void ReleaseMailMergeServer() { wordApp.Clear(); }

TfrmMailvane::TfrmMailvane(TComponent* owner) : TForm(owner) {
  InitForm();
  // The controls are looked up by name once InitForm has run. dynamic_cast gives null for a
  // missing name or another class, so names and types here must match the form's.
  DocTypeCombo = dynamic_cast<TComboBox*>(FindComponent("DocTypeCombo"));
  DatabaseEdit = dynamic_cast<TFileNameEdit*>(FindComponent("DatabaseEdit"));
  QueryMemo = dynamic_cast<TMemo*>(FindComponent("QueryMemo"));
  AliasCombo = dynamic_cast<TComboBox*>(FindComponent("AliasCombo"));
  TemplateEdit = dynamic_cast<TFileNameEdit*>(FindComponent("TemplateEdit"));
  MergeButton = dynamic_cast<TButton*>(FindComponent("MergeButton"));
  CloseButton = dynamic_cast<TButton*>(FindComponent("CloseButton"));
  DocTypeCombo->SetStyle(csDropDownList);
  for (const char* type : {"Catalog", "Envelope", "Form Letter", "Mailing Labels", "Not a Merge Document"})
    DocTypeCombo->GetItems()->Add(type);
  DocTypeCombo->SetItemIndex(2);
  QueryMemo->SetText("SELECT *\r\nFROM <TABLENAME>\r\nWHERE <FIELDNAME>=[VALUE]");
  // Connected after the starting text is set, so that text does not count as a change by the user.
  QueryMemo->OnChange = TNotifyEvent(this, &TfrmMailvane::QueryChange);
  AliasCombo->SetStyle(csDropDownList);
  AliasCombo->SetSorted(true);
  AliasCombo->GetItems()->Clear();
  // Without a database session the list stays empty and no alias can be chosen.
  if (Session) Session->GetAliasNames(AliasCombo->GetItems());
  TemplateEdit->SetEnabled(false);
  OnClose = TCloseEvent(this, &TfrmMailvane::FormClose);
}

// Must run before the form is created, as Main does, so that reading the form can find each
// control's class by name. A new kind of control on the form has to be added here.
void TfrmMailvane::RegisterFormClasses() {
  RegisterClasses({TfrmMailvane::StaticClass(), TLabel::StaticClass(), TButton::StaticClass(), TMemo::StaticClass(),
                   TFileNameEdit::StaticClass(), TComboBox::StaticClass()});
}

std::string TfrmMailvane::QueryText() const {
  TStrings* lines = QueryMemo->GetLines();
  std::string text;
  // The break goes before every line but the first: "a" and "b" give "a\r\nb", with none at the
  // end, and an empty memo gives an empty string.
  for (int i = 0; i < lines->GetCount(); ++i) text += (i ? "\r\n" : "") + lines->Get(i);
  return text;
}

void TfrmMailvane::MergeClick(TObject*) {
  Application->ProcessMessages();
  MergeButton->SetEnabled(false);
  // A failure leaves the button disabled until the query changes. The running word processor
  // is taken when there is one; not finding one is no error.
  try {
    wordApp = GetActiveOleObject("Word.Application");
  } catch (const EOleSysError&) {
    // When the lookup throws, the assignment above has not happened and wordApp still holds its
    // earlier value. A server is therefore created only if no merge has stored one yet.
    if (wordApp.IsEmpty()) wordApp = CreateOleObject("Word.Application");
  }
  OleVariant documents = wordApp.Get("Documents");
  documents.Call("Add");
  OleVariant mailMerge = wordApp.Get("ActiveDocument").Get("MailMerge");
  mailMerge.Set("MainDocumentType", DocTypeCombo->GetItemIndex());
  const int alias = AliasCombo->GetItemIndex();
  // The empty list means no positional arguments; all three go by name. An alias "Sales" gives
  // "DSN=Sales", and with nothing chosen the index is -1 and only "DSN=" is sent.
  mailMerge.Call("OpenDataSource", {},
                 {{"Name", DatabaseEdit->GetText()},
                  {"Connection", "DSN=" + (alias >= 0 ? AliasCombo->GetItems()->Get(alias) : std::string())},
                  {"SQLStatement", QueryText()}});
  wordApp.Set("Visible", true);
  MergeButton->SetEnabled(true);
}

void TfrmMailvane::QueryChange(TObject*) { MergeButton->SetEnabled(true); }
void TfrmMailvane::CloseClick(TObject*) { Close(); }
// caFree destroys the form instead of hiding it. The server reference is held outside the form and
// outlives it.
void TfrmMailvane::FormClose(TObject*, TCloseAction& action) { action = caFree; }

// These two handlers are published so that they can be found by name. QueryChange and FormClose
// need no entry, because the constructor connects them directly.
IMPLEMENT_CLASS(TfrmMailvane) {
  PublishedMethod("MergeClick", &TfrmMailvane::MergeClick);
  PublishedMethod("CloseClick", &TfrmMailvane::CloseClick);
}
