// The design registrations (palette, component editors, property editors, classes) and the
// choice of an editor for a component or a property.
#include <ide/Designer.h>
#include <ide/DsgnIntf.h>

#include <classes/Component.h>
#include <classes/Idents.h>
#include <classes/Persistent.h>
#include <gdi/Graphics.h>
#include <rtl/Resources.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <cstring>
#include <cxxabi.h>
#include <vector>
#include <cstdlib>

// Keeps the process-wide tables of what design packages register and answers from them which
// editor serves a component or a property. Registration calls append entries stamped with the
// package and module of the scope open at that moment, so a package's entries can be withdrawn
// together by its name. Lookups walk class ancestry and prefer the more specific entry, then the
// newer one; properties that no entry matches get a built-in editor chosen by type kind. Building
// the editors for a selection runs that choice for each selected component and keeps only the
// properties on which they agree.
EDesignError::~EDesignError() = default;

namespace {

struct ComponentEditorReg {
  TClass ComponentClass;
  TComponentEditorClass EditorClass;
  std::string Package;
};

// A null ComponentClass matches a property of whatever class, and an empty PropertyName matches
// whatever name. PropertyType is compared by pointer first, so two type infos that merely look
// alike are different types here.
struct PropertyEditorReg {
  PTypeInfo PropertyType;
  TClass ComponentClass;
  std::string PropertyName;
  TPropertyEditorClass EditorClass;
  std::string Package;
};

struct ClassReg {
  TClass Class;
  std::string Package;
};

// The order within the vectors carries meaning: Pages is the order in which the palette is listed,
// and among equally specific editor entries the later one wins.
struct Registrations {
  std::vector<std::string> Pages;
  std::vector<TPaletteEntry> Palette;
  std::vector<ComponentEditorReg> ComponentEditors;
  std::vector<PropertyEditorReg> PropertyEditors;
  std::vector<ClassReg> Classes;
  // Empty outside a registration scope. Entries made then carry no package name and stay for the
  // life of the process.
  std::string ScopePackage;
  HINSTANCE__* ScopeModule = nullptr;
};

Registrations& Regs() {
  static Registrations* r = new Registrations;  // lives as long as the process
  return *r;
}

// Counts the class itself, so a root class gives 1 and its child 2. That leaves 0 free to mean "no
// class given" when property editors are ranked.
int ClassDepth(TClass cls) {
  int depth = 0;
  for (TClass c = cls; c; c = c->ClassParent()) ++depth;
  return depth;
}

// Steps from cls up to ancestor; -1 when ancestor is not one.
int ClassDistance(TClass cls, TClass ancestor) {
  // The class itself is at distance 0, its parent at 1, and so on up.
  int d = 0;
  for (TClass c = cls; c; c = c->ClassParent(), ++d)
    if (c == ancestor) return d;
  return -1;
}

// Width and height of a bitmap resource (a DIB: BITMAPINFOHEADER or BITMAPCOREHEADER first).
bool BitmapSize(HINSTANCE__* module, const std::string& name, int* width, int* height) {
  // Width and height are written only when true is returned; on false the caller's values stay as
  // they were.
  if (!module) return false;
  HRSRC res = FindResource(module, TResName(name), TResName(RT_BITMAP));
  if (!res) return false;
  DWORD size = SizeofResource(module, res);
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, res)));
  // 12 bytes is the whole of the smaller header, so the reads of that branch stay inside the
  // resource. The larger header has its own size check further down.
  if (!data || size < 12) return false;
  std::uint32_t headerSize;
  std::memcpy(&headerSize, data, 4);
  // The core header holds 16-bit unsigned sizes at offsets 4 and 6; the info header holds 32-bit
  // signed ones at 4 and 8. The fields are copied with memcpy, so the resource data needs no
  // particular alignment.
  if (headerSize == 12) {
    std::uint16_t w, h;
    std::memcpy(&w, data + 4, 2);
    std::memcpy(&h, data + 6, 2);
    *width = w;
    *height = h;
    return true;
  }
  if (headerSize < 40 || size < 40) return false;
  // The height is signed because a DIB stored top row first has a negative one: -24 is reported as
  // 24.
  std::int32_t w, h;
  std::memcpy(&w, data + 4, 4);
  std::memcpy(&h, data + 8, 4);
  *width = w;
  *height = h < 0 ? -h : h;
  return true;
}

// Registering a class registers its parents too: each one that was not known before is the
// package's to withdraw again, or a parent living in the unloaded library stays registered.
void AddClass(TClass cls) {
  auto& r = Regs();
  // Gathered before RegisterClass runs: afterwards the lookup would find the new classes too, and
  // nothing would be recorded for the package to withdraw.
  std::vector<TClass> added;
  for (TClass c = cls; c && c != TPersistent::StaticClass(); c = c->ClassParent())
    if (GetClass(c->ClassName()) != c) added.push_back(c);
  RegisterClass(cls);
  for (TClass c : added) r.Classes.push_back({c, r.ScopePackage});
}

}  // namespace

namespace ide::detail {

// Entries registered while this object lives belong to the package. Scopes don't nest: the end of
// an inner one clears the name and module instead of bringing back the outer ones.
RegistrationScope::RegistrationScope(const std::string& package, HINSTANCE__* module) {
  Regs().ScopePackage = package;
  Regs().ScopeModule = module;
}

RegistrationScope::~RegistrationScope() {
  Regs().ScopePackage.clear();
  Regs().ScopeModule = nullptr;
}

void UnregisterPackage(const std::string& package) {
  // An empty name would match the entries made outside a scope, so it withdraws nothing.
  if (package.empty()) return;
  auto& r = Regs();
  auto byPackage = [&](const auto& e) { return e.Package == package; };
  std::erase_if(r.Palette, byPackage);
  std::erase_if(r.ComponentEditors, byPackage);
  std::erase_if(r.PropertyEditors, byPackage);
  // The classes are unregistered before their records are erased, as the records are the only list
  // of what this package added.
  for (const ClassReg& c : r.Classes)
    if (c.Package == package) UnRegisterClass(c.Class);
  std::erase_if(r.Classes, byPackage);
  // A page left without components goes too.
  std::erase_if(r.Pages, [&](const std::string& page) {
    return std::none_of(r.Palette.begin(), r.Palette.end(), [&](const TPaletteEntry& e) { return e.Page == page; });
  });
}

}  // namespace ide::detail

// ---- Registration ---------------------------------------------------------------------------

void RegisterComponents(const std::string& page, std::initializer_list<TClass> classes) {
  RegisterComponents(page, std::vector<TClass>(classes));
}

// An unsuitable class raises an error partway through the list; the classes ahead of it stay
// registered.
void RegisterComponents(const std::string& page, const std::vector<TClass>& classes) {
  auto& r = Regs();
  for (TClass cls : classes) {
    if (!cls || !cls->InheritsFrom(TComponent::StaticClass()))
      throw EDesignError("Only components can be put on the component palette");
    // Done before the palette check, so the class is registered for lookup even when its palette
    // entry already exists. That entry keeps its first page and package.
    AddClass(cls);
    auto it = std::find_if(r.Palette.begin(), r.Palette.end(),
                           [&](const TPaletteEntry& e) { return e.ComponentClass == cls; });
    if (it != r.Palette.end()) continue;  // registered once already
    // A page is added only once a component is about to go on it, so a repeated registration under
    // another page name leaves no empty page.
    if (std::find(r.Pages.begin(), r.Pages.end(), page) == r.Pages.end()) r.Pages.push_back(page);
    TPaletteEntry e;
    e.ComponentClass = cls;
    e.Page = page;
    e.Package = r.ScopePackage;
    e.Module = r.ScopeModule;
    // The palette bitmap is looked up under the class name in capitals, in the module of the
    // scope. Without a module there is no bitmap.
    e.HasBitmap = BitmapSize(e.Module, UpperCase(cls->ClassName()), &e.BitmapWidth, &e.BitmapHeight);
    r.Palette.push_back(e);
  }
}

void RegisterComponentEditor(TClass componentClass, TComponentEditorClass editorClass) {
  if (!componentClass || !editorClass) throw EDesignError("Invalid component editor registration");
  Regs().ComponentEditors.push_back({componentClass, editorClass, Regs().ScopePackage});
}

void RegisterPropertyEditor(PTypeInfo propertyType, TClass componentClass, const std::string& propertyName,
                            TPropertyEditorClass editorClass) {
  if (!propertyType || !editorClass) throw EDesignError("Invalid property editor registration");
  Regs().PropertyEditors.push_back({propertyType, componentClass, propertyName, editorClass, Regs().ScopePackage});
}

void RegisterDesignClasses(std::initializer_list<TClass> classes) {
  for (TClass cls : classes) AddClass(cls);
}

std::vector<std::string> PalettePages() { return Regs().Pages; }

std::vector<TPaletteEntry> PaletteEntries(const std::string& page) {
  std::vector<TPaletteEntry> out;
  // An empty page name asks for the whole palette, grouped by page in page order and, within a
  // page, in order of registration.
  if (page.empty()) {
    for (const std::string& p : Regs().Pages)
      for (const TPaletteEntry& e : Regs().Palette)
        if (e.Page == p) out.push_back(e);
    return out;
  }
  for (const TPaletteEntry& e : Regs().Palette)
    if (e.Page == page) out.push_back(e);
  return out;
}

// ---- Choosing editors -----------------------------------------------------------------------

std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* component, TFormDesigner* designer) {
  if (!component) return nullptr;
  // The nearest class with an entry decides, so an editor for a parent serves its descendants
  // until one of them has its own. Within one class the list is read from the back: the newest
  // entry wins, and withdrawing it brings the earlier one back.
  for (TClass c = component->ClassType(); c; c = c->ClassParent()) {
    const auto& list = Regs().ComponentEditors;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (it->ComponentClass == c) return std::unique_ptr<TComponentEditor>(it->EditorClass(component, designer));
  }
  return std::make_unique<TDefaultEditor>(component, designer);
}

TPropertyEditorClass GetEditorClass(PPropInfo propInfo, TClass componentClass) {
  PTypeInfo type = propInfo->PropType;
  const PropertyEditorReg* best = nullptr;
  int bestNamed = 0, bestDepth = 0, bestDistance = 0;
  // Entries that don't fit are skipped; the rest are ranked by a named property first, then by the
  // depth of the component class, then by the closeness of the property type.
  for (const PropertyEditorReg& r : Regs().PropertyEditors) {
    int distance = 0;
    if (r.PropertyType != type) {
      if (r.PropertyType->Kind != tkClass || type->Kind != tkClass || !type->ClassType || !r.PropertyType->ClassType)
        continue;
      // An entry for a class type also serves properties whose type descends from it. Other kinds
      // need the very same type info.
      distance = ClassDistance(type->ClassType, r.PropertyType->ClassType);
      if (distance < 0) continue;
    }
    if (r.ComponentClass && !(componentClass && componentClass->InheritsFrom(r.ComponentClass))) continue;
    if (!r.PropertyName.empty() && !SameText(r.PropertyName, propInfo->Name)) continue;
    int named = r.PropertyName.empty() ? 0 : 1;
    int depth = r.ComponentClass ? ClassDepth(r.ComponentClass) : 0;
    // An entry naming the property (named 1, depth 0) beats an unnamed one for a class at depth 4.
    // With name and depth equal, a type distance of 1 holds against a later 2, while a later 1
    // replaces it, because <= gives ties to the newer entry.
    bool better = !best || named > bestNamed || (named == bestNamed && depth > bestDepth) ||
                  (named == bestNamed && depth == bestDepth && distance <= bestDistance);
    if (better) {
      best = &r;
      bestNamed = named;
      bestDepth = depth;
      bestDistance = distance;
    }
  }
  if (best) return best->EditorClass;
  switch (type->Kind) {
    case tkInteger:
      // Integer types with registered identifiers get the editor that knows those names.
      if (FindIntToIdent(type)) return &NewPropertyEditor<TIdentIntegerProperty>;
      return &NewPropertyEditor<TIntegerProperty>;
    case tkInt64: return &NewPropertyEditor<TIntegerProperty>;
    case tkChar:
    case tkWChar: return &NewPropertyEditor<TCharProperty>;
    case tkEnumeration: return &NewPropertyEditor<TEnumProperty>;
    case tkFloat: return &NewPropertyEditor<TFloatProperty>;
    case tkString:
    case tkLString:
    case tkWString:
      if (SameText(propInfo->Name, "Name") && componentClass && componentClass->InheritsFrom(TComponent::StaticClass()))
        return &NewPropertyEditor<TComponentNameProperty>;
      return &NewPropertyEditor<TStringProperty>;
    case tkSet: return &NewPropertyEditor<TSetProperty>;
    // Tested from components to string lists to fonts; other classes fall through to the general
    // class editor.
    case tkClass:
      if (type->ClassType && type->ClassType->InheritsFrom(TComponent::StaticClass()))
        return &NewPropertyEditor<TComponentProperty>;
      if (type->ClassType && type->ClassType->InheritsFrom(StringsClass()))
        return &NewPropertyEditor<TStringListProperty>;
      if (type->ClassType && type->ClassType->InheritsFrom(TFont::StaticClass()))
        return &NewPropertyEditor<TFontProperty>;
      return &NewPropertyEditor<TClassProperty>;
    case tkMethod: return &NewPropertyEditor<TMethodProperty>;
    default: return &NewPropertyEditor<TPropertyEditor>;
  }
}

// The first component's class sets which properties are offered and in what order. The editor
// handed to proc belongs to proc, which must free it.
void GetComponentProperties(const std::vector<TPersistent*>& components, TTypeKinds kinds,
                            TFormDesigner* designer, const TGetPropEditProc& proc) {
  if (components.empty() || !components[0]) return;
  TClass first = components[0]->ClassType();
  for (PPropInfo info : GetPropInfos(first)) {
    if (!kinds.Contains(info->PropType->Kind)) continue;
    // Runs parallel to components: infos[i] is the property as components[i] publishes it. A
    // property missing from one of them, or of another type there, is dropped before the list is
    // used.
    std::vector<PPropInfo> infos{info};
    bool shared = true;
    for (std::size_t i = 1; i < components.size() && shared; ++i) {
      PPropInfo other = ::GetPropInfo(components[i], info->Name);
      shared = other && other->PropType == info->PropType;
      if (shared) infos.push_back(other);
    }
    if (!shared) continue;
    TPropertyEditorClass editorClass = GetEditorClass(info, first);
    // Every component's own registration must agree with the first one's.
    for (std::size_t i = 1; i < components.size() && shared; ++i)
      shared = GetEditorClass(infos[i], components[i]->ClassType()) == editorClass;
    if (!shared) continue;
    std::unique_ptr<TPropertyEditor> editor(editorClass(designer, static_cast<int>(components.size())));
    // The entries are filled in before the editor is asked for its attributes or initialized, so
    // both can look at the components being edited.
    for (std::size_t i = 0; i < components.size(); ++i)
      editor->SetPropEntry(static_cast<int>(i), components[i], infos[i]);
    // An editor without paMultiSelect is dropped when several components are selected; the
    // unique_ptr frees it.
    if (components.size() > 1 && !editor->GetAttributes().Contains(paMultiSelect)) continue;
    editor->Initialize();
    proc(editor.release());
  }
}

std::vector<std::unique_ptr<TPropertyEditor>> ComponentProperties(const std::vector<TPersistent*>& components,
                                                                  TFormDesigner* designer, TTypeKinds kinds) {
  std::vector<std::unique_ptr<TPropertyEditor>> out;
  GetComponentProperties(components, kinds, designer,
                         [&](TPropertyEditor* e) { out.emplace_back(e); });
  return out;
}

std::string EditorClassName(const TObject* editor) {
  if (!editor) return {};
  // Dereferencing the pointer makes typeid give the object's actual class rather than TObject.
  const char* mangled = typeid(*editor).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  // The demangler allocates its result with malloc, so it is freed here, after the copy into name;
  // freeing null does nothing. If demangling fails, the mangled name is used.
  std::free(demangled);
  // Drop namespaces and anonymous-namespace prefixes: the class's own name.
  std::size_t colon = name.rfind("::");
  // The last "::" counts, so "a::b::TMyEditor" becomes "TMyEditor".
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}
