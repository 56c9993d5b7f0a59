// The Alignment, Size and Edit Tab Order dialogs: modal forms built in code, OK takes the
// choice, Cancel and Escape drop it.
#include "DesignDialogs.h"

#include <rtl/Strings.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <memory>

namespace idehost {

namespace {

// A dialog form with OK and Cancel at its bottom right.
std::unique_ptr<TForm> NewDialog(const std::string& caption, int width, int height) {
  // The form has no owner, so the unique_ptr frees it; the controls made with it as their owner go
  // with it.
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(caption);
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);
  form->SetClientWidth(width);
  form->SetClientHeight(height);
  // Each button takes 75 pixels and a gap of 8. At width 344 they start at 178 and 261, and the
  // second ends at 336, 8 short of the edge.
  int left = width - 2 * 83;
  for (auto [name, caption, result] : {std::tuple{"OKButton", "OK", mrOk}, std::tuple{"CancelButton", "Cancel", mrCancel}}) {
    auto* button = new TButton(form.get());
    button->SetName(name);
    button->SetParent(form.get());
    button->SetCaption(caption);
    button->SetBounds(left, height - 33, 75, 25);
    // A button's modal result ends ShowModal with that value; the callers take anything other than
    // mrOk as cancelled.
    button->SetModalResult(result);
    if (result == mrOk) button->SetDefault(true);
    else button->SetCancel(true);
    left += 83;
  }
  return form;
}

// The callers cast the chosen index straight to an enum, so the items have to stand in the order
// of that enum's values.
TRadioGroup* NewRadioGroup(TForm* form, const std::string& name, const std::string& caption, int left,
                           std::initializer_list<const char*> items) {
  auto* group = new TRadioGroup(form);
  group->SetName(name);
  group->SetParent(form);
  group->SetCaption(caption);
  // Five items give a height of 134, so the group ends at 142, above the buttons that start at 157
  // in a dialog 190 high.
  group->SetBounds(left, 8, 160, 24 + 22 * int(items.size()));
  for (const char* item : items) group->GetItems()->Add(item);
  group->SetItemIndex(0);
  return group;
}

}  // namespace

// horz and vert are written only after OK, so on false they hold what the caller passed in. The
// two groups share one form, so their access keys are kept different.
bool AskAlignment(HorzAlign& horz, VertAlign& vert) {
  auto form = NewDialog("Alignment", 344, 190);
  form->SetName("AlignmentDialog");
  TRadioGroup* h = NewRadioGroup(form.get(), "HorizontalGroup", "Horizontal", 8,
                                 {"&No change", "&Left sides", "&Centers", "&Right sides", "&Space equally"});
  TRadioGroup* v = NewRadioGroup(form.get(), "VerticalGroup", "Vertical", 176,
                                 {"N&o change", "&Tops", "C&enters", "&Bottoms", "S&pace equally"});
  if (form->ShowModal() != mrOk) return false;
  // With no item chosen the index is -1, which is raised to 0, NoChange.
  horz = HorzAlign(std::max(0, h->GetItemIndex()));
  vert = VertAlign(std::max(0, v->GetItemIndex()));
  return true;
}

// Use choice only when this returns true: an entry that fails the check has already been written
// to it, and a Cancel after that leaves it there.
bool AskSize(SizeChoice& choice) {
  auto form = NewDialog("Size", 344, 190);
  form->SetName("SizeDialog");
  TRadioGroup* w = NewRadioGroup(form.get(), "WidthGroup", "Width", 8,
                                 {"&No change", "&Shrink to smallest", "&Grow to largest", "&Width:"});
  TRadioGroup* h = NewRadioGroup(form.get(), "HeightGroup", "Height", 176,
                                 {"N&o change", "S&hrink to smallest", "G&row to largest", "H&eight:"});
  auto valueEdit = [&](const std::string& name, int left) {
    auto* edit = new TEdit(form.get());
    edit->SetName(name);
    edit->SetParent(form.get());
    edit->SetBounds(left, 126, 60, 21);
    edit->SetText("");
    return edit;
  };
  TEdit* widthValue = valueEdit("WidthEdit", 92);
  TEdit* heightValue = valueEdit("HeightEdit", 260);
  // The same form is shown again after a bad entry, so the choices and typed values are still
  // there to correct.
  for (;;) {
    if (form->ShowModal() != mrOk) return false;
    choice.width = SizeRule(std::max(0, w->GetItemIndex()));
    choice.height = SizeRule(std::max(0, h->GetItemIndex()));
    // Text that is no number, such as "12px", becomes 0. That fails the check below when the rule
    // is Value and does not matter for the other rules.
    choice.widthValue = StrToIntDef(Trim(widthValue->GetText()), 0);
    choice.heightValue = StrToIntDef(Trim(heightValue->GetText()), 0);
    const bool badWidth = choice.width == SizeRule::Value && choice.widthValue < 1;
    const bool badHeight = choice.height == SizeRule::Value && choice.heightValue < 1;
    if (!badWidth && !badHeight) return true;
    // When both are bad only the width is named; the height is reported after the next OK.
    MessageDlg(std::string(badWidth ? "Width" : "Height") + " must be a whole number of pixels above 0", mtError, {mbOK}, 0);
  }
}

namespace {

// Moves the chosen line of the list up or down.
class TTabOrderMover : public TObject {
public:
  explicit TTabOrderMover(TListBox* list) : list_(list) {}
  void Up(TObject*) { Move(-1); }
  void Down(TObject*) { Move(1); }

private:
  void Move(int by) {
    const int at = list_->GetItemIndex();
    const int to = at + by;
    if (at < 0 || to < 0 || to >= list_->GetItems()->GetCount()) return;
    list_->GetItems()->Move(at, to);
    // The choice follows the moved line, so repeated clicks carry the same name further.
    list_->SetItemIndex(to);
  }
  TListBox* list_;
};

}  // namespace

// names is replaced only after OK, with the same names in their new order.
bool AskTabOrder(std::vector<std::string>& names) {
  auto form = NewDialog("Edit Tab Order", 290, 250);
  form->SetName("TabOrderDialog");
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetCaption("&Controls listed in tab order:");
  label->SetBounds(8, 8, 200, 16);
  auto* list = new TListBox(form.get());
  list->SetName("TabOrderList");
  list->SetParent(form.get());
  list->SetBounds(8, 26, 190, 180);
  // A label cannot take the focus, so its access key passes it on to the list.
  label->SetFocusControl(list);
  for (const std::string& name : names) list->GetItems()->Add(name);
  if (!names.empty()) list->SetItemIndex(0);
  // The buttons' handlers point at this local, so it has to live until ShowModal has returned.
  TTabOrderMover mover(list);
  int top = 26;
  for (auto [name, caption, click] : {std::tuple{"UpButton", "&Up", &TTabOrderMover::Up},
                                      std::tuple{"DownButton", "&Down", &TTabOrderMover::Down}}) {
    auto* button = new TButton(form.get());
    button->SetName(name);
    button->SetParent(form.get());
    button->SetCaption(caption);
    button->SetBounds(207, top, 75, 25);
    button->OnClick = TNotifyEvent(&mover, click);
    top += 33;
  }
  if (form->ShowModal() != mrOk) return false;
  names.clear();
  for (int i = 0; i < list->GetItems()->GetCount(); ++i) names.push_back(list->GetItems()->Get(i));
  return true;
}

}  // namespace idehost
