// Fuzz target over backup archives: the first byte says whether the archive is encrypted
// (bit 0, with a fixed key), the rest is its first disk file. The archive is restored with
// redirection into a folder of its own: any input ends with a result code or the component's
// exceptions, every record and block checked, and nothing is written outside that folder.
#include <backup/ArchiveFormat.h>
#include <backup/BackupUtil.h>
#include <backup/Zorbeck.h>
#include <rtl/Exceptions.h>
#include <testing/FuzzInput.h>

#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    ::setenv("COLLECTION_SETTINGS_ROOT", fuzz_support::FuzzFolder().c_str(), 1);
    backup::SetPromptHandler([](const backup::PromptRequest&) { return backup::pbYes; });
    return true;
  }();
  if (!ready || size == 0) return 0;
  const std::string folder = fuzz_support::FuzzFolder();
  std::error_code ec;
  std::filesystem::remove_all(folder + "/arch", ec);
  std::filesystem::remove_all(folder + "/out", ec);
  std::filesystem::create_directories(folder + "/arch", ec);
  std::filesystem::create_directories(folder + "/out", ec);
  fuzz_support::WriteInput(data + 1, size - 1, "arch/" + backup::DiskFileName("ZORBK", 1));
  TZorbeck zorbeck(nullptr);
  zorbeck.SetUseLogFile(NO_LOG);
  zorbeck.SetEncryption(data[0] & 1);
  if (data[0] & 1) zorbeck.SetEncryptionKey("fuzz key 1234");
  zorbeck.SetOverwrite(true);
  zorbeck.SetBackupOn(folder + "/arch");
  zorbeck.SetRestoreTo(folder + "/out/");
  zorbeck.SetRedirectRestore(true);
  try {
    zorbeck.RunRestore();
  } catch (const Exception&) {
  }
  return 0;
}
