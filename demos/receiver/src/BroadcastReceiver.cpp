// The Receiver's receive path.
#include <receiver/BroadcastReceiver.h>

#include <rtl/Strings.h>
#include <datagram/DatagramSocket.h>

#include <cstring>

using namespace winsock;

// Takes a UDP socket through starting, reading and stopping. StartReceiving opens and binds it and
// asks for FD_READ messages to a window, which must pass them on to HandleSocketMessage. Failed
// starts and stops both end in Close, which also resets receiving_.
TBroadcastReceiver::TBroadcastReceiver(const TReceiverConfig& config) : config_(config) {}

TBroadcastReceiver::~TBroadcastReceiver() { Close(); }

void TBroadcastReceiver::Say(const std::string& text) {
  if (OnMessage) OnMessage(text);
}

void TBroadcastReceiver::Close() {
  datagram::CloseSocket(socket_, started_);
  receiving_ = false;
}

bool TBroadcastReceiver::StartReceiving(HWND wnd) {
  if (receiving_) {
    Say("You are already in receive mode");
    return true;
  }
  if (!datagram::OpenSocket(socket_, started_, [this](const std::string& text) { Say(text); })) {
    Close();
    return false;
  }
  if (datagram::BindLocal(socket_, config_.Port, config_.BindAddress) != 0) {
    // The error code is read before Close, whose own socket calls could replace it.
    Say("bind error = " + IntToStr(WSAGetLastError()));
    Close();
    return false;
  }
  // This call also makes the socket non-blocking, so recvfrom cannot stall the window.
  if (WSAAsyncSelect(socket_, wnd, WM_RECEIVER_SOCKET, FD_READ) != 0) {
    Say("WSAAsyncSelect error = " + IntToStr(WSAGetLastError()));
    Close();
    return false;
  }
  receiving_ = true;
  return true;
}

void TBroadcastReceiver::HandleSocketMessage(WPARAM wParam, LPARAM lParam) {
  // A message posted before the socket was closed can still arrive afterwards; it is ignored.
  if (socket_ == INVALID_SOCKET || SOCKET(wParam) != socket_) return;
  if (WSAGETSELECTEVENT(lParam) != FD_READ) return;
  char buffer[BufferSize];
  SOCKADDR_IN from{};
  int fromLength = sizeof from;
  int n = recvfrom(socket_, buffer, BufferSize, 0, reinterpret_cast<SOCKADDR*>(&from), &fromLength);
  if (n == SOCKET_ERROR) {
    // A datagram longer than the buffer arrives cut to it; any other failure brings nothing.
    if (WSAGetLastError() != WSAEMSGSIZE) return;
    n = BufferSize;
  }
  sender_ = from.sin_addr;
  // The search stops at n because nothing terminates the buffer. The four bytes x, H, i, NUL give
  // the text "xHi" and the memo "Hi".
  const char* end = static_cast<const char*>(std::memchr(buffer, 0, std::size_t(n)));
  std::string text(buffer, end ? std::size_t(end - buffer) : std::size_t(n));
  // A leading x marks a chat line; any other text, even an empty one, counts as a time stamp.
  if (!text.empty() && text[0] == 'x') {
    memo_ = text.substr(1);
    ++memoChanges_;
  } else if (edit_ != text) {
    edit_ = text;
    ++editChanges_;
  }
}

std::string TBroadcastReceiver::ServerIP() const { return std::string("address = ") + inet_ntoa(sender_); }

void TBroadcastReceiver::StopReceiving() {
  if (!receiving_) {
    Say("Not curently in receive mode");
    return;
  }
  Close();
}

void TBroadcastReceiver::Exit() {
  if (receiving_) Close();
}

void TBroadcastReceiver::Activate() {
  // As the sender: an open socket keeps its flag, so it is not forgotten and left open.
  if (socket_ == INVALID_SOCKET) receiving_ = false;
  // The counter stays as it is, so the form has to clear its own memo.
  memo_.clear();
}
