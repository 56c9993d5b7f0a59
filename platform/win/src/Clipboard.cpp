// The clipboard: the formats this program placed, and on an X display the display's clipboard
// shared with every other program there.
//
// In the program the clipboard holds GlobalAlloc blocks and bitmaps by format, and makes the
// related formats from each other (CF_TEXT, CF_OEMTEXT and CF_UNICODETEXT; CF_BITMAP and
// CF_DIB). On a display (the SDL back end on X) a close that changed the clipboard hands the
// text (as UTF-8) and the picture (as PNG and BMP) to the display's clipboard; when another
// program takes that clipboard, its text and picture replace what the program held (the
// former owner window gets WM_DESTROYCLIPBOARD) and are read from the other program when first
// asked for. The headless desktop keeps the clipboard inside the program.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include <gdi/BmpCodec.h>
#include <gdi/Dib.h>
#include <gdi/PngExport.h>
#include <rtl/CodePage.h>

#include "Internal.h"
#include "XSelection.h"

using namespace win;

namespace {

struct Clipboard {
  HWND openedBy = nullptr;
  bool open = false;
  HWND owner = nullptr;
  std::map<UINT, HANDLE> data;
  std::vector<UINT> order;  // formats in the order they were set
  DWORD sequence = 1;
  bool changed = false;  // emptied or set since the last open: the display gets it at close
  // Another program's data on the display's clipboard: the formats it offers are read when
  // first asked for (their handle is null until then).
  std::set<UINT> deferred;
  std::vector<std::string> outsideTargets;
  std::uint64_t seenGeneration = 0;
};

Clipboard& CB() {
  static auto* c = new Clipboard();
  return *c;
}

bool IsTextFormat(UINT f) { return f == CF_TEXT || f == CF_OEMTEXT || f == CF_UNICODETEXT; }

bool IsBlock(HANDLE h) {
  if (!GlobalLock(h)) return false;
  GlobalUnlock(h);
  return true;
}

void FreeData(UINT format, HANDLE h) {
  if (!h) return;
  if (format == CF_BITMAP || format == CF_PALETTE) DeleteObject(static_cast<HGDIOBJ>(h));
  else GlobalFree(h);
}

HANDLE BlockOfBytes(const void* bytes, std::size_t size) {
  HANDLE h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) return nullptr;
  std::memcpy(GlobalLock(h), bytes, size);
  GlobalUnlock(h);
  return h;
}

HANDLE TextBlock(const std::string& text) { return BlockOfBytes(text.c_str(), text.size() + 1); }

// The bytes of a block up to its first NUL (bounded by the block).
std::string BlockText(HANDLE h) {
  if (!h) return std::string();
  const auto* p = static_cast<const char*>(GlobalLock(h));
  if (!p) return std::string();
  std::string text(p, strnlen(p, GlobalSize(h)));
  GlobalUnlock(h);
  return text;
}

std::vector<std::uint16_t> BlockUnits(HANDLE h) {
  std::vector<std::uint16_t> units;
  if (!h) return units;
  const auto* p = static_cast<const Byte*>(GlobalLock(h));
  if (!p) return units;
  const std::size_t size = GlobalSize(h);
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const std::uint16_t u = std::uint16_t(p[i] | (p[i + 1] << 8));
    if (!u) break;
    units.push_back(u);
  }
  GlobalUnlock(h);
  return units;
}

HANDLE UnitsBlock(std::vector<std::uint16_t> units) {
  units.push_back(0);
  std::vector<Byte> bytes;
  for (std::uint16_t u : units) {
    bytes.push_back(Byte(u & 0xFF));
    bytes.push_back(Byte(u >> 8));
  }
  return BlockOfBytes(bytes.data(), bytes.size());
}

HANDLE Utf16BlockFromAnsi(const std::string& ansi) {
  std::vector<std::uint16_t> units;
  for (char c : ansi) units.push_back(std::uint16_t(AnsiCharToUnicode((unsigned char)c)));
  return UnitsBlock(std::move(units));
}

// A character the code page lacks becomes "?" (one for a surrogate pair).
std::string AnsiFromUtf16Block(HANDLE h) {
  std::string out;
  const std::vector<std::uint16_t> units = BlockUnits(h);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint16_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) ++i;
    const int a = UnicodeToAnsiChar(u);
    out.push_back(char(a < 0 ? 0x3F : a));
  }
  return out;
}

// ---- Text between the program's UTF-16 and the display's UTF-8 ----

constexpr std::uint32_t kReplacement = 0xFFFD;

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD. Line ends become "\n".
std::string Utf8FromUnits(const std::vector<std::uint16_t>& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t cp = units[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = kReplacement;
    }
    if (cp == '\r' && i + 1 < units.size() && units[i + 1] == '\n') continue;
    AppendUtf8(out, cp);
  }
  return out;
}

// UTF-8 to UTF-16; a malformed, overlong or surrogate sequence becomes U+FFFD. Line ends
// become "\r\n".
std::vector<std::uint16_t> UnitsFromUtf8(const std::string& text) {
  std::vector<std::uint16_t> units;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto push = [&](std::uint32_t cp) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(std::uint16_t(0xD800 + (cp >> 10)));
      units.push_back(std::uint16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(std::uint16_t(cp));
    }
  };
  while (i < n) {
    std::uint32_t cp = NextUtf8(text, i);
    if (cp == kUtf8Invalid) cp = kReplacement;
    if (cp == '\n' && (units.empty() || units.back() != '\r')) units.push_back('\r');
    push(cp);
  }
  return units;
}

// Latin-1 (the display's STRING) as UTF-8.
std::string Utf8FromLatin1(const std::string& text) {
  std::string out;
  for (unsigned char c : text) AppendUtf8(out, c);
  return out;
}

// UTF-8 as Latin-1, "?" for what it cannot show.
std::string Latin1FromUtf8(const std::string& text) {
  std::string out;
  for (std::uint16_t u : UnitsFromUtf8(text)) {
    if (u == '\r') continue;
    out.push_back(u < 0x100 ? char(u) : '?');
  }
  return out;
}

// ---- Pictures ----

HANDLE DibFromBitmap(HBITMAP bm) {
  gdi::Surface* s = gdi::SurfaceOf(bm);
  if (!s) return nullptr;
  BITMAPINFOHEADER h;
  h.biWidth = s->Width();
  h.biHeight = s->Height();
  h.biBitCount = 32;
  std::size_t row = std::size_t(s->Width()) * 4;
  std::size_t size = sizeof(h) + row * std::size_t(s->Height());
  HANDLE block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  Byte* p = static_cast<Byte*>(GlobalLock(block));
  h.biSizeImage = DWORD(row * std::size_t(s->Height()));
  std::memcpy(p, &h, sizeof h);
  for (int y = 0; y < s->Height(); ++y) {
    Byte* dst = p + sizeof h + row * std::size_t(s->Height() - 1 - y);
    for (int x = 0; x < s->Width(); ++x) {
      COLORREF c = s->ColorOf(s->GetValue(x, y));
      dst[x * 4 + 0] = GetBValue(c);
      dst[x * 4 + 1] = GetGValue(c);
      dst[x * 4 + 2] = GetRValue(c);
      dst[x * 4 + 3] = 0;
    }
  }
  GlobalUnlock(block);
  return block;
}

std::unique_ptr<gdi::Surface> SurfaceOfDib(HANDLE dib) {
  if (!dib) return nullptr;
  const auto* p = static_cast<const Byte*>(GlobalLock(dib));
  if (!p) return nullptr;
  const std::size_t size = GlobalSize(dib);
  std::unique_ptr<gdi::Surface> s;
  if (size >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    const std::size_t infoSize = BitmapInfoSize(h);
    try {
      if (infoSize <= size) s = gdi::SurfaceFromDib(p, infoSize, p + infoSize, size - infoSize);
    } catch (...) {
      s.reset();
    }
  }
  GlobalUnlock(dib);
  return s;
}

HBITMAP BitmapFromDib(HANDLE dib) {
  auto s = SurfaceOfDib(dib);
  return s ? gdi::CreateBitmapFromSurface(std::move(s)) : nullptr;
}

// ---- The display's clipboard ----

constexpr const char* kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain"};
constexpr const char* kPictureTargets[] = {"image/png", "image/bmp"};

bool gShareForced = false;  // a test named the display (ShareClipboardWithDisplay)

// The display's clipboard is used under the SDL back end on an X display (SDL's own off-screen
// drivers, as the input tests use, keep it inside the program).
bool OnDisplayClipboard() {
  if (gShareForced) return xselection::Running();
  if (IsHeadless() || std::strcmp(CurrentBackend().Name(), "sdl") != 0) return false;
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!display || !*display || (driver && *driver && std::strcmp(driver, "x11") != 0)) return false;
  return xselection::Start(display);
}

bool Offers(const Clipboard& c, const char* target) {
  return std::find(c.outsideTargets.begin(), c.outsideTargets.end(), target) != c.outsideTargets.end();
}

void DropAll(Clipboard& c) {
  for (auto& [format, h] : c.data) FreeData(format, h);
  c.data.clear();
  c.order.clear();
  c.deferred.clear();
  c.outsideTargets.clear();
}

void Defer(Clipboard& c, UINT format) {
  c.data[format] = nullptr;
  c.order.push_back(format);
  c.deferred.insert(format);
}

// Another program's change of the display's clipboard replaces what this program held.
void SyncWithDisplay(Clipboard& c) {
  if (!OnDisplayClipboard()) return;
  const std::optional<xselection::Owner> state = xselection::Query();
  if (!state || state->generation == c.seenGeneration) return;
  c.seenGeneration = state->generation;
  if (state->ours) return;
  if (c.owner && IsWindow(c.owner)) SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
  DropAll(c);
  c.owner = nullptr;
  ++c.sequence;
  c.outsideTargets = xselection::Targets();
  if (std::any_of(std::begin(kTextTargets), std::end(kTextTargets), [&](const char* t) { return Offers(c, t); }))
    Defer(c, CF_UNICODETEXT);
  if (std::any_of(std::begin(kPictureTargets), std::end(kPictureTargets), [&](const char* t) { return Offers(c, t); }))
    Defer(c, CF_BITMAP);
}

HANDLE ReadOutsideText(const Clipboard& c) {
  for (const char* target : kTextTargets) {
    if (!Offers(c, target)) continue;
    const auto bytes = xselection::Fetch(target);
    if (!bytes) continue;
    std::string text(bytes->begin(), bytes->end());
    text.resize(strnlen(text.c_str(), text.size()));
    if (std::strcmp(target, "STRING") == 0) text = Utf8FromLatin1(text);
    return UnitsBlock(UnitsFromUtf8(text));
  }
  return nullptr;
}

// A damaged or oversized picture from another program is refused (null), never drawn.
HANDLE ReadOutsidePicture(const Clipboard& c) {
  for (const char* target : kPictureTargets) {
    if (!Offers(c, target)) continue;
    const auto bytes = xselection::Fetch(target);
    if (!bytes || bytes->empty()) continue;
    try {
      std::unique_ptr<gdi::Surface> s = std::strcmp(target, "image/png") == 0
                                            ? gdi::DecodePng(bytes->data(), bytes->size())
                                            : gdi::ReadBmp(bytes->data(), bytes->size());
      if (s) return gdi::CreateBitmapFromSurface(std::move(s));
    } catch (...) {
    }
  }
  return nullptr;
}

// The handle of a format held or offered; another program's data is read now.
HANDLE Held(Clipboard& c, UINT format) {
  auto it = c.data.find(format);
  if (it == c.data.end()) return nullptr;
  if (c.deferred.erase(format)) {
    it->second = format == CF_UNICODETEXT ? ReadOutsideText(c) : format == CF_BITMAP ? ReadOutsidePicture(c) : nullptr;
    if (!it->second) {
      c.data.erase(it);
      c.order.erase(std::remove(c.order.begin(), c.order.end(), format), c.order.end());
      return nullptr;
    }
  }
  return it->second;
}

// The program's text as the display takes it (UTF-8, "\n" line ends); false without text.
bool TextForDisplay(Clipboard& c, std::string& utf8) {
  if (HANDLE h = Held(c, CF_UNICODETEXT)) {
    utf8 = Utf8FromUnits(BlockUnits(h));
    return true;
  }
  for (UINT f : {UINT(CF_TEXT), UINT(CF_OEMTEXT)}) {
    HANDLE h = Held(c, f);
    if (!h) continue;
    const std::string text = f == CF_OEMTEXT ? OemToAnsi(BlockText(h)) : BlockText(h);
    std::vector<std::uint16_t> units;
    for (char ch : text) units.push_back(std::uint16_t(AnsiCharToUnicode((unsigned char)ch)));
    utf8 = Utf8FromUnits(units);
    return true;
  }
  return false;
}

// A copy of the program's picture, made now (the bitmap may change or go after the close).
std::shared_ptr<const gdi::Surface> PictureForDisplay(Clipboard& c) {
  if (HANDLE bm = Held(c, CF_BITMAP))
    if (gdi::Surface* s = gdi::SurfaceOf(static_cast<HBITMAP>(bm))) return std::make_shared<gdi::Surface>(*s);
  if (HANDLE dib = Held(c, CF_DIB)) return std::shared_ptr<gdi::Surface>(SurfaceOfDib(dib));
  return nullptr;
}

void PublishToDisplay(Clipboard& c) {
  std::vector<xselection::Target> targets;
  std::string utf8;
  if (TextForDisplay(c, utf8)) {
    auto text = std::make_shared<const std::string>(std::move(utf8));
    auto asBytes = [](const std::string& s) { return xselection::Bytes(s.begin(), s.end()); };
    for (const char* t : {"UTF8_STRING", "text/plain;charset=utf-8", "TEXT"})
      targets.push_back({t, [text, asBytes] { return asBytes(*text); }});
    targets.push_back({"STRING", [text, asBytes] { return asBytes(Latin1FromUtf8(*text)); }});
  }
  if (auto picture = PictureForDisplay(c)) {
    targets.push_back({"image/png", [picture] {
                         try {
                           return gdi::EncodePng(*picture);
                         } catch (...) {
                           return xselection::Bytes();
                         }
                       }});
    targets.push_back({"image/bmp", [picture] {
                         try {
                           return gdi::WriteBmp(*picture);
                         } catch (...) {
                           return xselection::Bytes();
                         }
                       }});
  }
  xselection::Publish(std::move(targets));
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = CB();
  if (c.open && c.openedBy != owner) return FALSE;
  if (owner && !IsWindow(owner)) return FALSE;
  if (!c.open) SyncWithDisplay(c);
  c.open = true;
  c.openedBy = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = CB();
  if (!c.open) return FALSE;
  c.open = false;
  c.openedBy = nullptr;
  if (c.changed) {
    c.changed = false;
    if (OnDisplayClipboard()) PublishToDisplay(c);
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = CB();
  if (!c.open) return FALSE;
  if (c.owner && c.owner != c.openedBy && IsWindow(c.owner)) SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
  DropAll(c);
  c.owner = c.openedBy;
  c.changed = true;
  ++c.sequence;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = CB();
  if (!c.open || !format) return nullptr;
  if (format == CF_BITMAP) {
    if (!gdi::IsLiveObject(static_cast<HGDIOBJ>(data), OBJ_BITMAP)) return nullptr;
  } else if (data && !IsBlock(data)) {
    return nullptr;
  }
  c.deferred.erase(format);
  auto it = c.data.find(format);
  if (it != c.data.end()) {
    if (it->second != data) FreeData(format, it->second);
  } else {
    c.order.push_back(format);
  }
  c.data[format] = data;
  c.changed = true;
  ++c.sequence;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = CB();
  if (!c.open) return nullptr;
  if (HANDLE h = Held(c, format)) return h;
  // Synthesised formats, made once and kept.
  HANDLE made = nullptr;
  if (IsTextFormat(format)) {
    std::string text;
    bool have = false;
    for (UINT f : {UINT(CF_TEXT), UINT(CF_OEMTEXT), UINT(CF_UNICODETEXT)}) {
      HANDLE source = Held(c, f);
      if (!source) continue;
      if (f == CF_UNICODETEXT && format != CF_UNICODETEXT) {
        text = AnsiFromUtf16Block(source);
      } else {
        text = BlockText(source);
        if (f == CF_OEMTEXT) text = OemToAnsi(text);
      }
      have = true;
      break;
    }
    if (!have) return nullptr;
    if (format == CF_UNICODETEXT) made = Utf16BlockFromAnsi(text);
    else made = TextBlock(format == CF_OEMTEXT ? AnsiToOem(text) : text);
  } else if (format == CF_DIB) {
    HANDLE source = Held(c, CF_BITMAP);
    if (!source) return nullptr;
    made = DibFromBitmap(static_cast<HBITMAP>(source));
  } else if (format == CF_BITMAP) {
    HANDLE source = Held(c, CF_DIB);
    if (!source) return nullptr;
    made = BitmapFromDib(source);
  }
  if (made) c.data[format] = made;
  return made;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = CB();
  if (!c.open) SyncWithDisplay(c);
  if (c.data.count(format)) return TRUE;
  if (IsTextFormat(format))
    return c.data.count(CF_TEXT) || c.data.count(CF_OEMTEXT) || c.data.count(CF_UNICODETEXT);
  if (format == CF_DIB) return c.data.count(CF_BITMAP) != 0;
  if (format == CF_BITMAP) return c.data.count(CF_DIB) != 0;
  return FALSE;
}

UINT EnumClipboardFormats(UINT format) {
  Clipboard& c = CB();
  if (!c.open) return 0;
  auto& o = c.order;
  if (format == 0) return o.empty() ? 0 : o.front();
  auto it = std::find(o.begin(), o.end(), format);
  if (it == o.end() || ++it == o.end()) return 0;
  return *it;
}

int CountClipboardFormats() {
  Clipboard& c = CB();
  if (!c.open) SyncWithDisplay(c);
  return int(c.order.size());
}

UINT RegisterClipboardFormat(LPCSTR name) { return RegisterAtomName(name); }

int GetClipboardFormatName(UINT format, char* name, int maxCount) {
  if (!name || maxCount <= 0) return 0;
  std::string n = AtomNameOf(format);
  if (n.empty()) return 0;
  int len = std::min(int(n.size()), maxCount - 1);
  std::memcpy(name, n.data(), std::size_t(len));
  name[len] = 0;
  return len;
}

HWND GetClipboardOwner() { return IsWindow(CB().owner) ? CB().owner : nullptr; }
HWND GetOpenClipboardWindow() { return CB().open ? CB().openedBy : nullptr; }

DWORD GetClipboardSequenceNumber() {
  Clipboard& c = CB();
  if (!c.open) SyncWithDisplay(c);
  return c.sequence;
}

namespace win {
bool SetClipboardText(const std::string& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  bool ok = SetClipboardData(CF_TEXT, TextBlock(text)) != nullptr;
  CloseClipboard();
  return ok;
}

std::string GetClipboardText() {
  if (!OpenClipboard(nullptr)) return std::string();
  std::string text = BlockText(GetClipboardData(CF_TEXT));
  CloseClipboard();
  return text;
}

bool ShareClipboardWithDisplay(const std::string& display) {
  gShareForced = !display.empty();
  return !gShareForced || xselection::Start(display.c_str());
}

void ResetClipboard() {
  Clipboard& c = CB();
  DropAll(c);
  c.open = false;
  c.openedBy = nullptr;
  c.owner = nullptr;
  c.changed = false;
}
}  // namespace win
