// TCustomMaskEdit: an edit whose text follows an edit mask. The window always holds the edit
// text (every position of the mask, blanks where nothing was typed, the literals); keys are
// taken over so that typing overwrites one position at a time and the cursor skips literals.
#include <vcl/Mask.h>

#include <classes/Published.h>
#include <rtl/Strings.h>
#include <win/CtlMessages.h>
#include <win/Input.h>
#include <win/System.h>
#include <win/Window.h>

#include <algorithm>

// Keeps the window text and the mask in step: Parse turns the mask into positions_, one entry per
// character of the window, so an index means the same in both. Key, paste and cut handlers build a
// changed copy of the text and hand it to StoreText, which writes it, marks the edit modified and
// places the cursor. GetText and SetText convert between the window text and the value with
// RemoveEditFormat and AddEditFormat. CMEnter remembers the text on entry, Reset restores it, and
// CMExit validates it before the inherited exit handling runs.
IMPLEMENT_CLASS(TCustomMaskEdit) {}
IMPLEMENT_CLASS(TMaskEdit) {
  Published<&TMaskEdit::GetAutoSelect, &TMaskEdit::SetAutoSelect>("AutoSelect", true);
  Published<&TMaskEdit::GetAutoSize, &TMaskEdit::SetAutoSize>("AutoSize", true);
  Published<&TMaskEdit::GetBorderStyle, &TMaskEdit::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TMaskEdit::GetCharCase, &TMaskEdit::SetCharCase>("CharCase", ecNormal);
  Published<&TMaskEdit::GetColor, &TMaskEdit::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TMaskEdit::GetEditMask, &TMaskEdit::SetEditMask>("EditMask");
  Published<&TMaskEdit::GetFont, &TMaskEdit::SetFont>("Font");
  Published<&TMaskEdit::GetMaxLength, &TMaskEdit::SetMaxLength>("MaxLength", 0);
  Published<&TMaskEdit::GetParentFont, &TMaskEdit::SetParentFont>("ParentFont", true);
  Published<&TMaskEdit::GetPasswordChar, &TMaskEdit::SetPasswordChar>("PasswordChar", char(0));
  Published<&TMaskEdit::GetReadOnly, &TMaskEdit::SetReadOnly>("ReadOnly", false);
  Published<&TMaskEdit::GetTabOrder, &TMaskEdit::SetTabOrder>("TabOrder");
  Published<&TMaskEdit::GetTabStop, &TMaskEdit::SetTabStop>("TabStop", true);
  Published<&TMaskEdit::GetText, &TMaskEdit::SetText>("Text");
  Published<&TMaskEdit::OnChange>("OnChange");
  Published<&TMaskEdit::OnEnter>("OnEnter");
  Published<&TMaskEdit::OnExit>("OnExit");
  Published<&TMaskEdit::OnKeyDown>("OnKeyDown");
  Published<&TMaskEdit::OnKeyPress>("OnKeyPress");
}

// Paste and cut are taken over because the plain edit would insert or remove characters and so
// shift the text against positions_.
BEGIN_MESSAGE_MAP(TCustomMaskEdit)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(CM_WANTSPECIALKEY, TWMKey, CMWantSpecialKey)
  MESSAGE_HANDLER(WM_LBUTTONUP, TWMMouse, WMLButtonUp)
  MESSAGE_HANDLER(WM_PASTE, TMessage, WMPaste)
  MESSAGE_HANDLER(WM_CUT, TMessage, WMCut)
END_MESSAGE_MAP

static const char* const kMaskEditError = "Invalid input value.  Use escape key to abandon changes";

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

// ---- The mask -------------------------------------------------------------------------------
void TCustomMaskEdit::Parse() {
  // Directives, separators and fields take no place in the window, so they get no entry. "(000)
  // 00" gives 8 positions with inputs at 1, 2, 3, 6 and 7. Mask offsets are one-based here,
  // positions_ is zero-based.
  positions_.clear();
  for (int i = 1; i <= int(editMask_.size()); ++i) {
    TMaskCharType type = MaskGetCharType(editMask_, i);
    if (type != mcLiteral && type != mcIntlLiteral && type != mcMask && type != mcMaskOpt) continue;
    Position p;
    p.type = type;
    p.maskChar = editMask_[std::size_t(i - 1)];
    // An input position keeps literal 0, which WMPaste relies on to tell the two kinds apart.
    p.literal = (type == mcLiteral || type == mcIntlLiteral) ? MaskIntlLiteralToChar(p.maskChar) : 0;
    TMaskDirectives d = MaskGetCurrentDirectives(editMask_, i);
    p.caseMode = d.Contains(mdUpperCase) ? 1 : d.Contains(mdLowerCase) ? 2 : 0;
    positions_.push_back(p);
  }
  maxChars_ = int(positions_.size());
  blank_ = MaskGetMaskBlank(editMask_);
  save_ = MaskGetMaskSave(editMask_);
  // Offset 1 is enough: the reverse directive is found wherever it stands in the mask.
  reverse_ = MaskGetCurrentDirectives(editMask_, 1).Contains(mdReverseDir);
}

bool TCustomMaskEdit::IsInput(int pos) const {
  return pos >= 0 && pos < maxChars_ &&
         (positions_[std::size_t(pos)].type == mcMask || positions_[std::size_t(pos)].type == mcMaskOpt);
}

// The search includes pos itself and answers maxChars_, the place after the last position, when no
// input follows.
int TCustomMaskEdit::NextInput(int pos) const {
  for (pos = std::max(0, pos); pos < maxChars_; ++pos)
    if (IsInput(pos)) return pos;
  return maxChars_;
}

// The search starts before pos, unlike NextInput, and answers -1 when no input precedes it.
int TCustomMaskEdit::PrevInput(int pos) const {
  for (--pos; pos >= 0; --pos)
    if (IsInput(pos)) return pos;
  return -1;
}

// Gives the character to store at pos, after case conversion, or 0 when the position is a literal
// or refuses ch. Under an upper-case directive 'L' turns 'x' into 'X' and refuses '5'.
char TCustomMaskEdit::FitChar(int pos, char ch) const {
  if (!IsInput(pos)) return 0;
  const Position& p = positions_[std::size_t(pos)];
  std::string s(1, ch);
  if (p.caseMode == 1) ch = AnsiUpperCase(s)[0];
  else if (p.caseMode == 2) ch = AnsiLowerCase(s)[0];
  unsigned char u = static_cast<unsigned char>(ch);
  // A character counts as a letter when its two cases differ, so accented letters of the locale
  // pass too.
  bool letter = AnsiUpperCase(s) != AnsiLowerCase(s);
  bool digit = ch >= '0' && ch <= '9';
  // A space typed at an optional position clears it. 'c' is left out because there a space is a
  // valid character of its own.
  if (ch == ' ' && p.type == mcMaskOpt && p.maskChar != 'c') return blank_;
  switch (p.maskChar) {
    case 'L': case 'l': return letter ? ch : 0;
    case 'A': case 'a': return (letter || digit) ? ch : 0;
    case 'C': case 'c': return u >= 0x20 && u != 0x7F ? ch : 0;
    case '0': case '9': return digit ? ch : 0;
    case '#': return (digit || ch == '+' || ch == '-') ? ch : 0;
    default: return 0;
  }
}

// Collects the input positions, trims blanks at the open end and turns inner blanks into spaces,
// so later characters keep their places. With mask "(000) 00" and blank '_', "(12_) 3_" becomes
// "12_3_", then "12_3", then "12 3".
std::string TCustomMaskEdit::RemoveEditFormat(const std::string& value) {
  std::string result;
  for (int i = 0; i < maxChars_; ++i)
    if (IsInput(i)) result += std::size_t(i) < value.size() ? value[std::size_t(i)] : blank_;
  // A reversed mask fills from the right, so its unused positions are at the front.
  if (reverse_) {
    std::size_t first = result.find_first_not_of(blank_);
    result = first == std::string::npos ? std::string() : result.substr(first);
  } else {
    std::size_t last = result.find_last_not_of(blank_);
    result = last == std::string::npos ? std::string() : result.substr(0, last + 1);
  }
  std::replace(result.begin(), result.end(), blank_, ' ');
  return result;
}

// Reverse of RemoveEditFormat: spreads a value without literals over the input positions. With
// active the gaps show blank_, as the window needs; otherwise they are spaces, as in a saved
// value. Surplus characters are dropped.
std::string TCustomMaskEdit::AddEditFormat(const std::string& value, bool active) {
  char blank = active ? blank_ : ' ';
  std::string result(std::size_t(maxChars_), blank);
  auto put = [&](int i, char c) { result[std::size_t(i)] = (active && c == ' ') ? blank_ : c; };
  if (!reverse_) {
    std::size_t v = 0;
    for (int i = 0; i < maxChars_; ++i) {
      if (!IsInput(i)) result[std::size_t(i)] = positions_[std::size_t(i)].literal;
      else if (v < value.size()) put(i, value[v++]);
    }
  } else {
    // Fills from the last position back: "123" in a reversed "(000) 00" gives "(__1) 23".
    std::size_t v = value.size();
    for (int i = maxChars_; i-- > 0;) {
      if (!IsInput(i)) result[std::size_t(i)] = positions_[std::size_t(i)].literal;
      else if (v > 0) put(i, value[--v]);
    }
  }
  return result;
}

// ---- Text -----------------------------------------------------------------------------------
void TCustomMaskEdit::SetEditMask(const std::string& value) {
  if (value == editMask_) return;
  int selStart = 0, selStop = 0;
  if (HandleAllocated()) SelRange(selStart, selStop);
  // The old text must be stripped before Parse replaces positions_, which RemoveEditFormat reads.
  // Going from "(000) 00" to "000-00", "(12_) 3_" becomes "12 3" and then "12_-3_".
  std::string oldText = IsMasked() ? RemoveEditFormat(GetEditText()) : TControl::GetText();
  editMask_ = value;
  Parse();
  TCustomEdit::SetMaxLength(IsMasked() ? maxChars_ : 0);
  if (IsMasked()) TControl::SetText(AddEditFormat(oldText, true));
  else TControl::SetText(oldText);
  if (HandleAllocated() && GetFocus() == handle_) SetCursor(NextInput(selStart));
}

std::string TCustomMaskEdit::GetEditText() { return TControl::GetText(); }

// Takes text that lines up with the positions. Literals come from the mask whatever value holds
// there, and characters past maxChars_ are ignored.
void TCustomMaskEdit::SetEditText(const std::string& value) {
  if (!IsMasked()) {
    TControl::SetText(value);
    return;
  }
  // Every position of the mask: the literals in place, missing positions blank.
  std::string text(std::size_t(maxChars_), blank_);
  for (int i = 0; i < maxChars_; ++i) {
    if (!IsInput(i)) text[std::size_t(i)] = positions_[std::size_t(i)].literal;
    else if (std::size_t(i) < value.size()) text[std::size_t(i)] = value[std::size_t(i)];
  }
  if (text != GetEditText()) {
    TControl::SetText(text);
    CheckCursor();
  }
}

// For "(12_) 3_" the value is "(12 ) 3 " when the mask saves literals and "12 3" when it does not.
// With saved literals an untouched edit therefore still returns its literals and spaces, not an
// empty string.
std::string TCustomMaskEdit::GetText() {
  if (!IsMasked()) return TControl::GetText();
  std::string result = RemoveEditFormat(GetEditText());
  if (save_) result = AddEditFormat(result, false);
  return result;
}

void TCustomMaskEdit::SetText(const std::string& value) {
  if (!IsMasked()) {
    TControl::SetText(value);
    return;
  }
  if (save_) {
    // The value holds the literals: it lines up with the positions.
    std::string text(std::size_t(maxChars_), blank_);
    for (int i = 0; i < maxChars_ && std::size_t(i) < value.size(); ++i) {
      // FitChar answers 0 for literals and unsuitable characters alike; both stay blank here and
      // SetEditText puts the literals in.
      char fit = FitChar(i, value[std::size_t(i)]);
      if (fit) text[std::size_t(i)] = fit;
    }
    SetEditText(text);
  } else {
    SetEditText(AddEditFormat(value, true));
  }
}

// While a mask is set its own length wins over the value asked for.
void TCustomMaskEdit::SetMaxLength(int value) { TCustomEdit::SetMaxLength(IsMasked() ? maxChars_ : value); }

void TCustomMaskEdit::Clear() { SetText(""); }

// ---- Validation -----------------------------------------------------------------------------
bool TCustomMaskEdit::Validate(const std::string& value, int& pos) {
  for (int i = 0; i < maxChars_; ++i) {
    if (!IsInput(i)) continue;
    char c = std::size_t(i) < value.size() ? value[std::size_t(i)] : blank_;
    bool empty = c == blank_;
    bool required = positions_[std::size_t(i)].type == mcMask;
    if ((required && (empty || !FitChar(i, c))) || (!required && !empty && c != ' ' && !FitChar(i, c))) {
      pos = i;
      return false;
    }
  }
  pos = 0;
  return true;
}

void TCustomMaskEdit::ValidateError() {
  MessageBeep(0);
  throw EDBEditError(kMaskEditError);
}

// An unmodified edit is not checked, so a field left as it was can be passed through. On failure
// this does not return: ValidateError throws, and CMExit never reaches its inherited call.
void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked() || !GetModified()) return;
  int pos = 0;
  if (!Validate(GetEditText(), pos)) {
    if (!GetComponentState().Contains(csDesigning) && CanFocus()) {
      // Must be set before SetFocus: it tells CMEnter to keep oldValue_, which would otherwise be
      // replaced by the invalid text that Reset is meant to undo.
      reEnter_ = true;
      SetFocus();
    }
    SetCursor(pos);
    ValidateError();
  }
}

void TCustomMaskEdit::Reset() {
  if (IsMasked() && GetModified()) {
    SetEditText(oldValue_);
    // With the flag cleared, CMWantSpecialKey no longer claims Escape, so the next one gets the
    // inherited handling.
    SetModified(false);
  }
}

bool TCustomMaskEdit::EditCanModify() { return !readOnly_; }

// ---- Cursor ---------------------------------------------------------------------------------
void TCustomMaskEdit::SelRange(int& start, int& stop) {
  DWORD s = 0, e = 0;
  SendMessage(GetHandle(), EM_GETSEL, WPARAM(&s), LPARAM(&e));
  start = int(s);
  stop = int(e);
}

void TCustomMaskEdit::SetCursor(int pos) {
  if (!HandleAllocated()) return;
  pos = std::clamp(pos, 0, maxChars_);
  // Selects the character at pos with the caret on its left, so a selection of length 1 is the
  // normal cursor here. The handlers therefore treat only stop - start > 1 as a selection made by
  // the user.
  if (IsMasked() && pos < maxChars_) SendMessage(handle_, EM_SETSEL, WPARAM(pos + 1), LPARAM(pos));
  else SendMessage(handle_, EM_SETSEL, WPARAM(pos), LPARAM(pos));
}

void TCustomMaskEdit::CheckCursor() {
  if (!HandleAllocated() || !IsMasked()) return;
  int start, stop;
  SelRange(start, stop);
  // Only a bare caret is moved; a selection is left as it is.
  if (start == stop) SetCursor(NextInput(start));
}

// ---- Editing --------------------------------------------------------------------------------
std::string TCustomMaskEdit::BlankRange(std::string text, int start, int stop) const {
  text.resize(std::size_t(maxChars_), blank_);
  for (int i = std::max(0, start); i < stop && i < maxChars_; ++i)
    if (IsInput(i)) text[std::size_t(i)] = blank_;
  return text;
}

void TCustomMaskEdit::StoreText(std::string text, int cursor) {
  text.resize(std::size_t(maxChars_), blank_);
  if (text != GetEditText()) {
    TControl::SetText(text);
    // Setting the text of an edit control clears its modify flag, and ValidateEdit, Reset and
    // CMWantSpecialKey depend on it.
    SendMessage(GetHandle(), EM_SETMODIFY, 1, 0);
  }
  // Done even when the text is unchanged, so retyping the same character still moves on.
  SetCursor(cursor);
}

// Overwrites the next input position from the selection start. In "(000) 00" a '7' typed at 3 is
// stored there and the cursor jumps over ") " to 6. A full mask or an unsuitable character beeps
// and changes nothing.
bool TCustomMaskEdit::InputChar(char ch) {
  int start, stop;
  SelRange(start, stop);
  std::string text = GetEditText();
  int pos = NextInput(start);
  char fit = pos < maxChars_ ? FitChar(pos, ch) : 0;
  if (!fit) {
    MessageBeep(0);
    return false;
  }
  if (stop - start > 1) text = BlankRange(text, start, stop);
  text.resize(std::size_t(maxChars_), blank_);
  text[std::size_t(pos)] = fit;
  StoreText(text, NextInput(pos + 1));
  return true;
}

void TCustomMaskEdit::KeyDown(Word& key, TShiftState shift) {
  // The inherited call comes first so that a handler can set key to 0 and take the key away from
  // the mask.
  TCustomEdit::KeyDown(key, shift);
  if (!IsMasked() || key == 0 || shift.Contains(ssAlt)) return;
  bool shiftDown = GetKeyState(VK_SHIFT) < 0, ctrlDown = GetKeyState(VK_CONTROL) < 0;
  int start, stop;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
      if (shiftDown || ctrlDown) return;  // selecting: as a plain edit
      SelRange(start, stop);
      if (key == VK_LEFT) {
        int p = PrevInput(start);
        SetCursor(p < 0 ? NextInput(0) : p);
      } else {
        SetCursor(NextInput(start + 1));
      }
      // Clearing key keeps the edit from moving the caret a second time.
      key = 0;
      return;
    case VK_UP:
    case VK_DOWN:
      key = 0;
      return;
    case VK_HOME:
    case VK_END:
      if (shiftDown) return;
      SetCursor(key == VK_HOME ? NextInput(0) : maxChars_);
      key = 0;
      return;
    case VK_INSERT:
      if (shiftDown) {
        PasteFromClipboard();
        key = 0;
      }
      return;
    case VK_DELETE:
      if (shiftDown) {
        CutToClipboard();
        key = 0;
        return;
      }
      [[fallthrough]];
    case VK_BACK:
      if (EditCanModify()) {
        SelRange(start, stop);
        std::string text = GetEditText();
        if (stop - start > 1) {
          StoreText(BlankRange(text, start, stop), NextInput(start));
        } else if (key == VK_BACK) {
          // Backspace blanks the input before the cursor, skipping literals: from 6 in "(000) 00"
          // it clears 3 and stays there. Delete clears the position under the cursor.
          int p = PrevInput(start);
          if (p >= 0) StoreText(BlankRange(text, p, p + 1), p);
        } else if (IsInput(start)) {
          StoreText(BlankRange(text, start, start + 1), start);
        }
      }
      key = 0;
      return;
    default:
      return;
  }
}

void TCustomMaskEdit::KeyPress(char& key) {
  TCustomEdit::KeyPress(key);
  if (!IsMasked() || key == 0) return;
  switch (key) {
    case 0x03: return;  // Ctrl+C: the edit copies
    case 0x16: PasteFromClipboard(); break;
    case 0x18: CutToClipboard(); break;
    case 0x1B: Reset(); SelectAll(); break;
    default:
      // Other control characters, such as the 0x08 of Backspace that KeyDown has already dealt
      // with, are dropped.
      if (static_cast<unsigned char>(key) >= 0x20 && EditCanModify()) InputChar(key);
      break;
  }
  key = 0;
}

// ---- Messages -------------------------------------------------------------------------------
void TCustomMaskEdit::CMEnter(TMessage& message) {
  if (IsMasked() && !GetComponentState().Contains(csDesigning)) {
    // When ValidateEdit brought the focus back, the value from the first entry is kept and the
    // inherited handling is skipped.
    if (!reEnter_) {
      oldValue_ = GetEditText();
      INHERITED_MESSAGE(message);
    }
    reEnter_ = false;
    CheckCursor();
  } else {
    INHERITED_MESSAGE(message);
  }
}

void TCustomMaskEdit::CMExit(TMessage& message) {
  if (IsMasked() && !GetComponentState().Contains(csDesigning)) {
    ValidateEdit();
    CheckCursor();
  }
  INHERITED_MESSAGE(message);
}

void TCustomMaskEdit::CMWantSpecialKey(TWMKey& message) {
  // Claims Escape while there are changes, so that it reaches KeyPress and resets the text.
  if (message.CharCode() == VK_ESCAPE && IsMasked() && GetModified()) {
    message.Result = 1;
    return;
  }
  INHERITED_MESSAGE(message);
}

void TCustomMaskEdit::WMLButtonUp(TWMMouse& message) {
  INHERITED_MESSAGE(message);
  // A click may leave the caret on a literal.
  CheckCursor();
}

void TCustomMaskEdit::WMPaste(TMessage& message) {
  if (!IsMasked() || readOnly_) {
    if (!readOnly_) INHERITED_MESSAGE(message);
    return;
  }
  std::string clip = win::GetClipboardText();
  for (char ch : clip) {
    int start, stop;
    // Read again for each character because InputChar moves the cursor.
    SelRange(start, stop);
    int pos = NextInput(start);
    if (pos >= maxChars_) break;
    if (FitChar(pos, ch)) {
      InputChar(ch);
      continue;
    }
    // Literals of the pasted text (as in "(555) 123-4567") are passed over.
    bool literal = false;
    for (const Position& p : positions_) literal = literal || (p.literal && p.literal == ch);
    // A character that neither fits nor is a literal of the mask ends the paste; what was entered
    // before it stays.
    if (!literal) {
      MessageBeep(0);
      break;
    }
  }
}

void TCustomMaskEdit::WMCut(TMessage& message) {
  if (!IsMasked()) {
    INHERITED_MESSAGE(message);
    return;
  }
  // Copying comes before the read-only test, so cutting from a read-only edit still copies.
  SendMessage(GetHandle(), WM_COPY, 0, 0);
  if (!EditCanModify()) return;
  int start, stop;
  SelRange(start, stop);
  StoreText(BlankRange(GetEditText(), start, stop), NextInput(start));
}
