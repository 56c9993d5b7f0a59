// The application and its forms together: data modules from resources, activation events,
// WM_NEXTDLGCTL, OnMessage, mouse enter and leave, double clicks, topmost forms.
#include "TestControls.h"

#include <classes/Published.h>
#include <classes/Streaming.h>
#include <rtl/Streams.h>
#include <vcl/ExtCtrls.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drives the application object and its forms through simulated input, posted messages and a clock
// moved by hand, then checks the events, focus and window styles that result. Handlers are mostly
// small local objects that count or log calls, so they must be detached, or their forms freed,
// before the test returns. The last test forks, since the behaviour it checks ends the process.
class TTestModule : public TDataModule {
  DECLARE_CLASS(TTestModule, TDataModule)
public:
  explicit TTestModule(TComponent* owner) : TDataModule(owner) { InitModule(); }
  int created = 0;
  int ticks = 0;
  void ModuleCreate(TObject*) { ++created; }
  void Tick(TObject*) { ++ticks; }
};
// These names are what the event properties in the resource are matched against, and what is
// written back in place of a method pointer.
IMPLEMENT_CLASS(TTestModule) {
  PublishedMethod("ModuleCreate", &TTestModule::ModuleCreate);
  PublishedMethod("Tick", &TTestModule::Tick);
}

class ApplicationTest : public VclTest {
protected:
  void SetUp() override {
    VclTest::SetUp();
    // A stream names its components' classes as text, so the reader can create only classes
    // registered beforehand.
    RegisterClasses({TTestModule::StaticClass(), TTimer::StaticClass()});
  }
};

TEST_F(ApplicationTest, DataModuleIsReadFromItsResourceAndListedByTheScreen) {
  TTestModule* module = nullptr;
  Application->CreateForm(&module);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->created, 1);
  EXPECT_EQ(module->GetDesignOffset(), (TPoint{200, 100}));
  auto* ticker = dynamic_cast<TTimer*>(module->FindComponent("Ticker"));
  ASSERT_TRUE(ticker);
  EXPECT_EQ(ticker->GetInterval(), 250u);
  EXPECT_FALSE(ticker->GetEnabled());
  // A data module is no main form.
  EXPECT_EQ(Application->GetMainForm(), nullptr);
  EXPECT_EQ(Screen->GetDataModuleCount(), 1);
  EXPECT_EQ(FindGlobalComponent("TestModule"), module);
  // Its timer's event was bound by name.
  ticker->SetEnabled(true);
  // With an interval of 250, advancing 600 passes 250 and 500 but not 750, hence two ticks.
  D().Advance(600);
  EXPECT_EQ(module->ticks, 2);
  // Written back, the designer's place travels as defined properties.
  std::string text = ObjectBinaryToText([&] {
    // The component is written in binary form first, then turned to text so that single properties
    // can be searched for.
    TMemoryStream s;
    WriteComponent(&s, module);
    return std::string(static_cast<const char*>(s.GetMemory()), std::size_t(s.GetSize()));
  }());
  EXPECT_NE(text.find("Left = 200"), std::string::npos) << text;
  EXPECT_NE(text.find("OnTimer = Tick"), std::string::npos) << text;
  delete module;
  EXPECT_EQ(Screen->GetDataModuleCount(), 0);
}

// Showing B takes the activation from A, and the click gives it back, so each change logs the form
// losing it before the one gaining it.
TEST_F(ApplicationTest, FormsHearOfActivationAndDeactivation) {
  struct Log : TObject {
    std::vector<std::string> events;
    // The sender of a form's activation event is the form itself, which makes the cast valid.
    void Activate(TObject* s) { events.push_back("activate " + static_cast<TComponent*>(s)->GetName()); }
    void Deactivate(TObject* s) { events.push_back("deactivate " + static_cast<TComponent*>(s)->GetName()); }
  } log;
  auto make = [&](const char* name, int x) {
    auto* f = new TForm(Application);
    f->SetName(name);
    f->SetBounds(x, 50, 200, 150);
    auto* box = new TTestBox(f);
    box->SetParent(f);
    f->OnActivate = TNotifyEvent(&log, &Log::Activate);
    f->OnDeactivate = TNotifyEvent(&log, &Log::Deactivate);
    return f;
  };
  TForm* a = make("A", 10);
  TForm* b = make("B", 300);
  a->Show();
  b->Show();
  // A spans 10 to 210 across and B starts at 300, so the click at 100,100 in A cannot land on B.
  D().Click(a->GetHandle(), 100, 100);
  EXPECT_EQ(log.events, (std::vector<std::string>{"activate A", "deactivate A", "activate B", "deactivate B",
                                                   "activate A"}));
  EXPECT_TRUE(a->GetActive());
  EXPECT_FALSE(b->GetActive());
  // The handlers' object goes with this test: so do the forms.
  a->Free();
  b->Free();
}

// With lParam 0, wParam 0 asks for the next control and any other value for the previous one. With
// lParam nonzero, wParam is the window to focus.
TEST_F(ApplicationTest, NextDlgCtlMovesTheFocusLikeTab) {
  auto* form = new TTestForm1(Application);
  form->Show();
  PostMessage(form->GetHandle(), WM_NEXTDLGCTL, 0, 0);
  D().RunUntilIdle();
  EXPECT_EQ(form->GetActiveControl(), form->Get<TTestBox>("Box3"));
  PostMessage(form->GetHandle(), WM_NEXTDLGCTL, 1, 0);
  D().RunUntilIdle();
  EXPECT_EQ(form->GetActiveControl(), form->Get<TTestBox>("Box1"));
  // SendMessage returns after the form has handled it, so no idle run is needed before the check,
  // unlike the posted messages above.
  SendMessage(form->GetHandle(), WM_NEXTDLGCTL, WPARAM(form->Get<TTestBox>("Box2")->GetHandle()), 1);
  EXPECT_EQ(form->GetActiveControl(), form->Get<TTestBox>("Box2"));
}

// The hook counts all three characters but marks only q as handled, so the focused box gets a and
// b.
TEST_F(ApplicationTest, OnMessageSeesMessagesFirstAndMayHandleThem) {
  struct Filter : TObject {
    int seen = 0;
    void On(TMsg& msg, bool& handled) {
      if (msg.message == WM_CHAR) {
        ++seen;
        // Assigned for each character, so the ones other than q are explicitly left to go on to
        // their window.
        handled = msg.wParam == 'q';
      }
    }
  } filter;
  auto* form = new TTestForm1(Application);
  form->Show();
  Application->OnMessage = TMessageEvent(&filter, &Filter::On);
  // Drops what showing the form logged, leaving only the typed characters.
  TestLog().clear();
  D().Type("aqb");
  // The filter is a local object, so the application must let go of it before the test ends.
  Application->OnMessage = nullptr;
  EXPECT_EQ(filter.seen, 3);
  EXPECT_EQ(JoinLog({"char"}), "char Box1 a, char Box1 b");
}

TEST_F(ApplicationTest, MouseEnterLeaveAndDoubleClicksOfGraphicControls) {
  struct Watch : TObject {
    int clicks = 0, doubles = 0;
    void Click(TObject*) { ++clicks; }
    void Double(TObject*) { ++doubles; }
  } w;
  class TEnterSwatch : public TTestSwatch {
  public:
    using TTestSwatch::TTestSwatch;
    std::vector<std::string> log;
    // A graphic control has no window of its own, so entering and leaving reach it as CM_ messages
    // through WndProc. Both are logged before the inherited handling.
    void WndProc(TMessage& m) override {
      if (m.Msg == CM_MOUSEENTER) log.push_back("enter");
      if (m.Msg == CM_MOUSELEAVE) log.push_back("leave");
      TTestSwatch::WndProc(m);
    }
  };
  auto* form = new TTestForm1(Application);
  auto* swatch = new TEnterSwatch(form);
  swatch->SetParent(form);
  swatch->SetBounds(200, 200, 40, 40);
  swatch->OnClick = TNotifyEvent(&w, &Watch::Click);
  swatch->OnDblClick = TNotifyEvent(&w, &Watch::Double);
  form->Show();
  POINT in = ScreenOf(swatch, 10, 10);
  POINT out = ScreenOf(form, 380, 20);
  // Starting outside the swatch, which covers 200 to 240 each way, makes the next move a real
  // entry.
  D().MoveTo(out.x, out.y);
  D().MoveTo(in.x, in.y);
  D().MoveTo(out.x, out.y);
  EXPECT_EQ(swatch->log, (std::vector<std::string>{"enter", "leave"}));
  // The first press and release count as a click and the second press as a double click, so each
  // counter ends at 1.
  D().DoubleClick(in.x, in.y);
  EXPECT_EQ(w.clicks, 1);
  EXPECT_EQ(w.doubles, 1);
}

// The topmost style comes back only with the restore that matches the first normalize: after two
// normalizes, one restore still leaves the form an ordinary window.
TEST_F(ApplicationTest, StayOnTopFormsStepAsideWhileAMessageBoxShows) {
  auto* form = new TForm(Application);
  form->SetBounds(10, 10, 200, 100);
  form->SetFormStyle(fsStayOnTop);
  form->Show();
  EXPECT_NE(GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  Application->NormalizeTopMosts();
  Application->NormalizeTopMosts();  // calls nest
  EXPECT_EQ(GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  Application->RestoreTopMosts();
  EXPECT_EQ(GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  Application->RestoreTopMosts();
  EXPECT_NE(GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  form->SetFormStyle(fsNormal);
  EXPECT_EQ(GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(ApplicationTest, MinimumTrackingSizeKeepsTheUserFromShrinkingTheForm) {
  auto* form = new TForm(Application);
  form->SetBounds(10, 10, 300, 200);
  form->SetMinWidth(250);
  form->SetMinHeight(150);
  form->Show();
  MINMAXINFO info;
  // Sends the question Windows asks before the user sizes a window; the form answers with its
  // minimum width and height as the smallest tracking size.
  SendMessage(form->GetHandle(), WM_GETMINMAXINFO, 0, LPARAM(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 250);
  EXPECT_EQ(info.ptMinTrackSize.y, 150);
}

TEST_F(ApplicationTest, ProcessMessagesHandlesWhatWaitsAndReturns) {
  auto* form = new TTestForm1(Application);
  form->Show();
  // Posted, not sent, so it stays in the queue until ProcessMessages takes it out.
  PostMessage(form->GetHandle(), WM_NEXTDLGCTL, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(form->GetActiveControl(), form->Get<TTestBox>("Box3"));
  Application->ProcessMessages();  // nothing waits: returns at once
  EXPECT_FALSE(Application->GetTerminated());
}

}  // namespace

namespace {

// These events belong to the application as a whole: they tell of its windows gaining or losing
// the activation, not of one form taking it from another.
TEST_F(ApplicationTest, ApplicationHearsWhenItsWindowsGainAndLoseTheActivation) {
  struct Log : TObject {
    std::vector<std::string> events;
    void On(TObject*) { events.push_back("activate"); }
    void Off(TObject*) { events.push_back("deactivate"); }
  } log;
  Application->OnActivate = TNotifyEvent(&log, &Log::On);
  Application->OnDeactivate = TNotifyEvent(&log, &Log::Off);
  auto* form = new TForm(Application);
  form->SetBounds(10, 10, 200, 100);
  form->Show();
  EXPECT_TRUE(Application->GetActive());
  // Hiding the only visible form leaves the application no window to be active, which brings the
  // deactivate event.
  form->Hide();
  D().RunUntilIdle();
  // Both handlers point at the local log, so they are cleared before it goes out of scope.
  Application->OnActivate = nullptr;
  Application->OnDeactivate = nullptr;
  EXPECT_EQ(log.events, (std::vector<std::string>{"activate", "deactivate"}));
  EXPECT_FALSE(Application->GetActive());
}

}  // namespace

namespace {

// A form whose creation fails, as one whose settings folder cannot be made.
class TFailingModule : public TDataModule {
  DECLARE_CLASS(TFailingModule, TDataModule)
public:
  // The base part is already built when this throws, so C++ destroys it while the exception
  // travels out of the constructor and into CreateForm.
  explicit TFailingModule(TComponent* owner) : TDataModule(owner) {
    throw EReadError("Cannot create settings folder '/nowhere': Read-only file system");
  }
};
IMPLEMENT_CLASS(TFailingModule) {}

}  // namespace

// An exception escaping a form's creation in main ends the program with status 1 after the
// application showed it as any exception: the message box (in the message log headless) and
// one line on standard error. Run in a child process, as a program would.
TEST_F(ApplicationTest, ExceptionEscapingFormCreationIsShownAndEndsWithStatusOne) {
  testing_support::TempRoot temp("vcl-uncaught");
  // The paths are fixed before the fork, so the child writes the files that the parent reads.
  const std::string log = temp.Path("messages.log"), errors = temp.Path("stderr.txt");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("COLLECTION_MSGBOX_LOG", log.c_str(), 1);
    // Descriptor 2 is then made to point at this file, which catches everything the child writes
    // to standard error.
    int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    // As from main: nothing catches it (a test's own frames would).
    [] () noexcept {
      // An exception that leaves a noexcept function calls std::terminate, whose default is to
      // abort by signal. The parent expects an orderly exit with status 1 instead; a child whose
      // CreateForm returned would exit with 0 and fail that check.
      TFailingModule* module = nullptr;
      Application->CreateForm(&module);
    }();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal has no exit status, so this must hold before the status is read.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string text = "Cannot create settings folder '/nowhere': Read-only file system";
  EXPECT_NE(testing_support::ReadFile(log).find(text), std::string::npos) << testing_support::ReadFile(log);
  // The whole file is compared, so a second line or a repeated message would fail too.
  EXPECT_EQ(testing_support::ReadFile(errors), "vcl_tests: " + text + "\n");
}
