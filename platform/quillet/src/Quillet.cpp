// The Quillet32 edit window and its group window.
#include <quillet/Quillet.h>

#include <gdi/Blit.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Objects.h>
#include <gdi/Text.h>
#include <win/CtlMessages.h>
#include <win/Input.h>
#include <win/Messages.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/Window.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace quillet;

namespace {
// The text; a group's windows share one.
struct TDoc {
  std::vector<std::string> lines{std::string()};
  bool modified = false;
  std::string fileName;
  // An edit undone puts `lines` back in place of the `count` lines starting at `first`.
  struct TUndo {
    std::size_t first = 0, count = 0, oldSize = 0;
    std::vector<std::string> lines;
    bool open = true;  // count is known once the edit is done
  };
  std::deque<TUndo> undo, redo;
};

struct TEdit {
  HWND hwnd = nullptr;
  std::shared_ptr<TDoc> doc = std::make_shared<TDoc>();
  std::uint32_t style = 0, options = 0, format = 0, searchFlags = 0;
  int notifyId = 0;
  HWND notify = nullptr;
  bool insert = true, readOnly = false, highlight = false;
  int paintMode = 0, tabSize = 8, undoDepth = -1;
  std::size_t curLine = 0, curPos = 0, anchorLine = 0, anchorPos = 0;  // 0-based
  std::size_t scanLine = 0;
  std::string fileMask, find, replace;
  std::vector<std::pair<Byte, Byte>> syntax;
  long bookmarks[16] = {};
  std::size_t firstLine = 0;
};

constexpr int kMaxUndo = 909;

TEdit* Edit(HWND w) { return reinterpret_cast<TEdit*>(GetWindowLongPtr(w, GWLP_USERDATA)); }

void Notify(TEdit* e, unsigned code) {
  if (e->notify && IsWindow(e->notify))
    SendMessage(e->notify, WM_COMMAND, MAKEWPARAM(WORD(e->notifyId), WORD(code)), LPARAM(e->hwnd));
}
LRESULT NotifyResult(TEdit* e, unsigned code) {
  if (!e->notify || !IsWindow(e->notify)) return 0;
  return SendMessage(e->notify, WM_COMMAND, MAKEWPARAM(WORD(e->notifyId), WORD(code)), LPARAM(e->hwnd));
}

// Writes text into a buffer whose first 32-bit field holds its room; at most room - 1
// characters and a zero. Answers the characters written.
LRESULT FillBuffer(LPARAM buffer, const std::string& text, std::uint32_t room) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || room == 0) return 0;
  std::size_t n = std::min<std::size_t>(text.size(), room - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return LRESULT(n);
}
std::uint32_t RoomOf(LPARAM buffer) {
  std::uint32_t room = 0;
  if (buffer) std::memcpy(&room, reinterpret_cast<const void*>(buffer), 4);
  return room;
}

std::string Joined(const TDoc& d, const char* eol = "\r\n") {
  std::string r;
  for (std::size_t i = 0; i < d.lines.size(); ++i) {
    if (i) r += eol;
    r += d.lines[i];
  }
  return r;
}

// Lines of a text with CR LF, LF or lone CR line ends; both ends are found with memchr.
std::vector<std::string> SplitLines(const char* p, std::size_t size) {
  std::vector<std::string> lines;
  const char* end = p + size;
  for (;;) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    const char* stop = lf ? lf : end;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(stop - p)));
    const char* q = cr ? cr : stop;
    lines.emplace_back(p, q);
    if (q == end) break;
    p = q + 1;
    if (*q == '\r' && p < end && *p == '\n') ++p;
  }
  return lines;
}
std::vector<std::string> SplitLines(const std::string& text) { return SplitLines(text.data(), text.size()); }

void RememberRange(TEdit* e, std::size_t first, std::size_t count) {
  TDoc& d = *e->doc;
  int depth = e->undoDepth < 0 ? kMaxUndo : e->undoDepth;
  d.redo.clear();
  if (depth == 0) return;
  first = std::min(first, d.lines.size());
  count = std::min(count, d.lines.size() - first);
  TDoc::TUndo u;
  u.first = first;
  u.count = count;
  u.oldSize = d.lines.size();
  u.lines.assign(d.lines.begin() + std::ptrdiff_t(first), d.lines.begin() + std::ptrdiff_t(first + count));
  d.undo.push_back(std::move(u));
  while (int(d.undo.size()) > depth) d.undo.pop_front();
}
void Remember(TEdit* e) { RememberRange(e, 0, e->doc->lines.size()); }
void Forget(TEdit* e) {
  if (!e->doc->undo.empty() && e->doc->undo.back().open) e->doc->undo.pop_back();
}

void Changed(TEdit* e) {
  auto& undo = e->doc->undo;
  if (!undo.empty() && undo.back().open) {
    undo.back().count = undo.back().count + e->doc->lines.size() - undo.back().oldSize;
    undo.back().open = false;
  }
  e->doc->modified = true;
  InvalidateRect(e->hwnd, nullptr, TRUE);
  Notify(e, QN_CHANGE);
}

void ClampCaret(TEdit* e) {
  auto& lines = e->doc->lines;
  e->curLine = std::min(e->curLine, lines.size() - 1);
  e->curPos = std::min(e->curPos, lines[e->curLine].size());
  e->anchorLine = std::min(e->anchorLine, lines.size() - 1);
  e->anchorPos = std::min(e->anchorPos, lines[e->anchorLine].size());
}

void SelRange(TEdit* e, std::size_t& l1, std::size_t& p1, std::size_t& l2, std::size_t& p2) {
  ClampCaret(e);
  l1 = e->anchorLine, p1 = e->anchorPos, l2 = e->curLine, p2 = e->curPos;
  if (l1 > l2 || (l1 == l2 && p1 > p2)) std::swap(l1, l2), std::swap(p1, p2);
}

void RememberSel(TEdit* e) {
  std::size_t l1, p1, l2, p2;
  SelRange(e, l1, p1, l2, p2);
  RememberRange(e, l1, l2 - l1 + 1);
}

std::string SelText(TEdit* e) {
  std::size_t l1, p1, l2, p2;
  SelRange(e, l1, p1, l2, p2);
  auto& lines = e->doc->lines;
  if (l1 == l2) return lines[l1].substr(p1, p2 - p1);
  std::string r = lines[l1].substr(p1);
  for (std::size_t l = l1 + 1; l < l2; ++l) r += "\r\n" + lines[l];
  r += "\r\n" + lines[l2].substr(0, p2);
  return r;
}

// Replaces the selection with text (which may hold line ends); the caret ends after it.
void ReplaceSel(TEdit* e, const std::string& text) {
  std::size_t l1, p1, l2, p2;
  SelRange(e, l1, p1, l2, p2);
  auto& lines = e->doc->lines;
  std::string tail = lines[l2].substr(p2);
  std::vector<std::string> parts = SplitLines(text);
  lines[l1] = lines[l1].substr(0, p1) + parts[0];
  lines.erase(lines.begin() + std::ptrdiff_t(l1) + 1, lines.begin() + std::ptrdiff_t(l2) + 1);
  lines.insert(lines.begin() + std::ptrdiff_t(l1) + 1, parts.begin() + 1, parts.end());
  std::size_t last = l1 + parts.size() - 1;
  e->curLine = last;
  e->curPos = lines[last].size();
  lines[last] += tail;
  e->anchorLine = e->curLine;
  e->anchorPos = e->curPos;
}

bool LoadFile(TEdit* e, const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return false;
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  std::unique_ptr<char[]> content(new char[std::size_t(size) + 1]);  // not cleared: read over
  in.seekg(0);
  if (size > 0 && !in.read(content.get(), size)) return false;
  TDoc& d = *e->doc;
  d.lines = SplitLines(content.get(), std::size_t(size));
  // A final line end does not start another line.
  if (d.lines.size() > 1 && d.lines.back().empty()) d.lines.pop_back();
  d.modified = false;
  d.fileName = name;
  d.undo.clear();
  d.redo.clear();
  e->curLine = e->curPos = e->anchorLine = e->anchorPos = 0;
  InvalidateRect(e->hwnd, nullptr, TRUE);
  return true;
}

bool SaveFile(TEdit* e, const std::string& name) {
  const char* eol = (e->options & QO_UNIXSAVE) ? "\n" : (e->options & QO_MACSAVE) ? "\r" : "\r\n";
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const auto& lines = e->doc->lines;
  for (const auto& l : lines) out << l << eol;
  out.close();
  if (!out) return false;
  e->doc->modified = false;
  e->doc->fileName = name;
  return true;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
char Fold(char c, bool matchCase) {
  return matchCase ? c : char(std::tolower(static_cast<unsigned char>(c)));
}

// The next match at or after (line, pos); false when none.
bool FindFrom(TEdit* e, std::size_t& line, std::size_t& pos) {
  if (e->find.empty()) return false;
  bool matchCase = e->searchFlags & 0x100, whole = e->searchFlags & 0x10;
  const auto& lines = e->doc->lines;
  std::string needle = e->find;
  for (auto& c : needle) c = Fold(c, matchCase);
  for (std::size_t l = line; l < lines.size(); ++l) {
    const std::string& s = lines[l];
    for (std::size_t p = (l == line ? pos : 0); p + needle.size() <= s.size(); ++p) {
      std::size_t k = 0;
      while (k < needle.size() && Fold(s[p + k], matchCase) == needle[k]) ++k;
      if (k < needle.size()) continue;
      if (whole && ((p > 0 && IsWordChar(s[p - 1])) ||
                    (p + k < s.size() && IsWordChar(s[p + k]))))
        continue;
      line = l;
      pos = p;
      return true;
    }
  }
  return false;
}

LRESULT FindCommand(TEdit* e, WPARAM what) {
  if (what == 2) {
    if (e->find.empty()) return 0;
    Remember(e);
    long count = 0;
    std::size_t line = 0, pos = 0;
    while (FindFrom(e, line, pos)) {
      std::string& s = e->doc->lines[line];
      s.replace(pos, e->find.size(), e->replace);
      pos += e->replace.size();
      ++count;
    }
    if (count) Changed(e);
    else Forget(e);
    return count;
  }
  std::size_t line = e->curLine, pos = e->curPos;
  if (what == 1) {  // replace the current match, if the selection is one, then find the next
    if (SelText(e).size() == e->find.size() && !e->find.empty()) {
      std::size_t l1, p1, l2, p2;
      SelRange(e, l1, p1, l2, p2);
      std::size_t ml = l1, mp = p1;
      if (FindFrom(e, ml, mp) && ml == l1 && mp == p1) {
        RememberSel(e);
        ReplaceSel(e, e->replace);
        Changed(e);
      }
    }
    line = e->curLine, pos = e->curPos;
  }
  if ((e->searchFlags & 3) == 2 && !FindFrom(e, line, pos)) line = 0, pos = 0;
  if (!FindFrom(e, line, pos)) return 0;
  e->anchorLine = line;
  e->anchorPos = pos;
  e->curLine = line;
  e->curPos = pos + e->find.size();
  InvalidateRect(e->hwnd, nullptr, TRUE);
  return 1;
}

// The word at the caret: code 1 and its text, or 0 when the caret is not on a word.
LRESULT WordQuery(TEdit* e, LPARAM record) {
  if (!record) return 1;
  Byte* rec = reinterpret_cast<Byte*>(record);
  ClampCaret(e);
  const std::string& s = e->doc->lines[e->curLine];
  std::size_t a = e->curPos, b = e->curPos;
  while (a > 0 && IsWordChar(s[a - 1])) --a;
  while (b < s.size() && IsWordChar(s[b])) ++b;
  if (a == b) return 1;
  std::string word = s.substr(a, std::min<std::size_t>(b - a, 1025));
  std::int16_t code = 1;
  std::int32_t value = std::int32_t(e->curLine + 1);
  std::memcpy(rec + 4, &code, 2);
  std::memcpy(rec + 6, &value, 4);
  std::memcpy(rec + 10, word.c_str(), word.size() + 1);
  return 0;
}

void WriteSel(LPARAM record, std::size_t l1, std::size_t p1, std::size_t l2, std::size_t p2) {
  Byte* r = reinterpret_cast<Byte*>(record);
  std::uint16_t sp = std::uint16_t(p1 + 1), ep = std::uint16_t(p2 + 1);
  std::uint32_t sl = std::uint32_t(l1 + 1), el = std::uint32_t(l2 + 1);
  std::memcpy(r, &sp, 2);
  std::memcpy(r + 2, &ep, 2);
  std::memcpy(r + 4, &sl, 4);
  std::memcpy(r + 8, &el, 4);
}

void Paint(TEdit* e) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(e->hwnd, &ps);
  RECT rc;
  GetClientRect(e->hwnd, &rc);
  HDC target = dc;
  HBITMAP own = nullptr;
  HDC mem = nullptr;
  if ((e->style & QS_PAINTEVENTS) && e->notify) {
    // The control may hand back a bitmap of its painting (memory-context paint mode); it is ours.
    LRESULT bmp = SendMessage(e->notify, QR_PAINT, WPARAM(dc), 0);
    if (bmp) {
      own = reinterpret_cast<HBITMAP>(bmp);
      mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, own);
      BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      DeleteObject(own);
      EndPaint(e->hwnd, &ps);
      return;
    }
  }
  if (e->style & QS_DESIGN) {
    EndPaint(e->hwnd, &ps);
    return;
  }
  HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(target, &rc, back);
  DeleteObject(back);
  SetBkMode(target, OPAQUE);
  SIZE ch{8, 16};
  GetTextExtentPoint32(target, "M", 1, &ch);
  if (ch.cy <= 0) ch.cy = 16;
  std::size_t l1, p1, l2, p2;
  SelRange(e, l1, p1, l2, p2);
  const auto& lines = e->doc->lines;
  for (std::size_t i = e->firstLine, y = 0; i < lines.size() && int(y) < rc.bottom; ++i, y += std::size_t(ch.cy)) {
    const std::string& s = lines[i];
    bool inSel = (i > l1 || (i == l1 && p1 < s.size())) && i <= l2 && !(l1 == l2 && p1 == p2);
    SetBkColor(target, GetSysColor(COLOR_WINDOW));
    SetTextColor(target, GetSysColor(COLOR_WINDOWTEXT));
    if (!inSel) {
      TextOut(target, 2, int(y), s);
      continue;
    }
    std::size_t a = i == l1 ? p1 : 0, b = i == l2 ? p2 : s.size();
    TextOut(target, 2, int(y), s.substr(0, a));
    SIZE pre{};
    GetTextExtentPoint32(target, s.c_str(), int(a), &pre);
    if (e->notify) SendMessage(e->notify, QR_SELCOLORS, WPARAM(target), 0);
    else SetBkColor(target, GetSysColor(COLOR_HIGHLIGHT)), SetTextColor(target, GetSysColor(COLOR_HIGHLIGHTTEXT));
    std::string mid = s.substr(a, b - a);
    TextOut(target, 2 + pre.cx, int(y), mid);
    SIZE midSize{};
    GetTextExtentPoint32(target, mid.c_str(), int(mid.size()), &midSize);
    SetBkColor(target, GetSysColor(COLOR_WINDOW));
    SetTextColor(target, GetSysColor(COLOR_WINDOWTEXT));
    TextOut(target, 2 + pre.cx + midSize.cx, int(y), s.substr(b));
  }
  EndPaint(e->hwnd, &ps);
}

void TypeChar(TEdit* e, char c) {
  if (e->readOnly) return;
  RememberSel(e);
  ClampCaret(e);
  std::string& s = e->doc->lines[e->curLine];
  if (!e->insert && e->curPos < s.size() && e->anchorLine == e->curLine && e->anchorPos == e->curPos)
    s[e->curPos] = c, ++e->curPos;
  else if (e->anchorLine != e->curLine || e->anchorPos != e->curPos)
    ReplaceSel(e, std::string(1, c));
  else
    s.insert(e->curPos++, 1, c);
  e->anchorLine = e->curLine;
  e->anchorPos = e->curPos;
  Changed(e);
}

void NewLine(TEdit* e) {
  if (e->readOnly) return;
  RememberSel(e);
  ClampCaret(e);
  std::string indent;
  if (e->options & QO_AUTOINDENT) {
    const std::string& s = e->doc->lines[e->curLine];
    for (char c : s) {
      if (c != ' ' && c != '\t') break;
      indent.push_back(c);
    }
  }
  ReplaceSel(e, "\n" + indent);
  Changed(e);
}

LRESULT Command(TEdit* e, unsigned cmd) {
  switch (cmd) {
    case QC_NEW:
      e->doc->lines = {std::string()};
      e->doc->fileName.clear();
      e->doc->modified = false;
      Notify(e, QN_NEWFILE);
      InvalidateRect(e->hwnd, nullptr, TRUE);
      return 0;
    case QC_RELOAD:
      if (!e->doc->fileName.empty() && !LoadFile(e, e->doc->fileName)) Notify(e, QN_FILEERROR);
      return 0;
    case QC_SAVE:
      if (!e->doc->fileName.empty() && !SaveFile(e, e->doc->fileName)) Notify(e, QN_FILEERROR);
      return 0;
    case QC_DUPLICATE: {
      ClampCaret(e);
      RememberRange(e, e->curLine, 1);
      auto& lines = e->doc->lines;
      lines.insert(lines.begin() + std::ptrdiff_t(e->curLine) + 1, lines[e->curLine]);
      Changed(e);
      return 0;
    }
    case QC_FINDNEXT: return FindCommand(e, 0);
    case QC_SELECTALL:
      e->anchorLine = e->anchorPos = 0;
      e->curLine = e->doc->lines.size() - 1;
      e->curPos = e->doc->lines.back().size();
      InvalidateRect(e->hwnd, nullptr, TRUE);
      return 0;
    default:
      return 0;  // dialogs (open, save as, find, replace, go to line, font) are not shown headless
  }
}

LRESULT EditProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  TEdit* e = Edit(w);
  if (msg == WM_NCCREATE) {
    auto* ne = new TEdit();
    ne->hwnd = w;
    ne->style = std::uint32_t(reinterpret_cast<CREATESTRUCT*>(lp)->style);
    ne->highlight = ne->style & QS_HIGHLIGHT;
    SetWindowLongPtr(w, GWLP_USERDATA, LONG_PTR(ne));
    return DefWindowProc(w, msg, wp, lp);
  }
  if (!e) return DefWindowProc(w, msg, wp, lp);
  auto& doc = *e->doc;
  switch (msg) {
    case WM_NCDESTROY:
      SetWindowLongPtr(w, GWLP_USERDATA, 0);
      delete e;
      return DefWindowProc(w, msg, wp, lp);
    case WM_PAINT: Paint(e); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_CHAR:
      if (wp == '\r') NewLine(e);
      else if (wp == '\t' || (wp >= 32 && wp < 256 && wp != 127)) TypeChar(e, char(wp));
      return 0;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_INSERT:
          e->insert = !e->insert;
          Notify(e, e->insert ? QN_INSERT : QN_OVERWRITE);
          return 0;
        case VK_LEFT: if (e->curPos) --e->curPos; break;
        case VK_RIGHT: ++e->curPos; break;
        case VK_UP: if (e->curLine) --e->curLine; break;
        case VK_DOWN: ++e->curLine; break;
        case VK_HOME: e->curPos = 0; break;
        case VK_END: e->curPos = std::string::npos; break;
        case VK_BACK:
          if (!e->readOnly && (e->curPos || e->curLine)) {
            ClampCaret(e);
            if (e->curPos) RememberRange(e, e->curLine, 1);
            else RememberRange(e, e->curLine - 1, 2);
            if (e->curPos) {
              doc.lines[e->curLine].erase(--e->curPos, 1);
            } else {
              e->curPos = doc.lines[e->curLine - 1].size();
              doc.lines[e->curLine - 1] += doc.lines[e->curLine];
              doc.lines.erase(doc.lines.begin() + std::ptrdiff_t(e->curLine));
              --e->curLine;
            }
            e->anchorLine = e->curLine, e->anchorPos = e->curPos;
            Changed(e);
          }
          return 0;
        default: return 1;  // not a key of the window's own (characters come as WM_CHAR)
      }
      ClampCaret(e);
      e->anchorLine = e->curLine, e->anchorPos = e->curPos;
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_VSCROLL:
      if (LOWORD(wp) == SB_LINEDOWN && e->firstLine + 1 < doc.lines.size()) ++e->firstLine;
      if (LOWORD(wp) == SB_LINEUP && e->firstLine) --e->firstLine;
      InvalidateRect(w, nullptr, TRUE);
      Notify(e, QN_VSCROLL);
      return 0;
    case WM_HSCROLL: Notify(e, QN_HSCROLL); return 0;
    case WM_COMMAND: return Command(e, LOWORD(wp));
    case WM_CLEAR:
      if (e->readOnly) return 0;
      if (wp == 1) Remember(e);
      else RememberSel(e);
      if (wp == 1) {
        doc.lines = {std::string()};
        e->curLine = e->curPos = e->anchorLine = e->anchorPos = 0;
      } else {
        ReplaceSel(e, "");
      }
      Changed(e);
      return 0;
    case WM_COPY: case WM_CUT: case WM_PASTE: return 0;
    case EM_GETFIRSTVISIBLELINE: return LRESULT(e->firstLine);
    case QM_GETSEL: {
      if (!lp) return 1;
      std::size_t l1, p1, l2, p2;
      SelRange(e, l1, p1, l2, p2);
      WriteSel(lp, l1, p1, l2, p2);
      return 0;
    }
    case QM_SETSEL: {
      if (!lp) return 1;
      const Byte* r = reinterpret_cast<const Byte*>(lp);
      std::uint16_t sp, ep;
      std::uint32_t sl, el;
      std::memcpy(&sp, r, 2), std::memcpy(&ep, r + 2, 2), std::memcpy(&sl, r + 4, 4), std::memcpy(&el, r + 8, 4);
      e->anchorLine = sl ? sl - 1 : 0, e->anchorPos = sp ? sp - 1u : 0;
      e->curLine = el ? el - 1 : 0, e->curPos = ep ? ep - 1u : 0;
      ClampCaret(e);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    }
    case QM_GETSELLENGTH: return LRESULT(SelText(e).size());
    case QM_GETSELTEXT: return FillBuffer(lp, SelText(e), RoomOf(lp));
    case QM_LOADFILE: {
      const char* name = reinterpret_cast<const char*>(lp);
      if (!name || !LoadFile(e, name)) {
        Notify(e, QN_FILEERROR);
        return 1;
      }
      Notify(e, QN_NEWFILE);
      return 0;
    }
    case QM_SAVEFILE: {
      const char* name = reinterpret_cast<const char*>(lp);
      if (!name || !SaveFile(e, name)) {
        Notify(e, QN_FILEERROR);
        return 1;
      }
      return 0;
    }
    case QM_SETFILEMASK: e->fileMask = lp ? reinterpret_cast<const char*>(lp) : ""; return 0;
    case QM_SETINSERTMODE: e->insert = wp != 0; return 0;
    case QM_ISMODIFIED: return doc.modified ? 1 : 0;
    case QM_CLEARMODIFY: doc.modified = lp != 0; return 0;
    case QM_GETLINECOUNT: return LRESULT(doc.lines.size());
    case QM_SETNOTIFY: e->notifyId = int(wp), e->notify = reinterpret_cast<HWND>(lp); return 0;
    case QM_GETMENU: return 0;
    case QM_GETFIRSTPOS: return 0;
    case QM_GETFILENAME: return FillBuffer(lp, doc.fileName, RoomOf(lp));
    case QM_GETLINELENGTH: {
      std::size_t l = std::size_t(lp);
      return l >= 1 && l <= doc.lines.size() ? LRESULT(doc.lines[l - 1].size()) : -1;
    }
    case QM_REPLACESEL:
      if (e->readOnly) return 1;
      RememberSel(e);
      ReplaceSel(e, lp ? reinterpret_cast<const char*>(lp) : "");
      Changed(e);
      return 0;
    case QM_GETLINE: {
      if (!lp) return 0;
      std::uint32_t line, room;
      std::memcpy(&line, reinterpret_cast<const void*>(lp), 4);
      std::memcpy(&room, reinterpret_cast<const char*>(lp) + 4, 4);
      if (line < 1 || line > doc.lines.size()) return 0;
      if (room < 8) return 0;
      const std::string& s = doc.lines[line - 1];
      FillBuffer(lp, s, room);
      return LRESULT(s.size() + 1);  // non-zero: the line exists (even when empty)
    }
    case QM_CANUNDO: return wp ? !doc.redo.empty() : !doc.undo.empty();
    case QM_UNDO: {
      auto& from = wp ? doc.redo : doc.undo;
      auto& to = wp ? doc.undo : doc.redo;
      if (from.empty()) return 0;
      TDoc::TUndo u = std::move(from.back());
      from.pop_back();
      TDoc::TUndo inverse;
      inverse.first = u.first;
      inverse.count = u.lines.size();
      inverse.open = false;
      auto begin = doc.lines.begin() + std::ptrdiff_t(u.first);
      inverse.lines.assign(begin, begin + std::ptrdiff_t(u.count));
      doc.lines.erase(begin, begin + std::ptrdiff_t(u.count));
      doc.lines.insert(doc.lines.begin() + std::ptrdiff_t(u.first), u.lines.begin(), u.lines.end());
      if (doc.lines.empty()) doc.lines.emplace_back();
      to.push_back(std::move(inverse));
      ClampCaret(e);
      Changed(e);
      return 1;
    }
    case QM_CANFINDNEXT: return e->find.empty() ? 0 : 1;
    case QM_GETUNITS: return MAKELONG(8, 16);
    case QM_SETTABSIZE: e->tabSize = int(wp); return 0;
    case QM_SETSYNTAX: {
      e->syntax.clear();
      const Byte* pairs = reinterpret_cast<const Byte*>(lp);
      for (WPARAM i = 0; pairs && i < wp && i < 254; ++i) e->syntax.emplace_back(pairs[2 * i], pairs[2 * i + 1]);
      return 0;
    }
    case QM_EMPTYUNDO: doc.undo.clear(); doc.redo.clear(); return 0;
    case QM_SETREADONLY: e->readOnly = wp != 0; return 0;
    case QM_SETUNDODEPTH: e->undoDepth = int(std::int16_t(wp)); return 0;
    case QM_GETUNDOMAX: return kMaxUndo;
    case QM_SETSCAN: e->scanLine = e->curLine; return 0;
    case QM_GETWORD: case QM_GETCURRENTWORD: return WordQuery(e, lp);
    case QM_NEXTLINE:
      if (e->scanLine + 1 >= doc.lines.size()) return 1;
      ++e->scanLine;
      return 0;
    case QM_GETRESTOFLINE: {
      ClampCaret(e);
      if (!lp) return 1;
      FillBuffer(lp, doc.lines[e->curLine].substr(e->curPos), RoomOf(lp));
      return 0;
    }
    case QM_GETSCAN:
      if (!lp) return 1;
      WriteSel(lp, e->scanLine, 0, e->scanLine, doc.lines[std::min(e->scanLine, doc.lines.size() - 1)].size());
      return 0;
    case QM_CANCLOSE:
      if (!doc.modified) return 1;
      return NotifyResult(e, QN_ASKSTORE) == 0 ? 1 : 0;
    case QM_PROBE:
      if (std::uint32_t(lp) == kQuilletProbe) return LRESULT(kQuilletAnswer);
      return 0;
    case QM_SETOPTIONS: e->options = (e->options | std::uint32_t(wp)) & ~std::uint32_t(lp); return 0;
    case QM_SETBOOKMARK:
      if (wp >= 16) return 1;
      e->bookmarks[wp] = long(lp);
      return 0;
    case QM_GETBOOKMARK: return wp < 16 ? e->bookmarks[wp] : 0;
    case QM_BOOKMARKCOLOR: return 0;
    case QM_SETFORMAT: e->format = std::uint32_t(wp); InvalidateRect(w, nullptr, TRUE); return 0;
    case QM_GETFORMAT: return LRESULT(e->format);
    case QM_SETHIGHLIGHT: e->highlight = wp != 0; InvalidateRect(w, nullptr, TRUE); return 0;
    case QM_SETPAINTMODE:
      if (wp) e->style |= QS_PAINTEVENTS; else e->style &= ~QS_PAINTEVENTS;
      e->paintMode = int(wp);
      return 0;
    case QM_SETSEARCH:
      (wp ? e->replace : e->find) = lp ? reinterpret_cast<const char*>(lp) : "";
      return 0;
    case QM_GETSEARCH: return FillBuffer(lp, wp ? e->replace : e->find, RoomOf(lp));
    case QM_SETSEARCHFLAGS: e->searchFlags = std::uint32_t(wp); return 0;
    case QM_GETSEARCHFLAGS: return LRESULT(e->searchFlags);
    case QM_FIND: return FindCommand(e, wp);
    case QM_SETTEXT:
      Remember(e);
      doc.lines = SplitLines(lp ? reinterpret_cast<const char*>(lp) : "");
      e->curLine = e->curPos = e->anchorLine = e->anchorPos = 0;
      Changed(e);
      return 0;
    case QM_GETTEXT: return FillBuffer(lp, Joined(doc), RoomOf(lp));
    case QM_GETTEXTLENGTH: {
      std::size_t n = 0;
      for (const auto& l : doc.lines) n += l.size() + 2;
      return LRESULT(n - 2);
    }
    default: return DefWindowProc(w, msg, wp, lp);
  }
}

// The group window: its first member's text is the one every member shows.
struct TGroup {
  std::shared_ptr<TDoc> doc;
  std::vector<HWND> members;
};

LRESULT GroupProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto* g = reinterpret_cast<TGroup*>(GetWindowLongPtr(w, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtr(w, GWLP_USERDATA, LONG_PTR(new TGroup()));
      return DefWindowProc(w, msg, wp, lp);
    case WM_NCDESTROY:
      delete g;
      SetWindowLongPtr(w, GWLP_USERDATA, 0);
      return DefWindowProc(w, msg, wp, lp);
    case QM_PROBE: {
      if (std::uint32_t(lp) != kGroupProbe || !g) return 0;
      // A group whose edit windows are all gone no longer answers.
      g->members.erase(std::remove_if(g->members.begin(), g->members.end(), [](HWND m) { return !IsWindow(m); }),
                       g->members.end());
      return g->members.empty() ? 0 : LRESULT(kGroupAnswer);
    }
    case QM_JOINGROUP: {
      HWND member = reinterpret_cast<HWND>(wp);
      TEdit* e = IsWindow(member) ? Edit(member) : nullptr;
      if (!g || !e) return 0;
      if (!g->doc) g->doc = e->doc;
      e->doc = g->doc;
      g->members.push_back(member);
      for (HWND m : g->members) InvalidateRect(m, nullptr, TRUE);
      return LRESULT(g->members.size());
    }
    default: return DefWindowProc(w, msg, wp, lp);
  }
}

struct TRegistrar {
  TRegistrar() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = EditProc;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = kEditClass;
    RegisterClass(&wc);
    WNDCLASS gc{};
    gc.lpfnWndProc = GroupProc;
    gc.lpszClassName = kGroupClass;
    RegisterClass(&gc);
  }
  ~TRegistrar() {
    UnregisterClass(kEditClass, nullptr);
    UnregisterClass(kGroupClass, nullptr);
  }
};
TRegistrar registrar;
}  // namespace

extern "C" unsigned QuilletVersion() { return kVersion; }
