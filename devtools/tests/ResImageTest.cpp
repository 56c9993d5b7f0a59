// The executable image resource model: the tree of the LLVM-built fixtures and of real images
// against llvm-readobj --coff-resources, rendering, saving (checked with bmptopnm, icotool and
// pngtopam), and damaged images that must be refused without reading outside the file.
#include <resimage/ExeImage.h>

#include <gdi/Dib.h>
#include <gdi/Graphic.h>
#include <gdi/Picture.h>
#include <rtl/CodePage.h>
#include <rtl/StringList.h>
#include <rtl/Streams.h>
#include <testing/Required.h>
#include <testing/TempRoot.h>
#include "DevtoolsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <memory>
#include <random>
#include <set>
#include <sstream>

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempRoot;
using testing_support::WriteFile;

namespace {

using devtoolstest::Have;
using devtoolstest::kPe;

// The trailing slash lets callers append a folder name directly, as in kReal + "nsis".
const std::string kReal = std::string(PROJECT_SOURCE_DIR) + "/data/devtools/";

// The tests that need the tool first assert that this is not empty, because the result is pasted
// in front of the options to form a shell command.
std::string ReadObj() { return testing_support::LlvmTool("llvm-readobj"); }

// One resource as both sides see it: type, name, data address and size.
using Entry = std::tuple<std::string, std::string, std::uint32_t, std::uint32_t>;

// Brings the tool's type and name labels into the form ItemKey() builds, so that the two trees can
// be compared as sets.
std::string Key(const std::string& text) {
  // "CURSOR (ID 1)" / "ID 257" / "(ID 5)" -> "#1", "#257", "#5"; a name stays as it is.
  auto id = text.find("ID ");
  // "ID " inside a name is not enough: "VALID X" has neither a parenthesis nor the prefix and
  // stays a name. For "CURSOR (ID 1)" the match is at 8, the text from 11 on is "1)", and stoul
  // stops at the parenthesis, giving "#1".
  if (id != std::string::npos && (text.find('(') != std::string::npos || text.rfind("ID ", 0) == 0))
    return "#" + std::to_string(std::stoul(text.substr(id + 3)));
  return text;
}

// The resources llvm-readobj lists (the first language of every name).
std::set<Entry> OracleTree(const std::string& file) {
  // Reads the listing as a small state machine: the type, name and address lines are remembered,
  // and the size line completes an entry. This relies on DataRVA being printed before DataSize. If
  // the tool fails, its output is empty and so is the set.
  std::set<Entry> out;
  std::istringstream in(RunCommand(ReadObj() + " --coff-resources '" + file + "' 2>/dev/null"));
  std::string line, type, name;
  // Starts as true so that a size line seen before any name adds nothing.
  bool taken = true;
  std::uint32_t rva = 0;
  // Strips the indentation and the " [" or " {"-style opening only where it is a bracket or space,
  // so "Type: X [" becomes "Type: X". A line of spaces becomes empty, since erasing up to npos
  // removes everything.
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    while (!s.empty() && (s.back() == ' ' || s.back() == '[')) s.pop_back();
    return s;
  };
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.rfind("Type: ", 0) == 0) type = Key(t.substr(6));
    else if (t.rfind("Name: ", 0) == 0) {
      name = Key(t.substr(6));
      // A new name opens the way for one entry; the first size line closes it again, so further
      // languages of the same name are skipped.
      taken = false;
    } else if (t.rfind("DataRVA: ", 0) == 0) rva = std::stoul(t.substr(9), nullptr, 16);
    else if (t.rfind("DataSize: ", 0) == 0 && !taken) {
      // The size is parsed as decimal, unlike the address, which is hexadecimal.
      out.insert({type, name, rva, std::uint32_t(std::stoul(t.substr(10)))});
      taken = true;
    }
  }
  return out;
}

// Uses the number and not NameText() for unnamed items, because NameText() gives known types as
// words such as "Bitmap" where the tool's key is "#2". Names are converted to UTF-8 to match the
// tool's output.
std::string ItemKey(TResourceItem* item) {
  if (item->HasName()) return AnsiToUtf8(item->NameText());
  return "#" + std::to_string(item->GetId());
}

// Our tree, with the hidden icon and cursor images added back.
std::set<Entry> ModelTree(TExeImage& image) {
  std::set<Entry> out;
  TResourceList* root = image.GetResources();
  std::vector<TResourceItem*> types;
  for (Integer i = 0; i < root->GetCount(); ++i) types.push_back(root->GetItem(i));
  // Either list can be null, so both are checked before they join the types taken from the root.
  if (image.GetIconImages()) types.push_back(image.GetIconImages());
  if (image.GetCursorImages()) types.push_back(image.GetCursorImages());
  for (TResourceItem* type : types) {
    TResourceList* names = type->ItemList();
    for (Integer k = 0; k < names->GetCount(); ++k) {
      TResourceItem* item = names->GetItem(k);
      std::uint32_t size = 0;
      item->GetData(&size);  // GetSize() is 0 for group icons and cursors: they are lists
      out.insert({ItemKey(type), ItemKey(item), item->GetDataAddress(), size});
    }
  }
  return out;
}

// Keeps the order of the list, so comparisons with it also check how the model sorts its items.
std::vector<std::string> Names(TResourceList* list) {
  std::vector<std::string> out;
  for (Integer i = 0; i < list->GetCount(); ++i) out.push_back(list->GetItem(i)->NameText());
  return out;
}

// Compares the displayed text, so a numbered item is found as "257" and a known type as "Bitmap".
// Gives the first match, or nullptr if there is none.
TResourceItem* Find(TResourceList* list, const std::string& name) {
  for (Integer i = 0; i < list->GetCount(); ++i)
    if (list->GetItem(i)->NameText() == name) return list->GetItem(i);
  return nullptr;
}

std::string Saved(TResourceItem* item) {
  TStringStream s;
  item->SaveData(&s);
  return s.GetDataString();
}

// Every operation on every item, as a browser and an export would do them. Errors of the
// model (EExeError) and of the graphics codecs are fine; anything else is not.
void WalkAll(TResourceList* list, int depth = 0) {
  // Bounds the recursion should damaged data make lists nest endlessly. A failed ASSERT returns
  // from this call only, so the callers go on with their remaining items.
  ASSERT_LT(depth, 8);
  Integer count = 0;
  try {
    count = list->GetCount();
  } catch (const EExeError&) {
    return;
  }
  for (Integer i = 0; i < count; ++i) {
    TResourceItem* item = list->GetItem(i);
    // Each step has its own try block, so an error in one does not keep the later ones from
    // running on the same item.
    try { item->NameText(); } catch (const EExeError&) {}
    // If IsList() raises, the item is handled as a leaf and the data operations are still tried on
    // it.
    bool isList = false;
    try { isList = item->IsList(); } catch (const EExeError&) {}
    if (isList) {
      try {
        WalkAll(item->ItemList(), depth + 1);
      } catch (const EExeError&) {}
      continue;
    }
    try { item->GetOffset(); item->GetSize(); } catch (const EExeError&) {}
    // The wider Exception is caught from here on, because saving and rendering can raise other
    // kinds too, such as the EConvertError for an item that has no text form.
    try { Saved(item); } catch (const Exception&) {}
    TStringList lines;
    try { item->AssignToStrings(&lines); } catch (const Exception&) {}
    TPicture picture;
    try { picture.Assign(item); } catch (const Exception&) {}
  }
}

// A PPM of what the graphics layer decoded.
std::string PpmOf(TGraphic* graphic) {
  TBitmap* bitmap = dynamic_cast<TBitmap*>(graphic);
  // This text cannot equal a PPM, which starts with "P6", so a wrong graphic class shows up as a
  // failed comparison.
  if (!bitmap) return "not a bitmap";
  gdi::Surface* s = gdi::SurfaceOf(bitmap->GetHandle());
  std::string out = "P6\n" + std::to_string(s->Width()) + " " + std::to_string(s->Height()) + "\n255\n";
  for (int y = 0; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x) {
      // A COLORREF holds red in its lowest byte, so taking the bytes from low to high gives the
      // PPM order: 0x00332211 is written as 11 22 33.
      const COLORREF c = s->ColorOf(s->GetValue(x, y));
      out += char(c & 0xFF);
      out += char((c >> 8) & 0xFF);
      out += char((c >> 16) & 0xFF);
    }
  return out;
}

// Every bitmap saved decodes with bmptopnm to what the graphics layer shows; every icon
// image saved lists in icotool.
void CheckExports(TExeImage& image) {
  TempRoot root("resreal");
  // Each tool is looked up separately; without one, only its own branch below is skipped.
  const bool netpbm = Have("bmptopnm", "netpbm"), icotool = Have("icotool", "icoutils");
  // Files are numbered instead of named after their resources, so equal names in different lists
  // cannot overwrite each other.
  int n = 0;
  // A std::function and not a plain auto lambda, because the body calls itself by name. Group
  // icons are lists, so the walk reaches their single images through them and does not need the
  // hidden image lists.
  std::function<void(TResourceList*)> walk = [&](TResourceList* list) {
    for (Integer i = 0; i < list->GetCount(); ++i) {
      TResourceItem* item = list->GetItem(i);
      if (item->IsList()) {
        walk(item->ItemList());
        continue;
      }
      const std::string out = root.Path("item" + std::to_string(n++));
      if (dynamic_cast<TBitMapResource*>(item) && netpbm) {
        SCOPED_TRACE("bitmap " + item->NameText());
        item->SaveToFile(out + ".bmp");
        TPicture picture;
        picture.Assign(item);
        // The exit status is not looked at: a failed conversion leaves no matching PPM, and the
        // comparison below fails.
        RunCommand("bmptopnm '" + out + ".bmp' > '" + out + ".ppm' 2>/dev/null");
        EXPECT_EQ(ReadFile(out + ".ppm"), PpmOf(picture.GetGraphic()));
      } else if (dynamic_cast<TIconResEntry*>(item) && icotool) {
        SCOPED_TRACE("icon " + item->NameText());
        item->SaveToFile(out + ".ico");
        int status = 0;
        RunCommand("icotool -l '" + out + ".ico' >/dev/null 2>&1", &status);
        EXPECT_EQ(status, 0);
      }
    }
  };
  walk(image.GetResources());
}

}  // namespace

TEST(ResImage, FixtureTreeMatchesReadobj) {
  ASSERT_FALSE(ReadObj().empty()) << testing_support::MissingTool("llvm-readobj-14", "llvm-14");
  for (const char* name : {"res32.dll", "res64.dll"}) {
    SCOPED_TRACE(name);
    TExeImage image(nullptr, kPe + name);
    std::set<Entry> ours = ModelTree(image), oracle = OracleTree(kPe + name);
    // The fixed count keeps two empty sets from passing as equal.
    EXPECT_EQ(ours.size(), 22u);
    EXPECT_EQ(ours, oracle);
  }
}

TEST(ResImage, RealImagesMatchReadobj) {
  ASSERT_FALSE(ReadObj().empty()) << testing_support::MissingTool("llvm-readobj-14", "llvm-14");
  std::vector<std::string> files;
  for (const char* dir : {"nsis", "perf"}) {
    std::error_code ec;
    // With the error code, a missing folder yields no entries instead of throwing; the assertion
    // after the loop then reports that nothing was found.
    for (const auto& e : std::filesystem::directory_iterator(kReal + dir, ec)) files.push_back(e.path().string());
  }
  ASSERT_FALSE(files.empty()) << "no real images in " << kReal << ": scripts/setup.d/devtools-data.sh fetches them (scripts/setup runs it)";
  int withResources = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    int status = 0;
    // Run before the model opens the file, because both the refusal branch and the success path
    // need to know whether the tool accepted it.
    RunCommand(ReadObj() + " --coff-resources '" + file + "' >/dev/null 2>&1", &status);
    std::unique_ptr<TExeImage> image;
    try {
      image = std::make_unique<TExeImage>(nullptr, file);
      // Asked for inside the try block because a file without resources can be reported here and
      // not by the constructor.
      image->GetResources();
    } catch (const EExeError& e) {
      // Not an image, or one without resources: the oracle must not find a tree either.
      std::set<Entry> oracle = status == 0 ? OracleTree(file) : std::set<Entry>{};
      EXPECT_TRUE(oracle.empty()) << e.what();
      continue;
    }
    // A file the model accepts must be accepted by the tool as well.
    ASSERT_EQ(status, 0);
    ++withResources;
    EXPECT_EQ(ModelTree(*image), OracleTree(file));
    WalkAll(image->GetResources());
    CheckExports(*image);
  }
  // Refused files are skipped above, so without this minimum a model that refused everything would
  // pass.
  EXPECT_GT(withResources, 10);
}

TEST(ResImage, RootListHidesOnlyIconAndCursorImages) {
  TExeImage image(nullptr, kPe + "res32.dll");
  TResourceList* root = image.GetResources();
  // Named types come first, then the numbered ones by rising id: Bitmap is 2, Menu 4, String 6 and
  // so on up to 259. Types 1 and 3, the single cursor and icon images, are the ones missing here.
  EXPECT_EQ(Names(root), (std::vector<std::string>{"CUSTOMTYPE", "Bitmap", "Menu", "String", "RCData", "Cursor",
                                                   "Icon", "Version", "257", "259"}));
  ASSERT_NE(image.GetIconImages(), nullptr);
  ASSERT_NE(image.GetCursorImages(), nullptr);
  // Agrees with the groups: three images are listed under "1" and one under "MAINICON".
  EXPECT_EQ(image.GetIconImages()->ItemList()->GetCount(), 4);
  TResourceItem* bitmaps = Find(root, "Bitmap");
  ASSERT_TRUE(bitmaps->IsList());
  EXPECT_EQ(bitmaps->GetSize(), 0u);
  EXPECT_EQ(Names(bitmaps->ItemList()), (std::vector<std::string>{"LOGO", "1", "2", "3", "4"}));
  EXPECT_EQ(bitmaps->ItemList()->GetItem(0)->GetResTypeName(), "Bitmap");
  TResourceItem* logo = bitmaps->ItemList()->GetItem(0);
  EXPECT_FALSE(logo->IsList());
  try {
    // Asking a leaf for its list must raise instead of giving null or an empty list; FAIL() is
    // reached only if nothing was raised.
    logo->ItemList();
    FAIL();
  } catch (const EExeError& e) {
    EXPECT_STREQ(e.what(), "ResourceItem is not a list");
  }
  // High-numbered types are ordinary items.
  TResourceItem* t257 = Find(root, "257");
  ASSERT_NE(t257, nullptr);
  EXPECT_EQ(Saved(t257->ItemList()->GetItem(0)), std::string("type 257"));
}

TEST(ResImage, SixtyFourBitImageReadsLikeThirtyTwo) {
  TExeImage a(nullptr, kPe + "res32.dll"), b(nullptr, kPe + "res64.dll");
  // The optional header has a different layout in 64-bit images, so equal trees show that the
  // resource directory is found in both.
  EXPECT_EQ(Names(a.GetResources()), Names(b.GetResources()));
  TResourceItem* s32 = Find(a.GetResources(), "String")->ItemList()->GetItem(0);
  TResourceItem* s64 = Find(b.GetResources(), "String")->ItemList()->GetItem(0);
  EXPECT_EQ(Saved(s32), Saved(s64));
}

TEST(ResImage, BitmapsSaveAsTheirFiles) {
  TempRoot root("resbmp");
  TExeImage image(nullptr, kPe + "res32.dll");
  TResourceList* bitmaps = Find(image.GetResources(), "Bitmap")->ItemList();
  // Maps each resource name to the bitmap file it was compiled from.
  const std::map<std::string, std::string> sources = {
      {"1", "mono.bmp"}, {"2", "four.bmp"}, {"3", "eight.bmp"}, {"4", "true.bmp"}, {"LOGO", "used.bmp"}};
  for (const auto& [name, file] : sources) {
    SCOPED_TRACE(name);
    TResourceItem* item = Find(bitmaps, name);
    ASSERT_NE(item, nullptr);
    std::string saved = Saved(item);
    // The resource compiler drops the file header; saving puts the same one back.
    EXPECT_EQ(saved, ReadFile(kPe + file));
    if (Have("bmptopnm", "netpbm")) {
      const std::string out = root.Path(name + ".bmp");
      item->SaveToFile(out);
      EXPECT_EQ(RunCommand("bmptopnm '" + out + "' 2>/dev/null | md5sum"),
                RunCommand("bmptopnm '" + kPe + file + "' 2>/dev/null | md5sum"));
    }
  }
  // Reads the low 16 bits of the pixel data offset, stored at byte 10 of a bitmap file with the
  // low byte first. The offsets expected here all fit.
  auto offset = [](const std::string& s) { return Byte(s[10]) | Byte(s[11]) << 8; };
  // The file header takes 14 bytes, the info header 40 and the palette 4 * 256 = 1024. A used
  // count of 0 means the full palette at 8 bits.
  EXPECT_EQ(offset(Saved(Find(bitmaps, "3"))), 1078);  // 256 colours, used count 0
  EXPECT_EQ(offset(Saved(Find(bitmaps, "4"))), 54);    // 24 bits
  // Here the header gives 40 used colours, so the palette is 160 bytes and the pixels start at
  // 214, not at 1078.
  EXPECT_EQ(offset(Saved(Find(bitmaps, "LOGO"))), 54 + 4 * 40);

  TPicture picture;
  picture.Assign(Find(bitmaps, "3"));
  ASSERT_NE(picture.GetGraphic(), nullptr);
  EXPECT_EQ(picture.GetWidth(), 31);
  EXPECT_EQ(picture.GetHeight(), 29);
  TStringList lines;
  EXPECT_THROW(Find(bitmaps, "3")->AssignToStrings(&lines), EConvertError);
}

TEST(ResImage, GroupIconsAndCursorsListTheirImages) {
  TempRoot root("resicon");
  TExeImage image(nullptr, kPe + "res32.dll");
  TResourceItem* icons = Find(image.GetResources(), "Icon");
  TResourceItem* group = Find(icons->ItemList(), "1");
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->IsList());
  // The order is that of the images in the source file, which the index passed to icotool below
  // depends on. A count of 0 is how an icon entry states 256 colours or more.
  EXPECT_EQ(Names(group->ItemList()),
            (std::vector<std::string>{"32 X 32 16 Colors", "16 X 16 0 Colors", "32 X 32 0 Colors"}));
  EXPECT_EQ(Names(Find(icons->ItemList(), "MAINICON")->ItemList()), (std::vector<std::string>{"16 X 16 16 Colors"}));
  TResourceItem* cursors = Find(image.GetResources(), "Cursor");
  EXPECT_EQ(Names(cursors->ItemList()->GetItem(0)->ItemList()), (std::vector<std::string>{"32 X 32 1 Bit(s)"}));

  // Each image saved as an icon file lists in icotool and decodes to the pixels of the
  // image in the source file.
  const bool icotool = Have("icotool", "icoutils") && Have("pngtopam", "netpbm");
  for (Integer i = 0; i < group->ItemList()->GetCount(); ++i) {
    SCOPED_TRACE(i);
    TResourceItem* item = group->ItemList()->GetItem(i);
    const std::string out = root.Path("icon" + std::to_string(i) + ".ico");
    item->SaveToFile(out);
    TPicture picture;
    picture.Assign(item);
    ASSERT_NE(dynamic_cast<TIcon*>(picture.GetGraphic()), nullptr);
    // The second image is the 16 pixel one, as in the list of names above.
    EXPECT_EQ(picture.GetWidth(), i == 1 ? 16 : 32);
    if (!icotool) continue;
    int status = 0;
    RunCommand("icotool -l '" + out + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    // Old PNG files are removed first, so a failed extraction cannot hash the picture left by the
    // previous round.
    const std::string mine = RunCommand("cd '" + root.Work() + "' && rm -f x*.png && icotool -x -o x.png '" + out +
                                        "' && pngtopam -alphapam x.png | md5sum");
    // icotool counts images from 1, hence i + 1. The saved file holds one image, so its own
    // extraction needs no index.
    const std::string theirs =
        RunCommand("cd '" + root.Work() + "' && rm -f y*.png && icotool -x --index=" + std::to_string(i + 1) +
                   " -o y.png '" + kPe + "three.ico' && pngtopam -alphapam y.png | md5sum");
    EXPECT_EQ(mine, theirs);
  }
  if (icotool) {
    TResourceItem* cursor = cursors->ItemList()->GetItem(0)->ItemList()->GetItem(0);
    cursor->SaveToFile(root.Path("arrow.cur"));
    // A cursor resource keeps its hotspot in front of the image data, while a cursor file keeps it
    // in the directory entry, so saving has to move it there.
    EXPECT_NE(RunCommand("icotool -l '" + root.Path("arrow.cur") + "'").find("--hotspot-x=3 --hotspot-y=5"),
              std::string::npos);
  }
}

TEST(ResImage, StringBlocksAndMenusRenderAsText) {
  TExeImage image(nullptr, kPe + "res32.dll");
  TResourceList* strings = Find(image.GetResources(), "String")->ItemList();
  TStringList lines;
  Find(strings, "1")->AssignToStrings(&lines);
  // A block holds 16 strings, and block n starts at id (n - 1) * 16: block 1 covers 0 to 15 and
  // block 3 covers 32 to 47. Empty slots give no line, and quotes inside a string are not escaped.
  EXPECT_EQ(lines.GetText(), "0,  \"Zero\"\r\n1,  \"One\"\r\n5,  \"Five with \"quotes\" and it's\"\r\n15,  \"Fifteen\"\r\n");
  Find(strings, "3")->AssignToStrings(&lines);
  // Only block 3 is present although the list was filled before, so assigning replaces the old
  // lines. The accented letter is a single ANSI byte, not UTF-8.
  EXPECT_EQ(lines.GetText(), "32,  \"Thirty-two\"\r\n40,  \"Caf\xE9\"\r\n47,  \"Forty-seven\"\r\n");

  Find(image.GetResources(), "Menu")->ItemList()->GetItem(0)->AssignToStrings(&lines);
  // Each level of nesting indents by two spaces. The last ENDPOPUP closes the menu itself, which
  // has no POPUP line of its own.
  EXPECT_EQ(lines.GetText(),
            "POPUP \"&File\"\r\n"
            "  MENUITEM \"&Open...\",  101\r\n"
            "  MENUITEM SEPARATOR\r\n"
            "  MENUITEM \"E&xit\",  102\r\n"
            "ENDPOPUP\r\n"
            "MENUITEM \"&Help\",  103\r\n"
            "ENDPOPUP\r\n");
  TPicture picture;
  EXPECT_THROW(picture.Assign(Find(strings, "1")), EConvertError);
}

TEST(ResImage, RawDataSavesUnchanged) {
  TExeImage image(nullptr, kPe + "res32.dll");
  TResourceList* data = Find(image.GetResources(), "RCData")->ItemList();
  EXPECT_EQ(Names(data), (std::vector<std::string>{"CONFIG", "101"}));
  EXPECT_EQ(Saved(Find(data, "101")), ReadFile(kPe + "raw.bin"));
  TResourceItem* version = Find(image.GetResources(), "Version")->ItemList()->GetItem(0);
  const std::string v = Saved(version);
  EXPECT_EQ(v.size(), version->GetSize());
  EXPECT_EQ(Byte(v[0]) | Byte(v[1]) << 8, int(v.size()));  // a version block starts with its length
}

TEST(ResImage, BadFilesRaiseTheModelsErrors) {
  TempRoot root("resbad");
  const std::string dll = ReadFile(kPe + "res32.dll");
  // Writes the bytes to a file and expects the exact message. With atResources set it goes on to
  // GetResources(), for errors that appear only when the resources are asked for.
  auto expectError = [&](const std::string& data, const std::string& message, bool atResources = false) {
    WriteFile(root.Path("bad.dll"), data);
    try {
      TExeImage image(nullptr, root.Path("bad.dll"));
      if (atResources) image.GetResources();
      FAIL() << "accepted; expected " << message;
    } catch (const EExeError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  };
  try {
    TExeImage image(nullptr, root.Path("none.dll"));
    FAIL();
  } catch (const EExeError& e) {
    EXPECT_EQ(std::string(e.what()), "Couldn't open: " + root.Path("none.dll"));
  }
  // A named pipe that nobody writes to is refused at once instead of being waited on, and so
  // is a folder.
  ASSERT_EQ(::mkfifo(root.Path("pipe.dll").c_str(), 0600), 0);
  // The folder gets a library's file name, so only its kind can be the reason for refusing it.
  ASSERT_EQ(::mkdir(root.Path("folder.dll").c_str(), 0700), 0);
  for (const char* name : {"pipe.dll", "folder.dll"}) {
    try {
      TExeImage image(nullptr, root.Path(name));
      FAIL() << name << " accepted";
    } catch (const EExeError& e) {
      EXPECT_EQ(std::string(e.what()), "Couldn't open: " + root.Path(name));
    }
  }
  expectError("", "unrecognized file format");
  expectError("ZM" + dll.substr(2), "unrecognized file format");
  std::string far = dll;
  // Bytes 60 to 63 of the DOS header hold the offset of the PE header; these two writes set its
  // low half to 0xFFF0.
  far[60] = char(0xF0);
  far[61] = char(0xFF);
  expectError(far, "Not a PE (WIN32 Executable) file");
  // 100 bytes keep the 64-byte DOS header whole, so the first format check passes and the error
  // comes from the PE check.
  expectError(dll.substr(0, 100), "Not a PE (WIN32 Executable) file");
  std::string noSig = dll;
  // Follows the offset at byte 60 and overwrites the "P" that starts the PE signature.
  noSig[Byte(dll[60]) | Byte(dll[61]) << 8] = 'X';
  expectError(noSig, "Not a PE (WIN32 Executable) file");
  // Renaming the resource section leaves a library without resources.
  std::string noRsrc = dll;
  // The new name has the same length, so nothing after it in the file moves.
  noRsrc.replace(noRsrc.find(".rsrc"), 5, ".rdat");
  expectError(noRsrc, "No resources in this file.", true);
}

TEST(ResImage, TruncatedAndFuzzedImagesStayInside) {
  TempRoot root("resfuzz");
  for (const char* name : {"res32.dll", "res64.dll"}) {
    const std::string dll = ReadFile(kPe + name);
    // Cut short at many lengths.
    for (std::size_t cut = 0; cut < dll.size(); cut += 97) {
      // The step of 97 is odd, so successive cuts fall at differing alignments within the
      // structures. A cut of 0 tests the empty file.
      WriteFile(root.Path("cut.dll"), dll.substr(0, cut));
      try {
        TExeImage image(nullptr, root.Path("cut.dll"));
        // Only EExeError is caught, so any other exception from opening or walking the file fails
        // the test.
        WalkAll(image.GetResources());
      } catch (const EExeError&) {
      }
    }
    // Random bytes written over the resource section.
    const std::size_t rsrc = 0x200;
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
      std::string bad = dll;
      // Each round starts from a fresh copy and changes at most eight bytes. The remainder keeps
      // every position between 0x200 and the end of the file, so the bytes before 0x200 stay as
      // they were.
      for (int k = 0; k < 8; ++k) bad[rsrc + rng() % (bad.size() - rsrc)] = char(rng());
      WriteFile(root.Path("fuzz.dll"), bad);
      try {
        TExeImage image(nullptr, root.Path("fuzz.dll"));
        WalkAll(image.GetResources());
      } catch (const EExeError&) {
      }
    }
  }
  // Crashers found by the fuzzer are kept as fixtures.
  std::error_code ec;
  // With the error code, a missing folder simply gives no rounds.
  for (const auto& e : std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + "/crashers", ec)) {
    SCOPED_TRACE(e.path().string());
    try {
      TExeImage image(nullptr, e.path().string());
      WalkAll(image.GetResources());
    } catch (const EExeError&) {
    }
  }
}
