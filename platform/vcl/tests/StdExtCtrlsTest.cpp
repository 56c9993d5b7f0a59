// Panels, radio groups, bit and speed buttons, shapes, images, paint boxes, spin edits,
// up-downs and hot keys on a form, driven by mouse and keys and probed on the screen.
#include "StdTestSupport.h"

#include <gdi/Color.h>

#include <cstdlib>
#include <vcl/Buttons.h>
#include <vcl/Spin.h>
#include <vcl/StdComCtrls.h>
#include <vcl/StdExtCtrls.h>

namespace {

class StdExtCtrlsTest : public StdTest {
protected:
  COLORREF Pixel(TForm* form, int x, int y) { return D().ClientPixel(form->GetHandle(), x, y); }
};

// A form minimised and restored comes back as it was: a panel along its bottom edge and
// buttons keep their places (one against the right edge), and no scroll bars appear (the
// minimised window's empty client area is no layout: taken for one, the panel shrank and the
// buttons stood outside it, and the scroll bars that brought stayed after the restore). Its
// focused button has the focus again, also when the program activated the form while it was
// minimised (a minimised window's controls cannot hold the focus).
TEST_F(StdExtCtrlsTest, AMinimisedFormComesBackAsItWas) {
  TForm* form = NewForm(400, 300);
  form->Show();
  const TRect client = form->GetClientRect();
  auto* panel = Add<TPanel>(form, 0, 40, client.right, client.bottom - 40);
  panel->SetAlign(alBottom);
  auto* right = Add<TButton>(form, client.right - 75, 8, 75, 25);
  auto* left = Add<TButton>(form, 8, 8, 75, 25);
  left->SetFocus();
  D().RunUntilIdle();
  const TRect panelBefore = panel->GetBoundsRect(), rightBefore = right->GetBoundsRect(),
              leftBefore = left->GetBoundsRect();
  for (UINT restore : {UINT(SC_RESTORE), UINT(SC_MAXIMIZE)}) {
    SCOPED_TRACE(restore == SC_RESTORE ? "restored" : "maximised and restored");
    SendMessage(form->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    D().RunUntilIdle();
    ASSERT_TRUE(IsIconic(form->GetHandle()));
    SetForegroundWindow(form->GetHandle());
    SendMessage(form->GetHandle(), WM_SYSCOMMAND, restore, 0);
    if (restore == SC_MAXIMIZE) SendMessage(form->GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    D().RunUntilIdle();
    ASSERT_FALSE(IsIconic(form->GetHandle()));
    EXPECT_EQ(form->GetClientRect(), client);
    EXPECT_EQ(GetWindowLong(form->GetHandle(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0) << "scroll bars came";
    EXPECT_EQ(panel->GetBoundsRect(), panelBefore);
    EXPECT_EQ(right->GetBoundsRect(), rightBefore);
    EXPECT_EQ(left->GetBoundsRect(), leftBefore);
    EXPECT_TRUE(left->Focused());
  }
}

TEST_F(StdExtCtrlsTest, RadioGroupItemsColumnsAndItemIndex) {
  TForm* form = NewForm();
  auto* group = Add<TRadioGroup>(form, 10, 10, 300, 100);
  group->SetCaption("Size");
  TStdCounter clicks;
  group->OnClick = {&clicks, &TStdCounter::Notify};
  for (const char* s : {"Small", "Medium", "Large", "Huge"}) group->GetItems()->Add(s);
  group->SetColumns(2);
  form->Show();
  ASSERT_EQ(group->GetButtonCount(), 4);
  EXPECT_EQ(group->GetItemIndex(), -1);
  // Two columns: items 2 and 3 sit right of items 0 and 1.
  EXPECT_GT(group->GetButton(2)->GetLeft(), group->GetButton(0)->GetLeft() + 100);
  EXPECT_EQ(group->GetButton(2)->GetTop(), group->GetButton(0)->GetTop());
  EXPECT_EQ(group->GetButton(1)->GetCaption(), "Medium");

  ClickOn(group->GetButton(1), 6);
  EXPECT_EQ(group->GetItemIndex(), 1);
  EXPECT_EQ(clicks.count, 1);
  D().Key(VK_DOWN);
  EXPECT_EQ(group->GetItemIndex(), 2);
  EXPECT_FALSE(group->GetButton(1)->GetChecked());
  // From code: the button follows, without a click event.
  group->SetItemIndex(3);
  EXPECT_TRUE(group->GetButton(3)->GetChecked());
  EXPECT_FALSE(group->GetButton(2)->GetChecked());
  EXPECT_EQ(clicks.count, 2);
  group->SetItemIndex(-1);
  EXPECT_FALSE(group->GetButton(3)->GetChecked());
  // Fewer items, fewer buttons; the index stays within them.
  group->SetItemIndex(3);
  group->GetItems()->Delete(3);
  EXPECT_EQ(group->GetButtonCount(), 3);
  EXPECT_EQ(group->GetItemIndex(), 2);
  EXPECT_TRUE(group->GetButton(2)->GetChecked());
}

TEST_F(StdExtCtrlsTest, PanelBevelsCaptionAndAlignedChildren) {
  TForm* form = NewForm();
  auto* panel = Add<TPanel>(form, 10, 10, 200, 80);
  panel->SetCaption("Status");
  panel->SetBevelInner(bvLowered);
  panel->SetBorderWidth(3);
  auto* inner = Add<TPanel>(panel, 0, 0, 10, 10);
  inner->SetAlign(alTop);
  inner->SetBevelOuter(bvNone);
  inner->SetColor(clBlue);
  form->Show();
  // Outer raised bevel, 3 pixels of border, inner lowered bevel: children start at 5.
  EXPECT_EQ(inner->GetLeft(), 5);
  EXPECT_EQ(inner->GetTop(), 5);
  EXPECT_EQ(inner->GetWidth(), 190);
  EXPECT_EQ(Pixel(form, 10, 10), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(Pixel(form, 10 + 199, 10 + 79), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Pixel(form, 10 + 4, 10 + 40), ColorToRGB(clBtnShadow));  // inner lowered bevel
  EXPECT_EQ(Pixel(form, 10 + 100, 10 + 7), RGB(0, 0, 255));
  // The caption is drawn in the middle.
  int dark = 0;
  for (int y = 40; y < 60; ++y)
    for (int x = 80; x < 140; ++x)
      if (GetRValue(Pixel(form, x, y)) < 80) ++dark;
  EXPECT_GT(dark, 10);
}

TEST_F(StdExtCtrlsTest, BitBtnKindsAndTheirGlyphs) {
  TForm* form = NewForm();
  auto* ok = Add<TBitBtn>(form, 10, 10, 90, 30);
  ok->SetKind(bkOK);
  auto* cancel = Add<TBitBtn>(form, 110, 10, 90, 30);
  cancel->SetKind(bkCancel);
  EXPECT_EQ(ok->GetCaption(), "OK");
  EXPECT_EQ(ok->GetModalResult(), mrOk);
  EXPECT_TRUE(ok->GetDefault());
  EXPECT_EQ(cancel->GetCaption(), "Cancel");
  EXPECT_TRUE(cancel->GetCancel());
  const std::pair<TBitBtnKind, const char*> captions[] = {
      {bkHelp, "&Help"}, {bkYes, "&Yes"}, {bkNo, "&No"}, {bkClose, "&Close"}, {bkAbort, "&Abort"},
      {bkRetry, "&Retry"}, {bkIgnore, "&Ignore"}, {bkAll, "&All"}};
  for (auto [kind, caption] : captions) {
    TBitBtn b(nullptr);
    b.SetKind(kind);
    EXPECT_EQ(b.GetCaption(), caption);
    EXPECT_EQ(b.GetKind(), kind);
    EXPECT_FALSE(b.GetGlyph()->Empty());
  }
  // Escape presses the cancel kind; Enter the OK kind.
  WhenIdle([&] { D().Key(VK_ESCAPE); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  WhenIdle([&] {
    // The OK glyph's green check mark shows left of the caption.
    int green = 0;
    for (int y = 10; y < 40; ++y)
      for (int x = 10; x < 50; ++x)
        if (Pixel(form, x, y) == RGB(0, 128, 0)) ++green;
    EXPECT_GT(green, 10);
    D().Key(VK_RETURN);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  // A glyph of one's own makes the kind custom.
  TBitmap glyph;
  glyph.SetSize(16, 16);
  ok->SetGlyph(&glyph);
  EXPECT_EQ(ok->GetKind(), bkCustom);
  // Close closes the form.
  auto* close = Add<TBitBtn>(form, 10, 50, 90, 30);
  close->SetKind(bkClose);
  form->Show();
  ClickOn(close);
  EXPECT_FALSE(form->GetVisible());
}

TEST_F(StdExtCtrlsTest, SpeedButtonsOfAGroupStayDownOneAtATime) {
  TForm* form = NewForm();
  TSpeedButton* b[3];
  for (int i = 0; i < 3; ++i) {
    b[i] = Add<TSpeedButton>(form, 10 + 30 * i, 10, 25, 25);
    b[i]->SetGroupIndex(1);
  }
  auto* plain = Add<TSpeedButton>(form, 150, 10, 60, 25);
  plain->SetCaption("&Go");
  TStdCounter clicks;
  plain->OnClick = {&clicks, &TStdCounter::Notify};
  form->Show();
  ClickOn(b[0]);
  EXPECT_TRUE(b[0]->GetDown());
  ClickOn(b[2]);
  EXPECT_TRUE(b[2]->GetDown());
  EXPECT_FALSE(b[0]->GetDown());
  // Without AllowAllUp the down button stays down when clicked.
  ClickOn(b[2]);
  EXPECT_TRUE(b[2]->GetDown());
  b[0]->SetAllowAllUp(true);  // shared by the group
  EXPECT_TRUE(b[2]->GetAllowAllUp());
  ClickOn(b[2]);
  EXPECT_FALSE(b[2]->GetDown());
  // A button stuck down shows a lighter face than one up.
  b[1]->SetDown(true);
  D().RunUntilIdle();
  EXPECT_EQ(Pixel(form, 10 + 30 + 12, 10 + 3), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(Pixel(form, 10 + 12, 10 + 3), ColorToRGB(clBtnFace));
  // Group 0: clicks, never stays down; the accelerator clicks too.
  ClickOn(plain);
  plain->SetDown(true);
  EXPECT_FALSE(plain->GetDown());
  D().Key('G', win::ksAlt);
  EXPECT_EQ(clicks.count, 2);
  // Pressed and released outside: no click.
  TPoint p = plain->ClientToScreen(TPoint{5, 5});
  D().MoveTo(p.x, p.y);
  D().ButtonDown();
  D().MoveTo(p.x + 200, p.y + 100);
  D().ButtonUp();
  EXPECT_EQ(clicks.count, 2);
}

struct TPainter : TObject {
  TPaintBox* box = nullptr;
  int paints = 0;
  void Paint(TObject*) {
    ++paints;
    box->GetCanvas()->GetBrush()->SetColor(clBlue);
    box->GetCanvas()->FillRect(TRect{0, 0, box->GetWidth(), box->GetHeight()});
  }
};

TEST_F(StdExtCtrlsTest, ShapeImagePaintBoxAndBevelPaint) {
  TForm* form = NewForm();
  auto* shape = Add<TShape>(form, 10, 10, 60, 40);
  shape->SetShape(stCircle);
  shape->GetBrush()->SetColor(clLime);
  auto* image = Add<TImage>(form, 100, 10, 50, 50);
  TBitmap red;
  red.SetSize(10, 8);
  red.GetCanvas()->GetBrush()->SetColor(clRed);
  red.GetCanvas()->FillRect(TRect{0, 0, 10, 8});
  image->GetPicture()->SetGraphic(&red);
  auto* box = Add<TPaintBox>(form, 200, 10, 30, 30);
  TPainter painter;
  painter.box = box;
  box->OnPaint = {&painter, &TPainter::Paint};
  auto* bevel = Add<TBevel>(form, 10, 100, 100, 2);
  bevel->SetShape(bsTopLine);
  form->Show();
  // The circle keeps square inside the 60 x 40 box: centred, lime inside, face outside.
  EXPECT_EQ(Pixel(form, 40, 30), RGB(0, 255, 0));
  EXPECT_EQ(Pixel(form, 12, 12), ColorToRGB(clBtnFace));
  // The image at its top left, unstretched; then stretched; then sized to the picture.
  EXPECT_EQ(Pixel(form, 105, 12), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(form, 130, 40), ColorToRGB(clBtnFace));
  image->SetStretch(true);
  D().RunUntilIdle();
  EXPECT_EQ(Pixel(form, 130, 40), RGB(255, 0, 0));
  image->SetStretch(false);
  image->SetCenter(true);
  D().RunUntilIdle();
  EXPECT_EQ(Pixel(form, 125, 35), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(form, 105, 12), ColorToRGB(clBtnFace));
  image->SetAutoSize(true);
  EXPECT_EQ(image->GetWidth(), 10);
  EXPECT_EQ(image->GetHeight(), 8);
  // Drawing on the image's canvas draws on its bitmap.
  image->GetCanvas()->SetPixels(0, 0, clBlack);
  EXPECT_EQ(dynamic_cast<TBitmap*>(image->GetPicture()->GetGraphic())->GetCanvas()->GetPixels(0, 0), clBlack);
  // The paint box is painted by its handler.
  EXPECT_GT(painter.paints, 0);
  EXPECT_EQ(Pixel(form, 215, 25), RGB(0, 0, 255));
  const char* keep = std::getenv("VCLSTD_SCREENSHOT_DIR");
  auto* bitBtn = Add<TBitBtn>(form, 10, 120, 90, 30);
  bitBtn->SetKind(bkRetry);
  auto* speed = Add<TSpeedButton>(form, 110, 120, 90, 30);
  speed->SetGlyph(vcl::buttons::KindGlyph(bkYes));
  speed->SetCaption("Speed");
  speed->SetFlat(false);
  auto* panel = Add<TPanel>(form, 210, 120, 150, 40);
  panel->SetCaption("Panel");
  panel->SetBevelInner(bvLowered);
  EXPECT_TRUE(D().SaveWindowPng(form->GetHandle(), (keep ? std::string(keep) : Root()) + "/extctrls.png", true));
  // The bevel line: shadow over highlight.
  EXPECT_EQ(Pixel(form, 50, 100), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Pixel(form, 50, 101), ColorToRGB(clBtnHighlight));
}

TEST_F(StdExtCtrlsTest, SpinEditStepsWithinItsLimits) {
  TForm* form = NewForm();
  auto* spin = Add<TSpinEdit>(form, 10, 10, 80, 24);
  spin->SetMinValue(0);
  spin->SetMaxValue(10);
  spin->SetIncrement(3);
  form->Show();
  EXPECT_EQ(spin->GetValue(), 0);
  spin->SetFocus();
  D().Key(VK_UP);
  EXPECT_EQ(spin->GetText(), "3");
  // The upper half of the button steps up, the lower half down.
  TSpinButton* button = spin->GetButton();
  ClickOn(button, -1, 3);
  EXPECT_EQ(spin->GetValue(), 6);
  ClickOn(button, -1, button->GetHeight() - 3);
  EXPECT_EQ(spin->GetValue(), 3);
  // Held down, it repeats.
  TPoint p = button->ClientToScreen(TPoint{5, 3});
  D().MoveTo(p.x, p.y);
  D().ButtonDown();
  EXPECT_EQ(spin->GetValue(), 6);
  D().Advance(400 + 100);
  D().ButtonUp();
  EXPECT_EQ(spin->GetValue(), 10);  // 9, then 12 kept to the maximum
  // Only digits and signs may be typed; out-of-range text is corrected on leaving.
  spin->SelectAll();
  D().Type("4x2");
  EXPECT_EQ(spin->GetText(), "42");
  EXPECT_EQ(spin->GetValue(), 10);
  auto* other = Add<TEdit>(form, 10, 60);
  ClickOn(other);
  EXPECT_EQ(spin->GetText(), "10");
  spin->SetEditorEnabled(false);
  spin->SetFocus();
  D().Type("5");
  EXPECT_EQ(spin->GetText(), "10");
}

TEST_F(StdExtCtrlsTest, UpDownStepsItsAssociate) {
  TForm* form = NewForm();
  auto* edit = Add<TEdit>(form, 10, 10, 100, 24);
  auto* updown = Add<TUpDown>(form, 0, 0);
  updown->SetMax(2000);
  updown->SetIncrement(500);
  updown->SetAssociate(edit);
  form->Show();
  // It sits at the edit's right edge, taking its width from the edit.
  EXPECT_EQ(updown->GetLeft(), edit->GetLeft() + edit->GetWidth());
  EXPECT_EQ(edit->GetWidth() + updown->GetWidth(), 100);
  EXPECT_EQ(edit->GetText(), "0");
  ClickOn(updown, -1, 3);
  EXPECT_EQ(updown->GetPosition(), 500);
  edit->SetFocus();
  D().Key(VK_UP);
  D().Key(VK_UP);
  EXPECT_EQ(edit->GetText(), "1,500");
  D().Key(VK_UP);
  D().Key(VK_UP);
  EXPECT_EQ(updown->GetPosition(), 2000);
  // Typed text counts; Wrap goes round.
  edit->SetText("100");
  EXPECT_EQ(updown->GetPosition(), 100);
  updown->SetWrap(true);
  D().Key(VK_DOWN);
  EXPECT_EQ(updown->GetPosition(), 2000);
  // OnChanging may refuse.
  struct TRefuse : TObject {
    void Changing(TObject*, bool& allow) { allow = false; }
  } refuse;
  updown->OnChanging = {&refuse, &TRefuse::Changing};
  D().Key(VK_DOWN);
  EXPECT_EQ(updown->GetPosition(), 2000);
  // Freed associate: forgotten.
  delete edit;
  EXPECT_EQ(updown->GetAssociate(), nullptr);
}

TEST_F(StdExtCtrlsTest, HotKeyTakesTheCombinationPressed) {
  TForm* form = NewForm();
  auto* hot = Add<THotKey>(form, 10, 10, 150, 24);
  form->Show();
  EXPECT_EQ(hot->GetHotKeyText(), "Alt + A");
  hot->SetFocus();
  D().Key('K', win::ksCtrl | win::ksShift);
  EXPECT_EQ(hot->GetHotKey(), TShortCut('K' | scCtrl | scShift));
  EXPECT_EQ(hot->GetHotKeyText(), "Ctrl + Shift + K");
  // A plain key is not allowed (InvalidKeys hcNone): it gets the Modifiers.
  D().Key(VK_F5);
  EXPECT_EQ(hot->GetHotKey(), TShortCut(VK_F5 | scAlt));
  EXPECT_EQ(hot->GetHotKeyText(), "Alt + F5");
  D().Key(VK_BACK);
  EXPECT_EQ(hot->GetHotKey(), 0);
  EXPECT_EQ(hot->GetHotKeyText(), "None");
  // Tab still leaves the box.
  auto* next = Add<TEdit>(form, 10, 50);
  D().Key(VK_TAB);
  EXPECT_TRUE(next->Focused());
}

}  // namespace

namespace {

TEST_F(StdExtCtrlsTest, ScrollBoxScrollsWhatDoesNotFit) {
  TForm* form = NewForm();
  auto* box = Add<TScrollBox>(form, 10, 10, 150, 100);
  auto* far = Add<TPanel>(box, 10, 300, 50, 30);
  form->Show();
  EXPECT_NE(GetWindowLong(box->GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_TRUE(box->GetVertScrollBar()->IsScrollBarVisible());
  box->ScrollInView(far);
  EXPECT_LE(far->GetTop() + far->GetHeight(), box->GetClientHeight());
  box->SetBorderStyle(bsNone);
  EXPECT_EQ(GetWindowLong(box->GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
}

}  // namespace

namespace {

TEST_F(StdExtCtrlsTest, SpeedButtonGlyphShowsTheImageOfItsState) {
  TForm* form = NewForm();
  // Four 8 x 8 images: up red, disabled gray, down blue, stuck down green; the bottom-left
  // pixel (olive) is transparent.
  TBitmap strip;
  strip.SetSize(32, 8);
  const TColor colors[] = {clRed, clGray, clBlue, clLime};
  for (int i = 0; i < 4; ++i) {
    strip.GetCanvas()->GetBrush()->SetColor(colors[i]);
    strip.GetCanvas()->FillRect(TRect{i * 8, 0, i * 8 + 8, 8});
  }
  strip.GetCanvas()->SetPixels(0, 7, clOlive);
  auto* b = Add<TSpeedButton>(form, 10, 10, 30, 30);
  b->SetGlyph(&strip);
  EXPECT_EQ(b->GetNumGlyphs(), 4);
  b->SetGroupIndex(1);
  b->SetAllowAllUp(true);
  form->Show();
  // Centred: the image's middle at 15, 15 (one pixel further while pressed).
  auto middle = [&](int offset) { return Pixel(form, 10 + 15 + offset, 10 + 15 + offset); };
  EXPECT_EQ(middle(0), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(form, 10 + 11, 10 + 18), ColorToRGB(clBtnFace));  // transparent corner
  TPoint p = b->ClientToScreen(TPoint{15, 15});
  D().MoveTo(p.x, p.y);
  D().ButtonDown();
  EXPECT_EQ(middle(1), RGB(0, 0, 255));
  D().ButtonUp();
  EXPECT_TRUE(b->GetDown());
  EXPECT_EQ(middle(1), RGB(0, 255, 0));
  b->SetDown(false);
  b->SetEnabled(false);
  D().RunUntilIdle();
  EXPECT_EQ(middle(0), RGB(128, 128, 128));
  // Layouts: the glyph above or left of the caption.
  auto* top = Add<TSpeedButton>(form, 100, 10, 80, 60);
  top->SetGlyph(&strip);
  top->SetNumGlyphs(4);
  top->SetCaption("Text");
  top->SetLayout(blGlyphTop);
  top->SetMargin(4);
  D().RunUntilIdle();
  EXPECT_EQ(Pixel(form, 100 + 40, 10 + 4 + 4), RGB(255, 0, 0));
  top->SetLayout(blGlyphLeft);
  D().RunUntilIdle();
  EXPECT_EQ(Pixel(form, 100 + 4 + 4, 10 + 30), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(form, 100 + 40, 10 + 4 + 4), ColorToRGB(clBtnFace));
}

}  // namespace
