// The font engine behind every text call: picks a DejaVu face for a logical font through
// fontconfig, scales it with FreeType and keeps rendered glyphs in a cache.
//
// Rendering settings are fixed so that text looks and measures the same on every run and
// every machine: TrueType bytecode hinting, grey-scale anti-aliasing (or 1-bit rendering for
// monochrome and palette targets), integer advances taken from the hinted grey-scale glyph and
// no kerning, as the platform's text calls measure. Text is Windows-1252; each byte maps to
// its Unicode code point before the face's character map is consulted.
//
// Font instances are shared: every logical font with the same resolved face, size and style
// uses one instance. The engine keeps the most recently used instances and lets older ones go
// once nobody holds them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gdi {

// What a logical font asks for (the fields of LOGFONT that change the glyphs).
struct FontRequest {
  std::string faceName;     // Windows-1252
  int height = 0;           // < 0 character height, > 0 cell height, 0 default
  int width = 0;            // average character width, 0 for the face's own proportions
  int weight = 400;         // 0 means normal
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::uint8_t charSet = 1;
  std::uint8_t pitchAndFamily = 0;
};

// Metrics in pixels, the values GetTextMetrics reports.
struct FontMetrics {
  int height = 0, ascent = 0, descent = 0;
  int internalLeading = 0, externalLeading = 0;
  int aveCharWidth = 0, maxCharWidth = 0;
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  bool fixedPitch = false;
  std::uint8_t family = 0;   // FF_SWISS, FF_ROMAN or FF_MODERN
  std::uint8_t charSet = 1;
  int underlinePosition = 0;  // pixels below the baseline to the top of the underline
  int underlineThickness = 1;
  int strikeOutPosition = 0;  // pixels above the baseline to the top of the strike-out line
  int strikeOutThickness = 1;
  std::string faceName;       // the classic face asked for, as GetTextFace reports it
  std::string fileName;       // the font file used (UTF-8)
};

// One rendered glyph: coverage 0..255 per pixel, placed relative to the pen position on the
// baseline (left pixels right, top pixels up to the first row).
struct Glyph {
  int left = 0, top = 0, width = 0, height = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;
};

class FontInstance;
// The instance for a request. Raises EInvalidOperation when no usable font file is found.
std::shared_ptr<FontInstance> AcquireFont(const FontRequest& request);

class FontInstance {
public:
  ~FontInstance();
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  const FontMetrics& Metrics() const { return metrics_; }
  // The advance of a Windows-1252 character in pixels.
  int Advance(unsigned char ch) const { return advances_[ch]; }
  // The rendered glyph of a character; mono selects 1-bit rendering. The reference stays
  // valid for the life of the instance.
  const Glyph& GetGlyph(unsigned char ch, bool mono);

private:
  friend std::shared_ptr<FontInstance> AcquireFont(const FontRequest& request);
  FontInstance() = default;
  void RenderGlyph(unsigned char ch, bool mono, Glyph& out);

  struct Impl;
  Impl* impl_ = nullptr;
  FontMetrics metrics_;
  int advances_[256] = {};
  std::unique_ptr<Glyph> glyphs_[2][256];
};

// Maps a Windows-1252 byte to its Unicode code point.
std::uint32_t CodePointOf1252(unsigned char ch);

// The generic family a face name stands for: 0 sans serif, 1 serif, 2 fixed pitch.
int ClassicFaceKind(const std::string& faceName, std::uint8_t pitchAndFamily);

}  // namespace gdi
