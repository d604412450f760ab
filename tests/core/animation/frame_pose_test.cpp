// The posed frame tree against hand-computed matrices, and what a model's animation holds.
#include "core/animation/frame_pose.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/animation/key_channel.h"
#include "core/scene/frame_cursor.h"
#include "support/matrices.h"

namespace cme {
namespace {

using test::Translation;

void AddKey(Frame& f, int type, int time, std::vector<float> values) {
  f.hasAnimation = true;
  f.animationKey.keyType = type;
  f.animationKey.keys.emplace_back(time, static_cast<int>(values.size()), values.data());
}

// root (moved by (0, 2, 0)) -> arm (at (1, 0, 0), turning a quarter about z over 100 ticks)
// -> hand (at (1, 0, 0)); root -> tail (matrix keys that are not played: type 3).
Frame Arm() {
  Frame root("root");
  root.frameMatrix = Translation(0, 2, 0);
  Frame arm("arm");
  arm.frameMatrix = Translation(1, 0, 0);
  const float c = std::sqrt(0.5f);
  AddKey(arm, kRotationKeys, 0, {1, 0, 0, 0});
  AddKey(arm, kRotationKeys, 100, {c, 0, 0, c});
  Frame hand("hand");
  hand.frameMatrix = Translation(1, 0, 0);
  arm.children.push_back(hand);
  root.children.push_back(arm);
  Frame tail("tail");
  AddKey(tail, 3, 0, std::vector<float>(16, 0.0f));
  AddKey(tail, 3, 40, std::vector<float>(16, 0.0f));
  root.children.push_back(tail);
  return root;
}

TEST(FramePoseTest, PosedWorldTransformsFollowTheTreeAsComputedByHand) {
  Frame root = Arm();
  FramePose pose;
  PoseFrames(root, 100, pose);
  ASSERT_EQ(pose.world.size(), 4u);
  EXPECT_EQ(pose.parent, (std::vector<int>{-1, 0, 1, 0}));
  // arm: a quarter turn, at (1, 0, 0) + (0, 2, 0).
  const float arm[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 0, 1};
  // hand: (1, 0, 0) turned to (0, 1, 0), then moved with the arm: (1, 3, 0), turned as the arm.
  const float hand[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 3, 0, 1};
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(pose.world[1].m[i], arm[i], 1e-6) << i;
    EXPECT_NEAR(pose.world[2].m[i], hand[i], 1e-6) << i;
  }
  // The frame whose keys are not played stays where it is.
  EXPECT_EQ(pose.world[3], Translation(0, 2, 0));
  // The model itself is not changed by posing.
  EXPECT_EQ(root.children[0].frameMatrix, Translation(1, 0, 0));
}

TEST(FramePoseTest, RestPoseAndPoseBeforeTheKeysAreTheWalksOwnMatrices) {
  Frame root = Arm();
  // A rest transform with a rotation and a scale, so that a different product order would show.
  root.children[0].children[0].frameMatrix = {{0, 3, 0, 0, -3, 0, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1}};
  FramePose rest, atStart;
  RestPose(root, rest);
  PoseFrames(root, -50, atStart);
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  std::size_t i = 0;
  do {
    ASSERT_LT(i, rest.world.size());
    EXPECT_EQ(rest.world[i], cursor.GetFrameMatrix()) << i;
    ++i;
  } while (cursor.IncRenderList());
  EXPECT_EQ(i, rest.world.size());
  // Before its first key the arm holds that key, no turn: the rest pose again.
  for (std::size_t k = 0; k < rest.world.size(); ++k) {
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(atStart.world[k].m[e], rest.world[k].m[e], 1e-6);
  }
}

TEST(FramePoseTest, SummaryListsAnimatedFramesWithTheirChannels) {
  Model model;
  model.root = Arm();
  const AnimationSummary s = SummarizeAnimation(model.root);
  ASSERT_EQ(s.channels.size(), 2u);
  EXPECT_EQ(s.channels[0].name, "arm");
  EXPECT_EQ(s.channels[0].walkIndex, 1);
  EXPECT_EQ(s.channels[0].keyCount, 2u);
  EXPECT_EQ(s.channels[0].lastTime, 100);
  EXPECT_TRUE(s.channels[0].played);
  EXPECT_EQ(s.channels[1].name, "tail");
  EXPECT_FALSE(s.channels[1].played);
  EXPECT_TRUE(s.hasKeys);
  EXPECT_EQ(s.firstTime, 0);
  EXPECT_EQ(s.lastTime, 100);
  EXPECT_EQ(TicksPerSecond(model), 4800);
  model.animTicksPerSecond = 30;
  EXPECT_EQ(TicksPerSecond(model), 30);
  EXPECT_FALSE(SummarizeAnimation(model.root.children[0].children[0]).hasKeys);
}

}  // namespace
}  // namespace cme
