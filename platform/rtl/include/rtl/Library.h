// Run-time loading of libraries by their platform names: LoadLibrary("TUTIL32.DLL") finds
// the project's own library that stands for that name and dlopens it; GetProcAddress finds
// an exported (extern "C") function in it.
//
// Name mapping: a platform name "NAME.DLL" (any case, with or without a folder) stands for
// the shared library "libname.so"; a few names map to a library of another name (the
// database engine "DBENG32.DLL" is the "db" layer). A name with a folder is looked for in
// that folder (mapped through ToSystemPath); a bare name in the folders of the library
// search path: the variable COLLECTION_LIBRARY_PATH (':'-separated) when it is set, else
// the program's folder and the folder of the run-time library itself.
#pragma once
#include <rtl/Resources.h>

#include <string>

// The module handle of the loaded library (the same handle its resources are found by),
// or nullptr when the library cannot be found or loaded. Loading the same library again
// gives the same handle.
HMODULE LoadLibrary(const std::string& name);
// The exported function of that name; nullptr when the module was not loaded through
// LoadLibrary or has no such export.
void* GetProcAddress(HMODULE module, const std::string& procName);
// Drops one load; the library is unloaded when the last one is dropped.
bool FreeLibrary(HMODULE module);
// The file that LoadLibrary(name) would load, as a file-system path; empty when none.
std::string FindLibraryFile(const std::string& name);
