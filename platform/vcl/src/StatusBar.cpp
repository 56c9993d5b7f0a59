// TStatusBar: a bar of panels (or one simple panel) along the bottom of a form.
#include <vcl/ComCtrls.h>

#include <classes/Published.h>
#include <gdi/Draw.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <vcl/Forms.h>

#include <algorithm>

// Draws a bar split into panels, or showing one line of text. A panel setter stores its value and
// calls Changed, which leads to TStatusPanels::Update and from there to Invalidate on the bar, so
// the new value shows at the next Paint. Paint asks PanelRect where a panel lies, draws its bevel,
// then its text or, for an owner-drawn panel, whatever DrawPanel produces. The bar owns the
// collection, which keeps a plain pointer back to it.
IMPLEMENT_CLASS(TStatusPanel) {
  Published<&TStatusPanel::GetAlignment, &TStatusPanel::SetAlignment>("Alignment", taLeftJustify);
  Published<&TStatusPanel::GetBevel, &TStatusPanel::SetBevel>("Bevel", pbLowered);
  Published<&TStatusPanel::GetStyle, &TStatusPanel::SetStyle>("Style", psText);
  Published<&TStatusPanel::GetText, &TStatusPanel::SetText>("Text");
  Published<&TStatusPanel::GetWidth, &TStatusPanel::SetWidth>("Width", 50);
}
IMPLEMENT_CLASS(TStatusPanels) {}
IMPLEMENT_CLASS(TStatusBar) {
  Published<&TStatusBar::GetPanels, &TStatusBar::SetPanels>("Panels");
  Published<&TStatusBar::GetSimplePanel, &TStatusBar::SetSimplePanel>("SimplePanel", false);
  Published<&TStatusBar::GetSimpleText, &TStatusBar::SetSimpleText>("SimpleText");
  Published<&TStatusBar::GetSizeGrip, &TStatusBar::SetSizeGrip>("SizeGrip", true);
  Published<&TStatusBar::GetAlign, &TStatusBar::SetAlign>("Align", alBottom);
  Published<&TStatusBar::GetFont, &TStatusBar::SetFont>("Font");
  Published<&TStatusBar::OnDrawPanel>("OnDrawPanel");
  Published<&TStatusBar::OnClick>("OnClick");
}

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TStatusPanel*>(source)) {
    text_ = p->text_;
    width_ = p->width_;
    style_ = p->style_;
    bevel_ = p->bevel_;
    alignment_ = p->alignment_;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(source);
}

void TStatusPanel::SetText(const std::string& value) {
  if (text_ == value) return;
  text_ = value;
  Changed(false);
}
void TStatusPanel::SetWidth(int value) {
  // A negative width becomes 0, so the running sum in PanelRect cannot go backwards.
  value = std::max(0, value);
  if (width_ == value) return;
  width_ = value;
  // True where the other setters pass false, because a new width also moves the panels to the
  // right of this one.
  Changed(true);
}
void TStatusPanel::SetStyle(TStatusPanelStyle value) {
  style_ = value;
  Changed(false);
}
void TStatusPanel::SetBevel(TStatusPanelBevel value) {
  bevel_ = value;
  Changed(false);
}
void TStatusPanel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Changed(false);
}

TStatusPanels::TStatusPanels(TStatusBar* statusBar) : TCollection(TStatusPanel::StaticClass()), statusBar_(statusBar) {}
TPersistent* TStatusPanels::GetOwner() { return statusBar_; }
// The item is ignored: a change to one panel repaints the whole bar.
void TStatusPanels::Update(TCollectionItem*) {
  if (statusBar_) statusBar_->Invalidate();
}

BEGIN_MESSAGE_MAP(TStatusBar)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
END_MESSAGE_MAP

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  panels_ = new TStatusPanels(this);
  parentColor_ = false;
  color_ = clBtnFace;
  // color_ was assigned directly, so the brush has to be given the same colour by hand.
  brush_->SetColor(color_);
  width_ = 150;
  height_ = 19;
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() {
  // The member is cleared before the delete, so code called back during the deletion finds null,
  // not a half-destroyed collection.
  TStatusPanels* p = panels_;
  panels_ = nullptr;
  delete p;
}

void TStatusBar::SetSimpleText(const std::string& value) {
  if (simpleText_ == value) return;
  simpleText_ = value;
  if (simplePanel_) Invalidate();
}
void TStatusBar::SetSimplePanel(bool value) {
  if (simplePanel_ == value) return;
  simplePanel_ = value;
  Invalidate();
}
void TStatusBar::SetSizeGrip(bool value) {
  if (sizeGrip_ == value) return;
  sizeGrip_ = value;
  Invalidate();
}
void TStatusBar::CMTextChanged(TMessage&) { Invalidate(); }

// Adds up the widths from the left with a gap of 2 between panels; the last panel takes what is
// left. In a client 200 wide, three panels of width 50 get 0 to 50, 52 to 102 and 104 to 200. In
// one 80 wide the second is cut at 80 and the third starts at 82, so max makes it empty instead of
// inverted. An index out of range gives an empty rectangle.
TRect TStatusBar::PanelRect(int index) {
  const TRect client = GetClientRect();
  int x = 0;
  const int count = panels_->GetCount();
  for (int i = 0; i < count; ++i) {
    TStatusPanel* p = panels_->GetItem(i);
    int right = i == count - 1 ? client.right : std::min<int>(x + p->GetWidth(), client.right);
    if (i == index) return TRect{x, 2, std::max(x, right), client.bottom};
    x = right + 2;
  }
  return TRect{0, 0, 0, 0};
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect) {
  if (OnDrawPanel) OnDrawPanel(this, panel, rect);
  else GetCanvas()->FillRect(rect);
}

void TStatusBar::Paint() {
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(GetFont());
  c->GetBrush()->SetColor(GetColor());
  c->GetBrush()->SetStyle(bsSolid);
  const TRect client = GetClientRect();
  c->FillRect(client);
  auto drawText = [&](const std::string& text, TRect r, TAlignment alignment) {
    RECT tr{r.left + 3, r.top + 1, r.right - 3, r.bottom - 1};
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (alignment == taRightJustify) flags |= DT_RIGHT;
    else if (alignment == taCenter) flags |= DT_CENTER;
    // The clear brush keeps the text from painting a background box; solid is restored afterwards
    // because FillRect in DrawPanel uses the same brush.
    c->GetBrush()->SetStyle(bsClear);
    DrawText(c->GetHandle(), text, &tr, flags);
    c->GetBrush()->SetStyle(bsSolid);
  };
  // Simple mode wins even when panels exist. Without it, a bar with no panels shows the control's
  // own text, unframed, which is why CMTextChanged repaints.
  if (simplePanel_ || panels_->GetCount() == 0) {
    TRect r{0, 2, client.right, client.bottom};
    if (simplePanel_) {
      RECT er = r;
      DrawEdge(c->GetHandle(), &er, BDR_SUNKENOUTER, BF_RECT);
      drawText(simpleText_, r, taLeftJustify);
    } else {
      drawText(GetText(), r, taLeftJustify);
    }
  } else {
    for (int i = 0; i < panels_->GetCount(); ++i) {
      TStatusPanel* p = panels_->GetItem(i);
      TRect r = PanelRect(i);
      // Panels pushed past the right edge come back empty from PanelRect.
      if (r.right <= r.left) continue;
      if (p->GetBevel() != pbNone) {
        RECT er = r;
        DrawEdge(c->GetHandle(), &er, p->GetBevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
      TRect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
      if (p->GetStyle() == psOwnerDraw) DrawPanel(p, inner);
      else drawText(p->GetText(), r, p->GetAlignment());
    }
  }
  if (sizeGrip_) {
    // Three diagonal ridges in the bottom right corner.
    for (int k = 0; k < 3; ++k) {
      // The offsets are 4, 8 and 12, so the ridges grow outwards from the corner, a highlight line
      // with a shadow line beside it.
      const int o = 4 + k * 4;
      c->GetPen()->SetColor(clBtnHighlight);
      c->MoveTo(client.right - o - 1, client.bottom - 1);
      c->LineTo(client.right, client.bottom - o - 2);
      c->GetPen()->SetColor(clBtnShadow);
      c->MoveTo(client.right - o + 1, client.bottom - 1);
      c->LineTo(client.right, client.bottom - o);
    }
  }
}
