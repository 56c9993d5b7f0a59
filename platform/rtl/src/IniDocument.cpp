// Changes to a profile file, each costing what the section it touches holds.
#include "IniDocument.h"

#include "FoldedNames.h"
#include "IniLines.h"

#include <algorithm>

namespace rtl::detail {

// Keeps a profile file as a linked list of lines so that keys and sections can change without
// moving the rest. The constructor splits the bytes into lines and records the section lines; a
// section's keys are indexed only when WriteString or DeleteKey first needs them. Links, section
// starts and key lists all hold indexes into lines_, which only grows, so an index stays valid
// even after its line is unlinked. Text walks the links from head_ to rebuild the file.
std::size_t IniDocument::FoldedHash::operator()(std::string_view s) const { return HashFolded(s); }
bool IniDocument::FoldedEqual::operator()(std::string_view a, std::string_view b) const { return SameFolded(a, b); }

namespace {

// Both filling and searching a section's keys go through this, since that map compares its strings
// exactly.
std::string UpperKey(std::string_view name) {
  std::string upper(name);
  const unsigned char* fold = FoldTable();
  // Without the unsigned cast, a byte above 127 would be a negative table index where char is
  // signed.
  for (char& c : upper) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
  return upper;
}

}  // namespace

IniDocument::IniDocument(LargeString bytes) : bytes_(std::move(bytes)) {
  // Views the member, not the moved-from parameter, because the lines and section names go on
  // pointing into these bytes.
  std::string_view data = bytes_;
  if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bom_ = true;
    data.remove_prefix(3);
  }
  // A single CRLF is enough for Text to end every line that way.
  if (data.find("\r\n") != std::string_view::npos) eol_ = "\r\n";
  // One line view per line: sized once, so a large file's views are not copied as they grow.
  lines_.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')) + 1);
  sections_.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '[')));  // at most
  while (!data.empty()) {
    std::size_t nl = data.find('\n');
    std::string_view line = data.substr(0, nl);
    // A last line without a line end empties the data. "a\nb" gives two lines and "a\n" gives one.
    data.remove_prefix(nl == std::string_view::npos ? data.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view name;
    const bool sectionLine = IniSectionLine(TrimBlanks(line), &name);
    lines_.push_back(Line{line, tail_, kNone, sectionLine});
    const int added = static_cast<int>(lines_.size()) - 1;
    if (tail_ != kNone) lines_[static_cast<std::size_t>(tail_)].next = added;
    else head_ = added;
    tail_ = added;
    if (sectionLine) {
      // A repeated section name adds to the existing entry, whose map key stays the view from its
      // first section line.
      sections_[name].starts.push_back(added);
    }
  }
}

IniDocument::~IniDocument() = default;

std::string_view IniDocument::Own(std::string text) {
  // A deque keeps its elements in place as it grows; the returned views rely on that, above all
  // for short strings stored inside the string object.
  owned_.push_back(std::move(text));
  return owned_.back();
}

bool IniDocument::Blank(int line) const { return TrimBlanks(lines_[static_cast<std::size_t>(line)].text).empty(); }

int IniDocument::Append(std::string text, bool sectionLine) {
  lines_.push_back(Line{Own(std::move(text)), tail_, kNone, sectionLine});
  const int added = static_cast<int>(lines_.size()) - 1;
  if (tail_ != kNone) lines_[static_cast<std::size_t>(tail_)].next = added;
  else head_ = added;
  tail_ = added;
  return added;
}

// The line at must be linked, and the new line is never a section line.
int IniDocument::InsertAfter(int at, std::string text) {
  const int after = lines_[static_cast<std::size_t>(at)].next;
  lines_.push_back(Line{Own(std::move(text)), at, after, false});
  const int added = static_cast<int>(lines_.size()) - 1;
  lines_[static_cast<std::size_t>(at)].next = added;
  if (after != kNone) lines_[static_cast<std::size_t>(after)].prev = added;
  else tail_ = added;
  return added;
}

// Clears the line's own links as well, so callers read next or prev before calling it.
void IniDocument::Unlink(int line) {
  Line& l = lines_[static_cast<std::size_t>(line)];
  if (l.prev != kNone) lines_[static_cast<std::size_t>(l.prev)].next = l.next;
  else head_ = l.next;
  if (l.next != kNone) lines_[static_cast<std::size_t>(l.next)].prev = l.prev;
  else tail_ = l.prev;
  l.prev = l.next = kNone;
}

IniDocument::Section* IniDocument::Find(std::string_view name) {
  auto it = sections_.find(name);
  return it == sections_.end() ? nullptr : &it->second;
}

void IniDocument::IndexKeys(Section& s) {
  if (s.indexed) return;
  // The scan runs once; from then on WriteString and DeleteKey must keep keys and insertAfter
  // right themselves.
  s.indexed = true;
  for (std::size_t occurrence = 0; occurrence < s.starts.size(); ++occurrence) {
    const int start = s.starts[occurrence];
    // With no non-blank line below it, the section line itself is where a new key follows.
    if (occurrence == 0) s.insertAfter = start;
    for (int i = lines_[static_cast<std::size_t>(start)].next; i != kNone && !lines_[static_cast<std::size_t>(i)].section;
         i = lines_[static_cast<std::size_t>(i)].next) {
      std::string_view key, value;
      if (IniKeyLine(TrimBlanks(lines_[static_cast<std::size_t>(i)].text), &key, &value)) s.keys[UpperKey(key)].push_back(i);
      // Blank lines do not move the place: for "[A]", "x=1", "", "[B]" a new key lands right after
      // "x=1". Keys of later occurrences are indexed but never move it.
      if (occurrence == 0 && !Blank(i)) s.insertAfter = i;
    }
  }
}

bool IniDocument::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
  if (Section* s = Find(section)) {
    IndexKeys(*s);
    // A key not yet present gets an empty list here, which the push_back below fills.
    std::vector<int>& found = s->keys[UpperKey(ident)];
    if (!found.empty()) {
      // The key keeps the spelling it has in the file.
      Line& line = lines_[static_cast<std::size_t>(found.front())];
      std::string_view key, old;
      IniKeyLine(TrimBlanks(line.text), &key, &old);
      line.text = Own(std::string(key).append(1, '=').append(value));
      return true;
    }
    // The added line becomes the new insertion place, so keys added one after another keep their
    // order.
    s->insertAfter = InsertAfter(s->insertAfter, std::string(ident).append(1, '=').append(value));
    found.push_back(s->insertAfter);
    return true;
  }
  // A new section at the end of the file, separated by a blank line.
  if (tail_ != kNone && !Blank(tail_)) Append(std::string(), false);
  const int start = Append("[" + std::string(section) + "]", true);
  std::string_view name;
  // The name is taken from the stored line, because the map keeps the view and the caller's
  // section may not live as long.
  IniSectionLine(lines_[static_cast<std::size_t>(start)].text, &name);
  Section& made = sections_[name];
  made.starts.push_back(start);
  // The only key is entered right below, so no scan is needed.
  made.indexed = true;
  made.insertAfter = Append(std::string(ident).append(1, '=').append(value), false);
  made.keys[UpperKey(ident)].push_back(made.insertAfter);
  return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view ident) {
  Section* s = Find(section);
  if (!s) return false;
  IndexKeys(*s);
  auto it = s->keys.find(UpperKey(ident));
  if (it == s->keys.end() || it->second.empty()) return false;
  // Last first, so that a new place for added keys is never one about to go.
  for (auto line = it->second.rbegin(); line != it->second.rend(); ++line) {
    // Steps back to the nearest earlier non-blank line, stopping at the section line at the
    // latest. It has to happen before Unlink, which clears prev. In "[A]", "x=1", "", "y=2",
    // deleting y moves the place to "x=1".
    if (*line == s->insertAfter) {
      int before = lines_[static_cast<std::size_t>(*line)].prev;
      while (!lines_[static_cast<std::size_t>(before)].section && Blank(before)) before = lines_[static_cast<std::size_t>(before)].prev;
      s->insertAfter = before;
    }
    Unlink(*line);
  }
  s->keys.erase(it);
  return true;
}

bool IniDocument::EraseSection(std::string_view section) {
  auto it = sections_.find(section);
  if (it == sections_.end()) return false;
  const Starts& starts = it->second.starts;
  for (std::size_t occurrence = 0; occurrence < starts.size(); ++occurrence) {
    int i = starts[occurrence];
    // The test comes last because the first line removed is itself a section line and would end
    // the loop at once.
    do {
      const int next = lines_[static_cast<std::size_t>(i)].next;
      Unlink(i);
      i = next;
    } while (i != kNone && !lines_[static_cast<std::size_t>(i)].section);
  }
  // Erased only after the loop, since starts refers into this entry.
  sections_.erase(it);
  return true;
}

std::string IniDocument::Text() const {
  // Adds up the exact size first so the text is allocated once. Each line gets a line end,
  // including a last line that had none.
  std::size_t size = bom_ ? 3 : 0;
  for (int i = head_; i != kNone; i = lines_[static_cast<std::size_t>(i)].next)
    size += lines_[static_cast<std::size_t>(i)].text.size() + eol_.size();
  std::string text;
  text.reserve(size);
  if (bom_) text.append("\xEF\xBB\xBF");
  for (int i = head_; i != kNone; i = lines_[static_cast<std::size_t>(i)].next)
    text.append(lines_[static_cast<std::size_t>(i)].text).append(eol_);
  return text;
}

}  // namespace rtl::detail
