// The form designer stand-in and the object inspector stand-in.
#include <ide/Designer.h>

#include <classes/Component.h>
#include <classes/Streaming.h>
#include <rtl/Resources.h>
#include <rtl/SaveFile.h>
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

// Hears when a component with a form-saved hook goes away.
class TFormDesigner::Watcher : public TComponent {
public:
  explicit Watcher(TFormDesigner* owner) : TComponent(nullptr), designer_(owner) {}
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove)
      std::erase_if(designer_->savedHooks_, [&](const auto& h) { return h.first == component; });
  }

private:
  TFormDesigner* designer_;
};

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
    if (auto* control = dynamic_cast<TControl*>(c)) {
      control->SetParent(form_);
      control->SetBounds(left, top, control->GetWidth(), control->GetHeight());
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

void TFormDesigner::GetMethods(PTypeInfo eventType, const TGetStrProc& proc) const {
  if (!eventType || !eventType->MethodSignature) return;
  for (TClass c = form_->ClassType(); c; c = c->ClassParent())
    for (const TPublishedMethod& m : GetPublishedMethods(c))
      if (m.Code.Signature && *m.Code.Signature == *eventType->MethodSignature) proc(m.Name);
}

TMethod TFormDesigner::GetMethod(const std::string& name) const {
  const TPublishedMethod* m = MethodAddress(form_->ClassType(), name);
  if (!m) return {};
  TMethod method = m->Code;
  method.Data = form_;
  return method;
}

std::string TFormDesigner::GetMethodName(const TMethod& method) const {
  if (!method) return {};
  return MethodName(form_->ClassType(), method);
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
  form->SetName(RootNameOf(bytes));
  TStringStream stream(std::move(bytes));
  ReadComponentAny(&stream, form.get());
  auto designer = std::make_unique<TFormDesigner>(form.get(), form->GetName());
  designer->ownsForm_ = true;
  form.release();
  return designer;
}

void TFormDesigner::SaveForm(const std::string& fileName, TFormFileFormat format) {
  TStringStream binary;
  if (format == TFormFileFormat::Binary) WriteComponentRes(&binary, form_->ClassName(), form_);
  else WriteComponent(&binary, form_);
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

TInspectorRow RowOf(TPropertyEditor* e, int level) {
  TInspectorRow row;
  row.Name = e->GetName();
  row.EditorClass = EditorClassName(e);
  row.Attributes = e->GetAttributes();
  row.Value = e->AllEqual() ? e->GetValue() : std::string();
  // The list is asked for only when a drop-down opens: an editor that refuses it now (an
  // active speech component refuses its device list) leaves the row without one.
  try {
    row.Values = e->ValueList();
  } catch (const Exception&) {
    row.Values.clear();
  }
  row.Level = level;
  row.Event = e->GetPropType() && e->GetPropType()->Kind == tkMethod;
  return row;
}

}  // namespace

std::vector<TInspectorRow> TObjectInspector::Rows(bool withSubProperties) {
  std::vector<TInspectorRow> rows;
  for (auto& e : ComponentProperties(selection_, designer_, tkAny - TTypeKinds{tkUnknown})) {
    rows.push_back(RowOf(e.get(), 0));
    if (withSubProperties && rows.back().Attributes.Contains(paSubProperties))
      e->GetProperties([&](TPropertyEditor* sub) {
        std::unique_ptr<TPropertyEditor> owned(sub);
        rows.push_back(RowOf(sub, 1));
      });
  }
  return rows;
}

std::unique_ptr<TPropertyEditor> TObjectInspector::Find(const std::string& propName) {
  const std::size_t dot = propName.find('.');
  const std::string top = propName.substr(0, dot);
  for (auto& e : ComponentProperties(selection_, designer_, tkAny - TTypeKinds{tkUnknown})) {
    if (!SameText(e->GetName(), top)) continue;
    if (dot == std::string::npos) return std::move(e);
    // A sub-property: the editor the parent's editor makes for it.
    const std::string sub = propName.substr(dot + 1);
    std::unique_ptr<TPropertyEditor> found;
    if (e->GetAttributes().Contains(paSubProperties))
      e->GetProperties([&](TPropertyEditor* editor) {
        std::unique_ptr<TPropertyEditor> owned(editor);
        if (!found && SameText(owned->GetName(), sub)) found = std::move(owned);
      });
    if (found) return found;
    break;
  }
  throw EDesignError("No property " + propName + " to edit");
}

void TObjectInspector::SetValue(const std::string& propName, const std::string& value) {
  auto e = Find(propName);
  if (e->GetAttributes().Contains(paReadOnly) || !e->GetPropInfo()->IsWritable())
    throw EDesignError("Property " + propName + " is read-only");
  e->SetValue(value);
}

void TObjectInspector::Edit(const std::string& propName) { Find(propName)->Edit(); }
