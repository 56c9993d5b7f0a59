// The Receiver program's window: the latest chat line in a memo, the latest time stamp in an
// edit box, and buttons to start and stop listening and to show the last sender's address.
#pragma once
#include <receiver/BroadcastReceiver.h>
#include <vcl/ControlMessages.h>
#include <vcl/Forms.h>

#include <memory>

class TEdit;
class TMemo;
class TSocketPump;

class TReceiverForm : public TForm {
  DECLARE_CLASS(TReceiverForm, TForm)
  DECLARE_MESSAGE_MAP
public:
  explicit TReceiverForm(TComponent* owner);
  ~TReceiverForm() override;
  static void RegisterFormClasses();
  // Replaces the address and port (while not receiving); the program uses the defaults.
  void UseConfig(const TReceiverConfig& config);
  TBroadcastReceiver& Receiver() { return *receiver_; }

  TMemo* MessageMemo = nullptr;
  TEdit* TimeEdit = nullptr;

  void StartClick(TObject* sender);
  void StopClick(TObject* sender);
  void ServerIPClick(TObject* sender);
  void ExitClick(TObject* sender);
  void FormActivate(TObject* sender);

private:
  void WMReceiverSocket(TMessage& message);
  void MakeReceiver(const TReceiverConfig& config);
  std::unique_ptr<TBroadcastReceiver> receiver_;
  TSocketPump* pump_ = nullptr;
};
