// The class property table: one list of property=type entries per component class, read on
// demand from the class file, and the string-type list that tells how values are written.
#include <formreader/FormReader.h>

#include <rtl/IniFiles.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>

// Caches sections of an ini file in memory and answers lookups from that cache. EnsureClassLoaded
// has to run for a class before PropertyCount, Entries or FillPropertyColumns can give its data,
// as these look only in the map; TypeClass likewise answers 1 until a first load has filled the
// string-type list. Setting another class file path leaves what is already cached in place.
void TClassPropertyTable::LoadClassFileSetting(const std::string& programFolder) {
  TIniFile settings("brathset.ini");
  classFile_ = settings.ReadString("Main", "ClassFile_D2", "");
  if (classFile_.empty()) {
    classFile_ = IncludeTrailingBackslash(programFolder) + "class.cls";
    settings.WriteString("Main", "ClassFile_D2", classFile_);
  }
}

namespace {

std::vector<std::pair<std::string, std::string>> ReadPairs(const TIniFile& file, const std::string& section) {
  TStringList values;
  file.ReadSectionValues(section, &values);
  std::vector<std::pair<std::string, std::string>> out;
  for (Integer i = 0; i < values.GetCount(); ++i) {
    const std::string entry = values.GetStrings(i);
    const std::size_t eq = entry.find('=');
    // Entries are cut at the first "=", so "A=b=c" gives "A" and "b=c"; one without "=" is
    // dropped.
    if (eq == std::string::npos) continue;
    out.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
  }
  return out;
}

}  // namespace

void TClassPropertyTable::EnsureClassLoaded(const std::string& className) {
  if (IsLoaded(className)) return;
  TIniFile file(classFile_.empty() ? std::string("class.cls") : classFile_);
  // An empty result is stored too, which makes IsLoaded true and spares another read.
  classes_[className] = ReadPairs(file, className);
  if (!stringTypesLoaded_) {
    stringTypes_ = ReadPairs(file, "StringTypes");
    stringTypesLoaded_ = true;
  }
}

int TClassPropertyTable::PropertyCount(const std::string& className) const {
  auto it = classes_.find(className);
  return it == classes_.end() ? 0 : int(it->second.size());
}

const std::vector<std::pair<std::string, std::string>>& TClassPropertyTable::Entries(const std::string& className) const {
  // Static, so the returned reference outlives the call.
  static const std::vector<std::pair<std::string, std::string>> none;
  auto it = classes_.find(className);
  return it == classes_.end() ? none : it->second;
}

void TClassPropertyTable::FillPropertyColumns(const std::string& className, TStrings* names, TStrings* types) const {
  names->Clear();
  types->Clear();
  for (const auto& [name, type] : Entries(className)) {
    names->Add(name);
    types->Add(type);
  }
}

int TClassPropertyTable::TypeClass(const std::string& typeName) const {
  for (const auto& [type, code] : stringTypes_) {
    // The comparison is case-sensitive and the first match decides; only its code's first
    // character counts, so "string" gives 2.
    if (type != typeName) continue;
    if (code.empty()) return 1;
    switch (code[0]) {
      case 's': return 2;
      case 'x': return 3;
      case 'a': return 4;
      default: return 1;
    }
  }
  return 1;
}
