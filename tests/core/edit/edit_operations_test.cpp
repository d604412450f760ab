// Every edit operation: the record it appends, the change it makes, and that undo gives back the
// state before and redo the state after, with the refresh each kind asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "edit_fixtures.h"

namespace cme {
namespace {

using testing::MeshFrame;
using testing::SameModel;
using testing::Snapshot;

// root -> A (mesh, slots 0 1 2), B (mesh, slots 0 2), C -> C1
void BuildSample(DataHandler& h) {
  h.materials = {testing::Colored(0.1f), testing::Colored(0.2f), testing::Colored(0.3f)};
  Frame a = MeshFrame("A", {0, 1, 2}, {0, 1, 2, 1, 0});
  a.hasTextureCoords = true;
  a.textureCoords.textureCoords = {{0, 0}, {0.5f, 0.5f}, {1, 1}};
  h.root.children.push_back(a);
  h.root.children.push_back(MeshFrame("B", {0, 2}, {1, 0, 1}));
  Frame c("C");
  c.children.emplace_back("C1");
  h.root.children.push_back(c);
  // Done last, because the frames get their final places only when every push_back is over; before
  // that the stored addresses would not match the tree.
  RefreshFrameAddresses(h.root);
}

// Looks the frame up by position at each call, so once a sibling is deleted the same helper
// returns another frame.
Frame& A(DataHandler& h) { return h.root.children[0]; }
Frame& B(DataHandler& h) { return h.root.children[1]; }
Frame& C(DataHandler& h) { return h.root.children[2]; }

// One edit and what is expected of it. A live change made by the editor belongs inside the edit
// function, after the snapshot, so that undo has to take it back as well.
struct OpCase {
  const char* name;
  UndoKind kind;
  UndoResult refresh;  // what undo and redo report
  std::function<void(DataHandler&)> edit;
  std::function<void(DataHandler&)> check;  // the change and the record, right after the edit
};

// Also checks the record's type, since std::get throws if the newest record is of another kind.
// The list must not be empty.
template <class R>
const R& Last(const DataHandler& h) {
  return std::get<R>(h.undoList.back().record);
}

// The flags stand for 3D redraw, 2D redraw and tree rebuild, in that order.
const UndoResult k3D{true, false, false};
const UndoResult k3DTree{true, false, true};
const UndoResult kAll{true, true, true};

const OpCase kCases[] = {
    {"TextureFile", ukTextureFile, k3D,
     [](DataHandler& h) {
       Texture t;
       t.at(0, 0).g = 7;  // stands for the image the editor loaded
       h.SetTextureFile(1, "wood.tga", t);
     },
     [](DataHandler& h) {
       EXPECT_EQ(h.materials[1].textureFile, "wood.tga");
       EXPECT_EQ(h.materials[1].texture->at(0, 0).g, 7);
       const auto& r = Last<TextureFileRecord>(h);
       EXPECT_EQ(r.material, 1);
       EXPECT_EQ(r.newFile, "wood.tga");
       EXPECT_EQ(r.oldFile, "");
     }},
    {"Ambient", ukAmbient, k3D, [](DataHandler& h) { h.SetAmbient(2, 0.1f, 0.2f, 0.3f); },
     [](DataHandler& h) {
       EXPECT_EQ(h.materials[2].ambient, (Vector{0.1f, 0.2f, 0.3f}));
       EXPECT_EQ(Last<AmbientRecord>(h).oldColor, (Vector{0, 0, 0}));
     }},
    {"Diffuse", ukDiffuse, k3D, [](DataHandler& h) { h.SetDiffuse(0, 1, 1, 0); },
     [](DataHandler& h) {
       EXPECT_EQ(h.materials[0].diffuse, (Vector{1, 1, 0}));
       EXPECT_EQ(Last<DiffuseRecord>(h).oldColor, (Vector{0.1f, 0, 0}));
     }},
    {"Specular", ukSpecular, k3D, [](DataHandler& h) { h.SetSpecular(0, 0, 0, 1); },
     [](DataHandler& h) {
       EXPECT_EQ(h.materials[0].specular, (Vector{0, 0, 1}));
       EXPECT_EQ(Last<SpecularRecord>(h).oldColor, (Vector{0.5f, 0.5f, 0.5f}));
     }},
    {"AlphaCommittedAfterLiveChange", ukAlpha, k3D,
     [](DataHandler& h) {
       h.materials[1].alpha = 0.25f;  // the editor's live change
       // The material already holds the new value, so the old one can no longer be read from it
       // and has to be passed in. Power works the same way.
       h.SetAlpha(1, 1.0f, 0.25f);
     },
     [](DataHandler& h) {
       EXPECT_EQ(h.materials[1].alpha, 0.25f);
       EXPECT_EQ(Last<AlphaRecord>(h).oldAlpha, 1.0f);
       EXPECT_EQ(Last<AlphaRecord>(h).newAlpha, 0.25f);
     }},
    {"HasTexture", ukHasTexture, k3D, [](DataHandler& h) { h.SetHasTexture(0, true); },
     [](DataHandler& h) {
       EXPECT_TRUE(h.materials[0].hasTexture);
       EXPECT_FALSE(Last<HasTextureRecord>(h).oldState);
     }},
    {"PowerCommittedAfterLiveChange", ukPower, k3D,
     [](DataHandler& h) {
       h.materials[2].power = 10;
       h.SetPower(2, 200, 10);
     },
     [](DataHandler& h) {
       EXPECT_EQ(h.materials[2].power, 10);
       EXPECT_EQ(Last<PowerRecord>(h).oldPower, 200);
     }},
    {"TextureCoordsDragged", ukTextureCoords, k3D,
     [](DataHandler& h) {
       auto& coords = A(h).textureCoords.textureCoords;
       const std::vector<TwoDVect> before = {coords[2], coords[0]};
       const std::vector<TwoDVect> now = {{0.9f, 0.1f}, {0.2f, 0.3f}};
       coords[2] = now[0];
       coords[0] = now[1];
       // The three lists run in parallel: entry i of before and now belongs to the coordinate
       // named by entry i of the indices. They are given as 2, 0 to show that no sorted order is
       // needed.
       h.MoveTextureCoords(A(h), before, now, std::vector<int>{2, 0});
     },
     [](DataHandler& h) {
       EXPECT_EQ(A(h).textureCoords.textureCoords[2], (TwoDVect{0.9f, 0.1f}));
       const auto& r = Last<TextureCoordsRecord>(h);
       EXPECT_EQ(r.frame, (FrameAddress{1, {1, 0}}));
       EXPECT_EQ(r.indices, (std::vector<int>{2, 0}));
       EXPECT_EQ(r.oldCoords[0], (TwoDVect{1, 1}));
     }},
    {"FaceMaterial", ukFaceMaterial, k3D, [](DataHandler& h) { h.SetFaceMaterial(A(h), 3, 2); },
     [](DataHandler& h) {
       // Only face 3 changes, from slot 1 to slot 2; the record keeps both so that it can be
       // played in either direction.
       EXPECT_EQ(A(h).materialList.faceIndexes, (std::vector<int>{0, 1, 2, 2, 0}));
       const auto& r = Last<FaceMaterialRecord>(h);
       EXPECT_EQ(r.face, 3);
       EXPECT_EQ(r.oldSlot, 1);
       EXPECT_EQ(r.newSlot, 2);
     }},
    {"AddMeshMaterialRef", ukAddMeshMaterialRef, k3DTree,
     [](DataHandler& h) { h.AddMeshMaterialRef(B(h), 1); },
     [](DataHandler& h) {
       EXPECT_EQ(B(h).materialList.materials, (std::vector<int>{0, 2, 1}));
       EXPECT_EQ(Last<AddMeshMaterialRefRecord>(h).frame, (FrameAddress{1, {2, 0}}));
     }},
    {"RemoveMeshMaterialMovesHigherSlotsDown", ukRemoveMeshMaterial, k3DTree,
     [](DataHandler& h) { h.RemoveMeshMaterial(A(h), 1); },
     [](DataHandler& h) {
       // Faces 0 1 2 1 0 become 0 0 1 0 0: those on the removed slot drop to the one below, and
       // the higher slot moves down.
       EXPECT_EQ(A(h).materialList.faceIndexes, (std::vector<int>{0, 0, 1, 0, 0}));
       EXPECT_EQ(A(h).materialList.materials, (std::vector<int>{0, 2}));
       const auto& r = Last<RemoveMeshMaterialRecord>(h);
       EXPECT_EQ(r.changedFaces, (std::vector<int>{1, 2, 3}));
       EXPECT_EQ(r.slot, 1);
       // The model index the slot held. Undo needs it because the list entry is gone, while the
       // model's own materials are not renumbered here.
       EXPECT_EQ(r.value, 1);
     }},
    {"RemoveMeshMaterialSlotZeroKeepsItsFaces", ukRemoveMeshMaterial, k3DTree,
     [](DataHandler& h) { h.RemoveMeshMaterial(A(h), 0); },
     [](DataHandler& h) {
       // There is no slot below 0, so faces 0 and 4 stay put and now show the material that moved
       // into slot 0. They are missing from changedFaces for that reason, and undo must not raise
       // them.
       EXPECT_EQ(A(h).materialList.faceIndexes, (std::vector<int>{0, 0, 1, 0, 0}));
       EXPECT_EQ(A(h).materialList.materials, (std::vector<int>{1, 2}));
       const auto& r = Last<RemoveMeshMaterialRecord>(h);
       EXPECT_EQ(r.changedFaces, (std::vector<int>{1, 2, 3}));
       EXPECT_EQ(r.value, 0);
     }},
    {"AddMeshMaterial", ukAddMeshMaterial, k3DTree, [](DataHandler& h) { h.AddMeshMaterial(B(h)); },
     [](DataHandler& h) {
       ASSERT_EQ(h.materials.size(), 4u);
       EXPECT_TRUE(SameMaterialData(h.materials[3], MaterialData{}));
       // Two things change in one record: a default material is appended to the model at index 3,
       // and a slot naming it is appended to the frame.
       EXPECT_EQ(B(h).materialList.materials, (std::vector<int>{0, 2, 3}));
       EXPECT_EQ(Last<AddMeshMaterialRecord>(h).material, 3);
     }},
    {"AddMaterial", ukAddMaterial, k3DTree, [](DataHandler& h) { h.AddMaterial(); },
     [](DataHandler& h) { EXPECT_EQ(h.materials.size(), 4u); }},
    {"FrameMatrix", ukFrameMatrix, UndoResult{true, true, false},
     [](DataHandler& h) {
       // Copied before the move, since the frame itself already carries the new matrix when the
       // edit is committed.
       FrameTransformMatrix before = B(h).frameMatrix;
       B(h).frameMatrix.m[12] = 5;  // the view's live move
       h.SetFrameMatrix(B(h), before, B(h).frameMatrix);
     },
     [](DataHandler& h) {
       EXPECT_EQ(B(h).frameMatrix.m[12], 5);
       EXPECT_EQ(Last<FrameMatrixRecord>(h).oldMatrix, FrameTransformMatrix{});
     }},
    {"RenameFrame", ukRenameFrame, UndoResult{false, false, true},
     [](DataHandler& h) { h.RenameFrame(C(h).children[0], "wheel"); },
     [](DataHandler& h) {
       EXPECT_EQ(C(h).children[0].name, "wheel");
       const auto& r = Last<RenameFrameRecord>(h);
       EXPECT_EQ(r.frame, (FrameAddress{2, {3, 1, 0}}));
       EXPECT_EQ(r.oldName, "C1");
     }},
    {"AddFrameAppendsAndMarksTheChild", ukAddFrame, kAll,
     [](DataHandler& h) { h.AddFrame(C(h), ""); },
     [](DataHandler& h) {
       ASSERT_EQ(C(h).children.size(), 2u);
       EXPECT_EQ(C(h).children[1].name, "");
       // A select state of 1 marks the frame itself. Frames below a marked one get 2, as the
       // delete case shows, and the rest have 0.
       EXPECT_EQ(C(h).children[1].selectState, 1);
       EXPECT_EQ(C(h).selectState, 0);
       const auto& r = Last<AddFrameRecord>(h);
       // Only the parent's address and the child's position are checked: positions count from 0,
       // while path entries count from 1.
       EXPECT_EQ(r.parent, (FrameAddress{1, {3, 0}}));
       EXPECT_EQ(r.position, 1);
     }},
    {"AddFrameWithName", ukAddFrame, kAll, [](DataHandler& h) { h.AddFrame(h.root, "extra"); },
     [](DataHandler& h) {
       EXPECT_EQ(h.root.children.back().name, "extra");
       EXPECT_EQ(Last<AddFrameRecord>(h).position, 3);
     }},
    {"DeleteFrameMarksTheParent", ukDeleteFrame, kAll, [](DataHandler& h) { h.DeleteFrame(B(h)); },
     [](DataHandler& h) {
       ASSERT_EQ(h.root.children.size(), 2u);
       EXPECT_EQ(h.root.children[1].name, "C");
       EXPECT_EQ(h.root.selectState, 1);
       // C is marked only because it lies below the root, which took over the mark from the
       // deleted frame.
       EXPECT_EQ(h.root.children[1].selectState, 2);
       const auto& r = Last<DeleteFrameRecord>(h);
       // The root has depth 0 and a path holding nothing but the closing 0.
       EXPECT_EQ(r.parent, (FrameAddress{0, {0}}));
       EXPECT_EQ(r.position, 1);
       EXPECT_EQ(r.child.name, "B");
     }},
    {"FrameOptionsLeavesTheFrameAlone", ukFrameOptions, kAll,
     [](DataHandler& h) {
       // The flags are captured before the dialog's change. The call itself only records; the
       // frame already has its new state.
       FrameFlags before(B(h));
       B(h).gFlag = true;  // the dialog's change
       B(h).hasNormals = true;
       h.RecordFrameOptions(B(h), before);
     },
     [](DataHandler& h) {
       EXPECT_TRUE(B(h).gFlag);
       const auto& r = Last<FrameOptionsRecord>(h);
       EXPECT_EQ(r.newFlags, FrameFlags(B(h)));
       EXPECT_FALSE(r.oldFlags.gFlag);
     }},
};

class EditOperationTest : public ::testing::TestWithParam<OpCase> {};

TEST_P(EditOperationTest, RecordsChangesUndoesAndRedoes) {
  const OpCase& c = GetParam();
  DataHandler h;
  BuildSample(h);
  // Taken before the edit function runs, so a live change made there has to be undone too.
  const Model before = Snapshot(h);

  c.edit(h);
  ASSERT_EQ(h.undoList.size(), 1u);
  EXPECT_EQ(h.undoList[0].kind(), c.kind);
  // undoPos is the index of the newest applied record, so 0 means this one and -1, after the undo,
  // means none.
  EXPECT_EQ(h.undoPos, 0);
  EXPECT_TRUE(h.Modified);
  EXPECT_TRUE(h.CanUndo());
  EXPECT_FALSE(h.CanRedo());
  c.check(h);
  const Model after = Snapshot(h);

  // Cleared by hand as a save would leave it, to show that undo alone marks the document as
  // modified again.
  h.Modified = false;
  UndoResult u = h.Undo();
  EXPECT_TRUE(h.Modified);
  EXPECT_EQ(h.undoPos, -1);
  EXPECT_TRUE(SameModel(h, before));
  EXPECT_EQ(u.redraw3D, c.refresh.redraw3D);
  EXPECT_EQ(u.redraw2D, c.refresh.redraw2D);
  EXPECT_EQ(u.rebuildTree, c.refresh.rebuildTree);

  UndoResult r = h.Redo();
  EXPECT_EQ(h.undoPos, 0);
  EXPECT_TRUE(SameModel(h, after));
  EXPECT_EQ(r.redraw3D, c.refresh.redraw3D);
  EXPECT_EQ(r.redraw2D, c.refresh.redraw2D);
  EXPECT_EQ(r.rebuildTree, c.refresh.rebuildTree);

  // The record survives a second round trip unchanged.
  h.Undo();
  EXPECT_TRUE(SameModel(h, before));
  h.Redo();
  EXPECT_TRUE(SameModel(h, after));
}

INSTANTIATE_TEST_SUITE_P(AllKinds, EditOperationTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(EditOperationTest, TextureFilePlaybackLoadsANewImageByName) {
  DataHandler h;
  BuildSample(h);
  // Set directly, with no such file to load, so the undo below has to cope with a name that leads
  // to no image.
  h.materials[1].textureFile = "old.tga";
  const auto original = h.materials[1].texture;
  h.SetTextureFile(1, "missing-new.tga", Texture{});
  h.Undo();
  EXPECT_EQ(h.materials[1].textureFile, "old.tga");
  ASSERT_TRUE(h.materials[1].texture);
  // The record keeps file names and not pixels, so playing it back makes a new image object. Even
  // for a missing file that image is at least one pixel wide.
  EXPECT_NE(h.materials[1].texture, original);  // reloaded, not kept
  EXPECT_GE(h.materials[1].texture->width, 1);
  h.Redo();
  EXPECT_EQ(h.materials[1].textureFile, "missing-new.tga");
}

TEST(EditOperationTest, TextureFileUndoFindsARelativeNameBesideTheModel) {
  const std::filesystem::path folder =
      std::filesystem::path(CME_BINARY_DIR) / "edit_texture_folder";
  std::filesystem::create_directories(folder);
  {
    // An uncompressed true-colour TGA of 3 x 2 pixels.
    std::ofstream tga(folder / "old.tga", std::ios::binary);
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
    tga.write(reinterpret_cast<const char*>(header), 18);
    // Three bytes a pixel for the 3 x 2 pixels.
    for (int i = 0; i < 6; ++i) tga.write("\x10\x20\x30", 3);
  }
  // The stream was closed at the end of its block, so the file is completely written before undo
  // reads it.
  DataHandler h;
  h.materials.resize(1);
  h.materials[0].textureFile = "old.tga";  // as the reader stores it: no folder
  // The bare name does not say where the file is; undo can find it only through this folder. The 3
  // x 2 size below shows that the real file was loaded, as a missing one gives a width of 1.
  h.textureFolder = folder.string();
  h.SetTextureFile(0, (folder / "missing.tga").string(), Texture{});
  h.Undo();
  EXPECT_EQ(h.materials[0].textureFile, "old.tga");
  EXPECT_EQ(h.materials[0].texture->width, 3);
  EXPECT_EQ(h.materials[0].texture->height, 2);
  h.Redo();
  EXPECT_EQ(h.materials[0].texture->width, 1);
}

TEST(EditOperationTest, FrameOfAnotherDocumentRecordsNothing) {
  DataHandler h, other;
  BuildSample(h);
  BuildSample(other);
  // Both documents have the same shape, so this frame's stored address would also fit h's own B.
  // An edit has to recognise that the frame is not part of h's tree, or it would change the wrong
  // one.
  Frame& foreign = other.root.children[1];
  h.RenameFrame(foreign, "x");
  h.AddFrame(foreign, "");
  h.DeleteFrame(foreign);
  h.AddMeshMaterial(foreign);
  h.RemoveMeshMaterial(foreign, 0);
  h.RecordFrameOptions(foreign, FrameFlags{});
  EXPECT_TRUE(h.undoList.empty());
  EXPECT_FALSE(h.Modified);
  EXPECT_EQ(foreign.name, "B");
  // AddMeshMaterial must give up before it appends to the model, or a fourth material that no
  // frame uses would remain.
  EXPECT_EQ(h.materials.size(), 3u);
}

TEST(EditOperationTest, UndoOfAddFrameMarksTheParentAndRedoTheChild) {
  DataHandler h;
  BuildSample(h);
  h.AddFrame(C(h), "");
  h.Undo();
  // With the new frame gone the mark goes to its parent, and C1 gets 2 as a frame below it. Redo
  // clears both and marks the new child.
  EXPECT_EQ(C(h).selectState, 1);
  EXPECT_EQ(C(h).children[0].selectState, 2);
  h.Redo();
  EXPECT_EQ(C(h).selectState, 0);
  EXPECT_EQ(C(h).children[1].selectState, 1);
}

TEST(EditOperationTest, UndoOfDeleteFramePutsTheSubtreeBackBetweenItsSiblingsMarked) {
  DataHandler h;
  BuildSample(h);
  h.root.children[1].children.emplace_back("B1");
  // B1 was added after BuildSample had set the addresses, so they are set again before the delete.
  RefreshFrameAddresses(h.root);
  h.DeleteFrame(B(h));
  h.Undo();
  ASSERT_EQ(h.root.children.size(), 3u);
  EXPECT_EQ(B(h).name, "B");
  ASSERT_EQ(B(h).children.size(), 1u);
  EXPECT_EQ(B(h).selectState, 1);
  // The whole subtree returns at its old position with the mark on B, so its child carries 2 while
  // the sibling A stays at 0.
  EXPECT_EQ(B(h).children[0].selectState, 2);
  EXPECT_EQ(A(h).selectState, 0);
}

TEST(EditOperationTest, StaleStoredAddressStillReachesTheRightFrame) {
  DataHandler h;
  BuildSample(h);
  // Two structural edits without a tree rebuild in between: C's stored copy is out of date
  // only if nothing refreshes it.
  h.DeleteFrame(A(h));
  // The tree now has only two children, so a path naming the third leads nowhere. The edit must
  // work out the address from the frame's real place, which is second, and record {2, 0}.
  h.root.children[1].path = {3, 0};  // what a tree rebuild before the delete had written
  h.RenameFrame(h.root.children[1], "renamed C");
  EXPECT_EQ(h.root.children[1].name, "renamed C");
  EXPECT_EQ(std::get<RenameFrameRecord>(h.undoList.back().record).frame, (FrameAddress{1, {2, 0}}));
  // Takes back the rename alone. A is still deleted, so C is still found at index 1.
  h.Undo();
  EXPECT_EQ(h.root.children[1].name, "C");
}

}  // namespace
}  // namespace cme
