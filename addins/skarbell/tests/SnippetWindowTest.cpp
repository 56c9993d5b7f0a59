// The quick-code expert's window driven by clicks over a version-2 host: loading, Add, Save,
// Cancel, Delete, Refresh, the Close question, Insert, and its settings.
#include "SkarbellFixture.h"

#include <testing/DialogRules.h>

#include <classes/TypInfo.h>
#include <rtl/Registry.h>
#include <testing/PublishedList.h>
#include <skarbell/PropDefaults.h>
#include <vcl/ListBox.h>
#include <vcl/StdExtCtrls.h>
#include <vcl/StdCtrls.h>
#include <win/Messages.h>
#include <win/System.h>
#include <win/Windows.h>

#include <gdi/Surface.h>

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kSnippetTemplates =
    "; kept\r\n[while | while loop]\r\nwhile  do\r\nbegin\r\nend;\r\n[case | case statement]\r\ncase  of\r\nend;\r\n";

class SnippetWindowTest : public SkarbellTest {
protected:
  void SetUp() override {
    SkarbellTest::SetUp();
    file_ = work_ + "/snippets.dci";
    WriteFile(file_, kSnippetTemplates);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SkarbellKey, true));
    reg.WriteString("CodeFile", file_);
  }
  void TearDown() override {
    host_->UnloadExperts();
    SkarbellTest::TearDown();
  }
  TForm* OpenWindow() {
    if (host_->AddIns().empty()) {
      EXPECT_TRUE(host_->LoadExpert(kLibrary, "Skarbell"));
    }
    EXPECT_TRUE(host_->ClickMenuItem("ToolsQuickCodeExpertItem"));
    driver_->RunUntilIdle();
    form_ = dynamic_cast<TForm*>(Application->FindComponent("frmCodeForm"));
    return form_;
  }
  template <class T>
  T* Part(const char* name) {
    auto* c = dynamic_cast<T*>(form_->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void Press(const char* button) {
    TControl* c = Part<TControl>(button);
    ASSERT_TRUE(c->GetEnabled()) << button;
    TPoint p = c->ClientToScreen(TPoint{c->GetWidth() / 2, c->GetHeight() / 2});
    driver_->Click(p.x, p.y);
    driver_->RunUntilIdle();
  }
  void Pick(int index) {
    auto* list = Part<TListBox>("lbSnippets");
    TRect r = list->ItemRect(index);
    TPoint p = list->ClientToScreen(TPoint{r.left + 5, (r.top + r.bottom) / 2});
    driver_->Click(p.x, p.y);
    driver_->RunUntilIdle();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    auto* items = Part<TListBox>("lbSnippets")->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) names.push_back(items->Get(i));
    return names;
  }
  std::string file_;
  TForm* form_ = nullptr;
};

// The splitter pane of the snippet window and its rubber band publish what their
// documentation lists, names and types (the classes live in the add-in: found on the window).
TEST_F(SnippetWindowTest, PaneAndRubberBandPublishTheirLists) {
  ASSERT_NE(OpenWindow(), nullptr);
  TComponent* pane = nullptr;
  for (int i = 0; i < form_->GetComponentCount() && !pane; ++i)
    if (form_->GetComponents(i)->ClassName() == "TMoveablePane") pane = form_->GetComponents(i);
  ASSERT_NE(pane, nullptr);
  TComponent* band = nullptr;
  for (int i = 0; i < pane->GetComponentCount() && !band; ++i)
    if (pane->GetComponents(i)->ClassName() == "TRBandComponent") band = pane->GetComponents(i);
  ASSERT_NE(band, nullptr);
  EXPECT_TRUE(testing_support::PublishesExactly(pane->ClassType(), TCustomPanel::StaticClass(),
                                                {{"AlignSide", "TAlignSide"}, {"Control", "TControl"}}));
  EXPECT_TRUE(testing_support::PublishesExactly(band->ClassType(), TComponent::StaticClass(),
                                                {{"Control", "TControl"},
                                                 {"Constraint", "TRBConstraint"},
                                                 {"Thickness", "Integer"},
                                                 {"CoordSpace", "TCoordSpace"},
                                                 {"FormOnly", "Boolean"},
                                                 {"BeforeDrag", "TRBandEvent"},
                                                 {"AfterDrag", "TRBandEvent"},
                                                 {"BeforeMove", "TBeforeMove"}}));
}

TEST_F(SnippetWindowTest, AddSaveCancelDeleteAndRefreshByClicks) {
  ASSERT_NE(OpenWindow(), nullptr);
  EXPECT_TRUE(form_->GetVisible());
  EXPECT_EQ(form_->GetCaption(), "Quick Code Expert");
  EXPECT_EQ(Names(), (std::vector<std::string>{"case", "while"}));
  EXPECT_FALSE(Part<TControl>("btnInsert")->GetEnabled());
  EXPECT_FALSE(Part<TControl>("btnSave")->GetEnabled());

  Pick(1);
  EXPECT_EQ(Part<TEdit>("edDescription")->GetText(), "while loop");
  EXPECT_EQ(Part<TMemo>("mmCode")->GetText(), "while  do\r\nbegin\r\nend;\r\n");
  EXPECT_TRUE(Part<TControl>("btnInsert")->GetEnabled());

  // Typing in the description makes the snippet modified; Cancel brings it back.
  Part<TEdit>("edDescription")->SetFocus();
  driver_->Type("!");
  driver_->RunUntilIdle();
  EXPECT_TRUE(Part<TControl>("btnSave")->GetEnabled());
  Press("btnCancel");
  EXPECT_EQ(Part<TEdit>("edDescription")->GetText(), "while loop");
  EXPECT_FALSE(Part<TControl>("btnSave")->GetEnabled());

  // Add a snippet: it lands sorted, and the file is written sorted with CR LF.
  Press("btnAdd");
  EXPECT_TRUE(Part<TControl>("edName")->GetVisible());
  EXPECT_FALSE(Part<TControl>("lbSnippets")->GetEnabled());
  Part<TEdit>("edName")->SetFocus();
  driver_->Type("ifthen");
  driver_->RunUntilIdle();
  EXPECT_EQ(Part<TEdit>("edName")->GetText(), "ifthen");
  Part<TEdit>("edDescription")->SetFocus();
  driver_->Type("if statement");
  Part<TMemo>("mmCode")->SetFocus();
  driver_->Type("if  then");
  driver_->RunUntilIdle();
  Press("btnSave");
  EXPECT_TRUE(driver_->MessageBoxes().empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"case", "ifthen", "while"}));
  EXPECT_EQ(ReadFile(file_),
            "; kept\r\n[case | case statement]\r\ncase  of\r\nend;\r\n[ifthen | if statement]\r\nif  then\r\n"
            "[while | while loop]\r\nwhile  do\r\nbegin\r\nend;\r\n");
  EXPECT_EQ(Part<TListBox>("lbSnippets")->GetItemIndex(), 1);

  // Adding under a name that exists is refused with a message; nothing is overwritten.
  Press("btnAdd");
  Part<TEdit>("edName")->SetFocus();
  driver_->Type("case");
  Part<TMemo>("mmCode")->SetFocus();
  driver_->Type("other");
  driver_->AnswerMessageBox(IDOK);
  Press("btnSave");
  ASSERT_FALSE(driver_->MessageBoxes().empty());
  EXPECT_NE(driver_->MessageBoxes().back().text.find("already exists"), std::string::npos);
  EXPECT_NE(ReadFile(file_).find("case  of"), std::string::npos);
  Press("btnCancel");

  // Delete asks nothing: the selection moves to the one before when the last goes.
  Pick(2);
  std::size_t boxes = driver_->MessageBoxes().size();
  Press("btnDelete");
  EXPECT_EQ(driver_->MessageBoxes().size(), boxes);
  EXPECT_EQ(Names(), (std::vector<std::string>{"case", "ifthen"}));
  EXPECT_EQ(Part<TListBox>("lbSnippets")->GetItemIndex(), 1);
  EXPECT_EQ(ReadFile(file_).find("[while"), std::string::npos);

  // Refresh reads the file again.
  WriteFile(file_, kSnippetTemplates);
  Press("btnRefresh");
  EXPECT_EQ(Names(), (std::vector<std::string>{"case", "while"}));
}

TEST_F(SnippetWindowTest, CloseAsksWhileModifiedAndCancelKeepsTheWindow) {
  ASSERT_NE(OpenWindow(), nullptr);
  Pick(0);
  Part<TMemo>("mmCode")->SetFocus();
  driver_->Type("x");
  driver_->RunUntilIdle();
  driver_->AnswerMessageBox(IDCANCEL);
  Press("btnClose");
  EXPECT_EQ(driver_->MessageBoxes().back().text, "Quick Code Expert\r\nDo you want to save your changes ?");
  EXPECT_TRUE(form_->GetVisible());
  driver_->AnswerMessageBox(IDYES);
  Press("btnClose");
  EXPECT_FALSE(form_->GetVisible());
  EXPECT_NE(ReadFile(file_).find("xcase  of"), std::string::npos);
  // The settings were written and a second click shows the same window again.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(SkarbellKey));
  EXPECT_EQ(reg.ReadInteger("PosLeft"), form_->GetLeft());
  TForm* again = OpenWindow();
  EXPECT_EQ(again, form_);
  EXPECT_TRUE(again->GetVisible());
}

// Escape closes the window as its Close button does (asking first while a change is unsaved);
// each accelerator leads to one control.
TEST_F(SnippetWindowTest, EscapeClosesTheWindowAndItsAcceleratorsAreUnique) {
  ASSERT_NE(OpenWindow(), nullptr);
  EXPECT_EQ(testing_support::DuplicateAccelerators(form_), "");
  EXPECT_EQ(testing_support::CutCaptions(form_), "");
  Pick(0);
  Part<TMemo>("mmCode")->SetFocus();
  driver_->Type("x");
  driver_->RunUntilIdle();
  driver_->AnswerMessageBox(IDNO);
  driver_->Key(VK_ESCAPE);
  driver_->RunUntilIdle();
  ASSERT_FALSE(driver_->MessageBoxes().empty());
  EXPECT_EQ(driver_->MessageBoxes().back().text, "Quick Code Expert\r\nDo you want to save your changes ?");
  EXPECT_FALSE(form_->GetVisible());
  EXPECT_EQ(ReadFile(file_).find("xcase  of"), std::string::npos);  // No: nothing saved
}

// A click on the menu item while the window is minimised brings back the same window,
// restored; a click while it shows keeps it as it is.
TEST_F(SnippetWindowTest, ASecondClickRestoresTheSameMinimisedWindow) {
  ASSERT_NE(OpenWindow(), nullptr);
  TForm* first = form_;
  SendMessage(first->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  driver_->RunUntilIdle();
  ASSERT_TRUE(IsIconic(first->GetHandle()));
  TForm* again = OpenWindow();
  EXPECT_EQ(again, first);
  EXPECT_FALSE(IsIconic(again->GetHandle()));
  EXPECT_EQ(again->GetWindowState(), wsNormal);
  EXPECT_TRUE(again->GetVisible());
  EXPECT_EQ(OpenWindow(), first);
  EXPECT_FALSE(IsIconic(first->GetHandle()));
}

TEST_F(SnippetWindowTest, InsertPutsTheSnippetAtTheCaret) {
  std::string unit = Open("Unit1.pas", "begin\r\n\r\nend.\r\n");
  host_->SetPosition(unit, vpCursor, TIdeEditPos{5, 2});
  ASSERT_NE(OpenWindow(), nullptr);
  Pick(0);
  Press("btnInsert");
  EXPECT_EQ(Buffer(), "begin\r\n    case  of\r\n    end;\r\n\r\nend.\r\n");
  EXPECT_EQ(host_->GetPosition(unit, vpCursor).Line, 2);
  // In a form file the parser's error is shown and nothing is inserted.
  Open("Form1.dfm", "object Form1: TForm1\r\nend\r\n");
  driver_->AnswerMessageBox(IDOK);
  Press("btnInsert");
  EXPECT_EQ(driver_->MessageBoxes().back().text, "You can only insert code into a Unit or Project file");
  EXPECT_EQ(Buffer(), "object Form1: TForm1\r\nend\r\n");
}

// Dragging the window's corner far up and left stops at the list width + the Close button's
// left + 90 by 150, also after the splitter widened the list; the name edit leaves the list's
// scroll bar free, and the description label is shown whole.
TEST_F(SnippetWindowTest, TheWindowKeepsItsMinimumTrackingSize) {
  ASSERT_NE(OpenWindow(), nullptr);
  TControl* list = Part<TControl>("lbSnippets");
  TControl* close = Part<TControl>("btnClose");
  for (int widen : {0, 40}) {
    SCOPED_TRACE(widen);
    if (widen) {
      TControl* pane = Part<TControl>("mpSplitter");
      TPoint start = pane->ClientToScreen(TPoint{2, 10});
      driver_->Drag(start, TPoint{start.x + widen, start.y});
      driver_->RunUntilIdle();
    }
    form_->SetBounds(100, 100, 560, 360);
    driver_->RunUntilIdle();
    RECT wr{};
    GetWindowRect(form_->GetHandle(), &wr);
    driver_->Drag(POINT{wr.right - 2, wr.bottom - 2}, POINT{wr.left + 10, wr.top + 10});
    driver_->RunUntilIdle();
    GetWindowRect(form_->GetHandle(), &wr);
    EXPECT_EQ(wr.right - wr.left, Part<TControl>("pnlList")->GetWidth() + close->GetLeft() + 90);
    EXPECT_EQ(wr.bottom - wr.top, 150);
  }
  Press("btnAdd");
  ASSERT_TRUE(driver_->SaveWindowPng(form_->GetHandle(), ShotsDir() + "/snippet-window-smallest-adding.png"));
  TControl* name = Part<TControl>("edName");
  EXPECT_TRUE(name->GetVisible());
  EXPECT_EQ(name->GetWidth(), list->GetWidth() - GetSystemMetrics(SM_CXVSCROLL));
  TLabel* label = Part<TLabel>("lblDescription");
  TControl* description = Part<TControl>("edDescription");
  EXPECT_EQ(label->GetWidth(), label->GetCanvas()->TextWidth("Description"));
  EXPECT_GE(description->GetLeft(), label->GetLeft() + label->GetWidth());
  EXPECT_LE(description->GetLeft() + description->GetWidth(), description->GetParent()->GetClientWidth());
  Press("btnCancel");
}

TEST_F(SnippetWindowTest, SettingsOffTheScreenAreClamped) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(SkarbellKey, true));
  reg.WriteInteger("PosLeft", 5000);
  reg.WriteInteger("PosTop", -3000);
  reg.WriteInteger("PosRight", 5010);
  reg.WriteInteger("PosBottom", 90000);
  reg.WriteInteger("ListWidth", 100000);
  reg.WriteInteger("FontSize", 5000);
  ASSERT_NE(OpenWindow(), nullptr);
  TRect work = Screen->GetWorkAreaRect();
  EXPECT_GE(form_->GetLeft(), work.left);
  EXPECT_LE(form_->GetLeft() + form_->GetWidth(), work.right);
  EXPECT_GE(form_->GetTop(), work.top);
  EXPECT_LE(form_->GetTop() + form_->GetHeight(), work.bottom);
  EXPECT_LE(Part<TControl>("pnlList")->GetWidth(), (work.right - work.left) / 2);
  EXPECT_LE(Part<TMemo>("mmCode")->GetFont()->GetSize(), 72);
}

}  // namespace

namespace {

// How many pixels of a column differ between two captures of the screen.
int ColumnDifferences(const gdi::Surface& a, const gdi::Surface& b, int x, int top, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    if (a.Row32(y)[x] != b.Row32(y)[x]) ++n;
  return n;
}

bool SameScreen(const gdi::Surface& a, const gdi::Surface& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Row32(y)[x] != b.Row32(y)[x]) return false;
  return true;
}

TEST_F(SnippetWindowTest, TheSplitterPaneDragsARubberBandAndSizesTheList) {
  ASSERT_NE(OpenWindow(), nullptr);
  TControl* pane = Part<TControl>("mpSplitter");
  TControl* list = Part<TControl>("pnlList");
  ASSERT_EQ(pane->GetLeft(), list->GetLeft() + list->GetWidth());
  const int before = list->GetWidth();
  TPoint start = pane->ClientToScreen(TPoint{2, pane->GetHeight() / 2});

  // Mid-drag: the band's outline shows 60 pixels to the right, on the screen only.
  auto still = driver_->CaptureScreen();
  driver_->MoveTo(start.x, start.y);
  driver_->ButtonDown();
  for (int step = 1; step <= 4; ++step) driver_->MoveTo(start.x + 15 * step, start.y + 7 * step);  // y is ignored
  driver_->RunUntilIdle();
  auto mid = driver_->CaptureScreen();
  ASSERT_TRUE(driver_->SaveScreenPng(ShotsDir() + "/splitter-drag.png"));
  TPoint top = pane->ClientToScreen(TPoint{0, 0});
  int outlineX = top.x + 60;  // the outline's left edge
  EXPECT_GT(ColumnDifferences(*still, *mid, outlineX, top.y + 2, top.y + pane->GetHeight() - 2), pane->GetHeight() / 3);
  EXPECT_EQ(ColumnDifferences(*still, *mid, outlineX - 20, top.y + 2, top.y + pane->GetHeight() - 2), 0);
  EXPECT_EQ(list->GetWidth(), before);
  driver_->ButtonUp();
  driver_->RunUntilIdle();
  EXPECT_EQ(list->GetWidth(), before + 60);

  // After the drag no band is left: a full repaint changes no pixel.
  auto after = driver_->CaptureScreen();
  form_->Invalidate();
  driver_->RunUntilIdle();
  EXPECT_TRUE(SameScreen(*after, *driver_->CaptureScreen()));

  // Beyond the form's right edge: as if the outline ended 2 pixels inside the client area.
  start = pane->ClientToScreen(TPoint{2, 10});
  driver_->Drag(start, TPoint{start.x + 2000, start.y});
  driver_->RunUntilIdle();
  // The outline is pane-wide: its right edge r = l + width - 1 is moved to W - 2.
  EXPECT_EQ(list->GetWidth(), form_->GetClientWidth() - 2 - (pane->GetWidth() - 1) - list->GetLeft());
  // Left of the list's own left edge: 4 pixels wide.
  start = pane->ClientToScreen(TPoint{2, 10});
  TPoint formLeft = form_->ClientToScreen(TPoint{0, 10});
  driver_->Drag(start, TPoint{formLeft.x - 30, start.y});
  driver_->RunUntilIdle();
  EXPECT_EQ(list->GetWidth(), 4);
}

// The pane and its rubber band publish their properties; set by name, a band 3 pixels thick
// inverts three columns of the pane's edge, and with rbControl the rectangle handed to
// AfterDrag is in the pane's own client coordinates instead of its parent's.
TEST_F(SnippetWindowTest, ThePanesPropertiesArePublishedAndTheBandFollowsThem) {
  ASSERT_NE(OpenWindow(), nullptr);
  TControl* pane = Part<TControl>("mpSplitter");
  EXPECT_EQ(GetEnumProp(pane, "AlignSide"), "saLeft");
  EXPECT_EQ(GetObjectProp(pane, "Control"), Part<TControl>("pnlList"));
  ASSERT_GE(pane->GetComponentCount(), 1);
  TComponent* band = pane->GetComponents(0);
  ASSERT_EQ(band->ClassName(), "TRBandComponent");
  EXPECT_EQ(GetObjectProp(band, "Control"), pane);
  EXPECT_EQ(GetEnumProp(band, "Constraint"), "rbHorizontal");
  EXPECT_EQ(GetOrdProp(band, "Thickness"), 1);
  EXPECT_EQ(GetEnumProp(band, "CoordSpace"), "rbParent");
  EXPECT_EQ(GetOrdProp(band, "FormOnly"), 1);
  for (const char* event : {"BeforeDrag", "AfterDrag", "BeforeMove"}) EXPECT_EQ(PropType(band, event), tkMethod) << event;

  // Thickness 1 then 3: the second column of the outline is inverted only by the thicker band.
  TPoint top = pane->ClientToScreen(TPoint{0, 0});
  for (int thickness : {1, 3}) {
    SCOPED_TRACE(thickness);
    SetOrdProp(band, "Thickness", thickness);
    TPoint start = pane->ClientToScreen(TPoint{2, pane->GetHeight() / 2});
    auto still = driver_->CaptureScreen();
    driver_->MoveTo(start.x, start.y);
    driver_->ButtonDown();
    driver_->MoveTo(start.x + 30, start.y);
    driver_->RunUntilIdle();
    auto mid = driver_->CaptureScreen();
    if (thickness == 3) {
      ASSERT_TRUE(driver_->SaveScreenPng(ShotsDir() + "/splitter-band-thickness-3.png"));
    }
    int edge = top.x + 30;
    int h = pane->GetHeight();
    EXPECT_GT(ColumnDifferences(*still, *mid, edge, top.y + 4, top.y + h - 4), h / 3);
    int second = ColumnDifferences(*still, *mid, edge + 1, top.y + 4, top.y + h - 4);
    if (thickness == 3) EXPECT_GT(second, h / 3);
    else EXPECT_EQ(second, 0);
    driver_->MoveTo(start.x, start.y);
    driver_->ButtonUp();
    driver_->RunUntilIdle();
  }
  SetOrdProp(band, "Thickness", 1);

  // The rectangle AfterDrag reports, in either coordinate space (the pane's handler still runs).
  using TBandEvent = TEvent<void(TObject*, TRect)>;
  struct Recorder : TObject {
    TBandEvent chained;
    TRect last{};
    void After(TObject* sender, TRect r) {
      last = r;
      chained(sender, r);
    }
  } recorder;
  recorder.chained = TBandEvent(GetMethodProp(band, "AfterDrag"));
  SetMethodProp(band, "AfterDrag", TBandEvent(&recorder, &Recorder::After).GetMethod());
  for (std::string space : {"rbControl", "rbParent"}) {
    SCOPED_TRACE(space);
    SetEnumProp(band, "CoordSpace", space);
    // Where the pane's client area lies in the coordinates reported (the pane moves each drag).
    TPoint origin = space == "rbParent" ? TPoint{pane->GetLeft(), pane->GetTop()} : TPoint{0, 0};
    TPoint start = pane->ClientToScreen(TPoint{2, 10});
    driver_->Drag(start, TPoint{start.x + 20, start.y + 9});
    driver_->RunUntilIdle();
    EXPECT_EQ(recorder.last, (TRect{origin.x + 20, origin.y + 9, origin.x + 20 + 4, origin.y + 9 + pane->GetHeight() - 1}));
  }
  SetMethodProp(band, "AfterDrag", recorder.chained.GetMethod());
  SetEnumProp(band, "CoordSpace", "rbParent");
}

TEST_F(SnippetWindowTest, APaneWhoseControlWasFreedDoesNothing) {
  ASSERT_NE(OpenWindow(), nullptr);
  TControl* pane = Part<TControl>("mpSplitter");
  delete Part<TControl>("pnlList");
  driver_->RunUntilIdle();
  TPoint start = pane->ClientToScreen(TPoint{2, 10});
  int left = pane->GetLeft();
  driver_->Drag(start, TPoint{start.x + 50, start.y});
  driver_->RunUntilIdle();
  EXPECT_EQ(pane->GetLeft(), left);
}

TEST_F(SnippetWindowTest, TheWindowOnAScreenshot) {
  ASSERT_NE(OpenWindow(), nullptr);
  Pick(1);
  driver_->RunUntilIdle();
  const std::string png = ShotsDir() + "/snippet-window.png";
  ASSERT_TRUE(driver_->SaveWindowPng(form_->GetHandle(), png));
  // Probe: the list's selected row is drawn in the selection colour, unlike the row below.
  auto shot = driver_->CaptureWindow(form_->GetHandle(), true);
  auto* lb = Part<TListBox>("lbSnippets");
  TRect row = lb->ItemRect(1);
  TPoint inForm = form_->ScreenToClient(lb->ClientToScreen(TPoint{row.right - 4, (row.top + row.bottom) / 2}));
  TPoint below = form_->ScreenToClient(lb->ClientToScreen(TPoint{row.right - 4, row.bottom + 20}));
  EXPECT_NE(shot->Row32(inForm.y)[inForm.x], shot->Row32(below.y)[below.x]);
}

}  // namespace
