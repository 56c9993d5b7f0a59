// The design interface that packages register with: the component palette, property editors
// and component editors, and the form designer they work through.
//
// A package's Register calls, for example:
//
//   RegisterComponents("Samples", {TEyes::StaticClass()});
//   RegisterComponentEditor<TEyesEditor>(TEyes::StaticClass());
//   RegisterPropertyEditor<TIniProperty>(StringsClassTypeInfo(), TFerrant::StaticClass(), "Items");
//
// Registrations made while a package registers belong to that package and are withdrawn when
// it is unloaded (ide/Packages.h).
#pragma once
#include <classes/SetOf.h>
#include <classes/TypInfo.h>
#include <rtl/Exceptions.h>
#include <rtl/Object.h>
#include <rtl/Types.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class TPersistent;
class TComponent;
class TStrings;
class TFormDesigner;
class TPropertyEditor;
class TComponentEditor;
struct HINSTANCE__;

// ---- Property editors -----------------------------------------------------------------------

enum TPropertyAttribute {
  paValueList, paSubProperties, paDialog, paMultiSelect, paAutoUpdate, paSortList, paReadOnly,
  paRevertable
};
using TPropertyAttributes = SetOf<TPropertyAttribute>;

using TGetStrProc = std::function<void(const std::string& value)>;
// Receives each editor; the receiver owns it.
using TGetPropEditProc = std::function<void(TPropertyEditor* editor)>;

// Makes an editor for propCount selected instances (the virtual constructor of an editor class).
using TPropertyEditorClass = TPropertyEditor* (*)(TFormDesigner* designer, int propCount);
template <class E>
TPropertyEditor* NewPropertyEditor(TFormDesigner* designer, int propCount) {
  return new E(designer, propCount);
}

// Edits one published property of one or more selected instances (all of which have it).
class TPropertyEditor : public TObject {
public:
  TPropertyEditor(TFormDesigner* designer, int propCount);
  ~TPropertyEditor() override;

  virtual void Activate();
  // True when every selected instance has the same value (the first one's value is shown
  // otherwise only when this is true).
  virtual bool AllEqual();
  // Opens the editor's dialog; the base does nothing.
  virtual void Edit();
  virtual TPropertyAttributes GetAttributes();
  // The edited instance at index (0-based).
  TPersistent* GetComponent(int index) const;
  virtual int GetEditLimit();
  virtual std::string GetName();
  // The editors of the sub-properties (for paSubProperties).
  virtual void GetProperties(const TGetPropEditProc& proc);
  PTypeInfo GetPropType() const;
  PPropInfo GetPropInfo() const;
  virtual std::string GetValue();
  virtual void GetValues(const TGetStrProc& proc);
  virtual void Initialize();
  // Sets the value from its text in every selected instance.
  virtual void SetValue(const std::string& value);
  // Puts the value back to the default (ordinal properties with one).
  void Revert();
  virtual bool ValueAvailable();
  TFormDesigner* GetDesigner() const { return designer_; }
  int GetPropCount() const { return static_cast<int>(props_.size()); }
  // Tells the designer that the form changed.
  void Modified();

  // The value list as GetValues gives it, sorted when the attributes ask for it.
  std::vector<std::string> ValueList();

  // Filled by the inspector before the editor is used.
  void SetPropEntry(int index, TPersistent* instance, PPropInfo propInfo);

protected:
  Int64 GetOrdValue() const { return GetOrdValueAt(0); }
  Int64 GetOrdValueAt(int index) const;
  void SetOrdValue(Int64 value);
  std::string GetStrValue() const { return GetStrValueAt(0); }
  std::string GetStrValueAt(int index) const;
  void SetStrValue(const std::string& value);
  Extended GetFloatValue() const { return GetFloatValueAt(0); }
  Extended GetFloatValueAt(int index) const;
  void SetFloatValue(Extended value);
  TMethod GetMethodValue() const { return GetMethodValueAt(0); }
  TMethod GetMethodValueAt(int index) const;
  void SetMethodValue(const TMethod& value);
  TObject* GetObjectValueAt(int index) const;
  void SetObjectValue(TObject* value);

private:
  struct Entry {
    TPersistent* Instance = nullptr;
    PPropInfo PropInfo = nullptr;
  };
  TFormDesigner* designer_;
  std::vector<Entry> props_;
};

// Ordinal values shown in decimal.
class TOrdinalProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
};

class TIntegerProperty : public TOrdinalProperty {
public:
  using TOrdinalProperty::TOrdinalProperty;
  std::string GetValue() override;
  // Decimal (or "$" hexadecimal) text within the type's range; else EPropertyError.
  void SetValue(const std::string& value) override;
};

class TCharProperty : public TOrdinalProperty {
public:
  using TOrdinalProperty::TOrdinalProperty;
  std::string GetValue() override;
  void SetValue(const std::string& value) override;
};

// An enumeration (Boolean too): its identifiers as a value list.
class TEnumProperty : public TOrdinalProperty {
public:
  using TOrdinalProperty::TOrdinalProperty;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& proc) override;
  // An identifier of the type (case-insensitive); else "Invalid property value".
  void SetValue(const std::string& value) override;
};

// An integer type with identifiers (TColor, TCursor): identifiers or numbers.
class TIdentIntegerProperty : public TIntegerProperty {
public:
  using TIntegerProperty::TIntegerProperty;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& proc) override;
  void SetValue(const std::string& value) override;
};

class TFloatProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& value) override;
};

class TStringProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
  int GetEditLimit() override;
  std::string GetValue() override;
  void SetValue(const std::string& value) override;
};

// A set: its value as "[a,b]", its elements as Boolean sub-properties.
class TSetProperty : public TOrdinalProperty {
public:
  using TOrdinalProperty::TOrdinalProperty;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& value) override;
  void GetProperties(const TGetPropEditProc& proc) override;
};

// An object property: shows "(ClassName)", its published properties as sub-properties.
class TClassProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  void GetProperties(const TGetPropEditProc& proc) override;
  std::string GetValue() override;
};

// A string list (TStrings and descendants): shows "(TStrings)"; its dialog is the string-list
// editor (ide/StringListDialog.h), whose lines go to every selected instance.
class TStringListProperty : public TClassProperty {
public:
  using TClassProperty::TClassProperty;
  TPropertyAttributes GetAttributes() override;
  void Edit() override;
  // Gives every selected instance these lines.
  void SetLines(TStrings* lines);
};

// A font: its published properties as sub-properties and the font dialog, whose choice goes
// to every selected instance.
class TFontProperty : public TClassProperty {
public:
  using TClassProperty::TClassProperty;
  TPropertyAttributes GetAttributes() override;
  void Edit() override;
};

// A reference to another component, chosen by name among the components of the form under
// design that are of the property's class.
class TComponentProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  int GetEditLimit() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& proc) override;
  // "" clears the reference; an unknown name raises EPropertyError "Invalid property value".
  void SetValue(const std::string& value) override;
};

// An event: the name of its handler, the designed form's published method or a handler named
// on the form (any identifier; TFormDesigner::CreateMethod). The value list holds the names
// the form has for events of the same type.
class TMethodProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  bool AllEqual() override;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& proc) override;
  void SetValue(const std::string& value) override;
};

// The component's name (only one component at a time).
class TComponentNameProperty : public TStringProperty {
public:
  using TStringProperty::TStringProperty;
  TPropertyAttributes GetAttributes() override;
};

// ---- Component editors ----------------------------------------------------------------------

using TComponentEditorClass = TComponentEditor* (*)(TComponent* component, TFormDesigner* designer);
template <class E>
TComponentEditor* NewComponentEditor(TComponent* component, TFormDesigner* designer) {
  return new E(component, designer);
}

class TComponentEditor : public TObject {
public:
  TComponentEditor(TComponent* component, TFormDesigner* designer);
  ~TComponentEditor() override;
  // The double-click action: the base executes verb 0 when there is one.
  virtual void Edit();
  virtual void ExecuteVerb(int index);
  virtual std::string GetVerb(int index);
  virtual int GetVerbCount();
  virtual void Copy();
  TComponent* GetComponent() const { return component_; }
  TFormDesigner* GetDesigner() const { return designer_; }

private:
  TComponent* component_;
  TFormDesigner* designer_;
};

// The editor of components without one of their own: a double click opens the handler of the
// component's most likely event (OnCreate, OnChange, OnClick, else the first event).
class TDefaultEditor : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  void Edit() override;
};

// ---- Registration ---------------------------------------------------------------------------

RTL_DECLARE_EXCEPTION(EDesignError, Exception)

// Puts the classes on a palette page (pages keep the order of their first registration, the
// classes on a page the order of theirs) and registers them with the class registry.
void RegisterComponents(const std::string& page, std::initializer_list<TClass> classes);
void RegisterComponents(const std::string& page, const std::vector<TClass>& classes);
// The editor of components of the class and its descendants; the most derived class wins.
void RegisterComponentEditor(TClass componentClass, TComponentEditorClass editorClass);
template <class E>
void RegisterComponentEditor(TClass componentClass) {
  RegisterComponentEditor(componentClass, &NewComponentEditor<E>);
}
// The editor of properties of propertyType (for class types: of that class or a descendant)
// of components of componentClass and its descendants (null: every class) named propertyName
// ("" : every name). The most specific registration wins: a named one before an unnamed one,
// then the most derived component class, then the nearest property class; among equals the
// later registration.
void RegisterPropertyEditor(PTypeInfo propertyType, TClass componentClass, const std::string& propertyName,
                            TPropertyEditorClass editorClass);
template <class E>
void RegisterPropertyEditor(PTypeInfo propertyType, TClass componentClass, const std::string& propertyName) {
  RegisterPropertyEditor(propertyType, componentClass, propertyName, &NewPropertyEditor<E>);
}
// Registers classes with the class registry on behalf of the registering package.
void RegisterDesignClasses(std::initializer_list<TClass> classes);

// ---- What the registrations give ------------------------------------------------------------

struct TPaletteEntry {
  TClass ComponentClass = nullptr;
  std::string Page;
  std::string Package;               // "" when registered outside a package
  HINSTANCE__* Module = nullptr;     // the module whose resources hold the bitmap
  bool HasBitmap = false;            // a bitmap resource named after the class in capitals
  int BitmapWidth = 0, BitmapHeight = 0;
};
// The palette pages in order.
std::vector<std::string> PalettePages();
// The entries of one page in order (every page for an empty name).
std::vector<TPaletteEntry> PaletteEntries(const std::string& page = "");

// The editor for component: the registration of its class or its nearest registered ancestor,
// else a TDefaultEditor. The caller owns it.
std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* component, TFormDesigner* designer);
// The editor class for a property of componentClass; never null (kind defaults).
TPropertyEditorClass GetEditorClass(PPropInfo propInfo, TClass componentClass);
// The editors of the published properties of the kinds that all of components share (by name
// and type), in the class library's property-list order. With several components only the
// editors that allow multi-selection are given. The proc owns each editor.
void GetComponentProperties(const std::vector<TPersistent*>& components, TTypeKinds kinds,
                            TFormDesigner* designer, const TGetPropEditProc& proc);
std::vector<std::unique_ptr<TPropertyEditor>> ComponentProperties(const std::vector<TPersistent*>& components,
                                                                  TFormDesigner* designer,
                                                                  TTypeKinds kinds = tkProperties);
// The C++-independent name of an editor object ("TEnumProperty", or the class's own name).
std::string EditorClassName(const TObject* editor);

namespace ide::detail {
// The package on whose behalf registrations are made (set by the package loader).
struct RegistrationScope {
  RegistrationScope(const std::string& package, HINSTANCE__* module);
  ~RegistrationScope();
};
// Withdraws everything a package registered.
void UnregisterPackage(const std::string& package);
// Frees the components whose class lives in module (a library about to be unloaded): those on
// the forms under design and those the application owns. Returns how many went.
int FreeComponentsOfModule(const void* module);
}  // namespace ide::detail
