// The "Word Count" window.
#include <spell/EditAdapters.h>

#include <classes/Published.h>

#include <vcl/StdCtrls.h>

#include <string>

// Shows word totals in a small dialog that is made on first use and then kept. UseWordForm creates
// it, sets it as the word count view and returns it; a count then shows it, updates its two number
// labels and can ask whether the user has closed it.
IMPLEMENT_CLASS(TWordForm) {}

namespace {
TWordForm* g_wordForm = nullptr;

TLabel* NewLabel(TWordForm* form, int x, int y, const std::string& caption) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetLeft(x);
  label->SetTop(y);
  label->SetCaption(caption);
  return label;
}
}  // namespace

TWordForm::TWordForm(TComponent* owner) : TForm(owner) {
  SetCaption("Word Count");
  SetBorderStyle(bsDialog);
  SetClientWidth(200);
  SetClientHeight(104);
  NewLabel(this, 16, 16, "Words:");
  NewLabel(this, 16, 40, "Unique Words:");
  wordsCount_ = NewLabel(this, 120, 16, "0");
  uniqueCount_ = NewLabel(this, 120, 40, "0");
  ok_ = new TButton(this);
  ok_->SetParent(this);
  ok_->SetBounds(62, 68, 75, 25);
  ok_->SetCaption("OK");
  ok_->SetDefault(true);
  ok_->SetCancel(true);
  ok_->OnClick = TNotifyEvent(this, &TWordForm::OkClick);
}

// Clears each global pointer if it still names this form, so the next UseWordForm makes a new one.
TWordForm::~TWordForm() {
  if (GetWordCountView() == this) SetWordCountView(nullptr);
  if (g_wordForm == this) g_wordForm = nullptr;
}

void TWordForm::Show() {
  if (!GetVisible()) TForm::Show();
}

void TWordForm::Update(int words, int uniqueWords) {
  wordsCount_->SetCaption(std::to_string(words));
  uniqueCount_->SetCaption(std::to_string(uniqueWords));
}

void TWordForm::ProcessMessages() { Application->ProcessMessages(); }

bool TWordForm::Closed() { return !GetVisible(); }

// Close hides the form by default and does not free it, so g_wordForm stays valid for the next
// count.
void TWordForm::OkClick(TObject*) { Close(); }

TWordForm* UseWordForm() {
  if (g_wordForm == nullptr) g_wordForm = new TWordForm(Application);
  SetWordCountView(g_wordForm);
  return g_wordForm;
}
