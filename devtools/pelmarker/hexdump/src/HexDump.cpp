// The hex view: layout from the font's metrics, painting line by line, scrolling by the bar
// and the keys. Every read of the data stays below its size, and every line number within
// 0 ... max(lines - 1, 0), so empty data paints nothing and reads nothing.
#include <hexdump/HexDump.h>

#include <classes/Published.h>
#include <gdi/Canvas.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Font.h>
#include <gdi/Graphics.h>
#include <gdi/Text.h>
#include <win/Paint.h>
#include <win/Window.h>

#include <algorithm>
#include <cstdio>

// Shows a block of bytes it does not own as rows of offset, hex pairs and characters, and moves
// through it by a top line and a current line. Changes to the font, the data size, the control's
// size or the shown columns lead to CalcPaintParams, whose bytes per line and line count the
// painting, LineText and the movement methods all rely on. Keys and clicks go through
// SetCurrentLine, which calls SetTopLine when the line would leave the view. The scroll bar calls
// SetTopLine directly and leaves the current line alone.
BEGIN_MESSAGE_MAP(THexDump)
  MESSAGE_HANDLER(WM_VSCROLL, TWMScroll, WMVScroll)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(WM_SIZE, TMessage, WMSize)
END_MESSAGE_MAP

namespace {
const char kHex[] = "0123456789ABCDEF";
// Nine characters of offset and colon, plus one blank column before the bytes.
constexpr int kAddressColumns = 10;
}  // namespace

THexDump::THexDump(TComponent* owner) : TCustomControl(owner) {
  std::fill(std::begin(lineBuffer_), std::end(lineBuffer_), '\t');
  SetColor(clWhite);
  SetTabStop(true);
  TCustomControl::SetBounds(GetLeft(), GetTop(), 300, 200);
  AdjustMetrics();
}

THexDump::~THexDump() = default;

void THexDump::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_VSCROLL;
  if (border_ == bsSingle) params.Style |= WS_BORDER;
}

// A new window starts with an unset scroll bar, so measuring again here also gives it the range
// and position kept in the fields.
void THexDump::CreateWnd() {
  TCustomControl::CreateWnd();
  AdjustMetrics();
}

void THexDump::SetBounds(int left, int top, int width, int height) {
  TCustomControl::SetBounds(left, top, width, height);
  CalcPaintParams();
}

void THexDump::WMSize(TMessage& message) {
  INHERITED_MESSAGE(message);
  CalcPaintParams();
}

// Only the pointer is kept, so the block must stay alive until another address or null is set. The
// size is left as it was: set the matching one before the next paint, or the old size is applied
// to the new block.
void THexDump::SetDataAddress(const Byte* value) {
  address_ = value;
  Invalidate();
}

void THexDump::SetDataSize(std::uint32_t value) {
  size_ = value;
  topLine_ = 0;
  currentLine_ = 0;
  CalcPaintParams();
  Invalidate();
}

void THexDump::SetBorder(TBorderStyle value) {
  if (value == border_) return;
  border_ = value;
  // The border is a window style read in CreateParams, so it changes only when the window is made
  // again.
  RecreateWnd();
}

void THexDump::SetShowAddress(bool value) {
  if (value == showAddress_) return;
  showAddress_ = value;
  CalcPaintParams();
  Invalidate();
}

void THexDump::SetShowCharacters(bool value) {
  if (value == showCharacters_) return;
  showCharacters_ = value;
  CalcPaintParams();
  Invalidate();
}

// Index 0 is the address, 1 the hex digits and 2 the characters; Paint uses the same numbers.
void THexDump::SetColorIndex(int index, TColor value) {
  if (colors_[index] == value) return;
  colors_[index] = value;
  Invalidate();
}

void THexDump::FontChanged(TObject* sender) {
  TCustomControl::FontChanged(sender);
  AdjustMetrics();
}

void THexDump::AdjustMetrics() {
  // Measured on a bitmap's canvas: the control may have no window yet.
  TBitmap measure;
  measure.SetWidth(1);
  measure.SetHeight(1);
  TCanvas* canvas = measure.GetCanvas();
  canvas->GetFont()->Assign(GetFont());
  // Both metrics are kept at 1 or more because CalcPaintParams and MouseDown divide by them.
  lineHeight_ = std::max(1, canvas->TextHeight("A") + 2);
  columnWidth_ = std::max(1, canvas->TextWidth("D") + 1);
  CalcPaintParams();
}

void THexDump::CalcPaintParams() {
  TRect client = GetClientRect();
  // The extra row covers a partly visible one at the bottom: 200 pixels at 16 a line give 12 whole
  // rows and a count of 13.
  visibleLines_ = std::max(1, (client.bottom - client.top) / lineHeight_ + 1);
  int columns = (client.right - client.left) / columnWidth_;
  if (showAddress_) columns -= kAddressColumns;
  // A byte takes two digits, a gap and, if shown, its character. With 58 columns and both side
  // columns on, (58 - 10) / 4 gives 12 bytes. The clamp below turns a zero or negative result into
  // 1, which keeps the divisions valid, and its limit of 16 is what lineBuffer_ can hold (16 * 3 =
  // 48).
  int perLine = showCharacters_ ? columns / 4 : columns / 3;
  bytesPerLine_ = std::clamp(perLine, 1, 16);
  lineCount_ = int(size_ / std::uint32_t(bytesPerLine_)) + (size_ % std::uint32_t(bytesPerLine_) ? 1 : 0);
  // A new layout can have fewer lines, so both positions are pulled back into range. They keep
  // their line numbers, not their byte offsets.
  topLine_ = std::clamp(topLine_, 0, MaxLine());
  currentLine_ = std::clamp(currentLine_, 0, MaxLine());
  if (HandleAllocated()) {
    // The bar stays (disabled) when there is nothing to scroll.
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    // No page size is given, so the thumb can bring even the last line to the top.
    info.nMax = MaxLine();
    info.nPos = topLine_;
    SetScrollInfo(GetHandle(), SB_VERT, &info, TRUE);
  }
}

std::string THexDump::LineText(int line) const {
  if (!address_ || line < 0 || line >= lineCount_) return "";
  std::uint32_t first = std::uint32_t(line) * std::uint32_t(bytesPerLine_);
  std::uint32_t count = std::min<std::uint32_t>(std::uint32_t(bytesPerLine_), size_ - first);
  std::string text;
  if (showAddress_) {
    char address[16];
    std::snprintf(address, sizeof address, "%08X:", first);
    text += address;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i) text += '\t';
    Byte b = address_[first + i];
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  // The explicit count keeps zero bytes in the text instead of ending it there.
  if (showCharacters_) text.append(reinterpret_cast<const char*>(address_ + first), count);
  return text;
}

void THexDump::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->GetFont()->Assign(GetFont());
  canvas->GetBrush()->SetColor(GetColor());
  HDC dc = canvas->GetHandle();
  TRect client = GetClientRect();
  int hexLeft = showAddress_ ? kAddressColumns * columnWidth_ : 0;
  int tabStop = 3 * columnWidth_;
  for (int k = 0; k < visibleLines_; ++k) {
    int line = topLine_ + k;
    int y = k * lineHeight_;
    TRect row{client.left, y, client.right, y + lineHeight_};
    // Rows past the end of the data are filled too, which erases what was there before.
    canvas->FillRect(row);
    if (!address_ || line >= lineCount_) continue;
    std::uint32_t first = std::uint32_t(line) * std::uint32_t(bytesPerLine_);
    std::uint32_t count = std::min<std::uint32_t>(std::uint32_t(bytesPerLine_), size_ - first);
    if (showAddress_) {
      char address[16];
      std::snprintf(address, sizeof address, "%08X:", first);
      canvas->GetFont()->SetColor(colors_[0]);
      TRect box{0, y, hexLeft, y + lineHeight_};
      canvas->TextRect(box, 0, y, address);
    }
    // Two digits per byte at 3i and 3i + 1 of the tab-filled buffer.
    for (std::uint32_t i = 0; i < count; ++i) {
      Byte b = address_[first + i];
      lineBuffer_[3 * i] = kHex[b >> 4];
      lineBuffer_[3 * i + 1] = kHex[b & 15];
    }
    canvas->GetFont()->SetColor(colors_[1]);
    // TabbedTextOut draws on the raw device context, so the colours are set on it directly as well
    // as on the canvas font.
    SetTextColor(dc, ColorToRGB(colors_[1]));
    SetBkColor(dc, ColorToRGB(GetColor()));
    // The length leaves out the tab after the last pair: 16 bytes give 47 characters. Tab stops
    // count from hexLeft, so byte i starts at hexLeft + 3 * i columns whatever the digits' widths.
    TabbedTextOut(dc, hexLeft, y, lineBuffer_, int(count * 3 - 1), 1, &tabStop, hexLeft);
    std::fill(std::begin(lineBuffer_), std::end(lineBuffer_), '\t');
    if (showCharacters_) {
      canvas->GetFont()->SetColor(colors_[2]);
      int x = hexLeft + bytesPerLine_ * 3 * columnWidth_;
      TRect box{x, y, client.right, y + lineHeight_};
      canvas->TextRect(box, x, y, std::string(reinterpret_cast<const char*>(address_ + first), count));
    }
  }
}

void THexDump::SetTopLine(int value) {
  value = std::clamp(value, 0, MaxLine());
  int delta = value - topLine_;
  if (delta == 0) return;
  // Stored before scrolling, because the paint that follows reads it. Without a window this is all
  // that happens, and CreateWnd later passes the position to the bar.
  topLine_ = value;
  if (!HandleAllocated()) return;
  SetScrollPos(GetHandle(), SB_VERT, topLine_, TRUE);
  if (delta == 1 || delta == -1) {
    // One line: move the contents and paint the line that came into view.
    ScrollWindow(GetHandle(), 0, -delta * lineHeight_, nullptr, nullptr);
  } else {
    Invalidate();
  }
}

void THexDump::SetCurrentLine(int value) {
  currentLine_ = std::clamp(value, 0, MaxLine());
  if (currentLine_ < topLine_) SetTopLine(currentLine_);
  else if (currentLine_ >= topLine_ + visibleLines_ - 1) SetTopLine(currentLine_ - visibleLines_ + 2);
}

int THexDump::ThumbPosition(int messagePos) {
  // The message carries only 16 bits: past line 32,767 the thumb's place comes from the scroll
  // bar's 32-bit track position, taken when its low 16 bits are the message's (so a message
  // that no thumb drag sent keeps its own position).
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS;
  if (HandleAllocated() && GetScrollInfo(GetHandle(), SB_VERT, &info) && (info.nTrackPos & 0xFFFF) == (messagePos & 0xFFFF))
    return info.nTrackPos;
  return messagePos;
}

void THexDump::WMVScroll(TWMScroll& message) {
  switch (message.ScrollCode()) {
    case SB_LINEUP: SetTopLine(topLine_ - 1); break;
    case SB_LINEDOWN: SetTopLine(topLine_ + 1); break;
    // A page is the number of whole rows, so the partly visible bottom row becomes the top one on
    // paging down.
    case SB_PAGEUP: SetTopLine(topLine_ - (visibleLines_ - 1)); break;
    case SB_PAGEDOWN: SetTopLine(topLine_ + (visibleLines_ - 1)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetTopLine(ThumbPosition(message.Pos())); break;
    case SB_TOP: SetTopLine(0); break;
    case SB_BOTTOM: SetTopLine(MaxLine()); break;
    default: break;
  }
  message.Result = 0;
}

// Without this answer, dialog navigation would take the arrow keys to move the focus and KeyDown
// would not see them.
void THexDump::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS; }

void THexDump::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (!address_) return;
  // The steps may overshoot either end, since SetCurrentLine clamps them.
  switch (key) {
    case VK_PRIOR: SetCurrentLine(currentLine_ - visibleLines_); break;
    case VK_NEXT: SetCurrentLine(currentLine_ + visibleLines_); break;
    case VK_END: SetCurrentLine(MaxLine()); break;
    case VK_HOME: SetCurrentLine(0); break;
    case VK_UP: SetCurrentLine(currentLine_ - 1); break;
    case VK_DOWN: SetCurrentLine(currentLine_ + 1); break;
    default: return;
  }
}

void THexDump::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  if (CanFocus()) SetFocus();
  SetCurrentLine(topLine_ + y / lineHeight_);
}

// The values given for the border, colours and shown columns equal what a new control starts with,
// from the member initialisers and the constructor; change both together.
IMPLEMENT_CLASS(THexDump) {
  Published<&THexDump::GetAlign, &THexDump::SetAlign>("Align", alNone);
  Published<&THexDump::GetBorder, &THexDump::SetBorder>("Border", bsSingle);
  Published<&THexDump::GetColor, &THexDump::SetColor>("Color", clWhite).Type(TypeInfo_TColor());
  Published<&THexDump::GetCtl3D, &THexDump::SetCtl3D>("Ctl3D");
  Published<&THexDump::GetFont, &THexDump::SetFont>("Font");
  Published<&THexDump::GetTabOrder, &THexDump::SetTabOrder>("TabOrder");
  Published<&THexDump::GetTabStop, &THexDump::SetTabStop>("TabStop");
  Published<&THexDump::GetShowAddress, &THexDump::SetShowAddress>("ShowAddress", true);
  Published<&THexDump::GetShowCharacters, &THexDump::SetShowCharacters>("ShowCharacters", true);
  Published<&THexDump::GetAddressColor, &THexDump::SetAddressColor>("AddressColor", clBlack).Type(TypeInfo_TColor());
  Published<&THexDump::GetHexDataColor, &THexDump::SetHexDataColor>("HexDataColor", clBlack).Type(TypeInfo_TColor());
  Published<&THexDump::GetAnsiCharColor, &THexDump::SetAnsiCharColor>("AnsiCharColor", clBlack).Type(TypeInfo_TColor());
}
