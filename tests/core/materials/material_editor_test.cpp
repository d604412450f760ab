// The material editor's handlers, each change checked in the model, in the undo list, and after
// Undo and Redo.
#include "core/materials/material_editor.h"

#include <gtest/gtest.h>

#include "core/materials/editor_fixture.h"

namespace cme {
namespace {

// Google Test builds a new object for each test, so the model, the undo list and the fake ports
// start fresh and no test sees another's edits.
class MaterialEditorTest : public EditorFixture, public ::testing::Test {};

TEST_F(MaterialEditorTest, ShowMaterialLoadsEveryControlFromTheMeshAndItsMaterial) {
  openMesh(0);
  // The mesh's slots 0 and 1 hold material indexes 0 and 2. A caption is the material's index plus
  // one, not the slot's, hence "Material 3" in second place.
  EXPECT_EQ(editor.comboItems, (std::vector<std::string>{"Material 1", "Material 3"}));
  EXPECT_EQ(editor.comboIndex, 0);
  ASSERT_EQ(editor.faceTree.size(), 2u);
  EXPECT_EQ(editor.faceTree[1].caption, "face 2");
  // Face 1 is {1, 4, 5, 2} in the fixture; the tree shows its vertex indexes one higher and keeps
  // their order.
  EXPECT_EQ(editor.faceTree[1].corners,
            (std::vector<std::string>{"vertice 2", "vertice 5", "vertice 6", "vertice 3"}));
  ASSERT_EQ(editor.checkItems.size(), 3u);
  EXPECT_EQ(editor.checkItems[2].caption, "Material 3");
  // The check list has a row for every material of the model, unlike the combo box, which follows
  // the mesh's slots. A row is ticked when the mesh's list contains that material's index.
  EXPECT_TRUE(editor.checkItems[0].checked);
  EXPECT_FALSE(editor.checkItems[1].checked);
  EXPECT_TRUE(editor.checkItems[2].checked);
  EXPECT_TRUE(editor.checkItems[0].enabled && editor.checkItems[2].enabled);

  EXPECT_TRUE(editor.textureChecked);
  EXPECT_TRUE(editor.textureViewVisible);
  // Panel colours keep red in the lowest byte and blue in the highest. The ambient green 0.5 gives
  // 0.5 * 255 = 127.5, cut to 127 = 0x7F; the diffuse 0.75 gives 191.25, cut to 0xBF.
  EXPECT_EQ(editor.ambientColor, 0x007FFFu);  // red 255, green 127, blue 0
  EXPECT_EQ(editor.diffuseColor, 0xBFBFBFu);
  EXPECT_EQ(editor.opacityPercent, 20);
  EXPECT_EQ(editor.opacityLabel, "20");
  // The fixture sets a power for material 2 alone, so 200 is the default of a new material.
  EXPECT_EQ(editor.shininessText, "200");
  EXPECT_EQ(editor.groupCaption, "Texture - [ crate.tga ]");
  EXPECT_EQ(editor.sizeLabel, "( 64 x 64 )");
  // No corner is selected yet, so the labels stand without a number.
  EXPECT_EQ(editor.statusX(), "X:");
  EXPECT_EQ(editor.statusY(), "Y:");
  EXPECT_FALSE(editor.treeChanged);
  EXPECT_FALSE(editor.reload);
  EXPECT_TRUE(editor.meshControlsEnabled());
  EXPECT_FALSE(doc.CanUndo()) << "showing records nothing";

  // Slot 1 shows material 3 with its power 0.5 and no texture.
  editor.ComboBoxChange(1);
  // The combo box passes a slot, and slot 1 leads through the mesh's list to material index 2.
  EXPECT_EQ(editor.shininessText, "0.5");
  EXPECT_FALSE(editor.textureViewVisible);
  EXPECT_EQ(editor.currentMaterialData, &doc.materials[2]);
}

TEST_F(MaterialEditorTest, OpacityMovesAreOneUndoStepRecordedWhenTheDialogCloses) {
  openMesh(0);
  // Each move writes the alpha into the material, while the undo step waits until something
  // commits it.
  for (int position : {30, 45, 60}) editor.OpacityChange(position);
  EXPECT_FLOAT_EQ(doc.materials[0].alpha, 0.6f) << "applied at once";
  EXPECT_EQ(editor.opacityLabel, "60");
  EXPECT_FALSE(doc.CanUndo()) << "not recorded while the user is still at the track bar";
  editor.Ok_ButtonClick();
  ASSERT_EQ(doc.undoList.size(), 1u);
  const auto* r = lastRecord<AlphaRecord>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->material, 0);
  // The pending step keeps the alpha from before the first move, so 30 and 45 leave no trace and
  // one Undo goes from 0.6 straight to 0.2.
  EXPECT_FLOAT_EQ(r->oldAlpha, 0.2f);
  EXPECT_FLOAT_EQ(r->newAlpha, 0.6f);
  EXPECT_TRUE(doc.Modified);
  editor.Close();
  EXPECT_EQ(doc.undoList.size(), 1u) << "nothing left to commit";

  doc.Undo();
  EXPECT_FLOAT_EQ(doc.materials[0].alpha, 0.2f);
  doc.Redo();
  EXPECT_FLOAT_EQ(doc.materials[0].alpha, 0.6f);
}

// A shininess edit commits the opacity so far; the next opacity step starts from there.
TEST_F(MaterialEditorTest, OpacityCommittedTwiceInOneSessionUndoesStepByStep) {
  openMesh(0);
  editor.OpacityChange(40);
  editor.ShininessChange("10");
  editor.OpacityChange(70);
  editor.Close();
  const auto* r = lastRecord<AlphaRecord>();
  ASSERT_TRUE(r);
  // With the step 0.2 to 0.4 already recorded, the last one must run from 0.4 to 0.7. Were the
  // start still 0.2, a single Undo would skip the 40 % the user had set.
  EXPECT_FLOAT_EQ(r->oldAlpha, 0.4f);
  doc.Undo();
  EXPECT_FLOAT_EQ(doc.materials[0].alpha, 0.4f) << "the opacity in between comes back";
}

TEST_F(MaterialEditorTest, OpacityBackToWhereItStartedRecordsNothing) {
  openMesh(0);
  editor.OpacityChange(50);
  editor.OpacityChange(20);
  // Hiding the window commits as OK and Close do. Start and end are both 20 %, so there is no step
  // to record.
  editor.OnHide();
  EXPECT_FALSE(doc.CanUndo());
  // 70 % reads back as 70 after the round trip through the float.
  editor.OpacityChange(70);
  // Choosing the slot again reloads the controls from the material. As a float 0.7 is about
  // 0.69999999, so cutting its product with 100 instead of rounding could show 69.
  editor.ComboBoxChange(0);
  EXPECT_EQ(editor.opacityPercent, 70);
}

TEST_F(MaterialEditorTest, ShininessIsCommittedBeforeTheColourChangeThatFollows) {
  openMesh(0);
  editor.ShininessChange("1");
  editor.ShininessChange("10");
  EXPECT_FLOAT_EQ(doc.materials[0].power, 10.0f);
  EXPECT_FALSE(doc.CanUndo());
  colors.answers.push_back(0x332211u);  // red 0x11, green 0x22, blue 0x33
  // The colour handler commits the pending power before it records its own change. This order puts
  // the power at index 0 and the colour at index 1, and Undo takes them back in reverse.
  editor.AmbientChange();
  EXPECT_EQ(colors.offered, (std::vector<std::uint32_t>{0x007FFFu})) << "preset to the panel";
  ASSERT_EQ(doc.undoList.size(), 2u);
  const auto* power = std::get_if<PowerRecord>(&doc.undoList[0].record);
  ASSERT_TRUE(power);
  EXPECT_FLOAT_EQ(power->oldPower, 200.0f);
  EXPECT_FLOAT_EQ(power->newPower, 10.0f);
  const auto* ambient = lastRecord<AmbientRecord>();
  ASSERT_TRUE(ambient);
  EXPECT_FLOAT_EQ(ambient->newColor.x, 0x11 / 255.0f);
  EXPECT_FLOAT_EQ(ambient->newColor.z, 0x33 / 255.0f);
  EXPECT_EQ(editor.ambientColor, 0x332211u);

  doc.Undo();
  // The comparison is exact: the record holds the old vector itself. Rebuilding it from the panel
  // would give a green of 127 / 255, about 0.498, instead of 0.5.
  EXPECT_EQ(doc.materials[0].ambient, (Vector{1.0f, 0.5f, 0.0f}));
  doc.Undo();
  EXPECT_FLOAT_EQ(doc.materials[0].power, 200.0f);
  doc.Redo();
  doc.Redo();
  EXPECT_FLOAT_EQ(doc.materials[0].power, 10.0f);
  EXPECT_FLOAT_EQ(doc.materials[0].ambient.y, 0x22 / 255.0f);
}

TEST_F(MaterialEditorTest, ColourDialogsSetTheirOwnChannelAndCancelChangesNothing) {
  openMesh(0);
  // The dialogs take these answers in turn: a cancel, then pure red for diffuse, then pure blue
  // for specular, with red in the low byte.
  colors.answers = {std::nullopt, 0x0000FFu, 0xFF0000u};
  editor.DiffuseChange();
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(editor.diffuseColor, 0xBFBFBFu);
  editor.DiffuseChange();
  EXPECT_EQ(doc.materials[0].diffuse, (Vector{1.0f, 0.0f, 0.0f}));
  editor.SpecularChange();
  EXPECT_EQ(doc.materials[0].specular, (Vector{0.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(lastRecord<SpecularRecord>());
  doc.Undo();
  EXPECT_EQ(doc.materials[0].specular, (Vector{0.5f, 0.5f, 0.5f}));
  doc.Undo();
  EXPECT_EQ(doc.materials[0].diffuse, (Vector{0.75f, 0.75f, 0.75f}));
}

TEST_F(MaterialEditorTest, TextThatIsNoNumberOrNegativeIsRefusedWithAMessage) {
  openMesh(0);
  // None of these can become a number >= 0 by typing on, so the message comes at once. "nan" and
  // "inf" are on the list because common float parsers accept them.
  for (const char* text : {"-1", "abc", "1x", "-.5", "e5", "1e5x", "nan", "inf"}) {
    messages.shown.clear();
    editor.ShininessChange(text);
    ASSERT_EQ(messages.shown.size(), 1u) << text;
    EXPECT_EQ(messages.shown[0].first, "Please type a number >= 0");
    EXPECT_EQ(messages.shown[0].second, "Conversion Error");
    EXPECT_FLOAT_EQ(doc.materials[0].power, 200.0f) << text;
  }
  // Moving on with a refused text records nothing: the power never changed.
  messages.shown.clear();
  // Refreshing the view is one of the actions that commit pending edits, so a step would appear
  // here if the refused texts had left one.
  editor.BMPRefresh();
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_TRUE(messages.shown.empty());

  // The previous text ("inf") is no number when the next change is committed: the message comes
  // again, and the step still starts from the power that was in effect.
  editor.ShininessChange("5");
  // Zooming commits the pending power too, although it changes nothing in the model itself.
  editor.FormZoomIn();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].second, "Conversion Error");
  const auto* power = lastRecord<PowerRecord>();
  ASSERT_TRUE(power);
  EXPECT_FLOAT_EQ(power->oldPower, 200.0f);
  EXPECT_FLOAT_EQ(power->newPower, 5.0f);
}

TEST_F(MaterialEditorTest, TheBeginningOfANumberIsReportedOnlyWhenTheUserStopsThere) {
  openMesh(0);
  // Each of these can still grow into an accepted number, even those with a minus: "-0e" may
  // become "-0e1", which is zero. A message at each keystroke would disturb the typing.
  for (const char* text : {"", " ", "-", "+", ".", "-.", "+.", "-0e", "1e", "1e-", "2.5E+"}) {
    messages.shown.clear();
    editor.ShininessChange(text);
    EXPECT_TRUE(messages.shown.empty()) << text;
    EXPECT_FLOAT_EQ(doc.materials[0].power, 200.0f) << text;
    editor.ShininessDone();  // Enter, or the box lost the focus
    EXPECT_EQ(messages.shown.size(), 1u) << text;
  }
  // Typed on to a number, the power follows at once and leaving the box says nothing.
  messages.shown.clear();
  // "1" sets the power to 1, "1e" is unfinished and leaves it there, and "1e1" sets it to 10.
  for (const char* text : {"1", "1e", "1e1"}) editor.ShininessChange(text);
  editor.ShininessDone();
  EXPECT_FLOAT_EQ(doc.materials[0].power, 10.0f);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(MaterialEditorPowerText, ShortestGeneralFormAndTolerantReading) {
  EXPECT_EQ(MaterialEditor::PowerText(200.0f), "200");
  EXPECT_EQ(MaterialEditor::PowerText(0.5f), "0.5");
  // The float nearest 0.1 is about 0.1000000015; the text must be the shortest form that stands
  // for the same float, not those extra digits.
  EXPECT_EQ(MaterialEditor::PowerText(0.1f), "0.1");
  EXPECT_EQ(MaterialEditor::PowerText(12.25f), "12.25");
  // Spaces around the number are dropped, but one inside it makes the text no number, as "12 5"
  // shows below.
  EXPECT_EQ(MaterialEditor::ParsePower(" 12.5 "), 12.5f);
  EXPECT_EQ(MaterialEditor::ParsePower("+3"), 3.0f);
  EXPECT_EQ(MaterialEditor::ParsePower("1e2"), 100.0f);
  EXPECT_FALSE(MaterialEditor::ParsePower("12 5"));
  EXPECT_FALSE(MaterialEditor::ParsePower("++3"));
}

TEST_F(MaterialEditorTest, CheckListAddsAndRemovesMeshMaterialsAndKeepsTheLastOne) {
  openMesh(0);
  // The flags are one per material of the model, in order, and the handler compares them with the
  // mesh's list. Here index 2 goes, and with it slot 1.
  editor.CheckListBoxClicked({true, false, false});  // uncheck material 3
  EXPECT_EQ(box().materialList.materials, (std::vector<int>{0}));
  // Face 1 used the removed slot 1 and falls back to slot 0; an index left at 1 would point past
  // the one-entry list.
  EXPECT_EQ(box().materialList.faceIndexes, (std::vector<int>{0, 0}));
  EXPECT_TRUE(lastRecord<RemoveMeshMaterialRecord>());
  EXPECT_TRUE(editor.treeChanged);
  EXPECT_EQ(editor.comboItems, (std::vector<std::string>{"Material 1"}));
  EXPECT_FALSE(editor.checkItems[0].enabled) << "the last material cannot be unchecked";
  EXPECT_FALSE(editor.checkItems[2].checked);

  // Unchecking it anyway (a stale click) keeps it.
  editor.CheckListBoxClicked({false, false, false});
  EXPECT_EQ(box().materialList.materials, (std::vector<int>{0}));
  EXPECT_TRUE(editor.checkItems[0].checked);

  editor.CheckListBoxClicked({true, true, false});
  EXPECT_EQ(box().materialList.materials, (std::vector<int>{0, 1}));
  EXPECT_TRUE(lastRecord<AddMeshMaterialRefRecord>());
  EXPECT_TRUE(editor.checkItems[0].enabled && editor.checkItems[1].enabled);
  EXPECT_EQ(editor.comboItems, (std::vector<std::string>{"Material 1", "Material 2"}));
  // One step for the removal and one for the addition; the stale click between them recorded none.
  EXPECT_EQ(doc.undoList.size(), 2u);
  EXPECT_TRUE(editor.Close()) << "the caller must rebuild the tree";

  doc.Undo();
  doc.Undo();
  // Undoing the removal has to restore both the slot and the face that used it, or face 1 would
  // stay on material 1.
  EXPECT_EQ(box().materialList.materials, (std::vector<int>{0, 2}));
  EXPECT_EQ(box().materialList.faceIndexes, (std::vector<int>{0, 1}));
}

TEST_F(MaterialEditorTest, RemovingTheShownSlotKeepsTheShownSlotInsideTheList) {
  openMesh(1);
  editor.CheckListBoxClicked({true, false, false});
  // The list shrinks from two entries to one while slot 1 is shown, so the shown slot must move to
  // 0 to remain a valid index.
  EXPECT_EQ(box().materialList.currentSlot, 0);
  EXPECT_EQ(editor.currentMaterialData, &doc.materials[0]);
}

TEST_F(MaterialEditorTest, SelectingAFaceShowsItsMaterial) {
  openMesh(0);
  EXPECT_EQ(editor.currentMaterialData, &doc.materials[0]);
  // The arguments are a face and a corner, with -1 for the face as a whole. Face 1 is on slot 1,
  // so the material with index 2 is shown.
  editor.VertChange(1, -1);
  EXPECT_EQ(box().materialList.currentSlot, 1);
  EXPECT_EQ(editor.currentMaterialData, &doc.materials[2]);
  EXPECT_EQ(editor.comboIndex, 1);
  EXPECT_EQ(editor.shininessText, "0.5");
  EXPECT_TRUE(editor.texView().highlight);
  // A corner of face 1 belongs to material 1 again.
  editor.VertChange(0, 2);
  EXPECT_EQ(editor.currentMaterialData, &doc.materials[0]);
  // Corner 2 of face 0 has the texture coordinate (0.5, 0). On the 64 texels of width, 0.5 * 63 =
  // 31.5 is cut to 31.
  EXPECT_EQ(editor.statusX(), "X: 31");
  // Selecting moves the mesh's current slot, but that is a matter of display and makes no undo
  // step.
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(MaterialEditorTest, ChoosingAMaterialForTheSelectedFaceRecordsItWithoutAFaceOnlyShowsIt) {
  openMesh(0);
  editor.ComboBoxChange(1);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(box().materialList.currentSlot, 1);

  // Selecting face 0 brings its slot 0 back into view, and from here the same combo box call
  // assigns a material instead of just showing it.
  editor.VertChange(0, -1);
  EXPECT_EQ(box().materialList.currentSlot, 0);
  editor.ComboBoxChange(1);
  EXPECT_EQ(box().materialList.faceIndexes, (std::vector<int>{1, 1}));
  const auto* r = lastRecord<FaceMaterialRecord>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->face, 0);
  EXPECT_EQ(r->oldSlot, 0);
  EXPECT_EQ(r->newSlot, 1);
  EXPECT_EQ(editor.currentMaterialData, &doc.materials[2]);
  doc.Undo();
  EXPECT_EQ(box().materialList.faceIndexes, (std::vector<int>{0, 1}));
}

TEST_F(MaterialEditorTest, TextureSwitchRecordsAndShowsTheViewOnlyWhileOn) {
  // Slot 1 holds the material with index 2, for which the fixture sets no texture.
  openMesh(1);
  EXPECT_FALSE(editor.textureViewVisible);
  editor.TextureStatusChange(true);
  EXPECT_TRUE(doc.materials[2].hasTexture);
  EXPECT_TRUE(editor.textureViewVisible);
  const auto* r = lastRecord<HasTextureRecord>();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->newState);
  editor.TextureStatusChange(true);
  EXPECT_EQ(doc.undoList.size(), 1u) << "no change, no step";
  doc.Undo();
  EXPECT_FALSE(doc.materials[2].hasTexture);
}

TEST_F(MaterialEditorTest, TextureFromFileTakesTheDialogsImageAndRecordsTheFile) {
  openMesh(0);
  // The fake chooser has no answer prepared, which counts as a cancelled dialog.
  editor.mopen1execute();
  EXPECT_EQ(textures.shown, 1);
  EXPECT_FALSE(doc.CanUndo()) << "cancelled";

  textures.next = ChosenTexture{MakeTexture(512, 128,
                                            [](int, int) {
                                              return Texel{9, 8, 7, 255};
                                            }),
                                "/data/maps/wall.tga"};
  // The fake hands its prepared texture out once, so a further call would be a cancel again.
  editor.mopen1execute();
  EXPECT_EQ(editor.groupCaption, "Texture - [wall.tga]");
  EXPECT_EQ(editor.sizeLabel, "( 512 x 128 )");
  EXPECT_EQ(doc.materials[0].textureFile, "/data/maps/wall.tga");
  ASSERT_TRUE(doc.materials[0].texture);
  EXPECT_EQ(doc.materials[0].texture->width, 512);
  // The editor and the material share one image; the comparison is of the pointers, not of the
  // texels.
  EXPECT_EQ(editor.currentTexture, doc.materials[0].texture);
  EXPECT_TRUE(editor.texView().scrollBars().horizontalVisible);
  // The view's pixels have alpha in the highest byte, followed by the texel's first three values
  // 9, 8 and 7. The panel colours use the opposite byte order.
  EXPECT_EQ(editor.texView().view().at(0, 0), 0xFF090807u);
  const auto* r = lastRecord<TextureFileRecord>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->oldFile, "textures/crate.tga");
  doc.Undo();
  EXPECT_EQ(doc.materials[0].textureFile, "textures/crate.tga");
}

TEST_F(MaterialEditorTest, AllMaterialsModePagesThroughEveryMaterialAndDisablesMeshControls) {
  // This copy lets the end of the test prove that the real mesh's list was untouched while the
  // editor worked on the temporary frame.
  const auto slotsBefore = box().materialList;
  openAllMaterials(doc, 1);
  EXPECT_TRUE(editor.allMaterials);
  EXPECT_FALSE(editor.meshControlsEnabled());
  EXPECT_EQ(editor.comboItems,
            (std::vector<std::string>{"Material 1", "Material 2", "Material 3"}));
  EXPECT_EQ(editor.comboIndex, 1);
  EXPECT_EQ(editor.currentMaterialData, &doc.materials[1]);
  EXPECT_TRUE(editor.faceTree.empty());

  // On a mesh these flags would ask to remove materials. Here this call and the mouse drag below
  // must do nothing, since a step would refer to a frame that is not part of the model.
  editor.CheckListBoxClicked({false, false, false});
  editor.ComboBoxChange(2);
  editor.FormMouseDown(true, 10, 10);
  editor.FormMouseUp(true, 20, 20);
  EXPECT_EQ(editor.currentMaterialData, &doc.materials[2]);
  EXPECT_FALSE(doc.CanUndo()) << "nothing recorded against the temporary frame";

  // Opacity belongs to the material in the model, not to the frame, so it is recorded in this mode
  // too. Close commits it and returns false because the tree did not change.
  editor.OpacityChange(40);
  EXPECT_FALSE(editor.Close());
  EXPECT_FLOAT_EQ(lastRecord<AlphaRecord>()->newAlpha, 0.4f);
  // Closing drops the pointer to the temporary frame, which the fixture overwrites the next time
  // it opens all materials.
  EXPECT_EQ(editor.frame, nullptr);
  EXPECT_EQ(box().materialList, slotsBefore);
}

TEST_F(MaterialEditorTest, AModelWithoutMaterialsOpensWithNothingToEdit) {
  // This model is local to the test while the editor belongs to the fixture and outlives it, so
  // the editor is closed before the test ends.
  DataHandler empty;
  openAllMaterials(empty);
  EXPECT_FALSE(editor.materialControlsEnabled());
  editor.OpacityChange(50);
  editor.ShininessChange("3");
  // With a colour waiting, the missing undo step shows that the handler did nothing, and not
  // merely that the dialog was cancelled.
  colors.answers.push_back(0x123456u);
  editor.AmbientChange();
  editor.mopen1execute();
  editor.Close();
  EXPECT_FALSE(empty.CanUndo());
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace cme
