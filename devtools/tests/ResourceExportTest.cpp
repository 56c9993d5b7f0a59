// Exporting every resource of an image: the folder tree, the file kinds by option (checked
// with bmptopnm, giftopnm and icotool), names that would leave the folder, and a failed GIF
// export that stops the run without leaving an empty file.
#include <resimage/ExeImage.h>
#include <resimage/ResourceExport.h>

#include <gifwriter/GifMaker.h>
#include <rtl/CodePage.h>
#include <testing/Required.h>
#include <testing/TempRoot.h>
#include "DevtoolsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempRoot;
using testing_support::WriteFile;

namespace {

using devtoolstest::Have;
using devtoolstest::kPe;

// Dumps the resources of one fixture library into a temporary folder and checks what lands on
// disk. FilesBelow turns a folder into a set of relative paths, and Pnm turns a converter's output
// into a hash, so trees are compared as sets and pictures as hashes. As the expected names show,
// the first number in TExportOptions picks the bitmap files (1 .bmp, 2 .gif) and the second the
// icon files (1 .ico, 2 .bmp, 3 .gif).
std::set<std::string> FilesBelow(const std::string& dir) {
  std::set<std::string> out;
  // The set makes the result independent of the order in which the directory is walked. Empty
  // folders do not show up, since just regular files are recorded.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.insert(std::filesystem::relative(e.path(), dir).string());
  return out;
}

// A command that fails prints nothing, and two empty outputs have the same hash. That is why the
// callers assert first that both converters are installed.
std::string Pnm(const std::string& command) { return RunCommand(command + " 2>/dev/null | md5sum"); }

}  // namespace

TEST(ResourceExport, FolderAndSafeNames) {
  EXPECT_EQ(ExportFolderName("/opt/pel/", "C:\\WINDOWS\\notepad.exe"), "/opt/pel/notepad_exe/");
  // Only the first dot of the file name turns into an underscore, and the dot in the folder "v1.2"
  // plays no part.
  EXPECT_EQ(ExportFolderName("/opt/pel", "/data/v1.2/lib.x.dll"), "/opt/pel/lib_x.dll/");
  struct { const char* in; const char* out; } cases[] = {
      {"LOGO", "LOGO"}, {"a/b", "a_b"}, {"..\\..\\x", ".._.._x"}, {"..", "_."}, {".", "_"}, {"", "_"},
      {"C:evil", "C_evil"}, {"tab\there", "tab_here"}, {"32 X 32 16 Colors", "32 X 32 16 Colors"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.in), c.out) << c.in;
}

TEST(ResourceExport, DumpWritesEveryResourceByType) {
  TempRoot root("resdump");
  TExeImage image(nullptr, kPe + "res32.dll");
  const std::string folder = root.Path("res32_dll");
  const int files = DumpAllResources(&image, folder, TExportOptions{1, 1});
  // A group cursor's image is a cursor image (type 1): the dump writes nothing for it.
  const std::set<std::string> expected = {
      "CUSTOMTYPE/300.CUS", "BMPS/3.bmp", "BMPS/4.bmp", "BMPS/5.bmp", "BMPS/6.bmp", "BMPS/7.bmp",
      "MENUS/1.txt", "STRINGS/1.txt", "STRINGS/3.txt", "RCData/CONFIG.RCD", "RCData/101.RCD",
      "ICONS/21.ico", "ICONS/23.ico", "ICONS/24.ico", "ICONS/25.ico",
      "Version/1.Ver", "257/7.257", "259/8.259"};
  EXPECT_EQ(FilesBelow(folder), expected);
  // The returned count has to match the files on disk, so a resource that is skipped must not be
  // counted.
  EXPECT_EQ(files, int(expected.size()));
  // A bitmap resource is stored without the BMP file header, so equal bytes mean the export
  // rebuilt that header correctly.
  EXPECT_EQ(ReadFile(folder + "/BMPS/3.bmp"), ReadFile(kPe + "used.bmp"));
  EXPECT_EQ(ReadFile(folder + "/RCData/101.RCD"), ReadFile(kPe + "raw.bin"));
  if (Have("icotool", "icoutils")) {
    for (const char* ico : {"21", "23", "24", "25"}) {
      int status = 0;
      RunCommand(std::string("icotool -l '") + folder + "/ICONS/" + ico + ".ico' >/dev/null 2>&1", &status);
      EXPECT_EQ(status, 0) << ico;
    }
  }
}

TEST(ResourceExport, IconsAsBitmapsAndGifsShowTheSamePixels) {
  ASSERT_TRUE(testing_support::ToolInstalled("giftopnm", "netpbm"));
  ASSERT_TRUE(testing_support::ToolInstalled("bmptopnm", "netpbm"));
  TempRoot root("resdumpgif");
  TExeImage image(nullptr, kPe + "res32.dll");
  DumpAllResources(&image, root.Path("asbmp"), TExportOptions{1, 2});
  DumpAllResources(&image, root.Path("asgif"), TExportOptions{1, 3});
  for (const char* n : {"21", "23", "24", "25"}) {
    SCOPED_TRACE(n);
    const std::string bmp = root.Path("asbmp/ICONS/") + n + ".bmp", gif = root.Path("asgif/ICONS/") + n + ".gif";
    ASSERT_TRUE(std::filesystem::exists(gif));
    EXPECT_EQ(Pnm("bmptopnm '" + bmp + "'"), Pnm("giftopnm '" + gif + "'"));
  }
}

TEST(ResourceExport, FailedGifStopsAndLeavesNoFile) {
  ASSERT_TRUE(testing_support::ToolInstalled("giftopnm", "netpbm"));
  ASSERT_TRUE(testing_support::ToolInstalled("bmptopnm", "netpbm"));
  TempRoot root("resdumpfail");
  TExeImage image(nullptr, kPe + "res32.dll");
  TBmpToGif gif(nullptr);
  // Interlacing changes the order of the rows in the file but not the picture, so the hashes below
  // must still match the plain bitmaps.
  gif.SetInterlaced(true);
  // Bitmap 4 holds 24 bits per pixel: the GIF writer refuses it and the dump ends there.
  EXPECT_THROW(DumpAllResources(&image, root.Path("out"), TExportOptions{2, 1}, &gif), TgdImageGifException);
  const std::set<std::string> files = FilesBelow(root.Path("out"));
  // Bitmaps 3 to 6 are complete, while 7, which the full dump writes as a .bmp, has no file at
  // all, and nothing that would follow it is there.
  EXPECT_EQ(files, (std::set<std::string>{"CUSTOMTYPE/300.CUS", "BMPS/3.gif", "BMPS/4.gif", "BMPS/5.gif", "BMPS/6.gif"}));
  for (const auto& [gifName, bmpName] : {std::pair{"4", "mono"}, {"5", "four"}, {"6", "eight"}, {"3", "used"}})
    EXPECT_EQ(Pnm("giftopnm '" + root.Path("out/BMPS/") + gifName + ".gif'"), Pnm("bmptopnm '" + kPe + bmpName + ".bmp'"))
        << gifName;
}

TEST(ResourceExport, HostileNamesStayInsideTheFolder) {
  TempRoot root("resdumpnames");
  // The same library with a resource named "../../" and a type named "../../../."
  std::string dll = ReadFile(kPe + "res32.dll");
  // Puts a zero byte after each character, which for ASCII text is the UTF-16 form that resource
  // names have in the image.
  auto wide = [](const std::string& s) {
    std::string w;
    for (char c : s) w += std::string{c, '\0'};
    return w;
  };
  // Both new names are as long as the old ones (6 characters in 12 bytes, 10 in 20), so no offset
  // in the image moves.
  dll.replace(dll.find(wide("CONFIG")), 12, wide("../../"));
  dll.replace(dll.find(wide("CUSTOMTYPE")), 20, wide("../../../."));
  const std::string sandbox = root.Path("sandbox");
  std::filesystem::create_directories(sandbox + "/a/b");
  WriteFile(root.Path("hostile.dll"), dll);
  TExeImage image(nullptr, root.Path("hostile.dll"));
  DumpAllResources(&image, sandbox + "/a/b/out", TExportOptions{1, 1});
  // Unchanged, the type name would climb three levels from "out" and end in the sandbox itself, so
  // the listing starts there to catch it.
  for (const std::string& f : FilesBelow(sandbox)) EXPECT_EQ(f.rfind("a/b/out/", 0), 0u) << f;
  EXPECT_TRUE(std::filesystem::exists(sandbox + "/a/b/out/RCData/.._.._.RCD"));
  // The extension is the first three characters of the type name, as with CUS above. Here "../"
  // becomes ".._", which gives "300." followed by ".._".
  EXPECT_TRUE(std::filesystem::exists(sandbox + "/a/b/out/.._.._.._./300..._"));
}
