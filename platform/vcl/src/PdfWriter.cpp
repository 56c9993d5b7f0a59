// TPdfWriter: pages replayed from their recordings into PDF content streams.
//
// The recording is the metafile's list of calls (an operation number, integers and a string
// each). Page coordinates are pixels with y downwards; the content stream works in points with
// y upwards, so every point goes through X()/Y().
#include <vcl/PdfWriter.h>

#include <gdi/Color.h>
#include <gdi/Graphic.h>
#include <gdi/Graphics.h>
#include <gdi/Metafile.h>
#include <rtl/SaveFile.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>

namespace {

// The operation numbers of the canvas recordings (kept by metafile streams; append only).
enum : int {
  // Drawing operations count up from 1 (opGraphic is 18) and state changes from 100, so a new
  // drawing operation can be added after opGraphic without moving the others.
  opMoveTo = 1, opLineTo, opPolyline, opPolygon, opRectangle, opRoundRect, opEllipse, opArc,
  opPie, opChord, opFillRect, opFrameRect, opFloodFill, opDrawFocusRect, opTextOut, opTextRect,
  opSetPixel, opGraphic,
  opPen = 100, opBrush, opFont, opCopyMode,
};

using Rec = TMetafile::Record;

// Three decimals at most and no exponent, which PDF does not allow: 12.5 becomes "12.500" and then
// "12.5", 3 becomes "3". std::to_chars writes a point whatever the locale.
std::string Num(double v) {
  // Keeps tiny negative values from being written as "-0".
  if (std::fabs(v) < 0.0005) v = 0;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  std::string s(buf, res.ptr);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::string PdfString(const std::string& text) {
  std::string out = "(";
  // unsigned char keeps bytes above 127 positive for the octal form: 0xE9 is written \351. All
  // three digits are written, so a digit that follows in the text is not read as part of the
  // escape.
  for (unsigned char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 32 || c >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + ")";
}

std::string Rgb(TColor color) {
  // System colours are resolved first. A COLORREF has red in its low byte, so 0x0000FF gives "1 0
  // 0".
  const COLORREF c = ColorToRGB(color);
  return Num((c & 0xFF) / 255.0) + " " + Num(((c >> 8) & 0xFF) / 255.0) + " " + Num(((c >> 16) & 0xFF) / 255.0);
}

// The twelve standard faces used: family * 4 + bold + 2 * italic.
const char* const kFaces[12] = {
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
    "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};

// A fixed pitch or monospaced name decides first, then the serif names; other fonts fall to family
// 0. "Times New Roman" in bold italic gives 4 + 1 + 2 = 7, Times-BoldItalic, while "MS Sans Serif"
// stays in family 0 because of its "sans".
int FaceIndex(const std::string& name, int styleBits, int pitch) {
  const std::string lower = LowerCase(name);
  int family = 0;
  if (pitch == fpFixed || lower.find("courier") != std::string::npos || lower.find("mono") != std::string::npos ||
      lower.find("fixedsys") != std::string::npos || lower.find("terminal") != std::string::npos)
    family = 2;
  else if (lower.find("times") != std::string::npos || lower.find("roman") != std::string::npos ||
           lower.find("georgia") != std::string::npos ||
           (lower.find("serif") != std::string::npos && lower.find("sans") == std::string::npos))
    family = 1;
  return family * 4 + ((styleBits & 1) ? 1 : 0) + ((styleBits & 2) ? 2 : 0);
}

// A picture as it goes into the file: three bytes per pixel, top row first. When keyed is set,
// pixels of colour key are left unpainted.
struct Image {
  int width = 0, height = 0;
  std::string rgb;
  bool keyed = false;
  COLORREF key = 0;
};

}  // namespace

struct TPdfWriter::Page {
  double widthPt = 0, heightPt = 0;
  std::string content;
  std::vector<Image> images;
  bool faces[12] = {};
};

TPdfWriter::TPdfWriter() = default;
TPdfWriter::~TPdfWriter() = default;
int TPdfWriter::PageCount() const { return int(pages_.size()); }

namespace {

// Replays one recording into a content stream.
class PageBuilder {
public:
  // s_ is points per pixel, 0.75 at 96 dpi. The one-pixel bitmap only lends its canvas for
  // measuring text.
  PageBuilder(double heightPt, int dpi) : h_(heightPt), s_(72.0 / dpi) {
    measure_.SetWidth(1);
    measure_.SetHeight(1);
  }
  std::string out;
  std::vector<Image> images;
  bool faces[12] = {};

  void Run(const std::vector<Rec>& recs) {
    for (const Rec& r : recs) Do(r);
  }

private:
  double X(double x) const { return x * s_; }
  double Y(double y) const { return h_ - y * s_; }
  std::string P(double x, double y) const { return Num(X(x)) + " " + Num(Y(y)); }

  bool PenVisible() const { return penStyle_ != psClear && penMode_ != pmNop; }
  bool BrushVisible() const { return brushStyle_ != bsClear; }
  // Width 0 means one pixel, while PDF would take 0 as the thinnest line the device can draw.
  double PenWidthPx() const { return penWidth_ < 1 ? 1.0 : penWidth_; }

  // Dashes scale with the pen: at 96 dpi a one-pixel psDash pen gives "[4.5 1.5] 0 d". The solid
  // case writes an empty pattern, because a dash set earlier stays in force in the stream.
  void SetStroke() {
    out += Rgb(penColor_) + " RG " + Num(PenWidthPx() * s_) + " w ";
    const double u = PenWidthPx() * s_;
    switch (penStyle_) {
      case psDash: out += "[" + Num(6 * u) + " " + Num(2 * u) + "] 0 d "; break;
      case psDot: out += "[" + Num(u) + " " + Num(u) + "] 0 d "; break;
      case psDashDot: out += "[" + Num(6 * u) + " " + Num(2 * u) + " " + Num(u) + " " + Num(2 * u) + "] 0 d "; break;
      case psDashDotDot:
        out += "[" + Num(6 * u) + " " + Num(2 * u) + " " + Num(u) + " " + Num(2 * u) + " " + Num(u) + " " + Num(2 * u) + "] 0 d ";
        break;
      default: out += "[] 0 d "; break;
    }
  }
  void SetFill(TColor c) { out += Rgb(c) + " rg "; }

  // Paints the path just built: filled with the brush and/or outlined with the pen.
  void PaintPath(bool fill, bool stroke, bool evenOdd = false) {
    // Reduces the request to what brush and pen allow. With neither, "n" still has to end the
    // path, or it would run on into the next shape.
    fill = fill && BrushVisible();
    stroke = stroke && PenVisible();
    if (fill) SetFill(brushColor_);
    if (stroke) SetStroke();
    if (fill && stroke) out += evenOdd ? "B*\n" : "B\n";
    else if (fill) out += evenOdd ? "f*\n" : "f\n";
    else if (stroke) out += "S\n";
    else out += "n\n";
  }

  void RectPath(double x1, double y1, double x2, double y2) {
    // "re" wants the lower left corner, which is the larger y in pixels. At 72 dpi on a page 100
    // high, (10,20)-(30,50) gives "10 50 20 30 re".
    out += Num(X(std::min(x1, x2))) + " " + Num(Y(std::max(y1, y2))) + " " + Num(std::fabs(x2 - x1) * s_) + " " +
           Num(std::fabs(y2 - y1) * s_) + " re ";
  }

  void EllipsePath(double x1, double y1, double x2, double y2) {
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
    // Each quarter is one Bézier curve whose handles are 0.5523 of the radius, close to a true
    // ellipse. The path runs from the rightmost point over top, left and bottom.
    const double k = 0.5523;
    out += P(cx + rx, cy) + " m ";
    out += P(cx + rx, cy - k * ry) + " " + P(cx + k * rx, cy - ry) + " " + P(cx, cy - ry) + " c ";
    out += P(cx - k * rx, cy - ry) + " " + P(cx - rx, cy - k * ry) + " " + P(cx - rx, cy) + " c ";
    out += P(cx - rx, cy + k * ry) + " " + P(cx - k * rx, cy + ry) + " " + P(cx, cy + ry) + " c ";
    out += P(cx + k * rx, cy + ry) + " " + P(cx + rx, cy + k * ry) + " " + P(cx + rx, cy) + " c h ";
  }

  void RoundRectPath(double x1, double y1, double x2, double y2, double ew, double eh) {
    // The caller must pass ordered corners, since the sides are taken with their sign. Radii are
    // half the corner ellipse, at most half the side: a 100 by 20 box with 30 by 30 corners gets
    // 15 and 10.
    const double rx = std::min(std::fabs(ew) / 2, (x2 - x1) / 2), ry = std::min(std::fabs(eh) / 2, (y2 - y1) / 2);
    const double k = 0.5523;
    out += P(x1 + rx, y1) + " m " + P(x2 - rx, y1) + " l ";
    out += P(x2 - rx + k * rx, y1) + " " + P(x2, y1 + ry - k * ry) + " " + P(x2, y1 + ry) + " c ";
    out += P(x2, y2 - ry) + " l ";
    out += P(x2, y2 - ry + k * ry) + " " + P(x2 - rx + k * rx, y2) + " " + P(x2 - rx, y2) + " c ";
    out += P(x1 + rx, y2) + " l ";
    out += P(x1 + rx - k * rx, y2) + " " + P(x1, y2 - ry + k * ry) + " " + P(x1, y2 - ry) + " c ";
    out += P(x1, y1 + ry) + " l ";
    out += P(x1, y1 + ry - k * ry) + " " + P(x1 + rx - k * rx, y1) + " " + P(x1 + rx, y1) + " c h ";
  }

  // The points of an elliptic arc from the radial through (sx, sy) counter-clockwise (as seen
  // on the page) to the radial through (ex, ey).
  std::vector<std::pair<double, double>> ArcPoints(const std::vector<int>& a) {
    const double cx = (a[0] + a[2]) / 2.0, cy = (a[1] + a[3]) / 2.0;
    const double rx = std::fabs(a[2] - a[0]) / 2.0, ry = std::fabs(a[3] - a[1]) / 2.0;
    // y is negated because it grows downwards, which makes angles grow counter-clockwise on the
    // page. An end not after the start is moved on by a full turn: from the top to the right is 90
    // to 360 degrees, three quarters, and equal radials give the whole ellipse.
    double a1 = std::atan2(-(a[5] - cy), a[4] - cx), a2 = std::atan2(-(a[7] - cy), a[6] - cx);
    while (a2 <= a1) a2 += 2 * std::numbers::pi;
    std::vector<std::pair<double, double>> pts;
    const int steps = 64;
    for (int i = 0; i <= steps; ++i) {
      const double t = a1 + (a2 - a1) * i / steps;
      pts.emplace_back(cx + rx * std::cos(t), cy - ry * std::sin(t));
    }
    return pts;
  }

  double EmPixels() const {
    // A negative height is the em size itself; a positive one is the height of the whole cell, so
    // 16 comes down to about 13.7.
    if (fontHeight_ < 0) return -fontHeight_;
    if (fontHeight_ == 0) return 13;
    return fontHeight_ / 1.164;
  }

  void Text(int x, int y, const std::string& text, const TRect* clip) {
    const int face = FaceIndex(fontName_, fontStyle_, fontPitch_);
    faces[face] = true;
    const double em = EmPixels();
    // The measure of the text as the screen's font engine sets it, for the cell and the lines.
    TCanvas* mc = measure_.GetCanvas();
    mc->GetFont()->SetName(fontName_);
    // Same fallback as EmPixels, so the measured cell fits the size written.
    mc->GetFont()->SetHeight(fontHeight_ == 0 ? -13 : fontHeight_);
    // Bold and italic only; underline (4) and strikeout (8) are drawn as lines below.
    mc->GetFont()->SetStyle(TFontStyles::FromBits(static_cast<std::uint32_t>(fontStyle_) & 3));
    const TSize ext = mc->TextExtent(text);
    // "q" and "Q" enclose the text so that its clip, colours and line settings do not reach later
    // records.
    out += "q ";
    if (clip) {
      RectPath(clip->left, clip->top, clip->right, clip->bottom);
      out += "W n ";
      if (BrushVisible()) {
        SetFill(brushColor_);
        RectPath(clip->left, clip->top, clip->right, clip->bottom);
        out += "f ";
      }
    } else if (BrushVisible()) {
      SetFill(brushColor_);
      RectPath(x, y, x + ext.cx, y + ext.cy);
      out += "f ";
    }
    // y is the top of the cell, but PDF places text by its baseline: em 13 at y = 100 gives
    // 112.064.
    const double baseline = y + em * 0.928;
    SetFill(fontColor_);
    out += "BT /F" + std::to_string(face) + " " + Num(em * s_) + " Tf " + P(x, baseline) + " Td " + PdfString(text) +
           " Tj ET ";
    if (fontStyle_ & 12) {
      // One pixel at least, thicker above em 14: em 28 gives 2. The empty dash pattern overrides
      // one left by the pen.
      out += Rgb(fontColor_) + " RG " + Num(std::max(1.0, em / 14) * s_) + " w [] 0 d ";
      if (fontStyle_ & 4) out += P(x, baseline + em * 0.1) + " m " + P(x + ext.cx, baseline + em * 0.1) + " l S ";
      if (fontStyle_ & 8) out += P(x, baseline - em * 0.3) + " m " + P(x + ext.cx, baseline - em * 0.3) + " l S ";
    }
    out += "Q\n";
    // Leaves the pen at the end of the text, where a following opLineTo starts.
    penX_ = x + ext.cx;
    penY_ = y;
  }

  void Picture(const Rec& r) {
    const auto& a = r.ints;
    TBitmap bitmap;
    if (!TMetafile::LoadRecordedBitmap(r, bitmap)) return;  // a damaged picture is left out, as on screen
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    // The 64-bit product cannot overflow; above 67,108,864 pixels (about 200 MB of RGB) the
    // picture is left out.
    if (w <= 0 || h <= 0 || std::int64_t(w) * h > (1 << 26)) return;
    Image img;
    img.width = w;
    img.height = h;
    img.rgb.resize(std::size_t(w) * h * 3);
    TCanvas* c = bitmap.GetCanvas();
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        const COLORREF px = ColorToRGB(c->GetPixels(xx, yy));
        char* d = &img.rgb[(std::size_t(yy) * w + xx) * 3];
        d[0] = char(px & 0xFF);
        d[1] = char((px >> 8) & 0xFF);
        d[2] = char((px >> 16) & 0xFF);
      }
    // a[4] asks for transparency; the colour is a[6] if a[5] is set, otherwise that of the bottom
    // left pixel.
    if (a[4]) {
      img.keyed = true;
      img.key = ColorToRGB(a[5] ? a[6] : c->GetPixels(0, h - 1));
    }
    images.push_back(std::move(img));
    // PDF draws an image in the unit square, so "cm" scales it to the rectangle and puts its
    // origin at the lower left corner: 200 by 100 pixels at 96 dpi is "150 0 0 75". The number in
    // the name is the count after the push, from 1, and Data numbers the images the same way.
    const double x1 = std::min(a[0], a[2]), y2 = std::max(a[1], a[3]);
    out += "q " + Num(std::abs(a[2] - a[0]) * s_) + " 0 0 " + Num(std::abs(a[3] - a[1]) * s_) + " " + P(x1, y2) +
           " cm /Im" + std::to_string(images.size()) + " Do Q\n";
  }

  void Do(const Rec& r) {
    const auto& a = r.ints;
    // A record with too few integers is skipped, so the indexing below stays in range.
    auto need = [&](std::size_t n) { return a.size() >= n; };
    switch (r.op) {
      case opPen:
        if (!need(4)) break;
        penColor_ = a[0];
        penWidth_ = a[1];
        penStyle_ = a[2];
        penMode_ = a[3];
        break;
      case opBrush:
        if (!need(2)) break;
        brushColor_ = a[0];
        brushStyle_ = a[1];
        break;
      case opFont:
        if (!need(5)) break;
        fontHeight_ = a[0];
        fontStyle_ = a[1];
        fontColor_ = a[2];
        fontPitch_ = a[3];
        fontName_ = r.text;
        break;
      case opMoveTo:
        if (!need(2)) break;
        penX_ = a[0];
        penY_ = a[1];
        break;
      case opLineTo:
        if (!need(2)) break;
        if (PenVisible()) {
          SetStroke();
          // Pixel coordinates name a whole pixel; adding 0.5 puts the stroke through its middle.
          out += P(penX_ + 0.5, penY_ + 0.5) + " m " + P(a[0] + 0.5, a[1] + 0.5) + " l S\n";
        }
        penX_ = a[0];
        penY_ = a[1];
        break;
      case opPolyline:
      case opPolygon: {
        if (a.size() < 4) break;
        for (std::size_t i = 0; i + 1 < a.size(); i += 2)
          out += P(a[i] + 0.5, a[i + 1] + 0.5) + (i == 0 ? " m " : " l ");
        if (r.op == opPolygon) {
          out += "h ";
          // Even-odd fill, so where a polygon crosses itself areas covered twice stay empty, as in
          // GDI's default mode.
          PaintPath(true, true, true);
        } else {
          PaintPath(false, true);
        }
        break;
      }
      case opRectangle:
        if (!need(4)) break;
        if (BrushVisible()) {
          SetFill(brushColor_);
          RectPath(a[0], a[1], a[2], a[3]);
          out += "f\n";
        }
        if (PenVisible()) {
          // Half the pen width inwards, so the outline stays within the rectangle: a 3 pixel pen
          // on 0 to 100 runs along 1.5 and 98.5. The fill needs the full size and is therefore
          // painted on its own.
          const double in = PenWidthPx() / 2;
          RectPath(std::min(a[0], a[2]) + in, std::min(a[1], a[3]) + in, std::max(a[0], a[2]) - in,
                   std::max(a[1], a[3]) - in);
          PaintPath(false, true);
        }
        break;
      case opRoundRect:
        if (!need(6)) break;
        RoundRectPath(std::min(a[0], a[2]) + 0.5, std::min(a[1], a[3]) + 0.5, std::max(a[0], a[2]) - 0.5,
                      std::max(a[1], a[3]) - 0.5, a[4], a[5]);
        PaintPath(true, true);
        break;
      case opEllipse:
        if (!need(4)) break;
        EllipsePath(a[0] + 0.5, a[1] + 0.5, a[2] - 0.5, a[3] - 0.5);
        PaintPath(true, true);
        break;
      case opArc:
      case opPie:
      case opChord: {
        if (!need(8)) break;
        auto pts = ArcPoints(a);
        // A pie starts from the centre, which makes the first arc point a line end; "h" later
        // closes it back there, and closes a chord straight from end to start.
        if (r.op == opPie) out += P((a[0] + a[2]) / 2.0, (a[1] + a[3]) / 2.0) + " m ";
        for (std::size_t i = 0; i < pts.size(); ++i)
          out += P(pts[i].first, pts[i].second) + (i == 0 && r.op != opPie ? " m " : " l ");
        if (r.op == opArc) {
          PaintPath(false, true);
        } else {
          out += "h ";
          PaintPath(true, true);
        }
        break;
      }
      case opFillRect:
        if (!need(4) || !BrushVisible()) break;
        SetFill(brushColor_);
        RectPath(a[0], a[1], a[2], a[3]);
        out += "f\n";
        break;
      case opFrameRect: {
        if (!need(4) || !BrushVisible()) break;
        // Sorted first, because the one-pixel bars are laid inwards from each side.
        const int l = std::min(a[0], a[2]), t = std::min(a[1], a[3]), rr = std::max(a[0], a[2]),
                  b = std::max(a[1], a[3]);
        SetFill(brushColor_);
        RectPath(l, t, rr, t + 1);
        RectPath(l, b - 1, rr, b);
        RectPath(l, t, l + 1, b);
        RectPath(rr - 1, t, rr, b);
        // The bars overlap in the corners, so the plain "f" is needed: "f*" would leave them
        // empty.
        out += "f\n";
        break;
      }
      case opSetPixel:
        if (!need(3)) break;
        SetFill(a[2]);
        RectPath(a[0], a[1], a[0] + 1, a[1] + 1);
        out += "f\n";
        break;
      case opTextOut:
        if (need(2)) Text(a[0], a[1], r.text, nullptr);
        break;
      case opTextRect:
        if (need(6)) {
          TRect clip{a[0], a[1], a[2], a[3]};
          Text(a[4], a[5], r.text, &clip);
        }
        break;
      case opGraphic:
        // Picture reads up to a[6] without checking.
        if (need(7) && !r.text.empty()) Picture(r);
        break;
      default:
        break;  // focus rectangles, flood fills and copy modes have no place on paper
    }
  }

  double h_, s_;
  TBitmap measure_;
  TColor penColor_ = clBlack, brushColor_ = clWhite, fontColor_ = clBlack;
  int penWidth_ = 1, penStyle_ = psSolid, penMode_ = pmCopy, brushStyle_ = bsSolid;
  int fontHeight_ = -13, fontStyle_ = 0, fontPitch_ = fpDefault;
  std::string fontName_ = "Arial";
  double penX_ = 0, penY_ = 0;
};

}  // namespace

void TPdfWriter::AddPage(TMetafile* page, int widthPixels, int heightPixels, int dpi) {
  if (dpi <= 0 || widthPixels <= 0 || heightPixels <= 0) throw EPdfError("Page size is not valid");
  auto p = std::make_unique<Page>();
  p->widthPt = widthPixels * 72.0 / dpi;
  p->heightPt = heightPixels * 72.0 / dpi;
  PageBuilder b(p->heightPt, dpi);
  // A null or empty page still adds a blank sheet.
  if (page && !page->Empty()) b.Run(page->Records());
  p->content = std::move(b.out);
  p->images = std::move(b.images);
  std::copy(std::begin(b.faces), std::end(b.faces), std::begin(p->faces));
  pages_.push_back(std::move(p));
}

std::string TPdfWriter::Data() const {
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  // Slot 0 stands for object 0, which is free, so offsets are indexed by object number.
  std::vector<std::size_t> offsets(1, 0);
  // Objects: 1 catalog, 2 pages, 3 info, 4..15 the faces, then per page: the page, its
  // content and its images.
  auto begin = [&](int number) {
    if (offsets.size() <= std::size_t(number)) offsets.resize(number + 1);
    // Must be taken before the header is appended: the xref table points at the first byte of the
    // object number.
    offsets[number] = out.size();
    out += std::to_string(number) + " 0 obj\n";
  };
  auto end = [&]() { out += "endobj\n"; };
  std::vector<int> pageObjects;
  // Numbers are given out ahead, as the page list is written before the pages. If page one has two
  // images it takes 16 to 19 and page two starts at 20; the writing loop below must keep to the
  // same layout.
  int next = 16;
  for (const auto& p : pages_) {
    pageObjects.push_back(next);
    next += 2 + int(p->images.size());
  }
  begin(1);
  out += "<< /Type /Catalog /Pages 2 0 R >>\n";
  end();
  begin(2);
  out += "<< /Type /Pages /Kids [";
  for (int n : pageObjects) out += std::to_string(n) + " 0 R ";
  out += "] /Count " + std::to_string(pages_.size()) + " >>\n";
  end();
  begin(3);
  out += "<< /Title " + PdfString(title_) + " /Creator " + PdfString(creator_) + " /Producer (PDF Printer) >>\n";
  end();
  for (int i = 0; i < 12; ++i) {
    begin(4 + i);
    out += std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + kFaces[i] + " /Encoding /WinAnsiEncoding >>\n";
    end();
  }
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const Page& p = *pages_[i];
    const int obj = pageObjects[i];
    begin(obj);
    out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(p.widthPt) + " " + Num(p.heightPt) +
           "] /Contents " + std::to_string(obj + 1) + " 0 R /Resources << /ProcSet [/PDF /Text /ImageC] /Font <<";
    for (int f = 0; f < 12; ++f)
      if (p.faces[f]) out += " /F" + std::to_string(f) + " " + std::to_string(4 + f) + " 0 R";
    out += " >> /XObject <<";
    for (std::size_t k = 0; k < p.images.size(); ++k)
      out += " /Im" + std::to_string(k + 1) + " " + std::to_string(obj + 2 + int(k)) + " 0 R";
    out += " >> >> >>\n";
    end();
    begin(obj + 1);
    // Length covers the content alone; the line break before "endstream" is not counted.
    out += "<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n" + p.content + "\nendstream\n";
    end();
    for (std::size_t k = 0; k < p.images.size(); ++k) {
      const Image& img = p.images[k];
      begin(obj + 2 + int(k));
      out += "<< /Type /XObject /Subtype /Image /Width " + std::to_string(img.width) + " /Height " +
             std::to_string(img.height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
      if (img.keyed) {
        const int r = img.key & 0xFF, g = (img.key >> 8) & 0xFF, b = (img.key >> 16) & 0xFF;
        // A low and high bound for each channel; equal bounds mask exactly the key colour.
        out += " /Mask [" + std::to_string(r) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
               std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(b) + "]";
      }
      out += " /Length " + std::to_string(img.rgb.size()) + " >>\nstream\n" + img.rgb + "\nendstream\n";
      end();
    }
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size()) + "\n0000000000 65535 f \n";
  for (std::size_t i = 1; i < offsets.size(); ++i) {
    char buf[32];
    // Each entry must be exactly 20 bytes, so the space before the line break belongs there.
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", offsets[i]);
    out += buf;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size()) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

void TPdfWriter::SaveToFile(const std::string& fileName) const {
  // The document is built in full before the file is written.
  const std::string data = Data();
  try {
    SaveFileWhole(fileName, data, TSaveName::System);
  } catch (const ESaveError& e) {
    throw EPdfError(e.GetMessage());
  }
}
