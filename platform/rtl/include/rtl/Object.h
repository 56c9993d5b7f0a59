// TObject: the root of every class-library object, and TClassInfo, the class metadata that a
// TClass points at. Lists hold TObject pointers (a string list's Objects, a thread's owner);
// the class layer (classes/Persistent.h) fills in the rest of the metadata: published
// properties and methods, and registration by name.
//
// Every class that declares itself with DECLARE_CLASS (classes/ClassInfo.h) has one static
// TClassInfo: its name, its parent, a virtual constructor and, on demand, its published
// members. Classes that do not declare themselves report the nearest declared ancestor from
// ClassType() and their own C++ name from ClassName().
#pragma once
#include <string>
#include <typeinfo>

class TObject;
class TClassInfo;
using TClass = const TClassInfo*;

class TClassInfo {
public:
  // Creates an instance: arg is the owner (TComponent*) for components, the collection for
  // collection items, ignored otherwise. Null for abstract classes.
  using Factory = TObject* (*)(void* arg);

  // The parent's metadata is made first, so that it is destroyed after this class's (when the
  // library that defines them is unloaded, or at the end of the process): the tables the class
  // layer builds for a class point into its ancestors' tables.
  TClassInfo(const char* name, TClass (*parent)(), const std::type_info& type, Factory create,
             void (*publish)()) noexcept
      : name_(name), parent_(parent), type_(&type), create_(create), publish_(publish) {
    if (parent_) parent_();
  }
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;
  // Frees the metadata the class layer attached.
  ~TClassInfo();

  std::string ClassName() const { return name_; }
  const char* Name() const noexcept { return name_; }
  TClass ClassParent() const noexcept { return parent_ ? parent_() : nullptr; }
  // True for this class and every class derived from it.
  bool InheritsFrom(TClass ancestor) const noexcept;
  const std::type_info& TypeId() const noexcept { return *type_; }
  Factory GetFactory() const noexcept { return create_; }
  void (*GetPublisher() const noexcept)() { return publish_; }

  // Metadata that the class layer attaches (opaque here), with the function that frees it when
  // the class goes away.
  void* Tables() const noexcept { return tables_; }
  void SetTables(void* tables, void (*release)(void*)) const noexcept {
    tables_ = tables;
    releaseTables_ = release;
  }

private:
  const char* name_;
  TClass (*parent_)();
  const std::type_info* type_;
  Factory create_;
  void (*publish_)();
  mutable void* tables_ = nullptr;
  mutable void (*releaseTables_)(void*) = nullptr;
};

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject();

  // The class's name as the class library spells it ("TStringList").
  virtual std::string ClassName() const;
  // The metadata of the object's class (of its nearest declared ancestor when the class did
  // not declare itself).
  virtual TClass ClassType() const noexcept;
  static TClass StaticClass() noexcept;
  TClass ClassParent() const noexcept { return ClassType()->ClassParent(); }
  bool InheritsFrom(TClass ancestor) const noexcept { return ClassType()->InheritsFrom(ancestor); }
};
