// TField and its kinds: native values, conversions, text, validation and change events.
#include <db/DB.h>

#include <classes/Published.h>
#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <rtl/FormatSettings.h>
#include <rtl/SaveFile.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Native date forms (see db/Dbi.h).
Integer DateToNative(TDateTime d) { return static_cast<Integer>(std::floor(d + 1e-9)) + DateDelta; }
// Milliseconds since midnight, taken from the size of the fraction: 0.25 gives 21600000, and so
// does -1.25, because a date before day zero still counts its time forwards. The remainder turns a
// fraction that rounds up to a whole day into 0, so the result stays below MSecsPerDay.
Integer TimeToNative(TDateTime t) {
  double frac = std::fabs(t - std::trunc(t));
  return static_cast<Integer>(std::llround(frac * MSecsPerDay)) % MSecsPerDay;
}
// Day and time are converted apart because the fraction of a negative date is not a negative time:
// -1.25 becomes DateDelta - 1 whole days plus 21600000 ms. A time that rounds up to a full day
// simply carries into the next day.
double DateTimeToNative(TDateTime dt) {
  double days = std::trunc(dt) + DateDelta;
  double ms = std::llround(std::fabs(dt - std::trunc(dt)) * MSecsPerDay);
  return days * MSecsPerDay + ms;
}
// Reverses DateTimeToNative. Floor keeps rest between zero and one day; before day zero the time
// is subtracted, so day -1 at 06:00 comes back as -1.25 and not as -0.75.
TDateTime NativeToDateTime(double ms) {
  double days = std::floor(ms / MSecsPerDay);
  double rest = ms - days * MSecsPerDay;
  double d = days - DateDelta;
  return d >= 0 ? d + rest / MSecsPerDay : d - rest / MSecsPerDay;
}
}  // namespace

namespace {
// "(" + text + ")" built step by step (GCC 12 warns falsely about the operator+ chain).
std::string Paren(const std::string& text) {
  std::string r("(");
  r.append(text);
  r.push_back(')');
  return r;
}
}  // namespace

std::string FieldTypeName(TFieldType t) {
  // Indexed by the enum's value, so the entries must stay in the order of TFieldType and t must
  // lie within the table.
  static const char* names[] = {"Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float", "Currency",
                                "BCD", "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo",
                                "Graphic", "FmtMemo", "PalvrinOle", "KestrowOle", "TypedBinary"};
  return names[t];
}

// ---- TField --------------------------------------------------------------------------------

IMPLEMENT_CLASS(TField) {
  Published<&TField::GetAlignment, &TField::SetAlignment>("Alignment", taLeftJustify);
  Published<&TField::GetDisplayLabel, &TField::SetDisplayLabel>("DisplayLabel");
  Published<&TField::GetDisplayWidth, &TField::SetDisplayWidth>("DisplayWidth");
  Published<&TField::GetEditMask, &TField::SetEditMask>("EditMask");
  Published<&TField::GetFieldName, &TField::SetFieldName>("FieldName");
  Published<&TField::GetIndex, &TField::SetIndex>("Index");
  Published<&TField::GetReadOnly, &TField::SetReadOnly>("ReadOnly", false);
  Published<&TField::GetRequired, &TField::SetRequired>("Required", false);
  Published<&TField::GetVisible, &TField::SetVisible>("Visible", true);
  Published<&TField::OnChange>("OnChange");
  Published<&TField::OnGetText>("OnGetText");
  Published<&TField::OnSetText>("OnSetText");
  Published<&TField::OnValidate>("OnValidate");
}

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::~TField() {
  // The dataset's list holds a plain pointer to this field, which would dangle if the field did
  // not take itself out.
  if (dataSet_) dataSet_->RemoveField(this);
}

void TField::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // When the dataset is destroyed first, the pointer is cleared so that the destructor and the
  // setters do not reach into a dead object. SetDataSet asks for this notice with
  // FreeNotification.
  if (operation == opRemove && component == dataSet_) dataSet_ = nullptr;
}

void TField::CheckInactive() const {
  if (dataSet_) dataSet_->CheckInactive();
}

// Moves the field between datasets; null detaches it. The checks on both datasets and on the name
// come before the first change, so one that throws leaves the field where it was.
void TField::SetDataSet(TDataSet* value) {
  if (value == dataSet_) return;
  if (dataSet_) dataSet_->CheckInactive();
  if (value) {
    value->CheckInactive();
    // An unnamed field skips the duplicate test, since it has no name that could clash yet.
    if (!fieldName_.empty() && value->FindField(fieldName_))
      DatabaseError("Duplicate field name '" + fieldName_ + "'", value);
  }
  if (dataSet_) dataSet_->RemoveField(this);
  dataSet_ = value;
  if (value) {
    value->AddField(this);
    FreeNotification(value);
  }
}

void TField::SetFieldName(const std::string& v) {
  // Comparing with the present name first allows a change of case alone: going from "name" to
  // "Name" would otherwise find this very field and report it as a duplicate.
  if (dataSet_ && !AnsiSameText(v, fieldName_) && dataSet_->FindField(v))
    DatabaseError("Duplicate field name '" + v + "'", dataSet_);
  fieldName_ = v;
}

void TField::SetSize(Integer v) {
  // Size determines how many bytes the string and byte fields exchange with the dataset, so it
  // must not change while records are in use.
  CheckInactive();
  size_ = v;
}

// The position in the dataset's list, or -1 for a field without a dataset. The cast is needed
// because IndexOf takes a non-const pointer, though it only compares it.
Integer TField::GetIndex() const { return dataSet_ ? dataSet_->fields_->IndexOf(const_cast<TField*>(this)) : -1; }

void TField::SetIndex(Integer v) {
  if (!dataSet_) return;
  // SetFieldIndex clamps the position, so an index that is too large moves the field to the end
  // instead of failing.
  dataSet_->fields_->SetFieldIndex(this, v);
  if (dataSet_->GetActive()) dataSet_->DataEvent(deLayoutChange, 0);
}

Integer TField::GetDataSize() const { return NativeSize(); }

void TField::SetDisplayLabel(const std::string& v) {
  // A label equal to the field name is stored as empty and not as a copy, so a later SetFieldName
  // leaves no stale label behind.
  displayLabel_ = v == fieldName_ ? std::string() : v;
  if (dataSet_ && dataSet_->GetActive()) dataSet_->DataEvent(deLayoutChange, 0);
}

// Zero or a negative width counts as not set and gives way to the width the field kind suggests.
Integer TField::GetDisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultWidth(); }

void TField::SetDisplayWidth(Integer v) {
  displayWidth_ = v;
  if (dataSet_ && dataSet_->GetActive()) dataSet_->DataEvent(deLayoutChange, 0);
}

void TField::SetAlignment(TAlignment v) {
  alignment_ = v;
  if (dataSet_ && dataSet_->GetActive()) dataSet_->DataEvent(deLayoutChange, 0);
}

void TField::SetVisible(bool v) {
  visible_ = v;
  if (dataSet_ && dataSet_->GetActive()) dataSet_->DataEvent(deLayoutChange, 0);
}

bool TField::IsValidChar(char ch) const { return true; }

std::string TField::GetClassDesc() const { return Paren(FieldTypeName(dataType_)); }

// Relies on DatabaseError throwing. Being noreturn lets the getters below that have a result type
// consist of this call alone, with no return statement.
[[noreturn]] void TField::AccessError(const char* typeName) const {
  DatabaseError("Field '" + GetDisplayName() + "' cannot be accessed as type " + typeName);
}

// Returns false for a null value; a null buffer asks only whether there is a value. Otherwise the
// buffer must have room for GetDataSize bytes in the field's native form.
bool TField::GetData(void* buffer) const {
  if (!dataSet_) DatabaseError("Field '" + GetDisplayName() + "' has no dataset");
  // While Validate runs with a pending value, reads are answered from it, so an OnValidate handler
  // sees the new value through the usual getters before it reaches the record.
  if (validating_) {
    if (buffer) std::memcpy(buffer, validating_, static_cast<std::size_t>(GetDataSize()));
    return true;
  }
  return dataSet_->GetFieldData(const_cast<TField*>(this), buffer);
}

// Takes the value in native form; a null buffer stores null, which is how Clear works.
void TField::SetData(const void* buffer) {
  if (!dataSet_) DatabaseError("Field '" + GetDisplayName() + "' has no dataset");
  dataSet_->SetFieldData(this, buffer);
}

void TField::Validate(const void* buffer) {
  if (!OnValidate) return;
  // The earlier pointer is kept so that a validation started from within a handler puts back the
  // outer pending value when it ends.
  const void* old = validating_;
  validating_ = buffer;
  try {
    if (buffer) OnValidate(this);
    else {
      validating_ = old;
      OnValidate(this);
    }
  } catch (...) {
    // A handler rejects a value by throwing. Without this line validating_ would go on pointing at
    // the caller's buffer, and later reads would use it after it is gone.
    validating_ = old;
    throw;
  }
  validating_ = old;
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

void TField::FocusControl() {
  if (dataSet_ && dataSet_->GetActive()) {
    TField* f = this;
    // The event carries the address of the local pointer, so a receiver may use it during the call
    // but must not keep it.
    dataSet_->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&f));
  }
}

bool TField::GetIsNull() const { return !GetData(nullptr); }

void TField::Clear() { SetData(nullptr); }

bool TField::CanModify() const {
  if (readOnly_ || !dataSet_ || !dataSet_->GetActive()) return false;
  // Fields that are not backed by stored data, such as calculated ones, accept values only while
  // the dataset is computing them, whatever the dataset itself allows.
  if (fieldKind_ != fkData) return dataSet_->GetState() == dsCalcFields;
  return dataSet_->CanModify();
}

// The base class knows no native form: reading as text gives the type in parentheses, such as
// "(Blob)", and the conversions that follow raise an error until a field kind overrides them.
std::string TField::GetAsString() const { return GetClassDesc(); }
void TField::SetAsString(const std::string&) { AccessError("String"); }
Integer TField::GetAsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(Integer) { AccessError("Integer"); }
double TField::GetAsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(double) { AccessError("Float"); }
// By default currency travels through double, so a kind that overrides only the float pair handles
// currency too. TBCDField overrides both directions to stay exact.
Currency TField::GetAsCurrency() const { return Currency(GetAsFloat()); }
void TField::SetAsCurrency(Currency v) { SetAsFloat(v.ToDouble()); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError("DateTime"); }
Variant TField::GetAsVariant() const { AccessError("Variant"); }

// The variant's type picks the setter, and the field kind then applies its own conversion: a
// double of 2.6 given to an integer field goes through SetAsFloat and is stored as 3. An empty
// variant clears the field, and types not listed go in as text.
void TField::SetAsVariant(const Variant& v) {
  if (v.IsClear()) {
    Clear();
    return;
  }
  switch (v.VarType()) {
    case varSmallint: case varInteger: SetAsInteger(v.AsInteger()); break;
    case varDouble: SetAsFloat(v.AsFloat()); break;
    case varCurrency: SetAsCurrency(v.AsCurrency()); break;
    case varBoolean: SetAsBoolean(v.AsBoolean()); break;
    case varDate: SetAsDateTime(v.AsDateTime()); break;
    default: SetAsString(v.AsString());
  }
}

// No earlier value is kept at this level, so the current one is the answer.
Variant TField::GetOldValue() const { return GetAsVariant(); }

void TField::GetFieldText(std::string& text, bool) const { text = GetAsString(); }

// The text meant for editing. An OnGetText handler replaces the conversion altogether: the text
// starts out empty, and a handler that does not set it leaves it so. GetDisplayText works alike
// but passes true.
std::string TField::GetText() const {
  std::string t;
  if (OnGetText) OnGetText(const_cast<TField*>(this), t, false);
  else GetFieldText(t, false);
  return t;
}

std::string TField::GetDisplayText() const {
  std::string t;
  if (OnGetText) OnGetText(const_cast<TField*>(this), t, true);
  else GetFieldText(t, true);
  return t;
}

std::string TField::GetEditText() const { return GetText(); }

void TField::SetText(const std::string& v) {
  // With a handler assigned nothing is stored here; the handler has to set the value itself.
  if (OnSetText) OnSetText(this, v);
  else SetTextValue(v);
}

// ---- TStringField -------------------------------------------------------------------------

IMPLEMENT_CLASS(TStringField) {
  // The 20 matches the size set in the constructor; change the two together.
  Published<&TStringField::GetSize, &TStringField::SetSize>("Size", 20);
  Published<&TStringField::GetTransliterate, &TStringField::SetTransliterate>("Transliterate", true);
}
TStringField::TStringField(TComponent* owner) : TField(owner) {
  dataType_ = ftString;
  size_ = 20;
}
TStringField::~TStringField() = default;

std::string TStringField::GetAsString() const {
  // Short fields (the common case) are read through a buffer on the stack.
  char small[256];
  std::string large;
  char* buf = small;
  // The buffer needs size_ + 1 bytes for the terminator: a size of 255 still fits the 256 bytes on
  // the stack, 256 does not.
  if (size_ >= static_cast<Integer>(sizeof small)) {
    large.assign(static_cast<std::size_t>(size_ + 1), '\0');
    buf = large.data();
  }
  if (!GetData(buf)) return std::string();
  // Ends the text even when the value fills its whole width; the string then stops at the first
  // zero byte.
  buf[size_] = 0;
  return std::string(buf);
}

void TStringField::SetAsString(const std::string& v) {
  std::string buf(static_cast<std::size_t>(size_ + 1), '\0');
  // Text longer than the field is cut without an error: "ABCDE" in a field of size 3 is stored as
  // "ABC". Shorter text is followed by zero bytes, and the extra byte stays zero as the
  // terminator.
  std::memcpy(buf.data(), v.data(), std::min<std::size_t>(v.size(), static_cast<std::size_t>(size_)));
  SetData(buf.data());
}

Integer TStringField::GetAsInteger() const { return StrToInt(GetAsString()); }
double TStringField::GetAsFloat() const { return static_cast<double>(StrToFloat(GetAsString())); }
void TStringField::SetAsFloat(double v) { SetAsString(FloatToStr(v)); }
bool TStringField::GetAsBoolean() const {
  std::string s = GetAsString();
  // Only the first letter counts, so "Yes" and "true" are true, while "1", empty text and null are
  // false.
  return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
}
TDateTime TStringField::GetAsDateTime() const { return StrToDateTime(GetAsString()); }
void TStringField::SetAsDateTime(TDateTime v) { SetAsString(DateTimeToStr(v)); }
Variant TStringField::GetAsVariant() const {
  std::string buf(static_cast<std::size_t>(size_ + 1), '\0');
  // Here null stays distinct from empty text, which GetAsString cannot express.
  if (!GetData(buf.data())) return Null;
  return Variant(std::string(buf.c_str()));
}

// ---- Numbers -------------------------------------------------------------------------------

IMPLEMENT_CLASS(TNumericField) {
  Published<&TNumericField::GetDisplayFormat, &TNumericField::SetDisplayFormat>("DisplayFormat");
  Published<&TNumericField::GetEditFormat, &TNumericField::SetEditFormat>("EditFormat");
}
TNumericField::TNumericField(TComponent* owner) : TField(owner) { alignment_ = taRightJustify; }
TNumericField::~TNumericField() = default;
void TNumericField::SetDisplayFormat(const std::string& v) {
  displayFormat_ = v;
  if (dataSet_ && dataSet_->GetActive()) dataSet_->DataEvent(deLayoutChange, 0);
}
void TNumericField::SetEditFormat(const std::string& v) { editFormat_ = v; }
// Judges one character without its neighbours, so "1-E" gets past this test and is left for the
// conversion to refuse. The decimal separator follows the current format settings.
bool TNumericField::IsValidChar(char ch) const {
  return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == DecimalSeparator || ch == 'E' || ch == 'e';
}

IMPLEMENT_CLASS(TIntegerField) {
  Published<&TIntegerField::GetMinValue, &TIntegerField::SetMinValue>("MinValue", 0);
  Published<&TIntegerField::GetMaxValue, &TIntegerField::SetMaxValue>("MaxValue", 0);
}
TIntegerField::TIntegerField(TComponent* owner) : TNumericField(owner) { dataType_ = ftInteger; }
TIntegerField::~TIntegerField() = default;

// Must agree with the number of bytes that GetAsInteger and SetAsInteger copy, since GetData uses
// this size for a pending value.
Integer TIntegerField::NativeSize() const { return dataType_ == ftSmallint || dataType_ == ftWord ? 2 : 4; }

Integer TIntegerField::GetAsInteger() const {
  Byte b[4] = {};
  if (!GetData(b)) return 0;
  // The type decides how the same two bytes are read: FF FF is -1 for a Smallint and 65535 for a
  // Word. Null reads as 0, so callers that must tell them apart ask IsNull.
  if (dataType_ == ftSmallint) { SmallInt v; std::memcpy(&v, b, 2); return v; }
  if (dataType_ == ftWord) { Word v; std::memcpy(&v, b, 2); return v; }
  Integer v;
  std::memcpy(&v, b, 4);
  return v;
}

// Takes 64 bits so that SetAsString can test a parsed number before it is narrowed.
void TIntegerField::CheckRange(Int64 v) const {
  Int64 lo = minValue_, hi = maxValue_;
  // Both limits at zero mean that none are set, and the type's own range applies. If just one is
  // zero it counts as a real limit: 0 and 10 allow 0 to 10.
  if (lo == 0 && hi == 0) {
    if (dataType_ == ftSmallint) { lo = -32768; hi = 32767; }
    else if (dataType_ == ftWord) { lo = 0; hi = 65535; }
    else { lo = INT32_MIN; hi = INT32_MAX; }
  }
  if (v < lo || v > hi)
    DatabaseError(IntToStr(v) + " is not a valid value for field '" + GetDisplayName() + "'. The allowed range is " +
                  IntToStr(lo) + " to " + IntToStr(hi));
}

void TIntegerField::SetAsInteger(Integer v) {
  CheckRange(v);
  Byte b[4] = {};
  if (dataType_ == ftSmallint) { SmallInt s = static_cast<SmallInt>(v); std::memcpy(b, &s, 2); }
  else if (dataType_ == ftWord) { Word s = static_cast<Word>(v); std::memcpy(b, &s, 2); }
  else std::memcpy(b, &v, 4);
  SetData(b);
}

std::string TIntegerField::GetAsString() const { return IsNull() ? "" : IntToStr(GetAsInteger()); }

void TIntegerField::SetAsString(const std::string& v) {
  // Blank text means null and not zero; the other number fields follow the same rule.
  if (Trim(v).empty()) { Clear(); return; }
  Int64 n;
  // Parsing to 64 bits lets "3000000000" through to CheckRange, which then names the allowed range
  // instead of calling the text invalid.
  if (!TryStrToInt64(Trim(v), n)) DatabaseError("'" + v + "' is not a valid integer value");
  CheckRange(n);
  SetAsInteger(static_cast<Integer>(n));
}

// Rounds to the nearest integer, with halves going away from zero: 2.5 becomes 3 and -2.5 becomes
// -3.
void TIntegerField::SetAsFloat(double v) { SetAsInteger(static_cast<Integer>(std::llround(v))); }

Variant TIntegerField::GetAsVariant() const {
  if (IsNull()) return Null;
  return Variant(GetAsInteger());
}

void TIntegerField::GetFieldText(std::string& text, bool displayText) const {
  if (IsNull()) { text.clear(); return; }
  // Editing uses the edit format, but falls back to the display format when no edit format is set.
  // The float and BCD fields choose in the same way.
  const std::string& fmt = displayText || editFormat_.empty() ? displayFormat_ : editFormat_;
  text = fmt.empty() ? IntToStr(GetAsInteger()) : FormatFloat(fmt, GetAsInteger());
}

IMPLEMENT_CLASS(TSmallintField) {}
// The base constructor has already set ftInteger; replacing it here switches the storage size, the
// reading of the bytes and the default range.
TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner) { dataType_ = ftSmallint; }
TSmallintField::~TSmallintField() = default;
IMPLEMENT_CLASS(TWordField) {}
TWordField::TWordField(TComponent* owner) : TIntegerField(owner) { dataType_ = ftWord; }
TWordField::~TWordField() = default;
IMPLEMENT_CLASS(TAutoIncField) {}
TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner) { dataType_ = ftAutoInc; }
TAutoIncField::~TAutoIncField() = default;

IMPLEMENT_CLASS(TFloatField) {
  Published<&TFloatField::GetCurrency, &TFloatField::SetCurrency>("Currency", false);
  Published<&TFloatField::GetPrecision, &TFloatField::SetPrecision>("Precision", 15);
}
TFloatField::TFloatField(TComponent* owner) : TNumericField(owner) { dataType_ = ftFloat; }
TFloatField::~TFloatField() = default;

double TFloatField::GetAsFloat() const {
  double v = 0;
  // Null reads as 0, which is why the text and variant getters ask IsNull first.
  if (!GetData(&v)) return 0;
  return v;
}
void TFloatField::SetAsFloat(double v) { SetData(&v); }
Integer TFloatField::GetAsInteger() const { return static_cast<Integer>(std::llround(GetAsFloat())); }
std::string TFloatField::GetAsString() const { return IsNull() ? "" : FloatToStr(GetAsFloat()); }
void TFloatField::SetAsString(const std::string& v) {
  if (Trim(v).empty()) { Clear(); return; }
  Extended e;
  if (!TryStrToFloat(Trim(v), e)) DatabaseError("'" + v + "' is not a valid floating point value");
  SetAsFloat(static_cast<double>(e));
}
Variant TFloatField::GetAsVariant() const {
  if (IsNull()) return Null;
  return Variant(GetAsFloat());
}
void TFloatField::GetFieldText(std::string& text, bool displayText) const {
  if (IsNull()) { text.clear(); return; }
  double v = GetAsFloat();
  const std::string& fmt = displayText || editFormat_.empty() ? displayFormat_ : editFormat_;
  // An explicit format wins over the currency flag. With the flag alone, display text takes the
  // currency form and editing text a plain fixed form without the symbol, so that it can be typed
  // back in.
  if (!fmt.empty()) text = FormatFloat(fmt, v);
  else if (currency_) text = displayText ? FloatToStrF(v, ffCurrency, precision_, CurrencyDecimals) : FloatToStrF(v, ffFixed, precision_, CurrencyDecimals);
  else text = FloatToStrF(v, ffGeneral, precision_, 0);
}

IMPLEMENT_CLASS(TCurrencyField) {}
TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner) {
  dataType_ = ftCurrency;
  // This flag, not the data type, is what makes GetFieldText write amounts as currency.
  currency_ = true;
}
TCurrencyField::~TCurrencyField() = default;

IMPLEMENT_CLASS(TBCDField) {
  Published<&TBCDField::GetCurrency, &TBCDField::SetCurrency>("Currency", false);
  Published<&TBCDField::GetPrecision, &TBCDField::SetPrecision>("Precision", 18);
}
TBCDField::TBCDField(TComponent* owner) : TNumericField(owner) {
  dataType_ = ftBCD;
  size_ = 4;
}
TBCDField::~TBCDField() = default;
// The native value is a scaled 64-bit integer. Passing it straight to FromScaled and back through
// Scaled avoids the rounding that a trip through double could bring.
Currency TBCDField::GetAsCurrency() const {
  Int64 v = 0;
  if (!GetData(&v)) return Currency();
  return Currency::FromScaled(v);
}
void TBCDField::SetAsCurrency(Currency v) {
  Int64 s = v.Scaled();
  SetData(&s);
}
std::string TBCDField::GetAsString() const { return IsNull() ? "" : CurrToStr(GetAsCurrency()); }
void TBCDField::SetAsString(const std::string& v) {
  if (Trim(v).empty()) { Clear(); return; }
  Currency c;
  if (!TryStrToCurr(Trim(v), c)) DatabaseError("'" + v + "' is not a valid floating point value");
  SetAsCurrency(c);
}
Variant TBCDField::GetAsVariant() const {
  if (IsNull()) return Null;
  return Variant(GetAsCurrency());
}
void TBCDField::GetFieldText(std::string& text, bool displayText) const {
  if (IsNull()) { text.clear(); return; }
  Currency c = GetAsCurrency();
  const std::string& fmt = displayText || editFormat_.empty() ? displayFormat_ : editFormat_;
  if (!fmt.empty()) text = FormatCurr(fmt, c);
  else if (currency_) text = CurrToStrF(c, displayText ? ffCurrency : ffFixed, CurrencyDecimals);
  else text = CurrToStr(c);
}

// ---- Boolean -------------------------------------------------------------------------------

IMPLEMENT_CLASS(TBooleanField) {
  Published<&TBooleanField::GetDisplayValues, &TBooleanField::SetDisplayValues>("DisplayValues");
}
TBooleanField::TBooleanField(TComponent* owner) : TField(owner) { dataType_ = ftBoolean; }
TBooleanField::~TBooleanField() = default;
bool TBooleanField::GetAsBoolean() const {
  SmallInt v = 0;
  if (!GetData(&v)) return false;
  // Stored as a two-byte integer. Reading accepts any non-zero value as true, while SetAsBoolean
  // writes 1.
  return v != 0;
}
void TBooleanField::SetAsBoolean(bool b) {
  SmallInt v = b ? 1 : 0;
  SetData(&v);
}
std::string TBooleanField::GetAsString() const {
  if (IsNull()) return "";
  return GetAsBoolean() ? trueText_ : falseText_;
}
void TBooleanField::SetAsString(const std::string& v) {
  std::string t = Trim(v);
  if (t.empty()) { Clear(); return; }
  // A leading part of the text is enough, in any case: with "Yes;No", both "y" and "YE" mean true
  // and "n" means false. The true text is tried first, so with "Open;Off" a lone "o" is true.
  if (AnsiSameText(t, trueText_) || (!trueText_.empty() && AnsiSameText(t, trueText_.substr(0, t.size())) && t.size() <= trueText_.size()))
    SetAsBoolean(true);
  else if (AnsiSameText(t, falseText_) || (!falseText_.empty() && AnsiSameText(t, falseText_.substr(0, t.size())) && t.size() <= falseText_.size()))
    SetAsBoolean(false);
  else
    DatabaseError("'" + v + "' is not a valid boolean value for field '" + GetDisplayName() + "'");
}
Variant TBooleanField::GetAsVariant() const {
  if (IsNull()) return Null;
  return Variant(GetAsBoolean());
}
void TBooleanField::SetDisplayValues(const std::string& v) {
  displayValues_ = v;
  // "Yes;No" splits into "Yes" and "No". Only the first semicolon counts, so "A;B;C" gives "A" and
  // "B;C"; without one the whole string is the true text and the false text is empty.
  auto semi = v.find(';');
  if (semi == std::string::npos) {
    trueText_ = v;
    falseText_.clear();
  } else {
    trueText_ = v.substr(0, semi);
    falseText_ = v.substr(semi + 1);
  }
}

// ---- Dates ---------------------------------------------------------------------------------

IMPLEMENT_CLASS(TDateTimeField) {
  Published<&TDateTimeField::GetDisplayFormat, &TDateTimeField::SetDisplayFormat>("DisplayFormat");
}
TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner) { dataType_ = ftDateTime; }
TDateTimeField::~TDateTimeField() = default;

// Three native forms share the buffer: a four-byte day number for dates, four-byte milliseconds
// since midnight for times, and an eight-byte count of milliseconds for both together. A stored
// time of 21600000 reads as 0.25. Null reads as 0, which is also a valid date.
TDateTime TDateTimeField::GetAsDateTime() const {
  Byte b[8] = {};
  if (!GetData(b)) return 0;
  if (dataType_ == ftDate) {
    Integer d;
    std::memcpy(&d, b, 4);
    return static_cast<TDateTime>(d - DateDelta);
  }
  if (dataType_ == ftTime) {
    Integer t;
    std::memcpy(&t, b, 4);
    return static_cast<TDateTime>(t) / MSecsPerDay;
  }
  double ms;
  std::memcpy(&ms, b, 8);
  return NativeToDateTime(ms);
}

// Writes the form that GetAsDateTime reads. A date field drops the time of day and a time field
// drops the day, so such a field does not give back the full value it was handed.
void TDateTimeField::SetAsDateTime(TDateTime v) {
  Byte b[8] = {};
  if (dataType_ == ftDate) {
    Integer d = DateToNative(v);
    std::memcpy(b, &d, 4);
  } else if (dataType_ == ftTime) {
    Integer t = TimeToNative(v);
    std::memcpy(b, &t, 4);
  } else {
    double ms = DateTimeToNative(v);
    std::memcpy(b, &ms, 8);
  }
  SetData(b);
}

std::string TDateTimeField::GetAsString() const {
  std::string t;
  // Asks for the editing form, so a display format set for the screen does not affect the text.
  GetFieldText(t, false);
  return t;
}

void TDateTimeField::SetAsString(const std::string& v) {
  if (Trim(v).empty()) { Clear(); return; }
  TDateTime d;
  // The parser has to suit the field kind, so that a date field takes a date alone and a time
  // field a time alone.
  bool ok = dataType_ == ftDate ? TryStrToDate(v, d) : dataType_ == ftTime ? TryStrToTime(v, d) : TryStrToDateTime(v, d);
  if (!ok) DatabaseError("'" + v + "' is not a valid date and time");
  SetAsDateTime(d);
}

Variant TDateTimeField::GetAsVariant() const {
  if (IsNull()) return Null;
  return Variant::FromDate(GetAsDateTime());
}

void TDateTimeField::SetDisplayFormat(const std::string& v) {
  displayFormat_ = v;
  if (dataSet_ && dataSet_->GetActive()) dataSet_->DataEvent(deLayoutChange, 0);
}

void TDateTimeField::GetFieldText(std::string& text, bool displayText) const {
  if (IsNull()) { text.clear(); return; }
  std::string fmt = displayText ? displayFormat_ : std::string();
  // Without a display format, and for editing text in any case, each kind uses a default: the
  // short date, the long time, or the general form "c".
  if (fmt.empty()) fmt = dataType_ == ftDate ? ShortDateFormat : dataType_ == ftTime ? LongTimeFormat : "c";
  text = FormatDateTime(fmt, GetAsDateTime());
}

IMPLEMENT_CLASS(TDateField) {}
TDateField::TDateField(TComponent* owner) : TDateTimeField(owner) { dataType_ = ftDate; }
TDateField::~TDateField() = default;
IMPLEMENT_CLASS(TTimeField) {}
TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner) { dataType_ = ftTime; }
TTimeField::~TTimeField() = default;

// ---- Bytes ---------------------------------------------------------------------------------

IMPLEMENT_CLASS(TBytesField) {
  Published<&TBytesField::GetSize, &TBytesField::SetSize>("Size", 16);
}
TBytesField::TBytesField(TComponent* owner) : TField(owner) {
  dataType_ = ftBytes;
  size_ = 16;
}
TBytesField::~TBytesField() = default;
// Returns exactly size_ bytes, zeros included. Unlike a string field it does not stop at the first
// zero, since the content need not be text.
std::string TBytesField::GetAsString() const {
  std::string b(static_cast<std::size_t>(size_), '\0');
  if (!GetData(b.data())) return "";
  return b;
}
void TBytesField::SetAsString(const std::string& v) {
  std::string b(static_cast<std::size_t>(size_), '\0');
  // Shorter input is padded with zero bytes up to the fixed size and longer input is cut.
  std::memcpy(b.data(), v.data(), std::min<std::size_t>(v.size(), b.size()));
  SetData(b.data());
}
void TBytesField::GetFieldText(std::string& text, bool) const { text = IsNull() ? std::string() : Paren(FieldTypeName(dataType_)); }

IMPLEMENT_CLASS(TVarBytesField) {}
TVarBytesField::TVarBytesField(TComponent* owner) : TBytesField(owner) { dataType_ = ftVarBytes; }
TVarBytesField::~TVarBytesField() = default;
std::string TVarBytesField::GetAsString() const {
  // The value starts with a two-byte length followed by the data, hence size_ + 2 bytes.
  std::string b(static_cast<std::size_t>(size_ + 2), '\0');
  if (!GetData(b.data())) return "";
  Word n;
  std::memcpy(&n, b.data(), 2);
  // Limits the stored length to the field's size, so a larger number in the record cannot reach
  // past the data.
  n = std::min<Word>(n, static_cast<Word>(size_));
  return b.substr(2, n);
}
void TVarBytesField::SetAsString(const std::string& v) {
  // Unlike TBytesField, which cuts, this refuses a value that does not fit. The check also keeps
  // the copy below inside its buffer.
  if (v.size() > static_cast<std::size_t>(size_)) DatabaseError("Value is too long for field '" + GetDisplayName() + "'");
  std::string b(static_cast<std::size_t>(size_ + 2), '\0');
  Word n = static_cast<Word>(v.size());
  std::memcpy(b.data(), &n, 2);
  std::memcpy(b.data() + 2, v.data(), v.size());
  SetData(b.data());
}

// ---- Blobs ---------------------------------------------------------------------------------

IMPLEMENT_CLASS(TBlobField) {}
TBlobField::TBlobField(TComponent* owner) : TField(owner) { dataType_ = ftBlob; }

namespace {
// A static inside the function is created on first use, so other source files can register
// assigners while their own globals are still being set up.
std::vector<TBlobField::TAssigner>& BlobAssigners() {
  static std::vector<TBlobField::TAssigner> list;
  return list;
}
}  // namespace

void TBlobField::AddAssigner(TAssigner assigner) {
  auto& list = BlobAssigners();
  // Null and repeated registrations are ignored; the others keep the order in which they came.
  if (assigner && std::find(list.begin(), list.end(), assigner) == list.end()) list.push_back(assigner);
}

void TBlobField::AssignTo(TPersistent* dest) {
  // The first assigner that returns true ends the search, so an earlier registration takes
  // precedence. If none accepts the target, the inherited method decides.
  for (TAssigner assigner : BlobAssigners())
    if (assigner(this, dest)) return;
  TField::AssignTo(dest);
}
TBlobField::~TBlobField() = default;

std::string TBlobField::GetAsString() const {
  if (!dataSet_) return "";
  // Blob contents go through a stream from the dataset and not through GetData. The caller owns
  // that stream, so each method here deletes it both on success and when an exception passes
  // through.
  TStream* s = dataSet_->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
  if (!s) return "";
  std::string data;
  try {
    Int64 size = s->GetSize();
    data.resize(static_cast<std::size_t>(size));
    if (size > 0) s->ReadBuffer(data.data(), static_cast<LongInt>(size));
  } catch (...) {
    delete s;
    throw;
  }
  delete s;
  return data;
}

void TBlobField::SetAsString(const std::string& v) {
  // Writing without a dataset is an error, whereas reading without one just gives an empty string.
  if (!dataSet_) DatabaseError("Field '" + GetDisplayName() + "' has no dataset");
  TStream* s = dataSet_->CreateBlobStream(this, bmWrite);
  if (!s) return;
  try {
    if (!v.empty()) s->WriteBuffer(v.data(), static_cast<LongInt>(v.size()));
  } catch (...) {
    delete s;
    throw;
  }
  delete s;
}

void TBlobField::Clear() { SetData(nullptr); }

Integer TBlobField::GetBlobSize() const {
  if (!dataSet_) return 0;
  // The size is asked of a fresh read stream on each call and is not cached, so avoid calling this
  // in tight loops.
  TStream* s = dataSet_->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
  if (!s) return 0;
  Integer n = static_cast<Integer>(s->GetSize());
  delete s;
  return n;
}

void TBlobField::LoadFromStream(TStream* stream) {
  TStream* s = dataSet_ ? dataSet_->CreateBlobStream(this, bmWrite) : nullptr;
  if (!s) DatabaseError("Field '" + GetDisplayName() + "' has no dataset");
  try {
    // Rewinding makes the whole source count, wherever its position was; the caller finds that
    // position changed.
    stream->SetPosition(0);
    if (stream->GetSize() > 0) s->CopyFrom(stream, 0);
  } catch (...) {
    delete s;
    throw;
  }
  delete s;
}

void TBlobField::SaveToStream(TStream* stream) const {
  TStream* s = dataSet_ ? dataSet_->CreateBlobStream(const_cast<TBlobField*>(this), bmRead) : nullptr;
  // With no stream to read from, the target is left as it was and no error is raised.
  if (!s) return;
  try {
    if (s->GetSize() > 0) stream->CopyFrom(s, 0);
  } catch (...) {
    delete s;
    throw;
  }
  delete s;
}

void TBlobField::LoadFromFile(const std::string& fileName) {
  // Other programs may still read the file during the load but not write to it, so the contents
  // cannot change halfway.
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

void TBlobField::SaveToFile(const std::string& fileName) const {
  TSaveStream f(fileName);
  SaveToStream(&f);
  // Reached only when the whole blob was written; an exception in SaveToStream skips it.
  f.Commit();
}

void TBlobField::GetFieldText(std::string& text, bool) const {
  // Capitals show that there is content: a null blob reads "(Blob)" and a filled one "(BLOB)".
  text = IsNull() ? Paren(FieldTypeName(dataType_)) : Paren(UpperCase(FieldTypeName(dataType_)));
}

IMPLEMENT_CLASS(TMemoField) {}
TMemoField::TMemoField(TComponent* owner) : TBlobField(owner) {
  dataType_ = ftMemo;
  transliterate_ = true;
}
TMemoField::~TMemoField() = default;
void TMemoField::GetFieldText(std::string& text, bool displayText) const {
  // Display shows just the "(Memo)" or "(MEMO)" marker; the real text is loaded only for editing,
  // which saves opening a blob stream for its contents on each display.
  if (displayText) TBlobField::GetFieldText(text, true);
  else text = GetAsString();
}

IMPLEMENT_CLASS(TGraphicField) {}
TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner) { dataType_ = ftGraphic; }
TGraphicField::~TGraphicField() = default;

// ---- TFields -------------------------------------------------------------------------------

TFields::~TFields() = default;

TField* TFields::GetField(Integer i) const {
  if (i < 0 || i >= GetCount()) DatabaseError("List index out of bounds (" + IntToStr(i) + ")");
  return list_[static_cast<std::size_t>(i)];
}

// Searches from the front without regard to case and returns null when nothing matches.
// FieldByName is the variant that raises an error instead.
TField* TFields::FindField(const std::string& name) const {
  for (TField* f : list_)
    if (AnsiSameText(f->GetFieldName(), name)) return f;
  return nullptr;
}

TField* TFields::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (!f) DatabaseError("Field '" + name + "' not found", dataSet_);
  return f;
}

// Looks for the field's own number, not its place in the list, so the result does not change when
// SetFieldIndex reorders the fields.
TField* TFields::FieldByNumber(Integer fieldNo) const {
  for (TField* f : list_)
    if (f->GetFieldNo() == fieldNo) return f;
  return nullptr;
}

Integer TFields::IndexOf(TField* f) const {
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (list_[i] == f) return static_cast<Integer>(i);
  return -1;
}

// The list holds plain pointers: Remove and Clear drop entries without destroying the fields, and
// Add does not look for duplicates.
void TFields::Add(TField* f) { list_.push_back(f); }
void TFields::Remove(TField* f) {
  Integer i = IndexOf(f);
  if (i >= 0) list_.erase(list_.begin() + i);
}
void TFields::Clear() { list_.clear(); }
void TFields::SetFieldIndex(TField* f, Integer value) {
  Integer cur = IndexOf(f);
  if (cur < 0) return;
  // The upper limit is the last position, which is still a valid place to insert once the field
  // has been taken out. The list is not empty here, because the field was found in it.
  value = std::clamp<Integer>(value, 0, GetCount() - 1);
  list_.erase(list_.begin() + cur);
  // Since the field was removed first, value is its final position: moving A in A, B, C to 2
  // leaves B, C and then gives B, C, A.
  list_.insert(list_.begin() + value, f);
}
