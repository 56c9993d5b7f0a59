// The socket pump. The notification hook is installed by the first pump and the one found
// before it is put back when the last pump goes, so code without a window (which reads the
// layer's own queue) works again afterwards.
#include <sockpump/SocketPump.h>

#include <net/Socket.h>
#include <vcl/ExtCtrls.h>
#include <win/Window.h>

namespace {
int pumps = 0;
winsock::TSocketNotifyHook previousHook;
}  // namespace

TSocketPump::TSocketPump(TComponent* owner) : TComponent(owner) {
  if (pumps++ == 0) {
    previousHook = winsock::SetSocketNotifyHook([](const winsock::TSocketMessage& m) {
      PostMessage(m.Wnd, m.Msg, m.wParam, m.lParam);
    });
  }
  timer_ = new TTimer(this);
  timer_->SetInterval(Interval);
  timer_->OnTimer = {this, &TSocketPump::Tick};
  timer_->SetEnabled(true);
}

TSocketPump::~TSocketPump() {
  if (--pumps == 0) {
    winsock::SetSocketNotifyHook(previousHook);
    previousHook = nullptr;
  }
}

void TSocketPump::PumpNow() { winsock::PumpSocketEvents(0); }

void TSocketPump::Tick(TObject*) { PumpNow(); }
