// The font engine's fontconfig keeps its caches for the life of the process (the platform
// leaves the font engine alive at exit); the leak checker is told about exactly that library,
// so that it still reports every leak of the combos.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
