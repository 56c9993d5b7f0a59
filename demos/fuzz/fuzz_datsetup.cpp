// Fuzz target over SETUP.DAT: any file's directory is read or refused, and what is read is
// unpacked into a folder of its own, every file inside it.
#include <datsetup/SetupExtract.h>
#include <testing/FuzzInput.h>

#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz_support::WriteInput(data, size, "SETUP.DAT");
  const std::string target = fuzz_support::FuzzFolder() + "/target";
  std::error_code ec;
  std::filesystem::remove_all(target, ec);
  std::filesystem::create_directory(target, ec);
  std::vector<TSetupEntry> entries;
  std::string error;
  if (!ReadSetupDirectory(path, entries, &error)) return 0;
  ExtractSetupData(target, path, {}, &error);
  return 0;
}
