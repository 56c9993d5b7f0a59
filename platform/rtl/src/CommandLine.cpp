// The command line (ParamCount/ParamStr) and the paths of the program and its modules.
#include <rtl/Paths.h>

#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// Process-wide state guarded by lock; loaded tells an empty list that was already read from one
// not read yet.
struct CommandLine {
  std::mutex lock;
  bool loaded = false;
  std::vector<std::string> args;  // 1252, args[0] the program as started
};

// Constructed on the first call, so it is ready even for code that runs during static
// initialization.
CommandLine& Line() {
  static CommandLine line;
  return line;
}

// The arguments from /proc/self/cmdline: NUL-terminated UTF-8 strings.
void LoadFromProc(CommandLine& line) {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t p = 0;
  while (p < all.size()) {
    size_t end = all.find('\0', p);
    if (end == std::string::npos) end = all.size();
    // Two NULs in a row give an empty argument, so the indexes of later ones stay right.
    line.args.push_back(FromSystemPath(all.substr(p, end - p)));
    p = end + 1;
  }
  line.loaded = true;
}

std::vector<std::string> Args() {
  CommandLine& line = Line();
  std::lock_guard<std::mutex> guard(line.lock);
  if (!line.loaded) LoadFromProc(line);
  // A copy made under the lock, so the caller can read it while SetCommandLine replaces the list.
  return line.args;
}

}  // namespace

void SetCommandLine(int argc, char** argv) {
  CommandLine& line = Line();
  std::lock_guard<std::mutex> guard(line.lock);
  line.args.clear();
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) line.args.push_back(FromSystemPath(argv[i]));
  line.loaded = true;
}

int ParamCount() {
  auto args = Args();
  return args.empty() ? 0 : static_cast<int>(args.size()) - 1;
}

std::string ParamStr(int index) {
  // The path of the executable, and not args[0], which holds the name as started.
  if (index == 0) return GetProgramFileName();
  auto args = Args();
  if (index < 0 || static_cast<size_t>(index) >= args.size()) return {};
  return args[static_cast<size_t>(index)];
}

std::string GetProgramFileName() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink cuts a long path without an error and adds no NUL, so a completely filled buffer
    // may hold a cut path and is doubled for another try.
    if (static_cast<size_t>(n) < buffer.size()) return FromSystemPath(std::string(buffer.data(), static_cast<size_t>(n)));
    buffer.resize(buffer.size() * 2);
  }
}

std::string GetModuleFileNameOf(const void* address) {
  if (address == nullptr) return GetProgramFileName();
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') return {};
  std::string path = info.dli_fname;
  // A relative name is resolved against the current directory; if that fails it is returned still
  // relative.
  if (path[0] != '/') {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) path = resolved;
  }
  return FromSystemPath(path);
}
