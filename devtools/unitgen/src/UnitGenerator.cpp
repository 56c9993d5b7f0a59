// The generator's passes over the unit text. Landmarks are found by whole-word search in the
// comment-free, upper-cased text of each line; lines are inserted at cursors that move down
// as lines go in above them.
#include <unitgen/UnitGenerator.h>

#include <formreader/FormReader.h>

#include <rtl/Exceptions.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>

#include <cctype>

namespace {

// Rewrites a copy of the form unit in Result, step by step in Generate, and ends with the renaming
// in FinalPass. A step finds its landmark with FindLine or FindFirstOf, which see each line
// through CommentFree, and adds text through Insert. From step 8 on, wndCursor_ marks the place in
// CreateWnd and, from step 9, ctorCursor_ the place in the constructor; Walk fills both, so an
// insert at one must also pass the other. The steps depend on their order, because later ones
// search for text that earlier ones wrote. commentState_ is shared by the searches and carries an
// open comment from line to line.
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Changes ASCII letters only and keeps the length, so a position found in the upper-cased text is
// valid in the original line too.
std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// word (upper-cased) in text as a whole word, searching a window of 255 characters from each
// search position.
bool HasWholeWord(const std::string& text, const std::string& word) {
  // An empty word would match everywhere. Step 5 of Generate can pass one when the form has no
  // name.
  if (word.empty()) return false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // The word has to lie completely inside the window. A window without it ends the search, even
    // if the text goes on.
    const std::string window = text.substr(pos, 255);
    const std::size_t f = window.find(word);
    if (f == std::string::npos) return false;
    const std::size_t at = pos + f;
    // Only the characters next to the match are tested, so a landmark may hold punctuation itself,
    // such as "end;" or "class( TPanel )".
    const bool before = at == 0 || !IsWordChar(text[at - 1]);
    const bool after = at + word.size() >= text.size() || !IsWordChar(text[at + word.size()]);
    if (before && after) return true;
    // Goes on one character after a refused match, so "publishedness published" still yields its
    // second word.
    pos = at + 1;
  }
  return false;
}

// Empty parts are kept, so the numbers FindFirstOf reports stay in line with the alternatives as
// written.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

// Gives a missing landmark a catchable error where the vector itself would be indexed out of
// range. An index of -1 reads "List index out of bounds (-1)".
[[noreturn]] void ListIndexError(int index) {
  throw EStringListError(Format("List index out of bounds (%d)", {index}));
}

}  // namespace

std::vector<TPropertyRow> PropertyRowsFor(TClassPropertyTable* table, TStructureNode* node) {
  std::vector<TPropertyRow> rows;
  if (!node || !node->Data) return rows;
  // The form turns into a panel, so its node is given the properties of TPanel and not those of
  // its own class.
  const std::string className = node->Parent == nullptr ? std::string("TPanel") : node->Data->GetClassName();
  table->EnsureClassLoaded(className);
  for (const auto& [name, type] : table->Entries(className)) {
    TPropertyRow row{name, type, "", 0};
    // A property the form does not store keeps an empty value and kind 0, and the generator writes
    // no assignment for it.
    const int i = node->Data->IndexOfName(name);
    if (i >= 0) {
      row.Value = node->Data->ValuePart(i);
      row.Kind = node->Data->Kind(i);
    }
    rows.push_back(row);
  }
  return rows;
}

TPublishedRow MakePublishedRow(const TPropertyRow& row, const std::string& componentName) {
  TPublishedRow p;
  // "Caption" of "Button1" becomes "Button1_Caption", while "Color" of the panel stays "Color".
  // The same name is later used to form the set and get methods.
  p.PublishedName = componentName.empty() ? row.Name : componentName + "_" + row.Name;
  p.Type = row.Type;
  p.Value = row.Value;
  p.ComponentName = componentName;
  p.PropertyName = row.Name;
  p.Kind = row.Kind;
  return p;
}

// Both pointers are borrowed, so the reader and its table must outlive the generator.
TUnitGenerator::TUnitGenerator(TFormFileReader* reader) : reader_(reader), table_(reader->GetTable()) {}

std::string TUnitGenerator::LeadingBlanks(const std::string& line) {
  // Only spaces count as blanks, a tab does not. A line of nothing but spaces is returned whole.
  return line.substr(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
}

std::string TUnitGenerator::ValueText(const std::string& value, const std::string& type, Byte kind) const {
  // With kind 0 the table must already know the type, which it learns when classes are loaded. A
  // kind other than 0 overrides the type.
  const int cls = kind == 0 ? table_->TypeClass(type) : kind;
  if (cls == 1) return value;
  if (cls == 2) return QuotedStr(value);
  return {};
}

// Closed comments are overwritten with blanks of the same length, so columns still match the
// original line. An open comment cuts the line off and is remembered in commentState_, so lines
// must be passed in order.
std::string TUnitGenerator::CommentFree(const std::string& line) {
  std::string s = Upper(line);
  auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < s.size(); ++i) s[i] = ' ';
  };
  if (commentState_ != 0) {
    const std::string closer = commentState_ == 1 ? "}" : "*)";
    const std::size_t c = s.find(closer);
    // The whole line lies inside a comment opened earlier, and the state stays set for the next
    // one.
    if (c == std::string::npos) return {};
    blank(0, c + closer.size());
    commentState_ = 0;
  }
  for (;;) {
    const std::size_t brace = s.find('{'), paren = s.find("(*");
    if (brace == std::string::npos && paren == std::string::npos) {
      const std::size_t slash = s.find("//");
      if (slash != std::string::npos) s.erase(slash);
      return s;
    }
    // The opener that comes first decides which closer counts. The other kind of opener inside
    // that comment is plain text.
    const bool isBrace = paren == std::string::npos || (brace != std::string::npos && brace < paren);
    const std::size_t open = isBrace ? brace : paren;
    const std::string closer = isBrace ? "}" : "*)";
    // Starts behind the opener, so the star in "(*)" is not taken for part of a closer.
    const std::size_t close = s.find(closer, open + (isBrace ? 1 : 2));
    if (close == std::string::npos) {
      s.erase(open);
      commentState_ = isBrace ? 1 : 2;
      return s;
    }
    blank(open, close + closer.size());
  }
}

int TUnitGenerator::FindLine(const std::string& word, int start) {
  // A start equal to the size is allowed and finds nothing. A negative one raises, so passing on a
  // failed search result ends the run.
  if (start < 0 || start > int(Result.size())) ListIndexError(start);
  // Only a search from the top clears the comment state. One that starts lower uses the state the
  // last scan left.
  if (start == 0) commentState_ = 0;
  const std::string w = Upper(word);
  for (int i = start; i < int(Result.size()); ++i)
    if (HasWholeWord(CommentFree(Result[std::size_t(i)]), w)) return i;
  return -1;
}

int TUnitGenerator::FindFirstOf(const std::string& alternatives, int start, int& which) {
  int best = -1;
  const std::vector<std::string> parts = Split(alternatives, '|');
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const int i = FindLine(parts[k], start);
    // The strict comparison lets the alternative listed first win when two are on the same line.
    if (i >= 0 && (best < 0 || i < best)) {
      best = i;
      which = int(k) + 1;
    }
  }
  return best;
}

void TUnitGenerator::Insert(int& cursor, const std::string& line, int* second) {
  if (cursor < 0 || cursor > int(Result.size())) ListIndexError(cursor);
  // The cursor ends up behind the new line, so repeated calls keep their order. A second cursor at
  // or below the spot moves along: with one at 30 and the other at 40, an insert at 30 makes them
  // 31 and 41. A second cursor of 0 means not set yet and is left alone.
  const int at = cursor;
  Result.insert(Result.begin() + at, line);
  ++cursor;
  if (second && *second != 0 && *second >= at) ++*second;
}

// The line on which a block opened before line (depth blocks deep) ends: begin, case, try,
// record and asm open a block, end closes one. Text in quotes is passed over. -1 when the
// unit ends first.
int TUnitGenerator::BlockEnd(int line, int depth) {
  // This scan runs in between other searches, so their comment state is put back on both ways out.
  // The starting line must not be inside a comment.
  const int saved = commentState_;
  commentState_ = 0;
  for (int i = line; i < int(Result.size()); ++i) {
    const std::string s = CommentFree(Result[std::size_t(i)]);
    for (std::size_t p = 0; p < s.size();) {
      // A doubled apostrophe reads as two strings side by side, so 'It''s the end' is passed over
      // completely and its "end" closes nothing.
      if (s[p] == '\'') {
        const std::size_t q = s.find('\'', p + 1);
        p = q == std::string::npos ? s.size() : q + 1;
      } else if (IsWordChar(s[p])) {
        std::size_t q = p;
        while (q < s.size() && IsWordChar(s[q])) ++q;
        const std::string w = s.substr(p, q - p);
        // For "begin case x of ... end; end;" the depth goes 1, 2, 1, 0. Callers pass depth 0 when
        // line holds the opening "begin" and 1 when it is already inside the block.
        if (w == "BEGIN" || w == "CASE" || w == "TRY" || w == "RECORD" || w == "ASM") ++depth;
        else if (w == "END" && --depth == 0) {
          commentState_ = saved;
          return i;
        }
        p = q;
      } else {
        ++p;
      }
    }
  }
  commentState_ = saved;
  return -1;
}

// The line after a local routine that starts at heading (its own local routines included).
int TUnitGenerator::SkipRoutine(int heading) {
  int line = heading + 1;
  for (int guard = 0; guard < 1000 && line >= 0 && line < int(Result.size()); ++guard) {
    int which = 0;
    const int f = FindFirstOf("begin|procedure|function", line, which);
    if (f < 0) return -1;
    // "begin" found before another heading belongs to this routine, and its matching "end"
    // finishes it. Otherwise a nested routine comes first and is skipped by the recursive call
    // below, after which the search goes on behind it.
    if (which == 1) {
      const int e = BlockEnd(f, 0);
      return e < 0 ? -1 : e + 1;
    }
    line = SkipRoutine(f);
  }
  return -1;
}

void TUnitGenerator::Generate() {
  const std::string& formName = reader_->GetFormName();
  int which = 0;
  // SourceLines is left untouched, so Generate can be called again, also after it raised.
  Result = SourceLines;
  ctorCursor_ = wndCursor_ = 0;

  // 1. The unit line.
  int cursor = FindLine("unit", 0);
  if (cursor < 0) throw Exception("No 'UNIT' in source");
  // The cursor still holds the index of the unit line, so the two notes go above it and the unit
  // line moves down by two.
  Result[std::size_t(cursor)] = "unit " + UnitName + ";";
  Insert(cursor, "{ Created by Brathwick version 1.00 }");
  Insert(cursor, "{ A panel component made from a form unit: edit it as your own code }");

  // 2. ExtCtrls (TPanel's unit) in the uses clause.
  if (FindLine("ExtCtrls", 0) < 0) {
    const int uses = FindLine("uses", 0);
    if (uses < 0) {
      // With "unit" on the first line it is now at index 2, so 3 is the line below it. The minimum
      // keeps the index valid in a very short unit.
      cursor = std::min(3, int(Result.size()));
      Insert(cursor, "uses");
      Insert(cursor, "  ExtCtrls;");
      Insert(cursor, "");
    } else {
      // A clause that starts on the uses line itself gets the unit first on that line, so
      // the clause stays one list.
      std::string& line = Result[std::size_t(uses)];
      commentState_ = 0;
      // The position is found in the comment-free text but used in the original line, which works
      // because blanking keeps the columns. "uses Forms, Menus;" becomes "uses ExtCtrls, Forms,
      // Menus;".
      const std::string code = CommentFree(line);
      std::size_t at = code.find("USES");
      while (at != std::string::npos && ((at > 0 && IsWordChar(code[at - 1])) ||
                                         (at + 4 < code.size() && IsWordChar(code[at + 4]))))
        at = code.find("USES", at + 1);
      if (at != std::string::npos && !Trim(code.substr(at + 4)).empty()) {
        line.insert(at + 4, " ExtCtrls,");
      } else {
        // "uses" is alone on its line, so the new unit goes on the next line, ahead of the rest of
        // the list.
        cursor = uses + 1;
        Insert(cursor, "  ExtCtrls,");
      }
    }
  }

  // 3. The class line and the access method declarations.
  const int formLine = FindLine("TForm", 0);
  if (formLine >= 0) Result[std::size_t(formLine)] = Format("%s = class( TPanel )      { declare class }", {ComponentName});
  // Without a TForm line the start is -1 and FindLine raises the list index error here.
  const int privateLine = FindLine("private", formLine);
  if (privateLine >= 0) {
    cursor = privateLine + 1;
    Insert(cursor, "    {declare property access methods}");
    for (const TPublishedRow& row : Published) {
      // A row without a component is a property the panel already has, so it needs no access
      // methods.
      if (row.PublishedName.empty() || row.ComponentName.empty()) continue;
      Insert(cursor, Format("    procedure set%s( nv: %s);", {row.PublishedName, row.Type}));
      Insert(cursor, Format("    function get%s: %s;", {row.PublishedName, row.Type}));
    }
    Insert(cursor, "    procedure CreateWnd; override;");
  }

  // 4. The published properties.
  int classLine = FindLine("class( TPanel )", 0);
  // Finds the text step 3 wrote. Its wording must stay the same there, here and in step 7.
  if (classLine < 0) classLine = 0;
  const int section = FindFirstOf("published|end;|implementation", classLine, which);
  if (section < 0 || which == 3) throw Exception("Class declaration not properly ended.");
  cursor = section;
  // An existing "published" line is kept and the properties go below it. If "end;" came first, a
  // new heading goes above it.
  if (which == 1) ++cursor;
  else Insert(cursor, "  published");
  Insert(cursor, "    {published properties }");
  for (const TPublishedRow& row : Published) {
    // A child's property is declared in full with its access methods. For the panel's own property
    // the name is enough, since Pascal then publishes the inherited one.
    if (row.PublishedName.empty()) continue;
    if (!row.ComponentName.empty())
      Insert(cursor, Format("    property %s : %s read get%s write set%s;",
                            {row.PublishedName, row.Type, row.PublishedName, row.PublishedName}));
    else
      Insert(cursor, Format("    property %s;", {row.PublishedName}));
  }

  // 5. The form variable and an emptied var section.
  const int var = FindFirstOf("var|implementation", 0, which);
  // Number 1 means a "var" stands before "implementation". Variables declared further down are
  // left alone.
  if (var >= 0 && which == 1) {
    int w2 = 0;
    const int formVar = FindFirstOf(formName + "|procedure|function|implementation", var, w2);
    // Number 1 means the form's name turned up before any routine, so the line is the variable's
    // declaration and not a use of it in code.
    if (formVar > 0 && w2 == 1 && !formName.empty()) Result.erase(Result.begin() + formVar);
    int w3 = 0;
    int next = FindFirstOf("procedure|function|implementation", var + 1, w3);
    if (next < 0) next = int(Result.size());
    // A "var" with no declaration does not compile. If only blank lines and comments follow it up
    // to the next landmark, the keyword goes and those lines stay.
    bool empty = true;
    const int saved = commentState_;
    commentState_ = 0;
    for (int i = var + 1; i < next && empty; ++i)
      if (!Trim(CommentFree(Result[std::size_t(i)])).empty()) empty = false;
    commentState_ = saved;
    if (empty) Result.erase(Result.begin() + var);
  }

  // 6. The FormCreate handler's declaration in the class.
  const int createDecl = FindLine("FormCreate", 0);
  // The handler's body turns into the constructor in step 9, so a declaration left in the class
  // would have no body.
  if (createDecl >= 0) Result.erase(Result.begin() + createDecl);

  // 7. The constructor's declaration.
  classLine = FindLine("class( TPanel )", 0);
  if (classLine >= 0) {
    const int found = FindFirstOf("public|published|end;", classLine + 1, which);
    if (found >= 0) {
      // Taken before inserting, because found then refers to a different line.
      const std::string blanks = LeadingBlanks(Result[std::size_t(found)]);
      cursor = found;
      if (which == 1) {
        ++cursor;
      } else {
        Insert(cursor, blanks + "public");
      }
      Insert(cursor, blanks + "    constructor Create(AOwner:TComponent);override;");
    }
  }

  // 8. Register and CreateWnd.
  int impl = FindLine("implementation", 0);
  // Nothing can be placed without this landmark, so the run ends with the list index error.
  if (impl < 0) ListIndexError(impl);
  cursor = impl;
  Insert(cursor, "");
  Insert(cursor, "procedure Register;");
  // Both lines went in above "implementation", so Register is declared in the interface part, and
  // the cursor is again the index of that keyword.
  impl = cursor;
  int routine = FindFirstOf("procedure|function|end.", impl + 1, which);
  if (routine < 0) routine = int(Result.size());
  cursor = routine;
  for (const std::string& line :
       {std::string("{ register the component }"), std::string("procedure Register;"), std::string("begin"),
        Format("RegisterComponents('Samples',[%s]);", {ComponentName}), std::string("end;"), std::string(),
        Format("procedure %s.CreateWnd;", {ComponentName}), std::string("begin"),
        std::string("inherited CreateWnd; {Call inherited first}"), std::string("end;"), std::string()})
    Insert(cursor, line);
  // The last two of the inserted lines are "end;" and a blank, so this is the index of CreateWnd's
  // "end;". Later lines go in above it, after the inherited call.
  wndCursor_ = cursor - 2;

  // 9. The constructor: a new one, or the FormCreate handler turned into one.
  impl = FindLine("implementation", 0);
  const int handler = FindLine("FormCreate", impl);
  bool fromHandler = false;
  if (handler < 0) {
    // Starts at CreateWnd's "end;", so the constructor goes below that method and wndCursor_ need
    // not move.
    routine = FindFirstOf("procedure|function|end.", wndCursor_, which);
    if (routine < 0) routine = int(Result.size());
    cursor = routine;
    Insert(cursor, Format("constructor %s.Create(AOwner:TComponent);", {ComponentName}));
    Insert(cursor, "begin");
    Insert(cursor, "inherited Create(AOwner); {call inherited creator first }");
    // Set before "end;" is added, so it will point at that line and statements go in above it.
    ctorCursor_ = cursor;
    Insert(cursor, "end; {Create}");
    Insert(cursor, "");
  } else {
    Result[std::size_t(handler)] =
        LeadingBlanks(Result[std::size_t(handler)]) + Format("constructor %s.Create(AOwner:TComponent);", {ComponentName});
    // The handler may have local routines between its heading and its "begin". Taking the first
    // "begin" would put the creation code into one of them.
    int line = handler + 1, begin = -1;
    while (line >= 0 && line < int(Result.size())) {
      const int f = FindFirstOf("begin|procedure|function", line, which);
      if (f < 0) break;
      if (which == 1) {
        begin = f;
        break;
      }
      line = SkipRoutine(f);  // a local routine of the handler
    }
    if (begin < 0) ListIndexError(begin);
    cursor = begin + 1;
    Insert(cursor, "inherited Create(AOwner); {call inherited creator first }");
    Insert(cursor, "");
    // The creation code goes after the inherited call, before the handler's own statements.
    ctorCursor_ = cursor;
    // The cursor is now in the middle of a body and not on its "end;", which step 13 must know to
    // find the end.
    fromHandler = true;
  }

  // 10. The components, their properties and their lists.
  if (reader_->GetRoot()) Walk(reader_->GetRoot(), true, "");

  // 11. Default values of the published properties.
  Insert(ctorCursor_, "", &wndCursor_);
  Insert(ctorCursor_, "{ set published properties' default values }", &wndCursor_);
  for (const TPublishedRow& row : Published) {
    // These assignments follow the creation code because a set method writes to its component,
    // which must exist by then. ValueText gets kind 0, so the type decides about the quotes.
    if (row.PublishedName.empty() || row.Value.empty() || row.Kind > 1) continue;
    Insert(ctorCursor_, Format("%s := %s;", {row.PublishedName, ValueText(row.Value, row.Type, 0)}), &wndCursor_);
  }

  // 12. The form's resize handler runs once the window exists.
  if (reader_->GetRoot() && reader_->GetRoot()->Data) {
    const int i = reader_->GetRoot()->Data->IndexOfName("OnResize");
    // Goes in last at this cursor, so the handler runs after the lists have been filled. The
    // constructor is further down and its cursor moves along.
    if (i >= 0) Insert(wndCursor_, Format("  %s(Self);", {reader_->GetRoot()->Data->ValuePart(i)}), &ctorCursor_);
  }

  // 13. The access methods, after the constructor.
  int methods = ctorCursor_ + 1;
  // In a new constructor the cursor is on "end;" and the next line is right. In a converted
  // handler the closing "end" is further down, and depth 1 stands for the "begin" already passed.
  if (fromHandler) {
    const int end = BlockEnd(ctorCursor_, 1);
    methods = end < 0 ? int(Result.size()) : end + 1;
  }
  if (methods > int(Result.size())) methods = int(Result.size());
  Insert(methods, "");
  Insert(methods, "{ property access methods }");
  for (const TPublishedRow& row : Published) {
    // Skips the same rows as the declarations in step 3, so the two lists of methods match.
    if (row.PublishedName.empty() || row.ComponentName.empty()) continue;
    for (const std::string& line :
         {Format("procedure %s.set%s( nv: %s); {write method} ", {ComponentName, row.PublishedName, row.Type}),
          std::string("begin"), Format("%s.%s := nv;", {row.ComponentName, row.PropertyName}), std::string("end;"),
          std::string(),
          Format("function %s.get%s:%s; {read method} ", {ComponentName, row.PublishedName, row.Type}),
          std::string("begin"), Format("Result := %s.%s;", {row.ComponentName, row.PropertyName}),
          std::string("end;"), std::string()})
      Insert(methods, line);
  }

  // Has to come last, since Walk writes the form's name into the lines for the panel's own lists
  // and this pass takes it out again.
  FinalPass();
}

// Writes a component before its children, so a parent exists when a child is created in it.
// Creation and plain properties go to the constructor, lists and collections to CreateWnd.
void TUnitGenerator::Walk(TStructureNode* node, bool root, const std::string& parentName) {
  if (!node->Data) return;
  const std::string name = root ? std::string() : node->Data->GetName();
  if (!root) {
    Insert(ctorCursor_, "", &wndCursor_);
    Insert(ctorCursor_, Format("  { Create %s }", {name}), &wndCursor_);
    // The root passes on an empty name, so its direct children are created with Self and inserted
    // into the panel itself.
    if (parentName.empty()) {
      Insert(ctorCursor_, Format("  %s := %s.Create(Self);", {name, node->Data->GetClassName()}), &wndCursor_);
      Insert(ctorCursor_, Format("  InsertControl( %s );", {name}), &wndCursor_);
    } else {
      Insert(ctorCursor_, Format("  %s := %s.Create(%s);", {name, node->Data->GetClassName(), parentName}), &wndCursor_);
      Insert(ctorCursor_, Format("  %s.InsertControl( %s );", {parentName, name}), &wndCursor_);
    }
  }
  const std::vector<TPropertyRow> rows = PropertyRowsFor(table_, node);
  Insert(ctorCursor_, "", &wndCursor_);
  Insert(ctorCursor_, Format(" {setting properties for component %s }", {name}), &wndCursor_);
  for (const TPropertyRow& row : rows) {
    // Kinds from 3 up cannot be written as one assignment. Lists and collections among them are
    // handled in the loop over the children below.
    if (row.Value.empty() || row.Kind >= 3) continue;
    Insert(ctorCursor_,
           "  " + (name.empty() ? std::string() : name + ".") +
               Format("%s := %s;", {row.Name, ValueText(row.Value, row.Type, 0)}),
           &wndCursor_);
  }
  // The panel has no variable of its own, so its lists are written under the form's name for now.
  // "Form1." is removed by FinalPass.
  const std::string owner = root ? reader_->GetFormName() : name;
  for (const auto& child : node->Children) {
    // A child node that is not a component holds the entries of a list or collection. It belongs
    // to the property whose value is the node's name.
    if (!child->Data || child->Data->IsComponent()) continue;
    const TPropertyRow* row = nullptr;
    for (const TPropertyRow& r : rows)
      if (r.Value == child->Data->GetName()) row = &r;
    if (!row || (row->Kind != vkCollection && row->Kind != vkStringList)) continue;
    Insert(wndCursor_, Format("  {set property %s of %s }", {child->Data->GetName(), owner}), &ctorCursor_);
    if (row->Kind == vkStringList) {
      for (int i = 0; i < child->Data->Count(); ++i)
        Insert(wndCursor_, Format("  %s.%s[%d] := %s;", {owner, row->Value, i, QuotedStr(child->Data->Entry(i))}),
               &ctorCursor_);
    } else {
      // Each item is added first and then set by its index, as in "List1.Columns.Add;" followed by
      // "List1.Columns[0].Width := 50;". Items carry no type, so the stored kind chooses the
      // quoting.
      int index = 0;
      for (const auto& item : child->Children) {
        Insert(wndCursor_, Format("%s.%s.Add;", {owner, child->Data->GetName()}), &ctorCursor_);
        for (int p = 0; p < item->Data->Count(); ++p)
          Insert(wndCursor_,
                 Format("  %s.%s[%d].%s := %s;", {owner, row->Value, index, item->Data->NamePart(p),
                                                   ValueText(item->Data->ValuePart(p), "", item->Data->Kind(p))}),
                 &ctorCursor_);
        ++index;
      }
    }
  }
  for (const auto& child : node->Children)
    if (child->Data && child->Data->IsComponent()) Walk(child.get(), false, name);
}

// Renames the form class to the component class and drops the form's name (with the dot of
// a "Form1." qualifier), as whole words in code only: text in quotes and comments stays. A
// line holding a resource directive becomes empty.
void TUnitGenerator::FinalPass() {
  const std::string& formClass = reader_->GetFormClassName();
  const std::string& formName = reader_->GetFormName();
  // Kept apart from commentState_, because this pass copies comments through where the searches
  // blank them.
  int state = 0;  // 0 code, 1 inside { }, 2 inside (* *)
  for (std::string& line : Result) {
    // The form's resource file does not belong to the component. The line is emptied and not
    // removed, so the number of lines stays the same.
    if (line.find("{$R") != std::string::npos) {
      line.clear();
      continue;
    }
    std::string out;
    std::size_t p = 0;
    while (p < line.size()) {
      if (state != 0) {
        const std::string closer = state == 1 ? "}" : "*)";
        const std::size_t c = line.find(closer, p);
        if (c == std::string::npos) {
          out += line.substr(p);
          p = line.size();
        } else {
          out += line.substr(p, c + closer.size() - p);
          p = c + closer.size();
          state = 0;
        }
      } else if (line[p] == '{') {
        state = 1;
        out += line[p++];
      } else if (line.compare(p, 2, "(*") == 0) {
        state = 2;
        out += "(*";
        p += 2;
      } else if (line.compare(p, 2, "//") == 0) {
        out += line.substr(p);
        p = line.size();
      } else if (line[p] == '\'') {
        // Text in quotes is copied as it is, so a caption that holds the form's name survives. A
        // doubled apostrophe reads as two strings in a row.
        std::size_t q = p + 1;
        while (q < line.size() && line[q] != '\'') ++q;
        // Keeps the end inside the line when a string is not closed.
        q = std::min(q + 1, line.size());
        out += line.substr(p, q - p);
        p = q;
      } else if (IsWordChar(line[p])) {
        std::size_t q = p;
        while (q < line.size() && IsWordChar(line[q])) ++q;
        const std::string word = line.substr(p, q - p);
        // "TForm1.Button1Click" becomes "TMyPanel.Button1Click". The comparison is case-sensitive,
        // unlike the landmark searches.
        if (!formClass.empty() && word == formClass) {
          out += ComponentName;
        } else if (!formName.empty() && word == formName) {
          // "Form1.Caption" becomes "Caption", which inside a method means the panel's own
          // property.
          if (q < line.size() && line[q] == '.') ++q;
        } else {
          out += word;
        }
        p = q;
      } else {
        out += line[p++];
      }
    }
    line = out;
  }
}
