// Lines of the text exchange file: whole-line strings and lines of whitespace-separated
// integers (the rest of the line is skipped). A missing line or number is an input/output
// error, as the run-time library's text reading reports it.
#pragma once
#include <rtl/Exceptions.h>
#include <rtl/TextFile.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace qzkit::detail {

inline std::string ReadLine(TTextReader* file) {
  if (file->Eof()) throw EInOutError("Read beyond end of file", 100);
  return file->ReadLn();
}

inline std::vector<int> ReadInts(TTextReader* file, int count) {
  std::string line = ReadLine(file);
  std::vector<int> values;
  const char* p = line.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < -2147483648L || v > 2147483647L)
      throw EInOutError("Invalid numeric format", 106);
    values.push_back(static_cast<int>(v));
    p = end;
  }
  return values;
}

}  // namespace qzkit::detail
