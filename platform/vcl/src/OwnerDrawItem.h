// Painting the item a CN_DRAWITEM message asks for, shared by the owner-drawn list box and combo
// box: the canvas takes the message's device context with the control's font and brush (the
// highlight colours for a selected item), draw paints the item (a row with no item is filled),
// and a focused item gets the focus rectangle.
#pragma once
#include <gdi/Canvas.h>
#include <vcl/ListBox.h>

#include "CanvasPaint.h"

namespace vcl::ownerdraw {

// draw(index, rect, state) paints one item. Returns false for a message with no
// DRAWITEMSTRUCT.
template <class Draw>
bool PaintItem(TCanvas* canvas, TFont* font, TBrush* brush, TMessage& message, Draw draw) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
  if (!dis) return false;
  TOwnerDrawState state = OwnerDrawStateOf(dis->itemState);
  vcl::paint::OnDC(canvas, dis->hDC, [&] {
    canvas->GetFont()->Assign(font);
    canvas->GetBrush()->Assign(brush);
    if (state.Contains(odSelected)) {
      canvas->GetBrush()->SetColor(clHighlight);
      canvas->GetFont()->SetColor(clHighlightText);
    }
    TRect rect{dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom};
    if (int(dis->itemID) >= 0) draw(int(dis->itemID), rect, state);
    else canvas->FillRect(rect);
    if (state.Contains(odFocused)) canvas->DrawFocusRect(rect);
  });
  return true;
}

}  // namespace vcl::ownerdraw
