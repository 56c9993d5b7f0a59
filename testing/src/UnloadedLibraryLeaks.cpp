// For test programs that load and unload packages or add-ins: the class layer keeps the
// published-property tables of a class for as long as the class lives and has no way to drop
// them, so for the classes of an unloaded library they can no longer be reached. The leak
// checker is told about exactly those allocations, so that it still reports every other leak;
// and, as the project's scripts/lsan.supp, about fontconfig's caches.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:classes::detail::TablesOf\n"
         "leak:classes::detail::PublishedTablesOf\n"
         "leak:libfontconfig.so\n";
}
