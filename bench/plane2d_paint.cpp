// How long one 2D view takes to repaint a large model: a wavy grid mesh of `side` x `side`
// vertices (two triangles per cell) filling a 1024 x 768 view, in each plane.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/render/plane2d/two_d_win_control.h"

namespace cme {
namespace {

Model GridModel(int side) {
  Model model;
  Frame f("grid");
  f.hasMesh = true;
  f.selectState = 1;
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const float x = static_cast<float>(i) / static_cast<float>(side - 1) * 30 - 15;
      const float y = static_cast<float>(j) / static_cast<float>(side - 1) * 30 - 15;
      f.vertices.push_back({x, y, 2 * std::sin(x * 0.4f) * std::cos(y * 0.3f)});
    }
  }
  for (int j = 0; j + 1 < side; ++j) {
    for (int i = 0; i + 1 < side; ++i) {
      const int a = j * side + i, b = a + 1, c = a + side, d = c + 1;
      f.faces.push_back({a, b, d});
      f.faces.push_back({a, d, c});
    }
  }
  model.root.children.push_back(f);
  return model;
}

void PaintPlane(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Model model = GridModel(side);
  ViewState view;
  view.TwoDScale = 24;  // the grid's 30 units fill the view's height
  TwoDWinControl plane(model, view, 768, 1024, static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(plane.PaintPlane().data());
  const double triangles = 2.0 * (side - 1) * (side - 1);
  state.counters["triangles"] = triangles;
  state.counters["paints/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
// 224 x 224 vertices make 99 458 triangles, 708 x 708 almost a million, 1000 x 1000 (a million
// vertices) almost two million.
BENCHMARK(PaintPlane)
    ->ArgsProduct({{224, 708, 1000}, {kPlaneXY, kPlaneXZ, kPlaneZY}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cme

BENCHMARK_MAIN();
