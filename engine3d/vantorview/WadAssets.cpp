// Host side of a game level: reads the level file's palette, flats, wall textures, sky and a
// thing picture and hands them to the engine. Every offset and size is checked against the
// file before use.
#include "WadAssets.h"

#include <engine3d/Vantorlib.h>
#include <png.h>
#include <rtl/SaveFile.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorview {

namespace {

struct Wad {
  std::vector<uint8_t> data;
  struct Entry {
    uint32_t offset, size;
    char name[9];
  };
  std::vector<Entry> dir;

  // Reads the level file's directory and the part of the file its lumps lie in; false with
  // the reason in why. The header and the directory are checked before anything more is read,
  // so a file that is no level file (gigabytes of anything) costs a few bytes' read.
  bool Open(const char* path, std::string& why) {
    // A named pipe without a writer would block the open; only a regular file is a level file.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      why = std::strerror(errno);
      return false;
    }
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{fd};
    // Sized by fstat: ftell on a folder answers nonsense.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      why = "not a regular file";
      return false;
    }
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    uint8_t header[12];
    if (fileSize < 12 || !ReadAt(fd, header, 12, 0) ||
        (std::memcmp(header, "IWAD", 4) != 0 && std::memcmp(header, "PWAD", 4) != 0)) {
      why = "not a level file (no IWAD or PWAD header)";
      return false;
    }
    const uint32_t n = Le32(header + 4), off = Le32(header + 8);
    const uint64_t dirEnd = static_cast<uint64_t>(off) + static_cast<uint64_t>(n) * 16;
    if (dirEnd > fileSize) {
      why = "its directory lies outside the file";
      return false;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(n) * 16);
    if (!raw.empty() && !ReadAt(fd, raw.data(), raw.size(), off)) {
      why = "its directory cannot be read";
      return false;
    }
    // The lumps' extent: what lies past the last lump and the directory is never read.
    uint64_t extent = dirEnd;
    for (uint32_t i = 0; i < n; ++i) {
      Entry e{};
      e.offset = Le32(&raw[i * 16]);
      e.size = Le32(&raw[i * 16 + 4]);
      std::memcpy(e.name, &raw[i * 16 + 8], 8);
      // A lump outside the file reads as empty (at the file's start, so no pointer leaves it).
      if (e.offset > fileSize || e.size > fileSize - e.offset) e.offset = e.size = 0;
      extent = std::max<uint64_t>(extent, static_cast<uint64_t>(e.offset) + e.size);
      dir.push_back(e);
    }
    data.resize(static_cast<size_t>(extent));
    if (!ReadAt(fd, data.data(), data.size(), 0)) {
      why = "it cannot be read whole";
      return false;
    }
    return true;
  }
  static uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  static bool ReadAt(int fd, uint8_t* to, size_t count, uint64_t at) {
    for (size_t done = 0; done < count;) {
      const ssize_t got = ::pread(fd, to + done, count - done, static_cast<off_t>(at + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }
  uint32_t U32(size_t p) const {
    return data[p] | (data[p + 1] << 8) | (data[p + 2] << 16) | (static_cast<uint32_t>(data[p + 3]) << 24);
  }
  // The first entry named name among entries from..to-1; a bound of -1 (a marker that is
  // not there) means the directory's start or end.
  int Find(const char* name, int from = 0, int to = -1) const {
    if (from < 0) from = 0;
    if (to < 0 || to > static_cast<int>(dir.size())) to = static_cast<int>(dir.size());
    for (int i = from; i < to; ++i)
      if (strncasecmp(dir[i].name, name, 8) == 0) return i;
    return -1;
  }
  const uint8_t* Lump(int i, uint32_t& size) const {
    if (i < 0) {
      size = 0;
      return nullptr;
    }
    size = dir[i].size;
    return data.data() + dir[i].offset;
  }
};

// A composed wall texture larger than this (16 M pixels, as the image files' limit) is not
// made: its 16-bit sizes alone would ask for up to a gigabyte.
constexpr int64_t kMaxTexturePixels = 16 << 20;

int16_t S16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
int32_t S32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Draws a picture lump (columns of posts) into a row-major canvas at (x0, y0). Offsets and
// lengths are compared in 64 bits, so none can wrap past a check.
void DrawPicture(const uint8_t* lump, uint32_t size, std::vector<uint8_t>& canvas, int cw, int ch,
                 int x0, int y0) {
  if (size < 8) return;
  const int w = S16(lump);
  if (w <= 0 || 8 + static_cast<uint64_t>(w) * 4 > size) return;
  for (int c = 0; c < w; ++c) {
    uint64_t p = static_cast<uint32_t>(S32(lump + 8 + c * 4));
    int lastTop = -1;
    while (p < size && lump[p] != 0xFF) {
      if (p + 3 > size) return;
      int top = lump[p];
      if (top <= lastTop) top += lastTop;  // tall patches
      lastTop = top;
      const int len = lump[p + 1];
      if (p + 3 + len + 1 > size) return;
      for (int i = 0; i < len; ++i) {
        const int x = x0 + c, y = y0 + top + i;
        if (x >= 0 && x < cw && y >= 0 && y < ch) canvas[static_cast<size_t>(y) * cw + x] = lump[p + 3 + i];
      }
      p += len + 4;
    }
  }
}

// Composes the named wall texture from TEXTURE1/PNAMES; false when it is not there.
bool ComposeTexture(const Wad& wad, const std::string& name, std::vector<uint8_t>& pixels, int& w,
                    int& h) {
  uint32_t tsize, psize;
  const uint8_t* tex = wad.Lump(wad.Find("TEXTURE1"), tsize);
  const uint8_t* pn = wad.Lump(wad.Find("PNAMES"), psize);
  if (!tex || !pn || tsize < 4 || psize < 4) return false;
  const int count = S32(tex), pcount = S32(pn);
  if (count < 0 || 4 + static_cast<uint64_t>(count) * 4 > tsize || pcount < 0 ||
      4 + static_cast<uint64_t>(pcount) * 8 > psize)
    return false;
  for (int i = 0; i < count; ++i) {
    // The texture's record: 22 bytes, then 10 per patch. The offset is checked as
    // "off > size || len > size - off", which no offset near 2^32 can pass by wrapping.
    const uint32_t off = static_cast<uint32_t>(S32(tex + 4 + static_cast<size_t>(i) * 4));
    if (off > tsize || tsize - off < 22 ||
        strncasecmp(reinterpret_cast<const char*>(tex + off), name.c_str(), 8) != 0)
      continue;
    w = S16(tex + off + 12);
    h = S16(tex + off + 14);
    const int patches = S16(tex + off + 20);
    if (w <= 0 || h <= 0 || patches < 0 || static_cast<uint64_t>(patches) * 10 > tsize - off - 22 ||
        static_cast<int64_t>(w) * h > kMaxTexturePixels)
      return false;
    pixels.assign(static_cast<size_t>(w) * h, 0);
    for (int p = 0; p < patches; ++p) {
      const uint8_t* r = tex + off + 22 + static_cast<size_t>(p) * 10;
      const int px = S16(r), py = S16(r + 2), index = S16(r + 4);
      if (index < 0 || index >= pcount) continue;
      char pname[9] = {};
      std::memcpy(pname, pn + 4 + static_cast<size_t>(index) * 8, 8);
      uint32_t size;
      const uint8_t* lump = wad.Lump(wad.Find(pname), size);
      if (lump) DrawPicture(lump, size, pixels, w, h, px, py);
    }
    return true;
  }
  return false;
}

bool InstallTexture(const Wad& wad, const std::string& name, int bitmapSlot, int textureSlot) {
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  if (!ComposeTexture(wad, name, pixels, w, h)) return false;
  if (vntr_addbitmap(bitmapSlot, w, h, w, 1, pixels.data(), name.c_str()) != 0) return false;
  vntr_createtexture(textureSlot, w, h, name.c_str());
  return vntr_addpatch(textureSlot, bitmapSlot, 0, 0) == 0;
}

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

std::string SideTexture(const uint8_t* side, int offset) {
  char n[9] = {};
  std::memcpy(n, side + offset, 8);
  return n;
}

std::string MostCommon(const std::map<std::string, int>& counts) {
  std::string best;
  int n = -1;
  for (const auto& [name, c] : counts)
    if (c > n && name != "-" && !name.empty() && strncasecmp(name.c_str(), "SKY", 3) != 0) {
      best = name;
      n = c;
    }
  return best;
}

}  // namespace

bool LoadLevel(const char* wadPath, const char* level, LevelSetup& setup, std::string& error) {
  Wad wad;
  std::string why;
  if (!wad.Open(wadPath, why)) {
    error = std::string("cannot read ") + wadPath + ": " + why;
    return false;
  }
  if (vntr_importwad(wadPath, level) != 0) {
    error = std::string("the engine refused level ") + level;
    return false;
  }
  uint32_t size;
  const uint8_t* pal = wad.Lump(wad.Find("PLAYPAL"), size);
  if (pal && size >= 768)
    for (int i = 0; i < 768; ++i) setup.palette[i] = pal[i] >> 2;
  vntr_assignpalette(setup.palette);

  const int marker = wad.Find(level);
  int end = marker + 1;
  while (end < static_cast<int>(wad.dir.size()) && end < marker + 12) ++end;
  uint32_t sectorsSize, sidesSize, linesSize, thingsSize;
  const uint8_t* sectors = wad.Lump(wad.Find("SECTORS", marker + 1, end), sectorsSize);
  const uint8_t* sides = wad.Lump(wad.Find("SIDEDEFS", marker + 1, end), sidesSize);
  const uint8_t* lines = wad.Lump(wad.Find("LINEDEFS", marker + 1, end), linesSize);
  const uint8_t* things = wad.Lump(wad.Find("THINGS", marker + 1, end), thingsSize);

  // Flats: the level's most common floor and (non-sky) ceiling flats.
  std::map<std::string, int> floors, ceilings;
  for (uint32_t i = 0; sectors && (i + 1) * 26 <= sectorsSize; ++i) {
    char f[9] = {}, c[9] = {};
    std::memcpy(f, sectors + i * 26 + 4, 8);
    std::memcpy(c, sectors + i * 26 + 12, 8);
    ++floors[f];
    if (strncasecmp(c, "F_SKY", 5) == 0) {
      if (SectorRecord* s = vntr_getsector(static_cast<int>(i))) {
        s->ceilingFlat = 255;
        ++setup.skySectors;
      }
    } else {
      ++ceilings[c];
    }
  }
  setup.floorFlat = MostCommon(floors);
  setup.ceilingFlat = MostCommon(ceilings);
  const int fstart = wad.Find("F_START"), fend = wad.Find("F_END");
  auto installFlat = [&](const std::string& name, int slot) {
    uint32_t fs;
    const uint8_t* flat = wad.Lump(wad.Find(name.c_str(), fstart, fend), fs);
    if (flat && fs >= 4096) vntr_createflat(slot, 64, 64, flat, name.c_str());
  };
  installFlat(setup.floorFlat, 22);
  installFlat(setup.ceilingFlat, 23);

  // Wall textures: the most common one-sided middle texture and two-sided upper/lower
  // texture whose height is a power of two (the column drawers tile by a mask).
  std::map<std::string, int> solid, opening;
  for (uint32_t i = 0; lines && sides && (i + 1) * 14 <= linesSize; ++i) {
    const uint8_t* l = lines + i * 14;
    const int right = S16(l + 10), left = S16(l + 12);
    if (right < 0 || (static_cast<uint64_t>(right) + 1) * 30 > sidesSize) continue;
    const uint8_t* side = sides + static_cast<size_t>(right) * 30;
    if (left < 0) {
      ++solid[SideTexture(side, 20)];
    } else {
      ++opening[SideTexture(side, 4)];
      ++opening[SideTexture(side, 12)];
    }
  }
  auto pick = [&](std::map<std::string, int> counts, int bitmapSlot, int textureSlot) {
    while (!counts.empty()) {
      const std::string name = MostCommon(counts);
      if (name.empty()) break;
      std::vector<uint8_t> px;
      int w, h;
      if (ComposeTexture(wad, name, px, w, h) && IsPowerOfTwo(h) &&
          InstallTexture(wad, name, bitmapSlot, textureSlot))
        return name;
      counts.erase(name);
    }
    return std::string();
  };
  setup.wallTexture = pick(solid, 5, 5);
  setup.openingTexture = pick(opening, 7, 7);
  if (!InstallTexture(wad, "SKY1", 255, 255)) InstallTexture(wad, "RSKY1", 255, 255);

  // A picture for things (actor type 3): the first sprite frame found.
  static const char* const sprites[] = {"BAR1A0", "COLUA0", "ELECA0", "CANDA0"};
  for (const char* s : sprites) {
    uint32_t ss;
    const uint8_t* lump = wad.Lump(wad.Find(s), ss);
    if (!lump || ss < 8) continue;
    const int w = S16(lump), h = S16(lump + 2);
    if (w <= 0 || h <= 0 || w > 256 || h > 256) continue;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h, 0);
    DrawPicture(lump, ss, px, w, h, 0, 0);
    vntr_addbitmap(10, w, h, w, 1, px.data(), s);
    vntr_createtexture(10, w, h, s);
    vntr_addpatch(10, 10, 0, 0);
    vntr_addtypeinfo(3, 1, 1, "THING");
    vntr_addtypedata(3, 0, 0, 10, 0);
    break;
  }
  vntr_fixupactors();

  // The viewer stands on player 1's start.
  for (uint32_t i = 0; things && (i + 1) * 10 <= thingsSize; ++i) {
    const uint8_t* t = things + i * 10;
    if (S16(t + 6) != 1) continue;
    setup.startX = S16(t);
    setup.startY = -S16(t + 2);
    setup.startAngle = vntr_fixangle(-S16(t + 4) * 1024 / 360);
    break;
  }
  if (vntr_getactor(0) && vntr_getactor(0)->inUse)
    vntr_updateactorinfo(0, setup.startX, setup.startY, 0, setup.startAngle, 0, 0);
  return true;
}

namespace {
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void FlushNothing(png_structp) {}
}  // namespace

bool WritePng(const char* path, int width, int height, const uint8_t* frame, const uint8_t* palette6,
              std::string* error) {
  // The picture is made in memory and saved whole: a full disk or a kill leaves a picture that
  // was there before as it was.
  std::string encoded;
  // Made before the jump point: a jump back from the library skips no destructor.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (error) *error = "cannot encode the picture";
    return false;
  }
  png_set_write_fn(png, &encoded, AppendPngBytes, FlushNothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t c = frame[static_cast<size_t>(y) * width + x];
      for (int k = 0; k < 3; ++k) {
        const uint8_t v = palette6[c * 3 + k] & 63;
        row[x * 3 + k] = static_cast<uint8_t>((v << 2) | (v >> 4));
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return TrySaveFileWhole(path, encoded, error, TSaveName::System);
}

}  // namespace vantorview
