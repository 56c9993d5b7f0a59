// DrawText layout. The steps, in order: "&" prefixes are resolved into display characters that
// remember their source position; the text is split into paragraphs at CR, LF and CR LF
// (unless DT_SINGLELINE); paragraphs are broken into lines at spaces (DT_WORDBREAK; a word
// wider than the line stays whole unless DT_EDITCONTROL); tabs become runs at tab stops
// (DT_EXPANDTABS); lines wider than the rectangle get an ellipsis; lines are placed.
// A single line that cannot show past the rectangle's right edge (an end ellipsis, or a
// clipped left-aligned line) keeps only the characters up to that edge, so the work and the
// memory are bounded by the rectangle, not by the length of the text.
#include "TextLayout.h"

#include <gdi/TextFlags.h>

#include <algorithm>
#include <string_view>

namespace gdi {

namespace {

struct DChar {
  unsigned char c;
  int src;    // index in the source text, -1 for characters the layout adds
  bool ul;    // underlined by a "&" prefix
};

using DText = std::vector<DChar>;

struct Ctx {
  const LayoutParams& p;
  const TextMeasure& m;
  bool expandTabs;
  int tabWidth;
  // The source index after the last display character when the kept text was cut short at
  // the right edge (-1 when every character was kept).
  int cutSrcEnd = -1;

  int NextTab(int x) const {
    if (tabWidth <= 0) return x;
    return (x / tabWidth + 1) * tabWidth;
  }
  int Next(int x, unsigned char c) const { return expandTabs && c == '\t' ? NextTab(x) : x + m.Advance(c); }
  // Width of a line laid out from x = 0.
  int Width(const DText& t, std::size_t b, std::size_t e) const {
    int x = 0;
    for (std::size_t i = b; i < e; ++i) x = Next(x, t[i].c);
    return x;
  }
};

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t'; }

// The source index after the last display character: a lone "&" at the end (an odd run of
// them, read in pairs from its start) shows nothing.
int SourceEnd(std::string_view text, bool prefixes) {
  std::size_t amps = 0;
  while (prefixes && amps < text.size() && text[text.size() - 1 - amps] == '&') ++amps;
  return static_cast<int>(text.size() - amps % 2);
}

// The display characters of text. With a right edge (limit >= 0) the characters after the
// first one that ends past it are left out; ctx.cutSrcEnd then tells where the text ended.
DText Resolve(std::string_view text, unsigned format, Ctx& ctx, int limit) {
  DText out;
  out.reserve(limit < 0 ? text.size() : std::min<std::size_t>(text.size(), 256));
  const bool prefixes = !(format & DT_NOPREFIX);
  const bool hide = (format & DT_HIDEPREFIX) != 0;
  int x = 0;
  auto advance = [&](unsigned char c) {
    const int next = ctx.Next(x, c);
    if (next < x) limit = -1;  // a negative character extra: later text may come back into view
    x = next;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (limit >= 0 && x > limit) {
      ctx.cutSrcEnd = SourceEnd(text, prefixes);
      break;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (prefixes && c == '&') {
      if (i + 1 >= text.size()) break;  // a lone "&" at the end shows nothing
      ++i;
      unsigned char n = static_cast<unsigned char>(text[i]);
      // "&&" is a literal ampersand; "&x" underlines x.
      out.push_back({n, static_cast<int>(i), n != '&' && !hide});
      if (limit >= 0) advance(n);
      continue;
    }
    out.push_back({c, static_cast<int>(i), false});
    if (limit >= 0) advance(c);
  }
  return out;
}

// Greedy word breaking of one paragraph [b, e) into line ranges.
void BreakParagraph(const Ctx& ctx, const DText& t, std::size_t b, std::size_t e, int avail,
                    std::vector<std::pair<std::size_t, std::size_t>>& lines) {
  const bool edit = (ctx.p.format & DT_EDITCONTROL) != 0;
  std::size_t pos = b;
  while (true) {
    int x = 0;
    std::size_t spaceStart = pos;
    bool haveBreak = false;
    std::size_t breakEnd = 0, breakNext = 0;
    std::size_t i = pos;
    bool broke = false;
    for (; i < e; ++i) {
      unsigned char c = t[i].c;
      if (IsSpace(c)) {
        if (i == pos || !IsSpace(t[i - 1].c)) spaceStart = i;
        x = (ctx.expandTabs && c == '\t') ? ctx.NextTab(x) : x + ctx.m.Advance(c);
        continue;  // spaces may hang past the right edge
      }
      if (i > pos && IsSpace(t[i - 1].c) && spaceStart > pos) {
        haveBreak = true;
        breakEnd = spaceStart;
        breakNext = i;
      }
      int adv = ctx.m.Advance(c);
      if (x + adv > avail && i > pos) {
        if (haveBreak) {
          lines.emplace_back(pos, breakEnd);
          pos = breakNext;
          broke = true;
          break;
        }
        if (edit) {
          lines.emplace_back(pos, i);
          pos = i;
          broke = true;
          break;
        }
      }
      x += adv;
    }
    if (!broke) {
      lines.emplace_back(pos, e);
      return;
    }
  }
}

LayoutLine BuildLine(const Ctx& ctx, const DText& t) {
  LayoutLine line;
  int x = 0;
  LayoutRun run;
  run.x = 0;
  for (const DChar& d : t) {
    if (ctx.expandTabs && d.c == '\t') {
      if (!run.text.empty()) line.runs.push_back(run);
      x = ctx.NextTab(x);
      run = LayoutRun();
      run.x = x;
      continue;
    }
    int adv = ctx.m.Advance(d.c);
    if (d.ul) line.underlines.emplace_back(x, adv);
    run.text.push_back(static_cast<char>(d.c));
    x += adv;
  }
  if (!run.text.empty()) line.runs.push_back(run);
  line.width = x;
  return line;
}

void AppendDots(DText& t) {
  for (int k = 0; k < 3; ++k) t.push_back({'.', -1, false});
}

// Shortens a line that is wider than avail; returns the source range replaced by "...".
bool Ellipsize(const Ctx& ctx, DText& t, int avail, int& removedFrom, int& removedTo) {
  const unsigned f = ctx.p.format;
  if (ctx.Width(t, 0, t.size()) <= avail) return false;
  const int dots = 3 * ctx.m.Advance('.');
  auto srcEnd = [&](std::size_t e) {  // first source index after display chars [0, e)
    if (e == t.size() && ctx.cutSrcEnd >= 0) return ctx.cutSrcEnd;
    for (std::size_t i = e; i-- > 0;)
      if (t[i].src >= 0) return t[i].src + 1;
    return 0;
  };
  if (f & DT_PATH_ELLIPSIS) {
    std::size_t slash = std::string::npos;
    for (std::size_t i = t.size(); i-- > 0;)
      if (t[i].c == '\\' || t[i].c == '/') { slash = i; break; }
    // Widths are measured on the finished line: tabs make a run's width depend on where it starts.
    if (slash != std::string::npos && slash > 0) {
      for (std::size_t h = slash + 1; h-- > 0;) {
        DText out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(h));
        AppendDots(out);
        out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(slash), t.end());
        if (ctx.Width(out, 0, out.size()) > avail) continue;
        removedFrom = h < t.size() && t[h].src >= 0 ? t[h].src : srcEnd(h);
        removedTo = t[slash].src;
        t.swap(out);
        return true;
      }
    }
    if (!(f & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))) {
      // Without room for the file name, the path keeps its end: "...name" cut from the left.
      for (std::size_t s = 0; s <= t.size(); ++s) {
        DText out;
        AppendDots(out);
        out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(s), t.end());
        if (ctx.Width(out, 0, out.size()) > avail && s < t.size()) continue;
        removedFrom = t.empty() ? 0 : t[0].src;
        removedTo = s < t.size() ? t[s].src : srcEnd(t.size());
        t.swap(out);
        return true;
      }
    }
  }
  // End ellipsis: as many leading characters as fit before "..." (the widths of the leading
  // characters measured once; with a negative character extra they need not grow).
  std::vector<int> widths(t.size() + 1, 0);
  for (std::size_t i = 0; i < t.size(); ++i) widths[i + 1] = ctx.Next(widths[i], t[i].c);
  std::size_t h = t.size();
  while (h > 0 && widths[h] + dots > avail) --h;
  removedFrom = h < t.size() && t[h].src >= 0 ? t[h].src : srcEnd(h);
  removedTo = srcEnd(t.size());
  t.resize(h);
  AppendDots(t);
  return true;
}

}  // namespace

LayoutResult LayoutText(std::string_view text, const LayoutParams& p, const TextMeasure& m) {
  LayoutResult r;
  unsigned f = p.format;
  int tabLength = p.tabLength;
  if (f & DT_TABSTOP) {
    // Bits 8..15 hold the tab length instead of flags.
    tabLength = static_cast<int>((f >> 8) & 0xFF);
    f &= ~0xFF00u;
  }
  LayoutParams eff = p;
  eff.format = f;
  Ctx ctx{eff, m, (f & DT_EXPANDTABS) != 0, tabLength * p.aveCharWidth};
  const int left = p.left + p.leftMargin;
  const int right = p.right - p.rightMargin;
  const int avail = std::max(0, right - left);
  const bool single = (f & DT_SINGLELINE) != 0;
  r.lengthDrawn = static_cast<int>(text.size());

  if (text.empty()) {
    r.calcRight = p.left;
    r.calcBottom = p.top;
    return r;
  }

  // Only a single line has a right edge that nothing passes: an end ellipsis cuts it there,
  // and a clipped left-aligned line shows nothing beyond it.
  const bool endEllipsis = (f & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) && !(f & DT_PATH_ELLIPSIS);
  const bool clippedLeft = !(f & (DT_NOCLIP | DT_CALCRECT | DT_CENTER | DT_RIGHT | DT_PATH_ELLIPSIS));
  const int limit = single && (endEllipsis || clippedLeft) ? avail : -1;
  DText t = Resolve(text, f, ctx, limit);

  // Paragraphs, then lines.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  {
    std::vector<std::pair<std::size_t, std::size_t>> paras;
    std::size_t start = 0;
    if (!single) {
      for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].c == '\r' || t[i].c == '\n') {
          paras.emplace_back(start, i);
          if (t[i].c == '\r' && i + 1 < t.size() && t[i + 1].c == '\n') ++i;
          start = i + 1;
        }
      }
    }
    paras.emplace_back(start, t.size());
    for (auto& pr : paras) {
      if ((f & DT_WORDBREAK) && !single) BreakParagraph(ctx, t, pr.first, pr.second, avail, ranges);
      else ranges.push_back(pr);
    }
  }

  struct Removed { int from, to; };
  std::vector<Removed> removed;
  const bool ellipsis = (f & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
  int y = p.top;
  for (auto& rg : ranges) {
    DText lt(t.begin() + static_cast<std::ptrdiff_t>(rg.first), t.begin() + static_cast<std::ptrdiff_t>(rg.second));
    if (ellipsis) {
      int from = 0, to = 0;
      if (Ellipsize(ctx, lt, avail, from, to)) removed.push_back({from, to});
    }
    LayoutLine line = BuildLine(ctx, lt);
    line.y = y;
    y += p.lineHeight;
    r.widest = std::max(r.widest, line.width);
    r.lines.push_back(std::move(line));
  }
  r.textHeight = static_cast<int>(r.lines.size()) * p.lineHeight;

  // Placement.
  int offsetY = 0;
  if (single && (f & DT_VCENTER)) offsetY = (p.bottom - p.top - p.lineHeight) / 2;
  else if (single && (f & DT_BOTTOM)) offsetY = p.bottom - p.top - p.lineHeight;
  if (f & DT_CALCRECT) offsetY = 0;
  for (LayoutLine& line : r.lines) {
    line.y += offsetY;
    if (f & DT_CENTER) line.x = left + (avail - line.width) / 2;
    else if (f & DT_RIGHT) line.x = right - line.width;
    else line.x = left;
  }
  r.calcRight = p.left + p.leftMargin + r.widest + p.rightMargin;
  r.calcBottom = p.top + r.textHeight;
  if (single && (f & (DT_VCENTER | DT_BOTTOM)) && !(f & DT_CALCRECT))
    r.returnValue = offsetY + p.lineHeight;
  else
    r.returnValue = r.textHeight;

  if (!removed.empty()) {
    r.modified = true;
    r.modifiedText = text;
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
      int from = std::clamp(it->from, 0, static_cast<int>(text.size()));
      int to = std::clamp(it->to, from, static_cast<int>(text.size()));
      r.modifiedText.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), "...");
    }
  }
  return r;
}

}  // namespace gdi
