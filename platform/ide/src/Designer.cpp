// The form designer stand-in and the object inspector stand-in.
#include <ide/Designer.h>

#include "DesignState.h"

#include <classes/Component.h>
#include <classes/Filer.h>
#include <classes/Streaming.h>
#include <rtl/Resources.h>
#include <rtl/SaveFile.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <rtl/Streams.h>
#include <vcl/Forms.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {
std::vector<TFormDesigner*>& Designers() {
  static auto* list = new std::vector<TFormDesigner*>;
  return *list;
}
bool LivesIn(const TObject* object, const void* module) {
  const void* vtable = *reinterpret_cast<const void* const*>(object);
  return rtl::detail::ModuleFromAddress(vtable) == module;
}
}  // namespace

namespace ide::detail {
int FreeComponentsOfModule(const void* module) {
  if (!module) return 0;
  int freed = 0;
  for (TFormDesigner* d : Designers()) {
    TComponent* form = d->GetRoot();
    bool changed = false;
    for (int i = form->GetComponentCount() - 1; i >= 0; --i) {
      if (i >= form->GetComponentCount()) continue;
      TComponent* c = form->GetComponents(i);
      if (LivesIn(c, module)) {
        delete c;
        ++freed;
        changed = true;
      }
    }
    if (changed) d->Modified();
  }
  if (Application)
    for (int i = Application->GetComponentCount() - 1; i >= 0; --i) {
      if (i >= Application->GetComponentCount()) continue;
      TComponent* c = Application->GetComponents(i);
      if (LivesIn(c, module)) {
        delete c;
        ++freed;
      }
    }
  return freed;
}
}  // namespace ide::detail

void TFormDesigner::Watcher::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  std::erase_if(designer_->savedHooks_, [&](const auto& h) { return h.first == component; });
  // A component freed by a change being recorded.
  if (designer_->pending_)
    for (auto& change : designer_->pending_->changes)
      if (change.live == component) change.live = nullptr;
}

void TFormDesigner::Watcher::FindMethodName(TWriter*, const TMethod& method, std::string& name) {
  if (const NamedHandler* h = designer_->NamedHandlerOf(method)) name = h->Name;
}

void TFormDesigner::Watcher::FindMethod(TReader* reader, const std::string& name, TMethod& method, bool& error) {
  if (!error || !reader->MethodType()) return;  // the form publishes it
  try {
    method = designer_->CreateMethod(name, reader->MethodType());
    error = false;
  } catch (const EPropertyError&) {
    // Not a name a handler can have: the reader reports the property.
  }
}

TFormDesigner::TFormDesigner(TCustomForm* form, const std::string& formName)
    : form_(form), ownsForm_(form == nullptr), watcher_(new Watcher(this)) {
  const bool newForm = !form_;
  if (newForm) form_ = new TForm(nullptr);
  form_->SetDesigning(true, true);
  // Named once designing, so that a new form's caption follows its name as a dropped control's does.
  if (newForm) form_->SetName(formName);
  Designers().push_back(this);
}

TFormDesigner::~TFormDesigner() {
  std::erase(Designers(), this);
  if (pending_)
    for (auto& change : pending_->changes)
      if (change.live && change.live != form_) change.live->RemoveFreeNotification(watcher_);
  pending_.reset();
  for (auto& h : savedHooks_) h.first->RemoveFreeNotification(watcher_);
  savedHooks_.clear();
  delete watcher_;
  if (ownsForm_) delete form_;
}

TComponent* TFormDesigner::GetRoot() const { return form_; }

std::string TFormDesigner::UniqueName(const std::string& baseName) const {
  // A component removed (or renamed through an editor, which marks the form modified) may
  // have freed a lower number: the hint holds only while neither happened.
  NameHint& hint = nameHints_[UpperCase(baseName)];
  const int count = form_->GetComponentCount() - (naming_ ? 1 : 0);  // without the one being named
  int n = hint.modified == modifiedCount_ && hint.count <= count ? hint.next : 1;
  while (GetComponent(baseName + IntToStr(n))) ++n;
  hint = {n, count, modifiedCount_};
  return baseName + IntToStr(n);
}

TComponent* TFormDesigner::CreateComponent(TClass cls, const std::string& name, int left, int top) {
  if (!cls || !cls->InheritsFrom(TComponent::StaticClass()))
    throw EDesignError(std::string("Cannot create a component of class ") + (cls ? cls->ClassName() : "nil"));
  if (cls->InheritsFrom(TCustomForm::StaticClass())) throw EDesignError("Cannot drop a form on a form");
  TComponent* c = ::CreateComponent(cls, form_);
  if (!c) throw EDesignError("Cannot create a component of class " + cls->ClassName());
  try {
    std::string base = cls->ClassName();
    if (base.size() > 1 && (base[0] == 'T' || base[0] == 't')) base = base.substr(1);
    naming_ = true;
    const std::string unique = name.empty() ? UniqueName(base) : name;
    naming_ = false;
    c->SetName(unique);
    c->SetDesigning(true, true);
    // Placed before it is put on the form: its window is made where it goes, so the form
    // shows no trace of it at its default place.
    if (auto* control = dynamic_cast<TControl*>(c)) {
      control->SetBounds(left, top, control->GetWidth(), control->GetHeight());
      control->SetParent(form_);
    }
  } catch (...) {
    naming_ = false;
    delete c;
    throw;
  }
  Modified();
  // A drop frees no name: the hints that held just before it hold on, counting it.
  const int count = form_->GetComponentCount();
  for (auto& [base, hint] : nameHints_)
    if (hint.modified == modifiedCount_ - 1 && hint.count == count - 1) hint = {hint.next, count, modifiedCount_};
  return c;
}

TComponent* TFormDesigner::GetComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  if (SameText(name, form_->GetName())) return form_;
  return form_->FindComponent(name);
}

std::string TFormDesigner::GetComponentName(TComponent* component) const {
  return component ? component->GetName() : std::string();
}

void TFormDesigner::GetComponentNames(TClass cls, const TGetStrProc& proc) const {
  if (!cls) return;
  if (form_->InheritsFrom(cls) && !form_->GetName().empty()) proc(form_->GetName());
  for (int i = 0; i < form_->GetComponentCount(); ++i) {
    TComponent* c = form_->GetComponents(i);
    if (c->InheritsFrom(cls) && !c->GetName().empty()) proc(c->GetName());
  }
}

namespace {
bool SameSignature(PTypeInfo a, PTypeInfo b) {
  return a && b && a->MethodSignature && b->MethodSignature && *a->MethodSignature == *b->MethodSignature;
}
}  // namespace

void TFormDesigner::GetMethods(PTypeInfo eventType, const TGetStrProc& proc) const {
  if (!eventType || !eventType->MethodSignature) return;
  for (TClass c = form_->ClassType(); c; c = c->ClassParent())
    for (const TPublishedMethod& m : GetPublishedMethods(c))
      if (m.Code.Signature && *m.Code.Signature == *eventType->MethodSignature) proc(m.Name);
  for (const NamedHandler& h : handlers_)
    if (SameSignature(h.Type, eventType)) proc(h.Name);
}

TMethod TFormDesigner::GetMethod(const std::string& name) const {
  const TPublishedMethod* m = MethodAddress(form_->ClassType(), name);
  if (!m) {
    for (std::size_t i = 0; i < handlers_.size(); ++i)
      if (SameText(handlers_[i].Name, name)) return NamedHandlerMethod(i);
    return {};
  }
  TMethod method = m->Code;
  method.Data = form_;
  return method;
}

std::string TFormDesigner::GetMethodName(const TMethod& method) const {
  if (!method) return {};
  if (const NamedHandler* h = NamedHandlerOf(method)) return h->Name;
  return MethodName(form_->ClassType(), method);
}

TMethod TFormDesigner::NamedHandlerMethod(std::size_t index) const {
  TMethod method;
  method.Data = form_;
  method.Code = handlers_[index].Type->NullCode;
  method.Member[0] = index + 1;
  method.Signature = handlers_[index].Type->MethodSignature;
  return method;
}

const TFormDesigner::NamedHandler* TFormDesigner::NamedHandlerOf(const TMethod& method) const {
  if (method.Data != form_ || method.Member[1] != 0 || method.Member[0] == 0 || method.Member[0] > handlers_.size())
    return nullptr;
  const NamedHandler& h = handlers_[method.Member[0] - 1];
  return method.Code == h.Type->NullCode ? &h : nullptr;
}

TMethod TFormDesigner::CreateMethod(const std::string& name, PTypeInfo eventType) {
  if (!eventType || eventType->Kind != tkMethod || !eventType->MethodSignature)
    throw EPropertyError("Invalid property value");
  if (!IsValidIdent(name)) throw EPropertyError("'" + name + "' is not a valid identifier");
  const TMethod published = GetMethod(name);
  if (published && NamedHandlerOf(published) == nullptr) {
    if (!published.Signature || *published.Signature != *eventType->MethodSignature)
      throw EPropertyError("Method '" + name + "' has an incompatible parameter list");
    return published;
  }
  for (std::size_t i = 0; i < handlers_.size(); ++i) {
    if (!SameText(handlers_[i].Name, name)) continue;
    if (!SameSignature(handlers_[i].Type, eventType))
      throw EPropertyError("Method '" + handlers_[i].Name + "' has an incompatible parameter list");
    return NamedHandlerMethod(i);
  }
  // A type made without the null code of its signature could not be fired safely.
  if (!eventType->NullCode) throw EPropertyError("Invalid property value");
  handlers_.push_back({name, eventType});
  return NamedHandlerMethod(handlers_.size() - 1);
}

void TFormDesigner::ShowMethod(TComponent* component, const std::string& eventName) {
  shownMethods_.push_back((component ? component->GetName() : std::string()) + "." + eventName);
}

void TFormDesigner::Modified() {
  modified_ = true;
  ++modifiedCount_;
  if (OnModified) OnModified();
}

namespace {

// The name of a form file's root component ("object Form1: TForm" in its text).
std::string RootNameOf(const std::string& bytes) {
  // A text form is looked at where it is; only the other formats are turned into text.
  std::string converted;
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xFF) {
    TStringStream in(bytes), out;
    ObjectResourceToText(&in, &out);
    converted = out.GetDataString();
  } else if (bytes.compare(0, 4, "TPF0") == 0) {
    converted = ObjectBinaryToText(bytes);
  }
  const std::string& text = converted.empty() ? bytes : converted;
  std::size_t at = text.find_first_not_of(" \t\r\n");
  for (const char* keyword : {"object", "inherited", "inline"}) {
    const std::size_t n = std::strlen(keyword);
    if (at == std::string::npos || text.compare(at, n, keyword) != 0) continue;
    std::size_t start = text.find_first_not_of(" \t", at + n);
    std::size_t end = start == std::string::npos ? start : text.find_first_of(": \t\r\n", start);
    if (start != std::string::npos && end != std::string::npos && text[end] == ':') return text.substr(start, end - start);
  }
  return {};
}

}  // namespace

std::unique_ptr<TFormDesigner> TFormDesigner::OpenForm(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  std::string bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0) {
    bytes.resize(std::size_t(size));
    in.read(bytes.data(), size);
    bytes.resize(std::size_t(in.gcount()));
  } else {  // no size told (not a plain file): read to the end
    in.clear();
    in.seekg(0, std::ios::beg);
    std::ostringstream whole;
    whole << in.rdbuf();
    bytes = std::move(whole).str();
  }
  auto form = std::make_unique<TForm>(nullptr);
  // Designing while it reads: nothing the form's components do at run time starts. A
  // designing root keeps its name when read, so it is named from the file first.
  form->SetDesigning(true, true);
  const std::string rootName = RootNameOf(bytes);
  form->SetName(rootName);
  auto designer = std::make_unique<TFormDesigner>(form.get(), rootName);
  designer->ownsForm_ = true;
  TForm* root = form.release();
  // The binary stream of the file (a text form is converted; a resource header is skipped).
  const bool text = bytes.empty() || (static_cast<unsigned char>(bytes[0]) != 0xFF && bytes.compare(0, 4, "TPF0") != 0);
  TStringStream stream(text ? ObjectTextToBinary(TextFormToAnsi(bytes)) : std::move(bytes));
  if (!text && stream.GetSize() > 0 && static_cast<unsigned char>(stream.GetDataString()[0]) == 0xFF)
    ReadResHeader(&stream);
  // Handlers the form's class does not publish are the ones named on the form.
  TReader reader(&stream, 4096);
  reader.OnFindMethod = {designer->watcher_, &Watcher::FindMethod};
  reader.ReadRootComponent(root);
  return designer;
}

void TFormDesigner::SaveForm(const std::string& fileName, TFormFileFormat format) {
  TStringStream binary;
  Int64 fixup = 0;
  if (format == TFormFileFormat::Binary) WriteResourceHeader(&binary, form_->ClassName(), fixup);
  {
    TWriter writer(&binary, 4096);
    writer.OnFindMethodName = {watcher_, &Watcher::FindMethodName};
    writer.WriteDescendent(form_, nullptr);
    writer.FlushBuffer();
  }
  if (format == TFormFileFormat::Binary) FixupResourceHeader(&binary, fixup);
  std::string text = format == TFormFileFormat::Binary ? binary.GetDataString() : ObjectBinaryToText(binary.GetDataString());
  SaveFileWhole(fileName, text, TSaveName::System);
  modified_ = false;
  // A hook may add or remove hooks: run over a copy.
  auto hooks = savedHooks_;
  for (auto& h : hooks)
    if (h.second) h.second();
}

void TFormDesigner::AddFormSavedHook(TComponent* component, std::function<void()> hook) {
  if (!component) return;
  RemoveFormSavedHook(component);
  savedHooks_.emplace_back(component, std::move(hook));
  component->FreeNotification(watcher_);
}

void TFormDesigner::RemoveFormSavedHook(TComponent* component) {
  auto it = std::find_if(savedHooks_.begin(), savedHooks_.end(), [&](const auto& h) { return h.first == component; });
  if (it == savedHooks_.end()) return;
  savedHooks_.erase(it);
  component->RemoveFreeNotification(watcher_);
}

// ---- TObjectInspector -----------------------------------------------------------------------

namespace {

// The list is asked for only when a drop-down opens: an editor that refuses it now (an active
// speech component refuses its device list) leaves the row without one.
std::vector<std::string> ValueListOf(TPropertyEditor* e) {
  try {
    return e->ValueList();
  } catch (const Exception&) {
    return {};
  }
}

TInspectorRow RowOf(TPropertyEditor* e, int level, TObjectInspector::TValueLists lists) {
  TInspectorRow row;
  row.Name = e->GetName();
  row.EditorClass = EditorClassName(e);
  row.Attributes = e->GetAttributes();
  row.Value = e->AllEqual() ? e->GetValue() : std::string();
  if (lists == TObjectInspector::TValueLists::Filled) row.Values = ValueListOf(e);
  row.Level = level;
  row.Event = e->GetPropType() && e->GetPropType()->Kind == tkMethod;
  return row;
}

}  // namespace

namespace {

// Sub-properties nest (Font.Style.fsBold); a cycle of objects would not end, so they stop here.
constexpr int kMaxLevel = 8;

void AddRows(std::vector<TInspectorRow>& rows, TPropertyEditor* e, int level, bool withSubProperties,
             TObjectInspector::TValueLists lists) {
  rows.push_back(RowOf(e, level, lists));
  if (!withSubProperties || level >= kMaxLevel || !rows.back().Attributes.Contains(paSubProperties)) return;
  e->GetProperties([&](TPropertyEditor* sub) {
    std::unique_ptr<TPropertyEditor> owned(sub);
    AddRows(rows, sub, level + 1, true, lists);
  });
}

}  // namespace

std::vector<TInspectorRow> TObjectInspector::Rows(bool withSubProperties, TValueLists lists) {
  std::vector<TInspectorRow> rows;
  for (auto& e : ComponentProperties(selection_, designer_, tkAny - TTypeKinds{tkUnknown}))
    AddRows(rows, e.get(), 0, withSubProperties, lists);
  return rows;
}

std::vector<std::string> TObjectInspector::ValueList(const std::string& propName) {
  return ValueListOf(Find(propName).get());
}

std::unique_ptr<TPropertyEditor> TObjectInspector::Find(const std::string& propName) {
  // The path's names one by one: a property, then the sub-properties its editor makes.
  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    const std::size_t dot = propName.find('.', start);
    names.push_back(propName.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  std::unique_ptr<TPropertyEditor> found;
  for (auto& e : ComponentProperties(selection_, designer_, tkAny - TTypeKinds{tkUnknown}))
    if (SameText(e->GetName(), names[0])) {
      found = std::move(e);
      break;
    }
  for (std::size_t i = 1; found && i < names.size(); ++i) {
    std::unique_ptr<TPropertyEditor> sub;
    if (found->GetAttributes().Contains(paSubProperties))
      found->GetProperties([&](TPropertyEditor* editor) {
        std::unique_ptr<TPropertyEditor> owned(editor);
        if (!sub && SameText(owned->GetName(), names[i])) sub = std::move(owned);
      });
    found = std::move(sub);
  }
  if (!found) throw EDesignError("No property " + propName + " to edit");
  return found;
}

void TObjectInspector::SetValue(const std::string& propName, const std::string& value) {
  auto e = Find(propName);
  if (e->GetAttributes().Contains(paReadOnly) || !e->GetPropInfo()->IsWritable())
    throw EDesignError("Property " + propName + " is read-only");
  RecordedChange change(designer_, selection_);
  e->SetValue(value);
}

bool TObjectInspector::SetLines(const std::string& propName, const std::string& text) {
  auto e = Find(propName);
  auto* list = dynamic_cast<TStringListProperty*>(e.get());
  if (!list) return false;
  TStringList lines;
  lines.SetTextStr(text);
  RecordedChange change(designer_, selection_);
  list->SetLines(&lines);
  return true;
}

std::string TObjectInspector::Value(const std::string& propName) {
  auto e = Find(propName);
  return e->AllEqual() ? e->GetValue() : std::string();
}

void TObjectInspector::Edit(const std::string& propName) {
  auto e = Find(propName);
  RecordedChange change(designer_, selection_);
  e->Edit();
}

// A value set through the inspector is one change of the designer's Undo: the selected
// components of its form before and after.
TObjectInspector::RecordedChange::RecordedChange(TFormDesigner* designer, const std::vector<TPersistent*>& selection) {
  if (!designer) return;
  TComponent* form = designer->GetRoot();
  std::vector<TComponent*> touched;
  for (TPersistent* p : selection)
    if (auto* c = dynamic_cast<TComponent*>(p); c && (c == form || c->GetOwnerComponent() == form)) touched.push_back(c);
  if (touched.empty()) return;
  designer_ = designer;
  designer_->BeginChange(touched);
}

TObjectInspector::RecordedChange::~RecordedChange() {
  if (!designer_) return;
  try {
    designer_->EndChange();
  } catch (const Exception&) {
    // The value is set; only its undo step is lost.
  }
}
