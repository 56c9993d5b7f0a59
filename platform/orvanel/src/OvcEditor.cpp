// The editor: paragraphs over the memo's unwrapped lines, positions as (line, column) from 1.
#include <orvanel/OvcEditor.h>

#include <classes/Published.h>

#include <win/CtlMessages.h>

#include <algorithm>

IMPLEMENT_CLASS(TOvcCustomEditor) {}
IMPLEMENT_CLASS(TOvcEditor) {}

TOvcCustomEditor::TOvcCustomEditor(TComponent* owner) : TCustomMemo(owner) {
  SetWordWrap(false);  // one line per paragraph
  SetScrollBars(ssBoth);
}

int TOvcCustomEditor::GetParaCount() { return GetLines()->GetCount(); }

std::string TOvcCustomEditor::GetPara(int para) {
  if (para < 1 || para > GetParaCount()) return std::string();
  return GetLines()->Get(para - 1);
}

void TOvcCustomEditor::ParaToLine(int para, int col, int& line, int& lineCol) {
  line = para;
  lineCol = col;
}

int TOvcCustomEditor::GetLineCount() { return std::max(1, static_cast<int>(Perform(EM_GETLINECOUNT, 0, 0))); }

int TOvcCustomEditor::GetTopLine() { return static_cast<int>(Perform(EM_GETFIRSTVISIBLELINE, 0, 0)) + 1; }

void TOvcCustomEditor::SetTopLine(int line) {
  line = std::clamp(line, 1, GetLineCount());
  Perform(EM_LINESCROLL, 0, LPARAM(line - GetTopLine()));
}

int TOvcCustomEditor::CharIndex(int line, int col) {
  line = std::clamp(line, 1, GetLineCount());
  LRESULT start = Perform(EM_LINEINDEX, WPARAM(line - 1), 0);
  if (start < 0) start = 0;
  int length = static_cast<int>(Perform(EM_LINELENGTH, WPARAM(start), 0));
  return static_cast<int>(start) + std::clamp(col, 1, length + 1) - 1;
}

void TOvcCustomEditor::SetSelection(int line1, int col1, int line2, int col2) {
  int a = CharIndex(line1, col1);
  int b = CharIndex(line2, col2);
  Perform(EM_SETSEL, WPARAM(a), LPARAM(b));
}

void TOvcCustomEditor::GetSelection(int& line1, int& col1, int& line2, int& col2) {
  int a = GetSelStart();
  int b = a + GetSelLength();
  auto toLineCol = [&](int index, int& line, int& col) {
    int l = static_cast<int>(Perform(EM_LINEFROMCHAR, WPARAM(index), 0));
    line = l + 1;
    col = index - static_cast<int>(Perform(EM_LINEINDEX, WPARAM(l), 0)) + 1;
  };
  toLineCol(a, line1, col1);
  toLineCol(b, line2, col2);
}

void TOvcCustomEditor::ScrollCaret() { Perform(EM_SCROLLCARET, 0, 0); }

void TOvcCustomEditor::InsertString(const std::string& text) { SetSelText(text); }
