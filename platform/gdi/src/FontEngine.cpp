// Font engine: fontconfig picks the DejaVu file, FreeType scales and renders it. See
// FontEngine.h for the fixed rendering settings.
#include "FontEngine.h"

#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>

namespace gdi {

namespace {

std::string Lower(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Trim spaces at both ends: face names typed into form files sometimes carry them.
  auto b = r.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  auto e = r.find_last_not_of(' ');
  return r.substr(b, e - b + 1);
}

constexpr std::uint8_t FF_ROMAN_ = 0x10, FF_SWISS_ = 0x20, FF_MODERN_ = 0x30;
constexpr std::uint8_t FIXED_PITCH_ = 1;

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// The engine's shared state: one FreeType library, the fontconfig configuration and the
// cache of instances. Every FreeType call runs under the mutex.
struct Engine {
  // Recursive: an instance dropped from the cache while the lock is held takes it again to
  // release its face.
  std::recursive_mutex mutex;
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  std::map<std::string, std::shared_ptr<FontInstance>> byRequest;
  std::list<std::string> recent;  // most recently used first
  static constexpr std::size_t kKeep = 96;

  Engine() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    // A configuration of our own over the DejaVu folder: neither the user's font settings nor
    // other installed fonts change how the application's text looks, and nothing is read from
    // or cached in the home folder. Elsewhere the system configuration is the fallback.
    std::error_code ec;
    if (std::filesystem::is_directory(kDejaVuFolder, ec)) {
      // Files one by one: adding a whole folder would try to write a fontconfig cache.
      std::vector<std::string> files;
      for (const auto& entry : std::filesystem::directory_iterator(kDejaVuFolder, ec))
        if (entry.path().extension() == ".ttf") files.push_back(entry.path().string());
      std::sort(files.begin(), files.end());
      config = files.empty() ? nullptr : FcConfigCreate();
      bool ok = config != nullptr;
      for (const std::string& f : files)
        ok = ok && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(f.c_str()));
      if (config && (!ok || !FcConfigBuildFonts(config))) {
        FcConfigDestroy(config);
        config = nullptr;
      }
    }
    if (!config) config = FcInitLoadConfigAndFonts();
  }
  ~Engine() {
    byRequest.clear();
    if (config) FcConfigDestroy(config);
    if (library) FT_Done_FreeType(library);
  }
};

// Never destroyed: font objects held by statics of other libraries may be freed after this
// library's statics at process exit, and they still need the engine to let go of their faces.
Engine& TheEngine() {
  static Engine* engine = new Engine;
  return *engine;
}

const char* FamilyOfKind(int kind) {
  switch (kind) {
    case 1: return "DejaVu Serif";
    case 2: return "DejaVu Sans Mono";
    default: return "DejaVu Sans";
  }
}

}  // namespace

struct FontInstance::Impl {
  FT_Face face = nullptr;
  bool synthBold = false;
  bool synthItalic = false;
  FT_Pos boldStrength = 0;  // 26.6
};

std::uint32_t CodePointOf1252(unsigned char ch) { return AnsiCharToUnicode(ch); }

int ClassicFaceKind(const std::string& faceName, std::uint8_t pitchAndFamily) {
  static const std::map<std::string, int> kFaces = {
      {"ms sans serif", 0}, {"arial", 0}, {"helvetica", 0}, {"system", 0}, {"tahoma", 0},
      {"verdana", 0}, {"ms shell dlg", 0}, {"ms shell dlg 2", 0}, {"small fonts", 0},
      {"segoe ui", 0}, {"microsoft sans serif", 0}, {"arial narrow", 0}, {"trebuchet ms", 0},
      {"dejavu sans", 0}, {"sans", 0}, {"sans serif", 0}, {"ms serif", 1}, {"times new roman", 1},
      {"times", 1}, {"georgia", 1}, {"roman", 1}, {"book antiqua", 1}, {"garamond", 1},
      {"dejavu serif", 1}, {"serif", 1}, {"courier new", 2}, {"courier", 2}, {"fixedsys", 2},
      {"terminal", 2}, {"lucida console", 2}, {"consolas", 2}, {"dejavu sans mono", 2},
      {"monospace", 2}, {"modern", 2}};
  auto it = kFaces.find(Lower(faceName));
  if (it != kFaces.end()) return it->second;
  // An unknown face: the pitch and family bits decide.
  if ((pitchAndFamily & 0x03) == FIXED_PITCH_ || (pitchAndFamily & 0xF0) == FF_MODERN_) return 2;
  if ((pitchAndFamily & 0xF0) == FF_ROMAN_) return 1;
  return 0;
}

FontInstance::~FontInstance() {
  if (impl_) {
    if (impl_->face) {
      std::lock_guard<std::recursive_mutex> lock(TheEngine().mutex);
      FT_Done_Face(impl_->face);
    }
    delete impl_;
  }
}

const Glyph& FontInstance::GetGlyph(unsigned char ch, bool mono) {
  std::unique_ptr<Glyph>& slot = glyphs_[mono ? 1 : 0][ch];
  std::lock_guard<std::recursive_mutex> lock(TheEngine().mutex);
  if (!slot) {
    auto g = std::make_unique<Glyph>();
    RenderGlyph(ch, mono, *g);
    slot = std::move(g);
  }
  return *slot;
}

// Loads and renders one glyph (the engine mutex is held).
void FontInstance::RenderGlyph(unsigned char ch, bool mono, Glyph& out) {
  out.advance = advances_[ch];
  FT_Face face = impl_->face;
  FT_UInt index = FT_Get_Char_Index(face, CodePointOf1252(ch));
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  if (FT_Load_Glyph(face, index, flags) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
  if (impl_->synthBold) FT_Outline_EmboldenXY(&slot->outline, impl_->boldStrength, 0);
  if (impl_->synthItalic) {
    FT_Matrix shear = {0x10000, 0x3800, 0, 0x10000};  // about 12 degrees
    FT_Outline_Transform(&slot->outline, &shear);
  }
  if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bm = slot->bitmap;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    std::uint8_t* dst = out.coverage.data() + static_cast<std::size_t>(y) * out.width;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < out.width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      std::copy(row, row + out.width, dst);
    }
  }
}

namespace {

// Asks fontconfig for the file of a DejaVu family with the weight and slant wanted.
bool FindFontFile(Engine& e, const char* family, bool bold, bool italic, std::string& file,
                  int& index, bool& isBold, bool& isItalic) {
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(pat, FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(e.config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(e.config, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* path = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (ok) {
    file = reinterpret_cast<const char*>(path);
    int idx = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_INDEX, 0, &idx);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    index = idx;
    isBold = weight >= FC_WEIGHT_DEMIBOLD;
    isItalic = slant != FC_SLANT_ROMAN;
  }
  FcPatternDestroy(match);
  return ok;
}

int RoundDiv(long long num, long long den) {
  if (den == 0) return 0;
  return static_cast<int>(std::llround(static_cast<double>(num) / static_cast<double>(den)));
}

}  // namespace

std::shared_ptr<FontInstance> AcquireFont(const FontRequest& request) {
  Engine& e = TheEngine();
  const int kind = ClassicFaceKind(request.faceName, request.pitchAndFamily);
  const bool bold = request.weight >= 600;
  // Sizes beyond any sensible screen text are clamped: a corrupt form file must not make the
  // rasteriser allocate gigabytes.
  const int height = std::clamp(request.height, -2000, 2000);
  const int width = std::clamp(request.width, 0, 2000);
  const std::string key = Lower(request.faceName) + '|' + std::to_string(height) + '|' +
                          std::to_string(width) + '|' + std::to_string(request.weight) + '|' +
                          std::to_string(request.italic) + std::to_string(request.underline) +
                          std::to_string(request.strikeOut) + '|' + std::to_string(request.charSet) +
                          '|' + std::to_string(request.pitchAndFamily);
  std::lock_guard<std::recursive_mutex> lock(e.mutex);
  if (!e.library || !e.config) throw EInvalidOperation("The font engine could not be started");
  auto found = e.byRequest.find(key);
  if (found != e.byRequest.end()) {
    auto pos = std::find(e.recent.begin(), e.recent.end(), key);
    if (pos != e.recent.begin()) e.recent.splice(e.recent.begin(), e.recent, pos);
    return found->second;
  }

  std::string file;
  int index = 0;
  bool isBold = false, isItalic = false;
  if (!FindFontFile(e, FamilyOfKind(kind), bold, request.italic, file, index, isBold, isItalic))
    throw EInvalidOperation("No font file found for \"" + request.faceName + "\"");

  std::shared_ptr<FontInstance> inst(new FontInstance());
  inst->impl_ = new FontInstance::Impl();
  FT_Face face = nullptr;
  if (FT_New_Face(e.library, file.c_str(), index, &face) != 0 || !FT_IS_SCALABLE(face))
    throw EInvalidOperation("Cannot load the font file " + file);
  inst->impl_->face = face;
  inst->impl_->synthBold = bold && !isBold;
  inst->impl_->synthItalic = request.italic && !isItalic;

  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const int upem = face->units_per_EM ? face->units_per_EM : 2048;
  int winAscent = os2 ? os2->usWinAscent : face->ascender;
  int winDescent = os2 ? os2->usWinDescent : -face->descender;
  if (winAscent + winDescent <= 0) { winAscent = upem * 4 / 5; winDescent = upem / 5; }

  // Character height in pixels: a negative height is it, a positive one is the cell height.
  int em;
  if (height < 0) em = -height;
  else if (height > 0) em = std::max(1, RoundDiv(static_cast<long long>(height) * upem, winAscent + winDescent));
  else em = 12;
  int emX = em;
  if (width > 0) {
    // lfWidth asks for an average character width; scale horizontally to reach it.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
    FT_UInt xi = FT_Get_Char_Index(face, 'x');
    if (FT_Load_Glyph(face, xi, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 && face->glyph->advance.x > 0)
      emX = std::max(1, RoundDiv(static_cast<long long>(em) * width * 64, face->glyph->advance.x));
  }
  FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(emX), static_cast<FT_UInt>(em));
  inst->impl_->boldStrength = std::max<FT_Pos>(64, em * 4);  // em/16 in 26.6

  FontMetrics& m = inst->metrics_;
  m.ascent = RoundDiv(static_cast<long long>(winAscent) * em, upem);
  m.descent = RoundDiv(static_cast<long long>(winDescent) * em, upem);
  m.height = m.ascent + m.descent;
  m.internalLeading = std::max(0, m.height - em);
  if (hhea) {
    long long gap = static_cast<long long>(hhea->Line_Gap) -
                    ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
    m.externalLeading = std::max(0, RoundDiv(gap * em, upem));
  }
  m.weight = request.weight == 0 ? 400 : request.weight;
  m.italic = request.italic;
  m.underline = request.underline;
  m.strikeOut = request.strikeOut;
  m.fixedPitch = FT_IS_FIXED_WIDTH(face) != 0;
  m.family = kind == 1 ? FF_ROMAN_ : kind == 2 ? FF_MODERN_ : FF_SWISS_;
  m.charSet = request.charSet;
  m.faceName = request.faceName;
  m.fileName = file;
  m.underlineThickness = std::max(1, RoundDiv(static_cast<long long>(face->underline_thickness) * em, upem));
  m.underlinePosition = std::max(1, RoundDiv(-static_cast<long long>(face->underline_position) * em, upem));
  if (os2 && os2->yStrikeoutSize > 0) {
    m.strikeOutThickness = std::max(1, RoundDiv(static_cast<long long>(os2->yStrikeoutSize) * em, upem));
    m.strikeOutPosition = RoundDiv(static_cast<long long>(os2->yStrikeoutPosition) * em, upem);
  } else {
    m.strikeOutThickness = m.underlineThickness;
    m.strikeOutPosition = m.ascent / 3;
  }

  // Advances of the whole code page from hinted grey-scale glyphs.
  int maxWidth = 0;
  for (int ch = 0; ch < 256; ++ch) {
    FT_UInt gi = FT_Get_Char_Index(face, CodePointOf1252(static_cast<unsigned char>(ch)));
    int adv = 0;
    if (FT_Load_Glyph(face, gi, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) == 0)
      adv = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    if (inst->impl_->synthBold && adv > 0) adv += static_cast<int>((inst->impl_->boldStrength + 32) >> 6);
    inst->advances_[ch] = adv;
    if (ch >= 32) maxWidth = std::max(maxWidth, adv);
  }
  m.aveCharWidth = inst->advances_[static_cast<unsigned char>('x')];
  m.maxCharWidth = maxWidth;

  e.byRequest.emplace(key, inst);
  e.recent.push_front(key);
  while (e.recent.size() > Engine::kKeep) {
    e.byRequest.erase(e.recent.back());
    e.recent.pop_back();
  }
  return inst;
}

}  // namespace gdi
