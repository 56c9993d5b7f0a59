// The korvane wrapper.
#include <printerdemo/PrintSettingsIntf.h>

#include <printerdemo/Korvane.h>

#include <cstdint>
#include <cstdlib>

namespace PrintSettingsIntf {

namespace {
// Wraps korvane's C functions in calls that return strings and bools, for the dialog to use. The
// handle kept here is shared by the calls that read or change settings, so CreatePrinterObject
// must come before them and FreePrinterObject after. Texts are fetched through one template, while
// numbers go through local variables. The lists arrive as one string, which ListEntries cuts into
// lines and EntryNumber reduces to the code a setter needs.
std::int32_t object = 0;

// The library is not told the buffer size, so Size must be the constant that belongs to the
// function passed as fetch. The fetched flag lets a caller tell a failure message from a real
// list.
template <int Size, typename F>
std::string Text(F fetch, const char* failure, bool* fetched = nullptr) {
  char buffer[Size];
  buffer[0] = '\0';
  bool ok = fetch(object, buffer) > 0;
  if (fetched) *fetched = ok;
  if (!ok) return failure;
  buffer[Size - 1] = '\0';
  return buffer;
}
}  // namespace

void CreatePrinterObject() { object = CWin32Prn_CPP_CONSTRUCTOR(); }

void FreePrinterObject() {
  // Resetting the handle to 0 makes a second call harmless: only handles above 0 are destroyed.
  if (object > 0) CWin32Prn_CPP_DESTRUCTOR(object);
  object = 0;
}

std::string DefaultPrinterName() { return Text<kKorvaneNameSize>(dwGetDefaultPrinterName, ""); }
std::string DefaultPrinterPort() { return Text<kKorvaneNameSize>(dwGetDefaultPrinterPort, ""); }
std::string DefaultPrinterDriver() { return Text<kKorvaneNameSize>(dwGetDefaultPrinterDriver, ""); }

std::string OrientationText() {
  std::int16_t code = 0;
  if (dwGetPrinterOrientation(object, &code) <= 0) return "Unable to Fetch Orientation";
  switch (code) {
    case 1: return "Portrait";
    case 2: return "Landscape";
    default: return "Unknown";
  }
}

bool SetOrientation(short code) { return dwSetPrinterOrientation(object, code) > 0; }
std::string PrinterList() { return Text<kKorvaneListSize>(dwGetPrinterList, ""); }
bool SetDefaultPrinter(const std::string& name) { return dwSetDefaultPrinter(object, name.c_str()) > 0; }
std::string PaperBinList(bool* fetched) {
  return Text<kKorvaneListSize>(dwGetPaperBinList, "Could not fetch Paper Bin List", fetched);
}
std::string NamedPaperBinList(bool* fetched) {
  // The named list has its own, larger size; the plain list constant would not match this
  // function.
  return Text<kKorvaneNamedListSize>(dwGetNamedPaperBinList, "Could not fetch Named Paper Bin List", fetched);
}
std::string PaperSizeList(bool* fetched) {
  return Text<kKorvaneListSize>(dwGetSupportedPaperSizeList, "Could not fetch Paper Size List", fetched);
}

bool GetDefaultSource(int& bin) {
  std::int32_t value = 0;
  // On failure the caller's bin is left as it was.
  if (dwGetDefaultSource(object, &value) <= 0) return false;
  bin = value;
  return true;
}
bool SetDefaultSource(int bin) { return dwSetDefaultSource(object, bin) > 0; }
bool GetPaperSize(int& paper) {
  std::int32_t value = 0;
  if (dwGetPaperSize(object, &value) <= 0) return false;
  paper = value;
  return true;
}
bool SetPaperSize(int paper) { return dwSetPaperSize(object, paper) > 0; }
void About() { dwAbout(); }

std::vector<std::string> ListEntries(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0, semicolon;
  // A semicolon ends an entry rather than separating two: "1 Upper;2 Lower;" gives "1 Upper" and
  // "2 Lower", and text after the last semicolon is not returned.
  while ((semicolon = text.find(';', start)) != std::string::npos) {
    out.push_back(text.substr(start, semicolon - start));
    start = semicolon + 1;
  }
  return out;
}

int EntryNumber(const std::string& entry) {
  // "7 Manual" gives 7. Without a space the whole entry is read, and an entry that does not start
  // with a number gives 0.
  return std::atoi(entry.substr(0, entry.find(' ')).c_str());
}

}  // namespace PrintSettingsIntf
