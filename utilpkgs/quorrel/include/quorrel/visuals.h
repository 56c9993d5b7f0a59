// TScandroVisuals: the visual line scanner's window. It shows the current line, its tokens,
// the settings, the progress and the output record; with KeepVisuals its buttons pause the
// scan, step it line by line, resume it, replay it or end it, by setting the scanner's
// shared flags. Closing the window any other way (its close box, Alt+F4) ends the run as
// Done does.
#pragma once
#include <vcl/Forms.h>

class TBevel;
class TBitBtn;
class TTabbedNotebook;
class TLabel;
class TMemo;
class TListBox;
class TGroupBox;
class TCheckBox;
class TProgressBar;
class TStatusBar;

class TScandroVisuals : public TForm {
  DECLARE_CLASS(TScandroVisuals, TForm)
public:
  explicit TScandroVisuals(TComponent* owner);

  TBevel* bevel = nullptr;
  TBitBtn* btnclose = nullptr;
  TBitBtn* btnpause = nullptr;
  TBitBtn* btnResume = nullptr;
  TBitBtn* btnstep = nullptr;
  TBitBtn* btnReplay = nullptr;
  TTabbedNotebook* notebook = nullptr;
  TLabel* textlabel = nullptr;
  TMemo* Memo1 = nullptr;
  TLabel* tokenlabel = nullptr;
  TListBox* ListBox1 = nullptr;
  TGroupBox* settings = nullptr;
  TCheckBox* matchcheck = nullptr;
  TCheckBox* filtercheck = nullptr;
  TCheckBox* upper = nullptr;
  TCheckBox* lower = nullptr;
  TCheckBox* allownilcheck = nullptr;
  TLabel* sep = nullptr;
  TLabel* pat = nullptr;
  TProgressBar* meter = nullptr;
  TStatusBar* mainpanel = nullptr;
  TLabel* inputlabel = nullptr;
  TMemo* Memo2 = nullptr;
  TLabel* outputlabel = nullptr;
  TMemo* Memo3 = nullptr;
  TLabel* outsep = nullptr;
  TLabel* emb = nullptr;
  TLabel* Label6 = nullptr;
  TProgressBar* outputmeter = nullptr;

  // The first panel of the status bar.
  void SetStatus(const std::string& text);
  std::string GetStatus() const;

  void btncloseClick(TObject* sender);
  void btnpauseClick(TObject* sender);
  void btnResumeClick(TObject* sender);
  void btnstepClick(TObject* sender);
  void btnReplayClick(TObject* sender);

private:
  void FormClose(TObject* sender, TCloseAction& action);
  bool closing_ = false;
};

// The window while it exists (null otherwise).
extern TScandroVisuals* ScandroVisuals;
