// The datsetup installer as a person uses it: chooses the folder with Change..., presses
// Install and reads the closing message; and its full-screen look, probed by pixels.
#include "DemoFormSupport.h"

#include <datsetup/InstallerForm.h>

#include <rtl/Files.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/FileCtrl.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <cstdint>
#include <fstream>

namespace {

// SETUP.DAT: the directory offset, the contents back to back, then the directory.
std::string SetupData(const std::vector<std::pair<std::string, std::string>>& files) {
  auto u32 = [](uint32_t v) {
    return std::string{char(v & 255), char((v >> 8) & 255), char((v >> 16) & 255), char(v >> 24)};
  };
  std::string data, directory;
  for (const auto& [name, contents] : files) {
    data += contents;
    directory += u32(uint32_t(contents.size())) + char(name.size()) + name;
  }
  return u32(uint32_t(4 + data.size())) + data + directory;
}

class InstallerForm : public DemoFormTest {
protected:
  void SetUp() override {
    DemoFormTest::SetUp();
    TInstallerForm::RegisterFormClasses();
    Application->CreateForm(&form);
    ASSERT_NE(form, nullptr);
    form->Show();
    D().RunUntilIdle();
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    DemoFormTest::TearDown();
  }
  TButton* Button(TComponent* owner, const char* name) { return dynamic_cast<TButton*>(owner->FindComponent(name)); }
  // Answers message boxes with OK and records "caption: text".
  void RecordDialogs() {
    vcl::dialogs::SetDialogHook([this](TCustomForm* dialog) {
      std::string text;
      if (auto* message = dynamic_cast<TControl*>(dialog->FindComponent("Message"))) text = message->GetText();
      dialogs.push_back(dialog->GetCaption() + ": " + text);
      WhenIdle([this, dialog] { ClickOn(Button(dialog, "OK")); });
    });
  }
  // Change...: types the folder into the dialog's edit box and presses OK (or Cancel).
  void ChooseFolder(const std::string& folder, bool ok = true) {
    WhenIdle([this, folder, ok] {
      ASSERT_NE(form->FolderDialog, nullptr);
      EXPECT_EQ(form->FolderDialog->GetCaption(), "Select a directory for the installation");
      EXPECT_EQ(form->FolderEdit->GetText(), form->TargetPanel->GetCaption());
      Retype(form->FolderEdit, folder);
      ClickOn(Button(form->FolderDialog, ok ? "OK" : "Cancel"));
    });
    ClickOn(Button(form, "ChangeButton"));
  }
  TInstallerForm* form = nullptr;
  std::vector<std::string> dialogs;
};

TEST_F(InstallerForm, InstallsIntoTheChosenFolder) {
  EXPECT_EQ(form->TargetPanel->GetCaption(), "C:\\DORVSOFT");
  EXPECT_EQ(form->GetWidth(), 1024);
  EXPECT_EQ(form->GetHeight(), 768);
  form->DataFile = Root() + "/SETUP.DAT";
  testing_support::WriteFile(form->DataFile,
                             SetupData({{"README.TXT", "Read me first.\r\n"}, {"EMPTY.DAT", ""}, {"APP.BIN", "\x01\x02"}}));
  std::string target = Root() + "/install/here";

  ChooseFolder(Root() + "/elsewhere", false);
  EXPECT_EQ(form->TargetPanel->GetCaption(), "C:\\DORVSOFT");
  ChooseFolder(target);
  EXPECT_EQ(form->TargetPanel->GetCaption(), target);

  RecordDialogs();
  ClickOn(Button(form, "InstallButton"));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Information: The Brastin has been installed successfully. Please look at "
                                               "the file README.TXT for additional instructions."}));
  EXPECT_EQ(form->ProgressBar->GetPosition(), 100);
  EXPECT_EQ(testing_support::ReadFile(target + "/README.TXT"), "Read me first.\r\n");
  EXPECT_EQ(testing_support::ReadFile(target + "/APP.BIN"), "\x01\x02");
  EXPECT_TRUE(std::ifstream(target + "/EMPTY.DAT").good());
  // The program closes after the message.
  EXPECT_TRUE(Application->GetTerminated());
}

TEST_F(InstallerForm, MissingOrUnsafeDataFileShowsTheFailureBox) {
  struct Case {
    const char* what;
    std::string contents;  // empty: no file
  };
  const Case cases[] = {{"missing", ""}, {"escaping name", SetupData({{"../escape.txt", "x"}})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.clear();
    form->DataFile = Root() + "/" + c.what + ".DAT";
    if (!c.contents.empty()) testing_support::WriteFile(form->DataFile, c.contents);
    form->TargetPanel->SetCaption(Root() + "/t");
    RecordDialogs();
    ClickOn(Button(form, "InstallButton"));
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Error: The Brastin failed to install correctly."}));
  }
  EXPECT_FALSE(std::ifstream(Root() + "/escape.txt").good());
}

TEST_F(InstallerForm, ADirectoryChosenInTheListGoesIntoTheEditBox) {
  ASSERT_TRUE(ForceDirectories("C:\\PICKME"));
  std::string shown, listed;
  WhenIdle([&] {
    // A double click on the row of the folder opens it.
    int row = form->FolderList->GetItems()->IndexOf("  PICKME");
    ASSERT_GE(row, 0);
    TRect r = form->FolderList->ItemRect(row);
    TPoint p = form->FolderList->ClientToScreen(TPoint{r.left + 20, (r.top + r.bottom) / 2});
    D().DoubleClick(p.x, p.y);
    listed = form->FolderList->GetDirectory();
    shown = form->FolderEdit->GetText();
    ClickOn(Button(form->FolderDialog, "OK"));
  });
  ClickOn(Button(form, "ChangeButton"));
  EXPECT_EQ(listed, "C:\\PICKME");
  EXPECT_EQ(shown, listed);
  EXPECT_EQ(form->TargetPanel->GetCaption(), listed);
}

TEST_F(InstallerForm, ExitClosesTheProgram) {
  ClickOn(Button(form, "ExitButton"));
  EXPECT_TRUE(Application->GetTerminated());
}

TEST(InstallerProgram, ShowsTheDimmingBlueScreenHeadless) {
  testing_support::TempRoot root("datsetup");
  std::string shot = root.Path("datsetup.png"), out;
  ASSERT_EQ(RunProgramForScreenshot("datsetup", root.Work(), shot, out), 0) << out;
  TDemoPicture pic;
  ASSERT_TRUE(pic.Load(shot, root.Work()));
  ASSERT_EQ(pic.Width, 1024);
  // Column i of the background is blue 255 - i / 3, black from 765 on.
  const int columns[] = {0, 2, 3, 150, 600, 762, 765, 1000};
  for (int x : columns) EXPECT_EQ(pic.Pixel(x, 300), unsigned(std::max(255 - x / 3, 0))) << x;
  // The white name at the top left, the grey panel centred at two thirds of the free height.
  EXPECT_GT(pic.Count(0xFFFFFF, 0, 0, 400, 200), 2000);
  // The three lines are whole: none runs into the screen's left edge.
  EXPECT_EQ(pic.Count(0xFFFFFF, 0, 0, 8, 200), 0);
  int panelLeft = (1024 - 360) / 2, panelTop = (768 - 140) / 3 * 2;
  EXPECT_EQ(pic.Pixel(panelLeft + 5, panelTop + 5), 0xC0C0C0u);
  EXPECT_EQ(pic.Pixel(panelLeft - 5, panelTop + 5) & 0xFFFF00u, 0u);
  EXPECT_GT(pic.Count(0xC0C0C0, panelLeft, panelTop, panelLeft + 360, panelTop + 140), 360 * 140 / 2);
}

}  // namespace
