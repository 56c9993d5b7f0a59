// The generator's project file: an ini file with the source file, the two names and one
// key per published property ("#00", "#01", ...) holding its five texts and value kind, each
// followed by "|".
#include <unitgen/UnitGenerator.h>

#include <rtl/Format.h>
#include <rtl/IniFiles.h>
#include <rtl/Strings.h>

void TGeneratorProject::Save(const std::string& path) const {
  TIniFile ini(path);
  ini.EraseSection("General");
  ini.WriteString("General", "fileName", FileName);
  ini.WriteString("General", "unitName", UnitName);
  ini.WriteString("General", "componentName", ComponentName);
  ini.EraseSection("Published Properties");
  int number = 0;
  for (const TPublishedRow& row : Rows) {
    if (row.PublishedName.empty()) continue;
    ini.WriteString("Published Properties", Format("#%2.2d", {number++}),
                    Format("%s|%s|%s|%s|%s|%d|", {row.PublishedName, row.Type, row.Value, row.ComponentName,
                                                  row.PropertyName, int(row.Kind)}));
  }
}

void TGeneratorProject::Load(const std::string& path) {
  TIniFile ini(path);
  FileName = ini.ReadString("General", "fileName", "");
  UnitName = ini.ReadString("General", "unitName", "");
  ComponentName = ini.ReadString("General", "componentName", "");
  Rows.clear();
  if (FileName.empty()) return;
  for (int i = 0;; ++i) {
    const std::string value = ini.ReadString("Published Properties", Format("#%2.2d", {i}), "");
    if (value.empty()) break;
    TPublishedRow row;
    std::string* fields[] = {&row.PublishedName, &row.Type, &row.Value, &row.ComponentName, &row.PropertyName};
    std::size_t start = 0;
    int f = 0;
    for (; f < 5; ++f) {
      const std::size_t bar = value.find('|', start);
      if (bar == std::string::npos) break;
      *fields[f] = value.substr(start, bar - start);
      start = bar + 1;
    }
    if (f == 5) {
      const std::size_t bar = value.find('|', start);
      row.Kind = Byte(StrToIntDef(value.substr(start, bar == std::string::npos ? std::string::npos : bar - start), 0));
    }
    Rows.push_back(row);
  }
}
