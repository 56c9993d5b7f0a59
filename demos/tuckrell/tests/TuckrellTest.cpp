// Tuckrell's window driven headless: a copy on the local receiver type hears its own lines,
// a payload without NUL is read as its size, a second copy cannot take the mailslot, and a
// line sent after a flood is shown.
#include <tuckrell/TestTerm.h>

#include <yarvick/Mailslot.h>

#include <rtl/Threads.h>
#include <testing/FormTest.h>
#include <testing/NetNamespaces.h>
#include <testing/Required.h>
#include <testing/TestOutput.h>
#include <testing/WaitUntil.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

class Tuckrell : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // This run's own UDP port for the domain modes, so parallel runs do not hear each other.
    const std::filesystem::path windows = std::filesystem::path(std::getenv("COLLECTION_SETTINGS_ROOT")) / "windows";
    std::filesystem::create_directories(windows);
    std::ofstream(windows / "net.ini") << "[Mailslot]\nPort=" << 56000 + ::getpid() % 4000
                                       << "\nBroadcastAddress=127.255.255.255\n";
    TTerminalForm::RegisterFormClasses();
    Application->CreateForm(&form);
    ASSERT_NE(form, nullptr);
    form->Show();
    D().RunUntilIdle();
  }
  // Runs the main thread's queued calls (the terminal's notifications) until done(), or for
  // ms milliseconds: the window in which something that must not happen would show.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds ms = testing_support::kFaultDeadline) {
    return testing_support::WaitUntil(done, [this] {
      CheckSynchronize(10);
      D().Advance(20);
    }, ms);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    TStrings* lines = form->ReceivedMemo->GetLines();
    for (int i = 0; i < lines->GetCount(); ++i) out.push_back(lines->Get(i));
    return out;
  }
  TTerminalForm* form = nullptr;
};

TEST_F(Tuckrell, FormStartsOnTheLocalComputer) {
  EXPECT_EQ(form->GetCaption(), "MailslotTerminal Testing");
  EXPECT_EQ(form->ReceiverGroup->GetItemIndex(), 0);
  EXPECT_EQ(form->Terminal->GetReceiver(), rcLocalComputer);
  EXPECT_EQ(form->Terminal->GetInterval(), 250);
  EXPECT_EQ(form->Terminal->GetMailslotName(), "Testing\\Terminal");
  EXPECT_EQ(form->NameEdit->GetText(), "none");
  EXPECT_FALSE(form->NameEdit->GetEnabled());
  EXPECT_EQ(form->TextEdit->GetText(), "Experience");
  // Only "Domain or Computer" takes a name.
  const TReceiverType expected[] = {rcLocalComputer, rcDomainOrComputer, rcPrimaryDomain};
  for (int item = 0; item < 3; ++item) {
    form->ReceiverGroup->SetItemIndex(item);
    form->ReceiverGroupClick(form->ReceiverGroup);
    EXPECT_EQ(form->Terminal->GetReceiver(), expected[item]) << item;
    EXPECT_EQ(form->NameEdit->GetEnabled(), item == 1) << item;
  }
}

TEST_F(Tuckrell, LocalCopyReceivesItsOwnLinesOnceEach) {
  ClickOn(form->SendButton);
  form->TextEdit->SetText("");
  ClickOn(form->SendButton);
  form->TextEdit->SetText("third line");
  ClickOn(form->SendButton);
  ASSERT_TRUE(PumpUntil([&] { return Lines().size() >= 3; })) << Lines().size() << " lines";
  PumpUntil([] { return false; }, std::chrono::milliseconds(600));  // two more polls: nothing is delivered twice
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Experience", "", "third line"}));
}

TEST_F(Tuckrell, PayloadWithoutNulIsTakenAsItsSize) {
  // A foreign sender's text without a terminating NUL, followed in memory by more text that
  // must not be read.
  const char bytes[] = "abcXYZ";
  form->Terminal->WriteMessage(bytes, 3);
  ASSERT_TRUE(PumpUntil([&] { return !Lines().empty(); })) << "no line arrived";
  EXPECT_EQ(Lines(), std::vector<std::string>{"abc"});
}

TEST_F(Tuckrell, SecondCopyCannotCreateTheMailslot) {
  // What the system says about a mailslot name already taken, from a bare server.
  std::string systemText;
  try {
    TMailslotServer probe(nullptr, "Testing\\Terminal");
  } catch (const EMailslotServerError& e) {
    systemText = e.GetMessage();
  }
  ASSERT_FALSE(systemText.empty());
  TTerminalForm* second = nullptr;
  try {
    Application->CreateForm(&second);
    FAIL() << "the second copy created its mailslot";
  } catch (const EMailslotServerError& e) {
    // The error names the mailslot in use, then gives the system's text.
    EXPECT_EQ(e.GetMessage(), "The mailslot \"Testing\\Terminal\" cannot be created: " + systemText);
  }
}

// Another terminal floods the mailslot (paced at about 10,000 lines a second): the window takes
// the lines a bounded batch per turn of its loop, so that it paints and takes input between
// them, and a line sent after the flood is shown once the flood is through. Every line the
// mailslot kept is shown, in order.
TEST_F(Tuckrell, LineSentAfterAFloodIsShown) {
  constexpr int kFlood = 20000;
  std::atomic<bool> floodDone{false};
  std::thread flood([&floodDone] {
    HANDLE slot = ::CreateFile(std::string("\\\\.\\mailslot\\") + TTerminalForm::TerminalMailslot, GENERIC_WRITE,
                               FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(slot, INVALID_HANDLE_VALUE);
    auto next = std::chrono::steady_clock::now();
    for (int i = 1; i <= kFlood; ++i) {
      std::string m(8, '\0');
      for (int k = 0; k < 4; ++k) {
        m[std::size_t(k)] = static_cast<char>(0xF100Du >> (8 * k));
        m[std::size_t(4 + k)] = static_cast<char>(unsigned(i) >> (8 * k));
      }
      m += "flood " + std::to_string(i) + '\0';
      DWORD written = 0;
      ASSERT_TRUE(::WriteFile(slot, m.data(), DWORD(m.size()), &written, nullptr));
      if (i % 10 == 0) std::this_thread::sleep_until(next += std::chrono::milliseconds(1));
    }
    ::CloseHandle(slot);
    floodDone = true;
  });
  TStrings* lines = form->ReceivedMemo->GetLines();
  auto lastLine = [&] {
    const int count = lines->GetCount();
    return count > 0 ? lines->Get(count - 1) : std::string();
  };
  int largestTurn = 0;
  auto turn = [&] {
    const int before = lines->GetCount();
    CheckSynchronize(10);
    largestTurn = std::max(largestTurn, lines->GetCount() - before);
    D().Advance(20);
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  TMailslotServer* server = form->Terminal->GetServer();
  while (!(floodDone && server->GetNumberMessages() == 0) && std::chrono::steady_clock::now() < deadline) turn();
  flood.join();
  form->TextEdit->SetText("after the flood");
  ClickOn(form->SendButton);
  while (lastLine() != "after the flood" && std::chrono::steady_clock::now() < deadline) turn();
  ASSERT_EQ(lastLine(), "after the flood");
  EXPECT_LE(largestTurn, int(TMailslotTerminal::MaxMessagesPerTurn));
  // The memo shows the last lines, the line after the flood at the bottom.
  D().RunUntilIdle();
  EXPECT_TRUE(D().SaveWindowPng(form->GetHandle(), testing_support::TestOutputPath("tuckrell_after_flood.png")));
  // Whatever the mailslot had no room for is counted there; the rest is shown in order.
  const int dropped = int(net::MailslotDroppedCount(server->GetHandle()));
  ASSERT_EQ(lines->GetCount(), kFlood - dropped + 1);
  int previous = 0;
  for (int i = 0; i + 1 < lines->GetCount(); ++i) {
    const std::string line = lines->Get(i);
    ASSERT_EQ(line.rfind("flood ", 0), 0u) << line;
    const int number = std::stoi(line.substr(6));
    ASSERT_GT(number, previous);
    previous = number;
  }
}

// Two copies on two "computers": network namespaces joined by a veth pair, each with its own
// host name (its computer name). Lines go by the primary domain and by computer name; a line
// for one computer does not reach the other.
TEST(TuckrellNetwork, TwoCopiesInTwoNamespacesExchangeLinesByDomainAndComputerName) {
  if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root (ip netns add); not available here";
  ASSERT_TRUE(testing_support::ToolInstalled("ip", "iproute2"));
  ASSERT_TRUE(testing_support::ToolInstalled("unshare", "util-linux"));
  testing_support::TempRoot root("tuckrell-net");
  testing_support::NamespacePair ns("tuck");
  if (!ns.Ok()) GTEST_SKIP() << "cannot make network namespaces here: " << ns.Error();
  std::filesystem::create_directories(root.Settings() + "/windows");
  std::ofstream(root.Settings() + "/windows/net.ini")
      << "[Mailslot]\nPort=" << 52000 + ::getpid() % 4000 << "\nBroadcastAddress=" << ns.Broadcast() << "\n";
  const std::string peer = std::string(TEST_BINARY_DIR) + "/tuckrell_peer";
  auto copy = [&](const std::string& space, const std::string& host, const std::string& steps) {
    return ns.Exec(space) + "unshare --uts sh -c 'hostname " + host + " && exec env COLLECTION_HEADLESS=1 " +
           "COLLECTION_SETTINGS_ROOT=" + root.Settings() + " " + peer + " " + steps + "' 2>&1";
  };
  // A sends once B listens, B answers once it heard A's first line (so A hears its own line
  // first), and each ends only once the other one heard its two lines and sent its own; the
  // last half second would show a line heard twice or the one for the third computer.
  auto mark = [&](const std::string& what) { return " mark:" + root.Work() + "/" + what; };
  auto await = [&](const std::string& what) { return " await:" + root.Work() + "/" + what; };
  std::string outA, outB;
  std::thread b([&] {
    outB = testing_support::RunCommand(copy(ns.B(), "tuckb",
                                            mark("b-ready") + " lines:1 item:1 name:TUCKA send:to-a lines:2" +
                                                mark("b-done") + await("a-done") + " wait:500"));
  });
  std::thread a([&] {
    outA = testing_support::RunCommand(
        copy(ns.A(), "tucka",
             mark("a-ready") + await("b-ready") + " item:2 send:hello item:1 name:TUCKB send:to-b name:TUCKC send:nobody" +
                 " lines:2" + mark("a-done") + await("b-done") + " wait:500"));
  });
  a.join();
  b.join();
  auto lines = [](const std::string& out) {
    std::vector<std::string> got;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("LINE:", 0) == 0) got.push_back(line.substr(5));
    return got;
  };
  ASSERT_NE(outB.find("DONE"), std::string::npos) << outB;
  ASSERT_NE(outA.find("DONE"), std::string::npos) << outA;
  EXPECT_EQ(outB.find("TIMEOUT"), std::string::npos) << outB;
  EXPECT_EQ(outA.find("TIMEOUT"), std::string::npos) << outA;
  // B hears the domain line and the line for its name, once each; A hears its own domain line
  // and the line for its name; the line for a third computer reaches nobody.
  EXPECT_EQ(lines(outB), (std::vector<std::string>{"hello", "to-b"}));
  EXPECT_EQ(lines(outA), (std::vector<std::string>{"hello", "to-a"}));
}

}  // namespace
