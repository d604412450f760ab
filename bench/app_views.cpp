// The editor's costs that the shell owns: rebuilding the structure tree of a 10 000-frame model
// after an edit, and one 1024 x 768 picture of a 100 000-triangle sheet through the OpenGL path
// (llvmpipe under Xvfb) next to the software renderer on the same scene, per render mode: the
// sheet as first measured (its back to the camera) and turned to face it.
// Run under an X server: xvfb-run -a build/bench/app_views
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QTabWidget>
#include <cmath>

#include "core/edit/structure_tree.h"
#include "core/render/software/software_renderer.h"
#include "core/render/view3d/three_d_view.h"
#include "gui_support.h"
#include "qt/opengl/gl_renderer.h"

namespace cme {
namespace {

// 100 frames under the root, each with 99 children; every frame has a small mesh with one
// material slot and normals, so each shows four tree nodes.
void FillWideTree(DataHandler& data) {
  data.materials.resize(2);
  Frame leaf("leaf");
  leaf.hasMesh = leaf.hasMaterialList = leaf.hasNormals = true;
  leaf.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  leaf.faces = {FaceP{0, 1, 2}};
  leaf.materialList.materials = {1};
  leaf.materialList.faceIndexes = {0};
  Frame branch = leaf;
  branch.name = "branch";
  branch.children.assign(99, leaf);
  data.root.children.assign(100, branch);
}

void RebuildTree(benchmark::State& state) {
  test::Editor editor;
  editor.form->FileNew1Execute();
  TMDIChild* child = editor.form->activeChild();
  FillWideTree(child->Data);
  child->pages()->setCurrentIndex(0);  // the tree in sight, as while editing in it
  QApplication::processEvents();
  for (auto _ : state) child->RebuildTree();
  state.counters["frames"] = 1 + 100 + 100 * 99;
}
BENCHMARK(RebuildTree)->Unit(benchmark::kMillisecond);

// The toolkit-free half alone: which nodes, captions and payloads.
void ListTreeNodes(benchmark::State& state) {
  DataHandler data;
  FillWideTree(data);
  for (auto _ : state) benchmark::DoNotOptimize(BuildStructureTree(data, data.cursor));
}
BENCHMARK(ListTreeNodes)->Unit(benchmark::kMillisecond);

// A gently waved sheet of n x n quads filling most of the view, lit. As first written its
// faces turn their backs to the camera, so the filled pictures cull them all; `frontFacing`
// winds them the other way round, so that every triangle is drawn.
Model Sheet(int n, bool frontFacing = false) {
  Model model;
  MaterialData m;
  m.diffuse = {0.8f, 0.6f, 0.4f};
  m.power = 20;
  model.materials = {m};
  Frame& f = model.root;
  f.hasMesh = f.hasNormals = f.hasMaterialList = true;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      const float x = 20.0f * static_cast<float>(i) / static_cast<float>(n) - 10.0f;
      const float y = 20.0f * static_cast<float>(j) / static_cast<float>(n) - 10.0f;
      f.vertices.push_back({x, y, 0.5f * std::sin(x) * std::cos(y)});
      f.normals.normals.push_back({0, 0, -1});
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      if (frontFacing) {
        f.faces.push_back({a, c, b});
        f.faces.push_back({a, d, c});
      } else {
        f.faces.push_back({a, b, c});
        f.faces.push_back({a, c, d});
      }
    }
  }
  f.normals.faceNormalIndices = f.faces;
  f.materialList.materials = {0};
  f.materialList.faceIndexes.assign(f.faces.size(), 0);
  return model;
}

struct Scene {
  Model model;  // 100 352 triangles
  ViewState view;
  ThreeDView threeD;
  explicit Scene(int graphicsInterface, int renderMode, bool frontFacing = false)
      : model(Sheet(224, frontFacing)) {
    view.cameraDistance = 18;
    threeD.Attach(model, view);
    threeD.graphicsInterface = graphicsInterface;
    threeD.settings.renderMode = static_cast<RenderMode>(renderMode);
    threeD.angleX = 0;
    threeD.angleY = 0;
  }
};

// ThreeDRenderer over GLRenderer for a context made current by the benchmark.
class OffscreenGL : public ThreeDRenderer {
 public:
  void Resize(ThreeDView& v) override { gl.SetProjection(v.clientWidth, v.clientHeight); }
  void BeginRender(ThreeDView& v) override { gl.BeginPicture(v.settings); }
  bool WantsTranslucentPass(const ThreeDView& v) const override {
    return v.settings.renderMode == RenderMode::Smooth && v.settings.allowTransparent;
  }
  void RenderFrame(ThreeDView& v, Frame& frame, const FrameTransformMatrix& mv) override {
    gl.RenderFrame(frame, mv, v.renderPass, v.data->materials, v.settings);
  }
  void EndRender(ThreeDView&) override { glFinish(); }
  GLRenderer gl;
};

void RenderOpenGL(benchmark::State& state, bool frontFacing) {
  QSurfaceFormat format;
  format.setDepthBufferSize(32);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  QOpenGLContext context;
  context.setFormat(format);
  QOffscreenSurface surface;
  surface.setFormat(format);
  surface.create();
  if (!context.create() || !context.makeCurrent(&surface)) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  QOpenGLFramebufferObject target(1024, 768, QOpenGLFramebufferObject::Depth);
  target.bind();
  Scene scene(kOpenGLInterface, static_cast<int>(state.range(0)), frontFacing);
  OffscreenGL renderer;
  renderer.gl.InitState(1024, 768, scene.model.materials, scene.threeD.settings);
  scene.threeD.SetRenderer(&renderer);
  scene.threeD.FrameResize(1024, 768);
  for (auto _ : state) scene.threeD.Render();
  state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  context.doneCurrent();
}

void RenderSheetOpenGL(benchmark::State& state) { RenderOpenGL(state, false); }
void RenderFrontSheetOpenGL(benchmark::State& state) { RenderOpenGL(state, true); }

void RenderSoftware(benchmark::State& state, bool frontFacing) {
  Scene scene(kSoftwareInterface, static_cast<int>(state.range(0)), frontFacing);
  SoftwareRenderer renderer;
  scene.threeD.SetRenderer(&renderer);
  scene.threeD.FrameResize(1024, 768);
  for (auto _ : state) {
    scene.threeD.Render();
    benchmark::DoNotOptimize(renderer.picture().data());
  }
  state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void RenderSheetSoftware(benchmark::State& state) { RenderSoftware(state, false); }
void RenderFrontSheetSoftware(benchmark::State& state) { RenderSoftware(state, true); }

BENCHMARK(RenderSheetOpenGL)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderSheetSoftware)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// Wireframe pictures cull nothing, so the front-facing sheet adds only the filled modes.
BENCHMARK(RenderFrontSheetOpenGL)->DenseRange(1, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderFrontSheetSoftware)->DenseRange(1, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cme

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
