// The data-aware image with its enlarged view.
#include <havelinset/Havelin.h>

#include "HavelinBlob.h"

#include <classes/Published.h>
#include <dbctrls/DBGrids.h>
#include <gdi/Gdi.h>
#include <gdi/Graphic.h>
#include <gdi/Picture.h>
#include <gdi/Surface.h>
#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <win/Windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>

// ---- TEnlargeOptions -------------------------------------------------------------------------
IMPLEMENT_CLASS(TEnlargeOptions) {
  // The defaults stated here equal the initial values of the members in the class, so change both
  // together.
  Published<&TEnlargeOptions::GetAlignHorizontally, &TEnlargeOptions::SetAlignHorizontally>(
      "AlignHorizontally", TEnlargeAlignHorizontally::daLeft);
  Published<&TEnlargeOptions::GetAlignVertically, &TEnlargeOptions::SetAlignVertically>(
      "AlignVertically", TEnlargeAlignVertically::daBottom);
  Published<&TEnlargeOptions::GetEnlargeMethod, &TEnlargeOptions::SetEnlargeMethod>("EnlargeMethod", emOriginalSize);
  Published<&TEnlargeOptions::GetEnlargePercentage, &TEnlargeOptions::SetEnlargePercentage>("EnlargePercentage", 100);
  Published<&TEnlargeOptions::GetEnlargeWhen, &TEnlargeOptions::SetEnlargeWhen>("EnlargeWhen",
                                                                                TEnlargeWhens{ewDblClick});
  Published<&TEnlargeOptions::GetFixedHeight, &TEnlargeOptions::SetFixedHeight>("FixedHeight", 0);
  Published<&TEnlargeOptions::GetFixedWidth, &TEnlargeOptions::SetFixedWidth>("FixedWidth", 0);
}

TEnlargeOptions::TEnlargeOptions(THavelin* AOwner) : image_(AOwner) {}

TPersistent* TEnlargeOptions::GetOwner() { return image_; }

// True while the owning image is being read from a form file. The size setters ask this so that a
// stored percentage or fixed size does not override the stored EnlargeMethod, in whatever order
// the properties arrive. Without an image it is false.
bool TEnlargeOptions::Reading() const {
  return image_ && (image_->GetComponentState().Contains(csReading) || image_->GetComponentState().Contains(csLoading));
}

// At run time, setting 50 on options with emOriginalSize also switches them to emPercentage;
// setting 0 or -5 changes neither the percentage nor the method.
void TEnlargeOptions::SetEnlargePercentage(int Value) {
  if (Value <= 0) return;
  enlargePercentage_ = Value;
  if (!Reading()) enlargeMethod_ = emPercentage;
}

void TEnlargeOptions::SetFixedHeight(int Value) {
  // Zero is accepted here, unlike for the percentage, and also selects emFixed outside form
  // reading.
  if (Value < 0) return;
  fixedHeight_ = Value;
  if (!Reading()) enlargeMethod_ = emFixed;
}

void TEnlargeOptions::SetFixedWidth(int Value) {
  if (Value < 0) return;
  fixedWidth_ = Value;
  if (!Reading()) enlargeMethod_ = emFixed;
}

// The timer is stopped by the old set and started by the new one, so the assignment has to stand
// between the two tests. Before the image has a window both calls do nothing, and
// THavelin::CreateWnd starts the timer later.
void TEnlargeOptions::SetEnlargeWhen(TEnlargeWhens Value) {
  if (Value == enlargeWhen_) return;
  const bool running = image_ && !image_->GetComponentState().Contains(csDesigning);
  if (running && enlargeWhen_.Contains(ewFlyOver)) image_->StopTimer();
  enlargeWhen_ = Value;
  if (running && enlargeWhen_.Contains(ewFlyOver)) image_->StartTimer();
}

void TEnlargeOptions::GetDimensions(int& AWidth, int& AHeight) {
  // Leaves both arguments as they were when there is no view, so callers must initialise them.
  if (!image_ || !image_->GetEnlargeImage()) return;
  TPicture* picture = image_->GetEnlargeImage()->GetPicture();
  // Products are taken in 64 bits and the result kept within a window surface's limit.
  auto clamp = [](std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, gdi::Surface::kMaxDimension));
  };
  switch (enlargeMethod_) {
    case emOriginalSize:
      AWidth = clamp(picture->GetWidth());
      AHeight = clamp(picture->GetHeight());
      break;
    case emPercentage:
      // The product is formed before the division: 25 pixels at 50 percent give 1250 / 100 = 12,
      // rounded down. A height of 30000 at 100000 percent makes a product of 3000000000, which
      // would not fit in 32 bits.
      AHeight = clamp(std::int64_t(picture->GetHeight()) * enlargePercentage_ / 100);
      AWidth = clamp(std::int64_t(picture->GetWidth()) * enlargePercentage_ / 100);
      break;
    case emFixed:
      AWidth = clamp(fixedWidth_);
      AHeight = clamp(fixedHeight_);
      break;
  }
}

// ---- TEnlargeImage ---------------------------------------------------------------------------
IMPLEMENT_CLASS(TEnlargeImage) {}

// Starts hidden, because Enlarge and CloseUp take the Visible property as the sign of an open
// view. Stretching makes the picture fill whatever size DoEnlarge gives the window.
TEnlargeImage::TEnlargeImage(TComponent* AOwner) : TDBImage(AOwner) {
  SetTabStop(false);
  SetVisible(false);
  SetStretch(true);
  controlStyle_.Include(csReplicatable);
}

void TEnlargeImage::CreateParams(TCreateParams& Params) {
  TDBImage::CreateParams(Params);
  // Assigned, not added, so the class styles set by the base are replaced. CS_SAVEBITS asks
  // Windows to keep the screen area under the view, and the tool window style keeps it off the
  // taskbar.
  Params.WindowClass.style = CS_SAVEBITS;
  if (NewStyleControls) Params.ExStyle |= WS_EX_TOOLWINDOW;
}

void TEnlargeImage::CreateWnd() {
  TDBImage::CreateWnd();
  if (GetComponentState().Contains(csDesigning)) return;
  // A window of the desktop, though its image stays its parent among the controls.
  ::SetParent(GetHandle(), nullptr);
  // Gives WM_SETFOCUS straight to the default window procedure, past WndProc; this call does not
  // itself move the focus.
  CallWindowProc(GetDefWndProc(), GetHandle(), WM_SETFOCUS, 0, 0);
}

// Reports the background as erased without drawing it, which avoids a blank flash before each
// paint.
void TEnlargeImage::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 1;
    return;
  }
  TDBImage::WndProc(Message);
}

// Draws nothing during a paint copy, so the view does not appear in the rows into which its image
// is replicated.
void TEnlargeImage::Paint() {
  if (GetControlState().Contains(csPaintCopy)) return;
  TDBImage::Paint();
}

void TEnlargeImage::Click() {
  TDBImage::Click();
  // A click on the view closes it through its image's Escape.
  if (image_) {
    // Disarmed at once, so a timer tick that comes before the posted key does not treat the
    // fly-over as ready to open.
    image_->flyOverArmed_ = false;
    // Posted and not called directly: the Escape reaches WMKeyDown and then CloseUp, which deletes
    // this view, so it must run after Click has returned.
    if (image_->HandleAllocated()) PostMessage(image_->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  }
}

// ---- TImgGridParent --------------------------------------------------------------------------
IMPLEMENT_CLASS(TImgGridParent) {
  Published<&TGridParent::GetField, &TGridParent::SetField>("Field");
  Published<&TGridParent::GetGrid, &TGridParent::SetGrid>("Grid");
  Published<&TGridParent::GetVisible, &TGridParent::SetVisible>("Visible", true);
}

TImgGridParent::TImgGridParent(TWinControl* AOwner) : TGridParent(AOwner) {
  SetResize(true);
  SetShowWhen(swAlways);
  SetUsePanel(false);
}

// ---- THavelin --------------------------------------------------------------------------------
IMPLEMENT_CLASS(THavelin) {
  // Has no setter, since the image creates and deletes its grid parent itself; only the properties
  // inside it can be edited.
  Published<&THavelin::GetGridParent>("GridParent");
  Published<&THavelin::GetEnlargeOptions, &THavelin::SetEnlargeOptions>("EnlargeOptions");
  Published<&THavelin::OnEnlarge>("OnEnlarge");
  Published<&THavelin::OnCloseUp>("OnCloseUp");
}

// WMTimer and WMEraseBkgnd end their message here, CMCancelMode passes it to DefaultHandler, and
// the other handlers call the inherited one.
BEGIN_MESSAGE_MAP(THavelin)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(WM_KEYDOWN, TWMKey, WMKeyDown)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMKillFocus)
  MESSAGE_HANDLER(CM_CANCELMODE, TCMCancelMode, CMCancelMode)
  MESSAGE_HANDLER(WM_TIMER, TMessage, WMTimer)
  MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
END_MESSAGE_MAP

THavelin::THavelin(TComponent* AOwner) : TDBImage(AOwner) {
  controlStyle_.Include(csReplicatable);
  gridParent_ = new TImgGridParent(this);
  enlargeOptions_ = new TEnlargeOptions(this);
  // The base handler is saved before it is replaced, so that FieldDataChange can call it and the
  // destructor can put it back.
  baseDataChange_ = GetDataLink()->OnDataChange;
  GetDataLink()->OnDataChange = {this, &THavelin::FieldDataChange};
}

THavelin::~THavelin() {
  // Restored first, so that a data change during the teardown no longer reaches FieldDataChange.
  // The grid parent pointer is then cleared, after which Attached() answers false, and the view is
  // closed while the options still exist.
  GetDataLink()->OnDataChange = baseDataChange_;
  delete gridParent_;
  gridParent_ = nullptr;
  CloseUp();
  delete enlargeOptions_;
  enlargeOptions_ = nullptr;
}

// Attaches the image to its grid at run time only, and only when both a grid and a field are set.
// The border goes so that the picture can use the whole cell. The floater is asked for after
// attaching and may be null.
void THavelin::Loaded() {
  if (!GetComponentState().Contains(csDesigning) && gridParent_->GetGrid() && !gridParent_->GetField().empty()) {
    gridParent_->SetAttached(true);
    SetBorderStyle(bsNone);
    if (TFloater* floater = gridParent_->GetFloater()) floater->OnGridMessage = {this, &THavelin::GridMessage};
  }
  TDBImage::Loaded();
}

void THavelin::Notification(TComponent* AComponent, TOperation Operation) {
  TDBImage::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The grid parent is tested because a notification can arrive before the constructor has made it
  // or after the destructor has cleared it.
  if (gridParent_ && AComponent == gridParent_->GetGrid()) gridParent_->SetGrid(nullptr);
  // Covers a view freed by someone else; DoCloseUp clears the pointer itself before it deletes.
  if (AComponent == enlargeImage_) enlargeImage_ = nullptr;
}

void THavelin::CreateWnd() {
  TDBImage::CreateWnd();
  // A timer belongs to its window and is lost when the window is recreated, so it is started again
  // with every new handle. This also serves an ewFlyOver that was set before there was a window.
  if (!GetComponentState().Contains(csDesigning) && enlargeOptions_->GetEnlargeWhen().Contains(ewFlyOver))
    StartTimer();
}

void THavelin::StartTimer() {
  // Setting a timer with the same window and number replaces the running one, so repeated calls do
  // not add up.
  if (HandleAllocated()) SetTimer(GetHandle(), FlyOverTimer, FlyOverPeriod, nullptr);
}

void THavelin::StopTimer() {
  if (HandleAllocated()) KillTimer(GetHandle(), FlyOverTimer);
}

// The control's top left corner on the screen. At 10, 20 in a parent whose client area begins at
// 300, 200 it is 310, 220. Without a parent the plain position comes back, which is why Click and
// DblClick test for one first.
TPoint THavelin::ScreenOrigin() const {
  TWinControl* parent = GetParent();
  TPoint p{GetLeft(), GetTop()};
  return parent ? parent->ClientToScreen(p) : p;
}

void THavelin::LoadViewPicture() {
  if (!enlargeImage_) return;
  // Dropped before loading, so a load from any other path does not pass for the fly-over's row.
  // RefreshView and RememberView set the mark again afterwards.
  flyOverLoadedRecord_ = -1;
  TPicture* picture = enlargeImage_->GetPicture();
  try {
    // The field gives the picture of the link's active record, which FlyOverTick moves for the
    // time of the load. Without a field the image's own picture is used.
    if (TField* field = GetField()) picture->Assign(field);
    else picture->Assign(GetPicture());
  } catch (const Exception&) {
    // No readable picture: the view shows empty.
    picture->SetGraphic(nullptr);
  }
  enlargeImage_->Invalidate();
}

void THavelin::CreateEnlarge() {
  enlargeImage_ = new TEnlargeImage(this);
  // As a child of the image, the view can be traced to the form by GetParentForm, although its
  // window is moved to the desktop.
  enlargeImage_->SetParent(this);
  enlargeImage_->SetImage(this);
  LoadViewPicture();
}

// Raises OnEnlarge only while the view is hidden, so the repeated ticks of a resting mouse do not
// raise it again, but DoEnlarge still places the view each time. The view already exists during
// the event, and a picture changed there counts in the size computed afterwards.
void THavelin::Enlarge(TEnlargeState State, const TPoint& ScreenPoint) {
  if (!enlargeImage_) CreateEnlarge();
  if (enlargeImage_ && !enlargeImage_->GetVisible() && OnEnlarge) OnEnlarge(this, State, ScreenPoint);
  DoEnlarge(State, ScreenPoint);
}

void THavelin::DoEnlarge(TEnlargeState, const TPoint& ScreenPoint) {
  // Tested again because DoEnlarge can be called by itself, and because the OnEnlarge handler ran
  // in between.
  if (!enlargeImage_) CreateEnlarge();
  if (!enlargeImage_) return;
  // Lets the active control close whatever it has dropped down. If that control is this image,
  // CMCancelMode recognises the view as the sender and leaves it open.
  if (TCustomForm* form = GetParentForm(enlargeImage_)) {
    // The form's cancel-mode notification, with the view as its sender.
    if (TWinControl* active = form->GetActiveControl())
      active->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(enlargeImage_)));
  }
  // Must start at zero, because GetDimensions may leave them untouched.
  int w = 0, h = 0;
  enlargeOptions_->GetDimensions(w, h);
  int x = ScreenPoint.x, y = ScreenPoint.y;
  if (NewStyleControls) {
    if (GetCtl3D() && GetBorderStyle() == bsSingle) x -= 2 * GetSystemMetrics(SM_CXBORDER);
    y -= GetSystemMetrics(SM_CYBORDER);
  }
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // The view's bottom at the control's bottom, measured with the view's size before this move.
  const int bottomAligned = y - enlargeImage_->GetClientHeight() + GetClientHeight();
  // The view normally starts at the control's top. With y 700, a view 200 high and a screen of
  // 768, the bottom would be at 900, and 700 - 200 - 1 = 499 shows room above, so bottomAligned is
  // taken. With y 100 and a height of 700 there is no such room, and top stays 100.
  int top = y;
  if (enlargeOptions_->GetAlignVertically() == TEnlargeAlignVertically::daTop && y - h - 1 >= 0) top = bottomAligned;
  if (screenHeight < top + h && y - h - 1 >= 0) top = bottomAligned;
  int left = x;
  // For daRight the right edges meet: a control 100 wide at x 500 with a view 300 wide gives 100 +
  // 500 - 300 = 300. If the result is not above zero, the left edges stay aligned. For daLeft the
  // same sum is used only when the view would pass the right side of the screen.
  if (enlargeOptions_->GetAlignHorizontally() == TEnlargeAlignHorizontally::daRight) {
    if (GetWidth() + x - w > 0) left = GetWidth() + x - w;
  } else if (screenWidth < x + w) {
    left = GetWidth() + x - w;
  }
  // Asking for the handle creates the window if needed; CreateWnd then makes it a desktop window,
  // so the position below is in screen coordinates.
  HWND view = enlargeImage_->GetHandle();
  SetWindowPos(view, HWND_TOP, left, top, w, h, SWP_SHOWWINDOW);
  // A form that stays on top would cover an ordinary window, so the view joins the topmost ones.
  // The flags leave its place, size and activation alone.
  TCustomForm* ownerForm = dynamic_cast<TCustomForm*>(GetOwner());
  if (ownerForm && ownerForm->GetFormStyle() == fsStayOnTop)
    SetWindowPos(view, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The window is already placed and shown; setting the property lets the Visible tests elsewhere
  // see the view as open.
  enlargeImage_->SetVisible(true);
}

// Does nothing when no view is open, so Escape, loss of focus, cancel mode and the timer may all
// call it. Disarming keeps the fly-over from reopening at once under a resting mouse. OnCloseUp
// runs before the view is deleted, so a handler can still read it.
void THavelin::CloseUp() {
  if (!enlargeImage_ || !enlargeImage_->GetVisible()) return;
  flyOverArmed_ = false;
  flyOverShown_ = false;
  if (OnCloseUp) OnCloseUp(this);
  DoCloseUp();
}

void THavelin::DoCloseUp() {
  if (!enlargeImage_ || !enlargeImage_->GetVisible()) return;
  TEnlargeImage* view = enlargeImage_;
  // Cleared before hiding and deleting, so that a message caused by either of them that leads back
  // to CloseUp finds no view and does not delete it twice.
  enlargeImage_ = nullptr;
  flyOverLoadedRecord_ = -1;
  view->Hide();
  delete view;
}

void THavelin::Click() {
  TDBImage::Click();
  if (enlargeOptions_->GetEnlargeWhen().Contains(ewClick) && GetParent()) Enlarge(esClick, ScreenOrigin());
}

void THavelin::DblClick() {
  TDBImage::DblClick();
  if (enlargeOptions_->GetEnlargeWhen().Contains(ewDblClick) && GetParent()) Enlarge(esDblClick, ScreenOrigin());
}

// Focus opens the view only when the image's parent is a grid, and not while a column is being
// sized or moved.
void THavelin::CMEnter(TMessage& Message) {
  INHERITED_MESSAGE(Message);
  auto* grid = dynamic_cast<TCustomGrid*>(GetParent());
  if (!enlargeOptions_->GetEnlargeWhen().Contains(ewFocus) || !grid) return;
  if (grid->GetGridState() == gsColSizing || grid->GetGridState() == gsColMoving) return;
  flyOverArmed_ = false;
  // Refreshes a view that is already there, as the grid may have moved to another record. Without
  // one this does nothing, and Enlarge loads the picture when it creates the view.
  LoadViewPicture();
  Enlarge(esFocus, ScreenOrigin());
}

// The view is not closed here; WMKillFocus does that.
void THavelin::CMExit(TMessage& Message) { INHERITED_MESSAGE(Message); }

// Connected to the floater in Loaded. A left press in the grid while a view exists places the view
// anew at the control's current position.
void THavelin::GridMessage(TObject*, TMessage& Message) {
  if (Message.Msg == WM_LBUTTONDOWN && enlargeImage_ && dynamic_cast<TCustomGrid*>(GetParent()))
    Enlarge(esFocus, ScreenOrigin());
}

void THavelin::WMKeyDown(TWMKey& Message) {
  INHERITED_MESSAGE(Message);
  const WORD key = Message.CharCode();
  if (key == VK_ESCAPE) {
    CloseUp();
    return;
  }
  switch (key) {
    case VK_TAB: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_DELETE:
      // The grid gets the focus first and then the same key message, so that navigation goes on in
      // the grid while the image floats over it. Moving the focus away also closes the view
      // through WMKillFocus.
      if (Attached()) {
        TCustomGrid* grid = gridParent_->GetGrid();
        if (grid->CanFocus()) grid->SetFocus();
        if (grid->HandleAllocated()) SendMessage(grid->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
      }
      break;
    default:
      break;
  }
}

void THavelin::WMGetDlgCode(TMessage& Message) {
  INHERITED_MESSAGE(Message);
  // Without these flags the dialog handling would use up arrows and Tab before WMKeyDown could
  // pass them to the grid. An image outside a grid keeps the usual Tab behaviour.
  if (Attached()) Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
}

void THavelin::WMKillFocus(TMessage& Message) {
  CloseUp();
  INHERITED_MESSAGE(Message);
}

void THavelin::CMCancelMode(TCMCancelMode& Message) {
  TControl* sender = Message.Control();
  // The view and the image itself count as one control here; only a different sender closes the
  // view.
  if (sender != this && sender != enlargeImage_) CloseUp();
  DefaultHandler(Message);
}

// Paint covers the whole client area itself, so erasing first would only cause flicker.
void THavelin::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void THavelin::WMTimer(TMessage&) { FlyOverTick(); }

// Tells whether the point is over the control and not covered. The right and bottom edges are
// exclusive: an origin of 100 and a width of 50 cover 100 to 149.
bool THavelin::IsFlyOver(TControl* AControl, const TPoint& ScreenPoint) {
  if (!AControl || !AControl->GetParent()) return false;
  auto inClient = [&](TControl* c) {
    const TPoint origin = c->ClientToScreen(TPoint{0, 0});
    return ScreenPoint.x >= origin.x && ScreenPoint.y >= origin.y && ScreenPoint.x < origin.x + c->GetClientWidth() &&
           ScreenPoint.y < origin.y + c->GetClientHeight();
  };
  if (!inClient(AControl)) return false;
  if (enlargeImage_) {
    // The view covers the control: covering is judged by the sibling order.
    TWinControl* parent = AControl->GetParent();
    bool after = false;
    for (int i = 0; i < parent->GetControlCount(); ++i) {
      TControl* sibling = parent->GetControls(i);
      // Later siblings lie in front, so only visible ones after the control can cover it.
      if (sibling == AControl) {
        after = true;
        continue;
      }
      if (after && sibling->GetVisible() && inClient(sibling)) return false;
    }
    return true;
  }
  // A control without a window of its own, or one whose window is not yet created, counts as
  // uncovered once the point lies inside it.
  auto* win = dynamic_cast<TWinControl*>(AControl);
  if (!win || !win->HandleAllocated()) return true;
  const TPoint p = AControl->ScreenToClient(ScreenPoint);
  HDC dc = GetDC(win->GetHandle());
  const bool visible = PtVisible(dc, p.x, p.y) != 0;
  ReleaseDC(win->GetHandle(), dc);
  return visible;
}

// Each tick ends in one of three ways: the view is shown or kept for the row or image under the
// mouse, the tick is ignored, or it reaches the end, where a view shown by the fly-over is closed.
// A view opened by a click or by focus is not closed there, as flyOverShown_ is false.
void THavelin::FlyOverTick() {
  TWinControl* parent = GetParent();
  if (!parent) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  const TPoint mouse{cursor.x, cursor.y};
  TCustomForm* form = GetParentForm(this);
  auto overForm = [&] {
    // Only the active form reacts, so the mouse passing over an inactive one opens nothing.
    if (!form || Screen->GetActiveForm() != form) return false;
    const TPoint origin = form->ClientToScreen(TPoint{0, 0});
    return mouse.x >= origin.x && mouse.y >= origin.y && mouse.x < origin.x + form->GetClientWidth() &&
           mouse.y < origin.y + form->GetClientHeight();
  };
  TGridSource* source = Attached() ? gridParent_->GetGridSource() : nullptr;
  TDataLink* link = source ? source->GetDataLink() : nullptr;
  if (link) {
    TCustomGrid* grid = gridParent_->GetGrid();
    TFloater* floater = gridParent_->GetFloater();
    if (overForm() && IsFlyOver(grid, mouse)) {
      if (grid->GetGridState() == gsColSizing || grid->GetGridState() == gsColMoving) return;
      const TPoint p = grid->ScreenToClient(mouse);
      const TGridCoord cell = grid->MouseCoord(p.x, p.y);
      // Title rows are not records: with one fixed row, the cell with Y 3 shows record 2.
      const int record = cell.Y - grid->GetFixedRows();
      // A row whose buffer holds no record (past the link's record count) is not over.
      if (floater && cell.X == floater->GetCol() && cell.Y >= grid->GetFixedRows() && record < link->GetRecordCount()) {
        const TRect r = grid->CellRect(cell.X, cell.Y);
        const TPoint at = grid->ClientToScreen(TPoint{r.left, r.top});
        const int saved = link->GetActiveRecord();
        try {
          // After a close, the same row stays quiet until the mouse has left it; a different row
          // opens even while disarmed.
          if (!flyOverArmed_ && record == flyOverRecord_) {
            link->SetActiveRecord(saved);
            return;
          }
          flyOverRecord_ = record;
          // The link points to the hovered row only while its picture is read and shown. The saved
          // record is put back on normal and failing paths alike, otherwise the grid would go on
          // with the wrong active row.
          link->SetActiveRecord(record);
          RefreshView(record);
          Enlarge(esFlyOver, at);
          // Needed after Enlarge, because a view created there was loaded by LoadViewPicture,
          // which resets the mark to -1.
          RememberView(record);
          flyOverShown_ = true;
        } catch (...) {
          link->SetActiveRecord(saved);
          throw;
        }
        link->SetActiveRecord(saved);
        return;
      }
    }
  } else if (overForm() && IsFlyOver(this, mouse)) {
    // A plain image has just one place to hover, so a disarmed one waits until the mouse has left.
    if (!flyOverArmed_) return;
    RefreshView(0);
    Enlarge(esFlyOver, ScreenOrigin());
    RememberView(0);
    flyOverShown_ = true;
    return;
  }
  // The mouse is not over.
  if (flyOverShown_) CloseUp();
  // Comes after CloseUp, which disarms; in the opposite order the fly-over would stay off after
  // the mouse has left.
  flyOverArmed_ = true;
}

void THavelin::FieldDataChange(TObject* Sender) {
  // Any change of the records or of their position: the view's picture is read again.
  flyOverLoadedRecord_ = -1;
  if (baseDataChange_) baseDataChange_(Sender);
}

void THavelin::RefreshView(int Record) {
  if (!enlargeImage_) return;
  // A tick at rest over the same row, with no data change since, decodes nothing.
  if (Record == flyOverLoadedRecord_) return;
  LoadViewPicture();
  // Set after the load, since LoadViewPicture has just reset it.
  flyOverLoadedRecord_ = Record;
}

void THavelin::RememberView(int Record) {
  // A view created by this tick holds this row's picture already.
  if (enlargeImage_) flyOverLoadedRecord_ = Record;
}

void THavelin::ReadCopyPicture(TPicture* Picture) {
  auto* blob = dynamic_cast<TBlobField*>(GetField());
  try {
    // While inserting, the bytes are read from the blob itself; in other states the picture is
    // assigned from the field.
    if (blob && blob->GetDataSet() && blob->GetDataSet()->GetState() == dsInsert) {
      TReadOnlyBlobStream stream(blob);
      const LongInt size = stream.GetBlobSize();
      if (size >= 8) {
        Byte header[8] = {};
        // A recognised header of 8 bytes is left behind, so the bitmap is read from byte 8.
        // Otherwise the stream goes back to the start and the blob is read as a bare bitmap. Blobs
        // shorter than 8 bytes are not tested.
        if (stream.Read(header, 8) != 8 || !IsGraphicHeader(header, size)) stream.Seek(0, soFromBeginning);
      }
      if (size > 0) Picture->GetBitmap()->LoadFromStream(&stream);
      else Picture->SetGraphic(nullptr);
    } else {
      Picture->Assign(blob);
    }
  } catch (const Exception&) {
    // A blob that holds no readable bitmap paints empty.
    Picture->SetGraphic(nullptr);
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(Picture->GetGraphic())) bitmap->SetIgnorePalette(GetQuickDraw());
}

void THavelin::Paint() {
  TCanvas* canvas = GetCanvas();
  const bool copy = GetControlState().Contains(csPaintCopy);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(GetColor());
  TPicture picture;
  // A paint copy stands for another row, so its picture comes from the field of the record being
  // painted, not from the control's own picture.
  if (copy && dynamic_cast<TBlobField*>(GetField())) ReadCopyPicture(&picture);
  else picture.Assign(GetPicture());
  const TRect client = GetClientRect();
  TGraphic* graphic = picture.GetGraphic();
  // With the focus, the image's own bitmap shows in its own colours: its palette is selected in
  // the foreground while it draws, and put back in the background afterwards.
  HDC dc0 = canvas->GetHandle();
  HPALETTE oldPalette = nullptr;
  bool paletteSelected = false;
  if (!copy && Focused())
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic))
      if (HPALETTE palette = bitmap->GetPalette()) {
        oldPalette = SelectPalette(dc0, palette, FALSE);
        RealizePalette(dc0);
        paletteSelected = true;
      }
  // Puts the old palette back on leaving Paint, even when drawing throws. It is declared after the
  // picture and so destroyed before it, which deselects the palette before its bitmap is freed.
  struct PaletteBack {
    HDC dc;
    HPALETTE old;
    bool on;
    ~PaletteBack() {
      if (on && old) SelectPalette(dc, old, TRUE);
    }
  } paletteBack{dc0, oldPalette, paletteSelected};
  if (GetStretch()) {
    if (!graphic || graphic->Empty()) canvas->FillRect(client);
    else canvas->StretchDraw(client, graphic);
  } else {
    TRect r{0, 0, picture.GetWidth(), picture.GetHeight()};
    if (GetCenter()) {
      // A picture of 60 by 40 in a client area of 100 by 80 moves by 20 and 20. One 160 wide gets
      // -30, so its middle part shows.
      const int dx = (client.right - r.right) / 2, dy = (client.bottom - r.bottom) / 2;
      r = TRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    if (graphic && !graphic->Empty()) canvas->StretchDraw(r, graphic);
    HDC dc = canvas->GetHandle();
    const int saved = SaveDC(dc);
    // The picture's area is cut out of the clipping, so the fill colours only the margin and does
    // not paint over the picture. RestoreDC lifts the cut before the focus frame is drawn.
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    canvas->FillRect(client);
    RestoreDC(dc, saved);
  }
  TCustomForm* form = GetParentForm(this);
  // The frame follows the form's active control and is left out of paint copies, so the other rows
  // do not show it.
  if (form && form->GetActiveControl() == this && !GetComponentState().Contains(csDesigning) && !copy) {
    canvas->GetBrush()->SetColor(clWindowFrame);
    canvas->FrameRect(client);
  }
}
