// The "BUTTON" class: push buttons (plain and default), check boxes (two- and three-state,
// manual and automatic), radio buttons (automatic ones clear the rest of their group), group
// boxes and owner-drawn buttons, in the classic 3-D look.
#include "CtlCommon.h"

namespace win::ctl {
namespace {

// One per button window. Handle turns messages into changes of these fields, and the painters read
// them back. The kind of button is not kept here: Type() reads it from the window style each time,
// so a BM_SETSTYLE takes effect at once.
struct Button : Control {
  HFONT font = nullptr;
  // Changed through SetCheck, apart from the short swap in WM_CTLPAINTCOPY.
  int check = BST_UNCHECKED;
  bool pushed = false;     // drawn pressed (BST_PUSHED)
  bool focused = false;
  bool tracking = false;   // left button held after a press on us
  bool spaceDown = false;  // space bar held
  // Belongs to whoever sent BM_SETIMAGE: the button does not delete it, and DrawImage tests that
  // it is still live at each paint.
  HANDLE image = nullptr;

  DWORD Style() const { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }
  DWORD Type() const { return Style() & BS_TYPEMASK; }
  bool IsCheckType() const {
    DWORD t = Type();
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
           t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
  }
  bool IsRadio() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }

  // Asks for no erase, in step with WM_ERASEBKGND, which reports the background as done and leaves
  // any filling to the painters.
  void Redraw() { InvalidateRect(hwnd, nullptr, FALSE); }

  void SetPushed(bool value) {
    // WM_MOUSEMOVE calls this for each move of a drag, so only crossing the button's edge causes a
    // repaint.
    if (pushed == value)
      return;
    pushed = value;
    Redraw();
  }

  void SetCheck(int value) {
    if (!IsCheckType())
      return;
    // Two-state types cannot hold the third state, so it turns into checked; the next test does
    // the same for unknown values such as 7.
    if (Type() != BS_3STATE && Type() != BS_AUTO3STATE && value == BST_INDETERMINATE)
      value = BST_CHECKED;
    if (value != BST_UNCHECKED && value != BST_CHECKED && value != BST_INDETERMINATE)
      value = BST_CHECKED;
    if (check == value)
      return;
    check = value;
    // A radio button that is checked is the one the Tab key reaches in its group.
    if (IsRadio()) {
      // Unchecking takes WS_TABSTOP away again, so ClearGroup also moves the tab stop by sending
      // BM_SETCHECK to the siblings.
      DWORD style = Style();
      SetWindowLong(hwnd, GWL_STYLE, LONG_PTR(value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP)));
    }
    Redraw();
  }

  // Clears every other radio button of the group: the siblings from the nearest WS_GROUP
  // window at or before this one up to (not including) the next WS_GROUP window.
  void ClearGroup() {
    // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a call on C walks back to A, clears A and
    // B, skips C and stops at D. Without any WS_GROUP before it, the group starts at the first
    // sibling.
    HWND first = hwnd;
    for (HWND w = hwnd; w; w = GetWindow(w, GW_HWNDPREV)) {
      first = w;
      if (GetWindowLong(w, GWL_STYLE) & WS_GROUP)
        break;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
      // The first window normally carries WS_GROUP itself, so it must not end the walk.
      if (w != first && (GetWindowLong(w, GWL_STYLE) & WS_GROUP))
        break;
      if (w == hwnd)
        continue;
      // The siblings may be of any class, so each is asked what it is; check boxes and group boxes
      // answer without DLGC_RADIOBUTTON and keep their state.
      if (SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
        SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }

  // Reached from a mouse release inside the button and from the release of the space bar. Only the
  // automatic types change their own check; for the manual ones the parent has to send
  // BM_SETCHECK.
  void Click() {
    switch (Type()) {
      case BS_AUTOCHECKBOX:
        SetCheck(check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
      case BS_AUTO3STATE:
        SetCheck(check == BST_UNCHECKED ? BST_CHECKED : check == BST_CHECKED ? BST_INDETERMINATE
                                                                             : BST_UNCHECKED);
        break;
      case BS_AUTORADIOBUTTON:
        SetCheck(BST_CHECKED);
        ClearGroup();
        break;
      default:
        break;
    }
    // Comes last, so a parent that asks for the check in its handler gets the new value.
    NotifyParent(hwnd, BN_CLICKED);
  }

  // ---- Painting -------------------------------------------------------------------------------
  UINT TextFormat(bool singleLine) const {
    DWORD style = Style();
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    (void)singleLine;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask too; BS_VCENTER does
    // the same for BS_TOP and BS_BOTTOM below.
    switch (style & BS_CENTER) {
      case BS_LEFT: format |= DT_LEFT; break;
      case BS_RIGHT: format |= DT_RIGHT; break;
      case BS_CENTER: format |= DT_CENTER; break;
      default: format |= (Type() == BS_PUSHBUTTON || Type() == BS_DEFPUSHBUTTON) ? DT_CENTER : DT_LEFT;
    }
    switch (style & BS_VCENTER) {
      case BS_TOP: format |= DT_TOP; break;
      case BS_BOTTOM: format |= DT_BOTTOM; break;
      default: format |= DT_VCENTER;
    }
    return format;
  }

  // Draws the caption in rect and returns the rectangle it covers (for the focus frame).
  RECT DrawCaption(HDC dc, RECT rect, UINT format, bool enabled) {
    std::string text = GetWindowText(hwnd);
    RECT bounds = rect;
    // The empty rectangle tells PaintCheck to draw no focus frame.
    if (text.empty())
      return RECT{};
    // Measures only. The vertical flags are left out here and applied by hand to cover below.
    DrawText(dc, text, &bounds, (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
    int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    RECT cover = rect;
    // In a rectangle from 10 to 110, a centred text 40 wide covers 40 to 80.
    if (format & DT_CENTER)
      cover.left = rect.left + (rect.right - rect.left - w) / 2;
    else if (format & DT_RIGHT)
      cover.left = rect.right - w;
    cover.right = cover.left + w;
    if (format & DT_VCENTER)
      cover.top = rect.top + (rect.bottom - rect.top - h) / 2;
    else if (format & DT_BOTTOM)
      cover.top = rect.bottom - h;
    cover.bottom = cover.top + h;
    SetBkMode(dc, TRANSPARENT);
    if (enabled)
      DrawText(dc, text, &rect, format);
    else
      DrawDisabledText(dc, text, rect, format);
    return cover;
  }

  // BS_ICON / BS_BITMAP buttons show their image (BM_SETIMAGE) centred instead of the text.
  void DrawImage(HDC dc, const RECT& rect) {
    if (Style() & BS_ICON) {
      HICON icon = reinterpret_cast<HICON>(image);
      // The handle's owner may have deleted it since BM_SETIMAGE; then nothing is drawn.
      if (!gdi::IsLiveIcon(icon))
        return;
      int w = GetSystemMetrics(SM_CXICON), h = GetSystemMetrics(SM_CYICON);
      DrawIconEx(dc, (rect.left + rect.right - w) / 2, (rect.top + rect.bottom - h) / 2, icon, w, h, 0,
                 nullptr, DI_NORMAL);
      return;
    }
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(image);
    if (!gdi::IsLiveObject(bitmap, OBJ_BITMAP))
      return;
    BITMAP bm{};
    GetObject(bitmap, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(dc, (rect.left + rect.right - bm.bmWidth) / 2, (rect.top + rect.bottom - bm.bmHeight) / 2,
           bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before that is deleted, since it lives on and may be
    // selected elsewhere later.
    SelectObject(mem, old);
    DeleteDC(mem);
  }

  void PaintPush(HDC dc, RECT rect, bool enabled) {
    ControlColor(hwnd, dc, WM_CTLCOLORBTN);
    bool isDefault = Type() == BS_DEFPUSHBUTTON;
    if (isDefault) {
      FrameRect(dc, &rect, GetSysColorBrush(COLOR_WINDOWFRAME));
      // Everything after this lies inside the default button's extra frame, so its face is one
      // pixel smaller on each side.
      InflateRect(&rect, -1, -1);
    }
    RECT face = rect;
    if (pushed) {
      // Pressed: a flat shadow frame around the face.
      FrameRect(dc, &face, GetSysColorBrush(COLOR_BTNSHADOW));
      InflateRect(&face, -1, -1);
      FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    } else {
      DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    RECT textRect = rect;
    InflateRect(&textRect, -4, -3);
    // Caption or image, and the focus frame below, move one pixel right and down with the press.
    if (pushed)
      OffsetRect(&textRect, 1, 1);
    // Set after ControlColor, so this colour holds whatever that call left in the DC.
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    if (image && (Style() & (BS_ICON | BS_BITMAP)))
      DrawImage(dc, textRect);
    else
      DrawCaption(dc, textRect, TextFormat(true), enabled);
    if (focused) {
      RECT focus = rect;
      InflateRect(&focus, -4, -4);
      if (pushed)
        OffsetRect(&focus, 1, 1);
      DrawFocusRect(dc, &focus);
    }
  }

  void PaintCheck(HDC dc, RECT rect, bool enabled) {
    HBRUSH brush = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rect, brush);
    const int box = 13;
    bool leftText = (Style() & BS_LEFTTEXT) != 0;
    RECT boxRect;
    // In a client area 20 high the box runs from 3 to 16.
    boxRect.top = rect.top + (rect.bottom - rect.top - box) / 2;
    boxRect.bottom = boxRect.top + box;
    boxRect.left = leftText ? rect.right - box : rect.left;
    boxRect.right = boxRect.left + box;
    UINT state = IsRadio() ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (check == BST_CHECKED)
      state |= DFCS_CHECKED;
    if (check == BST_INDETERMINATE)
      state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (pushed)
      state |= DFCS_PUSHED;
    if (!enabled)
      state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &boxRect, DFC_BUTTON, state);
    RECT textRect = rect;
    if (leftText)
      textRect.right = boxRect.left - 4;
    else
      textRect.left = boxRect.right + 4;
    UINT format = TextFormat(true);
    // Without an alignment style the text keeps to the side of the box: right-aligned when
    // BS_LEFTTEXT puts the box on the right, otherwise left-aligned.
    if ((Style() & BS_CENTER) == 0)
      format = (format & ~(DT_CENTER | DT_RIGHT)) | (leftText ? DT_RIGHT : DT_LEFT);
    RECT cover = DrawCaption(dc, textRect, format, enabled);
    if (focused && cover.right > cover.left) {
      InflateRect(&cover, 1, 1);
      // The frame is one pixel larger than the text and could otherwise pass the client area's
      // edge.
      IntersectRect(&cover, &cover, &rect);
      DrawFocusRect(dc, &cover);
    }
  }

  // A group box draws only its frame and caption: the controls inside it are its siblings and
  // show through.
  void PaintGroup(HDC dc, RECT rect, bool enabled) {
    HBRUSH brush = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
    FontMetrics fm;
    fm.Load(font);
    RECT frame = rect;
    // Puts the top line at mid-height of the caption: 8 pixels down for a font 16 high.
    frame.top += fm.height / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    std::string text = GetWindowText(hwnd);
    if (text.empty())
      return;
    RECT textRect{rect.left + 8, rect.top, rect.right - 8, rect.top + fm.height};
    RECT calc = textRect;
    DrawText(dc, text, &calc, DT_SINGLELINE | DT_CALCRECT);
    // Clears the frame line behind the caption with 2 pixels to spare on each side. In a box from
    // 0 to 100, a caption 40 wide clears 6 to 50; a very long one stops at 94, so the corner stays
    // visible.
    RECT back{textRect.left - 2, textRect.top, std::min<LONG>(textRect.left + (calc.right - calc.left) + 2, rect.right - 6), textRect.bottom};
    FillRect(dc, &back, brush);
    if (enabled)
      DrawText(dc, text, &textRect, DT_SINGLELINE | DT_LEFT | DT_TOP);
    else
      DrawDisabledText(dc, text, textRect, DT_SINGLELINE | DT_LEFT | DT_TOP);
  }

  void PaintOwnerDraw(HDC dc, RECT rect, bool enabled) {
    // Lives on the stack, so the owner may use the pointer only while it handles WM_DRAWITEM.
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = UINT(GetDlgCtrlID(hwnd));
    dis.itemID = 0;
    // Focus and press changes repaint the whole button too, so the owner learns of them from
    // itemState, not from the action.
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (pushed ? DWORD(ODS_SELECTED) : 0u) | (focused ? DWORD(ODS_FOCUS) : 0u) | (enabled ? 0u : DWORD(ODS_DISABLED));
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rect;
    HWND owner = OwnerOf(hwnd);
    if (owner)
      SendMessage(owner, WM_DRAWITEM, WPARAM(dis.CtlID), LPARAM(&dis));
  }

  void PaintAll(HDC dc) {
    RECT rect = ClientRect(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != 0;
    // Undoes the font, colours and modes set by the painters or by an owner's WM_DRAWITEM handler.
    int saved = SaveDC(dc);
    SelectObject(dc, font ? font : DefaultFont());
    switch (Type()) {
      case BS_GROUPBOX: PaintGroup(dc, rect, enabled); break;
      case BS_OWNERDRAW: PaintOwnerDraw(dc, rect, enabled); break;
      case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE:
      case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
        if (Style() & BS_PUSHLIKE) {
          bool wasPushed = pushed;
          // A push-like check box looks held down while it is checked or indeterminate. The field
          // is only borrowed for PaintPush and then put back.
          pushed = pushed || check != BST_UNCHECKED;
          PaintPush(dc, rect, enabled);
          pushed = wasPushed;
        } else {
          PaintCheck(dc, rect, enabled);
        }
        break;
      default: PaintPush(dc, rect, enabled); break;
    }
    RestoreDC(dc, saved);
  }

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT:
      case WM_PRINTCLIENT:
        Paint(hwnd, wParam, [&](HDC dc, const RECT&) { PaintAll(dc); });
        return 0;
      case WM_CTLPAINTCOPY: {
        if (!wParam || !lParam)
          return 0;
        // The copy's check state, neither pushed nor focused; the button's own comes back.
        const int ownCheck = check;
        const bool ownPushed = pushed, ownFocused = focused;
        // Set directly and not through SetCheck, which would repaint the real window and could
        // change its WS_TABSTOP.
        check = reinterpret_cast<const CTLCOPY*>(lParam)->check;
        pushed = focused = false;
        try {
          PaintAll(HDC(wParam));
        } catch (...) {
          check = ownCheck, pushed = ownPushed, focused = ownFocused;
          throw;
        }
        check = ownCheck, pushed = ownPushed, focused = ownFocused;
        return TRUE;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_NCHITTEST:
        // Lets the mouse reach the sibling controls that lie inside the frame.
        if (Type() == BS_GROUPBOX)
          return HTTRANSPARENT;
        break;
      case WM_GETDLGCODE:
        // ClearGroup relies on the radio answer to find the members of a group.
        switch (Type()) {
          case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
          case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
          case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
          case BS_GROUPBOX: return DLGC_STATIC;
          default: return DLGC_BUTTON;
        }
      case WM_SETFONT:
        font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
          Redraw();
        return 0;
      case WM_GETFONT:
        return LRESULT(font);
      case WM_SETTEXT: {
        // The text must be stored before the repaint, because the painters fetch it with
        // GetWindowText.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        Redraw();
        return r;
      }
      case WM_ENABLE:
        Redraw();
        return 0;
      case WM_SETFOCUS:
        focused = true;
        Redraw();
        if (Style() & BS_NOTIFY)
          NotifyParent(hwnd, BN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        focused = false;
        // The key's release will go to another window, so the press ends here without a click.
        if (spaceDown) {
          spaceDown = false;
          SetPushed(false);
        }
        // Tracking is still set, so the WM_CAPTURECHANGED that follows cancels the press without a
        // click.
        if (tracking && GetCapture() == hwnd)
          ReleaseCapture();
        Redraw();
        if (Style() & BS_NOTIFY)
          NotifyParent(hwnd, BN_KILLFOCUS);
        return 0;
      case WM_LBUTTONDBLCLK:
        // For these the second press starts no tracking, so its release makes no BN_CLICKED. Other
        // types take it as an ordinary press, and two quick clicks toggle a check box twice.
        if (Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON || Type() == BS_OWNERDRAW ||
            (Style() & BS_NOTIFY)) {
          NotifyParent(hwnd, BN_DOUBLECLICKED);
          return 0;
        }
        [[fallthrough]];
      case WM_LBUTTONDOWN:
        if (Type() == BS_GROUPBOX)
          return 0;
        // Without capture, a release outside the button would go to another window and the button
        // would stay pressed.
        SetCapture(hwnd);
        tracking = true;
        if (GetFocus() != hwnd)
          SetFocus(hwnd);
        SetPushed(true);
        return 0;
      case WM_MOUSEMOVE:
        if (tracking) {
          RECT r = ClientRect(hwnd);
          SetPushed(PtInRect(&r, MAKEPOINT(lParam)) != 0);
        }
        return 0;
      case WM_LBUTTONUP:
        if (tracking) {
          // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED it causes finds nothing to
          // cancel.
          tracking = false;
          RECT r = ClientRect(hwnd);
          bool inside = PtInRect(&r, MAKEPOINT(lParam)) != 0;
          SetPushed(false);
          if (GetCapture() == hwnd)
            ReleaseCapture();
          // Dragging off the button before letting go cancels the click.
          if (inside)
            Click();
        }
        return 0;
      case WM_CAPTURECHANGED:
        // Another window took the capture during a press; the button comes up without a click.
        if (tracking) {
          tracking = false;
          SetPushed(false);
        }
        return 0;
      case WM_KEYDOWN:
        if (wParam == VK_SPACE && Type() != BS_GROUPBOX) {
          // A held key repeats WM_KEYDOWN; only the first one counts.
          if (!spaceDown) {
            spaceDown = true;
            SetPushed(true);
          }
          return 0;
        }
        break;
      case WM_KEYUP:
        // A release whose press went to another window is not a click.
        if (wParam == VK_SPACE && spaceDown) {
          spaceDown = false;
          SetPushed(false);
          Click();
          return 0;
        }
        break;
      case WM_CHAR:
        return 0;
      case BM_GETCHECK:
        return IsCheckType() ? check : 0;
      case BM_SETCHECK:
        SetCheck(int(wParam));
        return 0;
      case BM_GETSTATE:
        return check | (pushed ? DWORD(BST_PUSHED) : 0u) | (focused ? DWORD(BST_FOCUS) : 0u);
      case BM_SETSTATE:
        // Changes only the look: no click follows and no tracking starts.
        SetPushed(wParam != 0);
        return 0;
      case BM_SETSTYLE: {
        DWORD style = Style();
        // The low word holds the BS_ styles and the high word the window's own, such as WS_TABSTOP
        // and WS_GROUP, which must survive. For example, 0x50010000 with wParam 1 becomes
        // 0x50010001.
        style = (style & 0xFFFF0000u) | (DWORD(wParam) & 0xFFFFu);
        SetWindowLong(hwnd, GWL_STYLE, LONG_PTR(style));
        if (LOWORD(lParam))
          Redraw();
        return 0;
      }
      case BM_CLICK:
        if (!IsWindowEnabled(hwnd))
          return 0;
        // Runs the normal mouse path, focus change included. The zero lParam is the point (0, 0),
        // which lies inside any client area that is not empty, so the release counts as a click.
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
      case BM_SETIMAGE: {
        HANDLE old = image;
        image = reinterpret_cast<HANDLE>(lParam);
        Redraw();
        return LRESULT(old);
      }
      case BM_GETIMAGE:
        return LRESULT(image);
      default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
};

}  // namespace

bool RegisterButtonClass() {
  // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive. The redraw styles repaint the whole button
  // on a size change, since centred captions and boxes move with it.
  return RegisterControlClass("BUTTON", ControlProc<Button>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              MAKEINTRESOURCE(IDC_ARROW), nullptr);
}

}  // namespace win::ctl
