// The mesh tools' undo step: whatever a tool did to some frames' meshes and matrices, undo puts
// back exactly, and redo makes again exactly.
#include <gtest/gtest.h>

#include "core/scene/frame_cursor.h"
#include "edit_fixtures.h"

namespace cme::testing {
namespace {

TEST(MeshEdit, UndoAndRedoRestoreEachSideExactly) {
  DataHandler h;
  h.materials = {Colored(1), Colored(0, 1)};
  h.root.children.push_back(MeshFrame("a", {0, 1}, {0, 1, 1, 0}));
  h.root.children.push_back(MeshFrame("b", {1}, {0, 0}));
  h.root.children[1].children.push_back(Frame("c"));
  RefreshFrameAddresses(h.root);
  h.selected = FrameNode(h.root.children[0]);
  const Model before = Snapshot(h);

  Frame& a = h.root.children[0];
  Frame& b = h.root.children[1];
  Frame& c = b.children[0];
  // Takes the state before the tool runs, so it has to come before the first edit below. The flag
  // goes with what is edited here: meshes of a and b are changed (true), while c gets only a new
  // matrix (false).
  MeshEditRecord r =
      h.MeshesBefore(MeshOperation::ApplyTransforms, {{&a, true}, {&b, true}, {&c, false}});
  // Some change of meshes, their attribute switches and matrices, as a tool makes it.
  a.vertices.resize(2);
  a.faces.pop_back();
  a.materialList.faceIndexes = {1};
  a.hasNormals = true;
  a.normals.normals = {{0, 0, 1}};
  b.frameMatrix.m[12] = 5;
  b.vertices[0].x = 9;
  c.frameMatrix.m[13] = 2;
  // Hands the record over as the undo step; until this call the edits are in the model but cannot
  // be undone.
  h.RecordMeshEdit(std::move(r));
  const Model after = Snapshot(h);

  EXPECT_TRUE(h.Modified);
  ASSERT_TRUE(h.CanUndo());
  EXPECT_STREQ(UndoCaption(h.undoList.back()), "Apply Transforms");
  const UndoResult undone = h.Undo();
  EXPECT_TRUE(undone.redraw3D && undone.redraw2D && undone.rebuildTree);
  EXPECT_TRUE(SameModel(h, before));
  // The matrix of c is compared by itself, as c is the frame recorded without its mesh.
  EXPECT_EQ(h.root.children[1].children[0].frameMatrix,
            before.root.children[1].children[0].frameMatrix);
  h.Redo();
  EXPECT_TRUE(SameModel(h, after));
  // Undone a second time, because redo must leave the step able to restore the first side again,
  // not just once.
  h.Undo();
  EXPECT_TRUE(SameModel(h, before));
  EXPECT_EQ(h.selectionChange(), SelectionChange::Kept);
}

// A dialog's previews change the real mesh, and cancelling must leave no trace. The record is
// never passed to RecordMeshEdit, so there is no undo step and no changed mark.
TEST(MeshEdit, APreviewPutBackLeavesNoStep) {
  DataHandler h;
  h.root.children.push_back(MeshFrame("a", {0}, {0, 0}));
  RefreshFrameAddresses(h.root);
  const Model before = Snapshot(h);
  MeshEditRecord r = h.MeshesBefore(MeshOperation::Simplify, {{&h.root.children[0], true}});
  for (int preview = 0; preview < 2; ++preview) {
    h.root.children[0].faces.pop_back();
    // Resetting must not use the record up: the same one serves the second preview and the final
    // restore.
    h.ResetMeshes(r);  // each preview starts from the mesh as it was
    EXPECT_TRUE(SameModel(h, before));
  }
  h.root.children[0].faces.clear();
  // The closing call for a cancelled tool, after which the record is not used again.
  h.RestoreMeshes(r);
  EXPECT_TRUE(SameModel(h, before));
  EXPECT_FALSE(h.CanUndo());
  EXPECT_FALSE(h.Modified);
}

TEST(MeshEdit, EveryToolHasItsCaption) {
  const std::pair<MeshOperation, const char*> cases[] = {
      {MeshOperation::Weld, "Weld"},
      {MeshOperation::SmoothNormals, "Smooth Normals"},
      {MeshOperation::FlatNormals, "Flat Normals"},
      {MeshOperation::Flip, "Flip Faces"},
      {MeshOperation::FixWinding, "Fix Winding"},
      {MeshOperation::ApplyTransforms, "Apply Transforms"},
      {MeshOperation::Scale, "Scale"},
      {MeshOperation::Mirror, "Mirror"},
      {MeshOperation::Simplify, "Simplify"},
      {MeshOperation::Optimise, "Optimise"}};
  // The operation alone decides the caption, so a record without any frames is enough.
  for (const auto& [operation, caption] : cases) {
    MeshEditRecord r;
    r.operation = operation;
    EXPECT_STREQ(UndoCaption(UndoInfo{r}), caption);
  }
}

}  // namespace
}  // namespace cme::testing
