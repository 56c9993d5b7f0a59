// Fuzz target over the table verify: the input is a database folder's SQLite file, whose
// table T is verified phase by phase with its findings written to an error table elsewhere;
// any file gives a result code and an error level, never a crash or a hang.
#include <testing/FuzzInput.h>
#include <tutil/TUtil.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Word session = [] {
    ::setenv("COLLECTION_SETTINGS_ROOT", fuzz_support::FuzzFolder().c_str(), 1);
    Word handle = 0;
    if (TUInit(&handle) != 0) std::abort();
    return handle;
  }();
  const std::string folder = fuzz_support::FuzzFolder() + "/db";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  std::filesystem::create_directories(fuzz_support::FuzzFolder() + "/err", ec);
  fuzz_support::WriteInput(data, size, "db/database.sqlite");
  const std::string table = folder + "/T";
  const std::string errors = fuzz_support::FuzzFolder() + "/err/ERRORS";
  for (Integer options : {0, 2}) {
    Integer level = 0;
    TUVerifyTable(session, table.c_str(), "PALVRIN", errors.c_str(), nullptr, options, &level);
  }
  return 0;
}
