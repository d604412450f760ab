// The pre-order walk, addressing, world matrices and selection marks of the frame tree.
#include "core/scene/frame_cursor.h"

#include <gtest/gtest.h>

#include <string>

namespace cme {
namespace {

// root -> A -> A1, root -> B
Frame SmallTree() {
  Frame root("root");
  Frame a("A");
  a.children.emplace_back("A1");
  // This stores a copy of the frame, so A1 has to be added to it beforehand.
  root.children.push_back(a);
  root.children.emplace_back("B");
  return root;
}

// The reset already places the cursor on the root, so the loop reads a frame before it steps.
// Stepping first would leave the root out.
std::string Walk(Frame& root) {
  FrameCursor c(root);
  c.ResetRenderList();
  std::string names;
  do {
    names += c.GetFramePtr().name + "/" + std::to_string(c.depth) + " ";
  } while (c.IncRenderList());
  return names;
}

TEST(FrameCursorTest, RootWithoutChildrenIsVisitedOnce) {
  Frame root("r");
  EXPECT_EQ(Walk(root), "r/0 ");
}

TEST(FrameCursorTest, VisitsParentsBeforeChildrenInListOrder) {
  Frame root = SmallTree();
  EXPECT_EQ(Walk(root), "root/0 A/1 A1/2 B/1 ");

  // A path holds one child number per level, counted from 1, and a 0 ends it. A1 is therefore 1,
  // 1, 0. On the way to B the cursor climbs one level, and the old second entry must become 0
  // again.
  FrameCursor c(root);
  c.ResetRenderList();
  ASSERT_TRUE(c.IncRenderList());
  ASSERT_TRUE(c.IncRenderList());
  EXPECT_EQ(c.GetFramePtr().name, "A1");
  EXPECT_EQ(c.depth, 2);
  EXPECT_EQ(c.path[0], 1);
  EXPECT_EQ(c.path[1], 1);
  EXPECT_EQ(c.path[2], 0);
  EXPECT_EQ(c.GetParentPtr().name, "A");
  ASSERT_TRUE(c.IncRenderList());
  EXPECT_EQ(c.GetFramePtr().name, "B");
  EXPECT_EQ(c.depth, 1);
  EXPECT_EQ(c.path[0], 2);
  EXPECT_EQ(c.path[1], 0);
  EXPECT_EQ(c.GetParentPtr().name, "root");
  // After the last frame the step fails, the depth becomes -1 and the cursor answers with the
  // root. A new walk needs another reset.
  EXPECT_FALSE(c.IncRenderList());
  EXPECT_EQ(c.depth, -1);
  EXPECT_EQ(c.GetFramePtr().name, "root");
  c.ResetRenderList();
  EXPECT_EQ(c.depth, 0);
  EXPECT_TRUE(c.IncRenderList());
}

// The root counts as its own parent, so the call has a frame to refer to at depth 0. Addresses are
// compared, as an equal copy would not do.
TEST(FrameCursorTest, ParentOfRootAndOfRootChildIsRoot) {
  Frame root = SmallTree();
  FrameCursor c(root);
  c.ResetRenderList();
  EXPECT_EQ(&c.GetParentPtr(), &root);
  c.IncRenderList();
  EXPECT_EQ(&c.GetParentPtr(), &root);
}

TEST(FrameCursorTest, WorldMatrixComposesChildFirst) {
  Frame root = SmallTree();
  root.frameMatrix.m[13] = 2;
  root.children[0].frameMatrix.m[12] = 1;
  FrameCursor c(root);
  c.ResetRenderList();
  EXPECT_EQ(c.GetFrameMatrix(), root.frameMatrix);
  c.IncRenderList();
  // Elements 12 to 14 hold the translation. A's 1 along x and the root's 2 along y combine to (1,
  // 2, 0).
  const FrameTransformMatrix w = c.GetFrameMatrix();
  EXPECT_FLOAT_EQ(w.m[12], 1);
  EXPECT_FLOAT_EQ(w.m[13], 2);
  EXPECT_FLOAT_EQ(w.m[14], 0);
}

TEST(FrameCursorTest, DeepTreesWalkAndAddressBeyondTwentyLevels) {
  Frame root("0");
  Frame* f = &root;
  for (int i = 1; i <= 40; ++i) {
    f->children.emplace_back(std::to_string(i));
    // The pointer stays valid because each list gets just one child and is not grown again after
    // its address is taken.
    f = &f->children.back();
  }
  FrameCursor c(root);
  c.ResetRenderList();
  int visited = 1;
  while (c.IncRenderList()) ++visited;
  EXPECT_EQ(visited, 41);

  // Addresses are written into the frames by this call, so it runs once the tree is complete.
  // FindFrame then also moves the cursor to the frame it finds, which the last two checks rely on.
  RefreshFrameAddresses(root);
  EXPECT_EQ(f->pathDepth, 40);
  Frame* found = c.FindFrame(f->pathDepth, f->path);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "40");
  EXPECT_EQ(&c.GetFramePtr(), f);
  EXPECT_EQ(c.Address(), f->path);
}

// The root has no third child, B has no children, and the path {1} is too short for depth 2. Each
// gives null instead of the nearest frame or a read past the end.
TEST(FrameCursorTest, StaleAddressFindsNothing) {
  Frame root = SmallTree();
  EXPECT_EQ(FrameAt(root, 1, {3, 0}), nullptr);
  EXPECT_EQ(FrameAt(root, 2, {2, 1, 0}), nullptr);
  EXPECT_EQ(FrameAt(root, 2, {1}), nullptr);
  EXPECT_EQ(FrameAt(root, 2, {1, 1, 0})->name, "A1");
}

TEST(FrameCursorTest, SelectionMarksTheSubtreeOnly) {
  Frame root = SmallTree();
  root.selectState = 7;
  // Only frames below the given one get the mark, so A itself keeps 0 while A1 gets 2.
  SetSubtreeSelection(root.children[0], 2);
  EXPECT_EQ(root.children[0].selectState, 0);
  EXPECT_EQ(root.children[0].children[0].selectState, 2);
  EXPECT_EQ(root.children[1].selectState, 0);

  // SelectFrame first clears the whole tree, which removes the root's 7, then marks A with 1 and
  // what lies below it with 2.
  SelectFrame(root, root.children[0]);
  EXPECT_EQ(root.selectState, 0);
  EXPECT_EQ(root.children[0].selectState, 1);
  EXPECT_EQ(root.children[0].children[0].selectState, 2);
  EXPECT_EQ(root.children[1].selectState, 0);
}

}  // namespace
}  // namespace cme
