// The "LISTBOX" class and the list of combo boxes ("ComboLBox").
//
// Items are kept with their text, data and (variable owner-draw lists) height. A no-data list
// (LBS_NODATA) keeps only a count, so it can hold millions of items: the owner draws each
// visible row on WM_DRAWITEM, and painting touches only the rows inside the update region.
// Single-selection lists keep one selected index; multiple and extended ones a flag per item.
#include "CtlListBox.h"

#include <algorithm>
#include <cstring>

#include <rtl/Clock.h>
#include <rtl/Strings.h>

namespace win::ctl {

namespace {
// A longer pause than this between two characters starts a new type-ahead prefix in Char.
constexpr DWORD kTypeAheadMs = 1000;
// A private notification from a combo box's drop-down list: the mouse was released over it.
}  // namespace

// Checks the class name before the downcast: SelfOf<Control> yields only the base type, and other
// window classes may hang a different control on their handle. Both list classes are served by
// ListBox, so either name will do; for anything else the result is null.
ListBox* ListBoxOf(HWND window) {
  if (!IsWindow(window))
    return nullptr;
  std::string cls = GetClassName(window);
  if (!AnsiSameText(cls, "LISTBOX") && !AnsiSameText(cls, "ComboLBox"))
    return nullptr;
  return static_cast<ListBox*>(SelfOf<Control>(window));
}

// Tells the owner of each remaining item, last to first, so that it can release what the item data
// refers to. deleteSent keeps a second call from reporting the same items again.
void ListBox::OnDestroy() {
  if (!deleteSent && OwnerDraw() && !NoData())
    for (int i = count - 1; i >= 0; --i)
      DeleteNotify(i);
  deleteSent = true;
}

// A combo box's list reports every code to the combo itself. A plain list reports to its parent,
// and without LBS_NOTIFY the selection, double-click and cancel codes are dropped while the focus
// codes still go out.
void ListBox::NotifyOwner(int code) {
  if (combo) {
    NotifyWindow(combo, hwnd, code);
    return;
  }
  if (code == LBN_SELCHANGE || code == LBN_DBLCLK || code == LBN_SELCANCEL)
    if (!(Style() & LBS_NOTIFY))
      return;
  NotifyParent(hwnd, code);
}

// Finds who answers the owner-draw messages and how the control introduces itself. A combo's list
// speaks in the combo's name: type, id and handle are the combo's, and the receiver is the combo's
// parent, so the application deals with one control rather than two.
static HWND OwnerWindow(const ListBox* lb, UINT* type, UINT* id, HWND* item) {
  if (lb->combo) {
    *type = ODT_COMBOBOX;
    *id = UINT(GetDlgCtrlID(lb->combo));
    *item = lb->combo;
    return GetParent(lb->combo);
  }
  *type = ODT_LISTBOX;
  *id = UINT(GetDlgCtrlID(lb->hwnd));
  *item = lb->hwnd;
  return GetParent(lb->hwnd);
}

// Must run while the item is still stored, since DataOf reads the value the owner needs for its
// cleanup. Delete and Reset therefore call it before they erase anything.
void ListBox::DeleteNotify(int index) {
  UINT type, id;
  HWND item;
  HWND owner = OwnerWindow(this, &type, &id, &item);
  if (!owner)
    return;
  DELETEITEMSTRUCT dis;
  dis.CtlType = type;
  dis.CtlID = id;
  dis.itemID = UINT(index);
  dis.hwndItem = item;
  dis.itemData = DataOf(index);
  SendMessage(owner, WM_DELETEITEM, WPARAM(id), LPARAM(&dis));
}

// Asks the owner for a height. A negative index asks for the one height shared by all rows and is
// sent as item 0; a valid index in a variable-height list sets just that item's height.
void ListBox::Measure(int index) {
  UINT type, id;
  HWND item;
  HWND owner = OwnerWindow(this, &type, &id, &item);
  MEASUREITEMSTRUCT mis;
  mis.CtlType = type;
  mis.CtlID = id;
  mis.itemID = UINT(index < 0 ? 0 : index);
  // The font height is filled in beforehand, so it stands as the answer when there is no owner or
  // the owner leaves the field alone.
  mis.itemHeight = UINT(fm.height);
  mis.itemData = Valid(index) && !NoData() ? items[std::size_t(index)].data : 0;
  if (owner)
    SendMessage(owner, WM_MEASUREITEM, WPARAM(id), LPARAM(&mis));
  // A height of at least 1 keeps the divisions by row height and the row-by-row loops meaningful.
  int h = std::max(1, int(mis.itemHeight));
  if (index >= 0 && Variable())
    items[std::size_t(index)].height = h;
  else
    itemHeight = h;
}

int ListBox::ItemHeightOf(int index) const {
  if (Variable() && Valid(index))
    return std::max(1, items[std::size_t(index)].height);
  return std::max(1, itemHeight);
}

// Height of the rows from "from" up to but not including "to". Fixed heights need one
// multiplication, which matters for lists with millions of items; variable heights are summed row
// by row.
int ListBox::TotalHeight(int from, int to) const {
  if (!Variable())
    return (to - from) * std::max(1, itemHeight);
  int h = 0;
  for (int i = from; i < to; ++i)
    h += ItemHeightOf(i);
  return h;
}

// Counts the rows that fit completely, starting at topIndex. With a height of 50 and rows of 20
// the answer is 2, the half-shown third row being left out. The minimum of 1 keeps paging and
// EnsureVisible working in a window lower than one row.
int ListBox::VisibleCount() const {
  RECT c = ClientRect(hwnd);
  int height = c.bottom - c.top;
  if (!Variable())
    return std::max(1, height / std::max(1, itemHeight));
  int n = 0, y = 0;
  for (int i = topIndex; i < count; ++i) {
    y += ItemHeightOf(i);
    if (y > height)
      break;
    ++n;
  }
  return std::max(1, n);
}

// Orders a new item against a stored one: negative means the new one comes first. Lists without
// strings leave the decision to the owner through WM_COMPAREITEM.
int ListBox::Compare(const char* text, DWORD_PTR data, int index) {
  if (HasStrings())
    return AnsiCompareText(text ? text : "", items[std::size_t(index)].text);
  UINT type, id;
  HWND item;
  HWND owner = OwnerWindow(this, &type, &id, &item);
  // With nobody to ask, the new item counts as greater, so a sorted Add puts it at the end.
  if (!owner)
    return 1;
  COMPAREITEMSTRUCT cis;
  cis.CtlType = type;
  cis.CtlID = id;
  cis.hwndItem = item;
  // The new item has no index yet, so -1 stands in its place and the owner must judge it by
  // itemData1.
  cis.itemID1 = UINT(-1);
  cis.itemData1 = data;
  cis.itemID2 = UINT(index);
  cis.itemData2 = items[std::size_t(index)].data;
  return int(SendMessage(owner, WM_COMPAREITEM, WPARAM(id), LPARAM(&cis)));
}

// Puts the item at exactly this index, ignoring any sort order; an index outside 0..count appends.
// Add finds the sorted place first and then comes here.
int ListBox::Insert(int index, const char* text, DWORD_PTR data) {
  if (index < 0 || index > count)
    index = count;
  if (NoData()) {
    ++count;
    // A single-selection list has no use for the flags and leaves the vector empty, which spares
    // the memory and the shifting on each insert.
    if (!noDataSel.empty() || Multi())
      noDataSel.insert(noDataSel.begin() + index, false);
  } else {
    Item item;
    if (HasStrings())
      item.text = text ? text : "";
    else
      item.data = data;
    items.insert(std::size_t(index), std::move(item));
    count = int(items.size());
    // Measured only after the item is stored, because Measure writes the height into items[index].
    if (Variable())
      Measure(index);
  }
  // The selection follows its item: with item 3 selected, an insert at 3 or before makes it 4. No
  // selection (-1) is below every index and stays as it is.
  if (curSel >= index)
    ++curSel;
  if (caretIndex > index && caretIndex < count)
    ++caretIndex;
  UpdateScrollBar();
  Redraw();
  return index;
}

// Sorted lists find the place by binary search. Equal items go after the ones already there:
// adding "b" to a, b, b, c tests index 2 (equal, lo becomes 3), then index 3 (smaller, hi becomes
// 3), and inserts at 3.
int ListBox::Add(const char* text, DWORD_PTR data) {
  int index = count;
  if ((Style() & LBS_SORT) && !NoData()) {
    int lo = 0, hi = count;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (Compare(text, data, mid) < 0)
        hi = mid;
      else
        lo = mid + 1;
    }
    index = lo;
  }
  return Insert(index, text, data);
}

// Returns the number of items left, or LB_ERR for a bad index.
int ListBox::Delete(int index) {
  if (!Valid(index))
    return LB_ERR;
  // The owner hears of the item before it is erased, as its data could not be read afterwards.
  if (OwnerDraw() && !NoData())
    DeleteNotify(index);
  if (NoData()) {
    --count;
    if (index < int(noDataSel.size()))
      noDataSel.erase(noDataSel.begin() + index);
  } else {
    items.erase(std::size_t(index));
    count = int(items.size());
  }
  // Deleting the selected item leaves nothing selected rather than moving the selection to a
  // neighbour. A selection further down moves up with its item.
  if (curSel == index)
    curSel = -1;
  else if (curSel > index)
    --curSel;
  if (caretIndex >= count)
    caretIndex = std::max(0, count - 1);
  if (anchorIndex >= count)
    anchorIndex = std::max(0, count - 1);
  // Fewer items can lower the furthest allowed top row, so the present one is clamped again.
  // SetTop returns early when the row stays the same, hence the explicit scroll bar update and
  // redraw that follow.
  SetTop(topIndex);
  UpdateScrollBar();
  Redraw();
  return count;
}

// Reports the items to the owner before clearing them, then puts selection, caret, anchor and top
// row back to their starting values.
void ListBox::Reset() {
  if (OwnerDraw() && !NoData())
    for (int i = count - 1; i >= 0; --i)
      DeleteNotify(i);
  items.clear();
  noDataSel.clear();
  count = 0;
  curSel = -1;
  caretIndex = anchorIndex = topIndex = 0;
  UpdateScrollBar();
  Redraw();
}

std::string ListBox::TextOf(int index) const {
  if (!Valid(index) || NoData())
    return {};
  return items[std::size_t(index)].text;
}

DWORD_PTR ListBox::DataOf(int index) const {
  if (!Valid(index) || NoData())
    return 0;
  return items[std::size_t(index)].data;
}

// Searches circularly from the item behind "after", so that item itself is tried last. With 10
// items and after = 7 the order is 8, 9, 0 ... 7. An "after" of -1 or out of range starts at item
// 0. The comparison ignores case, and unless "exact" is set a matching beginning is enough.
int ListBox::Find(int after, const char* text, bool exact) const {
  if (count == 0 || NoData())
    return LB_ERR;
  // Without strings, "text" is the item data to look for.
  std::string key = HasStrings() && text ? text : "";
  int start = (after < -1 || after >= count) ? 0 : after + 1;
  for (int k = 0; k < count; ++k) {
    int i = (start + k) % count;
    const Item& item = items[std::size_t(i)];
    if (!HasStrings()) {
      // The pointer is not followed here: its value is compared with the stored data, just as Add
      // stored it.
      if (item.data == DWORD_PTR(reinterpret_cast<std::uintptr_t>(text)))
        return i;
      continue;
    }
    if (exact) {
      if (AnsiSameText(item.text, key))
        return i;
    } else if (item.text.size() >= key.size() && AnsiSameText(item.text.substr(0, key.size()), key)) {
      return i;
    }
  }
  return LB_ERR;
}

// Single-selection lists derive the answer from curSel, so the per-item flags matter only in
// multiple and extended lists.
bool ListBox::IsSelected(int index) const {
  if (!Valid(index))
    return false;
  if (!Multi())
    return index == curSel;
  // The flag vector may be shorter than count, since SetSel grows it on demand; items past its end
  // count as unselected.
  if (NoData())
    return index < int(noDataSel.size()) && noDataSel[std::size_t(index)];
  return items[std::size_t(index)].selected;
}

// Changes the flag alone, without repainting or notifying, so that callers can alter a whole range
// and redraw once.
void ListBox::SetSel(int index, bool select) {
  if (!Valid(index))
    return;
  if (NoData()) {
    if (int(noDataSel.size()) < count)
      noDataSel.resize(std::size_t(count), false);
    noDataSel[std::size_t(index)] = select;
  } else {
    items[std::size_t(index)].selected = select;
  }
}

// Selection by program: unlike SelectByUser it sends no notification. An invalid index, such as
// -1, clears the selection and still returns LB_ERR, as LB_SETCURSEL is defined to do.
int ListBox::SetCurSel(int index) {
  if (Multi())
    return LB_ERR;
  if (!Valid(index)) {
    curSel = -1;
    Redraw();
    return LB_ERR;
  }
  curSel = index;
  caretIndex = index;
  EnsureVisible(index);
  Redraw();
  return index;
}

// Every scroll ends here. The index is clamped so that the last page stays filled: 10 rows of 16
// in a height of 65 show 4 at a time, so the top row goes no further than 6. An unchanged row
// returns without repainting.
void ListBox::SetTop(int index) {
  int maxTop = 0;
  if (count > 0) {
    RECT c = ClientRect(hwnd);
    int height = c.bottom - c.top;
    if (!Variable()) {
      maxTop = std::max(0, count - std::max(1, height / std::max(1, itemHeight)));
    } else {
      int h = 0;
      // Walks back from the end while whole rows still fit. With heights 10, 20, 30 and a window
      // of 55, rows 2 and 1 take 50 and row 0 no longer fits, so the furthest top row is 1.
      maxTop = count;
      while (maxTop > 0 && h + ItemHeightOf(maxTop - 1) <= height) {
        h += ItemHeightOf(maxTop - 1);
        --maxTop;
      }
      // If even the last row is taller than the window the loop takes no step, and the top row
      // must still be an existing item.
      maxTop = std::min(maxTop, count - 1);
    }
  }
  int top = std::clamp(index, 0, maxTop);
  if (top == topIndex)
    return;
  topIndex = top;
  UpdateScrollBar();
  Redraw();
}

// Scrolls as little as possible: an item above the window becomes the top row, one below it
// becomes the last whole row, and one in view changes nothing. With 4 visible rows, item 9 gives a
// top row of 6.
void ListBox::EnsureVisible(int index) {
  if (!Valid(index))
    return;
  if (index < topIndex) {
    SetTop(index);
    return;
  }
  int visible = VisibleCount();
  if (index >= topIndex + visible) {
    if (!Variable()) {
      SetTop(index - visible + 1);
    } else {
      RECT c = ClientRect(hwnd);
      int h = 0, top = index;
      // Collects whole rows upward from the wanted item until the window is full. The loop stops
      // one above the last row that fit, hence top + 1; min covers an item taller than the window,
      // which then becomes the top row itself.
      while (top >= 0 && h + ItemHeightOf(top) <= c.bottom) {
        h += ItemHeightOf(top);
        --top;
      }
      SetTop(std::min(index, top + 1));
    }
  }
}

// Moves the caret without touching the selection or notifying the owner.
void ListBox::SetCaret(int index, bool scroll) {
  if (!Valid(index))
    return;
  caretIndex = index;
  if (scroll)
    EnsureVisible(index);
  Redraw();
}

void ListBox::UpdateScrollBar() {
  DWORD style = Style();
  if (!wantVScroll)
    return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((style & LBS_DISABLENOSCROLL) ? DWORD(SIF_DISABLENOSCROLL) : 0u);
  si.nMin = 0;
  // The range is inclusive. With 10 items and a page of 4 the thumb stops at 9 - 4 + 1 = 6, the
  // same limit SetTop computes for fixed heights.
  si.nMax = std::max(0, count - 1);
  si.nPage = UINT(VisibleCount());
  si.nPos = topIndex;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  if (wantHScroll) {
    RECT c = ClientRect(hwnd);
    SCROLLINFO hi;
    hi.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    hi.nMin = 0;
    // Counted in pixels here: an extent of 300 in a width of 100 lets the thumb reach 299 - 100 +
    // 1 = 200, which agrees with the clamp in Scroll.
    hi.nMax = std::max(0, horizontalExtent - 1);
    hi.nPage = UINT(std::max<LONG>(1, c.right - c.left));
    hi.nPos = xOffset;
    SetScrollInfo(hwnd, SB_HORZ, &hi, TRUE);
  }
}

// Shrinks the window so that no partial row shows at the bottom. A client height of 100 with rows
// of 16 leaves a rest of 4, and the window loses those 4 pixels. Windows of one row or less are
// left alone, since trimming them could leave no row.
void ListBox::ApplyIntegralHeight() {
  if ((Style() & LBS_NOINTEGRALHEIGHT) || Variable() || itemHeight <= 0 || adjustingHeight)
    return;
  RECT w;
  GetWindowRect(hwnd, &w);
  RECT c = ClientRect(hwnd);
  int client = c.bottom - c.top;
  int rest = client % itemHeight;
  if (client <= itemHeight || rest == 0)
    return;
  // SetWindowPos sends WM_SIZE, whose handler calls this method again; the flag makes that inner
  // call return at once.
  adjustingHeight = true;
  SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left, (w.bottom - w.top) - rest,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  adjustingHeight = false;
}

// Gives the nearest item even for a point outside the client area or below the last row, and
// reports that case through "outside". An empty list yields 0 with "outside" set, so callers must
// check the flag or the index.
int ListBox::ItemFromPoint(POINT pt, bool* outside) const {
  RECT c = ClientRect(hwnd);
  *outside = !PtInRect(&c, pt);
  if (count == 0) {
    *outside = true;
    return 0;
  }
  if (pt.y < 0) {
    // Above the window the answer is the row just before the top one.
    return std::max(0, topIndex - 1);
  }
  int y = 0;
  for (int i = topIndex; i < count; ++i) {
    int h = ItemHeightOf(i);
    if (pt.y < y + h)
      return i;
    y += h;
    if (!Variable()) {
      // Fixed heights: jump straight to the row.
      int row = topIndex + pt.y / std::max(1, itemHeight);
      // With top row 5, rows of 16 and y = 40 the division gives 2, hence item 7. A row past the
      // end becomes the last item, marked as outside.
      if (row >= count) {
        *outside = true;
        return count - 1;
      }
      return row;
    }
  }
  *outside = true;
  return count - 1;
}

// Works for items scrolled out of view too. With top row 5 and rows of 16, item 3 starts at y =
// -32.
bool ListBox::ItemRect(int index, RECT* rect) const {
  if (!Valid(index))
    return false;
  RECT c = ClientRect(hwnd);
  int y = index >= topIndex ? TotalHeight(topIndex, index) : -TotalHeight(index, topIndex);
  *rect = RECT{c.left - xOffset, y, std::max<LONG>(c.right, horizontalExtent) - xOffset, y + ItemHeightOf(index)};
  if (!wantHScroll)
    rect->right = c.right;
  return true;
}

// The one path for mouse, keyboard and type-ahead selection, and the one that sends LBN_SELCHANGE.
// The notification comes last, once the state is complete, because the owner's handler may query,
// change or destroy the list.
void ListBox::SelectByUser(int index, bool extend, bool toggle) {
  if (!Valid(index))
    return;
  if (Style() & LBS_NOSEL) {
    // Items can be looked at, never selected.
    SetCaret(index, true);
    return;
  }
  if (!Multi()) {
    caretIndex = index;
    EnsureVisible(index);
    // Choosing the item already selected repaints but does not notify, as nothing changed for the
    // owner.
    if (curSel != index) {
      curSel = index;
      Redraw();
      NotifyOwner(LBN_SELCHANGE);
    } else {
      Redraw();
    }
    return;
  }
  // In a multiple-selection list each item is switched on its own. Without "toggle" only the caret
  // moves and the owner is not told.
  if (!Extended()) {
    caretIndex = index;
    EnsureVisible(index);
    if (toggle) {
      SetSel(index, !IsSelected(index));
      Redraw();
      NotifyOwner(LBN_SELCHANGE);
    }
    Redraw();
    return;
  }
  // Toggling takes precedence over extending, leaves the other items alone and makes this item the
  // anchor of the next range.
  if (toggle) {
    SetSel(index, !IsSelected(index));
    anchorIndex = index;
  } else {
    // The range replaces the whole former selection, and the anchor stays put while extending.
    // With anchor 5, extending to 8 selects 5..8, and then extending to 3 selects 3..5 instead.
    int a = extend ? anchorIndex : index;
    int lo = std::min(a, index), hi = std::max(a, index);
    if (NoData()) {
      noDataSel.assign(std::size_t(count), false);
      for (int i = lo; i <= hi; ++i) noDataSel[std::size_t(i)] = true;
    } else {
      for (int i = 0; i < count; ++i) items[std::size_t(i)].selected = i >= lo && i <= hi;
    }
    if (!extend)
      anchorIndex = index;
  }
  caretIndex = index;
  EnsureVisible(index);
  Redraw();
  NotifyOwner(LBN_SELCHANGE);
}

void ListBox::DrawItem(HDC dc, int index, const RECT& rect, UINT action) {
  bool selected = IsSelected(index);
  // A drop-down list shows no focus rectangle, because the focus stays outside the popup.
  bool hasFocus = focused && index == caretIndex && !comboPopup;
  // The owner paints the whole row, including highlight and focus, from the state bits; nothing is
  // drawn here in addition, even if there is no owner to ask.
  if (OwnerDraw()) {
    UINT type, id;
    HWND item;
    HWND owner = OwnerWindow(this, &type, &id, &item);
    DRAWITEMSTRUCT dis;
    dis.CtlType = type;
    dis.CtlID = id;
    dis.itemID = UINT(index);
    dis.itemAction = action;
    dis.itemState = (selected ? DWORD(ODS_SELECTED) : 0u) | (hasFocus ? DWORD(ODS_FOCUS) : 0u) |
                    (IsWindowEnabled(hwnd) ? 0u : DWORD(ODS_DISABLED));
    dis.hwndItem = combo ? combo : hwnd;
    dis.hDC = dc;
    dis.rcItem = rect;
    dis.itemData = DataOf(index);
    if (owner)
      SendMessage(owner, WM_DRAWITEM, WPARAM(id), LPARAM(&dis));
    return;
  }
  COLORREF oldText = GetTextColor(dc);
  if (selected) {
    FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  const std::string& text = items[std::size_t(index)].text;
  // Set after the highlight colour, so a selected row in a disabled list still gets gray text.
  if (!IsWindowEnabled(hwnd))
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  RECT textRect = rect;
  textRect.left += 2;
  DrawText(dc, text, &textRect, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_LEFT |
                                    ((Style() & LBS_USETABSTOPS) ? DWORD(DT_EXPANDTABS) : 0u));
  // The same DC serves the following rows, which would otherwise inherit this row's colour.
  SetTextColor(dc, oldText);
  if (hasFocus)
    DrawFocusRect(dc, &rect);
}

void ListBox::PaintAll(HDC dc, const RECT& paintRect) {
  RECT c = ClientRect(hwnd);
  // Saved before the colour query and the font selection, so both ways out of this method can hand
  // the DC back as it came.
  int saved = SaveDC(dc);
  // A combo's list asks the combo, which passes the question on to its parent (the class
  // library learns the list's handle from this message).
  HBRUSH brush = ControlColor(hwnd, dc, WM_CTLCOLORLISTBOX, combo);
  SelectObject(dc, font ? font : DefaultFont());
  RECT clip;
  if (!IntersectRect(&clip, &paintRect, &c)) {
    RestoreDC(dc, saved);
    return;
  }
  // The background is filled here for the rows and the empty space below them, which is why
  // WM_ERASEBKGND has nothing to do.
  FillRect(dc, &clip, brush);
  int y = 0;
  for (int i = topIndex; i < count && y < c.bottom; ++i) {
    int h = ItemHeightOf(i);
    RECT r{c.left - xOffset, y, (wantHScroll ? std::max<LONG>(c.right, horizontalExtent) : c.right) - xOffset, y + h};
    // Rows outside the update region still add to y but are not drawn, so the owner gets no
    // needless WM_DRAWITEM.
    if (r.bottom > clip.top && r.top < clip.bottom)
      DrawItem(dc, i, r, ODA_DRAWENTIRE);
    y += h;
  }
  // An empty list with the focus shows the focus rectangle on its first row.
  if (count == 0 && focused && !comboPopup) {
    RECT r{c.left, 0, c.right, itemHeight};
    DrawFocusRect(dc, &r);
  }
  RestoreDC(dc, saved);
}

void ListBox::KeyDown(WPARAM key) {
  // The parent may take over the key: -2 means it has dealt with it, an index of 0 or more selects
  // that item, and -1 falls through to the usual handling below. A combo's list does not ask.
  if ((Style() & LBS_WANTKEYBOARDINPUT) && !combo) {
    HWND parent = GetParent(hwnd);
    if (parent) {
      LRESULT r = SendMessage(parent, WM_VKEYTOITEM, MAKEWPARAM(WORD(key), WORD(caretIndex)), LPARAM(hwnd));
      // The parent's handler may have destroyed the list, so this is checked before any further
      // use of its state.
      if (Gone() || r == -2)
        return;
      if (r >= 0) {
        SelectByUser(int(r), false, false);
        return;
      }
    }
  }
  if (count == 0)
    return;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  // Single-selection lists move from the selected item, the others from the caret. With nothing
  // selected, Up and Down both lead to item 0.
  int from = Multi() ? caretIndex : (curSel < 0 ? -1 : curSel);
  int target;
  // One row less than a full page, so the former edge row stays in view: with 4 visible rows a
  // page moves by 3.
  int page = std::max(1, VisibleCount() - 1);
  switch (key) {
    case VK_UP: case VK_LEFT: target = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: case VK_RIGHT: target = from + 1; break;
    case VK_PRIOR: target = from < 0 ? 0 : from - page; break;
    case VK_NEXT: target = from + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_SPACE:
      // Space switches the caret item in a multiple list; an extended list wants Ctrl with it.
      // Single lists ignore the key.
      if (Multi() && (!Extended() || ctrl))
        SelectByUser(caretIndex, false, true);
      return;
    default: return;
  }
  target = std::clamp(target, 0, count - 1);
  // Here arrows move just the caret, and Space does the selecting.
  if (Multi() && !Extended()) {
    SetCaret(target, true);
    return;
  }
  // Ctrl alone moves the caret and keeps the selection, so that Ctrl+Space can add items far
  // apart. With Shift held as well, the range is extended instead.
  if (Extended() && ctrl && !shift) {
    SetCaret(target, true);
    return;
  }
  SelectByUser(target, shift && Extended(), false);
}

// Lists with strings search by the typed prefix. Those without have nothing to search, so the
// parent may choose the item through WM_CHARTOITEM.
void ListBox::Char(unsigned char ch) {
  if (!HasStrings()) {
    if ((Style() & LBS_WANTKEYBOARDINPUT) && !combo) {
      HWND parent = GetParent(hwnd);
      LRESULT r = parent ? SendMessage(parent, WM_CHARTOITEM, MAKEWPARAM(ch, WORD(caretIndex)), LPARAM(hwnd)) : -1;
      if (!Gone() && r >= 0)
        SelectByUser(int(r), false, false);
    }
    return;
  }
  if (ch < 0x20)
    return;
  DWORD now = GetTickCount();
  if (now - typedTime > kTypeAheadMs)
    typed.clear();
  typedTime = now;
  typed.push_back(char(ch));
  // With item 2 selected, "b" searches from item 3, so repeating it after a pause walks through
  // the matches. A quick "a" after that makes "ba" and searches from the current item itself,
  // which may still match.
  int from = Multi() ? caretIndex : curSel;
  // A new search starts after the current item; a longer prefix may stay on it.
  int after = typed.size() == 1 ? from : from - 1;
  int found = Find(after, typed.c_str(), false);
  if (found == LB_ERR)
    return;
  if (Multi() && !Extended())
    SetCaret(found, true);
  else
    SelectByUser(found, false, false);
}

// Handles both scroll bars: vertical positions count items and go through SetTop, horizontal ones
// count pixels in xOffset.
void ListBox::Scroll(int code, bool vertical) {
  if (code == SB_ENDSCROLL && comboPopup && combo) {
    // The combo takes the mouse back once the scroll bar has let it go.
    PostMessage(combo, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), WORD(kComboListScrolled)), LPARAM(hwnd));
    return;
  }
  if (!vertical) {
    RECT c = ClientRect(hwnd);
    int width = c.right - c.left;
    int old = xOffset;
    switch (code) {
      case SB_LINELEFT: xOffset -= 8; break;
      case SB_LINERIGHT: xOffset += 8; break;
      case SB_PAGELEFT: xOffset -= width; break;
      case SB_PAGERIGHT: xOffset += width; break;
      case SB_THUMBTRACK: case SB_THUMBPOSITION: {
        SCROLLINFO si;
        // The thumb position is read from the scroll bar because the message carries just 16 bits
        // of it, too few for long lists.
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd, SB_HORZ, &si);
        xOffset = si.nTrackPos;
        break;
      }
      default: return;
    }
    xOffset = std::clamp(xOffset, 0, std::max(0, horizontalExtent - width));
    if (old != xOffset) {
      UpdateScrollBar();
      Redraw();
    }
    return;
  }
  int page = std::max(1, VisibleCount() - 1);
  switch (code) {
    case SB_LINEUP: SetTop(topIndex - 1); break;
    case SB_LINEDOWN: SetTop(topIndex + 1); break;
    case SB_PAGEUP: SetTop(topIndex - page); break;
    case SB_PAGEDOWN: SetTop(topIndex + page); break;
    case SB_TOP: SetTop(0); break;
    // Deliberately past the end; SetTop reduces it to the furthest top row.
    case SB_BOTTOM: SetTop(count); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(hwnd, SB_VERT, &si);
      SetTop(si.nTrackPos);
      break;
    }
    default: break;
  }
}

LRESULT ListBox::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // The combo passes its own handle as the creation parameter. The popup style tells a
      // drop-down list from the embedded list of a simple combo, and focus and mouse handling
      // differ by it later.
      if (AnsiSameText(GetClassName(hwnd), "ComboLBox") && cs->lpCreateParams) {
        combo = reinterpret_cast<HWND>(cs->lpCreateParams);
        comboPopup = (DWORD(cs->style) & WS_POPUP) != 0;
      }
      DWORD style = DWORD(cs->style);
      wantVScroll = (style & WS_VSCROLL) != 0;
      wantHScroll = (style & WS_HSCROLL) != 0;
      // A no-data list is owner-drawn with fixed heights and has no strings, no sorting.
      if (style & LBS_NODATA) {
        style = (style | LBS_OWNERDRAWFIXED) & ~DWORD(LBS_SORT | LBS_HASSTRINGS | LBS_OWNERDRAWVARIABLE);
        // Written back to the window so that later style queries see the corrected bits.
        SetWindowLong(hwnd, GWL_STYLE, LONG_PTR(style));
      }
      fm.Load(nullptr);
      itemHeight = fm.height;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_DESTROY:
      // The owner hears of every item while the list still has its parent.
      OnDestroy();
      return 0;
    case WM_CREATE:
      // Fixed owner-draw lists ask for their height once, here; variable ones ask per item in
      // Insert. This has to come before ApplyIntegralHeight, which trims by the row height.
      if (OwnerDraw() && !Variable())
        Measure(-1);
      ApplyIntegralHeight();
      UpdateScrollBar();
      return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      // A DC passed in wParam is painted in full and is not released here; otherwise BeginPaint
      // supplies the DC and the update rectangle.
      if (wParam) {
        RECT c = ClientRect(hwnd);
        PaintAll(reinterpret_cast<HDC>(wParam), c);
      } else {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc)
          PaintAll(dc, ps.rcPaint);
        EndPaint(hwnd, &ps);
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      ApplyIntegralHeight();
      SetTop(topIndex);
      UpdateScrollBar();
      Redraw();
      return 0;
    case WM_SETFONT:
      font = reinterpret_cast<HFONT>(wParam);
      fm.Load(font);
      // Owner-drawn lists keep the height their owner has given, whatever the font.
      if (!OwnerDraw())
        itemHeight = fm.height;
      ApplyIntegralHeight();
      UpdateScrollBar();
      if (LOWORD(lParam))
        Redraw();
      return 0;
    case WM_GETFONT:
      return LRESULT(font);
    case WM_ENABLE:
      Redraw();
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
      // Clicking the drop-down must not activate it, or the focus would leave the combo box.
      if (comboPopup)
        return MA_NOACTIVATE;
      break;
    case WM_SETFOCUS:
      focused = true;
      Redraw();
      NotifyOwner(LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      focused = false;
      // A drag ends with the focus; without the release the list would go on receiving the mouse.
      if (tracking && GetCapture() == hwnd)
        ReleaseCapture();
      tracking = false;
      Redraw();
      NotifyOwner(LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      if (combo && !comboPopup) {
        // The list of a simple combo leaves the focus with the combo (its edit).
        HWND f = GetFocus();
        if (f != combo && !IsChild(combo, f))
          SetFocus(combo);
      } else if (!comboPopup && GetFocus() != hwnd) {
        SetFocus(hwnd);
      }
      if (Gone())
        return 0;
      bool outside;
      int index = ItemFromPoint(MAKEPOINT(lParam), &outside);
      // A click on the empty space below the last item selects nothing, although ItemFromPoint
      // still names the nearest one.
      if (outside || !Valid(index))
        return 0;
      bool shift = (wParam & MK_SHIFT) != 0, ctrl = (wParam & MK_CONTROL) != 0;
      if (Multi() && !Extended())
        SelectByUser(index, false, true);
      else
        SelectByUser(index, shift, ctrl);
      // The selection notification ran owner code, so the window is checked again before the
      // capture is taken.
      if (Gone())
        return 0;
      tracking = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      // Dragging selects in single and extended lists. In a multiple list each click is a separate
      // switch, so moving the mouse does nothing.
      if (tracking && !(Multi() && !Extended())) {
        POINT pt = MAKEPOINT(lParam);
        RECT c = ClientRect(hwnd);
        // Each mouse move beyond the top or bottom edge scrolls by one row.
        if (pt.y < 0)
          SetTop(topIndex - 1);
        else if (pt.y >= c.bottom)
          SetTop(topIndex + 1);
        bool outside;
        // The point is clamped into the client area so that a pointer outside it picks the row at
        // the edge. In a client height of 64, y = 90 counts as 63.
        int index = ItemFromPoint(POINT{std::clamp<LONG>(pt.x, 0, std::max<LONG>(0, c.right - 1)), std::clamp<LONG>(pt.y, 0, std::max<LONG>(0, c.bottom - 1))}, &outside);
        // Comparing with the caret keeps small movements within one row from selecting and
        // notifying over and over.
        if (Valid(index) && index != caretIndex)
          SelectByUser(index, Extended(), false);
      }
      return 0;
    case WM_LBUTTONUP:
      if (tracking) {
        tracking = false;
        if (GetCapture() == hwnd)
          ReleaseCapture();
        // Releasing the button is what completes the choice in a drop-down; the combo decides what
        // follows.
        if (comboPopup && !Gone())
          NotifyOwner(kComboListPicked);
      }
      return 0;
    case WM_CAPTURECHANGED:
      tracking = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      NotifyOwner(LBN_DBLCLK);
      return 0;
    case WM_MOUSEWHEEL: {
      int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      // Three rows per notch. Turning the wheel forward gives a positive delta and scrolls up:
      // from top row 10 one notch leads to 7.
      SetTop(topIndex - 3 * notches);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      Scroll(LOWORD(wParam), msg == WM_VSCROLL);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_F1)
        break;  // help for the window: the default handling sends WM_HELP
      KeyDown(wParam);
      return 0;
    case WM_CHAR:
      Char(static_cast<unsigned char>(wParam));
      return 0;

    case LB_ADDSTRING:
      // lParam is passed both as text and as data; Insert keeps the one that suits the list's
      // style.
      return Add(reinterpret_cast<const char*>(lParam), DWORD_PTR(lParam));
    case LB_INSERTSTRING: {
      int index = int(LONG(wParam));
      // -1 means append. Other positions outside the list are refused here, whereas Insert itself
      // would quietly append them.
      if (index < -1 || index > count)
        return LB_ERR;
      return Insert(index, reinterpret_cast<const char*>(lParam), DWORD_PTR(lParam));
    }
    case LB_DELETESTRING:
      return Delete(int(LONG(wParam)));
    case LB_RESETCONTENT:
      Reset();
      return 0;
    case LB_GETCOUNT:
      return count;
    case LB_SETCOUNT:
      if (!NoData())
        return LB_ERR;
      if (LONG(wParam) < 0)
        return LB_ERRSPACE;
      // No items are created, so the cost hardly depends on the count; a multiple list gets a
      // fresh set of cleared flags.
      count = int(wParam);
      if (!noDataSel.empty() || Multi())
        noDataSel.assign(Multi() ? std::size_t(count) : 0, false);
      if (curSel >= count)
        curSel = -1;
      // Caret and anchor must stay on existing items, or be 0 in an empty list.
      caretIndex = std::min(caretIndex, std::max(0, count - 1));
      anchorIndex = std::min(anchorIndex, std::max(0, count - 1));
      SetTop(topIndex);
      UpdateScrollBar();
      Redraw();
      return LB_OKAY;
    case LB_INITSTORAGE:
      // The items live in blocks that grow as needed: there is nothing to set aside.
      return LRESULT(count + LONG(wParam));
    case LB_GETTEXT: {
      int index = int(LONG(wParam));
      if (!Valid(index) || !lParam)
        return LB_ERR;
      if (NoData())
        return LB_ERR;
      if (!HasStrings()) {
        DWORD_PTR data = items[std::size_t(index)].data;
        // Without strings the "text" is the item data, so the buffer receives the raw value and
        // must hold a DWORD_PTR.
        std::memcpy(reinterpret_cast<void*>(lParam), &data, sizeof data);
        return LRESULT(sizeof data);
      }
      const std::string& t = items[std::size_t(index)].text;
      // The terminating zero is copied but not counted in the result, so the caller's buffer needs
      // LB_GETTEXTLEN plus one byte.
      std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
      return LRESULT(t.size());
    }
    case LB_GETTEXTLEN: {
      int index = int(LONG(wParam));
      if (!Valid(index) || NoData())
        return LB_ERR;
      return HasStrings() ? LRESULT(items[std::size_t(index)].text.size()) : LRESULT(sizeof(DWORD_PTR));
    }
    case LB_SETCURSEL: {
      int index = int(LONG(wParam));
      return SetCurSel(index);
    }
    case LB_GETCURSEL:
      // A list with several selections has no single current one, so the caret item is reported.
      if (Multi())
        return count ? caretIndex : LB_ERR;
      return curSel;
    case LB_SETSEL: {
      if (!Multi())
        return LB_ERR;
      int index = int(LONG(lParam));
      // -1 sets or clears all items and leaves caret and anchor where they are.
      if (index == -1) {
        for (int i = 0; i < count; ++i) SetSel(i, wParam != 0);
      } else {
        if (!Valid(index))
          return LB_ERR;
        SetSel(index, wParam != 0);
        caretIndex = index;
        anchorIndex = index;
      }
      Redraw();
      return LB_OKAY;
    }
    case LB_GETSEL: {
      int index = int(LONG(wParam));
      if (!Valid(index))
        return LB_ERR;
      return IsSelected(index) ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
      if (!Multi())
        return LB_ERR;
      int n = 0;
      for (int i = 0; i < count; ++i) n += IsSelected(i) ? 1 : 0;
      return n;
    }
    case LB_GETSELITEMS: {
      if (!Multi())
        return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      int max = int(LONG(wParam)), n = 0;
      // Stops at the capacity given in wParam, so the result counts the indexes delivered and may
      // be less than the number selected.
      for (int i = 0; i < count && n < max; ++i)
        if (IsSelected(i)) {
          if (out)
            out[n] = i;
          ++n;
        }
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!Multi())
        return LB_ERR;
      int first, last;
      bool select;
      if (msg == LB_SELITEMRANGE) {
        select = wParam != 0;
        // Both ends are packed into 16 bits each here; the EX message carries full integers.
        first = LOWORD(lParam);
        last = HIWORD(lParam);
      } else {
        first = int(LONG(wParam));
        last = int(LONG(lParam));
        // The order of the ends says what to do: 3 to 7 selects those items, 7 to 3 clears the
        // same ones.
        select = first <= last;
        if (!select)
          std::swap(first, last);
      }
      // Clipping to the existing items lets an oversized range work on the part that exists; in an
      // empty list the loop does not run.
      first = std::max(first, 0);
      last = std::min(last, count - 1);
      for (int i = first; i <= last; ++i) SetSel(i, select);
      Redraw();
      return LB_OKAY;
    }
    case LB_SETTOPINDEX: {
      int index = int(LONG(wParam));
      // Index 0 is accepted for an empty list, although no such item exists.
      if (!Valid(index) && !(index == 0 && count == 0))
        return LB_ERR;
      SetTop(index);
      return LB_OKAY;
    }
    case LB_GETTOPINDEX:
      return topIndex;
    case LB_SETITEMHEIGHT: {
      int h = int(LOWORD(lParam));
      if (h <= 0 || h > 255)
        return LB_ERR;
      if (Variable()) {
        int index = int(LONG(wParam));
        if (!Valid(index))
          return LB_ERR;
        items[std::size_t(index)].height = h;
      } else {
        itemHeight = h;
        ApplyIntegralHeight();
      }
      // New row heights change how many rows fit, so the top row is checked against the new limit.
      SetTop(topIndex);
      UpdateScrollBar();
      Redraw();
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT: {
      int index = int(LONG(wParam));
      if (Variable())
        return Valid(index) ? ItemHeightOf(index) : LB_ERR;
      return itemHeight;
    }
    case LB_SETITEMDATA: {
      int index = int(LONG(wParam));
      if (NoData() || !Valid(index))
        return LB_ERR;
      items[std::size_t(index)].data = DWORD_PTR(lParam);
      return LB_OKAY;
    }
    case LB_GETITEMDATA: {
      int index = int(LONG(wParam));
      if (NoData() || !Valid(index))
        return LB_ERR;
      return LRESULT(items[std::size_t(index)].data);
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return Find(int(LONG(wParam)), reinterpret_cast<const char*>(lParam), msg == LB_FINDSTRINGEXACT);
    // Matches by prefix, as type-ahead does, but is a program's request and sends no notification.
    case LB_SELECTSTRING: {
      int index = Find(int(LONG(wParam)), reinterpret_cast<const char*>(lParam), false);
      if (index == LB_ERR)
        return LB_ERR;
      if (Multi()) {
        SetSel(index, true);
        SetCaret(index, true);
      } else {
        SetCurSel(index);
      }
      return index;
    }
    case LB_ITEMFROMPOINT: {
      bool outside;
      int index = ItemFromPoint(MAKEPOINT(lParam), &outside);
      // The low word holds the index and bit 16 the outside flag: a point below the last item, 5,
      // gives 0x10005.
      return LRESULT(DWORD(index & 0xFFFF) | (outside ? 0x10000u : 0u));
    }
    case LB_GETITEMRECT: {
      RECT r;
      if (!lParam || !ItemRect(int(LONG(wParam)), &r))
        return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = r;
      return LB_OKAY;
    }
    case LB_SETCARETINDEX: {
      int index = int(LONG(wParam));
      if (!Valid(index))
        return LB_ERR;
      // In a single-selection list the caret and the selection go together, so moving one moves
      // the other.
      if (!Multi()) {
        SetCurSel(index);
        return LB_OKAY;
      }
      // A nonzero low word asks for the caret to move without scrolling the item into view.
      SetCaret(index, !LOWORD(lParam));
      return LB_OKAY;
    }
    case LB_GETCARETINDEX:
      return count ? caretIndex : (Multi() ? 0u : DWORD(LB_ERR));
    case LB_SETANCHORINDEX: {
      int index = int(LONG(wParam));
      if (!Valid(index))
        return LB_ERR;
      anchorIndex = index;
      return LB_OKAY;
    }
    case LB_GETANCHORINDEX:
      return anchorIndex;
    case LB_SETHORIZONTALEXTENT:
      horizontalExtent = int(wParam);
      UpdateScrollBar();
      Redraw();
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return horizontalExtent;
    case LB_SETCOLUMNWIDTH:
    case LB_SETTABSTOPS:
      return TRUE;
    case LB_SETLOCALE:
    case LB_GETLOCALE:
      return 0x0409;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Both classes share one window procedure and differ in name and style. CS_DBLCLKS is what makes
// Windows send WM_LBUTTONDBLCLK, on which LBN_DBLCLK depends.
bool RegisterListBoxClasses() {
  bool ok = RegisterControlClass("LISTBOX", ControlProc<ListBox>, CS_DBLCLKS, MAKEINTRESOURCE(IDC_ARROW), nullptr);
  // The call stands before "&& ok" so that the second class is registered even when the first one
  // failed.
  ok = RegisterControlClass("ComboLBox", ControlProc<ListBox>, CS_DBLCLKS | CS_SAVEBITS,
                            MAKEINTRESOURCE(IDC_ARROW), nullptr) && ok;
  return ok;
}

}  // namespace win::ctl
