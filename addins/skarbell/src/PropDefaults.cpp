/*
 * Loads and saves the property wizard's starting values in the current user's registry. Load reads
 * value by value through TRegIniFileFix, which visits the subkey and returns to its own key each
 * time, and passes the numbers through InRange. Save does not use that accessor: it writes through
 * a plain TRegistry inside one batch, and the result counts once Commit succeeds.
 */
#include <skarbell/PropDefaults.h>

#include <rtl/Exceptions.h>

TRegIniFileFix::TRegIniFileFix(const std::string& key) : key_(key) {
  SetRootKey(HKEY_CURRENT_USER);
  OpenKey(key_, true);
}

template <typename T, typename F>
T TRegIniFileFix::ReadFrom(const std::string& section, const std::string& name, T def, F read) {
  std::string previous = GetCurrentPath();
  bool hadKey = GetCurrentKey() != 0;
  std::string path = section;
  // A relative section is joined to the key that is open now, so "PropExpert" becomes the full
  // path of the add-in's key plus "\PropExpert". Without an open key the section is used as given.
  if (!section.empty() && section[0] != '\\' && hadKey) path = "\\" + previous + "\\" + section;
  T result = def;
  if (OpenKeyReadOnly(path)) {
    // The destructor reopens the earlier key even when the read below raises on a value of another
    // kind, so the accessor stays usable for the next call. The path is passed with a leading "\"
    // because it counts from the root.
    struct Restore {
      TRegIniFileFix* self;
      std::string previous;
      bool hadKey;
      ~Restore() {
        self->CloseKey();
        if (hadKey) self->OpenKey("\\" + previous, false);
      }
    } restore{this, previous, hadKey};
    if (ValueExists(name)) result = read(name);
  }
  return result;
}

std::string TRegIniFileFix::ReadString(const std::string& section, const std::string& name, const std::string& def) {
  return ReadFrom<std::string>(section, name, def, [this](const std::string& n) { return TRegistry::ReadString(n); });
}

Integer TRegIniFileFix::ReadInteger(const std::string& section, const std::string& name, Integer def) {
  return ReadFrom<Integer>(section, name, def, [this](const std::string& n) { return TRegistry::ReadInteger(n); });
}

bool TRegIniFileFix::ReadBool(const std::string& section, const std::string& name, bool def) {
  return ReadFrom<bool>(section, name, def, [this](const std::string& n) { return TRegistry::ReadBool(n); });
}

namespace {
// A stored number outside 0..last indexes past its list: the default stands instead.
std::uint8_t InRange(Integer value, int last, std::uint8_t def) {
  // The range test comes before the narrowing: a stored 258 cast first would become 2 and pass for
  // a valid choice, while here it gives the default.
  return value >= 0 && value <= last ? static_cast<std::uint8_t>(value) : def;
}
}  // namespace

void TPropDefault::Load() {
  // Fallbacks come from a fresh object and not from this one's present values, so loading again
  // resets a field whose value is missing. The fields are set in turn; if a read raises, those
  // before it already hold their loaded values.
  const TPropDefault d;
  TRegIniFileFix reg(SkarbellKey);
  const std::string s = "PropExpert";
  DataType = reg.ReadString(s, "DataType", d.DataType);
  // The limit is the last index of the field's list: 0 to 4 here, so a stored 7 gives the default
  // 3. A longer list needs its limit raised here as well, or the new choice would be saved but not
  // loaded.
  Visibility = InRange(reg.ReadInteger(s, "Visibility", d.Visibility), 4, d.Visibility);
  ArrayProp = reg.ReadBool(s, "ArrayProp", d.ArrayProp);
  ArrayIndex = reg.ReadString(s, "ArrayIndex", d.ArrayIndex);
  ReadAccessType = InRange(reg.ReadInteger(s, "ReadAccessType", d.ReadAccessType), 2, d.ReadAccessType);
  WriteAccessType = InRange(reg.ReadInteger(s, "WriteAccessType", d.WriteAccessType), 2, d.WriteAccessType);
  ReadMethodPrefix = reg.ReadString(s, "ReadMethodPrefix", d.ReadMethodPrefix);
  WriteMethodPrefix = reg.ReadString(s, "WriteMethodPrefix", d.WriteMethodPrefix);
  DataFieldPrefix = reg.ReadString(s, "DataFieldPrefix", d.DataFieldPrefix);
  MethodVisibility = InRange(reg.ReadInteger(s, "MethodVisibility", d.MethodVisibility), 1, d.MethodVisibility);
  MethodOverride = InRange(reg.ReadInteger(s, "MethodOverride", d.MethodOverride), 3, d.MethodOverride);
}

void TPropDefault::Save() const {
  TRegistryBatch batch;  // one rewrite of the store for the whole save
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  reg.OpenKey(std::string(SkarbellKey) + "\\PropExpert", true);
  reg.WriteString("DataType", DataType);
  reg.WriteInteger("Visibility", Visibility);
  reg.WriteBool("ArrayProp", ArrayProp);
  reg.WriteString("ArrayIndex", ArrayIndex);
  reg.WriteInteger("ReadAccessType", ReadAccessType);
  reg.WriteInteger("WriteAccessType", WriteAccessType);
  reg.WriteString("ReadMethodPrefix", ReadMethodPrefix);
  reg.WriteString("WriteMethodPrefix", WriteMethodPrefix);
  reg.WriteString("DataFieldPrefix", DataFieldPrefix);
  reg.WriteInteger("MethodVisibility", MethodVisibility);
  reg.WriteInteger("MethodOverride", MethodOverride);
  // A failed commit is raised, so a normal return means the batch reported success.
  if (!batch.Commit()) throw ERegistryException(batch.Error());
}
