// Components of the designed form as form text (what Cut and Copy put on the clipboard) and
// form text read onto the form (Paste).
#include "DesignState.h"

#include <ide/Designer.h>

#include <classes/Component.h>
#include <classes/Streaming.h>
#include <rtl/Strings.h>
#include <vcl/Controls.h>
#include <vcl/Forms.h>

#include <algorithm>
#include <set>

namespace {

constexpr int kPasteStep = 8;  // how far a pasted control moves off one it would cover

bool HeldBy(TComponent* component, const std::set<TComponent*>& others) {
  auto* control = dynamic_cast<TControl*>(component);
  for (TWinControl* p = control ? control->GetParent() : nullptr; p; p = p->GetParent())
    if (others.count(p)) return true;
  return false;
}

// The top-level objects of form text, each "object ...\r\n ... end" from a line that starts
// with the keyword to the line "end" at the left margin.
std::vector<std::string> TopLevelObjects(const std::string& text) {
  std::vector<std::string> objects;
  std::string current;
  bool inside = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!inside) {
      const std::string start = Trim(line);
      if (start.rfind("object ", 0) == 0 || start.rfind("inherited ", 0) == 0 || start.rfind("inline ", 0) == 0) {
        inside = true;
        current = line + "\r\n";
      } else if (!start.empty()) {
        throw EDesignError("The clipboard holds no components: \"" + start.substr(0, 40) + "\" is no form text");
      }
      continue;
    }
    current += line + "\r\n";
    if (line == "end") {
      objects.push_back(current);
      inside = false;
    }
  }
  if (inside) throw EDesignError("The clipboard's form text ends inside an object");
  return objects;
}

// The class an object of form text names on its first line ("object Button1: TButton").
std::string ClassOfObject(const std::string& object) {
  const std::string first = object.substr(0, object.find('\r'));
  const std::size_t colon = first.find(':');
  return colon == std::string::npos ? std::string() : Trim(first.substr(colon + 1));
}

}  // namespace

std::string TFormDesigner::ComponentsText(const std::vector<TComponent*>& components) const {
  std::set<TComponent*> chosen(components.begin(), components.end());
  chosen.erase(form_);
  std::string text;
  // In the form's order; a control held by another chosen one comes with it.
  for (int i = 0; i < form_->GetComponentCount(); ++i) {
    TComponent* c = form_->GetComponents(i);
    if (chosen.count(c) && !HeldBy(c, chosen)) text += ObjectBinaryToText(ide::detail::ComponentStream(form_, c));
  }
  return text;
}

std::vector<TComponent*> TFormDesigner::ReadComponentsText(const std::string& text, TWinControl* parent) {
  std::string streams;
  try {
    for (const std::string& object : TopLevelObjects(text)) {
      if (TClass cls = GetClass(ClassOfObject(object)); cls && cls->InheritsFrom(TCustomForm::StaticClass()))
        throw EDesignError("Cannot paste a form on a form");
      streams += ObjectTextToBinary(object);
    }
  } catch (const EDesignError&) {
    throw;
  } catch (const Exception& e) {
    throw EDesignError("The clipboard's form text cannot be read: " + e.GetMessage());
  }
  if (streams.empty()) throw EDesignError("The clipboard holds no components");
  if (!parent) parent = form_;
  std::vector<TComponent*> read;
  try {
    read = ide::detail::ReadComponentStreams(form_, parent, streams, [&](std::string& name) {
      if (!GetComponent(name) && !SameText(name, form_->GetName())) return;
      std::string base = name;
      while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
      name = UniqueName(base.empty() ? std::string("Component") : base);
    });
  } catch (const Exception& e) {
    throw EDesignError("The clipboard's components cannot be pasted: " + e.GetMessage());
  }
  // Pasted where they were; where a pasted control would lie right on one of its new
  // siblings (a copy pasted beside its original), the whole paste moves down and right.
  std::set<TComponent*> pasted(read.begin(), read.end());
  auto covers = [&](int offset) {
    for (TComponent* c : read) {
      auto* control = dynamic_cast<TControl*>(c);
      if (!control) continue;
      for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* sibling = parent->GetControls(i);
        if (!pasted.count(sibling) && sibling->GetOwnerComponent() == form_ &&
            sibling->GetLeft() == control->GetLeft() + offset && sibling->GetTop() == control->GetTop() + offset)
          return true;
      }
    }
    return false;
  };
  int offset = 0;
  while (covers(offset)) offset += kPasteStep;
  if (offset)
    for (TComponent* c : read)
      if (auto* control = dynamic_cast<TControl*>(c))
        control->SetBounds(control->GetLeft() + offset, control->GetTop() + offset, control->GetWidth(),
                           control->GetHeight());
  Modified();
  return read;
}
