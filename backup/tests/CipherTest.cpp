// The Blowfish components: published test vectors, the modes, and random keys against
// OpenSSL.
#include <backup/Blowunit.h>

#include <classes/Streaming.h>
#include <rtl/Streams.h>
#include <testing/Required.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <sys/stat.h>

#include "TestSupport.h"

using namespace backup_test;

namespace {

// Copies by iterator range, so zero bytes inside a key survive: the key 0000000000000000 becomes
// eight zero characters, not an empty string.
std::string KeyText(const std::vector<std::uint8_t>& k) { return std::string(k.begin(), k.end()); }

// Runs the component on a byte array and returns the result bytes (InputLength of them).
std::vector<std::uint8_t> Apply(TBlowFish& bf, const std::vector<std::uint8_t>& in, bool encipher,
                                bool skip = false) {
  // The eight spare bytes leave room for padding: 13 input bytes grow to 16 in the block modes,
  // within the 21 allocated here.
  std::vector<std::uint8_t> out(in.size() + 8);
  bf.SetInputType(SourceByteArray);
  // Both buffers belong to this call or its caller, so the pointers must be set anew before each
  // run.
  bf.InputBuffer = in.data();
  bf.OutputBuffer = out.data();
  bf.SetInputLength(static_cast<Word>(in.size()));
  if (encipher) bf.EncryptInput(skip);
  else bf.DecryptInput(skip);
  // The run updates InputLength to the length of its result, so it has to be read afterwards: 13
  // bytes give 16 in ECB and 13 in CFB.
  out.resize(bf.GetInputLength());
  return out;
}

// Gets a second opinion from the openssl command line, passing the data through files in a
// temporary folder and returning the result as hex. An empty ivHex leaves out the -iv option, as
// ECB takes none.
std::string Openssl(const std::string& cipher, const std::string& keyHex, const std::string& ivHex,
                    const std::vector<std::uint8_t>& data, bool decipher = false) {
  TempDir dir;
  WriteAll(dir / "in", std::string(data.begin(), data.end()));
  // Blowfish sits in OpenSSL's legacy provider, and naming one provider stops the default one from
  // loading by itself, so both are named. With -nopad, ECB and CBC data must come in whole blocks
  // of 8 bytes.
  std::string cmd = "openssl enc " + std::string(decipher ? "-d " : "") + "-" + cipher +
                    " -provider legacy -provider default -nopad -K " + keyHex +
                    (ivHex.empty() ? "" : " -iv " + ivHex) + " -in " + dir / "in" + " -out " + dir / "out" + " 2>/dev/null";
  int status = 0;
  RunCommand(cmd, &status);
  // A fatal ASSERT needs a function returning void, so a failed command is recorded here and the
  // function still returns what it read.
  EXPECT_EQ(status, 0) << cmd;
  const std::string out = ReadFile(dir / "out");
  return Hex(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
}

// One published case as hex text. The digits are upper case because the results of Hex are
// compared with them as strings.
struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// From the test vectors published with the cipher (8-byte keys, ECB).
const Vector EcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
};

// 32 digits make 16 bytes, the key size that openssl enc takes without filling up, so the same
// constants serve both the component and the tool.
const char* const ChainKey = "0123456789ABCDEFF0E1D2C3B4A59687";
const char* const ChainIv = "FEDCBA9876543210";
// "7654321 Now is the time for " and its terminating zero: 29 bytes.
const std::string ChainData = std::string("7654321 Now is the time for ") + '\0';

}  // namespace

TEST(BlowFish, PublishedEcbVectors) {
  for (const auto& v : EcbVectors) {
    SCOPED_TRACE(v.key);
    // A fresh component for each vector, so that no key schedule carries over from the one before.
    TBlowFish bf(nullptr);
    bf.SetKey(KeyText(FromHex(v.key)));
    bf.SetCipherMode(ECBMode);
    std::vector<std::uint8_t> c = Apply(bf, FromHex(v.plain), true);
    EXPECT_EQ(Hex(c.data(), c.size()), v.cipher);
    std::vector<std::uint8_t> p = Apply(bf, c, false);
    EXPECT_EQ(Hex(p.data(), p.size()), v.plain);
  }
}

// One component runs both modes in both directions with the vector set only once. The expected
// values therefore also require that each run starts from that vector and not from where the last
// chain ended.
TEST(BlowFish, PublishedChainingVectors) {
  TBlowFish bf(nullptr);
  bf.SetKey(KeyText(FromHex(ChainKey)));
  bf.SetIVector(KeyText(FromHex(ChainIv)));
  bf.SetCipherMode(CBCMode);
  std::vector<std::uint8_t> c = Apply(bf, Bytes(ChainData), true);
  // The 29 bytes are filled up to four blocks, hence 64 digits for 32 bytes.
  EXPECT_EQ(Hex(c.data(), c.size()), "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
  std::vector<std::uint8_t> p = Apply(bf, c, false);
  // Decrypting leaves the padding in place, so only the first 29 bytes are compared.
  EXPECT_EQ(std::string(p.begin(), p.begin() + 29), ChainData);

  bf.SetCipherMode(CFBMode);
  c = Apply(bf, Bytes(ChainData), true);
  // CFB needs no whole blocks: 58 digits are the 29 input bytes, and the decrypted text below is
  // compared in full.
  EXPECT_EQ(Hex(c.data(), c.size()), "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3");
  p = Apply(bf, c, false);
  EXPECT_EQ(std::string(p.begin(), p.end()), ChainData);
}

class BlowFishOpenssl : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing tool is reported
    // once and not for every comparison.
    ASSERT_TRUE(testing_support::ToolInstalled("openssl", "openssl"));
  }
};

TEST_F(BlowFishOpenssl, VectorsAgreeWithOpenssl) {
  for (const auto& v : EcbVectors)  // an 8-byte key k schedules as the 16-byte key k k
    EXPECT_EQ(Openssl("bf-ecb", std::string(v.key) + v.key, "", FromHex(v.plain)), v.cipher);
  std::vector<std::uint8_t> padded = Bytes(ChainData);
  // Zeros take the 29 bytes to 32, as -nopad demands; the result matches the component's own
  // because it pads with zeros too.
  padded.resize(32, 0);
  EXPECT_EQ(Openssl("bf-cbc", ChainKey, ChainIv, padded),
            "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
  EXPECT_EQ(Openssl("bf-cfb", ChainKey, ChainIv, Bytes(ChainData)),
            "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3");
}

// `openssl enc` takes 16-byte keys (an 8-byte key counts as itself twice); other lengths
// from 8 to 56 bytes go to the same library's Blowfish through a small Python script.
TEST_F(BlowFishOpenssl, RandomKeysAgreeWithOpenssl) {
  // The fixed seed repeats the same keys and data on each run, so a failure can be reproduced.
  // Adding or moving a draw changes everything drawn after it.
  std::mt19937 random(7);
  for (int round = 0; round < 24; ++round) {
    // Rounds 0 to 3 use 8 bytes and 4 to 7 use 16, so the comparisons with the command line surely
    // happen. Later rounds draw 8 + (0 to 48), that is 8 to 56.
    std::size_t keyLength = round < 4 ? 8 : round < 8 ? 16 : 8 + random() % 49;
    // The data is 1 to 40 whole blocks, 8 to 320 bytes, so neither side has to pad it in ECB or
    // CBC.
    std::vector<std::uint8_t> key(keyLength), data(8 * (1 + random() % 40)), iv(8);
    for (auto& b : key) b = static_cast<std::uint8_t>(random());
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    for (auto& b : iv) b = static_cast<std::uint8_t>(random());
    const std::string keyHex = Hex(key.data(), key.size()), ivHex = Hex(iv.data(), iv.size());
    SCOPED_TRACE("key " + keyHex);
    TBlowFish bf(nullptr);
    bf.SetKey(KeyText(key));
    bf.SetIVector(KeyText(iv));
    bf.SetCipherMode(ECBMode);
    std::vector<std::uint8_t> ecb = Apply(bf, data, true);
    const std::string ecbHex = Hex(ecb.data(), ecb.size());
    int status = 0;
    std::string oracle = RunCommand("python3 " TEST_DATA_DIR "/bf_oracle.py " + keyHex + " " + Hex(data.data(), data.size()), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ecbHex, oracle);
    // Asks for the length and not the round, since a later round may also draw 8 or 16.
    if (keyLength == 8 || keyLength == 16) {
      // The key schedule goes round the key bytes cyclically, so k and k k give the same cipher,
      // whereas openssl would fill a short key with zeros.
      const std::string k16 = keyLength == 8 ? keyHex + keyHex : keyHex;
      EXPECT_EQ(ecbHex, Openssl("bf-ecb", k16, "", data));
      bf.SetCipherMode(CBCMode);
      std::vector<std::uint8_t> cbc = Apply(bf, data, true);
      EXPECT_EQ(Hex(cbc.data(), cbc.size()), Openssl("bf-cbc", k16, ivHex, data));
      bf.SetCipherMode(CFBMode);
      // Dropping three bytes leaves a partial last block (8 becomes 5, for example), which CFB
      // must carry through at its exact length.
      std::vector<std::uint8_t> odd(data.begin(), data.end() - 3);
      std::vector<std::uint8_t> cfb = Apply(bf, odd, true);
      EXPECT_EQ(Hex(cfb.data(), cfb.size()), Openssl("bf-cfb", k16, ivHex, odd));
      EXPECT_EQ(Apply(bf, cfb, false), odd);
    }
  }
}

TEST(BlowFish, PaddingAndLengths) {
  TBlowFish bf(nullptr);
  bf.SetKey("8 chars!");
  std::vector<std::uint8_t> thirteen = Bytes("thirteen byte");
  bf.SetCipherMode(ECBMode);
  EXPECT_EQ(Apply(bf, thirteen, true).size(), 16u);
  EXPECT_EQ(bf.GetInputLength(), 16);
  bf.SetIVector("12345678");
  bf.SetCipherMode(CBCMode);
  EXPECT_EQ(Apply(bf, thirteen, true).size(), 16u);
  bf.SetCipherMode(CFBMode);
  std::vector<std::uint8_t> c = Apply(bf, thirteen, true);
  EXPECT_EQ(c.size(), 13u);
  EXPECT_EQ(Apply(bf, c, false), thirteen);
  // Empty input is no error: the run must not throw and must report a length of zero.
  EXPECT_TRUE(Apply(bf, {}, true).empty());
}

// Tests both edges of the accepted range, 8 to 65 bytes, and the empty key.
TEST(BlowFish, KeyLengthLimits) {
  const struct {
    std::size_t length;
    bool accepted;
  } cases[] = {{7, false}, {8, true}, {65, true}, {66, false}, {0, false}};
  for (const auto& c : cases) {
    TBlowFish bf(nullptr);
    // SetKey stands outside the expectations, so a bad length must be reported by EncryptInput and
    // not here.
    bf.SetKey(std::string(c.length, 'k'));
    bf.SetCipherMode(ECBMode);
    // Apply is not used because its buffer would be lost when the run throws; this one stays at
    // hand to show that nothing was written.
    std::vector<std::uint8_t> in(8, 1), out(16, 0);
    bf.SetInputType(SourceByteArray);
    bf.InputBuffer = in.data();
    bf.OutputBuffer = out.data();
    bf.SetInputLength(8);
    if (c.accepted) {
      EXPECT_NO_THROW(bf.EncryptInput()) << c.length;
    } else {
      EXPECT_THROW(bf.EncryptInput(), ECryptoError) << c.length;
      EXPECT_EQ(out, std::vector<std::uint8_t>(16, 0)) << "no output for a refused key";
    }
  }
}

// No vector is set before enciphering, so the component has to make one. It must be read back
// after the run, as another component can decipher the first block only with the same vector.
TEST(BlowFish, RandomInitialisationVector) {
  TBlowFish bf(nullptr);
  bf.SetKey("a longer pass phrase");
  bf.SetCipherMode(CBCMode);
  std::vector<std::uint8_t> data = Bytes("some text that spans several blocks of eight");
  std::vector<std::uint8_t> c = Apply(bf, data, true);
  const std::string iv = bf.GetIVector();
  ASSERT_EQ(iv.size(), 8u);
  for (char ch : iv) EXPECT_TRUE(ch >= '!' && ch <= '}');
  TBlowFish other(nullptr);
  other.SetKey("a longer pass phrase");
  other.SetCipherMode(CBCMode);
  other.SetIVector(iv);
  std::vector<std::uint8_t> p = Apply(other, c, false);
  // The 44 bytes of text come back as 48 with their padding, so only the original length is
  // compared.
  EXPECT_EQ(std::string(p.begin(), p.begin() + data.size()), std::string(data.begin(), data.end()));
}

TEST(BlowFish, StringInputAndRefusedLengths) {
  TBlowFish bf(nullptr);
  bf.SetKey("0123456789");
  bf.SetCipherMode(ECBMode);
  bf.SetInputType(SourceString);
  bf.SetInputString("hello");
  std::vector<std::uint8_t> out(8);
  bf.OutputBuffer = out.data();
  bf.EncryptInput();
  EXPECT_EQ(bf.GetInputLength(), 8);
  // Enciphering the padded block by hand gives the same bytes only if the component filled "hello"
  // up with zeros.
  std::vector<std::uint8_t> again = Apply(bf, Bytes(std::string("hello") + std::string(3, '\0')), true);
  EXPECT_EQ(again, out);
  // More than the work buffer holds is refused, not copied.
  std::vector<std::uint8_t> big(5000);
  bf.SetInputType(SourceByteArray);
  bf.InputBuffer = big.data();
  bf.SetInputLength(5000);
  EXPECT_THROW(bf.EncryptInput(), ECryptoError);
}

TEST(BlowFish, Files) {
  TempDir dir;
  const struct {
    std::size_t size;
    TCipherMode mode;
    std::size_t expected;
  } cases[] = {{4096, ECBMode, 4096}, {4097, ECBMode, 4104}, {10000, CBCMode, 10000}, {9999, CFBMode, 9999}};
  std::mt19937 random(3);
  for (const auto& c : cases) {
    std::string data(c.size, '\0');
    for (auto& ch : data) ch = static_cast<char>(random());
    WriteAll(dir / "plain", data);
    TBlowFish bf(nullptr);
    bf.SetKey("file key 123");
    bf.SetIVector("ABCDEFGH");
    bf.SetCipherMode(c.mode);
    bf.SetInputType(SourceFile);
    bf.SetInputFilePath(dir / "plain");
    bf.SetOutputFilePath(dir / "cipher");
    bf.EncryptInput();
    EXPECT_EQ(ReadFile(dir / "cipher").size(), c.expected);
    // Key, vector and mode stay set from enciphering; only the paths change for the way back.
    bf.SetInputFilePath(dir / "cipher");
    bf.SetOutputFilePath(dir / "back");
    bf.DecryptInput();
    std::string back = ReadFile(dir / "back");
    // For the 4097-byte case the file still ends in padding, so just the original part is
    // compared.
    EXPECT_EQ(back.substr(0, data.size()), data);
  }
  TBlowFish bf(nullptr);
  bf.SetKey("file key 123");
  bf.SetInputType(SourceFile);
  bf.SetInputFilePath(dir / "missing");
  bf.SetOutputFilePath(dir / "out");
  // A missing input file surfaces as an input-output error, not as an ECryptoError.
  EXPECT_THROW(bf.EncryptInput(), EInOutError);
}

// Where the output goes: a new file, a file replaced (keeping its permissions), the input
// itself, a device (written through, still a device), and a disk too small (an error naming
// the disk full; the file there stays as it was). No temporary stays beside any of them.
TEST(BlowFish, OutputFilesAreReplacedWholeOrNotAtAll) {
  TempDir dir;
  std::mt19937 random(21);
  // 100000 is a multiple of 8, so the result has the same size whether or not the mode pads.
  std::string data(100000, '\0');
  for (auto& ch : data) ch = static_cast<char>(random());
  WriteAll(dir / "plain", data);
  // Mode and vector are left unset. Comparing later outputs with the expected file relies on
  // separate components with the same key giving the same bytes.
  auto encipher = [&](const std::string& in, const std::string& out) {
    TBlowFish bf(nullptr);
    bf.SetKey("file key 123");
    bf.SetInputType(SourceFile);
    bf.SetInputFilePath(in);
    bf.SetOutputFilePath(out);
    bf.EncryptInput();
  };
  encipher(dir / "plain", dir / "expected");
  const std::string expected = ReadFile(dir / "expected");
  ASSERT_EQ(expected.size(), data.size());

  // 64 KiB is less than the 100000 bytes of output, so that case must run out of room.
  SmallDisk small(dir / "small", 64 << 10);
  struct Case {
    const char* what;
    std::string out;
    std::function<void()> before;
    bool fails;
  };
  const Case cases[] = {
      {"new file", dir / "new", [] {}, false},
      {"replaced file", dir / "old", [&] {
         WriteAll(dir / "old", "previous contents");
         ::chmod((dir / "old").c_str(), 0640);
       }, false},
      {"the input itself", dir / "self", [&] { WriteAll(dir / "self", data); }, false},
      {"device", "/dev/null", [] {}, false},
      {"full disk", dir / "small/out", [&] { WriteAll(dir / "small/out", "previous contents"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    // The case is picked by its text, so rewording that entry in the table would silently make it
    // read the plain file instead.
    const std::string input = std::string(c.what) == "the input itself" ? c.out : dir / "plain";
    // Each case runs in a child process, so the limit set there does not bind the test itself,
    // which goes on writing files for later cases.
    ChildEnd end = RunChild(dir / "message", [&] {
      small.LimitThisProcess();
      encipher(input, c.out);
      return Byte(0);
    });
    const std::string folder = std::filesystem::path(c.out).parent_path().string();
    if (c.fails) {
      EXPECT_EQ(end.result, 255);
      EXPECT_NE(end.message.find(c.out), std::string::npos) << end.message;
      // The wording is checked only when the small disk is mounted; otherwise the run need only
      // fail and name the output file.
      if (small.Mounted()) {
        EXPECT_EQ(end.message.rfind("Disk full", 0), 0u) << end.message;
      }
      EXPECT_EQ(ReadFile(c.out), "previous contents");
    } else {
      EXPECT_EQ(end.result, 0) << end.message;
      if (folder != "/dev") {
        // Compared inside EXPECT_TRUE so that a mismatch does not print two 100000-byte strings.
        EXPECT_TRUE(ReadFile(c.out) == expected);
      }
    }
    if (folder == "/dev") {
      // Still being a character device shows that the output was written through it and no regular
      // file took its place.
      struct stat st {};
      ASSERT_EQ(::stat("/dev/null", &st), 0);
      EXPECT_TRUE(S_ISCHR(st.st_mode));
      continue;
    }
    for (const auto& e : std::filesystem::directory_iterator(folder))
      EXPECT_EQ(e.path().filename().string().find(".partial."), std::string::npos) << e.path();
  }
  struct stat st {};
  ASSERT_EQ(::stat((dir / "old").c_str(), &st), 0);
  // The mask drops the file type bits; 0640 was set before the replacement and must have been
  // carried over to the new file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(BlowFish, KeyIsNeitherReadableNorStored) {
  TBlowFish bf(nullptr);
  bf.SetName("BlowFish1");
  bf.SetKey("secret key value");
  bf.SetIVector("ivvector");
  EXPECT_EQ(bf.GetKey(), "");
  TMemoryStream stream;
  WriteComponent(&stream, &bf);
  // The stream is binary, so the string is built with its size; a zero byte would otherwise end
  // the search early.
  std::string form(static_cast<const char*>(stream.GetMemory()), static_cast<std::size_t>(stream.GetSize()));
  EXPECT_EQ(form.find("secret"), std::string::npos);
  EXPECT_EQ(form.find("ivvector"), std::string::npos);
}
