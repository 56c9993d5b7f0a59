// Small file utilities: path completion, block copy, busy wait, system folders.
#include <kestolib/KESTOLib.h>

#include <rtl/Clock.h>
#include <rtl/Exceptions.h>
#include <rtl/SaveFile.h>
#include <rtl/SettingsRoot.h>
#include <rtl/TextFile.h>

namespace KESTOLib {

std::string SetPath(const std::string& dir) {
  if (dir.empty() || dir.back() == '\\') return dir;
  return dir + "\\";
}

// The copy is written beside the target and put in its place only when whole, so a full disk
// or a kill leaves the file that was there as it was; a write that cannot take every byte is
// a failure (the platform's code), not the end of the copy.
void CopyFile(const std::string& source, const std::string& target) {
  TBinaryFile in(source);
  in.Reset(1, true);
  try {
    TSaveStream out(target);
    char buffer[8192];
    for (;;) {
      Integer got = 0;
      in.BlockRead(buffer, sizeof buffer, &got);
      if (got == 0) break;
      out.WriteBuffer(buffer, got);
    }
    out.Commit();
  } catch (const ESaveError& e) {
    in.Close();
    throw EInOutError(e.GetMessage(), e.ErrorCode);
  }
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
