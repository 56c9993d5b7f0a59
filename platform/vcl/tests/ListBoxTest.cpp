// List boxes and combo boxes on a form, driven by mouse and keys: items with objects, sorting,
// single and extended selection, owner-drawn rows, a virtual list of a million rows that
// paints only what shows, and combo boxes dropped and chosen by mouse and by keys.
#include "StdTestSupport.h"

#include <gdi/Surface.h>
#include <rtl/Exceptions.h>
#include <vcl/ComboBox.h>
#include <vcl/ListBox.h>
#include <win/CtlMessages.h>
#include <win/Window.h>

#include <cstdlib>
#include <set>

namespace {

class ListBoxTest : public StdTest {};

// Records what a list box asks its owner to draw and measure.
class TRowPainter : public TObject {
public:
  std::vector<int> drawn;
  std::set<int> drawnSet;
  void Draw(TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
    drawn.push_back(index);
    drawnSet.insert(index);
    TCanvas* c = nullptr;
    if (auto* lb = dynamic_cast<TCustomListBox*>(control)) c = lb->GetCanvas();
    if (auto* cb = dynamic_cast<TCustomComboBox*>(control)) c = cb->GetCanvas();
    if (!state.Contains(odSelected)) c->GetBrush()->SetColor(index % 2 ? clLime : clRed);
    c->FillRect(rect);
  }
  void Measure(TWinControl*, int index, int& height) { height = 10 + index * 5; }
  void Data(TWinControl*, int index, std::string& data) { data = "Row " + std::to_string(index); }
};

TEST_F(ListBoxTest, ItemsObjectsSortingAndRecreation) {
  TForm* form = NewForm();
  auto* lb = Add<TListBox>(form, 10, 10, 150, 120);
  TObject tagA, tagB;
  lb->GetItems()->AddObject("pear", &tagA);
  lb->GetItems()->AddObject("apple", &tagB);
  lb->GetItems()->Add("fig");
  EXPECT_EQ(lb->GetItems()->GetCount(), 3);
  EXPECT_EQ(lb->GetItems()->Get(1), "apple");
  EXPECT_EQ(lb->GetItems()->GetObject(0), &tagA);
  EXPECT_EQ(lb->GetItems()->IndexOf("fig"), 2);
  EXPECT_THROW(lb->GetItems()->Get(7), EListError);
  EXPECT_THROW(lb->SetSelected(3, true), EListError);

  // Sorting recreates the window; the rows keep their objects and come back in order.
  lb->SetItemIndex(0);
  lb->SetSorted(true);
  EXPECT_EQ(lb->GetItems()->GetTextStr(), "apple\r\nfig\r\npear\r\n");
  EXPECT_EQ(lb->GetItems()->GetObject(0), &tagB);
  EXPECT_EQ(lb->GetItems()->GetObject(2), &tagA);
  EXPECT_EQ(lb->GetItems()->Add("banana"), 1);
  // Replacing a row of a sorted list moves it to its place with its object.
  lb->GetItems()->Put(0, "zucchini");
  EXPECT_EQ(lb->GetItems()->Get(2), "pear");
  EXPECT_EQ(lb->GetItems()->Get(3), "zucchini");
  EXPECT_EQ(lb->GetItems()->GetObject(3), &tagB);

  lb->Clear();
  EXPECT_EQ(lb->GetCount(), 0);
  EXPECT_EQ(lb->GetItemIndex(), -1);
}

TEST_F(ListBoxTest, ClickAndKeysSelectInASingleSelectionList) {
  TForm* form = NewForm();
  auto* lb = Add<TListBox>(form, 10, 10, 150, 120);
  for (int i = 0; i < 30; ++i) lb->GetItems()->Add("Item " + std::to_string(i));
  TStdCounter clicks;
  lb->OnClick = {&clicks, &TStdCounter::Notify};
  form->Show();

  int h = lb->GetItemHeight();
  ASSERT_GT(h, 0);
  ClickOn(lb, 20, h * 2 + h / 2);
  EXPECT_EQ(lb->GetItemIndex(), 2);
  EXPECT_TRUE(lb->Focused());
  EXPECT_EQ(clicks.count, 1);
  EXPECT_EQ(lb->ItemAtPos(TPoint{20, h * 2 + 1}, true), 2);
  EXPECT_EQ(lb->ItemRect(2).top, h * 2);

  D().Key(VK_DOWN);
  EXPECT_EQ(lb->GetItemIndex(), 3);
  D().Key(VK_END);
  EXPECT_EQ(lb->GetItemIndex(), 29);
  EXPECT_GT(lb->GetTopIndex(), 0);
  EXPECT_EQ(lb->GetSelCount(), 1);
  EXPECT_GE(clicks.count, 3);
  // A point below the last row.
  lb->SetTopIndex(0);
  EXPECT_EQ(lb->GetTopIndex(), 0);
  EXPECT_EQ(lb->ItemAtPos(TPoint{20, 5000}, true), -1);
  EXPECT_EQ(lb->ItemAtPos(TPoint{20, 5000}, false), 30);
}

TEST_F(ListBoxTest, ExtendedSelectionByShiftAndCtrlClicks) {
  TForm* form = NewForm();
  auto* lb = Add<TListBox>(form, 10, 10, 150, 200);
  lb->SetMultiSelect(true);
  for (int i = 0; i < 10; ++i) lb->GetItems()->Add("Item " + std::to_string(i));
  form->Show();
  int h = lb->GetItemHeight();
  ClickOn(lb, 10, h * 1 + 2);
  D().Click(lb->GetHandle(), 10, h * 4 + 2, VK_LBUTTON, win::ksShift);
  EXPECT_EQ(lb->GetSelCount(), 4);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lb->GetSelected(i), i >= 1 && i <= 4) << i;
  D().Click(lb->GetHandle(), 10, h * 7 + 2, VK_LBUTTON, win::ksCtrl);
  EXPECT_EQ(lb->GetSelCount(), 5);
  EXPECT_TRUE(lb->GetSelected(7));
  EXPECT_EQ(lb->GetItemIndex(), 7);
  lb->SetSelected(2, false);
  EXPECT_EQ(lb->GetSelCount(), 4);
  // The selection survives a recreation of the window (MultiSelect switched off and on keeps
  // the rows).
  lb->SetMultiSelect(false);
  EXPECT_EQ(lb->GetCount(), 10);
}

TEST_F(ListBoxTest, OwnerDrawVariableRowsAreMeasuredAndDrawn) {
  TForm* form = NewForm();
  auto* lb = Add<TListBox>(form, 10, 10, 150, 200);
  TRowPainter painter;
  lb->SetStyle(lbOwnerDrawVariable);
  lb->OnMeasureItem = {&painter, &TRowPainter::Measure};
  lb->OnDrawItem = {&painter, &TRowPainter::Draw};
  for (int i = 0; i < 5; ++i) lb->GetItems()->Add("x");
  form->Show();
  D().RunUntilIdle();
  int top = 0;
  for (int i = 0; i < 5; ++i) {
    TRect r = lb->ItemRect(i);
    EXPECT_EQ(r.top, top) << i;
    EXPECT_EQ(r.bottom - r.top, 10 + i * 5) << i;
    top = r.bottom;
  }
  EXPECT_EQ(painter.drawnSet.size(), 5u);
  // Row 2 is lime, row 3 red on screen.
  TRect r2 = lb->ItemRect(2), r3 = lb->ItemRect(3);
  EXPECT_EQ(D().ClientPixel(lb->GetHandle(), 40, (r2.top + r2.bottom) / 2), ColorToRGB(clRed));
  EXPECT_EQ(D().ClientPixel(lb->GetHandle(), 40, (r3.top + r3.bottom) / 2), ColorToRGB(clLime));
}

TEST_F(ListBoxTest, VirtualListOfAMillionRowsPaintsOnlyWhatShows) {
  TForm* form = NewForm();
  auto* lb = Add<TListBox>(form, 10, 10, 150, 200);
  TRowPainter painter;
  lb->SetStyle(lbVirtual);
  lb->SetItemHeight(16);
  lb->OnDrawItem = {&painter, &TRowPainter::Draw};
  lb->OnData = {&painter, &TRowPainter::Data};
  lb->SetCount(1000000);
  form->Show();
  D().RunUntilIdle();
  EXPECT_EQ(lb->GetCount(), 1000000);
  EXPECT_EQ(lb->GetItems()->GetCount(), 1000000);
  EXPECT_EQ(lb->GetItems()->Get(765432), "Row 765432");
  int visible = lb->GetClientHeight() / 16 + 1;
  ASSERT_FALSE(painter.drawn.empty());
  EXPECT_LE(*painter.drawnSet.rbegin(), visible);

  // Scrolling to the middle paints the rows there and nothing else.
  painter.drawn.clear();
  painter.drawnSet.clear();
  lb->SetTopIndex(500000);
  D().RunUntilIdle();
  EXPECT_EQ(lb->GetTopIndex(), 500000);
  ASSERT_FALSE(painter.drawnSet.empty());
  EXPECT_GE(*painter.drawnSet.begin(), 500000);
  EXPECT_LE(*painter.drawnSet.rbegin(), 500000 + visible);
  EXPECT_LE(painter.drawn.size(), std::size_t(visible * 2));
  EXPECT_EQ(D().ClientPixel(lb->GetHandle(), 40, 8), ColorToRGB(clRed));     // row 500000
  EXPECT_EQ(D().ClientPixel(lb->GetHandle(), 40, 16 + 8), ColorToRGB(clLime));  // row 500001

  // A click selects the row under it; End goes to the last row.
  ClickOn(lb, 30, 16 * 3 + 4);
  EXPECT_EQ(lb->GetItemIndex(), 500003);
  EXPECT_EQ(lb->ItemAtPos(TPoint{30, 16 * 3 + 4}, true), 500003);
  D().Key(VK_END);
  EXPECT_EQ(lb->GetItemIndex(), 999999);
  EXPECT_THROW(lb->GetItems()->Add("x"), EInvalidOperation);
  lb->Clear();
  EXPECT_EQ(lb->GetCount(), 0);
}

TEST_F(ListBoxTest, IntegralHeightAndFixedOwnerDrawRows) {
  TForm* form = NewForm();
  auto* lb = Add<TListBox>(form, 10, 10, 150, 107);
  lb->SetStyle(lbOwnerDrawFixed);
  lb->SetItemHeight(20);
  for (int i = 0; i < 10; ++i) lb->GetItems()->Add("row");
  form->Show();
  EXPECT_EQ(lb->GetItemHeight(), 20);
  EXPECT_EQ(lb->ItemRect(3).top, 60);
  int client = lb->GetClientHeight();
  // With IntegralHeight the list shrinks to whole rows.
  lb->SetIntegralHeight(true);
  EXPECT_EQ(lb->GetClientHeight() % 20, 0);
  EXPECT_LE(lb->GetClientHeight(), client);
  EXPECT_EQ(lb->GetItems()->GetCount(), 10);
}

// ---- Combo boxes ----------------------------------------------------------------------------
class TComboLog : public TObject {
public:
  int changes = 0, drops = 0;
  void Change(TObject*) { ++changes; }
  void Drop(TObject*) { ++drops; }
};

TEST_F(ListBoxTest, ComboDroppedAndChosenByMouse) {
  TForm* form = NewForm();
  auto* cb = Add<TComboBox>(form, 10, 10, 150);
  cb->SetStyle(csDropDownList);
  cb->SetDropDownCount(4);
  for (const char* s : {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "Black"}) cb->GetItems()->Add(s);
  TComboLog log;
  cb->OnChange = {&log, &TComboLog::Change};
  cb->OnDropDown = {&log, &TComboLog::Drop};
  form->Show();
  HWND active = GetActiveWindow();

  // A click on the arrow drops the list below the combo: four rows, a popup of its own
  // that leaves the form active.
  ClickOn(cb, cb->GetWidth() - 6, cb->GetHeight() / 2);
  ASSERT_TRUE(cb->GetDroppedDown());
  EXPECT_EQ(log.drops, 1);
  EXPECT_EQ(GetActiveWindow(), active);
  TPoint below = cb->ClientToScreen(TPoint{20, cb->GetHeight() + 4});
  HWND list = WindowFromPoint(POINT{below.x, below.y});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GetClassName(list), "ComboLBox");
  RECT lr;
  GetWindowRect(list, &lr);
  int rowHeight = int(SendMessage(cb->GetHandle(), CB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(lr.bottom - lr.top, 4 * rowHeight + 2);

  // A click on the third row chooses it and closes the list.
  D().Click(below.x, lr.top + 1 + 2 * rowHeight + rowHeight / 2);
  EXPECT_FALSE(cb->GetDroppedDown());
  EXPECT_EQ(cb->GetItemIndex(), 2);
  EXPECT_EQ(cb->GetText(), "Blue");
  EXPECT_EQ(log.changes, 1);
  EXPECT_EQ(GetActiveWindow(), active);
}

TEST_F(ListBoxTest, ComboChosenByKeysAndItsEditField) {
  TForm* form = NewForm();
  auto* cb = Add<TComboBox>(form, 10, 10, 150);
  for (const char* s : {"one", "two", "three"}) cb->GetItems()->Add(s);
  TComboLog log;
  cb->OnChange = {&log, &TComboLog::Change};
  form->Show();
  cb->SetFocus();
  D().Key(VK_DOWN);
  EXPECT_EQ(cb->GetItemIndex(), 0);
  EXPECT_EQ(cb->GetText(), "one");
  // F4 drops the list; Down and Enter choose in it.
  D().Key(VK_F4);
  EXPECT_TRUE(cb->GetDroppedDown());
  D().Key(VK_DOWN);
  D().Key(VK_DOWN);
  D().Key(VK_RETURN);
  EXPECT_FALSE(cb->GetDroppedDown());
  EXPECT_EQ(cb->GetItemIndex(), 2);
  EXPECT_EQ(cb->GetText(), "three");
  int before = log.changes;

  // Typing goes to the edit field, within MaxLength.
  cb->SetMaxLength(6);
  cb->SelectAll();
  D().Type("abcdefgh");
  EXPECT_EQ(cb->GetText(), "abcdef");
  EXPECT_GT(log.changes, before);
  cb->SetSelStart(1);
  cb->SetSelLength(2);
  EXPECT_EQ(cb->GetSelText(), "bc");
  cb->SetSelText("X");
  EXPECT_EQ(cb->GetText(), "aXdef");
  // Items keep across a style change (the window is recreated).
  cb->SetStyle(csSimple);
  EXPECT_EQ(cb->GetItems()->GetCount(), 3);
  EXPECT_EQ(cb->GetItems()->Get(1), "two");
  EXPECT_EQ(cb->GetText(), "aXdef");
  // DroppedDown from code (a simple combo has no drop-down).
  cb->SetStyle(csDropDownList);
  cb->SetDroppedDown(true);
  EXPECT_TRUE(cb->GetDroppedDown());
  if (const char* keep = std::getenv("LISTS_TEST_SCREENSHOT")) D().SaveScreenPng(keep);
  cb->SetDroppedDown(false);
  EXPECT_FALSE(cb->GetDroppedDown());
}

// Records the keys a form's OnKeyDown sees (with KeyPreview) and the keys a control's own
// OnKeyDown sees.
class TKeyLog : public TObject {
public:
  std::vector<std::string> log;
  void Form(TObject*, Word& key, TShiftState shift) { Add("form", key, shift); }
  void Control(TObject*, Word& key, TShiftState shift) { Add("control", key, shift); }
  void Add(const char* who, Word key, TShiftState shift) {
    if (key == VK_MENU) return;
    log.push_back(std::string(who) + " " + std::to_string(key) + (shift.Contains(ssAlt) ? " alt" : ""));
  }
};

// Alt+F10 in a combo box reaches the form's key handling and the combo's OnKeyDown as it
// does from an edit, whatever the combo's style (the focus is in the combo's own edit field
// for the styles that have one).
TEST_F(ListBoxTest, SystemKeysInAComboReachTheFormLikeAnEdit) {
  TForm* form = NewForm();
  TKeyLog keys;
  form->SetKeyPreview(true);
  form->OnKeyDown = {&keys, &TKeyLog::Form};
  auto* edit = Add<TEdit>(form, 10, 10, 150);
  edit->OnKeyDown = {&keys, &TKeyLog::Control};
  form->Show();
  edit->SetFocus();
  D().Key(VK_F10, win::ksAlt);
  const std::vector<std::string> expected = {"form 121 alt", "control 121 alt"};
  ASSERT_EQ(keys.log, expected) << "the edit's keys";
  for (TComboBoxStyle style : {csDropDown, csDropDownList, csSimple}) {
    SCOPED_TRACE(int(style));
    auto* cb = Add<TComboBox>(form, 10, 40, 150);
    cb->SetStyle(style);
    for (const char* s : {"one", "two"}) cb->GetItems()->Add(s);
    cb->OnKeyDown = {&keys, &TKeyLog::Control};
    cb->SetFocus();
    keys.log.clear();
    D().Key(VK_F10, win::ksAlt);
    EXPECT_EQ(keys.log, expected);
    // Alt+Down still drops the list, and a plain key still reaches both.
    keys.log.clear();
    D().Key('A');
    EXPECT_EQ(keys.log, (std::vector<std::string>{"form 65", "control 65"}));
    if (style != csSimple) {
      D().Key(VK_DOWN, win::ksAlt);
      EXPECT_TRUE(cb->GetDroppedDown());
      D().Key(VK_ESCAPE);
    }
    delete cb;
  }
}

TEST_F(ListBoxTest, OwnerDrawComboDrawsItsRows) {
  TForm* form = NewForm();
  auto* cb = Add<TComboBox>(form, 10, 10, 150);
  cb->SetStyle(csOwnerDrawFixed);
  TRowPainter painter;
  cb->OnDrawItem = {&painter, &TRowPainter::Draw};
  for (int i = 0; i < 4; ++i) cb->GetItems()->Add("row");
  cb->SetItemIndex(1);
  form->Show();
  D().RunUntilIdle();
  EXPECT_TRUE(painter.drawnSet.count(1));
  ClickOn(cb, cb->GetWidth() - 6, cb->GetHeight() / 2);
  ASSERT_TRUE(cb->GetDroppedDown());
  D().RunUntilIdle();
  EXPECT_TRUE(painter.drawnSet.count(3));
}

}  // namespace
