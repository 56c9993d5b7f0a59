// The class locator and property code generator of the property expert: lists the unit's
// classes and types, finds a class declaration with its sections, and writes a new property
// with its fields, access methods and method bodies through one editor writer.
#pragma once
#include <skarbell/CodeParser.h>

#include <array>
#include <string>
#include <vector>

// What the wizard collected about the new property.
struct TPropertySpec {
  std::string ClassName;
  std::string Name;
  std::string TypeName;
  int Visibility = 3;   // 0 private, 1 protected, 2 public, 3 published, 4 automated
  int ReadKind = 1;     // 0 none, 1 data field, 2 method
  int WriteKind = 1;
  std::string ReadField, WriteField, ReadMethod, WriteMethod;
  int MethodVisibility = 0;  // 0 private, 1 protected
  std::string Override;      // "", "virtual", "dynamic" or "override"
  bool ArrayProp = false;
  std::string ArrayIndex;
  bool DefaultArray = false;
  bool HasIndex = false;
  std::string IndexValue;
  bool HasDefault = false;
  std::string DefaultValue;
  bool HasStored = false;
  std::string StoredValue;
  bool SameField = true;
};

// Marks of the location record.
enum TClassMark { cmClassStart, cmPrivate, cmProtected, cmPublic, cmPublished, cmAutomated, cmClassEnd, cmUnitEnd };
// Kinds of the per-section first-line slots.
enum TSlotKind { skField, skMethod, skProperty };

struct TClassLocation {
  struct TMark {
    int Pos = 0;  // 1-based byte position of the line's first character (after its LF)
    int Len = 0;  // the trimmed line's length
  };
  std::array<TMark, 8> Marks{};
  unsigned Found = 0;  // bit k: mark k was found
  // Slots[section 1..5][kind]: 1-based position of the first line of that kind, 0 for none.
  std::array<std::array<int, 3>, 6> Slots{};
  // Every section keyword line of the class, in text order (1-based positions).
  std::vector<int> SectionLines;
  // The text's length in bytes.
  int TextLength = -1;

  bool Has(int mark) const { return (Found >> mark) & 1u; }
};

enum class TUnitTypes { Classes = 0, Enumerated = 1, MethodPointers = 2 };

// The declared names before the first "IMPLEMENTATION" line.
std::vector<std::string> ListUnitTypes(TCodeParser& parser, TUnitTypes what);

// The recognisers, on a trimmed line; the name goes to *name.
bool IsClassDeclaration(const std::string& line, std::string* name);
bool IsEnumDeclaration(const std::string& line, std::string* name);
bool IsMethodPointerDeclaration(const std::string& line, std::string* name);

// Finds the class of spec.ClassName; raises ECodeParseError when its start, its end or the
// unit's end cannot be found.
TClassLocation LocateClass(TCodeParser& parser, const std::string& className);

// The generated texts, each line ended by CR LF.
struct TGeneratedCode {
  std::string Fields, Methods, Property, Bodies;
};
TGeneratedCode GenerateProperty(const TPropertySpec& spec);

// One insertion: a 0-based byte offset and the text put there.
struct TInsertion {
  int Offset = 0;
  std::string Text;
};
// Where every text goes, in ascending offset order (texts at one offset keep their order).
// Raises EPropExpertError for a visibility above 4 and ECodeParseError for a text that has no
// place; in both cases before anything is written.
std::vector<TInsertion> PlanInsertions(const TPropertySpec& spec, const TClassLocation& location);
// Locates nothing: plans from the location and writes through one editor writer.
void InsertProperty(TCodeParser& parser, const TPropertySpec& spec, const TClassLocation& location);
// Applies insertions to a text (what the writer does), for checks and previews.
std::string ApplyInsertions(const std::string& text, const std::vector<TInsertion>& insertions);
