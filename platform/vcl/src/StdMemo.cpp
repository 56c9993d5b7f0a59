// TCustomMemo: a multi-line edit whose Lines read and write the window's text.
#include <vcl/StdCtrls.h>

#include <classes/Published.h>
#include <win/CtlMessages.h>
#include <win/Window.h>

#include <algorithm>
#include <cstring>

IMPLEMENT_CLASS(TCustomMemo) {}
IMPLEMENT_CLASS(TMemo) {
  Published<&TMemo::GetAlignment, &TMemo::SetAlignment>("Alignment", taLeftJustify);
  Published<&TMemo::GetBorderStyle, &TMemo::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TMemo::GetColor, &TMemo::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TMemo::GetCtl3D, &TMemo::SetCtl3D>("Ctl3D", true);
  Published<&TMemo::GetFont, &TMemo::SetFont>("Font");
  Published<&TMemo::GetHideSelection, &TMemo::SetHideSelection>("HideSelection", true);
  Published<&TMemo::GetLines, &TMemo::SetLines>("Lines");
  Published<&TMemo::GetMaxLength, &TMemo::SetMaxLength>("MaxLength", 0);
  Published<&TMemo::GetParentColor, &TMemo::SetParentColor>("ParentColor", false);
  Published<&TMemo::GetParentFont, &TMemo::SetParentFont>("ParentFont", true);
  Published<&TMemo::GetReadOnly, &TMemo::SetReadOnly>("ReadOnly", false);
  Published<&TMemo::GetScrollBars, &TMemo::SetScrollBars>("ScrollBars", ssNone);
  Published<&TMemo::GetTabOrder, &TMemo::SetTabOrder>("TabOrder");
  Published<&TMemo::GetTabStop, &TMemo::SetTabStop>("TabStop", true);
  Published<&TMemo::GetWantReturns, &TMemo::SetWantReturns>("WantReturns", true);
  Published<&TMemo::GetWantTabs, &TMemo::SetWantTabs>("WantTabs", false);
  Published<&TMemo::GetWordWrap, &TMemo::SetWordWrap>("WordWrap", true);
  Published<&TMemo::OnChange>("OnChange");
  Published<&TMemo::OnEnter>("OnEnter");
  Published<&TMemo::OnExit>("OnExit");
  Published<&TMemo::OnKeyDown>("OnKeyDown");
  Published<&TMemo::OnKeyPress>("OnKeyPress");
  Published<&TMemo::OnKeyUp>("OnKeyUp");
}

BEGIN_MESSAGE_MAP(TCustomMemo)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
END_MESSAGE_MAP

// ---- TMemoStrings ---------------------------------------------------------------------------
namespace {
LRESULT Send(TCustomMemo* memo, UINT msg, WPARAM w = 0, LPARAM l = 0) {
  return SendMessage(memo->GetHandle(), msg, w, l);
}
}  // namespace

Integer TMemoStrings::GetCount() {
  int count = int(Send(memo_, EM_GETLINECOUNT));
  // The empty line after a final line break is no line of its own.
  if (count > 0 && Send(memo_, EM_LINELENGTH, WPARAM(Send(memo_, EM_LINEINDEX, WPARAM(count - 1)))) == 0) --count;
  return count;
}

std::string TMemoStrings::Get(Integer index) {
  int start = int(Send(memo_, EM_LINEINDEX, WPARAM(index)));
  if (index < 0 || start < 0) return std::string();
  int length = int(Send(memo_, EM_LINELENGTH, WPARAM(start)));
  if (length <= 0) return std::string();
  // The line alone, so that reading every line costs the text once. The buffer's first word
  // gives its size, so a longer line is cut from a copy of the text up to its end.
  if (length <= 0xFFFF) {
    std::string line(std::max<std::size_t>(std::size_t(length), sizeof(WORD)), '\0');
    const WORD room = WORD(length);
    std::memcpy(line.data(), &room, sizeof room);
    line.resize(std::size_t(std::max<LRESULT>(0, Send(memo_, EM_GETLINE, WPARAM(index), LPARAM(line.data())))));
    return line;
  }
  std::string head(std::size_t(start) + std::size_t(length) + 1, '\0');
  head.resize(std::size_t(Send(memo_, WM_GETTEXT, WPARAM(head.size()), LPARAM(head.data()))));
  if (std::size_t(start) > head.size()) return std::string();
  return head.substr(std::size_t(start));
}

void TMemoStrings::Put(Integer index, const std::string& s) {
  int start = int(Send(memo_, EM_LINEINDEX, WPARAM(index)));
  if (index < 0 || start < 0) return;
  int length = int(Send(memo_, EM_LINELENGTH, WPARAM(start)));
  Send(memo_, EM_SETSEL, WPARAM(start), LPARAM(start + length));
  Send(memo_, EM_REPLACESEL, 0, LPARAM(s.c_str()));
}

void TMemoStrings::Insert(Integer index, const std::string& s) {
  if (index < 0) return;
  int start = int(Send(memo_, EM_LINEINDEX, WPARAM(index)));
  std::string line;
  if (start >= 0) {
    line = s + "\r\n";
  } else {
    // After the last line: a line break first, unless the text is empty.
    start = index > 0 ? int(Send(memo_, EM_LINEINDEX, WPARAM(index - 1))) : -1;
    if (start < 0) return;
    int length = int(Send(memo_, EM_LINELENGTH, WPARAM(start)));
    start += length;
    line = "\r\n" + s;
  }
  Send(memo_, EM_SETSEL, WPARAM(start), LPARAM(start));
  Send(memo_, EM_REPLACESEL, 0, LPARAM(line.c_str()));
}

void TMemoStrings::Delete(Integer index) {
  int start = int(Send(memo_, EM_LINEINDEX, WPARAM(index)));
  if (index < 0 || start < 0) return;
  int end = int(Send(memo_, EM_LINEINDEX, WPARAM(index + 1)));
  if (end < 0) end = start + int(Send(memo_, EM_LINELENGTH, WPARAM(start)));
  Send(memo_, EM_SETSEL, WPARAM(start), LPARAM(end));
  Send(memo_, EM_REPLACESEL, 0, LPARAM(""));
}

void TMemoStrings::Clear() { memo_->Clear(); }

std::string TMemoStrings::GetTextStr() { return memo_->GetText(); }

void TMemoStrings::SetTextStr(const std::string& value) {
  // Line breaks become CR LF, as the edit window expects.
  std::string text;
  text.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\r') {
      text += "\r\n";
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      text += "\r\n";
    } else {
      text += c;
    }
  }
  if (text != memo_->GetText()) memo_->SetText(text);
}

void TMemoStrings::SetUpdateState(bool updating) {
  if (memo_->HandleAllocated()) {
    SendMessage(memo_->GetHandle(), WM_SETREDRAW, updating ? 0 : 1, 0);
    if (!updating) memo_->Refresh();
  }
}

// ---- TCustomMemo ----------------------------------------------------------------------------
TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(new TMemoStrings(this)) {
  width_ = 185;
  height_ = 89;
  autoSize_ = false;
  controlStyle_.Exclude(csFixedHeight);
}

TCustomMemo::~TCustomMemo() { delete lines_; }

void TCustomMemo::CreateParams(TCreateParams& params) {
  static const DWORD alignments[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  static const DWORD scrollBars[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
  TCustomEdit::CreateParams(params);
  if (wordWrap_) params.Style &= ~DWORD(ES_AUTOHSCROLL);
  params.Style |= ES_MULTILINE | alignments[alignment_] | scrollBars[scrollBars_];
}

void TCustomMemo::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
  if (scrollBars_ == value) return;
  scrollBars_ = value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool value) {
  if (wordWrap_ == value) return;
  wordWrap_ = value;
  if (HandleAllocated()) RecreateWnd();
}

TPoint TCustomMemo::GetCaretPos() {
  DWORD start = 0, end = 0;
  SendMessage(GetHandle(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
  int line = int(SendMessage(handle_, EM_LINEFROMCHAR, WPARAM(end), 0));
  int lineStart = int(SendMessage(handle_, EM_LINEINDEX, WPARAM(line), 0));
  return TPoint{int(end) - lineStart, line};
}

void TCustomMemo::KeyPress(char& key) {
  TCustomEdit::KeyPress(key);
  if (key == '\r' && !wantReturns_) key = 0;
}

void TCustomMemo::WMGetDlgCode(TMessage& message) {
  INHERITED_MESSAGE(message);
  if (wantTabs_) message.Result |= DLGC_WANTTAB;
  else message.Result &= ~LRESULT(DLGC_WANTTAB);
  if (!wantReturns_) message.Result &= ~LRESULT(DLGC_WANTALLKEYS);
  // Asked about Enter, a memo that wants returns takes it (the edit window leaves Enter to the
  // dialog unless it has the want-return style, which the memo does not set).
  const auto* key = reinterpret_cast<const MSG*>(message.LParam);
  if (wantReturns_ && key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
    message.Result |= DLGC_WANTALLKEYS;
}

// A multi-line edit window reports no change when its whole text is set (a single-line one
// does): a text the program sets (Text, Lines.Text, Clear) is announced here, so OnChange
// hears of it as an edit's does. Like an edit's, only a memo that has its window reports.
void TCustomMemo::CMTextChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  if (HandleAllocated()) Change();
}
