// The file-name edit driven with the mouse and keys: its button opens the open dialog with the
// edit's title, filter and options; a chosen file becomes the text, a cancelled dialog changes
// nothing, and a disabled edit offers no dialog.
#include <vcl/FileCtrl.h>
#include <halvern/FileNameEdit.h>

#include <testing/FormTest.h>
#include <win/CtlMessages.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Drives a TFileNameEdit on a small form with real mouse and key input. SetUp fills a folder with
// three files and installs a dialog hook, which records the caption of each dialog that opens and
// then plays the next queued answer on it. A test therefore queues its answer first, then clicks
// or types, then runs the desktop until it is idle and looks at the text, the captions and the
// change count. With no answer queued the hook only records the caption.
class FileNameEditTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    dir_ = Root() + "/data";
    fs::create_directories(dir_);
    for (const char* f : {"orders.db", "stock.dbf", "letter.doc"}) std::ofstream(dir_ + "/" + f) << "x";
    vcl::dialogs::SetDialogHook([this](TCustomForm* form) {
      shown_.push_back(form->GetCaption());
      if (!answers_.empty()) {
        // The answer is copied out and removed before it runs, so a dialog opened while it runs
        // would get the next answer and not this one again.
        auto answer = answers_.front();
        answers_.erase(answers_.begin());
        answer(form);
      }
    });
    form_ = NewForm(420, 120);
    edit_ = Add<TFileNameEdit>(form_, 10, 10, 300, 23);
    edit_->SetDialogTitle("Get DataSource");
    edit_->SetFilter("Data Files (*.db, *.dbf)|*.db; *.dbf|All Files |*.*");
    edit_->SetInitialDir(dir_);
    edit_->OnChange = TNotifyEvent(&counter_, &TCounter::Count);
    form_->Show();
    D().RunUntilIdle();
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it has to go before the fixture does.
    vcl::dialogs::SetDialogHook(nullptr);
    FormTest::TearDown();
  }
  struct TCounter : TObject {
    int changes = 0;
    void Count(TObject*) { ++changes; }
  };
  std::vector<std::string> Items(TCustomForm* f, const char* name) {
    std::vector<std::string> out;
    auto* w = dynamic_cast<TWinControl*>(f->FindComponent(name));
    // Combo boxes and list boxes answer to different messages for count and text, so the name
    // decides which set is sent.
    const bool combo = std::string(name) == "FilterCombo";
    const int n = int(SendMessage(w->GetHandle(), combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[256] = {};
      SendMessage(w->GetHandle(), combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(i), LPARAM(text));
      out.push_back(text);
    }
    return out;
  }
  std::string dir_;
  std::vector<std::string> shown_;
  std::vector<std::function<void(TCustomForm*)>> answers_;
  TForm* form_ = nullptr;
  TFileNameEdit* edit_ = nullptr;
  TCounter counter_;
};

TEST_F(FileNameEditTest, TheButtonBrowsesWithTheEditsTitleAndFilter) {
  EXPECT_TRUE(edit_->GetDialogOptions().Contains(ofHideReadOnly)) << "the read-only box is hidden by default";
  answers_.push_back([&](TCustomForm* f) {
    // The names are the parts before each bar, taken as they are: "All Files |*.*" keeps its
    // trailing space.
    EXPECT_EQ(Items(f, "FilterCombo"), (std::vector<std::string>{"Data Files (*.db, *.dbf)", "All Files "}));
    // The folders, the mapped drives, the files.
    std::vector<std::string> listing{"[..]"};
    // A drive is listed by its small letter: 'C' - 'A' + 'a' is 'c', which gives "[-c-]".
    for (char d : AvailableDrives()) listing.push_back(std::string("[-") + char(d - 'A' + 'a') + "-]");
    // letter.doc is missing here because it matches neither *.db nor *.dbf, the patterns of the
    // first filter.
    listing.insert(listing.end(), {"orders.db", "stock.dbf"});
    EXPECT_EQ(Items(f, "FileList"), listing);
    D().Type("stock.dbf\n");
  });
  ClickOn(edit_->GetButton());
  D().RunUntilIdle();
  EXPECT_EQ(shown_, std::vector<std::string>{"Get DataSource"});
  EXPECT_EQ(edit_->GetFileName(), dir_ + "/stock.dbf");
  EXPECT_EQ(counter_.changes, 1);
  // The focus is back in the edit once the dialog has closed; the Alt+Down sent below depends on
  // it.
  EXPECT_TRUE(edit_->Focused());

  // Cancelled: the text stays. The dialog starts in the folder of the name held.
  answers_.push_back([&](TCustomForm* f) {
    EXPECT_EQ(dynamic_cast<TEdit*>(f->FindComponent("FileNameEdit"))->GetText(), "stock.dbf");
    D().Key(VK_ESCAPE);
  });
  D().Key(VK_DOWN, win::ksAlt);
  D().RunUntilIdle();
  EXPECT_EQ(shown_.size(), 2u) << "Alt+Down opens the dialog too";
  EXPECT_EQ(edit_->GetFileName(), dir_ + "/stock.dbf");
  // Still the one change of the first choice: cancelling must not fire OnChange.
  EXPECT_EQ(counter_.changes, 1);
}

TEST_F(FileNameEditTest, ADisabledEditOffersNoDialogAndHandlersMayRefuse) {
  edit_->SetEnabled(false);
  EXPECT_FALSE(edit_->GetButton()->GetEnabled());
  ClickOn(edit_->GetButton());
  D().RunUntilIdle();
  EXPECT_TRUE(shown_.empty());
  EXPECT_FALSE(edit_->DoClick());
  edit_->SetEnabled(true);
  EXPECT_TRUE(edit_->GetButton()->GetEnabled());

  struct TRefuser : TObject {
    // "stock.dbf" contains ".dbf", so action becomes false and the name is refused; "orders.db"
    // does not, so it is accepted.
    void After(TObject*, std::string& name, bool& action) { action = name.find(".dbf") == std::string::npos; }
  } refuser;
  edit_->OnAfterDialog = TAfterDialogEvent(&refuser, &TRefuser::After);
  // A text that no dialog would return, so finding it unchanged shows that the refused name was
  // not taken.
  edit_->SetText("keep");
  answers_.push_back([&](TCustomForm*) { D().Type("stock.dbf\n"); });
  ClickOn(edit_->GetButton());
  D().RunUntilIdle();
  EXPECT_EQ(edit_->GetText(), "keep");
  answers_.push_back([&](TCustomForm*) { D().Type("orders.db\n"); });
  ClickOn(edit_->GetButton());
  D().RunUntilIdle();
  EXPECT_EQ(edit_->GetText(), dir_ + "/orders.db");
}

}  // namespace
