// Sprites: each actor's sprite line is set up every frame as a short segment facing the
// viewer and sorted into the wall list with the walls; drawing it queues masked columns that
// are drawn after all walls, back to front.
#include "Engine.h"

#include <algorithm>
#include <cmath>

namespace vntr {

namespace {

// Clamps before the cast, because converting an out-of-range float to int is undefined. The
// negated tests also catch NaN, which comes back as -1000000000.
inline int TruncToInt(float v) {
  if (!(v > -1.0e9f)) return -1000000000;
  if (!(v < 1.0e9f)) return 1000000000;
  return static_cast<int>(v);
}

}  // namespace

// Rebuilds actorList grouped by sector. sectorFirstActor[s] ends up as the index of the first
// entry for sector s, or -1 if it has none.
void SortActorsBySector() {
  Engine& e = *g;
  for (int i = 0; i < e.sectorCount && i < kMaxSectors; ++i) e.sectorFirstActor[i] = -1;
  int n = 0;
  for (int i = 0; i < kMaxActors; ++i)
    if (e.actors[i].inUse) {
      e.actorList[n].slot = i;
      e.actorList[n].sector = e.actors[i].sector;
      ++n;
    }
  // Sorted in place (no allocation); the order of actors of one sector is left open.
  std::sort(e.actorList, e.actorList + n,
            [](const ActorSectorPair& a, const ActorSectorPair& b) { return a.sector < b.sector; });
  // The end marker takes one entry past the last actor, so actorList needs room for kMaxActors +
  // 1.
  e.actorList[n].slot = -1;
  e.actorList[n].sector = -9999;
  e.actorListCount = n;
  // Walking backwards lets the lowest index of each sector be written last and win.
  for (int i = n - 1; i >= 0; --i) {
    const int s = e.actorList[i].sector;
    if (s >= 0 && s < e.sectorCount && s < kMaxSectors) e.sectorFirstActor[s] = i;
  }
}

void AddSpriteLines() {
  Engine& e = *g;
  const float W = e.fW;
  for (int slot = 1; slot < kMaxActors; ++slot) {
    ActorRecord& a = e.actors[slot];
    if (!a.inUse || (a.flags & 0x2000) || !a.spriteLine) continue;
    const float gx = a.x - e.viewX, gy = a.y - e.viewY;
    // Rotates the offset into view space: depth runs along the view direction, and lateral is
    // positive to the left.
    const float depth = e.sinA * gy + e.cosA * gx;
    if (depth < 0) continue;
    const float lateral = e.sinA * gx - e.cosA * gy;
    const float dist2 = lateral * lateral + depth * depth;
    if (dist2 < 256) continue;
    if (a.type < 0 || a.type >= kMaxTypes) continue;
    const ActorTypeRecord& t = e.types[a.type];
    const int frame = (a.frame >= 0 && a.frame < 16) ? a.frame : 0;
    int number;
    if (t.directions <= 1) {
      number = t.bitmaps[frame][0];
    } else {
      const int dirs = t.directions > 36 ? 36 : t.directions;
      const int step = 1024 / dirs;
      const int view = vntr_getangle(gx, gy);
      // Adding half a step rounds to the nearest view, and the double modulo keeps negative angles
      // in 0..1023. With 8 directions the step is 128: a difference of -70 gives -6, wraps to 1018
      // and picks view 7.
      int dir = (((view - a.angle + step / 2) % 1024 + 1024) % 1024) / step;
      // Needed when 1024 is not a multiple of dirs: with 36 the step is 28, and 1023 / 28 gives
      // 36.
      if (dir >= dirs) dir = dirs - 1;
      number = t.bitmaps[frame][dir];
    }
    const int tex = number >= 1024 ? number - 1024 : number;
    if (tex < 0 || tex >= kMaxTextures) continue;
    const int w = TextureWidth(tex);
    if (w <= 0) continue;
    const float left = lateral + w / 2, right = lateral - w / 2;
    // The view spans lateral -depth to depth. This rejects a sprite wholly past the left edge, the
    // next test one wholly past the right.
    if (!(left <= depth || right <= depth)) continue;
    if (!(-depth <= left || -depth <= right)) continue;
    const float q = depth * e.projection;
    int first = 0;
    if (-depth < left && left < depth && q != 0) {
      first = TruncToInt(e.fHalfW - W * left / q);
      if (first > e.width) continue;
      if (first < 0) first = 0;
    }
    int last = e.width;
    if (-depth < right && right < depth && q != 0) {
      last = TruncToInt(e.fHalfW - W * right / q);
      if (last < 0) continue;
      if (last > e.width) last = e.width;
    }
    LineRecord* l = a.spriteLine;
    l->id = slot;
    // Keeps the unreduced number, since DrawSpriteLine reads mirroring from values of 1024 and up.
    l->middleTexture = number;
    l->viewDistance = dist2;
    l->length = static_cast<float>(w);
    l->viewDepth1 = l->viewDepth2 = depth;
    l->viewLateral1 = left;
    l->viewLateral2 = right;
    l->frontSector = l->backSector = a.sector;
    l->kind = 2;
    l->firstColumn = first;
    l->lastColumn = last;
    l->x1 = a.x + a.radius * e.sinB;
    l->y1 = a.y + a.radius * e.cosB;
    l->x2 = a.x - a.radius * e.sinB;
    l->y2 = a.y - a.radius * e.cosB;
    InsertWall(l, 0);
  }
}

// Draws nothing itself: it queues one MaskedColumn per visible column for DrawMaskedList, which
// runs from the last entry to the first. Each path returns false.
bool DrawSpriteLine(LineRecord* l) {
  Engine& e = *g;
  if (l->id < 0 || l->id >= kMaxActors) return false;
  const ActorRecord& a = e.actors[l->id];
  const bool mirrored = l->middleTexture >= 1024;
  const int tex = mirrored ? l->middleTexture - 1024 : l->middleTexture;
  const uint8_t* pix = TexturePixels(tex, false);
  if (!pix) return false;
  const int texW = TextureWidth(tex), texH = TextureHeight(tex);
  const SectorRecord* s =
      (l->frontSector >= 0 && l->frontSector < kMaxSectors) ? e.sectors[l->frontSector] : nullptr;
  // Flag 0x0800 hangs the sprite from the ceiling, so it can't be placed without a sector.
  if ((a.flags & 0x0800) && !s) return false;
  const float top = ((a.flags & 0x0800) ? s->ceilingHeight : a.top) - e.eye + a.spriteOffset;
  const float bottom = top - texH;
  const int n = TruncToInt(l->viewDepth1);
  if (n < 0 || n >= kDistances) return false;
  const int light = s ? s->light : 0;
  int level = (a.flags & 0x0001) ? 0 : e.normal.levels[n] + light;
  level = level > 31 ? 31 : (level < 0 ? 0 : level);
  const int topRow = e.horizon - TruncToInt(e.T1[n] * top);
  const int bottomRow = e.horizon - TruncToInt(e.T1[n] * bottom);
  const uint32_t T2n = e.T2[n];
  const bool alt = s && (s->flags & 0x40);
  const int x0 = std::max(l->firstColumn, 1), x1 = std::min(l->lastColumn, e.width - 1);
  const float d1 = l->viewDepth1, d2 = l->viewDepth2, l1 = l->viewLateral1, l2 = l->viewLateral2;
  for (int x = x0; x <= x1; ++x) {
    ColumnClip& c = e.clips[x];
    if (c.top >= c.bottom) continue;
    // Set before the visibility tests, so an open column is marked even where the sprite misses
    // it.
    if (alt) c.mark = 0x40;
    const float t = x * e.colStep - 0.5f;
    const float f1 = t * d1 + l1, f2 = t * d2 + l2;
    // f1 and f2 tell on which side of this column's ray each end lies; equal signs mean the ray
    // misses the segment.
    if (std::signbit(f1) == std::signbit(f2)) continue;
    if (!(c.top < bottomRow && topRow < c.bottom)) continue;
    const int start = std::max(topRow, c.top), end = std::min(bottomRow, c.bottom);
    // Skips the texels of clipped rows: with topRow -20, start 0 and a step of 32768, drawing
    // begins at texel row 10.
    const uint32_t pos = static_cast<uint32_t>(static_cast<int64_t>(start - topRow) * T2n);
    // The crossing divides the length in the ratio of f1 to f2: length 64, f1 30 and f2 -10 give
    // 48.
    int u = TruncToInt(l->length * f1 / (f1 - f2));
    if (u < 0) u = -u;
    u %= texW;
    if (mirrored) u = texW - 1 - u;
    const ShadeTable& st = c.mark ? e.alternate : e.normal;
    if (e.maskedCount >= kMaxMasked || end <= start) continue;
    MaskedColumn& m = e.masked[e.maskedCount++];
    m.count = end - start;
    m.position = pos;
    m.step = T2n;
    m.map = st.maps[level];
    m.texColumn = pix + static_cast<ptrdiff_t>(u) * texH;
    m.dest = e.rows[start] + x;
    // No wrapping here; limit makes DrawMaskedList skip rows past the texture's end instead of
    // repeating it.
    m.mask = 0xFFFFFFFFu;
    m.limit = texH;
  }
  return false;
}

}  // namespace vntr
