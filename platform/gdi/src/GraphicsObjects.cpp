// TGraphicsObject, TFont, TPen and TBrush.
#include <classes/Published.h>
#include <gdi/DeviceContext.h>
#include <gdi/Font.h>
#include <gdi/Graphic.h>
#include <gdi/Graphics.h>

#include <cmath>
#include <cstring>

namespace {

// a * b / c rounded half away from zero, as MulDiv does; -1 for c = 0.
int RoundMulDiv(int a, int b, int c) {
  // The product is formed in double, so it does not overflow int. RoundMulDiv(-11, 72, 96) is -792
  // / 96 = -8.25, which rounds to -8.
  if (c == 0) return -1;
  return static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}

}  // namespace

// The table is indexed by the enum value, so its order must follow the declaration of TPenMode.
// Values outside 0 to 15 fall back to R2_COPYPEN.
int PenModeToRop2(TPenMode mode) {
  static const int kRop2[] = {R2_BLACK,      R2_WHITE,       R2_NOP,        R2_NOT,
                              R2_COPYPEN,    R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                              R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,   R2_NOTMERGEPEN,
                              R2_MASKPEN,    R2_NOTMASKPEN,  R2_XORPEN,     R2_NOTXORPEN};
  const int i = static_cast<int>(mode);
  return i >= 0 && i < 16 ? kRop2[i] : R2_COPYPEN;
}

// ---- TGraphicsObject -------------------------------------------------------------------------

IMPLEMENT_CLASS(TGraphicsObject) {
  Published<&TGraphicsObject::OnChange>("OnChange");
}

TGraphicsObject::~TGraphicsObject() = default;

// The derived classes drop their cached handle before calling this, so a listener that asks for
// the handle gets one built from the new values.
void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// ---- TFont -------------------------------------------------------------------------------------

IMPLEMENT_CLASS(TFont) {
  Published<&TFont::GetCharset, &TFont::SetCharset>("Charset", 1);
  Published<&TFont::GetColor, &TFont::SetColor>("Color").Type(TypeInfo_TColor()).NoDefault();
  Published<&TFont::GetHeight, &TFont::SetHeight>("Height").NoDefault();
  Published<&TFont::GetName, &TFont::SetName>("Name");
  Published<&TFont::GetPitch, &TFont::SetPitch>("Pitch", fpDefault);
  // Not stored, because it is computed from the height and the resolution.
  Published<&TFont::GetSize, &TFont::SetSize>("Size").Stored(false);
  Published<&TFont::GetStyle, &TFont::SetStyle>("Style", TFontStyles{});
}

// Sets only the description; the font object itself is created on the first GetHandle.
TFont::TFont() : pixelsPerInch_(GetScreenDpi()) { height_ = gdi::HeightFromPointSize(8, pixelsPerInch_); }

TFont::~TFont() { FreeHandle(); }

// Resetting the pointer makes the next GetHandle build a new font and keeps the old one from being
// deleted twice.
void TFont::FreeHandle() {
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
}

void TFont::Changed() {
  FreeHandle();
  TGraphicsObject::Changed();
}

// Copies the description but neither the handle nor pixelsPerInch_, so each font owns its own
// object and keeps its own resolution. A height of -11 at 96 dpi becomes -11 * 120 / 96 = -13.75,
// so -14, at 120 dpi. Sources of other types go to the base class.
void TFont::Assign(TPersistent* source) {
  if (auto* f = dynamic_cast<TFont*>(source)) {
    if (f == this) return;
    name_ = f->name_;
    // The other font's size in points is kept when the resolutions differ.
    height_ = f->pixelsPerInch_ == pixelsPerInch_ ? f->height_ : RoundMulDiv(f->height_, pixelsPerInch_, f->pixelsPerInch_);
    style_ = f->style_;
    color_ = f->color_;
    pitch_ = f->pitch_;
    charset_ = f->charset_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

// Builds the font on demand and caches it. The handle stays the property of this object and is
// deleted at the next change that calls Changed, so callers must neither delete it nor keep it
// across such changes.
HFONT TFont::GetHandle() {
  if (!handle_) {
    LOGFONT lf;
    lf.lfHeight = height_;
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic);
    lf.lfUnderline = style_.Contains(fsUnderline);
    lf.lfStrikeOut = style_.Contains(fsStrikeOut);
    lf.lfCharSet = charset_;
    lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    std::strncpy(lf.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
    handle_ = CreateFontIndirect(&lf);
  }
  return handle_;
}

// Reads the description out of the given font and does not keep the handle, which remains the
// caller's. If GetObject fails, nothing changes. The colour is left alone, since a LOGFONT has
// none.
void TFont::SetHandle(HFONT font) {
  LOGFONT lf;
  if (!font || GetObject(font, sizeof lf, &lf) != static_cast<int>(sizeof lf)) return;
  // The length is bounded because a name that fills the array has no terminating null.
  name_.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  height_ = lf.lfHeight;
  TFontStyles s;
  // Weight is reduced to bold or not: 600 and above becomes bold, and GetHandle later asks for
  // FW_BOLD whatever the exact weight was.
  if (lf.lfWeight >= FW_SEMIBOLD) s.Include(fsBold);
  if (lf.lfItalic) s.Include(fsItalic);
  if (lf.lfUnderline) s.Include(fsUnderline);
  if (lf.lfStrikeOut) s.Include(fsStrikeOut);
  style_ = s;
  charset_ = lf.lfCharSet;
  // The low two bits hold the pitch; the bits above them hold the font family and are dropped.
  const int pitch = lf.lfPitchAndFamily & 3;
  pitch_ = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
  Changed();
}

void TFont::SetName(const std::string& value) {
  if (value.empty() || value == name_) return;
  // Leaves room for the terminating null in lfFaceName.
  name_ = value.substr(0, LF_FACESIZE - 1);
  Changed();
}

// Negative heights measure the character height, so the sign is turned to give a positive size:
// -11 at 96 dpi gives 8. A positive height reads back as a negative size.
int TFont::GetSize() const { return -RoundMulDiv(height_, 72, pixelsPerInch_); }

// 8 points at 96 dpi is 10.67, rounded to 11 and stored as -11. Sizes that round to the current
// height cause no change.
void TFont::SetSize(int value) { SetHeight(-RoundMulDiv(value, pixelsPerInch_, 72)); }

void TFont::SetHeight(int value) {
  if (value == height_) return;
  height_ = value;
  Changed();
}

void TFont::SetStyle(TFontStyles value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  // The colour is not part of the font object; only listeners hear of it.
  TGraphicsObject::Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (value == pitch_) return;
  pitch_ = value;
  Changed();
}

void TFont::SetCharset(TFontCharset value) {
  if (value == charset_) return;
  charset_ = value;
  Changed();
}

// ---- TPen --------------------------------------------------------------------------------------

IMPLEMENT_CLASS(TPen) {
  Published<&TPen::GetColor, &TPen::SetColor>("Color", clBlack).Type(TypeInfo_TColor());
  Published<&TPen::GetMode, &TPen::SetMode>("Mode", pmCopy);
  Published<&TPen::GetStyle, &TPen::SetStyle>("Style", psSolid);
  Published<&TPen::GetWidth, &TPen::SetWidth>("Width", 1);
}

TPen::~TPen() {
  if (handle_) DeleteObject(handle_);
}

// The handle goes first, so that listeners cannot pick up a pen with the old attributes.
void TPen::Changed() {
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
  TGraphicsObject::Changed();
}

// The handle is not copied; this pen builds its own from the copied attributes when asked.
void TPen::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TPen*>(source)) {
    if (p == this) return;
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    mode_ = p->mode_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

HPEN TPen::GetHandle() {
  if (!handle_) {
    static const int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    // The table is indexed by style_, so its order must match TPenStyle. SetHandle relies on the
    // same order when it casts a PS_ number straight to the enum.
    handle_ = CreatePen(kStyles[style_], width_, ColorToRGB(color_));
  }
  return handle_;
}

// Takes over colour, width and style and leaves the given pen to the caller. The mode stays as it
// was, because a LOGPEN does not carry it.
void TPen::SetHandle(HPEN pen) {
  LOGPEN lp;
  if (!pen || GetObject(pen, sizeof lp, &lp) != static_cast<int>(sizeof lp)) return;
  color_ = static_cast<TColor>(lp.lopnColor);
  width_ = lp.lopnWidth.x;
  // Removes the end cap, join and type bits; a style number beyond PS_INSIDEFRAME becomes solid.
  const UINT s = lp.lopnStyle & PS_STYLE_MASK;
  style_ = s <= static_cast<UINT>(PS_INSIDEFRAME) ? static_cast<TPenStyle>(s) : psSolid;
  Changed();
}

void TPen::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  Changed();
}

void TPen::SetWidth(int value) {
  // Negative widths are ignored without an error; 0 is accepted.
  if (value < 0 || value == width_) return;
  width_ = value;
  Changed();
}

void TPen::SetStyle(TPenStyle value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

void TPen::SetMode(TPenMode value) {
  if (value == mode_) return;
  mode_ = value;
  TGraphicsObject::Changed();  // the mode is the canvas's ROP2, not part of the pen object
}

// ---- TBrush ------------------------------------------------------------------------------------

IMPLEMENT_CLASS(TBrush) {
  Published<&TBrush::GetColor, &TBrush::SetColor>("Color", clWhite).Type(TypeInfo_TColor());
  Published<&TBrush::GetStyle, &TBrush::SetStyle>("Style", bsSolid);
}

TBrush::~TBrush() {
  // The stock brush used for bsClear is shared by the system and must not be deleted, hence the
  // ownership flag.
  if (handle_ && ownsHandle_) DeleteObject(handle_);
}

// ownsHandle_ may keep its old value here, since GetHandle sets it again whenever it creates a
// handle.
void TBrush::Changed() {
  if (handle_ && ownsHandle_) DeleteObject(handle_);
  handle_ = nullptr;
  TGraphicsObject::Changed();
}

void TBrush::Assign(TPersistent* source) {
  if (auto* b = dynamic_cast<TBrush*>(source)) {
    if (b == this) return;
    color_ = b->color_;
    style_ = b->style_;
    // Both brushes then refer to the same bitmap; only the pattern brush made from it is separate.
    bitmap_ = b->bitmap_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

HBRUSH TBrush::GetHandle() {
  if (!handle_) {
    ownsHandle_ = true;
    // A bitmap that is not empty takes precedence over style and colour.
    if (bitmap_ && !bitmap_->Empty()) {
      handle_ = CreatePatternBrush(bitmap_->GetHandle());
    } else if (style_ == bsClear) {
      handle_ = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
      ownsHandle_ = false;
    } else if (style_ == bsSolid) {
      handle_ = CreateSolidBrush(ColorToRGB(color_));
    } else {
      // Entries 0 and 1 are fillers for solid and clear, which the branches above handle, so the
      // hatch styles start at index 2.
      static const int kHatch[] = {0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
      handle_ = CreateHatchBrush(kHatch[style_], ColorToRGB(color_));
    }
  }
  return handle_;
}

void TBrush::SetHandle(HBRUSH brush) {
  LOGBRUSH lb;
  if (!brush || GetObject(brush, sizeof lb, &lb) != static_cast<int>(sizeof lb)) return;
  color_ = static_cast<TColor>(lb.lbColor);
  // Hatch numbers start at 0 and the matching styles at 2, the reverse of kHatch: HS_CROSS is 4
  // and becomes style 6. Other brush kinds, such as patterns, are reduced to solid with the
  // reported colour.
  if (lb.lbStyle == BS_NULL) style_ = bsClear;
  else if (lb.lbStyle == BS_HATCHED && lb.lbHatch <= HS_DIAGCROSS) style_ = static_cast<TBrushStyle>(lb.lbHatch + 2);
  else style_ = bsSolid;
  Changed();
}

void TBrush::SetColor(TColor value) {
  // Choosing a colour turns a clear brush solid, so even the same colour counts as a change while
  // the style is bsClear.
  if (value == color_ && style_ != bsClear) return;
  color_ = value;
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

void TBrush::SetBitmap(TBitmap* value) {
  if (value == bitmap_) return;
  bitmap_ = value;
  Changed();
}
