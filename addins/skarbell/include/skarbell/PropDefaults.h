// The defaults a new property starts from in the property wizard, kept in the current user's
// registry under "\SOFTWARE\TEVANNE\LUMBREL\2.0\Skarbell\PropExpert".
#pragma once
#include <rtl/Registry.h>

#include <cstdint>
#include <string>

// The add-in's own registry key (current user).
inline constexpr const char* SkarbellKey = "\\SOFTWARE\\TEVANNE\\LUMBREL\\2.0\\Skarbell";

// A registry accessor that reads a value of a subkey, falling back to a default when the
// subkey or the value is missing. A subkey starting with "\" is taken from the root. A value
// of another kind raises the registry's error.
class TRegIniFileFix : public TRegistry {
public:
  // Opens (and creates when missing) the key it works on.
  explicit TRegIniFileFix(const std::string& key);
  std::string ReadString(const std::string& section, const std::string& name, const std::string& def);
  Integer ReadInteger(const std::string& section, const std::string& name, Integer def);
  bool ReadBool(const std::string& section, const std::string& name, bool def);
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;

private:
  template <typename T, typename F>
  T ReadFrom(const std::string& section, const std::string& name, T def, F read);
  std::string key_;
};

class TPropDefault {
public:
  std::string DataType;
  std::uint8_t Visibility = 3;        // private, protected, public, published, automated
  bool ArrayProp = false;
  std::string ArrayIndex = "i: Integer";
  std::uint8_t ReadAccessType = 1;    // 0 none, 1 data field, 2 method
  std::uint8_t WriteAccessType = 1;
  std::string ReadMethodPrefix = "Get";
  std::string WriteMethodPrefix = "Set";
  std::string DataFieldPrefix = "F";
  std::uint8_t MethodVisibility = 0;  // 0 private, 1 protected
  std::uint8_t MethodOverride = 0;    // 0 none, 1 virtual, 2 dynamic, 3 override

  void Assign(const TPropDefault& source) { *this = source; }
  // Reads the registry; missing values keep their defaults, and so do numbers outside their
  // list (registry values are outside input). A value of the wrong kind raises.
  void Load();
  void Save() const;
};
