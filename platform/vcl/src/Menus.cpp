// Menus: the item tree, main menus drawn as a bar in their form's non-client area, popup
// menus, the menu windows and their tracking by mouse and keys, and shortcut dispatch.
#include <vcl/Menus.h>

#include <classes/Idents.h>
#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Gdi.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <win/Input.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/Window.h>

#include <algorithm>
#include <cstdint>

// Holds menus as trees of TMenuItem under a hidden root owned by each TMenu, and shows them
// through one shared Tracker. The Tracker keeps a stack of open menu windows plus the highlighted
// bar item; mouse messages reach it through MenuWindowProc and keys through KeyboardHook, which
// also dispatches shortcuts while no menu is open. A main menu replaces its form's WindowProc to
// reserve, paint and hit-test the bar. Choosing an item closes everything first and then runs its
// click. Changes to items travel up to the root's menu, which refreshes the form's frame.
IMPLEMENT_CLASS(TMenuItem) {
  Published<&TMenuItem::GetCaption, &TMenuItem::SetCaption>("Caption");
  Published<&TMenuItem::GetChecked, &TMenuItem::SetChecked>("Checked", false);
  Published<&TMenuItem::GetDefault, &TMenuItem::SetDefault>("Default", false);
  Published<&TMenuItem::GetEnabled, &TMenuItem::SetEnabled>("Enabled", true);
  Published<&TMenuItem::GetGroupIndex, &TMenuItem::SetGroupIndex>("GroupIndex", Byte(0));
  Published<&TMenuItem::GetHint, &TMenuItem::SetHint>("Hint");
  Published<&TMenuItem::GetHelpContext, &TMenuItem::SetHelpContext>("HelpContext", 0);
  Published<&TMenuItem::GetRadioItem, &TMenuItem::SetRadioItem>("RadioItem", false);
  Published<&TMenuItem::GetShortCut, &TMenuItem::SetShortCut>("ShortCut", TShortCut(0)).Type(TypeInfo_TShortCut());
  Published<&TMenuItem::GetVisible, &TMenuItem::SetVisible>("Visible", true);
  Published<&TMenuItem::OnClick>("OnClick");
}
IMPLEMENT_CLASS(TMenu) {}
IMPLEMENT_CLASS(TMainMenu) {}
IMPLEMENT_CLASS(TPopupMenu) {
  Published<&TPopupMenu::GetAlignment, &TPopupMenu::SetAlignment>("Alignment", paLeft);
  Published<&TPopupMenu::GetAutoPopup, &TPopupMenu::SetAutoPopup>("AutoPopup", true);
  Published<&TPopupMenu::OnPopup>("OnPopup");
}

// The modifiers share the word with the key, so a key above 0xFF cannot be stored and gives 0,
// which means no shortcut. Ctrl+S becomes 0x53 | scCtrl.
TShortCut ShortCut(Word key, TShiftState shift) {
  if (key & 0xFF00) return 0;
  TShortCut s = TShortCut(key);
  if (shift.Contains(ssShift)) s |= scShift;
  if (shift.Contains(ssCtrl)) s |= scCtrl;
  if (shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift) {
  key = Word(shortCut & 0xFF);
  shift = {};
  if (shortCut & scShift) shift.Include(ssShift);
  if (shortCut & scCtrl) shift.Include(ssCtrl);
  if (shortCut & scAlt) shift.Include(ssAlt);
}

namespace {

// ---- Layout ---------------------------------------------------------------------------------
constexpr int kItemHeight = 20;
constexpr int kLineHeight = 8;
constexpr int kCheckWidth = 20;
constexpr int kRightMargin = 16;
constexpr int kShortCutGap = 24;
// WM_NCCALCSIZE takes this height off the client area, and GetItemRect, painting and hit testing
// place the bar with the same value, so they must stay in step.
constexpr int kBarHeight = 20;
constexpr int kBarPadding = 8;
constexpr const char* kMenuClass = "TMenuWindow";

// Last command number given out. It is 16 bits wide and wraps, which the TMenuItem constructor
// allows for.
Word nextCommand = 0;
std::uintptr_t nextHandle = 0;

std::string Plain(const std::string& caption) { return vcl::stdctl::StripAccel(caption); }

// An item's caption to the left, and its shortcut column: the text after a tab in the caption,
// else the item's ShortCut.
std::string CaptionText(TMenuItem* item) {
  const std::string& caption = item->GetCaption();
  // Without a tab, find gives npos and substr returns the whole caption.
  return caption.substr(0, caption.find('\t'));
}
std::string ShortCutText(TMenuItem* item) {
  const std::string& caption = item->GetCaption();
  std::size_t tab = caption.find('\t');
  if (tab != std::string::npos) return caption.substr(tab + 1);
  return item->GetShortCut() ? ShortCutToText(item->GetShortCut()) : std::string();
}

// Widths of captions in the menu font.
class Measurer {
public:
  Measurer() {
    dc_ = CreateCompatibleDC(nullptr);
    canvas_.SetHandle(dc_);
  }
  ~Measurer() {
    // The canvas must let go of the DC before it is deleted.
    canvas_.SetHandle(nullptr);
    DeleteDC(dc_);
  }
  int Width(const std::string& text) { return canvas_.TextWidth(text); }

private:
  HDC dc_;
  TCanvas canvas_;
};

// A disabled item can still be highlighted; Activate is what refuses to run it.
bool Selectable(TMenuItem* item) { return item->GetVisible() && !item->IsLine(); }

std::vector<TMenuItem*> VisibleItems(TMenuItem* parent) {
  std::vector<TMenuItem*> out;
  for (int i = 0; i < parent->GetCount(); ++i)
    if (parent->GetItems(i)->GetVisible()) out.push_back(parent->GetItems(i));
  return out;
}

// True when the item and its ancestors are enabled and visible. The root is the exception: being
// hidden does not count against it, being disabled does.
bool ChainEnabled(TMenuItem* item) {
  for (TMenuItem* i = item; i; i = i->GetParent())
    if (!i->GetEnabled() || !i->GetVisible()) return i->GetParent() == nullptr && i->GetEnabled();
  return true;
}

// ---- Tracking -------------------------------------------------------------------------------
struct Level {
  // The item whose children this level shows; for the first level of a popup menu it is the hidden
  // root.
  TMenuItem* parent = nullptr;
  HWND wnd = nullptr;
  // Index into items, or -1 when nothing is highlighted.
  int hot = -1;
  // The visible children at the time of opening, so an index here can differ from the index in the
  // parent. rects runs parallel to it.
  std::vector<TMenuItem*> items;
  std::vector<TRect> rects;   // client coordinates of the level's window
};

LRESULT MenuWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam);
LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam);

class Tracker {
public:
  std::vector<Level> levels;
  TMainMenu* bar = nullptr;     // tracking a main menu's item
  // Index into the bar's items with hidden ones counted, or -1.
  int barItem = -1;
  // Set while the tracker gives up the mouse capture on purpose, so that WM_CAPTURECHANGED does
  // not close the whole menu.
  bool switching = false;
  // Keeps CloseAll from being entered again by messages that arrive while it closes the windows.
  bool closing = false;
  TPopupMenu* popup = nullptr;  // the pop-up menu shown by Popup, told when it closes

  bool Active() const { return !levels.empty() || bar; }

  // Lays out the children of parent, creates their window at the screen point x, y and pushes it
  // as the deepest level. hot is the item to highlight at first, or -1 for none. If the window
  // cannot be created the level is taken off again, so callers check levels afterwards.
  void OpenLevel(TMenuItem* parent, int x, int y, int hot, HWND owner) {
    Level level;
    level.parent = parent;
    level.items = VisibleItems(parent);
    Measurer m;
    int captionW = 0, shortCutW = 0;
    for (TMenuItem* item : level.items) {
      if (item->IsLine()) continue;
      captionW = std::max(captionW, m.Width(Plain(CaptionText(item))));
      std::string shortCut = ShortCutText(item);
      if (!shortCut.empty()) shortCutW = std::max(shortCutW, m.Width(shortCut));
    }
    // The shortcut column and its gap are added only if some item has a shortcut. Captions of 100
    // and shortcuts of 50 give 20 + 100 + 24 + 50 + 16 + 4 = 214.
    int width = kCheckWidth + captionW + (shortCutW ? kShortCutGap + shortCutW : 0) + kRightMargin + 4;
    int top = 2;
    for (TMenuItem* item : level.items) {
      int h = item->IsLine() ? kLineHeight : kItemHeight;
      level.rects.push_back(TRect{2, top, width - 2, top + h});
      top += h;
    }
    // top starts at 2 for the border and ends below the last item: three items and a line give 2 +
    // 60 + 8 = 70, hence a height of 72.
    int height = std::max(top + 2, 8);
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // A menu that would cross the right or bottom edge of the work area is moved back inside; if
    // it is larger than the area, its left or top edge stays visible.
    if (x + width > work.right) x = std::max(int(work.left), int(work.right) - width);
    if (y + height > work.bottom) y = std::max(int(work.top), int(work.bottom) - height);
    RegisterWindowClass();
    level.hot = hot < int(level.items.size()) ? hot : -1;
    // Moves on from the requested item to the first selectable one; past the end, nothing is
    // highlighted.
    while (level.hot >= 0 && level.hot < int(level.items.size()) && !Selectable(level.items[std::size_t(level.hot)]))
      ++level.hot;
    if (level.hot >= int(level.items.size())) level.hot = -1;
    levels.push_back(level);
    // The window does not take activation, so the form keeps the focus and the menu gets its keys
    // from KeyboardHook instead.
    HWND wnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuClass, "", WS_POPUP, x, y,
                              width, height, owner, nullptr, nullptr, nullptr);
    // Must be recorded before ShowWindow, because painting finds its level by this handle.
    levels.back().wnd = wnd;
    if (!wnd) {
      levels.pop_back();
      return;
    }
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    // The first level captures the mouse for the whole menu. Its messages then cover the other
    // levels, the bar and clicks outside, which is why the mouse methods work with screen points.
    if (levels.size() == 1) SetCapture(wnd);
    InstallHook();
  }

  void CloseLevel() {
    if (levels.empty()) return;
    HWND wnd = levels.back().wnd;
    // Taken off the stack before the window is destroyed, so messages sent during DestroyWindow
    // find no level for it.
    levels.pop_back();
    if (levels.empty() && GetCapture() == wnd) {
      switching = true;
      ReleaseCapture();
      switching = false;
    }
    if (wnd) DestroyWindow(wnd);
  }

  // Ends menu mode altogether: windows, bar highlight and mouse hook. It can be called when
  // nothing is open.
  void CloseAll() {
    if (closing) return;
    closing = true;
    while (!levels.empty()) CloseLevel();
    TMainMenu* oldBar = bar;
    // Cleared before RedrawBar, since painting the bar reads it to decide which item is
    // highlighted.
    bar = nullptr;
    barItem = -1;
    if (oldBar) RedrawBar(oldBar);
    if (mouseHook) {
      UnhookWindowsHookEx(mouseHook);
      mouseHook = nullptr;
    }
    // Takes effect only when no menu exists any more; otherwise the keyboard hook stays for
    // shortcuts.
    RemoveHook();
    closing = false;
    // The close event comes last, with the state already reset and popup cleared, so its handler
    // may open another menu.
    if (TPopupMenu* p = popup) {
      popup = nullptr;
      if (p->OnClose) p->OnClose(p);
    }
  }

  // Closes every menu and runs the item's click.
  void Activate(TMenuItem* item) {
    if (!item || !Selectable(item) || !ChainEnabled(item)) return;
    // The menu is gone before the handler runs, so a dialog shown by the click finds neither the
    // mouse nor the keys taken.
    CloseAll();
    item->Click();
  }

  // Opens the sub-level of the hot item of the deepest level.
  void OpenHot(bool selectFirst) {
    if (levels.empty()) return;
    Level& l = levels.back();
    if (l.hot < 0) return;
    TMenuItem* item = l.items[std::size_t(l.hot)];
    // A disabled item keeps its submenu closed.
    if (item->GetCount() == 0 || !item->GetEnabled()) return;
    RECT wr;
    GetWindowRect(l.wnd, &wr);
    TRect r = l.rects[std::size_t(l.hot)];
    // Overlaps the parent by 3 pixels. The 2 taken off the top is the new window's border: for an
    // item at top 42 the window starts at 40 and its first item again at 42.
    OpenLevel(item, wr.right - 3, wr.top + r.top - 2, selectFirst ? 0 : -1, GetWindow(l.wnd, GW_OWNER));
  }

  // Makes `index` the highlighted bar item of `menu`, closing the drop-downs that were open.
  // False when the menu has no form or no such item.
  bool HighlightBarItem(TMainMenu* menu, int index) {
    if (!menu->GetForm() || index < 0 || index >= menu->GetItems()->GetCount()) return false;
    // Covers the closing of the old drop-downs, so losing the capture is not taken for a click
    // elsewhere.
    switching = true;
    while (!levels.empty()) CloseLevel();
    switching = false;
    TMainMenu* old = bar;
    bar = menu;
    barItem = index;
    if (old && old != menu) RedrawBar(old);
    RedrawBar(menu);
    InstallHook();
    return true;
  }

  // Highlights the bar item and, if it is enabled and has children, opens its drop-down below it.
  // Otherwise only the highlight remains.
  void OpenBarItem(TMainMenu* menu, int index, bool selectFirst) {
    if (!HighlightBarItem(menu, index)) return;
    TCustomForm* form = menu->GetForm();
    TMenuItem* item = menu->GetItems()->GetItems(index);
    if (item->GetCount() == 0 || !item->GetEnabled()) return;
    TRect r = menu->GetItemRect(index);
    RECT wr;
    GetWindowRect(form->GetHandle(), &wr);
    // GetItemRect counts from the corner of the form's window, so the window's screen position is
    // added.
    OpenLevel(item, wr.left + r.left, wr.top + r.bottom, selectFirst ? 0 : -1, form->GetHandle());
    if (!levels.empty()) SetCapture(levels.front().wnd);
  }

  // Menu mode without a drop-down (Alt alone, F10): the bar item is highlighted, nothing opens
  // until Enter, Down or its letter; a click anywhere leaves the mode.
  void SelectBarItem(TMainMenu* menu, int index) {
    if (!HighlightBarItem(menu, index)) return;
    // With no drop-down there is no window holding the mouse capture, so a hook has to watch for
    // presses. CloseAll removes it.
    if (!mouseHook) mouseHook = SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, 0);
  }

  // The next shown bar item from `from` in a direction (wrapping), or -1.
  int NextBarItem(TMainMenu* menu, int from, int delta) {
    int n = menu->GetItems()->GetCount();
    for (int step = 1; step <= n; ++step) {
      // The second modulo keeps the index positive: with 4 items, from 0 and delta -1 it gives (-1
      // + 4) % 4 = 3. Passing -1 with delta 1 starts at item 0. The starting item is tried last.
      int i = ((from + delta * step) % n + n) % n;
      if (menu->GetItems()->GetItems(i)->GetVisible()) return i;
    }
    return -1;
  }

  // Enter, Down or a letter on a highlighted bar item: its drop-down opens, or an item
  // without one is chosen.
  void ChooseBarItem(int index) {
    // bar must be set; BarKey calls this only while a bar item is highlighted.
    TMenuItem* item = bar->GetItems()->GetItems(index);
    if (item->GetCount() > 0) OpenBarItem(bar, index, true);
    else if (item->GetEnabled()) Activate(item);
  }

  // The bar item of the tracked main menu under a screen point, else -1.
  int BarItemAt(POINT screen) {
    if (!bar || !bar->GetForm()) return -1;
    RECT wr;
    GetWindowRect(bar->GetForm()->GetHandle(), &wr);
    for (int i = 0; i < bar->GetItems()->GetCount(); ++i) {
      TRect r = bar->GetItemRect(i);
      // Hidden items have an empty rectangle, which the first test rules out.
      if (r.right > r.left && screen.x >= wr.left + r.left && screen.x < wr.left + r.right &&
          screen.y >= wr.top + r.top && screen.y < wr.top + r.bottom)
        return i;
    }
    return -1;
  }

  // The level and item under a screen point (deepest level first).
  bool HitTest(POINT screen, int& levelIndex, int& itemIndex) {
    // The deepest level goes first because a submenu lies partly over its parent.
    for (int i = int(levels.size()) - 1; i >= 0; --i) {
      RECT wr;
      GetWindowRect(levels[std::size_t(i)].wnd, &wr);
      if (screen.x < wr.left || screen.x >= wr.right || screen.y < wr.top || screen.y >= wr.bottom) continue;
      levelIndex = i;
      // Stays -1 when the point is on the border: the level is hit, but no item.
      itemIndex = -1;
      POINT p{screen.x - wr.left, screen.y - wr.top};
      const Level& l = levels[std::size_t(i)];
      for (std::size_t k = 0; k < l.rects.size(); ++k)
        if (p.y >= l.rects[k].top && p.y < l.rects[k].bottom) itemIndex = int(k);
      return true;
    }
    return false;
  }

  void SetHot(int levelIndex, int itemIndex) {
    Level& l = levels[std::size_t(levelIndex)];
    // Separator lines are never highlighted; the highlight is removed instead.
    if (itemIndex >= 0 && !Selectable(l.items[std::size_t(itemIndex)])) itemIndex = -1;
    if (l.hot != itemIndex) {
      l.hot = itemIndex;
      InvalidateRect(l.wnd, nullptr, FALSE);
    }
  }

  // Over a level, closes the deeper ones that do not belong to the item under the mouse, moves the
  // highlight and opens that item's submenu. Over another item of the bar, switches to its
  // drop-down.
  void MouseMove(POINT screen) {
    int li, ii;
    if (HitTest(screen, li, ii)) {
      while (int(levels.size()) > li + 1) {
        // Keep an open sub-level while the mouse is on the item that opened it.
        if (ii >= 0 && levels[std::size_t(li + 1)].parent == levels[std::size_t(li)].items[std::size_t(ii)]) break;
        CloseLevel();
      }
      SetHot(li, ii);
      // Only when no deeper level is left, so a submenu that is already open is not opened twice.
      if (ii >= 0 && int(levels.size()) == li + 1) OpenHot(false);
      return;
    }
    int b = BarItemAt(screen);
    if (b >= 0 && b != barItem) OpenBarItem(bar, b, false);
  }

  void ButtonDown(POINT screen) {
    int li, ii;
    // A press inside a menu does nothing yet; the item is chosen when the button is released.
    if (HitTest(screen, li, ii)) return;
    int b = BarItemAt(screen);
    if (b >= 0 && b != barItem) {
      OpenBarItem(bar, b, false);
      return;
    }
    // A press outside closes everything, and so does one on the bar item that is already open.
    CloseAll();
  }

  void ButtonUp(POINT screen) {
    int li, ii;
    // A release outside the menus is ignored, so the drop-down stays open after the click on the
    // bar that opened it.
    if (!HitTest(screen, li, ii) || ii < 0) return;
    TMenuItem* item = levels[std::size_t(li)].items[std::size_t(ii)];
    // Submenus open under the moving mouse, so a click on their item has nothing to add.
    if (item->GetCount() > 0) return;
    Activate(item);
  }

  // Moves the highlight by delta, 1 or -1, with wrapping and skipping lines. Without a highlight
  // it starts at the first item going down and at the last going up.
  void Move(int delta) {
    if (levels.empty()) return;
    Level& l = levels.back();
    int n = int(l.items.size());
    if (n == 0) return;
    int i = l.hot;
    // At most n steps, so a menu made up of lines ends the loop too; SetHot then turns the result
    // into no highlight.
    for (int step = 0; step < n; ++step) {
      i = i < 0 ? (delta > 0 ? 0 : n - 1) : (i + delta + n) % n;
      if (Selectable(l.items[std::size_t(i)])) break;
    }
    SetHot(int(levels.size()) - 1, i);
  }

  // Handles a key press while a menu is active. Arrows, Enter and Escape come first; any other key
  // is tried as an accelerator of the deepest level.
  void Key(WPARAM key) {
    if (levels.empty() && bar) {
      BarKey(key);
      return;
    }
    switch (key) {
      case VK_DOWN:
        if (levels.empty() && bar) OpenBarItem(bar, barItem, true);
        else Move(1);
        return;
      case VK_UP: Move(-1); return;
      case VK_RIGHT: {
        if (!levels.empty()) {
          Level& l = levels.back();
          // Right enters the submenu of the highlighted item if it has one, and otherwise goes on
          // to the next item of the bar.
          if (l.hot >= 0 && l.items[std::size_t(l.hot)]->GetCount() > 0) {
            OpenHot(true);
            return;
          }
        }
        if (bar) OpenBarItem(bar, (barItem + 1) % bar->GetItems()->GetCount(), true);
        return;
      }
      case VK_LEFT:
        // Left goes back one level; from the first level it moves to the previous item of the bar.
        if (levels.size() > 1) CloseLevel();
        else if (bar) {
          int n = bar->GetItems()->GetCount();
          OpenBarItem(bar, (barItem - 1 + n) % n, true);
        }
        return;
      case VK_RETURN: {
        if (levels.empty()) return;
        Level& l = levels.back();
        if (l.hot < 0) return;
        TMenuItem* item = l.items[std::size_t(l.hot)];
        if (item->GetCount() > 0) OpenHot(true);
        else Activate(item);
        return;
      }
      case VK_ESCAPE:
        // Escape closes one submenu at a time, and on the first level it ends menu mode.
        if (levels.size() > 1) CloseLevel();
        else CloseAll();
        return;
      case VK_MENU:
      case VK_F10:
        CloseAll();
        return;
      case VK_SHIFT:
      // Modifier keys are swallowed here so that they are not tried as accelerators.
      case VK_CONTROL:
        return;
      case VK_F1:
        Help();
        return;
      default:
        break;
    }
    if (levels.empty()) return;
    Level& l = levels.back();
    for (std::size_t i = 0; i < l.items.size(); ++i) {
      TMenuItem* item = l.items[i];
      if (Selectable(item) && IsAccel(Word(key), item->GetCaption())) {
        // The highlight has to be set first, because OpenHot works on the highlighted item.
        SetHot(int(levels.size()) - 1, int(i));
        if (item->GetCount() > 0) OpenHot(true);
        else Activate(item);
        return;
      }
    }
  }

  // Keys while only a bar item is highlighted.
  void BarKey(WPARAM key) {
    switch (key) {
      case VK_LEFT:
      case VK_RIGHT: {
        // Hidden items are skipped and the bar stays in highlight mode without opening a
        // drop-down.
        int next = NextBarItem(bar, barItem, key == VK_RIGHT ? 1 : -1);
        if (next >= 0) SelectBarItem(bar, next);
        return;
      }
      case VK_RETURN:
      case VK_DOWN:
      case VK_UP: ChooseBarItem(barItem); return;
      case VK_ESCAPE:
      case VK_MENU:
      case VK_F10: CloseAll(); return;
      default: break;
    }
    TMenuItem* root = bar->GetItems();
    for (int i = 0; i < root->GetCount(); ++i) {
      TMenuItem* item = root->GetItems(i);
      if (item->GetVisible() && item->GetEnabled() && IsAccel(Word(key), item->GetCaption())) {
        ChooseBarItem(i);
        return;
      }
    }
  }

  // F1 on a highlighted item: WM_HELP for that menu item goes to the window owning the menu.
  void Help() {
    if (levels.empty()) return;
    const Level& l = levels.back();
    if (l.hot < 0 || l.hot >= int(l.items.size())) return;
    TMenuItem* item = l.items[std::size_t(l.hot)];
    // The first level's owner is the form the menu belongs to; without one the request is dropped.
    HWND owner = GetWindow(levels.front().wnd, GW_OWNER);
    if (!owner) return;
    HELPINFO info;
    info.iContextType = HELPINFO_MENUITEM;
    info.iCtrlId = item->GetCommand();
    // For a menu item the handle names the menu that contains it, hence the parent's, while
    // iCtrlId names the item itself.
    info.hItemHandle = item->GetParent() ? static_cast<HANDLE>(item->GetParent()->GetHandle()) : nullptr;
    info.dwContextId = DWORD_PTR(item->GetHelpContext());
    GetCursorPos(&info.MousePos);
    SendMessage(owner, WM_HELP, 0, LPARAM(&info));
  }

  void RedrawBar(TMainMenu* menu);

  void InstallHook() {
    // Can be called repeatedly; only the first call sets the hook.
    if (!hook) hook = SetWindowsHookEx(WH_KEYBOARD, KeyboardHook, nullptr, 0);
  }
  void RemoveHook() {
    if (hook && menuCount == 0) {
      UnhookWindowsHookEx(hook);
      hook = nullptr;
    }
  }
  // The live menus: the hook stays while any exists (for their shortcuts).
  int menuCount = 0;
  HHOOK hook = nullptr;
  HHOOK mouseHook = nullptr;  // while a bar item is highlighted without a drop-down
  bool altAlone = false;      // Alt is down and no other key came since

  static void RegisterWindowClass() {
    WNDCLASS wc;
    // The class is registered once, when the first menu opens.
    if (GetClassInfo(nullptr, kMenuClass, &wc)) return;
    // The lookup that failed may leave wc unset, so it is cleared before it is filled in.
    wc = WNDCLASS{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = MenuWindowProc;
    wc.lpszClassName = kMenuClass;
    RegisterClass(&wc);
  }
};

Tracker& T() {
  static Tracker* tracker = new Tracker();  // lives as long as the process
  return *tracker;
}

// The pointer holds only until levels changes. A window that was already taken off the stack gives
// null.
Level* LevelOf(HWND wnd) {
  for (Level& l : T().levels)
    if (l.wnd == wnd) return &l;
  return nullptr;
}

void PaintLevel(HWND wnd, HDC dc, const Level& l) {
  TCanvas c;
  c.SetHandle(dc);
  RECT cr;
  GetClientRect(wnd, &cr);
  TRect all{0, 0, cr.right, cr.bottom};
  c.GetBrush()->SetColor(clMenu);
  c.FillRect(all);
  // A raised border.
  c.GetPen()->SetColor(clBtnHighlight);
  c.MoveTo(0, all.bottom - 1);
  c.LineTo(0, 0);
  c.LineTo(all.right - 1, 0);
  c.GetPen()->SetColor(clBtnShadow);
  c.LineTo(all.right - 1, all.bottom - 1);
  // LineTo leaves out its end point, so the line runs to -1 to colour the pixel at 0.
  c.LineTo(-1, all.bottom - 1);
  for (std::size_t i = 0; i < l.items.size(); ++i) {
    TMenuItem* item = l.items[i];
    TRect r = l.rects[i];
    // A separator is a shadow line with a highlight line right below it, which looks engraved.
    if (item->IsLine()) {
      int y = (r.top + r.bottom) / 2;
      c.GetPen()->SetColor(clBtnShadow);
      c.MoveTo(r.left + 2, y - 1);
      c.LineTo(r.right - 2, y - 1);
      c.GetPen()->SetColor(clBtnHighlight);
      c.MoveTo(r.left + 2, y);
      c.LineTo(r.right - 2, y);
      continue;
    }
    bool hot = int(i) == l.hot;
    bool enabled = item->GetEnabled();
    c.GetBrush()->SetColor(hot ? clHighlight : clMenu);
    c.FillRect(r);
    TColor text = !enabled ? clGrayText : hot ? clHighlightText : clMenuText;
    c.GetFont()->SetColor(text);
    TFontStyles styles;
    if (item->GetDefault()) styles.Include(fsBold);
    c.GetFont()->SetStyle(styles);
    if (item->GetChecked()) {
      c.GetBrush()->SetColor(text);
      c.GetPen()->SetColor(text);
      int cx = r.left + kCheckWidth / 2, cy = (r.top + r.bottom) / 2;
      if (item->GetRadioItem()) {
        // The right and bottom edges are exclusive, giving a dot 7 pixels wide and high.
        c.Ellipse(cx - 3, cy - 3, cx + 4, cy + 4);
      } else {
        // Drawn twice, one pixel apart, to make the tick thicker.
        for (int k = 0; k < 2; ++k) {
          c.MoveTo(cx - 4, cy - 1 + k);
          c.LineTo(cx - 1, cy + 2 + k);
          c.LineTo(cx + 5, cy - 4 + k);
        }
      }
    }
    HDC h = c.GetHandle();
    SetBkMode(h, TRANSPARENT);
    RECT tr{r.left + kCheckWidth, r.top, r.right - kRightMargin, r.bottom};
    DrawText(h, CaptionText(item), &tr, DT_SINGLELINE | DT_VCENTER);
    std::string shortCut = ShortCutText(item);
    // Shares the caption's rectangle but is aligned to its right edge. DT_NOPREFIX shows an '&' in
    // the shortcut as it is, while in the caption it marks the accelerator.
    if (!shortCut.empty()) DrawText(h, shortCut, &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    if (item->GetCount() > 0) {
      // The arrow of a submenu.
      int ax = r.right - 8, ay = (r.top + r.bottom) / 2;
      c.GetPen()->SetColor(text);
      // Four vertical strokes of 7, 5, 3 and 1 pixels form a triangle pointing right.
      for (int k = 0; k < 4; ++k) {
        c.MoveTo(ax - 3 + k, ay - 3 + k);
        c.LineTo(ax - 3 + k, ay + 4 - k);
      }
    }
  }
  // The canvas gives the DC back before EndPaint ends its use.
  c.SetHandle(nullptr);
}

LRESULT MenuWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Tracker& t = T();
  // Points arrive relative to wnd, which under capture is the first level even when the mouse is
  // elsewhere, so they are turned into screen points.
  auto screen = [&]() {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(wnd, &p);
    return p;
  };
  switch (msg) {
    case WM_MOUSEACTIVATE:
      // Keeps the form active when the menu is clicked.
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      // PaintLevel fills the whole window, so a separate erase would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(wnd, &ps);
      if (Level* l = LevelOf(wnd)) PaintLevel(wnd, dc, *l);
      // Called even if the level is gone, as the paint request would otherwise come again.
      EndPaint(wnd, &ps);
      return 0;
    }
    case WM_MOUSEMOVE:
      t.MouseMove(screen());
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    // The second press of a quick double click counts as an ordinary press.
    case WM_LBUTTONDBLCLK:
      t.ButtonDown(screen());
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      t.ButtonUp(screen());
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the menu closes, as it does on a click elsewhere.
      if (!t.switching && !t.closing && !t.levels.empty() && t.levels.front().wnd == wnd) t.CloseAll();
      return 0;
    default:
      return DefWindowProc(wnd, msg, wParam, lParam);
  }
}

// The form that has the keyboard now.
TCustomForm* KeyboardForm(TWinControl*& focused) {
  // Climbs from the focused window to the first one that belongs to a control, since a control may
  // contain windows that are not controls. Without one, the active window's form is used and
  // focused stays null.
  focused = nullptr;
  HWND h = GetFocus();
  while (h && !FindControl(h)) h = GetParent(h);
  if (h) focused = FindControl(h);
  if (focused) return GetParentForm(focused);
  if (TWinControl* c = FindControl(GetActiveWindow())) return dynamic_cast<TCustomForm*>(c);
  return nullptr;
}

// Sees each key before the focused window does. Returning 1 swallows the key; otherwise it is
// passed along the hook chain. An active menu takes the keys first, then come Alt or F10 alone,
// popup shortcuts, main menu shortcuts and Alt with a mnemonic.
LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  Tracker& t = T();
  HHOOK hook = t.hook;
  if (code < 0) return CallNextHookEx(hook, code, wParam, lParam);
  // Bit 31 of lParam is set on release and bit 30 when the key was already down, which marks
  // auto-repeat.
  bool up = (std::uintptr_t(lParam) & 0x80000000u) != 0;
  bool repeat = (std::uintptr_t(lParam) & 0x40000000u) != 0;
  bool altReleasedAlone = false;
  if (wParam == VK_MENU) {
    // Stays false if a menu is active. So when Alt closes a highlighted bar, its release does not
    // highlight the bar again.
    if (!up && !repeat) t.altAlone = !t.Active() && GetKeyState(VK_CONTROL) >= 0;  // not AltGr
    if (up) {
      altReleasedAlone = t.altAlone;
      t.altAlone = false;
    }
  } else if (!up) {
    // Any other key pressed in between cancels it, so releasing Alt after Alt+F4 does not
    // highlight the bar.
    t.altAlone = false;
  }
  if (t.Active()) {
    if (!up) t.Key(wParam);
    // While a menu is active releases are swallowed as well, so the focused control sees neither
    // half of a key stroke.
    return 1;
  }
  // Alt pressed and released alone, or F10 alone, highlights the first item of the form's bar.
  bool f10 = wParam == VK_F10 && !up && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0;
  if (altReleasedAlone || f10) {
    TWinControl* focused = nullptr;
    TCustomForm* form = KeyboardForm(focused);
    TMainMenu* menu = form ? form->GetMenu() : nullptr;
    // The menu must be the one this form really shows, and a form disabled by a modal window is
    // left alone.
    if (menu && menu->GetForm() == form && IsWindowEnabled(form->GetHandle())) {
      int first = t.NextBarItem(menu, -1, 1);
      if (first >= 0) {
        t.SelectBarItem(menu, first);
        return 1;
      }
    }
  }
  // Releases and bare modifiers cannot be shortcuts.
  if (up || wParam == VK_SHIFT || wParam == VK_CONTROL || wParam == VK_MENU)
    return CallNextHookEx(hook, code, wParam, lParam);
  TShiftState shift;
  if (GetKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
  // Bit 29 of lParam also reports that Alt is down.
  if (GetKeyState(VK_MENU) < 0 || (std::uintptr_t(lParam) & 0x20000000u)) shift.Include(ssAlt);
  TWinControl* focused = nullptr;
  TCustomForm* form = KeyboardForm(focused);
  if (!form) return CallNextHookEx(hook, code, wParam, lParam);
  // Popup menus of the focused control and its parents, then the form's main menu.
  for (TControl* c = focused; c; c = c->GetParent())
    if (TPopupMenu* p = c->GetPopupMenu())
      if (p->IsShortCut(Word(wParam), shift)) return 1;
  // A form without a menu of its own (a tool window) passes the keys on to the main form's
  // menu while the main form takes input (no modal window disabled it).
  TMainMenu* menu = form->GetMenu();
  TCustomForm* menuForm = form;
  if (!menu) {
    TCustomForm* main = Application->GetMainForm();
    if (main && main != form && main->HandleAllocated() && IsWindowVisible(main->GetHandle()) &&
        IsWindowEnabled(main->GetHandle()) && IsWindowEnabled(form->GetHandle())) {
      menu = main->GetMenu();
      menuForm = main;
    }
  }
  if (menu) {
    if (menu->IsShortCut(Word(wParam), shift)) return 1;
    // Alt+mnemonic opens a bar item. Mnemonics are letters and digits: the codes of other
    // keys collide with lower-case characters (VK_F4 is 's'), and Alt+F4 must reach the window.
    const bool mnemonicKey = (wParam >= '0' && wParam <= '9') || (wParam >= 'A' && wParam <= 'Z');
    // Exactly Alt: with Ctrl or Shift added, the key is not a mnemonic of the bar.
    if (mnemonicKey && shift == TShiftState{ssAlt} && menu->GetForm() == menuForm) {
      TMenuItem* root = menu->GetItems();
      for (int i = 0; i < root->GetCount(); ++i) {
        TMenuItem* item = root->GetItems(i);
        if (item->GetVisible() && item->GetEnabled() && IsAccel(Word(wParam), item->GetCaption())) {
          // The form's controls have the first say over their own accelerators.
          if (form->Perform(CM_DIALOGCHAR, wParam, lParam) != 0) return 1;
          // The main form's menu opens on the main form, which becomes the active window.
          if (menuForm != form) SetForegroundWindow(menuForm->GetHandle());
          // A bar item without children acts like a button.
          if (item->GetCount() == 0) {
            item->Click();
          } else {
            t.OpenBarItem(menu, i, true);
          }
          return 1;
        }
      }
    }
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

// A press anywhere ends the menu mode of a highlighted bar item (the bar's own click handling
// still sees it and may open the item).
LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  Tracker& t = T();
  // Read before CloseAll, which removes the hook and clears t.mouseHook while the handle is still
  // needed for the call at the end.
  HHOOK hook = t.mouseHook;
  if (code >= 0 && t.levels.empty() && t.bar) {
    switch (wParam) {
      case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN:
        // A press on the bar is left to FormWndProc with the bar state intact. That way it can see
        // that the pressed item is the highlighted one and close it rather than open it.
        if (!(wParam == WM_NCLBUTTONDOWN && lParam &&
              reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam)->wHitTestCode == UINT(HTMENU)))
          t.CloseAll();
        break;
      default: break;
    }
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

// A right click on a control with an automatic popup menu shows it at the mouse.
LRESULT ContextHook(int code, WPARAM wParam, LPARAM lParam);
// One hook serves all popup menus; popupCount tells when the first arrives and the last goes.
HHOOK contextHook = nullptr;
int popupCount = 0;

LRESULT ContextHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && lParam) {
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
    // Ignored while a menu is active, so a right click inside it does not start another.
    if (cwp->message == WM_CONTEXTMENU && !T().Active()) {
      HWND h = cwp->hwnd;
      while (h && !FindControl(h)) h = GetParent(h);
      TWinControl* target = h ? FindControl(h) : nullptr;
      // A graphic control under the mouse takes precedence over its parent.
      POINT pos{GET_X_LPARAM(cwp->lParam), GET_Y_LPARAM(cwp->lParam)};
      TControl* c = target;
      if (target) {
        TPoint local = target->ScreenToClient(TPoint{pos.x, pos.y});
        if (TControl* child = target->ControlAtPos(local, false)) c = child;
      }
      // The nearest control with an automatic popup menu wins; one whose menu has AutoPopup off is
      // passed over and its parents are tried.
      for (; c; c = c->GetParent()) {
        TPopupMenu* menu = c->GetPopupMenu();
        if (menu && menu->GetAutoPopup()) {
          // Has to come before Popup, which derives the owner window from this component.
          menu->SetPopupComponent(c);
          menu->Popup(pos.x, pos.y);
          break;
        }
      }
    }
  }
  return CallNextHookEx(contextHook, code, wParam, lParam);
}

}  // namespace

void Tracker::RedrawBar(TMainMenu* menu) {
  TCustomForm* form = menu->GetForm();
  // A WParam of 1 asks for the whole frame; the menu's FormWndProc then paints the bar.
  if (form && form->HandleAllocated()) SendMessage(form->GetHandle(), WM_NCPAINT, 1, 0);
}

// The deepest open menu window. It is null while only a bar item is highlighted, since no window
// is open then.
HWND ActiveMenuWindow() { return T().levels.empty() ? nullptr : T().levels.back().wnd; }
void CloseMenus() { T().CloseAll(); }

// ---- TMenuItem ------------------------------------------------------------------------------
TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
  command_ = ++nextCommand;
  // The 16-bit counter wraps to 0 after 65535, and 0 is skipped.
  if (command_ == 0) command_ = ++nextCommand;
  // A unique number shaped like a handle, starting at 0x10001. It identifies the item for FindItem
  // and WM_HELP and does not stand for a menu made by the system.
  handle_ = reinterpret_cast<HMENU>(std::uintptr_t(0x10000) + ++nextHandle);
}

TMenuItem::~TMenuItem() {
  // Each child does this in its own destructor and so takes itself off items_, which is what ends
  // the loop below.
  if (parent_) parent_->Remove(this);
  while (!items_.empty()) delete items_.back();
}

// Tells the menu at the top of the tree that something visible changed. Items outside a menu have
// nobody to tell, and nothing is sent while the item or the menu is being destroyed.
void TMenuItem::Changed() {
  if (GetComponentState().Contains(csDestroying)) return;
  if (TMenu* m = GetMenu())
    if (!m->GetComponentState().Contains(csDestroying)) m->MenuChanged();
}

void TMenuItem::SetCaption(const std::string& value) {
  caption_ = value;
  Changed();
}
void TMenuItem::SetShortCut(TShortCut value) {
  shortCut_ = value;
  Changed();
}

void TMenuItem::SetChecked(bool value) {
  checked_ = value;
  // Checking a radio item clears the others of the same group under the same parent. Their fields
  // are written directly, so only one change is reported.
  if (value && radioItem_ && parent_)
    for (TMenuItem* sibling : parent_->items_)
      if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
  Changed();
}

void TMenuItem::SetRadioItem(bool value) {
  radioItem_ = value;
  // An item that was already checked has to clear its new group, which SetChecked does.
  if (value && checked_) SetChecked(true);
  Changed();
}

void TMenuItem::SetGroupIndex(Byte value) {
  groupIndex_ = value;
  if (checked_ && radioItem_) SetChecked(true);
}

void TMenuItem::SetEnabled(bool value) {
  enabled_ = value;
  Changed();
}
void TMenuItem::SetVisible(bool value) {
  visible_ = value;
  Changed();
}
void TMenuItem::SetDefault(bool value) {
  // One default item per submenu.
  if (value && parent_)
    for (TMenuItem* sibling : parent_->items_) sibling->default_ = false;
  default_ = value;
  Changed();
}

TMenuItem* TMenuItem::GetItems(int index) const {
  if (index < 0 || index >= int(items_.size())) throw EMenuError("Menu index out of range");
  return items_[std::size_t(index)];
}

int TMenuItem::IndexOf(TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(GetCount(), item); }

// Puts an item under this one, which then deletes it on destruction. A null item is ignored; index
// may equal the count, which appends. An item that already has a parent must be removed from it
// first.
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  if (item->parent_) throw EMenuError("Menu inserted twice");
  if (index < 0 || index > GetCount()) throw EMenuError("Menu index out of range");
  // Refuses this item itself or one of its ancestors, which would turn the tree into a ring and
  // make walks to the root endless.
  for (TMenuItem* p = this; p; p = p->parent_)
    if (p == item) throw EMenuError("Menu inserted twice");
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  // A checked radio item that joins a group takes the check mark from the others.
  if (item->checked_ && item->radioItem_) item->SetChecked(true);
  Changed();
}

// Only unlinks the item. It is not destroyed and from then on belongs to the caller; Clear is the
// one that destroys.
void TMenuItem::Delete(int index) {
  TMenuItem* item = GetItems(index);
  items_.erase(items_.begin() + index);
  item->parent_ = nullptr;
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  int i = IndexOf(item);
  if (i < 0) throw EMenuError("Sub-menu is not in menu");
  Delete(i);
}

void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();
  Changed();
}

// Searches the direct children only, ignoring case and accelerator marks, and returns the first
// match or null.
TMenuItem* TMenuItem::Find(const std::string& caption) const {
  std::string wanted = AnsiUpperCase(Plain(caption));
  for (TMenuItem* item : items_)
    if (AnsiUpperCase(Plain(item->caption_)) == wanted) return item;
  return nullptr;
}

TMenu* TMenuItem::GetMenu() const {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  // Only the hidden root knows its menu, so an item outside a menu gives null.
  return root->menu_;
}

void TMenuItem::Click() {
  // Looks only at the item's own state; Activate and IsShortCut check the ancestors before
  // calling.
  if (enabled_ && OnClick) OnClick(this);
}

void TMenuItem::GetChildren(TGetChildProc proc, TComponent* root) {
  for (TMenuItem* item : items_) proc(item);
}

void TMenuItem::SetChildOrder(TComponent* child, Integer order) {
  auto* item = dynamic_cast<TMenuItem*>(child);
  int i = IndexOf(item);
  // A child that is not in the list, or an order out of range, changes nothing.
  if (i < 0 || order < 0 || order >= GetCount()) return;
  items_.erase(items_.begin() + i);
  // order is the final index: moving A to 2 in A, B, C leaves B, C after the erase and ends as B,
  // C, A.
  items_.insert(items_.begin() + order, item);
}

TComponent* TMenuItem::GetParentComponent() const {
  // Top-level items name the menu as their parent, so the hidden root does not show up as a
  // component.
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* value) {
  // Unlinking comes first because Insert refuses an item that still has a parent. A value that is
  // neither menu nor item leaves it unlinked.
  if (parent_) parent_->Remove(this);
  if (auto* menu = dynamic_cast<TMenu*>(value)) menu->GetItems()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(value)) item->Add(this);
}

// ---- TMenu ----------------------------------------------------------------------------------
TMenu::TMenu(TComponent* owner) : TComponent(owner) {
  items_ = new TMenuItem(nullptr);
  // Marks the root: GetMenu climbs to this link from any item below.
  items_->menu_ = this;
  Tracker& t = T();
  ++t.menuCount;
  t.InstallHook();
}

TMenu::~TMenu() {
  Tracker& t = T();
  for (const Level& l : t.levels)
    for (TMenuItem* p = l.parent; p; p = p->GetParent())
      if (p == items_) {
        t.CloseAll();
        break;
      }
  if (t.bar == this) t.CloseAll();
  // Cut before the items go, so their removal finds no menu to notify.
  items_->menu_ = nullptr;
  delete items_;
  // Counted down before RemoveHook, which acts only at zero.
  --t.menuCount;
  t.RemoveHook();
}

// Walks the tree depth first and returns the first match, or null. The root itself is never
// returned.
TMenuItem* TMenu::FindItem(std::uintptr_t value, TFindItemKind kind) const {
  std::vector<TMenuItem*> stack{items_};
  while (!stack.empty()) {
    TMenuItem* item = stack.back();
    stack.pop_back();
    if (item != items_) {
      switch (kind) {
        case fkCommand: if (item->GetCommand() == value) return item; break;
        case fkHandle: if (std::uintptr_t(item->GetHandle()) == value) return item; break;
        // Items without a shortcut hold 0 and must not match a search for 0.
        case fkShortCut: if (item->GetShortCut() != 0 && item->GetShortCut() == value) return item; break;
      }
    }
    // Pushed last to first so that they are taken off in display order: A, then its children, then
    // B.
    for (int i = item->GetCount() - 1; i >= 0; --i) stack.push_back(item->GetItems(i));
  }
  return nullptr;
}

// Runs the matching item, and returns true when the key was used. If the first item with this
// shortcut is hidden or disabled, the search does not go on to another.
bool TMenu::IsShortCut(Word key, TShiftState shift) {
  TShortCut sc = ShortCut(key, shift);
  if (sc == 0) return false;
  TMenuItem* item = FindItem(sc, fkShortCut);
  if (!item || !item->GetVisible() || !ChainEnabled(item)) return false;
  item->Click();
  return true;
}

void TMenu::GetChildren(TGetChildProc proc, TComponent* root) {
  // The hidden root is skipped and only its children are reported.
  for (int i = 0; i < items_->GetCount(); ++i) proc(items_->GetItems(i));
}

// ---- TMainMenu ------------------------------------------------------------------------------
TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {
  ownerForm_ = dynamic_cast<TCustomForm*>(owner);
  if (ownerForm_) {
    // The earlier handler is kept, and FormWndProc calls it so that the form goes on working as
    // before.
    oldFormProc_ = ownerForm_->WindowProc;
    ownerForm_->WindowProc = TWndMethod(this, &TMainMenu::FormWndProc);
  }
}

TMainMenu::~TMainMenu() {
  if (ownerForm_ && !ownerForm_->GetComponentState().Contains(csDestroying) &&
      ownerForm_->WindowProc == TWndMethod(this, &TMainMenu::FormWndProc)) {
    ownerForm_->WindowProc = oldFormProc_;
    if (ownerForm_->GetMenu() == this) ownerForm_->SetMenu(nullptr);
  }
}

TCustomForm* TMainMenu::GetForm() const {
  // A form being destroyed is no host any more (its components go after its control parts).
  if (!ownerForm_ || ownerForm_->GetComponentState().Contains(csDestroying)) return nullptr;
  // A form may own several main menus; only the one assigned as its Menu counts as hosted.
  return ownerForm_->GetMenu() == this ? ownerForm_ : nullptr;
}

int TMainMenu::GetBarHeight() const {
  TCustomForm* form = GetForm();
  return form && !GetComponentState().Contains(csDesigning) ? kBarHeight : 0;
}

// Gives the item's place on the bar, relative to the corner of the form's window, as GetWindowDC
// counts. A hidden item, a bad index or a missing form gives an empty rectangle.
TRect TMainMenu::GetItemRect(int index) {
  TCustomForm* form = GetForm();
  if (!form || !form->HandleAllocated() || index < 0 || index >= items_->GetCount()) return TRect{};
  HWND h = form->GetHandle();
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  // The bar lies right above the client area. For a window at 100, 100 with its client origin at
  // 104, 150, left is 4 and top is 30.
  int left = origin.x - wr.left, top = origin.y - wr.top - kBarHeight;
  Measurer m;
  int x = left + 2;
  for (int i = 0; i < items_->GetCount(); ++i) {
    TMenuItem* item = items_->GetItems(i);
    if (!item->GetVisible()) continue;
    int w = m.Width(Plain(item->GetCaption())) + 2 * kBarPadding;
    // Cut off at the client's right edge. With left 4 and a first caption 30 wide the item runs
    // from 6 to 52, as 8 is added on each side, and the next one starts at 52.
    if (i == index) return TRect{x, top, std::min(int(left + cr.right), x + w), top + kBarHeight - 1};
    x += w;
  }
  return TRect{};
}

// SWP_FRAMECHANGED makes the window calculate its frame again, which sends WM_NCCALCSIZE and
// repaints the bar without moving or resizing the form.
void TMainMenu::MenuChanged() {
  TCustomForm* form = GetForm();
  if (form && form->HandleAllocated())
    SetWindowPos(form->GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainMenu::FormWndProc(TMessage& message) {
  TCustomForm* form = ownerForm_;
  bool hosted = GetForm() != nullptr;
  switch (message.Msg) {
    // Handled even when this menu is not hosted, because a form that has just lost its menu needs
    // its frame calculated again too.
    case CM_MENUCHANGED:
      oldFormProc_(message);
      if (form->HandleAllocated())
        SetWindowPos(form->GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    case WM_NCCALCSIZE:
      oldFormProc_(message);
      if (hosted && message.LParam) {
        // rgrc[0] of NCCALCSIZE_PARAMS, or the rectangle itself: the bar sits on the client's top.
        RECT* r = reinterpret_cast<RECT*>(message.LParam);
        // In a very small window the client area ends up empty rather than upside down.
        r->top = std::min(r->bottom, r->top + kBarHeight);
      }
      return;
    case WM_NCPAINT: {
      // The earlier handler paints the frame first, and the bar goes on top of it.
      oldFormProc_(message);
      if (!hosted || !form->HandleAllocated()) return;
      HWND h = form->GetHandle();
      HDC dc = GetWindowDC(h);
      if (!dc) return;
      RECT wr, cr;
      GetWindowRect(h, &wr);
      GetClientRect(h, &cr);
      POINT origin{0, 0};
      ClientToScreen(h, &origin);
      // Must match GetItemRect, which places the items inside the strip filled here.
      int left = origin.x - wr.left, top = origin.y - wr.top - kBarHeight;
      TCanvas c;
      c.SetHandle(dc);
      c.GetBrush()->SetColor(clMenu);
      c.FillRect(TRect{left, top, left + cr.right, top + kBarHeight});
      Tracker& t = T();
      for (int i = 0; i < items_->GetCount(); ++i) {
        TMenuItem* item = items_->GetItems(i);
        if (!item->GetVisible()) continue;
        TRect r = GetItemRect(i);
        // The highlight comes from the shared tracker, so changing bar or barItem needs a
        // RedrawBar to show.
        bool open = t.bar == this && t.barItem == i;
        c.GetBrush()->SetColor(open ? clHighlight : clMenu);
        c.FillRect(r);
        c.GetFont()->SetColor(!item->GetEnabled() ? clGrayText : open ? clHighlightText : clMenuText);
        RECT tr{r.left, r.top, r.right, r.bottom};
        HDC h = c.GetHandle();
        SetBkMode(h, TRANSPARENT);
        DrawText(h, item->GetCaption(), &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      }
      // The canvas is detached before the DC is released.
      c.SetHandle(nullptr);
      ReleaseDC(h, dc);
      return;
    }
    case WM_NCHITTEST: {
      // The earlier result stands except inside the strip of kBarHeight above the client area,
      // which is reported as HTMENU. Presses there then arrive as WM_NCLBUTTONDOWN with HTMENU.
      oldFormProc_(message);
      if (!hosted) return;
      RECT wr;
      GetWindowRect(form->GetHandle(), &wr);
      POINT origin{0, 0};
      ClientToScreen(form->GetHandle(), &origin);
      int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
      RECT cr;
      GetClientRect(form->GetHandle(), &cr);
      if (x >= origin.x && x < origin.x + cr.right && y >= origin.y - kBarHeight && y < origin.y) message.Result = HTMENU;
      return;
    }
    case WM_NCLBUTTONDOWN:
      if (hosted && message.WParam == HTMENU) {
        POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        RECT wr;
        GetWindowRect(form->GetHandle(), &wr);
        for (int i = 0; i < items_->GetCount(); ++i) {
          TRect r = GetItemRect(i);
          // Only x is compared, since HTMENU already says the press is within the bar's height.
          if (r.right > r.left && p.x >= wr.left + r.left && p.x < wr.left + r.right) {
            Tracker& t = T();
            TMenuItem* item = items_->GetItems(i);
            // A press on the item that is already highlighted ends menu mode.
            if (t.bar == this && t.barItem == i) t.CloseAll();
            else if (item->GetCount() == 0) {
              if (item->GetEnabled()) item->Click();
            } else {
              t.OpenBarItem(this, i, false);
            }
            break;
          }
        }
        // The press stops here, even between items, so that the earlier handler does not act on
        // HTMENU as well.
        message.Result = 0;
        return;
      }
      break;
    default:
      break;
  }
  oldFormProc_(message);
}

// ---- TPopupMenu -----------------------------------------------------------------------------
TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {
  // The hook watches for WM_CONTEXTMENU and exists only while there are popup menus.
  if (popupCount++ == 0) contextHook = SetWindowsHookEx(WH_CALLWNDPROC, ContextHook, nullptr, 0);
}

TPopupMenu::~TPopupMenu() {
  // Cleared first, so that a later CloseAll does not report to a menu that is gone.
  if (T().popup == this) T().popup = nullptr;
  if (--popupCount == 0 && contextHook) {
    UnhookWindowsHookEx(contextHook);
    contextHook = nullptr;
  }
}

void TPopupMenu::DoPopup(TObject* sender) {
  if (OnPopup) OnPopup(sender);
}

// Shows the menu at a screen point and returns at once; the tracker goes on working from messages
// and hooks.
void TPopupMenu::Popup(int x, int y) {
  Tracker& t = T();
  t.CloseAll();
  // Called before the items are counted, so the handler can still add, hide or show some. If none
  // is visible, no window opens.
  DoPopup(this);
  if (VisibleItems(items_).empty()) return;
  HWND owner = nullptr;
  if (auto* c = dynamic_cast<TControl*>(popupComponent_))
    if (TCustomForm* f = GetParentForm(c)) owner = f->GetHandle();
  t.OpenLevel(items_, x, y, -1, owner);
  if (t.levels.empty()) return;
  // Set only after the window is open, so OnClose is reported only for a menu that was really
  // shown.
  t.popup = this;
  // Aligned on the point by its left edge, right edge or centre.
  if (alignment_ != paLeft) {
    RECT wr;
    GetWindowRect(t.levels.back().wnd, &wr);
    // The width is known only once the window exists, so it is moved afterwards. With x 500 and a
    // width of 120, right alignment starts at 380 and centring at 440.
    int w = wr.right - wr.left;
    int nx = alignment_ == paRight ? x - w : x - w / 2;
    // wr.top is used instead of y because OpenLevel may have moved the menu up to fit the work
    // area.
    SetWindowPos(t.levels.back().wnd, nullptr, std::max(0, nx), wr.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
