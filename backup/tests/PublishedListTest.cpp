// What the backup component and the cipher components publish, name and type, against the
// lists their documentation gives.
#include <backup/Blowunit.h>
#include <backup/Cryptcon.h>
#include <backup/Zorbeck.h>

#include <testing/PublishedList.h>

#include <gtest/gtest.h>

namespace {

using testing_support::PublishesExactly;

// The three comparisons use EXPECT, so a difference in one class does not hide those in the
// others. Each entry pairs a property name with the name of its type, both as text. Renaming a
// published property or changing its type therefore needs the same change in these lists.
TEST(BackupPublishedLists, EachClassPublishesItsList) {
  // The second argument names the parent class, and the list holds what the class publishes beyond
  // it. For TZorbeck that is 29 properties followed by 10 events, and the events all share the
  // type TNotifyEvent. Types appear under their published names, such as Boolean, Word or string,
  // and not under the C++ types behind them.
  EXPECT_TRUE(PublishesExactly(TZorbeck::StaticClass(), TComponent::StaticClass(),
                               {{"Compression", "Boolean"},
                                {"FileList", "string"},
                                {"BackupOn", "string"},
                                {"Overwrite", "Boolean"},
                                {"Description", "string"},
                                {"Percent", "Word"},
                                {"FileAtWork", "string"},
                                {"Language", "TLanguages"},
                                {"Answer", "TAnswer"},
                                {"ExternFileList", "Boolean"},
                                {"FilesToBackup", "TStringList"},
                                {"FilesInArchive", "TStringList"},
                                {"ArchiveBaseName", "string"},
                                {"SelectiveRestore", "Boolean"},
                                {"DiskNo", "Word"},
                                {"RestoreTo", "string"},
                                {"RestoreNewer", "Boolean"},
                                {"RedirectRestore", "Boolean"},
                                {"RemainingTime", "TDateTime"},
                                {"DriveType", "TDriveType"},
                                {"FormatDisk", "Boolean"},
                                {"DiskCapacity", "TDiskCap"},
                                {"UseLogFile", "TLogUsage"},
                                {"LogFileName", "string"},
                                {"BackupMode", "TBackupModes"},
                                {"DeleteTargetDir", "Boolean"},
                                {"Encryption", "Boolean"},
                                {"EncryptionKey", "string"},
                                {"StopAtMissingFile", "TSkipMissing"},
                                {"OnPercent", "TNotifyEvent"},
                                {"OnReady", "TNotifyEvent"},
                                {"OnNextFile", "TNotifyEvent"},
                                {"OnNextDisk", "TNotifyEvent"},
                                {"OnOverwriteFile", "TNotifyEvent"},
                                {"OnStartFileScan", "TNotifyEvent"},
                                {"OnEndFileScan", "TNotifyEvent"},
                                {"OnNextDir", "TNotifyEvent"},
                                {"OnFileFound", "TNotifyEvent"},
                                {"OnStartFormat", "TNotifyEvent"}}));
  // These eight entries belong to TCrypto itself. The check on TBlowFish further down takes
  // TCrypto as the parent, which is why its list can be empty. A property moved from here into the
  // cipher would have to change lists too, leaving this one and entering that one.
  EXPECT_TRUE(PublishesExactly(TCrypto::StaticClass(), TComponent::StaticClass(),
                               {{"Key", "string"},
                                {"InputType", "TSourceType"},
                                {"CipherMode", "TCipherMode"},
                                {"InputFilePath", "string"},
                                {"OutputFilePath", "string"},
                                {"InputString", "string"},
                                {"InputLength", "Word"},
                                {"IVector", "string"}}));
  // Blowfish is the cipher: it publishes nothing of its own.
  EXPECT_TRUE(PublishesExactly(TBlowFish::StaticClass(), TCrypto::StaticClass(), {}));
}

}  // namespace
