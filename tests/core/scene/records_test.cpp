// Defaults, value semantics and the comparisons of the scene records.
#include <gtest/gtest.h>

#include "core/scene/frame.h"
#include "core/scene/material.h"

namespace cme {
namespace {

// A new frame has the identity matrix, and its flags equal those of a FrameFlags built from no
// frame. The two sets of defaults must be changed together.
TEST(FrameTest, DefaultFrame) {
  Frame f;
  EXPECT_EQ(f.frameMatrix, FrameTransformMatrix{});
  EXPECT_EQ(f.frameMatrix.m[0], 1);
  EXPECT_EQ(f.frameMatrix.m[15], 1);
  EXPECT_EQ(f.frameMatrix.m[1], 0);
  EXPECT_TRUE(f.visibleA && f.visibleB && f.visibleC);
  EXPECT_EQ(FrameFlags(f), FrameFlags());
  EXPECT_EQ(f.selectState, 0);
  EXPECT_TRUE(f.children.empty() && f.vertices.empty() && f.faces.empty());
}

// The change is made two levels down, where a copy that shared its children would alter the source
// too. SameFrameData must also go that deep to see a single changed name.
TEST(FrameTest, CopyIsIndependentOfItsSource) {
  Frame src("a");
  src.children.emplace_back("b");
  src.children[0].children.emplace_back("c");
  Frame copy = src;
  copy.children[0].children[0].name = "changed";
  EXPECT_EQ(src.children[0].children[0].name, "c");
  EXPECT_FALSE(SameFrameData(src, copy));
  copy.children[0].children[0].name = "c";
  EXPECT_TRUE(SameFrameData(src, copy));
}

TEST(FrameTest, FlagsNoticeOneToggle) {
  Frame f;
  // This is a snapshot that does not follow the frame, so it can be compared with a later one.
  // applyTo writes such a snapshot onto another frame.
  FrameFlags before(f);
  f.gFlag = true;
  EXPECT_NE(before, FrameFlags(f));
  Frame g;
  FrameFlags(f).applyTo(g);
  EXPECT_TRUE(g.gFlag);
}

// Equality here decides whether two materials may be merged, so it is not a plain comparison of
// fields. Shading model and mapping type never count, and the file name counts only with a texture
// and is case-sensitive. Alpha counts as well.
TEST(MaterialTest, MergeRule) {
  MaterialData a, b;
  b.shadingModel = 3;
  b.mappingType = 1;
  EXPECT_EQ(a, b);  // neither takes part
  a.textureFile = "x.bmp";
  b.textureFile = "y.bmp";
  EXPECT_EQ(a, b);  // no texture: names ignored
  a.hasTexture = b.hasTexture = true;
  a.textureFile = "wood.bmp";
  b.textureFile = "WOOD.bmp";
  EXPECT_NE(a, b);
  b.textureFile = "wood.bmp";
  b.alpha = 0.5f;
  EXPECT_NE(a, b);
}

TEST(MaterialTest, CopiesShareTheTexture) {
  MaterialData a;
  MaterialData b = a;
  EXPECT_EQ(a.texture, b.texture);
  // Element 13 is off the diagonal, so the default projection is not the identity matrix.
  EXPECT_EQ(a.projectionMatrix[13], 1.0f);
  EXPECT_EQ(a.projectionMatrix[15], 1.0f);
}

TEST(IndexListTest, InlineAndHeapStorageBehaveAlike) {
  // The counts run from empty to 40 so that both kinds of storage are copied, moved, assigned and
  // erased from.
  for (int n : {0, 3, 4, 5, 40}) {
    IndexList l;
    for (int i = 0; i < n; ++i) l.push_back(i * 7);
    IndexList copy = l;
    IndexList moved = std::move(copy);
    ASSERT_EQ(moved.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(moved[static_cast<std::size_t>(i)], i * 7);
    EXPECT_EQ(moved, l);
    l = moved;  // copy assignment over existing storage
    EXPECT_EQ(moved, l);
    if (n > 1) {
      // Erasing shifts the rest down: the second value, 1 * 7, becomes the first. A list of one is
      // left out because it would have no first entry to read.
      l.erase(0);
      EXPECT_EQ(l.size(), static_cast<std::size_t>(n - 1));
      EXPECT_EQ(l[0], 7);
    }
  }
}

}  // namespace
}  // namespace cme

namespace cme {
namespace {

// With no list there is no slot, shown by -1. With three entries, faces 3 and 100 are past the end
// and take the last entry, 1.
TEST(FaceSlotTest, ShortListsGiveTheirLastEntryToTheRemainingFaces) {
  MeshMaterialList list;
  EXPECT_EQ(FaceSlot(list, 0), -1);
  list.faceIndexes = {2, 0, 1};
  struct Case {
    std::size_t face;
    int slot;
  };
  for (Case c : {Case{0, 2}, {1, 0}, {2, 1}, {3, 1}, {100, 1}}) {
    EXPECT_EQ(FaceSlot(list, c.face), c.slot) << c.face;
  }
}

}  // namespace
}  // namespace cme
