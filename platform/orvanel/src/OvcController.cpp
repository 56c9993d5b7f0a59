// The controller's command tables: the usual editing keys, the WordStar control keys and the
// field-to-field keys of a grid.
#include <orvanel/OvcController.h>

#include <classes/Published.h>

#include <win/Input.h>

// Turns a key with its Shift, Ctrl and Alt state into an editing command number. The processor's
// constructor builds three tables and fills them from the Fill functions; its Translate then asks
// the active tables in that order, and the first one that knows the key decides. A table's entries
// are searched in the order they were added.
IMPLEMENT_CLASS(TOvcController) {}

namespace {
const TShiftState kNone{};
const TShiftState kShift{ssShift};
const TShiftState kCtrl{ssCtrl};
const TShiftState kCtrlShift{ssCtrl, ssShift};

// A moving key, and with Shift held the same move extending the selection.
void AddMove(TOvcCommandTable& table, Word key, TShiftState shift, int command) {
  table.Add(key, shift, command);
  // The extended form is the same command with the ccExtend bit set, which the editor takes off
  // again. Ctrl+Left gives ccWordLeft, so Ctrl+Shift+Left gives ccWordLeft | ccExtend.
  TShiftState extended = shift;
  extended.Include(ssShift);
  table.Add(key, extended, command | ccExtend);
}

void FillDefault(TOvcCommandTable& t) {
  AddMove(t, VK_LEFT, kNone, ccLeft);
  AddMove(t, VK_RIGHT, kNone, ccRight);
  AddMove(t, VK_UP, kNone, ccUp);
  AddMove(t, VK_DOWN, kNone, ccDown);
  AddMove(t, VK_LEFT, kCtrl, ccWordLeft);
  AddMove(t, VK_RIGHT, kCtrl, ccWordRight);
  AddMove(t, VK_HOME, kNone, ccHome);
  AddMove(t, VK_END, kNone, ccEnd);
  AddMove(t, VK_PRIOR, kNone, ccPrevPage);
  AddMove(t, VK_NEXT, kNone, ccNextPage);
  AddMove(t, VK_HOME, kCtrl, ccTopOfText);
  AddMove(t, VK_END, kCtrl, ccEndOfText);
  // Added without a Shift form: scrolling moves the view and leaves the caret, so no selection
  // could grow.
  t.Add(VK_UP, kCtrl, ccScrollUp);
  t.Add(VK_DOWN, kCtrl, ccScrollDown);
  t.Add(VK_BACK, kNone, ccBack);
  t.Add(VK_BACK, kShift, ccBack);
  t.Add(VK_DELETE, kNone, ccDel);
  t.Add(VK_BACK, kCtrl, ccDelWord);
  t.Add(VK_INSERT, kNone, ccIns);
  t.Add(VK_RETURN, kNone, ccNewLine);
  t.Add(VK_TAB, kNone, ccTab);
  t.Add('C', kCtrl, ccCopy);
  t.Add(VK_INSERT, kCtrl, ccCopy);
  t.Add('X', kCtrl, ccCut);
  t.Add(VK_DELETE, kShift, ccCut);
  t.Add('V', kCtrl, ccPaste);
  t.Add(VK_INSERT, kShift, ccPaste);
  t.Add('A', kCtrl, ccSelectAll);
}

// Ctrl+A, C, V and X also stand in the default table with other meanings. While both are active
// the default table answers first, so Ctrl+X cuts and does not move down.
void FillWordStar(TOvcCommandTable& t) {
  t.Add('S', kCtrl, ccLeft);
  t.Add('D', kCtrl, ccRight);
  t.Add('E', kCtrl, ccUp);
  t.Add('X', kCtrl, ccDown);
  t.Add('A', kCtrl, ccWordLeft);
  t.Add('F', kCtrl, ccWordRight);
  t.Add('R', kCtrl, ccPrevPage);
  t.Add('C', kCtrl, ccNextPage);
  t.Add('W', kCtrl, ccScrollUp);
  t.Add('Z', kCtrl, ccScrollDown);
  t.Add('G', kCtrl, ccDel);
  t.Add('H', kCtrl, ccBack);
  t.Add('T', kCtrl, ccDelWord);
  t.Add('V', kCtrl, ccIns);
  t.Add('M', kCtrl, ccNewLine);
}

void FillGrid(TOvcCommandTable& t) {
  t.Add(VK_TAB, kCtrl, ccNextField);
  t.Add(VK_TAB, kCtrlShift, ccPrevField);
}
}  // namespace

void TOvcCommandTable::Add(Word key, TShiftState shift, int command) { entries_.push_back({key, shift, command}); }

int TOvcCommandTable::Translate(Word key, TShiftState shift) const {
  // Keeps just the three modifier keys, so a held mouse button does not spoil the exact comparison
  // below: {ssCtrl, ssLeft} is looked up as {ssCtrl}.
  TShiftState mods;
  for (TShiftStateItem s : {ssShift, ssCtrl, ssAlt})
    if (shift.Contains(s)) mods.Include(s);
  for (const TOvcCommandEntry& e : entries_)
    if (e.Key == key && e.Shift == mods) return e.Command;
  return ccNone;
}

TOvcCommandProcessor::TOvcCommandProcessor() {
  tables_.push_back(std::make_unique<TOvcCommandTable>("Default", true));
  tables_.push_back(std::make_unique<TOvcCommandTable>("WordStar", false));
  tables_.push_back(std::make_unique<TOvcCommandTable>("Grid", false));
  // The indexes rely on the order of the push_back calls above.
  FillDefault(*tables_[0]);
  FillWordStar(*tables_[1]);
  FillGrid(*tables_[2]);
}

TOvcCommandTable* TOvcCommandProcessor::GetTable(int index) const {
  return index >= 0 && index < GetCount() ? tables_[index].get() : nullptr;
}

TOvcCommandTable* TOvcCommandProcessor::GetTable(const std::string& name) const {
  for (const auto& t : tables_)
    if (t->GetTableName() == name) return t.get();
  return nullptr;
}

int TOvcCommandProcessor::Translate(Word key, TShiftState shift) const {
  for (const auto& t : tables_)
    if (t->GetIsActive())
      if (int command = t->Translate(key, shift); command != ccNone) return command;
  return ccNone;
}

TOvcController::TOvcController(TComponent* owner) : TComponent(owner) {}
