// The Mailvane form and its automation calls.
#include <mailvane/UnitMain.h>

#include <classes/Published.h>
#include <db/DBTables.h>
#include <ole/Automation.h>
#include <ole/Com.h>
#include <vcl/ComboBox.h>
#include <vcl/StdCtrls.h>

#include <cstdio>
#include <vector>

namespace {

// The server, kept for the life of the program so that a second merge reuses it.
IDispatch* wordApp = nullptr;

std::string HResultText(HRESULT hr) {
  switch (hr) {
    case REGDB_E_CLASSNOTREG: return "Class not registered";
    case DISP_E_UNKNOWNNAME: return "Unknown name";
    case DISP_E_MEMBERNOTFOUND: return "Member not found";
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "OLE error %08X", static_cast<unsigned>(hr));
      return text;
    }
  }
}

// A failed call: the server's own text when it gave one.
[[noreturn]] void RaiseOle(HRESULT hr, const EXCEPINFO* e) {
  if (hr == DISP_E_EXCEPTION && e != nullptr && e->bstrDescription != nullptr) {
    const std::string text = AnsiFromBstr(e->bstrDescription);
    if (!text.empty()) throw Exception(text);
  }
  throw Exception(HResultText(hr));
}

// Calls a member by name with positional arguments (natural order) and named arguments.
VARIANT Call(IDispatch* d, const std::string& member, Word flags, std::vector<VARIANT> args,
             const std::vector<std::pair<std::string, VARIANT>>& named = {}) {
  std::vector<std::string> names{member};
  for (const auto& n : named) names.push_back(n.first);
  std::vector<DISPID> ids(names.size());
  HRESULT hr = d->GetIDsOfNames(GUID_NULL, names.data(), static_cast<unsigned>(names.size()), 0, ids.data());
  if (FAILED(hr)) RaiseOle(hr, nullptr);
  // Invoke takes the named arguments first, in reverse, then the positional ones in reverse.
  std::vector<VARIANT> all;
  std::vector<DISPID> namedIds;
  for (size_t i = named.size(); i-- > 0;) {
    all.push_back(named[i].second);
    namedIds.push_back(ids[i + 1]);
  }
  for (size_t i = args.size(); i-- > 0;) all.push_back(args[i]);
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{all.data(), namedIds.empty() ? nullptr : namedIds.data(), static_cast<unsigned>(all.size()),
                    static_cast<unsigned>(namedIds.size())};
  if (flags == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO e{};
  unsigned argError = 0;
  hr = d->Invoke(ids[0], GUID_NULL, 0, flags, &params, &result, &e, &argError);
  for (auto& v : all) VariantClear(&v);
  if (FAILED(hr)) {
    const HRESULT code = hr;
    try {
      RaiseOle(code, &e);
    } catch (...) {
      ClearExcepInfo(&e);
      throw;
    }
  }
  return result;
}

IDispatch* AsDispatch(VARIANT& v) {
  if (v.vt != VT_DISPATCH || v.pdispVal == nullptr) throw Exception("The server returned no object");
  return v.pdispVal;
}

void ConnectServer() {
  if (wordApp != nullptr) return;
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID("Word.Application", clsid);
  if (FAILED(hr)) RaiseOle(REGDB_E_CLASSNOTREG, nullptr);
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&wordApp));
  if (FAILED(hr)) {
    wordApp = nullptr;
    RaiseOle(hr, nullptr);
  }
}

}  // namespace

void ReleaseMailMergeServer() {
  if (wordApp) wordApp->Release();
  wordApp = nullptr;
}

TfrmMailvane::TfrmMailvane(TComponent* owner) : TForm(owner) {
  InitForm();
  DocTypeCombo = dynamic_cast<TComboBox*>(FindComponent("DocTypeCombo"));
  DatabaseEdit = dynamic_cast<TEdit*>(FindComponent("DatabaseEdit"));
  QueryMemo = dynamic_cast<TMemo*>(FindComponent("QueryMemo"));
  AliasCombo = dynamic_cast<TComboBox*>(FindComponent("AliasCombo"));
  TemplateEdit = dynamic_cast<TEdit*>(FindComponent("TemplateEdit"));
  MergeButton = dynamic_cast<TButton*>(FindComponent("MergeButton"));
  CloseButton = dynamic_cast<TButton*>(FindComponent("CloseButton"));
  DocTypeCombo->SetStyle(csDropDownList);
  for (const char* type : {"Catalog", "Envelope", "Form Letter", "Mailing Labels", "Not a Merge Document"})
    DocTypeCombo->GetItems()->Add(type);
  DocTypeCombo->SetItemIndex(2);
  QueryMemo->SetText("SELECT *\r\nFROM <TABLENAME>\r\nWHERE <FIELDNAME>=[VALUE]");
  QueryMemo->OnChange = TNotifyEvent(this, &TfrmMailvane::QueryChange);
  AliasCombo->SetStyle(csDropDownList);
  AliasCombo->SetSorted(true);
  AliasCombo->GetItems()->Clear();
  if (Session) Session->GetAliasNames(AliasCombo->GetItems());
  TemplateEdit->SetEnabled(false);
  OnClose = TCloseEvent(this, &TfrmMailvane::FormClose);
}

void TfrmMailvane::RegisterFormClasses() {
  RegisterClasses({TfrmMailvane::StaticClass(), TLabel::StaticClass(), TButton::StaticClass(), TMemo::StaticClass(),
                   TEdit::StaticClass(), TComboBox::StaticClass()});
}

std::string TfrmMailvane::QueryText() const {
  TStrings* lines = QueryMemo->GetLines();
  std::string text;
  for (int i = 0; i < lines->GetCount(); ++i) text += (i ? "\r\n" : "") + lines->Get(i);
  return text;
}

void TfrmMailvane::MergeClick(TObject*) {
  Application->ProcessMessages();
  MergeButton->SetEnabled(false);
  // A failure leaves the button disabled until the query changes.
  ConnectServer();
  VARIANT documents = Call(wordApp, "Documents", DISPATCH_PROPERTYGET, {});
  VARIANT added = Call(AsDispatch(documents), "Add", DISPATCH_METHOD, {});
  VariantClear(&added);
  VariantClear(&documents);
  VARIANT active = Call(wordApp, "ActiveDocument", DISPATCH_PROPERTYGET, {});
  VARIANT merge = Call(AsDispatch(active), "MailMerge", DISPATCH_PROPERTYGET, {});
  VariantClear(&active);
  try {
    IDispatch* mm = AsDispatch(merge);
    VARIANT none = Call(mm, "MainDocumentType", DISPATCH_PROPERTYPUT, {ole::MakeI4(DocTypeCombo->GetItemIndex())});
    VariantClear(&none);
    const int alias = AliasCombo->GetItemIndex();
    none = Call(mm, "OpenDataSource", DISPATCH_METHOD, {},
                {{"Name", ole::MakeBstr(DatabaseEdit->GetText())},
                 {"Connection", ole::MakeBstr("DSN=" + (alias >= 0 ? AliasCombo->GetItems()->Get(alias) : std::string()))},
                 {"SQLStatement", ole::MakeBstr(QueryText())}});
    VariantClear(&none);
  } catch (...) {
    VariantClear(&merge);
    throw;
  }
  VariantClear(&merge);
  VARIANT none = Call(wordApp, "Visible", DISPATCH_PROPERTYPUT, {ole::MakeBool(true)});
  VariantClear(&none);
  MergeButton->SetEnabled(true);
}

void TfrmMailvane::QueryChange(TObject*) { MergeButton->SetEnabled(true); }
void TfrmMailvane::CloseClick(TObject*) { Close(); }
void TfrmMailvane::FormClose(TObject*, TCloseAction& action) { action = caFree; }

IMPLEMENT_CLASS(TfrmMailvane) {
  PublishedMethod("MergeClick", &TfrmMailvane::MergeClick);
  PublishedMethod("CloseClick", &TfrmMailvane::CloseClick);
}
