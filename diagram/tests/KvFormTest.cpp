// The caption decoration: owner and size-limit errors, roll-up, size limits, user-defined
// buttons, the caption painted as gradient bands with italic words, frame effects probed,
// re-hooking after the window is made again, and unhooking under a later subclass.
#include <diagram/Kvgradnt.h>
#include <diagram/kvForm.h>

#include <testing/FormTest.h>
#include <testing/TestOutput.h>

#include <gdi/Color.h>
#include <cmath>
#include <rtl/StringList.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/Input.h>
#include <win/System.h>

namespace {

class Recorder : public TObject {
public:
  std::vector<std::string> clicks;
  int rollUps = 0;
  void ButtonClick(TObject*, const std::string& caption) { clicks.push_back(caption); }
  void RolledUp(TObject*) { ++rollUps; }
};

class KvFormTest : public testing_support::FormTest {
protected:
  TForm* Decorated(TkvForm*& kv, int width = 640, int height = 480) {
    TForm* f = NewForm(width, height);
    f->SetCaption("Style Library Editor");
    kv = new TkvForm(f);
    f->Show();
    D().RunUntilIdle();
    return f;
  }
  // Screen point of a window point of the form.
  POINT At(TForm* f, int x, int y) {
    RECT r;
    GetWindowRect(f->GetHandle(), &r);
    return POINT{r.left + x, r.top + y};
  }
};

TEST_F(KvFormTest, OwnerMustBeAForm) {
  TForm* f = NewForm();
  auto* button = new TButton(f);
  try {
    new TkvForm(button);
    ADD_FAILURE();
  } catch (const ENotOwnerError& e) {
    EXPECT_EQ(e.GetMessage(), "A Form MUST be the owner");
  }
  EXPECT_EQ(button->GetComponentCount(), 0);
}

TEST_F(KvFormTest, SizeLimitErrorsWhileDesigning) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  f->SetDesigning(true);
  struct Case {
    void (TkvForm::*set)(Word);
    Word value;
    const char* message;
  } cases[] = {
      {&TkvForm::SetMinHeight, 300, "The Minimum Height must not be\rgreater than the Maximum Height"},
      {&TkvForm::SetMinWidth, 500, "The Minimum Width must not be\rgreater than the Maximum Width"},
  };
  for (const auto& c : cases) {
    try {
      (kv->*c.set)(c.value);
      ADD_FAILURE() << c.message;
    } catch (const EMinSizeError& e) {
      EXPECT_EQ(e.GetMessage(), c.message);
    }
  }
  EXPECT_EQ(kv->GetMinHeight(), 0);
  kv->SetMaxHeight(0);  // a maximum equal to the minimum is accepted
  EXPECT_EQ(kv->GetMaxHeight(), 0);
  kv->SetMinWidth(100);
  try {
    kv->SetMaxWidth(50);
    ADD_FAILURE();
  } catch (const EMinSizeError& e) {
    EXPECT_EQ(e.GetMessage(), "The Maximum Width must not be\rless than the Minimum Width");
  }
  kv->SetMaxHeight(20);
  kv->SetMinHeight(10);
  try {
    kv->SetMaxHeight(5);
    ADD_FAILURE();
  } catch (const EMinSizeError& e) {
    EXPECT_EQ(e.GetMessage(), "The Maximum Height must not be\rless than the Minimum Height");
  }
  // A second one on the designed form.
  try {
    new TkvForm(f);
    ADD_FAILURE();
  } catch (const EDuplicationError& e) {
    EXPECT_EQ(e.GetMessage(), "Only 1 TkvForm component(s) are allowed on the selected Form");
  }
  f->SetDesigning(false);
}

TEST_F(KvFormTest, RollUpAndBackAndFrameDragClearsIt) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  Recorder rec;
  kv->OnRollUp = {&rec, &Recorder::RolledUp};
  int rolled = 2 * kv->FrameY() + kv->CaptionHeight();
  // The roll-up button, clicked on the caption.
  TRect b = kv->RollUpButton()->Bounds;
  POINT p = At(f, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
  D().Click(p.x, p.y);
  EXPECT_TRUE(kv->GetRollUp());
  EXPECT_EQ(rec.rollUps, 1);
  EXPECT_EQ(f->GetHeight(), rolled);
  kv->SetRollUp(false);
  EXPECT_EQ(f->GetHeight(), 480);
  kv->SetRollUp(true);
  // Dragging the bottom frame is a size change not made by roll-up.
  RECT r;
  GetWindowRect(f->GetHandle(), &r);
  D().Drag(POINT{r.left + 200, r.bottom - 1}, POINT{r.left + 200, r.bottom + 60});
  EXPECT_FALSE(kv->GetRollUp());
}

TEST_F(KvFormTest, MinMaxLimitsDragging) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  RECT r;
  GetWindowRect(f->GetHandle(), &r);
  D().Drag(POINT{r.right - 1, r.top + 200}, POINT{r.right + 100, r.top + 200});
  EXPECT_GT(f->GetWidth(), 700);  // without kvfMinMax nothing is limited
  kv->SetOptions(TkvfOptions{kvfActiveGradient, kvfInactiveGradient, kvfMinMax});
  GetWindowRect(f->GetHandle(), &r);
  D().Drag(POINT{r.right - 1, r.top + 200}, POINT{r.right + 50, r.top + 200});
  EXPECT_EQ(f->GetWidth(), 400);
}

TEST_F(KvFormTest, CustomButtonsAAndB) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  Recorder rec;
  kv->OnButtonClick = {&rec, &Recorder::ButtonClick};
  kv->GetCustomButtons()->Add("Alpha");
  kv->GetCustomButtons()->Add("Beta");
  ASSERT_EQ(kv->CustomButtonList().size(), 2u);
  TNCButton* a = kv->CustomButtonList()[0];
  TNCButton* bb = kv->CustomButtonList()[1];
  // Left of the start button, touching each other.
  EXPECT_EQ(a->Bounds.right, kv->StartButton()->Bounds.left - 2);
  EXPECT_EQ(bb->Bounds.right, a->Bounds.left);
  POINT p = At(f, (bb->Bounds.left + bb->Bounds.right) / 2, (bb->Bounds.top + bb->Bounds.bottom) / 2);
  D().Click(p.x, p.y);
  EXPECT_EQ(rec.clicks, std::vector<std::string>{"Beta"});
  kv->GetCustomButtons()->Delete(1);
  EXPECT_EQ(kv->CustomButtonList().size(), 1u);
  // Only the help button: placed 2 pixels left of the system buttons area.
  kv->SetCaptionButtons(TCaptionButtons{kvbHelp});
  kv->GetCustomButtons()->Clear();
  EXPECT_EQ(kv->HelpButton()->Bounds.right, f->GetWidth() - kv->SystemButtonsWidth() - 2);
  EXPECT_FALSE(kv->RollUpButton()->Shown);
  EXPECT_FALSE(kv->StartButton()->Shown);
  TRect help = kv->HelpButton()->Bounds;
  EXPECT_EQ(kv->ButtonAt(At(f, (help.left + help.right) / 2, (help.top + help.bottom) / 2)), kv->HelpButton());
}

TEST_F(KvFormTest, CaptionBandsItalicWordsAndPixels) {
  std::string italic, rest;
  TkvForm::SplitCaption("Style Library Editor", 3, italic, rest);
  EXPECT_EQ(italic, "Style Library Editor");
  EXPECT_EQ(rest, "");
  TkvForm::SplitCaption("Style Library Editor", 2, italic, rest);
  EXPECT_EQ(italic, "Style Library ");
  EXPECT_EQ(rest, "Editor");
  TkvForm::SplitCaption("a  b", 2, italic, rest);  // consecutive blanks are separate words
  EXPECT_EQ(italic, "a  ");
  TkvForm::SplitCaption("Style Library Editor", 0, italic, rest);
  EXPECT_EQ(rest, "Style Library Editor");

  TkvForm* kv;
  TForm* f = Decorated(kv);
  kv->SetItalicWords(2);
  D().RunUntilIdle();
  ASSERT_TRUE(kv->IsActive());
  // The caption bar's pixels just below its top edge are the active gradient's bands.
  int cy = kv->FrameY() + 1;
  int left = kv->FrameX();
  int width = f->GetWidth() - kv->SystemButtonsWidth() - left;
  TGradient* g = kv->Gradient(true);
  for (int level : {0, 10, 64, 100}) {
    float step = float(width) / g->GetColorLevels();
    int x = left + int(std::trunc((level)*step)) + 1;
    if (x < left + 20) continue;  // the icon sits at the left
    POINT p = At(f, x, cy);
    EXPECT_EQ(D().ScreenPixel(p.x, p.y), ColorToRGB(g->GetLevelColor(level))) << level;
  }
  D().SaveWindowPng(f->GetHandle(), testing_support::TestOutputPath("i32-kvform.png"));
}

TEST_F(KvFormTest, BorderEffectsPaintTheirFrames) {
  struct Case {
    T3DEffect effect;
    TColor outer;  // the outermost pixel of the frame's left edge
    TColor second;
  } cases[] = {
      {kv3Flat, clBtnHighlight, clBtnFace},
      {kv3Raised, clBtnFace, clBtnHighlight},
      {kv3Inset, clWindowFrame, clBtnShadow},
      {kv3Ridged, clBtnFace, clBtnHighlight},
      {kv3Grooved, clBtnShadow, clBtnFace},
  };
  TkvForm* kv;
  TForm* f = Decorated(kv);
  for (const auto& c : cases) {
    kv->SetActiveBorder(c.effect);
    D().RunUntilIdle();
    POINT p0 = At(f, 0, 200), p1 = At(f, 1, 200);
    EXPECT_EQ(D().ScreenPixel(p0.x, p0.y), ColorToRGB(c.outer)) << int(c.effect);
    EXPECT_EQ(D().ScreenPixel(p1.x, p1.y), ColorToRGB(c.second)) << int(c.effect);
  }
}

TEST_F(KvFormTest, ShadowBorderAndCaptionEffects) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  kv->SetActiveBorder(kv3Shadow);
  D().RunUntilIdle();
  int W = f->GetWidth(), H = f->GetHeight();
  for (int x : {W - 1, W - 2}) {
    POINT p = At(f, x, H / 2);
    EXPECT_EQ(D().ScreenPixel(p.x, p.y), RGB(0, 0, 0)) << x;
  }
  POINT corner = At(f, 0, H - 1);
  EXPECT_EQ(D().ScreenPixel(corner.x, corner.y), ColorToRGB(clSilver));
  kv->SetActiveBorder(kv3Normal);
  struct Case {
    T3DEffect effect;
    int dx;  // from the caption bar's left edge
    TColor color;
  } cases[] = {
      {kv3Flat, 0, clWindowFrame},   {kv3Raised, 0, clBtnHighlight}, {kv3Inset, 0, clBtnShadow},
      {kv3Ridged, -1, clBtnHighlight}, {kv3Ridged, 0, clBtnShadow},  {kv3Grooved, -1, clBtnShadow},
      {kv3Grooved, 0, clBtnHighlight},
  };
  for (const auto& c : cases) {
    kv->SetActiveCaption(c.effect);
    D().RunUntilIdle();
    POINT p = At(f, kv->FrameX() + c.dx, kv->FrameY() + kv->CaptionHeight() / 2);
    EXPECT_EQ(D().ScreenPixel(p.x, p.y), ColorToRGB(c.color)) << int(c.effect) << " " << c.dx;
  }
}

TEST_F(KvFormTest, RehooksAfterTheWindowIsMadeAgain) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  HWND old = f->GetHandle();
  ASSERT_TRUE(kv->IsHooked());
  f->RecreateWnd();
  f->HandleNeeded();
  D().Advance(300);
  EXPECT_TRUE(kv->IsHooked());
  EXPECT_EQ(kv->GetHandle(), f->GetHandle());
  EXPECT_NE(GetWindowProc(f->GetHandle()), WNDPROC(nullptr));
  (void)old;
  // Roll-up still works through the new window's procedure.
  kv->SetRollUp(true);
  EXPECT_EQ(f->GetHeight(), 2 * kv->FrameY() + kv->CaptionHeight());
}

// A later subclass stays in place when the decoration unhooks under it.
TEST_F(KvFormTest, UnhookUnderALaterSubclassKeepsIt) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  HWND h = f->GetHandle();
  WNDPROC ours = GetWindowProc(h);
  int seen = 0;
  WNDPROC later = MakeWndProc([&seen, ours](HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_USER + 7) ++seen;
    return CallWindowProc(ours, w, m, wp, lp);
  });
  SetWindowProc(h, later);
  kv->SetEnabled(false);
  EXPECT_EQ(GetWindowProc(h), later);
  SendMessage(h, WM_USER + 7, 0, 0);
  SendMessage(h, WM_SETTEXT, 0, LPARAM("Still works"));
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(f->GetCaption(), "Still works");
  delete kv;
  SendMessage(h, WM_USER + 7, 0, 0);
  EXPECT_EQ(seen, 2);
  SetWindowProc(h, ours);
  FreeWndProc(later);
}

class HelpPicker : public TObject {
public:
  TControl* control = nullptr;
  int context = -1;
  bool cancel = false;
  void Select(TObject*, TControl* c, int id, bool& cancelIt) {
    control = c;
    context = id;
    cancelIt = cancel;
  }
};

// The help button starts context-help mode; the next click asks for help on the control under
// it, resolved through the parents' help contexts to a pop-up topic.
TEST_F(KvFormTest, ContextHelpThroughTheHelpButton) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  Application->SetHelpFile("mirelle.hlp");
  f->SetHelpContext(1000);
  auto* panel = Add<TButton>(f, 20, 20, 100, 30);
  HelpPicker picker;
  kv->OnHelpSelect = {&picker, &HelpPicker::Select};
  HelpRequests().clear();
  TRect b = kv->HelpButton()->Bounds;
  POINT p = At(f, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
  D().Click(p.x, p.y);
  EXPECT_EQ(GetCapture(), f->GetHandle());
  ClickOn(panel);
  EXPECT_EQ(picker.control, panel);
  EXPECT_EQ(picker.context, 0);  // the button's own context
  ASSERT_FALSE(HelpRequests().empty());
  EXPECT_EQ(HelpRequests().back().Command, UINT(HELP_CONTEXTPOPUP));
  EXPECT_EQ(HelpRequests().back().Data, 1000u);  // the first non-zero one up the parents
  EXPECT_NE(GetCapture(), f->GetHandle());
  // The handler may cancel.
  picker.cancel = true;
  HelpRequests().clear();
  D().Click(p.x, p.y);
  ClickOn(panel);
  EXPECT_TRUE(HelpRequests().empty());
}

// F1 on a highlighted item of the form's main menu shows that item's help context in a help
// pop-up, through the decoration's help handling.
TEST_F(KvFormTest, MenuItemHelpByF1) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  Application->SetHelpFile("mirelle.hlp");
  auto* menu = new TMainMenu(f);
  auto* file = new TMenuItem(f);
  file->SetCaption("&File");
  auto* open = new TMenuItem(f);
  open->SetCaption("&Open");
  open->SetHelpContext(1234);
  auto* quiet = new TMenuItem(f);
  quiet->SetCaption("&Quiet");
  file->Add(open);
  file->Add(quiet);
  menu->GetItems()->Add(file);
  f->SetMenu(menu);
  D().RunUntilIdle();
  HelpRequests().clear();
  D().Key('F', win::ksAlt);
  D().Key(VK_F1);  // Open is highlighted
  ASSERT_EQ(HelpRequests().size(), 1u);
  EXPECT_EQ(HelpRequests().back().Command, UINT(HELP_CONTEXTPOPUP));
  EXPECT_EQ(HelpRequests().back().Data, 1234u);
  D().Key(VK_DOWN);
  D().Key(VK_F1);  // Quiet has no context: no help
  EXPECT_EQ(HelpRequests().size(), 1u);
  D().Key(VK_ESCAPE);
  D().Key(VK_ESCAPE);
}

// The non-client create message goes to the form's procedure and the decoration keeps the
// form's window; the base's internal two-argument event reaches its handler.
TEST_F(KvFormTest, NonClientCreateAndTheInternalEvent) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  CREATESTRUCT cs{};
  EXPECT_NE(SendMessage(f->GetHandle(), WM_NCCREATE, 0, LPARAM(&cs)), 0);
  EXPECT_EQ(kv->GetHandle(), f->GetHandle());
  EXPECT_TRUE(kv->IsHooked());
  struct Listener : TObject {
    TObject* sender = nullptr;
    UINT msg = 0;
    void Event(TObject* s, TMessage& m) {
      sender = s;
      msg = m.Msg;
    }
  } listener;
  kv->OnSubClassEvent = {&listener, &Listener::Event};
  TMessage m{};
  m.Msg = WM_USER + 7;
  kv->DoSubClassEvent(m);
  EXPECT_EQ(listener.sender, kv);
  EXPECT_EQ(listener.msg, UINT(WM_USER + 7));
}

// Alt+Space opens the system menu (WM_INITMENU first); Close sends SC_CLOSE.
TEST_F(KvFormTest, SystemMenuByAltSpace) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  D().Log(f->GetHandle());
  D().Key(VK_SPACE, win::ksAlt);
  D().RunUntilIdle();
  bool initMenu = false;
  for (const auto& m : D().Messages()) initMenu |= m.message == WM_INITMENU;
  EXPECT_TRUE(initMenu);
  HWND popup = GetCapture();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup, f->GetHandle());
  D().Key('C');  // the underlined letter of Close
  D().RunUntilIdle();
  bool close = false;
  for (const auto& m : D().Messages()) close |= m.message == WM_SYSCOMMAND && (m.wParam & 0xFFF0) == SC_CLOSE;
  EXPECT_TRUE(close);
  D().StopLog(f->GetHandle());
}

// The caption icon opens the system menu; the start button asks for the task list, a pop-up
// of the taskbar's buttons.
TEST_F(KvFormTest, CaptionIconMenuAndTaskList) {
  TkvForm* kv;
  TForm* f = Decorated(kv);
  TForm* other = NewForm(200, 100);
  other->SetCaption("Other window");
  other->Show();
  f->BringToFront();
  f->SetFocus();
  D().RunUntilIdle();
  kv->SetEnabled(false);  // the system's own caption: the icon sits at its left
  D().RunUntilIdle();
  POINT icon{};
  for (int y = 0; y < 30 && !icon.x; ++y)
    for (int x = 0; x < 40 && !icon.x; ++x) {
      POINT q = At(f, x, y);
      if (SendMessage(f->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(WORD(q.x), WORD(q.y))) == HTSYSMENU) icon = q;
    }
  ASSERT_NE(icon.x, 0) << "no caption icon";
  D().Click(icon.x, icon.y);
  HWND popup = FindWindow("CollectionSystemPopup", nullptr);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(IsWindowVisible(popup));
  D().Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(popup));
  D().RunUntilIdle();
  kv->SetEnabled(true);
  D().RunUntilIdle();
  TRect b = kv->StartButton()->Bounds;
  POINT p = At(f, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
  D().Click(p.x, p.y);
  popup = FindWindow("CollectionSystemPopup", nullptr);
  ASSERT_NE(popup, nullptr);
  // One entry per taskbar button; Escape closes it.
  D().Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(popup));
}

}  // namespace
