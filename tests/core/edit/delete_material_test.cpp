// Deleting a model material: renumbering of every frame's references, face slots moving down, the
// placeholder for an emptied list, and undo giving back the exact earlier lists.
#include <gtest/gtest.h>

#include "edit_fixtures.h"

namespace cme {
namespace {

using testing::MeshFrame;
using testing::SameModel;
using testing::Snapshot;

// Deletes material m, checks redo against the state after and undo against the state before.
void DeleteUndoRedo(DataHandler& h, int m) {
  // Leaves the handler with the material deleted and one more record in its undo list, so a caller
  // can go on from there or undo it. The second undo shows that playing a record back does not use
  // it up.
  const Model before = Snapshot(h);
  h.DeleteMaterial(m);
  const Model after = Snapshot(h);
  h.Undo();
  EXPECT_TRUE(SameModel(h, before)) << "undo";
  h.Redo();
  EXPECT_TRUE(SameModel(h, after)) << "redo";
  h.Undo();
  EXPECT_TRUE(SameModel(h, before)) << "second undo";
  h.Redo();
}

TEST(DeleteMaterialTest, EmptiedListGetsThePlaceholderAndOthersAreRenumbered) {
  DataHandler h;
  h.materials = {testing::Colored(0), testing::Colored(1), testing::Colored(2)};
  h.root.children.push_back(MeshFrame("A", {1}, {0, 0, 0}));
  h.root.children.push_back(MeshFrame("B", {0, 2}, {0, 1}));
  RefreshFrameAddresses(h.root);

  h.DeleteMaterial(1);
  // A loses its only slot and gets index 0 in its place, so its faces still have a slot to name. B
  // keeps both slots, and its 2 becomes 1 because the material moved down in the model.
  EXPECT_EQ(h.materials.size(), 2u);
  EXPECT_EQ(h.root.children[0].materialList.materials, (std::vector<int>{0}));
  EXPECT_EQ(h.root.children[0].materialList.faceIndexes, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(h.root.children[1].materialList.materials, (std::vector<int>{0, 1}));
  EXPECT_EQ(h.root.children[1].materialList.faceIndexes, (std::vector<int>{0, 1}));

  const auto& r = std::get<DeleteMaterialRecord>(h.undoList.back().record);
  EXPECT_EQ(r.material, 1);
  // Only A is recorded, since it lost a slot. B was merely renumbered, and undo can reverse that
  // from the deleted index alone.
  ASSERT_EQ(r.refs.size(), 1u);
  // An address is the depth followed by a path of child positions counted from 1 and closed by a
  // 0, so the root's first child is {1, {1, 0}}.
  EXPECT_EQ(r.refs[0].frame, (FrameAddress{1, {1, 0}}));
  EXPECT_EQ(r.refs[0].slot, 0);
  // The faces already stood at slot 0 and stay there, so there is nothing to put back.
  EXPECT_TRUE(r.refs[0].changedFaces.empty());
  EXPECT_TRUE(r.refs[0].placeholder);
  EXPECT_TRUE(SameMaterialData(r.oldMaterial, testing::Colored(1)));

  h.Undo();
  // Exactly the earlier list: no placeholder left behind.
  EXPECT_EQ(h.root.children[0].materialList.materials, (std::vector<int>{1}));
  EXPECT_EQ(h.root.children[1].materialList.materials, (std::vector<int>{0, 2}));
}

TEST(DeleteMaterialTest, PlaceholderOfTheFirstMaterialIsUndoneExactly) {
  DataHandler h;
  h.materials = {testing::Colored(0), testing::Colored(1)};
  h.root.children.push_back(MeshFrame("A", {0}, {0, 0}));
  RefreshFrameAddresses(h.root);
  h.DeleteMaterial(0);
  // This 0 is the placeholder and now names what used to be material 1, although the list looks
  // the same as before. Undo has to drop it before the old slot returns; raising it with the other
  // indices would leave a stray 1 in the list.
  EXPECT_EQ(h.root.children[0].materialList.materials, (std::vector<int>{0}));
  h.Undo();
  EXPECT_EQ(h.root.children[0].materialList.materials, (std::vector<int>{0}));
  EXPECT_TRUE(SameMaterialData(h.materials[0], testing::Colored(0)));
}

TEST(DeleteMaterialTest, FacesOfHigherSlotsMoveDownAndComeBack) {
  DataHandler h;
  h.materials = {testing::Colored(0), testing::Colored(1), testing::Colored(2)};
  h.root.children.push_back(MeshFrame("X", {0, 1, 2}, {0, 1, 2, 2, 1}));
  h.root.children.push_back(MeshFrame("Y", {1}, {0}));
  h.root.children[0].children.push_back(MeshFrame("X1", {2, 1}, {1, 0}));
  RefreshFrameAddresses(h.root);

  h.DeleteMaterial(1);
  const Frame& x = h.root.children[0];
  EXPECT_EQ(x.materialList.materials, (std::vector<int>{0, 1}));
  // Slot 1 goes: faces on slot 2 move to 1 and faces on the removed slot fall to 0, so 0 1 2 2 1
  // becomes 0 0 1 1 0.
  EXPECT_EQ(x.materialList.faceIndexes, (std::vector<int>{0, 0, 1, 1, 0}));
  EXPECT_EQ(x.children[0].materialList.materials, (std::vector<int>{1}));
  EXPECT_EQ(x.children[0].materialList.faceIndexes, (std::vector<int>{0, 0}));
  const auto& r = std::get<DeleteMaterialRecord>(h.undoList.back().record);
  ASSERT_EQ(r.refs.size(), 3u);  // walk order: X, X1, Y
  // The moved faces have to be listed because the result is ambiguous: after the delete, faces 0
  // and 1 both hold 0, but only face 1 came from slot 1.
  EXPECT_EQ(r.refs[0].changedFaces, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(r.refs[1].frame, (FrameAddress{2, {1, 1, 0}}));
  EXPECT_EQ(r.refs[1].slot, 1);
  // X1 names the material in its second slot, so only its first face, which used slot 1, is
  // lowered.
  EXPECT_EQ(r.refs[1].changedFaces, (std::vector<int>{0}));
  EXPECT_EQ(r.refs[2].frame, (FrameAddress{1, {2, 0}}));
  h.Undo();
  h.Redo();
  // A second delete on the already reduced model. Y's placeholder now counts as a real reference
  // to material 0, so its list is emptied once more and must come back as it was.
  DeleteUndoRedo(h, 0);
}

TEST(DeleteMaterialTest, EverySlotNamingTheMaterialGoesAndComesBack) {
  // Loading merges equal materials, so one list can name a material twice.
  DataHandler h;
  h.materials = {testing::Colored(0), testing::Colored(1), testing::Colored(2)};
  h.root.children.push_back(MeshFrame("A", {1, 2, 1}, {0, 1, 2, 2}));
  h.root.children.push_back(MeshFrame("B", {1, 1}, {0, 1}));
  RefreshFrameAddresses(h.root);
  const Model before = Snapshot(h);
  h.DeleteMaterial(1);
  // No slot is left naming material 2, which now stands at index 1.
  EXPECT_EQ(h.root.children[0].materialList.materials, (std::vector<int>{1}));
  // Slots are taken out from the highest down, so the lower positions stay valid. Removing slot 2
  // turns 0 1 2 2 into 0 1 1 1, and removing slot 0 then lowers the ones to 0.
  EXPECT_EQ(h.root.children[0].materialList.faceIndexes, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(h.root.children[1].materialList.materials, (std::vector<int>{0}));
  const auto& r = std::get<DeleteMaterialRecord>(h.undoList.back().record);
  // One entry for each removed slot, two from A and two from B. The placeholder is marked on B's
  // last entry, as its list becomes empty only there.
  ASSERT_EQ(r.refs.size(), 4u);
  EXPECT_EQ(r.refs[0].slot, 2);
  EXPECT_EQ(r.refs[1].slot, 0);
  EXPECT_TRUE(r.refs[3].placeholder);
  DeleteUndoRedo(h, 0);
  // The helper left its own delete applied, so two undos are needed to get back past both.
  h.Undo();
  h.Undo();
  EXPECT_TRUE(SameModel(h, before));
}

TEST(DeleteMaterialTest, UnreferencedMaterialRecordsNoFrames) {
  DataHandler h;
  h.materials = {testing::Colored(0), testing::Colored(1), testing::Colored(2)};
  h.root.children.push_back(MeshFrame("A", {2, 0}, {0, 1}));
  RefreshFrameAddresses(h.root);
  h.DeleteMaterial(1);
  EXPECT_TRUE(std::get<DeleteMaterialRecord>(h.undoList.back().record).refs.empty());
  // Index 2 drops to 1 even though the frame lost nothing, and undo raises it again without any
  // recorded reference.
  EXPECT_EQ(h.root.children[0].materialList.materials, (std::vector<int>{1, 0}));
  h.Undo();
  EXPECT_EQ(h.root.children[0].materialList.materials, (std::vector<int>{2, 0}));
}

TEST(DeleteMaterialTest, HiddenMaterialListsAreRenumberedAndRestoredToo) {
  DataHandler h;
  h.materials = {testing::Colored(0), testing::Colored(1), testing::Colored(2)};
  Frame hidden = MeshFrame("H", {2, 1}, {0, 1});
  // If a switched-off list were passed over, turning it on again would show the wrong materials,
  // because its indices would be those from before the delete.
  hidden.hasMaterialList = false;  // switched off in Frame Options; the list is kept
  h.root.children.push_back(hidden);
  RefreshFrameAddresses(h.root);
  DeleteUndoRedo(h, 0);
  EXPECT_EQ(h.root.children[0].materialList.materials, (std::vector<int>{1, 0}));
  h.Undo();
  EXPECT_EQ(h.root.children[0].materialList.materials, (std::vector<int>{2, 1}));
}

TEST(DeleteMaterialTest, SelectedMaterialNodeFollowsOrIsCleared) {
  struct Case {
    int selectedIndex;
    int deleted;
    SelectionChange change;
    int indexAfter;
  };
  // A selection above the deleted material moves down with it, the deleted one itself is cleared,
  // and one below stays untouched.
  const Case cases[] = {
      {2, 1, SelectionChange::Found, 1},
      {1, 1, SelectionChange::Cleared, 0},
      {0, 1, SelectionChange::Kept, 0},
  };
  for (const Case& c : cases) {
    DataHandler h;
    h.materials = {testing::Colored(0), testing::Colored(1), testing::Colored(2)};
    h.selected = testing::MaterialNode(c.selectedIndex);
    h.DeleteMaterial(c.deleted);
    EXPECT_EQ(h.selectionChange(), c.change) << c.selectedIndex;
    EXPECT_EQ(h.selected.index, c.indexAfter) << c.selectedIndex;
    if (c.change == SelectionChange::Cleared) {
      EXPECT_EQ(h.selected.kind, NodeKind::None);
    }
  }
}

TEST(DeleteMaterialTest, SelectedMeshMaterialSlotFollowsTheRemovedReference) {
  DataHandler h;
  h.materials = {testing::Colored(0), testing::Colored(1), testing::Colored(2)};
  h.root.children.push_back(MeshFrame("A", {0, 1, 2}, {0, 1, 2}));
  RefreshFrameAddresses(h.root);
  // The index of this node is a slot in the frame's own list and not a model material. Removing
  // slot 1 therefore turns the selected slot 2 into 1.
  h.selected = testing::MeshMaterialNode(h.root.children[0], 2);
  h.DeleteMaterial(1);
  EXPECT_EQ(h.selectionChange(), SelectionChange::Found);
  EXPECT_EQ(h.selected.index, 1);
  UndoResult u = h.Undo();
  EXPECT_EQ(u.selection, SelectionChange::Found);
  EXPECT_EQ(h.selected.index, 2);
  // Now select the slot that names the deleted material. Redo removes that very slot, so the
  // selection has nothing to follow and its frame pointer must be dropped too.
  h.selected.index = 1;
  u = h.Redo();
  EXPECT_EQ(u.selection, SelectionChange::Cleared);
  EXPECT_EQ(h.selected.frame, nullptr);
}

}  // namespace
}  // namespace cme
