// The undo list discipline: availability, truncation by a new edit, Modified, and separate
// documents.
#include <gtest/gtest.h>

#include "edit_fixtures.h"

namespace cme {
namespace {

TEST(UndoStackTest, NewDocumentHasNothingToUndoOrRedo) {
  testing::FakeClipboard clip;
  DataHandler h(clip);
  EXPECT_FALSE(h.CanUndo());
  EXPECT_FALSE(h.CanRedo());
  // undoPos is the index in undoList of the last applied record, so -1 means that none is applied.
  EXPECT_EQ(h.undoPos, -1);
  EXPECT_FALSE(h.Modified);
  EXPECT_FALSE(h.Untitled);
  EXPECT_EQ(h.selected.kind, NodeKind::None);
  // at() throws for a name that was never registered, so a missing format fails the test instead
  // of comparing with a default id.
  EXPECT_EQ(h.clipboardFormat, clip.formats.at("Corvanta Model Editor, String"));
  EXPECT_TRUE(SameFrameData(h.root, Frame{}));
  EXPECT_TRUE(h.materials.empty());
}

TEST(UndoStackTest, OneEditUndoneAndRedone) {
  DataHandler h;
  h.AddMaterial();
  EXPECT_TRUE(h.CanUndo());
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.undoPos, 0);
  h.Undo();
  EXPECT_FALSE(h.CanUndo());
  EXPECT_TRUE(h.CanRedo());
  EXPECT_EQ(h.undoPos, -1);
  EXPECT_TRUE(h.materials.empty());
  h.Redo();
  EXPECT_EQ(h.undoPos, 0);
  EXPECT_EQ(h.materials.size(), 1u);
}

TEST(UndoStackTest, NewEditAfterUndoDropsTheUndoneRecords) {
  DataHandler h;
  h.AddMaterial();
  h.RenameFrame(h.root, "one");
  h.RenameFrame(h.root, "two");
  h.Undo();
  h.Undo();
  // Three edits put undoPos at 2 and two undos bring it back to 0, so this record goes in at index
  // 1 and both renames are dropped.
  h.SetDiffuse(0, 1, 0, 0);
  ASSERT_EQ(h.undoList.size(), 2u);
  EXPECT_EQ(h.undoList[0].kind(), ukAddMaterial);
  EXPECT_EQ(h.undoList[1].kind(), ukDiffuse);
  EXPECT_EQ(h.undoPos, 1);
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.root.name, "");
}

TEST(UndoStackTest, PlaybackWithoutARecordChangesNothing) {
  DataHandler h;
  UndoResult u = h.Undo();
  EXPECT_FALSE(u.redraw3D || u.redraw2D || u.rebuildTree);
  EXPECT_FALSE(h.Modified);
  h.AddMaterial();
  // Cleared by hand so that the check below depends on Redo alone; undoPos is already at the last
  // record, which leaves nothing to replay.
  h.Modified = false;
  UndoResult r = h.Redo();
  EXPECT_FALSE(r.redraw3D || r.redraw2D || r.rebuildTree);
  EXPECT_FALSE(h.Modified);
  EXPECT_EQ(h.undoPos, 0);
}

TEST(UndoStackTest, UndoAfterSavingMarksModifiedAgain) {
  DataHandler h;
  h.RenameFrame(h.root, "x");
  h.Modified = false;  // what saving does
  // Stepping back leaves the document different from the saved state, so Undo has to set the flag
  // as an edit does.
  h.Undo();
  EXPECT_TRUE(h.Modified);
}

TEST(UndoStackTest, DocumentsKeepSeparateLists) {
  testing::FakeClipboard clip;
  // Both handlers share one clipboard, so their format ids agree while their undo lists stay
  // apart.
  DataHandler one(clip), two(clip);
  one.AddMaterial();
  EXPECT_TRUE(one.CanUndo());
  EXPECT_FALSE(two.CanUndo());
  EXPECT_EQ(one.clipboardFormat, two.clipboardFormat);
}

TEST(UndoStackTest, StepsAreRecordedEvenWhenNothingChanged) {
  DataHandler h;
  h.AddMaterial();
  h.SetAlpha(0, 1, 1);
  // The root's name is already empty, yet the rename still adds the third record.
  h.RenameFrame(h.root, "");
  EXPECT_EQ(h.undoList.size(), 3u);
}

}  // namespace
}  // namespace cme
