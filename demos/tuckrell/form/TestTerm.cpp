// The terminal form. The terminal is made here rather than streamed, so that a mailslot that
// cannot be created raises EMailslotServerError while the form is created.
#include <tuckrell/TestTerm.h>

#include <yarvick/Mailslot.h>

#include <classes/Published.h>
#include <rtl/Exceptions.h>
#include <rtl/Streams.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

TTerminalForm::TTerminalForm(TComponent* owner) : TForm(owner) {
  InitForm();
  ReceivedMemo = dynamic_cast<TMemo*>(FindComponent("ReceivedMemo"));
  ReceiverGroup = dynamic_cast<TRadioGroup*>(FindComponent("ReceiverGroup"));
  NameEdit = dynamic_cast<TEdit*>(FindComponent("NameEdit"));
  TextEdit = dynamic_cast<TEdit*>(FindComponent("TextEdit"));
  SendButton = dynamic_cast<TButton*>(FindComponent("SendButton"));
  // The group's items are not streamed by the radio group here: they are set in code.
  for (const char* item : {"Local Computer", "Domain or Computer", "Primary Domain"})
    ReceiverGroup->GetItems()->Add(item);
  ReceiverGroup->SetItemIndex(0);
  try {
    Terminal = new TMailslotTerminal(this, TerminalMailslot);
  } catch (const EMailslotServerError& e) {
    // The system's text alone ("Cannot create a file when that file already exists.") does not
    // say which file: the user learns the mailslot's name, which another copy may hold.
    throw EMailslotServerError(std::string("The mailslot \"") + TerminalMailslot +
                               "\" cannot be created: " + e.GetMessage());
  }
  Terminal->SetName("Terminal");
  Terminal->SetInterval(250);
  Terminal->SetReceiver(rcLocalComputer);
  Terminal->OnNewMessage = TNewMessageEvent(this, &TTerminalForm::TerminalNewMessage);
  ReceiverGroupClick(this);
}

void TTerminalForm::RegisterFormClasses() {
  RegisterClasses({TTerminalForm::StaticClass(), TLabel::StaticClass(), TButton::StaticClass(), TMemo::StaticClass(),
                   TEdit::StaticClass(), TRadioGroup::StaticClass()});
}

TTerminalForm* TTerminalForm::StartApplication(std::string& error) {
  RegisterFormClasses();
  Application->Initialize();
  TTerminalForm* form = nullptr;
  try {
    Application->CreateForm(&form);
  } catch (const Exception& e) {
    error = e.GetMessage();
    return nullptr;
  }
  return form;
}

void TTerminalForm::ReceiverGroupClick(TObject*) {
  switch (ReceiverGroup->GetItemIndex()) {
    case 0: Terminal->SetReceiver(rcLocalComputer); break;
    case 1: Terminal->SetReceiver(rcDomainOrComputer); break;
    case 2: Terminal->SetReceiver(rcPrimaryDomain); break;
    default: break;
  }
  NameEdit->SetEnabled(ReceiverGroup->GetItemIndex() == 1);
}

void TTerminalForm::FormActivate(TObject* sender) { ReceiverGroupClick(sender); }

void TTerminalForm::SendButtonClick(TObject*) {
  Terminal->SetReceiverName(NameEdit->GetText());
  const std::string text = TextEdit->GetText();
  // The text with its terminating NUL.
  Terminal->WriteMessage(text.c_str(), static_cast<Integer>(text.size() + 1));
}

void TTerminalForm::TerminalNewMessage(TObject*, Integer, Word msgSize) {
  // Exactly MsgSize bytes are read; the line ends at the first NUL, or after MsgSize bytes when
  // a foreign sender sent none.
  std::string payload(msgSize, '\0');
  const Integer got = msgSize ? Terminal->ReceiveStream->Read(payload.data(), msgSize) : 0;
  payload.resize(static_cast<size_t>(got < 0 ? 0 : got));
  const size_t nul = payload.find('\0');
  if (nul != std::string::npos) payload.resize(nul);
  ReceivedMemo->GetLines()->Add(payload);
}

IMPLEMENT_CLASS(TTerminalForm) {
  PublishedMethod("ReceiverGroupClick", &TTerminalForm::ReceiverGroupClick);
  PublishedMethod("SendButtonClick", &TTerminalForm::SendButtonClick);
  PublishedMethod("FormActivate", &TTerminalForm::FormActivate);
}
