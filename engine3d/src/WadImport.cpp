// Game level import: one level of a lump-directory level file ("IWAD"/"PWAD") becomes the
// engine's world. Only geometry is taken: vertices, sector heights, the sectors of the line
// sides and the thing positions.
//
// The whole level is read and checked against the file and the engine's tables before the
// current level is touched, so a damaged or oversized level is refused and nothing is lost.
#include "Engine.h"
#include "InputFile.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace vntr {

namespace {

// A lump that is missing and one that is present but empty both leave data empty and so count as
// zero records; found tells them apart and stops a second lump of the same name from replacing the
// first.
struct Lump {
  std::vector<uint8_t> data;
  bool found = false;
};

// File values are little-endian. The cast brings back the sign: the bytes FF FF give 65535 and
// then -1.
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The bytes are widened to unsigned before the shifts, because a top byte of 0x80 or more shifted
// by 24 would not fit a signed int.
int32_t S32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Names that the import does not read are listed too, so that they do not end the scan: SEGS,
// SSECTORS and NODES commonly stand between VERTEXES and SECTORS.
bool IsLevelLump(const char* name) {
  static const char* const names[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                      "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP",
                                      "BEHAVIOR", "SCRIPTS"};
  for (const char* n : names)
    if (std::strcmp(name, n) == 0) return true;
  return false;
}

// The result -2 means that a level file was recognised but its content was refused; -1 stands for
// bad arguments, a file that cannot be opened or is no level file, and a level that is not in it.
int Refuse(const char* path, const char* why) {
  std::printf("ERROR:%s in %s\n", why, path);
  Log("Import of %.120s refused: %.100s\n", path, why);
  return -2;
}

}  // namespace

}  // namespace vntr

using namespace vntr;

extern "C" int vntr_importwad(const char* path, const char* level) {
  if (!g || !path || !level) return -1;
  std::FILE* f = OpenInputFile(path);
  if (!f) {
    std::printf("ERROR:Could not open file %s.\n", path);
    Log("Could not open level file %.200s\n", path);
    return -1;
  }
  // Closes the file on each of the many early returns below, so none of them has to do it.
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  std::fseek(f, 0, SEEK_END);
  const long fileSize = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  uint8_t header[12];
  // A failed ftell gives -1, which this size test turns away as well.
  if (fileSize < 12 || std::fread(header, 1, 12, f) != 12) {
    std::printf("This is not a valid WAD file!\n");
    Log("%.200s is not a valid level file\n", path);
    return -1;
  }
  if (std::memcmp(header, "IWAD", 4) == 0)
    std::printf("Reading IWAD file.\n");
  else if (std::memcmp(header, "PWAD", 4) == 0)
    std::printf("Reading PWAD file.\n");
  else {
    std::printf("This is not a valid WAD file!\n");
    Log("%.200s is not a valid level file\n", path);
    return -1;
  }
  const int32_t entries = S32(header + 4), dirOffset = S32(header + 8);
  std::printf("This file contains %d directory entries.\n\n", entries);
  // The sum is formed in 64 bits: 0x10000000 entries of 16 bytes are 2^32 bytes, which would wrap
  // to 0 in 32 bits and pass. The check also bounds the allocation below by the file's size.
  if (entries < 0 || dirOffset < 12 ||
      static_cast<int64_t>(dirOffset) + static_cast<int64_t>(entries) * 16 > fileSize)
    return Refuse(path, "the directory lies outside the file");
  std::vector<uint8_t> dir(static_cast<size_t>(entries) * 16);
  std::fseek(f, dirOffset, SEEK_SET);
  if (!dir.empty() && std::fread(dir.data(), 1, dir.size(), f) != dir.size())
    return Refuse(path, "the directory could not be read");
  // A directory entry is 16 bytes: offset at 0, size at 4, name at 8. A name of full length has no
  // terminator in the file, hence the ninth byte.
  auto entryName = [&](int i, char out[9]) {
    std::memcpy(out, &dir[static_cast<size_t>(i) * 16 + 8], 8);
    out[8] = 0;
  };

  // The level marker: the whole name must match (at most 8 characters).
  char wanted[9] = {};
  // At most 8 characters are copied into 9 zeroed bytes, so wanted stays terminated, and a longer
  // level name is compared by its first 8 characters.
  std::strncpy(wanted, level, 8);
  int marker = -1;
  for (int i = 0; i < entries && marker < 0; ++i) {
    char name[9];
    entryName(i, name);
    if (strcasecmp(name, wanted) == 0) marker = i;
  }
  if (marker < 0) {
    std::printf("ERROR:Level %s Not found in Wad %s\n", level, path);
    Log("Level %.8s not found in %.200s\n", level, path);
    return -1;
  }

  enum { kThings, kLinedefs, kSidedefs, kVertexes, kSectors, kLumps };
  static const char* const lumpNames[kLumps] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                                "SECTORS"};
  static const char* const lumpFormats[kLumps] = {"THINGS   : %d\n", "LINEDEFS : %d\n",
                                                  "SIDEDEFS : %d\n", "VERTEXES : %d\n",
                                                  "SECTORS  : %d\n"};
  // Bytes per record, in the order of the enum; the divisions and index products further down
  // repeat these sizes as literals and must change with them.
  static const int recordSizes[kLumps] = {10, 14, 30, 4, 26};
  Lump lumps[kLumps];
  int found = 0;
  // The level's lumps follow its marker; the first entry that is not a level lump ends them,
  // so a level never takes lumps of the next one.
  for (int i = marker + 1; i < entries && found < kLumps; ++i) {
    char name[9];
    entryName(i, name);
    if (!IsLevelLump(name)) break;
    for (int k = 0; k < kLumps; ++k) {
      if (lumps[k].found || std::strcmp(name, lumpNames[k]) != 0) continue;
      const int32_t offset = S32(&dir[static_cast<size_t>(i) * 16]);
      const int32_t size = S32(&dir[static_cast<size_t>(i) * 16 + 4]);
      // Checked before the resize, and in 64 bits, so that a large offset plus a large size cannot
      // wrap into the valid range.
      if (offset < 0 || size < 0 || static_cast<int64_t>(offset) + size > fileSize)
        return Refuse(path, "a lump lies outside the file");
      // A trailing partial record is dropped: 45 bytes of THINGS give 45 / 10 = 4 records, and 40
      // bytes are read.
      const size_t whole = static_cast<size_t>(size / recordSizes[k]) * recordSizes[k];
      lumps[k].data.resize(whole);
      std::fseek(f, offset, SEEK_SET);
      if (whole && std::fread(lumps[k].data.data(), 1, whole, f) != whole)
        return Refuse(path, "a lump could not be read");
      lumps[k].found = true;
      ++found;
      std::printf(lumpFormats[k], static_cast<int>(whole / recordSizes[k]));
    }
  }
  std::printf("Allocated memory for arrays...\n");

  const auto& things = lumps[kThings].data;
  const auto& linedefs = lumps[kLinedefs].data;
  const auto& sidedefs = lumps[kSidedefs].data;
  const auto& vertexes = lumps[kVertexes].data;
  const auto& sectors = lumps[kSectors].data;
  const int nThings = static_cast<int>(things.size() / 10);
  const int nLines = static_cast<int>(linedefs.size() / 14);
  const int nSides = static_cast<int>(sidedefs.size() / 30);
  const int nVertices = static_cast<int>(vertexes.size() / 4);
  const int nSectors = static_cast<int>(sectors.size() / 26);

  // Everything is checked before the current level is replaced.
  char why[160];
  if (nVertices > kMaxVertices) {
    std::snprintf(why, sizeof why, "%d vertices exceed the engine's %d", nVertices, kMaxVertices);
    return Refuse(path, why);
  }
  if (nSectors > kMaxSectors) {
    std::snprintf(why, sizeof why, "%d sectors exceed the engine's %d", nSectors, kMaxSectors);
    return Refuse(path, why);
  }
  // The sector number is the last two bytes of a side's 30. The index is not checked here, so
  // callers must first know that the side exists.
  auto sideSector = [&](int side) { return static_cast<int>(S16(&sidedefs[static_cast<size_t>(side) * 30 + 28])); };
  for (int i = 0; i < nLines; ++i) {
    const uint8_t* r = &linedefs[static_cast<size_t>(i) * 14];
    // Vertex numbers are unsigned and reach 65535, while side numbers are signed: a left side
    // stored as FF FF reads as -1, meaning that there is none.
    const int v1 = U16(r), v2 = U16(r + 2), right = S16(r + 10), left = S16(r + 12);
    if (v1 >= nVertices || v2 >= nVertices) {
      std::snprintf(why, sizeof why, "line %d names a vertex that does not exist", i);
      return Refuse(path, why);
    }
    // A right side is required; any negative left side makes the line one-sided. This test has to
    // come before sideSector, which indexes the side data with these numbers.
    if (right < 0 || right >= nSides || left >= nSides) {
      std::snprintf(why, sizeof why, "line %d names a side that does not exist", i);
      return Refuse(path, why);
    }
    const int fs = sideSector(right), bs = left >= 0 ? sideSector(left) : fs;
    if (fs < 0 || fs >= nSectors || bs < 0 || bs >= nSectors) {
      std::snprintf(why, sizeof why, "a side of line %d names a sector that does not exist", i);
      return Refuse(path, why);
    }
  }

  // From here on the old level is gone. The build order matters: vertices and sectors must exist
  // before the lines that name them, and the lines before the actors, which are placed by
  // searching the sectors' outlines.
  ResetLevel();
  for (int i = 0; i < nVertices; ++i) {
    const uint8_t* r = &vertexes[static_cast<size_t>(i) * 4];
    // Negating y mirrors the map, which moves a line's right side to its left, where
    // SignedDistance is positive. A line from (0,0) to (0,64) has its right side at larger x;
    // stored as (0,0) to (0,-64), it has that side on its left. Appending after the reset also
    // keeps the file's vertex numbers as slots.
    AppendVertex(static_cast<float>(S16(r)), static_cast<float>(-S16(r + 2)));
  }
  for (int i = 0; i < nSectors; ++i) {
    const uint8_t* r = &sectors[static_cast<size_t>(i) * 26];
    CreateSector(i, 22, 23, static_cast<float>(S16(r)), static_cast<float>(S16(r + 2)), 0, 0, 0, 0,
                 0, 0, 2, 0, 22, 0, 0, 0, 0, 0);
  }
  for (int i = 0; i < nLines; ++i) {
    const uint8_t* r = &linedefs[static_cast<size_t>(i) * 14];
    const int v1 = U16(r), v2 = U16(r + 2), right = S16(r + 10), left = S16(r + 12);
    const int front = sideSector(right);
    // A one-sided line names its front sector as its back too, so AddTwoSidedLine makes no
    // opposite record, and the flag 0x0001 brings 0x200 with it there.
    if (left < 0)
      AddTwoSidedLine(v1, v2, 0x0001, 5, front, front, 0, 0, 0, 0, 0, 0, 0, 0);
    else
      AddTwoSidedLine(v1, v2, 0, 7, front, sideSector(left), 0, 0, 0, 0, 0, 0, 0, 0);
  }
  // Things beyond the actor table are left out in file order, and the import still succeeds.
  int placed = nThings < kMaxActors ? nThings : kMaxActors;
  if (nThings > kMaxActors) {
    std::printf("Only the first %d of %d things become actors.\n", kMaxActors, nThings);
    Log("Level %.8s: only the first %d of %d things become actors\n", level, kMaxActors, nThings);
  }
  for (int i = 0; i < placed; ++i) {
    const uint8_t* r = &things[static_cast<size_t>(i) * 10];
    // The first thing becomes an actor of type 0, the others type 3, whatever type the file gives
    // them. Their y is negated like that of the vertices, or they would land outside their rooms.
    AddActorFromRecord(0, i == 0 ? 0 : 3, static_cast<float>(S16(r)),
                       static_cast<float>(-S16(r + 2)), 0, 0, 0);
  }
  vntr_fixuplines();
  ValidateLevel();
  return 0;
}
