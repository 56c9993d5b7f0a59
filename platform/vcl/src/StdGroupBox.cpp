// TCustomGroupBox: a captioned frame around other controls.
#include <vcl/StdCtrls.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>

// Draws a frame whose top line is broken by the caption and keeps aligned children inside it.
// Paint and AlignControls both start from the height of a "0" in the control's font, so frame and
// child area move together when the font changes. The caption's accelerator, found by IsAccel,
// moves the focus into the group.
IMPLEMENT_CLASS(TCustomGroupBox) {}
IMPLEMENT_CLASS(TGroupBox) {
  Published<&TGroupBox::GetCaption, &TGroupBox::SetCaption>("Caption");
  Published<&TGroupBox::GetColor, &TGroupBox::SetColor>("Color").Type(TypeInfo_TColor());
  Published<&TGroupBox::GetCtl3D, &TGroupBox::SetCtl3D>("Ctl3D", true);
  Published<&TGroupBox::GetFont, &TGroupBox::SetFont>("Font");
  Published<&TGroupBox::GetParentColor, &TGroupBox::SetParentColor>("ParentColor", true);
  Published<&TGroupBox::GetParentFont, &TGroupBox::SetParentFont>("ParentFont", true);
  Published<&TGroupBox::GetTabOrder, &TGroupBox::SetTabOrder>("TabOrder");
  Published<&TGroupBox::GetTabStop, &TGroupBox::SetTabStop>("TabStop", false);
  Published<&TGroupBox::OnClick>("OnClick");
  Published<&TGroupBox::OnEnter>("OnEnter");
  Published<&TGroupBox::OnExit>("OnExit");
}

BEGIN_MESSAGE_MAP(TCustomGroupBox)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
END_MESSAGE_MAP

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
  width_ = 185;
  height_ = 105;
}

void TCustomGroupBox::AlignControls(TControl* control, TRect& rect) {
  GetCanvas()->SetFont(GetFont());
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_->GetHandle());
  SIZE size{};
  GetTextExtentPoint32(dc, "0", 1, &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The caption takes one text height at the top, and the frame 1 pixel on each side, or 2 in 3D.
  // With a text height of 13, a 3D group of 185 by 105 leaves (2, 15, 183, 103).
  rect.top += size.cy;
  InflateRect(reinterpret_cast<RECT*>(&rect), -1, -1);
  if (ctl3D_) InflateRect(reinterpret_cast<RECT*>(&rect), -1, -1);
  TCustomControl::AlignControls(control, rect);
}

void TCustomGroupBox::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(GetFont());
  int h = canvas->TextHeight("0");
  TRect all = GetClientRect();
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(GetColor());
  canvas->FillRect(all);
  // Runs the top line through the middle of the caption: a text height of 13 puts it at y = 5.
  TRect r{0, h / 2 - 1, width_, height_};
  if (ctl3D_) {
    r.left += 1;
    r.top += 1;
    canvas->GetBrush()->SetColor(clBtnHighlight);
    canvas->FrameRect(r);
    // The bright frame is drawn first, one pixel right and down; the dark one then overlaps it,
    // which gives an etched line.
    r = TRect{r.left - 1, r.top - 1, r.right - 1, r.bottom - 1};
    canvas->GetBrush()->SetColor(clBtnShadow);
  } else {
    canvas->GetBrush()->SetColor(clWindowFrame);
  }
  canvas->FrameRect(r);
  std::string text = GetText();
  if (!text.empty()) {
    HDC dc = canvas->GetHandle();
    RECT tr{8, 0, 0, h};
    // Only measures, filling in the right and bottom of tr. The fill below then erases the frame
    // line behind the caption before the text is drawn.
    DrawText(dc, text, &tr, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(TRect{tr.left, tr.top, tr.right, tr.bottom});
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(GetEnabled() ? font_->GetColor() : clGrayText));
    DrawText(dc, text, &tr, DT_LEFT | DT_SINGLELINE);
  }
}

void TCustomGroupBox::CMDialogChar(TWMKey& message) {
  if (IsAccel(message.CharCode(), GetCaption()) && CanFocus()) {
    // Starting from null picks the first control in the group that takes a tab stop. The result of
    // 1 marks the key as handled.
    SelectNext(nullptr, true, true);
    message.Result = 1;
    return;
  }
  INHERITED_MESSAGE(message);
}

void TCustomGroupBox::CMTextChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  Invalidate();
  Realign();
}
