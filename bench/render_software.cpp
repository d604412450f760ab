// Frames per second of the software 3D renderer at 1024 x 768: a textured globe with smooth
// normals filling most of the view, in each render mode, with about 100 000 and 2 000 000
// triangles. Each iteration is one complete picture (clear, both passes).
#include <benchmark/benchmark.h>

#include <memory>

#include "software_scene.h"

namespace cme {
namespace {

// A globe of slices x stacks quads, each cut into two triangles, with one normal and one texture
// coordinate per vertex and a 256 x 256 checker texture.
Model GlobeModel(int slices, int stacks) {
  Model model;
  MaterialData m;
  m.diffuse = {0.8f, 0.7f, 0.6f};
  m.ambient = {0.1f, 0.1f, 0.1f};
  m.power = 20;
  m.hasTexture = true;
  m.textureFile = "checker.tga";
  auto texture = std::make_shared<Texture>();
  texture->width = texture->height = 256;
  texture->texels.resize(256 * 256);
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      const std::uint8_t v = ((x / 16 + y / 16) % 2) != 0 ? 80 : 240;
      texture->at(x, y) = {v, v, v, 255};
    }
  }
  m.texture = texture;
  model.materials = {m};

  Frame& f = model.root;
  f.name = "globe";
  f.selectState = 1;
  bench::AddSphere(f, slices, stacks, 10, true);
  f.hasMaterialList = true;
  f.materialList.materials = {0};
  f.materialList.faceIndexes.assign(f.faces.size(), 0);
  return model;
}

void RenderGlobe(benchmark::State& state) {
  const int slices = static_cast<int>(state.range(0));
  Model model = GlobeModel(slices, slices / 2);
  bench::SoftwarePicture picture(model, 24, static_cast<RenderMode>(state.range(1)));
  for (auto _ : state) {
    picture.threeD.Render();
    benchmark::DoNotOptimize(picture.renderer.picture().data());
  }
  state.counters["triangles"] = static_cast<double>(model.root.faces.size());
  state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  static const char* const kModes[] = {"wire", "flat", "smooth"};
  state.SetLabel(kModes[state.range(1)]);
}
// 316 x 158 quads make 99 856 triangles, 1414 x 707 almost two million.
// Timed by the clock: the picture is drawn on as many threads as the process may use.
BENCHMARK(RenderGlobe)
    ->ArgsProduct({{316, 1414}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace cme

BENCHMARK_MAIN();
