// TRegIniFile: ini-file style access to a registry key (see Registry.h).
#include <rtl/Registry.h>
#include <rtl/Exceptions.h>
#include <rtl/IniFiles.h>
#include <rtl/StringList.h>

namespace {

// Opens `section` below the ini file's key for the duration of a call and restores the
// previously open key afterwards. An empty section is the key itself.
class SectionScope {
public:
  // The path and open state are saved before OpenKey replaces them. For an empty section nothing
  // is opened, so there is nothing to restore, and it counts as opened only if the object has a
  // key open.
  SectionScope(TRegistry& reg, const std::string& section, bool create)
      : reg_(reg), savedPath_(reg.GetCurrentPath()), hadKey_(reg.GetCurrentKey() != 0) {
    if (section.empty()) {
      opened_ = hadKey_;
      restore_ = false;
      return;
    }
    opened_ = reg_.OpenKey(section, create);
  }
  // A failed OpenKey left the previous key in place, so there is nothing to undo. The leading
  // backslash makes the saved path absolute; without it the path would be resolved against
  // whatever key is open.
  ~SectionScope() {
    if (!restore_ || !opened_) return;
    reg_.CloseKey();
    if (hadKey_) reg_.OpenKey("\\" + savedPath_, false);
  }
  bool Opened() const { return opened_; }

private:
  TRegistry& reg_;
  std::string savedPath_;
  bool hadKey_;
  bool opened_ = false;
  bool restore_ = true;
};

}  // namespace

TRegIniFile::TRegIniFile(const std::string& fileName) : TRegIniFile(HKEY_CURRENT_USER, fileName) {}

// The file name is used as a key path below the root key, and the key is created if needed.
TRegIniFile::TRegIniFile(HKEY rootKey, const std::string& fileName) : fileName_(fileName) {
  SetRootKey(rootKey);
  OpenKey(fileName, true);
}

TRegIniFile::~TRegIniFile() = default;

std::string TRegIniFile::ClassName() const { return "TRegIniFile"; }

// Existence is tested first, so a stored empty string is returned as such and only a missing
// section or value gives the default.
std::string TRegIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue) {
  SectionScope scope(*this, section, false);
  if (!scope.Opened() || !ValueExists(ident)) return defaultValue;
  return TRegistry::ReadString(ident);
}

// Accepts both forms: text, as WriteInteger below stores it, and a real integer value. Text that
// does not parse gives the default.
Integer TRegIniFile::ReadInteger(const std::string& section, const std::string& ident, Integer defaultValue) {
  SectionScope scope(*this, section, false);
  if (!scope.Opened() || !ValueExists(ident)) return defaultValue;
  TRegDataType type = GetDataType(ident);
  if (type == rdString || type == rdExpandString) {
    Integer v;
    return rtl::detail::ParseProfileInteger(TRegistry::ReadString(ident), &v) ? v : defaultValue;
  }
  return TRegistry::ReadInteger(ident);
}

bool TRegIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  SectionScope scope(*this, section, true);
  if (!scope.Opened()) throw ERegistryException("Failed to set data for '" + ident + "'");
  TRegistry::WriteString(ident, value);
}

// The number is stored as text, so 42 becomes the string "42"; TRegistry::ReadInteger would reject
// its type, while the reader above parses it.
void TRegIniFile::WriteInteger(const std::string& section, const std::string& ident, Integer value) {
  WriteString(section, ident, std::to_string(value));
}

void TRegIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

// A missing section empties the list rather than leaving old entries in it.
void TRegIniFile::ReadSection(const std::string& section, TStrings* strings) {
  SectionScope scope(*this, section, false);
  if (scope.Opened()) {
    GetValueNames(strings);
  } else {
    strings->Clear();
  }
}

void TRegIniFile::ReadSections(TStrings* strings) {
  if (GetCurrentKey()) {
    GetKeyNames(strings);
  } else {
    strings->Clear();
  }
}

// Gives lines such as "Count=5". The scope keeps the section open through the loop, since the
// names and each value are read from the current key.
void TRegIniFile::ReadSectionValues(const std::string& section, TStrings* strings) {
  SectionScope scope(*this, section, false);
  strings->BeginUpdate();
  strings->Clear();
  if (scope.Opened()) {
    for (const std::string& name : ValueNames()) {
      // Integers show as their decimal text, as the ini-style writers store them.
      std::string text = GetDataType(name) == rdInteger ? std::to_string(TRegistry::ReadInteger(name))
                                                        : TRegistry::ReadString(name);
      strings->Add(name + "=" + text);
    }
  }
  strings->EndUpdate();
}

// The result is dropped, so erasing a section that does not exist is no error.
void TRegIniFile::EraseSection(const std::string& section) { TRegistry::DeleteKey(section); }

// The section is opened without creating it, so deleting from a missing one leaves no empty key
// behind.
void TRegIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  SectionScope scope(*this, section, false);
  if (scope.Opened()) DeleteValue(ident);
}
