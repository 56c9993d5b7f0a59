// What tells that a file changed without reading it: its identity, size and times. A file
// changed again within the granularity of the file system's times can keep all of them, so a
// reading is only trusted by its stamp once that granularity has passed since the file's
// times (StampSettledAt).
#pragma once
#include <string>
#include <sys/types.h>

namespace rtl::detail {

struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtime = 0, ctime = 0;  // nanoseconds since 1970
  bool operator==(const FileStamp&) const = default;
};

// False when the file cannot be looked at (missing, no access).
bool StampOf(const std::string& path, FileStamp* stamp);

// The coarse real-time clock the file system stamps changes by, in nanoseconds since 1970.
long long CoarseNow();

// How finely a file system keeps a time, judged by the time itself: whole seconds come from
// one that keeps seconds (some keep two: taken as two), a round fraction from one that keeps
// such steps, any other from one that keeps nanoseconds.
long long TimeGranularityOf(long long time);

// Whether every change after a reading begun at readAt (CoarseNow) is sure to alter the
// stamp: a change is stamped with its own time, which differs from the file's times once a
// granularity step has passed since them.
bool StampSettledAt(const FileStamp& stamp, long long readAt);

}  // namespace rtl::detail
