// The line scanner driven from a form, headless, as a person does: Scan starts a file scan;
// a click on Stop, on Scan again or on Close made while the scan goes on is handled during
// the scan, because each line's split first lets the application process its messages.
#include <tessaly/KestoScandro.h>

#include <rtl/MessagePump.h>
#include <testing/FormTest.h>
#include <vcl/StdCtrls.h>

#include <functional>

namespace {

class Handlers : public TObject {
public:
  TForm* form = nullptr;
  TScandro* scanner = nullptr;
  std::function<void(TButton*)> click;  // queues a click on the button
  // After this line's OnScan the person clicks the button.
  Integer clickAfter = 0;
  TButton* clickOn = nullptr;
  bool stopByAction = false;

  std::vector<std::string> log;
  Integer scanned = 0, lastLine = 0;

  void Scan(TObject*) {
    log.push_back("scan");
    scanner->Execute();
    log.push_back("returned after line " + std::to_string(lastLine));
  }
  void Stop(TObject*) {
    log.push_back("stop at line " + std::to_string(scanner->GetLineNumber()));
    if (stopByAction) scanner->SetAction(2);
    else KestoScandro::gaborted = true;
  }
  void Close(TObject*) {
    log.push_back("close at line " + std::to_string(scanner->GetLineNumber()));
    form->Close();
  }
  void FormClose(TObject*, TCloseAction& action) { action = caFree; }
  void OnScan() {
    ++scanned;
    lastLine = scanner->GetLineNumber();
    if (clickOn && lastLine == clickAfter) click(clickOn);
  }
};

// Notes when the form frees the scanner's siblings (IsRunning only compares addresses).
class TSentinel : public TComponent {
public:
  TSentinel(TComponent* owner, Handlers* h) : TComponent(owner), h_(h) {}
  ~TSentinel() override { h_->log.push_back(std::string("freed, running ") + (IsRunning(h_->scanner) ? "yes" : "no")); }

private:
  Handlers* h_;
};

class ScandroStop : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    std::string text;
    for (int i = 1; i <= 1000; ++i) text += "line " + std::to_string(i) + "\tfield\n";
    file = Root() + "/lines.txt";
    testing_support::WriteFile(file, text);

    form = NewForm();
    h.form = form;
    h.click = [this](TButton* b) { ClickOn(b); };
    new TSentinel(form, &h);
    h.scanner = new TScandro(form);
    h.scanner->SetFilename(file);
    h.scanner->SetAction(1);
    h.scanner->OnScan = TScandroEventtype(&h, &Handlers::OnScan);
    scan = Add<TButton>(form, 10, 10, 80, 25);
    stop = Add<TButton>(form, 100, 10, 80, 25);
    close = Add<TButton>(form, 190, 10, 80, 25);
    scan->OnClick = TNotifyEvent(&h, &Handlers::Scan);
    stop->OnClick = TNotifyEvent(&h, &Handlers::Stop);
    close->OnClick = TNotifyEvent(&h, &Handlers::Close);
    form->OnClose = TCloseEvent(&h, &Handlers::FormClose);
    form->Show();
    D().RunUntilIdle();
    D().SetAutoRun(false);  // input waits until a loop (the scan's) handles it
  }
  void TearDown() override {
    D().SetAutoRun(true);
    FormTest::TearDown();
  }
  void PressScan() {
    ClickOn(scan);
    D().RunUntilIdle();
  }

  std::string file;
  TForm* form = nullptr;
  TButton *scan = nullptr, *stop = nullptr, *close = nullptr;
  Handlers h;
};

TEST_F(ScandroStop, StopClickedDuringAScanEndsItBeforeTheNextLine) {
  for (bool byAction : {false, true}) {
    SCOPED_TRACE(byAction ? "Action 2" : "gaborted");
    h.stopByAction = byAction;
    h.scanner->SetAction(1);
    h.log.clear();
    h.scanned = 0;
    h.clickAfter = 300;
    h.clickOn = stop;
    PressScan();
    // Clicked after line 300, handled before line 301 was split: that line still ends its
    // split and OnScan, then the scan stops.
    EXPECT_EQ(h.log, (std::vector<std::string>{"scan", "stop at line 301", "returned after line 301"}));
    EXPECT_EQ(h.scanned, 301);
    EXPECT_EQ(h.scanner->GetAction(), 2);
    EXPECT_FALSE(KestoScandro::gaborted);
  }
}

TEST_F(ScandroStop, ScanClickedDuringAScanIsRefusedAndTheScanGoesOn) {
  h.clickAfter = 10;
  h.clickOn = scan;
  PressScan();
  EXPECT_EQ(h.log, (std::vector<std::string>{"scan", "scan", "returned after line 10", "returned after line 1000"}));
  EXPECT_EQ(h.scanned, 1000);
}

TEST_F(ScandroStop, ClosingTheFormEndsTheScanBeforeTheFormIsFreed) {
  h.clickAfter = 500;
  h.clickOn = close;
  PressScan();
  EXPECT_EQ(h.log, (std::vector<std::string>{"scan", "close at line 501", "returned after line 501", "freed, running no"}));
  EXPECT_EQ(Screen->GetCustomFormCount(), 0);
}

}  // namespace
