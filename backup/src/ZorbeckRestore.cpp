// TZorbeck: the restore run. Every record is checked before it is used: unknown tags and
// records out of order end the run with 3, short reads with 5, blocks whose data does not
// unpack or check with 6; block sizes above 4096 bytes are bad records (3). Restored paths
// stay inside their target (see TargetPath).
#include <backup/Zorbeck.h>

#include <backup/ArchiveFormat.h>
#include <backup/BackupPack.h>
#include <backup/BackupUtil.h>
#include <rtl/CodePage.h>
#include <rtl/DateTime.h>
#include <rtl/Exceptions.h>
#include <rtl/Files.h>
#include <rtl/MessagePump.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <rtl/SysErrors.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ZorbeckRun.h"

using namespace backup;
using backup::detail::IsSeparator;
using backup::detail::WithFinalSeparator;

namespace {
std::string Stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

// The attributes a file reads back with when none were stored for it: archive, and hidden for
// a name with a leading dot.
Integer NewFileAttributes(const std::string& path) {
  const std::string name = ExtractFileName(path);
  return faArchive | (name.size() > 1 && name[0] == '.' ? faHidden : 0);
}
}  // namespace

Byte TZorbeck::RunRestore() {
  TLongRun guard(this, [this] { CancelRun(); });
  if (!guard.Started()) return zrCancelled;
  cancel_ = false;
  bytesTotal_ = bytesDone_ = bytesStored_ = blockCount_ = 0;
  diskNo_ = 1;
  answer_ = Yes;
  RunState run;
  run.isBackup = false;
  run.lastPercent = 999;
  run.start = Now();
  run_ = &run;
  Byte result = zrDone;
  // Every ending: a restored file not yet at its end of file is thrown away (its temporary
  // goes; the file under its name was never touched), the disk file is closed, the cipher is
  // freed and the log closed.
  auto finish = [&] {
    run.out.reset();
    run.fileOpen = false;
    if (run.disk) {
      try {
        run.disk->Close();
      } catch (...) {
      }
      run.disk.reset();
    }
    run.cipher.reset();
    if (run.logStarted) {
      LogLine(useLogFile_, logFileName_, "");
      LogLine(useLogFile_, logFileName_, "   Restore ended " + DateTimeToStr(Now()));
      LogLine(useLogFile_, logFileName_, Stars(55));
    }
    run_ = nullptr;
  };
  try {
    PrepareCipher(run);
    StartLog(useLogFile_, logFileName_);
    run.logStarted = true;
    LogLine(useLogFile_, logFileName_, Stars(48));
    LogLine(useLogFile_, logFileName_, "    Restore started " + DateTimeToStr(Now()));
    LogLine(useLogFile_, logFileName_, "");
    result = Restore(run);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return cancel_ ? zrCancelled : result;
}

Byte TZorbeck::Restore(RunState& run) {
  restoreTo_ = WithFinalSeparator(restoreTo_);
  backupOn_ = WithFinalSeparator(backupOn_);
  if (!redirectRestore_ || restoreTo_.empty()) restoreTo_ = backupOn_;
  char letter = backupOn_.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(backupOn_[0])));
  driveType_ = letter == 'A' || letter == 'B' ? DISK : FIXED;
  if (redirectRestore_) {
    int separators = 0;
    for (char c : restoreTo_) separators += IsSeparator(c);
    run.depth = separators - 1;
    run.guarded = true;
    run.guardedRoot = restoreTo_;
  }
  Byte result = zrDone;
  while (!cancel_ && !run.endRead && result == zrDone) {
    const std::string name = backupOn_ + DiskFileName(archiveBaseName_, diskNo_);
    if (driveType_ == DISK) {
      for (int asks = 0; !FileExists(name) && !cancel_;) {
        if (++asks > backup::detail::DiskAskLimit) throw EInOutError("Disk file not found: " + name, 2);
        AskForDisk();
      }
      if (cancel_) break;
    }
    run.disk = std::make_unique<TBufferedFile>(name);
    run.disk->OpenRead();
    result = RestoreDisk(run, *run.disk);
    run.disk->Close();
    run.disk.reset();
    ++diskNo_;
  }
  return result;
}

Byte TZorbeck::RestoreDisk(RunState& run, TBufferedFile& disk) {
  std::uint8_t body[ArchiveHeaderSize];
  for (;;) {
    std::uint8_t tagBytes[2];
    unsigned got = disk.Read(tagBytes, 2);
    if (got == 0) return zrDone;
    if (got < 2) return zrShortRead;
    const std::uint16_t tag = GetU16(tagBytes);
    if (tag > LastRecordTag) return zrBadRecord;
    switch (tag) {
      case tagArchiveHeader:
        if (disk.Read(body, ArchiveHeaderSize) < ArchiveHeaderSize) return zrShortRead;
        bytesTotal_ = GetU32(body + 89);
        run.headerSeen = true;
        break;
      case tagShortFileHeader:
      case tagFileHeader: {
        // A file header while a file is still open lacks its end-of-file record.
        if (!run.headerSeen || run.fileOpen) return zrBadRecord;
        const unsigned size = tag == tagFileHeader ? FileHeaderSize : ShortStringSize;
        if (disk.Read(body, size) < size) return zrShortRead;
        std::string path;
        if (!GetShortString(body, path) || path.empty()) return zrBadRecord;
        const bool full = tag == tagFileHeader;
        OpenRestoredFile(run, path, full, full ? body[81] : 0, full ? GetU32(body + 82) : 0);
        if (cancel_) return zrDone;
        break;
      }
      case tagDataBlock: {
        if (!run.fileOpen && !run.skipped) return zrBadRecord;
        Byte r = ReadBlock(run, disk);
        if (r != zrDone) return r;
        if (cancel_) return zrDone;  // cancelled while the block's progress let messages run
        break;
      }
      case tagEndOfFile:
        if (!run.fileOpen && !run.skipped) return zrBadRecord;
        if (!run.skipped) {
          // Every block of the file checked: it goes in place now, by a rename, so that a
          // kill or a failure leaves the name with the old file or the new one, whole. The
          // restore does not wait for the disk before each rename: over a tree of thousands of
          // files that wait made it some 25 times slower. A new name is never taken from a
          // file that appeared meanwhile.
          if (run.fullHeader) run.out->File().SetDate(static_cast<Integer>(run.time));
          run.out->Commit(backup::detail::TStagedFile::TSync::None, !run.replaced);
          run.out.reset();
          run.fileOpen = false;
          if (run.fullHeader) {
            const Integer attr = run.attr & (faReadOnly | faHidden | faSysFile | faArchive);
            // A file this run created already reads back with the attributes a new file has.
            if (run.replaced || attr != NewFileAttributes(run.outPath)) FileSetAttr(run.outPath, attr);
          }
        }
        run.fileOpen = false;
        run.skipped = false;
        break;
      case tagEndOfArchive:
        if (!run.headerSeen) return zrBadRecord;
        run.endRead = true;
        Fire(OnReady);
        break;
      case tagListEntry:
        if (disk.Read(body, ShortStringSize) < ShortStringSize) return zrShortRead;
        break;
    }
  }
}

Byte TZorbeck::ReadBlock(RunState& run, TBufferedFile& disk) {
  std::uint8_t raw[BlockHeaderSize];
  if (disk.Read(raw, BlockHeaderSize) < BlockHeaderSize) return zrShortRead;
  const TBlockHeader h = GetBlockHeader(raw);
  const bool packed = h.Packed == 1;
  // Sizes the writer never produces would not fit the buffers' meaning: bad record.
  if (h.Unpacked == 0 || h.Unpacked > BlockDataMax || h.Stored > BlockDataMax) return zrBadRecord;
  if (!packed && h.Stored != h.Unpacked) return zrBadRecord;
  const bool encrypted = run.cipherReady;
  const unsigned length = BlockDataLength(h.Stored, encrypted);
  // The block is looked at where the archive's buffer holds it: deciphered into A, unpacked
  // into B, checked and written from wherever its plain bytes are.
  const std::uint8_t* data = nullptr;
  if (disk.ReadInPlace(data, length) < length) return zrShortRead;
  if (encrypted) {
    std::uint8_t* a = bufferA_.data();
    run.cipher->InputBuffer = data;
    run.cipher->OutputBuffer = a;
    run.cipher->SetInputLength(static_cast<Word>(length));
    run.cipher->DecryptInput(true);
    data = a;
  }
  if (packed) {
    std::uint8_t* b = bufferB_.data();
    std::uint16_t unpacked = 0;
    if (!packer_->UnpackBlock(data, h.Stored, b, h.Unpacked, unpacked) || unpacked != h.Unpacked)
      return zrCheckMismatch;
    data = b;
  }
  if (UpdateCrc32(data, h.Unpacked) != h.Check) return zrCheckMismatch;
  if (!run.skipped) run.out->File().Write(data, h.Unpacked);
  Progress(run, h.Unpacked, true);
  ++blockCount_;
  return zrDone;
}

// Where an archived path is restored. Paths with a ".." part are refused everywhere: an
// archive must not reach out of the place its paths name. Without redirection the path is
// used as archived. With redirection the first `depth` folders of the archived path give way
// to RestoreTo; a path with too few folders keeps only its name, and with a RestoreTo at a
// drive's root (depth 0) the archived drive and root are dropped; so every redirected file
// lands inside RestoreTo.
bool TZorbeck::TargetPath(const std::string& archivedPath, std::string& target) const {
  if (archivedPath.empty() || IsSeparator(archivedPath.back())) return false;
  std::size_t partStart = 0;
  for (std::size_t i = 0; i <= archivedPath.size(); ++i) {
    if (i == archivedPath.size() || IsSeparator(archivedPath[i])) {
      if (archivedPath.compare(partStart, i - partStart, "..") == 0 && i - partStart == 2) return false;
      partStart = i + 1;
    }
  }
  if (!redirectRestore_) {
    target = archivedPath;
    return true;
  }
  std::string rest;
  const int d = run_ ? run_->depth : 0;
  int seen = 0;
  std::size_t cut = std::string::npos;
  if (d >= 1) {
    for (std::size_t i = 0; i < archivedPath.size(); ++i)
      if (IsSeparator(archivedPath[i]) && ++seen == d) {
        cut = i;
        break;
      }
  }
  if (cut != std::string::npos) {
    rest = archivedPath.substr(cut + 1);
  } else if (d >= 1) {
    rest = archivedPath.substr(archivedPath.find_last_of("\\/") == std::string::npos
                                   ? 0
                                   : archivedPath.find_last_of("\\/") + 1);
  } else {
    rest = archivedPath;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) rest.erase(0, 2);
  }
  while (!rest.empty() && IsSeparator(rest.front())) rest.erase(0, 1);
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) return false;
  if (rest.empty()) return false;
  target = restoreTo_ + rest;
  return true;
}

// The listing of a folder restored into, made the first time the folder is seen; null when
// the folder cannot be listed (it does not exist). While a restore runs it is taken to be the only writer of the
// folders it restores into (as any unpacker is); what others do meanwhile it still finds
// when it creates a name as spelt that exists after all.
TZorbeck::RunState::KnownFolder* TZorbeck::RunState::ListFolder(const std::string& folder) {
  auto it = knownFolders.find(folder);
  if (it != knownFolders.end()) return &it->second;
  const std::string system = ToSystemPath(folder.empty() ? std::string(".") : folder);
  std::error_code ec;
  std::filesystem::directory_iterator entries(system, ec);
  if (ec) return nullptr;
  RunState::KnownFolder known;
  std::vector<std::string> temporaries;
  for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
    const std::string name = entries->path().filename().string();
    if (backup::detail::IsTemporaryName(name, backup::detail::RestoreTag)) temporaries.push_back(name);
    else known.names.insert(AnsiUpperCase(FromSystemPath(name)));
  }
  if (ec) return nullptr;
  // Files a killed restore left half written go; those of a restore still running stay.
  if (!temporaries.empty()) {
    const TFolderHandle handle = TFolderHandle::Open(system);
    for (const auto& name : temporaries)
      if (!handle.IsOpen() || !backup::detail::RemoveStaleTemporary(handle, name))
        known.names.insert(AnsiUpperCase(FromSystemPath(name)));
  }
  // The folder is reached as spelt here (its parts matched without regard to case); a name
  // that does not survive the trip through the ANSI code page is not used.
  const std::string spelt = FromSystemPath(system);
  if (AnsiToUtf8(spelt) == system) known.spelt = WithFinalSeparator(spelt);
  return &knownFolders.emplace(folder, std::move(known)).first->second;
}

namespace {
// A folder's parent folder (with its final separator) and its own name; false at a root.
bool SplitFolder(const std::string& folder, std::string& parent, std::string& name) {
  const std::string child = ExcludeTrailingBackslash(folder);
  if (child.empty() || child == folder) return false;
  parent = ExtractFilePath(child);
  name = ExtractFileName(child);
  return !parent.empty() && !name.empty() && name != "." && name != "..";
}
}  // namespace

// True when a folder above this one is known and does not hold the next name down: then the
// folder and those between exist under no spelling and are made without looking for them.
bool TZorbeck::RunState::IsNewFolder(const std::string& folder) const {
  std::string child = folder, parent, name;
  while (SplitFolder(child, parent, name)) {
    auto up = knownFolders.find(parent);
    if (up != knownFolders.end()) return !up->second.spelt.empty() && !up->second.names.count(AnsiUpperCase(name));
    child = parent;
  }
  return false;
}

TZorbeck::RunState::KnownFolder* TZorbeck::RunState::FolderFor(const std::string& folder) {
  auto it = knownFolders.find(folder);
  if (it != knownFolders.end()) return &it->second;
  if (IsNewFolder(folder)) return MakeFolder(folder);
  if (KnownFolder* known = ListFolder(folder)) return known;
  return MakeFolder(folder);
}

TFolderHandle* TZorbeck::RunState::PlainFolder(const std::string& spelt) {
  if (plainFolderKey != spelt || !plainFolder.IsOpen()) {
    plainFolder = TFolderHandle::Open(AnsiToUtf8(spelt));
    plainFolderKey = spelt;
  }
  return plainFolder.IsOpen() ? &plainFolder : nullptr;
}

TZorbeck::RunState::KnownFolder* TZorbeck::RunState::MakeFolder(const std::string& folder) {
  std::string parent, name;
  if (!SplitFolder(folder, parent, name)) return nullptr;
  KnownFolder* up = nullptr;
  auto it = knownFolders.find(parent);
  if (it != knownFolders.end()) up = &it->second;
  else if (IsNewFolder(parent) || !(up = ListFolder(parent))) up = MakeFolder(parent);
  const std::string key = AnsiUpperCase(name);
  if (!up || up->spelt.empty() || up->names.count(key)) return nullptr;
  const std::string spelt = up->spelt + name;
  if (guarded && folder.size() > guardedRoot.size() && folder.compare(0, guardedRoot.size(), guardedRoot) == 0) {
    std::string linkPart;
    if (!GuardedFolder(folder, true, linkPart)) return nullptr;
  } else {
    std::error_code ec;
    if (!std::filesystem::create_directory(AnsiToUtf8(spelt), ec)) return nullptr;
  }
  up->names.insert(key);
  return &knownFolders.emplace(folder, KnownFolder{WithFinalSeparator(spelt), {}}).first->second;
}

TFolderHandle* TZorbeck::RunState::GuardedFolder(const std::string& folder, bool create, std::string& linkPart) {
  if (folder.compare(0, guardedRoot.size(), guardedRoot) != 0) return nullptr;
  if (chain.empty()) {
    // RestoreTo itself is the user's choice: made when missing, reached as named.
    if (create) ForceDirectories(guardedRoot);
    TFolderHandle root = TFolderHandle::Open(ToSystemPath(guardedRoot));
    if (!root.IsOpen()) return nullptr;
    chain.emplace_back(AnsiUpperCase(guardedRoot), std::move(root));
  }
  std::size_t level = 0;
  for (std::size_t start = guardedRoot.size(); start < folder.size();) {
    std::size_t end = start;
    while (end < folder.size() && !IsSeparator(folder[end])) ++end;
    const std::string part = folder.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    ++level;
    const std::string key = AnsiUpperCase(folder.substr(0, end));
    if (chain.size() > level && chain[level].first == key) continue;
    chain.resize(level);
    // The part as its folder spells it (matched without regard to case), reached from the
    // open folder above it without following a link.
    const std::string system = ToSystemPath(folder.substr(0, end));
    TFolderHandle next = chain[level - 1].second.Child(system.substr(system.find_last_of('/') + 1), create);
    if (!next.IsOpen()) {
      if (errno == ELOOP) linkPart = folder.substr(0, end);
      chain.resize(level);
      return nullptr;
    }
    chain.emplace_back(key, std::move(next));
  }
  chain.resize(level + 1);
  return &chain[level].second;
}

Byte TZorbeck::OpenRestoredFile(RunState& run, const std::string& archivedPath, bool fullHeader, Byte attr,
                                std::uint32_t time) {
  fileAtWork_ = archivedPath;
  Fire(OnNextFile);
  run.skipped = false;
  if (selectiveRestore_) {
    bool listed = false;
    for (Integer i = 0; i < filesInArchive_->GetCount() && !listed; ++i)
      listed = AnsiSameText(filesInArchive_->Get(i), archivedPath);
    if (!listed) run.skipped = true;
  }
  std::string target;
  if (!run.skipped && !TargetPath(archivedPath, target)) run.skipped = true;
  if (!run.skipped && run.written.count(AnsiUpperCase(target))) {
    // Two entries of the archive for one name (a name cut to the archive's 80 characters, or
    // two spellings of one name): the first stays, the second is not written over it.
    LogLine(useLogFile_, logFileName_, "skipped " + archivedPath + ": restored already from another entry");
    AskUser(0,
            "The archive holds more than one file named " + target +
                " (a longer name cut to 80 characters, or the name spelt in another case): the first was "
                "restored, the next is left out.",
            PromptStyle::Warning, pbOK);
    run.skipped = true;
    return zrDone;
  }
  const std::string folder = run.skipped ? std::string() : ExtractFilePath(target);
  const std::string name = ExtractFileName(target);
  const std::string key = AnsiUpperCase(name);
  auto startFile = [&](std::unique_ptr<backup::detail::TStagedFile> out, bool replaced) {
    auto known = run.knownFolders.find(folder);
    if (known != run.knownFolders.end()) known->second.names.insert(key);
    run.out = std::move(out);
    LogLine(useLogFile_, logFileName_, "restore " + archivedPath);
    run.fileOpen = true;
    run.outPath = target;
    run.written.insert(AnsiUpperCase(target));
    run.replaced = replaced;
    run.fullHeader = fullHeader;
    run.attr = attr;
    run.time = time;
  };
  // A name its folder does not hold under any spelling is written as spelt, without the
  // search of the folder that finding a file by name costs (once per file, that search would
  // cost time in proportion to the folder).
  if (!run.skipped) {
    const RunState::KnownFolder* known = run.FolderFor(folder);
    if (known && !known->spelt.empty() && !known->names.count(key)) {
      const TFolderHandle* handle = nullptr;
      std::string linkPart;
      if (run.guarded) handle = run.GuardedFolder(folder, false, linkPart);
      else handle = run.PlainFolder(known->spelt);
      if (handle) {
        run.lastFolder = folder;
        startFile(std::make_unique<backup::detail::TStagedFile>(*handle, AnsiToUtf8(name), target,
                                                                backup::detail::RestoreTag),
                  false);
        return zrDone;
      }
    }
  }
  if (run.skipped) {
    LogLine(useLogFile_, logFileName_, "skipped " + archivedPath);
    return zrDone;
  }
  // The file's folder as a handle, made first when missing: inside RestoreTo reached from
  // RestoreTo without following links; a restore to the archived places opens it by name.
  TFolderHandle named;
  TFolderHandle* handle = nullptr;
  if (run.guarded) {
    std::string linkPart;
    handle = run.GuardedFolder(folder, true, linkPart);
    if (!handle && !linkPart.empty()) {
      // A link inside the target would take the file out of it: the file is left out, and
      // said so.
      LogLine(useLogFile_, logFileName_, "skipped " + archivedPath + ": " + linkPart + " is a link");
      AskUser(0, "The folder " + linkPart + " is a link; " + target + " was not restored.", PromptStyle::Warning, pbOK);
      run.skipped = true;
      return zrDone;
    }
  } else {
    if (folder != run.lastFolder && !run.knownFolders.count(folder)) ForceDirectories(folder);
    named = TFolderHandle::Open(ToSystemPath(folder));
    if (named.IsOpen()) handle = &named;
  }
  if (!handle) throw EInOutError("Cannot create " + target, static_cast<int>(rtl::detail::ErrnoToError(errno)));
  if (folder != run.lastFolder) {  // files of one folder follow each other
    if (!run.knownFolders.count(folder)) {
      // A folder made here is named in the listings of the folders above it.
      for (std::string child = ExcludeTrailingBackslash(folder);;) {
        const std::string parent = ExtractFilePath(child);
        if (parent.empty() || parent == child) break;
        auto known = run.knownFolders.find(parent);
        if (known != run.knownFolders.end()) known->second.names.insert(AnsiUpperCase(ExtractFileName(child)));
        const std::string up = ExcludeTrailingBackslash(parent);
        if (up == parent || up.empty()) break;
        child = up;
      }
    }
    run.lastFolder = folder;
  }
  // The name as the folder spells it (matched without regard to case), and what is there:
  // a link is never followed; overwriting replaces the link itself, and the prompt says so.
  const std::string system = ToSystemPath(target);
  const std::string systemName = system.substr(system.find_last_of('/') + 1);
  const TFolderHandle::TEntryKind kind = handle->Kind(systemName);
  const bool exists = kind == TFolderHandle::TEntryKind::File || kind == TFolderHandle::TEntryKind::Link;
  const bool linked = kind == TFolderHandle::TEntryKind::Link;
  if (exists) {
    if (fullHeader && restoreNewer_ && !linked) {
      run.skipped = static_cast<std::uint32_t>(GetFileDateTime(target)) >= time;
    } else if (!overwrite_ && answer_ != All) {
      if (OnOverwriteFile) {
        Fire(OnOverwriteFile);
        if (cancel_) return zrDone;
        if (answer_ == No) run.skipped = true;
      } else {
        const std::string what =
            linked ? target + " (a link to " + FromSystemPath(handle->LinkTarget(systemName)) +
                         "; the link is replaced, not the file it points at)"
                   : target;
        PromptButton answer = AskUser(3, what, PromptStyle::Confirmation, pbYes | pbNo | pbAll);
        if (answer == pbYes) answer_ = Yes;
        else if (answer == pbAll) answer_ = All;
        else run.skipped = true;
      }
    }
  }
  if (run.skipped) {
    LogLine(useLogFile_, logFileName_, "skipped " + archivedPath);
    return zrDone;
  }
  if (kind == TFolderHandle::TEntryKind::Folder || kind == TFolderHandle::TEntryKind::Other)
    throw EInOutError("Cannot create " + target + ": the name is taken by a folder or a device",
                      static_cast<int>(ERROR_ACCESS_DENIED));
  // Written beside the file (or link) it replaces, and renamed over it only once complete:
  // a read-only file is replaced as well, and keeps its permissions and owner.
  auto out = std::make_unique<backup::detail::TStagedFile>(*handle, systemName, target, backup::detail::RestoreTag);
  if (kind == TFolderHandle::TEntryKind::File) out->TakeOverModeOfExisting();
  startFile(std::move(out), exists);
  return zrDone;
}
