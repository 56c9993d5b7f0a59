// The editor pack's multi-line editor: a control that keeps its text as a list of paragraphs
// and paints its own lines. Lines are not wrapped, so each paragraph takes exactly one line;
// paragraphs, lines and columns count from 1. Reading or replacing within one paragraph costs
// what that paragraph costs, whatever the size of the text.
//
// The editor shows a selection and a caret (a thin bar when inserting, a block when
// overwriting), scrolls both ways, and turns keys into commands through a controller's tables
// (its own "Default" table set when it has no controller). A draw-line event lets the owner
// paint a line itself; a top-line event tells when the first visible line changes.
#pragma once
#include <rtl/StringList.h>
#include <vcl/Controls.h>

#include <memory>
#include <string>
#include <vector>

class TOvcController;
class TOvcCommandProcessor;
class TOvcEditorLines;

// What the draw-line event is given. Text is the whole paragraph; ScrollColumn columns of it
// are scrolled out at the left, so the first column drawn at Rect.left is ScrollColumn + 1.
// The selected columns are SelStart up to (not including) SelEnd; none when they are equal.
struct TOvcDrawLineArgs {
  TCanvas* Canvas;
  TRect Rect;
  const std::string& Text;
  int Line;
  int ScrollColumn;
  int SelStart;
  int SelEnd;
  bool Handled;  // set by a handler that painted the line
};
using TOvcDrawLineEvent = TEvent<void(TObject* Sender, TOvcDrawLineArgs& Args)>;
using TOvcTopLineChangedEvent = TEvent<void(TObject* Sender, int Line)>;

class TOvcCustomEditor : public TCustomControl {
  DECLARE_CLASS(TOvcCustomEditor, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TOvcCustomEditor(TComponent* owner);
  ~TOvcCustomEditor() override;

  // ---- The text
  int GetParaCount() const { return static_cast<int>(paras_.size()); }
  // The text of a paragraph (1-based); empty outside the text.
  std::string GetPara(int para) const;
  int GetParaLength(int para) const;
  // The paragraphs as a string list (0-based, as lists count). Changing them keeps the
  // modified flag as it was; a new text (Text, Clear) puts the caret at the start.
  TStrings* GetLines();
  // The whole text, paragraphs joined by CR LF.
  std::string GetAllText() const;
  // The line and column where column col of paragraph para shows.
  void ParaToLine(int para, int col, int& line, int& lineCol) const;
  void LineToPara(int line, int col, int& para, int& paraCol) const;
  int GetLineCount() const { return std::max(1, GetParaCount()); }

  // ---- Scrolling
  int GetTopLine() const { return topLine_; }  // the first visible line
  void SetTopLine(int line);
  // Columns scrolled out at the left.
  int GetLeftColumn() const { return leftColumn_; }
  void SetLeftColumn(int column);
  // Whole lines the client area shows.
  int GetVisibleLines();
  int GetVisibleColumns();

  // ---- Caret and selection
  // Selects from (line1, col1) to (line2, col2); the caret ends at the second point.
  void SetSelection(int line1, int col1, int line2, int col2);
  // The selection's start and end as (line, column), in text order.
  void GetSelection(int& line1, int& col1, int& line2, int& col2) const;
  bool SelectionAvail() const { return caretLine_ != anchorLine_ || caretCol_ != anchorCol_; }
  std::string GetSelText() const;
  void SelectAll();
  // The caret as (line, column).
  void GetCaretPosition(int& line, int& col) const;
  void SetCaretPosition(int line, int col);
  // Offsets into the text with CR LF between paragraphs, as edit controls count them.
  int GetSelStart() const;
  void SetSelStart(int value);
  int GetSelLength() const;
  // Scrolls so that the caret can be seen.
  void ScrollCaret();

  // ---- Editing
  // Replaces the selection with text (inserts at the caret when nothing is selected); CR LF,
  // LF or CR in text start new paragraphs. The caret ends after the text.
  void InsertString(const std::string& text);
  void DeleteSelection();
  // Carries out one command (TOvcCommand, with ccExtend on moves); false when unknown.
  bool ProcessCommand(int command);
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  // ---- Settings
  bool GetModified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  bool GetHideSelection() const { return hideSelection_; }
  void SetHideSelection(bool value);
  // True: typing inserts; false: typing overwrites (the caret is then a block).
  bool GetInsertMode() const { return insertMode_; }
  void SetInsertMode(bool value);
  // Blank columns the text can be scrolled past its longest line.
  int GetRightMargin() const { return rightMargin_; }
  void SetRightMargin(int value);
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  TColor GetHighlightColor() const { return highlightColor_; }
  void SetHighlightColor(TColor value);
  TColor GetHighlightTextColor() const { return highlightTextColor_; }
  void SetHighlightTextColor(TColor value);
  TOvcController* GetController() const { return controller_; }
  void SetController(TOvcController* value);
  // The font the editor shows its text in (fixed pitch).
  TFont* GetFixedFont() const { return GetFont(); }
  // Line height and character width in pixels.
  int GetLineHeight();
  int GetCharWidth();

  TOvcDrawLineEvent OnDrawLine;
  TOvcTopLineChangedEvent OnTopLineChanged;
  TNotifyEvent OnChange;  // the text changed through editing

protected:
  void Paint() override;
  void CreateParams(TCreateParams& params) override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

  void WMGetDlgCode(TMessage& message);
  void WMVScroll(TWMScroll& message);
  void WMHScroll(TWMScroll& message);
  void WMMouseWheel(TMessage& message);
  void WMSetFocus(TWMSetFocus& message);
  void WMKillFocus(TWMKillFocus& message);
  void WMSize(TWMSize& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  void CMFontChanged(TMessage& message);

  // Called by the string list: the whole text was replaced, or some paragraphs changed.
  void TextReplaced();
  void LinesChanged();
  // Keeps the longest paragraph known when paragraphs whose longest had `removed` characters
  // were taken out and ones whose longest has `added` put in (-1: none).
  void LongestReplaced(int removed, int added);
  friend class TOvcEditorLines;
  std::vector<std::string> paras_;

private:
  void Changed();
  void MoveCaret(int line, int col, bool extend);
  void ClampCaret();
  void ReplaceRange(int line1, int col1, int line2, int col2, const std::string& text);
  void TypeChar(char ch);
  void DrawLine(TCanvas* canvas, int line, const TRect& rect);
  void UpdateMetrics();
  void UpdateScrollBars();
  void UpdateCaret();
  void MakeCaret();
  int LongestLine();
  void PointToPosition(int x, int y, int& line, int& col);
  const TOvcCommandProcessor& Commands() const;

  std::unique_ptr<TOvcEditorLines> lines_;
  int caretLine_ = 1, caretCol_ = 1;
  int anchorLine_ = 1, anchorCol_ = 1;
  int topLine_ = 1;
  int leftColumn_ = 0;
  int lineHeight_ = 0, charWidth_ = 0;
  int longest_ = -1;  // longest paragraph, -1 when not known
  int rightMargin_ = 0;
  bool modified_ = false;
  bool hideSelection_ = true;
  bool insertMode_ = true;
  bool readOnly_ = false;
  bool hasCaret_ = false;
  TColor highlightColor_ = clHighlight;
  TColor highlightTextColor_ = clHighlightText;
  TOvcController* controller_ = nullptr;
};

class TOvcEditor : public TOvcCustomEditor {
  DECLARE_CLASS(TOvcEditor, TOvcCustomEditor)
public:
  explicit TOvcEditor(TComponent* owner) : TOvcCustomEditor(owner) {}
};

// The text-file editor: loads and saves a file, keeping the file it replaces as a backup
// (the same name with the backup extension) when MakeBackup is on.
class TOvcTextFileEditor : public TOvcCustomEditor {
  DECLARE_CLASS(TOvcTextFileEditor, TOvcCustomEditor)
public:
  explicit TOvcTextFileEditor(TComponent* owner) : TOvcCustomEditor(owner) {}

  const std::string& GetFileName() const { return fileName_; }
  // Without a dot, as "BAK".
  const std::string& GetBackupExt() const { return backupExt_; }
  void SetBackupExt(const std::string& value);
  bool GetMakeBackup() const { return makeBackup_; }
  void SetMakeBackup(bool value) { makeBackup_ = value; }
  // Replaces the text with the file's (CR LF, LF or CR end its lines); clears the modified
  // flag. Raises EFOpenError when the file cannot be read.
  void LoadFromFile(const std::string& fileName);
  // Writes the text with CR LF line ends to a fresh file beside it, renames the old file to
  // the backup name (when MakeBackup is on) and the fresh one over it; clears the modified
  // flag. Raises EFCreateError when it cannot be written; the old file is then untouched.
  void SaveToFile(const std::string& fileName);
  // The backup name of a file: its extension replaced by the backup extension.
  std::string BackupName(const std::string& fileName) const;

private:
  std::string fileName_;
  std::string backupExt_ = "BAK";
  bool makeBackup_ = true;
};
