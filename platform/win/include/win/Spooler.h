// The print spooler over the printers of the machine's printing system and emulated printers.
//
// The printing system's printers come first, each with its device URI as port, its make and
// model as driver, and its papers and bins as it names them (papers and bins without a
// platform number get numbers from 256 up); its default printer is the default unless
// printers.ini names one. Their jobs go to the printing system as PDF. SetPrinter keeps their
// default orientation, paper and bin in "printing.ini" beside printers.ini. Without a
// printing system (none installed, its server not running) there are only the emulated ones.
//
// Every emulated printer writes its jobs as PDF files; the emulated printers are the
// sections of "printers.ini" (the Windows folder below the settings root):
//
//   [Default]
//   Printer=Office Laser          the default printer (else the first section)
//   [Office Laser]
//   Port=LPT1:                    default "PDF:"
//   Driver=Laser Writer           default "PDF Writer"
//   Papers=1,9,5                  the DMPAPER numbers it takes (default 9,1)
//   Bins=1:Tray 1,4:Manual Feed   DMBIN numbers with the printer's own names (default 7:Automatically Select)
//   Orientation=2                 1 portrait, 2 landscape (default 1)
//   Paper=9                       default paper: a DMPAPER number, or "A4" / "Letter" (default: the first of Papers)
//   Bin=4                         default bin (default: the first of Bins)
//   Folder=/path                  where its PDF files go (default <settings root>/printouts)
//   Resolution=300                dots per inch of the canvas (72..1200, default 300)
//
// Without any printer section the spooler has one printer, "PDF Printer", with the defaults.
// Calls fail with the thread's last error set: ERROR_INSUFFICIENT_BUFFER (with the size
// needed), ERROR_INVALID_PRINTER_NAME, ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER.
#pragma once
#include <rtl/SysErrors.h>
#include <win/Types.h>

#include <string>
#include <vector>

constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;

// ---- The settings record.
enum : short { DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2 };
enum : short {
  DMPAPER_LETTER = 1, DMPAPER_TABLOID = 3, DMPAPER_LEGAL = 5, DMPAPER_EXECUTIVE = 7, DMPAPER_A3 = 8,
  DMPAPER_A4 = 9, DMPAPER_A5 = 11, DMPAPER_B5 = 13, DMPAPER_ENV_10 = 20, DMPAPER_ENV_DL = 27
};
enum : short {
  DMBIN_UPPER = 1, DMBIN_ONLYONE = 1, DMBIN_LOWER = 2, DMBIN_MIDDLE = 3, DMBIN_MANUAL = 4, DMBIN_ENVELOPE = 5,
  DMBIN_ENVMANUAL = 6, DMBIN_AUTO = 7, DMBIN_TRACTOR = 8, DMBIN_SMALLFMT = 9, DMBIN_LARGEFMT = 10,
  DMBIN_LARGECAPACITY = 11, DMBIN_CASSETTE = 14, DMBIN_FORMSOURCE = 15
};
enum : DWORD {
  DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_PAPERLENGTH = 0x4, DM_PAPERWIDTH = 0x8, DM_COPIES = 0x100,
  DM_DEFAULTSOURCE = 0x200, DM_PRINTQUALITY = 0x400
};
constexpr int CCHDEVICENAME = 32;
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME];  // cut to 31 characters and a NUL
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;  // tenths of a millimetre
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;  // dots per inch
};

// ---- Printers.
enum : DWORD { PRINTER_ENUM_DEFAULT = 0x1, PRINTER_ENUM_LOCAL = 0x2 };
enum : DWORD { PRINTER_ATTRIBUTE_DEFAULT = 0x4, PRINTER_ATTRIBUTE_LOCAL = 0x40 };
struct PRINTER_INFO_1 {
  DWORD Flags;
  char* pDescription;  // "name,driver,port"
  char* pName;
  char* pComment;
};
struct PRINTER_INFO_2 {
  char* pServerName;
  char* pPrinterName;
  char* pShareName;
  char* pPortName;
  char* pDriverName;
  char* pComment;
  char* pLocation;
  DEVMODE* pDevMode;
  DWORD Attributes;
  DWORD Status;
  DWORD cJobs;
};
struct PRINTER_INFO_4 {
  char* pPrinterName;
  char* pServerName;
  DWORD Attributes;
};

// Levels 1, 2 and 4. The records come first in the buffer, their texts (and settings records)
// after them. A buffer too small (or none) fails with ERROR_INSUFFICIENT_BUFFER and *needed.
BOOL EnumPrinters(DWORD flags, const char* name, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
                  DWORD* returned);
// *size counts the NUL; too small: ERROR_INSUFFICIENT_BUFFER with the size needed.
BOOL GetDefaultPrinter(char* buffer, DWORD* size);
// Writes [Default] Printer=; ERROR_INVALID_PRINTER_NAME for a name that is no printer.
BOOL SetDefaultPrinter(const char* name);

BOOL OpenPrinter(const char* name, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);
// Level 2 of an open printer, its settings record included.
BOOL GetPrinter(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);
// Level 2: the printer's pDevMode becomes its default settings (the fields named in dmFields
// among orientation, paper and bin). A paper or bin the printer does not offer, or an
// orientation other than 1 or 2: ERROR_INVALID_PARAMETER and nothing changes.
BOOL SetPrinter(HANDLE printer, DWORD level, BYTE* buffer, DWORD command);

enum : DWORD { DM_OUT_BUFFER = 2, DM_IN_BUFFER = 8 };
// With out == nullptr the size of the record; with DM_OUT_BUFFER the printer's settings, merged
// with the fields of `in` under DM_IN_BUFFER. IDOK (1) or a negative value on failure.
LONG DocumentProperties(HWND owner, HANDLE printer, const char* device, DEVMODE* out, const DEVMODE* in,
                        DWORD mode);

enum : WORD {
  DC_FIELDS = 1, DC_PAPERS = 2, DC_PAPERSIZE = 3, DC_BINS = 6, DC_BINNAMES = 12, DC_PAPERNAMES = 16,
  DC_ORIENTATION = 17, DC_COPIES = 18
};
// The count of entries (output may be null to ask for it), or -1 for an unknown printer or
// capability. DC_BINS: WORDs; DC_BINNAMES: 24-byte names; DC_PAPERS: WORDs; DC_PAPERNAMES:
// 64-byte names; DC_PAPERSIZE: POINTs in tenths of a millimetre; DC_ORIENTATION: 90.
int DeviceCapabilities(const char* device, const char* port, WORD capability, char* output, const DEVMODE* devMode);

namespace win {
// What the control library's printer reads beyond the spooler calls.
// A paper as a printer names it; width and height in tenths of a millimetre, portrait.
struct TPaperForm {
  short number = 0;
  std::string name;
  int width = 0, height = 0;
};
struct TPrinterSetup {
  std::string name, port, driver, folder;
  bool system = false;  // a printer of the printing system: jobs go there (PrintPdf)
  std::vector<TPaperForm> forms;  // the printer's own names and sizes of its papers
  int resolution = 300;
  short orientation = DMORIENT_PORTRAIT;
  short paper = DMPAPER_A4;
  short bin = DMBIN_AUTO;
  std::vector<short> papers;
  std::vector<std::pair<short, std::string>> bins;
};
// The printers in the order of the file.
std::vector<std::string> PrinterNames();
// False for an unknown name.
bool ReadPrinterSetup(const std::string& name, TPrinterSetup& setup);
// The platform's name of a paper ("A4", "Letter", ..., "Paper 42" for others) and its size in
// tenths of a millimetre, portrait (false for an unknown number).
std::string PaperName(short paper);
bool PaperSize(short paper, int& width, int& height);
// A printer's own name and size of a paper, else the platform's.
std::string PaperName(const TPrinterSetup& printer, short paper);
bool PaperSize(const TPrinterSetup& printer, short paper, int& width, int& height);
// Sends a PDF file to a printer of the printing system with its paper and bin; false with
// *error saying why (no such printer, the printing system refused or does not answer).
bool PrintPdf(const std::string& printer, const std::string& file, const std::string& title, short paper, short bin,
              std::string* error);
// The platform's name of a bin number ("Upper", "Manual", ..., "Bin 42" for others).
std::string BinName(short bin);
}  // namespace win
