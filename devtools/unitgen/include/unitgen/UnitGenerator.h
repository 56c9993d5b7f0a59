// The component unit generator: rewrites the source unit of a form into the unit of a
// component derived from TPanel. The form class becomes the component class, the form's
// child components are created and set up in code, chosen properties of the children are
// re-published through access methods, a Register procedure puts the component on the
// "Samples" page, and the form's FormCreate handler becomes the constructor. The generator
// works line by line on a copy of the unit, finding its landmarks by keyword.
//
// TGeneratorProject holds what a generator project file (.bwp) keeps: the source file, the
// two names and the published-property rows.
#pragma once
#include <rtl/Types.h>

#include <string>
#include <vector>

class TFormFileReader;
class TClassPropertyTable;
struct TStructureNode;

// One re-published property.
struct TPublishedRow {
  std::string PublishedName;  // <component>_<property>, or the property for the panel's own
  std::string Type;
  std::string Value;
  std::string ComponentName;
  std::string PropertyName;
  Byte Kind = 0;
  friend bool operator==(const TPublishedRow&, const TPublishedRow&) = default;
};

// One row of the property grid of a component.
struct TPropertyRow {
  std::string Name;
  std::string Type;
  std::string Value;
  Byte Kind = 0;
};

// The property grid of a node: one row per property the class file lists for its class (the
// root uses "TPanel"), with the value the form stores for it (empty and kind 0 when none).
std::vector<TPropertyRow> PropertyRowsFor(TClassPropertyTable* table, TStructureNode* node);

// A published row for a property of a component (empty component name: the panel itself).
TPublishedRow MakePublishedRow(const TPropertyRow& row, const std::string& componentName);

class TUnitGenerator {
public:
  explicit TUnitGenerator(TFormFileReader* reader);

  // The unit's lines, as loaded from the form unit.
  std::vector<std::string> SourceLines;
  std::string ComponentName;  // e.g. TMyPanel
  std::string UnitName;       // e.g. MyPanel
  std::vector<TPublishedRow> Published;
  // The generated unit (also what was made so far when Generate raises).
  std::vector<std::string> Result;

  // Builds Result; raises Exception "No 'UNIT' in source" or "Class declaration not
  // properly ended.".
  void Generate();

  // The index of the first line at or after start whose comment-free, upper-cased text holds
  // word as a whole word; -1 when none.
  int FindLine(const std::string& word, int start);
  // The first line of any of the "|"-separated alternatives; which is the 1-based number of
  // the alternative found (unchanged when none is).
  int FindFirstOf(const std::string& alternatives, int start, int& which);
  static std::string LeadingBlanks(const std::string& line);
  // A value as source text: kind 0 lets the type's class decide; 1 as it is, 2 quoted (inner
  // apostrophes doubled), anything else empty.
  std::string ValueText(const std::string& value, const std::string& type, Byte kind) const;

private:
  void Insert(int& cursor, const std::string& line, int* second = nullptr);
  void Walk(TStructureNode* node, bool root, const std::string& parentName);
  int BlockEnd(int line, int depth);
  int SkipRoutine(int heading);
  std::string CommentFree(const std::string& line);
  void FinalPass();

  TFormFileReader* reader_;
  TClassPropertyTable* table_;
  int ctorCursor_ = 0;
  int wndCursor_ = 0;
  int commentState_ = 0;  // 0 none, 1 inside { }, 2 inside (* *)
};

struct TGeneratorProject {
  std::string FileName;
  std::string UnitName;
  std::string ComponentName;
  std::vector<TPublishedRow> Rows;

  // Writes the sections "General" and "Published Properties" of the project file (rows
  // without a published name are left out and the others numbered from 00).
  void Save(const std::string& path) const;
  // Reads them back; rows stop at the first missing or empty key.
  void Load(const std::string& path);
};
