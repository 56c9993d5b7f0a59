// The POSIX side of the WinSock layer (Socket.cpp). Kept apart because the POSIX headers
// define macros (AF_INET, SOL_SOCKET, ...) with other values than the platform's constants of
// net/Socket.h. Addresses and ports travel in network byte order; failures come back as
// WinSock error numbers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace net::posix {

enum class Option { Broadcast, ReuseAddr, RcvBuf, SndBuf };

int OpenUdp(int& error);  // the descriptor, or -1 with error set
int Bind(int fd, std::uint32_t address, std::uint16_t port);
int SetOption(int fd, Option option, int value);
int GetOption(int fd, Option option, int& value);
int GetName(int fd, std::uint32_t& address, std::uint16_t& port);
int SetNonBlocking(int fd);
// Bytes sent, or -1 with error set.
long SendTo(int fd, const char* data, std::size_t length, std::uint32_t address, std::uint16_t port,
            int& error);
// Bytes stored (at most `length`), or -1 with error set; `truncated` tells that the datagram
// was longer than the buffer.
long RecvFrom(int fd, char* buffer, std::size_t length, std::uint32_t& address, std::uint16_t& port,
              bool& truncated, int& error);
void Close(int fd);
bool ParseAddress(const char* text, std::uint32_t& address);
void FormatAddress(std::uint32_t address, char* text, std::size_t size);

struct PollItem {
  int Fd;
  bool WantRead;
  bool WantWrite;
  bool Readable = false;
  bool Writable = false;
};
// Waits up to timeoutMs for any wanted readiness; fills Readable/Writable.
int Poll(std::vector<PollItem>& items, int timeoutMs);

}  // namespace net::posix
