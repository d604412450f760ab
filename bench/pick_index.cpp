// Picking on a globe of 1414 x 707 quads cut into triangles (almost two million) in eight
// frames: building the index once, and one pick through a pixel of a 1024 x 768 3D view and
// through a pixel of a 2D view. One core throughout.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/render/pick/pick_index.h"
#include "core/render/plane2d/two_d_win_control.h"
#include "core/render/view3d/three_d_view.h"

namespace cme {
namespace {

// Each part is a separate frame with its own vertices, so the ring where two parts meet is stored
// in both. Each ring holds slices + 1 vertices, the last at the same place as the first, so a face
// never has to wrap its index around.
Model GlobeModel(int slices, int stacks, int parts) {
  Model model;
  const double pi = 3.14159265358979;
  const int row = slices + 1;
  for (int p = 0; p < parts; ++p) {
    Frame f("part" + std::to_string(p));
    f.hasMesh = true;
    // Integer division lets one part end on the ring where the next begins: with 707 stacks in 8
    // parts, the first covers 0 to 88, the second 88 to 176, and the last ends at 707.
    const int j0 = stacks * p / parts, j1 = stacks * (p + 1) / parts;
    for (int j = j0; j <= j1; ++j) {
      const double phi = pi * j / stacks - pi / 2;
      for (int i = 0; i <= slices; ++i) {
        const double theta = 2 * pi * i / slices;
        f.vertices.push_back({static_cast<float>(10 * std::cos(phi) * std::cos(theta)),
                              static_cast<float>(10 * std::sin(phi)),
                              static_cast<float>(10 * std::cos(phi) * std::sin(theta))});
      }
    }
    for (int j = 0; j < j1 - j0; ++j) {
      for (int i = 0; i < slices; ++i) {
        // Face indices are local to the frame, so j counts from 0 here, not from j0. Corners a and
        // b lie on one ring, d and c one ring further.
        const int a = j * row + i, b = a + 1, c = a + row + 1, d = a + row;
        f.faces.push_back({a, d, c});
        f.faces.push_back({a, c, b});
      }
    }
    model.root.children.push_back(std::move(f));
  }
  return model;
}

// Built on first use and then shared by the benchmarks, so its cost falls outside their timed
// loops. It has 2 * 1414 * 707 = 1 999 396 triangles.
Model& Globe() {
  static Model model = GlobeModel(1414, 707, 8);
  return model;
}

void BuildIndex(benchmark::State& state) {
  Model& model = Globe();
  PickIndex index;
  for (auto _ : state) {
    index.Build(model.root);
    benchmark::DoNotOptimize(index.triangleCount());
  }
  state.counters["triangles"] = static_cast<double>(index.triangleCount());
}
BENCHMARK(BuildIndex)->Unit(benchmark::kMillisecond);

void Pick3D(benchmark::State& state) {
  Model& model = Globe();
  PickIndex index;
  index.Build(model.root);
  ViewState view;
  view.cameraDistance = 30;
  ThreeDView threeD;
  threeD.Attach(model, view);
  threeD.graphicsInterface = static_cast<int>(state.range(0));
  threeD.FrameResize(1024, 768);
  int x = 0, hits = 0;
  for (auto _ : state) {
    // Pixels across the view, over the globe and beside it.
    x = (x + 37) % 1024;
    const PickHit hit = index.Cast(PixelRay(threeD, x, (x * 3) % 768));
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  // The share of picks that met the globe; the maximum with 1 keeps the divisor from being zero.
  state.counters["hit share"] =
      static_cast<double>(hits) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.SetLabel(state.range(0) == kOpenGLInterface ? "OpenGL" : "software");
}
BENCHMARK(Pick3D)->Arg(kSoftwareInterface)->Arg(kOpenGLInterface)->Unit(benchmark::kMicrosecond);

void Pick2D(benchmark::State& state) {
  Model& model = Globe();
  PickIndex index;
  index.Build(model.root);
  ViewState view;
  // The height comes before the width: 600 rows and 800 columns, the ranges that y and x keep to
  // in the loop.
  TwoDWinControl plane(model, view, 600, 800, static_cast<int>(state.range(0)));
  int x = 0;
  for (auto _ : state) {
    x = (x + 37) % 800;
    benchmark::DoNotOptimize(index.Cast(PlaneRay(plane, x, (x * 3) % 600)));
  }
}
BENCHMARK(Pick2D)->Arg(kPlaneXY)->Arg(kPlaneXZ)->Arg(kPlaneZY)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cme

BENCHMARK_MAIN();
