/*
 * Shortens a label's caption to its client width whenever the text is asked for, leaving the
 * stored caption whole. SetEllipsis picks the style and asks for a repaint; GetLabelText lets
 * DrawText do the cutting. At design time, and with elNone, the full caption is returned.
 */
#include <kelvrast/LabelEllipsis.h>

#include <classes/Published.h>
#include <gdi/Graphics.h>
#include <gdi/DeviceContext.h>
#include <gdi/Objects.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>

IMPLEMENT_CLASS(TLabelEllipsis) {
  Published<&TLabelEllipsis::GetEllipsis, &TLabelEllipsis::SetEllipsis>("Ellipsis", elNone);
  Published<&TLabelEllipsis::GetAlignment, &TLabelEllipsis::SetAlignment>("Alignment", TLeftJustifyOnly::taLeftJustify);
  Published<&TLabelEllipsis::GetWordWrap, &TLabelEllipsis::SetWordWrap>("WordWrap", TNoWordWrap::False);
}

TLabelEllipsis::TLabelEllipsis(TComponent* owner) : TLabel(owner) {
  // Only left justification and no word wrap.
  TLabel::SetWordWrap(false);
  // The base setters are named outright because this class's own do nothing.
  TLabel::SetAlignment(taLeftJustify);
}

void TLabelEllipsis::SetEllipsis(TEllipsisStyle value) {
  if (ellipsis_ == value) return;
  ellipsis_ = value;
  Invalidate();
}

std::string TLabelEllipsis::GetLabelText() {
  std::string caption = GetText();
  if (GetComponentState().Contains(csDesigning) || ellipsis_ == elNone) return caption;
  // Measured on a memory device in the label's font, so nothing is drawn on the screen.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFont = SelectObject(dc, GetFont()->GetHandle());
  TRect client = GetClientRect();
  RECT r{client.left, client.top, client.right, client.bottom};
  std::string text = caption;
  UINT flags = DT_MODIFYSTRING | DT_EXPANDTABS | DT_SINGLELINE | DT_NOPREFIX |
               (ellipsis_ == elPath ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS);
  DrawText(dc, text, &r, flags);
  SelectObject(dc, oldFont);
  DeleteDC(dc);
  // DT_MODIFYSTRING writes the shorter text back into the string with a terminating null, so what
  // follows it is left over and cut off.
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}
