// Fuzz target over table files as the database engine opens them: the input is a database
// folder's SQLite file; every table it lists is opened and read record by record, each field
// as text, or refused with the engine's exceptions.
#include <db/DB.h>
#include <db/DBTables.h>
#include <rtl/Exceptions.h>
#include <rtl/StringList.h>
#include <testing/FuzzInput.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool rooted = ::setenv("COLLECTION_SETTINGS_ROOT", fuzz_support::FuzzFolder().c_str(), 1) == 0;
  if (!rooted) return 0;
  const std::string folder = fuzz_support::FuzzFolder() + "/db";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directory(folder, ec);
  fuzz_support::WriteInput(data, size, "db/database.sqlite");
  try {
    TStringList tables;
    Session->GetTableNames(folder, "*", false, false, &tables);
    for (int i = 0; i < tables.GetCount() && i < 8; ++i) {
      try {
        TTable table(nullptr);
        table.SetDatabaseName(folder);
        table.SetTableName(tables.Get(i));
        table.Open();
        int rows = 0;
        for (table.First(); !table.GetEOF() && rows < 256; table.Next(), ++rows)
          for (Integer f = 0; f < table.GetFields()->GetCount(); ++f) table.GetFields()->GetField(f)->GetAsString();
        table.Close();
      } catch (const Exception&) {
      }
    }
  } catch (const Exception&) {
  }
  Session->DropConnections();
  return 0;
}
