// The find and replace dialogs: modeless forms that report through OnFind and OnReplace.
#include "DlgInternal.h"

#include <classes/Published.h>

// Shows a modeless form and reports each button press through an event. The first Execute builds
// the form; closing only hides it, and later calls reuse it after copying the properties into its
// controls. A press goes to ButtonClick, which reads the controls back and picks the action by the
// button's component name, so the names given in Execute must match those looked up elsewhere.
// TReplaceDialog adds its text through its own ReadForm and Replace and shares the rest.
IMPLEMENT_CLASS(TFindDialog) {
  Published<&TFindDialog::GetFindText, &TFindDialog::SetFindText>("FindText");
  Published<&TFindDialog::GetOptions, &TFindDialog::SetOptions>("Options", TFindOptions{frDown});
  Published<&TFindDialog::OnFind>("OnFind");
}
IMPLEMENT_CLASS(TReplaceDialog) {
  Published<&TReplaceDialog::GetReplaceText, &TReplaceDialog::SetReplaceText>("ReplaceText");
  Published<&TReplaceDialog::OnReplace>("OnReplace");
}

using namespace vcl::dialogs;

TFindDialog::TFindDialog(TComponent* owner) : TCommonDialog(owner) {}

// The pointer is cleared before the delete, so that a notification sent while the form is
// destroyed no longer finds it in form_.
TFindDialog::~TFindDialog() {
  TForm* form = form_;
  form_ = nullptr;
  delete form;
}

// If something else frees the form, form_ is reset here and the next Execute builds a new one.
// This relies on the FreeNotification call made in Execute.
void TFindDialog::Notification(TComponent* component, TOperation operation) {
  TCommonDialog::Notification(component, operation);
  if (operation == opRemove && component == form_) form_ = nullptr;
}

// The property is set in any case; the edit follows only if a form has been built, otherwise
// Execute fills it later.
void TFindDialog::SetFindText(const std::string& value) {
  findText_ = value;
  if (form_)
    if (auto* e = dynamic_cast<TEdit*>(form_->FindComponent("FindEdit"))) e->SetText(value);
}

void TReplaceDialog::SetReplaceText(const std::string& value) {
  replaceText_ = value;
  if (form_)
    if (auto* e = dynamic_cast<TEdit*>(form_->FindComponent("ReplaceEdit"))) e->SetText(value);
}

// Returns true as soon as the form is shown, without waiting for the user; the result comes
// through the events.
bool TFindDialog::Execute() {
  if (!form_) {
    bool replace = IsReplace();
    form_ = NewDialogForm(replace ? "Replace" : "Find");
    form_->FreeNotification(this);
    TForm* f = form_;
    f->SetFormStyle(fsStayOnTop);
    f->SetClientWidth(370);
    f->SetClientHeight(replace ? 150 : 100);
    auto* findLabel = AddControl<TLabel>(f, f, "FindLabel", 8, 12, 80, 17);
    findLabel->SetCaption("Fi&nd what:");
    auto* findEdit = AddControl<TEdit>(f, f, "FindEdit", 90, 8, 180, 21);
    findLabel->SetFocusControl(findEdit);
    // The top of the option rows. The second edit moves it from 40 to 70, so the first check box
    // lies at 48 or 78.
    int y = 40;
    if (replace) {
      auto* replaceLabel = AddControl<TLabel>(f, f, "ReplaceLabel", 8, 42, 80, 17);
      replaceLabel->SetCaption("Re&place with:");
      auto* replaceEdit = AddControl<TEdit>(f, f, "ReplaceEdit", 90, 38, 180, 21);
      replaceLabel->SetFocusControl(replaceEdit);
      y = 70;
    }
    auto* whole = AddControl<TCheckBox>(f, f, "WholeWord", 8, y + 8, 160, 17);
    whole->SetCaption("Match &whole word only");
    auto* matchCase = AddControl<TCheckBox>(f, f, "MatchCase", 8, y + 30, 160, 17);
    matchCase->SetCaption("Match &case");
    // The replace form gets no direction group, which is why ReadForm asks whether "Down" exists.
    if (!replace) {
      auto* direction = AddControl<TGroupBox>(f, f, "Direction", 170, y, 100, 50);
      direction->SetCaption("Direction");
      // The form is passed first, so its FindComponent finds the button; the group box is passed
      // second as the parent, so that Up and Down exclude each other.
      auto* up = AddControl<TRadioButton>(f, direction, "Up", 8, 20, 40, 17);
      up->SetCaption("&Up");
      auto* down = AddControl<TRadioButton>(f, direction, "Down", 50, 20, 48, 17);
      down->SetCaption("&Down");
    }
    auto* next = AddButton(f, "FindNext", "&Find Next", 285, 8, mrNone, true, false);
    next->OnClick = TNotifyEvent(this, &TFindDialog::ButtonClick);
    // The top of the next button in the column: Cancel lies at 38 in the find form, and at 98
    // below the two replace buttons.
    int by = 38;
    if (replace) {
      auto* r = AddButton(f, "Replace", "&Replace", 285, by, mrNone, false, false);
      r->OnClick = TNotifyEvent(this, &TFindDialog::ButtonClick);
      auto* all = AddButton(f, "ReplaceAll", "Replace &All", 285, by + 30, mrNone, false, false);
      all->OnClick = TNotifyEvent(this, &TFindDialog::ButtonClick);
      by += 60;
    }
    auto* cancel = AddButton(f, "Cancel", "Cancel", 285, by, mrNone, false, true);
    cancel->OnClick = TNotifyEvent(this, &TFindDialog::ButtonClick);
    f->OnClose = TCloseEvent(this, &TFindDialog::FormClose);
    findEdit->SetTabOrder(0);
  }
  TForm* f = form_;
  // The controls show the properties.
  auto set = [&](const char* name, bool checked, bool hidden, bool disabled) {
    // A name the form doesn't have is passed over, as "Up" and "Down" are in the replace form.
    if (auto* b = dynamic_cast<TButtonControl*>(f->FindComponent(name))) {
      if (auto* cb = dynamic_cast<TCheckBox*>(b)) cb->SetChecked(checked);
      if (auto* rb = dynamic_cast<TRadioButton*>(b)) rb->SetChecked(checked);
      b->SetVisible(!hidden);
      b->SetEnabled(!disabled);
    }
  };
  if (auto* e = dynamic_cast<TEdit*>(f->FindComponent("FindEdit"))) e->SetText(findText_);
  if (auto* r = dynamic_cast<TReplaceDialog*>(this))
    if (auto* e = dynamic_cast<TEdit*>(f->FindComponent("ReplaceEdit"))) e->SetText(r->replaceText_);
  set("WholeWord", options_.Contains(frWholeWord), options_.Contains(frHideWholeWord),
      options_.Contains(frDisableWholeWord));
  set("MatchCase", options_.Contains(frMatchCase), options_.Contains(frHideMatchCase),
      options_.Contains(frDisableMatchCase));
  set("Up", !options_.Contains(frDown), options_.Contains(frHideUpDown), options_.Contains(frDisableUpDown));
  set("Down", options_.Contains(frDown), options_.Contains(frHideUpDown), options_.Contains(frDisableUpDown));
  // The group box is not a button control, so the helper above can't hide it and it is done here.
  if (auto* d = dynamic_cast<TControl*>(f->FindComponent("Direction"))) d->SetVisible(!options_.Contains(frHideUpDown));
  // A negative coordinate leaves the form's placement alone. poDesigned comes first because other
  // position modes would override Left and Top.
  if (position_.x >= 0 && position_.y >= 0) {
    f->SetPosition(poDesigned);
    f->SetLeft(position_.x);
    f->SetTop(position_.y);
  }
  DoShow();
  f->Show();
  f->BringToFront();
  AnnounceModeless(f);
  return true;
}

// The test for visibility keeps DoClose from running again for a form that is already hidden.
void TFindDialog::CloseDialog() {
  if (form_ && form_->GetVisible()) {
    form_->Hide();
    DoClose();
  }
}

// Hiding keeps the form and its controls for the next Execute.
void TFindDialog::FormClose(TObject*, TCloseAction& action) {
  action = caHide;
  DoClose();
}

// Copies the controls into the properties. ButtonClick calls it before acting, so the event
// handlers find the current text and options.
void TFindDialog::ReadForm() {
  if (!form_) return;
  if (auto* e = dynamic_cast<TEdit*>(form_->FindComponent("FindEdit"))) findText_ = e->GetText();
  auto checked = [&](const char* name) {
    if (auto* cb = dynamic_cast<TCheckBox*>(form_->FindComponent(name))) return cb->GetChecked();
    if (auto* rb = dynamic_cast<TRadioButton*>(form_->FindComponent(name))) return rb->GetChecked();
    // A control that doesn't exist counts as not checked.
    return false;
  };
  if (checked("WholeWord")) options_.Include(frWholeWord);
  else options_.Exclude(frWholeWord);
  if (checked("MatchCase")) options_.Include(frMatchCase);
  else options_.Exclude(frMatchCase);
  // Without direction buttons frDown keeps its value; reading them as unchecked would clear it.
  if (form_->FindComponent("Down")) {
    if (checked("Down")) options_.Include(frDown);
    else options_.Exclude(frDown);
  }
}

void TReplaceDialog::ReadForm() {
  TFindDialog::ReadForm();
  if (form_)
    if (auto* e = dynamic_cast<TEdit*>(form_->FindComponent("ReplaceEdit"))) replaceText_ = e->GetText();
}

// Exactly one of frFindNext, frReplace and frReplaceAll is left set, here and in the replace
// dialog's Replace, so a handler can tell from the options which button was pressed.
void TFindDialog::Find() {
  options_.Exclude(frReplace);
  options_.Exclude(frReplaceAll);
  options_.Include(frFindNext);
  if (OnFind) OnFind(this);
}

// The find form has no replace buttons, so there is nothing to do here.
void TFindDialog::Replace(bool) {}

void TReplaceDialog::Replace(bool all) {
  options_.Exclude(frFindNext);
  if (all) {
    options_.Exclude(frReplace);
    options_.Include(frReplaceAll);
  } else {
    options_.Exclude(frReplaceAll);
    options_.Include(frReplace);
  }
  if (OnReplace) OnReplace(this);
}

void TFindDialog::ButtonClick(TObject* sender) {
  auto* button = dynamic_cast<TComponent*>(sender);
  if (!button) return;
  const std::string& name = button->GetName();
  // Read before the name is looked at, so Cancel also keeps what was typed in the properties.
  ReadForm();
  if (name == "FindNext") Find();
  else if (name == "Replace") Replace(false);
  else if (name == "ReplaceAll") Replace(true);
  else if (name == "Cancel") CloseDialog();
}
