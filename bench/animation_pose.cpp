// What playing an animation costs: posing every frame of a model of about two million
// triangles in 2 000 frames, each turning on its own rotation keys, beside a software picture of
// the rest pose and of the posed model at 1024 x 768 (smooth shading). Posing should cost under
// a tenth of a picture, and a posed picture as much as a picture of the rest pose.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/animation/frame_pose.h"
#include "core/animation/key_channel.h"
#include "software_scene.h"

namespace cme {
namespace {

constexpr int kSide = 45;  // 45 x 45 balls, less the last 25: 2 000 frames

// A ball of 25 x 20 quads (1 000 triangles) with a normal per vertex.
void Ball(Frame& f) {
  bench::AddSphere(f, 25, 20, 0.4f, false);
  f.hasMaterialList = true;
  f.materialList.materials = {0};
  f.materialList.faceIndexes.assign(f.faces.size(), 0);
}

Model AnimatedBalls() {
  Model model;
  MaterialData m;
  m.diffuse = {0.8f, 0.7f, 0.6f};
  m.ambient = {0.1f, 0.1f, 0.1f};
  m.power = 20;
  model.materials = {m};
  model.root.name = "balls";
  model.root.selectState = 1;
  for (int k = 0; k < kSide * kSide - 25; ++k) {
    Frame& f = model.root.children.emplace_back("ball" + std::to_string(k));
    f.selectState = 2;
    f.frameMatrix.m[12] = static_cast<float>(k % kSide - kSide / 2);
    f.frameMatrix.m[13] = static_cast<float>(k / kSide - kSide / 2);
    Ball(f);
    // A turn about y in ten keys, a quarter turn apart.
    f.hasAnimation = true;
    f.animationKey.keyType = kRotationKeys;
    for (int key = 0; key < 10; ++key) {
      const float half = 0.25f * 3.14159265f * static_cast<float>(key + k % 4) * 0.5f;
      const float q[4] = {std::cos(half), 0, std::sin(half), 0};
      f.animationKey.keys.emplace_back(key * 480, 4, q);
    }
  }
  return model;
}

Model& Balls() {
  static Model model = AnimatedBalls();
  return model;
}

// The balls from a distance that shows them all, in smooth shading.
struct Picture : bench::SoftwarePicture {
  explicit Picture(Model& model) : SoftwarePicture(model, 70, RenderMode::Smooth) {}
};

void PoseEveryFrame(benchmark::State& state) {
  Model& model = Balls();
  FramePose pose;
  double time = 0;
  for (auto _ : state) {
    PoseFrames(model.root, time, pose);
    benchmark::DoNotOptimize(pose.world.data());
    time = time > 4000 ? 0 : time + 97.5;
  }
  state.counters["frames"] = static_cast<double>(pose.world.size());
}

void DrawRestPose(benchmark::State& state) {
  Picture picture(Balls());
  for (auto _ : state) {
    picture.threeD.Render();
    benchmark::DoNotOptimize(picture.renderer.picture().data());
  }
  state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void PoseAndDraw(benchmark::State& state) {
  Model& model = Balls();
  Picture picture(model);
  FramePose pose;
  picture.threeD.pose = &pose;
  double time = 0;
  for (auto _ : state) {
    PoseFrames(model.root, time, pose);
    picture.threeD.Render();
    benchmark::DoNotOptimize(picture.renderer.picture().data());
    time = time > 4000 ? 0 : time + 97.5;
  }
  state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(PoseEveryFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawRestPose)->Unit(benchmark::kMillisecond);
BENCHMARK(PoseAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cme

BENCHMARK_MAIN();
