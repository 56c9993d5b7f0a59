// The Quillet32 edit window and its group window (the text's lines are kept as QuilletLines.h
// says, the window is painted in QuilletPaint.cpp).
#include <quillet/Quillet.h>

#include "QuilletDialogs.h"
#include "QuilletEdit.h"

#include <gdi/Blit.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Objects.h>
#include <gdi/Text.h>
#include <rtl/Paths.h>
#include <rtl/SaveFile.h>
#include <win/CtlMessages.h>
#include <win/Input.h>
#include <win/Menus.h>
#include <win/Messages.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/Window.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace quillet;
using namespace quillet::detail;

namespace {
// Stands in for a negative undo depth in RememberRange and is the answer to QM_GETUNDOMAX.
constexpr int kMaxUndo = 909;

// EditProc stores the pointer at WM_NCCREATE and clears it at WM_NCDESTROY, so outside that span
// the answer is null and callers have to test it.
TEditState* Edit(HWND w) { return reinterpret_cast<TEditState*>(GetWindowLongPtr(w, GWLP_USERDATA)); }

// SendMessage returns after the target's handler has run, and that handler may send messages back
// to this window. So the state has to be consistent before a notification goes out. The target id
// is cut to its low 16 bits.
void Notify(TEditState* e, unsigned code) {
  if (e->notify && IsWindow(e->notify))
    SendMessage(e->notify, WM_COMMAND, MAKEWPARAM(WORD(e->notifyId), WORD(code)), LPARAM(e->hwnd));
}
// With no live target the answer is 0, which QM_CANCLOSE takes as leave to close.
LRESULT NotifyResult(TEditState* e, unsigned code) {
  if (!e->notify || !IsWindow(e->notify)) return 0;
  return SendMessage(e->notify, WM_COMMAND, MAKEWPARAM(WORD(e->notifyId), WORD(code)), LPARAM(e->hwnd));
}

// Writes text into a buffer whose first 32-bit field holds its room; at most room - 1
// characters and a zero. Answers the characters written.
LRESULT FillBuffer(LPARAM buffer, std::string_view text, std::uint32_t room) {
  // The text starts at byte 0 and so overwrites the size field, which is why the room is passed
  // in, already read. With room 5 and the text "Hello!" the buffer gets "Hell" and a zero, and the
  // answer is 4.
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || room == 0) return 0;
  std::size_t n = std::min<std::size_t>(text.size(), room - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return LRESULT(n);
}
// Copies the field bytewise, so the buffer needs no alignment. A null buffer gives room 0, for
// which FillBuffer writes nothing.
std::uint32_t RoomOf(LPARAM buffer) {
  std::uint32_t room = 0;
  if (buffer) std::memcpy(&room, reinterpret_cast<const void*>(buffer), 4);
  return room;
}

// The line end goes between lines and not after the last one, so with CR LF the result is as long
// as TextSize says: "ab" and "c" give 5 characters.
std::string Joined(const TDoc& d, const char* eol = "\r\n") {
  std::string r;
  for (std::size_t i = 0; i < d.lines.size(); ++i) {
    if (i) r += eol;
    r += d.lines.View(i);
  }
  return r;
}

// Lines of a text with CR LF, LF or lone CR line ends.
std::vector<std::string> SplitLines(const char* p, std::size_t size) {
  // Fits and ReplaceSel read the first part without a check, so they depend on getting at least
  // one line back, even for an empty text.
  std::vector<std::string> lines;
  ForEachLine(p, size, [&](const char* a, const char* b) { lines.emplace_back(a, b); });
  return lines;
}
std::vector<std::string> SplitLines(const std::string& text) { return SplitLines(text.data(), text.size()); }

// First step of an edit: it copies the lines about to change, before they change. The entry stays
// open until Changed closes it or Forget drops it, so the lines outside first and count must not
// be altered in between.
void RememberRange(TEditState* e, std::size_t first, std::size_t count) {
  TDoc& d = *e->doc;
  int depth = e->undoDepth < 0 ? kMaxUndo : e->undoDepth;
  // Redo entries name line numbers of the text as it was when they were made. A new edit makes
  // them meaningless, so they go even when the undo depth is 0.
  d.redo.clear();
  if (depth == 0) return;
  first = std::min(first, d.lines.size());
  count = std::min(count, d.lines.size() - first);
  TDoc::TUndo u;
  u.first = first;
  u.count = count;
  // The line count before the edit lets Changed work out how many lines took the place of the
  // remembered ones.
  u.oldSize = d.lines.size();
  u.lines = d.lines.Copy(first, count);
  d.undo.push_back(std::move(u));
  while (int(d.undo.size()) > depth) d.undo.pop_front();
}
// Remembers the whole text as one entry, for edits that may touch lines anywhere.
void Remember(TEditState* e) { RememberRange(e, 0, e->doc->lines.size()); }
// Takes back an entry whose edit changed nothing. The test for an open entry keeps finished ones,
// for instance when depth 0 meant that nothing was pushed.
void Forget(TEditState* e) {
  if (!e->doc->undo.empty() && e->doc->undo.back().open) e->doc->undo.pop_back();
}

// Every window showing the text paints it again.
void Redraw(TEditState* e) {
  // With a shared text this list holds the windows of the group that show it, so an edit in one
  // repaints the others too.
  for (HWND v : e->doc->views) InvalidateRect(v, nullptr, TRUE);
}

// Last step of an edit, called once the lines have their new content. It closes the undo entry,
// marks the text modified, repaints and tells the target.
void Changed(TEditState* e) {
  auto& undo = e->doc->undo;
  if (!undo.empty() && undo.back().open) {
    // Turns the count of old lines into the count of lines now in their place. If 3 lines of 10
    // became 1, the text has 8 lines and 3 + 8 - 10 = 1. Adding before subtracting keeps the
    // unsigned sum from passing below zero.
    undo.back().count = undo.back().count + e->doc->lines.size() - undo.back().oldSize;
    undo.back().open = false;
  }
  e->doc->modified = true;
  Redraw(e);
  Notify(e, QN_CHANGE);
}

// Another window sharing the text may have shortened it, so caret and anchor can point past its
// end. Code that indexes lines by them calls this first.
void ClampCaret(TEditState* e) {
  auto& lines = e->doc->lines;
  // The text must hold at least one line, or size() - 1 would wrap round. The line is clamped
  // before the position because the position's limit is the length of that line.
  e->curLine = std::min(e->curLine, lines.size() - 1);
  e->curPos = std::min(e->curPos, lines.Length(e->curLine));
  e->anchorLine = std::min(e->anchorLine, lines.size() - 1);
  e->anchorPos = std::min(e->anchorPos, lines.Length(e->anchorLine));
}

}  // namespace

// Gives the selection in text order, 0-based, with the end position exclusive. Caret and anchor
// themselves keep their order, and an empty selection gives two equal ends.
void quillet::detail::SelRange(TEditState* e, std::size_t& l1, std::size_t& p1, std::size_t& l2, std::size_t& p2) {
  ClampCaret(e);
  l1 = e->anchorLine, p1 = e->anchorPos, l2 = e->curLine, p2 = e->curPos;
  // Line and position are swapped together. Anchor (5, 2) and caret (3, 7) give the start (3, 7)
  // and the end (5, 2).
  if (l1 > l2 || (l1 == l2 && p1 > p2)) std::swap(l1, l2), std::swap(p1, p2);
}

namespace {

// Undo works on whole lines, so the lines from the first to the last one touched by the selection
// are kept, even if just a few characters of them change.
void RememberSel(TEditState* e) {
  std::size_t l1, p1, l2, p2;
  SelRange(e, l1, p1, l2, p2);
  RememberRange(e, l1, l2 - l1 + 1);
}

// Lines are joined with CR LF whatever the save options say. An empty selection gives an empty
// string.
std::string SelText(TEditState* e) {
  std::size_t l1, p1, l2, p2;
  SelRange(e, l1, p1, l2, p2);
  const auto& lines = e->doc->lines;
  if (l1 == l2) return std::string(lines.View(l1).substr(p1, p2 - p1));
  std::string r(lines.View(l1).substr(p1));
  for (std::size_t l = l1 + 1; l < l2; ++l) (r += "\r\n") += lines.View(l);
  (r += "\r\n") += lines.View(l2).substr(0, p2);
  return r;
}

// Counts two characters of line end for every line and takes off the pair the last line lacks, so
// "ab" and "c" give 4 + 3 - 2 = 5. This avoids building the joined text just to measure it.
std::size_t TextSize(const TDoc& d) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < d.lines.size(); ++i) n += d.lines.Length(i) + 2;
  return n - 2;
}

// Whether replacing the selection with text stays within the text and line limits; raises
// notification 1280 or 1281 when not.
bool Fits(TEditState* e, const std::string& text) {
  // Has to run before RememberSel: a refused edit then leaves neither an undo entry nor a cleared
  // redo list behind.
  std::size_t l1, p1, l2, p2;
  SelRange(e, l1, p1, l2, p2);
  // (A typed character is not counted: the text limit is for files, pastes and texts set.)
  if (text.size() > 1 && TextSize(*e->doc) - SelText(e).size() + text.size() > kMaxText) {
    Notify(e, QN_NOMEMORY);
    return false;
  }
  const auto& lines = e->doc->lines;
  std::vector<std::string> parts = SplitLines(text);
  std::size_t longest = 0;
  // The inner parts become lines of their own. The first and last part are left out here because
  // they join the text left standing before and after the selection.
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) longest = std::max(longest, parts[i].size());
  std::size_t tail = lines.Length(l2) - p2;
  // Takes the lengths the joined lines will have. In a line of 10 characters with 3 to 5 selected,
  // the text "x", line end, "y" gives a first line of 3 + 1 = 4 and a last line of 1 + 5 = 6.
  if (parts.size() == 1) longest = std::max(longest, p1 + parts[0].size() + tail);
  else longest = std::max({longest, p1 + parts[0].size(), parts.back().size() + tail});
  // A line already past the limit (loaded whole from a file) may shrink, not grow.
  if (longest > kMaxLine && longest > lines.Length(l1)) {
    Notify(e, QN_LONGLINE);
    return false;
  }
  return true;
}

// Replaces the selection with text (which may hold line ends); the caret ends after it.
void ReplaceSel(TEditState* e, const std::string& text) {
  // Changes the lines and nothing else. The caller remembers them before and calls Changed after,
  // otherwise the edit could not be undone and the windows would not repaint.
  std::size_t l1, p1, l2, p2;
  SelRange(e, l1, p1, l2, p2);
  auto& lines = e->doc->lines;
  // The rest of the last line is copied first, because the first line is rewritten next and may be
  // the same line.
  std::string tail = lines[l2].substr(p2);
  std::vector<std::string> parts = SplitLines(text);
  lines[l1] = lines[l1].substr(0, p1) + parts[0];
  // Removes the other selected lines and puts the remaining parts there. A selection within one
  // line removes none, and a text without line ends inserts none.
  lines.Replace(l1 + 1, l2 - l1, std::vector<std::string>(std::make_move_iterator(parts.begin() + 1),
                                                         std::make_move_iterator(parts.end())));
  std::size_t last = l1 + parts.size() - 1;
  e->curLine = last;
  // The caret position is taken before the tail is appended, so it falls right after the new text.
  // With "cd" selected in "abcdef" and the text "X", line end, "Y", the lines become "abX" and
  // "Yef" and the caret stands after the "Y".
  e->curPos = lines[last].size();
  lines[last] += tail;
  e->anchorLine = e->curLine;
  e->anchorPos = e->curPos;
}

// A file that cannot be read is a file error; one too large for the text is refused with
// notification 1280 (and the text kept).
enum TLoad { kLoaded, kFileError, kRefused };
// The old text is replaced once the whole file has been read, so the failure returns before that
// leave text, name and undo list as they were. A file error is left to the caller to report, while
// a refusal is reported here.
TLoad LoadFile(TEditState* e, const std::string& name) {
  std::error_code ec;
  std::string path = ToSystemPath(name);  // the platform's names: '\', drive letters, any case
  // The form with an error code answers false instead of throwing. Directories and missing names
  // end here too.
  if (!std::filesystem::is_regular_file(path, ec)) return kFileError;
  // Opening at the end makes tellg give the file's size; the read position is set back to 0 before
  // reading.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return kFileError;
  std::streamoff size = in.tellg();
  if (size < 0) return kFileError;
  if (std::uintmax_t(size) > kMaxText) {
    Notify(e, QN_NOMEMORY);
    return kRefused;
  }
  TBuffer content{std::size_t(size)};  // not cleared: read over
  in.seekg(0);
  if (size > 0 && !in.read(content.get(), size)) return kFileError;
  TDoc& d = *e->doc;
  d.lines.Load(std::move(content), std::size_t(size));
  d.modified = false;
  // On a reload, name refers to this very string. Assigning a std::string to itself is allowed and
  // leaves it unchanged.
  d.fileName = name;
  // Undo entries hold line numbers of the text just replaced and would put old lines into the new
  // one.
  d.undo.clear();
  d.redo.clear();
  // Resets the caret of this window. Other windows on the same text keep theirs until ClampCaret
  // brings them into range.
  e->curLine = e->curPos = e->anchorLine = e->anchorPos = 0;
  e->firstLine = 0;
  Redraw(e);
  for (std::size_t i = 0; i < d.lines.size(); ++i)
    if (d.lines.Length(i) > kMaxLine) {
      Notify(e, QN_LONGLINE);  // loaded whole; positions past the limit cannot be addressed
      break;
    }
  return kLoaded;
}

bool SaveFile(TEditState* e, const std::string& name) {
  // When both options are set, LF wins over CR.
  const char* eol = (e->options & QO_UNIXSAVE) ? "\n" : (e->options & QO_MACSAVE) ? "\r" : "\r\n";
  const auto& lines = e->doc->lines;
  std::string text;
  // Unlike Joined, this writes a line end after the last line as well: "ab" and "c" are saved as
  // "ab", CR LF, "c", CR LF.
  for (std::size_t i = 0; i < lines.size(); ++i) text.append(lines.View(i)).append(eol);
  // A failed save returns before the modified mark and the file name change, so the text still
  // counts as unsaved.
  if (!TrySaveFileWhole(name, text, nullptr)) return false;
  e->doc->modified = false;
  e->doc->fileName = name;
  return true;
}

// The cast matters for characters above 127: where char is signed they are negative, and tolower
// is undefined for such values.
char Fold(char c, bool matchCase) {
  return matchCase ? c : char(std::tolower(static_cast<unsigned char>(c)));
}

// Folds the characters of the text but not those of the needle, so the needle must come from
// Needle under the same flags.
bool MatchAt(TEditState* e, std::string_view s, std::size_t p, const std::string& needle) {
  bool matchCase = e->searchFlags & 0x100, whole = e->searchFlags & 0x10;
  if (p + needle.size() > s.size()) return false;
  for (std::size_t k = 0; k < needle.size(); ++k)
    if (Fold(s[p + k], matchCase) != needle[k]) return false;
  std::size_t end = p + needle.size();
  // The start and the end of the line count as word limits. Searching for "cat" as a whole word
  // skips "concat", because the character before the match is a word character.
  return !whole || !((p > 0 && IsWordChar(s[p - 1])) || (end < s.size() && IsWordChar(s[end])));
}
std::string Needle(TEditState* e) {
  std::string needle = e->find;
  for (auto& c : needle) c = Fold(c, e->searchFlags & 0x100);
  return needle;
}

// The next match at or after (line, pos); false when none.
bool FindFrom(TEditState* e, std::size_t& line, std::size_t& pos) {
  // An empty string would match at every position, and the loop that replaces every match would
  // not come to an end.
  if (e->find.empty()) return false;
  const auto& lines = e->doc->lines;
  std::string needle = Needle(e);
  for (std::size_t l = line; l < lines.size(); ++l) {
    std::string_view s = lines.View(l);
    // The start position holds for the first line alone, later lines are searched from 0. Adding
    // the needle's length on the left, instead of subtracting it on the right, keeps a line
    // shorter than the needle from wrapping the unsigned value.
    for (std::size_t p = (l == line ? pos : 0); p + needle.size() <= s.size(); ++p) {
      if (!MatchAt(e, s, p, needle)) continue;
      // The caller's line and position are written on a match and not otherwise. The loops compare
      // against line, so it must not change earlier.
      line = l;
      pos = p;
      return true;
    }
  }
  return false;
}

// The last match that starts before (line, pos); false when none.
bool FindBefore(TEditState* e, std::size_t& line, std::size_t& pos) {
  if (e->find.empty()) return false;
  const auto& lines = e->doc->lines;
  std::string needle = Needle(e);
  for (std::size_t l = std::min(line, lines.size() - 1) + 1; l-- > 0;) {
    std::string_view s = lines.View(l);
    // On the starting line a match has to begin before pos. With pos 4 the positions 3, 2, 1 and 0
    // are tried, and MatchAt refuses those where the needle would run past the line's end.
    std::size_t limit = l == line ? std::min(pos, s.size()) : s.size();
    for (std::size_t p = limit; p-- > 0;) {
      if (!MatchAt(e, s, p, needle)) continue;
      line = l;
      pos = p;
      return true;
    }
  }
  return false;
}

void EnsureVisible(TEditState* e);

// 0x446: 0 find the next match (down, up, or down then from the top by the flags' low bits)
// and select it; 1 replace the selected match, then find the next; 2 replace every match.
LRESULT FindCommand(TEditState* e, WPARAM what) {
  if (what == 2) {
    if (e->find.empty() || e->readOnly) return 0;
    // One entry for the whole text lets a single undo take back every replacement.
    Remember(e);
    long count = 0;
    std::size_t line = 0, pos = 0;
    while (FindFrom(e, line, pos)) {
      std::string& s = e->doc->lines[line];
      s.replace(pos, e->find.size(), e->replace);
      // Goes on after the inserted text, so a replacement that contains the search string is not
      // matched again. Replacing "a" by "aa" in "aba" gives "aaba", goes on at 2, gives "aabaa"
      // and ends with count 2.
      pos += e->replace.size();
      ++count;
    }
    // With no match the entry made above is dropped again and no change is reported.
    if (count) Changed(e);
    else Forget(e);
    return count;
  }
  if (what == 1 && !e->readOnly) {  // replace the current match, if the selection is one
    std::size_t l1, p1, l2, p2;
    SelRange(e, l1, p1, l2, p2);
    // The selection counts as a match when it lies in one line, has the needle's length and passes
    // MatchAt under the current flags. If it does not, or the replacement does not fit, the text
    // stays and the search below still runs.
    if (!e->find.empty() && l1 == l2 && p2 - p1 == e->find.size() &&
        MatchAt(e, e->doc->lines.View(l1), p1, Needle(e)) && Fits(e, e->replace)) {
      RememberSel(e);
      ReplaceSel(e, e->replace);
      Changed(e);
    }
  }
  // Read afresh because a replacement has moved the caret. It now stands after the inserted text,
  // so a downward search does not look into the replacement.
  std::size_t l1, p1, l2, p2;
  SelRange(e, l1, p1, l2, p2);
  std::size_t line = l2, pos = p2;
  bool found;
  if ((e->searchFlags & 3) == 1) {
    // Upwards the search starts from the beginning of the selection, so the match selected now is
    // not found again.
    line = l1, pos = p1;
    found = FindBefore(e, line, pos);
  } else {
    found = FindFrom(e, line, pos);
    if (!found && (e->searchFlags & 3) == 2) line = 0, pos = 0, found = FindFrom(e, line, pos);
  }
  if (!found) return 0;
  e->anchorLine = line;
  e->anchorPos = pos;
  e->curLine = line;
  // The caret goes to the end of the match and the anchor to its start, so the next downward
  // search continues behind it.
  e->curPos = pos + e->find.size();
  EnsureVisible(e);
  InvalidateRect(e->hwnd, nullptr, TRUE);
  return 1;
}

// The word at the caret: code 1 and its text, or 0 when the caret is not on a word.
LRESULT WordQuery(TEditState* e, LPARAM record) {
  // The answer 0 means that the record was filled. A null record or a caret that touches no word
  // answers 1, and the record is left as it was.
  if (!record) return 1;
  Byte* rec = reinterpret_cast<Byte*>(record);
  ClampCaret(e);
  std::string_view s = e->doc->lines.View(e->curLine);
  // Grows from the caret in both directions, so a caret right after a word still finds it: in "foo
  // bar" position 3 gives 0 to 3, the word "foo".
  std::size_t a = e->curPos, b = e->curPos;
  while (a > 0 && IsWordChar(s[a - 1])) --a;
  while (b < s.size() && IsWordChar(s[b])) ++b;
  if (a == b) return 1;
  // 1025 characters and the zero fill the 1026 bytes the record has from byte 10.
  std::string word(s.substr(a, std::min<std::size_t>(b - a, 1025)));
  std::int16_t code = 1;
  std::int32_t value = std::int32_t(e->curLine + 1);
  std::memcpy(rec + 4, &code, 2);
  // The fields at bytes 4 and 6 are written with memcpy because a 32-bit value at byte 6 is not
  // aligned.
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

void EnsureVisible(TEditState* e) {
  RECT rc{};
  GetClientRect(e->hwnd, &rc);
  // Counts lines that fit completely. The inner max guards the division while the line height is
  // still 0, and the outer one lets a very low window count as one line.
  std::size_t visible = std::max<std::size_t>(1, std::size_t(rc.bottom / std::max(1, e->lineHeight)));
  std::size_t first = e->firstLine;
  if (e->curLine < first) first = e->curLine;
  else if (e->curLine >= first + visible) first = e->curLine + 1 - visible;
  // Without a scroll there is neither a repaint nor a notification, so callers that moved the
  // caret or the selection invalidate the window themselves.
  if (first == e->firstLine) return;
  e->firstLine = first;
  InvalidateRect(e->hwnd, nullptr, TRUE);
  Notify(e, QN_VSCROLL);
}

bool HasSelection(TEditState* e) {
  std::size_t l1, p1, l2, p2;
  SelRange(e, l1, p1, l2, p2);
  return !(l1 == l2 && p1 == p2);
}

void TypeChar(TEditState* e, char c) {
  if (e->readOnly) return;
  ClampCaret(e);
  std::string& s = e->doc->lines[e->curLine];
  // Overwriting needs a character under the caret and no selection. At the end of a line the
  // character is inserted even in overwrite mode.
  bool overwrite = !e->insert && e->curPos < s.size() && !HasSelection(e);
  // Overwriting keeps the line's length, so the limits need no check in that case.
  if (!overwrite && !Fits(e, std::string(1, c))) return;
  RememberSel(e);
  if (overwrite)
    s[e->curPos] = c, ++e->curPos;
  else if (HasSelection(e))
    ReplaceSel(e, std::string(1, c));
  else
    s.insert(e->curPos++, 1, c);
  // Drops the selection: caret and anchor meet after the typed character.
  e->anchorLine = e->curLine;
  e->anchorPos = e->curPos;
  Changed(e);
}

// Replaces the selection with text as an edit of its own (paste, 0x412); false when read-only
// or past the limits.
bool InsertText(TEditState* e, const std::string& text) {
  // Fits has already told the target why a text was refused, so callers just pass the failure on.
  // An empty text is accepted and deletes the selection.
  if (e->readOnly || !Fits(e, text)) return false;
  RememberSel(e);
  ReplaceSel(e, text);
  Changed(e);
  EnsureVisible(e);
  return true;
}

void NewLine(TEditState* e) {
  if (e->readOnly) return;
  ClampCaret(e);
  std::string indent;
  if (e->options & QO_AUTOINDENT) {
    // Takes the blanks and tabs that lead the caret's line, wherever in the line the caret stands.
    // A line "  ab" makes the new one start with two blanks.
    const std::string& s = e->doc->lines[e->curLine];
    for (char c : s) {
      if (c != ' ' && c != '\t') break;
      indent.push_back(c);
    }
  }
  InsertText(e, "\n" + indent);
}

// ---- Clipboard ----------------------------------------------------------------------------
bool CopySelection(TEditState* e) {
  std::string text = SelText(e);
  // Nothing selected counts as success and leaves the clipboard's content alone.
  if (text.empty()) return true;
  if (!win::SetClipboardText(text)) {
    Notify(e, QN_CLIPBOARDERROR);
    return false;
  }
  return true;
}

void DeleteSelection(TEditState* e) {
  if (e->readOnly || !HasSelection(e)) return;
  RememberSel(e);
  ReplaceSel(e, "");
  Changed(e);
}

void Paste(TEditState* e) {
  if (e->readOnly) return;
  if (!OpenClipboard(e->hwnd)) {
    Notify(e, QN_CLIPBOARDERROR);
    return;
  }
  std::string text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
      // The length is bounded by the size of the memory block, in case the data carries no closing
      // zero.
      text.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
  }
  // Closed before the text goes in, because InsertText sends notifications and their handlers may
  // want to open the clipboard.
  CloseClipboard();
  if (!text.empty()) InsertText(e, text);
}

// ---- Bookmarks and braces -------------------------------------------------------------------
void ToggleBookmark(TEditState* e) {
  ClampCaret(e);
  long line = long(e->curLine + 1);
  for (long& b : e->bookmarks)
    if (b == line) {
      b = 0;
      InvalidateRect(e->hwnd, nullptr, TRUE);
      return;
    }
  for (long& b : e->bookmarks)
    if (b == 0) {
      b = line;
      InvalidateRect(e->hwnd, nullptr, TRUE);
      return;
    }
}

void NextBookmark(TEditState* e) {
  long here = long(e->curLine + 1), best = 0, first = 0;
  for (long b : e->bookmarks) {
    // Skips free entries and those past the end of the text, so the caret cannot land on a line
    // that does not exist.
    if (b <= 0 || std::size_t(b) > e->doc->lines.size()) continue;
    // One pass finds both the nearest mark below the caret and the topmost mark. With marks on 3,
    // 8 and 20, the caret goes from 8 to 20 and from 20 back to 3.
    if (b > here && (!best || b < best)) best = b;
    if (!first || b < first) first = b;
  }
  if (!best) best = first;  // after the last one: from the top
  if (!best) return;
  e->curLine = e->anchorLine = std::size_t(best - 1);
  e->curPos = e->anchorPos = 0;
  EnsureVisible(e);
  InvalidateRect(e->hwnd, nullptr, TRUE);
}

// Moves the caret to the bracket matching the one at (or just before) the caret. The control
// is asked first (request 0x430 with the bracket as the code, the line as the value and the
// line's text); a non-zero answer means it has done the moving.
void MatchBrace(TEditState* e) {
  // The two strings run in parallel: a bracket and its mate have the same index.
  static const std::string kOpen = "([{", kClose = ")]}";
  ClampCaret(e);
  const auto& lines = e->doc->lines;
  std::size_t line = e->curLine, pos = e->curPos;
  auto isBrace = [&](std::size_t p) {
    return p < lines.Length(line) && (kOpen + kClose).find(lines.View(line)[p]) != std::string::npos;
  };
  // A bracket at the caret goes before the one just in front of it.
  if (!isBrace(pos) && pos > 0 && isBrace(pos - 1)) --pos;
  if (!isBrace(pos)) return;
  char c = lines.View(line)[pos];
  if (e->notify) {
    Byte record[1036] = {};
    // Going through Byte keeps the code from being negative where char is signed.
    std::int16_t code = std::int16_t(Byte(c));
    std::int32_t value = std::int32_t(line + 1);
    std::string text(lines.View(line).substr(0, 1025));
    std::memcpy(record + 4, &code, 2);
    std::memcpy(record + 6, &value, 4);
    std::memcpy(record + 10, text.c_str(), text.size() + 1);
    if (SendMessage(e->notify, QR_FINDBRACE, 0, LPARAM(record)) != 0) return;
  }
  bool forward = kOpen.find(c) != std::string::npos;
  char mate = forward ? kClose[kOpen.find(c)] : kOpen[kClose.find(c)];
  // The walk begins on the bracket itself, which brings the depth to 1. In "(a(b))" from position
  // 0 the depth runs 1, 2, 1, 0 and stops at position 5. Brackets of other kinds are passed over
  // without being counted.
  long depth = 0;
  std::size_t l = line, p = pos;
  for (;;) {
    char here = lines.View(l)[p];
    if (here == c) ++depth;
    else if (here == mate && --depth == 0) break;
    // The next position in the direction, across lines.
    if (forward) {
      // Steps forward and skips empty lines. Setting p to the largest value makes the next
      // increment wrap to 0, the start of the new line. Past the last line the search gives up
      // with the caret unmoved.
      while (++p >= lines.Length(l)) {
        if (++l >= lines.size()) return;
        p = std::size_t(-1);
      }
    } else {
      // Going back, p first becomes the length of the line above and is then lowered to its last
      // character. An empty line leaves it 0, so the loop moves up once more.
      while (p == 0) {
        if (l == 0) return;
        p = lines.Length(--l);
      }
      --p;
    }
  }
  e->curLine = e->anchorLine = l;
  e->curPos = e->anchorPos = p;
  EnsureVisible(e);
  InvalidateRect(e->hwnd, nullptr, TRUE);
}

// ---- Menus --------------------------------------------------------------------------------
HMENU FileMenu() {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, QC_NEW, "&New");
  AppendMenu(m, MF_STRING, QC_OPEN, "&Open...");
  AppendMenu(m, MF_STRING, QC_RELOAD, "Re&load");
  AppendMenu(m, MF_STRING, QC_SAVE, "&Save");
  AppendMenu(m, MF_STRING, QC_SAVEAS, "Save &As...");
  return m;
}
void AddEditItems(HMENU m) {
  AppendMenu(m, MF_STRING, QC_UNDO, "&Undo");
  AppendMenu(m, MF_STRING, QC_REDO, "&Redo");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, QC_CUT, "Cu&t");
  AppendMenu(m, MF_STRING, QC_COPY, "&Copy");
  AppendMenu(m, MF_STRING, QC_PASTE, "&Paste");
  AppendMenu(m, MF_STRING, QC_DELETE, "&Delete");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, QC_SELECTALL, "Select &All");
}
void AddSearchItems(HMENU m) {
  AppendMenu(m, MF_STRING, QC_FIND, "&Find...");
  AppendMenu(m, MF_STRING, QC_FINDNEXT, "Find &Next");
  AppendMenu(m, MF_STRING, QC_REPLACE, "R&eplace...");
  AppendMenu(m, MF_STRING, QC_GOTOLINE, "&Go to Line...");
}

// Builds both menus when the window is created. Their submenus are attached to them, so destroying
// popup and bar at WM_NCDESTROY frees the whole trees.
void MakeMenus(TEditState* e) {
  e->popup = CreatePopupMenu();
  AddEditItems(e->popup);
  AppendMenu(e->popup, MF_SEPARATOR, 0, nullptr);
  AddSearchItems(e->popup);
  AppendMenu(e->popup, MF_SEPARATOR, 0, nullptr);
  AppendMenu(e->popup, MF_STRING, QC_FONT, "F&ont...");
  AppendMenu(e->popup, MF_POPUP, UINT_PTR(FileMenu()), "F&ile");
  e->bar = CreateMenu();
  AppendMenu(e->bar, MF_POPUP, UINT_PTR(FileMenu()), "&File");
  HMENU edit = CreatePopupMenu();
  AddEditItems(edit);
  AppendMenu(edit, MF_STRING, QC_DUPLICATE, "D&uplicate Line");
  AppendMenu(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenu(edit, MF_STRING, QC_FONT, "F&ont...");
  AppendMenu(e->bar, MF_POPUP, UINT_PTR(edit), "&Edit");
  HMENU search = CreatePopupMenu();
  AddSearchItems(search);
  AppendMenu(search, MF_SEPARATOR, 0, nullptr);
  AppendMenu(search, MF_STRING, QC_FINDBRACE, "Matching &Brace");
  AppendMenu(search, MF_STRING, QC_SETBOOKMARK, "Toggle Boo&kmark");
  AppendMenu(search, MF_STRING, QC_FINDBOOKMARK, "Next Bookm&ark");
  AppendMenu(e->bar, MF_POPUP, UINT_PTR(search), "&Search");
}

// Items enabled as the text, the selection, the clipboard and the style bits allow.
void UpdateMenu(TEditState* e, HMENU m) {
  bool sel = HasSelection(e), ro = e->readOnly, hasFile = e->style & QS_HASFILE;
  bool changeFile = hasFile && (e->style & QS_CANCHANGEFILE);
  // Items are found by command, in submenus too, and an id the menu lacks is simply not found.
  // That lets one list of rules serve both menus.
  auto enable = [m](UINT id, bool on) { EnableMenuItem(m, id, on ? MF_ENABLED : MF_GRAYED); };
  enable(QC_UNDO, !e->doc->undo.empty() && !ro);
  enable(QC_REDO, !e->doc->redo.empty() && !ro);
  enable(QC_CUT, sel && !ro);
  enable(QC_COPY, sel);
  enable(QC_PASTE, !ro && IsClipboardFormatAvailable(CF_TEXT));
  enable(QC_DELETE, sel && !ro);
  enable(QC_DUPLICATE, !ro);
  enable(QC_FINDNEXT, !e->find.empty());
  enable(QC_REPLACE, !ro);
  enable(QC_FONT, e->style & QS_CANCHANGEFONT);
  enable(QC_NEW, changeFile);
  enable(QC_OPEN, changeFile);
  enable(QC_RELOAD, hasFile && !e->doc->fileName.empty());
  enable(QC_SAVE, hasFile && !e->doc->fileName.empty() && !ro);
  enable(QC_SAVEAS, hasFile);
}

LRESULT Undo(TEditState* e, bool redo);

void ChooseFont(TEditState* e) {
  LOGFONT lf{};
  // Without a font, or with a handle GetObject cannot read, the dialog starts from a default.
  if (!e->font || !GetObject(e->font, sizeof lf, &lf)) {
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "Courier New");
  }
  if (!dialogs::AskFont(e->hwnd, lf)) return;
  HFONT font = CreateFontIndirect(&lf);
  if (!font) return;
  // Runs after the new font exists, so a failed creation keeps the old one in use. A font set by
  // WM_SETFONT belongs to its sender and is not deleted.
  if (e->ownFont && e->font) DeleteObject(e->font);
  e->font = font;
  e->ownFont = true;
  InvalidateRect(e->hwnd, nullptr, TRUE);
  Notify(e, QN_NEWFONT);
}

void Load(TEditState* e, const std::string& name) {
  switch (LoadFile(e, name)) {
    case kLoaded: Notify(e, QN_NEWFILE); break;
    case kFileError: Notify(e, QN_FILEERROR); break;
    // LoadFile has already sent the notification for a refused file.
    case kRefused: break;
  }
}

LRESULT Command(TEditState* e, unsigned cmd) {
  switch (cmd) {
    case QC_NEW:
      e->doc->lines.Reset({});
      e->doc->fileName.clear();
      e->doc->modified = false;
      e->curLine = e->curPos = e->anchorLine = e->anchorPos = e->firstLine = 0;
      Notify(e, QN_NEWFILE);
      Redraw(e);
      return 0;
    case QC_OPEN: {
      std::string name;
      if (dialogs::AskFileName(e->hwnd, false, e->fileMask, e->doc->fileName, name)) Load(e, name);
      return 0;
    }
    case QC_RELOAD:
      if (!e->doc->fileName.empty()) Load(e, e->doc->fileName);
      return 0;
    case QC_SAVE:
      if (!e->doc->fileName.empty() && !SaveFile(e, e->doc->fileName)) Notify(e, QN_FILEERROR);
      return 0;
    case QC_SAVEAS: {
      std::string name;
      if (!dialogs::AskFileName(e->hwnd, true, e->fileMask, e->doc->fileName, name)) return 0;
      if (!SaveFile(e, name)) Notify(e, QN_FILEERROR);
      else Notify(e, QN_NEWFILE);  // the text has a new file name
      return 0;
    }
    case QC_UNDO: Undo(e, false); return 0;
    case QC_REDO: Undo(e, true); return 0;
    case QC_CUT:
      // Deletes the text after it has reached the clipboard; if that fails, the selection stays.
      if (!e->readOnly && CopySelection(e)) DeleteSelection(e);
      return 0;
    case QC_COPY: CopySelection(e); return 0;
    case QC_PASTE: Paste(e); return 0;
    case QC_DELETE: DeleteSelection(e); return 0;
    case QC_DUPLICATE: {
      if (e->readOnly) return 0;
      ClampCaret(e);
      // Remembers the one line to be doubled. In a text of 10 lines Changed then gets 1 + 11 - 10
      // = 2, so undo replaces both copies by the single line.
      RememberRange(e, e->curLine, 1);
      auto& lines = e->doc->lines;
      // The line is copied into a string of its own before Replace changes the line store the view
      // points into.
      lines.Replace(e->curLine + 1, 0, {std::string(lines.View(e->curLine))});
      Changed(e);
      return 0;
    }
    case QC_FIND: dialogs::ShowSearch(e->hwnd, false); return 0;
    case QC_REPLACE: dialogs::ShowSearch(e->hwnd, true); return 0;
    case QC_FINDNEXT: return FindCommand(e, 0);
    case QC_FINDBRACE: MatchBrace(e); return 0;
    case QC_GOTOLINE: {
      long line = 0;
      if (!dialogs::AskLine(e->hwnd, long(e->curLine + 1), long(e->doc->lines.size()), line)) return 0;
      // The dialog works with 1-based lines, the caret with 0-based ones.
      e->curLine = e->anchorLine = std::size_t(line - 1);
      e->curPos = e->anchorPos = 0;
      EnsureVisible(e);
      InvalidateRect(e->hwnd, nullptr, TRUE);
      return 0;
    }
    case QC_FINDBOOKMARK: NextBookmark(e); return 0;
    case QC_SETBOOKMARK: ToggleBookmark(e); return 0;
    case QC_FONT: ChooseFont(e); return 0;
    case QC_SELECTALL:
      // Puts the anchor at the start and the caret at the end of the text, without scrolling to
      // the caret.
      e->anchorLine = e->anchorPos = 0;
      e->curLine = e->doc->lines.size() - 1;
      e->curPos = e->doc->lines.Length(e->doc->lines.size() - 1);
      InvalidateRect(e->hwnd, nullptr, TRUE);
      return 0;
    default:
      return 0;
  }
}

// Undo and redo are the same step with the two lists swapped: take the last entry, put its lines
// back, and push the opposite entry on the other list. Answers 0 when there is nothing to take
// back.
LRESULT Undo(TEditState* e, bool redo) {
  TDoc& doc = *e->doc;
  auto& from = redo ? doc.redo : doc.undo;
  auto& to = redo ? doc.undo : doc.redo;
  if (from.empty()) return 0;
  TDoc::TUndo u = std::move(from.back());
  from.pop_back();
  TDoc::TUndo inverse;
  inverse.first = u.first;
  // Count says how many lines the opposite step will replace, that is, those put back now. It must
  // be read before u.lines is moved away below. An entry that puts one line in place of two yields
  // one with count 1 that holds the two.
  inverse.count = u.lines.size();
  // Its count is final already. Marked closed, the entry is passed over by Changed, which would
  // otherwise adjust the count again.
  inverse.open = false;
  inverse.lines = doc.lines.Copy(u.first, u.count);
  doc.lines.Replace(u.first, u.count, std::move(u.lines));
  to.push_back(std::move(inverse));
  ClampCaret(e);
  Changed(e);
  return 1;
}

LRESULT Handle(TEditState* e, HWND w, UINT msg, WPARAM wp, LPARAM lp);

LRESULT EditProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  TEditState* e = Edit(w);
  // Creates the state the other messages work on. Messages that come before it find a null pointer
  // and go to the default procedure.
  if (msg == WM_NCCREATE) {
    auto* ne = new TEditState();
    ne->hwnd = w;
    // A copy of the creation style. QM_SETPAINTMODE later changes this copy and not the window's
    // own style.
    ne->style = std::uint32_t(reinterpret_cast<CREATESTRUCT*>(lp)->style);
    ne->highlight = ne->style & QS_HIGHLIGHT;
    MakeMenus(ne);
    ne->doc->views.push_back(w);
    SetWindowLongPtr(w, GWLP_USERDATA, LONG_PTR(ne));
    return DefWindowProc(w, msg, wp, lp);
  }
  if (!e) return DefWindowProc(w, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // Cleared first, so a message that arrives during the cleanup finds no state and gets the
    // default handling.
    SetWindowLongPtr(w, GWLP_USERDATA, 0);
    // Redraw walks this list, and the text may live on in other windows of a group, so the handle
    // has to leave it before the state goes.
    std::erase(e->doc->views, w);
    dialogs::Forget(w);
    DestroyMenu(e->popup);
    DestroyMenu(e->bar);
    if (e->ownFont && e->font) DeleteObject(e->font);
    delete e;
    return DefWindowProc(w, msg, wp, lp);
  }
  try {
    return Handle(e, w, msg, wp, lp);
  } catch (const std::bad_alloc&) {
    Notify(e, QN_NOMEMORY);  // the text is as it was before the edit that failed
    return 1;
  }
}

LRESULT Handle(TEditState* e, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto& doc = *e->doc;
  switch (msg) {
    case WM_PAINT: Paint(e); return 0;
    case WM_PRINTCLIENT: {
      RECT rc;
      GetClientRect(w, &rc);
      if (wp && !(e->style & QS_DESIGN)) PaintText(e, HDC(wp), rc);
      return 0;
    }
    // Answering 1 tells the system that the background needs no erasing before WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_CHAR:
      // Enter is handled apart from other characters. The remaining control characters except the
      // tab are dropped, among them the backspace, which WM_KEYDOWN has dealt with.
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
        // May step past the end of the line, as VK_DOWN may step past the last line and VK_END
        // sets the largest value. ClampCaret after the switch brings them back.
        case VK_RIGHT: ++e->curPos; break;
        case VK_UP: if (e->curLine) --e->curLine; break;
        case VK_DOWN: ++e->curLine; break;
        case VK_HOME: e->curPos = 0; break;
        case VK_END: e->curPos = std::string::npos; break;
        case VK_BACK:
          if (!e->readOnly && (e->curPos || e->curLine)) {
            ClampCaret(e);
            // Deleting within a line changes that line alone, while at position 0 the line is
            // joined to the one above, so both are remembered.
            if (e->curPos) RememberRange(e, e->curLine, 1);
            else RememberRange(e, e->curLine - 1, 2);
            if (e->curPos) {
              doc.lines[e->curLine].erase(--e->curPos, 1);
            } else {
              // The join point is the old length of the line above, so it is read before the
              // caret's line is appended.
              e->curPos = doc.lines[e->curLine - 1].size();
              doc.lines[e->curLine - 1] += doc.lines[e->curLine];
              doc.lines.Replace(e->curLine, 1, {});
              --e->curLine;
            }
            e->anchorLine = e->curLine, e->anchorPos = e->curPos;
            Changed(e);
          }
          return 0;
        default: return 1;  // not a key of the window's own (characters come as WM_CHAR)
      }
      ClampCaret(e);
      // Moving the caret with a key drops the selection.
      e->anchorLine = e->curLine, e->anchorPos = e->curPos;
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_VSCROLL:
      // Scrolling goes by single lines and stops when the last line is at the top.
      if (LOWORD(wp) == SB_LINEDOWN && e->firstLine + 1 < doc.lines.size()) ++e->firstLine;
      if (LOWORD(wp) == SB_LINEUP && e->firstLine) --e->firstLine;
      InvalidateRect(w, nullptr, TRUE);
      Notify(e, QN_VSCROLL);
      return 0;
    case WM_HSCROLL: Notify(e, QN_HSCROLL); return 0;
    case WM_COMMAND: return Command(e, LOWORD(wp));
    case WM_LBUTTONDOWN:
      if (GetFocus() != w) SetFocus(w);  // a click puts the keys here
      return 0;
    case WM_RBUTTONDOWN: {
      if (e->style & QS_DESIGN) return 0;
      // The coordinates are taken as signed values, since they can be negative.
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(w, &p);
      // With this window as owner, WM_INITMENUPOPUP arrives here before the menu shows and the
      // chosen command comes back as WM_COMMAND.
      TrackPopupMenu(e->popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, w, nullptr);
      return 0;
    }
    case WM_INITMENUPOPUP:
      UpdateMenu(e, e->popup);
      UpdateMenu(e, e->bar);
      return 0;
    case WM_SETFONT:
      if (e->ownFont && e->font) DeleteObject(e->font);
      e->font = reinterpret_cast<HFONT>(wp);
      // The font stays the sender's, so the window must not delete it later.
      e->ownFont = false;
      if (lp) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return LRESULT(e->font);
    case WM_CLEAR:
      if (e->readOnly) return 0;
      // With wParam 1 the whole text is cleared, otherwise the selection. The undo entry has to
      // cover the same lines as the change that follows.
      if (wp == 1) Remember(e);
      else RememberSel(e);
      if (wp == 1) {
        doc.lines.Reset({});
        e->curLine = e->curPos = e->anchorLine = e->anchorPos = 0;
      } else {
        ReplaceSel(e, "");
      }
      Changed(e);
      return 0;
    case WM_COPY: Command(e, QC_COPY); return 0;
    case WM_CUT: Command(e, QC_CUT); return 0;
    case WM_PASTE: Command(e, QC_PASTE); return 0;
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
      // A 0 in a field is taken as the first line or position. The start becomes the anchor and
      // the end the caret, in the order given, and ClampCaret pulls values past the text back to
      // its end.
      e->anchorLine = sl ? sl - 1 : 0, e->anchorPos = sp ? sp - 1u : 0;
      e->curLine = el ? el - 1 : 0, e->curPos = ep ? ep - 1u : 0;
      ClampCaret(e);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    }
    // Counts CR LF between lines as two characters, as QM_GETSELTEXT writes them. A buffer for the
    // text needs one more for the zero.
    case QM_GETSELLENGTH: return LRESULT(SelText(e).size());
    case QM_GETSELTEXT: return FillBuffer(lp, SelText(e), RoomOf(lp));
    case QM_LOADFILE: {
      const char* name = reinterpret_cast<const char*>(lp);
      TLoad r = name ? LoadFile(e, name) : kFileError;
      // A refused file has been reported by LoadFile, so the file error is sent for the other
      // failure alone.
      if (r == kFileError) Notify(e, QN_FILEERROR);
      if (r != kLoaded) return 1;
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
    // lParam decides: 0 clears the mark, another value sets it.
    case QM_CLEARMODIFY: doc.modified = lp != 0; return 0;
    case QM_GETLINECOUNT: return LRESULT(doc.lines.size());
    case QM_SETNOTIFY: e->notifyId = int(wp), e->notify = reinterpret_cast<HWND>(lp); return 0;
    case QM_GETMENU: return LRESULT(wp == 2 ? e->bar : e->popup);
    case QM_GETFIRSTPOS: return 0;
    case QM_GETFILENAME: return FillBuffer(lp, doc.fileName, RoomOf(lp));
    // The line number in lParam is 1-based. The answer -1 means there is no such line, which sets
    // it apart from an empty line's 0.
    case QM_GETLINELENGTH: {
      std::size_t l = std::size_t(lp);
      return l >= 1 && l <= doc.lines.size() ? LRESULT(doc.lines.Length(l - 1)) : -1;
    }
    case QM_REPLACESEL: return InsertText(e, lp ? reinterpret_cast<const char*>(lp) : "") ? 0 : 1;
    case QM_GETLINE: {
      if (!lp) return 0;
      std::uint32_t line, room;
      // Both fields are read before FillBuffer writes the text over them.
      std::memcpy(&line, reinterpret_cast<const void*>(lp), 4);
      std::memcpy(&room, reinterpret_cast<const char*>(lp) + 4, 4);
      if (line < 1 || line > doc.lines.size()) return 0;
      if (room < 8) return 0;
      std::string_view s = doc.lines.View(line - 1);
      FillBuffer(lp, s, room);
      // Gives the line's full length plus one, even if the text was cut. A line of 20 characters
      // with room 10 writes 9 of them and answers 21.
      return LRESULT(s.size() + 1);  // non-zero: the line exists (even when empty)
    }
    case QM_CANUNDO: return wp ? !doc.redo.empty() : !doc.undo.empty();
    case QM_UNDO: return Undo(e, wp != 0);
    case QM_CANFINDNEXT: return e->find.empty() ? 0 : 1;
    case QM_GETUNITS: return MAKELONG(8, 16);
    case QM_SETTABSIZE: e->tabSize = int(wp); return 0;
    case QM_SETSYNTAX: {
      e->syntax.clear();
      const Byte* pairs = reinterpret_cast<const Byte*>(lp);
      // Two bytes make a pair, and at most 254 pairs are read. The old list is already cleared, so
      // a count of 0 or a null pointer leaves no pairs.
      for (WPARAM i = 0; pairs && i < wp && i < 254; ++i) e->syntax.emplace_back(pairs[2 * i], pairs[2 * i + 1]);
      return 0;
    }
    case QM_EMPTYUNDO: doc.undo.clear(); doc.redo.clear(); return 0;
    case QM_SETREADONLY: e->readOnly = wp != 0; return 0;
    // The low word is read as signed, so 0xFFFF becomes -1 and selects kMaxUndo. A smaller depth
    // trims the list at the next edit.
    case QM_SETUNDODEPTH: e->undoDepth = int(std::int16_t(wp)); return 0;
    case QM_GETUNDOMAX: return kMaxUndo;
    case QM_SETSCAN: e->scanLine = e->curLine; return 0;
    case QM_GETWORD: case QM_GETCURRENTWORD: return WordQuery(e, lp);
    // Moves the scan line that QM_SETSCAN put on the caret's line. The answer 1 means that it was
    // on the last line and has not moved.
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
      WriteSel(lp, e->scanLine, 0, e->scanLine, doc.lines.Length(std::min(e->scanLine, doc.lines.size() - 1)));
      return 0;
    case QM_CANCLOSE:
      if (!doc.modified) return 1;
      // An unmodified text may close without a question. Otherwise the target decides: its answer
      // 0 allows closing, another value forbids it.
      return NotifyResult(e, QN_ASKSTORE) == 0 ? 1 : 0;
    case QM_PROBE:
      if (std::uint32_t(lp) == kQuilletProbe) return LRESULT(kQuilletAnswer);
      return 0;
    // Flags are set first and cleared second, so a flag named in both parameters ends up off.
    case QM_SETOPTIONS: e->options = (e->options | std::uint32_t(wp)) & ~std::uint32_t(lp); return 0;
    case QM_SETBOOKMARK:
      if (wp >= 16) return 1;
      e->bookmarks[wp] = long(lp);
      return 0;
    case QM_GETBOOKMARK: return wp < 16 ? e->bookmarks[wp] : 0;
    case QM_BOOKMARKCOLOR: {
      unsigned n = unsigned(wp) & 15;
      // The low 4 bits are the bookmark and the rest is the command: 0x503 sets the back colour of
      // bookmark 3.
      switch (unsigned(wp) & ~15u) {
        case 0x500: e->hasBack[n] = true, e->back[n] = COLORREF(lp); break;
        case 0x1200: e->hasFore[n] = true, e->fore[n] = COLORREF(lp); break;
        case 0x800: e->hasBack[n] = false; break;
        case 0x2000: e->hasFore[n] = false; break;
        default: return 1;
      }
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    }
    case QM_SETFORMAT: e->format = std::uint32_t(wp); InvalidateRect(w, nullptr, TRUE); return 0;
    case QM_GETFORMAT: return LRESULT(e->format);
    case QM_SETHIGHLIGHT: e->highlight = wp != 0; InvalidateRect(w, nullptr, TRUE); return 0;
    case QM_SETPAINTMODE:
      if (wp) e->style |= QS_PAINTEVENTS; else e->style &= ~QS_PAINTEVENTS;
      e->paintMode = int(wp);
      return 0;
    // A wParam other than 0 addresses the replacement text, 0 the search text. A null pointer
    // empties it.
    case QM_SETSEARCH:
      (wp ? e->replace : e->find) = lp ? reinterpret_cast<const char*>(lp) : "";
      return 0;
    case QM_GETSEARCH: return FillBuffer(lp, wp ? e->replace : e->find, RoomOf(lp));
    case QM_SETSEARCHFLAGS: e->searchFlags = std::uint32_t(wp); return 0;
    case QM_GETSEARCHFLAGS: return LRESULT(e->searchFlags);
    case QM_FIND: return FindCommand(e, wp);
    case QM_SETTEXT: {
      const char* text = lp ? reinterpret_cast<const char*>(lp) : "";
      if (std::strlen(text) > kMaxText) {
        Notify(e, QN_NOMEMORY);
        return 1;
      }
      // Setting the text is an edit that can be undone, unlike loading a file, which empties the
      // undo list.
      Remember(e);
      doc.lines.Reset(SplitLines(text));
      e->curLine = e->curPos = e->anchorLine = e->anchorPos = e->firstLine = 0;
      Changed(e);
      return 0;
    }
    case QM_GETTEXT: return FillBuffer(lp, Joined(doc), RoomOf(lp));
    // The length counts CR LF between lines, as QM_GETTEXT writes them, but not the closing zero.
    case QM_GETTEXTLENGTH: return LRESULT(TextSize(doc));
    default: return DefWindowProc(w, msg, wp, lp);
  }
}

// The group window: its first member's text is the one every member shows.
struct TGroup {
  // Shared with the members, so the text lasts as long as the group or one of its windows holds
  // it.
  std::shared_ptr<TDoc> doc;
  // Handles of destroyed windows stay in the list until the next probe removes them.
  std::vector<HWND> members;
};

LRESULT GroupProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto* g = reinterpret_cast<TGroup*>(GetWindowLongPtr(w, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtr(w, GWLP_USERDATA, LONG_PTR(new TGroup()));
      return DefWindowProc(w, msg, wp, lp);
    case WM_NCDESTROY:
      // Releases the group's hold on the text. The members keep theirs and go on showing it
      // together.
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
      TEditState* e = IsWindow(member) ? Edit(member) : nullptr;
      if (!g || !e) return 0;
      // The first window to join brings the text. Later ones give up their own and take this one.
      if (!g->doc) g->doc = e->doc;
      if (e->doc != g->doc) {
        // The window must leave the view list of its old text before the pointer changes, or that
        // list would be out of reach. The old text is freed once no window holds it.
        std::erase(e->doc->views, member);
        e->doc = g->doc;
        e->doc->views.push_back(member);
      }
      g->members.push_back(member);
      for (HWND m : g->members) InvalidateRect(m, nullptr, TRUE);
      return LRESULT(g->members.size());
    }
    default: return DefWindowProc(w, msg, wp, lp);
  }
}

// Ties the window classes to the library's lifetime: the static object below registers them when
// the library is loaded and removes them when it is unloaded.
struct TRegistrar {
  TRegistrar() {
    WNDCLASS wc{};
    // Without this style the window would get no double-click messages.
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
