// Animation through other tools' files: the keys a model carries go out as one glTF animation
// and come back as the same poses, FBX node animation comes in as keys (and goes on to glTF),
// and what glTF cannot hold of the keys is named.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/animation/frame_pose.h"
#include "core/animation/key_channel.h"
#include "core/interchange/model_export.h"
#include "core/interchange/model_import.h"
#include "fixtures.h"
#include "support/matrices.h"

namespace cme {
namespace {

namespace fs = std::filesystem;

const std::string kMech = std::string(CME_TEST_DATA) + "/models/walking_mech.x";

// Every tick at which some frame has a key, in order and each once.
std::vector<int> keyTimes(const Frame& f) {
  std::vector<int> times;
  if (f.hasAnimation) {
    for (const TimedFloatKeys& k : f.animationKey.keys) times.push_back(k.time);
  }
  for (const Frame& c : f.children) {
    const std::vector<int> more = keyTimes(c);
    times.insert(times.end(), more.begin(), more.end());
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

// The key times at which no matrix channel is between two of its keys: matrix keys are
// interpolated element by element and glTF's parts each by its own rule, so between matrix keys
// the poses may differ.
std::vector<int> comparedTimes(const Frame& root) {
  std::vector<int> times = keyTimes(root);
  std::vector<const Frame*> open{&root};
  while (!open.empty()) {
    const Frame& f = *open.back();
    open.pop_back();
    for (const Frame& c : f.children) open.push_back(&c);
    if (!f.hasAnimation || f.animationKey.keyType != kMatrixKeys) continue;
    const std::vector<int> own = keyTimes(f);
    std::erase_if(times, [&](int t) {
      return t > own.front() && t < own.back() && !std::binary_search(own.begin(), own.end(), t);
    });
  }
  return times;
}

// The world matrices of both models' frames, frame by frame in the walk, at their ticks.
void expectSamePoses(Model& a, double tickA, Model& b, double tickB) {
  SCOPED_TRACE("tick " + std::to_string(tickA));
  FramePose pa, pb;
  PoseFrames(a.root, tickA, pa);
  PoseFrames(b.root, tickB, pb);
  ASSERT_EQ(pa.world.size(), pb.world.size());
  for (std::size_t f = 0; f < pa.world.size(); ++f)
    test::ExpectNear(pb.world[f], pa.world[f], "frame " + std::to_string(f));
}

void expectWorld(Model& model, const Frame* frame, double tick,
                 const FrameTransformMatrix& expected) {
  FramePose pose;
  PoseFrames(model.root, tick, pose);
  const auto at = static_cast<std::size_t>(test::WalkIndexOf(model.root, frame));
  test::ExpectNear(pose.world.at(at), expected, "tick " + std::to_string(tick));
}

Model load(const fs::path& file) {
  Model model;
  ImportReport report;
  const LoadResult r = ImportModelFile(file.string(), model, report);
  EXPECT_TRUE(r.ok()) << file << ": " << r.reason;
  return model;
}

// A model from a glTF file of every kind of key (several kinds at different times on one node)
// and the mech of every key type go out to glTF and come back with the same poses at the keys,
// their keys at the same times (4800 ticks a second where the mech has 160).
TEST(AnimationOut, GltfKeepsThePosesAtTheKeys) {
  const fs::path dir = test::FreshFolder("anim_round_trip");
  test::WriteWalkingGltf(dir / "walk.gltf");
  for (const fs::path& source : {dir / "walk.gltf", fs::path(kMech)}) {
    for (const char* out : {"out.gltf", "out.glb"}) {
      SCOPED_TRACE(source.filename().string() + " to " + out);
      Model model = load(source);
      const std::vector<int> times = keyTimes(model.root);
      ASSERT_GE(times.size(), 4u);
      // It moves: the first and the middle key are different poses.
      FramePose first, middle;
      PoseFrames(model.root, times.front(), first);
      PoseFrames(model.root, times[times.size() / 2], middle);
      EXPECT_NE(first.world, middle.world);
      const ExportResult written = ExportModelFile(model, (dir / out).string());
      ASSERT_TRUE(written.ok) << written.error;
      Model back = load(dir / out);
      const double scale = double{kDefaultTicksPerSecond} / TicksPerSecond(model);
      std::vector<int> scaled;
      for (int t : times) scaled.push_back(static_cast<int>(std::lround(t * scale)));
      EXPECT_EQ(keyTimes(back.root), scaled);
      const std::vector<int> compared = comparedTimes(model.root);
      EXPECT_GE(compared.size(), 4u);
      for (int t : compared) expectSamePoses(model, t, back, t * scale);
    }
  }
}

// Another tool reads the one animation: a channel per animated frame, each key type as the
// part of the node it sets (a matrix as all three), at the keys' times in seconds, and a
// rotation in glTF's axes (the game's turn about y is the other way round about glTF's y).
TEST(AnimationOut, AssimpReadsTheKeysOfEachTypeAtTheirTimes) {
  const fs::path dir = test::FreshFolder("anim_assimp");
  Model model = load(kMech);
  ASSERT_TRUE(ExportModelFile(model, (dir / "mech.glb").string()).ok);
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile((dir / "mech.glb").string(), 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  ASSERT_EQ(scene->mNumAnimations, 1u);
  const aiAnimation& anim = *scene->mAnimations[0];
  ASSERT_GT(anim.mTicksPerSecond, 0);
  const std::map<std::string, std::pair<const char*, std::vector<double>>> expected = {
      {"body", {"position", {0, 0.25, 0.5, 0.75, 1}}},
      {"head", {"rotation", {0, 0.5, 1}}},
      {"hipl", {"rotation", {0, 0.25, 0.5, 0.75, 1}}},
      {"hipr", {"rotation", {0, 0.25, 0.5, 0.75, 1}}},
      {"footl", {"matrix", {0, 0.25, 0.5, 0.75, 1}}},
      {"footr", {"matrix", {0, 0.25, 0.5, 0.75, 1}}},
      {"gun", {"scale", {0, 0.125, 0.25, 1}}},
  };
  ASSERT_EQ(anim.mNumChannels, expected.size());
  for (unsigned c = 0; c < anim.mNumChannels; ++c) {
    const aiNodeAnim& channel = *anim.mChannels[c];
    const auto found = expected.find(channel.mNodeName.C_Str());
    ASSERT_NE(found, expected.end()) << channel.mNodeName.C_Str();
    SCOPED_TRACE(found->first);
    const std::string type = found->second.first;
    const std::vector<double>& seconds = found->second.second;
    const auto expectTimes = [&](unsigned count, auto timeOf) {
      ASSERT_EQ(count, seconds.size());
      for (unsigned i = 0; i < count; ++i)
        EXPECT_NEAR(timeOf(i) / anim.mTicksPerSecond, seconds[i], 1e-6) << i;
    };
    if (type == "position" || type == "matrix")
      expectTimes(channel.mNumPositionKeys,
                  [&](unsigned i) { return channel.mPositionKeys[i].mTime; });
    if (type == "rotation" || type == "matrix")
      expectTimes(channel.mNumRotationKeys,
                  [&](unsigned i) { return channel.mRotationKeys[i].mTime; });
    if (type == "scale" || type == "matrix")
      expectTimes(channel.mNumScalingKeys,
                  [&](unsigned i) { return channel.mScalingKeys[i].mTime; });
    if (found->first == "head") {
      const aiQuaternion& q = channel.mRotationKeys[1].mValue;
      EXPECT_NEAR(q.w, 0.939693f, 1e-5);
      EXPECT_NEAR(q.x, 0, 1e-6);
      EXPECT_NEAR(q.y, -0.34202f, 1e-5);
      EXPECT_NEAR(q.z, 0, 1e-6);
    }
    if (found->first == "gun") {
      EXPECT_NEAR(channel.mScalingKeys[1].mValue.z, 0.7f, 1e-6);
    }
  }
}

// An FBX file's node animation (written by hand: Assimp's own FBX exporter does not write keys
// faithfully) comes in as keys in the game's axes and unit, and goes on to glTF with the same
// poses. A rotation pivot comes in as Assimp's helper nodes above the model, whose keys move it
// all the same.
TEST(AnimationIn, FbxNodeAnimationComesInAndGoesOutToGltf) {
  const float c = std::sqrt(0.5f);
  const struct {
    bool pivot;
    unsigned channels;  // as Assimp reads them
    FrameTransformMatrix start, middle, end;
  } cases[] = {
      {false,
       1,
       {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}},
       {{c, c, 0, 0, -c, c, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1}},
       {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1}}},
      {true,
       2,
       {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}},
       {{c, c, 0, 0, -c, c, 0, 0, 0, 0, 1, 0, c, 3 - c, 0, 1}},
       {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 3, 0, 1}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.pivot ? "about a pivot" : "about its origin");
    const fs::path dir = test::FreshFolder(k.pivot ? "anim_fbx_pivot" : "anim_fbx");
    test::WriteAnimatedFbx(dir / "walk.fbx", k.pivot);
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile((dir / "walk.fbx").string(), 0);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    ASSERT_EQ(scene->mNumAnimations, 1u);
    EXPECT_EQ(scene->mAnimations[0]->mNumChannels, k.channels);

    Model model = load(dir / "walk.fbx");
    const Frame* arm = test::FrameNamed(model.root, "arm");
    ASSERT_NE(arm, nullptr);
    if (!k.pivot) {
      // Moved and turned at different times: matrix keys at the times of both.
      ASSERT_TRUE(arm->hasAnimation);
      EXPECT_EQ(arm->animationKey.keyType, kMatrixKeys);
    }
    EXPECT_EQ(keyTimes(model.root), (std::vector<int>{0, 2400, 4800}));
    expectWorld(model, arm, 0, k.start);
    expectWorld(model, arm, 2400, k.middle);
    expectWorld(model, arm, 4800, k.end);

    ASSERT_TRUE(ExportModelFile(model, (dir / "walk.glb").string()).ok);
    Model back = load(dir / "walk.glb");
    const Frame* backArm = test::FrameNamed(back.root, "arm");
    ASSERT_NE(backArm, nullptr);
    expectWorld(back, backArm, 0, k.start);
    expectWorld(back, backArm, 2400, k.middle);
    expectWorld(back, backArm, 4800, k.end);
  }
}

// glTF holds the keys that play: keys of other types, with too few values, at the time of an
// earlier key or too close to one for a float are named, and so are the shears of animated
// frames; matrix keys are said to be taken apart; keys before tick 0 start the animation at 0 s,
// later by as much.
TEST(AnimationOut, WhatGltfCannotHoldOfTheKeysIsNamed) {
  Model model;
  model.root.name = "body";
  Frame& wheel = model.root.children.emplace_back("wheel");
  wheel.hasAnimation = true;
  wheel.animationKey.keyType = kPositionKeys;
  const float zero[3] = {0, 0, 0}, one[3] = {1, 0, 0}, five[3] = {5, 5, 5};
  wheel.animationKey.keys = {{-480, 3, zero}, {0, 3, one}, {0, 3, five}, {240, 2, five}};
  Frame& odd = model.root.children.emplace_back("odd");
  odd.hasAnimation = true;
  odd.animationKey.keyType = 3;
  odd.animationKey.keys = {{0, 3, one}, {10, 3, five}};
  Frame& arm = model.root.children.emplace_back("arm");
  arm.hasAnimation = true;
  arm.animationKey.keyType = kMatrixKeys;
  FrameTransformMatrix moved;
  moved.m[13] = 2;
  arm.animationKey.keys = {{0, 16, FrameTransformMatrix{}.m}, {480, 16, moved.m}};
  Frame& leaning = model.root.children.emplace_back("leaning");
  leaning.frameMatrix.m[4] = 0.5f;  // y leans along x: a shear
  leaning.hasAnimation = true;
  leaning.animationKey.keyType = kPositionKeys;
  leaning.animationKey.keys = {{0, 3, one}};

  const fs::path dir = test::FreshFolder("anim_notes");
  const ExportResult written = ExportModelFile(model, (dir / "out.gltf").string());
  ASSERT_TRUE(written.ok) << written.error;
  std::vector<std::string> said;
  for (const ImportNote& n : written.notes) said.push_back(NoteText(n));
  const auto has = [&](const std::string& text) {
    return std::find(said.begin(), said.end(), text) != said.end();
  };
  EXPECT_TRUE(
      has("4 animation keys on 2 frames never played (of a key type other than rotation, "
          "scale, position and matrix, with too few values, or at the time of an "
          "earlier key)"));
  EXPECT_TRUE(has("the matrix keys of 1 frame written as translation, rotation and scale"));
  EXPECT_TRUE(has("the animation starts at tick -480, before 0; it is written to start at 0 s"));
  EXPECT_TRUE(
      has("the shears of 1 frame with animation (glTF moves a node by translation, "
          "rotation and scale only)"));
  EXPECT_EQ(ExportLosses(model, (dir / "out.gltf").string()), written.notes);
  // Hours in, ticks a 4800th of a second apart are one float of seconds.
  Model late = model;
  late.root.children.resize(1);
  late.root.children[0].animationKey.keys = {{100000000, 3, zero}, {100000001, 3, one}};
  said.clear();
  for (const ImportNote& n : ExportLosses(late, "late.glb")) said.push_back(NoteText(n));
  EXPECT_TRUE(
      has("1 animation key too close to the key before for glTF's times (floats of "
          "seconds)"));

  Model back = load(dir / "out.gltf");
  EXPECT_EQ(keyTimes(back.root), (std::vector<int>{0, 480, 960}));
  const Frame* backWheel = test::FrameNamed(back.root, "wheel");
  ASSERT_NE(backWheel, nullptr);
  FrameTransformMatrix local;
  ApplyChannel(backWheel->animationKey, 480, local);
  EXPECT_NEAR(local.m[12], 1, 1e-6);
  EXPECT_FALSE(test::FrameNamed(back.root, "odd")->hasAnimation);
}

}  // namespace
}  // namespace cme
