// The Broadcaster program without its window: starts and stops a UDP broadcast socket, sends
// the date and time on every timer tick once the socket can write, and sends chat lines.
//
// Datagrams go from local port 2221 to port 2222 of the broadcast address; the payload is
// ANSI text and one NUL byte; a payload starting with "x" is a chat line, any other one a
// time stamp. The form owns a 331 ms timer whose Enabled follows GetTimerEnabled(), posts the
// socket's window message (WM_USER + 101) to HandleSocketMessage, and shows each text given to
// OnMessage in an information box.
//
// A failure of bind or of the broadcast option is reported and the start goes on; failed sends
// are reported (once until a send succeeds again, so a ticking timer does not flood the user).
#pragma once
#include <net/Socket.h>

#include <functional>
#include <string>
#include <vector>

constexpr UINT WM_BROADCAST_SOCKET = 0x0400 + 101;  // 1125

struct TBroadcastConfig {
  DWORD BroadcastAddress = winsock::INADDR_BROADCAST;  // host byte order
  Word LocalPort = 2221;
  Word RemotePort = 2222;
};

class TBroadcastSender {
public:
  explicit TBroadcastSender(const TBroadcastConfig& config = {});
  ~TBroadcastSender();

  std::function<void(const std::string&)> OnMessage;

  // The buttons and events of the window.
  bool StartSending(HWND wnd);
  void HandleSocketMessage(WPARAM wParam, LPARAM lParam);
  void TimerTick();
  // The memo's lines; true when a chat line was sent (the form then clears the memo).
  bool SendChat(const std::vector<std::string>& memoLines);
  void StopSending();
  // Stops when sending (quietly otherwise) and lets the program end.
  void Exit();
  void Activate();

  bool GetSending() const { return sending_; }
  bool GetWritable() const { return writable_; }
  bool GetTimerEnabled() const { return timer_; }
  // The payload a memo gives, without the NUL: "x" + lines up to the first empty one joined
  // by one blank, cut to 200 characters.
  static std::string ChatPayload(const std::vector<std::string>& memoLines);

private:
  void Say(const std::string& text);
  bool SendPayload(const std::string& text);
  void CloseQuietly();

  TBroadcastConfig config_;
  SOCKET socket_ = INVALID_SOCKET;
  bool started_ = false;  // WSAStartup done
  bool sending_ = false, writable_ = false, stopped_ = false, timer_ = false;
  int lastSendError_ = 0;
};
