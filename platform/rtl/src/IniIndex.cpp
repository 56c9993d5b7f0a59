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
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(TrimBlanks(line));
  }
}

}  // namespace

const IniIndex::Section* IniIndex::Find(std::string_view section) const {
  std::uint32_t i = sectionTable_.Find(TrimBlanks(section), [this](std::uint32_t j) { return Text(sections[j].name); });
  return i == FoldedIndexTable::kNone ? nullptr : &sections[i];
}

bool IniIndex::FindKey(const Section& s, std::string_view ident, Key* found) const {
  ident = TrimBlanks(ident);
  if (s.table != FoldedIndexTable::kNone) {
    std::uint32_t i = keyTables_[s.table].Find(ident, [this](std::uint32_t j) { return Text(keys_[j].name); });
    if (i == FoldedIndexTable::kNone) return false;
    *found = keys_[i];
    return true;
  }
  if (s.kept) {
    for (std::uint32_t i = s.first; i < s.first + s.count; ++i)
      if (SameFolded(Text(keys_[i].name), ident)) {
        *found = keys_[i];
        return true;
      }
    return false;
  }
  bool hit = false;
  const char* base = bytes.data();
  ForEachLine(Text(s.lines), [&](std::string_view t) {
    std::string_view key, value;
    if (hit || !IniKeyLine(t, &key, &value) || !SameFolded(key, ident)) return;
    *found = Key{{static_cast<std::uint32_t>(key.data() - base), static_cast<std::uint32_t>(key.size())},
                 {static_cast<std::uint32_t>(value.data() - base), static_cast<std::uint32_t>(value.size())}};
    hit = true;
  });
  return hit;
}

bool IniIndex::Value(std::string_view section, std::string_view ident, std::string_view* value) const {
  const Section* s = Find(section);
  Key k;
  if (!s || !FindKey(*s, ident, &k)) return false;
  *value = Text(k.value);
  return true;
}

std::vector<IniIndex::Key> IniIndex::KeysOf(const Section& s) const {
  if (s.kept) return std::vector<Key>(keys_.begin() + s.first, keys_.begin() + s.first + s.count);
  std::vector<Key> out;
  const char* base = bytes.data();
  ForEachLine(Text(s.lines), [&](std::string_view t) {
    std::string_view key, value;
    if (!IniKeyLine(t, &key, &value)) return;
    for (const Key& k : out)
      if (SameFolded(Text(k.name), key)) return;
    out.push_back(Key{{static_cast<std::uint32_t>(key.data() - base), static_cast<std::uint32_t>(key.size())},
                      {static_cast<std::uint32_t>(value.data() - base), static_cast<std::uint32_t>(value.size())}});
  });
  return out;
}

void IniIndex::Keep(Section& s, const std::vector<Span>& occurrences) {
  s.kept = true;
  s.first = static_cast<std::uint32_t>(keys_.size());
  const char* base = bytes.data();
  bool large = s.keyLines > kScanKeys;
  FoldedIndexTable table;
  if (large) table.Reserve(s.keyLines);
  auto keyName = [this](std::uint32_t j) { return Text(keys_[j].name); };
  for (Span lines : occurrences)
    ForEachLine(Text(lines), [&](std::string_view t) {
      std::string_view key, value;
      if (!IniKeyLine(t, &key, &value)) return;
      if (!large)
        for (std::size_t k = s.first; k < keys_.size(); ++k)
          if (SameFolded(Text(keys_[k].name), key)) return;
      keys_.push_back(Key{{static_cast<std::uint32_t>(key.data() - base), static_cast<std::uint32_t>(key.size())},
                          {static_cast<std::uint32_t>(value.data() - base), static_cast<std::uint32_t>(value.size())}});
      auto added = static_cast<std::uint32_t>(keys_.size() - 1);
      if (large && table.Add(added, keyName) != added) keys_.pop_back();  // a repeat
    });
  s.count = static_cast<std::uint32_t>(keys_.size()) - s.first;
  if (large) {
    s.table = static_cast<std::uint32_t>(keyTables_.size());
    keyTables_.push_back(std::move(table));
  }
}

std::shared_ptr<const IniIndex> IniIndex::Build(std::string fileBytes) {
  auto index = std::make_shared<IniIndex>();
  index->bytes = std::move(fileBytes);  // spans are taken after the move
  const std::string_view all = index->bytes;
  std::string_view data = all;
  if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
  auto at = [&all](const char* p) { return static_cast<std::uint32_t>(p - all.data()); };
  auto& sections = index->sections;
  auto sectionName = [index = index.get()](std::uint32_t j) { return index->Text(index->sections[j].name); };
  std::size_t brackets = static_cast<std::size_t>(std::count(data.begin(), data.end(), '['));
  sections.reserve(brackets);
  index->sectionTable_.Reserve(brackets);

  // One pass notes each section's lines and counts its keys; a section that occurs again
  // has its later occurrences noted apart.
  std::vector<std::pair<std::uint32_t, Span>> later;  // section, lines of a later occurrence
  std::uint32_t current = FoldedIndexTable::kNone;
  bool currentIsFirst = false;
  std::uint32_t linesAt = 0;
  auto closeOccurrence = [&](std::uint32_t end) {
    if (current == FoldedIndexTable::kNone) return;
    Span lines{linesAt, end - linesAt};
    if (currentIsFirst) sections[current].lines = lines;
    else later.emplace_back(current, lines);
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
      closeOccurrence(at(lineStart));
      auto added = static_cast<std::uint32_t>(sections.size());
      Section s;
      s.name = Span{at(name.data()), static_cast<std::uint32_t>(name.size())};
      sections.push_back(s);
      current = index->sectionTable_.Add(added, sectionName);
      currentIsFirst = current == added;
      if (!currentIsFirst) sections.pop_back();  // a section seen before: its keys join the first
      linesAt = at(data.data());
      continue;
    }
    std::string_view key, value;
    if (current != FoldedIndexTable::kNone && IniKeyLine(t, &key, &value)) ++sections[current].keyLines;
  }
  closeOccurrence(at(all.data() + all.size()));

  // Sections of several occurrences, in file order each, and large sections keep their keys.
  std::stable_sort(later.begin(), later.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Span> occurrences;
  auto next = later.begin();
  for (std::uint32_t i = 0; i < sections.size(); ++i) {
    Section& s = sections[i];
    occurrences.assign(1, s.lines);
    for (; next != later.end() && next->first == i; ++next) occurrences.push_back(next->second);
    if (occurrences.size() > 1 || s.keyLines > kScanKeys) index->Keep(s, occurrences);
  }
  return index;
}

}  // namespace rtl::detail
