// TZorbeck: the backup and restore component. A backup collects files by folder and mask
// (optionally recursive, optionally only those with the archive attribute), writes them into
// an archive (backup/ArchiveFormat.h) spread over as many disks as needed, with optional
// packing and Blowfish encryption, and keeps an optional log. A restore reads such an archive
// back, to each file's own path or into another folder, and checks every block.
//
// Removable disks are the drives A: and B: of the drive table (rtl/Paths.h); the disk prompts
// and questions go through backup::ShowPrompt (backup/BackupUtil.h) unless the OnNextDisk
// and OnOverwriteFile events replace them. Event handlers stop a run with CancelRun.
//
// At each new percent a restore, and a backup with an OnPercent handler, let the application
// process its pending messages (rtl/MessagePump.h), so a Cancel button that calls CancelRun
// acts during the run. A run started while the component runs is refused (result 1, nothing
// touched), and a form that owns the component and closes during a run ends the run.
#pragma once
#include <backup/BackupUtil.h>
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/TypInfo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStringList;
class TBlowFish;
class TBlockPacker;
class TBufferedFile;

enum TAnswer { Yes, No, All };
ENUM_TYPE_INFO(TAnswer, Yes, No, All)
enum TDriveType { DISK, FIXED, NETWORK, unKNOWN };
ENUM_TYPE_INFO(TDriveType, DISK, FIXED, NETWORK, unKNOWN)
enum TDiskCap { CUNKNOWN, C360K, C720K, C1200K, C1440K };
ENUM_TYPE_INFO(TDiskCap, CUNKNOWN, C360K, C720K, C1200K, C1440K)
enum TBackupModes { BM_Copy, BM_FullBackup, BM_Incremental, BM_Differential };
ENUM_TYPE_INFO(TBackupModes, BM_Copy, BM_FullBackup, BM_Incremental, BM_Differential)
enum TSkipMissing { Continue, Stop, Ask };
ENUM_TYPE_INFO(TSkipMissing, Continue, Stop, Ask)

// Results of RunBackup and RunRestore.
constexpr Byte zrDone = 0;
constexpr Byte zrCancelled = 1;
constexpr Byte zrBadRecord = 3;
constexpr Byte zrShortRead = 5;
constexpr Byte zrCheckMismatch = 6;
constexpr Byte zrNoFileList = 7;
// A backup that left files out because their names do not fit the archive's 80 characters
// (each is named in a warning and in the log); the others are in the archive.
constexpr Byte zrNotAllBackedUp = 8;

class TZorbeck : public TComponent {
  DECLARE_CLASS(TZorbeck, TComponent)
public:
  explicit TZorbeck(TComponent* owner);
  // Wipes the encryption key.
  ~TZorbeck() override;

  // 0 done, 1 cancelled (or refused while a run goes on), 7 the list file could not be opened,
  // 8 done but files with names longer than 80 characters were left out.
  Byte RunBackup();
  // 0 done, 1 cancelled (or refused), 3 bad or misplaced record, 5 short read, 6 check mismatch.
  Byte RunRestore();
  void CancelRun() { cancel_ = true; }

  // ---- Published properties
  bool GetCompression() const { return compression_; }
  void SetCompression(bool v) { compression_ = v; }
  const std::string& GetFileList() const { return fileList_; }
  void SetFileList(const std::string& v) { fileList_ = v; }
  const std::string& GetBackupOn() const { return backupOn_; }
  void SetBackupOn(const std::string& v) { backupOn_ = v; }
  bool GetOverwrite() const { return overwrite_; }
  void SetOverwrite(bool v) { overwrite_ = v; }
  const std::string& GetDescription() const { return description_; }
  void SetDescription(const std::string& v) { description_ = v; }
  Word GetPercent() const { return percent_; }
  void SetPercent(Word v) { percent_ = v; }
  const std::string& GetFileAtWork() const { return fileAtWork_; }
  void SetFileAtWork(const std::string& v) { fileAtWork_ = v; }
  TLanguages GetLanguage() const { return language_; }
  void SetLanguage(TLanguages v) { language_ = v; }
  TAnswer GetAnswer() const { return answer_; }
  void SetAnswer(TAnswer v) { answer_ = v; }
  bool GetExternFileList() const { return externFileList_; }
  void SetExternFileList(bool v) { externFileList_ = v; }
  TStringList* GetFilesToBackup() const { return filesToBackup_.get(); }
  void SetFilesToBackup(TStringList* v);  // copies the list
  TStringList* GetFilesInArchive() const { return filesInArchive_.get(); }
  void SetFilesInArchive(TStringList* v);  // copies the list
  const std::string& GetArchiveBaseName() const { return archiveBaseName_; }
  void SetArchiveBaseName(const std::string& v) { archiveBaseName_ = v; }
  bool GetSelectiveRestore() const { return selectiveRestore_; }
  void SetSelectiveRestore(bool v) { selectiveRestore_ = v; }
  Word GetDiskNo() const { return diskNo_; }
  void SetDiskNo(Word v) { diskNo_ = v; }
  const std::string& GetRestoreTo() const { return restoreTo_; }
  void SetRestoreTo(const std::string& v) { restoreTo_ = v; }
  bool GetRestoreNewer() const { return restoreNewer_; }
  void SetRestoreNewer(bool v) { restoreNewer_ = v; }
  bool GetRedirectRestore() const { return redirectRestore_; }
  void SetRedirectRestore(bool v) { redirectRestore_ = v; }
  TDateTime GetRemainingTime() const { return remainingTime_; }
  void SetRemainingTime(TDateTime v) { remainingTime_ = v; }
  TDriveType GetDriveType() const { return driveType_; }
  bool GetFormatDisk() const { return formatDisk_; }
  void SetFormatDisk(bool v) { formatDisk_ = v; }
  TDiskCap GetDiskCapacity() const { return diskCapacity_; }
  void SetDiskCapacity(TDiskCap v) { diskCapacity_ = v; }
  TLogUsage GetUseLogFile() const { return useLogFile_; }
  void SetUseLogFile(TLogUsage v) { useLogFile_ = v; }
  const std::string& GetLogFileName() const { return logFileName_; }
  void SetLogFileName(const std::string& v) { logFileName_ = v; }
  TBackupModes GetBackupMode() const { return backupMode_; }
  void SetBackupMode(TBackupModes v) { backupMode_ = v; }
  bool GetDeleteTargetDir() const { return deleteTargetDir_; }
  void SetDeleteTargetDir(bool v) { deleteTargetDir_ = v; }
  bool GetEncryption() const { return encryption_; }
  void SetEncryption(bool v) { encryption_ = v; }
  // The key is never written to a form file or a log; setting it wipes the previous one.
  const std::string& GetEncryptionKey() const { return encryptionKey_; }
  void SetEncryptionKey(const std::string& v);
  TSkipMissing GetStopAtMissingFile() const { return stopAtMissingFile_; }
  void SetStopAtMissingFile(TSkipMissing v) { stopAtMissingFile_ = v; }

  // ---- Counters of the last run
  Int64 GetBytesTotal() const { return bytesTotal_; }
  Int64 GetBytesDone() const { return bytesDone_; }
  Int64 GetBytesStored() const { return bytesStored_; }
  Int64 GetBlockCount() const { return blockCount_; }
  bool GetCancelled() const { return cancel_; }

  // ---- Events (sender: the component)
  TNotifyEvent OnPercent, OnReady, OnNextFile, OnNextDisk, OnOverwriteFile, OnStartFileScan,
      OnEndFileScan, OnNextDir, OnFileFound, OnStartFormat;

private:
  struct RunState;
  // backup
  Byte Backup(RunState& run);
  void Scan(const std::string& entry);
  void ScanFolder(const std::string& folder, const std::string& mask, bool recursive);
  bool NewDisk(RunState& run);
  void AskForDisk();
  void WriteRecord(RunState& run, std::uint16_t tag, const std::uint8_t* body, unsigned size);
  bool WriteBlock(RunState& run, unsigned n);
  void CloseDiskFile(RunState& run);
  // restore
  Byte Restore(RunState& run);
  Byte RestoreDisk(RunState& run, TBufferedFile& disk);
  Byte ReadBlock(RunState& run, TBufferedFile& disk);
  Byte OpenRestoredFile(RunState& run, const std::string& archivedPath, bool fullHeader, Byte attr,
                        std::uint32_t time);
  bool TargetPath(const std::string& archivedPath, std::string& target) const;
  // shared
  void Progress(RunState& run, unsigned n, bool restore);
  bool PrepareCipher(RunState& run);
  backup::PromptButton AskUser(int kind, const std::string& parameter, backup::PromptStyle style, unsigned buttons);
  void Fire(const TNotifyEvent& event);

  bool compression_ = true;
  std::string fileList_ = "FILE.LST";
  std::string backupOn_ = "A:\\";
  bool overwrite_ = false;
  std::string description_;
  Word percent_ = 0;
  std::string fileAtWork_;
  TLanguages language_ = Deutsch;
  TAnswer answer_ = Yes;
  bool externFileList_ = false;
  std::unique_ptr<TStringList> filesToBackup_, filesInArchive_;
  std::string archiveBaseName_ = "ZORBK";
  bool selectiveRestore_ = false;
  Word diskNo_ = 0;
  std::string restoreTo_;
  bool restoreNewer_ = false;
  bool redirectRestore_ = false;
  TDateTime remainingTime_ = 0;
  TDriveType driveType_ = DISK;
  bool formatDisk_ = false;
  TDiskCap diskCapacity_ = CUNKNOWN;
  TLogUsage useLogFile_ = NO_LOG;
  std::string logFileName_;
  TBackupModes backupMode_ = BM_Copy;
  bool deleteTargetDir_ = true;
  bool encryption_ = false;
  std::string encryptionKey_;
  TSkipMissing stopAtMissingFile_ = Continue;

  bool cancel_ = false;
  Int64 bytesTotal_ = 0, bytesDone_ = 0, bytesStored_ = 0, blockCount_ = 0;
  RunState* run_ = nullptr;

  // Buffers and packer tables, made with the component: B holds file data and unpacked
  // blocks, A packed or stored data.
  std::vector<std::uint8_t> bufferB_, bufferA_;
  std::unique_ptr<TBlockPacker> packer_;
};
