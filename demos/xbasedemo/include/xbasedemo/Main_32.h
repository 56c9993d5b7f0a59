// xbasedemo's window: a memo showing the xBase function library at work, and the File menu's
// screen print actions through TPrintScreen (F9 prints from any window of the program).
#pragma once
#include <xbasedemo/Prscrn32.h>

#include <vcl/Forms.h>

#include <string>
#include <vector>

class TMemo;
class TMenuItem;
class TMainMenu;
class TEnvironment;

class TForm1 : public TForm {
  DECLARE_CLASS(TForm1, TForm)
public:
  explicit TForm1(TComponent* owner);
  ~TForm1() override;
  static void RegisterFormClasses();
  // The memo's text: the introduction, then the groups of the function library.
  static std::vector<std::string> DemoLines();

  TMemo* Memo1 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* ShowAbortItem = nullptr;
  TMenuItem* PrintScreenItem = nullptr;
  TMenuItem* SaveItem = nullptr;
  TMenuItem* CopyItem = nullptr;
  TMenuItem* ExitItem = nullptr;
  TMenuItem* AboutItem = nullptr;
  TPrintScreen* PrintScreen1 = nullptr;
  TEnvironment* Environment1 = nullptr;
  // The chosen action while PrintScreen runs; -1 between actions.
  int MenuSelection = -1;

  void ShowAbortClick(TObject* sender);
  void PrintScreenClick(TObject* sender);
  void CopyClick(TObject* sender);
  void SaveClick(TObject* sender);
  void ExitClick(TObject* sender);
  void AboutClick(TObject* sender);
  void PrintScreen1Print(TObject* sender, TPSOperation& op);
  void AppMessage(TMsg& msg, bool& handled);

private:
  // Runs the screen print for a selection; true when its operation was carried out.
  bool RunSelection(int selection);
};
