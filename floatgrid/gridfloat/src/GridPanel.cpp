// The panel that hosts a floating control in its cell. It paints around its windowed
// children (so a copy painted into the grid never has the panel's face over the control),
// never erases its background, and hands every mouse message to the control it hosts.
#include <gridfloat/GridSrc.h>

#include <gdi/Gdi.h>
#include <win/Windows.h>

#include <classes/Published.h>

IMPLEMENT_CLASS(TGridPanel) {}

TGridPanel::TGridPanel(TComponent* AOwner) : TPanel(AOwner) { SetTabStop(false); }

void TGridPanel::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = HDC(Message.WParam);
    const bool began = dc == nullptr;
    if (began) {
      dc = BeginPaint(GetHandle(), &ps);
      Message.WParam = WPARAM(dc);
    }
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = GetClipRgn(dc, saved) == 1;
    auto restore = [&] {
      SelectClipRgn(dc, hadClip ? saved : nullptr);
      DeleteObject(saved);
      if (began) {
        EndPaint(GetHandle(), &ps);
        Message.WParam = 0;
      }
    };
    try {
      for (int i = 0; i < GetControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(GetControls(i)))
          ExcludeClipRect(dc, child->GetLeft(), child->GetTop(), child->GetLeft() + child->GetWidth(),
                          child->GetTop() + child->GetHeight());
      TPanel::WndProc(Message);
    } catch (...) {
      restore();
      throw;
    }
    restore();
    return;
  }
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 0;
    return;
  }
  if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= 0x020A) {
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
