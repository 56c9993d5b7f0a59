// TPersistent, the class registry and virtual construction.
#include <classes/Component.h>
#include <classes/Persistent.h>
#include <classes/Published.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>

#include <map>
#include <mutex>

EComponentError::~EComponentError() = default;
EPropertyError::~EPropertyError() = default;
EPropertyConvertError::~EPropertyConvertError() = default;
EParserError::~EParserError() = default;
EInvalidImage::~EInvalidImage() = default;

IMPLEMENT_CLASS(TPersistent) {}

TPersistent::~TPersistent() = default;

// Copying is decided by the source: it is asked to write itself into this object through AssignTo.
// When a class handles neither side, the default AssignTo ends in AssignError, so an unsupported
// pair raises EConvertError instead of being ignored.
void TPersistent::Assign(TPersistent* source) {
  if (source) {
    source->AssignTo(this);
    return;
  }
  // A null source is an error too, and is named "nil" in the message.
  AssignError(nullptr);
}

// Called on the destination with this as the source, so the message names both classes in the
// right order.
void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  std::string sourceName = source ? source->ClassName() : "nil";
  throw EConvertError(Format("Cannot assign a %s to a %s", {sourceName, ClassName()}));
}

void TPersistent::DefineProperties(TFiler*) {}

TPersistent* TPersistent::GetOwner() { return nullptr; }

// Builds a dotted path by recursing through the owners. With an owner whose path is "Form1", an
// object of class TFont gives "Form1.TFont"; an empty owner path leaves just the class name.
std::string TPersistent::GetNamePath() {
  std::string s = ClassName();
  if (TPersistent* owner = GetOwner()) {
    std::string ownerPath = owner->GetNamePath();
    if (!ownerPath.empty()) s = ownerPath + "." + s;
  }
  return s;
}

// ---- Class registry -----------------------------------------------------------------------

namespace {
// The map may be touched only while the mutex is held; RegisterOne takes no lock itself and relies
// on its caller for that.
struct Registry {
  std::mutex mutex;
  std::map<std::string, TClass> byName;  // upper-case name
};
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}
std::string Key(const std::string& name) { return UpperCase(name); }

void RegisterOne(Registry& r, TClass cls, const std::string& name) {
  // emplace keeps an existing entry, so registering the same class again under a name is harmless,
  // while a different class under that name raises EFilerError.
  auto [it, inserted] = r.byName.emplace(Key(name), cls);
  if (!inserted && it->second != cls) throw EFilerError(Format("A class named %s already exists", {name}));
}
}  // namespace

void RegisterClass(TClass cls) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Ancestors are registered as well, up to but not including TPersistent. A name conflict higher
  // up throws after the classes below it have already been entered, and those stay registered.
  for (TClass c = cls; c && c != TPersistent::StaticClass(); c = c->ClassParent()) {
    auto it = r.byName.find(Key(c->ClassName()));
    if (it != r.byName.end() && it->second == c) continue;
    RegisterOne(r, c, c->ClassName());
  }
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}

// Adds just the alias: neither the class's own name nor its ancestors are registered.
void RegisterClassAlias(TClass cls, const std::string& alias) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  RegisterOne(r, cls, alias);
}

void UnRegisterClass(TClass cls) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Compares the class, not the name, so aliases go as well. Ancestors that RegisterClass entered
  // along with it remain.
  for (auto it = r.byName.begin(); it != r.byName.end();)
    it = it->second == cls ? r.byName.erase(it) : std::next(it);
}

void UnRegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) UnRegisterClass(c);
}

// Ignores case and returns null for an unknown name; FindClass is the variant that throws.
TClass GetClass(const std::string& className) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(Key(className));
  return it == r.byName.end() ? nullptr : it->second;
}

TClass FindClass(const std::string& className) {
  TClass c = GetClass(className);
  if (!c) throw EClassNotFound(Format("Class %s not found", {className}));
  return c;
}

TObject* CreateInstance(TClass cls, void* arg) {
  auto create = cls->GetFactory();
  // A class without a factory counts as abstract.
  if (!create) throw EInvalidOperation(Format("Cannot create an instance of the abstract class %s", {cls->ClassName()}));
  return create(arg);
}

TComponent* CreateComponent(TClass cls, TComponent* owner) {
  // Checked before construction because the static_cast below and the meaning of the factory's
  // argument, here the owner, hold only for component classes.
  if (!cls->InheritsFrom(TComponent::StaticClass()))
    throw EInvalidCast(Format("%s is not a component class", {cls->ClassName()}));
  return static_cast<TComponent*>(CreateInstance(cls, owner));
}

// Accepts ASCII letters, digits and '_', with no digit in front: "Table1" passes, while "1Table",
// "Form1.Table1" and an empty name fail.
bool IsValidIdent(const std::string& name) {
  if (name.empty()) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(name[0])) return false;
  for (char c : name)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}
