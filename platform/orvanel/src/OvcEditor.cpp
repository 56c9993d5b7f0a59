// The editor: a vector of paragraphs, a caret and an anchor as (line, column), a top line and
// a left column; painting goes line by line through the draw-line event or the plain look.
#include <orvanel/OvcEditor.h>

#include <orvanel/OvcController.h>

#include <classes/Published.h>
#include <gdi/DeviceContext.h>
#include <gdi/Font.h>
#include <gdi/Objects.h>
#include <rtl/Exceptions.h>
#include <rtl/FileModes.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/SaveFile.h>
#include <rtl/StringList.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <win/CtlMessages.h>
#include <win/Input.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/Window.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unistd.h>

// Holds a text as a vector of paragraphs and lets keys, mouse, clipboard and program code edit and
// scroll it. Keys become commands in KeyDown and go through ProcessCommand; typed characters come
// through KeyPress. Both end in MoveCaret for movement or ReplaceRange for edits, and ReplaceRange
// finishes in Changed, which sets the modified flag and fires OnChange. Changes through the string
// list take another path, LinesChanged or TextReplaced, which leaves flag and event alone. Lines
// and caret columns count from 1, the left column from 0. The file editor loads and saves through
// the same string list.
IMPLEMENT_CLASS(TOvcCustomEditor) {}
IMPLEMENT_CLASS(TOvcEditor) {}
IMPLEMENT_CLASS(TOvcTextFileEditor) {}

BEGIN_MESSAGE_MAP(TOvcCustomEditor)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(WM_VSCROLL, TWMScroll, WMVScroll)
  MESSAGE_HANDLER(WM_HSCROLL, TWMScroll, WMHScroll)
  MESSAGE_HANDLER(WM_MOUSEWHEEL, TMessage, WMMouseWheel)
  MESSAGE_HANDLER(WM_SETFOCUS, TWMSetFocus, WMSetFocus)
  MESSAGE_HANDLER(WM_KILLFOCUS, TWMKillFocus, WMKillFocus)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(WM_ERASEBKGND, TWMEraseBkgnd, WMEraseBkgnd)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
END_MESSAGE_MAP

namespace {
// Splits at CR LF, LF or a lone CR. keepLast: a final line end gives a last empty piece (text
// being inserted); else it ends the last paragraph (a whole text being loaded).
std::vector<std::string> SplitLines(const std::string& text, bool keepLast) {
  // "a\r\nb\r\n" gives "a" and "b", and with keepLast a third, empty piece. An empty text gives no
  // piece at all, or one empty piece with keepLast.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    out.push_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise count as a second line end and add
    // an empty paragraph.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (keepLast || start < text.size()) out.push_back(text.substr(start));
  return out;
}

// Bytes from 0x80 up count as letters, so a word move does not stop inside a multi-byte character.
// The casts matter because isalnum is undefined for negative char values.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80; }

const TOvcCommandProcessor& BuiltInCommands() {
  // Built on first use and shared by the editors that have no controller.
  static const TOvcCommandProcessor commands;
  return commands;
}
}  // namespace

// ---- The paragraphs as a string list --------------------------------------------------------

class TOvcEditorLines : public TStrings {
public:
  // The list keeps no text of its own: it reads and writes the editor's paragraphs directly. Its
  // indexes count from 0, while the editor's own methods count paragraphs from 1.
  explicit TOvcEditorLines(TOvcCustomEditor* editor) : editor_(editor) {}
  std::string Get(Integer index) override {
    Check(index, GetCount());
    return editor_->paras_[std::size_t(index)];
  }
  Integer GetCount() override { return editor_->GetParaCount(); }
  void Put(Integer index, const std::string& s) override {
    Check(index, GetCount());
    std::string& para = editor_->paras_[std::size_t(index)];
    // Must come before the assignment, since para still holds the old text here and its length is
    // needed.
    editor_->LongestReplaced(Length(para), Length(s));
    para = s;
    editor_->LinesChanged();
  }
  void Insert(Integer index, const std::string& s) override {
    // One more than the count is allowed, so that inserting at the end appends.
    Check(index, GetCount() + 1);
    editor_->paras_.insert(editor_->paras_.begin() + index, s);
    // The -1 says that no paragraph was taken out; Delete passes it the other way round, as
    // nothing comes in.
    editor_->LongestReplaced(-1, Length(s));
    editor_->LinesChanged();
  }
  void Delete(Integer index) override {
    Check(index, GetCount());
    editor_->LongestReplaced(Length(editor_->paras_[std::size_t(index)]), -1);
    editor_->paras_.erase(editor_->paras_.begin() + index);
    editor_->LinesChanged();
  }
  void Clear() override {
    editor_->paras_.clear();
    editor_->TextReplaced();
  }
  std::string GetTextStr() override {
    std::string text;
    // The last paragraph gets a line end too, unlike in GetAllText. SetTextStr drops that final
    // line end again, so storing what was read gives the same paragraphs.
    for (const std::string& p : editor_->paras_) text += p + "\r\n";
    return text;
  }
  void SetTextStr(const std::string& value) override {
    editor_->paras_ = SplitLines(value, false);
    editor_->TextReplaced();
  }

private:
  static void Check(Integer index, Integer limit) {
    if (index < 0 || index >= limit) Error("List index out of bounds (%d)", index);
  }
  static int Length(const std::string& s) { return static_cast<int>(s.size()); }
  TOvcCustomEditor* editor_;
};

// ---- Construction ---------------------------------------------------------------------------

TOvcCustomEditor::TOvcCustomEditor(TComponent* owner)
    : TCustomControl(owner), lines_(std::make_unique<TOvcEditorLines>(this)) {
  SetBounds(0, 0, 185, 89);
  SetParentColor(false);
  SetColor(clWindow);
  SetTabStop(true);
  GetFont()->SetName("Courier New");
  GetFont()->SetPitch(fpFixed);
}

TOvcCustomEditor::~TOvcCustomEditor() = default;

void TOvcCustomEditor::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

// ---- Text -----------------------------------------------------------------------------------

std::string TOvcCustomEditor::GetPara(int para) const {
  if (para < 1 || para > GetParaCount()) return std::string();
  return paras_[std::size_t(para - 1)];
}

int TOvcCustomEditor::GetParaLength(int para) const {
  if (para < 1 || para > GetParaCount()) return 0;
  return static_cast<int>(paras_[std::size_t(para - 1)].size());
}

TStrings* TOvcCustomEditor::GetLines() { return lines_.get(); }

std::string TOvcCustomEditor::GetAllText() const {
  std::string text;
  for (std::size_t i = 0; i < paras_.size(); ++i) {
    if (i) text += "\r\n";
    text += paras_[i];
  }
  return text;
}

void TOvcCustomEditor::ParaToLine(int para, int col, int& line, int& lineCol) const {
  line = para;
  lineCol = col;
}

void TOvcCustomEditor::LineToPara(int line, int col, int& para, int& paraCol) const {
  para = line;
  paraCol = col;
}

void TOvcCustomEditor::TextReplaced() {
  // The cached length has to go first, because UpdateScrollBars below asks for the longest line
  // and would otherwise use that of the old text.
  longest_ = -1;
  caretLine_ = anchorLine_ = 1;
  caretCol_ = anchorCol_ = 1;
  leftColumn_ = 0;
  // The top line is set directly and not through SetTopLine, so the event is fired by hand at the
  // end, once the scroll bars and caret fit the new text.
  const int old = topLine_;
  topLine_ = 1;
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
  if (old != topLine_ && OnTopLineChanged) OnTopLineChanged(this, topLine_);
}

void TOvcCustomEditor::LinesChanged() {
  // The caret or anchor may stand on a line that is gone or past the end of a shorter one; the
  // steps below read the caret.
  ClampCaret();
  SetTopLine(topLine_);  // fewer lines may end before the top line
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
}

// The last step of an edit made through ReplaceRange. OnChange comes last, so its handler finds
// the caret scrolled into view and the scroll bars up to date.
void TOvcCustomEditor::Changed() {
  modified_ = true;
  UpdateScrollBars();
  ScrollCaret();
  UpdateCaret();
  Invalidate();
  if (OnChange) OnChange(this);
}

// ---- Metrics and scrolling ------------------------------------------------------------------

void TOvcCustomEditor::UpdateMetrics() {
  // A memory context is enough to measure the font, so this works before the editor has a window.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
  TEXTMETRIC tm{};
  SIZE size{};
  GetTextMetrics(dc, &tm);
  GetTextExtentPoint32(dc, "W", 1, &size);
  // The old font goes back in first, because a context should not be deleted with the editor's
  // font still selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  // At least 1, as both values are used as divisors. The width of "W" stands for every column,
  // which fits a fixed-pitch font.
  lineHeight_ = std::max(1, static_cast<int>(tm.tmHeight));
  charWidth_ = std::max(1, static_cast<int>(size.cx));
}

int TOvcCustomEditor::GetLineHeight() {
  // Zero means not measured yet; CMFontChanged sets it back to zero to force a new measurement.
  if (lineHeight_ == 0) UpdateMetrics();
  return lineHeight_;
}

int TOvcCustomEditor::GetCharWidth() {
  if (charWidth_ == 0) UpdateMetrics();
  return charWidth_;
}

int TOvcCustomEditor::GetVisibleLines() {
  // Without a window there is no client area to ask for, so the outer size serves. A line cut off
  // at the bottom is not counted: a height of 89 with 16-pixel lines gives 5.
  const int height = HandleAllocated() ? GetClientHeight() : GetHeight();
  return std::max(1, height / GetLineHeight());
}

int TOvcCustomEditor::GetVisibleColumns() {
  const int width = HandleAllocated() ? GetClientWidth() : GetWidth();
  return std::max(1, width / GetCharWidth());
}

void TOvcCustomEditor::LongestReplaced(int removed, int added) {
  // Known only while it is: a longest paragraph taken out leaves it to be counted again,
  // unless one as long came in. Counting it again on every change would make a text filled
  // or typed a paragraph at a time cost the square of its length.
  if (longest_ < 0) return;
  // With a longest of 10, replacing a paragraph of 10 by one of 12 gives 12, and by one of 4 gives
  // -1, counted again when next asked for. Replacing one of 5 by one of 4 leaves 10.
  if (added >= longest_) longest_ = added;
  else if (removed >= longest_) longest_ = -1;
}

int TOvcCustomEditor::LongestLine() {
  if (longest_ < 0) {
    longest_ = 0;
    for (const std::string& p : paras_) longest_ = std::max(longest_, static_cast<int>(p.size()));
  }
  return longest_;
}

void TOvcCustomEditor::SetTopLine(int line) {
  // The last line may not rise above the bottom of the window: 100 lines with 20 visible allow a
  // top line up to 81. A text that fits gives 1.
  line = std::clamp(line, 1, std::max(1, GetLineCount() - GetVisibleLines() + 1));
  // Callers pass the current top line just to have it clamped again; when nothing moves, there is
  // no repaint and no event.
  if (line == topLine_) return;
  topLine_ = line;
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
  if (OnTopLineChanged) OnTopLineChanged(this, topLine_);
}

void TOvcCustomEditor::SetLeftColumn(int column) {
  // The longest line and the right margin set the limit: 100 characters, a margin of 10 and 80
  // visible columns allow a left column up to 30.
  column = std::clamp(column, 0, std::max(0, LongestLine() + rightMargin_ - GetVisibleColumns()));
  if (column == leftColumn_) return;
  leftColumn_ = column;
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
}

void TOvcCustomEditor::SetRightMargin(int value) {
  rightMargin_ = std::max(0, value);
  UpdateScrollBars();
}

void TOvcCustomEditor::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  SCROLLINFO v{};
  v.cbSize = sizeof v;
  v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  v.nMin = 0;
  v.nMax = GetLineCount() - 1;
  v.nPage = static_cast<UINT>(GetVisibleLines());
  v.nPos = topLine_ - 1;
  SetScrollInfo(GetHandle(), SB_VERT, &v, TRUE);
  SCROLLINFO h = v;
  h.nMax = std::max(0, LongestLine() + rightMargin_ - 1);
  h.nPage = static_cast<UINT>(GetVisibleColumns());
  h.nPos = leftColumn_;
  SetScrollInfo(GetHandle(), SB_HORZ, &h, TRUE);
}

void TOvcCustomEditor::ScrollCaret() {
  const int visible = GetVisibleLines();
  if (caretLine_ < topLine_) SetTopLine(caretLine_);
  else if (caretLine_ >= topLine_ + visible) SetTopLine(caretLine_ - visible + 1);
  const int columns = GetVisibleColumns();
  // The caret column counts from 1 and the left column from 0, hence the - 1. Column 90 with 80
  // visible columns and nothing scrolled gives a left column of 10.
  if (caretCol_ - 1 < leftColumn_) SetLeftColumn(caretCol_ - 1);
  else if (caretCol_ - 1 >= leftColumn_ + columns) SetLeftColumn(caretCol_ - columns);
  // Needed even when nothing scrolled, since the caret may have moved within the view.
  UpdateCaret();
}

void TOvcCustomEditor::WMVScroll(TWMScroll& message) {
  // The cases may leave the range of lines, as SB_BOTTOM does with the line count; SetTopLine
  // clamps the result.
  int top = topLine_;
  const int page = GetVisibleLines();
  switch (message.ScrollCode()) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBTRACK:
    // The scroll bar counts from 0, as set in UpdateScrollBars, and the top line from 1.
    case SB_THUMBPOSITION: top = message.Pos() + 1; break;
    case SB_TOP: top = 1; break;
    case SB_BOTTOM: top = GetLineCount(); break;
    default: return;
  }
  SetTopLine(top);
}

void TOvcCustomEditor::WMHScroll(TWMScroll& message) {
  int left = leftColumn_;
  const int page = GetVisibleColumns();
  switch (message.ScrollCode()) {
    case SB_LINELEFT: --left; break;
    case SB_LINERIGHT: ++left; break;
    case SB_PAGELEFT: left -= page; break;
    case SB_PAGERIGHT: left += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: left = message.Pos(); break;
    case SB_TOP: left = 0; break;
    case SB_BOTTOM: left = LongestLine(); break;
    default: return;
  }
  SetLeftColumn(left);
}

void TOvcCustomEditor::WMMouseWheel(TMessage& message) {
  // The high word is signed, and without the cast turning the wheel down would read as a large
  // positive number. A delta of -120 moves the top line down by 3.
  const int delta = short(HIWORD(message.WParam));
  SetTopLine(topLine_ - delta / 120 * 3);
  message.Result = 1;
}

void TOvcCustomEditor::WMSize(TWMSize& message) {
  INHERITED_MESSAGE(message);
  SetTopLine(topLine_);  // a taller window may show the last lines from an earlier top
  UpdateScrollBars();
}

void TOvcCustomEditor::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  // Must come before the caret is made again, as MakeCaret takes its size from the new
  // measurements.
  lineHeight_ = charWidth_ = 0;
  if (hasCaret_) MakeCaret();
  UpdateScrollBars();
  Invalidate();
}

// ---- Caret and selection --------------------------------------------------------------------

void TOvcCustomEditor::ClampCaret() {
  auto clamp = [this](int& line, int& col) {
    // The line is clamped first, because the limit of the column is the length of that line.
    // Column length + 1 is valid: the caret then stands behind the last character. The line count
    // must be at least 1 here, also for an empty text.
    line = std::clamp(line, 1, GetLineCount());
    col = std::clamp(col, 1, GetParaLength(line) + 1);
  };
  clamp(caretLine_, caretCol_);
  clamp(anchorLine_, anchorCol_);
}

void TOvcCustomEditor::MoveCaret(int line, int col, bool extend) {
  caretLine_ = line;
  caretCol_ = col;
  if (!extend) {
    anchorLine_ = line;
    anchorCol_ = col;
  }
  ClampCaret();
  ScrollCaret();
  Invalidate();
}

// The first position becomes the anchor and the second the caret, so a selection can run
// backwards. Unlike MoveCaret this does not scroll the caret into view.
void TOvcCustomEditor::SetSelection(int line1, int col1, int line2, int col2) {
  anchorLine_ = line1;
  anchorCol_ = col1;
  caretLine_ = line2;
  caretCol_ = col2;
  ClampCaret();
  UpdateCaret();
  Invalidate();
}

void TOvcCustomEditor::GetSelection(int& line1, int& col1, int& line2, int& col2) const {
  // Hands out the two ends in text order: an anchor at (5, 3) and a caret at (2, 7) give (2, 7) to
  // (5, 3). The code that cuts or replaces text relies on this order.
  const bool caretFirst = caretLine_ < anchorLine_ || (caretLine_ == anchorLine_ && caretCol_ < anchorCol_);
  line1 = caretFirst ? caretLine_ : anchorLine_;
  col1 = caretFirst ? caretCol_ : anchorCol_;
  line2 = caretFirst ? anchorLine_ : caretLine_;
  col2 = caretFirst ? anchorCol_ : caretCol_;
}

std::string TOvcCustomEditor::GetSelText() const {
  int l1, c1, l2, c2;
  GetSelection(l1, c1, l2, c2);
  if (l1 == l2) return GetPara(l1).substr(std::size_t(c1 - 1), std::size_t(c2 - c1));
  std::string text = GetPara(l1).substr(std::size_t(c1 - 1));
  for (int l = l1 + 1; l < l2; ++l) text += "\r\n" + GetPara(l);
  return text + "\r\n" + GetPara(l2).substr(0, std::size_t(c2 - 1));
}

void TOvcCustomEditor::SelectAll() {
  SetSelection(1, 1, GetLineCount(), GetParaLength(GetLineCount()) + 1);
}

void TOvcCustomEditor::GetCaretPosition(int& line, int& col) const {
  line = caretLine_;
  col = caretCol_;
}

void TOvcCustomEditor::SetCaretPosition(int line, int col) { MoveCaret(line, col, false); }

// Offsets count from 0 over the whole text, with 2 for each line end. For "abc" and "de", position
// (2, 2) is 3 + 2 + 1 = 6.
int TOvcCustomEditor::GetSelStart() const {
  int l1, c1, l2, c2;
  GetSelection(l1, c1, l2, c2);
  int offset = 0;
  for (int l = 1; l < l1; ++l) offset += GetParaLength(l) + 2;
  return offset + c1 - 1;
}

void TOvcCustomEditor::SetSelStart(int value) {
  int line = 1;
  value = std::max(0, value);
  while (line < GetLineCount() && value > GetParaLength(line) + 1) {
    value -= GetParaLength(line) + 2;
    ++line;
  }
  SetSelection(line, value + 1, line, value + 1);
}

int TOvcCustomEditor::GetSelLength() const {
  int l1, c1, l2, c2;
  GetSelection(l1, c1, l2, c2);
  if (l1 == l2) return c2 - c1;
  // The rest of the first line plus its line end. From (1, 2) to (2, 2) in "abc" and "de" this is
  // 3 - 2 + 1 + 2 = 4, and the last line adds 1: the 5 characters of "bc\r\nd".
  int length = GetParaLength(l1) - c1 + 1 + 2;
  for (int l = l1 + 1; l < l2; ++l) length += GetParaLength(l) + 2;
  return length + c2 - 1;
}

void TOvcCustomEditor::SetHideSelection(bool value) {
  hideSelection_ = value;
  Invalidate();
}

void TOvcCustomEditor::SetInsertMode(bool value) {
  if (value == insertMode_) return;
  insertMode_ = value;
  if (hasCaret_) MakeCaret();
}

void TOvcCustomEditor::SetHighlightColor(TColor value) {
  highlightColor_ = value;
  Invalidate();
}

void TOvcCustomEditor::SetHighlightTextColor(TColor value) {
  highlightTextColor_ = value;
  Invalidate();
}

void TOvcCustomEditor::MakeCaret() {
  if (!HandleAllocated()) return;
  DestroyCaret();
  // A block in overwrite mode, a thin bar when inserting.
  CreateCaret(GetHandle(), nullptr, insertMode_ ? 2 : GetCharWidth(), GetLineHeight());
  // Set before UpdateCaret, which does nothing while the flag is off.
  hasCaret_ = true;
  UpdateCaret();
  ShowCaret(GetHandle());
}

void TOvcCustomEditor::UpdateCaret() {
  if (!hasCaret_ || !HandleAllocated()) return;
  ::SetCaretPos((caretCol_ - 1 - leftColumn_) * GetCharWidth(), (caretLine_ - topLine_) * GetLineHeight());
}

void TOvcCustomEditor::WMSetFocus(TWMSetFocus& message) {
  INHERITED_MESSAGE(message);
  MakeCaret();
  Invalidate();
}

void TOvcCustomEditor::WMKillFocus(TWMKillFocus& message) {
  INHERITED_MESSAGE(message);
  // The system has one caret for the whole message queue, so it is given back when the focus
  // leaves.
  if (hasCaret_) DestroyCaret();
  hasCaret_ = false;
  // A hidden selection is drawn just while the editor has the focus, so losing or gaining it
  // changes the picture.
  Invalidate();
}

// ---- Editing --------------------------------------------------------------------------------

void TOvcCustomEditor::ReplaceRange(int line1, int col1, int line2, int col2, const std::string& text) {
  if (paras_.empty()) paras_.emplace_back();
  std::vector<std::string> pieces = SplitLines(text, true);
  if (pieces.empty()) pieces.emplace_back();
  std::string& first = paras_[std::size_t(line1 - 1)];
  // Copied before anything changes, since the range's last paragraph may be the one overwritten
  // below.
  const std::string tail = paras_[std::size_t(line2 - 1)].substr(std::size_t(col2 - 1));
  // Worked out before the tail is appended to the last piece. Inserting "xy" at column 3 leaves
  // the caret at 5; inserting "a\r\nbc" leaves it at column 3 of the new line.
  const int endCol = static_cast<int>(pieces.back().size()) + (pieces.size() == 1 ? col1 : 1);
  if (line1 == line2 && pieces.size() == 1) {
    // The common case, within one paragraph: touches that paragraph only.
    first.replace(std::size_t(col1 - 1), first.size() - std::size_t(col1 - 1), pieces[0] + tail);
    if (longest_ >= 0) longest_ = std::max(longest_, static_cast<int>(first.size()));
  } else {
    // The text before the range joins the first piece and the text after it the last. With "hello"
    // and "world", deleting (1, 4) to (2, 3) has one empty piece, which becomes "hel" and then
    // "helrld".
    pieces.front() = first.substr(0, std::size_t(col1 - 1)) + pieces.front();
    pieces.back() += tail;
    int removed = -1, added = -1;
    // The old lengths have to be read before the erase. From the erase on, the reference first is
    // no longer valid.
    for (int l = line1; l <= line2; ++l) removed = std::max(removed, GetParaLength(l));
    for (const std::string& p : pieces) added = std::max(added, static_cast<int>(p.size()));
    paras_.erase(paras_.begin() + line1 - 1, paras_.begin() + line2);
    paras_.insert(paras_.begin() + line1 - 1, pieces.begin(), pieces.end());
    LongestReplaced(removed, added);
  }
  caretLine_ = anchorLine_ = line1 + static_cast<int>(pieces.size()) - 1;
  caretCol_ = anchorCol_ = endCol;
  Changed();
}

// Replaces the selection, or inserts at the caret when there is none. The read-only flag is not
// looked at here or in DeleteSelection; the typing, clipboard and command code checks it first.
void TOvcCustomEditor::InsertString(const std::string& text) {
  int l1, c1, l2, c2;
  GetSelection(l1, c1, l2, c2);
  ReplaceRange(l1, c1, l2, c2, text);
}

void TOvcCustomEditor::DeleteSelection() {
  if (SelectionAvail()) InsertString(std::string());
}

void TOvcCustomEditor::TypeChar(char ch) {
  if (readOnly_) return;
  // Overwriting takes the character at the caret, but at the end of a line the new one is
  // inserted, so the line end is not swallowed. A selection is replaced in either mode.
  if (!SelectionAvail() && !insertMode_ && caretCol_ <= GetParaLength(caretLine_)) {
    ReplaceRange(caretLine_, caretCol_, caretLine_, caretCol_ + 1, std::string(1, ch));
    return;
  }
  InsertString(std::string(1, ch));
}

void TOvcCustomEditor::CopyToClipboard() {
  if (!SelectionAvail() || !OpenClipboard(GetHandle())) return;
  const std::string text = GetSelText();
  EmptyClipboard();
  // CF_TEXT ends with a zero byte, hence the extra one, which c_str supplies to the copy below.
  HANDLE block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (block) {
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    // Once this succeeds the block belongs to the system, so it is not freed here.
    SetClipboardData(CF_TEXT, block);
  }
  CloseClipboard();
}

void TOvcCustomEditor::CutToClipboard() {
  if (readOnly_) return;
  CopyToClipboard();
  DeleteSelection();
}

void TOvcCustomEditor::PasteFromClipboard() {
  if (readOnly_ || !OpenClipboard(GetHandle())) return;
  std::string text;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(block));
    // The length is limited by the block's size as well, because the block comes from another
    // program and might have no closing zero.
    if (p) text.assign(p, strnlen(p, GlobalSize(block)));
    GlobalUnlock(block);
  }
  // The text has been copied out, so the clipboard is released before InsertString runs the change
  // handler.
  CloseClipboard();
  if (!text.empty()) InsertString(text);
}

// True means the command is known, even if it had nothing to do, as with Delete in a read-only
// text. KeyDown then takes the key as used; an unknown command gives false and leaves it.
bool TOvcCustomEditor::ProcessCommand(int command) {
  const bool extend = (command & ccExtend) != 0;
  // Copies, as the calls below move the caret.
  const int line = caretLine_, col = caretCol_;
  const int length = GetParaLength(line);
  switch (command & ~ccExtend) {
    case ccLeft:
      // At either end of the text, left and right still call MoveCaret with the old position, so
      // that a selection is dropped when Shift is not held.
      if (col > 1) MoveCaret(line, col - 1, extend);
      else if (line > 1) MoveCaret(line - 1, GetParaLength(line - 1) + 1, extend);
      else MoveCaret(line, col, extend);
      break;
    case ccRight:
      if (col <= length) MoveCaret(line, col + 1, extend);
      else if (line < GetLineCount()) MoveCaret(line + 1, 1, extend);
      else MoveCaret(line, col, extend);
      break;
    // The column is passed on as it is and cut to the length of the new line. It is not
    // remembered, so passing a short line loses it.
    case ccUp: MoveCaret(line - 1, col, extend); break;
    case ccDown: MoveCaret(line + 1, col, extend); break;
    case ccWordLeft: {
      const std::string p = GetPara(line);
      // The number of characters before the caret. In "foo  bar" at column 6 it is 5; the spaces
      // bring it to 3 and the word to 0, so the caret lands on column 1.
      int c = col - 1;
      if (c == 0) {
        if (line > 1) MoveCaret(line - 1, GetParaLength(line - 1) + 1, extend);
        break;
      }
      while (c > 0 && !IsWordChar(p[std::size_t(c - 1)])) --c;
      while (c > 0 && IsWordChar(p[std::size_t(c - 1)])) --c;
      MoveCaret(line, c + 1, extend);
      break;
    }
    case ccWordRight: {
      const std::string p = GetPara(line);
      // The index of the character after the caret. In "foo  bar" at column 1, the word brings it
      // from 0 to 3 and the spaces to 5, so the caret lands on column 6, the start of "bar".
      int c = col - 1;
      if (c >= length) {
        if (line < GetLineCount()) MoveCaret(line + 1, 1, extend);
        break;
      }
      while (c < length && IsWordChar(p[std::size_t(c)])) ++c;
      while (c < length && !IsWordChar(p[std::size_t(c)])) ++c;
      MoveCaret(line, c + 1, extend);
      break;
    }
    case ccHome: MoveCaret(line, 1, extend); break;
    case ccEnd: MoveCaret(line, length + 1, extend); break;
    case ccPrevPage: {
      const int page = GetVisibleLines();
      // The view moves before the caret, so the caret keeps its row in the window where the text
      // allows. The other way round, MoveCaret would scroll just far enough to show it.
      SetTopLine(topLine_ - page);
      MoveCaret(line - page, col, extend);
      break;
    }
    case ccNextPage: {
      const int page = GetVisibleLines();
      SetTopLine(topLine_ + page);
      MoveCaret(line + page, col, extend);
      break;
    }
    case ccTopOfText: MoveCaret(1, 1, extend); break;
    case ccEndOfText: MoveCaret(GetLineCount(), GetParaLength(GetLineCount()) + 1, extend); break;
    case ccScrollUp: SetTopLine(topLine_ - 1); break;
    case ccScrollDown: SetTopLine(topLine_ + 1); break;
    case ccBack:
      if (readOnly_) break;
      if (SelectionAvail()) DeleteSelection();
      else if (col > 1) ReplaceRange(line, col - 1, line, col, std::string());
      else if (line > 1) ReplaceRange(line - 1, GetParaLength(line - 1) + 1, line, 1, std::string());
      break;
    case ccDel:
      if (readOnly_) break;
      if (SelectionAvail()) DeleteSelection();
      else if (col <= length) ReplaceRange(line, col, line, col + 1, std::string());
      else if (line < GetParaCount()) ReplaceRange(line, col, line + 1, 1, std::string());
      break;
    case ccDelWord: {
      if (readOnly_) break;
      if (SelectionAvail()) {
        DeleteSelection();
        break;
      }
      // Selects back to the start of the word with the move command, then deletes that. At column
      // 1 this takes the line end before it; at the start of the text nothing is selected and
      // nothing happens.
      ProcessCommand(ccWordLeft | ccExtend);
      DeleteSelection();
      break;
    }
    case ccIns: SetInsertMode(!insertMode_); break;
    case ccNewLine:
      // The line end splits into two empty pieces, so ReplaceRange breaks the paragraph at the
      // caret.
      if (!readOnly_) InsertString("\r\n");
      break;
    case ccTab:
      if (!readOnly_) InsertString("\t");
      break;
    case ccCopy: CopyToClipboard(); break;
    case ccCut: CutToClipboard(); break;
    case ccPaste: PasteFromClipboard(); break;
    case ccSelectAll: SelectAll(); break;
    case ccNextField:
    case ccPrevField:
      if (TCustomForm* form = GetParentForm(this)) form->SelectNext(this, (command & ~ccExtend) == ccNextField, true);
      break;
    default: return false;
  }
  return true;
}

const TOvcCommandProcessor& TOvcCustomEditor::Commands() const {
  return controller_ ? *controller_->GetEntryCommands() : BuiltInCommands();
}

void TOvcCustomEditor::SetController(TOvcController* value) {
  // Taken off the old controller before the new one is stored. The notification asked for below
  // lets the pointer be cleared in Notification when the controller is destroyed first.
  if (controller_) controller_->RemoveFreeNotification(this);
  controller_ = value;
  if (controller_) controller_->FreeNotification(this);
}

void TOvcCustomEditor::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == controller_) controller_ = nullptr;
}

void TOvcCustomEditor::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // Zero means that the inherited call, with any handler it runs, has used up the key.
  if (key == 0) return;
  const int command = Commands().Translate(key, shift);
  // Clearing the key marks it as handled; a key without a command keeps its value.
  if (command != ccNone && ProcessCommand(command)) key = 0;
}

void TOvcCustomEditor::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  // Control characters came as commands through KeyDown.
  if (static_cast<unsigned char>(key) < 32 || key == 127) return;
  TypeChar(key);
  key = 0;
}

void TOvcCustomEditor::WMGetDlgCode(TMessage& message) {
  // Asks a dialog to pass on arrows, Tab and Enter, which it would otherwise use itself to move
  // between controls or press a button.
  message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
}

void TOvcCustomEditor::PointToPosition(int x, int y, int& line, int& col) {
  // A point above the text counts as the top line. One below the window gives a line further down,
  // so dragging there makes MoveCaret scroll.
  line = std::clamp(topLine_ + std::max(0, y) / GetLineHeight(), 1, GetLineCount());
  // Half a character is added so that the nearer gap is taken. With 8-pixel characters and nothing
  // scrolled, x = 11 gives column 2 and x = 12 gives column 3.
  col = std::clamp(leftColumn_ + (std::max(0, x) + GetCharWidth() / 2) / GetCharWidth() + 1, 1,
                   GetParaLength(line) + 1);
}

void TOvcCustomEditor::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    int line, col;
    PointToPosition(x, y, line, col);
    // With Shift held the anchor stays, so the click extends the selection to this point.
    MoveCaret(line, col, shift.Contains(ssShift));
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TOvcCustomEditor::MouseMove(TShiftState shift, int x, int y) {
  if (shift.Contains(ssLeft)) {
    int line, col;
    PointToPosition(x, y, line, col);
    // MoveCaret repaints the editor, so small movements within the same position are left out.
    if (line != caretLine_ || col != caretCol_) MoveCaret(line, col, true);
  }
  TCustomControl::MouseMove(shift, x, y);
}

// ---- Painting -------------------------------------------------------------------------------

void TOvcCustomEditor::WMEraseBkgnd(TWMEraseBkgnd& message) { message.Result = 1; }

void TOvcCustomEditor::DrawLine(TCanvas* canvas, int line, const TRect& rect) {
  // Lets text stay a reference on the rows below the last paragraph, without copying the others.
  static const std::string empty;
  const std::string& text = line <= GetParaCount() ? paras_[std::size_t(line - 1)] : empty;
  // Both count from 1 with the end exclusive; both 0 means nothing is selected on this line.
  int selStart = 0, selEnd = 0;
  if (SelectionAvail() && (!hideSelection_ || Focused())) {
    int l1, c1, l2, c2;
    GetSelection(l1, c1, l2, c2);
    if (line >= l1 && line <= l2) {
      selStart = line == l1 ? c1 : 1;
      // A selection going on past the line end takes the end too.
      selEnd = line == l2 ? c2 : static_cast<int>(text.size()) + 2;
    }
  }
  if (OnDrawLine) {
    // A handler that sets Handled has drawn the whole line, background included, since nothing
    // erases the window beforehand.
    TOvcDrawLineArgs args{canvas, rect, text, line, leftColumn_, selStart, selEnd, false};
    OnDrawLine(this, args);
    if (args.Handled) return;
  }
  canvas->GetBrush()->SetColor(GetColor());
  canvas->FillRect(rect);
  const int cw = GetCharWidth();
  // Runs before, in and after the selection, from the first visible column.
  const int first = leftColumn_ + 1;
  // For "abcdef" with 3 to 5 selected, the bounds are 1, 3, 5 and 8: before, in and after. Without
  // a selection they are 1, 1, 1 and 8, so the last run draws everything. Columns scrolled off to
  // the left are cut by the max.
  const int bounds[4] = {first, std::max(first, selStart), std::max(first, selEnd), static_cast<int>(text.size()) + 2};
  for (int run = 0; run < 3; ++run) {
    const int from = bounds[run], to = std::min(bounds[run + 1], static_cast<int>(text.size()) + 2);
    if (to <= from) continue;
    const bool selected = run == 1;
    canvas->GetBrush()->SetColor(selected ? highlightColor_ : GetColor());
    canvas->GetFont()->SetColor(selected ? highlightTextColor_ : GetFont()->GetColor());
    const int x = rect.left + (from - first) * cw;
    // The column after the last character stands for the line end. It can be highlighted but has
    // no character to draw, so the text stops one earlier than the run.
    const int end = std::min(to, static_cast<int>(text.size()) + 1);
    if (selected) canvas->FillRect(TRect{x, rect.top, rect.left + (to - first) * cw, rect.bottom});
    if (end > from) canvas->TextOut(x, rect.top, text.substr(std::size_t(from - 1), std::size_t(end - from)));
  }
}

void TOvcCustomEditor::Paint() {
  TCanvas* canvas = GetCanvas();
  // Set afresh for each paint, because DrawLine changes the colour of the canvas font.
  canvas->GetFont()->Assign(GetFont());
  const int lh = GetLineHeight();
  const int width = GetClientWidth(), height = GetClientHeight();
  int y = 0;
  // Goes on past the last paragraph to the bottom of the window. These rows have to be filled
  // here, as WMEraseBkgnd leaves the background alone.
  for (int line = topLine_; y < height; ++line, y += lh) DrawLine(canvas, line, TRect{0, y, width, y + lh});
}

// ---- The text-file editor -------------------------------------------------------------------

void TOvcTextFileEditor::SetBackupExt(const std::string& value) {
  // Stored without the dot, as BackupName adds one: ".bak" and "bak" both turn "notes.txt" into
  // "notes.bak".
  backupExt_ = !value.empty() && value[0] == '.' ? value.substr(1) : value;
}

std::string TOvcTextFileEditor::BackupName(const std::string& fileName) const {
  return ChangeFileExt(fileName, "." + backupExt_);
}

void TOvcTextFileEditor::LoadFromFile(const std::string& fileName) {
  std::string text;
  {
    // The whole file is read before the editor is touched, so an exception here leaves the old
    // text and file name in place. The block closes the file as soon as it is read.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    text.resize(std::size_t(stream.GetSize()));
    if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<LongInt>(text.size()));
  }
  GetLines()->SetTextStr(text);
  fileName_ = fileName;
  SetModified(false);
}

void TOvcTextFileEditor::SaveToFile(const std::string& fileName) {
  // Written beside the file and renamed over it, so a failed write leaves the old one as it
  // was and the file is never missing.
  TSaveStream stream(fileName);
  // Line ends are written as CR LF, after the last paragraph too, whatever kind the loaded file
  // had.
  const std::string text = GetLines()->GetTextStr();
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<LongInt>(text.size()));
  if (makeBackup_ && FileExists(fileName)) {
    // The old contents stay under the backup name: a second name of the old file, made before
    // the new one takes its place (a copy where the file system has no second names).
    const std::string backup = BackupName(fileName);
    // If the backup name is the file's own name, no backup is made, since the delete would remove
    // the file itself. An older backup must go first, as link fails on an existing name; if it
    // cannot be deleted, the save goes on without a new backup.
    if (!SameText(backup, fileName) && (!FileExists(backup) || DeleteFile(backup)) &&
        ::link(ToSystemPath(fileName).c_str(), ToSystemPath(backup).c_str()) != 0)
      CopyFile(fileName, backup, true);
  }
  stream.Commit();
  // Reached after the commit, so an exception in an earlier step keeps the old name and the
  // modified flag.
  fileName_ = fileName;
  SetModified(false);
}
