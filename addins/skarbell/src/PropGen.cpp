/*
 * Finds a class in a unit's text and adds a property to it together with the fields, access
 * methods and bodies it needs. LocateClass turns the text into byte positions, GenerateProperty
 * turns the specification into four texts, and PlanInsertions joins the two into a list of offsets
 * that InsertProperty writes. The positions hold for the text as it was read, so a class has to be
 * located again after an edit. Positions in TClassLocation are 1-based with 0 for none, while
 * insertion offsets are 0-based, which explains the many steps of one between them.
 */
#include <ide/ToolIntf.h>
#include <rtl/Strings.h>
#include <skarbell/PropGen.h>

#include <algorithm>

namespace {

// Indexed by TClassMark, cmPrivate (1) to cmAutomated (5), as are the headers below; a
// specification's visibility counts from 0 and needs 1 added.
const char* const kSectionWords[6] = {"", "PRIVATE", "PROTECTED", "PUBLIC", "PUBLISHED", "AUTOMATED"};
const char* const kSectionHeaders[6] = {"", "  private\r\n", "  protected\r\n", "  public\r\n", "  published\r\n",
                                        "  automated\r\n"};

bool Contains(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// Splits "Name = rest" into a trimmed name and the rest after "="; false without "=".
bool SplitDeclaration(const std::string& line, std::string* name, std::string* rest) {
  auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  *name = Trim(std::string_view(line).substr(0, eq));
  *rest = line.substr(eq + 1);
  return true;
}

// Reads a buffer line by line with each line's 0-based start (after its LF).
struct TLineWalker {
  TCodeParser& parser;
  TIdeReader* reader;
  int offset = 0;  // offset of the current line's leading LF (or 0 for the first)
  // Where the coming line begins in the buffer, counting its leading LF. For "ab", CR LF, "cd" it
  // is 3 after the first line, and the second line then reports its start as 4 and its content as
  // "cd".
  int next = 0;
  bool Next(std::string& content, int& start) {
    if (parser.Ended()) return false;
    offset = next;
    std::string line = parser.ReadLine(reader);
    next = offset + static_cast<int>(line.size()) + 1;
    bool lf = !line.empty() && line[0] == '\n';
    start = offset + (lf ? 1 : 0);
    content = lf ? line.substr(1) : line;
    return true;
  }
};

// Gives the reader back on every way out, including the exception ReadLine raises for an overlong
// line.
struct TReaderRef {
  TIdeReader* reader;
  explicit TReaderRef(TCodeParser& parser) : reader(parser.Editor() ? parser.Editor()->EditorReader() : nullptr) {}
  ~TReaderRef() { ReleaseRef(reader); }
};

}  // namespace

bool IsClassDeclaration(const std::string& line, std::string* name) {
  std::string n, rest;
  if (!SplitDeclaration(line, &n, &rest)) return false;
  // The semicolon test drops forward declarations and class references: "TFoo = class;" and
  // "TFooClass = class of TFoo;" are refused, "TFoo = class(TBar)" is taken.
  if (!Contains(UpperCase(rest), "CLASS") || Contains(line, ";")) return false;
  if (name) *name = n;
  return true;
}

bool IsEnumDeclaration(const std::string& line, std::string* name) {
  std::string n, rest;
  if (!SplitDeclaration(line, &n, &rest)) return false;
  auto paren = rest.find('(');
  if (paren == std::string::npos) return false;
  // Nothing but blanks may stand between "=" and "(", which keeps "TFoo = class(TBar)" out of the
  // enumerations.
  for (std::size_t i = 0; i < paren; ++i)
    if (rest[i] != ' ' && rest[i] != '\t') return false;
  if (name) *name = n;
  return true;
}

bool IsMethodPointerDeclaration(const std::string& line, std::string* name) {
  std::string n, rest;
  if (!SplitDeclaration(line, &n, &rest)) return false;
  std::string upper = UpperCase(rest);
  if (!Contains(upper, "PROCEDURE") || !Contains(upper, "OBJECT")) return false;
  if (name) *name = n;
  return true;
}

std::vector<std::string> ListUnitTypes(TCodeParser& parser, TUnitTypes what) {
  std::vector<std::string> names;
  if (!parser.IsBound()) return names;
  TReaderRef ref(parser);
  parser.Rewind();
  TLineWalker walker{parser, ref.reader};
  std::string content;
  int start;
  while (walker.Next(content, start)) {
    std::string line = Trim(content);
    if (Contains(UpperCase(line), "IMPLEMENTATION")) break;
    std::string name;
    bool hit = what == TUnitTypes::Classes      ? IsClassDeclaration(line, &name)
               : what == TUnitTypes::Enumerated ? IsEnumDeclaration(line, &name)
                                                : IsMethodPointerDeclaration(line, &name);
    if (hit) names.push_back(name);
  }
  return names;
}

// Works in one pass: up to the class line, through the class to its "end;", then on to the end of
// the text. The name has to match in case, although keywords are compared in upper case.
TClassLocation LocateClass(TCodeParser& parser, const std::string& className) {
  TClassLocation loc;
  if (!parser.IsBound()) throw ECodeParseError("Could not find the start of the class");
  TReaderRef ref(parser);
  parser.Rewind();
  TLineWalker walker{parser, ref.reader};
  std::string content;
  int start;
  bool inClass = false;
  int current = 0;          // the section the scan is in (0: the unnamed part after the class line)
  bool currentFirst = false;  // whether it is that section's first occurrence
  auto mark = [&](int k, int pos, const std::string& trimmed) {
    loc.Marks[k] = {pos + 1, static_cast<int>(trimmed.size())};
    loc.Found |= 1u << k;
  };
  while (walker.Next(content, start)) {
    std::string trimmed = Trim(content);
    std::string upper = UpperCase(trimmed);
    if (!inClass) {
      if (Contains(upper, "IMPLEMENTATION")) break;
      std::string name;
      if (IsClassDeclaration(trimmed, &name) && name == className) {
        mark(cmClassStart, start, trimmed);
        inClass = true;
      }
      continue;
    }
    int kind = -1;
    // Method and property lines are sorted out before the section test, so the loop below compares
    // the remaining lines with the bare keywords.
    if (Contains(upper, "FUNCTION") || Contains(upper, "PROCEDURE")) kind = skMethod;
    else if (Contains(upper, "PROPERTY")) kind = skProperty;
    if (kind >= 0) {
      // Slots describe the first occurrence of a section, the one whose mark is stored. Lines
      // ahead of the first keyword or in a repeated section leave no slot.
      if (current > 0 && currentFirst && loc.Slots[current][kind] == 0) loc.Slots[current][kind] = start + 1;
      continue;
    }
    if (upper == "END;") {
      mark(cmClassEnd, start, trimmed);
      break;
    }
    for (int k = cmPrivate; k <= cmAutomated; ++k) {
      if (upper != kSectionWords[k]) continue;
      current = k;
      currentFirst = !loc.Has(k);
      if (currentFirst) mark(k, start, trimmed);
      // Repeated sections are listed too, because each keyword line ends the section before it.
      loc.SectionLines.push_back(start + 1);
    }
  }
  // The unit's end: the last line reading "end." after the class.
  while (walker.Next(content, start)) {
    std::string trimmed = Trim(content);
    // A later match overwrites an earlier one, so the last such line stays. Running to the end of
    // the text also gives EndOffset its value.
    if (UpperCase(trimmed) == "END.") mark(cmUnitEnd, start, trimmed);
  }
  loc.TextLength = parser.EndOffset();
  if (!loc.Has(cmClassStart)) throw ECodeParseError("Could not find the start of the class");
  if (!loc.Has(cmClassEnd)) throw ECodeParseError("Could not find the end of the class");
  if (!loc.Has(cmUnitEnd)) throw ECodeParseError("Could not find the end of the unit");
  return loc;
}

TGeneratedCode GenerateProperty(const TPropertySpec& s) {
  TGeneratedCode g;
  const std::string nl = "\r\n";
  if (s.ReadKind == 1) g.Fields += "    " + s.ReadField + ": " + s.TypeName + ";" + nl;
  // A field used for both reading and writing is declared once; names that differ only in outer
  // blanks count as the same.
  if (s.WriteKind == 1 && !(s.ReadKind == 1 && Trim(s.ReadField) == Trim(s.WriteField)))
    g.Fields += "    " + s.WriteField + ": " + s.TypeName + ";" + nl;
  std::string p = s.ArrayProp ? s.ArrayIndex : "";
  // An array property with an index gives "i: Integer; Index :Integer", array parameters first,
  // and the write method adds "Value" as the last one. The same heads serve declaration and body,
  // so the two cannot drift apart.
  if (s.HasIndex) p += (p.empty() ? "" : "; ") + std::string("Index :Integer");
  // The override word is kept out of the heads, since Object Pascal wants it in the class
  // declaration and not at the body.
  std::string ov = s.Override.empty() ? "" : " " + s.Override + ";";
  std::string readHead = s.ReadMethod + (p.empty() ? "" : "(" + p + ")") + ": " + s.TypeName + ";";
  std::string writeHead = s.WriteMethod + "(" + (p.empty() ? "" : p + "; ") + "Value: " + s.TypeName + ");";
  if (s.ReadKind == 2) g.Methods += "    function " + readHead + ov + nl;
  if (s.WriteKind == 2) g.Methods += "    procedure " + writeHead + ov + nl;

  g.Property = "    property " + s.Name + (s.ArrayProp ? "[" + s.ArrayIndex + "]" : "") + ": " + s.TypeName;
  if (s.HasIndex) g.Property += " index " + s.IndexValue;
  if (s.ReadKind == 1) g.Property += " read " + s.ReadField;
  if (s.ReadKind == 2) g.Property += " read " + s.ReadMethod;
  if (s.WriteKind == 1) g.Property += " write " + s.WriteField;
  if (s.WriteKind == 2) g.Property += " write " + s.WriteMethod;
  // "stored" before "default": the compilers refuse the other order.
  if (s.HasStored) g.Property += " stored " + s.StoredValue;
  if (s.HasDefault) g.Property += " default " + s.DefaultValue;
  // Marks the array property as the class's default one and comes after a semicolon, as in
  // "property Items[i: Integer]: string read GetItem; default;". It is unrelated to the default
  // value in the line above.
  if (s.DefaultArray) g.Property += "; default";
  g.Property += ";" + nl;

  // The braces turn the whole case statement into a Pascal comment; its inner line uses "//",
  // since braces of one kind do not nest.
  auto caseBlock = [&](const std::string& statement) {
    return "  {Case Index of" + nl + "    " + s.IndexValue + ": begin" + nl + "      //" + statement + nl + "    end;" + nl +
           "  end;}" + nl;
  };
  if (s.ReadKind == 2) {
    // The suggested statement is written as a comment because the field it names need not exist:
    // with method access no field is declared for it.
    g.Bodies += "function " + s.ClassName + "." + readHead + nl + "begin" + nl + "  {Result := " + s.ReadField + ";}" + nl;
    if (s.HasIndex) g.Bodies += caseBlock("Result := " + s.ReadField + ";");
    g.Bodies += "end;" + nl + nl;
  }
  if (s.WriteKind == 2) {
    g.Bodies += "procedure " + s.ClassName + "." + writeHead + nl + "begin" + nl + "  {" + s.WriteField + " := Value;}" + nl;
    if (s.HasIndex) g.Bodies += caseBlock(s.WriteField + " := Value;");
    g.Bodies += "end;" + nl + nl;
  }
  return g;
}

std::vector<TInsertion> PlanInsertions(const TPropertySpec& spec, const TClassLocation& loc) {
  if (spec.Visibility < 0 || spec.Visibility > 4) throw EPropExpertError("The access level is invalid");
  TGeneratedCode g = GenerateProperty(spec);
  const int classStart = loc.Marks[cmClassStart].Pos - 1;
  const int classEnd = loc.Marks[cmClassEnd].Pos - 1;
  // Section boundaries in text order: every section keyword line and the class end.
  std::vector<int> bounds;
  for (int p : loc.SectionLines) bounds.push_back(p - 1);
  bounds.push_back(classEnd);
  std::sort(bounds.begin(), bounds.end());

  std::array<bool, 6> exists{};
  std::array<int, 6> start{};
  std::array<bool, 6> added{};
  for (int k = cmPrivate; k <= cmAutomated; ++k) {
    exists[k] = loc.Has(k);
    start[k] = loc.Marks[k].Pos - 1;
  }
  std::vector<TInsertion> plan;
  auto put = [&](int offset, const std::string& text) {
    if (!text.empty()) plan.push_back({offset, text});
  };
  // A missing section goes before the first later section (in keyword order) the class has
  // where it stands first in the text, else before the class end.
  auto headerPoint = [&](int k) {
    // Takes the smallest start among the later sections. With protected missing, public at 200 and
    // published at 120, the new header goes to 120.
    int best = classEnd;
    for (int j = k + 1; j <= cmAutomated; ++j)
      if (loc.Has(j)) best = std::min(best, start[j]);
    return best;
  };
  auto ensure = [&](int k) {
    if (exists[k]) return;
    start[k] = headerPoint(k);
    exists[k] = added[k] = true;
    put(start[k], kSectionHeaders[k]);
  };
  // The end of a section: the next section keyword after it in the text, or the class end.
  auto sectionEnd = [&](int k) {
    // An added section has no text yet, so its end is its start. Its contents share the header's
    // offset and land behind it because they are put into the plan later.
    if (added[k]) return start[k];
    for (int b : bounds)
      if (b > start[k]) return b;
    return classEnd;
  };
  // Zero means no such line, and an added section has none; a found slot is 1-based, hence the - 1
  // where it is used.
  auto slot = [&](int k, int kind) { return added[k] ? 0 : loc.Slots[k][kind]; };

  // Where the fields and access methods go; the property must come after both, since a
  // property can only name members declared before it.
  int needAfter = -1;
  int needSection = cmPrivate;
  auto after = [&](int at, int section) {
    // On equal offsets the later call wins, so methods planned at the same place as the fields
    // become the section the property has to follow.
    if (at >= needAfter) {
      needAfter = at;
      needSection = section;
    }
  };
  if (!g.Fields.empty()) {
    ensure(cmPrivate);
    // Object Pascal refuses a field after a method or property in the same section, so the fields
    // go ahead of the first method, else the first property, else to the section's end.
    int at = slot(cmPrivate, skMethod) ? slot(cmPrivate, skMethod) - 1
             : slot(cmPrivate, skProperty) ? slot(cmPrivate, skProperty) - 1
                                           : sectionEnd(cmPrivate);
    put(at, g.Fields);
    after(at, cmPrivate);
  }
  if (!g.Methods.empty()) {
    const int k = spec.MethodVisibility == 0 ? cmPrivate : cmProtected;
    ensure(k);
    const int at = slot(k, skProperty) ? slot(k, skProperty) - 1 : sectionEnd(k);
    put(at, g.Methods);
    after(at, k);
  }
  // The property goes at the end of its section; where that lies before a field or method it
  // names (sections out of their usual order, or a private property with protected methods),
  // it goes after the section holding them, under its own section header.
  const int k = spec.Visibility + 1;
  // Worked out before ensure, so that no empty section header is planned when the property has to
  // go elsewhere. Without fields and methods needAfter is -1 and the first branch is taken.
  const int at = exists[k] ? sectionEnd(k) : headerPoint(k);
  if (at >= needAfter) {
    ensure(k);
    put(sectionEnd(k), g.Property);
  } else {
    // Example: published runs from 100 to 150 and private from 150 to the class end at 250. The
    // field goes to 250, which is past 150, so a second published header and the property follow
    // it at 250.
    put(sectionEnd(needSection), kSectionHeaders[k] + g.Property);
  }
  if (!g.Bodies.empty()) put(loc.Marks[cmUnitEnd].Pos - 1, g.Bodies);

  for (const auto& ins : plan) {
    // An offset equal to the class end is allowed, as the text then goes in front of "end;". The
    // one place outside the class is the line "end.", and it has to lie behind the class.
    bool inClass = ins.Offset > classStart && ins.Offset <= classEnd;
    bool atUnitEnd = ins.Offset == loc.Marks[cmUnitEnd].Pos - 1 && ins.Offset > classEnd;
    if (!(inClass || atUnitEnd) || (loc.TextLength >= 0 && ins.Offset > loc.TextLength))
      throw ECodeParseError("Could not place the new code in class " + spec.ClassName);
  }
  // Headers, fields, methods and property often share an offset; a plain sort could put a field
  // ahead of its section header.
  std::stable_sort(plan.begin(), plan.end(), [](const TInsertion& a, const TInsertion& b) { return a.Offset < b.Offset; });
  return plan;
}

// Offsets refer to the original text and have to ascend, since the length copied is the distance
// from the previous one. "abcd" with X at 1, Y at 1 and Z at 3 becomes "aXYbcZd".
std::string ApplyInsertions(const std::string& text, const std::vector<TInsertion>& insertions) {
  std::string out;
  std::size_t at = 0;
  for (const auto& ins : insertions) {
    out.append(text, at, static_cast<std::size_t>(ins.Offset) - at);
    out += ins.Text;
    at = static_cast<std::size_t>(ins.Offset);
  }
  out.append(text, at, std::string::npos);
  return out;
}

void InsertProperty(TCodeParser& parser, const TPropertySpec& spec, const TClassLocation& location) {
  // Planning comes before the writer is requested, so a text without a place raises while the
  // editor is still untouched.
  std::vector<TInsertion> plan = PlanInsertions(spec, location);
  if (!parser.IsBound() || plan.empty()) return;
  TIdeWriter* writer = parser.Editor()->EditorWriter();
  if (!writer) throw ECodeParseError("The editor of " + parser.FileName() + " cannot be written");
  bool ok = true;
  for (const auto& ins : plan) {
    ok = writer->WriterCopyTo(ins.Offset) && writer->WriterInsert(ins.Text.c_str());
    // Stops at the first refusal; the writer is still released before the error is raised.
    if (!ok) break;
  }
  ReleaseRef(writer);  // the edit lands now
  if (!ok) throw ECodeParseError("The editor refused the new code for class " + spec.ClassName);
}
