// The drop-down edit box driven as a user drives it: keys and clicks through the test driver
// on a shown form. The list style's edit never hears of the focus (no caret, a focus frame
// instead), Alt+Down and the three Enter actions, CaretAtEnd, the list's selection reports
// (keys, select messages, the right button) and the item list's update and move behaviour.
#include <gtest/gtest.h>

#include <vellup/Example.h>
#include <vellup/Vellup.h>

#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class Recorder : public TObject {
public:
  void Changed(TObject* sender) {
    if (auto* lb = dynamic_cast<TVyxCustomListBox*>(sender)) changes.push_back(lb->GetLastItemIndex());
  }
  void FormKey(TObject*, Word& key, TShiftState) { formKeys.push_back(key); }
  std::vector<int> changes;
  std::vector<Word> formKeys;
};

class VellupInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver_ = std::make_unique<win::TestDriver>();
    Application->Initialize();
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 420, 320);
    first_ = new TEdit(form_);
    first_->SetParent(form_);
    first_->SetBounds(10, 10, 100, 24);
  }
  void TearDown() override {
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    driver_.reset();
  }
  TVellup* NewVellup(int top, TVellupStyle style, std::initializer_list<const char*> items) {
    auto* v = new TVellup(form_);
    v->SetParent(form_);
    v->SetBounds(140, top, 160, 26);
    v->SetStyle(style);
    for (const char* s : items) v->GetItems()->Add(s);
    return v;
  }
  // Shows the form with the plain edit focused.
  void ShowWithFirstFocused() {
    form_->Show();
    first_->SetFocus();
    driver_->RunUntilIdle();
  }
  // Whether a window owns the thread's caret (HideCaret fails for any other window).
  static bool OwnsCaret(HWND w) {
    if (!HideCaret(w)) return false;
    ShowCaret(w);
    return true;
  }
  // The screen pixel at a point of a window's own (non-client) coordinates.
  COLORREF WindowPixel(HWND w, int x, int y) {
    RECT r{};
    GetWindowRect(w, &r);
    return driver_->ScreenPixel(r.left + x, r.top + y);
  }
  std::unique_ptr<win::TestDriver> driver_;
  TForm* form_ = nullptr;
  TEdit* first_ = nullptr;
  Recorder rec_;
};

// Tab into the list style: the control is focused and its list opens (DropOnGetFocus), but the
// edit window got no focus message: no caret, no EN_SETFOCUS to the form; a grey frame is
// drawn instead and erased on leaving. The free style gets its caret as any edit.
TEST_F(VellupInputTest, ListStyleShowsAFocusFrameInsteadOfACaret) {
  TVellup* list = NewVellup(40, vlqDropDownList, {"Athens", "Berlin", "Oslo"});
  TVellup* free = NewVellup(200, vlqDropDown, {"Athens", "Berlin", "Oslo"});
  list->SetColor(clWhite);
  ShowWithFirstFocused();
  ASSERT_TRUE(OwnsCaret(first_->GetHandle()));
  driver_->Log(form_->GetHandle());
  driver_->Key(VK_TAB);
  ASSERT_TRUE(list->Focused());
  EXPECT_TRUE(list->GetSuppressFocusMessage());
  EXPECT_TRUE(list->IsOpen());  // the focus opened the list
  EXPECT_FALSE(OwnsCaret(list->GetHandle()));
  for (const win::LoggedMessage& m : driver_->Messages()) {
    if (m.message == WM_COMMAND && HIWORD(m.wParam) == EN_SETFOCUS) {
      EXPECT_NE(reinterpret_cast<HWND>(m.lParam), list->GetHandle()) << "the edit heard of the focus";
    }
  }
  driver_->StopLog(form_->GetHandle());
  driver_->Advance(50);
  // The frame: one pixel inside the client area's top-left (the 3D border is 2 pixels).
  EXPECT_EQ(WindowPixel(list->GetHandle(), 2, 2), ColorToRGB(clGray));
  EXPECT_EQ(WindowPixel(list->GetHandle(), 2, list->GetHeight() - 3), ColorToRGB(clGray));
  if (const char* dir = std::getenv("EXAMPLE_SCREENSHOTS")) driver_->SaveScreenPng(std::string(dir) + "/focus-frame.png");
  // With the list closed, typing a letter takes the item (first-letter search); the frame stays.
  driver_->Key(VK_ESCAPE);
  ASSERT_FALSE(list->IsOpen());
  driver_->Char('o');
  EXPECT_EQ(list->GetText(), "Oslo");
  driver_->Advance(50);
  EXPECT_EQ(WindowPixel(list->GetHandle(), 2, 2), ColorToRGB(clGray));
  // Leaving closes the list and erases the frame.
  free->SetDropDownOn({});
  driver_->Key(VK_TAB);
  ASSERT_TRUE(free->Focused());
  EXPECT_FALSE(list->IsOpen());
  driver_->Advance(50);
  EXPECT_EQ(WindowPixel(list->GetHandle(), 2, 2), ColorToRGB(clWhite));
  EXPECT_TRUE(OwnsCaret(free->GetHandle()));
  EXPECT_FALSE(free->GetSuppressFocusMessage());
}

// A click on the text of the list style focuses the control (which opens the list); a second
// click closes it, and no caret was ever placed.
TEST_F(VellupInputTest, ClickOnTheListStyleTogglesTheList) {
  TVellup* v = NewVellup(40, vlqDropDownList, {"Athens", "Berlin", "Oslo"});
  ShowWithFirstFocused();
  driver_->Click(v->GetHandle(), 20, 10);
  ASSERT_TRUE(v->Focused());
  EXPECT_TRUE(v->IsOpen());
  driver_->Advance(600);  // no double click
  driver_->Click(v->GetHandle(), 20, 10);
  EXPECT_FALSE(v->IsOpen());
  EXPECT_FALSE(OwnsCaret(v->GetHandle()));
}

// Alt+Down and Alt+Up toggle the list while DropOnAltArrowKey is set, and do nothing without.
TEST_F(VellupInputTest, AltArrowTogglesTheList) {
  TVellup* v = NewVellup(40, vlqDropDown, {"Athens", "Berlin", "Oslo"});
  v->SetDropDownOn({DropOnAltArrowKey});
  ShowWithFirstFocused();
  driver_->Key(VK_TAB);
  ASSERT_TRUE(v->Focused());
  EXPECT_FALSE(v->IsOpen());
  driver_->Key(VK_DOWN, win::ksAlt);
  EXPECT_TRUE(v->IsOpen());
  EXPECT_TRUE(v->GetListBox()->GetVisible());
  EXPECT_TRUE(v->GetButton()->GetDown());  // the button stays down while open
  driver_->Key(VK_UP, win::ksAlt);
  EXPECT_FALSE(v->IsOpen());
  EXPECT_FALSE(v->GetButton()->GetDown());
  v->SetDropDownOn({});
  driver_->Key(VK_DOWN, win::ksAlt);
  EXPECT_FALSE(v->IsOpen());
}

// Enter with the list closed, by the edit's DoOnReturnKey: doDefault hands the key to the
// form, doGoAway moves on, doNewLine leaves it to the edit.
TEST_F(VellupInputTest, EnterWithTheListClosed) {
  TVellup* v = NewVellup(40, vlqDropDown, {"Athens"});
  v->SetDropDownOn({});
  form_->OnKeyDown = TKeyEvent(&rec_, &Recorder::FormKey);
  ShowWithFirstFocused();
  v->SetFocus();
  driver_->Key(VK_RETURN);
  EXPECT_EQ(std::count(rec_.formKeys.begin(), rec_.formKeys.end(), VK_RETURN), 1);
  EXPECT_TRUE(v->Focused());
  v->SetDoOnReturnKey(TVyxEditAlignDoOnReturnKey::doGoAway);
  driver_->Key(VK_RETURN);
  EXPECT_TRUE(first_->Focused());
  v->SetFocus();
  v->SetDoOnReturnKey(TVyxEditAlignDoOnReturnKey::doNewLine);
  rec_.formKeys.clear();
  v->SetText("ab");
  SendMessage(v->GetHandle(), EM_SETSEL, 2, 2);
  driver_->Key(VK_RETURN);
  EXPECT_TRUE(v->Focused());
  EXPECT_TRUE(rec_.formKeys.empty());
  EXPECT_NE(v->GetText().find('\n'), std::string::npos) << v->GetText();
}

// CaretAtEnd: entering by Tab leaves the caret after the last character (no selection);
// leaving puts it back to the start.
TEST_F(VellupInputTest, CaretAtEndOnEntryAndStartOnExit) {
  TVellup* v = NewVellup(40, vlqDropDown, {});
  v->SetDropDownOn({});
  v->SetCaretAtEnd(true);
  v->SetText("Hello world");
  ShowWithFirstFocused();
  DWORD from = 99, to = 99;
  driver_->Key(VK_TAB);
  ASSERT_TRUE(v->Focused());
  SendMessage(v->GetHandle(), EM_GETSEL, WPARAM(&from), LPARAM(&to));
  EXPECT_EQ(from, 11u);
  EXPECT_EQ(to, 11u);
  driver_->Key(VK_TAB, win::ksShift);
  ASSERT_TRUE(first_->Focused());
  SendMessage(v->GetHandle(), EM_GETSEL, WPARAM(&from), LPARAM(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 0u);
  // Without CaretAtEnd, AutoSelect selects the whole text on entry.
  v->SetCaretAtEnd(false);
  v->SetAutoSelect(true);
  driver_->Key(VK_TAB);
  SendMessage(v->GetHandle(), EM_GETSEL, WPARAM(&from), LPARAM(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 11u);
}

// The list reports each change of its selection once through ItemChanged/OnChange: arrow keys
// sent to the open list (its selection change notification), the closed list style's moves
// (select messages: cleared, then the target) and a repeated select of the same item (none).
TEST_F(VellupInputTest, SelectionChangesAreReportedOnce) {
  TVellup* v = NewVellup(40, vlqDropDownList, {"Athens", "Berlin", "Oslo", "Paris"});
  v->GetListBox()->OnChange = TNotifyEvent(&rec_, &Recorder::Changed);
  ShowWithFirstFocused();
  driver_->Key(VK_TAB);  // opens (DropOnGetFocus) and selects item 0 (empty text)
  ASSERT_TRUE(v->IsOpen());
  EXPECT_EQ(rec_.changes, (std::vector<int>{0}));
  rec_.changes.clear();
  driver_->Key(VK_DOWN);
  driver_->Key(VK_DOWN);
  EXPECT_EQ(rec_.changes, (std::vector<int>{1, 2}));
  EXPECT_EQ(v->GetListBox()->GetLastItemIndex(), 2);
  driver_->Key(VK_ESCAPE);
  ASSERT_FALSE(v->IsOpen());
  rec_.changes.clear();
  driver_->Key(VK_DOWN);  // closed: the selection is cleared, then item 3 selected
  EXPECT_EQ(rec_.changes, (std::vector<int>{-1, 3}));
  EXPECT_EQ(v->GetText(), "Paris");
  rec_.changes.clear();
  v->SetItemIndex(3);
  SendMessage(v->GetListBox()->GetHandle(), LB_SETCURSEL, 3, 0);
  EXPECT_TRUE(rec_.changes.empty());
}

// A right-button press on the open list selects the item under the pointer (reported once)
// and the edit box's popup menu opens over the list: on Form2 the menu's items follow the
// selection.
TEST_F(VellupInputTest, RightButtonSelectsAndShowsTheEditsMenu) {
  TForm1::RegisterFormClasses();
  auto* f = new TForm2(Application);
  f->Show();
  TVellup* v = f->Vellup1;
  v->GetListBox()->OnChange = TNotifyEvent(&rec_, &Recorder::Changed);
  v->SetItemIndex(-1);
  v->SetText("");
  v->Popup();
  driver_->RunUntilIdle();
  TVellupLB* list = v->GetListBox();
  ASSERT_TRUE(list->GetVisible());
  list->SetItemIndex(-1);
  rec_.changes.clear();
  int h = list->GetItemHeight();
  driver_->Click(list->GetHandle(), 10, 2 * h + h / 2, VK_RBUTTON);
  EXPECT_EQ(v->GetItemIndex(), 2);
  EXPECT_EQ(rec_.changes, (std::vector<int>{2}));
  EXPECT_NE(ActiveMenuWindow(), nullptr) << "the edit's popup menu did not open over the list";
  EXPECT_TRUE(f->MenuInsert->GetEnabled());
  EXPECT_TRUE(f->MenuDelete->GetEnabled());
  CloseMenus();
  EXPECT_TRUE(v->Focused());  // the list never keeps the focus
}

// The item list: while updating, the list window is not redrawn and its count follows once at
// the end; Move sets no count (its change event is off) and repaints the list.
TEST_F(VellupInputTest, ItemListUpdateAndMove) {
  TVellup* v = NewVellup(40, vlqDropDown, {"a", "b", "c"});
  v->SetDropDownOn({});
  ShowWithFirstFocused();
  v->Popup();
  driver_->RunUntilIdle();
  HWND lb = v->GetListBox()->GetHandle();
  ASSERT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 3);
  driver_->Log(lb);
  TStrings* items = v->GetItems();
  items->BeginUpdate();
  for (int i = 0; i < 20; ++i) items->Add("x" + std::to_string(i));
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 3);  // not yet
  items->EndUpdate();
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 23);
  std::vector<std::string> names = driver_->MessageNames(lb);
  auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  ASSERT_LT(at("WM_SETREDRAW"), static_cast<long>(names.size()));
  const char* setCount = "0x01A7";  // LB_SETCOUNT
  EXPECT_EQ(std::count(names.begin(), names.end(), setCount), 1) << driver_->MessageTrace(lb);
  EXPECT_LT(at("WM_SETREDRAW"), at(setCount));
  driver_->ClearLog();
  items->Move(0, 2);
  EXPECT_EQ(items->Get(2), "a");
  EXPECT_EQ(items->Get(0), "b");
  driver_->RunUntilIdle();
  names = driver_->MessageNames(lb);
  EXPECT_EQ(std::count(names.begin(), names.end(), setCount), 0) << driver_->MessageTrace(lb);
  EXPECT_GT(std::count(names.begin(), names.end(), "WM_PAINT"), 0) << driver_->MessageTrace(lb);
  EXPECT_EQ(v->GetListBox()->GetItemText(2), "a");
  driver_->StopLog(lb);
}

}  // namespace

namespace {

// Changing the selection look of an open list makes its window anew; the selection, the top
// item and the count survive.
TEST_F(VellupInputTest, SelectionLookChangeKeepsTheList) {
  TVellup* v = NewVellup(40, vlqDropDown, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  v->SetDropDownOn({});
  v->GetList()->SetItemHeight(16);
  v->GetList()->SetHeight(70);
  ShowWithFirstFocused();
  v->Popup();
  v->SetItemIndex(6);
  v->GetListBox()->SetTopIndex(5);
  driver_->RunUntilIdle();
  HWND before = v->GetListBox()->GetHandle();
  v->GetList()->SetSel3D(false);
  driver_->RunUntilIdle();
  TVellupLB* list = v->GetListBox();
  EXPECT_NE(list->GetHandle(), before);
  EXPECT_EQ(SendMessage(list->GetHandle(), LB_GETCOUNT, 0, 0), 10);
  EXPECT_EQ(v->GetItemIndex(), 6);
  EXPECT_EQ(list->GetTopIndex(), 5);
  EXPECT_TRUE(IsWindowVisible(list->GetHandle()));
}

}  // namespace

namespace {

// Enter or a click in the open list, by the list's DoOnReturnKey or DoOnClick: take the value
// (the list stays open), take it and close, or take it and go on to the next control (which
// wraps to the plain edit); OnListClick fires for each click.
TEST_F(VellupInputTest, EnterAndClickInTheOpenListByTheirThreeActions) {
  struct Case {
    TVellupDoOn action;
    bool stillOpen;
    bool movedOn;
  };
  const Case cases[] = {{TVellupDoOn::doTakeValue, true, false},
                        {TVellupDoOn::doShutup, false, false},
                        {TVellupDoOn::doGoAway, false, true}};
  TVellup* v = NewVellup(40, vlqDropDown, {"Athens", "Berlin", "Oslo"});
  v->SetDropDownOn({DropOnAltArrowKey});
  int clicks = 0;
  struct Counter : TObject {
    int* n;
    void Click(TObject*) { ++*n; }
  } counter;
  counter.n = &clicks;
  v->OnListClick = TNotifyEvent(&counter, &Counter::Click);
  ShowWithFirstFocused();
  for (bool byClick : {false, true}) {
    for (const Case& c : cases) {
      const std::string what = std::string(byClick ? "click " : "Enter ") + std::to_string(static_cast<int>(c.action));
      v->SetFocus();
      v->SetText("");
      v->SetItemIndex(-1);
      v->GetList()->SetDoOnReturnKey(c.action);
      v->GetList()->SetDoOnClick(c.action);
      driver_->Key(VK_DOWN, win::ksAlt);
      ASSERT_TRUE(v->IsOpen()) << what;
      if (byClick) {
        TVellupLB* list = v->GetListBox();
        driver_->Click(list->GetHandle(), 10, list->ItemRect(2).top + 2);
      } else {
        driver_->Key(VK_DOWN);  // the key goes to the list and the free style takes the item
        EXPECT_EQ(v->GetText(), "Berlin") << what;
        driver_->Key(VK_DOWN);
        driver_->Key(VK_RETURN);
      }
      EXPECT_EQ(v->GetText(), "Oslo") << what;
      EXPECT_EQ(v->IsOpen(), c.stillOpen) << what;
      EXPECT_EQ(first_->Focused(), c.movedOn) << what;
      if (v->IsOpen()) driver_->Key(VK_ESCAPE);
      EXPECT_FALSE(v->IsOpen()) << what;
    }
  }
  EXPECT_EQ(clicks, 3);
}

}  // namespace

namespace {

// On a form with a default and a cancel button, Enter and Escape go to the drop-down edit box
// first: with its list open they act on the list (Enter takes the item and moves on, Escape
// closes the list) and the buttons stay untouched; with the list closed the box hands them to
// the form, whose default or cancel button then acts.
TEST_F(VellupInputTest, EnterAndEscapeReachTheBoxBeforeTheFormsButtons) {
  struct Case {
    const char* name;
    TVellupStyle style;
    bool open;
    Word key;
    TModalResult formResult;
    bool stillOpen;
  };
  const Case cases[] = {
      {"list style, open, Enter takes the item", vlqDropDownList, true, VK_RETURN, mrNone, false},
      {"free style, open, Enter takes the item", vlqDropDown, true, VK_RETURN, mrNone, false},
      {"list style, open, Escape closes the list", vlqDropDownList, true, VK_ESCAPE, mrNone, false},
      {"free style, open, Escape closes the list", vlqDropDown, true, VK_ESCAPE, mrNone, false},
      {"list style, closed, Enter is the form's", vlqDropDownList, false, VK_RETURN, mrOk, false},
      {"free style, closed, Enter is the form's", vlqDropDown, false, VK_RETURN, mrOk, false},
      {"list style, closed, Escape is the form's", vlqDropDownList, false, VK_ESCAPE, mrCancel, false},
      {"free style, closed, Escape is the form's", vlqDropDown, false, VK_ESCAPE, mrCancel, false},
  };
  auto* ok = new TButton(form_);
  ok->SetParent(form_);
  ok->SetBounds(10, 250, 80, 26);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = new TButton(form_);
  cancel->SetParent(form_);
  cancel->SetBounds(100, 250, 80, 26);
  cancel->SetCaption("Cancel");
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  TVellup* v = NewVellup(40, vlqDropDownList, {"Athens", "Berlin", "Brussels"});
  v->SetDropDownOn(TVyxEditAlignDropDownOn{DropOnAltArrowKey});
  ShowWithFirstFocused();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v->SetStyle(c.style);
    v->SetText("");
    form_->SetModalResult(mrNone);
    v->SetFocus();
    driver_->RunUntilIdle();
    if (c.open) {
      driver_->Key(VK_DOWN, win::ksAlt);
      ASSERT_TRUE(v->IsOpen());
      driver_->Key(VK_DOWN);
    }
    driver_->Key(c.key);
    EXPECT_EQ(form_->GetModalResult(), c.formResult);
    EXPECT_EQ(v->IsOpen(), c.stillOpen);
    if (c.open && c.key == VK_RETURN) {
      EXPECT_FALSE(v->GetText().empty());  // the item was taken
      EXPECT_TRUE(ok->Focused() || cancel->Focused() || first_->Focused());  // and the focus moved on
    }
  }
}

}  // namespace
