// When a file's stamp (identity, size, times) can be trusted to show any later change: only
// once the file system's time step has passed since the file's times, judged by the times.
#include "../src/FileStamp.h"

#include <gtest/gtest.h>

namespace {

using rtl::detail::FileStamp;
using rtl::detail::StampSettledAt;

constexpr long long kSecond = 1000000000LL;
constexpr long long T = 1700000000LL * kSecond;

TEST(FileStampTest, ReadingIsSettledOnlyOnceTheTimeStepPassed) {
  struct Case {
    const char* what;
    long long mtime, ctime, readAt;
    bool settled;
  } cases[] = {
      {"nanosecond times, read in the same instant", T + 123456789, T + 123456789, T + 123456789, false},
      {"nanosecond times, read a nanosecond later", T + 123456789, T + 123456789, T + 123456790, true},
      {"change time later than the read", T + 123456789, T + 223456789, T + 200000001, false},
      {"whole seconds, read later in the same second", T, T, T + 900000000, false},
      {"whole seconds, read in the next second", T, T, T + kSecond + 1, false},
      {"whole seconds, read two seconds later", T, T, T + 2 * kSecond, true},
      {"whole-second change time only", T + 123456789, T, T + kSecond, false},
      {"10 ms steps, read within the step", T + 120000000, T + 120000000, T + 125000000, false},
      {"10 ms steps, read a step later", T + 120000000, T + 120000000, T + 130000000, true},
      {"clock behind the file's times", T + 500000001, T + 500000001, T + 400000001, false},
      {"times before 1970", -T + 123456789, -T + 123456789, -T + 123456790, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileStamp stamp;
    stamp.mtime = c.mtime;
    stamp.ctime = c.ctime;
    EXPECT_EQ(StampSettledAt(stamp, c.readAt), c.settled);
  }
}

}  // namespace
