// The spell-check component over the editor pack's controls, and the add-in's variant.
#include <spell/OvcSpellDlg.h>

#include <classes/Published.h>

#include <spell/EditAdapters.h>

#include <orvanel/OvcEditor.h>
#include <orvanel/OvcEntryField.h>
#include <orvanel/OvcNotebook.h>

// Extends the spell checker to the editor pack's editors and entry fields, and gives a second
// component a dialog of its own. TOvcSpellDlg tests a control for the pack's two types first and
// hands whatever else it gets to TSpellDlg. Its SpellCheck notes the selection, runs CheckBuffer
// over the matching adapter and puts the selection back, unless the control was freed while the
// loop waited.
IMPLEMENT_CLASS(TOvcSpellDlg) {}
IMPLEMENT_CLASS(LodrinDlg) {}

void TOvcSpellDlg::BringControlToFront(TControl* control) {
  // The pack's notebook pages first (by caption), then the class library's notebooks.
  for (TWinControl* parent = control ? control->GetParent() : nullptr; parent; parent = parent->GetParent()) {
    if (auto* page = dynamic_cast<TOvcNotebookPage*>(parent))
      if (auto* book = dynamic_cast<TOvcNotebook*>(page->GetParent())) book->SetActivePage(page->GetCaption());
    if (parent->GetVisible()) break;
  }
  TSpellDlg::BringControlToFront(control);
}

std::unique_ptr<TAbsBuffer> TOvcSpellDlg::MakeBuffer(TControl* control) {
  if (auto* editor = dynamic_cast<TOvcCustomEditor*>(control)) return std::make_unique<TOrvanelEditor>(editor);
  if (auto* field = dynamic_cast<TOvcBaseEntryField*>(control)) return std::make_unique<TOrvanelField>(field);
  return TSpellDlg::MakeBuffer(control);
}

bool TOvcSpellDlg::IsCheckable(TComponent* component) {
  return dynamic_cast<TOvcCustomEditor*>(component) || dynamic_cast<TOvcBaseEntryField*>(component) ||
         TSpellDlg::IsCheckable(component);
}

void TOvcSpellDlg::EndCheckAll() {
  if (GetDialog() && GetDialog()->GetVisible()) GetDialog()->Hide();
}

int TOvcSpellDlg::SpellCheck(TControl* control) {
  if (auto* editor = dynamic_cast<TOvcCustomEditor*>(control)) {
    int l1, c1, l2, c2;
    editor->GetSelection(l1, c1, l2, c2);
    const bool hide = editor->GetHideSelection();
    // The focus is in the dialog while a word is in question, so the editor must keep showing its
    // selection without focus.
    editor->SetHideSelection(false);
    int result;
    {
      TOrvanelEditor buffer(editor);
      result = CheckBuffer(&buffer);
    }
    // After a check the pointer may be dead; ControlGone has to be asked before the editor is
    // touched.
    if (!ControlGone()) {
      editor->SetSelection(l1, c1, l2, c2);
      editor->SetHideSelection(hide);
    }
    return result;
  }
  if (auto* field = dynamic_cast<TOvcBaseEntryField*>(control)) {
    const int start = field->GetSelStart(), length = field->GetSelLength();
    int result;
    {
      TOrvanelField buffer(field);
      result = CheckBuffer(&buffer);
    }
    if (!ControlGone()) {
      field->SetSelStart(start);
      field->SetSelLength(length);
    }
    return result;
  }
  return TSpellDlg::SpellCheck(control);
}

LodrinDlg::LodrinDlg(TComponent* owner) : TSpellDlg(owner) {
  SetAutoSuggest(false);
  SetUserDictionary(".\\USERDCT.TXT");
}

void LodrinDlg::SetDialogType(TDialogTypes style) {
  (void)style;
  if (GetComponentState().Contains(csDesigning)) return;
  // Each style value gives the same form here, and the old dialog is freed by ReplaceDialog.
  ReplaceDialog(new TLodrinDlg(GetOwner() ? GetOwner() : Application));
  SetUpDialog();
}

// Captions, font and accent panel stay as the form has them; only the glyphs and the suggestion
// count follow the component.
void LodrinDlg::SetUpDialog() {
  if (!GetShowGlyphs()) GetDialog()->RemoveGlyphs();
  GetDialog()->SetSuggestionCount(GetSuggestions());
}
