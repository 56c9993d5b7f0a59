// The file-system controls linked together over a drive folder of real files.
#include "StdTestSupport.h"

#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <vcl/FileCtrl.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class FileCtrlTest : public StdTest {
protected:
  void SetUp() override {
    StdTest::SetUp();
    // Drive D: is a folder of the test with a few files and folders.
    drive_ = root_->Path("drive-d");
    fs::create_directories(drive_ + "/Docs/Old");
    fs::create_directories(drive_ + "/Pictures");
    testing_support::WriteFile(drive_ + "/readme.txt", "x");
    testing_support::WriteFile(drive_ + "/setup.ini", "x");
    testing_support::WriteFile(drive_ + "/Docs/letter.txt", "x");
    testing_support::WriteFile(drive_ + "/Docs/report.doc", "x");
    testing_support::WriteFile(drive_ + "/Docs/notes.txt", "x");
    SetDriveRoot('D', drive_);
    ::setenv("COLLECTION_DRIVE_D", drive_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("COLLECTION_DRIVE_D");
    SetDriveRoot('D', "");
    StdTest::TearDown();
  }
  static std::vector<std::string> Rows(TStrings* s) {
    std::vector<std::string> v;
    for (int i = 0; i < s->GetCount(); ++i) v.push_back(s->GetStrings(i));
    return v;
  }
  std::string drive_;
};

TEST_F(FileCtrlTest, LinkedControlsFollowEachOther) {
  TForm* form = NewForm(500, 320);
  auto* drives = Add<TDriveComboBox>(form, 10, 10, 150, 24);
  auto* dirs = Add<TDirectoryListBox>(form, 10, 40, 150, 200);
  auto* files = Add<TFileListBox>(form, 170, 40, 150, 200);
  auto* filter = Add<TFilterComboBox>(form, 170, 10, 150, 24);
  auto* label = Add<TLabel>(form, 330, 10, 150, 16);
  auto* edit = Add<TEdit>(form, 330, 40, 150, 24);
  form->Show();
  EXPECT_NE(AvailableDrives().find('D'), std::string::npos);
  EXPECT_NE(AvailableDrives().find('C'), std::string::npos);
  dirs->SetFileList(files);
  dirs->SetDirLabel(label);
  drives->SetDirList(dirs);
  files->SetFileEdit(edit);
  filter->SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
  filter->SetFileList(files);

  drives->SetDrive('d');
  EXPECT_EQ(dirs->GetDirectory(), "D:\\");
  EXPECT_EQ(label->GetCaption(), "D:\\");
  EXPECT_EQ(Rows(dirs->GetItems()), (std::vector<std::string>{"D:\\", "  Docs", "  Pictures"}));
  EXPECT_EQ(Rows(files->GetItems()), (std::vector<std::string>{"readme.txt"}));

  // Opening "Docs" from the list (a double click) moves every linked control there.
  const TRect docs = dirs->ItemRect(1);
  TPoint p = dirs->ClientToScreen(TPoint{20, (docs.top + docs.bottom) / 2});
  D().DoubleClick(p.x, p.y);
  EXPECT_EQ(dirs->GetDirectory(), "D:\\Docs");
  EXPECT_EQ(label->GetCaption(), "D:\\Docs");
  EXPECT_EQ(Rows(dirs->GetItems()), (std::vector<std::string>{"D:\\", "  Docs", "    Old"}));
  EXPECT_EQ(Rows(files->GetItems()), (std::vector<std::string>{"letter.txt", "notes.txt"}));

  // The other filter shows every file; a click on a file names it in the edit.
  filter->SetItemIndex(1);
  SendMessage(filter->GetHandle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), LPARAM(filter->GetHandle()));
  EXPECT_EQ(files->GetMask(), "*.*");
  EXPECT_EQ(Rows(files->GetItems()), (std::vector<std::string>{"letter.txt", "notes.txt", "report.doc"}));
  const TRect report = files->ItemRect(2);
  ClickOn(files, 20, (report.top + report.bottom) / 2);
  EXPECT_EQ(files->GetFileName(), "D:\\Docs\\report.doc");
  EXPECT_EQ(edit->GetText(), "report.doc");

  // Several masks at once; FileName with a folder moves there.
  files->SetMask("*.ini;*.txt");
  files->SetFileName("D:\\setup.ini");
  EXPECT_EQ(files->GetDirectory(), "D:\\");
  EXPECT_EQ(files->GetFileName(), "D:\\setup.ini");
  // The root row takes the folder list back up.
  dirs->SetItemIndex(0);
  dirs->OpenCurrent();
  EXPECT_EQ(dirs->GetDirectory(), "D:\\");
  EXPECT_THROW(dirs->SetDirectory("D:\\Missing"), EInOutError);
  EXPECT_EQ(dirs->GetDirectory(), "D:\\");
  // ".." cannot leave the drive.
  dirs->SetDirectory("D:\\..\\..");
  EXPECT_EQ(dirs->GetDirectory(), "D:\\");
}

}  // namespace
