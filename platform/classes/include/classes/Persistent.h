// TPersistent: objects that can be assigned to one another and written to form streams,
// the class registry that streams and designers create classes from by name, and the
// class layer's exceptions.
#pragma once
#include <classes/ClassInfo.h>
#include <classes/Forward.h>
#include <rtl/Exceptions.h>

#include <initializer_list>
#include <string>

// A component was misused (bad or duplicate name, bad child order...).
RTL_DECLARE_EXCEPTION(EComponentError, Exception)
// A published property does not exist, is of another kind or is read-only.
RTL_DECLARE_EXCEPTION(EPropertyError, Exception)
// A property value that cannot be converted.
RTL_DECLARE_EXCEPTION(EPropertyConvertError, Exception)
// A text form file that does not parse: "<what> on line <n>". It is a read error, so code
// that reads forms catches damaged text and damaged binary streams alike.
RTL_DECLARE_EXCEPTION(EParserError, EReadError)
// A stream that is no form stream at all ("Invalid stream format").
RTL_DECLARE_EXCEPTION(EInvalidImage, EFilerError)

class TPersistent : public TObject {
  DECLARE_CLASS(TPersistent, TObject)
public:
  TPersistent() = default;
  ~TPersistent() override;

  // Copies source into this object. The base asks source to assign itself (AssignTo); when
  // neither knows the other, EConvertError "Cannot assign a <source class> to a <class>"
  // ("nil" for no source).
  virtual void Assign(TPersistent* source);
  // The name the object inspector shows: "Form1.Button1.Font" and the like.
  virtual std::string GetNamePath();
  // The object that owns this one for naming and streaming (the component of a Font, the
  // collection of an item); null by default.
  virtual TPersistent* GetOwner();
  // Adds properties that are not published (binary data, lists) to form streams.
  virtual void DefineProperties(TFiler* filer);
  // Copies this object into dest; the base raises the assign error.
  virtual void AssignTo(TPersistent* dest);

protected:
  [[noreturn]] void AssignError(TPersistent* source);
};

// ---- Class registry -----------------------------------------------------------------------

// Registers a class (and its ancestors up to TPersistent) under its name. Registering the same
// class again does nothing; another class of the same name raises EFilerError "A class named
// %s already exists".
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
// Registers a class under a second name.
void RegisterClassAlias(TClass cls, const std::string& alias);
void UnRegisterClass(TClass cls);
void UnRegisterClasses(std::initializer_list<TClass> classes);
// The registered class of that name (case-insensitive); null when none.
TClass GetClass(const std::string& className);
// As GetClass, but raises EClassNotFound "Class %s not found".
TClass FindClass(const std::string& className);

// Virtual construction: a new instance of cls, owned by owner (components) or added to a
// collection (collection items). EInvalidOperation for abstract classes.
TObject* CreateInstance(TClass cls, void* arg);
TComponent* CreateComponent(TClass cls, TComponent* owner);

// True when the class library accepts name as an identifier: a letter or '_' followed by
// letters, digits and '_'.
bool IsValidIdent(const std::string& name);
