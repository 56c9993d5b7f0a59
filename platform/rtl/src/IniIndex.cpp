// Parsing a profile file for reading, by the rules of rtl/IniFiles.h.
#include "IniIndex.h"

#include <algorithm>

namespace rtl::detail {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

}  // namespace

const IniIndex::Section* IniIndex::Find(std::string_view section) const {
  std::uint32_t i = sectionTable_.Find(TrimBlanks(section), [this](std::uint32_t j) { return Text(sections[j].name); });
  return i == FoldedIndexTable::kNone ? nullptr : &sections[i];
}

const IniIndex::Key* IniIndex::KeyOf(const Section& s, std::string_view ident) const {
  ident = TrimBlanks(ident);
  if (s.table == FoldedIndexTable::kNone) {
    for (const Key* k = begin(s); k != end(s); ++k)
      if (SameFolded(Text(k->name), ident)) return k;
    return nullptr;
  }
  std::uint32_t i = keyTables_[s.table].Find(ident, [this](std::uint32_t j) { return Text(keys[j].name); });
  return i == FoldedIndexTable::kNone ? nullptr : &keys[i];
}

bool IniIndex::Value(std::string_view section, std::string_view ident, std::string_view* value) const {
  const Section* s = Find(section);
  const Key* k = s ? KeyOf(*s, ident) : nullptr;
  if (k) *value = Text(k->value);
  return k;
}

std::shared_ptr<const IniIndex> IniIndex::Build(std::string fileBytes) {
  auto index = std::make_shared<IniIndex>();
  index->bytes = std::move(fileBytes);  // spans are taken after the move
  const std::string_view all = index->bytes;
  std::string_view data = all;
  if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
  auto spanOf = [&all](std::string_view piece) {
    return Span{static_cast<std::uint32_t>(piece.data() - all.data()), static_cast<std::uint32_t>(piece.size())};
  };
  auto& sections = index->sections;
  auto& keys = index->keys;
  auto sectionName = [index = index.get()](std::uint32_t j) { return index->Text(index->sections[j].name); };
  std::size_t brackets = static_cast<std::size_t>(std::count(data.begin(), data.end(), '['));
  sections.reserve(brackets);
  index->sectionTable_.Reserve(brackets);
  keys.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '=')));

  // Keys go in file order; each section's keys are one run unless the section occurs again
  // after another section's keys (then Regroup gathers its runs).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // section, first key of the run
  bool scattered = false;
  std::uint32_t current = FoldedIndexTable::kNone;
  while (!data.empty()) {
    std::size_t nl = data.find('\n');
    std::string_view line = data.substr(0, nl);
    data.remove_prefix(nl == std::string_view::npos ? data.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view t = TrimBlanks(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      std::size_t close = t.find(']');
      auto added = static_cast<std::uint32_t>(sections.size());
      Section s;
      s.name = spanOf(TrimBlanks(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      sections.push_back(s);
      current = index->sectionTable_.Add(added, sectionName);
      if (current != added) sections.pop_back();  // a section seen before: its keys join the first
      continue;
    }
    std::size_t eq = t.find('=');
    if (current == FoldedIndexTable::kNone || eq == std::string_view::npos) continue;
    std::string_view key = TrimBlanks(t.substr(0, eq));
    if (key.empty()) continue;
    std::string_view value = TrimBlanks(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (runs.empty() || runs.back().first != current) {
      Section& s = sections[current];
      if (s.count) scattered = true;
      else s.first = static_cast<std::uint32_t>(keys.size());
      runs.emplace_back(current, static_cast<std::uint32_t>(keys.size()));
    }
    ++sections[current].count;
    keys.push_back({spanOf(key), spanOf(value)});
  }
  if (scattered) index->Regroup(runs);
  index->DropRepeats();
  return index;
}

void IniIndex::Regroup(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs) {
  std::uint32_t next = 0;
  for (Section& s : sections) {
    s.first = next;
    next += s.count;
  }
  std::vector<Key> grouped(keys.size());
  std::vector<std::uint32_t> fill(sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i) fill[i] = sections[i].first;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    std::uint32_t end = r + 1 < runs.size() ? runs[r + 1].second : static_cast<std::uint32_t>(keys.size());
    for (std::uint32_t k = runs[r].second; k < end; ++k) grouped[fill[runs[r].first]++] = keys[k];
  }
  keys.swap(grouped);
}

void IniIndex::DropRepeats() {
  auto keyName = [this](std::uint32_t j) { return Text(keys[j].name); };
  std::uint32_t kept = 0;  // keys move down over the repeats dropped
  for (Section& s : sections) {
    std::uint32_t from = s.first, to = s.first + s.count;
    s.first = kept;
    if (to - from <= kScanKeys) {
      for (std::uint32_t i = from; i < to; ++i) {
        bool repeat = false;
        for (std::uint32_t k = s.first; k < kept && !repeat; ++k) repeat = SameFolded(Text(keys[k].name), Text(keys[i].name));
        if (!repeat) keys[kept++] = keys[i];
      }
    } else {
      FoldedIndexTable table;
      table.Reserve(to - from);
      for (std::uint32_t i = from; i < to; ++i) {
        keys[kept] = keys[i];
        if (table.Add(kept, keyName) == kept) ++kept;
      }
      s.table = static_cast<std::uint32_t>(keyTables_.size());
      keyTables_.push_back(std::move(table));
    }
    s.count = kept - s.first;
  }
  keys.resize(kept);
}

}  // namespace rtl::detail
