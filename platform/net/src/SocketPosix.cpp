// POSIX calls behind the WinSock layer; errno values become WinSock error numbers here.
#include "SocketPosix.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net::posix {
namespace {

// Wraps IPv4 datagram sockets for callers that must not see errno. OpenUdp makes the descriptor
// that the other socket calls take and Close releases; nothing else is kept between calls.
// Addresses and ports go in and out of sockaddr_in without a byte swap. Most calls return 0 or the
// error number itself, whereas those that yield a descriptor or byte count return a negative value
// and put the number in `error`, which success leaves untouched.
int MapErrno(int e) {
  switch (e) {
    case EINTR: return 10004;
    case EACCES: case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: case ENFILE: return 10024;
    // EWOULDBLOCK has the same value as EAGAIN on Linux, so this label covers both and a second
    // one would not compile.
    case EAGAIN: return 10035;
    case EBADF: case ENOTSOCK: return 10038;
    case EMSGSIZE: return 10040;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    // On a datagram socket a refusal means that an earlier send met a closed port, which WinSock
    // reports as a reset.
    case ECONNRESET: case ECONNREFUSED: return 10054;
    case ENOBUFS: case ENOMEM: return 10055;
    case EHOSTUNREACH: return 10065;
    default: return 10022;
  }
}

// On false `name` stays unset, so callers must return before they use it.
bool Translate(Option option, int& level, int& name) {
  level = SOL_SOCKET;
  switch (option) {
    case Option::Broadcast: name = SO_BROADCAST; return true;
    case Option::ReuseAddr: name = SO_REUSEADDR; return true;
    case Option::RcvBuf: name = SO_RCVBUF; return true;
    case Option::SndBuf: name = SO_SNDBUF; return true;
  }
  return false;
}

}  // namespace

int OpenUdp(int& error) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) error = MapErrno(errno);
  return fd;
}

// Port 0 lets the kernel choose a free port, which GetName can then read back.
int Bind(int fd, std::uint32_t address, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  sa.sin_port = port;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return MapErrno(errno);
  return 0;
}

int SetOption(int fd, Option option, int value) {
  int level, name;
  if (!Translate(option, level, name)) return 10042;
  if (::setsockopt(fd, level, name, &value, sizeof value) != 0) return MapErrno(errno);
  // The platform lets every socket bound with SO_REUSEADDR share the port, each hearing the
  // broadcasts; on Linux SO_REUSEADDR does that for datagram sockets already.
  return 0;
}

int GetOption(int fd, Option option, int& value) {
  int level, name;
  if (!Translate(option, level, name)) return 10042;
  socklen_t len = sizeof value;
  if (::getsockopt(fd, level, name, &value, &len) != 0) return MapErrno(errno);
  return 0;
}

int GetName(int fd, std::uint32_t& address, std::uint16_t& port) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return MapErrno(errno);
  address = sa.sin_addr.s_addr;
  port = sa.sin_port;
  return 0;
}

int SetNonBlocking(int fd) {
  // F_SETFL replaces the whole flag set, so the current flags are read first and kept.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return MapErrno(errno);
  return 0;
}

long SendTo(int fd, const char* data, std::size_t length, std::uint32_t address, std::uint16_t port,
            int& error) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  sa.sin_port = port;
  ssize_t n;
  // A signal that interrupts the call restarts it and never surfaces as 10004.
  do {
    n = ::sendto(fd, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  } while (n < 0 && errno == EINTR);
  if (n < 0) error = MapErrno(errno);
  return long(n);
}

long RecvFrom(int fd, char* buffer, std::size_t length, std::uint32_t& address, std::uint16_t& port,
              bool& truncated, int& error) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  ssize_t n;
  do {
    // MSG_TRUNC makes the call return the datagram's real length, so a cut is seen.
    n = ::recvfrom(fd, buffer, length, MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &len);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    error = MapErrno(errno);
    return -1;
  }
  address = sa.sin_addr.s_addr;
  port = sa.sin_port;
  // A 40-byte datagram read into 10 bytes gives n = 40: truncated is set and 10 is returned.
  truncated = std::size_t(n) > length;
  return truncated ? long(length) : long(n);
}

void Close(int fd) { ::close(fd); }

bool ParseAddress(const char* text, std::uint32_t& address) {
  in_addr a{};
  if (text == nullptr || ::inet_aton(text, &a) == 0) return false;
  address = a.s_addr;
  return true;
}

void FormatAddress(std::uint32_t address, char* text, std::size_t size) {
  in_addr a{};
  a.s_addr = address;
  // The longest result needs 16 bytes with its terminator; a smaller buffer can end up as an empty
  // string.
  if (::inet_ntop(AF_INET, &a, text, socklen_t(size)) == nullptr && size > 0) text[0] = 0;
}

int Poll(std::vector<PollItem>& items, int timeoutMs) {
  std::vector<pollfd> fds(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    fds[i].fd = items[i].Fd;
    fds[i].events = short((items[i].WantRead ? POLLIN : 0) | (items[i].WantWrite ? POLLOUT : 0));
  }
  int rc = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs);
  // An interrupted wait counts as a timeout. On 0 or -1 the items keep their earlier marks, so
  // check the result first.
  if (rc <= 0) return rc < 0 && errno != EINTR ? -1 : 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // poll reports POLLERR even when it was not asked for, so an item without WantRead can turn
    // Readable; the next receive then collects the error.
    items[i].Readable = (fds[i].revents & (POLLIN | POLLERR)) != 0;
    items[i].Writable = (fds[i].revents & POLLOUT) != 0;
  }
  return rc;
}

}  // namespace net::posix
