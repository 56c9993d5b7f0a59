// The Receiver form. The receiver keeps the texts; the form shows them when they change and
// shows the receiver's messages in information boxes.
#include <receiver/ReceiverForm.h>

#include <sockpump/SocketPump.h>

#include <classes/Published.h>
#include <vcl/Dialogs.h>
#include <vcl/StdCtrls.h>

// Button clicks go straight to the receiver. StartReceiving gets this form's window handle, so
// each read event comes back as WM_RECEIVER_SOCKET through the message map. The handler lets the
// receiver read the datagram and then copies a text to its control only if the matching change
// counter has moved. The pump made in the constructor posts the events to the window.
BEGIN_MESSAGE_MAP(TReceiverForm)
  MESSAGE_HANDLER(WM_RECEIVER_SOCKET, TMessage, WMReceiverSocket)
END_MESSAGE_MAP

TReceiverForm::TReceiverForm(TComponent* owner) : TForm(owner) {
  InitForm();
  MessageMemo = dynamic_cast<TMemo*>(FindComponent("MessageMemo"));
  TimeEdit = dynamic_cast<TEdit*>(FindComponent("TimeEdit"));
  pump_ = new TSocketPump(this);
  MakeReceiver(TReceiverConfig{});
}

TReceiverForm::~TReceiverForm() {
  // Closes the socket while the pump, a component the form owns, still exists.
  if (receiver_) receiver_->Exit();
}

void TReceiverForm::RegisterFormClasses() {
  RegisterClasses({TReceiverForm::StaticClass(), TLabel::StaticClass(), TButton::StaticClass(), TMemo::StaticClass(),
                   TEdit::StaticClass()});
}

void TReceiverForm::MakeReceiver(const TReceiverConfig& config) {
  // The assignment destroys the previous receiver, whose destructor closes its socket. The new one
  // has no OnMessage yet, so the handler is set each time.
  receiver_ = std::make_unique<TBroadcastReceiver>(config);
  receiver_->OnMessage = [](const std::string& text) { MessageDlg(text, mtInformation, TMsgDlgButtons{mbOK}, 0); };
}

void TReceiverForm::UseConfig(const TReceiverConfig& config) {
  // While receiving, the new configuration is dropped without a message.
  if (receiver_ && receiver_->GetReceiving()) return;
  MakeReceiver(config);
}

void TReceiverForm::StartClick(TObject*) { receiver_->StartReceiving(GetHandle()); }
void TReceiverForm::StopClick(TObject*) { receiver_->StopReceiving(); }
void TReceiverForm::ServerIPClick(TObject*) { MessageDlg(receiver_->ServerIP(), mtInformation, TMsgDlgButtons{mbOK}, 0); }

void TReceiverForm::ExitClick(TObject*) {
  receiver_->Exit();
  Close();
}

void TReceiverForm::FormActivate(TObject*) {
  receiver_->Activate();
  if (MessageMemo) MessageMemo->Clear();
}

void TReceiverForm::WMReceiverSocket(TMessage& message) {
  // Counters are compared instead of texts, so the same chat line sent twice still sets the memo
  // twice.
  int memoChanges = receiver_->GetMemoChanges(), editChanges = receiver_->GetEditChanges();
  receiver_->HandleSocketMessage(message.WParam, message.LParam);
  // The memo shows the chat line as its only line; the edit box changes only for a new text.
  if (receiver_->GetMemoChanges() != memoChanges) MessageMemo->SetText(receiver_->GetMemoText());
  if (receiver_->GetEditChanges() != editChanges) TimeEdit->SetText(receiver_->GetEditText());
}

IMPLEMENT_CLASS(TReceiverForm) {
  PublishedMethod("StartClick", &TReceiverForm::StartClick);
  PublishedMethod("StopClick", &TReceiverForm::StopClick);
  PublishedMethod("ServerIPClick", &TReceiverForm::ServerIPClick);
  PublishedMethod("ExitClick", &TReceiverForm::ExitClick);
  PublishedMethod("FormActivate", &TReceiverForm::FormActivate);
}
