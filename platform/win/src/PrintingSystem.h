// The printers of the machine's printing system, as the spooler lists them beside its
// emulated printers. Without a printing system (none installed, its server not running or not
// answering) there are none, and no error.
#pragma once
#include <win/Spooler.h>

#include <map>
#include <string>
#include <vector>

namespace win::printing {

struct TSystemPrinter {
  TPrinterSetup setup;  // port: the device URI; driver: the make and model
  bool isDefault = false;
  // The job options that choose a paper ("media") and a bin (the option and its value).
  std::map<short, std::string> media;
  std::map<short, std::pair<std::string, std::string>> sources;
};

// Every printer (not the per-user instances), in the printing system's order.
std::vector<TSystemPrinter> Printers();

// Sends a PDF file to a printer with its paper and bin (0: the printer's default); the job's
// number, or 0 with *error saying why.
int SubmitPdf(const TSystemPrinter& printer, const std::string& file, const std::string& title, short paper, short bin,
              std::string* error);

}  // namespace win::printing
