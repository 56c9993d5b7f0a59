// The date edit's keyboard, mouse and focus: typing into cells with overflow into the next
// cell and name completion, moving between cells, the focus period with its undo state, and
// the validity check on exit.
#include <dateedit/DatEdit.h>

#include <classes/TypInfo.h>
#include <dateedit/DatUtils.h>
#include <rtl/FormatSettings.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <win/Windows.h>

namespace {

// Turns keystrokes and focus changes into edits of the date's cells. For a typed or deleted
// character, KeyPress and KeyDown work on a copy of the text, check the affected cell against
// currentFormat_, and only then hand the copy to SetNewText, which stores the cell's value and
// places the caret. A refused key beeps and leaves text and date as they were. CMEnter saves the
// date through InitControl and switches to the edit format; CMExit checks the date, may go back to
// the saved one through UndoChanges, and returns to the display format.
void Refuse() { MessageBeep(0); }

bool IsNameKind(TCellType k) { return k == ctMMM || k == ctMMMM || k == ctDDD || k == ctDDDD; }

}  // namespace

// Equal text is not set again, so no change is announced for it.
void TCustomQuennet::PutText(const std::string& s) {
  if (GetText() != s) SetText(s);
}

// csFreeNotification only records that another component wants to hear of this one's destruction,
// so it is ignored. Any other flag, such as csDesigning or csLoading, makes the result false and
// keeps Change silent.
bool TCustomQuennet::AtRunTime() const {
  TComponentState state = GetComponentState();
  state.Exclude(csFreeNotification);
  return state.Empty();
}

void TCustomQuennet::Change() {
  if (AtRunTime()) TCustomEdit::Change();
}

// The edit window is multi-line (it floats over grids), and a multi-line edit reports no change
// when its text is set; the control sets every text itself (typing commits through the text),
// so each change is announced here.
void TCustomQuennet::CMTextChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  Change();
}

// ---- Editing state ----------------------------------------------------------------------------
void TCustomQuennet::SetEditing(bool value) {
  if (editTracking_) editing_ = value;
}

// Saves the state UndoChanges returns to. While DoExitChecking pulls the focus back, refocusing_
// keeps the earlier state; otherwise the bad date would replace it.
void TCustomQuennet::InitControl() {
  if (refocusing_) return;
  undoMonth_ = month_;
  undoDay_ = day_;
  undoYear_ = year_;
  undoBlank_ = isBlank_;
}

// Tracking is off during the restore and is put back on the exception path too; left off, later
// typing would no longer count as an edit.
void TCustomQuennet::UndoChanges() {
  const bool tracking = editTracking_;
  editTracking_ = false;
  try {
    SetIsBlank(undoBlank_);
    if (!undoBlank_) {
      SetMonth(undoMonth_);
      SetDay(undoDay_);
      SetYear(undoYear_);
    }
  } catch (...) {
    editTracking_ = tracking;
    throw;
  }
  editTracking_ = tracking;
  SelectAll();
}

void TCustomQuennet::DoOnBadDate(TBadDateAction& action) {
  if (OnBadDate) OnBadDate(this, action);
}

// ---- Cells and the selection ------------------------------------------------------------------
int TCustomQuennet::GetCurrentCell() {
  if (!FocusedNow()) return -1;
  if (GetSelText().find_first_of(" !\"#$%&'()*+,-./") != std::string::npos) return -1;
  return GetCellNumber(GetText(), GetSelStart() + 1);
}

// Selects cell i; -1 selects the whole text. Numbers wrap round: with three cells, 0 selects cell
// 3 and 4 selects cell 1, so the arrow keys can pass one less or one more unchecked.
void TCustomQuennet::SetCurrentCell(int i) {
  const std::string text = GetText();
  if (i == -1) {
    SetSelStart(0);
    SetSelLength(int(text.size()));
    return;
  }
  const int cells = GetTotalCells(text);
  if (cells == 0) {
    SetSelStart(0);
    SetSelLength(0);
    return;
  }
  if (i == 0) i = cells;
  if (i > cells || i < 0) i = 1;
  // In "12/31/1999" cell 2 covers positions 4 to 5, which gives selection start 3 and length 2.
  const int start = GetCellStart(i, text), end = GetCellEnd(i, text);
  SetSelStart(start - 1);
  SetSelLength(std::max(0, end - start + 1));
}

// Replaces the selection in s with ch and moves selStart past it. In a cell of month or day names
// it then completes the name; text that matches no name stays as typed for the caller to judge.
void TCustomQuennet::InsertCellData(char ch, std::string& s, int& selStart, int& selLength) {
  selStart = std::clamp(selStart, 0, int(s.size()));
  const int del = std::clamp(selLength, 0, int(s.size()) - selStart);
  s.erase(std::size_t(selStart), std::size_t(del));
  s.insert(std::size_t(selStart), 1, ch);
  ++selStart;
  const int n = GetCellNumber(s, selStart);
  const TCellType kind = GetCellType(n, currentFormat_);
  if (!IsNameKind(kind)) return;
  std::string v;
  GetCellValue(n, s, v);
  const int start = GetCellStart(n, s);
  // Only the part up to the caret counts as typed; the rest of the cell may be left from an
  // earlier completion.
  const std::string typed = v.substr(0, std::size_t(std::clamp(selStart - start + 1, 0, int(v.size()))));
  const bool months = kind == ctMMM || kind == ctMMMM;
  const bool longNames = kind == ctMMMM || kind == ctDDDD;
  const int count = months ? 12 : 7;
  for (int k = 0; k < count; ++k) {
    const std::string& name = months ? (longNames ? LongMonthNames[k] : ShortMonthNames[k])
                                     : (longNames ? LongDayNames[k] : ShortDayNames[k]);
    // The first match wins, ignoring case: with English names "ju" gives June, and July needs
    // "jul".
    if (typed.size() <= name.size() && AnsiUpperCase(name.substr(0, typed.size())) == AnsiUpperCase(typed)) {
      s.erase(std::size_t(start - 1), v.size());
      s.insert(std::size_t(start - 1), name);
      return;
    }
  }
}

// Stores the value of the cell at selStart, shows the text, and selects from the caret to the
// cell's end so that the next character replaces the remainder. editingCell_ names the cell only
// while its setter runs and is cleared on failure as well.
void TCustomQuennet::SetNewText(std::string s, int selStart) {
  const int n = GetCellNumber(s, selStart + 1);
  const TCellType kind = GetCellType(n, currentFormat_);
  const int oldStart = GetCellStart(n, s);
  const std::string format = currentFormat_;
  editingCell_ = n;
  try {
    switch (kind) {
      case ctM:
      case ctMM:
      case ctMMM:
      case ctMMMM: SetMonthLow(s, format, GetCell(n, kind, s)); break;
      case ctD:
      case ctDD: SetDayLow(s, format, GetCell(n, kind, s)); break;
      case ctDDD:
      case ctDDDD: SetDayNameCell(s, format, GetCell(n, kind, s)); break;
      case ctYY:
      case ctYYYY: SetYearLow(s, format, GetCell(n, kind, s)); break;
      default: break;
    }
  } catch (...) {
    editingCell_ = 0;
    throw;
  }
  editingCell_ = 0;
  PutText(s);
  // The caret moves by as much as the cell's start did. After "f" was completed to "February" at
  // the start of the text, p is 1 and r is 7, so "ebruary" is selected.
  int p = selStart + GetCellStart(n, s) - oldStart;
  p = std::clamp(p, 0, int(s.size()));
  const int r = p + 1 > int(s.size()) ? 0 : std::max(0, GetCellEnd(n, s) - p);
  SetSelStart(p);
  SetSelLength(r);
  if (HandleAllocated()) SendMessage(GetHandle(), EM_SCROLLCARET, 0, 0);
}

// ---- Keys -------------------------------------------------------------------------------------
void TCustomQuennet::KeyDown(Word& key, TShiftState shift) {
  TCustomEdit::KeyDown(key, shift);
  const std::string text = GetText();
  switch (key) {
    case VK_TAB:
      if (HandTabToGrid()) key = 0;
      break;
    case VK_LEFT:
      if (!shift.Contains(ssShift)) {
        SetCurrentCell(GetCellNumber(text, GetSelStart() + 1) - 1);
        key = 0;
      }
      break;
    case VK_RIGHT:
      if (!shift.Contains(ssShift)) {
        SetCurrentCell(GetCellNumber(text, GetSelStart() + 1) + 1);
        key = 0;
      }
      break;
    // The key is cleared first, so the edit window does not delete a second time. With everything
    // selected and blanks allowed the date becomes blank; otherwise the deletion must stay within
    // one cell.
    case VK_DELETE: {
      key = 0;
      if (!CanModify()) break;
      const int start = GetSelStart(), length = GetSelLength();
      if (start == 0 && length == int(text.size()) && GetCanBeBlank()) {
        SetIsBlank(true);
        PutText("");
        TCustomEdit::Change();
        break;
      }
      if (GetCurrentCell() <= 0) {
        Refuse();
        break;
      }
      std::string s = text;
      if (length == 0) {
        if (start < int(s.size())) s.erase(std::size_t(start), 1);
      } else {
        s.erase(std::size_t(start), std::size_t(std::min(length, int(s.size()) - start)));
      }
      const int n = GetCellNumber(s, start + 1);
      std::string v;
      GetCellValue(n, s, v);
      // A cell that holds no part (the empty first cell of "/dd/mm/yyyy") is never valid: the
      // character goes on to the next cell instead of being refused there.
      const TCellType left = GetCellType(n, currentFormat_);
      if (left != ctUnknown && !IsValidCellData(v, left)) {
        Refuse();
        break;
      }
      SetNewText(s, start);
      SetEditing(true);
      SetIsBlank(false);
      break;
    }
    default:
      break;
  }
  // Without permission to modify, a key not handled above is dropped here.
  if (key && !CanModify()) key = 0;
}

void TCustomQuennet::KeyPress(char& key) {
  TCustomEdit::KeyPress(key);
  TDropDownCalendar* calendar = Calendar();
  const bool shown = calendar && calendar->GetVisible();
  switch (key) {
    // With the calendar shown, Enter and Escape only close it. Otherwise Enter goes to the form as
    // a dialog key, and Escape restores the date saved on entry.
    case '\r':
      if (shown) CloseUp();
      else if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_DIALOGKEY, VK_RETURN, 0);
      key = 0;
      return;
    case 27:
      if (shown) CloseUp();
      else UndoChanges();
      key = 0;
      return;
    case 8:
      SetCurrentCell(GetCellNumber(GetText(), GetSelStart() + 1) - 1);
      key = 0;
      return;
    case '\t':
      key = 0;
      return;
    default:
      break;
  }
  // Other control characters keep their key value and go on to the edit window; printable ones are
  // cleared below because SetNewText sets the text itself.
  if (Byte(key) < 32) return;
  const char c = key;
  key = 0;
  if (!CanModify()) return;
  const std::string text = GetText();
  const int selStart = GetSelStart(), selLength = GetSelLength();
  const bool whole = selStart == 0 && selLength == int(text.size());
  const std::string selected = GetSelText();
  // A partial selection may not contain a separator, as replacing it would merge cells; replacing
  // the whole text is allowed.
  if (!whole) {
    for (char s : selected)
      if (IsValidSeparator(s)) {
        Refuse();
        return;
      }
  }
  std::string s = text;
  int p = selStart, l = selLength;
  // A separator is never inserted: it moves on to the next cell, and only if the format has that
  // character after the current one.
  if (IsValidSeparator(c)) {
    const int n = GetCellNumber(s, p + 1);
    std::string sep;
    GetSeparator(n, currentFormat_, sep);
    if (sep.find(c) == std::string::npos) {
      Refuse();
      return;
    }
    AdvanceToNextCell(n, s, p, l);
  } else {
    InsertCellData(c, s, p, l);
    int n = GetCellNumber(s, p + 1);
    std::string v;
    GetCellValue(n, s, v);
    TCellType kind = GetCellType(n, currentFormat_);
    if (!IsZeroOK(v, kind) && !IsValidCellData(v, kind)) {
      // The character does not fit this cell: try it as the start of the next one.
      s = text;
      // The first attempt changed s, p and l, so the second starts from the original values. For
      // example, 3 typed after 1 in a month cell makes 13, so 3 is tried in the next cell.
      p = selStart;
      l = selLength;
      n = GetCellNumber(s, p + 1);
      AdvanceToNextCell(n, s, p, l);
      InsertCellData(c, s, p, l);
      GetCellValue(n, s, v);
      // A cell that holds no part (the empty first cell of "/dd/mm/yyyy") is never valid: the
      // character goes on to the next cell instead of being refused there.
      const TCellType left = GetCellType(n, currentFormat_);
      if (left != ctUnknown && !IsValidCellData(v, left)) {
        Refuse();
        return;
      }
      const int n2 = GetCellNumber(s, p + 1);
      std::string v2;
      GetCellValue(n2, s, v2);
      const TCellType kind2 = GetCellType(n2, currentFormat_);
      if (!IsZeroOK(v2, kind2) && (n > n2 || !IsValidCellData(v2, kind2))) {
        Refuse();
        return;
      }
    }
  }
  SetNewText(s, p);
  SetEditing(true);
  SetIsBlank(false);
}

// ---- Focus ------------------------------------------------------------------------------------
void TCustomQuennet::CMEnter(TMessage& message) {
  // The date is saved before the calendar can drop down and change it.
  InitControl();
  if (GetAutoDropDown() == adFocused) DropDown(dsFocused);
  if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, FALSE);
  // The format is set before the first cell is selected, because cell positions depend on the text
  // it produces.
  SetCurrentFormat(GetCustomEditFormat());
  SetCurrentCell(1);
  StopTracking();
  buttonPressed_ = false;
  INHERITED_MESSAGE(message);
}

void TCustomQuennet::CMExit(TMessage&) {
  DoExitChecking();
  DoDefaultExit();
}

TBadDateAction TCustomQuennet::DoExitChecking() {
  // The button is painted away at once while the mode is bdNever; the field is then restored
  // directly, without another repaint.
  if (buttonDisplay_ == bdFocused) {
    SetButtonDisplay(bdNever);
    if (HandleAllocated()) UpdateWindow(GetHandle());
    buttonDisplay_ = bdFocused;
  }
  TBadDateAction action = TBadDateAction::daContinue;
  // Empty text passes only where blanks are allowed. The handler may repair the date, so it is
  // tested again before the saved one is restored; 31 February reaches the handler because that
  // month has at most 29 days.
  if ((!GetText().empty() || !GetCanBeBlank()) && !IsValidDate(year_, month_, day_)) {
    DoOnBadDate(action);
    if (action == TBadDateAction::daAbort) {
      refocusing_ = true;
      try {
        if (CanFocus()) SetFocus();
      } catch (...) {
        refocusing_ = false;
        throw;
      }
      refocusing_ = false;
    } else if (!IsValidDate(year_, month_, day_)) {
      UndoChanges();
    }
  }
  return action;
}

void TCustomQuennet::DoDefaultExit() {
  buttonPressed_ = false;
  StopTracking();
  DoExit();
  SetCurrentFormat(GetCustomDisplayFormat());
  SelectAll();
  HideInGrid();
}
