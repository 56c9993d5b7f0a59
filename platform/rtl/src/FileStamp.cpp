/*
 * Turns stat results into nanosecond stamps and works out, from the trailing zeros of a time, how
 * long a file must have been left alone before its stamp vouches for its content.
 */
#include "FileStamp.h"

#include <ctime>
#include <sys/stat.h>

namespace rtl::detail {

namespace {

constexpr long long kSecond = 1000000000LL;

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * kSecond + t.tv_nsec; }

}  // namespace

bool StampOf(const std::string& path, FileStamp* stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  *stamp = {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
  return true;
}

long long CoarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return Nanoseconds(now);
}

long long TimeGranularityOf(long long time) {
  // The second modulo keeps the fraction non-negative before 1970: -1 gives 999999999.
  long long fraction = (time % kSecond + kSecond) % kSecond;
  if (fraction == 0) return 2 * kSecond;
  // A fraction of 120000000 stops at step 10000000.
  long long step = 1;
  while (fraction % (step * 10) == 0) step *= 10;
  return step;
}

bool StampSettledAt(const FileStamp& stamp, long long readAt) {
  return readAt - stamp.mtime >= TimeGranularityOf(stamp.mtime) && readAt - stamp.ctime >= TimeGranularityOf(stamp.ctime);
}

}  // namespace rtl::detail
