// A scripted walk through hand-built rooms: collision, sliding, steps, gravity, triggers,
// teleports and the order of the three host callbacks.
#include "EngineFixture.h"

#include <cmath>

using namespace enginetest;

namespace {

std::vector<std::string> events;
int lineResult = 0;

int OnLine(ActorRecord* m, LineRecord* l) {
  events.push_back("line " + std::to_string(l->id));
  return lineResult;
}
int OnSector(ActorRecord* m, SectorRecord* s) {
  events.push_back("sector " + std::to_string(s->index));
  return 0;
}
int OnActor(ActorRecord* m, ActorRecord* other) {
  events.push_back("actor " + std::to_string(other->number));
  return 0;
}

class WalkTest : public EngineTest {
 protected:
  // Room 0 (0,0)-(512,512) floor 0 ceiling 128; room 1 (512,0)-(1024,512) with the given
  // floor and ceiling; the line x = 512 is two-sided. The walker is actor 0 (64 high, eye
  // 32 above its floor) at (256,256) facing +x.
  void Build(float floor1, float ceil1) {
    Start();
    Room(0, 0, 0, 512, 512, 0, 128, 0, 0, 0);
    Room(1, 512, 0, 1024, 512, floor1, ceil1, 0, 0, 0);
    front_ = vntr_getsector(0)->firstLine->next;  // (512,0)->(512,512)
    back_ = vntr_getsector(1)->lastLine;          // (512,512)->(512,0)
    front_->flags = back_->flags = 0;
    front_->backSector = 1;
    back_->backSector = 0;
    back_->id = front_->id;
    walker_ = vntr_addactor(0, 0, 256, 256, 0, -1);
    vntr_render(0, 0);  // frame tick 2 from now on
    events.clear();
    lineResult = 0;
    vntr_setlinecallback(OnLine);
    vntr_setsectcallback(OnSector);
    vntr_setactorcallback(OnActor);
  }
  void Settle() {
    for (int i = 0; i < 200; ++i) vntr_checkactor(0);
  }
  LineRecord *front_ = nullptr, *back_ = nullptr;
  ActorRecord* walker_ = nullptr;
};

}  // namespace

TEST_F(WalkTest, SolidWallStopsEighteenUnitsAwayAndSlides) {
  Build(0, 128);
  back_->flags = front_->flags = 0x201;  // make the shared line a wall
  vntr_moveactor(0, 400);
  EXPECT_NEAR(494.0f, walker_->x, 0.01f);
  EXPECT_NEAR(256.0f, walker_->y, 0.01f);
  // At 45 degrees it slides along the wall into the corner. Each step handles the nearest
  // blocking wall only, so the other wall of the corner may be approached closer than 18.
  vntr_spinactor(0, 128);
  vntr_moveactor(0, 600);
  EXPECT_NEAR(494.0f, walker_->x, 0.5f);
  EXPECT_GT(walker_->y, 470.0f);
  EXPECT_LT(walker_->y, 512.0f);
  EXPECT_EQ(0, walker_->sector);
  // Backward: angle + 512, the angle itself unchanged.
  const int angle = walker_->angle;
  const float x0 = walker_->x;
  vntr_moveactor(0, -10);
  EXPECT_EQ(angle, walker_->angle);
  EXPECT_NEAR(x0 - 10 * std::cos(3.14159265f / 4), walker_->x, 0.05f);
}

TEST_F(WalkTest, StepsClimbedOnlyUpToEightBelowTheEye) {
  struct Case {
    float floor1;
    bool passes;
  } cases[] = {{16, true}, {23.5f, true}, {24, false}, {40, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.floor1);
    Build(c.floor1, 200);
    vntr_moveactor(0, 300);
    if (!c.passes) {
      EXPECT_NEAR(494.0f, walker_->x, 0.01f);
      EXPECT_EQ(0, walker_->sector);
    } else {
      EXPECT_NEAR(556.0f, walker_->x, 0.01f);
      EXPECT_EQ(1, walker_->sector);
      // Climbing: first lifted to rest - height/2 + 8 (or kept), then 4 x tick per check.
      const float rest = c.floor1 + 64;
      vntr_checkactor(0);
      EXPECT_FLOAT_EQ(std::min(std::max(64.0f, rest - 32 + 8) + 8, rest), walker_->top);
      Settle();
      EXPECT_FLOAT_EQ(rest, walker_->top);
      EXPECT_FLOAT_EQ(rest - 32, walker_->eye);
    }
    vntr_cleanup();
    started_ = false;
    nextVertex_ = 0;
  }
}

TEST_F(WalkTest, LowCeilingBlocks) {
  Build(0, 39);  // ceiling below eye + 8
  vntr_moveactor(0, 300);
  EXPECT_NEAR(494.0f, walker_->x, 0.01f);
}

TEST_F(WalkTest, GravityAndJump) {
  Build(0, 128);
  vntr_getsector(0)->ceilingHeight = 400;
  walker_->top = 164;  // 100 above its rest
  vntr_checkactor(0);
  EXPECT_FLOAT_EQ(2, walker_->verticalSpeed);
  EXPECT_FLOAT_EQ(164 - 0.5f, walker_->top);
  Settle();
  EXPECT_FLOAT_EQ(64, walker_->top);
  // A jump set by the host: speed -16 raises the actor by 3.5 and leaves -14.
  walker_->verticalSpeed = -16;
  vntr_checkactor(0);
  EXPECT_FLOAT_EQ(67.5f, walker_->top);
  EXPECT_FLOAT_EQ(-14, walker_->verticalSpeed);
  // Bumping the ceiling: top stops 8 below it.
  vntr_getsector(0)->ceilingHeight = 128;
  walker_->verticalSpeed = -400;
  vntr_checkactor(0);
  EXPECT_FLOAT_EQ(120, walker_->top);
  EXPECT_FLOAT_EQ(0, walker_->verticalSpeed);
  // Spin decays by one per check; the angle is turned only by spinactor.
  EXPECT_EQ(1021, vntr_spinactor(0, -3));
  vntr_checkactor(0);
  EXPECT_EQ(-2, walker_->spin);
  EXPECT_EQ(1021, walker_->angle);
}

TEST_F(WalkTest, CallbacksFireInOrder) {
  Build(0, 128);
  front_->special = back_->special = 0x0400;
  vntr_getsector(1)->hostFlags = 0x0400;
  // A passable actor with an outline at x = 400 in room 0.
  vntr_addtypeinfo(1, 1, 1, "POST");
  vntr_addtypedata(1, 0, 0, 0, 0);
  ActorRecord* post = vntr_addactor(5, 1, 400, 256, 0, -1);
  post->flags = 0x4000 | 0x0004;
  vntr_moveactor(0, 344);
  const std::vector<std::string> expected = {"actor 5", "line " + std::to_string(front_->id),
                                             "sector 1"};
  EXPECT_EQ(expected, events);
  EXPECT_NEAR(600.0f, walker_->x, 0.01f);
  // Walking back fires the line callback of the back side; room 0 is not watched.
  events.clear();
  vntr_spinactor(0, 512);
  vntr_moveactor(0, 150);
  const std::vector<std::string> back = {"line " + std::to_string(front_->id)};
  EXPECT_EQ(back, events);
}

TEST_F(WalkTest, SolidActorOutlineBlocks) {
  Build(0, 128);
  vntr_addtypeinfo(1, 1, 1, "POST");
  vntr_addtypedata(1, 0, 0, 0, 0);
  ActorRecord* post = vntr_addactor(5, 1, 400, 256, 0, -1);
  post->flags = 0x4000;
  vntr_moveactor(0, 300);
  EXPECT_NEAR(382.0f, walker_->x, 0.01f);
  EXPECT_TRUE(events.empty());
}

TEST_F(WalkTest, CallbackResultEndsTheStepsCrossings) {
  // A watched passable line at x = 480 just before the wall at x = 494 - 18: with the
  // callback answering 1 the wall is not handled in that step and the step ends at its target.
  Build(0, 128);
  back_->flags = front_->flags = 0x201;
  vntr_addvertex(40, 480, 512);
  vntr_addvertex(41, 480, 0);
  LineRecord* tripwire = vntr_addline(0, 40, 41, 0);  // faces the walker at x < 480
  tripwire->flags = 0;
  tripwire->special = 0x0400;
  walker_->x = 475;
  lineResult = 1;
  vntr_moveactor(0, 17);
  EXPECT_NEAR(492.0f, walker_->x, 0.01f) << "the wall 20 units ahead was not handled";
  lineResult = 0;
}

TEST_F(WalkTest, OneShotTriggerAndTextureSwap) {
  Build(0, 128);
  front_->flags = back_->flags = 0x0002;
  front_->special = back_->special = 0x0010 | 0x0100;
  front_->alternateTexture = back_->alternateTexture = 9;
  vntr_moveactor(0, 300);
  EXPECT_EQ(0u, front_->flags & 0x0002) << "disarmed";
  EXPECT_EQ(0u, back_->flags & 0x0002) << "disarmed from the other side too";
  EXPECT_EQ(9, front_->middleTexture);
  // Crossing back does nothing now.
  vntr_spinactor(0, 512);
  vntr_moveactor(0, 300);
  EXPECT_EQ(9, front_->middleTexture);
  EXPECT_EQ(0, back_->middleTexture);
}

TEST_F(WalkTest, TeleportEndsTheStep) {
  Build(0, 128);
  front_->flags = 0x0002;
  front_->special = 0x0020;
  front_->specialA = 800;
  front_->specialB = 100;
  front_->specialC = 256;
  vntr_moveactor(0, 300);
  EXPECT_EQ(1, walker_->sector);
  EXPECT_EQ(256, walker_->angle);
  // The steps after the teleport go on from the new place along the old direction.
  EXPECT_NEAR(828.0f, walker_->x, 0.01f);
  EXPECT_NEAR(100.0f, walker_->y, 0.01f);
}

TEST_F(WalkTest, MoveOutsideEverySectorIsNotMade) {
  Build(0, 128);
  front_->flags = back_->flags = 0;
  back_->vertex1 = front_->vertex2;  // share the vertices, as a level file's sides do
  back_->vertex2 = front_->vertex1;
  vntr_deletesector(1);  // seals the line again
  EXPECT_EQ(0x201u, front_->flags & 0x201u);
  walker_->x = 500;
  walker_->angle = 0;
  vntr_moveactor(0, 5);
  EXPECT_NEAR(494.0f, walker_->x, 0.01f);
}

// A move longer than any level ends: against the wall for a huge distance, where taking 17
// off a float no longer changes it; not at all for an endless one.
TEST_F(WalkTest, MovesTooLongForAFloatStillEnd) {
  Build(0, 128);
  back_->flags = front_->flags = 0x201;
  struct Case {
    float distance;
    float x;  // where the walker ends, from (256, 256) facing +x
  } cases[] = {{3e8f, 494.0f}, {1e30f, 494.0f}, {-1e30f, 18.0f},
               {INFINITY, 256.0f}, {-INFINITY, 256.0f}, {NAN, 256.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    walker_->x = 256;
    walker_->y = 256;
    vntr_moveactor(0, c.distance);
    EXPECT_NEAR(c.x, walker_->x, 0.01f);
    EXPECT_NEAR(256.0f, walker_->y, 0.01f);
    EXPECT_EQ(0, walker_->sector);
  }
}
