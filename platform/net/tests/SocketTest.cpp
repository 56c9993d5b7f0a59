// The WinSock layer: start-up, errors with their platform numbers, datagrams on loopback,
// truncation, and asynchronous selection through the queue and through a hook.
#include <net/Socket.h>

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

using namespace winsock;

namespace {

// Exercises datagram sockets over loopback and the messages that asynchronous selection produces.
// The fixture pairs WSAStartup with WSACleanup around each of its tests, while the start-up test
// runs outside it and needs the layer to be uninitialised. In the selection tests PumpSocketEvents
// looks for readiness and creates messages, which go either to the queue read by TakeSocketMessage
// or to an installed hook. This window handle is only a value to pass in and compare, not a real
// window.
HWND const kWnd = reinterpret_cast<HWND>(0x77);

// Takes host byte order and swaps both values, so tests can write 0x7FFFFFFF for 127.255.255.255.
SOCKADDR_IN Address(DWORD hostAddress, Word port) {
  SOCKADDR_IN a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.S_addr = htonl(hostAddress);
  return a;
}

// Each process id gets a block of 20 ports, and tests use different n so that a late datagram
// cannot reach another test. Process 4321 starts at 31000 + 321 * 20 = 37420.
Word TestPort(int n) { return Word(31000 + (::getpid() % 1000) * 20 + n); }

class Sockets : public ::testing::Test {
protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  }
  // Leftover messages are drained first so that they cannot turn up in the next test.
  void TearDown() override {
    TSocketMessage m;
    while (TakeSocketMessage(m)) {}
    WSACleanup();
  }
  // Uses EXPECT because the ASSERT macros need a function returning void; after a failure the test
  // goes on with whatever socket it got.
  SOCKET Bound(Word port, DWORD address = INADDR_LOOPBACK) {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    SOCKADDR_IN a = Address(address, port);
    EXPECT_EQ(bind(s, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0) << WSAGetLastError();
    return s;
  }
};

TEST(SocketsStartup, CallsBeforeStartupFail) {
  EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  // The start-up check comes before the handle check, otherwise this would be WSAENOTSOCK.
  EXPECT_EQ(closesocket(0x100), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  WSADATA data;
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);
  // A version above the supported range is negotiated down to 2.2, while 1.0 above is refused
  // outright. Only this successful call needs the cleanup below.
  EXPECT_EQ(WSAStartup(MAKEWORD(3, 0), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  EXPECT_EQ(WSACleanup(), 0);
}

TEST_F(Sockets, ErrorNumbers) {
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAESOCKTNOSUPPORT);
  EXPECT_EQ(socket(23, SOCK_DGRAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  EXPECT_EQ(closesocket(0x12345), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

  SOCKET a = Bound(TestPort(0));
  SOCKET b = socket(AF_INET, SOCK_DGRAM, 0);
  SOCKADDR_IN same = Address(INADDR_LOOPBACK, TestPort(0));
  EXPECT_EQ(bind(b, reinterpret_cast<SOCKADDR*>(&same), sizeof same), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
  // Four bytes cannot hold a SOCKADDR_IN, so the length is refused before the busy port matters.
  EXPECT_EQ(bind(b, reinterpret_cast<SOCKADDR*>(&same), 4), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  int on = 1;
  EXPECT_EQ(setsockopt(b, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&on), sizeof on), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);

  // Broadcast without SO_BROADCAST is refused; with it, it goes.
  SOCKADDR_IN bc = Address(0x7FFFFFFF, TestPort(1));
  EXPECT_EQ(sendto(a, "x", 1, 0, reinterpret_cast<SOCKADDR*>(&bc), sizeof bc), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEACCES);
  char one = 1;  // one byte is accepted for a Boolean option
  EXPECT_EQ(setsockopt(a, SOL_SOCKET, SO_BROADCAST, &one, 1), 0);
  // Reading into a whole int shows that the option set from a single byte comes back as a full 1.
  int value = 0, length = sizeof value;
  EXPECT_EQ(getsockopt(a, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&value), &length), 0);
  EXPECT_EQ(value, 1);
  // The send succeeds though no socket here listens on that port; a datagram needs no receiver.
  EXPECT_EQ(sendto(a, "x", 1, 0, reinterpret_cast<SOCKADDR*>(&bc), sizeof bc), 1);
  EXPECT_EQ(closesocket(a), 0);
  EXPECT_EQ(closesocket(a), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  closesocket(b);
}

TEST_F(Sockets, DatagramsAndTruncation) {
  SOCKET rx = Bound(TestPort(2));
  // The sender is bound as well, so its port is known when the receiver checks where the datagram
  // came from.
  SOCKET tx = Bound(TestPort(3));
  SOCKADDR_IN to = Address(INADDR_LOOPBACK, TestPort(2));
  ASSERT_EQ(sendto(tx, "hello", 5, 0, reinterpret_cast<SOCKADDR*>(&to), sizeof to), 5);
  char buffer[16] = {};
  SOCKADDR_IN from{};
  int fromLength = sizeof from;
  ASSERT_EQ(recvfrom(rx, buffer, sizeof buffer, 0, reinterpret_cast<SOCKADDR*>(&from), &fromLength), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(ntohs(from.sin_port), TestPort(3));
  EXPECT_STREQ(inet_ntoa(from.sin_addr), "127.0.0.1");

  std::string longer(40, 'L');
  ASSERT_EQ(sendto(tx, longer.data(), 40, 0, reinterpret_cast<SOCKADDR*>(&to), sizeof to), 40);
  // Clearing the buffer makes the eleventh byte meaningful: it stays 0 only if the call wrote no
  // more than the 10 bytes allowed.
  std::memset(buffer, 0, sizeof buffer);
  EXPECT_EQ(recvfrom(rx, buffer, 10, 0, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  EXPECT_EQ(std::string(buffer, 11), std::string(10, 'L') + '\0');  // the rest of the datagram is gone
  closesocket(rx);
  closesocket(tx);
}

TEST_F(Sockets, AsyncSelectThroughTheQueue) {
  SOCKET rx = Bound(TestPort(4));
  SOCKET tx = Bound(TestPort(5));
  // Each socket has its own message number, which tells their notifications apart.
  ASSERT_EQ(WSAAsyncSelect(rx, kWnd, 1124, FD_READ), 0);
  ASSERT_EQ(WSAAsyncSelect(tx, kWnd, 1125, FD_WRITE), 0);
  char buffer[8];
  // Non-blocking now: nothing waiting is WSAEWOULDBLOCK, not a hang.
  EXPECT_EQ(recvfrom(rx, buffer, sizeof buffer, 0, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  // FD_WRITE once, at once.
  EXPECT_EQ(PumpSocketEvents(0), 1);
  TSocketMessage m{};
  ASSERT_TRUE(TakeSocketMessage(m));
  EXPECT_EQ(m.Wnd, kWnd);
  EXPECT_EQ(m.Msg, 1125u);
  // wParam carries the socket; lParam packs the event in its low word and the error in its high
  // word.
  EXPECT_EQ(m.wParam, tx);
  EXPECT_EQ(WSAGETSELECTEVENT(m.lParam), FD_WRITE);
  EXPECT_EQ(WSAGETSELECTERROR(m.lParam), 0);
  // The socket is still writable, but that was already reported, so nothing new is posted.
  EXPECT_EQ(PumpSocketEvents(20), 0);

  // FD_READ when data waits, not repeated until it is read.
  SOCKADDR_IN to = Address(INADDR_LOOPBACK, TestPort(4));
  sendto(tx, "a", 1, 0, reinterpret_cast<SOCKADDR*>(&to), sizeof to);
  sendto(tx, "b", 1, 0, reinterpret_cast<SOCKADDR*>(&to), sizeof to);
  // Two datagrams wait but one message is made, because FD_READ stays silent until a receive arms
  // it again.
  EXPECT_EQ(PumpSocketEvents(500), 1);
  EXPECT_EQ(PumpSocketEvents(20), 0);
  ASSERT_TRUE(TakeSocketMessage(m));
  EXPECT_EQ(m.Msg, 1124u);
  EXPECT_EQ(WSAGETSELECTEVENT(m.lParam), FD_READ);
  EXPECT_EQ(recvfrom(rx, buffer, sizeof buffer, 0, nullptr, nullptr), 1);
  EXPECT_EQ(PumpSocketEvents(20), 1);  // the second datagram
  EXPECT_EQ(recvfrom(rx, buffer, sizeof buffer, 0, nullptr, nullptr), 1);
  // The last receive armed FD_READ again, but the socket is now empty.
  EXPECT_EQ(PumpSocketEvents(20), 0);

  // Closing drops the socket's queued messages.
  sendto(tx, "c", 1, 0, reinterpret_cast<SOCKADDR*>(&to), sizeof to);
  EXPECT_EQ(PumpSocketEvents(500), 1);
  while (TakeSocketMessage(m)) {}
  sendto(tx, "d", 1, 0, reinterpret_cast<SOCKADDR*>(&to), sizeof to);
  closesocket(rx);
  // tx is still selected, yet its FD_WRITE was already delivered, so 0 holds for both sockets.
  EXPECT_EQ(PumpSocketEvents(20), 0);
  EXPECT_FALSE(TakeSocketMessage(m));
  closesocket(tx);
}

TEST_F(Sockets, AsyncSelectThroughAHook) {
  std::vector<TSocketMessage> posted;
  TSocketNotifyHook old = SetSocketNotifyHook([&](const TSocketMessage& m) { posted.push_back(m); });
  SOCKET rx = Bound(TestPort(6));
  ASSERT_EQ(WSAAsyncSelect(rx, kWnd, 2000, FD_READ | FD_WRITE), 0);
  SOCKET tx = Bound(TestPort(7));
  SOCKADDR_IN to = Address(INADDR_LOOPBACK, TestPort(6));
  sendto(tx, "z", 1, 0, reinterpret_cast<SOCKADDR*>(&to), sizeof to);
  // Both events may need more than one round. The loop allows up to 20 rounds of 50 ms, about a
  // second, and stops once two messages have arrived.
  for (int i = 0; i < 20 && posted.size() < 2; ++i) PumpSocketEvents(50);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(WSAGETSELECTEVENT(posted[0].lParam), FD_WRITE);
  EXPECT_EQ(WSAGETSELECTEVENT(posted[1].lParam), FD_READ);
  TSocketMessage m;
  EXPECT_FALSE(TakeSocketMessage(m));  // nothing went to the queue
  // Selecting no events stops the messages.
  ASSERT_EQ(WSAAsyncSelect(rx, kWnd, 0, 0), 0);
  char c;
  // Reading "z" matters: with it unread FD_READ would stay silent anyway, and the check after "y"
  // would prove nothing about the cancelled selection.
  recvfrom(rx, &c, 1, 0, nullptr, nullptr);
  sendto(tx, "y", 1, 0, reinterpret_cast<SOCKADDR*>(&to), sizeof to);
  EXPECT_EQ(PumpSocketEvents(50), 0);
  // The hook holds a reference to `posted`, so it must be replaced before that vector goes out of
  // scope.
  SetSocketNotifyHook(old);
  closesocket(rx);
  closesocket(tx);
}

TEST(SocketsAddresses, Conversions) {
  // The swapped result holds on a little-endian host, where network order reverses the two bytes.
  EXPECT_EQ(htons(0x1234), 0x3412);
  EXPECT_EQ(ntohl(htonl(0x01020304u)), 0x01020304u);
  EXPECT_EQ(inet_addr("127.0.0.1"), htonl(0x7F000001));
  // The broadcast address has all bits set, as INADDR_NONE does, so the result alone cannot tell
  // it from a parse failure.
  EXPECT_EQ(inet_addr("255.255.255.255"), INADDR_NONE);
  EXPECT_EQ(inet_addr("not an address"), INADDR_NONE);
  // Byte by byte, C0 A8 00 01 is 192, 168, 0 and 1.
  IN_ADDR a{htonl(0xC0A80001)};
  EXPECT_STREQ(inet_ntoa(a), "192.168.0.1");
}

}  // namespace
