// PrintSettingsIntf: korvane's functions wrapped for the printerdemo form, with the buffer
// sizes the library is told about and the texts the form shows on failure.
#pragma once
#include <string>
#include <vector>

namespace PrintSettingsIntf {

void CreatePrinterObject();
void FreePrinterObject();
std::string DefaultPrinterName();
std::string DefaultPrinterPort();
std::string DefaultPrinterDriver();
// "Portrait", "Landscape", "Unknown" or "Unable to Fetch Orientation".
std::string OrientationText();
bool SetOrientation(short code);
std::string PrinterList();
bool SetDefaultPrinter(const std::string& name);
// The list texts, or on failure the texts below with fetched (when given) set to false.
std::string PaperBinList(bool* fetched = nullptr);       // or "Could not fetch Paper Bin List"
std::string NamedPaperBinList(bool* fetched = nullptr);  // or "Could not fetch Named Paper Bin List"
std::string PaperSizeList(bool* fetched = nullptr);      // or "Could not fetch Paper Size List"
bool GetDefaultSource(int& bin);
bool SetDefaultSource(int bin);
bool GetPaperSize(int& paper);
bool SetPaperSize(int paper);
void About();

// The pieces of a list text each ended by ";" (text after the last ";" is dropped).
std::vector<std::string> ListEntries(const std::string& text);
// The number before the first blank of a bin or size entry (0 when it is none).
int EntryNumber(const std::string& entry);

}  // namespace PrintSettingsIntf
