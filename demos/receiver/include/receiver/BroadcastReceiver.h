// The Receiver program without its window: listens on UDP port 2222 for the Broadcaster's
// datagrams and keeps the latest chat line (the memo) and the latest time stamp (the edit
// box) and the address of the last sender.
//
// One datagram is read per read event into a 200-byte buffer; a longer datagram keeps its
// first 200 bytes. The text is the bytes that arrived up to the first NUL, never more.
#pragma once
#include <net/Socket.h>

#include <functional>
#include <string>

constexpr UINT WM_RECEIVER_SOCKET = 0x0400 + 100;  // 1124

struct TReceiverConfig {
  DWORD BindAddress = winsock::INADDR_ANY;  // host byte order
  Word Port = 2222;
};

class TBroadcastReceiver {
public:
  static constexpr int BufferSize = 200;

  explicit TBroadcastReceiver(const TReceiverConfig& config = {});
  ~TBroadcastReceiver();

  std::function<void(const std::string&)> OnMessage;

  bool StartReceiving(HWND wnd);
  void HandleSocketMessage(WPARAM wParam, LPARAM lParam);
  // "address = " and the last sender's address.
  std::string ServerIP() const;
  void StopReceiving();
  void Exit();
  void Activate();

  bool GetReceiving() const { return receiving_; }
  const std::string& GetMemoText() const { return memo_; }
  const std::string& GetEditText() const { return edit_; }
  // How often the edit box was changed (a repeated time stamp leaves it untouched).
  int GetEditChanges() const { return editChanges_; }
  int GetMemoChanges() const { return memoChanges_; }

private:
  void Say(const std::string& text);
  void Close();

  TReceiverConfig config_;
  SOCKET socket_ = INVALID_SOCKET;
  bool started_ = false;
  bool receiving_ = false;
  IN_ADDR sender_{0};
  std::string memo_, edit_;
  int editChanges_ = 0, memoChanges_ = 0;
};
