// The "EDIT" class: single-line and multi-line text editing.
//
// The text is kept as one Windows-1252 string; a multi-line edit breaks it into lines at
// CR LF (or a lone LF) and, without ES_AUTOHSCROLL, wraps words at the right edge of the
// formatting rectangle. The selection is an anchor and the caret (either may come first).
// Undo is one level deep: the state before the last edit, with consecutive typing merged
// into one step; undoing twice brings the edit back, as on the platform. An edit made without
// undo (EM_REPLACESEL with FALSE) leaves nothing to undo.
//
// Editing costs the paragraphs it touches: the lines of the other paragraphs keep their
// breaks, so adding a line at the end of a long text wraps only that line.
#include <algorithm>
#include <cstring>
#include <vector>

#include "CtlCommon.h"

namespace win::ctl {
namespace {

// Implements an editable text window: Handle turns messages into changes of one string, a
// selection and a table of lines. Typing, pasting, deleting and EM_REPLACESEL meet in Replace,
// which trims the input, splices it in, records the undo step, adjusts the view and notifies the
// parent; Undo and SetText take paths of their own. Painting, hit testing and caret placement read
// the line table and the font metrics, so the table must be rebuilt when the text, the font or the
// formatting rectangle changes. A notification can destroy the window, so code that goes on after
// one checks Gone() first.
constexpr int kDefaultLimit = 30000;

// The lines are sorted by start, and start + length + brk is the start of the next one. In a
// multi-line edit "ab", CR LF, "cd" gives {0, 2, 2} and {4, 2, 0}. Blanks at a soft wrap count in
// the length of the line they end.
struct Line {
  int start = 0;
  int length = 0;  // characters shown, without the line break
  int brk = 0;     // characters of the line break that follows (0 for a soft wrap)
  int width = 0;   // pixels of the characters shown
};

// Positions are byte offsets into text, from 0 to Len(). The line table must hold at least one
// line whenever it is looked up, because LineOf and its callers index it without a test; wrapping
// an empty text therefore still yields one empty line.
struct Edit : Control {
  std::string text;
  int anchor = 0, caret = 0;
  std::vector<Line> lines{Line{}};
  FontMetrics fm;
  // The font given by WM_SETFONT, as WM_GETFONT returns it: null while the default is in use. The
  // font drawn with is fm.font.
  HFONT font = nullptr;
  // The formatting rectangle in client coordinates: text is laid out in it and clipped to it.
  RECT fmt{};
  // Set while fmt comes from EM_SETRECT; ComputeFormatRect then leaves it alone, even when the
  // window is resized.
  bool fmtSet = false;
  int marginLeft = 1, marginRight = 1;
  // The line at the top of the view; used by multi-line edits only.
  int firstLine = 0;
  // Pixels by which the text is scrolled to the left.
  int xOffset = 0;
  int limit = kDefaultLimit;
  bool modified = false;
  bool focused = false;
  // True from a button press to its release, while mouse moves extend the selection.
  bool tracking = false;
  char passwordChar = 0;
  // The last edit, as what it took out and how much it put in, so that keeping it costs the
  // edit and not the whole text.
  struct UndoStep {
    // Undoing replaces text[at, at + insertedLength) with removed. Typing "cat" over a selected
    // "dog" at 5 ends as at 5, removed "dog", insertedLength 3.
    int at = 0;
    std::string removed;
    int insertedLength = 0;
    int anchor = 0, caret = 0;  // the selection before the edit
  };
  bool undoValid = false;
  UndoStep undo;
  bool typingRun = false;  // the undo step is a run of typing that ends at the caret
  // The widest entry of the line table, kept by Wrap and Rewrap; it sets the horizontal scroll
  // range.
  int maxLineWidth = 0;
  // A client x in pixels; -1 means that the next vertical move takes it from the caret.
  int desiredX = -1;       // the column Up/Down keep
  std::vector<int> tabStops;  // pixels from the line start (EM_SETTABSTOPS)
  const DWORD* copyAlign = nullptr;  // the alignment of a copy being painted

  DWORD Style() const { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }
  bool Multi() const { return (Style() & ES_MULTILINE) != 0; }
  bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
  bool Password() const { return !Multi() && passwordChar != 0; }
  int SelMin() const { return std::min(anchor, caret); }
  int SelMax() const { return std::max(anchor, caret); }
  int Len() const { return int(text.size()); }
  bool wantVScroll = false;  // made with WS_VSCROLL / WS_HSCROLL (bars hide while not needed)
  bool wantHScroll = false;
  // Lines that can scroll sideways are not wrapped, so either the style or a horizontal scroll bar
  // turns wrapping off.
  bool WordWrap() const { return Multi() && !(Style() & ES_AUTOHSCROLL) && !wantHScroll; }

  // ---- Measuring --------------------------------------------------------------------------
  // What measuring characters needs from the style, read once per walk along the text
  // rather than once per character.
  struct Measure {
    const Edit& edit;
    bool multi;
    char mask;  // the password character shown for every character, or 0
    // x is the distance from the line start; only tabs need it, since their width depends on where
    // they begin. With a mask every character is as wide as the mask.
    int Advance(char c, int x) const {
      if (c == '\t' && multi)
        return edit.NextTab(x) - x;
      return edit.fm.widths[static_cast<unsigned char>(mask ? mask : c)];
    }
    // The distance from the line start to pos, going on from `from` at distance x.
    int XFrom(int from, int x, int pos) const {
      // x must be the true distance of `from`, or the tabs that follow end in the wrong place.
      for (int i = from; i < pos; ++i)
        x += Advance(edit.text[std::size_t(i)], x);
      return x;
    }
  };
  Measure Measuring() const {
    const bool multi = Multi();
    return Measure{*this, multi, multi ? '\0' : passwordChar};
  }
  // Tabs of a multi-line edit move to the next tab stop (EM_SETTABSTOPS; by default every
  // 32 dialog units, i.e. 8 average character widths); a single-line edit shows them as is.
  int NextTab(int x) const {
    // The first stop beyond x wins, so the stops are expected in ascending order.
    for (int stop : tabStops)
      if (stop > x)
        return stop;
    // A single stop repeats: with one at 30, x = 30 goes on to 60. Past the last of several stops,
    // or with none, the default spacing applies: an average width of 5 gives 40, so x = 45 moves
    // to 80.
    int every = tabStops.size() == 1 ? tabStops.front() : 8 * std::max(1, fm.aveWidth);
    every = std::max(1, every);
    return (x / every + 1) * every;
  }
  // The distance from the start of a line (lineStart) to pos.
  int XAt(int lineStart, int pos) const { return Measuring().XFrom(lineStart, 0, pos); }
  // Measures as if start began a line, which matters for tabs.
  int Width(int start, int count) const { return XAt(start, start + count); }
  int LineWidth(int line) const { return lines[std::size_t(line)].width; }
  // Never negative, even for an inverted rectangle from EM_SETRECT.
  int FormatWidth() const { return std::max<int>(0, fmt.right - fmt.left); }
  // Counts whole lines and is at least 1, so paging moves on even in a tiny window.
  int VisibleLines() const { return std::max(1, int(fmt.bottom - fmt.top) / std::max(1, fm.height)); }

  void ComputeFormatRect() {
    // Needs fm.height below, so the font metrics must be loaded before the first call.
    if (fmtSet)
      return;
    RECT c = ClientRect(hwnd);
    fmt = c;
    fmt.left += marginLeft;
    fmt.right -= marginRight;
    // A single-line edit gets a rectangle one text line high. With a height of 13 in a client area
    // of 20 it runs from 1 to 14; without two spare pixels it starts at the top edge.
    if (!Multi()) {
      if (c.bottom - c.top >= fm.height + 2)
        fmt.top = c.top + 1;
      fmt.bottom = std::min<LONG>(c.bottom, fmt.top + fm.height);
    }
    // Margins wider than the window leave an empty rectangle, not an inverted one.
    if (fmt.right < fmt.left)
      fmt.right = fmt.left;
  }

  // Breaks the whole text into lines.
  void Wrap() {
    lines.clear();
    // A single-line edit is one line whatever it holds, including line breaks that came with
    // WM_SETTEXT.
    if (!Multi()) {
      lines.push_back(Line{0, Len(), 0, Width(0, Len())});
      maxLineWidth = lines.front().width;
      return;
    }
    // No paragraph can start after Len(), so this runs to the end of the text.
    WrapFrom(0, Len(), lines);
    maxLineWidth = 0;
    for (const Line& l : lines)
      maxLineWidth = std::max(maxLineWidth, l.width);
  }

  // Breaks the text into lines from the paragraph that starts at `from`, appending them to
  // out. Stops at the first paragraph that starts after `stopAfter` and returns its start;
  // returns -1 when the text ends first.
  int WrapFrom(int from, int stopAfter, std::vector<Line>& out) const {
    int n = Len();
    // 0 stands for no wrapping; otherwise the width is at least one pixel.
    int wrapWidth = WordWrap() ? std::max(1, FormatWidth()) : 0;
    const Measure measure = Measuring();
    int p = from;
    while (true) {
      // One paragraph: up to the next CR LF or LF.
      int end = p;
      // A CR without an LF after it is an ordinary character of the line.
      while (end < n && text[std::size_t(end)] != '\n' &&
             !(text[std::size_t(end)] == '\r' && end + 1 < n && text[std::size_t(end + 1)] == '\n'))
        ++end;
      int brk = 0;
      // The scan stops on a CR only when an LF follows, so a CR here means a break of two
      // characters.
      if (end < n)
        brk = text[std::size_t(end)] == '\r' ? 2 : 1;
      int s = p;
      while (true) {
        if (!wrapWidth) {
          out.push_back(Line{s, end - s, brk, Width(s, end - s)});
          break;
        }
        // Fit as many characters as the width allows (the work is linear in the line).
        int w = 0, fit = s;
        // Stops before the character that would cross the wrap width, or at the end of the
        // paragraph.
        while (fit < end) {
          int cw = measure.Advance(text[std::size_t(fit)], w);
          if (w + cw > wrapWidth)
            break;
          w += cw;
          ++fit;
        }
        if (fit >= end) {
          // The last piece of a paragraph carries its line break.
          out.push_back(Line{s, end - s, brk, w});
          break;
        }
        // Then go back to the last blank.
        if (fit == s)
          fit = s + 1;
        // fit is at least s + 1 here, so each pass takes a character and the loop ends even when
        // the width is less than one glyph.
        int cut = fit;
        // Becomes the position just after the last blank that fits. In "one two three" with room
        // for nine characters it is 8, so the line is "one two " and the next starts at "three". A
        // word with no blank before it on the line is split at fit.
        int blank = -1;
        for (int i = fit; i > s; --i)
          if (text[std::size_t(i - 1)] == ' ' || text[std::size_t(i - 1)] == '\t') {
            blank = i;
            break;
          }
        if (blank > s)
          cut = blank;
        // Blanks right after the cut stay on this line.
        while (cut < end && text[std::size_t(cut)] == ' ')
          ++cut;
        // Only blanks were left, so the paragraph ends with this line and no empty line follows
        // it.
        if (cut >= end) {
          out.push_back(Line{s, end - s, brk, Width(s, end - s)});
          break;
        }
        // A break of 0 marks the soft wrap; Rewrap relies on it to find where a paragraph starts.
        out.push_back(Line{s, cut - s, 0, Width(s, cut - s)});
        s = cut;
      }
      // The paragraph ran to the end of the text without a line break after it.
      if (end >= n)
        return -1;
      p = end + brk;
      // Tested before the end of the text, so a caller that stops early keeps its old empty last
      // line instead of getting a new one.
      if (p > stopAfter)
        return p;
      // Text that ends in a line break has one more, empty line, where the caret can stand: "ab"
      // and CR LF give lines at 0 and 4.
      if (p >= n) {
        out.push_back(Line{n, 0, 0, 0});
        return -1;
      }
    }
  }

  // Brings the lines up to date after text[at, at + removed) was replaced by `inserted`
  // characters. A line's breaks depend only on its own paragraph, so only the paragraphs the
  // change touched are broken again (from the one holding the character before it); the lines
  // after them keep their breaks and move by the change. Returns the first line that changed.
  int Rewrap(int at, int removed, int inserted) {
    // The only line holds the whole text, so nothing can be kept.
    if (!Multi()) {
      Wrap();
      return 0;
    }
    // From here on text is already new while lines still describes the old text; delta converts
    // between the two.
    const int delta = inserted - removed;
    // Starts at the character before the change because the two can join: an LF put in after a
    // lone CR turns both into one break.
    std::size_t first = std::size_t(LineOf(std::max(0, at - 1)));
    // Goes back over soft wraps to the first line of the paragraph, since a change can move words
    // to an earlier line.
    while (first > 0 && lines[first - 1].brk == 0)
      --first;
    std::vector<Line> fresh;
    // Both the stopping point and the returned start are positions in the new text.
    const int resume = WrapFrom(lines[first].start, at + inserted, fresh);
    // The old line that starts where the wrapping stopped begins the unchanged tail.
    std::size_t last = lines.size();
    // The start is moved back to the old text for the lookup: after three inserted characters, 103
    // in the new text is the line that started at 100.
    if (resume >= 0)
      last = std::size_t(LineOf(resume - delta));
    // Compared below to tell whether maxLineWidth can be kept without looking at the other lines.
    int removedWidest = 0, freshWidest = 0;
    for (std::size_t i = first; i < last; ++i)
      removedWidest = std::max(removedWidest, lines[i].width);
    for (const Line& l : fresh)
      freshWidest = std::max(freshWidest, l.width);
    // Must come before lines are inserted or erased, as last is an index into the old table.
    for (std::size_t i = last; i < lines.size(); ++i)
      lines[i].start += delta;
    // Lines are overwritten in place as far as both lists reach, and only the difference is
    // inserted or erased: three fresh lines for two old ones mean two copies and one insertion.
    const std::size_t common = std::min(last - first, fresh.size());
    std::copy(fresh.begin(), fresh.begin() + std::ptrdiff_t(common), lines.begin() + std::ptrdiff_t(first));
    if (fresh.size() > common)
      lines.insert(lines.begin() + std::ptrdiff_t(first + common), fresh.begin() + std::ptrdiff_t(common), fresh.end());
    else
      lines.erase(lines.begin() + std::ptrdiff_t(first + common), lines.begin() + std::ptrdiff_t(last));
    // A fresh line at least as wide as the old maximum is the new maximum. If neither this nor the
    // next case applies, the widest line is among those kept.
    if (freshWidest >= maxLineWidth) {
      maxLineWidth = freshWidest;
    } else if (removedWidest == maxLineWidth) {
      // The widest line may have gone: look again over the kept widths.
      maxLineWidth = 0;
      for (const Line& l : lines)
        maxLineWidth = std::max(maxLineWidth, l.width);
    }
    // May lie above the edited line, because the paragraph was broken again from its first line.
    return int(first);
  }

  int LineOf(int pos) const {
    // Binary search for the last line that starts at or before pos. A position at a soft wrap
    // therefore belongs to the line after it, and one inside a line break to the line before it.
    int lo = 0, hi = int(lines.size()) - 1;
    while (lo < hi) {
      // Rounds up, since lo = mid would otherwise repeat for ever once two lines are left.
      int mid = (lo + hi + 1) / 2;
      if (lines[std::size_t(mid)].start <= pos)
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo;
  }

  int AlignOffset(int line) const {
    // While a copy is painted its alignment replaces the window's.
    DWORD align = copyAlign ? *copyAlign : Style() & (ES_CENTER | ES_RIGHT);
    if (!align)
      return 0;
    int free = FormatWidth() - LineWidth(line);
    // A line too wide for the rectangle starts at the left edge, whatever its alignment.
    if (free <= 0)
      return 0;
    // With 100 pixels of room and a line of 40, right alignment gives 60 and centring 30. Right
    // wins when both bits are set.
    return (align & ES_RIGHT) ? free : free / 2;
  }

  int LineX(int line) const { return fmt.left - xOffset + AlignOffset(line); }

  POINT PosToPoint(int pos) const {
    int line = LineOf(pos);
    const Line& l = lines[std::size_t(line)];
    // A position inside the line break is shown at the end of the visible characters.
    int x = LineX(line) + XAt(l.start, std::min(pos, l.start + l.length));
    // The result can lie above or below the view; nothing is clamped here.
    int y = fmt.top + (line - (Multi() ? firstLine : 0)) * fm.height;
    return POINT{x, y};
  }

  int PosInLine(int line, int x) const {
    const Line& l = lines[std::size_t(line)];
    const Measure measure = Measuring();
    int cx = LineX(line);
    for (int i = 0; i < l.length; ++i) {
      int cw = measure.Advance(text[std::size_t(l.start + i)], cx - LineX(line));
      // The left half of a character selects the position before it, the right half the one after
      // it. The odd pixel goes to the left half: with a width of 7, offsets 0 to 3 give the
      // position before.
      if (x < cx + cw / 2 + (cw & 1))
        return l.start + i;
      cx += cw;
    }
    // Points right of the text give its end, in front of the line break.
    return l.start + l.length;
  }

  int PointToPos(POINT pt, int* lineOut = nullptr) const {
    int line = 0;
    if (Multi()) {
      int dy = pt.y - fmt.top;
      // Rounds away from zero above the rectangle, so one pixel above it already means the line
      // before; plain division would give 0. Dragging above the edge thus scrolls up.
      int rel = dy >= 0 ? dy / std::max(1, fm.height) : -((-dy + fm.height - 1) / std::max(1, fm.height));
      line = std::clamp(firstLine + rel, 0, int(lines.size()) - 1);
    }
    if (lineOut)
      *lineOut = line;
    return PosInLine(line, pt.x);
  }

  // ---- Display ----------------------------------------------------------------------------
  void Redraw() { InvalidateRect(hwnd, nullptr, FALSE); }

  void UpdateCaret() {
    // The caret is created on WM_SETFOCUS and destroyed on WM_KILLFOCUS, so it is moved only in
    // between.
    if (!focused)
      return;
    POINT p = PosToPoint(caret);
    SetCaretPos(p.x, p.y);
  }

  void UpdateScrollBars() {
    if (wantVScroll) {
      SCROLLINFO si;
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      si.nMin = 0;
      // The range includes its maximum, hence the index of the last line.
      si.nMax = int(lines.size()) - 1;
      si.nPage = UINT(VisibleLines());
      si.nPos = firstLine;
      SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
    if (wantHScroll) {
      SCROLLINFO si;
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      si.nMin = 0;
      // One pixel more than the widest line, where the caret stands after its last character.
      si.nMax = std::max(0, maxLineWidth + 1);
      si.nPage = UINT(std::max(1, FormatWidth()));
      si.nPos = xOffset;
      SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
    }
  }

  // Brings the caret into view; returns true when the view moved.
  bool ScrollCaretIntoView() {
    bool moved = false;
    int line = LineOf(caret);
    if (Multi()) {
      int visible = VisibleLines();
      int old = firstLine;
      // Scrolls just far enough for the caret line to become the first or the last visible one.
      if (line < firstLine)
        firstLine = line;
      else if (line >= firstLine + visible)
        firstLine = line - visible + 1;
      firstLine = std::clamp(firstLine, 0, std::max(0, int(lines.size()) - 1));
      moved = old != firstLine;
    }
    if (!WordWrap()) {
      const Line& l = lines[std::size_t(line)];
      // Distance of the caret in the unscrolled text, comparable with xOffset.
      int x = AlignOffset(line) + XAt(l.start, caret);
      int width = FormatWidth();
      int old = xOffset;
      // Jumps a third of the width further than needed, so that typing does not scroll on each
      // character. With a width of 90, a caret at 50 and an offset of 60 give 20; a caret at 100
      // and an offset of 0 give 41.
      if (x < xOffset)
        xOffset = std::max(0, x - width / 3);
      else if (x >= xOffset + width)
        xOffset = x - width + width / 3 + 1;
      if (xOffset > 0 && !Multi()) {
        // Never scroll further than needed to show the end of the text.
        int total = LineWidth(0);
        // With 100 pixels of text in a width of 90, an offset of 41 drops to 11, which puts the
        // end of the text in the last column.
        if (total - xOffset < width - 1)
          xOffset = std::max(0, std::min(xOffset, total - width + 1));
        // The correction above must not leave the caret left of the view.
        if (x < xOffset)
          xOffset = x;
      }
      moved = moved || old != xOffset;
    } else {
      // Wrapped text fits the width, so an old offset is dropped.
      xOffset = 0;
    }
    return moved;
  }

  void Refresh(bool scrollCaret) {
    // Scrolling comes first, because the scroll bars and the caret position are worked out from
    // firstLine and xOffset.
    if (scrollCaret)
      ScrollCaretIntoView();
    UpdateScrollBars();
    UpdateCaret();
    Redraw();
  }

  // The characters of a line that reach the formatting rectangle, with the distance of the
  // first from the line start: painting a line costs what shows, not the line's length.
  struct Span {
    int from = 0, to = 0, x = 0;
  };
  Span VisibleSpan(const Measure& measure, const Line& l, int lineX) const {
    // The edges of the rectangle as distances from the line start, the unit in which characters
    // are measured.
    const int left = int(fmt.left) - lineX, right = int(fmt.right) - lineX;
    const int end = l.start + l.length;
    Span span{l.start, l.start, 0};
    // One character more on each side, for what a glyph draws beyond its advance.
    int before = l.start, beforeX = 0;
    // Skips characters that end at or before the left edge and remembers the last one skipped.
    while (span.from < end) {
      const int next = span.x + measure.Advance(text[std::size_t(span.from)], span.x);
      if (next > left)
        break;
      before = span.from, beforeX = span.x;
      span.x = next;
      ++span.from;
    }
    // Steps back to that character, together with its distance.
    if (span.from > l.start)
      span.from = before, span.x = beforeX;
    span.to = span.from;
    int x = span.x;
    while (span.to < end && x < right)
      x += measure.Advance(text[std::size_t(span.to++)], x);
    if (span.to < end)
      ++span.to;
    return span;
  }

  // Draws the characters from..to (of the visible span) run by run between tabs.
  void DrawRuns(HDC dc, const Measure& measure, int x, int y, const Span& span, int from, int to) {
    // Starts at span.from even when drawing begins later, because that is where the distance is
    // known.
    int i = span.from, cx = span.x;
    while (i < to) {
      const char c = text[std::size_t(i)];
      // Tabs and characters before `from` are measured but not drawn.
      if ((measure.multi && c == '\t') || i < from) {
        cx += measure.Advance(c, cx);
        ++i;
        continue;
      }
      int runEnd = i;
      while (runEnd < to && !(measure.multi && text[std::size_t(runEnd)] == '\t'))
        ++runEnd;
      // The mask is drawn once for each character, in place of the text.
      if (measure.mask) {
        const std::string masked(std::size_t(runEnd - i), measure.mask);
        TextOut(dc, x + cx, y, masked.data(), runEnd - i);
      } else {
        TextOut(dc, x + cx, y, text.data() + i, runEnd - i);
      }
      // Moves on by the widths used for the caret and hit testing, so drawn text and caret
      // positions agree.
      cx = measure.XFrom(i, cx, runEnd);
      i = runEnd;
    }
  }

  void PaintAll(HDC dc) {
    RECT client = ClientRect(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != 0;
    // Undoes the font, clipping and colours set below with a single RestoreDC.
    int saved = SaveDC(dc);
    // A read-only or disabled edit asks with the static message, whose default is the button face.
    HBRUSH brush = ControlColor(hwnd, dc, (ReadOnly() || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    // Read after ControlColor, as the parent may have set the colour there. A disabled edit is
    // grey whatever the parent chose.
    COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    // Fills the whole client area before clipping is narrowed, so the margins are painted too.
    FillRect(dc, &client, brush);
    SelectObject(dc, fm.font);
    IntersectClipRect(dc, fmt.left, fmt.top, fmt.right, fmt.bottom);
    SetBkMode(dc, TRANSPARENT);
    // Without focus the selection shows only under ES_NOHIDESEL.
    bool showSel = (focused || (Style() & ES_NOHIDESEL)) && SelMin() != SelMax();
    const Measure measure = Measuring();
    int first = measure.multi ? firstLine : 0;
    for (int line = first; line < int(lines.size()); ++line) {
      int y = fmt.top + (line - first) * fm.height;
      if (y >= fmt.bottom)
        break;
      const Line& l = lines[std::size_t(line)];
      int x = LineX(line);
      const Span span = VisibleSpan(measure, l, x);
      // Set again for each line, since drawing a selection leaves the highlight text colour
      // behind.
      SetTextColor(dc, textColor);
      DrawRuns(dc, measure, x, y, span, span.from, span.to);
      if (showSel) {
        // The selection within the visible span (what lies outside it does not show).
        int s = std::clamp(SelMin(), span.from, span.to), e = std::clamp(SelMax(), span.from, span.to);
        // A selected line break shows as a little selected space.
        bool breakSelected = l.brk && SelMax() > l.start + l.length && SelMin() <= l.start + l.length;
        // On an empty line s equals e, yet a selected break still draws its mark.
        if (s < e || breakSelected) {
          // Measured on from the start of the span, so that tabs before the selection count
          // properly.
          int sx = x + measure.XFrom(span.from, span.x, s);
          int ex = x + measure.XFrom(span.from, span.x, e) + (breakSelected ? fm.aveWidth / 2 : 0);
          RECT sel{sx, y, ex, y + fm.height};
          FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
          if (s < e) {
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            // Draws the selected characters a second time, over the highlight.
            DrawRuns(dc, measure, x, y, span, s, e);
          }
        }
      }
    }
    RestoreDC(dc, saved);
  }

  // Paints the copy with other text: the state that shows is swapped for the copy's while
  // painting and put back however painting ends.
  void PaintCopy(HDC dc, const CTLCOPY& copy) {
    DWORD align = copy.align & (ES_CENTER | ES_RIGHT);
    std::string ownText = std::move(text);
    std::vector<Line> ownLines = std::move(lines);
    // Wrap and PaintAll read the members directly, so what the copy changes is saved here and set
    // back by restore.
    const int own[] = {anchor, caret, firstLine, xOffset, maxLineWidth};
    const bool ownFocused = focused;
    auto restore = [&] {
      text = std::move(ownText);
      lines = std::move(ownLines);
      anchor = own[0], caret = own[1], firstLine = own[2], xOffset = own[3], maxLineWidth = own[4];
      focused = ownFocused;
      copyAlign = nullptr;
    };
    // A missing text or a negative length is painted as empty.
    text.assign(copy.text ? copy.text : "", std::size_t(std::max(0, copy.length)));
    anchor = caret = firstLine = xOffset = 0;
    focused = false;
    copyAlign = &align;
    try {
      // Uses the formatting rectangle and font of the control, so the copy is laid out as its own
      // text would be.
      Wrap();
      PaintAll(dc);
    } catch (...) {
      // The exception goes on to the caller, but only once the control has its own text back.
      restore();
      throw;
    }
    restore();
  }

  // ---- Editing ----------------------------------------------------------------------------
  void Notify(int code) { NotifyParent(hwnd, code); }

  std::string ConvertCase(std::string s) const {
    // Upper case wins when both styles are set. One byte becomes one byte, so positions computed
    // from the length stay right.
    if (Style() & ES_UPPERCASE)
      for (char& c : s) c = ToUpper1252(c);
    else if (Style() & ES_LOWERCASE)
      for (char& c : s) c = ToLower1252(c);
    return s;
  }

  // Replaces text[at, at + count) with s and brings the lines up to date; returns the first
  // line that changed.
  int Splice(int at, int count, const std::string& s) {
    // The text must change first: Rewrap reads the new text against the old line table. Selection,
    // undo and repainting are left to the caller.
    text.replace(std::size_t(at), std::size_t(count), s);
    return Rewrap(at, count, int(s.size()));
  }

  // Invalidates the lines from `line` down (all of the view when the view moved).
  void RedrawFrom(int line, bool viewMoved) {
    // A change at or above the first visible line repaints everything.
    if (viewMoved || !Multi() || line <= firstLine) {
      Redraw();
      return;
    }
    RECT client = ClientRect(hwnd);
    RECT r{client.left, std::max<LONG>(client.top, fmt.top + (line - firstLine) * fm.height), client.right, client.bottom};
    if (r.top < r.bottom)
      InvalidateRect(hwnd, &r, FALSE);
  }

  // Replaces the selection with s. Returns true when the text changed.
  bool Replace(std::string s, bool canUndo, bool typing = false) {
    // Replace does not look at ES_READONLY: the callers acting for the user test it, while
    // EM_REPLACESEL changes a read-only edit as well.
    s = ConvertCase(std::move(s));
    if (!Multi()) {
      // A single-line edit takes the input up to its first line break: "ab", CR LF, "cd" puts in
      // "ab".
      std::size_t cut = s.find_first_of("\r\n");
      if (cut != std::string::npos)
        s.resize(cut);
    }
    int selMin = SelMin(), selLen = SelMax() - SelMin();
    bool overflow = false;
    // The selection is about to go, so it counts as free: with a limit of 10 and 9 characters, 2
    // of them selected, there is room for 3. WM_SETTEXT does not apply the limit, so the result
    // can be negative and is then taken as none.
    long long room = (long long)limit - (Len() - selLen);
    if (room < (long long)s.size()) {
      s.resize(std::size_t(std::max(0LL, room)));
      overflow = true;
    }
    if (!Multi() && !(Style() & ES_AUTOHSCROLL)) {
      // Without horizontal scrolling the text must fit the formatting rectangle.
      int base = Width(0, Len()) - Width(selMin, selLen);
      int width = FormatWidth();
      const Measure measure = Measuring();
      std::size_t fit = 0;
      int w = base;
      while (fit < s.size()) {
        w += measure.Advance(s[fit], w);
        if (w > width)
          break;
        ++fit;
      }
      if (fit < s.size()) {
        s.resize(fit);
        overflow = true;
      }
    }
    // Nothing goes in or out, so undo and the modified flag stay as they are. The parent is told
    // only if input was cut away.
    if (s.empty() && selLen == 0) {
      if (overflow)
        Notify(EN_MAXTEXT);
      return false;
    }
    // Copied before the text changes, both for taking the change back and for the undo step.
    const std::string removed = text.substr(std::size_t(selMin), std::size_t(selLen));
    const int oldAnchor = anchor, oldCaret = caret;
    int changedLine = Splice(selMin, selLen, s);
    anchor = caret = selMin + int(s.size());
    // The number of lines is known only after wrapping, so the change is made first and taken back
    // when the lines do not fit. The undo step has not been touched by then.
    if (Multi() && !(Style() & ES_AUTOVSCROLL) && !wantVScroll &&
        int(lines.size()) > VisibleLines() && int(lines.size()) > 1) {
      // Without vertical scrolling the lines must fit too.
      Splice(selMin, int(s.size()), removed);
      anchor = oldAnchor;
      caret = oldCaret;
      Notify(EN_MAXTEXT);
      return false;
    }
    if (canUndo) {
      // A typed character joins the step only if it goes in exactly where the step ends: a step at
      // 4 with 2 characters grows to 3 when the next goes in at 6.
      if (typing && typingRun && selLen == 0 && undoValid && undo.at + undo.insertedLength == selMin)
        undo.insertedLength += int(s.size());  // typing goes on: one step
      else
        undo = UndoStep{selMin, removed, int(s.size()), oldAnchor, oldCaret};
      undoValid = true;
    } else {
      // The last step's positions no longer fit the text.
      undoValid = false;
    }
    // An edit other than typing ends the run, so the next character starts a new step.
    typingRun = typing;
    modified = true;
    desiredX = -1;
    // Kept to tell afterwards whether the view moved, in which case a partial repaint is not
    // enough.
    const int oldFirst = firstLine, oldOffset = xOffset;
    ScrollCaretIntoView();
    UpdateScrollBars();
    UpdateCaret();
    Notify(EN_UPDATE);
    // The parent may have destroyed the window while handling EN_UPDATE. The object itself lives
    // until ControlProc returns, so reading the flag is still possible.
    if (Gone())
      return true;
    // Everything from the first changed line down may have moved; nothing above it did.
    RedrawFrom(changedLine, oldFirst != firstLine || oldOffset != xOffset);
    // Sent after the repaint is requested, while EN_UPDATE goes out before it.
    Notify(EN_CHANGE);
    if (overflow && !Gone())
      Notify(EN_MAXTEXT);
    return true;
  }

  void SetSelection(int newAnchor, int newCaret, bool scroll = true) {
    // Positions beyond the text are pulled in, so callers may pass them as they come.
    newAnchor = std::clamp(newAnchor, 0, Len());
    newCaret = std::clamp(newCaret, 0, Len());
    // An unchanged selection neither scrolls nor repaints, and a run of typing goes on.
    if (newAnchor == anchor && newCaret == caret)
      return;
    anchor = newAnchor;
    caret = newCaret;
    // Once the caret has moved, further typing is an undo step of its own.
    typingRun = false;
    Refresh(scroll);
  }

  void MoveCaret(int pos, bool extend) {
    // Extending keeps the anchor; otherwise the anchor follows and the selection is empty.
    SetSelection(extend ? anchor : pos, pos);
  }

  int PrevChar(int p) const {
    if (p <= 0)
      return 0;
    // CR LF is passed in one step, so the caret does not stop between the two.
    if (p >= 2 && text[std::size_t(p - 1)] == '\n' && text[std::size_t(p - 2)] == '\r')
      return p - 2;
    return p - 1;
  }
  int NextChar(int p) const {
    if (p >= Len())
      return Len();
    // The counterpart of PrevChar: CR LF counts as one character here too.
    if (text[std::size_t(p)] == '\r' && p + 1 < Len() && text[std::size_t(p + 1)] == '\n')
      return p + 2;
    return p + 1;
  }
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  int NextWord(int p) const {
    int n = Len();
    // Passes the rest of a word, or one other character, and then the blanks after it. In "foo,
    // bar" it goes from 0 to 3 and from there to 5.
    if (p < n) {
      if (IsWordChar(static_cast<unsigned char>(text[std::size_t(p)])))
        while (p < n && IsWordChar(static_cast<unsigned char>(text[std::size_t(p)]))) ++p;
      else if (!IsBlank(text[std::size_t(p)]))
        ++p;
    }
    while (p < n && IsBlank(text[std::size_t(p)])) ++p;
    return p;
  }
  int PrevWord(int p) const {
    while (p > 0 && IsBlank(text[std::size_t(p - 1)])) --p;
    // The blanks before p are already passed; now a whole word or one other character goes. In
    // "foo, bar" it leads from 8 to 5, then to 3, then to 0.
    if (p > 0) {
      if (IsWordChar(static_cast<unsigned char>(text[std::size_t(p - 1)])))
        while (p > 0 && IsWordChar(static_cast<unsigned char>(text[std::size_t(p - 1)]))) --p;
      else
        --p;
    }
    return p;
  }
  void WordAt(int p, int* s, int* e) const {
    int n = Len();
    if (n == 0) {
      *s = *e = 0;
      return;
    }
    // A point after the text takes the last character.
    if (p >= n)
      p = n - 1;
    // Word characters belong together, and so do blanks other than line breaks. Two punctuation
    // marks do not match, so each is selected alone.
    auto same = [&](char a, char b) {
      bool wa = IsWordChar(static_cast<unsigned char>(a)), wb = IsWordChar(static_cast<unsigned char>(b));
      if (wa || wb)
        return wa && wb;
      return IsBlank(a) && IsBlank(b) && a != '\r' && a != '\n' && b != '\r' && b != '\n';
    };
    char c = text[std::size_t(p)];
    int a = p, b = p + 1;
    while (a > 0 && same(text[std::size_t(a - 1)], c)) --a;
    while (b < n && same(text[std::size_t(b)], c)) ++b;
    *s = a;
    *e = b;
  }

  void Copy() {
    // A masked text is not copied, and without a selection the clipboard keeps what it has.
    if (Password() || SelMin() == SelMax())
      return;
    win::SetClipboardText(text.substr(std::size_t(SelMin()), std::size_t(SelMax() - SelMin())));
  }
  void Clear() {
    // Does nothing in a read-only edit, so cutting there only copies.
    if (ReadOnly() || SelMin() == SelMax())
      return;
    Replace("", true);
  }
  void Paste() {
    if (ReadOnly())
      return;
    std::string s = win::GetClipboardText();
    // With no text on the clipboard the selection stays instead of being deleted.
    if (!s.empty())
      Replace(s, true);
  }
  BOOL Undo() {
    // With nothing to undo, a single-line edit still answers TRUE.
    if (!undoValid)
      return Multi() ? FALSE : TRUE;
    // The opposite step must be built before the text changes. Undoing {5, "dog", 3} over "cat"
    // leaves {5, "cat", 3}, which puts "cat" back the next time.
    UndoStep redo{undo.at, text.substr(std::size_t(undo.at), std::size_t(undo.insertedLength)),
                  int(undo.removed.size()), anchor, caret};
    Splice(undo.at, undo.insertedLength, undo.removed);
    anchor = undo.anchor;
    caret = undo.caret;
    undo = std::move(redo);
    // Typing after an undo must not extend the step just stored.
    typingRun = false;
    modified = true;
    ScrollCaretIntoView();
    UpdateScrollBars();
    UpdateCaret();
    Notify(EN_UPDATE);
    // The parent may have closed the window on EN_UPDATE.
    if (Gone())
      return TRUE;
    Redraw();
    Notify(EN_CHANGE);
    return TRUE;
  }

  void SetText(const char* value) {
    // Bypasses Replace, so the length limit and the tests for fitting text do not apply. Null
    // means empty text.
    text = ConvertCase(value ? value : "");
    anchor = caret = 0;
    firstLine = 0;
    xOffset = 0;
    // The positions of the step belong to the old text.
    undoValid = false;
    typingRun = false;
    modified = false;
    Wrap();
    Refresh(true);
  }

  void Backspace() {
    if (ReadOnly())
      return;
    if (SelMin() == SelMax()) {
      if (caret == 0)
        return;
      // Selects the character before the caret and lets Replace remove it, so CR LF goes as a
      // whole and undoing selects it again.
      anchor = caret;
      caret = PrevChar(caret);
    }
    Replace("", true);
  }

  void Delete() {
    if (ReadOnly())
      return;
    if (SelMin() == SelMax()) {
      if (caret >= Len())
        return;
      // As in Backspace, but with the character after the caret.
      anchor = caret;
      caret = NextChar(caret);
    }
    Replace("", true);
  }

  void KeyDown(WPARAM key) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // The line is found before the caret moves; the keys below work from it.
    int line = LineOf(caret);
    const Line& l = lines[std::size_t(line)];
    switch (key) {
      case VK_LEFT:
        // Without Shift or Ctrl, a selection collapses to its start and the caret goes no further.
        if (!shift && SelMin() != SelMax() && !ctrl)
          MoveCaret(SelMin(), false);
        else
          MoveCaret(ctrl ? PrevWord(caret) : PrevChar(caret), shift);
        desiredX = -1;
        break;
      case VK_RIGHT:
        // Collapses to the end of the selection, the counterpart of Left.
        if (!shift && SelMin() != SelMax() && !ctrl)
          MoveCaret(SelMax(), false);
        else
          MoveCaret(ctrl ? NextWord(caret) : NextChar(caret), shift);
        desiredX = -1;
        break;
      case VK_HOME:
        MoveCaret(ctrl ? 0 : l.start, shift);
        desiredX = -1;
        break;
      case VK_END:
        MoveCaret(ctrl ? Len() : l.start + l.length, shift);
        desiredX = -1;
        break;
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT: {
        // In a single-line edit Up and Down act like Left and Right, and the page keys do nothing.
        if (!Multi()) {
          if (key == VK_UP)
            MoveCaret(PrevChar(caret), shift);
          else if (key == VK_DOWN)
            MoveCaret(NextChar(caret), shift);
          break;
        }
        // Taken from the first of several vertical moves, so the caret comes back to its column
        // after passing through a short line.
        int x = desiredX >= 0 ? desiredX : PosToPoint(caret).x;
        int step = (key == VK_UP || key == VK_DOWN) ? 1 : std::max(1, VisibleLines() - 0);
        int target = (key == VK_UP || key == VK_PRIOR) ? line - step : line + step;
        target = std::clamp(target, 0, int(lines.size()) - 1);
        // A page key moves the view by as many lines as the caret, so the caret keeps its height
        // on screen where the text allows it.
        if (key == VK_PRIOR || key == VK_NEXT)
          firstLine = std::clamp(firstLine + (target - line), 0, std::max(0, int(lines.size()) - 1));
        int pos = PosInLine(target, x);
        MoveCaret(pos, shift);
        // Left, Right, Home, End, a mouse click or an edit through Replace resets it.
        desiredX = x;
        // SetSelection returns early when the caret stays where it is, yet firstLine may have
        // changed above.
        Refresh(true);
        break;
      }
      case VK_DELETE:
        if (shift) {
          // Copying must come first, as clearing removes the selection.
          Copy();
          Clear();
        } else {
          Delete();
        }
        break;
      case VK_INSERT:
        if (ctrl)
          Copy();
        else if (shift)
          Paste();
        break;
      default:
        break;
    }
  }

  void Char(unsigned char ch) {
    // Ctrl with a letter arrives as the place of that letter in the alphabet: Ctrl+C is 0x03 and
    // Ctrl+Z is 0x1A.
    switch (ch) {
      case 0x03: Copy(); return;
      case 0x16: Paste(); return;
      case 0x18: Copy(); Clear(); return;
      case 0x1A: Undo(); return;
      case 0x08: Backspace(); return;
      case '\r':
      case '\n':
        // Enter puts in CR LF and is not passed as typing, so it is an undo step of its own.
        if (Multi() && !ReadOnly())
          Replace("\r\n", true);
        return;
      case '\t':
        // A tab counts as typing and joins the run.
        if (Multi() && !ReadOnly())
          Replace("\t", true, true);
        return;
      default:
        break;
    }
    // The remaining control codes are dropped without a beep.
    if (ch < 0x20 || ch == 0x7F)
      return;
    if (ReadOnly()) {
      MessageBeep(0);
      return;
    }
    // Tests typed characters only; pasted text does not come through here.
    if ((Style() & ES_NUMBER) && !(ch >= '0' && ch <= '9')) {
      MessageBeep(0);
      return;
    }
    Replace(std::string(1, char(ch)), true, true);
  }

  void ScrollLines(int delta) {
    if (!Multi())
      return;
    int old = firstLine;
    // The last page stays full: with 20 lines and 8 visible, firstLine goes no further than 12.
    firstLine = std::clamp(firstLine + delta, 0, std::max(0, int(lines.size()) - VisibleLines()));
    // Refreshes without scrolling to the caret, which would move the view straight back.
    if (old != firstLine)
      Refresh(false);
  }

  void ScrollPixels(int delta) {
    int old = xOffset;
    // The extra pixel leaves room for the caret at the end: a widest line of 200 in a width of 150
    // allows an offset of up to 51.
    xOffset = std::clamp(xOffset + delta, 0, std::max(0, maxLineWidth - FormatWidth() + 1));
    if (old != xOffset)
      Refresh(false);
  }

  void FontChanged(HFONT newFont) {
    font = newFont;
    // The order matters: the formatting rectangle depends on the font height, and wrapping depends
    // on both the rectangle and the widths.
    fm.Load(font);
    ComputeFormatRect();
    Wrap();
    if (focused) {
      // The height of a caret is fixed when it is created, so a new font needs a new caret.
      CreateCaret(hwnd, nullptr, 1, fm.height);
      ShowCaret(hwnd);
    }
    Refresh(true);
  }

  void OnDestroy() override {
    // The caret exists only while the control has the focus.
    if (focused)
      DestroyCaret();
  }

  // ---- Messages ---------------------------------------------------------------------------
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_NCCREATE: {
        // The default handling runs first; its result is what creation returns.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        DWORD style = DWORD(cs->style);
        if (style & ES_PASSWORD)
          passwordChar = '*';
        // Remembered from creation, as the style can change later while these choices stay.
        wantVScroll = (style & WS_VSCROLL) != 0;
        wantHScroll = (style & WS_HSCROLL) != 0;
        // Loads the default font; without metrics, neither the rectangle nor the lines can be
        // computed.
        fm.Load(nullptr);
        ComputeFormatRect();
        // The window name becomes the first text, without notifications.
        text = ConvertCase(cs->lpszName ? cs->lpszName : "");
        Wrap();
        return r;
      }
      case WM_CREATE:
        // Lays the text out again with the client rectangle the window has now.
        ComputeFormatRect();
        Wrap();
        UpdateScrollBars();
        return 0;
      case WM_PAINT:
      case WM_PRINTCLIENT:
        // PaintAll draws the whole view whatever part is invalid, so the update rectangle is
        // ignored.
        Paint(hwnd, wParam, [&](HDC dc, const RECT&) { PaintAll(dc); });
        return 0;
      case WM_CTLPAINTCOPY:
        if (!wParam || !lParam)
          return 0;
        PaintCopy(HDC(wParam), *reinterpret_cast<const CTLCOPY*>(lParam));
        return TRUE;
      case WM_ERASEBKGND:
        // PaintAll fills the background itself; erasing first would only flicker.
        return 1;
      case WM_SIZE:
        ComputeFormatRect();
        Wrap();
        // Wrapping to a wider rectangle can leave fewer lines than firstLine counts on.
        firstLine = std::clamp(firstLine, 0, std::max(0, int(lines.size()) - 1));
        Refresh(true);
        return 0;
      case WM_SETFONT:
        FontChanged(reinterpret_cast<HFONT>(wParam));
        return 0;
      case WM_GETFONT:
        return LRESULT(font);
      case WM_SETTEXT:
        SetText(reinterpret_cast<const char*>(lParam));
        // A multi-line edit sends no notifications for a text set this way.
        if (!Multi()) {
          Notify(EN_UPDATE);
          if (!Gone())
            Notify(EN_CHANGE);
        }
        return TRUE;
      case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
          return 0;
        // wParam counts the terminator too: a buffer of 4 gets "hel" and a zero from "hello".
        std::size_t n = std::min<std::size_t>(wParam - 1, text.size());
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return LRESULT(n);
      }
      case WM_GETTEXTLENGTH:
        return Len();
      case WM_ENABLE:
        Redraw();
        return 0;
      case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (Multi()) {
          code |= DLGC_WANTALLKEYS;
          auto* m = reinterpret_cast<const MSG*>(lParam);
          // Withdraws the wish for these keys, so that the dialog can handle Enter, unless
          // ES_WANTRETURN is set, and Escape.
          if (m && m->message == WM_KEYDOWN &&
              ((m->wParam == VK_RETURN && !(Style() & ES_WANTRETURN)) || m->wParam == VK_ESCAPE))
            code &= ~LRESULT(DLGC_WANTALLKEYS);
        }
        return code;
      }
      case WM_SETFOCUS:
        focused = true;
        // Created first, then placed, then shown, so it does not appear in a wrong place.
        CreateCaret(hwnd, nullptr, 1, fm.height);
        UpdateCaret();
        ShowCaret(hwnd);
        Redraw();
        Notify(EN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        focused = false;
        // Losing the focus in the middle of a drag ends the drag.
        if (tracking && GetCapture() == hwnd)
          ReleaseCapture();
        tracking = false;
        DestroyCaret();
        Redraw();
        Notify(EN_KILLFOCUS);
        return 0;
      case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) {
          SetFocus(hwnd);
          // SetFocus runs handlers of other windows, which may destroy this one or move the focus
          // elsewhere.
          if (Gone() || GetFocus() != hwnd)
            return 0;
        }
        int pos = PointToPos(MAKEPOINT(lParam));
        // Shift keeps the anchor and extends the selection to the click.
        MoveCaret(pos, (wParam & MK_SHIFT) != 0);
        desiredX = -1;
        tracking = true;
        // With the capture, dragging goes on outside the window, where PointToPos reaches lines
        // beyond the view.
        SetCapture(hwnd);
        return 0;
      }
      case WM_MOUSEMOVE:
        if (tracking) {
          int pos = PointToPos(MAKEPOINT(lParam));
          MoveCaret(pos, true);
        }
        return 0;
      case WM_LBUTTONUP:
        if (tracking) {
          // Cleared before the release, so the WM_CAPTURECHANGED that follows finds the drag
          // already over.
          tracking = false;
          if (GetCapture() == hwnd)
            ReleaseCapture();
        }
        return 0;
      case WM_CAPTURECHANGED:
        // Another window may take the capture; the drag must not go on when the mouse comes back.
        tracking = false;
        return 0;
      case WM_LBUTTONDBLCLK: {
        int s, e;
        WordAt(PointToPos(MAKEPOINT(lParam)), &s, &e);
        // The caret goes to the end of the word and the anchor to its start.
        SetSelection(s, e);
        return 0;
      }
      case WM_MOUSEWHEEL:
        if (Multi()) {
          // Turns of less than one notch count as none. A value of 240 is two notches and scrolls
          // up six lines.
          int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
          ScrollLines(-3 * notches);
        }
        return 0;
      case WM_KEYDOWN:
        if (wParam == VK_F1)
          break;  // help for the window: the default handling sends WM_HELP
        KeyDown(wParam);
        return 0;
      case WM_CHAR:
        Char(static_cast<unsigned char>(wParam));
        return 0;
      case WM_VSCROLL:
      case WM_HSCROLL: {
        bool vert = msg == WM_VSCROLL;
        int code = LOWORD(wParam);
        int page = vert ? VisibleLines() : FormatWidth();
        int lineStep = vert ? 1 : std::max(1, fm.aveWidth);
        int delta = 0;
        switch (code) {
          case SB_LINEUP: delta = -lineStep; break;
          case SB_LINEDOWN: delta = lineStep; break;
          case SB_PAGEUP: delta = -page; break;
          case SB_PAGEDOWN: delta = page; break;
          // Far beyond the ends, where the scrolling methods clamp it; the size leaves room to add
          // the current position without overflow.
          case SB_TOP: delta = -(1 << 30); break;
          case SB_BOTTOM: delta = (1 << 30); break;
          case SB_THUMBTRACK:
          case SB_THUMBPOSITION: {
            SCROLLINFO si;
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(hwnd, vert ? SB_VERT : SB_HORZ, &si);
            // The thumb gives a target position, while the scrolling methods take a distance.
            delta = si.nTrackPos - (vert ? firstLine : xOffset);
            break;
          }
          default: return 0;
        }
        // Goes out before the view moves, and the parent may destroy the window in answer.
        Notify(vert ? EN_VSCROLL : EN_HSCROLL);
        if (Gone())
          return 0;
        if (vert)
          ScrollLines(delta);
        else
          ScrollPixels(delta);
        return 0;
      }
      case WM_CUT: Copy(); Clear(); return 0;
      case WM_COPY: Copy(); return 0;
      case WM_PASTE: Paste(); return 0;
      case WM_CLEAR: Clear(); return 0;
      case WM_UNDO:
      case EM_UNDO:
        return Undo();
      case EM_CANUNDO:
        return undoValid ? TRUE : FALSE;
      case EM_EMPTYUNDOBUFFER:
        undoValid = false;
        typingRun = false;
        return 0;
      case EM_GETSEL:
        if (wParam)
          *reinterpret_cast<DWORD*>(wParam) = DWORD(SelMin());
        if (lParam)
          *reinterpret_cast<DWORD*>(lParam) = DWORD(SelMax());
        // Positions that do not fit a word make the packed answer -1 (the pointers are exact).
        if (SelMax() > 0xFFFF)
          return -1;
        return MAKELRESULT(WORD(SelMin()), WORD(SelMax()));
      case EM_SETSEL: {
        int start = int(LONG(wParam)), end = int(LONG(lParam));
        // A negative start removes the selection where the caret is. A negative end means the end
        // of the text, so 0 and -1 select it all.
        if (start < 0) {
          SetSelection(caret, caret);
          return 0;
        }
        if (end < 0)
          end = Len();
        SetSelection(start, end);
        return 0;
      }
      case EM_REPLACESEL:
        // Null counts as empty text, which deletes the selection.
        Replace(lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0);
        return 0;
      case EM_LIMITTEXT:
        // Zero means the largest limit. Larger values are cut to it so that the limit fits an int;
        // text already present is not shortened.
        limit = wParam ? int(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
        return 0;
      case EM_GETLIMITTEXT:
        return limit;
      case EM_GETMODIFY:
        return modified ? TRUE : FALSE;
      case EM_SETMODIFY:
        modified = wParam != 0;
        return 0;
      case EM_SETREADONLY: {
        DWORD style = Style();
        // The style bit is the only record of this state, and ReadOnly() reads it each time.
        SetWindowLong(hwnd, GWL_STYLE, LONG_PTR(wParam ? (style | ES_READONLY) : (style & ~DWORD(ES_READONLY))));
        Redraw();
        return TRUE;
      }
      case EM_SETPASSWORDCHAR: {
        if (Multi())
          return 0;
        passwordChar = char(wParam & 0xFF);
        DWORD style = Style();
        SetWindowLong(hwnd, GWL_STYLE, LONG_PTR(passwordChar ? (style | ES_PASSWORD) : (style & ~DWORD(ES_PASSWORD))));
        // The mask has another width than the characters, so the line must be measured again.
        Wrap();
        Refresh(true);
        return 0;
      }
      case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(passwordChar);
      case EM_GETLINECOUNT:
        return LRESULT(lines.size());
      case EM_LINEINDEX: {
        int line = int(LONG(wParam));
        // A negative line number asks for the line of the caret.
        if (line < 0)
          line = LineOf(caret);
        if (line >= int(lines.size()))
          return -1;
        return lines[std::size_t(line)].start;
      }
      case EM_LINELENGTH: {
        int index = int(LONG(wParam));
        // The index is a character position, not a line number; a single-line edit answers with
        // its whole length.
        if (!Multi())
          return Len();
        if (index < 0) {
          if (SelMin() == SelMax())
            return lines[std::size_t(LineOf(caret))].length;
          const Line& a = lines[std::size_t(LineOf(SelMin()))];
          const Line& b = lines[std::size_t(LineOf(SelMax()))];
          // Counts the unselected characters on the first and last selected lines: in "abcdef"
          // with 2 to 4 selected, 2 before and 2 after give 4.
          return (SelMin() - a.start) + std::max(0, b.start + b.length - SelMax());
        }
        if (index > Len())
          return 0;
        return lines[std::size_t(LineOf(index))].length;
      }
      case EM_LINEFROMCHAR: {
        int index = int(LONG(wParam));
        if (!Multi())
          return 0;
        // A negative index asks for the line where the selection starts, or that of the caret.
        if (index < 0)
          index = SelMin() != SelMax() ? SelMin() : caret;
        return LineOf(std::min(index, Len()));
      }
      case EM_GETLINE: {
        if (!lParam)
          return 0;
        int line = Multi() ? int(wParam) : 0;
        if (line < 0 || line >= int(lines.size()))
          return 0;
        WORD size = 0;
        // On entry the first word of the buffer holds its size, so it must be read before the text
        // overwrites it.
        std::memcpy(&size, reinterpret_cast<void*>(lParam), sizeof(WORD));
        const Line& l = lines[std::size_t(line)];
        int n = std::min<int>(size, l.length);
        std::memcpy(reinterpret_cast<char*>(lParam), text.data() + l.start, std::size_t(n));
        // No terminator is written; the caller has only this count to go by.
        return n;
      }
      case EM_SCROLLCARET:
        Refresh(true);
        return TRUE;
      case EM_GETFIRSTVISIBLELINE:
        if (Multi())
          return firstLine;
        // In a single-line edit this is the first visible character, not a line.
        return PosInLine(0, fmt.left);
      case EM_SCROLL: {
        if (!Multi())
          return FALSE;
        int old = firstLine;
        switch (wParam) {
          case SB_LINEUP: ScrollLines(-1); break;
          case SB_LINEDOWN: ScrollLines(1); break;
          case SB_PAGEUP: ScrollLines(-VisibleLines()); break;
          case SB_PAGEDOWN: ScrollLines(VisibleLines()); break;
          default: return FALSE;
        }
        // The low word holds the lines really scrolled, which is less than asked for near the
        // ends.
        return MAKELRESULT(WORD(SHORT(firstLine - old)), TRUE);
      }
      case EM_LINESCROLL:
        if (!Multi())
          return FALSE;
        // Columns are counted in average character widths.
        ScrollPixels(int(LONG(wParam)) * std::max(1, fm.aveWidth));
        ScrollLines(int(LONG(lParam)));
        return TRUE;
      case EM_GETRECT:
        if (lParam)
          *reinterpret_cast<RECT*>(lParam) = fmt;
        return 0;
      case EM_SETRECT:
      case EM_SETRECTNP:
        if (lParam) {
          fmt = *reinterpret_cast<const RECT*>(lParam);
          // Keeps the rectangle through resizing and font changes, until a null rectangle or
          // EM_SETMARGINS drops it.
          fmtSet = true;
        } else {
          fmtSet = false;
          ComputeFormatRect();
        }
        Wrap();
        ScrollCaretIntoView();
        UpdateScrollBars();
        UpdateCaret();
        // EM_SETRECTNP does the same work but leaves repainting to the caller.
        if (msg == EM_SETRECT)
          Redraw();
        return 0;
      case EM_SETMARGINS: {
        int fontMargin = std::max(1, fm.aveWidth / 2);
        if (wParam & EC_LEFTMARGIN)
          marginLeft = LOWORD(lParam) == EC_USEFONTINFO ? fontMargin : LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN)
          marginRight = HIWORD(lParam) == EC_USEFONTINFO ? fontMargin : HIWORD(lParam);
        // Margins apply to the computed rectangle, so one set with EM_SETRECT is given up.
        fmtSet = false;
        ComputeFormatRect();
        Wrap();
        Refresh(true);
        return 0;
      }
      case EM_GETMARGINS:
        return MAKELRESULT(WORD(marginLeft), WORD(marginRight));
      case EM_POSFROMCHAR: {
        int index = int(LONG(wParam));
        // An index equal to the length is valid: it is the place after the last character.
        if (index < 0 || index > Len())
          return -1;
        POINT p = PosToPoint(index);
        // Goes through SHORT because positions scrolled out of view can be negative.
        return MAKELRESULT(WORD(SHORT(p.x)), WORD(SHORT(p.y)));
      }
      case EM_CHARFROMPOS: {
        int line = 0;
        int pos = PointToPos(MAKEPOINT(lParam), &line);
        // Each half of the answer has 16 bits, so larger values stop at 0xFFFF instead of wrapping
        // round.
        return MAKELRESULT(WORD(std::min(pos, 0xFFFF)), WORD(std::min(line, 0xFFFF)));
      }
      case EM_FMTLINES:
        return wParam ? TRUE : FALSE;
      case EM_SETTABSTOPS: {
        if (!Multi())
          return FALSE;
        // Stops come in dialog units: a quarter of the average character width each.
        tabStops.clear();
        const int* stops = reinterpret_cast<const int*>(lParam);
        // With an average width of 6, a stop at 16 units lies at 24 pixels. Up to 256 stops are
        // read; a count of 0 brings back the default spacing.
        for (WPARAM i = 0; stops && i < std::min<WPARAM>(wParam, 256); ++i)
          tabStops.push_back(std::max(1, stops[i] * std::max(1, fm.aveWidth) / 4));
        // Tabs have new widths now, so lines may break elsewhere.
        Wrap();
        Refresh(false);
        return TRUE;
      }
      default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
};

}  // namespace

bool RegisterEditClass() {
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, which selects a word. No background brush is given,
  // because PaintAll fills the client area.
  return RegisterControlClass("EDIT", ControlProc<Edit>, CS_DBLCLKS, MAKEINTRESOURCE(IDC_IBEAM), nullptr);
}

}  // namespace win::ctl
