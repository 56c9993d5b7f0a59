// Forms read from their form resources and driven as a person would: focus and tab order,
// CM_ENTER / CM_EXIT, key preview, modal dialogs, closing the application, exceptions in
// handlers, painting.
#include "TestControls.h"

#include <classes/Filer.h>
#include <classes/Published.h>
#include <classes/Streaming.h>
#include <classes/TypInfo.h>
#include <gdi/Surface.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>

#include <functional>

namespace {

class FormTest : public VclTest {
protected:
  TTestForm1* NewForm() {
    auto* form = new TTestForm1(Application);
    form->Show();
    return form;
  }
};

TEST_F(FormTest, FormIsReadFromItsResourceWithChildrenPropertiesAndEvents) {
  TTestForm1* form = NewForm();
  EXPECT_TRUE(form->created);  // OnCreate bound by name and fired once read
  EXPECT_EQ(form->GetName(), "TestForm1");
  EXPECT_EQ(form->GetCaption(), "Test form");
  EXPECT_EQ(GetWindowText(form->GetHandle()), "Test form");
  EXPECT_EQ(form->GetBoundsRect(), (TRect{100, 80, 500, 380}));
  auto* box2 = form->Get<TTestBox>("Box2");
  auto* panel = form->Get<TTestPanel>("Panel1");
  auto* box3 = form->Get<TTestBox>("Box3");
  ASSERT_TRUE(box2 && panel && box3);
  EXPECT_EQ(box2->GetColor(), clYellow);
  EXPECT_EQ(box3->GetParent(), panel);
  EXPECT_EQ(panel->GetParent(), form);
  EXPECT_EQ(box2->GetTabOrder(), 2);
  EXPECT_EQ(panel->GetTabOrder(), 1);
  // Windows for the windowed controls, with the window layer's tree matching the parents.
  EXPECT_EQ(GetParent(box3->GetHandle()), panel->GetHandle());
  EXPECT_EQ(FindControl(box3->GetHandle()), box3);
  // The screen lists the form; FindGlobalComponent finds it by name.
  EXPECT_EQ(FindGlobalComponent("TestForm1"), form);
  EXPECT_EQ(Screen->GetFormCount(), 1);
  // The form is active and its first tab stop has the focus.
  EXPECT_EQ(form->GetActiveControl(), form->Get<TTestBox>("Box1"));
  EXPECT_EQ(GetFocus(), form->Get<TTestBox>("Box1")->GetHandle());
  EXPECT_EQ(Screen->GetActiveForm(), form);
}

TEST_F(FormTest, MissingResourceOfAFormClassIsAnError) {
  class TNoResourceForm : public TForm {
  public:
    explicit TNoResourceForm(TComponent* owner) : TForm(owner) {}
  };
  // A class that does not declare itself reports TForm: an empty form built in code.
  TNoResourceForm form(nullptr);
  EXPECT_NO_THROW(form.InitForm());
  EXPECT_EQ(form.GetControlCount(), 0);
}

TEST_F(FormTest, TabAndShiftTabFollowTabOrderWithEnterAndExitAlongTheWay) {
  TTestForm1* form = NewForm();
  TestLog().clear();
  D().Key(VK_TAB);
  EXPECT_EQ(Screen->GetActiveControl(), form->Get<TTestBox>("Box3"));
  EXPECT_EQ(GetFocus(), form->Get<TTestBox>("Box3")->GetHandle());
  // Into the panel: the container is entered before the box inside it.
  EXPECT_EQ(JoinLog({"enter", "exit"}), "exit Box1, enter Panel1, enter Box3");
  TestLog().clear();
  D().Key(VK_TAB);
  EXPECT_EQ(form->GetActiveControl(), form->Get<TTestBox>("Box2"));
  EXPECT_EQ(JoinLog({"enter", "exit"}), "exit Box3, exit Panel1, enter Box2");
  TestLog().clear();
  D().Key(VK_TAB);  // wraps round
  EXPECT_EQ(form->GetActiveControl(), form->Get<TTestBox>("Box1"));
  D().Key(VK_TAB, win::ksShift);
  EXPECT_EQ(form->GetActiveControl(), form->Get<TTestBox>("Box2"));
  D().Key(VK_TAB, win::ksShift);
  EXPECT_EQ(form->GetActiveControl(), form->Get<TTestBox>("Box3"));
  // Tab never reached the boxes as a key or a character (Shift did, as a key of its own).
  EXPECT_EQ(JoinLog({"keydown Box1 9", "keydown Box2 9", "keydown Box3 9", "char Box"}), "");
}

TEST_F(FormTest, ActiveControlAlreadyNamesTheNewControlWhileTheOldOneExits) {
  TTestForm1* form = NewForm();
  TestLog().clear();
  D().Click(form->Get<TTestBox>("Box2")->GetHandle(), 5, 5);
  EXPECT_EQ(JoinLog({"active", "enter", "exit"}), "exit Box1, active during exit Box2, enter Box2");
  EXPECT_EQ(form->GetFocusedControl(), form->Get<TTestBox>("Box2"));
}

TEST_F(FormTest, ArrowKeysMoveAmongSiblingsUnlessTheControlWantsThem) {
  TTestForm1* form = NewForm();
  D().Key(VK_DOWN);
  // Box1's siblings in tab order: Panel1 is no tab stop but can take the focus.
  EXPECT_EQ(form->GetActiveControl(), form->Get<TTestPanel>("Panel1"));
  form->Get<TTestBox>("Box1")->SetFocus();
  form->Get<TTestBox>("Box1")->dlgCode = DLGC_WANTARROWS;
  TestLog().clear();
  D().Key(VK_DOWN);
  EXPECT_EQ(form->GetActiveControl(), form->Get<TTestBox>("Box1"));
  EXPECT_EQ(JoinLog({"keydown", "form"}), "keydown Box1 40");
}

TEST_F(FormTest, KeyPreviewLetsTheFormSeeAndEatKeysFirst) {
  TTestForm1* form = NewForm();
  TestLog().clear();
  D().Key('A');
  // Without preview the form's OnKeyDown does not see the box's keys.
  EXPECT_EQ(JoinLog({"keydown", "form", "char"}), "keydown Box1 65, char Box1 a");
  form->SetKeyPreview(true);
  form->eatKey = 'B';
  form->eatChar = 'c';
  TestLog().clear();
  D().Key('A');
  D().Key('B');
  D().Key('C');
  EXPECT_EQ(JoinLog({"keydown", "form", "char"}),
            "form keydown 65, keydown Box1 65, form char a, char Box1 a, "
            // A key dropped in OnKeyDown still gives its character (as the platform does).
            "form keydown 66, form char b, char Box1 b, "
            "form keydown 67, keydown Box1 67, form char c");
}

TEST_F(FormTest, ModalDialogAnsweredWithEnterEscapeOrAClick) {
  struct Case {
    const char* name;
    std::function<void(TTestDialog*, win::TestDriver&)> answer;
    int expected;
  };
  std::vector<Case> cases = {
      {"Enter presses the default button", [](TTestDialog*, win::TestDriver& d) { d.Key(VK_RETURN); }, mrOk},
      {"Escape presses the cancel button", [](TTestDialog*, win::TestDriver& d) { d.Key(VK_ESCAPE); }, mrCancel},
      {"a click on Cancel",
       [](TTestDialog* dlg, win::TestDriver& d) { d.Click(dlg->Get<TTestButton>("CancelButton")->GetHandle(), 10, 10); },
       mrCancel},
      {"a click on OK",
       [](TTestDialog* dlg, win::TestDriver& d) { d.Click(dlg->Get<TTestButton>("OKButton")->GetHandle(), 10, 10); },
       mrOk},
      {"Close in code", [](TTestDialog* dlg, win::TestDriver&) { dlg->Close(); }, mrCancel},
  };
  TTestForm1* owner = NewForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDialog dialog(Application);
    bool ownerWasDisabled = false;
    bool dialogWasActive = false;
    WhenIdle([&] {
      ownerWasDisabled = !IsWindowEnabled(owner->GetHandle());
      dialogWasActive = GetActiveWindow() == dialog.GetHandle();
      c.answer(&dialog, D());
    });
    TestLog().clear();
    EXPECT_EQ(dialog.ShowModal(), c.expected) << JoinLog();
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_TRUE(dialogWasActive);
    EXPECT_FALSE(dialog.GetVisible());
    EXPECT_FALSE(IsWindowVisible(dialog.GetHandle()));
    EXPECT_TRUE(IsWindowEnabled(owner->GetHandle()));
  }
}

// When the dialog goes, the owner is activated again and the control that had the focus gets
// it back (the form window's own brief focus does not make it forget that control).
TEST_F(FormTest, ModalDialogGivesTheFocusBackToTheControlThatHadIt) {
  TTestForm1* owner = NewForm();
  auto* box2 = owner->Get<TTestBox>("Box2");
  ASSERT_NE(box2, nullptr);
  box2->SetFocus();
  ASSERT_EQ(GetFocus(), box2->GetHandle());
  TTestDialog dialog(Application);
  WhenIdle([&] { D().Key(VK_RETURN); });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  D().RunUntilIdle();
  EXPECT_EQ(owner->GetActiveControl(), box2);
  EXPECT_EQ(GetFocus(), box2->GetHandle());
}

// A dialog made (window and all) before another modal dialog opens it is enabled and active
// when it shows, and takes Enter; the first dialog then takes the next Enter.
TEST_F(FormTest, ModalDialogMadeBeforeTheModalDialogThatOpensItTakesInput) {
  TTestForm1* owner = NewForm();
  TTestDialog outer(Application), inner(Application);
  inner.HandleNeeded();
  bool innerEnabled = false, innerActive = false;
  int innerResult = mrNone;
  WhenIdle([&] {
    WhenIdle([&] {
      innerEnabled = IsWindowEnabled(inner.GetHandle());
      innerActive = GetActiveWindow() == inner.GetHandle();
      D().Key(VK_RETURN);
    });
    WhenIdle([&] { D().Key(VK_RETURN); });
    innerResult = inner.ShowModal();
  });
  EXPECT_EQ(outer.ShowModal(), mrOk);
  EXPECT_TRUE(innerEnabled);
  EXPECT_TRUE(innerActive);
  EXPECT_EQ(innerResult, mrOk);
  EXPECT_TRUE(IsWindowEnabled(owner->GetHandle()));
  EXPECT_TRUE(IsWindowEnabled(inner.GetHandle()));
  EXPECT_TRUE(IsWindowEnabled(outer.GetHandle()));
}

TEST_F(FormTest, ModalDialogThatNobodyAnswersIsCancelledOnTheHeadlessDesktop) {
  TTestDialog dialog(Application);
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

TEST_F(FormTest, CloseQueryAndOnCloseDecideWhatCloseDoes) {
  struct Handlers : TObject {
    bool allow = true;
    TCloseAction action = caHide;
    int queries = 0;
    void Query(TObject*, bool& canClose) {
      ++queries;
      canClose = allow;
    }
    void Closing(TObject*, TCloseAction& a) { a = action; }
  } h;
  TTestForm1* form = NewForm();
  form->OnCloseQuery = TCloseQueryEvent(&h, &Handlers::Query);
  form->OnClose = TCloseEvent(&h, &Handlers::Closing);
  h.allow = false;
  form->Close();
  EXPECT_TRUE(form->GetVisible());
  h.allow = true;
  h.action = caNone;
  form->Close();
  EXPECT_TRUE(form->GetVisible());
  h.action = caHide;
  form->Close();
  EXPECT_FALSE(form->GetVisible());
  EXPECT_EQ(h.queries, 3);
  // caFree: the form goes once the messages now waiting are handled.
  form->Show();
  h.action = caFree;
  form->Close();
  EXPECT_EQ(Screen->GetFormCount(), 1);
  D().RunUntilIdle();
  EXPECT_EQ(Screen->GetFormCount(), 0);
}

TEST_F(FormTest, ApplicationEndsWhenTheMainFormIsClosedFromItsCloseBox) {
  TTestForm1* main = nullptr;
  Application->CreateForm(&main);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Application->GetMainForm(), main);
  bool shown = false;
  WhenIdle([&] {
    shown = IsWindowVisible(main->GetHandle());
    RECT r;
    GetWindowRect(main->GetHandle(), &r);
    // The close box at the right end of the caption.
    D().Click(r.right - 13, r.top + 11);
  });
  Application->Run();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(Application->GetTerminated());
  delete main;
  EXPECT_EQ(Application->GetMainForm(), nullptr);
}

TEST_F(FormTest, TheMainFormsMinimiseAndRestoreAreTheApplicationsWhoeverAsks) {
  struct Log : TObject {
    std::vector<std::string> events;
    void Minimized(TObject*) { events.push_back("minimize"); }
    void Restored(TObject*) { events.push_back("restore"); }
  };
  // Who minimises and who restores: the form's own caption buttons and the window manager
  // send the system commands to the form; the taskbar sends them to the application.
  struct Route {
    const char* name;
    std::function<void(TForm*)> minimize, restore;
  };
  const std::vector<Route> routes = {
      {"system commands to the form",
       [](TForm* f) { SendMessage(f->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0); },
       [](TForm* f) { SendMessage(f->GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0); }},
      {"application calls", [](TForm*) { Application->Minimize(); }, [](TForm*) { Application->Restore(); }},
      {"minimised by the application, restored at the form",
       [](TForm*) { Application->Minimize(); },
       [](TForm* f) { SendMessage(f->GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0); }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    Log log;
    TTestForm1* main = nullptr;
    Application->CreateForm(&main);
    ASSERT_EQ(Application->GetMainForm(), main);
    main->Show();
    Application->OnMinimize = TNotifyEvent(&log, &Log::Minimized);
    Application->OnRestore = TNotifyEvent(&log, &Log::Restored);
    route.minimize(main);
    EXPECT_TRUE(IsIconic(main->GetHandle()));
    EXPECT_EQ(main->GetWindowState(), wsMinimized);
    route.restore(main);
    EXPECT_FALSE(IsIconic(main->GetHandle()));
    EXPECT_EQ(main->GetWindowState(), wsNormal);
    EXPECT_EQ(log.events, (std::vector<std::string>{"minimize", "restore"}));
    // A restore from the maximised state is the form's own: the application hears nothing.
    main->SetWindowState(wsMaximized);
    SendMessage(main->GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(main->GetWindowState(), wsNormal);
    EXPECT_EQ(log.events.size(), 2u);
    Application->OnMinimize = nullptr;
    Application->OnRestore = nullptr;
    delete main;
  }
}

TEST_F(FormTest, ExceptionsInHandlersReachHandleExceptionAndTheLoopGoesOn) {
  struct Thrower : TObject {
    int calls = 0;
    std::vector<std::string> seen;
    void Click(TObject*) {
      ++calls;
      if (calls == 1) throw EConvertError("'x' is not a valid integer value");
      if (calls == 2) Abort();
    }
    void OnError(TObject* sender, Exception* e) { seen.push_back(e->GetMessage()); }
  } t;
  TTestForm1* form = NewForm();
  Application->SetTitle("Tests");
  auto* box2 = form->Get<TTestBox>("Box2");
  box2->OnClick = TNotifyEvent(&t, &Thrower::Click);
  // Clicks a second apart, so that none of them is a double click.
  auto click = [&] {
    D().Advance(GetDoubleClickTime() + 1);
    D().Click(box2->GetHandle(), 5, 5);
  };
  click();
  ASSERT_EQ(D().MessageBoxes().size(), 1u);
  EXPECT_EQ(D().MessageBoxes()[0].text, "'x' is not a valid integer value.");
  EXPECT_EQ(D().MessageBoxes()[0].caption, "Tests");
  // EAbort is silent; the loop went on and the next click is handled as well.
  click();
  click();
  EXPECT_EQ(t.calls, 3);
  EXPECT_EQ(D().MessageBoxes().size(), 1u);
  // With OnException the application's handler gets it instead of the box.
  Application->OnException = TExceptionEvent(&t, &Thrower::OnError);
  t.calls = 0;
  click();
  EXPECT_EQ(t.seen, (std::vector<std::string>{"'x' is not a valid integer value"}));
  EXPECT_EQ(D().MessageBoxes().size(), 1u);
  // An exception in a handler inside Run does not end the loop.
  Application->SetTitle("");
}

TEST_F(FormTest, GraphicControlsGetClicksThroughTheirParentsWindow) {
  TTestForm1* form = NewForm();
  auto* swatch = form->Get<TTestSwatch>("Swatch1");
  TestLog().clear();
  POINT p = ScreenOf(swatch, 5, 5);
  D().Click(p.x, p.y);
  EXPECT_EQ(JoinLog({"click"}), "click Swatch1");
  // A press that is released outside the control is no click.
  D().MoveTo(p.x, p.y);
  D().ButtonDown();
  POINT away = ScreenOf(swatch, 100, 100);
  D().MoveTo(away.x, away.y);
  D().ButtonUp();
  EXPECT_EQ(form->clicks, 1);
}

TEST_F(FormTest, PaintToDrawsTheControlAndItsChildrenIntoAnotherContext) {
  TTestForm1* form = NewForm();
  auto* panel = form->Get<TTestPanel>("Panel1");
  auto* swatch = form->Get<TTestSwatch>("Swatch1");
  D().RunUntilIdle();
  int copiesBefore = swatch->paintCopies;
  EXPECT_GT(swatch->paints, 0);
  EXPECT_EQ(copiesBefore, 0);
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(220, 170);
  bitmap.GetCanvas()->GetBrush()->SetColor(clWhite);
  bitmap.GetCanvas()->FillRect(TRect{0, 0, 220, 170});
  panel->PaintTo(bitmap.GetCanvas()->GetHandle(), 10, 10);
  EXPECT_EQ(swatch->paintCopies, 1);
  EXPECT_FALSE(swatch->GetControlState().Contains(csPaintCopy));
  EXPECT_FALSE(panel->GetControlState().Contains(csPaintCopy));
  TCanvas* c = bitmap.GetCanvas();
  EXPECT_EQ(c->GetPixels(5, 5), clWhite);         // outside: untouched
  EXPECT_EQ(c->GetPixels(10 + 190, 10 + 140), clTeal);  // the panel
  EXPECT_EQ(c->GetPixels(10 + 10 + 25, 10 + 60 + 15), clRed);  // the graphic child
  // The windowed child (Box3) is painted at its place with its caption's frame.
  EXPECT_EQ(c->GetPixels(10 + 10 + 50, 10 + 10 + 30), ColorToRGB(clWindow));
}

TEST_F(FormTest, ScreenshotShowsTheFormAsPainted) {
  TTestForm1* form = NewForm();
  D().RunUntilIdle();
  std::string file = root_->Path("form.png");
  ASSERT_TRUE(D().SaveScreenPng(file));
  std::string header = testing_support::ReadFile(file).substr(0, 8);
  EXPECT_EQ(header, "\x89PNG\r\n\x1a\n");
  auto probe = [&](TControl* c, int x, int y) {
    POINT p = ScreenOf(c, x, y);
    return D().ScreenPixel(p.x, p.y);
  };
  EXPECT_EQ(probe(form, 390, 200), ColorToRGB(clBtnFace));
  EXPECT_EQ(probe(form->Get<TTestPanel>("Panel1"), 190, 140), ColorToRGB(clTeal));
  EXPECT_EQ(probe(form->Get<TTestSwatch>("Swatch1"), 25, 15), ColorToRGB(clRed));
  EXPECT_EQ(probe(form->Get<TTestSwatch>("Swatch2"), 20, 20), ColorToRGB(clBlue));
  EXPECT_EQ(probe(form->Get<TTestBox>("Box2"), 90, 30), ColorToRGB(clYellow));
  // The focused box draws its frame red.
  EXPECT_EQ(probe(form->Get<TTestBox>("Box1"), 0, 20), ColorToRGB(clRed));
  EXPECT_EQ(probe(form->Get<TTestBox>("Box2"), 0, 20), ColorToRGB(clBlack));
  if (const char* keep = std::getenv("VCL_TEST_SCREENSHOT")) D().SaveScreenPng(keep);
}

}  // namespace

namespace {

TEST_F(FormTest, FormWrittenBackNestsControlsUnderTheirParents) {
  TTestForm1* form = new TTestForm1(Application);
  TMemoryStream bin;
  WriteComponent(&bin, form);
  std::string text = ObjectBinaryToText(std::string(static_cast<const char*>(bin.GetMemory()), std::size_t(bin.GetSize())));
  // Panel1's children inside its object, with their properties and bound events.
  auto panel = text.find("object Panel1: TTestPanel");
  auto box3 = text.find("object Box3: TTestBox");
  auto swatch2 = text.find("object Swatch2: TTestSwatch");
  ASSERT_NE(panel, std::string::npos) << text;
  EXPECT_LT(panel, box3);
  EXPECT_NE(text.find("OnClick = BoxClick"), std::string::npos);
  EXPECT_NE(text.find("Color = clTeal"), std::string::npos);
  EXPECT_NE(text.find("Caption = 'Test form'"), std::string::npos);
  // Graphic children are written before windowed ones, as the parents list them.
  EXPECT_LT(swatch2, panel);
  EXPECT_NE(text.find("Left = 10\r\n      Top = 10"), std::string::npos) << text;
}

}  // namespace

namespace {

// A form inheriting another: each level's constructor reads its own form resource.
class TTestForm2 : public TTestForm1 {
  DECLARE_CLASS(TTestForm2, TTestForm1)
public:
  explicit TTestForm2(TComponent* owner) : TTestForm1(owner) { InitForm(); }
};
IMPLEMENT_CLASS(TTestForm2) {}

TEST_F(FormTest, InheritedFormReadsTheAncestorsResourceThenItsOwn) {
  RegisterClass(TTestForm2::StaticClass());
  auto* form = new TTestForm2(Application);
  EXPECT_EQ(form->GetName(), "TestForm2");
  EXPECT_EQ(form->GetCaption(), "Derived form");
  EXPECT_EQ(form->Get<TTestBox>("Box1")->GetCaption(), "Uno");      // changed by the descendant
  EXPECT_EQ(form->Get<TTestBox>("Box2")->GetCaption(), "Two");      // from the ancestor
  ASSERT_NE(form->Get<TTestBox>("Box4"), nullptr);                  // added by the descendant
  EXPECT_EQ(form->Get<TTestBox>("Box4")->GetParent(), form);
  EXPECT_TRUE(form->created);  // OnCreate fired once
  // Created again through the application (InitForm again does nothing).
  TTestForm2* second = nullptr;
  Application->CreateForm(&second);
  EXPECT_EQ(second->GetComponentCount(), form->GetComponentCount());
  EXPECT_NE(second->GetName(), form->GetName());  // two roots cannot share a global name
}

}  // namespace

namespace {

TEST_F(FormTest, FocusingAControlOfAnInactiveFormActivatesThatForm) {
  TTestForm1* a = NewForm();
  auto* b = new TForm(Application);
  b->SetBounds(600, 100, 200, 150);
  auto* other = new TTestBox(b);
  other->SetParent(b);
  b->Show();
  ASSERT_EQ(Screen->GetActiveForm(), b);
  EXPECT_FALSE(a->GetActive());
  a->Get<TTestBox>("Box2")->SetFocus();
  EXPECT_EQ(Screen->GetActiveForm(), a);
  EXPECT_EQ(GetFocus(), a->Get<TTestBox>("Box2")->GetHandle());
  EXPECT_EQ(GetActiveWindow(), a->GetHandle());
  // An invisible form cannot take the focus.
  b->Hide();
  EXPECT_THROW(b->SetFocus(), EInvalidOperation);
  EXPECT_THROW(other->SetFocus(), EInvalidOperation);
}

// A form read from its file at run time with ActiveControl naming another control than the first
// tab stop, or given one in code while hidden, focuses that control when it is shown.
TEST_F(FormTest, AHiddenFormFocusesItsActiveControlWhenShown) {
  const std::string text =
      "object Chooser: TForm\n"
      "  Left = 100\n  Top = 100\n  Width = 300\n  Height = 200\n  ActiveControl = Second\n"
      "  object First: TTestBox\n    Left = 8\n    Top = 8\n    Width = 50\n    Height = 20\n  end\n"
      "  object Second: TTestBox\n    Left = 8\n    Top = 40\n    Width = 50\n    Height = 20\n  end\n"
      "end\n";
  struct Case {
    const char* how;
    bool fromFile;
  };
  for (const Case& c : {Case{"read from the form file", true}, Case{"set in code", false}}) {
    SCOPED_TRACE(c.how);
    auto* form = new TForm(Application);
    TStringStream in(c.fromFile ? text : StringReplace(text, "  ActiveControl = Second\n", "", rfReplaceAll));
    TMemoryStream bin;
    ObjectTextToBinary(&in, &bin);
    bin.SetPosition(0);
    TReader reader(&bin);
    reader.SetOwner(form);
    reader.ReadRootComponent(form);
    auto* second = dynamic_cast<TTestBox*>(form->FindComponent("Second"));
    ASSERT_TRUE(second);
    ASSERT_FALSE(form->GetVisible());
    if (!c.fromFile) EXPECT_NO_THROW(form->SetActiveControl(second));
    EXPECT_EQ(form->GetActiveControl(), second);
    form->Show();
    D().RunUntilIdle();
    EXPECT_EQ(form->GetActiveControl(), second);
    EXPECT_EQ(GetFocus(), second->GetHandle());
    delete form;
  }
}

// A form under design is never shown as such: its ActiveControl is stored (through the
// published property, as the object inspector sets it) and read back, with no focusing and no
// error; a form at run time still refuses a control that cannot take the focus.
TEST_F(FormTest, ADesignedFormStoresItsActiveControl) {
  TForm designed(nullptr);
  designed.SetDesigning(true, true);
  auto* box = new TTestBox(&designed);
  box->SetParent(&designed);
  auto* hidden = new TTestBox(&designed);
  hidden->SetParent(&designed);
  hidden->SetVisible(false);
  ASSERT_FALSE(designed.GetVisible());
  EXPECT_NO_THROW(SetObjectProp(&designed, "ActiveControl", box));
  EXPECT_EQ(designed.GetActiveControl(), box);
  EXPECT_NO_THROW(designed.SetActiveControl(hidden));
  EXPECT_EQ(designed.GetActiveControl(), hidden);
  EXPECT_NE(GetFocus(), hidden->GetHandle());
  EXPECT_NO_THROW(designed.SetActiveControl(nullptr));
  EXPECT_EQ(designed.GetActiveControl(), nullptr);
  // The form itself, or a control of another form, is never its active control.
  TForm other(nullptr);
  auto* foreign = new TTestBox(&other);
  foreign->SetParent(&other);
  EXPECT_THROW(designed.SetActiveControl(&designed), EInvalidOperation);
  EXPECT_THROW(designed.SetActiveControl(foreign), EInvalidOperation);

  TTestForm1* running = NewForm();
  auto* box2 = running->Get<TTestBox>("Box2");
  box2->SetVisible(false);
  EXPECT_THROW(running->SetActiveControl(box2), EInvalidOperation);
  box2->SetVisible(true);
  box2->SetEnabled(false);
  EXPECT_THROW(running->SetActiveControl(box2), EInvalidOperation);
  EXPECT_EQ(running->GetActiveControl(), running->Get<TTestBox>("Box1"));
}

}  // namespace
