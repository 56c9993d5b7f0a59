// The common controls driven through the test driver as a person uses them: a page control
// turned by clicks and Ctrl+Tab, a status bar and a report-style list view looked at on the
// screen, a tree expanded, collapsed, edited and dragged.
#include "StdTestSupport.h"
#include <testing/TestOutput.h>

#include <gdi/Color.h>
#include <gdi/Graphic.h>
#include <gdi/ImageList.h>
#include <rtl/StringList.h>
#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/Notebook.h>

#include <functional>

namespace {

class ComCtrlsTest : public StdTest {
protected:
  // Saves a window's picture beside the test binary (to be looked at) and returns its path.
  std::string Shot(HWND window, const std::string& name) {
    const std::string path = testing_support::TestOutputPath("comctrls-" + name + ".png");
    D().SaveWindowPng(window, path);
    return path;
  }
};

bool Near(COLORREF a, TColor b) {
  const COLORREF c = ColorToRGB(b);
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(a & 0xFF, c & 0xFF) < 24 && d((a >> 8) & 0xFF, (c >> 8) & 0xFF) < 24 && d((a >> 16) & 0xFF, (c >> 16) & 0xFF) < 24;
}

class TEventLog : public TObject {
public:
  std::vector<std::string> log;
  bool allow = true;
  void Changing(TObject*, bool& allowChange) {
    log.push_back("changing");
    allowChange = allow;
  }
  void Changed(TObject*) { log.push_back("change"); }
};

TEST_F(ComCtrlsTest, PageControlTurnsPagesByClickAndCtrlTab) {
  TForm* form = NewForm(400, 300);
  auto* pc = Add<TPageControl>(form, 10, 10, 370, 240);
  TTabSheet* sheets[3];
  const char* names[3] = {"General", "Details", "Notes"};
  TEdit* edits[3];
  for (int i = 0; i < 3; ++i) {
    sheets[i] = new TTabSheet(form);
    sheets[i]->SetPageControl(pc);
    sheets[i]->SetCaption(names[i]);
    edits[i] = Add<TEdit>(sheets[i], 10, 10 + 30 * i, 150);
  }
  TEventLog events;
  pc->OnChanging = {&events, &TEventLog::Changing};
  pc->OnChange = {&events, &TEventLog::Changed};
  form->Show();
  EXPECT_EQ(pc->GetPageCount(), 3);
  EXPECT_EQ(pc->GetActivePage(), sheets[0]);
  EXPECT_TRUE(sheets[0]->GetVisible());
  EXPECT_FALSE(sheets[1]->GetVisible());
  // The sheet fills the area below the tabs.
  const TRect display = pc->GetDisplayRect();
  EXPECT_EQ(sheets[0]->GetBoundsRect().top, display.top);
  EXPECT_EQ(sheets[0]->GetWidth(), display.right - display.left);

  // A click on the third tab.
  const TRect tab3 = pc->TabRect(2);
  ClickOn(pc, (tab3.left + tab3.right) / 2, (tab3.top + tab3.bottom) / 2);
  EXPECT_EQ(pc->GetActivePage(), sheets[2]);
  EXPECT_EQ(pc->GetTabIndex(), 2);
  EXPECT_TRUE(sheets[2]->GetVisible());
  EXPECT_FALSE(sheets[0]->GetVisible());
  EXPECT_EQ(events.log, (std::vector<std::string>{"changing", "change"}));
  Shot(form->GetHandle(), "pages");
  // The active tab is drawn in the face colour, raised above the row.
  EXPECT_TRUE(Near(D().ClientPixel(pc->GetHandle(), (tab3.left + tab3.right) / 2, tab3.top - 1), clBtnFace));

  // Ctrl+Tab from an edit on the page goes on to the next page (wrapping), Ctrl+Shift+Tab back.
  edits[2]->SetFocus();
  D().Key(VK_TAB, win::ksCtrl);
  EXPECT_EQ(pc->GetActivePage(), sheets[0]);
  // The focus left the page that went away.
  EXPECT_FALSE(edits[2]->Focused());
  D().Key(VK_TAB, win::ksCtrl | win::ksShift);
  EXPECT_EQ(pc->GetActivePage(), sheets[2]);
  // A plain Tab still moves the focus, not the page.
  edits[2]->SetFocus();
  D().Key(VK_TAB);
  EXPECT_EQ(pc->GetActivePage(), sheets[2]);

  // OnChanging may refuse; setting ActivePage in code fires nothing.
  events.log.clear();
  events.allow = false;
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->GetActivePage(), sheets[2]);
  EXPECT_EQ(events.log, (std::vector<std::string>{"changing"}));
  events.allow = true;
  events.log.clear();
  pc->SetActivePage(sheets[1]);
  EXPECT_TRUE(events.log.empty());

  // A hidden tab is skipped by the keyboard and does not count in TabIndex.
  sheets[0]->SetTabVisible(false);
  EXPECT_EQ(pc->GetTabIndex(), 0);
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->GetActivePage(), sheets[2]);
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->GetActivePage(), sheets[1]);
  // Showing a control on another page brings its page to the front.
  pc->ShowControl(edits[2]);
  EXPECT_EQ(pc->GetActivePage(), sheets[2]);
  // Deleting the active page activates another.
  delete sheets[2];
  EXPECT_EQ(pc->GetPageCount(), 2);
  EXPECT_EQ(pc->GetActivePage(), sheets[1]);
}

// A page control clips its pages: focused (it redraws itself for its focus mark) and then one
// speed button of the page repainted, every button on the page keeps its caption drawn.
TEST_F(ComCtrlsTest, PageControlDoesNotPaintOverTheGraphicControlsOfItsPage) {
  TForm* form = NewForm(400, 300);
  auto* pc = Add<TPageControl>(form, 10, 10, 370, 240);
  auto* sheet = new TTabSheet(form);
  sheet->SetPageControl(pc);
  sheet->SetCaption("Standard");
  std::vector<TSpeedButton*> buttons;
  for (const char* caption : {"A", "B", "C"}) {
    auto* b = new TSpeedButton(form);
    b->SetParent(sheet);
    b->SetBounds(4 + 28 * int(buttons.size()), 4, 28, 28);
    b->SetCaption(caption);
    buttons.push_back(b);
  }
  auto* edit = Add<TEdit>(form, 10, 255, 100);
  form->Show();
  edit->SetFocus();
  D().RunUntilIdle();
  auto captionPixels = [&](TSpeedButton* b) {
    int n = 0;
    for (int y = b->GetTop() + 4; y < b->GetTop() + b->GetHeight() - 4; ++y)
      for (int x = b->GetLeft() + 4; x < b->GetLeft() + b->GetWidth() - 4; ++x)
        n += Near(D().ClientPixel(sheet->GetHandle(), x, y), clBtnText);
    return n;
  };
  for (TSpeedButton* b : buttons) ASSERT_GT(captionPixels(b), 3) << b->GetCaption() << " drawn at first";
  pc->SetFocus();
  buttons[1]->Repaint();
  D().RunUntilIdle();
  Shot(form->GetHandle(), "page-speed-buttons");
  for (TSpeedButton* b : buttons) EXPECT_GT(captionPixels(b), 3) << b->GetCaption() << " blank after the repaint";
}

// The current tab carries the dotted focus mark while the page control has the focus, and
// loses it when the focus moves on to a control of the page (and gets it back with the focus).
TEST_F(ComCtrlsTest, TheFocusMarkOnTheTabFollowsTheFocus) {
  TForm* form = NewForm(400, 300);
  auto* pc = Add<TPageControl>(form, 10, 10, 370, 240);
  auto* sheet = new TTabSheet(form);
  sheet->SetPageControl(pc);
  sheet->SetCaption("General");
  auto* edit = Add<TEdit>(sheet, 10, 10, 150);
  form->Show();
  const TRect tab = pc->TabRect(0);
  // Dark pixels on the row where the mark runs, left of the caption.
  auto markPixels = [&] {
    D().RunUntilIdle();
    int n = 0;
    for (int x = tab.left + 2; x < tab.left + 12; ++x) n += !Near(D().ClientPixel(pc->GetHandle(), x, tab.top + 1), clBtnFace);
    return n;
  };
  edit->SetFocus();
  EXPECT_EQ(markPixels(), 0) << "a mark while the edit has the focus";
  pc->SetFocus();
  EXPECT_GT(markPixels(), 0) << "no mark while the page control has the focus";
  edit->SetFocus();
  EXPECT_EQ(markPixels(), 0) << "the mark stays after the focus moved on";
}

TEST_F(ComCtrlsTest, TabControlKeepsItsIndexWithinTheTabs) {
  TForm* form = NewForm();
  auto* tc = Add<TTabControl>(form, 10, 10, 300, 200);
  tc->GetTabs()->Add("One");
  tc->GetTabs()->Add("Two");
  tc->GetTabs()->Add("Three");
  TEventLog events;
  tc->OnChange = {&events, &TEventLog::Changed};
  form->Show();
  EXPECT_EQ(tc->GetTabIndex(), 0);
  TRect r = tc->TabRect(1);
  ClickOn(tc, r.left + 4, r.top + 4);
  EXPECT_EQ(tc->GetTabIndex(), 1);
  D().Key(VK_RIGHT);
  EXPECT_EQ(tc->GetTabIndex(), 2);
  EXPECT_EQ(events.log.size(), 2u);
  tc->GetTabs()->Delete(2);
  EXPECT_EQ(tc->GetTabIndex(), 1);
  tc->SetTabIndex(7);
  EXPECT_EQ(tc->GetTabIndex(), 1);
}

// Tab captions take accelerators as the other controls' captions do: "&Details" is drawn
// "Details" with D underlined and Alt+D selects it; "&&" is one "&".
TEST_F(ComCtrlsTest, TabCaptionsWithAmpersandsAreAcceleratorsInEveryKindOfTabControl) {
  struct Case {
    const char* name;
    std::function<TCustomTabControl*(TForm*, const std::vector<std::string>&)> make;
    std::function<int(TCustomTabControl*)> index;
  };
  const Case cases[] = {
      {"tab control",
       [&](TForm* form, const std::vector<std::string>& captions) {
         auto* tc = Add<TTabControl>(form, 10, 40, 360, 200);
         for (const auto& c : captions) tc->GetTabs()->Add(c);
         return tc;
       },
       [](TCustomTabControl* c) { return static_cast<TTabControl*>(c)->GetTabIndex(); }},
      {"page control",
       [&](TForm* form, const std::vector<std::string>& captions) {
         auto* pc = Add<TPageControl>(form, 10, 40, 360, 200);
         for (const auto& c : captions) {
           auto* sheet = new TTabSheet(form);
           sheet->SetPageControl(pc);
           sheet->SetCaption(c);
         }
         return pc;
       },
       [](TCustomTabControl* c) { return static_cast<TPageControl*>(c)->GetTabIndex(); }},
      {"tabbed notebook",
       [&](TForm* form, const std::vector<std::string>& captions) {
         auto* nb = Add<TTabbedNotebook>(form, 10, 40, 360, 200);
         nb->GetPages()->Clear();
         for (const auto& c : captions) nb->GetPages()->Add(c);
         return nb;
       },
       [](TCustomTabControl* c) { return static_cast<TTabbedNotebook*>(c)->GetPageIndex(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm* form = NewForm(400, 300);
    auto* edit = Add<TEdit>(form, 10, 10, 100);
    TCustomTabControl* tabs = c.make(form, {"&General", "&Details", "Notes && More"});
    form->Show();
    edit->SetFocus();
    ASSERT_EQ(c.index(tabs), 0);
    D().Key('D', win::ksAlt);
    EXPECT_EQ(c.index(tabs), 1);
    D().Key('G', win::ksAlt);
    EXPECT_EQ(c.index(tabs), 0);
    D().Key('N', win::ksAlt);
    EXPECT_EQ(c.index(tabs), 0) << "no accelerator in \"Notes && More\"";
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->GetText(), "");
    // Tabs are as wide as the text shown.
    TCanvas* canvas = form->GetCanvas();
    canvas->GetFont()->Assign(tabs->GetFont());
    EXPECT_EQ(tabs->TabRect(1).right - tabs->TabRect(1).left, canvas->TextWidth("Details") + 12);
    EXPECT_EQ(tabs->TabRect(2).right - tabs->TabRect(2).left, canvas->TextWidth("Notes & More") + 12);
    Shot(form->GetHandle(), std::string("accel-") + c.name);
    delete form;
  }
}

// A button's accelerator works where the button sits on a page of a notebook or page control:
// Alt+W clicks the "&What" button on the page shown, and never the "&Wait" button on a page
// that is hidden; after turning to that page, Alt+W clicks the one shown there instead.
TEST_F(ComCtrlsTest, AltLetterReachesTheButtonsOfTheShownPageOnly) {
  struct Case {
    const char* name;
    // Makes the container with two pages and returns them; `turn` shows the second page.
    std::function<std::pair<TWinControl*, TWinControl*>(TForm*, std::function<void()>& turn)> make;
  };
  const Case cases[] = {
      {"page control",
       [&](TForm* form, std::function<void()>& turn) {
         auto* pc = Add<TPageControl>(form, 10, 40, 360, 200);
         TTabSheet* sheets[2];
         for (int i = 0; i < 2; ++i) {
           sheets[i] = new TTabSheet(form);
           sheets[i]->SetPageControl(pc);
           sheets[i]->SetCaption(i == 0 ? "&Backup" : "&Restore");
         }
         pc->SetActivePage(sheets[0]);
         turn = [pc, sheets] { pc->SetActivePage(sheets[1]); };
         return std::pair<TWinControl*, TWinControl*>{sheets[0], sheets[1]};
       }},
      {"tabbed notebook",
       [&](TForm* form, std::function<void()>& turn) {
         auto* nb = Add<TTabbedNotebook>(form, 10, 40, 360, 200);
         nb->GetPages()->Clear();
         nb->GetPages()->Add("&Backup");
         nb->GetPages()->Add("&Restore");
         nb->SetPageIndex(0);
         turn = [nb] { nb->SetPageIndex(1); };
         return std::pair<TWinControl*, TWinControl*>{nb->GetPage(0), nb->GetPage(1)};
       }},
      {"notebook",
       [&](TForm* form, std::function<void()>& turn) {
         auto* nb = Add<TNotebook>(form, 10, 40, 360, 200);
         nb->GetPages()->Clear();
         nb->GetPages()->Add("Backup");
         nb->GetPages()->Add("Restore");
         nb->SetPageIndex(0);
         turn = [nb] { nb->SetPageIndex(1); };
         return std::pair<TWinControl*, TWinControl*>{nb->GetPage(0), nb->GetPage(1)};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm* form = NewForm(400, 300);
    auto* edit = Add<TEdit>(form, 10, 10, 100);
    std::function<void()> turn;
    auto [shown, hidden] = c.make(form, turn);
    auto* what = Add<TBitBtn>(shown, 10, 10, 160, 30);
    what->SetCaption("&What data to backup");
    auto* wait = Add<TButton>(hidden, 10, 10, 160, 30);
    wait->SetCaption("&Wait");
    TStdCounter whatClicks, waitClicks;
    what->OnClick = {&whatClicks, &TStdCounter::Notify};
    wait->OnClick = {&waitClicks, &TStdCounter::Notify};
    form->Show();
    edit->SetFocus();
    D().Key('W', win::ksAlt);
    EXPECT_EQ(whatClicks.count, 1) << "Alt+W clicks the button on the page shown";
    EXPECT_EQ(waitClicks.count, 0) << "a button on a hidden page takes no accelerator";
    turn();
    edit->SetFocus();
    D().Key('W', win::ksAlt);
    EXPECT_EQ(whatClicks.count, 1) << "the first page is hidden now";
    EXPECT_EQ(waitClicks.count, 1) << "Alt+W clicks the button on the page now shown";
    EXPECT_EQ(edit->GetText(), "");
    delete form;
  }
}

TEST_F(ComCtrlsTest, StatusBarAndReportListViewOnScreen) {
  TForm* form = NewForm(420, 300);
  auto* bar = Add<TStatusBar>(form, 0, 0);
  TStatusPanel* p1 = bar->GetPanels()->Add();
  p1->SetText("Ready");
  p1->SetWidth(120);
  TStatusPanel* p2 = bar->GetPanels()->Add();
  p2->SetText("Line 1");
  p2->SetAlignment(taRightJustify);
  p2->SetWidth(100);
  TStatusPanel* p3 = bar->GetPanels()->Add();
  p3->SetStyle(psOwnerDraw);
  struct Drawer : TObject {
    int calls = 0;
    void Draw(TStatusBar* sb, TStatusPanel*, const TRect& r) {
      ++calls;
      sb->GetCanvas()->GetBrush()->SetColor(clRed);
      sb->GetCanvas()->FillRect(r);
    }
  } drawer;
  bar->OnDrawPanel = {&drawer, &Drawer::Draw};

  auto* lv = Add<TListView>(form, 10, 10, 390, 200);
  lv->SetViewStyle(vsReport);
  const char* heads[3] = {"Name", "Size", "Kind"};
  for (int i = 0; i < 3; ++i) {
    TListColumn* c = lv->GetColumns()->Add();
    c->SetCaption(heads[i]);
    c->SetWidth(120);
  }
  lv->GetColumns()->GetItem(1)->SetAlignment(taRightJustify);
  const char* rows[3][3] = {{"readme.txt", "12", "Text"}, {"photo.bmp", "3400", "Picture"}, {"data.db", "800", "Table"}};
  for (auto& row : rows) {
    TListItem* item = lv->GetItems()->Add();
    item->SetCaption(row[0]);
    item->GetSubItems()->Add(row[1]);
    item->GetSubItems()->Add(row[2]);
  }
  struct ColumnLog : TObject {
    std::vector<std::string> clicked;
    void Click(TObject*, TListColumn* c) { clicked.push_back(c->GetCaption()); }
  } columns;
  lv->OnColumnClick = {&columns, &ColumnLog::Click};
  form->Show();
  D().RunUntilIdle();

  // The bar sits along the bottom of the form; the owner-drawn panel takes the rest.
  EXPECT_EQ(bar->GetAlign(), alBottom);
  EXPECT_EQ(bar->GetTop() + bar->GetHeight(), form->GetClientHeight());
  EXPECT_GT(drawer.calls, 0);
  TRect third = bar->PanelRect(2);
  EXPECT_EQ(third.left, 120 + 2 + 100 + 2);
  EXPECT_EQ(third.right, bar->GetClientWidth());
  EXPECT_TRUE(Near(D().ClientPixel(bar->GetHandle(), third.left + 20, bar->GetHeight() / 2 + 1), clRed));
  // The simple panel shows only SimpleText.
  bar->SetSimpleText("Saving...");
  bar->SetSimplePanel(true);
  D().RunUntilIdle();
  EXPECT_FALSE(Near(D().ClientPixel(bar->GetHandle(), third.left + 20, bar->GetHeight() / 2 + 1), clRed));
  bar->SetSimplePanel(false);

  // A click on the second row selects it and shows it highlighted.
  const TRect row1 = lv->ItemRect(1);
  ClickOn(lv, 20, (row1.top + row1.bottom) / 2);
  ASSERT_EQ(lv->GetSelected(), lv->GetItems()->GetItem(1));
  EXPECT_EQ(lv->GetItemFocused(), lv->GetItems()->GetItem(1));
  EXPECT_TRUE(Near(D().ClientPixel(lv->GetHandle(), 6, (row1.top + row1.bottom) / 2), clHighlight));
  // The header: a click on "Size" reports that column.
  ClickOn(lv, 180, lv->HeaderHeight() / 2);
  EXPECT_EQ(columns.clicked, (std::vector<std::string>{"Size"}));
  EXPECT_EQ(lv->GetItemAt(130, (row1.top + row1.bottom) / 2), lv->GetItems()->GetItem(1));
  EXPECT_EQ(lv->GetItemAt(130, lv->HeaderHeight() / 2), nullptr);
  Shot(form->GetHandle(), "report");

  // The keyboard moves the selection; F2 edits the caption in place.
  D().Key(VK_DOWN);
  EXPECT_EQ(lv->GetSelected()->GetCaption(), "data.db");
  D().Key(VK_F2);
  ASSERT_TRUE(lv->IsEditing());
  D().Type("table.db");
  D().Key(VK_RETURN);
  EXPECT_FALSE(lv->IsEditing());
  EXPECT_EQ(lv->GetItems()->GetItem(2)->GetCaption(), "table.db");
  // Escape keeps the caption.
  D().Key(VK_F2);
  D().Type("zzz");
  D().Key(VK_ESCAPE);
  EXPECT_EQ(lv->GetItems()->GetItem(2)->GetCaption(), "table.db");

  // A second click on the selected item's caption edits it too.
  const TRect row2 = lv->ItemRect(2);
  ClickOn(lv, 20, (row2.top + row2.bottom) / 2);
  EXPECT_TRUE(lv->IsEditing());
  D().Key(VK_ESCAPE);
  EXPECT_FALSE(lv->IsEditing());
  lv->SetReadOnly(true);
  ClickOn(lv, 20, (row2.top + row2.bottom) / 2);
  EXPECT_FALSE(lv->IsEditing());
  // Sorting by caption.
  lv->SetSortType(stText);
  EXPECT_EQ(lv->GetItems()->GetItem(0)->GetCaption(), "photo.bmp");
  EXPECT_EQ(lv->GetItems()->GetItem(2)->GetCaption(), "table.db");
}

TEST_F(ComCtrlsTest, ListViewMultiSelectAndScrolling) {
  TForm* form = NewForm(300, 300);
  auto* lv = Add<TListView>(form, 10, 10, 200, 120);
  lv->SetViewStyle(vsReport);
  lv->GetColumns()->Add()->SetWidth(150);
  lv->SetMultiSelect(true);
  for (int i = 0; i < 40; ++i) lv->GetItems()->Add()->SetCaption("Item " + std::to_string(i));
  form->Show();
  lv->SetSelected(lv->GetItems()->GetItem(2));
  const TRect r5 = lv->ItemRect(5);
  ClickOn(lv, 20, (r5.top + r5.bottom) / 2);
  // Shift-click selects the range from the anchor, Ctrl-click adds one more.
  lv->SetSelected(lv->GetItems()->GetItem(2));
  TPoint p = lv->ClientToScreen(TPoint{20, (r5.top + r5.bottom) / 2});
  D().Click(p.x, p.y, VK_LBUTTON, win::ksShift);
  EXPECT_EQ(lv->GetSelCount(), 4);
  const TRect r0 = lv->ItemRect(0);
  p = lv->ClientToScreen(TPoint{20, (r0.top + r0.bottom) / 2});
  D().Click(p.x, p.y, VK_LBUTTON, win::ksCtrl);
  EXPECT_EQ(lv->GetSelCount(), 5);
  EXPECT_EQ(lv->GetNextSelected(lv->GetItems()->GetItem(0)), lv->GetItems()->GetItem(2));
  // The scroll bar message scrolls by rows; End brings the last item into view.
  SendMessage(lv->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(lv->GetTopIndex(), 1);
  D().Key(VK_END);
  EXPECT_EQ(lv->GetSelCount(), 1);
  const TRect last = lv->ItemRect(39);
  EXPECT_GE(last.top, lv->HeaderHeight());
  EXPECT_LE(last.bottom, lv->GetClientHeight());
  // The icon views lay the items out in rows of cells; the list view in columns.
  for (TViewStyle style : {vsIcon, vsSmallIcon, vsList}) {
    lv->SetViewStyle(style);
    const TRect r3 = lv->ItemRect(3);
    EXPECT_GT(r3.right, r3.left) << style;
    EXPECT_EQ(lv->GetItemAt((r3.left + r3.right) / 2, r3.bottom - 2), lv->GetItems()->GetItem(3)) << style;
    const TRect r0 = lv->ItemRect(0), r1 = lv->ItemRect(1);
    if (style == vsList) {
      EXPECT_EQ(r1.left, r0.left);
      EXPECT_GT(r1.top, r0.top);
    } else {
      EXPECT_EQ(r1.top, r0.top) << style;
      EXPECT_GT(r1.left, r0.left) << style;
    }
  }
  lv->SetViewStyle(vsReport);
  // Deleting the focused item leaves no dangling focus.
  lv->GetItems()->Delete(39);
  EXPECT_EQ(lv->GetItemFocused(), nullptr);
}

class TTreeLog : public TObject {
public:
  std::vector<std::string> log;
  bool allowCollapse = true;
  void Expanded(TObject*, TTreeNode* n) { log.push_back("expanded " + n->GetText()); }
  void Collapsing(TObject*, TTreeNode* n, bool& allow) {
    log.push_back("collapsing " + n->GetText());
    allow = allowCollapse;
  }
  void Changed(TObject*, TTreeNode* n) { log.push_back("change " + (n ? n->GetText() : std::string("-"))); }
  void Edited(TObject*, TTreeNode* n, std::string& s) { log.push_back("edited " + n->GetText() + "->" + s); }
  void Deletion(TObject*, TTreeNode* n) { log.push_back("deleted " + n->GetText()); }
  void DragOver(TObject* sender, TObject* source, int x, int y, TDragState, bool& accept) { accept = source == sender; }
  void DragDrop(TObject* sender, TObject*, int x, int y) {
    auto* tv = static_cast<TTreeView*>(sender);
    TTreeNode* target = tv->GetDropTarget();
    log.push_back("drop " + tv->GetSelected()->GetText() + " on " + (target ? target->GetText() : "-"));
    if (target) tv->GetSelected()->MoveTo(target, naAddChild);
  }
};

TEST_F(ComCtrlsTest, TreeExpandedCollapsedEditedAndDragged) {
  TForm* form = NewForm(320, 320);
  auto* tv = Add<TTreeView>(form, 10, 10, 280, 260);
  TTreeNodes* items = tv->GetItems();
  TTreeNode* fruit = items->Add(nullptr, "Fruit");
  TTreeNode* apple = items->AddChild(fruit, "Apple");
  TTreeNode* pear = items->AddChild(fruit, "Pear");
  items->AddChildFirst(fruit, "Banana");
  TTreeNode* veg = items->Add(fruit, "Vegetables");
  TTreeNode* leek = items->AddChild(veg, "Leek");
  TTreeNode* herbs = items->Insert(veg, "Herbs");
  TTreeLog log;
  tv->OnExpanded = {&log, &TTreeLog::Expanded};
  tv->OnCollapsing = {&log, &TTreeLog::Collapsing};
  tv->OnChange = {&log, &TTreeLog::Changed};
  tv->OnEdited = {&log, &TTreeLog::Edited};
  tv->OnDeletion = {&log, &TTreeLog::Deletion};
  form->Show();

  // The structure: order, levels, indexes.
  EXPECT_EQ(items->GetCount(), 7);
  EXPECT_EQ(fruit->GetCount(), 3);
  EXPECT_EQ(fruit->GetFirstChild()->GetText(), "Banana");
  EXPECT_EQ(herbs->GetNextSibling(), veg);
  EXPECT_EQ(apple->GetLevel(), 1);
  EXPECT_EQ(pear->GetIndex(), 2);
  EXPECT_EQ(veg->GetAbsoluteIndex(), 5);
  EXPECT_EQ(leek->GetPrev(), veg);
  EXPECT_EQ(items->GetItem(6), leek);
  EXPECT_EQ(fruit->GetNextVisible(), herbs);  // collapsed: the children are not shown

  // A click on the button expands; the rows below move down.
  const TRect fruitRow = fruit->DisplayRect(false);
  const int buttonX = tv->GetIndent() / 2 + 1;
  ClickOn(tv, buttonX, (fruitRow.top + fruitRow.bottom) / 2);
  EXPECT_TRUE(fruit->GetExpanded());
  EXPECT_EQ(log.log, (std::vector<std::string>{"expanded Fruit"}));
  EXPECT_EQ(fruit->GetNextVisible()->GetText(), "Banana");
  EXPECT_GT(herbs->DisplayRect(false).top, pear->DisplayRect(false).top);
  EXPECT_EQ(tv->GetHitTestInfoAt(buttonX, (fruitRow.top + fruitRow.bottom) / 2), THitTests{htOnButton});

  // A click on a label selects, and shows it highlighted.
  const TRect pearLabel = pear->DisplayRect(true);
  ClickOn(tv, pearLabel.left + 5, (pearLabel.top + pearLabel.bottom) / 2);
  EXPECT_EQ(tv->GetSelected(), pear);
  EXPECT_TRUE(Near(D().ClientPixel(tv->GetHandle(), pearLabel.left + 1, pearLabel.top + 2), clHighlight));
  Shot(form->GetHandle(), "tree");

  // Collapsing Fruit moves the selection up to it; OnCollapsing may refuse.
  log.log.clear();
  log.allowCollapse = false;
  D().Key(VK_LEFT);  // on Pear: to its parent
  EXPECT_EQ(tv->GetSelected(), fruit);
  D().Key(VK_LEFT);
  EXPECT_TRUE(fruit->GetExpanded());
  log.allowCollapse = true;
  tv->SetSelected(pear);
  fruit->Collapse(false);
  EXPECT_FALSE(fruit->GetExpanded());
  EXPECT_EQ(tv->GetSelected(), fruit);
  EXPECT_EQ(log.log.back(), "change Fruit");
  D().Key(VK_RIGHT);
  EXPECT_TRUE(fruit->GetExpanded());
  D().Key(VK_DOWN);
  EXPECT_EQ(tv->GetSelected()->GetText(), "Banana");

  // Editing a label in place: a second click on the selected label, typing, Enter.
  log.log.clear();
  const TRect banana = tv->GetSelected()->DisplayRect(true);
  ClickOn(tv, banana.left + 5, (banana.top + banana.bottom) / 2);
  ASSERT_TRUE(tv->IsEditing());
  EXPECT_EQ(tv->GetEditor()->GetText(), "Banana");
  D().Type("Cherry");
  D().Key(VK_RETURN);
  EXPECT_FALSE(tv->IsEditing());
  EXPECT_EQ(fruit->GetFirstChild()->GetText(), "Cherry");
  EXPECT_EQ(log.log, (std::vector<std::string>{"edited Banana->Cherry"}));
  // Escape cancels; a read-only tree does not edit.
  EXPECT_TRUE(apple->EditText());
  D().Type("Plum");
  D().Key(VK_ESCAPE);
  EXPECT_EQ(apple->GetText(), "Apple");
  tv->SetReadOnly(true);
  EXPECT_FALSE(apple->EditText());
  tv->SetReadOnly(false);

  // Dragging Apple onto Vegetables makes it a child there.
  tv->SetDragMode(dmAutomatic);
  tv->OnDragOver = {&log, &TTreeLog::DragOver};
  tv->OnDragDrop = {&log, &TTreeLog::DragDrop};
  const TRect from = apple->DisplayRect(true);
  const TRect to = veg->DisplayRect(true);
  TPoint a = tv->ClientToScreen(TPoint{from.left + 5, (from.top + from.bottom) / 2});
  TPoint b = tv->ClientToScreen(TPoint{to.left + 5, (to.top + to.bottom) / 2});
  log.log.clear();
  D().Drag(POINT{a.x, a.y}, POINT{b.x, b.y});
  EXPECT_EQ(log.log, (std::vector<std::string>{"change Apple", "drop Apple on Vegetables"}));
  EXPECT_EQ(apple->GetParent(), veg);
  EXPECT_EQ(veg->GetCount(), 2);
  EXPECT_EQ(tv->GetDropTarget(), nullptr);
  // A node cannot be moved into its own branch.
  veg->MoveTo(apple, naAddChild);
  EXPECT_EQ(veg->GetParent(), nullptr);

  // Deleting the selected node fires OnDeletion for it and its children and selects a neighbour.
  tv->SetSelected(veg);
  log.log.clear();
  veg->Delete();
  EXPECT_EQ(log.log, (std::vector<std::string>{"deleted Leek", "deleted Apple", "deleted Vegetables", "change Herbs"}));
  EXPECT_EQ(tv->GetSelected(), herbs);
  items->Clear();
  EXPECT_EQ(items->GetCount(), 0);
  EXPECT_EQ(tv->GetSelected(), nullptr);
}

TEST_F(ComCtrlsTest, TreeScrollsSortsAndHitTests) {
  TForm* form = NewForm(300, 300);
  auto* tv = Add<TTreeView>(form, 10, 10, 200, 100);
  TTreeNodes* items = tv->GetItems();
  items->BeginUpdate();
  for (int i = 0; i < 30; ++i) items->Add(nullptr, "Node " + std::to_string(100 - i));
  items->EndUpdate();
  form->Show();
  const int rows = tv->VisibleRowCount();
  ASSERT_GT(rows, 2);
  SendMessage(tv->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(tv->GetScrollPos(), 1);
  SendMessage(tv->GetHandle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(tv->GetScrollPos(), 1 + rows);
  SendMessage(tv->GetHandle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(tv->GetScrollPos(), 30 - rows);
  EXPECT_EQ(tv->GetNodeAt(30, 2), items->GetItem(30 - rows));
  EXPECT_EQ(tv->GetTopItem(), items->GetItem(30 - rows));
  SendMessage(tv->GetHandle(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(tv->GetScrollPos(), 0);
  tv->SetTopItem(items->GetItem(3));
  EXPECT_EQ(tv->GetScrollPos(), 3);
  // Selecting a node below the window scrolls it into view.
  tv->SetSelected(items->GetItem(20));
  EXPECT_LE(tv->GetScrollPos(), 20);
  EXPECT_GT(tv->GetScrollPos() + rows, 20);
  EXPECT_TRUE(tv->GetHitTestInfoAt(5, -3).Contains(htAbove));
  EXPECT_TRUE(tv->GetHitTestInfoAt(5, 500).Contains(htBelow));
  // Sorting by text; nodes added later keep their place in the order.
  tv->SetSortType(stText);
  EXPECT_EQ(items->GetFirstNode()->GetText(), "Node 100");
  EXPECT_EQ(items->GetFirstNode()->GetNextSibling()->GetText(), "Node 71");
  items->Add(nullptr, "Node 000");
  EXPECT_EQ(items->GetFirstNode()->GetText(), "Node 000");
}

TEST_F(ComCtrlsTest, TreeAndListDrawTheirImages) {
  TForm* form = NewForm(400, 300);
  auto* images = new TImageList(form, 16, 16);
  for (TColor colour : {clRed, clLime}) {
    TBitmap b;
    b.SetWidth(16);
    b.SetHeight(16);
    b.GetCanvas()->GetBrush()->SetColor(colour);
    b.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    images->Add(&b, nullptr);
  }
  auto* tv = Add<TTreeView>(form, 10, 10, 180, 150);
  tv->SetImages(images);
  TTreeNode* a = tv->GetItems()->Add(nullptr, "Folder");
  TTreeNode* b = tv->GetItems()->Add(nullptr, "File");
  b->SetImageIndex(1);
  // OnGetImageIndex decides the image of the first node as it is drawn.
  struct Chooser : TObject {
    int calls = 0;
    void Get(TObject*, TTreeNode* n) {
      ++calls;
      if (n->GetText() == "Folder") n->SetImageIndex(0);
    }
  } chooser;
  tv->OnGetImageIndex = {&chooser, &Chooser::Get};
  auto* lv = Add<TListView>(form, 200, 10, 180, 150);
  lv->SetViewStyle(vsSmallIcon);
  lv->SetSmallImages(images);
  lv->GetItems()->Add()->SetCaption("One");
  lv->GetItems()->GetItem(0)->SetImageIndex(1);
  form->Show();
  D().RunUntilIdle();
  EXPECT_GT(chooser.calls, 0);
  const TRect la = a->DisplayRect(true), lb = b->DisplayRect(true);
  // The image sits just before the label.
  EXPECT_EQ(D().ClientPixel(tv->GetHandle(), la.left - 8, (la.top + la.bottom) / 2), ColorToRGB(clRed));
  EXPECT_EQ(D().ClientPixel(tv->GetHandle(), lb.left - 8, (lb.top + lb.bottom) / 2), ColorToRGB(clLime));
  EXPECT_EQ(tv->GetHitTestInfoAt(la.left - 8, (la.top + la.bottom) / 2), (THitTests{htOnIcon, htOnItem}));
  const TRect r = lv->ItemRect(0);
  EXPECT_EQ(D().ClientPixel(lv->GetHandle(), r.left + 8, (r.top + r.bottom) / 2), ColorToRGB(clLime));
}

// The dotted lines of the row below a selected node show the tree's own colour between their
// dots, not the selection's (the gaps are drawn in the brush colour the label was filled with).
TEST_F(ComCtrlsTest, TreeLinesBelowTheSelectedNodeKeepTheTreesColour) {
  TForm* form = NewForm(300, 200);
  auto* tv = Add<TTreeView>(form, 10, 10, 250, 150);
  TTreeNode* root = tv->GetItems()->Add(nullptr, "Root");
  TTreeNode* a = tv->GetItems()->AddChild(root, "A");
  TTreeNode* a1 = tv->GetItems()->AddChild(a, "A1");
  tv->GetItems()->AddChild(root, "B");
  root->Expand(false);
  a->Expand(false);
  form->Show();
  tv->SetFocus();
  tv->SetSelected(a);
  D().RunUntilIdle();
  const TRect row = a1->DisplayRect(false), label = a1->DisplayRect(true);
  ASSERT_GT(label.left, 0);
  int lineDots = 0;
  for (int y = row.top; y < row.bottom; ++y)
    for (int x = 0; x < label.left; ++x) {
      const COLORREF pixel = D().ClientPixel(tv->GetHandle(), x, y);
      EXPECT_NE(pixel, ColorToRGB(clHighlight)) << x << "," << y;
      if (pixel == ColorToRGB(clGray)) ++lineDots;
    }
  EXPECT_GT(lineDots, 0);
}

// An image list freed while a tree or a list view shows it is let go by the view, which goes on
// drawing its items without images.
TEST_F(ComCtrlsTest, TreeAndListLetGoOfAFreedImageList) {
  TForm* form = NewForm(400, 300);
  auto* images = new TImageList(form, 16, 16);
  auto* states = new TImageList(form, 16, 16);
  auto* tv = Add<TTreeView>(form, 10, 10, 180, 150);
  tv->SetImages(images);
  tv->SetStateImages(states);
  tv->GetItems()->Add(nullptr, "Folder")->SetImageIndex(0);
  auto* lv = Add<TListView>(form, 200, 10, 180, 150);
  lv->SetViewStyle(vsSmallIcon);
  lv->SetSmallImages(images);
  lv->SetLargeImages(images);
  lv->GetItems()->Add()->SetCaption("One");
  form->Show();
  D().RunUntilIdle();
  delete images;
  EXPECT_EQ(tv->GetImages(), nullptr);
  EXPECT_EQ(tv->GetStateImages(), states);
  EXPECT_EQ(lv->GetSmallImages(), nullptr);
  EXPECT_EQ(lv->GetLargeImages(), nullptr);
  delete states;
  EXPECT_EQ(tv->GetStateImages(), nullptr);
  tv->Invalidate();
  lv->Invalidate();
  D().RunUntilIdle();
  // The labels start where the images were: at the indent, and at the cell's left edge.
  EXPECT_EQ(tv->GetItems()->GetFirstNode()->DisplayRect(true).left, tv->GetIndent() + 2);
  EXPECT_EQ(tv->GetHitTestInfoAt(tv->GetIndent() + 4, 5), (THitTests{htOnLabel, htOnItem}));
}

TEST_F(ComCtrlsTest, ProgressBarAndHeaderControl) {
  TForm* form = NewForm(400, 200);
  auto* pb = Add<TProgressBar>(form, 10, 100, 200, 20);
  pb->SetPosition(150);
  EXPECT_EQ(pb->GetPosition(), 100);
  pb->SetPosition(95);
  pb->StepIt();  // past Max: starts over
  EXPECT_EQ(pb->GetPosition(), 5);
  pb->StepBy(-50);
  EXPECT_EQ(pb->GetPosition(), 0);
  pb->SetMax(10);
  pb->SetPosition(5);

  auto* hc = Add<THeaderControl>(form, 0, 0);
  THeaderSection* s1 = hc->GetSections()->Add();
  s1->SetText("Name");
  s1->SetWidth(100);
  s1->SetMinWidth(40);
  THeaderSection* s2 = hc->GetSections()->Add();
  s2->SetText("Value");
  s2->SetAllowClick(false);
  struct HeaderLog : TObject {
    std::vector<std::string> log;
    void Click(THeaderControl*, THeaderSection* s) { log.push_back("click " + s->GetText()); }
    void Resize(THeaderControl*, THeaderSection* s) { log.push_back("resize " + std::to_string(s->GetWidth())); }
    void Track(THeaderControl*, THeaderSection*, int w, TSectionTrackState st) {
      if (st == tsTrackEnd) log.push_back("track end " + std::to_string(w));
    }
  } log;
  hc->OnSectionClick = {&log, &HeaderLog::Click};
  hc->OnSectionResize = {&log, &HeaderLog::Resize};
  hc->OnSectionTrack = {&log, &HeaderLog::Track};
  form->Show();
  ClickOn(hc, 50, 8);
  ClickOn(hc, 120, 8);  // no clicks on "Value"
  // Dragging the divider at 100 to 130 widens the first section; MinWidth holds the other way.
  TPoint a = hc->ClientToScreen(TPoint{100, 8}), b = hc->ClientToScreen(TPoint{130, 8});
  D().Drag(POINT{a.x, a.y}, POINT{b.x, b.y});
  EXPECT_EQ(s1->GetWidth(), 130);
  EXPECT_EQ(s2->GetLeft(), 130);
  a = hc->ClientToScreen(TPoint{130, 8});
  b = hc->ClientToScreen(TPoint{0, 8});
  D().Drag(POINT{a.x, a.y}, POINT{b.x, b.y});
  EXPECT_EQ(s1->GetWidth(), 40);
  EXPECT_EQ(log.log, (std::vector<std::string>{"click Name", "track end 130", "resize 130", "track end 40", "resize 40"}));
  // Half the progress bar is filled with the highlight colour.
  EXPECT_TRUE(Near(D().ClientPixel(pb->GetHandle(), 40, 10), clHighlight));
  EXPECT_FALSE(Near(D().ClientPixel(pb->GetHandle(), 160, 10), clHighlight));
}

}  // namespace
