// The class layer keeps the published-property tables of a class for as long as the class
// lives and has no way to drop them; for the classes of a package or add-in library that was
// unloaded they can no longer be reached. The leak checker is told about exactly those
// allocations, so that it still reports every other leak of the design and expert hosts; and,
// as the project's scripts/lsan.supp, about fontconfig's caches.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:classes::detail::TablesOf\n"
         "leak:classes::detail::PublishedTablesOf\n"
         "leak:libfontconfig.so\n";
}
