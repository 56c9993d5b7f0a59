// Tuckrell's window: exchanges text lines with copies of itself through one mailslot terminal.
// Lines received are added to a memo; the receiver type picks this computer, a named domain or
// computer, or the primary domain.
#pragma once
#include <vcl/Forms.h>

#include <string>

class TMemo;
class TEdit;
class TButton;
class TRadioGroup;
class TMailslotTerminal;

class TTerminalForm : public TForm {
  DECLARE_CLASS(TTerminalForm, TForm)
public:
  explicit TTerminalForm(TComponent* owner);
  static void RegisterFormClasses();
  // Registers the form's classes, initialises the application and creates the form as the
  // main form. When the terminal cannot take its mailslot the result is null and error holds
  // the system's message.
  static TTerminalForm* StartApplication(std::string& error);

  TMemo* ReceivedMemo = nullptr;
  TRadioGroup* ReceiverGroup = nullptr;
  TEdit* NameEdit = nullptr;
  TEdit* TextEdit = nullptr;
  TButton* SendButton = nullptr;
  TMailslotTerminal* Terminal = nullptr;

  void ReceiverGroupClick(TObject* sender);
  void SendButtonClick(TObject* sender);
  void FormActivate(TObject* sender);
  void TerminalNewMessage(TObject* sender, Integer senderId, Word msgSize);

  // The name of the mailslot the program's terminal uses.
  static constexpr const char* TerminalMailslot = "Testing\\Terminal";
};
