// The visual line scanner's window, laid out in code.
#include <quorrel/visuals.h>

#include <quorrel/KestoVisScandro.h>
#include <classes/Published.h>
#include <rtl/MessagePump.h>
#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/ListBox.h>
#include <vcl/Notebook.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

using namespace KestoVisScandro;

// Builds the scanner's dialog at fixed pixel positions and turns its button clicks into the flags
// of KestoVisScandro. The handlers do no scanning: they set flags and let messages run, and the
// scanner acts on the flags after the current line or in its wait loop. The scanner fills the
// controls, sets this pointer when it creates the window and clears it when it frees the window;
// the code here only hides it.
TScandroVisuals* ScandroVisuals = nullptr;

IMPLEMENT_CLASS(TScandroVisuals) {}

namespace {

// The owner frees the control, while the parent shows it and is what x and y are measured from;
// controls on a notebook page therefore have the form as owner and the page as parent.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, int x, int y, int w, int h) {
  auto* c = new T(owner);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, int x, int y, const std::string& caption) {
  auto* l = Make<TLabel>(owner, parent, x, y, 200, 13);
  l->SetCaption(caption);
  return l;
}

}  // namespace

TScandroVisuals::TScandroVisuals(TComponent* owner) : TForm(owner) {
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons());
  SetClientWidth(313);
  SetClientHeight(363);
  OnClose = TCloseEvent(this, &TScandroVisuals::FormClose);

  bevel = Make<TBevel>(this, this, 0, 0, 313, 50);
  // 56 wide: "Resume" needs 46 pixels of the default font, more than a 48-wide button leaves
  // inside its frame.
  auto button = [this](int index, const std::string& caption, void (TScandroVisuals::*click)(TObject*)) {
    // Buttons are 56 wide at steps of 60, so they stand at 4, 64, 124, 184 and 244; the last ends
    // at 300, inside the 313-wide form.
    auto* b = Make<TBitBtn>(this, this, 4 + index * 60, 2, 56, 45);
    b->SetCaption(caption);
    b->SetLayout(blGlyphTop);
    b->OnClick = TNotifyEvent(this, click);
    return b;
  };
  btnclose = button(0, "&Done", &TScandroVisuals::btncloseClick);
  btnpause = button(1, "&Pause", &TScandroVisuals::btnpauseClick);
  btnResume = button(2, "&Resume", &TScandroVisuals::btnResumeClick);
  btnstep = button(3, "&Step", &TScandroVisuals::btnstepClick);
  // Alt+R is Resume's: Replay takes Alt+E.
  btnReplay = button(4, "R&eplay", &TScandroVisuals::btnReplayClick);
  btnResume->SetEnabled(false);
  btnstep->SetEnabled(false);
  btnReplay->SetEnabled(false);

  notebook = Make<TTabbedNotebook>(this, this, 0, 50, 313, 313);
  notebook->GetPages()->Clear();
  notebook->GetPages()->Add("&Input");
  notebook->GetPages()->Add("&Output");
  TWinControl* input = notebook->GetPage(0);
  TWinControl* output = notebook->GetPage(1);

  textlabel = MakeLabel(this, input, 8, 4, "Text");
  Memo1 = Make<TMemo>(this, input, 8, 20, 290, 60);
  Memo1->SetReadOnly(true);
  Memo1->SetScrollBars(ssVertical);
  tokenlabel = MakeLabel(this, input, 8, 86, "Tokens");
  ListBox1 = Make<TListBox>(this, input, 8, 102, 140, 120);
  settings = Make<TGroupBox>(this, input, 156, 96, 142, 126);
  auto check = [this](int i, const std::string& caption) {
    // The boxes only display the scanner's settings, so they are disabled. The fifth starts at 16
    // + 4 * 18 = 88 and ends at 105, just above the separator label at 106.
    auto* c = Make<TCheckBox>(this, settings, 8, 16 + i * 18, 128, 17);
    c->SetCaption(caption);
    c->SetEnabled(false);
    return c;
  };
  matchcheck = check(0, "Match Quotes");
  filtercheck = check(1, "Filter Quotes");
  upper = check(2, "Convert to Upper");
  lower = check(3, "Convert to Lower");
  allownilcheck = check(4, "Allow Nil Tokens");
  sep = MakeLabel(this, settings, 8, 106, "Separator:");
  pat = MakeLabel(this, input, 8, 228, "Pattern:");
  meter = Make<TProgressBar>(this, input, 8, 246, 290, 14);
  meter->SetMin(0);
  meter->SetMax(100);
  mainpanel = Make<TStatusBar>(this, input, 0, 264, 305, 19);
  // Panel 0 takes the text of SetStatus and panel 1 the token count from ShowSplitLine, so both
  // must exist before the scanner uses the window.
  for (int i = 0; i < 3; ++i) mainpanel->GetPanels()->Add()->SetWidth(100);

  inputlabel = MakeLabel(this, output, 8, 4, "File Input");
  Memo2 = Make<TMemo>(this, output, 8, 20, 290, 70);
  Memo2->SetReadOnly(true);
  outputlabel = MakeLabel(this, output, 8, 96, "File Output");
  Memo3 = Make<TMemo>(this, output, 8, 112, 290, 70);
  Memo3->SetReadOnly(true);
  outsep = MakeLabel(this, output, 8, 190, "Output Separator: ");
  emb = MakeLabel(this, output, 8, 208, "Output Embracer:");
  Label6 = MakeLabel(this, output, 8, 230, "Progress...");
  outputmeter = Make<TProgressBar>(this, output, 8, 246, 290, 14);
  outputmeter->SetMin(0);
  outputmeter->SetMax(100);
}

void TScandroVisuals::SetStatus(const std::string& text) { mainpanel->GetPanels()->GetItem(0)->SetText(text); }
std::string TScandroVisuals::GetStatus() const { return mainpanel->GetPanels()->GetItem(0)->GetText(); }

// gaborted stops the scan before its next line, the pause and step flags release a waiting
// StepControl, and gvisualdestroyed makes EndWindow free the window. The form must not be deleted
// here, as its own handler is still running.
void TScandroVisuals::btncloseClick(TObject*) {
  gaborted = true;
  gvisualdestroyed = true;
  gresume = true;
  gpaused = false;
  gstep = false;
  closing_ = true;
  Hide();
  closing_ = false;
  ProcessPendingMessages();
}

// gresume has to go off as well, since the pause wait in StepControl ends as soon as it is true.
// The line in progress is finished first.
void TScandroVisuals::btnpauseClick(TObject*) {
  gpaused = true;
  gresume = false;
  btnResume->SetEnabled(true);
  btnstep->SetEnabled(true);
  btnpause->SetEnabled(false);
  ProcessPendingMessages();
}

void TScandroVisuals::btnResumeClick(TObject*) {
  gpaused = false;
  gstep = false;
  gresume = true;
  btnResume->SetEnabled(false);
  btnpause->SetEnabled(true);
  btnstep->SetEnabled(false);
  ProcessPendingMessages();
}

// Setting gstep lets one line through; gresume stays off so that the scan stops again after it.
// Clearing gpaused turns a pause into step mode.
void TScandroVisuals::btnstepClick(TObject*) {
  gstep = true;
  gpaused = false;
  gresume = false;
  ProcessPendingMessages();
}

void TScandroVisuals::btnReplayClick(TObject*) {
  greplay = true;
  ProcessPendingMessages();
}

void TScandroVisuals::FormClose(TObject*, TCloseAction& action) {
  // Closed by the user (close message, Alt+F4): the run ends as with Done. The scanner frees
  // the window once its Execute returns to it.
  if (!closing_) {
    gaborted = true;
    gvisualdestroyed = true;
    gresume = true;
    gpaused = false;
    gstep = false;
  }
  // Hiding keeps the object alive, because the scanner still holds its pointer and may be about to
  // update the controls.
  action = caHide;
}
