// Mailslot calls: local servers and clients, the domain form over loopback broadcasts, and
// what a server does with bad envelopes and floods of messages.
#include <net/Mailslot.h>

#include <rtl/SysErrors.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <testing/TempRoot.h>
#include <testing/WaitUntil.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// A temporary settings root whose net.ini chooses a port of its own and loopback broadcasts.
class MailslotTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(root_.Settings() + "/windows");
    // The port lies between 61000 and 65499, inside the 16-bit range. Process 12345 gets 61000 +
    // 3345 = 64345.
    port_ = 61000 + ::getpid() % 4500;  // above the ephemeral range
    // Qualified: the platform's ReadFile/WriteFile are the mailslot calls.
    testing_support::WriteFile(root_.Settings() + "/windows/net.ini",
                               "[Mailslot]\nPort=" + std::to_string(port_) +
                                   "\nBroadcastAddress=127.255.255.255\n");
    // The process id in each name keeps the mailslots of test runs going on side by side apart.
    prefix_ = "nt" + std::to_string(::getpid()) + "_";
  }
  std::string Local(const std::string& n) { return "\\\\.\\mailslot\\" + prefix_ + n; }

  static DWORD Count(HANDLE h) {
    DWORD count = 0;
    EXPECT_TRUE(GetMailslotInfo(h, nullptr, nullptr, &count, nullptr));
    return count;
  }
  // Waits (real time) until the server holds `n` messages.
  static ::testing::AssertionResult WaitCount(HANDLE h, DWORD n) {
    // The wait ends as soon as n messages are there and cannot notice a surplus. Tests that need
    // an exact number call Count again afterwards, some after a short sleep.
    if (testing_support::WaitUntil([&] { return Count(h) >= n; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited for " << n << " messages, the server holds " << Count(h);
  }
  // Failure comes back as text, such as "<error 121>", so one comparison covers both the data and
  // the error number. The buffer exceeds the 65000-byte message, the longest literal size used
  // here.
  static std::string Read(HANDLE h) {
    char buf[70000];
    DWORD got = 0;
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) return "<error " + std::to_string(GetLastError()) + ">";
    return std::string(buf, got);
  }
  // A short write counts as failure too, because the reported length must equal the string's.
  static bool Write(HANDLE h, const std::string& s) {
    DWORD written = 0;
    return WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &written, nullptr) && written == s.size();
  }
  HANDLE Open(const std::string& name) {
    return CreateFile(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  testing_support::TempRoot root_{"net_tests"};
  int port_ = 0;
  std::string prefix_;
};

TEST_F(MailslotTest, LocalMessagesKeepBoundariesAndOrder) {
  HANDLE server = CreateMailslot(Local("box"), 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  // Names compare without regard to case.
  HANDLE client = Open("\\\\.\\MAILSLOT\\" + prefix_ + "BOX");
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  // The empty string must count as a message of its own, and the explicit length 3 keeps the zero
  // byte inside the last one, which a plain C string would cut to "a".
  const std::string messages[] = {"first", "", std::string(65000, 'x'), std::string("a\0b", 3)};
  for (const auto& m : messages) EXPECT_TRUE(Write(client, m));
  ASSERT_TRUE(WaitCount(server, 4));
  // max starts at 1 so that the 0 expected below can only come from the call.
  DWORD next = 0, max = 1;
  ASSERT_TRUE(GetMailslotInfo(server, &max, &next, nullptr, nullptr));
  EXPECT_EQ(max, 0u);
  // The size reported is that of the message at the head of the queue: "first" has 5 bytes.
  EXPECT_EQ(next, 5u);
  for (const auto& m : messages) EXPECT_EQ(Read(server), m);
  // An empty queue needs a value of its own, since a size of 0 would mean that an empty message is
  // waiting.
  ASSERT_TRUE(GetMailslotInfo(server, nullptr, &next, nullptr, nullptr));
  EXPECT_EQ(next, MAILSLOT_NO_MESSAGE);
  // A read with nothing waiting ends with the timeout error.
  char c;
  // A nonzero start shows that a failed read resets the count to 0.
  DWORD got = 7;
  EXPECT_FALSE(ReadFile(server, &c, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(CloseHandle(client));
  EXPECT_TRUE(CloseHandle(server));
}

TEST_F(MailslotTest, SecondServerOfTheSameNameIsRefused) {
  HANDLE a = CreateMailslot(Local("one"), 0, 0, nullptr);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  // The name differs in case as well, so the duplicate check must ignore case just as opening
  // does.
  EXPECT_EQ(CreateMailslot(Local("ONE"), 0, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(a);
  // Once closed, the name is free again.
  HANDLE b = CreateMailslot(Local("one"), 0, 0, nullptr);
  EXPECT_NE(b, INVALID_HANDLE_VALUE);
  CloseHandle(b);
}

TEST_F(MailslotTest, BadNamesAndHandles) {
  // In order: no mailslot prefix, another kind of object, an empty slot name, the domain form,
  // which can be written to but not created, and a missing backslash after the dot.
  const char* bad[] = {"mailbox", "\\\\.\\pipe\\x", "\\\\.\\mailslot\\", "\\\\*\\mailslot\\x", "\\\\.mailslot\\x"};
  for (const char* name : bad) {
    EXPECT_EQ(CreateMailslot(name, 0, 0, nullptr), INVALID_HANDLE_VALUE) << name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << name;
  }
  // A local name without a server cannot be opened.
  EXPECT_EQ(Open(Local("nobody")), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // This value came from no create or open call, so the calls must answer with an error and not
  // treat it as a pointer.
  HANDLE made_up = reinterpret_cast<HANDLE>(0x1234);
  char c;
  EXPECT_FALSE(ReadFile(made_up, &c, 1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(made_up));
  HANDLE server = CreateMailslot(Local("closed"), 0, 0, nullptr);
  ASSERT_TRUE(CloseHandle(server));
  // A closed handle is refused even when the caller asks for none of the values.
  EXPECT_FALSE(GetMailslotInfo(server, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(MailslotTest, SmallBufferKeepsTheMessageAndMaxSizeDrops) {
  HANDLE server = CreateMailslot(Local("small"), 10, 0, nullptr);
  HANDLE client = Open(Local("small"));
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Write(client, std::string(11, 'l')));  // over the maximum: dropped by the server
  // Exactly 10 bytes pass, so the maximum is inclusive.
  EXPECT_TRUE(Write(client, "0123456789"));
  ASSERT_TRUE(WaitCount(server, 1));
  // The pause gives an oversized message that was wrongly kept time to show up in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Count(server), 1u);
  EXPECT_EQ(net::MailslotDroppedCount(server), 1u);
  // Four bytes cannot hold the ten-byte message. The read must fail without removing it, so that
  // the next read, with room enough, gets it whole.
  char buf[4];
  DWORD got = 0;
  EXPECT_FALSE(ReadFile(server, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(Read(server), "0123456789");
  CloseHandle(client);
  CloseHandle(server);
}

TEST_F(MailslotTest, ReadTimeoutAndWaitingReader) {
  HANDLE server = CreateMailslot(Local("wait"), 0, MAILSLOT_WAIT_FOREVER, nullptr);
  DWORD timeout = 0;
  ASSERT_TRUE(GetMailslotInfo(server, nullptr, nullptr, nullptr, &timeout));
  EXPECT_EQ(timeout, MAILSLOT_WAIT_FOREVER);
  // The delay makes it likely that the main thread is already blocked in Read when the message
  // arrives.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    HANDLE client = Open(Local("wait"));
    Write(client, "late");
    CloseHandle(client);
  });
  EXPECT_EQ(Read(server), "late");  // blocks until the writer sends
  writer.join();
  ASSERT_TRUE(SetMailslotInfo(server, 30));
  auto start = std::chrono::steady_clock::now();
  // 121 is ERROR_SEM_TIMEOUT, the same error as for a read that does not wait at all.
  EXPECT_EQ(Read(server), "<error 121>");
  // The bound sits a little under the 30 ms timeout to allow for timer rounding. There is no upper
  // bound, as a loaded machine may wake the reader late.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
  // Closing the handle wakes a reader that waits forever.
  ASSERT_TRUE(SetMailslotInfo(server, MAILSLOT_WAIT_FOREVER));
  // 6 is ERROR_INVALID_HANDLE. The reader gets it whether the close comes during its wait or
  // before it starts, so the sleep only decides which path is exercised.
  std::thread reader([&] { EXPECT_EQ(Read(server), "<error 6>"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  CloseHandle(server);
  // If closing did not wake the reader, this join would hang.
  reader.join();
}

TEST_F(MailslotTest, FloodNeverBlocksTheSenderAndTheQueueIsBounded) {
  HANDLE server = CreateMailslot(Local("flood"), 0, 0, nullptr);
  HANDLE client = Open(Local("flood"));
  // Far more than the kernel's datagram queue holds, with nobody reading.
  for (int i = 0; i < 6000; ++i) ASSERT_TRUE(Write(client, "m" + std::to_string(i))) << i;
  ASSERT_TRUE(WaitCount(server, 4096));
  // The result is ignored because the exact checks below decide. The wait is needed since the
  // queue can be full while later messages are still being counted as dropped.
  testing_support::WaitUntil([&] { return net::MailslotDroppedCount(server) >= 6000 - 4096; });
  EXPECT_EQ(Count(server), 4096u);
  // 6000 writes less 4096 kept leaves 1904 dropped, although each write reported success.
  EXPECT_EQ(net::MailslotDroppedCount(server), 6000u - 4096u);
  // The oldest message is still at the head, so a full queue turns away newcomers and does not
  // push out what it holds.
  EXPECT_EQ(Read(server), "m0");
  CloseHandle(client);
  CloseHandle(server);
}

TEST_F(MailslotTest, DomainAndComputerFormsOverLoopbackBroadcast) {
  HANDLE server = CreateMailslot(Local("dom"), 0, 0, nullptr);
  // This server has the right computer but another slot name, so it must stay empty while the same
  // broadcasts go round.
  HANDLE other = CreateMailslot(Local("other"), 0, 0, nullptr);
  HANDLE all = Open("\\\\*\\mailslot\\" + prefix_ + "DOM");
  HANDLE self = Open("\\\\" + net::ComputerName() + "\\mailslot\\" + prefix_ + "dom");
  HANDLE elsewhere = Open("\\\\NOSUCHHOST\\mailslot\\" + prefix_ + "dom");
  ASSERT_NE(all, INVALID_HANDLE_VALUE);
  ASSERT_NE(self, INVALID_HANDLE_VALUE);
  ASSERT_NE(elsewhere, INVALID_HANDLE_VALUE);  // the domain forms cannot know who listens
  // Sent first, so a message wrongly accepted for another computer would come ahead of the two
  // expected ones.
  EXPECT_TRUE(Write(elsewhere, "not for us"));
  EXPECT_TRUE(Write(all, "to all"));
  EXPECT_TRUE(Write(self, "to me"));
  ASSERT_TRUE(WaitCount(server, 2));
  // Leaves time for a third message, which the wait for two would not notice.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Count(server), 2u);
  EXPECT_EQ(Count(other), 0u);
  EXPECT_EQ(Read(server), "to all");
  EXPECT_EQ(Read(server), "to me");
  for (HANDLE h : {all, self, elsewhere, server, other}) CloseHandle(h);
}

TEST_F(MailslotTest, LargestDomainMessages) {
  HANDLE server = CreateMailslot(Local("big"), 0, 0, nullptr);
  HANDLE all = Open("\\\\*\\mailslot\\" + prefix_ + "big");
  std::string big(MAILSLOT_MAX_MESSAGE, 'b');
  // The full payload still fits when the names are short, because the envelope shares the datagram
  // with them.
  EXPECT_TRUE(Write(all, big));
  ASSERT_TRUE(WaitCount(server, 1));
  EXPECT_EQ(Read(server), big);
  // With the longest names the envelope no longer fits one datagram: refused, not cut.
  HANDLE far = Open("\\\\" + std::string(255, 'c') + "\\mailslot\\" + std::string(255, 's'));
  ASSERT_NE(far, INVALID_HANDLE_VALUE);
  // Starts at 1 to show that a refused write sets it to 0.
  DWORD written = 1;
  EXPECT_FALSE(WriteFile(far, big.data(), static_cast<DWORD>(big.size()), &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(written, 0u);
  // One byte over the limit is refused whatever the name. The extra byte is readable, as
  // std::string keeps a terminator after its last character.
  EXPECT_FALSE(WriteFile(all, big.data(), MAILSLOT_MAX_MESSAGE + 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  for (HANDLE h : {server, all, far}) CloseHandle(h);
}

TEST_F(MailslotTest, MalformedEnvelopesAreDropped) {
  HANDLE server = CreateMailslot(Local("env"), 0, 0, nullptr);
  // A raw socket goes round WriteFile, which would build a well-formed envelope itself.
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port_));
  to.sin_addr.s_addr = htonl(0x7FFFFFFF);  // 127.255.255.255, where servers listen
  // The option must be on before the sends below; the kernel refuses a broadcast with EACCES
  // otherwise.
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  std::string slot = prefix_ + "env";
  // Builds "CMSL", a byte 1, the computer name and the slot name each behind a one-byte length,
  // four length bytes and the payload. The declared length is a separate argument so that it can
  // disagree with the payload.
  auto envelope = [&](const std::string& computer, const std::string& name, const std::string& payload,
                      std::uint32_t declared) {
    std::string e = "CMSL";
    e += '\x01';
    e += static_cast<char>(computer.size());
    e += computer;
    e += static_cast<char>(name.size());
    e += name;
    // The low byte goes first: 2 becomes 02 00 00 00.
    for (int i = 0; i < 4; ++i) e += static_cast<char>((declared >> (8 * i)) & 0xFF);
    return e + payload;
  };
  std::string good = envelope("*", slot, "ok", 2);
  // These cover an empty datagram, a cut or wrong start, a payload one byte short, one byte too
  // many (4 sent, 3 declared) and too few (5 sent, 9 declared), a length that could overflow a
  // size sum, a computer name length of 255 with one byte following, and a fifth byte of 2.
  const std::string bad[] = {
      "", "CMS", "CMSL", "XMSL" + good.substr(4), good.substr(0, good.size() - 1),
      envelope("*", slot, "long", 3), envelope("*", slot, "short", 9),
      envelope("*", slot, "", 0xFFFFFFFFu), std::string("CMSL\x01\xFF", 6) + "*",
      std::string("CMSL\x02", 5) + good.substr(5),
  };
  // The bad datagrams go first and the good one last from the same socket, so its arrival suggests
  // that the server has already been through the others.
  for (const auto& b : bad) ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  ::sendto(fd, good.data(), good.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  ASSERT_TRUE(WaitCount(server, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Count(server), 1u);
  EXPECT_EQ(Read(server), "ok");
  ::close(fd);
  CloseHandle(server);
}

TEST_F(MailslotTest, CreationTimeIsReadAndSetThroughTheHandle) {
  HANDLE server = CreateMailslot(Local("time"), 0, 0, nullptr);
  FILETIME t{};
  ASSERT_TRUE(GetFileTime(server, &t, nullptr, nullptr));
  std::uint64_t v = (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  // FILETIME counts 100 ns steps from 1601, so Unix seconds are multiplied by 10000000 and shifted
  // by the distance between 1601 and 1970.
  std::uint64_t now = std::uint64_t(std::time(nullptr)) * 10000000ull + 116444736000000000ull;
  // The smaller value is subtracted from the larger because an unsigned difference would wrap.
  // 600000000 steps make 60 seconds.
  EXPECT_LT(now > v ? now - v : v - now, 600000000ull);  // within a minute
  // The halves differ, low 1 and high 2, so swapping them on the way in or out would show.
  FILETIME set{1, 2};
  ASSERT_TRUE(SetFileTime(server, &set, nullptr, nullptr));
  ASSERT_TRUE(GetFileTime(server, &t, nullptr, nullptr));
  EXPECT_EQ(t.dwLowDateTime, 1u);
  EXPECT_EQ(t.dwHighDateTime, 2u);
  CloseHandle(server);
}

TEST(MailslotNames, ComputerAndUserNames) {
  std::string c = net::ComputerName();
  EXPECT_FALSE(c.empty());
  // 15 characters is the NetBIOS limit for a computer name.
  EXPECT_LE(c.size(), 15u);
  EXPECT_EQ(c.find('.'), std::string::npos);
  EXPECT_LE(net::UserName().size(), 31u);
  EXPECT_EQ(MailslotErrorMessage(ERROR_ALREADY_EXISTS), "Cannot create a file when that file already exists.");
}

}  // namespace
