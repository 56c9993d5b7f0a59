// The generator's project file: an ini file with the source file, the two names and one
// key per published property ("#00", "#01", ...) holding its five texts and value kind, each
// followed by "|".
#include <unitgen/UnitGenerator.h>

#include <rtl/Format.h>
#include <rtl/IniFiles.h>
#include <rtl/Strings.h>

#include <vector>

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
    // Name and type are identifiers and the last three fields (component, property, kind)
    // identifiers and a number: a value holding "|" (a filter, a caption) is what lies
    // between them. Rows with fewer fields read from the left as they always did.
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
      const std::size_t bar = value.find('|', start);
      if (bar == std::string::npos) {
        if (start < value.size()) parts.push_back(value.substr(start));
        break;
      }
      parts.push_back(value.substr(start, bar - start));
      start = bar + 1;
    }
    const bool closed = !value.empty() && value.back() == '|';
    if (closed && parts.size() > 6) {
      const std::size_t n = parts.size();
      row.PublishedName = parts[0];
      row.Type = parts[1];
      for (std::size_t i = 2; i < n - 3; ++i) row.Value += (i > 2 ? "|" : "") + parts[i];
      row.ComponentName = parts[n - 3];
      row.PropertyName = parts[n - 2];
      row.Kind = Byte(StrToIntDef(parts[n - 1], 0));
    } else {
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
    }
    Rows.push_back(row);
  }
}
