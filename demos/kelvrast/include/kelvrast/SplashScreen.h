// TSplashScreen: shown at start as a timed splash screen (closed after 6 s or by a click) and
// later as an About box; its labels come from its TProjectInfo, its logos are drawn with a
// transparent (mask) colour. TWSplashScreen and TWKelvrast make up the Kelvrast test bench.
#pragma once
#include <vcl/Forms.h>

#include <kelvrast/LabelEllipsis.h>
#include <kelvrast/ProjectInfo.h>

class TBevel;
class TImage;
class TImageList;
class TLabel;
class TPanel;
class TTimer;
class TMainMenu;
class TMenuItem;

class TSplashScreen : public TForm {
  DECLARE_CLASS(TSplashScreen, TForm)
public:
  explicit TSplashScreen(TComponent* owner);
  static void RegisterFormClasses();

  TBevel* Frame = nullptr;
  TImage* CompanyLogo = nullptr;
  TLabel* TitleLabel = nullptr;
  TLabel* ProgramCaption = nullptr;
  TLabel* VersionCaption = nullptr;
  TLabelEllipsis* PathLabel = nullptr;
  TBevel* Divider = nullptr;
  TLabelEllipsis* VersionLabel = nullptr;
  TLabel* CopyrightLabel = nullptr;
  TPanel* LogoPanel = nullptr;
  TImage* AppLogo = nullptr;
  TProjectInfo* Proj = nullptr;
  TTimer* FTimer = nullptr;
  TColor MaskColor = clLime;

  // Fills the labels from Proj (after its values are loaded).
  void FillLabels();
  void CloseSplash(TObject* sender);

protected:
  // Builds the form; TWSplashScreen sets Proj's values in between and then fills.
  TSplashScreen(TComponent* owner, bool fill);
  void Paint() override;

private:
  TImageList* companyList_ = nullptr;
  TImageList* appList_ = nullptr;
  bool logosMade_ = false;
};

// About mode: the timer stops and the form gets a single border; splash mode: no border and
// the timer runs. The client area keeps its size either way.
void SetAboutMode(TSplashScreen* form, bool aboutMode);
// Creates the form (owned by the application) when *variable is empty, sets its mask colour
// and mode, and shows it (not modally).
template <class T>
void ShowSplash(T** variable, bool aboutMode, TColor maskColor) {
  if (!*variable) *variable = new T(Application);
  (*variable)->MaskColor = maskColor;
  SetAboutMode(*variable, aboutMode);
  (*variable)->Show();
}

// The test bench's splash form: its project information names the test application.
class TWSplashScreen : public TSplashScreen {
  DECLARE_CLASS(TWSplashScreen, TSplashScreen)
public:
  explicit TWSplashScreen(TComponent* owner);
};

class TWKelvrast : public TForm {
  DECLARE_CLASS(TWKelvrast, TForm)
public:
  explicit TWKelvrast(TComponent* owner);
  TMainMenu* Menu = nullptr;
  TMenuItem* AboutItem = nullptr;
  void AboutClick(TObject* sender);
};

extern TWSplashScreen* WSplashScreen;
extern TWKelvrast* WKelvrast;
