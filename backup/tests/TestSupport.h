// Helpers shared by the backup tests: temporary folders, file contents, running outside
// tools.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace backup_test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& data);
std::vector<std::uint8_t> Bytes(const std::string& s);
std::string Hex(const std::uint8_t* data, std::size_t n);
std::vector<std::uint8_t> FromHex(const std::string& hex);
// Runs a shell command; returns its standard output and sets *status to its exit status.
std::string Run(const std::string& command, int* status = nullptr);
bool HaveProgram(const std::string& name);
// Points COLLECTION_SETTINGS_ROOT at a temporary folder for the whole test program.
void UseTemporarySettingsRoot();

}  // namespace backup_test
