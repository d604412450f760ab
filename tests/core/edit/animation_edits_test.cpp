// The animation edits: each one undo step with its caption, done, undone and redone; retiming
// the model or one frame; keys set from a frame's own transform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/animation/key_channel.h"
#include "core/edit/data_handler.h"
#include "core/scene/frame_cursor.h"

namespace cme {
namespace {

AnimationKey Keys(int type, const std::vector<int>& times) {
  AnimationKey k;
  k.keyType = type;
  const std::vector<float> values(static_cast<std::size_t>(KeyValueCount(type)), 1.0f);
  for (int t : times) k.keys.emplace_back(t, static_cast<int>(values.size()), values.data());
  return k;
}

std::vector<int> Times(const Frame& f) {
  std::vector<int> out;
  for (const TimedFloatKeys& k : f.animationKey.keys) out.push_back(k.time);
  return out;
}

// root -> arm (position keys at 0, 10, 20) -> hand (rotation keys at 5, 15); root -> tail
// (no animation, moved to (1, 2, 3)).
struct Doc {
  DataHandler h;
  Doc() {
    Frame arm("arm");
    arm.hasAnimation = true;
    arm.animationKey = Keys(kPositionKeys, {0, 10, 20});
    Frame hand("hand");
    hand.hasAnimation = true;
    hand.animationKey = Keys(kRotationKeys, {5, 15});
    arm.children.push_back(hand);
    Frame tail("tail");
    tail.frameMatrix.m[12] = 1;
    tail.frameMatrix.m[13] = 2;
    tail.frameMatrix.m[14] = 3;
    h.root.children = {arm, tail};
    RefreshFrameAddresses(h.root);
  }
  Frame& arm() { return h.root.children[0]; }
  Frame& hand() { return h.root.children[0].children[0]; }
  Frame& tail() { return h.root.children[1]; }
  const char* caption() const {
    return UndoCaption(h.undoList[static_cast<std::size_t>(h.undoPos)]);
  }
};

TEST(AnimationEditsTest, DeleteTakesTheChannelAwayInOneStep) {
  Doc d;
  const AnimationKey keys = d.arm().animationKey;
  d.h.DeleteAnimation(d.arm());
  EXPECT_FALSE(d.arm().hasAnimation);
  EXPECT_TRUE(d.arm().animationKey.keys.empty());
  EXPECT_TRUE(d.h.Modified);
  ASSERT_EQ(d.h.undoList.size(), 1u);
  EXPECT_STREQ(d.caption(), "Delete Animation");
  const UndoResult undone = d.h.Undo();
  EXPECT_TRUE(undone.rebuildTree);
  EXPECT_TRUE(d.arm().hasAnimation);
  EXPECT_EQ(d.arm().animationKey, keys);
  d.h.Redo();
  EXPECT_FALSE(d.arm().hasAnimation);
  // A frame without animation has nothing to delete: no step.
  d.h.DeleteAnimation(d.tail());
  EXPECT_EQ(d.h.undoList.size(), 1u);
}

TEST(AnimationEditsTest, RetimeScalesOrShiftsTheKeysOfTheModelOrOneFrame) {
  struct Case {
    const char* what;
    bool wholeModel;
    double factor, shift;
    std::vector<int> arm, hand;
  };
  const Case cases[] = {
      {"model twice as slow", true, 2, 0, {0, 20, 40}, {10, 30}},
      {"model shifted", true, 1, -5, {-5, 5, 15}, {0, 10}},
      {"arm a third as long, rounded", false, 1.0 / 3, 0, {0, 3, 7}, {5, 15}},
      {"arm turned round", false, -1, 20, {0, 10, 20}, {5, 15}},
  };
  for (const Case& c : cases) {
    Doc d;
    ASSERT_TRUE(d.h.RetimeAnimation(c.wholeModel ? nullptr : &d.arm(), c.factor, c.shift))
        << c.what;
    EXPECT_EQ(Times(d.arm()), c.arm) << c.what;
    EXPECT_EQ(Times(d.hand()), c.hand) << c.what;
    EXPECT_FALSE(d.tail().hasAnimation) << c.what;
    ASSERT_EQ(d.h.undoList.size(), 1u) << c.what;
    EXPECT_STREQ(d.caption(), "Retime Animation");
    d.h.Undo();
    EXPECT_EQ(Times(d.arm()), (std::vector<int>{0, 10, 20})) << c.what;
    EXPECT_EQ(Times(d.hand()), (std::vector<int>{5, 15})) << c.what;
    d.h.Redo();
    EXPECT_EQ(Times(d.arm()), c.arm) << c.what;
  }
  // Times that would leave the ticks' range, and frames without keys, change nothing.
  Doc d;
  EXPECT_FALSE(d.h.RetimeAnimation(nullptr, 1e9, 0));
  EXPECT_FALSE(d.h.RetimeAnimation(&d.tail(), 2, 0));
  EXPECT_TRUE(d.h.undoList.empty());
  EXPECT_EQ(Times(d.arm()), (std::vector<int>{0, 10, 20}));
}

TEST(AnimationEditsTest, SetKeyTakesTheFramesOwnTransformAtTheTime) {
  Doc d;
  // A new channel: matrix keys, the transform as it is.
  ASSERT_TRUE(d.h.SetKey(d.tail(), 7));
  EXPECT_STREQ(d.caption(), "Set Key");
  ASSERT_TRUE(d.tail().hasAnimation);
  EXPECT_EQ(d.tail().animationKey.keyType, kMatrixKeys);
  ASSERT_EQ(d.tail().animationKey.keys.size(), 1u);
  EXPECT_EQ(d.tail().animationKey.keys[0].time, 7);
  EXPECT_EQ(d.tail().animationKey.keys[0].values,
            std::vector<float>(d.tail().frameMatrix.m, d.tail().frameMatrix.m + 16));
  d.h.Undo();
  EXPECT_FALSE(d.tail().hasAnimation);
  // In a channel of positions: between keys it is inserted in time order, at a key's time it
  // replaces that key.
  d.arm().frameMatrix.m[12] = 4;
  ASSERT_TRUE(d.h.SetKey(d.arm(), 15));
  EXPECT_EQ(Times(d.arm()), (std::vector<int>{0, 10, 15, 20}));
  EXPECT_EQ(d.arm().animationKey.keys[2].values, (std::vector<float>{4, 0, 0}));
  ASSERT_TRUE(d.h.SetKey(d.arm(), 10));
  EXPECT_EQ(Times(d.arm()), (std::vector<int>{0, 10, 15, 20}));
  EXPECT_EQ(d.arm().animationKey.keys[1].values, (std::vector<float>{4, 0, 0}));
  EXPECT_EQ(d.h.undoList.size(), 2u);
  d.h.Undo();
  EXPECT_EQ(d.arm().animationKey.keys[1].values, (std::vector<float>{1, 1, 1}));
  // Keys of a type that is not played are left alone.
  d.hand().animationKey.keyType = 3;
  EXPECT_FALSE(d.h.SetKey(d.hand(), 0));
}

}  // namespace
}  // namespace cme
