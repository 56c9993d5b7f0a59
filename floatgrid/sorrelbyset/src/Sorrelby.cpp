// The grid check box.
#include <sorrelbyset/Sorrelby.h>

#include <classes/Published.h>
#include <classes/TypInfo.h>
#include <vcl/Grids.h>
#include <win/Windows.h>

// Lets a data-aware check box live inside a grid cell and share keyboard and mouse with the grid.
// TSorrelby owns a TChkGridParent, which holds the grid and field and sizes the box when it
// attaches; Loaded starts that once both are set. While attached, key messages are either passed
// to the grid or kept, and clicks reach the base class only if the grid allows editing. The
// clicked_ flag links the two paths, since it decides who gets Escape.
IMPLEMENT_CLASS(TChkGridParent) {
  Published<&TGridParent::GetBevel, &TGridParent::SetBevel>("Bevel", bvRaised);
  Published<&TGridParent::GetColor, &TGridParent::SetColor>("Color", clBtnFace).Type(TypeInfo_TColor());
  Published<&TGridParent::GetField, &TGridParent::SetField>("Field");
  Published<&TGridParent::GetGrid, &TGridParent::SetGrid>("Grid");
  Published<&TChkGridParent::GetShrink, &TChkGridParent::SetShrink>("Shrink", true);
  Published<&TGridParent::GetVisible, &TGridParent::SetVisible>("Visible", true);
}

TChkGridParent::TChkGridParent(TWinControl* AOwner) : TGridParent(AOwner) {
  SetResize(false);
  SetShowWhen(swAlways);
  SetUsePanel(true);
}

void TChkGridParent::SetShrink(bool Value) {
  shrink_ = Value;
  // Before attaching only the flag is stored, and Attach applies the size later.
  if (Value && GetAttached() && GetControl()) {
    GetControl()->SetHeight(ShrunkHeight);
    GetControl()->SetWidth(ShrunkWidth);
  }
}

void TChkGridParent::Attach() {
  // The box gets its 13 by 14 size before the base class attaches it, because SetShrink skips a
  // control that is not yet attached.
  if (shrink_ && GetControl()) {
    GetControl()->SetHeight(ShrunkHeight);
    GetControl()->SetWidth(ShrunkWidth);
  }
  TGridParent::Attach();
}

IMPLEMENT_CLASS(TSorrelby) { Published<&TSorrelby::GetGridParent>("GridParent"); }

BEGIN_MESSAGE_MAP(TSorrelby)
  MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
  MESSAGE_HANDLER(WM_KEYDOWN, TWMKey, WMKeyDown)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
END_MESSAGE_MAP

TSorrelby::TSorrelby(TComponent* AOwner) : TDBCheckBox(AOwner), gridParent_(new TChkGridParent(this)) {}

TSorrelby::~TSorrelby() {
  delete gridParent_;
  // Attached and Notification both test this pointer for null.
  gridParent_ = nullptr;
}

void TSorrelby::Loaded() {
  // Attaching needs both grid and field, and is left out at design time.
  if (!GetComponentState().Contains(csDesigning) && gridParent_->GetGrid() && !gridParent_->GetField().empty())
    gridParent_->SetAttached(true);
  TDBCheckBox::Loaded();
}

void TSorrelby::Notification(TComponent* AComponent, TOperation Operation) {
  TDBCheckBox::Notification(AComponent, Operation);
  // The grid parent is no component and cannot watch its grid itself.
  if (Operation == opRemove && gridParent_ && AComponent == gridParent_->GetGrid()) gridParent_->SetGrid(nullptr);
}

bool TSorrelby::GridAllowsEditing() const {
  TCustomGrid* grid = gridParent_->GetGrid();
  if (!grid) return false;
  // The property is looked up by name at run time because a grid class need not publish it;
  // without it only goEditing decides.
  if (PPropInfo info = GetPropInfo(grid, "ReadOnly", TTypeKinds{tkEnumeration}))
    if (GetOrdProp(grid, info) != 0) return false;
  return grid->GetOptions().Contains(goEditing);
}

void TSorrelby::CNCommand(TWMCommand& Message) {
  const bool clickedNow = Message.NotifyCode() == BN_CLICKED;
  // Set even when the click is swallowed below, so the next Escape still goes to the box.
  if (clickedNow) clicked_ = true;
  if (clickedNow && Attached() && !GridAllowsEditing()) return;  // swallowed: the value stays
  INHERITED_MESSAGE(Message);
}

void TSorrelby::WMKeyDown(TWMKey& Message) {
  const WORD key = Message.CharCode();
  bool handedOver = false;
  switch (key) {
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_LEFT: case VK_RIGHT:
    case VK_HOME: case VK_END: case VK_TAB: case VK_DELETE:
      handedOver = true;
      break;
    case VK_ESCAPE:
      // After a click the first Escape stays with the box and clears the flag, and a second one
      // goes to the grid.
      handedOver = !clicked_;
      break;
    default:
      break;
  }
  if (handedOver && Attached()) {
    TCustomGrid* grid = gridParent_->GetGrid();
    // Focus moves first, so the keys that follow reach the grid directly; this one is resent
    // unchanged.
    if (grid->CanFocus()) grid->SetFocus();
    if (grid->HandleAllocated()) SendMessage(grid->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  INHERITED_MESSAGE(Message);
  if (key == VK_ESCAPE) clicked_ = false;
}

void TSorrelby::WMGetDlgCode(TMessage& Message) {
  INHERITED_MESSAGE(Message);
  // Without these bits, dialog navigation would take arrows and Tab before WMKeyDown saw them.
  if (Attached()) Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
}

void TSorrelby::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 0;
    return;
  }
  if (Message.Msg == WM_MOUSEMOVE || Message.Msg == WM_LBUTTONUP) {
    // While a button is held, a mouse that leaves the box but stays inside its parent (the
    // cell's panel) still counts as over the box. The window layer's button judges the
    // release by its point too, so the release is mapped the same way.
    int x = static_cast<short>(LOWORD(Message.LParam));
    // The cast through short keeps the sign: 0xFFFF becomes -1, a point just above the box.
    int y = static_cast<short>(HIWORD(Message.LParam));
    if (TWinControl* parent = GetParent()) {
      // With the box at left 20, 13 wide, in a parent 60 wide, x = -5 lies at 15 in the parent and
      // becomes 1. So does x = 30, at 50, while x = 45 lies at 65, outside, and is kept.
      if ((x < 0 && x + GetLeft() > 0) || (x > GetWidth() && x + GetLeft() < parent->GetWidth())) x = 1;
      if ((y < 0 && y + GetTop() > 0) || (y > GetHeight() && y + GetTop() < parent->GetHeight())) y = 1;
    }
    Message.LParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  }
  TDBCheckBox::WndProc(Message);
}
