// The Morlisk wizard as a person uses it, headless: the three steps of each page through the
// dialogs, a backup onto emulated 1.44 MB disks (the disk prompts answered by pointing A: at
// the next disk folder), the restore into another folder, the progress window, Cancel, and the
// refusals and error boxes of bad runs.
#include <morlisk/MorliskForms.h>

#include <backup/MessageBoxPrompts.h>
#include <backup/Zorbeck.h>
#include <rtl/DateTime.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/FileCtrl.h>
#include <vcl/ListBox.h>
#include <vcl/Notebook.h>
#include <vcl/StdCtrls.h>
#include <win/CtlMessageBox.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

namespace {

constexpr Int64 kFloppy = 1457664;

class Morlisk : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // Short folder names: archived paths hold at most 80 characters.
    char pattern[] = "/tmp/mk-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    // Drive C: is the test folder's "c": the file controls show drive-letter paths.
    fs::create_directories(dir + "/c");
    SetDriveRoot('C', dir + "/c");
    morlisk::RegisterFormClasses();
    backup::UseMessageBoxPrompts();
    morlisk::CreateForms();
    ASSERT_NE(Form1, nullptr);
    Form1->Show();
    D().RunUntilIdle();
    vcl::dialogs::SetDialogHook([this](TCustomForm* dialog) {
      std::string text;
      if (auto* message = dynamic_cast<TControl*>(dialog->FindComponent("Message"))) text = message->GetText();
      errors.push_back(text);
      WhenIdle([this, dialog] { ClickOn(dynamic_cast<TControl*>(dialog->FindComponent("OK"))); });
    });
    // Disk prompts: the next disk is a fresh folder.
    win::SetMessageBoxDialogHook([this](HWND box) {
      ++diskPrompts;
      if (onPrompt) onPrompt();
      // The prompt asks for the disk the component counts to.
      disk = Form1->Zorbeck1->GetDiskNo();
      std::string folder = dir + "/disks/disk" + std::to_string(disk);
      fs::create_directories(folder);
      SetDriveRoot('A', folder);
      D().Key(VK_RETURN);
      (void)box;
    });
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    win::SetMessageBoxDialogHook({});
    backup::SetPromptHandler({});
    backup::SetEmulatedDiskSize('A', -1);
    SetDriveRoot('A', "");
    SetDriveRoot('C', "");
    FormTest::TearDown();
    std::error_code ec;
    RunCommand("chmod -R u+w '" + dir + "'");
    fs::remove_all(dir, ec);
  }

  // Pointing A: at the first disk folder of an emulated drive.
  void InsertFirstDisk(Int64 size = kFloppy) {
    backup::SetEmulatedDiskSize('A', size);
    disk = 1;
    fs::create_directories(dir + "/disks/disk1");
    SetDriveRoot('A', dir + "/disks/disk1");
  }

  // The three backup steps: one entry of folder and mask (Yes: with sub-folders), the
  // destination and the options.
  void BackupSteps(const std::string& folder, const std::string& mask, bool subfolders, const std::string& dest,
                   bool compress, bool encrypt, const std::string& phrase) {
    TabTo(0);
    WhenIdle([=, this] {
      ChooseFilesToBackup->directories->SetDirectory(folder);
      ChooseFilesToBackup->filemask->SetText(mask);
      WhenIdle([=, this] {
        ClickOn(dynamic_cast<TControl*>(AskUserForSubdirs->FindComponent(subfolders ? "YesButton" : "NoButton")));
      });
      ClickOn(dynamic_cast<TControl*>(ChooseFilesToBackup->FindComponent("BitBtn2")));
      ClickOn(dynamic_cast<TControl*>(ChooseFilesToBackup->FindComponent("BitBtn3")));
    });
    ClickOn(Form1->BitBtn1);
    ASSERT_TRUE(Form1->SecondStepB->GetEnabled());
    WhenIdle([=, this] {
      ChooseBackupDest->DirectoryListBox1->SetDirectory(dest);
      ClickOn(dynamic_cast<TControl*>(ChooseBackupDest->FindComponent("BitBtn3")));
    });
    ClickOn(Form1->SecondStepB);
    ASSERT_TRUE(Form1->ThirdStepB->GetEnabled());
    WhenIdle([=, this] {
      SetOptions4Backup->Compression->SetChecked(compress);
      SetOptions4Backup->Encryption->SetChecked(encrypt);
      SetOptions4Backup->PWPhrase->SetText(phrase);
      ClickOn(dynamic_cast<TControl*>(SetOptions4Backup->FindComponent("BitBtn3")));
    });
    ClickOn(Form1->ThirdStepB);
    ASSERT_TRUE(Form1->TheGoButton->GetEnabled());
  }

  // overwrite: the option "Overwrite existing files without confirmation"; without it each
  // file there is asked for, and the message-box hook answers with the default button (Yes).
  void RestoreSteps(const std::string& archiveFolder, const std::string& fileName, const std::string& redirectTo,
                    bool decrypt, const std::string& phrase, bool overwrite = true) {
    TabTo(1);
    WhenIdle([=, this] {
      ChooseArchive->DirList->SetDirectory(archiveFolder);
      ChooseArchive->FileMask->SetText(fileName);
      ClickOn(dynamic_cast<TControl*>(ChooseArchive->FindComponent("BitBtn3")));
    });
    ClickOn(Form1->BitBtn2);
    if (!Form1->SecondStepR->GetEnabled()) return;
    WhenIdle([=, this] {
      if (!redirectTo.empty()) {
        ClickOn(ChooseDestRestore->RadioButton1);
        ChooseDestRestore->dirbox->SetDirectory(redirectTo);
      }
      ClickOn(dynamic_cast<TControl*>(ChooseDestRestore->FindComponent("BitBtn3")));
    });
    ClickOn(Form1->SecondStepR);
    WhenIdle([=, this] {
      SetRestoreOptions->CheckBox1->SetChecked(decrypt);
      SetRestoreOptions->PwPhrase->SetText(phrase);
      SetRestoreOptions->DoOverwrite->SetChecked(overwrite);
      ClickOn(dynamic_cast<TControl*>(SetRestoreOptions->FindComponent("BitBtn3")));
    });
    ClickOn(Form1->ThirdStepR);
  }

  void TabTo(int page) {
    if (Form1->TabbedNotebook1->GetPageIndex() != page) {
      bool allow = true;
      Form1->TabbedNotebook1->SetPageIndex(page);
      Form1->TabbedNotebook1Change(Form1->TabbedNotebook1, page, allow);
    }
  }

  // Copies a tree to C:\S\name; returns its path on drive C:.
  std::string Source(const std::string& from, const std::string& name) {
    fs::create_directories(dir + "/c/S");
    fs::copy(from, dir + "/c/S/" + name, fs::copy_options::recursive);
    return "C:\\S\\" + name;
  }
  // The folder of a tree holding file below root (a redirected restore drops leading folders).
  std::string FolderHolding(const std::string& root, const std::string& file) {
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.path().filename() == file) return e.path().parent_path().string();
    return root;
  }

  std::string dir;
  int disk = 0;
  int diskPrompts = 0;
  std::function<void()> onPrompt;
  std::vector<std::string> errors;
};

TEST_F(Morlisk, StartsOnTheRestorePageWithGoAndTheLaterStepsDisabled) {
  EXPECT_EQ(Form1->GetCaption(), "Zorbecks Morlisk");
  EXPECT_EQ(Form1->TabbedNotebook1->GetPageIndex(), 1);
  // Go names the run of the page on show, the restore, from the start.
  EXPECT_EQ(Form1->TheGoButton->GetCaption(), "&Go for Restore");
  EXPECT_FALSE(Form1->TheGoButton->GetEnabled());
  for (TBitBtn* b : {Form1->SecondStepB, Form1->ThirdStepB, Form1->SecondStepR, Form1->ThirdStepR})
    EXPECT_FALSE(b->GetEnabled());
  EXPECT_TRUE(SetOptions4Backup->Compression->GetChecked());
  EXPECT_FALSE(SetOptions4Backup->Encryption->GetChecked());
  EXPECT_EQ(SetOptions4Backup->PWPhrase->GetPasswordChar(), '#');
  EXPECT_EQ(ChooseArchive->FileMask->GetText(), "*.*");
  EXPECT_TRUE(ChooseDestRestore->UseOrg->GetChecked());
  EXPECT_FALSE(ChooseDestRestore->dirbox->GetEnabled());
  EXPECT_EQ(Form1->Zorbeck1->GetLanguage(), English);
  // The window as shown: the face, the navy caption and the three step buttons' text.
  ASSERT_TRUE(D().SaveWindowPng(Form1->GetHandle(), testing_support::TestOutputPath("morlisk_main.png")));
  int face = 0, dark = 0;
  for (int x = 0; x < Form1->GetClientWidth(); ++x)
    for (int y = 0; y < Form1->GetClientHeight(); ++y) {
      COLORREF c = D().ClientPixel(Form1->GetHandle(), x, y);
      face += c == RGB(192, 192, 192);
      dark += c == RGB(0, 0, 0);
    }
  EXPECT_GT(face, Form1->GetClientWidth() * Form1->GetClientHeight() / 2);
  EXPECT_GT(dark, 200) << "the enabled first step's caption";
}

// The step buttons sit on the notebook's pages: Alt+W on the Backup page presses "&What data
// to backup" and opens its chooser; on the Restore page the letter opens nothing.
TEST_F(Morlisk, AltWOnTheBackupPageOpensTheChooserOfWhatToBackUp) {
  int opened = 0;
  auto closeChooser = [&] {
    opened += ChooseFilesToBackup->GetVisible();
    ClickOn(dynamic_cast<TControl*>(ChooseFilesToBackup->FindComponent("BitBtn3")));
  };
  TabTo(0);
  WhenIdle(closeChooser);
  D().Key('W', win::ksAlt);
  D().RunUntilIdle();
  EXPECT_EQ(opened, 1) << "Alt+W opened the chooser";
  EXPECT_FALSE(ChooseFilesToBackup->GetVisible());
  EXPECT_TRUE(Form1->SecondStepB->GetEnabled()) << "the first step counts as done";
  TabTo(1);
  D().Key('W', win::ksAlt);
  D().RunUntilIdle();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(ChooseFilesToBackup->GetVisible()) << "the Backup page's button is hidden";
}

TEST_F(Morlisk, ArchiveBaseNamesAndResultMessages) {
  EXPECT_EQ(TForm1::ArchiveBaseNameOf("ZORBK.001"), "ZORBK");
  EXPECT_EQ(TForm1::ArchiveBaseNameOf("*.*"), "ZORBK");
  EXPECT_EQ(TForm1::ArchiveBaseNameOf("SET.V2.003"), "SET");
  EXPECT_EQ(TForm1::ResultMessage(0), "");
  EXPECT_EQ(TForm1::ResultMessage(1), "");
  EXPECT_EQ(TForm1::ResultMessage(6), "CRC error occured");
  for (int r : {3, 5, 7, 8}) EXPECT_FALSE(TForm1::ResultMessage(r).empty()) << r;
  EXPECT_EQ(TForm1::ResultMessage(zrNotAllBackedUp).find("error"), std::string::npos) << "a message of its own";
}

TEST_F(Morlisk, NewFolderDialogCreatesWithItsButtonAndNotWithEnter) {
  fs::create_directories(dir + "/c/DEST");
  ChooseBackupDest->DirectoryListBox1->SetDirectory("C:\\DEST");
  struct Case {
    const char* name;
    bool byButton;
    bool created;
  };
  for (const Case& c : {Case{"NEW\\DEEP", true, true}, Case{"OTHER", false, false}}) {
    SCOPED_TRACE(c.name);
    WhenIdle([&, c] {
      EXPECT_EQ(EnterDirName->GetCaption(), "Enter new subdir name...");
      EnterDirName->NewSDirName->SetText("");
      EnterDirName->NewSDirName->SetFocus();
      D().Type(c.name);
      if (c.byButton) ClickOn(dynamic_cast<TControl*>(EnterDirName->FindComponent("BitBtn3")));
      else D().Key(VK_RETURN);
    });
    ChooseBackupDest->BitBtn1Click(nullptr);
    std::string made = dir + "/c/DEST/" + c.name;
    for (char& ch : made)
      if (ch == '\\') ch = '/';
    EXPECT_EQ(fs::is_directory(made), c.created);
  }
  EXPECT_EQ(ChooseBackupDest->DirectoryListBox1->GetDirectory(), "C:\\DEST");
}

TEST_F(Morlisk, SpeedShowsOnceTimeHasPassed) {
  // An update right at the start shows no speed; two minutes in, the bytes per minute.
  Form1->IsBackup = true;
  Form1->StartTime = Now();
  Form1->Zorbeck1Progress(Form1->Zorbeck1);
  EXPECT_EQ(ProgressWindow->Speed->GetCaption(), "");
  Form1->StartTime = Now() - 2.0 / (24 * 60);
  Form1->Zorbeck1Progress(Form1->Zorbeck1);
  EXPECT_EQ(ProgressWindow->Speed->GetCaption(), SizeText(double(Form1->Zorbeck1->GetBytesDone() / 2)) + "/min");
  EXPECT_EQ(ProgressWindow->DoneTime->GetCaption().substr(0, 5), "00:02");
}

TEST_F(Morlisk, AddingMasksAsksAboutSubfoldersAndNamesAddThemselves) {
  fs::create_directories(dir + "/c/DATA");
  std::ofstream(dir + "/c/DATA/A.TXT") << "a";
  struct Case {
    const char* mask;
    const char* button;  // the answer to the sub-folder question, or null when none comes
    std::string entry;   // empty: nothing added
  };
  const Case cases[] = {{"*.TXT", "YesButton", "C:\\DATA\\*.TXT/s"},
                        {"*.TXT", "NoButton", "C:\\DATA\\*.TXT"},
                        {"*.TXT", "CancelButton", ""},
                        {"A.TXT", nullptr, "C:\\DATA\\A.TXT"}};
  TStrings* list = ChooseFilesToBackup->BList->GetItems();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    list->Clear();
    ChooseFilesToBackup->directories->SetDirectory("C:\\DATA");
    ChooseFilesToBackup->filemask->SetText(c.mask);
    bool asked = false;
    if (c.button)
      WhenIdle([&, c] {
        asked = true;
        ClickOn(dynamic_cast<TControl*>(AskUserForSubdirs->FindComponent(c.button)));
      });
    ChooseFilesToBackup->BitBtn2Click(nullptr);
    EXPECT_EQ(asked, c.button != nullptr);
    if (c.entry.empty()) EXPECT_EQ(list->GetCount(), 0);
    else {
      ASSERT_EQ(list->GetCount(), 1);
      EXPECT_EQ(list->GetStrings(0), c.entry);
    }
  }
}

// The whole round: /usr/include/linux backed up with compression and encryption over several
// floppies, read by the independent reader, restored elsewhere and compared.
// Remove takes the selected entry away (and nothing without a selection); a click on a folder
// row of each of the four folder lists opens that folder.
TEST_F(Morlisk, RemoveTakesTheSelectedEntryAndAClickOpensAFolder) {
  TStrings* list = ChooseFilesToBackup->BList->GetItems();
  list->Add("C:\\A\\*.TXT");
  list->Add("C:\\B\\*.DOC/s");
  list->Add("C:\\C\\X.PAS");
  ChooseFilesToBackup->BList->SetItemIndex(-1);
  ClickOn(dynamic_cast<TControl*>(ChooseFilesToBackup->FindComponent("BitBtn1")));
  EXPECT_EQ(list->GetCount(), 3);
  WhenIdle([&] {
    ChooseFilesToBackup->BList->SetItemIndex(1);
    ClickOn(dynamic_cast<TControl*>(ChooseFilesToBackup->FindComponent("BitBtn1")));
    ClickOn(dynamic_cast<TControl*>(ChooseFilesToBackup->FindComponent("BitBtn3")));
  });
  ChooseFilesToBackup->ShowModal();
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetStrings(0), "C:\\A\\*.TXT");
  EXPECT_EQ(list->GetStrings(1), "C:\\C\\X.PAS");

  fs::create_directories(dir + "/c/TOP/INNER");
  struct Case {
    TForm* dialog;
    TDirectoryListBox* folders;
  };
  const Case cases[] = {{ChooseFilesToBackup, ChooseFilesToBackup->directories},
                        {ChooseBackupDest, ChooseBackupDest->DirectoryListBox1},
                        {ChooseArchive, ChooseArchive->DirList},
                        {ChooseDestRestore, ChooseDestRestore->dirbox}};
  ChooseDestRestore->RadioButton1->SetChecked(true);
  ChooseDestRestore->RadioButtonClick(ChooseDestRestore->RadioButton1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folders->GetName());
    c.folders->SetDirectory("C:\\TOP");
    WhenIdle([&] {
      int inner = -1;
      for (int i = 0; i < c.folders->GetItems()->GetCount(); ++i)
        if (c.folders->GetItemPath(i) == "C:\\TOP\\INNER") inner = i;
      ASSERT_GE(inner, 0);
      // The click is delivered to the list itself: which sibling a screen point reaches is
      // the window system's z-order, not this handler's concern.
      TRect row = c.folders->ItemRect(inner);
      LPARAM at = MAKELPARAM(row.left + 20, (row.top + row.bottom) / 2);
      SendMessage(c.folders->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessage(c.folders->GetHandle(), WM_LBUTTONUP, 0, at);
      ClickOn(dynamic_cast<TControl*>(c.dialog->FindComponent("BitBtn3")));
    });
    c.dialog->ShowModal();
    EXPECT_EQ(c.folders->GetDirectory(), "C:\\TOP\\INNER");
  }
}

// The chooser's lists show above the group boxes laid out before them in its form file (a
// point of each is that control's), a file clicked in the file list is added, and that file
// goes through a backup and a restore elsewhere unchanged.
TEST_F(Morlisk, ChooserShowsItsListsAndAFileChosenInThemIsBackedUpAndRestored) {
  fs::create_directories(dir + "/c/S/DOC");
  WriteFile(dir + "/c/S/DOC/a.txt", "alpha\n");
  WriteFile(dir + "/c/S/DOC/b.txt", "beta\n");
  InsertFirstDisk();
  TabTo(0);
  std::vector<std::string> notOnTop;
  WhenIdle([&, this] {
    TChooseFilesToBackup* chooser = ChooseFilesToBackup;
    chooser->directories->SetDirectory("C:\\S\\DOC");
    D().RunUntilIdle();
    for (TWinControl* c : std::initializer_list<TWinControl*>{chooser->drives, chooser->directories, chooser->files,
                                                              chooser->filemask, chooser->BList}) {
      TPoint p = c->ClientToScreen(TPoint{c->GetWidth() / 2, c->GetHeight() / 2});
      HWND h = WindowFromPoint(POINT{p.x, p.y});
      if (h != c->GetHandle() && GetParent(h) != c->GetHandle()) notOnTop.push_back(c->GetName());
    }
    D().SaveScreenPng(testing_support::TestOutputPath("morlisk-chooser.png"));
    int row = chooser->files->GetItems()->IndexOf("a.txt");
    ASSERT_GE(row, 0);
    TRect r = chooser->files->ItemRect(row);
    ClickOn(chooser->files, r.left + 10, (r.top + r.bottom) / 2);
    ClickOn(dynamic_cast<TControl*>(chooser->FindComponent("BitBtn2")));
    ClickOn(dynamic_cast<TControl*>(chooser->FindComponent("BitBtn3")));
  });
  ClickOn(Form1->BitBtn1);
  EXPECT_TRUE(notOnTop.empty()) << notOnTop.front() << " is covered";
  ASSERT_EQ(ChooseFilesToBackup->BList->GetItems()->GetCount(), 1);
  EXPECT_EQ(ChooseFilesToBackup->BList->GetItems()->GetStrings(0), "C:\\S\\DOC\\a.txt");
  WhenIdle([=, this] {
    ChooseBackupDest->DirectoryListBox1->SetDirectory("A:\\");
    ClickOn(dynamic_cast<TControl*>(ChooseBackupDest->FindComponent("BitBtn3")));
  });
  ClickOn(Form1->SecondStepB);
  WhenIdle([=, this] { ClickOn(dynamic_cast<TControl*>(SetOptions4Backup->FindComponent("BitBtn3"))); });
  ClickOn(Form1->ThirdStepB);
  ASSERT_TRUE(Form1->TheGoButton->GetEnabled());
  ClickOn(Form1->TheGoButton);
  EXPECT_EQ(Form1->LastResult, 0);
  EXPECT_TRUE(errors.empty()) << errors[0];

  fs::create_directories(dir + "/c/OUT");
  RestoreSteps("A:\\", "ZORBK.001", "C:\\OUT", false, "");
  ASSERT_TRUE(Form1->TheGoButton->GetEnabled());
  ClickOn(Form1->TheGoButton);
  EXPECT_EQ(Form1->LastResult, 0);
  std::string back = FolderHolding(dir + "/c/OUT", "a.txt");
  fs::create_directories(dir + "/chosen");
  fs::copy(dir + "/c/S/DOC/a.txt", dir + "/chosen/a.txt");
  int status = -1;
  std::string diff = RunCommand("diff -r '" + dir + "/chosen' '" + back + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << diff;
}

TEST_F(Morlisk, BackupOnFloppiesAndRestoreElsewhereGiveTheSameTree) {
  ASSERT_TRUE(fs::is_directory("/usr/include/linux")) << "install linux-libc-dev";
  std::string src = Source("/usr/include/linux", "linux"), srcSys = ToSystemPath(src);
  // Names that differ only in case are one file on drive letters: keep one of each.
  RunCommand("cd '" + srcSys + "/netfilter' && for f in *; do l=$(echo \"$f\" | tr A-Z a-z); "
             "[ \"$f\" != \"$l\" ] && [ -e \"$l\" ] && rm \"$f\"; done; true");
  for (const auto& sub : {"netfilter_ipv4", "netfilter_ipv6"})
    RunCommand("cd '" + srcSys + "/" + sub + "' && for f in *; do l=$(echo \"$f\" | tr A-Z a-z); "
               "[ \"$f\" != \"$l\" ] && [ -e \"$l\" ] && rm \"$f\"; done; true");
  RunCommand("chmod a-w '" + srcSys + "/types.h'");
  InsertFirstDisk();
  const std::string phrase = "correct horse battery";
  BackupSteps(src, "*.*", true, "A:\\", true, true, phrase);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  // Probe the progress window after each update, mid-run.
  struct Probe : TObject {
    int probes = 0;
    void Update(TObject* sender) {
      Form1->Zorbeck1Progress(sender);
      if (++probes % 50 == 1) Check();
    }
    void Check() {
    EXPECT_TRUE(ProgressWindow->GetVisible());
    EXPECT_EQ(ProgressWindow->GetCaption(), "Progress of Backup");
    EXPECT_EQ(ProgressWindow->Percent->GetCaption(), std::to_string(ProgressWindow->Bar->GetPosition()) + "% done");
    TZorbeck* z = Form1->Zorbeck1;
    EXPECT_EQ(ProgressWindow->DoneBytes->GetCaption(), SizeText(double(z->GetBytesDone())));
    EXPECT_EQ(ProgressWindow->RemBytes->GetCaption(), SizeText(double(z->GetBytesTotal() - z->GetBytesDone())));
    if (z->GetBytesStored() > 0) {
      EXPECT_EQ(ProgressWindow->CompressionRatio->GetCaption().substr(0, 2), "1:");
    }
    EXPECT_TRUE(Form1->Running());
    EXPECT_FALSE(Form1->TheGoButton->GetEnabled());
    EXPECT_FALSE(Form1->BitBtn1->GetEnabled());
    }
  } probe;
  Form1->Zorbeck1->OnPercent = TNotifyEvent(&probe, &Probe::Update);
  Form1->Zorbeck1->OnNextFile = TNotifyEvent(&probe, &Probe::Update);
  ClickOn(Form1->TheGoButton);
  Form1->Zorbeck1->OnPercent = TNotifyEvent(Form1, &TForm1::Zorbeck1Progress);
  Form1->Zorbeck1->OnNextFile = TNotifyEvent(Form1, &TForm1::Zorbeck1Progress);
  EXPECT_GT(probe.probes, 700);
  EXPECT_EQ(Form1->LastResult, 0);
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_FALSE(ProgressWindow->GetVisible());
  EXPECT_EQ(Form1->StatusText(), "Done");
  EXPECT_TRUE(Form1->TheGoButton->GetEnabled());
  const int disks = Form1->Zorbeck1->GetDiskNo();
  EXPECT_GE(disks, 2);
  EXPECT_EQ(diskPrompts, disks);
  for (int d = 1; d <= disks; ++d)
    EXPECT_LE(fs::file_size(dir + "/disks/disk" + std::to_string(d) + "/ZORBK.00" + std::to_string(d)),
              std::uintmax_t(kFloppy));

  // The independent reader lists every file.
  std::string keyHex;
  for (unsigned char c : phrase) {
    char h[3];
    std::snprintf(h, sizeof h, "%02x", c);
    keyHex += h;
  }
  int status = -1;
  std::string json = RunCommand("python3 " PROJECT_SOURCE_DIR "/backup/tests/data/zorbeck_reader.py '" + dir +
                                    "/disks/disk{n}' ZORBK " + keyHex + " 2>&1",
                                &status);
  ASSERT_EQ(status, 0) << json.substr(0, 400);
  int listed = 0;
  for (const auto& e : fs::recursive_directory_iterator(srcSys))
    if (e.is_regular_file()) {
      ++listed;
      std::string name = e.path().string().substr(srcSys.size());
      for (char& c : name)
        if (c == '/') c = '\\';
      std::string escaped;
      for (char c : src + name) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
      EXPECT_NE(json.find("\"" + escaped + "\""), std::string::npos) << escaped;
    }
  EXPECT_EQ(Form1->Zorbeck1->GetFilesInArchive()->GetCount(), listed);

  // The restore through the Restore page, into another folder, from the first disk.
  SetDriveRoot('A', dir + "/disks/disk1");
  disk = 1;
  fs::create_directories(dir + "/c/OUT");
  RestoreSteps("A:\\", "ZORBK.001", "C:\\OUT", true, phrase);
  ASSERT_TRUE(Form1->TheGoButton->GetEnabled());
  diskPrompts = 0;
  ClickOn(Form1->TheGoButton);
  EXPECT_EQ(Form1->LastResult, 0);
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(diskPrompts, disks - 1) << "the first disk is in the drive";
  std::string back = FolderHolding(dir + "/c/OUT", "a.out.h");
  std::string diff = RunCommand("diff -r '" + srcSys + "' '" + back + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << diff.substr(0, 400);
  // Times and read-only bits.
  std::string stamps = "cd '" + srcSys + "' && find . -type f -printf '%p %T@ %m\\n' | sort";
  std::string backStamps = "cd '" + back + "' && find . -type f -printf '%p %T@ %m\\n' | sort";
  std::string a = RunCommand(stamps), b = RunCommand(backStamps);
  // DOS times keep two-second steps: compare whole even seconds.
  auto seconds = [](std::string s) {
    std::string out;
    std::istringstream in(s);
    std::string path, time, mode;
    while (in >> path >> time >> mode) {
      long t = std::stol(time.substr(0, time.find('.')));
      out += path + " " + std::to_string(t / 2) + " " + (mode.find_first_of("2367") == 0 ? "w" : "r") + "\n";
    }
    return out;
  };
  EXPECT_TRUE(seconds(a) == seconds(b));
  EXPECT_EQ(fs::status(back + "/types.h").permissions() & fs::perms::owner_write, fs::perms::none)
      << "the read-only bit comes back";
}

TEST_F(Morlisk, CancelStopsTheRunAndLeavesAnArchiveTheReaderAccepts) {
  std::string src = Source("/usr/include/linux", "linux");
  InsertFirstDisk(64 * 1024 * 1024);
  BackupSteps(src, "*.*", true, "A:\\", false, false, "");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  int updates = 0;
  Form1->Zorbeck1->OnPercent = TNotifyEvent(Form1, &TForm1::Zorbeck1Progress);
  // Press the progress window's Cancel once the run is under way.
  struct Canceller : TObject {
    int* updates;
    void Next(TObject* s) {
      Form1->Zorbeck1Progress(s);
      if (++*updates == 20) {
        ProgressWindow->Repaint();
        EXPECT_TRUE(driver->SaveWindowPng(ProgressWindow->GetHandle(), testing_support::TestOutputPath("morlisk_progress.png")));
        // The bar's filled part shows in the highlight colour.
        int filled = 0;
        for (int x = 0; x < ProgressWindow->Bar->GetWidth(); ++x)
          filled += driver->ClientPixel(ProgressWindow->Bar->GetHandle(), x, ProgressWindow->Bar->GetHeight() / 2) ==
                    RGB(0, 0, 128);
        EXPECT_NEAR(filled, ProgressWindow->Bar->GetPosition() * ProgressWindow->Bar->GetWidth() / 100, 8);
        ProgressWindow->BitBtn3Click(nullptr);
      }
    }
    win::TestDriver* driver = nullptr;
  } canceller;
  canceller.updates = &updates;
  canceller.driver = &D();
  Form1->Zorbeck1->OnNextFile = TNotifyEvent(&canceller, &Canceller::Next);
  ClickOn(Form1->TheGoButton);
  EXPECT_EQ(Form1->LastResult, 1);
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(ProgressWindow->GetVisible());
  int status = -1;
  std::string count = RunCommand("python3 " PROJECT_SOURCE_DIR "/backup/tests/data/zorbeck_reader.py '" + dir +
                                     "/disks/disk{n}' ZORBK 2>&1 | python3 -c 'import json,sys; print(len(json.load(sys.stdin)[\"files\"]))'",
                                 &status);
  EXPECT_EQ(status, 0) << count.substr(0, 400);
  EXPECT_GE(std::atoi(count.c_str()), 19);
  EXPECT_LE(std::atoi(count.c_str()), 21) << "the run stops at the next update after Cancel";
}

TEST_F(Morlisk, AFlippedByteShowsTheCrcErrorOnceAndATruncatedDiskTheErrorBox) {
  std::string src = "C:\\SMALL";
  fs::create_directories(dir + "/c/SMALL");
  for (int i = 0; i < 5; ++i) {
    std::ofstream out(dir + "/c/SMALL/f" + std::to_string(i) + ".txt");
    for (int k = 0; k < 4000; ++k) out << "line " << k * i << " of file " << i << "\n";
  }
  InsertFirstDisk(64 * 1024 * 1024);
  BackupSteps(src, "*.*", false, "A:\\", false, false, "");
  ClickOn(Form1->TheGoButton);
  ASSERT_EQ(Form1->LastResult, 0);
  std::string archive = dir + "/disks/disk1/ZORBK.001";
  std::string good = ReadFile(archive);

  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
    int result;
  };
  const Case cases[] = {
      {"flipped byte",
       [](std::string d) {
         d[d.size() / 2] ^= 0x40;
         return d;
       },
       6},
      {"truncated disk", [](std::string d) { return d.substr(0, d.size() * 2 / 3); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::WriteFile(archive, c.damage(good));
    errors.clear();
    fs::create_directories(dir + "/c/OUT");
    RestoreSteps("A:\\", "ZORBK.001", "C:\\OUT", false, "");
    ClickOn(Form1->TheGoButton);
    EXPECT_NE(Form1->LastResult, 0);
    EXPECT_NE(Form1->LastResult, 1);
    if (c.result > 0) {
      EXPECT_EQ(Form1->LastResult, c.result);
    }
    ASSERT_EQ(errors.size(), 1u) << "one error box";
    EXPECT_EQ(errors[0], TForm1::ResultMessage(Form1->LastResult));
    EXPECT_FALSE(ProgressWindow->GetVisible());
  }
}

// A restore with the wrong pass phrase into a folder that holds the files already, answering
// Yes to each question whether to overwrite: the CRC error box, and every file there as it
// was; the right phrase afterwards restores the archived tree.
TEST_F(Morlisk, AWrongPhraseOverFilesThereLeavesThemAsTheyWere) {
  fs::create_directories(dir + "/c/SMALL/sub");
  for (int i = 0; i < 4; ++i) {
    std::ofstream out(dir + "/c/SMALL/" + (i % 2 ? "sub/" : "") + "f" + std::to_string(i) + ".txt");
    for (int k = 0; k < 3000; ++k) out << "line " << k * (i + 1) << " of file " << i << "\n";
  }
  InsertFirstDisk(64 * 1024 * 1024);
  BackupSteps("C:\\SMALL", "*.*", true, "A:\\", true, true, "the right phrase");
  ClickOn(Form1->TheGoButton);
  ASSERT_EQ(Form1->LastResult, 0);

  // The first restore fills C:\OUT; its copy is what must survive the wrong phrase.
  fs::create_directories(dir + "/c/OUT");
  RestoreSteps("A:\\", "ZORBK.001", "C:\\OUT", true, "the right phrase");
  ClickOn(Form1->TheGoButton);
  ASSERT_EQ(Form1->LastResult, 0);
  const std::string out = FolderHolding(dir + "/c/OUT", "f0.txt");
  ASSERT_EQ(RunCommand("cp -a '" + out + "' '" + dir + "/before' 2>&1"), "");
  // Changed locally since: the wrong phrase must keep these changes.
  testing_support::WriteFile(out + "/f0.txt", "changed since the first restore\n");
  RunCommand("cp '" + out + "/f0.txt' '" + dir + "/before/f0.txt'");

  errors.clear();
  win::MessageBoxLog().clear();
  RestoreSteps("A:\\", "ZORBK.001", "C:\\OUT", true, "a wrong phrase", false);
  ClickOn(Form1->TheGoButton);
  EXPECT_TRUE(Form1->LastResult == 3 || Form1->LastResult == 5 || Form1->LastResult == 6) << Form1->LastResult;
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], TForm1::ResultMessage(Form1->LastResult));
  bool asked = false;
  for (const auto& call : win::MessageBoxLog()) asked = asked || call.text.find("f0.txt") != std::string::npos;
  EXPECT_TRUE(asked) << "the overwrite question was asked and answered Yes";
  int status = -1;
  std::string diff = RunCommand("diff -r '" + dir + "/before' '" + out + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << diff;

  errors.clear();
  RestoreSteps("A:\\", "ZORBK.001", "C:\\OUT", true, "the right phrase", false);
  ClickOn(Form1->TheGoButton);
  EXPECT_EQ(Form1->LastResult, 0);
  EXPECT_TRUE(errors.empty()) << errors[0];
  diff = RunCommand("diff -r '" + dir + "/c/SMALL' '" + out + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << diff;
}

// A run that the component ends with an error of its own shows that error and nothing else:
// no "The run ended with error 255" of the wizard before it.
TEST_F(Morlisk, AComponentErrorIsShownAloneWithoutThePlaceholderResult) {
  // Every box the user sees: the wizard's error boxes and the application's exception boxes.
  auto boxes = [this] {
    std::vector<std::string> all = errors;
    for (const auto& call : win::MessageBoxLog()) all.push_back(call.text);
    return all;
  };
  // Boxes are answered with their OK button (a disk prompt after pointing A: at the next disk),
  // so that no key meant for a box can reach the main form.
  win::SetMessageBoxDialogHook([this](HWND box) {
    if (Form1->Running()) {  // a disk prompt
      disk = Form1->Zorbeck1->GetDiskNo();
      std::string folder = dir + "/disks/disk" + std::to_string(disk);
      fs::create_directories(folder);
      SetDriveRoot('A', folder);
    } else {
      D().SaveScreenPng(testing_support::TestOutputPath("morlisk_component_error.png"));
    }
    PostMessage(box, WM_COMMAND, IDOK, 0);
  });
  // Restore from an empty first volume.
  InsertFirstDisk();
  testing_support::WriteFile(dir + "/disks/disk1/ZORBK.001", "");
  fs::create_directories(dir + "/c/OUT");
  RestoreSteps("A:\\", "ZORBK.001", "C:\\OUT", false, "");
  ASSERT_TRUE(Form1->TheGoButton->GetEnabled());
  errors.clear();
  win::MessageBoxLog().clear();
  ClickOn(Form1->TheGoButton);
  D().RunUntilIdle();
  std::vector<std::string> seen = boxes();
  std::erase_if(seen, [](const std::string& t) { return t.rfind("Insert the", 0) == 0; });
  ASSERT_EQ(seen.size(), 1u) << "one error box: " << ::testing::PrintToString(seen);
  EXPECT_EQ(seen[0].find("The run ended with error"), std::string::npos) << seen[0];
  EXPECT_FALSE(seen[0].empty());
  EXPECT_FALSE(ProgressWindow->GetVisible());
  EXPECT_TRUE(Form1->TheGoButton->GetEnabled());

  // Back up into a folder that can be neither entered nor created: chosen, then replaced by a
  // plain file of its name (which no user's rights get past).
  std::string src = "C:\\ONE";
  fs::create_directories(dir + "/c/ONE");
  testing_support::WriteFile(dir + "/c/ONE/a.txt", "alpha\n");
  fs::create_directories(dir + "/c/GONE");
  BackupSteps(src, "*.*", false, "C:\\GONE", false, false, "");
  fs::remove(dir + "/c/GONE");
  testing_support::WriteFile(dir + "/c/GONE", "");
  errors.clear();
  win::MessageBoxLog().clear();
  ClickOn(Form1->TheGoButton);
  D().RunUntilIdle();
  seen = boxes();
  ASSERT_EQ(seen.size(), 1u) << "one error box: " << ::testing::PrintToString(seen);
  EXPECT_NE(seen[0].find("GONE"), std::string::npos) << seen[0];
}

TEST_F(Morlisk, GoIsRefusedWithoutItsStepsOrWithABadPhrase) {
  // Restore page, Go enabled by the backup steps, no archive chosen.
  std::string src = "C:\\ONE";
  fs::create_directories(dir + "/c/ONE");
  std::ofstream(dir + "/c/ONE/a.txt") << "a";
  InsertFirstDisk(64 * 1024 * 1024);
  BackupSteps(src, "*.*", false, "A:\\", true, true, "short");
  ClickOn(Form1->TheGoButton);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "The password phrase must have 8 to 65 characters");
  EXPECT_EQ(Form1->LastResult, 255) << "no run";
  EXPECT_FALSE(ProgressWindow->GetVisible());
  SetOptions4Backup->PWPhrase->SetText("");
  ClickOn(Form1->TheGoButton);
  EXPECT_EQ(errors.size(), 2u) << "an empty phrase is refused too";
  SetOptions4Backup->PWPhrase->SetText(std::string(66, 'x'));
  ClickOn(Form1->TheGoButton);
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_FALSE(fs::exists(dir + "/disks/disk1/ZORBK.001"));

  TabTo(1);
  EXPECT_TRUE(Form1->TheGoButton->GetEnabled()) << "Go keeps its state across the pages";
  EXPECT_EQ(Form1->TheGoButton->GetCaption(), "&Go for Restore");
  ClickOn(Form1->TheGoButton);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[3], "Choose the backup archive to restore first");
  EXPECT_EQ(Form1->LastResult, 255);

  // The mask *.* names no file: the second step stays disabled.
  RestoreSteps(dir + "/disks/disk1", "*.*", "", false, "");
  EXPECT_FALSE(Form1->SecondStepR->GetEnabled());
}

// A second run, a restore on the page the program opened on: Go reads "&Go for Restore" and
// runs the restore; the progress window opens at 0% with none of the backup's figures, and
// the status bar no longer shows the backup's "Done".
TEST_F(Morlisk, ARestoreAfterABackupStartsFromNothing) {
  fs::create_directories(dir + "/c/ONE");
  WriteFile(dir + "/c/ONE/a.txt", std::string(300000, 'a'));
  InsertFirstDisk(64 * 1024 * 1024);
  // The backup through the component alone, so the main form stays on its first page.
  TStringList files;
  files.Add("C:\\ONE\\*.*");
  Form1->Zorbeck1->SetFilesToBackup(&files);
  Form1->Zorbeck1->SetBackupOn("A:\\");
  ProgressWindow->Show();
  Form1->IsBackup = true;
  ASSERT_EQ(Form1->Zorbeck1->RunBackup(), 0);
  ProgressWindow->Close();
  EXPECT_EQ(Form1->StatusText(), "Done");
  EXPECT_EQ(ProgressWindow->Percent->GetCaption(), "100% done");
  EXPECT_EQ(ProgressWindow->Bar->GetPosition(), 100);

  fs::create_directories(dir + "/c/OUT");
  ASSERT_EQ(Form1->TabbedNotebook1->GetPageIndex(), 1);
  RestoreSteps("A:\\", "ZORBK.001", "C:\\OUT", false, "");
  ASSERT_TRUE(Form1->TheGoButton->GetEnabled());
  EXPECT_EQ(Form1->TheGoButton->GetCaption(), "&Go for Restore");
  struct Probe : TObject {
    int updates = 0;
    std::string percent, status, doneBytes, ratio;
    int bar = -1;
    void Update(TObject* sender) {
      if (updates++ == 0) {
        percent = ProgressWindow->Percent->GetCaption();
        bar = ProgressWindow->Bar->GetPosition();
        doneBytes = ProgressWindow->DoneBytes->GetCaption();
        ratio = ProgressWindow->CompressionRatio->GetCaption();
        status = Form1->StatusText();
      }
      Form1->Zorbeck1Progress(sender);
    }
  } probe;
  Form1->Zorbeck1->OnPercent = TNotifyEvent(&probe, &Probe::Update);
  Form1->Zorbeck1->OnNextFile = TNotifyEvent(&probe, &Probe::Update);
  ClickOn(Form1->TheGoButton);
  EXPECT_EQ(Form1->LastResult, 0);
  EXPECT_TRUE(errors.empty()) << errors[0];
  ASSERT_GT(probe.updates, 0);
  EXPECT_EQ(probe.percent, "0% done");
  EXPECT_EQ(probe.bar, 0);
  EXPECT_EQ(probe.doneBytes, "");
  EXPECT_EQ(probe.ratio, "");
  EXPECT_EQ(probe.status, "");
  EXPECT_EQ(ReadFile(FolderHolding(dir + "/c/OUT", "a.txt") + "/a.txt"), std::string(300000, 'a'));
}

// Escape closes each dialog of the wizard, as its Close (or Cancel) button does.
TEST_F(Morlisk, EscapeClosesEveryDialog) {
  struct Case {
    int page;
    TBitBtn* TForm1::*step;
    TForm* dialog;
  };
  const Case cases[] = {
      {0, &TForm1::BitBtn1, ChooseFilesToBackup}, {0, &TForm1::SecondStepB, ChooseBackupDest},
      {0, &TForm1::ThirdStepB, SetOptions4Backup}, {1, &TForm1::BitBtn2, ChooseArchive},
      {1, &TForm1::SecondStepR, ChooseDestRestore}, {1, &TForm1::ThirdStepR, SetRestoreOptions},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog->GetCaption());
    TabTo(c.page);
    TBitBtn* step = Form1->*c.step;
    step->SetEnabled(true);
    bool shown = false, stillOpen = false;
    WhenIdle([&, this] {
      shown = c.dialog->GetVisible();
      D().Key(VK_ESCAPE);
      WhenIdle([&, this] {
        // Escape did not close it: the Close button does, so the test goes on.
        stillOpen = c.dialog->GetVisible();
        if (stillOpen) ClickOn(dynamic_cast<TControl*>(c.dialog->FindComponent("BitBtn3")));
      });
    });
    ClickOn(step);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(stillOpen);
    EXPECT_FALSE(c.dialog->GetVisible());
  }
  // The question about subfolders: Escape answers Cancel.
  bool stillOpen = false;
  WhenIdle([&, this] {
    D().Key(VK_ESCAPE);
    WhenIdle([&, this] {
      stillOpen = AskUserForSubdirs->GetVisible();
      if (stillOpen) ClickOn(dynamic_cast<TControl*>(AskUserForSubdirs->FindComponent("CancelButton")));
    });
  });
  EXPECT_EQ(AskUserForSubdirs->Ask(), TSubdirAnswer::Cancel);
  EXPECT_FALSE(stillOpen);
  // The progress window: Escape asks for the run to be cancelled, as its Cancel button does.
  ProgressWindow->Show();
  D().RunUntilIdle();
  EXPECT_FALSE(ProgressWindow->CancelRequest);
  D().Key(VK_ESCAPE);
  D().RunUntilIdle();
  EXPECT_TRUE(ProgressWindow->CancelRequest);
  ProgressWindow->Close();
}

// Within each dialog (and each page of the main form) no two controls share an accelerator:
// Alt+C in "Set Options for Backup" is its Close button, which closes it and leaves the
// compression box as it was.
TEST_F(Morlisk, AcceleratorsAreUniqueWithinEachDialog) {
  // The place a control's accelerator works in: its notebook page, else its form.
  auto placeOf = [](TControl* c) -> TWinControl* {
    for (TWinControl* p = c->GetParent(); p; p = p->GetParent())
      if (p->GetParent() == Form1->TabbedNotebook1 || !p->GetParent()) return p;
    return nullptr;
  };
  for (TForm* form : std::initializer_list<TForm*>{Form1, AskUserForSubdirs, ChooseBackupDest, EnterDirName,
                                                   SetOptions4Backup, ChooseFilesToBackup, ProgressWindow,
                                                   ChooseArchive, ChooseDestRestore, SetRestoreOptions}) {
    std::map<std::pair<TWinControl*, char>, std::string> seen;
    for (int i = 0; i < form->GetComponentCount(); ++i) {
      auto* c = dynamic_cast<TControl*>(form->GetComponents(i));
      if (!c) continue;
      const std::string text = c->GetText();
      const std::size_t amp = text.find('&');
      if (amp == std::string::npos || amp + 1 >= text.size() || text[amp + 1] == '&') continue;
      const auto key = std::make_pair(placeOf(c), char(std::tolower(static_cast<unsigned char>(text[amp + 1]))));
      auto [it, fresh] = seen.emplace(key, text);
      EXPECT_TRUE(fresh) << form->GetName() << ": \"" << text << "\" and \"" << it->second << "\"";
    }
  }

  TabTo(0);
  Form1->ThirdStepB->SetEnabled(true);
  bool stillOpen = false;
  WhenIdle([&, this] {
    D().Key('C', win::ksAlt);
    WhenIdle([&, this] {
      stillOpen = SetOptions4Backup->GetVisible();
      if (stillOpen) ClickOn(dynamic_cast<TControl*>(SetOptions4Backup->FindComponent("BitBtn3")));
    });
  });
  ClickOn(Form1->ThirdStepB);
  EXPECT_FALSE(stillOpen) << "Alt+C closes the dialog";
  EXPECT_TRUE(SetOptions4Backup->Compression->GetChecked());
}

TEST_F(Morlisk, ClosingTheMainFormDuringARunCancelsItAndClosesAfterwards) {
  std::string src = Source("/usr/include/linux", "linux");
  InsertFirstDisk(64 * 1024 * 1024);
  BackupSteps(src, "*.*", true, "A:\\", true, false, "");
  struct Closer : TObject {
    int n = 0;
    bool goDisabled = false;
    void Next(TObject* s) {
      Form1->Zorbeck1Progress(s);
      if (++n == 10) {
        goDisabled = !Form1->TheGoButton->GetEnabled();
        // A second Go while running does nothing.
        Form1->TheGoButtonClick(nullptr);
        Form1->Close();
      }
    }
  } closer;
  Form1->Zorbeck1->OnNextFile = TNotifyEvent(&closer, &Closer::Next);
  ClickOn(Form1->TheGoButton);
  EXPECT_TRUE(closer.goDisabled);
  EXPECT_EQ(Form1->LastResult, 1);
  EXPECT_TRUE(Application->GetTerminated());
}

}  // namespace
