// The engine's saved-level file and the image lists "meta.bin" and "flats.asc".
//
// Every count, slot number and size read from these files is checked against the engine's
// tables and the file's length before it is used; a saved level is read and checked whole
// before the current level is replaced.
#include "Engine.h"
#include "InputFile.h"
#include "Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vntr {

namespace {

// The bytes are joined as unsigned values, so that shifting into the top bit is well defined, and
// then converted: FF FF FF FF gives -1.
int32_t Le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// False covers a file that cannot be opened, one over 256 MiB and a short read. An empty file
// succeeds, so callers check the length themselves.
bool ReadAll(const char* path, std::vector<uint8_t>& data) {
  std::FILE* f = OpenInputFile(path);
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  bool ok = size >= 0 && size <= (256L << 20);
  if (ok) {
    data.resize(static_cast<size_t>(size));
    ok = size == 0 || std::fread(data.data(), 1, data.size(), f) == data.size();
  }
  std::fclose(f);
  return ok;
}

// These are the fields kept from a 92-byte sector record; the bytes between them are ignored.
struct SectorIn {
  int slot, floorFlat, ceilingFlat, floorH, ceilH, floorOffset, flags, scroll[4], light;
};
// The fields kept from a 128-byte line record. Vertices and sectors are checked while parsing;
// texture numbers are not, and are range-checked when they are counted.
struct LineIn {
  int v1, v2, front, back, middle, flags, special, a, b, c, d, alt, upper, lower;
};
// The fields kept from a 132-byte actor record. hw4 and hw5 are passed on as read.
struct ActorIn {
  int flags, x, y, angle, type, hw4, hw5;
};

// Used during parsing, before ResetLevel, so a refused file leaves the current level in place.
int Refuse(const char* what) {
  Log("Saved level refused: %.200s\n", what);
  return -2;
}

}  // namespace

}  // namespace vntr

using namespace vntr;

extern "C" {

// Returns 1 when the level was replaced, 0 when the file is unreadable or ends early, and -2 when
// a value in it is refused. Parsing fills local lists and changes nothing in the engine; after
// ResetLevel there is no failing return, so new checks belong before it.
int vntr_loadlevel(const char* path) {
  if (!g || !path) return 0;
  Log("Opening File %.200s\n", path);
  std::vector<uint8_t> d;
  if (!ReadAll(path, d)) {
    Notice("Could Not Open Save Game File.", "Your game was not loaded.");
    return 0;
  }
  // Parse and check the whole file first.
  size_t pos = 16052;
  // The bytes before pos are not examined. Four counts and a 4-byte separator must follow, so the
  // shortest accepted file so far has 16,072 bytes.
  if (d.size() < pos + 20) {
    Log("Saved level %.200s is too short\n", path);
    return 0;
  }
  const int nVertices = Le32(&d[pos]), nSectors = Le32(&d[pos + 4]);
  const int nActors = Le32(&d[pos + 8]), nLines = Le32(&d[pos + 12]);
  pos += 20;  // the counts and the separator
  if (nVertices < 0 || nVertices > kMaxVertices) return Refuse("vertex count outside 0 to 4,096");
  if (nActors < 0 || nActors > kMaxActors) return Refuse("actor count outside 0 to 1,024");
  // There is no upper limit here. The length check before the line list bounds the count by the
  // file size, ahead of the allocation.
  if (nLines < 0) return Refuse("negative line count");
  (void)nSectors;  // the sector list is ended by "VERT", not counted
  std::vector<SectorIn> sectors;
  for (;;) {
    if (d.size() - pos < 4) return 0;  // short read: the file ends inside the sector list
    // Read as a slot number, "VERT" is far above 1,023, so no valid sector record can be mistaken
    // for the end mark.
    if (std::memcmp(&d[pos], "VERT", 4) == 0) break;
    if (d.size() - pos < 92) return 0;
    const uint8_t* r = &d[pos];
    SectorIn s{Le32(r), Le32(r + 4), Le32(r + 8), Le32(r + 12), Le32(r + 16), Le32(r + 28),
               Le32(r + 32), {Le32(r + 36), Le32(r + 40), Le32(r + 44), Le32(r + 48)}, Le32(r + 68)};
    if (s.slot < 0 || s.slot >= kMaxSectors) return Refuse("sector slot outside 0 to 1,023");
    // Slots may repeat, so the slot check alone would not bound the list.
    if (sectors.size() >= 65536) return Refuse("too many sector records");
    sectors.push_back(s);
    pos += 92;
  }
  pos += 4;
  // Dividing the bytes left, rather than multiplying the count, rules out overflow. The vertices
  // are only skipped here and are read from vertexPos during the build.
  if ((d.size() - pos) / 32 < static_cast<size_t>(nVertices)) return 0;
  const size_t vertexPos = pos;
  pos += static_cast<size_t>(nVertices) * 32;
  if (d.size() - pos < 4) return 0;
  // The four bytes between two lists are skipped without being compared.
  pos += 4;
  if ((d.size() - pos) / 128 < static_cast<size_t>(nLines)) return 0;
  std::vector<LineIn> lines(static_cast<size_t>(nLines));
  std::vector<uint8_t> present(kMaxSectors, 0);
  for (const auto& s : sectors) present[s.slot] = 1;
  // Stays -1 when there are no sectors, so any line is then refused for its front sector.
  int highest = -1;
  for (const auto& s : sectors) highest = s.slot > highest ? s.slot : highest;
  for (int i = 0; i < nLines; ++i, pos += 128) {
    const uint8_t* r = &d[pos];
    LineIn& l = lines[i];
    l = {Le32(r), Le32(r + 4), Le32(r + 24), Le32(r + 28), Le32(r + 32), Le32(r + 36),
         Le32(r + 52), Le32(r + 56), Le32(r + 60), Le32(r + 64), Le32(r + 68), Le32(r + 72),
         Le32(r + 76), Le32(r + 80)};
    if (l.v1 < 0 || l.v1 >= nVertices || l.v2 < 0 || l.v2 >= nVertices)
      return Refuse("line names a vertex outside the vertex list");
    // A front number may fall in a gap between the listed slots, since it is compared with the
    // highest one; empty slots are filled during the build.
    if (l.front < 0 || l.front > highest) return Refuse("line names a front sector that does not exist");
    if (l.back < 0 || l.back >= kMaxSectors) return Refuse("line names a back sector outside 0 to 1,023");
  }
  if (d.size() - pos < 4) return 0;
  pos += 4;
  if ((d.size() - pos) / 132 < static_cast<size_t>(nActors)) return 0;
  std::vector<ActorIn> actors(static_cast<size_t>(nActors));
  for (int i = 0; i < nActors; ++i, pos += 132) {
    const uint8_t* r = &d[pos];
    actors[i] = {Le32(r), Le32(r + 4), Le32(r + 8), Le32(r + 16), Le32(r + 20), Le32(r + 52),
                 Le32(r + 56)};
    // The type later indexes the engine's type table, so it is checked here.
    if (actors[i].type < 0 || actors[i].type >= kMaxTypes)
      return Refuse("actor type outside 0 to 31");
  }

  // Build.
  std::memset(g->flatLoads, 0, sizeof g->flatLoads);
  std::memset(g->textureLoads, 0, sizeof g->textureLoads);
  Log("Cleaning Sectors\n");
  ResetLevel();
  Log("gamedat.CurrVertexes\n");
  Log("gamedat.CurrSectors\n");
  Log("gamedat.CurrActors\n");
  Log("gamedat.CurrLines\n");
  // The sky flat passes unchanged. Any other number that is out of range or not marked present
  // becomes flat 1, so the flats have to be loaded before the level. The count goes to the flat
  // finally used.
  auto fixFlat = [](int flat) {
    if (flat != kSkyFlat && (flat < 0 || flat >= kMaxFlats || !g->flatPresent[flat])) flat = 1;
    if (flat >= 0 && flat < kMaxFlats) ++g->flatLoads[flat];
    return flat;
  };
  SectorIn last{};
  // Each record is taken by copy, so the corrections do not alter the parsed list.
  for (auto s : sectors) {
    s.floorFlat = fixFlat(s.floorFlat);
    s.ceilingFlat = fixFlat(s.ceilingFlat);
    // A floor above its ceiling goes 64 below it (taken in 64 bits: a ceiling near the
    // lowest int cannot wrap).
    if (s.floorH > s.ceilH) s.floorH = static_cast<int>(std::max<int64_t>(int64_t{s.ceilH} - 64, INT32_MIN));
    if (s.light > 31) s.light = 31;
    CreateSector(s.slot, s.floorFlat, s.ceilingFlat, static_cast<float>(s.floorH),
                 static_cast<float>(s.ceilH), static_cast<float>(s.floorOffset), s.flags,
                 s.scroll[0], s.scroll[1], s.scroll[2], s.scroll[3], s.light, 0, s.floorFlat, 0, 0,
                 0, 0, 0);
    // Saved after the corrections, so the gap filler can use its flats and heights as they are.
    last = s;
  }
  // Empty slots get a copy of the last record in the file, not of the nearest slot: with records
  // for slots 0, 3 and 1 in that order, slot 2 is made like slot 1. These copies do not add to the
  // flat counts.
  for (int i = 0; i < g->sectorCount; ++i)
    if (!g->sectors[i])
      CreateSector(i, last.floorFlat, last.ceilingFlat, static_cast<float>(last.floorH),
                   static_cast<float>(last.ceilH), static_cast<float>(last.floorOffset),
                   last.flags, last.scroll[0], last.scroll[1], last.scroll[2], last.scroll[3],
                   last.light, 0, last.floorFlat, 0, 0, 0, 0, 0);
  // Vertices keep their file order because lines refer to them by position. Two of the eight
  // numbers in a 32-byte record are used.
  for (int i = 0; i < nVertices; ++i) {
    const uint8_t* r = &d[vertexPos + static_cast<size_t>(i) * 32];
    AppendVertex(static_cast<float>(Le32(r)), static_cast<float>(Le32(r + 4)));
  }
  // Numbers outside the table, such as -1, are left out of the count but still reach the line.
  auto countTexture = [](int t) {
    if (t >= 0 && t < kMaxTextures) ++g->textureLoads[t];
  };
  for (const auto& l : lines) {
    countTexture(l.middle);
    countTexture(l.alt);
    countTexture(l.upper);
    countTexture(l.lower);
    AddTwoSidedLine(l.v1, l.v2, static_cast<unsigned>(l.flags), l.middle, l.front, l.back,
                    static_cast<unsigned>(l.special), l.a, l.b, l.c, l.d, l.alt, l.upper, l.lower);
  }
  for (const auto& a : actors)
    AddActorFromRecord(a.angle, a.type, static_cast<float>(a.x), static_cast<float>(a.y),
                       static_cast<unsigned>(a.flags), a.hw4, a.hw5);
  // Counts the bitmaps of each actor's type over 16 frames and 36 directions, in the same table as
  // the wall textures. Ten actors of one type therefore count its bitmaps ten times.
  for (int i = 0; i < g->actorCount; ++i) {
    const ActorTypeRecord& t = g->types[g->actors[i].type];
    for (int dir = 0; dir < 36; ++dir)
      for (int fr = 0; fr < 16; ++fr) {
        int n = t.bitmaps[fr][dir];
        // Numbers from 1,024 up are lowered by 1,024 first, so 1,029 counts as bitmap 5. A number
        // still outside 0 to 255 is logged and does not stop the load.
        if (n >= 1024) n -= 1024;
        if (n < 0 || n > 255)
          Log("Bmno on actor %d, Frame %d, dir %d = %d!!!\n", i, fr, dir, n);
        else
          ++g->textureLoads[n];
      }
  }
  Log("Resetting line angles\n");
  vntr_fixuplines();
  Log("Resetting Heights\n");
  // The viewer becomes type 0 after the counting, so the counts reflect the type stored in the
  // file, and before the actor fix-up, which sees the new type.
  g->actors[g->viewer].type = 0;
  vntr_fixupactors();
  ValidateLevel();
  for (int i = 0; i < kMaxFlats; ++i)
    if (g->flatLoads[i]) Log("Flat %3d loaded %3d times\n", i, g->flatLoads[i]);
  for (int i = 0; i < kMaxTextures; ++i)
    if (g->textureLoads[i]) Log("Texture %3d loaded %3d times\n", i, g->textureLoads[i]);
  return 1;
}

// The argument is ignored; both lists have fixed names in the current directory. A refused entry
// sets the result to -2 but loading goes on, so -2 can mean a partly loaded set. A missing list or
// image leaves the result as it was.
int vntr_autoload(const char*) {
  if (!g) return 0;
  int result = 0;
  std::vector<uint8_t> meta;
  if (ReadAll("meta.bin", meta)) {
    size_t pos = 0;
    if (meta.size() < 256 * 16) {
      Log("meta.bin refused: %zu bytes cannot hold its 256 names\n", meta.size());
      result = -2;
    } else {
      for (int i = 0; i < 256; ++i) {
        // The extra byte ends a name that fills all 16 characters.
        char name[17] = {};
        std::memcpy(name, &meta[static_cast<size_t>(i) * 16], 16);
        // A name of fewer than two characters marks an unused slot.
        if (std::strlen(name) < 2) continue;
        ImageBuffer* im = LoadImageFile(name);
        // The limit equals 512x512 pixels. An image that decoded but is larger sets -2, while one
        // that did not decode is just logged.
        if (im->loaded && static_cast<long>(im->width) * im->height <= 262144) {
          SetBitmapColumns(i, im->width, im->height, im->pixels, im->width, nullptr);
        } else {
          if (im->loaded) result = -2;
          Log("Unable to load bitmap %s\n", name);
        }
        FreeImage(im);
      }
      pos = 256 * 16;
      // The texture list is optional: a file that ends after the names is accepted.
      if (meta.size() - pos >= 4) {
        const int count = Le32(&meta[pos]);
        pos += 4;
        if (count < 0 || count > kMaxTextures) {
          Log("meta.bin refused: texture count %d outside 0 to 256\n", count);
          result = -2;
        } else {
          for (int t = 0; t < count; ++t) {
            if (meta.size() - pos < 8) {
              Log("meta.bin ends inside texture %d\n", t);
              result = -2;
              break;
            }
            const int w = Le16(&meta[pos]), h = Le16(&meta[pos + 2]);
            const int patches = Le16(&meta[pos + 4]), slot = Le16(&meta[pos + 6]);
            pos += 8;
            // The slot, the patch count and the length of the whole patch list are checked before
            // this texture is touched. Textures read earlier stay in place, and the rest of the
            // list is abandoned because the next record cannot be located.
            if (slot >= kMaxTextures || patches > kMaxPatches ||
                meta.size() - pos < static_cast<size_t>(patches) * 10) {
              Log("meta.bin refused at texture %d: slot %d, %d patches\n", t, slot, patches);
              result = -2;
              break;
            }
            // The list carries no texture names, so the slot keeps the one it has. It is passed as
            // a local copy, not as a pointer into the table being updated.
            char keep[9];
            std::memcpy(keep, g->textureNames[slot], 9);
            vntr_createtexture(slot, w, h, keep);
            for (int p = 0; p < patches; ++p, pos += 10) {
              // Of the 10 bytes, the first two are the position and bytes 4 and 5 the bitmap
              // number; the others are not used.
              const int col = meta[pos], row = meta[pos + 1], bitmap = Le16(&meta[pos + 4]);
              if (vntr_addpatch(slot, bitmap, col, row) != 0)
                Log("Texture %d: patch of bitmap %d not added\n", slot, bitmap);
              else  // patches from the list do not record their bitmap slot
                g->textures[slot].patches[g->textures[slot].patchCount - 1]->bitmap = 0;
            }
          }
        }
      }
      // Bitmap 20 is added to texture 1 at column 16, row 16, after the list so that creating
      // texture 1 from it comes first. This also runs when the texture list was refused.
      vntr_addpatch(1, 20, 16, 16);
    }
  }

  Log("Loading Flats\n");
  // The flags are cleared before the list is opened, so they stay cleared if it is missing, and a
  // level loaded then has its flats replaced by flat 1, the sky excepted.
  std::memset(g->flatPresent, 0, sizeof g->flatPresent);
  std::FILE* f = std::fopen("flats.asc", "r");
  if (!f) {
    Notice("Error!", "Bitmap file:", "flats.asc", "Was not found!");
    return result;
  }
  char line[132];
  while (std::fgets(line, sizeof line, f)) {
    const size_t len = std::strlen(line);
    if (len == sizeof line - 1 && line[len - 1] != '\n') {
      // A longer line is cut at 131 characters; the rest is skipped.
      int c;
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    int numbers[8];
    int numberCount = 0;
    const char* file = nullptr;
    char* save = nullptr;
    // Numbers are collected until the first token that does not start with a digit, which is the
    // file name. "5-8, wall.gif" gives 5, 8 and wall.gif. A name must therefore not begin with a
    // digit or contain a space, hyphen or comma.
    for (char* tok = strtok_r(line, " -,\r\n", &save); tok; tok = strtok_r(nullptr, " -,\r\n", &save)) {
      if (tok[0] >= '0' && tok[0] <= '9') {
        if (numberCount < 8) numbers[numberCount++] = std::atoi(tok);
        continue;
      }
      file = tok;
      break;
    }
    // Blank lines and lines lacking a number or a name are passed over.
    if (!file || numberCount == 0) continue;
    // The first number is the slot; further ones, such as the end of a range, have no effect.
    const int slot = numbers[0];
    if (slot < 0 || slot >= kMaxFlats) {
      Log("flats.asc: flat slot %d outside 0 to 63, %s skipped\n", slot, file);
      result = -2;
      continue;
    }
    ImageBuffer* im = LoadImageFile(file);
    const int n = im->width;
    // The width must be a power of two up to 64: 64 & 63 is 0 and passes, 48 & 47 is 32 and fails.
    // The height is handed on without a test here.
    if (im->loaded && n >= 1 && n <= 64 && (n & (n - 1)) == 0) {
      CopyFlatTile(slot, n, im->pixels, im->height, im->width);
    } else {
      if (im->loaded) result = -2;
      Log("Unable to load flat %s\n", file);
    }
    // Released on both paths, since LoadImageFile returns an object even for a file it could not
    // read.
    FreeImage(im);
  }
  std::fclose(f);
  return result;
}

}  // extern "C"
