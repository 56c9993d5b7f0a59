// The Broadcaster form. The sender does the work; the form shows its messages in information
// boxes, keeps the timer as the sender asks and hands it the socket messages.
#include <broadcaster/BroadcasterForm.h>

#include <sockpump/SocketPump.h>

#include <classes/Published.h>
#include <vcl/Dialogs.h>
#include <vcl/ExtCtrls.h>
#include <vcl/StdCtrls.h>

// StartSending passes this same message number to WSAAsyncSelect. Without the entry FD_WRITE would
// not reach the sender, which would stay unwritable and skip every tick.
BEGIN_MESSAGE_MAP(TBroadcasterForm)
  MESSAGE_HANDLER(WM_BROADCAST_SOCKET, TMessage, WMBroadcastSocket)
END_MESSAGE_MAP

TBroadcasterForm::TBroadcasterForm(TComponent* owner) : TForm(owner) {
  InitForm();
  MessageMemo = dynamic_cast<TMemo*>(FindComponent("MessageMemo"));
  SendTimer = dynamic_cast<TTimer*>(FindComponent("SendTimer"));
  pump_ = new TSocketPump(this);
  MakeSender(TBroadcastConfig{});
}

TBroadcasterForm::~TBroadcasterForm() {
  // Exit is silent when nothing is being sent, so closing a form that has already stopped shows no
  // "Not Currently Sending" box.
  if (sender_) sender_->Exit();
}

void TBroadcasterForm::RegisterFormClasses() {
  RegisterClasses({TBroadcasterForm::StaticClass(), TLabel::StaticClass(), TButton::StaticClass(),
                   TMemo::StaticClass(), TTimer::StaticClass()});
}

void TBroadcasterForm::MakeSender(const TBroadcastConfig& config) {
  // Assigning destroys the previous sender, whose destructor closes its socket. The new one starts
  // without a handler and drops its texts until OnMessage is set.
  sender_ = std::make_unique<TBroadcastSender>(config);
  sender_->OnMessage = [](const std::string& text) { MessageDlg(text, mtInformation, TMsgDlgButtons{mbOK}, 0); };
}

void TBroadcasterForm::UseConfig(const TBroadcastConfig& config) {
  // Ignored while sending, since replacing the sender would close the socket in use.
  if (sender_ && sender_->GetSending()) return;
  MakeSender(config);
}

// The sender only keeps a flag for the timer, so each handler that calls into it ends here to
// carry the flag over to the component.
void TBroadcasterForm::SyncTimer() {
  if (SendTimer) SendTimer->SetEnabled(sender_->GetTimerEnabled());
}

void TBroadcasterForm::StartClick(TObject*) {
  sender_->StartSending(GetHandle());
  SyncTimer();
}

void TBroadcasterForm::StopClick(TObject*) {
  sender_->StopSending();
  SyncTimer();
}

void TBroadcasterForm::SendClick(TObject*) {
  std::vector<std::string> lines;
  TStrings* memoLines = MessageMemo->GetLines();
  for (int i = 0; i < memoLines->GetCount(); ++i) lines.push_back(memoLines->GetStrings(i));
  // The memo is cleared only after a successful send, so the text of a failed one stays for
  // another try.
  if (sender_->SendChat(lines)) MessageMemo->Clear();
  SyncTimer();
}

void TBroadcasterForm::ExitClick(TObject*) {
  sender_->Exit();
  SyncTimer();
  Close();
}

void TBroadcasterForm::TimerTick(TObject*) {
  sender_->TimerTick();
  SyncTimer();
}

void TBroadcasterForm::FormActivate(TObject*) {
  // Activate leaves an open socket and its flags alone, so coming back to the window does not
  // interrupt a broadcast.
  sender_->Activate();
  if (MessageMemo) MessageMemo->Clear();
  SyncTimer();
}

void TBroadcasterForm::WMBroadcastSocket(TMessage& message) {
  // WParam is the socket and LParam the event; the sender drops messages still queued for a socket
  // it has since closed.
  sender_->HandleSocketMessage(message.WParam, message.LParam);
  SyncTimer();
}

IMPLEMENT_CLASS(TBroadcasterForm) {
  PublishedMethod("StartClick", &TBroadcasterForm::StartClick);
  PublishedMethod("StopClick", &TBroadcasterForm::StopClick);
  PublishedMethod("SendClick", &TBroadcasterForm::SendClick);
  PublishedMethod("ExitClick", &TBroadcasterForm::ExitClick);
  PublishedMethod("TimerTick", &TBroadcasterForm::TimerTick);
  PublishedMethod("FormActivate", &TBroadcasterForm::FormActivate);
}
