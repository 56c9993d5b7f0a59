// The lines of a profile file as its readers and writers take them apart (see rtl/IniFiles.h):
// section lines, key lines and the blanks around names and values.
#pragma once
#include <string_view>

namespace rtl::detail {

inline std::string_view TrimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// The name of a trimmed section line ("[name]", the ']' optional); false for any other line.
inline bool IniSectionLine(std::string_view t, std::string_view* name) {
  if (t.empty() || t[0] != '[') return false;
  std::size_t close = t.find(']');
  *name = TrimBlanks(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  return true;
}

// The key and value of a trimmed line inside a section; false for a line that is no key
// (blank, a comment, a section line, without '=' or without a name).
inline bool IniKeyLine(std::string_view t, std::string_view* key, std::string_view* value) {
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  *key = TrimBlanks(t.substr(0, eq));
  if (key->empty()) return false;
  *value = TrimBlanks(t.substr(eq + 1));
  if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') && value->back() == value->front())
    *value = value->substr(1, value->size() - 2);
  return true;
}

}  // namespace rtl::detail
