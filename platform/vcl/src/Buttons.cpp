// TBitBtn and TSpeedButton, and the glyph-and-caption layout they share.
#include <vcl/Buttons.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Draw.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <win/Window.h>

#include <algorithm>
#include <memory>

// Registers the published properties of two push buttons that carry an image, then draws them and
// gives them their behaviour. TBitBtn is a windowed button that switches itself to owner drawing:
// its draw message reaches DrawItem, which paints the frame and passes the content to
// DrawGlyphAndCaption. TSpeedButton has no window; its mouse handlers move state_ between up,
// pressed and stuck down, and Paint turns that state into a frame and the same shared layout.
// Speed buttons with the same non-zero group index under one parent keep each other exclusive by a
// message broadcast through that parent. The stock kinds of TBitBtn take caption, result and a
// picture drawn on first use from the Kind functions.
IMPLEMENT_CLASS(TBitBtn) {
  Published<&TBitBtn::GetCancel, &TBitBtn::SetCancel>("Cancel", false);
  Published<&TBitBtn::GetCaption, &TBitBtn::SetCaption>("Caption");
  Published<&TBitBtn::GetDefault, &TBitBtn::SetDefault>("Default", false);
  Published<&TBitBtn::GetGlyph, &TBitBtn::SetGlyph>("Glyph");
  Published<&TBitBtn::GetKind, &TBitBtn::SetKind>("Kind", bkCustom);
  Published<&TBitBtn::GetLayout, &TBitBtn::SetLayout>("Layout", blGlyphLeft);
  Published<&TBitBtn::GetMargin, &TBitBtn::SetMargin>("Margin", -1);
  Published<&TBitBtn::GetModalResult, &TBitBtn::SetModalResult>("ModalResult", 0);
  Published<&TBitBtn::GetNumGlyphs, &TBitBtn::SetNumGlyphs>("NumGlyphs", 1);
  Published<&TBitBtn::GetSpacing, &TBitBtn::SetSpacing>("Spacing", 4);
  Published<&TBitBtn::GetTabOrder, &TBitBtn::SetTabOrder>("TabOrder");
  Published<&TBitBtn::OnClick>("OnClick");
}
IMPLEMENT_CLASS(TSpeedButton) {
  Published<&TSpeedButton::GetAllowAllUp, &TSpeedButton::SetAllowAllUp>("AllowAllUp", false);
  Published<&TSpeedButton::GetCaption, &TSpeedButton::SetCaption>("Caption");
  Published<&TSpeedButton::GetDown, &TSpeedButton::SetDown>("Down", false);
  Published<&TSpeedButton::GetFlat, &TSpeedButton::SetFlat>("Flat", false);
  Published<&TSpeedButton::GetFont, &TSpeedButton::SetFont>("Font");
  Published<&TSpeedButton::GetGlyph, &TSpeedButton::SetGlyph>("Glyph");
  Published<&TSpeedButton::GetGroupIndex, &TSpeedButton::SetGroupIndex>("GroupIndex", 0);
  Published<&TSpeedButton::GetLayout, &TSpeedButton::SetLayout>("Layout", blGlyphLeft);
  Published<&TSpeedButton::GetMargin, &TSpeedButton::SetMargin>("Margin", -1);
  Published<&TSpeedButton::GetNumGlyphs, &TSpeedButton::SetNumGlyphs>("NumGlyphs", 1);
  Published<&TSpeedButton::GetParentFont, &TSpeedButton::SetParentFont>("ParentFont", true);
  Published<&TSpeedButton::GetSpacing, &TSpeedButton::SetSpacing>("Spacing", 4);
  Published<&TSpeedButton::OnClick>("OnClick");
  Published<&TSpeedButton::OnDblClick>("OnDblClick");
}

namespace vcl::buttons {

namespace {

// One image of a glyph strip, with the strip's transparent colour.
std::unique_ptr<TBitmap> GlyphImage(TBitmap* glyph, int index, int width, int height) {
  // The strip holds its images side by side: with two images of 18 by 18, index 1 copies x 18 to
  // 36. The caller owns the copy.
  auto image = std::make_unique<TBitmap>();
  image->SetSize(width, height);
  image->GetCanvas()->CopyRect(TRect{0, 0, width, height}, glyph->GetCanvas(),
                               TRect{index * width, 0, index * width + width, height});
  // The bottom left pixel of the whole strip, not of the copied image, decides the transparent
  // colour, so the images of one strip share it.
  image->SetTransparentColor(glyph->GetCanvas()->GetPixels(0, glyph->GetHeight() - 1));
  image->SetTransparent(true);
  return image;
}

// Gives a one-image glyph its disabled look by drawing its darker pixels twice: first in the
// highlight colour one pixel down and right, then in the shadow colour at the true place. The
// order matters, because the shadow must cover the highlight where the two overlap.
void DrawEmbossed(TCanvas* canvas, TBitmap* image, int x, int y) {
  TColor transparent = image->GetTransparentColor();
  TCanvas* src = image->GetCanvas();
  int w = image->GetWidth(), h = image->GetHeight();
  for (int pass = 0; pass < 2; ++pass) {
    TColor c = pass == 0 ? clBtnHighlight : clBtnShadow;
    int d = pass == 0 ? 1 : 0;
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        TColor p = src->GetPixels(px, py);
        if (p == transparent) continue;
        // Light pixels stay out of the grey image, as in a monochrome mask.
        COLORREF rgb = ColorToRGB(p);
        // Weighted brightness from 0 to 255. Pure red gives 255 * 30 / 100 = 76 and is drawn; pure
        // yellow gives 226, is above 192 and is left out.
        int lum = (GetRValue(rgb) * 30 + GetGValue(rgb) * 59 + GetBValue(rgb) * 11) / 100;
        if (lum > 192) continue;
        canvas->SetPixels(x + px + d, y + py + d, c);
      }
  }
}

}  // namespace

// Measures caption and glyph, settles margin and spacing along the axis of the layout, centres
// both on the other axis and then draws them. A margin or spacing of -1 asks for a computed value.
// The offset moves the finished content without affecting the layout, which is how a pressed
// button shifts its face. The caller sets the canvas font beforehand, since it supplies the text
// colour.
void DrawGlyphAndCaption(TCanvas* canvas, const TRect& client, TPoint offset, const std::string& caption,
                         TBitmap* glyph, int numGlyphs, TButtonState state, TButtonLayout layout, int margin,
                         int spacing) {
  // The clamp comes before the division below, so a count of 0 cannot divide by zero.
  numGlyphs = std::clamp(numGlyphs, 1, 4);
  bool hasGlyph = glyph && !glyph->Empty();
  int gw = hasGlyph ? glyph->GetWidth() / numGlyphs : 0;
  int gh = hasGlyph ? glyph->GetHeight() : 0;
  HDC dc = canvas->GetHandle();
  RECT textRect{0, 0, client.right - client.left, 0};
  // DT_CALCRECT draws nothing; it only sets the rectangle to the size of the text.
  if (!caption.empty()) DrawText(dc, caption, &textRect, DT_CALCRECT | DT_SINGLELINE);
  int tw = caption.empty() ? 0 : textRect.right - textRect.left;
  int th = caption.empty() ? 0 : textRect.bottom - textRect.top;
  int cw = client.right - client.left, ch = client.bottom - client.top;
  bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  int glyphExtent = horizontal ? gw : gh;
  int textExtent = horizontal ? tw : th;
  int available = horizontal ? cw : ch;
  // With only one of the two parts there is nothing to keep apart. This also replaces a spacing of
  // -1, so a lone glyph or caption is centred by the halving branch and not placed at a third.
  if (!hasGlyph || caption.empty()) spacing = 0;
  if (margin == -1) {
    if (spacing == -1) {
      // Both values are free, so the rest is split into three equal gaps. Width 75, glyph 18 and
      // text 30 leave 27: margin and spacing become 9, the glyph starts at 9, the text at 36, and
      // 9 remain after it.
      int total = glyphExtent + textExtent;
      margin = (available - total) / 3;
      spacing = margin;
    } else {
      // Only the margin is free: glyph, gap and text are centred as one block. Width 75, glyph 18,
      // spacing 4 and text 30 give (75 - 52) / 2 = 11, so the text starts at 11 + 18 + 4 = 33.
      int total = glyphExtent + spacing + textExtent;
      margin = (available - total) / 2;
    }
  } else if (spacing == -1) {
    // The margin is fixed, so the text is centred in what remains beyond the glyph. Width 75,
    // margin 5, glyph 18 and text 30 give a spacing of 11 and leave 11 after the text.
    spacing = (available - margin - glyphExtent - textExtent) / 2;
  }
  TPoint glyphPos{}, textPos{};
  switch (layout) {
    case blGlyphLeft:
      glyphPos = {margin, (ch - gh) / 2};
      textPos = {margin + gw + spacing, (ch - th) / 2};
      break;
    case blGlyphRight:
      // Right and bottom layouts count the margin from the far edge and place the text back from
      // the glyph.
      glyphPos = {cw - margin - gw, (ch - gh) / 2};
      textPos = {glyphPos.x - spacing - tw, (ch - th) / 2};
      break;
    case blGlyphTop:
      glyphPos = {(cw - gw) / 2, margin};
      textPos = {(cw - tw) / 2, margin + gh + spacing};
      break;
    case blGlyphBottom:
      glyphPos = {(cw - gw) / 2, ch - margin - gh};
      textPos = {(cw - tw) / 2, glyphPos.y - spacing - th};
      break;
  }
  int ox = client.left + offset.x, oy = client.top + offset.y;
  if (hasGlyph) {
    // The numeric value of the state picks the image. A strip too short for that state falls back
    // to its first image.
    int index = int(state);
    if (index >= numGlyphs) index = 0;
    auto image = GlyphImage(glyph, index, gw, gh);
    // A strip with a single image has no picture for the disabled state, so one is made by
    // embossing. With more images the chosen one is drawn unchanged.
    if (state == bsDisabled && numGlyphs < 2) DrawEmbossed(canvas, image.get(), ox + glyphPos.x, oy + glyphPos.y);
    else canvas->Draw(ox + glyphPos.x, oy + glyphPos.y, image.get());
  }
  if (!caption.empty()) {
    SetBkMode(dc, TRANSPARENT);
    RECT r{ox + textPos.x, oy + textPos.y, ox + textPos.x + tw, oy + textPos.y + th};
    // The disabled caption uses the same two layers as the embossed glyph: highlight shifted by
    // one pixel, then shadow on top at the original place. The rectangle must be moved back before
    // the final DrawText, which both branches share.
    if (state == bsDisabled) {
      OffsetRect(&r, 1, 1);
      SetTextColor(dc, ColorToRGB(clBtnHighlight));
      DrawText(dc, caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      OffsetRect(&r, -1, -1);
      SetTextColor(dc, ColorToRGB(clBtnShadow));
    } else {
      SetTextColor(dc, ColorToRGB(canvas->GetFont()->GetColor()));
    }
    DrawText(dc, caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// Indexed directly by the kind without a range check, so the order here must follow TBitBtnKind,
// as must the results table and the glyph cache. A new kind needs an entry in each.
const char* KindCaption(TBitBtnKind kind) {
  static const char* const captions[] = {"",       "OK",     "Cancel", "&Help",   "&Yes",  "&No",
                                         "&Close", "&Abort", "&Retry", "&Ignore", "&All"};
  return captions[kind];
}

// Help and Close have mrNone because TBitBtn::Click handles those kinds itself instead of ending a
// dialog through a result.
TModalResult KindModalResult(TBitBtnKind kind) {
  static const TModalResult results[] = {mrNone, mrOk,    mrCancel, mrNone,   mrYes, mrNo,
                                         mrNone, mrAbort, mrRetry,  mrIgnore, mrAll};
  return results[kind];
}

// Draws the picture of a kind at its first request and keeps it for later ones. The cache owns the
// bitmaps and all buttons share them, so callers copy them with Assign and must neither free nor
// change them. The custom kind has no picture and gives null.
TBitmap* KindGlyph(TBitBtnKind kind) {
  static TBitmap* glyphs[11] = {};
  if (kind == bkCustom) return nullptr;
  if (glyphs[kind]) return glyphs[kind];
  auto* b = new TBitmap;
  b->SetSize(18, 18);
  TCanvas* c = b->GetCanvas();
  // Olive is the transparent colour of the glyphs.
  c->GetBrush()->SetColor(clOlive);
  // The drawings below must leave the bottom left corner olive, since GlyphImage reads the
  // transparent colour from there.
  c->FillRect(TRect{0, 0, 18, 18});
  auto pen = [&](TColor color, int width) {
    c->GetPen()->SetColor(color);
    c->GetPen()->SetWidth(width);
  };
  auto lines = [&](std::initializer_list<TPoint> points) {
    std::vector<TPoint> v(points);
    c->Polyline(v);
  };
  switch (kind) {
    case bkOK:
    case bkYes:
      pen(clGreen, 3);
      lines({{3, 9}, {7, 13}, {15, 4}});
      break;
    case bkAll:
      pen(clGreen, 2);
      lines({{1, 9}, {4, 12}, {10, 4}});
      lines({{7, 12}, {10, 15}, {16, 6}});
      break;
    case bkCancel:
      pen(clRed, 3);
      lines({{4, 4}, {14, 14}});
      lines({{14, 4}, {4, 14}});
      break;
    case bkNo:
      pen(clRed, 2);
      // Without a clear brush the ellipse would be filled, and the inside of the ring would no
      // longer be transparent.
      c->GetBrush()->SetStyle(bsClear);
      c->Ellipse(2, 2, 16, 16);
      lines({{5, 13}, {13, 5}});
      break;
    case bkAbort:
      pen(clMaroon, 1);
      c->GetBrush()->SetStyle(bsSolid);
      c->GetBrush()->SetColor(clRed);
      c->Ellipse(1, 1, 17, 17);
      pen(clWhite, 2);
      lines({{6, 6}, {12, 12}});
      lines({{12, 6}, {6, 12}});
      break;
    case bkRetry:
      pen(clGreen, 2);
      c->GetBrush()->SetStyle(bsClear);
      c->Arc(3, 3, 15, 15, 15, 9, 9, 3);
      lines({{9, 1}, {9, 3}, {11, 5}});
      break;
    case bkIgnore:
      pen(clGray, 2);
      lines({{3, 14}, {13, 4}});
      lines({{8, 4}, {13, 4}, {13, 9}});
      break;
    case bkHelp:
      c->GetFont()->SetStyle(TFontStyles{fsBold});
      c->GetFont()->SetColor(clNavy);
      c->GetFont()->SetSize(11);
      // Keeps the text background from being painted over the olive around the question mark.
      c->GetBrush()->SetStyle(bsClear);
      c->TextOut(5, 0, "?");
      break;
    case bkClose:
      pen(clBlack, 1);
      c->GetBrush()->SetStyle(bsSolid);
      c->GetBrush()->SetColor(clTeal);
      c->Rectangle(4, 2, 14, 16);
      c->GetBrush()->SetColor(clYellow);
      c->Rectangle(11, 8, 13, 10);
      break;
    default:
      break;
  }
  glyphs[kind] = b;
  return b;
}

}  // namespace vcl::buttons

using namespace vcl::buttons;

// ---- TBitBtn --------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TBitBtn)
  MESSAGE_HANDLER(CN_DRAWITEM, TMessage, CNDrawItem)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TWMMouse, WMLButtonDblClk)
END_MESSAGE_MAP

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(new TBitmap) {
  controlStyle_.Include(csReflector);
  // Edits made directly in the bitmap reach the button through this handler, without a call of
  // SetGlyph.
  glyph_->OnChange = {this, &TBitBtn::GlyphChanged};
}

TBitBtn::~TBitBtn() { delete glyph_; }

// The button type is a number held in the low style bits, not a set of flags, so the old type has
// to be cleared before BS_OWNERDRAW goes in. Owner drawing is what brings CN_DRAWITEM to this
// class. It also takes the place of the default-button type, which is why SetButtonStyle keeps
// that look in a field.
void TBitBtn::CreateParams(TCreateParams& params) {
  TButton::CreateParams(params);
  params.Style = (params.Style & ~DWORD(BS_TYPEMASK)) | BS_OWNERDRAW;
}

// Marks the picture as no longer the stock one, which makes GetKind fall back to bkCustom.
void TBitBtn::GlyphChanged(TObject*) {
  modifiedGlyph_ = true;
  Invalidate();
}

// Copies the bitmap, so the caller keeps its own. The image count is guessed when the width is a
// whole multiple of the height from 1 to 4: 36 by 18 gives 2, while 40 by 18 or 90 by 18 leaves
// the count as it was. A later SetNumGlyphs overrides the guess.
void TBitBtn::SetGlyph(TBitmap* value) {
  glyph_->Assign(value);
  if (value && value->GetHeight() > 0) {
    int n = value->GetWidth() / value->GetHeight();
    if (n >= 1 && n <= 4 && value->GetWidth() % value->GetHeight() == 0) numGlyphs_ = n;
  }
  modifiedGlyph_ = true;
  Invalidate();
}

// A stock kind holds only while default, cancel, modal result and glyph still match it; a changed
// caption does not count. On a mismatch the getter stores bkCustom, so reading the property can
// change the object. For example, an OK button whose Default was switched off reports bkCustom
// from then on.
TBitBtnKind TBitBtn::GetKind() {
  if (kind_ != bkCustom) {
    bool shouldDefault = kind_ == bkOK || kind_ == bkYes;
    bool shouldCancel = kind_ == bkCancel || kind_ == bkNo;
    if (shouldDefault != default_ || shouldCancel != cancel_ || modalResult_ != KindModalResult(kind_) ||
        modifiedGlyph_)
      kind_ = bkCustom;
  }
  return kind_;
}

void TBitBtn::SetKind(TBitBtnKind value) {
  // Compares with GetKind and not with kind_, so setting the same kind again restores a button
  // whose properties have moved away from it.
  if (value == GetKind()) return;
  if (value != bkCustom) {
    SetDefault(value == bkOK || value == bkYes);
    SetCancel(value == bkCancel || value == bkNo);
    // While a form is loading, a caption that is already present wins over the stock one.
    if (!GetComponentState().Contains(csLoading) || GetCaption().empty()) SetCaption(KindCaption(value));
    SetModalResult(KindModalResult(value));
    glyph_->Assign(KindGlyph(value));
    numGlyphs_ = 1;
    // Must follow the Assign above, whose change notification sets this flag; cleared earlier, the
    // fresh stock glyph would count as modified and the kind would be lost.
    modifiedGlyph_ = false;
  }
  // Choosing bkCustom changes only this field and leaves caption, result and glyph as they are.
  kind_ = value;
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout value) {
  layout_ = value;
  Invalidate();
}
void TBitBtn::SetMargin(int value) {
  // -1 is the lowest value with a meaning (compute it when drawing), so anything below becomes -1.
  margin_ = std::max(-1, value);
  Invalidate();
}
void TBitBtn::SetNumGlyphs(TNumGlyphs value) {
  numGlyphs_ = std::clamp(value, 1, 4);
  Invalidate();
}
void TBitBtn::SetSpacing(int value) {
  spacing_ = std::max(-1, value);
  Invalidate();
}

// Close and Help do their own work and then call TButtonControl::Click, passing over
// TButton::Click; the other kinds take the normal path. A Close button without a parent form also
// falls through to that path.
void TBitBtn::Click() {
  TCustomForm* form = GetParentForm(this);
  if (kind_ == bkClose && form) {
    form->Close();
    TButtonControl::Click();
    return;
  }
  if (kind_ == bkHelp) {
    int context = form ? form->GetHelpContext() : 0;
    // A form with help context 0, or no form, opens no help, but the click is still carried out.
    if (context && Application) Application->HelpContext(context);
    TButtonControl::Click();
    return;
  }
  TButton::Click();
}

// Records whether the button should look like the default one; DrawItem reads the field for the
// outer frame. Repainting only on a change avoids needless redraws as the focus moves.
void TBitBtn::SetButtonStyle(bool isDefault) {
  if (isDefault != isFocused_) {
    isFocused_ = isDefault;
    Invalidate();
  }
}

void TBitBtn::CNDrawItem(TMessage& message) {
  DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam));
  // Tells the sender that the item has been drawn.
  message.Result = 1;
}

// Paints the whole button from back to front on the device context lent by the message: face,
// default frame, push-button frame, content, focus rectangle.
void TBitBtn::DrawItem(const DRAWITEMSTRUCT& item) {
  TCanvas canvas;
  canvas.SetHandle(item.hDC);
  canvas.SetFont(GetFont());
  RECT r = item.rcItem;
  bool isDown = (item.itemState & ODS_SELECTED) != 0;
  bool isDefault = (item.itemState & ODS_FOCUS) != 0 || isFocused_;
  canvas.GetBrush()->SetColor(clBtnFace);
  canvas.FillRect(TRect{r.left, r.top, r.right, r.bottom});
  if (isDefault) {
    canvas.GetBrush()->SetColor(clWindowFrame);
    canvas.FrameRect(TRect{r.left, r.top, r.right, r.bottom});
    // Makes room for the default frame. Centred content stays in place: at width 75 with 52 of
    // content the margin goes from 11 to 10, but the area now starts at 1. With a fixed margin the
    // content moves in by one pixel.
    InflateRect(&r, -1, -1);
  }
  DrawFrameControl(item.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (isDown ? UINT(DFCS_PUSHED) : 0u));
  // Disabled takes precedence over pressed for the picture and text, while the frame and the
  // offset still follow isDown.
  TButtonState state = !GetEnabled() ? bsDisabled : isDown ? bsDown : bsUp;
  TPoint offset = isDown ? TPoint{1, 1} : TPoint{0, 0};
  canvas.GetBrush()->SetStyle(bsClear);
  DrawGlyphAndCaption(&canvas, TRect{r.left, r.top, r.right, r.bottom}, offset, GetCaption(), glyph_, numGlyphs_,
                      state, layout_, margin_, spacing_);
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    DrawFocusRect(item.hDC, &f);
  }
  // The context belongs to the sender of the message, so the canvas lets go of it before it is
  // destroyed.
  canvas.SetHandle(nullptr);
}

void TBitBtn::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  Invalidate();
}
void TBitBtn::CMEnabledChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  Invalidate();
}
void TBitBtn::CMTextChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  Invalidate();
}

void TBitBtn::WMLButtonDblClk(TWMMouse& message) {
  // A second quick click presses the button again, as the first did.
  message.Msg = WM_LBUTTONDOWN;
  DefaultHandler(message);
}

// ---- TSpeedButton ---------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TSpeedButton)
  MESSAGE_HANDLER(CM_BUTTONPRESSED, TMessage, CMButtonPressed)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
  MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
  MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMChanged)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMChanged)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMChanged)
END_MESSAGE_MAP

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(new TBitmap) {
  // Mouse capture is needed by the press logic: MouseMove and MouseUp must still arrive when the
  // pointer has left the button, or dragging_ would stay set.
  controlStyle_ = {csCaptureMouse, csDoubleClicks};
  width_ = 23;
  height_ = 22;
  glyph_->OnChange = {this, &TSpeedButton::GlyphChanged};
}

TSpeedButton::~TSpeedButton() { delete glyph_; }

void TSpeedButton::GlyphChanged(TObject*) { Invalidate(); }

void TSpeedButton::SetGlyph(TBitmap* value) {
  glyph_->Assign(value);
  if (value && value->GetHeight() > 0) {
    int n = value->GetWidth() / value->GetHeight();
    if (n >= 1 && n <= 4 && value->GetWidth() % value->GetHeight() == 0) numGlyphs_ = n;
  }
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs value) {
  numGlyphs_ = std::clamp(value, 1, 4);
  Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout value) {
  layout_ = value;
  Invalidate();
}
void TSpeedButton::SetMargin(int value) {
  margin_ = std::max(-1, value);
  Invalidate();
}
void TSpeedButton::SetSpacing(int value) {
  spacing_ = std::max(-1, value);
  Invalidate();
}
void TSpeedButton::SetFlat(bool value) {
  flat_ = value;
  Invalidate();
}

void TSpeedButton::SetGroupIndex(int value) {
  if (groupIndex_ == value) return;
  groupIndex_ = value;
  // Announces the button to its new group: if it is down, a button already down there is released.
  UpdateExclusive();
}

// The setting belongs to the group as a whole, so the broadcast copies it to the other members.
void TSpeedButton::SetAllowAllUp(bool value) {
  if (allowAllUp_ == value) return;
  allowAllUp_ = value;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool value) {
  // A button outside a group cannot stay down, so GroupIndex has to be set before Down.
  if (groupIndex_ == 0) value = false;
  if (value == down_) return;
  // Without AllowAllUp the button that is down cannot release itself. It comes up only when
  // another member goes down, through CMButtonPressed, which writes down_ directly and so passes
  // this check.
  if (down_ && !value && !allowAllUp_) return;
  down_ = value;
  if (value) {
    // After a mouse press the state is already bsDown and MouseUp repaints; a redraw is requested
    // here only when the button still shows as up.
    if (state_ == bsUp) Invalidate();
    state_ = bsExclusive;
  } else {
    state_ = bsUp;
    Repaint();
  }
  // Comes after down_ is set, because the receivers read it from the sender. A release is not
  // announced, since it affects no other member.
  if (value) UpdateExclusive();
}

// Reaches the siblings through the parent, with the group in WParam and the sender in LParam.
// Nothing is sent for group 0 or without a parent.
void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ != 0 && parent_) {
    TMessage msg;
    msg.Msg = CM_BUTTONPRESSED;
    msg.WParam = WPARAM(groupIndex_);
    msg.LParam = LPARAM(this);
    parent_->Broadcast(msg);
  }
}

// Answers a sibling's broadcast. With A down in group 1, pressing B sets B down and broadcasts; A
// finds both down and comes up. If the sender is not down, only its AllowAllUp setting is taken
// over. The sender gets its own message too and ignores it.
void TSpeedButton::CMButtonPressed(TMessage& message) {
  auto* sender = reinterpret_cast<TSpeedButton*>(message.LParam);
  if (int(message.WParam) != groupIndex_ || sender == this) return;
  if (sender->down_ && down_) {
    down_ = false;
    state_ = bsUp;
    Invalidate();
  }
  allowAllUp_ = sender->allowAllUp_;
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button == mbLeft && GetEnabled()) {
    // A button stuck down keeps its look during the press, but dragging_ is set all the same so
    // that MouseUp can toggle it.
    if (!down_) {
      state_ = bsDown;
      Repaint();
    }
    dragging_ = true;
  }
}

// While the button is held, it shows pressed with the pointer over it and up again outside,
// previewing whether a release would click. One that is stuck down keeps bsExclusive in both
// cases.
void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!dragging_) return;
  TButtonState newState = down_ ? bsExclusive : bsUp;
  if (x >= 0 && x < width_ && y >= 0 && y <= height_) newState = down_ ? bsExclusive : bsDown;
  if (newState != state_) {
    state_ = newState;
    Invalidate();
  }
}

// Ends a press begun in MouseDown. An ungrouped button springs back, a grouped one toggles when
// released over itself, and a release outside leaves Down as it was.
void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!dragging_) return;
  dragging_ = false;
  bool doClick = x >= 0 && x < width_ && y >= 0 && y <= height_;
  if (groupIndex_ == 0) {
    state_ = bsUp;
    Invalidate();
  } else if (doClick) {
    SetDown(!down_);
    // Needed because SetDown does not redraw when coming from bsDown, and changes nothing when the
    // group forbids releasing the button.
    if (down_) Repaint();
  } else {
    if (down_) state_ = bsExclusive;
    Repaint();
  }
  // Runs last, so a handler sees the final value of Down.
  if (doClick) Click();
}

void TSpeedButton::Paint() {
  TCanvas* canvas = GetCanvas();
  // The disabled state is taken over at paint time. Clearing dragging_ drops a press in progress,
  // so its release no longer clicks. down_ is left alone, which lets the branch below restore the
  // stuck-down look once the button is enabled again.
  if (!GetEnabled()) {
    state_ = bsDisabled;
    dragging_ = false;
  } else if (state_ == bsDisabled) {
    state_ = down_ && groupIndex_ != 0 ? bsExclusive : bsUp;
  }
  canvas->SetFont(GetFont());
  TRect r{0, 0, width_, height_};
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(clBtnFace);
  canvas->FillRect(r);
  HDC dc = canvas->GetHandle();
  RECT rr{0, 0, width_, height_};
  bool pressed = state_ == bsDown || state_ == bsExclusive;
  if (!flat_) {
    // DFCS_ADJUSTRECT shrinks rr to the area inside the frame, as BF_ADJUST does for the flat
    // edge; the lighter fill below relies on this to spare the border.
    DrawFrameControl(dc, &rr, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? UINT(DFCS_PUSHED) : 0u));
  } else if (pressed || mouseInControl_) {
    DrawEdge(dc, &rr, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  }
  if (state_ == bsExclusive) {
    // A button stuck down shows a lighter face.
    canvas->GetBrush()->SetColor(clBtnHighlight);
    canvas->FillRect(TRect{rr.left + 1, rr.top + 1, rr.right - 1, rr.bottom - 1});
  }
  canvas->GetBrush()->SetStyle(bsClear);
  TPoint offset = pressed ? TPoint{1, 1} : TPoint{0, 0};
  // Lays out in the full area and not in rr, so the content keeps its place whether or not a frame
  // is drawn.
  DrawGlyphAndCaption(canvas, TRect{0, 0, width_, height_}, offset, GetCaption(), glyph_, numGlyphs_, state_,
                      layout_, margin_, spacing_);
}

// Handles the accelerator key of the caption. The parent must be showing as well, because this
// control has no window of its own; the result of 1 reports the key as used.
void TSpeedButton::CMDialogChar(TWMKey& message) {
  if (IsAccel(message.CharCode(), GetCaption()) && GetEnabled() && GetVisible() && parent_ && parent_->GetShowing()) {
    Click();
    message.Result = 1;
  }
}

void TSpeedButton::CMMouseEnter(TMessage&) {
  mouseInControl_ = true;
  // Only a flat, enabled button changes its edge with the pointer, so others skip the redraw; the
  // flag is kept current for all.
  if (flat_ && GetEnabled()) Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage&) {
  mouseInControl_ = false;
  if (flat_ && GetEnabled()) Invalidate();
}

void TSpeedButton::CMChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  Invalidate();
}
