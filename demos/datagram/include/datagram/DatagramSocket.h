// The WinSock set-up the Broadcaster and the Receiver share: WinSock 1.1 started, one
// datagram socket bound to a local port, closed again with WinSock shut down. Each program
// keeps its socket and its started flag and reports failures in its own words through `say`.
#pragma once
#include <net/Socket.h>

#include <functional>
#include <string>

namespace datagram {

using TSay = std::function<void(const std::string&)>;

// Starts WinSock 1.1 (started := true) and makes a datagram socket. On failure says
// "WSAStartup error = N" or "socket error = N", closes what was opened and returns false.
bool OpenSocket(SOCKET& socket, bool& started, const TSay& say);
// Binds the socket to the port on the address (both in host order); bind's result.
int BindLocal(SOCKET socket, Word port, DWORD address);
// Closes the socket (when open) and shuts WinSock down (when started).
void CloseSocket(SOCKET& socket, bool& started);

}  // namespace datagram
