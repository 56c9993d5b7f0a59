// CRC-32 against the check values and against python3's zlib.crc32.
#include <gtest/gtest.h>
#include <rtl/Crc32.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

TEST(Crc32, CheckValues) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32NoInvert("123456789"), 0x340BC6D9u);
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32NoInvert(""), 0xFFFFFFFFu);
  EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  EXPECT_EQ(Crc32Table()[1], 0x77073096u);
  EXPECT_EQ(Crc32Table()[255], 0x2D02EF8Du);
}

TEST(Crc32, IncrementalEqualsOneShotAtEverySplitAndAlignment) {
  std::string data;
  std::mt19937 rng(7);
  for (int i = 0; i < 100; ++i) data += static_cast<char>(rng());
  const std::uint32_t whole = Crc32NoInvert(data);
  for (std::size_t split = 0; split <= data.size(); ++split) {
    std::uint32_t crc = Crc32Start();
    crc = Crc32Update(crc, data.data(), split);
    crc = Crc32Update(crc, data.data() + split, data.size() - split);
    ASSERT_EQ(crc, whole) << split;
  }
  // Same bytes at a misaligned address.
  std::string shifted = "x" + data;
  EXPECT_EQ(Crc32(shifted.data() + 1, data.size()), Crc32Final(whole));
}

// Long runs take a faster path than the tables where the processor offers one; every length
// around its block sizes (64 and 16 bytes) at every alignment gives what the table alone gives
// one byte at a time.
TEST(Crc32, LongRunsEqualTheByteAtATimeTable) {
  std::mt19937 rng(99);
  std::string data(700 + 16, '\0');
  for (char& c : data) c = static_cast<char>(rng());
  const std::uint32_t* table = Crc32Table();
  for (std::size_t offset = 0; offset < 16; ++offset) {
    std::uint32_t expected = Crc32Start();
    for (std::size_t size = 0; size <= 700; ++size) {
      ASSERT_EQ(Crc32Update(Crc32Start(), data.data() + offset, size), expected) << offset << " " << size;
      expected = (expected >> 8) ^ table[(expected ^ static_cast<unsigned char>(data[offset + size])) & 0xFF];
    }
  }
  // A register that is not the start value is carried into the long run.
  const std::uint32_t head = Crc32Update(Crc32Start(), data.data(), 5);
  std::uint32_t expected = head;
  for (std::size_t i = 5; i < 500; ++i)
    expected = (expected >> 8) ^ table[(expected ^ static_cast<unsigned char>(data[i])) & 0xFF];
  EXPECT_EQ(Crc32Update(head, data.data() + 5, 495), expected);
}

TEST(Crc32, MatchesZlibOnRandomData) {
  std::mt19937 rng(12345);
  auto dir = std::filesystem::temp_directory_path() / ("rtl_crc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::uint32_t> ours;
  const std::size_t sizes[] = {1, 3, 7, 8, 9, 15, 16, 17, 255, 1000, 4096, 65537, 300001};
  for (std::size_t k = 0; k < std::size(sizes); ++k) {
    std::string data(sizes[k], '\0');
    for (char& c : data) c = static_cast<char>(rng());
    std::ofstream(dir / std::to_string(k), std::ios::binary) << data;
    ours.push_back(Crc32(data));
  }
  std::string cmd = "python3 -c \"import sys, zlib\nfor k in range(" + std::to_string(std::size(sizes)) +
                    "): print(zlib.crc32(open(sys.argv[1] + '/' + str(k), 'rb').read()))\" " + dir.string() +
                    " > " + (dir / "out.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream result(dir / "out.txt");
  for (std::size_t k = 0; k < ours.size(); ++k) {
    std::uint64_t expected = 0;
    ASSERT_TRUE(result >> expected);
    EXPECT_EQ(ours[k], expected) << "size " << sizes[k];
    // The raw register is the standard value without the final inversion.
  }
  std::filesystem::remove_all(dir);
}
