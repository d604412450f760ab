// The farthest-first order of a translucent material's faces, which both 3D renderers sort each
// picture: random depths (the exchange sort's n² work up to its limit, n log n beyond it).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/render/view3d/draw_order.h"

namespace {

void SortTranslucentFaces(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::mt19937 random(7);
  std::uniform_real_distribution<float> depth(1.0f, 100.0f);
  std::vector<cme::polygon> faces;
  for (int f = 0; f < n; ++f) faces.push_back({depth(random), f});
  std::vector<cme::polygon> list;
  for (auto _ : state) {
    list = faces;
    cme::SortFarthestFirst(list);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(SortTranslucentFaces)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(4097)
    ->Arg(65536)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
