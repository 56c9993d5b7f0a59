// The verify and rebuild progress windows and the components that drive them.
#include <mendwell/Rebdlg.h>
#include <mendwell/Verdlg.h>

#include <classes/Published.h>
#include <gdi/TextFlags.h>
#include <vcl/StdExtCtrls.h>
#include <vcl/Gauges.h>
#include <vcl/StdCtrls.h>

// Two components, one for verifying and one for rebuilding, each create a progress window, pass
// gauge values and label texts to it and destroy it. The windows are reached through these
// process-wide globals rather than members, so all components of one kind share one window. While
// a global is null the setters do nothing and the getters give 0 or an empty text, so callers may
// report progress without asking first. A run starts with CreateShow and ends with HideDestroy.
TFormVerifyStatus* FormVerifyStatus = nullptr;
TFormRebuildStatus* FormRebuildStatus = nullptr;

// The status lines name tables by their full paths, which are often wider than the window: a
// text that does not fit is shortened in the middle of its path, so that its start and the
// table's file name stay in view, instead of being cut at the window's edge.
class TPathEllipsisLabel : public TLabel {
  DECLARE_CLASS(TPathEllipsisLabel, TLabel)
public:
  using TLabel::TLabel;

protected:
  void DoDrawText(TRect& rect, UINT flags) override {
    // With DT_CALCRECT the text is only being measured, so the flags pass unchanged and the result
    // is the size of the whole text. A real draw gets the path ellipsis, which turns a long path
    // into something like C:\...\ORDERS.DB, and the single-line flag keeps it from wrapping.
    if (!(flags & DT_CALCRECT)) flags |= DT_PATH_ELLIPSIS | DT_SINGLELINE;
    TLabel::DoDrawText(rect, flags);
  }
};

IMPLEMENT_CLASS(TPathEllipsisLabel) {}

namespace {

// Reading a form creates its controls by class name, so the classes must be registered before
// InitForm runs. Either window may come first, so both constructors call this and the static flag
// makes later calls return at once.
void RegisterWindowClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClasses({TFormVerifyStatus::StaticClass(), TFormRebuildStatus::StaticClass(), TPanel::StaticClass(),
                   TLabel::StaticClass(), TPathEllipsisLabel::StaticClass(), TGauge::StaticClass()});
}

// A missing component, or one of another class, gives null, which SetGauge, GaugeValue and
// SetLabel accept.
template <class T>
T* Part(TComponent* form, const char* name) {
  return dynamic_cast<T*>(form->FindComponent(name));
}

void SetGauge(TGauge* g, Word value) {
  if (g) g->SetProgress(static_cast<long>(value));
}
Word GaugeValue(TGauge* g) { return g ? static_cast<Word>(g->GetProgress()) : 0; }

void SetLabel(TLabel* l, const std::string& text) {
  if (!l) return;
  l->SetCaption(text);
  // Draws at once, because a long verify or rebuild may keep the program from handling its paint
  // messages.
  l->Repaint();
}

}  // namespace

// ---- The verify window ----------------------------------------------------------------------

IMPLEMENT_CLASS(TFormVerifyStatus) {}

TFormVerifyStatus::TFormVerifyStatus(TComponent* owner) : TForm(owner) {
  RegisterWindowClasses();
  InitForm();
  // The parts can be found only after InitForm has read the form. Renaming one in the form leaves
  // its pointer null here, and its updates then have no effect.
  LabelStatus = Part<TLabel>(this, "LabelStatus");
  LabelZeroOf = Part<TLabel>(this, "LabelZeroOf");
  LabelOfZero = Part<TLabel>(this, "LabelOfZero");
  GaugeHeader = Part<TGauge>(this, "GaugeHeader");
  GaugeIndex = Part<TGauge>(this, "GaugeIndex");
  GaugeData = Part<TGauge>(this, "GaugeData");
  GaugeHeaderIdx = Part<TGauge>(this, "GaugeHeaderIdx");
  GaugeIndexIdx = Part<TGauge>(this, "GaugeIndexIdx");
  GaugeDataIdx = Part<TGauge>(this, "GaugeDataIdx");
  GaugeIntegrity = Part<TGauge>(this, "GaugeIntegrity");
}

IMPLEMENT_CLASS(TVerifyDlg) {}

TVerifyDlg::TVerifyDlg(TComponent* owner) : TComponent(owner) {}

void TVerifyDlg::CreateShow() {
  // Application owns the window, so destroying this component does not close it; HideDestroy does.
  // The gauges and texts are cleared before Show so that the window first appears empty.
  FormVerifyStatus = new TFormVerifyStatus(Application);
  ZeroGages();
  FormVerifyStatus->Show();
  FormVerifyStatus->Repaint();
}

void TVerifyDlg::HideDestroy() {
  if (!FormVerifyStatus) return;
  TFormVerifyStatus* f = FormVerifyStatus;
  // The global is cleared before the window is hidden and freed, so a setter called during either
  // step finds no window instead of one being destroyed.
  FormVerifyStatus = nullptr;
  f->Hide();
  f->Free();
}

void TVerifyDlg::ZeroGages() {
  if (!FormVerifyStatus) return;
  SetStatusLabel("");
  SetZeroOfLabel("");
  SetOfZeroLabel("");
  for (TGauge* g : {FormVerifyStatus->GaugeHeader, FormVerifyStatus->GaugeIndex, FormVerifyStatus->GaugeData,
                    FormVerifyStatus->GaugeHeaderIdx, FormVerifyStatus->GaugeIndexIdx, FormVerifyStatus->GaugeDataIdx,
                    FormVerifyStatus->GaugeIntegrity})
    SetGauge(g, 0);
}

bool TVerifyDlg::IsCreated() const { return FormVerifyStatus != nullptr; }

void TVerifyDlg::Refresh() {
  if (FormVerifyStatus) FormVerifyStatus->Repaint();
}

// Makes the setter and getter of one gauge. The global is tested here and the gauge pointer in the
// helpers, so either may be null. For example, SetGaugeData(40) moves the window's GaugeData to
// 40, and with no window GetGaugeData returns 0.
#define VERIFY_GAUGE(Setter, Getter, Field)                                             \
  void TVerifyDlg::Setter(Word value) {                                                  \
    if (FormVerifyStatus) SetGauge(FormVerifyStatus->Field, value);                     \
  }                                                                                      \
  Word TVerifyDlg::Getter() const { return FormVerifyStatus ? GaugeValue(FormVerifyStatus->Field) : 0; }

VERIFY_GAUGE(SetGuageHeader, GetGuageHeader, GaugeHeader)
VERIFY_GAUGE(SetGuageIndex, GetGuageIndex, GaugeIndex)
VERIFY_GAUGE(SetGaugeData, GetGaugeData, GaugeData)
VERIFY_GAUGE(SetGaugeHeaderIdx, GetGaugeHeaderIdx, GaugeHeaderIdx)
VERIFY_GAUGE(SetGaugeIndexIdx, GetGaugeIndexIdx, GaugeIndexIdx)
VERIFY_GAUGE(SetGaugeDataIdx, GetGaugeDataIdx, GaugeDataIdx)
VERIFY_GAUGE(SetGaugeIntegrity, GetGaugeIntegrity, GaugeIntegrity)
#undef VERIFY_GAUGE

void TVerifyDlg::SetStatusLabel(const std::string& text) {
  if (FormVerifyStatus) SetLabel(FormVerifyStatus->LabelStatus, text);
}
void TVerifyDlg::SetZeroOfLabel(const std::string& text) {
  if (FormVerifyStatus) SetLabel(FormVerifyStatus->LabelZeroOf, text);
}
void TVerifyDlg::SetOfZeroLabel(const std::string& text) {
  if (FormVerifyStatus) SetLabel(FormVerifyStatus->LabelOfZero, text);
}
std::string TVerifyDlg::GetStatusLabel() const {
  return FormVerifyStatus && FormVerifyStatus->LabelStatus ? FormVerifyStatus->LabelStatus->GetCaption() : std::string();
}
std::string TVerifyDlg::GetZeroOfLabel() const {
  return FormVerifyStatus && FormVerifyStatus->LabelZeroOf ? FormVerifyStatus->LabelZeroOf->GetCaption() : std::string();
}
std::string TVerifyDlg::GetOfZeroLabel() const {
  return FormVerifyStatus && FormVerifyStatus->LabelOfZero ? FormVerifyStatus->LabelOfZero->GetCaption() : std::string();
}

// ---- The rebuild window ---------------------------------------------------------------------

IMPLEMENT_CLASS(TFormRebuildStatus) {}

TFormRebuildStatus::TFormRebuildStatus(TComponent* owner) : TForm(owner) {
  RegisterWindowClasses();
  InitForm();
  GaugeRebuild = Part<TGauge>(this, "GaugeRebuild");
  LabelNumPacked = Part<TLabel>(this, "LabelNumPacked");
}

IMPLEMENT_CLASS(TRebuildDlg) {}

TRebuildDlg::TRebuildDlg(TComponent* owner) : TComponent(owner) {}

void TRebuildDlg::CreateShow() {
  FormRebuildStatus = new TFormRebuildStatus(Application);
  ZeroGages();
  FormRebuildStatus->Show();
  FormRebuildStatus->Repaint();
}

void TRebuildDlg::HideDestroy() {
  if (!FormRebuildStatus) return;
  TFormRebuildStatus* f = FormRebuildStatus;
  FormRebuildStatus = nullptr;
  f->Hide();
  f->Free();
}

void TRebuildDlg::ZeroGages() {
  // No test for the window is needed here, since both setters make it themselves.
  SetNumPackedLabel("");
  SetGuageRebuild(0);
}

bool TRebuildDlg::IsCreated() const { return FormRebuildStatus != nullptr; }

void TRebuildDlg::Refresh() {
  if (FormRebuildStatus) FormRebuildStatus->Repaint();
}

void TRebuildDlg::SetGuageRebuild(Word value) {
  if (FormRebuildStatus) SetGauge(FormRebuildStatus->GaugeRebuild, value);
}
Word TRebuildDlg::GetGuageRebuild() const { return FormRebuildStatus ? GaugeValue(FormRebuildStatus->GaugeRebuild) : 0; }

void TRebuildDlg::SetNumPackedLabel(const std::string& text) {
  if (FormRebuildStatus) SetLabel(FormRebuildStatus->LabelNumPacked, text);
}
std::string TRebuildDlg::GetNumPackekLabel() const {
  return FormRebuildStatus && FormRebuildStatus->LabelNumPacked ? FormRebuildStatus->LabelNumPacked->GetCaption()
                                                                 : std::string();
}
