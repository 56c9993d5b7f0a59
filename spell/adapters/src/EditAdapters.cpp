// The buffers over edit controls, the editor pack's editor and entry fields.
#include <spell/EditAdapters.h>

#include <orvanel/OvcEditor.h>
#include <orvanel/OvcEntryField.h>
#include <rtl/CodePage.h>
#include <vcl/StdCtrls.h>
#include <win/CtlMessages.h>

#include <cmath>
#include <cstdlib>

// Lets the spell checker read, select and replace words in three kinds of text control through one
// buffer interface. Each buffer keeps an OEM copy of the control's ANSI text for the base class to
// scan; word positions count from 1 and a word's end is one past its last character. A replacement
// goes to the control in ANSI, the position moves past the new text and the copy is loaded again,
// so the scan goes on from there. The editor buffer holds one paragraph at a time and moves to the
// next by itself; the other two hold the whole text.
int SpellLineHeight(TFont* font) {
  if (font == nullptr) return 0;
  return static_cast<int>(std::lround(std::fabs(font->GetHeight() * font->GetPixelsPerInch() / 72.0)));
}

namespace {
int ClientTopOnScreen(TControl* control) { return control->ClientToScreen(TPoint{0, 0}).y; }

// Makes the Word Count window the view when none is set, so a view chosen earlier stays in use.
void EnsureWordCountView() {
  if (GetWordCountView() == nullptr) UseWordForm();
}
}  // namespace

// ---- Edits and memos --------------------------------------------------------------------------

TCEBuffer::TCEBuffer(TCustomEdit* edit) : TAbsBuffer(edit), edit_(edit) {
  ResetPosition();
  FillBuffer();
}

TCEBuffer::~TCEBuffer() = default;

bool TCEBuffer::GetModified() { return edit_->GetModified(); }
void TCEBuffer::SetModified(bool value) { edit_->SetModified(value); }

int TCEBuffer::CaretTop() {
  int top = ClientTopOnScreen(edit_);
  // For a single-line edit EM_GETFIRSTVISIBLELINE returns a character index, not a line, so the
  // line offset is added for memos alone.
  if (dynamic_cast<TCustomMemo*>(edit_) != nullptr) {
    int caretLine = static_cast<int>(edit_->Perform(EM_LINEFROMCHAR, WPARAM(-1), 0));
    int firstLine = static_cast<int>(edit_->Perform(EM_GETFIRSTVISIBLELINE, 0, 0));
    top += (caretLine - firstLine) * SpellLineHeight(edit_->GetFont());
  }
  return top;
}

int TCEBuffer::GetTextSize() { return static_cast<int>(edit_->GetText().size()) + 1; }

void TCEBuffer::FillBuffer() { LoadText(AnsiToOem(edit_->GetText())); }

void TCEBuffer::SelectWord() {
  // SelStart counts from 0, so a word at 11 to 15 gives start 10 and length 4.
  edit_->SetSelStart(GetWordStart() - 1);
  edit_->SetSelLength(GetWordEnd() - GetWordStart());
  edit_->Repaint();
}

void TCEBuffer::ReplaceWord(const std::string& text) {
  // A hidden or disabled control cannot take the focus; the replacement works without it.
  if (edit_->CanFocus()) edit_->SetFocus();
  SelectWord();
  SetPosition(GetWordStart());
  // Overwrites the current selection, so nothing may move it between SelectWord and here.
  edit_->SetSelText(OemToAnsi(text));
  SetPosition(GetPosition() + static_cast<int>(text.size()));
  FillBuffer();
}

void TCEBuffer::CountWords(int& words, int& distinctWords) {
  EnsureWordCountView();
  TAbsBuffer::CountWords(words, distinctWords);
}

// ---- The editor ---------------------------------------------------------------------------------

TOrvanelEditor::TOrvanelEditor(TOvcCustomEditor* editor) : TAbsBuffer(editor), editor_(editor) {
  ResetPosition();
  FillBuffer();
}

TOrvanelEditor::~TOrvanelEditor() = default;

bool TOrvanelEditor::GetModified() { return editor_->GetModified(); }
void TOrvanelEditor::SetModified(bool value) { editor_->SetModified(value); }

// Works from the start of the current word, not from the caret, so the word need not be selected
// first.
int TOrvanelEditor::CaretTop() {
  int line = 0, col = 0;
  editor_->ParaToLine(para_, GetWordStart(), line, col);
  return ClientTopOnScreen(editor_) + (line - editor_->GetTopLine()) * SpellLineHeight(editor_->GetFixedFont());
}

std::string TOrvanelEditor::GetNextWord() {
  for (;;) {
    std::string word = TAbsBuffer::GetNextWord();
    if (!word.empty()) return word;
    // A word too long ended the check (its characters were taken): do not go on.
    if (GetWordEnd() > GetWordStart()) return word;
    // At the last paragraph para_ is left alone, so a further call finds the text used up and
    // returns an empty word again.
    if (para_ >= editor_->GetParaCount()) return word;
    ++para_;
    ResetPosition();
    FillBuffer();
  }
}

void TOrvanelEditor::FillBuffer() { LoadText(AnsiToOem(editor_->GetPara(para_))); }

void TOrvanelEditor::SetParagraph(int para) {
  para_ = para < 1 ? 1 : para;
  ResetPosition();
  FillBuffer();
}

void TOrvanelEditor::SelectWord() {
  int line1 = 0, col1 = 0, line2 = 0, col2 = 0;
  editor_->ParaToLine(para_, GetWordStart(), line1, col1);
  // Each end is converted by itself, since a wrapped paragraph can put them on different lines.
  editor_->ParaToLine(para_, GetWordEnd(), line2, col2);
  editor_->SetSelection(line1, col1, line2, col2);
  editor_->ScrollCaret();
}

void TOrvanelEditor::ReplaceWord(const std::string& text) {
  // The word is selected again first: the user may have moved the selection meanwhile.
  SelectWord();
  SetPosition(GetWordStart());
  SetPosition(GetPosition() + static_cast<int>(text.size()));
  editor_->InsertString(OemToAnsi(text));
  FillBuffer();
}

void TOrvanelEditor::CountWords(int& words, int& distinctWords) {
  EnsureWordCountView();
  // GetNextWord walks forward from para_, so a count begun in a later paragraph would miss the
  // earlier ones.
  para_ = 1;
  FillBuffer();
  TAbsBuffer::CountWords(words, distinctWords);
}

// ---- Entry fields --------------------------------------------------------------------------------

TOrvanelField::TOrvanelField(TOvcBaseEntryField* field) : TAbsBuffer(field), field_(field) {
  ResetPosition();
  FillBuffer();
}

TOrvanelField::~TOrvanelField() = default;

bool TOrvanelField::GetModified() { return field_->GetModified(); }
void TOrvanelField::SetModified(bool value) { field_->SetModified(value); }
int TOrvanelField::CaretTop() { return ClientTopOnScreen(field_); }

void TOrvanelField::FillBuffer() { LoadText(AnsiToOem(field_->GetEditString())); }

// SetSelection takes two ends counted from 0, not a length: a word at 1 to 6 gives 0 and 5.
void TOrvanelField::SelectWord() { field_->SetSelection(GetWordStart() - 1, GetWordEnd() - 1); }

void TOrvanelField::ReplaceWord(const std::string& text) {
  std::string s = field_->GetEditString();
  std::size_t start = static_cast<std::size_t>(GetWordStart() - 1);
  std::size_t count = static_cast<std::size_t>(GetWordEnd() - GetWordStart());
  if (start > s.size()) start = s.size();  // the field was shortened meanwhile
  // erase stops at the end of the string, so a count that reaches past it removes just what is
  // left.
  s.erase(start, count);
  s.insert(start, OemToAnsi(text));
  field_->SetEditString(s);
  // For "an" at 7 replaced by "and", start is 6 and the new position is 6 + 1 + 3 = 10.
  SetPosition(static_cast<int>(start) + 1 + static_cast<int>(text.size()));
  FillBuffer();
}

void TOrvanelField::CountWords(int& words, int& distinctWords) {
  EnsureWordCountView();
  TAbsBuffer::CountWords(words, distinctWords);
}
