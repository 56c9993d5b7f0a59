// The WinSock layer: handles, the started state, last errors and asynchronous selection.
// The POSIX calls themselves are in SocketPosix.cpp.
#include <net/Socket.h>

#include "SocketPosix.h"

#include <bit>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace winsock {
namespace {

// What the layer knows about one socket. WSAAsyncSelect sets the window, message and events; the
// three flags decide when PumpSocketEvents may announce something again. Events of 0 means that no
// notifications are wanted, and the pump skips the socket.
struct Entry {
  int Fd = -1;
  HWND Wnd = nullptr;
  UINT Msg = 0;
  long Events = 0;
  bool ReadPosted = false;   // FD_READ sent and no recvfrom since
  bool WriteDue = false;     // FD_WRITE to send at the next pump
  bool WriteArmed = false;   // a send would have blocked: FD_WRITE when writable again
};

// Lock guards all the other members. It is not recursive, so code holding it must not call a
// function of this layer that takes it again.
struct State {
  std::mutex Lock;
  // Counts WSAStartup calls not yet matched by WSACleanup; sockets can be used while it is above
  // 0.
  int Started = 0;
  // Handles run 0x100, 0x104, 0x108 and so on. They are not reused after a close or a cleanup, so
  // an old handle is reported as unknown instead of reaching a newer socket.
  SOCKET NextHandle = 0x100;
  std::map<SOCKET, Entry> Sockets;
  // Holds notifications only while no hook is set; TakeSocketMessage empties it.
  std::deque<TSocketMessage> Queue;
  TSocketNotifyHook Hook;
};

State& S() {
  static State* state = new State;  // lives to the end, so late closes at exit are safe
  return *state;
}

// One value per thread, as in WinSock. Successful calls do not reset it, so it means something
// only straight after a failure.
thread_local int lastError = 0;

int Fail(int error) {
  lastError = error;
  return SOCKET_ERROR;
}

// Finds the descriptor of a socket under the lock; sets the error and returns -1 when the
// layer is not started or the handle is unknown.
int FdOf(SOCKET s) {
  // Since the error is already set here, callers return SOCKET_ERROR directly instead of going
  // through Fail.
  State& st = S();
  std::lock_guard<std::mutex> g(st.Lock);
  if (st.Started == 0) {
    lastError = WSANOTINITIALISED;
    return -1;
  }
  auto it = st.Sockets.find(s);
  if (it == st.Sockets.end()) {
    lastError = WSAENOTSOCK;
    return -1;
  }
  return it->second.Fd;
}

bool ReadAddress(const SOCKADDR* name, int nameLength, std::uint32_t& address, std::uint16_t& port) {
  if (name == nullptr || nameLength < int(sizeof(SOCKADDR_IN))) {
    lastError = WSAEFAULT;
    return false;
  }
  SOCKADDR_IN in;
  // Copied out because the caller's pointer need not be aligned for SOCKADDR_IN. Address and port
  // stay in network byte order, as the POSIX layer hands them back in getsockname and recvfrom.
  std::memcpy(&in, name, sizeof in);
  if (in.sin_family != AF_INET) {
    lastError = WSAEAFNOSUPPORT;
    return false;
  }
  address = in.sin_addr.S_addr;
  port = in.sin_port;
  return true;
}

bool OptionOf(int level, int name, net::posix::Option& option) {
  // Maps the supported options to the POSIX layer's own values. Anything else gives false, which
  // the callers turn into WSAENOPROTOOPT.
  if (level != SOL_SOCKET) return false;
  switch (name) {
    case SO_BROADCAST: option = net::posix::Option::Broadcast; return true;
    case SO_REUSEADDR: option = net::posix::Option::ReuseAddr; return true;
    case SO_RCVBUF: option = net::posix::Option::RcvBuf; return true;
    case SO_SNDBUF: option = net::posix::Option::SndBuf; return true;
  }
  return false;
}

}  // namespace

int WSAStartup(Word versionRequested, WSADATA* data) {
  // The low byte is the major version and the high byte the minor: 0x0101 asks for 1.1 and is
  // granted, 0x0001 asks for 1.0 and is refused, 0x0302 asks for 2.3 and gets 2.2.
  Byte major = Byte(versionRequested & 0xFF), minor = Byte(versionRequested >> 8);
  // Errors are returned directly and not stored for WSAGetLastError. A refused call does not raise
  // Started, so it needs no WSACleanup.
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  if (data == nullptr) return WSAEFAULT;
  Word granted = versionRequested;
  if (major > 2 || (major == 2 && minor > 2)) granted = MAKEWORD(2, 2);
  std::memset(data, 0, sizeof *data);
  data->wVersion = granted;
  data->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(data->szDescription, "WinSock 2.0");
  std::strcpy(data->szSystemStatus, "Running");
  data->iMaxSockets = 32767;
  data->iMaxUdpDg = 65467;
  State& st = S();
  std::lock_guard<std::mutex> g(st.Lock);
  ++st.Started;
  return 0;
}

int WSACleanup() {
  State& st = S();
  std::lock_guard<std::mutex> g(st.Lock);
  if (st.Started == 0) return Fail(WSANOTINITIALISED);
  // Only the call that matches the first WSAStartup closes the sockets left open. After two
  // startups, the first cleanup just lowers the count to 1.
  if (--st.Started == 0) {
    for (auto& [handle, entry] : st.Sockets) net::posix::Close(entry.Fd);
    st.Sockets.clear();
    st.Queue.clear();
  }
  return 0;
}

int WSAGetLastError() { return lastError; }
void WSASetLastError(int error) { lastError = error; }

SOCKET socket(int af, int type, int protocol) {
  State& st = S();
  {
    std::lock_guard<std::mutex> g(st.Lock);
    if (st.Started == 0) {
      lastError = WSANOTINITIALISED;
      return INVALID_SOCKET;
    }
  }
  if (af != AF_INET) {
    lastError = WSAEAFNOSUPPORT;
    return INVALID_SOCKET;
  }
  if (type != SOCK_DGRAM) {
    lastError = WSAESOCKTNOSUPPORT;
    return INVALID_SOCKET;
  }
  if (protocol != 0 && protocol != IPPROTO_UDP) {
    lastError = WSAEPROTONOSUPPORT;
    return INVALID_SOCKET;
  }
  int error = 0;
  // The descriptor is opened without the lock, which is taken again to enter it in the table.
  int fd = net::posix::OpenUdp(error);
  if (fd < 0) {
    lastError = error;
    return INVALID_SOCKET;
  }
  std::lock_guard<std::mutex> g(st.Lock);
  SOCKET handle = st.NextHandle;
  st.NextHandle += 4;
  // Indexing creates the entry with its defaults, so a new socket has no notifications until
  // WSAAsyncSelect is called.
  st.Sockets[handle].Fd = fd;
  return handle;
}

int bind(SOCKET s, const SOCKADDR* name, int nameLength) {
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  std::uint32_t address;
  std::uint16_t port;
  if (!ReadAddress(name, nameLength, address, port)) return SOCKET_ERROR;
  // The POSIX layer returns 0 or the error code to report, so its result goes to Fail unchanged.
  if (int e = net::posix::Bind(fd, address, port)) return Fail(e);
  return 0;
}

int setsockopt(SOCKET s, int level, int optionName, const char* optionValue, int optionLength) {
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  net::posix::Option option;
  if (!OptionOf(level, optionName, option)) return Fail(WSAENOPROTOOPT);
  // The smallest length accepted is one byte. From four bytes on, a whole int is read; with fewer,
  // the first byte counts as unsigned, so 0xFF gives 255 and not -1.
  if (optionValue == nullptr || optionLength < 1) return Fail(WSAEFAULT);
  // Boolean options may be given as one byte or as an integer, as the platform accepts.
  int value = 0;
  if (optionLength >= int(sizeof(int)))
    std::memcpy(&value, optionValue, sizeof value);
  else
    value = static_cast<unsigned char>(optionValue[0]);
  if (int e = net::posix::SetOption(fd, option, value)) return Fail(e);
  return 0;
}

int getsockopt(SOCKET s, int level, int optionName, char* optionValue, int* optionLength) {
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  net::posix::Option option;
  if (!OptionOf(level, optionName, option)) return Fail(WSAENOPROTOOPT);
  if (optionValue == nullptr || optionLength == nullptr || *optionLength < int(sizeof(int)))
    return Fail(WSAEFAULT);
  int value = 0;
  if (int e = net::posix::GetOption(fd, option, value)) return Fail(e);
  // The system may report a set flag as any non-zero number; callers get exactly 0 or 1.
  if (option == net::posix::Option::Broadcast || option == net::posix::Option::ReuseAddr)
    value = value != 0;
  std::memcpy(optionValue, &value, sizeof value);
  *optionLength = sizeof value;
  return 0;
}

int getsockname(SOCKET s, SOCKADDR* name, int* nameLength) {
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  // nameLength carries the buffer's size in and the size written out, so it must be set before the
  // call.
  if (name == nullptr || nameLength == nullptr || *nameLength < int(sizeof(SOCKADDR_IN)))
    return Fail(WSAEFAULT);
  std::uint32_t address;
  std::uint16_t port;
  if (int e = net::posix::GetName(fd, address, port)) return Fail(e);
  SOCKADDR_IN in{};
  in.sin_family = AF_INET;
  in.sin_port = port;
  in.sin_addr.S_addr = address;
  std::memcpy(name, &in, sizeof in);
  *nameLength = sizeof in;
  return 0;
}

int sendto(SOCKET s, const char* buffer, int length, int flags, const SOCKADDR* to, int toLength) {
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  if (length < 0 || (buffer == nullptr && length > 0)) return Fail(WSAEFAULT);
  std::uint32_t address;
  std::uint16_t port;
  if (!ReadAddress(to, toLength, address, port)) return SOCKET_ERROR;
  int error = 0;
  long n = net::posix::SendTo(fd, buffer, std::size_t(length), address, port, error);
  if (n < 0) {
    // A send that would block arms FD_WRITE, and the pump announces it once the socket is
    // writable. The entry is looked up again because another thread may have closed the socket
    // since FdOf.
    if (error == WSAEWOULDBLOCK) {
      State& st = S();
      std::lock_guard<std::mutex> g(st.Lock);
      auto it = st.Sockets.find(s);
      if (it != st.Sockets.end()) it->second.WriteArmed = true;
    }
    return Fail(error);
  }
  return int(n);
}

int recvfrom(SOCKET s, char* buffer, int length, int flags, SOCKADDR* from, int* fromLength) {
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  if (buffer == nullptr || length < 0) return Fail(WSAEFAULT);
  if (from != nullptr && (fromLength == nullptr || *fromLength < int(sizeof(SOCKADDR_IN))))
    return Fail(WSAEFAULT);
  {
    // A read re-enables FD_READ.
    State& st = S();
    std::lock_guard<std::mutex> g(st.Lock);
    auto it = st.Sockets.find(s);
    // Cleared before the read and whatever its outcome, so even a read that fails with
    // WSAEWOULDBLOCK lets the next datagram be announced.
    if (it != st.Sockets.end()) it->second.ReadPosted = false;
  }
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  bool truncated = false;
  int error = 0;
  long n = net::posix::RecvFrom(fd, buffer, std::size_t(length), address, port, truncated, error);
  if (n < 0) return Fail(error);
  if (from != nullptr) {
    SOCKADDR_IN in{};
    in.sin_family = AF_INET;
    in.sin_port = port;
    in.sin_addr.S_addr = address;
    std::memcpy(from, &in, sizeof in);
    *fromLength = sizeof in;
  }
  // Reported last: by now the buffer holds the part that fitted and the sender's address is filled
  // in, so the caller can use both despite the error.
  if (truncated) return Fail(WSAEMSGSIZE);
  return int(n);
}

int closesocket(SOCKET s) {
  State& st = S();
  std::lock_guard<std::mutex> g(st.Lock);
  if (st.Started == 0) return Fail(WSANOTINITIALISED);
  auto it = st.Sockets.find(s);
  if (it == st.Sockets.end()) return Fail(WSAENOTSOCK);
  net::posix::Close(it->second.Fd);
  st.Sockets.erase(it);
  // Messages of the closed socket still queued are dropped, as a closed socket posts none.
  std::erase_if(st.Queue, [s](const TSocketMessage& m) { return m.wParam == s; });
  return 0;
}

Word htons(Word value) {
  // Swaps on little-endian machines: 0x1234 becomes 0x3412. Swapping twice restores the value, so
  // ntohs and ntohl simply call the opposite function.
  return std::endian::native == std::endian::little ? Word((value >> 8) | (value << 8)) : value;
}
Word ntohs(Word value) { return htons(value); }
DWORD htonl(DWORD value) {
  if constexpr (std::endian::native == std::endian::little)
    return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
  return value;
}
DWORD ntohl(DWORD value) { return htonl(value); }

DWORD inet_addr(const char* text) {
  std::uint32_t address;
  if (!net::posix::ParseAddress(text, address)) return INADDR_NONE;
  return address;
}

const char* inet_ntoa(IN_ADDR address) {
  thread_local char buffer[16];
  net::posix::FormatAddress(address.S_addr, buffer, sizeof buffer);
  return buffer;
}

int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long events) {
  State& st = S();
  int fd;
  {
    std::lock_guard<std::mutex> g(st.Lock);
    if (st.Started == 0) return Fail(WSANOTINITIALISED);
    auto it = st.Sockets.find(s);
    if (it == st.Sockets.end()) return Fail(WSAENOTSOCK);
    // Events of 0 cancels the notifications and therefore needs no window.
    if (events != 0 && hWnd == nullptr) return Fail(WSAEINVAL);
    Entry& e = it->second;
    e.Wnd = hWnd;
    e.Msg = wMsg;
    // Other event bits are dropped without an error, as only reading and writing are announced.
    e.Events = events & (FD_READ | FD_WRITE);
    e.ReadPosted = false;
    // Asking for FD_WRITE earns one at the next pump without a blocked send first; later ones need
    // WriteArmed.
    e.WriteDue = (e.Events & FD_WRITE) != 0;
    e.WriteArmed = false;
    // Messages queued under the previous registration carry the old window and message number, so
    // they are removed.
    std::erase_if(st.Queue, [s](const TSocketMessage& m) { return m.wParam == s; });
    fd = e.Fd;
  }
  // The socket becomes non-blocking even when the call cancels its notifications, and it is not
  // switched back here.
  if (int e = net::posix::SetNonBlocking(fd)) return Fail(e);
  return 0;
}

TSocketNotifyHook SetSocketNotifyHook(TSocketNotifyHook hook) {
  State& st = S();
  std::lock_guard<std::mutex> g(st.Lock);
  // The old hook is returned so that a caller can put it back later. An empty hook sends later
  // notifications to the queue.
  TSocketNotifyHook old = std::move(st.Hook);
  st.Hook = std::move(hook);
  return old;
}

// Works in three steps: it lists the sockets worth watching under the lock, polls them without it,
// then takes the lock again to turn the results into messages. Other threads can thus use the
// layer during the wait. The result is the number of messages produced.
int PumpSocketEvents(int timeoutMs) {
  State& st = S();
  std::vector<net::posix::PollItem> items;
  std::vector<SOCKET> handles;
  bool due = false;
  {
    std::lock_guard<std::mutex> g(st.Lock);
    for (auto& [handle, e] : st.Sockets) {
      if (e.Events == 0) continue;
      // While FD_READ is posted and unanswered the socket is not polled for reading; otherwise one
      // waiting datagram would produce a message on every pump.
      bool wantRead = (e.Events & FD_READ) && !e.ReadPosted;
      bool wantWrite = (e.Events & FD_WRITE) && e.WriteArmed;
      due = due || e.WriteDue;
      if (!wantRead && !wantWrite && !e.WriteDue) continue;
      items.push_back({e.Fd, wantRead, wantWrite});
      handles.push_back(handle);
    }
  }
  // An FD_WRITE already due must not wait for other sockets, so the poll then only looks and
  // returns at once. With nothing to watch there is no wait at all.
  if (!items.empty()) net::posix::Poll(items, due ? 0 : timeoutMs);
  std::vector<TSocketMessage> out;
  TSocketNotifyHook hook;
  {
    std::lock_guard<std::mutex> g(st.Lock);
    for (std::size_t i = 0; i < items.size(); ++i) {
      auto it = st.Sockets.find(handles[i]);
      if (it == st.Sockets.end() || it->second.Fd != items[i].Fd) continue;  // closed meanwhile
      Entry& e = it->second;
      // Both flags are cleared together, so a socket gets at most one FD_WRITE per pump, and the
      // next one takes another blocked send or a new WSAAsyncSelect.
      if (e.WriteDue || (e.WriteArmed && items[i].Writable)) {
        e.WriteDue = e.WriteArmed = false;
        out.push_back({e.Wnd, e.Msg, handles[i], WSAMAKESELECTREPLY(FD_WRITE, 0)});
      }
      // The flags are tested again because WSAAsyncSelect or recvfrom may have changed them during
      // the poll.
      if ((e.Events & FD_READ) && !e.ReadPosted && items[i].Readable) {
        e.ReadPosted = true;
        out.push_back({e.Wnd, e.Msg, handles[i], WSAMAKESELECTREPLY(FD_READ, 0)});
      }
    }
    // The hook is copied under the lock but called after its release, so it may call recvfrom or
    // closesocket, which take the same lock, without a deadlock.
    hook = st.Hook;
    if (!hook)
      for (auto& m : out) st.Queue.push_back(m);
  }
  if (hook)
    for (auto& m : out) hook(m);
  return int(out.size());
}

bool TakeSocketMessage(TSocketMessage& message) {
  State& st = S();
  std::lock_guard<std::mutex> g(st.Lock);
  // Returns the oldest message first and never waits; on false the caller's message is left
  // unchanged.
  if (st.Queue.empty()) return false;
  message = st.Queue.front();
  st.Queue.pop_front();
  return true;
}

}  // namespace winsock
