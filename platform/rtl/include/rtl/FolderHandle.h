// Writing inside a target folder without following the links already in it.
//
// A program that installs, unpacks or restores files into a folder must not be led out of it
// by a symbolic link placed there (target/README.TXT -> a file elsewhere, target/BIN -> /etc).
// TFolderHandle holds an open folder and reaches below it one level at a time relative to the
// open folder with O_NOFOLLOW, so a link among the folders is refused (and named), never passed
// through; new files are made with O_EXCL|O_NOFOLLOW; a file that replaces another is written
// under an unpredictable temporary name and renamed over it, which replaces a link of that name
// itself, never the file behind it. The folder given to Open may itself be a link: choosing it
// is the user's choice. Names here are system paths (UTF-8, '/'; see ToSystemPath); a name
// inside a folder is one plain part (no '/', not "." or "..").
//
// Each step is one system call relative to a folder already open, so a writer that keeps the
// handle of the folder it writes into pays no more than opening the file by its full name.
#pragma once
#include <functional>
#include <string>

class TFolderHandle {
public:
  enum class TEntryKind { None, File, Folder, Link, Other };

  TFolderHandle() = default;
  ~TFolderHandle();
  TFolderHandle(TFolderHandle&& other) noexcept;
  TFolderHandle& operator=(TFolderHandle&& other) noexcept;
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;

  // Opens a folder by its full name (links followed). Not open (errno set) when it cannot.
  static TFolderHandle Open(const std::string& systemPath);

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  // The folder `name` inside this one, made first when missing and create is set. Not open
  // when it cannot be: errno ELOOP when the name is a link, ENOTDIR when it is no folder.
  TFolderHandle Child(const std::string& name, bool create) const;
  // The folder at the relative path (parts separated by '/'; empty parts are skipped, ".."
  // refused with EACCES), one level at a time as Child does. On failure *failedPart gets the
  // part that could not be opened (a link, a file, a missing folder).
  TFolderHandle Walk(const std::string& relative, bool create, std::string* failedPart = nullptr) const;

  // What name is, links not followed.
  TEntryKind Kind(const std::string& name) const;
  // Where a link points (empty for no link).
  std::string LinkTarget(const std::string& name) const;

  // A new file (O_EXCL|O_NOFOLLOW, write-only); the descriptor or -1 (errno EEXIST when the
  // name exists in any form, a link included).
  int CreateNew(const std::string& name, int mode = 0666) const;
  // A new file named "<prefix>.<random>" that no one could have guessed or planted (a prefix
  // too long for a file name is cut); the descriptor (tempName gets the name) or -1.
  int CreateTemporary(const std::string& prefix, std::string& tempName, int mode = 0666) const;
  // Renames tempName over name: whatever name was (file or link) is replaced. False (errno)
  // when it cannot be.
  bool Replace(const std::string& tempName, const std::string& name) const;
  // Opens name for writing from an empty start: an existing file is truncated; a link is
  // removed and a new file made in its place, so the write never reaches what the link points
  // at. The descriptor or -1 (EISDIR for a folder).
  int OpenForOverwrite(const std::string& name, int mode = 0666) const;
  // Removes the file or link name (not a folder). False (errno) when it cannot.
  bool Remove(const std::string& name) const;

private:
  explicit TFolderHandle(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Leftovers of writers that were killed. A writer holds an exclusive advisory lock on the
// temporary it writes, and the lock goes with its process, so a temporary nobody holds is one
// whose writer is gone. RemoveIfUnlocked removes the regular file name of the open folder
// folderFd when no process holds its lock (links and other kinds stay); true when removed.
// RemoveUnlockedFiles does that for every name of the folder that isLeftover accepts.
bool RemoveIfUnlocked(int folderFd, const std::string& name);
void RemoveUnlockedFiles(int folderFd, const std::function<bool(const std::string&)>& isLeftover);
