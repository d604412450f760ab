// Normals, winding and transforms: what each leaves of a mesh's shape and sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/mesh/normals.h"
#include "core/mesh/transforms.h"
#include "core/mesh/weld.h"
#include "core/mesh/winding.h"
#include "mesh_fixtures.h"

namespace cme::test {
namespace {

// A cube of two triangles a side, eight shared vertices, faces outwards, no normals.
Frame TriangleCube() {
  // The box comes with four-cornered sides. Cutting each from its first corner into (0, 1, 2) and
  // (0, 2, 3) keeps the turning direction, so both halves still face outwards. Side i becomes
  // triangles 2i and 2i + 1, twelve in total, which the lists of reversed faces below count on.
  Frame f = Box("cube", {-1, -1, -1}, {1, 1, 1}, false);
  std::vector<FaceP> triangles;
  for (const FaceP& q : f.faces) {
    triangles.push_back({q.indices[0], q.indices[1], q.indices[2]});
    triangles.push_back({q.indices[0], q.indices[2], q.indices[3]});
  }
  f.faces = triangles;
  UseSlot(f, 0, 0);
  return f;
}

// Normals have an index list of their own beside the faces, with the same face and corner
// positions. The frame must have normals when this is called.
Vector CornerNormal(const Frame& f, std::size_t face, std::size_t k) {
  return f.normals.normals[static_cast<std::size_t>(f.normals.faceNormalIndices[face].indices[k])];
}

// A failure here is reported at these lines and not at the caller's, so `what` has to say which
// case it was.
void ExpectNear(const Vector& a, const Vector& b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(Normals, ACubeFlatOrSmoothByTheAngle) {
  const float third = 1 / std::sqrt(3.0f);
  struct Case {
    NormalMode mode;
    float angle;
    // Neighbouring sides of a cube meet at 90 degrees: a limit of 60 keeps the edges sharp, and
    // one of 100 smooths across them.
    bool rounded;  // corners take the diagonal instead of their side's normal
  } cases[] = {{NormalMode::Flat, 0, false},
               {NormalMode::Smooth, 60, false},
               {NormalMode::Smooth, 100, true}};
  for (const Case& c : cases) {
    Frame f = TriangleCube();
    RecomputeNormals(f, c.mode, c.angle);
    ASSERT_TRUE(f.hasNormals);
    ASSERT_EQ(f.normals.faceNormalIndices.size(), f.faces.size());
    for (std::size_t face = 0; face < f.faces.size(); ++face) {
      for (std::size_t k = 0; k < 3; ++k) {
        const Vector& p = f.vertices[static_cast<std::size_t>(f.faces[face].indices[k])];
        // A rounded corner at (1, 1, 1) must give (1, 1, 1)/sqrt(3), exactly along the diagonal.
        // Where a corner has two triangles on one side and one on each of the others, counting
        // triangles equally would pull it towards (2, 1, 1), so the sides must weigh the same
        // however they are cut.
        const Vector expected =
            c.rounded ? Vector{p.x * third, p.y * third, p.z * third} : FaceNormal(f, face);
        ExpectNear(CornerNormal(f, face, k), expected, 1e-6f,
                   "angle " + std::to_string(c.angle) + " face " + std::to_string(face));
      }
    }
    // Smooth where nothing is sharp: one normal per vertex, indexed like the vertices.
    if (c.rounded) {
      EXPECT_EQ(f.normals.normals.size(), 8u);
      // With one normal per vertex, the normals' index list can be the same as the faces'.
      EXPECT_EQ(f.normals.faceNormalIndices, f.faces);
    }
    EXPECT_EQ(f.faceNormals.normals.size(), f.faces.size());  // the derived ones follow
  }
}

TEST(Normals, AFlatGridIsSmoothEverywhere) {
  Frame f = TriangleSoup(3);
  // The grid starts with 18 triangles and 54 separate vertices at just 16 different places.
  // Welding at distance 0 joins those at equal positions, so the neighbouring triangles share
  // vertices.
  WeldMesh(f, 0);
  EXPECT_EQ(RecomputeNormals(f, NormalMode::Smooth), f.vertices.size());
  for (const Vector& n : f.normals.normals) ExpectNear(n, {0, 0, -1}, 1e-6f, "grid");
}

TEST(Normals, ATextureSeamIsSmoothAcross) {
  // The globe's first and last column of vertices lie at the same places, with other texture
  // coordinates: both sides of the seam take one normal, the globe's own.
  Frame f = Globe("g", 1, 16, 8);
  // Sixteen slices need 17 columns, so a row takes 17 vertices and the last column is at offset
  // 16. Copying the first column over it makes the positions equal to the last bit, where computed
  // ones could differ by rounding.
  for (std::size_t stack = 0; stack <= 8; ++stack)
    f.vertices[stack * 17 + 16] = f.vertices[stack * 17];
  RecomputeNormals(f, NormalMode::Smooth, 60);
  // The rows at both poles are left out. On a globe of radius 1 about the origin a vertex's
  // position is also its outward normal; the wide tolerance allows for flat faces that follow the
  // sphere just roughly.
  for (int stack = 1; stack < 8; ++stack) {
    const auto first = static_cast<std::size_t>(stack * 17), last = first + 16;
    ExpectNear(f.normals.normals[first], f.normals.normals[last], 1e-6f, "seam");
    ExpectNear(f.normals.normals[first], f.vertices[first], 0.05f, "outwards");
  }
}

TEST(Flip, TurnsEveryFaceAndNormalAndTwiceIsNoChange) {
  Frame f = Globe("g", 1, 8, 5);
  RecomputeNormals(f, NormalMode::Flat);
  const Frame before = f;
  FlipMesh(f);
  EXPECT_LT(Volume(f), 0);
  // Reversing a four-cornered face exchanges its corners 0 and 3. The normals' indices must be
  // reversed along with it, or corners would pick up each other's normals. Doing it again restores
  // the first order exactly, as the last check requires.
  EXPECT_EQ(f.faces[0].indices[0], before.faces[0].indices[3]);
  ExpectNear(CornerNormal(f, 0, 0), FaceNormal(f, 0), 1e-6f, "flipped normal");
  FlipMesh(f);
  EXPECT_TRUE(SameFrameData(f, before));
}

TEST(FixWinding, MakesPiecesAgreeAndClosedOnesFaceOutwards) {
  struct Case {
    const char* name;
    std::vector<std::size_t> reversed;  // faces turned round before the fix
    bool weld;                          // the mesh given in separate triangles when not set
  } cases[] = {{"two faces wrong", {0, 7}, true},
               {"inside out", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true},
               {"most inside out", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
               {"not welded", {3, 4}, false}};
  for (const Case& c : cases) {
    Frame f = TriangleCube();
    if (!c.weld) {
      // Gives each corner a vertex of its own, 36 instead of 8. No two faces share an index any
      // more, yet they must still count as one closed piece, so neighbours have to be found by
      // position.
      Frame soup = f;
      soup.vertices.clear();
      for (FaceP& face : soup.faces) {
        for (int& v : face.indices) {
          soup.vertices.push_back(f.vertices[static_cast<std::size_t>(v)]);
          // The index is replaced after its old value has been used to fetch the position. It then
          // points at the vertex just added.
          v = static_cast<int>(soup.vertices.size()) - 1;
        }
      }
      f = soup;
    }
    // Measured before any face is reversed, as the value to get back. The sign shows whether the
    // faces point outwards, and faces that disagree would partly cancel each other.
    const double volume = Volume(f);
    for (std::size_t face : c.reversed)
      std::reverse(f.faces[face].indices.begin(), f.faces[face].indices.end());
    const WindingResult r = FixWinding(f);
    EXPECT_EQ(r.pieces, 1u) << c.name;
    EXPECT_EQ(r.closedPieces, 1u) << c.name;
    EXPECT_EQ(r.facesFlipped, c.reversed.size()) << c.name;
    EXPECT_DOUBLE_EQ(Volume(f), volume) << c.name;
  }
}

TEST(FixWinding, AnOpenPieceFollowsItsMajority) {
  Frame f = TriangleSoup(3);
  WeldMesh(f, 0);
  // One of 18 triangles is turned. The grid encloses nothing, so there is no outside to go by and
  // the 17 others decide; they face -z, hence the negative z checked below.
  std::reverse(f.faces[4].indices.begin(), f.faces[4].indices.end());
  const WindingResult r = FixWinding(f);
  EXPECT_EQ(r.closedPieces, 0u);
  EXPECT_EQ(r.facesFlipped, 1u);
  for (std::size_t i = 0; i < f.faces.size(); ++i) EXPECT_LT(FaceAreaVector(f, i).z, 0) << i;
}

// A small tree whose frames turn, scale, mirror and move, each with a mesh.
Frame Tree() {
  Frame root = TriangleCube();
  root.frameMatrix.m[12] = 3;
  Frame child = Globe("child", 1, 6, 4);
  // The child is turned by 0.7 radians about y and scaled by 2 along x and z, while y keeps its
  // size. This uneven scale means that normals cannot simply be treated like positions.
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  child.frameMatrix.m[0] = 2 * c;
  child.frameMatrix.m[2] = 2 * s;
  child.frameMatrix.m[8] = -2 * s;
  child.frameMatrix.m[10] = 2 * c;
  child.frameMatrix.m[13] = -1.5f;
  Frame grandchild = TriangleCube();
  grandchild.name = "grandchild";
  grandchild.frameMatrix.m[5] = -1;  // a mirror
  grandchild.frameMatrix.m[14] = 4;
  RecomputeNormals(grandchild, NormalMode::Flat);
  // Children are stored as copies, so the tree is put together from the inside out: the grandchild
  // must be finished before it goes into the child, and the child before it goes into the root.
  child.children.push_back(grandchild);
  root.children.push_back(child);
  return root;
}

// The world corners in one order: a face that was turned round lists its corners the other way.
std::vector<Vector> Sorted(std::vector<Vector> corners) {
  // Compares x, then y, then z. Points that tie are equal in all three, so their order makes no
  // difference.
  std::sort(corners.begin(), corners.end(), [](const Vector& a, const Vector& b) {
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
  });
  return corners;
}

void ExpectSameWorld(Frame& a, Frame& b, const std::string& what) {
  const std::vector<Vector> pa = Sorted(WorldCorners(a)), pb = Sorted(WorldCorners(b));
  // A difference in number ends this helper at once, before the loop could read past the shorter
  // list. The calling test goes on.
  ASSERT_EQ(pa.size(), pb.size());
  for (std::size_t i = 0; i < pa.size(); ++i) ExpectNear(pa[i], pb[i], 1e-5f, what);
}

// Which side each frame's faces show to the world (after the matrices): per frame the sign of
// the volume they enclose, and per face whether its first corner's normal agrees with its turn.
std::vector<int> Sides(Frame& root) {
  std::vector<int> sides;
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  do {
    // This is a copy, so moving the vertices into the world and centring them leaves the tree as
    // it was.
    Frame f = cursor.GetFramePtr();
    const FrameTransformMatrix m = cursor.GetFrameMatrix();
    for (Vector& v : f.vertices) v = VectorMatrix(v, m);
    Vector centre;
    for (const Vector& v : f.vertices) centre = {centre.x + v.x, centre.y + v.y, centre.z + v.z};
    const float n = static_cast<float>(f.vertices.size());
    // The volume of a closed mesh does not depend on the origin. Moving the centre there keeps the
    // summed terms small, so that the sign does not drown in rounding when a frame is far away.
    for (Vector& v : f.vertices) v = {v.x - centre.x / n, v.y - centre.y / n, v.z - centre.z / n};
    sides.push_back(Volume(f) > 0 ? 1 : -1);
    // In this kind of loop `continue` goes on to the condition, so the cursor still moves to the
    // next frame. A frame without normals adds just its volume sign to the list.
    if (!f.hasNormals) continue;
    for (std::size_t face = 0; face < f.faces.size(); ++face) {
      // The normal goes through the matrix on its own, while the face's direction comes from
      // vertices already moved. A mirror that treats the two differently shows up as a changed
      // sign.
      const Vector turned = NormMatrix(CornerNormal(f, face, 0), m);
      sides.push_back(dotproduct(turned, FaceAreaVector(f, face)) > 0 ? 1 : -1);
    }
  } while (cursor.IncRenderList());
  return sides;
}

TEST(ApplyTransforms, KeepsWorldPositionsAndFrontsWithIdentityMatrices) {
  Frame whole = Tree();
  Frame before = whole;
  FrameCursor cursor(whole);
  cursor.ResetRenderList();
  do {
    // A child is placed through its parent's matrix, so that matrix has to be handed on to the
    // children when it is taken into the parent's own vertices. For all frames to end with the
    // identity, a parent must come before its children in the walk.
    ApplyFrameTransform(cursor.GetFramePtr());
  } while (cursor.IncRenderList());
  ExpectSameWorld(whole, before, "whole model");
  // The grandchild's mirror makes its volume sign -1 before the change, and that must stay.
  // Turning its faces while applying the matrix would change what the world sees.
  EXPECT_EQ(Sides(whole), Sides(before));
  EXPECT_EQ(whole.frameMatrix, FrameTransformMatrix{});
  EXPECT_EQ(whole.children[0].children[0].frameMatrix, FrameTransformMatrix{});

  Frame one = Tree();
  EXPECT_TRUE(ApplyFrameTransform(one.children[0]));
  // The first call leaves the identity, so the second has nothing to apply and says so. The
  // parent's matrix must not be touched by either.
  EXPECT_FALSE(ApplyFrameTransform(one.children[0]));
  EXPECT_EQ(one.frameMatrix, before.frameMatrix);
  ExpectSameWorld(one, before, "one frame");
  EXPECT_EQ(Sides(one), Sides(before));
}

TEST(ScaleAndMirror, TheWholeModelScalesOrMirrorsInTheWorldAndStillFacesOut) {
  struct Case {
    const char* name;
    float factor;  // 0: mirror instead
    Axis axis;
    // The frames' positions must change too, not just the meshes. The root is moved by 3 in x, so
    // its corner at x = 1 is at 4 in the world: scaling by 0.01 takes it to 0.04 and mirroring in
    // x to -4.
    Vector world;  // what a world position is multiplied by
  } cases[] = {{"scale", 0.01f, Axis::X, {0.01f, 0.01f, 0.01f}},
               {"scale through the origin", -2, Axis::X, {-2, -2, -2}},
               {"mirror x", 0, Axis::X, {-1, 1, 1}},
               {"mirror z", 0, Axis::Z, {1, 1, -1}}};
  for (const Case& c : cases) {
    Frame tree = Tree();
    Frame expected = Tree();
    if (c.factor != 0) {
      ScaleModel(tree, c.factor);
    } else {
      MirrorModel(tree, c.axis);
    }
    std::vector<Vector> want = WorldCorners(expected);
    for (Vector& v : want) v = {v.x * c.world.x, v.y * c.world.y, v.z * c.world.z};
    const std::vector<Vector> got = Sorted(WorldCorners(tree));
    // Sorting has to follow the multiplication, because a negative factor turns the order round:
    // -1 before 3 becomes 1 and -3.
    want = Sorted(want);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ExpectNear(got[i], want[i], 1e-4f, c.name);
    // A mirror, and also a scale by -2 with its three changes of sign, turns shapes inside out.
    // The signs stay the same just if the faces are turned round as well.
    EXPECT_EQ(Sides(tree), Sides(expected)) << c.name;
  }
}

TEST(ScaleAndMirror, OneMeshChangesInItsOwnFrame) {
  Frame f = Tree();
  const FrameTransformMatrix matrix = f.children[0].frameMatrix;
  const std::vector<int> sides = Sides(f);
  ScaleMesh(f.children[0], 3);
  // The size goes into the vertices and the bounds, from radius 1 to 3, and not into the frame's
  // matrix. Frames below it keep their places for that reason.
  EXPECT_EQ(f.children[0].frameMatrix, matrix);
  EXPECT_FLOAT_EQ(f.children[0].boundsMax.x, 3);
  MirrorMesh(f.children[0], Axis::Y);
  EXPECT_EQ(Sides(f), sides);
  // A factor of 1 changes nothing, which the return value reports.
  EXPECT_FALSE(ScaleMesh(f, 1));
}

}  // namespace
}  // namespace cme::test
