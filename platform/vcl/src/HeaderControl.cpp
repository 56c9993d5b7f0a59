// THeaderControl: column headings that are clicked and resized by dragging their dividers.
#include <vcl/ComCtrls.h>

#include <classes/Published.h>
#include <gdi/Draw.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <win/Input.h>

#include <algorithm>

// Draws a row of column headings and turns left-button input into either a section click or a
// divider drag. Positions are not stored: painting and hit testing both add up the section widths
// from x = 0, so the widths and the collection order fix the whole layout. A change to a section
// reaches the collection's Update, which repaints the header. MouseDown sets either tracking_ or
// pressed_ to a section index, MouseMove acts only on tracking_, and MouseUp puts the one in use
// back to -1 before it calls the handlers.
IMPLEMENT_CLASS(THeaderSection) {
  Published<&THeaderSection::GetAlignment, &THeaderSection::SetAlignment>("Alignment", taLeftJustify);
  Published<&THeaderSection::GetAllowClick, &THeaderSection::SetAllowClick>("AllowClick", true);
  Published<&THeaderSection::GetMaxWidth, &THeaderSection::SetMaxWidth>("MaxWidth", 10000);
  Published<&THeaderSection::GetMinWidth, &THeaderSection::SetMinWidth>("MinWidth", 0);
  Published<&THeaderSection::GetStyle, &THeaderSection::SetStyle>("Style", hsText);
  Published<&THeaderSection::GetText, &THeaderSection::SetText>("Text");
  Published<&THeaderSection::GetWidth, &THeaderSection::SetWidth>("Width", 50);
}
IMPLEMENT_CLASS(THeaderSections) {}
IMPLEMENT_CLASS(THeaderControl) {
  Published<&THeaderControl::GetSections, &THeaderControl::SetSections>("Sections");
  Published<&THeaderControl::GetAlign, &THeaderControl::SetAlign>("Align", alTop);
  Published<&THeaderControl::GetFont, &THeaderControl::SetFont>("Font");
  Published<&THeaderControl::OnSectionClick>("OnSectionClick");
  Published<&THeaderControl::OnSectionResize>("OnSectionResize");
  Published<&THeaderControl::OnSectionTrack>("OnSectionTrack");
  Published<&THeaderControl::OnDrawSection>("OnDrawSection");
}

THeaderSection::THeaderSection(TCollection* collection) : TCollectionItem(collection) {}

// The fields are copied directly, not through the setters, so the source's width is never clamped
// against this section's old limits, and one Changed covers the whole copy. A source of another
// class is left to the inherited Assign.
void THeaderSection::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<THeaderSection*>(source)) {
    text_ = s->text_;
    width_ = s->width_;
    minWidth_ = s->minWidth_;
    maxWidth_ = s->maxWidth_;
    alignment_ = s->alignment_;
    allowClick_ = s->allowClick_;
    style_ = s->style_;
    Changed(true);
    return;
  }
  TCollectionItem::Assign(source);
}

void THeaderSection::SetText(const std::string& value) {
  text_ = value;
  Changed(false);
}
void THeaderSection::SetWidth(int value) {
  // SetMinWidth can raise the minimum above the maximum, and std::clamp is undefined when its
  // bounds are reversed. The inner max lets the minimum win: with a minimum of 80 and a maximum of
  // 50, every width becomes 80.
  value = std::clamp(value, minWidth_, std::max(minWidth_, maxWidth_));
  if (value == width_) return;
  width_ = value;
  Changed(true);
}
void THeaderSection::SetMinWidth(int value) {
  // A negative minimum counts as 0. A section that is now too narrow is widened through SetWidth,
  // which also reports the change.
  minWidth_ = std::max(0, value);
  if (width_ < minWidth_) SetWidth(minWidth_);
}
void THeaderSection::SetMaxWidth(int value) {
  // The maximum never goes below the minimum: asking for 20 when the minimum is 30 stores 30.
  maxWidth_ = std::max(minWidth_, value);
  if (width_ > maxWidth_) SetWidth(maxWidth_);
}
void THeaderSection::SetAlignment(TAlignment value) {
  alignment_ = value;
  Changed(false);
}
void THeaderSection::SetStyle(THeaderSectionStyle value) {
  style_ = value;
  Changed(false);
}

// Adds the widths of the sections before this one, so with widths 50, 80 and 60 the third section
// starts at 130. A section outside a collection reports 0.
int THeaderSection::GetLeft() {
  int x = 0;
  auto* sections = static_cast<THeaderSections*>(GetCollection());
  if (!sections) return 0;
  for (int i = 0; i < GetIndex(); ++i) x += sections->GetItem(i)->GetWidth();
  return x;
}

THeaderSections::THeaderSections(THeaderControl* header) : TCollection(THeaderSection::StaticClass()), header_(header) {}
TPersistent* THeaderSections::GetOwner() { return header_; }
// The changed item is ignored because a new width moves every section to its right, so the whole
// header is repainted.
void THeaderSections::Update(TCollectionItem*) {
  if (header_) header_->Invalidate();
}

BEGIN_MESSAGE_MAP(THeaderControl)
  MESSAGE_HANDLER(WM_SETCURSOR, TMessage, WMSetCursor)
END_MESSAGE_MAP

THeaderControl::THeaderControl(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ = {csCaptureMouse, csClickEvents, csOpaque};
  sections_ = new THeaderSections(this);
  parentColor_ = false;
  color_ = clBtnFace;
  // color_ is written directly above, so the brush has to be given the same colour by hand.
  brush_->SetColor(color_);
  width_ = 200;
  height_ = 17;
  SetAlign(alTop);
}

THeaderControl::~THeaderControl() {
  // sections_ is already null while the collection is deleted, so nothing that runs during the
  // deletion can reach the dying collection through the header.
  THeaderSections* s = sections_;
  sections_ = nullptr;
  delete s;
}

// Each section owns its left edge but not its right one. With widths 50 and 80, x = 49 gives 0, x
// = 50 gives 1, and x = 130 gives -1. A section of width 0 is never found.
int THeaderControl::SectionAt(int x) {
  int left = 0;
  for (int i = 0; i < sections_->GetCount(); ++i) {
    const int w = sections_->GetItem(i)->GetWidth();
    if (x >= left && x < left + w) return i;
    left += w;
  }
  return -1;
}

// A divider is the right edge of its section and can be grabbed from 3 pixels to either side. With
// widths 50 and 80, x from 47 to 53 gives 0 and x from 127 to 133 gives 1. Where two dividers are
// both in reach, the left one wins.
int THeaderControl::DividerAt(int x) {
  int right = 0;
  for (int i = 0; i < sections_->GetCount(); ++i) {
    right += sections_->GetItem(i)->GetWidth();
    if (std::abs(x - right) <= 3) return i;
  }
  return -1;
}

void THeaderControl::WMSetCursor(TMessage& message) {
  POINT p;
  // WM_SETCURSOR carries no mouse position, so it is asked for and converted to client
  // coordinates.
  GetCursorPos(&p);
  TPoint c = ScreenToClient(TPoint{p.x, p.y});
  // During a drag the split cursor stays even when the mouse has left the divider, as happens once
  // the width has reached a limit.
  if (tracking_ >= 0 || DividerAt(c.x) >= 0) {
    ::SetCursor(CursorHandle(crHSplit));
    message.Result = 1;
    return;
  }
  INHERITED_MESSAGE(message);
}

void THeaderControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    // Dividers are tested before sections because the grab zone overlaps the sections on both
    // sides of it.
    const int divider = DividerAt(x);
    if (divider >= 0) {
      tracking_ = divider;
      trackStartX_ = x;
      THeaderSection* s = sections_->GetItem(divider);
      trackStartWidth_ = s->GetWidth();
      if (OnSectionTrack) OnSectionTrack(this, s, s->GetWidth(), tsTrackBegin);
    } else {
      const int index = SectionAt(x);
      if (index >= 0 && sections_->GetItem(index)->GetAllowClick()) {
        pressed_ = index;
        Invalidate();
      }
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void THeaderControl::MouseMove(TShiftState shift, int x, int y) {
  if (tracking_ >= 0) {
    THeaderSection* s = sections_->GetItem(tracking_);
    // The width is worked out from the start of the drag, not from the last move, so clamped moves
    // leave no error behind. A drag begun at x = 50 with width 50 gives 70 at x = 70, and going
    // past a limit and back to x = 60 gives 60.
    s->SetWidth(trackStartWidth_ + x - trackStartX_);
    if (OnSectionTrack) OnSectionTrack(this, s, s->GetWidth(), tsTrackMove);
    // Paints the invalidated header at once, so that the divider keeps up with the mouse.
    Update();
  }
  TCustomControl::MouseMove(shift, x, y);
}

void THeaderControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (tracking_ >= 0) {
      THeaderSection* s = sections_->GetItem(tracking_);
      // Cleared before the handlers run, so they find the drag already over; s was fetched first
      // because it needs the index.
      tracking_ = -1;
      if (OnSectionTrack) OnSectionTrack(this, s, s->GetWidth(), tsTrackEnd);
      // A drag that ends at its starting width sends tsTrackEnd but no OnSectionResize.
      if (s->GetWidth() != trackStartWidth_ && OnSectionResize) OnSectionResize(this, s);
    } else if (pressed_ >= 0) {
      const int index = pressed_;
      pressed_ = -1;
      Invalidate();
      // The mouse is captured, so the button may be released anywhere. It counts as a click only
      // over the section that was pressed, and y needs its own test because SectionAt looks at x
      // alone.
      if (SectionAt(x) == index && y >= 0 && y < height_ && OnSectionClick)
        OnSectionClick(this, sections_->GetItem(index));
    }
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void THeaderControl::Paint() {
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(GetFont());
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(TRect{0, 0, width_, height_});
  int x = 0;
  for (int i = 0; i < sections_->GetCount(); ++i) {
    THeaderSection* s = sections_->GetItem(i);
    TRect r{x, 0, x + s->GetWidth(), height_};
    RECT er = r;
    DrawEdge(c->GetHandle(), &er, i == pressed_ ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    // An owner-drawn section without a handler falls through to the text drawing below.
    if (s->GetStyle() == hsOwnerDraw && OnDrawSection) {
      OnDrawSection(this, s, r, i == pressed_);
    } else {
      RECT tr{r.left + 4, r.top, r.right - 4, r.bottom};
      UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
      if (s->GetAlignment() == taRightJustify) flags |= DT_RIGHT;
      else if (s->GetAlignment() == taCenter) flags |= DT_CENTER;
      // A clear brush lets the text go over the face without filling behind it. The solid style is
      // put back afterwards for whatever the canvas draws next.
      c->GetBrush()->SetStyle(bsClear);
      DrawText(c->GetHandle(), s->GetText(), &tr, flags);
      c->GetBrush()->SetStyle(bsSolid);
    }
    x = r.right;
  }
}
