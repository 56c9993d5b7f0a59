// korvane: the printer-settings library the printerdemo program is linked with. It reads and
// changes the default printer's settings through the spooler (win/Spooler.h), whose emulated
// printers are the sections of "printers.ini": port, driver, papers (DMPAPER numbers), bins
// (DMBIN numbers with the printer's own names), orientation, default paper and bin, and
// [Default] Printer= for the default printer. The plain bin list names bins as the platform
// does; the named list uses the printer's own names.
//
// Every function takes the object handle first (except the constructor and dwAbout) and
// returns 0 or below on failure. A buffer is filled only when the whole text and its NUL fit
// in the size the program hands (260, 2004 or 4004 bytes); otherwise it gets the empty text
// and the call fails.
#pragma once
#include <cstdint>

#if defined(__GNUC__)
#define KORVANE_API extern "C" __attribute__((visibility("default")))
#else
#define KORVANE_API extern "C"
#endif

constexpr int kKorvaneNameSize = 260;
constexpr int kKorvaneListSize = 2004;
constexpr int kKorvaneNamedListSize = 4004;

KORVANE_API std::int32_t CWin32Prn_CPP_CONSTRUCTOR();
KORVANE_API std::int32_t CWin32Prn_CPP_DESTRUCTOR(std::int32_t object);
KORVANE_API std::int32_t dwGetDefaultPrinterName(std::int32_t object, char* buffer);
KORVANE_API std::int32_t dwGetDefaultPrinterPort(std::int32_t object, char* buffer);
KORVANE_API std::int32_t dwGetDefaultPrinterDriver(std::int32_t object, char* buffer);
KORVANE_API std::int32_t dwGetPrinterOrientation(std::int32_t object, std::int16_t* code);
KORVANE_API std::int32_t dwSetPrinterOrientation(std::int32_t object, std::int16_t code);
KORVANE_API std::int32_t dwGetPrinterList(std::int32_t object, char* buffer);
KORVANE_API std::int32_t dwSetDefaultPrinter(std::int32_t object, const char* name);
KORVANE_API std::int32_t dwGetPaperBinList(std::int32_t object, char* buffer);
KORVANE_API std::int32_t dwGetNamedPaperBinList(std::int32_t object, char* buffer);
KORVANE_API std::int32_t dwGetSupportedPaperSizeList(std::int32_t object, char* buffer);
KORVANE_API std::int32_t dwGetDefaultSource(std::int32_t object, std::int32_t* bin);
KORVANE_API std::int32_t dwSetDefaultSource(std::int32_t object, std::int32_t bin);
KORVANE_API std::int32_t dwGetPaperSize(std::int32_t object, std::int32_t* paper);
KORVANE_API std::int32_t dwSetPaperSize(std::int32_t object, std::int32_t paper);
KORVANE_API std::int32_t dwAbout();
