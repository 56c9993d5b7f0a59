// The input side of the component generator: the reader of binary form files, which turns a
// form into a tree of component nodes with their stored property values, and the class
// property table, which says for each component class which properties the generator offers
// and of which type each is.
//
// The tree: the root node "Dialog" carries the form's own data; a component node's text is
// "<class>:<name>"; a string-list property gives a child node "TStrings:<property>"; a
// collection gives a child node "Sections" with one "Sections" node per item.
#pragma once
#include <rtl/Types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TStrings;

// The kind of a stored property value.
enum : Byte { vkAbsent = 0, vkPlain = 1, vkText = 2, vkCollection = 4, vkStringList = 5 };

// The data of one node of the structure tree.
class ObjectData {
public:
  static constexpr std::size_t kMaxName = 64;
  ObjectData(const std::string& name, const std::string& className, bool isComponent);

  const std::string& GetName() const { return name_; }
  void SetName(const std::string& value) { name_ = value.substr(0, kMaxName); }
  const std::string& GetClassName() const { return className_; }
  void SetClassName(const std::string& value) { className_ = value.substr(0, kMaxName); }
  bool IsComponent() const { return isComponent_; }

  // The stored properties ("name=value" entries; the items of a string list as they are),
  // each with its value kind. Empty until the first one is stored.
  bool HasProperties() const { return !entries_.empty(); }
  int Count() const { return int(entries_.size()); }
  const std::string& Entry(int index) const { return entries_.at(std::size_t(index)); }
  Byte Kind(int index) const { return kinds_.at(std::size_t(index)); }
  void Add(const std::string& entry, Byte kind);
  // The text before the first "=" of entry i; empty without one or past the end.
  std::string NamePart(int index) const;
  // The text after the first "=" of entry i.
  std::string ValuePart(int index) const;
  // The first entry whose name part equals name (exactly); -1 when none.
  int IndexOfName(const std::string& name) const;

private:
  std::string name_;
  std::string className_;
  bool isComponent_;
  std::vector<std::string> entries_;
  std::vector<Byte> kinds_;
};

struct TStructureNode {
  std::string Text;
  std::unique_ptr<ObjectData> Data;
  TStructureNode* Parent = nullptr;
  std::vector<std::unique_ptr<TStructureNode>> Children;

  TStructureNode* AddChild(const std::string& text, std::unique_ptr<ObjectData> data);
};

// The class property table (TpropertyMasterList) and the string-type list, read on demand
// from the class file: an ini file with a section per class (property=type) and the section
// "StringTypes" (type=code word).
class TClassPropertyTable {
public:
  TClassPropertyTable() = default;
  explicit TClassPropertyTable(const std::string& classFile) : classFile_(classFile) {}

  const std::string& GetClassFile() const { return classFile_; }
  void SetClassFile(const std::string& value) { classFile_ = value; }
  // Reads the class file's path from key ClassFile_D2 of section "Main" of brathset.ini (in
  // the Windows folder); when it is empty, programFolder + "class.cls" is taken and written
  // back.
  void LoadClassFileSetting(const std::string& programFolder);

  bool IsLoaded(const std::string& className) const { return classes_.count(className) != 0; }
  // Reads the class's section once (an empty list when there is none); the first load also
  // reads the section "StringTypes".
  void EnsureClassLoaded(const std::string& className);
  int PropertyCount(const std::string& className) const;
  // The class's entries in file order: property name and type name.
  const std::vector<std::pair<std::string, std::string>>& Entries(const std::string& className) const;
  // Clears both columns and fills them with the class's property names and types.
  void FillPropertyColumns(const std::string& className, TStrings* names, TStrings* types) const;
  // 2 for quoted text ("s..."), 3 ("x..."), 4 ("a..."), else 1.
  int TypeClass(const std::string& typeName) const;

private:
  std::string classFile_;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> classes_;
  std::vector<std::pair<std::string, std::string>> stringTypes_;
  bool stringTypesLoaded_ = false;
};

class TFormFileReader {
public:
  explicit TFormFileReader(TClassPropertyTable* table) : table_(table) {}

  // The form file that belongs to a form unit or form file: the path with its file name cut
  // before the name's first "." and ".dfm" appended.
  static std::string FormFileName(const std::string& path);

  // Reads the form file that belongs to path and rebuilds the tree. A missing or unreadable
  // file raises EInOutError and leaves the tree as it was; a file without form data or cut
  // short raises EReadError and leaves no tree.
  void ReadFormFile(const std::string& path);

  TStructureNode* GetRoot() const { return root_.get(); }
  const std::string& GetFormClassName() const { return formClass_; }
  const std::string& GetFormName() const { return formName_; }
  TClassPropertyTable* GetTable() const { return table_; }
  // Replaces the root (the generator's window renames it).
  void ClearTree() { root_.reset(); }

  // Receives the messages the reader shows the user (unknown value codes); by default they
  // are collected in Messages.
  std::function<void(const std::string&)> OnMessage;
  std::vector<std::string> Messages;

private:
  TClassPropertyTable* table_;
  std::unique_ptr<TStructureNode> root_;
  std::string formClass_;
  std::string formName_;
};
