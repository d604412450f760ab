// The play state of a model window: playing, looping or holding at the end, scrubbing, and
// stopping back to the rest pose.
#include "core/animation/timeline.h"

#include <gtest/gtest.h>

#include "core/animation/key_channel.h"

namespace cme {
namespace {

Model Walker() {
  Model model;
  model.animTicksPerSecond = 100;
  Frame leg("leg");
  leg.hasAnimation = true;
  leg.animationKey.keyType = kPositionKeys;
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  leg.animationKey.keys.emplace_back(20, 3, a);
  leg.animationKey.keys.emplace_back(120, 3, b);
  model.root.children.push_back(leg);
  return model;
}

TEST(TimelineTest, PlaysAtTheFilesSpeedAndLoopsOrHoldsAtTheEnd) {
  Model model = Walker();
  Timeline t;
  t.Reset(model);
  EXPECT_TRUE(t.hasKeys());
  EXPECT_EQ(t.ticksPerSecond, 100);
  EXPECT_FALSE(t.posed());
  EXPECT_FALSE(t.Advance(0.1)) << "a stopped timeline does not move";
  t.Play();
  EXPECT_TRUE(t.Advance(0.5));
  EXPECT_DOUBLE_EQ(t.tick(), 70);
  EXPECT_EQ(t.TimeText(), "Tick 70 of 20-120, 0.500 s");
  EXPECT_NEAR(t.Pose(model).world[1].m[12], 5, 1e-6);
  t.Advance(0.7);  // 140: past the end, round to 40
  EXPECT_DOUBLE_EQ(t.tick(), 40);
  EXPECT_EQ(t.state(), Timeline::State::Playing);
  t.loop = false;
  t.Advance(2);
  EXPECT_DOUBLE_EQ(t.tick(), 120);
  EXPECT_EQ(t.state(), Timeline::State::Paused);
  t.Play();  // from the start again
  EXPECT_DOUBLE_EQ(t.tick(), 20);
  t.ticksPerSecond = 200;
  t.Advance(0.25);
  EXPECT_DOUBLE_EQ(t.tick(), 70);
}

TEST(TimelineTest, ScrubbingPosesAndStopGoesBackToTheRestPose) {
  Model model = Walker();
  Timeline t;
  t.Reset(model);
  t.SetTick(500);
  EXPECT_EQ(t.state(), Timeline::State::Paused);
  EXPECT_DOUBLE_EQ(t.tick(), 120);
  EXPECT_NEAR(t.Pose(model).world[1].m[12], 10, 1e-6);
  t.Stop();
  EXPECT_FALSE(t.posed());
  EXPECT_DOUBLE_EQ(t.tick(), 20);
  // A model without keys has nothing to play.
  Model still;
  t.Reset(still);
  EXPECT_FALSE(t.hasKeys());
  EXPECT_EQ(t.ticksPerSecond, 4800);
  t.Play();
  EXPECT_FALSE(t.posed());
}

}  // namespace
}  // namespace cme
