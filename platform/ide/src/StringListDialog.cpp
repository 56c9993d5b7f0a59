// The string-list editor dialog.
#include <ide/StringListDialog.h>

#include <rtl/StringList.h>
#include <vcl/Controls.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include <memory>

namespace {

// Keeps the line count above the memo in step with its text.
class TLineCounter : public TObject {
public:
  TLineCounter(TMemo* memo, TLabel* label) : memo_(memo), label_(label) {}
  void Update(TObject*) { label_->SetCaption(LineCountText(memo_->GetLines()->GetCount())); }

private:
  TMemo* memo_;
  TLabel* label_;
};

TButton* AddButton(TForm* form, const char* name, const char* caption, int left, TModalResult result) {
  auto* button = new TButton(form);
  button->SetName(name);
  button->SetParent(form);
  button->SetCaption(caption);
  button->SetBounds(left, 268, 75, 25);
  button->SetModalResult(result);
  return button;
}

}  // namespace

std::string LineCountText(int count) { return std::to_string(count) + (count == 1 ? " line" : " lines"); }

bool EditStringList(TStrings* strings) {
  if (!strings) return false;
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetName("StringListEditor");
  form->SetCaption(kStringListEditorCaption);
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);
  form->SetClientWidth(420);
  form->SetClientHeight(301);
  auto* count = new TLabel(form.get());
  count->SetName("LineCount");
  count->SetParent(form.get());
  count->SetBounds(8, 6, 200, 15);
  auto* memo = new TMemo(form.get());  // the first control: it has the focus
  memo->SetName("Memo");
  memo->SetParent(form.get());
  memo->SetBounds(8, 24, 404, 236);
  memo->SetWordWrap(false);
  memo->SetScrollBars(ssBoth);
  memo->GetLines()->Assign(strings);
  TLineCounter counter(memo, count);
  counter.Update(nullptr);
  memo->OnChange = TNotifyEvent(&counter, &TLineCounter::Update);
  // Enter makes a new line in the memo, so OK is not the default button; Escape cancels.
  AddButton(form.get(), "OKButton", "OK", 256, mrOk);
  AddButton(form.get(), "CancelButton", "Cancel", 337, mrCancel)->SetCancel(true);
  if (form->ShowModal() != mrOk) return false;
  strings->Assign(memo->GetLines());
  return true;
}
