// The one engine state: fixed-capacity tables created by vntr_init and freed by vntr_cleanup.
//
// Everything the exports share lives in one Engine object reached through vntr::g. Sector and
// line records, pixel buffers and the patch records are separate heap blocks reached through
// these tables; the per-frame path (view render, movement) uses only what is allocated here.
#ifndef ENGINE3D_SRC_ENGINE_H
#define ENGINE3D_SRC_ENGINE_H

#include <engine3d/Vantorlib.h>

#include <cstddef>
#include <cstdint>

namespace vntr {

constexpr int kMaxVertices = 4096;
constexpr int kMaxSectors = 1024;
constexpr int kMaxActors = 1024;
constexpr int kMaxTypes = 32;
constexpr int kMaxBitmaps = 256;
constexpr int kMaxTextures = 256;
constexpr int kMaxPatches = 64;
constexpr int kMaxFlats = 64;
constexpr int kCacheSlots = 32;
constexpr int kMaxRows = 2048;
constexpr int kMaxColumns = 4096;
constexpr int kMaxCrossings = 256;
constexpr int kMaxWallList = 4096;
constexpr int kMaxScrollers = 256;
constexpr int kMaxMasked = 65536;
// Opaque column runs one wall may queue: per column at most a floor sky, a ceiling sky, an
// upper and a lower (or middle) part.
constexpr int kMaxWallRuns = 4 * kMaxColumns;
constexpr int kDistances = 4096;
constexpr int kSkyTexture = 255;
constexpr int kSkyFlat = 255;
constexpr float kFreeVertex = -999999.0f;

struct ShadeTable {
  int fogRed, fogGreen, fogBlue;
  int fogDistance;
  uint8_t palette[768];
  uint8_t maps[32][256];
  uint8_t levels[kDistances];
};

struct TextureCacheSlot {
  int lastFrame;
  int size;
  int key;
  uint8_t* buffer;
};

struct ColumnClip {
  int bottom;  // rows from here downward are finished
  int top;     // rows above this are finished
  int mark;    // 0x40 when an alternate-shaded sector was seen in this column
  int reserved;
};

struct MaskedColumn {
  int count;
  uint32_t position;
  uint32_t step;
  const uint8_t* map;
  const uint8_t* texColumn;
  uint8_t* dest;
  uint32_t mask;  // texture row mask (all ones for sprites)
  int limit;      // texture height: rows at or past it are never read
};

// An opaque run of one column (a wall part or sky) waiting to be drawn with the rest of its
// wall, band by band of rows (see FlushWallRuns).
struct WallRun {
  const uint8_t* tex;  // texture column (sky column for sky runs)
  const uint8_t* map;  // colour map (unused for sky)
  uint8_t* dest;       // the pixel of row `row`
  uint32_t position;   // texture position of that pixel
  uint32_t step;       // texture step per pixel (sky: the sky's height)
  uint32_t mask;       // texture row mask
  int row;             // the first pixel's row
  int first, last;     // rows covered
  int kind;            // 1 downward, -1 upward from `row`, 0 sky
  int x;               // the column
};

// Work space of the strip drawer (WallStrips.cpp): 64 neighbouring columns of the frame held
// column by column (four blocks of 16, the unit the drawer turns into rows), which rows of
// them the runs cover, and one run's shaded texels.
constexpr int kStripLanes = 16;
constexpr int kStripBlocks = 4;
constexpr int kStripColumns = kStripLanes * kStripBlocks;
// Bytes from one column of the strip to the next: a multiple of 32 that is not a multiple of
// 4,096, so the 16 columns of one band of rows fall into different first-level cache sets.
constexpr int kStripPitch = kMaxRows + 64;
constexpr int kStripBands = kMaxRows / kStripLanes;
struct WallStrip {
  alignas(32) uint8_t pixels[kStripColumns * kStripPitch];
  // Per column, per band of 16 rows: the rows the runs cover (8 bands to spare, so the bands
  // can be read 8 at a time).
  uint16_t covered[kStripColumns][kStripBands + 8];
  uint8_t bandKind[kStripBands][kStripBlocks];  // 0 none, 1 all covered, 2 partly
  alignas(16) uint8_t shaded[kMaxRows + 64];
};

struct CrossingEntry {
  LineRecord* line;
  float stopX, stopY;
  float distance;
  int blocking;
  int hasStop;
};

struct SpanTracker {
  int prevFirst, prevLast;
};

struct ActorSectorPair {
  int slot, sector;
};

struct RainDrop {
  int x, y, speed, colour;
};

struct MoverRequest {
  unsigned special;
  int sector, height, speed, c, d;
};

struct Engine {
  // frame geometry
  int width = 0, height = 0, pitch = 0, bottomUp = 0;
  uint8_t* frame = nullptr;
  uint8_t* rows[kMaxRows] = {};
  int columnStep = 0;
  int horizon = 0;
  float horizonF = 0;
  int frameTick = 0;
  int frameCounter = 0;

  VntrLineCallback lineCallback = nullptr;
  VntrSectorCallback sectorCallback = nullptr;
  VntrActorCallback actorCallback = nullptr;

  uint8_t palette[768] = {};
  ShadeTable normal{};
  ShadeTable alternate{};
  uint8_t defaultImage[64 * 64] = {};

  // world
  VertexRecord vertices[kMaxVertices] = {};
  int vertexCount = 0;
  SectorRecord* sectors[kMaxSectors] = {};
  int sectorCount = 0;
  ActorRecord actors[kMaxActors] = {};
  LineRecord spriteLines[kMaxActors] = {};  // each actor's own sprite line
  int actorCount = 0;
  ActorTypeRecord types[kMaxTypes] = {};
  char typeNames[kMaxTypes][9] = {};
  int lineCount = 0;
  int nextLineId = 0;
  int viewer = 0;
  int scrollers[kMaxScrollers] = {};
  int scrollerCount = 0;
  MoverRequest movers[32] = {};
  int moverCount = 0;

  // pictures
  BitmapRecord bitmaps[kMaxBitmaps] = {};
  char bitmapNames[kMaxBitmaps][9] = {};
  TextureRecord textures[kMaxTextures] = {};
  char textureNames[kMaxTextures][9] = {};
  FlatRecord flats[kMaxFlats] = {};
  char flatNames[kMaxFlats][9] = {};
  uint8_t flatPresent[kMaxFlats] = {};
  uint8_t flatSize[kMaxFlats] = {};
  uint8_t* flatAtlas = nullptr;  // 256 x 1,024
  TextureCacheSlot cache[kCacheSlots] = {};
  int flatLoads[kMaxFlats] = {};
  int textureLoads[kMaxTextures] = {};

  // angle tables
  float sinT[1024] = {}, cosT[1024] = {}, tanT[1024] = {};
  int* atanT = nullptr;  // 65,536 entries

  // screen geometry and per-distance tables
  float fW = 0, fH = 0, fW1 = 0, fH1 = 0, fHalfW = 0, fHalfH = 0;
  int halfW = 0, halfH = 0;
  float colStep = 0, leftEdge = 0, projection = 1;
  float T1[kDistances + 1] = {};
  uint32_t T2[kDistances + 1] = {};
  uint32_t T3[kDistances] = {};
  ColumnClip clips[kMaxColumns] = {};
  int spanStart[kMaxRows] = {};

  // per-frame view state
  float viewX = 0, viewY = 0, eye = 0, cosA = 1, sinA = 0;
  int viewAngle = 0;
  float cosB = 1, sinB = 0;  // billboard direction
  const uint8_t* skyPixels = nullptr;
  int skyWidth = 0, skyHeight = 0;
  uint8_t vertexMark[kMaxVertices] = {};
  uint8_t sectorVisited[kMaxSectors] = {};
  LineRecord* wall[kMaxWallList] = {};
  int wallCount = 0, wallDraw = 0;
  MaskedColumn* masked = nullptr;  // kMaxMasked entries
  int maskedCount = 0;
  WallRun* wallRuns = nullptr;  // kMaxWallRuns entries
  WallStrip* strip = nullptr;
  // Tests compare the ways of drawing wall runs: wallStrips false draws them in place;
  // stripVectors caps the vector instructions of the strips (2: 32-byte registers, 1: 16-byte
  // byte shuffles, 0: none beyond the 16-byte registers every 64-bit processor has, magnified
  // runs drawn pixel by pixel), as on processors with less.
  bool wallStrips = true;
  int stripVectors = 2;
  int wallRunCount = 0;
  ActorSectorPair actorList[kMaxActors + 1] = {};  // sorted by sector, then sector -9,999
  int actorListCount = 0;
  int sectorFirstActor[kMaxSectors] = {};
  RainDrop rain[128] = {};
  bool rainMade = false;
  uint32_t randomState = 12345;

  // drawers' parameters
  int drawPitch = 0;
  uint32_t columnMask = 0, upColumnMask = 0;
  int32_t spanDirU = 0, spanDirV = 0;
  uint32_t viewerU = 0, viewerV = 0;
  uint32_t spanStepU = 0, spanStepV = 0, flatMask = 0;
  uint8_t* spanEnd = nullptr;
  SpanTracker floorTracker{-1, -1}, ceilingTracker{-1, -1};
  // the wall whose floor and ceiling the span drawer fills
  const SectorRecord* spanSector = nullptr;
  const ShadeTable* spanShade = nullptr;

  // movement
  CrossingEntry crossings[kMaxCrossings] = {};
  int crossingCount = 0;
  uint8_t stepVisited[kMaxSectors] = {};
  LineRecord outlines[kMaxActors + 1] = {};
  ActorRecord* mover = nullptr;
  float stepStartX = 0, stepStartY = 0, stepTargetX = 0, stepTargetY = 0;

  // automap
  int mapZoom = 0, mapSolid = 14, mapOther = 11, mapArrow = 15;
};

extern Engine* g;

// debug.out and the notice box
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Notice(const char* l1, const char* l2 = nullptr, const char* l3 = nullptr,
            const char* l4 = nullptr, const char* l5 = nullptr);

// world (World.cpp)
void ResetLevel();
void DeriveLine(LineRecord* line);
bool PointInSector(const SectorRecord* s, float px, float py);
float SignedDistance(const LineRecord* l, float px, float py);
bool ProjectsOnto(const LineRecord* l, float px, float py);
int AppendVertex(float x, float y);
SectorRecord* CreateSector(int slot, int floorFlat, int ceilingFlat, float floorH, float ceilH,
                           float floorOffset, int flags, int csu, int csv, int fsu, int fsv,
                           int light, int reservedA, int initialFloorFlat, int cou, int cov,
                           int fou, int fov, int reservedC);
LineRecord* AddTwoSidedLine(int v1, int v2, unsigned flags, int texture, int front, int back,
                            unsigned special, int a, int b, int c, int d, int alt, int upper,
                            int lower);
ActorRecord* AddActorFromRecord(int angle, int type, float x, float y, unsigned flags, int hw4,
                                int hw5);
void PlaceActor(ActorRecord* a);
void ValidateLevel();
void FreeLevelRecords();

// pictures (Pictures.cpp)
const uint8_t* TexturePixels(int slot, bool flipped);
int TextureWidth(int slot);
int TextureHeight(int slot);
void ForgetCacheKeys();
void FreePictures();
void SetBitmapColumns(int slot, int width, int height, const uint8_t* rowMajor, int stride,
                      const char* name);
void CopyFlatTile(int slot, int size, const uint8_t* pixels, int rowsAvailable, int stride);

// palette (Palette.cpp)
void BuildShadeTable(ShadeTable& t, const uint8_t* palette, int r, int gr, int b, int distance);
int ClosestColor(const uint8_t* palette, int r, int gr, int b);

// render (Render.cpp, Spans.cpp, Sprites.cpp, Automap.cpp)
void RebuildScreenTables();
void RenderView(int viewerSlot);
void SortActorsBySector();
void AddSpriteLines();
bool DrawSpriteLine(LineRecord* line);
void InsertWall(LineRecord* line, int depth);
void DrawAutomap();
void SpanTrack(SpanTracker& t, int x, int first, int last);
void DrawMaskedList();
void DrawColumn(const uint8_t* tex, uint32_t pos, int count, uint32_t step, uint8_t* dest,
                const uint8_t* map);
void DrawColumnUp(const uint8_t* tex, uint32_t pos, int count, uint32_t step, uint8_t* dest,
                  const uint8_t* map);
void DrawColumnMasked(const uint8_t* tex, uint32_t pos, int count, uint32_t step, uint8_t* dest,
                      const uint8_t* map);
// count pixels of a texture column, dp bytes apart, four at a time: pixel i is
// map[tex[((pos + i * step) >> 16) & mask]].
inline void DrawColumnRun(const uint8_t* tex, const uint8_t* map, uint32_t pos, uint32_t step,
                          uint32_t mask, uint8_t* dest, ptrdiff_t dp, int count) {
  for (; count >= 4; count -= 4) {
    dest[0] = map[tex[(pos >> 16) & mask]];
    dest[dp] = map[tex[((pos + step) >> 16) & mask]];
    dest[2 * dp] = map[tex[((pos + 2 * step) >> 16) & mask]];
    dest[3 * dp] = map[tex[((pos + 3 * step) >> 16) & mask]];
    pos += 4 * step;
    dest += 4 * dp;
  }
  for (; count > 0; --count) {
    *dest = map[tex[(pos >> 16) & mask]];
    pos += step;
    dest += dp;
  }
}
void QueueWallRun(const uint8_t* tex, uint32_t pos, int count, uint32_t step, uint8_t* dest,
                  const uint8_t* map, uint32_t mask, int row, int kind);
void FlushWallRuns();
bool DrawWallRunsByStrips(const WallRun* runs, int count);
void SpanSetup(uint32_t scale, uint8_t* end, uint32_t mask);
void SpanDraw(const uint8_t* tile, const uint8_t* map, uint8_t* dest, uint32_t u, uint32_t v);
uint32_t NextRandom();

inline int WrapAngle(int a) { return a & 1023; }

}  // namespace vntr

#endif
