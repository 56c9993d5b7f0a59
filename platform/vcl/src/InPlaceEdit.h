// The in-place caption editor shared by the list view and the tree view: a TEdit laid over the
// item, ended by Enter (keeping the text), Escape (dropping it) or by losing the focus.
#pragma once
#include <vcl/Controls.h>
#include <vcl/StdCtrls.h>
#include <win/Messages.h>

#include <string>

namespace vcl::inplace {

// Creates the editor over bounds in owner, holding text all selected, focused when it can be.
// An editor parked by an earlier edit (oldEditor) is freed first.
inline void Start(TWinControl* owner, TEdit*& editor, TEdit*& oldEditor, const TRect& bounds,
                  const std::string& text, TKeyEvent keyDown, TNotifyEvent exit) {
  delete oldEditor;
  oldEditor = nullptr;
  editor = new TEdit(nullptr);
  editor->SetParent(owner);
  editor->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
  editor->SetText(text);
  editor->OnKeyDown = keyDown;
  editor->OnExit = exit;
  editor->SelectAll();
  if (editor->CanFocus()) editor->SetFocus();
}

// For the editor's key handler: true (the key eaten) for Enter and Escape, which end the edit;
// cancel tells which.
inline bool EndKey(Word& key, bool& cancel) {
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  cancel = key == VK_ESCAPE;
  key = 0;
  return true;
}

// Takes the editor out of use and returns its text. The editor may be running one of its own
// events: it is hidden now and parked in oldEditor, to be freed at the next edit or with the
// owner; the focus it had goes back to the owner.
inline std::string Detach(TWinControl* owner, TEdit*& editor, TEdit*& oldEditor) {
  std::string text = editor->GetText();
  TEdit* e = editor;
  editor = nullptr;
  e->OnExit = nullptr;
  e->OnKeyDown = nullptr;
  if (owner->CanFocus() && e->Focused()) owner->SetFocus();
  e->SetVisible(false);
  delete oldEditor;
  oldEditor = e;
  return text;
}

// Ends the edit of the item in `editing`: the editor is detached (Detach); unless cancelled,
// `accept` gets the item and the text (the owner's OnEdited may change the text before the
// item takes it), and the owner repaints. `ending` keeps out the nested call that the
// editor's exit makes while it goes.
template <class Item, class Accept>
void Finish(TWinControl* owner, TEdit*& editor, TEdit*& oldEditor, bool& ending, Item*& editing, bool cancel,
            Accept accept) {
  if (!editor || ending) return;
  ending = true;
  Item* item = editing;
  editing = nullptr;
  std::string text = Detach(owner, editor, oldEditor);
  if (item && !cancel) accept(item, text);
  ending = false;
  owner->Invalidate();
}

}  // namespace vcl::inplace
