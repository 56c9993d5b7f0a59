// The file reading shared by the line scanners.
#include <tessaly/ScanReader.h>

#include <rtl/Exceptions.h>
#include <rtl/Paths.h>

#include <sys/stat.h>

namespace KestoScandro {

namespace {
// Reads a file line by line and turns read exceptions into a lasting ioError_ flag and step codes,
// so the scan loop needs no try blocks. SkipToStart runs once to pass the lines before the start,
// then NextLine is called for each further line; both read through the caller's readLine.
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
    reader_.ReadLn(line);
    // Two more for the line end, as for CR LF: a line of 10 characters adds 12.
    bytesRead_ += static_cast<Int64>(line.size()) + 2;
    return true;
  } catch (const EInOutError&) {
    ioError_ = true;
    return false;
  }
}

const char* ScanErrorText(Integer number) {
  switch (number) {
    case 1: return "File Does not exist";
    case 2: return "Invalid Starting Line Number";
    case 3: return "File I/O Error";
    default: return "";
  }
}

TScanStep SkipToStart(TScanReader& reader, Integer startLine, Integer& lineNumber,
                      const std::function<bool()>& readLine) {
  for (Integer k = 1; k < startLine; ++k) {
    if (!readLine()) return TScanStep::IoError;
    const bool end = reader.AtEnd();
    // AtEnd returns true on a failure too, so the error is tested first.
    if (reader.IoError()) return TScanStep::IoError;
    // With startLine 3, a file of two lines ends here after the second.
    if (end) return TScanStep::PastEnd;
    ++lineNumber;
  }
  return TScanStep::Next;
}

TScanStep NextLine(TScanReader& reader, Integer& action, volatile bool& aborted, bool endRequested,
                   const std::function<bool()>& readLine) {
  const bool end = reader.AtEnd();
  if (reader.IoError()) return TScanStep::IoError;
  if (end || action == 2) return TScanStep::Stop;
  if (aborted) {
    aborted = false;
    // Left at 2, action stops later calls too, whereas endRequested does not touch it.
    action = 2;
    return TScanStep::Stop;
  }
  if (endRequested) return TScanStep::Stop;
  return readLine() ? TScanStep::Next : TScanStep::IoError;
}

}  // namespace KestoScandro
