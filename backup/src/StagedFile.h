// A file written beside the name it is meant to have and put in place only when it is
// complete: the archive disk files of a backup and the files of a restore. Until Commit the
// file under the name (the previous archive, the user's file) stays as it was, whatever
// happens to the run: a full disk, a damaged archive, a wrong key or a kill.
//
// The temporary is "<name>.<tag>.<10 random characters>" in the same folder, and the writer
// holds an exclusive lock on it while it lives. A temporary whose lock is free belongs to a
// writer that was killed; RemoveStaleTemporary removes it.
#pragma once
#include <backup/BackupUtil.h>
#include <rtl/FolderHandle.h>

#include <memory>
#include <string>

namespace backup::detail {

class TStagedFile {
public:
  // Starts the file that will become `name` (a system name, UTF-8) in folder. displayName
  // (Windows-1252) is the file the messages name: the one the user knows, not the temporary.
  // Raises EInOutError when the temporary cannot be made.
  TStagedFile(const TFolderHandle& folder, const std::string& name, const std::string& displayName,
              const std::string& tag);
  // Removes the temporary unless it was committed.
  ~TStagedFile();
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;

  TBufferedFile& File() { return *file_; }
  const std::string& DisplayName() const { return displayName_; }
  // Gives the temporary the permission bits and (where allowed) the owner of the regular
  // file now under the name, so that replacing a file keeps who may use it.
  void TakeOverModeOfExisting();
  // How far Commit waits for the disk: not at all; for the data before the rename (fsync of
  // the file: a power cut then leaves the name with the old file or the new one, whole); and
  // for the rename as well (fsync of the folder: the new file is the one there for good).
  enum class TSync { None, Data, DataAndName };
  // Puts the file in place: flushes it, renames it over the name and closes it. With
  // keepExisting a name that appeared meanwhile is not replaced (error). Raises EInOutError
  // naming the file when any step fails; the temporary is then removed.
  void Commit(TSync sync, bool keepExisting);
  // Closes and removes the temporary.
  void Discard();

private:
  [[noreturn]] void Fail(const std::string& what, int error);
  TFolderHandle folder_;
  std::string name_, temp_, displayName_;
  std::unique_ptr<TBufferedFile> file_;
  bool done_ = false;
};

// True when `name` has the form of a temporary of `tag`: "<something>.<tag>.<10 characters>".
bool IsTemporaryName(const std::string& name, const std::string& tag);
// Removes the temporary `name` of folder when no live writer holds it; true when removed.
bool RemoveStaleTemporary(const TFolderHandle& folder, const std::string& name);
// Removes every stale temporary of tag in folder whose name starts with prefix.
void RemoveStaleTemporaries(const TFolderHandle& folder, const std::string& prefix, const std::string& tag);

}  // namespace backup::detail
