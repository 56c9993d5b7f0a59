// The Broadcaster's send path.
#include <broadcaster/BroadcastSender.h>

#include <rtl/DateTime.h>
#include <rtl/Strings.h>
#include <datagram/DatagramSocket.h>

using namespace winsock;

TBroadcastSender::TBroadcastSender(const TBroadcastConfig& config) : config_(config) {}

TBroadcastSender::~TBroadcastSender() { CloseQuietly(); }

void TBroadcastSender::Say(const std::string& text) {
  if (OnMessage) OnMessage(text);
}

void TBroadcastSender::CloseQuietly() {
  datagram::CloseSocket(socket_, started_);
  sending_ = writable_ = timer_ = false;
}

bool TBroadcastSender::StartSending(HWND wnd) {
  if (sending_) {
    Say("Already Sending");
    timer_ = true;
    return true;
  }
  if (!datagram::OpenSocket(socket_, started_, [this](const std::string& text) { Say(text); })) {
    CloseQuietly();
    return false;
  }
  // A bind or broadcast-option failure is reported and the start goes on: an unbound socket
  // sends from a port the system picks (a second Broadcaster on this machine still sends).
  int rc = datagram::BindLocal(socket_, config_.LocalPort, INADDR_ANY);
  if (rc != 0) {
    int error = WSAGetLastError();
    Say(IntToStr(rc));
    Say("bind error = " + IntToStr(error));
  }
  int on = 1;
  rc = setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
  if (rc != 0) {
    int error = WSAGetLastError();
    Say(IntToStr(rc));
    Say("setsocket error = " + IntToStr(error));
  }
  if (WSAAsyncSelect(socket_, wnd, WM_BROADCAST_SOCKET, FD_WRITE) != 0) {
    Say("WSAAsyncSelect error = " + IntToStr(WSAGetLastError()));
    CloseQuietly();
    return false;
  }
  stopped_ = false;
  writable_ = false;
  lastSendError_ = 0;
  timer_ = true;
  sending_ = true;
  return true;
}

void TBroadcastSender::HandleSocketMessage(WPARAM wParam, LPARAM lParam) {
  if (SOCKET(wParam) != socket_) return;
  if (WSAGETSELECTEVENT(lParam) == FD_WRITE) writable_ = !stopped_;
}

bool TBroadcastSender::SendPayload(const std::string& text) {
  SOCKADDR_IN to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(config_.RemotePort);
  to.sin_addr.S_addr = htonl(config_.BroadcastAddress);
  std::string payload = text;
  payload += '\0';
  int n = sendto(socket_, payload.data(), int(payload.size()), 0, reinterpret_cast<SOCKADDR*>(&to), sizeof to);
  if (n == SOCKET_ERROR) {
    int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) {
      // The socket reports FD_WRITE again when it can send; the tick that failed is lost.
      writable_ = false;
    } else if (error != lastSendError_) {
      Say("sendto error = " + IntToStr(error));
    }
    lastSendError_ = error;
    return false;
  }
  lastSendError_ = 0;
  return true;
}

void TBroadcastSender::TimerTick() {
  if (!timer_ || stopped_ || !writable_ || socket_ == INVALID_SOCKET) return;
  std::string text = DateTimeToStr(Now());
  if (text.size() > 200) text.resize(200);
  SendPayload(text);
}

std::string TBroadcastSender::ChatPayload(const std::vector<std::string>& memoLines) {
  std::string text;
  for (std::size_t i = 0; i < memoLines.size(); ++i) {
    if (memoLines[i].empty()) break;
    if (i > 0) text += ' ';
    text += memoLines[i];
  }
  text = "x" + text;
  if (text.size() > 200) text.resize(200);
  return text;
}

bool TBroadcastSender::SendChat(const std::vector<std::string>& memoLines) {
  if (!sending_) {
    Say("Not Currently Sending");
    return false;
  }
  timer_ = false;
  bool ok = SendPayload(ChatPayload(memoLines));
  timer_ = true;
  return ok;
}

void TBroadcastSender::StopSending() {
  if (!sending_) {
    Say("Not Currently Sending");
    return;
  }
  stopped_ = true;
  writable_ = false;
  timer_ = false;
  int rc = closesocket(socket_);
  socket_ = INVALID_SOCKET;
  if (rc != 0) {
    int error = WSAGetLastError();
    Say(IntToStr(rc));
    Say("WSA error = " + IntToStr(error));
  }
  // WinSock is shut down either way, so a failed close does not leave it started.
  if (started_) WSACleanup();
  started_ = false;
  sending_ = false;
}

void TBroadcastSender::Exit() {
  // Datagram sends never block here, so there is no blocking call to cancel first.
  if (sending_) StopSending();
}

void TBroadcastSender::Activate() {
  // The flags describe the open socket; while one is open they stay as they are, so the
  // socket is neither forgotten nor opened twice.
  if (socket_ != INVALID_SOCKET) return;
  sending_ = writable_ = stopped_ = false;
}
