// The "COMBOBOX" class: a selection field (a real "EDIT" child for CBS_SIMPLE and
// CBS_DROPDOWN, drawn by the combo for CBS_DROPDOWNLIST) over a list ("ComboLBox"). The
// simple style shows the list as a child below the field; the drop-down styles show it as a
// top-level tool window below the combo that never takes activation, while the combo holds
// the mouse capture: a click on an item selects it and closes the list, a click anywhere
// else closes it without a choice.
#include <algorithm>

#include "CtlListBox.h"

namespace win::ctl {
namespace {

// These ids reach the children through the menu-handle argument of CreateWindowEx. The WM_COMMAND
// handler tells edit and list apart by window handle, so the ids matter only to outside lookups
// such as GetDlgItem.
constexpr int kEditId = 1001;
constexpr int kListId = 1000;

// Mouse, keyboard and wheel input all end in Pick, which moves the list's selection, refreshes the
// field and notifies the parent. Drop and CloseUp are the pair that opens and closes the list, and
// dropped is the flag the other handlers go by. A notification runs the parent's code, which may
// destroy the combo, so code that goes on after one must check Gone() first.
struct ComboBox : Control {
  HWND edit = nullptr;
  HWND list = nullptr;
  // The object behind the list window, obtained with ListBoxOf. The combo reads and writes its
  // fields directly, and Teardown clears it together with list, so the two are null at the same
  // time.
  ListBox* lb = nullptr;
  WNDPROC editProc;        // the edit's own procedure, chained by our subclass
  WNDPROC editSubclass;
  HFONT font = nullptr;
  FontMetrics fm;
  int fieldHeight = 0;     // height of the combo itself (drop-down styles)
  int itemHeight = 0;      // the selection field's item height
  // An upper limit for the list, not its actual size: Drop uses less when the items need less.
  int droppedHeight = 0;   // height of the list when dropped
  int droppedWidth = 0;
  bool dropped = false;
  bool focused = false;    // the focus is on the combo or its edit
  bool buttonDown = false; // the arrow button shows pressed
  bool trackingMouse = false;  // the button that dropped the list is still held
  bool extendedUI = false;
  bool settingText = false;  // the combo itself is writing the edit's text
  bool listScrolling = false;  // the drop-down list's scroll bar has the mouse

  DWORD Style() const { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }
  // The three kinds are the numbers 1, 2 and 3 in the low two bits, not separate flags.
  // CBS_DROPDOWNLIST (3) contains the bits of both others, so the kind has to be masked and
  // compared, never tested with a single &.
  DWORD Kind() const { return Style() & 0x3; }
  bool Simple() const { return Kind() == CBS_SIMPLE; }
  bool DropList() const { return Kind() == CBS_DROPDOWNLIST; }
  bool OwnerDraw() const { return (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
  // An owner-draw combo without CBS_HASSTRINGS has only item data, no text. ShowSelection then
  // leaves the edit alone, as there is nothing to copy into it.
  bool HasStrings() const { return !OwnerDraw() || (Style() & CBS_HASSTRINGS); }

  void Notify(int code) { NotifyParent(hwnd, code); }
  void Redraw() { InvalidateRect(hwnd, nullptr, FALSE); }

  int ButtonWidth() const { return GetSystemMetrics(SM_CXVSCROLL); }
  RECT ButtonRect() const {
    RECT c = ClientRect(hwnd);
    if (Simple())
      return RECT{};
    int bottom = Simple() ? fieldHeight : c.bottom;
    return RECT{c.right - 2 - ButtonWidth(), 2, c.right - 2, bottom - 2};
  }
  // The field and the button share the area inside the 2-pixel sunken edge. In a 200 by 24 client
  // area with a 17-pixel button, the field spans x 2 to 181 and the button 181 to 198, both from y
  // 2 to 22.
  RECT FieldRect() const {
    RECT c = ClientRect(hwnd);
    int bottom = Simple() ? fieldHeight : c.bottom;
    RECT r{2, 2, c.right - 2 - (Simple() ? 0 : ButtonWidth()), bottom - 2};
    return r;
  }

  // Places the children from the current client size and fieldHeight, so it has to run after
  // either changes. The clamps to zero keep a very small combo from passing negative sizes to
  // MoveWindow. A drop-down list is left out because Drop positions it in screen coordinates.
  void Layout() {
    RECT c = ClientRect(hwnd);
    RECT f = FieldRect();
    if (edit)
      MoveWindow(edit, f.left + 1, f.top + 1, std::max<LONG>(0, f.right - f.left - 2),
                 std::max<LONG>(0, f.bottom - f.top - 2), TRUE);
    if (Simple() && list)
      MoveWindow(list, 0, fieldHeight, c.right, std::max<LONG>(0, c.bottom - fieldHeight), TRUE);
  }

  int Measured(int index) {
    // The selection field's height: the owner's answer for owner-draw combos.
    if (!OwnerDraw())
      return fm.height;
    HWND owner = GetParent(hwnd);
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = UINT(GetDlgCtrlID(hwnd));
    mis.itemID = UINT(index);
    // Preset to the font height, so an owner that ignores the message leaves a usable value
    // behind. An answer of 0 is raised to 1 on return.
    mis.itemHeight = UINT(fm.height);
    if (owner)
      SendMessage(owner, WM_MEASUREITEM, WPARAM(mis.CtlID), LPARAM(&mis));
    return std::max(1, int(mis.itemHeight));
  }

  void ResizeField() {
    // The extra 8 pixels hold the frame and margins. An item height of 16 gives a field of 24:
    // FieldRect takes 2 off the top and bottom and Layout 1 more each, which leaves the edit 18
    // pixels high.
    fieldHeight = itemHeight + 8;
    if (Simple()) {
      Layout();
      return;
    }
    RECT w;
    GetWindowRect(hwnd, &w);
    int keep = droppedHeight;
    // fieldHeight must already hold the new value here, because WM_WINDOWPOSCHANGING forces the
    // height of a drop-down combo to fieldHeight and would undo a resize made with the old one.
    SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left, fieldHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    droppedHeight = keep;
    Layout();
  }

  // ---- Text of the selection field --------------------------------------------------------
  std::string SelectedText() const {
    if (!lb || lb->curSel < 0)
      return {};
    return lb->TextOf(lb->curSel);
  }

  void ShowSelection() {
    if (edit) {
      if (HasStrings()) {
        // The field follows the list: not an edit by the user, so no CBN_EDIT* notifications.
        std::string t = SelectedText();
        // Setting the text makes the edit send EN_UPDATE and EN_CHANGE back while SendMessage is
        // still running. The flag has to cover both calls and be cleared afterwards, or real
        // typing would go unreported too.
        settingText = true;
        SendMessage(edit, WM_SETTEXT, 0, LPARAM(t.c_str()));
        if (!Gone() && edit)
          SendMessage(edit, EM_SETSEL, 0, -1);
        settingText = false;
      }
    }
    if (!Gone())
      Redraw();
  }

  // ---- Dropping ---------------------------------------------------------------------------
  void Drop() {
    // A simple combo has its list permanently in view, so there is nothing to drop. The same guard
    // makes a second call on an open list harmless.
    if (dropped || Simple() || !list || !IsWindowEnabled(hwnd))
      return;
    // Sent before anything is measured, so an owner may fill the list in its handler and the new
    // items count towards the height. The handler may also destroy the combo or open the list
    // itself, hence the check that follows.
    Notify(CBN_DROPDOWN);
    if (Gone() || dropped)
      return;
    if (GetFocus() != hwnd && GetFocus() != edit)
      SetFocus(edit ? edit : hwnd);
    if (Gone())
      return;
    RECT w;
    GetWindowRect(hwnd, &w);
    int width = std::max<int>(droppedWidth, w.right - w.left);
    int rows = std::max(1, lb->count);
    int wanted = lb->TotalHeight(0, std::min(rows, 1000)) + 2;
    if (lb->count == 0)
      wanted = lb->itemHeight + 2;
    // The 2 extra pixels are the list's border. With droppedHeight 96, items totalling 48 pixels
    // give a list of 50, while items totalling 320 ask for 322 and are cut to 96. At least one row
    // fits even when droppedHeight is smaller.
    int height = std::min(wanted, std::max(droppedHeight, lb->itemHeight + 2));
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    int y = w.bottom;
    // The list goes above the combo only if it overruns the work area below and fits completely
    // above. With the combo from 566 to 590, a list of 50 and a work area ending at 600, 640 is
    // too low, so the list opens at 516. If neither side has room it stays below.
    if (y + height > work.bottom && w.top - height >= work.top)
      y = w.top - height;
    // Set before the window calls below, so that messages they cause already find the combo in its
    // open state.
    dropped = true;
    buttonDown = true;
    SetWindowPos(list, HWND_TOPMOST, w.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    lb->caretIndex = std::max(0, lb->curSel);
    // The list opens at its top unless the selection lies further down.
    lb->SetTop(0);
    if (lb->curSel >= 0)
      lb->EnsureVisible(lb->curSel);
    // From here on mouse messages arrive at the combo in its own client coordinates, even over the
    // list or other windows. That is how a click elsewhere is noticed and why list hits go through
    // PointInList.
    SetCapture(hwnd);
    Redraw();
  }

  // Closes the list; ok says whether the choice stands.
  void CloseUp(bool ok) {
    if (!dropped)
      return;
    // The state is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back to
    // this window. With dropped still true, that handler would call CloseUp again and report a
    // cancel.
    dropped = false;
    listScrolling = false;
    buttonDown = false;
    trackingMouse = false;
    ShowWindow(list, SW_HIDE);
    if (GetCapture() == hwnd)
      ReleaseCapture();
    Redraw();
    // The ok argument only chooses between the two notifications; curSel is not touched here, so a
    // caller that wants a new selection must call Pick first. CBN_CLOSEUP always comes second, and
    // only if the combo survived the first notification.
    Notify(ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (Gone())
      return;
    Notify(CBN_CLOSEUP);
  }

  // The user picked an item (keys or the mouse).
  void Pick(int index, bool notify) {
    if (!lb || !lb->Valid(index))
      return;
    // Picking the current item again does nothing, so CBN_SELCHANGE goes out only for a real
    // change. Dragging within one item or pressing Down on the last one therefore stays silent.
    if (lb->curSel == index)
      return;
    lb->curSel = index;
    lb->caretIndex = index;
    lb->EnsureVisible(index);
    lb->Redraw();
    // The field is refreshed before the parent hears of the change, so a handler that reads the
    // combo's text gets the new item.
    ShowSelection();
    if (notify && !Gone())
      Notify(CBN_SELCHANGE);
  }

  // ---- Mouse while dropped ----------------------------------------------------------------
  bool PointInList(POINT comboPt, POINT* listPt) const {
    // The list is a separate window, so the point must be converted to its client coordinates
    // before testing. The client rectangle leaves out the border and scroll bars, which MouseDown
    // checks separately.
    POINT p = comboPt;
    MapWindowPoints(hwnd, list, &p, 1);
    *listPt = p;
    RECT c = ClientRect(list);
    return PtInRect(&c, p) != 0;
  }

  void TrackOverList(POINT comboPt) {
    POINT lp;
    // Leaving the list during a drag keeps the last item selected instead of clearing the
    // selection.
    if (!PointInList(comboPt, &lp))
      return;
    bool outside;
    int index = lb->ItemFromPoint(lp, &outside);
    if (!outside && lb->Valid(index) && index != lb->curSel)
      Pick(index, true);
  }

  void MouseDown(POINT pt) {
    RECT c = ClientRect(hwnd);
    if (dropped) {
      POINT lp;
      if (PointInList(pt, &lp)) {
        // A press in the list starts a drag: WM_MOUSEMOVE then selects the item under the pointer,
        // and MouseUp makes the final choice and closes the list.
        trackingMouse = true;
        TrackOverList(pt);
        return;
      }
      // The list's scroll bar: the list tracks it, then gives the mouse back.
      POINT screen = pt;
      ClientToScreen(hwnd, &screen);
      RECT lw;
      GetWindowRect(list, &lw);
      if (PtInRect(&lw, screen)) {
        // The casts keep the low 16 bits of each coordinate, as mouse messages expect. On a
        // monitor left of the primary one, x = -100 becomes 0xFF9C, which the receiver reads back
        // as a signed short.
        LPARAM at = MAKELPARAM(WORD(screen.x), WORD(screen.y));
        LRESULT hit = SendMessage(list, WM_NCHITTEST, 0, at);
        if (hit == HTVSCROLL || hit == HTHSCROLL) {
          // Must be set before the message is sent: when the list takes the mouse for its scroll
          // bar, the combo gets WM_CAPTURECHANGED and would otherwise close the list. If the list
          // keeps the capture, the flag stays set until kComboListScrolled arrives in WM_COMMAND.
          listScrolling = true;
          SendMessage(list, WM_NCLBUTTONDOWN, WPARAM(hit), at);
          if (!Gone() && GetCapture() != list) {
            // Nothing to track (a disabled bar): keep the mouse.
            listScrolling = false;
            if (dropped && GetCapture() != hwnd)
              SetCapture(hwnd);
          }
        }
        // A press on the list's border is swallowed and the list stays open.
        return;
      }
      // A click outside the list (the combo's own button included) closes it.
      CloseUp(false);
      return;
    }
    if (!PtInRect(&c, pt))
      return;
    if (GetFocus() != hwnd && GetFocus() != edit) {
      SetFocus(edit ? edit : hwnd);
      if (Gone())
        return;
    }
    RECT b = ButtonRect();
    // Without an edit the whole combo acts as the button. With one, only the arrow drops the list.
    // A simple combo has an empty button rectangle, which contains no point, so nothing drops.
    if (DropList() || PtInRect(&b, pt)) {
      Drop();
      // Drop can return with the list still closed, so the drag state is taken from the result
      // rather than assumed.
      trackingMouse = dropped;
    }
  }

  void MouseUp(POINT pt) {
    if (!dropped)
      return;
    POINT lp;
    bool overList = PointInList(pt, &lp);
    if (overList) {
      bool outside;
      int index = lb->ItemFromPoint(lp, &outside);
      // Releasing over an item both selects it and closes the list, whether the press began on the
      // button or in the list. Releasing over the empty space below the last item falls through
      // and leaves the list open.
      if (!outside && lb->Valid(index)) {
        Pick(index, true);
        if (!Gone())
          CloseUp(true);
        return;
      }
    }
    // The button that dropped the list came up over the combo: the list stays open.
    trackingMouse = false;
    buttonDown = dropped;
    Redraw();
  }

  // ---- Keys -------------------------------------------------------------------------------
  // Keys of the combo or its edit. Returns true when handled.
  bool Key(WPARAM key, bool alt) {
    if (extendedUI && !Simple()) {
      // The extended interface: F4 does nothing, Down opens the closed list.
      if (key == VK_F4)
        return true;
      if (key == VK_DOWN && !alt && !dropped) {
        Drop();
        return true;
      }
    }
    if (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && alt)) {
      if (Simple())
        return false;
      // Toggling the list shut with F4 or Alt plus an arrow counts as accepting, so it reports
      // CBN_SELENDOK. Only Escape among the keys cancels.
      if (dropped)
        CloseUp(true);
      else
        Drop();
      return true;
    }
    if (dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
      CloseUp(key == VK_RETURN);
      return true;
    }
    // With no items the navigation keys are still reported as handled, so they do not move the
    // caret in the edit. Other keys go on to their normal handling.
    if (!lb || lb->count == 0)
      return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
    int cur = lb->curSel;
    int page = std::max(1, lb->VisibleCount() - 1);
    int target;
    switch (key) {
      case VK_UP: target = cur < 0 ? 0 : cur - 1; break;
      case VK_DOWN: target = cur + 1; break;
      case VK_PRIOR: target = cur < 0 ? 0 : cur - page; break;
      case VK_NEXT: target = cur + page; break;
      // Home and End move the caret when there is an edit, so they are handed back. Only the
      // drop-down list, which has no caret, uses them to jump to the first or last item.
      case VK_HOME: if (!DropList()) return false; target = 0; break;
      case VK_END: if (!DropList()) return false; target = lb->count - 1; break;
      default: return false;
    }
    // The matching item itself is selected rather than the one after it: if the typed text matches
    // item 4, Down selects 4, not 5. With no match or an empty field the selection starts at 0.
    if (cur < 0 && edit && (key == VK_DOWN || key == VK_UP)) {
      // With text typed but nothing selected, start at the item the text matches.
      std::string t = GetWindowText(edit);
      int found = t.empty() ? LB_ERR : lb->Find(-1, t.c_str(), false);
      target = found == LB_ERR ? 0 : found;
    }
    // The clamp is what stops movement at both ends. With 10 items, selection 8 and a page of 4,
    // Page Down aims at 12 and lands on 9.
    Pick(std::clamp(target, 0, lb->count - 1), true);
    return true;
  }

  // Sees the edit's messages first. A key that Key handles is not passed on, so an arrow that
  // changes the selection does not also move the caret.
  static LRESULT EditSubclass(ComboBox* self, HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        bool alt = msg == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
        if (self->Key(wParam, alt))
          return 0;
        break;
      }
      case WM_CHAR:
        if (self->dropped && (wParam == '\r' || wParam == 0x1B))
          return 0;
        break;
      case WM_GETDLGCODE: {
        LRESULT code = CallWindowProc(self->editProc, window, msg, wParam, lParam);
        // In a dialog, Enter and Escape would otherwise press the default or cancel button.
        // Claiming all keys while the list is open brings them to Key, which closes the list
        // instead. The edit's own answer is kept and only added to.
        if (self->dropped)
          code |= DLGC_WANTALLKEYS;
        return code;
      }
      default:
        break;
    }
    return CallWindowProc(self->editProc, window, msg, wParam, lParam);
  }

  // ---- Painting ---------------------------------------------------------------------------
  void PaintAll(HDC dc) {
    RECT c = ClientRect(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != 0;
    // Font, text colour and background mode are changed below, and the DC may belong to the caller
    // for WM_PRINTCLIENT. RestoreDC at the end puts them all back.
    int saved = SaveDC(dc);
    SelectObject(dc, font ? font : DefaultFont());
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    if (Simple()) {
      RECT below{0, fieldHeight, c.right, c.bottom};
      FillRect(dc, &below, face);
    }
    RECT frame{0, 0, c.right, Simple() ? fieldHeight : c.bottom};
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
    RECT field = FieldRect();
    HBRUSH brush = ControlColor(hwnd, dc, (DropList() || !enabled) ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
    if (!enabled)
      brush = face;
    FillRect(dc, &field, brush);
    if (!Simple()) {
      RECT b = ButtonRect();
      UINT state = DFCS_SCROLLCOMBOBOX | (buttonDown ? DWORD(DFCS_PUSHED | DFCS_FLAT) : 0u) | (enabled ? 0u : DWORD(DFCS_INACTIVE));
      DrawFrameControl(dc, &b, DFC_SCROLL, state);
    }
    // Only the drop-down list draws its own field contents; in the other styles the edit child
    // covers that area.
    if (DropList()) {
      RECT item = field;
      InflateRect(&item, -1, -1);
      // While the list is open it shows the selection itself, so the field gives up its highlight
      // until the list closes.
      bool highlight = focused && !dropped;
      if (OwnerDraw()) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = UINT(GetDlgCtrlID(hwnd));
        // With nothing selected this is -1 as an unsigned value, 0xFFFFFFFF. The owner is still
        // asked to draw, so its handler must expect an id that is not an item.
        dis.itemID = UINT(lb ? lb->curSel : -1);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ODS_COMBOBOXEDIT | (highlight ? DWORD(ODS_SELECTED | ODS_FOCUS) : 0u) | (enabled ? 0u : DWORD(ODS_DISABLED));
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = item;
        dis.itemData = lb ? lb->DataOf(lb->curSel) : 0;
        if (HWND owner = GetParent(hwnd))
          SendMessage(owner, WM_DRAWITEM, WPARAM(dis.CtlID), LPARAM(&dis));
      } else {
        if (highlight) {
          FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
          SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else if (!enabled) {
          SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        }
        SetBkMode(dc, TRANSPARENT);
        RECT t = item;
        t.left += 2;
        DrawText(dc, SelectedText(), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        if (highlight)
          DrawFocusRect(dc, &item);
      }
    }
    RestoreDC(dc, saved);
  }

  // ---- Creation ---------------------------------------------------------------------------
  void Create(const CREATESTRUCT* cs) {
    DWORD style = DWORD(cs->style);
    fm.Load(nullptr);
    itemHeight = fm.height;
    // LBS_NOTIFY is needed for the list's selection changes and double clicks to reach WM_COMMAND.
    // LBS_NOINTEGRALHEIGHT stops the list from rounding its height to whole rows, so it keeps the
    // size given by Drop or Layout.
    DWORD listStyle = DWORD(WS_VSCROLL) | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    if (style & CBS_SORT) listStyle |= LBS_SORT;
    if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
    if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
    if (style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
    if ((style & 0x3) == CBS_SIMPLE) {
      listStyle |= WS_CHILD | WS_VISIBLE | WS_BORDER;
      list = CreateWindowEx(0, "ComboLBox", nullptr, listStyle, 0, 0, 0, 0, hwnd,
                            reinterpret_cast<HMENU>(std::intptr_t(kListId)), nullptr, hwnd);
    } else {
      listStyle |= WS_POPUP | WS_BORDER;
      // This list is a popup owned by the combo rather than a child, so it can extend beyond the
      // parent window. It gets no control id, since for a popup that argument would be a menu.
      // WS_EX_NOACTIVATE keeps a click on it from taking the activation away.
      list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "ComboLBox", nullptr,
                            listStyle, 0, 0, 0, 0, hwnd, nullptr, nullptr, hwnd);
    }
    lb = ListBoxOf(list);
    // Fixed owner-draw items share one height, asked for once with index 0 and limited to the 1 to
    // 255 range. The selection field is asked about separately, as item -1.
    if (lb && OwnerDraw() && !(style & CBS_OWNERDRAWVARIABLE))
      SendMessage(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(WORD(std::clamp(Measured(0), 1, 255)), 0));
    if (OwnerDraw())
      itemHeight = Measured(-1);
    if ((style & 0x3) != CBS_DROPDOWNLIST) {
      DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_LEFT;
      editStyle |= ES_AUTOHSCROLL;  // the field scrolls: typing is never cut off
      if (style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
      if (style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
      edit = CreateWindowEx(0, "EDIT", cs->lpszName, editStyle, 0, 0, 0, 0, hwnd,
                            reinterpret_cast<HMENU>(std::intptr_t(kEditId)), nullptr, nullptr);
      if (edit) {
        editSubclass = MakeWndProc([this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
          return EditSubclass(this, w, m, wp, lp);
        });
        editProc = SetWindowProc(edit, editSubclass);
      }
    }
    fieldHeight = itemHeight + 8;
    // With a font height of 16 the field is 24, so a creation height of 120 leaves 96 for the
    // list. A combo created only as tall as its field still gets room for one item, 18 pixels.
    droppedHeight = std::max(cs->cy - fieldHeight, itemHeight + 2);
    if ((style & 0x3) == CBS_SIMPLE) {
      droppedHeight = 0;
      Layout();
    } else {
      // The height given at creation is that of the combo with its list dropped.
      SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
    }
  }

  void Teardown() {
    if (edit && IsWindow(edit) && editProc)
      SetWindowProc(edit, editProc);
    if (editSubclass)
      FreeWndProc(editSubclass);
    // Teardown can run from both WM_DESTROY and OnDestroy. Clearing the members makes a second run
    // do nothing, so no handle is released twice.
    editSubclass = nullptr;
    edit = nullptr;
    // A simple combo's list is a child window and is destroyed along with the combo, so only the
    // popup needs an explicit DestroyWindow. The members are cleared first, so messages arriving
    // during that call find no list.
    HWND popup = Simple() ? nullptr : list;
    list = nullptr;
    lb = nullptr;
    if (popup && IsWindow(popup))
      DestroyWindow(popup);
  }

  void OnDestroy() override { Teardown(); }

  // ---- Messages ---------------------------------------------------------------------------
  LRESULT ForwardList(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!list)
      return CB_ERR;
    // CB_ERR and LB_ERR are both -1 and the forwarded messages take the same arguments, so the
    // list's result can be returned unchanged.
    return SendMessage(list, msg, wParam, lParam);
  }

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_NCCREATE: {
        // WS_VSCROLL / WS_HSCROLL ask for scroll bars on the list, never on the combo itself.
        DWORD style = Style();
        if (style & (WS_VSCROLL | WS_HSCROLL))
          SetWindowLong(hwnd, GWL_STYLE, LONG_PTR(style & ~DWORD(WS_VSCROLL | WS_HSCROLL)));
        return DefWindowProc(hwnd, msg, wParam, lParam);
      }
      case WM_CREATE:
        Create(reinterpret_cast<const CREATESTRUCT*>(lParam));
        // Returning -1 makes CreateWindowEx fail, so no combo exists without its list.
        return list ? 0 : -1;
      case WM_WINDOWPOSCHANGING: {
        // A drop-down combo is always as tall as its field: a height asked for beyond that is
        // the height of the combo with its list dropped.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // With a field of 24, a request for 200 sets droppedHeight to 176 and the window stays 24
        // high; a request for 10 is only corrected to 24. fieldHeight is 0 until Create has set
        // it, which lets the initial sizing through, and with SWP_NOSIZE the height in the
        // structure means nothing.
        if (pos && !Simple() && fieldHeight > 0 && !(pos->flags & SWP_NOSIZE) && pos->cy != fieldHeight) {
          if (pos->cy > fieldHeight)
            droppedHeight = std::max(pos->cy - fieldHeight, itemHeight + 2);
          pos->cy = fieldHeight;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
      }
      case WM_DESTROY:
        if (dropped && GetCapture() == hwnd)
          ReleaseCapture();
        dropped = false;
        Teardown();
        return 0;
      case WM_PAINT:
      case WM_PRINTCLIENT:
        Paint(hwnd, wParam, [&](HDC dc, const RECT&) { PaintAll(dc); });
        return 0;
      case WM_ERASEBKGND:
        // PaintAll covers the background itself, so claiming the erase is done avoids flicker.
        return 1;
      case WM_SIZE:
        Layout();
        Redraw();
        return 0;
      case WM_SETFONT:
        font = reinterpret_cast<HFONT>(wParam);
        fm.Load(font);
        if (edit)
          SendMessage(edit, WM_SETFONT, wParam, lParam);
        if (list)
          SendMessage(list, WM_SETFONT, wParam, lParam);
        // Owner-draw heights come from the owner or from CB_SETITEMHEIGHT, so a new font does not
        // change them.
        if (!OwnerDraw()) {
          itemHeight = fm.height;
          ResizeField();
        }
        if (LOWORD(lParam))
          Redraw();
        return 0;
      case WM_GETFONT:
        return LRESULT(font);
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORSTATIC:
        // The colours of the edit and the list are the parent's to choose.
        if (HWND parent = GetParent(hwnd))
          return SendMessage(parent, msg, wParam, lParam);
        break;
      case WM_ENABLE:
        if (edit)
          EnableWindow(edit, BOOL(wParam));
        if (!wParam)
          CloseUp(false);
        Redraw();
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (dropped ? DWORD(DLGC_WANTALLKEYS) : 0u);
      case WM_SETTEXT: {
        if (edit)
          return SendMessage(edit, WM_SETTEXT, wParam, lParam);
        // A drop-down list has no free text: setting it means selecting the item with that text,
        // and the call fails with CB_ERR if there is none.
        int index = lb ? lb->Find(-1, reinterpret_cast<const char*>(lParam), true) : LB_ERR;
        if (index == LB_ERR)
          return CB_ERR;
        lb->SetCurSel(index);
        Redraw();
        return TRUE;
      }
      case WM_GETTEXT:
        if (edit)
          return SendMessage(edit, WM_GETTEXT, wParam, lParam);
        if (wParam == 0 || !lParam)
          return 0;
        {
          std::string t = SelectedText();
          // One place in the buffer is kept for the terminator. A buffer of 4 receives "App" from
          // "Apple" and the result is 3; the size 0 that would make the subtraction wrap was
          // turned away above.
          std::size_t n = std::min<std::size_t>(wParam - 1, t.size());
          std::copy_n(t.data(), n, reinterpret_cast<char*>(lParam));
          reinterpret_cast<char*>(lParam)[n] = '\0';
          return LRESULT(n);
        }
      case WM_GETTEXTLENGTH:
        if (edit)
          return SendMessage(edit, WM_GETTEXTLENGTH, 0, 0);
        return LRESULT(SelectedText().size());
      case WM_SETFOCUS:
        if (edit) {
          // The edit takes the focus in place of the combo. Its EN_SETFOCUS then sets focused and
          // sends CBN_SETFOCUS, so it is not done here as well.
          SetFocus(edit);
          return 0;
        }
        if (!focused) {
          focused = true;
          Redraw();
          Notify(CBN_SETFOCUS);
        }
        return 0;
      case WM_KILLFOCUS: {
        HWND to = reinterpret_cast<HWND>(wParam);
        if (to == edit || to == list)
          return 0;
        LostFocus();
        return 0;
      }
      case WM_COMMAND: {
        HWND from = reinterpret_cast<HWND>(lParam);
        int code = HIWORD(wParam);
        if (from && from == edit) {
          switch (code) {
            case EN_CHANGE:
              if (settingText)
                break;
              if (dropped && lb) {
                // While the list is open it follows what is typed.
                std::string t = GetWindowText(edit);
                int found = t.empty() ? LB_ERR : lb->Find(-1, t.c_str(), false);
                if (found != LB_ERR) {
                  // Written directly instead of through Pick, because Pick would call
                  // ShowSelection and replace the text the user is still typing.
                  lb->curSel = found;
                  lb->caretIndex = found;
                  lb->EnsureVisible(found);
                  lb->Redraw();
                }
              }
              Notify(CBN_EDITCHANGE);
              break;
            case EN_UPDATE: if (!settingText) Notify(CBN_EDITUPDATE); break;
            case EN_SETFOCUS:
              if (!focused) {
                focused = true;
                Notify(CBN_SETFOCUS);
              }
              break;
            case EN_KILLFOCUS: {
              // EN_KILLFOCUS does not say where the focus went, so it is looked up. A move to the
              // combo or its list stays within the control and is not reported as a loss.
              HWND to = GetFocus();
              if (to != hwnd && to != list)
                LostFocus();
              break;
            }
            default: break;
          }
          return 0;
        }
        if (from && from == list) {
          if (code == LBN_SELCHANGE) {
            // The list has already changed its own selection here, so only the field and the
            // parent need to catch up, in the same order as in Pick.
            ShowSelection();
            if (!Gone())
              Notify(CBN_SELCHANGE);
          } else if (code == LBN_DBLCLK) {
            Notify(CBN_DBLCLK);
          } else if (code == kComboListPicked) {
            CloseUp(true);
          } else if (code == kComboListScrolled) {
            // The list has finished with its scroll bar and let go of the mouse. The combo takes
            // the capture back, or it would no longer notice clicks outside the list.
            listScrolling = false;
            if (dropped && GetCapture() != hwnd)
              SetCapture(hwnd);
          }
          return 0;
        }
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        MouseDown(MAKEPOINT(lParam));
        return 0;
      case WM_MOUSEMOVE:
        if (dropped && trackingMouse)
          TrackOverList(MAKEPOINT(lParam));
        return 0;
      case WM_LBUTTONUP:
        MouseUp(MAKEPOINT(lParam));
        return 0;
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        if (dropped) {
          POINT lp;
          if (!PointInList(MAKEPOINT(lParam), &lp))
            CloseUp(false);
        }
        return 0;
      case WM_CAPTURECHANGED:
        // When another window takes the mouse, the combo can no longer see outside clicks, so the
        // list closes as cancelled. The two exceptions are the list's own scroll bar and the combo
        // capturing again.
        if (dropped && !listScrolling && reinterpret_cast<HWND>(lParam) != hwnd)
          CloseUp(false);
        return 0;
      case WM_MOUSEWHEEL:
        if (dropped && list)
          return SendMessage(list, msg, wParam, lParam);
        if (!dropped && focused) {
          // Only the sign of the result is used, so one message moves the selection by one item
          // however large its delta. A delta of 60 divides to 0 and does nothing.
          int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
          if (notches)
            Key(notches > 0 ? VK_UP : VK_DOWN, false);
        }
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (Key(wParam, msg == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0))
          return 0;
        break;
      case WM_CHAR:
        if (DropList() && lb) {
          if (wParam == '\r' || wParam == 0x1B)
            return 0;
          // The list handles the typed character, and an LBN_SELCHANGE it sends in response comes
          // back through WM_COMMAND, which updates the field.
          SendMessage(list, WM_CHAR, wParam, lParam);
          return 0;
        }
        return 0;

      case CB_ADDSTRING: return ForwardList(LB_ADDSTRING, wParam, lParam);
      case CB_INSERTSTRING: return ForwardList(LB_INSERTSTRING, wParam, lParam);
      case CB_DELETESTRING: return ForwardList(LB_DELETESTRING, wParam, lParam);
      case CB_GETCOUNT: return ForwardList(LB_GETCOUNT, wParam, lParam);
      case CB_GETLBTEXT: return ForwardList(LB_GETTEXT, wParam, lParam);
      case CB_GETLBTEXTLEN: return ForwardList(LB_GETTEXTLEN, wParam, lParam);
      case CB_FINDSTRING: return ForwardList(LB_FINDSTRING, wParam, lParam);
      case CB_FINDSTRINGEXACT: return ForwardList(LB_FINDSTRINGEXACT, wParam, lParam);
      case CB_GETITEMDATA: return ForwardList(LB_GETITEMDATA, wParam, lParam);
      case CB_SETITEMDATA: return ForwardList(LB_SETITEMDATA, wParam, lParam);
      case CB_GETTOPINDEX: return ForwardList(LB_GETTOPINDEX, wParam, lParam);
      case CB_SETTOPINDEX: return ForwardList(LB_SETTOPINDEX, wParam, lParam);
      case CB_INITSTORAGE: return ForwardList(LB_INITSTORAGE, wParam, lParam);
      case CB_GETHORIZONTALEXTENT: return ForwardList(LB_GETHORIZONTALEXTENT, wParam, lParam);
      case CB_SETHORIZONTALEXTENT: return ForwardList(LB_SETHORIZONTALEXTENT, wParam, lParam);
      case CB_GETLOCALE: return ForwardList(LB_GETLOCALE, wParam, lParam);
      case CB_SETLOCALE: return ForwardList(LB_SETLOCALE, wParam, lParam);
      case CB_RESETCONTENT:
        ForwardList(LB_RESETCONTENT, 0, 0);
        if (edit)
          SendMessage(edit, WM_SETTEXT, 0, LPARAM(""));
        Redraw();
        return CB_OKAY;
      case CB_GETCURSEL:
        return lb ? lb->curSel : CB_ERR;
      case CB_SETCURSEL: {
        if (!lb)
          return CB_ERR;
        // The cast through LONG turns a wParam of -1 into the index -1 on 64-bit too, which stands
        // for no selection. Unlike a pick by the user, this sends no CBN_SELCHANGE.
        int r = lb->SetCurSel(int(LONG(wParam)));
        ShowSelection();
        return r;
      }
      case CB_SELECTSTRING: {
        if (!lb)
          return CB_ERR;
        int index = lb->Find(int(LONG(wParam)), reinterpret_cast<const char*>(lParam), false);
        if (index == LB_ERR)
          return CB_ERR;
        lb->SetCurSel(index);
        ShowSelection();
        return index;
      }
      case CB_SHOWDROPDOWN:
        if (wParam)
          Drop();
        else
          CloseUp(false);
        return TRUE;
      case CB_GETDROPPEDSTATE:
        return dropped ? TRUE : FALSE;
      case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam)
          return CB_ERR;
        RECT w;
        GetWindowRect(hwnd, &w);
        // Reports the combo together with its list area, open or not: a field of 24 and a
        // droppedHeight of 96 give a rectangle 120 high. The list on screen may be shorter when it
        // holds few items.
        if (!Simple())
          w.bottom = w.top + fieldHeight + droppedHeight;
        *reinterpret_cast<RECT*>(lParam) = w;
        return CB_OKAY;
      }
      case CB_SETDROPPEDWIDTH: {
        RECT w;
        GetWindowRect(hwnd, &w);
        // This is a minimum, not the final width, since the list is never narrower than the combo.
        // For a combo 200 wide, 300 gives 300 and 100 gives 200.
        droppedWidth = int(wParam);
        return std::max<LRESULT>(droppedWidth, w.right - w.left);
      }
      case CB_GETDROPPEDWIDTH: {
        RECT w;
        GetWindowRect(hwnd, &w);
        return std::max<LRESULT>(droppedWidth, w.right - w.left);
      }
      case CB_SETITEMHEIGHT: {
        int index = int(LONG(wParam));
        int h = int(LOWORD(lParam));
        if (h <= 0 || h > 255)
          return CB_ERR;
        // Index -1 means the selection field, which also resizes the combo; any other index is the
        // list's business.
        if (index == -1) {
          itemHeight = h;
          ResizeField();
          Redraw();
          return CB_OKAY;
        }
        return ForwardList(LB_SETITEMHEIGHT, wParam, lParam);
      }
      case CB_GETITEMHEIGHT:
        if (int(LONG(wParam)) == -1)
          return itemHeight;
        return ForwardList(LB_GETITEMHEIGHT, wParam, lParam);
      case CB_LIMITTEXT:
        if (!edit)
          return CB_ERR;
        SendMessage(edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
      case CB_GETEDITSEL:
        if (!edit)
          return CB_ERR;
        return SendMessage(edit, EM_GETSEL, wParam, lParam);
      case CB_SETEDITSEL:
        if (!edit)
          return CB_ERR;
        // Both ends arrive packed in lParam as 16-bit values and must be sign-extended. An end of
        // -1 means up to the end of the text, and without the cast it would reach the edit as
        // 65535.
        SendMessage(edit, EM_SETSEL, WPARAM(SHORT(LOWORD(lParam))), LPARAM(SHORT(HIWORD(lParam))));
        return TRUE;
      case CB_SETEXTENDEDUI:
        extendedUI = wParam != 0;
        return CB_OKAY;
      case CB_GETEXTENDEDUI:
        return extendedUI ? TRUE : FALSE;
      case CB_DIR:
        return CB_ERR;
      default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }

  // Reached from the combo's own WM_KILLFOCUS and from the edit's EN_KILLFOCUS. The focused flag
  // ensures one CBN_KILLFOCUS for each CBN_SETFOCUS. An open list is cancelled first, so its
  // closing notifications come before the focus one.
  void LostFocus() {
    if (dropped)
      CloseUp(false);
    if (Gone())
      return;
    if (focused) {
      focused = false;
      if (edit)
        SendMessage(edit, EM_SETSEL, WPARAM(-1), 0);
      Redraw();
      Notify(CBN_KILLFOCUS);
    }
  }
};

}  // namespace

bool RegisterComboBoxClass() {
  // With CS_DBLCLKS the second of two quick presses arrives as WM_LBUTTONDBLCLK instead of
  // WM_LBUTTONDOWN. Handle treats both alike, so a fast second click on the button still closes
  // the list.
  return RegisterControlClass("COMBOBOX", ControlProc<ComboBox>, CS_DBLCLKS, MAKEINTRESOURCE(IDC_ARROW), nullptr);
}

}  // namespace win::ctl
