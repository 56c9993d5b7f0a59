// The Pennaby program's main form: an amount typed by the user shown as currency and in words,
// and four buttons that show a message box with its sound.
#pragma once
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>

class TEdit;
class TMemo;
class TButton;
class TSpeedButton;
class TMainMenu;
class TMenuItem;

// Plays the sound of the message kind (SoundAliasOf), then shows the message dialog with the
// same arguments; its result is not passed on.
void SoundMessageDlg(const std::string& msg, TMsgDlgType kind, TMsgDlgButtons buttons, Longint helpContext);

class TPennabyForm : public TForm {
  DECLARE_CLASS(TPennabyForm, TForm)
public:
  explicit TPennabyForm(TComponent* owner);
  static void RegisterFormClasses();

  TEdit* AmountEdit = nullptr;
  TSpeedButton* ConvertButton = nullptr;
  TEdit* NumbersEdit = nullptr;
  TMemo* WordsMemo = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* ExitItem = nullptr;
  TMenuItem* AboutItem = nullptr;

  void ConvertClick(TObject* sender);
  void AmountKeyPress(TObject* sender, char& key);
  void WarningClick(TObject* sender);
  void ErrorClick(TObject* sender);
  void InformationClick(TObject* sender);
  void ConfirmationClick(TObject* sender);
  void ExitClick(TObject* sender);
  void AboutClick(TObject* sender);
};
