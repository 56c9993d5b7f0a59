// WinSock 1.1 style datagram sockets over POSIX sockets.
//
// The calls keep their platform names, argument orders, result conventions (SOCKET_ERROR,
// INVALID_SOCKET) and error numbers (WSAGetLastError gives WSAE... values, thread by thread),
// and the constants keep their platform values (SOL_SOCKET = 0xFFFF, SO_BROADCAST = 0x20).
// Several of the names (socket, bind, sendto, ...) are also the names of the POSIX calls
// underneath, so the calls live in the namespace `winsock`; a program writes
// `using namespace winsock;` where it wants the platform's spelling.
//
// Only what the programs need is carried: IPv4 datagram sockets (SOCK_DGRAM), the options
// SO_BROADCAST, SO_REUSEADDR and SO_RCVBUF/SO_SNDBUF, and asynchronous selection of FD_READ
// and FD_WRITE.
//
// Asynchronous selection: WSAAsyncSelect makes the socket non-blocking and asks for a window
// message (hWnd, wMsg, wParam = the socket, lParam = WSAMAKESELECTREPLY(event, error)) when an
// asked-for event happens. As on the platform, FD_WRITE arrives once when the selection is
// made (the socket can send) and again only after a send failed with WSAEWOULDBLOCK; FD_READ
// arrives when data is waiting and is not repeated until recvfrom has been called. The
// messages are produced by PumpSocketEvents, which the window layer's message loop calls
// (or a program's own loop, or a test): each event goes to the hook installed with
// SetSocketNotifyHook (the window layer posts it to its queue there), or, with no hook, into
// a queue of this layer that TakeSocketMessage empties.
#pragma once
#include <rtl/Types.h>

#include <cstdint>
#include <functional>

struct HWND__;
using HWND = HWND__*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using UINT = unsigned int;

using SOCKET = std::uintptr_t;
constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);
constexpr int SOCKET_ERROR = -1;

struct IN_ADDR {
  DWORD S_addr;  // network byte order
};
struct SOCKADDR {
  Word sa_family;
  char sa_data[14];
};
struct SOCKADDR_IN {
  SmallInt sin_family;
  Word sin_port;  // network byte order
  IN_ADDR sin_addr;
  char sin_zero[8];
};
struct WSADATA {
  Word wVersion;
  Word wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  Word iMaxSockets;
  Word iMaxUdpDg;
  char* lpVendorInfo;
};

namespace winsock {

constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_UDP = 17;
constexpr int SOL_SOCKET = 0xFFFF;
constexpr int SO_REUSEADDR = 0x0004;
constexpr int SO_BROADCAST = 0x0020;
constexpr int SO_SNDBUF = 0x1001;
constexpr int SO_RCVBUF = 0x1002;
constexpr DWORD INADDR_ANY = 0x00000000;
constexpr DWORD INADDR_LOOPBACK = 0x7F000001;
constexpr DWORD INADDR_BROADCAST = 0xFFFFFFFF;
constexpr DWORD INADDR_NONE = 0xFFFFFFFF;

constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;

constexpr int WSAEINTR = 10004;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;

constexpr Word MAKEWORD(Byte low, Byte high) { return Word(low | (Word(high) << 8)); }
constexpr LPARAM WSAMAKESELECTREPLY(int event, int error) {
  return LPARAM((DWORD(Word(event))) | (DWORD(Word(error)) << 16));
}
constexpr int WSAGETSELECTEVENT(LPARAM lParam) { return int(lParam & 0xFFFF); }
constexpr int WSAGETSELECTERROR(LPARAM lParam) { return int((lParam >> 16) & 0xFFFF); }

// Starts the layer for the calling program; versions 1.1 to 2.2 are accepted (the highest
// asked-for one up to 2.2 is granted). Every successful call must be matched by WSACleanup.
int WSAStartup(Word versionRequested, WSADATA* data);
// Ends one WSAStartup; the last one closes every socket still open.
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int af, int type, int protocol);
int bind(SOCKET s, const SOCKADDR* name, int nameLength);
int setsockopt(SOCKET s, int level, int optionName, const char* optionValue, int optionLength);
int getsockopt(SOCKET s, int level, int optionName, char* optionValue, int* optionLength);
int getsockname(SOCKET s, SOCKADDR* name, int* nameLength);
// Sends one datagram; returns the bytes sent or SOCKET_ERROR.
int sendto(SOCKET s, const char* buffer, int length, int flags, const SOCKADDR* to, int toLength);
// Receives one datagram. A datagram longer than `length` fills the buffer with its first
// `length` bytes, the rest is lost, and the call returns SOCKET_ERROR with WSAEMSGSIZE.
int recvfrom(SOCKET s, char* buffer, int length, int flags, SOCKADDR* from, int* fromLength);
int closesocket(SOCKET s);

Word htons(Word value);
Word ntohs(Word value);
DWORD htonl(DWORD value);
DWORD ntohl(DWORD value);
// Dotted text to an address in network order; INADDR_NONE when the text is not one.
DWORD inet_addr(const char* text);
// An address as dotted text (a buffer of the calling thread, valid until its next call).
const char* inet_ntoa(IN_ADDR address);

int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long events);

// ---- delivery of asynchronous-select messages -------------------------------------------

struct TSocketMessage {
  HWND Wnd;
  UINT Msg;
  WPARAM wParam;  // the socket
  LPARAM lParam;  // WSAMAKESELECTREPLY(event, error)
};
using TSocketNotifyHook = std::function<void(const TSocketMessage&)>;

// Installs the function that delivers the messages (an empty one restores the internal
// queue); returns the one installed before.
TSocketNotifyHook SetSocketNotifyHook(TSocketNotifyHook hook);
// Waits up to timeoutMs (0: only looks) for selected events and delivers those that are due.
// Returns the number of messages delivered.
int PumpSocketEvents(int timeoutMs);
// Takes the oldest message of the internal queue; false when it is empty.
bool TakeSocketMessage(TSocketMessage& message);

}  // namespace winsock
