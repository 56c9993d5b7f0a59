// The engine's registry key: HKEY_LOCAL_MACHINE\Software\Tevanne\Database Engine holds the
// engine's folder as DLLPATH, so that tools find the engine library ("Dbeng32.dll" in that
// folder, which the run-time library maps to this library) and read its version. It is
// written when the engine opens its first database under a settings root.
#include "EngineInternal.h"

#include <rtl/Exceptions.h>
#include <rtl/Paths.h>
#include <rtl/Registry.h>
#include <rtl/SettingsRoot.h>

#include <mutex>

namespace db::detail {

void PublishEngineLocation() {
  // Once per settings root (tests and tools may switch roots within one process).
  static std::mutex mutex;
  static std::string publishedFor;
  std::lock_guard<std::mutex> lock(mutex);
  std::string root = GetSettingsRoot();
  if (root == publishedFor) return;
  publishedFor = root;
  {
    std::string file = GetModuleFileNameOf(reinterpret_cast<const void*>(&PublishEngineLocation));
    if (file.empty()) return;
    std::string folder = FromSystemPath(file.substr(0, file.find_last_of('/')));
    try {
      TRegistry reg;
      reg.SetRootKey(HKEY_LOCAL_MACHINE);
      if (reg.OpenKey("Software\\Tevanne\\Database Engine", true)) {
        reg.WriteString("DLLPATH", folder);
        reg.CloseKey();
      }
    } catch (const Exception&) {
      // A settings store that cannot be written leaves the key out; nothing else needs it.
    }
  }
}

}  // namespace db::detail
