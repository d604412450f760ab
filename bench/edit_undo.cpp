// How long one undo or one redo step takes for the records that hold or touch the most data.
// Each benchmark times the undo and the redo of one record separately (the other step runs with
// the timer paused), so the reported time is one step.
#include <benchmark/benchmark.h>

#include "core/edit/data_handler.h"

namespace cme {
namespace {

// A `side` x `side` grid: side² vertices, 2(side-1)² triangles with normals and texture
// coordinates, two material slots.
Frame GridFrame(int side) {
  Frame f("grid");
  f.hasMesh = true;
  const std::size_t n = static_cast<std::size_t>(side) * side;
  f.vertices.reserve(n);
  f.normals.normals.reserve(n);
  f.textureCoords.textureCoords.reserve(n);
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      f.vertices.push_back({float(i), float(j), 0});
      f.normals.normals.push_back({0, 0, 1});
      f.textureCoords.textureCoords.push_back({float(i) / float(side), float(j) / float(side)});
    }
  }
  const std::size_t faces = 2 * static_cast<std::size_t>(side - 1) * (side - 1);
  f.faces.reserve(faces);
  f.materialList.faceIndexes.reserve(faces);
  for (int j = 0; j + 1 < side; ++j) {
    for (int i = 0; i + 1 < side; ++i) {
      const int a = j * side + i, b = a + 1, c = a + side, d = c + 1;
      f.faces.push_back({a, b, d});
      f.faces.push_back({a, d, c});
      f.materialList.faceIndexes.push_back(0);
      f.materialList.faceIndexes.push_back(1);
    }
  }
  f.hasNormals = f.hasTextureCoords = f.hasMaterialList = true;
  f.normals.faceNormalIndices = f.faces;
  f.textureCoords.textureFaces = f.faces;
  f.faceNormals.normals.assign(faces, Vector{0, 0, 1});
  f.materialList.materials = {0, 1};
  return f;
}

// Undo (argument 0) or redo (argument 1) of `h`'s newest record, the other step untimed.
void TimeUndoRedo(benchmark::State& state, DataHandler& h) {
  const bool timeUndo = state.range(0) == 0;
  state.SetLabel(timeUndo ? "undo" : "redo");
  for (auto _ : state) {
    if (timeUndo) {
      h.Undo();
      state.PauseTiming();
      h.Redo();
      state.ResumeTiming();
    } else {
      state.PauseTiming();
      h.Undo();
      state.ResumeTiming();
      h.Redo();
    }
  }
}

void DeleteMillionVertexFrame(benchmark::State& state) {
  DataHandler h;
  h.materials.resize(2);
  h.root.children.push_back(GridFrame(1000));
  for (int i = 0; i < 10; ++i) h.root.children.emplace_back("sibling");
  RefreshFrameAddresses(h.root);
  h.DeleteFrame(h.root.children[0]);
  TimeUndoRedo(state, h);
}
BENCHMARK(DeleteMillionVertexFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PasteMillionVertexFrame(benchmark::State& state) {
  DataHandler source;
  source.materials.resize(2);
  source.materials[1].diffuse = {1, 0, 0};
  source.root.children.push_back(GridFrame(1000));
  ClipboardParse block =
      ParseClipboardBlock(EncodeFrameBlock(source.root.children[0], source.materials));
  DataHandler h;
  h.materials.resize(1);
  h.PasteFrame(h.root, std::move(*block.block));
  TimeUndoRedo(state, h);
}
BENCHMARK(PasteMillionVertexFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A material used by both slots of every one of 10 000 frames of 100 triangles each, beside a
// 1M-vertex mesh that uses it too.
void DeleteMaterialOfTenThousandFrames(benchmark::State& state) {
  DataHandler h;
  h.materials.resize(3);
  h.materials[1].diffuse = {1, 0, 0};
  h.materials[2].diffuse = {0, 1, 0};
  Frame small = GridFrame(8);
  small.materialList.materials = {1, 2};
  Frame group("group");
  for (int i = 0; i < 100; ++i) group.children.push_back(small);
  for (int i = 0; i < 100; ++i) h.root.children.push_back(group);
  Frame big = GridFrame(1000);
  big.materialList.materials = {2, 1};
  h.root.children.push_back(std::move(big));
  RefreshFrameAddresses(h.root);
  h.DeleteMaterial(1);
  TimeUndoRedo(state, h);
}
BENCHMARK(DeleteMaterialOfTenThousandFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Frame options switched on the 1M-vertex frame: a record that holds no mesh data.
void FrameOptionsOfMillionVertexFrame(benchmark::State& state) {
  DataHandler h;
  h.materials.resize(2);
  h.root.children.push_back(GridFrame(1000));
  RefreshFrameAddresses(h.root);
  Frame& f = h.root.children[0];
  const FrameFlags before(f);
  f.hasNormals = false;
  h.RecordFrameOptions(f, before);
  TimeUndoRedo(state, h);
}
BENCHMARK(FrameOptionsOfMillionVertexFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cme

BENCHMARK_MAIN();
