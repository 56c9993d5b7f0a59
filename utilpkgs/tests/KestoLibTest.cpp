// The small file utilities, in the build that Orlamby carries (Fendrow's is the same source).
#include "TestSupport.h"

#include <kestolib/KESTOLib.h>

#include <rtl/Clock.h>
#include <rtl/Exceptions.h>

namespace {

using utiltest::TempDirTest;

TEST(KestoLib, SetPath) {
  EXPECT_EQ(KESTOLib::SetPath("C:\\DATA"), "C:\\DATA\\");
  EXPECT_EQ(KESTOLib::SetPath("C:\\DATA\\"), "C:\\DATA\\");
  EXPECT_EQ(KESTOLib::SetPath(""), "");
}

class KestoLibFiles : public TempDirTest {};

TEST_F(KestoLibFiles, CopyFileBlockSizes) {
  for (size_t size : {size_t(0), size_t(1), size_t(8191), size_t(8192), size_t(8193), size_t(100000)}) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + size) & 0xFF);
    utiltest::WriteFile(dir_ / "src.bin", data);
    utiltest::WriteFile(dir_ / "dst.bin", "old contents that are longer than some sources");
    KESTOLib::CopyFile(Path("src.bin"), Path("dst.bin"));
    EXPECT_EQ(utiltest::ReadFile(Path("dst.bin")), data) << size;
  }
}

TEST_F(KestoLibFiles, CopyFromMissingSourceRaisesAndCreatesNothing) {
  try {
    KESTOLib::CopyFile(Path("nope.bin"), Path("target.bin"));
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "target.bin"));
  utiltest::WriteFile(dir_ / "src.bin", "x");
  EXPECT_THROW(KESTOLib::CopyFile(Path("src.bin"), Path("no/such/folder/t.bin")), EInOutError);
}

TEST(KestoLib, SleepWaitsOnTheTickCount) {
  DWORD start = GetTickCount();
  KESTOLib::Sleep(100);
  EXPECT_GE(GetTickCount() - start, 100u);
  // No time or less: back at once, without waiting for the clock to move at all (on a clock
  // that stands still, a wait would never end).
  TVirtualClock still;
  TClock* real = SetClock(&still);
  start = GetTickCount();
  KESTOLib::Sleep(0);
  KESTOLib::Sleep(-5);
  EXPECT_EQ(GetTickCount(), start);
  SetClock(real);
}

TEST_F(KestoLibFiles, SystemFolders) {
  std::string windows = KESTOLib::ombeGetWindowsDirectory();
  EXPECT_EQ(windows, (dir_ / "settings" / "windows").string());
  EXPECT_EQ(KESTOLib::ombeGetSystemDirectory(), windows + "/system32");
}

}  // namespace
