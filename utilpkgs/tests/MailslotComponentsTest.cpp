// The mailslot components: server, client and terminal in one process, two processes on this
// computer, and two processes in network namespaces of their own talking in domain mode.
#include "TestSupport.h"

#include <yarvick/Mailslot.h>

#include <rtl/Streams.h>
#include <testing/NetNamespaces.h>
#include <testing/Required.h>
#include <testing/WaitUntil.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using utiltest::Quote;
using utiltest::RunCommand;
using utiltest::TempDirTest;

// Runs the main thread's queued calls until done(); false only when a fault keeps it from
// ever holding.
bool PumpUntil(const std::function<bool()>& done) {
  return testing_support::WaitUntil(done, [] { CheckSynchronize(10); });
}

// Runs the main thread's queued calls for a while: the window in which something that must
// not happen would show.
void Pump(int ms) {
  testing_support::WaitUntil([] { return false; }, [] { CheckSynchronize(10); }, std::chrono::milliseconds(ms));
}

std::string Unique(const std::string& what) { return what + std::to_string(::getpid()); }

class MailslotComponents : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    port_ = 61000 + (::getpid() + 2250) % 4500;  // above the ephemeral range
    WriteIni(dir_ / "settings", "127.255.255.255");
  }
  void WriteIni(const std::filesystem::path& root, const std::string& broadcast) {
    utiltest::WriteFile(root / "windows" / "net.ini",
                        "[Mailslot]\nPort=" + std::to_string(port_) + "\nBroadcastAddress=" + broadcast + "\n");
  }
  int port_ = 0;
};

// Collects what a terminal or server reports.
class Inbox : public TObject {
public:
  TMailslotTerminal* terminal = nullptr;
  std::vector<std::pair<std::uint32_t, std::string>> messages;
  int notifications = 0;

  void Terminal(TObject* sender, Integer id, Word size) {
    EXPECT_EQ(sender, terminal);
    EXPECT_EQ(terminal->ReceiveStream->GetPosition(), 8);
    std::string payload(size, '\0');
    if (size) terminal->ReceiveStream->Read(payload.data(), size);
    messages.emplace_back(static_cast<std::uint32_t>(id), payload);
  }
  void Server(TObject*) { ++notifications; }
  std::vector<std::string> Payloads() const {
    std::vector<std::string> v;
    for (const auto& m : messages) v.push_back(m.second);
    return v;
  }
  std::string Joined() const {
    std::string all = std::to_string(messages.size()) + " messages:";
    for (const auto& m : messages) all += " \"" + m.second + "\"";
    return all;
  }
};

std::string Header(std::uint32_t id, std::uint32_t seq, const std::string& payload) {
  std::string m(8, '\0');
  for (int k = 0; k < 4; ++k) {
    m[k] = static_cast<char>(id >> (8 * k));
    m[4 + k] = static_cast<char>(seq >> (8 * k));
  }
  return m + payload;
}

TEST_F(MailslotComponents, ServerDefaultsAndSecondServerRefused) {
  std::string name = Unique("srv");
  TMailslotServer server(nullptr, name);
  EXPECT_NE(server.GetHandle(), nullptr);
  EXPECT_EQ(server.GetInterval(), 1000);
  EXPECT_EQ(server.GetReadTimeOut(), -1);
  EXPECT_EQ(server.GetMaxMessageSize(), 0);
  EXPECT_TRUE(server.GetMessagePolling());
  EXPECT_EQ(server.GetThreadPriority(), tpNormal);
  EXPECT_EQ(server.GetNumberMessages(), 0);
  // No handler: the thread does not poll and messages pile up.
  EXPECT_FALSE(server.GetThread()->GetPolling());
  try {
    TMailslotServer second(nullptr, name);
    FAIL() << "a second server of the same name was created";
  } catch (const EMailslotServerError& e) {
    EXPECT_EQ(e.GetMessage(), "Cannot create a file when that file already exists.");
  }
}

TEST_F(MailslotComponents, ServerNotifiesOnTheMainThread) {
  std::string name = Unique("note");
  TMailslotServer server(nullptr, name);
  Inbox inbox;
  server.SetInterval(10);
  TMailslotClient client(nullptr);
  client.SetReceiver(rcLocalComputer);
  client.SetMailslotName(name);
  EXPECT_EQ(client.WriteMessage("abc", 3), 3);
  Pump(100);
  EXPECT_EQ(inbox.notifications, 0);  // unassigned: nobody is told
  EXPECT_EQ(server.GetNumberMessages(), 1);
  server.SetOnNewMessage(TNotifyEvent(&inbox, &Inbox::Server));
  EXPECT_TRUE(server.GetThread()->GetPolling());
  ASSERT_TRUE(PumpUntil([&] { return inbox.notifications == 1; })) << inbox.notifications << " notifications";
  // The count did not change (the handler read nothing): no second notification.
  Pump(100);
  EXPECT_EQ(inbox.notifications, 1);
  EXPECT_EQ(server.GetMessageSize(), 3);
  char buf[8];
  EXPECT_EQ(server.ReadMessage(buf, sizeof buf), 3);
  // Switching polling off stops the notifications.
  server.SetMessagePolling(false);
  EXPECT_FALSE(server.GetThread()->GetPolling());
  client.WriteMessage("x", 1);
  Pump(100);
  EXPECT_EQ(inbox.notifications, 1);
  server.SetMessagePolling(true);
  ASSERT_TRUE(PumpUntil([&] { return inbox.notifications == 2; })) << inbox.notifications << " notifications";
  // Reconfiguring re-creates the mailslot.
  FILETIME created = server.GetCreationTime();
  EXPECT_NE(created.dwHighDateTime, 0u);
  server.SetMaxMessageSize(100);
  EXPECT_EQ(server.GetNumberMessages(), 0);
}

TEST_F(MailslotComponents, DestroyingAPollingServerDoesNotDeadlock) {
  // The thread is blocked in its main-thread call when the server is destroyed: the
  // destructor must let that call finish (or drop it) and stop the thread.
  for (int round = 0; round < 5; ++round) {
    auto* server = new TMailslotServer(nullptr, Unique("dtor"));
    Inbox inbox;
    server->SetInterval(1);
    server->SetOnNewMessage(TNotifyEvent(&inbox, &Inbox::Server));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the thread polls meanwhile
    auto start = std::chrono::steady_clock::now();
    delete server;
    EXPECT_LT(std::chrono::steady_clock::now() - start, testing_support::kFaultDeadline)
        << "deleting the server hung on its thread (round " << round << ")";
  }
}

TEST_F(MailslotComponents, ClientNamesAndErrors) {
  TMailslotClient client(nullptr);
  EXPECT_EQ(client.GetReceiver(), rcPrimaryDomain);
  EXPECT_EQ(client.TargetName(), "\\\\*\\mailslot\\mailbox");
  client.SetReceiver(rcDomainOrComputer);
  client.SetReceiverName("HOST");
  EXPECT_EQ(client.TargetName(), "\\\\HOST\\mailslot\\mailbox");
  client.SetMailslotName(std::string(300, 'n'));
  EXPECT_EQ(client.TargetName().size(), 200u);
  client.SetReceiver(rcLocalComputer);
  client.SetMailslotName(Unique("nobody"));
  try {
    client.WriteMessage("x", 1);
    FAIL() << "wrote to a mailslot that does not exist";
  } catch (const EMailslotClientError& e) {
    EXPECT_EQ(e.GetMessage(), "The system cannot find the file specified.");
  }
  EXPECT_EQ(client.GetHandle(), nullptr);
  TMailslotServer server(nullptr, Unique("cl"));
  client.SetMailslotName(Unique("cl"));
  client.WriteMessage("x", 1);
  EXPECT_NE(client.GetHandle(), nullptr);
  client.SetReceiver(rcLocalComputer);  // any change disconnects
  EXPECT_EQ(client.GetHandle(), nullptr);
}

TEST_F(MailslotComponents, SenderIdIsTheCrcOfProcessUserAndComputer) {
  std::string script =
      "import os, zlib, struct, sys\n"
      "user = sys.argv[2].encode()[:31]\n"
      "host = sys.argv[3].encode()[:15]\n"
      "block = struct.pack('<I', int(sys.argv[1])) + user.ljust(32, b'\\0') + host.ljust(16, b'\\0')\n"
      "print('%08x' % zlib.crc32(block))\n";
  utiltest::WriteFile(dir_ / "crc.py", script);
  std::string expected = RunCommand("python3 " + Quote(Path("crc.py")) + " " + std::to_string(::getpid()) + " " +
                             Quote(net::UserName()) + " " + Quote(net::ComputerName()));
  char ours[16];
  std::snprintf(ours, sizeof ours, "%08x", static_cast<unsigned>(TMailslotTerminal::ComputeSenderId()));
  EXPECT_EQ(expected, ours);
  EXPECT_EQ(CRCtable[1], 0x77073096u);
  EXPECT_EQ(MemCRC("123456789", 9), 0xCBF43926u);
}

TEST_F(MailslotComponents, TerminalDeliversOnceAndDropsDuplicatesAndShortMessages) {
  std::string a = Unique("ta"), b = Unique("tb");
  TMailslotTerminal receiver(nullptr, a);
  EXPECT_EQ(receiver.GetInterval(), 250);
  EXPECT_EQ(receiver.GetReceiver(), rcPrimaryDomain);
  EXPECT_EQ(receiver.GetServer()->GetInterval(), 250);
  EXPECT_EQ(receiver.GetServer()->GetMailslotName(), a);
  receiver.SetInterval(10);
  receiver.SetReceiver(rcLocalComputer);
  Inbox inbox;
  inbox.terminal = &receiver;
  receiver.OnNewMessage = TNewMessageEvent(&inbox, &Inbox::Terminal);

  TMailslotTerminal sender(nullptr, b);
  sender.SetReceiver(rcLocalComputer);
  sender.GetClient()->SetMailslotName(a);
  EXPECT_EQ(sender.GetSenderId(), receiver.GetSenderId());  // same process, same id

  TMailslotClient raw(nullptr);
  raw.SetReceiver(rcLocalComputer);
  raw.SetMailslotName(a);
  const std::uint32_t other = 0x12345678;
  sender.WriteMessage("one", 3);
  sender.WriteMessage("two", 3);
  EXPECT_EQ(sender.GetSequence(), 2u);
  std::string dup = Header(sender.GetSenderId(), 2, "two");
  raw.WriteMessage(dup.data(), static_cast<Integer>(dup.size()));        // a duplicate
  raw.WriteMessage("short", 5);                                          // no header
  std::string older = Header(sender.GetSenderId(), 1, "old");
  raw.WriteMessage(older.data(), static_cast<Integer>(older.size()));    // an older sequence
  std::string restarted = Header(other, 1, "restarted");
  raw.WriteMessage(restarted.data(), static_cast<Integer>(restarted.size()));  // a new sender at 1
  std::string empty = Header(other, 2, "");
  raw.WriteMessage(empty.data(), static_cast<Integer>(empty.size()));
  sender.WriteMessage("three", 5);
  ASSERT_TRUE(PumpUntil([&] { return inbox.messages.size() >= 5; })) << inbox.Joined();
  Pump(100);
  EXPECT_EQ(inbox.Payloads(), (std::vector<std::string>{"one", "two", "restarted", "", "three"}));
  EXPECT_EQ(inbox.messages[2].first, other);
  EXPECT_EQ(receiver.GetServer()->GetNumberMessages(), 0);
  // Newest first.
  ASSERT_EQ(receiver.GetSenders().size(), 2u);
  EXPECT_EQ(receiver.GetSenders()[0].SenderId, sender.GetSenderId());
  EXPECT_EQ(receiver.GetSenders()[0].Sequence, 3u);
}

// A flood waiting in the mailslot reaches the handler a bounded batch per main-thread call,
// so the main thread paints and takes input between batches; the batches follow one another
// without waiting for the polling interval, and nothing is lost or reordered.
TEST_F(MailslotComponents, TerminalTakesAFloodInBoundedBatches) {
  const std::string name = Unique("flood");
  TMailslotTerminal receiver(nullptr, name);
  receiver.SetInterval(10);
  Inbox inbox;
  inbox.terminal = &receiver;
  // The first batch makes the interval far longer than the test: the rest must not wait for it.
  struct SlowDown : TObject {
    Inbox* inbox;
    TMailslotTerminal* terminal;
    void Message(TObject* sender, Integer id, Word size) {
      inbox->Terminal(sender, id, size);
      if (terminal->GetInterval() != 3600000) terminal->SetInterval(3600000);
    }
  } slowDown;
  slowDown.inbox = &inbox;
  slowDown.terminal = &receiver;
  receiver.OnNewMessage = TNewMessageEvent(&slowDown, &SlowDown::Message);
  TMailslotClient raw(nullptr);
  raw.SetReceiver(rcLocalComputer);
  raw.SetMailslotName(name);
  const int total = 3 * int(TMailslotTerminal::MaxMessagesPerTurn) + 17;
  for (int i = 1; i <= total; ++i) {
    std::string m = Header(0xF100D, std::uint32_t(i), std::to_string(i));
    raw.WriteMessage(m.data(), static_cast<Integer>(m.size()));
  }
  // Nothing is read before the main thread runs the polls: wait until all are queued.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (receiver.GetServer()->GetNumberMessages() < total && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(receiver.GetServer()->GetNumberMessages(), total);
  std::size_t largestBatch = 0;
  int batches = 0;
  while (inbox.messages.size() < std::size_t(total) && std::chrono::steady_clock::now() < end) {
    const std::size_t before = inbox.messages.size();
    CheckSynchronize(10);
    const std::size_t got = inbox.messages.size() - before;
    largestBatch = std::max(largestBatch, got);
    if (got > 0) ++batches;
  }
  ASSERT_EQ(inbox.messages.size(), std::size_t(total));
  EXPECT_EQ(largestBatch, std::size_t(TMailslotTerminal::MaxMessagesPerTurn));
  EXPECT_EQ(batches, 4);
  for (int i = 0; i < total; ++i) ASSERT_EQ(inbox.messages[std::size_t(i)].second, std::to_string(i + 1));
  EXPECT_EQ(receiver.GetServer()->GetNumberMessages(), 0);
}

TEST_F(MailslotComponents, KnownSendersAreBounded) {
  TMailslotTerminal receiver(nullptr, Unique("bound"));
  receiver.SetInterval(10);
  Inbox inbox;
  inbox.terminal = &receiver;
  receiver.OnNewMessage = TNewMessageEvent(&inbox, &Inbox::Terminal);
  TMailslotClient raw(nullptr);
  raw.SetReceiver(rcLocalComputer);
  raw.SetMailslotName(Unique("bound"));
  const size_t n = TMailslotTerminal::MaxSenders + 50;
  for (size_t i = 0; i < n; ++i) {
    std::string m = Header(static_cast<std::uint32_t>(1000 + i), 1, "m");
    raw.WriteMessage(m.data(), static_cast<Integer>(m.size()));
  }
  ASSERT_TRUE(PumpUntil([&] { return inbox.messages.size() >= n; })) << inbox.Joined();
  EXPECT_EQ(receiver.GetSenders().size(), TMailslotTerminal::MaxSenders);
  EXPECT_EQ(receiver.GetSenders().front().SenderId, 1000 + n - 1);
}

// A second process, its standard output read line by line on a thread of its own.
class PeerProcess {
public:
  explicit PeerProcess(const std::string& command) {
    pipe_ = ::popen(command.c_str(), "r");
    reader_ = std::thread([this] {
      char line[70000];
      while (pipe_ && std::fgets(line, sizeof line, pipe_)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        std::lock_guard<std::mutex> lock(m_);
        lines_.push_back(s);
      }
    });
  }
  ~PeerProcess() { Wait(); }
  void Wait() {
    if (reader_.joinable()) reader_.join();
    if (pipe_) ::pclose(pipe_);
    pipe_ = nullptr;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(m_);
    return lines_;
  }
  // Waits for a line starting with prefix; on failure the test prints Lines().
  bool WaitFor(const std::string& prefix) {
    return PumpUntil([&] {
      for (const auto& l : Lines())
        if (l.rfind(prefix, 0) == 0) return true;
      return false;
    });
  }
  std::string Output() {
    std::string all;
    for (const auto& l : Lines()) all += l + "\n";
    return all;
  }
  // The payloads of the messages it received from other senders.
  std::vector<std::string> Received() {
    std::vector<std::string> v;
    for (const auto& l : Lines())
      if (l.rfind("MSG ", 0) == 0 && l.substr(13, 6) == "other ") v.push_back(l.substr(19));
    return v;
  }

private:
  FILE* pipe_ = nullptr;
  std::thread reader_;
  std::mutex m_;
  std::vector<std::string> lines_;
};

std::string PeerPath() { return std::string(TEST_BINARY_DIR) + "/mailslot_peer"; }

TEST_F(MailslotComponents, TwoProcessesOnThisComputer) {
  const std::string peerSlot = Unique("peer"), ownSlot = Unique("own");
  PeerProcess peer(PeerPath() + " listen " + peerSlot + " " + ownSlot + " local 60000 echo");
  ASSERT_TRUE(peer.WaitFor("READY")) << peer.Output();

  // The mailslot name is taken: a second server is refused, here and in a third process.
  EXPECT_THROW(TMailslotServer(nullptr, peerSlot), EMailslotServerError);
  std::string third = RunCommand(PeerPath() + " try " + peerSlot);
  EXPECT_EQ(third.rfind("REFUSED Cannot create a file when that file already exists.", 0), 0u) << third;

  TMailslotTerminal terminal(nullptr, ownSlot);
  terminal.SetInterval(10);
  terminal.SetReceiver(rcLocalComputer);
  terminal.GetClient()->SetMailslotName(peerSlot);
  Inbox inbox;
  inbox.terminal = &terminal;
  terminal.OnNewMessage = TNewMessageEvent(&inbox, &Inbox::Terminal);

  terminal.WriteMessage("one", 3);
  terminal.WriteMessage("two", 3);
  TMailslotClient raw(nullptr);
  raw.SetReceiver(rcLocalComputer);
  raw.SetMailslotName(peerSlot);
  std::string dup = Header(terminal.GetSenderId(), 2, "two");
  raw.WriteMessage(dup.data(), static_cast<Integer>(dup.size()));
  terminal.WriteMessage("three", 5);
  ASSERT_TRUE(PumpUntil([&] { return inbox.messages.size() >= 3; })) << inbox.Joined();
  terminal.WriteMessage("quit", 4);
  ASSERT_TRUE(PumpUntil([&] { return inbox.messages.size() >= 4; })) << inbox.Joined();
  ASSERT_TRUE(peer.WaitFor("DONE")) << peer.Output();
  peer.Wait();
  EXPECT_EQ(peer.Received(), (std::vector<std::string>{"one", "two", "three", "quit"}));
  Pump(50);
  EXPECT_EQ(inbox.Payloads(), (std::vector<std::string>{"ack:one", "ack:two", "ack:three", "ack:quit"}));
  const std::uint32_t firstPeer = inbox.messages[0].first;
  EXPECT_NE(firstPeer, terminal.GetSenderId());

  // A restarted peer (another process id, so another sender id) starts again at sequence 1
  // and is heard.
  PeerProcess again(PeerPath() + " listen " + peerSlot + " " + ownSlot + " local 60000 echo");
  ASSERT_TRUE(again.WaitFor("READY")) << again.Output();
  terminal.WriteMessage("quit", 4);
  ASSERT_TRUE(PumpUntil([&] { return inbox.messages.size() >= 5; })) << inbox.Joined();
  again.Wait();
  EXPECT_EQ(inbox.messages[4].second, "ack:quit");
  EXPECT_NE(inbox.messages[4].first, firstPeer);
}

using testing_support::NamespacePair;

TEST_F(MailslotComponents, DomainModeAcrossTwoNetworkNamespaces) {
  // Making network namespaces needs root: without it the machine cannot run this test.
  if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root (ip netns add); not available here";
  ASSERT_TRUE(testing_support::ToolInstalled("ip", "iproute2"));
  auto pair = std::make_unique<NamespacePair>("upk");
  const NamespacePair& ns = *pair;
  if (!ns.Ok()) GTEST_SKIP() << "cannot make network namespaces here: " << ns.Error();
  // Both peers broadcast only inside the namespaces.
  std::filesystem::path root = dir_ / "nsroot";
  WriteIni(root, ns.Broadcast());
  const std::string env = "COLLECTION_SETTINGS_ROOT=" + Quote(root.string()) + " ";
  const std::string slot = Unique("dom");
  // The same mailslot name on both "computers": the domain form reaches the other one.
  PeerProcess b(ns.Exec(ns.B()) + "env " + env + PeerPath() + " listen " + slot + " - domain 60000 echo");
  ASSERT_TRUE(b.WaitFor("READY")) << b.Output();
  PeerProcess a(ns.Exec(ns.A()) + "env " + env + PeerPath() + " listen " + slot +
                " - domain 60000 send:hello send:world dup wait:300 send:quit");
  ASSERT_TRUE(a.WaitFor("DONE")) << a.Output();
  ASSERT_TRUE(b.WaitFor("DONE")) << b.Output();
  a.Wait();
  b.Wait();
  EXPECT_EQ(b.Received(), (std::vector<std::string>{"hello", "world", "quit"}));
  EXPECT_EQ(a.Received(), (std::vector<std::string>{"ack:hello", "ack:world", "ack:quit"}));
  // Nothing stays behind.
  const std::string nameA = ns.A(), nameB = ns.B();
  pair.reset();
  EXPECT_EQ(RunCommand("ip netns list | grep -c -e " + nameA + " -e " + nameB), "0");
}

}  // namespace
