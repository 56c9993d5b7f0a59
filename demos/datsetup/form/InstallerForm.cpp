// The installer form and its folder dialog.
#include <datsetup/InstallerForm.h>
#include <datsetup/SetupExtract.h>

#include <classes/Published.h>
#include <gdi/Graphics.h>
#include <rtl/Paths.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/FileCtrl.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <algorithm>

TInstallerForm::TInstallerForm(TComponent* owner) : TForm(owner) {
  InitForm();
  InstallPanel = dynamic_cast<TPanel*>(FindComponent("InstallPanel"));
  TargetPanel = dynamic_cast<TPanel*>(FindComponent("TargetPanel"));
  ProgressBar = dynamic_cast<TProgressBar*>(FindComponent("ProgressBar"));
  DataFile = ExcludeTrailingBackslash(ExtractFilePath(Application->GetExeName())) + "\\SETUP.DAT";
  // The whole screen.
  SetBounds(0, 0, Screen->GetWidth(), Screen->GetHeight());
  // Comes after SetBounds because the bitmap takes its width from the form.
  MakeBackground();
  FormResize(this);
}

TInstallerForm::~TInstallerForm() { delete background_; }

void TInstallerForm::RegisterFormClasses() {
  RegisterClasses({TInstallerForm::StaticClass(), TPanel::StaticClass(), TLabel::StaticClass(),
                   TButton::StaticClass(), TProgressBar::StaticClass()});
}

// One row as wide as the form: pure blue that dims one step every three columns, black from
// column 765 on.
void TInstallerForm::MakeBackground() {
  // The form owns the bitmap through a plain pointer; deleting the old one first lets this method
  // run again without a leak.
  delete background_;
  background_ = new TBitmap();
  int width = std::max(GetWidth(), 1);
  background_->SetSize(width, 1);
  TCanvas* c = background_->GetCanvas();
  // TColor holds blue in bits 16 to 23, hence the shift. Column 300 gets 255 - 100 = 155; max
  // stops the value at 0 where it would turn negative.
  for (int i = 0; i < width; ++i) c->SetPixels(i, 0, TColor(std::max(255 - i / 3, 0) << 16));
}

void TInstallerForm::FormPaint(TObject*) {
  TCanvas* c = GetCanvas();
  // The bitmap is one pixel high, so it is drawn once for each row of the form.
  if (background_)
    for (int y = 0; y < GetHeight(); ++y) c->Draw(0, y, background_);
  // With a clear brush TextOut draws only the letters; a solid one would fill a box behind them
  // over the gradient.
  c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->SetName("Arial");
  c->GetFont()->SetSize(28);
  c->GetFont()->SetStyle(TFontStyles{fsBold, fsItalic});
  c->GetFont()->SetColor(clWhite);
  const std::string title = "Brastin", version = "Version 1.0", from = "from Dorv Software";
  // The lines are centred under one another on a centre line far enough to the right that the
  // widest of them starts at h: centred under the narrower title alone, the two longer lines
  // would run off the screen's left edge.
  const int h = c->TextHeight(title);
  const int widest = std::max({c->TextWidth(title), c->TextWidth(version), c->TextWidth(from)});
  // With h = 40 and a widest line of 300, the centre is 190 and that line starts at 190 - 150 =
  // 40. The tops of the three lines are then 40, 84 and 128. The font has to be set before any of
  // this is measured.
  const int centre = h + widest / 2;
  c->TextOut(centre - c->TextWidth(title) / 2, h, title);
  c->TextOut(centre - c->TextWidth(version) / 2, 2 * h + 4, version);
  c->TextOut(centre - c->TextWidth(from) / 2, 3 * h + 8, from);
}

void TInstallerForm::FormResize(TObject*) {
  // InstallPanel is null until the constructor has looked it up, and a resize before that has
  // nothing to place.
  if (!InstallPanel) return;
  int left = (GetClientWidth() - InstallPanel->GetWidth()) / 2;
  // Two thirds of the free height go above the panel: 600 high with a panel of 300 gives 200 above
  // and 100 below.
  int top = (GetClientHeight() - InstallPanel->GetHeight()) / 3 * 2;
  InstallPanel->SetBounds(left, top, InstallPanel->GetWidth(), InstallPanel->GetHeight());
}

void TInstallerForm::InstallClick(TObject*) {
  bool failed = false;
  std::string text = InstallSetupData(
      TargetPanel->GetCaption(), DataFile,
      [this](int percent) {
        ProgressBar->SetPosition(percent);
        // The extraction runs inside this click handler, so no paint message is handled meanwhile;
        // Update redraws the bar at once.
        ProgressBar->Update();
      },
      &failed);
  MessageDlg(text, failed ? mtError : mtInformation, TMsgDlgButtons{mbOK}, 0);
  // The form closes after a failure as well as after a success, once the box is dismissed.
  Close();
}

void TInstallerForm::ExitClick(TObject*) { Close(); }

void TInstallerForm::ChangeClick(TObject*) {
  // The controls below are created with the dialog as owner, so the Free at the end destroys them
  // too.
  auto* dialog = new TForm(this);
  FolderDialog = dialog;
  dialog->SetCaption("Select a directory for the installation");
  dialog->SetBorderStyle(bsDialog);
  dialog->SetFormStyle(fsStayOnTop);
  dialog->SetPosition(poScreenCenter);
  dialog->SetClientWidth(320);
  dialog->SetClientHeight(260);
  FolderEdit = new TEdit(dialog);
  FolderEdit->SetName("FolderEdit");
  FolderEdit->SetParent(dialog);
  FolderEdit->SetBounds(12, 12, 296, 21);
  FolderEdit->SetText(TargetPanel->GetCaption());
  FolderList = new TDirectoryListBox(dialog);
  FolderList->SetName("FolderList");
  FolderList->SetParent(dialog);
  FolderList->SetBounds(12, 42, 296, 166);
  // Attached after the list is set up, so until then nothing can overwrite the current target
  // shown in the edit.
  FolderList->OnChange = {this, &TInstallerForm::FolderListChange};
  auto* ok = new TButton(dialog);
  ok->SetName("OK");
  ok->SetParent(dialog);
  ok->SetCaption("OK");
  ok->SetBounds(136, 220, 80, 28);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = new TButton(dialog);
  cancel->SetName("Cancel");
  cancel->SetParent(dialog);
  cancel->SetCaption("Cancel");
  cancel->SetBounds(228, 220, 80, 28);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  // The edit's text is read before the dialog is freed. Any result other than OK leaves the target
  // as it was.
  if (dialog->ShowModal() == mrOk) TargetPanel->SetCaption(FolderEdit->GetText());
  // Cleared before Free, so the pointers never refer to destroyed controls and a late
  // FolderListChange does nothing.
  FolderList = nullptr;
  FolderEdit = nullptr;
  FolderDialog = nullptr;
  dialog->Free();
}

void TInstallerForm::FolderListChange(TObject*) {
  if (FolderList && FolderEdit) FolderEdit->SetText(FolderList->GetDirectory());
}

IMPLEMENT_CLASS(TInstallerForm) {
  // Handlers are published so they can be found by name; FolderListChange is missing here because
  // ChangeClick attaches it in code.
  PublishedMethod("FormPaint", &TInstallerForm::FormPaint);
  PublishedMethod("FormResize", &TInstallerForm::FormResize);
  PublishedMethod("InstallClick", &TInstallerForm::InstallClick);
  PublishedMethod("ExitClick", &TInstallerForm::ExitClick);
  PublishedMethod("ChangeClick", &TInstallerForm::ChangeClick);
}
