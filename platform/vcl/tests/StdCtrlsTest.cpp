// The standard controls on a form, driven as a person would: typing with selection, the
// clipboard and undo in an edit, default and cancel buttons of a modal form, check boxes,
// radio buttons, labels with accelerators, memos and what the screen shows.
#include "StdTestSupport.h"

#include <gdi/Surface.h>

#include <cstdlib>
#include <functional>
#include <classes/Published.h>
#include <vcl/StdCtrls.h>

namespace {

class StdCtrlsTest : public StdTest {};

TEST_F(StdCtrlsTest, EditTypingSelectionClipboardAndUndo) {
  TForm* form = NewForm();
  auto* edit = Add<TEdit>(form, 10, 10, 200);
  TStdCounter changes;
  edit->OnChange = {&changes, &TStdCounter::Notify};
  form->Show();
  edit->SetFocus();
  D().Type("Hello world");
  EXPECT_EQ(edit->GetText(), "Hello world");
  EXPECT_EQ(changes.count, 11);
  EXPECT_TRUE(edit->GetModified());
  EXPECT_EQ(edit->GetSelStart(), 11);
  EXPECT_EQ(edit->GetSelLength(), 0);

  // Shift+Left five times selects "world" backwards.
  for (int i = 0; i < 5; ++i) D().Key(VK_LEFT, win::ksShift);
  EXPECT_EQ(edit->GetSelStart(), 6);
  EXPECT_EQ(edit->GetSelLength(), 5);
  EXPECT_EQ(edit->GetSelText(), "world");
  char buffer[4];
  EXPECT_EQ(edit->GetSelTextBuf(buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "wor");

  // Cut, undo, paste back at the start.
  edit->CutToClipboard();
  EXPECT_EQ(win::GetClipboardText(), "world");
  EXPECT_EQ(edit->GetText(), "Hello ");
  EXPECT_TRUE(edit->GetCanUndo());
  edit->Undo();
  EXPECT_EQ(edit->GetText(), "Hello world");
  D().Key(VK_HOME);
  D().Key('V', win::ksCtrl);
  EXPECT_EQ(edit->GetText(), "worldHello world");

  // Typing replaces the selection; SelText replaces it from code.
  edit->SelectAll();
  EXPECT_EQ(edit->GetSelLength(), 16);
  D().Type("abc");
  EXPECT_EQ(edit->GetText(), "abc");
  edit->SetSelStart(1);
  edit->SetSelLength(1);
  edit->SetSelText("XYZ");
  EXPECT_EQ(edit->GetText(), "aXYZc");
  edit->Undo();
  EXPECT_EQ(edit->GetText(), "abc");
  edit->SetSelStart(0);
  edit->SetSelLength(1);
  edit->ClearSelection();
  EXPECT_EQ(edit->GetText(), "bc");
  edit->Clear();
  EXPECT_EQ(edit->GetText(), "");
  edit->SetModified(false);
  EXPECT_FALSE(edit->GetModified());
}

TEST_F(StdCtrlsTest, NegativeSelLengthLeavesTheCaretAtTheStart) {
  TForm* form = NewForm();
  auto* edit = Add<TEdit>(form, 10, 10, 200);
  form->Show();
  edit->SetText("abcdefgh");
  edit->SetFocus();
  edit->SetSelStart(5);
  edit->SetSelLength(-3);
  EXPECT_EQ(edit->GetSelStart(), 2);
  EXPECT_EQ(edit->GetSelLength(), 3);
  EXPECT_EQ(edit->GetSelText(), "cde");
  // The caret is at 2 and the anchor at 5: Shift+Right shrinks the selection from the left.
  D().Key(VK_RIGHT, win::ksShift);
  EXPECT_EQ(edit->GetSelStart(), 3);
  EXPECT_EQ(edit->GetSelLength(), 2);
  // A length reaching before the text stops at its start.
  edit->SetSelStart(2);
  edit->SetSelLength(-10);
  EXPECT_EQ(edit->GetSelStart(), 0);
  EXPECT_EQ(edit->GetSelLength(), 2);
}

TEST_F(StdCtrlsTest, EditPropertiesLimitAndShapeWhatIsTyped) {
  TForm* form = NewForm();
  auto* edit = Add<TEdit>(form, 10, 10, 200);
  auto* other = Add<TEdit>(form, 10, 50, 200);
  form->Show();
  edit->SetMaxLength(4);
  edit->SetFocus();
  D().Type("123456");
  EXPECT_EQ(edit->GetText(), "1234");

  edit->SetText("");
  edit->SetMaxLength(0);
  edit->SetCharCase(ecUpperCase);
  edit->SetFocus();
  D().Type("MiXed");
  EXPECT_EQ(edit->GetText(), "MIXED");
  edit->SetCharCase(ecLowerCase);
  EXPECT_EQ(edit->GetText(), "mixed");

  edit->SetReadOnly(true);
  edit->SetFocus();
  D().Type("zz");
  EXPECT_EQ(edit->GetText(), "mixed");
  edit->SetReadOnly(false);

  // The state kept by the control survives a new window.
  edit->SetModified(true);
  edit->SetPasswordChar('*');
  edit->RecreateWnd();
  EXPECT_TRUE(edit->GetModified());
  EXPECT_EQ(SendMessage(edit->GetHandle(), EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_EQ(edit->GetText(), "mixed");

  // AutoSelect: tabbing into an edit selects its text.
  other->SetText("other text");
  edit->SetFocus();
  D().Key(VK_TAB);
  EXPECT_TRUE(other->Focused());
  EXPECT_EQ(other->GetSelLength(), 10);
  other->SetAutoSelect(false);
  other->SetSelStart(2);
  D().Key(VK_TAB, win::ksShift);
  D().Key(VK_TAB);
  EXPECT_EQ(other->GetSelLength(), 0);

  // AutoSize fits the height to the font; without it the height stays.
  int autoHeight = edit->GetHeight();
  edit->GetFont()->SetSize(20);
  EXPECT_GT(edit->GetHeight(), autoHeight + 8);
  edit->SetAutoSize(false);
  edit->SetHeight(60);
  edit->GetFont()->SetSize(8);
  EXPECT_EQ(edit->GetHeight(), 60);
}

// A modal form with an edit and OK (default) and Cancel (cancel) buttons.
struct DialogForm {
  TForm* form;
  TEdit* edit;
  TButton* ok;
  TButton* cancel;
};

DialogForm MakeDialog(StdTest& test, TForm* form) {
  DialogForm d{form, nullptr, nullptr, nullptr};
  (void)test;
  d.edit = new TEdit(form);
  d.edit->SetParent(form);
  d.edit->SetBounds(10, 10, 200, 21);
  d.ok = new TButton(form);
  d.ok->SetParent(form);
  d.ok->SetBounds(10, 60, 75, 25);
  d.ok->SetCaption("OK");
  d.ok->SetDefault(true);
  d.ok->SetModalResult(mrOk);
  d.cancel = new TButton(form);
  d.cancel->SetParent(form);
  d.cancel->SetBounds(100, 60, 75, 25);
  d.cancel->SetCaption("Cancel");
  d.cancel->SetCancel(true);
  d.cancel->SetModalResult(mrCancel);
  return d;
}

TEST_F(StdCtrlsTest, DefaultAndCancelButtonsCloseAModalForm) {
  DialogForm d = MakeDialog(*this, NewForm());
  TStdCounter okClicks;
  d.ok->OnClick = {&okClicks, &TStdCounter::Notify};
  WhenIdle([&] {
    EXPECT_TRUE(d.edit->Focused());
    // The default button shows as such while an edit has the focus.
    EXPECT_TRUE(d.ok->GetActive());
    EXPECT_EQ(GetWindowLong(d.ok->GetHandle(), GWL_STYLE) & BS_TYPEMASK, LONG_PTR(BS_DEFPUSHBUTTON));
    D().Type("typed");
    D().Key(VK_RETURN);
  });
  EXPECT_EQ(d.form->ShowModal(), mrOk);
  EXPECT_EQ(okClicks.count, 1);
  EXPECT_EQ(d.edit->GetText(), "typed");

  WhenIdle([&] { D().Key(VK_ESCAPE); });
  EXPECT_EQ(d.form->ShowModal(), mrCancel);
  EXPECT_EQ(okClicks.count, 1);

  // With the focus on Cancel, Enter presses Cancel: the focused button is the default one.
  WhenIdle([&] {
    d.cancel->SetFocus();
    EXPECT_TRUE(d.cancel->GetActive());
    EXPECT_FALSE(d.ok->GetActive());
    EXPECT_EQ(GetWindowLong(d.ok->GetHandle(), GWL_STYLE) & BS_TYPEMASK, LONG_PTR(BS_PUSHBUTTON));
    D().Key(VK_RETURN);
  });
  EXPECT_EQ(d.form->ShowModal(), mrCancel);

  // A click with the mouse, and the accelerator of a caption.
  d.ok->SetCaption("&Accept");
  WhenIdle([&] { ClickOn(d.ok); });
  EXPECT_EQ(d.form->ShowModal(), mrOk);
  WhenIdle([&] {
    d.cancel->SetFocus();
    D().Key('A', win::ksAlt);
  });
  EXPECT_EQ(d.form->ShowModal(), mrOk);
  EXPECT_EQ(okClicks.count, 3);
}

TEST_F(StdCtrlsTest, CheckBoxStatesByClickKeyAndCode) {
  TForm* form = NewForm();
  auto* box = Add<TCheckBox>(form, 10, 10, 150);
  box->SetCaption("&Bold");
  TStdCounter clicks;
  box->OnClick = {&clicks, &TStdCounter::Notify};
  form->Show();
  ClickOn(box, 6);
  EXPECT_EQ(box->GetState(), cbChecked);
  EXPECT_TRUE(box->GetChecked());
  EXPECT_EQ(SendMessage(box->GetHandle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  D().Key(VK_SPACE);
  EXPECT_EQ(box->GetState(), cbUnchecked);
  box->SetAllowGrayed(true);
  // Unchecked -> grayed -> checked -> unchecked.
  const TCheckBoxState cycle[] = {cbGrayed, cbChecked, cbUnchecked};
  for (TCheckBoxState expected : cycle) {
    ClickOn(box, 6);
    EXPECT_EQ(box->GetState(), expected);
  }
  EXPECT_EQ(clicks.count, 5);
  // Setting the state from code is a click too; setting the same state is not.
  box->SetChecked(true);
  box->SetChecked(true);
  EXPECT_EQ(clicks.count, 6);
  EXPECT_EQ(SendMessage(box->GetHandle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The accelerator toggles it.
  D().Key('B', win::ksAlt);
  EXPECT_FALSE(box->GetChecked());
  // The box on the right of the text: the window's BS_LEFTTEXT.
  box->SetAlignment(taLeftJustify);
  EXPECT_NE(GetWindowLong(box->GetHandle(), GWL_STYLE) & BS_LEFTTEXT, 0);
  // The state survives a new window.
  box->SetState(cbGrayed);
  box->RecreateWnd();
  EXPECT_EQ(SendMessage(box->GetHandle(), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
}

TEST_F(StdCtrlsTest, RadioButtonsOfAGroupBoxExcludeEachOther) {
  TForm* form = NewForm();
  auto* group = Add<TGroupBox>(form, 10, 10, 200, 120);
  group->SetCaption("Size");
  TRadioButton* radios[3];
  const char* captions[] = {"&Small", "&Medium", "&Large"};
  for (int i = 0; i < 3; ++i) {
    radios[i] = Add<TRadioButton>(group, 10, 20 + 25 * i, 150);
    radios[i]->SetCaption(captions[i]);
  }
  auto* outside = Add<TRadioButton>(form, 10, 150, 150);
  outside->SetChecked(true);
  form->Show();

  ClickOn(radios[1], 6);
  EXPECT_TRUE(radios[1]->GetChecked());
  EXPECT_TRUE(radios[1]->GetTabStop());
  EXPECT_TRUE(outside->GetChecked());  // another parent, another group
  ClickOn(radios[0], 6);
  EXPECT_TRUE(radios[0]->GetChecked());
  EXPECT_FALSE(radios[1]->GetChecked());
  EXPECT_FALSE(radios[1]->GetTabStop());
  EXPECT_EQ(SendMessage(radios[1]->GetHandle(), BM_GETCHECK, 0, 0), 0);
  // The arrow keys move through the group, checking the button reached.
  D().Key(VK_DOWN);
  EXPECT_TRUE(radios[1]->Focused());
  EXPECT_TRUE(radios[1]->GetChecked());
  EXPECT_FALSE(radios[0]->GetChecked());
  // The accelerator of a caption checks it.
  D().Key('L', win::ksAlt);
  EXPECT_TRUE(radios[2]->GetChecked());
  EXPECT_TRUE(radios[2]->Focused());
  EXPECT_FALSE(radios[1]->GetChecked());
}

TEST_F(StdCtrlsTest, LabelSizesToItsTextAndFocusesItsControl) {
  TForm* form = NewForm();
  auto* label = Add<TLabel>(form, 10, 10);
  auto* edit = Add<TEdit>(form, 100, 10, 150);
  auto* first = Add<TEdit>(form, 100, 50, 150);
  first->SetTabOrder(0);
  label->SetCaption("&Name:");
  label->SetFocusControl(edit);
  form->Show();
  int shortWidth = label->GetWidth();
  EXPECT_GT(shortWidth, 10);
  EXPECT_GT(label->GetHeight(), 8);
  label->SetCaption("&Name of the person:");
  EXPECT_GT(label->GetWidth(), shortWidth * 2);
  // Right-aligned labels keep their right edge.
  label->SetAlignment(taRightJustify);
  int right = label->GetLeft() + label->GetWidth();
  label->SetCaption("&Name:");
  EXPECT_EQ(label->GetLeft() + label->GetWidth(), right);
  // Word wrap keeps to the width and grows the height.
  auto* wrapped = Add<TLabel>(form, 10, 100);
  wrapped->SetAutoSize(false);
  wrapped->SetBounds(10, 100, 60, 17);
  wrapped->SetWordWrap(true);
  wrapped->SetAutoSize(true);
  wrapped->SetCaption("several words that wrap");
  EXPECT_LE(wrapped->GetWidth(), 60);
  EXPECT_GT(wrapped->GetHeight(), 30);

  // Layout puts the text at the top, middle or bottom of a label taller than its text.
  auto* tall = Add<TLabel>(form, 300, 100);
  tall->SetAutoSize(false);
  tall->SetBounds(300, 100, 60, 60);
  tall->SetCaption("Low");
  auto darkRows = [&](int y0, int y1) {
    int dark = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 300; x < 360; ++x)
        if (GetRValue(D().ClientPixel(form->GetHandle(), x, y)) < 80) ++dark;
    return dark;
  };
  D().RunUntilIdle();
  EXPECT_GT(darkRows(100, 120), 5);
  EXPECT_EQ(darkRows(140, 160), 0);
  tall->SetLayout(tlBottom);
  D().RunUntilIdle();
  EXPECT_EQ(darkRows(100, 120), 0);
  EXPECT_GT(darkRows(140, 160), 5);

  EXPECT_TRUE(first->Focused());
  D().Key('N', win::ksAlt);
  EXPECT_TRUE(edit->Focused());
  // A freed focus control is forgotten.
  delete edit;
  EXPECT_EQ(label->GetFocusControl(), nullptr);
}

// A label acts only on its focus control, so its form passes it only the notifications
// about that control: it still forgets the control whichever way the control goes.
TEST_F(StdCtrlsTest, LabelHearsOnlyOfItsFocusControl) {
  EXPECT_TRUE(classes::detail::NotificationOnLinksOnlyOf<TLabel>());
  EXPECT_TRUE(classes::detail::NotificationOnLinksOnlyOf<TCustomLabel>());
  struct Case {
    const char* what;
    bool otherForm;       // the focus control sits on another form
    bool replacedFirst;   // the label took another control before the first was freed
    bool freeUnlinked;    // an edit the label is not linked with is freed instead
  } cases[] = {
      {"freed on the same form", false, false, false},
      {"freed on another form", true, false, false},
      {"replaced, then the old one freed", false, true, false},
      {"another edit freed", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm* form = NewForm();
    TForm* other = c.otherForm ? NewForm() : form;
    auto* label = Add<TLabel>(form, 10, 10);
    auto* target = Add<TEdit>(other, 100, 10, 150);
    auto* replacement = Add<TEdit>(form, 100, 50, 150);
    auto* unlinked = Add<TEdit>(form, 100, 90, 150);
    label->SetFocusControl(target);
    form->Show();
    TWinControl* expected = nullptr;
    if (c.replacedFirst) {
      label->SetFocusControl(replacement);
      expected = replacement;
    }
    if (c.freeUnlinked) {
      delete unlinked;
      expected = target;
    } else {
      delete target;
    }
    EXPECT_EQ(label->GetFocusControl(), expected);
  }
}

TEST_F(StdCtrlsTest, MemoLinesFollowTheWindowText) {
  TForm* form = NewForm();
  auto* memo = Add<TMemo>(form, 10, 10, 300, 150);
  form->Show();
  TStrings* lines = memo->GetLines();
  EXPECT_EQ(lines->GetCount(), 0);
  lines->Add("first");
  lines->Add("second");
  lines->Add("third");
  EXPECT_EQ(memo->GetText(), "first\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(lines->GetCount(), 3);
  EXPECT_EQ(lines->Get(1), "second");
  lines->Insert(1, "inserted");
  lines->Delete(0);
  lines->Put(2, "THIRD");
  EXPECT_EQ(memo->GetText(), "inserted\r\nsecond\r\nTHIRD\r\n");
  lines->SetTextStr("a\nb\rc");
  EXPECT_EQ(memo->GetText(), "a\r\nb\r\nc");
  EXPECT_EQ(lines->GetCount(), 3);
  EXPECT_EQ(lines->Get(2), "c");
  lines->Clear();
  EXPECT_EQ(lines->GetCount(), 0);

  // Typing: Return makes a new line, Tab leaves unless WantTabs.
  memo->SetFocus();
  D().Type("one\ntwo");
  EXPECT_EQ(lines->GetCount(), 2);
  EXPECT_EQ(lines->Get(1), "two");
  EXPECT_EQ(memo->GetCaretPos(), (TPoint{3, 1}));
  memo->SetWantTabs(true);
  D().Type("\tx");
  EXPECT_EQ(lines->Get(1), "two\tx");
  EXPECT_TRUE(memo->Focused());
}

// OnChange fires once for every change of a memo's text, however it is made, as it does for a
// single-line edit: typing, a text the program sets (Text, Lines.Text, Clear), lines added,
// replaced or deleted; setting the text it already has changes nothing.
TEST_F(StdCtrlsTest, MemoAndEditReportEveryChangeOfTheirText) {
  TForm* form = NewForm();
  auto* memo = Add<TMemo>(form, 10, 10, 300, 150);
  auto* edit = Add<TEdit>(form, 10, 200, 200);
  TStdCounter memoChanges, editChanges;
  memo->OnChange = {&memoChanges, &TStdCounter::Notify};
  edit->OnChange = {&editChanges, &TStdCounter::Notify};
  form->Show();
  struct Step {
    const char* what;
    std::function<void(TCustomEdit*)> both;  // done to the memo and the edit alike
    std::function<void()> memoOnly;
    int changes;
  } steps[] = {
      {"Text", [](TCustomEdit* e) { e->SetText("set by the program"); }, nullptr, 1},
      {"the same Text again", [](TCustomEdit* e) { e->SetText("set by the program"); }, nullptr, 0},
      {"Clear", [](TCustomEdit* e) { e->Clear(); }, nullptr, 1},
      {"SelText", [](TCustomEdit* e) { e->SetSelText("abc"); }, nullptr, 1},
      {"typing", [this](TCustomEdit* e) {
         e->SetFocus();
         D().Type("xy");
       }, nullptr, 2},
      {"Lines.Text", nullptr, [&] { memo->GetLines()->SetTextStr("one\ntwo"); }, 1},
      {"Lines.Add", nullptr, [&] { memo->GetLines()->Add("three"); }, 1},
      {"Lines.Put", nullptr, [&] { memo->GetLines()->Put(0, "ONE"); }, 1},
      {"Lines.Delete", nullptr, [&] { memo->GetLines()->Delete(1); }, 1},
      {"Lines.Clear", nullptr, [&] { memo->GetLines()->Clear(); }, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int memoBefore = memoChanges.count, editBefore = editChanges.count;
    if (step.both) {
      step.both(edit);
      step.both(memo);
      EXPECT_EQ(editChanges.count - editBefore, step.changes);
    } else {
      step.memoOnly();
    }
    EXPECT_EQ(memoChanges.count - memoBefore, step.changes);
  }
  EXPECT_EQ(memo->GetText(), "");
}

// Many lines added one by one read back one by one, and text added at the end through the
// selection lands after them and can be taken back.
TEST_F(StdCtrlsTest, MemoLinesReadBackAfterManyAppends) {
  TForm* form = NewForm();
  auto* memo = Add<TMemo>(form, 10, 10, 300, 150);
  memo->SetWordWrap(false);
  memo->SetScrollBars(ssBoth);
  form->Show();
  TStrings* lines = memo->GetLines();
  std::vector<std::string> expected;
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    std::string line = i % 97 == 0 ? "" : "line " + std::to_string(i) + std::string(std::size_t(i % 13), '.');
    if (i == 1500) line = std::string(70000, 'w');  // longer than one read of a line can take
    lines->Add(line);
    expected.push_back(line);
    text += line + "\r\n";
  }
  ASSERT_EQ(lines->GetCount(), 3000);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(lines->Get(i), expected[std::size_t(i)]) << "line " << i;
  EXPECT_EQ(memo->GetText(), text);
  EXPECT_EQ(memo->GetCaretPos(), (TPoint{0, 3000}));
  EXPECT_EQ(lines->IndexOf("line 2999" + std::string(2999 % 13, '.')), 2999);
  memo->SetSelStart(int(text.size()));
  memo->SetSelText("tail");
  EXPECT_EQ(lines->GetCount(), 3001);
  EXPECT_EQ(lines->Get(3000), "tail");
  EXPECT_EQ(memo->GetCaretPos(), (TPoint{4, 3000}));
  memo->Undo();
  EXPECT_EQ(memo->GetText(), text);
}

TEST_F(StdCtrlsTest, MemoWithoutWantReturnsLetsEnterPressTheDefaultButton) {
  TForm* form = NewForm();
  auto* memo = Add<TMemo>(form, 10, 10, 200, 100);
  auto* ok = Add<TButton>(form, 10, 150);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  WhenIdle([&] {
    memo->SetFocus();
    D().Type("a\nb");
    EXPECT_EQ(memo->GetLines()->GetCount(), 2);
    memo->SetWantReturns(false);
    D().Key(VK_RETURN);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(memo->GetText(), "a\r\nb");
}

TEST_F(StdCtrlsTest, ScrollBarRangeAndScrolling) {
  TForm* form = NewForm();
  auto* bar = Add<TScrollBar>(form, 10, 10, 200);
  TStdCounter changes;
  bar->OnChange = {&changes, &TStdCounter::Notify};
  form->Show();
  bar->SetParams(50, 0, 200);
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(SendMessage(bar->GetHandle(), SBM_GETPOS, 0, 0), 50);
  EXPECT_THROW(bar->SetParams(10, 20, 5), EInvalidOperation);
  EXPECT_THROW(bar->SetPosition(201), EInvalidOperation);
  bar->SetLargeChange(30);
  SendMessage(form->GetHandle(), WM_HSCROLL, SB_PAGEDOWN, LPARAM(bar->GetHandle()));
  EXPECT_EQ(bar->GetPosition(), 80);
  SendMessage(form->GetHandle(), WM_HSCROLL, SB_BOTTOM, LPARAM(bar->GetHandle()));
  EXPECT_EQ(bar->GetPosition(), 200);
  SendMessage(form->GetHandle(), WM_HSCROLL, SB_LINEDOWN, LPARAM(bar->GetHandle()));
  EXPECT_EQ(bar->GetPosition(), 200);
  EXPECT_EQ(changes.count, 3);
  // Clicking the left arrow steps back by SmallChange.
  ClickOn(bar, 4);
  EXPECT_EQ(bar->GetPosition(), 199);
}

TEST_F(StdCtrlsTest, ScreenShowsTheControls) {
  TForm* form = NewForm(360, 220);
  auto* label = Add<TLabel>(form, 10, 12);
  label->SetCaption("Name:");
  auto* edit = Add<TEdit>(form, 60, 10, 150);
  edit->SetText("Text");
  auto* ok = Add<TButton>(form, 10, 150);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  auto* box = Add<TCheckBox>(form, 10, 50, 120);
  box->SetCaption("Checked");
  box->SetChecked(true);
  auto* group = Add<TGroupBox>(form, 150, 50, 180, 90);
  group->SetCaption("Group");
  auto* label2 = Add<TLabel>(form, 250, 160);
  label2->SetCaption("Red");
  label2->SetColor(clRed);
  form->Show();
  const char* keep = std::getenv("VCLSTD_SCREENSHOT_DIR");
  std::string png = (keep ? std::string(keep) : Root()) + "/controls.png";
  ASSERT_TRUE(D().SaveWindowPng(form->GetHandle(), png, true));
  HWND h = form->GetHandle();
  // The edit is white inside its sunken border; the form is button face.
  EXPECT_EQ(D().ClientPixel(h, 60 + 140, 10 + 10), RGB(255, 255, 255));
  EXPECT_EQ(D().ClientPixel(h, 5, 100), ColorToRGB(clBtnFace));
  // The opaque red label fills its box with red.
  EXPECT_EQ(D().ClientPixel(h, 250, 160), RGB(255, 0, 0));
  // Dark text pixels in the label and the edit.
  auto darkIn = [&](TRect r) {
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        COLORREF c = D().ClientPixel(h, x, y);
        if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) ++dark;
      }
    return dark;
  };
  EXPECT_GT(darkIn(label->GetBoundsRect()), 10);
  EXPECT_GT(darkIn(TRect{62, 12, 100, 28}), 10);
  // The group box frame: a shadow line along its top, below the caption's middle.
  EXPECT_GT(darkIn(TRect{150, 50, 330, 70}), 10);
}

}  // namespace
