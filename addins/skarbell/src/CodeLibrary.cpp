/*
 * Keeps a library of named code snippets as a bracketed text format and puts snippet code into the
 * IDE's editor at the caret. Parse, which Load calls with the file's bytes, fills the preamble and
 * the name-sorted items; Text, which Save hands to the file writer, turns both back into the
 * format. Add and Text do not check what they are given, so a snippet that must survive a save and
 * reload has to pass CheckSnippet first. InsertCodeAtCursor uses none of the library's state and
 * works through TCodeParser and the editor objects.
 */
#include <ide/ToolIntf.h>
#include <rtl/Registry.h>
#include <rtl/SaveFile.h>
#include <rtl/Strings.h>
#include <skarbell/CodeLibrary.h>
#include <skarbell/CodeParser.h>
#include <skarbell/PropDefaults.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// CR, LF and CR LF each end one line, and a break at the very end adds no empty line: "a", CR LF,
// CR LF, "b", CR LF gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
    if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

// Trailing blanks and line breaks.
std::string TrimEnd(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n')) --n;
  return s.substr(0, n);
}

bool NameLess(const TCodeFrag& a, const TCodeFrag& b) { return AnsiCompareText(a.Name, b.Name) < 0; }

}  // namespace

void TCodeLibrary::Parse(const std::string& text) {
  preamble_.clear();
  items_.clear();
  TCodeFrag* current = nullptr;
  for (const std::string& line : SplitLines(text)) {
    if (!line.empty() && line[0] == '[') {
      std::string body = line.substr(1);
      // The last "]" closes the header, so a description may hold brackets: "[loop | walks a[i]
      // up]" gives the name "loop" and the description "walks a[i] up". Text behind that bracket
      // is dropped.
      auto close = body.rfind(']');
      if (close != std::string::npos) body.resize(close);
      TCodeFrag frag;
      auto bar = body.find(" | ");
      if (bar == std::string::npos) {
        frag.Name = body;
      } else {
        frag.Name = body.substr(0, bar);
        frag.Description = body.substr(bar + 3);
      }
      items_.push_back(std::move(frag));
      // Adding to the vector can move its elements, so the pointer is taken anew after each
      // push_back. Sort moves them too, which is why it waits until the loop is done with the
      // pointer.
      current = &items_.back();
    } else if (current) {
      current->Code += line + "\r\n";
    } else {
      // Lines ahead of the first header belong to no snippet; they are kept so that Text can write
      // them back at the top.
      preamble_.push_back(line);
    }
  }
  Sort();
}

void TCodeLibrary::Load(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw ECodeLibraryError("Cannot open " + fileName);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Parse empties the library before it fills it, so both stream checks come first: a file that
  // fails to open or read leaves the present items as they were.
  if (in.bad()) throw ECodeLibraryError("Cannot read " + fileName);
  Parse(text);
}

void TCodeLibrary::Sort() { std::stable_sort(items_.begin(), items_.end(), NameLess); }

std::string TCodeLibrary::Text() const {
  std::string out;
  for (const auto& line : preamble_) out += line + "\r\n";
  for (const auto& frag : items_) {
    // An empty description still gets its separator: "[loop | ]" reads back as the name "loop"
    // with nothing after it. Trailing blank lines of the code are trimmed below, and a snippet
    // without code is a header alone.
    out += "[" + TrimEnd(frag.Name) + " | " + TrimEnd(frag.Description) + "]\r\n";
    std::string code = TrimEnd(frag.Code);
    if (code.empty()) continue;
    for (const auto& line : SplitLines(code)) out += line + "\r\n";
  }
  return out;
}

void TCodeLibrary::Save(const std::string& fileName) const {
  std::string text = Text();
  try {
    SaveFileWhole(fileName, text, TSaveName::System);
  } catch (const ESaveError& e) {
    throw ECodeLibraryError(e.GetMessage());
  }
}

// Returns the message to show, or an empty string when the snippet can be stored. The refused
// characters are those Parse would take for the end of a name, the end of a header or the start of
// the next snippet.
std::string TCodeLibrary::CheckSnippet(const std::string& name, const std::string& description,
                                       const std::string& code) {
  std::string n = TrimEnd(name);
  if (n.find(" | ") != std::string::npos || n.find(']') != std::string::npos ||
      n.find_first_of("\r\n") != std::string::npos)
    return "A snippet name cannot hold \" | \", \"]\" or a line break";
  if (TrimEnd(description).find_first_of("\r\n") != std::string::npos) return "A description cannot hold a line break";
  for (const auto& line : SplitLines(code))
    if (!line.empty() && line[0] == '[') return "A code line cannot start with \"[\"";
  return {};
}

// The match is exact and case-sensitive although the order ignores case; among equal names the
// first index is returned, and -1 means none.
int TCodeLibrary::IndexOf(const std::string& name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Name == name) return static_cast<int>(i);
  return -1;
}

int TCodeLibrary::Add(const TCodeFrag& frag) {
  // The binary search relies on the order Sort set up. A name equal to existing ones goes behind
  // them, and duplicates are not refused.
  auto index = std::upper_bound(items_.begin(), items_.end(), frag, NameLess) - items_.begin();
  items_.insert(items_.begin() + index, frag);
  return static_cast<int>(index);
}

// A non-empty file name in the user's key wins, then the machine's root folder; with neither, the
// bare file name is returned, which is relative to the current directory.
std::string CodeTemplateFile() {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (reg.OpenKeyReadOnly(SkarbellKey) && reg.ValueExists("CodeFile")) {
    std::string file = reg.ReadString("CodeFile");
    if (!file.empty()) return file;
  }
  // The IDE's installation folder is the machine's value, as its add-in installers read it.
  std::string root;
  TRegistry machine;
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  if (machine.OpenKeyReadOnly("\\SOFTWARE\\Tevanne\\Lumbrel\\2.0") && machine.ValueExists("RootDir"))
    root = machine.ReadString("RootDir");
  if (root.empty()) return "LUMBREL32.DCI";
  if (root.back() != '/' && root.back() != '\\') root += "/";
  return root + "LUMBREL32.DCI";
}

void InsertCodeAtCursor(TIdeServices* services, const std::string& code) {
  TCodeParser parser(services, TParserKind::Code);
  if (!parser.IsBound()) return;
  TIdeEditor* editor = parser.Editor();
  TIdeView* view = editor->EditorView(0);
  if (!view) throw ECodeParseError("The file " + parser.FileName() + " has no editor view");
  TIdeEditPos caret = view->ViewGetPosition(vpCursor);
  int column = std::max(1, static_cast<int>(caret.Col));
  int lineNo = std::max(1, static_cast<int>(caret.Line));

  TIdeReader* reader = editor->EditorReader();
  parser.Rewind();
  int offset = 0;
  int linesRead = 0;
  bool past = false;
  for (int i = 1; i < lineNo; ++i) {
    if (parser.Ended()) {
      past = true;
      break;
    }
    std::string line = parser.ReadLine(reader);
    ++linesRead;
    // ReadLine consumes the CR without returning it and leaves the LF at the front of the next
    // line, hence the extra 1. For "ab", CR LF, "cd" the first line gives 2 + 1 = 3, the offset of
    // the LF.
    offset += static_cast<int>(line.size()) + 1;
  }
  int point = 0;
  if (!past && !parser.Ended()) {
    std::string line = parser.ReadLine(reader);
    bool lf = !line.empty() && line[0] == '\n';
    int start = offset + (lf ? 1 : 0);
    int textLength = static_cast<int>(line.size()) - (lf ? 1 : 0);
    // With "cd" starting at offset 4, column 2 gives 4 + 2 - 1 = 5. A caret to the right of the
    // line's last character falls back to the line's start.
    point = column - 1 > textLength ? start : start + column - 1;
  } else {
    past = true;
  }
  if (past) {
    // The caret's line lies beyond the text: the snippet goes at the end of the text.
    while (!parser.Ended()) parser.ReadLine(reader);
    // EndOffset is set once the reader has met the end of the text, so it is asked for after the
    // reading is done.
    point = parser.EndOffset();
    lineNo = std::max(1, linesRead);
  }
  ReleaseRef(reader);

  std::string indent(static_cast<std::size_t>(column - 1), ' ');
  std::string text;
  for (const auto& line : SplitLines(TrimEnd(code))) text += indent + line + "\r\n";
  TIdeWriter* writer = editor->EditorWriter();
  bool ok = writer && writer->WriterCopyTo(point) && writer->WriterInsert(text.c_str());
  ReleaseRef(writer);
  if (!ok) {
    ReleaseRef(view);
    throw ECodeParseError("The editor refused the code at line " + IntToStr(lineNo));
  }
  view->ViewSetPosition(vpTopLeft, TIdeEditPos{1, std::max(1, lineNo - 1)});
  view->ViewSetPosition(vpCursor, TIdeEditPos{1, lineNo});
  ReleaseRef(view);
}
