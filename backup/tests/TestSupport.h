// Helpers shared by the backup tests: temporary folders, file contents, running outside
// tools. Folders, whole-file reads and commands come from the shared test support.
#pragma once
#include <testing/TempRoot.h>

#include <cstdint>
#include <string>
#include <vector>

namespace backup_test {

using testing_support::ReadFile;
using testing_support::RunCommand;

// A fresh temporary folder (its "work" part) that is also the settings root while it lives.
class TempDir : public testing_support::TempRoot {
public:
  TempDir() : TempRoot("backup_test") {}
  const std::string& Path() const { return Work(); }
  std::string operator/(const std::string& name) const { return TempRoot::Path(name); }
};

// Writes a whole file, creating the folders on its way first.
void WriteAll(const std::string& path, const std::string& data);
std::vector<std::uint8_t> Bytes(const std::string& s);
std::string Hex(const std::uint8_t* data, std::size_t n);
std::vector<std::uint8_t> FromHex(const std::string& hex);

}  // namespace backup_test
