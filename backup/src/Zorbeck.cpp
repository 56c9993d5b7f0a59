// TZorbeck: properties, progress, prompts and the backup run.
#include <backup/Zorbeck.h>

#include <backup/ArchiveFormat.h>
#include <backup/BackupPack.h>
#include <backup/BackupUtil.h>
#include <classes/Published.h>
#include <rtl/DateTime.h>
#include <rtl/Exceptions.h>
#include <rtl/FileModes.h>
#include <rtl/Files.h>
#include <rtl/FindFile.h>
#include <rtl/MessagePump.h>
#include <rtl/Paths.h>
#include <rtl/ProgramData.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <rtl/SysErrors.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "ZorbeckRun.h"

using namespace backup;
using backup::detail::WithFinalSeparator;

IMPLEMENT_CLASS(TZorbeck) {
  Published<&TZorbeck::GetCompression, &TZorbeck::SetCompression>("Compression", true);
  Published<&TZorbeck::GetFileList, &TZorbeck::SetFileList>("FileList");
  Published<&TZorbeck::GetBackupOn, &TZorbeck::SetBackupOn>("BackupOn");
  Published<&TZorbeck::GetOverwrite, &TZorbeck::SetOverwrite>("Overwrite", false);
  Published<&TZorbeck::GetDescription, &TZorbeck::SetDescription>("Description");
  Published<&TZorbeck::GetPercent, &TZorbeck::SetPercent>("Percent", Word(0));
  Published<&TZorbeck::GetFileAtWork, &TZorbeck::SetFileAtWork>("FileAtWork");
  Published<&TZorbeck::GetLanguage, &TZorbeck::SetLanguage>("Language", Deutsch);
  Published<&TZorbeck::GetAnswer, &TZorbeck::SetAnswer>("Answer", Yes);
  Published<&TZorbeck::GetExternFileList, &TZorbeck::SetExternFileList>("ExternFileList", false);
  Published<&TZorbeck::GetFilesToBackup, &TZorbeck::SetFilesToBackup>("FilesToBackup");
  Published<&TZorbeck::GetFilesInArchive, &TZorbeck::SetFilesInArchive>("FilesInArchive");
  Published<&TZorbeck::GetArchiveBaseName, &TZorbeck::SetArchiveBaseName>("ArchiveBaseName");
  Published<&TZorbeck::GetSelectiveRestore, &TZorbeck::SetSelectiveRestore>("SelectiveRestore", false);
  Published<&TZorbeck::GetDiskNo, &TZorbeck::SetDiskNo>("DiskNo", Word(0));
  Published<&TZorbeck::GetRestoreTo, &TZorbeck::SetRestoreTo>("RestoreTo");
  Published<&TZorbeck::GetRestoreNewer, &TZorbeck::SetRestoreNewer>("RestoreNewer", false);
  Published<&TZorbeck::GetRedirectRestore, &TZorbeck::SetRedirectRestore>("RedirectRestore", false);
  Published<&TZorbeck::GetRemainingTime, &TZorbeck::SetRemainingTime>("RemainingTime").Type(TypeInfo_TDateTime());
  Published<&TZorbeck::GetDriveType>("DriveType", DISK);
  Published<&TZorbeck::GetFormatDisk, &TZorbeck::SetFormatDisk>("FormatDisk", false);
  Published<&TZorbeck::GetDiskCapacity, &TZorbeck::SetDiskCapacity>("DiskCapacity", CUNKNOWN);
  Published<&TZorbeck::GetUseLogFile, &TZorbeck::SetUseLogFile>("UseLogFile", NO_LOG);
  Published<&TZorbeck::GetLogFileName, &TZorbeck::SetLogFileName>("LogFileName");
  Published<&TZorbeck::GetBackupMode, &TZorbeck::SetBackupMode>("BackupMode", BM_Copy);
  Published<&TZorbeck::GetDeleteTargetDir, &TZorbeck::SetDeleteTargetDir>("DeleteTargetDir", true);
  Published<&TZorbeck::GetEncryption, &TZorbeck::SetEncryption>("Encryption", false);
  // The key stays out of form files.
  Published<&TZorbeck::GetEncryptionKey, &TZorbeck::SetEncryptionKey>("EncryptionKey").Stored(false);
  Published<&TZorbeck::GetStopAtMissingFile, &TZorbeck::SetStopAtMissingFile>("StopAtMissingFile", Continue);
  Published<&TZorbeck::OnPercent>("OnPercent");
  Published<&TZorbeck::OnReady>("OnReady");
  Published<&TZorbeck::OnNextFile>("OnNextFile");
  Published<&TZorbeck::OnNextDisk>("OnNextDisk");
  Published<&TZorbeck::OnOverwriteFile>("OnOverwriteFile");
  Published<&TZorbeck::OnStartFileScan>("OnStartFileScan");
  Published<&TZorbeck::OnEndFileScan>("OnEndFileScan");
  Published<&TZorbeck::OnNextDir>("OnNextDir");
  Published<&TZorbeck::OnFileFound>("OnFileFound");
  Published<&TZorbeck::OnStartFormat>("OnStartFormat");
}

namespace backup::detail {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A final separator in the style of the folder: '/' when it already uses '/', else '\'.
std::string WithFinalSeparator(const std::string& folder) {
  if (folder.empty() || IsSeparator(folder.back())) return folder;
  return folder + (folder.find('/') != std::string::npos ? "/" : "\\");
}

void ThrowDiskFull(const std::string& file) { throw EInOutError("Disk full: cannot write " + file, 101); }

}  // namespace backup::detail

namespace {

constexpr unsigned ReadBufferSize = 12289;
constexpr unsigned BlockRoomMargin = 4106;  // what a block record may need beyond its data
constexpr Integer ScanAttributes = faReadOnly | faHidden | faSysFile | faArchive;

std::string Stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

}  // namespace

TZorbeck::TZorbeck(TComponent* owner)
    : TComponent(owner),
      filesToBackup_(std::make_unique<TStringList>()),
      filesInArchive_(std::make_unique<TStringList>()),
      bufferB_(ReadBufferSize),
      bufferA_(PackOutputMax + 16),
      packer_(std::make_unique<TBlockPacker>()) {
  // Beside the program, or where its folder is read-only in its folder under the settings root.
  logFileName_ = ProgramDataFolder(ProgramFolder(), ChangeFileExt(ExtractFileName(GetProgramFileName()), "")) +
                 "ZORBECK.LOG";
}

TZorbeck::~TZorbeck() { WipeString(encryptionKey_); }

void TZorbeck::SetEncryptionKey(const std::string& v) {
  if (&v == &encryptionKey_) return;
  WipeString(encryptionKey_);
  encryptionKey_ = v;
}

void TZorbeck::SetFilesToBackup(TStringList* v) { filesToBackup_->Assign(v); }
void TZorbeck::SetFilesInArchive(TStringList* v) { filesInArchive_->Assign(v); }

void TZorbeck::Fire(const TNotifyEvent& event) {
  if (event) event(this);
}

PromptButton TZorbeck::AskUser(int kind, const std::string& parameter, PromptStyle style, unsigned buttons) {
  PromptRequest request;
  request.kind = kind;
  request.text = kind == 0 ? parameter : PromptText(language_, kind, parameter);
  request.style = style;
  request.buttons = buttons;
  return ShowPrompt(request);
}

void TZorbeck::AskForDisk() {
  if (OnNextDisk) {
    Fire(OnNextDisk);
    return;
  }
  int kind;
  if (run_ && run_->isBackup && formatDisk_ && driveType_ == DISK) kind = diskNo_ == 1 ? 7 : 6;
  else kind = diskNo_ == 1 ? 5 : 1;
  PromptButton answer = AskUser(kind, std::to_string(diskNo_), PromptStyle::Confirmation, pbOK | pbCancel);
  cancel_ = answer != pbOK;
}

void TZorbeck::Progress(RunState& run, unsigned n, bool restore) {
  bytesDone_ += n;
  unsigned percent = 100;  // a total of 0 (files grown since the scan) counts as all done
  if (bytesTotal_ > 0) {
    double exact = std::nearbyint(static_cast<double>(bytesDone_) * 100.0 / static_cast<double>(bytesTotal_));
    percent = exact > 100 ? 100 : static_cast<unsigned>(exact);
  }
  percent_ = static_cast<Word>(percent);
  if (percent == run.lastPercent) return;
  if (restore || OnPercent) {
    if (percent == 0) remainingTime_ = 1.0 / 24;
    else remainingTime_ = (Now() - run.start) * (100 - percent) / percent;
  }
  run.lastPercent = percent;
  Fire(OnPercent);
  // The application's messages run here, so that a Cancel button acts during the run.
  if (restore || OnPercent) ProcessPendingMessages();
}

bool TZorbeck::PrepareCipher(RunState& run) {
  if (!encryption_ || encryptionKey_.empty()) return false;
  run.cipher = std::make_unique<TBlowFish>(nullptr);
  run.cipher->SetKey(encryptionKey_);
  run.cipher->SetInputType(SourceByteArray);
  run.cipher->SetCipherMode(ECBMode);
  run.cipher->SetInputLength(0);
  run.cipher->InputBuffer = bufferA_.data();
  run.cipher->OutputBuffer = bufferB_.data();
  run.cipher->EncryptInput(false);  // prepares the key schedule once; a refused key raises here
  run.cipherReady = true;
  return true;
}

// ---- Backup -------------------------------------------------------------------------------

Byte TZorbeck::RunBackup() {
  // A run started while this component runs (from a handler, while the run lets messages
  // run) is refused; a form closing during the run ends it as CancelRun does.
  TLongRun guard(this, [this] { CancelRun(); });
  if (!guard.Started()) return zrCancelled;
  cancel_ = false;
  bytesTotal_ = bytesDone_ = bytesStored_ = blockCount_ = 0;
  diskNo_ = 0;
  filesInArchive_->Clear();
  RunState run;
  run.isBackup = true;
  run.lastPercent = 9999;
  run_ = &run;
  Byte result = zrDone;
  auto finish = [&] {
    run.cipher.reset();
    if (run.logStarted) {
      LogLine(useLogFile_, logFileName_, "");
      LogLine(useLogFile_, logFileName_, "Backup ended " + DateTimeToStr(Now()));
      LogLine(useLogFile_, logFileName_, Stars(56));
    }
    run_ = nullptr;
  };
  try {
    PrepareCipher(run);
    StartLog(useLogFile_, logFileName_);
    run.logStarted = true;
    std::string modes;
    if (encryption_) modes = compression_ ? "encrypted , compressed" : "encrypted ";
    else if (compression_) modes = "compressed";
    LogLine(useLogFile_, logFileName_, Stars(52));
    LogLine(useLogFile_, logFileName_, "Zorbeck started " + modes + " backup at " + DateTimeToStr(Now()));
    LogLine(useLogFile_, logFileName_, "");
    result = Backup(run);
  } catch (...) {
    // The disk file being written is no archive: its temporary goes, and what its name held
    // before stays.
    run.volume.reset();
    finish();
    throw;
  }
  finish();
  return result;
}

Byte TZorbeck::Backup(RunState& run) {
  backupOn_ = WithFinalSeparator(backupOn_);
  char letter = backupOn_.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(backupOn_[0])));
  driveType_ = letter == 'A' || letter == 'B' ? DISK : FIXED;
  Fire(OnStartFileScan);

  if (externFileList_) {
    TStringList entries;
    if (!FileExists(fileList_)) return zrNoFileList;
    try {
      entries.LoadFromFile(fileList_);
    } catch (const Exception&) {
      return zrNoFileList;
    }
    for (Integer i = 0; i < entries.GetCount(); ++i)
      if (!Trim(entries.Get(i)).empty()) Scan(entries.Get(i));
  } else {
    for (Integer i = 0; i < filesToBackup_->GetCount(); ++i) Scan(filesToBackup_->Get(i));
  }

  if (!run.refused.empty()) {
    std::string names;
    for (const auto& path : run.refused) {
      LogLine(useLogFile_, logFileName_, "not backed up (name longer than 80 characters) " + path);
      names += "\r\n" + path;
    }
    AskUser(0,
            "These files were not backed up: an archive holds names of at most 80 characters, and theirs are "
            "longer." + names,
            PromptStyle::Warning, pbOK);
  }

  const Integer count = filesInArchive_->GetCount();
  Int64 total = 0;
  for (Integer i = 0; i < count; ++i) {
    // Opening a file for reading does not depend on its attributes here, so they are not
    // cleared and set back around the look at its size.
    int handle = FileOpen(filesInArchive_->Get(i), fmOpenRead);
    if (handle < 0) continue;
    Int64 size = FileSeek(handle, 0, soFromEnd);
    if (size > 0) total += size;
    FileClose(handle);
  }
  bytesTotal_ = total;
  Fire(OnEndFileScan);
  run.start = Now();
  run.complete.assign(static_cast<std::size_t>(count), false);

  if (!NewDisk(run)) return zrCancelled;
  std::uint8_t body[ArchiveHeaderSize];
  PutShortString(body, description_);
  PutDouble(body + 81, run.start);
  PutU32(body + 89, static_cast<std::uint32_t>(total));
  WriteRecord(run, tagArchiveHeader, body, ArchiveHeaderSize);
  if (cancel_) return zrCancelled;
  for (Integer i = 0; i < count; ++i) {
    PutShortString(body, filesInArchive_->Get(i));
    WriteRecord(run, tagListEntry, body, ShortStringSize);
  }
  if (cancel_) return zrCancelled;

  std::uint8_t* b = bufferB_.data();
  for (Integer i = 0; i < count; ++i) {
    const std::string path = filesInArchive_->Get(i);
    fileAtWork_ = path;
    LogLine(useLogFile_, logFileName_, "backup " + path);
    Fire(OnNextFile);
    bool skip = false;
    if (!FileExists(path)) {
      switch (stopAtMissingFile_) {
        case Continue:
          break;
        case Stop:
          cancel_ = true;
          skip = true;
          break;
        case Ask: {
          PromptButton answer = this->AskUser(4, path, PromptStyle::Confirmation, pbOK | pbCancel | pbAll);
          skip = true;
          if (answer == pbCancel) cancel_ = true;
          else if (answer == pbAll) stopAtMissingFile_ = Continue;
          break;
        }
      }
    }
    if (!skip) {
      Integer attr = FileGetAttr(path);
      int handle = FileOpen(path, fmOpenRead);
      if (handle < 0) {
        AskUser(9, path, PromptStyle::Warning, pbOK);
      } else {
        bool readOk = true, blocksOk = true;
        try {
          Integer age = FileGetDate(handle);
          PutShortString(body, path);
          body[81] = static_cast<std::uint8_t>(attr < 0 ? 0 : attr);
          PutU32(body + 82, static_cast<std::uint32_t>(age < 0 ? 0 : age));
          WriteRecord(run, tagFileHeader, body, FileHeaderSize);
          while (!cancel_) {
            LongInt got = FileRead(handle, b, PackBlockMax);
            if (got < 0) {
              readOk = false;
              break;
            }
            if (got == 0) break;
            if (!WriteBlock(run, static_cast<unsigned>(got))) {
              blocksOk = false;
              break;
            }
            Progress(run, static_cast<unsigned>(got), false);
          }
        } catch (...) {
          FileClose(handle);
          throw;
        }
        FileClose(handle);
        if (!readOk) AskUser(9, path, PromptStyle::Warning, pbOK);
        WriteRecord(run, tagEndOfFile, nullptr, 0);
        run.complete[static_cast<std::size_t>(i)] = readOk && blocksOk && !cancel_ && run.volume;
      }
    }
    if (cancel_) break;
  }

  if (run.volume) {
    WriteRecord(run, tagEndOfArchive, nullptr, 0);
    const std::string last = ExtractFileName(run.volume->DisplayName());
    CloseDiskFile(run);
    // The new archive is in place: what the user agreed to clear goes now.
    for (const auto& name : run.clearAfter) {
      if (AnsiSameText(name, last)) continue;
      const std::string path = backupOn_ + name;
      if (FileGetAttr(path) >= 0 && (FileGetAttr(path) & faReadOnly)) FileSetAttr(path, 0);
      DeleteFile(path);
    }
  }
  if (backupMode_ == BM_FullBackup || backupMode_ == BM_Incremental) {
    // Only files written to their end lose the archive attribute, also in a cancelled run.
    for (Integer i = 0; i < count; ++i) {
      if (!run.complete[static_cast<std::size_t>(i)]) continue;
      const std::string path = filesInArchive_->Get(i);
      Integer attr = FileGetAttr(path);
      if (attr >= 0 && (attr & faArchive)) FileSetAttr(path, attr & ~faArchive & ~faDirectory);
    }
  }
  Fire(OnReady);
  if (cancel_) return zrCancelled;
  return run.refused.empty() ? zrDone : zrNotAllBackedUp;
}

void TZorbeck::Scan(const std::string& entry) {
  std::string e = entry;
  bool recursive = false;
  // A final "/S" (either case) is the recursion switch, also in entries written with '/'
  // (list files say "C:/DATA/*.*/S"): a mask cannot end in "/S" otherwise.
  if (e.size() >= 2 && e[e.size() - 2] == '/' && std::toupper(static_cast<unsigned char>(e.back())) == 'S') {
    e.resize(e.size() - 2);
    while (!e.empty() && e.back() == ' ') e.pop_back();
    recursive = true;
  }
  auto cut = e.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? std::string() : e.substr(0, cut + 1);
  std::string mask = cut == std::string::npos ? e : e.substr(cut + 1);
  if (folder.empty()) folder.push_back('\\');
  ScanFolder(folder, mask, recursive);
}

void TZorbeck::ScanFolder(const std::string& folderIn, const std::string& mask, bool recursive) {
  const std::string folder = WithFinalSeparator(folderIn);
  const char sep = folder.back();
  fileAtWork_ = folder + mask;
  Fire(OnNextDir);
  TSearchRec rec;
  if (FindFirst(folder + mask, ScanAttributes, rec) == 0) {
    do {
      if (rec.Attr & faDirectory) continue;
      fileAtWork_ = folder + rec.Name;
      if (fileAtWork_.size() > ShortStringMax) {
        // Cut to the archive's field, the name could be another file's: the file is left out.
        if (run_) run_->refused.push_back(fileAtWork_);
        continue;
      }
      if (backupMode_ == BM_Copy || backupMode_ == BM_FullBackup || (rec.Attr & faArchive)) {
        Fire(OnFileFound);
        filesInArchive_->Add(fileAtWork_);
      }
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  if (!recursive) return;
  std::vector<std::string> subfolders;
  if (FindFirst(folder + "*.*", ScanAttributes | faDirectory, rec) == 0) {
    do {
      if (!(rec.Attr & faDirectory) || rec.Name.empty() || rec.Name[0] == '.') continue;
      // Linked folders are not followed: a link cycle would never end.
      std::error_code ec;
      if (std::filesystem::is_symlink(ToSystemPath(folder + rec.Name), ec)) continue;
      subfolders.push_back(rec.Name);
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  for (const auto& name : subfolders) ScanFolder(folder + name + sep, mask, true);
}

bool TZorbeck::NewDisk(RunState& run) {
  ++diskNo_;
  if (driveType_ == DISK) {
    AskForDisk();
    if (!cancel_ && formatDisk_ && OnStartFormat) Fire(OnStartFormat);
    if (cancel_) return false;
  }
  std::string folder = backupOn_;
  if (folder.size() > 3) folder = ExcludeTrailingBackslash(folder);
  for (int asks = 0;;) {
    if (folder.empty() || DirectoryExists(folder) || CreateDir(folder)) break;
    if (driveType_ != DISK)
      throw EInOutError("The destination folder " + backupOn_ + " can be neither entered nor created", 3);
    if (++asks > backup::detail::DiskAskLimit)
      throw EInOutError("The destination folder " + backupOn_ + " cannot be created", 3);
    AskForDisk();
    if (cancel_) return false;
  }
  const TFolderHandle destination = TFolderHandle::Open(ToSystemPath(backupOn_.empty() ? std::string(".") : backupOn_));
  if (!destination.IsOpen())
    throw EInOutError("The destination folder " + backupOn_ + " cannot be opened",
                      static_cast<int>(rtl::detail::ErrnoToError(errno)));
  // Disk files a killed run left half written are no archive: they go first.
  backup::detail::RemoveStaleTemporaries(destination, archiveBaseName_ + ".", backup::detail::VolumeTag);
  run.clearAfter.clear();
  if (!FolderIsEmpty(backupOn_)) {
    std::string upper = UpperCase(backupOn_);
    const bool clear = (overwrite_ && deleteTargetDir_ && upper != "C:\\" && upper != "C:/" && backupOn_ != "/") ||
                       AskUser(2, backupOn_, PromptStyle::Confirmation, pbYes | pbNo) == pbYes;
    if (!clear) {
      cancel_ = true;
      return false;
    }
    // A removable disk has no room for two archives: it is cleared now. A fixed drive keeps
    // the previous archive until the new one is in place.
    if (driveType_ == DISK) DeleteFolderFiles(backupOn_);
    else run.clearAfter = FolderFileNames(backupOn_);
  }
  Int64 free = ArchiveDiskFree(backupOn_);
  run.room = free < 0 ? std::numeric_limits<Int64>::max() / 2 : free;
  // The disk file is written beside what its name holds now and renamed over it when complete.
  const std::string system = ToSystemPath(backupOn_ + DiskFileName(archiveBaseName_, diskNo_));
  run.volume = std::make_unique<backup::detail::TStagedFile>(destination, system.substr(system.find_last_of('/') + 1),
                                                             backupOn_ + DiskFileName(archiveBaseName_, diskNo_),
                                                             backup::detail::VolumeTag);
  return true;
}

// A complete disk file goes in place of what its name held, on the disk for good before the
// run goes on.
void TZorbeck::CloseDiskFile(RunState& run) {
  if (!run.volume) return;
  run.volume->Commit(backup::detail::TStagedFile::TSync::DataAndName, false);
  run.volume.reset();
}

// Records other than blocks are written where they come, but never past the room of the
// disk: a record that does not fit goes whole to the next disk, as a block does, so that a
// full disk never holds a cut record.
void TZorbeck::WriteRecord(RunState& run, std::uint16_t tag, const std::uint8_t* body, unsigned size) {
  if (!run.volume) return;
  const Int64 need = TagSize + size;
  if (run.room - run.volume->File().GetWritten() < need) {
    if (run.volume->File().GetWritten() == 0 || driveType_ != DISK) backup::detail::ThrowDiskFull(run.volume->DisplayName());
    CloseDiskFile(run);
    if (!NewDisk(run)) return;
    if (run.room < need) backup::detail::ThrowDiskFull(run.volume->DisplayName());
  }
  std::uint8_t tagBytes[2];
  PutU16(tagBytes, tag);
  TBufferedFile& disk = run.volume->File();
  disk.Write(tagBytes, 2);
  if (size) disk.Write(body, size);
}

bool TZorbeck::WriteBlock(RunState& run, unsigned n) {
  std::uint8_t* b = bufferB_.data();
  std::uint8_t* a = bufferA_.data();
  TBlockHeader header;
  header.Check = UpdateCrc32(b, static_cast<Word>(n));
  header.Unpacked = static_cast<std::uint16_t>(n);
  unsigned stored = n;
  if (compression_) {
    std::uint16_t packed = 0;
    packer_->PackBlock(b, static_cast<std::uint16_t>(n), a, packed);
    if (packed >= ReadBufferSize) {
      AskUser(0, "Internal error, buffer overrun", PromptStyle::Error, pbOK);
    } else if (packed < n) {
      header.Packed = 1;
      stored = packed;
    }
  }
  if (!header.Packed) std::memcpy(a, b, n);
  header.Stored = static_cast<std::uint16_t>(stored);
  const bool encrypted = run.cipherReady;
  const unsigned dataLength = BlockDataLength(stored, encrypted);

  if (!run.volume) return false;
  if (run.room - run.volume->File().GetWritten() < static_cast<Int64>(stored) + BlockRoomMargin) {
    // A full fixed disk has no next disk: starting one would ask to clear the folder that
    // holds the disks written so far.
    if (driveType_ != DISK) backup::detail::ThrowDiskFull(run.volume->DisplayName());
    CloseDiskFile(run);
    if (!NewDisk(run)) return false;
    if (run.room < static_cast<Int64>(TagSize + BlockHeaderSize + dataLength))
      backup::detail::ThrowDiskFull(run.volume->DisplayName());
  }
  if (encrypted) {
    std::memset(a + stored, 0, dataLength - stored);
    run.cipher->InputBuffer = a;
    run.cipher->OutputBuffer = a;
    run.cipher->SetInputLength(static_cast<Word>(dataLength));
    run.cipher->EncryptInput(true);  // the schedule was prepared once for the run
  }
  std::uint8_t record[TagSize + BlockHeaderSize];
  PutU16(record, tagDataBlock);
  PutBlockHeader(record + TagSize, header);
  run.volume->File().Write(record, sizeof record);
  run.volume->File().Write(a, dataLength);
  bytesStored_ += dataLength;
  ++blockCount_;
  return true;
}
