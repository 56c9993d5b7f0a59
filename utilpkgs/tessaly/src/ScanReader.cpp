// The file reading shared by the line scanners.
#include <tessaly/ScanReader.h>

#include <rtl/Exceptions.h>
#include <rtl/Paths.h>

#include <sys/stat.h>

namespace KestoScandro {

namespace {
Int64 SizeOf(const std::string& fileName) {
  struct stat st;
  return ::stat(ToSystemPath(fileName).c_str(), &st) == 0 ? static_cast<Int64>(st.st_size) : 0;
}
}  // namespace

TScanReader::TScanReader(const std::string& fileName) : reader_(fileName), fileSize_(SizeOf(fileName)) {}

bool TScanReader::AtEnd() {
  try {
    return reader_.Eof();
  } catch (const EInOutError&) {
    ioError_ = true;
    return true;
  }
}

bool TScanReader::ReadLine(std::string& line) {
  try {
    line = reader_.ReadLn();
    bytesRead_ += static_cast<Int64>(line.size()) + 2;
    return true;
  } catch (const EInOutError&) {
    ioError_ = true;
    return false;
  }
}

}  // namespace KestoScandro
