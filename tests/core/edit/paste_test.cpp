// Copy and paste through the clipboard port: what each selected node puts there, where each
// block may go, material merging, undo of a paste, and damaged blocks changing nothing.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#endif

#include "edit_fixtures.h"

namespace cme {
namespace {

using testing::Colored;
using testing::FakeClipboard;
using testing::FrameNode;
using testing::MeshFrame;
using testing::SameModel;
using testing::Snapshot;

// Copies frame `name` (a child of the root) of a document with the given materials.
void CopyFrame(FakeClipboard& clip, std::vector<MaterialData> mats, Frame frame) {
  // This document is gone when the function returns. Whatever a test pastes later can therefore
  // come only from the bytes on the clipboard, not from frames or materials still alive in the
  // source.
  DataHandler source(clip);
  source.materials = std::move(mats);
  source.root.children.push_back(std::move(frame));
  RefreshFrameAddresses(source.root);
  source.selected = FrameNode(source.root.children[0]);
  // A failed ASSERT leaves only this helper, not the test that called it; the test would go on
  // with nothing copied.
  ASSERT_TRUE(source.CanCopy());
  source.Copy();
}

TEST(PasteTest, FrameIntoItsOwnModelReusesItsMaterials) {
  FakeClipboard clip;
  DataHandler h(clip);
  h.materials = {Colored(0), Colored(1), Colored(2)};
  h.root.children.push_back(MeshFrame("A", {2, 1}, {0, 1}));
  h.root.children.emplace_back("B");
  RefreshFrameAddresses(h.root);
  const Model before = Snapshot(h);
  h.selected = FrameNode(h.root.children[0]);
  h.Copy();
  h.selected = FrameNode(h.root.children[1]);
  ASSERT_TRUE(h.CanPaste());
  PasteResult r = h.Paste();
  EXPECT_TRUE(r.changed);
  // The carried materials 1 and 2 equal those the model already has, so none is added and the
  // pasted slots keep their numbers {2, 1}.
  EXPECT_EQ(h.materials.size(), 3u);
  ASSERT_EQ(h.root.children[1].children.size(), 1u);
  const Frame& pasted = h.root.children[1].children[0];
  EXPECT_EQ(pasted.materialList.materials, (std::vector<int>{2, 1}));
  EXPECT_TRUE(SameFrameData(pasted, h.root.children[0]));
  const auto& rec = std::get<PasteFrameRecord>(h.undoList.back().record);
  // The parent is B, root.children[1], whose address holds 2: places in an address are counted
  // from 1.
  EXPECT_EQ(rec.parent, (FrameAddress{1, {2, 0}}));
  // `first` is the number of materials before the paste, where added ones would begin. It is set
  // even though this paste adds none.
  EXPECT_EQ(rec.first, 3);
  EXPECT_TRUE(rec.materials.empty());
  h.Undo();
  EXPECT_TRUE(SameModel(h, before));
}

TEST(PasteTest, FrameIntoAnEmptyModelCarriesItsMaterialsInOrder) {
  FakeClipboard clip;
  CopyFrame(clip, {Colored(0), Colored(1), Colored(2)}, MeshFrame("A", {2, 0}, {0, 1}));
  DataHandler target(clip);
  target.selected = FrameNode(target.root);
  target.Paste();
  // Only materials the frame uses travel, in the order of their model and not of the slots. Slots
  // {2, 0} carry materials 0 and 2, which become 0 and 1 here, so the slots turn into {1, 0}.
  // Material 1 stays behind.
  ASSERT_EQ(target.materials.size(), 2u);
  EXPECT_TRUE(SameMaterialData(target.materials[0], Colored(0)));
  EXPECT_TRUE(SameMaterialData(target.materials[1], Colored(2)));
  EXPECT_EQ(target.root.children[0].materialList.materials, (std::vector<int>{1, 0}));
}

TEST(PasteTest, CarriedMaterialsEqualToEachOtherAreMergedIntoTheFirst) {
  FakeClipboard clip;
  CopyFrame(clip, {Colored(7), Colored(7)}, MeshFrame("A", {0, 1}, {0, 1}));
  DataHandler target(clip);
  target.materials = {Colored(1)};
  target.selected = FrameNode(target.root);
  target.Paste();
  ASSERT_EQ(target.materials.size(), 2u);
  // The first carried material is new and goes to place 1, behind the target's own. The second
  // equals it and gets the same number, so both slots say 1. The slots themselves are not merged,
  // which keeps the faces' slot indexes valid.
  EXPECT_EQ(target.root.children[0].materialList.materials, (std::vector<int>{1, 1}));
  EXPECT_EQ(std::get<PasteFrameRecord>(target.undoList.back().record).materials.size(), 1u);
}

TEST(PasteTest, NewEqualAndNewCarriedMaterialsAreRenumbered) {
  // Carried A (new), B (equal to the target's material 0) and C (new), into three materials.
  FakeClipboard clip;
  Frame f = MeshFrame("src", {0, 1, 2}, {0, 1, 2});
  // The child shares the parent's carried materials but lists them in another order, to show that
  // renumbering reaches the whole subtree.
  f.children.push_back(MeshFrame("child", {2, 1}, {0}));
  CopyFrame(clip, {Colored(0.1f), Colored(0.5f), Colored(0.9f)}, f);
  DataHandler target(clip);
  target.materials = {Colored(0.5f), Colored(0.6f), Colored(0.7f)};
  target.selected = FrameNode(target.root);
  target.Paste();
  ASSERT_EQ(target.materials.size(), 5u);
  EXPECT_TRUE(SameMaterialData(target.materials[3], Colored(0.1f)));
  EXPECT_TRUE(SameMaterialData(target.materials[4], Colored(0.9f)));
  const Frame& pasted = target.root.children[0];
  // Carried 0 is new and becomes 3, carried 1 equals the target's 0, carried 2 is new and becomes
  // 4. So the parent's {0, 1, 2} reads {3, 0, 4} and the child's {2, 1} reads {4, 0}.
  EXPECT_EQ(pasted.materialList.materials, (std::vector<int>{3, 0, 4}));
  EXPECT_EQ(pasted.children[0].materialList.materials, (std::vector<int>{4, 0}));
  const auto& rec = std::get<PasteFrameRecord>(target.undoList.back().record);
  // The record keeps just the two added materials and where they start; undo has to remove those
  // and leave the shared material 0 alone.
  EXPECT_EQ(rec.first, 3);
  EXPECT_EQ(rec.materials.size(), 2u);
}

TEST(PasteTest, MaterialsOnAMeshMaterialNodeAreAppendedToModelAndFrame) {
  FakeClipboard clip;
  {
    // The source document lives only inside this block, so the paste below works from the
    // clipboard alone.
    DataHandler source(clip);
    source.materials = {Colored(1), Colored(2)};
    source.selected.kind = NodeKind::Materials;
    source.Copy();
  }
  DataHandler h(clip);
  // The target already has materials equal to the two carried ones, at places 1 and 2. They are
  // added again all the same: unlike a frame paste, a paste of materials merges nothing, so six
  // become eight.
  for (int i = 0; i < 6; ++i) h.materials.push_back(Colored(float(i)));
  h.root.children.push_back(MeshFrame("F", {5, 2}, {0, 1, 1}));
  RefreshFrameAddresses(h.root);
  const Model before = Snapshot(h);
  h.selected = testing::MeshMaterialNode(h.root.children[0], 1);
  ASSERT_TRUE(h.CanPaste());
  h.Paste();
  EXPECT_EQ(h.materials.size(), 8u);
  const Frame& f = h.root.children[0];
  // The new materials 6 and 7 get slots behind the existing two. Since slots are only added at the
  // end, the faces' slot indexes stay right without any change.
  EXPECT_EQ(f.materialList.materials, (std::vector<int>{5, 2, 6, 7}));
  EXPECT_EQ(f.materialList.faceIndexes, (std::vector<int>{0, 1, 1}));
  const auto& rec = std::get<PasteMeshMaterialsRecord>(h.undoList.back().record);
  EXPECT_EQ(rec.first, 6);
  // Undo needs both starting points: 6 in the model's material list and 2 in the frame's slot
  // list.
  EXPECT_EQ(rec.firstSlot, 2);
  EXPECT_EQ(rec.materials.size(), 2u);
  const Model after = Snapshot(h);
  h.Undo();
  EXPECT_TRUE(SameModel(h, before));
  h.Redo();
  EXPECT_TRUE(SameModel(h, after));
}

TEST(PasteTest, MaterialsOnTheMaterialsNodeAreAlwaysAppended) {
  FakeClipboard clip;
  DataHandler h(clip);
  h.materials = {Colored(1), Colored(2)};
  h.selected = testing::MaterialNode(1);
  h.Copy();
  h.selected.kind = NodeKind::Materials;
  h.Paste();
  // The copied material equals number 1, yet it is added as number 2 and not merged.
  ASSERT_EQ(h.materials.size(), 3u);
  EXPECT_TRUE(SameMaterialData(h.materials[2], Colored(2)));
  const auto& rec = std::get<PasteMaterialsRecord>(h.undoList.back().record);
  EXPECT_EQ(rec.first, 2);
  EXPECT_EQ(rec.materials.size(), 1u);
  h.Undo();
  EXPECT_EQ(h.materials.size(), 2u);
}

TEST(PasteTest, WhatEachNodeCopies) {
  FakeClipboard clip;
  DataHandler h(clip);
  h.materials = {Colored(0), Colored(1), Colored(2)};
  // Material 2 sits in two slots, so the test can tell a copy slot by slot from a copy of distinct
  // materials.
  h.root.children.push_back(MeshFrame("F", {2, 0, 2}, {0}));
  RefreshFrameAddresses(h.root);
  struct Case {
    NodeData node;
    std::vector<float> reds;  // the diffuse red of each copied material
  };
  // The expected results differ by node: the list gives one material for each slot, repeats
  // included (2, 0, 2); slot 1 gives the material it names, 0; the Materials node gives the
  // model's whole list.
  NodeData list;
  list.kind = NodeKind::MeshMaterialList;
  list.frame = &h.root.children[0];
  NodeData all;
  all.kind = NodeKind::Materials;
  const Case cases[] = {
      {list, {2, 0, 2}},
      {testing::MeshMaterialNode(h.root.children[0], 1), {0}},
      {all, {0, 1, 2}},
      {testing::MaterialNode(1), {1}},
  };
  for (const Case& c : cases) {
    h.selected = c.node;
    ASSERT_TRUE(h.CanCopy());
    h.Copy();
    // Parses the raw bytes instead of pasting, so what Copy wrote is checked apart from what Paste
    // makes of it.
    ClipboardParse p = ParseClipboardBlock(clip.GetBytes(h.clipboardFormat));
    ASSERT_TRUE(p.block) << p.error;
    EXPECT_EQ(p.block->type, kMaterialsBlock);
    std::vector<float> reds;
    for (const MaterialData& m : p.block->materials) reds.push_back(m.diffuse.x);
    EXPECT_EQ(reds, c.reds) << static_cast<int>(c.node.kind);
  }
  // The last case left a single material of the model selected: it can be copied but not cut.
  EXPECT_FALSE(h.CanCut());
}

TEST(PasteTest, CopyIsOfferedOnlyForFramesAndMaterialNodes) {
  DataHandler h;
  for (NodeKind k : {NodeKind::None, NodeKind::Mesh, NodeKind::MeshNormals}) {
    h.selected.kind = k;
    // A valid frame is set as well, to show that the kind of node decides and not whether it has a
    // frame.
    h.selected.frame = &h.root;
    EXPECT_FALSE(h.CanCopy());
    EXPECT_FALSE(h.CanCut());
  }
}

TEST(PasteTest, CanPasteNeedsABlockThatFitsTheSelectedNode) {
  FakeClipboard clip;
  DataHandler h(clip);
  h.materials = {Colored(0)};
  h.root.children.push_back(MeshFrame("F", {0}, {0}));
  RefreshFrameAddresses(h.root);
  Frame& f = h.root.children[0];
  NodeData materialsNode;
  materialsNode.kind = NodeKind::Materials;
  NodeData listNode;
  listNode.kind = NodeKind::MeshMaterialList;
  listNode.frame = &f;
  NodeData meshNode;
  meshNode.kind = NodeKind::Mesh;
  meshNode.frame = &f;

  // Both blocks are encoded directly and put on the clipboard by hand, so each block can be tried
  // against each node without a Copy in between.
  const std::vector<std::uint8_t> frameBlock = EncodeFrameBlock(f, h.materials);
  const MaterialData* one[] = {&h.materials[0]};
  const std::vector<std::uint8_t> materialsBlock = EncodeMaterialsBlock(one);
  struct Case {
    const std::vector<std::uint8_t>* block;
    NodeData node;
    bool expected;
  };
  const Case cases[] = {
      {&frameBlock, FrameNode(f), true},
      {&frameBlock, testing::MaterialNode(0), false},
      {&frameBlock, listNode, false},
      {&materialsBlock, FrameNode(f), false},
      {&materialsBlock, listNode, true},
      {&materialsBlock, testing::MeshMaterialNode(f, 0), true},
      {&materialsBlock, materialsNode, true},
      {&materialsBlock, testing::MaterialNode(0), true},
      {&materialsBlock, meshNode, false},
      {nullptr, FrameNode(f), false},
  };
  for (const Case& c : cases) {
    // Cleared for every case, or a block from the case before would still be there; the last case
    // relies on an empty clipboard.
    clip.blocks.clear();
    if (c.block) clip.SetBytes(h.clipboardFormat, *c.block);
    h.selected = c.node;
    EXPECT_EQ(h.CanPaste(), c.expected) << static_cast<int>(c.node.kind);
  }
  // Asked on every idle turn, so it reads only the type, never the whole block.
  EXPECT_EQ(clip.fetches, 0);
  // Plain text under another format only.
  clip.blocks.clear();
  clip.SetBytes(clip.RegisterFormat("text/plain"), {'h', 'i'});
  h.selected = FrameNode(f);
  EXPECT_FALSE(h.CanPaste());
  // Paste checks for a block itself, so calling it without asking CanPaste first changes nothing.
  EXPECT_FALSE(h.Paste().changed);
}

TEST(PasteTest, TexturedMaterialSurvivesTexelByTexel) {
  FakeClipboard clip;
  DataHandler source(clip);
  MaterialData m = Colored(0.3f);
  m.hasTexture = true;
  m.textureFile = "brick.tga";
  m.texture = std::make_shared<Texture>();
  m.texture->width = 4;
  m.texture->height = 2;
  // Eight texels for 4 by 2. Unequal sides and values built from x and y make swapped axes or a
  // wrong row length show up in the comparison.
  m.texture->texels.resize(8);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y)
      m.texture->at(x, y) = Texel{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x * y), 128};
  source.materials = {m};
  source.selected = testing::MaterialNode(0);
  source.Copy();
  DataHandler target(clip);
  target.selected.kind = NodeKind::Materials;
  target.Paste();
  ASSERT_EQ(target.materials.size(), 1u);
  const Texture& t = *target.materials[0].texture;
  ASSERT_EQ(t.width, 4);
  ASSERT_EQ(t.height, 2);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_EQ(t.at(x, y), m.texture->at(x, y)) << x << "," << y;
  // The pasted material owns a new texture object. Sharing the source's would tie two documents to
  // one image.
  EXPECT_NE(target.materials[0].texture, m.texture);
  // OpenGL uses 0 for no texture, so the copy starts without one instead of taking over a name
  // from another document.
  EXPECT_EQ(t.glTexture, 0u);
}

TEST(PasteTest, PastingTwiceGivesTwoChildrenAndTwoSteps) {
  FakeClipboard clip;
  CopyFrame(clip, {}, Frame("twin"));
  DataHandler h(clip);
  h.selected = FrameNode(h.root);
  h.Paste();
  h.Paste();
  EXPECT_EQ(h.root.children.size(), 2u);
  EXPECT_EQ(h.undoList.size(), 2u);
  EXPECT_EQ(clip.fetches, 2);                      // each paste fetches the block once
  EXPECT_TRUE(clip.HasFormat(h.clipboardFormat));  // pasting never empties the clipboard
}

TEST(PasteTest, UndoAndRedoOfAFramePaste) {
  FakeClipboard clip;
  Frame src = MeshFrame("src", {0}, {0});
  src.children.emplace_back("inner");
  CopyFrame(clip, {Colored(0.4f)}, src);
  DataHandler h(clip);
  h.materials = {Colored(0)};
  h.root.children.emplace_back("P");
  h.root.children[0].children.emplace_back("existing");
  RefreshFrameAddresses(h.root);
  // Marks the selected frame with 1 and the frames below it with 2; a paste under it has to keep
  // that scheme.
  SelectFrame(h.root, h.root.children[0]);
  h.selected = FrameNode(h.root.children[0]);
  const Model before = Snapshot(h);
  h.Paste();
  // This reference survives the paste, because the list that grows is P's own children and not the
  // root's list that holds P.
  const Frame& p = h.root.children[0];
  EXPECT_EQ(p.selectState, 1);
  // The pasted frame stands behind "existing", at place 1. It and its inner frame must get mark 2,
  // as they now lie below the selected frame.
  EXPECT_EQ(p.children[1].selectState, 2);
  EXPECT_EQ(p.children[1].children[0].selectState, 2);
  const Model after = Snapshot(h);
  UndoResult u = h.Undo();
  EXPECT_TRUE(u.redraw3D && u.redraw2D && u.rebuildTree);
  EXPECT_TRUE(SameModel(h, before));
  h.Redo();
  EXPECT_TRUE(SameModel(h, after));
  EXPECT_EQ(h.root.children[0].children.back().name, "src");
  EXPECT_TRUE(SameMaterialData(h.materials.back(), Colored(0.4f)));
  // The marks are checked separately after the redo, which must set them for the inserted frames
  // again just as the paste did.
  EXPECT_EQ(h.root.children[0].selectState, 1);
  EXPECT_EQ(h.root.children[0].children[1].children[0].selectState, 2);
}

TEST(PasteTest, DamagedBlockChangesNothing) {
  FakeClipboard clip;
  CopyFrame(clip, {Colored(1)}, MeshFrame("A", {0}, {0}));
  DataHandler h(clip);
  h.AddMaterial();
  h.Undo();  // leaves a redo step that a real paste would drop
  // Cleared so that the check at the end can tell whether the failed paste set it.
  h.Modified = false;
  auto& bytes = clip.blocks.begin()->second;
  // Cuts the end off the block, while its type at the front stays readable. The paste therefore
  // starts and must fail while parsing, before it touches the model.
  bytes.erase(bytes.end() - 3, bytes.end());
  h.selected = FrameNode(h.root);
  const Model before = Snapshot(h);
  PasteResult r = h.Paste();
  EXPECT_FALSE(r.changed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(SameModel(h, before));
  // The one entry is the undone AddMaterial: an undone step stays in the list for redo until a new
  // step replaces it.
  EXPECT_EQ(h.undoList.size(), 1u);
  EXPECT_TRUE(h.CanRedo());
  EXPECT_FALSE(h.Modified);
}

TEST(PasteTest, CopyAndPasteThatCannotBeDoneChangeNothing) {
  // Each case leaves the model, the undo list and the clipboard as they were, with a reason.
  Frame deep("deep");
  Frame* at = &deep;
  // Adds kMaxFrameDepth levels below `deep`. As a child of the root its lowest frame lies one
  // level too deep. Each new frame goes into the list of the one before, which does not grow
  // again, so `at` stays valid.
  for (int i = 1; i <= kMaxFrameDepth; ++i) at = &at->children.emplace_back();
  MaterialData huge = Colored(1);  // its image would take 16 bytes a texel: 2 GiB
  huge.hasTexture = true;
  huge.texture = std::make_shared<Texture>();
  // 16384 x 8192 is 134 217 728 texels, and at 16 bytes each 2 147 483 648 bytes. The texel list
  // stays empty, so the refusal has to come from the dimensions, before any texel is read.
  huge.texture->width = 16384;
  huge.texture->height = 8192;
  struct Case {
    const char* name;
    Frame frame;
    MaterialData material;
    bool outOfMemory;
    const char* copyError;
  };
  const Case cases[] = {
      {"deeper than a frame may lie", deep, Colored(0), false, kCopyTooLarge},
      {"over 2 GiB", MeshFrame("small", {0}, {0}), huge, false, kCopyTooLarge},
      {"out of memory", MeshFrame("small", {0}, {0}), Colored(0), true, kCopyNoMemory},
  };
  for (const Case& c : cases) {
    FakeClipboard clip;
    const std::vector<std::uint8_t> earlier = {8, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    DataHandler h(clip);
    // Stored before the shortage is switched on below, so there is an earlier block that the
    // failed copy could spoil.
    clip.SetBytes(h.clipboardFormat, earlier);  // an empty materials block
    h.materials = {c.material};
    h.root.children.push_back(c.frame);
    RefreshFrameAddresses(h.root);
    h.selected = FrameNode(h.root.children[0]);
    clip.outOfMemory = c.outOfMemory;
    EXPECT_EQ(h.Copy(), c.copyError) << c.name;
    clip.outOfMemory = false;
    // A failed copy must not empty the clipboard first: what was there stays usable.
    EXPECT_EQ(clip.blocks.begin()->second, earlier) << c.name;
  }

  FakeClipboard clip;
  CopyFrame(clip, {Colored(1)}, MeshFrame("A", {0}, {0}));
  DataHandler h(clip);
  h.selected = FrameNode(h.root);
  const Model before = Snapshot(h);
  clip.outOfMemory = true;
  // Still true without memory, since CanPaste does not fetch the block; the shortage shows only
  // when Paste does.
  ASSERT_TRUE(h.CanPaste());
  const PasteResult r = h.Paste();
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.error, kPasteNoMemory);
  EXPECT_TRUE(SameModel(h, before));
  EXPECT_TRUE(h.undoList.empty());
  EXPECT_FALSE(h.Modified);
}

TEST(PasteTest, BlocksTravelBetweenDocumentsUnchanged) {
  // A frame whose materials are 0 and 1 of its model keeps every field in an empty model.
  FakeClipboard clip;
  MaterialData tex = Colored(0.2f);
  tex.hasTexture = true;
  tex.textureFile = "a.tga";
  // The slots use materials 1 and 0, so both travel and keep their numbers in an empty target.
  // Only for this reason can the whole frame, slot numbers included, be compared with the source.
  Frame src = MeshFrame("src", {1, 0}, {0, 1, 0});
  src.hasNormals = true;
  src.normals.normals = {{0, 0, 1}};
  src.normals.faceNormalIndices = {FaceP{0, 0, 0}, FaceP{0, 0, 0}, FaceP{0, 0, 0}};
  src.children.push_back(MeshFrame("kid", {1}, {0}));
  const std::vector<MaterialData> mats = {Colored(0.9f), tex};
  CopyFrame(clip, mats, src);
  DataHandler target(clip);
  target.selected = FrameNode(target.root);
  target.Paste();
  ASSERT_EQ(target.root.children.size(), 1u);
  EXPECT_TRUE(SameFrameData(target.root.children[0], src));
  ASSERT_EQ(target.materials.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(SameMaterialData(target.materials[i], mats[i]));
}

// One depth rule for the tree: neither Add nor Paste puts a frame deeper than the reader reads
// and the writer writes; a refusal changes nothing. At that depth the walks that recurse (copy
// to the clipboard, addresses, selection marks, comparison, destruction) fit a 1 MB stack.
TEST(PasteTest, AddAndPasteKeepToTheDeepestFrameAllowed) {
  // Builds from the lowest frame up, moving what exists into a new parent each time, so the
  // building itself needs no recursion. chain(d) has d + 1 frames and a height of d; chain(0) is a
  // single frame.
  const auto chain = [](int depth) {
    Frame top("c");
    for (int i = 0; i < depth; ++i) {
      Frame parent("c");
      parent.children.push_back(std::move(top));
      top = std::move(parent);
    }
    return top;
  };
  // Follows the first child `depth` times; 0 gives the root. The tree must reach that far down
  // through first children.
  const auto frameAt = [](Frame& root, int depth) -> Frame& {
    Frame* f = &root;
    for (int i = 0; i < depth; ++i) f = &f->children[0];
    return *f;
  };
  FakeClipboard clip;
  CopyFrame(clip, {}, chain(1));  // two levels: a frame and its child
  DataHandler h(clip);
  // The chain's top lies at depth 1 and its height is kMaxFrameDepth - 1, so its lowest frame lies
  // exactly at the limit.
  h.root.children.push_back(chain(kMaxFrameDepth - 1));
  RefreshFrameAddresses(h.root);
  const Model before = Snapshot(h);

  // A child of the lowest frame would lie one level past the limit.
  EXPECT_FALSE(h.AddFrame(frameAt(h.root, kMaxFrameDepth), ""));
  // The pasted frame alone would still fit, at the limit, but its child would not. The height of
  // the whole block counts, not just its top frame.
  h.selected = FrameNode(frameAt(h.root, kMaxFrameDepth - 1));
  const PasteResult refused = h.Paste();
  EXPECT_FALSE(refused.changed);
  EXPECT_NE(refused.error.find(std::to_string(kMaxFrameDepth)), std::string::npos);
  EXPECT_TRUE(SameModel(h, before));
  EXPECT_TRUE(h.undoList.empty());

  // One level higher the same block just fits: its top lands at kMaxFrameDepth - 1 and its child
  // at the limit. It becomes a second child, so frameAt still walks down the old chain.
  h.selected = FrameNode(frameAt(h.root, kMaxFrameDepth - 2));
  EXPECT_TRUE(h.Paste().changed);
  EXPECT_TRUE(h.AddFrame(frameAt(h.root, kMaxFrameDepth - 1), ""));
  EXPECT_EQ(SubtreeHeight(h.root), kMaxFrameDepth);

#ifndef _WIN32
  // The stack size of a thread is a POSIX matter.
  struct Walk {
    DataHandler* h;
    bool same = false;
  } walk{&h};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 1 << 20 bytes is the 1 MB stack. On the main thread's usually larger stack a walk that uses
  // too much could pass unnoticed.
  pthread_attr_setstacksize(&attr, std::size_t{1} << 20);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* arg) -> void* {
                  Walk& w = *static_cast<Walk*>(arg);
                  // Copying the tree recurses as deep as the tree goes, and so does destroying the
                  // copy when the routine returns, still on the small stack.
                  Frame deepest = w.h->root;
                  w.h->selected = FrameNode(w.h->root.children[0]);
                  w.h->Copy();
                  RefreshFrameAddresses(w.h->root);
                  SelectFrame(w.h->root, w.h->root);
                  w.same = SameFrameData(deepest, w.h->root);
                  return nullptr;
                },
                &walk),
            0);
  // `walk` and `h` are locals of this test that the thread uses, so it must have ended before the
  // result is read or they go out of scope.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(walk.same);
#endif
}

}  // namespace
}  // namespace cme
