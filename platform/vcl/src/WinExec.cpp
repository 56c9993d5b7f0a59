// The command-line starter: the help viewer goes to the help service, nothing else starts.
#include <vcl/WinExec.h>

#include <rtl/SysErrors.h>
#include <vcl/Forms.h>

#include <cctype>
#include <string>

// Takes the first blank-separated word as the program, compares it without regard to case, and
// hands the trimmed rest of the line to WinHelp as the file name. A null or blank line, or another
// program, gives ERROR_FILE_NOT_FOUND.
UINT WinExec(const char* commandLine, UINT) {
  std::string line = commandLine ? commandLine : "";
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return ERROR_FILE_NOT_FOUND;
  std::size_t end = line.find_first_of(" \t", start);
  std::string program = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // The cast matters: tolower is undefined for a negative char.
  for (char& c : program) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (program != "winhelp" && program != "winhelp.exe") return ERROR_FILE_NOT_FOUND;
  std::string file;
  if (end != std::string::npos) {
    std::size_t from = line.find_first_not_of(" \t", end);
    if (from != std::string::npos) file = line.substr(from);
    while (!file.empty() && (file.back() == ' ' || file.back() == '\t')) file.pop_back();
  }
  WinHelp(nullptr, file.c_str(), HELP_CONTENTS, 0);
  // WinExec reports success by a value above 31.
  return 33;
}
