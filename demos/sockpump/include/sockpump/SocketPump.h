// Brings the WinSock layer's asynchronous-select messages into a form's message loop: while a
// pump exists, each socket event is posted to the window it was selected for, and a short
// timer asks the layer for due events. The Broadcaster and Receiver forms each own one.
#pragma once
#include <classes/Component.h>

class TTimer;

class TSocketPump : public TComponent {
public:
  // How often the pump looks for socket events (milliseconds).
  static constexpr unsigned Interval = 10;

  explicit TSocketPump(TComponent* owner);
  ~TSocketPump() override;
  // Delivers the events that are due now (the timer does this on its own).
  void PumpNow();

private:
  void Tick(TObject* sender);
  TTimer* timer_ = nullptr;
};
