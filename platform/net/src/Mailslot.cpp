// Mailslots over Unix datagram sockets (this computer) and UDP broadcasts (the domain); see
// net/Mailslot.h for the model.
//
// Handles are numbers in the run-time library's table of reference-counted kernel objects, so
// a handle closed on one thread while another thread is inside a call on it stays valid for
// that call, and a made-up or closed handle fails with ERROR_INVALID_HANDLE instead of touching
// freed memory.
//
// A server's drain thread is the only reader of its sockets. It appends whole messages to the
// server's queue (at most kQueueMessages messages and kQueueBytes bytes; further messages are
// dropped and counted) and wakes ReadFile. The queue is the mailslot as its owner sees it: the
// message count and next size come from it.
#include <net/Mailslot.h>

#include <rtl/Crc32.h>
#include <rtl/Exceptions.h>
#include <rtl/IniFiles.h>
#include <rtl/Strings.h>
#include <rtl/SysErrors.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Enqueue checks both limits before it stores a message, so the queue stays within 4096 messages
// and 16 << 20 = 16777216 payload bytes, whichever is reached first.
constexpr size_t kQueueMessages = 4096;
constexpr size_t kQueueBytes = 16u << 20;
constexpr int kDefaultPort = 40138;
constexpr const char* kDefaultBroadcast = "127.255.255.255";
constexpr char kEnvelopeMagic[4] = {'C', 'M', 'S', 'L'};
// ReceiveEnvelope ignores datagrams with another version, without counting them as dropped. A
// change to the layout must be made in both WriteFile and ReceiveEnvelope.
constexpr unsigned char kEnvelopeVersion = 1;
// The largest UDP payload over IPv4.
constexpr size_t kMaxDatagram = 65507;
// How long a local sender waits for room in the server's socket before giving up. The
// server's drain thread empties the socket continuously, so this is only reached when the
// server's process is stuck.
constexpr int kLocalSendWaitMs = 2000;

// Both ends use these values: CreateMailslot listens on the port and address, and CreateFile aims
// its datagrams at them, so computers that are to hear each other need matching settings. With
// network off, a server has no UDP socket and CreateFile refuses names of other computers.
struct NetSettings {
  int port = kDefaultPort;
  std::string broadcast = kDefaultBroadcast;
  bool network = true;
};

// Runs again for each mailslot created and each network name opened, so a changed net.ini applies
// to later handles while open ones keep their values.
NetSettings ReadSettings() {
  NetSettings s;
  try {
    TIniFile ini("net.ini");
    s.port = ini.ReadInteger("Mailslot", "Port", kDefaultPort);
    s.broadcast = ini.ReadString("Mailslot", "BroadcastAddress", kDefaultBroadcast);
    s.network = ini.ReadBool("Mailslot", "Network", true);
  } catch (const Exception&) {
    // No settings folder: the defaults stay.
  }
  // A port outside 1..65535 would be cut by the 16-bit cast before htons. For example, 70000 falls
  // back to 40138 instead of becoming 4464. The address text is not checked here; the callers'
  // inet_pton does that.
  if (s.port <= 0 || s.port > 65535) s.port = kDefaultPort;
  return s;
}

// Lets a BOOL function record its error and return 0 in one statement.
bool SetError(DWORD code) {
  SetLastError(code);
  return false;
}

// Changes only A to Z, so the result does not depend on the locale and other bytes, such as UTF-8
// sequences, pass through unchanged.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Splits "\\<computer>\mailslot\<name>" into computer and lower-cased name.
bool ParseMailslotName(const std::string& full, std::string& computer, std::string& slot) {
  // For "\\.\mailslot\Abc" the separator is found at index 3, the computer is ".", the nine
  // characters "mailslot\" are matched in any case from index 4, and the slot is "abc" from index
  // 13.
  if (full.size() < 3 || full[0] != '\\' || full[1] != '\\') return false;
  size_t sep = full.find('\\', 2);
  if (sep == std::string::npos || sep == 2) return false;
  computer = full.substr(2, sep - 2);
  static const std::string kWord = "mailslot\\";
  if (full.size() < sep + 1 + kWord.size() || LowerAscii(full.substr(sep + 1, kWord.size())) != kWord)
    return false;
  // The slot is lower-cased here once, so the socket address and the envelope comparison both work
  // without regard to case. The computer keeps its case and is folded when compared.
  slot = LowerAscii(full.substr(sep + 1 + kWord.size()));
  // WriteFile stores each of these lengths in a single envelope byte, so 255 is the largest that
  // survives the trip.
  if (slot.empty() || slot.size() > 255 || computer.size() > 255) return false;
  for (char c : slot)
    if (c == '\0') return false;
  return true;
}

// The abstract socket address of a local mailslot.
socklen_t LocalAddress(const std::string& slot, sockaddr_un& addr) {
  // The leading zero byte of sun_path marks a Linux abstract address: no file is created, and the
  // name disappears when the last socket bound to it is closed.
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::string path = std::string("collection-mailslot\\") + slot;
  constexpr size_t room = sizeof(addr.sun_path) - 1;
  // With the 108-byte sun_path of Linux, room is 107 and the prefix takes 20, so slots of up to 87
  // characters are used whole. A longer one keeps the first 98 characters of the path and gets "#"
  // with eight hex digits of the full slot's CRC, 107 in all, so that long names with the same
  // beginning normally differ.
  if (path.size() > room) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%08x", static_cast<unsigned>(Crc32(slot)));
    path = path.substr(0, room - 9) + hex;
  }
  std::memcpy(addr.sun_path + 1, path.data(), path.size());
  // The length must be exact: in an abstract address every byte counts, so including the unused
  // zeros would name a different socket.
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
}

FILETIME FileTimeNow() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch()).count();
  // FILETIME counts 100-nanosecond ticks from 1601, so the Unix time is divided by 100 and moved
  // by the ticks between 1601 and 1970.
  std::uint64_t t = static_cast<std::uint64_t>(ns / 100) + 116444736000000000ull;
  FILETIME f;
  f.dwLowDateTime = static_cast<DWORD>(t);
  f.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return f;
}

// Appends the lowest byte first whatever the machine's byte order, as ReceiveEnvelope reads it:
// 258 becomes 02 01 00 00.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct Object : rtl::TKernelObject {
};

// The mutex m guards the queue, queuedBytes, readTimeout, dropped, created and closed. The names,
// descriptors and maxMessageSize are set before the drain thread starts, which is why Run and
// ReceiveEnvelope read them without the lock; Stop changes the descriptors only after the thread
// has ended.
struct Server : Object {
  std::string slot;
  std::string computer;
  int unixFd = -1;
  int udpFd = -1;
  // A pipe that Run polls beside the sockets. One byte written to wake[1] ends the thread, which
  // otherwise sleeps in poll without a timeout.
  int wake[2] = {-1, -1};
  std::thread drain;
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::string> queue;
  // The sum of the sizes in queue. Enqueue and ReadFile must change it together with the queue, or
  // the byte limit would drift.
  size_t queuedBytes = 0;
  // 0 means no limit of the server's own; MAILSLOT_MAX_MESSAGE still applies.
  DWORD maxMessageSize = 0;
  DWORD readTimeout = 0;
  DWORD dropped = 0;
  FILETIME created;
  bool closed = false;

  ~Server() override { Stop(); }
  void Close() override { Stop(); }

  // Runs for Close and again for the destructor. The second run finds no joinable thread and
  // descriptors already at -1, so it closes nothing twice. It also cleans up a server that
  // CreateMailslot gave up on before the thread was started.
  void Stop() {
    if (drain.joinable()) {
      char c = 1;
      if (::write(wake[1], &c, 1) < 0) {
        // The pipe cannot be full of more than a few bytes; the thread also wakes on close.
      }
      // The join comes before the descriptors are closed: otherwise the thread could poll a number
      // the system had already given to another file. The lock is not held here, because the
      // thread may need it in Enqueue to finish.
      drain.join();
    }
    for (int* fd : {&unixFd, &udpFd, &wake[0], &wake[1]})
      if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
      }
    // Set under the lock so that a ReadFile between its test and its wait cannot miss the wake-up.
    // Waiting readers then return ERROR_INVALID_HANDLE.
    std::lock_guard<std::mutex> lock(m);
    closed = true;
    cv.notify_all();
  }

  void Enqueue(const char* data, size_t size) {
    std::lock_guard<std::mutex> lock(m);
    // A message is taken whole or not at all, and the sender is not told of a drop. With 16777000
    // bytes queued, for example, a message of 216 bytes still fits and one of 217 is counted as
    // dropped.
    if ((maxMessageSize != 0 && size > maxMessageSize) || size > MAILSLOT_MAX_MESSAGE ||
        queue.size() >= kQueueMessages || queuedBytes + size > kQueueBytes) {
      ++dropped;
      return;
    }
    queue.emplace_back(data, size);
    queuedBytes += size;
    cv.notify_all();
  }

  // Checks an envelope and queues its payload when it is for this server.
  void ReceiveEnvelope(const unsigned char* p, size_t n) {
    // Layout: magic (4), version (1), computer length (1), computer, slot length (1), slot,
    // payload size (4), payload. To "*" and slot "abc" with a payload of 2 bytes that is
    // 4+1+1+1+1+3+4+2 = 17 bytes.
    size_t pos = 0;
    // Since pos moves only over bytes already checked, it never passes n, and the unsigned
    // subtraction cannot wrap.
    auto need = [&](size_t k) { return n - pos >= k; };
    if (!need(6) || std::memcmp(p, kEnvelopeMagic, 4) != 0 || p[4] != kEnvelopeVersion) return;
    pos = 5;
    size_t computerLen = p[pos++];
    // The extra 1 covers the slot's length byte read after the name; the extra 4 in the next such
    // check covers the payload size.
    if (!need(computerLen + 1)) return;
    std::string target(reinterpret_cast<const char*>(p + pos), computerLen);
    pos += computerLen;
    size_t slotLen = p[pos++];
    if (!need(slotLen + 4)) return;
    std::string name(reinterpret_cast<const char*>(p + pos), slotLen);
    pos += slotLen;
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(p[pos + i]) << (8 * i);
    pos += 4;
    if (n - pos != size) return;  // the length must account for the datagram exactly
    // All servers share one port, so datagrams for other slots arrive here as a matter of course.
    // They are left out silently and do not raise the dropped count.
    if (LowerAscii(name) != slot) return;
    // "*" addresses every computer that hears the broadcast; otherwise the target must be this
    // computer's name as ComputerName shortened it, in any case.
    if (target != "*" && LowerAscii(target) != LowerAscii(computer)) return;
    Enqueue(reinterpret_cast<const char*>(p + pos), size);
  }

  // The body of the drain thread. It sleeps in poll until a message or the wake byte arrives, and
  // ends on the wake byte or when poll fails for a reason other than a signal.
  void Run() {
    std::unique_ptr<char[]> buffer(new char[70000]);
    for (;;) {
      pollfd fds[3];
      int n = 0;
      fds[n++] = {wake[0], POLLIN, 0};
      fds[n++] = {unixFd, POLLIN, 0};
      // Network reception is optional: without a UDP socket only two entries are polled, and the
      // pipe keeps index 0 in both cases.
      if (udpFd >= 0) fds[n++] = {udpFd, POLLIN, 0};
      int r = ::poll(fds, static_cast<nfds_t>(n), -1);
      if (r < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Tested before the sockets, so a stop request wins over messages that arrived in the same
      // round.
      if (fds[0].revents != 0) return;
      for (int i = 1; i < n; ++i) {
        if ((fds[i].revents & POLLIN) == 0) continue;
        // Drain everything waiting on this socket.
        for (;;) {
          // MSG_TRUNC makes recv return the datagram's real length even when it did not fit: one
          // of 80000 bytes gives 80000 and is counted as dropped instead of being queued cut
          // short. A result of 0 is an empty message, not an end of stream. MSG_DONTWAIT turns an
          // emptied socket into an error, which ends this loop.
          ssize_t got = ::recv(fds[i].fd, buffer.get(), 70000, MSG_DONTWAIT | MSG_TRUNC);
          if (got < 0) break;
          if (got > 70000) {
            std::lock_guard<std::mutex> lock(m);
            ++dropped;
            continue;
          }
          // A local datagram is the bare message, because its address already names the slot. A
          // UDP datagram has to be unpacked and filtered first.
          if (fds[i].fd == unixFd) Enqueue(buffer.get(), static_cast<size_t>(got));
          else ReceiveEnvelope(reinterpret_cast<unsigned char*>(buffer.get()), static_cast<size_t>(got));
        }
      }
    }
  }
};

// The sending end. A local client uses a connected Unix socket and keeps unixAddr so that
// WriteFile can connect again; a network client uses computer, slot and broadcast to build and
// send an envelope.
struct Client : Object {
  bool local = true;
  std::string slot;
  std::string computer;  // "*" or a computer name for the network forms
  int fd = -1;
  sockaddr_un unixAddr{};
  socklen_t unixLen = 0;
  sockaddr_in broadcast{};

  ~Client() override {
    if (fd >= 0) ::close(fd);
  }
};

HANDLE AddHandle(std::shared_ptr<Object> object) { return rtl::AddKernelHandle(std::move(object)); }

template <class T>
std::shared_ptr<T> Lookup(HANDLE handle) {
  return rtl::KernelObjectOf<T>(handle);
}

// Listens on the broadcast address the settings name: every domain message is sent there, so
// nothing else needs to be heard (and datagrams sent to this computer's own addresses are
// not). Where that address cannot be bound (the limited broadcast), every address is used.
int OpenUdpListener(const NetSettings& settings, bool inherit) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(settings.port));
  if (::inet_pton(AF_INET, settings.broadcast.c_str(), &addr.sin_addr) != 1) return -1;
  // The first attempt binds the configured address, the second any address. SO_REUSEADDR lets
  // several servers on this computer bind the same port; on Linux each of them then gets its own
  // copy of a broadcast.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | (inherit ? 0 : SOCK_CLOEXEC), 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
    ::close(fd);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
  }
  return -1;
}

}  // namespace

namespace net {

std::string ComputerName() {
  char host[256] = {};
  // One byte less than the array is offered, so the zero-filled last byte ends the name even if it
  // was cut.
  if (::gethostname(host, sizeof host - 1) != 0) return "LOCALHOST";
  std::string name(host);
  size_t dot = name.find('.');
  // "office.example.org" becomes "OFFICE". The name is cut to 15 characters after the domain part
  // is gone, and senders must use this short form to reach the computer.
  if (dot != std::string::npos) name.resize(dot);
  if (name.size() > 15) name.resize(15);
  return UpperCase(name);
}

std::string UserName() {
  std::string name;
  passwd pw;
  passwd* result = nullptr;
  char buf[1024];
  // The account of the effective user comes first, then the USER variable; if neither gives a name
  // the result is empty. The text is cut to 31 bytes.
  if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &result) == 0 && result != nullptr && result->pw_name)
    name = result->pw_name;
  else if (const char* env = std::getenv("USER"))
    name = env;
  if (name.size() > 31) name.resize(31);
  return name;
}

DWORD MailslotDroppedCount(HANDLE mailslot) {
  auto server = Lookup<Server>(mailslot);
  // An invalid handle gives 0 and sets no error here, so it looks the same as a mailslot that
  // dropped nothing.
  if (!server) return 0;
  std::lock_guard<std::mutex> lock(server->m);
  return server->dropped;
}

}  // namespace net

HANDLE CreateMailslot(const std::string& name, DWORD maxMessageSize, DWORD readTimeout,
                      SECURITY_ATTRIBUTES* securityAttributes) {
  std::string computer, slot;
  // A mailslot can only be created on this computer, so a computer part other than "." is refused,
  // even this computer's own name.
  if (!ParseMailslotName(name, computer, slot) || computer != ".") {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  // Inheritable means leaving out close-on-exec on the sockets, so that they stay open in a
  // program started by exec. The wake pipe is always closed there.
  bool inherit = securityAttributes != nullptr && securityAttributes->bInheritHandle != 0;
  auto server = std::make_shared<Server>();
  server->slot = slot;
  server->computer = net::ComputerName();
  server->maxMessageSize = maxMessageSize;
  server->readTimeout = readTimeout;
  server->created = FileTimeNow();

  server->unixFd = ::socket(AF_UNIX, SOCK_DGRAM | (inherit ? 0 : SOCK_CLOEXEC), 0);
  if (server->unixFd < 0) {
    rtl::detail::SetLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  int rcv = 4 << 20;
  ::setsockopt(server->unixFd, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
  sockaddr_un addr;
  socklen_t len = LocalAddress(slot, addr);
  if (::bind(server->unixFd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    // The bound address is what makes a slot name unique on this computer: a second server of the
    // same name fails here.
    SetLastError(errno == EADDRINUSE ? ERROR_ALREADY_EXISTS : rtl::detail::ErrnoToError(errno));
    return INVALID_HANDLE_VALUE;  // the server's destructor closes the socket
  }
  NetSettings settings = ReadSettings();
  // A failure to open the UDP socket is not reported: udpFd stays -1 and the mailslot works for
  // local messages only.
  if (settings.network) server->udpFd = OpenUdpListener(settings, inherit);
  if (::pipe2(server->wake, O_CLOEXEC) != 0) {
    rtl::detail::SetLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  // The thread gets a plain pointer because a shared one would keep the server alive and its
  // destructor from running. Stop joins the thread before the object goes away. Everything Run
  // reads must be set before the thread is started.
  Server* raw = server.get();
  server->drain = std::thread([raw] { raw->Run(); });
  return AddHandle(std::move(server));
}

BOOL GetMailslotInfo(HANDLE mailslot, DWORD* maxMessageSize, DWORD* nextSize, DWORD* messageCount,
                     DWORD* readTimeout) {
  auto server = Lookup<Server>(mailslot);
  if (!server) return SetError(ERROR_INVALID_HANDLE);
  // One lock covers all the values, so size and count describe the same moment. Null pointers are
  // skipped. An empty message at the front gives a next size of 0, while an empty queue gives
  // MAILSLOT_NO_MESSAGE.
  std::lock_guard<std::mutex> lock(server->m);
  if (maxMessageSize) *maxMessageSize = server->maxMessageSize;
  if (nextSize)
    *nextSize = server->queue.empty() ? MAILSLOT_NO_MESSAGE : static_cast<DWORD>(server->queue.front().size());
  if (messageCount) *messageCount = static_cast<DWORD>(server->queue.size());
  if (readTimeout) *readTimeout = server->readTimeout;
  return 1;
}

BOOL SetMailslotInfo(HANDLE mailslot, DWORD readTimeout) {
  auto server = Lookup<Server>(mailslot);
  if (!server) return SetError(ERROR_INVALID_HANDLE);
  std::lock_guard<std::mutex> lock(server->m);
  // Applies from the next ReadFile on; a call already waiting keeps the timeout it started with.
  server->readTimeout = readTimeout;
  return 1;
}

HANDLE CreateFile(const std::string& fileName, DWORD desiredAccess, DWORD shareMode,
                  SECURITY_ATTRIBUTES* securityAttributes, DWORD creationDisposition,
                  DWORD flagsAndAttributes, HANDLE templateFile) {
  std::string computer, slot;
  if (!ParseMailslotName(fileName, computer, slot)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The client end can only write to a mailslot that exists, so other access or creation modes are
  // refused.
  if ((desiredAccess & GENERIC_WRITE) == 0 || creationDisposition != OPEN_EXISTING) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  bool inherit = securityAttributes != nullptr && securityAttributes->bInheritHandle != 0;
  auto client = std::make_shared<Client>();
  client->slot = slot;
  // Only "." takes the local path. A computer name, this computer's own included, goes out as a
  // broadcast.
  client->local = computer == ".";
  if (client->local) {
    client->fd = ::socket(AF_UNIX, SOCK_DGRAM | (inherit ? 0 : SOCK_CLOEXEC), 0);
    if (client->fd < 0) {
      rtl::detail::SetLastErrorFromErrno(errno);
      return INVALID_HANDLE_VALUE;
    }
    int snd = 1 << 20;
    ::setsockopt(client->fd, SOL_SOCKET, SO_SNDBUF, &snd, sizeof snd);
    client->unixLen = LocalAddress(slot, client->unixAddr);
    // A local mailslot must exist when it is opened.
    if (::connect(client->fd, reinterpret_cast<sockaddr*>(&client->unixAddr), client->unixLen) != 0) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  } else {
    // Opening a network name does not ask whether any server listens there; it succeeds once the
    // settings are usable and a socket is available.
    NetSettings settings = ReadSettings();
    if (!settings.network) {
      SetLastError(ERROR_BAD_NETPATH);
      return INVALID_HANDLE_VALUE;
    }
    client->computer = computer;
    client->broadcast.sin_family = AF_INET;
    client->broadcast.sin_port = htons(static_cast<std::uint16_t>(settings.port));
    if (::inet_pton(AF_INET, settings.broadcast.c_str(), &client->broadcast.sin_addr) != 1) {
      SetLastError(ERROR_BAD_NETPATH);
      return INVALID_HANDLE_VALUE;
    }
    client->fd = ::socket(AF_INET, SOCK_DGRAM | (inherit ? 0 : SOCK_CLOEXEC), 0);
    if (client->fd < 0) {
      rtl::detail::SetLastErrorFromErrno(errno);
      return INVALID_HANDLE_VALUE;
    }
    int one = 1;
    ::setsockopt(client->fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  }
  return AddHandle(std::move(client));
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD numberOfBytesToWrite, DWORD* numberOfBytesWritten,
               void* overlapped) {
  // Cleared before any check, so the count is 0 on every failure path.
  if (numberOfBytesWritten) *numberOfBytesWritten = 0;
  auto client = Lookup<Client>(file);
  if (!client) return SetError(ERROR_INVALID_HANDLE);
  if (numberOfBytesToWrite > MAILSLOT_MAX_MESSAGE || (buffer == nullptr && numberOfBytesToWrite != 0))
    return SetError(ERROR_INVALID_PARAMETER);
  if (client->local) {
    // A steady clock keeps the two-second limit unaffected by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLocalSendWaitMs);
    for (;;) {
      ssize_t sent = ::send(client->fd, buffer, numberOfBytesToWrite, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent >= 0) break;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return SetError(ERROR_SEM_TIMEOUT);
        // Sleeps until the socket is writable, but for 50 ms at most, and then tries the send
        // again whatever poll returned. With 30 ms left it sleeps 30 ms at most.
        pollfd p{client->fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
        continue;
      }
      if (errno == EINTR) continue;
      // Reconnecting to the stored address lets a client handle outlive a restart of its server.
      // The message was not delivered, so the loop sends it again.
      if (errno == ECONNREFUSED || errno == ENOTCONN) {
        // The server went away; a new server of the same name may have taken its place.
        if (::connect(client->fd, reinterpret_cast<sockaddr*>(&client->unixAddr), client->unixLen) == 0) continue;
        return SetError(ERROR_FILE_NOT_FOUND);
      }
      return SetError(ERROR_WRITE_FAULT);
    }
  } else {
    std::string envelope(kEnvelopeMagic, 4);
    envelope.push_back(static_cast<char>(kEnvelopeVersion));
    // The computer and slot were limited to 255 characters by ParseMailslotName, so each length
    // fits its byte.
    envelope.push_back(static_cast<char>(client->computer.size()));
    envelope += client->computer;
    envelope.push_back(static_cast<char>(client->slot.size()));
    envelope += client->slot;
    PutU32(envelope, numberOfBytesToWrite);
    envelope.append(static_cast<const char*>(buffer), numberOfBytesToWrite);
    // The envelope adds 11 bytes and the two names. For "*" and "abc" that is 15, leaving 65507 -
    // 15 = 65492 bytes for the payload. Local messages have no such overhead.
    if (envelope.size() > kMaxDatagram) return SetError(ERROR_INVALID_PARAMETER);
    ssize_t sent = ::sendto(client->fd, envelope.data(), envelope.size(), MSG_NOSIGNAL,
                            reinterpret_cast<sockaddr*>(&client->broadcast), sizeof client->broadcast);
    if (sent != static_cast<ssize_t>(envelope.size())) return SetError(ERROR_NETWORK_UNREACHABLE);
  }
  // Success means that the socket took the message. The server may still drop it, for example when
  // its queue is full.
  if (numberOfBytesWritten) *numberOfBytesWritten = numberOfBytesToWrite;
  return 1;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD numberOfBytesToRead, DWORD* numberOfBytesRead,
              void* overlapped) {
  if (numberOfBytesRead) *numberOfBytesRead = 0;
  auto server = Lookup<Server>(file);
  if (!server) return SetError(ERROR_INVALID_HANDLE);
  std::unique_lock<std::mutex> lock(server->m);
  // The condition is tested again after every wake-up, so a reader that lost the message to
  // another reader goes on waiting. A timeout of 0 tests once and returns without waiting.
  auto ready = [&] { return !server->queue.empty() || server->closed; };
  if (server->readTimeout == MAILSLOT_WAIT_FOREVER) server->cv.wait(lock, ready);
  else server->cv.wait_for(lock, std::chrono::milliseconds(server->readTimeout), ready);
  // Tested before the queue: once the handle is closed, messages still queued are no longer
  // delivered.
  if (server->closed) return SetError(ERROR_INVALID_HANDLE);
  if (server->queue.empty()) return SetError(ERROR_SEM_TIMEOUT);
  const std::string& message = server->queue.front();
  // The message stays at the front, so the caller can ask GetMailslotInfo for its size and read
  // again with a larger buffer.
  if (message.size() > numberOfBytesToRead) return SetError(ERROR_INSUFFICIENT_BUFFER);
  if (!message.empty()) std::memcpy(buffer, message.data(), message.size());
  if (numberOfBytesRead) *numberOfBytesRead = static_cast<DWORD>(message.size());
  // The size must be subtracted before pop_front, which destroys the string that message refers
  // to.
  server->queuedBytes -= message.size();
  server->queue.pop_front();
  return 1;
}

BOOL GetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime, FILETIME* lastWriteTime) {
  auto server = Lookup<Server>(file);
  if (!server) return SetError(ERROR_INVALID_HANDLE);
  std::lock_guard<std::mutex> lock(server->m);
  // One stored time serves as all three, and null pointers are skipped.
  for (FILETIME* f : {creationTime, lastAccessTime, lastWriteTime})
    if (f) *f = server->created;
  return 1;
}

BOOL SetFileTime(HANDLE file, const FILETIME* creationTime, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime) {
  auto server = Lookup<Server>(file);
  if (!server) return SetError(ERROR_INVALID_HANDLE);
  std::lock_guard<std::mutex> lock(server->m);
  // Only the creation time is stored; GetFileTime then reports it for all three times.
  if (creationTime) server->created = *creationTime;
  return 1;
}

std::string MailslotErrorMessage(DWORD errorCode) {
  switch (errorCode) {
    case ERROR_SUCCESS: return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid.";
    case ERROR_WRITE_FAULT: return "The system cannot write to the specified device.";
    case ERROR_BAD_NETPATH: return "The network path was not found.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_SEM_TIMEOUT: return "The semaphore timeout period has expired.";
    case ERROR_INSUFFICIENT_BUFFER: return "The data area passed to a system call is too small.";
    case ERROR_INVALID_NAME: return "The filename, directory name, or volume label syntax is incorrect.";
    case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.";
    case ERROR_NETWORK_UNREACHABLE: return "The remote network is not reachable by the transport.";
    case ERROR_TOO_MANY_OPEN_FILES: return "The system cannot open the file.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough storage is available to process this command.";
    // Codes without a text show their number: 5000 gives "System Error.  Code: 5000."
    default: return "System Error.  Code: " + IntToStr(static_cast<unsigned>(errorCode)) + ".";
  }
}
