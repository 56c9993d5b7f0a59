// World model: vertices, sectors with their line lists, actors and actor types, the exports
// that build and query them, the geometry helpers and the level validation.
#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vntr {

namespace {

// dest must hold 9 bytes: clearing them first keeps a name of 8 or more characters terminated, and
// a null name becomes an empty one.
void CopyName(char* dest, const char* name) {
  std::memset(dest, 0, 9);
  if (name) std::strncpy(dest, name, 8);
}

// The limit is the table's size, not vertexCount, because vntr_addvertex fills slots without
// raising that count.
bool ValidVertex(int v) { return v >= 0 && v < kMaxVertices; }

// Adds at the tail, so a sector's lines stay in the order they were added. lineCount counts
// records, so a line between two sectors adds 2.
void AppendLine(SectorRecord* s, LineRecord* l) {
  l->next = nullptr;
  if (s->lastLine)
    s->lastLine->next = l;
  else
    s->firstLine = l;
  s->lastLine = l;
  ++g->lineCount;
}

// Looks at direction 0 of the frame; a frame out of range falls back to frame 0. Entries from 1024
// up carry the mirror mark set by vntr_addtypedata, which is taken off: 1061 gives texture 37.
// Callers must expect null.
const TextureRecord* TypeTexture(int type, int frame) {
  if (type < 0 || type >= kMaxTypes) return nullptr;
  if (frame < 0 || frame >= 16) frame = 0;
  int n = g->types[type].bitmaps[frame][0];
  if (n >= 1024) n -= 1024;
  if (n < 0 || n >= kMaxTextures) return nullptr;
  return &g->textures[n];
}

// Deletes the sector and the line records it owns. Lines of other sectors that name this slot as
// their back are not touched; vntr_deletesector mends those before it calls this. The slot must be
// in range.
void FreeSectorRecord(int slot) {
  SectorRecord* s = g->sectors[slot];
  if (!s) return;
  for (LineRecord* l = s->firstLine; l;) {
    // The link has to be read before its record is deleted.
    LineRecord* next = l->next;
    delete l;
    l = next;
  }
  delete s;
  g->sectors[slot] = nullptr;
}

}  // namespace

void FreeLevelRecords() {
  for (int i = 0; i < kMaxActors; ++i) {
    // Sprite lines live in the engine's own table, one per actor slot, so the pointer is dropped
    // and nothing is deleted.
    g->actors[i].spriteLine = nullptr;
    g->actors[i].inUse = 0;
  }
  for (int i = 0; i < kMaxSectors; ++i) FreeSectorRecord(i);
}

void ResetLevel() {
  FreeLevelRecords();
  ForgetCacheKeys();
  for (auto& v : g->vertices) {
    v = VertexRecord{};
    // kFreeVertex in storedX is what vntr_insertvertex looks for, so without this mark it would
    // find no free slot after a reset.
    v.storedX = v.storedY = kFreeVertex;
  }
  g->vertexCount = g->sectorCount = g->actorCount = g->lineCount = 0;
  g->scrollerCount = 0;
  g->moverCount = 0;
}

// Recomputes what a line caches. Lines of kind 0 take their ends from the vertex table; others,
// such as the sprite lines of kind 2, keep the ends they hold. dx and dy run from vertex 2 to
// vertex 1, but ux and uy the other way: (0,0) to (3,4) gives dx -3, dy -4, length 5, ux 0.6 and
// uy 0.8.
void DeriveLine(LineRecord* l) {
  if (l->kind == 0 && ValidVertex(l->vertex1) && ValidVertex(l->vertex2)) {
    l->x1 = g->vertices[l->vertex1].x;
    l->y1 = g->vertices[l->vertex1].y;
    l->x2 = g->vertices[l->vertex2].x;
    l->y2 = g->vertices[l->vertex2].y;
  }
  l->dx = l->x1 - l->x2;
  l->dy = l->y1 - l->y2;
  float len = std::sqrt(l->dx * l->dx + l->dy * l->dy);
  // Keeps the divisions here and in SignedDistance from dividing by zero when both ends coincide.
  if (len == 0) len = 0.01f;
  l->length = len;
  l->ux = (l->x2 - l->x1) != 0 ? (l->x2 - l->x1) / len : 0.0f;
  l->uy = (l->y2 - l->y1) != 0 ? (l->y2 - l->y1) / len : 0.0f;
}

// Measures to the endless line through both ends, so callers that need the segment also want
// ProjectsOnto. The length must be up to date from DeriveLine. For (0,0) to (10,0) and the point
// (5,3) the result is 10 * 3 / 10 = 3.
float SignedDistance(const LineRecord* l, float px, float py) {
  // Cross product of the direction vertex 1 -> vertex 2 with p - vertex 1, over the length:
  // positive on the left, the sector's side.
  return ((l->x2 - l->x1) * (py - l->y1) - (l->y2 - l->y1) * (px - l->x1)) / l->length;
}

bool ProjectsOnto(const LineRecord* l, float px, float py) {
  float den = l->dx * l->dx + l->dy * l->dy;
  if (den == 0) return false;
  // t is the foot of the perpendicular as a fraction of the way from vertex 1 to vertex 2. For
  // (0,0) to (10,0) and px = 5 it is (-5 * -10) / 100 = 0.5. Both ends count as on the line.
  float t = ((l->x1 - px) * l->dx + (l->y1 - py) * l->dy) / den;
  return t >= 0 && t <= 1;
}

// Even-odd test: counts the lines crossed by a ray from the point towards larger x; an odd count
// means inside. In a square from 0 to 10, the point (5,5) crosses just the right edge. The order
// and direction of the lines do not matter, but the outline must be closed.
bool PointInSector(const SectorRecord* s, float px, float py) {
  int crossings = 0;
  for (const LineRecord* l = s->firstLine; l; l = l->next) {
    float ax = l->x1 - px, ay = l->y1 - py, bx = l->x2 - px, by = l->y2 - py;
    if (!(ax >= 0 || bx >= 0)) continue;
    // This test and the next skip lines whose ends both lie beyond one of the two diagonals
    // through the point; such a line cannot reach the ray, so the division below is saved.
    if (!(ay <= ax || by <= bx)) continue;
    if (!(-ax <= ay || -bx <= by)) continue;
    // An end exactly at the point's height counts as above, so an outline that passes through the
    // ray at a shared vertex is counted once, not twice. It also rules out by == ay, which would
    // divide by zero.
    if ((ay < 0 && by >= 0) || (by < 0 && ay >= 0)) {
      float cx = ax - (bx - ax) * ay / (by - ay);
      // A point on the line itself counts as a crossing. In the square from 0 to 10, (10,5) is
      // therefore inside (one crossing) and (0,5) outside (two), so sectors side by side do not
      // both claim their shared edge.
      if (cx >= 0) ++crossings;
    }
  }
  return (crossings & 1) != 0;
}

int AppendVertex(float x, float y) {
  if (g->vertexCount >= kMaxVertices) return -1;
  int slot = g->vertexCount++;
  vntr_addvertex(slot, x, y);
  return slot;
}

SectorRecord* CreateSector(int slot, int floorFlat, int ceilingFlat, float floorH, float ceilH,
                           float floorOffset, int flags, int csu, int csv, int fsu, int fsv,
                           int light, int reservedA, int initialFloorFlat, int cou, int cov,
                           int fou, int fov, int reservedC) {
  if (slot < 0 || slot >= kMaxSectors) return nullptr;
  // A record already in the slot is replaced; its lines go with it.
  FreeSectorRecord(slot);
  auto* s = new SectorRecord{};
  s->index = slot;
  s->floorFlat = floorFlat;
  s->ceilingFlat = ceilingFlat;
  // A negative initialFloorFlat means the same as floorFlat.
  s->initialFloorFlat = initialFloorFlat < 0 ? floorFlat : initialFloorFlat;
  s->floorHeight = floorH;
  s->ceilingHeight = ceilH;
  s->reservedA = reservedA;
  s->floorOffset = floorOffset;
  s->flags = flags;
  s->ceilingScrollU = csu;
  s->ceilingScrollV = csv;
  s->floorScrollU = fsu;
  s->floorScrollV = fsv;
  s->ceilingOffsetU = cou;
  s->ceilingOffsetV = cov;
  s->floorOffsetU = fou;
  s->floorOffsetV = fov;
  s->light = light;
  s->reservedC = reservedC;
  g->sectors[slot] = s;
  // sectorCount is the highest slot used plus one, not a number of sectors: slot 5 in an empty
  // level makes it 6 while slots 0 to 4 stay null. Loops up to it must therefore test for null.
  if (slot + 1 > g->sectorCount) g->sectorCount = slot + 1;
  // When the scroller list is full the sector is still created with its scroll values; it is just
  // not listed.
  if ((csu || csv || fsu || fsv) && g->scrollerCount < kMaxScrollers)
    g->scrollers[g->scrollerCount++] = slot;
  return s;
}

// Adds the line to the front sector and, where a different back sector exists, a second record to
// that one. Both sectors must be created first: a missing front gives null, a missing back leaves
// a single record. The front record is returned.
LineRecord* AddTwoSidedLine(int v1, int v2, unsigned flags, int texture, int front, int back,
                            unsigned special, int a, int b, int c, int d, int alt, int upper,
                            int lower) {
  if (front < 0 || front >= kMaxSectors || !g->sectors[front]) return nullptr;
  if (!ValidVertex(v1) || !ValidVertex(v2)) return nullptr;
  // Both records of a line share this id.
  int id = g->nextLineId++;
  // 0 stands for "same as the middle texture" in these two arguments.
  if (upper == 0) upper = texture;
  if (lower == 0) lower = texture;
  auto make = [&](int va, int vb, unsigned fl, int fr, int bk) {
    auto* l = new LineRecord{};
    l->vertex1 = va;
    l->vertex2 = vb;
    l->flags = fl | ((fl & 0x001) ? 0x200u : 0u);
    l->middleTexture = texture;
    l->frontSector = fr;
    l->backSector = bk;
    l->id = id;
    l->special = special;
    l->specialA = a;
    l->specialB = b;
    l->specialC = c;
    l->specialD = d;
    l->alternateTexture = alt;
    l->upperTexture = upper;
    l->lowerTexture = lower;
    l->kind = 0;
    // The list of the sector takes ownership; FreeSectorRecord deletes the record later.
    AppendLine(g->sectors[fr], l);
    DeriveLine(l);
    return l;
  };
  LineRecord* l = make(v1, v2, flags, front, back);
  // The opposite record swaps the vertices, so that the back sector lies on its left as
  // SignedDistance expects, and 0x8000 marks it as the second of the two.
  if (back != front && back >= 0 && back < kMaxSectors && g->sectors[back])
    make(v2, v1, flags | 0x8000u, back, front);
  return l;
}

// Derives sector, top and eye from x, y and height, so these must be set first. A point outside
// the sectors falls back to sector 0; if that slot is empty, top keeps its old value. With a floor
// at 16, no offset and a height of 56, top is 72 and eye 72 - 28 = 44.
void PlaceActor(ActorRecord* a) {
  int s = vntr_findsector(a->x, a->y);
  if (s < 0) s = 0;
  a->sector = s;
  if (const SectorRecord* sec = g->sectors[s])
    a->top = sec->floorOffset + sec->floorHeight + a->height;
  a->eye = a->top - a->height * 0.5f;
}

// Takes the next slot at actorCount and returns null when the table is full. Unlike vntr_addactor,
// which refuses a type out of range, it falls back to type 0.
ActorRecord* AddActorFromRecord(int angle, int type, float x, float y, unsigned flags, int hw4,
                                int hw5) {
  int slot = g->actorCount;
  if (slot >= kMaxActors) return nullptr;
  ActorRecord* a = &g->actors[slot];
  *a = ActorRecord{};
  a->angle = WrapAngle(angle);
  a->type = (type >= 0 && type < kMaxTypes) ? type : 0;
  a->x = x;
  a->y = y;
  a->flags = flags;
  a->hostWord4 = hw4;
  a->hostWord5 = hw5;
  a->inUse = 1;
  a->number = slot;
  a->frames = g->types[a->type].frames;
  g->spriteLines[slot] = LineRecord{};
  g->spriteLines[slot].kind = 2;
  a->spriteLine = &g->spriteLines[slot];
  if (const TextureRecord* t = TypeTexture(a->type, 0)) {
    // The halving is done in integers: a width of 41 gives a radius of 20.
    a->radius = static_cast<float>(t->width / 2);
    a->height = static_cast<float>(t->height);
  }
  // Has to come before PlaceActor, which builds top and eye from the height.
  if (a->type == 10) a->height = 64.0f;
  PlaceActor(a);
  ++g->actorCount;
  return a;
}

// Logs what is odd in a level and repairs one thing: back sectors that cannot be used. The first
// pass marks usable sectors and gathers the lines' vertex pairs, the second reports vertices in
// the same place, and the third needs the finished marks to check and mend each line.
void ValidateLevel() {
  Log("Checking Sectors...\n");
  std::vector<uint8_t> good(kMaxSectors, 0);
  std::vector<std::pair<int, int>> scratch;
  scratch.reserve(1024);
  for (int i = 0; i < g->sectorCount; ++i) {
    const SectorRecord* s = g->sectors[i];
    if (!s) {
      Log("Sector %d is NULL!\n", i);
      continue;
    }
    if (!s->firstLine) {
      Log("Sector %d has no lines!\n", i);
      continue;
    }
    good[i] = 1;
    for (const LineRecord* l = s->firstLine; l; l = l->next)
      if (scratch.size() < 16384) scratch.emplace_back(l->vertex1, l->vertex2);
  }
  // Duplicate vertices: sort a copy by position so that equal positions sit together, then
  // log every ordered pair, as a plain double loop would, up to kMaxDuplicateLines lines: a
  // level of thousands of vertices in one place would otherwise write millions of lines.
  {
    constexpr std::size_t kMaxDuplicateLines = 1000;
    std::size_t logged = 0, pairs = 0;
    std::vector<int> order(g->vertexCount);
    for (int i = 0; i < g->vertexCount; ++i) order[i] = i;
    // The index as last key makes the order of equal positions, and so the log, the same on each
    // run; std::sort alone does not promise that.
    std::sort(order.begin(), order.end(), [](int a, int b) {
      const auto &va = g->vertices[a], &vb = g->vertices[b];
      return va.x != vb.x ? va.x < vb.x : (va.y != vb.y ? va.y < vb.y : a < b);
    });
    for (size_t i = 0; i < order.size();) {
      size_t j = i + 1;
      while (j < order.size() && g->vertices[order[j]].x == g->vertices[order[i]].x &&
             g->vertices[order[j]].y == g->vertices[order[i]].y)
        ++j;
      for (size_t p = i; p < j && logged < kMaxDuplicateLines; ++p)
        for (size_t q = i; q < j && logged < kMaxDuplicateLines; ++q)
          if (p != q) {
            Log("Vertex %d is a duplicate of vertex %d!\n", order[p], order[q]);
            ++logged;
          }
      // Counts the whole group even when logging has stopped: 3 vertices in one place are 3 * 2 =
      // 6 ordered pairs. The difference from logged is what the closing message reports.
      pairs += (j - i) * (j - i - 1);
      i = j;
    }
    if (pairs > logged) Log("%zu more pairs of duplicate vertices not listed\n", pairs - logged);
  }
  std::vector<std::pair<int, int>> sorted = scratch;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < g->sectorCount; ++i) {
    if (!good[i]) continue;
    for (LineRecord* l = g->sectors[i]->firstLine; l; l = l->next) {
      int back = l->backSector;
      // A back sector without lines is not good either, so lines that lead into it become
      // one-sided: their own sector on both sides and the flags set to 0x201, as vntr_addline
      // makes them.
      if (back < 0 || back >= kMaxSectors || !good[back]) {
        Log("line %d in sector %d points at badsector %d!\n", l->id, i, back);
        l->backSector = l->frontSector;
        l->flags = 0x201;
      }
      // The pairs are ordered, so the swapped opposite record of a two-sided line is no duplicate.
      // Each record finds itself once; more than one match means another line with the same ends
      // in the same direction.
      auto range = std::equal_range(sorted.begin(), sorted.end(),
                                    std::make_pair(l->vertex1, l->vertex2));
      if (range.second - range.first > 1)
        Log("line %d in sector %d has duplicate Vertexes!\n", l->id, i);
    }
  }
}

}  // namespace vntr

using namespace vntr;

extern "C" {

int vntr_initlevel(void) {
  if (!g) return 0;
  ResetLevel();
  return 0;
}

// Overwrites the slot without a word if it is in use. Lines hold copies of their ends, so after
// moving a vertex call vntr_fixline or vntr_fixuplines. The result is 0 in any case and does not
// tell success.
int vntr_addvertex(int slot, float x, float y) {
  if (!g || slot < 0 || slot >= kMaxVertices) return 0;
  VertexRecord& v = g->vertices[slot];
  v.x = v.storedX = x;
  v.y = v.storedY = y;
  return 0;
}

// Takes the first slot marked free, searching from 0, and returns -1 when there is none.
int vntr_insertvertex(float x, float y) {
  if (!g) return -1;
  for (int i = 0; i < kMaxVertices; ++i)
    if (g->vertices[i].storedX == kFreeVertex) {
      vntr_addvertex(i, x, y);
      return i;
    }
  return -1;
}

VertexRecord* vntr_getvertex(int slot) {
  if (!g || slot < 0 || slot >= kMaxVertices) return nullptr;
  return &g->vertices[slot];
}

SectorRecord* vntr_addsector(int slot, int floorFlat, int ceilingFlat, float floorHeight,
                             float ceilingHeight) {
  if (!g) return nullptr;
  return CreateSector(slot, floorFlat, ceilingFlat, floorHeight, ceilingHeight, 0, 0, 0, 0, 0, 0,
                      2, 0, floorFlat, 0, 0, 0, 0, 0);
}

SectorRecord* vntr_getsector(int slot) {
  if (!g || slot < 0 || slot >= kMaxSectors) return nullptr;
  return g->sectors[slot];
}

// Neighbours must be closed off before the sector is freed, as its lines are needed to find their
// opposite records.
void vntr_deletesector(int slot) {
  if (!g || slot < 0 || slot >= kMaxSectors || !g->sectors[slot]) return;
  SectorRecord* s = g->sectors[slot];
  for (LineRecord* l = s->firstLine; l; l = l->next) {
    int back = l->backSector;
    if (back == l->frontSector || back < 0 || back >= kMaxSectors || !g->sectors[back]) continue;
    for (LineRecord* m = g->sectors[back]->firstLine; m; m = m->next)
      if (m->vertex1 == l->vertex2 && m->vertex2 == l->vertex1) {
        m->flags |= 0x201;
        m->backSector = m->frontSector;
      }
  }
  FreeSectorRecord(slot);
}

// Makes the slot the front of its lines and turns those whose back sector does not exist into
// one-sided ones. Unlike ValidateLevel, it accepts a back sector that has no lines.
void vntr_fixupsector(int slot) {
  if (!g || slot < 0 || slot >= kMaxSectors || !g->sectors[slot]) return;
  for (LineRecord* l = g->sectors[slot]->firstLine; l; l = l->next) {
    l->frontSector = slot;
    int back = l->backSector;
    if (back < 0 || back >= kMaxSectors || !g->sectors[back]) {
      l->backSector = slot;
      l->flags = 0x201;
    }
  }
}

LineRecord* vntr_addline(int sector, int vertex1, int vertex2, int texture) {
  if (!g || sector < 0 || sector >= kMaxSectors || !g->sectors[sector]) return nullptr;
  if (!ValidVertex(vertex1) || !ValidVertex(vertex2)) return nullptr;
  auto* l = new LineRecord{};
  l->vertex1 = vertex1;
  l->vertex2 = vertex2;
  l->flags = 0x201;
  // The same sector on both sides marks a one-sided line; the code that handles opposite records
  // skips it by that equality.
  l->frontSector = l->backSector = sector;
  l->middleTexture = l->alternateTexture = l->upperTexture = l->lowerTexture = texture;
  l->id = g->nextLineId++;
  AppendLine(g->sectors[sector], l);
  DeriveLine(l);
  return l;
}

void vntr_fixline(LineRecord* line) {
  if (g && line) DeriveLine(line);
}

void vntr_fixuplines(void) {
  if (!g) return;
  for (int i = 0; i < g->sectorCount; ++i)
    if (g->sectors[i])
      for (LineRecord* l = g->sectors[i]->firstLine; l; l = l->next) DeriveLine(l);
}

// Searches from the highest slot down, so where outlines overlap the sector with the higher number
// wins. Sectors without lines are passed over, and -1 means that the point is in none.
int vntr_findsector(float x, float y) {
  if (!g) return -1;
  for (int i = g->sectorCount - 1; i >= 0; --i) {
    const SectorRecord* s = g->sectors[i];
    if (s && s->firstLine && PointInSector(s, x, y)) return i;
  }
  return -1;
}

ActorRecord* vntr_addactor(int slot, int type, float x, float y, float top, int sector) {
  if (!g || slot < 0 || slot >= kMaxActors || type < 0 || type >= kMaxTypes) return nullptr;
  ActorRecord* a = &g->actors[slot];
  g->spriteLines[slot] = LineRecord{};
  g->spriteLines[slot].kind = 2;
  a->spriteLine = &g->spriteLines[slot];
  int first = g->types[type].bitmaps[0][0];
  Log("Using bitmap %d for actor type %d\n", first, type);
  a->x = x;
  a->y = y;
  a->hostWord1 = 1.0f;
  a->hostWord2 = a->hostWord3 = a->hostWord4 = a->hostWord5 = 1;
  a->inUse = 1;
  a->angle = a->frame = 0;
  a->flags = 0;
  a->verticalSpeed = 0;
  a->type = type;
  const TextureRecord* t = TypeTexture(type, 0);
  // Without a texture the actor has no size, and its eye then lies at its top.
  int tw = t ? t->width : 0, th = t ? t->height : 0;
  a->radius = static_cast<float>(tw / 2);
  a->frames = g->types[type].frames;
  a->height = static_cast<float>(th);
  a->number = slot;
  Log("Actor physht = %f. Bitmap w,h: (%d,%d)", a->height, th, tw);
  // A negative sector asks for placement by position; otherwise the caller's sector and top are
  // taken as they are, without a check against the outlines.
  if (sector < 0) {
    PlaceActor(a);
  } else {
    a->top = top;
    a->sector = sector;
    a->eye = top - a->height * 0.5f;
  }
  ++g->actorCount;
  return a;
}

ActorRecord* vntr_getactor(int slot) {
  if (!g || slot < 0 || slot >= kMaxActors) return nullptr;
  return &g->actors[slot];
}

// Sizes the actor by its current frame and places it again; needed after its type, frame or
// position, or the floor below, has changed. Slots not in use give null, which lets
// vntr_fixupactors run over the whole table.
SectorRecord* vntr_fixactor(ActorRecord* a) {
  if (!g || !a || !a->inUse) return nullptr;
  if (const TextureRecord* t = TypeTexture(a->type, a->frame)) {
    a->radius = static_cast<float>(t->width / 2);
    a->height = static_cast<float>(t->height);
  }
  PlaceActor(a);
  return g->sectors[a->sector];
}

void vntr_fixupactors(void) {
  if (!g) return;
  for (auto& a : g->actors) vntr_fixactor(&a);
}

SectorRecord* vntr_updateactorinfo(int slot, float x, float y, float top, int angle, int sector,
                                   int frame) {
  if (!g || slot < 0 || slot >= kMaxActors) return nullptr;
  ActorRecord* a = &g->actors[slot];
  a->x = x;
  a->y = y;
  a->top = top;
  a->angle = angle;
  a->sector = sector;
  a->frame = frame;
  PlaceActor(a);
  return g->sectors[a->sector];
}

// Moves the actor without touching top or eye; the unnamed height is ignored. Unlike PlaceActor
// there is no fallback to sector 0: outside the sectors, -1 is both stored and returned.
int vntr_positionactor(int slot, float x, float y, float, int angle) {
  if (!g || slot < 0 || slot >= kMaxActors) return -1;
  ActorRecord* a = &g->actors[slot];
  a->x = x;
  a->y = y;
  a->angle = angle;
  a->sector = vntr_findsector(x, y);
  return a->sector;
}

int vntr_povactor(int slot) {
  if (g && slot >= 0 && slot < kMaxActors) g->viewer = slot;
  return 0;
}

int vntr_addtypeinfo(int type, int frames, int directions, const char* name) {
  if (!g || type < 0 || type >= kMaxTypes) return 0;
  g->types[type].frames = frames;
  g->types[type].directions = directions;
  CopyName(g->typeNames[type], name);
  return 1;
}

int vntr_addtypedata(int type, int frame, int direction, int bitmap, int mirror) {
  if (!g || type < 0 || type >= kMaxTypes || frame < 0 || frame >= 16 || direction < 0 ||
      direction >= 36)
    return 0;
  // Mirroring is folded into the number: bitmap 37 mirrored is stored as 1061. vntr_gettypedata
  // hands this back as stored, so its callers have to take the 1024 off themselves.
  g->types[type].bitmaps[frame][direction] = mirror ? bitmap + 1024 : bitmap;
  return 1;
}

int vntr_gettypedata(int type, int frame, int direction) {
  if (!g || type < 0 || type >= kMaxTypes || frame < 0 || frame >= 16 || direction < 0 ||
      direction >= 36)
    return 0;
  return g->types[type].bitmaps[frame][direction];
}

int vntr_gettypedirs(int type) {
  if (!g || type < 0 || type >= kMaxTypes) return 0;
  return g->types[type].directions;
}

int vntr_gettypeframes(int type) {
  if (!g || type < 0 || type >= kMaxTypes) return 0;
  return g->types[type].frames;
}

// Points into the engine's table, so the text changes when vntr_addtypeinfo renames the type.
const char* vntr_gettypename(int type) {
  if (!g || type < 0 || type >= kMaxTypes) return nullptr;
  return g->typeNames[type];
}

}  // extern "C"
