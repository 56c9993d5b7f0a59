// The traydemo program's forms: the main form with a button for each demonstration, the tray
// icon form (Tray1) and the application bar form (AppBar1). The controls are built in code.
#pragma once
#include <vcl/Forms.h>

#include <string>

#include <traydemo/QZAppBar.h>
#include <traydemo/QZTray95.h>

class TButton;
class TCheckBox;
class TEdit;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TSpinEdit;
class TForm1;
class TForm2;

// The folder the icons are read from: the program's own folder.
std::string TrayDemoIconFolder();

class TMainForm : public TForm {
  DECLARE_CLASS(TMainForm, TForm)
public:
  explicit TMainForm(TComponent* owner);
  static void RegisterFormClasses();
  TButton* TrayButton = nullptr;
  TButton* AppBarButton = nullptr;
  void TrayClick(TObject* sender);
  void AppBarClick(TObject* sender);
};

class TForm1 : public TForm {
  DECLARE_CLASS(TForm1, TForm)
public:
  explicit TForm1(TComponent* owner);
  TQZSystemTray* Tray = nullptr;
  TRadioGroup* StateGroup = nullptr;
  TSpinEdit* DelayEdit = nullptr;
  TButton* ToggleButton = nullptr;
  TCheckBox* HintCheck = nullptr;
  TEdit* HintEdit = nullptr;
  TPanel* EventPanel = nullptr;
  TPopupMenu* Menu = nullptr;
  void StateClick(TObject* sender);
  void DelayChange(TObject* sender);
  void ToggleClick(TObject* sender);
  void HintCheckClick(TObject* sender);
  void HintChange(TObject* sender);
  void FormActivate(TObject* sender);
  void TrayClick(TObject* sender);
  void TrayDblClick(TObject* sender);
  void TrayRightClick(TObject* sender);
  void TrayRightDblClick(TObject* sender);
};

class TForm2 : public TForm {
  DECLARE_CLASS(TForm2, TForm)
public:
  explicit TForm2(TComponent* owner);
  TQZAppBar* Bar = nullptr;
  TSpinEdit* WidthEdit = nullptr;
  TSpinEdit* HeightEdit = nullptr;
  TSpinEdit* SpacingEdit = nullptr;
  TPanel* EventPanel = nullptr;
  TSpeedButton* HButton = nullptr;
  TSpeedButton* IButton = nullptr;
  TPopupMenu* Menu = nullptr;
  void FormClose(TObject* sender, TCloseAction& action);
  void BarRightClick(TObject* sender);
  void BarRightDblClick(TObject* sender);
};

extern TMainForm* MainForm;
extern TForm1* Form1;
extern TForm2* Form2;
