// Fennick as a person uses it, headless: folders of glyphs made from the Adwaita icons paged
// with Next and Prev, hints and glyph states, the clipboard, Disable, the folder pane, the
// favourites menu and its dialog with Fennick.ini read back, the help menu and the about box
// against the kernel's own reports.
#include <fennick/FennickForms.h>
#include <fennick/SysInfo.h>

#include <rtl/Files.h>
#include <rtl/IniFiles.h>
#include <rtl/Paths.h>
#include <rtl/Registry.h>
#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <vcl/Buttons.h>
#include <vcl/Dialogs.h>
#include <vcl/HelpFile.h>
#include <vcl/FileCtrl.h>
#include <vcl/ListBox.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/System.h>

#include <gdi/Graphics.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunCommand;

namespace {

// Glyph folders made once per test program: 100, 84, 30 and 0 bitmaps, and strips.
class GlyphFolders {
public:
  GlyphFolders() {
    char pattern[] = "/tmp/fennick-glyphs-XXXXXX";
    root = ::mkdtemp(pattern);
    for (int n : {100, 84, 30}) Make("g" + std::to_string(n), n, 0);
    fs::create_directories(root + "/g0");
    Make("strips", 2, 1);
  }
  ~GlyphFolders() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Make(const std::string& name, int count, int strips) {
    int status = -1;
    std::string out = RunCommand("/usr/bin/python3 " TEST_DATA_DIR "/mkglyphs.py '" + root + "/" + name + "' " +
                                     std::to_string(count) + " " + std::to_string(strips) + " 2>&1",
                                 &status);
    ok = ok && status == 0;
    if (status != 0) error = out;
  }
  std::string root;
  bool ok = true;
  std::string error;
};

GlyphFolders& Glyphs() {
  static GlyphFolders folders;
  return folders;
}

class Fennick : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(Glyphs().ok) << "the glyphs need python3-pil and adwaita-icon-theme: " << Glyphs().error;
    TfmMain::ProgramFolder() = Root() + "/prog/";
    fs::create_directories(Root() + "/prog");
    TfmMain::RegisterFormClasses();
    // The folder controls show drive-letter paths: G: holds the glyph folders, H: the test's.
    SetDriveRoot('G', Glyphs().root);
    SetDriveRoot('H', Root());
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    FormTest::TearDown();
    SetDriveRoot('G', "");
    SetDriveRoot('H', "");
  }
  void Start() {
    Application->CreateForm(&fmMain);
    form = fmMain;
    form->Show();
    D().RunUntilIdle();
  }
  std::string Folder(const std::string& name) { return "G:\\" + name; }
  // The shown page: the first and last file numbers ("001".."100") and how many.
  std::string Page() {
    int shown = 0;
    std::string first, last;
    for (TSpeedButton* b : form->Buttons)
      if (b->GetVisible()) {
        ++shown;
        if (first.empty()) first = b->GetHint().substr(0, 3);
        last = b->GetHint().substr(0, 3);
      }
    return shown ? first + "-" + last : "none";
  }
  std::string Clipboard() {
    std::string text;
    if (OpenClipboard(nullptr)) {
      if (HANDLE h = GetClipboardData(CF_TEXT)) text = static_cast<const char*>(GlobalLock(h)), GlobalUnlock(h);
      CloseClipboard();
    }
    return text;
  }
  TfmMain* form = nullptr;
};

TEST_F(Fennick, NextAndPrevPageThroughTheFolder) {
  Start();
  EXPECT_EQ(form->GetCaption(), "Fennick Version 1.0");
  struct Case {
    const char* folder;
    std::vector<std::string> steps;  // "N" or "P" then the page shown after it
  };
  const Case cases[] = {
      {"g100", {"=001-042", "N", "043-084", "N", "085-100", "N", "001-042", "P", "085-100", "P", "043-084", "P",
                "001-042"}},
      {"g84", {"=001-042", "P", "043-084", "P", "001-042", "N", "043-084", "N", "001-042"}},
      {"g30", {"=001-030", "N", "001-030", "P", "001-030"}},
      {"g0", {"=none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    form->OpenFolder(Folder(c.folder));
    D().RunUntilIdle();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const std::string& s = c.steps[i];
      if (s[0] == '=') {
        EXPECT_EQ(Page(), s.substr(1));
      } else {
        ClickOn(s == "N" ? static_cast<TControl*>(form->btnNext) : form->btnPrev);
        EXPECT_EQ(Page(), c.steps[++i]) << "after " << s << " (step " << i << ")";
      }
    }
    bool any = std::string(c.folder) != "g0";
    EXPECT_EQ(form->btnNext->GetEnabled(), any);
    EXPECT_EQ(form->btnPrev->GetEnabled(), any);
    EXPECT_EQ(form->btnDisable->GetEnabled(), any);
    EXPECT_EQ(form->miNext->GetEnabled(), any);
  }
}

TEST_F(Fennick, HintsStatesClipboardAndDisable) {
  Start();
  form->OpenFolder(Folder("strips"));
  D().RunUntilIdle();
  ASSERT_EQ(Page(), "001-str");
  // The buttons hold the files in the list's order with their names as hints.
  EXPECT_EQ(form->Buttons[0]->GetHint(), "001.bmp");
  EXPECT_EQ(form->Buttons[0]->GetNumGlyphs(), 1);
  EXPECT_EQ(form->Buttons[2]->GetHint(), "strip01.bmp");
  EXPECT_EQ(form->Buttons[2]->GetNumGlyphs(), 4) << "a 64 x 16 strip has four states";
  EXPECT_EQ(form->Buttons[2]->GetGlyph()->GetWidth(), 64);
  ClickOn(form->Buttons[2]);
  EXPECT_EQ(Clipboard(), form->CurrentFolder() + "\\strip01.bmp");

  ClickOn(form->btnDisable);
  EXPECT_EQ(form->btnDisable->GetCaption(), "&Enable");
  EXPECT_TRUE(form->miDisable->GetChecked());
  for (TSpeedButton* b : form->Buttons) EXPECT_FALSE(b->GetEnabled());
  ClickOn(form->btnDisable);
  EXPECT_EQ(form->btnDisable->GetCaption(), "&Disable");
  EXPECT_FALSE(form->miDisable->GetChecked());
  EXPECT_TRUE(form->Buttons[0]->GetEnabled());

  // A glyph page screenshot: the icons show on the buttons.
  std::string shot = testing_support::TestOutputPath("fennick_glyphs.png");
  ASSERT_TRUE(D().SaveWindowPng(form->GetHandle(), shot));
  TPoint p = form->Buttons[2]->ClientToScreen(TPoint{0, 0});
  int coloured = 0;
  for (int x = 2; x < 33; ++x)
    for (int y = 2; y < 33; ++y) {
      COLORREF c = D().ClientPixel(form->GetHandle(), p.x - form->GetClientOrigin().x + x, p.y - form->GetClientOrigin().y + y);
      coloured += c != RGB(192, 192, 192);
    }
  EXPECT_GT(coloured, 20);
}

TEST_F(Fennick, TheFolderPaneWidensAndNarrowsTheForm) {
  Start();
  EXPECT_EQ(form->GetWidth(), 285);
  int left = form->GetLeft();
  ClickOn(form->sbFolder);
  EXPECT_EQ(form->GetWidth(), 461);
  EXPECT_EQ(form->GetLeft(), left - 88);
  EXPECT_TRUE(form->DirList->GetTabStop());
  EXPECT_TRUE(form->miOpenDirectory->GetChecked());
  EXPECT_EQ(form->GetMinWidth(), 461);
  EXPECT_EQ(form->GetMaxWidth(), 461);
  form->FolderClick(nullptr);
  EXPECT_EQ(form->GetWidth(), 285);
  EXPECT_EQ(form->GetLeft(), left);
  EXPECT_FALSE(form->DirList->GetTabStop());
  EXPECT_FALSE(form->miOpenDirectory->GetChecked());
}

TEST_F(Fennick, TwelveFavouritesIncludingTheTwoDigitOne) {
  {
    TIniFile ini(Root() + "/prog/Fennick.ini");
    for (int k = 1; k <= 12; ++k)
      ini.WriteString("FavList", "Fav" + std::to_string(k), Folder(k == 12 ? "g30" : k % 2 ? "g100" : "g84"));
  }
  Start();
  ASSERT_EQ(form->FavouriteCount(), 12);
  EXPECT_EQ(form->CurrentFolder(), Folder("g100")) << "the first favourite is selected at start";
  EXPECT_TRUE(form->Favourite(0)->GetChecked());
  TMenuItem* twelfth = form->Favourite(11);
  EXPECT_EQ(twelfth->GetCaption(), "&12 " + Folder("g30"));
  twelfth->Click();
  EXPECT_EQ(form->CurrentFolder(), Folder("g30"));
  EXPECT_TRUE(twelfth->GetChecked());
  EXPECT_FALSE(form->Favourite(0)->GetChecked());
  EXPECT_EQ(Page(), "001-030");
  EXPECT_EQ(TfmMain::FavouriteFolder("&12 C:\\GLYPHS 2"), "C:\\GLYPHS 2");

  // Adding the current folder again does nothing; a new one is the thirteenth.
  form->AddFavouriteClick(nullptr);
  EXPECT_EQ(form->FavouriteCount(), 12);
  EXPECT_TRUE(form->FindDuplicateDir("g:\\G30")) << "case is ignored";
  form->OpenFolder(Folder("strips"));
  form->AddFavouriteClick(nullptr);
  ASSERT_EQ(form->FavouriteCount(), 13);
  EXPECT_TRUE(form->Favourite(12)->GetChecked());
  TIniFile ini(Root() + "/prog/Fennick.ini");
  EXPECT_EQ(ini.ReadString("FavList", "Fav13", ""), Folder("strips"));
}

TEST_F(Fennick, ConfigureReordersAndRemovesAndCancelKeepsTheFile) {
  {
    TIniFile ini(Root() + "/prog/Fennick.ini");
    ini.WriteString("FavList", "Fav1", Folder("g100"));
    ini.WriteString("FavList", "Fav2", Folder("g84"));
    ini.WriteString("FavList", "Fav3", Folder("g30"));
  }
  Start();
  form->Favourite(1)->Click();  // g84 checked
  std::string before = ReadFile(Root() + "/prog/Fennick.ini");
  // Cancel: nothing changes.
  vcl::dialogs::SetDialogHook(nullptr);
  WhenIdle([this] {
    auto* dialog = dynamic_cast<TfmFConfig*>(Screen->GetActiveForm());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCaption(), "Favourites Configuration");
    EXPECT_EQ(dialog->lbFavourites->GetItems()->GetCount(), 3);
    dialog->lbFavourites->SetItemIndex(0);
    dialog->DownClick(nullptr);
    ClickOn(dynamic_cast<TControl*>(dialog->FindComponent("btnCancel")));
  });
  form->ConfigureClick(nullptr);
  EXPECT_EQ(ReadFile(Root() + "/prog/Fennick.ini"), before);

  // Down on the first, Up at the top does nothing, Remove the last with Yes, then OK.
  WhenIdle([this] {
    auto* dialog = dynamic_cast<TfmFConfig*>(Screen->GetActiveForm());
    ASSERT_NE(dialog, nullptr);
    TListBox* list = dialog->lbFavourites;
    list->SetItemIndex(0);
    dialog->DownClick(nullptr);
    EXPECT_EQ(list->GetItemIndex(), 1);
    list->SetItemIndex(0);
    dialog->UpClick(nullptr);
    EXPECT_EQ(list->GetItems()->GetStrings(0), Folder("g84"));
    list->SetItemIndex(2);
    D().AnswerMessageBox(IDYES);
    dialog->RemoveClick(nullptr);
    ASSERT_FALSE(D().MessageBoxes().empty());
    EXPECT_EQ(D().MessageBoxes().back().text, "Are you sure you want to remove the selected item ?");
    EXPECT_EQ(D().MessageBoxes().back().caption, "Confirmation");
    EXPECT_EQ(list->GetItems()->GetCount(), 2);
    ClickOn(dynamic_cast<TControl*>(dialog->FindComponent("btnOK")));
  });
  form->ConfigureClick(nullptr);
  TIniFile ini(Root() + "/prog/Fennick.ini");
  EXPECT_EQ(ini.SectionKeys("FavList"), (std::vector<std::string>{"Fav1", "Fav2"}));
  EXPECT_EQ(ini.ReadString("FavList", "Fav1", ""), Folder("g84"));
  EXPECT_EQ(ini.ReadString("FavList", "Fav2", ""), Folder("g100"));
  ASSERT_EQ(form->FavouriteCount(), 2);
  EXPECT_EQ(form->Favourite(0)->GetCaption(), "&1 " + Folder("g84"));
  EXPECT_TRUE(form->Favourite(0)->GetChecked()) << "the checked folder stays checked at its new place";
}

// Each window's accelerators lead to one control; Escape leaves the favourites configuration
// as Cancel does (the file unchanged).
TEST_F(Fennick, UniqueAcceleratorsAndEscapeCancelsTheConfiguration) {
  {
    TIniFile ini(Root() + "/prog/Fennick.ini");
    ini.WriteString("FavList", "Fav1", Folder("g100"));
    ini.WriteString("FavList", "Fav2", Folder("g84"));
  }
  Start();
  EXPECT_EQ(testing_support::DuplicateAccelerators(form), "");
  EXPECT_EQ(testing_support::CutCaptions(form), "");
  const std::string before = ReadFile(Root() + "/prog/Fennick.ini");
  vcl::dialogs::SetDialogHook(nullptr);
  TModalResult byEscape = mrNone;
  std::string duplicates = "(not shown)";
  WhenIdle([&] {
    auto* dialog = dynamic_cast<TfmFConfig*>(Screen->GetActiveForm());
    ASSERT_NE(dialog, nullptr);
    duplicates = testing_support::DuplicateAccelerators(dialog) + testing_support::CutCaptions(dialog);
    EXPECT_FALSE(testing_support::CloseOrCancelButtons(dialog).empty());
    dialog->lbFavourites->SetItemIndex(0);
    dialog->DownClick(nullptr);
    D().Key(VK_ESCAPE);
    // Read at once: a headless modal loop left with nothing to do ends as Cancel too.
    byEscape = dialog->GetModalResult();
  });
  form->ConfigureClick(nullptr);
  EXPECT_EQ(duplicates, "");
  EXPECT_EQ(byEscape, mrCancel);
  EXPECT_EQ(ReadFile(Root() + "/prog/Fennick.ini"), before);
}

TEST_F(Fennick, HelpMenuCommandsAndAboutBoxFacts) {
  Start();
  HelpRequests().clear();
  form->ContentsClick(nullptr);
  form->SearchClick(nullptr);
  form->HelpOnHelpClick(nullptr);
  ASSERT_EQ(HelpRequests().size(), 3u);
  EXPECT_EQ(HelpRequests()[0].Command, 3u);
  EXPECT_EQ(HelpRequests()[1].Command, 261u);
  EXPECT_EQ(HelpRequests()[2].Command, 4u);
  EXPECT_EQ(HelpRequests()[0].File, Root() + "/prog/Fennick.hlp");

  // A registry store without the machine's registration (a fresh settings root): the owner is
  // the account's name as the system has it and the organisation is empty, not "Failure".
  {
    TSysInfo info(nullptr);
    const std::string account = RunCommand("getent passwd $(id -u) | cut -d: -f5 | cut -d, -f1");
    EXPECT_EQ(info.GetOwnerName(), account.empty() ? RunCommand("id -un") : account);
    EXPECT_NE(info.GetOwnerName(), "");
    EXPECT_EQ(info.GetOrganisation(), "");
    EXPECT_EQ(info.GetCPU(), "Intel Pentium");
    EXPECT_EQ(info.GetOperatingSystem(), "Windows NT");
    std::string release = RunCommand("uname -r");
    EXPECT_EQ(release.rfind(info.GetWinVersion() + "." + info.GetBuild(), 0), 0u) << release;
    std::string kb = RunCommand("awk '/^MemTotal:/ {print $2}' /proc/meminfo");
    EXPECT_EQ(info.GetTotalMemory(), kb + " KB");
    std::string mb = RunCommand("df -B1048576 --output=size '" + GetDriveRoot('C') + "' | tail -1 | tr -d ' '");
    EXPECT_NEAR(std::stod(info.GetDriveC()), std::stod(mb), 1.0) << info.GetDriveC();
    // The properties keep what was collected.
    info.SetOwnerName("someone else");
    EXPECT_NE(info.GetOwnerName(), "someone else");
  }
  {
    TRegIniFile reg(HKEY_LOCAL_MACHINE, TSysInfo::kKey);
    reg.WriteString("CurrentVersion", "RegisteredOwner", "Ann Example");
    reg.WriteString("CurrentVersion", "RegisteredOrganization", "Example Works");
  }
  WhenIdle([this] {
    auto* about = dynamic_cast<TfmAbout*>(Screen->GetActiveForm());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->lblOwner->GetCaption(), "Ann Example");
    EXPECT_EQ(about->lblOrganisation->GetCaption(), "Example Works");
    TSysInfo info(nullptr);
    EXPECT_EQ(about->lblOperatingSystem->GetCaption(), "Windows NT ( Build " + info.GetBuild() + " )");
    EXPECT_EQ(about->lblMemory->GetCaption(), info.GetTotalMemory());
    // Each caption ends before its value starts, and each value fits in the box.
    const std::pair<const char*, TLabel*> rows[] = {{"Label2", about->lblOwner},
                                                    {"Label3", about->lblOrganisation},
                                                    {"Label4", about->lblOperatingSystem},
                                                    {"Label5", about->lblMemory}};
    for (const auto& [captionName, value] : rows) {
      auto* caption = dynamic_cast<TLabel*>(about->FindComponent(captionName));
      ASSERT_NE(caption, nullptr);
      about->GetCanvas()->GetFont()->Assign(caption->GetFont());
      const int captionRight = caption->GetLeft() + about->GetCanvas()->TextWidth(caption->GetCaption());
      EXPECT_GE(value->GetLeft(), captionRight + 6) << caption->GetCaption();
      about->GetCanvas()->GetFont()->Assign(value->GetFont());
      EXPECT_GE(value->GetWidth(), about->GetCanvas()->TextWidth(value->GetCaption())) << value->GetCaption();
      EXPECT_LE(value->GetLeft() + value->GetWidth(), about->GetClientWidth()) << value->GetCaption();
    }
    ClickOn(dynamic_cast<TControl*>(about->FindComponent("btnOK")));
  });
  form->AboutClick(nullptr);
}

// Help's Contents opens the help file when there is one and says there is none otherwise.
TEST_F(Fennick, HelpContentsOpensTheHelpOrSaysThereIsNone) {
  Start();
  win::MessageBoxLog().clear();
  form->ContentsClick(nullptr);
  ASSERT_EQ(win::MessageBoxLog().size(), 1u);
  EXPECT_NE(win::MessageBoxLog()[0].text.find("Fennick.hlp"), std::string::npos) << win::MessageBoxLog()[0].text;
  EXPECT_NE(win::MessageBoxLog()[0].text.find("No help"), std::string::npos) << win::MessageBoxLog()[0].text;
  // With the help file beside the program: its first topic, no message.
  testing_support::WriteFile(Root() + "/prog/Fennick.hlp", "[1] Fennick\nBrowsing glyphs.\n[2] Favourites\nKept.\n");
  win::MessageBoxLog().clear();
  form->ContentsClick(nullptr);
  EXPECT_TRUE(win::MessageBoxLog().empty());
  const THelpAnswer answer = AnswerHelp(Application->GetHelpFile(), HELP_CONTENTS, 0);
  EXPECT_TRUE(answer.Found);
  EXPECT_EQ(answer.Topic.Title, "Fennick");
}

// Where the program's folder cannot be written (an installed program), the favourites go to
// the program's folder under the settings root, and are read from there at the next start.
TEST_F(Fennick, FavouritesOfAProgramInAReadOnlyFolderGoToTheSettingsRoot) {
  TfmMain::ProgramFolder() = "/proc/self/";  // a folder in which nobody can make a file
  Start();
  form->OpenFolder(Folder("g84"));
  form->AddFavouriteClick(nullptr);
  ASSERT_EQ(form->FavouriteCount(), 1);
  const std::string kept = std::string(std::getenv("COLLECTION_SETTINGS_ROOT")) + "/programs/Fennick/Fennick.ini";
  ASSERT_TRUE(fs::exists(kept));
  EXPECT_EQ(TIniFile(kept).ReadString("FavList", "Fav1", ""), Folder("g84"));
  // The menu read anew comes from there.
  form->RefreshFav();
  ASSERT_EQ(form->FavouriteCount(), 1);
  EXPECT_EQ(form->Favourite(0)->GetCaption(), "&1 " + Folder("g84"));
}

TEST_F(Fennick, ADamagedBitmapRaisesTheGraphicsErrorAndRestoresTheCursor) {
  std::string folder = "H:\\bad", sys = Root() + "/bad";
  fs::create_directories(sys);
  fs::copy_file(Glyphs().root + "/g30/001.bmp", sys + "/001.bmp");
  std::string data = ReadFile(Glyphs().root + "/g30/002.bmp");
  testing_support::WriteFile(sys + "/002.bmp", data.substr(0, 40));
  Start();
  Screen->SetCursor(crDefault);
  EXPECT_THROW(form->OpenFolder(folder), EInvalidGraphic);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

}  // namespace

// A first favourite that cannot be opened (gone, or a plain Linux path, which is no folder
// of the drives) is shown as any error is, and Fennick starts so that the user can fix it;
// the program once ended by the uncaught error.
class FennickBadFavourite : public Fennick, public ::testing::WithParamInterface<const char*> {};

TEST_P(FennickBadFavourite, IsShownAndTheProgramStarts) {
  std::string favourite = GetParam() == std::string("gone") ? Folder("gone") : Root() + "/prog";
  {
    TIniFile ini(Root() + "/prog/Fennick.ini");
    ini.WriteString("FavList", "Fav1", favourite);
    ini.WriteString("FavList", "Fav2", Folder("g84"));
  }
  win::MessageBoxLog().clear();
  ASSERT_NO_THROW(Start());
  ASSERT_NE(fmMain, nullptr);
  ASSERT_EQ(win::MessageBoxLog().size(), 1u);
  EXPECT_EQ(win::MessageBoxLog()[0].type & MB_ICONSTOP, unsigned(MB_ICONSTOP));
  EXPECT_FALSE(win::MessageBoxLog()[0].text.empty());
  // The user goes on from the running program: the second favourite opens.
  form->Favourite(1)->Click();
  EXPECT_EQ(form->CurrentFolder(), Folder("g84"));
}
INSTANTIATE_TEST_SUITE_P(Favourites, FennickBadFavourite, ::testing::Values("gone", "linux path"));
