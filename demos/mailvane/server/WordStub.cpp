// The word processor's stand-in: a recording in-process automation server registered as
// "Word.Application". It answers the members the mail merge uses and appends each call to
// "wordstub-journal.txt" in the settings root, a JSON line each: member, kind, arguments
// (named ones by their names); the creation of the application object is journalled as
// "Application" / "create". The running application announces itself in the running-object
// table, so a client finds it before creating another.
//
// OpenDataSource checks what a data source needs: the data file (Name) must exist; the
// connection "DSN=<alias>" names an alias of the database engine, whose SQLite file is opened
// read-only; the query must be exactly one statement, which is run to count its rows. Any
// failure is reported through EXCEPINFO with the server's own text. Visible shows a window on
// the desktop with the merge type, the data source, the query's columns and its row count.
#include <ole/Automation.h>
#include <ole/AutomationClient.h>
#include <ole/Com.h>

#include <rtl/Exceptions.h>
#include <rtl/Library.h>
#include <rtl/Paths.h>
#include <rtl/Registry.h>
#include <rtl/StringList.h>
#include <db/DBTables.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <cctype>
#include <vector>

namespace {

// {6F1D2A40-5B7C-4E11-9A3D-7C2B1E0F4A51}
const CLSID CLSID_WordStub = {0x6F1D2A40, 0x5B7C, 0x4E11, {0x9A, 0x3D, 0x7C, 0x2B, 0x1E, 0x0F, 0x4A, 0x51}};
constexpr const char* kProgId = "Word.Application";
std::atomic<long> objects{0}, locks{0};

enum TKind { kApplication, kDocuments, kDocument, kMailMerge };
const std::vector<std::vector<std::string>> kMembers = {
    {"Documents", "ActiveDocument", "Visible"}, {"Add"}, {"MailMerge"}, {"MainDocumentType", "OpenDataSource"}};
const std::vector<std::string> kArgNames = {"Name", "Connection", "SQLStatement"};
constexpr DISPID kArgBase = 100;

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\', out += char(c);
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else out += char(c);
  }
  return out + "\"";
}

std::string JsonValue(const VARIANT& v) {
  std::int32_t i = 0;
  std::string s;
  if (v.vt == VT_BOOL) return v.boolVal ? "true" : "false";
  if (SUCCEEDED(ole::ReadI4(v, i)) && v.vt != VT_BSTR) return std::to_string(i);
  if (SUCCEEDED(ole::ReadString(v, s))) return JsonText(s);
  return "null";
}

void Journal(const std::string& line) {
  const char* root = std::getenv("COLLECTION_SETTINGS_ROOT");
  if (root == nullptr) return;
  std::ofstream(std::string(root) + "/wordstub-journal.txt", std::ios::app) << line << "\n";
}

// What the running word processor holds: its window and the last data source attached.
struct TServerState {
  ~TServerState() { delete window; }
  int mergeType = -1;
  std::string dataFile, connection;
  std::vector<std::string> columns;
  long rows = -1;
  TForm* window = nullptr;
  TMemo* view = nullptr;
};

// A failure reported to the client with the server's own text.
HRESULT Fail(EXCEPINFO* e, const std::string& text) {
  if (e) {
    ClearExcepInfo(e);
    e->bstrSource = BstrFromAnsi(kProgId);
    e->bstrDescription = BstrFromAnsi(text);
    e->scode = E_FAIL;
  }
  return DISP_E_EXCEPTION;
}

// Counts the rows of one query on the alias's file, opened read-only; the failure's text.
std::string RunQuery(const std::string& connection, const std::string& query, TServerState& state) {
  if (connection.size() < 4 || strncasecmp(connection.c_str(), "DSN=", 4) != 0)
    return "The connection \"" + connection + "\" names no data source.";
  const std::string alias = connection.substr(4, connection.find(';') == std::string::npos
                                                      ? std::string::npos
                                                      : connection.find(';') - 4);
  if (alias.empty()) return "The connection \"" + connection + "\" names no data source.";
  if (Session == nullptr || !Session->IsAlias(alias)) return "The data source name \"" + alias + "\" is not defined.";
  TStringList params;
  Session->GetAliasParams(alias, &params);
  std::string file = params.GetValue("PATH");
  struct stat st{};
  if (!file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    file += (file.back() == '/' ? "" : "/") + std::string("database.sqlite");
  sqlite3* db = nullptr;
  if (file.empty() || sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : "no file";
    sqlite3_close(db);
    return "The data source \"" + alias + "\" could not be opened: " + why + ".";
  }
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, query.c_str(), int(query.size()), &stmt, &tail) != SQLITE_OK)
    return std::string("The query could not be run: ") + sqlite3_errmsg(db) + ".";
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(stmt, sqlite3_finalize);
  if (stmt == nullptr) return "The query is empty.";
  // Exactly one statement: only blanks and semicolons may follow it.
  for (const char* c = tail; c && c < query.c_str() + query.size(); ++c)
    if (!std::isspace(static_cast<unsigned char>(*c)) && *c != ';') return "The query holds more than one statement.";
  std::vector<std::string> columns;
  for (int i = 0; i < sqlite3_column_count(stmt); ++i) columns.push_back(sqlite3_column_name(stmt, i));
  long rows = 0;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) ++rows;
  if (rc != SQLITE_DONE) return std::string("The query could not be run: ") + sqlite3_errmsg(db) + ".";
  state.columns = columns;
  state.rows = rows;
  return std::string();
}

// The word processor's window: the merge as the server sees it.
void ShowWindow(TServerState& state) {
  if (state.window == nullptr) {
    state.window = new TForm(nullptr);
    state.window->SetCaption("Word processor stand-in - Document1");
    state.window->SetBounds(490, 16, 520, 200);
    state.view = new TMemo(state.window);
    state.view->SetParent(state.window);
    state.view->SetAlign(alClient);
    state.view->SetReadOnly(true);
  }
  std::string columns;
  for (const auto& c : state.columns) columns += (columns.empty() ? "" : ", ") + c;
  state.view->SetText("Main document type: " + std::to_string(state.mergeType) + "\r\nData file: " + state.dataFile +
                      "\r\nData source: " + state.connection + "\r\nColumns: " + columns +
                      "\r\nRows: " + std::to_string(state.rows));
  state.window->Show();
}

class TStubObject : public ole::TRefCounted, public IDispatch {
public:
  TStubObject(TKind kind, std::shared_ptr<TServerState> state) : kind_(kind), state_(std::move(state)) {
    ++objects;
    // The running application announces itself; it leaves the table before it goes.
    if (kind_ == kApplication) RegisterActiveObject(static_cast<IDispatch*>(this), CLSID_WordStub, ACTIVEOBJECT_WEAK, &running_);
  }
  ~TStubObject() override {
    if (running_) RevokeActiveObject(running_, nullptr);
    --objects;
  }
  OLE_IUNKNOWN_IMPL
  HRESULT GetTypeInfoCount(unsigned* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const std::string* names, unsigned count, LCID, DISPID* ids) override {
    HRESULT hr = S_OK;
    for (unsigned n = 0; n < count; ++n) {
      ids[n] = DISPID_UNKNOWN;
      const auto& list = n == 0 ? kMembers[kind_] : kArgNames;
      for (size_t i = 0; i < list.size(); ++i)
        if (strcasecmp(list[i].c_str(), names[n].c_str()) == 0) ids[n] = DISPID(i + 1 + (n ? kArgBase : 0));
      if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT Invoke(DISPID id, const IID&, LCID, Word flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* e,
                 unsigned*) override {
    const auto& list = kMembers[kind_];
    if (id < 1 || size_t(id) > list.size()) return DISP_E_MEMBERNOTFOUND;
    const std::string member = list[id - 1];
    // The journal line: member, kind and the arguments; named ones are kept by name.
    std::string kind = flags & DISPATCH_PROPERTYPUT ? "put" : flags & DISPATCH_PROPERTYGET ? "get" : "call";
    std::string args;
    std::vector<std::string> named(kArgNames.size());
    const VARIANT* value = nullptr;
    for (unsigned i = 0; params && i < params->cArgs; ++i) {
      std::string key = "\"value\"";
      if (i < params->cNamedArgs && params->rgdispidNamedArgs[i] >= kArgBase + 1 &&
          params->rgdispidNamedArgs[i] <= kArgBase + DISPID(kArgNames.size())) {
        const int which = params->rgdispidNamedArgs[i] - kArgBase - 1;
        key = JsonText(kArgNames[which]);
        ole::ReadString(params->rgvarg[i], named[which]);
      } else {
        value = &params->rgvarg[i];
      }
      args = key + ":" + JsonValue(params->rgvarg[i]) + (args.empty() ? "" : ",") + args;
    }
    Journal("{\"member\":" + JsonText(member) + ",\"kind\":\"" + kind + "\",\"args\":{" + args + "}}");
    if (result) VariantInit(result);
    auto object = [&](TKind k) {
      if (!result) return;
      result->vt = VT_DISPATCH;
      result->pdispVal = new TStubObject(k, state_);
    };
    TServerState& state = *state_;
    if (member == "Documents") object(kDocuments);
    else if (member == "ActiveDocument" || member == "Add") object(kDocument);
    else if (member == "MailMerge") object(kMailMerge);
    else if (member == "MainDocumentType") {
      std::int32_t type = -1;
      if (!value || FAILED(ole::ReadI4(*value, type)) || type < 0 || type > 4)
        return Fail(e, "The main document type must be a number from 0 to 4.");
      state.mergeType = type;
    } else if (member == "OpenDataSource") {
      const std::string& name = named[0];
      struct stat st{};
      if (name.empty() || ::stat(name.c_str(), &st) != 0)
        return Fail(e, "The data source file \"" + name + "\" could not be found.");
      const std::string failure = RunQuery(named[1], named[2], state);
      if (!failure.empty()) return Fail(e, failure);
      state.dataFile = name;
      state.connection = named[1];
    } else if (member == "Visible") {
      bool visible = false;
      if (value && value->vt == VT_BOOL) visible = value->boolVal != VARIANT_FALSE;
      if (visible) ShowWindow(state);
      else if (state.window) state.window->Hide();
    }
    return S_OK;
  }

private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_IDispatch) return static_cast<IDispatch*>(this);
    return nullptr;
  }
  TKind kind_;
  std::shared_ptr<TServerState> state_;
  DWORD running_ = 0;
};

bool SetKey(const std::string& key, const std::string& value) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  if (!reg.OpenKey(key, true)) return false;
  reg.WriteString("", value);
  return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                            void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(clsid == CLSID_WordStub)) return CLASS_E_CLASSNOTAVAILABLE;
  return ole::GetClassFactory(
      [] {
        Journal(R"({"member":"Application","kind":"create","args":{}})");
        return static_cast<IUnknown*>(new TStubObject(kApplication, std::make_shared<TServerState>()));
      },
      iid, object, &locks);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return objects == 0 && locks == 0 ? S_OK : S_FALSE;
}

// Registers the server under its platform name, found beside the programs.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  const char* file = "WORDSTUB.DLL";
  const std::string key = "CLSID\\" + GUIDToString(CLSID_WordStub);
  try {
    if (!SetKey(key, "Word processor stand-in") || !SetKey(key + "\\InprocServer32", file) ||
        !SetKey(key + "\\ProgID", kProgId) || !SetKey(kProgId, "Word processor stand-in") ||
        !SetKey(std::string(kProgId) + "\\CLSID", GUIDToString(CLSID_WordStub)))
      return SELFREG_E_CLASS;
  } catch (const Exception&) {
    return SELFREG_E_CLASS;
  }
  return S_OK;
}

// Removes what DllRegisterServer wrote; entries already gone are no failure.
extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    const std::string key = "CLSID\\" + GUIDToString(CLSID_WordStub);
    for (const std::string& k : {key + "\\InprocServer32", key + "\\ProgID", key, std::string(kProgId) + "\\CLSID",
                                 std::string(kProgId)})
      if (reg.KeyExists(k)) reg.DeleteKey(k);
  } catch (const Exception&) {
    return SELFREG_E_CLASS;
  }
  return S_OK;
}
