// TTamsard: the combo with a drop-down string grid — styles, keys, incremental search and
// completion, the list's placement, mouse, focus and painting.
#include <tamsardset/Dblup1a.h>

#include <classes/Published.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <rtl/OsVersion.h>
#include <rtl/Strings.h>
#include <vcl/ControlMessages.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <win/Bitmaps.h>
#include <win/Windows.h>

#include <algorithm>

// GetVersion packs the major version into the low byte and the minor version into the next, so
// 0x0A03 reads as 3 and 10. ScrollBarVisible and GetMinHeight branch on the result.
bool TamsardWindows310 = [] {
  const DWORD v = GetVersion();
  return (v & 0xFF) == 3 && ((v >> 8) & 0xFF) == 10;
}();

namespace {
// Folds ASCII letters alone: 'a' (97) becomes 'A' (65), and other bytes come back unchanged. The
// prefix loops built on it therefore match accented letters by exact byte, unlike the
// AnsiCompareText and AnsiUpperCase calls elsewhere here.
char UpCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
}  // namespace

IMPLEMENT_CLASS(TComboButton) {}

// Several defaults named here repeat what the constructor and the member initialisers set, such as
// DropDownCount 8, RowCount 10, ColCount 1 and Options with loThumbTracking. A change in one place
// has to be made in the other too.
IMPLEMENT_CLASS(TTamsard) {
  using C = TTamsard;
  Published<&C::GetAutoDropDown, &C::SetAutoDropDown>("AutoDropDown", true);
  Published<&C::GetAutoSelect, &C::SetAutoSelect>("AutoSelect", true);
  Published<&C::GetBorderStyle, &C::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&C::GetColCount, &C::SetColCount>("ColCount", 1);
  Published<&C::GetColor, &C::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&C::GetCtl3D, &C::SetCtl3D>("Ctl3D");
  Published<&C::GetDefaultRowHeight, &C::SetDefaultRowHeight>("DefaultRowHeight", 24);
  Published<static_cast<TCursor (TControl::*)() const>(&TControl::GetDragCursor), &TControl::SetDragCursor>("DragCursor", crDrag).Type(TypeInfo_TCursor());
  Published<&C::GetDragMode, &C::SetDragMode>("DragMode", dmManual);
  Published<&C::GetDropDownAlign, &C::SetDropDownAlign>("DropDownAlign", TTamsardAlign::Right);
  Published<&C::GetDropDownCount, &C::SetDropDownCount>("DropDownCount", 8);
  Published<&C::GetDropDownTop, &C::SetDropDownTop>("DropDownTop", TTamsardTop::Below);
  Published<&C::GetDropDownWidth, &C::SetDropDownWidth>("DropDownWidth", 0);
  Published<&C::GetEnabled, &C::SetEnabled>("Enabled", true);
  Published<&C::GetFixedRows, &C::SetFixedRows>("FixedRows", 0);
  Published<&C::GetFont, &C::SetFont>("Font");
  Published<&C::GetListColor, &C::SetListColor>("ListColor").Type(TypeInfo_TColor());
  Published<&C::GetListDefaultDrawing, &C::SetListDefaultDrawing>("ListDefaultDrawing");
  Published<&C::GetListFont, &C::SetListFont>("ListFont");
  Published<&C::GetListCursor, &C::SetListCursor>("ListCursor").Type(TypeInfo_TCursor());
  Published<&C::GetButtonCursor, &C::SetButtonCursor>("ButtonCursor").Type(TypeInfo_TCursor());
  Published<&C::GetLookupActive, &C::SetLookupActive>("LookupActive", false);
  Published<&C::GetMaxLength, &C::SetMaxLength>("MaxLength", 0);
  Published<&C::GetOptions, &C::SetOptions>("Options", TStringGridPOptionss{loThumbTracking});
  Published<&C::GetReadOnly, &C::SetReadOnly>("ReadOnly", false);
  Published<&C::GetRowCount, &C::SetRowCount>("RowCount", 10);
  Published<&C::GetShowSpeedButton, &C::SetShowSpeedButton>("ShowSpeedButton", true);
  Published<&C::GetStyle, &C::SetStyle>("Style", TTamsardStyle::csDropDown);
  Published<&C::GetParentColor, &C::SetParentColor>("ParentColor", false);
  Published<&C::GetParentCtl3D, &C::SetParentCtl3D>("ParentCtl3D", true);
  Published<&C::GetParentFont, &C::SetParentFont>("ParentFont", true);
  Published<&C::GetParentShowHint, &C::SetParentShowHint>("ParentShowHint", true);
  Published<&C::GetPopupMenu, &C::SetPopupMenu>("PopupMenu");
  Published<&C::GetShowHint, &C::SetShowHint>("ShowHint");
  Published<&C::GetTabOrder, &C::SetTabOrder>("TabOrder", -1);
  Published<&C::GetTabStop, &C::SetTabStop>("TabStop", true);
  Published<&C::GetVisible, &C::SetVisible>("Visible", true);
  Published<&C::GetTitleColor, &C::SetTitleColor>("TitleColor").Type(TypeInfo_TColor());
  Published<&C::OnAfterSearch>("OnAfterSearch");
  Published<&C::OnBeforeSearch>("OnBeforeSearch");
  Published<&C::OnChange>("OnChange");
  Published<&C::OnClick>("OnClick");
  Published<&C::OnDblClick>("OnDblClick");
  Published<&C::OnDragDrop>("OnDragDrop");
  Published<&C::OnDragOver>("OnDragOver");
  Published<&C::GetOnDrawCell, &C::SetOnDrawCell>("OnDrawCell");
  Published<&C::OnDropDown>("OnDropDown");
  Published<&C::OnEndDrag>("OnEndDrag");
  Published<&C::OnEnter>("OnEnter");
  Published<&C::OnExit>("OnExit");
  Published<&C::OnLookupRecChanged>("OnLookupRecChanged");
  Published<&C::OnKeyDown>("OnKeyDown");
  Published<&C::OnKeyPress>("OnKeyPress");
  Published<&C::OnKeyUp>("OnKeyUp");
  Published<&C::OnMouseDown>("OnMouseDown");
  Published<&C::OnMouseMove>("OnMouseMove");
  Published<&C::OnMouseUp>("OnMouseUp");
  Published<&C::OnNewLookupRec>("OnNewLookupRec");
}

BEGIN_MESSAGE_MAP(TTamsard)
  MESSAGE_HANDLER(WM_PASTE, TMessage, WMPaste)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(WM_CUT, TMessage, WMCut)
  MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMKillFocus)
  MESSAGE_HANDLER(WM_SETFOCUS, TMessage, WMSetFocus)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, TWMMouse, WMLButtonDown)
  MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TWMMouse, WMLButtonDblClk)
  MESSAGE_HANDLER(WM_LBUTTONUP, TWMMouse, WMLButtonUp)
  MESSAGE_HANDLER(CM_CANCELMODE, TCMCancelMode, CMCancelMode)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
END_MESSAGE_MAP

// ---- Construction ------------------------------------------------------------------------------
TTamsard::TTamsard(TComponent* owner) : TCustomEdit(owner) {
  // The text is not stored in form files: a control dropped on a form under design does not
  // show its name as text, which would be gone after a save and open.
  controlStyle_.Exclude(csSetCaption);
  SetAutoSize(false);
  CreateButton();
  list_ = new TPopupGrid(this);
  list_->SetCombo(this);
  list_->SetVisible(false);
  list_->SetParent(this);
  // A pick in the list comes back to the combo through this event; GridClick then moves the picked
  // text into the edit.
  list_->OnListPick = {this, &TTamsard::GridClick};
  list_->SetColCount(1);
  list_->SetRowCount(10);
  list_->SetFixedCols(0);
  list_->SetFixedRows(0);
  list_->SetRow(0);  // the list starts at its first row
  list_->SetLookupActive(false);
  TStringGridPOptionss o = list_->GetListOptions();
  o.Include(loThumbTracking);
  list_->SetListOptions(o);
  SetHeight(24);
}

// The canvas has no owner, so it is deleted here. The list, panel and button were constructed with
// the combo as owner and are left to component ownership.
TTamsard::~TTamsard() {
  delete canvas_;
  canvas_ = nullptr;
}

// The speed button has no window of its own, so it sits on a small windowed panel that can lie
// over the edit window. The height of 17 is provisional: WMSize and SetShowSpeedButton fit the
// panel to the combo later.
void TTamsard::CreateButton() {
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  panel_ = new TWinControl(this);
  panel_->SetParent(this);
  panel_->SetBounds(0, 0, w, 17);
  button_ = new TComboButton(this);
  button_->SetParent(panel_);
  button_->SetBounds(0, 0, w, 17);
  // The arrow is the system's stock combo bitmap. When it cannot be loaded the button simply stays
  // without a glyph.
  if (HBITMAP arrow = LoadBitmap(nullptr, OBM_COMBO)) {
    auto* glyph = new TBitmap;
    glyph->SetHandle(arrow);
    button_->SetGlyph(glyph);
    delete glyph;
  }
  // Cursor and enabled state are applied again here because SetShowSpeedButton can free the button
  // and build a new one later.
  button_->SetCursor(buttonCursor_);
  button_->SetEnabled(GetEnabled());
}

// The button goes first because the panel is its parent, and a windowed control destroys its
// children with it. Both pointers are cleared since the other methods test them to learn whether a
// button exists.
void TTamsard::FreeButton() {
  delete button_;
  button_ = nullptr;
  delete panel_;
  panel_ = nullptr;
}

void TTamsard::Loaded() {
  TCustomEdit::Loaded();
  if (!showSpeedButton_ && button_) FreeButton();
}

void TTamsard::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  // EM_SETRECTNP, which UpdateEditRect relies on to keep text clear of the button, works on
  // multi-line edits alone. WS_CLIPCHILDREN stops the edit from painting over the button panel.
  params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
}

void TTamsard::CreateWnd() {
  TCustomEdit::CreateWnd();
  // A new window starts with the default formatting rectangle, so it has to be narrowed again each
  // time the handle is created.
  UpdateEditRect();
  list_->HandleNeeded();
}

void TTamsard::SetShowSpeedButton(bool value) {
  if (value == showSpeedButton_) return;
  // The flag must change before UpdateEditRect runs below, which reads it to decide where the text
  // ends.
  showSpeedButton_ = value;
  if (!value) {
    FreeButton();
  } else if (!button_) {
    CreateButton();
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    if (!NewStyleControls) panel_->SetBounds(GetWidth() - w, 0, w, GetHeight());
    else panel_->SetBounds(GetWidth() - w - 2, 2, w, GetClientHeight() - 4);
    button_->SetHeight(panel_->GetHeight());
  }
  if (HandleAllocated()) UpdateEditRect();
}

TCursor TTamsard::GetButtonCursor() const { return button_ ? button_->GetCursor() : 0; }

void TTamsard::SetButtonCursor(TCursor v) {
  // Kept even while there is no button, so that CreateButton can hand it to the next one.
  buttonCursor_ = v;
  if (button_) button_->SetCursor(v);
}

int TTamsard::GetColWidths(int index) const { return index <= 0 ? 0 : list_->GetColWidths(index - 1); }

void TTamsard::SetColWidths(int index, int value) {
  if (index == 0) {
    ShowMessage("Can not assign a width to column 0 which is invisible");
    return;
  }
  if (index < 0) return;
  list_->SetColWidths(index - 1, value);
}

// ---- Filling ----------------------------------------------------------------------------------
int TTamsard::AddRow(std::initializer_list<std::string> values) { return AddRow(std::vector<std::string>(values)); }

int TTamsard::AddRow(const std::vector<std::string>& values) {
  // New rows may break the display order, so the flag is dropped and the next incremental search
  // or drop-down in an incremental style sorts again.
  list_->SetIsSorted(false);
  return list_->AddRow(values);
}

void TTamsard::ClearGridData() {
  list_->SetIsSorted(false);
  list_->ClearGridData();
}

void TTamsard::SizeGridToData() {
  list_->SetIsSorted(false);
  list_->SizeGridToData();
}

// Data column 1 is the display text, the column that DoSearch looks in.
void TTamsard::SortList() { list_->SortList(1); }

// ---- Style rules ------------------------------------------------------------------------------
bool TTamsard::CanEdit() { return style_ == TTamsardStyle::csDropDown || style_ == TTamsardStyle::csIncSrchEdit; }

// Tells whether free text may be typed. It is narrower than CanEdit, which looks at the style
// alone: a csDropDown combo with LookupActive set and no OnNewLookupRec handler answers true there
// and false here. When false, the combo hides the caret, paints itself and treats a click as a
// press on the button.
bool TTamsard::Editable() {
  return (style_ == TTamsardStyle::csDropDown || style_ == TTamsardStyle::csIncSrchEdit) &&
         (!list_->GetLookupActive() || bool(OnNewLookupRec));
}

// entryText_ is the text CMEnter saved. Going through SetDisplayValue moves the list back along
// with the edit.
void TTamsard::Reset() { SetDisplayValue(entryText_); }

void TTamsard::UpdateRecord() {
  // Runs when the focus leaves. The comparison ignores case, so "berta" typed against the row
  // "Berta" is not taken for a new entry.
  if (style_ == TTamsardStyle::csIncSrchEdit && AnsiCompareText(GetText(), list_->GetCells(1, list_->GetRow())) != 0)
    EnterLookupRec();
}

void TTamsard::EnterLookupRec() {
  // Starting from true means that without a handler an unknown text is undone. A handler has to
  // set the flag to false to keep what was typed.
  bool cancelled = true;
  if (OnNewLookupRec) OnNewLookupRec(this, cancelled);
  if (cancelled) Reset();
}

// ---- Values -----------------------------------------------------------------------------------
void TTamsard::SetEditText(const std::string& s) {
  // An equal text is not set again, so it announces no change through CMTextChanged.
  if (GetText() != s) SetText(s);
}

// A combo open to typing answers its text, which need not stand in any row. Otherwise the answer
// is the hidden value the list holds.
std::string TTamsard::GetValue() { return Editable() ? GetText() : list_->GetValue(); }

void TTamsard::SetValue(const std::string& s) {
  // Either difference starts a new lookup. When value and display text differ, say "7" shown as
  // "Paris", setting "7" again still runs the lookup, but SetEditText leaves the edit alone if the
  // list answers "Paris" once more.
  if (list_->GetCells(0, list_->GetRow()) != s || GetText() != s) {
    list_->SetValue(s);
    SetEditText(list_->GetDisplayValue());
  }
}

void TTamsard::SetDisplayValue(const std::string& s) {
  // The second test catches an edit whose text has drifted from the list through typing. The edit
  // then takes the text the list settled on, not s itself.
  if (list_->GetDisplayValue() != s || GetText() != list_->GetDisplayValue()) {
    list_->SetDisplayValue(s);
    SetEditText(list_->GetDisplayValue());
    if (OnLookupRecChanged) OnLookupRecChanged(this, true);
  }
}

void TTamsard::DoSearch() {
  if (OnBeforeSearch) OnBeforeSearch(this);
  // This finds the first row not ordered before the search text, which need not start with it.
  // With the rows Adam, Berta and Carl, "be" lands on Berta, "bz" on Carl, and "d" finds none and
  // leaves the current row alone. Callers therefore check the prefix themselves.
  const int r = list_->FirstRowNotBefore(searchValue_);
  if (r < list_->GetRowCount()) list_->SetDisplayValue(list_->GetCells(1, r));
  if (OnAfterSearch) OnAfterSearch(this);
}

void TTamsard::SelectFrom(int p) {
  // The end position lies past any usual text and is cut back to its end, so the selection runs
  // from p to the last character; p = 0 selects the whole text.
  if (HandleAllocated()) SendMessage(GetHandle(), EM_SETSEL, WPARAM(p), 32767);
}

void TTamsard::SelectCompletion() {
  // Selects the part the user has not typed: with the search text "be" and the shown text "Berta"
  // the match counts 2 characters and "rta" is selected.
  const std::string t = GetText();
  const int n = int(searchValue_.size());
  int k = 0;
  while (k < n && k < int(t.size()) && UpCase(searchValue_[k]) == UpCase(t[k])) ++k;
  SelectFrom(k);
}

void TTamsard::SelectAllIfEditable() {
  if (Editable()) SelectAll();
}

// ---- Keys -------------------------------------------------------------------------------------
void TTamsard::KeyDown(Word& key, TShiftState shift) {
  // The inherited call comes first because an OnKeyDown handler may change the key or set it to 0,
  // and the tests below must see the result.
  TCustomEdit::KeyDown(key, shift);
  lastKey_ = key;
  // Cleared until KeyPress reports a character. While it is 0, Change treats a text change as not
  // typed and completes nothing.
  lastChar_ = 0;
  if (key == VK_BACK || key == VK_INSERT || key == VK_DELETE) {
    // These keys alter the text, so editing is started before the window acts on them. Where the
    // style takes no typing the key is swallowed.
    if (Editable()) edit();
    if (!CanEdit()) key = 0;
    return;
  }
  const bool editable = Editable();
  if (!editable && (key == VK_LEFT || key == VK_RIGHT)) {
    key = 0;
    return;
  }
  // Home and End move through the list only when there is no caret to move; in an editable combo
  // they stay with the edit.
  const bool nav = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN ||
                   (!editable && (key == VK_END || key == VK_HOME));
  if (!nav) return;
  // With the list closed, a navigation key opens it without moving the row.
  if (!list_->GetVisible()) {
    DropDown();
  } else {
    // The row is about to leave the one the typed characters led to, so the next character starts
    // a new search.
    if (style_ == TTamsardStyle::csIncSearch) searchValue_.clear();
    edit();
    if (editing()) {
      // The list gets a copy, since its KeyDown may change the key. The original is set to 0 below
      // so that the edit window does not act on it as well.
      Word k = key;
      list_->KeyDown(k, shift);
    }
  }
  key = 0;
}

void TTamsard::KeyPress(char& key) {
  TCustomEdit::KeyPress(key);
  // Unsigned, so that characters above 127 pass the test for 32 and up instead of comparing as
  // negative numbers.
  const unsigned char ch = static_cast<unsigned char>(key);
  // 8 is Backspace, 22 Ctrl+V and 24 Ctrl+X, the control characters that change text. Ctrl+C (3)
  // falls through to the window untouched.
  if (ch == 8 || ch == 22 || ch == 24 || ch >= 32) {
    if (Editable() || style_ == TTamsardStyle::csIncSearch) edit();
    if (IncStyle()) {
      if (CanModify()) {
        // A dataset that cannot be modified: the key is swallowed and starts no search (a
        // search for nothing would empty the shown text).
        key = 0;
        return;
      }
      // The search expects the rows in display order. Sorting moves them, so a prefix gathered
      // before no longer counts.
      if (!list_->GetIsSorted()) {
        list_->SortList(1);
        searchValue_.clear();
      }
      if (!list_->GetVisible() && autoDropDown_) DropDown();
      // Marks the text change that follows as typed, which is what lets Change complete it in
      // csIncSrchEdit.
      lastChar_ = key;
    }
    if (style_ == TTamsardStyle::csIncSearch) {
      std::string t;
      // In this style the window never receives the character: the search text is built up here,
      // and the edit just shows the row found.
      std::string s = searchValue_;
      if (lastChar_ == 8) {
        if (!s.empty()) s.erase(s.size() - 1);
      } else if (lastChar_ != 0) {
        s += lastChar_;
      }
      SetSearchValue(s);
      if (!searchValue_.empty()) {
        // Shortens the search text until the row found starts with it. With the rows Adam and
        // Berta, "Be" followed by 'x' gives "Bex", which matches two characters of Berta; the 'x'
        // is dropped and the next pass settles on "Be".
        while (!s.empty()) {
          DoSearch();
          t = list_->GetCells(1, list_->GetRow());
          const int n = int(s.size());
          int k = 0;
          while (k < n && k < int(t.size()) && UpCase(s[k]) == UpCase(t[k])) ++k;
          // A match that stops where the row has a space and the search text has none is
          // only a word's end, not the typed text.
          const bool spaceOnly = k == n && k < int(t.size()) && t[k] == ' ';
          if (k < n || spaceOnly) {
            s.erase(s.size() - 1);
            SetSearchValue(s);
            continue;
          }
          break;
        }
      } else if (lastChar_ == 8) {
        DoSearch();
      }
      SetDisplayValue(t);
      // Has to follow the text change, because setting a text discards the selection.
      SelectCompletion();
    }
    if (!CanEdit()) key = 0;
    return;
  }
  // Enter is swallowed even with the list closed, since a multi-line edit would otherwise take it
  // as a line break.
  if (ch == 13) {
    if (list_->GetVisible()) CloseUp();
    key = 0;
    return;
  }
  if (ch == 27) {
    // Escape works in two steps: an open list is just closed, and with the list closed the text
    // from entry comes back.
    if (!list_->GetVisible()) Reset();
    else CloseUp();
    SelectAllIfEditable();
    if (IncStyle()) SelectFrom(0);
    key = 0;
  }
}

// Completion in csIncSrchEdit: the typed text, when a row starts with it, shows as that row
// with the completed tail selected. The row text goes into the window directly, which raises
// no change notification of its own.
void TTamsard::Change() {
  TCustomEdit::Change();
  // settingWindowText_ keeps the text written by SetWindowTextQuiet from starting another
  // completion. The search also needs sorted rows and a typed character.
  if (settingWindowText_ || style_ != TTamsardStyle::csIncSrchEdit || !list_->GetIsSorted() || lastChar_ == 0) return;
  const std::string t = GetText();
  if (searchValue_.size() > t.size()) searchValue_ = t;
  // After Backspace nothing is completed, or the tail just deleted would grow back at once. The
  // line above has already cut the search text to the shorter text.
  if (lastKey_ != VK_BACK && !t.empty() && AnsiUpperCase(t) != AnsiUpperCase(searchValue_)) {
    searchValue_ = t;
    DoSearch();
    const std::string c = list_->GetCells(1, list_->GetRow());
    // The search may stop at a row that merely follows the typed text in order, so the prefix is
    // checked here. Typing "be" with a row "Berta" shows "Berta" with "rta" selected, and the next
    // character replaces that tail.
    bool prefix = c.size() >= t.size();
    for (std::size_t i = 0; prefix && i < t.size(); ++i) prefix = UpCase(c[i]) == UpCase(t[i]);
    if (prefix) {
      completionShown_ = true;
      SetWindowTextQuiet(c);
      SelectFrom(int(t.size()));
      if (OnLookupRecChanged) OnLookupRecChanged(this, true);
    } else if (completionShown_) {
      // Writing the whole text moves the caret to the start, so its position is saved and put
      // back.
      const int start = GetSelStart();
      SetWindowTextQuiet(t);
      SendMessage(GetHandle(), EM_SETSEL, WPARAM(start), LPARAM(start));
      completionShown_ = false;
    }
  }
  // Brings the list's current texts in line with its current row; the text in the edit is left as
  // typed or completed.
  list_->SetDisplayValue(list_->GetCells(1, list_->GetRow()));
}

void TTamsard::SetWindowTextQuiet(const std::string& s) {
  if (!HandleAllocated()) return;
  settingWindowText_ = true;
  try {
    SendMessage(GetHandle(), WM_SETTEXT, 0, LPARAM(s.c_str()));
  } catch (...) {
    // Left set, the flag would switch completion off from then on, so it is cleared on the error
    // path too.
    settingWindowText_ = false;
    throw;
  }
  settingWindowText_ = false;
}

void TTamsard::GridClick(TObject*) {
  edit();
  // The data-aware combo can refuse to edit. The pick then changes neither the text nor the field.
  if (!editing()) return;
  DataModified();
  SetEditText(list_->GetDisplayValue());
  if (OnLookupRecChanged) OnLookupRecChanged(this, false);
}

// ---- Drop-down ---------------------------------------------------------------------------------
TRect TTamsard::PlaceList(TPoint p, int comboWidth, int comboHeight, int w, int h, int screenW, int screenH,
                          TTamsardAlign align, TTamsardTop top) {
  int y;
  if (top == TTamsardTop::Below) {
    // The list overlaps the combo's edge by one pixel. For a combo at y 700, 24 high, with a list
    // of 200 on a screen of 768, below would be 723 to 923, so it moves above, to 501 to 701. If
    // the space above is too small as well, it goes back below.
    y = p.y + comboHeight - 1;
    if (screenH < y + h) {
      y = p.y - h + 1;
      if (y < 0) y = p.y + comboHeight - 1;
    }
  } else {
    y = p.y - h + 1;
    if (y < 0) y = p.y + comboHeight - 1;
  }
  TTamsardAlign a = align;
  // Each alignment gives way to the other when its side runs off the screen, and right wins when
  // neither fits. With x 10, a combo width of 100 and a list width of 150, right alignment would
  // start at -40, so the list starts at 10 instead.
  if (a == TTamsardAlign::Left && screenW < p.x + w) a = TTamsardAlign::Right;
  if (a == TTamsardAlign::Right && p.x + comboWidth - w < 0) {
    a = TTamsardAlign::Left;
    if (screenW < p.x + w) a = TTamsardAlign::Right;
  }
  int x = a == TTamsardAlign::Right ? p.x + comboWidth - w : p.x;
  // Right alignment counts the width from the client origin, so the list reaches the edit's
  // border width past its right edge: at the screen's right edge it is kept on the screen.
  if (x + w > screenW) x = screenW - w;
  // Tested last, so a list wider than the screen shows its left edge.
  if (x < 0) x = 0;
  return TRect{x, y, x + w, y + h};
}

bool TTamsard::ScrollBarVisible(int bar) {
  if (TamsardWindows310) return false;
  const TScrollStyle sb = list_->GetScrollBars();
  const bool wanted = sb == ssBoth || (bar == SB_HORZ && sb == ssHorizontal) || (bar == SB_VERT && sb == ssVertical);
  if (!wanted || !list_->HandleAllocated()) return false;
  int mn = 0, mx = 0;
  GetScrollRange(list_->GetHandle(), bar, &mn, &mx);
  // A range ending at 100 is taken as the system's default range, one the grid has not set, and an
  // empty range means there is nothing to scroll.
  if (mx == 100) return false;
  return mn != mx;
}

void TTamsard::DropDown() {
  // The list's row and its current text disagree, so both texts are cleared and the edit's text is
  // looked up afresh. The clearing makes SetDisplayValue see a difference and search.
  if (list_->GetCells(1, list_->GetRow()) != list_->GetDisplayValue()) {
    list_->ClearValues();
    SetDisplayValue(GetText());
  }
  if (IncStyle() && !list_->GetIsSorted()) {
    list_->SortList(1);
    searchValue_.clear();
  }
  if (list_->GetVisible() || GetWidth() <= 20) return;
  // Raised before the row count and data width are read, so a handler can fill the list at this
  // point.
  if (OnDropDown) OnDropDown(this);
  // Shows at most DropDownCount rows and at least one. With a count of 8 and 3 rows of height 24
  // with a line width of 1, three rows show and the height becomes 25 * 3 + 4 = 79.
  int rows = std::min(dropDownCount_, list_->GetRowCount());
  if (dropDownCount_ == 0) rows = 1;
  rows = std::max(rows, 1);
  const TPoint p = ClientToScreen(TPoint{0, 0});
  // The list's grid keeps GridLineWidth pixels after every row whether it draws the line or
  // not, so each row takes its line width with or without row lines; counting one line for all
  // rows left the last of them out.
  int h = (list_->GetDefaultRowHeight() + list_->GetGridLineWidth()) * rows + 4;
  list_->HandleNeeded();
  const HWND lh = list_->GetHandle();
  const UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  int w = dropDownWidth_;
  // A DropDownWidth of 0 means as wide as the data. The window gets that size first because
  // ScrollBarVisible reads the scroll ranges of the window as it then stands.
  if (w == 0) {
    if (list_->GetDataWidth() == 0) list_->LayoutChanged();
    SetWindowPos(lh, nullptr, 0, 0, list_->GetDataWidth(), h, flags);
    list_->SetBounds(0, 0, list_->GetDataWidth(), h);
    w = list_->GetDataWidth();
    const bool vertical = ScrollBarVisible(SB_VERT);
    // The data width counts a frame of one pixel a side; a thicker frame gets what it lacks, so
    // that the columns fit the list without a horizontal scroll bar.
    RECT outer{}, inner{};
    ::GetWindowRect(lh, &outer);
    ::GetClientRect(lh, &inner);
    // What is left of the outer width after the client area and the scroll bar. An outer width of
    // 120, a client width of 97 and a bar of 17 leave a frame of 6, so 4 pixels are added.
    const int frame = (outer.right - outer.left) - (inner.right - inner.left) - (vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    if (frame > 2) w += frame - 2;
    if (vertical && list_->GetRowCount() > dropDownCount_) w += GetSystemMetrics(SM_CXVSCROLL);
  }
  list_->SetBounds(0, 0, w, h);
  // Asked after the final width is set, since that width decides whether a horizontal bar is
  // needed. The bar's height is added so that it does not cover the last row.
  if (ScrollBarVisible(SB_HORZ)) h += GetSystemMetrics(SM_CYHSCROLL) - 1;
  const TRect r = PlaceList(p, GetWidth(), GetHeight(), w, h, GetSystemMetrics(SM_CXSCREEN),
                            GetSystemMetrics(SM_CYSCREEN), dropDownAlign_, dropDownTop_);
  list_->SetBounds(r.left, r.top, w, h);
  SetWindowPos(lh, HWND_TOP, r.left, r.top, w, h, SWP_NOACTIVATE);
  // A list at normal level would open behind a form that stays on top, so it is made topmost as
  // well.
  if (auto* form = dynamic_cast<TCustomForm*>(GetOwner()); form && form->GetFormStyle() == fsStayOnTop)
    SetWindowPos(lh, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  list_->SetVisible(true);
  ShowWindow(lh, SW_SHOWNOACTIVATE);
  // The focus stays in the edit while the list is open, so keys reach KeyDown, which passes
  // navigation on to the list.
  if (HandleAllocated()) ::SetFocus(GetHandle());
}

void TTamsard::CloseUp() {
  // May be called with the list already closed, as on every loss of focus; the search text of the
  // incremental styles is then still cleared.
  if (list_->GetVisible()) list_->SetVisible(false);
  if (IncStyle()) {
    searchValue_.clear();
    SelectFrom(0);
  }
}

// ---- Mouse ------------------------------------------------------------------------------------
void TTamsard::ClickToggle(TWMMouse& message) {
  if (CanFocus()) SetFocus();
  if (HandleAllocated()) HideCaret(GetHandle());
  if (list_->GetVisible()) CloseUp();
  else DropDown();
  // Captured after DropDown has moved the focus, so that a drag from the combo into the open list
  // keeps arriving at MouseMove.
  SetMouseCapture(true);
  // The inherited button handler is bypassed here, so the clicked state it would set is set by
  // hand; the button-up handling relies on it to raise OnClick.
  if (GetControlStyle().Contains(csClickEvents)) {
    TControlState st = GetControlState();
    st.Include(csClicked);
    SetControlState(st);
  }
  MouseDown(mbLeft, KeyboardStateToShiftState(), message.XPos(), message.YPos());
}

void TTamsard::WMLButtonDown(TWMMouse& message) {
  if (Editable()) INHERITED_MESSAGE(message);
  else ClickToggle(message);
}

void TTamsard::WMLButtonDblClk(TWMMouse& message) {
  // Handled like a single press, so two quick clicks open the list and close it again.
  if (Editable()) INHERITED_MESSAGE(message);
  else ClickToggle(message);
}

void TTamsard::WMLButtonUp(TWMMouse& message) {
  if (!Editable()) SetMouseCapture(false);
  INHERITED_MESSAGE(message);
}

void TTamsard::MouseMove(TShiftState shift, int x, int y) {
  TCustomEdit::MouseMove(shift, x, y);
  // The capture test limits this to drags that ClickToggle began.
  if (shift.Contains(ssLeft) && !Editable() && GetMouseCapture()) ForwardDragToList(this, x, y);
}

void TTamsard::ForwardDragToList(TControl* c, int x, int y) {
  if (!list_->GetVisible() || !list_->HandleAllocated()) return;
  const TPoint s = c->ClientToScreen(TPoint{x, y});
  RECT lr;
  ::GetClientRect(list_->GetHandle(), &lr);
  POINT lp{s.x, s.y};
  ::ScreenToClient(list_->GetHandle(), &lp);
  if (lp.x < lr.left || lp.x > lr.right || lp.y < lr.top || lp.y > lr.bottom) return;
  // Ends the press on the control where it began, then starts one in the list at the same screen
  // point, so that the list tracks the rest of the drag itself.
  c->Perform(WM_LBUTTONUP, 0, MAKELPARAM(std::abs(x), std::abs(y)));
  SendMessage(list_->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(std::abs(lp.x), std::abs(lp.y)));
}

TTamsard* TComboButton::Combo() { return dynamic_cast<TTamsard*>(GetOwner()); }

void TComboButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TTamsard* combo = Combo();
  if (!combo) {
    TSpeedButton::MouseDown(button, shift, x, y);
    return;
  }
  if (!combo->list_->GetVisible() && !combo->Focused() && combo->CanFocus()) {
    combo->SetFocus();
    // The focus may be refused, for instance when the control being left rejects its input. The
    // list then stays closed.
    if (!combo->Focused()) return;
  }
  TSpeedButton::MouseDown(button, shift, x, y);
  if (combo->list_->GetVisible()) combo->CloseUp();
  else combo->DropDown();
}

void TComboButton::MouseMove(TShiftState shift, int x, int y) {
  TSpeedButton::MouseMove(shift, x, y);
  TTamsard* combo = Combo();
  // The speed button has no window, so during a press the capture belongs to the panel's handle.
  if (combo && shift.Contains(ssLeft) && combo->panel_ && combo->panel_->HandleAllocated() &&
      ::GetCapture() == combo->panel_->GetHandle())
    combo->ForwardDragToList(this, x, y);
}

// ---- Focus ------------------------------------------------------------------------------------
void TTamsard::CMEnter(TMessage& message) {
  // Kept for Reset, which Escape and a cancelled new entry use.
  entryText_ = GetText();
  // When a mouse press brings the focus, the click is left to place the caret instead of selecting
  // everything.
  if (GetAutoSelect() && !(GetKeyState(VK_LBUTTON) & 0x8000)) SelectAllIfEditable();
  INHERITED_MESSAGE(message);
  if (!Editable()) Invalidate();
}

void TTamsard::CMExit(TMessage& message) {
  try {
    UpdateRecord();
  } catch (...) {
    // The entry was rejected: the focus comes back to the combo, the inherited exit handling does
    // not run, and the exception travels on.
    SelectAllIfEditable();
    if (CanFocus()) SetFocus();
    throw;
  }
  INHERITED_MESSAGE(message);
  if (!Editable()) Invalidate();
}

void TTamsard::WMSetFocus(TMessage& message) {
  INHERITED_MESSAGE(message);
  // The window creates and shows its caret while handling the message, so it can be hidden only
  // afterwards.
  if (!Editable() && HandleAllocated()) HideCaret(GetHandle());
  if (IncStyle()) SelectFrom(0);
}

void TTamsard::WMKillFocus(TMessage& message) {
  INHERITED_MESSAGE(message);
  CloseUp();
}

void TTamsard::CMCancelMode(TCMCancelMode& message) {
  TControl* sender = message.Control();
  // The combo's own parts are left out. Otherwise a press on the button would close the open list
  // first, and the button's handler would find it closed and open it again.
  if (sender != this && sender != panel_ && sender != button_ && sender != list_) CloseUp();
}

// Enter and Escape always come to the combo (they close its list, or Escape puts the entry
// text back), not to the form's default or cancel button.
void TTamsard::WMGetDlgCode(TMessage& message) {
  INHERITED_MESSAGE(message);
  message.Result |= DLGC_WANTALLKEYS;
}

void TTamsard::WMPaste(TMessage& message) {
  // Editing starts before the text changes. Where the style takes no typing the message is
  // dropped.
  if (Editable()) edit();
  if (CanEdit()) INHERITED_MESSAGE(message);
}

void TTamsard::WMCut(TMessage& message) {
  if (Editable()) edit();
  if (CanEdit()) INHERITED_MESSAGE(message);
}

void TTamsard::CMEnabledChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  if (button_) button_->SetEnabled(GetEnabled());
}

// The edit window is multi-line, and a multi-line edit reports no change of its own when its
// text is set: a text set through the control (a pick in the list, a display text or value set
// by the program) is announced to OnChange here, as typing is by the window. Only the event:
// completion works on typed text, and a pick marks the record changed itself (DataModified),
// so a text the control sets from its field does not count as the user's change.
void TTamsard::CMTextChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  TCustomEdit::Change();
}

void TTamsard::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  // Called for its side effect: it measures textTop_ and textLeft_ again for painting. The height
  // it returns is not used here.
  GetMinHeight();
}

// ---- Size and painting ------------------------------------------------------------------------
int TTamsard::GetMinHeight() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  if (GetBorderStyle() == bsNone || !HandleAllocated()) {
    textTop_ = textLeft_ = 0;
  } else {
    // The formatting rectangle gives the point where the window itself would start the text, so
    // the text WMPaint draws lines up with it.
    RECT r{};
    SendMessage(GetHandle(), EM_GETRECT, 0, LPARAM(&r));
    textTop_ = r.top;
    textLeft_ = r.left;
  }
  // A text height of 16 with a border of 1 gives 16 + 4 + 4 + 1 = 25. In other cases the 0
  // returned below sets no minimum.
  if (TamsardWindows310 && GetBorderStyle() == bsSingle)
    return tm.tmHeight + tm.tmHeight / 4 + 4 * GetSystemMetrics(SM_CYBORDER) + 1;
  return 0;
}

void TTamsard::WMSize(TWMSize& message) {
  INHERITED_MESSAGE(message);
  if (GetComponentState().Contains(csDesigning)) list_->SetBounds(0, GetHeight() + 1, 10, 10);
  const int minH = GetMinHeight();
  if (minH > GetHeight()) {
    // The new height brings another size message, which does the layout, so this one stops here.
    SetHeight(minH);
    return;
  }
  if (showSpeedButton_ && panel_) {
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    if (!NewStyleControls) panel_->SetBounds(GetWidth() - w, 0, w, GetHeight());
    else panel_->SetBounds(GetClientWidth() - w, 0, w, GetClientHeight());
    if (button_) button_->SetHeight(panel_->GetHeight());
  }
  // Comes last because it reads the panel's new left edge.
  UpdateEditRect();
}

void TTamsard::UpdateEditRect() {
  if (!HandleAllocated()) return;
  const int right = (showSpeedButton_ && panel_) ? panel_->GetLeft() + 1 : GetClientWidth();
  RECT r{0, 0, right, GetClientHeight()};
  // The NP form of the message sets the rectangle without repainting the window.
  SendMessage(GetHandle(), EM_SETRECTNP, 0, LPARAM(&r));
}

void TTamsard::WMPaint(TWMPaint& message) {
  // The window paints itself when it is editable, and in csIncSearch when it has text, so that the
  // selected tail shows. The other cases are drawn below.
  const bool incEmpty = style_ == TTamsardStyle::csIncSearch && GetText().empty();
  if (Editable() || (style_ == TTamsardStyle::csIncSearch && !incEmpty)) {
    INHERITED_MESSAGE(message);
    return;
  }
  if (!canvas_) {
    canvas_ = new TControlCanvas;
    canvas_->SetControl(this);
  }
  PAINTSTRUCT ps{};
  HDC dc = message.DC();
  // A message that brings its own device context is drawn into directly; BeginPaint and EndPaint
  // are used as a pair when it brings none.
  const bool own = dc == nullptr;
  if (own) dc = BeginPaint(GetHandle(), &ps);
  canvas_->SetHandle(dc);
  try {
    const bool focused = ::GetFocus() == GetHandle();
    canvas_->SetFont(GetFont());
    TRect r = GetClientRect();
    if (GetBorderStyle() == bsSingle) InflateRect(&r, -1, -1);
    canvas_->GetBrush()->SetColor(GetColor());
    canvas_->FillRect(r);
    r.right = (showSpeedButton_ && panel_) ? panel_->GetLeft() - 2 : GetClientWidth() - 2;
    if (focused) {
      canvas_->GetBrush()->SetColor(clHighlight);
      canvas_->GetFont()->SetColor(clHighlightText);
      r.top += textTop_;
      // A font height may be negative, meaning character height, so its absolute value gives the
      // height of the highlighted strip.
      r.bottom = r.top + std::abs(GetFont()->GetHeight());
    }
    const std::string s = GetText();
    RECT rr = r;
    ExtTextOut(canvas_->GetHandle(), textLeft_, textTop_, ETO_CLIPPED | ETO_OPAQUE, &rr, s.data(), UINT(s.size()), nullptr);
    if (focused) canvas_->DrawFocusRect(r);
  } catch (...) {
    // The canvas outlives this call, so it must let go of the device context before EndPaint
    // releases it, on the error path as well.
    canvas_->SetHandle(nullptr);
    if (own) EndPaint(GetHandle(), &ps);
    throw;
  }
  canvas_->SetHandle(nullptr);
  if (own) EndPaint(GetHandle(), &ps);
}
