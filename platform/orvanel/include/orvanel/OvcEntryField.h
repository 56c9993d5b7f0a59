// The editor pack's entry fields, as far as their users here need them: a one-line field
// with its edit text, a selection and a modified flag.
#pragma once
#include <vcl/StdCtrls.h>

#include <string>

class TOvcBaseEntryField : public TCustomEdit {
  DECLARE_CLASS(TOvcBaseEntryField, TCustomEdit)
public:
  explicit TOvcBaseEntryField(TComponent* owner);

  // The text as it is being edited. Storing it keeps the modified flag as it was.
  std::string GetEditString() { return GetText(); }
  void SetEditString(const std::string& value);
  // Selects the characters from start up to end (0-based, end exclusive).
  void SetSelection(int start, int end);
};

class TOvcSimpleField : public TOvcBaseEntryField {
  DECLARE_CLASS(TOvcSimpleField, TOvcBaseEntryField)
public:
  explicit TOvcSimpleField(TComponent* owner) : TOvcBaseEntryField(owner) {}
};
