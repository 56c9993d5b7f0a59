// The form designer's window: the designed form shown inside a frame window of the IDE (so
// its own Left and Top stay what they are), worked on with the mouse and keys. A palette
// class pressed and a click drops a component (into the container under the click); a click
// selects (handles drawn), Shift+click adds or removes, dragging moves, a handle resizes,
// Delete removes, a right click shows the component editor's verbs, a double click runs its
// Edit. Components that are no controls show as icons with their palette bitmap, at the place
// the form file keeps for them. Arrow keys move the selection by a pixel, Shift+arrows size
// it; the right-click menu adds Align, Size, Tab Order, Bring to Front and Send to Back to the
// verbs. Every change is one step of the designer's Undo.
#pragma once
#include "Arrange.h"
#include "FormChanges.h"
#include "Workspace.h"

#include <classes/Component.h>
#include <vcl/Controls.h>
#include <win/Types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TComponentEditor;
class TControl;
class TForm;
class TPopupMenu;
class TWinControl;

namespace idehost {

class DesignSurface : public TObject {
public:
  explicit DesignSurface(Workspace& workspace);
  ~DesignSurface() override;
  TForm* Frame() const { return frame_; }
  void Show();
  // Follows the workspace's form: shows it in the frame, drops what left the form from the
  // selection, places the icons and the handles.
  void Refresh();
  // Lets go of the designed form before it is freed.
  void Detach();
  const std::vector<TComponent*>& Selection() const { return selection_; }
  void Select(const std::vector<TComponent*>& components);
  // Whether the keyboard is on the designed form (its window or the designer's frame).
  bool HasFocus() const;

  // ---- The Edit menu's commands on the designed form
  void Undo();
  void Redo();
  // The selected components as form text on the clipboard (Cut deletes them after).
  void CopySelection();
  void CutSelection();
  // The clipboard's form text read onto the form: into the one selected container, else the
  // form. Text that holds no components is reported and changes nothing.
  void Paste();
  void DeleteSelection();
  void SelectAll();

  // ---- The right-click menu's commands on the selection
  void AlignSelection(HorzAlign horz, VertAlign vert);
  void SizeSelection(const SizeChoice& choice);
  void BringSelectionToFront();
  void SendSelectionToBack();
  // The controls of the container the selection is in (or the selected container), by name
  // in tab order; SetTabOrder gives them that order.
  std::vector<std::string> TabOrder() const;
  void SetTabOrder(const std::vector<std::string>& names);

  std::function<std::string()> PaletteClass;  // the class to drop; "" when none is pressed
  std::function<void()> OnDropped;            // a component was dropped
  std::function<void()> OnSelectionChanged;   // the selection or a selected component changed

private:
  enum class Drag { None, Move, Resize };
  struct Grab {
    int edge;  // 0..7: left-top, top, right-top, right, right-bottom, bottom, left-bottom, left
  };
  void AppMessage(TMsg& msg, bool& handled);
  void MouseDown(TPoint at, TShiftState shift, bool doubleClick);
  void MouseMove(TPoint at);
  void MouseUp();
  void RightClick(TPoint at, TPoint screen);
  // Arrow keys: the selection moved by dx, dy, or sized by them.
  void Nudge(int dx, int dy, bool size);
  void DropComponent(const std::string& className, TPoint at);
  // The designed component under a form point (the form itself when none).
  TComponent* ComponentAt(TPoint at);
  TControl* ControlAt(TWinControl* parent, TPoint at);
  // The control that shows a component on the form: itself, or its icon.
  TControl* ShownBy(TComponent* component) const;
  TRect FormRect(TControl* control) const;
  void SetFormRect(TControl* control, const TRect& rect);
  // The place of a selected component on the form: its control's, or its icon's (which
  // moves its design place and keeps its size).
  TRect PlaceOf(TComponent* component) const;
  void SetPlace(TComponent* component, const TRect& rect);
  // The selected components but the form, in the order they were selected.
  std::vector<TComponent*> SelectedComponents() const;
  // The container whose controls Tab Order lists.
  TWinControl* TabOrderParent() const;
  // Runs a change of the touched components as one undo step, then shows it.
  void Record(const std::vector<TComponent*>& touched, const std::function<void()>& change);
  void PlaceHandles();
  void ClearHandles();
  bool IsHandle(TControl* control) const;
  // Brings the icons of the components that are no controls in step; `addedFrom`: only the
  // components from there on were added since the last look, the others stayed.
  void SyncIcons(std::optional<int> addedFrom);
  void Changed();
  void VerbClick(TObject* sender);
  void MenuCommand(TObject* sender);
  void AddMenuCommand(const std::string& caption, int command, bool enabled);
  TForm* DesignedForm() const;

  Workspace& workspace_;
  TForm* frame_ = nullptr;
  TForm* attached_ = nullptr;
  bool shown_ = false;  // the designed form is shown in the frame once the desktop shows
  std::vector<TComponent*> selection_;
  std::map<TComponent*, TControl*> icons_;
  FormChanges changes_;  // since the icons and the selection were last brought in step
  std::map<TControl*, Grab> handles_;  // the handles shown
  std::vector<TControl*> handlePool_;   // every handle made, shown or hidden
  TPopupMenu* verbs_ = nullptr;
  std::unique_ptr<TComponentEditor> verbEditor_;
  Drag drag_ = Drag::None;
  int dragEdge_ = 0;
  bool dragMoved_ = false;
  bool dragRecording_ = false;  // a drag's change is being recorded
  TPoint dragStart_{};
  std::vector<std::pair<TControl*, TRect>> dragOriginal_;
  DWORD lastDownTime_ = 0;
  TPoint lastDown_{-100, -100};
};

}  // namespace idehost
