// The form designer stand-in and the object inspector stand-in.
//
// A TFormDesigner holds a form under design: the form and the components dropped on it are
// in the designing state; components are found by name; every change through an editor marks
// the form modified; saving the form writes its text form file and tells the components that
// asked for it (the form-saved notification).
#pragma once
#include <ide/DsgnIntf.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TCustomForm;
class TForm;
class TWinControl;

// Form files: text (the default of SaveForm) or binary (a resource header before the binary
// form stream, as the platform's form files are).
enum class TFormFileFormat { Text, Binary };

class TFormDesigner {
public:
  // Takes over a form (owned by the caller, or made here when null: a TForm named formName).
  explicit TFormDesigner(TCustomForm* form = nullptr, const std::string& formName = "Form1");
  // Designs the form of a form file, text or binary (told apart by its first bytes). Raises
  // EFOpenError when it cannot be read, the streaming layer's errors for a bad file.
  static std::unique_ptr<TFormDesigner> OpenForm(const std::string& fileName);
  ~TFormDesigner();
  TFormDesigner(const TFormDesigner&) = delete;
  TFormDesigner& operator=(const TFormDesigner&) = delete;

  TCustomForm* GetForm() const { return form_; }
  TComponent* GetRoot() const;

  // Drops a new component of cls on the form: owned by the form, named (the given name, or
  // the class name without its "T" plus the first free number), in the designing state, and
  // placed on the form when it is a control. Raises EDesignError for a class that is not a
  // component or cannot be made.
  TComponent* CreateComponent(TClass cls, const std::string& name = "", int left = 8, int top = 8);
  // A name "<base><n>" not used yet on the form, with the lowest such n (from 1).
  std::string UniqueName(const std::string& baseName) const;
  // The component of that name on the form (the form itself for its own name); null when none.
  TComponent* GetComponent(const std::string& name) const;
  std::string GetComponentName(TComponent* component) const;
  // The names of the form's components (and the form) of class cls or a descendant, in order.
  void GetComponentNames(TClass cls, const TGetStrProc& proc) const;

  // ---- Events
  // The form's published methods whose signature is that of the event type, then the
  // handlers named on the form for events of that type.
  void GetMethods(PTypeInfo eventType, const TGetStrProc& proc) const;
  // The form's published method of that name, else the handler named so on the form; an
  // empty method when there is neither.
  TMethod GetMethod(const std::string& name) const;
  std::string GetMethodName(const TMethod& method) const;
  // The handler of that name for an event of eventType: the form's published method when its
  // signature fits, else a handler named on the form (made at the first use of the name). A
  // named handler has no body (firing it does nothing); the form file stores its name and
  // opening the file names it again. Raises EPropertyError for a name that is no identifier
  // or that already names a handler of another type.
  TMethod CreateMethod(const std::string& name, PTypeInfo eventType);
  // Asks to show the handler of component's event (a default editor's double click); the
  // stand-in records "Component.Event" in ShownMethods.
  void ShowMethod(TComponent* component, const std::string& eventName);
  const std::vector<std::string>& ShownMethods() const { return shownMethods_; }

  // ---- Undo and redo
  // A change to the form's components is recorded between BeginChange (given the components
  // it will change or delete; the form itself may be one) and EndChange (given the components
  // it created). Undo puts those components back as they were before, Redo as they were
  // after: properties, names, parents and places in their parent's order; deleted ones come
  // back, created ones go. Only what the change touched is recorded, so a change costs what it
  // touched however large the form. Changes nest: the outermost pair records.
  void BeginChange(const std::vector<TComponent*>& touched);
  // BeginChange of a change that deletes doomed: the components referring to them (whose
  // references the delete clears) are recorded too, so Undo gives the references back. Finding
  // them looks at every component of the form once.
  void BeginDelete(const std::vector<TComponent*>& doomed);
  void EndChange(const std::vector<TComponent*>& created = {});
  bool CanUndo() const;
  bool CanRedo() const;
  // Take back the last recorded change or make the last undone one again; the components
  // the step touched that are on the form afterwards are returned (the new selection).
  std::vector<TComponent*> Undo();
  std::vector<TComponent*> Redo();

  // ---- Components as form text (the clipboard's format)
  // The components (with the controls they hold) as form text, one object after the other.
  std::string ComponentsText(const std::vector<TComponent*>& components) const;
  // Reads components from form text onto the form, owned by the form, controls inside parent
  // (the form when null). A name taken on the form is replaced by a new unique one. Text that
  // holds no components, or one that cannot be read, raises EDesignError and adds nothing.
  std::vector<TComponent*> ReadComponentsText(const std::string& text, TWinControl* parent);

  // ---- Changes
  void Modified();
  bool IsModified() const { return modified_; }
  int ModifiedCount() const { return modifiedCount_; }
  std::function<void()> OnModified;

  // Writes the form as a text form file and clears the modified flag; then each hook added
  // with AddFormSavedHook runs (components may hook it to tidy up after a save).
  void SaveForm(const std::string& fileName, TFormFileFormat format = TFormFileFormat::Text);
  // The hook of component (replacing an earlier one); dropped when the component goes away.
  void AddFormSavedHook(TComponent* component, std::function<void()> hook);
  void RemoveFormSavedHook(TComponent* component);

private:
  class Watcher;
  // A handler named on the form: the method is the event type's null code on the form with
  // the handler's number (from 1) as its member.
  struct NamedHandler {
    std::string Name;
    PTypeInfo Type = nullptr;
  };
  TMethod NamedHandlerMethod(std::size_t index) const;
  // The named handler a method is; null when it is none.
  const NamedHandler* NamedHandlerOf(const TMethod& method) const;
  std::vector<NamedHandler> handlers_;
  TCustomForm* form_;
  bool ownsForm_;
  Watcher* watcher_;
  bool modified_ = false;
  int modifiedCount_ = 0;
  std::vector<std::string> shownMethods_;
  // Per base name (upper-cased): every "<base><n>" below next was taken when the form had
  // count components and had been modified `modified` times; a later search starts there
  // while the form has lost nothing since, so dropping costs the same however many there are.
  struct NameHint {
    int next = 1;
    int count = 0;
    int modified = 0;
  };
  mutable std::map<std::string, NameHint> nameHints_;
  bool naming_ = false;  // CreateComponent is naming its new component
  std::vector<std::pair<TComponent*, std::function<void()>>> savedHooks_;
  struct UndoStep;
  std::vector<std::unique_ptr<UndoStep>> undo_, redo_;
  std::unique_ptr<UndoStep> pending_;  // between BeginChange and EndChange
  int changeDepth_ = 0;
  std::vector<TComponent*> ApplyStep(UndoStep& step, bool before);
};

// One line of the object inspector.
struct TInspectorRow {
  std::string Name;
  std::string EditorClass;      // "TStringProperty", "TIniProperty", ...
  std::string Value;
  TPropertyAttributes Attributes;
  std::vector<std::string> Values;  // the value list (sorted when paSortList), when filled
  int Level = 0;                    // 1 for sub-properties of the row above
  bool Event = false;               // an event (a method property)
};

// Lists the published properties of the selected components with the editor of each, as the
// object inspector shows them, and sets values through those editors.
class TObjectInspector {
public:
  explicit TObjectInspector(TFormDesigner* designer) : designer_(designer) {}
  void Select(const std::vector<TPersistent*>& selection) { selection_ = selection; }
  const std::vector<TPersistent*>& Selection() const { return selection_; }
  // Whether Rows fills each row's value list. A list may name every component of the form
  // (ActiveControl names each control), so a window that shows a list only when it is opened
  // leaves them out and asks for one row's list with ValueList.
  enum class TValueLists { Filled, Omitted };
  // The rows, properties and events in property-list order; sub-properties of rows with
  // paSubProperties follow them (one level) when asked for.
  std::vector<TInspectorRow> Rows(bool withSubProperties = false, TValueLists lists = TValueLists::Filled);
  // The value list of the named property's editor as its row holds it ("Font.Style.fsBold"
  // names a sub-property): empty when it has none or refuses it now; EDesignError when there
  // is no such row.
  std::vector<std::string> ValueList(const std::string& propName);
  // Sets the named property through its editor; EDesignError when there is no such row or
  // it is read-only. "Font.Size" names a sub-property. The change (and Edit's) is recorded for
  // the designer's Undo.
  void SetValue(const std::string& propName, const std::string& value);
  // Sets the lines of the named string-list property (SQL, Items, Lines) to the lines of
  // text, as its editor's dialog would, recorded for Undo; false (nothing set) when the
  // property is no string list.
  bool SetLines(const std::string& propName, const std::string& text);
  // The value the named property's editor shows ("Font.Size" names a sub-property);
  // EDesignError when there is no such row.
  std::string Value(const std::string& propName);
  // Runs the named property's Edit (its dialog); "Parent.Sub" names a sub-property.
  void Edit(const std::string& propName);

private:
  class RecordedChange {
  public:
    RecordedChange(TFormDesigner* designer, const std::vector<TPersistent*>& selection);
    ~RecordedChange();
    RecordedChange(const RecordedChange&) = delete;
    RecordedChange& operator=(const RecordedChange&) = delete;

  private:
    TFormDesigner* designer_ = nullptr;
  };
  std::unique_ptr<TPropertyEditor> Find(const std::string& propName);
  TFormDesigner* designer_;
  std::vector<TPersistent*> selection_;
};
