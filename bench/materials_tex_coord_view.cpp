// One drag step of the texture-coordinate view (move the coordinates, copy the texture to the
// view at the zoom, draw the outline), and the rebuild that a new texture or zoom costs.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/materials/tex_coord_editor.h"

namespace {

std::shared_ptr<cme::Texture> texture(int size) {
  auto t = std::make_shared<cme::Texture>();
  t->width = t->height = size;
  t->texels.assign(static_cast<std::size_t>(size) * size, cme::Texel{90, 60, 30, 255});
  return t;
}

cme::MeshTextureCoords quad() {
  cme::MeshTextureCoords c;
  c.textureCoords = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}};
  c.textureFaces = {cme::FaceP{0, 1, 2, 3}};
  return c;
}

void DragStep(benchmark::State& state) {
  const auto t = texture(static_cast<int>(state.range(0)));
  auto coords = quad();
  cme::TexCoordEditor view;
  view.SetTexture(t.get());
  view.SetCoords(&coords);
  view.viewZoom = static_cast<int>(state.range(1));
  view.scrollcheck();
  view.SetSelection(0, -1);
  view.highlight = true;
  view.DrawTexTri();
  view.BeginDrag(100, 100);
  int x = 100;
  for (auto _ : state) {
    view.MaterialPTMove(++x % 200, 120);
    benchmark::DoNotOptimize(view.view().data());
  }
}
BENCHMARK(DragStep)->Args({256, 1})->Args({1024, 8})->Args({4096, 8});

void Rebuild(benchmark::State& state) {
  const auto t = texture(static_cast<int>(state.range(0)));
  cme::TexCoordEditor view;
  view.SetTexture(t.get());
  for (auto _ : state) {
    view.rebuildImage = true;
    view.DrawTexTri();
    benchmark::DoNotOptimize(view.view().data());
  }
}
BENCHMARK(Rebuild)->Arg(256)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
