// The 2D mouse tools: what each drag changes, the zoom limits, and that a frame move or rotation
// is recorded exactly once per press.
#include "core/render/tools/two_d_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/view_math.h"
#include "support/matrices.h"

namespace cme {
namespace {

using test::ExpectNear;
using test::Translation;

enum : int { kNone = 0, kMove = 1, kZoom = 2, kPan = 3, kRotate = 4, kCamera = 5 };

struct Record {
  Frame* frame;
  FrameTransformMatrix before, after;
};

// A root with a translated parent whose child "f" is selected; three 200 x 100 views.
struct Tools : ::testing::Test {
  Model model;
  ViewState state;
  std::vector<Record> records;
  FrameMatrixRecorder recorder = [this](Frame& f, const FrameTransformMatrix& before,
                                        const FrameTransformMatrix& after) {
    records.push_back({&f, before, after});
  };

  Tools() { model = Sample(); }
  static Model Sample() {
    Model m;
    Frame parent("parent");
    parent.frameMatrix = Translation(2, -1, 0.5f);
    Frame f("f");
    f.frameMatrix = Translation(1, 1, 1);
    f.selectState = 1;
    parent.children.push_back(f);
    m.root.children.push_back(parent);
    return m;
  }
  Frame& selected() { return model.root.children[0].children[0]; }

  TwoDWinControl View(int plane) {
    TwoDWinControl v(model, state, 100, 200, plane);
    v.PaintPlane();
    return v;
  }
  // A fresh sample, nothing recorded, and `tool` pressed at (100, 50) in the XY view.
  TwoDWinControl PressOnFreshSample(int tool) {
    records.clear();
    state.ToolMode = tool;
    model = Sample();
    TwoDWinControl v = View(kPlaneXY);
    MouseDown2D(v, MouseButton::Left, 100, 50);
    return v;
  }
  // Press at the first point, move through the others, release at the last.
  void Drag(TwoDWinControl& v, MouseButton button, std::vector<std::pair<int, int>> points) {
    MouseDown2D(v, button, points[0].first, points[0].second);
    for (std::size_t i = 1; i < points.size(); ++i)
      MouseMove2D(v, points[i].first, points[i].second);
    MouseUp2D(v, points.back().first, points.back().second, recorder);
  }
};

TEST_F(Tools, NoToolChangesNothingAndRecordsNothing) {
  for (int plane = 0; plane < 3; ++plane) {
    for (MouseButton b : {MouseButton::Left, MouseButton::Right}) {
      TwoDWinControl v = View(plane);
      const Model before = model;
      Drag(v, b, {{50, 50}, {70, 40}, {90, 20}});
      EXPECT_EQ(model.root.children[0].children[0].frameMatrix,
                before.root.children[0].children[0].frameMatrix);
      EXPECT_EQ(state.TwoDScale, 20.0f);
      EXPECT_EQ(state.TwoDCenter, Vector{});
      EXPECT_EQ(state.cameraCenter, Vector{});
      EXPECT_FALSE(state.TwoDDirty || state.ThreeDDirty);
      EXPECT_EQ(v.dragButtons, 0);
    }
  }
  EXPECT_TRUE(records.empty());
}

TEST_F(Tools, ZoomDoublesOnLeftHalvesOnRightWithinItsLimits) {
  struct Case {
    float scale;
    MouseButton button;
    float expected;
  };
  const Case cases[] = {
      {20, MouseButton::Left, 40},        {20, MouseButton::Right, 10},
      {2500, MouseButton::Left, 5000},    {4000, MouseButton::Left, 4000},
      {0.02f, MouseButton::Right, 0.02f}, {0.01f, MouseButton::Right, 0.01f},
      {0.04f, MouseButton::Right, 0.02f}, {20, MouseButton::Middle, 20},
  };
  for (const Case& c : cases) {
    state.TwoDScale = c.scale;
    state.TwoDDirty = false;
    state.ToolMode = kZoom;
    TwoDWinControl v = View(kPlaneXY);
    MouseDown2D(v, c.button, 10, 10);
    EXPECT_EQ(state.TwoDScale, c.expected) << c.scale;
    EXPECT_EQ(state.TwoDDirty, c.expected != c.scale) << c.scale;
    MouseMove2D(v, 60, 60);
    MouseUp2D(v, 60, 60, recorder);
    EXPECT_EQ(state.TwoDScale, c.expected) << c.scale;
  }
  EXPECT_TRUE(records.empty());
}

TEST_F(Tools, MoveFrameFollowsThePointerInThePlaneAndRecordsOnceAtTheRelease) {
  struct Case {
    int plane;
    int dx, dy;  // pixels, y down
    Vector moved;
  };
  // At 20 pixels per unit; the XY and XZ views show x growing to the left.
  const Case cases[] = {{kPlaneXY, 20, 0, {-1, 0, 0}},
                        {kPlaneXY, 0, -40, {0, 2, 0}},
                        {kPlaneXZ, 20, -20, {-1, 0, 1}},
                        {kPlaneZY, 20, 10, {0, -0.5f, 1}}};
  for (const Case& c : cases) {
    records.clear();
    state.ToolMode = kMove;
    selected().frameMatrix = Translation(1, 1, 1);
    TwoDWinControl v = View(c.plane);
    // Several small steps: the sum counts, not the number of events.
    Drag(v, MouseButton::Left,
         {{100, 50},
          {100 + c.dx / 4, 50 + c.dy / 4},
          {100 + c.dx / 2, 50 + c.dy / 2},
          {100 + c.dx, 50 + c.dy}});
    const FrameTransformMatrix expected = Translation(1 + c.moved.x, 1 + c.moved.y, 1 + c.moved.z);
    ExpectNear(selected().frameMatrix, expected);
    ASSERT_EQ(records.size(), 1u) << c.plane;
    EXPECT_EQ(records[0].frame, &selected());
    EXPECT_EQ(records[0].before, Translation(1, 1, 1));
    EXPECT_EQ(records[0].after, selected().frameMatrix);
    EXPECT_TRUE(state.TwoDDirty && state.ThreeDDirty);
  }
}

TEST_F(Tools, ADragWithBothButtonsHeldDoesNothingAndStillEndsInOneRecord) {
  state.ToolMode = kMove;
  TwoDWinControl v = View(kPlaneXY);
  MouseDown2D(v, MouseButton::Left, 100, 50);
  MouseMove2D(v, 120, 50);  // moves by -1 in x
  MouseDown2D(v, MouseButton::Right, 120, 50);
  MouseMove2D(v, 160, 50);          // both held: nothing
  MouseUp2D(v, 160, 50, recorder);  // the right button let go
  MouseMove2D(v, 200, 50);          // no button any more
  MouseUp2D(v, 200, 50, recorder);  // and the left
  ExpectNear(selected().frameMatrix, Translation(0, 1, 1));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].before, Translation(1, 1, 1));
  EXPECT_EQ(records[0].after, selected().frameMatrix);

  // A right drag alone moves nothing and records nothing.
  Drag(v, MouseButton::Right, {{100, 50}, {140, 90}});
  EXPECT_EQ(records.size(), 1u);
  ExpectNear(selected().frameMatrix, Translation(0, 1, 1));
}

TEST_F(Tools, WithNothingSelectedTheRootIsTheFrameThatMoves) {
  selected().selectState = 2;
  state.ToolMode = kMove;
  TwoDWinControl v = View(kPlaneXY);
  Drag(v, MouseButton::Left, {{100, 50}, {80, 50}});
  ExpectNear(model.root.frameMatrix, Translation(1, 0, 0));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].frame, &model.root);
}

TEST_F(Tools, PanMovesTheWorldWithThePointerInAllThreeViews) {
  state.ToolMode = kPan;
  TwoDWinControl xy = View(kPlaneXY), xz = View(kPlaneXZ), zy = View(kPlaneZY);
  auto originPixel = [](TwoDWinControl& v) {
    v.PaintPlane();
    const TwoDVect o = v.ProjectPoint({});
    return std::pair<double, double>(v.PixelColumn(o.u), v.PixelRow(o.v));
  };
  const auto xy0 = originPixel(xy), xz0 = originPixel(xz), zy0 = originPixel(zy);
  Drag(xy, MouseButton::Left, {{100, 50}, {110, 45}, {130, 40}});  // right 30, up 10
  EXPECT_NEAR(xy.centerU, 1.5f, 1e-6);  // followed live before any repaint
  const auto xy1 = originPixel(xy), xz1 = originPixel(xz), zy1 = originPixel(zy);
  EXPECT_NEAR(xy1.first - xy0.first, 30, 1e-4);
  EXPECT_NEAR(xy1.second - xy0.second, -10, 1e-4);
  EXPECT_NEAR(xz1.first - xz0.first, 30, 1e-4);  // x is shared with the XZ view
  EXPECT_NEAR(xz1.second - xz0.second, 0, 1e-4);
  EXPECT_NEAR(zy1.first - zy0.first, 0, 1e-4);
  EXPECT_NEAR(zy1.second - zy0.second, -10, 1e-4);  // y is shared with the ZY view
  EXPECT_TRUE(state.TwoDDirty);
  EXPECT_FALSE(state.ThreeDDirty);
  EXPECT_TRUE(records.empty());
}

TEST_F(Tools, MiddleDragPansWhateverTheToolAndEditsNothing) {
  for (int tool : {kNone, kMove, kZoom, kPan, kRotate, kCamera}) {
    state = ViewState{};
    state.ToolMode = tool;
    const Model before = model;
    TwoDWinControl xy = View(kPlaneXY);
    Drag(xy, MouseButton::Middle, {{100, 50}, {110, 45}, {130, 40}});  // right 30, up 10
    // x grows to the left in the XY view: the world moved right by 1.5 units, up by 0.5.
    EXPECT_NEAR(state.TwoDCenter.x, -1.5f, 1e-6) << tool;
    EXPECT_NEAR(state.TwoDCenter.y, 0.5f, 1e-6) << tool;
    EXPECT_EQ(state.TwoDScale, 20.0f) << tool;
    EXPECT_EQ(state.cameraCenter, Vector{}) << tool;
    EXPECT_EQ(selected().frameMatrix, before.root.children[0].children[0].frameMatrix) << tool;
    EXPECT_TRUE(state.TwoDDirty) << tool;
    EXPECT_EQ(xy.dragButtons, 0);
  }
  EXPECT_TRUE(records.empty());
}

TEST_F(Tools, WheelZoomKeepsThePointUnderThePointerWithinTheZoomLimits) {
  struct Case {
    int plane;
    float scale, factor;
    float expected;
  };
  const Case cases[] = {
      {kPlaneXY, 20, 2, 40},     {kPlaneXZ, 20, 0.5f, 10},  {kPlaneZY, 20, 1.25f, 25},
      {kPlaneXY, 4000, 2, 5000}, {kPlaneXY, 5000, 2, 5000}, {kPlaneXY, 0.02f, 0.1f, 0.010001f},
  };
  for (const Case& c : cases) {
    state = ViewState{};
    state.TwoDScale = c.scale;
    state.TwoDCenter = {0.5f, -0.25f, 1};
    TwoDWinControl v = View(c.plane);
    // The plane point under the pixel (30, 70), found from the screen mapping itself.
    auto under = [&v](int X, int Y) {
      v.PaintPlane();
      return std::pair<double, double>((X - v.halfW) / double{v.TwoDScale} - v.centerU,
                                       (v.halfH - Y) / double{v.TwoDScale} - v.centerV);
    };
    const auto before = under(30, 70);
    EXPECT_EQ(WheelZoom2D(v, 30, 70, c.factor), c.expected != c.scale) << c.scale;
    EXPECT_NEAR(state.TwoDScale, c.expected, 1e-6) << c.scale;
    const auto after = under(30, 70);
    EXPECT_NEAR(after.first, before.first, 1e-3) << c.scale;
    EXPECT_NEAR(after.second, before.second, 1e-3) << c.scale;
    // A point drawn near the pointer keeps its place; its distance from the pointer grows with
    // the zoom.
    const double column = v.PixelColumn(v.ProjectPoint({2, 3, 4}).u);
    const int pointer = static_cast<int>(column);
    const float ratio = state.TwoDScale * 1.5f > 5000 ? 5000 / state.TwoDScale : 1.5f;
    WheelZoom2D(v, pointer, 50, 1.5f);
    v.PaintPlane();
    EXPECT_NEAR(v.PixelColumn(v.ProjectPoint({2, 3, 4}).u), pointer + (column - pointer) * ratio,
                1e-2)
        << c.scale;
  }
  EXPECT_TRUE(records.empty());
}

TEST_F(Tools, WorldAtPixelIsThePointDrawnThere) {
  state.TwoDScale = 10;
  state.TwoDCenter = {0.5f, -1.5f, 1};  // every pixel below is a whole one
  const Vector p{2, -3, 4};
  const Vector inPlane[3] = {{2, -3, 0}, {2, 0, 4}, {0, -3, 4}};
  for (int plane = 0; plane < 3; ++plane) {
    TwoDWinControl v = View(plane);
    const TwoDVect uv = v.ProjectPoint(p);
    const int X = static_cast<int>(std::lround(v.PixelColumn(uv.u)));
    const int Y = static_cast<int>(std::lround(v.PixelRow(uv.v)));
    const Vector w = WorldAtPixel(v, X, Y);
    EXPECT_NEAR(w.x, inPlane[plane].x, 1e-4) << plane;
    EXPECT_NEAR(w.y, inPlane[plane].y, 1e-4) << plane;
    EXPECT_NEAR(w.z, inPlane[plane].z, 1e-4) << plane;
  }
}

TEST_F(Tools, MoveCameraCenterDragsTheOrbitCentreUnderThePointer) {
  state.ToolMode = kCamera;
  TwoDWinControl zy = View(kPlaneZY);
  Drag(zy, MouseButton::Left, {{100, 50}, {120, 50}, {140, 90}});  // z +2, y -2 on screen
  // The 3D view orbits -cameraCenter, so that point went where the pointer went.
  EXPECT_NEAR(state.cameraCenter.x, 0, 1e-6);
  EXPECT_NEAR(state.cameraCenter.y, 2, 1e-6);
  EXPECT_NEAR(state.cameraCenter.z, -2, 1e-6);
  EXPECT_TRUE(state.TwoDDirty && state.ThreeDDirty);
  EXPECT_TRUE(records.empty());
}

// A quarter turn about the axis normal to each plane, turning the way the pointer turned on the
// screen: XY carries local x to -y, XZ carries x to -z, ZY carries y to -z.
FrameTransformMatrix QuarterTurn(int plane) {
  FrameTransformMatrix q;
  auto set = [&](int a, int b) {  // axis a -> -b, axis b -> a
    q.m[a * 4 + a] = 0, q.m[b * 4 + b] = 0;
    q.m[a * 4 + b] = -1, q.m[b * 4 + a] = 1;
  };
  if (plane == kPlaneXY) set(0, 1);
  if (plane == kPlaneXZ) set(0, 2);
  if (plane == kPlaneZY) set(1, 2);
  return q;
}

TEST_F(Tools, RotateFrameTurnsAQuarterTurnForAQuarterSweepInItsOwnAxes) {
  FrameTransformMatrix start = MatrixMatrix(QuarterTurn(kPlaneXZ), Translation(1, 1, 1));
  start.m[0] *= 2;  // a scaled, turned frame under a translated parent
  // Pointer positions relative to the frame's origin on the screen: each sweep turns a quarter
  // turn counter-clockwise, through a point on the way.
  const std::vector<std::pair<int, int>> sweeps[] = {
      {{30, 0}, {20, -20}, {0, -30}}, {{21, -21}, {0, -25}, {-21, -21}}, {{-5, 40}, {40, 5}}};
  for (int plane = 0; plane < 3; ++plane) {
    for (const auto& sweep : sweeps) {
      records.clear();
      selected().frameMatrix = start;
      state.ToolMode = kRotate;
      TwoDWinControl v = View(plane);
      // The frame's world origin on the screen.
      const TwoDVect o =
          v.ProjectPoint(VectorMatrix({}, MatrixMatrix(start, model.root.children[0].frameMatrix)));
      const int ox = static_cast<int>(std::lround(v.PixelColumn(o.u)));
      const int oy = static_cast<int>(std::lround(v.PixelRow(o.v)));
      SCOPED_TRACE(::testing::Message()
                   << "plane " << plane << " from " << sweep[0].first << "," << sweep[0].second);
      ASSERT_NEAR(v.PixelColumn(o.u), ox, 1e-3);
      ASSERT_NEAR(v.PixelRow(o.v), oy, 1e-3);
      std::vector<std::pair<int, int>> points;
      for (const auto& p : sweep) points.push_back({ox + p.first, oy + p.second});
      Drag(v, MouseButton::Left, points);
      ExpectNear(selected().frameMatrix, MatrixMatrix(QuarterTurn(plane), start));
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].before, start);
      EXPECT_EQ(records[0].after, selected().frameMatrix);
      EXPECT_TRUE(state.TwoDDirty && state.ThreeDDirty);
    }
  }
}

TEST_F(Tools, RotatingWithThePointerOnTheOriginDividesByNothing) {
  state.ToolMode = kRotate;
  TwoDWinControl v = View(kPlaneXY);
  const TwoDVect o = v.ProjectPoint(VectorMatrix({}, Translation(3, 0, 1.5f)));
  const int ox = static_cast<int>(v.PixelColumn(o.u)), oy = static_cast<int>(v.PixelRow(o.v));
  ASSERT_EQ(v.PixelColumn(o.u), ox);
  ASSERT_EQ(v.PixelRow(o.v), oy);
  Drag(v, MouseButton::Left, {{ox, oy}, {ox + 10, oy}});
  for (float e : selected().frameMatrix.m) EXPECT_FALSE(std::isnan(e));
  Drag(v, MouseButton::Left, {{ox + 10, oy}, {ox, oy}});
  for (float e : selected().frameMatrix.m) EXPECT_FALSE(std::isnan(e));
  EXPECT_EQ(records.size(), 2u);
}

TEST_F(Tools, AZoomOfZeroMovesNothingIntoInfinity) {
  state.TwoDScale = 0;
  for (int tool : {kMove, kPan, kRotate, kCamera}) {
    state.ToolMode = tool;
    TwoDWinControl v = View(kPlaneXY);
    Drag(v, MouseButton::Left, {{100, 50}, {130, 20}});
    EXPECT_EQ(selected().frameMatrix, Translation(1, 1, 1)) << tool;
    EXPECT_EQ(state.TwoDCenter, Vector{}) << tool;
    EXPECT_EQ(state.cameraCenter, Vector{}) << tool;
  }
}

TEST_F(Tools, AFrameRemovedDuringTheDragIsNeitherTouchedNorRecorded) {
  for (int tool : {kMove, kRotate}) {
    TwoDWinControl v = PressOnFreshSample(tool);
    model.root.children.clear();  // e.g. an undo while the button is held
    MouseMove2D(v, 120, 60);
    MouseUp2D(v, 130, 70, recorder);
    EXPECT_TRUE(records.empty()) << tool;
  }
}

TEST_F(Tools, ADragBelongsToItsFrameAndEndsBeforeAnUndo) {
  for (int tool : {kMove, kRotate}) {
    TwoDWinControl v = PressOnFreshSample(tool);
    // Another frame is marked meanwhile (an undo would mark what it restores).
    selected().selectState = 2;
    model.root.children[0].selectState = 1;
    MouseMove2D(v, 120, 80);
    EXPECT_NE(selected().frameMatrix, Translation(1, 1, 1)) << tool;
    EXPECT_EQ(model.root.children[0].frameMatrix, Translation(2, -1, 0.5f)) << tool;
    EndDrag2D(v, recorder);
    ASSERT_EQ(records.size(), 1u) << tool;
    EXPECT_EQ(records[0].frame, &selected()) << tool;
    EXPECT_EQ(records[0].before, Translation(1, 1, 1)) << tool;
    EXPECT_EQ(records[0].after, selected().frameMatrix) << tool;
    // The button is still held, but the drag is over.
    const FrameTransformMatrix ended = selected().frameMatrix;
    MouseMove2D(v, 150, 20);
    MouseUp2D(v, 160, 10, recorder);
    EXPECT_EQ(selected().frameMatrix, ended) << tool;
    EXPECT_EQ(model.root.children[0].frameMatrix, Translation(2, -1, 0.5f)) << tool;
    EXPECT_EQ(records.size(), 1u) << tool;
  }
}

}  // namespace
}  // namespace cme
