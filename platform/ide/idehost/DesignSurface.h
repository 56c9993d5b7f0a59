// The form designer's window: the designed form shown inside a frame window of the IDE (so
// its own Left and Top stay what they are), worked on with the mouse and keys. A palette
// class pressed and a click drops a component (into the container under the click); a click
// selects (handles drawn), Shift+click adds or removes, dragging moves, a handle resizes,
// Delete removes, a right click shows the component editor's verbs, a double click runs its
// Edit. Components that are no controls show as icons with their palette bitmap.
#pragma once
#include "Workspace.h"

#include <classes/Component.h>
#include <vcl/Controls.h>
#include <win/Types.h>

#include <functional>
#include <map>
#include <memory>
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
  void DeleteSelection();
  void DropComponent(const std::string& className, TPoint at);
  // The designed component under a form point (the form itself when none).
  TComponent* ComponentAt(TPoint at);
  TControl* ControlAt(TWinControl* parent, TPoint at);
  // The control that shows a component on the form: itself, or its icon.
  TControl* ShownBy(TComponent* component) const;
  TRect FormRect(TControl* control) const;
  void SetFormRect(TControl* control, const TRect& rect);
  void PlaceHandles();
  void ClearHandles();
  void SyncIcons();
  void Changed();
  void VerbClick(TObject* sender);
  TForm* DesignedForm() const;

  Workspace& workspace_;
  TForm* frame_ = nullptr;
  TForm* attached_ = nullptr;
  bool shown_ = false;  // the designed form is shown in the frame once the desktop shows
  std::vector<TComponent*> selection_;
  std::map<TComponent*, TControl*> icons_;
  std::map<TControl*, Grab> handles_;
  TPopupMenu* verbs_ = nullptr;
  std::unique_ptr<TComponentEditor> verbEditor_;
  Drag drag_ = Drag::None;
  int dragEdge_ = 0;
  bool dragMoved_ = false;
  TPoint dragStart_{};
  std::vector<std::pair<TControl*, TRect>> dragOriginal_;
  DWORD lastDownTime_ = 0;
  TPoint lastDown_{-100, -100};
};

}  // namespace idehost
