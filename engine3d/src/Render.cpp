// View render: the portal walk over the sectors seen from the viewer, the front-to-back wall
// list, and the wall columns with their floor, ceiling and sky parts.
//
// Every wall is drawn column by column into a per-column record of the rows still open
// (ColumnClip). A two-sided wall leaves an opening, and the sector behind it joins the walk.
// Floors and ceilings are handed to the span trackers (Spans.cpp); see-through walls and
// sprites are queued as masked columns and drawn last, back to front.
#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vntr {

namespace {

inline int TruncToInt(float v) {
  // Keeps float-to-int conversions defined for values far outside the screen.
  if (!(v > -1.0e9f)) return -1000000000;
  // Both tests are negated so that they also catch NaN, which fails every comparison: the first
  // one sends it to -1000000000.
  if (!(v < 1.0e9f)) return 1000000000;
  return static_cast<int>(v);
}

// Keeps the low 32 bits, so negative positions wrap round instead of being clamped.
inline uint32_t Fixed(int64_t v) { return static_cast<uint32_t>(v); }

void TransformVertex(int index) {
  VertexRecord& v = g->vertices[index];
  // Vertices shared by several lines are transformed once per frame; RenderView clears the marks
  // when the viewer may have moved.
  if (g->vertexMark[index]) return;
  g->vertexMark[index] = 1;
  const float ox = v.x - g->viewX, oy = v.y - g->viewY;
  v.viewOffsetX = ox;
  v.viewOffsetY = oy;
  v.viewDepth = g->cosA * ox + g->sinA * oy;
  // Lateral is positive to the left of the view direction. At view angle 0, a vertex at offset
  // (10, 4) gets depth 10 and lateral -4 and appears right of the centre.
  v.viewLateral = g->sinA * ox - g->cosA * oy;
}

// The pair -1, -1 tells a tracker that column x has no rows, which ends the spans that were open
// up to there.
void CloseSpans(int x) {
  SpanTrack(g->floorTracker, x, -1, -1);
  SpanTrack(g->ceilingTracker, x, -1, -1);
}

// Sky: unscaled, unshaded; screen row r of column x shows row r of sky column
// (angle / 2 + x) modulo the sky width. Rows beyond the sky's height repeat it.
void DrawSky(int x, int r0, int r1) {
  // The end row r1 is exclusive, unlike the last row that FloorRows and CeilingRows receive, hence
  // their last + 1.
  if (r1 <= r0) return;
  if (!g->skyPixels || g->skyWidth <= 0 || g->skyHeight <= 0) {
    for (int r = r0; r < r1; ++r) g->rows[r][x] = 0;
    return;
  }
  const int col = (g->viewAngle / 2 + x) % g->skyWidth;
  const uint8_t* src = g->skyPixels + static_cast<ptrdiff_t>(col) * g->skyHeight;
  QueueWallRun(src, 0, r1 - r0, static_cast<uint32_t>(g->skyHeight), g->rows[r0] + x, nullptr, 0, r0, 0);
}

// Sky rows are drawn at once and so must end the floor span; otherwise a plain floor on both sides
// would be joined across the sky.
void FloorRows(int x, int first, int last, bool sky) {
  if (sky) {
    SpanTrack(g->floorTracker, x, -1, -1);
    DrawSky(x, first, last + 1);
  } else {
    SpanTrack(g->floorTracker, x, first, last);
  }
}

void CeilingRows(int x, int first, int last, bool sky) {
  if (sky) {
    SpanTrack(g->ceilingTracker, x, -1, -1);
    DrawSky(x, first, last + 1);
  } else {
    SpanTrack(g->ceilingTracker, x, first, last);
  }
}

void QueueMasked(const uint8_t* texColumn, uint32_t pos, int count, uint32_t step, uint8_t* dest,
                 const uint8_t* map, uint32_t mask, int limit) {
  // Columns beyond kMaxMasked are not drawn. The queue stores pointers to texture, map and screen,
  // which must stay valid until DrawMaskedList runs at the end of the frame.
  if (count <= 0 || g->maskedCount >= kMaxMasked) return;
  MaskedColumn& m = g->masked[g->maskedCount++];
  m.count = count;
  m.position = pos;
  m.step = step;
  m.map = map;
  m.texColumn = texColumn;
  m.dest = dest;
  m.mask = mask;
  m.limit = limit;
}

// Returns whether the line covered a column that was still open, which RenderView uses to decide
// if the sector behind joins the walk.
bool DrawMapWall(LineRecord* l) {
  if (l->frontSector < 0 || l->frontSector >= kMaxSectors) return false;
  const SectorRecord* fs = g->sectors[l->frontSector];
  if (!fs) return false;
  const SectorRecord* bs = fs;
  if (l->backSector >= 0 && l->backSector < kMaxSectors && g->sectors[l->backSector])
    bs = g->sectors[l->backSector];
  const unsigned flags = l->flags;
  // Flag 0x0001 makes the wall solid and overrides the see-through flag 0x0080. With neither set,
  // the wall is drawn as upper and lower parts around an opening.
  const bool solid = (flags & 0x0001) != 0;
  const bool seeThrough = !solid && (flags & 0x0080) != 0;
  const int mid = l->middleTexture;
  const bool skyWall = mid >= 255;
  const uint8_t* midPix = skyWall ? nullptr : TexturePixels(mid, false);
  int midH = midPix ? TextureHeight(mid) : 0;
  const int midW = midPix ? TextureWidth(mid) : 0;
  if ((solid || seeThrough) && !skyWall && midH == 0) return false;
  const int upper = l->upperTexture;
  // The upper texture is fetched flipped because its columns are drawn from the opening upward.
  const uint8_t* upPix = TexturePixels(upper, true);
  const int upH = upPix ? TextureHeight(upper) : 0;
  const int upW = upPix ? TextureWidth(upper) : 0;
  g->columnMask = midH > 0 ? static_cast<uint32_t>(midH - 1) : 0;
  g->upColumnMask = upH > 0 ? static_cast<uint32_t>(upH - 1) : 0;

  const float eye = g->eye;
  const float fc = fs->ceilingHeight - eye, ff = fs->floorHeight - eye;
  const float bc = bs->ceilingHeight - eye, bf = bs->floorHeight - eye;
  const int fcI = TruncToInt(fc), bcI = TruncToInt(bc), bfI = TruncToInt(bf);
  const bool skyCeil = fs->ceilingFlat == kSkyFlat, skyFloor = fs->floorFlat == kSkyFlat;
  const bool altSector = (fs->flags & 0x40) != 0;
  const int light = fs->light;
  const int W = g->width, horizon = g->horizon;

  const float d1 = l->viewDepth1, d2 = l->viewDepth2, l1 = l->viewLateral1, l2 = l->viewLateral2;
  // One extra column is tried on the left because firstColumn was truncated; the sign test on f1
  // and f2 decides which columns are really covered.
  const int x0 = std::max(l->firstColumn - 1, 0);
  const int x1 = l->lastColumn < W ? l->lastColumn : W - 1;
  g->spanSector = fs;
  g->floorTracker = {-1, -1};
  g->ceilingTracker = {-1, -1};
  bool any = false;
  int x = x0;
  for (; x <= x1; ++x) {
    // The ray value of a column is computed from the column itself, never accumulated, so
    // that two walls meeting at a vertex agree exactly on which of them covers its column.
    const float t = x * g->colStep - 0.5f;
    ColumnClip& c = g->clips[x];
    // Nearer walls have already filled this column. The spans still need closing here, as they do
    // at each skipped column, or they would run on across it.
    if (c.top >= c.bottom) {
      CloseSpans(x);
      continue;
    }
    // The sign of each value tells on which side of this column's ray an end point lies, so the
    // ray meets the wall when the signs differ.
    const float f1 = t * d1 + l1, f2 = t * d2 + l2;
    if (std::signbit(f1) == std::signbit(f2)) {
      CloseSpans(x);
      continue;
    }
    // Depth is interpolated between the end points: with f1 = -1, f2 = 3 and depths of 100 and
    // 200, the ray meets the wall at 125.
    const float d = d1 - (d2 - d1) * f1 / (f2 - f1);
    int n = TruncToInt(d);
    // An opening at depth 0 is still accepted, so a viewer standing on it keeps seeing the sector
    // behind.
    if ((solid || seeThrough) ? n <= 0 : n < 0) {
      CloseSpans(x);
      continue;
    }
    // The distance indexes the shade and scale tables, so it is raised to at least 1 and held
    // within kDistances - 1.
    n = n + 1 > kDistances - 1 ? kDistances - 1 : n + 1;
    any = true;
    // The mark stays on the column for the rest of the frame, so whatever is seen through such a
    // sector also uses the alternate shade table.
    if (altSector) c.mark = 0x40;
    const ShadeTable& st = c.mark ? g->alternate : g->normal;
    g->spanShade = &st;
    // The sector's light is added to the distance level and clamped to the 32 maps: level 30 with
    // light 5 gives 31.
    int level = st.levels[n] + light;
    level = level > 31 ? 31 : (level < 0 ? 0 : level);
    const uint8_t* map = st.maps[level];
    const float T1n = g->T1[n];
    const uint32_t T2n = g->T2[n];
    // Gives the screen row of a height relative to the eye. With a screen height of 200 and
    // distance 100 the scale is 4 rows per unit, so a height of 10 lies 40 rows above the horizon.
    auto row = [&](float h) { return horizon - TruncToInt(T1n * h); };
    // The texture column is the distance along the wall: with f1 = -1, f2 = 3 and length 80 it is
    // a quarter of the way, column 20.
    int u = TruncToInt(l->length * f1 / (f1 - f2));
    if (u < 0) u = -u;

    int top = c.top, bottom = c.bottom;
    // Limited to the rows still open: a floor line above top starts at top, and one at or below
    // bottom leaves no floor rows to draw.
    int wallBottom = std::max(row(ff), top);
    if (bottom > wallBottom) {
      FloorRows(x, wallBottom, bottom - 1, skyFloor);
    } else {
      SpanTrack(g->floorTracker, x, -1, -1);
      wallBottom = bottom;
    }

    if (solid || seeThrough) {
      const int wallTop = std::min(row(fc), wallBottom);
      if (top < wallTop)
        CeilingRows(x, top, wallTop - 1, skyCeil);
      else
        SpanTrack(g->ceilingTracker, x, -1, -1);
      const int ws = std::max(wallTop, top);
      if (wallBottom > ws) {
        if (skyWall) {
          if (solid) DrawSky(x, ws, wallBottom);
        } else {
          const uint8_t* column = midPix + static_cast<ptrdiff_t>(u % midW) * midH;
          // The texture hangs from the front ceiling. With horizon 100, 4 rows per unit and a
          // ceiling 10 units above the eye, the wall starts at row 60 with position 0; when
          // clipped to row 64 it starts one texel down.
          const uint32_t pos = Fixed(static_cast<int64_t>(ws - horizon) * T2n +
                                     static_cast<int64_t>(fcI) * 65536);
          if (solid)
            QueueWallRun(column, pos, wallBottom - ws, T2n, g->rows[ws] + x, map, g->columnMask, ws, 1);
          else
            QueueMasked(column, pos, wallBottom - ws, T2n, g->rows[ws] + x, map,
                        static_cast<uint32_t>(midH - 1), midH);
        }
      }
      // A solid wall closes the column for everything farther away. A see-through wall leaves its
      // own rows open, so that farther walls fill them before the masked column is drawn on top.
      if (solid) {
        c.top = c.bottom = wallBottom;
      } else {
        c.top = ws;
        c.bottom = wallBottom;
      }
      continue;
    }

    // Two-sided wall: upper and lower walls around an opening.
    if (!(flags & 0x0040)) {
      int ceilEnd = row(fc);
      // With flag 0x0008 the front ceiling is drawn down to the back ceiling's row, which leaves
      // no rows for an upper wall.
      if ((flags & 0x0008) && row(bc) > ceilEnd) ceilEnd = row(bc);
      ceilEnd = std::min(ceilEnd, wallBottom);
      if (top < ceilEnd)
        CeilingRows(x, top, ceilEnd - 1, skyCeil);
      else
        SpanTrack(g->ceilingTracker, x, -1, -1);
      top = std::max(top, ceilEnd);
      const int upperBottom = std::min(row(bc), wallBottom);
      if (upperBottom > top) {
        if (skyWall || upH == 0) {
          DrawSky(x, top, upperBottom);
        } else {
          // The run starts at its lowest row and goes up, with the position tied to the back
          // ceiling. The texture thus stays attached to the edge of the opening when the upper
          // part is clipped.
          const int rb = upperBottom - 1;
          const uint8_t* column = upPix + static_cast<ptrdiff_t>(u % upW) * upH;
          const uint32_t pos = Fixed(static_cast<int64_t>(horizon - rb) * T2n +
                                     static_cast<int64_t>(1 - bcI) * 65536);
          QueueWallRun(column, pos, upperBottom - top, T2n, g->rows[rb] + x, map, g->upColumnMask, rb, -1);
        }
        top = upperBottom;
      }
    } else {
      SpanTrack(g->ceilingTracker, x, -1, -1);
    }
    // The lower wall covers the rows from the back sector's floor down to the front floor, with
    // its texture hanging from the back floor.
    const int lowerTop = std::max(row(bf), top);
    if (wallBottom > lowerTop) {
      if (skyWall || midH == 0) {
        DrawSky(x, lowerTop, wallBottom);
      } else {
        const uint8_t* column = midPix + static_cast<ptrdiff_t>(u % midW) * midH;
        const uint32_t pos = Fixed(static_cast<int64_t>(lowerTop - horizon) * T2n +
                                   static_cast<int64_t>(bfI) * 65536);
        QueueWallRun(column, pos, wallBottom - lowerTop, T2n, g->rows[lowerTop] + x, map, g->columnMask, lowerTop, 1);
      }
      bottom = lowerTop;
    } else {
      bottom = wallBottom;
    }
    // What remains between top and bottom is the opening through which later, farther walls are
    // drawn.
    c.top = top;
    c.bottom = bottom;
  }
  // x is now one past the last column handled, which is why it is declared outside the loop; this
  // ends spans that reached the wall's edge.
  CloseSpans(x);
  FlushWallRuns();
  return any;
}

// Adds a sector's lines once per frame, however many openings lead to it, so sectors that see each
// other do not loop forever.
void AddSectorLines(int slot) {
  if (slot < 0 || slot >= kMaxSectors || g->sectorVisited[slot]) return;
  SectorRecord* s = g->sectors[slot];
  if (!s || !s->firstLine) return;
  g->sectorVisited[slot] = 1;
  if (s->flags & 0x02) {
    const int cf = (s->ceilingFlat >= 0 && s->ceilingFlat < kMaxFlats) ? s->ceilingFlat : 0;
    const int m = static_cast<int>(g->flats[cf].mask & 0xFF);
    // The ceiling slides diagonally by one texel per frame and wraps at the flat's size: with a
    // mask of 63, frame 70 gives offset 6.
    s->ceilingOffsetU = s->ceilingOffsetV = g->frameCounter & m;
  }
  const float W = g->fW, halfW = g->fHalfW;
  for (LineRecord* l = s->firstLine; l; l = l->next) {
    if (l->flags & 0x1000) continue;
    if (l->vertex1 < 0 || l->vertex1 >= kMaxVertices || l->vertex2 < 0 ||
        l->vertex2 >= kMaxVertices)
      continue;
    TransformVertex(l->vertex1);
    TransformVertex(l->vertex2);
    const VertexRecord& a = g->vertices[l->vertex1];
    const VertexRecord& b = g->vertices[l->vertex2];
    const float depth1 = a.viewDepth, lat1 = a.viewLateral;
    const float depth2 = b.viewDepth, lat2 = b.viewLateral;
    // Keeps lines whose first vertex is seen to the left of the second; others face away. The
    // column range below depends on this order.
    if (!(b.viewOffsetX * a.viewOffsetY <= a.viewOffsetX * b.viewOffsetY)) continue;
    if (!(depth1 >= 0 || depth2 >= 0)) continue;
    // These two side tests are coarse: they pass up to 45 degrees each way, while the screen edge
    // lies where lateral is half the depth. The column range drops the rest.
    if (!(lat1 <= depth1 || lat2 <= depth2)) continue;
    if (!(-depth1 <= lat1 || -depth2 <= lat2)) continue;
    const float q1 = depth1 * g->projection, q2 = depth2 * g->projection;
    int first = 0;
    if (lat1 < depth1 && q1 != 0) {
      // With width 320, depth 100 and lateral 25, the column is 160 - 80 = 80.
      first = TruncToInt(halfW - W * lat1 / q1);
      if (first > g->width - 1) continue;
      if (first < 0) first = 0;
    }
    int last = g->width;
    if (-depth2 < lat2 && q2 != 0) {
      last = TruncToInt(halfW - W * lat2 / q2);
      if (last > g->width) last = g->width;
    }
    if (last < first) continue;
    // The squared distance of the first end point is enough here, as InsertWall just compares
    // these values with each other.
    l->viewDistance = depth1 * depth1 + lat1 * lat1;
    l->firstColumn = first;
    l->lastColumn = last;
    // The view coordinates are copied into the line because Compare and DrawMapWall read them from
    // there, not from the vertices.
    l->viewDepth1 = depth1;
    l->viewLateral1 = lat1;
    l->viewDepth2 = depth2;
    l->viewLateral2 = lat2;
    InsertWall(l, 0);
  }
}

// Which side of line e (taken from its second end point to its first) the point lies on,
// relative to the viewer at the view-space origin: +1 the viewer's side, -1 the other side,
// 0 on the line.
int SideOf(const LineRecord* e, float depth, float lateral) {
  const float ex = e->viewDepth1 - e->viewDepth2, ey = e->viewLateral1 - e->viewLateral2;
  const float sp = ex * (lateral - e->viewLateral2) - ey * (depth - e->viewDepth2);
  const float sv = ex * (0 - e->viewLateral2) - ey * (0 - e->viewDepth2);
  // A viewer exactly in line with e sees it edge on, so neither side can be called the nearer one.
  if (sp == 0 || sv == 0) return 0;
  return (sp > 0) == (sv > 0) ? 1 : -1;
}

// One end may touch the line as long as the other is clearly on the side: (1, 0) counts for side
// 1, (0, 0) for neither.
bool BothOn(int a, int b, int side) { return (a == side || a == 0) && (b == side || b == 0) && (a || b); }

// Returns -1 when n must be drawn before e, 1 when after, and 0 when their order does not matter
// or is undecided. Lines that share no screen column cannot hide each other and need no order.
int Compare(const LineRecord* n, const LineRecord* e) {
  if (n->firstColumn >= e->lastColumn || e->firstColumn >= n->lastColumn) return 0;
  const bool s11 = n->viewDepth1 == e->viewDepth1 && n->viewLateral1 == e->viewLateral1;
  const bool s12 = n->viewDepth1 == e->viewDepth2 && n->viewLateral1 == e->viewLateral2;
  const bool s21 = n->viewDepth2 == e->viewDepth1 && n->viewLateral2 == e->viewLateral1;
  const bool s22 = n->viewDepth2 == e->viewDepth2 && n->viewLateral2 == e->viewLateral2;
  const bool firstShared = s11 || s12, secondShared = s21 || s22;
  if (firstShared || secondShared) {
    // Walls that meet in a vertex are decided by n's free end alone, since the shared end lies on
    // e and says nothing. Two walls between the same vertices get no order.
    if (firstShared && secondShared) return 0;
    const int side = firstShared ? SideOf(e, n->viewDepth2, n->viewLateral2)
                                 : SideOf(e, n->viewDepth1, n->viewLateral1);
    return side > 0 ? -1 : 1;
  }
  const int a = SideOf(e, n->viewDepth1, n->viewLateral1);
  const int b = SideOf(e, n->viewDepth2, n->viewLateral2);
  if (BothOn(a, b, 1)) return -1;
  if (BothOn(a, b, -1)) return 1;
  // When e's line cuts through n, the question is turned round: if e lies wholly on the viewer's
  // side of n, e is nearer and goes first.
  const int c = SideOf(n, e->viewDepth1, e->viewLateral1);
  const int d = SideOf(n, e->viewDepth2, e->viewLateral2);
  if (BothOn(c, d, 1)) return 1;
  if (BothOn(c, d, -1)) return -1;
  // Lines that cut each other have no clear order. A line of kind 2, drawn by DrawSpriteLine, then
  // goes before a wall.
  if (n->kind != 2) return e->kind == 2 ? 1 : 0;
  return -1;
}

void InsertAt(int pos, LineRecord* l) {
  if (g->wallCount >= kMaxWallList) return;
  std::memmove(&g->wall[pos + 1], &g->wall[pos], sizeof(LineRecord*) * (g->wallCount - pos));
  g->wall[pos] = l;
  ++g->wallCount;
}

}  // namespace

void InsertWall(LineRecord* n, int depth) {
  if (g->wallCount >= kMaxWallList) return;
  int pos = g->wallCount;
  // Entries before wallDraw have been drawn, so their places are final and the search starts
  // behind them.
  for (int i = g->wallDraw; i < g->wallCount; ++i) {
    const LineRecord* e = g->wall[i];
    // Distance suggests a place while Compare gives no order; a result of 1 then overrides it,
    // since n must come after e.
    if (e->viewDistance > n->viewDistance) pos = i;
    const int r = Compare(n, e);
    if (r == -1) {
      InsertAt(i, n);
      // Entries after n that must be drawn before it are taken out and inserted again.
      LineRecord* moved[256];
      int movedCount = 0;
      // The entries that stay are closed up in place, so the list keeps its order and has no gaps
      // when the moved ones are inserted again.
      int w = i + 1;
      for (int j = i + 1; j < g->wallCount; ++j) {
        LineRecord* f = g->wall[j];
        if (movedCount < 256 && Compare(n, f) == 1)
          moved[movedCount++] = f;
        else
          g->wall[w++] = f;
      }
      g->wallCount = w;
      if (depth + 1 > 10) return;  // too deep: those entries are not drawn this frame
      for (int k = 0; k < movedCount; ++k) InsertWall(moved[k], depth + 1);
      return;
    }
    if (r == 1) pos = i + 1;
  }
  InsertAt(pos, n);
}

void RebuildScreenTables() {
  const int W = g->width, H = g->height;
  g->halfW = W / 2;
  g->halfH = H / 2;
  g->fW = static_cast<float>(W);
  g->fH = static_cast<float>(H);
  g->fW1 = static_cast<float>(W - 1);
  g->fH1 = static_cast<float>(H - 1);
  g->fHalfW = static_cast<float>(W / 2);
  g->fHalfH = static_cast<float>(H / 2);
  g->colStep = 1.0f / W;
  g->leftEdge = -(W / 2) * g->colStep;
  g->projection = W * g->colStep;
  // Entry 0 gets the value of distance 1, which avoids dividing by zero.
  g->T1[0] = 2.0f * H;
  g->T2[0] = static_cast<uint32_t>(65536.0f / g->T1[0]);
  for (int n = 1; n <= kDistances; ++n) {
    // T1 is rows per unit and T2 its inverse with 16 fraction bits: height 200 at distance 100
    // gives 4 and 16384. Entry kDistances is written too, so both tables need kDistances + 1
    // places.
    g->T1[n] = 2.0f * H / n;
    g->T2[n] = static_cast<uint32_t>(65536.0f / g->T1[n]);
  }
  // The view is n units wide at distance n, so this is the ground covered by one screen column,
  // with 16 fraction bits.
  for (int n = 0; n < kDistances; ++n)
    g->T3[n] = static_cast<uint32_t>(65536.0 * n / W);
}

// The viewer's slot is used as an index without a check, so the caller must pass a valid one.
void RenderView(int viewerSlot) {
  Engine& e = *g;
  // The counter goes up before any texture is fetched, because TexturePixels stamps cache slots
  // with it.
  ++e.frameCounter;
  e.skyPixels = TexturePixels(kSkyTexture, false);
  e.skyWidth = e.skyPixels ? TextureWidth(kSkyTexture) : 0;
  e.skyHeight = e.skyPixels ? TextureHeight(kSkyTexture) : 0;

  const ActorRecord& v = e.actors[viewerSlot];
  e.viewX = v.x;
  e.viewY = v.y;
  e.eye = v.eye;
  const int a = WrapAngle(v.angle);
  e.viewAngle = a;
  e.cosA = e.cosT[a];
  e.sinA = e.sinT[a];
  // A quarter turn from the view angle gives the direction along a screen row, to the right.
  e.spanDirU = static_cast<int32_t>(e.cosT[WrapAngle(a + 256)] * 65536.0f);
  e.spanDirV = static_cast<int32_t>(e.sinT[WrapAngle(a + 256)] * 65536.0f);
  e.viewerU = Fixed(static_cast<int64_t>(static_cast<double>(v.x) * 65536.0));
  e.viewerV = Fixed(static_cast<int64_t>(static_cast<double>(v.y) * 65536.0));
  // The angle is turned by half and mirrored, so cosB is the negative of cosA and sinB equals
  // sinA. CollectSector uses both to set actor outlines across the line of sight of the last view.
  const int b = (1024 - ((a + 512) % 1024)) % 1024;
  e.cosB = e.cosT[b];
  e.sinB = e.sinT[b];

  // Each column starts open over the full screen height and without the alternate shade mark.
  for (int x = 0; x < e.width; ++x) e.clips[x] = ColumnClip{e.height, 0, 0, 0};

  for (int i = 0; i < e.scrollerCount; ++i) {
    SectorRecord* s = e.sectors[e.scrollers[i]];
    if (!s) continue;
    const int cf = (s->ceilingFlat >= 0 && s->ceilingFlat < kMaxFlats) ? s->ceilingFlat : 0;
    const int ff = (s->floorFlat >= 0 && s->floorFlat < kMaxFlats) ? s->floorFlat : 0;
    const int cm = static_cast<int>(e.flats[cf].mask & 0xFF), fm = static_cast<int>(e.flats[ff].mask & 0xFF);
    // The mask wraps offsets in both directions: with 63, 62 + 3 becomes 1 and 0 - 1 becomes 63. A
    // flat number out of range borrows the mask of flat 0.
    s->ceilingOffsetU = (s->ceilingOffsetU + s->ceilingScrollU) & cm;
    s->ceilingOffsetV = (s->ceilingOffsetV + s->ceilingScrollV) & cm;
    s->floorOffsetU = (s->floorOffsetU + s->floorScrollU) & fm;
    s->floorOffsetV = (s->floorOffsetV + s->floorScrollV) & fm;
  }

  std::memset(e.vertexMark, 0, sizeof e.vertexMark);
  std::memset(e.sectorVisited, 0, sizeof e.sectorVisited);
  SortActorsBySector();
  e.wallCount = e.wallDraw = 0;
  e.maskedCount = 0;
  AddSpriteLines();

  const int vs = v.sector;
  if (vs >= 0 && vs < kMaxSectors && e.sectors[vs]) {
    AddSectorLines(vs);
    // Sectors behind lines within 1 unit of the viewer join at once, since a line this close may
    // be rejected or cover no column.
    for (const LineRecord* l = e.sectors[vs]->firstLine; l; l = l->next)
      if (l->backSector != l->frontSector && SignedDistance(l, v.x, v.y) < 1.0f)
        AddSectorLines(l->backSector);
  }
  // The list grows while it is drawn, as each visible line adds the sector behind it. wallDraw
  // advances first, so InsertWall cannot move the line being drawn.
  while (e.wallDraw < e.wallCount) {
    LineRecord* l = e.wall[e.wallDraw++];
    const bool visible = l->kind == 2 ? DrawSpriteLine(l) : DrawMapWall(l);
    if (visible) {
      l->flags |= 0x0020;
      AddSectorLines(l->backSector);
    }
  }
  // Masked columns need everything behind them on the screen already, so they wait until the walk
  // is over.
  DrawMaskedList();

  // Effects of the viewer's sector.
  const SectorRecord* s = (vs >= 0 && vs < kMaxSectors) ? e.sectors[vs] : nullptr;
  const int W = e.width, H = e.height;
  if (s && (s->flags & 0x08) && H > 3) {
    for (int i = 0; i < 64; ++i) {
      // Each streak is three pixels down a diagonal. The range of y keeps its rows on the screen,
      // while x is tested for each pixel.
      const int x = static_cast<int>(NextRandom() % W), y = static_cast<int>(NextRandom() % (H - 3));
      for (int k = 0; k < 3; ++k)
        if (x + k < W) e.rows[y + k][x + k] = 23;
    }
  }
  if (s && (s->flags & 0x04) && H > 3) {
    // The drops persist from frame to frame and are scattered anew after the viewer has been in a
    // sector without rain.
    if (!e.rainMade) {
      for (auto& d : e.rain) {
        d.x = static_cast<int>(NextRandom() % W);
        d.y = static_cast<int>(NextRandom() % (H - 3));
        d.speed = static_cast<int>(NextRandom() % 3) + 1;
        // Faster drops get lower colour numbers: speed 1 gives 20, speed 3 gives 16.
        d.colour = (11 - d.speed) * 2;
      }
      e.rainMade = true;
    }
    for (auto& d : e.rain) {
      d.y += d.speed;
      if (d.y > H - 1) d.y = 0;
      d.x += static_cast<int>(NextRandom() % 3) - 1;
      if (d.x < 0) d.x = 1;
      // This test follows the one for the left edge because that one sets x to 1, which is off a
      // screen one pixel wide. The limits also bring drops back after the screen has become
      // smaller.
      if (d.x > W - 1) d.x = W - 2 < 0 ? 0 : W - 2;
      e.rows[d.y][d.x] = static_cast<uint8_t>(d.colour);
    }
  } else {
    e.rainMade = false;
  }
}

}  // namespace vntr
