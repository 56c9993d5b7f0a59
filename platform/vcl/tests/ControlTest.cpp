// The control base: message numbers and dispatch, controls built in code (parents, bounds,
// alignment, text, windows created on demand and re-created), wrapped window classes,
// scaling, timers, drag and drop, hints and help.
#include "TestControls.h"

#include <classes/Filer.h>
#include <classes/Published.h>
#include <classes/Streaming.h>
#include <rtl/Streams.h>
#include <vcl/ComboBox.h>
#include <vcl/ExtCtrls.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <vcl/Splitter.h>
#include <vcl/StdExtCtrls.h>
#include <win/CtlMessages.h>

namespace {

class ControlTest : public VclTest {};

TEST(ControlMessages, NumbersFollowTheClassLibrary) {
  struct Case {
    UINT value, expected;
  };
  const Case cases[] = {
      {CM_BASE, 0xB000},          {CM_ACTIVATE, 0xB000},       {CM_CANCELMODE, 0xB004},
      {CM_DIALOGKEY, 0xB005},     {CM_FOCUSCHANGED, 0xB007},   {CM_VISIBLECHANGED, 0xB00B},
      {CM_TEXTCHANGED, 0xB012},   {CM_MOUSEENTER, 0xB013},     {CM_SHOWINGCHANGED, 0xB019},
      {CM_ENTER, 0xB01A},         {CM_EXIT, 0xB01B},           {CM_WANTSPECIALKEY, 0xB01E},
      {CM_RELEASE, 0xB021},       {CM_TABSTOPCHANGED, 0xB028}, {CM_CONTROLLISTCHANGE, 0xB02C},
      {CM_CHILDKEY, 0xB02E},      {CM_DRAG, 0xB02F},           {CM_HINTSHOW, 0xB030},
      {CM_RECREATEWND, 0xB033},   {CM_CONTROLCHANGE, 0xB036},  {CM_CHANGED, 0xB037},
      {CN_BASE, 0xBC00},          {CN_COMMAND, 0xBD11},        {CN_KEYDOWN, 0xBD00},
      {CN_CHAR, 0xBD02},          {CN_CTLCOLOREDIT, 0xBD33},   {CN_DRAWITEM, 0xBC2B},
      {CN_NOTIFY, 0xBC4E},        {CN_HSCROLL, 0xBD14},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << std::hex << c.expected;
}

// A descendant adds handlers with one line each and chains to the inherited handling.
class TCountingBox : public TTestBox {
  DECLARE_CLASS(TCountingBox, TTestBox)
  DECLARE_MESSAGE_MAP
public:
  explicit TCountingBox(TComponent* owner) : TTestBox(owner) {}
  int enters = 0;
  int userMessages = 0;
  void CMEnter(TMessage& message) {
    ++enters;
    INHERITED_MESSAGE(message);  // TTestBox's handler, which logs and calls its own inherited
  }
  void WMUser(TMessage& message) {
    ++userMessages;
    message.Result = 42;
    INHERITED_MESSAGE(message);  // no ancestor handler: DefaultHandler (DefWindowProc: 0)
    message.Result += 1;
  }
};
IMPLEMENT_CLASS(TCountingBox) {}
BEGIN_MESSAGE_MAP(TCountingBox)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(WM_USER + 7, TMessage, WMUser)
END_MESSAGE_MAP

TEST_F(ControlTest, MessageMapsDispatchByNumberAndChainToTheInheritedHandler) {
  TForm form(nullptr);
  form.SetBounds(10, 10, 300, 200);
  auto* box = new TCountingBox(&form);
  box->SetName("Counting");
  box->SetParent(&form);
  struct Enter : TObject {
    int n = 0;
    void On(TObject*) { ++n; }
  } onEnter;
  box->OnEnter = TNotifyEvent(&onEnter, &Enter::On);
  form.Show();
  EXPECT_EQ(box->enters, 1);
  EXPECT_EQ(onEnter.n, 1);
  EXPECT_EQ(JoinLog({"enter"}), "enter Counting");
  // From the window layer and from code alike.
  EXPECT_EQ(SendMessage(box->GetHandle(), WM_USER + 7, 0, 0), 1);
  EXPECT_EQ(box->Perform(WM_USER + 7, 0, 0), 1);
  EXPECT_EQ(box->userMessages, 2);
  // WindowProc can be replaced to watch or filter messages (and restored).
  struct Spy : TObject {
    TWndMethod old;
    std::vector<UINT> seen;
    void Proc(TMessage& m) {
      seen.push_back(m.Msg);
      old(m);
    }
  } spy;
  spy.old = box->WindowProc;
  box->WindowProc = TWndMethod(&spy, &Spy::Proc);
  EXPECT_EQ(box->Perform(WM_USER + 7, 0, 0), 1);
  box->WindowProc = spy.old;
  EXPECT_EQ(spy.seen, (std::vector<UINT>{WM_USER + 7}));
}

TEST_F(ControlTest, WindowsAreMadeOnDemandAndKeepTextAndPlaceWhenRecreated) {
  TForm form(nullptr);
  form.SetBounds(50, 40, 300, 200);
  form.SetCaption("Built in code");
  auto* box = new TTestBox(&form);
  box->SetParent(&form);
  box->SetBounds(5, 6, 70, 30);
  box->SetCaption("Hello");
  EXPECT_FALSE(form.HandleAllocated());
  EXPECT_FALSE(box->HandleAllocated());
  EXPECT_EQ(box->GetText(), "Hello");
  HWND h = box->GetHandle();  // the parent's window comes first
  EXPECT_TRUE(form.HandleAllocated());
  EXPECT_EQ(GetWindowText(h), "Hello");
  EXPECT_FALSE(IsWindowVisible(h));  // the form does not show yet
  form.Show();
  EXPECT_TRUE(IsWindowVisible(h));
  RECT r;
  GetWindowRect(h, &r);
  POINT origin = form.ClientToScreen(TPoint{5, 6});
  EXPECT_EQ(r.left, origin.x);
  EXPECT_EQ(r.top, origin.y);
  // A change of border style makes a new window with the same children, text and place.
  form.SetBorderStyle(bsDialog);
  EXPECT_NE(GetWindowLong(form.GetHandle(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
  EXPECT_EQ(GetWindowText(form.GetHandle()), "Built in code");
  EXPECT_EQ(box->GetText(), "Hello");
  EXPECT_TRUE(IsWindowVisible(box->GetHandle()));
  EXPECT_EQ(box->GetBoundsRect(), (TRect{5, 6, 75, 36}));
  EXPECT_EQ(GetParent(box->GetHandle()), form.GetHandle());
  // Text set through the window shows in the control and the other way round.
  SetWindowText(box->GetHandle(), "Via window");
  EXPECT_EQ(box->GetCaption(), "Via window");
  char buf[5];
  EXPECT_EQ(box->GetTextBuf(buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "Via ");
  // Hiding a control hides its window; the form's tab goes past it.
  box->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(box->GetHandle()));
}

TEST_F(ControlTest, AlignPlacesChildrenAlongTheEdgesInOrder) {
  TForm form(nullptr);
  form.SetBorderStyle(bsNone);
  form.SetBounds(0, 0, 300, 200);
  auto make = [&](TAlign align, int w, int h) {
    auto* p = new TTestPanel(&form);
    p->SetBounds(0, 0, w, h);
    p->SetParent(&form);
    p->SetAlign(align);
    return p;
  };
  TTestPanel* top = make(alTop, 10, 30);
  TTestPanel* bottom = make(alBottom, 10, 20);
  TTestPanel* left = make(alLeft, 40, 10);
  TTestPanel* client = make(alClient, 10, 10);
  form.Show();
  EXPECT_EQ(top->GetBoundsRect(), (TRect{0, 0, 300, 30}));
  EXPECT_EQ(bottom->GetBoundsRect(), (TRect{0, 180, 300, 200}));
  EXPECT_EQ(left->GetBoundsRect(), (TRect{0, 30, 40, 180}));
  EXPECT_EQ(client->GetBoundsRect(), (TRect{40, 30, 300, 180}));
  form.SetBounds(0, 0, 400, 300);
  EXPECT_EQ(client->GetBoundsRect(), (TRect{40, 30, 400, 280}));
  top->SetVisible(false);
  EXPECT_EQ(left->GetBoundsRect(), (TRect{0, 0, 40, 280}));
}

// A parent aligns its children however they became aligned: aligned after they were put on
// it, aligned before, aligned by their class (a splitter), taken from another parent, or with
// another child set back to alNone. Each parent is resized and its aligned child fills its
// edge again.
TEST_F(ControlTest, AParentAlignsItsChildrenHoweverTheyBecameAligned) {
  TForm form(nullptr);
  form.SetBorderStyle(bsNone);
  form.SetBounds(0, 0, 400, 300);
  auto make = [&](TWinControl* parent, TAlign align, int w, int h) {
    auto* p = new TTestPanel(&form);
    p->SetBounds(0, 0, w, h);
    if (align != alNone) p->SetAlign(align);
    p->SetParent(parent);
    return p;
  };
  TTestPanel* afterParent = make(&form, alNone, 100, 100);
  TTestPanel* client = make(afterParent, alNone, 10, 10);
  client->SetAlign(alClient);
  TTestPanel* byClass = make(&form, alNone, 100, 100);
  auto* splitter = new TSplitter(&form);
  splitter->SetParent(byClass);
  TTestPanel* before = make(&form, alNone, 100, 100);
  TTestPanel* top = make(before, alTop, 10, 20);
  TTestPanel* bottom = make(before, alBottom, 10, 20);
  bottom->SetAlign(alNone);
  const TRect kept = bottom->GetBoundsRect();
  TTestPanel* taken = make(&form, alNone, 100, 100);
  TTestPanel* moved = make(before, alRight, 30, 10);
  moved->SetParent(taken);
  form.Show();
  for (TTestPanel* parent : {afterParent, byClass, before, taken}) parent->SetBounds(0, 0, 150, 120);
  EXPECT_EQ(client->GetBoundsRect(), (TRect{0, 0, 150, 120}));
  EXPECT_EQ(splitter->GetBoundsRect(), (TRect{0, 0, 3, 120}));
  EXPECT_EQ(top->GetBoundsRect(), (TRect{0, 0, 150, 20}));
  EXPECT_EQ(moved->GetBoundsRect(), (TRect{120, 0, 150, 120}));
  // Set back to alNone, a child stays where it is.
  before->SetBounds(0, 0, 200, 160);
  EXPECT_EQ(top->GetBoundsRect(), (TRect{0, 0, 200, 20}));
  EXPECT_EQ(bottom->GetBoundsRect(), kept);
}

// A control wrapping the window layer's EDIT class: the object's handlers see the messages
// first and the class's own procedure does the rest.
class TTestEdit : public TWinControl {
  DECLARE_CLASS(TTestEdit, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TTestEdit(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 120, 22);
    SetTabStop(true);
  }
  int chars = 0;
  int changes = 0;
  void CreateParams(TCreateParams& params) override {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "EDIT");
    params.Style |= ES_AUTOHSCROLL;
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  void WMChar(TWMKey& message) {
    ++chars;
    if (message.CharCode() == 'x') return;  // swallowed: the edit never sees it
    INHERITED_MESSAGE(message);
  }
  void CNCommand(TWMCommand& message) {
    if (message.NotifyCode() == EN_CHANGE) ++changes;
  }
};
IMPLEMENT_CLASS(TTestEdit) {}
BEGIN_MESSAGE_MAP(TTestEdit)
  MESSAGE_HANDLER(WM_CHAR, TWMKey, WMChar)
  MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
END_MESSAGE_MAP

TEST_F(ControlTest, CreateSubClassWrapsAWindowClassOfTheWindowLayer) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* edit = new TTestEdit(&form);
  edit->SetParent(&form);
  edit->SetText("ab");
  form.Show();
  EXPECT_EQ(GetClassName(edit->GetHandle()), "TTestEdit");
  EXPECT_EQ(GetFocus(), edit->GetHandle());
  SendMessage(edit->GetHandle(), EM_SETSEL, 2, 2);
  D().Type("cxd");
  EXPECT_EQ(edit->GetText(), "abcd");
  EXPECT_EQ(edit->chars, 3);
  // The edit's notifications come back to the control from the parent (CN_COMMAND).
  EXPECT_EQ(edit->changes, 2);
  EXPECT_EQ(FindControl(edit->GetHandle()), edit);
}

TEST_F(ControlTest, FormsDesignedAtAnotherResolutionAreScaled) {
  std::string text =
      "object TestForm1: TTestForm1\n"
      "  Width = 300\n  Height = 200\n  PixelsPerInch = 120\n"
      "  object Box1: TTestBox\n    Left = 20\n    Top = 40\n    Width = 100\n    Height = 50\n  end\n"
      "end\n";
  TForm scaled(nullptr);
  TStringStream in(text);
  TMemoryStream bin;
  ObjectTextToBinary(&in, &bin);
  bin.SetPosition(0);
  // Read as TTestForm1's stream into a plain form: the class of the root is not checked.
  TReader reader(&bin);
  reader.SetOwner(&scaled);
  reader.ReadRootComponent(&scaled);
  auto* box = dynamic_cast<TTestBox*>(scaled.FindComponent("Box1"));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->GetBoundsRect(), (TRect{16, 32, 96, 72}));
  EXPECT_EQ(scaled.GetPixelsPerInch(), 96);
}

// A form file lists a group box before the controls placed over it (siblings on the form, as
// in a chooser laid out in boxes): the controls are above the box on the screen, take the
// clicks there and are drawn, and the last control of the list is the top window.
TEST_F(ControlTest, ControlsReadAfterAGroupBoxAreAboveIt) {
  RegisterClasses({TGroupBox::StaticClass(), TEdit::StaticClass(), TListBox::StaticClass()});
  std::string text =
      "object Chooser: TForm\n"
      "  Left = 100\n  Top = 100\n  Width = 400\n  Height = 300\n"
      "  object Box: TGroupBox\n    Left = 8\n    Top = 8\n    Width = 360\n    Height = 240\n"
      "    Caption = 'Files'\n  end\n"
      "  object Mask: TEdit\n    Left = 20\n    Top = 30\n    Width = 150\n    Height = 21\n  end\n"
      "  object Files: TListBox\n    Left = 20\n    Top = 60\n    Width = 150\n    Height = 150\n  end\n"
      "end\n";
  TForm form(nullptr);
  TStringStream in(text);
  TMemoryStream bin;
  ObjectTextToBinary(&in, &bin);
  bin.SetPosition(0);
  TReader reader(&bin);
  reader.SetOwner(&form);
  reader.ReadRootComponent(&form);
  auto* box = dynamic_cast<TGroupBox*>(form.FindComponent("Box"));
  auto* mask = dynamic_cast<TEdit*>(form.FindComponent("Mask"));
  auto* files = dynamic_cast<TListBox*>(form.FindComponent("Files"));
  ASSERT_TRUE(box && mask && files);
  form.Show();
  D().RunUntilIdle();
  EXPECT_EQ(GetWindow(form.GetHandle(), GW_CHILD), files->GetHandle()) << "the last control is on top";
  EXPECT_EQ(GetWindow(files->GetHandle(), GW_HWNDNEXT), mask->GetHandle());
  EXPECT_EQ(GetWindow(mask->GetHandle(), GW_HWNDNEXT), box->GetHandle());
  for (TWinControl* c : {static_cast<TWinControl*>(mask), static_cast<TWinControl*>(files)}) {
    SCOPED_TRACE(c->GetName());
    POINT p = ScreenOf(c, c->GetWidth() / 2, c->GetHeight() / 2);
    EXPECT_EQ(WindowFromPoint(p), c->GetHandle());
    EXPECT_EQ(D().ScreenPixel(p.x, p.y), ColorToRGB(clWindow)) << "drawn, not covered by the box";
  }
  // BringToFront and SendToBack move a control's window with it.
  box->BringToFront();
  EXPECT_EQ(GetWindow(form.GetHandle(), GW_CHILD), box->GetHandle());
  box->SendToBack();
  EXPECT_EQ(GetWindow(form.GetHandle(), GW_CHILD), files->GetHandle());
}

TEST_F(ControlTest, TimerFiresOnTheVirtualClockAndSurvivesExceptions) {
  struct Ticks : TObject {
    int n = 0;
    void On(TObject*) {
      if (++n == 2) throw Exception("tick failed");
    }
  } ticks;
  TTimer timer(nullptr);
  timer.SetInterval(100);
  timer.OnTimer = TNotifyEvent(&ticks, &Ticks::On);
  D().Advance(350);
  EXPECT_EQ(ticks.n, 3);
  ASSERT_EQ(D().MessageBoxes().size(), 1u);
  EXPECT_EQ(D().MessageBoxes()[0].text, "tick failed.");
  timer.SetEnabled(false);
  D().Advance(500);
  EXPECT_EQ(ticks.n, 3);
  timer.SetEnabled(true);
  timer.SetInterval(250);
  D().Advance(500);
  EXPECT_EQ(ticks.n, 5);
}

TEST_F(ControlTest, DragAndDropAsksTheTargetAndTellsTheSource) {
  struct Watcher : TObject {
    std::vector<std::string> log;
    bool accept = true;
    void Over(TObject* sender, TObject* source, int x, int y, TDragState state, bool& a) {
      static const char* names[] = {"enter", "leave", "move"};
      if (state != dsDragMove || log.empty() || log.back() != "move")
        log.push_back(names[state]);
      a = accept;
    }
    void Drop(TObject* sender, TObject* source, int x, int y) {
      log.push_back("drop " + static_cast<TComponent*>(source)->GetName() + " at " + std::to_string(x) + "," +
                    std::to_string(y));
    }
    void End(TObject* sender, TObject* target, int x, int y) {
      log.push_back(std::string("end ") + (target ? static_cast<TComponent*>(target)->GetName() : "nowhere"));
    }
  } w;
  TTestForm1* form = new TTestForm1(Application);
  form->Show();
  auto* swatch = form->Get<TTestSwatch>("Swatch2");
  auto* box = form->Get<TTestBox>("Box2");
  swatch->SetDragMode(dmAutomatic);
  swatch->OnEndDrag = TEndDragEvent(&w, &Watcher::End);
  box->OnDragOver = TDragOverEvent(&w, &Watcher::Over);
  box->OnDragDrop = TDragDropEvent(&w, &Watcher::Drop);
  POINT from = ScreenOf(swatch, 10, 10);
  POINT to = ScreenOf(box, 30, 20);
  D().Drag(from, to);
  EXPECT_EQ(w.log, (std::vector<std::string>{"enter", "move", "drop Swatch2 at 30,20", "end Box2"}));
  EXPECT_EQ(DragControl(), nullptr);
  // A target that refuses: the source hears of a drop on nothing.
  w.log.clear();
  w.accept = false;
  D().Drag(from, to);
  EXPECT_EQ(w.log, (std::vector<std::string>{"enter", "move", "leave", "end nowhere"}));
}

TEST_F(ControlTest, HintShowsAfterThePauseAndGoesWithTheMouse) {
  TTestForm1* form = new TTestForm1(Application);
  form->Show();
  auto* box = form->Get<TTestBox>("Box2");
  box->SetHint("Yellow box|The second box of the form");
  box->SetShowHint(true);
  POINT p = ScreenOf(box, 20, 10);
  D().MoveTo(p.x, p.y);
  EXPECT_EQ(Application->GetHint(), "The second box of the form");
  THintWindow* hint = Application->GetHintWindow();
  EXPECT_TRUE(!hint || !hint->HandleAllocated() || !IsWindowVisible(hint->GetHandle()));
  D().Advance(Application->GetHintPause() + 50);
  hint = Application->GetHintWindow();
  ASSERT_TRUE(hint && hint->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(hint->GetHandle()));
  EXPECT_EQ(hint->GetText(), "Yellow box");
  // Away from the control the hint goes.
  POINT away = ScreenOf(form, 300, 250);
  D().MoveTo(away.x, away.y);
  EXPECT_FALSE(hint->HandleAllocated() && IsWindowVisible(hint->GetHandle()));
  EXPECT_EQ(Application->GetHint(), "");
}

// While a modal dialog is up, the controls of the windows it disabled show no hint.
TEST_F(ControlTest, NoHintForAControlOfAWindowAModalDialogDisabled) {
  TTestForm1* form = new TTestForm1(Application);
  form->Show();
  auto* box = form->Get<TTestBox>("Box2");
  box->SetHint("Yellow box");
  box->SetShowHint(true);
  TTestDialog dialog(Application);
  dialog.SetBounds(600, 400, 200, 150);
  dialog.SetPosition(poDesigned);
  bool shown = true;
  WhenIdle([&] {
    POINT p = ScreenOf(box, 20, 10);
    D().MoveTo(p.x, p.y);
    D().Advance(Application->GetHintPause() + 50);
    THintWindow* hint = Application->GetHintWindow();
    shown = hint && hint->HandleAllocated() && IsWindowVisible(hint->GetHandle());
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_FALSE(shown);
}

TEST_F(ControlTest, HelpRequestsGoToTheHelpViewerWithFileCommandAndData) {
  EXPECT_FALSE(Application->HelpContext(10));  // no help file
  EXPECT_TRUE(HelpRequests().empty());
  Application->SetHelpFile("C:\\HELP\\APP.HLP");
  EXPECT_TRUE(Application->HelpContext(42));
  EXPECT_TRUE(Application->HelpCommand(HELP_CONTENTS, 0));
  EXPECT_TRUE(Application->HelpJump("Topic_1"));
  ASSERT_EQ(HelpRequests().size(), 3u);
  EXPECT_EQ(HelpRequests()[0].File, "C:\\HELP\\APP.HLP");
  EXPECT_EQ(HelpRequests()[0].Command, UINT(HELP_CONTEXT));
  EXPECT_EQ(HelpRequests()[0].Data, 42u);
  EXPECT_EQ(HelpRequests()[1].Command, UINT(HELP_CONTENTS));
  EXPECT_EQ(HelpRequests()[2].Command, UINT(HELP_COMMAND));
  EXPECT_EQ(HelpRequests()[2].Text, "JumpID(\"\",\"Topic_1\")");
}

// A form of 300 x 200 at 100, 100 holding controls placed on it (or on a panel of it).
TForm* HelpForm() {
  auto* form = new TForm(Application);
  form->SetBounds(100, 100, 300, 200);
  return form;
}
template <class T>
T* Placed(TForm* form, TWinControl* parent, int x, int y, int w, int h, int helpContext = 0) {
  auto* c = new T(form);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  c->SetHelpContext(helpContext);
  return c;
}

// A dialog's "What's this?" help: the control asked about (the combo box for the edit inside
// it, the panel's child through its panel) gets its own context as a pop-up; none without a
// positive context.
TEST_F(ControlTest, ControlPopupHelpAsksForTheControlsOwnContext) {
  TForm* form = HelpForm();
  auto* panel = Placed<TPanel>(form, form, 0, 0, 300, 200, 40);
  auto* combo = Placed<TComboBox>(form, panel, 10, 10, 120, 21, 6);
  auto* plain = Placed<TEdit>(form, panel, 10, 50, 120, 21);
  form->Show();
  HWND inner = GetWindow(combo->GetHandle(), GW_CHILD);
  ASSERT_NE(inner, nullptr);
  HELPINFO info;
  info.hItemHandle = inner;
  EXPECT_EQ(HelpInfoControl(LPARAM(&info)), combo);
  info.hItemHandle = plain->GetHandle();
  EXPECT_EQ(HelpInfoControl(LPARAM(&info)), plain);
  info.iContextType = HELPINFO_MENUITEM;
  EXPECT_EQ(HelpInfoControl(LPARAM(&info)), nullptr);
  EXPECT_EQ(HelpInfoControl(0), nullptr);

  HelpRequests().clear();
  EXPECT_TRUE(ControlPopupHelp(form->GetHandle(), "DLG.HLP", combo));
  EXPECT_FALSE(ControlPopupHelp(form->GetHandle(), "DLG.HLP", plain));  // 0: not its parent's 40
  plain->SetHelpContext(-3);
  EXPECT_FALSE(ControlPopupHelp(form->GetHandle(), "DLG.HLP", plain));
  EXPECT_FALSE(ControlPopupHelp(form->GetHandle(), "DLG.HLP", nullptr));
  ASSERT_EQ(HelpRequests().size(), 1u);
  EXPECT_EQ(HelpRequests()[0].File, "DLG.HLP");
  EXPECT_EQ(HelpRequests()[0].Command, UINT(HELP_CONTEXTPOPUP));
  EXPECT_EQ(HelpRequests()[0].Data, 6u);
  form->Free();
}

// F1 in an edit or a list box asks for help as in any other window: the form answers with
// the control's context.
TEST_F(ControlTest, F1InEditsAndListBoxesAsksForTheirHelp) {
  TForm* form = HelpForm();
  auto* edit = Placed<TEdit>(form, form, 10, 10, 120, 21, 11);
  auto* list = Placed<TListBox>(form, form, 10, 50, 120, 60, 12);
  form->Show();
  Application->SetHelpFile("APP.HLP");
  HelpRequests().clear();
  for (TWinControl* c : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(list)}) {
    c->SetFocus();
    D().Key(VK_F1);
  }
  ASSERT_EQ(HelpRequests().size(), 2u);
  EXPECT_EQ(HelpRequests()[0].Data, 11u);
  EXPECT_EQ(HelpRequests()[1].Data, 12u);
  EXPECT_EQ(edit->GetText(), "");
  Application->SetHelpFile("");
  form->Free();
}

// Clicking into an editable combo box moves the form's focused control to the combo at once:
// the control left gets its exit before anything is typed.
TEST_F(ControlTest, FocusIntoAComboBoxsEditExitsTheControlLeft) {
  struct Exits : TObject {
    int count = 0;
    void Exit(TObject*) { ++count; }
  } exits;
  TForm* form = HelpForm();
  auto* edit = Placed<TEdit>(form, form, 10, 10, 120, 21);
  edit->OnExit = TNotifyEvent(&exits, &Exits::Exit);
  auto* combo = Placed<TComboBox>(form, form, 10, 50, 120, 21);
  form->Show();
  edit->SetFocus();
  POINT p = ScreenOf(combo, 10, 10);
  D().Click(p.x, p.y);
  EXPECT_EQ(exits.count, 1);
  EXPECT_EQ(form->GetActiveControl(), combo);
  form->Free();
}

TEST_F(ControlTest, ScreenFollowsTheActiveFormAndControl) {
  struct Changes : TObject {
    int forms = 0, controls = 0;
    void Form(TObject*) { ++forms; }
    void Control(TObject*) { ++controls; }
  } changes;
  Screen->OnActiveFormChange = TNotifyEvent(&changes, &Changes::Form);
  Screen->OnActiveControlChange = TNotifyEvent(&changes, &Changes::Control);
  TTestForm1* a = new TTestForm1(Application);
  a->Show();
  EXPECT_EQ(Screen->GetActiveForm(), a);
  EXPECT_EQ(Screen->GetActiveControl(), a->Get<TTestBox>("Box1"));
  TForm* b = new TForm(Application);
  auto* other = new TTestBox(b);
  other->SetParent(b);
  b->Show();
  EXPECT_EQ(Screen->GetActiveForm(), b);
  EXPECT_EQ(Screen->GetActiveControl(), other);
  EXPECT_EQ(Screen->GetFormCount(), 2);
  EXPECT_EQ(Screen->GetCustomForms(0), b);  // most recently active first
  EXPECT_GE(changes.forms, 2);
  EXPECT_GE(changes.controls, 2);
  delete b;
  EXPECT_EQ(Screen->GetFormCount(), 1);
  Screen->OnActiveFormChange = nullptr;
  Screen->OnActiveControlChange = nullptr;
  EXPECT_GT(Screen->GetWidth(), 0);
  EXPECT_EQ(Screen->GetPixelsPerInch(), 96);
  TRect work = Screen->GetWorkAreaRect();
  EXPECT_LT(work.bottom, Screen->GetHeight());  // the taskbar takes the bottom
}

}  // namespace
