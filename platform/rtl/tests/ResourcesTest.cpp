// Embedded resources read from a loaded shared library, from module files on disk and by a
// running program from itself; damaged module files; the resource compiler's input checks.
#include <rtl/Exceptions.h>
#include <rtl/Resources.h>
#include <rtl/VersionInfo.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Both roots are compile-time macros: the modules under test come from the build tree, and the
// expected bytes come from the fixture files in the source tree.
const std::string kBin = TEST_BINARY_DIR;
const std::string kLib = kBin + "/librtl_res_fixture_lib.so";
const std::string kProg = kBin + "/rtl_res_fixture_prog";
const std::string kFixtures = std::string(TEST_SOURCE_DIR) + "/fixtures";

// Gives an empty string when the file can't be opened, so a missing fixture shows up as a failed
// comparison with the resource's bytes, not as an error here.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads the command's whole output before pclose waits for it. status is written only if popen
// worked, so callers preset it to the value that fails their check; it holds a wait status, where
// 0 still means a normal exit with code 0.
std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

class ResourcesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kLib) && fs::exists(kProg))
        << "resource fixtures not built (platform/rtl needs add_subdirectory(tests/fixtures))";
    // mkdtemp writes the chosen name over the X's, so the template must be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/rtl-res-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    temp_ = tmpl;
  }
  // Runs even when an assertion in SetUp failed; temp_ is then still empty and there is nothing to
  // remove.
  void TearDown() override {
    if (!temp_.empty()) fs::remove_all(temp_);
  }
  std::string temp_;
};

std::string Bytes(HMODULE m, const TResName& name, const TResName& type) {
  HRSRC r = FindResource(m, name, type);
  if (!r) return "<none>";
  return std::string(static_cast<const char*>(LockResource(LoadResource(m, r))), SizeofResource(m, r));
}

// Checks everything the fixture library carries, through any handle to it.
void ExpectLibraryResources(HMODULE m) {
  EXPECT_EQ(Bytes(m, "DATA1", RT_RCDATA), Slurp(kFixtures + "/lib/res/RCDATA/DATA1.bin"));
  // Names match without regard to case, and "#42" below is the text form of the number 42. The
  // type counts too: TFORM1 is found under "form" but not under RT_RCDATA.
  EXPECT_EQ(Bytes(m, "data1", RT_RCDATA), Slurp(kFixtures + "/lib/res/RCDATA/DATA1.bin"));
  EXPECT_EQ(Bytes(m, 42, RT_RCDATA), "forty-two");
  EXPECT_EQ(Bytes(m, "#42", RT_RCDATA), "forty-two");
  EXPECT_EQ(Bytes(m, "TFORM1", "form"), Slurp(kFixtures + "/lib/res/FORM/TFORM1.dfm"));
  EXPECT_EQ(Bytes(m, "TFORM1", RT_RCDATA), "<none>");
  EXPECT_EQ(Bytes(m, "MISSING", RT_RCDATA), "<none>");

  std::vector<std::string> names;
  // The callback returns true to go on to the next name. The result is compared unsorted, so the
  // order, number before name, is part of what is checked.
  EXPECT_TRUE(EnumResourceNames(m, RT_RCDATA, [&](const TResName& n) {
    names.push_back(n.ToString());
    return true;
  }));
  EXPECT_EQ(names, (std::vector<std::string>{"#42", "DATA1"}));
  std::vector<std::string> types;
  EnumResourceTypes(m, [&](const TResName& t) {
    types.push_back(t.ToString());
    return true;
  });
  // Sorted because the order of types is not checked; the sort is by text, which puts "#10" before
  // "#2".
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<std::string>{"#1", "#10", "#12", "#14", "#16", "#2", "#3", "#6", "FORM"}));

  // Bitmaps are DIBs (the file without its 14-byte header); icons and cursors are split into
  // images and a group, and put back together byte for byte.
  EXPECT_EQ(Bytes(m, "SMALL", RT_BITMAP), Slurp(kFixtures + "/lib/res/BITMAP/SMALL.bmp").substr(14));
  std::string file;
  // The bool picks cursors (true) or icons (false). POINTER exists only as a cursor, so asking for
  // it as an icon further down must fail.
  ASSERT_TRUE(LoadIconResourceFile(m, "appicon", false, &file));
  EXPECT_EQ(file, Slurp(kFixtures + "/lib/res/ICON/APPICON.ico"));
  ASSERT_TRUE(LoadIconResourceFile(m, "POINTER", true, &file));
  EXPECT_EQ(file, Slurp(kFixtures + "/lib/res/CURSOR/POINTER.cur"));
  EXPECT_FALSE(LoadIconResourceFile(m, "POINTER", false, &file));
  int images = 0;
  EnumResourceNames(m, RT_ICON, [&](const TResName& n) {
    EXPECT_TRUE(n.IsId());
    ++images;
    return true;
  });
  EXPECT_EQ(images, 2);

  // Strings are stored in blocks of sixteen ids, so 2 and 16 are gaps in blocks that exist for 1
  // and 17. The last two ids lie outside 16 bits and must not wrap: -1 cut to 16 bits would be
  // 65535 and wrongly give "Last".
  struct Case {
    int id;
    const char* text;
  } strings[] = {{1, "Library string one"},
                 {17, "M\xE4rz mit \xC4 und \x80"},  // UTF-8 source, 1252 result
                 {62300, "Line one\nLine two"},
                 {65535, "Last"},
                 {2, ""},
                 {16, ""},
                 {70000, ""},
                 {-1, ""}};
  for (const Case& c : strings) EXPECT_EQ(LoadStr(m, c.id), c.text) << c.id;
  // Five bytes hold four characters and the terminator; the returned length leaves the terminator
  // out.
  char small[5];
  EXPECT_EQ(LoadString(m, 1, small, sizeof small), 4);
  EXPECT_STREQ(small, "Libr");

  TVersionInfo info;
  ASSERT_TRUE(GetModuleVersionInfo(m, info));
  Word v[4];
  info.GetFileVersion(v);
  EXPECT_EQ(std::vector<Word>(v, v + 4), (std::vector<Word>{1, 2, 3, 4}));
  info.GetProductVersion(v);
  EXPECT_EQ(std::vector<Word>(v, v + 4), (std::vector<Word>{5, 6, 0, 0}));
  EXPECT_EQ(info.Fixed.dwFileFlags, 2u);
  // String names in the version block are also looked up without regard to case.
  EXPECT_EQ(info.GetString("companyname"), "Fixture Company");
  EXPECT_EQ(info.GetString("ProductName"), "Fixture \xC4rger");
  EXPECT_EQ(info.GetString("Comments"), "");
  ASSERT_EQ(info.Translations.size(), 1u);
  // The pair is language and code page; written as four hex digits each, 0409 and 04E4 give the
  // name of the string table checked below, "040904E4". 0x04E4 is 1252, the code page of the
  // expected texts.
  EXPECT_EQ(info.Translations[0], std::make_pair(Word(0x0409), Word(0x04E4)));
  ASSERT_FALSE(info.Strings.empty());
  EXPECT_EQ(info.Strings[0].Table, "040904E4");
}

TEST_F(ResourcesTest, LoadedSharedLibraryRegistersItsResources) {
  void* lib = dlopen(kLib.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  // The library's functions are reached through dlsym, so loadStr runs LoadStr as called from
  // inside the library, while a plain LoadStr here is called from the test program.
  auto instance = reinterpret_cast<HMODULE (*)()>(dlsym(lib, "FixtureLibInstance"));
  auto loadStr = reinterpret_cast<const char* (*)(int)>(dlsym(lib, "FixtureLibLoadStr"));
  ASSERT_TRUE(instance && loadStr);
  HMODULE m = instance();
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m, HInstance);  // each module has its own handle
  // Both sides are made canonical so that a symbolic link in the build path doesn't make equal
  // files look different.
  EXPECT_EQ(fs::canonical(GetModuleFileName(m)), fs::canonical(kLib));
  ExpectLibraryResources(m);
  // Each module's LoadStr reads its own table first; a string the caller's module lacks comes
  // from the other loaded modules.
  EXPECT_EQ(std::string(loadStr(1)), "Library string one");
  EXPECT_EQ(LoadStr(1), "Test program string one");
  // String 5 is in the test program and 62300 in the library, so these two lines check the
  // fallback in both directions.
  EXPECT_EQ(std::string(loadStr(5)), "Five");
  EXPECT_EQ(LoadStr(62300), "Line one\nLine two");
  // The fallback is for strings only: FindResource looks in no module but the one it is given.
  EXPECT_EQ(FindResource(HInstance, "DATA1", RT_RCDATA), nullptr);
  // From here on m is a stale handle. Looking it up must give null without touching the unmapped
  // library, and the fallback that found 62300 above must find nothing.
  dlclose(lib);
  // Unloading withdraws the resources.
  EXPECT_EQ(FindResource(m, "DATA1", RT_RCDATA), nullptr);
  EXPECT_EQ(LoadStr(62300), "");
}

TEST_F(ResourcesTest, RunningTestReadsItsOwnResources) {
  EXPECT_EQ(HInstance, GetMainInstance());
  EXPECT_EQ(fs::canonical(GetModuleFileName(HInstance)), fs::canonical("/proc/self/exe"));
  EXPECT_EQ(Bytes(HInstance, "SELF", RT_RCDATA), "the test program itself");
  EXPECT_EQ(LoadStr(5), "Five");
  EXPECT_EQ(LoadStr(HInstance, 1), "Test program string one");
  TVersionInfo info;
  ASSERT_TRUE(GetModuleVersionInfo(HInstance, info));
  EXPECT_EQ(info.Fixed.dwFileVersionMS, (3u << 16) | 1u);
  EXPECT_EQ(info.Fixed.dwFileVersionLS, (4u << 16) | 1u);
  EXPECT_EQ(info.GetString("FileDescription"), "Run-time library tests");
}

TEST_F(ResourcesTest, ModuleFilesOnDiskAreReadThroughTheirSectionTable) {
  HMODULE lib = LoadModuleResources(kLib);
  // A module opened from disk reports the path exactly as it was passed in, so no canonical form
  // is needed. Each such handle is released with FreeModuleResources.
  EXPECT_EQ(GetModuleFileName(lib), kLib);
  ExpectLibraryResources(lib);
  FreeModuleResources(lib);

  HMODULE prog = LoadModuleResources(kProg);
  EXPECT_EQ(Bytes(prog, "BLOB", RT_RCDATA), "program blob");
  EXPECT_EQ(LoadStr(prog, 7), "Program string seven");
  // With an explicit handle there is no fallback: the test program has its own string 1, but it
  // must not appear here.
  EXPECT_EQ(LoadStr(prog, 1), "");
  FreeModuleResources(prog);

  TVersionInfo info;
  // Takes a path and needs no module handle. For a file without version data it returns false, as
  // the end of this test checks.
  ASSERT_TRUE(GetFileVersionInfo(kProg, info));
  Word v[4];
  info.GetFileVersion(v);
  EXPECT_EQ(std::vector<Word>(v, v + 4), (std::vector<Word>{9, 8, 7, 6}));
  info.GetProductVersion(v);  // defaults to the file version
  EXPECT_EQ(std::vector<Word>(v, v + 4), (std::vector<Word>{9, 8, 7, 6}));
  EXPECT_EQ(info.GetString("CompanyName"), "Program Company");

  // readelf agrees that the section is there.
  int status = 0;
  std::string sections = RunCommand("readelf -S -W '" + kProg + "' 2>&1", &status);
  EXPECT_NE(sections.find(".collection_res"), std::string::npos);

  // A module without resources: fine, and empty.
  HMODULE none = LoadModuleResources(kBin + "/librtl.so");
  EXPECT_EQ(FindResource(none, "BLOB", RT_RCDATA), nullptr);
  EXPECT_FALSE(EnumResourceTypes(none, [](const TResName&) { return true; }));
  FreeModuleResources(none);
  EXPECT_FALSE(GetFileVersionInfo(kBin + "/librtl.so", info));
}

TEST_F(ResourcesTest, RunningProgramReadsItsOwnResources) {
  // Starts as -1 so that a command that could not be started doesn't pass as a clean exit.
  int status = -1;
  std::string out = RunCommand("'" + kProg + "'", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("same=1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("str7=Program string seven\n"), std::string::npos) << out;
  EXPECT_NE(out.find("blob=program blob\n"), std::string::npos) << out;
  EXPECT_NE(out.find("company=Program Company\n"), std::string::npos) << out;
  EXPECT_NE(out.find("file=" + fs::canonical(kProg).string() + "\n"), std::string::npos) << out;
}

TEST_F(ResourcesTest, DamagedModuleFilesGiveClearErrors) {
  std::string image = Slurp(kLib);
  // Finds the resource block in the file by its first eight bytes. The length is given because the
  // literal contains zeros and would otherwise end after the 1.
  std::size_t blob = image.find(std::string("CRES\x01\0\0\0", 8));
  ASSERT_NE(blob, std::string::npos);
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::string path = temp_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  // Patches a fresh copy of the intact image, so each case has a single fault. The offsets used
  // below follow the block's layout: version at 4, size at 8, entry count at 12, and the first
  // entry at 16, with its name offset 12 and its data offset 16 bytes in.
  auto patch32 = [&](std::size_t at, std::uint32_t v) {
    std::string copy = image;
    std::memcpy(&copy[at], &v, 4);
    return copy;
  };
  // what serves as trace label and as file name; message is a fragment the error text must
  // contain.
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
    const char* twin = nullptr;  // a second file naming the same resource
  } cases[] = {
      {"not ELF", "hello, world, this is text and no module at all........................", "not an ELF file"},
      {"too short", "\x7F" "ELF", "not an ELF file"},
      {"truncated", image.substr(0, image.size() / 2), "out of bounds"},
      {"blob size", patch32(blob + 8, 0x7FFFFFF0u), "blob size out of bounds"},
      {"entry count", patch32(blob + 12, 0x10000000u), "entry table out of bounds"},
      {"data offset", patch32(blob + 16 + 16, 0xFFFFFF00u), "data out of bounds"},
      {"name offset", patch32(blob + 16 + 12, 0xFFFFFF00u), "name offset out of bounds"},
      {"version", patch32(blob + 4, 7), "unknown version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = write(c.what, c.bytes);
    try {
      HMODULE m = LoadModuleResources(path);
      FreeModuleResources(m);
      // Reached only if the damaged file loaded without an exception. It records the failure and
      // lets the remaining cases run.
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_NE(e.GetMessage().find(path), std::string::npos) << e.GetMessage();
      EXPECT_NE(e.GetMessage().find(c.message), std::string::npos) << e.GetMessage();
    }
    // The same damaged file must make this call return false, where LoadModuleResources throws.
    TVersionInfo info;
    EXPECT_FALSE(GetFileVersionInfo(path, info));
  }
  // A file that can't be opened raises a different exception from one that opens but can't be read
  // as a module.
  EXPECT_THROW(LoadModuleResources(temp_ + "/missing.so"), EFOpenError);
}

TEST_F(ResourcesTest, DamagedVersionResourceIsRejected) {
  HMODULE lib = LoadModuleResources(kLib);
  HRSRC r = FindResource(lib, 1, RT_VERSION);
  ASSERT_NE(r, nullptr);
  // Copied before the module is freed, because the resource's memory belongs to the module.
  std::string data(static_cast<const char*>(LoadResource(lib, r)), SizeofResource(lib, r));
  FreeModuleResources(lib);
  EXPECT_NO_THROW(ParseVersionInfo(data.data(), data.size()));
  // Covers no data, a cut inside the header, a cut halfway and a single missing byte; each must
  // throw, not read past the given length.
  for (std::size_t cut : {std::size_t(0), std::size_t(5), data.size() / 2, data.size() - 1})
    EXPECT_THROW(ParseVersionInfo(data.data(), cut), EReadError) << cut;
  std::string longer = data;
  // The first two bytes are the block's own length, low byte first, so it now claims 0x7FFF, or
  // 32767, bytes, more than the data holds.
  longer[0] = '\xFF';
  longer[1] = '\x7F';
  EXPECT_THROW(ParseVersionInfo(longer.data(), longer.size()), EReadError);
}

TEST_F(ResourcesTest, ResourceCompilerRejectsBadInput) {
  const std::string rescomp = kBin + "/rescomp";
  ASSERT_TRUE(fs::exists(rescomp));
  struct Case {
    const char* what;
    const char* file;
    // A std::string, because the icon cases contain zero bytes. The out-of-bounds icon is 22 bytes
    // long, yet its directory entry promises 255 bytes of image at offset 22 (0x16), right where
    // the file ends.
    std::string content;
    const char* message;
    // The pairs collide by resource name, not file name: the extension is dropped, case is ignored
    // and numbers are compared by value, so 7.bin and 07.dat are both resource 7.
    const char* twin = nullptr;  // a second file naming the same resource
  } cases[] = {
      {"duplicate string", "strings.txt", "1=a\n1=b\n", "defined twice"},
      {"bad string id", "strings.txt", "x=a\n", "string ids"},
      {"no equals", "strings.txt", "hello\n", "expected id=text"},
      {"bad version", "version.txt", "FILEVERSION=1.2.3.4.5\n", "bad version"},
      {"stray file", "notes.txt", "x", "strings.txt and version.txt only"},
      {"duplicate name", "RCDATA/a.bin", "x", "defined twice", "RCDATA/A.dat"},
      {"duplicate number", "RCDATA/7.bin", "x", "defined twice", "RCDATA/07.dat"},
      {"duplicate among many", "RCDATA/K.bin", "x", "defined twice", "RCDATA/k.dat"},
      {"number zero", "RCDATA/0.bin", "x", "from 1 to 65535"},
      {"not a bitmap", "BITMAP/X.bmp", "GIF89a..........................", "not a BMP file"},
      {"not an icon", "ICON/X.ico", "\x00\x00\x02\x00\x01\x00"s, "not an icon"},
      {"icon out of bounds", "ICON/X.ico", "\x00\x00\x01\x00\x01\x00\x02\x02\x00\x00\x01\x00\x20\x00\xFF\x00\x00\x00\x16\x00\x00\x00"s, "out of bounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, since all of them share temp_ and files left by one case
    // would change the next.
    fs::path dir = fs::path(temp_) / c.what;
    // ofstream creates no folders, so they must exist before the case's files are written.
    for (const char* sub : {"RCDATA", "BITMAP", "ICON"}) fs::create_directories(dir / sub);
    std::ofstream(dir / c.file, std::ios::binary) << c.content;
    if (c.twin) std::ofstream(dir / c.twin) << "y";
    // Other resources beside the pair: the pair is found among them.
    if (std::string(c.what) == "duplicate among many")
      for (int i = 1; i <= 50; ++i) std::ofstream(dir / ("RCDATA/N" + std::to_string(i) + ".bin")) << i;
    // Starts as 0, the value that fails the check below, so a compiler that never ran isn't taken
    // for one that rejected its input.
    int status = 0;
    // The quotes are needed because the folder is named after the case and contains spaces. 2>&1
    // brings error messages into the output, as popen passes on standard output alone.
    std::string out = RunCommand("'" + rescomp + "' '" + dir.string() + "' '" + temp_ + "/o.bin' '" + temp_ + "/o.cpp' t 2>&1", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

}  // namespace
