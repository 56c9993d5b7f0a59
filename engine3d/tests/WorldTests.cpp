// World model: vertices, sectors, lines, point location, actors, types and validation.
#include "EngineFixture.h"

#include <cmath>

using namespace enginetest;

// insertvertex takes the lowest free slot and returns its number, while addvertex writes the slot
// it is given.
TEST_F(EngineTest, VertexSlots) {
  Start();
  EXPECT_EQ(0, vntr_insertvertex(5, 6));
  EXPECT_EQ(1, vntr_insertvertex(7, 8));
  VertexRecord* v = vntr_getvertex(1);
  ASSERT_NE(nullptr, v);
  EXPECT_FLOAT_EQ(7, v->x);
  EXPECT_FLOAT_EQ(8, v->storedY);
  EXPECT_EQ(nullptr, vntr_getvertex(4096));
  EXPECT_EQ(nullptr, vntr_getvertex(-1));
  EXPECT_EQ(0, vntr_addvertex(4096, 1, 1));  // ignored
  // Slots 0 and 1 are simply overwritten; with all 4096 filled, insertvertex has nowhere to go and
  // returns -1.
  for (int i = 0; i < 4096; ++i) vntr_addvertex(i, 1, 1);
  EXPECT_EQ(-1, vntr_insertvertex(1, 2));
  vntr_initlevel();
  EXPECT_EQ(0, vntr_insertvertex(1, 2));
  // A storedX of -999999 marks a free slot, so only slot 0 is in use after initlevel and one
  // insert.
  EXPECT_FLOAT_EQ(-999999.0f, vntr_getvertex(1)->storedX);
}

TEST_F(EngineTest, SectorsAndLines) {
  Start();
  // Sectors keep the slot asked for: filling slot 3 leaves slot 2 empty, and light starts at 2
  // without being passed.
  SectorRecord* s = vntr_addsector(3, 4, 5, 8.0f, 120.0f);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(3, s->index);
  EXPECT_EQ(4, s->initialFloorFlat);
  EXPECT_EQ(2, s->light);
  EXPECT_EQ(s, vntr_getsector(3));
  EXPECT_EQ(nullptr, vntr_getsector(2));
  EXPECT_EQ(nullptr, vntr_getsector(1024));
  EXPECT_EQ(nullptr, vntr_addsector(1024, 0, 0, 0, 0));
  vntr_addvertex(0, 0, 0);
  // Vertices 0 and 1 span a 3-4-5 triangle, so the line has length 5 and direction (3/5, 4/5).
  // Vertex 2 repeats vertex 1 to give a line of no length.
  vntr_addvertex(1, 3, 4);
  vntr_addvertex(2, 3, 4);
  LineRecord* l = vntr_addline(3, 0, 1, 9);
  ASSERT_NE(nullptr, l);
  EXPECT_EQ(0x201u, l->flags);
  EXPECT_EQ(3, l->frontSector);
  EXPECT_EQ(3, l->backSector);
  EXPECT_EQ(9, l->upperTexture);
  EXPECT_FLOAT_EQ(5.0f, l->length);
  EXPECT_FLOAT_EQ(0.6f, l->ux);
  EXPECT_FLOAT_EQ(0.8f, l->uy);
  // A line between equal points gets length 0.01 instead of 0, and a zero direction.
  LineRecord* zero = vntr_addline(3, 1, 2, 9);
  EXPECT_FLOAT_EQ(0.01f, zero->length);
  EXPECT_EQ(0, zero->ux);
  EXPECT_EQ(0, zero->uy);
  EXPECT_EQ(l->id + 1, zero->id);
  // Lines are appended to their sector's list, so the first added stays firstLine.
  EXPECT_EQ(l, s->firstLine);
  EXPECT_EQ(zero, s->lastLine);
  EXPECT_EQ(nullptr, vntr_addline(7, 0, 1, 9)) << "empty sector slot";
  EXPECT_EQ(nullptr, vntr_addline(3, 0, 5000, 9)) << "vertex outside the table";
  // Moving a vertex and fixing the line re-derives it.
  vntr_addvertex(1, 0, 10);
  vntr_fixline(l);
  EXPECT_FLOAT_EQ(10.0f, l->length);
}

TEST_F(EngineTest, FindSectorPrefersHigherSlotAndRejectsOutside) {
  Start();
  Room(0, 0, 0, 100, 100, 0, 64, 0, 0, 0);
  // The rooms overlap from 50 to 100 on both axes, so (75,75) lies in both and slot 5 wins over
  // slot 0.
  Room(5, 50, 50, 150, 150, 0, 64, 0, 0, 0);
  EXPECT_EQ(0, vntr_findsector(10, 10));
  EXPECT_EQ(5, vntr_findsector(75, 75));
  EXPECT_EQ(5, vntr_findsector(140, 140));
  EXPECT_EQ(-1, vntr_findsector(-10, 10));
  EXPECT_EQ(-1, vntr_findsector(200, 10));
}

TEST_F(EngineTest, DeleteSectorSealsNeighbours) {
  Start();
  // Two rooms sharing the line x = 100 as a two-sided line made by fixupsector.
  vntr_addvertex(0, 0, 0);
  vntr_addvertex(1, 100, 0);
  vntr_addvertex(2, 100, 100);
  vntr_addvertex(3, 0, 100);
  vntr_addvertex(4, 200, 0);
  vntr_addvertex(5, 200, 100);
  vntr_addsector(0, 0, 0, 0, 64);
  vntr_addsector(1, 0, 0, 0, 64);
  vntr_addline(0, 0, 1, 0);
  // Each room lists its lines in the same winding, so the shared edge runs 1 to 2 here and 2 to 1
  // in sector 1.
  LineRecord* shared0 = vntr_addline(0, 1, 2, 0);
  vntr_addline(0, 2, 3, 0);
  vntr_addline(0, 3, 0, 0);
  vntr_addline(1, 1, 4, 0);
  vntr_addline(1, 4, 5, 0);
  vntr_addline(1, 5, 2, 0);
  LineRecord* shared1 = vntr_addline(1, 2, 1, 0);
  // addline leaves a line solid, with its back sector equal to its front, so the opening is made
  // by hand on both sides.
  shared0->backSector = 1;
  shared0->flags = 0;
  shared1->backSector = 0;
  shared1->flags = 0;
  vntr_deletesector(1);
  EXPECT_EQ(nullptr, vntr_getsector(1));
  // Deleting sector 1 must close the line that led into it. Only shared0 is checked, since shared1
  // belonged to the deleted sector.
  EXPECT_EQ(0x201u, shared0->flags & 0x201u);
  EXPECT_EQ(0, shared0->backSector);
  // fixupsector gives lines pointing at an empty slot back = front and solid flags.
  shared0->backSector = 9;
  shared0->flags = 0;
  vntr_fixupsector(0);
  EXPECT_EQ(0, shared0->backSector);
  EXPECT_EQ(0x201u, shared0->flags);
}

TEST_F(EngineTest, ActorsAndTypes) {
  Start();
  SolidTexture(7, 7, 40, 96, kRed);
  Room(0, 0, 0, 256, 256, 16, 200, 0, 0, 0);
  // Type names keep eight characters. The addtype calls return 1 for success and 0 for refusal,
  // unlike addbitmap, where 0 is success.
  EXPECT_EQ(1, vntr_addtypeinfo(2, 4, 8, "IMPISH-NAME"));
  EXPECT_STREQ("IMPISH-N", vntr_gettypename(2));
  EXPECT_EQ(8, vntr_gettypedirs(2));
  EXPECT_EQ(4, vntr_gettypeframes(2));
  EXPECT_EQ(0, vntr_addtypeinfo(32, 1, 1, "x"));
  EXPECT_EQ(1, vntr_addtypedata(2, 0, 0, 7, 1));
  // The last argument is packed above the texture number: 1024 + 7 = 1031.
  EXPECT_EQ(1031, vntr_gettypedata(2, 0, 0));
  EXPECT_EQ(0, vntr_addtypedata(2, 16, 0, 7, 0));
  EXPECT_EQ(0, vntr_addtypedata(2, 0, 36, 7, 0));
  EXPECT_EQ(0, vntr_gettypedata(2, 0, 36));
  // Stores plain texture 7 again before actors of this type are made.
  vntr_addtypedata(2, 0, 0, 7, 0);

  // Sector -1 makes the engine look the sector up from the position. The size comes from the 40 x
  // 96 texture: radius 40 / 2 = 20, and eye half the height below top, 112 - 48 = 64.
  ActorRecord* a = vntr_addactor(3, 2, 100, 100, 0, -1);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(1, a->inUse);
  EXPECT_EQ(3, a->number);
  EXPECT_FLOAT_EQ(20, a->radius);
  EXPECT_FLOAT_EQ(96, a->height);
  EXPECT_FLOAT_EQ(16 + 96, a->top) << "placed on its sector's floor";
  EXPECT_FLOAT_EQ(16 + 96 - 48, a->eye);
  EXPECT_FLOAT_EQ(1.0f, a->hostWord1);
  EXPECT_EQ(1, a->hostWord5);
  ASSERT_NE(nullptr, a->spriteLine);
  EXPECT_EQ(2, a->spriteLine->kind);
  EXPECT_NE(std::string::npos, DebugLog().find("Using bitmap 7 for actor type 2\n"));
  EXPECT_NE(std::string::npos, DebugLog().find("Actor physht = 96.000000. Bitmap w,h: (96,40)"));

  ActorRecord* b = vntr_addactor(4, 2, 100, 100, 300, 0);
  EXPECT_FLOAT_EQ(300, b->top) << "a given sector keeps the given top";
  EXPECT_EQ(nullptr, vntr_addactor(1024, 2, 0, 0, 0, -1));

  // Moving outside the room returns -1 and clears the actor's sector in the same record, so the
  // pointer a still shows the change.
  EXPECT_EQ(-1, vntr_positionactor(3, -50, -50, 0, 100));
  EXPECT_EQ(-1, a->sector);
  // The sector is looked up anew from the position, and top is set from its floor again: 16 + 96 =
  // 112.
  SectorRecord* s = vntr_updateactorinfo(3, 50, 60, 0, 12, 0, 0);
  EXPECT_EQ(vntr_getsector(0), s);
  EXPECT_EQ(0, a->sector);
  EXPECT_EQ(12, a->angle);
  EXPECT_FLOAT_EQ(112, a->top);
  // Outside every sector, placing puts the actor in sector 0.
  vntr_updateactorinfo(3, -500, 60, 0, 12, 5, 0);
  EXPECT_EQ(0, a->sector);
  // Slot 900 was never given an actor, so there is no sector to return.
  EXPECT_EQ(nullptr, vntr_fixactor(vntr_getactor(900)));
}
