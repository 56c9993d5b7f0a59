// What the IDE keeps between its starts, in the registry store of a fresh settings root:
// packages, tools, the add-ins that come with it, dialog folders and window places, with
// values that are missing, of the wrong type or off the screen taken as not kept.
#include "IdeSettings.h"

#include <rtl/Registry.h>
#include <testing/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using idehost::IdeSettings;

constexpr const char* kKey = "\\SOFTWARE\\Tevanne\\Lumbrel\\3.0";

class IdeSettingsTest : public ::testing::Test {
protected:
  testing_support::TempRoot root_{"idesettings"};
  IdeSettings settings_{kKey};
};

TEST_F(IdeSettingsTest, KnownPackagesAreAddedAndForgotten) {
  EXPECT_TRUE(settings_.KnownPackages().empty());
  settings_.AddKnownPackage("/opt/a/libOne.so", "One components");
  settings_.AddKnownPackage("/opt/b/libTwo.so", "");
  settings_.AddKnownPackage("/opt/a/libOne.so", "One again");  // installed again: one entry
  std::vector<std::string> kept;
  for (const idehost::KnownPackage& p : settings_.KnownPackages()) kept.push_back(p.FileName + "=" + p.Description);
  EXPECT_EQ(kept, (std::vector<std::string>{"/opt/a/libOne.so=One again", "/opt/b/libTwo.so="}));
  settings_.RemoveKnownPackage("/opt/a/libOne.so");
  settings_.RemoveKnownPackage("/opt/none.so");
  ASSERT_EQ(settings_.KnownPackages().size(), 1u);
  EXPECT_EQ(settings_.KnownPackages()[0].FileName, "/opt/b/libTwo.so");
}

TEST_F(IdeSettingsTest, WindowPlacesOnlyWhenWholeAndOnTheScreen) {
  struct Case {
    const char* name;
    int left, top, width, height;
    bool kept;
  };
  const Case cases[] = {
      {"kept", 300, 200, 430, 300, true},     {"corner on the screen", -400, -250, 430, 300, true},
      {"right of the screen", 1024, 10, 100, 100, false}, {"above the screen", 10, -300, 100, 300, false},
      {"no width", 10, 10, 0, 100, false},    {"negative height", 10, 10, 100, -5, false},
      {"huge", 0, 0, 5000, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.SetWindowPlace(c.name, TRect{c.left, c.top, c.left + c.width, c.top + c.height});
    auto place = settings_.WindowPlace(c.name, 1024, 768);
    ASSERT_EQ(place.has_value(), c.kept);
    if (c.kept) {
      EXPECT_EQ(place->left, c.left);
      EXPECT_EQ(place->top, c.top);
      EXPECT_EQ(place->right - place->left, c.width);
      EXPECT_EQ(place->bottom - place->top, c.height);
    }
  }
  EXPECT_FALSE(settings_.WindowPlace("never kept", 1024, 768));
  // A value of another type counts as missing.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(std::string(kKey) + "\\Windows\\kept", false));
  reg.WriteString("Width", "430");
  EXPECT_FALSE(settings_.WindowPlace("kept", 1024, 768));
}

TEST_F(IdeSettingsTest, LastFolderOnlyWhileItExists) {
  const std::string folder = root_.Work() + "/forms";
  std::filesystem::create_directories(folder);
  EXPECT_EQ(settings_.LastFolder("Forms"), "");
  settings_.SetLastFolder("Forms", folder);
  EXPECT_EQ(settings_.LastFolder("Forms"), folder);
  EXPECT_EQ(settings_.LastFolder("Packages"), "");  // each kind of dialog its own
  std::filesystem::remove(folder);
  EXPECT_EQ(settings_.LastFolder("Forms"), "");
}

TEST_F(IdeSettingsTest, TheAddInsThatComeWithTheIdeAreRegisteredOnceAtItsFirstStart) {
  const std::string bin = root_.Work() + "/bin";
  std::filesystem::create_directories(bin);
  testing_support::WriteFile(bin + "/libSKARBELL.so", "");
  testing_support::WriteFile(bin + "/liblodriner.so", "");
  settings_.RegisterBundledAddIns(bin);
  TRegistry experts;
  ASSERT_TRUE(experts.OpenKey(std::string(kKey) + "\\Experts", false));
  EXPECT_EQ(experts.ReadString("Skarbell"), bin + "/libSKARBELL.so");
  ASSERT_EQ(settings_.Tools().size(), 1u);
  EXPECT_EQ(settings_.Tools()[0].Caption, "Lodrin Checking Expert");
  EXPECT_EQ(settings_.Tools()[0].Library, "LODRINER.DLL");
  EXPECT_EQ(settings_.Tools()[0].Entry, "LODRINCHECK");
  // The user removed the expert: a later start leaves it removed.
  experts.DeleteValue("Skarbell");
  settings_.RegisterBundledAddIns(bin);
  EXPECT_FALSE(experts.ValueExists("Skarbell"));
  EXPECT_EQ(settings_.Tools().size(), 1u);
}

TEST_F(IdeSettingsTest, ToolsNeedCaptionLibraryAndEntry) {
  settings_.AddTool({"Check", "LIB.DLL", "ENTRY"});
  settings_.AddTool({"Check", "OTHER.DLL", "ENTRY2"});  // the same caption: replaced
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(std::string(kKey) + "\\Tools\\Broken", true));
  reg.WriteString("Caption", "Broken");  // no library, no entry
  ASSERT_EQ(settings_.Tools().size(), 1u);
  EXPECT_EQ(settings_.Tools()[0].Library, "OTHER.DLL");
  EXPECT_EQ(settings_.Tools()[0].Entry, "ENTRY2");
}

}  // namespace
