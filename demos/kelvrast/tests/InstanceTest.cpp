// The single-instance check between real processes (the probe program started twice), a
// killed first instance, the check switched off, names in folders that cannot be trusted, and
// the first instance's answer to the registered message in this process.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <kelvrast/ProjectInfo.h>
#include <rtl/Handles.h>
#include <testing/FormTest.h>
#include <testing/TempRoot.h>
#include <vcl/Forms.h>
#include <win/Input.h>
#include <win/Window.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Every process of this test program (and the programs it starts) keeps its named objects in
// a folder of its own, so other tests running at the same time never meet its names.
class PrivateRuntimeFolder : public ::testing::Environment {
public:
  void SetUp() override {
    char dir[] = "/tmp/kelvXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

private:
  std::string dir_;
};
[[maybe_unused]] ::testing::Environment* const gRuntime = ::testing::AddGlobalTestEnvironment(new PrivateRuntimeFolder);

std::string Probe() { return std::string(TEST_BINARY_DIR) + "/kelvrast_instance_probe"; }

pid_t Start(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = Probe();
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

int Wait(pid_t pid, int seconds = 60) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

bool WaitForLine(const std::string& log, const std::string& line, int seconds = 60) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (("\n" + testing_support::ReadFile(log)).find("\n" + line + "\n") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class InstanceTest : public ::testing::Test {
protected:
  std::string Log(const std::string& name) {
    std::string path = temp.Path(name);
    testing_support::WriteFile(path, "");
    return path;
  }
  testing_support::TempRoot temp;
};

TEST_F(InstanceTest, ASecondStartHandsOverToTheFirstAndEnds) {
  std::string first = Log("first.log"), second = Log("second.log");
  pid_t one = Start({first, "Probe Two", "check", "minimised"});
  ASSERT_TRUE(WaitForLine(first, "running")) << testing_support::ReadFile(first);
  EXPECT_EQ(testing_support::ReadFile(first), "first\nrunning\n") << "a minimised first instance shows nothing yet";

  pid_t two = Start({second, "Probe Two", "check"});
  EXPECT_EQ(Wait(two), 0) << "the second instance ends normally";
  EXPECT_EQ(testing_support::ReadFile(second), "found\nfurther\nend\n") << "its main form was never shown";

  EXPECT_TRUE(WaitForLine(first, "restored")) << "the first instance is restored and in the foreground:\n"
                                              << testing_support::ReadFile(first);
  EXPECT_EQ(Wait(one), 0);
}

TEST_F(InstanceTest, WithoutTheCheckBothRunAndTheEventStillFires) {
  std::string first = Log("first.log"), second = Log("second.log");
  pid_t one = Start({first, "Probe Both", "nocheck", "minimised"});
  ASSERT_TRUE(WaitForLine(first, "running"));
  pid_t two = Start({second, "Probe Both", "nocheck", "quit-when-shown"});
  EXPECT_EQ(Wait(two), 0);
  EXPECT_EQ(testing_support::ReadFile(second), "found\nfurther\nshown\nrunning\nend\n");
  // The first was not called forward.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(one, SIGKILL);
  ::waitpid(one, nullptr, 0);
  EXPECT_EQ(testing_support::ReadFile(first), "first\nrunning\n");
}

TEST_F(InstanceTest, AKilledFirstInstanceBlocksNothing) {
  std::string first = Log("first.log"), second = Log("second.log");
  pid_t one = Start({first, "Probe Killed", "check", "minimised"});
  ASSERT_TRUE(WaitForLine(first, "running"));
  ::kill(one, SIGKILL);
  ::waitpid(one, nullptr, 0);
  pid_t two = Start({second, "Probe Killed", "check", "quit-when-shown"});
  EXPECT_EQ(Wait(two), 0);
  EXPECT_EQ(testing_support::ReadFile(second), "first\nshown\nrunning\nend\n");
}

TEST_F(InstanceTest, ANameInAFolderOthersMayUseIsNotTrusted) {
  // Someone took the name (a socket of that name in a folder open to others): the program
  // still starts as the first instance and is not blocked.
  std::string runtime = temp.Path("shared");
  std::string folder = runtime + "/collection";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && chmod 0777 '" + folder + "'").c_str()), 0);
  std::string log = Log("log");
  std::string command = "XDG_RUNTIME_DIR='" + runtime + "' '" + Probe() + "' '" + log + "' 'Probe Shared' check quit-when-shown";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(testing_support::ReadFile(log), "first\nshown\nrunning\nend\n");
}

// In this process: the first instance's window procedure answers the registered message.
class FirstInstanceTest : public testing_support::FormTest {};

TEST_F(FirstInstanceTest, TheRegisteredMessageRestoresTheMainFormAndOthersPassOn) {
  TProjectInfo info(nullptr, "/nonexistent/file");
  info.Title = "Probe Here";
  info.LoadProjectInfo();
  ASSERT_TRUE(info.GetIsFirstInstance());
  EXPECT_EQ(info.InstanceMessage(), RegisterWindowMessage("InstanceCheck_Probe Here"));
  EXPECT_NE(OpenMutex(MUTEX_ALL_ACCESS, 0, "InstanceCheck_Probe Here"), nullptr);

  TProjectInfo second(nullptr, "/nonexistent/file");
  second.Title = "Probe Here";
  second.InstanceCheck = false;
  struct Counter : TObject {
    int found = 0;
    void Found(TObject*) { ++found; }
  } counter;
  second.OnFoundInstance = TNotifyEvent(&counter, &Counter::Found);
  second.LoadProjectInfo();
  EXPECT_FALSE(second.GetIsFirstInstance());
  EXPECT_EQ(counter.found, 1);
  EXPECT_FALSE(Application->GetTerminated());

  // A long title: the name is cut to 254 characters and still works.
  TProjectInfo longTitle(nullptr, "/nonexistent/file");
  longTitle.Title = std::string(300, 'L');
  longTitle.LoadProjectInfo();
  EXPECT_TRUE(longTitle.GetIsFirstInstance());
  EXPECT_NE(OpenMutex(MUTEX_ALL_ACCESS, 0, ("InstanceCheck_" + std::string(240, 'L')).c_str()), nullptr);

  TForm* form = nullptr;
  Application->CreateForm(&form);
  form->SetWindowState(wsMinimized);
  form->Show();
  HWND app = Application->GetHandle();
  PostMessage(app, info.InstanceMessage(), 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(form->GetWindowState(), wsNormal);
  EXPECT_EQ(GetForegroundWindow(), form->GetHandle());
  // Other messages still reach the application window's own procedure.
  EXPECT_NE(SendMessage(app, WM_GETTEXTLENGTH, 0, 0), 0);
  delete form;
}

}  // namespace
