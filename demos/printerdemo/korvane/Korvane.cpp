// korvane over the emulated printers of printers.ini.
#include <printerdemo/Korvane.h>

#include <rtl/IniFiles.h>
#include <rtl/StringList.h>
#include <win/System.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kIniFile = "printers.ini";

struct Object {
  TIniFile ini{kIniFile};
};

std::mutex objectsLock;
std::map<std::int32_t, std::unique_ptr<Object>> objects;
std::int32_t nextHandle = 1;

Object* Find(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(objectsLock);
  auto it = objects.find(handle);
  return it == objects.end() ? nullptr : it->second.get();
}

// Copies text with its NUL when it fits in size bytes; otherwise the empty text and failure.
std::int32_t Fill(char* buffer, int size, const std::string& text) {
  if (buffer == nullptr) return 0;
  if (text.size() + 1 > static_cast<size_t>(size) || text.find('\0') != std::string::npos) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

std::vector<std::string> Printers(const TIniFile& ini) {
  TStringList sections;
  ini.ReadSections(&sections);
  std::vector<std::string> out;
  for (int i = 0; i < sections.GetCount(); ++i) {
    std::string s = sections.Get(i);
    std::string lower = s;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != "default") out.push_back(s);
  }
  return out;
}

// The default printer: [Default] Printer= when that section exists, else the first printer.
std::string DefaultPrinter(const TIniFile& ini) {
  const auto printers = Printers(ini);
  const std::string named = ini.ReadString("Default", "Printer", "");
  for (const auto& p : printers)
    if (strcasecmp(p.c_str(), named.c_str()) == 0) return p;
  return printers.empty() ? std::string() : printers.front();
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    while (!piece.empty() && piece.front() == ' ') piece.erase(piece.begin());
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    if (!piece.empty()) out.push_back(piece);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

bool ParseNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

// The platform's names of the paper and bin numbers.
std::string PaperName(long number) {
  static const std::map<long, const char*> names = {
      {1, "Letter"}, {3, "Tabloid"}, {5, "Legal"}, {7, "Executive"}, {8, "A3"}, {9, "A4"}, {11, "A5"}, {13, "B5"},
      {20, "Envelope #10"}, {27, "Envelope DL"}};
  auto it = names.find(number);
  return it == names.end() ? "Paper " + std::to_string(number) : it->second;
}

std::string BinName(long number) {
  static const std::map<long, const char*> names = {{1, "Upper"}, {2, "Lower"}, {3, "Middle"}, {4, "Manual"},
                                                    {5, "Envelope"}, {6, "Envelope Manual"}, {7, "Auto"},
                                                    {8, "Tractor"}, {9, "Small Format"}, {10, "Large Format"},
                                                    {11, "Large Capacity"}, {14, "Cassette"}, {15, "Form Source"}};
  auto it = names.find(number);
  return it == names.end() ? "Bin " + std::to_string(number) : it->second;
}

// The bins of a printer: number and its own name.
std::vector<std::pair<long, std::string>> Bins(const TIniFile& ini, const std::string& printer) {
  std::vector<std::pair<long, std::string>> out;
  for (const auto& entry : Split(ini.ReadString(printer, "Bins", ""))) {
    const size_t colon = entry.find(':');
    long number = 0;
    if (!ParseNumber(entry.substr(0, colon), number)) continue;
    out.emplace_back(number, colon == std::string::npos ? BinName(number) : entry.substr(colon + 1));
  }
  return out;
}

std::vector<long> Papers(const TIniFile& ini, const std::string& printer) {
  std::vector<long> out;
  for (const auto& entry : Split(ini.ReadString(printer, "Papers", ""))) {
    long number = 0;
    if (ParseNumber(entry, number)) out.push_back(number);
  }
  return out;
}

std::int32_t GetText(std::int32_t handle, char* buffer, const char* key) {
  Object* o = Find(handle);
  if (o == nullptr) return Fill(buffer, kKorvaneNameSize, "");
  const std::string printer = DefaultPrinter(o->ini);
  if (printer.empty()) return Fill(buffer, kKorvaneNameSize, ""), 0;
  std::string value = key == nullptr ? printer : o->ini.ReadString(printer, key, "");
  return Fill(buffer, kKorvaneNameSize, value);
}

}  // namespace

std::int32_t CWin32Prn_CPP_CONSTRUCTOR() {
  std::lock_guard<std::mutex> lock(objectsLock);
  const std::int32_t handle = nextHandle++;
  objects[handle] = std::make_unique<Object>();
  return handle;
}

std::int32_t CWin32Prn_CPP_DESTRUCTOR(std::int32_t object) {
  std::lock_guard<std::mutex> lock(objectsLock);
  return objects.erase(object) ? 1 : 0;
}

std::int32_t dwGetDefaultPrinterName(std::int32_t object, char* buffer) { return GetText(object, buffer, nullptr); }
std::int32_t dwGetDefaultPrinterPort(std::int32_t object, char* buffer) { return GetText(object, buffer, "Port"); }
std::int32_t dwGetDefaultPrinterDriver(std::int32_t object, char* buffer) { return GetText(object, buffer, "Driver"); }

std::int32_t dwGetPrinterOrientation(std::int32_t object, std::int16_t* code) {
  Object* o = Find(object);
  if (o == nullptr || code == nullptr) return 0;
  const std::string printer = DefaultPrinter(o->ini);
  if (printer.empty()) return 0;
  const int value = o->ini.ReadInteger(printer, "Orientation", 1);
  *code = static_cast<std::int16_t>(value == 1 || value == 2 ? value : 3);
  return 1;
}

std::int32_t dwSetPrinterOrientation(std::int32_t object, std::int16_t code) {
  Object* o = Find(object);
  if (o == nullptr || (code != 1 && code != 2)) return 0;
  const std::string printer = DefaultPrinter(o->ini);
  if (printer.empty()) return 0;
  o->ini.WriteInteger(printer, "Orientation", code);
  return 1;
}

std::int32_t dwGetPrinterList(std::int32_t object, char* buffer) {
  Object* o = Find(object);
  if (o == nullptr) return Fill(buffer, kKorvaneListSize, ""), 0;
  std::string text;
  for (const auto& p : Printers(o->ini)) text += p + ";";
  return Fill(buffer, kKorvaneListSize, text);
}

std::int32_t dwSetDefaultPrinter(std::int32_t object, const char* name) {
  Object* o = Find(object);
  if (o == nullptr || name == nullptr) return 0;
  // A printer name has at most 259 bytes: longer texts are refused unread beyond that.
  const size_t length = strnlen(name, kKorvaneNameSize);
  if (length == 0 || length >= static_cast<size_t>(kKorvaneNameSize)) return 0;
  const std::string wanted(name, length);
  for (const auto& p : Printers(o->ini))
    if (strcasecmp(p.c_str(), wanted.c_str()) == 0) {
      o->ini.WriteString("Default", "Printer", p);
      return 1;
    }
  return 0;
}

std::int32_t dwGetPaperBinList(std::int32_t object, char* buffer) {
  Object* o = Find(object);
  if (o == nullptr) return Fill(buffer, kKorvaneListSize, ""), 0;
  const std::string printer = DefaultPrinter(o->ini);
  if (printer.empty()) return Fill(buffer, kKorvaneListSize, ""), 0;
  std::string text;
  for (const auto& [number, name] : Bins(o->ini, printer)) text += std::to_string(number) + " " + BinName(number) + ";";
  return Fill(buffer, kKorvaneListSize, text);
}

std::int32_t dwGetNamedPaperBinList(std::int32_t object, char* buffer) {
  Object* o = Find(object);
  if (o == nullptr) return Fill(buffer, kKorvaneNamedListSize, ""), 0;
  const std::string printer = DefaultPrinter(o->ini);
  if (printer.empty()) return Fill(buffer, kKorvaneNamedListSize, ""), 0;
  std::string text;
  for (const auto& [number, name] : Bins(o->ini, printer)) text += std::to_string(number) + " " + name + ";";
  return Fill(buffer, kKorvaneNamedListSize, text);
}

std::int32_t dwGetSupportedPaperSizeList(std::int32_t object, char* buffer) {
  Object* o = Find(object);
  if (o == nullptr) return Fill(buffer, kKorvaneListSize, ""), 0;
  const std::string printer = DefaultPrinter(o->ini);
  if (printer.empty()) return Fill(buffer, kKorvaneListSize, ""), 0;
  std::string text;
  for (long number : Papers(o->ini, printer)) text += std::to_string(number) + " " + PaperName(number) + ";";
  return Fill(buffer, kKorvaneListSize, text);
}

std::int32_t dwGetDefaultSource(std::int32_t object, std::int32_t* bin) {
  Object* o = Find(object);
  if (o == nullptr || bin == nullptr) return 0;
  const std::string printer = DefaultPrinter(o->ini);
  const int value = printer.empty() ? 0 : o->ini.ReadInteger(printer, "Bin", 0);
  if (value <= 0) return 0;
  *bin = value;
  return 1;
}

std::int32_t dwSetDefaultSource(std::int32_t object, std::int32_t bin) {
  Object* o = Find(object);
  if (o == nullptr) return 0;
  const std::string printer = DefaultPrinter(o->ini);
  if (printer.empty()) return 0;
  for (const auto& b : Bins(o->ini, printer))
    if (b.first == bin) {
      o->ini.WriteInteger(printer, "Bin", bin);
      return 1;
    }
  return 0;
}

std::int32_t dwGetPaperSize(std::int32_t object, std::int32_t* paper) {
  Object* o = Find(object);
  if (o == nullptr || paper == nullptr) return 0;
  const std::string printer = DefaultPrinter(o->ini);
  const int value = printer.empty() ? 0 : o->ini.ReadInteger(printer, "Paper", 0);
  if (value <= 0) return 0;
  *paper = value;
  return 1;
}

std::int32_t dwSetPaperSize(std::int32_t object, std::int32_t paper) {
  Object* o = Find(object);
  if (o == nullptr) return 0;
  const std::string printer = DefaultPrinter(o->ini);
  if (printer.empty()) return 0;
  for (long p : Papers(o->ini, printer))
    if (p == paper) {
      o->ini.WriteInteger(printer, "Paper", paper);
      return 1;
    }
  return 0;
}

std::int32_t dwAbout() {
  MessageBox(nullptr, "korvane printer settings library", "About korvane", MB_OK | MB_ICONINFORMATION);
  return 1;
}
