// The SKARBELL library loaded by a version-2 host from its Experts key: the Tools menu items,
// the refused second entry call, the clicks' file checks, and unloading.
#include "FpcOracle.h"
#include "SkarbellFixture.h"

#include <rtl/Registry.h>
#include <skarbell/CodeLibrary.h>

#include <sys/wait.h>

namespace {

using testing_support::RunCommand;

// The menu captions are recorded before loading, so the comparison after unloading shows that both
// added items are gone and the others kept their order.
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
  // This must stop the test when there are too few captions, because the next check builds a range
  // of four from the start of the list.
  ASSERT_GE(tools.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(tools.begin(), tools.begin() + 4),
            (std::vector<std::string>{"Environment Options...", "Property Expert", "Quick Code Expert",
                                      "Configure Tools..."}));
  auto addIns = host_->AddIns();
  ASSERT_EQ(addIns.size(), 1u);
  EXPECT_EQ(addIns[0].Entry, "INITEXPERT0016");
  // The experts are listed with the quick code expert first, while the menu shows the property
  // expert first. The two orders differ, and both are checked.
  EXPECT_EQ(addIns[0].Experts,
            (std::vector<std::string>{"Dellmoor Quick Code Expert (Dellmoor.QuickCodeExpert)",
                                      "Dellmoor Property Expert (Dellmoor.PropertyExpert)"}));
  // A hint is checked only when its item turns up here; the caption check above has already
  // established that both items are in the menu.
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
  // An unchanged number of captions shows that the refused call did not add the two items a second
  // time.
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
    // Errors are cleared for each click, so the count of one below belongs to this click alone.
    host_->ClearErrors();
    // The click counts as delivered even when the expert refuses to open; the refusal is visible
    // only in the host's error list.
    EXPECT_TRUE(host_->ClickMenuItem(c.item));
    auto errors = host_->Errors();
    if (*c.error) {
      ASSERT_EQ(errors.size(), 1u);
      // The message is searched for inside the error, so text around it does not matter.
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    } else {
      EXPECT_TRUE(errors.empty());
    }
    // A refused click must leave the edited text exactly as it was.
    EXPECT_EQ(Buffer(), c.text);
  }

  host_->UnloadExperts();
  EXPECT_EQ(host_->MenuCaptions("ToolsMenu"), toolsBefore);
  EXPECT_TRUE(host_->AddIns().empty());
}

}  // namespace

namespace {

TEST_F(SkarbellTest, WithoutTheOptionsItemNothingIsRegisteredAndTheErrorIsReported) {
  TIdeMainMenu* menu = services_->IdeMenuBar();
  TIdeMenuItem* options = menu->MenuItemNamed("ToolsOptionsItem");
  ASSERT_NE(options, nullptr);
  // Both experts place their menu items relative to this one. Removing the item takes it out of
  // the menu, while the references obtained for the item and the menu still have to be released
  // here.
  options->ItemRemove();
  ReleaseRef(options);
  ReleaseRef(menu);
  // The captions are taken after the removal, so the later comparison concerns only what loading
  // changes.
  const auto tools = host_->MenuCaptions("ToolsMenu");
  host_->ClearErrors();
  // The library itself still loads and stays listed as an add-in, but with no experts. The failure
  // shows up as one error for each expert, the quick code expert first.
  EXPECT_TRUE(host_->LoadExpert(kLibrary, "Skarbell"));
  EXPECT_EQ(host_->MenuCaptions("ToolsMenu"), tools);
  ASSERT_EQ(host_->AddIns().size(), 1u);
  EXPECT_TRUE(host_->AddIns()[0].Experts.empty());
  auto errors = host_->Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Dellmoor Quick Code Expert: the Tools menu has no item \"ToolsOptionsItem\"");
  EXPECT_EQ(errors[1], "Dellmoor Property Expert: the Tools menu has no item \"ToolsOptionsItem\"");
  host_->UnloadExperts();
}

}  // namespace

namespace {

// This test runs the IDE host as a separate process instead of using the fixture's host. The
// library is announced through the Experts key, and the script drives the rest: load, print the
// menu, open a unit, click.
TEST(SkarbellInIdeHost, TheOlderIdeLoadsSkarbellAndItsSnippetsComeFromTheInstallationFolder) {
  testing_support::TempRoot root("skarbell-idehost");
  const std::string w = root.Work();
  const std::string bin = TEST_BINARY_DIR;
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Tevanne\\Lumbrel\\2.0\\Experts", true));
    reg.WriteString("Skarbell", bin + "/libSKARBELL.so");
  }
  testing_support::WriteFile(w + "/Unit1.pas", "unit Unit1;\r\ninterface\r\nimplementation\r\nend.\r\n");
  testing_support::WriteFile(w + "/script.txt", "experts\nmenu ToolsMenu\nopen " + w + "/Unit1.pas\nclick ToolsPropertyExpertItem\nquit\n");
  int status = 0;
  std::string out = RunCommand(bin + "/idehost --ide 2 " + w + "/script.txt", &status);
  // The four lines are searched for as one block, which checks order and adjacency together. The
  // captions appear here with their & markers, which the fixture's caption list leaves out.
  EXPECT_NE(out.find("&Environment Options... (ToolsOptionsItem)\n"
                     "Property Expert (ToolsPropertyExpertItem) hint \"Displays the property expert\"\n"
                     "Quick Code Expert (ToolsQuickCodeExpertItem) hint \"Displays the quick code expert\"\n"
                     "&Configure Tools... (ToolsToolsItem)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("There are no classes in this unit"), std::string::npos) << out;
  // The installation folder holds the template file the quick-code expert reads.
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE\\Tevanne\\Lumbrel\\2.0"));
  std::string rootDir = reg.ReadString("RootDir");
  // No CodeFile has been set under this root, so the path must come from RootDir.
  EXPECT_EQ(CodeTemplateFile(), rootDir + "/LUMBREL32.DCI");
  TCodeLibrary lib;
  lib.Load(CodeTemplateFile());
  EXPECT_GE(lib.Items().size(), 5u);
}

}  // namespace

namespace {

// The IDE host's scripted user fills the property wizard: combo boxes get the item named (the
// class, the visibility) or the typed text (the type); the array box forces access methods,
// so a data field cannot be chosen; values a control cannot take are errors and change
// nothing.
TEST(SkarbellInIdeHost, AScriptFillsTheWizardsComboBoxesAndAnArrayPropertyKeepsItsMethods) {
  testing_support::TempRoot root("skarbell-formset");
  const std::string w = root.Work();
  const std::string bin = TEST_BINARY_DIR;
  // The script edits this copy in the work folder, so the test data stays unchanged.
  testing_support::WriteFile(w + "/Shapes.pas", testing_support::ReadFile(Data("Shapes.pas")));
  const std::string on = "onformset \"Property Expert\" ";
  const std::string show = "onformshow \"Property Expert\" ";
  // The form actions come before the click that opens the wizard, as they are prepared for a form
  // that is not yet open. The refused values are each followed by a valid one where the wizard
  // needs it, such as "hidden" and then "public". The access buttons are set after btnNext, once
  // the array box is checked.
  testing_support::WriteFile(w + "/script.txt",
                             "addin " + bin + "/libSKARBELL.so\n"
                             "open " + w + "/Shapes.pas\n" +
                             on + "cbClass TFull\n" +
                             on + "cbClass TNoSuch\n" +
                             on + "edName Items\n" +
                             on + "cbType string\n" +
                             on + "cbVisibility hidden\n" +
                             on + "cbVisibility public\n" +
                             on + "chkArray 2\n" +
                             on + "chkArray 1\n" +
                             show + "cbClass\n" + show + "cbType\n" + show + "cbVisibility\n" + show + "chkArray\n" +
                             "onform \"Property Expert\" btnNext\n" +
                             on + "rbReadField 1\n" +
                             on + "rbWriteNone 1\n" +
                             show + "rbReadMethod\n" + show + "rbWriteMethod\n" +
                             "onform \"Property Expert\" btnNext\n"
                             "onform \"Property Expert\" btnInsert\n"
                             "click ToolsPropertyExpertItem\n"
                             "show\n");
  int status = 0;
  const std::string out = RunCommand(bin + "/idehost --ide 2 " + w + "/script.txt 2>&1", &status);
  // The inserted line combines the script's entries with the defaults: the name Items with the
  // prefixes Get and Set gives GetItems and SetItems, and the index is the default "i: Integer".
  // Five of the lines are refusals, which appear here because the command merges its error output
  // into the normal output.
  for (const char* line : {
           "set cbClass on Property Expert to TFull\n",
           "error: cannot set cbClass on Property Expert to TNoSuch: its list has no item TNoSuch\n",
           "error: cannot set cbVisibility on Property Expert to hidden: its list has no item hidden\n",
           "error: cannot set chkArray on Property Expert to 2: a check box takes 1 or 0\n",
           "cbClass on Property Expert: \"TFull\"\n",
           "cbType on Property Expert: \"string\"\n",
           "cbVisibility on Property Expert: \"public\"\n",
           "chkArray on Property Expert: checked\n",
           "error: cannot set rbReadField on Property Expert to 1: it is disabled\n",
           "error: cannot set rbWriteNone on Property Expert to 1: it is disabled\n",
           "rbReadMethod on Property Expert: checked\n",
           "rbWriteMethod on Property Expert: checked\n",
           "    property Items[i: Integer]: string read GetItems write SetItems;\n",
       })
    EXPECT_NE(out.find(line), std::string::npos) << line << "--- output:\n" << out;
  // The exit code has a meaning only after a normal exit. It is 1 although the property was
  // inserted, since refused values count as errors of the run.
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;  // the refused values
}

}  // namespace
