/*
 * Builds a splash form that doubles as an About box, and a small main form that reopens it from a
 * menu. The constructor places the controls and draws the logos, then FillLabels has Proj load its
 * values and copies them into the labels. ShowSplash sets MaskColor only after construction, so
 * the logos become masked image lists at the first Paint. The timer and clicks on the form both
 * end in CloseSplash.
 */
#include <kelvrast/SplashScreen.h>

#include <classes/Published.h>
#include <gdi/Graphic.h>
#include <gdi/ImageList.h>
#include <gdi/Picture.h>
#include <rtl/DateTime.h>
#include <rtl/Paths.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

TWSplashScreen* WSplashScreen = nullptr;
TWKelvrast* WKelvrast = nullptr;

IMPLEMENT_CLASS(TSplashScreen) {}
IMPLEMENT_CLASS(TWSplashScreen) {}
IMPLEMENT_CLASS(TWKelvrast) {}

namespace {

template <class T>
T* Place(TWinControl* parent, int left, int top, int width, int height) {
  T* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// The logos, drawn anew on pure green (the mask colour the program passes).
void DrawCompanyLogo(TBitmap* b) {
  b->SetWidth(40);
  b->SetHeight(40);
  TCanvas* c = b->GetCanvas();
  c->GetBrush()->SetColor(clLime);
  c->FillRect(TRect(0, 0, 40, 40));
  c->GetBrush()->SetColor(clNavy);
  c->GetPen()->SetColor(clNavy);
  // The points lie at the middle of each side, 2 pixels in from the edge, so the corners stay lime
  // and drop out under the default mask colour.
  TPoint diamond[] = {{20, 2}, {38, 20}, {20, 38}, {2, 20}};
  c->Polygon(diamond, 4);
}

void DrawAppLogo(TBitmap* b) {
  b->SetWidth(56);
  b->SetHeight(56);
  TCanvas* c = b->GetCanvas();
  c->GetBrush()->SetColor(clLime);
  c->FillRect(TRect(0, 0, 56, 56));
  c->GetBrush()->SetColor(clMaroon);
  c->GetPen()->SetColor(clBlack);
  c->Ellipse(4, 4, 52, 52);
  c->GetBrush()->SetColor(clYellow);
  c->Rectangle(20, 14, 26, 42);
  c->Rectangle(26, 24, 38, 30);
}

}  // namespace

void TSplashScreen::RegisterFormClasses() {
  RegisterClasses({TSplashScreen::StaticClass(), TWSplashScreen::StaticClass(), TWKelvrast::StaticClass()});
}

TSplashScreen::TSplashScreen(TComponent* owner) : TSplashScreen(owner, true) {}

// With fill false the labels stay unfilled, so that a derived constructor can still set Proj's
// values: LoadProjectInfo does its work only once, and values set after it would miss the resource
// lookup.
TSplashScreen::TSplashScreen(TComponent* owner, bool fill) : TForm(owner) {
  InitForm();
  SetCaption("About");
  SetBorderStyle(bsNone);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetColor(clBtnHighlight);
  SetFormStyle(fsStayOnTop);
  SetPosition(poScreenCenter);
  SetScaled(false);
  // Read after the border is removed, as the layout depends on it. A width of w - 72 at left 60
  // ends 12 pixels before the right edge: with w = 300, at x = 288.
  int w = GetClientWidth(), h = GetClientHeight();
  Frame = Place<TBevel>(this, 0, 0, w, h);
  Frame->SetAlign(alClient);
  CompanyLogo = Place<TImage>(this, 12, 12, 40, 40);
  DrawCompanyLogo(CompanyLogo->GetPicture()->GetBitmap());
  TitleLabel = Place<TLabel>(this, 60, 20, w - 72, 20);
  TitleLabel->SetAutoSize(false);
  TitleLabel->SetAlignment(taCenter);
  TitleLabel->SetCaption("Application Title");
  ProgramCaption = Place<TLabel>(this, 12, 64, 60, 16);
  ProgramCaption->SetCaption("Program:");
  PathLabel = Place<TLabelEllipsis>(this, 76, 64, w - 88, 16);
  PathLabel->SetAutoSize(false);
  PathLabel->SetEllipsis(elPath);
  VersionCaption = Place<TLabel>(this, 12, 84, 60, 16);
  VersionCaption->SetCaption("Version:");
  VersionLabel = Place<TLabelEllipsis>(this, 76, 84, w - 88, 16);
  VersionLabel->SetAutoSize(false);
  VersionLabel->SetEllipsis(elEnd);
  Divider = Place<TBevel>(this, 12, 108, w - 24, 2);
  CopyrightLabel = Place<TLabel>(this, 12, 116, w - 24, 16);
  LogoPanel = Place<TPanel>(this, (w - 72) / 2, 138, 72, 64);
  LogoPanel->SetBevelOuter(bvLowered);
  AppLogo = Place<TImage>(LogoPanel, 8, 4, 56, 56);
  AppLogo->SetAutoSize(true);
  AppLogo->SetCenter(true);
  DrawAppLogo(AppLogo->GetPicture()->GetBitmap());
  Proj = new TProjectInfo(this);
  Proj->SetName("Proj");
  Proj->ReleaseStatus = "Development";
  Proj->InstanceCheck = false;
  FTimer = new TTimer(this);
  FTimer->SetInterval(6000);
  FTimer->OnTimer = {this, &TSplashScreen::CloseSplash};
  OnClick = {this, &TSplashScreen::CloseSplash};
  // A click anywhere on the screen closes it: the frame lets clicks through to the form, the
  // labels, logos and panel share the form's handler.
  Frame->SetEnabled(false);
  for (TControl* c : std::initializer_list<TControl*>{CompanyLogo, TitleLabel, ProgramCaption, VersionCaption, PathLabel,
                                                     VersionLabel, CopyrightLabel, LogoPanel, AppLogo})
    c->OnClick = {this, &TSplashScreen::CloseSplash};
  if (fill) FillLabels();
}

void TSplashScreen::FillLabels() {
  Proj->LoadProjectInfo();
  TitleLabel->SetCaption(Proj->Title + " " + std::to_string(Proj->GetVersion()->vv));
  PathLabel->SetCaption(ExpandFileName(Proj->GetFileInfo()->FileName()));
  // Version 1.2 with the status "Demo" reads "1.2 (Demo) - " and then the file date; an empty
  // status drops the brackets.
  std::string line = Proj->VersionText() + " ";
  if (!Proj->ReleaseStatus.empty()) line += "(" + Proj->ReleaseStatus + ") ";
  line += "- " + DateTimeToStr(Proj->GetFileInfo()->FileDate());
  VersionLabel->SetCaption(line);
  CopyrightLabel->SetCaption(Proj->Copyright);
}

void TSplashScreen::CloseSplash(TObject*) {
  // The timer repeats, so without this it would call Close again every 6 seconds.
  FTimer->SetEnabled(false);
  Close();
}

void TSplashScreen::Paint() {
  TForm::Paint();
  if (!logosMade_) {
    // Set before the work, so a repaint during it cannot start a second conversion; a later change
    // of MaskColor has no effect on the lists.
    logosMade_ = true;
    // Each logo with a picture becomes an image list of its size with the mask colour
    // transparent; a logo without one draws nothing.
    auto make = [this](TImage* image) -> TImageList* {
      TGraphic* g = image->GetPicture()->GetGraphic();
      if (!g || g->Empty()) return nullptr;
      auto* list = new TImageList(this, g->GetWidth(), g->GetHeight());
      list->SetBkColor(GetColor());
      // The list must take the bitmap before the picture is cleared, and automatic sizing must be
      // off by then, or the control could resize with the loss of its picture.
      list->AddMasked(image->GetPicture()->GetBitmap(), MaskColor);
      image->SetAutoSize(false);
      image->GetPicture()->SetGraphic(nullptr);
      return list;
    };
    companyList_ = make(CompanyLogo);
    appList_ = make(AppLogo);
  }
  if (companyList_) companyList_->Draw(CompanyLogo->GetCanvas(), 0, 0, 0);
  if (appList_) appList_->Draw(AppLogo->GetCanvas(), 0, 0, 0);
}

void SetAboutMode(TSplashScreen* form, bool aboutMode) {
  // Measured before the border changes. If the client height is 200 and the new border leaves 180,
  // the outer height grows by 200 - 180 = 20, which gives the client area its 200 back.
  int clientW = form->GetClientWidth(), clientH = form->GetClientHeight();
  if (aboutMode) {
    form->FTimer->SetEnabled(false);
    form->SetBorderStyle(bsSingle);
  } else {
    form->SetBorderStyle(bsNone);
    form->FTimer->SetEnabled(true);
  }
  // The border change altered the client size: correct the outer size by that change.
  form->SetHeight(form->GetHeight() + clientH - form->GetClientHeight());
  form->SetWidth(form->GetWidth() + clientW - form->GetClientWidth());
}

// ---- The test bench -------------------------------------------------------------------------

TWSplashScreen::TWSplashScreen(TComponent* owner) : TSplashScreen(owner, false) {
  // "(RES)" asks for the value from the version resource, while a typed title is kept. All of this
  // must come before FillLabels, which triggers the one-time load.
  Proj->Company = "(RES)";
  Proj->Title = "Test Application";
  Proj->ReleaseStatus = "Demo";
  Proj->Copyright = "(RES)";
  Proj->InstanceCheck = true;
  FillLabels();
}

TWKelvrast::TWKelvrast(TComponent* owner) : TForm(owner) {
  InitForm();
  SetCaption(Application->GetTitle());
  Menu = new TMainMenu(this);
  auto* help = new TMenuItem(this);
  help->SetCaption("&Help");
  AboutItem = new TMenuItem(this);
  AboutItem->SetCaption("&About");
  AboutItem->OnClick = {this, &TWKelvrast::AboutClick};
  help->Add(AboutItem);
  Menu->GetItems()->Add(help);
  SetMenu(Menu);
}

// Reuses the form made at start while WSplashScreen points to it; About mode stops the timer, so
// the form stays until it is closed.
void TWKelvrast::AboutClick(TObject*) { ShowSplash(&WSplashScreen, true, clLime); }
