// Edits of many parts in one undo step: Paint Material strokes (slots added only where needed,
// short slot lists, the faces a stroke leaves alone) and texture names renamed together.
#include <gtest/gtest.h>

#include "core/edit/data_handler.h"
#include "edit_fixtures.h"

namespace cme::testing {
namespace {

// Two meshes under the root: "a" uses materials 0 and 1 face by face; "b" writes its one
// material as a single entry, as DirectX files do, and has texture coordinates.
void TwoMeshes(DataHandler& h) {
  h.materials = {Colored(1), Colored(0, 1), Colored(0, 0, 1)};
  h.root.children.push_back(MeshFrame("a", {0, 1}, {0, 0, 1, 1}));
  Frame b = MeshFrame("b", {0}, {0, 0, 0});
  b.materialList.faceIndexes = {0};
  b.hasTextureCoords = true;
  b.textureCoords.textureCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}};
  b.textureCoords.textureFaces = b.faces;
  h.root.children.push_back(b);
  RefreshFrameAddresses(h.root);
}

TEST(PaintMaterialTest, AStrokeIsOneStepThatUndoRestoresAndRedoRepeats) {
  DataHandler h;
  TwoMeshes(h);
  const Model before = Snapshot(h);
  Frame& a = h.root.children[0];
  Frame& b = h.root.children[1];
  // Material 1 is slot 1 of "a" already; "b" gets a slot for it.
  EXPECT_TRUE(h.PaintMaterial(a, 0, 1));
  EXPECT_TRUE(h.PaintMaterial(b, 1, 1));
  EXPECT_TRUE(h.PaintMaterial(b, 2, 1));
  EXPECT_FALSE(h.PaintMaterial(b, 2, 1)) << "a face painted already";
  h.EndMaterialStroke();
  ASSERT_EQ(h.undoList.size(), 1u);
  EXPECT_STREQ(UndoCaption(h.undoList.back()), "Paint Material");
  EXPECT_TRUE(h.Modified);
  EXPECT_EQ(a.materialList.materials, (std::vector<int>{0, 1}));
  EXPECT_EQ(a.materialList.faceIndexes, (std::vector<int>{1, 0, 1, 1}));
  EXPECT_EQ(b.materialList.materials, (std::vector<int>{0, 1}));
  EXPECT_EQ(b.materialList.faceIndexes, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(b.textureCoords, before.root.children[1].textureCoords);
  const Model painted = Snapshot(h);

  h.Undo();
  EXPECT_TRUE(SameModel(h, before));
  EXPECT_EQ(h.root.children[1].materialList.faceIndexes, (std::vector<int>{0}))
      << "the short list comes back as it was";
  h.Redo();
  EXPECT_TRUE(SameModel(h, painted));
}

TEST(PaintMaterialTest, StrokesEndWithTheToolsReleaseOrAnyOtherEdit) {
  DataHandler h;
  TwoMeshes(h);
  Frame& a = h.root.children[0];
  const auto revision = h.revision();
  h.PaintMaterial(a, 0, 2);
  h.PaintMaterial(a, 1, 2);
  EXPECT_GT(h.revision(), revision);
  h.EndMaterialStroke();
  h.PaintMaterial(a, 2, 2);
  EXPECT_EQ(h.undoList.size(), 2u) << "a release ends a stroke";
  h.RenameFrame(a, "renamed");
  h.PaintMaterial(a, 3, 2);
  EXPECT_EQ(h.undoList.size(), 4u) << "another edit ends it";
  h.PaintMaterial(a, 3, 0);
  EXPECT_EQ(h.undoList.size(), 5u) << "another material starts a stroke of its own";
  // Undo takes back the strokes one by one; "a" gained slot 2 in the first only.
  while (h.CanUndo()) h.Undo();
  EXPECT_EQ(a.materialList.materials, (std::vector<int>{0, 1}));
  EXPECT_EQ(a.materialList.faceIndexes, (std::vector<int>{0, 0, 1, 1}));
}

TEST(PaintMaterialTest, LeavesAloneWhatCannotBePainted) {
  DataHandler h;
  TwoMeshes(h);
  Frame bare = MeshFrame("bare", {}, {});
  bare.faces = {FaceP{0, 1, 2}};
  bare.hasMaterialList = false;
  h.root.children.push_back(bare);
  RefreshFrameAddresses(h.root);
  Frame other = MeshFrame("other", {0}, {0});
  const Model before = Snapshot(h);
  EXPECT_FALSE(h.PaintMaterial(h.root.children[2], 0, 1)) << "a mesh without slots";
  EXPECT_FALSE(h.PaintMaterial(h.root.children[0], 4, 1)) << "no such face";
  EXPECT_FALSE(h.PaintMaterial(h.root.children[0], 0, 3)) << "no such material";
  EXPECT_FALSE(h.PaintMaterial(h.root.children[0], 0, 0)) << "the material it has";
  EXPECT_FALSE(h.PaintMaterial(other, 0, 1)) << "a frame of another model";
  EXPECT_TRUE(h.undoList.empty());
  EXPECT_TRUE(SameModel(h, before));
}

TEST(TextureFilesTest, RenamesSeveralMaterialsInOneStep) {
  DataHandler h;
  h.materials = {Colored(1), Colored(0, 1), Colored(0, 0, 1)};
  h.materials[0].textureFile = "a.png";
  h.materials[2].textureFile = "b.jpg";
  h.SetTextureFiles({{0, "a.tga"}, {2, "b.tga"}});
  ASSERT_EQ(h.undoList.size(), 1u);
  EXPECT_STREQ(UndoCaption(h.undoList.back()), "Convert Textures");
  EXPECT_EQ(h.materials[0].textureFile, "a.tga");
  EXPECT_EQ(h.materials[2].textureFile, "b.tga");
  ASSERT_TRUE(h.materials[0].texture);  // loaded (white when the file is not there)
  h.Undo();
  EXPECT_EQ(h.materials[0].textureFile, "a.png");
  EXPECT_EQ(h.materials[2].textureFile, "b.jpg");
  h.Redo();
  EXPECT_EQ(h.materials[2].textureFile, "b.tga");
  h.SetTextureFiles({});
  EXPECT_EQ(h.undoList.size(), 1u) << "nothing renamed, nothing recorded";
}

}  // namespace
}  // namespace cme::testing
