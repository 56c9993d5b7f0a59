// The list box object, shared by the "LISTBOX" class and the combo box's "ComboLBox" list.
#pragma once
#include <vector>

#include <rtl/ChunkedVector.h>

#include "CtlCommon.h"

namespace win::ctl {

struct ListBox : Control {
  struct Item {
    std::string text;
    DWORD_PTR data = 0;
    int height = 0;       // owner-draw variable lists
    bool selected = false;  // multiple-selection lists
  };

  // Empty for no-data lists, which keep only a count. Blocks, so that a sorted list inserts
  // in the middle without moving every item after the place.
  rtl::ChunkedVector<Item> items;
  int count = 0;              // the number of items (items.size() unless LBS_NODATA)
  std::vector<bool> noDataSel;  // selection of multiple-selection no-data lists
  int curSel = -1;            // single-selection lists
  int caretIndex = 0;         // the item with the focus rectangle
  int anchorIndex = 0;
  int topIndex = 0;
  int itemHeight = 0;
  int horizontalExtent = 0;
  int xOffset = 0;
  HFONT font = nullptr;
  FontMetrics fm;
  bool focused = false;
  bool tracking = false;
  std::string typed;          // type-ahead prefix
  DWORD typedTime = 0;

  // Set by a combo box that owns this list: notifications go to the combo, owner-draw
  // messages to the combo's parent on the combo's behalf.
  HWND combo = nullptr;
  bool comboPopup = false;    // the drop-down list of a combo box

  bool wantVScroll = false;   // made with WS_VSCROLL (the bar hides while not needed)
  bool wantHScroll = false;
  bool deleteSent = false;    // WM_DELETEITEM went out for every item at destruction

  DWORD Style() const { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }
  bool NoData() const { return (Style() & LBS_NODATA) != 0; }
  bool OwnerDraw() const { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
  bool Variable() const { return (Style() & LBS_OWNERDRAWVARIABLE) != 0 && !NoData(); }
  bool HasStrings() const { return !OwnerDraw() || (Style() & LBS_HASSTRINGS); }
  bool Multi() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  bool Extended() const { return (Style() & LBS_EXTENDEDSEL) != 0; }
  bool Valid(int index) const { return index >= 0 && index < count; }

  // The item operations behind the LB_* messages (also called by the combo box).
  int Add(const char* text, DWORD_PTR data);
  int Insert(int index, const char* text, DWORD_PTR data);
  int Delete(int index);
  void Reset();
  int Find(int after, const char* text, bool exact) const;
  std::string TextOf(int index) const;
  DWORD_PTR DataOf(int index) const;
  bool IsSelected(int index) const;
  int SetCurSel(int index);
  int ItemHeightOf(int index) const;
  int VisibleCount() const;       // whole rows that fit
  int ItemFromPoint(POINT pt, bool* outside) const;
  bool ItemRect(int index, RECT* rect) const;
  void SetTop(int index);
  void EnsureVisible(int index);
  void SetCaret(int index, bool scroll);
  void UpdateScrollBar();
  // Without LBS_NOINTEGRALHEIGHT the list's height shrinks to whole rows.
  void ApplyIntegralHeight();
  bool adjustingHeight = false;
  void Redraw() { InvalidateRect(hwnd, nullptr, FALSE); }
  void NotifyOwner(int code);
  // Selects an item the way a click or a key does (single and extended lists) and notifies.
  void SelectByUser(int index, bool extend, bool toggle);
  int TotalHeight(int from, int to) const;

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

private:
  void DeleteNotify(int index);
  int Compare(const char* text, DWORD_PTR data, int index);
  void Measure(int index);
  void PaintAll(HDC dc, const RECT& paintRect);
  void DrawItem(HDC dc, int index, const RECT& rect, UINT action);
  void KeyDown(WPARAM key);
  void Char(unsigned char ch);
  void Scroll(int code, bool vertical);
  void SetSel(int index, bool select);
};

// A private notification from a combo box's drop-down list to its combo: the mouse came up
// over an item of the list (when the list, not the combo, had the mouse).
constexpr int kComboListPicked = 0x7F01;
// Posted when a drag or click on the drop-down list's scroll bar has ended.
constexpr int kComboListScrolled = 0x7F02;

// The list object of a "ComboLBox" or "LISTBOX" window (null for any other window).
ListBox* ListBoxOf(HWND window);

}  // namespace win::ctl
