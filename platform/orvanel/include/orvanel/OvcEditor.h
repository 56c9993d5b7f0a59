// The editor pack's multi-line editor, as far as its users here need it: a text of paragraphs
// with a selection, a caret, a top line and a modified flag. Paragraphs, lines and columns
// count from 1. Lines are not wrapped, so each paragraph takes exactly one line.
#pragma once
#include <vcl/StdCtrls.h>

#include <string>

class TOvcCustomEditor : public TCustomMemo {
  DECLARE_CLASS(TOvcCustomEditor, TCustomMemo)
public:
  explicit TOvcCustomEditor(TComponent* owner);

  int GetParaCount();
  // The text of a paragraph (1-based); empty outside the text.
  std::string GetPara(int para);
  // The line and column where column col of paragraph para shows.
  void ParaToLine(int para, int col, int& line, int& lineCol);
  int GetLineCount();
  int GetTopLine();  // the first visible line
  void SetTopLine(int line);
  // Selects from (line1, col1) to (line2, col2); the caret ends at the second point.
  void SetSelection(int line1, int col1, int line2, int col2);
  // The selection's start and end as (line, column).
  void GetSelection(int& line1, int& col1, int& line2, int& col2);
  // Scrolls so that the caret can be seen.
  void ScrollCaret();
  // Replaces the selection with text (inserts at the caret when nothing is selected).
  void InsertString(const std::string& text);
  // The font the editor shows its text in (fixed pitch).
  TFont* GetFixedFont() const { return GetFont(); }

private:
  int CharIndex(int line, int col);
};

class TOvcEditor : public TOvcCustomEditor {
  DECLARE_CLASS(TOvcEditor, TOvcCustomEditor)
public:
  explicit TOvcEditor(TComponent* owner) : TOvcCustomEditor(owner) {}
};
