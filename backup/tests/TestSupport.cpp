#include "TestSupport.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

namespace backup_test {

void WriteAll(const std::string& path, const std::string& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  testing_support::WriteFile(path, data);
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

std::string Hex(const std::uint8_t* data, std::size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

namespace {
class SettingsRootEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("backup_settings");
  }
  void TearDown() override { root_.reset(); }

private:
  std::unique_ptr<testing_support::TempRoot> root_;
};
[[maybe_unused]] auto* const settingsEnvironment =
    ::testing::AddGlobalTestEnvironment(new SettingsRootEnvironment);
}  // namespace

}  // namespace backup_test
