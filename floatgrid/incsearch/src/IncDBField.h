// What Brenwickset's data-aware combos do alike with the field they edit and the grid they
// float in: the data-aware list combo and the lookup combo edit a field of a record, the
// search combo the display field of the dataset it navigates.
#pragma once
#include <brenwickset/IncGrids.h>
#include <db/DB.h>
#include <rtl/Exceptions.h>
#include <vcl/StdCtrls.h>

namespace brenwick {

// Runs body with flag set to value and puts the flag's value back, also when an exception
// passes.
template <class Body>
void WithFlag(bool& flag, bool value, Body body) {
  const bool saved = flag;
  flag = value;
  try {
    body();
  } catch (...) {
    flag = saved;
    throw;
  }
  flag = saved;
}

// A combo going away: its field link calls it no more.
void UnhookFieldLink(TFieldDataLink* link);

// Puts the field's dataset into edit and marks the field modified; a dataset that does not
// go into edit aborts.
void EditField(TFieldDataLink* link);

// The field's dataset goes into edit for a text the user changed (textModified set). When it
// refuses, the link's reset puts the field's value back as the combo's own change
// (searchReady set while it does) and the error goes on.
void EditFieldForText(TFieldDataLink* link, bool& textModified, bool& searchReady);

// Writes the combo's text into the field when the record is updated: a blank text with
// clearBlank clears the field; else write does it. An abort (a text that matches nothing)
// is refused silently: the link's reset shows the field's value again. Other errors go on,
// so that Post fails instead of storing the old value.
template <class Write>
void WriteField(TFieldDataLink* link, bool clearBlank, Write write) {
  TField* field = link->GetField();
  if (!field || !link->GetEditing()) return;
  try {
    if (clearBlank) {
      field->Clear();
      return;
    }
    write(field);
  } catch (const EAbort&) {
    link->Reset();
  }
}

// Escape without a list over an unmodified text in a grid hands the key to the grid, which
// leaves the cell, and gives the grid the focus.
void PassEscapeToGrid(TWinControl* combo, bool textModified);

// Runs what leaving the combo writes; when it fails the combo keeps the focus with its text
// selected and the error goes on.
template <class Write>
void WriteOnExit(TCustomEdit* combo, Write write) {
  try {
    write();
  } catch (...) {
    combo->SelectAll();
    if (combo->CanFocus()) combo->SetFocus();
    throw;
  }
}

// A combo's field link and grid parent forget a data source or grid being freed; true when
// the data source was the link's.
bool ForgetRemoved(TComponent* component, TFieldDataLink* link, TIncGridParent* gridParent);

// Once loaded at run time, a combo with a grid and a field to float over attaches to it.
void AttachToGridOnLoad(TComponent* combo, TIncGridParent* gridParent);

}  // namespace brenwick
