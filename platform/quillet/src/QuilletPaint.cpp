// The edit window's painting: each line in runs (words, numbers, items and comments by the
// syntax set) in the colours the control answers, the selection and bookmarked lines, then the
// control's own painting on top.
#include <quillet/Quillet.h>

#include "QuilletEdit.h"

#include <gdi/Blit.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Objects.h>
#include <gdi/Text.h>
#include <win/Messages.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/Window.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace quillet;

namespace quillet::detail {
namespace {


// ---- Painting ----------------------------------------------------------------------------
// A run of a line: [begin, end) with its word code (0: not a word, drawn as it is) and value.
struct TRun {
  std::size_t begin, end;
  std::int16_t code;
  std::int32_t value;
};

// The item pair a character opens (its index), or -1; comment pairs (c, 0) are separate.
int ItemOpened(const TEditState* e, char c) {
  for (std::size_t i = 0; i < e->syntax.size(); ++i) {
    auto [c1, c2] = e->syntax[i];
    if (c2 != 0 && c1 != 1 && Byte(c) == c1) return int(i);
  }
  return -1;
}
bool OpensComment(const TEditState* e, char c) {
  for (auto [c1, c2] : e->syntax)
    if (c2 == 0 && c1 != 0 && Byte(c) == c1) return true;
  return false;
}
bool NumbersAreItems(const TEditState* e) {
  return std::find(e->syntax.begin(), e->syntax.end(), std::pair<Byte, Byte>(1, 1)) != e->syntax.end();
}

// The runs of a line; `open` is the item left open by the lines before (-1 for none) and
// becomes the one this line leaves open (only with multi-line items).
std::vector<TRun> Runs(const TEditState* e, std::string_view s, int& open) {
  std::vector<TRun> runs;
  bool multiline = e->options & QO_MULTILINE;
  std::size_t p = 0, n = s.size();
  auto item = [&](std::size_t from, std::size_t search, int index) {
    Byte close = e->syntax[std::size_t(index)].second;
    std::size_t at = s.find(char(close), search);
    if (at == std::string::npos) {
      runs.push_back({from, n, kWordItem, index});
      open = multiline ? index : -1;
      p = n;
    } else {
      runs.push_back({from, at + 1, kWordItem, index});
      open = -1;
      p = at + 1;
    }
  };
  if (open >= 0) item(0, 0, open);
  bool numbers = NumbersAreItems(e);
  while (p < n) {
    char c = s[p];
    if (OpensComment(e, c)) {
      runs.push_back({p, n, kWordComment, 0});
      break;
    }
    int index = ItemOpened(e, c);
    if (index >= 0) {
      item(p, p + 1, index);
      continue;
    }
    if (IsWordChar(c)) {
      std::size_t q = p;
      while (q < n && IsWordChar(s[q])) ++q;
      bool number = numbers && std::isdigit(static_cast<unsigned char>(c));
      runs.push_back({p, q, number ? kWordNumber : kWordPlain, 0});
      p = q;
      continue;
    }
    std::size_t q = p;
    while (q < n && !IsWordChar(s[q]) && !OpensComment(e, s[q]) && ItemOpened(e, s[q]) < 0) ++q;
    runs.push_back({p, q, 0, 0});
    p = q;
  }
  return runs;
}

// The item open at the start of a line (multi-line items: read from the top).
int OpenAt(const TEditState* e, std::size_t line) {
  int open = -1;
  if (!(e->options & QO_MULTILINE)) return open;
  if (e->options & QO_STARTINCOMMENTS)
    for (std::size_t i = 0; i < e->syntax.size() && open < 0; ++i)
      if (e->syntax[i].second != 0 && e->syntax[i].first != 1) open = int(i);
  for (std::size_t l = 0; l < line; ++l) Runs(e, e->doc->lines.View(l), open);
  return open;
}

int BookmarkOf(const TEditState* e, std::size_t line) {
  for (int b = 0; b < 16; ++b)
    if (e->bookmarks[b] == long(line + 1) && (e->hasBack[b] || e->hasFore[b])) return b;
  return -1;
}
}  // namespace


void PaintText(TEditState* e, HDC dc, const RECT& rc) {
  HGDIOBJ oldFont = e->font ? SelectObject(dc, e->font) : nullptr;
  SetBkMode(dc, OPAQUE);
  SIZE ch{8, 16};
  GetTextExtentPoint32(dc, "M", 1, &ch);
  if (ch.cy <= 0) ch.cy = 16;
  e->lineHeight = ch.cy;
  std::size_t l1, p1, l2, p2;
  SelRange(e, l1, p1, l2, p2);
  bool hasSel = !(l1 == l2 && p1 == p2);
  const auto& lines = e->doc->lines;
  bool highlight = e->highlight;
  int open = highlight ? OpenAt(e, e->firstLine) : -1;
  // The window's colours: the system's, unless the parent answers the control-colour message
  // (a brush, or colours set on the context).
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  HWND parent = GetParent(e->hwnd);
  auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(e->hwnd)))
                      : nullptr;
  COLORREF windowBack = GetBkColor(dc), windowFore = GetTextColor(dc);
  if (brush && std::uintptr_t(brush) > 64 && GetObjectType(brush) == OBJ_BRUSH) {
    FillRect(dc, &rc, brush);
  } else {
    HBRUSH fill = CreateSolidBrush(windowBack);
    FillRect(dc, &rc, fill);
    DeleteObject(fill);
  }
  for (std::size_t i = e->firstLine, y = 0; i < lines.size() && int(y) < rc.bottom; ++i, y += std::size_t(ch.cy)) {
    std::string_view s = lines.View(i);
    COLORREF back = windowBack, fore = windowFore;
    int mark = BookmarkOf(e, i);
    if (mark >= 0) {
      if (e->hasBack[mark]) back = e->back[mark];
      if (e->hasFore[mark]) fore = e->fore[mark];
      HBRUSH b = CreateSolidBrush(back);
      RECT row{0, int(y), rc.right, int(y) + ch.cy};
      FillRect(dc, &row, b);
      DeleteObject(b);
    }
    std::vector<TRun> runs = highlight ? Runs(e, s, open) : std::vector<TRun>{{0, s.size(), 0, 0}};
    // The selected part of the line, split off the runs.
    std::size_t sa = s.size() + 1, sb = s.size() + 1;
    if (hasSel && i >= l1 && i <= l2) sa = i == l1 ? p1 : 0, sb = i == l2 ? p2 : s.size();
    int x = 2;
    for (const TRun& r : runs) {
      std::size_t cuts[4] = {r.begin, std::clamp(sa, r.begin, r.end), std::clamp(sb, r.begin, r.end), r.end};
      for (int k = 0; k < 3; ++k) {
        std::size_t a = cuts[k], b = cuts[k + 1];
        if (a >= b) continue;
        SetBkColor(dc, back);
        SetTextColor(dc, fore);
        if (k == 1) {
          if (e->notify) SendMessage(e->notify, QR_SELCOLORS, WPARAM(dc), 0);
          else SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT)), SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else if (r.code != 0 && e->notify) {
          Byte record[1036] = {};
          std::string text(s.substr(r.begin, std::min<std::size_t>(r.end - r.begin, 1025)));
          std::memcpy(record + 4, &r.code, 2);
          std::memcpy(record + 6, &r.value, 4);
          std::memcpy(record + 10, text.c_str(), text.size() + 1);
          SendMessage(e->notify, QR_HIGHLIGHT, WPARAM(dc), LPARAM(record));
        }
        std::string part(s.substr(a, b - a));
        TextOut(dc, x, int(y), part);
        SIZE size{};
        GetTextExtentPoint32(dc, part.c_str(), int(part.size()), &size);
        x += size.cx;
      }
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
}

void Paint(TEditState* e) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(e->hwnd, &ps);
  RECT rc;
  GetClientRect(e->hwnd, &rc);
  if (!(e->style & QS_DESIGN)) PaintText(e, dc, rc);
  if ((e->style & QS_PAINTEVENTS) && e->notify) {
    // The control paints after the text: on the window's context (answer 0), or into a bitmap
    // it hands back (memory-context paint mode), which then covers the client area and is ours.
    LRESULT bmp = SendMessage(e->notify, QR_PAINT, WPARAM(dc), 0);
    if (bmp) {
      auto own = reinterpret_cast<HBITMAP>(bmp);
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, own);
      BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      DeleteObject(own);
    }
  }
  EndPaint(e->hwnd, &ps);
}

}  // namespace quillet::detail
