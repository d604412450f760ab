// What a key means: each key type at, between and beyond its keys, the shorter way round for
// rotations, and what is not played.
#include "core/animation/key_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/matrices.h"

namespace cme {
namespace {

using test::ExpectNear;

const float kC45 = std::sqrt(0.5f);  // cos and sin of 45 degrees

AnimationKey Channel(int keyType, std::vector<std::pair<int, std::vector<float>>> keys) {
  AnimationKey k;
  k.keyType = keyType;
  for (auto& [time, values] : keys)
    k.keys.emplace_back(time, static_cast<int>(values.size()), values.data());
  return k;
}

// Rows 0..2 and the translation of a row-vector matrix, as written by hand.
FrameTransformMatrix Rows(std::vector<float> r0, std::vector<float> r1, std::vector<float> r2,
                          std::vector<float> t) {
  FrameTransformMatrix m;
  for (int j = 0; j < 3; ++j) {
    m.m[j] = r0[j];
    m.m[4 + j] = r1[j];
    m.m[8 + j] = r2[j];
    m.m[12 + j] = t[j];
  }
  return m;
}

// The rest transform the channels replace parts of: scale 2, a quarter turn about z, moved to
// (7, 8, 9).
FrameTransformMatrix Rest() { return Rows({0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {7, 8, 9}); }

std::vector<int> timesOf(const std::vector<const TimedFloatKeys*>& keys) {
  std::vector<int> times;
  for (const TimedFloatKeys* k : keys) times.push_back(k->time);
  return times;
}

struct Case {
  const char* what;
  AnimationKey channel;
  double time;
  FrameTransformMatrix want;
};

TEST(KeyChannelTest, EachKeyTypeReplacesItsPartAtBetweenAndBeyondKeys) {
  const AnimationKey position = Channel(kPositionKeys, {{0, {0, 0, 0}}, {100, {10, 20, 30}}});
  const AnimationKey scale = Channel(kScaleKeys, {{0, {1, 1, 1}}, {100, {3, 5, 7}}});
  const AnimationKey rotation =
      Channel(kRotationKeys, {{0, {1, 0, 0, 0}}, {100, {kC45, 0, 0, kC45}}});
  std::vector<float> a(16, 0.0f), b(16, 0.0f);
  for (int i = 0; i < 16; ++i) {
    a[i] = static_cast<float>(i);
    b[i] = static_cast<float>(i) + 4;
  }
  const AnimationKey matrix = Channel(kMatrixKeys, {{10, a}, {30, b}});
  FrameTransformMatrix lerped;
  for (int i = 0; i < 16; ++i) lerped.m[i] = static_cast<float>(i) + 1;

  const Case cases[] = {
      {"position at the first key", position, 0, Rows({0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {0, 0, 0})},
      {"position half way", position, 50, Rows({0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {5, 10, 15})},
      {"position before the first key", position, -20,
       Rows({0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {0, 0, 0})},
      {"position after the last key", position, 400,
       Rows({0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {10, 20, 30})},
      {"scale at the last key", scale, 100, Rows({0, 3, 0}, {-5, 0, 0}, {0, 0, 7}, {7, 8, 9})},
      {"scale half way", scale, 50, Rows({0, 2, 0}, {-3, 0, 0}, {0, 0, 4}, {7, 8, 9})},
      {"rotation at the first key", rotation, 0, Rows({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {7, 8, 9})},
      {"rotation half way: an eighth of a turn", rotation, 50,
       Rows({2 * kC45, 2 * kC45, 0}, {-2 * kC45, 2 * kC45, 0}, {0, 0, 2}, {7, 8, 9})},
      {"rotation after the last key", rotation, 101,
       Rows({0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {7, 8, 9})},
      {"matrix a quarter of the way", matrix, 15, lerped},
  };
  for (const Case& c : cases) {
    FrameTransformMatrix local = Rest();
    ApplyChannel(c.channel, c.time, local);
    ExpectNear(local, c.want, c.what);
  }
}

TEST(KeyChannelTest, RotationsTakeTheShorterWayWhateverTheSignOfAKey) {
  // The quarter turn about z written with both signs: half way is an eighth of a turn either way.
  const FrameTransformMatrix eighth = Rows({kC45, kC45, 0}, {-kC45, kC45, 0}, {0, 0, 1}, {0, 0, 0});
  for (const float sign : {1.0f, -1.0f}) {
    const AnimationKey k =
        Channel(kRotationKeys, {{0, {1, 0, 0, 0}}, {10, {sign * kC45, 0, 0, sign * kC45}}});
    FrameTransformMatrix local;
    ApplyChannel(k, 5, local);
    ExpectNear(local, eighth, sign > 0 ? "positive key" : "negated key");
  }
  // One rotation written with both signs stays that rotation between its keys.
  const AnimationKey same =
      Channel(kRotationKeys, {{0, {kC45, 0, 0, kC45}}, {10, {-kC45, 0, 0, -kC45}}});
  FrameTransformMatrix local;
  ApplyChannel(same, 5, local);
  ExpectNear(local, Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}), "same rotation");
}

TEST(KeyChannelTest, KeysInAnyOrderAndDamagedKeysAreLeftOut) {
  // Out of file order; the key with two values instead of three is not used.
  const AnimationKey k =
      Channel(kPositionKeys, {{100, {10, 0, 0}}, {50, {99, 99}}, {0, {0, 0, 0}}});
  float v[3];
  ASSERT_TRUE(SampleChannel(k, 25, v));
  EXPECT_FLOAT_EQ(v[0], 2.5f);
  EXPECT_EQ(timesOf(PlayedKeys(k)), (std::vector<int>{0, 100}));
  // Of two keys at one time the first plays, and that time is played once.
  const AnimationKey twice =
      Channel(kPositionKeys, {{10, {1, 0, 0}}, {0, {0, 0, 0}}, {10, {2, 0, 0}}});
  ASSERT_TRUE(SampleChannel(twice, 10, v));
  EXPECT_FLOAT_EQ(v[0], 1);
  const std::vector<const TimedFloatKeys*> played = PlayedKeys(twice);
  EXPECT_EQ(timesOf(played), (std::vector<int>{0, 10}));
  EXPECT_EQ(played[1], &twice.keys[0]);
  const AnimationKey broken = Channel(kRotationKeys, {{0, {1, 0, 0}}});
  EXPECT_FALSE(SampleChannel(broken, 0, v));
  EXPECT_FALSE(SampleChannel(AnimationKey{}, 0, v));
}

TEST(KeyChannelTest, OtherKeyTypesAreNotPlayed) {
  std::vector<float> values(16, 3.0f);
  for (const int type : {3, 5, -1}) {
    const AnimationKey k = Channel(type, {{0, values}, {10, values}});
    FrameTransformMatrix local = Rest();
    ApplyChannel(k, 5, local);
    EXPECT_EQ(local, Rest()) << type;
    EXPECT_FALSE(IsPlayedKeyType(type));
    EXPECT_TRUE(PlayedKeys(k).empty());
    EXPECT_STREQ(KeyTypeName(type), "not played");
  }
}

TEST(KeyChannelTest, PartsComposeBackToTheMatrixAndKeyValuesAreThoseParts) {
  const FrameTransformMatrix mirrored = Rows({0, -2, 0}, {-3, 0, 0}, {0, 0, 4}, {1, 2, 3});
  for (const FrameTransformMatrix& m : {Rest(), mirrored, FrameTransformMatrix{}}) {
    ExpectNear(Compose(Decompose(m)), m, "compose after decompose");
    // A key set from the transform and played back gives the transform again.
    for (const int type : {kRotationKeys, kScaleKeys, kPositionKeys, kMatrixKeys}) {
      float v[16];
      KeyValuesOf(m, type, v);
      std::vector<float> values(v, v + KeyValueCount(type));
      FrameTransformMatrix played = m;
      ApplyChannel(Channel(type, {{0, values}}), 0, played);
      ExpectNear(played, m, KeyTypeName(type));
    }
  }
  const TransformParts parts = Decompose(Rest());
  EXPECT_NEAR(parts.rotation.w, kC45, 1e-6);
  EXPECT_NEAR(parts.rotation.z, kC45, 1e-6);
  EXPECT_NEAR(parts.scale.y, 2, 1e-6);
}

}  // namespace
}  // namespace cme
