// TQuery: SQL with parameters, live results over one table, and statements run for effect.
#include <db/DBTables.h>

#include <classes/Published.h>
#include <rtl/Currency.h>
#include <rtl/DateTime.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngineInternal.h"
#include "Schema.h"

// Keeps a query's SQL text and parameters in step and turns them into engine calls. Editing the
// text closes the query and rebuilds the parameter list, and values already bound are carried over
// by name. Opening goes through CreateHandle and running for effect through ExecSQL; both gather
// values with CollectParams, which fills unbound parameters from the master dataset's fields. When
// the master moves, ParamLink has the query close and reopen, so the new field values are picked
// up on that same path.
TParam::~TParam() = default;

// Marks the parameter bound, and deduces a data type from the variant only while none is set. A
// type chosen earlier stays, and a null or empty variant leaves ftUnknown as it is.
void TParam::SetValue(const Variant& v) {
  value_ = v;
  bound_ = true;
  if (dataType_ == ftUnknown) {
    switch (v.VarType()) {
      case varSmallint: case varInteger: dataType_ = ftInteger; break;
      case varDouble: dataType_ = ftFloat; break;
      case varCurrency: dataType_ = ftCurrency; break;
      case varBoolean: dataType_ = ftBoolean; break;
      case varDate: dataType_ = ftDateTime; break;
      case varString: dataType_ = ftString; break;
      default: break;
    }
  }
}

// Null here is a bound value: CollectParams will send it as it stands and not look for a field in
// the master.
void TParam::Clear() {
  value_ = Null;
  bound_ = true;
}

// Reads a raw native buffer according to dataType_, so the type must be set first. The fixed-size
// cases ignore size and need a buffer at least as long as the type they read.
void TParam::SetData(const void* buffer, Integer size) {
  const Byte* p = static_cast<const Byte*>(buffer);
  // Copying through memcpy lets the buffer be unaligned; the argument only supplies the type to
  // read.
  auto read = [p](auto v) {
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  switch (dataType_) {
    case ftString: {
      // Without a positive size the text must be zero-terminated. With one, it still ends at the
      // first zero byte, so a 20-byte buffer holding "abc" and a zero gives "abc".
      std::size_t n = size > 0 ? static_cast<std::size_t>(size) : std::strlen(reinterpret_cast<const char*>(p));
      const void* nul = std::memchr(p, 0, n);
      if (nul) n = static_cast<std::size_t>(static_cast<const Byte*>(nul) - p);
      SetValue(std::string(reinterpret_cast<const char*>(p), n));
      break;
    }
    case ftSmallint: SetValue(Variant(static_cast<int>(read(SmallInt())))); break;
    case ftWord: SetValue(Variant(static_cast<int>(read(Word())))); break;
    case ftInteger: case ftAutoInc: SetValue(Variant(static_cast<int>(read(Integer())))); break;
    case ftBoolean: SetValue(Variant(read(SmallInt()) != 0)); break;
    case ftFloat: SetValue(Variant(read(double()))); break;
    case ftCurrency: SetValue(Variant(Currency(read(double())))); break;
    case ftBCD: {
      SetValue(Variant(Currency::FromScaled(read(Int64()))));
      break;
    }
    case ftDate: SetValue(Variant::FromDate(static_cast<TDateTime>(read(Integer()) - DateDelta))); break;
    case ftTime: SetValue(Variant::FromDate(static_cast<TDateTime>(read(Integer())) / MSecsPerDay)); break;
    case ftDateTime: {
      double ms = read(double());
      double days = std::floor(ms / MSecsPerDay);
      // The fraction of a TDateTime counts away from zero even for negative days, so it is
      // subtracted there: day -2 at 06:00 is -2.25, not -1.75.
      double d = days - DateDelta, rest = (ms - days * MSecsPerDay) / MSecsPerDay;
      SetValue(Variant::FromDate(d >= 0 ? d + rest : d - rest));
      break;
    }
    case ftBytes:
      SetValue(std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(std::max<Integer>(size, 0))));
      break;
    case ftVarBytes: {
      // The data follows a two-byte length. When size is above 2 it caps that length: a prefix of
      // 10 in an 8-byte buffer yields 6 bytes.
      Word n = read(Word());
      if (size > 2) n = std::min<Word>(n, static_cast<Word>(size - 2));
      SetValue(std::string(reinterpret_cast<const char*>(p + 2), n));
      break;
    }
    default:
      DatabaseError("Parameter '" + name_ + "': no native form for its data type");
  }
}

// The field's type is taken first, so SetValue has nothing to deduce and a null field still leaves
// the parameter typed.
void TParam::AssignField(TField* field) {
  dataType_ = field->GetDataType();
  if (field->IsNull()) Clear();
  else SetValue(field->GetAsVariant());
}

TParams::~TParams() = default;

// Ignores case and returns the first match, or nullptr; ParamByName is the variant that raises.
// The list keeps ownership of the result.
TParam* TParams::FindParam(const std::string& name) const {
  for (auto& p : items_)
    if (AnsiSameText(p->GetName(), name)) return p.get();
  return nullptr;
}

TParam* TParams::ParamByName(const std::string& name) const {
  TParam* p = FindParam(name);
  if (!p) DatabaseError("Parameter '" + name + "' not found");
  return p;
}

// Does not look for an existing name; RefreshParams does that itself before calling. The returned
// pointer survives later additions, because the vector holds owning pointers and not the objects.
TParam* TParams::CreateParam(TFieldType type, const std::string& name, TParamType paramType) {
  items_.push_back(std::make_unique<TParam>(name, paramType));
  items_.back()->SetDataType(type);
  return items_.back().get();
}

// Copies by name and only from bound parameters, so a target without a bound counterpart keeps its
// own state. The type goes before the value to stop SetValue from deducing another one.
void TParams::AssignValues(const TParams& source) {
  for (auto& p : items_)
    if (TParam* s = source.FindParam(p->GetName()); s && s->GetBound()) {
      p->SetDataType(s->GetDataType());
      p->SetValue(s->GetValue());
    }
}

// Follows the parameter source: the query reopens when its dataset moves.
class TQuery::ParamLink : public TDataLink {
public:
  explicit ParamLink(TQuery* q) : query_(q) {}

protected:
  void ActiveChanged() override { Refresh(); }
  void RecordChanged(TField* field) override {
    // A null field means the whole record changed; an edit to a single field does not reopen the
    // query.
    if (!field) Refresh();
  }
  void CheckBrowseMode() override {
    if (query_->GetActive()) query_->CheckBrowseMode();
  }

private:
  void Refresh() {
    // Both sides must be open, so opening the master does not by itself open a closed query.
    if (GetActive() && query_->GetActive()) query_->RefreshFromMaster();
  }
  TQuery* query_;
};

IMPLEMENT_CLASS(TQuery) {
  Published<&TQuery::GetDataSource, &TQuery::SetDataSource>("DataSource");
  Published<&TQuery::GetRequestLive, &TQuery::SetRequestLive>("RequestLive", false);
  Published<&TQuery::GetSQL, &TQuery::SetSQL>("SQL");
  Published<&TQuery::GetUniDirectional, &TQuery::SetUniDirectional>("UniDirectional", false);
}

TQuery::TQuery(TComponent* owner) : TDBDataSet(owner) {
  sql_ = new TStringList;
  sql_->OnChange = [this](TObject* sender) { QueryChanged(sender); };
  params_ = new TParams;
  paramLink_ = new ParamLink(this);
}

TQuery::~TQuery() {
  // Closing may raise, and an exception must not leave a destructor, hence the catch-all around
  // it.
  Destroying();
  try {
    if (GetActive()) Close();
  } catch (...) {
  }
  delete paramLink_;
  delete params_;
  // The handler is detached before the list goes, since QueryChanged would reach params_, which is
  // already deleted.
  sql_->OnChange = nullptr;
  delete sql_;
}

void TQuery::Notification(TComponent* component, TOperation operation) {
  TDBDataSet::Notification(component, operation);
  if (operation == opRemove && paramLink_ && component == paramLink_->GetDataSource()) paramLink_->SetDataSource(nullptr);
}

TStrings* TQuery::GetSQL() const { return sql_; }
void TQuery::SetSQL(TStrings* value) { sql_->Assign(value); }
std::string TQuery::GetText() const { return sql_->GetText(); }

// Runs on changes to the SQL list. An open result belongs to the old text, so it is closed before
// the parameters are rebuilt.
void TQuery::QueryChanged(TObject*) {
  if (GetActive()) Close();
  prepared_ = false;
  if (paramCheck_) RefreshParams();
}

// The parameters are the ":Name" markers of the text (outside quotes), each name once.
void TQuery::RefreshParams() {
  // Bound values are saved here because the list is emptied before the text is scanned;
  // AssignValues puts them back for names that still occur.
  TParams old;
  for (Integer i = 0; i < params_->GetCount(); ++i) {
    TParam* p = params_->GetItems(i);
    TParam* c = old.CreateParam(p->GetDataType(), p->GetName(), p->GetParamType());
    if (p->GetBound()) c->SetValue(p->GetValue());
  }
  params_->Clear();
  std::string text = sql_->GetText();
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (quote) {
      // A doubled quote inside a literal closes and at once reopens it, so 'it''s :x' yields no
      // parameter.
      if (ch == quote) quote = 0;
      continue;
    }
    if (ch == '\'' || ch == '"') {
      quote = ch;
      continue;
    }
    if (ch == ':' && i + 1 < text.size() && (std::isalnum(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_')) {
      // The second colon of "::" starts no marker, so "a::b" gives none.
      if (i > 0 && text[i - 1] == ':') continue;
      std::size_t j = i + 1;
      while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
      std::string name = text.substr(i + 1, j - i - 1);
      if (!params_->FindParam(name)) params_->CreateParam(ftUnknown, name, ptInput);
      // Stops on the last character of the name, as the loop's own increment steps past it.
      i = j - 1;
    }
  }
  params_->AssignValues(old);
}

TDataSource* TQuery::GetDataSource() const { return paramLink_->GetDataSource(); }

void TQuery::SetDataSource(TDataSource* v) {
  if (v && v->GetDataSet() == this) DatabaseError("Circular datalinks are not allowed", this);
  paramLink_->SetDataSource(v);
  // Asks to be told when the source is freed, so that Notification can drop the link.
  if (v) FreeNotification(v);
}

void TQuery::SetRequestLive(bool v) {
  CheckInactive();
  requestLive_ = v;
}

void TQuery::SetUniDirectional(bool v) {
  CheckInactive();
  uniDirectional_ = v;
}

// A bound value wins; otherwise an open master supplies its field of the same name. With neither a
// value nor such a field this raises. A master that has the field but is closed lets the value
// through empty, which the engine binds as NULL.
static std::vector<db::detail::QueryParam> CollectParams(const TQuery* q) {
  std::vector<db::detail::QueryParam> r;
  TDataSet* master = q->GetDataSource() ? q->GetDataSource()->GetDataSet() : nullptr;
  for (Integer i = 0; i < q->GetParams()->GetCount(); ++i) {
    TParam* p = q->GetParams()->GetItems(i);
    Variant v = p->GetValue();
    if (!p->GetBound() && master && master->GetActive()) {
      if (TField* f = master->FindField(p->GetName())) v = f->GetAsVariant();
    }
    if (!p->GetBound() && v.IsEmpty() && !(master && master->FindField(p->GetName())))
      DatabaseError("No value for parameter '" + p->GetName() + "'", const_cast<TQuery*>(q));
    r.push_back({p->GetName(), v});
  }
  return r;
}

// Preparing only has the engine check the text; no statement is kept for later use. Without a
// database handle, a database is opened just for the check and closed before Check can raise.
void TQuery::SetPrepared(bool v) {
  if (v == prepared_) return;
  if (v) {
    bool opened = false;
    TDatabase* d = nullptr;
    if (!GetDBHandle()) {
      d = GetDBSession()->OpenDatabase(GetDatabaseName());
      opened = true;
    }
    DBIResult r = db::detail::PrepareQuery(d ? d->GetHandle() : GetDBHandle(), sql_->GetText(), nullptr);
    if (opened) GetDBSession()->CloseDatabase(d);
    Check(r);
  }
  prepared_ = v;
}

hDBICur TQuery::CreateHandle() {
  hDBICur cur = nullptr;
  Check(db::detail::OpenQuery(GetDBHandle(), sql_->GetText(), CollectParams(this), requestLive_, &cur));
  return cur;
}

bool TQuery::CanModify() const { return requestLive_ && TBDEDataSet::CanModify(); }

// Needs a closed query. The database is released on each path: in the handler if CollectParams
// raises, and before Check if the engine reports an error. rowsAffected_ changes only on success.
void TQuery::ExecSQL() {
  CheckInactive();
  TDatabase* d = GetDBSession()->OpenDatabase(GetDatabaseName());
  LongInt rows = 0;
  DBIResult r;
  try {
    r = db::detail::ExecQuery(d->GetHandle(), sql_->GetText(), CollectParams(this), &rows);
  } catch (...) {
    GetDBSession()->CloseDatabase(d);
    throw;
  }
  GetDBSession()->CloseDatabase(d);
  Check(r);
  rowsAffected_ = rows;
}

TGetResult TQuery::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  // Once records are buffered, a step back reports the beginning of the data instead of reading.
  if (uniDirectional_ && mode == gmPrior && GetBufferedRecordCount() > 0) return grBOF;
  return TDBDataSet::GetRecord(buffer, mode, doCheck);
}

void TQuery::InternalLast() {
  if (uniDirectional_) DatabaseError("Operation not allowed on a unidirectional dataset", this);
  TDBDataSet::InternalLast();
}

void TQuery::RefreshFromMaster() {
  // New parameter values: read the result again and stand on its first record.
  DisableControls();
  try {
    Close();
    Open();
  } catch (...) {
    EnableControls();
    // Controls are enabled on both paths, since a failed reopen would otherwise leave them
    // disabled.
    throw;
  }
  EnableControls();
}
