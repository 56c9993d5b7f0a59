// The Broadcaster program's window: buttons to start and stop broadcasting the time, a memo
// for a chat line and its button, and the 331 ms timer that sends the time stamps.
#pragma once
#include <broadcaster/BroadcastSender.h>
#include <vcl/ControlMessages.h>
#include <vcl/Forms.h>

#include <memory>

class TButton;
class TMemo;
class TTimer;
class TSocketPump;

class TBroadcasterForm : public TForm {
  DECLARE_CLASS(TBroadcasterForm, TForm)
  DECLARE_MESSAGE_MAP
public:
  explicit TBroadcasterForm(TComponent* owner);
  ~TBroadcasterForm() override;
  static void RegisterFormClasses();
  // Replaces the addresses and ports (while not sending); the program uses the defaults.
  void UseConfig(const TBroadcastConfig& config);
  TBroadcastSender& Sender() { return *sender_; }

  TMemo* MessageMemo = nullptr;
  TTimer* SendTimer = nullptr;

  void StartClick(TObject* sender);
  void StopClick(TObject* sender);
  void SendClick(TObject* sender);
  void ExitClick(TObject* sender);
  void TimerTick(TObject* sender);
  void FormActivate(TObject* sender);

private:
  void WMBroadcastSocket(TMessage& message);
  void MakeSender(const TBroadcastConfig& config);
  void SyncTimer();
  std::unique_ptr<TBroadcastSender> sender_;
  TSocketPump* pump_ = nullptr;
};
