// The incremental-search edit: searching as the user types, completion with the tail
// selected, focus periods, and opening and closing a descendant's list.
#include <brenwickset/IncBase.h>

#include <classes/Published.h>
#include <classes/TypInfo.h>
#include <gdi/Color.h>
#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <win/Windows.h>

using brenwickset::AsciiLower;
using brenwickset::AsciiUpper;

IMPLEMENT_CLASS(TCustomBrenwick) {}

BEGIN_MESSAGE_MAP(TCustomBrenwick)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(WM_PASTE, TMessage, WMPaste)
END_MESSAGE_MAP

TCustomBrenwick::TCustomBrenwick(TComponent* owner) : TFloatingEdit(owner) {}

TCustomBrenwick::~TCustomBrenwick() = default;

// ---- Properties ------------------------------------------------------------------------------
void TCustomBrenwick::SetShowComboButton(TShowComboButton value) {
  showComboButton_ = value;
  Invalidate();
}

// The state counts as empty when nothing but csFreeNotification is in it, so a control that other
// components watch still searches, while one being loaded, designed or destroyed does not.
bool TCustomBrenwick::StateEmpty() const {
  TComponentState state = GetComponentState();
  state.Exclude(csFreeNotification);
  return state.Empty();
}

// The guard holds searchReady_ off while the text is set, so Change does not take the new text for
// typing and start a search.
void TCustomBrenwick::SetTextQuiet(const std::string& text) {
  TSearchGuard guard(searchReady_);
  SetText(text);
}

// ---- Searching -------------------------------------------------------------------------------
bool TCustomBrenwick::CompareSearchText(const std::string& searchText, const std::string& foundText,
                                        bool caseSensitive, bool wholeMatch, int& count) {
  // count gets the number of equal leading characters, and the search text must be used up by it.
  // "sm" against "Smith" gives 2 and matches, unless wholeMatch asks for all 5; "smy" stops at 2
  // of 3 and fails.
  std::size_t n = std::min(searchText.size(), foundText.size());
  std::size_t i = 0;
  for (; i < n; ++i) {
    char a = searchText[i], b = foundText[i];
    if (!caseSensitive) {
      a = AsciiUpper(a);
      b = AsciiUpper(b);
    }
    if (a != b) break;
  }
  count = int(i);
  if (count == 0 || count != int(searchText.size())) return false;
  return !wholeMatch || count == int(foundText.size());
}

bool TCustomBrenwick::CompareAndHighlight() {
  int count = 0;
  if (!CompareSearchText(searchText_, foundText_, false, false, count)) return false;
  SetText(foundText_);
  int len = int(foundText_.size());
  // The selection is made backwards, from the end to the last typed character: with "Smith" found
  // for "Sm" it starts at 5 and gets length 2 - 5 = -3. "ith" is selected, and the next key
  // replaces it.
  SetSelStart(len);
  SetSelLength(count - len);
  if (HandleAllocated()) SendMessage(GetHandle(), EM_SCROLLCARET, 0, 0);
  return true;
}

void TCustomBrenwick::TextChanged() { TCustomEdit::Change(); }

void TCustomBrenwick::Change() {
  if (StateEmpty()) {
    // searchReady_ is off while the combo sets its own text, so what gets past here is a change
    // from outside the search, such as a paste. Whichever it was, lastText_ follows the text.
    if (searchReady_) {
      TSearchGuard guard(searchReady_);
      ReSyncGridLow(false);
      TextChanged();
    }
    lastText_ = GetText();
  }
}

void TCustomBrenwick::ReSyncGrid(bool full) {
  if (!searchReady_) return;
  TSearchGuard guard(searchReady_);
  ReSyncGridLow(full);
}

void TCustomBrenwick::ReSyncGridLow(bool full) {
  searchText_ = GetText();
  DoSearch(style_ == csIncSearch || full);
  int count = 0;
  found_ = CompareSearchText(searchText_, foundText_, false, true, count);
  // In csIncSearch the text has to be that of a record: "Smi" with "Smith" found is no whole
  // match, so the text becomes "Smith", all selected. A full resync leaves the text as it is.
  if (!found_ && style_ == csIncSearch && !foundText_.empty() && !full) {
    SetFound(true);
    SetText(foundText_);
    SelectAll();
  }
}

// ---- Keys ------------------------------------------------------------------------------------
void TCustomBrenwick::KeyDown(Word& key, TShiftState shift) {
  TCustomEdit::KeyDown(key, shift);
  switch (key) {
    case VK_BACK:
    case VK_INSERT:
      if (style_ == csIncSearch) key = 0;
      break;
    case VK_TAB:
      if (HandTabToGrid()) {
        key = 0;
        return;
      }
      break;
    case VK_DELETE:
      if (style_ == csIncSearch) {
        // In csIncSearch Delete passes just when it empties the whole text and a blank is allowed;
        // a part removed would leave a text that no search produced.
        int len = GetTextLen();
        bool whole = GetSelStart() == 0 && GetSelLength() == len;
        if (!(GetCanBeBlank() && whole)) key = 0;
      }
      break;
    default:
      break;
  }
  if (key && !CanModify()) key = 0;
}

void TCustomBrenwick::KeyPress(char& key) {
  TCustomEdit::KeyPress(key);
  TWinControl* list = DropDownList();
  bool listShown = list && list->GetVisible();
  switch (key) {
    case '\r':
      if (listShown) {
        CloseUp();
      } else if (TCustomForm* form = GetParentForm(this)) {
        // Without a form there is no default button to reach.
        form->Perform(CM_DIALOGKEY, VK_RETURN, 0);
      }
      key = 0;
      return;
    case '\t':
      key = 0;
      return;
    case 27:
      if (listShown) {
        CloseUp();
      } else {
        UndoChanges();
        SelectAll();
      }
      key = 0;
      return;
    default:
      break;
  }
  // Read as unsigned, so that characters from 128 up, negative in a signed char, are not dropped
  // as control characters.
  Byte k = Byte(key);
  if (k != 8 && k < 32) return;
  if (!CanModify()) {
    key = 0;
    return;
  }
  if (!searchReady_) return;

  if (k == 8) {
    if (style_ == csIncSearchEdit) return;
    int start = GetSelStart();
    if (start > 0) {
      // One step left of the caret, and everything after it is replaced below: with "Sm" typed and
      // "Smith" shown, start goes from 2 to 1, so 4 characters go and the search text is "S".
      SetSelStart(start - 1);
    } else if (GetCanBeBlank()) {
      TextChanged();
      return;
    } else {
      SetSelStart(0);
    }
  }

  std::string text = GetText();
  int start = GetSelStart();
  int replaced;
  if (style_ == csIncSearch) {
    // With the caret at the start the whole text counts as selected, so the typed character begins
    // a new search: "j" over "Smith" searches for "j".
    if (start == 0) {
      SetSelStart(int(text.size()));
      SetSelLength(-int(text.size()));
      start = GetSelStart();
    }
    replaced = int(text.size()) - start;
  } else {
    replaced = GetSelLength();
  }

  TSearchGuard guard(searchReady_);
  std::string search = text;
  // The clamps keep start and length inside the string; erase throws when its position lies past
  // the end.
  start = std::clamp(start, 0, int(search.size()));
  search.erase(std::size_t(start), std::size_t(std::clamp(replaced, 0, int(search.size()) - start)));
  if (k != 8) search.insert(std::size_t(start), 1, key);
  if (GetCharCase() == ecUpperCase)
    for (char& c : search) c = AsciiUpper(c);
  else if (GetCharCase() == ecLowerCase)
    for (char& c : search) c = AsciiLower(c);
  searchText_ = search;

  if (GetMaxLength() != 0 && int(searchText_.size()) > GetMaxLength()) {
    key = 0;
    return;
  }
  DoSearch(true);
  if (GetAutoDropDown() == adChanged) DropDown(dsChanged);
  found_ = CompareAndHighlight();
  if (found_ || style_ == csIncSearch) {
    // A match has already put its text in the edit, and csIncSearch refuses a character that leads
    // nowhere; in both cases the edit must not insert the key.
    key = 0;
    if (found_) {
      TextChanged();
    } else {
      found_ = true;
      // The text shown is unchanged, so it is searched again to bring back the record that the
      // refused search may have left.
      searchText_ = GetText();
      DoSearch(true);
    }
  } else if (ParentGrid()) {
    TextChanged();
  }
}

// ---- Focus period ----------------------------------------------------------------------------
void TCustomBrenwick::InitCombo() {
  // entryText_ is what UndoChanges puts back on Escape. searchReady_ must be set before CMEnter
  // resyncs, since ReSyncGrid returns at once without it.
  entryText_ = GetText();
  searchReady_ = true;
  found_ = true;
  searchText_ = GetText();
  foundText_.clear();
}

void TCustomBrenwick::UndoChanges() { SetText(entryText_); }

void TCustomBrenwick::CMEnter(TMessage& message) {
  InitCombo();
  ReSyncGrid(true);
  if (GetAutoDropDown() == adFocused) DropDown(dsFocused);
  if (GetAutoSelect()) SelectAll();
  // Setting the property to its own value changes nothing, but has the control redrawn now that it
  // has the focus.
  SetShowComboButton(showComboButton_);
  INHERITED_MESSAGE(message);
}

void TCustomBrenwick::CMExit(TMessage& message) {
  if (showComboButton_ == scFocused) {
    // Repaint draws at once, while the value still says scNever, so the button is left out;
    // Invalidate would draw later, after scFocused is back.
    showComboButton_ = scNever;
    Repaint();
    showComboButton_ = scFocused;
  }
  INHERITED_MESSAGE(message);
  if (!HideInGrid()) Invalidate();
}

void TCustomBrenwick::WMPaste(TMessage& message) {
  searchText_.clear();
  DefaultHandler(message);
}

void TCustomBrenwick::Loaded() {
  TCustomEdit::Loaded();
  if (!StateEmpty()) SetText(GetName());
}

// ---- The list --------------------------------------------------------------------------------
void TCustomBrenwick::DoDropDown(TDropDownState state) {
  TWinControl* list = DropDownList();
  TDropDownOptions* options = DropDownListOptions();
  if (!list || !options || list->GetVisible()) return;
  // Size first, then place: a list that sizes itself when its window is made gets that window
  // before its size is read below.
  list->HandleNeeded();
  options->InitDropDownList();
  ShowDropDown(list, options->GetAlignHorizontally(), options->GetAlignVertically());
  if (CanFocus()) SetFocus();
}

void TCustomBrenwick::DoCloseUp() {
  TWinControl* list = DropDownList();
  if (list && list->GetVisible()) list->SetVisible(false);
  dropDownRows_ = 0;
}

// ---- Drop-down options -----------------------------------------------------------------------
IMPLEMENT_CLASS(TDropDownOptions) {
  Published<&TDropDownOptions::GetAlignHorizontally, &TDropDownOptions::SetAlignHorizontally>("AlignHorizontally", daLeft);
  Published<&TDropDownOptions::GetAlignVertically, &TDropDownOptions::SetAlignVertically>("AlignVertically", daBottom);
  Published<&TDropDownOptions::GetColor, &TDropDownOptions::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TDropDownOptions::GetMaxRows, &TDropDownOptions::SetMaxRows>("MaxRows", 7);
  Published<&TDropDownOptions::GetCtl3D, &TDropDownOptions::SetCtl3D>("Ctl3D", true);
  Published<&TDropDownOptions::GetCursor, &TDropDownOptions::SetCursor>("Cursor", crDefault).Type(TypeInfo_TCursor());
  Published<&TDropDownOptions::GetFont, &TDropDownOptions::SetFont>("Font").Stored<&TDropDownOptions::IsFontStored>();
  Published<&TDropDownOptions::GetParentColor, &TDropDownOptions::SetParentColor>("ParentColor", false);
  Published<&TDropDownOptions::GetParentCtl3D, &TDropDownOptions::SetParentCtl3D>("ParentCtl3D", true);
  Published<&TDropDownOptions::GetParentFont, &TDropDownOptions::SetParentFont>("ParentFont", true);
  Published<&TDropDownOptions::GetWidth, &TDropDownOptions::SetWidth>("Width", 0);
}

TDropDownOptions::TDropDownOptions(TCustomBrenwick* owner) : TDropDownLook(owner, clWindow), combo_(owner) {
  font_ = new TFont;
  font_->OnChange = {this, &TDropDownOptions::FontChanged};
}

TDropDownOptions::~TDropDownOptions() { delete font_; }

void TDropDownOptions::TakeEditFont() { font_->Assign(combo_->GetFont()); }

void TDropDownOptions::SetFont(TFont* value) {
  font_->Assign(value);
  if (TWinControl* list = combo_ ? combo_->DropDownList() : nullptr) list->SetFont(font_);
}

void TDropDownOptions::SetWidth(int value) {
  width_ = value;
  SetListWidth();
}

// 0 keeps the list's own width and calculates one just when it is still 0; -1 calculates it on
// each call; another value, such as 200, is taken as it stands.
void TDropDownOptions::SetListWidth() {
  TWinControl* list = combo_ ? combo_->DropDownList() : nullptr;
  if (!list) return;
  if (width_ == 0) {
    if (list->GetWidth() == 0) list->SetWidth(combo_->CalculateListWidth());
  } else if (width_ == -1) {
    list->SetWidth(combo_->CalculateListWidth());
  } else {
    list->SetWidth(width_);
  }
}

void TDropDownOptions::InitDropDownList() {
  TWinControl* list = combo_ ? combo_->DropDownList() : nullptr;
  if (!list) return;
  list->SetColor(GetColor());
  list->SetCtl3D(ctl3D_);
  list->SetCursor(GetCursor());
  list->SetFont(font_);
  // Setting a colour, 3-D look or font on a control turns off its matching Parent property, so the
  // parent flags come after the values.
  ApplyParentFlags();
  SetListWidth();
}
