// The "STATIC" class: text (left, centred, right, simple, without word wrap, with or without
// "&" prefixes), icons and bitmaps, filled and framed rectangles and etched lines. Without
// SS_NOTIFY a static is transparent to the mouse; with it, clicks become STN_CLICKED and
// STN_DBLCLK.
#include "CtlCommon.h"

namespace win::ctl {
namespace {

// Keeps only a font and an image handle; the text and style are read back from the window whenever
// they are needed, so a repaint follows their current values. Handle is the entry point: messages
// that change the look store the new state and invalidate the window, and the later WM_PAINT or
// WM_PRINTCLIENT reaches PaintAll. PaintAll picks a drawing routine by the type bits of the style,
// with text as the fallback. Neither handle is freed here, so whoever set a font or image must
// keep it alive while it is shown and delete it afterwards.
struct Static : Control {
  HFONT font = nullptr;
  HANDLE image = nullptr;  // HICON or HBITMAP

  DWORD Style() const { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }
  // The type is a number in the low style bits, not a set of flags, so it is masked and compared
  // whole; SS_NOTIFY and SS_CENTERIMAGE lie outside the mask.
  DWORD Type() const { return Style() & SS_TYPEMASK; }

  void PaintText(HDC dc, RECT rect) {
    HBRUSH brush = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rect, brush);
    DWORD style = Style();
    UINT format = DT_EXPANDTABS;
    switch (Type()) {
      case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
      case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
      case SS_SIMPLE: format |= DT_SINGLELINE | DT_LEFT; break;
      case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
      default: format |= DT_LEFT | DT_WORDBREAK; break;
    }
    if (style & SS_NOPREFIX)
      format |= DT_NOPREFIX;
    // The ellipsis kinds share two bits: end is 0x4000, path 0x8000 and word 0xC000. Testing
    // single bits would take word for end, hence the masked comparison.
    if ((style & SS_ELLIPSISMASK) == SS_ENDELLIPSIS)
      format |= DT_END_ELLIPSIS | DT_SINGLELINE;
    else if ((style & SS_ELLIPSISMASK) == SS_PATHELLIPSIS)
      format |= DT_PATH_ELLIPSIS | DT_SINGLELINE;
    else if ((style & SS_ELLIPSISMASK) == SS_WORDELLIPSIS)
      format |= DT_WORD_ELLIPSIS | DT_SINGLELINE;
    // DT_VCENTER works only together with DT_SINGLELINE, so vertical centring gives up the word
    // wrap chosen above.
    if (style & SS_CENTERIMAGE)
      format |= DT_VCENTER | DT_SINGLELINE;
    std::string text = GetWindowText(hwnd);
    SetBkMode(dc, TRANSPARENT);
    if (IsWindowEnabled(hwnd))
      DrawText(dc, text, &rect, format);
    else
      DrawDisabledText(dc, text, rect, format);
  }

  void PaintImage(HDC dc, RECT rect) {
    HBRUSH brush = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rect, brush);
    if (!image)
      return;
    if (Type() == SS_ICON) {
      HICON icon = reinterpret_cast<HICON>(image);
      int w = GetSystemMetrics(SM_CXICON), h = GetSystemMetrics(SM_CYICON);
      int x = rect.left, y = rect.top;
      if (Style() & SS_CENTERIMAGE) {
        // A 32 pixel icon in a client area 100 wide starts at 34. An image larger than the area
        // gets a negative start and is cropped on both sides.
        x = (rect.left + rect.right - w) / 2;
        y = (rect.top + rect.bottom - h) / 2;
      }
      DrawIconEx(dc, x, y, icon, w, h, 0, nullptr, DI_NORMAL);
      return;
    }
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(image);
    // The bitmap belongs to the caller and may have been deleted since it was set; then only the
    // background is painted.
    if (!gdi::IsLiveObject(bitmap, OBJ_BITMAP))
      return;
    BITMAP bm{};
    GetObject(bitmap, sizeof(bm), &bm);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    int x = rect.left, y = rect.top;
    if (Style() & SS_CENTERIMAGE) {
      x = (rect.left + rect.right - bm.bmWidth) / 2;
      y = (rect.top + rect.bottom - bm.bmHeight) / 2;
    }
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // A bitmap can be selected into only one DC at a time, so it is released before the memory DC
    // goes.
    SelectObject(mem, old);
    DeleteDC(mem);
  }

  void PaintAll(HDC dc) {
    RECT rect = ClientRect(hwnd);
    // Undoes the font, colours and background mode that the painters or an owner's drawing leave
    // in the DC, which may be the caller's own for WM_PRINTCLIENT.
    int saved = SaveDC(dc);
    SelectObject(dc, font ? font : DefaultFont());
    switch (Type()) {
      case SS_ICON: case SS_BITMAP: PaintImage(dc, rect); break;
      case SS_BLACKRECT: FillRect(dc, &rect, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
      case SS_GRAYRECT: FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNSHADOW)); break;
      case SS_WHITERECT: FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); break;
      case SS_BLACKFRAME: FrameRect(dc, &rect, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
      case SS_GRAYFRAME: FrameRect(dc, &rect, GetSysColorBrush(COLOR_BTNSHADOW)); break;
      case SS_WHITEFRAME: FrameRect(dc, &rect, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); break;
      case SS_ETCHEDHORZ: DrawEdge(dc, &rect, EDGE_ETCHED, BF_TOP); break;
      case SS_ETCHEDVERT: DrawEdge(dc, &rect, EDGE_ETCHED, BF_LEFT); break;
      case SS_ETCHEDFRAME: DrawEdge(dc, &rect, EDGE_ETCHED, BF_RECT); break;
      case SS_OWNERDRAW: {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_STATIC;
        dis.CtlID = UINT(GetDlgCtrlID(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = IsWindowEnabled(hwnd) ? 0u : DWORD(ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = rect;
        // Must be sent, not posted: the structure lives on this stack and the DC is good only
        // during the paint.
        if (HWND owner = OwnerOf(hwnd))
          SendMessage(owner, WM_DRAWITEM, WPARAM(dis.CtlID), LPARAM(&dis));
        break;
      }
      default: PaintText(dc, rect); break;
    }
    RestoreDC(dc, saved);
  }

  // Returns the previous handle so that the caller can free it.
  LRESULT SetImage(HANDLE value) {
    HANDLE old = image;
    image = value;
    InvalidateRect(hwnd, nullptr, TRUE);
    return LRESULT(old);
  }

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT:
      case WM_PRINTCLIENT:
        Paint(hwnd, wParam, [&](HDC dc, const RECT&) { PaintAll(dc); });
        return 0;
      // Claims the erase as done, because text and images fill their own background; erasing first
      // would only flicker.
      case WM_ERASEBKGND:
        return 1;
      case WM_NCHITTEST:
        return (Style() & SS_NOTIFY) ? LRESULT(HTCLIENT) : LRESULT(HTTRANSPARENT);
      case WM_LBUTTONDOWN:
        if (Style() & SS_NOTIFY)
          NotifyParent(hwnd, STN_CLICKED);
        return 0;
      case WM_LBUTTONDBLCLK:
        if (Style() & SS_NOTIFY)
          NotifyParent(hwnd, STN_DBLCLK);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_STATIC;
      case WM_SETFONT:
        font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
          InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      case WM_GETFONT:
        return LRESULT(font);
      case WM_SETTEXT: {
        // Icon and bitmap statics report success but keep their old text.
        if (Type() == SS_ICON || Type() == SS_BITMAP)
          return TRUE;
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
      }
      case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        if (Style() & SS_NOTIFY)
          NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
      case STM_SETICON:
        return SetImage(reinterpret_cast<HANDLE>(wParam));
      case STM_GETICON:
        return LRESULT(image);
      case STM_SETIMAGE:
        // Here the handle travels in lParam, unlike STM_SETICON. The image kind in wParam is not
        // consulted: the control's style decides how the handle is drawn.
        return SetImage(reinterpret_cast<HANDLE>(lParam));
      case STM_GETIMAGE:
        return LRESULT(image);
      default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
};

}  // namespace

bool RegisterStaticClass() {
  // Without CS_DBLCLKS the second press would arrive as another WM_LBUTTONDOWN and STN_DBLCLK
  // would not be sent. The redraw styles repaint everything on a resize, since centred content
  // moves.
  return RegisterControlClass("STATIC", ControlProc<Static>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              MAKEINTRESOURCE(IDC_ARROW), nullptr);
}

}  // namespace win::ctl
