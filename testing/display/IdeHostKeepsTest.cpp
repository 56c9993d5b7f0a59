// The IDE host as a developer's workplace across its starts: packages installed through
// Component > Install Package and the add-in the source-search installer registers load at the
// next start (palette pages, the Search menu's Wendrith), a library that registers no component
// is refused with its message, and a Wendrith hit opens the editor window in front at its line.
#include <testing/TempRoot.h>

#include <filesystem>

#include "IdeHostDisplay.h"
#include "XDisplay.h"

using namespace display_test;

namespace {

class IdeHostKeeps : public IdeHostDisplayTest {
protected:
  // Starts the IDE as ./run does and waits for its window and its prompt.
  std::unique_ptr<Program> StartIde() {
    auto program = std::make_unique<Program>(std::string(TEST_BINARY_DIR) + "/idehost --desktop", root_.Work(),
                                             ProgramInput::Terminal);
    EXPECT_TRUE(program->WaitForWindow()) << program->Failure();
    EXPECT_TRUE(program->WaitForOutput(kIdePrompt)) << program->Output();
    program->CaptureSteadyUntil("the IDE window drawn", [](const Image& i) { return ActiveCaptionPixels(i) > 1000; });
    return program;
  }
  // Component > Install Package..., the library's name typed after Alt+N; the message box that
  // answers (caption "Information" or "Error") prints its text on the terminal, is kept as a
  // picture and closed with Enter.
  static void Install(Program& program, const std::string& library, const char* answer, const std::string& step) {
    ASSERT_TRUE(program.Command(std::string("onformshow ") + answer + " Message\n", kIdePrompt)) << program.Output();
    ASSERT_TRUE(program.XDoTool(At(kComponentMenuX, kMenuY) + " click 1"));
    program.CaptureSteady("component menu for " + library);
    ASSERT_TRUE(program.XDoTool(At(kComponentMenuX + 25, 52) + " click 1"));
    program.CaptureSteady("install dialog for " + library);
    ASSERT_TRUE(program.XDoTool("key alt+n"));
    ASSERT_TRUE(program.XDoTool("type --delay 5 '" + std::string(TEST_BINARY_DIR) + "/" + library + "'"));
    ASSERT_TRUE(program.XDoTool("key Return"));
    ASSERT_TRUE(program.WaitForOutput(std::string("Message on ") + answer + ": \"")) << program.Output();
    Step(program, step);
    ASSERT_TRUE(program.XDoTool("key Return"));
    program.CaptureSteady("message closed after " + library);
  }
  testing_support::TempRoot root_{"idehostkeeps"};
};

TEST_F(IdeHostKeeps, InstalledPackagesAndAnInstalledAddInLoadAtTheNextStart) {
  const std::string bin = TEST_BINARY_DIR;
  {
    std::unique_ptr<Program> ide = StartIde();
    // Two packages installed by the menu, each confirmed with what it added.
    Install(*ide, "libBrenwickset.so", "Information", "01-installed-brenwickset");
    EXPECT_NE(ide->Output().find("Message on Information: \"Installed package Brenwickset (Plennard-Brenwick"),
              std::string::npos)
        << ide->Output();
    EXPECT_NE(ide->Output().find(", with Floatmere.\n\nComponents added:\nPlennard: TBrenwick, TDBBrenwick, "),
              std::string::npos)
        << ide->Output();
    Install(*ide, "libSonabel.so", "Information", "02-installed-sonabel");
    EXPECT_NE(ide->Output().find("Components added:\nSamples: "), std::string::npos) << ide->Output();
    // A library that registers no component is refused with its message and not listed.
    Install(*ide, "libtavrelgrid.so", "Error", "03-refused-tavrelgrid");
    EXPECT_NE(ide->Output().find("Message on Error: \"Package tavrelgrid cannot be installed: it registers no "
                                 "components\""),
              std::string::npos)
        << ide->Output();
    ASSERT_TRUE(ide->Command("packages\n", kIdePrompt)) << ide->Output();
    ASSERT_TRUE(ide->WaitForOutput("\nSonabel \"")) << ide->Output();
    EXPECT_EQ(ide->Output().find("\ntavrelgrid "), std::string::npos) << ide->Output();
    ASSERT_TRUE(ide->XDoTool(At(500, 10) + " click 1 key alt+F4"));
    EXPECT_EQ(ide->WaitForExit(), 0) << ide->Output();
  }

  // The source-search add-in's installer, answered OK twice as its user does.
  const std::string answers = root_.Work() + "/answers";
  testing_support::WriteFile(answers, "1\n1\n");
  int status = 0;
  const std::string installer = testing_support::RunCommand(
      "COLLECTION_HEADLESS=1 COLLECTION_MSGBOX_ANSWERS='" + answers + "' '" + bin + "/zwinst3' 2>&1", &status);
  ASSERT_EQ(status, 0) << installer;

  // Started again: both packages, their pages and the add-in's Search menu item are there,
  // and the refused library is not.
  std::unique_ptr<Program> ide = StartIde();
  Image started = Step(*ide, "04-restarted");
  ASSERT_TRUE(ide->Command("packages\npalette\nmenu SearchMenu\nmenu ToolsMenu\n", kIdePrompt)) << ide->Output();
  ASSERT_TRUE(ide->WaitForOutput("&Wendrith (WendrithItem)")) << ide->Output();
  ASSERT_TRUE(ide->WaitForOutput("Quick Code Expert (ToolsQuickCodeExpertItem)")) << ide->Output();
  const std::string out = ide->Output();
  // The add-ins that come with the IDE are on its Tools menu from its first start on.
  for (const char* line : {"\nBrenwickset \"", "\nSonabel \"", "\npage Plennard\n", "\npage Samples\n",
                           "\npage Data Controls\n  TDBGrid",
                           "Lodrin Checking Expert (Tool0Item)\n&Environment Options... (ToolsOptionsItem)\n"
                           "Property Expert (ToolsPropertyExpertItem) hint \"Displays the property expert\"\n"
                           "Quick Code Expert (ToolsQuickCodeExpertItem)"}) {
    EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "\n" << out;
  }
  EXPECT_EQ(out.find("tavrelgrid"), std::string::npos) << out;
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  // The data grid drops, and a floating edit is set over it.
  ASSERT_TRUE(ide->Command("drop TDBGrid\ndrop TDBBrenwick\nset DBBrenwick1 GridParent.Grid DBGrid1\n"
                           "inspect DBBrenwick1\n",
                           kIdePrompt))
      << ide->Output();
  ASSERT_TRUE(ide->WaitForOutput("\n  Grid = DBGrid1 [TGridParentGridProperty]")) << ide->Output();

  // The Search menu by its key shows Wendrith; its letter opens the search form.
  Image menu = ide->InputChanging("key alt+s", started, "the Search menu", 0, 40, 400, 200);
  KeepPicture(menu, "05-search-menu");
  EXPECT_FALSE(SameButCaret(menu, started, 0, 40, 400, 200, nullptr)) << "Alt+S opened no Search menu";
  ASSERT_TRUE(ide->Command("onformshow Wendrith .\n", kIdePrompt)) << ide->Output();
  ASSERT_TRUE(ide->XDoTool("key w"));
  ASSERT_TRUE(ide->WaitForOutput(". on Wendrith: at ")) << ide->Output();
  Image wendrith = Step(*ide, "06-wendrith");
  // Its Close button (Alt+C) hides it.
  Image hidden = ide->InputChanging("key alt+c", wendrith, "the search form hidden");
  EXPECT_FALSE(SameButCaret(hidden, wendrith, 0, 0, 1024, 768, nullptr)) << "the search form did not close";
  // A new form in place of the changed one, so that closing asks nothing.
  ASSERT_TRUE(ide->Command("form\n", kIdePrompt)) << ide->Output();
  ASSERT_TRUE(ide->XDoTool(At(500, 10) + " click 1"));
  Step(*ide, "07-closing");
  ASSERT_TRUE(ide->XDoTool("key alt+F4"));
  EXPECT_EQ(ide->WaitForExit(), 0) << ide->Output();
}

// A hit's line in a file whose name has capitals: the result tree names the file as it is
// spelt, and a double click on the hit shows the editor window in front of the search form,
// its caret on the hit's line.
TEST_F(IdeHostKeeps, AWendrithHitOpensTheEditorWindowInFrontAtItsLine) {
  const std::string src = root_.Work() + "/Src";
  std::filesystem::create_directories(src);
  std::string text;
  for (int i = 1; i <= 40; ++i) text += (i == 23 ? "the Needle is here" : "line " + std::to_string(i)) + "\r\n";
  testing_support::WriteFile(src + "/Notes.txt", text);
  std::unique_ptr<Program> ide = StartIde();
  ASSERT_TRUE(ide->Command("addin " + std::string(TEST_BINARY_DIR) + "/tarvish3.so\nonformshow Wendrith .\n"
                           "click WendrithItem\n",
                           kIdePrompt))
      << ide->Output();
  ASSERT_TRUE(ide->WaitForOutput(". on Wendrith: at ")) << ide->Output();
  Step(*ide, "11-search-form");
  // The search text has the focus; the file pattern follows its label's key; Enter searches.
  ASSERT_TRUE(ide->XDoTool("type needle"));
  ASSERT_TRUE(ide->XDoTool("key alt+f"));
  ASSERT_TRUE(ide->XDoTool("type --delay 5 '" + src + "/*.txt'"));
  ASSERT_TRUE(ide->XDoTool("key Return"));
  Step(*ide, "12-found");
  ASSERT_TRUE(ide->Command("onformshow Wendrith Results\n", kIdePrompt)) << ide->Output();
  ASSERT_TRUE(ide->WaitForOutput("Results on Wendrith: 2 node(s) {" + src + "/Notes.txt|")) << ide->Output();

  // The tree has the focus with the file selected: Right expands it, Down selects the hit,
  // and Space opens it (as a double click does).
  ASSERT_TRUE(ide->XDoTool("key Right Down"));
  Step(*ide, "13-hit-selected");
  ASSERT_TRUE(ide->XDoTool("key space"));
  Image opened = ide->CaptureUntil("the editor window in front", [](const Image& i) {
    return ActiveCaptionPixels(i, 214, 123, 636, 137) > 1000;
  });
  KeepPicture(opened, "14-editor-in-front");
  EXPECT_GT(ActiveCaptionPixels(opened, 214, 123, 636, 137), 1000) << "the editor window is not the active one in front";
  ASSERT_TRUE(ide->Command("editorshows\nshow\n", kIdePrompt)) << ide->Output();
  ASSERT_TRUE(ide->WaitForOutput("editor window shown Editor - Notes.txt caret 23:1")) << ide->Output();
  EXPECT_NE(ide->Output().find("--- " + src + "/Notes.txt caret 23:1"), std::string::npos) << ide->Output();
  ASSERT_TRUE(ide->XDoTool(At(500, 10) + " click 1 key alt+F4"));
  EXPECT_EQ(ide->WaitForExit(), 0) << ide->Output();
}

}  // namespace
