// Actor movement: moves cut into steps of at most 17 units, collision against walls, steps,
// low ceilings and solid actors, trigger-line specials, teleports, the three host callbacks
// and the per-frame vertical check (stepping up, falling, jumping).
#include "Engine.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace vntr {

namespace {

// The most steps of 17 units one move makes: 1,114,112 units, seventeen times the extent of
// a level's 16-bit coordinates.
constexpr long kMaxMoveSteps = 65536;

// Once kMaxCrossings entries are held, further ones are dropped, so lines found later in the same
// step have no effect.
void AddCrossing(LineRecord* l, float sx, float sy, float distance, int blocking, int hasStop) {
  if (g->crossingCount >= kMaxCrossings) return;
  CrossingEntry& c = g->crossings[g->crossingCount++];
  c.line = l;
  c.stopX = sx;
  c.stopY = sy;
  c.distance = distance;
  c.blocking = blocking;
  c.hasStop = hasStop;
}

// A line blocks by flag 0x0200 or, for a map line with a back sector, when that sector's floor or
// ceiling comes too close to the mover's eye, 8 units being the margin each way. A blocking line
// is recorded once the target is within 18 units of it, a passable one when the target has reached
// or crossed it.
void TestLine(LineRecord* l) {
  const ActorRecord* m = g->mover;
  bool blocks = (l->flags & 0x0200) != 0;
  if (l->kind == 0 && l->backSector >= 0 && l->backSector < kMaxSectors) {
    if (const SectorRecord* b = g->sectors[l->backSector])
      if (b->floorHeight >= m->eye - 8.0f || b->ceilingHeight < m->eye + 8.0f) blocks = true;
  }
  const float tx = g->stepTargetX, ty = g->stepTargetY;
  const float e = SignedDistance(l, tx, ty);
  const float startDistance = SignedDistance(l, g->stepStartX, g->stepStartY);
  if (blocks) {
    // The stop point shifts the target by 18 - e along (-uy, ux): a target 5 units in front moves
    // by 13, one 4 units past the line by 22. Since 18 exceeds the longest step of 17, a mover
    // stopped there is still in front of the line after its next step.
    if (e < 18.0f && ProjectsOnto(l, tx, ty))
      AddCrossing(l, tx - (18.0f - e) * l->uy, ty + (18.0f - e) * l->ux, startDistance, 1, 1);
  } else if (ProjectsOnto(l, tx, ty) && e <= 0) {
    AddCrossing(l, 0, 0, startDistance, 0, 0);
  }
}

void CollectSector(int s) {
  if (s < 0 || s >= kMaxSectors || g->stepVisited[s]) return;
  const SectorRecord* sec = g->sectors[s];
  if (!sec) return;
  g->stepVisited[s] = 1;
  const ActorRecord* m = g->mover;
  if (s < g->sectorCount) {
    for (int i = g->sectorFirstActor[s]; i >= 0 && i < g->actorListCount && g->actorList[i].sector == s; ++i) {
      const int slot = g->actorList[i].slot;
      const ActorRecord& a = g->actors[slot];
      if (&a == m || !(a.flags & 0x4000)) continue;
      // The outline is a segment of twice the radius through the actor's centre, turned by the
      // sinB and cosB that RenderView sets. Indexing by list position gives each actor its own
      // record, which must last until RunStep has walked the crossings that point to it.
      LineRecord* o = &g->outlines[i];
      *o = LineRecord{};
      o->kind = 1;
      o->x1 = a.x + a.radius * g->sinB;
      o->y1 = a.y + a.radius * g->cosB;
      o->x2 = a.x - a.radius * g->sinB;
      o->y2 = a.y - a.radius * g->cosB;
      DeriveLine(o);
      if (!(SignedDistance(o, m->x, m->y) > 0)) continue;
      o->frontSector = o->backSector = s;
      o->id = slot;
      // Flag 0x0004 makes an actor passable, and RunStep then offers it to actorCallback through
      // the slot kept in id. Other actors stop the mover as a wall does, without a callback.
      o->flags = (a.flags & 0x0004) ? 0u : 0x0200u;
      TestLine(o);
    }
  }
  for (LineRecord* l = sec->firstLine; l; l = l->next)
    if (SignedDistance(l, m->x, m->y) > 0) TestLine(l);
}

// Runs the specials of a trigger line; true when the mover was teleported.
bool RunSpecials(LineRecord* l, ActorRecord* m) {
  const unsigned sp = l->special;
  // RunStep calls with 0x0002 set, so this toggle disarms the line. The first line with the same
  // id in the back sector is its counterpart and is toggled with it.
  if (sp & 0x0010) {
    l->flags ^= 0x0002;
    if (l->backSector >= 0 && l->backSector < kMaxSectors && l->backSector != l->frontSector)
      if (SectorRecord* b = g->sectors[l->backSector])
        for (LineRecord* o = b->firstLine; o; o = o->next)
          if (o->id == l->id) {
            o->flags ^= 0x0002;
            break;
          }
  }
  if (sp & 0x0100) {
    std::swap(l->middleTexture, l->alternateTexture);
    std::swap(l->upperTexture, l->lowerTexture);
  }
  if (sp & 0x0020) {
    const float x = static_cast<float>(l->specialA), y = static_cast<float>(l->specialB);
    const int s = vntr_findsector(x, y);
    // A target outside the sectors leaves the mover untouched and falls through to the specials
    // below. A teleport that succeeds returns first, so it records no floor or ceiling request.
    if (s >= 0) {
      m->angle = WrapAngle(l->specialC);
      m->x = x;
      m->y = y;
      m->sector = s;
      const SectorRecord* sec = g->sectors[s];
      m->top = l->specialD != 0 ? static_cast<float>(l->specialD)
                                : sec->floorOffset + sec->floorHeight;
      return true;
    }
    Log("Teleport target (%d,%d) lies outside every sector\n", l->specialA, l->specialB);
  }
  if (sp & (0x0001 | 0x0002 | 0x0040 | 0x0200)) {
    // Floor and ceiling movers are recorded; nothing acts on them yet.
    if (g->moverCount < 32) {
      MoverRequest& r = g->movers[g->moverCount++];
      r.special = sp;
      r.sector = l->specialA;
      r.height = l->specialB;
      r.speed = (sp & (0x0040 | 0x0200)) ? 6 : 0;
      r.c = l->specialC;
      r.d = l->specialD;
    }
  }
  return false;
}

// Entries are sorted by the mover's distance at the start of the step and walked outward. The
// first blocking entry replaces the target and hides whatever lies behind it.
void RunStep(ActorRecord* m) {
  g->mover = m;
  std::memset(g->stepVisited, 0, sizeof g->stepVisited);
  g->crossingCount = 0;
  CollectSector(m->sector);
  // Nearest first; at equal distance an entry without a stop point first (stable).
  for (int i = 1; i < g->crossingCount; ++i) {
    CrossingEntry c = g->crossings[i];
    int j = i - 1;
    while (j >= 0 && (g->crossings[j].distance > c.distance ||
                      (g->crossings[j].distance == c.distance && g->crossings[j].hasStop &&
                       !c.hasStop))) {
      g->crossings[j + 1] = g->crossings[j];
      --j;
    }
    g->crossings[j + 1] = c;
  }
  for (int i = 0; i < g->crossingCount; ++i) {
    CrossingEntry& c = g->crossings[i];
    LineRecord* l = c.line;
    if (c.blocking) {
      g->stepTargetX = c.stopX;
      g->stepTargetY = c.stopY;
      break;
    }
    if (l->kind == 1) {
      const int r = g->actorCallback ? g->actorCallback(m, &g->actors[l->id]) : 0;
      if (r) break;
      continue;
    }
    if (l->special & 0x0400) {
      // A nonzero answer ends the walk over the crossings, yet the mover still goes to the target
      // as it stands.
      const int r = g->lineCallback ? g->lineCallback(m, l) : 0;
      if (r) break;
    }
    if (l->flags & 0x0002) {
      if (RunSpecials(l, m)) return;  // a teleport ends the whole step
      break;
    }
  }
  // With no sector at the target the mover stays where it was. The sector callback comes after
  // position and sector are updated, so the host sees the mover in its new place.
  const int s = vntr_findsector(g->stepTargetX, g->stepTargetY);
  if (s < 0) return;
  m->x = g->stepTargetX;
  m->y = g->stepTargetY;
  if (s != m->sector) {
    m->sector = s;
    SectorRecord* sec = g->sectors[s];
    if ((sec->hostFlags & 0x0400) && g->sectorCallback) g->sectorCallback(m, sec);
  }
}

}  // namespace

}  // namespace vntr

using namespace vntr;

extern "C" {

// The direction is fixed before the first step, so a teleport on the way changes where the next
// step starts but not its heading. A distance of 40 makes steps of 17, 17 and 6; a negative one
// goes half a turn round, 512 of 1024 angle units.
int vntr_moveactor(int slot, float distance) {
  if (!g || slot < 0 || slot >= kMaxActors || distance == 0 || !std::isfinite(distance)) return 0;
  ActorRecord* m = &g->actors[slot];
  int angle = WrapAngle(m->angle);
  if (distance < 0) {
    angle = WrapAngle(angle + 512);
    distance = -distance;
  }
  // The steps are counted, not found by taking 17 off a float: past about 2^28 units that
  // subtraction no longer changes the distance and the move would never end. A move longer
  // than kMaxMoveSteps steps (far beyond any level's extent) ends there.
  const double whole = std::ceil(static_cast<double>(distance) / 17.0);
  const long steps = whole < kMaxMoveSteps ? static_cast<long>(whole) : kMaxMoveSteps;
  // CollectSector reads the actor list as runs of equal sector, so the list must be sorted before
  // the first step.
  SortActorsBySector();
  for (long i = 0; i < steps; ++i) {
    const float left = static_cast<float>(static_cast<double>(distance) - 17.0 * static_cast<double>(i));
    const float step = left <= 17.0f ? left : 17.0f;
    g->stepStartX = m->x;
    g->stepStartY = m->y;
    g->stepTargetX = m->x + g->cosT[angle] * step;
    g->stepTargetY = m->y + g->sinT[angle] * step;
    RunStep(m);
  }
  return 0;
}

// Turns the actor at once; the stored spin is then counted back to zero by vntr_checkactor, one
// per call, without turning it further.
int vntr_spinactor(int slot, int spin) {
  if (!g || slot < 0 || slot >= kMaxActors) return 0;
  ActorRecord& a = g->actors[slot];
  a.spin = spin;
  a.angle = WrapAngle(a.angle + spin);
  return a.angle;
}

void vntr_checkactor(int slot) {
  if (!g || slot < 0 || slot >= kMaxActors) return;
  ActorRecord& a = g->actors[slot];
  if (a.spin > 0)
    --a.spin;
  else if (a.spin < 0)
    ++a.spin;
  if (a.sector < 0 || a.sector >= kMaxSectors || !g->sectors[a.sector]) return;
  const SectorRecord& s = *g->sectors[a.sector];
  // This is the height of the actor's top when it stands on the floor. verticalSpeed counts
  // downward: -20 with a frameTick of 1 becomes -19 and raises the top by 4.75.
  const float rest = s.floorOffset + a.height + s.floorHeight;
  const float k = static_cast<float>(g->frameTick);
  if (a.top == rest && a.verticalSpeed > 0) a.verticalSpeed = 0;
  if (a.top < rest) {
    // A sunken actor is first put where its eye is 8 units above its standing level, then rises 4
    // units per tick. With height 40 and rest 100, a top of 70 goes to 88 and then to 92.
    const float lifted = rest - a.height * 0.5f + 8.0f;
    if (lifted > a.top) a.top = lifted;
    a.verticalSpeed = 0;
    a.top += 4 * k;
    if (a.top > rest) a.top = rest;
  }
  if (a.top > rest || a.verticalSpeed < 0) {
    a.verticalSpeed += k;
    a.top -= a.verticalSpeed * 0.25f;
    if (a.top > s.ceilingHeight - 8.0f) {
      a.top = s.ceilingHeight - 8.0f;
      a.verticalSpeed = 0;
    }
    // The floor limit comes after the ceiling limit, so it wins where the room is too low for the
    // actor.
    if (a.top < rest) a.top = rest;
  }
  a.eye = a.top - a.height * 0.5f;
  if (a.eye <= s.floorHeight) a.eye = s.floorHeight + 1.0f;
}

// Without an engine the cosine is computed directly instead of read from the table. Angle 256 is a
// quarter turn, where vntr_movey takes the whole distance.
float vntr_movex(float x, int angle, float distance) {
  const int a = WrapAngle(angle);
  const float c = g ? g->cosT[a] : static_cast<float>(std::cos(a * 3.1415927 / 512));
  return x + c * distance;
}

float vntr_movey(float y, int angle, float distance) {
  const int a = WrapAngle(angle);
  const float s = g ? g->sinT[a] : static_cast<float>(std::sin(a * 3.1415927 / 512));
  return y + s * distance;
}

}  // extern "C"
