// The class library's drawing tools: TGraphicsObject and its TFont, TPen and TBrush. Each keeps
// its description and makes the GDI object (HFONT, HPEN, HBRUSH) on demand; a change frees the
// object and fires OnChange, which a canvas uses to select the new one.
#pragma once
#include <classes/Events.h>
#include <classes/Persistent.h>
#include <classes/SetOf.h>
#include <classes/TypInfo.h>
#include <gdi/Color.h>

#include <string>

class TBitmap;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
ENUM_TYPE_INFO(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = SetOf<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
ENUM_TYPE_INFO(TFontPitch, fpDefault, fpVariable, fpFixed)
using TFontCharset = Byte;
using TFontName = std::string;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
ENUM_TYPE_INFO(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
  pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
ENUM_TYPE_INFO(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
               pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
ENUM_TYPE_INFO(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
               bsDiagCross)

// The ROP2 code of a pen mode.
int PenModeToRop2(TPenMode mode);

class TGraphicsObject : public TPersistent {
  DECLARE_CLASS(TGraphicsObject, TPersistent)
public:
  TGraphicsObject() = default;
  TGraphicsObject(const TGraphicsObject&) = delete;
  TGraphicsObject& operator=(const TGraphicsObject&) = delete;
  ~TGraphicsObject() override;

  TNotifyEvent OnChange;

protected:
  // Fires OnChange.
  virtual void Changed();
};

class TFont : public TGraphicsObject {
  DECLARE_CLASS(TFont, TGraphicsObject)
public:
  // "MS Sans Serif", 8 points at the screen resolution, window-text colour.
  TFont();
  ~TFont() override;
  void Assign(TPersistent* source) override;

  // The font object; made on first use and kept until the font changes.
  HFONT GetHandle();
  // Takes the description of a font object (the handle itself stays the caller's).
  void SetHandle(HFONT font);
  bool HandleAllocated() const { return handle_ != nullptr; }

  const std::string& GetName() const { return name_; }
  void SetName(const std::string& value);
  // Points: -Height * 72 / PixelsPerInch, rounded.
  int GetSize() const;
  void SetSize(int value);
  // Pixels: negative for the character height, positive for the cell height.
  int GetHeight() const { return height_; }
  void SetHeight(int value);
  TFontStyles GetStyle() const { return style_; }
  void SetStyle(TFontStyles value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  TFontPitch GetPitch() const { return pitch_; }
  void SetPitch(TFontPitch value);
  TFontCharset GetCharset() const { return charset_; }
  void SetCharset(TFontCharset value);
  int GetPixelsPerInch() const { return pixelsPerInch_; }
  // Changes the resolution sizes convert with; the height stays.
  void SetPixelsPerInch(int value) { pixelsPerInch_ = value > 0 ? value : 96; }

protected:
  void Changed() override;

private:
  void FreeHandle();
  HFONT handle_ = nullptr;
  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  int pixelsPerInch_ = 96;
  TFontStyles style_;
  TColor color_ = clWindowText;
  TFontPitch pitch_ = fpDefault;
  TFontCharset charset_ = 1;  // DEFAULT_CHARSET
};

class TPen : public TGraphicsObject {
  DECLARE_CLASS(TPen, TGraphicsObject)
public:
  TPen() = default;
  ~TPen() override;
  void Assign(TPersistent* source) override;

  HPEN GetHandle();
  void SetHandle(HPEN pen);  // takes the description
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  int GetWidth() const { return width_; }
  void SetWidth(int value);
  TPenStyle GetStyle() const { return style_; }
  void SetStyle(TPenStyle value);
  TPenMode GetMode() const { return mode_; }
  void SetMode(TPenMode value);

protected:
  void Changed() override;

private:
  HPEN handle_ = nullptr;
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

class TBrush : public TGraphicsObject {
  DECLARE_CLASS(TBrush, TGraphicsObject)
public:
  TBrush() = default;
  ~TBrush() override;
  void Assign(TPersistent* source) override;

  HBRUSH GetHandle();
  void SetHandle(HBRUSH brush);  // takes the description
  TColor GetColor() const { return color_; }
  // Setting a colour on a clear brush makes it solid, as the class library does.
  void SetColor(TColor value);
  TBrushStyle GetStyle() const { return style_; }
  void SetStyle(TBrushStyle value);
  // A pattern bitmap (not owned; the caller keeps it alive while the brush uses it).
  TBitmap* GetBitmap() const { return bitmap_; }
  void SetBitmap(TBitmap* value);

protected:
  void Changed() override;

private:
  HBRUSH handle_ = nullptr;
  bool ownsHandle_ = false;
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  TBitmap* bitmap_ = nullptr;
};
