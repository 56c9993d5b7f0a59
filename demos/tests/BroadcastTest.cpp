// Broadcaster and Receiver talking over the loopback network (127.255.255.255).
#include <broadcaster/BroadcastSender.h>
#include <receiver/BroadcastReceiver.h>

#include <rtl/Clock.h>
#include <rtl/DateTime.h>
#include <rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace winsock;

namespace {

constexpr DWORD kLoopbackBroadcast = 0x7FFFFFFF;  // 127.255.255.255
HWND const kWnd = reinterpret_cast<HWND>(0x5150);

// Ports of this test run, away from the programs' own 2221/2222 and from parallel runs.
Word BasePort() { return Word(30000 + (::getpid() % 1000) * 20); }

class Broadcast : public ::testing::Test {
protected:
  void SetUp() override {
    ResetFormatSettings();
    SetClock(&clock);
    rxConfig.Port = Word(BasePort() + 2);
    txConfig.LocalPort = Word(BasePort() + 1);
    txConfig.RemotePort = rxConfig.Port;
    txConfig.BroadcastAddress = kLoopbackBroadcast;
  }
  void TearDown() override { SetClock(nullptr); }

  // Runs the message pump as the window layer will: socket messages go to the two programs.
  // Returns the messages seen.
  std::vector<TSocketMessage> Pump(TBroadcastSender* tx, TBroadcastReceiver* rx, int rounds = 20) {
    std::vector<TSocketMessage> seen;
    for (int i = 0; i < rounds; ++i) {
      PumpSocketEvents(10);
      TSocketMessage m;
      while (TakeSocketMessage(m)) {
        seen.push_back(m);
        EXPECT_EQ(m.Wnd, kWnd);
        if (m.Msg == WM_BROADCAST_SOCKET && tx) tx->HandleSocketMessage(m.wParam, m.lParam);
        if (m.Msg == WM_RECEIVER_SOCKET && rx) rx->HandleSocketMessage(m.wParam, m.lParam);
      }
    }
    return seen;
  }

  TVirtualClock clock{EncodeDate(2021, 3, 4) + EncodeTime(13, 14, 15, 0)};
  TReceiverConfig rxConfig;
  TBroadcastConfig txConfig;
  std::vector<std::string> txSaid, rxSaid;
};

TEST_F(Broadcast, TimeStampsAndChatLinesArrive) {
  TBroadcastReceiver rx(rxConfig);
  TBroadcastSender tx(txConfig);
  rx.OnMessage = [&](const std::string& s) { rxSaid.push_back(s); };
  tx.OnMessage = [&](const std::string& s) { txSaid.push_back(s); };
  EXPECT_EQ(rx.ServerIP(), "address = 0.0.0.0");
  ASSERT_TRUE(rx.StartReceiving(kWnd));
  ASSERT_TRUE(tx.StartSending(kWnd));
  EXPECT_TRUE(tx.GetTimerEnabled());

  // Nothing goes out before the socket has reported that it can write.
  EXPECT_FALSE(tx.GetWritable());
  tx.TimerTick();
  auto seen = Pump(&tx, &rx);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Msg, WM_BROADCAST_SOCKET);
  EXPECT_EQ(WSAGETSELECTEVENT(seen[0].lParam), FD_WRITE);
  EXPECT_TRUE(tx.GetWritable());
  EXPECT_EQ(rx.GetEditText(), "");

  tx.TimerTick();
  Pump(&tx, &rx);
  EXPECT_EQ(rx.GetEditText(), "3/4/2021 1:14:15 PM");
  EXPECT_EQ(rx.GetEditChanges(), 1);
  EXPECT_EQ(rx.ServerIP(), "address = 127.0.0.1");

  // The same time stamp again leaves the edit box untouched; a new one replaces it.
  tx.TimerTick();
  Pump(&tx, &rx);
  EXPECT_EQ(rx.GetEditChanges(), 1);
  clock.Advance(331);
  clock.Advance(1000);
  tx.TimerTick();
  Pump(&tx, &rx);
  EXPECT_EQ(rx.GetEditText(), "3/4/2021 1:14:16 PM");
  EXPECT_EQ(rx.GetEditChanges(), 2);

  // Chat: lines up to the first empty one, joined by blanks.
  EXPECT_EQ(TBroadcastSender::ChatPayload({"a", "b", "", "c"}), "xa b");
  ASSERT_TRUE(tx.SendChat({"a", "b", "", "c"}));
  EXPECT_TRUE(tx.GetTimerEnabled());
  Pump(&tx, &rx);
  EXPECT_EQ(rx.GetMemoText(), "a b");

  // A 200-character line arrives as its first 199 characters (the "x" and the cut to 200).
  ASSERT_TRUE(tx.SendChat({std::string(200, 'y')}));
  Pump(&tx, &rx);
  EXPECT_EQ(rx.GetMemoText(), std::string(199, 'y'));

  tx.StopSending();
  EXPECT_FALSE(tx.GetSending());
  EXPECT_FALSE(tx.GetTimerEnabled());
  tx.TimerTick();  // stopped: sends nothing
  rx.StopReceiving();
  EXPECT_FALSE(rx.GetReceiving());
  EXPECT_TRUE(txSaid.empty()) << txSaid[0];
  EXPECT_TRUE(rxSaid.empty()) << rxSaid[0];
}

TEST_F(Broadcast, ReceiverReadsOnlyWhatArrived) {
  TBroadcastReceiver rx(rxConfig);
  ASSERT_TRUE(rx.StartReceiving(kWnd));
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  SOCKET raw = socket(AF_INET, SOCK_DGRAM, 0);
  SOCKADDR_IN to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(rxConfig.Port);
  to.sin_addr.S_addr = htonl(INADDR_LOOPBACK);
  auto send = [&](const std::string& payload) {
    ASSERT_EQ(sendto(raw, payload.data(), int(payload.size()), 0, reinterpret_cast<SOCKADDR*>(&to), sizeof to),
              int(payload.size()));
    Pump(nullptr, &rx);
  };
  // Longer than the buffer and without NUL: the first 200 bytes.
  send(std::string(250, 'z'));
  EXPECT_EQ(rx.GetEditText(), std::string(200, 'z'));
  // Short and without NUL: exactly what arrived, nothing of the earlier datagram behind it.
  send("abc");
  EXPECT_EQ(rx.GetEditText(), "abc");
  // Exactly 200 bytes with no NUL, and a chat line ending at the NUL.
  send(std::string(200, 'q'));
  EXPECT_EQ(rx.GetEditText(), std::string(200, 'q'));
  send(std::string("xhello\0junk", 11));
  EXPECT_EQ(rx.GetMemoText(), "hello");
  // An empty datagram is an empty time stamp.
  send("");
  EXPECT_EQ(rx.GetEditText(), "");
  closesocket(raw);
  WSACleanup();
}

TEST_F(Broadcast, StateMessages) {
  TBroadcastSender tx(txConfig);
  tx.OnMessage = [&](const std::string& s) { txSaid.push_back(s); };
  tx.StopSending();
  EXPECT_FALSE(tx.SendChat({"hi"}));
  EXPECT_EQ(txSaid, (std::vector<std::string>{"Not Currently Sending", "Not Currently Sending"}));
  txSaid.clear();
  ASSERT_TRUE(tx.StartSending(kWnd));
  ASSERT_TRUE(tx.StartSending(kWnd));
  EXPECT_EQ(txSaid, (std::vector<std::string>{"Already Sending"}));
  EXPECT_TRUE(tx.GetSending());
  // Activation while a socket is open keeps it.
  tx.Activate();
  EXPECT_TRUE(tx.GetSending());

  // A second sender on the same local port: the bind failure is reported and it starts
  // anyway, sending from a port the system picks.
  TBroadcastSender second(txConfig);
  std::vector<std::string> secondSaid;
  second.OnMessage = [&](const std::string& s) { secondSaid.push_back(s); };
  EXPECT_TRUE(second.StartSending(kWnd));
  EXPECT_EQ(secondSaid, (std::vector<std::string>{"-1", "bind error = 10048"}));
  EXPECT_TRUE(second.GetSending());
  EXPECT_TRUE(second.GetTimerEnabled());

  TBroadcastReceiver rx(rxConfig);
  rx.OnMessage = [&](const std::string& s) { rxSaid.push_back(s); };
  rx.StopReceiving();
  ASSERT_TRUE(rx.StartReceiving(kWnd));
  rx.StartReceiving(kWnd);
  // What the second sender sends arrives.
  Pump(&second, &rx);
  EXPECT_TRUE(second.GetWritable());
  ASSERT_TRUE(second.SendChat({"from the second"}));
  Pump(&second, &rx);
  EXPECT_EQ(rx.GetMemoText(), "from the second");
  second.StopSending();
  EXPECT_FALSE(second.GetSending());
  TBroadcastReceiver rx2(rxConfig);
  std::vector<std::string> rx2Said;
  rx2.OnMessage = [&](const std::string& s) { rx2Said.push_back(s); };
  EXPECT_FALSE(rx2.StartReceiving(kWnd));
  EXPECT_EQ(rxSaid, (std::vector<std::string>{"Not curently in receive mode", "You are already in receive mode"}));
  EXPECT_EQ(rx2Said, (std::vector<std::string>{"bind error = 10048"}));
  rx.Exit();
  EXPECT_FALSE(rx.GetReceiving());
  tx.Exit();
  EXPECT_FALSE(tx.GetSending());
  txSaid.clear();
  tx.Exit();  // not sending: ends quietly
  EXPECT_TRUE(txSaid.empty());
}

TEST_F(Broadcast, SendErrorsAreReportedOnce) {
  // Port 0 is no destination: every send fails.
  txConfig.RemotePort = 0;
  TBroadcastSender tx(txConfig);
  tx.OnMessage = [&](const std::string& s) { txSaid.push_back(s); };
  ASSERT_TRUE(tx.StartSending(kWnd));
  Pump(&tx, nullptr, 3);
  ASSERT_TRUE(tx.GetWritable());
  tx.TimerTick();
  tx.TimerTick();
  EXPECT_FALSE(tx.SendChat({"x"}));
  ASSERT_EQ(txSaid.size(), 1u);
  EXPECT_EQ(txSaid[0].rfind("sendto error = ", 0), 0u) << txSaid[0];
}

}  // namespace
