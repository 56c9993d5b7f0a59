/*
 * Opens, binds and closes one datagram socket whose handle and started flag the caller keeps:
 * OpenSocket sets both, BindLocal uses the handle, and CloseSocket resets both, so a second close
 * does nothing.
 */
#include <datagram/DatagramSocket.h>

#include <rtl/Strings.h>

using namespace winsock;

namespace datagram {

bool OpenSocket(SOCKET& socket, bool& started, const TSay& say) {
  WSADATA data;
  if (int rc = WSAStartup(MAKEWORD(1, 1), &data)) {
    say("WSAStartup error = " + IntToStr(rc));
    return false;
  }
  // Set before the socket is made, so that CloseSocket balances WSAStartup if that fails.
  started = true;
  socket = winsock::socket(AF_INET, SOCK_DGRAM, 0);
  if (socket == INVALID_SOCKET) {
    // The error is read before CloseSocket, whose WinSock calls could replace it.
    say("socket error = " + IntToStr(WSAGetLastError()));
    CloseSocket(socket, started);
    return false;
  }
  return true;
}

int BindLocal(SOCKET socket, Word port, DWORD address) {
  SOCKADDR_IN local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.S_addr = htonl(address);
  return bind(socket, reinterpret_cast<SOCKADDR*>(&local), sizeof local);
}

void CloseSocket(SOCKET& socket, bool& started) {
  if (socket != INVALID_SOCKET) closesocket(socket);
  socket = INVALID_SOCKET;
  if (started) WSACleanup();
  started = false;
}

}  // namespace datagram
