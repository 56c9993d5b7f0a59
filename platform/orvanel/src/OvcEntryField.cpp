// The entry field: a one-line edit whose stored text keeps the modified flag.
#include <orvanel/OvcEntryField.h>

#include <classes/Published.h>

#include <win/CtlMessages.h>

#include <algorithm>

// Adjusts text and selection of a one-line edit from program code. The text setter preserves the
// user-edit state; the selection setter bounds positions.
IMPLEMENT_CLASS(TOvcBaseEntryField) {}
IMPLEMENT_CLASS(TOvcSimpleField) {}

TOvcBaseEntryField::TOvcBaseEntryField(TComponent* owner) : TCustomEdit(owner) {}

void TOvcBaseEntryField::SetEditString(const std::string& value) {
  bool modified = GetModified();
  SetText(value);
  SetModified(modified);
}

// With text "abcd", a call with 2 and 9 selects from 2 for length 2.
void TOvcBaseEntryField::SetSelection(int start, int end) {
  int length = static_cast<int>(GetText().size());
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  SetSelStart(start);
  SetSelLength(end - start);
}
