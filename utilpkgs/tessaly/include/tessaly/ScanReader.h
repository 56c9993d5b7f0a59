// The file reading of the line scanners: lines with the progress in percent of the file's
// size, read failures caught and remembered (the scanners report them as error 3). Built into
// every scanner package from this one source.
#pragma once
#include <rtl/TextFile.h>
#include <rtl/Types.h>

#include <functional>
#include <string>

namespace KestoScandro {

class TScanReader {
public:
  // Opens the file; one that exists but cannot be opened raises EInOutError.
  explicit TScanReader(const std::string& fileName);
  // True at the end, and after a read failure (IoError() then tells).
  bool AtEnd();
  // The next line into line (its storage reused); false after a read failure.
  bool ReadLine(std::string& line);
  bool IoError() const { return ioError_; }
  // How far the reading got, in percent of the file's size (64-bit arithmetic: the byte
  // count times 100 passes 2^31 at 21 MB).
  Integer Percent() const { return fileSize_ > 0 ? static_cast<Integer>(bytesRead_ * 100 / fileSize_) : 0; }
  void Close() { reader_.Close(); }

private:
  TTextReader reader_;
  Int64 fileSize_ = 0;
  Int64 bytesRead_ = 0;
  bool ioError_ = false;
};

// The scanners' error texts: 1 "File Does not exist", 2 "Invalid Starting Line Number",
// 3 "File I/O Error"; empty for any other number.
const char* ScanErrorText(Integer number);

// The steps of a file scan that the scanners share. readLine reads the next line into the
// scanner (its Line and Percent); false on a read failure.
enum class TScanStep { Next, Stop, IoError, PastEnd };
// Skips the lines before startLine, counting them in lineNumber: IoError on a read failure,
// PastEnd when the file ends before the start line, else Next.
TScanStep SkipToStart(TScanReader& reader, Integer startLine, Integer& lineNumber,
                      const std::function<bool()>& readLine);
// Before each line, in this order: IoError on a read failure, Stop at the end of the file,
// with Action 2, on a stop request (which is cleared and turns Action into 2) or when the run
// is to end; else the line is read (IoError when that fails) and the result is Next.
TScanStep NextLine(TScanReader& reader, Integer& action, volatile bool& aborted, bool endRequested,
                   const std::function<bool()>& readLine);

}  // namespace KestoScandro
