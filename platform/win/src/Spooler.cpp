// The print spooler over the printing system's printers and the emulated printers of printers.ini.
#include <win/Spooler.h>

#include "PrintingSystem.h"

#include <rtl/IniFiles.h>
#include <rtl/SettingsRoot.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <strings.h>

namespace {

// Each section is an emulated printer, except the Default section, whose Printer entry names the
// default printer.
constexpr const char* kFile = "printers.ini";
constexpr const char* kSystemFile = "printing.ini";  // defaults chosen for the printing system's printers
// Stands in when printers.ini has no printer section, so that there is a printer to list.
constexpr const char* kLonePrinter = "PDF Printer";
constexpr const char* kDefaultSection = "Default";
// Slot widths for the names DeviceCapabilities writes, terminator included: a bin name keeps up to
// 23 bytes and a paper name up to 63.
constexpr int kBinNameSize = 24;
constexpr int kPaperNameSize = 64;

// The name is shown to callers and also matched against a Paper entry in printers.ini.
struct TPaper {
  short number;
  const char* name;
  int width, height;  // tenths of a millimetre, portrait
};
const TPaper kPapers[] = {{DMPAPER_LETTER, "Letter", 2159, 2794},   {DMPAPER_TABLOID, "Tabloid", 2794, 4318},
                          {DMPAPER_LEGAL, "Legal", 2159, 3556},     {DMPAPER_EXECUTIVE, "Executive", 1841, 2667},
                          {DMPAPER_A3, "A3", 2970, 4200},           {DMPAPER_A4, "A4", 2100, 2970},
                          {DMPAPER_A5, "A5", 1480, 2100},           {DMPAPER_B5, "B5", 1820, 2570},
                          {DMPAPER_ENV_10, "Envelope #10", 1048, 2413}, {DMPAPER_ENV_DL, "Envelope DL", 1100, 2200}};

const TPaper* FindPaper(short number) {
  for (const TPaper& p : kPapers)
    if (p.number == number) return &p;
  return nullptr;
}

// Printer, section and paper names are compared through this, so case does not tell two of them
// apart.
bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Empty pieces are dropped: "9, ,1," gives "9" and "1".
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    std::string piece = Trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!piece.empty()) out.push_back(piece);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// A whole number from 1 to 32767; false for anything else.
bool SmallNumber(const std::string& text, short& value) {
  // The length limit keeps strtol far from overflow, and the end pointer refuses trailing text
  // such as "9a". On false, value is left as it was; ReadEmulated relies on that to keep its 0.
  if (text.empty() || text.size() > 5) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < 1 || v > 32767) return false;
  value = static_cast<short>(v);
  return true;
}

std::vector<std::string> SectionPrinters(const TIniFile& ini) {
  std::vector<std::string> out;
  for (const std::string& s : ini.SectionNames())
    if (!SameText(s, kDefaultSection)) out.push_back(s);
  return out;
}

// The result has at least one name, which TPrinters::DefaultName needs when it takes the first.
std::vector<std::string> EmulatedNames(const TIniFile& ini) {
  auto names = SectionPrinters(ini);
  if (names.empty()) names.push_back(kLonePrinter);
  return names;
}

std::string DefaultFolder() { return (std::filesystem::path(GetSettingsRoot()) / "printouts").string(); }

// Each entry has a fallback, so the lone printer, which has no section, still gets a complete
// setup.
void ReadEmulated(const TIniFile& ini, const std::string& name, win::TPrinterSetup& s) {
  s = win::TPrinterSetup{};
  s.name = name;
  s.port = ini.ReadString(name, "Port", "PDF:");
  s.driver = ini.ReadString(name, "Driver", "PDF Writer");
  s.folder = ini.ReadString(name, "Folder", "");
  if (s.folder.empty()) s.folder = DefaultFolder();
  // Values outside the range go to its nearest end: 50 becomes 72 and 2400 becomes 1200.
  s.resolution = std::clamp(static_cast<int>(ini.ReadInteger(name, "Resolution", 300)), 72, 1200);
  for (const std::string& entry : SplitList(ini.ReadString(name, "Papers", ""))) {
    short n = 0;
    // Bad and repeated numbers are skipped and the written order is kept, since the first paper is
    // the fallback default.
    if (SmallNumber(entry, n) && std::find(s.papers.begin(), s.papers.end(), n) == s.papers.end()) s.papers.push_back(n);
  }
  if (s.papers.empty()) s.papers = {DMPAPER_A4, DMPAPER_LETTER};
  for (const std::string& entry : SplitList(ini.ReadString(name, "Bins", ""))) {
    // "4:Tray 1" gives bin 4 its own name, while "4" and "4:" take the name from BinName. Without
    // a colon, substr takes the whole entry. A name cannot hold a comma, because the list was
    // split on commas first.
    const std::size_t colon = entry.find(':');
    short n = 0;
    if (!SmallNumber(Trimmed(entry.substr(0, colon)), n)) continue;
    const std::string own = colon == std::string::npos ? std::string() : Trimmed(entry.substr(colon + 1));
    s.bins.emplace_back(n, own.empty() ? win::BinName(n) : own);
  }
  // The list must not stay empty, as the default bin below starts from its first entry.
  if (s.bins.empty()) s.bins = {{DMBIN_AUTO, "Automatically Select"}};
  // The default paper: a number or a paper's name; one the printer does not take gives its first.
  const std::string paper = Trimmed(ini.ReadString(name, "Paper", ""));
  // 0 means no paper was recognised and matches nothing in the list, whose numbers start at 1.
  // With Papers "9,1", Paper "Letter" gives 1, while "A3" is known but not offered, so the first,
  // 9, is used.
  short wanted = 0;
  if (!SmallNumber(paper, wanted))
    for (const TPaper& p : kPapers)
      if (SameText(paper, p.name)) wanted = p.number;
  s.paper = std::find(s.papers.begin(), s.papers.end(), wanted) != s.papers.end() ? wanted : s.papers.front();
  short bin = 0;
  SmallNumber(Trimmed(ini.ReadString(name, "Bin", "")), bin);
  // An unreadable entry leaves bin at 0, which no listed bin has, so the first bin stands.
  s.bin = s.bins.front().first;
  for (const auto& b : s.bins)
    if (b.first == bin) s.bin = bin;
  // Kept as written (1 portrait, 2 landscape; anything else reads as unknown to a caller).
  const long orientation = ini.ReadInteger(name, "Orientation", DMORIENT_PORTRAIT);
  // The clamp comes before the narrowing, so 40000 becomes 32767 instead of wrapping to a negative
  // number.
  s.orientation = static_cast<short>(std::clamp(orientation, -1L, 32767L));
}

// The printers as one call sees them: the printing system's first, then the emulated ones
// (an emulated printer of a name the printing system has is hidden).
class TPrinters {
public:
  // Both sources are read when the object is made, so each call that builds one starts from the
  // current printers. system_ does not change afterwards, and pointers from System hold as long as
  // the object lives.
  TPrinters() : ini_(kFile), system_(win::printing::Printers()) {}
  TIniFile& Ini() { return ini_; }

  // The list is never empty: without printer sections the lone printer is there, and an emulated
  // name is left out only when a system printer bears it.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& p : system_) names.push_back(p.setup.name);
    for (const std::string& n : EmulatedNames(ini_))
      if (!System(n)) names.push_back(n);
    return names;
  }

  // The printer's name as listed; "" when there is none of that name.
  std::string Canonical(const std::string& name) const {
    for (const std::string& n : Names())
      if (SameText(n, name)) return n;
    return std::string();
  }

  // The one printers.ini names, else the printing system's default, else the first.
  std::string DefaultName() const {
    // A missing entry, or one naming a printer no longer listed, comes back empty and the search
    // goes on.
    const std::string named = Canonical(ini_.ReadString(kDefaultSection, "Printer", ""));
    if (!named.empty()) return named;
    for (const auto& p : system_)
      if (p.isDefault) return p.setup.name;
    return Names().front();
  }

  const win::printing::TSystemPrinter* System(const std::string& name) const {
    for (const auto& p : system_)
      if (SameText(p.setup.name, name)) return &p;
    return nullptr;
  }

  // A name the printing system does not have is read as an emulated one. Callers therefore pass a
  // name from Names or Canonical; an unknown one would give a setup made of fallbacks, not an
  // error.
  void ReadSetup(const std::string& name, win::TPrinterSetup& s) const {
    const auto* p = System(name);
    if (!p) return ReadEmulated(ini_, name, s);
    s = p->setup;
    s.folder = DefaultFolder();
    // The defaults chosen here (SetPrinter), where the printer still offers them.
    TIniFile saved(kSystemFile);
    // The fallback 0 is neither portrait nor landscape, so without a saved choice the printer's
    // own orientation stays.
    const long orientation = saved.ReadInteger(s.name, "Orientation", 0);
    if (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE) s.orientation = short(orientation);
    const long paper = saved.ReadInteger(s.name, "Paper", 0);
    // The saved number is compared as a long and narrowed only after a match; 65545 would
    // otherwise turn into 9.
    if (std::find(s.papers.begin(), s.papers.end(), paper) != s.papers.end()) s.paper = short(paper);
    const long bin = saved.ReadInteger(s.name, "Bin", 0);
    for (const auto& b : s.bins)
      if (b.first == bin) s.bin = short(bin);
  }

  // Where SetPrinter keeps a printer's default orientation, paper and bin.
  TIniFile& DefaultsFile(const std::string& name) {
    // Emulated printers keep their defaults in their own printers.ini section, under the entries
    // ReadEmulated reads. The file for the printing system's printers is opened on first need and
    // shared by later writes.
    if (!System(name)) return ini_;
    if (!saved_) saved_ = std::make_unique<TIniFile>(kSystemFile);
    return *saved_;
  }

private:
  TIniFile ini_;
  std::vector<win::printing::TSystemPrinter> system_;
  std::unique_ptr<TIniFile> saved_;
};

void FillMode(const win::TPrinterSetup& s, DEVMODE& d) {
  std::memset(&d, 0, sizeof d);
  // Copying one byte less than the field leaves the last byte zero from the memset, so a long name
  // is cut but still terminated.
  std::strncpy(d.dmDeviceName, s.name.c_str(), CCHDEVICENAME - 1);
  d.dmSpecVersion = 0x0401;
  d.dmSize = sizeof(DEVMODE);
  d.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
               DM_PRINTQUALITY;
  d.dmOrientation = s.orientation;
  d.dmPaperSize = s.paper;
  int w = 0, h = 0;
  // The printer's own forms are searched before the common papers. If neither knows the paper,
  // width and length stay zero.
  if (win::PaperSize(s, s.paper, w, h)) {
    d.dmPaperWidth = static_cast<short>(w);
    d.dmPaperLength = static_cast<short>(h);
  }
  d.dmScale = 100;
  d.dmCopies = 1;
  d.dmDefaultSource = s.bin;
  d.dmPrintQuality = static_cast<short>(s.resolution);
}

// Whether the fields of `in` named in dmFields are ones the printer takes.
bool Acceptable(const win::TPrinterSetup& s, const DEVMODE& in) {
  // A field whose flag is not set is not looked at, whatever it holds. Merge uses the same flags,
  // so what it copies has been checked here first, apart from the copies, which it tests itself.
  if ((in.dmFields & DM_ORIENTATION) && in.dmOrientation != DMORIENT_PORTRAIT && in.dmOrientation != DMORIENT_LANDSCAPE)
    return false;
  if ((in.dmFields & DM_PAPERSIZE) && std::find(s.papers.begin(), s.papers.end(), in.dmPaperSize) == s.papers.end())
    return false;
  if (in.dmFields & DM_DEFAULTSOURCE) {
    bool found = false;
    for (const auto& b : s.bins) found = found || b.first == in.dmDefaultSource;
    if (!found) return false;
  }
  return true;
}

// Expects settings that passed Acceptable. A new paper brings its own width and length, and the
// caller's measurements are not read. A copy count of zero or less leaves the earlier one.
void Merge(const win::TPrinterSetup& s, const DEVMODE& in, DEVMODE& out) {
  if (in.dmFields & DM_ORIENTATION) out.dmOrientation = in.dmOrientation;
  if (in.dmFields & DM_PAPERSIZE) {
    out.dmPaperSize = in.dmPaperSize;
    int w = 0, h = 0;
    win::PaperSize(s, in.dmPaperSize, w, h);
    out.dmPaperWidth = static_cast<short>(w);
    out.dmPaperLength = static_cast<short>(h);
  }
  if (in.dmFields & DM_DEFAULTSOURCE) out.dmDefaultSource = in.dmDefaultSource;
  if ((in.dmFields & DM_COPIES) && in.dmCopies > 0) out.dmCopies = in.dmCopies;
}

// Lays records out at the start of a caller's buffer and their texts and settings records
// after them. Run once without a buffer to learn the size, then with one that holds it.
class TPacker {
public:
  // The first fixed bytes belong to the records, so texts start right behind them.
  TPacker(BYTE* buffer, std::size_t fixed) : buffer_(buffer), pos_(fixed) {}
  char* Text(const std::string& s) {
    // The position advances with or without a buffer, so both runs arrive at the same size. From
    // position 100, "PDF:" takes five bytes with its terminator and the next item starts at 105.
    const std::size_t at = pos_;
    pos_ += s.size() + 1;
    if (!buffer_) return nullptr;
    std::memcpy(buffer_ + at, s.c_str(), s.size() + 1);
    return reinterpret_cast<char*>(buffer_ + at);
  }
  DEVMODE* Mode(const DEVMODE& d) {
    // Rounds the position up to the alignment of DEVMODE: with an alignment of 4, 105 becomes 108.
    // The gap counts towards the size.
    pos_ = (pos_ + alignof(DEVMODE) - 1) / alignof(DEVMODE) * alignof(DEVMODE);
    const std::size_t at = pos_;
    pos_ += sizeof(DEVMODE);
    if (!buffer_) return nullptr;
    std::memcpy(buffer_ + at, &d, sizeof d);
    return reinterpret_cast<DEVMODE*>(buffer_ + at);
  }
  std::size_t Size() const { return pos_; }

private:
  BYTE* buffer_;
  std::size_t pos_;
};

// Anything but 1 and 2 is taken as level 4, so callers check the level beforehand.
std::size_t RecordSize(DWORD level) {
  return level == 1 ? sizeof(PRINTER_INFO_1) : level == 2 ? sizeof(PRINTER_INFO_2) : sizeof(PRINTER_INFO_4);
}

// One record of a printer at `record` (null on the measuring run).
void PackRecord(DWORD level, const win::TPrinterSetup& s, bool isDefault, TPacker& p, BYTE* record) {
  const DWORD attributes = DWORD(PRINTER_ATTRIBUTE_LOCAL) | (isDefault ? DWORD(PRINTER_ATTRIBUTE_DEFAULT) : 0u);
  if (level == 1) {
    PRINTER_INFO_1 r{};
    r.Flags = 0x00800000;  // PRINTER_ENUM_ICON8: a printer
    r.pDescription = p.Text(s.name + "," + s.driver + "," + s.port);
    r.pName = p.Text(s.name);
    r.pComment = p.Text("");
    if (record) std::memcpy(record, &r, sizeof r);
  } else if (level == 2) {
    PRINTER_INFO_2 r{};
    r.pServerName = p.Text("");
    r.pPrinterName = p.Text(s.name);
    r.pShareName = p.Text("");
    r.pPortName = p.Text(s.port);
    r.pDriverName = p.Text(s.driver);
    r.pComment = p.Text("");
    r.pLocation = p.Text(s.folder);
    DEVMODE d;
    FillMode(s, d);
    r.pDevMode = p.Mode(d);
    r.Attributes = attributes;
    if (record) std::memcpy(record, &r, sizeof r);
  } else {
    PRINTER_INFO_4 r{};
    r.pPrinterName = p.Text(s.name);
    r.pServerName = p.Text("");
    r.Attributes = attributes;
    if (record) std::memcpy(record, &r, sizeof r);
  }
}

// Packs the records of the printers; false with the last error when they do not fit.
BOOL Pack(DWORD level, const std::vector<win::TPrinterSetup>& printers, const std::string& defaultName, BYTE* buffer,
          DWORD size, DWORD* needed) {
  // The records stand together as an array, with the texts after the last one. For two printers
  // the second record begins at RecordSize(level) and the first text at twice that.
  const std::size_t fixed = RecordSize(level) * printers.size();
  TPacker measure(nullptr, fixed);
  for (const auto& s : printers) PackRecord(level, s, s.name == defaultName, measure, nullptr);
  // The size is reported before the buffer is checked, so a caller can ask with a null buffer and
  // call again with enough room.
  if (needed) *needed = static_cast<DWORD>(measure.Size());
  if (!buffer || size < measure.Size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  TPacker write(buffer, fixed);
  for (std::size_t i = 0; i < printers.size(); ++i)
    PackRecord(level, printers[i], printers[i].name == defaultName, write, buffer + i * RecordSize(level));
  return TRUE;
}

// Open printers: handles are checked against this set before use.
struct TOpenPrinter {
  // Only the name is kept, and SetupOf reads the settings anew, so an open handle sees later
  // changes.
  std::string name;
};
// Guards the set and the life of the objects in it.
std::mutex openLock;
std::set<TOpenPrinter*> openPrinters;

bool NameOf(HANDLE printer, std::string& name) {
  std::lock_guard<std::mutex> g(openLock);
  auto* p = static_cast<TOpenPrinter*>(printer);
  // The handle is looked up by its address and not followed until it is found, so a closed or
  // made-up one just fails. The name is copied under the lock, because ClosePrinter may delete the
  // object once the lock is free.
  if (!openPrinters.count(p)) return false;
  name = p->name;
  return true;
}

// The setup of an open printer still in the file; false with the last error set.
bool SetupOf(HANDLE printer, const TPrinters& all, win::TPrinterSetup& s) {
  std::string name;
  if (!NameOf(printer, name)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // The name is looked up again since the printer may have gone after OpenPrinter; the handle is
  // then still valid but the printer name is not.
  const std::string canonical = all.Canonical(name);
  if (canonical.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  all.ReadSetup(canonical, s);
  return true;
}

}  // namespace

BOOL EnumPrinters(DWORD flags, const char*, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) {
  // Set first, so a failed call reports no records.
  if (returned) *returned = 0;
  if (level != 1 && level != 2 && level != 4) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  TPrinters all;
  const std::string defaultName = all.DefaultName();
  std::vector<win::TPrinterSetup> printers;
  for (const std::string& name : all.Names()) {
    // The default flag narrows the list to one printer only when the local flag is absent; with
    // both, all are listed.
    if ((flags & PRINTER_ENUM_DEFAULT) && !(flags & PRINTER_ENUM_LOCAL) && name != defaultName) continue;
    printers.emplace_back();
    all.ReadSetup(name, printers.back());
  }
  if (!Pack(level, printers, defaultName, buffer, size, needed)) return FALSE;
  if (returned) *returned = static_cast<DWORD>(printers.size());
  return TRUE;
}

BOOL GetDefaultPrinter(char* buffer, DWORD* size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TPrinters all;
  const std::string name = all.DefaultName();
  // The count includes the terminator: "PDF Printer" needs 12. It is stored in size both when the
  // buffer is too small and on success.
  const DWORD wanted = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *size < wanted) {
    *size = wanted;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), wanted);
  *size = wanted;
  return TRUE;
}

BOOL SetDefaultPrinter(const char* name) {
  TPrinters all;
  // A null name ends up as an unknown one. What is stored is the name as listed, not the caller's
  // spelling.
  const std::string canonical = name ? all.Canonical(name) : std::string();
  if (canonical.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  all.Ini().WriteString(kDefaultSection, "Printer", canonical);
  return TRUE;
}

BOOL OpenPrinter(const char* name, HANDLE* printer, void*) {
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  TPrinters all;
  const std::string canonical = name ? all.Canonical(name) : std::string();
  if (canonical.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // The object belongs to openPrinters from its insertion until ClosePrinter deletes it, and its
  // address is the handle.
  auto* p = new TOpenPrinter{canonical};
  std::lock_guard<std::mutex> g(openLock);
  openPrinters.insert(p);
  *printer = p;
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  std::lock_guard<std::mutex> g(openLock);
  auto* p = static_cast<TOpenPrinter*>(printer);
  // Finding and removing are one step under the lock, so a second close of the same handle fails
  // here and does not reach the delete.
  if (!openPrinters.erase(p)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete p;
  return TRUE;
}

BOOL GetPrinter(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  TPrinters all;
  win::TPrinterSetup s;
  if (!SetupOf(printer, all, s)) return FALSE;
  return Pack(level, {s}, all.DefaultName(), buffer, size, needed);
}

BOOL SetPrinter(HANDLE printer, DWORD level, BYTE* buffer, DWORD command) {
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  TPrinters all;
  win::TPrinterSetup s;
  if (!SetupOf(printer, all, s)) return FALSE;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2*>(buffer);
  // Everything is checked before the first write, so a refused call changes no default. Any
  // command other than 0 is refused.
  if (!info || !info->pDevMode || command != 0 || !Acceptable(s, *info->pDevMode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DEVMODE& d = *info->pDevMode;
  // Orientation, paper and bin are the settings kept, each only if its flag is set; the next
  // ReadSetup picks them up.
  if (d.dmFields & DM_ORIENTATION) all.DefaultsFile(s.name).WriteInteger(s.name, "Orientation", d.dmOrientation);
  if (d.dmFields & DM_PAPERSIZE) all.DefaultsFile(s.name).WriteInteger(s.name, "Paper", d.dmPaperSize);
  if (d.dmFields & DM_DEFAULTSOURCE) all.DefaultsFile(s.name).WriteInteger(s.name, "Bin", d.dmDefaultSource);
  return TRUE;
}

LONG DocumentProperties(HWND, HANDLE printer, const char* device, DEVMODE* out, const DEVMODE* in, DWORD mode) {
  TPrinters all;
  win::TPrinterSetup s;
  // A handle takes precedence and device is then ignored. The printer must exist even when only
  // the size is asked for.
  if (printer) {
    if (!SetupOf(printer, all, s)) return -1;
  } else {
    const std::string canonical = device ? all.Canonical(device) : std::string();
    if (canonical.empty()) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return -1;
    }
    all.ReadSetup(canonical, s);
  }
  if (mode == 0) return static_cast<LONG>(sizeof(DEVMODE));
  DEVMODE d;
  // Starts from the printer's defaults, so fields the caller did not flag come back filled in.
  FillMode(s, d);
  if (mode & DM_IN_BUFFER) {
    if (!in || !Acceptable(s, *in)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    Merge(s, *in, d);
  }
  if (mode & DM_OUT_BUFFER) {
    if (!out) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    *out = d;
  }
  return 1;
}

// The list queries return their count with or without output, so a caller can ask with null first
// to size the buffer.
int DeviceCapabilities(const char* device, const char*, WORD capability, char* output, const DEVMODE*) {
  TPrinters all;
  const std::string canonical = device ? all.Canonical(device) : std::string();
  if (canonical.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return -1;
  }
  win::TPrinterSetup s;
  all.ReadSetup(canonical, s);
  auto names = [&](const std::vector<std::string>& list, int width) {
    if (output)
      for (std::size_t i = 0; i < list.size(); ++i) {
        // Each name has a slot of fixed width, cleared first and filled to at most width - 1
        // bytes, so a shortened name still ends in a zero. With a width of 24, the third name
        // starts at byte 48.
        char* slot = output + i * width;
        std::memset(slot, 0, width);
        std::memcpy(slot, list[i].data(), std::min<std::size_t>(list[i].size(), width - 1));
      }
    return static_cast<int>(list.size());
  };
  switch (capability) {
    case DC_FIELDS:
      return DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
             DM_PRINTQUALITY;
    case DC_PAPERS:
      if (output)
        for (std::size_t i = 0; i < s.papers.size(); ++i) {
          const WORD w = static_cast<WORD>(s.papers[i]);
          // Copying bytes puts no alignment demand on output, which is only a char pointer.
          std::memcpy(output + i * sizeof w, &w, sizeof w);
        }
      return static_cast<int>(s.papers.size());
    case DC_PAPERNAMES: {
      std::vector<std::string> list;
      for (short p : s.papers) list.push_back(win::PaperName(s, p));
      return names(list, kPaperNameSize);
    }
    case DC_PAPERSIZE:
      if (output)
        for (std::size_t i = 0; i < s.papers.size(); ++i) {
          // Each paper takes two 32-bit numbers, width then length, so A4 gives 2100 and 2970. A
          // paper of unknown size gives zeros and keeps its slot, so the entries stay in step with
          // DC_PAPERS.
          int wh[2] = {0, 0};
          win::PaperSize(s, s.papers[i], wh[0], wh[1]);
          const std::int32_t point[2] = {wh[0], wh[1]};
          std::memcpy(output + i * sizeof point, point, sizeof point);
        }
      return static_cast<int>(s.papers.size());
    case DC_BINS:
      if (output)
        for (std::size_t i = 0; i < s.bins.size(); ++i) {
          const WORD w = static_cast<WORD>(s.bins[i].first);
          std::memcpy(output + i * sizeof w, &w, sizeof w);
        }
      return static_cast<int>(s.bins.size());
    case DC_BINNAMES: {
      std::vector<std::string> list;
      // The order is that of DC_BINS, so a number and its name share an index.
      for (const auto& b : s.bins) list.push_back(b.second);
      return names(list, kBinNameSize);
    }
    case DC_ORIENTATION: return 90;
    case DC_COPIES: return 999;
    default: SetLastError(ERROR_NOT_SUPPORTED); return -1;
  }
}

namespace win {

std::vector<std::string> PrinterNames() {
  TPrinters all;
  return all.Names();
}

bool ReadPrinterSetup(const std::string& name, TPrinterSetup& setup) {
  TPrinters all;
  const std::string canonical = all.Canonical(name);
  // On an unknown name the caller's setup is left untouched.
  if (canonical.empty()) return false;
  all.ReadSetup(canonical, setup);
  return true;
}

std::string PaperName(short paper) {
  const TPaper* p = FindPaper(paper);
  return p ? p->name : "Paper " + std::to_string(paper);
}

bool PaperSize(short paper, int& width, int& height) {
  const TPaper* p = FindPaper(paper);
  // Width and height stay as they were, so callers that ignore the result set them to zero first.
  if (!p) return false;
  width = p->width;
  height = p->height;
  return true;
}

std::string PaperName(const TPrinterSetup& printer, short paper) {
  // The printer's own forms come first, so a form may rename a common paper of the same number.
  for (const TPaperForm& f : printer.forms)
    if (f.number == paper) return f.name;
  return PaperName(paper);
}

bool PaperSize(const TPrinterSetup& printer, short paper, int& width, int& height) {
  for (const TPaperForm& f : printer.forms)
    if (f.number == paper) {
      width = f.width;
      height = f.height;
      return true;
    }
  return PaperSize(paper, width, height);
}

bool PrintPdf(const std::string& printer, const std::string& file, const std::string& title, short paper, short bin,
              std::string* error) {
  TPrinters all;
  const auto* p = all.System(printer);
  // The emulated printers are not found by System, so for them this fails with the error text.
  if (!p) {
    if (error) *error = "Printer selected is not valid";
    return false;
  }
  // The printer record lies inside all, which has to live until the call is done. A result of 0
  // counts as failure.
  return printing::SubmitPdf(*p, file, title, paper, bin, error) != 0;
}

std::string BinName(short bin) {
  switch (bin) {
    case DMBIN_UPPER: return "Upper";
    case DMBIN_LOWER: return "Lower";
    case DMBIN_MIDDLE: return "Middle";
    case DMBIN_MANUAL: return "Manual";
    case DMBIN_ENVELOPE: return "Envelope";
    case DMBIN_ENVMANUAL: return "Envelope Manual";
    case DMBIN_AUTO: return "Auto";
    case DMBIN_TRACTOR: return "Tractor";
    case DMBIN_SMALLFMT: return "Small Format";
    case DMBIN_LARGEFMT: return "Large Format";
    case DMBIN_LARGECAPACITY: return "Large Capacity";
    case DMBIN_CASSETTE: return "Cassette";
    case DMBIN_FORMSOURCE: return "Form Source";
    // A number outside the standard ones still gets a distinct name: 300 becomes "Bin 300".
    default: return "Bin " + std::to_string(bin);
  }
}

}  // namespace win
