// The file reading of the line scanners: lines with the progress in percent of the file's
// size, read failures caught and remembered (the scanners report them as error 3). Built into
// every scanner package from this one source.
#pragma once
#include <rtl/TextFile.h>
#include <rtl/Types.h>

#include <string>

namespace KestoScandro {

class TScanReader {
public:
  // Opens the file; one that exists but cannot be opened raises EInOutError.
  explicit TScanReader(const std::string& fileName);
  // True at the end, and after a read failure (IoError() then tells).
  bool AtEnd();
  // The next line, cut as the scanners keep it; false after a read failure.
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

}  // namespace KestoScandro
