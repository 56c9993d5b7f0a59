// Parsing a profile file for reading, by the rules of rtl/IniFiles.h.
#include "IniIndex.h"
#include "IniLines.h"

#include <algorithm>

namespace rtl::detail {

namespace {

// Calls f(line) for each line of text, trimmed, without its line end.
template <class F>
void ForEachLine(std::string_view text, F f) {
  while (!text.empty()) {
    // A last line without '\n' gives npos: substr then takes the rest and the whole text is
    // removed, which ends the loop. A text that ends in '\n' gives no extra empty line.
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    // The '\r' has to go first, because TrimBlanks stops at anything but a space or a tab.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(TrimBlanks(line));
  }
}

}  // namespace

// Tries the section found last and the one after it, then the table of folded names. lastFound_ is
// only a hint, checked by comparing names, so relaxed order is enough when several threads look up
// at once. The pointer returned lies in sections and lives as long as the index.
const IniIndex::Section* IniIndex::Find(std::string_view section) const {
  section = TrimBlanks(section);
  const std::uint32_t last = lastFound_.load(std::memory_order_relaxed);
  // With nothing found yet the guess is section 0, so reading the sections in file order hits from
  // the first look-up on.
  const std::uint32_t next = last == FoldedIndexTable::kNone ? 0 : last + 1;
  for (std::uint32_t i : {last, next})
    if (i < sections.size() && SameFolded(Text(sections[i].name), section)) {
      if (i != last) lastFound_.store(i, std::memory_order_relaxed);
      return &sections[i];
    }
  auto sectionName = [this](std::uint32_t j) { return Text(sections[j].name); };
  // Find is const and may run in several threads, so call_once lets one fill the table while the
  // others wait. Hashes go in by section order, which makes the table's indexes those of sections.
  std::call_once(sectionTableMade_, [&] {
    FoldedIndexTable::Hashes hashes;
    hashes.reserve(sections.size());
    for (const Section& s : sections) hashes.push_back(HashFolded(Text(s.name)));
    sectionTable_.AddAll(std::move(hashes), sectionName, [](std::uint32_t, std::uint32_t) {});  // names are unique
  });
  std::uint32_t i = sectionTable_.Find(section, sectionName);
  if (i == FoldedIndexTable::kNone) return nullptr;
  lastFound_.store(i, std::memory_order_relaxed);
  return &sections[i];
}

// Searches the kept keys when the section has them, through its table or one by one, and otherwise
// parses the section's lines again. Indexes found either way count from kept.first, not from the
// start of keys_.
bool IniIndex::FindKey(const Section& s, std::string_view ident, Key* found) const {
  ident = TrimBlanks(ident);
  if (s.kept != FoldedIndexTable::kNone) {
    const KeptKeys& kept = kept_[s.kept];
    std::uint32_t i = FoldedIndexTable::kNone;
    if (kept.table != FoldedIndexTable::kNone)
      i = keyTables_[kept.table].Find(ident, [this, &kept](std::uint32_t j) { return Text(keys_[kept.first + j].name); });
    else
      for (std::uint32_t j = 0; j < kept.count && i == FoldedIndexTable::kNone; ++j)
        if (SameFolded(Text(keys_[kept.first + j].name), ident)) i = j;
    if (i == FoldedIndexTable::kNone) return false;
    *found = keys_[kept.first + i];
    return true;
  }
  bool hit = false;
  // The views from IniKeyLine point into bytes, so subtracting its start turns them into the
  // offsets a Span holds.
  const char* base = bytes.data();
  ForEachLine(Text(s.lines), [&](std::string_view t) {
    std::string_view key, value;
    // ForEachLine can't be stopped early; once hit is set the remaining lines are passed over, and
    // so the first of several equal keys wins.
    if (hit || !IniKeyLine(t, &key, &value) || !SameFolded(key, ident)) return;
    *found = Key{{static_cast<std::uint32_t>(key.data() - base), static_cast<std::uint32_t>(key.size())},
                 {static_cast<std::uint32_t>(value.data() - base), static_cast<std::uint32_t>(value.size())}};
    hit = true;
  });
  return hit;
}

// The view handed back points into bytes and must not outlive the index. On false, *value is left
// as it was.
bool IniIndex::Value(std::string_view section, std::string_view ident, std::string_view* value) const {
  const Section* s = Find(section);
  Key k;
  if (!s || !FindKey(*s, ident, &k)) return false;
  *value = Text(k.value);
  return true;
}

std::vector<IniIndex::Key> IniIndex::KeysOf(const Section& s) const {
  if (s.kept != FoldedIndexTable::kNone) {
    const KeptKeys& kept = kept_[s.kept];
    return std::vector<Key>(keys_.begin() + kept.first, keys_.begin() + kept.first + kept.count);
  }
  std::vector<Key> out;
  const char* base = bytes.data();
  ForEachLine(Text(s.lines), [&](std::string_view t) {
    std::string_view key, value;
    if (!IniKeyLine(t, &key, &value)) return;
    // Comparing with every key so far stays cheap: Build makes sections with more than kScanKeys
    // key lines keep their keys, so at most 16 keys get here.
    for (const Key& k : out)
      if (SameFolded(Text(k.name), key)) return;
    out.push_back(Key{{static_cast<std::uint32_t>(key.data() - base), static_cast<std::uint32_t>(key.size())},
                      {static_cast<std::uint32_t>(value.data() - base), static_cast<std::uint32_t>(value.size())}});
  });
  return out;
}

// Appends the section's keys to keys_ as one unbroken run, so sections must be kept one after
// another. Occurrences must come in file order, since the first of equal keys is the one that
// stays.
void IniIndex::Keep(Section& s, const std::vector<Span>& occurrences) {
  s.kept = static_cast<std::uint32_t>(kept_.size());
  KeptKeys kept;
  kept.first = static_cast<std::uint32_t>(keys_.size());
  const char* base = bytes.data();
  // A section of 16 key lines is still compared key by key; one of 17 gets a table.
  const bool large = s.keyLines > kScanKeys;
  FoldedIndexTable::Hashes hashes;  // of every key line, for a large section
  if (large) {
    hashes.reserve(s.keyLines);
    keys_.reserve(keys_.size() + s.keyLines);
  }
  for (Span lines : occurrences)
    ForEachLine(Text(lines), [&](std::string_view t) {
      std::string_view key, value;
      if (!IniKeyLine(t, &key, &value)) return;
      // A large section takes in repeats too for now, so that hashes[j] belongs to
      // keys_[kept.first + j] when the table is filled. A small one drops a repeat here, comparing
      // only with its own keys.
      if (large) hashes.push_back(HashFolded(key));
      else
        for (std::size_t k = kept.first; k < keys_.size(); ++k)
          if (SameFolded(Text(keys_[k].name), key)) return;
      keys_.push_back(Key{{static_cast<std::uint32_t>(key.data() - base), static_cast<std::uint32_t>(key.size())},
                          {static_cast<std::uint32_t>(value.data() - base), static_cast<std::uint32_t>(value.size())}});
    });
  if (large) {
    // The table of a large section: its repeats are dropped from its keys afterwards.
    const std::size_t lines = hashes.size();
    FoldedIndexTable table;
    std::vector<bool> repeat(lines);
    bool anyRepeat = false;
    table.AddAll(std::move(hashes), [this, &kept](std::uint32_t j) { return Text(keys_[kept.first + j].name); },
                 [&](std::uint32_t j, std::uint32_t) { repeat[j] = anyRepeat = true; });
    if (anyRepeat) {
      // Closes the gaps in place. Keys A, B, a, C have repeat[2] set: C moves from slot 2 + 1 to
      // slot 2, newIndex[3] becomes 2 and three keys remain. The table still holds the old
      // positions until Renumber.
      std::vector<std::uint32_t> newIndex(lines);
      std::uint32_t count = 0;
      for (std::uint32_t j = 0; j < lines; ++j)
        if (!repeat[j]) {
          newIndex[j] = count;
          keys_[kept.first + count++] = keys_[kept.first + j];
        }
      keys_.resize(kept.first + count);
      table.Renumber(newIndex);
    }
    kept.table = static_cast<std::uint32_t>(keyTables_.size());
    keyTables_.push_back(std::move(table));
  }
  kept.count = static_cast<std::uint32_t>(keys_.size()) - kept.first;
  kept_.push_back(kept);
}

// Notes the sections in one pass, merges those that occur again, then stores keys for the sections
// that can't be read from one short run of lines.
std::shared_ptr<const IniIndex> IniIndex::Build(LargeString fileBytes) {
  auto index = std::make_shared<IniIndex>();
  index->bytes = std::move(fileBytes);  // spans are taken after the move
  const std::string_view all = index->bytes;
  // Only data loses the byte-order mark; offsets are taken from all, so spans count from the true
  // start of bytes.
  std::string_view data = all;
  if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
  auto at = [&all](const char* p) { return static_cast<std::uint32_t>(p - all.data()); };

  // One pass notes every occurrence of a section: its name, its lines and how many of them
  // are keys. Every section line starts with a bracket, so their count bounds the sections.
  auto& sections = index->sections;
  const auto brackets = static_cast<std::size_t>(std::count(data.begin(), data.end(), '['));
  sections.reserve(brackets);
  FoldedIndexTable::Hashes hashes;  // of each occurrence's name
  hashes.reserve(brackets);
  std::uint32_t linesAt = 0;
  // Lines before the first section line belong to no section, hence the check for an empty list.
  auto closeOccurrence = [&](std::uint32_t end) {
    if (!sections.empty()) sections.back().lines = Span{linesAt, end - linesAt};
  };
  while (!data.empty()) {
    std::size_t nl = data.find('\n');
    std::string_view line = data.substr(0, nl);
    const char* lineStart = data.data();
    data.remove_prefix(nl == std::string_view::npos ? data.size() : nl + 1);
    std::string_view t = line;
    if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
    t = TrimBlanks(t);
    std::string_view name;
    if (IniSectionLine(t, &name)) {
      // The previous section ends where this line starts, and the new one begins after its line
      // end. In "[a]\nx=1\n[b]" section a gets the lines at 4 with size 4.
      closeOccurrence(at(lineStart));
      Section s;
      s.name = Span{at(name.data()), static_cast<std::uint32_t>(name.size())};
      sections.push_back(s);
      hashes.push_back(HashFolded(name));
      linesAt = at(data.data());
      continue;
    }
    std::string_view key, value;
    if (!sections.empty() && IniKeyLine(t, &key, &value)) ++sections.back().keyLines;
  }
  closeOccurrence(at(all.data() + all.size()));

  // A section that occurs again joins its first occurrence: its lines are noted apart and
  // its keys counted with the first's.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> repeats;  // occurrence, first occurrence
  FoldedIndexTable::FindRepeats(std::move(hashes), [index = index.get()](std::uint32_t j) { return index->Text(index->sections[j].name); },
                                [&repeats](std::uint32_t i, std::uint32_t first) { repeats.emplace_back(i, first); });
  std::vector<std::pair<std::uint32_t, Span>> later;  // section, lines of a later occurrence
  if (!repeats.empty()) {
    std::vector<std::uint32_t> firstOf(sections.size(), FoldedIndexTable::kNone), newIndex(sections.size());
    for (auto [i, first] : repeats) firstOf[i] = first;
    std::uint32_t kept = 0;  // sections[0, kept) are the first occurrences so far, in order
    // For names A, B, a, C the third adds its key count to section 0 and its lines to later, and C
    // moves down to index 2. kept never passes i, so no section is overwritten before it is read.
    for (std::uint32_t i = 0; i < sections.size(); ++i) {
      if (firstOf[i] == FoldedIndexTable::kNone) {
        newIndex[i] = kept;
        sections[kept++] = sections[i];
        continue;
      }
      const std::uint32_t section = newIndex[firstOf[i]];
      sections[section].keyLines += sections[i].keyLines;
      later.emplace_back(section, sections[i].lines);
    }
    sections.resize(kept);
  }

  // Sections of several occurrences, in file order each, and large sections keep their keys.
  std::stable_sort(later.begin(), later.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Span> occurrences;
  // later is sorted by section and i rises, so one walk through it serves all sections.
  auto next = later.begin();
  for (std::uint32_t i = 0; i < sections.size(); ++i) {
    Section& s = sections[i];
    occurrences.assign(1, s.lines);
    // The stable sort left each section's occurrences in file order, which Keep relies on to let
    // the first key win.
    for (; next != later.end() && next->first == i; ++next) occurrences.push_back(next->second);
    // A section of several occurrences must keep its keys however few they are: s.lines covers the
    // first occurrence only, and a scan of it would miss the rest.
    if (occurrences.size() > 1 || s.keyLines > kScanKeys) index->Keep(s, occurrences);
  }
  return index;
}

}  // namespace rtl::detail
