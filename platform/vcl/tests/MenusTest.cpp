// Menus: the item tree, a form's menu bar opened by mouse and by Alt+mnemonic, keyboard
// shortcuts dispatched by the form, popup menus shown on a right click and from code, and
// menu windows that never take activation.
#include "StdTestSupport.h"
#include "TestControls.h"

#include <classes/Idents.h>
#include <gdi/Surface.h>
#include <vcl/Dialogs.h>
#include <vcl/ListBox.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/Window.h>

#include <cstdlib>
#include <functional>

namespace {

class TMenuLog : public TObject {
public:
  std::vector<std::string> log;
  void Click(TObject* sender) { log.push_back(static_cast<TMenuItem*>(sender)->GetCaption()); }
  void Popped(TObject*) { log.push_back("popup"); }
};

TMenuItem* NewItem(TComponent* owner, const std::string& caption, TMenuLog* log, TShortCut sc = 0) {
  auto* item = new TMenuItem(owner);
  item->SetCaption(caption);
  item->SetShortCut(sc);
  if (log) item->OnClick = {log, &TMenuLog::Click};
  return item;
}

class MenusTest : public StdTest {
protected:
  TMenuLog log_;
  TMainMenu* menu_ = nullptr;
  TMenuItem *file_ = nullptr, *recent_ = nullptr, *edit_ = nullptr;

  // &File: &New Ctrl+N, &Open..., -, &Recent > (First, Second), E&xit; &Edit: &Undo Ctrl+Z
  TForm* FormWithMenu(TForm* form = nullptr) {
    if (!form) form = NewForm();
    menu_ = new TMainMenu(form);
    file_ = NewItem(form, "&File", nullptr);
    file_->Add(NewItem(form, "&New", &log_, ShortCut('N', {ssCtrl})));
    file_->Add(NewItem(form, "&Open...", &log_));
    file_->Add(NewItem(form, "-", nullptr));
    recent_ = NewItem(form, "&Recent", nullptr);
    recent_->Add(NewItem(form, "First", &log_));
    recent_->Add(NewItem(form, "Second", &log_));
    file_->Add(recent_);
    file_->Add(NewItem(form, "E&xit", &log_));
    edit_ = NewItem(form, "&Edit", nullptr);
    edit_->Add(NewItem(form, "&Undo", &log_, ShortCut('Z', {ssCtrl})));
    menu_->GetItems()->Add(file_);
    menu_->GetItems()->Add(edit_);
    form->SetMenu(menu_);
    return form;
  }
  // The screen point of the middle of a bar item.
  POINT BarPoint(TForm* form, int index) {
    RECT wr;
    GetWindowRect(form->GetHandle(), &wr);
    TRect r = menu_->GetItemRect(index);
    return POINT{wr.left + (r.left + r.right) / 2, wr.top + (r.top + r.bottom) / 2};
  }
  // The screen point of row `row` of the open menu window (20-pixel rows, separators 8).
  POINT RowPoint(HWND menuWindow, int top) {
    RECT wr;
    GetWindowRect(menuWindow, &wr);
    return POINT{wr.left + 30, wr.top + 2 + top};
  }
};

TEST_F(MenusTest, ItemTree) {
  TForm* form = NewForm();
  auto* menu = new TPopupMenu(form);
  TMenuItem* root = menu->GetItems();
  TMenuItem* a = NewItem(form, "&Alpha", nullptr);
  TMenuItem* b = NewItem(form, "B&eta", nullptr, ShortCut(VK_F5, {}));
  TMenuItem* c = NewItem(form, "Gamma", nullptr);
  root->Add(a);
  root->Add(c);
  root->Insert(1, b);
  EXPECT_EQ(root->GetCount(), 3);
  EXPECT_EQ(root->IndexOf(b), 1);
  EXPECT_EQ(root->GetItems(2), c);
  EXPECT_EQ(root->Find("beta"), b);
  EXPECT_EQ(root->Find("Delta"), nullptr);
  EXPECT_EQ(menu->FindItem(b->GetCommand(), fkCommand), b);
  EXPECT_EQ(menu->FindItem(std::uintptr_t(c->GetHandle()), fkHandle), c);
  EXPECT_EQ(menu->FindItem(ShortCut(VK_F5, {}), fkShortCut), b);
  EXPECT_NE(a->GetCommand(), b->GetCommand());
  EXPECT_EQ(b->GetMenu(), menu);
  EXPECT_THROW(root->Add(a), EMenuError);
  EXPECT_THROW(root->GetItems(3), EMenuError);
  EXPECT_THROW(a->Add(a), EMenuError);

  // Radio items of one group check one at a time; another group is left alone.
  for (TMenuItem* i : {a, b, c}) i->SetRadioItem(true);
  c->SetGroupIndex(2);
  c->SetChecked(true);
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->GetChecked());
  EXPECT_TRUE(b->GetChecked());
  EXPECT_TRUE(c->GetChecked());

  root->Remove(b);
  EXPECT_EQ(root->GetCount(), 2);
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(b->GetMenu(), nullptr);
  delete b;
  root->Delete(0);
  EXPECT_EQ(root->GetItems(0), c);
  delete a;
  root->Clear();
  EXPECT_EQ(root->GetCount(), 0);

  // Shortcut codes: the key in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000.
  EXPECT_EQ(ShortCut('S', {ssCtrl}), 0x4053);
  EXPECT_EQ(ShortCut(VK_DELETE, {ssShift, ssAlt}), 0xA000 | VK_DELETE);
  EXPECT_EQ(ShortCutToText(ShortCut('S', {ssCtrl})), "Ctrl+S");
  Word key;
  TShiftState shift;
  ShortCutToKey(0x6041, key, shift);
  EXPECT_EQ(key, 'A');
  EXPECT_EQ(shift, (TShiftState{ssShift, ssCtrl}));
}

TEST_F(MenusTest, MenuBarByMouse) {
  TForm* plain = NewForm();
  plain->Show();
  int plainClientHeight = plain->GetClientHeight();
  TForm* form = FormWithMenu();
  form->Show();
  // The bar takes room from the client area, not from the client coordinates.
  EXPECT_EQ(form->GetClientHeight(), plainClientHeight - menu_->GetBarHeight());
  EXPECT_GT(menu_->GetBarHeight(), 0);
  HWND active = GetActiveWindow();
  EXPECT_EQ(active, form->GetHandle());

  POINT p = BarPoint(form, 0);
  D().Click(p.x, p.y);
  HWND drop = ActiveMenuWindow();
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(GetClassName(drop), "TMenuWindow");
  EXPECT_EQ(GetActiveWindow(), active);
  EXPECT_TRUE(GetWindowLong(drop, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  RECT dr;
  GetWindowRect(drop, &dr);
  RECT fr;
  GetWindowRect(form->GetHandle(), &fr);
  EXPECT_EQ(dr.top, fr.top + menu_->GetItemRect(0).bottom);   // right below the bar item
  EXPECT_EQ(dr.left, fr.left + menu_->GetItemRect(0).left);

  // Over "Recent" (after New, Open and the separator) the submenu opens; its second item
  // is chosen.
  POINT recent = RowPoint(drop, 20 + 20 + 8 + 10);
  D().MoveTo(recent.x, recent.y);
  HWND sub = ActiveMenuWindow();
  ASSERT_NE(sub, drop);
  POINT second = RowPoint(sub, 20 + 10);
  D().MoveTo(second.x, recent.y);
  D().MoveTo(second.x, second.y);
  D().Click(second.x, second.y);
  EXPECT_EQ(ActiveMenuWindow(), nullptr);
  ASSERT_EQ(log_.log.size(), 1u);
  EXPECT_EQ(log_.log[0], "Second");
  EXPECT_EQ(GetActiveWindow(), active);

  // A click outside closes the menu without a choice.
  D().Click(p.x, p.y);
  ASSERT_NE(ActiveMenuWindow(), nullptr);
  D().Click(p.x + 150, p.y + 150);
  EXPECT_EQ(ActiveMenuWindow(), nullptr);
  EXPECT_EQ(log_.log.size(), 1u);

  // A disabled item does nothing; "Open..." does.
  file_->GetItems(0)->SetEnabled(false);
  D().Click(p.x, p.y);
  drop = ActiveMenuWindow();
  ASSERT_NE(drop, nullptr);
  POINT row = RowPoint(drop, 10);
  D().Click(row.x, row.y);
  EXPECT_EQ(log_.log.size(), 1u);
  row = RowPoint(drop, 30);
  D().Click(row.x, row.y);
  EXPECT_EQ(log_.log.back(), "&Open...");
  EXPECT_EQ(ActiveMenuWindow(), nullptr);
}

TEST_F(MenusTest, MenuBarByKeysAndShortCuts) {
  TForm* form = FormWithMenu();
  auto* lb = Add<TListBox>(form, 10, 10);
  lb->GetItems()->Add("x");
  form->Show();
  lb->SetFocus();

  // Ctrl+N is the shortcut of File > New, taken before the list box sees the key.
  D().Key('N', win::ksCtrl);
  ASSERT_EQ(log_.log.size(), 1u);
  EXPECT_EQ(log_.log[0], "&New");
  // A shortcut of a disabled item (or one in a disabled submenu) does nothing.
  edit_->SetEnabled(false);
  D().Key('Z', win::ksCtrl);
  EXPECT_EQ(log_.log.size(), 1u);
  edit_->SetEnabled(true);
  D().Key('Z', win::ksCtrl);
  EXPECT_EQ(log_.log.back(), "&Undo");

  // Alt+F opens File with its first item hot; Down skips the separator; Right opens Recent.
  D().Key('F', win::ksAlt);
  ASSERT_NE(ActiveMenuWindow(), nullptr);
  D().Key(VK_DOWN);     // Open...
  D().Key(VK_DOWN);     // Recent
  D().Key(VK_RIGHT);
  HWND sub = ActiveMenuWindow();
  ASSERT_NE(sub, nullptr);
  D().Key(VK_RETURN);   // First
  EXPECT_EQ(ActiveMenuWindow(), nullptr);
  EXPECT_EQ(log_.log.back(), "First");
  EXPECT_TRUE(lb->Focused());

  // Escape closes a level at a time; a mnemonic chooses in the open level.
  D().Key('F', win::ksAlt);
  D().Key(VK_ESCAPE);
  EXPECT_EQ(ActiveMenuWindow(), nullptr);
  D().Key('F', win::ksAlt);
  D().Key('X');
  EXPECT_EQ(log_.log.back(), "E&xit");
  EXPECT_EQ(ActiveMenuWindow(), nullptr);
  // Keys reach the list box again.
  D().Key(VK_DOWN);
  EXPECT_EQ(lb->GetItemIndex(), 0);

  // A control's own accelerator goes before the bar's mnemonic.
  auto* button = Add<TButton>(form, 200, 10);
  button->SetCaption("&Fetch");
  TStdCounter clicks;
  button->OnClick = {&clicks, &TStdCounter::Notify};
  D().Key('F', win::ksAlt);
  EXPECT_EQ(clicks.count, 1);
  EXPECT_EQ(ActiveMenuWindow(), nullptr);
  D().Key('E', win::ksAlt);
  EXPECT_NE(ActiveMenuWindow(), nullptr);
  CloseMenus();
}

// A form without a menu of its own (a tool window) passes keys on to the main form's menu: its
// shortcuts run, and Alt with a bar item's letter opens the item on the main form, which
// becomes the active window; while the main form is disabled (a modal window), nothing passes.
TEST_F(MenusTest, AFormWithoutAMenuPassesShortCutsAndAltLettersToTheMainForm) {
  RegisterClasses({TTestBox::StaticClass(), TTestPanel::StaticClass(), TTestButton::StaticClass(),
                   TTestSwatch::StaticClass()});
  TTestForm1* main = nullptr;  // the first form made through the application: the main form
  Application->CreateForm(&main);
  ASSERT_EQ(Application->GetMainForm(), main);
  FormWithMenu(main);
  main->Show();
  TForm* tool = NewForm(200, 150);
  tool->SetLeft(500);
  auto* edit = Add<TEdit>(tool, 10, 10);
  tool->Show();
  edit->SetFocus();
  D().RunUntilIdle();
  ASSERT_EQ(GetActiveWindow(), tool->GetHandle());

  D().Key('N', win::ksCtrl);
  EXPECT_EQ(log_.log, (std::vector<std::string>{"&New"}));
  D().Key('F', win::ksAlt);
  EXPECT_NE(ActiveMenuWindow(), nullptr) << "Alt+F opened no menu";
  EXPECT_EQ(GetActiveWindow(), main->GetHandle());
  CloseMenus();

  // The main form disabled: the keys stay with the tool window.
  tool->SetFocus();
  edit->SetFocus();
  EnableWindow(main->GetHandle(), false);
  D().Key('N', win::ksCtrl);
  D().Key('F', win::ksAlt);
  EXPECT_EQ(log_.log.size(), 1u);
  EXPECT_EQ(ActiveMenuWindow(), nullptr);
  EnableWindow(main->GetHandle(), true);
}

// F1 on a highlighted menu item asks for the item's help context: WM_HELP for a menu item goes
// to the form, which asks the application's help for it; the menu stays open.
TEST_F(MenusTest, F1OnAMenuItemAsksForItsHelpContext) {
  TForm* form = FormWithMenu();
  form->Show();
  file_->GetItems(1)->SetHelpContext(321);  // &Open...
  const std::string helpFile = Application->GetHelpFile();
  Application->SetHelpFile("menus.hlp");
  HelpRequests().clear();
  D().Key('F', win::ksAlt);
  D().Key(VK_DOWN);  // Open...
  D().Key(VK_F1);
  ASSERT_EQ(HelpRequests().size(), 1u);
  EXPECT_EQ(HelpRequests().back().Command, UINT(HELP_CONTEXT));
  EXPECT_EQ(HelpRequests().back().Data, 321u);
  EXPECT_NE(ActiveMenuWindow(), nullptr);
  D().Key(VK_UP);  // New: no help context, no request
  D().Key(VK_F1);
  EXPECT_EQ(HelpRequests().size(), 1u);
  CloseMenus();
  EXPECT_EQ(log_.log.size(), 0u);
  Application->SetHelpFile(helpFile);
}

// Keys whose codes are lower-case letters (VK_F4 is 's', VK_NUMPAD5 'e') are no mnemonics:
// with a "&Search" item on the bar, Alt+F4 still closes the form and Alt+Numpad5 opens nothing.
TEST_F(MenusTest, AltWithAFunctionKeyIsNoMnemonic) {
  TForm* form = FormWithMenu();
  menu_->GetItems()->Add(NewItem(form, "&Search", nullptr));
  menu_->GetItems()->GetItems(2)->Add(NewItem(form, "&Find", &log_));
  form->Show();
  D().Key(VK_NUMPAD5, win::ksAlt);
  EXPECT_EQ(ActiveMenuWindow(), nullptr);
  D().Key(VK_F4, win::ksAlt);
  EXPECT_EQ(ActiveMenuWindow(), nullptr);
  EXPECT_FALSE(form->GetVisible()) << "Alt+F4 closes the form";
  CloseMenus();
}

// A message box opened from a menu item, by the mouse or by the keys, has the keyboard: its
// button has the focus, and Enter or Escape closes it; the form behind gets no key.
TEST_F(MenusTest, MessageBoxOpenedFromAMenuTakesTheKeyboard) {
  struct TAbout : TObject {
    int result = -1;
    HWND box = nullptr;
    std::string focused;
    void Click(TObject*) { result = MessageDlg("About this program", mtInformation, TMsgDlgButtons{mbOK}, 0); }
  } about;
  struct Case {
    const char* name;
    bool byMouse;
    int key;
  };
  const Case cases[] = {{"mouse, Enter", true, VK_RETURN}, {"mouse, Escape", true, VK_ESCAPE},
                        {"Alt+H A, Enter", false, VK_RETURN}, {"Alt+H A, Escape", false, VK_ESCAPE}};
  TForm* form = FormWithMenu();
  auto* memo = Add<TMemo>(form, 10, 10, 200, 100);
  TMenuItem* help = NewItem(form, "&Help", nullptr);
  TMenuItem* item = NewItem(form, "&About...", nullptr);
  item->OnClick = {&about, &TAbout::Click};
  help->Add(item);
  menu_->GetItems()->Add(help);
  form->Show();
  memo->SetFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    about = {};
    WhenIdle([&] {
      TWinControl* focused = FindControl(GetFocus());
      about.focused = focused ? focused->GetName() : "nothing";
      about.box = GetActiveWindow();
      D().Key(c.key);
    });
    if (c.byMouse) {
      POINT bar = BarPoint(form, 2);
      D().Click(bar.x, bar.y);
      HWND drop = ActiveMenuWindow();
      ASSERT_NE(drop, nullptr);
      POINT row = RowPoint(drop, 10);
      D().Click(row.x, row.y);
    } else {
      D().Key('H', win::ksAlt);
      D().Key('A');
    }
    D().RunUntilIdle();
    EXPECT_EQ(about.result, mrOk);
    ASSERT_NE(about.box, form->GetHandle());
    EXPECT_EQ(about.focused, "OK");
    EXPECT_EQ(memo->GetText(), "");
    EXPECT_TRUE(memo->Focused());
  }
}

// Alt pressed and released alone, or F10, highlights the first item of the bar without
// opening it; Left and Right move the highlight, Enter (or Down) opens the item, Escape leaves
// the menu mode, and the keys of the mode never reach the form.
TEST_F(MenusTest, AltAloneAndF10EnterMenuMode) {
  TForm* form = FormWithMenu();
  auto* memo = Add<TMemo>(form, 10, 10, 200, 100);
  form->Show();
  memo->SetFocus();
  RECT fr;
  GetWindowRect(form->GetHandle(), &fr);
  auto highlighted = [&](int index) {
    TRect r = menu_->GetItemRect(index);
    return D().ScreenPixel(fr.left + r.left + 2, BarPoint(form, index).y) == ColorToRGB(clHighlight);
  };
  struct Case {
    const char* name;
    std::function<void()> enter;
  };
  const Case cases[] = {{"Alt", [&] { D().Key(VK_MENU); }}, {"F10", [&] { D().Key(VK_F10); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.enter();
    D().RunUntilIdle();
    EXPECT_TRUE(highlighted(0));
    EXPECT_EQ(ActiveMenuWindow(), nullptr) << "nothing opens yet";
    D().Key(VK_RIGHT);
    D().RunUntilIdle();
    EXPECT_FALSE(highlighted(0));
    EXPECT_TRUE(highlighted(1));
    D().Key(VK_LEFT);
    D().Key(VK_RETURN);
    HWND drop = ActiveMenuWindow();
    ASSERT_NE(drop, nullptr) << "Enter opens the highlighted item";
    D().Key(VK_ESCAPE);
    D().Key(VK_ESCAPE);
    EXPECT_EQ(ActiveMenuWindow(), nullptr);
    c.enter();
    D().Key(VK_ESCAPE);
    D().RunUntilIdle();
    EXPECT_FALSE(highlighted(0)) << "Escape leaves the menu mode";
    D().Key(VK_RETURN);
    EXPECT_EQ(memo->GetText(), "\r\n") << "after the menu mode the keys go to the form again";
    memo->Clear();
  }
  // Alt with a key between is no menu mode; a click leaves it.
  D().KeyDown(VK_MENU);
  D().KeyDown(VK_SHIFT);
  D().KeyUp(VK_SHIFT);
  D().KeyUp(VK_MENU);
  D().RunUntilIdle();
  EXPECT_FALSE(highlighted(0));
  D().Key(VK_MENU);
  D().RunUntilIdle();
  ASSERT_TRUE(highlighted(0));
  ClickOn(memo);
  D().RunUntilIdle();
  EXPECT_FALSE(highlighted(0));
  D().Key('A');
  EXPECT_EQ(memo->GetText(), "a");
}

// Among many controls on a form (which pass on only what each may act on), a control still
// forgets its popup menu however the menu leaves the form.
TEST_F(MenusTest, AControlForgetsItsPopupMenuHoweverTheMenuLeaves) {
  struct Case {
    const char* how;
    std::function<void(TForm* form, TPopupMenu* menu, TForm* other)> leave;
    bool ownerless;  // left alive without an owner: the test frees it
  };
  const Case cases[] = {
      {"destroyed", [](TForm*, TPopupMenu* menu, TForm*) { delete menu; }, false},
      {"taken out of the form", [](TForm* form, TPopupMenu* menu, TForm*) { form->RemoveComponent(menu); }, true},
      {"moved to another form", [](TForm*, TPopupMenu* menu, TForm* other) { other->InsertComponent(menu); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TForm* form = NewForm();
    TForm* other = NewForm();
    for (int i = 0; i < 300; ++i) Add<TButton>(form, 4 * (i % 50), 4 * (i / 50), 20, 20);
    auto* menu = new TPopupMenu(form);
    auto* button = Add<TButton>(form, 300, 10, 60, 24);
    auto* list = Add<TListBox>(form, 300, 40, 60, 60);
    button->SetPopupMenu(menu);
    list->SetPopupMenu(menu);
    Add<TButton>(form, 300, 110, 60, 24);  // one more after them
    c.leave(form, menu, other);
    EXPECT_EQ(button->GetPopupMenu(), nullptr);
    EXPECT_EQ(list->GetPopupMenu(), nullptr);
    if (c.ownerless) delete menu;
  }
}

TEST_F(MenusTest, PopupMenuOnRightClickAndFromCode) {
  TForm* form = NewForm();
  auto* lb = Add<TListBox>(form, 10, 10, 150, 100);
  auto* pm = new TPopupMenu(form);
  pm->OnPopup = {&log_, &TMenuLog::Popped};
  pm->GetItems()->Add(NewItem(form, "Cu&t", &log_));
  pm->GetItems()->Add(NewItem(form, "&Copy", &log_, ShortCut('C', {ssCtrl})));
  lb->SetPopupMenu(pm);
  form->Show();
  lb->SetFocus();
  HWND active = GetActiveWindow();

  TPoint at = lb->ClientToScreen(TPoint{40, 30});
  D().Click(at.x, at.y, VK_RBUTTON);
  HWND w = ActiveMenuWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(pm->GetPopupComponent(), lb);
  EXPECT_EQ(log_.log, (std::vector<std::string>{"popup"}));
  RECT wr;
  GetWindowRect(w, &wr);
  EXPECT_EQ(wr.left, at.x);
  EXPECT_EQ(wr.top, at.y);
  EXPECT_EQ(GetActiveWindow(), active);
  EXPECT_TRUE(lb->Focused());
  POINT copy = RowPoint(w, 30);
  D().Click(copy.x, copy.y);
  EXPECT_EQ(log_.log.back(), "&Copy");
  EXPECT_EQ(ActiveMenuWindow(), nullptr);

  // From code, at a point; keys choose; the shortcut works through the control's menu.
  pm->Popup(300, 300);
  ASSERT_NE(ActiveMenuWindow(), nullptr);
  D().Key(VK_DOWN);
  D().Key(VK_RETURN);
  EXPECT_EQ(log_.log.back(), "Cu&t");
  D().Key('C', win::ksCtrl);
  EXPECT_EQ(log_.log.back(), "&Copy");
  // Without AutoPopup a right click shows nothing.
  pm->SetAutoPopup(false);
  D().Click(at.x, at.y, VK_RBUTTON);
  EXPECT_EQ(ActiveMenuWindow(), nullptr);
}

// Text after a tab in an item's caption is its shortcut column: the drop-down shows
// "Add country\tCtrl+A" exactly as the item "Add country" with the shortcut Ctrl+A.
TEST_F(MenusTest, TextAfterATabInACaptionIsTheShortCutColumn) {
  TForm* form = FormWithMenu();
  TMenuItem* add = file_->GetItems(0);
  form->Show();
  auto dropDown = [&] {
    D().Key('F', win::ksAlt);
    HWND drop = ActiveMenuWindow();
    D().RunUntilIdle();
    auto shot = drop ? D().CaptureWindow(drop) : nullptr;
    CloseMenus();
    D().RunUntilIdle();
    return shot;
  };
  add->SetCaption("Add country");
  add->SetShortCut(ShortCut('A', {ssCtrl}));
  auto withShortCut = dropDown();
  add->SetCaption("Add country\tCtrl+A");
  add->SetShortCut(0);
  auto withTab = dropDown();
  ASSERT_TRUE(withShortCut && withTab);
  ASSERT_EQ(withTab->Width(), withShortCut->Width());
  ASSERT_EQ(withTab->Height(), withShortCut->Height());
  int differ = 0;
  for (int y = 0; y < withTab->Height(); ++y)
    for (int x = 0; x < withTab->Width(); ++x) differ += withTab->GetValue(x, y) != withShortCut->GetValue(x, y);
  EXPECT_EQ(differ, 0);
}

TEST_F(MenusTest, WhatTheScreenShows) {
  TForm* form = FormWithMenu();
  file_->GetItems(1)->SetChecked(true);
  form->Show();
  D().Key('F', win::ksAlt);
  HWND drop = ActiveMenuWindow();
  ASSERT_NE(drop, nullptr);
  D().RunUntilIdle();
  if (const char* keep = std::getenv("MENUS_TEST_SCREENSHOT")) D().SaveScreenPng(keep);
  RECT wr;
  GetWindowRect(drop, &wr);
  // The hot first item is highlighted; the open bar item too; the menu's face elsewhere.
  EXPECT_EQ(D().ScreenPixel(wr.right - 6, wr.top + 2 + 10), ColorToRGB(clHighlight));
  EXPECT_EQ(D().ScreenPixel(wr.right - 6, wr.top + 2 + 30), ColorToRGB(clMenu));
  POINT bar = BarPoint(form, 0);
  TRect r0 = menu_->GetItemRect(0);
  RECT fr;
  GetWindowRect(form->GetHandle(), &fr);
  EXPECT_EQ(D().ScreenPixel(fr.left + r0.left + 2, bar.y), ColorToRGB(clHighlight));
  EXPECT_EQ(D().ScreenPixel(fr.left + menu_->GetItemRect(1).left + 2, bar.y), ColorToRGB(clMenu));
  // The check mark of "Open..." is drawn in the menu's text colour.
  bool mark = false;
  for (int x = wr.left + 4; x < wr.left + 20; ++x)
    for (int y = wr.top + 22; y < wr.top + 42; ++y) mark |= D().ScreenPixel(x, y) == ColorToRGB(clMenuText);
  EXPECT_TRUE(mark);
  // The caption of the closed bar item is drawn on the bar's face.
  TRect r1 = menu_->GetItemRect(1);
  int face = 0, text = 0;
  for (int x = fr.left + r1.left; x < fr.left + r1.right; ++x)
    for (int y = fr.top + r1.top; y < fr.top + r1.bottom; ++y) {
      COLORREF px = D().ScreenPixel(x, y);
      face += px == ColorToRGB(clMenu);
      text += px == ColorToRGB(clMenuText);
    }
  EXPECT_GT(text, 10);
  EXPECT_GT(face, text * 3);
  CloseMenus();
}

}  // namespace
