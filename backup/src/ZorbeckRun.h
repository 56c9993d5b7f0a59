// The state of one backup or restore run of TZorbeck, shared by its two source files.
#pragma once
#include <backup/BackupUtil.h>
#include <backup/Blowunit.h>
#include <backup/Zorbeck.h>
#include <rtl/FolderHandle.h>

#include "StagedFile.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct TZorbeck::RunState {
  bool isBackup = true;
  bool logStarted = false;
  TDateTime start = 0;
  unsigned lastPercent = 0;
  Int64 room = 0;                          // free space counted when this disk was started
  std::unique_ptr<TBufferedFile> disk;     // restore: the archive disk file being read
  std::unique_ptr<TBlowFish> cipher;       // while encryption is in effect
  bool cipherReady = false;
  // backup
  std::unique_ptr<backup::detail::TStagedFile> volume;  // the archive disk file being written
  // The files of a fixed destination the user agreed to clear: removed once the new archive
  // is in place, so that the previous one stays whole until then.
  std::vector<std::string> clearAfter;
  std::vector<std::string> refused;        // found, but their names do not fit the archive
  std::vector<bool> complete;              // per listed file: written to its end
  // restore
  bool headerSeen = false;
  bool endRead = false;
  bool fileOpen = false;
  bool skipped = false;
  // The restored file, written beside its target and put in place at its end of file, once
  // every block of it checked.
  std::unique_ptr<backup::detail::TStagedFile> out;
  std::string outPath;
  // A restore to the archived places keeps the folder it writes into open.
  std::string plainFolderKey;
  TFolderHandle plainFolder;
  std::string lastFolder;                  // the folder of the last restored file
  // The folders restored into, each listed once when first seen: the name the folder is
  // reached by as spelt (empty when that spelling does not reach it) and the names (upper
  // case) it holds, kept up to date with what the run creates there. A name not among them
  // is new under every spelling and needs no search of the folder.
  struct KnownFolder {
    std::string spelt;
    std::unordered_set<std::string> names;
  };
  std::unordered_map<std::string, KnownFolder> knownFolders;
  // The known folder of a restored file's folder (which ends in a separator): listed when it
  // exists, made (with the folders above it) when it exists under no spelling; null when it
  // is neither.
  KnownFolder* FolderFor(const std::string& folder);
  KnownFolder* ListFolder(const std::string& folder);
  KnownFolder* MakeFolder(const std::string& folder);
  bool IsNewFolder(const std::string& folder) const;
  // A redirected restore reaches the folders below RestoreTo from RestoreTo's own handle, one
  // level at a time without following links, so that no link inside the target takes a file
  // out of it (a folder that is a link is refused and named). It holds the handles of
  // RestoreTo and of the folders down to the last one written into (files of one folder
  // follow each other): opening a file costs one call relative to its folder, no more than
  // opening it by its full name. Keys are the folders' names as in target paths, upper case.
  bool guarded = false;
  std::string guardedRoot;  // RestoreTo as target paths start
  std::vector<std::pair<std::string, TFolderHandle>> chain;
  // The handle of folder (ending in a separator, inside RestoreTo), its folders made when
  // create is set; null when it cannot be reached, with linkPart naming a folder that is a
  // link.
  TFolderHandle* GuardedFolder(const std::string& folder, bool create, std::string& linkPart);
  // The folder spelt (as reached, Windows-1252, final separator) opened, kept for the files
  // after it; null when it cannot be opened.
  TFolderHandle* PlainFolder(const std::string& spelt);
  // The files this run has written (target paths, upper case). A later entry of the archive
  // with the same name under another spelling replaces one of them: the file is made anew
  // rather than cut to nothing, which on a file system that discards freed blocks waits for
  // the device (nothing of the earlier file is worth keeping).
  std::unordered_set<std::string> written;
  bool fullHeader = false;
  bool replaced = false;                   // the restored file replaced one that was there
  Byte attr = 0;
  std::uint32_t time = 0;
  int depth = 0;                           // folders of RestoreTo below its root
};

namespace backup::detail {
// How often a disk prompt is repeated for a folder or disk file that does not appear before
// the run gives up with an input-output error (a prompt answered without a user would
// otherwise ask for ever).
constexpr int DiskAskLimit = 20;
// The tags of the temporaries of archive disk files and of restored files.
inline const std::string VolumeTag = "partial";
inline const std::string RestoreTag = "restoring";
bool IsSeparator(char c);
std::string WithFinalSeparator(const std::string& folder);
// The archive disk file `file` does not fit on its disk.
[[noreturn]] void ThrowDiskFull(const std::string& file);
}  // namespace backup::detail
