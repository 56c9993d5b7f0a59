// The grammar file writer (from JSGF) and reader.
#include <sapi/GrammarFile.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <unordered_set>
#include <utility>

namespace sapi {
namespace {
// Turns JSGF grammar text into a binary file of tagged chunks, and reads such a file back into
// lists. The compiler strips comments, cuts the text into statements and gathers the rules, then
// collects words and list names from the rule bodies before it writes anything. The reader walks
// chunks and their entries and checks sizes before using them. Both sides rely on one layout of
// little-endian 32-bit numbers and padded entries, so a change to the writing helpers needs a
// matching change in the reader.
void Put32(std::string& s, DWORD v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The top byte is cast before its shift because a value of 0x80 or more would otherwise move into
// the sign bit of an int.
DWORD Get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }

// The size field counts its own eight header bytes and the padding, so a reader can step by it
// alone. Narrow "yes" takes 3 + 1 bytes and gives size 12; wide it takes 6 + 2 and gives 16.
std::string Entry(DWORD number, const std::string& name, bool wide) {
  std::string body;
  if (wide)
    for (char c : name) {
      body.push_back(c);
      body.push_back('\0');
    }
  else
    body = name;
  body.append(wide ? 2 : 1, '\0');
  while (body.size() % 4) body.push_back('\0');
  std::string e;
  Put32(e, static_cast<DWORD>(8 + body.size()));
  Put32(e, number);
  return e + body;
}

// Unlike an entry's size, the length here leaves out the eight header bytes.
std::string Chunk(DWORD id, const std::string& data) {
  std::string c;
  Put32(c, id);
  Put32(c, static_cast<DWORD>(data.size()));
  return c + data;
}

std::string StripComments(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "//") == 0) {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      std::size_t e = s.find("*/", i + 2);
      i = e == std::string::npos ? s.size() : e + 2;
      out.push_back(' ');
    } else if (s[i] == '"') {
      // Quoted text is copied whole, so // inside quotes does not start a comment. An unclosed
      // quote runs to the end of the text.
      std::size_t e = s.find('"', i + 1);
      if (e == std::string::npos) e = s.size() - 1;
      out.append(s, i, e - i + 1);
      i = e + 1;
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

std::string Trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool ValidName(const std::string& n) {
  if (n.empty() || n.size() > 200) return false;
  return std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == '$'; });
}
}  // namespace

// Repeats are kept, in text order. For <who> (open | close) {t} "red door" the result is open,
// close, red, door: references, tags and weights are skipped up to their closing mark, or to the
// end if it is missing.
std::vector<std::string> ExpansionWords(const std::string& body) {
  std::vector<std::string> words;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) words.push_back(cur);
    cur.clear();
  };
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == '<' || c == '{' || c == '/') {
      flush();
      char close = c == '<' ? '>' : c == '{' ? '}' : '/';
      std::size_t e = body.find(close, i + 1);
      i = e == std::string::npos ? body.size() : e;
    } else if (c == '"') {
      flush();
      std::size_t e = body.find('"', i + 1);
      std::string q = body.substr(i + 1, (e == std::string::npos ? body.size() : e) - i - 1);
      for (const std::string& w : ExpansionWords(q)) words.push_back(w);
      i = e == std::string::npos ? body.size() : e;
    } else if (std::isspace(static_cast<unsigned char>(c)) || std::strchr("|()[]*+;=", c)) {
      flush();
    } else {
      cur.push_back(c);
    }
  }
  flush();
  return words;
}

// The output string is not touched until all checks have passed, so a failed call leaves it as it
// was and gives the reason through error, which may be null.
bool CompileJsgfGrammar(const std::string& jsgf, bool wide, std::string& file, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string text = StripComments(jsgf);
  std::vector<TGrammarRule> rules;
  std::set<std::string> ruleNames;  // each name looked up once: no walk over the rules so far
  std::size_t pos = 0;
  bool sawGrammar = false;
  while (true) {
    std::size_t semi = std::string::npos;
    // Statements end at a ';' outside quotes, tags and weights.
    bool quote = false, tag = false;
    for (std::size_t i = pos; i < text.size(); ++i) {
      char c = text[i];
      // A quote mark inside a tag is plain text, and so is a brace inside quotes; <a> = x {p;q};
      // is therefore one statement.
      if (c == '"' && !tag) quote = !quote;
      else if (!quote && c == '{') tag = true;
      else if (!quote && c == '}') tag = false;
      else if (!quote && !tag && c == ';') {
        semi = i;
        break;
      }
    }
    std::string stmt = Trim(text.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos));
    if (semi == std::string::npos) {
      if (!stmt.empty()) return fail("a statement does not end with ';': " + stmt.substr(0, 40));
      break;
    }
    pos = semi + 1;
    if (stmt.empty()) continue;
    if (stmt.compare(0, 5, "#JSGF") == 0) continue;
    if (stmt.compare(0, 8, "grammar ") == 0) {
      sawGrammar = true;
      continue;
    }
    if (stmt.compare(0, 7, "import ") == 0) return fail("imports are not supported");
    TGrammarRule r;
    if (stmt.compare(0, 7, "public ") == 0) {
      r.Exported = true;
      stmt = Trim(stmt.substr(7));
    }
    if (stmt.empty() || stmt[0] != '<') return fail("a rule definition was expected: " + stmt.substr(0, 40));
    std::size_t close = stmt.find('>');
    // The search starts at '>' so that an '=' inside the name is not taken for the one that starts
    // the body.
    std::size_t eq = stmt.find('=', close == std::string::npos ? 0 : close);
    if (close == std::string::npos || eq == std::string::npos) return fail("a rule definition was expected: " + stmt.substr(0, 40));
    r.Name = stmt.substr(1, close - 1);
    // A leading '$' marks a list reference in a body, so no rule may take such a name.
    if (!ValidName(r.Name) || r.Name[0] == '$') return fail("bad rule name: " + r.Name);
    if (!Trim(stmt.substr(close + 1, eq - close - 1)).empty()) return fail("bad rule definition: " + r.Name);
    r.Body = Trim(stmt.substr(eq + 1));
    if (r.Body.empty()) return fail("empty rule: " + r.Name);
    if (!ruleNames.insert(r.Name).second) return fail("rule defined twice: " + r.Name);
    rules.push_back(std::move(r));
  }
  if (!sawGrammar) return fail("no grammar declaration");
  if (rules.empty()) return fail("no rules");
  // Words and lists in the order first met, each kept once.
  std::vector<std::string> words, lists;
  std::unordered_set<std::string> seenWords, seenLists;
  // This pass waits until all rules are known, which lets a body refer to a rule defined later.
  for (auto& r : rules) {
    for (std::string& w : ExpansionWords(r.Body))
      if (seenWords.insert(w).second) words.push_back(std::move(w));
    for (std::size_t i = r.Body.find('<'); i != std::string::npos; i = r.Body.find('<', i + 1)) {
      std::size_t e = r.Body.find('>', i);
      if (e == std::string::npos) return fail("unclosed rule reference in " + r.Name);
      std::string ref = r.Body.substr(i + 1, e - i - 1);
      if (!ref.empty() && ref[0] == '$') {
        std::string l = ref.substr(1);
        if (!ValidName(l)) return fail("bad list name: " + l);
        if (seenLists.insert(l).second) lists.push_back(l);
      } else if (ref != "NULL" && ref != "VOID" && !ruleNames.count(ref)) {
        return fail("unknown rule <" + ref + "> in " + r.Name);
      }
    }
  }
  std::string wordData, ruleData, listData, bodyData;
  DWORD n = 1;
  for (auto& w : words) wordData += Entry(n++, w, wide);
  n = 1;
  // Exports are numbered among themselves: with a private rule first and a public one second, the
  // public one gets number 1.
  for (auto& r : rules)
    if (r.Exported) ruleData += Entry(n++, r.Name, wide);
  n = 1;
  for (auto& l : lists) listData += Entry(n++, l, wide);
  for (auto& r : rules) {
    // Rule bodies stay narrow even in a wide file, and the field that holds a number in other
    // entries holds the export flag here.
    std::string b = r.Name + '\0' + r.Body + '\0';
    while (b.size() % 4) b.push_back('\0');
    Put32(bodyData, static_cast<DWORD>(8 + b.size()));
    Put32(bodyData, r.Exported ? 1u : 0u);
    bodyData += b;
  }
  file.clear();
  Put32(file, GRAMMAR_FILE_TYPE);
  Put32(file, wide ? 1u : 0u);
  file += Chunk(CHUNK_WORDS, wordData);
  if (!ruleData.empty()) file += Chunk(CHUNK_EXPORTED_RULES, ruleData);
  file += Chunk(CHUNK_LISTS, listData);
  file += Chunk(CHUNK_RULE_BODIES, bodyData);
  return true;
}

// On failure info keeps what was read before the bad spot, since it is cleared only at the start.
bool ReadGrammarFile(const void* data, std::size_t size, TGrammarFileInfo& info, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  info = TGrammarFileInfo();
  const auto* p = static_cast<const unsigned char*>(data);
  if (!p || size < 8) return fail("grammar file too short");
  info.Type = Get32(p);
  info.Flags = Get32(p + 4);
  bool wide = info.Flags & 1;
  std::size_t pos = 8;
  while (pos < size) {
    // Sizes are compared with what is left, by subtraction, so a huge length cannot wrap round and
    // pass.
    if (size - pos < 8) return fail("chunk header cut short");
    DWORD id = Get32(p + pos), len = Get32(p + pos + 4);
    if (len > size - pos - 8) return fail("chunk larger than the file");
    const unsigned char* d = p + pos + 8;
    std::size_t at = 0;
    while (at < len && (id == CHUNK_WORDS || id == CHUNK_EXPORTED_RULES || id == CHUNK_LISTS || id == CHUNK_RULE_BODIES)) {
      if (len - at < 8) return fail("entry header cut short");
      DWORD esize = Get32(d + at), enumber = Get32(d + at + 4);
      // A size below 8 could not hold the entry's header, and a size of 0 would keep the loop in
      // place.
      if (esize < 8 || esize > len - at) return fail("entry size out of range");
      const unsigned char* e = d + at + 8;
      std::size_t elen = esize - 8;
      std::string name;
      std::size_t k = 0;
      if (wide && id != CHUNK_RULE_BODIES) {
        // A pair of zero bytes ends the name; a character whose high byte is set does not fit in
        // one byte and becomes '?'.
        for (; k + 1 < elen && (e[k] | e[k + 1]); k += 2) name.push_back(e[k + 1] ? '?' : static_cast<char>(e[k]));
        if (k + 1 >= elen) return fail("name not terminated");
      } else {
        for (; k < elen && e[k]; ++k) name.push_back(static_cast<char>(e[k]));
        if (k >= elen) return fail("name not terminated");
      }
      if (id == CHUNK_RULE_BODIES) {
        std::string body;
        for (++k; k < elen && e[k]; ++k) body.push_back(static_cast<char>(e[k]));
        if (k >= elen) return fail("rule body not terminated");
        info.Rules.push_back({name, body, (enumber & 1) != 0});
      } else if (id == CHUNK_WORDS) info.Words.push_back(name);
      else if (id == CHUNK_EXPORTED_RULES) info.ExportedRules.push_back(name);
      else info.Lists.push_back(name);
      at += esize;
    }
    pos += 8 + static_cast<std::size_t>(len);
  }
  return true;
}
}  // namespace sapi
