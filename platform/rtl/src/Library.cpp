// LoadLibrary, GetProcAddress and FreeLibrary over dlopen, with the platform's library
// names mapped to the project's libraries.
#include <rtl/Library.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Maps a library name to a shared object file, loads it and counts its users. The name is folded
// and looked for in one given folder or in the search folders; the file found is opened with
// dlopen and entered in g_loaded under its load address. Symbol look-up and release work only on
// modules in that table, under the same mutex. Each successful load needs its own FreeLibrary, and
// the last one closes the library.
struct Loaded {
  void* handle = nullptr;
  int count = 0;
};
std::mutex g_mutex;
std::map<HMODULE, Loaded> g_loaded;

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// "TUTIL32.DLL" -> "libtutil32.so"; "DBENG32.DLL" -> "libdb.so".
std::string SharedName(const std::string& baseName) {
  std::string base = LowerCase(baseName);
  std::string ext = LowerCase(ExtractFileExt(base));
  if (ext == ".dll" || ext == ".so") base.resize(base.size() - ext.size());
  static const std::map<std::string, std::string> kMapped = {{"dbeng32", "db"}};
  if (auto it = kMapped.find(base); it != kMapped.end()) base = it->second;
  return "lib" + base + ".so";
}

std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  // The variable replaces the default folders altogether, even when it is set but empty and the
  // list comes out empty.
  if (const char* env = std::getenv("COLLECTION_LIBRARY_PATH")) {
    std::string list = env;
    std::size_t start = 0;
    // Empty items are skipped: "/a::/b" gives two folders. After the last item start becomes size
    // + 1, which ends the loop.
    while (start <= list.size()) {
      std::size_t colon = list.find(':', start);
      if (colon == std::string::npos) colon = list.size();
      if (colon > start) folders.push_back(list.substr(start, colon - start));
      start = colon + 1;
    }
    return folders;
  }
  folders.push_back(FolderOf(GetProgramFileName()));
  // The address of a function defined here leads to the module that contains this code, whose
  // folder may differ from the program's.
  folders.push_back(FolderOf(GetModuleFileNameOf(reinterpret_cast<const void*>(&SharedName))));
  return folders;
}

}  // namespace

std::string FindLibraryFile(const std::string& name) {
  if (name.empty()) return {};
  std::string file = SharedName(ExtractFileName(name));
  std::string dir = ExtractFilePath(name);
  // A name with a folder is looked for there only, without falling back to the search folders.
  if (!dir.empty()) {
    std::string folder = ToSystemPath(ExcludeTrailingBackslash(dir));
    std::string path = folder + "/" + file;
    return IsFile(path) ? path : std::string();
  }
  for (const std::string& folder : SearchFolders()) {
    std::string path = folder + "/" + file;
    if (IsFile(path)) return path;
  }
  return {};
}

HMODULE LoadLibrary(const std::string& name) {
  std::string file = FindLibraryFile(name);
  if (file.empty()) return nullptr;
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  // The module handle is the library's load address, as ModuleFromAddress gives it.
  link_map* map = nullptr;
  HMODULE module = nullptr;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map)
    module = reinterpret_cast<HMODULE>(map->l_addr);
  // Null means failure to the caller, so a library whose load address reads as 0 can't be handed
  // out and is closed again.
  if (!module) {
    ::dlclose(handle);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  Loaded& l = g_loaded[module];
  // Each dlopen of a loaded library adds to the loader's count. Closing the extra handle leaves
  // one loader reference per entry: after two loads count is 2, and the second FreeLibrary makes
  // the one dlclose that matters.
  if (l.handle) ::dlclose(handle);  // the loader's own count is kept by ours
  else l.handle = handle;
  ++l.count;
  return module;
}

void* GetProcAddress(HMODULE module, const std::string& procName) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_loaded.find(module);
  if (it == g_loaded.end()) return nullptr;
  return ::dlsym(it->second.handle, procName.c_str());
}

bool FreeLibrary(HMODULE module) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_loaded.find(module);
  if (it == g_loaded.end()) return false;
  if (--it->second.count == 0) {
    ::dlclose(it->second.handle);
    g_loaded.erase(it);
  }
  return true;
}
