// korvane over the spooler's emulated printers.
#include <printerdemo/Korvane.h>

#include <win/Spooler.h>
#include <win/System.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Objects are plain handles: the settings live in the spooler.
struct Object {};

// Guards objects and nextHandle. It is held just for the table lookup or update, never across a
// spooler call.
std::mutex objectsLock;
std::map<std::int32_t, std::unique_ptr<Object>> objects;
// Counts up from 1 and is not wound back when an object is destroyed, so a stale handle fails
// Valid instead of reaching a newer object.
std::int32_t nextHandle = 1;

bool Valid(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(objectsLock);
  return objects.count(handle) != 0;
}

// Copies text with its NUL when it fits in size bytes; otherwise the empty text and failure.
std::int32_t Fill(char* buffer, int size, const std::string& text) {
  if (buffer == nullptr) return 0;
  // The + 1 counts the closing NUL: with a size of 260, a text of 259 bytes fits and one of 260
  // does not. A text with an inner NUL is refused because a C caller would read only the part
  // before it.
  if (text.size() + 1 > static_cast<size_t>(size) || text.find('\0') != std::string::npos) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

// The spooler's default printer; "" when it has none.
std::string DefaultPrinter() {
  DWORD size = 0;
  // Called without a buffer just to learn the size needed, NUL included; a size still at 0 means
  // there is no name to fetch.
  GetDefaultPrinter(nullptr, &size);
  if (size == 0) return std::string();
  std::vector<char> name(size);
  if (!GetDefaultPrinter(name.data(), &size)) return std::string();
  return std::string(name.data(), strnlen(name.data(), name.size()));
}

// The default printer's level-2 record, copied out of the spooler's buffer.
struct TInfo {
  std::string name, port, driver;
  DEVMODE mode{};
};
bool DefaultInfo(TInfo& info) {
  info.name = DefaultPrinter();
  HANDLE h = nullptr;
  if (info.name.empty() || !OpenPrinter(info.name.c_str(), &h, nullptr)) return false;
  DWORD needed = 0;
  // This first call is expected to fail: it only reports in needed how many bytes the record and
  // its strings take.
  GetPrinter(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  // The size is checked before the bytes are read as a PRINTER_INFO_2. The result is kept in ok so
  // that the handle is closed on failure as well as on success.
  const bool ok = needed >= sizeof(PRINTER_INFO_2) && GetPrinter(h, 2, buffer.data(), needed, &needed);
  ClosePrinter(h);
  if (!ok) return false;
  const auto* p = reinterpret_cast<const PRINTER_INFO_2*>(buffer.data());
  // The record's string pointers lead into buffer, which ends with this function, so the texts are
  // copied into info here.
  info.port = p->pPortName ? p->pPortName : "";
  info.driver = p->pDriverName ? p->pDriverName : "";
  // Without a DEVMODE the zeroed mode stays: the bin and paper getters then fail on their <= 0
  // test and the orientation is reported as 3.
  if (p->pDevMode) info.mode = *p->pDevMode;
  return true;
}

// Sets fields of the default printer's settings record through the spooler.
std::int32_t Change(DWORD fields, short orientation, short paper, short bin) {
  const std::string name = DefaultPrinter();
  HANDLE h = nullptr;
  if (name.empty() || !OpenPrinter(name.c_str(), &h, nullptr)) return 0;
  DEVMODE mode{};
  // dmFields tells the spooler which members count, so callers pass 0 for the rest. Setting paper
  // 9 arrives as DM_PAPERSIZE with dmPaperSize 9, and the zero orientation and bin are not
  // settings to apply.
  mode.dmFields = fields;
  mode.dmOrientation = orientation;
  mode.dmPaperSize = paper;
  mode.dmDefaultSource = bin;
  PRINTER_INFO_2 info{};
  info.pDevMode = &mode;
  const BOOL ok = SetPrinter(h, 2, reinterpret_cast<BYTE*>(&info), 0);
  ClosePrinter(h);
  return ok ? 1 : 0;
}

// A capability of the default printer: the numbers, and the names in slots of `width` bytes.
bool Capability(WORD numbers, WORD names, int width, std::vector<WORD>& values, std::vector<std::string>& texts) {
  const std::string printer = DefaultPrinter();
  if (printer.empty()) return false;
  // With no output buffer the call returns the number of entries, or a negative value on failure.
  const int count = DeviceCapabilities(printer.c_str(), nullptr, numbers, nullptr, nullptr);
  // Numbers and names are paired by index later, so differing counts are treated as failure.
  if (count < 0 || DeviceCapabilities(printer.c_str(), nullptr, names, nullptr, nullptr) != count) return false;
  values.assign(static_cast<size_t>(count), 0);
  // Names come in fixed slots laid end to end: three bins of 24 bytes take 72, plus one spare byte
  // that also keeps the vector from being empty when count is 0.
  std::vector<char> slots(static_cast<size_t>(count) * width + 1, '\0');
  DeviceCapabilities(printer.c_str(), nullptr, numbers, reinterpret_cast<char*>(values.data()), nullptr);
  DeviceCapabilities(printer.c_str(), nullptr, names, slots.data(), nullptr);
  texts.clear();
  for (int i = 0; i < count; ++i) {
    const char* slot = slots.data() + static_cast<size_t>(i) * width;
    // A name that fills its slot has no closing NUL, so the length is capped at width to keep it
    // from running into the next slot.
    texts.emplace_back(slot, strnlen(slot, static_cast<size_t>(width)));
  }
  return true;
}

// A list text "<number> <name>;" of a capability into a buffer of `size` bytes. The plain bin
// list names the bins as the platform does (platformBinNames); the others use the printer's names.
std::int32_t ListText(std::int32_t object, char* buffer, int size, WORD numbers, WORD names, int width,
                      bool platformBinNames) {
  std::vector<WORD> values;
  std::vector<std::string> texts;
  // The comma expression empties the caller's buffer first and then yields 0, so a failed call
  // leaves no old text behind.
  if (!Valid(object) || !Capability(numbers, names, width, values, texts)) return Fill(buffer, size, ""), 0;
  std::string text;
  for (size_t i = 0; i < values.size(); ++i)
    text += std::to_string(values[i]) + " " +
            (platformBinNames ? win::BinName(static_cast<short>(values[i])) : texts[i]) + ";";
  // A list that does not fit is not cut short: Fill leaves the empty text and returns 0. Bins 1, 2
  // and 4 with platform names give "1 Upper;2 Lower;4 Manual;".
  return Fill(buffer, size, text);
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
  // erase returns the number of entries removed, so destroying an unknown or already destroyed
  // handle gives 0.
  return objects.erase(object) ? 1 : 0;
}

std::int32_t dwGetDefaultPrinterName(std::int32_t object, char* buffer) {
  if (!Valid(object)) return Fill(buffer, kKorvaneNameSize, ""), 0;
  // With no default printer this gives the empty text and returns 1, while the port and driver
  // calls return 0 in that case.
  return Fill(buffer, kKorvaneNameSize, DefaultPrinter());
}

std::int32_t dwGetDefaultPrinterPort(std::int32_t object, char* buffer) {
  TInfo info;
  if (!Valid(object) || !DefaultInfo(info)) return Fill(buffer, kKorvaneNameSize, ""), 0;
  return Fill(buffer, kKorvaneNameSize, info.port);
}

std::int32_t dwGetDefaultPrinterDriver(std::int32_t object, char* buffer) {
  TInfo info;
  if (!Valid(object) || !DefaultInfo(info)) return Fill(buffer, kKorvaneNameSize, ""), 0;
  return Fill(buffer, kKorvaneNameSize, info.driver);
}

std::int32_t dwGetPrinterOrientation(std::int32_t object, std::int16_t* code) {
  TInfo info;
  if (!Valid(object) || code == nullptr || !DefaultInfo(info)) return 0;
  // Values other than portrait and landscape, including the 0 of an unset record, are handed out
  // as 3.
  const short value = info.mode.dmOrientation;
  *code = static_cast<std::int16_t>(value == DMORIENT_PORTRAIT || value == DMORIENT_LANDSCAPE ? value : 3);
  return 1;
}

std::int32_t dwSetPrinterOrientation(std::int32_t object, std::int16_t code) {
  // 1 is portrait and 2 is landscape; the 3 that the getter can return is not accepted back.
  if (!Valid(object) || (code != 1 && code != 2)) return 0;
  return Change(DM_ORIENTATION, code, 0, 0);
}

std::int32_t dwGetPrinterList(std::int32_t object, char* buffer) {
  if (!Valid(object)) return Fill(buffer, kKorvaneListSize, ""), 0;
  DWORD needed = 0, count = 0;
  // Sizing call: needed receives the bytes for the records together with the names they point to.
  EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> records(needed);
  if (needed == 0 || !EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 4, records.data(), needed, &needed, &count))
    return Fill(buffer, kKorvaneListSize, ""), 0;
  std::string text;
  const auto* p = reinterpret_cast<const PRINTER_INFO_4*>(records.data());
  // pPrinterName points into records, so each name is copied while that buffer is alive.
  for (DWORD i = 0; i < count; ++i) text += std::string(p[i].pPrinterName) + ";";
  return Fill(buffer, kKorvaneListSize, text);
}

std::int32_t dwSetDefaultPrinter(std::int32_t object, const char* name) {
  if (!Valid(object) || name == nullptr) return 0;
  // A printer name has at most 259 bytes: longer texts are refused unread beyond that.
  const size_t length = strnlen(name, kKorvaneNameSize);
  // A length equal to kKorvaneNameSize means no NUL was found within the limit, so the name is too
  // long; an empty name is refused too.
  if (length == 0 || length >= static_cast<size_t>(kKorvaneNameSize)) return 0;
  return SetDefaultPrinter(std::string(name, length).c_str()) ? 1 : 0;
}

std::int32_t dwGetPaperBinList(std::int32_t object, char* buffer) {
  // 24 is the slot width DeviceCapabilities uses for bin names; paper names below have slots of
  // 64.
  return ListText(object, buffer, kKorvaneListSize, DC_BINS, DC_BINNAMES, 24, true);
}

std::int32_t dwGetNamedPaperBinList(std::int32_t object, char* buffer) {
  return ListText(object, buffer, kKorvaneNamedListSize, DC_BINS, DC_BINNAMES, 24, false);
}

std::int32_t dwGetSupportedPaperSizeList(std::int32_t object, char* buffer) {
  return ListText(object, buffer, kKorvaneListSize, DC_PAPERS, DC_PAPERNAMES, 64, false);
}

std::int32_t dwGetDefaultSource(std::int32_t object, std::int32_t* bin) {
  TInfo info;
  // A source of 0 or less counts as none set, and *bin is left untouched on every failure.
  if (!Valid(object) || bin == nullptr || !DefaultInfo(info) || info.mode.dmDefaultSource <= 0) return 0;
  *bin = info.mode.dmDefaultSource;
  return 1;
}

std::int32_t dwSetDefaultSource(std::int32_t object, std::int32_t bin) {
  // The setting is stored as a short. Without the upper limit, 65537 would narrow to 1 and select
  // a different bin.
  if (!Valid(object) || bin < 1 || bin > 32767) return 0;
  return Change(DM_DEFAULTSOURCE, 0, 0, static_cast<short>(bin));
}

std::int32_t dwGetPaperSize(std::int32_t object, std::int32_t* paper) {
  TInfo info;
  if (!Valid(object) || paper == nullptr || !DefaultInfo(info) || info.mode.dmPaperSize <= 0) return 0;
  *paper = info.mode.dmPaperSize;
  return 1;
}

std::int32_t dwSetPaperSize(std::int32_t object, std::int32_t paper) {
  // Same limits as for bins, checked before the cast to short; whether the printer has this paper
  // is left to SetPrinter's result.
  if (!Valid(object) || paper < 1 || paper > 32767) return 0;
  return Change(DM_PAPERSIZE, 0, static_cast<short>(paper), 0);
}

// Needs no object handle, and returns only once the box has been answered.
std::int32_t dwAbout() {
  MessageBox(nullptr, "korvane printer settings library", "About korvane", MB_OK | MB_ICONINFORMATION);
  return 1;
}
