// Each mesh tool on a model of 1 M vertices and 2 M faces: a rolling surface with normals,
// texture coordinates and two materials. Every run starts from a fresh copy of the model (made
// with the timer paused). The tools run on one core; the targets are a second for each, three
// for simplifying to a tenth of the faces.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/mesh/mesh_report.h"
#include "core/mesh/normals.h"
#include "core/mesh/optimise.h"
#include "core/mesh/simplify.h"
#include "core/mesh/transforms.h"
#include "core/mesh/weld.h"
#include "core/mesh/winding.h"

namespace cme {
namespace {

constexpr int kSide = 1001;  // 1 002 001 vertices, 2 000 000 triangles

// Builds the grid with shared vertices first and, if asked, takes it apart afterwards, so both
// variants have the same shape, face order and materials.
Frame Surface(bool separateFaces) {
  Frame f("surface");
  f.hasMesh = f.hasNormals = f.hasTextureCoords = f.hasMaterialList = true;
  const std::size_t n = static_cast<std::size_t>(kSide) * kSide;
  f.vertices.reserve(n);
  for (int j = 0; j < kSide; ++j) {
    for (int i = 0; i < kSide; ++i) {
      const float x = float(i) / 50, y = float(j) / 50;
      f.vertices.push_back({x, y, 0.3f * std::sin(x) * std::cos(y * 1.3f)});
      f.textureCoords.textureCoords.push_back({float(i) / kSide, float(j) / kSide});
    }
  }
  for (int j = 0; j + 1 < kSide; ++j) {
    for (int i = 0; i + 1 < kSide; ++i) {
      // Both triangles use the a-d diagonal in opposite directions, which gives them the same
      // winding. For i = 0, j = 1 the corners are 1001, 1002, 2002 and 2003.
      const int a = j * kSide + i, b = a + 1, c = a + kSide, d = c + 1;
      f.faces.push_back({a, c, d});
      f.faces.push_back({a, d, b});
      // One entry per triangle, hence two pushes per cell. With 1000 cells in a row, the first 500
      // take slot 0 and the rest slot 1.
      const int slot = i < kSide / 2 ? 0 : 1;
      f.materialList.faceIndexes.push_back(slot);
      f.materialList.faceIndexes.push_back(slot);
    }
  }
  // There is one texture coordinate per vertex in the same order, so the faces index both alike.
  f.textureCoords.textureFaces = f.faces;
  f.materialList.materials = {0, 1};
  RecomputeNormals(f, NormalMode::Smooth);
  if (separateFaces) {
    // Every corner its own vertex, as many exporters write a mesh: what weld is for.
    Frame soup = f;
    soup.vertices.clear();
    soup.textureCoords.textureCoords.clear();
    soup.normals.normals.clear();
    for (std::size_t face = 0; face < f.faces.size(); ++face) {
      for (std::size_t k = 0; k < 3; ++k) {
        // Read from f, not soup, whose arrays were emptied and whose indices are being
        // overwritten.
        const auto v = static_cast<std::size_t>(f.faces[face].indices[k]);
        soup.vertices.push_back(f.vertices[v]);
        soup.textureCoords.textureCoords.push_back(f.textureCoords.textureCoords[v]);
        // Normals have their own face indices, which need not equal the vertex indices.
        soup.normals.normals.push_back(
            f.normals
                .normals[static_cast<std::size_t>(f.normals.faceNormalIndices[face].indices[k])]);
        // The new index is 3 * face + k, so corner 1 of face 2 becomes vertex 7. In all, 2 000 000
        // faces give 6 000 000 vertices.
        soup.faces[face].indices[k] = static_cast<int>(soup.vertices.size()) - 1;
      }
    }
    soup.textureCoords.textureFaces = soup.faces;
    soup.normals.faceNormalIndices = soup.faces;
    return soup;
  }
  return f;
}

// Made once, on first use.
const Frame& Model(bool separateFaces = false) {
  // Each variant has its own static, so a run that needs only the shared mesh does not build the
  // larger one. Once built, a mesh stays until the program ends, and callers must copy it before
  // changing it.
  if (!separateFaces) {
    static const Frame shared = Surface(false);
    return shared;
  }
  static const Frame soup = Surface(true);
  return soup;
}

// The model is evaluated as an argument before the timed loop starts, so building it on first use
// is not measured.
template <class Tool>
void Run(benchmark::State& state, const Frame& model, Tool tool) {
  for (auto _ : state) {
    state.PauseTiming();
    Frame f = model;
    state.ResumeTiming();
    tool(f);
    benchmark::DoNotOptimize(f.faces.data());
    state.PauseTiming();
    // Frees the worked mesh while the timer is stopped; otherwise its destruction at the end of
    // the loop body would be timed.
    f = Frame();
    state.ResumeTiming();
  }
  state.counters["faces"] = static_cast<double>(model.faces.size());
}

void BM_WeldShared(benchmark::State& s) {
  Run(s, Model(), [](Frame& f) { WeldMesh(f, 0); });
}
void BM_WeldSeparateFaces(benchmark::State& s) {
  Run(s, Model(true), [](Frame& f) { WeldMesh(f, 0); });
}
// The tolerance of 1e-4 is well below the grid spacing of 1/50 = 0.02.
void BM_WeldWithin(benchmark::State& s) {
  Run(s, Model(true), [](Frame& f) { WeldMesh(f, 1e-4f); });
}
void BM_SmoothNormals(benchmark::State& s) {
  Run(s, Model(), [](Frame& f) { RecomputeNormals(f, NormalMode::Smooth, 60); });
}
void BM_FlatNormals(benchmark::State& s) {
  Run(s, Model(), [](Frame& f) { RecomputeNormals(f, NormalMode::Flat); });
}
void BM_Flip(benchmark::State& s) {
  Run(s, Model(), [](Frame& f) { FlipMesh(f); });
}
void BM_FixWinding(benchmark::State& s) {
  Run(s, Model(), [](Frame& f) { FixWinding(f); });
}
void BM_ApplyTransforms(benchmark::State& s) {
  // The four values form a rotation without scaling, since 0.8 squared plus 0.6 squared is 1.
  // Every pass starts from a fresh copy, so the rotations do not add up.
  Run(s, Model(), [](Frame& f) {
    f.frameMatrix.m[0] = 0.8f;
    f.frameMatrix.m[1] = 0.6f;
    f.frameMatrix.m[4] = -0.6f;
    f.frameMatrix.m[5] = 0.8f;
    f.frameMatrix.m[12] = 3;
    ApplyFrameTransform(f);
  });
}
// The target is 2 000 000 / 10 = 200 000 faces.
void BM_Simplify10Percent(benchmark::State& s) {
  Run(s, Model(), [](Frame& f) { SimplifyMesh(f, f.faces.size() / 10); });
}
void BM_Optimise(benchmark::State& s) {
  // Two entries, to match slots 0 and 1 of the surface's material list; made once, outside the
  // timing.
  const std::vector<MaterialData> materials(2);
  Run(s, Model(), [&](Frame& f) { OptimiseMesh(f, materials); });
}
void BM_Report(benchmark::State& s) {
  // The report is not used otherwise, so it is handed to DoNotOptimize to keep the compiler from
  // dropping the work.
  Run(s, Model(), [](Frame& f) { benchmark::DoNotOptimize(MeasureMesh(f)); });
}

// A fixed count of three passes replaces the library's own search for a number of iterations,
// which bounds the running time on a mesh this large.
BENCHMARK(BM_WeldShared)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WeldSeparateFaces)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WeldWithin)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SmoothNormals)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FlatNormals)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Flip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FixWinding)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ApplyTransforms)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Simplify10Percent)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Optimise)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace cme

BENCHMARK_MAIN();
