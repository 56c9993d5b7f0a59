// What the designer keeps of a component to put it back later (undo and redo), and the
// component streams the clipboard's form text and the undo steps share.
#pragma once
#include <ide/Designer.h>

#include <classes/Component.h>

#include <functional>
#include <string>
#include <vector>

class TComponent;
class TWinControl;

namespace ide::detail {

// A component of the designed form as it was at one moment.
struct ComponentState {
  bool exists = false;
  std::string name;
  std::string parentName;   // the control holding it ("" for the form, or for no control)
  int componentIndex = -1;  // its place among the form's components
  int childOrder = -1;      // its place among its parent's controls (-1 for no control)
  std::string properties;   // its properties as a stream the reader takes into it
  std::string whole;        // the component with the controls it holds ("TPF0" + component)
};

// The state of a component of form (exists). The form itself gets no whole stream.
ComponentState CaptureState(TComponent* form, TComponent* component);

// The properties of component as a stream the reader takes into it.
std::string PropertiesStream(TComponent* form, TComponent* component);

// One component written as a component stream ("TPF0" + the component and its children).
std::string ComponentStream(TComponent* form, TComponent* component);

// Reads component streams (each "TPF0" + a component, one after the other) onto form, owned
// by it, controls inside parent (the form when null). `rename` may change a name before it is
// given. Nothing stays on the form when reading fails (the error is raised).
std::vector<TComponent*> ReadComponentStreams(TComponent* form, TWinControl* parent, const std::string& streams,
                                              const std::function<void(std::string& name)>& rename);

// The components of form, other than those going (doomed, and the controls held by them),
// whose published properties (or the properties of the objects and collection items they
// hold) refer to a component that goes: a delete clears those references, so it changes them.
std::vector<TComponent*> ComponentsReferringTo(TComponent* form, const std::vector<TComponent*>& doomed);

// Gives component the properties of the stream `target`: those that `current` (its stream
// now) holds and target does not go back to their defaults first.
void RestoreProperties(TComponent* form, TComponent* component, const std::string& current, const std::string& target);
// Puts component at its places of target among the form's components and its parent's controls.
void RestoreOrder(TComponent* component, const ComponentState& target);

}  // namespace ide::detail

// Hears when a component with a form-saved hook, or one a change being recorded touched,
// goes away, and names the form's named handlers to the form file's writer and reader.
class TFormDesigner::Watcher : public TComponent {
public:
  explicit Watcher(TFormDesigner* owner) : TComponent(nullptr), designer_(owner) {}
  void Notification(TComponent* component, TOperation operation) override;
  void FindMethodName(TWriter* writer, const TMethod& method, std::string& name);
  void FindMethod(TReader* reader, const std::string& name, TMethod& method, bool& error);

private:
  TFormDesigner* designer_;
};

struct TFormDesigner::UndoStep {
  struct Change {
    TComponent* live = nullptr;  // while the change is being recorded; null once freed
    ide::detail::ComponentState before, after;
  };
  std::vector<Change> changes;
};
