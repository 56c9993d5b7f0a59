// TCustomLabel: a caption painted on the parent, sized to its text, with an accelerator that
// focuses another control.
#include <vcl/StdCtrls.h>

#include <classes/Published.h>
#include <gdi/Draw.h>
#include <gdi/Gdi.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>

// Measures and paints a caption whose bounds follow its text while auto-sizing is on. Setters
// store the new value, call AdjustBounds where the size may change and Invalidate where only the
// look does. Painting goes through DoDrawText, which Paint first runs in measuring mode when the
// text is not placed at the top. Text changes, font changes and accelerator keys arrive as
// messages. AdjustBounds does nothing until loading is over, so Loaded calls it once more.
IMPLEMENT_CLASS(TCustomLabel) {}
IMPLEMENT_CLASS(TLabel) {
  Published<&TLabel::GetAlignment, &TLabel::SetAlignment>("Alignment", taLeftJustify);
  Published<&TLabel::GetAutoSize, &TLabel::SetAutoSize>("AutoSize", true);
  Published<&TLabel::GetCaption, &TLabel::SetCaption>("Caption");
  Published<&TLabel::GetColor, &TLabel::SetColor>("Color").Type(TypeInfo_TColor());
  Published<&TLabel::GetFocusControl, &TLabel::SetFocusControl>("FocusControl");
  Published<&TLabel::GetFont, &TLabel::SetFont>("Font");
  Published<&TLabel::GetLayout, &TLabel::SetLayout>("Layout", tlTop);
  Published<&TLabel::GetParentColor, &TLabel::SetParentColor>("ParentColor", true);
  Published<&TLabel::GetParentFont, &TLabel::SetParentFont>("ParentFont", true);
  Published<&TLabel::GetShowAccelChar, &TLabel::SetShowAccelChar>("ShowAccelChar", true);
  Published<&TLabel::GetTransparent, &TLabel::SetTransparent>("Transparent", false);
  Published<&TLabel::GetWordWrap, &TLabel::SetWordWrap>("WordWrap", false);
  Published<&TLabel::OnClick>("OnClick");
  Published<&TLabel::OnDblClick>("OnDblClick");
  Published<&TLabel::OnMouseDown>("OnMouseDown");
  Published<&TLabel::OnMouseMove>("OnMouseMove");
  Published<&TLabel::OnMouseUp>("OnMouseUp");
}

BEGIN_MESSAGE_MAP(TCustomLabel)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
END_MESSAGE_MAP

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  controlStyle_.Include(csOpaque);
  controlStyle_.Include(csReplicatable);
  width_ = 65;
  height_ = 17;
}

void TCustomLabel::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  AdjustBounds();
}

// The label does not own the linked control. It asks to be told when that control is destroyed, so
// that Notification can clear the pointer, and it withdraws the request from the old control
// before the pointer is overwritten.
void TCustomLabel::SetFocusControl(TWinControl* value) {
  if (focusControl_ == value) return;
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = value;
  if (value) value->FreeNotification(this);
}

void TCustomLabel::SetShowAccelChar(bool value) {
  if (showAccelChar_ == value) return;
  showAccelChar_ = value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
  if (GetTransparent() == value) return;
  // The choice is kept in the control style alone: csOpaque present means the background is
  // filled.
  if (value) controlStyle_.Exclude(csOpaque);
  else controlStyle_.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value) {
  if (layout_ == value) return;
  layout_ = value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (wordWrap_ == value) return;
  wordWrap_ = value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

std::string TCustomLabel::GetLabelText() { return GetText(); }

void TCustomLabel::DoDrawText(TRect& rect, UINT flags) {
  std::string text = GetLabelText();
  // While measuring, empty text becomes one blank so that the label keeps the height of a line. A
  // lone "&" is treated alike, since as an accelerator prefix it draws nothing.
  if ((flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == "&"))) text += ' ';
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(GetFont());
  HDC dc = canvas->GetHandle();
  SetBkMode(dc, TRANSPARENT);
  RECT r{rect.left, rect.top, rect.right, rect.bottom};
  // Disabled text is drawn twice: a highlight copy one pixel down and right, then the shadow copy
  // over it. The second offset also returns r to its starting place, so the rectangle handed back
  // is not shifted.
  if (!GetEnabled() && !(flags & DT_CALCRECT)) {
    OffsetRect(&r, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawText(dc, text, &r, flags);
    OffsetRect(&r, -1, -1);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawText(dc, text, &r, flags);
  } else {
    SetTextColor(dc, ColorToRGB(GetFont()->GetColor()));
    DrawText(dc, text, &r, flags);
  }
  rect = TRect{r.left, r.top, r.right, r.bottom};
}

void TCustomLabel::Paint() {
  // Indexed by alignment_, so the order must stay left, right, centre.
  static const UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TCanvas* canvas = GetCanvas();
  TRect rect = GetClientRect();
  if (!GetTransparent()) {
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
  }
  canvas->GetBrush()->SetStyle(bsClear);
  UINT flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | alignments[alignment_];
  if (layout_ != tlTop) {
    // Measuring overwrites the rectangle, so it works on a copy. With a client height of 40 and
    // text 16 high the offset is 24 for the bottom layout and 12 for the centred one.
    TRect calc = rect;
    DoDrawText(calc, flags | DT_CALCRECT);
    int textHeight = calc.bottom - calc.top;
    int offset = rect.bottom - rect.top - textHeight;
    if (layout_ == tlCenter) offset /= 2;
    rect.top += offset;
  }
  DoDrawText(rect, flags);
}

void TCustomLabel::AdjustBounds() {
  static const UINT wordWraps[] = {0, DT_WORDBREAK};
  if (GetComponentState().Contains(csLoading) || GetComponentState().Contains(csReading) || !autoSize_) return;
  // Measure on a memory context with the label's font; the canvas may have no window yet.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
  std::string text = GetLabelText();
  if (text.empty() || (showAccelChar_ && text == "&")) text += ' ';
  // The current width is where wrapped text breaks; the height starts at 0 and is filled in by
  // DT_CALCRECT.
  RECT r{0, 0, width_, 0};
  DrawText(dc, text, &r, DT_EXPANDTABS | DT_CALCRECT | wordWraps[wordWrap_] | (showAccelChar_ ? 0 : DT_NOPREFIX));
  SelectObject(dc, old);
  DeleteDC(dc);
  // Keeps the aligned edge in place when the width changes. Going from 65 to 45 pixels moves a
  // right-justified label 20 to the right and a centred one 10.
  int x = left_;
  if (alignment_ == taRightJustify) x += width_ - r.right;
  else if (alignment_ == taCenter) x += (width_ - r.right) / 2;
  SetBounds(x, top_, r.right, r.bottom);
}

void TCustomLabel::CMTextChanged(TMessage&) {
  // Repaints even when AdjustBounds leaves the size alone, as it does with auto-sizing off.
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  AdjustBounds();
}

void TCustomLabel::CMDialogChar(TWMKey& message) {
  if (focusControl_ && GetEnabled() && showAccelChar_ && IsAccel(message.CharCode(), GetCaption())) {
    // The key counts as handled only if the focus can really move; otherwise Result stays as it
    // was.
    if (focusControl_->CanFocus()) {
      focusControl_->SetFocus();
      message.Result = 1;
    }
  }
}
