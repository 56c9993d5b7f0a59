// Component states of the designed form: taken as streams, and the component streams read
// back onto the form.
#include "DesignState.h"

#include <classes/Collection.h>
#include <classes/Component.h>
#include <classes/Filer.h>
#include <classes/TypInfo.h>
#include <rtl/StringList.h>
#include <rtl/Streams.h>
#include <vcl/Controls.h>
#include <win/Window.h>

#include <algorithm>
#include <functional>

namespace ide::detail {

namespace {

// A reader that resolves the names of components against the form, as a reader of the whole
// form does, while it reads into one component of it.
class FormMemberReader : public TReader {
public:
  FormMemberReader(TStream* stream, TComponent* form) : TReader(stream) {
    root_ = form;
    lookupRoot_ = form;
    SetOwner(form);
  }
};

// Hands the names a reader gives to a function that may change them.
class Renamer : public TObject {
public:
  explicit Renamer(const std::function<void(std::string&)>& rename) : rename_(rename) {}
  void SetName(TReader*, TComponent*, std::string& name) { rename_(name); }

private:
  const std::function<void(std::string&)>& rename_;
};

}  // namespace

ComponentState CaptureState(TComponent* form, TComponent* component) {
  ComponentState state;
  state.exists = true;
  state.name = component->GetName();
  if (auto* control = dynamic_cast<TControl*>(component); control && component != form) {
    TWinControl* parent = control->GetParent();
    if (parent && parent != form) state.parentName = parent->GetName();
    if (parent)
      for (int i = 0; i < parent->GetControlCount(); ++i)
        if (parent->GetControls(i) == control) state.childOrder = i;
  }
  if (component != form) state.componentIndex = component->GetComponentIndex();
  state.properties = PropertiesStream(form, component);
  if (component != form) state.whole = ComponentStream(form, component);
  return state;
}

std::string PropertiesStream(TComponent* form, TComponent* component) {
  TStringStream out;
  {
    TWriter writer(&out);
    writer.SetRoot(form);
    writer.WriteProperties(component);
    writer.WriteListEnd();  // the properties
    writer.WriteListEnd();  // no children
  }
  return out.GetDataString();
}

std::string ComponentStream(TComponent* form, TComponent* component) {
  TStringStream out;
  {
    TWriter writer(&out);
    writer.SetRoot(form);
    writer.WriteSignature();
    writer.WriteComponent(component);
  }
  return out.GetDataString();
}

std::vector<TComponent*> ReadComponentStreams(TComponent* form, TWinControl* parent, const std::string& streams,
                                              const std::function<void(std::string& name)>& rename) {
  TStringStream in(streams + std::string(1, '\0'));  // the list of components ends
  TReader reader(&in);
  Renamer renamer{rename};
  if (rename) reader.OnSetName = TEvent<void(TReader*, TComponent*, std::string&)>(&renamer, &Renamer::SetName);
  std::vector<TComponent*> read;
  reader.ReadComponents(form, parent ? static_cast<TComponent*>(parent) : form,
                        [&](TComponent* c) { read.push_back(c); });
  return read;
}

namespace {

std::vector<std::string> PropertyNames(const std::string& properties) {
  std::vector<std::string> names;
  TStringStream in(properties);
  TReader reader(&in);
  while (!reader.EndOfList()) {
    names.push_back(reader.ReadStr());
    reader.SkipValue();
  }
  return names;
}

// Gives a property that a stream holds no value of (so it had its default) that default
// again: the value the writer leaves out. Values kept by a component's own definitions have
// no default to go back to, but for the place of a component that is no control.
void ResetProperty(TComponent* component, const std::string& path) {
  TObject* target = component;
  std::size_t start = 0;
  for (std::size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1) {
    PPropInfo p = GetPropInfo(target, path.substr(start, dot - start));
    target = p && p->GetObj ? p->GetObj(target) : nullptr;
    if (!target) return;
  }
  const std::string name = path.substr(start);
  if (auto* strings = dynamic_cast<TStrings*>(target); strings && name == "Strings") {
    strings->Clear();
    return;
  }
  PPropInfo p = GetPropInfo(target, name);
  if (!p) {
    if (target == component && !dynamic_cast<TControl*>(component)) {
      const LongInt info = component->GetDesignInfo();
      if (name == "Left") component->SetDesignInfo(MakeDesignInfo(0, DesignInfoTop(info)));
      if (name == "Top") component->SetDesignInfo(MakeDesignInfo(DesignInfoLeft(info), 0));
    }
    return;
  }
  if (!IsStoredProp(target, p)) return;
  switch (p->PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64:
      if (p->Default != NoDefault && p->SetOrd) SetOrdProp(target, p, p->Default);
      break;
    case tkFloat:
      if (p->SetFloat) SetFloatProp(target, p, 0);
      break;
    case tkString:
    case tkLString:
    case tkWString:
      if (p->SetStr) SetStrProp(target, p, "");
      break;
    case tkMethod:
      if (p->SetMeth) SetMethodProp(target, p, TMethod{});
      break;
    case tkClass: {
      TObject* value = GetObjectProp(target, p);
      if (auto* strings = dynamic_cast<TStrings*>(value)) strings->Clear();
      else if (auto* collection = dynamic_cast<TCollection*>(value)) collection->Clear();
      else if (p->SetObj && (!value || dynamic_cast<TComponent*>(value))) SetObjectProp(target, p, nullptr);
      break;
    }
    default: break;
  }
}

// Whether instance, or an object or collection item it holds, refers to a component that goes.
bool RefersToAny(TObject* instance, const std::function<bool(TComponent*)>& goes, int depth) {
  if (!instance || depth > 4) return false;
  if (auto* collection = dynamic_cast<TCollection*>(instance)) {
    for (int i = 0; i < collection->GetCount(); ++i)
      if (RefersToAny(collection->GetItem(i), goes, depth + 1)) return true;
    return false;
  }
  for (PPropInfo p : GetPropInfos(instance->ClassType())) {
    if (p->PropType->Kind != tkClass || !p->GetObj) continue;
    TObject* value = GetObjectProp(instance, p);
    if (!value) continue;
    if (auto* component = dynamic_cast<TComponent*>(value)) {
      if (goes(component)) return true;
    } else if (RefersToAny(value, goes, depth + 1)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<TComponent*> ComponentsReferringTo(TComponent* form, const std::vector<TComponent*>& doomed) {
  auto isDoomed = [&](TComponent* c) { return std::find(doomed.begin(), doomed.end(), c) != doomed.end(); };
  auto goes = [&](TComponent* c) {
    for (TComponent* at = c; at; at = at->GetParentComponent())
      if (isDoomed(at)) return true;
    return false;
  };
  std::vector<TComponent*> referring;
  if (RefersToAny(form, goes, 0)) referring.push_back(form);
  for (int i = 0; i < form->GetComponentCount(); ++i) {
    TComponent* c = form->GetComponents(i);
    if (!goes(c) && RefersToAny(c, goes, 0)) referring.push_back(c);
  }
  return referring;
}

void RestoreProperties(TComponent* form, TComponent* component, const std::string& current,
                       const std::string& target) {
  const std::vector<std::string> kept = PropertyNames(target);
  for (const std::string& name : PropertyNames(current))
    if (std::find(kept.begin(), kept.end(), name) == kept.end()) ResetProperty(component, name);
  TStringStream in(target);
  FormMemberReader reader(&in, form);
  reader.ReadData(component);
}

void RestoreOrder(TComponent* component, const ComponentState& target) {
  if (target.componentIndex >= 0 && component->GetOwnerComponent())
    component->SetComponentIndex(
        std::min<int>(target.componentIndex, component->GetOwnerComponent()->GetComponentCount() - 1));
  auto* control = dynamic_cast<TControl*>(component);
  TWinControl* parent = control ? control->GetParent() : nullptr;
  if (!parent || target.childOrder < 0) return;
  parent->SetChildOrder(control, target.childOrder);
  // The windows of the parent's windowed controls stacked as its list now says, last on top.
  for (int i = 0; i < parent->GetControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(parent->GetControls(i)); w && w->HandleAllocated())
      SetWindowPos(w->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace ide::detail
