// TFerrant: keeps chosen published properties of its form's components in an ini file or in
// the registry. Each line of Items names one property:
//   component;property;default;section (or key path);identifier;valid;read-only
// (component = the form's name for the form itself). LoadFromINI / SaveToINI and
// LoadFromRegistry / SaveToRegistry apply or keep the values; an item that names nothing, or
// whose value does not convert, is skipped on its own. Floats are kept with 15 significant
// digits, string lists as their lines joined with "|".
#pragma once
#include <classes/Component.h>
#include <classes/TypInfo.h>
#include <rtl/Currency.h>
#include <rtl/Registry.h>

#include <string>

class TStrings;

enum TRegRoots { CLASSES_ROOT, CURRENT_USER, LOCAL_MACHINE, USERS, PERFORMANCE_DATA, CURRENT_CONFIG, DYN_DATA };
ENUM_TYPE_INFO(TRegRoots, CLASSES_ROOT, CURRENT_USER, LOCAL_MACHINE, USERS, PERFORMANCE_DATA, CURRENT_CONFIG,
               DYN_DATA)

namespace Ferrant {
// Without leading and trailing characters of code 32 or below.
std::string Trim(const std::string& text);
// Field `index` (from 0) of text split at separator, trimmed; empty beyond the last field.
std::string Parse(const std::string& text, int index, char separator);
// The identifier of an ordinal; outside the type's range the first identifier.
std::string EnumName(Int64 ordinal, PTypeInfo enumType);
// The text of a property (null: of every manageable property, joined with "|"); a string
// list gives its lines joined with "|".
void GetPropAsString(TObject* object, PPropInfo prop, std::string& text);
// The reverse for one property; a text that does not convert leaves the property as it is.
void SetPropFromString(TObject* object, PPropInfo prop, const std::string& text);
// Whether one of fields 0, 1, 3 and 4 is not empty.
bool ItemUsable(const std::string& item);
// Whether the property takes part (not a set, class or method property).
bool Manageable(PPropInfo prop);
}  // namespace Ferrant

class TFerrant : public TComponent {
  DECLARE_CLASS(TFerrant, TComponent)
public:
  explicit TFerrant(TComponent* owner);
  ~TFerrant() override;

  void LoadFromINI();
  // Raises EIniFileException naming the file when not one item could be written to it; a text
  // with a line break is saved escaped and LoadFromINI gives it back.
  void SaveToINI();
  void LoadFromRegistry();
  void SaveToRegistry();

  std::string ReadStringIni(const std::string& section, const std::string& ident, const std::string& def);
  void WriteStringIni(const std::string& section, const std::string& ident, const std::string& value);
  Integer ReadIntegerIni(const std::string& section, const std::string& ident, Integer def);
  void WriteIntegerIni(const std::string& section, const std::string& ident, Integer value);
  bool ReadBoolIni(const std::string& section, const std::string& ident, bool def);
  void WriteBoolIni(const std::string& section, const std::string& ident, bool value);

  std::string ReadStringReg(const std::string& key, const std::string& ident, const std::string& def);
  void WriteStringReg(const std::string& key, const std::string& ident, const std::string& value);
  Integer ReadIntegerReg(const std::string& key, const std::string& ident, Integer def);
  void WriteIntegerReg(const std::string& key, const std::string& ident, Integer value);
  bool ReadBoolReg(const std::string& key, const std::string& ident, bool def);
  void WriteBoolReg(const std::string& key, const std::string& ident, bool value);
  double ReadDateReg(const std::string& key, const std::string& ident, double def);
  void WriteDateReg(const std::string& key, const std::string& ident, double value);
  double ReadDateTimeReg(const std::string& key, const std::string& ident, double def);
  void WriteDateTimeReg(const std::string& key, const std::string& ident, double value);
  double ReadTimeReg(const std::string& key, const std::string& ident, double def);
  void WriteTimeReg(const std::string& key, const std::string& ident, double value);
  double ReadFloatReg(const std::string& key, const std::string& ident, double def);
  void WriteFloatReg(const std::string& key, const std::string& ident, double value);
  // Currency as the amount times 10000 in a 64-bit integer.
  Currency ReadCurrencyReg(const std::string& key, const std::string& ident, Currency def);
  void WriteCurrencyReg(const std::string& key, const std::string& ident, Currency value);

  // Root from RegistryRoot, any open key closed, the key path opened (created when missing).
  bool SetupKey(TRegistry& registry, const std::string& key);

  const std::string& GetFileName() const { return fileName_; }
  // The name with its extension replaced by ".INI", in upper case.
  void SetFileName(const std::string& value);
  TStrings* GetItems() const { return items_; }
  void SetItems(TStrings* value);
  TRegRoots GetRegistryRoot() const { return root_; }
  void SetRegistryRoot(TRegRoots value) { root_ = value; }

private:
  TComponent* OwnerForm();
  // The target component and property of an item (null when it names none).
  bool Resolve(TComponent* form, const std::string& item, bool caseSensitiveForm, TObject*& target,
               PPropInfo& prop) const;
  HKEY RootKey() const;
  bool CheckFileName();
  // The ini file as the file system has it (see IniPath in the source).
  std::string IniPath() const;

  std::string fileName_;
  TStrings* items_;
  TRegRoots root_ = CURRENT_USER;
};
