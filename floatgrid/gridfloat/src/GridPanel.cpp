// The panel that hosts a floating control in its cell. It paints around its windowed
// children (so a copy painted into the grid never has the panel's face over the control),
// never erases its background, and hands every mouse message to the control it hosts.
#include <gridfloat/GridSrc.h>

#include "FloatHelpers.h"


#include <classes/Published.h>

IMPLEMENT_CLASS(TGridPanel) {}

TGridPanel::TGridPanel(TComponent* AOwner) : TPanel(AOwner) { SetTabStop(false); }

void TGridPanel::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    gridfloat::PaintScope scope(GetHandle(), Message);
    for (int i = 0; i < GetControlCount(); ++i)
      if (auto* child = dynamic_cast<TWinControl*>(GetControls(i))) scope.Exclude(child->GetBoundsRect());
    TPanel::WndProc(Message);
    return;
  }
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 0;
    return;
  }
  if (gridfloat::IsMouseMessage(Message.Msg)) {
    if (GetControlCount() > 0) {
      TControl* child = GetControls(0);
      if (auto* windowed = dynamic_cast<TWinControl*>(child))
        Message.Result = SendMessage(windowed->GetHandle(), Message.Msg, Message.WParam, MAKELPARAM(1, 1));
      else
        Message.Result = child->Perform(Message.Msg, Message.WParam, MAKELPARAM(1, 1));
    }
    return;
  }
  TPanel::WndProc(Message);
}
