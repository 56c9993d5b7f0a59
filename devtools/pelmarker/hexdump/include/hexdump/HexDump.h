// THexDump: a control that shows a block of memory as lines of an address, the bytes in
// hexadecimal and the bytes as characters, with a vertical scroll bar, the arrow and page keys
// and a current line set by a click. The owner sets the data's address and size; the view
// never reads outside them.
#pragma once
#include <vcl/Controls.h>
#include <vcl/StdCtrls.h>

#include <cstdint>

class THexDump : public TCustomControl {
  DECLARE_CLASS(THexDump, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit THexDump(TComponent* owner);
  ~THexDump() override;

  // The data shown: a null address disables the keys; setting the size lays the view out.
  const Byte* GetDataAddress() const { return address_; }
  void SetDataAddress(const Byte* value);
  std::uint32_t GetDataSize() const { return size_; }
  void SetDataSize(std::uint32_t value);

  TBorderStyle GetBorder() const { return border_; }
  void SetBorder(TBorderStyle value);
  bool GetShowAddress() const { return showAddress_; }
  void SetShowAddress(bool value);
  bool GetShowCharacters() const { return showCharacters_; }
  void SetShowCharacters(bool value);
  TColor GetAddressColor() const { return colors_[0]; }
  void SetAddressColor(TColor value) { SetColorIndex(0, value); }
  TColor GetHexDataColor() const { return colors_[1]; }
  void SetHexDataColor(TColor value) { SetColorIndex(1, value); }
  TColor GetAnsiCharColor() const { return colors_[2]; }
  void SetAnsiCharColor(TColor value) { SetColorIndex(2, value); }

  // The layout and position.
  int GetTopLine() const { return topLine_; }
  int GetCurrentLine() const { return currentLine_; }
  int GetVisibleLines() const { return visibleLines_; }
  int GetBytesPerLine() const { return bytesPerLine_; }
  int GetLineCount() const { return lineCount_; }
  int GetLineHeight() const { return lineHeight_; }
  int GetColumnWidth() const { return columnWidth_; }
  // The text of a line as painted: "OOOOOOOO:" (the offset within the data), the bytes as
  // upper-case pairs separated by tabs, and the bytes as characters; empty past the end.
  std::string LineText(int line) const;

  void SetBounds(int left, int top, int width, int height) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Paint() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void FontChanged(TObject* sender) override;
  void WMVScroll(TWMScroll& message);
  // The top line a thumb message asks for, beyond the 16 bits the message holds.
  int ThumbPosition(int messagePos);
  void WMGetDlgCode(TMessage& message);
  void WMSize(TMessage& message);

private:
  void SetColorIndex(int index, TColor value);
  void AdjustMetrics();
  void CalcPaintParams();
  void SetTopLine(int value);
  void SetCurrentLine(int value);
  int MaxLine() const { return lineCount_ > 0 ? lineCount_ - 1 : 0; }

  const Byte* address_ = nullptr;
  std::uint32_t size_ = 0;
  TBorderStyle border_ = bsSingle;
  bool showAddress_ = true;
  bool showCharacters_ = true;
  TColor colors_[3] = {clBlack, clBlack, clBlack};
  int topLine_ = 0;
  int currentLine_ = 0;
  int visibleLines_ = 1;
  int bytesPerLine_ = 16;
  int lineCount_ = 0;
  int lineHeight_ = 16;
  int columnWidth_ = 8;
  char lineBuffer_[48];
};
