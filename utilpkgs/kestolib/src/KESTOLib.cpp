// Small file utilities: path completion, block copy, busy wait, system folders.
#include <kestolib/KESTOLib.h>

#include <rtl/Clock.h>
#include <rtl/Exceptions.h>
#include <rtl/SettingsRoot.h>
#include <rtl/TextFile.h>

namespace KESTOLib {

std::string SetPath(const std::string& dir) {
  if (dir.empty() || dir.back() == '\\') return dir;
  return dir + "\\";
}

void CopyFile(const std::string& source, const std::string& target) {
  TBinaryFile in(source);
  in.Reset(1, true);
  TBinaryFile out(target);
  out.Rewrite(1);
  char buffer[8192];
  for (;;) {
    Integer got = 0;
    in.BlockRead(buffer, sizeof buffer, &got);
    if (got == 0) break;
    Integer written = 0;
    out.BlockWrite(buffer, got, &written);
    if (written < got) break;
  }
  out.Close();
  in.Close();
}

void Sleep(int ms) {
  if (ms <= 0) return;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < static_cast<DWORD>(ms)) {
  }
}

std::string ombeGetWindowsDirectory() {
  try {
    return GetWindowsDirectory();
  } catch (const Exception&) {
    return {};
  }
}

std::string ombeGetSystemDirectory() {
  std::string windows = ombeGetWindowsDirectory();
  return windows.empty() ? std::string() : windows + "/system32";
}

}  // namespace KESTOLib
