// The Pennaby form. The menu is built here rather than in the form resource.
#include <pennaby/AmountWords.h>
#include <pennaby/PennabyCore.h>
#include <pennaby/PennabyForm.h>

#include <classes/Published.h>
#include <rtl/Currency.h>
#include <vcl/Buttons.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/System.h>

#include <cmath>

namespace {

// The platform records sounds rather than playing them; an alias is played as the message
// beep of the same kind.
void PlaySoundAlias(const std::string& alias) {
  // An alias outside these four, such as the "" that SoundAliasOf gives for an unknown kind, plays
  // nothing.
  if (alias == "SystemExclamation") MessageBeep(MB_ICONEXCLAMATION);
  else if (alias == "SystemHand") MessageBeep(MB_ICONHAND);
  else if (alias == "SystemQuestion") MessageBeep(MB_ICONQUESTION);
  else if (alias == ".Default") MessageBeep(MB_OK);
}

}  // namespace

void SoundMessageDlg(const std::string& msg, TMsgDlgType kind, TMsgDlgButtons buttons, Longint helpContext) {
  // The sound comes first because MessageDlg is modal and returns after the user has closed the
  // box. The cast relies on the order of TMsgDlgType: mtError is 1, which gives "SystemHand" and
  // so the MB_ICONHAND beep.
  PlaySoundAlias(SoundAliasOf(int(kind)));
  MessageDlg(msg, kind, buttons, helpContext);
}

TPennabyForm::TPennabyForm(TComponent* owner) : TForm(owner) {
  InitForm();
  // The controls exist once InitForm has loaded the form, so the lookups follow it. A missing name
  // or a control of another class gives a null pointer, and the handlers use these pointers
  // unchecked, so names and classes here must match the resource.
  AmountEdit = dynamic_cast<TEdit*>(FindComponent("AmountEdit"));
  ConvertButton = dynamic_cast<TSpeedButton*>(FindComponent("ConvertButton"));
  NumbersEdit = dynamic_cast<TEdit*>(FindComponent("NumbersEdit"));
  WordsMemo = dynamic_cast<TMemo*>(FindComponent("WordsMemo"));

  MainMenu = new TMainMenu(this);
  // A null click leaves OnClick unset, as for File and Help, which just open their submenus. The
  // form is the owner of the items and frees them.
  auto item = [this](const std::string& caption, void (TPennabyForm::*click)(TObject*)) {
    auto* i = new TMenuItem(this);
    i->SetCaption(caption);
    if (click) i->OnClick = {this, click};
    return i;
  };
  TMenuItem* file = item("&File", nullptr);
  ExitItem = item("E&xit", &TPennabyForm::ExitClick);
  file->Add(ExitItem);
  TMenuItem* help = item("&Help", nullptr);
  AboutItem = item("&About...", &TPennabyForm::AboutClick);
  help->Add(AboutItem);
  MainMenu->GetItems()->Add(file);
  MainMenu->GetItems()->Add(help);
  // The bar takes its height from the client area: keep the client size of the resource.
  int width = GetClientWidth(), height = GetClientHeight();
  // The window must exist before the menu is attached, and the size was read before either step.
  HandleNeeded();
  SetMenu(MainMenu);
  SetClientWidth(width);
  SetClientHeight(height);
}

void TPennabyForm::RegisterFormClasses() {
  // Loading a form creates its controls by class name, so this must run before CreateForm. The
  // menu classes are not listed because the constructor creates them with new.
  RegisterClasses({TPennabyForm::StaticClass(), TEdit::StaticClass(), TLabel::StaticClass(), TButton::StaticClass(),
                   TMemo::StaticClass(), TSpeedButton::StaticClass()});
}

void TPennabyForm::ConvertClick(TObject*) {
  TPennabyConversion c = ConvertAmountText(AmountEdit->GetText());
  // On failure the typed text and the earlier results stay, so the user can correct the amount.
  if (c.Result != TPennabyConversion::Converted) {
    SoundMessageDlg(c.Message, mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  AmountEdit->SetText("");
  NumbersEdit->SetText(c.Numbers);
  // Words are appended, so earlier conversions stay in the memo until AmountKeyPress clears it.
  WordsMemo->GetLines()->Add(c.Words);
}

// Enter converts; another key starts a new amount, so the results of the last one are cleared.
void TPennabyForm::AmountKeyPress(TObject*, char& key) {
  if (key == '\r') {
    key = 0;  // swallowed: no beep of the edit box
    ConvertClick(AmountEdit);
    return;
  }
  NumbersEdit->SetText("");
  WordsMemo->GetLines()->Clear();
}

void TPennabyForm::WarningClick(TObject*) {
  SoundMessageDlg("Generates the exclamation sound", mtWarning, TMsgDlgButtons{mbOK}, 0);
}
void TPennabyForm::ErrorClick(TObject*) {
  SoundMessageDlg("Generates the critical stop sound", mtError, TMsgDlgButtons{mbOK}, 0);
}
void TPennabyForm::InformationClick(TObject*) {
  SoundMessageDlg("Generates the default sound", mtInformation, TMsgDlgButtons{mbOK}, 0);
}
void TPennabyForm::ConfirmationClick(TObject*) {
  SoundMessageDlg("Generates the question sound", mtConfirmation, TMsgDlgButtons{mbOK}, 0);
}
void TPennabyForm::ExitClick(TObject*) { Close(); }
// Calls MessageDlg directly, so PlaySoundAlias is not involved.
void TPennabyForm::AboutClick(TObject*) {
  MessageDlg("Pennaby Demonstration Program\n\nAmounts in numbers and in words, for cheques and receipts.",
             mtInformation, TMsgDlgButtons{mbOK}, 0);
}

// Handlers that the form resource connects by name are published here. ExitClick and AboutClick
// are absent because the constructor connects them by pointer.
IMPLEMENT_CLASS(TPennabyForm) {
  PublishedMethod("ConvertClick", &TPennabyForm::ConvertClick);
  PublishedMethod("AmountKeyPress", &TPennabyForm::AmountKeyPress);
  PublishedMethod("WarningClick", &TPennabyForm::WarningClick);
  PublishedMethod("ErrorClick", &TPennabyForm::ErrorClick);
  PublishedMethod("InformationClick", &TPennabyForm::InformationClick);
  PublishedMethod("ConfirmationClick", &TPennabyForm::ConfirmationClick);
}
