// Bevels, shapes, images, paint boxes, panels, radio groups and scroll boxes.
#include <vcl/StdExtCtrls.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Draw.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <rtl/Exceptions.h>

#include <algorithm>

// Provides light controls that paint through a canvas (TBevel, TShape, TImage, TPaintBox) and
// windowed ones that host others. Setters store a value and then ask for whatever it affects: a
// repaint, a realignment of children or a new window. TImage watches its picture and derives size
// and opacity from it in PictureChanged. TCustomRadioGroup keeps one button per string of items_;
// UpdateButtons matches the two, ArrangeButtons places them, and updating_ keeps checks made by
// code from passing as user clicks. While streaming, the group only stores values and builds its
// buttons in Loaded.
IMPLEMENT_CLASS(TBevel) {
  Published<&TBevel::GetShape, &TBevel::SetShape>("Shape", bsBox);
  Published<&TBevel::GetStyle, &TBevel::SetStyle>("Style", bsLowered);
}
IMPLEMENT_CLASS(TShape) {
  Published<&TShape::GetBrush, &TShape::SetBrush>("Brush");
  Published<&TShape::GetPen, &TShape::SetPen>("Pen");
  Published<&TShape::GetShape, &TShape::SetShape>("Shape", stRectangle);
  Published<&TShape::OnMouseDown>("OnMouseDown");
}
IMPLEMENT_CLASS(TImage) {
  Published<&TImage::GetAutoSize, &TImage::SetAutoSize>("AutoSize", false);
  Published<&TImage::GetCenter, &TImage::SetCenter>("Center", false);
  Published<&TImage::GetPicture, &TImage::SetPicture>("Picture");
  Published<&TImage::GetStretch, &TImage::SetStretch>("Stretch", false);
  Published<&TImage::GetTransparent, &TImage::SetTransparent>("Transparent", false);
  Published<&TImage::OnClick>("OnClick");
}
IMPLEMENT_CLASS(TPaintBox) {
  Published<&TPaintBox::GetColor, &TPaintBox::SetColor>("Color").Type(TypeInfo_TColor());
  Published<&TPaintBox::GetFont, &TPaintBox::SetFont>("Font");
  Published<&TPaintBox::OnPaint>("OnPaint");
  Published<&TPaintBox::OnClick>("OnClick");
}
IMPLEMENT_CLASS(TCustomPanel) {}
IMPLEMENT_CLASS(TPanel) {
  Published<&TPanel::GetAlignment, &TPanel::SetAlignment>("Alignment", taCenter);
  Published<&TPanel::GetBevelInner, &TPanel::SetBevelInner>("BevelInner", bvNone);
  Published<&TPanel::GetBevelOuter, &TPanel::SetBevelOuter>("BevelOuter", bvRaised);
  Published<&TPanel::GetBevelWidth, &TPanel::SetBevelWidth>("BevelWidth", 1);
  Published<&TPanel::GetBorderStyle, &TPanel::SetBorderStyle>("BorderStyle", bsNone);
  Published<&TPanel::GetBorderWidth, &TPanel::SetBorderWidth>("BorderWidth", 0);
  Published<&TPanel::GetCaption, &TPanel::SetCaption>("Caption");
  Published<&TPanel::GetColor, &TPanel::SetColor>("Color", clBtnFace).Type(TypeInfo_TColor());
  Published<&TPanel::GetFont, &TPanel::SetFont>("Font");
  Published<&TPanel::GetParentColor, &TPanel::SetParentColor>("ParentColor", false);
  Published<&TPanel::GetParentFont, &TPanel::SetParentFont>("ParentFont", true);
  Published<&TPanel::GetTabOrder, &TPanel::SetTabOrder>("TabOrder");
  Published<&TPanel::GetTabStop, &TPanel::SetTabStop>("TabStop", false);
  Published<&TPanel::OnClick>("OnClick");
  Published<&TPanel::OnResize>("OnResize");
}
IMPLEMENT_CLASS(TCustomRadioGroup) {}
IMPLEMENT_CLASS(TRadioGroup) {
  Published<&TRadioGroup::GetCaption, &TRadioGroup::SetCaption>("Caption");
  Published<&TRadioGroup::GetColumns, &TRadioGroup::SetColumns>("Columns", 1);
  Published<&TRadioGroup::GetFont, &TRadioGroup::SetFont>("Font");
  Published<&TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex>("ItemIndex", -1);
  Published<&TRadioGroup::GetItems, &TRadioGroup::SetItems>("Items");
  Published<&TRadioGroup::GetTabOrder, &TRadioGroup::SetTabOrder>("TabOrder");
  Published<&TRadioGroup::OnClick>("OnClick");
}
IMPLEMENT_CLASS(TScrollBox) {
  Published<&TScrollBox::GetAutoScroll, &TScrollBox::SetAutoScroll>("AutoScroll", true);
  Published<&TScrollBox::GetBorderStyle, &TScrollBox::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TScrollBox::GetColor, &TScrollBox::SetColor>("Color").Type(TypeInfo_TColor());
  Published<&TScrollBox::GetTabOrder, &TScrollBox::SetTabOrder>("TabOrder");
}

// ---- TBevel ---------------------------------------------------------------------------------
TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  controlStyle_.Include(csReplicatable);
  width_ = 50;
  height_ = 50;
}

void TBevel::SetShape(TBevelShape value) {
  if (shape_ == value) return;
  shape_ = value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
  if (style_ == value) return;
  style_ = value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* canvas = GetCanvas();
  // Light is taken to come from the top left, so a lowered bevel is dark there and bright at the
  // bottom right; raised swaps the two.
  TColor color1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor color2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  int w = width_, h = height_;
  auto line = [&](TColor c, int x1, int y1, int x2, int y2) {
    canvas->GetPen()->SetColor(c);
    canvas->GetPen()->SetWidth(1);
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
  };
  auto frame = [&](TColor topLeft, TColor bottomRight, TRect r) {
    // LineTo leaves out its end point, so the last line runs to left - 1 to reach the corner. In a
    // 50 by 50 box it goes from x 49 to -1 and paints pixels 49 down to 0.
    line(topLeft, r.left, r.bottom - 1, r.left, r.top);
    line(topLeft, r.left, r.top, r.right - 1, r.top);
    line(bottomRight, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    line(bottomRight, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1);
  };
  switch (shape_) {
    case bsBox: frame(color1, color2, TRect{0, 0, w, h}); break;
    case bsFrame:
      // Two one-colour frames shifted by a pixel look like a groove or a ridge. At 50 by 50 the
      // first covers 0 to 48 and the second 1 to 49.
      frame(color1, color1, TRect{0, 0, w - 1, h - 1});
      frame(color2, color2, TRect{1, 1, w, h});
      break;
    case bsTopLine:
      line(color1, 0, 0, w, 0);
      line(color2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      // The pair takes the last two rows, 48 and 49 for a height of 50, so both lines stay inside
      // the control.
      line(color1, 0, h - 2, w, h - 2);
      line(color2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(color1, 0, 0, 0, h);
      line(color2, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(color1, w - 2, 0, w - 2, h);
      line(color2, w - 1, 0, w - 1, h);
      break;
    // Takes up room in the layout but draws nothing.
    case bsSpacer: break;
  }
}

// ---- TShape ---------------------------------------------------------------------------------
TShape::TShape(TComponent* owner) : TGraphicControl(owner), brush_(new TBrush), pen_(new TPen) {
  controlStyle_.Include(csReplicatable);
  width_ = 65;
  height_ = 65;
  // Editing the brush or pen directly, without going through a setter of the shape, still reaches
  // the shape this way. The shape owns both objects and deletes them in its destructor.
  brush_->OnChange = {this, &TShape::StyleChanged};
  pen_->OnChange = {this, &TShape::StyleChanged};
}

TShape::~TShape() {
  delete brush_;
  delete pen_;
}

void TShape::SetShape(TShapeType value) {
  if (shape_ == value) return;
  shape_ = value;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->SetPen(pen_);
  canvas->SetBrush(brush_);
  int penWidth = pen_->GetWidth();
  // The pen is centred on the outline, so the figure is moved in by half its width to keep the
  // stroke inside. At size 65 a pen of 1 gives Rectangle(0, 0, 65, 65) and a pen of 4 gives (2, 2,
  // 64, 64).
  int x = penWidth / 2, y = x;
  int w = width_ - penWidth + 1, h = height_ - penWidth + 1;
  // A pen of width 0 still draws one pixel. The formula would give 66 for a size of 65, so one is
  // taken off to match a pen of 1.
  if (penWidth == 0) {
    --w;
    --h;
  }
  int s = std::min(w, h);
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    // The figure is centred along the longer side: with 100 by 60 and a pen of 1, s is 60 and x
    // becomes 20.
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (shape_) {
    case stRectangle:
    case stSquare: canvas->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: canvas->RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stEllipse:
    case stCircle: canvas->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---- TImage ---------------------------------------------------------------------------------
TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(new TPicture) {
  controlStyle_.Include(csReplicatable);
  width_ = 105;
  height_ = 105;
  picture_->OnChange = {this, &TImage::PictureChanged};
}

TImage::~TImage() { delete picture_; }

// Stretching wins over centring. A picture larger than the control gets a negative origin when
// centred: 205 wide in 105 gives x = -50, so both sides are cropped equally.
TRect TImage::DestRect() {
  int pw = picture_->GetWidth(), ph = picture_->GetHeight();
  if (stretch_) return TRect{0, 0, width_, height_};
  if (center_) {
    int x = (width_ - pw) / 2, y = (height_ - ph) / 2;
    return TRect{x, y, x + pw, y + ph};
  }
  return TRect{0, 0, pw, ph};
}

void TImage::Paint() {
  TCanvas* canvas = TGraphicControl::GetCanvas();  // the control's, not the picture's
  // Gives an empty image a visible outline in the designer. It is drawn first, so the picture
  // paints over it.
  if (GetComponentState().Contains(csDesigning)) {
    canvas->GetPen()->SetStyle(psDash);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->Rectangle(0, 0, width_, height_);
  }
  TGraphic* graphic = picture_->GetGraphic();
  if (!graphic || graphic->Empty()) return;
  // Setting transparency can change the graphic and so call PictureChanged. An Invalidate there
  // would request another paint from within this one, over and over; the flag prevents that and
  // must be cleared on an exception as well.
  drawing_ = true;
  try {
    graphic->SetTransparent(transparent_);
    canvas->StretchDraw(DestRect(), graphic);
  } catch (...) {
    drawing_ = false;
    throw;
  }
  drawing_ = false;
}

// Gives access to the picture's bitmap for drawing, unlike the control canvas used in Paint. An
// empty picture first receives a bitmap of the control's current size.
TCanvas* TImage::GetCanvas() {
  TGraphic* graphic = picture_->GetGraphic();
  if (!graphic || graphic->Empty()) {
    auto* bitmap = new TBitmap;
    bitmap->SetSize(width_, height_);
    picture_->SetGraphic(bitmap);
    delete bitmap;
    // Fetched again because the temporary bitmap is gone; drawing must go to the graphic the
    // picture holds now.
    graphic = picture_->GetGraphic();
  }
  auto* bitmap = dynamic_cast<TBitmap*>(graphic);
  // Other graphics, such as icons, offer no bitmap canvas to draw on.
  if (!bitmap) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  return bitmap->GetCanvas();
}

void TImage::PictureChanged(TObject*) {
  // Resizing comes first because the opacity test below compares against width_ and height_. An
  // empty picture is left out, so the control does not shrink to nothing.
  if (autoSize_ && picture_->GetWidth() > 0 && picture_->GetHeight() > 0)
    SetBounds(left_, top_, picture_->GetWidth(), picture_->GetHeight());
  TGraphic* graphic = picture_->GetGraphic();
  // csOpaque says that the control covers its whole area, so what lies behind need not be painted.
  // A picture of 100 by 100 in a control of 105 by 105 leaves a strip uncovered and does not
  // qualify unless stretched.
  bool opaque = graphic && !graphic->Empty() && !transparent_ &&
                (stretch_ || (picture_->GetWidth() >= width_ && picture_->GetHeight() >= height_));
  if (opaque) controlStyle_.Include(csOpaque);
  else controlStyle_.Exclude(csOpaque);
  if (!drawing_) Invalidate();
}

// There is no early return, so setting true again fits the control to its picture once more after
// it was resized.
void TImage::SetAutoSize(bool value) {
  autoSize_ = value;
  PictureChanged(this);
}

void TImage::SetCenter(bool value) {
  if (center_ == value) return;
  center_ = value;
  PictureChanged(this);
}

void TImage::SetStretch(bool value) {
  if (stretch_ == value) return;
  stretch_ = value;
  PictureChanged(this);
}

void TImage::SetTransparent(bool value) {
  if (transparent_ == value) return;
  transparent_ = value;
  PictureChanged(this);
}

// ---- TPaintBox ------------------------------------------------------------------------------
TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
  controlStyle_.Include(csReplicatable);
  width_ = 105;
  height_ = 105;
}

void TPaintBox::Paint() {
  TCanvas* canvas = GetCanvas();
  // Set on every paint, so OnPaint starts with the control's own font and colour whatever an
  // earlier handler selected.
  canvas->SetFont(GetFont());
  canvas->GetBrush()->SetColor(GetColor());
  if (GetComponentState().Contains(csDesigning)) {
    canvas->GetPen()->SetStyle(psDash);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->Rectangle(0, 0, width_, height_);
  }
  if (OnPaint) OnPaint(this);
}

// ---- TCustomPanel ---------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TCustomPanel)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
END_MESSAGE_MAP

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  // csOpaque holds because Paint fills the whole client rectangle before drawing anything else.
  controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable};
  width_ = 185;
  height_ = 41;
  parentColor_ = false;
  color_ = clBtnFace;
  brush_->SetColor(color_);
}

void TCustomPanel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (borderStyle_ == bsSingle) {
    if (ctl3D_) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
  // Without these class styles Windows does not repaint the whole client area at each change of
  // size.
  params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::AlignControls(TControl* control, TRect& rect) {
  // Children are kept clear of the edges that Paint draws, so both must count the same widths. A
  // border of 3 with two bevels of width 2 insets each side by 3 + 2 + 2 = 7. bvSpace counts like
  // a drawn bevel.
  int bevelSize = borderWidth_;
  if (bevelOuter_ != bvNone) bevelSize += bevelWidth_;
  if (bevelInner_ != bvNone) bevelSize += bevelWidth_;
  rect = TRect{rect.left + bevelSize, rect.top + bevelSize, rect.right - bevelSize, rect.bottom - bevelSize};
  TCustomControl::AlignControls(control, rect);
}

void TCustomPanel::Paint() {
  // Indexed by alignment_, so the order must match TAlignment: left, right, centre.
  static const UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TCanvas* canvas = GetCanvas();
  TRect r = GetClientRect();
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(GetColor());
  canvas->FillRect(r);
  HDC dc = canvas->GetHandle();
  RECT rr{r.left, r.top, r.right, r.bottom};
  // Works inward on rr, the area still free, so the calls must run outer bevel, border, inner
  // bevel. bvSpace takes its width without drawing.
  auto bevel = [&](TPanelBevel cut) {
    if (cut == bvNone) return;
    if (cut == bvSpace) {
      InflateRect(&rr, -bevelWidth_, -bevelWidth_);
      return;
    }
    TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    Frame3D(dc, rr, ColorToRGB(top), ColorToRGB(bottom), bevelWidth_);
  };
  bevel(bevelOuter_);
  // Drawn in the panel's own colour, the border shows no line and only separates the two bevels.
  if (borderWidth_ > 0) Frame3D(dc, rr, ColorToRGB(GetColor()), ColorToRGB(GetColor()), borderWidth_);
  bevel(bevelInner_);
  std::string text = GetText();
  if (!text.empty()) {
    canvas->SetFont(GetFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(GetEnabled() ? font_->GetColor() : clGrayText));
    // DT_CALCRECT overwrites the rectangle it is given, so the measuring is done on a copy.
    RECT calc = rr;
    int h = DrawText(dc, text, &calc, DT_SINGLELINE | DT_CALCRECT | DT_EXPANDTABS);
    RECT tr = rr;
    // Centres the line by its measured height: 39 free pixels and a height of 13 put it 13 below
    // the top of rr.
    tr.top = rr.top + ((rr.bottom - rr.top) - h) / 2;
    tr.bottom = tr.top + h;
    DrawText(dc, text, &tr, DT_SINGLELINE | DT_EXPANDTABS | DT_VCENTER | alignments[alignment_]);
  }
}

void TCustomPanel::CMTextChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  Invalidate();
}

// Alignment moves only the caption, so a repaint is enough. The bevel and border width setters
// also call Realign, because AlignControls depends on their values.
void TCustomPanel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Invalidate();
}
void TCustomPanel::SetBevelInner(TPanelBevel value) {
  bevelInner_ = value;
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelOuter(TPanelBevel value) {
  bevelOuter_ = value;
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelWidth(TBevelWidth value) {
  // A bevel is removed by bvNone and not by a width of 0, so the width never goes below 1.
  bevelWidth_ = std::max(1, value);
  Realign();
  Invalidate();
}
void TCustomPanel::SetBorderWidth(TBorderWidth value) {
  borderWidth_ = std::max(0, value);
  Realign();
  Invalidate();
}
void TCustomPanel::SetBorderStyle(TBorderStyle value) {
  if (value != bsNone) value = bsSingle;
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  if (HandleAllocated()) RecreateWnd();
}

// ---- TCustomRadioGroup ----------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TCustomRadioGroup)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
END_MESSAGE_MAP

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner) : TCustomGroupBox(owner), items_(new TStringList) {
  // Unlike the base group box, this set lacks csAcceptsControls, as the group creates its own
  // buttons, and csClickEvents, so that clicks on the frame do not count as a choice.
  controlStyle_ = {csSetCaption, csDoubleClicks};
  items_->OnChange = [this](TObject*) {
    if (!reading_) {
      // Keeps the index within the shortened list: with index 4 of five items, removing one gives
      // 3, and clearing the list gives -1.
      if (itemIndex_ >= items_->GetCount()) itemIndex_ = items_->GetCount() - 1;
      UpdateButtons();
    }
  };
}

TCustomRadioGroup::~TCustomRadioGroup() {
  // Detached first, so that nothing done to the list during destruction can call back into a
  // half-destroyed group.
  items_->OnChange = nullptr;
  // The buttons are children owned by the group; they go with it.
  buttons_.clear();
  delete items_;
}

TRadioButton* TCustomRadioGroup::GetButton(int index) const {
  // Null for an index out of range, -1 included, so callers must test the result.
  return index >= 0 && index < int(buttons_.size()) ? buttons_[std::size_t(index)] : nullptr;
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  UpdateButtons();
}

// Adds or removes buttons only at the end and then rewrites every caption. A string inserted at
// the front therefore shifts the captions along the existing buttons, and a button pointer stands
// for a position, not for an item.
void TCustomRadioGroup::UpdateButtons() {
  // Checking a button below can raise its OnClick; ButtonClick ignores it while this is set.
  updating_ = true;
  while (int(buttons_.size()) > items_->GetCount()) {
    TRadioButton* b = buttons_.back();
    // Taken out of the list before deletion, so buttons_ never holds a dead pointer.
    buttons_.pop_back();
    delete b;
  }
  while (int(buttons_.size()) < items_->GetCount()) {
    auto* b = new TRadioButton(this);
    b->OnClick = {this, &TCustomRadioGroup::ButtonClick};
    b->SetParent(this);
    buttons_.push_back(b);
  }
  for (int i = 0; i < int(buttons_.size()); ++i) {
    buttons_[std::size_t(i)]->SetCaption(items_->Get(i));
    buttons_[std::size_t(i)]->SetEnabled(GetEnabled());
  }
  // A streamed index was stored without a range check, so one past the end must check nothing
  // here.
  if (itemIndex_ >= 0 && itemIndex_ < int(buttons_.size())) buttons_[std::size_t(itemIndex_)]->SetChecked(true);
  updating_ = false;
  ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_->GetHandle());
  SIZE size{};
  GetTextExtentPoint32(dc, "0", 1, &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  int textHeight = size.cy;
  int count = int(buttons_.size());
  // Rounds up so that all items fit: 7 items in 3 columns give (7 + 2) / 3 = 3 per column, filled
  // as 3, 3 and 1.
  int buttonsPerCol = (count + columns_ - 1) / columns_;
  int buttonWidth = (width_ - 10) / columns_;
  int top = textHeight + 2;
  // With height 105 and text height 13, top is 15, and 3 rows get (105 - 15 - 4) / 3 = 28 pixels
  // each. The lower bound of 1 keeps the height positive when the group is too short.
  int buttonHeight = std::max(1, (height_ - top - 4) / std::max(1, buttonsPerCol));
  for (int i = 0; i < count; ++i) {
    // Items run down each column before starting the next: with 3 per column, item 4 sits in
    // column 1, row 1.
    int col = i / buttonsPerCol, row = i % buttonsPerCol;
    // A button is no taller than its text needs and is centred in its row: in a row of 28 with
    // text height 13, h is 17 and the button starts 5 pixels down.
    int h = std::min(buttonHeight, textHeight + 4);
    buttons_[std::size_t(i)]->SetBounds(col * buttonWidth + 8, top + row * buttonHeight + (buttonHeight - h) / 2,
                                        buttonWidth - 2, h);
  }
}

void TCustomRadioGroup::ButtonClick(TObject* sender) {
  if (updating_) return;
  for (int i = 0; i < int(buttons_.size()); ++i) {
    // Clicking the button already chosen raises nothing. The index is stored before Click, so a
    // handler reads the new choice.
    if (buttons_[std::size_t(i)] == sender && buttons_[std::size_t(i)]->GetChecked() && itemIndex_ != i) {
      itemIndex_ = i;
      Click();
    }
  }
}

void TCustomRadioGroup::SetItemIndex(int value) {
  // The items may be streamed after the index, and clamping against an empty list would lose it;
  // UpdateButtons applies it once loading is done.
  if (reading_) {
    itemIndex_ = value;
    return;
  }
  // With 3 items, 9 becomes 2 and -5 becomes -1, which means no choice.
  value = std::clamp(value, -1, items_->GetCount() - 1);
  if (itemIndex_ == value) return;
  // Makes ButtonClick ignore the check, so a choice set by code does not go through Click.
  updating_ = true;
  if (value < 0) {
    if (TRadioButton* b = GetButton(itemIndex_)) b->SetChecked(false);
  } else if (TRadioButton* b = GetButton(value)) {
    b->SetChecked(true);
  }
  updating_ = false;
  itemIndex_ = value;
}

void TCustomRadioGroup::SetColumns(int value) {
  // The lower bound also keeps the divisions by columns_ in ArrangeButtons valid.
  value = std::clamp(value, 1, 16);
  if (columns_ == value) return;
  columns_ = value;
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::WMSize(TWMSize& message) {
  INHERITED_MESSAGE(message);
  ArrangeButtons();
}

void TCustomRadioGroup::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  // Row height and the space for the caption come from the font, so the buttons are placed anew.
  ArrangeButtons();
}

void TCustomRadioGroup::CMEnabledChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  // The buttons are windows of their own and must be told to follow the group's state.
  for (TRadioButton* b : buttons_) b->SetEnabled(GetEnabled());
}

// ---- TScrollBox -----------------------------------------------------------------------------
TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
  // csAcceptsControls lets the box take child controls, which the base class then scrolls.
  controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  width_ = 185;
  height_ = 41;
}

void TScrollBox::SetBorderStyle(TBorderStyle value) {
  if (value != bsNone) value = bsSingle;
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  // The border is chosen in CreateParams, so an existing window must be rebuilt to show it.
  if (HandleAllocated()) RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& params) {
  TScrollingWinControl::CreateParams(params);
  if (borderStyle_ == bsSingle) {
    // Uses the sunken client edge in 3D and a plain thin border otherwise, never both.
    if (ctl3D_) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
}
