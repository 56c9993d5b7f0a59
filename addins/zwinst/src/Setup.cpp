#include <zwinst/Setup.h>

#include <rtl/Exceptions.h>
#include <rtl/FolderHandle.h>
#include <rtl/Paths.h>
#include <rtl/Registry.h>
#include <rtl/Strings.h>
#include <win/System.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kCaption = "Wendrith";
const char* const kIdeName = "Lumbrel";
const char* const kValueName = "Tarvish";

std::string IdeNameAndVersion(const TSetupTarget& t) { return std::string(kIdeName) + " " + t.Version; }

bool IsAbsoluteFolder(const std::string& dir) {
  if (dir.empty()) return false;
  if (dir[0] == '/' || dir[0] == '\\') return true;
  return dir.size() >= 3 && dir[1] == ':' && (dir[2] == '\\' || dir[2] == '/') &&
         ((dir[0] >= 'A' && dir[0] <= 'Z') || (dir[0] >= 'a' && dir[0] <= 'z'));
}

// Copies source over target without ever writing into target itself: the bytes go to a new
// file under an unpredictable temporary name in the target's folder (made with
// O_EXCL|O_NOFOLLOW, so no link planted there is written through), which is then renamed
// over it: a running host that has the old library mapped keeps its copy, and a link in
// target's place is replaced itself. The target's folder is reached from its parent without
// following a link; a link there is refused (ELOOP, its name in linkPart). A half-written
// temporary file is removed. Returns 0 or the system's error code.
int CopyReplacing(const std::string& source, const std::string& target, std::string& linkPart) {
  const std::string src = ToSystemPath(source);
  const std::filesystem::path dst = ToSystemPath(target);
  const std::string name = dst.filename().string();
  const std::filesystem::path folderPath = dst.parent_path();
  TFolderHandle parent = TFolderHandle::Open(folderPath.has_parent_path() ? folderPath.parent_path().string() : ".");
  if (!parent.IsOpen()) return errno;
  TFolderHandle folder = parent.Child(folderPath.filename().string(), false);
  if (!folder.IsOpen()) {
    if (errno == ELOOP) linkPart = folderPath.filename().string();
    return errno;
  }
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  std::string temp;
  int out = folder.CreateTemporary(name + ".zwinst", temp, 0755);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return e;
  }
  int error = 0;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      done += w;
    }
    if (error) break;
  }
  ::close(in);
  if (::close(out) != 0 && !error) error = errno;
  if (!error && !folder.Replace(temp, name)) error = errno;
  if (error) folder.Remove(temp);
  return error;
}

void CopyOne(const std::string& sourceFolder, const std::string& name, const std::string& targetFolder) {
  std::string source = IncludeTrailingBackslash(sourceFolder) + name;
  struct stat st {};
  if (::stat(ToSystemPath(source).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw Exception("Cannot find file \"" + source + "\". Installation aborted.");
  std::string target = targetFolder + name;
  std::string linkPart;
  if (int error = CopyReplacing(source, target, linkPart))
    throw Exception("Error " + IntToStr(error) + " creating " + target +
                    (linkPart.empty() ? std::string() : " (the folder " + linkPart + " is a link)"));
}

// Deletes a file; one that is already gone counts as deleted.
void DeleteOne(const std::string& fileName) {
  if (::unlink(ToSystemPath(fileName).c_str()) != 0 && errno != ENOENT) {
    int error = errno;
    throw Exception("Error " + IntToStr(error) + " deleting " + fileName);
  }
}

}  // namespace

TSetupTarget SetupTargetFor(int ideVersion) {
  if (ideVersion == 2) return {"2.0", "tarvish2.so", "zw2read.txt"};
  return {"3.0", "tarvish3.so", "zw3read.txt"};
}

std::string SetupMachineKey(const TSetupTarget& t) { return "\\SOFTWARE\\Tevanne\\Lumbrel\\" + t.Version; }
std::string SetupExpertsKey(const TSetupTarget& t) { return SetupMachineKey(t) + "\\Experts"; }

std::string SetupTargetFolder(const TSetupTarget& t) {
  std::string refusal = "Wendrith requires " + std::string(kIdeName) + " version " + t.Version;
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(SetupMachineKey(t))) throw Exception(refusal);
  std::string root = reg.ValueExists("RootDir") ? reg.ReadString("RootDir") : std::string();
  // An empty or relative RootDir would make the target a "BIN" folder wherever the program
  // happens to run: refuse it like a missing installation.
  if (!IsAbsoluteFolder(root)) throw Exception(refusal);
  return IncludeTrailingBackslash(root) + "BIN/";
}

bool RunInstaller(const TSetupTarget& t, const std::string& sourceFolder) {
  if (MessageBox(nullptr, ("Wendrith for " + IdeNameAndVersion(t) + " will be installed on your machine. Continue?").c_str(),
                 kCaption, MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
    return false;
  std::string folder = SetupTargetFolder(t);
  CopyOne(sourceFolder, t.LibraryName, folder);
  CopyOne(sourceFolder, t.ReadMeName, folder);
  TRegistry reg;
  if (!reg.OpenKey(SetupExpertsKey(t), true)) throw Exception("Unable to create key: " + SetupExpertsKey(t));
  reg.WriteString(kValueName, folder + t.LibraryName);
  MessageBox(nullptr,
             ("Installation completed successfully. Wendrith will appear under the Search menu the next time " +
              std::string(kIdeName) + " is started.").c_str(),
             kCaption, MB_ICONINFORMATION | MB_OK | MB_SETFOREGROUND);
  return true;
}

bool RunUninstaller(const TSetupTarget& t) {
  if (MessageBox(nullptr, ("Wendrith for " + IdeNameAndVersion(t) + " will be removed from your machine. Continue?").c_str(),
                 kCaption, MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
    return false;
  std::string folder = SetupTargetFolder(t);
  TRegistry reg;
  if (!reg.OpenKey(SetupExpertsKey(t), false)) throw Exception("Unable to find key: " + SetupExpertsKey(t));
  // A value or file that is already gone counts as removed; any other failure is reported
  // (after the remaining steps ran, so as much as possible is removed).
  if (reg.ValueExists(kValueName) && !reg.DeleteValue(kValueName))
    throw Exception("Unable to delete the value " + std::string(kValueName) + " of " + SetupExpertsKey(t));
  std::string firstError;
  for (const std::string& name : {t.LibraryName, t.ReadMeName}) {
    try {
      DeleteOne(folder + name);
    } catch (Exception& e) {
      if (firstError.empty()) firstError = e.GetMessage();
    }
  }
  if (!firstError.empty()) throw Exception(firstError);
  MessageBox(nullptr, "Wendrith was removed successfully.", kCaption, MB_ICONINFORMATION | MB_OK | MB_SETFOREGROUND);
  return true;
}
