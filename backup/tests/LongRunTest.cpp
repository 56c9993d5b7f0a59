// The backup component driven from a form, headless, as a person does: Start runs a backup
// (or a restore) of a real folder tree; a click on Cancel, on Start again or on Close made
// while the run goes on is handled during the run, because the run lets the application
// process its pending messages at each new percent.
#include <backup/BackupUtil.h>
#include <backup/Zorbeck.h>

#include <rtl/MessagePump.h>
#include <rtl/StringList.h>
#include <testing/FormTest.h>
#include <vcl/StdCtrls.h>

#include <filesystem>
#include <functional>
#include <random>
#include <unistd.h>

#include "TestSupport.h"

namespace fs = std::filesystem;
using backup_test::RunCommand;
using backup_test::WriteAll;

namespace {

// The form's handlers. A click that "a person makes" while the run shows a given percent is
// queued input at that moment; the run's next look at its messages handles it.
class Handlers : public TObject {
public:
  TForm* form = nullptr;
  TZorbeck* z = nullptr;
  TButton *start = nullptr, *cancel = nullptr, *close = nullptr;
  std::function<void(TButton*)> click;  // queues a click on the button
  bool restore = false;
  // At this percent the person clicks the button.
  Word clickAt = 0;
  TButton* clickOn = nullptr;
  bool clicked = false;

  std::vector<std::string> log;
  std::vector<Byte> results;
  Word percentAtCancel = 0;

  void Start(TObject*) {
    Byte r = restore ? z->RunRestore() : z->RunBackup();
    results.push_back(r);
    log.push_back("run returned " + std::to_string(r));
  }
  void Cancel(TObject*) {
    percentAtCancel = z->GetPercent();
    log.push_back("cancel at " + std::to_string(percentAtCancel));
    z->CancelRun();
  }
  void Close(TObject*) {
    log.push_back("close at " + std::to_string(z->GetPercent()));
    form->Close();
  }
  void FormClose(TObject*, TCloseAction& action) { action = caFree; }
  void Percent(TObject*) {
    if (clicked || !clickOn || z->GetPercent() < clickAt) return;
    clicked = true;
    click(clickOn);
  }
};

// A component of the form that notes when the form frees it (IsRunning only compares the
// address of the backup component, which may be gone already).
class TSentinel : public TComponent {
public:
  TSentinel(TComponent* owner, Handlers* h) : TComponent(owner), h_(h) {}
  ~TSentinel() override { h_->log.push_back(std::string("freed, running ") + (IsRunning(h_->z) ? "yes" : "no")); }

private:
  Handlers* h_;
};

class LongRun : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // Short folder names: archived paths hold at most 80 characters.
    char pattern[] = "/tmp/lr-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    // A tree of incompressible files in nested folders: about 150 blocks, so that every
    // percent is a step of its own.
    std::mt19937 random(7);
    for (int i = 0; i < 24; ++i) {
      std::string data(24000 + 977 * i, '\0');
      for (char& c : data) c = static_cast<char>(random());
      std::string sub = i % 3 == 0 ? "" : i % 3 == 1 ? "docs/" : "docs/old/";
      WriteAll(dir + "/src/" + sub + "f" + std::to_string(i) + ".bin", data);
    }
    form = NewForm();
    h.form = form;
    h.click = [this](TButton* b) { ClickOn(b); };
    h.z = new TZorbeck(form);
    h.z->SetLanguage(English);
    h.z->SetUseLogFile(NO_LOG);
    h.z->GetFilesToBackup()->Add(dir + "/src/*.* /S");
    h.z->SetBackupOn(dir + "/arch");
    h.z->OnPercent = TNotifyEvent(&h, &Handlers::Percent);
    h.start = Add<TButton>(form, 10, 10, 80, 25);
    h.cancel = Add<TButton>(form, 100, 10, 80, 25);
    h.close = Add<TButton>(form, 190, 10, 80, 25);
    h.start->SetCaption("Start");
    h.cancel->SetCaption("Cancel");
    h.close->SetCaption("Close");
    h.start->OnClick = TNotifyEvent(&h, &Handlers::Start);
    h.cancel->OnClick = TNotifyEvent(&h, &Handlers::Cancel);
    h.close->OnClick = TNotifyEvent(&h, &Handlers::Close);
    form->OnClose = TCloseEvent(&h, &Handlers::FormClose);
    new TSentinel(form, &h);
    form->Show();
    D().RunUntilIdle();
    // From here the input waits in the queue until a loop (the run's) handles it.
    D().SetAutoRun(false);
  }
  void TearDown() override {
    D().SetAutoRun(true);
    FormTest::TearDown();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void PressStart() {
    ClickOn(h.start);
    D().RunUntilIdle();
  }
  // The independent reader's verdict on the archive: its exit status and output.
  int ReadArchive(std::string& json) {
    int status = -1;
    json = RunCommand("python3 " TEST_DATA_DIR "/zorbeck_reader.py '" + dir + "/arch' ZORBK 2>&1", &status);
    return status;
  }
  // The files the reader found in the archive (after the list of names).
  static std::string FilesPart(const std::string& json) {
    auto at = json.find("\"files\"");
    return at == std::string::npos ? std::string() : json.substr(at);
  }

  std::string dir;
  TForm* form = nullptr;
  Handlers h;
};

TEST_F(LongRun, CancelClickedDuringABackupEndsItWithAnArchiveTheReaderAccepts) {
  h.clickAt = 30;
  h.clickOn = h.cancel;
  PressStart();
  ASSERT_EQ(h.results, (std::vector<Byte>{zrCancelled}));
  // The click was handled inside the run, at the percent it was made.
  EXPECT_EQ(h.log.front(), "cancel at 30");
  EXPECT_LT(h.z->GetBytesDone(), h.z->GetBytesTotal());
  std::string json;
  ASSERT_EQ(ReadArchive(json), 0) << json;
  // Whole files came before the cancel, the rest of the tree did not make it.
  EXPECT_NE(FilesPart(json).find("/f0.bin"), std::string::npos) << json;
  EXPECT_EQ(FilesPart(json).find("/f23.bin"), std::string::npos) << json;

  // Without a click the same form backs the whole tree up.
  h.clickOn = nullptr;
  h.log.clear();
  h.z->SetOverwrite(true);
  PressStart();
  EXPECT_EQ(h.log, (std::vector<std::string>{"run returned 0"}));
  ASSERT_EQ(ReadArchive(json), 0) << json;
  for (int i = 0; i < 24; ++i)
    EXPECT_NE(FilesPart(json).find("/f" + std::to_string(i) + ".bin"), std::string::npos) << i;
}

TEST_F(LongRun, StartClickedDuringARunIsRefusedAndTheRunGoesOn) {
  h.clickAt = 20;
  h.clickOn = h.start;
  PressStart();
  // The inner press returned at once with 1 and left the running backup alone.
  EXPECT_EQ(h.log, (std::vector<std::string>{"run returned 1", "run returned 0"}));
  EXPECT_EQ(h.z->GetPercent(), 100);
  std::string json;
  ASSERT_EQ(ReadArchive(json), 0) << json;
}

TEST_F(LongRun, ClosingTheFormEndsTheRunBeforeTheFormIsFreed) {
  h.clickAt = 40;
  h.clickOn = h.close;
  PressStart();
  // The close ended the run; the form went only once the run had returned.
  EXPECT_EQ(h.log, (std::vector<std::string>{"close at 40", "run returned 1", "freed, running no"}));
  EXPECT_EQ(Screen->GetCustomFormCount(), 0);
  std::string json;
  EXPECT_EQ(ReadArchive(json), 0) << json;
}

TEST_F(LongRun, CancelClickedDuringARestoreRemovesTheFileItWasWriting) {
  ASSERT_EQ(h.z->RunBackup(), zrDone);
  h.restore = true;
  h.z->SetRedirectRestore(true);
  h.z->SetRestoreTo(dir + "/back/");
  h.clickAt = 50;
  h.clickOn = h.cancel;
  PressStart();
  EXPECT_EQ(h.results, (std::vector<Byte>{zrCancelled}));
  EXPECT_EQ(h.log.front(), "cancel at 50");
  // Each restored file is a whole copy; the one cut by the cancel is gone.
  int restored = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir + "/back")) {
    if (!e.is_regular_file()) continue;
    ++restored;
    std::string name = e.path().filename().string();
    std::string original;
    for (const auto& s : fs::recursive_directory_iterator(dir + "/src"))
      if (s.path().filename() == name) original = s.path().string();
    ASSERT_FALSE(original.empty()) << name;
    EXPECT_EQ(fs::file_size(e.path()), fs::file_size(original)) << name;
  }
  EXPECT_GT(restored, 0);
  EXPECT_LT(restored, 24);
}

}  // namespace
