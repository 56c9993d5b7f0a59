// The flat toolbar button: grey picture, placement, painting by state, groups, the drop-down
// menu and the mouse.
#include <diagram/explbtn.h>

#include <classes/Filer.h>
#include <classes/Published.h>
#include <gdi/Blit.h>
#include <gdi/Canvas.h>
#include <gdi/Color.h>
#include <gdi/Draw.h>
#include <gdi/Graphic.h>
#include <gdi/Text.h>
#include <rtl/OsVersion.h>
#include <rtl/Streams.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/Windows.h>

#include <algorithm>

// Implements a flat button that shows a bevel only under the mouse or while down. Three flags,
// hot_, pressed_ and down_, carry the state: the mouse and key handlers change them and ask for a
// repaint, and Paint derives the whole look from them. Buttons of one parent with the same
// non-zero group index release each other. With a drop-down menu, MouseDown opens the menu and
// AfterMenu resets the state when it closes; without one, MouseUp raises the click.
IMPLEMENT_CLASS(TOfficeButton) {
  Published<&TOfficeButton::GetAbout, &TOfficeButton::SetAbout>("About").Stored(false);
  Published<&TOfficeButton::GetAlignment, &TOfficeButton::SetAlignment>("Alignment", taCenter);
  Published<&TOfficeButton::GetAllowAllUp, &TOfficeButton::SetAllowAllUp>("AllowAllUp", false);
  Published<&TOfficeButton::GetBevelStyle, &TOfficeButton::SetBevelStyle>("BevelStyle", bsRaised);
  Published<&TOfficeButton::GetNoFocusBitmap, &TOfficeButton::SetNoFocusBitmap>("NoFocusBitmap");
  Published<&TOfficeButton::GetBitmap, &TOfficeButton::SetBitmap>("Bitmap");
  Published<&TOfficeButton::GetCaption, &TOfficeButton::SetCaption>("Caption");
  Published<&TOfficeButton::GetGroupIndex, &TOfficeButton::SetGroupIndex>("GroupIndex", 0);
  Published<&TOfficeButton::GetDisabledBitmap, &TOfficeButton::SetDisabledBitmap>("DisabledBitmap");
  // SetDown ignores its value while the group index is 0, so GroupIndex has to be applied before
  // Down.
  Published<&TOfficeButton::GetDown, &TOfficeButton::SetDown>("Down", false);
  Published<&TOfficeButton::GetDropDownMenu, &TOfficeButton::SetDropDownMenu>("DropDownMenu");
  Published<&TOfficeButton::GetLayout, &TOfficeButton::SetLayout>("Layout", blBitmapTop);
  Published<&TOfficeButton::GetOptions, &TOfficeButton::SetOptions>("Options");
  Published<&TOfficeButton::GetShadingType, &TOfficeButton::SetShadingType>("ShadingType", stMedium);
  Published<&TOfficeButton::GetShowDownPattern, &TOfficeButton::SetShowDownPattern>("ShowDownPattern", true);
  Published<&TOfficeButton::GetUnselectedFontColor, &TOfficeButton::SetUnselectedFontColor>("UnselectedFontColor",
                                                                                          clWindowText)
      .Type(TypeInfo_TColor());
  Published<&TOfficeButton::GetWordWrap, &TOfficeButton::SetWordWrap>("WordWrap", false);
  Published<&TOfficeButton::OnEnter>("OnEnter");
  Published<&TOfficeButton::OnExit>("OnExit");
  Published<&TOfficeButton::GetFont, &TOfficeButton::SetFont>("Font");
  Published<&TOfficeButton::OnClick>("OnClick");
  Published<&TOfficeButton::GetParentFont, &TOfficeButton::SetParentFont>("ParentFont", true);
  Published<&TOfficeButton::GetPopupMenu, &TOfficeButton::SetPopupMenu>("PopupMenu");
  Published<&TOfficeButton::OnDragDrop>("OnDragDrop");
  Published<&TOfficeButton::OnDragOver>("OnDragOver");
  Published<&TOfficeButton::GetHelpContext, &TOfficeButton::SetHelpContext>("HelpContext", 0);
  Published<&TOfficeButton::OnMouseMove>("OnMouseMove");
}

BEGIN_MESSAGE_MAP(TOfficeButton)
  MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
  MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TMessage, CMDialogChar)
  MESSAGE_HANDLER(WM_RBUTTONUP, TMessage, WMRButtonUp)
END_MESSAGE_MAP

namespace {

// The 8 x 8 dither shared by every button: made on first use, freed with any button.
TBitmap*& Pattern() {
  static TBitmap* pattern = nullptr;
  return pattern;
}

// Makes the bitmap again if a destroyed button has freed it, so callers should fetch it for each
// use and not keep the pointer.
TBitmap* PatternBitmap() {
  TBitmap*& p = Pattern();
  if (!p) {
    p = new TBitmap;
    p->SetSize(8, 8);
    TCanvas* c = p->GetCanvas();
    // A checkerboard: a pixel takes the highlight colour when x and y are both even or both odd,
    // and the face colour otherwise.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) c->SetPixels(x, y, (x % 2) == (y % 2) ? clBtnHighlight : clBtnFace);
  }
  return p;
}

// Set by the button constructor and read by Paint, which adds the end ellipsis only when it is
// true.
bool newShell = true;

// The first colour goes on the left and top edges, the second on the right and bottom. Highlight
// then shadow looks raised; swapping them looks sunken.
void Bevel(TCanvas* c, int w, int h, TColor first, TColor second) {
  c->GetPen()->SetColor(first);
  c->MoveTo(0, h - 1);
  c->LineTo(0, 0);
  c->LineTo(w - 1, 0);
  c->GetPen()->SetColor(second);
  c->LineTo(w - 1, h - 1);
  c->LineTo(0, h - 1);
}

// The picture with its top-left colour transparent, so the face shows through.
void DrawTransparent(TCanvas* c, int x, int y, TBitmap* picture) {
  if (!picture || picture->Empty()) return;
  TRect r{0, 0, picture->GetWidth(), picture->GetHeight()};
  c->BrushCopy(TRect{x, y, x + r.right, y + r.bottom}, picture, r, picture->GetCanvas()->GetPixels(0, 0));
}

// Draws a triangle pointing down, in rows of 7, 5, 3 and 1 pixels. x is its left edge, and y is
// its second row, not its top.
void PopupMark(TCanvas* c, int x, int y, TColor color) {
  for (int i = 0; i < 7; ++i) c->SetPixels(x + i, y - 1, color);
  for (int i = 1; i < 6; ++i) c->SetPixels(x + i, y, color);
  for (int i = 2; i < 5; ++i) c->SetPixels(x + i, y + 1, color);
  c->SetPixels(x + 3, y + 2, color);
}

}  // namespace

// Gives the caption as the user reads it: "&File" becomes "File" and "Save && Exit" becomes "Save
// & Exit". A single "&" at the very end marks no letter and is kept.
std::string RemoveAccelerators(const std::string& caption) {
  std::string out;
  std::size_t i = 0, n = caption.size();
  while (i < n) {
    if (i + 1 < n && caption[i] == '&') {
      if (caption[i + 1] == '&') {
        out += '&';
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    out += caption[i++];
  }
  return out;
}

// Reduces a copy of the source to white, highlight, shadow and black by the brightness of each
// pixel. The source itself is not changed, and an empty source gives an empty target.
void MakeGreyPicture(TBitmap* source, TBitmap* target, TExplorerButtonShadingType shading) {
  static const int thresholds[3][3] = {{205, 127, 68}, {553, 231, 57}, {335, 274, 175}};
  const int* t = thresholds[int(shading)];
  target->Assign(source);
  if (source->Empty()) return;
  TCanvas* c = target->GetCanvas();
  // The top-left pixel defines the ground, as in DrawTransparent. Pixels of that colour are left
  // alone so they still show through when the grey picture is drawn.
  TColor transparent = c->GetPixels(0, 0);
  COLORREF highlight = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
  for (int y = 0; y < target->GetHeight(); ++y)
    for (int x = 0; x < target->GetWidth(); ++x) {
      TColor p = c->GetPixels(x, y);
      if (p == transparent) continue;
      COLORREF rgb = ColorToRGB(p);
      int s = GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb);
      // The sum of the channels runs from 0 to 765. With the row 553, 231, 57 a pixel of 200, 150,
      // 100 sums to 450 and becomes the highlight colour.
      TColor v = s > t[0] ? TColor(0xFFFFFF) : s > t[1] ? TColor(highlight) : s > t[2] ? TColor(shadow) : TColor(0);
      c->SetPixels(x, y, v);
    }
}

bool HasNewShell() {
  OSVERSIONINFO info;
  // If the system does not answer, the newer shell is assumed.
  if (!GetVersionEx(&info)) return true;
  return info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ||
         (info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 4);
}

TOfficeButton::TOfficeButton(TComponent* owner)
    : TCustomControl(owner),
      noFocusBitmap_(new TBitmap),
      bitmap_(new TBitmap),
      disabledBitmap_(new TBitmap),
      grey_(new TBitmap) {
  // csOpaque fits because Paint covers the whole rectangle, so nothing behind the button needs to
  // be drawn first.
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csOpaque});
  SetBounds(GetLeft(), GetTop(), 50, 40);
  newShell = HasNewShell();
  // Only a button newly placed in the designer gets the sample caption; while a form loads, its
  // own caption follows. The inherited setter avoids the hint and repaint work of this class.
  if (owner && (owner->GetComponentState().Contains(csDesigning)) && !(owner->GetComponentState().Contains(csLoading)))
    TControl::SetCaption("OfficeButton");
}

// The dither is shared, so the pointer must be reset after the delete; another button that is
// still alive then makes a new one when it paints.
TOfficeButton::~TOfficeButton() {
  delete Pattern();
  Pattern() = nullptr;
  delete noFocusBitmap_;
  delete bitmap_;
  delete disabledBitmap_;
  delete grey_;
}

// Properties may be set before the window exists; without a handle there is nothing to repaint
// yet.
void TOfficeButton::RepaintNow() {
  if (HandleAllocated()) Repaint();
}

void TOfficeButton::SetAlignment(TAlignment value) { alignment_ = value; RepaintNow(); }
void TOfficeButton::SetBevelStyle(TBevelStyle value) { bevelStyle_ = value; RepaintNow(); }
void TOfficeButton::SetShowDownPattern(bool value) { showDownPattern_ = value; RepaintNow(); }
void TOfficeButton::SetUnselectedFontColor(TColor value) { unselectedFontColor_ = value; RepaintNow(); }
void TOfficeButton::SetLayout(TExplorerButtonLayout value) {
  if (value == layout_) return;
  layout_ = value;
  RepaintNow();
}
void TOfficeButton::SetWordWrap(bool value) {
  if (value == wordWrap_) return;
  wordWrap_ = value;
  RepaintNow();
}

// The grey picture is refreshed only in the designer, and only if there is a picture and no
// separate unfocused one that would replace it. With checkLoading the work is put off during
// loading, because Loaded does it once the properties are in.
void TOfficeButton::RecomputeGrey(bool checkLoading) {
  auto state = GetComponentState();
  if (bitmap_->Empty() || !noFocusBitmap_->Empty() || !state.Contains(csDesigning)) return;
  if (checkLoading && state.Contains(csLoading)) return;
  MakeGreyPicture(bitmap_, grey_, shadingType_);
}

void TOfficeButton::SetBitmap(TBitmap* value) {
  bitmap_->Assign(value);
  RecomputeGrey(true);
  RepaintNow();
}

void TOfficeButton::SetNoFocusBitmap(TBitmap* value) {
  noFocusBitmap_->Assign(value);
  RecomputeGrey(false);
  RepaintNow();
}

void TOfficeButton::SetDisabledBitmap(TBitmap* value) {
  disabledBitmap_->Assign(value);
  // This picture shows only on a disabled button, so an enabled one needs no repaint.
  if (!GetEnabled()) RepaintNow();
}

void TOfficeButton::SetShadingType(TExplorerButtonShadingType value) {
  if (value == shadingType_) return;
  shadingType_ = value;
  RecomputeGrey(true);
  RepaintNow();
}

// With boIconOnly the caption is not drawn, so its plain text goes into the hint, replacing the
// former one, and no repaint is needed.
void TOfficeButton::SetCaption(const std::string& value) {
  TControl::SetCaption(value);
  if (options_.Contains(boIconOnly)) SetHint(RemoveAccelerators(value));
  else RepaintNow();
}

// Entering icon-only mode fills the hint only when it is empty. Leaving it removes the hint only
// when it equals the plain caption, so "Open" is cleared for "&Open" but a text of the user's own
// stays.
void TOfficeButton::SetOptions(TExplorerButtonOptions value) {
  options_ = value;
  std::string plain = RemoveAccelerators(TControl::GetCaption());
  if (value.Contains(boIconOnly)) {
    if (GetHint().empty()) {
      SetHint(plain);
      SetShowHint(true);
    }
  } else if (GetHint() == plain) {
    SetHint("");
    SetShowHint(false);
  }
  RepaintNow();
}

// Visits the other buttons of this class on the same parent, whatever their group; the callers
// compare the group index. Without a parent it does nothing.
void TOfficeButton::ForSiblings(const std::function<void(TOfficeButton*)>& f) {
  TWinControl* p = GetParent();
  if (!p) return;
  for (int i = 0; i < p->GetControlCount(); ++i)
    if (auto* b = dynamic_cast<TOfficeButton*>(p->GetControls(i)); b && b != this) f(b);
}

void TOfficeButton::SetGroupIndex(int value) {
  if (value == groupIndex_) return;
  groupIndex_ = value;
  // A button outside a group cannot stay down, so leaving the group releases it.
  if (value == 0 && down_) {
    down_ = false;
    RepaintNow();
  }
}

// Does nothing for a button without a group. Code may release the last pressed button this way
// even when allowAllUp_ is false; that rule is applied only in MouseUp.
void TOfficeButton::SetDown(bool value) {
  if (value == down_ || groupIndex_ == 0) return;
  down_ = value;
  RepaintNow();
  if (value)
    ForSiblings([&](TOfficeButton* b) {
      if (b->groupIndex_ == groupIndex_ && b->down_) {
        // The field is set directly, since calling SetDown on the sibling would run the group
        // logic again.
        b->down_ = false;
        b->RepaintNow();
      }
    });
}

// The setting belongs to the group as a whole, so the siblings with the same index receive it too.
void TOfficeButton::SetAllowAllUp(bool value) {
  allowAllUp_ = value;
  if (groupIndex_ != 0)
    ForSiblings([&](TOfficeButton* b) {
      if (b->groupIndex_ == groupIndex_) b->allowAllUp_ = value;
    });
}

void TOfficeButton::SetEnabled(bool value) {
  if (value == GetEnabled()) return;
  TCustomControl::SetEnabled(value);
  // A grouped button keeps its down state while disabled. Pressed and hot are dropped in either
  // direction, so the button does not come back looking touched.
  if (groupIndex_ == 0) down_ = false;
  pressed_ = hot_ = false;
  RepaintNow();
}

void TOfficeButton::SetDropDownMenu(TPopupMenu* value) {
  // The notification is taken off the old menu before the new one is stored, so the button is told
  // only about the menu it points to.
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = value;
  if (value) value->FreeNotification(this);
  if (options_.Contains(boPopupMark)) RepaintNow();
}

void TOfficeButton::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // The menu is not owned here; when it is destroyed first, the pointer must be cleared or Paint
  // and MouseDown would use a dead object.
  if (operation == opRemove && component == dropDownMenu_) dropDownMenu_ = nullptr;
}

void TOfficeButton::Loaded() {
  TCustomControl::Loaded();
  // In the designer the grey picture is made anew from the loaded bitmap and shading, replacing
  // the streamed one. A running program keeps what was streamed.
  if (!bitmap_->Empty() && noFocusBitmap_->Empty() && (GetComponentState().Contains(csDesigning))) {
    MakeGreyPicture(bitmap_, grey_, shadingType_);
    RepaintNow();
  }
}

void TOfficeButton::DefineProperties(TFiler* filer) {
  TCustomControl::DefineProperties(filer);
  // The grey picture is stored with the form, so a running program need not compute it. An empty
  // picture is written as zero bytes, which ReadGrey takes as a cleared one.
  filer->DefineBinaryProperty(
      "IBitmap", [this](TStream* s) { ReadGrey(s); }, [this](TStream* s) { WriteGrey(s); }, true);
}

void TOfficeButton::ReadGrey(TStream* stream) {
  if (stream->GetSize() == 0) {
    grey_->Assign(nullptr);
    return;
  }
  grey_->LoadFromStream(stream);
}

void TOfficeButton::WriteGrey(TStream* stream) {
  if (!grey_->Empty()) grey_->SaveToStream(stream);
}

// ---- Painting ------------------------------------------------------------------------------
void TOfficeButton::Paint() {
  bool designing = GetComponentState().Contains(csDesigning);
  if (!GetVisible() && !designing) return;
  int W = GetWidth(), H = GetHeight();
  TBitmap off;
  off.SetSize(W, H);
  TCanvas* c = off.GetCanvas();
  c->GetBrush()->SetColor(clBtnFace);
  c->GetBrush()->SetStyle(bsSolid);
  c->FillRect(TRect{0, 0, W, H});
  if (down_ && showDownPattern_) {
    c->GetBrush()->SetBitmap(PatternBitmap());
    c->FillRect(TRect{0, 0, W, H});
    // The shared dither is taken off the brush once the ground is filled, before the brush is used
    // for anything else.
    c->GetBrush()->SetBitmap(nullptr);
  }
  c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->Assign(GetFont());

  std::string caption = TControl::GetCaption();
  UINT align = alignment_ == taLeftJustify ? DT_LEFT : alignment_ == taRightJustify ? DT_RIGHT : DT_CENTER;
  UINT flags = align | (wordWrap_ ? DT_WORDBREAK : 0);
  std::string drawn = wordWrap_ ? caption + " " : caption;
  int tw = 0, th = 0, sp = 0;
  // Without a caption to draw, the text size and the gap stay 0, so the formulas below place the
  // picture alone.
  if (!caption.empty() && !options_.Contains(boIconOnly)) {
    RECT r{0, 0, W - 4, 0};
    // DT_CALCRECT only measures. A line that does not wrap can come out wider than allowed, so the
    // width is limited afterwards.
    DrawText(c->GetHandle(), drawn, &r, flags | DT_CALCRECT);
    tw = r.right - r.left;
    th = r.bottom - r.top;
    sp = 2;
  }
  tw = std::min(tw, W - 4);
  bool mark = options_.Contains(boPopupMark) && dropDownMenu_;
  // The mark counts as part of the picture's width: 3 pixels of distance and 7 for the mark
  // itself.
  int bw = bitmap_->GetWidth() + (mark ? 10 : 0);
  int bh = bitmap_->GetHeight();
  int px = 0, py = 0, tx = 0, ty = 0, textW = tw;
  if (bitmap_->Empty()) {
    int placeW = tw;
    if (mark) {
      textW = std::min(tw, W - 14);
      // The text and its mark are placed as one unit: in a width of 50, a text of 30 makes 40 and
      // starts at 5 when centred, and the mark follows at 38.
      placeW = tw + 10;
    }
    ty = (H - th) / 2;
    tx = alignment_ == taLeftJustify ? 3 : alignment_ == taRightJustify ? W - placeW - 3 : (W - placeW) / 2;
  } else if (layout_ == blBitmapTop || layout_ == blBitmapBottom) {
    if (layout_ == blBitmapTop) {
      // Picture, gap and text are centred as one stack: height 40 with a picture of 16, a text of
      // 13 and a gap of 2 puts the picture at 4 and the text at 22.
      py = (H - (th + bh + sp)) / 2;
      ty = py + bh + sp;
    } else {
      ty = (H - (th + bh + sp)) / 2;
      py = ty + th + sp;
    }
    if (alignment_ == taLeftJustify) px = tx = 3;
    else if (alignment_ == taRightJustify) {
      px = W - bw - 3;
      tx = W - tw - 3;
    } else {
      px = (W - bw) / 2;
      tx = (W - tw) / 2;
    }
  } else {
    // Side by side, the text gives way and the picture keeps its size: width 50, picture 16 and
    // gap 2 leave 28 for the text.
    if (bw + tw + sp > W - 4) tw = textW = W - sp - bw - 4;
    py = (H - bh) / 2;
    ty = (H - th) / 2;
    if (layout_ == blBitmapLeft) {
      if (alignment_ == taLeftJustify) { px = 3; tx = 3 + bw + sp; }
      else if (alignment_ == taRightJustify) { tx = W - tw - 3; px = tx - bw - sp; }
      else { px = (W - (bw + tw + sp)) / 2; tx = px + bw + sp; }
    } else {
      if (alignment_ == taLeftJustify) { tx = 3; px = 3 + tw + sp; }
      else if (alignment_ == taRightJustify) { px = W - bw - 3; tx = px - tw - sp; }
      else { tx = (W - (tw + bw + sp)) / 2; px = tx + tw + sp; }
    }
  }
  // A flat button would be invisible in the designer without this frame. The brush is clear, so
  // the ground is kept.
  if (designing) {
    c->GetPen()->SetColor(clBlack);
    c->GetPen()->SetStyle(psSolid);
    c->Rectangle(0, 0, W, H);
  }
  if (wordWrap_ && tx + textW > W - 5) textW = W - tx - 5;
  TRect tr{tx, ty, tx + textW, ty + th};
  UINT drawFlags = flags;
  // The ellipsis flag is added only for drawing; the measure above ran without it.
  if (newShell) drawFlags |= DT_END_ELLIPSIS;
  bool bevel = options_.Contains(boShowBevel);
  // Also leaves its colour in the canvas font, which markAt then uses. So text is called before
  // the mark; with icons only, the mark keeps the control's own font colour.
  auto text = [&](TRect r, TColor color) {
    if (caption.empty() || options_.Contains(boIconOnly)) return;
    c->GetFont()->SetColor(color);
    RECT rr{r.left, r.top, r.right, r.bottom};
    DrawText(c->GetHandle(), drawn, &rr, drawFlags);
  };
  auto markAt = [&](int x, int y) { PopupMark(c, x, y, c->GetFont()->GetColor()); };

  if (!GetEnabled()) {
    if (down_ && bevel) Bevel(c, W, H, clBtnShadow, clBtnHighlight);
    if (!disabledBitmap_->Empty()) {
      // The position was computed from the normal bitmap, so a disabled picture should have the
      // same size to sit correctly.
      DrawTransparent(c, px, py, disabledBitmap_);
    } else if (!bitmap_->Empty()) {
      // The mask: black where the picture has its shape, white on its ground (the colour of
      // the top-left pixel, as in transparent drawing), whatever colour the ground is.
      const int bw0 = bitmap_->GetWidth(), bh0 = bitmap_->GetHeight();
      TBitmap mono;
      mono.SetMonochrome(true);
      mono.SetSize(bw0, bh0);
      TCanvas* mc = mono.GetCanvas();
      mc->GetBrush()->SetColor(clWhite);
      mc->FillRect(TRect{0, 0, bw0, bh0});
      TCanvas* pc = bitmap_->GetCanvas();
      const TColor ground = pc->GetPixels(0, 0);
      for (int y = 0; y < bh0; ++y)
        for (int x = 0; x < bw0; ++x)
          if (pc->GetPixels(x, y) != ground) mc->SetPixels(x, y, clBlack);
      HDC dc = c->GetHandle();
      // 0x00E20746 keeps the destination where the source is 0 and paints the brush where it
      // is all ones: black mask pixels become white (the text colour), white ones black.
      auto emboss = [&](int x, int y, TColor color) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(color);
        // The former brush is selected back, because the canvas owns the brush handle and must be
        // free to change it.
        HGDIOBJ old = SelectObject(dc, c->GetBrush()->GetHandle());
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(0, 0, 0));
        BitBlt(dc, x, y, bw0, bh0, mc->GetHandle(), 0, 0, 0x00E20746);
        SelectObject(dc, old);
        c->GetBrush()->SetStyle(bsClear);
      };
      // The highlight is drawn one pixel down and right, then the shadow over it, which makes the
      // shape look engraved. The text below follows the same order.
      emboss(px + 1, py + 1, clBtnHighlight);
      emboss(px, py, clBtnShadow);
    }
    text(TRect{tr.left + 1, tr.top + 1, tr.right + 1, tr.bottom + 1}, clBtnHighlight);
    text(tr, clBtnShadow);
  } else if ((pressed_ && hot_) || down_) {
    // A pressed button looks pressed only while the mouse is over it, but a down button does so in
    // any case.
    if (bevel) Bevel(c, W, H, clBtnShadow, clBtnHighlight);
    // A raised button moves its text when pressed, while a lowered one moves it in the released
    // look further down. The picture moves only here, in both styles.
    if (bevelStyle_ == bsRaised) tr = TRect{tr.left + 1, tr.top + 1, tr.right + 1, tr.bottom + 1};
    text(tr, GetFont()->GetColor());
    DrawTransparent(c, px + 1, py + 1, bitmap_);
    if (mark) {
      // One pixel more than in the released look, to follow the shifted picture.
      if (!bitmap_->Empty()) markAt(px + bitmap_->GetWidth() + 4, py + bh / 2 + 1);
      else markAt(tr.right + 4, ty + th / 2 + 1);
    }
  } else {
    TColor fontColor = GetFont()->GetColor();
    if (hot_) {
      if (bevel) {
        if (bevelStyle_ == bsRaised) Bevel(c, W, H, clBtnHighlight, clBtnShadow);
        else Bevel(c, W, H, clBtnShadow, clBtnHighlight);
      }
    } else {
      // Away from the mouse there is no bevel and the text takes the unselected colour.
      fontColor = unselectedFontColor_;
    }
    if (bevelStyle_ == bsLowered) tr = TRect{tr.left + 1, tr.top + 1, tr.right + 1, tr.bottom + 1};
    text(tr, fontColor);
    TBitmap* picture = bitmap_;
    // The unfocused picture is used only away from the mouse. One supplied by the user goes before
    // the computed grey one.
    if (!hot_ && options_.Contains(boMonoDisplay)) picture = !noFocusBitmap_->Empty() ? noFocusBitmap_ : grey_;
    if (picture->Empty() && picture == grey_ && !bitmap_->Empty()) {
      // A grey picture is computed when first needed outside the designer as well.
      MakeGreyPicture(bitmap_, grey_, shadingType_);
    }
    DrawTransparent(c, px, py, picture);
    if (mark) {
      if (!bitmap_->Empty()) markAt(px + bitmap_->GetWidth() + 3, py + bh / 2);
      else markAt(tr.right + 3, ty + th / 2);
    }
  }
  // Keeps the layout of the last painting. The text rectangle includes the one-pixel shift of the
  // state, the picture position does not.
  picturePos_ = TPoint{px, py};
  textRect_ = tr;
  GetCanvas()->Draw(0, 0, &off);
}

// ---- Mouse and keyboard ---------------------------------------------------------------------
bool TOfficeButton::CursorOver() {
  if (!HandleAllocated()) return false;
  POINT p;
  GetCursorPos(&p);
  TPoint q = ScreenToClient(TPoint{p.x, p.y});
  return q.x >= 0 && q.y >= 0 && q.x < GetWidth() && q.y < GetHeight();
}

void TOfficeButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  TCustomForm* form = GetParentForm(this);
  if (form && Screen && Screen->GetActiveForm() != form) form->BringToFront();
  if (!GetEnabled() || !GetVisible()) return;
  // hot_ is set as well, because a press can arrive without a mouse-enter before it.
  pressed_ = hot_ = true;
  RepaintNow();
  if (!dropDownMenu_) {
    // With the capture, the release reaches MouseUp even if the mouse has left the button.
    SetMouseCapture(true);
    return;
  }
  SetMouseCapture(false);
  TPoint p = ClientToScreen(TPoint{0, GetHeight()});
  // The flag and the handler are set before Popup, so that a close arriving while Popup still runs
  // is handled. The menu opens at the button's lower left corner.
  menuOpen_ = true;
  dropDownMenu_->OnClose = {this, &TOfficeButton::MenuClosed};
  dropDownMenu_->SetPopupComponent(this);
  dropDownMenu_->Popup(p.x, p.y);
}

void TOfficeButton::MenuClosed(TObject* sender) {
  // The handler is taken off the menu after use, so another button sharing the menu can set its
  // own. menuOpen_ lets the reset run once for each opening.
  if (auto* menu = dynamic_cast<TPopupMenu*>(sender)) menu->OnClose = nullptr;
  if (!menuOpen_) return;
  menuOpen_ = false;
  AfterMenu();
}

// After a menu: pending mouse messages are dropped, whoever holds the capture is cancelled,
// hot follows the cursor and the button comes up.
void TOfficeButton::AfterMenu() {
  MSG msg;
  // A click still waiting in the queue would otherwise reach the button after the menu and could
  // open it again.
  while (PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  if (!CursorOver()) hot_ = false;
  pressed_ = false;
  RepaintNow();
}

// Only a release that follows a press on this button counts; AfterMenu and SetEnabled clear
// pressed_, so a late release does nothing.
void TOfficeButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button != mbLeft || !GetEnabled() || !GetVisible() || !pressed_) return;
  pressed_ = false;
  if (hot_ && groupIndex_ != 0) {
    // A released button goes down and lets its siblings up. One already down comes up only with
    // allowAllUp_, so otherwise the group keeps one button down.
    if (!down_) {
      down_ = true;
      ForSiblings([&](TOfficeButton* b) {
        if (b->groupIndex_ == groupIndex_ && b->down_) {
          b->down_ = false;
          b->RepaintNow();
        }
      });
    } else if (allowAllUp_) {
      down_ = false;
    }
  }
  SetMouseCapture(false);
  if (hot_) {
    // The cursor is checked only now, after the release was accepted, because the keyboard path
    // clicks with the cursor elsewhere. The result affects the look, not the click.
    if (!CursorOver()) hot_ = false;
    Invalidate();
    if (!dropDownMenu_) {
      // Click passes on only while this flag is set. It must be cleared on an exception too, or
      // later general clicks would get through.
      clicking_ = true;
      try {
        Click();
      } catch (...) {
        clicking_ = false;
        throw;
      }
      clicking_ = false;
    }
  }
}

// Clicks come from MouseUp only (a drop-down button never clicks), not from the control's
// general click handling.
void TOfficeButton::Click() {
  if (clicking_) TCustomControl::Click();
}

void TOfficeButton::CMMouseEnter(TMessage& message) {
  INHERITED_MESSAGE(message);
  hot_ = true;
  // The disabled and the down look do not depend on hot_, so those states need no repaint. The
  // event is raised in either case.
  if (GetEnabled() && !down_) RepaintNow();
  if (OnEnter) OnEnter(this);
}

void TOfficeButton::CMMouseLeave(TMessage& message) {
  INHERITED_MESSAGE(message);
  // pressed_ is kept, so moving back with the mouse button still held shows the pressed look
  // again.
  hot_ = false;
  if (GetEnabled() && !down_) RepaintNow();
  if (OnExit) OnExit(this);
}

void TOfficeButton::WMRButtonUp(TMessage& message) {
  INHERITED_MESSAGE(message);
  TCustomForm* form = GetParentForm(this);
  // The inherited handling may have shown the button's or the form's popup menu, so the mouse
  // state is reset as after a drop-down menu.
  if (GetPopupMenu() || (form && form->GetPopupMenu())) AfterMenu();
}

void TOfficeButton::CMDialogChar(TMessage& message) {
  // A key that is not this caption's accelerator, or a button that is disabled or hidden, is
  // passed on so that other controls can take it.
  if (!IsAccel(Word(message.WParam), TControl::GetCaption()) || !GetEnabled() || !GetVisible()) {
    INHERITED_MESSAGE(message);
    return;
  }
  // Plays a mouse click by key. hot_ must be true for MouseUp to accept it, and handling messages
  // between press and release lets the pressed look appear. A button with a menu opens it at the
  // press.
  hot_ = true;
  pressed_ = false;
  RepaintNow();
  if (Application) Application->ProcessMessages();
  Perform(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  if (Application) Application->ProcessMessages();
  Perform(WM_LBUTTONUP, 0, 0);
  // The pretended hover ends here unless the cursor really is over the button.
  if (!CursorOver()) {
    hot_ = false;
    RepaintNow();
  }
  // Reports the key as handled.
  message.Result = 1;
}
