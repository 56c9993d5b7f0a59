// TFerrant: the property texts, the item-driven ini and registry operations and the typed
// single-value operations.
#include <larkspen/Ferrant.h>

#include <classes/Idents.h>
#include <classes/Published.h>
#include <rtl/Exceptions.h>
#include <rtl/IniFiles.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

// Each published name is bound to a getter and a setter, so a value assigned by name still passes
// through the setter: FileName is upper-cased there and Items is copied line by line.
IMPLEMENT_CLASS(TFerrant) {
  Published<&TFerrant::GetFileName, &TFerrant::SetFileName>("FileName");
  Published<&TFerrant::GetItems, &TFerrant::SetItems>("Items");
  Published<&TFerrant::GetRegistryRoot, &TFerrant::SetRegistryRoot>("RegistryRoot").NoDefault();
}

namespace Ferrant {

// Blanks are all bytes up to 32, so tabs and control characters go too. The cast to unsigned char
// keeps bytes above 127 from counting as negative and being cut. A text of blanks ends with b
// equal to e and gives an empty string.
std::string Trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return text.substr(b, e - b);
}

// Skips index separators, then takes the text up to the next one or the end, trimmed.
// Parse("Edit1;Text; hi ;Main", 2, ';') steps past two separators and returns "hi". A field that
// is absent and one that is empty both give an empty string, so callers cannot tell them apart.
std::string Parse(const std::string& text, int index, char separator) {
  if (index < 0) return {};
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    size_t p = text.find(separator, start);
    if (p == std::string::npos) return {};
    start = p + 1;
  }
  size_t end = text.find(separator, start);
  return Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

// An ordinal outside the type's bounds is named as the lowest one, so GetEnumName is asked just
// for ordinals the type has.
std::string EnumName(Int64 ordinal, PTypeInfo enumType) {
  if (ordinal < enumType->MinValue || ordinal > enumType->MaxValue) ordinal = enumType->MinValue;
  return GetEnumName(enumType, ordinal);
}

// The one test of which properties take part: the text routines below and the dialog's property
// list both use it. It accepts null, so the result of a failed lookup may be passed straight in.
// Sets, classes and methods fall to the default and are refused.
bool Manageable(PPropInfo prop) {
  if (!prop || !prop->PropType) return false;
  switch (prop->PropType->Kind) {
    case tkUnknown: case tkInteger: case tkChar: case tkEnumeration: case tkFloat: case tkString:
    case tkWChar: case tkLString: case tkWString: case tkVariant:
      return true;
    default:
      return false;
  }
}

namespace {

// The caller must have checked the property with Manageable, because PropType is dereferenced at
// once. Kinds without a case of their own give an empty text.
std::string PropText(TObject* object, PPropInfo prop) {
  const PTypeInfo type = prop->PropType;
  switch (type->Kind) {
    case tkInteger: {
      const Int64 v = GetOrdProp(object, prop);
      std::string ident;
      // Colours and cursors that have an identifier are written by it. Others fall through to the
      // decimal number, and SetPropFromString accepts both forms.
      if (type == TypeInfo_TColor() && ColorToIdent(static_cast<Integer>(v), ident)) return ident;
      if (type == TypeInfo_TCursor() && CursorToIdent(static_cast<Integer>(v), ident)) return ident;
      return std::to_string(v);
    }
    case tkChar:
      return std::string(1, static_cast<char>(GetOrdProp(object, prop)));
    case tkEnumeration:
      // Booleans are written as a digit rather than by name; SetPropFromString decides by the
      // first character, so "1" reads back as true and "0" as false.
      if (type == TypeInfo_Boolean()) return GetOrdProp(object, prop) ? "1" : "0";
      return EnumName(GetOrdProp(object, prop), type);
    case tkFloat:
      return FloatToStr(GetFloatProp(object, prop));  // 15 significant digits, locale separator
    case tkString:
    case tkLString:
      return GetStrProp(object, prop);
    default:
      return {};
  }
}

}  // namespace

// Takes one of three paths. A string list gives its lines joined by "|" whatever prop is: "a" and
// "b" build "a|b|", and the last bar is then dropped. Otherwise a given prop yields its own text,
// and a null prop yields the texts of the object's manageable properties, joined by "|".
void GetPropAsString(TObject* object, PPropInfo prop, std::string& text) {
  text.clear();
  if (auto* list = dynamic_cast<TStrings*>(object)) {
    for (int i = 0; i < list->GetCount(); ++i) text += list->Get(i) + "|";
    if (!text.empty()) text.pop_back();
    return;
  }
  if (prop) {
    if (Manageable(prop)) text = PropText(object, prop);
    return;
  }
  // A flag is used instead of testing text for emptiness, because the first value may itself be
  // empty: an empty value followed by 5 must give "|5", not "5".
  bool first = true;
  for (PPropInfo p : GetPropList(object)) {
    if (!Manageable(p)) continue;
    if (!first) text += "|";
    text += PropText(object, p);
    first = false;
  }
}

// The reverse of GetPropAsString for a single property or a string list. Text that does not parse,
// or that the setter rejects with an exception, leaves the property at its present value, so a
// damaged entry cannot stop a load.
void SetPropFromString(TObject* object, PPropInfo prop, const std::string& text) {
  try {
    if (auto* list = dynamic_cast<TStrings*>(object)) {
      std::string lines = text;
      // Bars become line feeds, so that SetText splits the text into the lines GetPropAsString
      // joined.
      for (char& c : lines)
        if (c == '|') c = '\n';
      list->SetText(lines);
      return;
    }
    if (!Manageable(prop)) return;
    const PTypeInfo type = prop->PropType;
    switch (type->Kind) {
      case tkInteger: {
        Integer v = 0;
        // Identifiers are tried before numbers, mirroring PropText; a text that is no known name
        // goes on to the integer parse.
        if (type == TypeInfo_TColor() && IdentToColor(text, v)) return SetOrdProp(object, prop, v);
        if (type == TypeInfo_TCursor() && IdentToCursor(text, v)) return SetOrdProp(object, prop, v);
        if (TryStrToInt(text, v)) SetOrdProp(object, prop, v);
        return;
      }
      case tkChar:
        // Just the first character counts. The unsigned cast keeps bytes above 127 from turning
        // into negative ordinals.
        if (!text.empty()) SetOrdProp(object, prop, static_cast<unsigned char>(text[0]));
        return;
      case tkEnumeration: {
        if (type == TypeInfo_Boolean()) {
          if (text.empty()) return;
          // The first letter decides: "1", "True" and "yes" set the property, any other non-empty
          // text such as "0" or "False" clears it. Empty text has already returned above, leaving
          // the value alone.
          const char c = text[0];
          SetOrdProp(object, prop, c == '1' || c == 'T' || c == 'Y' || c == 't' || c == 'y');
          return;
        }
        const Int64 v = GetEnumValue(type, text);
        // An ordinal outside the type's bounds is not stored, so a text that yields one leaves the
        // property unchanged.
        if (v >= type->MinValue && v <= type->MaxValue) SetOrdProp(object, prop, v);
        return;
      }
      case tkFloat: {
        Extended v = 0;
        if (TryStrToFloat(text, v)) SetFloatProp(object, prop, v);
        return;
      }
      case tkString:
      case tkLString:
        SetStrProp(object, prop, text);
        return;
      default:
        return;
    }
  } catch (const Exception&) {
    // a value the property refuses leaves it as it was
  }
}

// One filled field among component, property, section and identifier is enough, so this drops
// blank lines and leaves unknown names to Resolve. A default or a flag alone does not count:
// ";;hi;;;0;0" is skipped.
bool ItemUsable(const std::string& item) {
  for (int f : {0, 1, 3, 4})
    if (!Parse(item, f, ';').empty()) return true;
  return false;
}

}  // namespace Ferrant

using namespace Ferrant;

namespace {

// An ini line cannot hold a line break, so a text with one (a caption of two lines) is kept
// escaped behind a marker: ~\ then the text with \ as \\, CR as \r and LF as \n. Every
// other text is written as it is, byte for byte; one that happens to start with the marker is
// escaped too, so that what is read back is always what was saved.
const std::string kEscapedMarker = "~\\";

// Backslashes are doubled just in texts that get the marker: C:\temp is written unchanged, while
// a\b followed by a line feed and c becomes ~\a\\b\nc. A text shorter than the marker compares
// unequal, so no length check is needed.
std::string IniValueOf(const std::string& text) {
  if (text.find_first_of("\r\n") == std::string::npos && text.compare(0, kEscapedMarker.size(), kEscapedMarker) != 0)
    return text;
  std::string out = kEscapedMarker;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string TextOfIniValue(const std::string& value) {
  if (value.compare(0, kEscapedMarker.size(), kEscapedMarker) != 0) return value;
  std::string out;
  for (std::size_t i = kEscapedMarker.size(); i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      char next = value[++i];
      out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// The list is created here, lives as long as the component and is deleted in the destructor;
// SetItems changes its content and never replaces the pointer.
TFerrant::TFerrant(TComponent* owner) : TComponent(owner), items_(new TStringList) {}

TFerrant::~TFerrant() { delete items_; }

// The extension is replaced or added and the whole name upper-cased, so "app.cfg" is kept as
// "APP.INI". The original letter case is lost, which is why IniPath has to map the name before
// use.
void TFerrant::SetFileName(const std::string& value) { fileName_ = AnsiUpperCase(ChangeFileExt(value, ".INI")); }

// The lines are copied, so the caller keeps ownership of its list; null empties the items.
void TFerrant::SetItems(TStrings* value) {
  if (value) items_->Assign(value);
  else items_->Clear();
}

TComponent* TFerrant::OwnerForm() {
  // Without an owner, or with one that is no form, there is nothing to manage: fail before
  // any file or key is touched.
  auto* form = dynamic_cast<TCustomForm*>(GetOwner());
  if (!form) throw EInvalidCast("Invalid class typecast");
  return form;
}

// Turns fields 0 and 1 of an item into an object and its property. The name may be the form's own
// or that of a component on it; caseSensitiveForm affects just the comparison with the form's
// name, and the ini methods pass false while the registry methods pass true. On false the target
// may already be set with no property found, so callers must use neither.
bool TFerrant::Resolve(TComponent* form, const std::string& item, bool caseSensitiveForm, TObject*& target,
                       PPropInfo& prop) const {
  const std::string name = Parse(item, 0, ';');
  const bool isForm = caseSensitiveForm ? name == form->GetName() : AnsiSameText(name, form->GetName());
  target = isForm ? form : form->FindComponent(name);
  if (!target) return false;
  prop = GetPropInfo(target, Parse(item, 1, ';'));
  return prop != nullptr;
}

std::string TFerrant::IniPath() const {
  // FileName is kept in upper case; the file system is not case-blind. The name is mapped as
  // the ini functions map it (a bare name lies in the Windows folder, the folders on its way
  // are found whatever their case), so messages name the file where it really is.
  const std::string full =
      ExtractFilePath(fileName_).empty() ? IncludeTrailingBackslash(GetWindowsDirectory()) + fileName_ : fileName_;
  return FromSystemPath(ToSystemPath(full));
}

// Load and save call this before anything else, so with no name the user gets the message and
// neither the owner check nor the file is reached.
bool TFerrant::CheckFileName() {
  if (!fileName_.empty()) return true;
  Application->MessageBox("No INI Filename Specified.", "Ferrant Property Manager", MB_OK | MB_ICONSTOP);
  return false;
}

// Applies the items in list order. For "Edit1;Text;none;Main;Name;1;0" it reads Name from section
// Main and, if the entry is missing, gives Edit1.Text the default "none". The try block lies
// inside the loop, so one failing item does not keep the following ones from loading.
void TFerrant::LoadFromINI() {
  if (!CheckFileName()) return;
  TComponent* form = OwnerForm();
  TIniFile ini(IniPath());
  for (int i = 0; i < items_->GetCount(); ++i) {
    const std::string item = items_->Get(i);
    if (!ItemUsable(item)) continue;
    try {
      TObject* target = nullptr;
      PPropInfo prop = nullptr;
      if (!Resolve(form, item, false, target, prop)) continue;
      // The default in field 2 comes back through ReadString as well, so it is unescaped just like
      // a stored value.
      SetPropFromString(target, prop,
                        TextOfIniValue(ini.ReadString(Parse(item, 3, ';'), Parse(item, 4, ';'), Parse(item, 2, ';'))));
    } catch (const Exception&) {
    }
  }
}

void TFerrant::SaveToINI() {
  if (!CheckFileName()) return;
  TComponent* form = OwnerForm();
  TIniFileBatch batch;  // one rewrite of the file for the whole save
  TIniFile ini(IniPath());
  // An item that cannot be written is skipped; a file that takes none of them (a missing
  // folder, no rights) is told once, naming the file, rather than passing for saved.
  bool written = false, writeFailed = false;
  for (int i = 0; i < items_->GetCount(); ++i) {
    const std::string item = items_->Get(i);
    // Field 6 set to "1" marks a read-only item: it is loaded but not saved.
    if (!ItemUsable(item) || Parse(item, 6, ';') == "1") continue;
    try {
      TObject* target = nullptr;
      PPropInfo prop = nullptr;
      if (!Resolve(form, item, false, target, prop)) continue;
      std::string text;
      GetPropAsString(target, prop, text);
      ini.WriteString(Parse(item, 3, ';'), Parse(item, 4, ';'), IniValueOf(text));
      written = true;
    } catch (const EIniFileException&) {
      writeFailed = true;
    } catch (const Exception&) {
    }
  }
  // The batch holds the writes back until this point, so a failure here means that none of the
  // items counted as written reached the file; hence written is taken back.
  try {
    batch.Commit();
  } catch (const EIniFileException&) {
    written = false;
    writeFailed = true;
  }
  // With three items of which one is refused, written is true and nothing is raised. When each
  // write fails, or the commit does, the caller gets the exception.
  if (writeFailed && !written) throw EIniFileException("Unable to write to " + IniPath());
}

// Works by addition because the predefined handles are consecutive from HKEY_CLASSES_ROOT,
// 0x80000000: ordinal 1 gives HKEY_CURRENT_USER, 0x80000001. The order of the root values must
// therefore keep matching the handles. A value out of range falls back to the current user.
HKEY TFerrant::RootKey() const {
  if (root_ < CLASSES_ROOT || root_ > DYN_DATA) return HKEY_CURRENT_USER;
  return HKEY_CLASSES_ROOT + static_cast<HKEY>(root_);
}

// Follows the same path as LoadFromINI, with field 3 as the key and field 4 as the value name.
// Texts are not unescaped, since a registry string can hold line breaks itself.
void TFerrant::LoadFromRegistry() {
  TComponent* form = OwnerForm();
  TRegistry reg;
  reg.SetRootKey(RootKey());
  for (int i = 0; i < items_->GetCount(); ++i) {
    const std::string item = items_->Get(i);
    if (!ItemUsable(item)) continue;
    try {
      TObject* target = nullptr;
      PPropInfo prop = nullptr;
      if (!Resolve(form, item, true, target, prop)) continue;
      // TRegistry opens a relative key name below the current key. Without closing the previous
      // item's key, "B" after "A" would be looked for as A\B.
      reg.CloseKey();
      const std::string ident = Parse(item, 4, ';');
      // Passing false keeps a load from creating keys. ValueExists is asked just when the key has
      // opened; in the other cases the default is applied.
      if (reg.OpenKey(Parse(item, 3, ';'), false) && reg.ValueExists(ident))
        SetPropFromString(target, prop, reg.ReadString(ident));
      else
        SetPropFromString(target, prop, Parse(item, 2, ';'));
    } catch (const Exception&) {
    }
  }
}

void TFerrant::SaveToRegistry() {
  TComponent* form = OwnerForm();
  TRegistryBatch batch;  // one rewrite of the store for the whole save
  TRegistry reg;
  reg.SetRootKey(RootKey());
  for (int i = 0; i < items_->GetCount(); ++i) {
    const std::string item = items_->Get(i);
    if (!ItemUsable(item) || Parse(item, 6, ';') == "1") continue;
    try {
      TObject* target = nullptr;
      PPropInfo prop = nullptr;
      if (!Resolve(form, item, true, target, prop)) continue;
      reg.CloseKey();
      // Passing true creates the key when it is missing, unlike in the load; an item whose key
      // will not open is passed over.
      if (reg.OpenKey(Parse(item, 3, ';'), true)) {
        std::string text;
        GetPropAsString(target, prop, text);
        reg.WriteString(Parse(item, 4, ';'), text);
      }
    } catch (const Exception&) {
    }
  }
  batch.Commit();  // a store that cannot take it is passed over, as a refused value is
}

namespace {
// One write to the ini file, kept at once.
template <class Write>
void UpdateIni(const std::string& fileName, Write write) {
  TIniFile ini(fileName);
  write(ini);
  ini.UpdateFile();
}
}  // namespace

std::string TFerrant::ReadStringIni(const std::string& s, const std::string& i, const std::string& def) {
  return TIniFile(IniPath()).ReadString(s, i, def);
}
void TFerrant::WriteStringIni(const std::string& s, const std::string& i, const std::string& v) {
  UpdateIni(IniPath(), [&](TIniFile& ini) { ini.WriteString(s, i, v); });
}
Integer TFerrant::ReadIntegerIni(const std::string& s, const std::string& i, Integer def) {
  return TIniFile(IniPath()).ReadInteger(s, i, def);
}
void TFerrant::WriteIntegerIni(const std::string& s, const std::string& i, Integer v) {
  UpdateIni(IniPath(), [&](TIniFile& ini) { ini.WriteInteger(s, i, v); });
}
bool TFerrant::ReadBoolIni(const std::string& s, const std::string& i, bool def) {
  return TIniFile(IniPath()).ReadBool(s, i, def);
}
void TFerrant::WriteBoolIni(const std::string& s, const std::string& i, bool v) {
  UpdateIni(IniPath(), [&](TIniFile& ini) { ini.WriteBool(s, i, v); });
}

// Opens the key below the chosen root, creating it if absent, for reads as well as writes. False
// means it could not be opened, and the readers then return their default.
bool TFerrant::SetupKey(TRegistry& registry, const std::string& key) {
  registry.SetRootKey(RootKey());
  registry.CloseKey();
  return registry.OpenKey(key, true);
}

// Generates the Read and Write pair for one type; RD and WR name the TRegistry methods to use. The
// reader returns def when the key does not open or the value does not exist. Each line but the
// last needs its trailing backslash.
#define FERRANT_REG(Name, Type, RD, WR)                                                      \
  Type TFerrant::Read##Name##Reg(const std::string& key, const std::string& ident, Type def) {    \
    TRegistry reg;                                                                                \
    if (SetupKey(reg, key) && reg.ValueExists(ident)) return reg.RD(ident);                     \
    return def;                                                                                   \
  }                                                                                               \
  void TFerrant::Write##Name##Reg(const std::string& key, const std::string& ident, Type value) { \
    TRegistry reg;                                                                                \
    SetupKey(reg, key);                                                                           \
    reg.WR(ident, value);                                                                         \
  }

// Written out by hand because the macro passes values by copy, while the strings go by const
// reference.
std::string TFerrant::ReadStringReg(const std::string& key, const std::string& ident, const std::string& def) {
  TRegistry reg;
  if (SetupKey(reg, key) && reg.ValueExists(ident)) return reg.ReadString(ident);
  return def;
}
void TFerrant::WriteStringReg(const std::string& key, const std::string& ident, const std::string& value) {
  TRegistry reg;
  SetupKey(reg, key);
  reg.WriteString(ident, value);
}
// Four of these pairs share double as their type and differ in the TRegistry method called, so a
// value should be read with the method matching the one that wrote it.
FERRANT_REG(Integer, Integer, ReadInteger, WriteInteger)
FERRANT_REG(Bool, bool, ReadBool, WriteBool)
FERRANT_REG(Date, double, ReadDate, WriteDate)
FERRANT_REG(DateTime, double, ReadDateTime, WriteDateTime)
FERRANT_REG(Time, double, ReadTime, WriteTime)
FERRANT_REG(Float, double, ReadFloat, WriteFloat)
FERRANT_REG(Currency, Currency, ReadCurrency, WriteCurrency)
