// The SKARBELL library loaded by a version-2 host from its Experts key: the Tools menu items,
// the refused second entry call, the clicks' file checks, and unloading.
#include "SkarbellFixture.h"

#include <rtl/Registry.h>

namespace {

const std::string kLibrary = std::string(TEST_BINARY_DIR) + "/libSKARBELL.so";

TEST_F(SkarbellTest, ExpertsJoinTheToolsMenuAndLeaveItOnUnload) {
  const auto toolsBefore = host_->MenuCaptions("ToolsMenu");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(host_->ExpertsKey(), true));
    EXPECT_EQ(host_->ExpertsKey(), "\\SOFTWARE\\Tevanne\\Lumbrel\\2.0\\Experts");
    reg.WriteString("Skarbell", kLibrary);
  }
  ASSERT_EQ(host_->LoadExperts(), 1) << (host_->Errors().empty() ? "" : host_->Errors().back());
  auto tools = host_->MenuCaptions("ToolsMenu");
  ASSERT_GE(tools.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(tools.begin(), tools.begin() + 4),
            (std::vector<std::string>{"Environment Options...", "Property Expert", "Quick Code Expert",
                                      "Configure Tools..."}));
  auto addIns = host_->AddIns();
  ASSERT_EQ(addIns.size(), 1u);
  EXPECT_EQ(addIns[0].Entry, "INITEXPERT0016");
  EXPECT_EQ(addIns[0].Experts,
            (std::vector<std::string>{"Dellmoor Quick Code Expert (Dellmoor.QuickCodeExpert)",
                                      "Dellmoor Property Expert (Dellmoor.PropertyExpert)"}));
  for (const auto& entry : host_->MenuItems()) {
    if (entry.Name == "ToolsPropertyExpertItem") {
      EXPECT_EQ(entry.Hint, "Displays the property expert");
    }
    if (entry.Name == "ToolsQuickCodeExpertItem") {
      EXPECT_EQ(entry.Hint, "Displays the quick code expert");
    }
  }

  // A second entry call (the library listed twice) is refused; the first load stays.
  host_->ClearErrors();
  EXPECT_FALSE(host_->LoadExpert(kLibrary, "Again"));
  EXPECT_FALSE(host_->Errors().empty());
  EXPECT_EQ(host_->MenuCaptions("ToolsMenu").size(), tools.size());

  // The property expert's opening checks reach the IDE as errors.
  struct Click {
    const char* file;
    std::string text;
    const char* item;
    const char* error;  // "" for none
  } clicks[] = {
      {"Form1.dfm", "object Form1: TForm1\r\nend\r\n", "ToolsPropertyExpertItem",
       "You can only insert a property into a Unit file"},
      {"Project1.dpr", "program P;\r\nbegin\r\nend.\r\n", "ToolsPropertyExpertItem",
       "You can only insert a property into a Unit file"},
      {"Empty.pas", "unit Empty;\r\ninterface\r\nimplementation\r\nend.\r\n", "ToolsPropertyExpertItem",
       "There are no classes in this unit"},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(std::string(c.item) + " " + c.file);
    Open(c.file, c.text);
    host_->ClearErrors();
    EXPECT_TRUE(host_->ClickMenuItem(c.item));
    auto errors = host_->Errors();
    if (*c.error) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    } else {
      EXPECT_TRUE(errors.empty());
    }
    EXPECT_EQ(Buffer(), c.text);
  }

  host_->UnloadExperts();
  EXPECT_EQ(host_->MenuCaptions("ToolsMenu"), toolsBefore);
  EXPECT_TRUE(host_->AddIns().empty());
}

}  // namespace
