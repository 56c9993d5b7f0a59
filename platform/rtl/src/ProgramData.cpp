// Where a program's own files go when its folder cannot be written.
#include <rtl/ProgramData.h>

#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether a new file can be made in the folder: tried, not asked (a check of the folder's
// permission bits says yes to the superuser even where the file system refuses).
bool CanMakeFileIn(const std::string& folder) {
  const std::string probe = ToSystemPath(IncludeTrailingBackslash(folder)) + ".write-probe-" + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

std::string ProgramDataFolder(const std::string& programFolder, const std::string& programName) {
  if (!programFolder.empty() && DirectoryExists(programFolder) && CanMakeFileIn(programFolder))
    return IncludeTrailingBackslash(programFolder);
  const std::string folder = GetSettingsRoot() + "/programs/" + programName;
  ForceDirectories(folder);
  return folder + "/";
}

std::string ProgramDataFile(const std::string& programFolder, const std::string& programName,
                            const std::string& fileName) {
  const std::string folder = ProgramDataFolder(programFolder, programName);
  const std::string file = folder + fileName;
  const std::string beside = IncludeTrailingBackslash(programFolder) + fileName;
  if (folder != IncludeTrailingBackslash(programFolder) && !FileExists(file) && FileExists(beside))
    CopyFile(beside, file, true);
  return file;
}
