// Embedded resources: bitmaps, icons, cursors, string tables, version information, form
// files and raw data that a module (the program or a shared library) carries.
//
// A target's res/ folder is embedded at build time (collection_resources in CMake, the
// rescomp tool; docs/RESOURCES.md has the folder convention) into the ELF section
// ".collection_res" of the module. A loaded module registers its resources when it starts
// (and withdraws them when it is unloaded), so they are found through its module handle; the
// resources of a module file on disk are read by parsing that file's section table
// (LoadModuleResources), every offset checked against the file's size.
//
// A resource is found by module, type and name. Types and names are numbers (RT_BITMAP, 101)
// or upper-case names ("FORM", "TFORM1"); names are compared without regard to case, and
// "#123" means the number 123.
#pragma once
#include <rtl/Types.h>

#include <functional>
#include <string>

// A module: the program, a shared library, or a module file opened with LoadModuleResources.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
// A resource found in a module.
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = const void*;

constexpr DWORD RT_CURSOR = 1;
constexpr DWORD RT_BITMAP = 2;
constexpr DWORD RT_ICON = 3;
constexpr DWORD RT_MENU = 4;
constexpr DWORD RT_DIALOG = 5;
constexpr DWORD RT_STRING = 6;
constexpr DWORD RT_FONTDIR = 7;
constexpr DWORD RT_FONT = 8;
constexpr DWORD RT_ACCELERATOR = 9;
constexpr DWORD RT_RCDATA = 10;
constexpr DWORD RT_MESSAGETABLE = 11;
constexpr DWORD RT_GROUP_CURSOR = 12;
constexpr DWORD RT_GROUP_ICON = 14;
constexpr DWORD RT_VERSION = 16;

// A resource type or name: a number (1..65535) or a name.
struct TResName {
  TResName(DWORD id) : Id(id) {}
  TResName(int id) : Id(static_cast<DWORD>(id)) {}
  TResName(const char* name);
  TResName(const std::string& name);
  bool IsId() const { return Id != 0; }
  // "#123" for a number, else the name.
  std::string ToString() const;

  DWORD Id = 0;      // 0 for a named resource
  std::string Name;  // upper case
};

namespace rtl::detail {
// The module that contains an address (its load address), or nullptr.
HMODULE ModuleFromAddress(const void* address);
// Called by the code rescomp generates, when a module is loaded and unloaded.
void RegisterResourceBlob(const void* blob, std::size_t size);
void UnregisterResourceBlob(const void* blob);
// A string of `first`'s string table, else of the first registered module that has it.
std::string LoadStrAnyModule(HMODULE first, int id);
}  // namespace rtl::detail

// The handle of the module whose code uses it: each program and library gets its own.
static inline HMODULE CurrentModuleHandle() {
  return rtl::detail::ModuleFromAddress(reinterpret_cast<const void*>(&CurrentModuleHandle));
}
#define HInstance (CurrentModuleHandle())

// The main program's module.
HMODULE GetMainInstance();
// The file a module was loaded from (or opened as), as a file-system path.
std::string GetModuleFileName(HMODULE module);

// Opens the resources of a module file (a program or shared library) without loading it.
// Raises EFOpenError when the file cannot be read and EReadError when it is not an ELF file
// or its resource section is damaged; a file without resources gives a module with none.
HMODULE LoadModuleResources(const std::string& path);
// Releases a module opened by LoadModuleResources (others are left alone).
void FreeModuleResources(HMODULE module);

// nullptr when the module has no such resource.
HRSRC FindResource(HMODULE module, const TResName& name, const TResName& type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// The resource's bytes, valid while the module stays loaded (or opened).
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
inline const void* LockResource(HGLOBAL data) { return data; }

// Enumerations stop early when the callback returns false; they return false when the module
// has nothing to enumerate.
bool EnumResourceTypes(HMODULE module, const std::function<bool(const TResName& type)>& callback);
bool EnumResourceNames(HMODULE module, const TResName& type, const std::function<bool(const TResName& name)>& callback);

// Rebuilds the .ico (or, with cursor, the .cur) file of an icon or cursor resource from its
// group directory (RT_GROUP_ICON / RT_GROUP_CURSOR) and image resources (RT_ICON / RT_CURSOR).
// False when there is no such group or its parts are missing or damaged.
bool LoadIconResourceFile(HMODULE module, const TResName& name, bool cursor, std::string* file);

// A string of a module's string table, in Windows-1252; empty when there is none.
std::string LoadStr(HMODULE module, int id);
std::string LoadResString(HMODULE module, int id);
// A string of the calling module's string table, else of the first loaded module that has it.
static inline std::string LoadStr(int id) { return rtl::detail::LoadStrAnyModule(HInstance, id); }
// Copies a string into buffer (zero-terminated, cut to bufferMax - 1) and returns its length.
int LoadString(HMODULE module, unsigned id, char* buffer, int bufferMax);
